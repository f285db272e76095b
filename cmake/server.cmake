# kestovar-server, the online ranking (src/server/): its code as a library the tests and the
# fuzz target share, and the program. The schema's migration files are built into it.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(nlohmann_json 3 REQUIRED)

file(GLOB KV_MIGRATIONS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/server/migrations/*.sql)
list(SORT KV_MIGRATIONS)
set(kv_migrations_cpp ${CMAKE_BINARY_DIR}/generated/server_migrations.cpp)
add_custom_command(OUTPUT ${kv_migrations_cpp}
  COMMAND ${CMAKE_COMMAND} -DOUT=${kv_migrations_cpp} "-DFILES=${KV_MIGRATIONS}"
          -P ${CMAKE_SOURCE_DIR}/cmake/server_migrations.cmake
  DEPENDS ${KV_MIGRATIONS} ${CMAKE_SOURCE_DIR}/cmake/server_migrations.cmake
  COMMENT "Building the server's migrations in")

file(GLOB KV_SERVER_SOURCES CONFIGURE_DEPENDS src/server/*.cpp)
list(FILTER KV_SERVER_SOURCES EXCLUDE REGEX "src/server/main\\.cpp$")
add_library(kestovar_server_core STATIC ${KV_SERVER_SOURCES} ${kv_migrations_cpp})
target_link_libraries(kestovar_server_core PUBLIC kestovar_core PkgConfig::LIBPQ PkgConfig::HTTPLIB
                      nlohmann_json::nlohmann_json Threads::Threads)

add_executable(kestovar-server src/server/main.cpp)
target_link_libraries(kestovar-server PRIVATE kestovar_server_core)
# The server plays runs with the headless runner beside it.
add_dependencies(kestovar-server kestovar-headless)
