// The customer history frame in the program: its hosts make it, and its neighbouring screens are
// the program's own (memo dialog, colour settings, NFS-e printout). The NF-e sending screen's
// DANFE, the NFS-e e-mail and the settlement screen join when the program has them.
#include "ui/customer-satellites/historico/ui/instala.h"
#include "ui/customer-satellites/historico/vizinhos.h"
#include "nfe/ui/configcorpedidos.h"
#include "nfe/ui/dlgmemo.h"
#include "nfe/ui/imprimenfse.h"

void InstalaHistoricoPrograma() {
    InstalaHistoricoCli();
    auto& v = VizinhosHistorico();
    v.MostraMemo = [](const std::string& caption, const std::string& texto) {
        if (!FDlgMemo) FDlgMemo = new TFDlgMemo();
        FDlgMemo->MostraTexto(caption, texto);
    };
    v.ConfiguraCores = [] {
        if (!FConfigCorPedidos) FConfigCorPedidos = new TFConfigCorPedidos();
        FConfigCorPedidos->exec();
    };
    v.ImprimeNFSe = [](const std::string& codEmpresa, const std::string& serie, const std::string& numNF,
                       const std::string& numeroNFSe) {
        TDmImprimeNFSe impressao;
        impressao.ImprimirNFSeNota(codEmpresa, "", serie, numNF, numeroNFSe);
    };
}
