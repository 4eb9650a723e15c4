// Stand-in for "ECF32M.DLL": 38 functions by name, each one printer command; the answer of the
// last command is fetched with ObtemRetorno (a length byte, then the text) and carries its
// two-digit status at characters 5-6 ("00", "01", "03" accepted). Reading functions answer
// their data from character 5. Character arguments come as their codes ('0' = 48).
// Linked a second time without AbrirGaveta (CMakeLists.txt, SEM) for the missing-function case.
#include <algorithm>
#include <cstring>
#include <string>

#include "emulador.h"

namespace {

using emu::Erro;
using nlohmann::json;

// Shared by every command here: the answer ObtemRetorno hands out later, and a mode flag that must
// outlive the call that set it.
struct Digiarte {
    // The two literals join into "R00000", so an ObtemRetorno made before any command still finds
    // status "00" at characters 5-6.
    std::string resposta = "R000" "00";
    // Set by ModoChequeValidacao; cleared by ImprimeValidacao, which needs it, or by
    // CancelaChequeValidacao.
    bool modoValidacao = false;
};

// The local static is built on the first call, so it does not depend on the order in which globals
// are initialised.
Digiarte& D() {
    static Digiarte d;
    return d;
}

emu::ModeloFiscal& M() { return emu::Emulador::Instancia().modelo; }

// Turns a model error into the printer's two digits. Several cases also look at the state of the
// model, so this must run after the command: DocumentoAberto gives "23" if the open document is a
// coupon and "25" for any other.
std::string Status(Erro e) {
    auto& m = M();
    switch (e) {
    // Low paper changes the status of a successful command to "01"; Comando still returns 0 for
    // it.
    case Erro::Nenhum: return m.papel == emu::Papel::PoucoPapel ? "01" : "00";
    case Erro::ComandoNaoPermitido: return "62";
    case Erro::DocumentoAberto: return m.documento == emu::Documento::Cupom ? "23" : "25";
    case Erro::CupomNaoAberto: return "22";
    // The same error has two codes: "58" once payment has begun, "51" in the other phases.
    case Erro::CupomNaoTotalizado: return m.fase == emu::FaseCupom::Pagando ? "58" : "51";
    case Erro::CupomTotalizado: return "50";
    case Erro::SemItens: return "31";
    case Erro::ItemInexistente: return "31";
    case Erro::ValorInvalido: return "10";
    case Erro::AliquotaInvalida: return "18";
    case Erro::ZPendente: return "28";
    case Erro::DiaEncerrado: return "29";
    case Erro::JaFezReducao: return "29";
    case Erro::SemPapel: return "33";
    case Erro::NaoFiscalNaoAberto: return "24";
    case Erro::TotalizadorInvalido: return "57";
    // The flag tells which setting was repeated: "26" with daylight saving on, "27" with it off.
    case Erro::HorarioVeraoIgual: return m.horarioVerao ? "26" : "27";
    }
    // Errors without a case of their own end here and share the code of ComandoNaoPermitido.
    return "62";
}

// A null pointer becomes an empty text, so the functions can log and parse their arguments without
// testing each one.
std::string Txt(const char* s) { return s ? s : ""; }

// Takes off trailing spaces only; leading ones stay, and a text of nothing but spaces becomes
// empty.
std::string SemBrancos(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One command: a scripted status or answer replaces the model's work; else the model runs it.
// The result is 0 when accepted, else the status as a number.
template <class F>
int Comando(const char* fn, int numero, json argumentos, F executa) {
    auto& e = emu::Emulador::Instancia();
    // The number of this call picks the script, so a test can target, say, only the second call of
    // a function.
    const int n = e.Chamada(fn);
    // Three digits keep the status in its place: command 6 gives "R006", and the status follows at
    // offset 4.
    const std::string prefixo = "R" + emu::Digitos(numero, 3);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    std::string status;
    // With a scripted status or answer executa is not called, so the model stays as it was. A
    // script holding only a result does not enter here: the model still runs and just the returned
    // number changes.
    if (s && (s->status || s->resposta)) {
        // A full scripted answer wins over a scripted status, which only replaces the two digits
        // after the prefix.
        D().resposta = s->resposta ? *s->resposta : prefixo + *s->status;
        // The size test keeps substr from throwing on a very short scripted answer; under six
        // characters the status is left empty.
        status = D().resposta.size() >= 6 ? D().resposta.substr(4, 2) : "";
    } else {
        std::string dados;
        // The command runs first and Status then reads the phase and paper it left behind. Data
        // that executa puts into dados would follow the status in the answer.
        status = Status(executa(dados));
        D().resposta = prefixo + status + dados;
    }
    // An answer "R00523" has status "23" and returns 23, while "00", "01" and "03" all return 0.
    int r = status == "00" || status == "01" || status == "03" ? 0 : static_cast<int>(emu::ParaInteiro(status));
    // A scripted result replaces only the return value; the stored answer keeps its own status, so
    // the two can differ on purpose.
    if (s && s->resultado) r = static_cast<int>(*s->resultado);
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// A reading: the data from character 5, no status.
int Leitura(const char* fn, int numero, json argumentos, const std::string& dados) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    // The data starts where a command's status would be, so characters 5-6 of a reading are its
    // first two data characters. A scripted answer replaces the whole text, prefix included.
    D().resposta = s && s->resposta ? *s->resposta : "R" + emu::Digitos(numero, 3) + dados;
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : 0;
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// Numeric arguments may come padded with spaces at the end or as null; both are dealt with before
// the parse.
long long Valor(const char* texto) { return emu::ParaInteiro(SemBrancos(Txt(texto))); }

// Cuts the text into pieces of largura characters: 100 characters at 48 give lines of 48, 48 and
// 4. Empty text gives no lines, a blank piece stays as an empty line, and largura must be above
// zero or the loop would not end.
std::vector<std::string> Linhas(const std::string& texto, std::size_t largura) {
    std::vector<std::string> l;
    for (std::size_t i = 0; i < texto.size(); i += largura) l.push_back(SemBrancos(texto.substr(i, largura)));
    return l;
}

// Tells whether the test options list this totalizer under "bleed_totalizers"; without that key
// the answer is false. The comparison is exact, so the caller strips the padding first.
bool Saida(const std::string& totalizador) {
    const auto& o = emu::Emulador::Instancia().opcoes;
    if (!o.contains("bleed_totalizers")) return false;
    for (const auto& t : o["bleed_totalizers"])
        if (t.get<std::string>() == totalizador) return true;
    return false;
}

// Drops the slashes and the century: "25/12/2024" becomes "251224". Text that is not exactly ten
// characters gives six zeros, keeping the width fixed.
std::string Data6(const std::string& ddmmyyyy) {
    return ddmmyyyy.size() == 10 ? ddmmyyyy.substr(0, 2) + ddmmyyyy.substr(3, 2) + ddmmyyyy.substr(8, 2) : "000000";
}

} // namespace

EMU_EXPORT int OpenCif() {
    return Comando("OpenCif", 1, json::array(), [](std::string&) { return Erro::Nenhum; });
}
EMU_EXPORT int CloseCif() {
    return Comando("CloseCif", 2, json::array(), [](std::string&) { return Erro::Nenhum; });
}
// Code '1' (49) goes to AbreGerencial; any other code takes a plain X reading.
EMU_EXPORT int LeituraX(int tipo) {
    return Comando("LeituraX", 3, {tipo}, [tipo](std::string&) {
        return tipo == '1' ? M().AbreGerencial() : M().LeituraX();
    });
}
// The mode is only logged; it has no effect on the reduction.
EMU_EXPORT int ReducaoZ(int modo) {
    return Comando("ReducaoZ", 4, {modo}, [](std::string&) { return M().ReducaoZ(); });
}
EMU_EXPORT int AbreCupomFiscal() {
    return Comando("AbreCupomFiscal", 5, json::array(), [](std::string&) { return M().AbreCupom(); });
}
// Sells the item and then applies its discount as a second model step. The unit and the arguments
// a, sinal, tipo and b are logged but not used in the sale.
EMU_EXPORT int VendaItem(int a, const char* quantidade, const char* preco, const char* aliquota, int sinal,
                         const char* desconto, const char* unidade, const char* codigo, int tipo,
                         const char* descricao, int b) {
    // Texts for the log pass through Utf8 because the JSON library expects UTF-8 strings; the
    // model gets the bytes as they came.
    json args = {a, Txt(quantidade), Txt(preco), emu::Utf8(Txt(aliquota)), sinal, Txt(desconto),
                 emu::Utf8(Txt(unidade)), emu::Utf8(Txt(codigo)), tipo, emu::Utf8(Txt(descricao)), b};
    return Comando("VendaItem", 6, std::move(args), [&](std::string&) {
        // The option says how many decimals the driver sends in the price, while the model is
        // given two.
        const int casas = emu::Emulador::Instancia().opcoes.value("price_decimals", 2);
        long long unit = Valor(preco);
        // Each pass drops one decimal and rounds half up: with three decimals 1235 becomes (1235 +
        // 5) / 10 = 124.
        for (int i = casas; i > 2; --i) unit = (unit + 5) / 10;
        // Fewer than two decimals are filled with zeros: with one decimal, 15 becomes 150.
        for (int i = casas; i < 2; ++i) unit *= 10;
        Erro e = M().VendeItem(SemBrancos(Txt(codigo)), SemBrancos(Txt(descricao)), Txt(aliquota), Valor(quantidade),
                               unit, 0);
        // The discount is tried only after an accepted sale, since it applies to the item just
        // sold; the status reported is then that of the discount.
        if (e == Erro::Nenhum && Valor(desconto) > 0) e = M().DescontoItem(Valor(desconto));
        return e;
    });
}
// Accepted without touching the model, so the coupon's phase does not move; the adjustment is made
// by TotalizarCupom.
EMU_EXPORT int TotalizarCupomParcial() {
    return Comando("TotalizarCupomParcial", 7, json::array(), [](std::string&) { return Erro::Nenhum; });
}
// The type decides the sign: with '@' (64) a value of 500 goes to the subtotal as +500, with any
// other code as -500. The sinal argument and the text are only logged.
EMU_EXPORT int TotalizarCupom(int tipo, int sinal, const char* valor, const char* texto) {
    return Comando("TotalizarCupom", 8, {tipo, sinal, Txt(valor), emu::Utf8(Txt(texto))}, [&](std::string&) {
        const long long v = Valor(valor);
        return M().AjustaSubtotal(tipo == '@' ? v : -v);
    });
}
EMU_EXPORT int Pagamento(const char* totalizador, const char* valor, int fim) {
    return Comando("Pagamento", 9, {emu::Utf8(Txt(totalizador)), Txt(valor), fim}, [&](std::string&) {
        auto& m = M();
        const long long v = Valor(valor);
        // A zero value with fim '1' pays nothing and only asks whether the coupon is paid in full.
        // If not, CupomNaoTotalizado becomes "58" when payment has begun and "51" before that. Any
        // other call goes on to Paga, which is not told about fim.
        if (v == 0 && fim == '1') {
            if (m.documento != emu::Documento::Cupom) return Erro::CupomNaoAberto;
            return m.fase == emu::FaseCupom::Pago ? Erro::Nenhum : Erro::CupomNaoTotalizado;
        }
        return m.Paga(SemBrancos(Txt(totalizador)), v);
    });
}
// The message is split at 48 characters with no regard to words; the size argument is only logged.
EMU_EXPORT int FechaCupomFiscal(const char* tamanho, const char* mensagem) {
    return Comando("FechaCupomFiscal", 10, {Txt(tamanho), emu::Utf8(Txt(mensagem))},
                   [&](std::string&) { return M().FechaCupom(Linhas(Txt(mensagem), 48)); });
}
// Reads the stored answer without clearing it, so asking again returns the same text. The buffer
// must hold 256 bytes, one for the length and up to 255 of text; no terminator is written.
EMU_EXPORT int ObtemRetorno(unsigned char* buffer) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada("ObtemRetorno");
    int r = 0;
    std::string texto = D().resposta;
    const emu::Roteiro* s = e.Roteirizado("ObtemRetorno", n);
    // While the printer is set as busy, each call uses up one count and returns -97: with ocupado
    // at 2, two calls fail and the third gets the answer. A script for a busy call is passed over,
    // though the call was counted.
    if (e.ocupado > 0) {
        --e.ocupado;
        r = -97;
    } else if (s) {
        // The script changes only this local copy; the stored answer remains for the next call.
        if (s->resultado) r = static_cast<int>(*s->resultado);
        if (s->resposta) texto = *s->resposta;
    }
    // Lets a script return its code while leaving the caller's buffer as it was.
    const bool preenche = !(s && s->semResposta);
    // Codes of -90 and below, -97 among them, leave the buffer untouched; a scripted -5 would
    // still fill it.
    if (buffer && preenche && r != -97 && r > -90) {
        // The length has to fit in one byte, hence the cut at 255.
        const std::size_t k = std::min<std::size_t>(texto.size(), 255);
        buffer[0] = static_cast<unsigned char>(k);
        std::memcpy(buffer + 1, texto.data(), k);
    }
    // The log shows the text only for code 0, even when another code also filled the buffer.
    e.Registra("ObtemRetorno", json::array(), {{"code", r}, {"answer", emu::Utf8(r == 0 ? texto : std::string())}});
    return r;
}
EMU_EXPORT int CancelaCupomFiscal() {
    return Comando("CancelaCupomFiscal", 12, json::array(), [](std::string&) { return M().CancelaCupom(); });
}
EMU_EXPORT int CancelamentoItem(const char* item) {
    return Comando("CancelamentoItem", 13, {Txt(item)},
                   [&](std::string&) { return M().CancelaItem(static_cast<int>(Valor(item))); });
}
// The dates are only logged: the range 0 to 1 << 30 takes in the reductions whatever their date.
// The last argument asks for the printed form, and the returned lines are not used.
EMU_EXPORT int LeMemFiscalData(const char* inicial, const char* final_, int modo) {
    return Comando("LeMemFiscalData", 14, {Txt(inicial), Txt(final_), modo}, [](std::string&) {
        M().LeituraMemoriaFiscal(0, 1 << 30, true);
        return Erro::Nenhum;
    });
}
// Here the limits do count: both are parsed as reduction numbers and handed to the model.
EMU_EXPORT int LeMemFiscalReducao(const char* inicial, const char* final_, int modo) {
    return Comando("LeMemFiscalReducao", 15, {Txt(inicial), Txt(final_), modo}, [&](std::string&) {
        M().LeituraMemoriaFiscal(static_cast<int>(Valor(inicial)), static_cast<int>(Valor(final_)), true);
        return Erro::Nenhum;
    });
}
// The flag true asks the model for a linked document; AbreCupomNaoVinculado passes false.
EMU_EXPORT int AbreCupomVinculado() {
    return Comando("AbreCupomVinculado", 16, json::array(), [](std::string&) { return M().AbreNaoFiscal(true); });
}
EMU_EXPORT int AbreCupomNaoVinculado() {
    return Comando("AbreCupomNaoVinculado", 17, json::array(),
                   [](std::string&) { return M().AbreNaoFiscal(false); });
}
EMU_EXPORT int EncerraCupomNaoFiscal() {
    return Comando("EncerraCupomNaoFiscal", 18, json::array(), [](std::string&) { return M().FechaNaoFiscal(); });
}
// Ends the document through the same model call as EncerraCupomNaoFiscal; only the command number
// and the log entry differ.
EMU_EXPORT int CancelaCupomNaoFiscal() {
    return Comando("CancelaCupomNaoFiscal", 19, json::array(), [](std::string&) { return M().FechaNaoFiscal(); });
}
// Only the totalizer and the value reach the model. The padding is stripped first because both the
// model and the exact comparison in Saida are given the bare name.
EMU_EXPORT int OperRegNaoVinculado(const char* totalizador, const char* valor, int a, int b, const char* zeros,
                                   const char* texto) {
    json args = {emu::Utf8(Txt(totalizador)), Txt(valor), a, b, Txt(zeros), emu::Utf8(Txt(texto))};
    return Comando("OperRegNaoVinculado", 20, std::move(args), [&](std::string&) {
        const std::string t = SemBrancos(Txt(totalizador));
        return M().RegistraNaoFiscal(t, Valor(valor), Saida(t));
    });
}
EMU_EXPORT int ImprimeLinhaNaoFiscal(int atributo, const char* linha) {
    return Comando("ImprimeLinhaNaoFiscal", 21, {atributo, emu::Utf8(Txt(linha))},
                   [&](std::string&) { return M().LinhaNaoFiscal(SemBrancos(Txt(linha))); });
}
EMU_EXPORT int ProgramaLegenda() {
    return Comando("ProgramaLegenda", 22, json::array(), [](std::string&) { return Erro::Nenhum; });
}
// Opens the mode for a single ImprimeValidacao. A scripted status skips the lambda, and the mode
// then stays as it was.
EMU_EXPORT int ModoChequeValidacao(int a, int b) {
    return Comando("ModoChequeValidacao", 23, {a, b}, [](std::string&) {
        D().modoValidacao = true;
        return Erro::Nenhum;
    });
}
EMU_EXPORT int ImprimeCheque() {
    return Comando("ImprimeCheque", 24, json::array(), [](std::string&) { return Erro::Nenhum; });
}
EMU_EXPORT int ImprimeValidacao(const char* texto, const char* extra) {
    return Comando("ImprimeValidacao", 25, {emu::Utf8(Txt(texto)), emu::Utf8(Txt(extra))}, [](std::string&) {
        // Without a ModoChequeValidacao before it, the validation is refused with status "62".
        if (!D().modoValidacao) return Erro::ComandoNaoPermitido;
        // The mode is spent before Autentica runs, so it is gone even if that fails, and the next
        // validation has to enter it again.
        D().modoValidacao = false;
        return M().Autentica();
    });
}
// Accepted whether or not the mode was on.
EMU_EXPORT int CancelaChequeValidacao() {
    return Comando("CancelaChequeValidacao", 26, json::array(), [](std::string&) {
        D().modoValidacao = false;
        return Erro::Nenhum;
    });
}
// Code '+' (43) turns daylight saving on and any other code turns it off.
EMU_EXPORT int ProgramaHorarioVerao(int sinal) {
    return Comando("ProgramaHorarioVerao", 27, {sinal}, [sinal](std::string&) { return M().HorarioVerao(sinal == '+'); });
}
EMU_EXPORT int ImprimeTotalizadores() {
    return Comando("ImprimeTotalizadores", 28, json::array(), [](std::string&) { return Erro::Nenhum; });
}
EMU_EXPORT int TransTabAliquotas() {
    return Comando("TransTabAliquotas", 29, json::array(), [](std::string&) { return Erro::Nenhum; });
}
EMU_EXPORT int TransTotCont() {
    return Comando("TransTotCont", 30, json::array(), [](std::string&) { return Erro::Nenhum; });
}
// Fills 41 characters: 2 daylight saving, 7 non-fiscal open, 8 fiscal open, 23 drawer open,
// 29 out of paper.
EMU_EXPORT int TransStatus(int modo, char* status) {
    auto& m = M();
    // Positions in the note above count from 1 and the string's offsets from 0, so character 2 is
    // s[1]. Characters not set below stay '0'.
    std::string s(41, '0');
    s[1] = m.horarioVerao ? '1' : '0';
    s[6] = m.documento == emu::Documento::NaoFiscal || m.documento == emu::Documento::Vinculado ||
                   m.documento == emu::Documento::Gerencial
               ? '1'
               : '0';
    s[7] = m.documento == emu::Documento::Cupom ? '1' : '0';
    s[22] = m.gavetaAberta ? '1' : '0';
    s[28] = m.papel == emu::Papel::SemPapel ? '1' : '0';
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada("TransStatus");
    // Only a scripted answer is honoured here; the function returns 0 whatever result a script
    // holds.
    if (const emu::Roteiro* r = e.Roteirizado("TransStatus", n); r && r->resposta) s = *r->resposta;
    if (status) {
        // The caller needs 42 bytes: 41 characters and the terminator. A longer scripted text is
        // cut here but kept whole in the stored answer and the log.
        std::memcpy(status, s.data(), std::min<std::size_t>(s.size(), 41));
        status[std::min<std::size_t>(s.size(), 41)] = '\0';
    }
    // Stored as well, so ObtemRetorno can fetch the same status after a "R031" prefix.
    D().resposta = "R031" + s;
    e.Registra("TransStatus", {modo}, emu::Utf8(s));
    return 0;
}
EMU_EXPORT int TransDataHora() {
    return Leitura("TransDataHora", 32, json::array(), M().DataHora("%d/%m/%y %H:%M:%S"));
}
// The parameter readings: 41 COO, 43 CRO, 48 ECF number (from character 7), 49 serial,
// 83 date of the last reduction.
EMU_EXPORT int EcfPar(const char* parametro) {
    auto& m = M();
    const std::string p = Txt(parametro);
    // With the counter at 123, parameter "41" answers "R033000123". An unknown parameter puts "62"
    // at characters 5-6, where a command's status would be, while the call itself still returns 0.
    std::string dados;
    if (p == "41")
        dados = emu::Digitos(m.coo, 6);
    else if (p == "43")
        dados = emu::Digitos(m.cro, 4);
    else if (p == "48")
        dados = "00" + emu::Digitos(m.numeroEcf, 4);
    else if (p == "49")
        dados = m.serie;
    else if (p == "83")
        dados = m.memoriaFiscal.empty() ? "000000" : Data6(m.memoriaFiscal.back().data);
    else
        dados = "62";
    return Leitura("EcfPar", 33, {p}, dados);
}
EMU_EXPORT int ProgLinhaAdicional() {
    return Comando("ProgLinhaAdicional", 34, json::array(), [](std::string&) { return Erro::Nenhum; });
}
EMU_EXPORT int AjusteHora() {
    return Comando("AjusteHora", 35, json::array(), [](std::string&) { return Erro::Nenhum; });
}
EMU_EXPORT int EcfID() {
    return Comando("EcfID", 36, json::array(), [](std::string&) { return Erro::Nenhum; });
}
EMU_EXPORT int ImprimeNaoFiscal() {
    return Comando("ImprimeNaoFiscal", 37, json::array(), [](std::string&) { return Erro::Nenhum; });
}
// The three arguments are only logged; the drawer is opened in the model and the command is
// accepted.
EMU_EXPORT int AbrirGaveta(int a, int b, int c) {
    return Comando("AbrirGaveta", 38, {a, b, c}, [](std::string&) {
        M().AbreGaveta();
        return Erro::Nenhum;
    });
}
