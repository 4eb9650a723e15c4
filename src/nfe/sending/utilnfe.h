#pragma once
// Small routines shared by the NF-e road and the service-invoice (NFS-e) sending and printing.
#include <memory>
#include <string>

namespace plat::db {
class Connection;
}

// One column of the first row of a parameter table, as text ("" without a row). With a key
// column, only the row whose key equals the key value (bound, never spliced into the statement).
// Table and column names must be plain identifiers: anything else raises
// "Nome de tabela ou campo inválido: <name>". Database errors reach the caller.
void RetornaValorCampo(plat::db::Connection& conexao, const std::string& tabela, const std::string& campo,
                       std::string& valor, const std::string& valorChave = {}, const std::string& campoChave = {});
// PARANFE LOG of the branch: the NF-e log's on/off text.
void RetornaLogNFe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& ligado);
// The branch's NFS-e provider by PARANFSE PREFEITURA: 0 "BH", 1 "SP", 2 "RJ", 3 "Campinas",
// 4 "MOC", 5 "NL"; any other number leaves the text as it was. A missing row or a value that is
// not a whole number raises the conversion error.
void RetornaPrefeituraNFSe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& prefeitura);
// The executable's folder with its trailing delimiter; the NFS-e signer's settings file beside
// it; the NFS-e schema folder beside it (no trailing delimiter).
void RetornaDiretorioExecutavel(std::string& pasta);
void RetornaArquivoIniNFSe(std::string& arquivo);
void RetornaDiretorioXSDNFSe(std::string& pasta);
// The version of a processed file (nfeProc): the configured one, or without it the version of
// the signed document it wraps (infNFe's versao). An nfeProc without a version is no schema's.
std::string VersaoNfeProc(const std::string& configurada, const std::string& assinada);
// Whether a document holds a protocol group (protNFe) anywhere, read by the documents' reader
// whatever its prefixes; false for a text that is no document.
bool TemGrupoDeProtocolo(const std::string& documento);
// Whether the text is a protocol group itself (its element is protNFe).
bool EGrupoDeProtocolo(const std::string& texto);
// Deletes the file when it exists.
void ExcluirArquivo(const std::string& arquivo);

// The NFS-e progress window, reached through this interface so that a run without screens shows
// nothing: the screens install a factory (nfeui::InstalaProgressoNFSe).
class IProgressoNFSe {
public:
    virtual ~IProgressoNFSe() = default;
    virtual void Mostrar() = 0;
    virtual void AtualizarMensagem(const std::string& texto) = 0;
    virtual void Esconder() {}
};
using FabricaProgressoNFSe = std::unique_ptr<IProgressoNFSe> (*)();
void DefineFabricaProgressoNFSe(FabricaProgressoNFSe fabrica);

// Creates the window once and shows it; a text update without a window does nothing; closing
// frees it.
void MostrarProgressoNFSe();
void AtualizarProgressoNFSe(const std::string& texto);
void FecharProgressoNFSe();
// Hides the window while another program's window takes the screen (a mail program's send);
// true when there was one to hide, which MostrarProgressoNFSe shows again.
bool EsconderProgressoNFSe();

// The logged branch's code (the routines that act "for the logged branch"), or the given one when
// no branch is logged.
std::string FilialLogadaOu(const std::string& codEmpresa);
