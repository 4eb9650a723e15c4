/*
 * Reads, updates and deletes coupon headers in Cfesatc and their lines in Cfesati, with
 * parameterised statements on the connection the data object holds. Reading copies a row column by
 * column into a new record owned by the caller, and listing lines also looks up their products.
 * Writes send a whole record back and pass through one helper that rewords errors. Totals are
 * stored as given, and no transaction is opened or closed here, so a caller that changes both
 * tables must keep them consistent itself.
 */
#include "pos-records/documents/cfesat.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/products/produtodao.h"
#include "records/produto.h"

using namespace dbacesso;

// An item starts with an empty product of its own, so Produto can be read even for a line whose
// product is not looked up.
TCfesati::TCfesati() : Produto(std::make_unique<TProduto>()) {}
TCfesati::~TCfesati() = default;
// Takes ownership and destroys the product held before, so pointers to the old one become invalid;
// a null argument leaves the item without a product.
void TCfesati::SetProduto(std::unique_ptr<TProduto> v) { Produto = std::move(v); }

namespace {

// Shared by the search, update and delete, so that all three address the same row. The leading
// blank matters, since the text is appended straight after a table name or the last Set parameter.
const char* const kChaveCabecalho =
    " Where CODEMPRESA = :CODEMPRESA And NUMEROSERIE = :NUMEROSERIE And NUMCUPOMINTERNO = :NUMCUPOMINTERNO";
// Five columns select one line; the header's serial number is not among them, so two headers that
// share company and internal number share their lines here.
const char* const kChaveItem =
    " Where CODEMPRESA = :CODEMPRESA And NUMCUPOMINTERNO = :NUMCUPOMINTERNO And CODPROD = :CODPROD "
    "And CODGRADE = :CODGRADE And ITEM = :ITEM";

// Runs a write and turns a std::exception into a plat::Exception whose text is built from the
// action, the class and the original error. Parameter binding and the reads stay outside it, so
// their errors reach the caller as raised. The result is the affected-row count, which the callers
// here leave unused.
plat::db::LinhasAfetadas ExecutaCfesat(plat::db::Query& q, const char* verbo, const char* classe) {
    try {
        return q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao(verbo, classe, e));
    }
}

} // namespace

