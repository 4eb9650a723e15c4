/*
 * Gives the default answers of a fiscal printer device and holds the process's single device. Most
 * operations touch no hardware: they succeed, return empty values, or show the
 * unsupported-function message through naoSuportado. The real work is in coupon numbering, which
 * keeps a cached number backed by an INI file beside the executable, and in the shared routines
 * for payment totalizers, report names and report lines. Opening a coupon clears the cached
 * number, draws a new one and checks the database under the sale token. DefineImpressoraFiscal
 * installs the device and ties the movement-date hook to it; the two accessors then hand it out.
 */
#include "devices-interface/jiximp.h"

#include <stdexcept>

#include "devices-interface/controlepdv.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/ganchos.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/rastro.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"

namespace {
// The owner is a function-local static, built on first use, so it does not depend on the
// initialisation order of other source files. It is empty until DefineImpressoraFiscal fills it.
std::unique_ptr<TJixImp>& ImpressoraGlobal() {
    static std::unique_ptr<TJixImp> dispositivo;
    return dispositivo;
}

const char* const kNaoSuportado = "Função não suportada pelo modelo de ECF utilizado.";

// Pads on the left to six digits and never cuts: 42 gives "000042" and 1234567 stays as it is.
std::string Zeros6(long long n) {
    std::string s = std::to_string(n);
    return s.size() >= 6 ? s : std::string(6 - s.size(), '0') + s;
}

// One file serves two purposes: section DEMO keeps the coupon counter and section TOTALIZADORES
// the payment codes and names.
std::string ArquivoEcf() { return plat::BesideExe("MirvanoECF.Ini"); }

// Without a sale controller the coupon counts as closed, which makes getNumeroCupom draw a new
// number.
bool CupomAbertoControle() {
    TControlePDV* c = ControlePDV();
    return c && c->isCupomAberto();
}

// Releases the sale token however the check ends.
struct TravaVenda {
    TravaVenda() { AguardaToken(TokenVenda()); }
    ~TravaVenda() { LiberaToken(TokenVenda()); }
};
} // namespace

TJixImp::~TJixImp() = default;

void TJixImp::naoSuportado() { ExibeMensagem(kNaoSuportado, tmAlerta, btOk); }

std::string TJixImp::getNumeroIntervencoes() { return ""; }

// Reading the number can have a side effect. With an empty cache and no open coupon it advances
// the counter in the INI file; with an open coupon it only reloads the stored number. Later calls
// return the cache until abreCupom clears it.
std::string TJixImp::getNumeroCupom() {
    plat::TIniFile ini(ArquivoEcf());
    if (numeroCupom.empty()) {
        const int atual = ini.ReadInteger("DEMO", "NUMEROCUPOM", 1);
        if (CupomAbertoControle()) {
            numeroCupom = Zeros6(atual);
        } else {
            // With 41 stored and no coupon open, the number becomes "000042" and is written back
            // at once. A missing entry reads as 1, so the first number drawn is "000002".
            numeroCupom = Zeros6(static_cast<long long>(atual) + 1);
            ini.WriteString("DEMO", "NUMEROCUPOM", numeroCupom);
        }
    }
    return plat::Trim(numeroCupom);
}

std::string TJixImp::getNumeroCaixa() { return ""; }
std::string TJixImp::getNumeroNF() { return numeroNF; }
std::string TJixImp::getModoArredondamento() { return "A"; }
std::string TJixImp::getNumeroSubstituicoesProprietario() { return ""; }
std::string TJixImp::getVersaoFirmware() { return ""; }
std::string TJixImp::getDataGravacaoSB() { return ""; }
std::string TJixImp::getHoraGravacaoSB() { return ""; }
std::string TJixImp::getMFAdicional() { return ""; }
std::string TJixImp::getNumeroSerie() { return ""; }
std::string TJixImp::getDataReducao() { return ""; }
std::string TJixImp::getHoraReducao() { return ""; }
// Yesterday's date, computed from the system clock and not read from a device.
std::string TJixImp::getDataUltimaReducao() { return plat::DateToStr(plat::Date() - 1); }
std::string TJixImp::getDataMovimento() { return plat::FormatDateTime("dd/mm/yy", plat::Date()); }
TDateTime TJixImp::getDataHoraImpressora() { return plat::Now(); }
bool TJixImp::verificaImpressora() { return true; }
bool TJixImp::verificaDataHora() { return true; }
bool TJixImp::verificaPapel() { return true; }

