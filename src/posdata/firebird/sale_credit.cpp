// Customer checks of an open sale or a settled receivable: the authorised term, the customer of
// an earlier coupon or note, the registration's validity, the released payment terms, the
// interest and fine of an overdue receivable, operator promotion protocols and vehicle plates.
// Also the two small checks of the till's operators and payment terms.
#include <cmath>
#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "pos-model/consultas.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

// Returns the PRAZO1 of the term authorised for the customer. The inner join yields no row when
// the customer has no authorisation or its term is absent from CONDPAG. Both cases give 0.0, which
// a caller cannot tell from a term whose PRAZO1 is zero.
double TDmFireBird::BuscaPrazoClienteAutorizado(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT C.PRAZO1 FROM CLIENTEAUT A INNER JOIN CONDPAG C ON C.CODPRAZO = A.CODPRAZO WHERE A.CODCLIENTE = "
              ":PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return q->Eof() ? 0.0 : consultas::Numero(*q, "PRAZO1");
}

// Searches this company and till for the number as a coupon, then once more for the fiscal coupon
// that BuscaCupomFiscalTroca finds for it. An empty result means that neither search found an
// uncancelled coupon, or that the one found holds no customer code.
std::string TDmFireBird::BuscaCodClienteCupom(const std::string& Cupom) {
    auto busca = [&](const std::string& cupom) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODCLIENTE FROM ENCERRA WHERE PDV = :PPdv AND CUPOM = :PCupom AND CODEMPRESA = :PCodEmpresa "
                  "AND COALESCE(CANCELADO, 'N') = 'N'");
        q->ParamByName("PPdv").AsString(posto::Pdv4(params_));
        q->ParamByName("PCupom").AsString(cupom);
        q->ParamByName("PCodEmpresa").AsString(posto::Empresa(params_));
        q->Open();
        // The optional keeps "no such coupon" apart from "coupon with an empty customer". Only the
        // first lets the search go on to the exchange coupon.
        return q->Eof() ? std::optional<std::string>() : std::optional<std::string>(consultas::Texto(*q, "CODCLIENTE"));
    };
    if (auto c = busca(Cupom)) return *c;
    // The number may be an exchange coupon's: its fiscal coupon names the customer.
    const std::string fiscal = BuscaCupomFiscalTroca(posto::Pdv4(params_), Cupom);
    if (fiscal.empty()) return {};
    return busca(fiscal).value_or(std::string());
}

// A cancelled note counts as not found, while a NULL in CANCELADO counts as not cancelled.
std::string TDmFireBird::BuscaCodClienteNFCe(const std::string& Serie, const std::string& Numero) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODCLIENTE FROM NFSAIDC WHERE CODEMPRESA = :PCodEmpresa AND SERIE = :PSerie AND NUMNF = :PNumNF "
              "AND COALESCE(CANCELADO, 'N') = 'N'");
    q->ParamByName("PCodEmpresa").AsString(posto::Empresa(params_));
    q->ParamByName("PSerie").AsString(Serie);
    q->ParamByName("PNumNF").AsString(Numero);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CODCLIENTE");
}

// Returns true once the movement date has reached DT_VALCAD: with a date on the 10th, the 9th
// gives false and the 10th gives true. An unknown customer or a NULL date gives false.
bool TDmFireBird::VerificaValidadeCadastroCliente(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT DT_VALCAD FROM CLIENTE WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(paf::Zeros(CodCliente, 8));
    q->Open();
    if (q->Eof() || consultas::Nulo(*q, "DT_VALCAD")) return false;
    // The fraction of a date value is its time of day, so both sides are floored to compare whole
    // days.
    const double validade = std::floor(q->FieldByName("DT_VALCAD").AsDateTime().value);
    return std::floor(consultas::DataMovimento().value) >= validade;
}

// Returns true only when the customer has a list of released terms and CodPrazo does not occur in
// its text. An unknown customer or a blank list restricts nothing and returns false.
bool TDmFireBird::VerificaPrazoNaoLiberado(const std::string& CodPrazo, const std::string& CodCliente,
                                           bool& PossuiLista, std::string& Lista) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT PRAZOPGTOLIBERADO FROM CLIENTE WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    // Lista goes back to the caller untrimmed. The trimmed copy decides PossuiLista, so a list
    // made only of spaces counts as no list.
    Lista = q->Eof() ? std::string() : consultas::Texto(*q, "PRAZOPGTOLIBERADO");
    const std::string lista = plat::Trim(Lista);
    PossuiLista = !lista.empty();
    return !lista.empty() && lista.find(CodPrazo) == std::string::npos;
}

