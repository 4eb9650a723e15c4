/*
 * Loads and stores exchanges: the header, its items with their lots and serial numbers, and the
 * settings kept in a single row. Reading goes from the header down, each level calling the next,
 * and an empty result comes back as a null pointer, not as an empty list. Inserting follows the
 * same order, while deleting first undoes the financial entries and then removes header, items and
 * complements. All the classes work on the connection they hold, and no transaction is started or
 * ended in this code, so keeping several tables in step depends on whoever controls that
 * connection.
 */
#include "backoffice/exchanges/trocadao.h"
#include "backoffice/exchanges/trocas_comum.h"

#include "core/campoutil.h"
#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "backoffice/exchanges/financeirotroca.h"

using trocas::Inteiro;
using trocas::Data;
using trocas::Real;

namespace {

// A column absent from the result and a null both read as an empty string, so the caller cannot
// tell them apart. Trailing blanks are cut, which keeps padded fixed-width codes comparable with
// plain ones.
std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? plat::TrimRight(f->AsString()) : std::string();
}
// A date value of 0 stands for "no date" and is stored as null. The parameter has to be cleared
// explicitly because the item query is reused, and the previous row's date would otherwise remain
// in it.
void DataOuNulo(plat::db::Param& p, TDateTime d) {
    if (d.value == 0) p.Clear();
    else p.AsDate(d);
}

// Being [[noreturn]] lets the bool methods below end in a catch without a return value. It relies
// on RelancaComo always throwing.
[[noreturn]] void Falha(const char* verbo, const char* classe, const std::exception& e) {
    dav::RelancaComo(e, dav::ErroGravacao(verbo, classe, e));
}

// Each name serves as column and as parameter of the item insert. Adding one here requires a line
// in VinculaItem, or the new parameter is never given a value.
const char* const kColunasItem[] = {
    "IDTROCA", "IDITEMTROCA", "CODPROD", "CODGRADE", "QUANTIDADE", "VALOR", "CODEMPRESADOCTOORIGEM",
    "TIPODOCTOORIGEM", "CODDOCTOORIGEM", "CODCLIENTEORIGEM", "MOTIVO", "CODCLIENTE", "TIPODOCTO",
    "CODPEDIDO", "NUMNF", "SERIE", "UNIDADE", "JUSTIFICATIVA", "QUANTNOPEDIDOORIGINAL",
    "VALORUNITARIOORIGINAL", "ESTOQUEPROCESSADO", "PRECOPROMOLIBERADOPOR", "SEMDOCORIGLIBERADOPOR",
    "ALTERACREDLIBERADOPOR", "DATACREDITOALTERADO", "HORACREDITOALTERADO", "IDITEMDOCORIGEM",
    "DOCUMENTOFISCAL"};