// Builds one line break per configured spacing line: 2 gives two CR/LF pairs. Missing parameters,
// zero or a negative value give an empty string.
std::string TJixImp::getAvancoLinhas() {
    const TParamsEcf* p = ParamsEcf();
    const int n = p ? p->EspacoEntreLin : 0;
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

std::string TJixImp::getNumeroReducoes() { return ""; }
void TJixImp::carregaBiblioteca() {}

void TJixImp::inicializa() {
    carregaTotalizadores();
    TControlePDV* c = ControlePDV();
    // The CRO number is loaded only when no electronic document is in use. A missing controller is
    // treated as not using one.
    if (!c || !c->usaDocumentoEletronico()) numeroCRO = getNumeroIntervencoes();
}

bool TJixImp::abrePortaSerial() { return true; }
bool TJixImp::vendeItem() { return true; }

// Succeeds at once when a coupon is already open, without drawing another number. Otherwise the
// device checks come before the number is drawn, so a failing check leaves the counter as it was.
bool TJixImp::abreCupom(const std::string&, const std::string&, const std::string&) {
    if (CupomAbertoControle()) return true;
    if (!verificaImpressora() || !verificaDataHora()) return false;
    // The cache has to be emptied here, otherwise getNumeroCupom would return the previous
    // coupon's number again.
    numeroCupom.clear();
    dataMovimento.clear();
    if (getNumeroCupom().empty()) return false;
    bool existe;
    {
        // The inner block limits how long the sale token is held: it is released before the result
        // is acted on and before the log is written.
        TravaVenda trava;
        long long atual = 0;
        try {
            atual = std::stoll(numeroCupom);
        } catch (...) {
            atual = 0;
        }
        // The number looked up is the one after the number just drawn: with "000042" in the cache,
        // "000043" is searched for.
        const std::string proximo = Zeros6(atual + 1);
        TDmPdvFisc* dm = DmPdvFisc();
        // Without the data module no lookup is possible and the number counts as free.
        existe = dm && dm->ExisteCupom(proximo);
        if (existe) {
            // The message box gives the token up while it is shown.
            LiberaToken(TokenVenda());
            mostraMensagem("Cupom já existe no banco de dados!\rFavor incrementar o número do PDV no sistema de "
                           "configurações.",
                           tmInformacao, btOk);
            // The token must be taken again before the block ends, because the destructor of trava
            // releases it unconditionally; without this line it would be released twice.
            AguardaToken(TokenVenda());
        }
    }
    if (existe) return false;
    const TParamsEcf* p = ParamsEcf();
    // Goes through the cache filled above, so writing the log does not advance the counter.
    if (p && p->Log) GravaLogECF("Abriu o Cupom: " + getNumeroCupom());
    return true;
}

bool TJixImp::fechaCupom() { return true; }
int TJixImp::getMinutosImprimindo() { return 0; }
bool TJixImp::isCupomAberto() { return CupomAbertoControle(); }

// Works on the cached number. While a coupon is open it keeps the number; once closed it steps
// back by one, so "000042" becomes "000041". The INI file is not rewritten with the lower number.
bool TJixImp::cancelaCupom() {
    long long n = 0;
    try {
        // An empty or non-numeric text makes std::stoll throw, and the number then counts as 0.
        n = std::stoll(getNumeroCupom());
    } catch (...) {
        n = 0;
    }
    numeroCupom = Zeros6(CupomAbertoControle() ? n : n - 1);
    return true;
}

bool TJixImp::cancelaItem(int) { return true; }
bool TJixImp::leituraX() { return true; }
bool TJixImp::reducaoZ() { return true; }
bool TJixImp::autenticacao(const std::string&) { return true; }
bool TJixImp::recebimentoNaoFiscal(const TRegFormaPagtoLiq&, double) { return true; }
bool TJixImp::recebimentoNaoFiscalMFD(double) { return true; }
bool TJixImp::abreGaveta() { return true; }
bool TJixImp::acionaGuilhotina(bool) { return true; }
bool TJixImp::programaHorarioVerao() { return true; }
bool TJixImp::imprimeComprovantesTEF(TColCartoes*) { return true; }
bool TJixImp::imprimeComprovantesConsultaCheque(plat::TObject*) { return true; }
bool TJixImp::sangria(const std::string&, double) { return true; }
bool TJixImp::suprimento(const std::string&, const std::string&, double) { return true; }
bool TJixImp::aberturaDia(const std::string&, double) { return true; }
bool TJixImp::verificaGaveta() { return false; }
bool TJixImp::imprimeComprovanteRecebimento(const std::string&, const std::string&, double, double) { return false; }
bool TJixImp::relatorioGerencial(const TListaTextos&, const std::string&, bool, bool, const TListaTextos*,
                                 const TListaTextos*, const TListaTextos*) {
    return true;
}
bool TJixImp::imprimeTexto(const TListaTextos&) { return true; }
// The list-returning readings give a null pointer, not an empty list, so a caller has to test the
// result before using it.
std::unique_ptr<TListaTextos> TJixImp::leituraMemoriaFiscalReducao(const std::string&, const std::string&, bool) {
    return nullptr;
}
std::unique_ptr<TListaTextos> TJixImp::leituraMemoriaFiscalData(bool, TDateTime, TDateTime) { return nullptr; }
void TJixImp::imprimeComprovanteCrediario(const TListaTextos&) {}
void TJixImp::imprimeComprovanteCheque(const TListaTextos&) {}
void TJixImp::cancelaChequeValidacao() {}
bool TJixImp::imprimeCheque(const std::string&, const std::string&, double, const std::string&, TDateTime,
                            const std::string&) {
    return true;
}
bool TJixImp::verificaCupomAberto() { return true; }
std::unique_ptr<TDadosReducaoZ> TJixImp::getDadosReducaoZ() { return nullptr; }
std::unique_ptr<TColReducoesZ> TJixImp::getColecaoReducoesZ() { return nullptr; }
bool TJixImp::geraSintegra(int, int) { return true; }
// Type 2 is accepted silently; other types show the unsupported message. The result is true in
// both cases, and the file name parameter is left untouched.
bool TJixImp::geraArquivoMFPorData(std::string&, int tipo, TDateTime, TDateTime) {
    if (tipo != 2) naoSuportado();
    return true;
}
std::string TJixImp::getVersaoDll() { return ""; }
void TJixImp::fechaRelatorio() {}
// Derived from verificaPapel, so the two answers cannot contradict each other: paper present gives
// false here.
bool TJixImp::semPapel() { return !verificaPapel(); }
bool TJixImp::testaComunicacao() { return true; }
bool TJixImp::fechaVinculadoEImprimeGerencial(const TListaTextos*, const TListaTextos*, const TListaTextos*) {
    return false;
}
std::unique_ptr<TListaTextos> TJixImp::getRegistrosSintegra(const std::string&, const std::string&) { return nullptr; }
// Has no default behaviour, unlike its neighbours: a call on this implementation ends in an
// exception.
bool TJixImp::imprimeTextoNaoFiscal(const TListaTextos&) { throw std::logic_error("Abstract Error"); }
bool TJixImp::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq&, const TListaTextos&) { return true; }
void TJixImp::verificaTerminalService() {}
bool TJixImp::verificaTotalizadoresParciais(double) { return true; }
// The simplified and complete fiscal-memory readings come in pairs: the ones ending in Arquivo
// show the message and return null, the others only show the message.
std::unique_ptr<TListaTextos> TJixImp::leituraMFSimplificadaDataArquivo(TDateTime, TDateTime) {
    naoSuportado();
    return nullptr;
}
void TJixImp::leituraMFSimplificadaData(TDateTime, TDateTime) { naoSuportado(); }
std::unique_ptr<TListaTextos> TJixImp::leituraMFSimplificadaReducaoArquivo(const std::string&, const std::string&) {
    naoSuportado();
    return nullptr;
}
void TJixImp::leituraMFSimplificadaReducao(const std::string&, const std::string&) { naoSuportado(); }
std::unique_ptr<TListaTextos> TJixImp::leituraMFCompletaDataArquivo(TDateTime, TDateTime) {
    naoSuportado();
    return nullptr;
}
void TJixImp::leituraMFCompletaData(TDateTime, TDateTime) { naoSuportado(); }
std::unique_ptr<TListaTextos> TJixImp::leituraMFCompletaReducaoArquivo(const std::string&, const std::string&) {
    naoSuportado();
    return nullptr;
}
void TJixImp::leituraMFCompletaReducao(const std::string&, const std::string&) { naoSuportado(); }
std::string TJixImp::getGrandeTotal() { return "0"; }
bool TJixImp::downloadMFDPorData(const std::string&, TDateTime, TDateTime) {
    naoSuportado();
    return false;
}
bool TJixImp::downloadMFDPorCOO(const std::string&, const std::string&, const std::string&) {
    naoSuportado();
    return false;
}
bool TJixImp::imprimeComprovantesPagamentos(plat::TObject*) { return true; }
bool TJixImp::geraArquivoMFDPorCOO(const std::string&, const std::string&, const std::string&, int) {
    naoSuportado();
    return true;
}
int TJixImp::getContadorRelatoriosGerenciais() { return 0; }
int TJixImp::getContadorComprovantesCredito() { return 0; }
int TJixImp::getContadorCOO() { return 0; }
int TJixImp::getContadorCupomFiscal() { return 0; }
int TJixImp::getNumeroOperacoesNaoFiscais() { return 0; }
TDateTime TJixImp::getDataUltimoDocumento() { return TDateTime(); }
std::string TJixImp::getHoraUltimoDocumento() { return ""; }
bool TJixImp::imprimeGerencialDuasVias(const TListaTextos&) { return true; }
bool TJixImp::geraRegistrosCAT52(TDateTime, TDateTime) { return false; }
bool TJixImp::verificaZPendente() { return false; }
std::string TJixImp::getModoArredondamentoItem() { return "A"; }
bool TJixImp::nomeiaRelatorioGerencial(const std::string&, const std::string&) { return false; }
bool TJixImp::estornoComprovanteVinculado(const std::string&, const std::string&, const std::string&, TColCartoes*) {
    return true;
}
bool TJixImp::imprimeCodigoBarras(const std::string&, const std::string&, bool, int, int, int) { return true; }
bool TJixImp::geraArquivoBinarioMFDPorCOO(const std::string&, const std::string&) {
    naoSuportado();
    return false;
}
bool TJixImp::geraArquivoBinarioMFDPorData(TDateTime, TDateTime) {
    naoSuportado();
    return false;
}
bool TJixImp::geraArquivoBinarioMF() {
    naoSuportado();
    return false;
}
bool TJixImp::geraAtoCotepeMFDPorCOO(const std::string&, const std::string&, std::string& arquivo) {
    // The output name is emptied before the message, so a caller that reuses its string does not
    // take an earlier file for the result. The two routines below do the same.
    arquivo.clear();
    naoSuportado();
    return false;
}
bool TJixImp::geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime, TDateTime) {
    arquivo.clear();
    naoSuportado();
    return false;
}
bool TJixImp::geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime, TDateTime) {
    arquivo.clear();
    naoSuportado();
    return false;
}
// The electronic-document operations refuse silently: they return false or 0, or do nothing,
// without the message that naoSuportado shows.
bool TJixImp::emiteNFCe(const std::string&, const std::string&) { return false; }
bool TJixImp::imprimeCupomTroca(const std::string&, const std::string&, int) { return false; }
bool TJixImp::liberaDanfe() { return false; }
int TJixImp::incrementaNumeroNota() { return 0; }
bool TJixImp::validaNumeroNota() { return false; }
bool TJixImp::imprimeDanfe(const std::vector<std::string>&) { return false; }
bool TJixImp::imprimeDanfse(const std::string&, const std::string&, int, bool) { return false; }
bool TJixImp::configuraDanfe(plat::TObject*, const std::string&, plat::TObject*) { return false; }
bool TJixImp::carregaItensDanfe(plat::TObject*) { return false; }
int TJixImp::reservado113() { return 0; }
bool TJixImp::carregaDadosDanfe(const std::vector<std::string>&) { return false; }
void TJixImp::setConexaoNFCe(plat::TObject*, TJixImp*) {}
void TJixImp::setConexaoNFSe(plat::TObject*) {}
void TJixImp::inicializaImpressoraNaoFiscal() {}
// Both totalizer queries leave the record and the counter passed by reference exactly as they came
// in.
void TJixImp::getTotalizadoresParciais(TDadosReducaoZ&, const std::string&, const std::string&, int&) {}
void TJixImp::getTotalizadoresNaoFiscais(TDadosReducaoZ&, const std::string&, int&) {}

