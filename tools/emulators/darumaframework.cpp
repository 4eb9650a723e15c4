// Stand-in for "DarumaFramework.dll": 61 functions by name, each returning a code (1 done, -12
// refused by the printer, negative codes of the framework itself). The status of the last
// command (error and warning numbers) is read with rStatusUltimoCmdInt_ECF_Daruma. Values come
// through numbered information indexes into the caller's blank-filled buffers, never longer than
// the index's size. The framework's settings live in its own registry store; reports are files
// written into the folder of "START\LocalArquivosRelatorios".
// Besides emu_reset/emu_control, emu_daruma_control sets what only this library has: its
// registry, information answers, the programmed report names, a missing auxiliary library
// ("aux_libs_missing": the binary downloads answer -103) and a printer switched off.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "arquivos.h"
#include "emulador.h"

namespace {

using emu::Erro;
using nlohmann::json;

// State that only this library has, kept beside the fiscal model. Comando, Funcao and Leitura
// write erro and aviso, and rStatusUltimoCmdInt_ECF_Daruma reads them afterwards. The initial
// values are also what a "reset" returns to, since it assigns a fresh object.
struct Daruma {
    int erro = 0, aviso = 0;
    // Keys are the product and the key name joined by a backslash, as
    // regRetornaValorChave_DarumaFramework builds them.
    std::map<std::string, std::string> registro{{"ECF\\ArredondarTruncar", "A"}};
    std::map<std::string, std::string> sintegra;
    std::map<std::string, std::string> informacoes;   // index -> answer set by a test
    std::vector<std::string> relatorios{"TEF", "RELATORIO GERAL"};
    std::vector<std::string> codigosBarras;
    bool semAuxiliares = false;
    bool desligada = false;
    // Answer of information index 76, whose size is 14 characters; "sb_recorded" replaces it.
    std::string gravacaoSB = "15012020103000";
};

// The object is created on first use and shared by every exported function. Callers get a
// reference, so the control function can assign over the whole state.
Daruma& D() {
    static Daruma d;
    return d;
}

emu::ModeloFiscal& M() { return emu::Emulador::Instancia().modelo; }

// A null pointer counts as an empty text, so the exported functions can take null for their text
// arguments.
std::string Txt(const char* s) { return s ? s : ""; }
// Journal texts must be UTF-8, because the json library throws when it dumps other bytes. The
// model gets the raw bytes from Txt instead.
json U(const char* s) { return emu::Utf8(Txt(s)); }

// The last command's error number for each refusal of the model.
int CodigoErro(Erro e) {
    auto& m = M();
    switch (e) {
    case Erro::Nenhum: return 0;
    case Erro::ComandoNaoPermitido: return 24;
    // The code depends on which document is open: 78 for a coupon, 79 for another kind. Comando
    // calls this after the model has run, so the document seen here is the one that remains after
    // the refusal.
    case Erro::DocumentoAberto: return m.documento == emu::Documento::Cupom ? 78 : 79;
    case Erro::CupomNaoAberto: return 80;
    case Erro::CupomNaoTotalizado: return 81;
    case Erro::CupomTotalizado: return 82;
    case Erro::SemItens: return 83;
    case Erro::ItemInexistente: return 84;
    case Erro::ValorInvalido: return 85;
    case Erro::AliquotaInvalida: return 86;
    case Erro::NaoFiscalNaoAberto: return 87;
    case Erro::ZPendente: return 88;
    case Erro::DiaEncerrado:
    case Erro::JaFezReducao: return 89;
    case Erro::TotalizadorInvalido: return 90;
    case Erro::HorarioVeraoIgual: return 91;
    case Erro::SemPapel: return 72;
    }
    // Reached only by a value without a case above. The switch has no default, which lets the
    // compiler warn when a new Erro is added and not mapped.
    return 24;
}

// Scripted status "erro" or "erro,aviso".
void StatusRoteiro(const std::string& s) {
    // "78,1" gives error 78 and warning 1; "78" gives error 78 and warning 0. Without a comma,
    // find returns npos and substr takes the whole text.
    const auto virgula = s.find(',');
    D().erro = static_cast<int>(emu::ParaInteiro(s.substr(0, virgula)));
    D().aviso = virgula == std::string::npos ? 0 : static_cast<int>(emu::ParaInteiro(s.substr(virgula + 1)));
}

// One printer command: a script replaces the model's work (status, code); else the model runs it.
template <class F>
int Comando(const char* fn, json argumentos, F executa) {
    auto& e = emu::Emulador::Instancia();
    // The call number from Chamada selects the script, so Chamada runs once per call and before
    // Roteirizado.
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    int r;
    // Only a script with a status or a code replaces the work; executa is then skipped and the
    // model stays as it was. A script with neither lets the model run.
    if (s && (s->status || s->resultado)) {
        D().erro = D().aviso = 0;
        if (s->status) StatusRoteiro(*s->status);
        // An explicit code wins. Otherwise the error number decides: "78" gives -12, while "0,1"
        // gives 1 because a warning alone is no refusal.
        r = s->resultado ? static_cast<int>(*s->resultado) : (D().erro ? -12 : 1);
    } else if (D().desligada) {
        // With the printer off the model is not run, and erro and aviso keep the values of the
        // call before.
        r = -6;
    } else {
        // executa runs first, and its result is then translated. A refusal keeps its number in
        // erro and the caller sees only -12, so the reason has to be read with the status
        // function.
        D().erro = CodigoErro(executa());
        // Low paper is a warning and leaves the code at 1. It is read after the command, so it
        // reflects the paper state that the command leaves.
        D().aviso = M().papel == emu::Papel::PoucoPapel ? 1 : 0;
        r = D().erro ? -12 : 1;
    }
    // The journal entry comes last because it carries the final code; argumentos is moved from and
    // must not be used afterwards.
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// A framework call that the printer does not judge (settings, files): the code it answers.
template <class F>
int Funcao(const char* fn, json argumentos, F executa) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    // The status is cleared before anything else, so any framework call wipes the error of the
    // printer command before it. A caller that wants that error must read it first.
    D().erro = D().aviso = 0;
    int r;
    if (s && (s->status || s->resultado)) {
        if (s->status) StatusRoteiro(*s->status);
        r = s->resultado ? static_cast<int>(*s->resultado) : (D().erro ? -12 : 1);
    } else {
        // The callable's value is the code itself, not an Erro. The printer being off is not
        // checked here; a function that depends on it tests desligada in its own lambda.
        r = executa();
    }
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// Copies the answer into the caller's buffer: at most `tamanho` characters, terminated when shorter.
void Preenche(char* destino, std::size_t tamanho, const std::string& valor) {
    if (!destino) return;
    const std::size_t k = std::min(valor.size(), tamanho);
    std::memcpy(destino, valor.data(), k);
    // An answer that fills the size gets no terminator: 18 digits for size 18 write exactly 18
    // bytes, while 3 characters for size 6 write 3 bytes and a zero. The caller's buffer must
    // therefore hold at least tamanho bytes, and size 0 writes nothing.
    if (k < tamanho) destino[k] = '\0';
}

// A reading into an out-buffer. A script may replace the answer or the code.
int Leitura(const char* fn, json argumentos, char* destino, std::size_t tamanho, int codigo, const std::string& valor) {
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    // Like Funcao, a reading clears the last status, so a function that wants to leave an error
    // number must set it after this returns.
    D().erro = D().aviso = 0;
    std::string resposta = valor;
    int r = D().desligada ? -6 : codigo;
    // Each part of a script applies by itself on top of the normal answer, unlike in Comando. A
    // status alone sets erro and aviso but does not change the code; the answer can be replaced
    // while the code stays 1.
    if (s) {
        if (s->status) StatusRoteiro(*s->status);
        if (s->resultado) r = static_cast<int>(*s->resultado);
        if (s->resposta) resposta = *s->resposta;
    }
    // Only codes 1 and -12 touch the caller's buffer. After -2, -4 or -6 it keeps its blanks, and
    // the journal then shows an empty answer. With -12 and an empty text a terminator is still
    // written at the start when the size is above 0.
    const bool preenche = (r == 1 || r == -12) && !(s && s->semResposta);
    if (preenche) Preenche(destino, tamanho, resposta);
    argumentos.push_back({{"answer", emu::Utf8(preenche ? resposta : std::string())}});
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// "1.234,56" or "1234.56" with `casas` decimals, as whole units of the last decimal.
long long Numero(const std::string& texto, int casas) {
    // With casas 2, "1.234,56" and "1234.56" both give 123456: a dot counts as the decimal mark
    // only when the text has no comma, so "1.234" is 1 and 23 hundredths, 123. Other characters
    // are skipped, a minus sign included, so the result is never negative unless it overflows.
    long long inteiro = 0, fracao = 0;
    int digitosFracao = 0;
    bool depois = false;
    std::string t = texto;
    // A dot followed by exactly three digits and more is a thousands separator only with a comma.
    const bool temVirgula = t.find(',') != std::string::npos;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            if (!depois) {
                inteiro = inteiro * 10 + (c - '0');
            } else if (digitosFracao < casas) {
                // Digits beyond casas are dropped, not rounded. A caller that wants rounding asks
                // for one more decimal and rounds by itself, as the sale does with its price.
                fracao = fracao * 10 + (c - '0');
                ++digitosFracao;
            }
        } else if (c == ',' || (c == '.' && !temVirgula)) {
            depois = true;
        }
    }
    // Missing decimals are filled with zeros: "1,2" with casas 3 has the fraction 2, which becomes
    // 200, and the result is 1200.
    for (; digitosFracao < casas; ++digitosFracao) fracao *= 10;
    long long escala = 1;
    for (int i = 0; i < casas; ++i) escala *= 10;
    return inteiro * escala + fracao;
}

// Both LF and CR LF end a line. Blank lines inside the text are kept, so "a\r\n\r\nb" gives "a",
// "" and "b"; a final line break adds no extra line, and an empty text gives none.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> l;
    std::string atual;
    for (char c : texto) {
        if (c == '\r') continue;
        if (c == '\n') {
            l.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.empty()) l.push_back(atual);
    return l;
}

// A text of 100 characters at width 48 gives pieces of 48, 48 and 4. Words are not respected, an
// empty text gives no piece, and largura must be above 0 or the loop would not advance.
std::vector<std::string> Fatias(const std::string& texto, std::size_t largura) {
    std::vector<std::string> l;
    for (std::size_t i = 0; i < texto.size(); i += largura) l.push_back(texto.substr(i, largura));
    return l;
}

// "dd/mm/yyyy[ hh:mm:ss]" as ddmmyyyy[hhmmss].
std::string SemSeparadores(const std::string& dataHora) {
    std::string s;
    for (char c : dataHora)
        if (c >= '0' && c <= '9') s += c;
    return s;
}

// ddmmyyyy (or dd/mm/yyyy) as yyyymmdd, comparable as text.
std::string Ordenavel(const std::string& data) {
    const std::string d = SemSeparadores(data);
    // Text after the eighth digit, such as a time, is dropped. A shorter date comes back as bare
    // digits and does not sort against full ones, which is why the range readers add the century
    // to ddmmyy first.
    return d.size() >= 8 ? d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2) : d;
}

