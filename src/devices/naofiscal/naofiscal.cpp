/*
 * Drives the receipt printers of three makers through libraries loaded at run time, whose
 * functions are found by name. Each maker has a binding class, which turns a method call into a
 * call of the exported function, and a helper class, which keeps the port state and offers
 * printing, cutting or drawer operations on top. getInstancia creates both on first use, links
 * them and tries to open the port with the settings from ParamsEcf; later operations start from
 * that shared helper. The helpers take an answer of 1 as success, and a function the library lacks
 * answers 0, so it looks like a failed call.
 */
#include "devices/naofiscal/naofiscal.h"

#include <memory>

#include "platform/base/exception.h"
#include "platform/os/vendorlib.h"
#include "pos-model/paramsecf.h"

// Throws when the library does not load, so a binding object exists only with its library open. A
// single name that is not found is no error: it is left out of funcoes_ and the other functions
// stay usable.
TBibliotecaNaoFiscal::TBibliotecaNaoFiscal(const std::string& biblioteca, const std::vector<std::string>& nomes) {
    plat::VendorLibrary* lib = plat::VendorLibrary::Open(biblioteca);
    if (!lib) throw plat::Exception("Não foi possível carregar a biblioteca " + biblioteca + "!");
    for (const std::string& n : nomes)
        if (void* f = lib->Address(n)) funcoes_[n] = f;
}

// Tells a function the library lacks from one that failed, which the 0 given by Chama cannot do.
bool TBibliotecaNaoFiscal::Vinculada(const std::string& nome) const { return funcoes_.count(nome) > 0; }

namespace {

// A missing entry point answers 0, a failed call of the library.
template <class F, class... A>
int Chama(const TBibliotecaNaoFiscal& b, const char* nome, A... args) {
    // F is a plain function type given by the caller, one of the aliases below. Nothing checks it
    // against the real export, so an alias with the wrong parameters compiles and fails only when
    // called. The name must also be listed in the class's Nomes(), because the constructor looks
    // up no others.
    F* f = b.template Funcao<F>(nome);
    return f ? f(args...) : 0;
}

using FnV = int();
using FnI = int(int);
using FnII = int(int, int);
using FnS = int(const char*);
using FnSS = int(const char*, const char*);
using FnSI = int(const char*, int);
using FnSIII = int(const char*, int, int, int);
using FnSIIIII = int(const char*, int, int, int, int, int);
using FnIIIII = int(int, int, int, int, int);
using FnIIIIIS = int(int, int, int, int, int, const char*);

} // namespace

// ---------------------------------------------------------------- Bematech

const std::vector<std::string>& TBematechNaoFiscal::Nomes() {
    // Built once, on the first call. Names without a wrapper below, such as "PrinterReset", are
    // looked up as well, so Vinculada can answer for them.
    static const std::vector<std::string> n = {
        "IniciaPorta", "FechaPorta", "BematechTX", "ComandoTX", "CaracterGrafico", "DocumentInserted", "Le_Status",
        "AutenticaDoc", "Le_Status_Gaveta", "ConfiguraTamanhoExtrato", "HabilitaExtratoLongo", "HabilitaEsperaImpressao",
        "EsperaImpressao", "ConfiguraModeloImpressora", "AcionaGuilhotina", "FormataTX", "HabilitaPresenterRetratil",
        "ProgramaPresenterRetratil", "VerificaPapelPresenter", "ConfiguraCodigoBarras", "ImprimeCodigoBarrasUPCA",
        "ImprimeCodigoBarrasUPCE", "ImprimeCodigoBarrasEAN13", "ImprimeCodigoBarrasEAN8", "ImprimeCodigoBarrasCODE39",
        "ImprimeCodigoBarrasCODE93", "ImprimeCodigoBarrasCODE128", "ImprimeCodigoBarrasITF", "ImprimeCodigoBarrasCODABAR",
        "ImprimeCodigoBarrasISBN", "ImprimeCodigoBarrasMSI", "ImprimeCodigoBarrasPLESSEY", "ImprimeCodigoBarrasPDF417",
        "ImprimeCodigoQRCODE", "ImprimeBitmap", "ImprimeBmpEspecial", "AjustaLarguraPapel", "SelectDithering",
        "PrinterReset", "LeituraStatusEstendido", "IoControl", "DefineNVBitmap", "PrintNVBitmap", "Define1NVBitmap",
        "DefineDLBitmap", "PrintDLBitmap", "AtualizaFirmware"};
    return n;
}

