/*
 * Reads, writes, deletes and renumbers the lines of a document in PEDIDOI, driven by one table
 * that pairs column names with members of the line. The insert and update texts, the filling of
 * parameters and the reading of rows walk that table, so a new column is added in one place. Reads
 * end in MontaLinha, which fills the plain columns first and then follows the codes in the row to
 * the product, grouped product, branch and free description. Three columns have no member of their
 * own: reading turns them into objects, and writing takes the codes back from those objects. The
 * methods that write or delete from a whole line demand that it holds a product.
 */
#include "dav/pedidoidao.h"

#include <variant>

#include "dav/erros.h"
#include "dav/pedidoc.h"
#include "dav/pedidoi.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/products/produtodao.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/vendas.h"

namespace {

// The three columns that stand for objects of the line.
enum Objeto { Produto, Agrupado, EmpresaAnterior };

using MembroPedidoi = std::variant<std::string TPedidoi::*, double TPedidoi::*, int TPedidoi::*, bool TPedidoi::*,
                            TDateTime TPedidoi::*, Objeto>;

// Pairs a column with the place its value lives: a pointer to a member, whose type picks the
// conversion, or an Objeto for a code kept inside a related object. The late flag matters to
// reading alone; the insert and the update name a late column like the others.
struct ColunaPedidoi {
    const char* nome;
    MembroPedidoi membro;
    bool tardia = false;  // added after the first release: read only when the row has it
};

// The insert's columns, in its order.
const ColunaPedidoi kColunasPedidoi[] = {
    {"Codempresa", &TPedidoi::Codempresa},
    {"Tipopedido", &TPedidoi::Tipopedido},
    {"Codpedido", &TPedidoi::Codpedido},
    {"Codcliente", &TPedidoi::Codcliente},
    {"Codprod", Produto},
    {"Codgrade", &TPedidoi::Codgrade},
    {"CSTIPI", &TPedidoi::CSTIPI},
    {"CodEnqIPI", &TPedidoi::CodEnqIPI},
    {"Aliqipi", &TPedidoi::Aliqipi},
    {"Aliqicm", &TPedidoi::Aliqicm},
    {"Aliqiss", &TPedidoi::Aliqiss},
    {"Baseicm", &TPedidoi::Baseicm},
    {"Quantidade", &TPedidoi::Quantidade},
    {"Precounit", &TPedidoi::Precounit},
    {"Descontovlr", &TPedidoi::Descontovlr},
    {"Codtribut", &TPedidoi::Codtribut},
    {"Unidadesaida", &TPedidoi::Unidadesaida},
    {"Qtdeunidpadrao", &TPedidoi::Qtdeunidpadrao},
    {"Numpecas", &TPedidoi::Numpecas},
    {"Comprimento", &TPedidoi::Comprimento},
    {"Espessura", &TPedidoi::Espessura},
    {"Largura", &TPedidoi::Largura},
    {"Mensagemtrib", &TPedidoi::Mensagemtrib},
    {"Precotabela", &TPedidoi::Precotabela},
    {"Cfop", &TPedidoi::Cfop},
    {"Totalitem", &TPedidoi::Totalitem},
    {"Totalrateado", &TPedidoi::Totalrateado},
    {"Codprodagrupado", Agrupado},
    {"Tipopreco", &TPedidoi::Tipopreco},
    {"Codtvenda", &TPedidoi::Codtvenda},
    {"Volume", &TPedidoi::Volume},
    {"Peso", &TPedidoi::Peso},
    {"Numserie", &TPedidoi::Numserie},
    {"Fone", &TPedidoi::Fone},
    {"Contrato", &TPedidoi::Contrato},
    {"Numnf", &TPedidoi::Numnf},
    {"Operacao", &TPedidoi::Operacao},
    {"Comissaoperc", &TPedidoi::Comissaoperc},
    {"Descremanuf", &TPedidoi::Descremanuf},
    {"Autrefidelizacao", &TPedidoi::Autrefidelizacao},
    {"Qtauxrecporcfop", &TPedidoi::Qtauxrecporcfop},
    {"Tabela", &TPedidoi::Tabela},
    {"Codpromo", &TPedidoi::Codpromo},
    {"Flagintegracao", &TPedidoi::Flagintegracao},
    {"Vlricmsst", &TPedidoi::Vlricmsst},
    {"Aliqicmsst", &TPedidoi::Aliqicmsst},
    {"Vlrbaseicmsst", &TPedidoi::Vlrbaseicmsst},
    {"Codcsosn", &TPedidoi::Codcsosn},
    {"Cancelado", &TPedidoi::Cancelado},
    {"Codempresapedidoant", EmpresaAnterior},
    {"Sequencia", &TPedidoi::Sequencia},
    {"Cstpis", &TPedidoi::Cstpis},
    {"Aliqpis", &TPedidoi::Aliqpis},
    {"Cstcofins", &TPedidoi::Cstcofins},
    {"Aliqcofins", &TPedidoi::Aliqcofins},
    {"Pis_st", &TPedidoi::Pis_st},
    {"Cofins_st", &TPedidoi::Cofins_st},
    {"Codcfps", &TPedidoi::Codcfps},
    {"Linhapedidocompra", &TPedidoi::Linhapedidocompra},
    {"Codpedidoant", &TPedidoi::Codpedidoant},
    {"Claroteste", &TPedidoi::Claroteste},
    {"Item", &TPedidoi::Item},
    {"Datainclusao", &TPedidoi::Datainclusao},
    {"Acrescimovlr", &TPedidoi::Acrescimovlr},
    {"GarantiaConfirmada", &TPedidoi::GarantiaConfirmada},
    {"IdSeqKit", &TPedidoi::IdSeqKit},
    {"Id_Item", &TPedidoi::Id_Item},
    {"BaseDest", &TPedidoi::BaseDest},
    {"AliqFCPUfDest", &TPedidoi::AliqFCPUfDest},
    {"AliqIcmsUfDest", &TPedidoi::AliqIcmsUfDest},
    {"AliqIcmsInter", &TPedidoi::AliqIcmsInter},
    {"AliqIcmsOpInterestadual", &TPedidoi::AliqIcmsOpInterestadual},
    {"VlrFCPUfDest", &TPedidoi::VlrFCPUfDest},
    {"VlrIcmsUfDest", &TPedidoi::VlrIcmsUfDest},
    {"VlrIcmsUfOrig", &TPedidoi::VlrIcmsUfOrig},
    {"Codcidadeservprest", &TPedidoi::Codcidadeservprest},
    {"DescricaoTinta", &TPedidoi::DescricaoTinta},
    {"QuantidadeTinta", &TPedidoi::QuantidadeTinta},
    {"Icmsdesonerado", &TPedidoi::Icmsdesonerado},
    {"MotivoDesoneracao", &TPedidoi::MotivoDesoneracao},
    {"PesoTotal", &TPedidoi::PesoTotal},
    {"AliqFCPST", &TPedidoi::AliqFCPST},
    {"ValorFCPST", &TPedidoi::ValorFCPST},
    {"BaseFCPST", &TPedidoi::BaseFCPST},
    {"AliqFCP", &TPedidoi::AliqFCP},
    {"ValorFCP", &TPedidoi::ValorFCP},
    {"BaseFCP", &TPedidoi::BaseFCP},
    {"USAICMSSTDIFAL", &TPedidoi::UsaICMSSTDifal},
    {"ID_PERFILIMPOSTO_TRIBUTACAO", &TPedidoi::ID_PERFILIMPOSTO_TRIBUTACAO},
    {"PERCIVASUBSTRIBSAIDA", &TPedidoi::PERCIVASUBSTRIBSAIDA},
    {"Descontopercentual", &TPedidoi::Descontopercentual, true},
    {"PrecoEspecial", &TPedidoi::PrecoEspecial, true},
    {"LegendaPrecoUtilizado", &TPedidoi::LegendaPrecoUtilizado, true},
    {"LibProdComSenhaAlcada", &TPedidoi::LibProdComSenhaAlcada, true},
    {"ValorIPI", &TPedidoi::ValorIPI, true},
    {"DescontoTipoVenda", &TPedidoi::DescontoTipoVenda, true},
    {"AcrescimoTipoVenda", &TPedidoi::AcrescimoTipoVenda, true},
    {"ImportadoComReserva", &TPedidoi::ImportadoComReserva},
    {"ID_ItemOrigImportacao", &TPedidoi::ID_ItemOrigImportacao},
    {"PercDiferim", &TPedidoi::PercDiferim, true},
    {"ValorICMSDiferim", &TPedidoi::ValorICMSDiferim, true},
    {"Quantidade_Adicional", &TPedidoi::Quantidade_Adicional, true},
    {"DescontoManga", &TPedidoi::DescontoManga, true},
    {"TRIBUTACAOATUALIZADA", &TPedidoi::TRIBUTACAOATUALIZADA, true},
    {"BASEPERCICMSST", &TPedidoi::BASEPERCICMSST, true},
};

// Joins the table's names with commas, each behind the prefix: an empty prefix gives "Codempresa,
// Tipopedido, ..." and ":" gives ":Codempresa, :Tipopedido, ...".
std::string ListaColunas(const char* prefixo, bool comoAtribuicao) {
    std::string s;
    for (const ColunaPedidoi& c : kColunasPedidoi) {
        if (!s.empty()) s += ", ";
        s += comoAtribuicao ? std::string("PEDIDOI.") + c.nome + " = :" + c.nome : std::string(prefixo) + c.nome;
    }
    return s;
}

// The column list and the value list come from the same table in the same order, so each parameter
// falls under its own column. The text is built on the first call and reused afterwards.
const std::string& SqlInsercaoPedidoi() {
    static const std::string sql =
        "INSERT INTO Pedidoi( " + ListaColunas("", false) + " ) VALUES( " + ListaColunas(":", false) + " )";
    return sql;
}

// Names the columns the table walk leaves out of the SET list. Five of them identify the line in
// the WHERE, CODGRADE is put back by hand at another position, and IDSEQKIT is left out
// altogether, so an update does not change it. The comparison is in upper case because the table
// mixes spellings.
bool ForaDaAlteracao(const std::string& nome) {
    const std::string n = plat::UpperCase(nome);
    return n == "CODEMPRESA" || n == "TIPOPEDIDO" || n == "CODPEDIDO" || n == "CODPROD" || n == "SEQUENCIA" ||
           n == "IDSEQKIT" || n == "CODGRADE";
}

// ID_ITEM stands in both the SET and the WHERE under one parameter name, so the row gets back the
// same id that found it. The table spells some names differently from the WHERE (Codempresa,
// CODEMPRESA), so looking a parameter up by name has to disregard case.
const std::string& SqlAlteracaoPedidoi() {
    static const std::string sql = [] {
        std::string s = "UPDATE PEDIDOI SET ";
        bool primeiro = true;
        // Both the table walk and the hand-placed grade go through this lambda, so the comma
        // before every assignment but the first is right whichever of them adds it.
        auto junta = [&](const std::string& nome) {
            if (!primeiro) s += ", ";
            primeiro = false;
            s += "PEDIDOI." + nome + " = :" + nome;
        };
        for (const ColunaPedidoi& c : kColunasPedidoi) {
            if (ForaDaAlteracao(c.nome)) continue;
            junta(c.nome);
            // The grade goes right after the additional quantity.
            if (plat::UpperCase(c.nome) == "QUANTIDADE_ADICIONAL") junta("Codgrade");
        }
        // These conditions take the line's current values. A line whose product or sequence was
        // changed in memory no longer matches its stored row, and the update then touches nothing.
        s += " WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO AND "
             "CODPROD = :CODPROD AND SEQUENCIA = :SEQUENCIA AND ID_ITEM = :ID_ITEM";
        return s;
    }();
    return sql;
}

// The grade is not part of this key: a line is found by document, product, sequence and item id.
const char* const kSqlChave =
    "SELECT * FROM PEDIDOI WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND CODPEDIDO = :CODPEDIDO "
    "AND CODPROD = :CODPROD AND SEQUENCIA = :SEQUENCIA AND ID_ITEM = :ID_ITEM";

// Unlike the search by key, the deletion also asks for the grade, so the right item id with
// another grade deletes nothing.
const char* const kSqlExclusao =
    "Delete From Pedidoi Where CODEMPRESA = :CODEMPRESA And TIPOPEDIDO = :TIPOPEDIDO And CODPEDIDO = :CODPEDIDO "
    "And CODPROD = :CODPROD And CODGRADE = :CODGRADE And SEQUENCIA = :SEQUENCIA And ID_ITEM = :ID_ITEM";

// Columns the return list does not read.
bool SoNaLeituraComum(const std::string& nome) {
    const std::string n = plat::UpperCase(nome);
    return n == "IMPORTADOCOMRESERVA" || n == "ID_ITEMORIGIMPORTACAO";
}

} // namespace

