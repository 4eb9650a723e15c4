/*
 * Keeps the current TFDMPesquisa reachable through the global FDMPesquisa and answers the label
 * questions with neutral values: empty names and lists, no label found, zero sizes. Text handed in
 * for formatting comes back unchanged, so callers can print it as it is.
 */
#include "ui/selections/dmpesquisa.h"

#include "core/bancotela.h"

// Null while no instance is registered; test it before use.
TFDMPesquisa* FDMPesquisa = nullptr;

std::string TabelaPrincipalEtiqueta(const std::string&) { return {}; }
std::vector<std::string> TabelasEtiquetaCliFor(const std::string&) { return {}; }
std::string MontaComandoCliFor(const std::vector<std::string>&, const std::string&) { return {}; }
std::vector<std::string> CamposDoComandoCliFor(const std::string&) { return {}; }
std::vector<std::string> NomesCamposComando(const std::string&) { return {}; }
bool ComandoEtiquetaValido(plat::db::Connection&, const std::string&, const std::string&) { return false; }
// The command is returned as given, whatever the second argument holds.
std::string ComandoEtiquetaDoRegistro(const std::string& comando, const std::string&) { return comando; }

// A null connection falls back to the one held by cnMirvano(). The newest instance takes over the
// global pointer.
TFDMPesquisa::TFDMPesquisa(plat::db::Connection* con) : con_(con ? con : &cnMirvano().Conexao()) { FDMPesquisa = this; }
TFDMPesquisa::~TFDMPesquisa() {
    // Clears the pointer only if it is still this one: if B was created after A, destroying A
    // leaves B registered.
    if (FDMPesquisa == this) FDMPesquisa = nullptr;
}
void TFDMPesquisa::AbreConfigEtiqueta(const std::string&) {}
void TFDMPesquisa::FechaConfigEtiqueta() {}
void TFDMPesquisa::AbreConfigEtiquetaPesq(const std::string&, const std::string&) {}
void TFDMPesquisa::AbreConfigEtiquetaCamposPesq(const std::string&) {}
bool TFDMPesquisa::existeEtiqueta(const std::string&, const std::string&) { return false; }
int TFDMPesquisa::contaCamposEtiqueta(const std::string&, const std::string&) { return 0; }
void TFDMPesquisa::carregaCamposEtiqueta(const std::string&) {}
std::string TFDMPesquisa::getRotulo(const std::string&) { return {}; }
std::string TFDMPesquisa::formataCampo(const std::string&, const std::string& valor) { return valor; }
bool TFDMPesquisa::getNaoQuebraLinha(const std::string&) { return true; }
int TFDMPesquisa::getTamanhoFonte(const std::string&) { return 0; }
std::string TFDMPesquisa::getAlinhamento(const std::string&) { return "E"; }
int TFDMPesquisa::getEspSuperior(const std::string&) { return 0; }
std::string TFDMPesquisa::AplicaMascara(const std::string&, const std::string& valor) { return valor; }
bool TFDMPesquisa::LocalizaCampo(const std::string&) { return false; }
