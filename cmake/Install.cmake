# Installation into the usual places (GNUInstallDirs, XDG) and the Debian package built from it
# by CPack (`cpack -G DEB`, or scripts/package.sh). Refers only to the two programs and to files
# under resources/ and examples/.
include(GNUInstallDirs)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(kaldo_resources ${CMAKE_CURRENT_LIST_DIR}/../resources)
cmake_path(NORMAL_PATH kaldo_resources)

# ---- programs ----
install(TARGETS kaldo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET kaldo)
  install(TARGETS kaldo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# ---- the examples (the element pictures and pointer shapes are compiled into the program) ----
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kaldo/examples
        FILES_MATCHING PATTERN "*.ALF" PATTERN "*.ald" PATTERN "*.ini")

# ---- desktop integration: menu entry, file type, icons, AppStream metainfo ----
install(FILES ${kaldo_resources}/desktop/kaldo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${kaldo_resources}/desktop/kaldo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${kaldo_resources}/desktop/org.kaldo.kaldo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  foreach(context apps mimetypes)
    install(DIRECTORY ${kaldo_resources}/icons/hicolor/${size}x${size}/${context}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size} FILES_MATCHING PATTERN "*.png")
  endforeach()
endforeach()
install(FILES ${kaldo_resources}/icons/kaldo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${kaldo_resources}/icons/application-x-kaldo-model.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes)

# ---- manual pages, compressed as Debian wants them ----
set(kaldo_man_pages)
foreach(page kaldo kaldo-cli)
  configure_file(${kaldo_resources}/man/${page}.1.in ${CMAKE_BINARY_DIR}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.1.gz
                     COMMAND gzip -9 -n -f -k ${page}.1
                     DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.1
                     WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/man VERBATIM)
  list(APPEND kaldo_man_pages ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
endforeach()
add_custom_target(kaldo_man_pages ALL DEPENDS ${kaldo_man_pages})
install(FILES ${kaldo_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---- copyright and changelog ----
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${kaldo_resources}/debian/changelog changelog
                   COMMAND gzip -9 -n -f changelog
                   DEPENDS ${kaldo_resources}/debian/changelog
                   WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/doc VERBATIM)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
add_custom_target(kaldo_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog.gz)
install(FILES ${kaldo_resources}/debian/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- the Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kaldo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The KALDO developers")
set(KALDO_PACKAGE_MAINTAINER "KALDO developers <kaldo@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${KALDO_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KALDO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "modelling and simulation with E-nets (evaluation nets)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"KALDO builds and runs models of E-nets, evaluation nets: Petri nets whose
positions come in several kinds (simple, resolution and queue positions),
with marking elements that feed tokens in and transitions whose procedures,
written in a small script language, steer the tokens.
.
The desktop program kaldo draws the net, edits the procedures and runs the
model takt by takt in an animation view that can be paused, stepped and
stopped, writing a statistics log. The command-line tool kaldo-cli runs
models without windows and writes a JSON Lines trace. The program's texts
are in Russian.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs and menus take their Russian texts from here; without it they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_LIST_DIR}/../LICENSE)
include(CPack)
