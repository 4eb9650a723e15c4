/*
 * Turns rows of the correction tables into records for the caller, by hand-written queries for the
 * reversal, restitution and refund tables and through TGenericDAO for the ICMS credit. The
 * hand-written searches copy the columns into plain structs and answer null, not an empty list,
 * when no row matches, so callers test the pointer before they loop. Nothing is written to the
 * database here. Restitutions can pull in their entry notes with a second search per row, and the
 * reversal is kept in the memo of the running NF-e build, when there is one, so that later calls
 * skip the query.
 */
#include "nfe/engine/registroscorrecao.h"

#include "nfe/engine/leiturasnfe.h"

#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

// The class info that TNfSaidcCreditoICMSDao passes to TGenericDAO with the table name
// NFSAIDC_CREDITO_ICMS is built on this list, so a field added to the class needs its entry here
// as well.
MV_PUBLISHED(TNfSaidcCreditoICMS,
    MV_PROP(CodEmpresa),
    MV_PROP(TipoPedido),
    MV_PROP(CodPedido),
    MV_PROP(NumNF),
    MV_PROP(Serie),
    MV_PROP(Descricao),
    MV_PROP(Observacao_Fiscal),
    MV_PROP(Cod_Ajuste_Reg_C197),
    MV_PROP(Data_Emissao),
    MV_PROP(Valor_Credito_ICMS))

using namespace nfecomum;

namespace {

// Gives the tail of a SELECT, starting on its own line. " ID = 5" becomes "WHERE ID = 5", "where
// ID = 5" stays as written, and an empty condition adds nothing, so the search then returns the
// whole table.
std::string Condicao(const std::string& condicao) {
    if (condicao.empty()) return {};
    if (plat::UpperCase(condicao).find("WHERE") != std::string::npos) return "\n" + condicao;
    return "\nWHERE" + condicao;
}

// For columns that some databases lack: FindField answers null for them and the text stays empty,
// so the search goes on.
std::string TextoOpcional(plat::db::Query& q, const char* c) {
    plat::db::Field* f = q.FindField(c);
    return f ? f->AsString() : std::string();
}

} // namespace

// The result is a fresh copy even when it comes from the memo, so the caller may change it without
// touching what later calls receive.
std::unique_ptr<TPedidoestorno> TPedidoestornoDAO::buscar(const std::string& codEmpresa,
                                                          const std::string& tipoPedido,
                                                          const std::string& codPedido) {
    // In an NF-e build the row is read once for the build (ide and the additional data both ask).
    std::shared_ptr<const void>* lido = nullptr;
    if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao_)) {
        // The \x1f between the parts keeps keys apart: without it branch "1" with type "23" and
        // branch "12" with type "3" would meet in one entry. The PEDIDOESTORNO prefix also
        // protects the cast below, which relies on the type stored under this key.
        lido = &l->Memo()[std::string("PEDIDOESTORNO\x1f") + codEmpresa + '\x1f' + tipoPedido + '\x1f' + codPedido];
        // An empty slot means not read yet. A search that found no row is stored too, as a filled
        // slot holding a null record, so it is not repeated either.
        if (*lido) {
            const auto* r = static_cast<const std::unique_ptr<TPedidoestorno>*>(lido->get());
            return *r ? std::make_unique<TPedidoestorno>(**r) : nullptr;
        }
    }
    // If the read raises, the slot stays empty and the next call queries again.
    auto r = Le(codEmpresa, tipoPedido, codPedido);
    if (lido)
        *lido = std::make_shared<const std::unique_ptr<TPedidoestorno>>(
            r ? std::make_unique<TPedidoestorno>(*r) : nullptr);
    return r;
}