// The exception for a library that does not load passes through here to whoever asked for the
// instance.
TBematechNaoFiscal::TBematechNaoFiscal() : TBibliotecaNaoFiscal("MP2032.DLL", Nomes()) {}
int TBematechNaoFiscal::IniciaPorta(const std::string& p) { return Chama<FnS>(*this, "IniciaPorta", p.c_str()); }
int TBematechNaoFiscal::FechaPorta() { return Chama<FnV>(*this, "FechaPorta"); }
// The length travels separately because command bytes may include a zero, as CaracteresBematech
// does. t must not exceed the size of b.
int TBematechNaoFiscal::ComandoTX(const std::string& b, int t) { return Chama<FnSI>(*this, "ComandoTX", b.data(), t); }
int TBematechNaoFiscal::Le_Status_Gaveta() { return Chama<FnV>(*this, "Le_Status_Gaveta"); }
int TBematechNaoFiscal::EsperaImpressao() { return Chama<FnV>(*this, "EsperaImpressao"); }
int TBematechNaoFiscal::ConfiguraModeloImpressora(int m) { return Chama<FnI>(*this, "ConfiguraModeloImpressora", m); }
int TBematechNaoFiscal::AcionaGuilhotina(int m) { return Chama<FnI>(*this, "AcionaGuilhotina", m); }
int TBematechNaoFiscal::FormataTX(const std::string& t, int a, int b, int c, int d, int e) {
    return Chama<FnSIIIII>(*this, "FormataTX", t.c_str(), a, b, c, d, e);
}
int TBematechNaoFiscal::ConfiguraCodigoBarras(int a, int b, int c, int d, int e) {
    return Chama<FnIIIII>(*this, "ConfiguraCodigoBarras", a, b, c, d, e);
}
// The exported function takes the text last, after the five numbers. The pointer from c_str() is
// good only while t lives, which covers the call.
int TBematechNaoFiscal::ImprimeCodigoQRCODE(int a, int b, int c, int d, int e, const std::string& t) {
    return Chama<FnIIIIIS>(*this, "ImprimeCodigoQRCODE", a, b, c, d, e, t.c_str());
}
int TBematechNaoFiscal::ImprimeBmpEspecial(const std::string& f, int x, int y, int a) {
    return Chama<FnSIII>(*this, "ImprimeBmpEspecial", f.c_str(), x, y, a);
}

// ---------------------------------------------------------------- CIS

const std::vector<std::string>& TCISNaoFiscal::Nomes() {
    // Here the prefix "CIS_" is part of the exported names, so the wrappers must pass it too.
    static const std::vector<std::string> n = {
        "CIS_ConfiguraTaxaSerial", "CIS_IniciaPorta", "CIS_FechaPorta", "CIS_ImprimeTexto", "CIS_ImprimeTextoTag",
        "CIS_AcionaGuilhotina", "CIS_FormataTX", "CIS_ComandoTX", "CIS_Le_Status", "CIS_Le_Status_Gaveta",
        "CIS_ConfiguraCodigoBarras", "CIS_ImprimeCodigoBarrasCODABAR", "CIS_ImprimeCodigoBarrasCODE128",
        "CIS_ImprimeCodigoBarrasCODE39", "CIS_ImprimeCodigoBarrasCODE93", "CIS_ImprimeCodigoBarrasEAN13",
        "CIS_ImprimeCodigoBarrasEAN8", "CIS_ImprimeCodigoBarrasITF", "CIS_ImprimeCodigoBarrasUPCA",
        "CIS_ImprimeCodigoBarrasUPCE", "CIS_ImprimeCodigoBarrasPDF417", "CIS_ImprimeCodigoBarrasQRCODE",
        "CIS_GerarQRCodeArquivo", "CIS_ImprimeBitmap", "CIS_AcionaGaveta", "CIS_LinhasGuilhotina",
        "CIS_ConfigurarGuilhotina", "CIS_StatusGuilhotina", "CIS_ModoGaveta", "CIS_LeModelo", "CIS_ImprimeSAT",
        "CIS_ImprimeSAT_Cancelamento"};
    return n;
}

