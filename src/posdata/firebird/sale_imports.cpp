// Imported documents of a sale: the order, DAV and quotation reads with the item builder, the
// comandas, the lists of orders and DAVs that may be imported, the key of the imported order and
// the convention payments of an imported quotation.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "dav/pedidobo.h"
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/rastro.h"
#include "pos-model/registros.h"
#include "statutory/davemitidos.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

using consultas::Inteiro;
using consultas::Numero;
using consultas::Texto;

namespace {

// Gives a borrowed pointer to the closing data held by the fiscal device, or null when there is no
// device. The callers below don't own it and test it for null before reading the DAV code or
// operation type, or adding to TotalServicos.
TEncerramento* EncerramentoDispositivo() {
    TJixImp* dispositivo = ImpressoraFiscal();
    return dispositivo ? dispositivo->Encerramento : nullptr;
}

// An absent column and a NULL date both give an empty string, so the caller needs no check of its
// own. FindField is used because the column may be missing from the query. A date of 5 March 2024
// comes out as "05/03/2024".
std::string DataTextoSeHouver(plat::db::Query& q, std::string_view campo) {
    plat::db::Field* f = q.FindField(campo);
    if (!f || f->IsNull()) return std::string();
    return plat::FormatDateTime("dd/mm/yyyy", f->AsDateTime());
}

// The comanda ids of a comma-separated list; a part that is not a whole number raises.
std::vector<int> IdsComandas(const std::string& codVendas) {
    // The ids keep the order of the text, and duplicates are kept too. ListaIds and BindIds number
    // their parameters by position in this vector, so both must be given the same one.
    std::vector<int> ids;
    std::string parte;
    // Closes the part gathered so far and clears it for the next one. The fim flag marks the end
    // of the text, the one place where an empty part is accepted, and then just when no id was
    // read before it.
    auto fecha = [&](bool fim) {
        const std::string t = plat::Trim(parte);
        parte.clear();
        if (t.empty() && fim && ids.empty()) return;
        // Nine digits is the limit because 999999999 still fits a 32-bit int, so the stoi below
        // cannot overflow. A sign, a decimal point or an inner space fails the digit test and
        // raises.
        bool numero = !t.empty() && t.size() <= 9;
        for (char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) numero = false;
        if (!numero) throw plat::Exception("Comanda inválida: \"" + t + "\"");
        ids.push_back(std::stoi(t));
    };
    // Traced: "12, 7" closes "12" at the comma and " 7" at the end, giving 12 and 7 after
    // trimming. An empty text gives no ids. "12," raises, because its last part is empty while an
    // id is already present.
    for (char c : codVendas) {
        if (c == ',') fecha(false);
        else parte += c;
    }
    // The last part has no comma after it, so it must be closed here or the final id would be
    // lost.
    fecha(true);
    return ids;
}

// " IN (:PCODVENDA0, :PCODVENDA1, ...)" for the ids, bound afterwards by BindIds.
std::string ListaIds(const std::vector<int>& ids) {
    // Ids 12 and 7 give " IN (:PCODVENDA0, :PCODVENDA1)". The values stay out of the SQL text and
    // go in as parameters. An empty vector would give " IN ()", which is not valid SQL, so callers
    // return before this when there are no ids.
    std::string s = " IN (";
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? ", :PCODVENDA" : ":PCODVENDA") + std::to_string(i);
    return s + ")";
}
template <class Q>
void BindIds(Q& q, const std::vector<int>& ids) {
    // Rebuilds the parameter names by the same index rule as ListaIds. If the prefix or the
    // numbering changes in one of the two, it must change in the other.
    for (std::size_t i = 0; i < ids.size(); ++i) q.ParamByName("PCODVENDA" + std::to_string(i)).AsInteger(ids[i]);
}

} // namespace

// ---- Order and DAV import ----------------------------------------------------------------------

namespace {

// The order-type filter is left out for the configured client installation.
bool SemFiltroTipo(TDmFireBird& dm) {
    // A blank setting answers false before the company is read, so the type filter stays on.
    // Otherwise both names are trimmed and upper-cased, so stray spaces or letter case don't
    // matter. If no company data is found, the filter also stays on.
    if (plat::Trim(dm.GrupoSemFiltroTipoPedido).empty()) return false;
    std::unique_ptr<TEmpresa> empresa = dm.BuscaDadosEmpresa();
    return empresa && plat::UpperCase(plat::Trim(empresa->NomeGrupoEconomico)) ==
                          plat::UpperCase(plat::Trim(dm.GrupoSemFiltroTipoPedido));
}

} // namespace

