/*
 * Supports the entry of an exchange: finding the origin documents, loading their lines, working
 * out values and balances, and checking products, dates and operations. A search refills the
 * header row set and leaves it on its first row; the item loader then reads the current header and
 * appends its lines to an item set that grows from header to header. Nothing is kept here between
 * calls, since the state lives in the caller's row sets and in the database.
 */
#include "backoffice/exchanges/lancamento.h"

#include <cmath>

#include "core/campoutil.h"
#include "core/funcoes.h"
#include "core/messageutil.h"
#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/messages/messages.h"
#include "backoffice/customers/rotinascadastro.h"
#include "backoffice/exchanges/trocabo.h"

namespace lancamentotroca {

// The text as typed comes first, then one id per year, newest first. For "123" in 2024 the list is
// "123", "2400000123", "2300000123" and so on down to "0000000123" for 2000.
std::vector<std::string> CandidatosIdTroca(const std::string& digitado, int ano) {
    std::vector<std::string> ids{plat::Trim(digitado)};
    const std::string numero = StrZero(digitado, 8);
    for (int a = ano; a >= 2000; --a) ids.push_back(StrZero(plat::IntToStr(a % 100), 2) + numero);
    return ids;
}

// "#,##0.00" gives 2 and "#,##0" gives 0. Counting ends at the first character that is not 0 or #,
// so a second section after ";" is not counted.
int DecimaisDaMascara(const std::string& mascara) {
    const auto ponto = mascara.find('.');
    // This test has to come before the one for a missing point, or a blank mask would give 0
    // decimals instead of the default 2.
    if (plat::Trim(mascara).empty()) return 2;
    if (ponto == std::string::npos) return 0;
    int n = 0;
    for (size_t i = ponto + 1; i < mascara.size() && (mascara[i] == '0' || mascara[i] == '#'); ++i) ++n;
    return n;
}

// Only a kind "55" line taken back in its full original quantity is brought to two decimals. For 3
// units at 1.999 the product is 5.997: truncation gives 5.99 and rounding 6.00. Other lines return
// the raw product, so the caller must expect more decimals.
double ValorLinhaDocumento(const std::string& tipoPedido, double valorUnitario, double quantidade,
                           double qtdeOriginal, bool utilizaDav, bool truncarValores) {
    if (tipoPedido == "55" && std::fabs(quantidade - qtdeOriginal) < 0.0001) {
        const double bruto = valorUnitario * quantidade;
        // Truncation needs both conditions; with utilizaDav set the value is rounded even if
        // truncarValores is on.
        if (!utilizaDav && truncarValores) return TFuncoes::truncaDecimais(2, bruto);
        return TFuncoes::arredonda(bruto, 2);
    }
    return quantidade * valorUnitario;
}

// The first positive source decides, in this order. With 2 and 3 as the first two arguments the
// result is 5; with 0 and 3 it is 3; with both at 0, a current quantity of 4 and an exchanged one
// of 1 give 5.
double SaldoDevolvido(double qtdTrocaOrigem, double qtdeOriginal, double quantidadeAtual, double qtdeTroca) {
    if (qtdTrocaOrigem > 0) return qtdTrocaOrigem + qtdeOriginal;
    if (qtdeOriginal > 0) return qtdeOriginal;
    return quantidadeAtual + qtdeTroca;
}

// Line breaks are free, so pressing Enter does not use up the 250 allowed. The count is of bytes
// in the string.
int CaracteresJustificativa(const std::string& texto) {
    int n = 0;
    for (char c : texto)
        if (c != '\r' && c != '\n') ++n;
    return n;
}

// Nothing is cut or refused here: a text of 260 characters shows -10 remaining.
std::string TextoContador(const std::string& texto) {
    return "Restam " + plat::IntToStr(250 - CaracteresJustificativa(texto)) + "/250 caracteres.";
}

// Both codes are padded to eight places before comparing, so "1" and "00000001" are the same
// customer. A blank clienteAvulso is skipped, which leaves only the all-zero code.
bool EhClienteAvulso(const std::string& codigo, const std::string& clienteAvulso) {
    const std::string c = StrZero(codigo, 8);
    return c == "00000000" || (!plat::Trim(clienteAvulso).empty() && c == StrZero(clienteAvulso, 8));
}

// Checking the column first lets a database that lacks it answer empty instead of failing. An
// empty result can therefore mean no column, no row or a blank value. Table and column names go
// straight into the SQL, since identifiers cannot be parameters, so pass only names fixed in the
// code.
std::string ValorParametro(plat::db::Connection& conexao, const std::string& tabela, const std::string& coluna) {
    if (!ExisteCampo(conexao, tabela, coluna)) return {};
    plat::db::Query q(conexao);
    q.SetSQL("Select First 1 " + coluna + " From " + tabela);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.Fields(0).AsString());
}

