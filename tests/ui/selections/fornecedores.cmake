# Tests of the supplier selection and of the labels both selections print.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
set(_t ${CMAKE_SOURCE_DIR}/tests/ui/selections)
mv_test(ui_selections_etiquetas_test
  SOURCES ${_t}/etiquetasselecao_test.cpp
  DEPS mv_ui_selections_etiquetas
  DB)
mv_test(ui_selections_fornecedores_ui_test
  SOURCES ${_t}/ui/filtrofo_test.cpp
  DEPS mv_ui_selections_fornecedores_ui Qt6::Test
  DB)
unset(_t)