// Sets every parameter of the insert, blanks included, because one query object serves all the
// items and a skipped field would carry over the value of the item before. The customer name,
// product description and reason text are not bound: they belong to other tables.
void VinculaItem(plat::db::Query& q, const TTroca_item& i) {
    q.ParamByName("IDTROCA").AsString(i.Idtroca);
    q.ParamByName("IDITEMTROCA").AsInteger(i.Iditemtroca);
    q.ParamByName("CODPROD").AsString(i.Codprod);
    q.ParamByName("CODGRADE").AsString(i.Codgrade);
    q.ParamByName("QUANTIDADE").AsFloat(i.Quantidade);
    q.ParamByName("VALOR").AsFloat(i.Valor);
    q.ParamByName("CODEMPRESADOCTOORIGEM").AsString(i.Codempresadoctoorigem);
    q.ParamByName("TIPODOCTOORIGEM").AsString(i.Tipodoctoorigem);
    q.ParamByName("CODDOCTOORIGEM").AsString(i.Coddoctoorigem);
    q.ParamByName("CODCLIENTEORIGEM").AsString(i.Codclienteorigem);
    q.ParamByName("MOTIVO").AsInteger(i.Motivo);
    q.ParamByName("CODCLIENTE").AsString(i.Codcliente);
    q.ParamByName("TIPODOCTO").AsString(i.Tipodocto);
    q.ParamByName("CODPEDIDO").AsString(i.Codpedido);
    q.ParamByName("NUMNF").AsString(i.Numnf);
    q.ParamByName("SERIE").AsString(i.Serie);
    q.ParamByName("UNIDADE").AsString(i.Unidade);
    q.ParamByName("JUSTIFICATIVA").AsString(i.Justificativa);
    q.ParamByName("QUANTNOPEDIDOORIGINAL").AsFloat(i.QuantNoPedidoOriginal);
    q.ParamByName("VALORUNITARIOORIGINAL").AsFloat(i.ValorUnitarioOriginal);
    q.ParamByName("ESTOQUEPROCESSADO").AsInteger(i.Estoqueprocessado);
    q.ParamByName("PRECOPROMOLIBERADOPOR").AsString(i.Precopromoliberadopor);
    q.ParamByName("SEMDOCORIGLIBERADOPOR").AsString(i.Semdocorigliberadopor);
    q.ParamByName("ALTERACREDLIBERADOPOR").AsString(i.Alteracredliberadopor);
    DataOuNulo(q.ParamByName("DATACREDITOALTERADO"), i.DataCreditoAlterado);
    q.ParamByName("HORACREDITOALTERADO").AsString(i.HoraCreditoAlterado);
    q.ParamByName("IDITEMDOCORIGEM").AsInteger(i.Iditemdocorigem);
    q.ParamByName("DOCUMENTOFISCAL").AsString(i.DocumentoFiscal);
}

// Reads one row of the query in listar. NOMECLIENTEORIGEM, DESCRICAOMOTIVO and DESCRICAOPRODUTO
// exist only as aliases of its joins; renaming an alias there leaves the text blank here without
// an error.
void LeItem(plat::db::Query& q, TTroca_item& i) {
    i.Idtroca = Texto(q, "IDTROCA");
    i.Iditemtroca = Inteiro(q, "IDITEMTROCA");
    i.Codprod = Texto(q, "CODPROD");
    i.Codgrade = Texto(q, "CODGRADE");
    i.Quantidade = Real(q, "QUANTIDADE");
    i.Valor = Real(q, "VALOR");
    i.Codempresadoctoorigem = Texto(q, "CODEMPRESADOCTOORIGEM");
    i.Tipodoctoorigem = Texto(q, "TIPODOCTOORIGEM");
    i.Coddoctoorigem = Texto(q, "CODDOCTOORIGEM");
    i.Codclienteorigem = Texto(q, "CODCLIENTEORIGEM");
    i.NomeClienteOrigem = Texto(q, "NOMECLIENTEORIGEM");
    i.Motivo = Inteiro(q, "MOTIVO");
    i.DescricaoMotivo = Texto(q, "DESCRICAOMOTIVO");
    i.Codcliente = Texto(q, "CODCLIENTE");
    i.Tipodocto = Texto(q, "TIPODOCTO");
    i.Codpedido = Texto(q, "CODPEDIDO");
    i.Numnf = Texto(q, "NUMNF");
    i.Serie = Texto(q, "SERIE");
    i.Unidade = Texto(q, "UNIDADE");
    i.Descricao = Texto(q, "DESCRICAOPRODUTO");
    i.Justificativa = Texto(q, "JUSTIFICATIVA");
    i.QuantNoPedidoOriginal = Real(q, "QUANTNOPEDIDOORIGINAL");
    i.ValorUnitarioOriginal = Real(q, "VALORUNITARIOORIGINAL");
    i.Estoqueprocessado = Inteiro(q, "ESTOQUEPROCESSADO");
    i.Precopromoliberadopor = Texto(q, "PRECOPROMOLIBERADOPOR");
    i.Semdocorigliberadopor = Texto(q, "SEMDOCORIGLIBERADOPOR");
    i.Alteracredliberadopor = Texto(q, "ALTERACREDLIBERADOPOR");
    i.DataCreditoAlterado = Data(q, "DATACREDITOALTERADO");
    i.HoraCreditoAlterado = Texto(q, "HORACREDITOALTERADO");
    i.Iditemdocorigem = Inteiro(q, "IDITEMDOCORIGEM");
    i.DocumentoFiscal = Texto(q, "DOCUMENTOFISCAL");
}

} // namespace

