]]]
;0)}O]]]\]\]B]]Ýc]]_]M]]]	^]]]<?>]9<)<u]]]]\_^YX[ZUTWVQPSRMLONIHKJEDGFA@CB}|~yx{z