// ---- Shared routines ----------------------------------------------------------------------------

void TJixImp::carregaTotalizadores() {
    // Each entry of section TOTALIZADORES holds code and name in one text. "01-Dinheiro" gives the
    // code "01" and the name "Dinheiro". A missing entry empties both fields, so a reload leaves
    // no old values behind.
    const plat::TIniFile ini(ArquivoEcf());
    // Ties an INI key to the two fields it fills, through pointers to members, so one loop serves
    // every payment kind. A new kind needs only a new row, provided its value follows the same
    // layout.
    struct Par {
        const char* chave;
        std::string TRegTotalizadores::*cod;
        std::string TRegTotalizadores::*nome;
    };
    static const Par pares[] = {
        {"DINHEIRO", &TRegTotalizadores::codDinheiro, &TRegTotalizadores::nomeDinheiro},
        {"CHEQUE", &TRegTotalizadores::codCheque, &TRegTotalizadores::nomeCheque},
        {"CARTAO", &TRegTotalizadores::codCartao, &TRegTotalizadores::nomeCartao},
        {"RECEBER", &TRegTotalizadores::codReceber, &TRegTotalizadores::nomeReceber},
        {"CONVENIO", &TRegTotalizadores::codConvenio, &TRegTotalizadores::nomeConvenio},
        {"CONVENIOCREDITO", &TRegTotalizadores::codConvenioCredito, &TRegTotalizadores::nomeConvenioCredito},
        {"PREDATADO", &TRegTotalizadores::codPreDatado, &TRegTotalizadores::nomePreDatado},
        {"TICKET", &TRegTotalizadores::codTicket, &TRegTotalizadores::nomeTicket},
        {"CREDITO", &TRegTotalizadores::codCredito, &TRegTotalizadores::nomeCredito},
        {"FINANCEIRA", &TRegTotalizadores::codFinanceira, &TRegTotalizadores::nomeFinanceira},
        {"RECEBIMENTO", &TRegTotalizadores::codRecebimento, &TRegTotalizadores::nomeRecebimento},
        {"FARMACIAPOPULAR", &TRegTotalizadores::codFarmaciaPopular, &TRegTotalizadores::nomeFarmaciaPopular},
        {"CARTAFRETE", &TRegTotalizadores::codCartaFrete, &TRegTotalizadores::nomeCartaFrete},
        {"CARTAOCREDITO", &TRegTotalizadores::codCartaoCredito, &TRegTotalizadores::nomeCartaoCredito},
        {"CARTAODEBITO", &TRegTotalizadores::codCartaoDebito, &TRegTotalizadores::nomeCartaoDebito},
    };
    for (const Par& p : pares) {
        const std::string valor = ini.ReadString("TOTALIZADORES", p.chave, "");
        // The name always starts at the fourth character, whatever the code's length.
        totalizadores.*p.nome = valor.size() > 3 ? valor.substr(3, 100) : std::string();
        if (std::string(p.chave) == "RECEBIMENTO") {
            // This key takes its code by position, the first two characters, and needs no dash.
            // The others take what stands before the first dash and get an empty code when there
            // is none, though the name is still filled.
            totalizadores.*p.cod = valor.substr(0, 2);
        } else {
            const std::size_t traco = valor.find('-');
            totalizadores.*p.cod = traco == std::string::npos ? std::string() : valor.substr(0, traco);
        }
    }
}

