// Upload marks, code and version lookups of the web synchronisation, and the tax tables the web
// edition sends (IBPT burden, fiscal classifications, CST).
#include <memory>
#include <utility>
#include <vector>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/web_comum.h"
#include "pos-records/tax/cst.h"
#include "general/funcoesmirvano.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// The version column of a "max(version)" lookup, zero for an empty table.
plat::TDateTime MaiorVersao(TDmFireBird& dm, const std::string& tabela, const std::string& coluna,
                            const std::string& tipo) {
    // The table name becomes part of the statement, so it is checked before anything runs. The
    // column name is not checked here: the callers below pass it as a literal.
    web::ExigeIdentificador(tabela);
    std::string sql = "select max(version) as version from " + tabela;
    // An empty type drops the filter, and the answer is then the highest version of the whole
    // table.
    if (!tipo.empty()) sql += " where " + coluna + " = " + web::Aspas(tipo);
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(sql);
    q->Open();
    // An aggregate without GROUP BY gives one row even when nothing matches, with a null in it.
    // The null test is what recognises an empty table.
    if (q->Eof() || consultas::Nulo(*q, "VERSION")) return plat::TDateTime(0);
    return q->FieldByName("VERSION").AsDateTime();
}

// A rate of the web's decimal text: its point becomes the till's decimal comma before the
// conversion; absent, no value.
web::Coluna ColunaTaxa(const char* nome, const std::string& texto) {
    // "12.50" becomes "12,50" and is stored as 12.5. A blank text becomes NULL rather than 0,
    // which keeps a missing rate apart from a rate of zero. A text that is no number raises, and
    // the callers turn that into a false answer.
    const std::string t = plat::StringReplace(plat::Trim(texto), ".", ",", plat::rfReplaceAll);
    return t.empty() ? web::Nulo(nome) : web::Real(nome, plat::StrToFloat(t));
}

} // namespace

// ---- Upload marks ----------------------------------------------------------------------------

std::unique_ptr<plat::db::TDataSet> TDmFireBird::ListaCuponsNaoSincronizados() {
    // Coupons still to be sent: those with a positive total, and those with a zero total only when
    // cancelled. A zero-total coupon that is not cancelled never appears, though it keeps its 'N'.
    // The list is returned open and belongs to the caller.
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText("SELECT ENC.* FROM ENCERRA ENC WHERE ENC.SINCRONIZADO = 'N' AND (ENC.TOTALVENDA > 0 OR "
                          "(ENC.TOTALVENDA = 0 AND ENC.CANCELADO = 'S')) ORDER BY ENC.CODEMPRESA, ENC.PDV, ENC.CUPOM");
    lista->Open();
    return lista;
}

// Takes the coupon off ListaCuponsNaoSincronizados by setting 'S', and clears the text
// GravaErroSincCupom may have left, so a success after a failed attempt shows no old error. A key
// that matches no row changes nothing and raises nothing.
void TDmFireBird::MarcaCupomSincronizado(const std::string& Cupom, const std::string& Pdv,
                                         const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE ENCERRA SET SINCRONIZADO = 'S', ERRO_SINC_JAVA = :PVazio WHERE CODEMPRESA = :PCodEmpresa AND "
              "PDV = :PPdv AND CUPOM = :PCupom");
    q->ParamByName("PVazio").AsBlobText("");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PPdv").AsString(Pdv);
    q->ParamByName("PCupom").AsString(Cupom);
    q->ExecSQL();
}

// Records the reason without touching SINCRONIZADO, so the coupon stays on the pending list for
// another attempt. The company comes first here but last in MarcaCupomSincronizado; as all the
// arguments are strings, the compiler will not notice a swap.
void TDmFireBird::GravaErroSincCupom(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                                     const std::string& Erro) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE ENCERRA SET ERRO_SINC_JAVA = :PErro WHERE CODEMPRESA = :PCodEmpresa AND PDV = :PPdv AND "
              "CUPOM = :PCupom");
    q->ParamByName("PErro").AsBlobText(Erro);
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PPdv").AsString(Pdv);
    q->ParamByName("PCupom").AsString(Cupom);
    q->ExecSQL();
}

// The counterpart of MarcaCupomSincronizado for notes: 'S' removes the note from
// ListaNotasNaoSincronizadas and the old error text is emptied in the same statement. A note is
// identified by company, series and number together, since its number alone may repeat in another
// series.
void TDmFireBird::MarcaNotaSincronizada(const std::string& Nota, const std::string& Serie,
                                        const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE NFSAIDC SET SINCRONIZADO = 'S', ERRO_SINC_JAVA = :PVazio WHERE CODEMPRESA = :PCodEmpresa AND "
              "SERIE = :PSerie AND NUMNF = :PNumNF");
    q->ParamByName("PVazio").AsBlobText("");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PSerie").AsString(Serie);
    q->ParamByName("PNumNF").AsString(Nota);
    q->ExecSQL();
}

