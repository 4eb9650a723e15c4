/*
 * Saves, changes and deletes merchandise exchanges, and looks up what of a sale can still be
 * exchanged. A save checks the origin balances, writes the records through the DAOs, then the
 * credit, and last the stock, serial and batch movements, each step running only if the one before
 * it returned true. Those movements carry type "09" and the exchange id as their document, which
 * is how a later change or deletion finds them again. All of it runs on the one connection given
 * to the instance, and no method here commits or rolls back: after a false result or an exception,
 * that is the caller's task.
 */
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/trocas_comum.h"

#include <algorithm>
#include <cmath>

#include "core/campoutil.h"
#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/messageutil.h"
#include "dav/erros.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/parafat.h"
#include "pos-records/stock/contserdao.h"
#include "records/cadusua.h"
#include "records/contser.h"
#include "records/logbo.h"
#include "records/movlog.h"
#include "records/parametros.h"
#include "core/globais.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "general/mvgeral.h"
#include "backoffice/exchanges/financeirotroca.h"
#include "backoffice/exchanges/trocadao.h"

using trocas::Causa;
using trocas::Relanca;
using trocas::Vazio;

namespace {

// Keeps the pointer as a function-local static, so it exists from the first call on whatever order
// other units initialize in. Handing it out by reference lets getInstancia fill it and
// ResetInstance empty it.
std::unique_ptr<TTrocaBO>& Instancia() {
    static std::unique_ptr<TTrocaBO> instancia;
    return instancia;
}

// What the stock movement needs of a product, read once per item.
// What moving one exchanged line's stock needs to know, read in one statement: whether the
// product is a base of components, how it is stocked, and the factor of the line's unit (1 and
// "M" without a unit row).
struct ProdutoEstoque {
    // Set when Itembaixar has at least one row for the product as base; its components are then
    // moved in its place.
    bool ehBase = false;
    // False when Produto has no such row. The fields about the replacement product and the stock
    // kind then keep their defaults, but the unit factor may still have been read.
    bool existe = false;
    // The product whose stock is moved instead of this one; empty means the product moves its own
    // stock.
    std::string codProdBaixa;
    // Up to 0.001 counts as not filled in, and movimentarEstoque then uses 1.
    double fatorConvBaixa = 0;
    std::string multDivBaixa;
    // 1 for serial control, 0 for batch control, 3, 4 and 5 for GRADE 1, 2 and 3, and 2 for the
    // rest. movimentarEstoque acts only on 4.
    int tipoEstoque = 2;
    double fatorUnidade = 1;
    std::string multDivUnidade = "M";
};

// Reads everything movimentarEstoque has to decide on in one round trip. The result starts with
// usable defaults, so a missing product or unit row still gives a quantity that passes unchanged.
ProdutoEstoque LeProdutoEstoque(plat::db::Connection& c, const std::string& base, const std::string& codProd,
                                const std::string& unidade, const std::string& codEmpresa) {
    ProdutoEstoque p;
    plat::db::Query q(c);
    // Rdb$Database is Firebird's one-row table. Hanging both tables on it with left joins brings a
    // row back even when the product or the unit is missing, with nulls in the columns of the
    // table that had no match.
    q.SetSQL("Select (Select First 1 1 From Itembaixar Where Codprodbase = :BASE) As Ehbase, Produto.Codprod,"
             " Produto.Controleserie, Produto.Controlelote, Produto.Grade, Produto.Codprodbaixa,"
             " Produto.Fatorconvbaixa, Produto.Multdivbaixa, Produnid.Codprod As Unidadeproduto,"
             " Coalesce(Produnid.Fatorconversao, 1) As Fatorconversao, Produnid.Multdivide"
             " From Rdb$Database Left Join Produto On Produto.Codprod = :CODPROD"
             " Left Join Produnid On Produnid.Codprod = :CODPRODUNID And Produnid.Unidade = :UNIDADE"
             " And Coalesce(Produnid.Codempresa, '') = :CODEMPRESA");
    // BASE takes the six-wide code, while the two product parameters take the code as the line
    // holds it.
    q.ParamByName("BASE").AsString(base);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("CODPRODUNID").AsString(codProd);
    q.ParamByName("UNIDADE").AsString(unidade);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return p;
    p.ehBase = !q.FieldByName("EHBASE").IsNull();
    // Produnid.Codprod is selected only for this test: it is null exactly when no unit row joined,
    // and the defaults 1 and "M" then stay. A unit row with a null factor counts as 1 through the
    // Coalesce.
    if (!q.FieldByName("UNIDADEPRODUTO").IsNull()) {
        p.fatorUnidade = q.FieldByName("FATORCONVERSAO").AsFloat();
        p.multDivUnidade = plat::Trim(q.FieldByName("MULTDIVIDE").AsString());
    }
    // This return comes after the unit was read, so the line's unit factor counts even for a code
    // that Produto does not have.
    if (q.FieldByName("CODPROD").IsNull()) return p;
    p.existe = true;
    p.codProdBaixa = plat::Trim(q.FieldByName("CODPRODBAIXA").AsString());
    p.fatorConvBaixa = q.FieldByName("FATORCONVBAIXA").AsFloat();
    p.multDivBaixa = plat::Trim(q.FieldByName("MULTDIVBAIXA").AsString());
    // The order sets the priority: serial control wins over batch control, and GRADE is looked at
    // only when both are off.
    if (plat::Trim(q.FieldByName("CONTROLESERIE").AsString()) == "S") p.tipoEstoque = 1;
    else if (plat::Trim(q.FieldByName("CONTROLELOTE").AsString()) == "S") p.tipoEstoque = 0;
    else
        switch (q.FieldByName("GRADE").AsInteger()) {
        case 1: p.tipoEstoque = 3; break;
        case 2: p.tipoEstoque = 4; break;
        case 3: p.tipoEstoque = 5; break;
        default: p.tipoEstoque = 2;
        }
    return p;
}

// The width-6 form of a product code, in which Itembaixar is searched by its base.
std::string Item6(const std::string& codProd) { return TFuncoes::strZero(codProd, 6); }

} // namespace

// The connection is taken when the instance is created, not at each call. After ResetInstance the
// next call builds a new instance on the connection current at that moment.
TTrocaBO& TTrocaBO::getInstancia() {
    if (!Instancia()) Instancia().reset(new TTrocaBO(TConexao::getInstancia().getConexao()));
    return *Instancia();
}

// Destroys the instance along with its DAOs and whatever dialog and credit state it holds. A
// reference taken from getInstancia before this must not be used afterwards.
void TTrocaBO::ResetInstance() { Instancia().reset(); }

TTrocaBO::TTrocaBO(plat::db::Connection& conexao) : conexao_(conexao) {}
TTrocaBO::~TTrocaBO() = default;

// Each call replaces the DAO and destroys the one before, so a returned reference lasts only until
// the next call. Use it within the same expression, as the methods here do.
TTroca_cabDao& TTrocaBO::getTroca_cabDao() {
    cabDao_ = std::make_unique<TTroca_cabDao>(conexao_);
    return *cabDao_;
}

// The same rule as for the header DAO. The two sit in separate members, so asking for one does not
// end the other.
TTroca_itemDao& TTrocaBO::getTroca_itemDao() {
    itemDao_ = std::make_unique<TTroca_itemDao>(conexao_);
    return *itemDao_;
}

// Tells whether a sales setting is "S"; without a settings record everything counts as off. Only
// the two stock controls are compared by name, and any other text reads Precoporfilial, so a
// further setting needs its own test above the last return.
bool TTrocaBO::parafatLigado(const char* campo) {
    TParafat* p = TParametrosBO::getInstancia().getParafat();
    if (!p) return false;
    const std::string nome = campo;
    if (nome == "CONTROLESERIE") return plat::Trim(p->Controleserie) == "S";
    if (nome == "CONTROLELOTE") return plat::Trim(p->Controlelote) == "S";
    return plat::Trim(p->Precoporfilial) == "S";
}

// ---------------------------------------------------------------- numbering

