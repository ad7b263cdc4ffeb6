# Installs brunok-server@.service with the program's path of this install filled in (run by cmake
# --install and by cpack, which both set CMAKE_INSTALL_PREFIX to the prefix the files live under).
set(SERVER_PATH "${CMAKE_INSTALL_PREFIX}/${BRUNOK_SERVER_REL}")
# A folder of its own for each destination, so that installs running side by side do not meet.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(work "${BRUNOK_UNIT_WORK}/${destination}")
file(MAKE_DIRECTORY "${work}")
configure_file("${BRUNOK_UNIT_SOURCE}" "${work}/brunok-server@.service" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${BRUNOK_UNIT_DESTINATION}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${work}/brunok-server@.service")