// The note keeps its 'N' and so is listed again; only the error text changes, each new failure
// replacing the one before.
void TDmFireBird::GravaErroSincNota(const std::string& NumNF, const std::string& Serie, const std::string& CodEmpresa,
                                    const std::string& Erro) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE NFSAIDC SET ERRO_SINC_JAVA = :PErro WHERE CODEMPRESA = :PCodEmpresa AND SERIE = :PSerie AND "
              "NUMNF = :PNumNF");
    q->ParamByName("PErro").AsBlobText(Erro);
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PSerie").AsString(Serie);
    q->ParamByName("PNumNF").AsString(NumNF);
    q->ExecSQL();
}

// ---- Data sets an upload document is built from ---------------------------------------------

namespace {

// An open list of the statement, its parameters bound by name in order.
std::unique_ptr<plat::db::TDataSet> Lista(TDmFireBird& dm, const std::string& sql,
                                          const std::vector<std::pair<const char*, std::string>>& parametros) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    dm.CriaListaSimples(lista);
    lista->SetCommandText(sql);
    // Parameters are found by name in the command text, so the text has to be set before this loop
    // and the list opened after it. Each value is bound as a string and the database converts it
    // to the column's type; a query that needs a real date binds it itself, as BuscaItensReducaoZ
    // does.
    for (const auto& [nome, valor] : parametros) lista->ParamByName(nome).AsString(valor);
    lista->Open();
    return lista;
}

} // namespace

