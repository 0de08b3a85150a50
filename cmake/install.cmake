# What `cmake --install` puts in place: on Linux the command, its manual
# page and the licence (the Debian package is built from debian/ and takes
# these); in the Windows cross build the command, the README and the
# licence in one folder, zipped by the `zip` target. The tests and the
# benchmark helpers stay in the build folder.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS vellix RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME vellix)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME vellix-${PROJECT_VERSION}-win64)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  # cpack installs through the build's preinstall step, which builds every
  # target first, the tests too. The zip holds the command alone, so the
  # install no longer waits for everything, and `zip` builds just that.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
  add_custom_target(zip
    COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config CPackConfig.cmake
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Making vellix-${PROJECT_VERSION}-win64.zip"
    VERBATIM)
  add_dependencies(zip vellix)
else()
  install(TARGETS vellix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/vellix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
endif()
