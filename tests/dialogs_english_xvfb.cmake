# The dialogs in English once more under a real X server, where their frames come from the X11
# driver and its own renderer (dialog_screens/*_en.png in build/xvfb-en, for a person to look at).
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_dialogs)
  add_test(NAME dialogs_in_english_under_xvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" env SDL_VIDEODRIVER=x11 LC_ALL=C LANGUAGE=
                   $<TARGET_FILE:test_dialogs> --gtest_filter=DialogsInEnglish.*)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xvfb-en)
  set_tests_properties(dialogs_in_english_under_xvfb PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/xvfb-en
                       LABELS nosan TIMEOUT 300)
endif()