// Returns the given day itself when it is a working day, otherwise the next one. A Saturday moves
// to Monday, or to Tuesday if that Monday is a holiday. The time of day is dropped.
plat::TDateTime TDmFireBird::ProximoDiaUtil(plat::TDateTime Data) {
    plat::TDateTime dia = plat::TDateTime(std::floor(Data.value));
    for (int guarda = 0; guarda < 366; ++guarda) {
        const int semana = plat::DayOfWeek(dia);  // 1 Sunday .. 7 Saturday
        bool feriado = false;
        // Weekends are skipped without asking the server, so a query runs only for a weekday.
        if (semana != 1 && semana != 7) {
            std::unique_ptr<plat::db::Query> q;
            CriaQueryServidor(q);
            q->SetSQL("SELECT COUNT(*) AS TOTAL FROM FERIADOS WHERE DATA = :PData");
            // Holidays are matched as day and month text without the year, so one FERIADOS row
            // applies every year.
            q->ParamByName("PData").AsString(plat::FormatDateTime("dd/mm", dia));
            q->Open();
            feriado = consultas::Inteiro(*q, "TOTAL") > 0;
            if (!feriado) return dia;
        }
        dia = plat::TDateTime(dia.value + 1);
    }
    return dia;
}

// Returns nullptr when there is no document, when PARAREC is empty, or when the last-payment rule
// below is not yet due. Otherwise the caller owns the result, whose amounts are zero if DiasAtraso
// is zero.
std::unique_ptr<TRegJurosMulta> TDmFireBird::CalculaJurosMulta(TTituloJuros* Documento) {
    if (!Documento) return nullptr;
    TRegParamJuros p;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 TIPODIASJUROS, TAXAJUROS, CARENCIAJUROS, JUROSVMDOLAR, TIPOJUROS, USARDTMOV, "
                  "SUGEREJUROS FROM PARAREC");
        q->Open();
        // Without the receivables parameters there is nothing to compute.
        if (q->Eof()) return nullptr;
        p.TipoDiasJuros = consultas::Texto(*q, "TIPODIASJUROS");
        p.TaxaJuros = consultas::Numero(*q, "TAXAJUROS");
        p.CarenciaJuros = consultas::Numero(*q, "CARENCIAJUROS");
        p.JurosVmDolar = consultas::Numero(*q, "JUROSVMDOLAR");
        p.TipoJuros = consultas::Texto(*q, "TIPOJUROS");
        p.UsarDtMov = consultas::Texto(*q, "USARDTMOV");
        p.SugereJuros = consultas::Texto(*q, "SUGEREJUROS");
    }
    auto resultado = std::make_unique<TRegJurosMulta>();
    const double vencimento = std::floor(Documento->GetVencimento().value);
    plat::TDateTime limite = ProximoDiaUtil(plat::TDateTime(vencimento));
    // The grace days are added to the already adjusted due date, and the sum is adjusted again.
    // Due Saturday the 10th with 2 days of grace: Monday the 12th, then Wednesday the 14th, if no
    // holiday falls there.
    limite = ProximoDiaUtil(plat::TDateTime(limite.value + std::trunc(p.CarenciaJuros)));
    const double hoje = std::floor(plat::Date().value);

    // For this document type and day rule, the delay runs from the last unreversed '05' movement
    // to the document's reference date, not from the due date to today.
    if (Documento->GetTipo() == "3" && p.TipoDiasJuros == "1") {
        if (hoje < limite.value) return nullptr;
        double ultimoPagamento = 0;
        std::unique_ptr<plat::db::Query> q;
        CriaQueryServidor(q);
        q->SetSQL("SELECT MAX(DT_MOVIMENTO) AS ULTIMO FROM MOVIREC WHERE CODEMPRESA = :PCodEmpresa AND TIPODOCTO = "
                  ":PTipoDocto AND CODDOCTO = :PCodDocto AND CODCLIENTE = :PCodCliente AND TIPOMOV = '05' AND "
                  "COALESCE(ESTORNADO, 'N') <> 'S'");
        q->ParamByName("PCodEmpresa").AsString(Documento->CodEmpresa);
        q->ParamByName("PTipoDocto").AsString(Documento->TipoDocto);
        q->ParamByName("PCodDocto").AsString(Documento->CodDocto);
        q->ParamByName("PCodCliente").AsString(Documento->CodCliente);
        q->Open();
        if (!q->Eof() && !consultas::Nulo(*q, "ULTIMO")) ultimoPagamento = std::floor(q->FieldByName("ULTIMO").AsDateTime().value);
        // A payment made before the limit is moved up to it, so days within the grace period are
        // not charged. Limit 14th, payment 10th and reference 20th give 6 days.
        if (ultimoPagamento > 0 && ultimoPagamento < limite.value) ultimoPagamento = limite.value;
        const double referencia = Documento->GetDataReferencia().value;
        if (ultimoPagamento > 0 && referencia > ultimoPagamento)
            resultado->DiasAtraso = static_cast<int>(std::trunc(referencia - ultimoPagamento));
    } else if (hoje > limite.value) {
        // Once the limit has passed, the days count from the due date itself and the grace period
        // is charged too. Due on the 10th, limit 14th, today the 15th: 5 days.
        resultado->DiasAtraso = static_cast<int>(std::trunc(hoje - vencimento));
    }
    const double valor = Documento->GetValor();
    const int dias = resultado->DiasAtraso;
    // TaxaJuros is a percentage per 30 days. For 1000 at 3 over 10 days, "C" compounds a daily
    // factor and gives about 9.90, while the simple form gives 10.00. At 30 days both give 30.00.
    if (p.TipoJuros == "C")
        resultado->Juros = valor * std::pow(std::pow(1 + p.TaxaJuros / 100, 1.0 / 30), dias) - valor;
    else
        resultado->Juros = p.TaxaJuros / 30 / 100 * valor * dias;
    // The fine is a flat percentage, charged once however long the delay: 2 on 1000 gives 20.
    resultado->Multa = dias > 0 ? p.JurosVmDolar / 100 * valor : 0;
    return resultado;
}