// Reads the header of an order, applies the import checks and copies the row into a new TPedido
// owned by the caller. Null means the order was refused or not found. Refusals show their message
// here, so the caller need not show one, but with SemValidacao a missing order gives null with no
// message. Database errors are rethrown unchanged after the query is released.
std::unique_ptr<TPedido> TDmFireBird::BuscaStatusPedido(const std::string& TipoPedido, const std::string& CodPedido,
                                                        const std::string& CodEmpresa, bool SemValidacao) {
    const std::string empresa = CodEmpresa.empty() ? consultas::CodEmpresaPdv(params_) : CodEmpresa;
    // Kept in one variable because it decides both whether the type condition is in the SQL and
    // whether its parameter is bound. The two must agree, or a parameter would be bound that the
    // text lacks, or left unbound.
    const bool semTipo = SemFiltroTipo(*this);
    TFuncoesMirvano f;
    std::string sql =
        "SELECT PEDIDOC.CODEMPRESA, PEDIDOC.TIPOPEDIDO, PEDIDOC.CODPEDIDO, PEDIDOC.CODCLIENTE, PEDIDOC.DATAPEDIDO, "
        "PEDIDOC.DATAFATURA, PEDIDOC.CODVENDEDOR, PEDIDOC.CODVENDEDOR2, PEDIDOC.CODPRAZO, PEDIDOC.DESCONTOPERC, "
        "PEDIDOC.DESCONTOVLR, 0.00 AS DESCONTOTROCA, PEDIDOC.FATURADO, PEDIDOC.TIPOFRETE, PEDIDOC.FRETE, "
        "PEDIDOC.VLRACRESCIMO, PEDIDOC.TOTALPEDIDO, PEDIDOC.STATUSPEDIDO, PEDIDOC.CONFERIDO, PEDIDOC.CODIGOMIDIA, "
        "PEDIDOC.DESCCREDITO, PEDIDOC.OBSERVACAO1, PEDIDOC.OBSERVACAO, PEDIDOC.NUMCUPOM, PEDIDOC.COODAVIMPFISCAL, "
        "PEDIDOC.MAQUINA, PEDIDOC.CODPEDIDOVENDA, PEDIDOC.SISTEMAORIGEM, PEDIDOC.ID_DAVPV, PEDIDOC.TIPODAV, "
        "PEDIDOC.CODOPERIMPOSTOSPREVENDA, PEDIDOC.TOTALIMPOSTOSPREVENDA, PEDIDOC.CODTVENDA, CLIENTE.NOME, "
        "CLIENTE.CGCCPF, CASE WHEN COALESCE(PEDIDOC.DESCONTOTROCA, 0) > COALESCE(PEDIDOC.TOTALPEDIDO, 0) THEN "
        "PEDIDOC.TOTALPEDIDO ELSE COALESCE(PEDIDOC.DESCONTOTROCA, 0) END AS CREDITOTROCA, ENCEFAT.VLRCARTAO, "
        "ENCEFAT.VLRRECEBER, COALESCE(ENCEFAT.VLRCHEQUE, 0) + COALESCE(ENCEFAT.VLRCHPREDATADO, 0) AS VLRCHEQUES, "
        "ENCEFAT.VLRCONVENIO, ENCEFAT.VLRDINHEIRO, ENCEFAT.VLRFINANC "
        "FROM PEDIDOC INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = PEDIDOC.CODCLIENTE "
        "LEFT JOIN ENCEFAT ON ENCEFAT.CODEMPRESA = PEDIDOC.CODEMPRESA AND ENCEFAT.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO "
        "AND ENCEFAT.CODPEDIDO = PEDIDOC.CODPEDIDO "
        "WHERE PEDIDOC.CODEMPRESA = :PCODEMPRESA AND PEDIDOC.CODPEDIDO = :PCODPEDIDO";
    // COALESCE makes a NULL FATURADO count as 'N', since NULL <> 'X' is not true in SQL and would
    // drop the row. With UsaSistemaWeb the orders marked 'X' are let through.
    if (!params_.UsaSistemaWeb) sql += " AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'";
    if (!semTipo) sql += " AND PEDIDOC.TIPOPEDIDO = :PTIPOPEDIDO";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(sql);
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        // The order code is brought to eight positions through ZerosEsquerda, so a short typed
        // number can match the stored key. BuscaItensPedido binds its code as it receives it, so
        // pass it the CodPedido returned here rather than the typed text.
        q->ParamByName("PCODPEDIDO").AsString(f.ZerosEsquerda(CodPedido, 8));
        if (!semTipo) q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
        q->Open();
        // Blind checking of deliveries holds even when the caller skips the other checks.
        if (!q->Eof()) {
            // A separate query for the till settings, released as soon as the flag has been read.
            // The flag is copied to a bool first, because the field can't be read once the query
            // is gone.
            std::unique_ptr<plat::db::Query> p;
            CriaQuery(p);
            p->SetSQL("SELECT * FROM PARAPDV");
            p->Open();
            const bool cega = !p->Eof() && Texto(*p, "USACONFCEGAPDV") == "S";
            LiberaQuery(p);
            const std::string status = Texto(*q, "STATUSPEDIDO");
            // Statuses 09, 10, 02 and 06 are exempt from the blind check. With USACONFCEGAPDV at
            // "S", a status of "01" and CONFERIDO "N" refuses the order, while status "09" with
            // the same CONFERIDO goes on.
            if (cega && status != "09" && status != "10" && status != "02" && status != "06" &&
                Texto(*q, "CONFERIDO") == "N") {
                LiberaQuery(q);
                consultas::Alerta("Pedido não pode ser importado pois o mesmo não passou pelo controle de entregas "
                                  "ou não foi conferido.");
                return nullptr;
            }
        }
        // The checks run in order and the first that fails sets the message: not found, not
        // invoiced, internal exchange order, already imported. The not-found test must stay first,
        // since the others read fields of the current row.
        if (!SemValidacao) {
            std::string recusa;
            if (q->Eof()) {
                recusa = "Não foi possível encontrar o Pedido!";
            } else if (params_.ImportaSomentePedidoFaturado && Texto(*q, "FATURADO") != "S") {
                recusa = "O Pedido não está faturado.";
            } else if (!plat::Trim(Texto(*q, "CODPEDIDOVENDA")).empty()) {
                // An order with CODPEDIDOVENDA filled leaves by its own path because it is shown
                // through ShowMessage as a warning, unlike the texts in recusa, which go through
                // Alerta.
                LiberaQuery(q);
                plat::ShowMessage(plat::MsgKind::Warning,
                                  "O pedido informado é apenas de controle interno do sistema para a troca de "
                                  "mercadorias.");
                return nullptr;
            } else if (params_.ReimportaPedido == "N") {
                TPedidoBO& bo = TPedidoBO::get();
                // Type and code come from the row, not from the arguments, because the row may
                // have another type when the type filter is off and the argument may lack its
                // leading zeros.
                const std::string tipo = Texto(*q, "TIPOPEDIDO"), cod = Texto(*q, "CODPEDIDO");
                // Either test is enough to refuse: an order that was already imported, or one that
                // has an NF-e linked to it. They run just when ReimportaPedido is "N".
                if (bo.existePedidoImportado(empresa, tipo, cod, true) || bo.possuiNFeVinculada(empresa, tipo, cod))
                    recusa = "Pedido já importado!";
            }
            if (!recusa.empty()) {
                LiberaQuery(q);
                consultas::Alerta(recusa);
                return nullptr;
            }
        }
        // Reached with no row just when SemValidacao skipped the check above. From here on the
        // code may rely on a current row.
        if (q->Eof()) {
            LiberaQuery(q);
            return nullptr;
        }
        auto pedido = std::make_unique<TPedido>();
        TPedido& p = *pedido;
        p.CodEmpresa = Texto(*q, "CODEMPRESA");
        p.TipoPedido = Texto(*q, "TIPOPEDIDO");
        // CodPedido and Codigo get the same value, so code that reads either of them sees the
        // stored key.
        p.CodPedido = p.Codigo = Texto(*q, "CODPEDIDO");
        p.CodCliente = Texto(*q, "CODCLIENTE");
        p.Nome = Texto(*q, "NOME");
        p.cgccpf = Texto(*q, "CGCCPF");
        p.CodVendedor = Texto(*q, "CODVENDEDOR");
        p.CodVendedor2 = Texto(*q, "CODVENDEDOR2");
        p.DataPedido = DataTextoSeHouver(*q, "DATAPEDIDO");
        p.DataFatura = DataTextoSeHouver(*q, "DATAFATURA");
        p.numcupom = Texto(*q, "NUMCUPOM");
        p.coodavimpfiscal = Texto(*q, "COODAVIMPFISCAL");
        p.maquina = Texto(*q, "MAQUINA");
        p.SistemaOrigem = Texto(*q, "SISTEMAORIGEM");
        p.ID_DAVPV = Texto(*q, "ID_DAVPV");
        p.TipoDAV = Texto(*q, "TIPODAV");
        // Created for each order returned, even when the LEFT JOIN found no ENCEFAT row, so
        // readers of the payment amounts need no null test on EnceFat.
        p.EnceFat = std::make_unique<TEnceFat>();
        p.EnceFat->VlrCartao = Numero(*q, "VLRCARTAO");
        p.EnceFat->VlrReceber = Numero(*q, "VLRRECEBER");
        p.EnceFat->VlrCheques = Numero(*q, "VLRCHEQUES");
        p.EnceFat->VlrConvenio = Numero(*q, "VLRCONVENIO");
        p.EnceFat->VlrDinheiro = Numero(*q, "VLRDINHEIRO");
        p.EnceFat->VlrFinanc = Numero(*q, "VLRFINANC");
        // The freight type is stored as text and may be blank or not numeric, in which case stoi
        // throws and the type becomes 0. Writing the number back also normalises it: "02" becomes
        // "2", and the comparison with 2 below works for both.
        int tipoFrete = 0;
        try {
            tipoFrete = std::stoi(plat::Trim(Texto(*q, "TIPOFRETE")));
        } catch (const std::exception&) {
            tipoFrete = 0;
        }
        p.TIPOFRETE = std::to_string(tipoFrete);
        const double frete = Numero(*q, "FRETE");
        // In net-value mode MontaProdutoImportado prices the lines from TOTALRATEADO, and the
        // header discount and surcharge are set to zero here to go with that. Freight of type 2 is
        // the one amount still brought in.
        if (params_.ImportaPedVlrLiquido) {
            p.Acrescimo = tipoFrete == 2 ? frete : 0;
            p.Frete = tipoFrete == 2 ? frete : 0;
            p.DescontoPerc = 0;
            p.DescontoVlr = 0;
        } else {
            // For type 2 the freight is put in Acrescimo as well as in Frete. With FRETE 15 and
            // VLRACRESCIMO 5, Acrescimo is 20 and Frete is 15. Acrescimo thus already contains the
            // freight, and adding both to a total would count it twice.
            p.Acrescimo = tipoFrete == 2 ? frete + Numero(*q, "VLRACRESCIMO") : Numero(*q, "VLRACRESCIMO");
            p.Frete = tipoFrete == 2 ? frete : 0;
            p.DescontoPerc = Numero(*q, "DESCONTOPERC");
            // DESCONTOTROCA is a constant 0.00 in the SELECT, so it adds nothing to the discount.
            // The exchange amount travels apart, in CreditoTroca.
            p.DescontoVlr = Numero(*q, "DESCONTOVLR") + Numero(*q, "DESCONTOTROCA");
        }
        p.CodPrazo = Texto(*q, "CODPRAZO");
        p.TotalPedido = Numero(*q, "TOTALPEDIDO");
        p.DescCredito = Numero(*q, "DESCCREDITO");
        p.CodigoMidia = Texto(*q, "CODIGOMIDIA");
        // The SELECT caps this credit at the order total: a DESCONTOTROCA of 120 on an order of
        // 100 gives 100, and one of 30 gives 30. The credit therefore can't exceed what the order
        // is worth.
        p.CreditoTroca = Numero(*q, "CREDITOTROCA");
        p.Faturado = Texto(*q, "FATURADO");
        const std::string obs = Texto(*q, "OBSERVACAO");
        // OBSERVACAO wins and OBSERVACAO1 is the fallback when it is empty. Copy counts from 1, so
        // the first 50 characters are kept.
        p.Observacao = plat::Copy(!obs.empty() ? obs : Texto(*q, "OBSERVACAO1"), 1, 50);
        p.CodTVenda = Texto(*q, "CODTVENDA");
        p.TotalImpostosPreVenda = Numero(*q, "TOTALIMPOSTOSPREVENDA");
        p.CodOperImpostosPreVenda = Texto(*q, "CODOPERIMPOSTOSPREVENDA");
        p.StatusPedido = Texto(*q, "STATUSPEDIDO");
        p.Conferido = Texto(*q, "CONFERIDO");
        p.CodPedidoVenda = Texto(*q, "CODPEDIDOVENDA");
        LiberaQuery(q);
        return pedido;
    } catch (...) {
        // Catching everything and rethrowing with a bare throw releases the query and keeps the
        // original exception type for the caller.
        LiberaQuery(q);
        throw;
    }
}

namespace {

// Serials recorded for an order item by its item id: reserved for it, else moved by it.
int ContaSeriaisPedidoPorItem(TDmFireBird& dm, const TParamsEcf& params, const std::string& empresa,
                              const std::string& tipo, const std::string& pedido, const std::string& produto,
                              bool controla, int idItem) {
    // Without serial control on the till or on the product the count is 0 and no query is run.
    if (params.ControleSerie != "S" || !controla) return 0;
    // Both counts share this helper, so each SQL text passed in must contain the same five
    // parameters. Adding one to a single text would break the other at binding.
    auto conta = [&](const std::string& sql) {
        std::unique_ptr<plat::db::Query> q;
        dm.CriaQuery(q);
        q->SetSQL(sql);
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PTIPO").AsString(tipo);
        q->ParamByName("PDOC").AsString(pedido);
        q->ParamByName("PIDITEM").AsInteger(idItem);
        q->ParamByName("PCODPROD").AsString(produto);
        q->Open();
        const int n = q->Eof() ? 0 : Inteiro(*q, "TOTAL");
        dm.LiberaQuery(q);
        return n;
    };
    // Reservations are looked up first. In DAV mode the rows whose own movement type equals the
    // order type are left out, so they are not taken for reservations. The PTIPO marker then
    // appears twice in the text and is bound once by name.
    const int reservados = conta(
        "SELECT COUNT(*) AS TOTAL FROM CONTSER WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCRESERVA = :PTIPO AND "
        "DOCTORESERVA = :PDOC AND ID_ITEM = :PIDITEM AND CODPROD = :PCODPROD" +
        std::string(consultas::UtilizaDav(params) == 1 ? " AND TIPOMOV <> :PTIPO" : ""));
    // The movement count is a fallback, not an addition. Two reserved serials give 2 even if
    // others were moved by the same item, and with none reserved the moved ones are counted.
    if (reservados > 0) return reservados;
    return conta("SELECT COUNT(*) AS TOTAL FROM CONTSER WHERE CODEMPRESA = :PCODEMPRESA AND TIPOMOV = :PTIPO AND "
                 "DOCUMENTO = :PDOC AND ID_ITEM = :PIDITEM AND CODPROD = :PCODPROD");
}

// The lines of an earlier coupon, or of the coupon's own order or invoice, as sale products (services only when the
// till imports them). No line, or a line that cannot be built, gives no list.
std::unique_ptr<TColProdutos> ProdutosDasLinhas(TDmFireBird& dm, plat::db::Query& q, bool importaServicos) {
    // Opens the query itself, so the caller sets the SQL and parameters first and releases the
    // query afterwards. If the lines are services and the till doesn't import them, the result is
    // an empty list, not null.
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColProdutos>();
    for (; !q.Eof(); q.Next())
        if (importaServicos || Texto(q, "TIPOPROD") != "S")
            if (!dm.MontaProdutoImportado(q, *lista, Texto(q, "NUMSERIE"), false, false)) return nullptr;
    return lista;
}

} // namespace