std::unique_ptr<plat::db::TDataSet> TDmFireBird::ListaReducoesZ(const std::string& CodEmpresa, const std::string& Maquina,
                                                                const std::string& NumSerie,
                                                                const std::string& DataInicial) {
    // Each reduction is joined to its REDUCAOZ_C row by till, serial number and movement date; the
    // inner join leaves out a reduction without such a row. Both tables are selected whole and
    // share column names, so the general total also gets a name of its own, GRADTOTAL.
    std::string sql = "SELECT REDUCOESZ.*, REDUCAOZ_C.*, REDUCAOZ_C.TOTALIZADORGERAL AS GRADTOTAL FROM REDUCOESZ "
                      "INNER JOIN REDUCAOZ_C ON REDUCAOZ_C.MAQUINA = REDUCOESZ.MAQUINA AND REDUCAOZ_C.NUMSERIE = "
                      "REDUCOESZ.NUMSERIE AND REDUCAOZ_C.DATAREDUCAO = REDUCOESZ.DATAMOVIMENTO WHERE "
                      "REDUCOESZ.CODEMPRESA = :PCodEmpresa AND REDUCOESZ.MAQUINA = :PMaquina AND REDUCOESZ.NUMSERIE = "
                      ":PNumSerie";
    std::vector<std::pair<const char*, std::string>> parametros{
        {"PCodEmpresa", CodEmpresa}, {"PMaquina", Maquina}, {"PNumSerie", NumSerie}};
    // The start date is exclusive: passing the date of the last reduction already handled resumes
    // with the following one. Empty means no lower limit, and then the parameter must not be added
    // either, because the statement does not name it. The date is bound as text, so it needs a
    // form the database can convert.
    if (!DataInicial.empty()) {
        sql += " and reducoesz.dataMovimento > :PDataInicial";
        parametros.push_back({"PDataInicial", DataInicial});
    }
    return Lista(*this, sql, parametros);
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaItensReducaoZ(const std::string& NumSerie,
                                                                    const std::string& DataReducao) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText("SELECT REDUCAOZ_I.* FROM REDUCAOZ_I WHERE REDUCAOZ_I.DATAREDUCAO = :pDataReducao AND "
                          "REDUCAOZ_I.NUMSERIE = :pNumSerie");
    // Converted here because the date arrives in the till's text form; a text that is no date
    // raises before the list is opened.
    lista->ParamByName("pDataReducao").AsDate(plat::StrToDate(DataReducao));
    lista->ParamByName("pNumSerie").AsString(NumSerie);
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaPdvFiscMaquina(const std::string& Maquina,
                                                                     const std::string& CodEmpresa) {
    // The till number is compared with NUMEROMAQUINA, the name this table uses for what the
    // reductions call MAQUINA.
    return Lista(*this, "SELECT PDVFISC.* FROM PDVFISC WHERE CODEMPRESA = :PCodEmpresa AND NUMEROMAQUINA = :PMaquina",
                 {{"PCodEmpresa", CodEmpresa}, {"PMaquina", Maquina}});
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaValoresPedido(const std::string& CodEmpresa,
                                                                    const std::string& TipoPedido,
                                                                    const std::string& CodPedido) {
    // An order without a closing row gives an open data set with no rows, not a null pointer, so
    // the caller has to check for a row before reading values. The key is company, order type and
    // code together.
    return Lista(*this,
                 "SELECT VLRDESCONTO, VLRACRESCIMO, VLRCHEQUE, VLRCHPREDATADO, VLRCONVENIO, VLRDINHEIRO, VLRTROCO, "
                 "VLRRECEBER, VLRCARTAO, CODPRAZO, CONVENIO, VLRFINANC, VLRFINLIQ, MATRICULA, CONVENIADO FROM ENCEFAT "
                 "WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = :PTipoPedido AND CODPEDIDO = :PCodPedido",
                 {{"PCodEmpresa", CodEmpresa}, {"PTipoPedido", TipoPedido}, {"PCodPedido", CodPedido}});
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaParcelasPedido(const std::string& CodEmpresa,
                                                                     const std::string& TipoPedido,
                                                                     const std::string& CodPedido) {
    // The statement has no ORDER BY, so the instalments come in no promised order; a caller that
    // needs them by due date or number has to sort them.
    return Lista(*this,
                 "SELECT PARCPEDC.* FROM PARCPEDC WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = :PTipoPedido AND "
                 "CODPEDIDO = :PCodPedido",
                 {{"PCodEmpresa", CodEmpresa}, {"PTipoPedido", TipoPedido}, {"PCodPedido", CodPedido}});
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::ListaNotasNaoSincronizadas() {
    // The payment values come from the sale's order; a cancelled note may have lost its order,
    // so the cancelled ones are read from the note alone, with zero values.
    static const char* const kValores[] = {"VLRACRESCIMO", "VLRCARTAO", "VLRCHEQUE", "VLRCHPREDATADO",
                                           "VLRCONVENIO",  "VLRDESCONTO", "VLRDINHEIRO", "VLRFINANC",
                                           "VLRFINLIQ",    "VLRRECEBER", "VLRTICKET", "VLRTROCO"};
    // The two halves are joined by UNION ALL, which pairs columns by position: the note's own
    // columns, the imported order, the COMPLNFCE fields and then the values. A column added to one
    // half must be added at the same place in the other, or the statement fails or mixes fields.
    std::string autorizadas = "SELECT NFSAIDC.*, PEDIDOC.CODPEDIDOIMPORTADO, COMPLNFCE.CHAVEACESSO, "
                              "COMPLNFCE.TIPOAMBIENTE, COMPLNFCE.MOTIVOCANC, COMPLNFCE.XMLLOTE, COMPLNFCE.IMPDANFE, "
                              "COMPLNFCE.QRCODE";
    // With no order to read from, the imported order code comes from the note's own CODDAV, under
    // the name the first half gives it.
    std::string canceladas = "SELECT NFSAIDC.*, NFSAIDC.CODDAV AS CODPEDIDOIMPORTADO, COMPLNFCE.CHAVEACESSO, "
                             "COMPLNFCE.TIPOAMBIENTE, COMPLNFCE.MOTIVOCANC, COMPLNFCE.XMLLOTE, COMPLNFCE.IMPDANFE, "
                             "COMPLNFCE.QRCODE";
    // One loop extends both halves, which keeps their value columns in step. For VLRTROCO the
    // first gets ENCEFAT.VLRTROCO and the second CAST(0 AS DOUBLE PRECISION) AS VLRTROCO; the cast
    // gives the zero a floating type instead of an integer one.
    for (const char* v : kValores) {
        autorizadas += std::string(", ENCEFAT.") + v;
        canceladas += std::string(", CAST(0 AS DOUBLE PRECISION) AS ") + v;
    }
    // The inner joins need both the closing values and the order, so a note that has lost either
    // one does not come from this half. The test on STATUS also requires a COMPLNFCE row, since a
    // null status never equals 'A'.
    autorizadas += " FROM NFSAIDC INNER JOIN ENCEFAT ON ENCEFAT.CODEMPRESA = NFSAIDC.CODEMPRESA AND ENCEFAT.TIPOPEDIDO = "
                   "NFSAIDC.TIPOPEDIDO AND ENCEFAT.CODPEDIDO = NFSAIDC.CODPEDIDO INNER JOIN PEDIDOC ON "
                   "PEDIDOC.CODEMPRESA = NFSAIDC.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO AND "
                   "PEDIDOC.CODPEDIDO = NFSAIDC.CODPEDIDO LEFT JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = "
                   "NFSAIDC.CODEMPRESA AND COMPLNFCE.SERIE = NFSAIDC.SERIE AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF "
                   "WHERE NFSAIDC.SINCRONIZADO = 'N' AND COMPLNFCE.STATUS = 'A'";
    // Neither ENCEFAT nor PEDIDOC is joined here, which is what lets a cancelled note through
    // after its order is gone.
    canceladas += " FROM NFSAIDC INNER JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFCE.SERIE "
                  "= NFSAIDC.SERIE AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF WHERE NFSAIDC.SINCRONIZADO = 'N' AND "
                  "NFSAIDC.CANCELADO = 'S' AND COMPLNFCE.STATUS = 'A'";
    return Lista(*this, autorizadas + " UNION ALL " + canceladas, {});
}

// The computed columns come before the table's own: the table has columns of the same names, and
// a reader by name takes the first.
std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaCartoesCupomJava(const std::string& CodEmpresa,
                                                                       const std::string& Pdv,
                                                                       const std::string& Cupom) {
    // The receivable is found by '56' followed by the card row's document: 07001234 is looked for
    // as 5607001234. The left join keeps a card payment without a receivable, and COALESCE then
    // gives it an empty authorisation instead of a null. DISTINCT removes rows that the joins
    // repeat exactly. A card whose agreement is not in CARTCON is left out.
    return Lista(*this,
                 "SELECT DISTINCT COALESCE(DOCUREC.CODAUTORIZACAO, '') AS CODAUTORIZACAO, CARTCON.COD_CONV_JAVA, "
                 "CARTCON.COD_CONV_PLANO_JAVA, ENCCARTAO.* FROM ENCCARTAO INNER JOIN CARTCON ON "
                 "CARTCON.CODIGO = ENCCARTAO.CONVENIO LEFT JOIN DOCUREC ON DOCUREC.CODEMPRESA = ENCCARTAO.CODEMPRESA "
                 "AND DOCUREC.NUMDOCORIG = '56' || ENCCARTAO.CODDOCTO WHERE ENCCARTAO.CODEMPRESA = :PCodEmpresa AND "
                 "ENCCARTAO.PDV = :PPdv AND ENCCARTAO.CUPOM = :PCupom",
                 {{"PCodEmpresa", CodEmpresa}, {"PPdv", Pdv}, {"PCupom", Cupom}});
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaConveniosPedido(const std::string& CodEmpresa,
                                                                      const std::string& TipoPedido,
                                                                      const std::string& CodPedido) {
    // A coupon closed without an imported order takes the authorisation its agreement
    // receivable recorded.
    TJixImp* dispositivo = ImpressoraFiscal();
    // The device may be absent, so the pointer is tested before its closing is read.
    const TEncerramento* enc = dispositivo ? dispositivo->Encerramento : nullptr;
    // No device, no closing, no order and an order with a blank code all count as "no imported
    // order". The tests run left to right, so the code is read only after the pointers before it
    // are known to be set.
    const bool semPedidoImportado = !enc || !enc->Pedido || plat::Trim(enc->Pedido->Codigo).empty();
    // This depends on the closing the device holds at the time of the call, not on CodPedido.
    // Called when the device holds another sale, the method would choose the authorisation column
    // by that other sale.
    const bool autorizacao = params_.UtilizaDavJava && semPedidoImportado;
    std::string sql = "SELECT DISTINCT ";
    // This column and the DOCUREC join below hang on the same flag and must stay together: without
    // the join the column names a table the statement does not have. It stands before
    // CONVENCEFAT.* so that a reader by name meets it first. When the flag is off, CODAUTORIZACAO
    // can only come from the table's own columns.
    if (autorizacao) sql += "COALESCE(DOCUREC.CODAUTORIZACAO, '') AS CODAUTORIZACAO, ";
    sql += "CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA, CONVENCEFAT.* FROM CONVENCEFAT INNER JOIN CARTCON ON CARTCON.CODIGO = CONVENCEFAT.CONVENIO";
    if (autorizacao)
        sql += " LEFT JOIN DOCUREC ON DOCUREC.CODEMPRESA = CONVENCEFAT.CODEMPRESA AND DOCUREC.NUMDOCORIG = '56' || "
               "CONVENCEFAT.CODPEDIDO";
    // The type is tested on the agreement, not on the payment row, so payments whose CARTCON entry
    // has another type are left out.
    sql += " WHERE CONVENCEFAT.CODEMPRESA = :PCodEmpresa AND CONVENCEFAT.TIPOPEDIDO = :PTipoPedido AND "
           "CONVENCEFAT.CODPEDIDO = :PCodPedido AND CARTCON.TIPO = '2'";
    return Lista(*this, sql, {{"PCodEmpresa", CodEmpresa}, {"PTipoPedido", TipoPedido}, {"PCodPedido", CodPedido}});
}

// Order code "07001234" splits into PDV "07", padded to "0007" to match the card rows, and coupon
// "001234". The receivable is then sought as "56" + "07" + "001234", going back to the two-digit
// PDV. CODVINCULO must also equal the card's agreement, so that with two agreements on one coupon
// each payment takes its own authorisation and not the other's.
std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaCartoesPedidoFaturado(const std::string& CodEmpresa,
                                                                            const std::string& TipoPedido,
                                                                            const std::string& CodPedido) {
    // The order code of a billed coupon is its PDV (two digits) and coupon number; the card rows
    // keep the PDV in four.
    return Lista(*this,
                 "SELECT DISTINCT COALESCE(DOCUREC.CODAUTORIZACAO, '') AS CODAUTORIZACAO, "
                 "DOCUREC.DOCTOAUTORIZACAO AS CODDOCTO, CARTCON.COD_CONV_JAVA, CARTCON.COD_CONV_PLANO_JAVA, "
                 "ENCCARTAO.* FROM ENCCARTAO INNER JOIN CARTCON ON CARTCON.CODIGO = ENCCARTAO.CONVENIO INNER JOIN ENCEFAT ON "
                 "ENCEFAT.CODEMPRESA = ENCCARTAO.CODEMPRESA AND ENCCARTAO.PDV = LPAD(SUBSTRING(ENCEFAT.CODPEDIDO "
                 "FROM 1 FOR 2), 4, '0') AND ENCCARTAO.CUPOM = SUBSTRING(ENCEFAT.CODPEDIDO FROM 3 FOR 8) LEFT JOIN "
                 "DOCUREC ON DOCUREC.CODEMPRESA = ENCCARTAO.CODEMPRESA AND DOCUREC.NUMDOCORIG = '56' || "
                 "SUBSTRING(ENCCARTAO.PDV FROM 3 FOR 2) || ENCCARTAO.CUPOM AND DOCUREC.CODVINCULO = "
                 "ENCCARTAO.CONVENIO WHERE ENCEFAT.CODEMPRESA = :PCodEmpresa AND ENCEFAT.TIPOPEDIDO = :PTipoPedido "
                 "AND ENCEFAT.CODPEDIDO = :PCodPedido",
                 {{"PCodEmpresa", CodEmpresa}, {"PTipoPedido", TipoPedido}, {"PCodPedido", CodPedido}});
}

// The company is the till's own, taken from the parameters, unlike the neighbouring searches that
// receive it. The document number is compared whole, so the caller passes it with whatever prefix
// it was stored with.
std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaChequesDocumento(const std::string& NumDocOrig) {
    return Lista(*this,
                 "SELECT DT_EMISSAO, DT_ENTRADA, SACADO, CODCLIENTE, CGCCPF, TELEFONE, CODBANCO, NOMEBANCO, CODAGEN, "
                 "CONTA, NUMCHEQUE, VLRCHEQUE, NUMAUTORIZACAO, HISTORICO, LANCADO FROM PRETERC WHERE CODEMPRESA = "
                 ":PCodEmpresa AND NUMDOCORIG = :PNumDocOrig",
                 {{"PCodEmpresa", consultas::CodEmpresaPdv(params_)}, {"PNumDocOrig", NumDocOrig}});
}

// The search goes by the settling document and record type alone; the first argument does not
// narrow it.
std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaCreditosUtilizados(const std::string&,
                                                                         const std::string& DocumentoBaixa) {
    return Lista(*this, "SELECT CREDITOS.* FROM CREDITOS WHERE DOCUMENTOBAIXA = :PDocumentoBaixa AND TIPOREGISTRO = 'M'",
                 {{"PDocumentoBaixa", DocumentoBaixa}});
}

// ---- Code and version lookups ------------------------------------------------------------------

void TDmFireBird::RetornaCodigo(const std::string& Valor, const std::string& CampoChave, const std::string& Tabela,
                                const std::string& CampoCodigo, std::string& Resultado) {
    // Names reach the statement as text: only plain identifiers pass; the value is quoted.
    web::ExigeIdentificador(CampoChave);
    web::ExigeIdentificador(Tabela);
    web::ExigeIdentificador(CampoCodigo);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The chosen field always comes back as COD, so the line that reads it need not know which
    // field was asked for.
    q->SetSQL("select " + CampoCodigo + " as cod from " + Tabela + " where " + CampoChave + " = " + web::Aspas(Valor));
    q->Open();
    // Without a match the result is emptied, so no value from an earlier call survives in the
    // caller's variable. With several matches the first row returned is used, and no order is
    // asked for.
    Resultado = q->Eof() ? std::string() : consultas::Texto(*q, "COD");
}

// This lookup and the two after it differ only in the column the type is compared with. A table
// must have that column only when a type is passed; with an empty type the column is not mentioned
// at all, but the table still needs VERSION.
plat::TDateTime TDmFireBird::BuscaMaiorVersao(const std::string& Tabela, const std::string& Tipo) {
    return MaiorVersao(*this, Tabela, "tipo", Tipo);
}

// Used for tables that keep the kind of synchronisation in TIPOSINC. A zero date means that
// nothing with this type has a version yet.
plat::TDateTime TDmFireBird::BuscaMaiorVersaoTipoSinc(const std::string& Tabela, const std::string& Tipo) {
    return MaiorVersao(*this, Tabela, "tiposinc", Tipo);
}

// The same search by TIPO_JAVA; the type is compared as quoted text, so it has to match the stored
// form exactly.
plat::TDateTime TDmFireBird::BuscaMaiorVersaoTipoJava(const std::string& Tabela, const std::string& Tipo) {
    return MaiorVersao(*this, Tabela, "TIPO_JAVA", Tipo);
}

// Gives the web id of the row with the highest VERSION, not the highest id: if id 50 has an older
// version than id 40, the answer is 40. Only PRODUTO, CLIENTE and CARGATRIB are known, in upper or
// lower case, and only PRODUTO heeds TipoSinc. Another table, an empty one and a failed query all
// give 0, so the caller cannot tell them apart.
int TDmFireBird::BuscaUltimoIdJava(const std::string& Tabela, const std::string& TipoSinc) {
    const std::string tabela = plat::UpperCase(Tabela);
    std::string sql;
    if (tabela == "PRODUTO")
        sql = std::string("SELECT FIRST 1 IDPRODUTOJAVA AS ULTID FROM PRODUTO") +
              (TipoSinc.empty() ? "" : "  WHERE TIPOSINC = :PTipoSinc") + " ORDER BY VERSION DESC";
    else if (tabela == "CLIENTE")
        sql = "SELECT FIRST 1 IDCLIENTEJAVA AS ULTID FROM CLIENTE ORDER BY VERSION DESC";
    else if (tabela == "CARGATRIB")
        sql = "SELECT FIRST 1 IDCARGATRIBJAVA AS ULTID FROM CARGATRIB ORDER BY VERSION DESC";
    else
        return 0;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(sql);
        // Must mirror the condition that put :PTipoSinc into the statement above, since binding a
        // parameter that is not there fails.
        if (tabela == "PRODUTO" && !TipoSinc.empty()) q->ParamByName("PTipoSinc").AsString(TipoSinc);
        q->Open();
        return q->Eof() ? 0 : consultas::Inteiro(*q, "ULTID");
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TDmFireBird::BuscaCpfCnpjCliente(const std::string& CodCliente) {
    // A code refused for the width of 8 gets the same answer as an unknown customer, without a
    // query. An empty answer can also mean that the customer is registered without a tax number.
    if (!consultas::CabeNaColuna(CodCliente, 8)) return std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CGCCPF FROM CLIENTE WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CGCCPF");
}

std::string TDmFireBird::BuscaCodigoClientePorCpfCnpj(const std::string& CpfCnpj) {
    if (!consultas::CabeNaColuna(CpfCnpj, 18)) return std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The numbers are compared as stored text, so the same number with and without punctuation
    // does not match. GravaCliente stores it as the web sends it, cut to 18 characters. If several
    // customers share a number, no order decides which of them is returned.
    q->SetSQL("SELECT FIRST 1 CODCLIENTE FROM CLIENTE WHERE CGCCPF = :PCgcCpf");
    q->ParamByName("PCgcCpf").AsString(CpfCnpj);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CODCLIENTE");
}

// ---- Tax tables ----------------------------------------------------------------------------------

bool TDmFireBird::GravaCargaTributaria(const dadosTabelaIBPTImportacaoECF& Tabela) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // With no key and existe false this is always an insert, so sending a table again needs
        // its old rows removed first, as ExcluiCargaTributaria does. The code must be a whole
        // number after trimming; otherwise it raises and the row is refused. The validity dates
        // lose their time of day through DateOf, and a missing version is stored as the zero date,
        // which sorts below the real ones.
        web::GravaLinha(
            *q, "CARGATRIB",
            {web::Texto("CODEMPRESA", consultas::CodEmpresaPdv(params_)),
             web::Inteiro("CODIGO", plat::StrToInt(plat::Trim(Tabela.codigo))), web::Inteiro("EX", Tabela.ex),
             web::Texto("TABELA", std::to_string(Tabela.tabela)), web::Texto("DESCRICAO", Tabela.descricao),
             ColunaTaxa("ALIQNAC", Tabela.aliqNac.text), ColunaTaxa("ALIQIMP", Tabela.aliqImp.text),
             ColunaTaxa("ESTADUAL", Tabela.aliqEstadual.text), ColunaTaxa("MUNICIPAL", Tabela.aliqMunicipal.text),
             web::Texto("VERSAO", Tabela.versao), web::Texto("CHAVE", Tabela.chave),
             web::Inteiro("IDCARGATRIBJAVA", web::Id32(Tabela.id)),
             web::Momento("VIGENCIAINICIO", plat::DateOf(web::Versao(Tabela.vigenciaInicio))),
             web::Momento("VIGENCIAFIM", plat::DateOf(web::Versao(Tabela.vigenciaFim))),
             web::Momento("VERSION", Tabela.version.value_or(plat::TDateTime(0)))},
            {}, false);
        return true;
    } catch (const std::exception&) {
        // The refusal is silent: unlike the classification and CST writes below, no message is
        // shown, and the caller has only the false answer.
        return false;
    }
}

std::string TDmFireBird::BuscaChaveVersaoCargaTrib(const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The row with the highest VERSION speaks for the whole table, so the key and the version text
    // come from the latest one received.
    q->SetSQL("SELECT FIRST 1 CHAVE, VERSAO FROM CARGATRIB WHERE CODEMPRESA = :PCodEmpresa ORDER BY VERSION DESC");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->Open();
    if (q->Eof()) return std::string();
    // The two parts are joined without a separator: key "AB12" and version "24.1" give "AB1224.1".
    // A comparison must build its text in the same way.
    return plat::Trim(consultas::Texto(*q, "CHAVE")) + plat::Trim(consultas::Texto(*q, "VERSAO"));
}

std::unique_ptr<TRegistroCargatrib> TDmFireBird::BuscaRegistroCargaTributaria(const std::string& TipoProd,
                                                                              const std::string& Codigo) {
    // A code that is not a number is searched as 0 instead of raising. The company is the till's
    // own.
    return TCargatribDao(*CnMirvano)
        .buscarPorTipo(consultas::CodEmpresaPdv(params_), TipoProd, plat::StrToIntDef(plat::Trim(Codigo), 0));
}

bool TDmFireBird::ValidaTextoDataHora(const std::string& Texto) {
    plat::StrToDateTime(Texto);  // raises on a text that is no date and time
    return false;
}

std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaGrade(const std::string& CodGrade, const std::string& CodProd) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // The grade is listed only if PRODGRADE links it to this product, and ATIVA comes from that
    // link, so the same grade can be active for one product and not for another. No link gives an
    // open list without rows.
    lista->SetCommandText("SELECT GRADE.COD_GRADE_JAVA, GRADE.DESCRICAO, GRADE.DESCGRADECOMPLETA, PRODGRADE.ATIVA FROM "
                          "GRADE INNER JOIN PRODGRADE ON PRODGRADE.CODGRADE = GRADE.CODGRADE WHERE GRADE.CODGRADE = "
                          ":PCodGrade AND PRODGRADE.CODPROD = :PCodProd");
    lista->ParamByName("PCodGrade").AsString(CodGrade);
    lista->ParamByName("PCodProd").AsString(CodProd);
    lista->Open();
    return lista;
}

void TDmFireBird::ExcluiCargaTributaria(const std::string& Codigo, const std::string& Tabela) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Both values are needed for the filter. If either is empty the statement has no WHERE and
        // deletes the whole table, for all companies: code "123" with an empty table name deletes
        // everything, not just code 123. Pass both unless a full reload is meant.
        const bool filtra = !Codigo.empty() && !Tabela.empty();
        q->SetSQL(std::string("Delete From CargaTrib") + (filtra ? " Where Codigo = :PCodigo And Tabela = :PTabela" : ""));
        if (filtra) {
            // Compared as a number, just as GravaCargaTributaria stores it, so "00123" finds code
            // 123. A non-numeric code raises before the delete runs; that exception ends in the
            // empty handler, and the caller is not told that nothing was deleted.
            q->ParamByName("PCodigo").AsInteger(plat::StrToInt(plat::Trim(Codigo)));
            q->ParamByName("PTabela").AsString(Tabela);
        }
        q->ExecSQL();
    } catch (const std::exception&) {
    }
}

bool TDmFireBird::GravaClassificacaoFiscal(const dadosClassificacaoFiscalJavaImportacaoECF& Classificacao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The web id decides between update and insert, cut to 32 bits in the same way as it is
        // written below.
        q->SetSQL("SELECT CODCLASFIS FROM CLASFISC WHERE IDCLASFISCJAVA = :PId");
        q->ParamByName("PId").AsInteger(web::Id32(Classificacao.idClassificacao));
        q->Open();
        const std::string encontrado = q->Eof() ? std::string() : consultas::Texto(*q, "CODCLASFIS");
        // The result is closed before the same query object takes the write statement; the code
        // was copied out beforehand.
        q->Close();
        const bool existe = !encontrado.empty();
        // A known classification keeps its local code even if the web now sends another. A new one
        // takes the web's number padded to four digits, 37 giving "0037".
        const std::string codigo = existe ? encontrado : TFuncoesMirvano().IntToStrZero(Classificacao.codClasfisc, 4);
        // An update rewrites these columns too, so CODNBM is blanked and PISCONFRETIDO returns to
        // "0" each time the classification is received. A blank IPI rate is stored as NULL.
        web::GravaLinha(*q, "CLASFISC",
                        {web::Texto("CODNBM", ""), ColunaTaxa("ALIQIPI", Classificacao.aliquotaIPI.text),
                         web::Texto("PISCONFRETIDO", "0"), web::Texto("CODIGONCM", Classificacao.codigoNcm),
                         web::Texto("CODNATRECEITA", Classificacao.codNatReceita),
                         web::Inteiro("IDCLASFISCJAVA", web::Id32(Classificacao.idClassificacao)),
                         web::Momento("VERSION", Classificacao.version.value_or(plat::TDateTime(0)))},
                        {web::Texto("CODCLASFIS", codigo)}, existe);
        return true;
    } catch (const std::exception& e) {
        web::Mensagem(e.what());
        return false;
    }
}

