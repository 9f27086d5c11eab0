# Installing the editor as a desktop program (cmake --install build --prefix P) and its Debian
# package (cpack -G DEB in the build folder). Everything goes under the prefix:
#   bin/vantor                                   the editor
#   share/vantor/                                help document, examples/ (samples, VTED.INI)
#   share/applications/vantor.desktop            menu entry, opens the NC file types
#   share/icons/hicolor/{scalable,NxN}/apps/     the program icon
#   share/mime/packages/vantor.xml               the NC file types
#   share/metainfo/org.vantor.nceditor.metainfo.xml
#   share/man/man1/vantor.1.gz, share/doc/vantor/README.md
include(GNUInstallDirs)

set(VANTOR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/vantor)
# The program finds its files from where it runs, so an unpacked tree works anywhere.
file(RELATIVE_PATH vantor_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/vantor)
target_compile_definitions(vantor_platform PRIVATE
  VANTOR_DATA_FROM_BIN="${vantor_data_from_bin}")

if(NOT TARGET vantor)
  return()
endif()

set(dist ${PROJECT_SOURCE_DIR}/dist)
install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/help/vantor-help.html
              ${PROJECT_SOURCE_DIR}/resources/help/help-on-help.html
        DESTINATION ${VANTOR_INSTALL_DATADIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/bracket.nc
              ${PROJECT_SOURCE_DIR}/examples/plate_crlf.nc
              ${PROJECT_SOURCE_DIR}/examples/shaft.nc
              ${PROJECT_SOURCE_DIR}/examples/VTED.INI
        DESTINATION ${VANTOR_INSTALL_DATADIR}/examples)
install(FILES ${dist}/vantor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/vantor-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME vantor.xml)
install(FILES ${dist}/org.vantor.nceditor.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vantor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/vantor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vantor.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page, compressed as Debian keeps them.
set(man_page ${CMAKE_BINARY_DIR}/vantor.1.gz)
add_custom_command(OUTPUT ${man_page}
                   COMMAND sh -c "gzip -9n -c '${dist}/vantor.1' > '${man_page}'"
                   DEPENDS ${dist}/vantor.1 VERBATIM)
add_custom_target(vantor_man_page ALL DEPENDS ${man_page})
install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package: vantor_<version>_<arch>.deb. The libraries it links (Qt, the C++
# runtime) become dependencies through dpkg-shlibdeps; the platform plugins Qt loads at run
# time do not show there, so they are named.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantor NC Editor maintainers <maintainers@vantor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for CNC part programs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantor NC Editor edits the part programs that drive CNC machine tools, of any length,
with constant memory. It colours NC words by their address letter, lays blocks out in
columns, renumbers and strips line numbers, shifts and scales axis values, converts
between absolute and incremental values and compares programs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, xdg-utils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