// ---------------------------------------------------------------- items

std::unique_ptr<TColTroca_item> TTroca_itemDao::listar(const std::string& idtroca) {
    // The Left Joins keep an item in the list even if its product, customer or reason is no longer
    // registered; only the descriptive text is then blank.
    plat::db::Query q(conexao_);
    q.SetSQL("Select Item.*, Prod.Descricao As DescricaoProduto, Cli.Nome As NomeClienteOrigem,"
             " Mot.Motivo As DescricaoMotivo From Troca_Item Item"
             " Left Join Produto Prod On Prod.Codprod = Item.Codprod"
             " Left Join Cliente Cli On Cli.Codcliente = Item.Codclienteorigem"
             " Left Join Troca_Motivos Mot On Mot.Idmotivo = Item.Motivo"
             " Where Item.Idtroca = :IDTROCA Order By Item.Iditemtroca");
    q.ParamByName("IDTROCA").AsString(idtroca);
    q.Open();
    // No items gives a null pointer, which the header's buscar tests before handing the list over.
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColTroca_item>();
    for (; !q.Eof(); q.Next()) LeItem(q, *lista->Add());
    q.Close();

    // The lot and serial statements are set once and opened again for each item with new
    // parameters, so an exchange of 3 items opens them 3 times each.
    plat::db::Query l(conexao_);
    l.SetSQL("Select * From Troca_Item_Complemento_Lote Where Idtroca = :IDTROCA And Iditemtroca = :ID"
             " Order By Codlote");
    plat::db::Query s(conexao_);
    s.SetSQL("Select * From Troca_Item_Complemento_Serie Where Idtroca = :IDTROCA And Iditemtroca = :ID"
             " Order By Codserie");
    for (const auto& proprio : *lista) {
        // A borrowed pointer: the list goes on owning the item, and the complements added below
        // belong to the item.
        TTroca_item* item = proprio.get();
        l.ParamByName("IDTROCA").AsString(idtroca);
        l.ParamByName("ID").AsInteger(item->Iditemtroca);
        for (l.Open(); !l.Eof(); l.Next()) {
            auto* c = item->Lotes().Add();
            c->Idtroca = Texto(l, "IDTROCA");
            c->Iditemtroca = Inteiro(l, "IDITEMTROCA");
            c->Codlote = Texto(l, "CODLOTE");
            c->Quantidade = Real(l, "QUANTIDADE");
        }
        // The query has to be closed before the next item gives it another key and opens it again.
        l.Close();
        s.ParamByName("IDTROCA").AsString(idtroca);
        s.ParamByName("ID").AsInteger(item->Iditemtroca);
        for (s.Open(); !s.Eof(); s.Next()) {
            auto* c = item->Series().Add();
            c->Idtroca = Texto(s, "IDTROCA");
            c->Iditemtroca = Inteiro(s, "IDITEMTROCA");
            c->Codserie = Texto(s, "CODSERIE");
        }
        s.Close();
    }
    return lista;
}

