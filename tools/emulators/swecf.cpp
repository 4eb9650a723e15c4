// Stand-in for "SWECF.DLL": ordinals 1-4 (open port, close port, send command, read answer) and
// the printer's command language, ESC "." NN parameters "}". Answers: ".+" accepted (reading
// data at fixed positions), ".-NNNN<text>}" refused with the printer's text, ".-Pnnn" line states.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "emulador.h"

namespace {

using emu::Erro;

// State that lives between calls: ordinal_3 leaves an answer here for ordinal_4 to fetch, and a
// fiscal-memory listing is handed out over several commands.
struct Sweda {
    std::string resposta;            // the answer of the last command
    std::deque<std::string> leitura; // fiscal-memory lines still to read with ".41S"
    bool portaAberta = false;
};

// Built on first use and kept for the life of the process, so closing the port does not clear the
// last answer or the lines still to read.
Sweda& S() {
    static Sweda s;
    return s;
}

emu::ModeloFiscal& M() { return emu::Emulador::Instancia().modelo; }

// Turns a model error into the printer's refusal. The cases that only break keep the general text
// set first, and lack of paper returns a line state instead of the numbered refusal.
std::string Recusa(Erro e) {
    const char* texto = "ERRO-COMANDO NAO PERMITIDO";
    switch (e) {
    case Erro::Nenhum: return "";
    case Erro::ComandoNaoPermitido: break;
    case Erro::DocumentoAberto: texto = "ERRO-OPERACAO NAO ENCERRADA"; break;
    case Erro::CupomNaoAberto: texto = "ERRO-OPERACAO NAO ABERTA"; break;
    case Erro::CupomNaoTotalizado: texto = "ERRO-CUPOM NAO TOTALIZADO"; break;
    case Erro::CupomTotalizado: texto = "ERRO-CUPOM TOTALIZADO"; break;
    case Erro::SemItens: texto = "ERRO-TOTAL: NAO HOUVE LANCAMENTO"; break;
    case Erro::ItemInexistente: texto = "ERRO-ITEM INEXISTENTE"; break;
    case Erro::ValorInvalido: texto = "ERRO-VALOR INVALIDO"; break;
    case Erro::AliquotaInvalida: texto = "ERRO-INDICADOR TRIB. INVALIDO"; break;
    case Erro::ZPendente: texto = "ENCERRAR O DIA !"; break;
    case Erro::DiaEncerrado: texto = "DIA ENCERRADO !!"; break;
    case Erro::JaFezReducao: texto = "JA FEZ REDUCAO"; break;
    case Erro::SemPapel: return ".-P111}";
    case Erro::NaoFiscalNaoAberto: break;
    case Erro::TotalizadorInvalido: texto = "ERRO-CODIGO INVALIDO"; break;
    case Erro::HorarioVeraoIgual: texto = "ERRO-HORA VERAO-"; break;
    }
    return std::string(".-0001") + texto + "}";
}

// Low paper does not stop a command: the model has already carried it out, and only the answer
// changes to a line state.
std::string Aceite() { return M().papel == emu::Papel::PoucoPapel ? ".-P555}" : ".+0000}"; }

std::string Resultado(Erro e) { return e == Erro::Nenhum ? Aceite() : Recusa(e); }

// Pads on the right up to a total length and never cuts. A text already longer than that would
// push the fields after it out of place.
std::string Preenche(std::string s, std::size_t ate, char c = '0') {
    if (s.size() < ate) s.append(ate - s.size(), c);
    return s;
}

// Reads a number at a zero-based position of the command body. A field past the end counts as 0,
// and one cut short is read from the characters that are there.
long long Campo(const std::string& corpo, std::size_t pos, std::size_t n) {
    return pos < corpo.size() ? emu::ParaInteiro(corpo.substr(pos, n)) : 0;
}

std::string Texto(const std::string& corpo, std::size_t pos, std::size_t n = std::string::npos) {
    return pos < corpo.size() ? corpo.substr(pos, n) : std::string();
}

std::string SemBrancos(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Tells whether the test options list this totalizer code under "bleed_totalizers". The key is
// checked first because the const index operator of the JSON library requires it to exist.
bool Saida(const std::string& totalizador) {
    const auto& o = emu::Emulador::Instancia().opcoes;
    if (!o.contains("bleed_totalizers")) return false;
    for (const auto& t : o["bleed_totalizers"])
        if (t.get<std::string>() == totalizador) return true;
    return false;
}

// ".271": business date at 8-13, COO (4 digits) at 14-17, the day's cash at 105-116.
std::string Leitura271() {
    auto& m = M();
    // The slicing depends on this date form: 05/03/2026 with COO 12345 gives "050326" and then
    // "2345", right after the seven characters of the prefix.
    std::string d = m.DataMovimento();   // dd/mm/yyyy
    std::string r = ".+27100" + d.substr(0, 2) + d.substr(3, 2) + d.substr(8, 2) + emu::Digitos(m.coo % 10000, 4);
    r = Preenche(r, 104);
    // The field holds twelve digits and no sign, so negative cash is reported as zero.
    return r + emu::Digitos(m.caixaCent < 0 ? 0 : m.caixaCent, 12) + "}";
}

// The serial stands at 13-20. A longer one keeps its last eight characters; a shorter one is
// filled with spaces on the right.
std::string Leitura273() {
    std::string serie = M().serie;
    if (serie.size() > 8) serie = serie.substr(serie.size() - 8);
    return Preenche(".+2730", 12) + Preenche(serie, 8, ' ') + "}";
}

// The CRO stands at 20-23, reduced to its last four digits.
std::string Leitura27G() { return Preenche(".+27G0", 19) + emu::Digitos(M().cro % 10000, 4) + "}"; }

// ".28": amount still to pay at 34-45, printer date and time at 47-56, ECF number at 93-95.
std::string Leitura28() {
    auto& m = M();
    // The twelve digits end at 45, the single space takes 46, and the ten characters of date and
    // time fill 47-56.
    std::string r = Preenche(".+2800", 33) + emu::Digitos(m.SaldoCent(), 12) + " " + m.DataHora("%d%m%y%H%M");
    r = Preenche(r, 92);
    return r + emu::Digitos(m.numeroEcf % 1000, 3) + "}";
}

std::vector<std::string> Mensagem(const std::string& texto) {
    // Lines of 41: an attribute character and 40 columns.
    std::vector<std::string> linhas;
    // The step is 41 while only 40 characters are kept, which drops the attribute character. Since
    // i is below the size, i + 1 is at most the size and substr does not throw; a lone attribute
    // character at the end gives an empty line.
    for (std::size_t i = 0; i < texto.size(); i += 41) linhas.push_back(SemBrancos(texto.substr(i + 1, 40)));
    return linhas;
}

// Runs one command against the model and returns the answer text. Field positions below are
// zero-based and count the two characters of the command code, so parameters start at 2.
std::string Executa(const std::string& comando) {
    auto& m = M();
    if (comando.size() < 4 || comando[0] != '\x1b' || comando[1] != '.' || comando.back() != '}')
        return ".-0001ERRO-COMANDO INVALIDO}";
    // Takes off ESC and "." in front and "}" behind: the five characters of ESC ".28}" leave "28".
    const std::string corpo = comando.substr(2, comando.size() - 3);
    const std::string cmd = corpo.substr(0, 2);
    if (cmd == "01") {
        // code 13, quantity 7 (thousandths), unit 9, total 12, description 24, tax code 3, complement
        std::string descricao = SemBrancos(Texto(corpo, 43, 24));
        // A description starting with "~" marks a unit price with three decimals. It is rounded
        // half up to cents, so 12345 becomes 1235; the total has its own field and is passed on
        // unchanged.
        const bool tresCasas = !descricao.empty() && descricao[0] == '~';
        long long unitario = Campo(corpo, 22, 9);
        if (tresCasas) unitario = (unitario + 5) / 10;
        return Resultado(m.VendeItem(SemBrancos(Texto(corpo, 2, 13)), descricao, Texto(corpo, 67, 3),
                                     Campo(corpo, 15, 7), unitario, Campo(corpo, 31, 12)));
    }
    if (cmd == "02") return Resultado(m.DescontoItem(Campo(corpo, 12, 12)));
    // The amount goes in negated here and as it stands under "11", so one model method serves both
    // directions.
    if (cmd == "03") return Resultado(m.AjustaSubtotal(-Campo(corpo, 12, 12)));
    if (cmd == "04") return Resultado(m.CancelaItem(static_cast<int>(Campo(corpo, 2, 3))));
    if (cmd == "05") return Resultado(m.CancelaCupom());
    if (cmd == "07") {
        const std::string tot = Texto(corpo, 2, 2);
        return Resultado(m.RegistraNaoFiscal(tot, Campo(corpo, 4, 12), Saida(tot)));
    }
    if (cmd == "08") {
        // The bare code closes the document; with anything after it, the text from position 3 is
        // printed as a line.
        if (corpo.size() == 2) return Resultado(m.FechaNaoFiscal());
        return Resultado(m.LinhaNaoFiscal(SemBrancos(Texto(corpo, 3))));
    }
    if (cmd == "10") {
        const std::string tot = Texto(corpo, 2, 2);
        const long long valor = Campo(corpo, 4, 12);
        // The same payment command serves both kinds of document, so the open one decides. With
        // none open the coupon's method is called, and its error becomes the refusal.
        if (m.documento == emu::Documento::NaoFiscal) return Resultado(m.PagaNaoFiscal(tot, valor));
        return Resultado(m.Paga(tot, valor));
    }
    if (cmd == "11") return Resultado(m.AjustaSubtotal(Campo(corpo, 8, 11)));
    if (cmd == "12") {
        if (m.documento == emu::Documento::Cupom) return Resultado(m.FechaCupom(Mensagem(Texto(corpo, 4))));
        return Resultado(m.FechaNaoFiscal());
    }
    if (cmd == "13") {
        Erro e = m.LeituraX();
        // The managerial report is opened only after a successful X reading, so a failed reading
        // keeps its own error.
        if (e == Erro::Nenhum && Texto(corpo, 2, 1) == "S") e = m.AbreGerencial();
        return Resultado(e);
    }
    if (cmd == "14") return Resultado(m.ReducaoZ());
    if (cmd == "15") {
        const int ini = static_cast<int>(Campo(corpo, 2, 4)), fim = static_cast<int>(Campo(corpo, 6, 4));
        const bool lista = Texto(corpo, 10, 1) == "#";
        auto linhas = m.LeituraMemoriaFiscal(ini, fim, !lista);
        if (!lista) return Aceite();
        // The first line goes out with this answer and the rest wait for "41", replacing any left
        // from an earlier listing. With three lines, "41" delivers two and is then refused, which
        // marks the end.
        S().leitura.assign(linhas.begin() + 1, linhas.end());
        return ".+0000" + linhas.front() + "}";
    }
    if (cmd == "41") {
        if (S().leitura.empty()) return ".-0001ERRO-COMANDO NAO PERMITIDO}";
        std::string l = S().leitura.front();
        S().leitura.pop_front();
        return ".+0000" + l + "}";
    }
    if (cmd == "17") return Resultado(m.AbreCupom());
    if (cmd == "19") {
        if (Texto(corpo, 2, 2) == "01") return Resultado(m.AbreNaoFiscal(false));
        // The voucher names the coupon it is linked to: the last fiscal coupon, also when other
        // vouchers of that coupon came after it.
        int cooCupom = m.coo;
        // Walks the stored documents from the newest back and stops at the first coupon. Without
        // one, the current COO stays as the number to match.
        for (auto d = m.mfd.rbegin(); d != m.mfd.rend(); ++d)
            if (d->tipo == "CF") {
                cooCupom = d->coo;
                break;
            }
        // The command has room for four digits only, so coupon 12345 must be named as 2345.
        if (Campo(corpo, 4, 4) != cooCupom % 10000) return ".-0001ERRO-COO NAO EXISTE}";
        return Resultado(m.AbreNaoFiscal(true));
    }
    if (cmd == "20" || cmd == "26") return Resultado(m.Autentica());
    if (cmd == "21" || cmd == "42") {
        m.AbreGaveta();
        return Aceite();
    }
    if (cmd == "22" || cmd == "43") return m.gavetaAberta ? ".+G000}" : ".+G001}";
    // These readings compare the whole body, because the third character tells the "27" variants
    // apart. Extra characters after the code make the command invalid.
    if (corpo == "271") return Leitura271();
    if (corpo == "273") return Leitura273();
    if (corpo == "27G") return Leitura27G();
    if (corpo == "28") return Leitura28();
    if (cmd == "36") return Resultado(m.HorarioVerao(Texto(corpo, 2, 1) == "S"));
    return ".-0001ERRO-COMANDO INVALIDO}";
}

} // namespace

// 1: open the serial port (port number and three settings).
EMU_EXPORT int ordinal_1(int porta, int velocidade, int a, int b) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada("ordinal_1");
    int r = 0;
    if (const emu::Roteiro* s = e.Roteirizado("ordinal_1", n); s && s->resultado) r = static_cast<int>(*s->resultado);
    // Zero is success, so a scripted non-zero result leaves the port marked as closed.
    S().portaAberta = r == 0;
    e.Registra("ordinal_1", {porta, velocidade, a, b}, r);
    return r;
}

