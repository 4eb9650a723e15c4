# The supplier selection ("Seleção para Listagem") with its listings and the "Total" print form,
# and the address labels both selections print (text labels of TABETQ, configured labels on the
# centimetre canvas). Included by the top level after the selections' own libraries.
set(_sel ${CMAKE_SOURCE_DIR}/src/ui/selections)
mv_library(mv_ui_selections_etiquetas
  SOURCES ${_sel}/etiquetasselecao.cpp
  PUBLIC_DEPS mv_ui_selections mv_ui_labels mv_search_print_printer mv_platform_report mv_platform_data mv_core)
find_package(Qt6 REQUIRED COMPONENTS Widgets)
mv_library(mv_ui_selections_fornecedores_ui
  SOURCES ${_sel}/ui/filtrofo.cpp ${_sel}/ui/filtrofo_consultas.cpp ${_sel}/ui/listafornece.cpp
  PUBLIC_DEPS mv_ui_selections_etiquetas mv_ui_selections_ui mv_ui_lookups_ui mv_ui_registration_ui mv_ui_labels
              mv_platform_report_qt mv_search_print_printer_ui mv_core_ui mv_platform_qt mv_core Qt6::Widgets)
unset(_sel)
