// Customer credits and purchase vouchers (CREDITOS): the open credits of a customer, a credit
// made for the current coupon, the credits spent in a closing and their reversal when the coupon
// is cancelled. When the till works against the server base the rows go there, inside the same
// transaction as the closing (a two-phase transaction over both attachments).
#include <memory>
#include <vector>

#include "core/funcoes.h"
#include "parameters/parametrosbo.h"
#include "pos-records/parameters/paradivemp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/recebiveis_comum.h"

using namespace recebiveis;

namespace {

// One list for both searches in BuscaCreditosDisponiveis, so the row reader there finds the same
// columns whichever statement ran. CREDITOS holds two kinds of row, told apart by TIPOREGISTRO:
// 'C' is a credit with its value and the part already spent, 'M' is one use of it. A use row
// repeats the credit's company, type, document and customer, and names in TIPODOCUMENTOBAIXA and
// DOCUMENTOBAIXA the document that spent it.
const char* const ColunasCredito =
    "CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA, "
    "DATAMOVIMENTO, VALORMOVIMENTO, VALORAPROVEITADO, NUMVALECOMPRAS, VALIDADE";

// Both settings must be on. The answer shapes the INSERT text as well as the bindings, so a caller
// takes it once and uses that value for both.
bool UsaVales(const TParamsEcf& p) { return p.UsaPosto == "S" && p.UsaValeCompras; }

// The coupon's document: the till number and the coupon number.
std::string DocumentoCupom(const TParamsEcf& p) { return PdvIni(p) + NumeroCupom(); }

// At a fuel station with NFC-e: the till identification and six digits of the note number.
std::string DocumentoPostoNFCe(const TParamsEcf& p) {
    // Six characters are taken after the first two: "00123456" gives "123456". A number of two
    // characters or fewer is kept whole, which also keeps substr within the string.
    const std::string numero = NotaDispositivo(p).Numero;
    return IdentificacaoPdv(p) + (numero.size() > 2 ? numero.substr(2, 6) : numero);
}

// Builds the one INSERT used for new credits and for their uses. The voucher flag adds two columns
// and their two parameters together; column list and value list must stay in the same order.
// Without the flag, PNUMVALECOMPRAS and PVALIDADE do not exist in the statement, so callers bind
// them only under the same flag.
std::string InsereCredito(bool vales) {
    return std::string("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                       "TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA, DATAMOVIMENTO, VALORMOVIMENTO, VALORAPROVEITADO") +
           (vales ? ", NUMVALECOMPRAS, VALIDADE" : "") +
           ", USUALTERACAO) VALUES (:PCODEMPRESA, :PTIPODOCUMENTO, :PDOCUMENTO, :PCODCLIENTE, :PTIPOREGISTRO, "
           ":PTIPODOCUMENTOBAIXA, :PDOCUMENTOBAIXA, :PDATAMOVIMENTO, :PVALORMOVIMENTO, :PVALORAPROVEITADO" +
           (vales ? ", :PNUMVALECOMPRAS, :PVALIDADE" : "") + ", :PUSUALTERACAO)";
}

// Takes the company of the credit, not the till's. A setting that cannot be read counts as 0,
// which makes UsoDavExiste skip its lookup instead of stopping the closing.
int UtilizaDavEmpresa(const std::string& codEmpresa) {
    try {
        return TParaDivEmp::GetCampoInteger(TParametrosBO::getInstancia().getParaDivEmp(codEmpresa, "UTILIZADAV"));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

// Picks the base for credit writes: the local one when the server base does not connect, otherwise
// the server's. Outside a local transaction the server connection is returned without further
// conditions. The reference is to a connection the data module keeps, so callers must not hold it
// beyond the module's life.
plat::db::Connection& TDmFireBird::ConexaoCredito() {
    if (!ConectaBaseRemota()) return *CnMirvano;
    // A write on the server base outside the closing's transaction could outlive a rolled-back
    // closing: the base must have joined it when the transaction started.
    if (CnMirvano->InTransaction() && !CnMirvanoServ->InTransaction())
        throw plat::Exception("A base do servidor não participa da transação em andamento.");
    return *CnMirvanoServ;
}

// Lists the customer's credits that still have a balance, narrowed to one voucher when a number is
// given. The caller owns the list. A null result means either that the server base could not be
// reached or that nothing is open, so it must be tested before use; an empty list is not returned.
std::unique_ptr<TColCreditos> TDmFireBird::BuscaCreditosDisponiveis(const std::string& Reservado,
                                                                    const std::string& CodCliente,
                                                                    const std::string& NumValeCompras) {
    (void)Reservado;
    const TParamsEcf& p = params_;
    plat::db::Connection* conexao = CnMirvano.get();
    // The server base is read only when both settings are "N". This is only a read, so it takes
    // the connection directly, without the transaction check that ConexaoCredito makes for writes.
    if (p.AtualizaEst == "N" && p.PrincipalServ == "N") {
        if (!ConectaBaseRemota()) return nullptr;
        conexao = CnMirvanoServ.get();
    }
    // A voucher number made only of blanks counts as not given and falls into the search by
    // customer alone.
    const std::string vale = plat::Trim(NumValeCompras);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, conexao);
    // A credit is open while its value exceeds what was spent: 100 with 30 spent is listed, 100
    // with 100 spent is not. ABS makes an amount stored as negative count as spent too. VALIDADE
    // is not a condition in either statement; it is only carried into the list.
    if (vale.empty())
        q->SetSQL(std::string("SELECT ") + ColunasCredito +
                  " FROM CREDITOS WHERE CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = 'C' AND "
                  "CREDITOS.VALORMOVIMENTO > ABS(CREDITOS.VALORAPROVEITADO) ORDER BY DOCUMENTO");
    else
        q->SetSQL(std::string("SELECT ") + ColunasCredito +
                  " FROM CREDITOS WHERE CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = 'C' AND "
                  "CREDITOS.VALORMOVIMENTO > CREDITOS.VALORAPROVEITADO AND NUMVALECOMPRAS = :PNUMVALECOMPRAS ORDER "
                  "BY DOCUMENTO");
    q->ParamByName("PCODCLIENTE").AsString(CodCliente);
    // The parameter exists only in the voucher statement, so this test must match the one that
    // chose the text.
    if (!vale.empty()) q->ParamByName("PNUMVALECOMPRAS").AsString(vale);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColCreditos>();
    for (; !q->Eof(); q->Next()) {
        auto c = std::make_unique<TCredito>();
        c->CodEmpresa = consultas::Texto(*q, "CODEMPRESA");
        c->TipoDocumento = consultas::Texto(*q, "TIPODOCUMENTO");
        c->Documento = consultas::Texto(*q, "DOCUMENTO");
        c->CodCliente = consultas::Texto(*q, "CODCLIENTE");
        c->TipoRegistro = consultas::Texto(*q, "TIPOREGISTRO");
        c->TipoDocumentoBaixa = consultas::Texto(*q, "TIPODOCUMENTOBAIXA");
        c->DocumentoBaixa = consultas::Texto(*q, "DOCUMENTOBAIXA");
        // A null date leaves the field as TCredito created it. The same holds for VALIDADE below.
        if (!consultas::Nulo(*q, "DATAMOVIMENTO")) c->DataMovimento = q->FieldByName("DATAMOVIMENTO").AsDateTime();
        c->ValorDocumento = consultas::Numero(*q, "VALORMOVIMENTO");
        c->ValorAproveitado = consultas::Numero(*q, "VALORAPROVEITADO");
        c->NumValeCompras = consultas::Texto(*q, "NUMVALECOMPRAS");
        if (!consultas::Nulo(*q, "VALIDADE")) c->Validade = q->FieldByName("VALIDADE").AsDateTime();
        lista->Add(std::move(c));
    }
    return lista;
}

// Opens a new credit of the given value for the customer of the current closing. It returns false
// only when the settings call for the server base and that base cannot be reached; a failure while
// building or running the insert is thrown with the reason attached.
bool TDmFireBird::GravaCreditoCliente(double Valor) {
    const TParamsEcf& p = params_;
    plat::db::Connection* conexao = CnMirvano.get();
    if (p.AtualizaEst == "N" && p.PrincipalServ == "N") {
        if (!ConectaBaseRemota()) return false;
        // Being a write, this goes through ConexaoCredito, which refuses a server base that has
        // not joined the running transaction. The call stands outside the try block, so that
        // refusal reaches the caller with its own text.
        conexao = &ConexaoCredito();
    }
    try {
        const bool vales = UsaVales(p);
        TEncerramento* e = DispositivoFiscal().Encerramento;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q, conexao);
        q->SetSQL(InsereCredito(vales));
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        q->ParamByName("PTIPODOCUMENTO").AsString("56");
        // The fuel station form is used only when the station setting and NFC-e are both on;
        // otherwise the coupon form is. GravaCreditosUtilizados makes the same choice for the
        // document that spends a credit.
        q->ParamByName("PDOCUMENTO").AsString(p.UsaPosto == "S" && UsaNFCe(p) ? DocumentoPostoNFCe(p) : DocumentoCupom(p));
        // Without a closing or without a customer in it, the code is bound as an empty string.
        q->ParamByName("PCODCLIENTE").AsString(e && e->Cliente ? e->Cliente->CodCliente : std::string());
        q->ParamByName("PTIPOREGISTRO").AsString("C");
        // The new credit has not been spent by a document, so the settling pair gets these fixed
        // filler values. Use rows carry a real type and number here.
        q->ParamByName("PTIPODOCUMENTOBAIXA").AsString("0");
        q->ParamByName("PDOCUMENTOBAIXA").AsString("00000000");
        q->ParamByName("PDATAMOVIMENTO").AsDate(plat::Date());
        q->ParamByName("PVALORMOVIMENTO").AsFloat(Valor);
        // Nothing is spent yet, so the whole value is open to BuscaCreditosDisponiveis.
        q->ParamByName("PVALORAPROVEITADO").AsFloat(0);
        if (vales) {
            std::string numero;
            GeraNumeroValeCompras(numero);
            q->ParamByName("PNUMVALECOMPRAS").AsString(numero);
            // Validade is a count of months from today: with 3, a voucher made on 10 March runs to
            // 10 June.
            q->ParamByName("PVALIDADE").AsDate(plat::IncMonth(plat::Date(), p.Validade));
        }
        q->ParamByName("PUSUALTERACAO").AsString(UsuarioOperador());
        q->ExecSQL();
        return true;
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao tentar gerar o crédito\r") + ex.what());
    }
}

// Tells whether a credit already has a row of the given type settled by the given document. The
// first five columns identify the credit, and the settling pair identifies who spent it.
bool TDmFireBird::ExisteUsoCredito(const std::string& CodEmpresa, const std::string& TipoDocumento,
                                   const std::string& DocumentoBaixa, const std::string& TipoDocumentoBaixa,
                                   const std::string& TipoRegistro, const std::string& CodCliente,
                                   const std::string& Documento) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, &ConexaoCredito());
    q->SetSQL("SELECT COUNT(*) AS QUANTIDADE FROM CREDITOS WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = "
              ":PTIPODOCUMENTO AND DOCUMENTO = :PDOCUMENTO AND CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = "
              ":PTIPOREGISTRO AND ((DOCUMENTOBAIXA = :PDOCUMENTOBAIXA AND TIPODOCUMENTOBAIXA = :PTIPODOCUMENTOBAIXA) "
              "OR EXISTS (SELECT 1 FROM OS_OSENCERRAMENTO O WHERE O.TIPOPEDIDO = CREDITOS.TIPODOCUMENTOBAIXA AND "
              "O.CODPEDIDO = CREDITOS.DOCUMENTOBAIXA AND O.TIPOPEDIDO = :PTIPODOCUMENTOBAIXA AND O.CODPEDIDO = "
              ":PDOCUMENTOBAIXA))");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PTIPODOCUMENTO").AsString(TipoDocumento);
    q->ParamByName("PDOCUMENTO").AsString(Documento);
    q->ParamByName("PCODCLIENTE").AsString(CodCliente);
    q->ParamByName("PTIPOREGISTRO").AsString(TipoRegistro);
    q->ParamByName("PDOCUMENTOBAIXA").AsString(DocumentoBaixa);
    q->ParamByName("PTIPODOCUMENTOBAIXA").AsString(TipoDocumentoBaixa);
    q->Open();
    // COUNT yields one row even when nothing matches, so the column can be read without testing
    // for the end of the query.
    return consultas::Inteiro(*q, "QUANTIDADE") > 0;
}

