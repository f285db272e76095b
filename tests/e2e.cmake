# End-to-end runs of the headless runner: one ctest per tests/e2e/test_*.py.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_*.py)
foreach(script ${E2E_TESTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME e2e_${name}
           COMMAND ${Python3_EXECUTABLE} ${script} $<TARGET_FILE_DIR:kestovar-headless>
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_${name} PROPERTIES
                       ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;PYTHONDONTWRITEBYTECODE=1;LC_ALL=C;LANGUAGE="
                       TIMEOUT 600)
endforeach()
