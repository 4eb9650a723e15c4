// Registers J1 and J2 of the issued invoices and their MD5 mirrors.
#include "nfe/engine/registrosecf.h"

#include <vector>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/manipulamd5.h"
#include "nfe/engine/complnfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/documents/complnfce.h"
#include "pos-records/documents/nfsaid.h"
#include "pos-records/documents/nfsaidcdao.h"
#include "records/filiais.h"
#include "records/produto.h"
#include "records/sessao.h"
#include "records/vendas.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfecomum;

namespace {

using plat::db::Query;

// Cuts to at most maximo characters and does not pad, so a shorter number is stored short. The
// callers pass 14 for a CNPJ or customer document and 44 for an access key.
std::string Digitos(const std::string& texto, size_t maximo) {
    return plat::Trim(TClassGerarXmlNfe::RetornaNumeros(texto)).substr(0, maximo);
}
// The date as it enters the MD5 text. Another pattern would change the hash of records that have
// not changed.
std::string Data(TDateTime d) { return plat::FormatDateTime("dd/mm/yyyy", d); }
// "#.###,##": optional decimals, grouped thousands, the Brazilian separators.
std::string Valor(double v) { return plat::FormatFloat("#.###,##", v, plat::FormatSettings{}); }

// The rate as two integer and two decimal digits without a separator: 18 gives "1800".
std::string Aliquota(double aliquota) {
    // Half a unit is added before the cast because the cast truncates: 4.35 * 100 is
    // 434.99999999999994 in binary, which would become 434, whereas 435.49 gives 435.
    const long long centesimos = static_cast<long long>(Arredonda(2, aliquota) * 100 + 0.5);
    // Small rates are filled up to four digits: 435 becomes "0435". The totalizer code relies on
    // this fixed width.
    return TFuncoes::strZero(std::to_string(centesimos), 4);
}

} // namespace

// Writes the header of one invoice. Branch, number and series identify the row, so a second run
// for the same invoice updates it instead of adding another. ID is not among the columns written,
// which is why the caller has to read it back through buscar. The result is true whenever ExecSQL
// returns and does not tell an insert from an update.
bool TEcf_registroj1Dao::gravar(const TEcf_registroj1& r) {
    Query q(conexao_);
    q.SetSQL("UPDATE OR INSERT INTO ECF_REGISTROJ1 (CODEMPRESA, CNPJ, DATAEMISSAO, SUBTOTAL, DESCSUBTOTAL, "
             "INDTIPODESC, ACRESCSUBTOTAL, INDTIPOACRESC, VALORTOTLIQ, INDCANCELAMENTO, VALORCANCACRESC, "
             "ORDEMDESCACRESC, NOMECLIENTE, CGCCLIENTE, NUMNOTAFISCAL, SERIENOTAFISCAL, CHAVEACESSO, TIPODOC) VALUES "
             "(:CODEMPRESA, :CNPJ, :DATAEMISSAO, :SUBTOTAL, :DESCSUBTOTAL, :INDTIPODESC, :ACRESCSUBTOTAL, "
             ":INDTIPOACRESC, :VALORTOTLIQ, :INDCANCELAMENTO, :VALORCANCACRESC, :ORDEMDESCACRESC, :NOMECLIENTE, "
             ":CGCCLIENTE, :NUMNOTAFISCAL, :SERIENOTAFISCAL, :CHAVEACESSO, :TIPODOC) "
             "MATCHING (CODEMPRESA, NUMNOTAFISCAL, SERIENOTAFISCAL)");
    q.ParamByName("CODEMPRESA").AsString(r.Codempresa);
    // Punctuation is dropped on the way into the table; the record passed in is not changed.
    q.ParamByName("CNPJ").AsString(Digitos(r.Cnpj, 14));
    q.ParamByName("DATAEMISSAO").AsDate(r.Dataemissao);
    q.ParamByName("SUBTOTAL").AsFloat(r.Subtotal);
    q.ParamByName("DESCSUBTOTAL").AsFloat(r.Descsubtotal);
    q.ParamByName("INDTIPODESC").AsString(r.Indtipodesc);
    q.ParamByName("ACRESCSUBTOTAL").AsFloat(r.Acrescsubtotal);
    q.ParamByName("INDTIPOACRESC").AsString(r.Indtipoacresc);
    q.ParamByName("VALORTOTLIQ").AsFloat(r.Valortotliq);
    q.ParamByName("INDCANCELAMENTO").AsString(r.Indcancelamento);
    q.ParamByName("VALORCANCACRESC").AsFloat(r.Valorcancacresc);
    q.ParamByName("ORDEMDESCACRESC").AsString(r.Ordemdescacresc);
    // The same cut that gerarMD5J1 applies, so a long name is hashed and stored at the same
    // length. Change both together.
    q.ParamByName("NOMECLIENTE").AsString(r.Nomecliente.substr(0, 40));
    q.ParamByName("CGCCLIENTE").AsString(Digitos(r.Cgccliente, 14));
    q.ParamByName("NUMNOTAFISCAL").AsString(r.Numnotafiscal);
    q.ParamByName("SERIENOTAFISCAL").AsString(r.Serienotafiscal);
    q.ParamByName("CHAVEACESSO").AsString(Digitos(r.Chaveacesso, 44));
    q.ParamByName("TIPODOC").AsString(r.Tipodoc);
    q.ExecSQL();
    return true;
}