// Answers null when no header matches, so the caller must test before use. Should several rows
// match, only the first is read.
std::unique_ptr<TCfesatc> TCfesatcDao::buscar(const std::string& codEmpresa, const std::string& numeroSerie,
                                              const std::string& numCupomInterno) {
    plat::db::Query q(conexao_);
    // Each column read below must also stand in this list; a new field needs an entry here, a
    // read, and in alterar a Set term with its binding.
    q.SetSQL(std::string(
        "Select Cfesatc.Codempresa, Cfesatc.Numeroserie, Cfesatc.Numcupominterno, Cfesatc.Codpedido, "
        "Cfesatc.Tipopedido, Cfesatc.Dt_emissao, Cfesatc.Codcliente, Cfesatc.Codoper, Cfesatc.Codtranspt, "
        "Cfesatc.Cancelado, Cfesatc.Codvendedor, Cfesatc.Totalcupom, Cfesatc.Vlrbaseicms, Cfesatc.Totalicms, "
        "Cfesatc.Vlrbaseiss, Cfesatc.Totaliss, Cfesatc.Vlrbasepis, Cfesatc.Totalpis, Cfesatc.Vlrbasecofins, "
        "Cfesatc.Totalcofins, Cfesatc.Vlrdesconto, Cfesatc.Outrasdespesas, Cfesatc.Dadosadic, "
        "Cfesatc.Dt_cancelamento, Cfesatc.Valorissretido, Cfesatc.Datasaida, Cfesatc.Horasaida, "
        "Cfesatc.Horaemissao, Cfesatc.Codigooperador, Cfesatc.Vlraproxtribfederal, "
        "Cfesatc.Vlraproxtribestadual, Cfesatc.Vlraproxtribmunicipal, Cfesatc.Chaveibpt, "
        "Cfesatc.Sincronizado, Cfesatc.Erro_sinc_java, Cfesatc.Coddav, Cfesatc.NumCupomSAT, Cfesatc.IDCAIXA") +
             " From Cfesatc" + kChaveCabecalho);
    Texto(q, "CODEMPRESA", codEmpresa);
    Texto(q, "NUMEROSERIE", numeroSerie);
    Texto(q, "NUMCUPOMINTERNO", numCupomInterno);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TCfesatc>();
    r->Codempresa = LeTexto(q, "CODEMPRESA");
    r->Numeroserie = LeTexto(q, "NUMEROSERIE");
    r->Numcupominterno = LeTexto(q, "NUMCUPOMINTERNO");
    r->Codpedido = LeTexto(q, "CODPEDIDO");
    r->Tipopedido = LeTexto(q, "TIPOPEDIDO");
    r->Dt_emissao = LeDataHora(q, "DT_EMISSAO");
    r->Codcliente = LeTexto(q, "CODCLIENTE");
    r->Codoper = LeTexto(q, "CODOPER");
    r->Codtranspt = LeTexto(q, "CODTRANSPT");
    r->Cancelado = LeTexto(q, "CANCELADO");
    r->Codvendedor = LeTexto(q, "CODVENDEDOR");
    r->Totalcupom = LeReal(q, "TOTALCUPOM");
    r->Vlrbaseicms = LeReal(q, "VLRBASEICMS");
    r->Totalicms = LeReal(q, "TOTALICMS");
    r->Vlrbaseiss = LeReal(q, "VLRBASEISS");
    r->Totaliss = LeReal(q, "TOTALISS");
    r->Vlrbasepis = LeReal(q, "VLRBASEPIS");
    r->Totalpis = LeReal(q, "TOTALPIS");
    r->Vlrbasecofins = LeReal(q, "VLRBASECOFINS");
    r->Totalcofins = LeReal(q, "TOTALCOFINS");
    r->Vlrdesconto = LeReal(q, "VLRDESCONTO");
    r->Outrasdespesas = LeReal(q, "OUTRASDESPESAS");
    r->Dadosadic = LeTexto(q, "DADOSADIC");
    r->Dt_cancelamento = LeDataHora(q, "DT_CANCELAMENTO");
    r->Valorissretido = LeReal(q, "VALORISSRETIDO");
    r->Datasaida = LeDataHora(q, "DATASAIDA");
    r->Horasaida = LeTexto(q, "HORASAIDA");
    r->Horaemissao = LeTexto(q, "HORAEMISSAO");
    r->Codigooperador = LeTexto(q, "CODIGOOPERADOR");
    r->Vlraproxtribfederal = LeReal(q, "VLRAPROXTRIBFEDERAL");
    r->Vlraproxtribestadual = LeReal(q, "VLRAPROXTRIBESTADUAL");
    r->Vlraproxtribmunicipal = LeReal(q, "VLRAPROXTRIBMUNICIPAL");
    r->Chaveibpt = LeTexto(q, "CHAVEIBPT");
    r->Sincronizado = LeTexto(q, "SINCRONIZADO");
    r->Erro_sinc_java = LeTexto(q, "ERRO_SINC_JAVA");
    r->Coddav = LeTexto(q, "CODDAV");
    r->NumCupomSAT = LeTexto(q, "NUMCUPOMSAT");
    r->IDCAIXA = LeInteiro(q, "IDCAIXA");
    // Only these two key fields lose their surrounding blanks; Codempresa keeps the text as read.
    // When the record goes back through alterar, its Where uses the trimmed values, so the match
    // relies on the database treating them as equal to the stored text.
    r->Numeroserie = plat::Trim(r->Numeroserie);
    r->Numcupominterno = plat::Trim(r->Numcupominterno);
    return r;
}

