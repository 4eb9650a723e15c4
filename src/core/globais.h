#pragma once
// Program-wide values of the shared routine library, set at start-up.
#include <string>

// Code of the branch the program works for.
extern std::string EmpresaAtual;
// Work date in the short date format; empty when not set.
extern std::string DataAtual;
// Login name of the user.
extern std::string UsuarioAtual;
// Code of the program (system) that writes audit rows.
extern std::string SistemaAtual;