// Accepts either a bare condition or a text that brings its own WHERE. With "Codpedido = '1'" the
// statement becomes "Select * From Pedidoi where Codpedido = '1'"; with an empty filter the whole
// table is read. No rows gives nullptr, not an empty list, so callers must test the result before
// using it.
std::unique_ptr<TColPedidoi> TPedidoiDaoImpl::listar(const std::string& filtro) {
    std::string sql = "Select * From Pedidoi";
    if (!filtro.empty()) {
        // The word counts wherever it stands in the filter, in upper or lower case, and the text
        // is then appended as it is. A filter that holds WHERE must therefore begin with its own.
        if (plat::Pos("WHERE", plat::UpperCase(filtro)) > 0) sql += " " + filtro;
        else sql += " where " + filtro;
    }
    plat::db::Query q(conexao_);
    q.SetSQL(sql);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColPedidoi>();
    for (; !q.Eof(); q.Next()) lista->Add(montarPedidoi(q));
    return lista;
}

std::unique_ptr<TPedidoi> TPedidoiDaoImpl::montarPedidoi(plat::db::Query& q) { return MontaLinha(q, false); }

// Turns the current row of the query into a line, without moving the cursor. With devolucao set,
// the row comes from the return query: two columns are skipped, the quantity is replaced by what
// is left to return, and the product's description is not completed from PRDNCAD.
std::unique_ptr<TPedidoi> TPedidoiDaoImpl::MontaLinha(plat::db::Query& q, bool devolucao) {
    TProdutoDaoImpl produtos(conexao_);
    TFiliaisDao filiais(conexao_);
    auto linha = std::make_unique<TPedidoi>();
    for (const ColunaPedidoi& c : kColunasPedidoi) {
        // The skipped members keep the values the line was created with: false for the reservation
        // mark and 0 for the original item id.
        if (devolucao && SoNaLeituraComum(c.nome)) continue;
        // A related object needs a query of its own, so its code is handled after the loop.
        if (std::holds_alternative<Objeto>(c.membro)) continue;
        // FindField lets a late column be missing, in which case the member keeps its default. The
        // other columns are expected in the row and are fetched with FieldByName.
        plat::db::Field* campo = c.tardia ? q.FindField(c.nome) : &q.FieldByName(c.nome);
        if (!campo) continue;
        std::visit(
            [&](auto m) {
                using M = decltype(m);
                // The member's type decides how the field is read. For a bool, 1 is true and any
                // other number is false, matching the 1 or 0 that AtribuiParametros writes. The
                // Objeto alternative matches no branch and does nothing, but the visitor must
                // still compile for it.
                if constexpr (std::is_same_v<M, std::string TPedidoi::*>) (*linha).*m = campo->AsString();
                else if constexpr (std::is_same_v<M, double TPedidoi::*>) (*linha).*m = campo->AsFloat();
                else if constexpr (std::is_same_v<M, int TPedidoi::*>) (*linha).*m = campo->AsInteger();
                else if constexpr (std::is_same_v<M, bool TPedidoi::*>) (*linha).*m = campo->AsInteger() == 1;
                else if constexpr (std::is_same_v<M, TDateTime TPedidoi::*>) (*linha).*m = campo->AsDateTime();
            },
            c.membro);
    }
    // This has to come after the loop, which has just stored the quantity sold in the same member.
    // For 10 sold and 4 returned, Quantidade goes from 10 to 6.
    if (devolucao) {
        if (plat::db::Field* qtde = q.FindField("QTDEDEVOL")) linha->Quantidade = qtde->AsFloat();
    }

    // An empty code leaves the empty product made by the constructor in place. A code that finds
    // no product leaves the line with none, and ExigeProduto later refuses to write such a line.
    // The grouped product and the previous order's branch also keep their empty objects when their
    // codes are empty.
    const std::string codProd = q.FieldByName("CODPROD").AsString();
    if (!codProd.empty())
        linha->SetProduto(produtos.buscar(codProd, q.FieldByName("CODEMPRESA").AsString(), true, true, false, false,
                                          false));
    const std::string codAgrupado = q.FieldByName("CODPRODAGRUPADO").AsString();
    if (!codAgrupado.empty())
        linha->ProdutoAgrupado = produtos.buscar(codAgrupado, std::string(), true, true, false, false, false);
    const std::string codEmpresaAnt = q.FieldByName("CODEMPRESAPEDIDOANT").AsString();
    if (!codEmpresaAnt.empty()) linha->EmpresaPedidoAnterior = filiais.buscar(codEmpresaAnt);

    // The key is taken from members the loop has already filled, Id_Item among them, so this call
    // cannot move above it.
    linha->DescricaoLivre = buscarDescricaoLivre(linha->Codempresa, linha->Tipopedido, linha->Codpedido, codProd,
                                                 linha->Id_Item, &conexao_);

    // A product without a description whose code starts with "P" or "S" takes its three
    // description lines from PRDNCAD, where they are kept per document line. "P001" qualifies,
    // while "0P01" does not, since the letter must be at position 1. With no PRDNCAD row the three
    // descriptions become empty.
    if (!devolucao) {
        TProduto* produto = linha->GetProduto();
        if (produto && produto->Descricao.empty() && (plat::Pos("P", codProd) == 1 || plat::Pos("S", codProd) == 1)) {
            const auto linhas =
                buscarLinhasDescricao(linha->Codempresa, linha->Tipopedido, linha->Codpedido, codProd, linha->Id_Item);
            produto->Descricao = linhas[0];
            produto->Descricao2 = linhas[1];
            produto->Descricao3 = linhas[2];
        }
    }
    return linha;
}

