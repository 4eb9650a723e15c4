/*
 * Stores the credits reserved for a sale document, the closing record of a sale and its digital
 * payments. Credits and closings pass their SQL to Le or Escreve together with a lambda that binds
 * the parameters, and for reads another that takes each row. Digital payments go through
 * GravaDigital instead, because their statements return the stored ID, which is written back into
 * the caller's object. Saving a closing has a fixed order: delete the earlier one, draw a number,
 * insert.
 */
#include "dav/creditodav.h"

#include "platform/db/db.h"
#include "records/financeiro.h"

namespace {

// Begins with a line break, so it can be appended straight after a table name or a SET list.
// CODEMPRESAORIGEM is not among the seven columns: buscar adds it itself, while alterar and
// excluir reach each row that shares the seven values, whatever its company of origin.
const char* const kChaveSete =
    "\r where CODEMPRESA = :CODEMPRESA\r   and ID_DAVPV = :ID_DAVPV\r   and TIPODOCUMENTO = :TIPODOCUMENTO\r"
    "   and DOCUMENTO = :DOCUMENTO\r   and TIPOREGISTRO = :TIPOREGISTRO\r"
    "   and TIPODOCUMENTOBAIXA = :TIPODOCUMENTOBAIXA\r   and DOCUMENTOBAIXA = :DOCUMENTOBAIXA";

// Seven strings in a row give the compiler no way to notice two swapped arguments, so calls must
// keep exactly this order. The INSERT binds through here too, although it spells its parameters in
// mixed case, which relies on names being matched without regard to case.
void LigaSete(plat::db::Query& q, const std::string& codEmpresa, const std::string& idDavpv,
              const std::string& tipoDocumento, const std::string& documento, const std::string& tipoRegistro,
              const std::string& tipoDocumentoBaixa, const std::string& documentoBaixa) {
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("ID_DAVPV").AsString(idDavpv);
    q.ParamByName("TIPODOCUMENTO").AsString(tipoDocumento);
    q.ParamByName("DOCUMENTO").AsString(documento);
    q.ParamByName("TIPOREGISTRO").AsString(tipoRegistro);
    q.ParamByName("TIPODOCUMENTOBAIXA").AsString(tipoDocumentoBaixa);
    q.ParamByName("DOCUMENTOBAIXA").AsString(documentoBaixa);
}

// Expects the query to stand on a row and does not move it. The caller owns the new object.
std::unique_ptr<TDavpv_credito> Credito(plat::db::Query& q) {
    auto c = std::make_unique<TDavpv_credito>();
    c->CodEmpresa = q.FieldByName("CODEMPRESA").AsString();
    c->Id_davpv = q.FieldByName("ID_DAVPV").AsString();
    c->Tipodocumento = q.FieldByName("TIPODOCUMENTO").AsString();
    c->Documento = q.FieldByName("DOCUMENTO").AsString();
    c->Tiporegistro = q.FieldByName("TIPOREGISTRO").AsString();
    c->Tipodocumentobaixa = q.FieldByName("TIPODOCUMENTOBAIXA").AsString();
    c->Documentobaixa = q.FieldByName("DOCUMENTOBAIXA").AsString();
    c->Valorreservado = q.FieldByName("VALORRESERVADO").AsFloat();
    c->CodEmpresaOrigem = q.FieldByName("CODEMPRESAORIGEM").AsString();
    return c;
}

} // namespace

std::unique_ptr<TColDavpv_credito> TDavpv_creditoDaoImpl::listar(const std::string& condicao) {
    auto lista = std::make_unique<TColDavpv_credito>();
    // No parameters are bound here, hence the nullptr; the condition is joined to the SQL as text,
    // so values inside it must already be written as SQL. Adopt hands each new credit to the list.
    Le(ComCondicao("Select * From Davpv_credito ", condicao), nullptr,
       [&](plat::db::Query& q) { lista->Adopt(Credito(q)); });
    // An empty result becomes nullptr, so callers test the pointer before using the list.
    if (lista->Count() == 0) return nullptr;
    return lista;
}