bool Pendente() {
    const auto& m = M();
    // The current date must be strictly later than the open day's. A day opened on 31/01/2020 is
    // pending on 01/02/2020, since 20200201 sorts after 20200131; with the clock set to an earlier
    // date it is not.
    return !m.dataMovimento.empty() && !m.diaEncerrado &&
           Ordenavel(m.DataHora("%d/%m/%Y")) > Ordenavel(m.dataMovimento);
}

// The registry is read at each call, so a changed folder applies from the next file on. Without a
// folder the result is empty and the file name is used as it stands; a folder ending in either
// slash is left alone.
std::string Pasta() {
    auto it = D().registro.find("START\\LocalArquivosRelatorios");
    std::string p = it == D().registro.end() ? std::string() : it->second;
    if (!p.empty() && p.back() != '/' && p.back() != '\\') p += '/';
    return p;
}

// The reports and downloads of this library are written through here, under the configured folder.
// The callers turn false into -101.
bool Grava(const std::string& nome, const std::vector<std::string>& linhas) {
    return emu::GravaLinhas(Pasta() + nome, linhas);
}

// Positions count from 1, as in a record layout. Exactly as many characters are replaced as are
// put in, so the record keeps its length as long as the field fits: 18 digits at position 10 fill
// positions 10 to 27.
void Coloca(std::string& registro, int posicao, const std::string& texto) {
    registro.replace(static_cast<std::size_t>(posicao - 1), texto.size(), texto);
}

