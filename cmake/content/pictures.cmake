# The picture pack kvdata01_trial.dat, made from the SVG sources in assets/pictures/svg:
# each source is rendered on its own (so only changed sources are rendered again), checked
# against the list of pictures the game loads, drawn on a contact sheet for review, and packed.

find_program(KV_RSVG_CONVERT rsvg-convert)
# Debian's interpreter carries python3-pil; another python3 earlier on PATH may lack it.
find_program(KV_PICTURE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT KV_PICTURE_PYTHON)
  find_program(KV_PICTURE_PYTHON python3)
endif()
if(NOT KV_RSVG_CONVERT OR NOT KV_PICTURE_PYTHON)
  message(FATAL_ERROR "pictures: rsvg-convert (librsvg2-bin) and python3 with python3-pil are "
                      "needed to build the picture pack; run deps/setup.sh")
endif()
execute_process(COMMAND ${KV_PICTURE_PYTHON} -c "import PIL" RESULT_VARIABLE kv_pil_missing
                OUTPUT_QUIET ERROR_QUIET)
if(kv_pil_missing)
  message(FATAL_ERROR "pictures: ${KV_PICTURE_PYTHON} cannot import PIL; install python3-pil")
endif()

set(KV_PICTURE_SRC ${CMAKE_SOURCE_DIR}/assets/pictures)
set(KV_PICTURE_DIR ${CMAKE_BINARY_DIR}/pictures)
set(KV_PICTURE_RENDER ${CMAKE_SOURCE_DIR}/cmake/content/pictures_render.py)
set(KV_PICTURE_CHECK ${CMAKE_SOURCE_DIR}/cmake/content/pictures_check.py)
set(KV_PICTURE_REQUIRED ${KV_PICTURE_SRC}/required_pictures.txt)
set(KV_PICTURE_SHEET ${CMAKE_BINARY_DIR}/kvdata01_contact.png)
set(KV_PICTURE_PACK ${CMAKE_BINARY_DIR}/kvdata01_trial.dat)

file(GLOB KV_PICTURE_SVGS CONFIGURE_DEPENDS ${KV_PICTURE_SRC}/svg/*.svg)
set(KV_PICTURE_FILES)
foreach(svg ${KV_PICTURE_SVGS})
  get_filename_component(name ${svg} NAME_WE)
  # PIX_ pictures are keyed by pure green in the game: 24-bit images; the rest keep alpha.
  if(name MATCHES "^PIX_")
    set(out ${KV_PICTURE_DIR}/${name}.bmp)
  else()
    set(out ${KV_PICTURE_DIR}/${name}.png)
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${KV_PICTURE_PYTHON} ${KV_PICTURE_RENDER} ${KV_RSVG_CONVERT} ${svg} ${out}
    DEPENDS ${svg} ${KV_PICTURE_RENDER}
    COMMENT "Rendering picture ${name}"
    VERBATIM)
  list(APPEND KV_PICTURE_FILES ${out})
endforeach()

add_custom_command(OUTPUT ${KV_PICTURE_SHEET}
  COMMAND ${KV_PICTURE_PYTHON} ${KV_PICTURE_CHECK} sheet --svg ${KV_PICTURE_SRC}/svg
          --dir ${KV_PICTURE_DIR} --required ${KV_PICTURE_REQUIRED} --sheet ${KV_PICTURE_SHEET}
  DEPENDS ${KV_PICTURE_FILES} ${KV_PICTURE_REQUIRED} ${KV_PICTURE_CHECK}
  COMMENT "Checking the pictures and drawing the contact sheet"
  VERBATIM)

if(TARGET kvpack)
  add_custom_command(OUTPUT ${KV_PICTURE_PACK}
    COMMAND $<TARGET_FILE:kvpack> create ${KV_PICTURE_PACK} --dir ${KV_PICTURE_DIR}
    COMMAND ${KV_PICTURE_PYTHON} ${KV_PICTURE_CHECK} pack --kvpack $<TARGET_FILE:kvpack>
            --pack ${KV_PICTURE_PACK} --required ${KV_PICTURE_REQUIRED}
    DEPENDS ${KV_PICTURE_SHEET} kvpack
    COMMENT "Packing the pictures into kvdata01_trial.dat"
    VERBATIM)
  add_custom_target(pictures ALL DEPENDS ${KV_PICTURE_PACK})
else()
  add_custom_target(pictures ALL DEPENDS ${KV_PICTURE_SHEET})
endif()