// Builds the sale products of an order. Null means no lines, a line that could not be built, or an
// order refused for holding just services. Services are removed and their total goes to the
// closing data when the till doesn't import them. Errors come out as plat::Exception carrying the
// original text.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensPedido(const std::string& CodPedido,
                                                            const std::string& TipoPedido,
                                                            const std::string& CodCliente,
                                                            const std::string& CodEmpresa, bool SerialNoItem,
                                                            bool RecusaSoServicos, bool OpcaoLotes) {
    const std::string empresa = CodEmpresa.empty() ? consultas::CodEmpresaPdv(params_) : CodEmpresa;
    const bool semTipo = SemFiltroTipo(*this);
    std::string sql =
        "SELECT PEDIDOI.CODPEDIDO, PEDIDOI.CODPROD, PEDIDOI.CODGRADE, PEDIDOI.ALIQICM, PEDIDOI.BASEICM, "
        "PEDIDOI.ALIQISS, PEDIDOI.DESCONTOVLR, PEDIDOI.ACRESCIMOVLR, PEDIDOI.PRECOUNIT, PEDIDOI.PRECOTABELA, "
        "PEDIDOI.QUANTIDADE, PEDIDOI.UNIDADESAIDA, PEDIDOI.CODTVENDA, PEDIDOI.OPERACAO, PEDIDOI.CONTRATO, "
        "PEDIDOI.FONE, PEDIDOI.CODPROMO, PEDIDOI.TABELA, PRODUTO.CONTROLESERIE, PEDIDOI.AUTREFIDELIZACAO, "
        "PEDIDOI.TOTALRATEADO, PEDIDOI.CLAROTESTE, PRODUTO.TIPOPROD, PEDIDOI.TIPOPEDIDO, PEDIDOI.CANCELADO, "
        "PEDIDOI.ID_ITEM, PEDIDOI.CSTPIS, PEDIDOI.ALIQPIS, PEDIDOI.CSTCOFINS, PEDIDOI.ALIQCOFINS, PEDIDOI.IDSEQKIT, "
        "PEDIDOI.NUMSERIE, PRODUTO.DESCRICAO FROM PEDIDOI INNER JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD "
        "WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND PEDIDOI.CODPEDIDO = :PCODPEDIDO AND "
        "PEDIDOI.CODCLIENTE = :PCODCLIENTE";
    if (!semTipo) sql += " AND PEDIDOI.TIPOPEDIDO = :PTIPOPEDIDO";
    // The lines follow the order's own sequence, and the products are added to the list in that
    // order.
    sql += " ORDER BY PEDIDOI.SEQUENCIA";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    auto lista = std::make_unique<TColProdutos>();
    try {
        q->SetSQL(sql);
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PCODPEDIDO").AsString(CodPedido);
        q->ParamByName("PCODCLIENTE").AsString(CodCliente);
        if (!semTipo) q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
        q->Open();
        if (q->Eof()) {
            LiberaQuery(q);
            return nullptr;
        }
        while (!q->Eof()) {
            const std::string controle = Texto(*q, "CONTROLESERIE");
            // The type is read from each row because, with the type filter off, the TipoPedido
            // argument plays no part in the search.
            const std::string tipo = Texto(*q, "TIPOPEDIDO"), produto = Texto(*q, "CODPROD");
            // There are two ways to count serials. When the serial is on the item itself, the
            // count goes by product and NUMSERIE. Otherwise it goes by ID_ITEM, which keeps two
            // lines of the same product apart.
            const int seriais =
                SerialNoItem ? (params_.ControleSerie == "S" && controle == "S"
                                    ? ContaSeriesReservadasPedido(empresa, tipo, CodPedido, produto, true,
                                                                  Texto(*q, "NUMSERIE"))
                                    : 0)
                             : ContaSeriaisPedidoPorItem(*this, params_, empresa, tipo, CodPedido, produto,
                                                         controle == "S", Inteiro(*q, "ID_ITEM"));
            // A serial-controlled line enters the sale when its serial count equals its quantity:
            // quantity 3 with 2 serials is reported and skipped, and the other lines go on.
            // Cancelled lines and tills with UtilizaDavJava are not held to this.
            if (controle == "S" && Texto(*q, "CANCELADO") != "S" && !params_.UtilizaDavJava &&
                seriais != static_cast<int>(Numero(*q, "QUANTIDADE"))) {
                consultas::Informacao("A quantidade do total do produto é diferente da quantidade de seriais.");
                // The continue bypasses the Next at the end of the loop, so the cursor must move
                // here or the same row would be read forever.
                q->Next();
                continue;
            }
            // One line that can't be built ends the whole import, so the caller doesn't get a
            // partial order without knowing.
            if (!MontaProdutoImportado(*q, *lista, Texto(*q, "NUMSERIE"), SerialNoItem, OpcaoLotes)) {
                LiberaQuery(q);
                return nullptr;
            }
            q->Next();
        }
        LiberaQuery(q);
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(e.what());
    }
    TEncerramento* enc = EncerramentoDispositivo();
    // Reset before the sum below, so that importing a second order doesn't add to the services of
    // the first. It is reset even when services are imported, as the total must then be 0.
    if (enc) enc->TotalServicos = 0;
    if (params_.ImportaServicoParaCupom) return lista;
    std::vector<int> servicos;
    for (int i = 0; i < lista->Count(); ++i) {
        // The pointer is borrowed from the list and used just within this pass, before any item is
        // taken out.
        classProduto::TProduto* p = lista->GetItem(i);
        if (p->TipoProd != "S") continue;
        if (enc) enc->TotalServicos += p->GetTotalItem();
        servicos.push_back(i);
    }
    // With three lines, all of TipoProd "S", the count of services is 3 and so is Count(), so the
    // order is refused with a message. When RecusaSoServicos is false the same order gives an
    // empty list instead.
    if (RecusaSoServicos && static_cast<int>(servicos.size()) == lista->Count()) {
        consultas::Alerta("A importação de serviços não foi configurada.\rO pedido " + CodPedido +
                          " não será importado pois só contém serviços.");
        return nullptr;
    }
    if (servicos.empty()) return lista;
    auto resposta = std::make_unique<TColProdutos>();
    // Extrai takes the item out and the next one moves into its place, so the index advances just
    // past services. For product, service, product: index 0 is taken, index 0 is now the service
    // and is passed, then index 1 is taken. The result has the two products in their original
    // order, and the services are destroyed with the old list.
    for (int i = 0; i < lista->Count();) {
        if (lista->GetItem(i)->TipoProd == "S") ++i;
        else resposta->Add(lista->Extrai(i));
    }
    return resposta;
}

// Rebuilds the products of an earlier coupon from its VENDPDV lines, completed with data of the
// matching order items. Null comes back when the coupon has no lines or one can't be built.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensCupom(const std::string& CodEmpresa, const std::string& Pdv,
                                                           const std::string& Cupom) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The join rebuilds the order key from till and coupon. PDV "0012" with coupon "345678"
        // matches order "12345678": characters 3 and 4 of the till, then the six of the coupon.
        // The LEFT JOIN keeps coupon lines with no order item. The aliases, such as ALIQICMS AS
        // ALIQICM, give the names MontaProdutoImportado reads and must stay.
        q->SetSQL(
            "SELECT DISTINCT PEDIDOI.CODPEDIDO, VENDPDV.CODPROD, VENDPDV.CODGRADE, VENDPDV.ALIQICMS AS ALIQICM, "
            "VENDPDV.BASEICMS AS BASEICM, PEDIDOI.ALIQISS, VENDPDV.VLRDESC AS DESCONTOVLR, VENDPDV.VLRACRES AS "
            "ACRESCIMOVLR, VENDPDV.VLRUNIT AS PRECOUNIT, PEDIDOI.PRECOTABELA, VENDPDV.QUANTIDADE, "
            "VENDPDV.UNIDADESAIDA, PEDIDOI.CODTVENDA, PEDIDOI.OPERACAO, PEDIDOI.CONTRATO, PEDIDOI.FONE, "
            "PEDIDOI.CODPROMO, PEDIDOI.TABELA, PRODUTO.CONTROLESERIE, PEDIDOI.AUTREFIDELIZACAO, VENDPDV.TOTALITEM AS "
            "TOTALRATEADO, VENDPDV.TOTALITEMIMPRESSORA, PEDIDOI.CLAROTESTE, PRODUTO.TIPOPROD, PEDIDOI.TIPOPEDIDO, "
            "VENDPDV.CANCELADO, VENDPDV.NUMSERIE, VENDPDV.ITEM, PEDIDOI.ID_ITEM, PRODUTO.DESCRICAO "
            "FROM VENDPDV LEFT JOIN PEDIDOI ON PEDIDOI.CODEMPRESA = VENDPDV.CODEMPRESA AND "
            "SUBSTRING(VENDPDV.PDV FROM 3 FOR 2) = SUBSTRING(PEDIDOI.CODPEDIDO FROM 1 FOR 2) AND VENDPDV.CUPOM = "
            "SUBSTRING(PEDIDOI.CODPEDIDO FROM 3 FOR 6) AND PEDIDOI.CODPROD = VENDPDV.CODPROD AND PEDIDOI.CODGRADE = "
            "VENDPDV.CODGRADE AND PEDIDOI.NUMSERIE = VENDPDV.NUMSERIE "
            "INNER JOIN PRODUTO ON PRODUTO.CODPROD = VENDPDV.CODPROD "
            "WHERE VENDPDV.CODEMPRESA = :PCODEMPRESA AND VENDPDV.PDV = :PPDV AND VENDPDV.CUPOM = :PCUPOM "
            "ORDER BY VENDPDV.ITEM");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PPDV").AsString(Pdv);
        q->ParamByName("PCUPOM").AsString(Cupom);
        auto lista = ProdutosDasLinhas(*this, *q, params_.ImportaServicoParaCupom);
        LiberaQuery(q);
        return lista;
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(e.what());
    }
}