// 2: close the port.
EMU_EXPORT int ordinal_2() {
    auto& e = emu::Emulador::Instancia();
    // The call is counted, but no script is looked up: closing answers 0 each time.
    e.Chamada("ordinal_2");
    S().portaAberta = false;
    e.Registra("ordinal_2", nlohmann::json::array(), 0);
    return 0;
}

// 3: send a command. A scripted answer stands for a command the printer never took.
EMU_EXPORT int ordinal_3(const char* comando) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada("ordinal_3");
    const std::string c = comando ? comando : "";
    const emu::Roteiro* s = e.Roteirizado("ordinal_3", n);
    // With a scripted answer Executa is skipped, so the model stays as it was.
    if (s && s->resposta)
        S().resposta = *s->resposta;
    else
        S().resposta = Executa(c);
    e.Registra("ordinal_3", {emu::Utf8(c)}, emu::Utf8(S().resposta));
    // The result is 0 even when the printer refuses; the refusal is in the text that ordinal_4
    // reads.
    return 0;
}

// 4: read the answer into the caller's buffer (zero-terminated, at most size - 1 characters).
EMU_EXPORT int ordinal_4(char* buffer, int tamanho) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada("ordinal_4");
    // Works on a copy, so the stored answer can be read again, and a script changes this one read
    // only.
    std::string r = S().resposta;
    if (const emu::Roteiro* s = e.Roteirizado("ordinal_4", n); s && s->resposta) r = *s->resposta;
    // A null buffer or a size below 1 leaves the caller's memory untouched, and also keeps tamanho
    // - 1 from going negative before the cast. With size 5, ".+0000}" is delivered as ".+00".
    if (buffer && tamanho > 0) {
        const std::size_t k = std::min<std::size_t>(r.size(), static_cast<std::size_t>(tamanho - 1));
        std::memcpy(buffer, r.data(), k);
        buffer[k] = '\0';
    }
    // The journal gets the whole answer, even when the buffer took only part of it.
    e.Registra("ordinal_4", {tamanho}, emu::Utf8(r));
    return 0;
}
