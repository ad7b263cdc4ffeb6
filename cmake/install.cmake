# Installing like a Linux game, and the Debian package.
#
#   bin/brunok                      the launcher (a POSIX sh script): makes the player's game folder
#                                   and starts the game in it
#   lib/brunok/brunok               the program itself. It only works in a folder that holds its
#                                   data, so it stays off the PATH, in the private program folder
#                                   that Debian gives a package (as /usr/lib/<package>/)
#   share/brunok/                   the read-only data: driver file, lists, default settings, Gfx/
#   share/applications/, share/icons/hicolor/, share/man/man6/, share/doc/brunok/
include(GNUInstallDirs)

set(BRUNOK_INSTALL_PROGRAMDIR "lib/brunok" CACHE STRING "Where the program goes, under the prefix")
set(BRUNOK_INSTALL_DATAROOT "${CMAKE_INSTALL_DATADIR}/brunok")
foreach(dir CMAKE_INSTALL_BINDIR BRUNOK_INSTALL_PROGRAMDIR BRUNOK_INSTALL_DATAROOT)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix, so that the install can move")
  endif()
endforeach()

# The launcher finds the rest of the install from its own folder.
file(RELATIVE_PATH BIN_TO_PREFIX "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix")
set(DATA_DIR "${BRUNOK_INSTALL_DATAROOT}")
set(PROGRAM_DIR "${BRUNOK_INSTALL_PROGRAMDIR}")
set(PROGRAM_NAME "brunok")
configure_file(${CMAKE_SOURCE_DIR}/packaging/brunok.in ${CMAKE_BINARY_DIR}/packaging/brunok @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/brunok DESTINATION ${CMAKE_INSTALL_BINDIR})

install(TARGETS brunok RUNTIME DESTINATION ${BRUNOK_INSTALL_PROGRAMDIR})
# The match server runs anywhere (it needs no data), so it is on the PATH. It is built with
# libboost-dev (headers only), which the package does not need at run time.
install(TARGETS brunok-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The default settings come from the sources, not from the build's game folder, where a
# developer's own play may have changed them.
install(FILES ${GAME_DIR}/svga256.bgi ${GAME_DIR}/wep.etx ${GAME_DIR}/type.etx ${GAME_DIR}/item.etx
              ${CMAKE_SOURCE_DIR}/assets/brunok.cfg
        DESTINATION ${BRUNOK_INSTALL_DATAROOT})
install(DIRECTORY ${GAME_DIR}/Gfx/ DESTINATION ${BRUNOK_INSTALL_DATAROOT}/Gfx
        FILES_MATCHING PATTERN "*.pcx" PATTERN "*.pal")

# Desktop entry and icons, painted by the asset generator.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/brunok.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(BRUNOK_ICON_SIZES 32 48 64 128 256)
set(ICON_FILES)
foreach(size ${BRUNOK_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}x${size}/brunok.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
    COMMAND assetgen --icon ${size} ${icon}
    DEPENDS assetgen)
  list(APPEND ICON_FILES ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(desktop_icons ALL DEPENDS ${ICON_FILES})

# The manual page names the folders where this install puts things, so it is written when it is
# installed, once the prefix is known.
install(CODE "
  set(BRUNOK_MAN_SOURCE \"${CMAKE_SOURCE_DIR}/packaging/brunok.6\")
  set(BRUNOK_MAN_WORK \"${CMAKE_BINARY_DIR}/packaging/man\")
  set(BRUNOK_MAN_DESTINATION \"${CMAKE_INSTALL_MANDIR}/man6\")
  set(BRUNOK_DATA_REL \"${BRUNOK_INSTALL_DATAROOT}\")
  set(BRUNOK_PROGRAM_REL \"${BRUNOK_INSTALL_PROGRAMDIR}/brunok\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_manpage.cmake)

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brunok)
include(${CMAKE_SOURCE_DIR}/cmake/install_server.cmake)

# ---- The Debian package: cpack -G DEB in the build folder ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brunok)
set(CPACK_PACKAGE_VERSION 1.0)
set(CPACK_PACKAGE_VENDOR "Brunok Gorvex")
set(CPACK_PACKAGE_CONTACT "Brunok Gorvex <brunok@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based tank artillery for two to eight players")
set(CPACK_PACKAGE_DESCRIPTION
    "Brunok Gorvex is an artillery game for two to eight players at one keyboard and one screen.
Each commands a tank on a random, hilly battlefield and in turn sets the angle and power of the
cannon, chooses a weapon and fires. Craters are carved, loose ground falls, and between rounds
there is a shop of weapons, armour, shields and parachutes.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brunok.example.org")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  # The libraries the program really links, with the versions the build machine has.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS 
      "libsdl2-2.0-0, libwslay1, libc6")
endif()
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/build-[^/]*/")
include(CPack)
