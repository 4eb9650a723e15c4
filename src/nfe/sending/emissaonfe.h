#pragma once
// The settings of one NF-e issuing run and the sending screen the run reports to. The settings are
// process-wide (TClassGerarXmlNfe::Configuracao()) and filled afresh for the branch at the start of
// every run, so no value of an earlier branch survives; two runs must never overlap in a process.
#include <string>

struct TConfiguracaoEmissaoNFe {
    std::string VersaoLayout;        // PARANFE VersaoLayout
    std::string VersaoAplicacao;     // PARANFE Versaoapl
    std::string UFWS;                // web-service state group (the SVC group on that route)
    std::string DiretorioXML;        // the invoice folder as stored
    std::string TipoAmbiente;        // "1" production, "2" homologation
    std::string CaminhoAssinador;    // the signer beside the executable
    std::string URLWebService;       // the last address looked up
    bool EnvioSincronoAtivo = false; // PARANFE UsaEnvioSincrono = 1; cleared when a lot was only received
    bool EnvioSVCAtivo = false;      // lives for one transmission
    bool FlagExecucao = false;       // the run flag of the issuing
    std::string RetornoStatusLote;   // classified result of the last lot-result poll
    bool IncluirMensagemSEFAZ = false;

    // Read for the run only.
    std::string Log;
    std::string Contingencia;
    std::string VersaoProcLoteXML;
    std::string VersaoEnviLoteXML;
    std::string VersaoDadosCabecXML;
    std::string VersaoCabecXML;
};

// What the engine needs of the NF-e sending screen: the screens implement it, tests record it.
class TfEnviarNFE {
public:
    virtual ~TfEnviarNFE() = default;
    // Shows the screen without blocking, with the text (countdowns pass true).
    virtual void MostraProgresso(const std::string& texto, bool contagem) = 0;
    // The text in the message label; pending window messages are processed.
    virtual void MostraMensagem(const std::string& texto) = 0;
    virtual void SetNumNF(const std::string& numero) = 0;
    virtual void SetSerie(const std::string& serie) = 0;
    // "C", "N", "S" or "D".
    virtual void SetRetorno(const std::string& retorno) = 0;
    // True once the user asked to stop.
    virtual bool VerificaParada() = 0;
    // True when the message holds one of the friendly texts of MENSAGENSNFE.
    virtual bool VerificaMensagemAmigavel(const std::string& mensagem) = 0;
};

// The open sending screen, or none. The EPEC run asks the factory for one when none is open.
TfEnviarNFE* fEnviarNFE();
void DefineEnviarNFE(TfEnviarNFE* tela);
using FabricaEnviarNFE = TfEnviarNFE* (*)();
void DefineFabricaEnviarNFE(FabricaEnviarNFE fabrica);
// The open screen, else one made by the factory (none without a factory).
TfEnviarNFE* CriaEnviarNFE();
