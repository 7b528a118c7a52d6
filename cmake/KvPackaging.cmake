# What `cmake --install` puts on a machine, and the .deb CPack makes of it.
include(GNUInstallDirs)

install(TARGETS korvelin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET korvelin-sim)
  install(TARGETS korvelin-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET korvelin-panel)
  install(TARGETS korvelin-panel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(KV_DESKTOP_DEMO_ACTION "")
  if(KV_WITH_SIMULATOR)
    # A launcher entry for trying the panel without hardware.
    set(KV_DESKTOP_DEMO_ACTION
        "Actions=demo;\n\n[Desktop Action demo]\nName=Simulated devices (demo)\nExec=korvelin-panel --demo")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/korvelin-panel.desktop.in
                 ${PROJECT_BINARY_DIR}/packaging/korvelin-panel.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/korvelin-panel.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/app/icon/korvelin-panel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME "korvelin-matrix-control")
set(CPACK_PACKAGE_VENDOR "KORVELIN")
set(CPACK_PACKAGE_CONTACT "KORVELIN Matrix Control maintainers <panel@korvelin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Control panel for a video matrix switcher and a 16-window multiviewer")
set(CPACK_PACKAGE_DESCRIPTION
    "Finds the devices on the LAN or a serial port, routes the 8 x 8 matrix switcher and sets up the multiviewer; with a command-line tool and a device simulator.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# dpkg-shlibdeps finds the libraries the programs link, with their versions;
# named here are what it cannot see: Qt's platform plugins (without them no
# window opens) and the font for the Chinese texts.
find_program(KV_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(KV_DEB_DEPENDS)
if(KV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  list(APPEND KV_DEB_DEPENDS libqt6core6 libqt6network6 libqt6serialport6)
  if(TARGET korvelin-panel)
    list(APPEND KV_DEB_DEPENDS libqt6gui6 libqt6widgets6 libqt6svg6)
  endif()
endif()
if(TARGET korvelin-panel)
  list(APPEND KV_DEB_DEPENDS qt6-qpa-plugins fonts-noto-cjk)
endif()
list(JOIN KV_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
include(CPack)
