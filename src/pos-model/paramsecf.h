#pragma once
// The point-of-sale settings: one process-wide object read from the INI files beside the
// executable when it is created, completed by the data module from the parameter tables.
// Values marked "coded" in the INI files are held decoded. Nobody writes the files back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pos-model/aliquota.h"

class TParamsEcf {
public:
    TParamsEcf();   // sets the initial values and reads the INI files
    ~TParamsEcf();
    TParamsEcf(const TParamsEcf&) = delete;
    TParamsEcf& operator=(const TParamsEcf&) = delete;

    // [GTSERIAL] SERIAL of "GTSerial.Ini" (default "0"), decoded and trimmed.
    std::string LerSerialGT() const;
    bool ImpressaoReduzida() const { return ImpressaoReduzidaNFCe == "S"; }
    bool ImpressaoCentralizada() const { return ImpressaoCentralizadaNFCe == "S"; }
    bool ImportaAlgumDocumento() const;
    std::string GetNomeOperadora() const;
    void SetClienteAv(const std::string& codigo);
    void SetTipoConciliador(int tipo) { TipoConciliador = tipo; }

    // ---- Mode -------------------------------------------------------------------------------
    bool Checkout = false;            // "MirvanoCheckout.ini" was found
    std::string TipoBase;             // [CONEXAO] DATABASE, "FIREBIRD" by default
    bool UsaNFCe = false;             // [NFC-E] USANFCE = 1 (or checkout mode)
    bool UsaBematechVariante = false; // [NFC-E] USANFCE = 2
    bool UsaSatCfe = false;           // [SAT-CF-E] USASATCFE = 1
    bool UsaMFe = false;              // [MF-E] USAMFE = 1
    bool UsaNFSe = false;             // [NFS-E] USANFSE = 1

    // ---- Connection -------------------------------------------------------------------------
    std::string CaminhoBanco;         // [CONEXAO] CAMINHO
    std::string UsuarioBanco;         // [CONEXAO] USER (checkout: USUARIO)
    std::string SenhaBanco;           // [CONEXAO] PASSWORD (checkout: SENHA), coded
    // How long a statement waits for a row another till holds, in seconds ([CONEXAO]
    // ESPERABLOQUEIO, default 10; 0 fails at once, -1 waits without limit).
    int EsperaBloqueio = 10;
    std::string CaminhoBancoServ;     // [CONEXAOSERV] CAMINHO
    std::string UsuarioBancoServ;
    std::string SenhaBancoServ;       // coded
    std::string PrincipalServ;        // "N"

    // ---- [LOCALCONFIG] ----------------------------------------------------------------------
    bool UtilizaADS = false;
    std::string CodEmpresa;
    std::string Pdv;                  // zero-filled to 2
    bool Log = false;
    bool TerminalService = false;
    std::string TipoQuant;
    std::string TipoDesc;
    int DecimaisValor = 0;
    int DecimaisQuant = 0;
    std::string TruncaArred;          // "T" truncates, anything else rounds
    bool FarmaciaManipulacao = false;
    std::string ImprimeMsgDesconto = "N";
    std::string AbrirGaveta;
    std::string GavetaAcoplada;
    int SerialLeitoraSweda = 0;
    int SleepVinculado = 0;
    int CheckoutId = 0;               // [LOCALCONFIG] CHECKOUT

    // ---- [IMPRESSORA] / "MirvanoECFImp.Ini" -------------------------------------------------
    std::string MargemEsquerda;
    std::string MargemDireita;
    std::string MargemSuperior;
    int TamanhoPaginaTEF = 0;
    int TamanhoPaginaCupom = 0;
    std::string Marca;
    std::string Modelo;
    std::string Porta;
    std::string TipoEcf;
    std::string Maquina;

    // ---- [IMPORTACAO] / [TOTALIZADORES] -----------------------------------------------------
    std::string CodigoFeedEcf;
    std::string PathDocAuxVenda;
    std::string NomeAplicativo;
    std::string PathRelatorioGerencial;
    std::string ExportarCupomFiscalWS;
    bool IgnoraWSDL = false;
    std::string BuscarDavsEmitidosWS;
    int TempoSincVRun = 0;            // milliseconds
    std::string BuscarDavWSJava;      // checkout: [IMPORTACAO] ENDERECOWSDAVPDVWEB
    std::string BuscarPedidoWS;
    std::string BuscarEstoqueWS;
    std::string TotalizadorSangria;
    std::string TotalizadorSuprimento;
    std::string TotalizadorAutenticacao;