// Searches by the three columns that gravar matches on, so it finds the row just written, provided
// the series is the one stored there and not the invoice's own "U" or "D". Null when there is
// none.
std::unique_ptr<TEcf_registroj1> TEcf_registroj1Dao::buscar(const std::string& codEmpresa, const std::string& numNF,
                                                            const std::string& serie) {
    Query q(conexao_);
    q.SetSQL("SELECT * FROM ECF_REGISTROJ1 WHERE CODEMPRESA = :CODEMPRESA AND NUMNOTAFISCAL = :NUMNOTAFISCAL AND "
             "SERIENOTAFISCAL = :SERIENOTAFISCAL");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNOTAFISCAL").AsString(numNF);
    q.ParamByName("SERIENOTAFISCAL").AsString(serie);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TEcf_registroj1>();
    r->Id = q.FieldByName("ID").AsInteger();
    r->Codempresa = Campo(q, "CODEMPRESA");
    r->Cnpj = Campo(q, "CNPJ");
    r->Dataemissao = q.FieldByName("DATAEMISSAO").AsDateTime();
    r->Subtotal = q.FieldByName("SUBTOTAL").AsFloat();
    r->Descsubtotal = q.FieldByName("DESCSUBTOTAL").AsFloat();
    r->Indtipodesc = Campo(q, "INDTIPODESC");
    r->Acrescsubtotal = q.FieldByName("ACRESCSUBTOTAL").AsFloat();
    r->Indtipoacresc = Campo(q, "INDTIPOACRESC");
    r->Valortotliq = q.FieldByName("VALORTOTLIQ").AsFloat();
    r->Indcancelamento = Campo(q, "INDCANCELAMENTO");
    r->Valorcancacresc = q.FieldByName("VALORCANCACRESC").AsFloat();
    r->Ordemdescacresc = Campo(q, "ORDEMDESCACRESC");
    r->Nomecliente = Campo(q, "NOMECLIENTE");
    r->Cgccliente = Campo(q, "CGCCLIENTE");
    r->Numnotafiscal = Campo(q, "NUMNOTAFISCAL");
    r->Serienotafiscal = Campo(q, "SERIENOTAFISCAL");
    r->Chaveacesso = Campo(q, "CHAVEACESSO");
    r->Tipodoc = Campo(q, "TIPODOC");
    return r;
}