// Runs a complete statement made by buscarItensPedido and builds each row in return mode. As in
// listar, no rows gives nullptr. An error goes on with a heading, the original text and the result
// of NomeClasse, separated by carriage returns.
std::unique_ptr<TColPedidoi> TPedidoiDaoImpl::ListaDevolucao(const std::string& sql) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(sql);
        q.Open();
        if (q.Eof()) return nullptr;
        auto lista = std::make_unique<TColPedidoi>();
        for (; !q.Eof(); q.Next()) lista->Add(MontaLinha(q, true));
        return lista;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Houve um erro ao preencher a lista de pedidos com as devoluções.\r") +
                                e.what() + "\r" + dav::NomeClasse(e));
    }
}

// Has two separate paths. Below mode 1 it composes a filter and hands it to listar; from mode 1 up
// it joins the lines with their returns and goes through ListaDevolucao. somenteAtivos, the
// customer and the extra clause act only on the first path. Both give nullptr when no line
// qualifies.
std::unique_ptr<TColPedidoi> TPedidoiDaoImpl::buscarItensPedido(const TPedidoc& pedido, bool somenteAtivos,
                                                                const std::string& clausula, int modoDevolucao) {
    try {
        const std::string codEmpresa = pedido.CodEmpresaFilial();
        if (modoDevolucao < 1) {
            std::string filtro;
            // The branch parameter is looked up only when somenteAtivos is off, because
            // somenteAtivos already drops the cancelled lines by itself.
            const bool utilizaDav = [&] {
                if (somenteAtivos) return false;
                TParaDivEmp* p = TParametrosBO::getInstancia(&conexao_).getParaDivEmp(codEmpresa, "UTILIZADAV");
                return TParaDivEmp::GetCampoInteger(p) == 1;
            }();
            // Each optional condition ends in "and" because the document key always follows it. A
            // null Cancelado counts as "N", so lines that never had the mark filled stay in the
            // list.
            if (somenteAtivos || utilizaDav) filtro += " Coalesce(Cancelado,'N') = 'N' and ";
            if (somenteAtivos) filtro += " PRECOUNIT > 0 and ";
            filtro += "CodEmpresa = " + plat::QuotedStr(codEmpresa) + " AND tipoPedido = " +
                      plat::QuotedStr(pedido.Tipopedido) + " AND codPedido = " + plat::QuotedStr(pedido.Codpedido);
            // The customer narrows the search only when the header has one loaded; otherwise the
            // company, kind and number of the document decide alone.
            if (pedido.GetCliente())
                filtro += " AND codCliente = " + plat::QuotedStr(pedido.CodClienteCliente());
            // The clause is added as written after a complete condition, so it must open with its
            // own AND or ORDER BY.
            if (!clausula.empty()) filtro += " " + clausula;
            return listar(filtro);
        }
        std::string juncao;
        // The modes differ in how the return's two origin fields rebuild the order number. In mode
        // 1, "1234" and "567890" give "34567890": two characters from the third on, then the whole
        // second field. In mode 2, "1234" and "00567890" give "1234567890", and the line's
        // sequence must also equal the origin item. In mode 3 the second field is the number
        // itself.
        switch (modoDevolucao) {
        case 1:
            juncao = " And Pedidoi.Codpedido = (Substring(Pid.Compdoctoorigem From 3 For 2) || (Pid.Doctoorigem)) ";
            break;
        case 2:
            juncao = " And Pedidoi.Codpedido = (Pid.Compdoctoorigem || (Substring(Pid.Doctoorigem From 3 For 6)))  "
                     "And Pedidoi.Sequencia = Pid.Id_Itemorigem ";
            break;
        case 3: juncao = " And Pedidoi.Codpedido = Pid.Doctoorigem "; break;
        default: break;
        }
        // The matching conditions sit in the join rather than in the WHERE, so a line with no
        // return still appears, with 0 taken as returned. Of 10 sold, 4 returned leaves QtdeDevol
        // 6 and the line is listed; 10 returned leaves 0 and the line is dropped.
        const std::string sql =
            "Select (Pedidoi.Quantidade - Coalesce(Pid.Quantidade,0)) QtdeDevol, Pedidoi.* From Pedidoi "
            "Left Join Pedidoidevolucao Pid On Pedidoi.Codempresa = Pid.Codempresa And Pedidoi.Codprod = Pid.Codprod "
            "And Pedidoi.Codgrade = Pid.Codgrade" +
            juncao + " Where Pedidoi.Codpedido = " + plat::QuotedStr(pedido.Codpedido) +
            " And Pedidoi.Codempresa = " + plat::QuotedStr(codEmpresa) +
            " And Pedidoi.Tipopedido = " + plat::QuotedStr(pedido.Tipopedido) +
            " And (Pedidoi.Quantidade - Coalesce(Pid.Quantidade,0)) > 0";
        return ListaDevolucao(sql);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("\r") + e.what());
    }
}