// Removes the use row that reserved the credit for the settling document now in the object. That
// pair is part of the key, so the call must come before the caller changes it. A null credit is
// ignored, and finding no row is not an error.
void TDmFireBird::ExcluiCreditoReservado(TCredito* Credito) {
    if (!Credito) return;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q, &ConexaoCredito());
        q->SetSQL("DELETE FROM CREDITOS WHERE TIPOREGISTRO = 'M' AND CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = "
                  ":PTIPODOCUMENTO AND DOCUMENTO = :PDOCUMENTO AND CODCLIENTE = :PCODCLIENTE AND TIPODOCUMENTOBAIXA = "
                  ":PTIPODOCUMENTOBAIXA AND DOCUMENTOBAIXA = :PDOCUMENTOBAIXA");
        q->ParamByName("PCODEMPRESA").AsString(Credito->CodEmpresa);
        q->ParamByName("PTIPODOCUMENTO").AsString(Credito->TipoDocumento);
        q->ParamByName("PDOCUMENTO").AsString(Credito->Documento);
        q->ParamByName("PCODCLIENTE").AsString(Credito->CodCliente);
        q->ParamByName("PTIPODOCUMENTOBAIXA").AsString(Credito->TipoDocumentoBaixa);
        q->ParamByName("PDOCUMENTOBAIXA").AsString(Credito->DocumentoBaixa);
        q->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao deletar movimento de crédito reservado: \r") + ex.what());
    }
}

