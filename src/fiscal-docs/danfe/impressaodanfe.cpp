// The DANFE NFC-e print run: copies, layout choice, loading, page set-up, printing (report or
// receipt printer), the printed mark and the PDF for the e-mail.
#include <exception>

#include "core/funcoes.h"
#include "core/logarquivo.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "mail/configmail.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-records/documents/complnfce.h"
#include "devices-interface/controlepdv.h"

namespace {

const char* const kClasse = "TControleNFCe";

// Adds the separator only where it is needed: "C:\XML" becomes "C:\XML\", while a folder already
// ending in either slash is unchanged. An empty folder stays empty, so that the file name joined
// to it does not turn into a path at the root.
std::string ComBarra(const std::string& pasta) {
    if (pasta.empty() || pasta.back() == '\\' || pasta.back() == '/') return pasta;
    return pasta + "\\";
}

// Gives an empty string when the company has no row or the column is null. imprimeDanfe then takes
// the branch for layouts other than "4.00".
std::string VersaoLayout(plat::db::Connection& cn, const std::string& empresa) {
    plat::db::Query q(cn);
    q.SetSQL("SELECT VERSAOLAYOUT FROM PARANFCE WHERE CODEMPRESA = :E");
    q.ParamByName("E").AsString(empresa);
    q.Open();
    return q.Eof() || q.FieldByName("VERSAOLAYOUT").IsNull() ? std::string() : plat::Trim(q.FieldByName("VERSAOLAYOUT").AsString());
}

} // namespace

// Two independent settings, centred and economical, choose among four layouts. Without parameters
// the plain "DANFE" is used.
std::string TControleNFCeCompleto::nomeLayoutDanfe() {
    TParamsEcf* p = ParamsEcf();
    if (!p) return "DANFE";
    if (p->ImpressaoCentralizadaNFCe == "S") return p->ImpressaoEconomica ? "DanfeRedCen" : "DANFECENT";
    return p->ImpressaoEconomica ? "DanfeReduzido" : "DANFE";
}