std::string TTrocaBO::gerarIdTroca() {
    try {
        // A value of 99999999 stays as it is, 100000000 becomes 1, and anything below 1 also
        // becomes 1, so the number stays between 1 and 99999999.
        const std::int64_t valor = TFuncoesBD::RetornaValorGenerator(conexao_, "Gen_Idtroca", false);
        // The generator is never restarted: the eight digits wrap by arithmetic, so two machines
        // crossing the wrap cannot both restart the sequence and hand out one number twice.
        const std::int64_t numero = valor >= 1 ? ((valor - 1) % 99999999) + 1 : 1;
        // Takes the last two digits of the year, "31" out of "2031". They keep equal numbers drawn
        // in different years apart: number 1 of that year gives "31" followed by the eight-digit
        // 1.
        const std::string ano = plat::FormatDateTime("yyyy", plat::Date()).substr(2, 2);
        return ano + TFuncoes::strZero(std::to_string(numero), 8);
    } catch (const std::exception& e) {
        // Nothing is returned after this call, so the method relies on Relanca always throwing.
        // The other catch blocks that end in it do the same.
        Relanca(e, "Houve um erro ao consultar o código da troca.");
    }
}

// alterar calls this before it deletes the stored lines, because it needs the old total and the
// old complements afterwards. It also copes with a null result.
std::unique_ptr<TTroca_cab> TTrocaBO::buscarTroca(const std::string& idTroca) {
    try {
        return getTroca_cabDao().buscar(idTroca, true);
    } catch (const std::exception& e) {
        Relanca(e);
    }
}

// ---------------------------------------------------------------- audit rows

std::string TTrocaBO::infoLog() const {
    std::string usuario;
    // A failure to read the logged user leaves the name blank; the audit text is still built and
    // the save goes on.
    try {
        usuario = TSessao::get().getUsuarioLogado().Usuario;
    } catch (const std::exception&) {
    }
    // The date is the session's movement date but the time is the clock's, so the two can belong
    // to different days.
    return plat::FormatDateTime("dd/mm/yyyy", TSessao::get().getDataMovimento()) + " às " +
           plat::FormatDateTime("hh:nn", plat::Now()) + ", pelo usuário: " + usuario + ".";
}

// Writes a single row. Mind the order of the last two arguments: the observation comes first here,
// while GravaMovLog takes the action before it.
void TTrocaBO::gravarLog(const std::string& tabela, const std::string& chave, const std::string& observacao,
                         const std::string& acao) {
    GravaMovLog(tabela, chave, acao, observacao, conexao_);
}

// Writes one audit row for the header and one for each line, all from the same prepared record.
// With textoItemAlteracao set, product and grade are added to the line's text as well as to its
// key.
void TTrocaBO::gravarLogs(const TTroca_cab& troca, const std::string& acao, const std::string& textoCab,
                          const std::string& textoItem, bool textoItemAlteracao) {
    // The audit setting is read once for the header and all its lines, not once per row.
    auto paracad = TParacadDao(conexao_).buscar();
    // With no Paracad row, or with UsarLog other than "S", nothing is written and the caller gets
    // no sign of it.
    if (!paracad || plat::Trim(paracad->UsarLog) != "S") return;
    TMovlog registro;
    registro.Acao = AcaoMovLog(acao);
    TDateTime data;
    // The working date is kept as text; when it does not parse as a date, today's date is used.
    registro.Data = plat::TryStrToDate(DataAtual, data) ? data : plat::Date();
    registro.Usuario = UsuarioAtual;
    registro.Sistema = SistemaAtual;
    TMovlogDao dao(conexao_);
    // One record is reused for every row: action, date, user and system stay as set above, while
    // table, key, text and time are replaced on each call.
    auto grava = [&](const char* tabela, const std::string& chave, const std::string& observacao) {
        registro.Nometab = tabela;
        registro.Chave = chave;
        registro.Observacao = observacao;
        registro.Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
        dao.insere(registro);
    };
    // The key is branch, exchange id and customer joined without separators, and a line's key adds
    // product and grade to it. Searches of the audit table depend on this order.
    const std::string chave = troca.Codempresa + troca.Idtroca + troca.Codcliente;
    grava("TROCA_CAB", chave, textoCab);
    if (!troca.GetItens()) return;
    for (const auto& item : *troca.GetItens())
        grava("TROCA_ITEM", chave + item->Codprod + item->Codgrade,
              textoItemAlteracao ? textoItem + item->Codprod + item->Codgrade : textoItem);
}

// ---------------------------------------------------------------- writing

void TTrocaBO::conferirSaldoDasOrigens(const TTroca_cab& troca) {
    // Works in three passes: it sums what the exchange takes from each origin item, locks those
    // origins, then compares each sum with the balance still open. The first origin that is short
    // throws, so a normal return means that none was.
    if (!troca.GetItens()) return;
    // What the exchange takes of each origin item (lines of one item are summed).
    struct Origem {
        // These six fields identify an origin; quantidade is the only one that grows while the
        // lines are read.
        std::string empresa, tipo, documento, produto, grade;
        int idItem = 0;
        double quantidade = 0;
    };
    std::vector<Origem> origens;
    for (const auto& item : *troca.GetItens()) {
        // A line without an origin document has no sale to take a balance from and is left out of
        // the check.
        if (Vazio(item->Coddoctoorigem)) continue;
        // The type is trimmed here because it is compared with "56" and "65" below, where padding
        // would make the test fail.
        Origem o{item->Codempresadoctoorigem, plat::Trim(item->Tipodoctoorigem), item->Coddoctoorigem, item->Codprod,
                 item->Codgrade, item->Iditemdocorigem, 0};
        auto igual = [&](const Origem& x) {
            return x.empresa == o.empresa && x.tipo == o.tipo && x.documento == o.documento && x.produto == o.produto &&
                   x.grade == o.grade && x.idItem == o.idItem;
        };
        auto achada = std::find_if(origens.begin(), origens.end(), igual);
        // insert returns the position of the new entry, so achada is valid even if the vector had
        // to move its contents.
        if (achada == origens.end()) achada = origens.insert(origens.end(), o);
        // Two lines taking 2 and 3 of one origin item end as a single entry of 5. Checked one by
        // one against a balance of 4, both would pass.
        achada->quantidade += item->Quantidade;
    }
    // The origin rows are locked first: a second station saving an exchange of the same item waits
    // here its bound (and is told which item another station holds), and the balance read below then
    // counts what the first took. The procedure locks them: a user who saves exchanges need not have
    // the right to change the sales' items, which a locked read of them of its own would take.
    for (const Origem& o : origens) {
        plat::db::Query trava(conexao_);
        trava.SetSQL("EXECUTE PROCEDURE SP_TRAVA_ITEM_TROCA(:E, :T, :P, :C, :G)");
        // Set before the call runs, so that a lock held by another station can be reported with
        // the product and the document.
        trava.NomeDoRegistro("o item " + plat::Trim(o.produto) + " do documento " + plat::Trim(o.documento));
        trava.ParamByName("E").AsString(o.empresa);
        trava.ParamByName("T").AsString(o.tipo);
        trava.ParamByName("P").AsString(o.documento);
        trava.ParamByName("C").AsString(o.produto);
        trava.ParamByName("G").AsString(o.grade);
        trava.ExecSQL();
    }
    for (const Origem& o : origens) {
        // The balance as the origin search gives it, read again in this transaction.
        TFiltroPesquisaDocumentos filtro;
        // The filter narrows the search by product only. The document is bound by name below,
        // after Aplica has had the query, so these values are the ones that stand.
        filtro.CodProduto = o.produto;
        TConsultaSQL cabecalho, itens;
        montarSQLPesquisaDocumentos(cabecalho, itens, filtro);
        plat::db::Query q(conexao_);
        q.SetSQL(itens.Sql);
        itens.Aplica(q);
        q.ParamByName("CODEMPRESA").AsString(o.empresa);
        q.ParamByName("TIPOPEDIDO").AsString(o.tipo);
        q.ParamByName("CODPEDIDO").AsString(o.documento);
        bool achouItem = false, achouProduto = false;
        double saldoItem = 0, maiorSaldo = 0;
        for (q.Open(); !q.Eof(); q.Next()) {
            // The search was not narrowed by grade, so rows of the product's other grades are
            // skipped here. Both sides are trimmed because either may be padded.
            if (plat::Trim(q.FieldByName("CODGRADE").AsString()) != plat::Trim(o.grade)) continue;
            const double saldo = q.FieldByName("QUANTIDADE").AsFloat();
            // For type "56" the item's number is in SEQUENCIA, for the other types in ID_ITEM.
            const int id = o.tipo == "56" ? q.FieldByName("SEQUENCIA").AsInteger() : q.FieldByName("ID_ITEM").AsInteger();
            // The first row sets the value instead of being compared with the initial 0; otherwise
            // a lone balance of -1 would be read as 0.
            maiorSaldo = achouProduto ? std::max(maiorSaldo, saldo) : saldo;
            achouProduto = true;
            // For type "65" the item number is ignored and every row of the product and grade
            // counts as a match, the largest balance winning.
            if (o.tipo == "65" || id == o.idItem) {
                saldoItem = achouItem ? std::max(saldoItem, saldo) : saldo;
                achouItem = true;
            }
        }
        // An origin the search does not list has no balance of its own to take from.
        if (!achouProduto) continue;
        // When the product is listed but no row has the line's item number, the largest balance
        // among its rows is used instead.
        const double saldo = achouItem ? saldoItem : maiorSaldo;
        // The margin absorbs floating-point residue: 0.1 + 0.2 comes out slightly above 0.3 and
        // must still pass against a balance of 0.3, while 2.001 against 2 is refused.
        if (o.quantidade > saldo + 0.0001)
            throw plat::Exception("O item " + plat::Trim(o.produto) + " do documento " + plat::Trim(o.documento) +
                                  " não tem mais saldo para esta troca: restam " +
                                  plat::FormatFloat("#,##0.###", saldo) + " e a troca leva " +
                                  plat::FormatFloat("#,##0.###", o.quantidade) +
                                  ". Outra estação já o trocou; pesquise o documento de novo.");
    }
}