namespace {
// The closing's DAV already used this credit: the use row of the DAV exists.
bool UsoDavExiste(TDmFireBird& dm, const TEncerramento& e, const TCredito& c) {
    // A closing without a DAV, or a company whose setting is not 1, answers false without touching
    // the base. Otherwise it looks for a use row settled by the DAV's number under type "55".
    const std::string dav = e.GetCodDav();
    if (dav.empty() || UtilizaDavEmpresa(c.CodEmpresa) != 1) return false;
    return dm.ExisteUsoCredito(c.CodEmpresa, c.TipoDocumento, dav, "55", "M", c.CodCliente, c.Documento);
}
} // namespace

// Writes one use row for each credit with an amount spent in the closing;
// AtualizaCreditosUtilizados raises the spent total on the credit itself. Both are needed for a
// balanced record, and neither commits, so they belong in the caller's transaction.
void TDmFireBird::GravaCreditosUtilizados() {
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    TColCreditos* creditos = e.Creditos.get();
    const int n = creditos ? creditos->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCredito& c = *creditos->GetItem(i);
        if (c.ValorUsado == 0) continue;
        if (UsoDavExiste(*this, e, c)) return;
        if (p.UtilizaPAFECF || p.UsaNFSe) {
            // The reservation is deleted while the object still names the old settling document;
            // after the next two assignments its key would be lost. The object belongs to the
            // closing, so the new pair stays visible to later readers.
            ExcluiCreditoReservado(&c);
            c.TipoDocumentoBaixa = "56";
            c.DocumentoBaixa = DocumentoCupom(p);
        }
        // When this branch and the one above both apply, this one runs last and its document
        // number is the one written.
        if (p.UsaPosto == "S" && UsaNFCe(p)) {
            ExcluiCreditoReservado(&c);
            c.TipoDocumentoBaixa = "56";
            c.DocumentoBaixa = DocumentoPostoNFCe(p);
        }
        const bool vales = UsaVales(p);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q, &ConexaoCredito());
        q->SetSQL(InsereCredito(vales));
        q->ParamByName("PCODEMPRESA").AsString(c.CodEmpresa);
        q->ParamByName("PTIPODOCUMENTO").AsString(c.TipoDocumento);
        q->ParamByName("PDOCUMENTO").AsString(c.Documento);
        q->ParamByName("PCODCLIENTE").AsString(c.CodCliente);
        q->ParamByName("PTIPOREGISTRO").AsString("M");
        q->ParamByName("PTIPODOCUMENTOBAIXA").AsString(c.TipoDocumentoBaixa);
        q->ParamByName("PDOCUMENTOBAIXA").AsString(c.DocumentoBaixa);
        q->ParamByName("PDATAMOVIMENTO").AsDate(DataFiscal());
        // In a use row this column holds the amount spent, not the credit's full value.
        // EstornaCreditosCupom reads it back to know how much to return.
        q->ParamByName("PVALORMOVIMENTO").AsFloat(c.ValorUsado);
        q->ParamByName("PVALORAPROVEITADO").AsFloat(0);
        if (vales) {
            q->ParamByName("PNUMVALECOMPRAS").AsString(c.NumValeCompras);
            // A date value of 0 stands for no date, so the column gets null instead of a false
            // expiry day.
            if (c.Validade.value == 0)
                q->ParamByName("PVALIDADE").Clear();
            else
                q->ParamByName("PVALIDADE").AsDate(c.Validade);
        }
        q->ParamByName("PUSUALTERACAO").AsString(UsuarioOperador());
        q->ExecSQL();
    }
}