// Gives the line with its related objects loaded, or nullptr when the key finds nothing. Database
// errors pass through as they are; buscar is the one that puts a heading on them.
std::unique_ptr<TPedidoi> TPedidoiDaoImpl::buscarPorChave(const std::string& codEmpresa, const std::string& tipoPedido,
                                                          const std::string& codPedido, const std::string& codProd,
                                                          int sequencia, int idItem) {
    plat::db::Query q(conexao_);
    q.SetSQL(kSqlChave);
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("CODPEDIDO").AsString(codPedido);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("SEQUENCIA").AsInteger(sequencia);
    q.ParamByName("ID_ITEM").AsInteger(idItem);
    q.Open();
    if (q.Eof()) return nullptr;
    return montarPedidoi(q);
}

// Reads the stored state of a line from the key the given line holds. The product is not demanded
// here: without one, the search runs with an empty product code.
std::unique_ptr<TPedidoi> TPedidoiDaoImpl::buscar(const TPedidoi& linha) {
    try {
        return buscarPorChave(linha.Codempresa, linha.Tipopedido, linha.Codpedido, linha.GetCodprod(), linha.Sequencia,
                              linha.Id_Item);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao retornar item de pedido.\r") + e.what());
    }
}

// Serves both the insert and the update by walking the whole table and filling the parameters the
// statement has. Parameters that appear only in the update's WHERE part, such as the company and
// the sequence, are filled by the same walk.
void TPedidoiDaoImpl::AtribuiParametros(plat::db::Query& q, const TPedidoi& l) {
    for (const ColunaPedidoi& c : kColunasPedidoi) {
        plat::db::Param* p = q.FindParam(c.nome);
        // The update has no parameter for IdSeqKit, so a missing one is normal and is passed over.
        if (!p) continue;
        std::visit(
            [&](auto m) {
                using M = decltype(m);
                if constexpr (std::is_same_v<M, std::string TPedidoi::*>) p->AsString(l.*m);
                else if constexpr (std::is_same_v<M, double TPedidoi::*>) p->AsFloat(l.*m);
                else if constexpr (std::is_same_v<M, int TPedidoi::*>) p->AsInteger(l.*m);
                else if constexpr (std::is_same_v<M, bool TPedidoi::*>) p->AsInteger(l.*m ? 1 : 0);
                else if constexpr (std::is_same_v<M, TDateTime TPedidoi::*>) p->AsDate(l.*m);
                else {
                    // The codes are read from the related objects at this moment, so replacing a
                    // line's product is enough to change the code written. An absent object gives
                    // an empty string.
                    switch (m) {
                    case Produto: p->AsString(l.GetCodprod()); break;
                    case Agrupado: p->AsString(l.GetCodprodagrupado()); break;
                    case EmpresaAnterior: p->AsString(l.GetCodempresapedidoant()); break;
                    }
                }
            },
            c.membro);
    }
}