// Writes the signed XML stored in the database to a working file, from which imprimeDanfe loads
// the note. Errors are logged and not raised, and the path is returned in any case, so a returned
// path does not prove that the file was written. A missing row or null column yields an empty
// file.
std::string TControleNFCeCompleto::salvaXMLDanfe(const std::string& codEmpresa, const std::string& numero,
                                                 const std::string& serie) {
    // Declared outside the try so that the error log and the return value can still use it; it is
    // empty if the failure came before the name was built.
    std::string caminho;
    try {
        plat::db::Connection& cn = *getConexao();
        plat::db::Query q(cn);
        q.SetSQL("SELECT DIRETORIOXML FROM PARANFCE WHERE CODEMPRESA = :E");
        q.ParamByName("E").AsString(codEmpresa);
        q.Open();
        const std::string pasta = q.Eof() ? std::string() : q.FieldByName("DIRETORIOXML").AsString();
        caminho = ComBarra(pasta) + "DANF" + numero + "_" + serie + ".xml";
        plat::db::Query x(cn);
        x.SetSQL("SELECT NFCEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        x.ParamByName("E").AsString(codEmpresa);
        x.ParamByName("N").AsString(plat::Trim(numero));
        // The lookup uses the converted series, while the file name above keeps the series as it
        // was passed.
        x.ParamByName("S").AsString(TFuncoes::converteSerie(plat::Trim(serie), true, false));
        x.Open();
        const std::string xml = x.Eof() || x.FieldByName("NFCEASSINADAXML").IsNull() ? std::string()
                                                                                     : x.FieldByName("NFCEASSINADAXML").AsString();
        plat::WriteFileBytes(plat::MapWindowsPath(caminho), xml);
        TLogArquivo::getInstancia().info(kClasse, "Salvando arquivo de DANFE: \r" + caminho);
    } catch (const std::exception&) {
        TLogArquivo::getInstancia().info(kClasse, "Erro ao salvar o arquivo de DANFE: \r" + caminho);
    }
    return caminho;
}

// Only composes the name and does not touch the disk. The PDF export and emiteNFCe, which later
// deletes the file, both call it, so a change to the pattern reaches both.
std::string TControleNFCeCompleto::arquivoPDFDanfe(const std::string& numero, const std::string& serie) const {
    TConfiguracaoNFCe* cfg = getConfiguracao();
    const std::string pasta = cfg ? ComBarra(cfg->DiretorioXML) : std::string();
    return pasta + "DANFE_NFCE" + numero + "_" + TFuncoes::converteSerie(serie, false, false) + ".pdf";
}

// Loads the note once, then for each copy fills the layout, prints or previews it if asked, and
// exports the PDF if mail is configured. The result is that of the last copy that reached the
// output step. Failures are raised to the caller after the cleanup.
bool TControleNFCeCompleto::imprimeDanfe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                         const std::string& numero, const std::string& serie, const std::string& documento,
                                         bool contingencia, bool visualizar, bool imprimir, bool reduzirFontes,
                                         bool reimpressao) {
    TParamsEcf* p = ParamsEcf();
    // Two copies only in contingency, and only when the parameters exist and don't ask for a
    // single one. Outside contingency, or without parameters, it is one.
    const int copias = contingencia && p && !p->UmaViaContingencia ? 2 : 1;
    const std::string versao = VersaoLayout(conexao, codEmpresa);
    const std::string trabalho = salvaXMLDanfe(codEmpresa, numero, serie);
    bool resultado = false;
    try {
        const TNotaDanfe nota = CarregaNotaDanfe(plat::MapWindowsPath(trabalho), versao);
        danfeEmpresa = codEmpresa;
        danfeNumero = numero;
        danfeSerie = serie;
        for (int i = 0; i < copias; ++i) {
            // The inner handler logs the failure and raises it again with the same text; the outer
            // one does the cleanup, so a failing first copy also prevents the second.
            try {
                TLogArquivo::getInstancia().debug(kClasse, "Imprimindo " + plat::IntToStr(i + 1) + "ª/" +
                                                               plat::IntToStr(copias) + " via [1211]");
                TdmDANFE& dm = TdmDANFE::Instancia();
                TLayoutNFCe& layout = *dm.Layout(nomeLayoutDanfe());
                // Each copy starts from cleared variables, so values set for the first cannot show
                // up in the second.
                layout.LimpaVariaveis();
                // Fonts shrink only when the left, right and top margins are all blank and either
                // the setting or the argument asks for it; one filled margin is enough to prevent
                // it. Without parameters the argument decides alone.
                const bool margensVazias = p && plat::Trim(p->MargemEsquerda).empty() &&
                                           plat::Trim(p->MargemDireita).empty() && plat::Trim(p->MargemSuperior).empty();
                if (p ? margensVazias && (p->ImpressaoReduzida() || reduzirFontes) : reduzirFontes) reduzFontes(layout);
                bool ok;
                // Both branches chain their steps with &&, so the first one that returns false
                // skips the rest. Outside "4.00", companies in RJ have their own payment loading,
                // and the others also pass the change of the sale.
                if (versao != "4.00") {
                    const std::string estado = EmpresaPdv() ? EmpresaPdv()->Estado : std::string();
                    ok = configuraDanfe(nota, buscaArquivoLogomarca(codEmpresa), layout) && carregaItensDanfe(&nota.det) &&
                         (estado == "RJ" ? carregaPagamentosRJ(nota) : carregaPagamentos(nota, trocoDaVenda(codEmpresa, documento))) &&
                         carregaDadosDanfe(conexao, codEmpresa, numero, serie, contingencia, i, nota, layout);
                } else {
                    ok = configuraDanfe400(nota, buscaArquivoLogomarca(codEmpresa), layout) &&
                         carregaItensDanfe400(&nota.det) && carregaPagamentos400(nota) &&
                         carregaDadosDanfe400(conexao, codEmpresa, numero, serie, contingencia, i, nota, layout);
                }
                // Leaves the copy loop without an exception: the result stays as the earlier
                // copies left it, false if this was the first, and the normal cleanup follows.
                if (!ok) break;
                // 75 is the lower limit of the page width. A configured 80 replaces it below,
                // while 58 is ignored and leaves 75.
                layout.SetVariavel("LARGURA_PAG", "75");
                configuraMargens(layout);
                if (p) {
                    layout.SetVariavel("ImpressaoLaser", p->ImpressaoLaser ? "S" : "N");
                    if (p->TamanhoPaginaCupom > 75) layout.SetVariavel("LARGURA_PAG", plat::IntToStr(p->TamanhoPaginaCupom));
                } else {
                    layout.SetVariavel("ImpressaoLaser", "N");
                }
                // The layout is asked first because the object may be absent from it.
                if (layout.PossuiObjeto("Reimpressao")) layout.Visivel("Reimpressao", reimpressao);
                // With printing declined, this block and its printed mark are skipped, but the PDF
                // below is still produced for the e-mail.
                if (imprimir) {
                    if (p && !p->ImpressoraNFCe.empty()) layout.impressora = p->ImpressoraNFCe;
                    layout.Prepara();
                    if (visualizar) {
                        auto& saida = SaidaRelatoriosNFCe();
                        if (saida.visualiza) saida.visualiza(layout.Preparado(), layout.name);
                        resultado = true;
                    } else {
                        layout.mostraDialogo = false;
                        // Direct printing goes through the data module to the receipt printer;
                        // otherwise the prepared layout prints as a report. The copy index is
                        // passed so that the direct road can tell the copies apart.
                        resultado = p && p->ImpressaoDireta ? dm.imprimeDanfeDireto(nota.homologacao(), contingencia, i)
                                                            : layout.Imprime();
                    }
                    // Comes after the output step, so an exception while printing leaves the note
                    // unmarked. If the record is not found, nothing is updated.
                    TComplnfceDao dao(conexao);
                    if (auto r = dao.buscar(codEmpresa, numero, serie)) {
                        r->SetImpdanfe("S");
                        dao.alterar(*r);
                    }
                }
                if (configMailExiste()) {
                    // Export needs a prepared layout, and with printing declined the block above
                    // has not prepared it.
                    if (!imprimir || !p) layout.Prepara();
                    const std::string pdf = arquivoPDFDanfe(numero, serie);
                    // The exporter takes name and folder separately. Backslashes become slashes
                    // only for extracting the name, which keeps its length: for
                    // "C:\XML\DANFE_NFCE12_1.pdf", 25 characters minus the 18 of the name leave
                    // the 7 of "C:\XML\" as the folder.
                    dm.frxExportadorPDF.FileName = plat::ExtractFileName(plat::ReplaceAll(pdf, "\\", "/"));
                    dm.frxExportadorPDF.DefaultPath = pdf.substr(0, pdf.size() - dm.frxExportadorPDF.FileName.size());
                    dm.frxExportadorPDF.ShowDialog = false;
                    dm.frxExportadorPDF.ShowProgress = false;
                    // Every copy exports to the same name, so a second copy has to replace the
                    // first file without asking.
                    dm.frxExportadorPDF.OverwritePrompt = false;
                    dm.frxExportadorPDF.Exporta(layout);
                }
            } catch (const std::exception& ex) {
                TLogArquivo::getInstancia().erro(kClasse, std::string("Exception ao imprimir DANFE: ") + ex.what());
                throw plat::Exception(ex.what());
            }
        }
    } catch (...) {
        // The working copy and the module go also when a copy failed; the failure then reaches
        // the caller.
        plat::DeleteFile(plat::MapWindowsPath(trabalho));
        TdmDANFE::Libera();
        throw;
    }
    if (p) {
        const std::string caminho = ComBarra(p->DiretorioXML) + "DANF" + numero + "_" + serie + ".xml";
        try {
            plat::DeleteFile(plat::MapWindowsPath(caminho));
            TLogArquivo::getInstancia().info(kClasse, "Deletando arquivo de DANFE: \r" + caminho);
        } catch (const std::exception&) {
            TLogArquivo::getInstancia().info(kClasse, "Erro ao deletar arquivo de DANFE: \r" + caminho);
        }
    }
    // Safe to release only here, after the loop, since the module and layout references live
    // inside each copy's block.
    TdmDANFE::Libera();
    return resultado;
}

// The same test decides whether imprimeDanfe creates the PDF and whether emiteNFCe tries to send
// it, which keeps the two steps in agreement.
bool TControleNFCeCompleto::configMailExiste() { return configmail::Existe(); }
