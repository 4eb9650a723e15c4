/*
 * Computes the late interest and fine of a receivable, and holds the business-day, currency and
 * movement-type helpers around it. CalculaJuros reads its rates from the global RegParamJuros, so
 * a caller has to fill that before the first computation. It moves the due date to a business day
 * with ProximoDiaUtil, which asks a TFeriados set loaded from FERIADOS, then counts days and
 * applies the rates. The result goes to the caller's struct and to the global UltimoCalculoJuros.
 * ConverteMoeda stands apart and depends on DataTrabalho only for its quotation date.
 */
#include "core/juros.h"

#include <cmath>

#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

// Starts with both rates at 0, so CalculaJuros yields zeros until a caller fills it.
TParametrosJuros RegParamJuros;
TResultadoJuros UltimoCalculoJuros;

namespace {

// A missing column and a null both give an empty string, so a PARAREC table lacking one of the
// columns still loads with defaults.
std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsString() : std::string();
}

double Numero(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Drops the time of day, so that differences between two dates are whole days.
double Dia(TDateTime d) { return std::floor(d.value); }

} // namespace

TParametrosJuros CarregaParametrosJuros(plat::db::Connection& conexao) {
    TParametrosJuros p;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT * FROM PARAREC");
    q.Open();
    if (q.Eof()) return p;
    p.TipoDiasJuros = Texto(q, "TIPODIASJUROS");
    p.TaxaJuros = Numero(q, "TAXAJUROS");
    p.CarenciaJuros = Numero(q, "CARENCIAJUROS");
    p.JurosVmDolar = Numero(q, "JUROSVMDOLAR");
    p.TipoJuros = Texto(q, "TIPOJUROS");
    p.UsarDtMov = Texto(q, "USARDTMOV");
    p.SugereJuros = Texto(q, "SUGEREJUROS");
    return p;
}

void TFeriados::Carrega(plat::db::Connection& conexao) {
    dias_.clear();
    plat::db::Query q(conexao);
    q.SetSQL("SELECT DATA FROM FERIADOS");
    q.Open();
    for (; !q.Eof(); q.Next()) {
        const std::string t = plat::Trim(q.FieldByName("DATA").AsString());
        // Only the first five characters count: "25/12/2024" is read as "25/12". Text of another
        // shape is skipped rather than raising.
        if (t.size() < 5 || t[2] != '/') continue;
        const int dia = plat::StrToIntDef(t.substr(0, 2), 0), mes = plat::StrToIntDef(t.substr(3, 2), 0);
        // A month has at most 31 days, so the factor 32 gives each calendar day its own key: 25
        // December is 12 * 32 + 25 = 409. Feriado must build the key in the same way.
        if (dia > 0 && mes > 0) dias_.insert(mes * 32 + dia);
    }
}

bool TFeriados::Feriado(TDateTime data) const {
    if (dias_.empty()) return false;
    int ano = 0, mes = 0, dia = 0;
    plat::DecodeDate(data, ano, mes, dia);
    return dias_.count(mes * 32 + dia) > 0;
}

TDateTime ProximoDiaUtil(const TFeriados& feriados, TDateTime data) {
    TDateTime dia(Dia(data));
    // A year of holidays and weekends cannot hold more than a few days in a row; the bound only
    // keeps a table listing every day of the year from hanging the caller.
    for (int guarda = 0; guarda < 366; ++guarda) {
        const int semana = plat::DayOfWeek(dia);  // 1 Sunday .. 7 Saturday
        if (semana != 1 && semana != 7 && !feriados.Feriado(dia)) return dia;
        dia = TDateTime(dia.value + 1);
    }
    // Reached only when 366 days in a row were refused; the date returned is then 366 days after
    // the start and need not be a business day.
    return dia;
}

// Reads FERIADOS on each call; a loop over many dates should load one TFeriados and use the other
// overload.
TDateTime ProximoDiaUtil(plat::db::Connection& conexao, TDateTime data) {
    return ProximoDiaUtil(TFeriados(conexao), data);
}