TCISNaoFiscal::TCISNaoFiscal() : TBibliotecaNaoFiscal("miniImpressorasCIS.DLL", Nomes()) {}
int TCISNaoFiscal::CIS_ConfiguraTaxaSerial(int t) { return Chama<FnI>(*this, "CIS_ConfiguraTaxaSerial", t); }
int TCISNaoFiscal::CIS_IniciaPorta(const std::string& p) { return Chama<FnS>(*this, "CIS_IniciaPorta", p.c_str()); }
int TCISNaoFiscal::CIS_FechaPorta() { return Chama<FnV>(*this, "CIS_FechaPorta"); }
int TCISNaoFiscal::CIS_ImprimeTexto(const std::string& t) { return Chama<FnS>(*this, "CIS_ImprimeTexto", t.c_str()); }
int TCISNaoFiscal::CIS_AcionaGuilhotina(int m) { return Chama<FnI>(*this, "CIS_AcionaGuilhotina", m); }
int TCISNaoFiscal::CIS_FormataTX(const std::string& t, int a, int b, int c, int d, int e) {
    return Chama<FnSIIIII>(*this, "CIS_FormataTX", t.c_str(), a, b, c, d, e);
}
// As with the Bematech binding, the bytes go with an explicit count and t must stay within b.
int TCISNaoFiscal::CIS_ComandoTX(const std::string& b, int t) { return Chama<FnSI>(*this, "CIS_ComandoTX", b.data(), t); }
int TCISNaoFiscal::CIS_ConfiguraCodigoBarras(int a, int b, int c, int d, int e) {
    return Chama<FnIIIII>(*this, "CIS_ConfiguraCodigoBarras", a, b, c, d, e);
}
int TCISNaoFiscal::CIS_ImprimeCodigoBarrasQRCODE(int a, int b, int c, int d, int e, const std::string& t) {
    return Chama<FnIIIIIS>(*this, "CIS_ImprimeCodigoBarrasQRCODE", a, b, c, d, e, t.c_str());
}
int TCISNaoFiscal::CIS_ImprimeBitmap(const std::string& f) { return Chama<FnS>(*this, "CIS_ImprimeBitmap", f.c_str()); }
int TCISNaoFiscal::CIS_AcionaGaveta() { return Chama<FnV>(*this, "CIS_AcionaGaveta"); }
int TCISNaoFiscal::CIS_ConfigurarGuilhotina(int m, int l) { return Chama<FnII>(*this, "CIS_ConfigurarGuilhotina", m, l); }

// ---------------------------------------------------------------- Daruma

const std::vector<std::string>& TDarumaNaoFiscal::Nomes() {
    // The cutter and the QR code have no wrapper of their own here; the helper prints them as tags
    // inside a text.
    static const std::vector<std::string> n = {
        "regAlterarValor_Daruma", "regVelocidade_DUAL_DarumaFramework", "regPortaComunicacao_DUAL_DarumaFramework",
        "iImprimirTexto_DUAL_DarumaFramework", "eGerarQrCodeArquivo_DUAL_DarumaFramework",
        "iImprimirBMP_DUAL_DarumaFramework", "iAcionarGaveta_DUAL_DarumaFramework",
        "iConfigurarGuilhotina_DUAL_DarumaFramework", "regModoGaveta_DUAL_DarumaFramework"};
    return n;
}

TDarumaNaoFiscal::TDarumaNaoFiscal() : TBibliotecaNaoFiscal("DarumaFrameWork.DLL", Nomes()) {}
int TDarumaNaoFiscal::regAlterarValor_Daruma(const std::string& c, const std::string& v) {
    return Chama<FnSS>(*this, "regAlterarValor_Daruma", c.c_str(), v.c_str());
}
int TDarumaNaoFiscal::regVelocidade_DUAL_DarumaFramework(const std::string& v) {
    return Chama<FnS>(*this, "regVelocidade_DUAL_DarumaFramework", v.c_str());
}
int TDarumaNaoFiscal::regPortaComunicacao_DUAL_DarumaFramework(const std::string& p) {
    return Chama<FnS>(*this, "regPortaComunicacao_DUAL_DarumaFramework", p.c_str());
}
int TDarumaNaoFiscal::iImprimirTexto_DUAL_DarumaFramework(const std::string& t, int n) {
    // n is handed on as it comes; the helper passes 0.
    return Chama<FnSI>(*this, "iImprimirTexto_DUAL_DarumaFramework", t.c_str(), n);
}
int TDarumaNaoFiscal::iImprimirBMP_DUAL_DarumaFramework(const std::string& f) {
    return Chama<FnS>(*this, "iImprimirBMP_DUAL_DarumaFramework", f.c_str());
}
int TDarumaNaoFiscal::iAcionarGaveta_DUAL_DarumaFramework() { return Chama<FnV>(*this, "iAcionarGaveta_DUAL_DarumaFramework"); }

