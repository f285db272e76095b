# The launcher's picture and the window icon, rendered next to the program.
find_program(KV_RSVG_CONVERT rsvg-convert)
foreach(name kvlauncher kvicon)
  set(svg ${CMAKE_SOURCE_DIR}/assets/program/${name}.svg)
  set(out ${CMAKE_BINARY_DIR}/${name}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${KV_RSVG_CONVERT} --format=png --output=${out} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering ${name}.png"
    VERBATIM)
  list(APPEND KV_PROGRAM_PICTURES ${out})
endforeach()
add_custom_target(program_pictures ALL DEPENDS ${KV_PROGRAM_PICTURES})
