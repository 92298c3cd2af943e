# Installation and the Debian package. `cmake --install build --prefix PREFIX` (DESTDIR
# honoured) lays out:
#   bin/                          velmoro, velsetup, velswap, velcheck, velmoro-uplist
#   lib/velmoro/tools/            the adapters under their DOS names, with adapters.ini
#   share/doc/velmoro/            README.md, and examples/ with the board's list files
#   share/man/man1, man7          the manual pages
# `cpack -G DEB` in the build directory packs the same files for /usr.
set(VELMORO_TOOLS_DIR lib/velmoro/tools)
set(VELMORO_DOC_DIR share/doc/velmoro)

install(TARGETS velmoro RUNTIME DESTINATION bin)
foreach(program velsetup velswap velcheck velmoro-uplist)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
  endif()
endforeach()

get_property(VELMORO_ADAPTER_TARGETS GLOBAL PROPERTY VELMORO_ADAPTER_TARGETS)
install(TARGETS ${VELMORO_ADAPTER_TARGETS} RUNTIME DESTINATION ${VELMORO_TOOLS_DIR})
install(FILES adapters/adapters.ini DESTINATION ${VELMORO_TOOLS_DIR})

install(FILES README.md DESTINATION ${VELMORO_DOC_DIR})
install(FILES demo/board/reject.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME REJECT.DAT)
install(FILES demo/board/compress.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME COMPRESS.DAT)
install(FILES demo/board/remove.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME REMOVE.DAT)
install(FILES demo/board/comment.dat DESTINATION ${VELMORO_DOC_DIR}/examples RENAME COMMENT.DAT)
install(FILES adapters/adapters.ini DESTINATION ${VELMORO_DOC_DIR}/examples)

# The manual pages carry the version.
set(VERSION ${PROJECT_VERSION})
foreach(page velmoro.1 velsetup.1 velswap.1 velcheck.1 velmoro-uplist.1 velmoro-adapters.7)
  configure_file(man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/man/velmoro.1 ${CMAKE_BINARY_DIR}/man/velsetup.1
              ${CMAKE_BINARY_DIR}/man/velswap.1 ${CMAKE_BINARY_DIR}/man/velcheck.1
              ${CMAKE_BINARY_DIR}/man/velmoro-uplist.1
        DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/velmoro-adapters.7 DESTINATION share/man/man7)

set(CPACK_PACKAGE_NAME velmoro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmoro maintainers <velmoro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "upload processor for a bulletin board, with its DOS tool adapters")
set(CPACK_PACKAGE_DESCRIPTION "velmoro tests, cleans and converts the files a caller has \
just uploaded to a bulletin board, velsetup edits its configuration and velswap is its \
screen-swap helper. The adapters stand in for the DOS archivers and scanners and run the \
Debian ones.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package carries no debugging information, whatever the build type.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The tools the adapters run are named; the libraries (giflib's libgif7 and zlib among
# them) come from dpkg-shlibdeps, or are named when it is missing.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "zip, unzip, arj, lhasa, nomarch, arc, unar, clamav, clamdscan")
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libgif7, zlib1g, libstdc++6, libc6")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "clamav-daemon, bubblewrap")
include(CPack)