// Overwrites every non-key column from the record, including empty and zero fields. A record with
// only some fields filled would blank the others, so start from one returned by buscar.
bool TCfesatcDao::alterar(const TCfesatc& r) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string(
        "Update Cfesatc Set Codpedido = :Codpedido, Tipopedido = :Tipopedido, Dt_emissao = :Dt_emissao, "
        "Codcliente = :Codcliente, Codoper = :Codoper, Codtranspt = :Codtranspt, Cancelado = :Cancelado, "
        "Codvendedor = :Codvendedor, Totalcupom = :Totalcupom, Vlrbaseicms = :Vlrbaseicms, Totalicms = "
        ":Totalicms, Vlrbaseiss = :Vlrbaseiss, Totaliss = :Totaliss, Vlrbasepis = :Vlrbasepis, Totalpis = "
        ":Totalpis, Vlrbasecofins = :Vlrbasecofins, Totalcofins = :Totalcofins, Vlrdesconto = :Vlrdesconto, "
        "Outrasdespesas = :Outrasdespesas, Dadosadic = :Dadosadic, Dt_cancelamento = :Dt_cancelamento, "
        "Valorissretido = :Valorissretido, Datasaida = :Datasaida, Horasaida = :Horasaida, Horaemissao = "
        ":Horaemissao, Codigooperador = :Codigooperador, Vlraproxtribfederal = :Vlraproxtribfederal, "
        "Vlraproxtribestadual = :Vlraproxtribestadual, Vlraproxtribmunicipal = :Vlraproxtribmunicipal, "
        "Chaveibpt = :Chaveibpt, Sincronizado = :Sincronizado, Erro_sinc_java = :Erro_sinc_java, Coddav = "
        ":Coddav, NumCupomSAT = :NumCupomSAT, IDCAIXA = :IDCAIXA") +
             kChaveCabecalho);
    // The first three bindings feed the Where, not the Set: changing them in the record addresses
    // another row and cannot rename this one. The key constant spells them in capitals, so the
    // binding counts on parameter names ignoring case.
    Texto(q, "Codempresa", r.Codempresa);
    Texto(q, "Numeroserie", r.Numeroserie);
    Texto(q, "Numcupominterno", r.Numcupominterno);
    Texto(q, "Codpedido", r.Codpedido);
    Texto(q, "Tipopedido", r.Tipopedido);
    Data(q, "Dt_emissao", r.Dt_emissao);
    Texto(q, "Codcliente", r.Codcliente);
    Texto(q, "Codoper", r.Codoper);
    Texto(q, "Codtranspt", r.Codtranspt);
    Texto(q, "Cancelado", r.Cancelado);
    Texto(q, "Codvendedor", r.Codvendedor);
    Real(q, "Totalcupom", r.Totalcupom);
    Real(q, "Vlrbaseicms", r.Vlrbaseicms);
    Real(q, "Totalicms", r.Totalicms);
    Real(q, "Vlrbaseiss", r.Vlrbaseiss);
    Real(q, "Totaliss", r.Totaliss);
    Real(q, "Vlrbasepis", r.Vlrbasepis);
    Real(q, "Totalpis", r.Totalpis);
    Real(q, "Vlrbasecofins", r.Vlrbasecofins);
    Real(q, "Totalcofins", r.Totalcofins);
    Real(q, "Vlrdesconto", r.Vlrdesconto);
    Real(q, "Outrasdespesas", r.Outrasdespesas);
    // Dadosadic and Erro_sinc_java are bound as blobs, although buscar reads them with the same
    // text helper as the other strings.
    Blob(q, "Dadosadic", r.Dadosadic);
    Data(q, "Dt_cancelamento", r.Dt_cancelamento);
    Real(q, "Valorissretido", r.Valorissretido);
    Data(q, "Datasaida", r.Datasaida);
    Texto(q, "Horasaida", r.Horasaida);
    Texto(q, "Horaemissao", r.Horaemissao);
    Texto(q, "Codigooperador", r.Codigooperador);
    Real(q, "Vlraproxtribfederal", r.Vlraproxtribfederal);
    Real(q, "Vlraproxtribestadual", r.Vlraproxtribestadual);
    Real(q, "Vlraproxtribmunicipal", r.Vlraproxtribmunicipal);
    Texto(q, "Chaveibpt", r.Chaveibpt);
    Texto(q, "Sincronizado", r.Sincronizado);
    Blob(q, "Erro_sinc_java", r.Erro_sinc_java);
    Texto(q, "Coddav", r.Coddav);
    Texto(q, "NumCupomSAT", r.NumCupomSAT);
    Inteiro(q, "IDCAIXA", r.IDCAIXA);
    ExecutaCfesat(q, "atualizar", "TCfesatcDao");
    // The row count is not examined, so true says only that the statement raised no error, not
    // that a row was changed.
    return true;
}

