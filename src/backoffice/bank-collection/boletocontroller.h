#pragma once
// The online slip queries: the one controller of the process turns a PARAMREM row and the logged
// branch into a configured slip client (beneficiary, collection type, credentials, environment),
// checks the credentials the bank's service needs and asks it for the slips settled in a period.
// The client speaks our generic collection REST form (docs/COLLECTION.md): a client-credentials
// token, then pages of settled slips with a continuation index. Real bank protocols are not built.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

class TParamrem;

enum class TACBrTipoCobranca {
    cobNenhum, cobBancoDoBrasil, cobBancoDoBrasilAPI, cobBancoDaAmazonia, cobBancoDoNordeste, cobBanestes,
    cobBancoAlfa, cobSantander, cobBanrisul, cobBanese, cobBRB, cobBancoInter, cobUniprimeNortePR, cobBancoCECRED,
    cobUnicredRS, cobCrediSIS, cobUniprime, cobCaixaEconomica, cobBancoCresol, cobUnicredES, cobBancoPefisa,
    cobBTGPactual, cobBancoOriginal, cobBS2, cobBancoFibra, cobBradesco, cobBancoABCBrasil, cobBancoQITechSCD,
    cobBancoC6, cobItau, cobBancoMercantil, cobHSBC, cobBancoSafra, cobBancoUY3, cobBancoIndustrialBrasil,
    cobBancoRendimento, cobBancoSofisaItau, cobBancoPine, cobBancoVotorantim, cobDaycoval, cobCitiBank, cobSicred,
    cobBancoob
};

enum class TACBrCaracTitulo {
    tcSimples, tcVinculada, tcCaucionada, tcDescontada, tcVendor, tcDireta, tcSimplesRapComReg,
    tcCaucionadaRapComReg, tcDiretaEspecial
};

// One settled slip from the service.
class TRetornoACBrParseJix {
public:
    std::string NossoNumero;
    TDateTime DataRegistro;
    TDateTime DataVencimento;
    double ValorDocumento = 0;
    std::string EstadoTitulo;
    TDateTime DataMovimento;
    TDateTime DataCredito;
    long double ValorAtual = 0;
    double ValorPago = 0;
};

// A status the return run settles: its text, in capitals, contains "LIQUIDADO" ("LIQUIDADO
// PARCIALMENTE" does, "ADO" does not). Such a slip must bring its our-number, its paid amount (money,
// respostabanco.h), movement and credit dates.
bool EstadoLiquidado(const std::string& estado);

class TColRetACBrParseJix {
public:
    TRetornoACBrParseJix* Add();
    TRetornoACBrParseJix* Items(int indice) const { return itens_.at(static_cast<size_t>(indice)).get(); }
    int Count() const { return static_cast<int>(itens_.size()); }

private:
    std::vector<std::unique_ptr<TRetornoACBrParseJix>> itens_;
};

// What the slip client is set to. The print settings are kept as given; nothing prints here.
struct TConfiguracaoBoleto {
    // printer (inert)
    std::string DirLogo;
    std::string LayOut;  // "lPadrao" or "lCarne"
    int NovaEscala = 0;
    int MargemInferior = 0, MargemSuperior = 0, MargemDireita = 0, MargemEsquerda = 0;
    bool AlterarEscalaPadrao = false;
    // bank
    TACBrTipoCobranca TipoCobranca = TACBrTipoCobranca::cobNenhum;
    std::string LocalPagamento;
    std::string LayoutRemessa;  // "c240" or "c400"
    // beneficiary
    std::string Agencia, AgenciaDigito, Conta, ContaDigito, Convenio, Modalidade;
    TACBrCaracTitulo CaracTitulo = TACBrCaracTitulo::tcSimples;
    std::string TipoInscricao;  // "pJuridica" or "pFisica"
    std::string CNPJCPF, Nome, FantasiaCedente, Logradouro, NumeroRes, Complemento, Bairro, Cidade, UF, CEP, Telefone;
    std::string ClientSecret, ClientID, KeyUser;  // never logged
    bool IndicadorPix = false;
    std::string Scope;
    // web service
    bool UseCertificateHTTP = false;
    int TimeOut = 0;  // 0: the client's default
    bool Homologacao = false;
};

class TACBrBoletoController {
public:
    static TACBrBoletoController& get();
    // Tests: forgets the controller.
    static void ResetInstance();

    // Reads the parameters, validates them and sets the client up from a fresh state.
    bool configurar(const std::string& codEmpresa, const std::string& codBanco, const std::string& agencia,
                    const std::string& conta, const std::string& modalidade, const std::string& convenio, int layout);
    // The slips settled in the period (movement dates). A refused first page answers nothing, its
    // rows in the generic inconsistency list, shown once; a page that fails after good ones, or a
    // slip that fails its checks (docs/COLLECTION.md), raises: nothing of a refused query is given.
    std::unique_ptr<TColRetACBrParseJix> consultarBoletos(TDateTime dataInicial, TDateTime dataFinal);

    bool validarConfiguracao();
    std::string retornaScope() const;
    TACBrTipoCobranca retornaTipoCobranca(const std::string& codBanco) const;
    static TACBrCaracTitulo retornaCaracTitulo(int tipoCarteira);
    static std::string retornaMensagemHTTP(int status);

    const TConfiguracaoBoleto* Configuracao() const { return config_.get(); }
    const TParamrem* Parametros() const { return paramrem_.get(); }

    // Where the service answers: "Cobranca.ini" beside the program, [WEBSERVICE] URL and
    // URLHOMOLOGACAO; a value given here takes their place (tests, the demo).
    static void DefineUrlBase(const std::string& url);
    // Tests: a CA bundle for a stand-in's certificate.
    static void DefineArquivoCA(const std::string& arquivo);

    ~TACBrBoletoController();

private:
    TACBrBoletoController();
    std::unique_ptr<TParamrem> paramrem_;
    std::unique_ptr<TConfiguracaoBoleto> config_;
};