// Raises the spent total on each credit used in the closing, skipping those with no amount, under
// the same DAV test as GravaCreditosUtilizados.
void TDmFireBird::AtualizaCreditosUtilizados() {
    TEncerramento& e = EncerramentoCaixa();
    TColCreditos* creditos = e.Creditos.get();
    const int n = creditos ? creditos->Count() : 0;
    for (int i = 0; i < n; ++i) {
        TCredito& c = *creditos->GetItem(i);
        if (c.ValorUsado == 0) continue;
        if (UsoDavExiste(*this, e, c)) return;
        try {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q, &ConexaoCredito());
            q->SetSQL("UPDATE CREDITOS SET VALORAPROVEITADO = :PVALORAPROVEITADO WHERE CODEMPRESA = :PCODEMPRESA AND "
                      "DOCUMENTO = :PDOCUMENTO AND CODCLIENTE = :PCODCLIENTE AND TIPODOCUMENTO = :PTIPODOCUMENTO AND "
                      "TIPOREGISTRO = 'C'");
            // The total is computed from the object, not from the column: 30 already spent plus 20
            // now writes 50. Repeating it with the same object writes 50 again, but a change made
            // to the row since the credit was loaded is not taken into account.
            q->ParamByName("PVALORAPROVEITADO").AsFloat(c.ValorAproveitado + c.ValorUsado);
            q->ParamByName("PCODEMPRESA").AsString(c.CodEmpresa);
            q->ParamByName("PDOCUMENTO").AsString(c.Documento);
            q->ParamByName("PCODCLIENTE").AsString(c.CodCliente);
            q->ParamByName("PTIPODOCUMENTO").AsString(c.TipoDocumento);
            q->ExecSQL();
        } catch (const std::exception& ex) {
            throw plat::Exception(std::string("Erro ao tentar atualizar o crédito: \r") + ex.what());
        }
    }
}

