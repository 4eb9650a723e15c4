/*
 * Brings the signer programs and schema files on disk in line with the copies carried as
 * resources. AtualizarArquivos takes care of the three programs and the NFS-e schemas for the
 * company's provider code; AtualizarXSDNFe takes care of the NF-e program and schemas, then marks
 * the company as updated. Both end in ExtrairRecurso, which leaves an identical file alone and
 * replaces a different one through a temporary file. An object built without a connection can
 * still extract a resource or read a file's version, but its database queries throw.
 */
#include "nfe/sending/atualizarnfe.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

#include "core/campoutil.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "nfe/sending/assinador.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/process.h"
#include "platform/os/resources.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "records/paranf.h"
#include "records/parametros.h"

// Declared outside the unnamed namespace so that they link to definitions in another source file.
std::span<const MvRecurso> RecursosNFe();
std::span<const MvRecurso> RecursosBibliotecas();

namespace {

// Empty until DefineFonteRecursos fills it; while empty, BytesDoRecurso uses the built-in tables.
TAtualizarNFe::FonteRecursos& Fonte() {
    static TAtualizarNFe::FonteRecursos fonte;
    return fonte;
}

struct ArquivoRecurso {
    const char* arquivo;
    const char* recurso;
};

// One set can serve several provider codes. Because AtualizarArquivos stops at the first set that
// fits, the order of the sets matters whenever two of them could match.
struct ConjuntoNFSe {
    std::vector<int> codigos;
    char integg2ka;  // 0: either; 'S': Integg2ka "S"; 'N': anything else
    std::vector<ArquivoRecurso> arquivos;
};

// The NFS-e schema sets by provider code, files in the order written.
const std::vector<ConjuntoNFSe>& ConjuntosNFSe() {
    static const std::vector<ConjuntoNFSe> conjuntos = {
#include "nfe/sending/recursos/conjuntosnfse.inc"
    };
    return conjuntos;
}

#include "nfe/sending/recursos/esquemasnfe.inc"

// A schema file's resource name: the file name without "_", "-", "." and the ".xsd" extension.
std::string RecursoDoArquivo(std::string arquivo) {
    // The extension goes first, or its letters would stay in the name: leiauteNFe_v4.00.xsd
    // becomes leiauteNFe_v4.00 and then leiauteNFev400. The comparison is case-sensitive, so .XSD
    // is not cut.
    if (arquivo.size() > 4 && arquivo.compare(arquivo.size() - 4, 4, ".xsd") == 0) arquivo.resize(arquivo.size() - 4);
    std::string r;
    for (char c : arquivo)
        if (c != '_' && c != '-' && c != '.') r += c;
    return r;
}

// A date is in force from its own day on. A value of 0 also passes, being earlier than today.
bool EmVigor(TDateTime data) { return plat::Date().value >= data.value; }

} // namespace

void TAtualizarNFe::DefineFonteRecursos(FonteRecursos fonte) { Fonte() = std::move(fonte); }

TAtualizarNFe::TAtualizarNFe(plat::db::Connection& conexao, const std::string& codEmpresa)
    : conexao_(&conexao), codEmpresa_(codEmpresa) {}

TAtualizarNFe::TAtualizarNFe() = default;

plat::db::Connection& TAtualizarNFe::Conexao() {
    if (!conexao_) throw plat::Exception("TAtualizarNFe sem conexão com o banco de dados.");
    return *conexao_;
}

// A source set through DefineFonteRecursos replaces the built-in tables completely: when it lacks
// the resource, the call throws without trying them. Otherwise the NF-e table is searched before
// the library table.
std::string TAtualizarNFe::BytesDoRecurso(const std::string& tipo, const std::string& nome) {
    if (Fonte()) {
        if (auto bytes = Fonte()(tipo, nome)) return *bytes;
    } else if (auto bytes = plat::FindResource(RecursosNFe(), tipo, nome)) {
        return std::string(*bytes);
    } else if (auto dll = plat::FindResource(RecursosBibliotecas(), tipo, nome)) {
        return std::string(*dll);
    }
    throw plat::Exception("Recurso " + tipo + " " + nome + " não encontrado.");
}

// Takes the path of a file, not of a folder, and creates the folder that will hold it. A bare file
// name has no folder part and creates nothing.
void TAtualizarNFe::CriarDiretorio(const std::string& arquivo) {
    const std::string pasta = plat::ExtractFileDir(plat::MapWindowsPath(arquivo));
    if (!pasta.empty() && !plat::DirectoryExists(pasta)) plat::ForceDirectories(pasta);
}