// ---------------------------------------------------------------- commands and models

namespace comandosnaofiscal {
// The byte count is given explicitly for these constants, and the same count is repeated where
// they are sent: 3, 7 and 3. Change both together.
const std::string EspacamentoLinhas("\x1B\x33\x0B", 3);
// Contains a zero as its fourth byte. Built without the count, the string would end after three
// bytes.
const std::string CaracteresBematech("\x1D\xF9\x20\x00\x1B\x74\x08", 7);
const std::string PulsoGavetaBematech("\x1B\x76\x8C", 3);
} // namespace comandosnaofiscal

// Compares the whole name exactly, blanks and capitals included: "MP 4200 TH" gives 7, "mp 4200
// th" gives -1. The -1 means unknown and must not reach the library; inicializa replaces it.
int CodigoModeloBematech(const std::string& m) {
    if (m == "MP 20 TH" || m == "MP 2000 CI" || m == "MP 2000 TH" || m == "MP 2100 TH") return 0;
    if (m == "MP 20 CI" || m == "MP 20 MI") return 1;
    if (m == "MP 4000 TH") return 5;
    if (m == "MP 4200 TH" || m == "MP 100S TH") return 7;
    if (m == "MP 2500 TH") return 8;
    return -1;
}

// ---------------------------------------------------------------- port singletons

namespace {

// One owner per helper type. It is returned by reference so that getInstancia can fill the same
// pointer that Reinicia later empties.
template <class T>
std::unique_ptr<T>& Unico() {
    static std::unique_ptr<T> u;
    return u;
}

// Holds the binding apart from the helper that uses it. T only serves to give each helper type a
// slot of its own.
template <class T, class B>
std::unique_ptr<B>& Binding() {
    static std::unique_ptr<B> b;
    return b;
}

} // namespace

// Returns the helper even when the port did not open, so callers that care must look at
// portaAberta. As long as the port is closed, each call tries to open it again.
TBematechNaoFiscalUtil& TBematechNaoFiscalUtil::getInstancia() {
    auto& u = Unico<TBematechNaoFiscalUtil>();
    if (!u) u = std::make_unique<TBematechNaoFiscalUtil>();
    auto& b = Binding<TBematechNaoFiscalUtil, TBematechNaoFiscal>();
    // If the constructor throws, the slot stays empty and the next call tries to load the library
    // again.
    if (!b) b = std::make_unique<TBematechNaoFiscal>();
    // The helper only borrows the binding; the static slot owns it.
    u->bematech = b.get();
    if (!u->portaAberta) u->inicializa();
    return *u;
}

// The helper goes first, so it never holds a pointer to a binding already destroyed. References
// obtained earlier from getInstancia are invalid after this and must be fetched again.
void TBematechNaoFiscalUtil::Reinicia() {
    Unico<TBematechNaoFiscalUtil>().reset();
    Binding<TBematechNaoFiscalUtil, TBematechNaoFiscal>().reset();
}

bool TBematechNaoFiscalUtil::inicializa() {
    TParamsEcf* p = ParamsEcf();
    // Without settings or binding nothing can be opened. With the port already open this answers
    // true and does not open it twice, so calling it again is harmless.
    if (!p || portaAberta || !bematech) return portaAberta;
    // A model outside the table is sent as code 0, the family's first models.
    const int codigo = CodigoModeloBematech(p->ImpressoraDireta);
    // The model is set before the port is opened. "MP 2500 TH" sends 8, an unknown name sends 0 in
    // place of -1.
    bematech->ConfiguraModeloImpressora(codigo < 0 ? 0 : codigo);
    // Any answer but 1 leaves the port marked closed and skips the two setup commands, which need
    // an open port.
    if (bematech->IniciaPorta(p->PortaNFCe) == 1) {
        portaAberta = true;
        configuraCaracteres();
        bematech->ComandoTX(comandosnaofiscal::EspacamentoLinhas, 3);
    }
    return portaAberta;
}