// The framework's reduction record: fixed positions, amounts in hundredths.
std::string RegistroRZ(const emu::RegistroMF& r) {
    auto& m = M();
    // The record starts as 1164 blanks, the same length as the size of information index 140.
    // Positions that no field covers stay blank.
    std::string s(1164, ' ');
    // A code without an entry in the reduction's totals counts as zero, so that each field still
    // gets its digits.
    auto total = [&](const std::string& codigo) {
        auto it = r.totais.find(codigo);
        return it == r.totais.end() ? 0LL : it->second;
    };
    Coloca(s, 1, SemSeparadores(r.data));
    Coloca(s, 10, emu::Digitos(r.grandeTotalCent, 18));
    Coloca(s, 48, emu::Digitos(r.descontosCent, 14));
    Coloca(s, 63, emu::Digitos(0, 14));
    Coloca(s, 78, emu::Digitos(r.cancelamentosCent, 14));
    Coloca(s, 93, emu::Digitos(0, 14));
    Coloca(s, 108, emu::Digitos(r.acrescimosCent, 14));
    Coloca(s, 123, emu::Digitos(0, 14));
    std::string entradas;
    for (std::size_t i = 0; i < 16; ++i) {
        // There are 16 slots of 14 digits without gaps: the first starts at 138, the last at 348
        // and ends at 361. The list of rates is the model's present one, while the totals come
        // from the reduction. Rates after the sixteenth are left out.
        if (i < m.aliquotas.size()) {
            const auto& a = m.aliquotas[i];
            Coloca(s, 138 + static_cast<int>(i) * 14, emu::Digitos(total(a.codigo), 14));
            // Each rate becomes five characters: 2 for a code starting with S, otherwise 1, then
            // its hundredths in four digits. An S rate of 500 gives "20500" and another rate of
            // 1800 gives "11800". An unused slot gives "00000", so the list is 80 characters long
            // and fills 869 to 948.
            entradas += (a.codigo.rfind("S", 0) == 0 ? "2" : "1") + emu::Digitos(a.centesimos, 4);
        } else {
            Coloca(s, 138 + static_cast<int>(i) * 14, emu::Digitos(0, 14));
            entradas += "00000";
        }
    }
    // Each code takes 30 positions: a 14-digit total, a blank, a 14-digit zero and a blank. For
    // "F" these are 363 to 376 and 378 to 391.
    const std::pair<int, const char*> fixos[] = {{363, "F"}, {393, "I"}, {423, "N"}, {453, "FS"}, {483, "IS"}, {513, "NS"}};
    for (const auto& [pos, codigo] : fixos) {
        Coloca(s, pos, emu::Digitos(total(codigo), 14));
        Coloca(s, pos + 15, emu::Digitos(0, 14));
    }
    // The block has 14 + 14 + 1 + 12 + 3 = 44 characters and ends at 867, which leaves 868 blank
    // before the rate list.
    Coloca(s, 824, emu::Digitos(0, 14) + emu::Digitos(0, 14) + " " + emu::Digitos(0, 12) + ",00");
    Coloca(s, 869, entradas);
    Coloca(s, 950, emu::Digitos(m.cro, 4));
    Coloca(s, 955, emu::Digitos(r.crz, 4));
    Coloca(s, 965, emu::Digitos(r.coo, 6));
    return s;
}

// The moment of the last document of a kind, "dd/mm/yyyy hh:mm:ss" ("" when none).
std::string MomentoUltimo(const std::string& tipo) {
    // The search runs from the back, so it relies on the documents being stored in the order of
    // issue. An empty kind matches any document.
    const auto& mfd = M().mfd;
    for (auto it = mfd.rbegin(); it != mfd.rend(); ++it)
        if (tipo.empty() || it->tipo == tipo) return it->dataHora;
    return "";
}

// The answer is a plain function pointer, so the lambdas in the table can capture nothing; they
// reach the current state through M() and D(). The size is the most characters that are copied for
// the index.
struct Indice {
    std::size_t tamanho;
    std::string (*valor)();
};

const std::map<std::string, Indice>& Indices() {
    // The table is built once, but it holds functions, not values, so each reading sees the state
    // of that moment. Indexes are compared as text: "1" is known, "01" is not.
    static const std::map<std::string, Indice> t = {
        {"1", {18, [] { return emu::Digitos(M().grandeTotalCent, 18); }}},
        {"23", {3, [] { return emu::Digitos(M().cro, 3); }}},
        {"24", {4, [] { return emu::Digitos(M().crz, 4); }}},
        {"26", {6, [] { return emu::Digitos(M().coo, 6); }}},
        {"28", {6, [] { return emu::Digitos(M().gnf, 6); }}},
        {"30", {6, [] { return emu::Digitos(M().ccf, 6); }}},
        {"33", {6, [] { return emu::Digitos(M().grg, 6); }}},
        {"45", {4, [] { return emu::Digitos(M().cdc, 4); }}},
        {"56", {1, [] {
             switch (M().documento) {
             case emu::Documento::Nenhum: return std::string("0");
             case emu::Documento::Cupom: return std::string("1");
             case emu::Documento::NaoFiscal: return std::string("2");
             case emu::Documento::Vinculado: return std::string("3");
             case emu::Documento::Gerencial: return std::string("4");
             }
             return std::string("0");
         }}},
        {"57", {1, [] { return std::string(M().documento == emu::Documento::Cupom ? "1" : "0"); }}},
        // A printer without a business day answers the first of January of 2000.
        {"70", {8, [] { return M().dataMovimento.empty() ? std::string("01012000") : SemSeparadores(M().dataMovimento); }}},
        {"72", {14, [] {
             // Without a document the answer is 14 zeros, which keeps the field at its full width.
             const std::string m = MomentoUltimo("");
             return m.empty() ? std::string(14, '0') : SemSeparadores(m);
         }}},
        {"76", {14, [] { return D().gravacaoSB; }}},
        {"78", {21, [] { return M().serie; }}},
        {"83", {6, [] {
             // The dots are removed before the cut: "01.00.00" gives "010000".
             std::string f;
             for (char c : M().firmware)
                 if (c != '.') f += c;
             return f.substr(0, 6);
         }}},
        {"94", {2, [] { return std::string("01"); }}},
        {"107", {3, [] { return emu::Digitos(M().numeroEcf, 3); }}},
        {"108", {1, [] { return std::string(M().horarioVerao ? "1" : "0"); }}},
        {"140", {1164, [] {
             // Without a reduction only eight zeros are returned, and Preenche ends them with a
             // terminator. A full record fills all 1164 characters and gets none.
             const auto& mf = M().memoriaFiscal;
             return mf.empty() ? std::string(8, '0') : RegistroRZ(mf.back());
         }}},
        {"154", {14, [] {
             const std::string m = MomentoUltimo("RZ");
             return m.empty() ? std::string(14, '0') : SemSeparadores(m);
         }}},
    };
    return t;
}

// Fiscal-memory reading lines: by reduction numbers (up to 4 digits) or by dates DDMMYY.
std::vector<std::string> LeituraMF(const std::string& inicial, const std::string& final_, bool imprime) {
    // The size of the numbers tells the two kinds apart. The smallest ddmmyy date, 010100, reads
    // as 10100 and is already above 9999, so two bounds up to 9999 can only be reduction numbers.
    const long long a = emu::ParaInteiro(inicial), b = emu::ParaInteiro(final_);
    if (a <= 9999 && b <= 9999) return M().LeituraMemoriaFiscal(static_cast<int>(a), static_cast<int>(b), imprime);
    // The century is taken as 20: "150120" becomes "15012020", which Ordenavel turns into
    // "20200115". A text of another length passes unchanged.
    auto ano = [](const std::string& d6) { return d6.size() == 6 ? d6.substr(0, 4) + "20" + d6.substr(4) : d6; };
    const std::string de = Ordenavel(ano(inicial)), ate = Ordenavel(ano(final_));
    // The dates are turned into the lowest and highest reduction number inside the period, both
    // ends included, because the model reads by number. When none matches, the start values remain
    // and the model is asked for 1073741824 to 0, a range whose first lies above its last.
    int primeiro = 1 << 30, ultimo = 0;
    for (const auto& r : M().memoriaFiscal) {
        const std::string d = Ordenavel(r.data);
        if (d < de || d > ate) continue;
        primeiro = std::min(primeiro, r.crz);
        ultimo = std::max(ultimo, r.crz);
    }
    return M().LeituraMemoriaFiscal(primeiro, ultimo, imprime);
}

