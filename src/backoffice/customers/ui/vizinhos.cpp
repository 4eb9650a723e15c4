/*
 * Passes requests to open other screens on to handlers installed from outside, and keeps a record
 * of them. An opener first appends what it was asked to its class's list, then calls the handler
 * if one is set; with none, the request is only recorded. Lists and handlers are function-local
 * statics returned by reference, so they are shared by the whole program, and assigning to the
 * returned reference installs a handler. Nothing here empties the lists.
 */
#include "backoffice/customers/ui/vizinhos.h"

void TRegistrosCliente::Abre(const std::string& classe, const std::string& titulo) {
    // Recorded before the handler runs, so the entry is there even if the handler throws.
    Aberturas().push_back({classe, titulo});
    if (Executa()) Executa()(classe, titulo);
}

std::vector<TRegistrosCliente::TAbertura>& TRegistrosCliente::Aberturas() {
    static std::vector<TAbertura> a;
    return a;
}

std::function<void(const std::string&, const std::string&)>& TRegistrosCliente::Executa() {
    // Built on first use and empty until assigned; an empty std::function tests false, which is
    // what Abre checks before calling.
    static std::function<void(const std::string&, const std::string&)> f;
    return f;
}

// Credit record, photos and delivery places
void TSatelitesCliente::AbreFichaCadastral(const TDadosCliente& dados, QWidget* dono) {
    Aberturas().push_back("FichaCadastral " + dados.codigo);
    if (Ficha()) Ficha()(dados, dono);
}

void TSatelitesCliente::AbreFotos(const std::string& codigo, const std::string& nome, const std::string& modo,
                                  QWidget* dono) {
    Aberturas().push_back("Fotos " + codigo);
    if (Fotos()) Fotos()(codigo, nome, modo, dono);
}

void TSatelitesCliente::AbreLocaisEntrega(const std::string& codigo, QWidget* dono) {
    Aberturas().push_back("LocaisEntrega " + codigo);
    if (Locais()) Locais()(codigo, dono);
}

std::vector<std::string>& TSatelitesCliente::Aberturas() {
    static std::vector<std::string> a;
    return a;
}

std::function<void(const TSatelitesCliente::TDadosCliente&, QWidget*)>& TSatelitesCliente::Ficha() {
    static std::function<void(const TDadosCliente&, QWidget*)> f;
    return f;
}

std::function<void(const std::string&, const std::string&, const std::string&, QWidget*)>& TSatelitesCliente::Fotos() {
    static std::function<void(const std::string&, const std::string&, const std::string&, QWidget*)> f;
    return f;
}

std::function<void(const std::string&, QWidget*)>& TSatelitesCliente::Locais() {
    static std::function<void(const std::string&, QWidget*)> f;
    return f;
}

void TSelecaoClientes::Abre(int modo, QWidget* dono) {
    Aberturas().push_back(modo);
    if (Executa()) Executa()(modo, dono);
}

std::vector<int>& TSelecaoClientes::Aberturas() {
    static std::vector<int> a;
    return a;
}

std::function<void(int, QWidget*)>& TSelecaoClientes::Executa() {
    static std::function<void(int, QWidget*)> f;
    return f;
}

std::vector<std::string>& TGruposProdutoCliente::Chamadas() {
    static std::vector<std::string> chamadas;
    return chamadas;
}

std::function<std::string(const std::string&)>& TGruposProdutoCliente::Seletor() {
    static std::function<std::string(const std::string&)> f;
    return f;
}

// The result replaces the caller's choice, so without a picker the given codes come back unchanged
// rather than as an empty string.
std::string TGruposProdutoCliente::Seleciona(const std::string& atual) {
    Chamadas().push_back(atual);
    return Seletor() ? Seletor()(atual) : atual;
}
