#pragma once
// The exchange's printouts without a window: the voucher's data (header row and the receivables
// its abatement settled) read apart from the layout, the 70 mm roll voucher, and the two item
// lists ("RELATÓRIO DE TROCA" on A4 landscape, the half sheet on A4 portrait with signatures).
#include <string>

#include "platform/data/rowset.h"
#include "platform/report/report.h"

namespace plat::db { class Connection; }
class TTroca_cab;

// "Janeiro" .. "Dezembro"; empty for any other number.
std::string NomeMes(int mes);

struct TDadosComprovante {
    plat::RowSet cdsCompTroca;      // one row
    plat::RowSet cdsDocAbatimento;  // the settled receivables
    bool MostraSaidaCaixa = false;
    bool MostraAbatimento = false;
    bool Reimpressao = false;
    std::string GeraCredito;  // "Sim" / "Não"
    plat::RowSet Impressas;   // the voucher's printed lines, read while the report is rendered
};

// Reads what the voucher shows. The branch is read by its code (the session's branch is never
// switched). `semDocOrigem`: some line has no origin document.
void PreparaComprovante(plat::db::Connection& conexao, const TTroca_cab& troca, const std::string& mascaraValor,
                        bool semDocOrigem, bool gerouCredito, TDadosComprovante& dados);

// The roll voucher over the lines (`linhas`: Codprod, Descricao, Codgrade, Descgrade, Qtdetroca,
// Unidade, Documentoorig, Tipodoctoorig).
plat::report::Report MontaComprovante(TDadosComprovante& dados, plat::RowSet& linhas);

// The variables of both lists.
struct TVariaveisListagem {
    std::string DataHora, Versao, Usuario, Filial, ClienteCredito, DataTroca, IdTroca, TotalTrocas, GeraCredito,
        UsuarioTroca;
};
// "code - name" of the branch, read by its code.
std::string FilialListagem(plat::db::Connection& conexao, const std::string& codEmpresa);
// The serial and batch rows of the lines' complements.
void MontaSeriesLotes(plat::RowSet& complementos, plat::RowSet& series, plat::RowSet& lotes);
// One list over the exchange's lines (fields of the entry screen's line table).
// `impressas` receives the printed lines and must outlive the rendering.
plat::report::Report MontaListagem(const TVariaveisListagem& v, plat::RowSet& linhas, plat::RowSet& series,
                                   plat::RowSet& lotes, bool meiaFolha, plat::RowSet& impressas);
