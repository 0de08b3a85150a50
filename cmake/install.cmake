# What `cmake --install` puts in place, and the packages made from it: on
# Linux the command, its manual page and the licence, as the Debian package
# of `cpack -G DEB`; in the Windows cross build the command, the README and
# the licence in one folder, zipped by `cpack -G ZIP`. The tests and the
# benchmark helpers stay in the build folder.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS vellix RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vellix-${PROJECT_VERSION}-win64)
else()
  install(TARGETS vellix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/vellix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Where Debian keeps a package's licence.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()

set(CPACK_PACKAGE_NAME vellix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vellix developers")
set(CPACK_PACKAGE_CONTACT "The Vellix developers <vellix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "print text files as a paginated listing for a printer")
set(CPACK_PACKAGE_DESCRIPTION
    "Vellix writes a set of text files to standard output as a listing: a
table of contents giving each file's first page, then every file in pages,
each opened by a form feed and a header with the file name and the page
number. Lines end in CR LF and a printer set-up string can be sent first,
so the output can go straight to a printer that takes plain text.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian ships manual pages compressed; this runs on the staged files just
# before they are packed, so `cmake --install` itself is unchanged.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_man_pages.cmake)

include(CPack)