// Deletes by the full header key, without looking at Cancelado. The statement names only Cfesatc;
// lines are deleted one at a time through TCfesatiDao::excluir.
bool TCfesatcDao::excluir(const std::string& codEmpresa, const std::string& numeroSerie,
                          const std::string& numCupomInterno) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Delete From Cfesatc") + kChaveCabecalho);
    Texto(q, "CODEMPRESA", codEmpresa);
    Texto(q, "NUMEROSERIE", numeroSerie);
    Texto(q, "NUMCUPOMINTERNO", numCupomInterno);
    ExecutaCfesat(q, "apagar", "TCfesatcDao");
    return true;
}

// Returns null, not an empty list, when the coupon has no lines. The query has no Order By, so the
// rows come in whatever order the database gives. A caller that needs item order must sort, and
// Item is text, so "10" comes before "2" unless the numbers are padded.
std::unique_ptr<TColCfesati> TCfesatiDao::listar(const std::string& codEmpresa, const std::string& numCupomInterno) {
    plat::db::Query q(conexao_);
    q.SetSQL(
        "Select Cfesati.Codempresa, Cfesati.Numcupominterno, Cfesati.Codprod, Cfesati.Codgrade, Cfesati.Item,"
        " Cfesati.Quantidade, Cfesati.Precounit, Cfesati.Descontovlr, Cfesati.Acrescimovlr, Cfesati.Cfop, "
        "Cfesati.Csticms, Cfesati.Csosn, Cfesati.Vlrbaseicms, Cfesati.Aliqicms, Cfesati.Vlricms, "
        "Cfesati.Vlrbaseiss, Cfesati.Aliqiss, Cfesati.Vlriss, Cfesati.Cstpis, Cfesati.Vlrbasepis, "
        "Cfesati.Aliqpis, Cfesati.Vlrpis, Cfesati.Cstcofins, Cfesati.Vlrbasecofins, Cfesati.Aliqcofins, "
        "Cfesati.Vlrcofins, Cfesati.Unidadesaida, Cfesati.Qtdeunidpadrao, Cfesati.Totalitem, "
        "Cfesati.Codpedido, Cfesati.Tipopedido, Cfesati.VlrAproxTribFederal, Cfesati.VlrAproxTribEstadual, "
        "Cfesati.VlrAproxTribMunicipal, Cfesati.IdSeqKit"
        " From Cfesati Where Cfesati.Codempresa = :pCodempresa And Cfesati.Numcupominterno = :pNumcupominterno");
    Texto(q, "pCodempresa", codEmpresa);
    Texto(q, "pNumcupominterno", numCupomInterno);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColCfesati>();
    for (; !q.Eof(); q.Next()) {
        auto r = std::make_unique<TCfesati>();
        r->Codempresa = LeTexto(q, "CODEMPRESA");
        r->Numcupominterno = LeTexto(q, "NUMCUPOMINTERNO");
        r->Codprod = LeTexto(q, "CODPROD");
        r->Codgrade = LeTexto(q, "CODGRADE");
        r->Item = LeTexto(q, "ITEM");
        r->Quantidade = LeReal(q, "QUANTIDADE");
        r->Precounit = LeReal(q, "PRECOUNIT");
        r->Descontovlr = LeReal(q, "DESCONTOVLR");
        r->Acrescimovlr = LeReal(q, "ACRESCIMOVLR");
        r->Cfop = LeTexto(q, "CFOP");
        r->Csticms = LeTexto(q, "CSTICMS");
        r->Csosn = LeTexto(q, "CSOSN");
        r->Vlrbaseicms = LeReal(q, "VLRBASEICMS");
        r->Aliqicms = LeReal(q, "ALIQICMS");
        r->Vlricms = LeReal(q, "VLRICMS");
        r->Vlrbaseiss = LeReal(q, "VLRBASEISS");
        r->Aliqiss = LeReal(q, "ALIQISS");
        r->Vlriss = LeReal(q, "VLRISS");
        r->Cstpis = LeTexto(q, "CSTPIS");
        r->Vlrbasepis = LeReal(q, "VLRBASEPIS");
        r->Aliqpis = LeReal(q, "ALIQPIS");
        r->Vlrpis = LeReal(q, "VLRPIS");
        r->Cstcofins = LeTexto(q, "CSTCOFINS");
        r->Vlrbasecofins = LeReal(q, "VLRBASECOFINS");
        r->Aliqcofins = LeReal(q, "ALIQCOFINS");
        r->Vlrcofins = LeReal(q, "VLRCOFINS");
        r->Unidadesaida = LeTexto(q, "UNIDADESAIDA");
        r->Qtdeunidpadrao = LeReal(q, "QTDEUNIDPADRAO");
        r->Totalitem = LeReal(q, "TOTALITEM");
        r->Codpedido = LeTexto(q, "CODPEDIDO");
        r->Tipopedido = LeTexto(q, "TIPOPEDIDO");
        r->VlrAproxTribFederal = LeReal(q, "VLRAPROXTRIBFEDERAL");
        r->VlrAproxTribEstadual = LeReal(q, "VLRAPROXTRIBESTADUAL");
        r->VlrAproxTribMunicipal = LeReal(q, "VLRAPROXTRIBMUNICIPAL");
        r->IdSeqKit = LeInteiro(q, "IDSEQKIT");
        // One product lookup per line, on the same connection while this query is still open: a
        // coupon of 20 coded lines makes 20 lookups. The result replaces the empty product from
        // the constructor; a blank Codprod skips the lookup and keeps that empty one.
        if (!plat::Trim(r->Codprod).empty())
            r->Produto = TProdutoDaoImpl(conexao_).buscar(r->Codprod, "", false, false, false, false, false);
        lista->Add(std::move(r));
    }
    return lista;
}