// The detail memory's documents in a range: kind "1"/"DATAM" dates, else COO numbers.
std::vector<std::string> Documentos(bool porData, const std::string& inicial, const std::string& final_) {
    std::vector<std::string> linhas;
    auto ano = [](const std::string& d) { return d.size() == 6 ? d.substr(0, 4) + "20" + d.substr(4) : d; };
    // Both readings of the bounds are prepared, but only the pair that porData selects is used
    // below.
    const std::string de = Ordenavel(ano(inicial)), ate = Ordenavel(ano(final_));
    const long long cooDe = emu::ParaInteiro(inicial), cooAte = emu::ParaInteiro(final_);
    for (const auto& d : M().mfd) {
        // The first ten characters of dataHora are the dd/mm/yyyy part, so the time of day plays
        // no role and both end dates are included whole. By number, both ends are included too.
        const bool dentro = porData ? Ordenavel(d.dataHora.substr(0, 10)) >= de && Ordenavel(d.dataHora.substr(0, 10)) <= ate
                                    : d.coo >= cooDe && d.coo <= cooAte;
        if (!dentro) continue;
        // Each document gives one line with its number, kind and moment, followed by its printed
        // lines indented by two blanks.
        linhas.push_back("COO " + emu::Digitos(d.coo, 6) + " " + d.tipo + " " + d.dataHora);
        for (const auto& l : d.linhas) linhas.push_back("  " + l);
    }
    return linhas;
}

std::string Cabecalho(const std::string& relatorio, const std::string& tipo, const std::string& inicial,
                      const std::string& final_) {
    return "E00" + M().serie + " " + relatorio + " " + tipo + " " + inicial + " " + final_;
}

} // namespace

// ---- Test controls of this library ------------------------------------------------------------

EMU_EXPORT int emu_daruma_control(const char* texto) {
    // Exceptions are turned off in the parser, so a malformed text gives -1 instead of throwing
    // through the C interface. A null text counts as "{}": nothing changes and the answer is 0.
    json j = json::parse(texto ? texto : "{}", nullptr, false);
    if (j.is_discarded() || !j.is_object()) return -1;
    // The reset comes before the other keys, so one call can clear the state and set new values.
    if (j.value("reset", false)) D() = Daruma();
    // Entries are added to the registry or overwrite those with the same key; the others stay. The
    // texts go into code page 1252 because the exported functions store and compare the raw bytes
    // of their callers.
    if (j.contains("registry"))
        for (auto& [k, v] : j["registry"].items()) D().registro[emu::Cp1252(k)] = emu::Cp1252(v.get<std::string>());
    if (j.contains("info"))
        for (auto& [k, v] : j["info"].items()) {
            // A null removes the test's answer, and the index goes back to the value computed from
            // the model.
            if (v.is_null())
                D().informacoes.erase(k);
            else
                D().informacoes[k] = emu::Cp1252(v.get<std::string>());
        }
    if (j.contains("rg_names")) {
        // The list of names is replaced as a whole, unlike the registry and the information
        // answers, which are merged.
        D().relatorios.clear();
        for (const auto& n : j["rg_names"]) D().relatorios.push_back(emu::Cp1252(n.get<std::string>()));
    }
    if (j.contains("aux_libs_missing")) D().semAuxiliares = j["aux_libs_missing"].get<bool>();
    if (j.contains("printer_off")) D().desligada = j["printer_off"].get<bool>();
    if (j.contains("sb_recorded")) D().gravacaoSB = j["sb_recorded"].get<std::string>();
    return 0;
}

// Holds the text whose pointer emu_daruma_state returns. The next call overwrites it, so the
// caller must copy the text before asking again.
static std::string g_estadoDaruma;
EMU_EXPORT const char* emu_daruma_state() {
    json j;
    json r = json::object();
    // The stored bytes are converted back to UTF-8 here, since dump throws on text in another
    // encoding.
    for (const auto& [k, v] : D().registro) r[emu::Utf8(k)] = emu::Utf8(v);
    j["registry"] = r;
    json s = json::object();
    for (const auto& [k, v] : D().sintegra) s[emu::Utf8(k)] = emu::Utf8(v);
    j["sintegra"] = s;
    json n = json::array();
    for (const auto& x : D().relatorios) n.push_back(emu::Utf8(x));
    j["rg_names"] = n;
    j["last_error"] = D().erro;
    j["last_warning"] = D().aviso;
    g_estadoDaruma = j.dump();
    return g_estadoDaruma.c_str();
}

// ---- Coupon ------------------------------------------------------------------------------------

EMU_EXPORT int iCFAbrir_ECF_Daruma(const char* cpf, const char* nome, const char* endereco) {
    return Comando("iCFAbrir_ECF_Daruma", {U(cpf), U(nome), U(endereco)}, [] { return M().AbreCupom(); });
}

EMU_EXPORT int iCFVender_ECF_Daruma(const char* aliquota, const char* quantidade, const char* preco, const char* tipo,
                                    const char* valor, const char* codigo, const char* unidade, const char* descricao) {
    json args = {U(aliquota), U(quantidade), U(preco), U(tipo), U(valor), U(codigo), U(unidade), U(descricao)};
    return Comando("iCFVender_ECF_Daruma", std::move(args), [&] {
        std::string a = Txt(aliquota);
        // The framework's fixed situations are doubled letters; the model keeps one.
        if (a == "FF" || a == "II" || a == "NN") a = a.substr(0, 1);
        // The quantity is in thousandths: "1,500" becomes 1500.
        const long long qtd = Numero(Txt(quantidade), 3);
        // The price is read with three decimals and rounded half up to hundredths: "1,995" gives
        // 1995, then 2000 / 10 = 200.
        const long long unit = (Numero(Txt(preco), 3) + 5) / 10;
        const long long ajuste = Numero(Txt(valor), 2);
        const std::string t = Txt(tipo);
        // Thousandths times hundredths are brought back to hundredths, rounded half up: quantity
        // 1500 at 250 gives 375000, plus 500, divided by 1000, 375.
        const long long bruto = (qtd * unit + 500) / 1000;
        const bool acrescimo = t == "A$" && ajuste > 0;
        // A surcharge goes into the sale as the item's final total: 375 with "A$" and "0,50"
        // passes 425. Without one the last argument is 0.
        Erro e = M().VendeItem(Txt(codigo), Txt(descricao), a, qtd, unit, acrescimo ? bruto + ajuste : 0);
        // A discount is a second step in the model and needs the item registered, so it follows
        // only an accepted sale. Its refusal becomes the result of the whole command.
        if (e == Erro::Nenhum && t == "D$" && ajuste > 0) e = M().DescontoItem(ajuste);
        return e;
    });
}

