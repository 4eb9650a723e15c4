#pragma once
// The DANFE data module: the in-memory datasets the NFC-e and NFS-e devices fill for one
// printout, the layouts that show them (the DANFE NFC-e in four forms, the NFS-e receipt, the card
// and exchange vouchers, the linked-coupon text, the digital-wallet voucher) and the PDF export.
// One process-wide instance, made on demand and freed at the end of every DANFE or DANFSE.
//
// Layouts are sections over the datasets (platform/report/secoes.h); their scripts read the
// report variables LARGURA_PAG, MARGEM_ESQ, MARGEM_DIR and MARGEM_SUP (millimetres; an empty
// value leaves the layout as designed). Printing and PDF writing go through the installed
// output (SaidaRelatoriosNFCe), so tests read the prepared display list.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/rowset.h"
#include "platform/report/secoes.h"

// One layout: its sections and variables, the printer and dialog switches, and the display list
// of its last preparation.
class TLayoutNFCe : public plat::report::SectionedReport {
public:
    std::string impressora = "Padrão";  // "Padrão": the system's default printer
    bool mostraDialogo = true;           // the print dialog (the devices switch it off)
    // Report start: what the layout's script does with the variables before laying out.
    std::function<void(TLayoutNFCe&)> script;
    // Variables the device sets (quoted texts, as the scripts read them).
    void SetVariavel(const std::string& nome, const std::string& valor);
    std::string Variavel(const std::string& nome) const;
    void LimpaVariaveis() { variables.clear(); }
    // Runs the script and lays the layout out; false when nothing was laid out.
    bool Prepara();
    const plat::report::DisplayList& Preparado() const { return preparado_; }
    // Prints the prepared list (preparing first when needed); the output's answer.
    bool Imprime();
    // The designed page (before the script applies the variables).
    plat::report::PageSetup projetado;
    // The width the columns are drawn for (0: the page's between its margins). On a roll whose
    // margins leave more, the columns sit in the middle of that space.
    double larguraConteudo = 0;
    // A named object's visibility (objects missing from the layout are ignored).
    bool PossuiObjeto(const std::string& nome) { return FindObject(nome) != nullptr; }
    void Visivel(const std::string& nome, bool visivel);
    bool EstaVisivel(const std::string& nome);

private:
    plat::report::DisplayList preparado_;
    bool preparadoOk_ = false;
};

// The PDF export settings (frxExportadorPDF).
struct TExportadorPDF {
    std::string FileName;
    std::string DefaultPath;
    bool ShowDialog = false;
    bool ShowProgress = false;
    bool OverwritePrompt = false;
    std::string Author = "Mirvano NFC-e";
    std::string Subject = "FastReport PDF export";
    // Writes the layout's prepared list to DefaultPath + FileName; the output's answer.
    bool Exporta(TLayoutNFCe& layout);
};

class TdmDANFE {
public:
    TdmDANFE();
    ~TdmDANFE();

    plat::RowSet cdsFilial, cdsItensVenda, cdsFormasPagto, cdsInfoNota, cdsTef, cdsCupomVinc,
        cdsComprovanteTrocaItens, cdsComprovanteCartDigital, cdsCliente;

    TLayoutNFCe DANFE, DANFECENT, DanfeReduzido, DanfeRedCen, DANFSE, ComprovanteTEF, ComprovanteTEFEconomico,
        CupomVinculado, ComprovanteTroca, ComprovanteTrocaItens, ComprovanteCartDigital, frxReport1;
    TExportadorPDF frxExportadorPDF;

    // By name ("DANFE", "ComprovanteTEF"...); nullptr for an unknown one.
    TLayoutNFCe* Layout(const std::string& nome);
    // The dataset published under a report name ("Filial", "ItensVenda"...), nullptr when none.
    plat::RowSet* Dataset(const std::string& nomeRelatorio);

    // Writes the embedded support libraries beside the executable (files already there stay).
    void gravaBibliotecas();

    // Direct printing on the receipt printer of [NFC-E] IMPRESSORADIRETA (impressaodireta.cpp).
    bool imprimeDanfeDireto(bool homologacao, bool contingencia, int via);
    bool imprimeComprovanteTEFDireto();
    void imprimeComprovanteTrocaDireto(const std::string& dataVenda, const std::string& documento,
                                       const std::vector<std::string>* linhas, const std::string& rodape,
                                       const std::string& serie);

    // The process's module.
    static TdmDANFE& Instancia();
    static TdmDANFE* Atual();
    static void Libera();
};

// Where the NFC-e printouts go: the program installs the Qt printer and PDF writer
// (InstalaSaidaRelatoriosNFCeQt); without one nothing is printed and no PDF is written.
struct TSaidaRelatoriosNFCe {
    std::function<bool(const plat::report::DisplayList&, const std::string& impressora, const std::string& titulo)> imprime;
    std::function<bool(const plat::report::DisplayList&, const std::string& arquivo, const TExportadorPDF&)> pdf;
    std::function<bool(const plat::report::DisplayList&, const std::string& titulo)> visualiza;
    // The text widths of the fonts the output paints with (the Qt output's); without them the
    // layouts are broken into lines by an estimate.
    std::shared_ptr<const plat::report::TextMetrics> metricas;
};
TSaidaRelatoriosNFCe& SaidaRelatoriosNFCe();
// The Qt printer (no dialog), QPdfWriter and the preview window.
void InstalaSaidaRelatoriosNFCeQt();

// A quoted text ('5') or a plain one as a number of millimetres; false when empty or no number.
bool MilimetrosDaVariavel(const std::string& valor, double& mm);
