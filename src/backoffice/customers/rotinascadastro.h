#pragma once
// Shared routines of the core program that the customer registry uses: program-wide switches,
// phone and number texts, the accounting-integration rows, the offline-integration test, the
// electronic-document tests and the training-video address.
#include <string>
#include <utility>
#include <vector>

#include "platform/variant/variant.h"

namespace plat::db { class Connection; }
class ICampoEditavel;

// Accounting-integration rows (MVINTEG); nothing in the core program turns it on.
extern bool UsaMvInteg;
// Accounting accounts per branch (COMPCLIENTE); nothing in the core program turns it on.
extern bool UsaContaPorFilial;
// The session's NFC-e switch and service-order flag (off unless the program turns them on).
extern bool SessaoUtilizaNFCe;
extern bool SessaoUtilizaOS;
// The program's offline option, the default of TTratamentoOffline.
extern bool OpcaoOfflinePrograma;

// One row of a table as the screens save it: column name (upper case) and value, in order.
class TLinhaTabela {
public:
    void Define(const std::string& coluna, const plat::Variant& valor);
    // Null when the row has no such column.
    plat::Variant Valor(const std::string& coluna) const;
    std::string Texto(const std::string& coluna) const { return Valor(coluna).AsString(); }
    bool Tem(const std::string& coluna) const;
    bool Vazia() const { return colunas_.empty(); }
    const std::vector<std::pair<std::string, plat::Variant>>& Colunas() const { return colunas_; }

private:
    std::vector<std::pair<std::string, plat::Variant>> colunas_;
};

// The digits of the trimmed text, in order.
std::string ApenasDigitos(const std::string& texto);
// The phone as shown: its first 16 characters, digits only, as (DD)NNNN-NNNN, (DD)NNNNN-NNNN or
// NNNN-NNNN / NNNNN-NNNN; numbers beginning with 0800, 0500 or 0300 are left as they are.
std::string FormataTelefone(const std::string& texto);

// Customer checks: one client keeps its own e-mail rule, named by "Mirvano.ini" [CLIENTE]
// REGRAEMAIL (compared with the configured company name; nobody by default).
bool EmpresaComRegraEmailPropria();
// That rule's warnings for a typed address (lower case with an "@"); it never refuses.
std::vector<std::string> AvisosEmailRegraPropria(const std::string& texto);
// The number with the decimals, left-padded with zeros to the width.
std::string FormataNumero(int largura, int decimais, double valor);

// Writes the accounting-integration rows of the row into MVINTEG (one per column: date, action,
// table, alias, key, column name and value). "Chave inválida para o MvInteg" for an empty key;
// "O componente TQuery " + name + " está vazio!" for an empty row outside a deletion.
void GeraMvIntegDataSet(const std::string& tabela, const std::string& chave, const std::string& acao,
                        const TLinhaTabela& registro, const std::string& nomeDataSet, plat::db::Connection& conexao);

// NFC-e in use: PARANFCE with CODEMPRESA, the logged branch's row with a TIPOAMBIENTE, and the
// session's NFC-e switch on.
bool UtilizaNFCe(plat::db::Connection& conexao);
// REDF in use: PARANF has UTILIZAREDF, it is "S" and the logged branch's state is "SP".
bool UtilizaREDF(plat::db::Connection& conexao);
// The training-video address of a screen (VIDEOS_TREINAMENTO.URL_VIDEO by NOME_FORM); empty when none.
std::string RetornaUrlVideo(plat::db::Connection& conexao, const std::string& rotina);
// True when the table exists and has the column.
bool ExisteColuna(plat::db::Connection& conexao, const std::string& tabela, const std::string& coluna);

// The offline integration with the web edition.
class TTratamentoOffline {
public:
    explicit TTratamentoOffline(plat::db::Connection& conexao, bool opcaoOffline = OpcaoOfflinePrograma);
    // The web-service integration flag of PARAWEB off, the offline option on and PARAWEB readable.
    bool verificaModoOffline();
    // PARAWEB.CLIENTESERVIDOR is "SERVIDOR".
    bool ehServidor();

private:
    plat::db::Connection& conexao_;
    bool opcao_;
};

// A typed dd/mm/yyyy text completed: a missing month or year takes the current one, two-digit
// years are widened (below 50 in this century), single digits zero-filled.
std::string CompletaData(const std::string& texto);
// Completes the typed date and rewrites it as dd/mm/yyyy; true when it is a valid date. The empty
// mask "  /  /    " passes only when blanks are allowed; otherwise nome + " não pode ficar em
// branco." (caption "Alerta"); an invalid date gives nome + " inválida.  ". The field is focused
// on refusal.
bool ValidaData(ICampoEditavel& campo, const std::string& nome, bool permiteBranco);
// The period check of the screens, run when one of the two edits is left ("Ini" or "Fim"). The
// edit being left must hold a date (nome + " não pode ficar em branco." / nome + " inválida."); the
// other one, when typed, must too; both are completed and rewritten as dd/mm/yyyy. A start after
// the end is refused as nomeInicio + " não pode ser maior que " + nomeFim leaving the start, and
// nomeFim + " não pode ser menor que " + nomeInicio leaving the end. Warnings are titled "Alerta"
// and the failing edit takes the focus. The flag is accepted for the callers' sake.
bool ValidaPeriodo(ICampoEditavel& inicio, ICampoEditavel& fim, const std::string& nomeInicio, bool flag,
                   const std::string& lado, const std::string& nomeFim);
