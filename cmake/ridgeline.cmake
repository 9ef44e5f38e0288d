# Components register themselves with static registrars, so our own static libraries are always
# linked as whole archives (an object file nobody refers to by name must still be linked).
# CMake forbids linking one library both ways, so every reference to one of ours is wrapped.
function(ridgeline_wrap out)
  set(result)
  foreach(l ${ARGN})
    if(TARGET ${l} AND l MATCHES "^(engine_|kit_|game_)")
      get_target_property(t ${l} TYPE)
      if(t STREQUAL "STATIC_LIBRARY")
        list(APPEND result "$<LINK_LIBRARY:WHOLE_ARCHIVE,${l}>")
        continue()
      endif()
    endif()
    list(APPEND result ${l})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ridgeline_module(NAME DIR [DEPS ...]): a static library made of every .cpp under DIR.
# Sources are globbed so that adding a file needs no edit here.
function(ridgeline_module name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  ridgeline_wrap(deps ${ARG_DEPS})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${deps})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${deps})
  endif()
endfunction()

# ridgeline_whole(NAME LIBS...): an interface target that links LIBS (as whole archives).
function(ridgeline_whole name)
  ridgeline_wrap(deps ${ARGN})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${deps})
endfunction()

# ridgeline_test(NAME DIR LIBS...): one GoogleTest executable of every .cpp under DIR.
function(ridgeline_test name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  ridgeline_wrap(deps ${ARGN})
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/runtime_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/game_process.cpp)
  target_link_libraries(${name} PRIVATE ${deps} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    RIDGELINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    RIDGELINE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  set(sanitizer_env)
  if(RIDGELINE_SANITIZE)
    # Third-party leaks in the game's window path (tests/support/lsan.supp); ours still fail.
    set(sanitizer_env ENVIRONMENT_MODIFICATION
      "LSAN_OPTIONS=set:suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES
    ENVIRONMENT "RIDGELINE_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${sanitizer_env})
endfunction()
