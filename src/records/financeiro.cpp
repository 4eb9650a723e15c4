/*
 * Publishes the finance records by field name, clears a financing record and reads the branch
 * complements of a card or agreement. The complements come from a query that turns each row into a
 * record owned by the returned list. The agreement has a list of the same type, but nothing here
 * fills it, so the complements are a separate lookup.
 */
#include "records/financeiro.h"

#include "core/genericdao.h"
#include "platform/db/db.h"

MV_PUBLISHED(TCartconcompl,
    MV_PROP(Codigo),
    MV_PROP(Codempresa),
    MV_PROP(Txcontrato))

MV_PUBLISHED(TCartcon,
    MV_PROP(Codigo),
    MV_PROP(Tipo),
    MV_PROP(Nome),
    MV_PROP(Percdesc),
    MV_PROP(Telefone),
    MV_PROP(Contato),
    MV_PROP(Codcliente),
    MV_PROP(Observacao),
    MV_PROP(Codprazo),
    MV_PROP(Diavencimento),
    MV_PROP(Credauto),
    MV_PROP(Codbanco),
    MV_PROP(Codagen),
    MV_PROP(Conta),
    MV_PROP(Outrastxs),
    MV_PROP(Vlrcomprovante),
    MV_PROP(Contacxa),
    MV_PROP(Taxadefl),
    MV_PROP(Bandeira),
    MV_PROP(Centrocusto),
    MV_PROP(Diascompensacao),
    MV_PROP(Contacxaretencao),
    MV_PROP(Numeroparcelas),
    MV_PROP(Indice),
    MV_PROP(Desativado),
    MV_PROP(Cartaodebito),
    MV_PROP(Taxamensalantecip),
    MV_PROP(Tipocartao),
    MV_PROP(Importadoportoseguro),
    MV_PROP(Version),
    MV_PROP(Cod_conv_java),
    MV_PROP(Cod_conv_plano_java),
    MV_PROP(Cod_filial_java),
    MV_PROP(Id_filial_java),
    MV_PROP(Tipobandeira),
    MV_PROP(Tipo_java),
    MV_PROP(Formapagamentoecom),
    MV_PROP(Numeroparcelaecom),
    MV_PROP(ColCartconcompl),
    MV_PROP(ModeloCartao),
    MV_PROP(TipoConvenio),
    MV_PROP(IDOperadora),
    MV_PROP(ContaCxaAntecipacao),
    MV_PROP(Revisar),
    MV_PROP(IntegraSmartTef))

MV_PUBLISHED(TFinanciamento,
    MV_PROP(Codfinanceira),
    MV_PROP(Formapagamento),
    MV_PROP(Codplano),
    MV_PROP(Valor),
    MV_PROP(Vlrmensalidade),
    MV_PROP(Seguro),
    MV_PROP(Qtdparcelas),
    MV_PROP(Vlrretencao),
    MV_PROP(Tac))

MV_PUBLISHED(TPagamentoDigital,
    MV_PROP(Id),
    MV_PROP(CodEmpresa),
    MV_PROP(TipoPedido),
    MV_PROP(CodPedido),
    MV_PROP(ID_DAVPV),
    MV_PROP(IdCarteiraDigital),
    MV_PROP(IdPagamento),
    MV_PROP(Valor),
    MV_PROP(Status),
    MV_PROP(LinkQrCode),
    MV_PROP(Data),
    MV_PROP(IdConfigCarteiraDigital),
    MV_PROP(PixOffline),
    MV_PROP(Documento),
    MV_PROP(IdLiqPagtoDigital),
    MV_PROP(EndToEndID))

void TFinanciamento::Reset() {
    // The constructor runs this too, so a field added to the record belongs here as well, or a
    // reused record would keep its old value.
    Codfinanceira.clear();
    Formapagamento.clear();
    Codplano.clear();
    // The chained assignment sets the doubles; the integer count is zeroed on its own below.
    Valor = Vlrmensalidade = Seguro = Vlrretencao = Tac = Tacloja = 0;
    Qtdparcelas = 0;
}

std::unique_ptr<TColCartconcompl> TCartconcomplDao::buscar(const std::string& codigo) {
    plat::db::Query query(conexao_);
    query.SetSQL("SELECT Codigo, Codempresa, Txcontrato FROM Cartconcompl WHERE CODIGO = :CODIGO");
    query.ParamByName("CODIGO").AsString(codigo);
    query.Open();
    // No rows gives null and not an empty list, so callers test the pointer; a list that is
    // returned has at least one item.
    if (query.Eof()) return nullptr;
    auto lista = std::make_unique<TColCartconcompl>();
    // Open already stands on the first row, so Next comes after the body; a code with three
    // complements gives three passes and three items.
    for (; !query.Eof(); query.Next()) {
        auto item = std::make_unique<TCartconcompl>();
        PreencheEntidade(query, *item);
        // The list takes ownership here, and item is null afterwards.
        lista->Add(std::move(item));
    }
    return lista;
}
