# kvmusic on files of its own: scrambling round trip and decoding through the game's readers.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME kvmusic_tool
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/kvmusic/check_kvmusic.py $<TARGET_FILE:kvmusic>
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(kvmusic_tool PROPERTIES ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1" TIMEOUT 120)