namespace {
// One use of a credit, read before the rows change.
struct TUsoCredito {
    // LeUso fills these by position. All five are strings, so a changed order would still compile
    // and put values in the wrong fields.
    std::string CodEmpresa, TipoDocumento, Documento, CodCliente, DocumentoBaixa;
    double Valor = 0;
};
TUsoCredito LeUso(plat::db::Query& q) {
    return {consultas::Texto(q, "CODEMPRESA"), consultas::Texto(q, "TIPODOCUMENTO"), consultas::Texto(q, "DOCUMENTO"),
            consultas::Texto(q, "CODCLIENTE"),  consultas::Texto(q, "DOCUMENTOBAIXA"), consultas::Numero(q, "VALORMOVIMENTO")};
}
// Gives one use back to its credit. The subtraction is done by the database on the current value:
// 50 spent less a use of 20 leaves 30. The 'C' condition keeps it off the use rows, which share
// the same credit key.
void DevolveValor(plat::db::Connection& conexao, const TUsoCredito& u) {
    try {
        plat::db::Query q(conexao);
        q.SetSQL("UPDATE CREDITOS SET VALORAPROVEITADO = VALORAPROVEITADO - :PVALORAPROVEITADO WHERE TIPOREGISTRO = "
                 "'C' AND CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = :PTIPODOCUMENTO AND DOCUMENTO = :PDOCUMENTO "
                 "AND CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PVALORAPROVEITADO").AsFloat(u.Valor);
        q.ParamByName("PCODEMPRESA").AsString(u.CodEmpresa);
        q.ParamByName("PTIPODOCUMENTO").AsString(u.TipoDocumento);
        q.ParamByName("PDOCUMENTO").AsString(u.Documento);
        q.ParamByName("PCODCLIENTE").AsString(u.CodCliente);
        q.ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao tentar atualizar crédito\r") + ex.what());
    }
}
// Deletes by settling document, not by the credit's own document: one call removes all uses that
// this customer made, of this credit type, under that settling number.
void ExcluiUso(plat::db::Connection& conexao, const TUsoCredito& u) {
    try {
        plat::db::Query q(conexao);
        // Only use rows: the credit itself keeps its row.
        q.SetSQL("DELETE FROM CREDITOS WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = :PTIPODOCUMENTO AND "
                 "DOCUMENTOBAIXA = :PDOCUMENTOBAIXA AND CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = 'M'");
        q.ParamByName("PCODEMPRESA").AsString(u.CodEmpresa);
        q.ParamByName("PTIPODOCUMENTO").AsString(u.TipoDocumento);
        q.ParamByName("PDOCUMENTOBAIXA").AsString(u.DocumentoBaixa);
        q.ParamByName("PCODCLIENTE").AsString(u.CodCliente);
        q.ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao tentar deletar crédito aproveitado\r") + ex.what());
    }
}
} // namespace

