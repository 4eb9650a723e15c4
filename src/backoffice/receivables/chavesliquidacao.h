#pragma once
// Process-wide switches of the settlement screens, all off (or empty) at start. Nothing in the
// program turns them on; a site configuration or a test does.
#include <string>

extern bool UsaIntegracaoBanco;     // bank postings of settlements
extern bool UsaIntegracaoCaixa;     // cash-period checks of settlements
extern bool UsaControleCobranca;    // the customer's last collection occurrence is shown
extern std::string CompatibilidadeMovimentos;  // "1": documents of batch order "2" are refused