    // ---- [TEF] ------------------------------------------------------------------------------
    int TipoTef = 0;
    int NumeroVias = 0;
    bool UsaGerencDial = false;
    bool UsaGerencDisc = false;
    bool HiperTef = false;
    bool UsaApiCappta = false;
    int TipoPagCappta = 0;            // read value plus 1
    int EspacoEntreLin = 0;
    int Intervalo = 0;
    bool UsaConsChequeTef = false;
    bool UsaMultiplosCartoes = false;
    std::uint16_t CapptaPdv = 0;
    std::uint8_t Tef = 0;
    int Estabelecimento = 0;
    int ValidaDadosCartao = 0;
    int ValidaQtdCartoes = 2;

    // ---- [BALANCA] [IMPCHEQUES] [PROJETO_TIM] [FARMACIAS] [DOACOES] [POSTO] ------------------
    std::string UsaBalancaCheckOut;
    int TipoBalanca = 0;
    int PortaBalanca = 0;
    int VelocComunicacao = 0;
    bool UsaImpCheques = false;
    std::string PortaImpCheques;
    std::string EmpresaUrl;
    std::string Proxy;
    bool UsaProxy = false;
    int PortaProxy = 0;
    std::string UsuarioProxy;
    std::string SenhaProxy;
    std::string Soap;
    std::string CaminhoAutPreVenda;
    std::string CaminhoConfPreVenda;
    std::string ContaCxaDoacoes;
    std::string CodTotalNFiscDoacoes;
    std::string DescNFiscDoacoes;
    std::string CodigoFormaPagDoacoes;
    std::string DescricaoFormaPagDoacoes;
    bool SalaEsperaTelaPrincipal = false;
    int TempoAtualizaStatus = 0;

    // ---- [DADOSAPLICATIVO] ------------------------------------------------------------------
    std::string Laudo;
    std::string DataLaudo;
    std::string CnpjDesenvolvedora;
    std::string IEDesenvolvedora;           // [DADOSAPLICATIVO] IE: state registration
    std::string RazaoSocialDesenvolvedora;  // first 40 characters
    std::string EnderecoDesenvolvedora;
    std::string BairroDesenvolvedora;
    std::string CidadeUFDesenvolvedora;
    std::string CepDesenvolvedora;
    std::string TelefoneDesenvolvedora;
    std::string PessoaContatoDesenvolvedora;
    std::string NomeComercial;              // first 40 characters
    std::string Versao;                     // first 10 characters
    std::string PrincipalArq;
    std::string MD5PAF;                     // coded
    std::string MD5;                        // first 32 characters
    std::string RetaguardaNome;

    // ---- [NFC-E] [CERTIF_NFC-E] -------------------------------------------------------------
    std::string ServidorConting;
    bool ImpressaoDireta = false;
    std::string ImpressoraNFCe;
    std::string ImpressoraDireta;
    std::string PortaNFCe;
    std::string SerieNFCe;
    bool ImpressaoLaser = false;
    std::string ImpressaoReduzidaNFCe;
    std::string ImpressaoCentralizadaNFCe;
    bool ImpressaoEconomica = false;
    bool UmaViaContingencia = false;
    std::string CertificadoNFCe;

    // ---- [SAT-CF-E] [MF-E] [NFS-E] [CERTIF_NFS-E] ------------------------------------------
    std::string ImpressoraSat;
    std::string ImpressoraMFe;
    std::string ArquivoLogomarcaNFSe;
    std::string ImpressoraNFSe;
    std::string SerieNFSe;
    std::string SerieCertificadoNFSe;

    // ---- [ALIQUOTAECF] ----------------------------------------------------------------------
    TColAliquota Aliquotas;