void TAtualizarNFe::ExtrairRecurso(const std::string& arquivo, const std::string& recurso, const std::string& tipo,
                                   bool sobrescrever) {
    CriarDiretorio(arquivo);
    const std::string destino = plat::MapWindowsPath(arquivo);
    const bool existe = plat::FileExists(destino);
    // Tested before the resource is looked up, so keeping an existing file does not require the
    // resource to exist.
    if (existe && !sobrescrever) return;
    const std::string bytes = BytesDoRecurso(tipo, recurso);
    // Comparing sizes first spares reading the file when the lengths already differ.
    if (existe && plat::FileSize(destino) == static_cast<std::int64_t>(bytes.size()) &&
        plat::ReadFileBytes(destino) == bytes)
        return;
    // The temporary file sits beside the target so that the rename stays within one file system,
    // and the process id keeps two running copies of the program from writing to the same one. A
    // failed write leaves the old target whole.
    const std::string temporario = destino + ".tmp" + std::to_string(plat::CurrentProcessId());
    try {
        plat::WriteFileBytes(temporario, bytes);
        // Set before the rename, so the program is already executable when it appears under its
        // final name.
        if (tipo == "EXEFILE") ::chmod(temporario.c_str(), 0755);
        std::filesystem::rename(temporario, destino);
    } catch (...) {
        std::error_code ec;
        // The error_code form does not throw, so a failed cleanup cannot hide the exception passed
        // on below.
        std::filesystem::remove(temporario, ec);
        throw;
    }
}

std::string TAtualizarNFe::RetornaVersaoArquivo(const std::string& arquivo) {
    const std::string caminho = plat::MapWindowsPath(arquivo);
    if (!plat::FileExists(caminho)) return {};
    std::string bytes;
    try {
        bytes = plat::ReadFileBytes(caminho);
    } catch (const std::exception&) {
        return {};
    }
    const std::string marca = "MVFILEVERSION=";
    const auto p = bytes.find(marca);
    if (p == std::string::npos) return {};
    std::string versao;
    for (std::size_t i = p + marca.size(); i < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == '.'); ++i)
        versao += bytes[i];
    const auto partes = plat::SplitString(versao, ".");
    if (partes.size() != 4) return {};
    for (const auto& parte : partes)
        if (!plat::IsDigits(parte)) return {};
    return versao;
}

// The kind becomes part of the column name, which a bound parameter cannot supply: NFe reads
// VersaoExeNFe. Without a row the result is empty, which AtualizarExecutavel takes as no expected
// version.
std::string TAtualizarNFe::RetornaVersaoBanco(const std::string& tipo) {
    // Only the three kinds name a column: nothing else reaches the statement.
    if (tipo != "NFe" && tipo != "NFSe" && tipo != "NFCe") throw plat::Exception("Tipo de executável inválido: " + tipo);
    plat::db::Query q(Conexao());
    q.SetSQL("Select VersaoExe" + tipo + " From VersaoExeJIX");
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
}