// Saves a new exchange. False comes back for a null header, for a dialog that was given up and for
// a step that reported failure; errors come out as exceptions. By then some rows may already be
// written on this connection, so the caller has to roll back in both cases.
bool TTrocaBO::incluir(TTroca_cab* troca, bool movimentarEstoqueFlag, bool gerarCredito, bool gerarAbatimento) {
    // The instance is shared between saves, so the credit marked by the dialog of an earlier one
    // must be cleared before anything can return.
    valorCreditoDialogo_ = 0;
    creditoDialogo_ = false;
    if (!troca) return false;
    bool ok = false;
    try {
        // Runs before the first write, and the locks it takes stay with the transaction, so the
        // balance it saw holds while the rest is saved.
        conferirSaldoDasOrigens(*troca);
        std::unique_ptr<TDocurecDao> docurec;
        if (gerarAbatimento) {
            docurec = CriaDocurecDao(conexao_);
            // Fills ListaPedidosSemAbatimento with the orders that got no write-off; the user is
            // asked only when that list is not empty.
            docurec->abaterDocurecTroca(*troca, true);
            if (!docurec->ListaPedidosSemAbatimento.empty()) {
                const TRespostaSemAbatimento resposta =
                    dialogo_ ? dialogo_(docurec->ListaPedidosSemAbatimento, troca->Idtroca) : TRespostaSemAbatimento{};
                // Choice 0 gives up the save. The write-off call above has already run by now, so
                // whatever it wrote is undone only by the caller's rollback.
                if (resposta.Escolha == 0) return false;
                // The orders returned in cash are written only now, inside the caller's transaction,
                // so that a later failure takes them back with the rest of the save.
                TMovimenDao movimen(conexao_);
                // Each returned order gets two records: the cash movement, keyed by order type
                // plus order number, and the sangria row that ties it to the exchange id.
                TSangriaDao sangria(conexao_);
                for (const TDevolucaoCaixa& d : resposta.Devolucoes) {
                    if (!movimen.gravarDevolucao(d.Filial, d.ContaCaixa, d.Valor, "D", d.TipoPedido + d.CodPedido,
                                                 d.Historico))
                        return false;
                    sangria.gravarTrocoTroca(d.Filial, d.CodPedido, d.Valor, troca->Idtroca);
                }
                // The answer overrides the gerarCredito the caller passed. Choice 3 turns the
                // credit on with the amount given in the dialog, and any other choice that gets
                // here turns it off.
                if (resposta.Escolha == 3) {
                    marcarCreditoSemAbatimento(resposta.ValorCredito);
                    gerarCredito = true;
                } else {
                    gerarCredito = false;
                }
            }
        }
        // Set before the insert so that it is stored with the header. alterar and excluir go by
        // this flag, not by their own parameter, when they decide whether there is stock to take
        // back.
        troca->BaixouEstNaTroca = movimentarEstoqueFlag ? 1 : 0;
        ok = getTroca_cabDao().inserir(*troca);
        if (gerarCredito && ok) ok = gravarCredito(troca, true);
        if (movimentarEstoqueFlag && ok) {
            // "I" enters the movement and "E" takes it back. Serials and batches follow only when
            // their control is on in the sales settings.
            ok = movimentarEstoque(troca, "I");
            if (ok && parafatLigado("CONTROLESERIE")) ok = gravarSeries(troca);
            if (ok && parafatLigado("CONTROLELOTE")) ok = gravarLotes(troca);
        }
    } catch (const std::exception& e) {
        if (ok) gravarLogs(*troca, "I", "Troca incluída em: " + infoLog(), "Item incluído em: " + infoLog(), false);
        Relanca(e);
    }
    if (ok) gravarLogs(*troca, "I", "Troca incluída em: " + infoLog(), "Item incluído em: " + infoLog(), false);
    return ok;
}

// Changes an exchange by removing what was stored and writing it again, not by comparing lines.
// The unnamed parameter is ignored, since BaixouEstNaTroca decides about stock. An exchange
// without lines is refused before anything is touched.
bool TTrocaBO::alterar(TTroca_cab* troca, bool, bool gerarCredito) {
    if (!troca || !troca->GetItens() || troca->GetItens()->Count() == 0) return false;
    bool ok = false;
    std::unique_ptr<TTroca_cab> antiga;
    // Captures by reference, so it sees the old exchange loaded further down and must not be
    // called after either exchange is gone.
    auto log = [&] {
        std::string texto = "Troca alterada em: " + infoLog();
        const double totalAntigo = antiga ? antiga->GetTotal() : 0;
        const double totalNovo = troca->GetTotal();
        // A difference of 0.01 is mentioned and one of 0.001 is not; the tiny extra term keeps
        // rounding noise at the limit from counting as a change.
        if (std::fabs(totalAntigo - totalNovo) > 0.001 + 1e-9)
            texto += " Total da troca alterado de R$" + plat::FormatFloat("0.00", totalAntigo) + " para R$" +
                     plat::FormatFloat("0.00", totalNovo) + ".";
        gravarLogs(*troca, "A", texto, "Item alterado:", true);
    };
    try {
        // No result is taken, so this can stop the change only by throwing. It has to come before
        // the first delete.
        conferirCreditoSemMovimento(*troca, "Alteração");
        // Must be read before excluirItens: afterwards the old lines are gone, and with them the
        // old total and the serials and batches to remove.
        antiga = buscarTroca(troca->Idtroca);
        ok = getTroca_itemDao().excluirItens(troca->Idtroca);
        // The exchange's own stored lines are gone from the count: what it keeps is checked again.
        if (ok) conferirSaldoDasOrigens(*troca);
        if (ok && troca->BaixouEstNaTroca == 1) {
            ok = getTroca_itemDao().excluirMovimentoEstoque(troca->Codempresa, troca->Idtroca, troca->Codcliente);
            // The stored items carry the stored complements: those are what leaves stock.
            TTroca_cab* guardada = antiga ? antiga.get() : troca;
            // Had the user removed the last serial or batch on screen, the exchange in memory
            // would show none and its rows would be left behind. The one in memory is used only
            // when no stored exchange was found.
            if (ok && parafatLigado("CONTROLESERIE")) ok = excluirSeries(guardada);
            if (ok && parafatLigado("CONTROLELOTE")) ok = excluirLotes(guardada);
        }
        if (ok) {
            // Lines, batches and serials added since the exchange was loaded do not carry its id
            // yet; they need it before they are inserted.
            atualizarIdTrocaItens(troca);
            ok = getTroca_cabDao().alterar(*troca);
            if (ok) ok = getTroca_itemDao().inserirItens(*troca->GetItens());
        }
        if (gerarCredito && ok) ok = gravarCredito(troca, false);
        if (ok && troca->BaixouEstNaTroca == 1) {
            // The old movements were deleted above, so the new lines go in with their full
            // quantities and not as differences.
            ok = movimentarEstoque(troca, "I");
            if (ok && parafatLigado("CONTROLESERIE")) ok = gravarSeries(troca);
            if (ok && parafatLigado("CONTROLELOTE")) ok = gravarLotes(troca);
        }
    } catch (const std::exception& e) {
        if (ok) log();
        Relanca(e);
    }
    if (ok) log();
    return ok;
}

