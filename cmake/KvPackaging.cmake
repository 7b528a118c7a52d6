# What `cmake --install` puts on a machine, and the two .deb packages CPack
# makes of it:
#  - korvelin-cli (component "cli"): the command-line tool and the simulator,
#    their manual pages, the tool's bash completion and its reference. It needs
#    Qt Core, Network and SerialPort only, so a headless machine or a build
#    server takes it without a window system or fonts;
#  - korvelin-matrix-control (component "panel"): the panel, its desktop entry,
#    icon and manual page; it depends on korvelin-cli, so installing the panel
#    brings the whole tool set as before;
#  - korvelin-gateway (component "gateway"): the headless service, its web
#    panel's page, a commented sample configuration, its guide and a systemd
#    unit that stays disabled until the operator enables it.
include(GNUInstallDirs)

set(KV_CLI_PACKAGE "korvelin-cli")
set(KV_PANEL_PACKAGE "korvelin-matrix-control")
set(KV_GATEWAY_PACKAGE "korvelin-gateway")
set(KV_DOC_ROOT ${CMAKE_INSTALL_DATAROOTDIR}/doc)
set(KV_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

install(TARGETS korvelin-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
if(TARGET korvelin-sim)
  install(TARGETS korvelin-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
endif()

if(TARGET korvelin-panel)
  install(TARGETS korvelin-panel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT panel)
  set(KV_DESKTOP_DEMO_ACTION "")
  if(KV_WITH_SIMULATOR)
    # A launcher entry for trying the panel without hardware.
    set(KV_DESKTOP_DEMO_ACTION
        "Actions=demo;\n\n[Desktop Action demo]\nName=Simulated devices (demo)\nExec=korvelin-panel --demo")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/korvelin-panel.desktop.in
                 ${KV_PACKAGING_OUT}/korvelin-panel.desktop @ONLY)
  install(FILES ${KV_PACKAGING_OUT}/korvelin-panel.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT panel)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/app/icon/korvelin-panel.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT panel)
endif()

if(TARGET korvelin-gateway)
  install(TARGETS korvelin-gateway RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT gateway)
  # Where the program looks for its page: <prefix>/share/korvelin-gateway/web.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/web/
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${KV_GATEWAY_PACKAGE}/web COMPONENT gateway)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/gateway/korvelin-gateway.json
                ${PROJECT_SOURCE_DIR}/docs/gateway.md
          DESTINATION ${KV_DOC_ROOT}/${KV_GATEWAY_PACKAGE} COMPONENT gateway)
  # Debian 12 keeps units under /lib; nothing enables it.
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/gateway/korvelin-gateway.service
          DESTINATION /lib/systemd/system COMPONENT gateway)
endif()

# Manual pages and the changelog are installed compressed, as Debian keeps them
# (gzip -9n: no name or time in the header, so a rebuild gives the same bytes).
# They are made with the programs they describe, so a build of just those
# programs (the test command's product build) can still be packaged.
find_program(KV_GZIP gzip)
set(KV_MAN_PAGES korvelin-cli)
if(TARGET korvelin-sim)
  list(APPEND KV_MAN_PAGES korvelin-sim)
endif()
if(TARGET korvelin-panel)
  list(APPEND KV_MAN_PAGES korvelin-panel)
endif()
if(TARGET korvelin-gateway)
  list(APPEND KV_MAN_PAGES korvelin-gateway)
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${KV_PACKAGING_OUT}/changelog COPYONLY)
set(KV_PACKAGED_DOCS)
set(KV_CHANGELOG ${KV_PACKAGING_OUT}/changelog)
if(KV_GZIP)
  add_custom_command(OUTPUT ${KV_PACKAGING_OUT}/changelog.gz
                     COMMAND ${KV_GZIP} -9nkf ${KV_PACKAGING_OUT}/changelog
                     DEPENDS ${KV_PACKAGING_OUT}/changelog VERBATIM)
  set(KV_CHANGELOG ${KV_PACKAGING_OUT}/changelog.gz)
  list(APPEND KV_PACKAGED_DOCS ${KV_CHANGELOG})
endif()
foreach(page IN LISTS KV_MAN_PAGES)
  set(component cli)
  if(page STREQUAL "korvelin-panel")
    set(component panel)
  elseif(page STREQUAL "korvelin-gateway")
    set(component gateway)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.in ${KV_PACKAGING_OUT}/man/${page}.1
                 @ONLY)
  set(KV_MAN_${page} ${KV_PACKAGING_OUT}/man/${page}.1)
  if(KV_GZIP)
    add_custom_command(OUTPUT ${KV_PACKAGING_OUT}/man/${page}.1.gz
                       COMMAND ${KV_GZIP} -9nkf ${KV_PACKAGING_OUT}/man/${page}.1
                       DEPENDS ${KV_PACKAGING_OUT}/man/${page}.1 VERBATIM)
    set(KV_MAN_${page} ${KV_PACKAGING_OUT}/man/${page}.1.gz)
    list(APPEND KV_PACKAGED_DOCS ${KV_MAN_${page}})
  endif()
  install(FILES ${KV_MAN_${page}} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
if(KV_PACKAGED_DOCS)
  add_custom_target(kv_packaged_docs ALL DEPENDS ${KV_PACKAGED_DOCS})
  foreach(program korvelin-cli korvelin-sim korvelin-panel korvelin-gateway)
    if(TARGET ${program})
      add_dependencies(${program} kv_packaged_docs)
    endif()
  endforeach()
endif()

foreach(package IN ITEMS ${KV_CLI_PACKAGE} ${KV_PANEL_PACKAGE} ${KV_GATEWAY_PACKAGE})
  set(component cli)
  if(package STREQUAL KV_PANEL_PACKAGE)
    if(NOT TARGET korvelin-panel)
      continue()
    endif()
    set(component panel)
  elseif(package STREQUAL KV_GATEWAY_PACKAGE)
    if(NOT TARGET korvelin-gateway)
      continue()
    endif()
    set(component gateway)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${KV_CHANGELOG}
          DESTINATION ${KV_DOC_ROOT}/${package} COMPONENT ${component})
