# `cmake --install` puts the programs, the README and the man pages in place;
# CPack makes a .deb of a Linux build and a .zip of a Windows build from the
# same rules.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CHANTAB_INSTALL_DOCDIR})
if(NOT WIN32)
  file(GLOB man_pages ${PROJECT_SOURCE_DIR}/man/*.1)
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CHANTAB_PACKAGE_CONTACT "chantab maintainers"
  CACHE STRING "Who answers for the packages (the Maintainer of the .deb)")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT ${CHANTAB_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Compiles a cable-TV channel line-up description into the channel table Tavro.dat")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The C++ run-time libraries the programs were linked against, found by
  # dpkg-shlibdeps (Debian's dpkg-dev).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