bool TDmFireBird::ExisteProtocoloConvenioOperadora(const std::string& Protocolo) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 PROTOCOLO FROM CONV_PROM_OPERADORA WHERE PROTOCOLO = :PProtocolo");
    q->ParamByName("PProtocolo").AsString(Protocolo);
    q->Open();
    return !q->Eof();
}

// Fills the lookup with the plates of the customer named by the ClienteFechamento callback, or of
// an empty code when no callback is set.
void TDmFireBird::CarregaPlacasCliente(TDBLookupControl* Controle) {
    const std::string cliente = ClienteFechamento ? ClienteFechamento().first : std::string();
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText("SELECT PLACA, VEICULO FROM CLIENTEPLACA WHERE CODCLIENTE = :PCodCliente ORDER BY VEICULO");
    lista->ParamByName("PCodCliente").AsString(cliente);
    lista->Open();
    if (!Controle) return;
    // The data source takes over the dataset and the control holds the source, so the opened list
    // outlives this method.
    Controle->ListSource = std::make_shared<plat::db::TDataSource>(std::move(lista));
    Controle->KeyField = "Placa";
    Controle->ListField = "Veiculo";
}

std::string TDmFireBird::BuscaVeiculoPlaca(const std::string& CodCliente, const std::string& Placa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT VEICULO FROM CLIENTEPLACA WHERE CODCLIENTE = :PCodCliente AND PLACA = :PPlaca");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->ParamByName("PPlaca").AsString(Placa);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "VEICULO");
}

bool TDmFireBird::ClienteTemPlaca(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 PLACA FROM CLIENTEPLACA WHERE CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return !q->Eof();
}

// Only an ATIVO of exactly "S" counts as active. An empty code, an unknown operator or an operator
// without a matching user returns false, but a database failure is thrown again with context, so
// it cannot pass for an inactive operator.
bool TDmFireBird::VerificaOperadorAtivo(const std::string& CodOperador) {
    if (CodOperador.empty()) return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT U.ATIVO FROM CADOPER O INNER JOIN CADUSUA U ON U.USUARIO = O.USUARIO WHERE O.CODOPER = "
                  ":POPERADOR");
        q->ParamByName("POPERADOR").AsString(CodOperador);
        q->Open();
        return !q->Eof() && consultas::Texto(*q, "ATIVO") == "S";
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao verificar se usuário está ativo. Motivo: ") + e.what());
    }
}

bool TDmFireBird::ContemPrazoSemParcelas(const std::string& CodPrazo) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 PRAZOSSEMPARCELAS FROM PARAFAT");
    q->Open();
    if (q->Eof()) return false;
    const std::string lista = consultas::Texto(*q, "PRAZOSSEMPARCELAS");
    // A blank parameter means that no term is listed, so ContemTexto is not consulted.
    if (plat::Trim(lista).empty()) return false;
    return paf::Funcoes().ContemTexto(CodPrazo, lista);
}

bool TDmFireBird::VerificaPrazoSemParcelas(const std::string& CodPrazo) { return ContemPrazoSemParcelas(CodPrazo); }
