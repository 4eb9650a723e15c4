/*
 * Builds the process-wide settings by reading INI files beside the executable from the
 * constructor. If the checkout file is present, a short read fills a few fields and the rest keep
 * their initial values; otherwise the long read goes through the main file, where NFC-e mode
 * replaces some values read earlier. Coded values are decoded as they are read. One owner holds
 * the object and the accessors hand out a plain pointer or reference to it, so one kept by a
 * caller dies when DefineParamsEcf replaces the settings.
 */
#include "pos-model/paramsecf.h"

#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/codigos.h"

namespace {

// Being local to the function, the owner is constructed on first use, whatever the order in which
// the globals of other source files are initialised.
std::unique_ptr<TParamsEcf>& Global() {
    static std::unique_ptr<TParamsEcf> params;
    return params;
}

// Both tests are exact and case-sensitive: "sim" is false here, and so is "S", because the keys
// that use "SIM" and those that use "S" are not interchangeable.
bool Sim(const std::string& s) { return s == "SIM"; }
bool S(const std::string& s) { return s == "S"; }

// Pads but does not cut: with n = 2, "7" becomes "07", a blank text "00", and "123" stays as it
// is. A missing PDV key therefore gives "00".
std::string ZerosEsquerda(const std::string& texto, int n) {
    std::string s = plat::Trim(texto);
    while (static_cast<int>(s.size()) < n) s.insert(s.begin(), '0');
    return s;
}

// A margin that is not a number, or is 0, is cleared; any other text is kept as written.
std::string LimpaMargem(const std::string& margem) {
    double v = 0;
    // v is set again after a failed parse, so the test below does not depend on what the parse
    // left in it. Text that is no number and a real zero then take the same path.
    if (!plat::TryStrToFloat(margem, v)) v = 0;
    return v == 0 ? std::string() : margem;
}

// "code-rate-kind-rest" of [ALIQUOTAECF].
std::unique_ptr<TAliquota> AliquotaDoTexto(std::string s, int indice) {
    // Positions count from 1, and each part is cut off the front of s before the next is sought.
    // "01-18-T-abc" gives code "01", rate 18, kind "T" and rest "abc". The code is cut to 5
    // characters and the rest to 3; the index is the number of the INI key, not part of the text.
    auto a = std::make_unique<TAliquota>();
    int p = plat::Pos("-", s);
    a->Codigo = plat::Copy(plat::Copy(s, 1, p - 1), 1, 5);
    plat::Delete(s, 1, p);
    p = plat::Pos("-", s);
    a->Valor = plat::StrToFloat(plat::Copy(s, 1, p - 1));
    plat::Delete(s, 1, p);
    a->Tipo = plat::Copy(s, 1, 1);
    // Deletes up to the dash and not just one character, so a kind written with several letters
    // does not run into the rest.
    plat::Delete(s, 1, plat::Pos("-", s));
    a->Complemento = plat::Copy(s, 1, 3);
    a->Indice = indice;
    return a;
}

} // namespace

TParamsEcf* ParamsEcf() { return Global().get(); }

TParamsEcf& CriaParamsEcf() {
    // The constructor reads the files before the owner is assigned, so ParamsEcf() still answers
    // nullptr while the reading runs. If the constructor throws, the owner stays empty and the
    // next call tries again.
    if (!Global()) Global() = std::make_unique<TParamsEcf>();
    return *Global();
}

void DefineParamsEcf(std::unique_ptr<TParamsEcf> params) { Global() = std::move(params); }

// The member initialisers of the header have run by now, and they survive only for fields the
// chosen read does not assign. ValidaQtdCartoes, for example, stays 2 in checkout mode, while the
// long read sets it to 0 when its key is missing.
TParamsEcf::TParamsEcf() { LerConfiguracoes(); }

TParamsEcf::~TParamsEcf() = default;