namespace {

// A line whose product was not found is never written.
void ExigeProduto(const TPedidoi& linha) {
    // Only the object's presence is tested, not its code. A newly created line passes, since its
    // constructor gives it an empty product, while a line read with an unknown code is stopped
    // before an empty code could be written in its place.
    if (!linha.GetProduto()) throw plat::Exception("O item do pedido não tem produto.");
}

} // namespace

// True when the database reports at least one row written. The product check runs inside the try,
// so its message is reported through ErroGravacao like a database failure.
bool TPedidoiDaoImpl::inserir(const TPedidoi& linha) {
    try {
        ExigeProduto(linha);
        plat::db::Query q(conexao_);
        q.SetSQL(SqlInsercaoPedidoi());
        AtribuiParametros(q, linha);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("inserir", "TPedidoiDaoImpl", e));
    }
}

// False means that no stored row has the line's key, which is not treated as an error. That
// happens, for example, when the sequence was changed in memory after reading.
bool TPedidoiDaoImpl::alterar(const TPedidoi& linha) {
    try {
        ExigeProduto(linha);
        plat::db::Query q(conexao_);
        q.SetSQL(SqlAlteracaoPedidoi());
        AtribuiParametros(q, linha);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("atualizar", "TPedidoiDaoImpl", e));
    }
}