// With messages switched off nothing is shown and the result is 0, so a caller asking a question
// must be ready for an answer that is none of its buttons. The last parameter is ignored.
int TJixImp::mostraMensagem(const std::string& texto, int tipo, int botoes, int) {
    if (!mostraMensagens) return 0;
    return ExibeMensagem(texto, tipo, botoes);
}

// Maps a one-letter report type to its configured name. The match is case-sensitive; a longer or
// empty type, an unknown letter or missing parameters give an empty string.
std::string TJixImp::nomeRelatorioGerencial(const std::string& tipo) {
    const TParamsEcf* p = ParamsEcf();
    if (!p || tipo.size() != 1) return "";
    switch (tipo[0]) {
        case 'A': return p->DescGerencialAbastPendente;
        case 'C': return p->DescGerencialDescontEncerrantes;
        case 'D': return p->DescGerencialDavsEmitidos;
        case 'E': return p->DescGerencialEncerrantes;
        case 'F': return p->DescGerencialAfericaoBico;
        case 'I': return p->DescGerencialIdentPAF;
        case 'M': return p->DescGerencialMeiosPGTO;
        case 'P': return p->DescGerencialParamConfig;
        case 'R': return p->DescGerencialPerdaComunicacao;
        case 'S': return p->DescGerencialSemComunicacao;
        case 'T': return p->DescGerencialRetornoComunicacao;
        default: return "";
    }
}

