// Look-ups the till and the synchroniser ask of the data module: a user's web id, the address of a
// postal code, the day's coupons and whether anything was sold after the last reduction Z.
#include <memory>
#include <string>

#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/cidades.h"

// Answers short questions about the till from the local database, binding each value as a
// parameter; where the question concerns one till, its number comes from the fiscal device. The
// methods share only the connection and the module's parameters, so no order of calls is needed.
// Their failures differ: the user id, the coupon count and the reduction check show a message and
// answer 0 or false, which reads the same as a genuine empty answer, while the postal-code search
// raises again with its own prefix. The reduction check turns both of its query results into
// comparable numbers through Momento.
int TDmFireBird::BuscaIdUsuarioJavaPorUsuario(const std::string& Usuario) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT IDUSUARIOJAVA FROM CADUSUA WHERE USUARIO = :PUSUARIO");
        q->ParamByName("PUSUARIO").AsString(Usuario);
        q->Open();
        if (q->Eof() || q->Fields(0).IsNull()) return 0;
        return q->Fields(0).AsInteger();
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Ocorreu um erro ao tentar consultar o usuário!\r") + e.what(), tmErro, btOk);
        return 0;
    }
}

std::unique_ptr<TCep> TDmFireBird::BuscaEnderecoPorCep(const std::string& Cep) {
    try {
        std::unique_ptr<TCep> cep = TCepDAO(*CnMirvano).buscar(Cep);
        // An unknown postal code is an expected outcome, not an error: the operator is warned and
        // the caller gets a null pointer it has to test.
        if (!cep) {
            consultas::Alerta("CEP não encontrado.");
            return nullptr;
        }
        // The local city code is found by exact name and state. Without a match it becomes empty
        // and the address is still returned; with a blank city name the field stays as the search
        // left it.
        if (!plat::Trim(cep->Cidade).empty()) {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("SELECT CODCIDADE FROM CIDADES WHERE CIDADE = :PCIDADE AND ESTADO = :PUF");
            q->ParamByName("PCIDADE").AsString(cep->Cidade);
            q->ParamByName("PUF").AsString(cep->Uf);
            q->Open();
            cep->Codcidade = q->Eof() ? std::string() : plat::Trim(q->Fields(0).AsString());
        }
        return cep;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao busca dados de endereço pelo Cep. Motivo: ") + e.what());
    }
}

// Both day checks show a failure to the operator with its cause and answer 0 / false.
int TDmFireBird::ContaCuponsDia() {
    try {
        TJixImp& ecf = DispositivoFiscal();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // DISTINCT counts a coupon once however many rows it has here: rows for coupons 10, 10 and
        // 11 give 2.
        q->SetSQL("SELECT COUNT(DISTINCT CUPOM) FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA "
                  "AND DT_MOVIMENTO = :PDATA");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PMAQUINA").AsString(ecf.getNumeroCaixa());
        // The day is the device's movement date, not the computer's clock, so the count follows
        // the day the device reports.
        q->ParamByName("PDATA").AsDate(plat::StrToDate(ecf.getDataMovimento()));
        q->Open();
        return q->Eof() ? 0 : q->Fields(0).AsInteger();
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao verificar o primeiro cupom do dia!\r") + e.what(), tmErro, btOk);
        return 0;
    }
}

namespace {
// The moment of a date and a time of day ("hh:mm" takes ":00"); 0 when they do not make one.
double Momento(plat::db::Query& q) {
    if (q.Eof() || q.Fields(0).IsNull()) return 0;
    std::string hora = plat::Trim(q.Fields(1).AsString());
    // Equal first and last positions mean at most one colon, so "14:05" becomes "14:05:00" and
    // "14:05:30" stays. A text without a colon also takes the suffix, and the conversion below
    // decides on it.
    if (hora.find(':') == hora.rfind(':')) hora += ":00";
    plat::TDateTime instante;
    const std::string texto = plat::FormatDateTime("dd/mm/yyyy", q.Fields(0).AsDateTime()) + " " + hora;
    return plat::TryStrToDateTime(texto, instante) ? instante.value : 0;
}
} // namespace

bool TDmFireBird::ExisteMovimentoAposReducaoZ() {
    try {
        const std::string empresa = consultas::CodEmpresaPdv(params_);
        const std::string maquina = DispositivoFiscal().getNumeroCaixa();
        std::unique_ptr<plat::db::Query> d;
        CriaQuery(d);
        // Sales and cash withdrawals are merged so that the latest of either kind comes first, by
        // date and then by time. The company and till parameters appear in both halves but are set
        // once, by name.
        d->SetSQL("SELECT FIRST 1 DATA, HORA FROM (SELECT DT_MOVIMENTO AS DATA, HORA FROM ENCERRA WHERE CODEMPRESA = "
                  ":PCODEMPRESA AND MAQUINA = :PMAQUINA UNION ALL SELECT DATASANGRIA AS DATA, HORASANGRIA AS HORA FROM "
                  "SANGRIA WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = :PMAQUINA) ORDER BY 1 DESC, 2 DESC");
        d->ParamByName("PCODEMPRESA").AsString(empresa);
        d->ParamByName("PMAQUINA").AsString(maquina);
        d->Open();
        const double documento = Momento(*d);
        std::unique_ptr<plat::db::Query> r;
        CriaQuery(r);
        r->SetSQL("SELECT FIRST 1 DATAEMISSAO, HORAEMISSAO FROM REDUCOESZ WHERE CODEMPRESA = :PCODEMPRESA AND MAQUINA = "
                  ":PMAQUINA ORDER BY DATAEMISSAO DESC, HORAEMISSAO DESC");
        r->ParamByName("PCODEMPRESA").AsString(empresa);
        r->ParamByName("PMAQUINA").AsString(maquina);
        r->Open();
        const double reducao = Momento(*r);
        // Strictly later: a document at the same moment as the reduction does not count. With no
        // reduction the right side is 0, so a dated document gives true; with neither, 0 > 0 gives
        // false.
        return documento > reducao;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao verificar o primeiro cupom do dia!\r") + e.what(), tmErro, btOk);
        return false;
    }
}