bool OperacaoValida(plat::db::Connection& conexao, const std::string& codOper, const std::string& devolucao) {
    try {
        plat::db::Query p(conexao);
        p.SetSQL("SELECT MOVIMENTACAODEESTOQUE FROM PARAMTROCAS");
        p.Open();
        // A missing parameter row counts as 0, and 0 requires an operation with ATUALEST "S";
        // other values require "N".
        const int movimentacao = p.Eof() ? 0 : p.Fields(0).AsInteger();
        plat::db::Query q(conexao);
        q.SetSQL("SELECT COUNT(*) RET FROM CDOPERC WHERE CDOPERC.CODOPER = :CODOPER AND CDOPERC.DEVVENDA = :DEVVENDA"
                 " AND CDOPERC.TPOPERACAO = 'A' AND ((CDOPERC.GRAVACUSTO = 'N') OR (COALESCE(CDOPERC.GRAVACUSTO, '') = ''))"
                 " AND CDOPERC.ATIVO = 'S' AND CDOPERC.ATUALEST = :ATUALEST AND CDOPERC.COMISSAO = 'N'");
        q.ParamByName("CODOPER").AsString(codOper);
        q.ParamByName("DEVVENDA").AsString(devolucao);
        q.ParamByName("ATUALEST").AsString(movimentacao == 0 ? "S" : "N");
        q.Open();
        return q.FieldByName("RET").AsInteger() == 1;
    } catch (const std::exception&) {
        // A database failure is thrown and not returned as false, so false means only that the
        // operation does not meet the conditions.
        throw plat::Exception("Não foi possível abrir a rotina de troca.");
    }
}

void AbreCabecalhos(plat::db::Connection& conexao, const TConsultaSQL& consulta, plat::RowSet& cdsCabec) {
    plat::db::Query q(conexao);
    q.SetSQL(consulta.Sql);
    consulta.Aplica(q);
    if (cdsCabec.FieldCount() == 0) DefineCamposCabecalho(cdsCabec);
    // Emptied before loading so that headers of an earlier search do not remain beside the new
    // ones.
    cdsCabec.EmptyDataSet();
    cdsCabec.LoadFromQuery(q);
    // CarregaItensCabecalho works on the current row, so the first header must be the selected one
    // when the search ends.
    cdsCabec.First();
}

void DefineCamposCabecalho(plat::RowSet& cdsCabec) {
    using plat::FieldType;
    cdsCabec.Clear();
    cdsCabec.SetFields({{"CODEMPRESA", FieldType::String, 2},      {"TIPOPEDIDO", FieldType::String, 2},
                        {"CODPEDIDO", FieldType::String, 10},      {"DATAPEDIDO", FieldType::DateTime},
                        {"HORA", FieldType::String, 8},            {"CODCLIENTE", FieldType::String, 60},
                        {"DOCTOFISCAL", FieldType::String, 10},    {"TIPODOCTOFISCAL", FieldType::String, 2},
                        {"NOTAVARIOSPEDIDOS", FieldType::String, 10}, {"CODVENDEDOR", FieldType::String, 4}});
}

void DefineCamposItens(plat::RowSet& cdsItens) {
    using plat::FieldType;
    cdsItens.Clear();
    // The three CAB columns must stay last and in this number: CarregaItensCabecalho takes the
    // field count minus 3 as the part the query fills. A new column belongs before them.
    cdsItens.SetFields({{"MARCADOR", FieldType::String, 1},       {"CODPROD", FieldType::String, 6},
                        {"CODGRADE", FieldType::String, 4},       {"DESCRICAO", FieldType::String, 60},
                        {"UNIDADESAIDA", FieldType::String, 6},   {"TIPOPROD", FieldType::String, 1},
                        {"CONTROLESERIE", FieldType::String, 1},  {"CONTROLELOTE", FieldType::String, 1},
                        {"PRECOUNIT", FieldType::Float},          {"CODPEDIDO", FieldType::String, 10},
                        {"FRACIONADO", FieldType::String, 1},     {"QTDEORIGINAL", FieldType::Float},
                        {"QUANTIDADE", FieldType::Float},         {"TOTALITEM", FieldType::Float},
                        {"PRECOPROMOCIONAL", FieldType::String, 1}, {"QUANTITEMPEDIDO", FieldType::Float},
                        {"DESCGRADE", FieldType::String, 60},     {"SEQUENCIA", FieldType::Integer},
                        {"ID_ITEM", FieldType::Integer},          {"NUMSERIE", FieldType::String, 30},
                        {"ID_ITEM_FISCAL", FieldType::Integer},   {"STATUS", FieldType::String, 2},
                        {"CABEMPRESA", FieldType::String, 2},     {"CABTIPO", FieldType::String, 2},
                        {"CABPEDIDO", FieldType::String, 10}});
}

