# kestovar-reg against a database of its own: every type written, read back and listed.
add_test(NAME kestovar_reg_round_trip
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:kestovar-reg>
                 -DDATABASE=${CMAKE_CURRENT_BINARY_DIR}/kestovar_reg_round_trip.sqlite3
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/registry/tool_round_trip.cmake)
set_tests_properties(kestovar_reg_round_trip PROPERTIES TIMEOUT 120)