EMU_EXPORT int iCFCancelarItem_ECF_Daruma(const char* item) {
    return Comando("iCFCancelarItem_ECF_Daruma", {U(item)},
                   [&] { return M().CancelaItem(static_cast<int>(emu::ParaInteiro(Txt(item)))); });
}

EMU_EXPORT int iCFCancelar_ECF_Daruma() {
    return Comando("iCFCancelar_ECF_Daruma", json::array(), [] { return M().CancelaCupom(); });
}

EMU_EXPORT int iCFTotalizarCupom_ECF_Daruma(const char* tipo, const char* valor) {
    return Comando("iCFTotalizarCupom_ECF_Daruma", {U(tipo), U(valor)}, [&] {
        const long long v = Numero(Txt(valor), 2);
        // The model takes one signed amount. "A$" with "5,00" gives 500; any other type counts as
        // a discount and gives -500.
        return M().AjustaSubtotal(Txt(tipo) == "A$" ? v : -v);
    });
}

EMU_EXPORT int iCFEfetuarPagamento_ECF_Daruma(const char* forma, const char* valor, const char* info) {
    return Comando("iCFEfetuarPagamento_ECF_Daruma", {U(forma), U(valor), U(info)},
                   [&] { return M().Paga(Txt(forma), Numero(Txt(valor), 2)); });
}

EMU_EXPORT int iCFEncerrar_ECF_Daruma(const char* adicional, const char* mensagem) {
    // The message is cut into lines of 48 characters; the additional text is only journalled.
    return Comando("iCFEncerrar_ECF_Daruma", {U(adicional), U(mensagem)},
                   [&] { return M().FechaCupom(Fatias(Txt(mensagem), 48)); });
}

EMU_EXPORT int iCFCancelarDescontoItem_ECF_Daruma(const char* item) {
    // Accepted and journalled without changing the item in the model; the surcharge variant below
    // does the same.
    return Comando("iCFCancelarDescontoItem_ECF_Daruma", {U(item)}, [] { return Erro::Nenhum; });
}

EMU_EXPORT int iCFCancelarAcrescimoItem_ECF_Daruma(const char* item) {
    return Comando("iCFCancelarAcrescimoItem_ECF_Daruma", {U(item)}, [] { return Erro::Nenhum; });
}

// ---- Day and cash -----------------------------------------------------------------------------

EMU_EXPORT int iLeituraX_ECF_Daruma() {
    return Comando("iLeituraX_ECF_Daruma", json::array(), [] { return M().LeituraX(); });
}

EMU_EXPORT int iReducaoZ_ECF_Daruma(const char* data, const char* hora) {
    // The date and hour given by the caller are only journalled; the model gets neither.
    return Comando("iReducaoZ_ECF_Daruma", {U(data), U(hora)}, [] { return M().ReducaoZ(); });
}

namespace {
// A cash movement is a complete non-fiscal document: open, register, close. When the opening is
// refused nothing was opened, so there is nothing to close.
Erro Caixa(const char* totalizador, const char* valor, bool saida) {
    auto& m = M();
    if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return e;
    if (Erro e = m.RegistraNaoFiscal(totalizador, Numero(Txt(valor), 2), saida); e != Erro::Nenhum) {
        // The document opened above is closed before leaving, so that a refused movement does not
        // block the commands after it. The caller gets the error of the registration, not the
        // result of this closing.
        m.FechaNaoFiscal();
        return e;
    }
    return m.FechaNaoFiscal();
}
} // namespace

EMU_EXPORT int iSangria_ECF_Daruma(const char* valor, const char* mensagem) {
    return Comando("iSangria_ECF_Daruma", {U(valor), U(mensagem)}, [&] { return Caixa("SANGRIA", valor, true); });
}

EMU_EXPORT int iSuprimento_ECF_Daruma(const char* valor, const char* mensagem) {
    return Comando("iSuprimento_ECF_Daruma", {U(valor), U(mensagem)}, [&] { return Caixa("SUPRIMENTO", valor, false); });
}

EMU_EXPORT int eAbrirGaveta_ECF_Daruma() {
    return Comando("eAbrirGaveta_ECF_Daruma", json::array(), [] {
        M().AbreGaveta();
        return Erro::Nenhum;
    });
}

EMU_EXPORT int eAcionarGuilhotina_ECF_Daruma(const char* tipo) {
    return Comando("eAcionarGuilhotina_ECF_Daruma", {U(tipo)}, [] { return Erro::Nenhum; });
}

EMU_EXPORT int confHabilitarHorarioVerao_ECF_Daruma() {
    return Comando("confHabilitarHorarioVerao_ECF_Daruma", json::array(), [] { return M().HorarioVerao(true); });
}

EMU_EXPORT int confDesabilitarHorarioVerao_ECF_Daruma() {
    return Comando("confDesabilitarHorarioVerao_ECF_Daruma", json::array(), [] { return M().HorarioVerao(false); });
}

// ---- Linked vouchers, management reports, non-fiscal receipts ------------------------------------

namespace {
// Lines are handed over one by one and the first refusal ends the loop; the lines before it have
// already been accepted. An empty text makes no call to the model and succeeds.
Erro Texto(const char* texto) {
    for (const auto& l : Linhas(Txt(texto)))
        if (Erro e = M().LinhaNaoFiscal(l); e != Erro::Nenhum) return e;
    return Erro::Nenhum;
}
} // namespace

EMU_EXPORT int iCCDAbrirSimplificado_ECF_Daruma(const char* forma, const char* parcelas, const char* coo,
                                                const char* valor) {
    // The three ways to open a linked voucher make the same call to the model. Payment form,
    // instalments, COO and customer data are journalled and not checked.
    return Comando("iCCDAbrirSimplificado_ECF_Daruma", {U(forma), U(parcelas), U(coo), U(valor)},
                   [] { return M().AbreNaoFiscal(true); });
}

EMU_EXPORT int iCCDAbrir_ECF_Daruma(const char* forma, const char* parcelas, const char* coo, const char* valor,
                                    const char* cpf, const char* nome, const char* endereco) {
    return Comando("iCCDAbrir_ECF_Daruma", {U(forma), U(parcelas), U(coo), U(valor), U(cpf), U(nome), U(endereco)},
                   [] { return M().AbreNaoFiscal(true); });
}

