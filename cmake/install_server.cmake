# Running the match server (installed in bin/ by install.cmake) on a machine: a systemd unit for
# each of its processes (brunok-server@PORT) and the nginx site that spreads rooms over them.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/brunok-server.nginx
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brunok-server)
# The unit names the program by its full path, known once the prefix is.
install(CODE "
  set(BRUNOK_UNIT_SOURCE \"${CMAKE_SOURCE_DIR}/packaging/brunok-server@.service.in\")
  set(BRUNOK_UNIT_WORK \"${CMAKE_BINARY_DIR}/packaging/unit\")
  set(BRUNOK_SERVER_REL \"${CMAKE_INSTALL_BINDIR}/brunok-server\")
  set(BRUNOK_UNIT_DESTINATION \"lib/systemd/system\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_unit.cmake)
