# The player's texts: the template po/kestovar.pot made from the sources by xgettext, one catalog
# po/LANG.po per language, checked against the template and compiled into
# build/locale/LANG/LC_MESSAGES/kestovar.mo, where the game run from build/ finds them.
find_program(XGETTEXT_EXECUTABLE xgettext REQUIRED)
find_program(MSGMERGE_EXECUTABLE msgmerge REQUIRED)
find_program(MSGFMT_EXECUTABLE msgfmt REQUIRED)
find_program(MSGCMP_EXECUTABLE msgcmp REQUIRED)
include(GNUInstallDirs)

file(GLOB_RECURSE TRANSLATED_SOURCES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
list(SORT TRANSLATED_SOURCES)
file(GLOB PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)

set(POT_BUILT ${CMAKE_BINARY_DIR}/po/kestovar.pot)
set(XGETTEXT_ARGS --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=N_ --keyword=TrString --keyword=TrWithKeys
    --add-comments=TRANSLATORS: --package-name=kestovar --package-version=${PROJECT_VERSION}
    --no-wrap)

add_custom_command(OUTPUT ${POT_BUILT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/po
  COMMAND ${XGETTEXT_EXECUTABLE} ${XGETTEXT_ARGS} -o ${POT_BUILT} ${TRANSLATED_SOURCES}
  DEPENDS ${TRANSLATED_SOURCES}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Collecting the player's texts into po/kestovar.pot"
  VERBATIM)

set(MO_FILES)
foreach(po ${PO_FILES})
  get_filename_component(lang ${po} NAME_WE)
  set(stamp ${CMAKE_BINARY_DIR}/po/${lang}.checked)
  set(mo ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/kestovar.mo)
  # The build stops when the catalog lacks a message of the template or holds one untranslated
  # or fuzzy: the player would meet Japanese in the middle of their language.
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMSGCMP=${MSGCMP_EXECUTABLE} -DMSGFMT=${MSGFMT_EXECUTABLE}
            -DPO=${po} -DPOT=${POT_BUILT} -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_catalog.cmake
    DEPENDS ${po} ${POT_BUILT} ${CMAKE_SOURCE_DIR}/cmake/check_catalog.cmake
    COMMENT "Checking po/${lang}.po against the template"
    VERBATIM)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT_EXECUTABLE} --check -o ${mo} ${po}
    DEPENDS ${po} ${stamp}
    COMMENT "Compiling po/${lang}.po"
    VERBATIM)
  list(APPEND MO_FILES ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES RENAME kestovar.mo)
endforeach()
add_custom_target(translations ALL DEPENDS ${POT_BUILT} ${MO_FILES})

# After texts change in the sources: `cmake --build build --target update-po` writes the new
# template into po/ and merges it into every catalog (msgmerge); then translate what is new or
# fuzzy in po/LANG.po.
set(UPDATE_COMMANDS COMMAND ${XGETTEXT_EXECUTABLE} ${XGETTEXT_ARGS} -o po/kestovar.pot ${TRANSLATED_SOURCES})
foreach(po ${PO_FILES})
  list(APPEND UPDATE_COMMANDS COMMAND ${MSGMERGE_EXECUTABLE} --update --backup=none --no-wrap ${po} po/kestovar.pot)
endforeach()
add_custom_target(update-po ${UPDATE_COMMANDS}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Updating po/kestovar.pot and merging it into po/*.po"
  VERBATIM)
