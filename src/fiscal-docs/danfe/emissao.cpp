// The emission road: from the recorded sale to the authorised, printed and mailed NFC-e.
#include <exception>

#include "core/funcoes.h"
#include "core/listagenerica.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "fiscal-docs/ui/enviarnfce.h"
#include "parameters/parametrosbo.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "records/parametros.h"

// Returns a reference to a function-local static, so the window step is built on first use and
// stays the same for the process. Because the reference is not const, assigning to it replaces the
// step for later emissions.
TControleNFCeCompleto::TJanelaEmissao& TControleNFCeCompleto::JanelaEmissao() {
    static TJanelaEmissao j = [](TConfiguracaoNFCe& config, plat::db::Connection& conexao, const std::string& serie,
                                 const std::string& numero) {
        // The window is created only when none exists, so a second call within one emission, as in
        // offline contingency, reuses it. LiberaJanela destroys it at the end.
        if (!FEnviarNFCE) FEnviarNFCE = new TFEnviarNFCE(false);
        std::string resultado;
        FEnviarNFCE->EnviarNFCe(config, conexao, resultado, serie, numero);
        return resultado;
    };
    return j;
}

// Same replaceable arrangement as JanelaEmissao, for the printing step. The default asks
// imprimeDanfe for no preview, no reduced fonts and no reprint mark; only the contingency and
// print flags come from the emission.
TControleNFCeCompleto::TImpressaoRoad& TControleNFCeCompleto::ImpressaoEmissao() {
    static TImpressaoRoad i = [](TControleNFCeCompleto& d, bool contingencia, bool imprimir) {
        const std::string empresa = ControlePDV() ? ControlePDV()->getCodEmpresa() : std::string();
        return d.imprimeDanfe(*d.getConexao(), empresa, d.getNumeroNota(), d.getSerie(), d.getNumeroDocumento(), contingencia,
                              false, imprimir, false, false);
    };
    return i;
}

namespace {

int AjusteSinief() {
    return TParaDiv::GetCampoInteger(TParametrosBO::getInstancia().getParaDiv("AJUSTESINIEF"));
}

// The pointer must go back to null after the delete, because JanelaEmissao tests it to decide
// whether to create a window.
void LiberaJanela() {
    delete FEnviarNFCE;
    FEnviarNFCE = nullptr;
}

} // namespace

