# Installs the manual page with the folders of this install filled in (run by cmake --install and
# by cpack, which both set CMAKE_INSTALL_PREFIX to the prefix the files will live under).
set(DATA_PATH "${CMAKE_INSTALL_PREFIX}/${BRUNOK_DATA_REL}")
set(PROGRAM_PATH "${CMAKE_INSTALL_PREFIX}/${BRUNOK_PROGRAM_REL}")
# A folder of its own for each destination, so that installs running side by side do not meet.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(BRUNOK_MAN_WORK "${BRUNOK_MAN_WORK}/${destination}")
file(MAKE_DIRECTORY "${BRUNOK_MAN_WORK}")
configure_file("${BRUNOK_MAN_SOURCE}" "${BRUNOK_MAN_WORK}/brunok.6" @ONLY)
set(page "${BRUNOK_MAN_WORK}/brunok.6")
# Debian keeps its manual pages compressed; man reads them either way.
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  execute_process(COMMAND "${GZIP_PROGRAM}" -9nf "${BRUNOK_MAN_WORK}/brunok.6" RESULT_VARIABLE gz)
  if(gz EQUAL 0)
    set(page "${BRUNOK_MAN_WORK}/brunok.6.gz")
  endif()
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${BRUNOK_MAN_DESTINATION}" TYPE FILE
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ FILES "${page}")