// Writes one item. The key is the invoice's plus ITEM, so repeating an item number within an
// invoice overwrites the earlier row. As with J1, ID is not written and has to be read back.
bool TEcf_registroj2Dao::gravar(const TEcf_registroj2& r) {
    Query q(conexao_);
    q.SetSQL("UPDATE OR INSERT INTO ECF_REGISTROJ2 (CODEMPRESA, CNPJ, DATAEMISSAO, ITEM, CODPROD, DESCRICAO, "
             "QUANTIDADE, UNIDADE, VALORUNIT, DESCITEM, ACRESCITEM, VALORTOTLIQ, TOTALIZADORPARC, CASASDECQUANT, "
             "CASASDECVALOR, NUMNOTAFISCAL, SERIENOTAFISCAL, CHAVEACESSO, TIPODOC) VALUES (:CODEMPRESA, :CNPJ, "
             ":DATAEMISSAO, :ITEM, :CODPROD, :DESCRICAO, :QUANTIDADE, :UNIDADE, :VALORUNIT, :DESCITEM, :ACRESCITEM, "
             ":VALORTOTLIQ, :TOTALIZADORPARC, :CASASDECQUANT, :CASASDECVALOR, :NUMNOTAFISCAL, :SERIENOTAFISCAL, "
             ":CHAVEACESSO, :TIPODOC) MATCHING (CODEMPRESA, NUMNOTAFISCAL, SERIENOTAFISCAL, ITEM)");
    q.ParamByName("CODEMPRESA").AsString(r.Codempresa);
    q.ParamByName("CNPJ").AsString(Digitos(r.Cnpj, 14));
    q.ParamByName("DATAEMISSAO").AsDate(r.Dataemissao);
    q.ParamByName("ITEM").AsString(r.Item);
    q.ParamByName("CODPROD").AsString(r.Codprod);
    // Trimmed first, then cut, so leading blanks do not use up part of the 100 characters.
    q.ParamByName("DESCRICAO").AsString(plat::Trim(r.Descricao).substr(0, 100));
    q.ParamByName("QUANTIDADE").AsFloat(r.Quantidade);
    // gerarRegistros already cuts the unit; the cut here covers records filled by other callers.
    q.ParamByName("UNIDADE").AsString(r.Unidade.substr(0, 3));
    q.ParamByName("VALORUNIT").AsFloat(r.Valorunit);
    q.ParamByName("DESCITEM").AsFloat(r.Descitem);
    q.ParamByName("ACRESCITEM").AsFloat(r.Acrescitem);
    q.ParamByName("VALORTOTLIQ").AsFloat(r.Valortotliq);
    q.ParamByName("TOTALIZADORPARC").AsString(r.Totalizadorparc);
    q.ParamByName("CASASDECQUANT").AsInteger(r.Casasdecquant);
    q.ParamByName("CASASDECVALOR").AsInteger(r.Casasdecvalor);
    q.ParamByName("NUMNOTAFISCAL").AsString(r.Numnotafiscal);
    q.ParamByName("SERIENOTAFISCAL").AsString(r.Serienotafiscal);
    q.ParamByName("CHAVEACESSO").AsString(Digitos(r.Chaveacesso, 44));
    q.ParamByName("TIPODOC").AsString(r.Tipodoc);
    q.ExecSQL();
    return true;
}

// ITEM is compared as text, so the caller must pass it in the stored form, "001" and not "1". Null
// when no row matches.
std::unique_ptr<TEcf_registroj2> TEcf_registroj2Dao::buscar(const std::string& codEmpresa, const std::string& numNF,
                                                            const std::string& serie, const std::string& item) {
    Query q(conexao_);
    q.SetSQL("SELECT * FROM ECF_REGISTROJ2 WHERE CODEMPRESA = :CODEMPRESA AND NUMNOTAFISCAL = :NUMNOTAFISCAL AND "
             "SERIENOTAFISCAL = :SERIENOTAFISCAL AND ITEM = :ITEM");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNOTAFISCAL").AsString(numNF);
    q.ParamByName("SERIENOTAFISCAL").AsString(serie);
    q.ParamByName("ITEM").AsString(item);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TEcf_registroj2>();
    r->Id = q.FieldByName("ID").AsInteger();
    r->Codempresa = Campo(q, "CODEMPRESA");
    r->Cnpj = Campo(q, "CNPJ");
    r->Dataemissao = q.FieldByName("DATAEMISSAO").AsDateTime();
    r->Item = Campo(q, "ITEM");
    r->Codprod = Campo(q, "CODPROD");
    r->Descricao = Campo(q, "DESCRICAO");
    r->Quantidade = q.FieldByName("QUANTIDADE").AsFloat();
    r->Unidade = Campo(q, "UNIDADE");
    r->Valorunit = q.FieldByName("VALORUNIT").AsFloat();
    r->Descitem = q.FieldByName("DESCITEM").AsFloat();
    r->Acrescitem = q.FieldByName("ACRESCITEM").AsFloat();
    r->Valortotliq = q.FieldByName("VALORTOTLIQ").AsFloat();
    r->Totalizadorparc = Campo(q, "TOTALIZADORPARC");
    r->Casasdecquant = q.FieldByName("CASASDECQUANT").AsInteger();
    r->Casasdecvalor = q.FieldByName("CASASDECVALOR").AsInteger();
    r->Numnotafiscal = Campo(q, "NUMNOTAFISCAL");
    r->Serienotafiscal = Campo(q, "SERIENOTAFISCAL");
    r->Chaveacesso = Campo(q, "CHAVEACESSO");
    r->Tipodoc = Campo(q, "TIPODOC");
    return r;
}