// Needs no line object and makes no product check, so a caller holding just the key values can
// delete. False means that nothing matched.
bool TPedidoiDaoImpl::excluirPorChave(const std::string& codEmpresa, const std::string& tipoPedido,
                                      const std::string& codPedido, const std::string& codProd,
                                      const std::string& codGrade, int sequencia, int idItem) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(kSqlExclusao);
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
        q.ParamByName("CODPROD").AsString(codProd);
        q.ParamByName("CODGRADE").AsString(codGrade);
        q.ParamByName("SEQUENCIA").AsInteger(sequencia);
        q.ParamByName("ID_ITEM").AsInteger(idItem);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("apagar", "TPedidoiDaoImpl", e));
    }
}

// Takes the key, grade included, from the line itself and demands a product, because the product
// code is part of that key.
bool TPedidoiDaoImpl::excluir(const TPedidoi& linha) {
    try {
        ExigeProduto(linha);
        return excluirPorChave(linha.Codempresa, linha.Tipopedido, linha.Codpedido, linha.GetCodprod(), linha.Codgrade,
                               linha.Sequencia, linha.Id_Item);
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("apagar", "TPedidoiDaoImpl", e));
    }
}

// Renumbers a document's lines from 1 without gaps, keeping their present order: sequences 2, 5
// and 9 become 1, 2 and 3. A document without lines gives false and nothing is updated.
bool TPedidoiDaoImpl::ajustarSequencia(const std::string& codPedido, const std::string& codEmpresa,
                                       const std::string& tipoPedido) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("Select Codpedido,Codempresa,Tipopedido, Codcliente, Id_item From PedidoI Where Codpedido = " +
                 plat::QuotedStr(codPedido) + " And Codempresa = " + plat::QuotedStr(codEmpresa) +
                 " And Tipopedido = " + plat::QuotedStr(tipoPedido) + " Order By Sequencia");
        q.Open();
        if (q.Eof()) return false;
        struct Linha {
            std::string pedido, empresa, tipo, cliente;
            int id;
        };
        // The rows are copied and the reading query closed before the first update, because the
        // updates change the very column the reading is ordered by.
        std::vector<Linha> linhas;
        for (; !q.Eof(); q.Next())
            linhas.push_back({q.FieldByName("CODPEDIDO").AsString(), q.FieldByName("CODEMPRESA").AsString(),
                              q.FieldByName("TIPOPEDIDO").AsString(), q.FieldByName("CODCLIENTE").AsString(),
                              q.FieldByName("ID_ITEM").AsInteger()});
        q.Close();
        plat::db::Query u(conexao_);
        // The line is found by customer and item id, not by its old sequence, which is the value
        // being replaced. The statement is set once and only its parameters change on each turn.
        u.SetSQL("Update Pedidoi Set Pedidoi.Sequencia = :Seq Where Pedidoi.Codpedido = :CodPed And "
                 "Pedidoi.Codempresa = :Empresa And Pedidoi.Tipopedido = :TipoPed And Pedidoi.Codcliente = :CodClie "
                 "And Pedidoi.Id_Item = :Id");
        bool alterou = false;
        int seq = 0;
        for (const Linha& l : linhas) {
            u.ParamByName("Seq").AsInteger(++seq);
            u.ParamByName("CodPed").AsString(l.pedido);
            u.ParamByName("Empresa").AsString(l.empresa);
            u.ParamByName("TipoPed").AsString(l.tipo);
            u.ParamByName("CodClie").AsString(l.cliente);
            u.ParamByName("Id").AsInteger(l.id);
            alterou = u.ExecSQL() > 0;
        }
        return alterou;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Houve um problema ao ajustar a sequencia dos itens do DAV.\r") + e.what() +
                                "\r" + dav::NomeClasse(e));
    }
}

