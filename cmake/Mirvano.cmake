# Project-wide compile settings and the two helpers every area uses.
option(MV_BUILD_TESTS "Build the tests" ON)

# Text inside the program is Windows-1252, one byte per character.
set(MV_COMPILE_OPTIONS -Wall -Wextra -fexec-charset=CP1252)

# GCC 12 with optimisation reports std::string's own copies inside char_traits.h as out of bounds
# or overlapping (-Wstringop-overflow, -Wstringop-overread, -Warray-bounds, -Wrestrict) at plain assignments and
# concatenations such as `s = "N"`, `s.substr(0, 44)` or `"<" + a + ">"`: GCC's bugs 105329 and
# 105651, mended in GCC 13. Every site such a build reported was read; none writes out of bounds.
# Other compilers and GCC 13 keep the four warnings.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow> $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>
                      $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict> $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overread>)
endif()

# GCC collects its own garbage from a heap of 128 MB on (the most its default allows), which a batch of
# this project's files passes many times over: about a tenth of every compile went to collecting.
# From 2 GB on, a batch mostly ends before the first collection; the largest peaks near 3 GB.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=2097152)
endif()

# CI builds with MV_WERROR=ON: a new warning in any of our targets fails the build.
option(MV_WERROR "Treat compiler warnings as errors" OFF)
if(MV_WERROR)
  add_compile_options(-Werror)
endif()

# A clean build links well over a hundred test programs against the same area libraries, and with
# the default linker that is most of the build's tail: lld links them several times faster. (Debian
# 12's mold aborts on some of these links, in its undefined-symbol report, where lld links cleanly.)
option(MV_FAST_LINKER "Link with lld when installed" ON)
if(MV_FAST_LINKER)
  find_program(MV_LLD ld.lld)
  if(MV_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Compiling is most of a clean build, and most of a file's compile is reading the headers it shares
# with its neighbours: compiled in batches of MV_UNITY_BATCH files, each batch reads them once.
# Files whose file-local names clash with a neighbour's are listed in cmake/unity-skip.txt: they are
# batched apart from the others, and a line "path N" puts a file that still clashes in an N-th set
# of batches ("path alone" compiles it alone). Turn it off for day-to-day work on a few files, where
# ccache serves better.
option(MV_UNITY_BUILD "Compile the sources of each library and test program in batches" ON)
# Each batch pays the precompiled set's load and the area's headers once, about as long as a
# small batch's own code: up to 64 files a batch, only the largest areas have more than one.
set(MV_UNITY_BATCH 64 CACHE STRING "Source files per batch of a unity build")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/unity-skip.txt _mv_unity_skip_lines REGEX "^[^#]")
foreach(line IN LISTS _mv_unity_skip_lines)
  string(REGEX MATCH "^([^ ]+)( +([^ ]+))?" _ "${line}")
  string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
  if(CMAKE_MATCH_3)
    set(_mv_unity_set_${key} ${CMAKE_MATCH_3})
  else()
    set(_mv_unity_set_${key} 1)
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/unity-skip.txt)

function(_mv_unity name)
  if(MV_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MV_UNITY_BATCH})
    # Inside a batch every source file is an included file, so GCC takes a class defined in a .cpp
    # with a member of a file-local type for one defined in a header (-Wsubobject-linkage): a
    # warning the same file compiled alone does not give.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A target with listed files is batched by hand (group mode): the other files in the order and