EMU_EXPORT int iCCDAbrirPadrao_ECF_Daruma() {
    return Comando("iCCDAbrirPadrao_ECF_Daruma", json::array(), [] { return M().AbreNaoFiscal(true); });
}

EMU_EXPORT int iCCDImprimirTexto_ECF_Daruma(const char* texto) {
    return Comando("iCCDImprimirTexto_ECF_Daruma", {U(texto)}, [&] { return Texto(texto); });
}

EMU_EXPORT int iCCDFechar_ECF_Daruma() {
    return Comando("iCCDFechar_ECF_Daruma", json::array(), [] { return M().FechaNaoFiscal(); });
}

// A reversal is a non-fiscal document of its own, closed by iCCDEstornar.
EMU_EXPORT int iCCDAbrirEstorno_ECF_Daruma(const char* coo, const char* cpf, const char* nome, const char* endereco) {
    return Comando("iCCDAbrirEstorno_ECF_Daruma", {U(coo), U(cpf), U(nome), U(endereco)},
                   [] { return M().AbreNaoFiscal(false); });
}

EMU_EXPORT int iCCDEstornar_ECF_Daruma(const char* coo, const char* cpf, const char* nome, const char* endereco) {
    return Comando("iCCDEstornar_ECF_Daruma", {U(coo), U(cpf), U(nome), U(endereco)},
                   [] { return M().FechaNaoFiscal(); });
}

EMU_EXPORT int iRGAbrir_ECF_Daruma(const char* nome) {
    // The name is not compared with the programmed reports, nor is the index in the variant below;
    // the three openers act alike on the model.
    return Comando("iRGAbrir_ECF_Daruma", {U(nome)}, [] { return M().AbreGerencial(); });
}

EMU_EXPORT int iRGAbrirIndice_ECF_Daruma(int indice) {
    return Comando("iRGAbrirIndice_ECF_Daruma", {indice}, [] { return M().AbreGerencial(); });
}

EMU_EXPORT int iRGAbrirPadrao_ECF_Daruma() {
    return Comando("iRGAbrirPadrao_ECF_Daruma", json::array(), [] { return M().AbreGerencial(); });
}

EMU_EXPORT int iRGImprimirTexto_ECF_Daruma(const char* texto) {
    return Comando("iRGImprimirTexto_ECF_Daruma", {U(texto)}, [&] { return Texto(texto); });
}

EMU_EXPORT int iRGFechar_ECF_Daruma() {
    return Comando("iRGFechar_ECF_Daruma", json::array(), [] { return M().FechaNaoFiscal(); });
}

EMU_EXPORT int iCNFAbrir_ECF_Daruma(const char* cpf, const char* nome, const char* endereco) {
    return Comando("iCNFAbrir_ECF_Daruma", {U(cpf), U(nome), U(endereco)}, [] { return M().AbreNaoFiscal(false); });
}

EMU_EXPORT int iCNFAbrirPadrao_ECF_Daruma() {
    return Comando("iCNFAbrirPadrao_ECF_Daruma", json::array(), [] { return M().AbreNaoFiscal(false); });
}

EMU_EXPORT int iCNFReceberSemDesc_ECF_Daruma(const char* totalizador, const char* valor) {
    return Comando("iCNFReceberSemDesc_ECF_Daruma", {U(totalizador), U(valor)},
                   [&] { return M().RegistraNaoFiscal(Txt(totalizador), Numero(Txt(valor), 2), false); });
}

EMU_EXPORT int iCNFTotalizarComprovantePadrao_ECF_Daruma() {
    return Comando("iCNFTotalizarComprovantePadrao_ECF_Daruma", json::array(), [] {
        // Nothing is totalled in the model here. The command only insists on an open non-fiscal
        // document; otherwise erro becomes 87 and the code -12.
        return M().documento == emu::Documento::NaoFiscal ? Erro::Nenhum : Erro::NaoFiscalNaoAberto;
    });
}

EMU_EXPORT int iCNFEfetuarPagamento_ECF_Daruma(const char* forma, const char* valor, const char* info) {
    return Comando("iCNFEfetuarPagamento_ECF_Daruma", {U(forma), U(valor), U(info)},
                   [&] { return M().PagaNaoFiscal(Txt(forma), Numero(Txt(valor), 2)); });
}

EMU_EXPORT int iCNFEncerrar_ECF_Daruma(const char* mensagem) {
    return Comando("iCNFEncerrar_ECF_Daruma", {U(mensagem)}, [] { return M().FechaNaoFiscal(); });
}

EMU_EXPORT int iCNFEncerrarPadrao_ECF_Daruma() {
    return Comando("iCNFEncerrarPadrao_ECF_Daruma", json::array(), [] { return M().FechaNaoFiscal(); });
}

EMU_EXPORT int iCNFCancelar_ECF_Daruma() {
    return Comando("iCNFCancelar_ECF_Daruma", json::array(), [] { return M().FechaNaoFiscal(); });
}

EMU_EXPORT int iCNFCancelarItem_ECF_Daruma(const char* item) {
    return Comando("iCNFCancelarItem_ECF_Daruma", {U(item)}, [] { return Erro::Nenhum; });
}

EMU_EXPORT int iImprimirCodigoBarras_ECF_Daruma(const char* a, const char* b, const char* c, const char* d,
                                                const char* e, const char* f, const char* g) {
    return Comando("iImprimirCodigoBarras_ECF_Daruma", {U(a), U(b), U(c), U(d), U(e), U(f), U(g)}, [&] {
        // Only the second argument is kept; the other six appear in the journal alone.
        D().codigosBarras.push_back(Txt(b));
        return Erro::Nenhum;
    });
}

EMU_EXPORT int confCadastrar_ECF_Daruma(const char* tipo, const char* valor, const char* separador) {
    return Comando("confCadastrar_ECF_Daruma", {U(tipo), U(valor), U(separador)}, [&] {
        // Only management reports can be registered. Another type gives -12 with error 24; an
        // accepted name goes to the end of the list and shows up in rLerRG_ECF_Daruma.
        if (Txt(tipo) != "RG") return Erro::ComandoNaoPermitido;
        D().relatorios.push_back(Txt(valor));
        return Erro::Nenhum;
    });
}

EMU_EXPORT int rLerRG_ECF_Daruma(char* retorno) {
    std::string nomes;
    // The names are joined with semicolons and none at the end: the initial list gives
    // "TEF;RELATORIO GERAL". Leitura copies at most 360 characters.
    for (const auto& n : D().relatorios) nomes += (nomes.empty() ? "" : ";") + n;
    return Leitura("rLerRG_ECF_Daruma", json::array(), retorno, 360, 1, nomes);
}

// ---- Readings and status -------------------------------------------------------------------------