// Deletes the exchange first, then its credit and its stock effects, all taken from the header in
// memory, which must therefore hold its lines and complements. The unnamed parameter is ignored;
// BaixouEstNaTroca decides about stock.
bool TTrocaBO::excluir(TTroca_cab* troca, bool, bool excluirCreditoFlag) {
    if (!troca) return false;
    bool ok = false;
    // Works from the records in memory, so it can still name every line after the rows were
    // deleted.
    auto log = [&] { gravarLogs(*troca, "E", "Troca excluída em: " + infoLog(), "Item excluído em: " + infoLog(), false); };
    try {
        // As in alterar, it can stop the deletion only by throwing, and so comes before it.
        conferirCreditoSemMovimento(*troca, "Exclusão");
        ok = getTroca_cabDao().excluir(troca->Idtroca);
        if (excluirCreditoFlag && ok) ok = excluirCredito(troca);
        if (ok && troca->BaixouEstNaTroca == 1) {
            // Goes through the same product and unit conversion as the entry did, but with the
            // settings and factors in force now. alterar removes the stored movements instead.
            ok = movimentarEstoque(troca, "E");
            if (ok && parafatLigado("CONTROLESERIE")) ok = excluirSeries(troca);
            if (ok && parafatLigado("CONTROLELOTE")) ok = excluirLotes(troca);
        }
    } catch (const std::exception& e) {
        if (ok) log();
        Relanca(e);
    }
    if (ok) log();
    return ok;
}

// Copies the header's id down to the lines and their complements. The list it returns still
// belongs to the header; null means there was no header or no list.
TColTroca_item* TTrocaBO::atualizarIdTrocaItens(TTroca_cab* troca) {
    if (!troca || !troca->GetItens()) return nullptr;
    for (const auto& item : *troca->GetItens()) {
        item->Idtroca = troca->Idtroca;
        for (const auto& l : item->Lotes()) l->Idtroca = troca->Idtroca;
        for (const auto& s : item->Series()) s->Idtroca = troca->Idtroca;
    }
    return troca->GetItens();
}

// ---------------------------------------------------------------- stock

bool TTrocaBO::movimentarComponentes(const TTroca_cab& troca, const TTroca_item& item, const std::string& operacao,
                                     bool& temComponentes) {
    // Moves the stock of a product made of components, one movement for each. False with
    // temComponentes still false means that no component was found.
    temComponentes = false;
    plat::db::Query q(conexao_);
    q.SetSQL("Select Codprod, Percentual From Itembaixar Where Codprodbase = :BASE");
    q.ParamByName("BASE").AsString(Item6(item.Codprod));
    struct Componente {
        std::string codProd;
        double percentual;
    };
    // The components are read in full and the query is closed before any movement is written, so
    // no cursor is open while the procedure runs on the same connection.
    std::vector<Componente> componentes;
    for (q.Open(); !q.Eof(); q.Next())
        componentes.push_back({plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsFloat()});
    q.Close();
    // movimentarEstoque calls this only for a base product and takes this false as a failure of
    // the whole movement.
    if (componentes.empty()) return false;
    temComponentes = true;
    for (const Componente& c : componentes) {
        // Percentual is the component's share of the line's quantity: 25 percent of 3 gives 0.75,
        // and 33.3333 percent of 2 gives 0.6667 after rounding to four places.
        const double quantidade = TFuncoes::arredonda(c.percentual / 100.0 * item.Quantidade, 4);
        // Only the quantity is worked out for the component. Value, unit price, unit and line id
        // are those of the exchanged line, and the grade is fixed at "0000".
        TProceduresBD::getInstancia().gravaMvGeralComId(
            troca.Codempresa, c.codProd, "0000", troca.Data, "C", troca.Codcliente, "09", troca.Idtroca, quantidade,
            0, item.Valor, TFuncoes::divide(item.Valor, item.Quantidade), "", item.Unidade, "N", "N", operacao,
            item.Iditemtroca, &conexao_);
    }
    return true;
}

// Moves each line's stock by one of three routes: through its components, through the product it
// is stocked as, or as itself in the converted unit. An exchange without lines gives false, and a
// failing line stops the loop with the earlier lines already moved.
bool TTrocaBO::movimentarEstoque(TTroca_cab* troca, const std::string& operacao) {
    if (!troca || !troca->GetItens() || troca->GetItens()->Count() == 0) return false;
    // Unit rows are looked up for the exchange's branch only when the branch price setting is on;
    // otherwise the rows without a branch apply.
    const std::string empresaUnidade = parafatLigado("PRECOPORFILIAL") ? troca->Codempresa : std::string();
    for (const auto& proprio : *troca->GetItens()) {
        const TTroca_item& item = *proprio;
        const ProdutoEstoque produto =
            LeProdutoEstoque(conexao_, Item6(item.Codprod), item.Codprod, item.Unidade, empresaUnidade);
        // A base product gets no movement of its own, so the rest of the loop is skipped for it.
        if (produto.ehBase) {
            bool temComponentes = false;
            if (!movimentarComponentes(*troca, item, operacao, temComponentes)) return false;
            continue;
        }
        std::string codProd = item.Codprod;
        std::string codGrade = item.Codgrade;
        double quantidade = item.Quantidade;
        if (produto.existe && !produto.codProdBaixa.empty()) {
            // Stocked as another product: the movement goes to that product, converted.
            codProd = produto.codProdBaixa;
            // The line's grade belongs to the exchanged product and not to the one that holds the
            // stock.
            codGrade = "0000";
            // Without this an unfilled factor of 0 would wipe out the quantity or divide by zero.
            const double fator = produto.fatorConvBaixa <= 0.001 ? 1.0 : produto.fatorConvBaixa;
            // With a factor of 12, "D" turns 24 into 2, and anything else turns 24 into 288. The
            // factor of the line's unit plays no part on this route.
            quantidade = produto.multDivBaixa == "D" ? item.Quantidade / fator : item.Quantidade * fator;
        } else {
            // Kind 4, which is GRADE 2, is stocked under the single grade "0000"; the other kinds
            // keep the line's grade.
            if (item.Codgrade != "0000" && produto.tipoEstoque == 4) codGrade = "0000";
            // Two units with a factor of 12 and "M" move 24; with "D", 24 units move 2.
            quantidade = produto.multDivUnidade == "D" ? TFuncoes::divide(item.Quantidade, produto.fatorUnidade)
                                                       : item.Quantidade * produto.fatorUnidade;
        }
        // Only the quantity is converted. The unit price still comes from the line as typed: 2
        // units worth 240 go in at 120 each even when 24 are moved.
        TProceduresBD::getInstancia().gravaMvGeralComId(
            troca->Codempresa, codProd, codGrade, troca->Data, "C", troca->Codcliente, "09", troca->Idtroca, quantidade,
            0, item.Valor, TFuncoes::divide(item.Valor, item.Quantidade), "", item.Unidade, "N", "N", operacao,
            item.Iditemtroca, &conexao_);
    }
    return true;
}

