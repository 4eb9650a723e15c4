// PAF-ECF registers J1 (one per note) and J2 (one per note line), each with its mirror row holding
// the digest of the row as stored, and the re-recording of a J1 as cancelled.
#include <memory>

#include "devices-interface/controlepdv.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/registros.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

using consultas::Numero;
using consultas::Texto;

namespace {

// The company written into the registers: the company record's, else the till's.
std::string EmpresaRegistro(const TParamsEcf& p) {
    // A missing record and an empty code both lead to CodEmpresaPdv. The J1 and J2 writers and
    // RegravaRegistroJ1Cancelado all key on this value, so they must keep taking it from here or a
    // recorded row would not be found again.
    TEmpresa* e = EmpresaPdv();
    return e && !e->CodEmpresa.empty() ? e->CodEmpresa : consultas::CodEmpresaPdv(p);
}

// Runs the given select after chave has bound its key, and returns the ID of the first row. It is
// called right after the row was written, so an empty result means write and search disagree on
// the key; it raises then, since a digest cannot be mirrored without the ID.
int LeId(TDmFireBird& dm, const std::string& sql, const std::function<void(plat::db::Query&)>& chave) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(sql);
    chave(*q);
    q->Open();
    if (q->Eof()) throw plat::Exception("O registro gravado não foi encontrado para o seu espelho.");
    return q->FieldByName("ID").AsInteger();
}

// The table name is joined into the text because SQL takes no parameter there; the callers pass
// literals. MATCHING (ID) keeps one mirror row per register row, so recording a register again
// replaces its digest instead of adding a second.
void GravaEspelhoMd5(TDmFireBird& dm, const char* tabela, int id, const std::string& md5) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(std::string("UPDATE OR INSERT INTO ") + tabela + " (ID, MD5) VALUES (:ID, :MD5) MATCHING (ID)");
    q->ParamByName("ID").AsInteger(id);
    q->ParamByName("MD5").AsString(md5);
    q->ExecSQL();
}

// An ID without a mirror row gives an empty string, not an error, so a caller comparing digests
// sees a difference.
std::string LeMd5(TDmFireBird& dm, const char* tabela, int id) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(std::string("SELECT MD5 FROM ") + tabela + " WHERE ID = :ID");
    q->ParamByName("ID").AsInteger(id);
    q->Open();
    return q->Eof() ? std::string() : Texto(*q, "MD5");
}

} // namespace