EMU_EXPORT int rRetornarInformacao_ECF_Daruma(const char* indice, char* retorno) {
    const std::string i = Txt(indice);
    auto it = Indices().find(i);
    // Only indexes in the table are answered, even when a test has set a value for another. The
    // code -2 leaves the buffer untouched.
    if (it == Indices().end()) return Leitura("rRetornarInformacao_ECF_Daruma", {i}, retorno, 0, -2, "");
    auto dado = D().informacoes.find(i);
    // A value set by a test goes before the computed one, but the size from the table still limits
    // what is copied.
    const std::string valor = dado != D().informacoes.end() ? dado->second : it->second.valor();
    return Leitura("rRetornarInformacao_ECF_Daruma", {i}, retorno, it->second.tamanho, 1, valor);
}

EMU_EXPORT int rStatusUltimoCmdInt_ECF_Daruma(int* erro, int* aviso) {
    auto& e = emu::Emulador::Instancia();
    // The call is counted and journalled, but neither scripted nor does it clear the status, so
    // reading twice gives the same numbers.
    e.Chamada("rStatusUltimoCmdInt_ECF_Daruma");
    if (erro) *erro = D().erro;
    if (aviso) *aviso = D().aviso;
    e.Registra("rStatusUltimoCmdInt_ECF_Daruma", json::array(), {{"error", D().erro}, {"warning", D().aviso}});
    return 1;
}

EMU_EXPORT int rVerificarImpressoraLigada_ECF_Daruma() {
    // Funcao does not look at the switch by itself, so the lambda does. This check answers -6 with
    // the printer off, while the two port functions below answer -5.
    return Funcao("rVerificarImpressoraLigada_ECF_Daruma", json::array(), [] { return D().desligada ? -6 : 1; });
}

EMU_EXPORT int eBuscarPortaVelocidade_ECF_Daruma() {
    return Funcao("eBuscarPortaVelocidade_ECF_Daruma", json::array(), [] { return D().desligada ? -5 : 1; });
}

EMU_EXPORT int eAbrirSerial_Daruma(const char* porta, const char* velocidade) {
    return Funcao("eAbrirSerial_Daruma", {U(porta), U(velocidade)}, [] { return D().desligada ? -5 : 1; });
}

EMU_EXPORT int rDataHoraImpressora_ECF_Daruma(char* data, char* hora) {
    const std::string d = M().DataHora("%d%m%Y"), h = M().DataHora("%H%M%S");
    auto& e = emu::Emulador::Instancia();
    const int n = e.Chamada("rDataHoraImpressora_ECF_Daruma");
    const emu::Roteiro* s = e.Roteirizado("rDataHoraImpressora_ECF_Daruma", n);
    int r = D().desligada ? -6 : 1;
    D().erro = D().aviso = 0;
    if (s && s->resultado) r = static_cast<int>(*s->resultado);
    if (r == 1) {
        // Date and time fill their 8 and 6 characters completely, so neither buffer gets a
        // terminator. They are written only with code 1, and of a script only the code is used.
        Preenche(data, 8, d);
        Preenche(hora, 6, h);
    }
    e.Registra("rDataHoraImpressora_ECF_Daruma", json::array(), {{"code", r}, {"date", d}, {"time", h}});
    return r;
}

EMU_EXPORT int rConsultaStatusImpressoraStr_ECF_Daruma(int indice, char* retorno) {
    // Index 8 answers with a text on the paper and index 9 with the drawer's state; any other
    // index keeps this "0".
    std::string valor = "0";
    if (indice == 8)
        valor = M().papel == emu::Papel::Ok ? "Bobina de Papel presente"
                                              : M().papel == emu::Papel::PoucoPapel ? "Pouco Papel" : "Fim de Papel";
    else if (indice == 9)
        valor = M().gavetaAberta ? "1" : "0";
    return Leitura("rConsultaStatusImpressoraStr_ECF_Daruma", {indice}, retorno, 150, 1, valor);
}

EMU_EXPORT int rConsultaStatusImpressora_DUAL_DarumaFramework(int indice, char* retorno) {
    return Leitura("rConsultaStatusImpressora_DUAL_DarumaFramework", {indice}, retorno, 1, 1, "1");
}

EMU_EXPORT int rVerificarReducaoZ_ECF_Daruma(char* retorno) {
    // A single character is copied and fills the size of 1, so no terminator follows it.
    return Leitura("rVerificarReducaoZ_ECF_Daruma", json::array(), retorno, 1, 1, Pendente() ? "1" : "0");
}

EMU_EXPORT int rRetornarDadosReducaoZ_ECF_Daruma(char* retorno) {
    const auto& mf = M().memoriaFiscal;
    if (mf.empty()) {
        // The status says why: no reduction in the fiscal memory.
        const int r = Leitura("rRetornarDadosReducaoZ_ECF_Daruma", json::array(), retorno, 1300, -12, "");
        // This must come after Leitura, which clears the status; set earlier, the number would be
        // lost and the caller would see -12 without a reason.
        D().erro = 93;
        return r;
    }
    // The limit of 1300 is above the record's 1164 characters, so a terminator follows the record
    // here, unlike with information index 140.
    return Leitura("rRetornarDadosReducaoZ_ECF_Daruma", json::array(), retorno, 1300, 1, RegistroRZ(mf.back()));
}

// ---- Registry --------------------------------------------------------------------------------------

EMU_EXPORT int regAlterarValor_Daruma(const char* chave, const char* valor) {
    return Funcao("regAlterarValor_Daruma", {U(chave), U(valor)}, [&] {
        // An empty key is refused with -99 and stores nothing. A key is expected whole, with
        // product and backslash, so that the reading function, which joins the two parts, finds it
        // again.
        if (Txt(chave).empty()) return -99;
        D().registro[Txt(chave)] = Txt(valor);
        return 1;
    });
}

EMU_EXPORT int regRetornaValorChave_DarumaFramework(const char* produto, const char* chave, char* valor) {
    const std::string k = Txt(produto) + "\\" + Txt(chave);
    auto it = D().registro.find(k);
    // A missing key answers -4 and leaves the buffer as it was, which tells it apart from a key
    // stored with an empty value: that one answers 1.
    return Leitura("regRetornaValorChave_DarumaFramework", {U(produto), U(chave)}, valor, 100,
                   it == D().registro.end() ? -4 : 1, it == D().registro.end() ? "" : it->second);
}

EMU_EXPORT int regSintegra_ECF_Daruma(const char* nome, const char* valor) {
    return Funcao("regSintegra_ECF_Daruma", {U(nome), U(valor)}, [&] {
        // The values are collected by name here and used later, when the "SINTEGRA" report is
        // generated.
        D().sintegra[Txt(nome)] = Txt(valor);
        return 1;
    });
}

// ---- Fiscal memory, detail memory and statutory files ---------------------------------------------

