# cmake --install: the game and the settings tool in bin/, the data files in share/kestovar, and
# what a desktop needs (desktop entry, icons, AppStream metadata, manual page, documentation).
# Every destination is relative to the prefix, so an installed tree works wherever it is moved:
# the game finds its data as ../share/kestovar from the folder of its executable.
# Other files with install rules of their own (translations) reuse the GNUInstallDirs variables.
include(GNUInstallDirs)

set(KESTOVAR_APP_ID com.talbrenworks.Kestovar)
set(KESTOVAR_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kestovar)
# Whatever the umask of the one who installs: folders 755, files 644, programs 755.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(KV_DIST ${CMAKE_SOURCE_DIR}/dist)
set(KV_DIST_OUT ${CMAKE_BINARY_DIR}/dist)
find_program(KV_GZIP gzip REQUIRED)
find_program(KV_RSVG_CONVERT rsvg-convert REQUIRED)

# Icons in the sizes the desktop asks for, rendered from the window icon's source.
set(KV_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/program/kvicon.svg)
set(KV_ICON_SIZES 32 48 64 128 256)
set(kv_dist_files)
foreach(size ${KV_ICON_SIZES})
  set(png ${KV_DIST_OUT}/icons/${size}x${size}/${KESTOVAR_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KV_DIST_OUT}/icons/${size}x${size}
    COMMAND ${KV_RSVG_CONVERT} --format=png --width=${size} --height=${size} --output=${png} ${KV_ICON_SVG}
    DEPENDS ${KV_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND kv_dist_files ${png})
endforeach()

# Manual page and change log compressed as Debian has them (no name or time stamp inside, so the
# same sources give the same bytes).
configure_file(${KV_DIST}/changelog.in ${KV_DIST_OUT}/changelog @ONLY)
configure_file(${KV_DIST}/${KESTOVAR_APP_ID}.metainfo.xml.in ${KV_DIST_OUT}/${KESTOVAR_APP_ID}.metainfo.xml @ONLY)
foreach(pair "${KV_DIST}/kestovar.6|kestovar.6.gz" "${KV_DIST}/kestovar-reg.1|kestovar-reg.1.gz"
             "${KV_DIST_OUT}/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 in)
  list(GET pair 1 name)
  add_custom_command(OUTPUT ${KV_DIST_OUT}/${name}
    COMMAND ${KV_GZIP} -9 -n -c ${in} > ${KV_DIST_OUT}/${name}
    DEPENDS ${in}
    COMMENT "Compressing ${name}")
  list(APPEND kv_dist_files ${KV_DIST_OUT}/${name})
endforeach()
add_custom_target(install_files ALL DEPENDS ${kv_dist_files})
add_dependencies(game install_files)

install(TARGETS kestovar kestovar-reg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian keeps games in games/: a relative link there finds the program, which then finds its data
# from its real folder.
option(KESTOVAR_INSTALL_GAMES_LINK "Install a link games/kestovar to the program" ON)
if(KESTOVAR_INSTALL_GAMES_LINK)
  file(RELATIVE_PATH kv_games_to_bin ${CMAKE_INSTALL_PREFIX}/games
       ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestovar)
  file(MAKE_DIRECTORY ${KV_DIST_OUT}/games)
  file(CREATE_LINK ${kv_games_to_bin} ${KV_DIST_OUT}/games/kestovar SYMBOLIC)
  install(FILES ${KV_DIST_OUT}/games/kestovar DESTINATION games)
endif()

# The data files the build made (the game target's content); music only when it could be built.
set(kv_data_files)
if(TARGET pictures AND TARGET kvpack)
  list(APPEND kv_data_files ${CMAKE_BINARY_DIR}/kvdata01_trial.dat)
endif()
if(TARGET sound_pack)
  list(APPEND kv_data_files ${CMAKE_BINARY_DIR}/kvdata02.dat)
endif()
if(TARGET music AND TARGET kvmusic)
  foreach(file kvdata03 kvdata04 kvdata05 kvdata06)
    list(APPEND kv_data_files ${CMAKE_BINARY_DIR}/${file}.m ${CMAKE_BINARY_DIR}/${file}.mx)
  endforeach()
endif()
list(APPEND kv_data_files ${CMAKE_BINARY_DIR}/kvicon.png ${CMAKE_BINARY_DIR}/kvlauncher.png)
install(FILES ${kv_data_files} DESTINATION ${KESTOVAR_INSTALL_DATA_DIR})

install(FILES ${KV_DIST}/${KESTOVAR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KV_DIST_OUT}/${KESTOVAR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${KV_ICON_SIZES})
  install(FILES ${KV_DIST_OUT}/icons/${size}x${size}/${KESTOVAR_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${KV_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KESTOVAR_APP_ID}.svg)
install(FILES ${KV_DIST_OUT}/kestovar.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${KV_DIST_OUT}/kestovar-reg.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The licence as a Debian copyright file (which holds the licence text), the README and the change log.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${KV_DIST}/copyright ${KV_DIST_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