// Undoes the credit uses of the current coupon: reads them, then returns each value and deletes
// the use rows. Nothing here commits or rolls back, so a failure part way is left to the caller's
// transaction.
void TDmFireBird::EstornaCreditosCupom() {
    const TParamsEcf& p = params_;
    plat::db::Connection& conexao = ConexaoCredito();
    std::vector<TUsoCredito> usos;
    {
        plat::db::Query q(conexao);
        q.SetSQL("SELECT CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, DOCUMENTOBAIXA, VALORMOVIMENTO FROM CREDITOS "
                 "WHERE TIPOREGISTRO = 'M' AND TIPODOCUMENTOBAIXA = '56' AND DOCUMENTOBAIXA = :PDOCUMENTOBAIXA");
        q.ParamByName("PDOCUMENTOBAIXA").AsString(IdentificacaoPdv(p) + NumeroCupom());
        // Every use is read before any is deleted: each gives its value back.
        for (q.Open(); !q.Eof(); q.Next()) usos.push_back(LeUso(q));
    }
    // The copies matter when a coupon spent two credits of one customer and type, say 30 and 20.
    // The first deletion removes both rows, yet the second pass still returns its 20 from the
    // vector.
    for (const TUsoCredito& u : usos) {
        DevolveValor(conexao, u);
        ExcluiUso(conexao, u);
    }
}

// Works on the row where the caller's query stands, which must carry the columns LeUso reads; a
// missing or null amount reads as 0 and gives nothing back.
void TDmFireBird::DevolveValorCredito(plat::db::Query& Uso) {
    DevolveValor(ConexaoCredito(), LeUso(Uso));
}

// Pairs with DevolveValorCredito on the same row. The value must be returned as well, or the
// credit would keep counting a use that no longer has a row.
void TDmFireBird::ExcluiUsoCredito(plat::db::Query& Uso) { ExcluiUso(ConexaoCredito(), LeUso(Uso)); }