// Reads the lines of the coupon's own document under type "56", from the order tables or, with
// DaNota, from the invoice tables. Both queries go through the same builder, so they must give it
// the same column names.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensPedidoCupom(const std::string& CodEmpresa,
                                                                 const std::string& CodPedido, bool DaNota) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        if (!DaNota) {
            q->SetSQL(
                "SELECT PEDIDOI.CODPEDIDO, PEDIDOI.CODPROD, PEDIDOI.CODGRADE, PEDIDOI.ALIQICM, PEDIDOI.BASEICM, "
                "PEDIDOI.ALIQISS, PEDIDOI.DESCONTOVLR, PEDIDOI.ACRESCIMOVLR, PEDIDOI.PRECOUNIT, PEDIDOI.PRECOTABELA, "
                "PEDIDOI.QUANTIDADE, PEDIDOI.UNIDADESAIDA, PEDIDOI.CODTVENDA, PEDIDOI.OPERACAO, PEDIDOI.CONTRATO, "
                "PEDIDOI.FONE, PEDIDOI.CODPROMO, PEDIDOI.TABELA, PRODUTO.CONTROLESERIE, PEDIDOI.AUTREFIDELIZACAO, "
                "PEDIDOI.TOTALITEM AS TOTALRATEADO, PEDIDOI.CLAROTESTE, PRODUTO.TIPOPROD, PEDIDOI.TIPOPEDIDO, "
                "PEDIDOI.CANCELADO, PEDIDOI.NUMSERIE, PEDIDOI.ID_ITEM, PRODUTO.DESCRICAO FROM PEDIDOI INNER JOIN "
                "PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD WHERE PEDIDOI.CODEMPRESA = :PCODEMPRESA AND "
                "PEDIDOI.TIPOPEDIDO = :PTIPOPEDIDO AND PEDIDOI.CODPEDIDO = :PCODPEDIDO ORDER BY PEDIDOI.SEQUENCIA");
            q->ParamByName("PTIPOPEDIDO").AsString("56");
        } else {
            // The invoice table supplies no value here for several order fields, so constants fill
            // those names for the builder. CLAROTESTE 'N' makes ClaroTeste false, and the zero
            // surcharge leaves the unit price without one. There is no ORDER BY, so the line order
            // is not guaranteed.
            q->SetSQL(
                "SELECT NFSAIDI.CODPEDIDO, NFSAIDI.CODPROD, NFSAIDI.CODGRADE, NFSAIDI.ALIQICM, NFSAIDI.BASEICM, "
                "NFSAIDI.ALIQISS, NFSAIDI.DESCONTOVLR, 0 AS ACRESCIMOVLR, NFSAIDI.PRECOUNIT, 0 AS PRECOTABELA, "
                "NFSAIDI.QUANTIDADE, NFSAIDI.UNIDADESAIDA, ' ' AS CODTVENDA, '0' AS OPERACAO, ' ' AS CONTRATO, "
                "' ' AS FONE, '0' AS CODPROMO, ' ' AS TABELA, PRODUTO.CONTROLESERIE, ' ' AS AUTREFIDELIZACAO, "
                "NFSAIDI.TOTALITEM AS TOTALRATEADO, 'N' AS CLAROTESTE, PRODUTO.TIPOPROD, NFSAIDI.TIPOPEDIDO, "
                "' ' AS CANCELADO, NFSAIDI.NUMSERIE, NFSAIDI.ID_ITEM, PRODUTO.DESCRICAO FROM NFSAIDI LEFT JOIN "
                "PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND "
                "NFSAIDI.TIPOPEDIDO = :PTIPOPEDIDO AND NFSAIDI.CODPEDIDO = :PCODPEDIDO");
            q->ParamByName("PTIPOPEDIDO").AsString("56");
        }
        // These two parameters exist in both SQL texts, which is why they are bound once after the
        // branch.
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PCODPEDIDO").AsString(CodPedido);
        auto lista = ProdutosDasLinhas(*this, *q, params_.ImportaServicoParaCupom);
        LiberaQuery(q);
        return lista;
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(e.what());
    }
}

// Turns the current row of Itens into a product and adds it to Produtos. The steps depend on each
// other: the quantity is settled first from the line, then the lots, then the serials, and the
// prices are worked out after it because they multiply by it. False is returned when the product
// isn't found, and the callers then drop the whole list.
bool TDmFireBird::MontaProdutoImportado(plat::db::Query& Itens, TColProdutos& Produtos, const std::string& NumSerie,
                                        bool SerialNoItem, bool OpcaoLotes) {
    TFuncoesMirvano f;
    const std::string codProd = Texto(Itens, "CODPROD");
    const std::string grade = plat::Trim(Texto(Itens, "CODGRADE"));
    // The search code is product plus grade, unless the grade is blank or "0000", which stands for
    // no grade. Product "000123" with grade "0002" is searched as "0001230002", and with "0000" as
    // "000123".
    const std::string codigo = grade != "0000" && !grade.empty() ? codProd + grade : codProd;
    std::unique_ptr<classProduto::TProduto> p =
        BuscaProduto(codigo, true, false, true, false, Texto(Itens, "DESCRICAO"));
    if (!p) return false;
    const double quantidadeLinha = Numero(Itens, "QUANTIDADE");
    p->Quantidade = quantidadeLinha;
    // Logs the quantity at the moment of the call. It is called before and after the unit and lots
    // are applied, so the log shows whether those steps changed it.
    auto rastro = [&] {
        GravaLogNFCe("Quantidade do item " + p->CodProd + " montou produto importado: " +
                     plat::FloatToStr(p->Quantidade));
    };
    rastro();
    const std::string unidade = Texto(Itens, "UNIDADESAIDA");
    // The unit is applied just when the line names one that differs from the product's current
    // unit.
    if (!plat::Trim(unidade).empty() && plat::Trim(unidade) != p->GetUnidadeSaida())
        AplicaUnidadeProduto(*p, plat::Trim(unidade));
    p->Lotes = BuscaLotesItem(Texto(Itens, "CODPEDIDO"), p->CodProd, Inteiro(Itens, "ID_ITEM"), OpcaoLotes);
    TEncerramento* enc = EncerramentoDispositivo();
    const std::string codDav = enc ? enc->GetCodDav() : std::string();
    // The lots decide the quantity when the closing data carries a DAV code and the item has lots.
    // Without either, the line quantity stays.
    if (!codDav.empty() && p->Lotes && p->Lotes->Count() > 0)
        p->Quantidade = p->Lotes->somaQuantidade(params_.UtilizaPAFECF, codDav);
    rastro();
    // The order's own tax rates replace those of the product registration. Services take ALIQISS
    // with a full base of 100, and other products take ALIQICM with the line's BASEICM.
    if (params_.UsarIcmsPedido == "S") {
        if (p->TipoProd == "S") {
            p->Aliquota = Numero(Itens, "ALIQISS");
            p->BaseIcms = 100;
        } else {
            p->Aliquota = Numero(Itens, "ALIQICM");
            p->BaseIcms = Numero(Itens, "BASEICM");
        }
        // The rate code is looked up after Aliquota and BaseIcms are set, because the lookup
        // receives the product and must see the order's values.
        p->CodAliquota = RetornaAliquotaEcf(p.get());
        // A code of "xx" means the rate isn't registered. The line is reported and left out, but
        // true is returned, so the callers go on with the remaining lines instead of dropping the
        // list.
        if (p->CodAliquota == "xx") {
            consultas::Alerta("Alíquota " + plat::FloatToStr(p->Aliquota) + "-" + p->TipoAliquota +
                              "  não Cadastrada!!!");
            return true;
        }
    }
    p->CodTVenda = Texto(Itens, "CODTVENDA");
    p->Operacao = Inteiro(Itens, "OPERACAO");
    p->ClaroTeste = Texto(Itens, "CLAROTESTE") == "S";
    // With SerialNoItem the serial comes from the line and one TSerial is added even if the number
    // is blank. Otherwise the serials are read by item id and their count, when above zero,
    // replaces the quantity.
    if (SerialNoItem) {
        if (!p->Seriais) p->Seriais = std::make_unique<TColSerial>();
        auto serial = std::make_unique<TSerial>();
        if (!plat::Trim(NumSerie).empty()) {
            // A line that carries a serial number stands for one unit, whatever quantity it
            // records.
            p->Quantidade = 1;
            serial->SetNumero(plat::Trim(NumSerie));
            serial->Contrato = Texto(Itens, "CONTRATO");
            serial->Telefone = Texto(Itens, "FONE");
            serial->AutorizacaoFidelidade = Texto(Itens, "AUTREFIDELIZACAO");
        } else {
            p->Quantidade = f.AjustaQuantidade(quantidadeLinha);
            // Without a serial number, contract and phone are still kept for products with either
            // code mark or with no serial control, so those data aren't lost.
            if (p->CodigoContemMarca1() || p->CodigoContemMarca2() || p->ControleSerie == "N") {
                serial->Contrato = Texto(Itens, "CONTRATO");
                serial->Telefone = Texto(Itens, "FONE");
            }
        }
        p->Seriais->adicionar(std::move(serial));
    } else {
        p->Seriais = BuscaSeriesItemPedido(Texto(Itens, "TIPOPEDIDO"), Texto(Itens, "CODPEDIDO"),
                                           Inteiro(Itens, "ID_ITEM"), p->CodProd);
        if (p->Seriais && p->Seriais->Count() > 0) p->Quantidade = p->Seriais->Count();
    }
    p->Tabela = Texto(Itens, "TABELA");
    p->CodPromo = Inteiro(Itens, "CODPROMO");
    const double precoUnit = Numero(Itens, "PRECOUNIT"), precoTabela = Numero(Itens, "PRECOTABELA");
    // Three ways to price, tried in order: net value from the apportioned total, table price with
    // the difference as discount, and unit price with the line's own discount and surcharge.
    if (params_.ImportaPedVlrLiquido) {
        const double total = f.Arredonda(params_.DecimaisValor, Numero(Itens, "TOTALRATEADO"));
        // Divides by the line quantity, not by the one the serials or lots may have set, since the
        // total belongs to the line. A total of 100 for 4 units gives 25. A zero quantity gives 0
        // without dividing.
        double unitario = quantidadeLinha != 0 ? f.AjustaValorUnitario(total / quantidadeLinha) : 0;
        // A zero unit price becomes one cent, so the product doesn't enter the sale with no price.
        if (unitario == 0) unitario = 0.01;
        p->PrecoUnit = unitario;
        p->PrecoLiquido = unitario;
    } else if (params_.UsaSistemaWeb && f.AjustaValorUnitario(precoTabela) > 0) {
        p->PrecoUnit = f.AjustaValorUnitario(precoTabela);
        // The discount is the gap between table and order price for the whole quantity. With table
        // price 10, unit price 8 and 3 units it is 6, and the net price becomes 10 - 6 / 3 = 8.
        // The test after it keeps the discount from going negative when the order price is above
        // the table price.
        double desconto = f.AjustaDecimais(2, (p->PrecoUnit - f.AjustaValorUnitario(precoUnit)) * p->Quantidade);
        if (desconto < 0) desconto = 0;
        p->DescontoVlr = desconto;
        p->PrecoLiquido = p->Quantidade != 0 ? p->PrecoUnit - desconto / p->Quantidade : p->PrecoUnit;
    } else {
        p->PrecoUnit = f.AjustaValorUnitario(precoUnit);
        // The row holds discount and surcharge per unit. The net price takes them as they are,
        // while the product's two fields hold them for the whole quantity. With unit price 10,
        // surcharge 1, discount 2 and 3 units: net 9, DescontoVlr 6, AcrescimoVlr 3.
        p->PrecoLiquido = Numero(Itens, "ACRESCIMOVLR") - Numero(Itens, "DESCONTOVLR") + precoUnit;
        p->DescontoVlr = p->Quantidade * Numero(Itens, "DESCONTOVLR");
        p->AcrescimoVlr = p->Quantidade * Numero(Itens, "ACRESCIMOVLR");
    }
    // The kit components are read from the order, not from the registration alone, so the
    // document's code is passed along with the product.
    if (VerificaKit(p->CodProd)) p->Kit = BuscaComponentesKitPedido(p->CodProd, Texto(Itens, "CODPEDIDO"));
    if (params_.ImportaPedido == "S") p->CanceladoPedido = Texto(Itens, "CANCELADO") == "S";
    if (params_.UtilizaDavJava && !params_.UsaNFCe && !params_.UsaNFSe && !consultas::Nulo(Itens, "TOTALITEMIMPRESSORA"))
        p->TotalItemImpressora = Numero(Itens, "TOTALITEMIMPRESSORA");
    if (!consultas::Nulo(Itens, "ID_ITEM")) p->Item = Inteiro(Itens, "ID_ITEM");
    // Of the queries here that feed this builder, the one in BuscaItensPedido brings IDSEQKIT, so
    // the column is tested before it is read.
    if (Itens.FindField("IDSEQKIT")) p->IdSeqKit = Inteiro(Itens, "IDSEQKIT");
    // The operation type fills the CFOP just when the product has none. It comes last because
    // GetCfop receives the product and should see it complete.
    if (plat::Trim(p->Cfop).empty() && enc && enc->TipoOperacao) p->Cfop = enc->TipoOperacao->GetCfop(*p);
    // Ownership passes to the list, so p is null from here on and must not be used.
    Produtos.Add(std::move(p));
    return true;
}

