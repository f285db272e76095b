# The pack tool's tests run the real kvpack program.
if(TARGET test_graphics AND TARGET kvpack)
  add_dependencies(test_graphics kvpack)
  target_compile_definitions(test_graphics PRIVATE KVPACK_PATH="$<TARGET_FILE:kvpack>")
endif()
