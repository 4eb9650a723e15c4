#pragma once
// The DANFE of an authorised NF-e: printed (preview or straight to the printer), turned into a PDF
// for the customer's e-mail, or both, from the signed document stored in COMPLNFE. The loader reads
// the settings and the invoice, prepares the data (danfedados.h), draws one of the built-in layouts
// (or the personalised "DanfePersonalizado.rav" beside the program: a JSON layout of the report
// layer, docs/REPORTS.md) and sends it out; agricultural-chemical items add the packaging return
// term. Where the pages go is a TSaidaDanfe (Qt by default; tests install a recording one).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nfe/danfe/danfedados.h"
#include "platform/report/report.h"

class TEnvioNFe;

namespace plat::db {
class Connection;
class Query;
} // namespace plat::db

namespace danfe {

// Where the pages go.
class TSaidaDanfe {
public:
    virtual ~TSaidaDanfe() = default;
    // The preview, where the user may print (modal).
    virtual void Visualiza(const plat::report::DisplayList& paginas, const std::string& titulo) = 0;
    // One copy on the default printer, no dialog.
    virtual void Imprime(const plat::report::DisplayList& paginas, const std::string& titulo) = 0;
    virtual void GravaPDF(const plat::report::DisplayList& paginas, const std::string& arquivo,
                          const std::string& titulo) = 0;
};
// The pages into a PDF file (QPdfWriter), as the Qt output writes them.
void GravaPDFDanfe(const plat::report::DisplayList& paginas, const std::string& arquivo, const std::string& titulo);
// Installs the output (nullptr: the Qt one); answers the one it replaces.
std::unique_ptr<TSaidaDanfe> DefineSaida(std::unique_ptr<TSaidaDanfe> saida);

// The rows of the packaging return term of a note.
struct TLinhaTermo {
    std::string Embalagem, Unidade;
    double Quantidades[5] = {0, 0, 0, 0, 0};  // plastic, metal, glass, contaminated, not contaminated
};
struct TTermo {
    std::string NumNF, DataEmissao, Nome, PessoaFJ, CgcCpf, InscEst, Cep, Bairro, Estado, Endereco, Fone, Email,
        Cidade, RazaoSocial, TermoAgrotoxico;
    std::string Logotipo;
    std::vector<TLinhaTermo> Linhas;
};
void LeTermo(plat::db::Connection& cn, const std::string& codEmpresa, const std::string& numNF,
             const std::string& serie, TTermo& termo);
plat::report::DisplayList DesenhaTermo(const TTermo& termo);

// Draws the pages of the prepared data on `layout` (a built-in name with or without "Ref"), texts
// measured in the fonts they are printed with (needs a QGuiApplication) or with the metrics given.
plat::report::DisplayList DesenhaDanfe(const TDadosDanfe& dados, const std::string& logotipo);
plat::report::DisplayList DesenhaDanfe(const TDadosDanfe& dados, const std::string& logotipo,
                                       const plat::report::TextMetrics& metricas);
// A layout of the report layer (the personalised file) over the same data.
plat::report::DisplayList DesenhaPersonalizado(const std::string& arquivo, TDadosDanfe& dados);

// The personalised layout's file: "DanfePersonalizado.rav" beside the program.
std::string ArquivoPersonalizado();

// The loader of the sending window.
class TDanfeNFe {
public:
    explicit TDanfeNFe(plat::db::Connection& conexao);

    // Loads, draws and outputs the DANFE of the note from the XML file; raises
    // "Ocorreu un erro durante a emissão do DANFE:" + CR + the cause.
    bool CarregarDadosDanfe(const std::string& arquivoXML, const std::string& codEmpresa, const std::string& numNF,
                            const std::string& serie, bool imprimir, bool ref, bool impDireto, int copias);

    // What the last load prepared and drew (for tests and the demo).
    TDadosDanfe Dados;
    plat::report::DisplayList Paginas;
    bool Personalizado = false;
    int TermoLinhas = 0;

private:
    plat::db::Connection& cn_;
};

// The DANFE of the window's note: print and/or e-mail, the error in tela.FMsgErroDanfe.
bool ImprimirDanfe(TEnvioNFe& tela, bool enviarEmail, bool imprimir, bool impDireto, int copias);

// The ESC-free helpers the window and the customer history call.
bool NotaCancelada(plat::db::Connection& cn, const std::string& codEmpresa, const std::string& numNF,
                   const std::string& serie);
// CONDPAG.DESCRICAO of the code; "" for a blank code; a failure is raised as its message + CR +
// the class name.
std::string DescricaoCondicaoPagamento(plat::db::Connection& cn, const std::string& codPrazo);

// The adjustment kind of an operation: "4" (rice ICMS anticipation), "5" (ICMS-ST adjustment),
// else CDOPERC.NFEAJUSTE; "" when the operation does not exist.
std::string RetornaTipoAjuste(plat::db::Connection& cn, const std::string& codOper);

// The layout (with "Ref") of the last DANFE loaded in the process, "DanfePersonalizado.rav" for the
// personalised one; for the demo and the logs.
std::string UltimoLayout();

// The last PDF written for a note (DIRETORIOXML + "\" + number + ".pdf").
std::string ArquivoPDF(const std::string& pasta, const std::string& numNF);

} // namespace danfe

// Makes the sending run print through this DANFE.
void InstalaImpressaoDanfe();
