# The game talks to SDL only through src/platform: no other source file includes an SDL header.
add_test(NAME sdl_only_in_platform
         COMMAND sh -c "found=$(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]SDL' src | grep -v '^src/platform/'); \
if [ -n \"$found\" ]; then echo \"SDL included outside src/platform:\"; echo \"$found\"; exit 1; fi"
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
set_tests_properties(sdl_only_in_platform PROPERTIES TIMEOUT 60)
