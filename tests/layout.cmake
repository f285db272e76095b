# Only the program (src/app), the tools, the tests and the benchmarks include "app/...": every
# other part sits below the program and uses the shared services in src/services.
add_test(NAME layout_app_includes
         COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/layout/app_includes.cmake)
set_tests_properties(layout_app_includes PROPERTIES TIMEOUT 60)
