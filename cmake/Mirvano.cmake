# Project-wide compile settings and the two helpers every area uses.
option(MV_BUILD_TESTS "Build the tests" ON)

# Text inside the program is Windows-1252, one byte per character.
set(MV_COMPILE_OPTIONS -Wall -Wextra -fexec-charset=CP1252)

# mv_library(<name> [SOURCES ...] [DEPS ...] [PUBLIC_DEPS ...])
# One static library per area; headers are included from src/ ("platform/text/text.h").
function(mv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${MV_COMPILE_OPTIONS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
endfunction()

# mv_test(<name> SOURCES ... DEPS ... [DB])
# One GoogleTest executable; DB marks tests that need the template databases.
function(mv_test name)
  cmake_parse_arguments(A "DB" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${MV_COMPILE_OPTIONS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  if(NOT TARGET mv_test_main)
    add_library(mv_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
    target_compile_definitions(mv_test_main PRIVATE
      MV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MV_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_link_libraries(mv_test_main PUBLIC GTest::gtest)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock mv_test_main)
  if(A_DB)
    target_link_libraries(${name} PRIVATE mv_testdb)
    add_dependencies(${name} mv_db_templates)
  endif()
  # The environment comes from the test main: a list of variables here would not survive.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()

# mv_area_library(<name> [DEPS ...] [PUBLIC_DEPS ...]): a library of every .cpp under this folder,
# for areas where several people add files at once.
function(mv_area_library name)
  cmake_parse_arguments(A "" "" "DEPS;PUBLIC_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  mv_library(${name} SOURCES ${srcs} DEPS ${A_DEPS} PUBLIC_DEPS ${A_PUBLIC_DEPS})
endfunction()

# mv_area_test(<name> DEPS ... [DB]): one test executable of every .cpp under this folder.
function(mv_area_test name)
  cmake_parse_arguments(A "DB" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  if(A_DB)
    mv_test(${name} SOURCES ${srcs} DEPS ${A_DEPS} DB)
  else()
    mv_test(${name} SOURCES ${srcs} DEPS ${A_DEPS})
  endif()
endfunction()