namespace {
// The table name is joined into the statement because SQL takes no parameter in that place; the
// two callers below pass literals. Matching on ID keeps one mirror per record, and a new MD5
// replaces the old one.
void GravarEspelho(plat::db::Connection& conexao, const char* tabela, int id, const std::string& md5) {
    Query q(conexao);
    q.SetSQL(std::string("UPDATE OR INSERT INTO ") + tabela + " (ID, MD5) VALUES (:ID, :MD5) MATCHING (ID)");
    q.ParamByName("ID").AsInteger(id);
    q.ParamByName("MD5").AsString(md5);
    q.ExecSQL();
}
} // namespace

// The mirror has no invoice columns: its Id is the only link to the J1 row, so it must be the ID
// read from that table.
bool TEspelhoecf_registroj1Dao::gravar(const TEspelhoecf_registroj1& r) {
    GravarEspelho(conexao_, "ESPELHOECF_REGISTROJ1", r.Id, r.MD5);
    return true;
}
// The same for an item; J1 and J2 ids are kept in separate mirror tables and may coincide.
bool TEspelhoecf_registroj2Dao::gravar(const TEspelhoecf_registroj2& r) {
    GravarEspelho(conexao_, "ESPELHOECF_REGISTROJ2", r.Id, r.MD5);
    return true;
}

// Created at the first call and shared from then on. The methods that reach the database use the
// connection of TConexao, not one of their own.
TRegistrosECFBO& TRegistrosECFBO::getInstancia() {
    static TRegistrosECFBO instancia;
    return instancia;
}

// Accepts the four-digit codes used with CSOSN and the three-digit ones of the tax situation. The
// comparison is exact: "060" gives "F1", while "60", an empty text or another code falls through
// to "N1".
std::string TRegistrosECFBO::retornaTotalizador(const std::string& codigo) {
    if (codigo == "0400" || codigo == "040") return "I1";
    if (codigo == "0500" || codigo == "060") return "F1";
    return "N1";
}

// The hash covers labels, values and their order, so renaming a label, moving an entry or changing
// the format of a date or amount gives another MD5 for the same record. The branch code and the ID
// are not part of it.
std::string TRegistrosECFBO::gerarMD5J1(const TEcf_registroj1& r) {
    return TManipulaMD5::GeraMD5({"CNPJ:" + r.Cnpj, "DATAEMISSAO:" + Data(r.Dataemissao),
                                  "SUBTOTAL:" + Valor(r.Subtotal), "DESCSUBTOTAL:" + Valor(r.Descsubtotal),
                                  "INDTIPODESC:" + r.Indtipodesc, "ACRESCSUBTOTAL:" + Valor(r.Acrescsubtotal),
                                  "INDTIPOACRESC:" + r.Indtipoacresc, "VALORTOTLIQ:" + Valor(r.Valortotliq),
                                  "INDCANCELAMENTO:" + r.Indcancelamento,
                                  "VALORCANCACRESC:" + Valor(r.Valorcancacresc),
                                  "ORDEMDESCACRESC:" + r.Ordemdescacresc,
                                  "NOMECLIENTE:" + r.Nomecliente.substr(0, 40), "CGCCLIENTE:" + r.Cgccliente,
                                  "NUMNOTAFISCAL:" + r.Numnotafiscal, "SERIENOTAFISCAL:" + r.Serienotafiscal,
                                  "CHAVEACESSO:" + r.Chaveacesso, "TIPODOC:" + r.Tipodoc});
}