std::string TParamsEcf::LerSerialGT() const {
    // The file is opened on each call and the result is not kept in the settings. The default "0"
    // passes through the decoding like a stored value.
    plat::TIniFile ini(plat::BesideExe("GTSerial.Ini"));
    return plat::Trim(DecodificaValorArmazenado(ini.ReadString("GTSERIAL", "SERIAL", "0")));
}

int TParamsEcf::TamanhoCodBarraBalanca() const {
    // With "05" reference digits and "06" value digits the length is 5 + 6 + 1 = 12. Texts that
    // are not numbers count as 0, so the result is 1 while no label layout is loaded.
    return plat::StrToIntDef(DigsRefCodBarra, 0) + plat::StrToIntDef(DigsValorCodBarra, 0) + 1;
}

bool TParamsEcf::ImportaAlgumDocumento() const {
    // These fields do not come from the INI files and start empty, so the answer is false until
    // the data module has filled them.
    return S(ImpDocAuxVenda) || S(ImportaPedido) || S(ImportaComanda) || S(ImportaOrcamento);
}

std::string TParamsEcf::GetNomeOperadora() const { return plat::AnsiUpperCase(NomeOperadora); }

void TParamsEcf::SetClienteAv(const std::string& codigo) {
    // An empty code is stored as eight zeros, so ClienteAv is never empty after this call.
    ClienteAv = codigo.empty() ? std::string("00000000") : codigo;
}

// The keys differ from those of the main file (USUARIO and SENHA instead of USER and PASSWORD),
// and so do the decimals, which default to 2 here and to 3 there.
void TParamsEcf::LerCheckout(const std::string& arquivo) {
    plat::TIniFile ini(arquivo);
    CaminhoBanco = ini.ReadString("CONEXAO", "CAMINHO", "");
    UsuarioBanco = ini.ReadString("CONEXAO", "USUARIO", "");
    SenhaBanco = DecodificaValorArmazenado(ini.ReadString("CONEXAO", "SENHA", ""));
    EsperaBloqueio = ini.ReadInteger("CONEXAO", "ESPERABLOQUEIO", 10);
    CodEmpresa = ini.ReadString("NFC-E", "CODEMPRESA", "");
    BuscarDavWSJava = ini.ReadString("IMPORTACAO", "ENDERECOWSDAVPDVWEB", "");
    DecimaisValor = ini.ReadInteger("VENDA", "DECIMAISVALOR", 2);
    DecimaisQuant = ini.ReadInteger("VENDA", "DECIMAISQUANTIDADE", 2);
    TruncaArred = ini.ReadString("VENDA", "TRUCAVALORITEM", "A");
    TipoBase = "FIREBIRD";
    // NFC-e is switched on without reading its printer, series or certificate keys; those fields
    // keep their empty initial values.
    UsaNFCe = true;
}