// Looks up by the seven key columns plus the company of origin, which tells apart reservations
// that are otherwise equal. The result is null when nothing matches.
std::unique_ptr<TDavpv_credito> TDavpv_creditoDaoImpl::buscar(
    const std::string& codEmpresa, const std::string& idDavpv, const std::string& tipoDocumento,
    const std::string& documento, const std::string& tipoRegistro, const std::string& tipoDocumentoBaixa,
    const std::string& documentoBaixa, const std::string& codEmpresaOrigem) {
    std::unique_ptr<TDavpv_credito> r;
    Le(std::string("Select * From Davpv_credito") + kChaveSete + "\r   and CODEMPRESAORIGEM = :CODEMPRESAORIGEM",
       [&](plat::db::Query& q) {
           LigaSete(q, codEmpresa, idDavpv, tipoDocumento, documento, tipoRegistro, tipoDocumentoBaixa,
                    documentoBaixa);
           q.ParamByName("CODEMPRESAORIGEM").AsString(codEmpresaOrigem);
       },
       [&](plat::db::Query& q) {
           // The callback may run for several rows; the test keeps the first and ignores the rest.
           if (!r) r = Credito(q);
       });
    return r;
}

bool TDavpv_creditoDaoImpl::inserir(const TDavpv_credito& c) {
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Davpv_credito (CodEmpresa, Id_davpv, Tipodocumento, Documento, Tiporegistro,\r"
                   " Tipodocumentobaixa, Documentobaixa, Valorreservado, CodEmpresaOrigem)\r"
                   "VALUES (:CodEmpresa, :Id_davpv, :Tipodocumento, :Documento, :Tiporegistro,\r"
                   " :Tipodocumentobaixa, :Documentobaixa, :Valorreservado, :CodEmpresaOrigem)",
                   [&](plat::db::Query& q) {
                       LigaSete(q, c.CodEmpresa, c.Id_davpv, c.Tipodocumento, c.Documento, c.Tiporegistro,
                                c.Tipodocumentobaixa, c.Documentobaixa);
                       // LigaSete covers seven of the nine columns; the amount and the company of
                       // origin are bound separately.
                       q.ParamByName("Valorreservado").AsFloat(c.Valorreservado);
                       q.ParamByName("CodEmpresaOrigem").AsString(c.CodEmpresaOrigem);
                   });
}

// Changes the reserved amount and nothing else. The other members of the object serve to find the
// row, so altering one of them points the update at a different reservation.
bool TDavpv_creditoDaoImpl::alterar(const TDavpv_credito& c) {
    return Escreve(Verbo::Atualizar, std::string("UPDATE Davpv_credito SET Valorreservado = :Valorreservado") + kChaveSete,
                   [&](plat::db::Query& q) {
                       LigaSete(q, c.CodEmpresa, c.Id_davpv, c.Tipodocumento, c.Documento, c.Tiporegistro,
                                c.Tipodocumentobaixa, c.Documentobaixa);
                       q.ParamByName("Valorreservado").AsFloat(c.Valorreservado);
                   });
}

bool TDavpv_creditoDaoImpl::excluir(const std::string& codEmpresa, const std::string& idDavpv,
                                    const std::string& tipoDocumento, const std::string& documento,
                                    const std::string& tipoRegistro, const std::string& tipoDocumentoBaixa,
                                    const std::string& documentoBaixa) {
    return Escreve(Verbo::Apagar, std::string("Delete From Davpv_credito") + kChaveSete, [&](plat::db::Query& q) {
        LigaSete(q, codEmpresa, idDavpv, tipoDocumento, documento, tipoRegistro, tipoDocumentoBaixa, documentoBaixa);
    });
}

// Uses the object purely as a key, company of origin included, and returns a separate object with
// the stored amount; the one passed in stays as it was.
std::unique_ptr<TDavpv_credito> TDavpv_creditoDaoImpl::buscarCredito(const TDavpv_credito& c) {
    try {
        return buscar(c.CodEmpresa, c.Id_davpv, c.Tipodocumento, c.Documento, c.Tiporegistro, c.Tipodocumentobaixa,
                      c.Documentobaixa, c.CodEmpresaOrigem);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar crédito.\r") + e.what());
    }
}

