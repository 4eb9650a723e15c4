/*
 * Holds the program-wide strings, empty until assigned and shared without a lock.
 */
#include "core/globais.h"

std::string EmpresaAtual;
std::string DataAtual;
std::string UsuarioAtual;
std::string SistemaAtual;
