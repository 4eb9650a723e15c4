# Writes the source that carries the listed files (see EmbedResources.cmake).
file(STRINGS ${LIST} lines)
set(asm "")
set(decls "")
set(table "")
set(i 0)
set(paths "")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  string(REPLACE "|" ";" parts "${line}")
  list(GET parts 0 type)
  list(GET parts 1 name)
  list(GET parts 2 path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "resource ${type} ${name}: ${path} does not exist")
  endif()
  # One copy of each file, however many names it carries.
  list(FIND paths "${path}" at)
  if(at EQUAL -1)
    list(APPEND paths "${path}")
    set(at ${i})
    file(SHA256 "${path}" hash)
    set(sym "mvres_${FUNCTION}_${i}")
    string(APPEND asm "    \".balign 16\\n${sym}:\\n.incbin \\\"${path}\\\"\\n${sym}_end:\\n\"  // ${hash}\n")
    string(APPEND decls "extern \"C\" const char ${sym}[];\nextern \"C\" const char ${sym}_end[];\n")
    math(EXPR i "${i} + 1")
  endif()
  set(sym "mvres_${FUNCTION}_${at}")
  string(APPEND table "    {\"${type}\", \"${name}\", ${sym}, ${sym}_end},\n")
endforeach()
set(content "// Generated from the resource manifest: do not edit.
#include <span>

#include \"platform/os/resources.h\"

__asm__(\".pushsection .rodata\\n\"
${asm}    \".popsection\\n\");

${decls}
std::span<const MvRecurso> ${FUNCTION}() {
    static const MvRecurso tabela[] = {
${table}    };
    return tabela;
}
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUT} "${content}")