// True means the query was run for the current header, even if it found no lines. False means
// there is no header or its lines are already in the set.
bool CarregaItensCabecalho(plat::db::Connection& conexao, const TConsultaSQL& consulta, plat::RowSet& cdsCabec,
                           plat::RowSet& cdsItens) {
    if (cdsItens.FieldCount() == 0) DefineCamposItens(cdsItens);
    if (cdsCabec.IsEmpty()) return false;
    const std::string empresa = cdsCabec.FieldByName("CODEMPRESA").AsString();
    const std::string tipo = cdsCabec.FieldByName("TIPOPEDIDO").AsString();
    const std::string pedido = cdsCabec.FieldByName("CODPEDIDO").AsString();
    // Rows already read keep what the screen changed in them (balances lowered by lines taken).
    const int marcados = cdsItens.RecordCount();
    for (int i = 0; i < marcados; ++i)
        if (cdsItens.TextAt(i, cdsItens.FieldIndex("CABEMPRESA")) == empresa &&
            cdsItens.TextAt(i, cdsItens.FieldIndex("CABTIPO")) == tipo &&
            cdsItens.TextAt(i, cdsItens.FieldIndex("CABPEDIDO")) == pedido)
            return false;
    plat::db::Query q(conexao);
    q.SetSQL(consulta.Sql);
    consulta.Aplica(q);
    // These come from the current header, so the item SQL handed in has to contain all three
    // parameters.
    q.ParamByName("CODEMPRESA").AsString(empresa);
    q.ParamByName("TIPOPEDIDO").AsString(tipo);
    q.ParamByName("CODPEDIDO").AsString(pedido);
    q.Open();
    const int n = cdsItens.FieldCount() - 3;
    std::vector<plat::db::Field*> origem(static_cast<size_t>(n), nullptr);
    // Fields are matched by name once, before the loop. A column the query does not return stays
    // nullptr and is left unset in every row.
    for (int i = 0; i < n; ++i) origem[static_cast<size_t>(i)] = q.FindField(cdsItens.FieldDefs(i).name);
    cdsItens.DisableControls();
    for (; !q.Eof(); q.Next()) {
        cdsItens.Append();
        for (int i = 0; i < n; ++i)
            if (plat::db::Field* f = origem[static_cast<size_t>(i)]; f && !f->IsNull()) cdsItens.Fields(i).Value(f->AsVariant());
        // These marks tie each line to its header, and the scan above relies on them to avoid
        // loading the same header twice.
        cdsItens.FieldByName("CABEMPRESA").AsString(empresa);
        cdsItens.FieldByName("CABTIPO").AsString(tipo);
        cdsItens.FieldByName("CABPEDIDO").AsString(pedido);
        cdsItens.Post();
    }
    cdsItens.EnableControls();
    return true;
}

// Returns nullptr for an unknown product. Columns are looked up with FindField, so one that is
// absent from the table leaves the member at its default instead of raising an error.
std::unique_ptr<TProdutoTroca> BuscaProduto(plat::db::Connection& conexao, const std::string& codProd) {
    plat::db::Query q(conexao);
    q.SetSQL("Select * From Produto Where Codprod = :CODPROD");
    q.ParamByName("CODPROD").AsString(codProd);
    q.Open();
    if (q.Eof()) return nullptr;
    auto texto = [&](const char* c) {
        plat::db::Field* f = q.FindField(c);
        return f ? plat::Trim(f->AsString()) : std::string();
    };
    auto p = std::make_unique<TProdutoTroca>();
    p->Codprod = texto("CODPROD");
    p->Descricao = texto("DESCRICAO");
    p->Unidadesaida = texto("UNIDADESAIDA");
    p->Tipoprod = texto("TIPOPROD");
    // Anything other than "S", blank included, becomes "N", so callers need to test just two
    // values.
    p->Controleserie = texto("CONTROLESERIE") == "S" ? "S" : "N";
    p->Controlelote = texto("CONTROLELOTE") == "S" ? "S" : "N";
    p->Fracionado = texto("FRACIONADO");
    p->Codprodbaixa = texto("CODPRODBAIXA");
    if (plat::db::Field* f = q.FindField("GRADE")) p->Grade = f->AsInteger();
    if (plat::db::Field* f = q.FindField("PRECOPROMO")) p->Precopromo = f->AsFloat();
    if (plat::db::Field* f = q.FindField("DATAINIPROMO")) p->Datainipromo = f->AsDateTime();
    if (plat::db::Field* f = q.FindField("DATAFIMPROMO")) p->Datafimpromo = f->AsDateTime();
    return p;
}