// Writes each item followed by its lots and serial numbers. The result is false as soon as one
// insert affects no row; the remaining items are then not tried, and the rows already written are
// left for the caller to deal with. Database errors leave as exceptions.
bool TTroca_itemDao::inserirItens(const TColTroca_item& itens) {
    try {
        std::string colunas, parametros;
        // Builds both lists in one pass so that they stay in the same order: "IDTROCA,
        // IDITEMTROCA" beside ":IDTROCA, :IDITEMTROCA", and so on.
        for (const char* c : kColunasItem) {
            colunas += std::string(colunas.empty() ? "" : ", ") + c;
            parametros += std::string(parametros.empty() ? ":" : ", :") + c;
        }
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Troca_Item (" + colunas + ") VALUES (" + parametros + ")");
        plat::db::Query l(conexao_);
        l.SetSQL("INSERT INTO Troca_Item_Complemento_Lote (Idtroca, Iditemtroca, Codlote, Quantidade)"
                 " VALUES (:IDTROCA, :IDITEMTROCA, :CODLOTE, :QUANTIDADE)");
        plat::db::Query s(conexao_);
        s.SetSQL("INSERT INTO Troca_Item_Complemento_Serie (Idtroca, Iditemtroca, Codserie)"
                 " VALUES (:IDTROCA, :IDITEMTROCA, :CODSERIE)");
        for (const auto& item : itens) {
            VinculaItem(q, *item);
            if (q.ExecSQL() < 1) return false;
            for (const auto& c : item->Lotes()) {
                // The key is taken from the item and not from the ids stored in the complement, so
                // a lot always ends up under the item that holds it. The serial numbers below
                // follow the same rule.
                l.ParamByName("IDTROCA").AsString(item->Idtroca);
                l.ParamByName("IDITEMTROCA").AsInteger(item->Iditemtroca);
                l.ParamByName("CODLOTE").AsString(c->Codlote);
                l.ParamByName("QUANTIDADE").AsFloat(c->Quantidade);
                if (l.ExecSQL() < 1) return false;
            }
            for (const auto& c : item->Series()) {
                s.ParamByName("IDTROCA").AsString(item->Idtroca);
                s.ParamByName("IDITEMTROCA").AsInteger(item->Iditemtroca);
                s.ParamByName("CODSERIE").AsString(c->Codserie);
                if (s.ExecSQL() < 1) return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        Falha("inserir", "TTroca_itemDao", e);
    }
}

// Returns false when the exchange has no item rows, and in that case the complement tables are not
// touched.
bool TTroca_itemDao::excluirItens(const std::string& idtroca) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("Delete From Troca_Item Where Troca_Item.Idtroca = :IDTROCA");
        q.ParamByName("IDTROCA").AsString(idtroca);
        if (q.ExecSQL() < 1) return false;
        for (const char* tabela : {"Troca_Item_Complemento_Serie", "Troca_Item_Complemento_Lote"}) {
            plat::db::Query c(conexao_);
            c.SetSQL(std::string("Delete From ") + tabela + " Where Idtroca = :IDTROCA");
            c.ParamByName("IDTROCA").AsString(idtroca);
            // The row count is ignored on purpose here: an item without lots or serial numbers is
            // normal and must not make the deletion fail.
            c.ExecSQL();
        }
        return true;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, "Houve um erro ao excluir os itens da troca \"" + idtroca + "\".\r" + e.what() + "\r" +
                                dav::NomeClasse(e));
    }
}

// Deletes the stock movements of one document for one customer; the fixed type 'C' keeps movements
// of other kinds of agent with the same code. False means that nothing matched, and errors pass
// through without an added message.
bool TTroca_itemDao::excluirMovimentoEstoque(const std::string& codEmpresa, const std::string& documento,
                                             const std::string& codCliente) {
    plat::db::Query q(conexao_);
    q.SetSQL("Delete From MvGeral Where CodEmpresa = :CODEMPRESA And CodigoAgente = :CODIGOAGENTE"
             " And Documento = :DOCUMENTO And TipoAgente = 'C'");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CODIGOAGENTE").AsString(codCliente);
    q.ParamByName("DOCUMENTO").AsString(documento);
    return q.ExecSQL() > 0;
}

void TTroca_itemDao::buscarTrocasDoItem(const std::string& codEmpresa, const std::string& codProd,
                                        const std::string& codGrade, const std::string& codDocto,
                                        const std::string& tipoDocto, bool todos, std::string& idTrocas) {
    idTrocas.clear();
    std::string sql = "Select Item.Idtroca From Troca_Item Item Where Item.Codempresadoctoorigem = :Codemp"
                      " And Item.Coddoctoorigem = :Coddocto And Item.Tipodoctoorigem = :Tipodocto";
    if (!plat::Trim(codProd).empty()) sql += " And Item.Codprod = :Codprod";
    if (!plat::Trim(codGrade).empty()) sql += " And Item.Codgrade = :Codgrade";
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.ParamByName("Codemp").AsString(codEmpresa);
    q.ParamByName("Coddocto").AsString(codDocto);
    q.ParamByName("Tipodocto").AsString(tipoDocto);
    // Asking the statement whether it has the parameter repeats the decision taken when the text
    // was built, without testing the blanks again.
    if (q.FindParam("Codprod")) q.ParamByName("Codprod").AsString(codProd);
    if (q.FindParam("Codgrade")) q.ParamByName("Codgrade").AsString(codGrade);
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string id = plat::Trim(q.Fields(0).AsString());
        if (!todos) {
            // One row is enough here. The query has no Order By, so which exchange comes first is
            // not defined when there are several.
            idTrocas = id;
            return;
        }
        idTrocas += (idTrocas.empty() ? "" : ",") + id;
    }
}

