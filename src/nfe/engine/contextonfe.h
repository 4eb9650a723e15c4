#pragma once
// What one NF-e build shares between its groups, and the settings of the issuing run that
// starts builds. A context is made fresh for every document: nothing of one build reaches the
// next, so the groups never read a value left by an earlier invoice.
#include <functional>
#include <string>

namespace plat::db { class Connection; }

// Settings the issuing run reads from PARANFE before it builds; the builders only read them.
struct TConfiguracaoNFe {
    std::string TipoAmbiente;     // tpAmb
    std::string VersaoAplicacao;  // verProc
    std::string VersaoLayout;     // versao of infNFe ("4.00", "3.10")
    std::string DiretorioXML;     // the invoice folder
    // Set by the issuing run while a run is under way (payment indicator of layout 3.10).
    bool FlagExecucao = false;
    // The NF-e log's INFO writer; the issuing run points it at its log, tests record the lines.
    std::function<void(const std::string&)> Log;
};

// The operation flags read once per document from CDOPERC.
struct TPerfilOperacaoNFe {
    bool NotaRessarcimentoST = false;
    int ApuracaoICMSST = 0;  // 0, 1 or 2
    int AjusteICMSST = 0;
    bool NotaRestituicaoST = false;
    bool NotaCreditoICMS = false;
    bool NotaAnulacaoFrete = false;
    int NotaComplementoValor = 0;
    bool NotaComplementoDifal = false;
    bool NotaComplementoFCP = false;
};

struct TContextoNFe {
    explicit TContextoNFe(const TConfiguracaoNFe& configuracao) : Configuracao(configuracao) {}

    const TConfiguracaoNFe& Configuracao;
    TPerfilOperacaoNFe Operacao;

    std::string FinalidadeNFe;
    std::string UFDestinatario;
    std::string IndIEDestinatario;
    std::string NumNFOrigCompl;
    std::string SerieNFOrigem;
    bool NotaEstornoCredito = false;
    bool NotaApropriacaoCredito = false;
    int FormaPgtoOutros = 0;
    bool UsaFormaDePagamento = false;
    bool DuplicatasGeradas = false;
    double ValorTotalNFe = 0;
    // A consumer note (model 65): the till's closing pays it exactly; nothing is made up to cover
    // a difference, and a note without payment does not exist.
    bool NotaConsumidor = false;
    double TotalICMSOPItens = 0;
    double TotalServicosPedido = 0;
    double TotalFCPSTRetItens = 0;
    double TotalFCPItens = 0;
    // Export kind of the operation (CDOPERC.OPERACAOEXPORTACAO), read by ide and the frame.
    int TipoExportacao = 0;

    void Log(const std::string& linha) const {
        if (Configuracao.Log) Configuracao.Log(linha);
    }
};
