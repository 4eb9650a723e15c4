#pragma once
// The shared routines that post cash-book (MOVIMEN) and bank (MOVIBAN) movements, write audit
// rows, and locate receivables, their movements and bank movements. Every value is bound; dates
// travel as dates.
#include <string>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; class Query; }

// The word an audit row stores for an action letter ("I" "Inclusão" ... "X" "Erro na Gravação");
// empty for any other letter.
std::string PalavraAcaoMovLog(const std::string& letra);

// One MOVLOG row whatever PARACAD.UsarLog says: the table upper-cased, the key, the action's word,
// the logged user, the server's time stamp, the time "hh:nn:ss", the calling program, the note.
void GravaMovLogBDE(plat::db::Connection& conexao, const std::string& tabela, const std::string& chave,
                    const std::string& acao, const std::string& observacao);

// One MOVIMEN row when the branch's balance (SALDOST) exists, with an audit row when PARACAD.UsarLog
// is "S"; otherwise the warning "Saldo desta empresa não foi inicializado!\rEste movimento não será
// realizado!" and false.
bool LancaMoviMen(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime dtMovimento,
                  const std::string& contaCx, const std::string& historico, const std::string& numOrd,
                  const std::string& dc, const std::string& numDocOrig, const std::string& lancAvulso, double valor,
                  const std::string& codEmpresaDespesa, const std::string& simulado, const std::string& centroCusto);

// The cash book's refusal of an entry not dated after the logged branch's opening balance: a caller
// that took the date from outside can say where it came from.
class EDataAntesDoSaldo : public plat::Exception {
public:
    using plat::Exception::Exception;
};

// As the settlement posts its cash movement: a 0 date is the work date; the branch's balance must
// exist (warning "Saldo desta empresa não foi inicializado!\rO movimento de caixa não será
// realizado!", false) and the logged branch's opening balance must be dated before the movement
// (raises EDataAntesDoSaldo "A data do lançamento do caixa deve ser maior que a data de inicio do saldo da
// filial (" + date + ")."); the audit row (key cut to 60) when PARACAD.UsarLog is "S".
bool GravaMoviMen(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime dtMovimento,
                  const std::string& contaCx, double valor, const std::string& codTurno,
                  const std::string& codEmpresaDespesa, const std::string& simulado, const std::string& centroCusto,
                  const std::string& lancAvulso, const std::string& numDocOrig, const std::string& dc,
                  const std::string& numOrd, const std::string& historico);

// One MOVIBAN row.
struct TMoviBan {
    std::string CodEmpresa, CodBanco, CodAgen, Conta;
    TDateTime DataMov;  // 0: the work date
    std::string NumOrd, TipoLanc, NumDoc, DC;
    double ValorMov = 0;
    std::string Conciliado, LancAvulso, CodMoeda, CC, NumBord, NumOrd2, NumDocOrig;
    std::string CtContab;  // stored only when it is a number
    std::string Historico;
    TDateTime DataHora;
    std::string CentroCusto, CodEmpresaOrigem, RotinaDeOrigem;
};
// LancaMoviBan: CtContab 0 when empty, the branch given as origin. GravaMoviBan: CtContab left
// empty when not a number, the logged branch as origin. Database errors pass on.
void LancaMoviBan(plat::db::Connection& conexao, const TMoviBan& m);
void GravaMoviBan(plat::db::Connection& conexao, const TMoviBan& m);

// Locators: the query is rewritten with one bound equality per non-empty filter (joined by AND),
// opened, and true when it stands on a row. A 0 date is no filter.
bool LocalizaDocuRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                     const std::string& tipoDocto, const std::string& codDocto, const std::string& nossoNumero,
                     TDateTime dtEmissao, const std::string& numDocOrig);
bool LocalizaMoviRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                     const std::string& tipoDocto, const std::string& codDocto, const std::string& tipoMov,
                     TDateTime dtMovimento, const std::string& numOrd);
// Bank, agency and account always bound; any failure answers false.
bool LocalizaMoviBan(plat::db::Query& q, const std::string& codEmpresa, const std::string& codBanco,
                     const std::string& numDoc, const std::string& tipoLanc, const std::string& numOrd,
                     TDateTime dataMov, const std::string& conta, const std::string& codAgen);
// "SELECT * FROM DOCUREC" with a condition per non-empty argument (type "FT": the document as a
// LIKE "%doc%"), opened.
void AbreDocuRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                 const std::string& nossoNumero, TDateTime dtEmissao, const std::string& codDocto,
                 const std::string& tipoDocto);
// "Select * From MoviRec" with a condition per non-empty argument, opened.
void AbreMoviRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                 const std::string& numOrd, TDateTime dtMovimento, const std::string& tipoMov,
                 const std::string& codDocto, const std::string& tipoDocto);

// Text routines of the receivables screens.
std::string CopiaDireita(const std::string& texto, int largura);
std::string CompletaEspacos(const std::string& texto, int largura);
std::string CentralizaTexto(const std::string& texto, int largura);
std::string SomenteNumerosVirgula(const std::string& texto);
std::string CapitalizaPalavras(const std::string& texto);
// The text without the thousands separator, read as a number; empty is 0; raises the conversion error.
double ConverteValor(const std::string& texto);
// "Atenção a Tabela X está sem o seguinte campo -> Y" from a database message naming a missing field.
std::string MensagemCampoInexistente(const std::string& mensagem);
// "dd/mm/yyyy..." as "mm/dd/yyyy...".
std::string DataAmericana(const std::string& data);
std::string NomeDoMes(int mes);
std::string MesPorExtenso(const std::string& mes);