// ---- Quotation import ---------------------------------------------------------------------------

bool TDmFireBird::ExisteCampo(const std::string& Tabela, const std::string& Campo) {
    // Asks the Firebird catalogue whether a table has a column, so that a query can adapt to
    // databases with and without it.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT COUNT(*) AS TOTAL FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_FIELDS.RDB$RELATION_NAME = "
              ":PTABELA AND RDB$RELATION_FIELDS.RDB$FIELD_NAME = :PCAMPO");
    // Firebird stores unquoted names in upper case, so "Orcitem" must be searched as "ORCITEM" or
    // nothing would be found.
    q->ParamByName("PTABELA").AsString(plat::UpperCase(Tabela));
    q->ParamByName("PCAMPO").AsString(plat::UpperCase(Campo));
    q->Open();
    const bool existe = !q->Eof() && Inteiro(*q, "TOTAL") > 0;
    LiberaQuery(q);
    return existe;
}

// Reads the header of a quotation, from PEDIDOC in DAV mode or from ORCCABE otherwise, and copies
// it to a new TOrcamento owned by the caller. Both queries use the same column names, so the code
// after them works for either. A refusal shows its message and gives null, and database errors are
// rethrown unchanged.
std::unique_ptr<TOrcamento> TDmFireBird::BuscaOrcamento(const std::string& CodOrc, const std::string& CodEmpresa) {
    const std::string empresa = CodEmpresa.empty() ? consultas::CodEmpresaPdv(params_) : CodEmpresa;
    const bool dav = consultas::UtilizaDav(params_) == 1;
    TFuncoesMirvano f;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        // The constants and CASTs stand in for columns that the DAV query doesn't take from
        // PEDIDOC. The quotation may be found by DAV id or by order code, and the same value is
        // bound to both. An expired one isn't returned, while one without a validity date is.
        if (dav) {
            std::string sql =
                "SELECT PEDIDOC.CODEMPRESA, PEDIDOC.CODPEDIDO AS CODORC, PEDIDOC.CODCLIENTE, CLIENTE.NOME AS "
                "NOMECLIENTE, PEDIDOC.CODVENDEDOR, PEDIDOC.DATAPEDIDO AS DATAORCAMENTO, PEDIDOC.DESCONTOVLR AS "
                "DESCONTOVALOR, PEDIDOC.DESCONTOPERC, 0 AS DESCONTODEVOL, PEDIDOC.FRETE, 0 AS TAXASERVICO, "
                "PEDIDOC.OBSERVACAO, PEDIDOC.CODPRAZO, CAST(NULL AS VARCHAR(3)) AS CODPRAZO2, "
                "CAST(NULL AS VARCHAR(20)) AS CODIGOFEED, PEDIDOC.TOTALPEDIDO AS TOTALORCAMENTO, "
                "CAST(NULL AS VARCHAR(3)) AS CODFORMA, 'N' AS CANCELADO, PEDIDOC.CODTVENDA, 0 AS TOTALDESCITENS, "
                "PEDIDOC.TOTALIMPOSTOSPREVENDA, PEDIDOC.ID_DAVPV FROM PEDIDOC LEFT JOIN CLIENTE ON "
                "CLIENTE.CODCLIENTE = PEDIDOC.CODCLIENTE WHERE PEDIDOC.CODEMPRESA = :PCODEMPRESA AND "
                "COALESCE(PEDIDOC.TIPODAV, '') = 'O' AND (PEDIDOC.ID_DAVPV = :PID_DAVPV OR PEDIDOC.CODPEDIDO = "
                ":PID_DAVPV) AND (PEDIDOC.DTVALIDADEDOCTO IS NULL OR PEDIDOC.DTVALIDADEDOCTO >= :PDATAMOVIMENTO) "
                "AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'";
            // Unless closed quotations may be imported, one that another order already names as
            // its origin is left out. The query then finds nothing, and the second query below
            // explains why.
            if (params_.ImpOrcFechado != "S")
                sql += " AND NOT EXISTS (SELECT 1 FROM PEDIDOC P2 WHERE P2.CODEMPRESAORC = PEDIDOC.CODEMPRESA AND "
                       "P2.CODORC = PEDIDOC.CODPEDIDO)";
            q->SetSQL(sql);
            q->ParamByName("PID_DAVPV").AsString(f.ZerosEsquerda(CodOrc, 8));
            q->ParamByName("PDATAMOVIMENTO").AsDate(consultas::DataMovimento());
        } else {
            // The INNER JOIN means a quotation without items isn't found. GROUP BY brings the
            // joined items back to one row per quotation, so a column added to the SELECT must be
            // added to the grouping too.
            q->SetSQL(
                "SELECT ORCCABE.CODEMPRESA, ORCCABE.CODORC, ORCCABE.CODCLIENTE, ORCCABE.NOMECLIENTE, "
                "ORCCABE.CODVENDEDOR, ORCCABE.DATAORCAMENTO, ORCCABE.DESCONTOVALOR, ORCCABE.DESCONTOPERC, "
                "ORCCABE.DESCONTODEVOL, ORCCABE.FRETE, ORCCABE.TAXASERVICO, ORCCABE.OBSERVACAO, ORCCABE.CODPRAZO, "
                "ORCCABE.CODPRAZO2, ORCCABE.CODIGOFEED, ORCCABE.TOTALORCAMENTO, ORCCABE.CODFORMA, ORCCABE.CANCELADO, "
                "ORCCABE.CODTVENDA, SUM(ORCITEM.DESCONTOVLR) AS TOTALDESCITENS, 0 AS TOTALIMPOSTOSPREVENDA "
                "FROM ORCCABE INNER JOIN ORCITEM ON ORCITEM.CODEMPRESA = ORCCABE.CODEMPRESA AND ORCITEM.CODORC = "
                "ORCCABE.CODORC WHERE ORCCABE.CODEMPRESA = :PCODEMPRESA AND ORCCABE.CODORC = :PCODORC GROUP BY "
                "ORCCABE.CODEMPRESA, ORCCABE.CODORC, ORCCABE.CODCLIENTE, ORCCABE.NOMECLIENTE, ORCCABE.CODVENDEDOR, "
                "ORCCABE.DATAORCAMENTO, ORCCABE.DESCONTOVALOR, ORCCABE.DESCONTOPERC, ORCCABE.DESCONTODEVOL, "
                "ORCCABE.FRETE, ORCCABE.TAXASERVICO, ORCCABE.OBSERVACAO, ORCCABE.CODPRAZO, ORCCABE.CODPRAZO2, "
                "ORCCABE.CODIGOFEED, ORCCABE.TOTALORCAMENTO, ORCCABE.CODFORMA, ORCCABE.CANCELADO, ORCCABE.CODTVENDA");
            q->ParamByName("PCODORC").AsString(f.ZerosEsquerda(CodOrc, 8));
        }
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->Open();
        std::string recusa;
        if (q->Eof()) {
            recusa = "Não foi possível encontrar o orçamento!";
            if (dav) {
                // In DAV mode an empty result may mean that the quotation was already used. An
                // order that points back to it turns the general message into one naming that
                // order, its type and its branch.
                std::unique_ptr<plat::db::Query> p;
                CriaQuery(p);
                p->SetSQL("SELECT * FROM PEDIDOC WHERE PEDIDOC.CODEMPRESAORC = :CODEMPRESAORC AND PEDIDOC.CODORC = "
                          ":CODORC");
                p->ParamByName("CODEMPRESAORC").AsString(empresa);
                p->ParamByName("CODORC").AsString(f.ZerosEsquerda(CodOrc, 8));
                p->Open();
                if (!p->Eof())
                    recusa = "O orçamento já foi importado anteriormente pelo pedido " + Texto(*p, "CODPEDIDO") +
                             ", tipo " + Texto(*p, "TIPOPEDIDO") + ", filial " + Texto(*p, "CODEMPRESA") + ".";
                LiberaQuery(p);
            }
        } else if (Texto(*q, "CANCELADO") == "S") {
            recusa = "Este orçamento está cancelado!";
        } else if (params_.ImpOrcFechado == "N" && !params_.CodigoFeed1.empty() &&
                   Texto(*q, "CODIGOFEED") == params_.CodigoFeed1) {
            // A till without a feed code marks no quotation, so it finds none marked.
            recusa = "Este orçamento já foi importado!";
        } else if (!params_.CodigoFeedEcf.empty() && params_.CodigoFeedEcf != Texto(*q, "CODIGOFEED")) {
            recusa = "Orçamento não habilitado para gerar ECF";
        }
        // The query is released before the message is shown, so it isn't held open while the
        // message is on screen.
        if (!recusa.empty()) {
            LiberaQuery(q);
            consultas::Alerta(recusa);
            return nullptr;
        }
        auto o = std::make_unique<TOrcamento>();
        o->CodEmpresa = Texto(*q, "CODEMPRESA");
        o->Codigo = Texto(*q, "CODORC");
        o->CodCliente = Texto(*q, "CODCLIENTE");
        o->NomeCliente = Texto(*q, "NOMECLIENTE");
        o->CodVendedor = Texto(*q, "CODVENDEDOR");
        o->Data = DataTextoSeHouver(*q, "DATAORCAMENTO");
        // Despite its name, Valor holds discounts: the quotation's own plus the one for returns.
        // With 10 and 5 it is 15. The amount of the quotation is in TotalOrcamento.
        o->Valor = Numero(*q, "DESCONTOVALOR") + Numero(*q, "DESCONTODEVOL");
        o->DescontoPerc = Numero(*q, "DESCONTOPERC");
        o->TaxaServico = Numero(*q, "TAXASERVICO");
        o->Frete = Numero(*q, "FRETE");
        o->TotalOrcamento = Numero(*q, "TOTALORCAMENTO");
        o->CodPrazo = Texto(*q, "CODPRAZO");
        o->CodPrazo2 = Texto(*q, "CODPRAZO2");
        o->Observacao = plat::Copy(Texto(*q, "OBSERVACAO"), 1, 50);
        o->CodForma = Texto(*q, "CODFORMA");
        o->Cancelado = Texto(*q, "CANCELADO");
        o->CodTVenda = Texto(*q, "CODTVENDA");
        if (q->FindField("CODTVENDA")) o->CodTVenda2 = Texto(*q, "CODTVENDA");
        o->TotalImpostosPreVenda = Numero(*q, "TOTALIMPOSTOSPREVENDA");
        // IdDavPv is filled just in DAV mode, and CarregaConveniosOrcamento searches by it in that
        // same mode.
        if (dav) {
            o->Inteiro = 2;
            o->IdDavPv = Texto(*q, "ID_DAVPV");
        }
        LiberaQuery(q);
        return o;
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
}