// Built by the same rule as the J1 hash, with the item's own fields. The two decimal counts are
// plain integers, so they bypass Valor and its separators.
std::string TRegistrosECFBO::gerarMD5J2(const TEcf_registroj2& r) {
    return TManipulaMD5::GeraMD5({"CNPJ:" + r.Cnpj, "DATAEMISSAO:" + Data(r.Dataemissao), "ITEM:" + r.Item,
                                  "CODPROD:" + r.Codprod, "DESCRICAO:" + r.Descricao,
                                  "QUANTIDADE:" + Valor(r.Quantidade), "UNIDADE:" + r.Unidade,
                                  "VALORUNIT:" + Valor(r.Valorunit), "DESCITEM:" + Valor(r.Descitem),
                                  "ACRESCITEM:" + Valor(r.Acrescitem), "VALORTOTLIQ:" + Valor(r.Valortotliq),
                                  "TOTALIZADORPARC:" + r.Totalizadorparc,
                                  "CASASDECQUANT:" + std::to_string(r.Casasdecquant),
                                  "CASASDECVALOR:" + std::to_string(r.Casasdecvalor),
                                  "NUMNOTAFISCAL:" + r.Numnotafiscal, "SERIENOTAFISCAL:" + r.Serienotafiscal,
                                  "CHAVEACESSO:" + r.Chaveacesso, "TIPODOC:" + r.Tipodoc});
}

// 0 stands for no row, so callers need not handle a null record.
int TRegistrosECFBO::buscarIdJ1(const std::string& codEmpresa, const std::string& numNF, const std::string& serie) {
    auto r = TEcf_registroj1Dao(TConexao::getInstancia().getConexao()).buscar(codEmpresa, numNF, serie);
    return r ? r->Id : 0;
}

// Takes the item before the series, while the search it calls wants the series before the item.
// Both are strings, so the compiler does not notice a swap.
int TRegistrosECFBO::buscarIdJ2(const std::string& codEmpresa, const std::string& numNF, const std::string& item,
                                const std::string& serie) {
    auto r = TEcf_registroj2Dao(TConexao::getInstancia().getConexao()).buscar(codEmpresa, numNF, serie, item);
    return r ? r->Id : 0;
}

// The braces fill the mirror record by position: the id first, then the MD5.
void TRegistrosECFBO::gravarEspelhoJ1(int id, const std::string& md5) {
    TEspelhoecf_registroj1Dao(TConexao::getInstancia().getConexao()).gravar({id, md5});
}
void TRegistrosECFBO::gravarEspelhoJ2(int id, const std::string& md5) {
    TEspelhoecf_registroj2Dao(TConexao::getInstancia().getConexao()).gravar({id, md5});
}

// The order matters. The row must exist before its ID can be read back, and the mirror needs that
// ID. The number and series used for the lookup must be those just written. The MD5 is taken from
// the record as passed in, not from the stored row.
void TRegistrosECFBO::gravarJ1(const TEcf_registroj1& r) {
    TEcf_registroj1Dao(TConexao::getInstancia().getConexao()).gravar(r);
    const std::string md5 = gerarMD5J1(r);
    gravarEspelhoJ1(buscarIdJ1(r.Codempresa, r.Numnotafiscal, r.Serienotafiscal), md5);
}

// The same three steps for an item, with the item number added to the key.
void TRegistrosECFBO::gravarJ2(const TEcf_registroj2& r) {
    TEcf_registroj2Dao(TConexao::getInstancia().getConexao()).gravar(r);
    const std::string md5 = gerarMD5J2(r);
    gravarEspelhoJ2(buscarIdJ2(r.Codempresa, r.Numnotafiscal, r.Item, r.Serienotafiscal), md5);
}