    // ---- [GERENCIAL] ------------------------------------------------------------------------
    std::string CodGerencialMeiosPGTO, DescGerencialMeiosPGTO;
    std::string CodGerencialIdentPAF, DescGerencialIdentPAF;
    std::string CodGerencialAbastPendente, DescGerencialAbastPendente;
    std::string CodGerencialEncerrantes, DescGerencialEncerrantes;
    std::string CodGerencialDavsEmitidos, DescGerencialDavsEmitidos;
    std::string CodGerencialParamConfig, DescGerencialParamConfig;
    std::string CodGerencialAfericaoBico, DescGerencialAfericaoBico;
    std::string CodGerencialSemComunicacao, DescGerencialSemComunicacao;
    std::string CodGerencialPerdaComunicacao, DescGerencialPerdaComunicacao;
    std::string CodGerencialRetornoComunicacao, DescGerencialRetornoComunicacao;
    std::string CodGerencialDescontEncerrantes, DescGerencialDescontEncerrantes;

    // ---- Run-time values --------------------------------------------------------------------
    std::string CaminhoBancoAtual;  // the database path in use (the data module sets it)

    // ---- PARAMECF (loaded by the data module) -----------------------------------------------
    std::string EncerramentoRapido, CdOPerEcf, CdOperImp, TpDocRecPad, ValidarEst, AtualizaEst,
        HistCliBdServ, ImpDadosCliente, FocoQuant, DescontoItem;
    bool AcrescimoItem = false;
    std::string DescontoFinal, SolicitaVendedor, SolicitaVendedor2, ImpRelGerZ, ImpDocAuxVenda,
        ImportaPedido, ImportaComanda, ImportaOrcamento, ImpMSGDocAux, AlterarCliente;
    std::string AlterarPrazo = "N";
    std::string AlterarDescAcre = "S";
    int CondImpCupomVinculado = 0;
    std::vector<std::string> DadosCupomVinculado;
    int ViasCupomVinculado = 0;
    std::string LibClieBloqueado, PathCupomEmit;
    int TipoGerCupomEmit = 0;
    std::string MensagemFixa, MensagemFixa2, MensagemFixa3, ImpOrcFechado, RateiaFrete,
        PrioridadeEstoqueECF, UsarIcmsPedido, GerarCXAPre, AgruparVendas, CodServicoFrete;
    std::string UsaPosto = "N";
    std::string GrupoCombustivel, CdOperLiqEcf;
    std::vector<std::string> DadosClienteConfigManual;
    bool VendaSubsidio = false;
    bool UsarNomeAdmNaFormaPagto = false;
    int NumeroViasRecibo = 0;
    int PortaCDL = 0;
    std::string IPCDL, OperCDL, SenhaCDL, AcessoCDL;
    bool UsaConsCDL = false;
    std::string ReimportaPedido = "N";
    std::string ImprimeReferencia;
    int TimeOutCDL = 0;
    std::string GravaCliente;
    bool VendedorOperador = false;
    std::string CalculaJurosMedio, ContaCxaLiq;
    std::string PermiteTrocoCheque = "N";
    std::string ContaCxaTrocoCheque;
    bool SincronizarVenda = false;
    bool ImportaSomentePedidoFaturado = true;
    std::string ContaCxaPrazo, TelefoneContato;
    bool UsaSistemaWeb = false;
    bool ExigeAberturaDia = false, ExigeImportacaoDav = false, UsaCartaoNovartis = false,
         SolicitaConfirmacaoPesagem = false;
    std::string ConvenioNovartis;
    int Carencia = 0;
    double PercDescontoMaximo = 0;
    std::string ClienteChequeDevolvido, GerarTrocoCredito;
    bool OrcVendaAssistida = false,
         UtilizaPrecoFormaPgto = false, PrioridadeMensagemFixa = false,
         VenderSomenteCodBarra = false, ImpNumMaqCupom = false;
    int TipoRelGerencial = 0;
    bool ImportaPedVlrLiquido = false, ControlaDoacoesEntidades = false;
    std::string CreditoTrocoCheque, DescontoProdutoPromocao, TipoOperPedOriginal;
    int DescontoISSQN = 0;
    bool ImpAutRelGerencial = false, ImpAutDocAuxVenda = false;
    int TimerBuscaImpAut = 0;
    bool usacat52 = false, UsaNotaFiscalGoiana = false;
    int UsaFechamentoCaixaporEcf = 0;
    std::string Contacxsan, Contacxsup;
    bool ImprimeGradeCupom = true;
    bool usaPreVenda = false, UtilizaDavOs = false, ImportaOSQuelmoSeguro = false;
    std::string UsuarioProxyWS, SenhaProxyWS, UsuarioProxyWSJava, SenhaProxyWSJava;
    bool UtilizaDavJava = false;
    int IntervaloSincJava = 3;
    bool ImportaServicoParaCupom = false;
    double VlrMaxCx = 0;
    std::string BloqVendaVlrMax;
    bool UsaCupomMania = false, mostrabotoesimportacao = false;
    bool ValidaEstGrade = true;
    bool UsaMinasLegal = false;
    int PesqClientePor = 0;
    bool ControlarTurno = false, UsaNotaLegal = false, UsaConcessaoCreditos = false,
         UsaParaibaLegal = false, ImportaPedidoWS = false, ImportaEstoqueWS = false;
    std::string UsuarioProxyWSPedido, SenhaProxyWSPedido;
    bool UsaDevolucao = false, CalcTributoAprox = false;
    std::string FonteTributoAprox;
    bool UsaConciliacaoCartao = false, ValidaSaldoLiquidacoes = false,
         TrocaNomeConvCartao = false, UtilizaPAFECF = false;
    std::string UrlValidacaoCliente;
    bool UsaCupomTroca = false;
    int DiasValidosCupomTroca = 0, TempoValidoCupomTroca = 0, Tipoambrz = 0;
    std::string UsaIntegVidivazur = "N";
    bool MostrarCodGradeNaVenda = false;
    int MemoriaFiscalEmArquivo = 0, IncluiItensImportacaoPedidos = 0;
    bool RecuperaDadosCupons = false;
    std::string TIPODOCRECEBER, TIPODOCCARTAO, FormaPagtoLiquidacao;
    bool UsaFundoCaixaOperador = false, DesconsideraReceberLiquidado = false;
    int InformaCreditoDisponivel = 1;
    bool UsaIdentificadorCheckout = false;
    int SolicitaEmailCliente = 0, LinhasEntreComprovantesTEF = 0, ImprimeEndereco = 0,
        ImpressaoEconomicaTEF = 0;
    int TipoConciliador = 0;
    int TROCANSUCTFAUTTAR = 0;
    std::string Tabela;  // FILIAIS price table when UsaSistemaWeb

