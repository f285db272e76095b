# Fuzz targets: every fuzz/<name>.cpp defines LLVMFuzzerTestOneInput, with seed inputs in
# fuzz/corpus/<name>/. A clang sanitizer build makes real libFuzzer programs and fuzzes each for
# a few seconds; every other build links them with a replay driver that runs the corpus as a
# regression test.
set(FUZZ_DIR ${PROJECT_SOURCE_DIR}/fuzz)
file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${FUZZ_DIR}/*.cpp)
list(REMOVE_ITEM FUZZ_TARGETS ${FUZZ_DIR}/replay_main.cpp)

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND KESTOVAR_SANITIZE)
  set(KESTOVAR_LIBFUZZER ON)
  # Coverage in the library too, or the fuzzer would be blind to the code it is meant to explore.
  target_compile_options(kestovar_core PRIVATE -fsanitize=fuzzer-no-link)
  if(TARGET kestovar_server_core)
    target_compile_options(kestovar_server_core PRIVATE -fsanitize=fuzzer-no-link)
  endif()
else()
  set(KESTOVAR_LIBFUZZER OFF)
  add_library(kestovar_fuzz_replay OBJECT ${FUZZ_DIR}/replay_main.cpp)
endif()

foreach(src ${FUZZ_TARGETS})
  get_filename_component(name ${src} NAME_WE)
  set(corpus ${FUZZ_DIR}/corpus/${name})
  if(KESTOVAR_LIBFUZZER)
    add_executable(fuzz_${name} ${src})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME fuzz_${name}
             COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:fuzz_${name}> -DCORPUS=${corpus}
                     -DWORK=${CMAKE_BINARY_DIR}/fuzz-work/${name} -DSECONDS=10 -P ${FUZZ_DIR}/run_fuzzer.cmake)
  else()
    add_executable(fuzz_${name} ${src} $<TARGET_OBJECTS:kestovar_fuzz_replay>)
    if(EXISTS ${corpus})
      add_test(NAME fuzz_${name} COMMAND fuzz_${name} ${corpus})
    else()
      add_test(NAME fuzz_${name} COMMAND fuzz_${name})
    endif()
  endif()
  target_link_libraries(fuzz_${name} PRIVATE kestovar_core)
  # The ranking server's targets (fuzz/server_*.cpp) reach its code too.
  if(name MATCHES "^server_")
    target_link_libraries(fuzz_${name} PRIVATE kestovar_server_core)
  endif()
  target_include_directories(fuzz_${name} PRIVATE ${FUZZ_DIR})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz WORKING_DIRECTORY ${CMAKE_BINARY_DIR} TIMEOUT 300
                       ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endforeach()