void TParamsEcf::LerConfiguracoes() {
    const std::string checkout = plat::BesideExe("MirvanoCheckout.ini");
    // The mere presence of the file selects checkout mode, whatever it contains. The return below
    // means that the main file is then not read, even if it also exists.
    if (plat::FileExists(checkout)) {
        Checkout = true;
        LerCheckout(checkout);
        return;
    }

    const std::string arquivo = plat::BesideExe("MirvanoECF.Ini");
    plat::TIniFile ini(arquivo);

    UtilizaADS = Sim(ini.ReadString("LOCALCONFIG", "UTILIZA_ADS", "NAO"));
    CodEmpresa = ini.ReadString("LOCALCONFIG", "CODEMPRESA", "");
    Pdv = ZerosEsquerda(ini.ReadString("LOCALCONFIG", "PDV", ""), 2);
    Log = Sim(ini.ReadString("LOCALCONFIG", "LOG", "NAO"));
    TerminalService = Sim(ini.ReadString("LOCALCONFIG", "TERMINALSERVICE", "NAO"));

    TipoBase = ini.ReadString("CONEXAO", "DATABASE", "FIREBIRD");
    CaminhoBanco = ini.ReadString("CONEXAO", "CAMINHO", "");
    UsuarioBanco = ini.ReadString("CONEXAO", "USER", "");
    SenhaBanco = DecodificaValorArmazenado(ini.ReadString("CONEXAO", "PASSWORD", ""));
    EsperaBloqueio = ini.ReadInteger("CONEXAO", "ESPERABLOQUEIO", 10);
    CaminhoBancoServ = ini.ReadString("CONEXAOSERV", "CAMINHO", "");
    UsuarioBancoServ = ini.ReadString("CONEXAOSERV", "USER", "");
    SenhaBancoServ = DecodificaValorArmazenado(ini.ReadString("CONEXAOSERV", "PASSWORD", ""));
    PrincipalServ = ini.ReadString("CONEXAOSERV", "PRINCIPAL", "N");

    // These margins and the two page sizes hold only outside NFC-e mode, which reads them again
    // from its own section further down.
    MargemEsquerda = LimpaMargem(ini.ReadString("IMPRESSORA", "MARGEMESQUERDA", ""));
    MargemDireita = LimpaMargem(ini.ReadString("IMPRESSORA", "MARGEMDIREITA", ""));
    MargemSuperior = LimpaMargem(ini.ReadString("IMPRESSORA", "MARGEMSUPERIOR", ""));
    TamanhoPaginaTEF = ini.ReadInteger("IMPRESSORA", "TAMANHOPAGINATEF", 75);
    TamanhoPaginaCupom = ini.ReadInteger("IMPRESSORA", "TAMANHOPAGINACUPOM", 75);

    const std::string arquivoImp = plat::BesideExe("MirvanoECFImp.Ini");
    // When this file exists, all five printer values come from it. A key missing there does not
    // fall back to the main file, which holds the same values uncoded.
    if (plat::FileExists(arquivoImp)) {
        plat::TIniFile imp(arquivoImp);
        auto coded = [&](const char* key) {
            return plat::Trim(DecodificaValorArmazenado(imp.ReadString("IMPRESSORA", key, "")));
        };
        Marca = coded("MARCA");
        Modelo = coded("MODELO");
        Porta = coded("PORTA");
        TipoEcf = coded("TIPOECF");
        Maquina = coded("MAQUINA");
    } else {
        Marca = ini.ReadString("IMPRESSORA", "MARCA", "");
        Modelo = ini.ReadString("IMPRESSORA", "MODELO", "");
        Porta = ini.ReadString("IMPRESSORA", "PORTA", "");
        TipoEcf = ini.ReadString("IMPRESSORA", "TIPOECF", "");
        Maquina = ini.ReadString("IMPRESSORA", "MAQUINA", "");
    }

    TipoQuant = ini.ReadString("LOCALCONFIG", "TIPOQUANT", "F");
    TipoDesc = ini.ReadString("LOCALCONFIG", "TIPODESC", "$");
    DecimaisValor = ini.ReadInteger("LOCALCONFIG", "NDECIMAISVALOR", 3);
    DecimaisQuant = ini.ReadInteger("LOCALCONFIG", "NDECIMAISQUANT", 3);
    TruncaArred = ini.ReadString("LOCALCONFIG", "TRUNCARRED", "A");
    FarmaciaManipulacao = S(ini.ReadString("LOCALCONFIG", "FARMACIAMANIPULACAO", "N"));
    ImprimeMsgDesconto = ini.ReadString("LOCALCONFIG", "IMPRIMEMSGDESCONTO", "N");
    CodigoFeedEcf = ini.ReadString("IMPORTACAO", "CODIGOFEEDECF", "");
    PathDocAuxVenda = ini.ReadString("IMPORTACAO", "PATHDOCAUXVENDA", "");
    NomeAplicativo = ini.ReadString("IMPORTACAO", "NOMEAPLICATIVO", "");
    PathRelatorioGerencial = ini.ReadString("IMPORTACAO", "PATHRELATORIOGERENCIAL", "");
    AbrirGaveta = ini.ReadString("LOCALCONFIG", "ABRIRGAVETA", "N");
    GavetaAcoplada = ini.ReadString("LOCALCONFIG", "GAVETAACOPLADA", "N");

    // Only the first two characters count: "051" is kept as "05".
    TotalizadorSangria = plat::Copy(ini.ReadString("TOTALIZADORES", "SANGRIA", ""), 1, 2);
    TotalizadorSuprimento = plat::Copy(ini.ReadString("TOTALIZADORES", "SUPRIMENTO", ""), 1, 2);
    TotalizadorAutenticacao = plat::Copy(ini.ReadString("TOTALIZADORES", "AUTENTICACAO", ""), 1, 2);

    TipoTef = ini.ReadInteger("TEF", "TIPOTEF", 0);
    NumeroVias = ini.ReadInteger("TEF", "NUMEROVIAS", 1);
    UsaGerencDial = S(ini.ReadString("TEF", "USAGERENCDIAL", "N"));
    UsaGerencDisc = S(ini.ReadString("TEF", "USAGERENCDISC", "N"));
    HiperTef = S(ini.ReadString("TEF", "HIPERTEF", "N"));
    // A numeric switch, unlike the "S" flags around it: any number other than 0 turns it on.
    UsaApiCappta = ini.ReadInteger("TEF", "USAAPICAPPTA", 0) != 0;
    // The field is one higher than the file: 0 is held as 1, and a missing key as 2.
    TipoPagCappta = ini.ReadInteger("TEF", "TIPOPAGCAPPTA", 1) + 1;
    EspacoEntreLin = ini.ReadInteger("TEF", "ESPACOENTRELIN", 0);
    Intervalo = ini.ReadInteger("TEF", "INTERVALO", 0);
    UsaConsChequeTef = S(ini.ReadString("TEF", "USACONSCHEQUETEF", "N"));
    UsaMultiplosCartoes = S(ini.ReadString("TEF", "USAMULTIPLOSCARTOES", "N"));
    // The casts keep the low 16 bits here and the low 8 bits for Tef, so the file values must stay
    // within 0 to 65535 and 0 to 255.
    CapptaPdv = static_cast<std::uint16_t>(ini.ReadInteger("TEF", "CAPPTAPDV", 0));
    Tef = static_cast<std::uint8_t>(ini.ReadInteger("TEF", "TEF", 0));
    Estabelecimento = ini.ReadInteger("TEF", "ESTABELECIMENTO", 0);
    ValidaDadosCartao = ini.ReadInteger("TEF", "VALIDADADOSCARTAO", 0);
    ValidaQtdCartoes = ini.ReadInteger("TEF", "VALIDAQTDCARTOES", 0);

    SerialLeitoraSweda = ini.ReadInteger("LOCALCONFIG", "SERIALLEITORASWEDA", 0);

    UsaBalancaCheckOut = ini.ReadString("BALANCA", "UsaBalancaCheckOut", "");
    TipoBalanca = ini.ReadInteger("BALANCA", "TIPOBALANCA", 0);
    PortaBalanca = ini.ReadInteger("BALANCA", "PORTABALANCA", 0);
    VelocComunicacao = ini.ReadInteger("BALANCA", "VELOCCOMUNICACAO", 0);
    UsaImpCheques = S(ini.ReadString("IMPCHEQUES", "USAIMPCHEQUES", "N"));
    PortaImpCheques = ini.ReadString("IMPCHEQUES", "PORTA", "");

    SleepVinculado = ini.ReadInteger("LOCALCONFIG", "SLEEPVINCULADO", 0);

    EmpresaUrl = ini.ReadString("PROJETO_TIM", "EMPRESAURL", "");
    // Tested after the read because a default passed to ReadString stands for a missing key, while
    // this also covers a key that is present with no value.
    if (EmpresaUrl.empty()) EmpresaUrl = "DEFAULT";
    Proxy = ini.ReadString("PROJETO_TIM", "PROXY", "");
    // The proxy has no switch of its own in the file; giving an address is what turns it on.
    UsaProxy = !Proxy.empty();
    PortaProxy = ini.ReadInteger("PROJETO_TIM", "PORTAPROXY", 0);
    UsuarioProxy = ini.ReadString("PROJETO_TIM", "USUARIOPROXY", "");
    SenhaProxy = ini.ReadString("PROJETO_TIM", "SENHAPROXY", "");
    Soap = ini.ReadString("PROJETO_TIM", "SOAP", "");

    CaminhoAutPreVenda = ini.ReadString("FARMACIAS", "CAMINHO_AUT_PRE_VENDA", "");
    CaminhoConfPreVenda = ini.ReadString("FARMACIAS", "CAMINHO_CONF_PRE_VENDA", "");
    ContaCxaDoacoes = ini.ReadString("FARMACIAS", "CONTACXADOACOES", "");
    CodTotalNFiscDoacoes = ini.ReadString("DOACOES", "CODTOTALNFISCDOACOES", "");
    DescNFiscDoacoes = ini.ReadString("DOACOES", "DESCNFISCDOACOES", "");
    CodigoFormaPagDoacoes = ini.ReadString("DOACOES", "CODIGOFORMAPAGDOACOES", "");
    DescricaoFormaPagDoacoes = ini.ReadString("DOACOES", "DESCRICAOFORMAPAGDOACOES", "");

    Laudo = ini.ReadString("DADOSAPLICATIVO", "LAUDO", "");
    DataLaudo = ini.ReadString("DADOSAPLICATIVO", "DATALAUDO", "");
    CnpjDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "CNPJ", "");
    IEDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "IE", "");
    RazaoSocialDesenvolvedora = plat::Copy(ini.ReadString("DADOSAPLICATIVO", "RAZAOSOCIAL", ""), 1, 40);
    EnderecoDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "ENDERECO", "");
    BairroDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "BAIRRO", "");
    CidadeUFDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "CIDADEUF", "");
    CepDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "CEP", "");
    TelefoneDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "TELEFONE", "");
    PessoaContatoDesenvolvedora = ini.ReadString("DADOSAPLICATIVO", "PESSOACONTATO", "");
    NomeComercial = plat::Copy(ini.ReadString("DADOSAPLICATIVO", "NOMECOMERCIAL", ""), 1, 40);
    Versao = plat::Copy(ini.ReadString("DADOSAPLICATIVO", "VERSAO", ""), 1, 10);
    PrincipalArq = ini.ReadString("DADOSAPLICATIVO", "PRINCIPALARQ", "");
    MD5PAF = DecodificaValorArmazenado(ini.ReadString("DADOSAPLICATIVO", "MD5PAF", ""));
    MD5 = plat::Copy(ini.ReadString("DADOSAPLICATIVO", "MD5", ""), 1, 32);
    RetaguardaNome = ini.ReadString("DADOSAPLICATIVO", "RETAGUARDANOME", "");

    SalaEsperaTelaPrincipal = S(ini.ReadString("POSTO", "SALAESPERA_TELAPRINCIPAL", "N"));
    TempoAtualizaStatus = ini.ReadInteger("POSTO", "TEMPOATUALIZASTATUS", 7);

    ExportarCupomFiscalWS = ini.ReadString("IMPORTACAO", "EXPORTARCUPOMFISCALWS", "");
    IgnoraWSDL = S(ini.ReadString("IMPORTACAO", "IGNORAWSDL", ""));
    BuscarDavsEmitidosWS = ini.ReadString("IMPORTACAO", "BUSCARDAVSEMITIDOSWS", "");
    // The file holds minutes and the field milliseconds: the default 5 becomes 300000. Values up
    // to 35791 fit in an int after the multiplication.
    TempoSincVRun = ini.ReadInteger("IMPORTACAO", "TEMPOSINCVRUN", 5) * 60000;

    // 1 turns on NFC-e mode and reads its section, 2 sets only the variant flag, and any other
    // number leaves both off.
    const int usaNFCe = ini.ReadInteger("NFC-E", "USANFCE", 0);
    if (usaNFCe == 2) UsaBematechVariante = true;
    if (usaNFCe == 1) {
        UsaNFCe = true;
        // The certificate spans several lines, which a key lookup would not return, so the same
        // file is read a second time as text.
        LerCertificadoNFCe(arquivo);
        ServidorConting = ini.ReadString("NFC-E", "SERVIDORCONTING", "");
        ImpressaoDireta = S(ini.ReadString("NFC-E", "IMPRESSAODIRETA", ""));
        ImpressoraNFCe = ini.ReadString("NFC-E", "IMPRESSORA", "");
        ImpressoraDireta = ini.ReadString("NFC-E", "IMPRESSORADIRETA", "");
        PortaNFCe = ini.ReadString("NFC-E", "PORTANFCE", "");
        SerieNFCe = ini.ReadString("NFC-E", "SERIE", "");
        ImpressaoLaser = S(ini.ReadString("NFC-E", "IMPRESSAOLASER", ""));
        ImpressaoReduzidaNFCe = ini.ReadString("NFC-E", "IMPRESSAOREDUZIDA", "");
        ImpressaoCentralizadaNFCe = ini.ReadString("NFC-E", "IMPRESSAOCENTRALIZADA", "");
        ImpressaoEconomica = S(ini.ReadString("NFC-E", "IMPRESSAOECONOMICA", ""));
        UmaViaContingencia = S(ini.ReadString("NFC-E", "UMAVIACONTINGENCIA", ""));
        // From here to the end of the block the [IMPRESSORA] values are replaced even when the
        // NFC-E keys are missing: the margins then become empty and the page sizes 75.
        MargemEsquerda = LimpaMargem(ini.ReadString("NFC-E", "MARGEMESQUERDA", ""));
        MargemDireita = LimpaMargem(ini.ReadString("NFC-E", "MARGEMDIREITA", ""));
        MargemSuperior = LimpaMargem(ini.ReadString("NFC-E", "MARGEMSUPERIOR", ""));
        TamanhoPaginaTEF = ini.ReadInteger("NFC-E", "TAMANHOPAGINATEF", 75);
        TamanhoPaginaCupom = ini.ReadInteger("NFC-E", "TAMANHOPAGINACUPOM", 75);
    }

    // Only the number 1 turns on SAT, MF-e or NFS-e. The SAT and MF-e printers are read only when
    // their mode is on, whereas the NFS-e keys below are read in either case.
    UsaSatCfe = ini.ReadInteger("SAT-CF-E", "USASATCFE", 0) == 1;
    if (UsaSatCfe) ImpressoraSat = ini.ReadString("SAT-CF-E", "IMPRESSORA", "");
    UsaMFe = ini.ReadInteger("MF-E", "USAMFE", 0) == 1;
    if (UsaMFe) ImpressoraMFe = ini.ReadString("MF-E", "IMPRESSORA", "");
    UsaNFSe = ini.ReadInteger("NFS-E", "USANFSE", 0) == 1;
    ArquivoLogomarcaNFSe = ini.ReadString("NFS-E", "ARQUIVOLOGOMARCA", "");
    ImpressoraNFSe = ini.ReadString("NFS-E", "IMPRESSORA", "");
    SerieNFSe = ini.ReadString("NFS-E", "SERIENFSE", "");
    SerieCertificadoNFSe = ini.ReadString("CERTIF_NFS-E", "SERIECERTIFICADO", "");

    BuscarDavWSJava = ini.ReadString("IMPORTACAO", "BUSCARDAVWSJAVA", "");
    BuscarPedidoWS = ini.ReadString("IMPORTACAO", "BUSCARPEDIDOWS", "");
    BuscarEstoqueWS = ini.ReadString("IMPORTACAO", "BUSCARESTOQUEWS", "");

    // Reads ALIQ01, ALIQ02 and so on until the first empty value, so the keys must be numbered
    // without a gap: with ALIQ01 and ALIQ03 alone, only the first is loaded. From 100 on the
    // number simply has three digits.
    for (int i = 1;; ++i) {
        const std::string valor = ini.ReadString("ALIQUOTAECF", "ALIQ" + ZerosEsquerda(plat::IntToStr(i), 2), "");
        if (valor.empty()) break;
        Aliquotas.Add(AliquotaDoTexto(valor, i));
    }

    // Fills one code and description pair. The fields are passed by reference, each right after
    // its key name, and a missing key leaves its field empty.
    auto gerencial = [&](const char* cod, std::string& codigo, const char* desc, std::string& descricao) {
        codigo = ini.ReadString("GERENCIAL", cod, "");
        descricao = ini.ReadString("GERENCIAL", desc, "");
    };
    gerencial("CodGerencialMeiosPGTO", CodGerencialMeiosPGTO, "DescGerencialMeiosPGTO", DescGerencialMeiosPGTO);
    gerencial("CodGerencialIdentPAF", CodGerencialIdentPAF, "DescGerencialIdentPAF", DescGerencialIdentPAF);
    gerencial("CodGerencialAbastPendente", CodGerencialAbastPendente, "DescGerencialAbastPendente", DescGerencialAbastPendente);
    gerencial("CodGerencialEncerrantes", CodGerencialEncerrantes, "DescGerencialEncerrantes", DescGerencialEncerrantes);
    gerencial("CodGerencialDavsEmitidos", CodGerencialDavsEmitidos, "DescGerencialDavsEmitidos", DescGerencialDavsEmitidos);
    gerencial("CodGerencialParamConfig", CodGerencialParamConfig, "DescGerencialParamConfig", DescGerencialParamConfig);
    gerencial("CodGerencialAfericaoBico", CodGerencialAfericaoBico, "DescGerencialAfericaoBico", DescGerencialAfericaoBico);
    gerencial("CodGerencialSemComunicacao", CodGerencialSemComunicacao, "DescGerencialSemComunicacao", DescGerencialSemComunicacao);
    gerencial("CodGerencialPerdaComunicacao", CodGerencialPerdaComunicacao, "DescGerencialPerdaComunicacao", DescGerencialPerdaComunicacao);
    gerencial("CodGerencialRetornoComunicacao", CodGerencialRetornoComunicacao, "DescGerencialRetornoComunicacao", DescGerencialRetornoComunicacao);
    gerencial("CodGerencialDescontEncerrantes", CodGerencialDescontEncerrantes, "DescGerencialDescontEncerrantes", DescGerencialDescontEncerrantes);

    // A number from the file, separate from the Checkout flag, which is false whenever this line
    // is reached.
    CheckoutId = ini.ReadInteger("LOCALCONFIG", "CHECKOUT", 0);
}

