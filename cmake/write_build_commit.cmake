# cmake -DSOURCE_DIR=DIR -DOUT=FILE -DVERSION=X.Y.Z [-DCOMMIT=TEXT] -P write_build_commit.cmake
# Writes FILE, the source of build_version() and build_commit(): the version, and the commit of
# DIR's checkout (COMMIT when given, for builds from an exported tree). The file is rewritten only
# when its text changes, so building the same commit again recompiles nothing.
if(NOT COMMIT)
  execute_process(COMMAND git -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE COMMIT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR COMMIT STREQUAL "")
    set(COMMIT unknown)
  else()
    execute_process(COMMAND git -C "${SOURCE_DIR}" diff --quiet HEAD --
      RESULT_VARIABLE changed OUTPUT_QUIET ERROR_QUIET)
    if(changed EQUAL 1)
      string(APPEND COMMIT "-dirty")
    endif()
  endif()
endif()
set(text "// Written by cmake/write_build_commit.cmake at build time.
#include \"app/install/build_info.hpp\"

namespace app {

std::string_view build_version() { return \"${VERSION}\"; }
std::string_view build_commit() { return \"${COMMIT}\"; }

}  // namespace app
")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