// Runs transmission, refusal handling, printing and mailing in that order. An empty answer from
// the window means go on; any other text stops the emission and the method returns false.
// Contingency stops also return false, but with paradaContingencia set, so the caller can tell the
// two apart.
bool TControleNFCeCompleto::emiteNFCe(bool& paradaContingencia, bool& denegada) {
    std::string resposta, xml, pdf;
    bool imprimir = true;
    bool resultado = false;
    paradaContingencia = false;
    // A series made only of digits loses its leading zeros here, so "001" becomes 1 and then "1".
    // Any other series goes through converteSerie. The cleanup converts it again on the way out,
    // so the object holds this form only during the emission.
    const std::string serieAtual = plat::Trim(getSerie());
    if (!serieAtual.empty() && plat::IsDigits(serieAtual)) setSerie(plat::IntToStr(plat::StrToInt(serieAtual)));
    else setSerie(TFuncoes::converteSerie(serieAtual, false, false));
    // Runs on both the normal and the failing exit. It captures by reference, so it sees the file
    // paths filled in later; a path still empty means that the emission stopped before that file
    // was named, and nothing is deleted for it.
    auto limpeza = [&] {
        setSerie(TFuncoes::converteSerie(getSerie(), true, false));
        if (!xml.empty()) plat::DeleteFile(plat::MapWindowsPath(xml));
        if (!pdf.empty()) plat::DeleteFile(plat::MapWindowsPath(pdf));
        LiberaJanela();
    };
    try {
        TParamsEcf* p = ParamsEcf();
        if (p && p->ImpressaoDireta) inicializaImpressoraNaoFiscal();
        TConfiguracaoNFCe semConfig;
        TConfiguracaoNFCe& config = getConfiguracao() ? *getConfiguracao() : semConfig;
        plat::db::Connection& conexao = *getConexao();
        const std::string numero = getNumeroNota();
        resposta = JanelaEmissao()(config, conexao, getSerie(), numero);
        bool parar = false;
        // Three outcomes: with the adjustment parameter at 1 the emission stops for the caller to
        // handle; with offline contingency enabled the window runs a second time and its new
        // answer replaces the first; otherwise the answer becomes an error text, which stops the
        // emission below.
        if (resposta == "CONTINGENCIA") {
            if (AjusteSinief() == 1) {
                paradaContingencia = true;
                parar = true;
            } else if (config.ContingenciaOffline) {
                resposta = JanelaEmissao()(config, conexao, getSerie(), numero);
            } else {
                resposta = "Não foi possível transmitir a NFC-e e o sistema não está configurado para transmissão em "
                           "contingência offline.";
            }
        }
        if (!parar && !resposta.empty()) {
            // For this status the operator gets a list of the note's items with their CST and
            // benefit code. Without the data module there are no products, the list stays empty
            // and no window opens.
            if (resposta.find("Status: 931") != std::string::npos) {
                std::unique_ptr<TColProdutos> produtos;
                if (TDmPdvFisc* dm = DmPdvFisc()) produtos = dm->BuscaItensNota(numero, getSerie());
                ListaGenericaLimpa();
                for (int i = 0; produtos && i < produtos->Count(); ++i) {
                    classProduto::TProduto* pr = produtos->GetItem(i);
                    ListaGenericaAdiciona(pr->GetCodProd(),
                                          "CST: " + pr->CstCsosn + " - " + "Código de benefício: " + pr->CodigoBeneficio,
                                          "0", pr->GetDescricao(), "Não há detalhes para exibir.");
                }
                LiberaEntrada();
                ListaGenericaTitulo() = "Itens com Código de Benefício";
                if (ListaGenericaQuantidade() > 0) ListaGenericaMostra();
            }
            // The wording is compared in upper case so that differences of case in the answer
            // don't matter; the status number is searched in the answer as it came.
            const std::string maiusc = plat::AnsiUpperCase(resposta);
            if (resposta.find("Status: 301") != std::string::npos || maiusc.find("USO DENEGADO") != std::string::npos ||
                maiusc.find("DENEGADA") != std::string::npos)
                denegada = true;
            parar = true;
        }
        if (!parar) {
            const std::string empresa = ControlePDV() ? ControlePDV()->getCodEmpresa() : config.CodEmpresa;
            const bool contingencia = TClassGerarXmlNFCe::RetornaParametroNFCe(conexao, empresa, "CONTINGENCIA") == "S";
            // A series that is not a number counts as 0 and so falls below 901. With contingency
            // on and the adjustment at 1, series "1" stops here, while "901" goes on to printing.
            const int serieNum = plat::StrToIntDef(getSerie(), 0);
            if (contingencia && AjusteSinief() == 1 && serieNum < 901) {
                paradaContingencia = true;
            } else {
                // The question is asked only outside contingency and when the parameter is not
                // "0". In the other cases imprimir keeps its initial true and the DANFE prints
                // unasked.
                const bool perguntar =
                    plat::Trim(TClassGerarXmlNFCe::RetornaParametroNFCe(conexao, empresa, "IMPRIMIRDANFE")) != "0" &&
                    !contingencia;
                if (perguntar)
                    imprimir = ExibeMensagem("Deseja imprimir o DANFE da NFC-e?", tmConfirmacao, btSimNao) == mrSim;
                ImpressaoEmissao()(*this, contingencia, imprimir);
                // Set before the mail step, so a mail failure swallowed below cannot turn an
                // issued note into a failed one. What the print step returns is not consulted
                // either.
                resultado = true;
                // Naming the files here also hands them to limpeza, which deletes both on exit, so
                // they must not be needed after this method returns.
                pdf = arquivoPDFDanfe(getNumeroNota(), getSerie());
                xml = extraiXMLEmail(conexao, empresa, getNumeroNota(), getSerie());
                LiberaEntrada();
                try {
                    if (configMailExiste() && plat::ConnectivityProbe::Instance().Online()) {
                        const std::string email =
                            Encerramento && Encerramento->Cliente ? Encerramento->Cliente->Email : std::string();
                        if (emailValido(email)) {
                            TMsgPadrao msg;
                            CarregaMsgPadrao(JanelaStatusPDV(), 67, msg);
                            ExibeMsgPadrao(JanelaStatusPDV(), msg);
                            enviaEmailNFCe(conexao, empresa, getNumeroNota(), getSerie(), xml, false, false);
                        }
                    }
                } catch (const std::exception&) {
                }
            }
        }
    } catch (...) {
        limpeza();
        throw;
    }
    limpeza();
    return resultado;
}
