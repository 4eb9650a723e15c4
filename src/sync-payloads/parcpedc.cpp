/*
 * Loads an order's instalment plan from its PARCPEDC row and copies the payable instalments into
 * an upload document. The DAO builds the query text and the column names it reads back from the
 * same number helper. The plan it returns is then handed by the caller to the function that fills
 * the document.
 */
#include "sync-payloads/parcpedc.h"

#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-records/parameters/dbacesso.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/textos.h"

namespace {

// Pads to two digits, so 1 gives "01" and 24 gives "24". The select list and the reads in buscar
// must both use it, or the names would not match.
std::string Numero(int k) { return (k < 10 ? "0" : "") + plat::IntToStr(k); }

} // namespace

std::string TParcpedcDao::sqlBuscar() {
    std::string sql = "Select Parcpedc.Codempresa, Parcpedc.Tipopedido, Parcpedc.Codpedido";
    for (int k = 1; k <= TParcpedc::kParcelas; ++k) sql += ", Parcpedc.Vlrparc" + Numero(k);
    for (int k = 1; k <= TParcpedc::kParcelas; ++k) sql += ", Parcpedc.Vencparc" + Numero(k);
    return sql + " From Parcpedc Where CODEMPRESA = :CODEMPRESA And TIPOPEDIDO = :TIPOPEDIDO And CODPEDIDO = :CODPEDIDO";
}

std::unique_ptr<TParcpedc> TParcpedcDao::buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                                const std::string& codPedido) {
    plat::db::Query q(conexao_);
    q.SetSQL(sqlBuscar());
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("CODPEDIDO").AsString(codPedido);
    q.Open();
    // The key is expected to find one row at most; only the first is read.
    if (q.Eof()) return nullptr;
    auto p = std::make_unique<TParcpedc>();
    p->SetCodempresa(dbacesso::LeTexto(q, "CODEMPRESA"));
    p->SetTipopedido(dbacesso::LeTexto(q, "TIPOPEDIDO"));
    p->SetCodpedido(dbacesso::LeTexto(q, "CODPEDIDO"));
    for (int k = 1; k <= TParcpedc::kParcelas; ++k) {
        p->SetVlrparc(k, dbacesso::LeReal(q, "VLRPARC" + Numero(k)));
        p->SetVencparc(k, dbacesso::LeDataHora(q, "VENCPARC" + Numero(k)));
    }
    return p;
}

void AdicionaParcelasAvulsas(cupom::TXMLCupomType& documento, const TParcpedc& plano) {
    for (int k = 1; k <= TParcpedc::kParcelas; ++k) {
        // Written as a negation so that a NaN amount is skipped along with zeros and negatives.
        // The list is requested only after this test.
        if (!(plano.GetVlrparc(k) > 0)) continue;
        cupom::TXMLParcAvulsaJavaType* parcela = documento.Get_parcelasAvulsas()->Add();
        parcela->Set_dataVenc(textospayload::DataMeiaNoite(plano.GetVencparc(k).value));
        parcela->Set_valor(textospayload::PontoGeral(plano.GetVlrparc(k)));
    }
}