// Writes the note's row, computes the digest from the same values, reads the row's ID back and
// stores the digest under it. The mirror has to come last because its key is that ID. Recording
// the same company, number and series again updates the row.
void TDmFireBird::GravaRegistroJ1(const std::string& Cnpj, const std::string& IndTipoDesc, double DataEmissao,
                                  double SubTotal, double DescSubTotal, double AcrescSubTotal,
                                  const std::string& IndTipoAcresc, double ValorTotLiq,
                                  const std::string& IndCancelamento, double ValorCancAcresc,
                                  const std::string& OrdemDescAcresc, const std::string& NomeCliente,
                                  const std::string& CgcCliente, const std::string& NumNotaFiscal,
                                  const std::string& SerieNotaFiscal, const std::string& ChaveAcesso,
                                  const std::string& TipoDoc) {
    const std::string empresa = EmpresaRegistro(Params());
    // The cut copy goes both to the column and to the digest: a 45-character name is stored and
    // digested as its first 40. Digesting the full NomeCliente would give a value that no check
    // over the stored row could reproduce. A shorter name passes whole.
    const std::string nome = NomeCliente.substr(0, 40);
    const plat::TDateTime data(DataEmissao);
    {
        // The enclosing block destroys this query before the digest is computed and LeId opens its
        // own.
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // ID is not in the column list: an update leaves it as it was, so the existing mirror row
        // still belongs to this note, and a new row gets it from the database, which is why it
        // must be read back afterwards.
        q->SetSQL("UPDATE OR INSERT INTO ECF_REGISTROJ1 (CODEMPRESA, CNPJ, DATAEMISSAO, SUBTOTAL, DESCSUBTOTAL, "
                  "INDTIPODESC, ACRESCSUBTOTAL, INDTIPOACRESC, VALORTOTLIQ, INDCANCELAMENTO, VALORCANCACRESC, "
                  "ORDEMDESCACRESC, NOMECLIENTE, CGCCLIENTE, NUMNOTAFISCAL, SERIENOTAFISCAL, CHAVEACESSO, TIPODOC) "
                  "VALUES (:CODEMPRESA, :CNPJ, :DATAEMISSAO, :SUBTOTAL, :DESCSUBTOTAL, :INDTIPODESC, :ACRESCSUBTOTAL, "
                  ":INDTIPOACRESC, :VALORTOTLIQ, :INDCANCELAMENTO, :VALORCANCACRESC, :ORDEMDESCACRESC, :NOMECLIENTE, "
                  ":CGCCLIENTE, :NUMNOTAFISCAL, :SERIENOTAFISCAL, :CHAVEACESSO, :TIPODOC) "
                  "MATCHING (CODEMPRESA, NUMNOTAFISCAL, SERIENOTAFISCAL)");
        q->ParamByName("CODEMPRESA").AsString(empresa);
        q->ParamByName("CNPJ").AsString(Cnpj);
        q->ParamByName("DATAEMISSAO").AsDate(data);
        q->ParamByName("SUBTOTAL").AsFloat(SubTotal);
        q->ParamByName("DESCSUBTOTAL").AsFloat(DescSubTotal);
        q->ParamByName("INDTIPODESC").AsString(IndTipoDesc);
        q->ParamByName("ACRESCSUBTOTAL").AsFloat(AcrescSubTotal);
        q->ParamByName("INDTIPOACRESC").AsString(IndTipoAcresc);
        q->ParamByName("VALORTOTLIQ").AsFloat(ValorTotLiq);
        q->ParamByName("INDCANCELAMENTO").AsString(IndCancelamento);
        q->ParamByName("VALORCANCACRESC").AsFloat(ValorCancAcresc);
        q->ParamByName("ORDEMDESCACRESC").AsString(OrdemDescAcresc);
        q->ParamByName("NOMECLIENTE").AsString(nome);
        q->ParamByName("CGCCLIENTE").AsString(CgcCliente);
        q->ParamByName("NUMNOTAFISCAL").AsString(NumNotaFiscal);
        q->ParamByName("SERIENOTAFISCAL").AsString(SerieNotaFiscal);
        q->ParamByName("CHAVEACESSO").AsString(ChaveAcesso);
        q->ParamByName("TIPODOC").AsString(TipoDoc);
        q->ExecSQL();
    }
    // These must be the very values bound above, in the order the digest function expects. The
    // company is part of the row's key but is not handed to the digest.
    const std::string md5 = CriaFuncoesMirvano().GeraEspelhoDocumento(
        Cnpj, data, SubTotal, DescSubTotal, IndTipoDesc, AcrescSubTotal, IndTipoAcresc, ValorTotLiq, IndCancelamento,
        ValorCancAcresc, OrdemDescAcresc, nome, CgcCliente, NumNotaFiscal, SerieNotaFiscal, ChaveAcesso, TipoDoc);
    // The search uses the same three columns as the MATCHING clause above; if one changes, the
    // other must follow, or LeId may raise or return another row's ID.
    const int id = LeId(*this,
                        "SELECT ID FROM ECF_REGISTROJ1 WHERE CODEMPRESA = :CODEMPRESA AND NUMNOTAFISCAL = :NUMNOTAFISCAL "
                        "AND SERIENOTAFISCAL = :SERIENOTAFISCAL",
                        [&](plat::db::Query& q) {
                            q.ParamByName("CODEMPRESA").AsString(empresa);
                            q.ParamByName("NUMNOTAFISCAL").AsString(NumNotaFiscal);
                            q.ParamByName("SERIENOTAFISCAL").AsString(SerieNotaFiscal);
                        });
    GravaEspelhoJ1(id, md5);
}