endforeach()
# The tool's reference, where its --help and manual page point.
install(FILES ${PROJECT_SOURCE_DIR}/docs/cli.md DESTINATION ${KV_DOC_ROOT}/${KV_CLI_PACKAGE}
        COMPONENT cli)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash-completion/korvelin-cli
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT cli)

set(CPACK_PACKAGE_NAME ${KV_PANEL_PACKAGE})
set(CPACK_PACKAGE_VENDOR "KORVELIN")
set(CPACK_PACKAGE_CONTACT "KORVELIN Matrix Control maintainers <panel@korvelin.invalid>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TARGET korvelin-panel)
  list(APPEND CPACK_COMPONENTS_ALL panel)
endif()
if(TARGET korvelin-gateway)
  list(APPEND CPACK_COMPONENTS_ALL gateway)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${KV_PANEL_PACKAGE})
set(CPACK_DEBIAN_PACKAGE_SECTION "video")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")

# Each description's first line is its package's summary (CPack would put a
# package-wide summary before both, so none is set).
set(CPACK_DEBIAN_CLI_PACKAGE_NAME ${KV_CLI_PACKAGE})
set(CPACK_DEBIAN_CLI_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "Command-line tool and simulator for KORVELIN matrix switchers and multiviewers\n\
korvelin-cli finds the devices on the LAN or a serial port, routes the 8 x 8\n\
matrix switcher, sets up the 16-window multiviewer and backs both up to JSON\n\
files and restores them, from a shell or a script and without a display.\n\
korvelin-sim stands in for the devices, for tests and trials without hardware.")
set(CPACK_DEBIAN_PANEL_PACKAGE_NAME ${KV_PANEL_PACKAGE})
set(CPACK_DEBIAN_PANEL_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PANEL_DESCRIPTION
    "Control panel for a video matrix switcher and a 16-window multiviewer\n\
The panel finds the devices on the LAN or a serial port, routes the 8 x 8\n\
matrix switcher and sets up the multiviewer: layout, window sources, UMD\n\
labels and colours, resolution, audio, borders, lock and IP settings.\n\
The command-line tool and the simulator come with korvelin-cli.")
set(CPACK_DEBIAN_GATEWAY_PACKAGE_NAME ${KV_GATEWAY_PACKAGE})
set(CPACK_DEBIAN_GATEWAY_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_GATEWAY_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_GATEWAY_DESCRIPTION
    "Router protocol, TSL UMD labels and a web panel for KORVELIN devices\n\
korvelin-gateway holds sessions to KORVELIN matrix switchers and multiviewers\n\
and serves the protocols a facility's controllers speak: the plain-text router\n\
protocol on TCP, TSL UMD 5.0 and 3.1 labels, and a web panel for browsers.\n\
It listens on loopback only until its configuration names other addresses.")

# dpkg-shlibdeps finds, per package, the libraries its programs link, with
# their versions; named here are what it cannot see: Qt's platform plugins
# (without them no window opens), the font for the Chinese texts, and the tool
# package the panel brings along.
find_program(KV_DPKG_SHLIBDEPS dpkg-shlibdeps)
set(KV_CLI_DEPENDS)
set(KV_PANEL_DEPENDS)
set(KV_GATEWAY_DEPENDS)
if(KV_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  list(APPEND KV_CLI_DEPENDS libqt6core6 libqt6network6 libqt6serialport6)
  list(APPEND KV_PANEL_DEPENDS libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6
       libqt6serialport6 libqt6svg6)
  list(APPEND KV_GATEWAY_DEPENDS libqt6core6 libqt6network6 libqt6serialport6 libqt6httpserver6
       libqt6websockets6)
endif()
list(APPEND KV_PANEL_DEPENDS qt6-qpa-plugins fonts-noto-cjk "${KV_CLI_PACKAGE} (= ${PROJECT_VERSION})")
list(JOIN KV_CLI_DEPENDS ", " CPACK_DEBIAN_CLI_PACKAGE_DEPENDS)
list(JOIN KV_PANEL_DEPENDS ", " CPACK_DEBIAN_PANEL_PACKAGE_DEPENDS)
if(KV_GATEWAY_DEPENDS)
  list(JOIN KV_GATEWAY_DEPENDS ", " CPACK_DEBIAN_GATEWAY_PACKAGE_DEPENDS)
endif()
include(CPack)