bool ProdutoKit(plat::db::Connection& conexao, const std::string& codProd) {
    plat::db::Query q(conexao);
    q.SetSQL("Select Count(*) From Kitcab Where Codprod = :CODPROD");
    q.ParamByName("CODPROD").AsString(codProd);
    q.Open();
    return q.Fields(0).AsInteger() > 0;
}

// Grade 0 means no variants and returns empty without a query. For 1 and 2 the description comes
// from Grade; for the rest the code is split, "0305" joining subgrade "03" of division 1 and "05"
// of division 2. In SQL a NULL half makes the whole joined description NULL.
std::vector<std::pair<std::string, std::string>> GradesProduto(plat::db::Connection& conexao,
                                                               const TProdutoTroca& produto) {
    std::vector<std::pair<std::string, std::string>> grades;
    if (produto.Grade == 0) return grades;
    plat::db::Query q(conexao);
    q.SetSQL("Select Pg.Codgrade,"
             " Case When :GRADE In (1, 2) Then (Select First 1 Gr.Descricao From Grade Gr Where Gr.Codgrade = Pg.Codgrade)"
             " Else (Select First 1 S1.Descsubgrade From Subgrade S1 Where S1.Tipodivisao = 1"
             " And S1.Codsubgrade = Substring(Pg.Codgrade From 1 For 2)) || ' ' || (Select First 1 S2.Descsubgrade"
             " From Subgrade S2 Where S2.Tipodivisao = 2 And S2.Codsubgrade = Substring(Pg.Codgrade From 3 For 2))"
             " End As Descricao From Prodgrade Pg Where Pg.Codprod = :CODPROD Order By Pg.Codgrade");
    q.ParamByName("GRADE").AsInteger(produto.Grade);
    q.ParamByName("CODPROD").AsString(produto.Codprod);
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string codigo = plat::Trim(q.Fields(0).AsString());
        grades.emplace_back(codigo, codigo + " - " + plat::Trim(q.Fields(1).AsString()));
    }
    return grades;
}

// True means the quantity is acceptable, not that the product is fractional. A whole quantity such
// as 2 passes without touching the database; 2.5 passes unless the parameter is "S" and the
// product forbids it.
bool ProdutoFracionado(plat::db::Connection& conexao, const std::string& codProd, double quantidade) {
    if (std::fabs(quantidade - std::trunc(quantidade)) < 1e-9) return true;
    if (ValorParametro(conexao, "PARAFAT", "CONTROLAPRODUTOFRACIONADO") != "S") return true;
    auto produto = BuscaProduto(conexao, codProd);
    // When the product has a Codprodbaixa, that product's flag decides. Only one step is followed,
    // and if it is not found the original product still counts.
    if (produto && !produto->Codprodbaixa.empty()) {
        if (auto baixa = BuscaProduto(conexao, produto->Codprodbaixa)) produto = std::move(baixa);
    }
    // An unknown product is accepted here, so its existence must be checked elsewhere.
    return !produto || produto->Fracionado == "S";
}

bool ValidaQuantidadeFracionada(plat::db::Connection& conexao, const std::string& codProd, double quantidade) {
    if (ProdutoFracionado(conexao, codProd, quantidade)) return true;
    TMessageUtil::alerta("Esse produto não pode ser fracionado.");
    return false;
}

bool LeData(const std::string& texto, TDateTime& data) {
    // A date mask with only separators filled in has no digits and is treated as not given, before
    // any completion is tried.
    if (plat::OnlyDigits(texto).empty()) return false;
    return plat::TryStrToDate(CompletaData(texto), data);
}

std::string TextoData(TDateTime data) { return plat::FormatDateTime("dd/mm/yyyy", data); }

} // namespace lancamentotroca