// The plain read behind buscar, without the memo. It takes the first row only, and null means that
// the order has no reversal.
std::unique_ptr<TPedidoestorno> TPedidoestornoDAO::Le(const std::string& codEmpresa, const std::string& tipoPedido,
                                                      const std::string& codPedido) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT PEDIDOESTORNO.CODEMPRESA, PEDIDOESTORNO.NUMNF, PEDIDOESTORNO.SERIE, PEDIDOESTORNO.TIPOPEDIDO, "
             "PEDIDOESTORNO.CODPEDIDO, PEDIDOESTORNO.CHAVEACESSO, PEDIDOESTORNO.JUSTIFICATIVA FROM PEDIDOESTORNO "
             "WHERE PEDIDOESTORNO.CODEMPRESA = :CODEMPRESA AND PEDIDOESTORNO.TIPOPEDIDO = :TIPOPEDIDO "
             "AND PEDIDOESTORNO.CODPEDIDO = :CODPEDIDO");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("CODPEDIDO").AsString(codPedido);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TPedidoestorno>();
    r->Codempresa = Campo(q, "CODEMPRESA");
    r->Numnf = Campo(q, "NUMNF");
    // The series is the one column that is converted on the way in; the others are taken as Campo
    // gives them.
    r->Serie = TFuncoes::converteSerie(Campo(q, "SERIE"), false, false);
    r->Tipopedido = Campo(q, "TIPOPEDIDO");
    r->Codpedido = Campo(q, "CODPEDIDO");
    r->Chaveacesso = Campo(q, "CHAVEACESSO");
    r->Justificativa = Campo(q, "JUSTIFICATIVA");
    return r;
}

std::unique_ptr<TColRestituicaoicmsstentdev> TRestituicaoicmsstentdevDAO::buscar(const std::string& condicao) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT CODEMPRESA, NUMNFDEVOLUCAO, SERIENFDEVOLUCAO, NUMNFENTRADA, CODFORNECNFENTRADA, ID, "
             "IDRESTITUICAOICMSSTDEV, CHAVENFEENTRADA, CGCCPFENTRADA FROM RESTITUICAOICMSSTENTDEV" +
             Condicao(condicao));
    q.Open();
    // Null rather than an empty list; the search with comEntradas below relies on this test.
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColRestituicaoicmsstentdev>();
    for (; !q.Eof(); q.Next()) {
        TRestituicaoicmsstentdev r;
        r.Codempresa = Campo(q, "CODEMPRESA");
        r.Numnfdevolucao = Campo(q, "NUMNFDEVOLUCAO");
        r.Serienfdevolucao = Campo(q, "SERIENFDEVOLUCAO");
        r.Numnfentrada = Campo(q, "NUMNFENTRADA");
        r.Codfornecnfentrada = Campo(q, "CODFORNECNFENTRADA");
        r.Id = q.FieldByName("ID").AsInteger();
        r.Idrestituicaoicmsstdev = q.FieldByName("IDRESTITUICAOICMSSTDEV").AsInteger();
        r.Chavenfeentrada = Campo(q, "CHAVENFEENTRADA");
        r.CGCCPFENTRADA = Campo(q, "CGCCPFENTRADA");
        lista->push_back(std::move(r));
    }
    return lista;
}

// With comEntradas one more query runs for each restitution found; without it Entradas stays
// empty, which then does not mean that there are no entry notes.
std::unique_ptr<TColRestituicaoicmsstdev> TRestituicaoicmsstdevDAO::buscar(const std::string& condicao,
                                                                          bool comEntradas) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, NUMNFDEVOLUCAO, SERIENFDEVOLUCAO, NUMNF, SERIE, "
             "CHAVENFEDEVOLUCAO FROM RESTITUICAOICMSSTDEV" + Condicao(condicao));
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColRestituicaoicmsstdev>();
    TRestituicaoicmsstentdevDAO entradas(conexao_);
    for (; !q.Eof(); q.Next()) {
        TRestituicaoicmsstdev r;
        r.Id = q.FieldByName("ID").AsInteger();
        r.Codempresa = Campo(q, "CODEMPRESA");
        r.Tipopedido = Campo(q, "TIPOPEDIDO");
        r.Codpedido = Campo(q, "CODPEDIDO");
        r.Numnfdevolucao = Campo(q, "NUMNFDEVOLUCAO");
        r.Serienfdevolucao = Campo(q, "SERIENFDEVOLUCAO");
        r.Numnf = Campo(q, "NUMNF");
        r.Serie = Campo(q, "SERIE");
        r.Chavenfedevolucao = Campo(q, "CHAVENFEDEVOLUCAO");
        if (comEntradas) {
            // The condition brings its own WHERE, so Condicao leaves it alone, and the id is an
            // integer, so it needs no quoting.
            auto e = entradas.buscar("WHERE RESTITUICAOICMSSTENTDEV.IDRESTITUICAOICMSSTDEV = " +
                                     std::to_string(r.Id));
            if (e) r.Entradas = std::move(*e);
        }
        lista->push_back(std::move(r));
    }
    return lista;
}

