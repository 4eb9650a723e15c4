// The settlement's demo: the demo receivable settled in full through the posting, in one
// transaction, and its new state read back. The receivable is put back open first, so the demo
// settles it again on every run.
#include <iostream>
#include <string>

#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "backoffice/receivables/liquidacaoindividual.h"

int DemoLiquidacao(plat::db::Connection& conexao, plat::RecordingMessageService& mensagens) {
    conexao.ExecuteDirect(
        "UPDATE OR INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, VALORDESC, VALORPAGO,"
        " SITUACAO, DT_EMISSAO, DT_VENCIMENTO) VALUES ('01', '00000001', 'DP', 'LIQDEMO01', 150, 0, 0, '1', '2025-01-02',"
        " '2025-02-02') MATCHING (CODEMPRESA, CODDOCTO)");
    TLiquidacaoIndividual liquidacao(conexao);
    TTelaLiquidacao& t = liquidacao.Tela;
    t.CodCliente = "00000001";
    t.TipoDocto = "DP";
    t.CodDocto = "LIQDEMO01";
    t.ValorDocto = 150;
    t.ValorPago = 150;
    t.Dt_Pagto = "02/02/2025";
    mensagens.Clear();
    const auto r = liquidacao.PGravaLiquidacao();
    for (const auto& m : mensagens.shown) std::cout << plat::Cp1252ToUtf8(m.text) << "\n";
    plat::db::Query q(conexao);
    q.SetSQL("SELECT SITUACAO FROM DOCUREC WHERE CODEMPRESA = '01' AND CODDOCTO = 'LIQDEMO01'");
    q.Open();
    std::cout << plat::Cp1252ToUtf8("Documento LIQDEMO01: Situacao " + plat::Trim(q.Fields(0).AsString()) +
                                    ", movimento " + liquidacao.NumOrd)
              << "\n";
    return r == TLiquidacaoIndividual::Resultado::Liquidada ? 0 : 1;
}