bool TDavpv_creditoDaoImpl::excluirCredito(const TDavpv_credito& c) {
    try {
        // The company of origin is not passed on, because excluir has no such parameter;
        // buscarCredito is therefore the narrower of the two.
        return excluir(c.CodEmpresa, c.Id_davpv, c.Tipodocumento, c.Documento, c.Tiporegistro, c.Tipodocumentobaixa,
                       c.Documentobaixa);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao deletar crédito.\r") + e.what());
    }
}

// Keeps a reference to the connection and does not own it, so the connection must outlive this
// object.
TReservaCredito::TReservaCredito(plat::db::Connection& conexao) : conexao_(conexao) {
    try {
        creditos_ = std::make_unique<TCreditosDaoImpl>(conexao);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao instanciar Reserva de Créditos.\r") + e.what());
    }
}

// Destroying creditos_ needs the full type of the DAO it points to; defining the destructor here
// places that need in this source.
TReservaCredito::~TReservaCredito() = default;

// Replaces rather than adds: closing the same sale of the same company twice leaves one row,
// carrying the second set of values and a newly drawn number. The result of the delete is ignored
// because having no earlier row is normal, but an exception from it stops the method before a
// number is drawn.
bool TDav_encerramentoDaoImpl::inserir(const TDav_encerramento& e) {
    excluir(e.Id_dav, e.Codempresa);
    int id = 0;
    {
        // A failure here reaches the caller as it is; its transaction decides about the delete.
        plat::db::Query p(conexao_);
        // The procedure hands back its output without a result set to open, so NUM is read
        // directly after ExecSQL. The inner block ends this query before the insert starts. As the
        // record is const, the number reaches the table but not the caller's object.
        p.SetSQL("EXECUTE PROCEDURE GETCODPEDIDO");
        p.ExecSQL();
        id = p.FieldByName("NUM").AsInteger();
    }
    return Escreve(Verbo::Inserir,
                   "INSERT INTO Dav_encerramento (Id_encerra, Id_dav, Codempresa, Trocogerado, Creditogerado)\r"
                   "VALUES (:Id_encerra, :Id_dav, :Codempresa, :Trocogerado, :Creditogerado)",
                   [&](plat::db::Query& q) {
                       q.ParamByName("Id_encerra").AsInteger(id);
                       q.ParamByName("Id_dav").AsString(e.Id_dav);
                       q.ParamByName("Codempresa").AsString(e.Codempresa);
                       q.ParamByName("Trocogerado").AsFloat(e.Trocogerado);
                       q.ParamByName("Creditogerado").AsFloat(e.Creditogerado);
                   });
}

bool TDav_encerramentoDaoImpl::excluir(const std::string& idDav, const std::string& codEmpresa) {
    return Escreve(Verbo::Apagar, "Delete From Dav_encerramento\r where CODEMPRESA = :CODEMPRESA\r   and ID_DAV = :ID_DAV",
                   [&](plat::db::Query& q) {
                       q.ParamByName("CODEMPRESA").AsString(codEmpresa);
                       q.ParamByName("ID_DAV").AsString(idDav);
                   });
}

// ---- Digital payments ------------------------------------------------------------------------