// Builds the products of a quotation. Unlike the order reads, it has no use for
// MontaProdutoImportado, and an error is shown to the user and gives null instead of being raised.
// Null also means no lines or no line accepted. CodOrc is bound as given, so pass the Codigo
// returned by BuscaOrcamento.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensOrcamento(const std::string& CodOrc,
                                                               const std::string& CodEmpresa) {
    const std::string empresa = CodEmpresa.empty() ? consultas::CodEmpresaPdv(params_) : CodEmpresa;
    TFuncoesMirvano f;
    std::unique_ptr<TColProdutos> lista;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        if (consultas::UtilizaDav(params_) == 1) {
            q->SetSQL("SELECT PEDIDOI.CODPROD, PEDIDOI.PRECOUNIT, PEDIDOI.QUANTIDADE, PEDIDOI.DESCONTOVLR, "
                      "PEDIDOI.CODGRADE, PEDIDOI.UNIDADESAIDA, PRODUTO.CONTROLESERIE, PEDIDOI.ACRESCIMOVLR FROM "
                      "PEDIDOI INNER JOIN PRODUTO ON PRODUTO.CODPROD = PEDIDOI.CODPROD WHERE PEDIDOI.CODEMPRESA = "
                      ":PCODEMPRESA AND PEDIDOI.TIPOPEDIDO = '55' AND PEDIDOI.CODPEDIDO = :CODPEDIDO AND "
                      "COALESCE(PEDIDOI.CANCELADO, 'N') <> 'S' ORDER BY PEDIDOI.SEQUENCIA");
            q->ParamByName("CODPEDIDO").AsString(CodOrc);
        } else {
            // When ORCITEM has no unit column, the unit of the product registration is used under
            // the same name. The inserted text is one of two fixed names, so no outside value
            // enters the SQL.
            const std::string unidade =
                ExisteCampo("Orcitem", "UnidadeSaida") ? "ORCITEM.UNIDADESAIDA" : "PRODUTO.UNIDADESAIDA";
            q->SetSQL("SELECT ORCITEM.CODPROD, ORCITEM.PRECOUNIT, ORCITEM.QUANTIDADE, ORCITEM.DESCONTOVLR, "
                      "ORCITEM.CODGRADE, " + unidade + " AS UNIDADESAIDA, PRODUTO.CONTROLESERIE, 0 AS ACRESCIMOVLR "
                      "FROM ORCITEM INNER JOIN PRODUTO ON PRODUTO.CODPROD = ORCITEM.CODPROD WHERE ORCITEM.CODEMPRESA "
                      "= :PCODEMPRESA AND ORCITEM.CODORC = :PCODORC");
            q->ParamByName("PCODORC").AsString(CodOrc);
        }
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->Open();
        if (q->Eof()) {
            LiberaQuery(q);
            return nullptr;
        }
        const bool temGrade = q->FindField("CODGRADE") != nullptr;
        while (!q->Eof()) {
            const double quantidadeLinha = Numero(*q, "QUANTIDADE");
            // A serial-controlled line is split into products of one unit, so that each can take
            // its own serial. Quantity 3 gives three products with Quantidade 1, while an
            // uncontrolled line of 2.5 gives a single product with 2.5.
            const int n = Texto(*q, "CONTROLESERIE") == "S" ? static_cast<int>(quantidadeLinha) : 1;
            const std::string grade = temGrade ? plat::Trim(Texto(*q, "CODGRADE")) : std::string();
            const std::string codigo =
                !grade.empty() && grade != "0000" ? Texto(*q, "CODPROD") + grade : Texto(*q, "CODPROD");
            for (int u = 0; u < n; ++u) {
                std::unique_ptr<classProduto::TProduto> p = BuscaProduto(codigo, false, false, true, false, "");
                // A product that isn't found is passed over and the rest of the quotation goes on.
                if (!p) continue;
                const double precoUnit = Numero(*q, "PRECOUNIT"), desconto = Numero(*q, "DESCONTOVLR"),
                             acrescimo = Numero(*q, "ACRESCIMOVLR");
                p->PrecoUnit = f.AjustaValorUnitario(precoUnit);
                p->Quantidade = n == 1 ? f.AjustaQuantidade(quantidadeLinha) : 1;
                // The line's discount and surcharge are per unit and become totals here: 1.50 on 2
                // units gives 3.00. The quantity must therefore be set first.
                p->DescontoVlr = f.AjustaDecimais(2, p->Quantidade * desconto);
                p->AcrescimoVlr = f.AjustaDecimais(2, p->Quantidade * acrescimo);
                // DescontoVlr is per unit, as the discount above reads it.
                p->PrecoLiquido = precoUnit - desconto;
                const std::string unidade = plat::Trim(Texto(*q, "UNIDADESAIDA"));
                if (!unidade.empty() && unidade != p->GetUnidadeSaida()) AplicaUnidadeProduto(*p, unidade);
                // The unit is applied before the stock check, so the check receives the product as
                // it will be sold. A product without stock is reported and left out, and the
                // others stay.
                if (ValidaEstoqueProduto(p.get())) {
                    if (VerificaKit(p->CodProd)) p->Kit = BuscaComponentesKitPedido(p->CodProd, CodOrc);
                    // The list is created with the first accepted product, which is why null, not
                    // an empty list, means that none was accepted.
                    if (!lista) lista = std::make_unique<TColProdutos>();
                    lista->Add(std::move(p));
                } else {
                    consultas::Alerta("O Produto " + p->CodProd + " - " + p->Descricao +
                                      "\rnão possui estoque suficiente!");
                }
            }
            q->Next();
        }
        LiberaQuery(q);
    } catch (const std::exception& e) {
        LiberaQuery(q);
        consultas::Alerta(std::string("Não Foi Possível Importar o Orçamento : \r") + e.what());
        return nullptr;
    }
    // Services leave the list when the till doesn't import them, and their value is added to the
    // closing total. If the quotation held just services, the list returned is empty but not null.
    if (!params_.ImportaServicoParaCupom && lista && lista->Count() > 0) {
        TEncerramento* enc = EncerramentoDispositivo();
        for (int i = 0; i < lista->Count();) {
            classProduto::TProduto* p = lista->GetItem(i);
            if (p->TipoProd != "S") {
                ++i;
                continue;
            }
            // The total is read before Extrai, because the item is destroyed when the extracted
            // pointer is discarded. The index stays where it is, as the next item moves into its
            // place.
            if (enc) enc->TotalServicos += p->GetTotalItem();
            lista->Extrai(i);
        }
    }
    return lista;
}

// ---- Comandas ---------------------------------------------------------------------------------

std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaComandas(const std::string& CodEmpresa, int Fechamento) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // The total is the sum of quantity times price: 2 at 5.00 plus 1 at 3.50 gives 13.50. The
    // INNER JOIN leaves out comandas without items.
    lista->SetCommandText(
        "SELECT C.CODVENDA, C.REFERENCIA, C.DT_VENDA, C.DT_HORAINI, C.FECHAMENTO, "
        "SUM(I.QUANTIDADE * I.PRECOUNIT) AS TOTALCOMANDA FROM COMANDAC C INNER JOIN COMANDAI I ON I.CODEMPRESA = "
        "C.CODEMPRESA AND I.CODVENDA = C.CODVENDA WHERE C.CODEMPRESA = :PCODEMPRESA AND C.FECHAMENTO = "
        ":PFECHAMENTO GROUP BY C.CODVENDA, C.REFERENCIA, C.DT_VENDA, C.DT_HORAINI, C.FECHAMENTO ORDER BY "
        "C.REFERENCIA");
    lista->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    lista->ParamByName("PFECHAMENTO").AsInteger(Fechamento);
    // The dataset is returned already open, and the caller owns it.
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsComandas(const std::string& CodEmpresa, int Fechamento) {
    // Ownership of the open list passes to the data source made from it.
    return consultas::Fonte(ListaComandas(CodEmpresa, Fechamento));
}

std::string TDmFireBird::SqlComandaAbertaReferencia() const {
    // The caller binds PREFERENCIA. FECHAMENTO = 0 selects open comandas, the state that
    // FechaComandas ends by writing 1 and ReabreComandasCupom restores.
    return "SELECT C.CODVENDA, C.REFERENCIA, C.DT_VENDA, C.DT_HORAINI, C.DT_HORAFIM, C.NUMCUPOM, C.FECHAMENTO, "
           "SUM(I.QUANTIDADE * I.PRECOUNIT) AS TOTALCOMANDA FROM COMANDAC C INNER JOIN COMANDAI I ON I.CODEMPRESA = "
           "C.CODEMPRESA AND I.CODVENDA = C.CODVENDA WHERE C.REFERENCIA = :PREFERENCIA AND C.FECHAMENTO = 0 "
           "GROUP BY C.CODVENDA, C.REFERENCIA, C.DT_VENDA, C.DT_HORAINI, C.DT_HORAFIM, C.NUMCUPOM, C.FECHAMENTO";
}

