# The installed game and its packages (tests/install/*.py). They install the whole build, so they
# run in the normal build only (nosan); the packaging checks need dpkg-dev, lintian,
# desktop-file-utils, appstream and man-db, and are skipped without them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(kv_install_tests
    install_run "install" "test_installed_run.py"
    install_desktop_files "package" "test_desktop_files.py"
    install_packages "package" "test_packages.py")
while(kv_install_tests)
  list(POP_FRONT kv_install_tests name label script)
  set(extra)
  if(name STREQUAL "install_packages")
    set(extra --cpack ${CMAKE_CPACK_COMMAND})
  endif()
  add_test(NAME ${name}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/install/${script}
                   --cmake ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} ${extra})
  set_tests_properties(${name} PROPERTIES LABELS "${label};nosan" SKIP_RETURN_CODE 77 TIMEOUT 900
                       ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endwhile()
