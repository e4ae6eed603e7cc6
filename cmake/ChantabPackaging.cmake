# `cmake --install` puts the programs, the README, the licence and the man
# pages in place; CPack makes a .deb of a Linux build and a .zip of a Windows
# build from the same rules.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CHANTAB_INSTALL_DOCDIR})
# The documents README links to and the pictures they show, in docs/ beside
# it, where those links (and the editors' READMEs') find them.
file(GLOB documents CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
install(FILES ${documents} ${PROJECT_SOURCE_DIR}/docs/lineup-plan.png
  ${PROJECT_SOURCE_DIR}/docs/editor.png ${PROJECT_SOURCE_DIR}/docs/editor-kinds.png
  ${PROJECT_SOURCE_DIR}/docs/web-page.png
  DESTINATION ${CHANTAB_INSTALL_DOCDIR}/docs)

if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CHANTAB_INSTALL_DOCDIR})
else()
  # Debian's layout: the licence as a machine-readable copyright file, the
  # changelog and the man pages compressed with gzip -9n (no name or time
  # stamp, so that the package is the same from build to build).
  find_program(CHANTAB_GZIP gzip REQUIRED)
  set(compressed_dir ${CMAKE_BINARY_DIR}/compressed)
  set(compressed)
  file(GLOB man_pages ${PROJECT_SOURCE_DIR}/man/*.1)
  foreach(source ${man_pages} ${PROJECT_SOURCE_DIR}/debian/changelog)
    get_filename_component(name ${source} NAME)
    set(target ${compressed_dir}/${name}.gz)
    add_custom_command(OUTPUT ${target}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
      COMMAND ${CHANTAB_GZIP} -9n -c ${source} > ${target}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND compressed ${target})
  endforeach()
  add_custom_target(chantab_compressed_docs ALL DEPENDS ${compressed})
  list(FILTER compressed INCLUDE REGEX "\\.1\\.gz$")
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${compressed_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/debian/copyright
    DESTINATION ${CHANTAB_INSTALL_DOCDIR})
endif()

# The page (chantab.html), built by the web preset and handed in by path: in
# the Windows package beside the programs, in the .deb under
# /usr/share/chantab/. Left out when not given.
set(CHANTAB_WEB_PAGE "" CACHE FILEPATH "The page of the web build, to package")
if(CHANTAB_WEB_PAGE)
  if(WIN32)
    install(FILES ${CHANTAB_WEB_PAGE} DESTINATION ${CHANTAB_INSTALL_BINDIR})
  else()
    install(FILES ${CHANTAB_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/chantab)
  endif()
endif()

set(CHANTAB_PACKAGE_CONTACT "chantab maintainers <maintainers@chantab.example>"
  CACHE STRING "Who answers for the packages: the Maintainer of the .deb, NAME <ADDRESS>")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_CONTACT ${CHANTAB_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "compiler of cable-TV channel line-ups into the table Tavro.dat")
set(CPACK_PACKAGE_DESCRIPTION [=[
chantab compiles a hand-written description of a cable-TV channel line-up
into the binary channel table Tavro.dat that receivers load. A description
is a small text file: a NAME line and one line of up to four numbers per
channel (frequency, symbol rate, QAM constellation size, record index),
where each number's value says what it is.

chantab-inspect, the companion program, checks descriptions and reports
every problem with its line, turns a table back into a description, imports
published DVB-C scan tables and draws the frequency plan as an SVG picture.]=])
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The umask of the build must not reach the package's folders.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-${CMAKE_SYSTEM_PROCESSOR})
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # The libraries the programs were linked against, found by dpkg-shlibdeps
  # (Debian's dpkg-dev): glibc alone, the C++ run-time is linked in.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
