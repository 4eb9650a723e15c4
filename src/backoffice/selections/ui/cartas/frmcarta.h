#pragma once
// TFFRmCarta: the text-mode letters of the customer selection. One letter per chosen customer,
// made from a stored letter (CADCARTA.CARTA and RODAPE) whose "$" markers are merged with the
// customer, its credit record and, for collection letters, its chosen documents with their
// charges and totals; each letter starts a page of a B4 report; on request each letter is also
// e-mailed to the customer. The selection owns the data: it hands in a copy of its documents grid.
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/report/report.h"

namespace plat::db { class Connection; }

class TFFRmCarta {
public:
    // Rows of the documents grid, [row][column]; row 0 the titles; the document's situation and
    // company code kept after the visible columns (column count + 1 and + 2).
    using TGrade = std::vector<std::vector<std::string>>;

    // Loads the interest settings into RegParamJuros and reads PARAREC.TAXAJUROS.
    explicit TFFRmCarta(plat::db::Connection& conexao);

    // What the selection sets before a run.
    TGrade Grade;
    int UltimaLinha = 0;             // last data row to print
    bool Cobranca = false;           // collection letters: the customer code is column 2's first 8 characters
    bool EnviarEmail = false;        // "Enviar cartas por e-mail"
    int ColunasVisiveis = 8;         // where the hidden situation and company cells start
    std::string MemoCarta;           // the letter body (CADCARTA.CARTA), lines split at line ends
    std::string MemoRodape;          // the footer (CADCARTA.RODAPE)
    std::string CorpoEmail;          // the text sent before each e-mailed letter
    TDateTime DataAtual;             // "$DATAATUAL" (today by default)

    // Set by a run: some letter could not be e-mailed (no address or a failed send).
    bool EmailNaoEnviado = false;

    // One printed letter: the customer and its lines (body, then footer).
    struct TCartaImpressa {
        std::string CodCliente;
        std::vector<std::string> Linhas;
        std::vector<std::string> Rodape;
    };
    // Walks the chosen rows and makes every letter (e-mailing them when asked).
    std::vector<TCartaImpressa> Executa();
    // The letters laid out as the B4 report, one letter from a new page.
    plat::report::DisplayList Monta(const std::vector<TCartaImpressa>& cartas) const;
    // Runs and previews ("V") or prints the report through Saida.
    void Visualiza();
    void Imprime();
    // Where the report goes (preview true: the preview window; else the default printer).
    static std::function<void(const plat::report::DisplayList&, bool preview)>& Saida();

    // "$TIPODOCCLIENTE": the credit record's document kind (1 to 6); "" for anything else.
    static std::string TipoDocumentoCliente(const std::string& codigo);
    // The letter's e-mail text: the body, a line break and the letter's lines, HTML-escaped, then
    // carriage returns as "<br>" and line feeds as "&nbsp;".
    static std::string TextoEmail(const std::string& corpo, const std::vector<std::string>& linhas);

private:
    struct TDadosCliente;
    std::string Celula(int coluna, int linha) const;
    std::string CodigoDaLinha(int linha) const;
    bool LeCliente(const std::string& codigo, TDadosCliente& cliente);
    void PTrocaString(const std::string& codigo, const std::string& armazenada, std::string& linha,
                      const TDadosCliente& cliente);
    void TrocaCliente(std::string& linha, const TDadosCliente& cliente) const;

    plat::db::Connection& conexao_;
    double taxaJuros_ = 0;
    double totValor_ = 0, totJuros_ = 0, totNovo_ = 0;
    bool cartaFeita_ = false;
};