// The certificate block is read as plain text: the lines between "[CERTIF_NFC-E]" and the next
// section line, blank lines skipped, "CERTIFICADO=" stripped, joined without separator.
void TParamsEcf::LerCertificadoNFCe(const std::string& arquivo) {
    // A missing file leaves the certificate as it was, which is empty when called from the
    // constructor.
    if (!plat::FileExists(arquivo)) return;
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(arquivo));
    bool dentro = false;
    for (const std::string& linha : linhas) {
        // Must come before the general section test: this header has both brackets too and would
        // otherwise be taken as the end of the block.
        if (plat::Pos("[CERTIF_NFC-E]", linha) > 0) {
            dentro = true;
            continue;
        }
        if (!dentro) continue;
        // The brackets may stand anywhere in the line, so a certificate line holding both would
        // also end the block. Reading goes on afterwards, and a second block of the same name
        // would be appended to the first.
        if (plat::Pos("[", linha) > 0 && plat::Pos("]", linha) > 0) {
            dentro = false;
            continue;
        }
        if (plat::Trim(linha).empty()) continue;
        // The key text has 12 characters, so when it starts at position 1 the value starts at 13.
        // The lines "CERTIFICADO=AB" and "CD" give "ABCD"; a line without the key is added whole,
        // with its spaces.
        const int p = plat::Pos("CERTIFICADO=", linha);
        CertificadoNFCe += p > 0 ? plat::Copy(linha, p + 12, static_cast<int>(linha.size())) : linha;
    }
}