bool TTroca_itemDao::existeEstoqueNaoProcessado() {
    plat::db::Query q(conexao_);
    // Looks at the whole table, not at one exchange. A null counts as 0 and therefore as not
    // processed, and First 1 lets the search stop at the first hit.
    q.SetSQL("Select First 1 1 From Troca_Item Where Coalesce(Estoqueprocessado, 0) < 1");
    q.Open();
    return !q.Eof();
}

bool TTroca_itemDao::existeItemSemPedido() {
    plat::db::Query q(conexao_);
    // Both fields must be blank or null; an item with only the order or only the kind filled in is
    // not reported.
    q.SetSQL("Select First 1 1 From Troca_Item Where Coalesce(Codpedido, '') = '' And Coalesce(Tipodocto, '') = ''");
    q.Open();
    return !q.Eof();
}

// ---------------------------------------------------------------- batch complements

namespace {
// Shared by the two lot searches below. It opens the query itself, so the parameters must be bound
// before the call, and it returns null when there are no lots.
std::unique_ptr<TColTroca_item_complemento_lote> LeLotes(plat::db::Query& q) {
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColTroca_item_complemento_lote>();
    for (; !q.Eof(); q.Next()) {
        auto* c = lista->Add();
        c->Idtroca = Texto(q, "IDTROCA");
        c->Iditemtroca = Inteiro(q, "IDITEMTROCA");
        c->Codlote = Texto(q, "CODLOTE");
        c->Quantidade = Real(q, "QUANTIDADE");
    }
    return lista;
}
} // namespace

std::unique_ptr<TColTroca_item_complemento_lote> TTroca_item_complemento_loteDao::listarDoItem(
    const std::string& idtroca, const std::string& codProd, int idItemTroca) {
    plat::db::Query q(conexao_);
    // The conditions on Item in the Where remove lots without an item, so the product code works
    // as a check: if it is not the product of that item, nothing is found.
    q.SetSQL(" Select Troca_item_complemento_lote.* From Troca_item_complemento_lote"
             " Left Join Troca_Item Item On Troca_item_complemento_lote.Idtroca = Item.Idtroca"
             " And Troca_item_complemento_lote.Iditemtroca = Item.Iditemtroca"
             " Where Item.Idtroca = :IDTROCA And Item.Codprod = :CODPROD And Item.IdItemTroca = :IDITEM");
    q.ParamByName("IDTROCA").AsString(idtroca);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("IDITEM").AsInteger(idItemTroca);
    return LeLotes(q);
}

std::unique_ptr<TColTroca_item_complemento_lote> TTroca_item_complemento_loteDao::listar(const std::string& idtroca) {
    plat::db::Query q(conexao_);
    // Brings the lots of all the items of the exchange together; Iditemtroca in each one tells
    // which item it belongs to.
    q.SetSQL(" Select * From Troca_item_complemento_lote Where Idtroca = :IDTROCA");
    q.ParamByName("IDTROCA").AsString(idtroca);
    return LeLotes(q);
}

// ---------------------------------------------------------------- settings

