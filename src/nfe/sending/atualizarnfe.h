#pragma once
// Writes the signer programs and the schema files carried inside the program to disk: the
// signers beside the executable, the branch's NFS-e provider set into "nfse_xsd", the NF-e set
// into the branch's schema folder, the support libraries beside the executable.
#include <functional>
#include <optional>
#include <string>

namespace plat::db {
class Connection;
}

class TAtualizarNFe {
public:
    TAtualizarNFe(plat::db::Connection& conexao, const std::string& codEmpresa);
    // Without a connection: only what needs no database (resources, the support libraries);
    // the signer and schema routines then raise an error.
    TAtualizarNFe();

    // The three signers (each brought up to date with force) and the NFS-e schema set of the
    // branch's provider. Errors reach the caller; files written before an error stay.
    void AtualizarArquivos();
    // The NF-e signer and the NF-e schema set into PARANFE DiretorioXSD, then AtualizouXSD = "S";
    // nothing when that column does not exist or the folder is blank or missing. Errors are raised
    // again as plain errors with the same text.
    void AtualizarXSDNFe();

    // Brings one signer ("NFe", "NFSe" or "NFCe") up to date with the version the database
    // expects (VersaoExeJIX); force rewrites it whatever the versions say. Raises "Efetue a
    // atualização da base de dados." when the expected version cannot be read and "Falha ao copiar
    // <file> para o diretório." when the file is not there afterwards.
    void AtualizarExecutavel(const std::string& tipo, const std::string& recurso, const std::string& arquivo,
                             bool forcar);
    // Saves one resource to a file (folders made as needed) when the file is missing or `sobrescrever`
    // is set. A file already holding the resource's bytes is left alone; otherwise the bytes go to
    // a temporary name beside it that is renamed over the target, so no one ever runs or reads a
    // half-written file. Programs ("EXEFILE") become executable. A resource the program does not
    // carry raises "Recurso <tipo> <nome> não encontrado.".
    void ExtrairRecurso(const std::string& arquivo, const std::string& recurso, const std::string& tipo,
                        bool sobrescrever);
    // The support libraries into the executable's folder, in their fixed order: every one with an
    // empty name, else only the one whose resource name is exactly `nome`. A library already there
    // is neither read nor written; the first failure ends the run and reaches the caller.
    void ExtrairDLLs(const std::string& nome);
    // The NF-e, event and EPEC schema set, the layout revisions in force by the dates of the
    // parameter tables last so that the newest one is on disk.
    void ExtrairXSDNFe(const std::string& pasta);
    // The file version marked in a program's bytes ("1.0.0.0"), empty when absent or unreadable.
    std::string RetornaVersaoArquivo(const std::string& arquivo);
    // VersaoExe<tipo> of VersaoExeJIX (first row); database errors reach the caller.
    std::string RetornaVersaoBanco(const std::string& tipo);
    // PARANFSE PREFEITURA of the branch as an integer; 0 without a row or a whole number.
    int RetornaPrefeitura();
    // Creates the folder of the file path when it does not exist.
    void CriarDiretorio(const std::string& arquivo);

    // Tests: where resources come from (nothing: the program's own).
    using FonteRecursos = std::function<std::optional<std::string>(const std::string& tipo, const std::string& nome)>;
    static void DefineFonteRecursos(FonteRecursos fonte);

private:
    std::string BytesDoRecurso(const std::string& tipo, const std::string& nome);
    plat::db::Connection& Conexao();

    plat::db::Connection* conexao_ = nullptr;
    std::string codEmpresa_;
};