// Follows the same path as GravaRegistroJ1, with Item as a fourth part of the key, so each line of
// a note has its own row and its own mirror.
void TDmFireBird::GravaRegistroJ2(const std::string& Cnpj, const std::string& Item, double DataEmissao,
                                  const std::string& CodProd, const std::string& Descricao, double Quantidade,
                                  const std::string& Unidade, double ValorUnit, double DescItem, double AcrescItem,
                                  double ValorTotLiq, const std::string& TotalizadorParc, int CasasDecQuant,
                                  int CasasDecValor, const std::string& NumNotaFiscal,
                                  const std::string& SerieNotaFiscal, const std::string& ChaveAcesso,
                                  const std::string& TipoDoc) {
    const std::string empresa = EmpresaRegistro(Params());
    // The digest is taken over the values as stored, so a check over the row finds the same.
    const std::string descricao = Descricao.substr(0, 100);
    // A unit such as "CAIXA" is stored and digested as "CAI"; a unit of three characters or fewer
    // is unchanged.
    const std::string unidade = Unidade.substr(0, 3);
    const plat::TDateTime data(DataEmissao);
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // ITEM in the MATCHING clause keeps the lines of a note apart. Without it the second line
        // would overwrite the first.
        q->SetSQL("UPDATE OR INSERT INTO ECF_REGISTROJ2 (CODEMPRESA, CNPJ, DATAEMISSAO, ITEM, CODPROD, DESCRICAO, "
                  "QUANTIDADE, UNIDADE, VALORUNIT, DESCITEM, ACRESCITEM, VALORTOTLIQ, TOTALIZADORPARC, CASASDECQUANT, "
                  "CASASDECVALOR, NUMNOTAFISCAL, SERIENOTAFISCAL, CHAVEACESSO, TIPODOC) VALUES (:CODEMPRESA, :CNPJ, "
                  ":DATAEMISSAO, :ITEM, :CODPROD, :DESCRICAO, :QUANTIDADE, :UNIDADE, :VALORUNIT, :DESCITEM, "
                  ":ACRESCITEM, :VALORTOTLIQ, :TOTALIZADORPARC, :CASASDECQUANT, :CASASDECVALOR, :NUMNOTAFISCAL, "
                  ":SERIENOTAFISCAL, :CHAVEACESSO, :TIPODOC) MATCHING (CODEMPRESA, NUMNOTAFISCAL, SERIENOTAFISCAL, ITEM)");
        q->ParamByName("CODEMPRESA").AsString(empresa);
        q->ParamByName("CNPJ").AsString(Cnpj);
        q->ParamByName("DATAEMISSAO").AsDate(data);
        q->ParamByName("ITEM").AsString(Item);
        q->ParamByName("CODPROD").AsString(CodProd);
        q->ParamByName("DESCRICAO").AsString(descricao);
        q->ParamByName("QUANTIDADE").AsFloat(Quantidade);
        q->ParamByName("UNIDADE").AsString(unidade);
        q->ParamByName("VALORUNIT").AsFloat(ValorUnit);
        q->ParamByName("DESCITEM").AsFloat(DescItem);
        q->ParamByName("ACRESCITEM").AsFloat(AcrescItem);
        q->ParamByName("VALORTOTLIQ").AsFloat(ValorTotLiq);
        q->ParamByName("TOTALIZADORPARC").AsString(TotalizadorParc);
        q->ParamByName("CASASDECQUANT").AsInteger(CasasDecQuant);
        q->ParamByName("CASASDECVALOR").AsInteger(CasasDecValor);
        q->ParamByName("NUMNOTAFISCAL").AsString(NumNotaFiscal);
        q->ParamByName("SERIENOTAFISCAL").AsString(SerieNotaFiscal);
        q->ParamByName("CHAVEACESSO").AsString(ChaveAcesso);
        q->ParamByName("TIPODOC").AsString(TipoDoc);
        q->ExecSQL();
    }
    // Takes the cut descricao and unidade, not the parameters they came from. The two decimal
    // counts are stored and digested too, so changing them changes the digest even when quantity
    // and price stay the same.
    const std::string md5 = CriaFuncoesMirvano().GeraEspelhoItemDocumento(
        Cnpj, data, Item, CodProd, descricao, Quantidade, unidade, ValorUnit, DescItem, AcrescItem, ValorTotLiq,
        TotalizadorParc, CasasDecQuant, CasasDecValor, NumNotaFiscal, SerieNotaFiscal, ChaveAcesso, TipoDoc);
    // ITEM is needed here as well: by company, number and series alone the first row could be
    // another line of the note, and the digest would land on the wrong mirror.
    const int id = LeId(*this,
                        "SELECT ID FROM ECF_REGISTROJ2 WHERE CODEMPRESA = :CODEMPRESA AND NUMNOTAFISCAL = :NUMNOTAFISCAL "
                        "AND SERIENOTAFISCAL = :SERIENOTAFISCAL AND ITEM = :ITEM",
                        [&](plat::db::Query& q) {
                            q.ParamByName("CODEMPRESA").AsString(empresa);
                            q.ParamByName("NUMNOTAFISCAL").AsString(NumNotaFiscal);
                            q.ParamByName("SERIENOTAFISCAL").AsString(SerieNotaFiscal);
                            q.ParamByName("ITEM").AsString(Item);
                        });
    GravaEspelhoJ2(id, md5);
}