namespace {
// Links a settings column to the field that holds it, so that reading, comparing and writing share
// one table. Exactly one of the two member pointers is set; the code tests inteiro and otherwise
// uses texto, so a row with both null would dereference a null pointer. opcional marks columns
// that the table may not have.
struct ColunaParam {
    const char* nome;
    bool opcional;
    int TParamtrocas::*inteiro;
    std::string TParamtrocas::*texto;
};
// A new setting needs one row here and its field in TParamtrocas; buscar and atualizar then handle
// it. It has to be marked true if the column may be missing from a database in use, otherwise the
// update would name a column that does not exist.
const ColunaParam kColunasParam[] = {
    {"PERMITEITEMSEMDOCTOORIGEM", false, &TParamtrocas::Permiteitemsemdoctoorigem, nullptr},
    {"CODOPERDOCTOIDENT", false, nullptr, &TParamtrocas::Codoperdoctoident},
    {"CODOPERDOCTONAOIDENT", false, nullptr, &TParamtrocas::Codoperdoctonaoident},
    {"QTDEPADRAODIASCONSULTA", false, &TParamtrocas::Qtdepadraodiasconsulta, nullptr},
    {"QTDEPADRAODOCUMENTOS", false, &TParamtrocas::Qtdepadraodocumentos, nullptr},
    {"MOVIMENTACAODEESTOQUE", false, &TParamtrocas::Movimentacaodeestoque, nullptr},
    {"EMITECOMPROVANTEDETROCA", false, &TParamtrocas::Emitecomprovantedetroca, nullptr},
    {"TROCAITEMPRECOPROMOCIONAL", false, &TParamtrocas::Trocaitemprecopromocional, nullptr},
    {"ALTERACREDITOITEM", false, &TParamtrocas::Alteracreditoitem, nullptr},
    {"PERMITEREIMPRESSAO", false, &TParamtrocas::Permitereimpressao, nullptr},
    {"CONSIDERAACRESCIMO", false, &TParamtrocas::Consideraacrescimo, nullptr},
    {"MASCARAQUANT", false, nullptr, &TParamtrocas::Mascaraquant},
    {"MASCARAVALOR", false, nullptr, &TParamtrocas::Mascaravalor},
    {"INFORMARVENDEDOR", false, &TParamtrocas::Informarvendedor, nullptr},
    {"USUARIOSPERMISSAOSEMDOCORIG", false, nullptr, &TParamtrocas::Usuariospermissaosemdocorig},
    {"USUARIOSPERMISSAOPRECOPROMO", false, nullptr, &TParamtrocas::Usuariospermissaoprecopromo},
    {"USUARIOSPERMISSAOALTCREDITEM", false, nullptr, &TParamtrocas::Usuariospermissaoaltcreditem},
    {"VISUALIZAPEDIDOSFATURADOS", true, &TParamtrocas::Visualizapedidosfaturados, nullptr},
    {"GERACREDITOFINALTROCA", true, &TParamtrocas::Geracreditofinaltroca, nullptr},
    {"ALTERADATADATROCA", true, &TParamtrocas::Alteradatadatroca, nullptr},
    {"ABATERFINANCEIRO", true, &TParamtrocas::Abaterfinanceiro, nullptr},
    {"ABATERFINANCEIROCONTACXDEV", true, nullptr, &TParamtrocas::Abaterfinanceirocontacxdev},
    {"ABATERFINANCEIROCONTACXEXC", true, nullptr, &TParamtrocas::Abaterfinanceirocontacxexc},
};
} // namespace

std::unique_ptr<TParamtrocas> TParamtrocasDao::buscar() {
    plat::db::Query q(conexao_);
    // Selecting * lets the query run on a table without the optional columns, where naming them
    // would fail.
    q.SetSQL("Select First 1 * From Paramtrocas");
    q.Open();
    // Null means that no settings were ever saved; excluir handles this case when it reads the
    // account.
    if (q.Eof()) return nullptr;
    auto p = std::make_unique<TParamtrocas>();
    for (const ColunaParam& c : kColunasParam) {
        if (c.inteiro) p.get()->*c.inteiro = Inteiro(q, c.nome);
        else p.get()->*c.texto = Texto(q, c.nome);
    }
    return p;
}