std::string TDmFireBird::BuscaOuCriaClasFiscNcm(const std::string& Ncm) {
    const std::string ncm = plat::Trim(Ncm);
    // A blank NCM gives an empty code and creates nothing; otherwise products without an NCM would
    // all share one blank classification.
    if (ncm.empty()) return std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 CODCLASFIS FROM CLASFISC WHERE CODIGONCM = :PNcm");
    q->ParamByName("PNcm").AsString(ncm);
    q->Open();
    if (!q->Eof()) return consultas::Texto(*q, "CODCLASFIS");
    q->SetSQL("SELECT MAX(CODCLASFIS) AS MAIOR FROM CLASFISC");
    q->Open();
    // One above the highest code, padded to four digits: "0037" gives "0038", and a blank or
    // non-numeric result gives "0001". Two callers that read the same maximum before either one
    // inserts would compute the same code.
    const std::string codigo =
        TFuncoesMirvano().IntToStrZero(plat::StrToIntDef(plat::Trim(consultas::Texto(*q, "MAIOR")), 0) + 1, 4);
    // Only the code and the NCM are set. The insert gives no web id, so GravaClassificacaoFiscal,
    // which searches by that id, does not match the row through this insert alone.
    q->SetSQL("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES (:PCodClasFis, :PNcm)");
    q->ParamByName("PCodClasFis").AsString(codigo);
    q->ParamByName("PNcm").AsString(ncm);
    q->ExecSQL();
    return codigo;
}

bool TDmFireBird::GravaCST(const dadosCSTJavaSincronizacaoECF& Cst) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The CST code itself is the key here, not the web id. A code already present locally is
        // therefore updated and given its web id on the first synchronisation.
        q->SetSQL("SELECT CODTRIBUT FROM CST WHERE CODTRIBUT = :PCodTribut");
        q->ParamByName("PCodTribut").AsString(Cst.cst);
        q->Open();
        const bool existe = !q->Eof();
        q->Close();
        // Only the exact text "ISENTO" stores "0"; another value, an empty one and lower case
        // included, stores "1". The version is converted while the list is built, so a malformed
        // text raises before the row is touched.
        web::GravaLinha(*q, "CST",
                        {web::Texto("ISENTOOUTRAS", Cst.parteNaoTributadaICMS == "ISENTO" ? "0" : "1"),
                         web::Momento("VERSION", web::Versao(Cst.version)),
                         web::Inteiro("IDCSTJAVA", web::Id32(Cst.idCST))},
                        {web::Texto("CODTRIBUT", Cst.cst)}, existe);
        return true;
    } catch (const std::exception& e) {
        // The operator sees the cause, and the false answer tells the caller that this CST was not
        // stored.
        web::Mensagem(e.what());
        return false;
    }
}
