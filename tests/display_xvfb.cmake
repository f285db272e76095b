# The real game under Xvfb, with no window manager and with openbox: the whole picture in full
# screen and in a resized window, a second copy started during the launcher, and the software
# renderer presenting without OpenGL, the default renderer's cost where OpenGL runs on the
# processor, and the window's class. Skipped (77) when Xvfb, xdotool, xwd or openbox is missing.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
foreach(check picture second_copy software_present renderer_cost window_class)
  add_test(NAME display_under_xvfb_${check}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/xvfb/display_xvfb.py $<TARGET_FILE_DIR:kestovar> ${check})
  set_tests_properties(display_under_xvfb_${check} PROPERTIES LABELS nosan SKIP_RETURN_CODE 77 TIMEOUT 300
                       ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
endforeach()