    // ---- PARAFAT ----------------------------------------------------------------------------
    std::string ClienteAtrasoNF, ChecaLimiteCliente, CtaCxaVdVista, ClienteAv, ControleSerie,
        ControleGrade;
    std::string UsaAberturaCaixa = "N";
    std::string ControleLote, CtaCxaVdPre;
    bool PrecoPorFilial = false, ControlaProdutoFracionado = false, UtilizaControleEntrega = false;
    int DescontoAtacado = 0;

    // ---- PARAWEB ----------------------------------------------------------------------------
    std::string ProdutosChip, GrupoProdCel;
    bool InfNumContrato = true;
    std::string GrupoAcessorios, EmpresaReceber, NomeOperadora, UFOperadora, PrecoParcela,
        ServPacoteDados, GrupoProdModem, ServClaroPoc, ServPortabilidade, TipoVendaServTim;
    bool GeraRecFinancPDV = false, ServOperEcf = false;
    int TamanhoContrato = 0, VenderSerialAntigo = 0;

    // ---- PARACAD ----------------------------------------------------------------------------
    std::string SenhaLibECF, BloqCgcInvCli, CodigoFeed1, LiquidarDocAVistaRec, CodClienteEmp,
        codempresaprod, ConvenioFarmPopImp, ConvenioFarmacia;
    bool HabilitaCamposIntegCondPag = false, ControlaFarmaciaPopular = false, UsaFarmPopImp = false;
    bool ExibeClaroTeste = false;     // PARAWEB2 ExibeClaroTeste = "S": the operator's test plans are shown
    double IssPadrao = 0;

    // ---- PARAPOSTO (only when UsaPosto is "S") ----------------------------------------------
    std::string CodConvenioCTF, ClienteConsumoProprio;
    bool ImpEncMsgPromo = false, UsaConcentrador = false, CorrigeLitragem = false,
         ExigeEncAbastManual = false, VisualizaStatusBomba = false, UsaValeCompras = false;
    int Validade = 0;
    bool IMPDADOSCLIENTEINICIOCUPOM = false;

