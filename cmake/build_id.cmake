# The commit is part of the build id that machines compare before playing one match together.
execute_process(COMMAND git rev-parse --short=12 HEAD WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                OUTPUT_VARIABLE BRUNOK_COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT BRUNOK_COMMIT)
  set(BRUNOK_COMMIT unknown)
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/net/net_match.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             BRUNOK_COMMIT="${BRUNOK_COMMIT}")
