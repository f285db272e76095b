# Checks of the sound content by analysis (tools/content/kvsoundcheck.py) and of the scripts that
# make it.  The content checks report "skipped" when the content was not built.
if(Python3_Interpreter_FOUND)
  set(kv_effect_check_args effects ${CMAKE_BINARY_DIR}/content/sounds)
  if(TARGET kvpack)
    list(APPEND kv_effect_check_args ${CMAKE_BINARY_DIR}/kvdata02.dat $<TARGET_FILE:kvpack>)
  endif()
  add_test(NAME content_sound_effects
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/kvsoundcheck.py
                   ${kv_effect_check_args})
  add_test(NAME content_music
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/content/kvsoundcheck.py music
                   ${CMAKE_BINARY_DIR}/content/music ${CMAKE_BINARY_DIR})
  add_test(NAME content_sound_tools
           COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${CMAKE_CURRENT_SOURCE_DIR}/content
                   -p "test_sound_*.py")
  set_tests_properties(content_sound_effects content_music content_sound_tools PROPERTIES
                       SKIP_RETURN_CODE 77 LABELS content TIMEOUT 600)
endif()
