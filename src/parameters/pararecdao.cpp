/*
 * Turns a PARAREC row into a TPararec. The filling function is shared by the DAO here and by the
 * cached TParametrosBO::getPararec, so a setting added to it reaches both.
 */
#include "parameters/pararecdao.h"

#include "platform/db/db.h"
#include "parameters/parametros_util.h"

using paramutil::Inteiro;

namespace {
// Gives the text as stored, without trimming; a missing column gives an empty string.
std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f ? f->AsString() : std::string();
}
} // namespace

// The query must be open and on a row, which both callers check with Eof first. Every field is
// assigned, so values already in the record do not survive.
void PreenchePararec(plat::db::Query& q, TPararec& r) {
    r.LiberaClienteLiquidacao = Inteiro(q, "LIBERACLIENTELIQUIDACAO");
    r.LiberaClienteLiquidacaoFiliais = Inteiro(q, "LIBERACLIENTELIQUIDACAOFILIAIS");
    r.ValidarCxaAbertoNaLiq = Inteiro(q, "VALIDARCXAABERTONALIQ");
    r.LiqBancoLancAvulso = Inteiro(q, "LIQBANCOLANCAVULSO");
    r.Formatorecibo = Inteiro(q, "FORMATORECIBO");
    r.TipoReciboLiquidacao = Inteiro(q, "TIPORECIBOLIQUIDACAO");
    r.UsarDtCredLiq = Inteiro(q, "USARDTCREDLIQ");
    r.GeraUmMoviBan = Inteiro(q, "GERAUMMOVIBAN");
    r.Dados_adicionais_recibo_liq = Texto(q, "DADOS_ADICIONAIS_RECIBO_LIQ");
    r.Imprimecpfcnpjduplicatarecibo = Texto(q, "IMPRIMECPFCNPJDUPLICATARECIBO");
    r.PermiteReimpRecibo = Texto(q, "PERMITEREIMPRECIBO");
    r.UsarDtMov = Texto(q, "USARDTMOV");
    r.UrlWsBoletoCredisis = Texto(q, "URLWSBOLETOCREDISIS");
}

std::unique_ptr<TPararec> TPararecDao::buscar() {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM PARAREC ");
    q.Open();
    // An empty table gives null here, whereas getPararec gives a record of default values, so
    // callers of this one must test the result. The record belongs to the caller.
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TPararec>();
    PreenchePararec(q, *r);
    return r;
}
