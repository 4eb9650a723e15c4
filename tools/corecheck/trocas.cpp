// The exchange module's demo: goods of the demo coupon taken back through the entry screen
// offscreen, recorded with their credit, and the voucher saved as a PDF.
#include <filesystem>
#include <iostream>
#include <string>

#include "core/acessos.h"
#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/report/report.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/ui/frames.h"
#include "backoffice/exchanges/ui/gravacaotela.h"
#include "backoffice/exchanges/ui/lancamentodetrocas.h"

// Prepares a customer, an order and the exchange settings, fills the entry screen's item table
// directly and confirms it. The result comes back by two routes: MostraRelatorio turns the voucher
// into a PDF and counts its pages, while the recorded messages tell whether the exchange was
// included. Settings are written before the singletons are reset, and both happen before the
// screen is built. The return value is 0 only when both routes report success.
int DemoTrocas(plat::db::Connection& conexao) {
    auto linha = [](const std::string& s) { std::cout << plat::Cp1252ToUtf8(s) << "\n"; };
    // The customer and the order are matched by key, so a second run updates them instead of
    // adding duplicates. PARAMTROCAS is emptied first and is left with this single row.
    for (const char* sql : {
             "UPDATE OR INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000042', 'JOAO DA TROCA', 'S')"
             " MATCHING (CODCLIENTE)",
             "UPDATE OR INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO,"
             " FATURADO) VALUES ('01', '56', '00000777', '00000042', 'TODAY', 25.5, 'S')"
             " MATCHING (CODEMPRESA, TIPOPEDIDO, CODPEDIDO)",
             "DELETE FROM PARAMTROCAS",
             // The return operations of the demo database (demo.sql), so the screen still opens for its user.
             "INSERT INTO PARAMTROCAS (CODEMPRESA, GERACREDITOFINALTROCA, ABATERFINANCEIRO, EMITECOMPROVANTEDETROCA,"
             " MASCARAVALOR, PERMITEITEMSEMDOCTOORIGEM, MOVIMENTACAODEESTOQUE, CODOPERDOCTOIDENT, CODOPERDOCTONAOIDENT,"
             " QTDEPADRAODOCUMENTOS, QTDEPADRAODIASCONSULTA) VALUES ('01', 1, 0, 1, '#,##0.00', 0, 0, '700', '701', 10, 30)",
         })
        conexao.ExecuteDirect(sql);
    // Dropped after the settings change, so that objects created earlier in the process are not
    // used with the old values.
    TParametrosBO::ResetInstance();
    TTrocaBO::ResetInstance();
    GravaNivelAcessoCache("FrmLancamentoDeTrocas", "3");
    // Collects message boxes in a list instead of showing them, so nothing blocks the offscreen
    // run.
    plat::ScopedRecordingMessages mensagens;
    const std::string pdf = (std::filesystem::current_path() / "comprovante-troca.pdf").string();
    int paginas = 0;
    // The handler captures the local pdf and paginas by reference. It must therefore be removed
    // before this function returns.
    gravacaotela::MostraRelatorio() = [&](const plat::report::DisplayList& lista, const std::string& titulo) {
        plat::report::SaveToPdf(lista, pdf, titulo);
        paginas = lista.PageCount();
    };
    {
        TFrmLancamentoDeTrocas tela;
        tela.btnModoClick(1);
        tela.vClienteCredito->SetCodigo("00000042");
        struct Item {
            const char* produto;
            const char* descricao;
            double valor;
        };
        int id = 0;
        // The two values add up to the order's total: 10.125 + 15.375 = 25.5. Each line returns
        // one unit of one sold.
        for (const Item& i : {Item{"000001", "CAMISA POLO", 10.125}, Item{"000002", "CALCA JEANS", 15.375}}) {
            auto& t = tela.cdsTrocas;
            t.Append();
            // Ids run 1, 2; the increment comes before the use, and IdComp below repeats the same
            // number.
            t.FieldByName("Id").AsInteger(++id);
            t.FieldByName("Codprod").AsString(i.produto);
            t.FieldByName("Codgrade").AsString("0000");
            t.FieldByName("Descricao").AsString(i.descricao);
            t.FieldByName("Unidade").AsString("UN");
            t.FieldByName("Tipodoctoorig").AsString("56");
            t.FieldByName("Documentoorig").AsString("00000777");
            t.FieldByName("Codpedido").AsString("00000777");
            t.FieldByName("Codemporig").AsString("01");
            t.FieldByName("Cliente").AsString("00000042 - JOAO DA TROCA");
            t.FieldByName("ComDoctoOrigem").AsBoolean(true);
            t.FieldByName("Qtdetroca").AsFloat(1);
            t.FieldByName("Valor").AsFloat(i.valor);
            t.FieldByName("QtdeOriginal").AsFloat(1);
            t.FieldByName("Motivo").AsInteger(1);
            t.FieldByName("IdComp").AsInteger(id);
            t.FieldByName("ControlaSerie").AsString("N");
            t.FieldByName("ControlaLote").AsString("N");
            t.Post();
        }
        tela.btnOkClick();
    }
    gravacaotela::MostraRelatorio() = nullptr;
    bool gravou = false;
    // One message may hold several lines separated by "\r". Each is printed on its own, and the
    // success text may be in any of them.
    for (const auto& m : mensagens->shown)
        for (const auto& parte : plat::SplitString(m.text, "\r")) {
            linha(parte);
            if (parte.find("incluída com sucesso") != std::string::npos) gravou = true;
        }
    // A message without a voucher is not enough: paginas stays 0 if the report handler was not
    // called.
    if (!gravou || paginas == 0) return 1;
    linha("Comprovante: " + pdf);
    linha("Páginas: " + std::to_string(paginas));
    return 0;
}
