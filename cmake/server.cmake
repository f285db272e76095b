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

# A package of its own (the game's package stays as it is): the server, the runner it plays runs
# with, the systemd unit. `cmake --build build --target package_server`.
install(TARGETS kestovar-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server EXCLUDE_FROM_ALL)
install(TARGETS kestovar-headless RUNTIME DESTINATION lib/kestovar-server COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/dist/kestovar-server.service DESTINATION lib/systemd/system
        COMPONENT server EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestovar-server
        COMPONENT server EXCLUDE_FROM_ALL)
file(WRITE ${CMAKE_BINARY_DIR}/CPackServerConfig.cmake "
set(CPACK_GENERATOR DEB)
set(CPACK_CMAKE_GENERATOR \"${CMAKE_GENERATOR}\")
set(CPACK_INSTALL_CMAKE_PROJECTS \"${CMAKE_BINARY_DIR};kestovar;server;/\")
set(CPACK_PACKAGING_INSTALL_PREFIX \"${CMAKE_INSTALL_PREFIX}\")
set(CPACK_PACKAGE_DIRECTORY \"${CMAKE_BINARY_DIR}/packages\")
set(CPACK_PACKAGE_NAME kestovar-server)
set(CPACK_PACKAGE_VERSION ${KESTOVAR_PACKAGE_VERSION})
set(CPACK_PACKAGE_FILE_NAME kestovar-server-${KESTOVAR_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT \"${CPACK_PACKAGE_CONTACT}\")
set(CPACK_PACKAGE_VENDOR \"${CPACK_PACKAGE_VENDOR}\")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY \"online ranking server for KESTOVAR, runs verified by replaying them\")
set(CPACK_PACKAGE_DESCRIPTION \"Keeps a ranking shared by all players on PostgreSQL. Every submitted\\nrun is a replay file that the server plays itself with the game's own\\nheadless runner, so that only scores the game really gives are ranked.\")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS \"kestovar (= ${KESTOVAR_PACKAGE_VERSION})\")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS \"postgresql\")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
")
add_custom_target(package_server
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackServerConfig.cmake
  DEPENDS kestovar-server kestovar-headless
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making the server's package")