# batches the batch mode gives them, the listed ones in batches of their own set.
function(_mv_unity_groups t)
  get_target_property(srcs ${t} SOURCES)
  get_target_property(base ${t} SOURCE_DIR)
  set(listed FALSE)
  set(files "")
  set(sets "")
  foreach(src IN LISTS srcs)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR ${base})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
    string(MAKE_C_IDENTIFIER "${rel}" key)
    set(set 0)
    if(DEFINED _mv_unity_set_${key})
      set(set ${_mv_unity_set_${key}})
      set(listed TRUE)
    endif()
    list(APPEND files ${abs})
    list(APPEND sets ${set})
  endforeach()
  if(NOT listed)
    return()
  endif()
  set_target_properties(${t} PROPERTIES UNITY_BUILD_MODE GROUP)
  foreach(abs set IN ZIP_LISTS files sets)
    if(set STREQUAL "alone")
      set_source_files_properties(${abs} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    if(NOT DEFINED count_${set})
      set(count_${set} 0)
    endif()
    math(EXPR batch "${count_${set}} / ${MV_UNITY_BATCH}")
    math(EXPR count_${set} "${count_${set}} + 1")
    set_source_files_properties(${abs} TARGET_DIRECTORY ${t} PROPERTIES UNITY_GROUP ${t}_${set}_${batch})
  endforeach()
endfunction()

# Called once, after every folder: sources are also added with target_sources after the target.
# Targets made without mv_library or mv_test (the platform layer, tools, stand-ins, emulators) are
# batched too.
function(mv_unity_skips)
  if(NOT MV_UNITY_BUILD)
    return()
  endif()
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(unity ${t} UNITY_BUILD)
      get_target_property(type ${t} TYPE)
      if(NOT unity AND NOT t MATCHES "^mv_pch_" AND type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
        _mv_unity(${t})
        set(unity ON)
      endif()
      if(unity)
        _mv_unity_groups(${t})
      endif()
    endforeach()
  endwhile()
endfunction()

# mv_optimised(<target>): a tool the tests start again and again (the database tool, which upgrades
# their databases) is compiled optimised in every build type: unoptimised, its own code, most of it
# reading scripts, was about a fifteenth of the tests' processor time. Only its own sources are
# optimised; it does not share a precompiled set, those are made unoptimised.
function(mv_optimised t)
  target_compile_options(${t} PRIVATE -O2)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${t} PRIVATE -Wno-stringop-overflow -Wno-array-bounds -Wno-restrict -Wno-stringop-overread)
  endif()
  set_target_properties(${t} PROPERTIES MV_OPTIMISED ON)
endfunction()

# mv_library(<name> [SOURCES ...] [DEPS ...] [PUBLIC_DEPS ...])
# One static library per area; headers are included from src/ ("platform/text/text.h").
function(mv_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${MV_COMPILE_OPTIONS})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  _mv_unity(${name})
endfunction()

# mv_test(<name> SOURCES ... DEPS ... [DB] [ALONE])
# A set of GoogleTest cases with CTest entries of its own; DB marks sets that need the template
# databases. The set is an INTERFACE library of that name: what a folder adds to it afterwards
# (target_compile_definitions, target_include_directories, target_link_libraries, all INTERFACE;
# add_dependencies; mv_test_sources) reaches the program that holds it.
#
# With MV_TEST_GROUPS (on by default) the sets of one top folder of tests/ ("backoffice",
# "platform", ...) are compiled and linked as one program, tests/<folder>/<folder>_tests: every
# program pays, whatever it holds, its batches' load of the precompiled set and of the project's
# headers and one link (some 5 CPU seconds), which over a hundred and fifty small programs was a
# third of a clean build. Each set still runs in processes of its own, as its own program did:
# its CTest entries pass MV_TEST_PROGRAMA=<group>/<name>, and the program then runs only the cases
# defined in that set's sources (tests/support/test_main.cpp), in the set's own build folder.
# ALONE keeps a set in a program of its own (one that replaces the allocation operators, say);
# a set alone in its folder keeps its old program name and place. With -DMV_TEST_GROUPS=OFF
# every set is its own program, as small to relink as it can be.
option(MV_TEST_GROUPS "Compile and link the test sets of each top folder of tests/ as one program" ON)

function(_mv_test_grupo name alone saida)
  if(MV_TEST_GROUPS AND NOT alone)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" grupo "${rel}")
    # A folder of few and small sets joins the program tests/CMakeLists.txt names for it.
    if(DEFINED MV_TEST_GRUPO_${grupo})
      set(grupo ${MV_TEST_GRUPO_${grupo}})
    endif()
  else()
    set(grupo ${name})
  endif()
  set(${saida} ${grupo} PARENT_SCOPE)
endfunction()

# The program target that holds the set <name> (for $<TARGET_FILE:...>).
function(mv_test_program name saida)
  get_target_property(p ${name} MV_TEST_PROGRAMA)
  set(${saida} ${p} PARENT_SCOPE)
endfunction()

function(mv_test name)
  cmake_parse_arguments(A "DB;ALONE" "" "SOURCES;DEPS" ${ARGN})
  _mv_test_grupo(${name} "${A_ALONE}" grupo)
  string(MAKE_C_IDENTIFIER "${grupo}" g)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${A_DEPS})
  if(A_DB)
    target_link_libraries(${name} INTERFACE mv_testdb)
    add_dependencies(${name} mv_db_templates)
  endif()
  set_target_properties(${name} PROPERTIES MV_TEST_FONTES "" MV_TEST_PASTA ${CMAKE_CURRENT_BINARY_DIR}
    MV_TEST_PROGRAMA ${g}_tests)
  mv_test_sources(${name} ${A_SOURCES})
  get_property(membros GLOBAL PROPERTY MV_TEST_GRUPO_${g})
  if(NOT membros)
    set_property(GLOBAL APPEND PROPERTY MV_TEST_GRUPOS ${grupo})
  endif()
  set_property(GLOBAL APPEND PROPERTY MV_TEST_GRUPO_${g} ${name})