// Works on the connection it is handed instead of the object's own, and without one returns an
// empty text. A line with no PRDNCAD row also gives an empty text, so a caller cannot tell the two
// cases apart.
std::string TPedidoiDaoImpl::buscarDescricaoLivre(const std::string& codEmpresa, const std::string& tipoPedido,
                                                  const std::string& codPedido, const std::string& codProd,
                                                  int idItem, plat::db::Connection* conexao) {
    if (!conexao) return {};
    plat::db::Query q(*conexao);
    q.SetSQL("SELECT PRDNCAD.DESCLIVRE FROM PRDNCAD WHERE PRDNCAD.CODEMPRESA = :PCODEMPRESA AND "
             "PRDNCAD.TIPOPEDIDO = :PTIPOPEDIDO AND PRDNCAD.CODPEDIDO = :PCODPEDIDO AND PRDNCAD.CODPROD = :PCODPROD "
             "AND PRDNCAD.ID_ITEM = :PID_ITEM");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PID_ITEM").AsInteger(idItem);
    q.Open();
    if (q.Eof()) return {};
    return q.FieldByName("DESCLIVRE").AsBlobText();
}

// Reads the three description lines that MontaLinha puts into a product without a description. A
// null column comes back as an empty string through COALESCE.
std::array<std::string, 3> TPedidoiDaoImpl::buscarLinhasDescricao(const std::string& codEmpresa,
                                                                  const std::string& tipoPedido,
                                                                  const std::string& codPedido,
                                                                  const std::string& codProd, int idItem) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT COALESCE(PRDNCAD.LINHA1,'') AS LINHA1, COALESCE(PRDNCAD.LINHA2,'') AS LINHA2, "
             "COALESCE(PRDNCAD.LINHA3,'') AS LINHA3 FROM PRDNCAD WHERE PRDNCAD.CODEMPRESA = :CODEMPRESA AND "
             "PRDNCAD.TIPOPEDIDO = :TIPOPEDIDO AND PRDNCAD.CODPEDIDO = :CODPEDIDO AND PRDNCAD.CODPROD = :CODPROD "
             "AND PRDNCAD.ID_ITEM = :IDITEM");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("CODPEDIDO").AsString(codPedido);
    q.ParamByName("CODPROD").AsString(codProd);
    q.ParamByName("IDITEM").AsInteger(idItem);
    q.Open();
    // The empty braces still make an array of three empty strings, so the caller can read
    // positions 0 to 2 without a check.
    if (q.Eof()) return {};
    return {q.FieldByName("LINHA1").AsString(), q.FieldByName("LINHA2").AsString(), q.FieldByName("LINHA3").AsString()};
}