// Unlike the restitution searches, this one does not go through Condicao: a condition must carry
// its own WHERE. A blank one reads the whole table.
std::unique_ptr<TColNfsaidiressarcimentost> TNfsaidiressarcimentostDao::buscar(const std::string& condicao) {
    plat::db::Query q(conexao_);
    // The asterisk instead of a column list lets the query run on databases without the later
    // columns, which are then looked up one by one with FindField.
    q.SetSQL(" Select * From Nfsaidiressarcimentost " +
             (plat::Trim(condicao).empty() ? std::string() : "\n" + condicao));
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColNfsaidiressarcimentost>();
    for (; !q.Eof(); q.Next()) {
        TNfsaidiressarcimentost r;
        r.Codempresa = Campo(q, "CODEMPRESA");
        r.Numnf = Campo(q, "NUMNF");
        r.Serie = Campo(q, "SERIE");
        r.Codprod = Campo(q, "CODPROD");
        r.Codgrade = Campo(q, "CODGRADE");
        r.Valoricmsst = q.FieldByName("VALORICMSST").AsFloat();
        r.Coditem = q.FieldByName("CODITEM").AsInteger();
        if (plat::db::Field* f = q.FindField("ID")) r.Id = f->AsInteger();
        r.Numnfentrada = TextoOpcional(q, "NUMNFENTRADA");
        r.Serienfentrada = TextoOpcional(q, "SERIENFENTRADA");
        r.Codfornece = TextoOpcional(q, "CODFORNECE");
        if (plat::db::Field* f = q.FindField("DTEMISSAONFENT")) r.DtEmissaoNfent = f->AsDateTime();
        r.Chaveacessonfent = TextoOpcional(q, "CHAVEACESSONFENT");
        lista->push_back(std::move(r));
    }
    return lista;
}

// Builds a condition with its own WHERE, as buscar needs, and quotes the three values.
std::unique_ptr<TColNfsaidiressarcimentost> TNfsaidiressarcimentostDao::buscarPorNota(
    const std::string& codEmpresa, const std::string& numNF, const std::string& serie) {
    try {
        return buscar(" Where Codempresa = " + TGenericDAO::Quoted(codEmpresa) +
                      "\n   And Numnf      = " + TGenericDAO::Quoted(numNF) +
                      "\n   And Serie      = " + TGenericDAO::Quoted(serie));
    } catch (const std::exception& e) {
        // Whatever standard exception comes up leaves as plat::Exception with the same text; its
        // former type is lost to the caller.
        throw plat::Exception(e.what());
    }
}

TNfSaidcCreditoICMSDao::TNfSaidcCreditoICMSDao(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "NFSAIDC_CREDITO_ICMS", TNfSaidcCreditoICMS::StaticClassInfo()) {}

// The condition and its parameters go to the generic search unchanged; Condicao plays no part
// here.
std::unique_ptr<TNfSaidcCreditoICMS> TNfSaidcCreditoICMSDao::buscar(const std::string& condicao,
                                                                    const TParametrosSql& parametros) {
    return RetornaRegistroDe<TNfSaidcCreditoICMS>(condicao, parametros);
}