endfunction()

# mv_test_sources(<name> <file>...): more sources of the set <name>, relative to this folder.
function(mv_test_sources name)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs "${src}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(TARGET ${name} APPEND PROPERTY MV_TEST_FONTES ${abs})
  endforeach()
endfunction()

# Called once, after every folder of tests/: one program per group, and each set's entries.
function(mv_test_programs)
  if(NOT TARGET mv_test_main)
    add_library(mv_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
    target_compile_definitions(mv_test_main PRIVATE
      MV_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MV_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
    target_link_libraries(mv_test_main PUBLIC GTest::gtest)
  endif()
  get_property(grupos GLOBAL PROPERTY MV_TEST_GRUPOS)
  # Lists of a grouping the tree no longer has would let a program take a stale list for its own.
  set(atuais "")
  foreach(grupo IN LISTS grupos)
    string(MAKE_C_IDENTIFIER "${grupo}" g)
    list(APPEND atuais ${g})
  endforeach()
  file(GLOB antigas LIST_DIRECTORIES true ${CMAKE_BINARY_DIR}/tests/programas/*)
  foreach(a IN LISTS antigas)
    get_filename_component(n ${a} NAME)
    if(NOT n IN_LIST atuais)
      file(REMOVE_RECURSE ${a})
    endif()
  endforeach()
  foreach(grupo IN LISTS grupos)
    string(MAKE_C_IDENTIFIER "${grupo}" g)
    get_property(membros GLOBAL PROPERTY MV_TEST_GRUPO_${g})
    set(alvo ${g}_tests)
    set(fontes "")
    foreach(m IN LISTS membros)
      get_target_property(f ${m} MV_TEST_FONTES)
      list(APPEND fontes ${f})
    endforeach()
    list(REMOVE_DUPLICATES fontes)
    add_executable(${alvo} ${fontes})
    list(LENGTH membros n)
    if(n EQUAL 1)
      get_target_property(pasta ${membros} MV_TEST_PASTA)
      set_target_properties(${alvo} PROPERTIES OUTPUT_NAME ${membros} RUNTIME_OUTPUT_DIRECTORY ${pasta})
    else()
      set_target_properties(${alvo} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/${grupo})
    endif()
    target_compile_options(${alvo} PRIVATE ${MV_COMPILE_OPTIONS})
    target_include_directories(${alvo} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${alvo} PRIVATE ${membros} GTest::gtest GTest::gmock mv_test_main)
    _mv_unity(${alvo})
    foreach(m IN LISTS membros)
      get_target_property(f ${m} MV_TEST_FONTES)
      get_target_property(pasta ${m} MV_TEST_PASTA)
      set(ambiente "")
      if(n GREATER 1)
        # The list the program reads to run only this set's cases (written only when it changes).
        string(JOIN "\n" texto ${f})
        file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/tests/programas/${g}/${m}.txt CONTENT "${texto}\n" @ONLY)
        set(ambiente "MV_TEST_PROGRAMA=${g}/${m}")
      endif()
      _mv_add_test_shards(${m} ${alvo} "${pasta}" "${ambiente}" ${f})
    endforeach()
  endforeach()
endfunction()

# Cases one test process runs. Each process starts the embedded Firebird engine once for all its
# cases, which is what most of a case's time used to be; the shards of one program run side by side.
set(MV_TEST_CASES_PER_SHARD 40 CACHE STRING "GoogleTest cases run by one test process")

# What each CTest entry took on a whole run (tests/costs.txt: "entry seconds", longest first). CTest
# starts the costliest entries first: on a clean clone it has no times of its own yet and runs the
# entries in the order they are declared, the programs' screen tests last, so a long entry started
# late ends the run alone on one core. An entry not in the list gets the list's mean. CTest's own
# times of earlier runs in the same build folder take over from these.
set(_mv_cost_lines "")
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/costs.txt)
  file(STRINGS ${CMAKE_SOURCE_DIR}/tests/costs.txt _mv_cost_lines REGEX "^[^# ]+ +[0-9.]+$")
endif()
set(_mv_cost_sum 0)
set(_mv_cost_n 0)
foreach(line IN LISTS _mv_cost_lines)
  string(REGEX MATCH "^([^ ]+) +([0-9]+)" _ "${line}")
  string(MAKE_C_IDENTIFIER "${CMAKE_MATCH_1}" key)
  set(_mv_cost_${key} ${CMAKE_MATCH_2})
  math(EXPR _mv_cost_sum "${_mv_cost_sum} + ${CMAKE_MATCH_2}")
  math(EXPR _mv_cost_n "${_mv_cost_n} + 1")
endforeach()
set(_mv_cost_default 1)
if(_mv_cost_n GREATER 0)
  math(EXPR _mv_cost_default "${_mv_cost_sum} / ${_mv_cost_n} + 1")
endif()
if(EXISTS ${CMAKE_SOURCE_DIR}/tests/costs.txt)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/costs.txt)
endif()

# mv_test_cost(<entry>): the entry's cost from the list, in the folder that declared it (every
# add_test outside mv_test calls it too).
function(mv_test_cost entry)
  string(MAKE_C_IDENTIFIER "${entry}" key)
  if(DEFINED _mv_cost_${key})
    set_tests_properties(${entry} PROPERTIES COST ${_mv_cost_${key}})
  else()
    set_tests_properties(${entry} PROPERTIES COST ${_mv_cost_default})
  endif()
endfunction()

# Registers <name> with CTest as ceil(cases / MV_TEST_CASES_PER_SHARD) processes, GoogleTest's own
# sharding deciding which cases each runs. The count of cases is read from the sources and only
# balances the shards: a case added since the last configure still runs, in one of them. A failing
# shard's output names the failing case ("[  FAILED  ] Suite.Case").
function(_mv_add_test_shards name programa pasta ambiente)
  set(cases 0)
  foreach(abs IN LISTS ARGN)
    if(abs MATCHES "\\.cpp$" AND EXISTS "${abs}")
      file(STRINGS "${abs}" hits REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
      list(LENGTH hits n)
      math(EXPR cases "${cases} + ${n}")
    endif()
  endforeach()
  math(EXPR shards "(${cases} + ${MV_TEST_CASES_PER_SHARD} - 1) / ${MV_TEST_CASES_PER_SHARD}")
  if(shards LESS 2)
    add_test(NAME ${name} COMMAND ${programa} WORKING_DIRECTORY ${pasta})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900)
    if(ambiente)
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ambiente}")
    endif()
    mv_test_cost(${name})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}/${i} COMMAND ${programa} WORKING_DIRECTORY ${pasta})
    set(env ${ambiente} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${i})
    set_tests_properties(${name}/${i} PROPERTIES TIMEOUT 900 ENVIRONMENT "${env}")
    mv_test_cost(${name}/${i})
  endforeach()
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
