// Stand-in for the Urano libraries "Dll1efc3.dll" and "Dll2efc3.dll" (built with EMU_DLL2, which
// adds ImprimeCheque), over the shared fiscal model. Every entry answers a code: 0 done, 50 a
// reduction Z is pending, 8 the port is not open, 12 refused in the current state, 23 no paper,
// 16 an unknown rate, 17 a bad value, or what a test scripts ("result"). Registers "18" (COO),
// "23" (CRO), "25" (serial), "26" (ECF number), "27" (date dd/mm/yy) and "28" (time hh:mm:ss) fill
// a 31-character buffer. LeituraMF writes the named file in modes "2" (dates) and "3" (reductions).
#include <cstring>
#include <string>

#include "arquivos.h"
#include "emulador.h"

namespace {

using emu::Erro;
using nlohmann::json;

emu::ModeloFiscal& M() { return emu::Emulador::Instancia().modelo; }
emu::Emulador& E() { return emu::Emulador::Instancia(); }

// Port state shared by every entry in this library: it starts closed, and only InicializaDLL and
// FinalizaDLL change it. It is kept apart from the model, so closing the port leaves an open
// document as it was.
bool& Aberta() {
    static bool a = false;
    return a;
}

// A null pointer from the caller becomes an empty string, so the entries can compare and parse
// arguments without checking each one.
std::string T(const char* s) { return s ? s : ""; }
// Used for the logged arguments, since JSON strings must be UTF-8; the actions use T instead and
// hand the model the caller's bytes unchanged.
std::string U(const char* s) { return emu::Utf8(T(s)); }

// Turns a model error into the library's answer. Errors without a case of their own fall to 12, so
// a new Erro value reads as a refusal until it gets a line here.
int Codigo(Erro e) {
    switch (e) {
    case Erro::Nenhum: return 0;
    case Erro::ZPendente: return 50;
    case Erro::SemPapel: return 23;
    case Erro::AliquotaInvalida: return 16;
    case Erro::ValorInvalido: return 17;
    case Erro::ItemInexistente: return 15;
    default: return 12;
    }
}

// Common path of every entry: count the call, choose the answer, log it. A scripted result wins
// over both the port check and the action, so the action does not run and the model stays
// unchanged. The action runs before this returns, which is why lambdas may capture the caller's
// raw pointers. Pass precisaPorta as false for entries that must work with the port closed.
template <class Acao>
int Comando(const char* fn, json argumentos, Acao acao, bool precisaPorta = true) {
    const int n = E().Chamada(fn);
    int r;
    if (const emu::Roteiro* s = E().Roteirizado(fn, n); s && s->resultado) r = static_cast<int>(*s->resultado);
    else if (precisaPorta && !Aberta()) r = 8;
    else r = acao();
    E().Registra(fn, std::move(argumentos), r);
    return r;
}

// The model's rate code of a tax index ("01".."15" rates, "16" F, "17" I, "18" N).
std::string Aliquota(const std::string& indice) {
    // These three must be tested before the numeric path, which would otherwise turn "16" into a T
    // rate. Index "07" goes on to become T plus the number 7 at width 2; zero or below gives an
    // empty string, which VendaItem answers with 16.
    if (indice == "16") return "F";
    if (indice == "17") return "I";
    if (indice == "18") return "N";
    const long long n = emu::ParaInteiro(indice);
    return n > 0 ? "T" + emu::Digitos(n, 2) : "";
}

// Reads decimal text as an integer scaled by 10^casas, without floating point. With casas 3, "1,5"
// gives inteiro 1 and frac 5, padded to 500, so 1 * 1000 + 500 = 1500. Digits past casas are cut,
// not rounded: "2,3456" gives 2345. The first comma or point starts the fraction, other characters
// are skipped, and empty text gives 0.
long long Decimal(const std::string& texto, int casas) {
    long long inteiro = 0, frac = 0;
    int d = 0;
    bool virgula = false;
    for (char c : texto) {
        if (c == ',' || c == '.') virgula = true;
        else if (c >= '0' && c <= '9') {
            if (!virgula) inteiro = inteiro * 10 + (c - '0');
            else if (d < casas) {
                frac = frac * 10 + (c - '0');
                ++d;
            }
        }
    }
    // Pads a short fraction so that its digits keep their place value: "1,5" must count as 500
    // thousandths, not 5.
    for (; d < casas; ++d) frac *= 10;
    long long p = 1;
    for (int i = 0; i < casas; ++i) p *= 10;
    return inteiro * p + frac;
}

bool Saida(const std::string& totalizador) { return totalizador == "SA"; }

} // namespace