EMU_EXPORT int iMFLer_ECF_Daruma(const char* inicial, const char* final_) {
    return Comando("iMFLer_ECF_Daruma", {U(inicial), U(final_)}, [&] {
        // The open document is checked here because LeituraMF returns lines and no Erro. The lines
        // themselves are dropped; the call is made with imprime set to true.
        if (M().documento != emu::Documento::Nenhum) return Erro::DocumentoAberto;
        LeituraMF(Txt(inicial), Txt(final_), true);
        return Erro::Nenhum;
    });
}

EMU_EXPORT int iMFLerSerial_ECF_Daruma(const char* inicial, const char* final_) {
    return Funcao("iMFLerSerial_ECF_Daruma", {U(inicial), U(final_)}, [&] {
        // The same reading with imprime set to false, its lines going to a file instead.
        return Grava("Retorno.txt", LeituraMF(Txt(inicial), Txt(final_), false)) ? 1 : -101;
    });
}

EMU_EXPORT int rGerarEspelhoMFD_ECF_Daruma(const char* tipo, const char* inicial, const char* final_) {
    return Funcao("rGerarEspelhoMFD_ECF_Daruma", {U(tipo), U(inicial), U(final_)}, [&] {
        std::vector<std::string> l{"ESPELHO DA MFD " + M().serie};
        // Here "1" selects dates and any other type COO numbers; the report and the detail memory
        // download use "DATAM" for dates instead.
        const auto docs = Documentos(Txt(tipo) == "1", Txt(inicial), Txt(final_));
        l.insert(l.end(), docs.begin(), docs.end());
        return Grava("Espelho_MFD.txt", l) ? 1 : -101;
    });
}

EMU_EXPORT int rGerarMFD_ECF_Daruma(const char* tipo, const char* inicial, const char* final_) {
    return Funcao("rGerarMFD_ECF_Daruma", {U(tipo), U(inicial), U(final_)}, [&] {
        return Grava("MFD.txt", Documentos(Txt(tipo) == "1", Txt(inicial), Txt(final_))) ? 1 : -101;
    });
}

EMU_EXPORT int rGerarRelatorio_ECF_Daruma(const char* relatorio, const char* tipo, const char* inicial,
                                          const char* final_) {
    return Funcao("rGerarRelatorio_ECF_Daruma", {U(relatorio), U(tipo), U(inicial), U(final_)}, [&]() -> int {
        const std::string rel = Txt(relatorio), t = Txt(tipo), de = Txt(inicial), ate = Txt(final_);
        const bool porData = t == "DATAM";
        if (rel == "RZ") {
            std::vector<std::string> l;
            for (const auto& r : M().memoriaFiscal) {
                const std::string d = Ordenavel(r.data);
                // The bounds need all eight digits of the date, since no century is added on this
                // path. Both ends are included.
                if (d >= Ordenavel(de) && d <= Ordenavel(ate)) l.push_back(RegistroRZ(r));
            }
            return Grava("RZ_MFD.txt", l) ? 1 : -101;
        }
        if (rel == "SINTEGRA") {
            // Not const, because operator[] is used below: a field that was never set yields ""
            // and is added to the map, so it then shows in the library's state as an empty entry.
            auto& v = D().sintegra;
            // The period's dates as ddmmyyyy, read as dd/mm/yyyy.
            auto data = [](const std::string& d) {
                const std::string s = SemSeparadores(d);
                return s.size() >= 8 ? s.substr(0, 2) + "/" + s.substr(2, 2) + "/" + s.substr(4, 4) : s;
            };
            const std::vector<std::string> l =
                M().Sintegra(data(de), data(ate),
                             {v["Contato_Nome"], v["Municipio"], v["UF"], v["Fax"], v["Logradouro"], v["Numero"],
                              v["Complemento"], v["Bairro"], v["CEP"], v["Contato_Nome"], v["Contato_Telefone"]});
            return Grava("SINTEGRA.TXT", l) ? 1 : -101;
        }
        if (rel == "NFP") {
            // The file holds the header line only. Both bounds go into its name as received:
            // "01012020" and "31012020" give "NFP_01012020_31012020.TXT".
            return Grava("NFP_" + de + "_" + ate + ".TXT", {Cabecalho(rel, t, de, ate)}) ? 1 : -101;
        }
        // An unknown report name ends here with -2, before any file is written.
        if (rel != "MFD" && rel != "MF" && rel != "TDM") return -2;
        // The type names the file, with "DATAM" shortened: a detail memory report by dates goes to
        // "ATO_MFD_DATA.TXT", one of type "COO" to "ATO_MFD_COO.TXT".
        const std::string sufixo = porData ? "DATA" : t;
        std::vector<std::string> l{Cabecalho(rel, t, de, ate)};
        if (rel != "MF") {
            const auto docs = Documentos(porData, de, ate);
            l.insert(l.end(), docs.begin(), docs.end());
            // The detail memory's binary copy of the period goes with its text.
            if (!Grava("Daruma.mfd", {"MFD" + M().serie}) ) return -101;
        } else {
            // One line for each reduction in the fiscal memory; the period appears in the header
            // and does not filter them.
            for (const auto& r : M().memoriaFiscal) l.push_back("E12" + emu::Digitos(r.crz, 6) + SemSeparadores(r.data));
        }
        return Grava("ATO_" + rel + "_" + sufixo + ".TXT", l) ? 1 : -101;
    });
}

EMU_EXPORT int rEfetuarDownloadMFD_ECF_Daruma(const char* tipo, const char* inicial, const char* final_,
                                              const char* arquivo) {
    return Funcao("rEfetuarDownloadMFD_ECF_Daruma", {U(tipo), U(inicial), U(final_), U(arquivo)}, [&] {
        // Checked before any data is gathered, so no file is written when the auxiliary library is
        // missing.
        if (D().semAuxiliares) return -103;
        std::string bytes = "MFD";
        // The zero byte is added as a character; inside the literal it would end the text when the
        // string is built.
        bytes += '\0';
        // Each line is closed by a zero byte in place of a line break, and the whole content is
        // then passed to Grava as a single line.
        for (const auto& l : Documentos(Txt(tipo) == "DATAM", Txt(inicial), Txt(final_))) bytes += l + '\0';
        return Grava(Txt(arquivo), {bytes}) ? 1 : -101;
    });
}

EMU_EXPORT int rEfetuarDownloadMF_ECF_Daruma(const char* arquivo) {
    return Funcao("rEfetuarDownloadMF_ECF_Daruma", {U(arquivo)}, [&] {
        if (D().semAuxiliares) return -103;
        std::string bytes = "MF";
        bytes += '\0';
        // Each reduction takes 4 digits of its number, 18 of the grand total and a zero byte, 23
        // bytes as long as both values fit their widths.
        for (const auto& r : M().memoriaFiscal) bytes += emu::Digitos(r.crz, 4) + emu::Digitos(r.grandeTotalCent, 18) + '\0';
        return Grava(Txt(arquivo), {bytes}) ? 1 : -101;
    });
}
