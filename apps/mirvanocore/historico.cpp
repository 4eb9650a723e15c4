// The customer history frame in the program: its hosts make it, and its neighbouring screens are
// the program's own (memo dialog, colour settings, the NF-e sending screen's DANFE, the NFS-e
// printout and e-mail) and the settlement screen.
#include <memory>

#include "core/conexao.h"
#include "nfe/sending/envionfe.h"
#include "nfe/sending/transmitenfse.h"
#include "nfe/sending/ui/fenviarnfe.h"
#include "nfe/ui/configcorpedidos.h"
#include "nfe/ui/dlgmemo.h"
#include "nfe/ui/imprimenfse.h"
#include "platform/messages/messages.h"
#include "backoffice/customer-satellites/historico/ui/instala.h"
#include "backoffice/customer-satellites/historico/vizinhos.h"
// Receivables settlement.
#include "backoffice/receivables/ui/fliqind.h"

namespace {

// The process's sending screen as the history reprints and resends with it: one copy, its
// third switch as the direct-printing option.
class EnviarNFEHistorico : public TEnviarNFEHistorico {
public:
    void SetNumNF(const std::string& numero) override { EnviarNFE()->SetNumNF(numero); }
    void SetSerie(const std::string& serie) override { EnviarNFE()->SetSerie(serie); }
    // A DANFE that could not be made or sent is told, with its cause.
    void ImprimirDanfe(bool email, bool imprime, bool direto, bool) override {
        TEnvioNFe* tela = EnviarNFE();
        if (!tela->ImprimirDanfe(email, imprime, direto, 1) && !tela->FMsgErroDanfe.empty())
            plat::ShowMessage(plat::MsgKind::Warning, tela->FMsgErroDanfe);
    }
};

} // namespace

void InstalaHistoricoPrograma() {
    InstalaHistoricoCli();
    auto& v = VizinhosHistorico();
    v.MostraMemo = [](const std::string& caption, const std::string& texto) {
        if (!FDlgMemo) FDlgMemo = new TFDlgMemo();
        FDlgMemo->MostraTexto(caption, texto);
    };
    v.ConfiguraCores = [] { TFConfigCorPedidos::Executa(); };
    nfeui::InstalaEnvioNFe();
    v.EnviarNFE = []() -> TEnviarNFEHistorico* {
        static EnviarNFEHistorico tela;
        return EnviarNFE() ? &tela : nullptr;
    };
    v.LiberaEnviarNFE = [] { LiberaEnviarNFE(); };
    v.EnviaEmailNFSe = [](const std::string& codEmpresa, const std::string& numeroNFSe, const std::string& serie,
                          const std::string& numNF) {
        TClassTransmiteNFSe transmite(TConexao::get().getConexao(), codEmpresa);
        transmite.EnviarEmailNFSe("", numeroNFSe, numNF, serie);
    };
    v.ImprimeNFSe = [](const std::string& codEmpresa, const std::string& serie, const std::string& numNF,
                       const std::string& numeroNFSe) {
        TDmImprimeNFSe impressao;
        impressao.ImprimirNFSeNota(codEmpresa, "", serie, numNF, numeroNFSe);
    };
    // Receivables settlement: the history's "Liquidação Simples".
    v.CriaLiqInd = []() -> TFLiqInd* { return new liquidacao::TFLiqInd(TConexao::get().getConexao()); };
}