namespace {

// Pairs by position with kParametrosDigital, 16 names in each. A new column has to go into both at
// the same place and be bound in GravaDigital as well.
const char* const kColunasDigital =
    "ID, ID_DAVPV, TIPOPEDIDO, CODPEDIDO, CODEMPRESA, IDCARTEIRADIGITAL, IDPAGAMENTO, VALOR, STATUS,\r"
    " LINKQRCODE, DATA, IDCONFIGCARTEIRADIGITAL, PIXOFFLINE, DOCUMENTO, ENDTOENDID, IDLIQPAGTODIGITAL";
const char* const kParametrosDigital =
    ":ID, :ID_DAVPV, :TIPOPEDIDO, :CODPEDIDO, :CODEMPRESA, :IDCARTEIRADIGITAL, :IDPAGAMENTO, :VALOR, :STATUS,\r"
    " :LINKQRCODE, :DATA, :IDCONFIGCARTEIRADIGITAL, :PIXOFFLINE, :DOCUMENTO, :ENDTOENDID, :IDLIQPAGTODIGITAL";

// Shared by insert and update, so the SQL must contain all the parameters bound below and return
// ID. The verb serves just the error message.
bool GravaDigital(plat::db::Connection& conexao, const std::string& sql, const char* verbo,
                  TPagamentoDigital& p) {
    try {
        plat::db::Query q(conexao);
        q.SetSQL(sql);
        q.ParamByName("ID").AsInteger(p.Id);
        q.ParamByName("ID_DAVPV").AsString(p.ID_DAVPV);
        q.ParamByName("TIPOPEDIDO").AsString(p.TipoPedido);
        q.ParamByName("CODPEDIDO").AsString(p.CodPedido);
        q.ParamByName("CODEMPRESA").AsString(p.CodEmpresa);
        q.ParamByName("IDCARTEIRADIGITAL").AsInteger(p.IdCarteiraDigital);
        q.ParamByName("IDPAGAMENTO").AsInteger(p.IdPagamento);
        q.ParamByName("VALOR").AsFloat(p.Valor);
        q.ParamByName("STATUS").AsInteger(p.Status);
        q.ParamByName("LINKQRCODE").AsString(p.LinkQrCode);
        // A date of 0 means not set and is stored as NULL, not as the day that 0 would stand for.
        if (p.Data.value == 0) q.ParamByName("DATA").Clear();
        else q.ParamByName("DATA").AsDate(p.Data);
        q.ParamByName("IDCONFIGCARTEIRADIGITAL").AsInteger(p.IdConfigCarteiraDigital);
        q.ParamByName("PIXOFFLINE").AsInteger(p.PixOffline);
        q.ParamByName("DOCUMENTO").AsString(p.Documento);
        q.ParamByName("ENDTOENDID").AsString(p.EndToEndID);
        q.ParamByName("IDLIQPAGTODIGITAL").AsInteger(p.IdLiqPagtoDigital);
        // Opened rather than executed, because RETURNING produces a row to read. Without one the
        // result is false and the Id of the object stays unchanged.
        q.Open();
        if (q.Eof()) return false;
        // The stored ID can differ from the one sent if the database assigns its own, so the
        // object takes over the returned value and a later atualizar finds the same row.
        p.Id = q.FieldByName("ID").AsInteger();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar ") + verbo +
                              " os dados da TPagamentoDigitalDAO.\rMotivo: " + e.what());
    }
}

} // namespace

TPagamentoDigitalDAO::TPagamentoDigitalDAO(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "PAGAMENTODIGITAL", TPagamentoDigital::StaticClassInfo()) {}

bool TPagamentoDigitalDAO::inserir(TPagamentoDigital& pagamento) {
    return GravaDigital(Conexao(),
                        std::string(" INSERT INTO PAGAMENTODIGITAL(") + kColunasDigital + ")\r VALUES (" +
                            kParametrosDigital + ")\r RETURNING ID",
                        "inserir", pagamento);
}

// Firebird's UPDATE OR INSERT overwrites the row whose ID matches and otherwise inserts one. With
// Id 7 already stored, its columns are replaced; with no such row, a new one appears. The result
// is true in both cases, so it does not tell whether the payment existed before.
bool TPagamentoDigitalDAO::atualizar(TPagamentoDigital& pagamento) {
    return GravaDigital(Conexao(),
                        std::string(" UPDATE OR INSERT INTO PAGAMENTODIGITAL(") + kColunasDigital + ")\r VALUES (" +
                            kParametrosDigital + ")\r MATCHING (PAGAMENTODIGITAL.ID)\r RETURNING ID",
                        "atualizar", pagamento);
}