// Inserts the row if the table is empty and otherwise updates only the columns whose value
// changed. The list in colunas drives both the text and the binding, so the two cannot drift
// apart.
bool TParamtrocasDao::atualizar(const TParamtrocas& param) {
    std::vector<const ColunaParam*> colunas;
    // Optional columns are looked up in the database, and those missing are left out of the
    // comparison and of the statement; their values in param are then not stored.
    for (const ColunaParam& c : kColunasParam)
        if (!c.opcional || ExisteCampo(conexao_, "PARAMTROCAS", c.nome)) colunas.push_back(&c);
    plat::db::Query conta(conexao_);
    conta.SetSQL("Select Count(*) From Paramtrocas");
    conta.Open();
    const bool vazia = conta.Fields(0).AsInteger() == 0;
    conta.Close();
    std::string sql;
    if (vazia) {
        std::string nomes, valores;
        for (const ColunaParam* c : colunas) {
            nomes += std::string(nomes.empty() ? "" : ", ") + c->nome;
            valores += std::string(valores.empty() ? ":" : ", :") + c->nome;
        }
        sql = "Insert Into Paramtrocas (" + nomes + ") Values (" + valores + ")";
    } else {
        // Only what changed is written: a value kept as it was read (a blank read from a null, the
        // old user lists no screen shows) stays in the row as it is stored.
        const std::unique_ptr<TParamtrocas> atual = buscar();
        std::vector<const ColunaParam*> mudaram;
        for (const ColunaParam* c : colunas) {
            // If the row could not be read, atual is null and every column counts as changed. The
            // comparison uses values as buscar delivers them, so a text that differs only in the
            // trailing blanks stored in the table is taken as equal.
            const bool igual = atual && (c->inteiro ? atual.get()->*(c->inteiro) == param.*(c->inteiro)
                                                    : atual.get()->*(c->texto) == param.*(c->texto));
            if (!igual) mudaram.push_back(c);
        }
        // Nothing to write is a success. Without this exit the SQL text would be empty when it
        // reaches the query.
        if (mudaram.empty()) return true;
        colunas = std::move(mudaram);
        // The first column opens the statement and the others follow a comma. If only two settings
        // changed, just those two are named. There is no Where, because the table is meant to hold
        // a single row.
        for (const ColunaParam* c : colunas)
            sql += std::string(sql.empty() ? "Update Paramtrocas Set " : ", ") + c->nome + " = :" + c->nome;
    }
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    // After an insert colunas still holds the full list, after an update only the changed columns;
    // in both cases it matches the parameters in the text.
    for (const ColunaParam* c : colunas) {
        if (c->inteiro) q.ParamByName(c->nome).AsInteger(param.*(c->inteiro));
        else q.ParamByName(c->nome).AsString(param.*(c->texto));
    }
    return q.ExecSQL() > 0;
}

// ---------------------------------------------------------------- headers

std::unique_ptr<TTroca_cab> TTroca_cabDao::buscar(const std::string& idtroca, bool comItens) {
    // The Left Join returns the exchange even if its customer is not found, with NomeCliente
    // blank. Null is returned only when the id does not exist.
    plat::db::Query q(conexao_);
    q.SetSQL(" Select Troca_cab.*, Cliente.Nome As NomeCliente From Troca_cab"
             " Left Join Cliente On Cliente.Codcliente = Troca_cab.Codcliente Where IDTROCA = :IDTROCA ");
    q.ParamByName("IDTROCA").AsString(idtroca);
    q.Open();
    if (q.Eof()) return nullptr;
    auto cab = std::make_unique<TTroca_cab>();
    cab->Idtroca = Texto(q, "IDTROCA");
    cab->Codempresa = Texto(q, "CODEMPRESA");
    cab->Data = Data(q, "DATA");
    cab->Codcliente = Texto(q, "CODCLIENTE");
    cab->NomeCliente = Texto(q, "NOMECLIENTE");
    cab->Hora = Texto(q, "HORA");
    cab->Usuario = Texto(q, "USUARIO");
    cab->BaixouEstNaTroca = Inteiro(q, "BAIXOUESTNATROCA");
    cab->CodVendedor = Texto(q, "CODVENDEDOR");
    q.Close();
    if (comItens) {
        auto itens = TTroca_itemDao(conexao_).listar(idtroca);
        // An exchange without items keeps the collection it was created with, since listar gave
        // null and there is nothing to hand over.
        if (itens) cab->SetItens(std::move(itens));
    }
    return cab;
}

