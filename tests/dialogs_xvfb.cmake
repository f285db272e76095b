# The dialogs once more under a real X server: the X11 driver, its own renderer and real time,
# where the suite otherwise runs them headless.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN AND TARGET test_dialogs)
  add_test(NAME dialogs_under_xvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1024x768x24" env SDL_VIDEODRIVER=x11
                   $<TARGET_FILE:test_dialogs> --gtest_filter=DialogScreens.*:Launcher.*:StartUp.*:SettingsDialog.Ranking*:MessageBox*:RankingReset.*:PadDialogs.*)
  # Its own folder, so that its screenshots never race the headless run's; X11 and the GL
  # drivers keep allocations until exit, which the leak checker would report.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/xvfb)
  set_tests_properties(dialogs_under_xvfb PROPERTIES WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/xvfb LABELS nosan TIMEOUT 300)
endif()