// Adds the items of the given comandas to the products of the current sale. An empty list does
// nothing. A bad id, an unknown product or a database error is raised with the comanda message in
// front of the original text.
void TDmFireBird::CarregaItensComandas(const std::string& CodVendas) {
    std::unique_ptr<plat::db::Query> q;
    try {
        const std::vector<int> ids = IdsComandas(CodVendas);
        // Leaves before a query is created, which also keeps ListaIds from building an empty IN.
        if (ids.empty()) return;
        CriaQuery(q);
        q->SetSQL("SELECT * FROM COMANDAI WHERE CODEMPRESA = :PCODEMPRESA AND CODVENDA" + ListaIds(ids));
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        BindIds(*q, ids);
        q->Open();
        while (!q->Eof()) {
            const std::string codigo = Texto(*q, "CODPROD");
            std::unique_ptr<classProduto::TProduto> p = BuscaProduto(codigo, true, false, false, false, "");
            if (!p) throw plat::Exception("Produto " + codigo + " Não Encontrado");
            p->Quantidade = Numero(*q, "QUANTIDADE");
            p->CodGrade = Texto(*q, "CODGRADE");
            // Read after CodGrade is set, since GetCodGrade is used to find the description.
            p->DescricaoGrade = BuscaDescricaoGrade(p->CodProd, p->GetCodGrade());
            p->PrecoUnit = Numero(*q, "PRECOUNIT");
            ColProdutos().Add(std::move(p));
            q->Next();
        }
        LiberaQuery(q);
    } catch (const std::exception& e) {
        // The ids are read before the query exists, so an invalid list arrives here with q still
        // null, and the test is needed.
        if (q) LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao buscar itens da comanda.") + e.what());
    }
}

// Closes the given comandas and records the coupon number on them. That number is what
// ReabreComandasCupom later searches by, so it must be the coupon that bills them.
void TDmFireBird::FechaComandas(const std::string& CodVendas) {
    std::unique_ptr<plat::db::Query> q;
    try {
        const std::vector<int> ids = IdsComandas(CodVendas);
        if (ids.empty()) return;
        TJixImp* dispositivo = ImpressoraFiscal();
        CriaQuery(q);
        q->SetSQL("UPDATE COMANDAC C SET C.NUMCUPOM = :PNUMCUPOM, C.DT_HORAFIM = :PDT_HORAFIM, C.FECHAMENTO = 1 "
                  "WHERE C.CODEMPRESA = :PCODEMP AND C.CODVENDA" + ListaIds(ids));
        q->ParamByName("PNUMCUPOM").AsString(dispositivo ? dispositivo->getNumeroCupom() : std::string());
        // AgoraEntrega, when set, replaces the system clock, so the closing time can be supplied
        // from outside.
        q->ParamByName("PDT_HORAFIM").AsDateTime(AgoraEntrega ? AgoraEntrega() : plat::Now());
        q->ParamByName("PCODEMP").AsString(consultas::CodEmpresaPdv(params_));
        BindIds(*q, ids);
        q->ExecSQL();
        LiberaQuery(q);
    } catch (const std::exception& e) {
        if (q) LiberaQuery(q);
        throw plat::Exception(std::string("Erro ao gravar fechamento da comanda.") + e.what());
    }
}