// Builds the J1 record from the invoice and one J2 per item, then stores them with their mirrors.
// Everything is read before the transaction is looked at, apart from what the items themselves
// hold, so a failed read of the invoice or the settings leaves the tables untouched.
void TRegistrosECFBO::gerarRegistros(const std::string& codEmpresa, const std::string& numNF,
                                     const std::string& serie) {
    plat::db::Connection& conexao = TConexao::getInstancia().getConexao();
    auto nota = TNfsaidcDao(conexao).buscar(codEmpresa, numNF, true, serie);
    // An unknown invoice is not an error: nothing is written and the caller is not told.
    if (!nota) return;
    // 2
    double desconto = nota->Descontovlr;
    // An invoice without an item list counts as having no items; J1 is still written.
    const int nItens = nota->Itens ? nota->Itens->Count() : 0;
    // The discount of the record is the one on the invoice header plus those on its items: 4 on
    // the header and items with 1 and 5 give 10.
    for (int i = 0; i < nItens; ++i) desconto += nota->Itens->Items(i)->Descontovlr;
    const double acrescimo = nota->Outrasdespesas;
    // 3
    TEcf_registroj1 j1;
    // Falls back to the branch asked for when the invoice's branch record carries no code, since
    // the code is part of the row's key.
    j1.Codempresa = nota->Filiais->Codempresa.empty() ? codEmpresa : nota->Filiais->Codempresa;
    j1.Cnpj = nota->Filiais->Cgc;
    j1.Dataemissao = nota->Dt_emissao;
    // Works back from the net total so that subtotal - discount + surcharge gives it again: a
    // total of 100 with a discount of 10 and other expenses of 5 gives 105, and 105 - 10 + 5 =
    // 100.
    j1.Subtotal = nota->Totalnf + desconto - acrescimo;
    j1.Descsubtotal = desconto;
    // A blank, not an empty text, marks that there is no discount; the surcharge below follows the
    // same rule.
    j1.Indtipodesc = desconto > 0 ? "V" : " ";
    j1.Acrescsubtotal = acrescimo;
    j1.Indtipoacresc = acrescimo > 0 ? "V" : " ";
    j1.Valortotliq = nota->Totalnf;
    j1.Indcancelamento = nota->Cancelado;
    j1.Valorcancacresc = 0;
    // One letter has to do for both: with a discount and a surcharge present the discount wins and
    // "D" is stored.
    j1.Ordemdescacresc = desconto > 0 ? "D" : acrescimo > 0 ? "A" : " ";
    // For the customer code of eight zeros the name and document stay empty in the record.
    if (nota->Cliente->Codcliente != "00000000") {
        j1.Nomecliente = nota->Cliente->Nome;
        j1.Cgccliente = nota->Cliente->Cgccpf;
    }
    j1.Numnotafiscal = nota->Numnf;
    j1.Serienotafiscal = nota->Serie;
    // The trimmed copy serves for the comparison only; a series other than "U" or "D" is stored as
    // the invoice has it.
    const std::string serieAparada = plat::Trim(nota->Serie);
    // These two letter series are stored under the one configured for the branch. With "U" and
    // SERIESINTEGRA "1", J1 and its items are keyed by "1".
    if (serieAparada == "U" || serieAparada == "D") {
        Query f(conexao);
        f.SetSQL("SELECT * FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
        f.ParamByName("CODEMPRESA").AsString(codEmpresa);
        f.Open();
        // A branch that is not found and a column the database lacks both end in a null field, and
        // the series is then empty.
        plat::db::Field* campo =
            f.Eof() ? nullptr : f.FindField(serieAparada == "U" ? "SERIESINTEGRA" : "SERIESINTEGRAD");
        j1.Serienotafiscal = campo ? campo->AsString() : std::string();
    }
    // Looks up by the invoice's own series, not by the replaced one in j1. The order decides the
    // type: an NF-e complement gives "2", failing that an NFC-e complement gives "3", and with
    // neither the document is of type "1" with a blank key.
    if (auto compl_ = TComplnfeDao(conexao).buscar(codEmpresa, nota->Numnf, nota->Serie)) {
        j1.Chaveacesso = compl_->Chaveacesso;
        j1.Tipodoc = "2";
    } else if (auto nfce = TComplnfceDao(conexao).buscar(codEmpresa, nota->Numnf, nota->Serie)) {
        j1.Chaveacesso = nfce->Chaveacesso;
        j1.Tipodoc = "3";
    } else {
        j1.Chaveacesso = " ";
        j1.Tipodoc = "1";
    }

    // Settings read once for the items.
    bool imprimeReferencia = false;
    // The counts stay 0 when the settings tables have no row.
    int casasQuant = 0, casasValor = 0;
    {
        Query p(conexao);
        p.SetSQL("SELECT IMPRIMEREFERENCIA FROM PARAMECF WHERE CODEMPRESA = :CODEMPRESA");
        // This setting belongs to the branch logged in, which may differ from the invoice's branch
        // in codEmpresa.
        p.ParamByName("CODEMPRESA").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
        p.Open();
        imprimeReferencia = !p.Eof() && plat::Trim(Campo(p, "IMPRIMEREFERENCIA")) == "R";
        p.Close();
        // No branch filter here or in the PARAFAT query: the first row applies to all branches.
        p.SetSQL("SELECT FIRST 1 DECIMAISQTDEDIGNF FROM PARATLM");
        p.Open();
        if (!p.Eof()) casasQuant = p.FieldByName("DECIMAISQTDEDIGNF").AsInteger();
        p.Close();
        p.SetSQL("SELECT FIRST 1 DECIMAISPRECODIGNF FROM PARAFAT");
        p.Open();
        if (!p.Eof()) casasValor = p.FieldByName("DECIMAISPRECODIGNF").AsInteger();
    }

    // One transaction: a J1 row never stays without its mirror or its items.
    const bool propria = !conexao.InTransaction(1);
    // Inside a transaction that the caller has opened, nothing is started, and so nothing is
    // committed or rolled back here; the outcome is then the caller's to decide.
    if (propria) conexao.StartTransaction(1);
    try {
        gravarJ1(j1);
        for (int i = 0; i < nItens; ++i) {
            const TNfsaidi& item = *nota->Itens->Items(i);
            const TProduto* produto = item.Produto.get();
            TEcf_registroj2 j2;
            // An item without its own branch record takes the branch code and CNPJ already settled
            // for J1.
            j2.Codempresa = item.Filial ? item.Filial->Codempresa : j1.Codempresa;
            j2.Cnpj = item.Filial ? item.Filial->Cgc : j1.Cnpj;
            j2.Dataemissao = nota->Dt_emissao;
            // The number is the position in the list, counted from 1: the first item is "001". As
            // it is part of the key, a rerun must meet the items in the same order to update the
            // right rows.
            j2.Item = TFuncoes::strZero(std::to_string(i + 1), 3);
            // The reference is printed only if the setting asks for it and the product has one
            // that is not blank. Otherwise the product's code is used, or the item's own code when
            // no product was loaded.
            j2.Codprod = (imprimeReferencia && produto && !plat::Trim(produto->Referencia).empty())
                             ? produto->Referencia
                             : (produto ? produto->Codprod : item.Codprod);
            // The two halves are joined without a separator. Without a product the description
            // stays empty.
            if (produto) j2.Descricao = produto->Descricao + produto->Descricao2;
            j2.Quantidade = item.Quantidade;
            j2.Unidade = item.Unidadesaida.substr(0, 3);
            j2.Valorunit = item.Precounit;
            j2.Descitem = item.Descrateado + item.Totdescitem;
            j2.Acrescitem = 0;
            // Quantity 2 at 50 with Totdescitem 10 gives 90. Descrateado counts in Descitem alone
            // and does not lower this value.
            j2.Valortotliq = item.Quantidade * item.Precounit - item.Totdescitem;
            const bool servico = produto && produto->Tipoprod == "S";
            const bool simples = item.Filial && item.Filial->Regimetributario == "S";
            // A rate on the item settles the totalizer at once: 18 gives "T1800", or "S1800" for a
            // service. The branches below deal with items without one.
            if (item.Aliqicm > 0) {
                j2.Totalizadorparc = (servico ? "S" : "T") + Aliquota(item.Aliqicm);
            } else if (item.Cfop != "5929") {
                j2.Totalizadorparc = retornaTotalizador(simples ? item.Codcsosn : item.Codtribut);
            } else if (produto && produto->Aliqicmspdv > 0) {
                j2.Totalizadorparc = (servico ? "S" : "T") + Aliquota(produto->Aliqicmspdv);
            } else if (simples) {
                // Product or detail may be missing; the empty code then leads to "N1", as it does
                // in the last branch.
                const TProdutodetalhe* detalhe = produto ? produto->getProdutodetalhe() : nullptr;
                j2.Totalizadorparc = retornaTotalizador(detalhe ? detalhe->Codcsosn : std::string());
            } else {
                j2.Totalizadorparc = retornaTotalizador(produto ? produto->Codtribut00 : std::string());
            }
            j2.Casasdecquant = casasQuant;
            j2.Casasdecvalor = casasValor;
            j2.Numnotafiscal = j1.Numnotafiscal;
            // Taken from j1 and not from the invoice, so that items of a "U" or "D" invoice carry
            // the same replaced series as their header.
            j2.Serienotafiscal = j1.Serienotafiscal;
            j2.Chaveacesso = j1.Chaveacesso;
            j2.Tipodoc = j1.Tipodoc;
            gravarJ2(j2);
        }
        // Reached only when the header, the items and the mirrors have all been written.
        if (propria) conexao.Commit(1);
    } catch (...) {
        if (propria) conexao.Rollback(1);
        // The error goes on to the caller in either case; when the transaction is the caller's,
        // this is its signal to roll back.
        throw;
    }
}
