# The picture build's own scripts: keying, the missing-picture check, the contact sheet.
if(KV_PICTURE_PYTHON AND KV_RSVG_CONVERT)
  add_test(NAME picture_build_scripts
           COMMAND ${KV_PICTURE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/content/test_picture_build.py
                   ${CMAKE_SOURCE_DIR} ${KV_RSVG_CONVERT})
  set_tests_properties(picture_build_scripts PROPERTIES TIMEOUT 300)
endif()