// Writer and reader of a mirror must name the same table: this one pairs with BuscaMD5EspelhoJ1,
// the next with BuscaMD5EspelhoJ2.
void TDmFireBird::GravaEspelhoJ1(int Id, const std::string& Md5) { GravaEspelhoMd5(*this, "ESPELHOECF_REGISTROJ1", Id, Md5); }
void TDmFireBird::GravaEspelhoJ2(int Id, const std::string& Md5) { GravaEspelhoMd5(*this, "ESPELHOECF_REGISTROJ2", Id, Md5); }
std::string TDmFireBird::BuscaMD5EspelhoJ1(int Id) { return LeMd5(*this, "ESPELHOECF_REGISTROJ1", Id); }
std::string TDmFireBird::BuscaMD5EspelhoJ2(int Id) { return LeMd5(*this, "ESPELHOECF_REGISTROJ2", Id); }

// Finds the note behind the device's current coupon, then has its J1 re-recorded as cancelled. The
// coupon is tied to the note through the order code, made of the till number followed by the
// coupon number.
void TDmFireBird::CancelaRegistroJ1Cupom() {
    std::string numero;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT NUMNF FROM NFSAIDC WHERE CODEMPRESA = :PCODEMPRESA AND CODPEDIDO = :PCODPEDIDO AND SERIE = 'D'");
        TControlePDV* controle = ControlePDV();
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
        // Till "01" with coupon "000123" would search for order "01000123". Without a till control
        // the first part is empty and the coupon number stands alone.
        q->ParamByName("PCODPEDIDO").AsString((controle ? controle->getNumeroPdv() : std::string()) +
                                              DispositivoFiscal().getNumeroCupom());
        q->Open();
        // A coupon with no series D note has no J1 to cancel, so the method leaves without a
        // message.
        if (q->Eof()) return;
        numero = Texto(*q, "NUMNF");
    }
    TEmpresa* empresa = EmpresaPdv();
    // The note is searched above under the fixed series 'D', but the J1 is searched under the
    // company's own SerieSintegraD, trimmed, or "D" when there is no company or the field is
    // blank. It must equal the series the J1 was recorded with, otherwise the next call finds no
    // row and changes nothing.
    std::string serie = empresa ? plat::Trim(empresa->SerieSintegraD) : std::string();
    if (serie.empty()) serie = "D";
    RegravaRegistroJ1Cancelado(numero, serie);
}

// Reads the stored row and sends it back through GravaRegistroJ1 with the cancel mark "S". Going
// through the writer renews the digest and its mirror along with the row; an UPDATE of the mark
// alone would leave the mirror holding the old digest. The key is unchanged, so the same row is
// updated, and a second call gives the same result.
void TDmFireBird::RegravaRegistroJ1Cancelado(const std::string& Numero, const std::string& Serie) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT * FROM ECF_REGISTROJ1 WHERE CODEMPRESA = :CODEMPRESA AND NUMNOTAFISCAL = :NUMNOTAFISCAL "
              "AND SERIENOTAFISCAL = :SERIENOTAFISCAL");
    q->ParamByName("CODEMPRESA").AsString(EmpresaRegistro(Params()));
    q->ParamByName("NUMNOTAFISCAL").AsString(Numero);
    q->ParamByName("SERIENOTAFISCAL").AsString(Serie);
    q->Open();
    // A note without its J1 has nothing to re-record as cancelled.
    if (q->Eof()) return;
    // A null date is passed on as 0, since the writer takes a plain number.
    const double data = q->FieldByName("DATAEMISSAO").IsNull() ? 0 : q->FieldByName("DATAEMISSAO").AsDateTime().value;
    // The parameter Numero hides the imported helper of that name, hence the full
    // consultas::Numero in this call. The arguments are all read from the open query before the
    // writer starts, so updating the row does not disturb them.
    GravaRegistroJ1(Texto(*q, "CNPJ"), Texto(*q, "INDTIPODESC"), data, consultas::Numero(*q, "SUBTOTAL"),
                    consultas::Numero(*q, "DESCSUBTOTAL"), consultas::Numero(*q, "ACRESCSUBTOTAL"),
                    Texto(*q, "INDTIPOACRESC"), consultas::Numero(*q, "VALORTOTLIQ"), "S",
                    consultas::Numero(*q, "VALORCANCACRESC"), Texto(*q, "ORDEMDESCACRESC"), Texto(*q, "NOMECLIENTE"),
                    Texto(*q, "CGCCLIENTE"), Texto(*q, "NUMNOTAFISCAL"), Texto(*q, "SERIENOTAFISCAL"),
                    Texto(*q, "CHAVEACESSO"), Texto(*q, "TIPODOC"));
}
