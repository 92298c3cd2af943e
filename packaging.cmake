# Installation and the Debian package. `cmake --install build --prefix PREFIX` (DESTDIR
# honoured) lays out:
#   bin/                          velmoro, velsetup, velswap, velcheck, velmoro-uplist
#   lib/velmoro/tools/            velmoro-adapters, and a link to it under each DOS name
#   share/doc/velmoro/            README.md, HACKING.md, doc/ (the operator's guide and the
#                                 adapters' reference), bench/README.md, copyright,
#                                 changelog.gz, and examples/ with the board's list files
#                                 and a logrotate file for velmoro.log
#   share/man/man1, man7          the manual pages, compressed
#   /etc/velmoro/adapters.ini     the system's adapter settings (PREFIX/etc/velmoro when the
#                                 prefix is not /usr)
# `cpack -G DEB` in the build directory packs the same files for /usr, the settings file
# as a conffile.
set(VELMORO_TOOLS_DIR lib/velmoro/tools)
set(VELMORO_DOC_DIR share/doc/velmoro)
set(VELMORO_MAINTAINER_NAME "Velmoro maintainers" CACHE STRING "the package's maintainer")
set(VELMORO_MAINTAINER_MAIL "velmoro-maintainers@example.org" CACHE STRING "the maintainer's mail address")
# The package's version; a second build with a higher one installs as an upgrade.
set(VELMORO_PACKAGE_VERSION ${PROJECT_VERSION} CACHE STRING "the Debian package's version")

# velmoro as built without the test suite's switch (see CMakeLists.txt).
install(TARGETS ${VELMORO_INSTALLED_TARGET} RUNTIME DESTINATION bin)
foreach(program velsetup velswap velcheck velmoro-uplist)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()

install(TARGETS velmoro_adapters RUNTIME DESTINATION ${VELMORO_TOOLS_DIR})
foreach(name ${VELMORO_ADAPTER_NAMES})
  install(CODE "file(CREATE_LINK ${VELMORO_ADAPTERS_PROGRAM}
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VELMORO_TOOLS_DIR}/${name}.exe\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${VELMORO_TOOLS_DIR}/${name}.exe\")")
endforeach()
# The system's settings go to /etc for a /usr install, as the adapters look there: beside
# the usr directory of any prefix ending in /usr (CPack's staging directory among them),
# else below the prefix.
install(CODE "
  set(etc_dir \"\${CMAKE_INSTALL_PREFIX}/etc\")
  if(CMAKE_INSTALL_PREFIX MATCHES \"^(.*)/usr/?$\")
    set(etc_dir \"\${CMAKE_MATCH_1}/etc\")
  endif()
  file(INSTALL DESTINATION \"\${etc_dir}/velmoro\" TYPE FILE FILES \"${CMAKE_SOURCE_DIR}/adapters/adapters.ini\")")

configure_file(packaging/copyright.in ${CMAKE_BINARY_DIR}/packaging/copyright @ONLY)
install(FILES README.md HACKING.md ${CMAKE_BINARY_DIR}/packaging/copyright DESTINATION ${VELMORO_DOC_DIR})
# The documents keep the README's relative links working where they are installed.
install(FILES doc/operator.md doc/adapters.md DESTINATION ${VELMORO_DOC_DIR}/doc)
install(FILES bench/README.md DESTINATION ${VELMORO_DOC_DIR}/bench)
install(FILES demo/board/reject.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME REJECT.DAT)
install(FILES demo/board/compress.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME COMPRESS.DAT)
install(FILES demo/board/remove.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME REMOVE.DAT)
install(FILES demo/board/comment.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME COMMENT.DAT)
install(FILES packaging/velmoro.logrotate DESTINATION ${VELMORO_DOC_DIR}/examples RENAME logrotate.velmoro)

# The manual pages carry the version; they and the changelog are installed compressed,
# gzip -n keeping the bytes the same from build to build.
set(VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_VERSION ${VELMORO_PACKAGE_VERSION})
configure_file(packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(VELMORO_COMPRESSED)
foreach(page velmoro.1 velsetup.1 velswap.1 velcheck.1 velmoro-uplist.1 velmoro-adapters.7)
  configure_file(man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  list(APPEND VELMORO_COMPRESSED man/${page})
endforeach()
list(APPEND VELMORO_COMPRESSED packaging/changelog)
set(VELMORO_COMPRESSED_FILES)
foreach(file ${VELMORO_COMPRESSED})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
    COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/${file} > ${CMAKE_BINARY_DIR}/${file}.gz
    DEPENDS ${CMAKE_BINARY_DIR}/${file} VERBATIM)
  list(APPEND VELMORO_COMPRESSED_FILES ${CMAKE_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${VELMORO_COMPRESSED_FILES})
install(FILES ${CMAKE_BINARY_DIR}/man/velmoro.1.gz ${CMAKE_BINARY_DIR}/man/velsetup.1.gz
              ${CMAKE_BINARY_DIR}/man/velswap.1.gz ${CMAKE_BINARY_DIR}/man/velcheck.1.gz
              ${CMAKE_BINARY_DIR}/man/velmoro-uplist.1.gz
        DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/velmoro-adapters.7.gz DESTINATION share/man/man7)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${VELMORO_DOC_DIR})

set(CPACK_PACKAGE_NAME velmoro)
set(CPACK_PACKAGE_VERSION ${VELMORO_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELMORO_MAINTAINER_NAME} <${VELMORO_MAINTAINER_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "upload processor for bulletin boards, with DOS tool adapters")
# Each line of the extended description under 80 characters with its leading blank.
set(CPACK_PACKAGE_DESCRIPTION "velmoro tests, cleans and converts the files a caller has just
uploaded to a bulletin board: it tests each archive, unpacks it safely, scans
it for viruses, removes and adds files, converts it to the board's format and
reports to the caller and to the sysop.
velcheck runs one upload through velmoro, for boards that test each upload
with a command; velsetup edits the configuration, and velswap is the
screen-swap helper. The adapters stand in for the DOS archivers, scanners and
BBS utilities under their DOS names and run the Debian tools.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries no debugging information, whatever the build type.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
configure_file(packaging/conffiles ${CMAKE_BINARY_DIR}/packaging/conffiles COPYONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
# The tools the adapters run are named; the libraries (zlib among them) come from
# dpkg-shlibdeps, or are named when it is missing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zip, unzip, arj, lhasa, p7zip-full, libarchive-tools, bzip2, xz-utils, nomarch, arc, unar, clamav, clamdscan")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", zlib1g, libbz2-1.0, liblzma5, libstdc++6, libc6")
endif()
if(NOT VELMORO_GIF_STATIC)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libgif7")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "clamav-daemon, bubblewrap")
find_program(DPKG_DEB dpkg-deb)
if(DPKG_DEB)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/installed_size.cmake)
endif()
include(CPack)
