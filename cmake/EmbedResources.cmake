# mv_embed_resources(<target> MANIFEST <file> FUNCTION <name> [SCHEMA_DIR <dir>] [STANDIN <file>])
# Carries files inside <target> as resources found by type and name. Each manifest line is
# "TYPE NAME SOURCE" ('#' starts a comment); SOURCE is schema:<file> (under SCHEMA_DIR),
# standin (the STANDIN file), target:<program> (a program built here) or file:<path> (absolute or
# relative to the manifest). A generated source defines
#   std::span<const MvRecurso> <FUNCTION>();
# (MvRecurso in platform/os/resources.h); the bytes are assembled in with .incbin, and the
# source names each file's SHA-256 so that a changed file rebuilds it.
set(MV_EMBED_GEN ${CMAKE_CURRENT_LIST_DIR}/embed_resources_gen.cmake)

function(mv_embed_resources target)
  cmake_parse_arguments(A "" "MANIFEST;FUNCTION;SCHEMA_DIR;STANDIN" "" ${ARGN})
  get_filename_component(base ${A_MANIFEST} DIRECTORY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${A_MANIFEST})
  file(STRINGS ${A_MANIFEST} lines)
  set(entries "")
  set(deps ${A_MANIFEST})
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" parts "${line}")
    list(GET parts 0 type)
    list(GET parts 1 name)
    list(GET parts 2 source)
    if(source MATCHES "^schema:(.*)$")
      set(path ${A_SCHEMA_DIR}/${CMAKE_MATCH_1})
      list(APPEND deps ${path})
    elseif(source STREQUAL "standin")
      set(path ${A_STANDIN})
      list(APPEND deps ${path})
    elseif(source MATCHES "^target:(.*)$")
      set(path "$<TARGET_FILE:${CMAKE_MATCH_1}>")
      list(APPEND deps ${CMAKE_MATCH_1})
    elseif(source MATCHES "^file:(.*)$")
      if(IS_ABSOLUTE "${CMAKE_MATCH_1}")
        set(path ${CMAKE_MATCH_1})
      else()
        set(path ${base}/${CMAKE_MATCH_1})
      endif()
      list(APPEND deps ${path})
    else()
      message(FATAL_ERROR "${A_MANIFEST}: unknown source '${source}'")
    endif()
    string(APPEND entries "${type}|${name}|${path}\n")
  endforeach()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${A_FUNCTION}.list)
  file(GENERATE OUTPUT ${list_file} CONTENT "${entries}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${A_FUNCTION}.cpp)
  list(REMOVE_DUPLICATES deps)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUT=${out} -DFUNCTION=${A_FUNCTION} -P ${MV_EMBED_GEN}
    DEPENDS ${deps} ${list_file} ${MV_EMBED_GEN}
    COMMENT "Embedding the resources of ${A_FUNCTION}")
  target_sources(${target} PRIVATE ${out})
endfunction()