    // ---- PARALIV ----------------------------------------------------------------------------
    bool EmiteMapaResumo = true;

    // ---- PARAREC, PARATLM -------------------------------------------------------------------
    std::string OpEntDocRec;
    double TaxaJuros = 0, CarenciaJuros = 0;
    bool FinancClienteTodasFiliais = false;
    bool PermiteVendaSemPlano = false;
    int LimiteInferiorFone = 0, LimiteSuperiorFone = 0;
    bool PedirMidiaPDV = false, IMPRIMEDAVIMPFISCAL = false;

    // ---- PARAPESQ and PARANFE ---------------------------------------------------------------
    // The product search-key order: letters "C" code, "R" reference, "F" maker's reference.
    std::string OrdemPesquisa = "CRF";
    // PARANFE.BUSCARDAVWS of the company: DAVs searched through the web service.
    std::string Buscardavws;

    // ---- PARAMPDV scale-label layout (the data module fills it) -----------------------------
    std::string IdenBalancaCodBarra = "?";  // the label's first character; "?" no PARAMPDV row
    std::string TipoCodBarra;               // "V" the label carries a price, else a weight
    std::string DigsRefCodBarra;            // two-digit texts
    std::string DigsValorCodBarra;
    std::string DecimaisCodBarra;
    // Reference digits + value digits + the check digit.
    int TamanhoCodBarraBalanca() const;
    // Set while a sale is being registered; the sale code clears it.
    bool VendaEmAndamento = false;
    // Set while a document import feeds the sale; with VenderSomenteCodBarra it keeps the
    // barcode-only product lookup on. The cancellations of the sale clear it.
    bool ImportandoDocumento = false;
    // The branch is in São Paulo state (the branch record sets it).
    bool EmpresaSP = false;

    // ---- PARANFCE (NFC-e mode) --------------------------------------------------------------
    std::string DiretorioXSD, DiretorioXML, TipoAmbiente, UFWS, ArquivoLogomarca;
    int DiasAlerta = 0;
    std::string RegimeTributario, CodigoToken;
    bool UtilizaContingOffLine = false, UtilizaCertificadoA3 = false, GerarLog = false,
         DescAbateICMS = false;
    int TempoEsperaConting = 0;
    bool Contingencia = false, GerarAlertas = false, SolicitaSenhaContingOffLine = false,
         ImprimirDanfe = false, TipoTransmissao = false;
    std::string PortalFiscal, VersaoLayout, VersaoApl, VersaoCabecXML, VersaoDadosCabecXML,
        VersaoCancXML, VersaoEnviLoteXML, VersaoProcLoteXML, VersaoConsSitXML, VersaoInutXML,
        VersaoProcDistXML, MensagemInteresseContribuinte, SolicitarCpfCnpjInicioVenda,
        AgruparItensRepetidos, TimeoutTransmissao, ExibeDescontoItens,
        UsaEndEntregaVendaDomicilio, ACEITAPAGAMENTOPIX, TIPOLANCBANCARIO,
        IMPRIMECOMPROVANTECARTDIGITAL, NUMEROVIASCARTDIGITAL;

    // ---- SAT / MF-e / NFS-e -----------------------------------------------------------------
    std::string FABRICANTE, CODATIVACAO, DIRETORIOCFE, LOGOMARCA, ASSINATURACNPJS,
        DESCINCIDEICMS, DIRETORIOINPUT, DIRETORIOOUTPUT, CHAVEACESSOVALID;
    std::string TIPOAMBIENTENFSE, SERIERPS, TIPORPS, DIRETORIOXMLNFSE;
    std::string NUMEROSERIE;  // serial of the SAT or MF-e whose row was loaded

private:
    void LerConfiguracoes();
    void LerCheckout(const std::string& arquivo);
    void LerCertificadoNFCe(const std::string& arquivo);
};

// The process's settings: nullptr until the start-up creates them.
TParamsEcf* ParamsEcf();
// Creates the settings when they do not exist yet and returns them.
TParamsEcf& CriaParamsEcf();
// Replaces the process's settings (tests); nullptr removes them.
void DefineParamsEcf(std::unique_ptr<TParamsEcf> params);