TListaTextos TJixImp::linhasRelatorioGerencial(const TListaTextos& linhas, const TListaTextos* texto1,
                                               const TListaTextos* texto2, const TListaTextos* texto3) {
    TListaTextos resultado;
    // One given text is enough to replace linhas altogether. The texts are joined in order, null
    // ones skipped, and their lines keep their own length.
    if (texto1 || texto2 || texto3) {
        for (const TListaTextos* t : {texto1, texto2, texto3})
            if (t) resultado.insert(resultado.end(), t->begin(), t->end());
        return resultado;
    }
    resultado.reserve(linhas.size());
    // Plain lines are brought to exactly 48 bytes: one of 50 loses its last 2, and one of 10 gets
    // 38 spaces.
    for (const std::string& l : linhas) resultado.push_back(l.size() >= 48 ? l.substr(0, 48) : l + std::string(48 - l.size(), ' '));
    return resultado;
}

bool TJixImp::verificaAntesDeImprimir() {
    TControlePDV* c = ControlePDV();
    // The checks below run only at the last product. With three products, indexes 0 and 1 return
    // true here, and index 2 goes on to the device and grand-total checks.
    if (c && c->getIndiceItemAtual() < ColProdutos().Count() - 1) return true;
    if (!verificaImpressora() || !verificaDataHora()) return false;
    const auto& verifica = VerificacaoGrandeTotal();
    // An empty hook counts as passed; an installed one decides the result.
    return !verifica || verifica();
}