void CalculaJuros(const std::string& situacao, const std::string& codEmpresa, const std::string& tipoDocto,
                  const std::string& codCliente, const std::string& codDocto, TResultadoJuros& resultado,
                  plat::db::Connection& conexao, double saldo, TDateTime dataTrabalho, TDateTime vencimento,
                  const TFeriados* feriados, const double* ultimaParcial) {
    // Cleared first so that the early return below hands back zeros and not the values of an
    // earlier document.
    resultado = {};
    const TParametrosJuros& p = RegParamJuros;
    // With neither interest nor fine configured the result is zero whatever the dates, so the
    // reads of FERIADOS and MOVIREC are spared.
    if (p.TaxaJuros == 0 && p.JurosVmDolar == 0) {
        UltimoCalculoJuros = resultado;
        return;
    }
    // Declared outside the if because feriados may point to it until the end of the function.
    TFeriados proprios;
    if (!feriados) {
        proprios.Carrega(conexao);
        feriados = &proprios;
    }
    // Last day without charge: the due date moves to a business day, the grace days are added, and
    // the sum moves again. Due on a Saturday with 2 grace days and no holidays gives Monday, then
    // Wednesday.
    const double carencia = Dia(ProximoDiaUtil(
        *feriados, TDateTime(Dia(ProximoDiaUtil(*feriados, vencimento)) + std::trunc(p.CarenciaJuros))));
    const double trabalho = Dia(dataTrabalho);
    double dias = 0;
    if (situacao == "3" && p.TipoDiasJuros == "1") {
        if (trabalho >= carencia && ultimaParcial) {
            double desde = std::floor(*ultimaParcial);
            if (desde > 0) {
                // A payment made within the grace period does not start the count earlier than the
                // end of that period.
                if (desde < carencia) desde = carencia;
                if (desde < trabalho) dias = trabalho - desde;
            }
        } else if (trabalho >= carencia) {
            plat::db::Query q(conexao);
            q.SetSQL("SELECT DT_MOVIMENTO FROM MOVIREC WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCTO = :PTIPODOCTO "
                     "AND CODDOCTO = :PCODDOCTO AND CODCLIENTE = :PCODCLIENTE AND TIPOMOV = '05' "
                     "AND COALESCE(ESTORNADO, 'N') <> 'S' ORDER BY DT_MOVIMENTO DESC");
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ParamByName("PTIPODOCTO").AsString(tipoDocto);
            q.ParamByName("PCODDOCTO").AsString(codDocto);
            q.ParamByName("PCODCLIENTE").AsString(codCliente);
            q.Open();
            if (!q.Eof() && !q.FieldByName("DT_MOVIMENTO").IsNull()) {
                double desde = Dia(q.FieldByName("DT_MOVIMENTO").AsDateTime());
                if (desde < carencia) desde = carencia;
                if (desde < trabalho) dias = trabalho - desde;
            }
        }
    } else if (carencia < trabalho) {
        // Once the grace has passed, days count from the original due date, not from the end of
        // the grace. In the Saturday example, Wednesday gives 0 days and Thursday gives 5.
        dias = trabalho - Dia(vencimento);
    }
    resultado.DiasAtraso = static_cast<int>(dias);
    // At 3 percent a month on 1000 for 10 days, compound gives (1.03^(10/30) - 1) * 1000, about
    // 9.90, and simple gives 3 / 30 / 100 * 1000 * 10 = 10.
    if (p.TipoJuros == "C")
        resultado.Juros = (std::pow(std::pow(1 + p.TaxaJuros / 100, 1.0 / 30), dias) - 1) * saldo;
    else
        resultado.Juros = p.TaxaJuros / 30 / 100 * saldo * dias;
    // The fine is a flat share of the balance, charged once however many days have passed.
    if (dias > 0) resultado.Multa = p.JurosVmDolar / 100 * saldo;
    UltimoCalculoJuros = resultado;
}

double ConverteMoeda(plat::db::Connection& conexao, const std::string& origem, const std::string& destino,
                     const std::string& data, double valor) {
    const std::string de = plat::Trim(origem), para = plat::Trim(destino);
    if (de.empty() || para.empty() || de == para) return valor;
    // Each of the two inner calls has "01" on one side, so the recursion stops there. With "M"
    // quotations of 5 for "02" and 4 for "03", 10 of "02" becomes 50 of "01" and then 12.5 of
    // "03".
    if (de != "01" && para != "01")
        return ConverteMoeda(conexao, "01", para, data, ConverteMoeda(conexao, de, "01", data, valor));
    const std::string estrangeira = de == "01" ? para : de;
    TDateTime quando = data.empty() ? DataTrabalho() : plat::StrToDateDef(data, DataTrabalho());
    plat::db::Query q(conexao);
    // The LEFT JOIN keeps a quotation whose currency has no IDENMOE row; its MULTDIV is then null
    // and counts as not "M".
    q.SetSQL("SELECT V.VALOR, I.MULTDIV FROM VLMOEDA V LEFT JOIN IDENMOE I ON I.CODMOEDA = V.CODMOEDA "
             "WHERE V.CODMOEDA = :PCODMOEDA AND V.DATA = :PDATA");
    q.ParamByName("PCODMOEDA").AsString(estrangeira);
    q.ParamByName("PDATA").AsDate(quando);
    q.Open();
    if (q.Eof() || q.FieldByName("VALOR").IsNull()) return valor;
    const double cotacao = q.FieldByName("VALOR").AsFloat();
    const bool multiplica = plat::Trim(Texto(q, "MULTDIV")) == "M";
    // Into "01": "M" multiplies; out of "01" the inverse.
    const bool paraLocal = para == "01";
    // Equal flags multiply. At a quotation of 5, "M" turns 10 foreign into 50 and 50 back into 10;
    // without "M", 10 foreign becomes 2 and 2 becomes 10 again.
    if (multiplica == paraLocal) return valor * cotacao;
    return TFuncoes::divide(valor, cotacao);
}

std::string DescricaoTipoMovimento(const std::string& tipo) {
    static const char* const nomes[] = {"Devolucao     ", "Entrada Docto.", "Transferencia ", "Protesto      ",
                                        "Liq. Total    ", "Liq. Parcial  ", "Prorrogacao   ", "Cancelamento  ",
                                        "Estorno Liq.  ", "Devolução     "};
    // The second digit is the index, so the order of the names is fixed: "05" picks "Liq.
    // Parcial". Names are padded to 14 characters, which a comparison has to allow for.
    if (tipo.size() == 2 && tipo[0] == '0' && tipo[1] >= '0' && tipo[1] <= '9') return nomes[tipo[1] - '0'];
    return "Indefinido ???";
}

std::string DebitoCreditoTipoMovimento(const std::string& tipo) {
    if (tipo == "00" || tipo == "04" || tipo == "05" || tipo == "07") return "C";
    if (tipo == "01" || tipo == "06" || tipo == "08") return "D";
    // Types such as "02", "03" and "09", and unknown ones, give one blank and not an empty string.
    return " ";
}

TDateTime DataTrabalho() {
    TDateTime d;
    if (!DataTrabalhoTexto.empty() && plat::TryStrToDate(DataTrabalhoTexto, d)) return d;
    return plat::Date();
}
