#pragma once
// Interest and fine of an open receivable, the business days they are counted from, the currency
// conversion of a balance and the names of receivable movement types: the receivables routines
// the customer history and the settlement screens share.
#include <set>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

// The interest settings of PARAREC.
struct TParametrosJuros {
    std::string TipoDiasJuros;  // "1": a partly paid document is counted from its last payment
    double TaxaJuros = 0;       // monthly, percent
    double CarenciaJuros = 0;   // grace days (whole part)
    double JurosVmDolar = 0;    // fine, percent
    std::string TipoJuros;      // "C" compound, else simple over 30-day months
    std::string UsarDtMov;
    std::string SugereJuros;
};

// The program-wide copy the interest routine reads (callers copy CarregaParametrosJuros into it).
extern TParametrosJuros RegParamJuros;

// The seven columns of the first PARAREC row; all empty or 0 without a row.
TParametrosJuros CarregaParametrosJuros(plat::db::Connection& conexao);

// What one computation gives; the last one is also kept in UltimoCalculoJuros.
struct TResultadoJuros {
    double Juros = 0;
    double Multa = 0;
    int DiasAtraso = 0;
};
extern TResultadoJuros UltimoCalculoJuros;

// The holidays of FERIADOS ("dd/mm", the same every year), read once and asked many times.
class TFeriados {
public:
    TFeriados() = default;
    explicit TFeriados(plat::db::Connection& conexao) { Carrega(conexao); }
    void Carrega(plat::db::Connection& conexao);
    bool Feriado(TDateTime data) const;

private:
    std::set<int> dias_;  // month * 32 + day
};

// The date itself or the next day that is neither Saturday, Sunday nor a holiday.
TDateTime ProximoDiaUtil(const TFeriados& feriados, TDateTime data);
TDateTime ProximoDiaUtil(plat::db::Connection& conexao, TDateTime data);

// Interest, fine and days late of a document's open balance at the work date, with RegParamJuros.
// The last partial payment (type "05", not reversed) is read only for a partly paid document
// ("3") when TipoDiasJuros is "1". `feriados` spares a read of FERIADOS per document and
// `ultimaParcial` (the date of that payment, 0 for none) the read of MOVIREC.
void CalculaJuros(const std::string& situacao, const std::string& codEmpresa, const std::string& tipoDocto,
                  const std::string& codCliente, const std::string& codDocto, TResultadoJuros& resultado,
                  plat::db::Connection& conexao, double saldo, TDateTime dataTrabalho, TDateTime vencimento,
                  const TFeriados* feriados = nullptr, const double* ultimaParcial = nullptr);

// The value in the target currency: unchanged when the codes are equal or either is empty;
// two codes other than "01" convert through "01". The quotation is VLMOEDA's of that date (an
// empty date text is the work date); IDENMOE.MULTDIV "M" multiplies into "01", otherwise the
// value is divided. A currency without quotation keeps the value.
double ConverteMoeda(plat::db::Connection& conexao, const std::string& origem, const std::string& destino,
                     const std::string& data, double valor);

// Names and debit/credit letters of receivable movement types ("00" ... "09").
std::string DescricaoTipoMovimento(const std::string& tipo);
std::string DebitoCreditoTipoMovimento(const std::string& tipo);

// The work date of the run (DataTrabalhoTexto), today when it is empty or unreadable.
TDateTime DataTrabalho();