// Writes one Contser row for each serial of the exchange. Having no serials is a success, because
// lines need not have any, but having no lines is a failure.
bool TTrocaBO::gravarSeries(TTroca_cab* troca) {
    if (!troca || !troca->GetItens() || troca->GetItens()->Count() == 0) return false;
    TColContser lista;
    for (const auto& item : *troca->GetItens())
        for (const auto& s : item->Series()) {
            auto c = std::make_unique<TContser>();
            c->Numserie = s->Codserie;
            c->Codprod = item->Codprod;
            c->Codempresa = troca->Codempresa;
            // Type, branch, exchange id and customer are what excluirSeries deletes by, and
            // serieVendidaAposTroca finds this row by its document. Change them together.
            c->Tipomov = "09";
            c->Documento = troca->Idtroca;
            c->Codigoagente = troca->Codcliente;
            c->Dt_movimento = troca->Data;
            c->Valor = item->Valor;
            c->Id_Item = item->Iditemtroca;
            lista.Add(std::move(c));
        }
    if (lista.Count() == 0) return true;
    return TContserDaoImpl(conexao_).inserirLista(lista);
}

// Removes the serial rows of the whole exchange at once. The serials in memory only tell whether a
// delete is needed; they do not choose the rows.
bool TTrocaBO::excluirSeries(TTroca_cab* troca) {
    if (!troca || !troca->GetItens() || troca->GetItens()->Count() == 0) return false;
    bool temSeries = false;
    for (const auto& item : *troca->GetItens()) temSeries = temSeries || item->Series().Count() > 0;
    if (temSeries) {
        plat::db::Query q(conexao_);
        // The customer is part of the condition, so the header passed in must have the customer
        // the rows were written with. That is another reason for alterar to pass the stored
        // exchange.
        q.SetSQL("Delete From ContSer Where TipoMov = '09' And CodEmpresa = :CODEMPRESA And Documento = :DOCUMENTO"
                 " And CodigoAgente = :CODIGOAGENTE");
        q.ParamByName("CODEMPRESA").AsString(troca->Codempresa);
        q.ParamByName("DOCUMENTO").AsString(troca->Idtroca);
        q.ParamByName("CODIGOAGENTE").AsString(troca->Codcliente);
        // The number of rows deleted is not checked, unlike in excluirLotes.
        q.ExecSQL();
    }
    return true;
}

