# One benchmark in its short mode: it must end with status 0 and print its "NAME ratio X.XX" line
# (or "NAME-<part> ratio X.XX"). The figures are not read: timing stays out of the tests.
# cmake -DPROGRAMA=<bench program> -DNOME=<name> -P curto.cmake
set(ENV{MV_BENCH_CURTO} 1)
execute_process(COMMAND ${PROGRAMA} RESULT_VARIABLE estado OUTPUT_VARIABLE saida ERROR_VARIABLE erros)
if(NOT estado EQUAL 0)
  message(FATAL_ERROR "bench_${NOME} ended with ${estado}\n${saida}\n${erros}")
endif()
string(REGEX MATCH "(^|\n)${NOME}(-[a-z0-9-]+)? ratio [0-9]+\\.[0-9]+" linha "${saida}")
if(linha STREQUAL "")
  message(FATAL_ERROR "bench_${NOME} printed no \"${NOME} ratio\" line\n${saida}\n${erros}")
endif()
message(STATUS "${linha}")