// Gives 0 both when the company has no PARANFSE row and when the stored code is not a number.
int TAtualizarNFe::RetornaPrefeitura() {
    plat::db::Query q(Conexao());
    q.SetSQL("Select PREFEITURA From PARANFSE Where CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa_);
    q.Open();
    if (q.Eof()) return 0;
    int valor = 0;
    return plat::TryStrToInt(plat::Trim(q.Fields(0).AsString()), valor) ? valor : 0;
}

void TAtualizarNFe::AtualizarExecutavel(const std::string& tipo, const std::string& recurso, const std::string& arquivo,
                                        bool forcar) {
    std::string esperada;
    // Whatever goes wrong while reading the version, a missing table or column included, is
    // reported as a database that needs updating.
    try {
        esperada = RetornaVersaoBanco(tipo);
    } catch (const std::exception&) {
        throw plat::Exception("Efetue a atualização da base de dados.");
    }
    const std::string caminho = plat::MapWindowsPath(arquivo);
    const bool existe = plat::FileExists(caminho);
    const std::string atual = RetornaVersaoArquivo(caminho);
    bool precisa = (esperada.empty() && !existe) || atual != esperada;
    if (esperada.empty() && existe) precisa = false;
    // With forcar, as the calls in AtualizarArquivos and AtualizarXSDNFe pass it, the versions
    // decide nothing and the byte comparison in ExtrairRecurso settles whether the file changes.
    if (!precisa && !forcar) return;
    // A file that already holds the carried bytes stays (a running signer is never swapped
    // under its user); any other is replaced whole.
    ExtrairRecurso(caminho, recurso, "EXEFILE", true);
    if (!plat::FileExists(caminho))
        throw plat::Exception("Falha ao copiar " + caminho + " para o diretório.");
}

void TAtualizarNFe::AtualizarArquivos() {
    const std::string exe = plat::ExeDir();
    plat::ForceDirectories(exe + "Temp/");
    AtualizarExecutavel("NFe", "NFEEXE", exe + assinador::kProgramaNFe, true);
    AtualizarExecutavel("NFSe", "NFSEEXE", exe + assinador::kProgramaNFSe, true);
    AtualizarExecutavel("NFCe", "NFCEEXE", exe + assinador::kProgramaNFCe, true);

    const std::string pasta = exe + "nfse_xsd/";
    const int prefeitura = RetornaPrefeitura();
    bool integg2ka = false;
    // Integg2ka is looked up only for codes 1 and 4. For other codes it stays false, so a set
    // marked S can never be chosen for them.
    if (prefeitura == 1 || prefeitura == 4) {
        TParanfse* paranfse = TParametrosBO::get().getParanfse(codEmpresa_);
        integg2ka = paranfse && paranfse->Integg2ka == "S";
    }
    for (const auto& conjunto : ConjuntosNFSe()) {
        bool eh = false;
        for (int c : conjunto.codigos) eh = eh || c == prefeitura;
        if (!eh) continue;
        if (conjunto.integg2ka == 'S' && !integg2ka) continue;
        if (conjunto.integg2ka == 'N' && integg2ka) continue;
        for (const auto& a : conjunto.arquivos) ExtrairRecurso(pasta + a.arquivo, a.recurso, "TEXT", true);
        if (prefeitura == 1 && integg2ka && !plat::FileExists(pasta + "TiposNFe_v01.xsd"))
            throw plat::Exception(
                "Falha ao copiar TiposNFe_v01.xsd para o diretório.");
        // Only the first matching set is extracted. A code found in no set extracts nothing and
        // raises no error.
        break;
    }
}

void TAtualizarNFe::ExtrairXSDNFe(const std::string& pasta) {
    const std::string base = plat::IncludeTrailingPathDelimiter(plat::MapWindowsPath(pasta));
    auto escreve = [&](const std::string& arquivo, const std::string& recurso) {
        ExtrairRecurso(base + arquivo, recurso, "TEXT", true);
    };
    // The base schemas come first because the technical notes below overwrite some of them under
    // the same file name.
    for (const auto* lista : {&kEsquemas200, &kEsquemas310, &kEsquemas400})
        for (const char* arquivo : *lista) escreve(arquivo, RecursoDoArquivo(arquivo));

    TParametrosBO& parametros = TParametrosBO::get();
    const bool nt2018v10 = EmVigor(TParaDiv::GetCampoDate(parametros.getParaDiv("DATA_NT_2018.005_1.0")));
    const bool nt2018v110 = EmVigor(TParaDiv::GetCampoDate(parametros.getParaDiv("NOTATECNICA_2018.005_1.10")));
    // The last write wins, so the blocks must stay in this order. With all three dates in force,
    // leiauteNFe_v4.00.xsd is written from v100, then v110, then 2020006v100, and the last one
    // remains.
    if (nt2018v10 || nt2018v110) {
        escreve("leiauteNFe_v4.00.xsd", "leiauteNFev400v100");
        escreve("leiauteConsSitNFe_v4.00.xsd", "leiauteConsSitNFev400v110");
    }
    if (nt2018v110) escreve("leiauteNFe_v4.00.xsd", "leiauteNFev400v110");
    if (EmVigor(TParaDivEmp::GetCampoDate(parametros.getParaDivEmp(EmpresaAtual, "DATA_NT_2020.006_1.0"))))
        escreve("leiauteNFe_v4.00.xsd", "leiauteNFev4002020006v100");

    for (const char* arquivo : kEsquemasEpec) escreve(arquivo, RecursoDoArquivo(arquivo));
}

void TAtualizarNFe::AtualizarXSDNFe() {
    try {
        // Returns quietly when the ATUALIZOUXSD column does not exist; a blank or missing schema
        // folder ends the update the same way further down.
        if (!ExisteCampo(Conexao(), "PARANFE", "ATUALIZOUXSD")) return;
        std::string pasta;
        {
            // The inner block destroys this query before the extraction and the transaction start.
            plat::db::Query q(Conexao());
            q.SetSQL("Select DiretorioXSD,AtualizouXSD From ParaNFe  Where CodEmpresa = :PCodEmpresa ");
            q.ParamByName("PCodEmpresa").AsString(codEmpresa_);
            q.Open();
            if (!q.Eof()) pasta = q.FieldByName("DIRETORIOXSD").AsString();
        }
        if (plat::Trim(pasta).empty() || !plat::DirectoryExists(plat::MapWindowsPath(pasta))) return;
        AtualizarExecutavel("NFe", "NFEEXE", plat::ExeDir() + assinador::kProgramaNFe, true);
        ExtrairXSDNFe(pasta);
        // The mark is written only after the extraction has finished. If a file fails, the
        // exception skips this part and ATUALIZOUXSD keeps its earlier value.
        IniciaTransacao(Conexao(), 1);
        try {
            plat::db::Query u(Conexao());
            u.SetSQL("Update ParaNFe Set AtualizouXSD = 'S' Where CodEmpresa = :PCodEmpresa");
            u.ParamByName("PCodEmpresa").AsString(codEmpresa_);
            u.ExecSQL();
            ConfirmaTransacao(Conexao(), 1);
        } catch (...) {
            // Undoes the update before passing the error to the outer catch, which rethrows it
            // with the same text as plat::Exception, so callers have one type to handle.
            CancelaTransacao(Conexao(), 1);
            throw;
        }
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}