void TBematechNaoFiscalUtil::configuraCaracteres() { bematech->ComandoTX(comandosnaofiscal::CaracteresBematech, 7); }

// Gives the library's answer, or 0 without a binding. The port is marked closed whatever the
// answer, so the next getInstancia opens it anew.
int TBematechNaoFiscalUtil::fechaPorta() {
    const int r = bematech ? bematech->FechaPorta() : 0;
    portaAberta = false;
    return r;
}

// A complete session: opens the port if needed, reads the drawer's status, sends the pulse if the
// status allows it, and closes the port. Anyone printing afterwards must get the instance again or
// call inicializa. The result is the answer to the pulse, or 0 when none was sent.
int TBematechNaoFiscalUtil::abreGaveta() {
    int r = 0;
    try {
        inicializa();
        int leitura = bematech->Le_Status_Gaveta();
        TParamsEcf* p = ParamsEcf();
        // Only status 2 leads to a pulse. With GavetaAcoplada "S" a reading of 1 is turned into 2
        // and the pulse goes out; with another setting the same 1 sends nothing and r stays 0.
        if (p && p->GavetaAcoplada == "S" && leitura == 1) leitura = 2;
        if (leitura == 2) r = bematech->ComandoTX(comandosnaofiscal::PulsoGavetaBematech, 3);
    } catch (...) {
        // Closes the port on the error path too, then passes the same exception on.
        fechaPorta();
        throw;
    }
    fechaPorta();
    return r;
}

// Same scheme as the Bematech helper, with its own slots, so the port state of one maker does not
// affect another's.
TCISNaoFiscalUtil& TCISNaoFiscalUtil::getInstancia() {
    auto& u = Unico<TCISNaoFiscalUtil>();
    if (!u) u = std::make_unique<TCISNaoFiscalUtil>();
    auto& b = Binding<TCISNaoFiscalUtil, TCISNaoFiscal>();
    if (!b) b = std::make_unique<TCISNaoFiscal>();
    u->cis = b.get();
    if (!u->portaAberta) u->inicializa();
    return *u;
}

// Helper before binding here too, as the helper keeps a plain pointer to it.
void TCISNaoFiscalUtil::Reinicia() {
    Unico<TCISNaoFiscalUtil>().reset();
    Binding<TCISNaoFiscalUtil, TCISNaoFiscal>().reset();
}

bool TCISNaoFiscalUtil::inicializa() {
    TParamsEcf* p = ParamsEcf();
    if (!p || portaAberta || !cis) return portaAberta;
    // The serial speed is set before the port is opened.
    cis->CIS_ConfiguraTaxaSerial(19200);
    portaAberta = cis->CIS_IniciaPorta(p->PortaNFCe) == 1;
    cis->CIS_ComandoTX(comandosnaofiscal::EspacamentoLinhas, 3);
    return portaAberta;
}

// Marks the port closed even without a binding. The methods below then reopen it by themselves on
// their next use.
void TCISNaoFiscalUtil::fechaPorta() {
    if (cis) cis->CIS_FechaPorta();
    portaAberta = false;
}

// Sets the cutter up with the line count first, then triggers it. Only the answer to the trigger
// decides the result; that of the setup is ignored.
bool TCISNaoFiscalUtil::acionaGuilhotina(int modo, int linhas) {
    // Reopens a port that was closed in between. The outcome is not tested here: what the library
    // answers to the call that follows becomes the result. The other operations of this helper
    // start the same way.
    if (!portaAberta) inicializa();
    cis->CIS_ConfigurarGuilhotina(1, linhas);
    return cis->CIS_AcionaGuilhotina(modo) == 1;
}

bool TCISNaoFiscalUtil::imprimeTextoFormatado(const std::string& texto, int tipoLetra, int italico, int sublinhado,
                                              int expandido, int enfatizado) {
    if (!portaAberta) inicializa();
    // When the formatted call does not answer 1, also because the library lacks it, the text is
    // printed plain. So true means that the text was accepted, not that the formatting was
    // applied.
    if (cis->CIS_FormataTX(texto, tipoLetra, italico, sublinhado, expandido, enfatizado) == 1) return true;
    return cis->CIS_ImprimeTexto(texto) == 1;
}

// tamanho counts bytes, and texto must hold at least that many.
bool TCISNaoFiscalUtil::enviaComando(const std::string& texto, int tamanho) {
    if (!portaAberta) inicializa();
    return cis->CIS_ComandoTX(texto, tamanho) == 1;
}