// Replaces all non-key columns of one line, zeros and blanks included. The attached Produto is not
// written, and neither Totalitem nor the header's totals are worked out again: after raising
// Quantidade from 2 to 3 at 5.00, Totalitem is stored as the record holds it, so the caller sets
// it first.
bool TCfesatiDao::alterar(const TCfesati& r) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string(
        "Update Cfesati Set Quantidade = :Quantidade, Precounit = :Precounit, Descontovlr = :Descontovlr, "
        "Acrescimovlr = :Acrescimovlr, Cfop = :Cfop, Csticms = :Csticms, Csosn = :Csosn, Vlrbaseicms = "
        ":Vlrbaseicms, Aliqicms = :Aliqicms, Vlricms = :Vlricms, Vlrbaseiss = :Vlrbaseiss, Aliqiss = "
        ":Aliqiss, Vlriss = :Vlriss, Cstpis = :Cstpis, Vlrbasepis = :Vlrbasepis, Aliqpis = :Aliqpis, Vlrpis ="
        " :Vlrpis, Cstcofins = :Cstcofins, Vlrbasecofins = :Vlrbasecofins, Aliqcofins = :Aliqcofins, "
        "Vlrcofins = :Vlrcofins, Unidadesaida = :Unidadesaida, Qtdeunidpadrao = :Qtdeunidpadrao, Totalitem = "
        ":Totalitem, Codpedido = :Codpedido, Tipopedido = :Tipopedido, VlrAproxTribFederal = "
        ":VlrAproxTribFederal, VlrAproxTribEstadual = :VlrAproxTribEstadual, VlrAproxTribMunicipal = "
        ":VlrAproxTribMunicipal, IdSeqKit = :IdSeqKit") +
             kChaveItem);
    // These five identify the line, so moving it to another product, grade or item number cannot
    // be done through this update.
    Texto(q, "Codempresa", r.Codempresa);
    Texto(q, "Numcupominterno", r.Numcupominterno);
    Texto(q, "Codprod", r.Codprod);
    Texto(q, "Codgrade", r.Codgrade);
    Texto(q, "Item", r.Item);
    Real(q, "Quantidade", r.Quantidade);
    Real(q, "Precounit", r.Precounit);
    Real(q, "Descontovlr", r.Descontovlr);
    Real(q, "Acrescimovlr", r.Acrescimovlr);
    Texto(q, "Cfop", r.Cfop);
    Texto(q, "Csticms", r.Csticms);
    Texto(q, "Csosn", r.Csosn);
    Real(q, "Vlrbaseicms", r.Vlrbaseicms);
    Real(q, "Aliqicms", r.Aliqicms);
    Real(q, "Vlricms", r.Vlricms);
    Real(q, "Vlrbaseiss", r.Vlrbaseiss);
    Real(q, "Aliqiss", r.Aliqiss);
    Real(q, "Vlriss", r.Vlriss);
    Texto(q, "Cstpis", r.Cstpis);
    Real(q, "Vlrbasepis", r.Vlrbasepis);
    Real(q, "Aliqpis", r.Aliqpis);
    Real(q, "Vlrpis", r.Vlrpis);
    Texto(q, "Cstcofins", r.Cstcofins);
    Real(q, "Vlrbasecofins", r.Vlrbasecofins);
    Real(q, "Aliqcofins", r.Aliqcofins);
    Real(q, "Vlrcofins", r.Vlrcofins);
    Texto(q, "Unidadesaida", r.Unidadesaida);
    Real(q, "Qtdeunidpadrao", r.Qtdeunidpadrao);
    Real(q, "Totalitem", r.Totalitem);
    Texto(q, "Codpedido", r.Codpedido);
    Texto(q, "Tipopedido", r.Tipopedido);
    Real(q, "VlrAproxTribFederal", r.VlrAproxTribFederal);
    Real(q, "VlrAproxTribEstadual", r.VlrAproxTribEstadual);
    Real(q, "VlrAproxTribMunicipal", r.VlrAproxTribMunicipal);
    Inteiro(q, "IdSeqKit", r.IdSeqKit);
    ExecutaCfesat(q, "atualizar", "TCfesatiDao");
    return true;
}

// All five key parts are needed: Item keeps apart lines that repeat a product and grade. This code
// neither renumbers the remaining lines nor lowers the header's totals.
bool TCfesatiDao::excluir(const std::string& codEmpresa, const std::string& numCupomInterno,
                          const std::string& codProd, const std::string& codGrade, const std::string& item) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Delete From Cfesati") + kChaveItem);
    Texto(q, "CODEMPRESA", codEmpresa);
    Texto(q, "NUMCUPOMINTERNO", numCupomInterno);
    Texto(q, "CODPROD", codProd);
    Texto(q, "CODGRADE", codGrade);
    Texto(q, "ITEM", item);
    ExecutaCfesat(q, "apagar", "TCfesatiDao");
    return true;
}