// Undoes FechaComandas for the current coupon: number and end time go back to NULL and the state
// to 0. The comandas are found by the number the device reports now, so call it before the device
// moves on to another coupon.
void TDmFireBird::ReabreComandasCupom() {
    TJixImp* dispositivo = ImpressoraFiscal();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("UPDATE COMANDAC C SET C.NUMCUPOM = NULL, C.DT_HORAFIM = NULL, C.FECHAMENTO = 0 WHERE C.NUMCUPOM = "
                  ":PNUMCUPOM AND C.CODEMPRESA = :PCODEMPRESA");
        q->ParamByName("PNUMCUPOM").AsString(dispositivo ? dispositivo->getNumeroCupom() : std::string());
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// ---- Lists of orders and DAVs to import --------------------------------------------------------

std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaPedidosImportacao(const std::string& DataIni,
                                                                              const std::string& DataFim,
                                                                              bool SomaFrete,
                                                                              const std::string& TipoPedido,
                                                                              const std::string& CodEmpresa,
                                                                              const std::string& CodCliente) {
    // This is the text of a date field left blank on screen. A blank start means the day before
    // the movement date and a blank end means the movement date itself. With a movement date of 10
    // March, two blank fields list 9 and 10 March, as BETWEEN includes both ends.
    const std::string mascara = "  /  /    ";
    const plat::TDateTime movimento = consultas::DataMovimento();
    const plat::TDateTime inicio = DataIni == mascara ? plat::IncDay(movimento, -1) : plat::StrToDate(DataIni);
    const plat::TDateTime fim = DataFim == mascara ? movimento : plat::StrToDate(DataFim);
    const std::string empresa = CodEmpresa.empty() ? consultas::CodEmpresaPdv(params_) : CodEmpresa;
    const bool semTipo = SemFiltroTipo(*this);
    std::string sql = "SELECT " +
                      std::string(params_.UtilizaPAFECF ? "PC.ID_DAVPV AS CODPEDIDO" : "PC.CODPEDIDO") + ", ";
    // Freight is added just for type 2, the same type BuscaStatusPedido charges. An order of 100
    // with freight 15 shows 115 for type 2 and 100 for the others.
    sql += SomaFrete ? "CASE WHEN PC.TIPOFRETE = '2' THEN CAST(PC.TOTALPEDIDO AS NUMERIC(15,2)) + "
                       "COALESCE(PC.FRETE, 0) ELSE CAST(PC.TOTALPEDIDO AS NUMERIC(15,2)) END AS TOTALPEDIDO"
                     : "CAST(PC.TOTALPEDIDO AS NUMERIC(15,2)) AS TOTALPEDIDO";
    // CODPEDIDOIMPORTADO is written on the order that resulted from an import and names its
    // source. Requiring it blank leaves out the orders that were themselves born from an import.
    sql += ", PC.DATAPEDIDO, CLIENTE.NOME FROM PEDIDOC PC INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = PC.CODCLIENTE "
           "WHERE PC.CODEMPRESA = :PCODEMPRESA AND PC.DATAPEDIDO BETWEEN :PDATAINI AND :PDATAFIM AND "
           "(PC.CODPEDIDOIMPORTADO = '' OR PC.CODPEDIDOIMPORTADO IS NULL)";
    if (!semTipo) sql += " AND PC.TIPOPEDIDO = :PTIPOPEDIDO";
    if (!CodCliente.empty()) sql += " AND PC.CODCLIENTE = :PCODCLIENTE";
    if (params_.ImportaSomentePedidoFaturado && !params_.UtilizaPAFECF)
        sql += " AND PC.FATURADO = 'S'";
    else if (!params_.UsaSistemaWeb)
        sql += " AND COALESCE(PC.FATURADO, 'N') <> 'X'";
    // The IS NULL part is needed because a NULL status compared with '02' is not true, and orders
    // without a status would vanish from the list.
    if (params_.ReimportaPedido == "N") sql += " AND (PC.STATUSPEDIDO <> '02' OR PC.STATUSPEDIDO IS NULL)";
    sql += " ORDER BY PC.CODPEDIDO DESC";
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(sql);
    lista->ParamByName("PCODEMPRESA").AsString(empresa);
    lista->ParamByName("PDATAINI").AsDate(inicio);
    lista->ParamByName("PDATAFIM").AsDate(fim);
    // The optional parameters are bound under the same conditions that added them to the SQL.
    // Change both places together.
    if (!semTipo) lista->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
    if (!CodCliente.empty()) lista->ParamByName("PCODCLIENTE").AsString(CodCliente);
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPedidosImportacao(const std::string& DataIni,
                                                                        const std::string& DataFim, bool SomaFrete,
                                                                        const std::string& TipoPedido,
                                                                        const std::string& CodEmpresa,
                                                                        const std::string& CodCliente) {
    return consultas::Fonte(ListaPedidosImportacao(DataIni, DataFim, SomaFrete, TipoPedido, CodEmpresa, CodCliente));
}

// Lists the DAVs, other than quotations, that may still be imported. The SQL grows with the
// filters given, and the parameters are bound at the end under matching conditions. The LEFT JOIN
// with the IS NULL test drops those already linked to an NF-e.
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaDavsImportacao(const std::string& IdDav,
                                                                           const std::string& DataIni,
                                                                           const std::string& CodEmpresa,
                                                                           const std::string& CodVendedor,
                                                                           const std::string& CgcCpf,
                                                                           const std::string& CodCliente,
                                                                           const std::string& DataFim) {
    const std::string empresa = CodEmpresa.empty() ? consultas::CodEmpresaPdv(params_) : CodEmpresa;
    std::string sql =
        "SELECT PEDIDOC.ID_DAVPV, PEDIDOC.CODPEDIDO, PEDIDOC.TIPOPEDIDO, PEDIDOC.DATAPEDIDO, CLIENTE.NOME AS "
        "NOMECLIENTE, VENDEND.NOME AS NOMEVENDEDOR, PEDIDOC.TOTALPEDIDO FROM PEDIDOC INNER JOIN CLIENTE ON "
        "CLIENTE.CODCLIENTE = PEDIDOC.CODCLIENTE INNER JOIN VENDEND ON VENDEND.CODVENDEDOR = PEDIDOC.CODVENDEDOR "
        "LEFT JOIN NFEPEDI ON NFEPEDI.CODEMPRESA = PEDIDOC.CODEMPRESA AND NFEPEDI.CODPEDIDO = PEDIDOC.CODPEDIDO AND "
        "NFEPEDI.TIPOPEDIDO = PEDIDOC.TIPOPEDIDO WHERE NFEPEDI.CODEMPRESA IS NULL";
    std::string id = plat::Trim(IdDav);
    if (!id.empty()) {
        // An id of eight characters loses its first one, and the search is by ending: "01234567"
        // is searched as "%1234567". A shorter id is used whole, so "567" finds any id or order
        // code that ends in 567.
        if (id.size() == 8) id = id.substr(1);
        sql += " AND (PEDIDOC.ID_DAVPV LIKE :PIDDAV OR PEDIDOC.CODPEDIDO LIKE :PIDDAV)";
    }
    std::string cliente = CodCliente;
    // The customer code has priority, and the CPF or CNPJ is used to find it just when the code is
    // blank.
    if (plat::Trim(cliente).empty() && !plat::Trim(CgcCpf).empty()) cliente = BuscaClientePorCpfCnpj(CgcCpf);
    if (!plat::Trim(cliente).empty()) sql += " AND PEDIDOC.CODCLIENTE = :PCODCLIENTE";
    // DAVs past their validity are left out, and so are those without a validity date, since a
    // NULL date doesn't pass the comparison. Type 'O' is excluded because quotations come in
    // through BuscaOrcamento.
    sql += " AND PEDIDOC.DTVALIDADEDOCTO >= :PDATAMOVIMENTO AND COALESCE(PEDIDOC.TIPODAV, '') <> '' AND "
           "PEDIDOC.TIPODAV <> 'O' AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'";
    // What counts as already used depends on the mode. With UtilizaPAFECF it is status '02' or a
    // closing in ENCERRA that names the DAV. Otherwise it is an order whose imported key points
    // back to it.
    if (params_.UtilizaPAFECF)
        sql += " AND (PEDIDOC.STATUSPEDIDO IS NULL OR PEDIDOC.STATUSPEDIDO = '' OR PEDIDOC.STATUSPEDIDO <> '02') AND "
               "PEDIDOC.TIPODAV = 'D' AND NOT EXISTS (SELECT 1 FROM ENCERRA WHERE ENCERRA.CODEMPRESADAV = "
               "PEDIDOC.CODEMPRESA AND ENCERRA.CODDAV = PEDIDOC.CODPEDIDO AND ENCERRA.CODCLIENTE = "
               "PEDIDOC.CODCLIENTE)";
    else
        sql += " AND NOT EXISTS (SELECT 1 FROM PEDIDOC P2 WHERE P2.CODEMPRESAIMPORTADO = PEDIDOC.CODEMPRESA AND "
               "P2.CODPEDIDOIMPORTADO = PEDIDOC.CODPEDIDO AND P2.TIPOPEDIDOIMPORTADO = PEDIDOC.TIPOPEDIDO)";
    // A blank date field trims to "/  /". The period applies when neither date is blank, and the
    // company condition is added together with it, so PCODEMPRESA is bound in that case alone.
    const bool periodo = plat::Trim(DataIni) != "/  /" && plat::Trim(DataFim) != "/  /";
    if (periodo)
        sql += " AND PEDIDOC.DATAPEDIDO BETWEEN :PDATAINI AND :PDATAFIM AND PEDIDOC.CODEMPRESA = :PCODEMPRESA";
    if (!CodVendedor.empty()) sql += " AND PEDIDOC.CODVENDEDOR = :PCODVENDEDOR";
    if (params_.ImportaSomentePedidoFaturado && !params_.UtilizaPAFECF) sql += " AND PEDIDOC.FATURADO = 'S'";
    sql += " ORDER BY PEDIDOC.CODPEDIDO DESC";
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(sql);
    if (!id.empty()) lista->ParamByName("PIDDAV").AsString("%" + id);
    if (!plat::Trim(cliente).empty()) lista->ParamByName("PCODCLIENTE").AsString(cliente);
    lista->ParamByName("PDATAMOVIMENTO").AsDate(consultas::DataMovimento());
    if (periodo) {
        lista->ParamByName("PDATAINI").AsDate(plat::StrToDate(plat::Trim(DataIni)));
        lista->ParamByName("PDATAFIM").AsDate(plat::StrToDate(plat::Trim(DataFim)));
        lista->ParamByName("PCODEMPRESA").AsString(empresa);
    }
    if (!CodVendedor.empty()) lista->ParamByName("PCODVENDEDOR").AsString(CodVendedor);
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsDavsImportacao(const std::string& IdDav,
                                                                     const std::string& DataIni,
                                                                     const std::string& CodEmpresa,
                                                                     const std::string& CodVendedor,
                                                                     const std::string& CgcCpf,
                                                                     const std::string& CodCliente,
                                                                     const std::string& DataFim) {
    return consultas::Fonte(ListaDavsImportacao(IdDav, DataIni, CodEmpresa, CodVendedor, CgcCpf, CodCliente, DataFim));
}

// ---- The imported order's key and the conventions of an imported quotation ---------------------

void TDmFireBird::BuscaChavePedidoImportado(TChavePedidoImportado& Chave) {
    TControlePDV* controle = ControlePDV();
    TEncerramento* enc = EncerramentoDispositivo();
    if (controle && controle->isCupomAberto()) {
        // Just the three key fields are set on this path. StatusPedido and Conferido keep what the
        // caller had in them.
        Chave.CodEmpresa = consultas::CodEmpresaPdv(params_);
        Chave.TipoPedido = "55";
        // An absent order or quotation adds an empty text, so with one of them loaded the result
        // is its code, and with neither it is empty.
        Chave.CodPedido = (enc && enc->Pedido ? enc->Pedido->CodPedido : std::string()) +
                          (enc && enc->Orcamento ? enc->Orcamento->Codigo : std::string());
        return;
    }
    // The coupon's order is found by the key its writer gave it.
    const std::string codigo = NumeroDocumentoCupom();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("SELECT CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO, STATUSPEDIDO, CONFERIDO FROM "
                  "PEDIDOC WHERE CODEMPRESA = :PCODEMPRESA AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCODPEDIDO AND "
                  "COALESCE(FATURADO, 'N') <> 'X'");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCODPEDIDO").AsString(codigo);
        q->Open();
        Chave.CodEmpresa = Texto(*q, "CODEMPRESAIMPORTADO");
        Chave.TipoPedido = Texto(*q, "TIPOPEDIDOIMPORTADO");
        Chave.CodPedido = Texto(*q, "CODPEDIDOIMPORTADO");
        Chave.StatusPedido = Texto(*q, "STATUSPEDIDO");
        Chave.Conferido = Texto(*q, "CONFERIDO");
        // When the order isn't found, the whole key is reset, so values the caller passed in can't
        // be mistaken for a result.
        if (q->Eof()) Chave = TChavePedidoImportado{};
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

std::string TDmFireBird::SqlConveniosOrcamento() const {
    // The caller binds company, quotation and both payment terms. A row is taken if it belongs to
    // either term, and CARTCON.TIPO = '2' limits the rows to that type of registration.
    return "SELECT ORCCONVENIO.VALOR, ORCCONVENIO.CODCONVENIO FROM ORCCONVENIO INNER JOIN CARTCON ON CARTCON.CODIGO "
           "= ORCCONVENIO.CODCONVENIO AND CARTCON.TIPO = '2' WHERE ORCCONVENIO.CODEMPRESA = :PCODEMPRESA AND "
           "ORCCONVENIO.CODORC = :PCODORC AND (ORCCONVENIO.CODPRAZO = :PCODPRAZO OR ORCCONVENIO.CODPRAZO = "
           ":PCODPRAZO2)";
}

std::string TDmFireBird::SqlParcelasOrcamento() const {
    // PCODPRAZO appears twice but is a single value: the quotation is found whether that term is
    // its first or its second.
    return "SELECT VLRPARC01, VLRPARC02, VLRPARC03, VLRPARC04, VLRPARC05, VLRPARC06, VLRPARC01_2 FROM ORCCABE WHERE "
           "CODEMPRESA = :PCODEMPRESA AND CODORC = :PCODORC AND (CODPRAZO = :PCODPRAZO OR CODPRAZO2 = :PCODPRAZO)";
}

// Loads the convention payments of an imported quotation into the closing data. Dav must have been
// read in the same mode, since DAV mode searches by IdDavPv and the other by Codigo and the two
// terms.
void TDmFireBird::CarregaConveniosOrcamento(TEncerramento& Encerramento, const TOrcamento& Dav) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        if (consultas::UtilizaDav(params_) == 1) {
            q->SetSQL("SELECT DAVPV_CONVENIO.VALOR, DAVPV_CONVENIO.CODCONVENIO FROM DAVPV_CONVENIO INNER JOIN "
                      "CARTCON ON CARTCON.CODIGO = DAVPV_CONVENIO.CODCONVENIO AND CARTCON.TIPO = '2' WHERE "
                      "DAVPV_CONVENIO.CODEMPRESA = :PCODEMPRESA AND DAVPV_CONVENIO.ID_DAVPV = :PID_DAVPV");
            q->ParamByName("PCODEMPRESA").AsString(Dav.CodEmpresa);
            q->ParamByName("PID_DAVPV").AsString(Dav.IdDavPv);
        } else {
            q->SetSQL(SqlConveniosOrcamento());
            q->ParamByName("PCODEMPRESA").AsString(Dav.CodEmpresa);
            q->ParamByName("PCODORC").AsString(Dav.Codigo);
            q->ParamByName("PCODPRAZO").AsString(Dav.CodPrazo);
            q->ParamByName("PCODPRAZO2").AsString(Dav.CodPrazo2);
        }
        q->Open();
        // Set to zero before the loop, so the final value is the sum of the rows read here. Rows
        // of 50 and 30 leave 80, and with no rows it stays 0.
        Encerramento.VlrConvenio = 0;
        TJixImp* dispositivo = ImpressoraFiscal();
        while (!q->Eof()) {
            std::unique_ptr<TConvenio> c = BuscaConveniado(Texto(*q, "CODCONVENIO"));
            // A row whose convention isn't found is skipped and its value doesn't enter
            // VlrConvenio, so the total agrees with the payments added.
            if (c) {
                const double valor = Numero(*q, "VALOR");
                c->Conveniado = Dav.CodCliente;
                c->Matricula.clear();
                c->ValorConvenio = valor;
                c->ValorTotal = valor;
                // The base document joins the till number and the coupon number: till "0012" and
                // coupon "345678" give "0012345678". Without a device it is the till number alone.
                c->DocumentoBase = params_.Pdv + (dispositivo ? dispositivo->getNumeroCupom() : std::string());
                // Called after the values and the base document are filled in, so that the
                // instalments are made from a complete payment.
                c->GeraParcelas();
                if (!Encerramento.Convenios) Encerramento.Convenios = std::make_unique<TColConvenios>();
                Encerramento.Convenios->Add(std::move(c));
                // Uses the local valor because c was moved into the list on the line above and
                // can't be read any more.
                Encerramento.VlrConvenio += valor;
            }
            q->Next();
        }
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}
