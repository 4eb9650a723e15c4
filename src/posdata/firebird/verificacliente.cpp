// Customer debt, credit limit, cheque and bank checks.
#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata/cheque.h"
#include "posdata/firebird/catalogo.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/storedproc.h"
#include "general/funcoesmirvano.h"

namespace {

// The device's business date; today when there is no device.
plat::TDateTime DataMovimento() {
    TJixImp* dispositivo = ImpressoraFiscal();
    if (!dispositivo) return plat::Date();
    return plat::StrToDate(dispositivo->getDataMovimento());
}
} // namespace

// True means no overdue debt: either the statement answers no row or its count is zero or less.
// The setting FinancClienteTodasFiliais picks the statement and also decides whether CodEmpresa is
// bound, so the two tests must change together.
bool TDmFireBird::VerificaAtrasoCliente(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQueryServidor(q, false);
    try {
        q->SetSQL(catalogo::SqlAtrasoCliente(params_.FinancClienteTodasFiliais));
        q->ParamByName("CodCliente").AsString(CodCliente);
        if (!params_.FinancClienteTodasFiliais) q->ParamByName("CodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        // The due date bound is the business date moved back by the days of grace: on 20 March
        // with Carencia 5, it is 15 March.
        q->ParamByName("Dt_Vencimento").AsDate(plat::IncDay(DataMovimento(), -params_.Carencia));
        q->Open();
        // The count is read only when a row exists, and before LiberaQuery gives up the query that
        // holds it.
        const bool semAtraso = q->Eof() || q->FieldByName("NumDividas").AsInteger() <= 0;
        LiberaQuery(q);
        return semAtraso;
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
}

// Asks the stored procedure for the customer's limit and available credit, and tells the operator
// when the value does not fit. True lets the document go on.
bool TDmFireBird::VerificaLimiteCredito(const std::string& CodCliente, double Valor) {
    // Only "S" in HistCliBdServ runs the procedure through the server variant; an empty setting
    // counts as local.
    std::unique_ptr<TSQLStoredProc> sp =
        params_.HistCliBdServ != "S" ? CriaStoredProc("PCREDITODISPONIVEL") : CriaStoredProcServidor("PCREDITODISPONIVEL");
    sp->SetParam("PCODEMPRESA", consultas::CodEmpresaPdv(params_));
    sp->SetParam("PCODCLIENTE", CodCliente);
    sp->ExecProc();
    const double limite = sp->FieldByName("PLIMITE").AsFloat();
    const double credito = sp->FieldByName("PCREDITO").AsFloat();
    sp->Close();
    // A limit of zero or less means no check at all. With a limit of 500 and 80 available, a value
    // of 80 passes and 80.01 is refused.
    if (limite > 0 && credito < Valor) {
        // The customer of the closing in progress names the message.
        const auto [codigo, nome] = ClienteFechamento ? ClienteFechamento() : std::pair<std::string, std::string>{};
        ExibeMensagem("O valor deste documento ultrapassou o limite de crédito do cliente\r\"" + codigo + " - " +
                          nome + "\".\rSeu limite total é de R$ " + plat::FormatFloat("0.00", limite) +
                          "\rSeu limite disponivel é de R$ " + plat::FormatFloat("0.00", credito),
                      tmAlerta, btOk);
        return false;
    }
    return true;
}

// Runs the same procedure as VerificaLimiteCredito but compares nothing: the figures are for
// display. Standard exceptions end in a message, so the caller still gets an object and not null.
std::unique_ptr<ClassCliente::TCliente> TDmFireBird::BuscaLimiteCreditoCliente(const std::string& CodCliente) {
    auto cliente = std::make_unique<ClassCliente::TCliente>();
    std::unique_ptr<TSQLStoredProc> sp;
    try {
        // Created inside the try, so that failing to reach the procedure is reported in the same
        // way as failing to run it.
        sp = params_.HistCliBdServ != "S" ? CriaStoredProc("PCREDITODISPONIVEL")
                                          : CriaStoredProcServidor("PCREDITODISPONIVEL");
        sp->SetParam("PCODEMPRESA", consultas::CodEmpresaPdv(params_));
        sp->SetParam("PCODCLIENTE", CodCliente);
        sp->ExecProc();
        cliente->LimiteCredito = sp->FieldByName("PLIMITE").AsFloat();
        cliente->CreditoDisponivel = sp->FieldByName("PCREDITO").AsFloat();
        sp->Close();
    } catch (const std::exception& e) {
        // The screen goes on without the limits: both stay 0.
        ExibeMensagem(std::string("Ocorreu o seguinte erro ao buscar o limite de crédito do cliente da PreTerc:\r") +
                          e.what() + "\rOs limites não serão mostrados!",
                      tmInformacao, btOk);
    }
    return cliente;
}

// True when the cheque is not yet registered for this company, bank, branch, account and number.
// Cheque is used without a null test, so the caller must pass one.
bool TDmFireBird::ValidaCheque(TCheque* Cheque) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(catalogo::SqlValidaCheque());
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCodBanco").AsString(Cheque->Codbanco);
        // Branch, account and cheque number are each looked up joined to their check digit: branch
        // "1234" with digit "5" is bound as "12345".
        q->ParamByName("PCodAgen").AsString(Cheque->Codagencia + Cheque->Digagen);
        q->ParamByName("PConta").AsString(Cheque->Conta + Cheque->Digconta);
        q->ParamByName("PNumCheque").AsString(Cheque->Numcheque + Cheque->Digcheque);
        q->Open();
        const bool existe = !q->Eof();
        // The answer is already in existe, so the query is given back before the message waits for
        // the operator.
        LiberaQuery(q);
        if (existe) {
            ExibeMensagem("Cheque já informado no Sistema!", tmAlerta, btOk);
            return false;
        }
        return true;
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
}

// Both halves of the pair are cleared first, so a bank that is not found leaves two empty strings
// and not the values of an earlier call.
void TDmFireBird::BuscaBanco(const std::string& CodBanco, std::pair<std::string, std::string>& Banco) {
    Banco.first.clear();
    Banco.second.clear();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(catalogo::SqlBuscaBanco());
        // The lookup uses the code as ZerosEsquerda returns it for width 4. The caller gets the
        // code of the row, which may therefore be written differently from CodBanco.
        q->ParamByName("PCodBanco").AsString(TFuncoesMirvano().ZerosEsquerda(CodBanco, 4));
        q->Open();
        if (!q->Eof()) {
            Banco.first = q->FieldByName("CodBanco").AsString();
            Banco.second = q->FieldByName("NomeBanco").AsString();
        }
        LiberaQuery(q);
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
}
