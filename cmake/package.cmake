# Packages made from the install rules: a Debian package and a relocatable .tar.gz, both with
# `cmake --build build --target package` (or tools/make_packages.sh, which also checks them).
set(CPACK_PACKAGE_NAME kestovar)
set(CPACK_PACKAGE_VENDOR TalbrenWorks)
set(CPACK_PACKAGE_CONTACT "TalbrenWorks <kestovar@talbrenworks.example>")
set(CPACK_PACKAGE_VERSION ${KESTOVAR_PACKAGE_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "boss-rush shooting game inside a computer under attack")
set(CPACK_PACKAGE_DESCRIPTION
    "Devoroz, a virus-removal program with wings and a long rifle, flies\n\
through a computer under attack; her navigator Dodode talks her through\n\
three boss battles (main memory, hard disk, video card). Each battle must\n\
be won within 60 seconds; time and life left become bonus points, and the\n\
best five totals of every course and stage are kept.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

# The archive unpacks into one folder that holds bin/ and share/ and runs from wherever it is.
set(CPACK_PACKAGE_FILE_NAME kestovar-${CPACK_PACKAGE_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL_image is opened at run time for JPEG pictures and the rarer kinds of PNG, so not found by the
# above; the dialogs and the game's texts cannot be drawn without a font with Japanese glyphs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-image-2.0-0, fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The archive alone has a short README at its top (the .deb's tree is the installed one).
set(KV_ARCHIVE_TOP ${CMAKE_BINARY_DIR}/dist/archive-top)
file(MAKE_DIRECTORY ${KV_ARCHIVE_TOP})
configure_file(${CMAKE_SOURCE_DIR}/dist/README.archive ${KV_ARCHIVE_TOP}/README COPYONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/package_generator.cmake.in ${CMAKE_BINARY_DIR}/package_generator.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package_generator.cmake)

include(CPack)