namespace {
// Serves both the insert and the update, so the two statements must keep the same eight
// parameters.
void VinculaCab(plat::db::Query& q, const TTroca_cab& t) {
    q.ParamByName("IDTROCA").AsString(t.Idtroca);
    q.ParamByName("CODEMPRESA").AsString(t.Codempresa);
    DataOuNulo(q.ParamByName("DATA"), t.Data);
    q.ParamByName("CODCLIENTE").AsString(t.Codcliente);
    q.ParamByName("HORA").AsString(t.Hora);
    q.ParamByName("USUARIO").AsString(t.Usuario);
    q.ParamByName("BAIXOUESTNATROCA").AsInteger(t.BaixouEstNaTroca);
    q.ParamByName("CODVENDEDOR").AsString(t.CodVendedor);
}
} // namespace

// Writes the header first and then the items, so that they always refer to a header already
// stored. A header without items is accepted and gives true.
bool TTroca_cabDao::inserir(const TTroca_cab& troca) {
    int linhas = 0;
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Troca_cab (Idtroca, Codempresa, Data, Codcliente, Hora, Usuario, BaixouEstNaTroca,"
                 " CodVendedor) VALUES (:IDTROCA, :CODEMPRESA, :DATA, :CODCLIENTE, :HORA, :USUARIO,"
                 " :BAIXOUESTNATROCA, :CODVENDEDOR)");
        VinculaCab(q, troca);
        linhas = q.ExecSQL();
    } catch (const std::exception& e) {
        Falha("inserir", "TTroca_cabDao", e);
    }
    // This stands outside the try because inserirItens already builds its own message; inside it,
    // an item error would be wrapped again and blamed on the header.
    if (linhas > 0 && troca.GetItens() && troca.GetItens()->Count() > 0)
        return TTroca_itemDao(conexao_).inserirItens(*troca.GetItens());
    return linhas > 0;
}

// Updates the header alone; changes to the items are not saved here. Idtroca only selects the row.
// The number of rows is not checked, so true means that the statement ran, even if no exchange has
// that id.
bool TTroca_cabDao::alterar(const TTroca_cab& troca) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE Troca_cab SET Codempresa = :CODEMPRESA, Data = :DATA, Codcliente = :CODCLIENTE,"
                 " Hora = :HORA, Usuario = :USUARIO, BaixouEstNaTroca = :BAIXOUESTNATROCA,"
                 " CodVendedor = :CODVENDEDOR Where IDTROCA = :IDTROCA");
        VinculaCab(q, troca);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        Falha("atualizar", "TTroca_cabDao", e);
    }
}

// Undoes the financial side of the exchange before removing its rows, all by the same id. False
// means that the header or its items were not there to delete.
bool TTroca_cabDao::excluir(const std::string& idtroca) {
    int linhas = 0;
    try {
        std::string contaExclusao;
        // The inner try keeps a problem with the settings from blocking the deletion. With no
        // settings row or a failed read, the account stays blank and the work goes on.
        try {
            if (auto param = TParamtrocasDao(conexao_).buscar()) contaExclusao = param->Abaterfinanceirocontacxexc;
        } catch (const std::exception&) {
            contaExclusao.clear();
        }
        CriaDocurecDao(conexao_)->existeDocurecOrigemTroca(idtroca);
        TSangriaDao(conexao_).excluirTrocoTroca(idtroca);
        TMovimenDao movimen(conexao_);
        // The reversal is written only when excluirDevolucao reports false, so one exchange never
        // gets both treatments in the same call. This is the only use of the account read above.
        if (!movimen.excluirDevolucao(idtroca)) movimen.gravarEstorno(idtroca, contaExclusao);

        plat::db::Query q(conexao_);
        q.SetSQL("Delete From Troca_cab Where IDTROCA = :IDTROCA ");
        q.ParamByName("IDTROCA").AsString(idtroca);
        linhas = q.ExecSQL();
    } catch (const std::exception& e) {
        Falha("apagar", "TTroca_cabDao", e);
    }
    // Without a header row the items are left alone. The call below is outside the try for the
    // same reason as in inserir: excluirItens words its own error.
    if (linhas < 1) return false;
    return TTroca_itemDao(conexao_).excluirItens(idtroca);
}
