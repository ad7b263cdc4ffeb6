# The commit is part of the build id that machines compare before playing one match together. It
# is looked up at every build, not only when CMake configures, so a build made after a commit
# names that commit; the header is rewritten only when the commit changed.
set(BRUNOK_COMMIT_HEADER ${CMAKE_BINARY_DIR}/generated/build_commit.h)
add_custom_target(brunok_build_commit
                  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DHEADER=${BRUNOK_COMMIT_HEADER}
                          -P ${CMAKE_SOURCE_DIR}/cmake/write_build_commit.cmake
                  BYPRODUCTS ${BRUNOK_COMMIT_HEADER}
                  COMMENT "The build's commit")
# brunok_uses_build_commit(TARGET): a library holding net_match.cpp.
function(brunok_uses_build_commit target)
  add_dependencies(${target} brunok_build_commit)
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
brunok_uses_build_commit(brunok_game)