EMU_EXPORT int InicializaDLL(const char* porta) {
    return Comando("InicializaDLL", {U(porta)}, [] { Aberta() = true; return 0; }, false);
}
EMU_EXPORT int FinalizaDLL() {
    // An explicit empty array, because empty braces would log null instead of a list with no
    // arguments.
    return Comando("FinalizaDLL", json::array(), [] { Aberta() = false; return 0; }, false);
}
EMU_EXPORT int Relatorio_XZ(const char* modo) {
    return Comando("Relatorio_XZ", {U(modo)}, [modo] {
        const std::string m = T(modo);
        if (m == "0") return Codigo(M().LeituraX());
        if (m == "1") return Codigo(M().ReducaoZ());
        // Any mode other than "0" or "1", a null one included, opens the management report.
        return Codigo(M().AbreGerencial());
    });
}
EMU_EXPORT int VendaItem(const char* codigo, const char* descricao, const char* quantidade, const char* preco,
                         const char* aliquota, const char* unidade, const char* casas) {
    return Comando("VendaItem", {U(codigo), U(descricao), U(quantidade), U(preco), U(aliquota), U(unidade), U(casas)},
                   [=] {
                       const std::string p = T(preco);
                       // The price must be plain digits, so a separator or a sign answers 17. This
                       // comes before the rate check, so a call with both wrong answers 17, not
                       // 16.
                       if (p.find_first_not_of("0123456789") != std::string::npos) return 17;
                       long long unitario = emu::ParaInteiro(p);
                       // With casas "2" the last digit of the price is dropped, rounding half up:
                       // 1994 becomes 199 and 1995 becomes 200.
                       if (T(casas) == "2") unitario = (unitario + 5) / 10;
                       const std::string a = Aliquota(T(aliquota));
                       if (a.empty()) return 16;
                       return Codigo(M().VendeItem(T(codigo), T(descricao), a, Decimal(T(quantidade), 3), unitario, 0));
                   });
}
EMU_EXPORT int CancelaItem(const char* descricao, const char* numero) {
    return Comando("CancelaItem", {U(descricao), U(numero)},
                   [numero] { return Codigo(M().CancelaItem(static_cast<int>(emu::ParaInteiro(T(numero))))); });
}
EMU_EXPORT int DescontoItem(const char* tipo, const char* descricao, const char* valor) {
    return Comando("DescontoItem", {U(tipo), U(descricao), U(valor)},
                   [valor] { return Codigo(M().DescontoItem(emu::ParaInteiro(T(valor)))); });
}
EMU_EXPORT int FechaCupom(const char* valor) {
    return Comando("FechaCupom", {U(valor)}, [] {
        auto& m = M();
        // One entry closes both kinds of document, so the open document picks the model call;
        // valor is only logged.
        if (m.documento == emu::Documento::Cupom) return Codigo(m.FechaCupom({}));
        return Codigo(m.FechaNaoFiscal());
    });
}
EMU_EXPORT int CancelaCupom(const char* tipo, const char* valor) {
    return Comando("CancelaCupom", {U(tipo), U(valor)}, [] { return Codigo(M().CancelaCupom()); });
}
EMU_EXPORT int CancelaVenda(const char* valor) {
    return Comando("CancelaVenda", {U(valor)}, [] { return Codigo(M().CancelaCupom()); });
}
EMU_EXPORT int LeituraMF(const char* modo, const char* inicial, const char* final_, const char* arquivo) {
    return Comando("LeituraMF", {U(modo), U(inicial), U(final_), U(arquivo)}, [=] {
        const std::string m = T(modo);
        // Only modes "1" and "3" take their bounds from the arguments; the others read from 1 up
        // to 1 << 30.
        const bool porReducao = m == "1" || m == "3";
        const int a = porReducao ? static_cast<int>(emu::ParaInteiro(T(inicial))) : 1;
        const int b = porReducao ? static_cast<int>(emu::ParaInteiro(T(final_))) : 1 << 30;
        const bool arquivoPedido = m == "2" || m == "3";
        const auto linhas = M().LeituraMemoriaFiscal(a, b, !arquivoPedido);
        // The reading is already done when the file is written, so a failed write changes only the
        // answer, to 3.
        if (arquivoPedido && !emu::GravaLinhas(T(arquivo), linhas)) return 3;
        return 0;
    });
}
EMU_EXPORT int Propaganda(const char* modo, const char* texto) {
    // Accepted only while a coupon is open; the text goes to the log, not to the model.
    return Comando("Propaganda", {U(modo), U(texto)}, [] { return M().documento == emu::Documento::Cupom ? 0 : 12; });
}
EMU_EXPORT int ProgramaRelogio(const char* modo, const char* data, const char* hora) {
    return Comando("ProgramaRelogio", {U(modo), U(data), U(hora)}, [] { return 0; });
}
EMU_EXPORT int AbreGaveta() {
    return Comando("AbreGaveta", json::array(), [] { M().AbreGaveta(); return 0; });
}
EMU_EXPORT int LeRegistrador(const char* numero, char* buffer) {
    return Comando("LeRegistrador", {U(numero)}, [numero, buffer] {
        auto& m = M();
        const std::string n = T(numero);
        std::string v;
        if (n == "18") v = emu::Digitos(m.coo, 6);
        else if (n == "23") v = emu::Digitos(m.cro, 4);
        else if (n == "25") v = m.serie;
        else if (n == "26") v = emu::Digitos(m.numeroEcf, 3);
        else if (n == "27") v = m.DataHora("%d/%m/%y");
        else if (n == "28") v = m.DataHora("%H:%M:%S");
        else return 5;
        // Copies only the value's own bytes, at most 31, and adds no terminator, so the rest of
        // the buffer keeps what the caller put there. An unknown register returns 5 earlier and
        // leaves the buffer untouched.
        if (buffer) std::memcpy(buffer, v.data(), std::min<std::size_t>(v.size(), 31));
        return 0;
    });
}
EMU_EXPORT int ImprimeCabecalho() {
    return Comando("ImprimeCabecalho", json::array(), [] { return Codigo(M().AbreCupom()); });
}
EMU_EXPORT int Pagamento(const char* codigo, const char* descricao, const char* valor, const char* flag) {
    return Comando("Pagamento", {U(codigo), U(descricao), U(valor), U(flag)}, [=] {
        auto& m = M();
        const long long v = emu::ParaInteiro(T(valor));
        // An open non-fiscal document takes the payment; in any other state the call goes to Paga,
        // whose error decides the answer.
        if (m.documento == emu::Documento::NaoFiscal) return Codigo(m.PagaNaoFiscal(T(codigo), v));
        return Codigo(m.Paga(T(codigo), v));
    });
}
EMU_EXPORT int AcrescimoSubtotal(const char* tipo, const char* descricao, const char* valor) {
    return Comando("AcrescimoSubtotal", {U(tipo), U(descricao), U(valor)},
                   [valor] { return Codigo(M().AjustaSubtotal(emu::ParaInteiro(T(valor)))); });
}
EMU_EXPORT int DescontoSubtotal(const char* tipo, const char* descricao, const char* valor) {
    return Comando("DescontoSubtotal", {U(tipo), U(descricao), U(valor)},
                   [valor] { return Codigo(M().AjustaSubtotal(-emu::ParaInteiro(T(valor)))); });
}
EMU_EXPORT int EstadoImpressora() {
    return Comando("EstadoImpressora", json::array(), [] {
        auto& m = M();
        // Paper is tested first, so 23 hides the 14 that an open document would give.
        if (m.papel == emu::Papel::SemPapel) return 23;
        return m.documento == emu::Documento::Nenhum ? 0 : 14;
    });
}
EMU_EXPORT int EmiteVinculado(const char* coo, const char* tipo) {
    return Comando("EmiteVinculado", {U(coo), U(tipo)}, [] { return Codigo(M().AbreNaoFiscal(true)); });
}
EMU_EXPORT int LinhasLivres(const char* texto) {
    return Comando("LinhasLivres", {U(texto)}, [texto] { return Codigo(M().LinhaNaoFiscal(T(texto))); });
}
EMU_EXPORT int FinalizaRelatorio(const char* valor) {
    return Comando("FinalizaRelatorio", {U(valor)}, [] { return Codigo(M().FechaNaoFiscal()); });
}
EMU_EXPORT int Autentica() {
    return Comando("Autentica", json::array(), [] { return Codigo(M().Autentica()); });
}
EMU_EXPORT int EmiteNaoVinculado(const char* codigo, const char* nome, const char* valor) {
    return Comando("EmiteNaoVinculado", {U(codigo), U(nome), U(valor)}, [=] {
        auto& m = M();
        // Opens a document only when none is open, so repeated calls register into the same one.
        // If opening fails, its error is answered and nothing is registered.
        if (m.documento == emu::Documento::Nenhum)
            if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return Codigo(e);
        return Codigo(m.RegistraNaoFiscal(T(codigo), emu::ParaInteiro(T(valor)), Saida(T(codigo))));
    });
}
EMU_EXPORT int VersaoDLL(char* versao) {
    return Comando("VersaoDLL", json::array(), [versao] {
        // Writes exactly four characters with no terminator, and works with the port closed.
        if (versao) std::memcpy(versao, "1.00", 4);
        return 0;
    }, false);
}
EMU_EXPORT int NomeMoeda(const char* singular, const char* plural) {
    return Comando("NomeMoeda", {U(singular), U(plural)}, [] { return 0; });
}
EMU_EXPORT int LogSerial(const char* arquivo) {
    return Comando("LogSerial", {U(arquivo)}, [] { return 0; }, false);
}
#ifdef EMU_DLL2
EMU_EXPORT int ImprimeCheque(const char* layout, const char* banco, const char* valor, const char* favorecido,
                             const char* cidade, const char* mensagem, const char* data) {
    return Comando("ImprimeCheque", {U(layout), U(banco), U(valor), U(favorecido), U(cidade), U(mensagem), U(data)},
                   [] { return 0; });
}
#endif