// Gathers the batches with their dates, inserts them all in Lotes and then writes their movements
// in Mvlotes. No batches is a success, no lines a failure.
bool TTrocaBO::gravarLotes(TTroca_cab* troca) {
    if (!troca || !troca->GetItens() || troca->GetItens()->Count() == 0) return false;
    // Holds what both tables receive, so that the dates are looked up only once for each batch.
    struct Lote {
        std::string codProd, codLote, numDocOrig;
        TDateTime fabricacao, validade;
        double quantidade, preco;
        int idItem;
    };
    std::vector<Lote> lotes;
    for (const auto& item : *troca->GetItens())
        for (const auto& c : item->Lotes()) {
            // The price is the line's value over this batch's quantity: 100 over 4 gives 25. A
            // complement that has no line number yet takes the one of its line.
            Lote l{item->Codprod, c->Codlote, item->Coddoctoorigem, {}, {}, c->Quantidade,
                   TFuncoes::divide(item->Valor, c->Quantidade), c->Iditemtroca ? c->Iditemtroca : item->Iditemtroca};
            plat::db::Query q(conexao_);
            // The dates come from a row this branch already has for the batch. If there is none,
            // or a date is null, the value stays zero and is written as null below.
            q.SetSQL("Select First 1 Dt_Fabricacao, Dt_Validade From Lotes Where CodEmpresa = :CODEMPRESA"
                     " And CodProd = :CODPROD And CodLote = :CODLOTE");
            q.ParamByName("CODEMPRESA").AsString(troca->Codempresa);
            q.ParamByName("CODPROD").AsString(item->Codprod);
            q.ParamByName("CODLOTE").AsString(c->Codlote);
            q.Open();
            if (!q.Eof()) {
                if (!q.Fields(0).IsNull()) l.fabricacao = q.Fields(0).AsDateTime();
                if (!q.Fields(1).IsNull()) l.validade = q.Fields(1).AsDateTime();
            }
            lotes.push_back(l);
        }
    if (lotes.empty()) return true;
    // One statement serves all the batches, so each pass has to set every parameter again.
    plat::db::Query ins(conexao_);
    ins.SetSQL("Insert Into Lotes (Codempresa, Tipomov, Codfornec, Documento, Codprod, Codlote, Dt_Fabricacao,"
               " Dt_Validade, Dt_Entrada, Quantidade, Numdocorig, Preco) Values (:CODEMPRESA, '09', '000000',"
               " :DOCUMENTO, :CODPROD, :CODLOTE, :FAB, :VAL, :ENTRADA, :QUANTIDADE, :NUMDOCORIG, :PRECO)");
    for (const Lote& l : lotes) {
        try {
            ins.ParamByName("CODEMPRESA").AsString(troca->Codempresa);
            ins.ParamByName("DOCUMENTO").AsString(troca->Idtroca);
            ins.ParamByName("CODPROD").AsString(l.codProd);
            ins.ParamByName("CODLOTE").AsString(l.codLote);
            // The Clear matters: left alone, the parameter would still hold the date of the batch
            // before.
            if (l.fabricacao.value == 0) ins.ParamByName("FAB").Clear();
            else ins.ParamByName("FAB").AsDate(l.fabricacao);
            if (l.validade.value == 0) ins.ParamByName("VAL").Clear();
            else ins.ParamByName("VAL").AsDate(l.validade);
            // The entry date is today's, even when the exchange itself carries another date.
            ins.ParamByName("ENTRADA").AsDate(plat::Date());
            ins.ParamByName("QUANTIDADE").AsFloat(l.quantidade);
            ins.ParamByName("NUMDOCORIG").AsString(l.numDocOrig);
            ins.ParamByName("PRECO").AsFloat(l.preco);
            // An insert that affects no row and one that throws both end as false, so callers have
            // to test the result and not wait for an exception.
            if (ins.ExecSQL() < 1) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    std::vector<TMvlotes> movimentos;
    for (const Lote& l : lotes) {
        TMvlotes m;
        m.Codempresa = troca->Codempresa;
        m.Tipomov = "09";
        m.Documento = troca->Idtroca;
        m.Codprod = l.codProd;
        m.Codlote = l.codLote;
        m.Quantidade = l.quantidade;
        m.Dt_fabricacao = l.fabricacao;
        m.Dt_validade = l.validade;
        // The same constant supplier as in the insert into Lotes, so that the rows of the two
        // tables agree.
        m.Codfornec = "000000";
        m.Doctoorig = l.numDocOrig;
        // The line number goes only into the movement; the insert into Lotes has no column for it.
        m.Id_Item = l.idItem;
        movimentos.push_back(m);
    }
    return TMvlotesDao(conexao_).inserirLista(movimentos);
}

// Removes the batches and then their movements, for the whole exchange. When the exchange has
// batches, each of the two deletes must hit at least one row or the result is false.
bool TTrocaBO::excluirLotes(TTroca_cab* troca) {
    if (!troca || !troca->GetItens() || troca->GetItens()->Count() == 0) return false;
    bool temLotes = false;
    for (const auto& item : *troca->GetItens()) temLotes = temLotes || item->Lotes().Count() > 0;
    // Leaves before the deletes, because finding no rows would otherwise turn an exchange without
    // batches into a failure.
    if (!temLotes) return true;
    plat::db::Query q(conexao_);
    q.SetSQL("Delete From Lotes Where CodEmpresa = :CODEMPRESA And Documento = :DOCUMENTO And Tipomov = '09'");
    q.ParamByName("CODEMPRESA").AsString(troca->Codempresa);
    q.ParamByName("DOCUMENTO").AsString(troca->Idtroca);
    if (q.ExecSQL() < 1) return false;
    plat::db::Query m(conexao_);
    m.SetSQL("Delete From MvLotes Where CodEmpresa = :CODEMPRESA And Documento = :DOCUMENTO And Tipomov = '09'");
    m.ParamByName("CODEMPRESA").AsString(troca->Codempresa);
    m.ParamByName("DOCUMENTO").AsString(troca->Idtroca);
    return m.ExecSQL() > 0;
}

// ---------------------------------------------------------------- credit (filled in by the save)


// ---------------------------------------------------------------- questions

bool TTrocaBO::existeEstoqueNaoProcessado() { return getTroca_itemDao().existeEstoqueNaoProcessado(); }
bool TTrocaBO::existeItemSemPedido() { return getTroca_itemDao().existeItemSemPedido(); }

// The answer comes back in idTrocas, which the DAO fills in.
void TTrocaBO::buscarTrocasDoItem(const std::string& codEmpresa, const std::string& codProd,
                                  const std::string& codGrade, const std::string& numDocto,
                                  const std::string& tipoDocto, bool todos, std::string& idTrocas) {
    getTroca_itemDao().buscarTrocasDoItem(codEmpresa, codProd, codGrade, numDocto, tipoDocto, todos, idTrocas);
}

// True when no line carries an invoice number or an order code. An id without a list of lines also
// gives true, while a blank id gives false.
bool TTrocaBO::trocaSemDocumentoEmitido(const std::string& idTroca) {
    if (Vazio(idTroca)) return false;
    auto itens = getTroca_itemDao().listar(idTroca);
    if (!itens) return true;
    for (const auto& item : *itens)
        if (!Vazio(item->Numnf) || !Vazio(item->Codpedido)) return false;
    return true;
}

bool TTrocaBO::itemEmProcessoDeEntrega(const std::string& codEmpresa, const std::string& tipoDocto,
                                       const std::string& numDocto, const std::string& codProd, int idItem) {
    // A blank key answers false without asking the database. The item number is not part of this
    // test, so 0 goes on to the DAO.
    if (Vazio(codEmpresa) || Vazio(tipoDocto) || Vazio(numDocto) || Vazio(codProd)) return false;
    try {
        return TEntregaiDAO(conexao_).existeItemEntrega(codEmpresa, tipoDocto, numDocto, codProd, idItem);
    } catch (const std::exception& e) {
        Relanca(e, "Houve um problema ao verificar se o item está em processo de entrega.\r");
    }
}

// Lists the serials sold on the document's item that no exchange has taken yet. When none is left
// the result is null, not an empty list.
std::unique_ptr<TColTroca_item_complemento_serie> TTrocaBO::buscarSeriesDisponiveis(
    const std::string& codProd, const std::string& codEmpresa, const std::string& tipoPedido,
    const std::string& codPedido, int idItem) {
    try {
        plat::db::Query q(conexao_);
        // The Coalesce inside the Not In is essential. An exchange line without serials brings a
        // null through the left join, and in SQL a Not In over a list with a null is never true,
        // which would hide every serial.
        q.SetSQL("Select Cts.Codprod, Cts.Numserie From Contser Cts Where Cts.Codprod = :CODPROD"
                 " And Cts.Codempresa = :CODEMPRESA And Cts.Tipomov = :TIPOMOV And Cts.Documento = :DOCUMENTO"
                 " And Cts.Tipomov >= '50' And Cts.Movatual = 'S' And Cts.Id_Item = :IDITEM"
                 " And Not Cts.Numserie In (Select Coalesce(Tis.Codserie,'') Codserie From Troca_Item Item"
                 " Left Join Troca_Item_Complemento_Serie Tis On Item.Idtroca = Tis.Idtroca"
                 " And Item.Iditemtroca = Tis.Iditemtroca Where Item.Coddoctoorigem = Cts.Documento"
                 " And Item.Tipodoctoorigem = Cts.Tipomov And Item.Codempresadoctoorigem = Cts.Codempresa)"
                 " Order By 2");
        q.ParamByName("CODPROD").AsString(codProd);
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("TIPOMOV").AsString(tipoPedido);
        q.ParamByName("DOCUMENTO").AsString(codPedido);
        q.ParamByName("IDITEM").AsInteger(idItem);
        q.Open();
        if (q.Eof()) return nullptr;
        auto lista = std::make_unique<TColTroca_item_complemento_serie>();
        // Only the serial is filled in; the exchange id and line number are still to be set by
        // whoever puts it into an exchange.
        for (; !q.Eof(); q.Next()) lista->Add()->Codserie = plat::Trim(q.Fields(1).AsString());
        return lista;
    } catch (const std::exception& e) {
        Relanca(e);
    }
}

// The counterpart of buscarSeriesDisponiveis: the sold serials that the given exchange did take. A
// blank argument gives null, just as finding nothing does.
std::unique_ptr<TColTroca_item_complemento_serie> TTrocaBO::buscarSeriesTrocadas(
    const std::string& codEmpresa, const std::string& codPedido, const std::string& tipoPedido,
    const std::string& codProd, const std::string& idTroca) {
    if (Vazio(codEmpresa) || Vazio(codPedido) || Vazio(tipoPedido) || Vazio(codProd) || Vazio(idTroca))
        return nullptr;
    try {
        plat::db::Query q(conexao_);
        // No Coalesce is needed here, because a null in the list of a plain In cannot stop the
        // other serials from matching.
        q.SetSQL("Select Cts.Codprod, Cts.Numserie From Contser Cts Where Cts.Codprod = :CODPROD"
                 " And Cts.Codempresa = :CODEMPRESA And Cts.Documento = :DOCUMENTO And Cts.Tipomov = :TIPOMOV"
                 " And Cts.Tipomov >= '50' And Cts.Movatual = 'S' And Cts.Numserie In (Select Tis.Codserie"
                 " From Troca_Item Item Left Join Troca_Item_Complemento_Serie Tis On Item.Idtroca = Tis.Idtroca"
                 " And Item.Iditemtroca = Tis.Iditemtroca Where Item.Coddoctoorigem = Cts.Documento"
                 " And Item.Tipodoctoorigem = Cts.Tipomov And Item.Codempresadoctoorigem = Cts.Codempresa"
                 " And Item.IdTroca = :IDTROCA) Order By 2");
        q.ParamByName("CODPROD").AsString(codProd);
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("DOCUMENTO").AsString(codPedido);
        q.ParamByName("TIPOMOV").AsString(tipoPedido);
        q.ParamByName("IDTROCA").AsString(idTroca);
        q.Open();
        if (q.Eof()) return nullptr;
        auto lista = std::make_unique<TColTroca_item_complemento_serie>();
        for (; !q.Eof(); q.Next()) lista->Add()->Codserie = plat::Trim(q.Fields(1).AsString());
        return lista;
    } catch (const std::exception& e) {
        Relanca(e);
    }
}

// Gives what is left of each batch a document sold, counting the quantities of the exchanges
// already stored. Null means that no batch was found.
std::unique_ptr<TColTroca_item_complemento_lote> TTrocaBO::buscarLotesDisponiveis(
    const std::string& codProd, const std::string& codEmpresa, const std::string& tipoPedido,
    const std::string& codPedido, int idItem) {
    try {
        // Only type "51" is matched by item; for the others the balance covers the product over
        // the whole document.
        const bool porItem = plat::Trim(tipoPedido) == "51";
        plat::db::Query q(conexao_);
        // One half brings what was sold and the other what was exchanged, each with 0 in the
        // other's column, and the outer sum subtracts. A batch with 10 sold and 3 exchanged gives
        // 10 - 0 plus 0 - 3, that is 7. Batches fully exchanged are still listed, with 0.
        q.SetSQL(std::string("Select Codlote, Sum(Quantidade - Quantidade2) As Quantidade From (") +
                 "Select Lote.Codlote, Sum(Lote.Quantidade) Quantidade, Cast(0 As Double Precision) As Quantidade2"
                 " From Lotemovbaixa Lote Where Lote.Codprod = :CODPROD And Lote.Codempresa = :CODEMPRESA"
                 " And Lote.Tipomov = :TIPOMOV And Lote.Documento = :DOCUMENTO" +
                 (porItem ? " And Lote.Id_Item = :IDITEM" : "") +
                 " Group By 1 Union Select Tic.Codlote, Cast(0 As Double Precision) Quantidade,"
                 " Sum(Tic.Quantidade) As Quantidade2 From Troca_Item_Complemento_Lote Tic"
                 " Left Join Troca_Item Ti On Tic.Idtroca = Ti.Idtroca And Tic.Iditemtroca = Ti.Iditemtroca"
                 " Where Ti.Codprod = :CODPROD2 And Ti.Codempresadoctoorigem = :CODEMPRESA2"
                 " And Ti.Tipodoctoorigem = :TIPOMOV2 And Ti.Coddoctoorigem = :DOCUMENTO2" +
                 (porItem ? " And Ti.Iditemdocorigem = :IDITEM2" : "") + " Group By 1,2) Group By 1");
        // The second half of the union has its own parameters, named with a "2" at the end, and
        // they take the same values as the first.
        for (const char* sufixo : {"", "2"}) {
            const std::string s = sufixo;
            q.ParamByName("CODPROD" + s).AsString(codProd);
            q.ParamByName("CODEMPRESA" + s).AsString(codEmpresa);
            q.ParamByName("TIPOMOV" + s).AsString(tipoPedido);
            q.ParamByName("DOCUMENTO" + s).AsString(codPedido);
            // This parameter is in the text only when the search is by item, so it is bound under
            // the same condition.
            if (porItem) q.ParamByName("IDITEM" + s).AsInteger(idItem);
        }
        q.Open();
        if (q.Eof()) return nullptr;
        auto lista = std::make_unique<TColTroca_item_complemento_lote>();
        for (; !q.Eof(); q.Next()) {
            auto* c = lista->Add();
            c->Codlote = plat::Trim(q.Fields(0).AsString());
            // The quantity goes into the in-memory field. Quantidade stays 0 until someone decides
            // how much of the batch to exchange.
            c->QuantidadeDisponivel = q.Fields(1).AsFloat();
        }
        return lista;
    } catch (const std::exception& e) {
        Relanca(e, "Houve um erro ao consultar os lotes nesse pedido.\r");
    }
}

std::unique_ptr<TColTroca_item_complemento_lote> TTrocaBO::buscarLotesTroca(const std::string& idTroca,
                                                                           const std::string& codProd,
                                                                           int idItemTroca) {
    try {
        return TTroca_item_complemento_loteDao(conexao_).listarDoItem(idTroca, codProd, idItemTroca);
    } catch (const std::exception& e) {
        Relanca(e);
    }
}

// Finds the exchange line whose origin is a document on which this serial moved. Only the exchange
// id and the origin document are filled in; null means none was found or the number was blank.
std::unique_ptr<TTroca_item> TTrocaBO::buscarTrocaDaSerie(const std::string& numSerie) {
    if (Vazio(numSerie)) return nullptr;
    try {
        plat::db::Query q(conexao_);
        // The match is by product and document, not by the serials stored with the exchange. The
        // Where tests columns of CNT, so lines without a match drop out despite the left join, and
        // among several the highest document code wins.
        q.SetSQL("SELECT First 1 Itm.IDTROCA, Itm.CODDOCTOORIGEM FROM Troca_Item Itm LEFT JOIN CONTSER CNT"
                 " ON CNT.codprod = ITM.codprod AND CNT.Numserie = :NUMSERIE WHERE Itm.Codempresadoctoorigem ="
                 " CNT.Codempresa AND Itm.Tipodoctoorigem = CNT.tipomov AND Itm.Codprod = CNT.codprod"
                 " AND Itm.Coddoctoorigem = CNT.documento ORDER BY Itm.coddoctoorigem DESC");
        q.ParamByName("NUMSERIE").AsString(numSerie);
        q.Open();
        if (q.Eof()) return nullptr;
        auto item = std::make_unique<TTroca_item>();
        item->Idtroca = plat::Trim(q.Fields(0).AsString());
        item->Coddoctoorigem = plat::Trim(q.Fields(1).AsString());
        return item;
    } catch (const std::exception& e) {
        Relanca(e);
    }
}

// Tells whether the serial went out again after the exchange brought it in, by looking for
// movements of type "50" or above with a later Sequencia. It covers only the branch that is logged
// in.
bool TTrocaBO::serieVendidaAposTroca(const std::string& codProd, const std::string& numSerie,
                                     const std::string& idTroca) {
    try {
        const std::string filial = TSessao::get().getFilialLogada().Codempresa;
        plat::db::Query q(conexao_);
        // The inner select finds the row gravarSeries wrote for this exchange. If there is none it
        // yields null, no comparison is true, and the answer is false.
        q.SetSQL("Select Count(*) Vendeu From Contser Cts Where Cts.Tipomov >= '50' And Cts.Codempresa = :FILIAL"
                 " And Cts.Codprod = :CODPROD And Cts.Numserie = :NUMSERIE And Cts.Sequencia > (Select First 1"
                 " Cs.Sequencia From Contser Cs Where Cs.Numserie = :NUMSERIE2 And Cs.Codempresa = :FILIAL2"
                 " And Cs.Documento = :IDTROCA And Cs.Codprod = :CODPROD2)");
        q.ParamByName("FILIAL").AsString(filial);
        q.ParamByName("FILIAL2").AsString(filial);
        q.ParamByName("CODPROD").AsString(codProd);
        q.ParamByName("CODPROD2").AsString(codProd);
        q.ParamByName("NUMSERIE").AsString(numSerie);
        q.ParamByName("NUMSERIE2").AsString(numSerie);
        q.ParamByName("IDTROCA").AsString(idTroca);
        q.Open();
        return q.FieldByName("VENDEU").AsInteger() > 0;
    } catch (const std::exception& e) {
        Relanca(e, "...\r");
    }
}

// Decides whether a document can be the origin of an exchange, and may replace it. Type and number
// are both input and output: an order that was imported into another gives way to the one that
// imported it. The user is told the reason where a message exists.
bool TTrocaBO::validarDocumentoOrigem(std::string& tipoDocto, std::string& numDocto, const std::string& tipoFiscal,
                                      const std::string& numFiscal) {
    // A fiscal type or number takes the place of the given one, each on its own, before any check
    // is made.
    if (!Vazio(tipoFiscal)) tipoDocto = tipoFiscal;
    if (!Vazio(numFiscal)) numDocto = numFiscal;
    // Type "56" is accepted as it stands, without the invoice and import checks below.
    if (tipoDocto == "56") return true;
    try {
        const std::string filial = TSessao::get().getFilialLogada().Codempresa;
        plat::db::Query n(conexao_);
        n.SetSQL("Select Coalesce(Nfe.Serie,'') Serie, Coalesce(Nfe.Numnf,'') Numnf From Nfepedi Nfe"
                 " Where nfe.Codempresa = :CODEMPRESA And nfe.Codpedido = :CODPEDIDO And nfe.Tipopedido = :TIPO");
        n.ParamByName("CODEMPRESA").AsString(filial);
        n.ParamByName("CODPEDIDO").AsString(numDocto);
        n.ParamByName("TIPO").AsString(tipoDocto);
        n.Open();
        // A row here ties the document to an invoice covering several orders, which rules the
        // exchange out.
        if (!n.Eof()) {
            TMessageUtil::alerta("O documento selecionado está associado a uma nota de vários pedidos:\rNúmero " +
                                 plat::Trim(n.FieldByName("NUMNF").AsString()) + ", série " +
                                 plat::Trim(n.FieldByName("SERIE").AsString()) +
                                 ".\r\rA troca não poderá ser realizada!\rNeste caso será necessário emitir uma"
                                 " nota fiscal de devolução.");
            return false;
        }
        n.Close();
        plat::db::Query p(conexao_);
        // Looks the other way round, for an order that names this document as the one it was
        // imported from.
        p.SetSQL("Select Pc.Faturado, Pc.TipoPedido, Pc.Codpedido From Pedidoc Pc Where Pc.Codempresaimportado ="
                 " :CODEMPRESA And Pc.Tipopedidoimportado = :TIPO And Pc.Codpedidoimportado = :CODPEDIDO");
        p.ParamByName("CODEMPRESA").AsString(filial);
        p.ParamByName("TIPO").AsString(tipoDocto);
        p.ParamByName("CODPEDIDO").AsString(numDocto);
        p.Open();
        // Not imported anywhere: the document itself is the origin, and the caller's values stay
        // as they are.
        if (p.Eof()) return true;
        // From here on the caller's variables name the importing order, even when the result below
        // is false.
        tipoDocto = plat::Trim(p.FieldByName("TIPOPEDIDO").AsString());
        numDocto = plat::Trim(p.FieldByName("CODPEDIDO").AsString());
        const bool faturado = plat::Trim(p.FieldByName("FATURADO").AsString()) == "S";
        // Only type "51" has to be invoiced. An importing order of another type is accepted
        // without a message.
        if (tipoDocto == "51") {
            if (faturado) {
                TMessageUtil::informacao("O documento selecionado foi importado para um novo pedido. A troca será"
                                         " feita referênciando o pedido " + tipoDocto + "/" + numDocto + ".");
                return true;
            }
            TMessageUtil::informacao("O documento selecionado foi importado para um novo pedido e este não está"
                                     " faturado. Para realizar a troca, desfaça a importação, excluindo o pedido " +
                                     tipoDocto + "/" + numDocto + ", ou fature o mesmo.");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Relanca(e, "...\r");
    }
}

bool TTrocaBO::pedidoImportadoParaDoctoFiscal(const std::string& codPedido, const std::string& codEmpresa,
                                              const std::string& tipos, TDateTime dataIni, TDateTime dataFim,
                                              bool& existePedido) {
    // existePedido tells the two kinds of false apart: no such order in the period, or an order
    // that exists but was not imported into an invoiced document.
    existePedido = false;
    try {
        // The kinds go in as the screen builds them: quoted codes of its own list.
        plat::db::Query q(conexao_);
        // The type condition is added only when kinds were given; without them an order of any
        // type counts.
        q.SetSQL("Select Count(Pdc.Codpedido) As Quantidade From Pedidoc Pdc Where Pdc.Codempresa = :CODEMPRESA"
                 " And Pdc.Codpedido = :CODPEDIDO And Pdc.Datapedido Between :Dataini And :Datafim" +
                 (Vazio(tipos) ? std::string() : " And Pdc.Tipopedido in (" + tipos + ")"));
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
        q.ParamByName("Dataini").AsDate(dataIni);
        q.ParamByName("Datafim").AsDate(dataFim);
        q.Open();
        if (q.FieldByName("QUANTIDADE").AsInteger() <= 0) return false;
        existePedido = true;
        plat::db::Query i(conexao_);
        // Looks only for importers of type "51" or "56" that are invoiced, and takes the origin as
        // type "55" whatever kinds were given. The period is applied here to the importer's own
        // date.
        i.SetSQL("Select Count(Pdc.Codpedido) As Quantidade From Pedidoc Pdc Where Pdc.Codempresaimportado ="
                 " :CODEMPRESA And Pdc.Tipopedidoimportado = '55' And Pdc.Codpedidoimportado = :CODPEDIDO"
                 " And Pdc.Datapedido Between :Dataini And :Datafim And Pdc.Tipopedido In ('51', '56')"
                 " And Pdc.Faturado = 'S'");
        i.ParamByName("CODEMPRESA").AsString(codEmpresa);
        i.ParamByName("CODPEDIDO").AsString(codPedido);
        i.ParamByName("Dataini").AsDate(dataIni);
        i.ParamByName("Datafim").AsDate(dataFim);
        i.Open();
        return i.FieldByName("QUANTIDADE").AsInteger() > 0;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Houve um erro ao verificar se o pedido foi importado para um docto"
                                        " fiscal.\r") + e.what());
    }
}

bool TTrocaBO::pedidoEmMaisDeUmDocumento(const std::string& filtro, std::string& numeros,
                                         std::vector<std::string>& linhas) {
    // True only when the order was imported into two or more documents. numeros and linhas are
    // rewritten in that case alone; otherwise the caller's contents stay.
    if (Vazio(filtro)) return false;
    try {
        plat::db::Query q(conexao_);
        // The filter is appended right after the join, so it has to open with its own Where or
        // And. Only the first order it finds is looked at.
        q.SetSQL("Select Pedidoc.Codempresa, Pedidoc.Tipopedido, Pedidoc.Codpedido From Pedidoc Inner Join Pedidoi"
                 " On Pedidoc.Codempresa = Pedidoi.Codempresa And Pedidoc.Tipopedido = Pedidoi.Tipopedido"
                 " And Pedidoc.Codpedido = Pedidoi.Codpedido " + filtro);
        q.Open();
        if (q.Eof()) return false;
        plat::db::Query i(conexao_);
        i.SetSQL("Select Pedc.Codempresa, Pedc.Tipopedido, Pedc.Codpedido From Pedidoc Pedc Where"
                 " Pedc.Codempresaimportado = :Codempr And Pedc.Tipopedidoimportado = :Tipoped"
                 " And Pedc.Codpedidoimportado = :Codpedi");
        // The first row's key is moved into the second query's parameters before q is closed.
        i.ParamByName("Codempr").AsString(plat::Trim(q.Fields(0).AsString()));
        i.ParamByName("Tipoped").AsString(plat::Trim(q.Fields(1).AsString()));
        i.ParamByName("Codpedi").AsString(plat::Trim(q.Fields(2).AsString()));
        q.Close();
        std::vector<std::pair<std::string, std::string>> pedidos;
        for (i.Open(); !i.Eof(); i.Next())
            pedidos.emplace_back(plat::Trim(i.Fields(1).AsString()), plat::Trim(i.Fields(2).AsString()));
        // A single importing document is the ordinary case and is not reported.
        if (pedidos.size() <= 1) return false;
        numeros.clear();
        linhas.clear();
        for (const auto& [tipo, codigo] : pedidos) {
            // Builds a quoted list with commas only between the entries: codes 451 and 452 give
            // "451","452".
            numeros += (numeros.empty() ? "\"" : ",\"") + codigo + "\"";
            linhas.push_back("Tipo: \"" + tipo + "\" Docto: \"" + codigo + "\"");
        }
        return true;
    } catch (const std::exception& e) {
        Relanca(e, "Houve um erro ao verificar se o pedido foi importado em mais de um documento.\r");
    }
}

// Reads the future-delivery setting of the operation used by an order. With importado the key
// names the document that was imported, and the operation is that of the order that imported it.
bool TTrocaBO::notaDeSimplesRemessa(const std::string& codEmpresa, const std::string& tipoPedido,
                                    const std::string& codPedido, bool importado) {
    if (Vazio(codEmpresa) || Vazio(tipoPedido) || Vazio(codPedido)) return false;
    try {
        plat::db::Query q(conexao_);
        // Both conditions use the same three parameter names, so the binding below serves either
        // one.
        q.SetSQL(std::string("Select Coalesce(Cdo.Faturamentoentregafutura,0) As Valor From Cdoperc Cdo"
                             " Inner Join Pedidoc Pc On Cdo.Codoper = Pc.Codoper ") +
                 (importado ? "Where Pc.Codempresaimportado = :CODEMPRESA And Pc.Tipopedidoimportado = :TIPO"
                              " And Pc.Codpedidoimportado = :CODPEDIDO"
                            : "Where Pc.Codempresa = :CODEMPRESA And Pc.Tipopedido = :TIPO"
                              " And Pc.Codpedido = :CODPEDIDO"));
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("TIPO").AsString(tipoPedido);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
        q.Open();
        // No row found means false; when there are several, only the first is looked at.
        return !q.Eof() && q.FieldByName("VALOR").AsInteger() == 1;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Houve um erro ao verificar se a nota é de simples remessa.\r") + e.what());
    }
}
