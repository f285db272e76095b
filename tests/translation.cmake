# The catalog tests read the compiled catalogs of the build.
if(TARGET test_translation)
  add_dependencies(test_translation translations)
endif()
if(TARGET test_whole)
  add_dependencies(test_whole translations)
endif()
