#pragma once
// Loading a text report's settings (RELATORP, RLPADRAO) into its printer and beginning it, and the
// process-wide choices of the print prompt and of the print-settings form it reads.
#include <optional>
#include <string>

#include "search-print/printer/printfast.h"

namespace plat::db {
class Connection;
class TSimpleDataSet;
} // namespace plat::db

// What the print prompt ("Você Deseja?") leaves for the report screens.
struct TEscolhaTelaImp {
    std::string acao = "C";          // "V" preview, "I" print, "C" cancel
    bool todasPaginas = true;        // "&Todas", or "Pá&ginas:" without text
    std::string paginas;             // the text typed with "Pá&ginas:"
    bool salvarArquivo = false;      // "&Salvar Arquivo p/ imprimir posteriormente"
    std::string arquivoSalvar;
    bool imprimirArquivo = false;    // "Im&primir um Arquivo já salvo"
    std::string arquivoImprimir;
};
TEscolhaTelaImp& EscolhaTelaImp();

// One report's settings, as a RELATORP or RLPADRAO row or the print-settings form leaves them.
struct TConfigRelatorio {
    int tamanhoForm = 66;
    int linhasCabecalho = 0;
    int linhasRodape = 0;
    std::string porta;
    std::string compressao;  // "pCompr20", "pCompr175", "pElite12" or another text
    std::string negrito, expandido, xlP;  // "V" (or "True" from the settings form) sets it
    std::string impressora;               // "pfEpson9pinos" ...
    std::string estiloWindows, paisagem;
    bool daRelatorp = false;              // the font and zoom columns count
    int tamFonteWin = 0, zoom = 0;
    std::string nomeFonte, estiloFonte;
};

// The print-settings form ("Configurar Impressão") hands its values over here; the next
// ConfiguraImpressora takes them once.
std::optional<TConfigRelatorio>& ValoresConfigImp();

// The print-settings form ("Configurar Impressão") as the printer sees it: the values it hands
// over and the Windows-view flag it sets when it loads a row.
class TConfigImp {
public:
    static void EntregaValores(const TConfigRelatorio& valores) { ValoresConfigImp() = valores; }
    static void LinhaCarregada(const std::string& estiloWindows);
};

// The workstation's configuration code: "Mirvano.ini" [IMPRESSAO] CONFIGLOCAL, default the
// computer's name.
std::string ConfigLocalAtual();

// True when PARAFAT has the column USARPREVIEWFASTREPORT and its value is "S".
bool UsarPreviewFastReport(plat::db::Connection& conexao);

bool ConfiguraImpressora(TPrintFast& impressora, const std::string& nomeForm, plat::db::TSimpleDataSet& relatorP,
                         plat::db::TSimpleDataSet& rlPadrao, const std::string& codigoRelatorio, int qtdeLinhas);

// Stores the preview's font and zoom under the report's key in RELATORP (a new row gets
// NUMERORELATORIO "0"), in transaction `idTransacao` of the connection, started here unless one
// is active. A failure shows "Ocorreu um erro ao tentar salvar as configurações de impressão:"
// with the cause and rolls back; false then.
bool GravaConfiguracaoImpressao(plat::db::Connection& conexao, int idTransacao, const std::string& sistema,
                                const std::string& opcaoMenu, const std::string& configLocal, int zoom, int tamanho,
                                TFontStyles estilo, const std::string& nomeFonte);