void TCISNaoFiscalUtil::avancaLinhas(int n) {
    for (int i = 0; i <= n; ++i) enviaComando("\n", 1);
}

bool TCISNaoFiscalUtil::configuraCodigoBarras(int a, int b, int c, int d, int e) {
    if (!portaAberta) inicializa();
    return cis->CIS_ConfiguraCodigoBarras(a, b, c, d, e) == 1;
}

// The five numbers reach the library unchanged and in the same order, with no range check on the
// way.
bool TCISNaoFiscalUtil::imprimeQRCode(int a, int b, int c, int d, int e, const std::string& texto) {
    if (!portaAberta) inicializa();
    return cis->CIS_ImprimeCodigoBarrasQRCODE(a, b, c, d, e, texto) == 1;
}

bool TCISNaoFiscalUtil::imprimeBitmap(const std::string& arquivo) {
    if (!portaAberta) inicializa();
    return cis->CIS_ImprimeBitmap(arquivo) == 1;
}

// Unlike the Bematech helper, this reads no status first and leaves the port open afterwards.
bool TCISNaoFiscalUtil::acionaGaveta() {
    if (!portaAberta) inicializa();
    return cis->CIS_AcionaGaveta() == 1;
}

TDarumaNaoFiscalUtil& TDarumaNaoFiscalUtil::getInstancia() {
    auto& u = Unico<TDarumaNaoFiscalUtil>();
    if (!u) u = std::make_unique<TDarumaNaoFiscalUtil>();
    auto& b = Binding<TDarumaNaoFiscalUtil, TDarumaNaoFiscal>();
    if (!b) b = std::make_unique<TDarumaNaoFiscal>();
    u->daruma = b.get();
    if (!u->portaAberta) u->inicializa();
    return *u;
}

// As with the other makers, earlier references end here and the next getInstancia loads and opens
// everything again.
void TDarumaNaoFiscalUtil::Reinicia() {
    Unico<TDarumaNaoFiscalUtil>().reset();
    Binding<TDarumaNaoFiscalUtil, TDarumaNaoFiscal>().reset();
}

bool TDarumaNaoFiscalUtil::inicializa() {
    TParamsEcf* p = ParamsEcf();
    if (!p || portaAberta || !daruma) return portaAberta;
    // This library takes its settings as text, so the speed is a string too. It is set before the
    // port.
    daruma->regVelocidade_DUAL_DarumaFramework("38400");
    // The answer is kept because one more setting follows; that this later call succeeds or fails
    // does not change portaAberta.
    const int r = daruma->regPortaComunicacao_DUAL_DarumaFramework(p->PortaNFCe);
    daruma->regAlterarValor_Daruma("DUAL\\ControleAutomatico", "1");
    portaAberta = r == 1;
    return portaAberta;
}

// Texts, cuts and QR codes all pass through here, so this one place reopens the port for them.
bool TDarumaNaoFiscalUtil::imprimeTexto(const std::string& texto) {
    if (!portaAberta) inicializa();
    return daruma->iImprimirTexto_DUAL_DarumaFramework(texto, 0) == 1;
}

// The cut is an empty tag pair sent as text, so true means that the library accepted the text.
bool TDarumaNaoFiscalUtil::acionaGuilhotina() { return imprimeTexto("<gui></gui>"); }

// The content comes first and the module size after it, in a tag nested within the QR code's own;
// the outer pair encloses both. modulo is written as a decimal number and texto goes in unchanged.
bool TDarumaNaoFiscalUtil::imprimeQRCode(int modulo, const std::string& texto) {
    return imprimeTexto("<ce><qrcode>" + texto + "<lmodulo>" + std::to_string(modulo) + "</lmodulo></qrcode></ce>");
}

// Calls the library directly instead of going through imprimeTexto, and therefore needs its own
// test of the port.
bool TDarumaNaoFiscalUtil::imprimeBitmap(const std::string& arquivo) {
    if (!portaAberta) inicializa();
    return daruma->iImprimirBMP_DUAL_DarumaFramework(arquivo) == 1;
}

// The drawer also has a library function of its own, unlike the cutter. The port stays open
// afterwards.
bool TDarumaNaoFiscalUtil::acionaGaveta() {
    if (!portaAberta) inicializa();
    return daruma->iAcionarGaveta_DUAL_DarumaFramework() == 1;
}