// The copy is a plain TJixImp whatever the source object's class, and takes over only the
// totalizers and the rate prefixes. The coupon number and other state are not carried across. The
// caller owns it.
std::unique_ptr<TJixImp> TJixImp::copiaParaSincronizacao() const {
    auto copia = std::make_unique<TJixImp>();
    copia->totalizadores = totalizadores;
    copia->prefixosAliquota = prefixosAliquota;
    return copia;
}

// Returns the hook by reference, so installing a check means assigning to the result. It starts
// empty, which verificaAntesDeImprimir accepts.
std::function<bool()>& VerificacaoGrandeTotal() {
    static std::function<bool()> verifica;
    return verifica;
}

// May return null when no device is installed. The pointer is not owned by the caller and stops
// being valid once DefineImpressoraFiscal replaces the device.
TJixImp* ImpressoraFiscal() { return ImpressoraGlobal().get(); }

// For callers that cannot go on without a device: it raises an error where ImpressoraFiscal would
// return null.
TJixImp& DispositivoFiscal() {
    TJixImp* d = ImpressoraGlobal().get();
    if (!d) throw std::runtime_error("Nenhum dispositivo fiscal foi configurado para este PDV.");
    return *d;
}

void DefineImpressoraFiscal(std::unique_ptr<TJixImp> dispositivo) {
    // Assigning destroys the previous device. The hook below must test the global owner, since the
    // parameter is empty after the move.
    ImpressoraGlobal() = std::move(dispositivo);
    // The hook looks the device up at each call instead of keeping a pointer, so it follows a
    // replacement. Installing null clears the hook as well, which keeps it from dereferencing an
    // absent device.
    GanchosPdv().DataMovimento = ImpressoraGlobal() ? std::function<std::string()>([] { return ImpressoraFiscal()->getDataMovimento(); })
                                          : std::function<std::string()>();
}
