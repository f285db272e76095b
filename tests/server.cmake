# The ranking server's tests, against a real PostgreSQL that the test run starts itself: a
# throwaway cluster (tools/pg_cluster.sh, as the postgres user when run as root) for the whole run,
# and the runs the tests send, recorded with the real game. When PostgreSQL cannot be started
# these tests fail, loudly; the game's own tests do not need it.
if(TARGET kestovar-server)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  # The cluster's Unix socket path must stay short, so it lives under /tmp, one per build folder.
  string(MD5 kv_build_hash ${CMAKE_BINARY_DIR})
  string(SUBSTRING ${kv_build_hash} 0 10 kv_build_hash)
  set(KV_SERVER_CLUSTER /tmp/kestovar-pg-${kv_build_hash})
  set(KV_SERVER_FIXTURE ${CMAKE_BINARY_DIR}/server-fixture)
  set(kv_pg ${PROJECT_SOURCE_DIR}/tools/pg_cluster.sh)

  add_test(NAME server_db_start
           COMMAND sh -c "'${kv_pg}' stop '${KV_SERVER_CLUSTER}' && '${kv_pg}' start '${KV_SERVER_CLUSTER}'")
  set_tests_properties(server_db_start PROPERTIES FIXTURES_SETUP server_db TIMEOUT 180 LABELS server)
  add_test(NAME server_db_stop COMMAND ${kv_pg} stop ${KV_SERVER_CLUSTER})
  set_tests_properties(server_db_stop PROPERTIES FIXTURES_CLEANUP server_db TIMEOUT 120 LABELS server)

  add_test(NAME server_record_runs
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/server/record_runs.py
                   $<TARGET_FILE_DIR:kestovar-headless> ${KV_SERVER_FIXTURE})
  set_tests_properties(server_record_runs PROPERTIES FIXTURES_SETUP server_runs TIMEOUT 600 LABELS server
                       ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;PYTHONDONTWRITEBYTECODE=1;LC_ALL=C;LANGUAGE=")

  file(GLOB KV_SERVER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/server/test_*.py)
  foreach(script ${KV_SERVER_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME ${name}
             COMMAND ${Python3_EXECUTABLE} ${script} $<TARGET_FILE_DIR:kestovar-server> ${PROJECT_SOURCE_DIR}
                     ${KV_SERVER_FIXTURE} ${KV_SERVER_CLUSTER})
    # The sanitizer build plays every run several times slower: its tests queue fewer runs and
    # wait longer for them (the normal build's tests hold the full numbers).
    if(KESTOVAR_SANITIZE)
      set(kv_scale "KV_SERVER_SLOW=1")
    else()
      set(kv_scale "KV_SERVER_SLOW=0")
    endif()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "server_db;server_runs" TIMEOUT 600 LABELS server
                         ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;LC_ALL=C.UTF-8;${kv_scale}")
  endforeach()
endif()
