# cmake -DMSGCMP=... -DMSGFMT=... -DPO=po/LANG.po -DPOT=kestovar.pot -DSTAMP=file -P check_catalog.cmake
get_filename_component(lang ${PO} NAME_WE)
set(advice "Run `cmake --build build --target update-po` (xgettext, then msgmerge into po/${lang}.po), translate every new or fuzzy message in po/${lang}.po and build again.")
# msgcmp counts untranslated and fuzzy messages of the catalog as missing.
execute_process(COMMAND ${MSGCMP} ${PO} ${POT} RESULT_VARIABLE cmpResult ERROR_VARIABLE cmpErrors OUTPUT_QUIET)
if(NOT cmpResult EQUAL 0)
  message(FATAL_ERROR "po/${lang}.po does not cover the template ${POT}:\n${cmpErrors}\n${advice}")
endif()
execute_process(COMMAND ${MSGFMT} --check --statistics -o /dev/null ${PO}
                RESULT_VARIABLE fmtResult ERROR_VARIABLE statistics OUTPUT_QUIET)
if(NOT fmtResult EQUAL 0 OR statistics MATCHES "fuzzy|untranslated")
  message(FATAL_ERROR "po/${lang}.po: ${statistics}\n${advice}")
endif()
file(WRITE ${STAMP} "${statistics}")
