# Every registered test carries a timeout of its own.
add_test(NAME every_test_has_a_timeout
         COMMAND ${CMAKE_COMMAND} -DCTEST=${CMAKE_CTEST_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/timeouts/every_test_has_a_timeout.cmake)
set_tests_properties(every_test_has_a_timeout PROPERTIES TIMEOUT 120)
