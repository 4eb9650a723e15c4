// Stand-in for "BEMAFI32.DLL": the 101 functions the Bematech drivers bind by name
// ("Bematech_FI_" + name), over the shared fiscal model. Every function answers an integer code:
// 1 done, -27 refused by the printer (its ACK, ST1 and ST2 then tell why through RetornoImpressora),
// or what a test scripts (0, -1 .. -8 ...). Out-parameters are texts the driver sizes; they are
// filled in place up to their length. The value of the last query stays in the answer file that
// LeArquivoRetorno reads back (terminal-service mode). Scripts: "result" replaces the code (the
// model then does nothing), "answer" the text filled in, "status" ("ack,st1,st2") the status
// bytes, "no_answer" leaves the buffers as given.
// Files: the serial readings write "C:\Retorno.txt"; DownloadMFD and DownloadMF the file named;
// ArquivoMFD and GeraRegistrosCAT52MFDEx write into the folder of [Sistema] Path of
// "C:\WINDOWS\system32\BemaFi32.Ini" ("C:\" without it); ArquivoMFDPath and RelatorioSintegraMFD
// the file named.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "arquivos.h"
#include "emulador.h"

namespace {

using emu::Erro;
using nlohmann::json;

// What one call leaves for a later one. Comando writes st1 and st2, which Status reads back;
// Consulta writes arquivoRetorno for LeArquivoRetorno; AumentaDescricaoItem sets descricaoLonga,
// which VendeItem uses once and clears.
struct Bema {
    std::string arquivoRetorno;  // the value of the last query
    int st1 = 0, st2 = 0;        // why the last command was refused
    std::string descricaoLonga;  // the next item's extended description
};

// The single instance is built on the first call and lasts as long as the library, so state
// carries over between exported calls that share no handle.
Bema& B() {
    static Bema b;
    return b;
}

// Returns a reference to the one model, not a copy, so what a command changes through it is what
// the next query reads.
emu::ModeloFiscal& M() { return emu::Emulador::Instancia().modelo; }
emu::Emulador& E() { return emu::Emulador::Instancia(); }

// A null pointer becomes an empty text, so the exported functions can take null for any text input
// that goes through here.
std::string Txt(const char* s) { return s ? s : ""; }
// For the journal only: nlohmann::json refuses to write out strings that are not valid UTF-8. The
// model receives the raw bytes through Txt instead.
std::string U(const char* s) { return emu::Utf8(Txt(s)); }

// The status bits of a refusal: ST1 first, ST2 second.
std::pair<int, int> Bits(Erro e) {
    switch (e) {
    case Erro::Nenhum: return {0, 0};
    case Erro::SemPapel: return {128, 0};
    case Erro::ValorInvalido: return {1, 0};
    case Erro::TotalizadorInvalido: return {1, 0};
    case Erro::AliquotaInvalida: return {0, 16};
    case Erro::ItemInexistente: return {0, 4};
    // Refusals without a case of their own still set a bit, so a driver that gets -27 finds
    // something other than 0,0 behind it.
    default: return {0, 1};
    }
}

// Builds the bytes from two sources: the bits of the last command's refusal, then the paper and
// document state at this moment. A value refused (1) with the paper out (128) and a coupon open
// (2) gives st1 = 131.
void Status(int& ack, int& st1, int& st2) {
    auto& m = M();
    ack = 6;
    st1 = B().st1;
    // The comparison keeps 128 from being added twice: a SemPapel refusal has already left it in
    // st1, and a second one would make 256, which no longer fits a byte.
    if (m.papel == emu::Papel::SemPapel && st1 < 128) st1 += 128;
    if (m.papel == emu::Papel::PoucoPapel && st1 < 64) st1 += 64;
    // Tests the bit itself, because st1 may come from a scripted status that already holds 2.
    if (m.documento == emu::Documento::Cupom && (st1 & 2) == 0) st1 += 2;
    st2 = B().st2;
}

// Returns false when the script gives no status, which tells the callers to use Status instead.
// "6,128,0" gives 6, 128 and 0; values left out stay 0, so "6,1" gives 6, 1 and 0. A status that
// is present but empty still counts as scripted and gives three zeros. Any of the pointers may be
// null.
bool StatusRoteirizado(const emu::Roteiro* s, int* ack, int* st1, int* st2) {
    if (!s || !s->status) return false;
    int v[3] = {0, 0, 0};
    std::size_t i = 0, k = 0;
    const std::string& t = *s->status;
    // i may equal the size after a trailing comma; substr then yields an empty text, which atoi
    // reads as 0.
    while (k < 3 && i <= t.size()) {
        const std::size_t f = t.find(',', i);
        v[k++] = std::atoi(t.substr(i, f == std::string::npos ? std::string::npos : f - i).c_str());
        if (f == std::string::npos) break;
        i = f + 1;
    }
    if (ack) *ack = v[0];
    if (st1) *st1 = v[1];
    if (st2) *st2 = v[2];
    return true;
}

// One command: the model runs it unless a script gives the code.
template <class F>
int Comando(const char* fn, json argumentos, F executa) {
    // The number from Chamada selects the script entry for this call, so it has to be taken once
    // per call and before Roteirizado.
    auto& e = E();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    int r;
    if (s && s->resultado) {
        // With a scripted code executa is not run and the model stays as it was. The status bytes
        // change only if the script gives them; otherwise those of the previous command remain.
        // The scripted acknowledgement is read but not kept, since Bema holds only st1 and st2.
        r = static_cast<int>(*s->resultado);
        if (s->status) {
            int a = 0, x = 0, y = 0;
            StatusRoteirizado(s, &a, &x, &y);
            B().st1 = x;
            B().st2 = y;
        }
    } else {
        // The bits are stored on success too, as 0,0, which clears the refusal of an earlier
        // command.
        const Erro erro = executa();
        const auto [x, y] = Bits(erro);
        B().st1 = x;
        B().st2 = y;
        r = erro == Erro::Nenhum ? 1 : -27;
    }
    // Registered last because the entry carries the result; the arguments are moved, so nothing
    // may use them after this.
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// Fills an out-parameter in place: at most its length, zero-terminated when shorter.
void Preenche(char* buffer, const std::string& valor) {
    if (!buffer) return;
    // The text already in the buffer is its capacity, so the driver must pass it filled, for
    // example with blanks, and zero-terminated. With four blanks, "12" writes two characters and a
    // terminator, "0012" fills it, and "123456" is cut to "1234". A buffer that starts empty
    // receives nothing.
    const std::size_t cabe = std::strlen(buffer);
    const std::size_t n = std::min(cabe, valor.size());
    std::memcpy(buffer, valor.data(), n);
    // When the value takes the whole length, the terminator the driver put there is still in
    // place.
    if (n < cabe) buffer[n] = '\0';
}

// A query of one or more out-parameters; the answer file keeps the values joined by commas.
int Consulta(const char* fn, json argumentos, std::vector<std::pair<char*, std::string>> saidas) {
    // Unlike Comando, a query leaves st1 and st2 alone, so the reason for the last refused command
    // can still be read after it.
    auto& e = E();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    // Replaces only the first value, and does so before the fill, so the buffer, the answer file
    // and the journal agree. Further values keep what the model gave.
    if (s && s->resposta && !saidas.empty()) saidas[0].second = *s->resposta;
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : 1;
    // With another code or with no_answer, neither the buffers nor the answer file change, and
    // LeArquivoRetorno goes on giving the value of the earlier query.
    if (!(s && s->semResposta) && r == 1) {
        std::string arquivo;
        for (auto& [buffer, valor] : saidas) {
            Preenche(buffer, valor);
            // The whole value is kept here, even when the buffer was too short for it. Date
            // "010224" and time "093000" become "010224,093000".
            arquivo += (arquivo.empty() ? "" : ",") + valor;
        }
        B().arquivoRetorno = arquivo;
    }
    // The journal of a query holds its inputs, then the values it filled.
    for (auto& [buffer, valor] : saidas) argumentos.push_back(emu::Utf8(valor));
    // argumentos has to be a JSON array for the push_back above, which is why callers without
    // inputs pass json::array() and not a default json, whose value is null.
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// Gives whole cents. The first comma or point is taken as the decimal separator, so the text must
// come without thousands separators.
long long Centavos(const char* texto) {
    // "10,00", "10.00" or "1000" (plain digits are cents).
    const std::string t = Txt(texto);
    const std::size_t v = t.find_first_of(",.");
    if (v == std::string::npos) return emu::ParaInteiro(t);
    std::string dec = t.substr(v + 1);
    // Pads or cuts to two digits: "10,5" becomes 10 and "50", so 1050, while "10,509" becomes 10
    // and "50" as well, the third digit being dropped and not rounded.
    dec.resize(2, '0');
    return emu::ParaInteiro(t.substr(0, v)) * 100 + emu::ParaInteiro(dec.substr(0, 2));
}

// "05/03/2024" gives "050324". Any text that is not ten characters long, such as an empty date,
// gives six zeros, so the result has six characters either way and the fixed positions of
// DadosUltimaReducao hold.
std::string Data6(const std::string& ddmmyyyy) {
    return ddmmyyyy.size() == 10 ? ddmmyyyy.substr(0, 2) + ddmmyyyy.substr(3, 2) + ddmmyyyy.substr(8, 2)
                                 : std::string("000000");
}

std::string Aliquota(const std::string& a) {
    if (a == "FF" || a == "F1") return "F";
    if (a == "II" || a == "I1") return "I";
    if (a == "NN" || a == "N1") return "N";
    const long long i = emu::ParaInteiro(a);
    if (i >= 1 && i <= static_cast<long long>(M().aliquotas.size())) return M().aliquotas[static_cast<std::size_t>(i - 1)].codigo;
    // What is neither a known letter pair nor a position within the table goes on unchanged, and
    // the model decides whether to accept it.
    return a;
}

// Splits at LF and drops a CR before it, so "a\r\nb" gives "a" and "b". Blank lines are kept: an
// empty text gives one empty line, and a text ending in LF gives a last empty one.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> l;
    std::size_t i = 0;
    while (i <= texto.size()) {
        std::size_t f = texto.find('\n', i);
        std::string linha = texto.substr(i, f == std::string::npos ? std::string::npos : f - i);
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        l.push_back(linha);
        if (f == std::string::npos) break;
        i = f + 1;
    }
    return l;
}

// Null until the first reduction is in the fiscal memory, so callers must test it. The pointer
// goes into the model's own list: use it at once and do not keep it between calls.
const emu::RegistroMF* UltimaReducao() { return M().memoriaFiscal.empty() ? nullptr : &M().memoriaFiscal.back(); }

// The record layouts below count on this width: nineteen totals take 19 x 14 = 266 characters.
std::string Campos14(long long v) { return emu::Digitos(v, 14); }

// The folder the library writes its files into.
std::string PastaBiblioteca() {
    // Read again on each call, so a change to the Ini takes effect at once. If it cannot be
    // opened, the loop ends immediately and the default folder stands.
    std::ifstream ini(emu::CaminhoArquivo("C:\\WINDOWS\\system32\\BemaFi32.Ini"));
    std::string linha, secao, pasta = "C:\\";
    while (std::getline(ini, linha)) {
        // Must come before the comparisons: with its CR still attached, "[Sistema]" would not
        // match and the Path line would be passed over.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty() && linha[0] == '[') {
            secao = linha;
            continue;
        }
        // Section and key are compared exactly, case included. If Path appears more than once in
        // the section, the last one wins.
        if (secao == "[Sistema]" && linha.rfind("Path=", 0) == 0) pasta = linha.substr(5);
    }
    // The result ends in a separator in all cases, because callers append the file name directly:
    // "C:\Fiscal" becomes "C:\Fiscal\".
    if (pasta.empty() || (pasta.back() != '\\' && pasta.back() != '/')) pasta += "\\";
    return pasta;
}

bool Grava(const std::string& nomeWindows, const std::vector<std::string>& linhas) {
    std::error_code ec;
    // The error goes into ec instead of being thrown. A folder that could not be made shows up in
    // the next step, when GravaLinhas fails to open the file and returns false.
    std::filesystem::create_directories(std::filesystem::path(emu::CaminhoArquivo(nomeWindows)).parent_path(), ec);
    return emu::GravaLinhas(nomeWindows, linhas);
}

// The MFD documents, one line each, with the library's trailer line.
std::vector<std::string> LinhasMFD(const std::string& cabecalho) {
    // Lists the documents in the model's order, whatever range the caller was asked for. A
    // reduction with COO 12 becomes "000012 RZ " followed by its date and time.
    std::vector<std::string> l{cabecalho};
    for (const auto& d : M().mfd) l.push_back(emu::Digitos(d.coo, 6) + " " + d.tipo + " " + d.dataHora);
    l.push_back("FIM " + M().serie);
    return l;
}

} // namespace

// The Daruma library speaks the same functions under its own prefix (daruma32.cpp).
#ifdef EMU_PREFIXO_DARUMA
#define BEMA(nome) EMU_EXPORT int Daruma_FI_##nome
#else
// Gives only the return type and the name; the parameter list follows at each use. Inside the
// functions the name is passed to the scripts and the journal without a prefix, so one script
// serves both libraries.
#define BEMA(nome) EMU_EXPORT int Bematech_FI_##nome
#endif

BEMA(LeituraX)() { return Comando("LeituraX", json::array(), [] { return M().LeituraX(); }); }
BEMA(ReducaoZ)(char* data, char* hora) {
    // Both texts go to the journal only; the model's reduction takes neither of them.
    return Comando("ReducaoZ", {Txt(data), Txt(hora)}, [] { return M().ReducaoZ(); });
}
// There is no port to open, yet the call still goes through Comando, so it can be scripted, it
// appears in the journal, and it clears the bits of an earlier refusal. The same holds for the
// other commands that just answer Erro::Nenhum.
BEMA(AbrePortaSerial)() { return Comando("AbrePortaSerial", json::array(), [] { return Erro::Nenhum; }); }
BEMA(NumeroSerieMFD)(char* b) { return Consulta("NumeroSerieMFD", json::array(), {{b, M().serie}}); }
BEMA(NumeroSerie)(char* b) {
    std::string s = M().serie;
    // Fixes the length at 20, padding a shorter serial with blanks and cutting a longer one;
    // NumeroSerieMFD gives it as the model holds it.
    s.resize(20, ' ');
    return Consulta("NumeroSerie", json::array(), {{b, s}});
}
BEMA(NumeroCaixa)(char* b) { return Consulta("NumeroCaixa", json::array(), {{b, emu::Digitos(M().numeroEcf, 4)}}); }
BEMA(DataHoraImpressora)(char* data, char* hora) {
    return Consulta("DataHoraImpressora", json::array(), {{data, M().DataHora("%d%m%y")}, {hora, M().DataHora("%H%M%S")}});
}
BEMA(DataMovimento)(char* b) {
    return Consulta("DataMovimento", json::array(), {{b, Data6(M().dataMovimento)}});
}
BEMA(VerificaEstadoGaveta)(int* estado) {
    // Set before Comando runs, so the driver receives the drawer state even when a script supplies
    // the return code.
    if (estado) *estado = M().gavetaAberta ? 1 : 0;
    return Comando("VerificaEstadoGaveta", json::array(), [] { return Erro::Nenhum; });
}
BEMA(Sangria)(char* valor) {
    // Runs a whole non-fiscal document in one call: open, one "SA" entry, close. "50,00" is
    // entered as 5000 cents.
    return Comando("Sangria", {Txt(valor)}, [valor] {
        auto& m = M();
        if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return e;
        if (Erro e = m.RegistraNaoFiscal("SA", Centavos(valor), true); e != Erro::Nenhum) {
            // A refused entry still closes the document just opened; left open, it would stand in
            // the way of the next command. The caller gets the reason of the entry, not the result
            // of the close.
            m.FechaNaoFiscal();
            return e;
        }
        return m.FechaNaoFiscal();
    });
}
BEMA(Suprimento)(char* valor, char* forma) {
    // The same sequence as Sangria under the code "SU", with the last argument of the entry false
    // instead of true. The payment form reaches only the journal.
    return Comando("Suprimento", {Txt(valor), U(forma)}, [valor] {
        auto& m = M();
        if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return e;
        if (Erro e = m.RegistraNaoFiscal("SU", Centavos(valor), false); e != Erro::Nenhum) {
            m.FechaNaoFiscal();
            return e;
        }
        return m.FechaNaoFiscal();
    });
}
BEMA(AcionaGaveta)() {
    return Comando("AcionaGaveta", json::array(), [] {
        M().AbreGaveta();
        return Erro::Nenhum;
    });
}
BEMA(VerificaEstadoImpressora)(int* ack, int* st1, int* st2) {
    auto& e = E();
    // Works without Comando on purpose of order: Comando would overwrite st1 and st2, the very
    // values to be reported here.
    const int n = e.Chamada("VerificaEstadoImpressora");
    const emu::Roteiro* s = e.Roteirizado("VerificaEstadoImpressora", n);
    int a = 0, x = 0, y = 0;
    // A scripted status takes the place of all three bytes; it is not mixed with the model's
    // state.
    if (!StatusRoteirizado(s, &a, &x, &y)) Status(a, x, y);
    if (ack) *ack = a;
    if (st1) *st1 = x;
    if (st2) *st2 = y;
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : 1;
    e.Registra("VerificaEstadoImpressora", {a, x, y}, r);
    return r;
}
BEMA(NumeroCupom)(char* b) { return Consulta("NumeroCupom", json::array(), {{b, emu::Digitos(M().coo, 6)}}); }
BEMA(LeArquivoRetorno)(char* b) {
    auto& e = E();
    const int n = e.Chamada("LeArquivoRetorno");
    const emu::Roteiro* s = e.Roteirizado("LeArquivoRetorno", n);
    // Reads the kept value without clearing it, so repeated calls give the same text until another
    // query succeeds. A scripted answer applies to this call alone and is not stored.
    const std::string valor = s && s->resposta ? *s->resposta : B().arquivoRetorno;
    Preenche(b, valor);
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : 1;
    e.Registra("LeArquivoRetorno", {emu::Utf8(valor)}, r);
    return r;
}
BEMA(AbreCupom)(char* cpf) { return Comando("AbreCupom", {U(cpf)}, [] { return M().AbreCupom(); }); }
BEMA(AbreCupomMFD)(char* cpf, char* nome, char* endereco) {
    return Comando("AbreCupomMFD", {U(cpf), U(nome), U(endereco)}, [] { return M().AbreCupom(); });
}
BEMA(IniciaFechamentoCupom)(char* ad, char* tipo, char* valor) {
    return Comando("IniciaFechamentoCupom", {U(ad), U(tipo), Txt(valor)}, [ad, valor] {
        const long long v = Centavos(valor);
        // The model takes a signed adjustment in cents: "D" with "5,00" gives -500, and any other
        // kind gives +500.
        return M().AjustaSubtotal(Txt(ad) == "D" ? -v : v);
    });
}
BEMA(FechaCupomResumido)(char* forma, char* mensagem) {
    return Comando("FechaCupomResumido", {U(forma), U(mensagem)}, [forma, mensagem] {
        auto& m = M();
        // Does in one call what IniciaFechamentoCupom, a payment and TerminaFechamentoCupom do in
        // three. The zero adjustment starts the closing, and a refusal at any step returns at once
        // without running the later ones.
        if (Erro e = m.AjustaSubtotal(0); e != Erro::Nenhum) return e;
        // The subtotal is read at this point so that a single payment covers the coupon exactly.
        if (Erro e = m.Paga(Txt(forma), m.SubtotalCent()); e != Erro::Nenhum) return e;
        return m.FechaCupom(Linhas(Txt(mensagem)));
    });
}
BEMA(TerminaFechamentoCupom)(char* mensagem) {
    return Comando("TerminaFechamentoCupom", {U(mensagem)}, [mensagem] { return M().FechaCupom(Linhas(Txt(mensagem))); });
}
BEMA(VendeItemDepartamento)(char* codigo, char* descricao, char* aliquota, char* unitario, char* quantidade,
                            char* acrescimo, char* desconto, char* departamento, char* unidade) {
    json a = {U(codigo), U(descricao), U(aliquota), Txt(unitario), Txt(quantidade), Txt(acrescimo), Txt(desconto),
              U(departamento), U(unidade)};
    // The capture copies the pointers, not the texts. That is enough because Comando runs the
    // function before it returns, while the driver's buffers are still there.
    return Comando("VendeItemDepartamento", std::move(a), [=] {
        // The driver sends the unit price with three decimals and the model takes cents, hence the
        // division: "1990" (1.990) becomes 199. The quantity goes on in thousandths, so "1500" is
        // one and a half. Note that the model takes the quantity before the price, the reverse of
        // this function's arguments.
        return M().VendeItem(Txt(codigo), Txt(descricao), Aliquota(Txt(aliquota)), emu::ParaInteiro(Txt(quantidade)),
                             emu::ParaInteiro(Txt(unitario)) / 10, 0);
    });
}
BEMA(EfetuaFormaPagamentoDescricaoForma)(char* forma, char* valor, char* descricao) {
    return Comando("EfetuaFormaPagamentoDescricaoForma", {U(forma), Txt(valor), U(descricao)},
                   [forma, valor] { return M().Paga(Txt(forma), Centavos(valor)); });
}
BEMA(EfetuaFormaPagamento)(char* forma, char* valor) {
    return Comando("EfetuaFormaPagamento", {U(forma), Txt(valor)},
                   [forma, valor] { return M().Paga(Txt(forma), Centavos(valor)); });
}
BEMA(CancelaCupom)() { return Comando("CancelaCupom", json::array(), [] { return M().CancelaCupom(); }); }
BEMA(RetornoImpressora)(int* ack, int* st1, int* st2) {
    auto& e = E();
    const int n = e.Chamada("RetornoImpressora");
    const emu::Roteiro* s = e.Roteirizado("RetornoImpressora", n);
    int a = 0, x = 0, y = 0;
    // The bytes describe the last command, so a driver has to ask before it sends another one,
    // whose outcome would replace them. Queries in between do no harm.
    if (!StatusRoteirizado(s, &a, &x, &y)) Status(a, x, y);
    if (ack) *ack = a;
    if (st1) *st1 = x;
    if (st2) *st2 = y;
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : 1;
    e.Registra("RetornoImpressora", {a, x, y}, r);
    return r;
}
BEMA(VendeItem)(char* codigo, char* descricao, char* aliquota, char* tipoQuantidade, char* quantidade, int casas,
                char* unitario, char* tipoDesconto, char* desconto) {
    json a = {U(codigo), U(descricao), U(aliquota), U(tipoQuantidade), Txt(quantidade), casas, Txt(unitario),
              U(tipoDesconto), Txt(desconto)};
    // Journalled here, as an extra argument, because the sale below clears it.
    if (!B().descricaoLonga.empty()) a.push_back(emu::Utf8(B().descricaoLonga));
    return Comando("VendeItem", std::move(a), [=] {
        auto& m = M();
        long long escala = 1;
        // Only decimals beyond the second need scaling down: 2 gives 1, 3 gives 10, 4 gives 100.
        for (int i = 2; i < casas; ++i) escala *= 10;
        long long u = emu::ParaInteiro(Txt(unitario));
        // Brings the price to cents, rounding half up: "1995" with three decimals is (1995 + 5) /
        // 10 = 200. With fewer than two decimals it is scaled up instead: "15" with one gives 150,
        // and "5" with none gives 500.
        u = casas >= 2 ? (u + escala / 2) / escala : u * (casas == 1 ? 10 : 100);
        std::string d = B().descricaoLonga.empty() ? Txt(descricao) : B().descricaoLonga;
        // Cleared before the sale is tried, so a refused item does not pass its long description
        // on to the next. A scripted code skips this function, and the description then waits for
        // the following VendeItem.
        B().descricaoLonga.clear();
        if (Erro e = m.VendeItem(Txt(codigo), d, Aliquota(Txt(aliquota)), emu::ParaInteiro(Txt(quantidade)), u, 0);
            e != Erro::Nenhum)
            return e;
        const long long v = emu::ParaInteiro(Txt(desconto));
        if (v > 0) {
            // Relies on the sale above having succeeded: the last entry of itens is then the item
            // just sold.
            const long long total = m.itens.back().totalCent;
            // A percentage comes in hundredths: "1000" (10.00%) on an item of 2000 cents gives
            // 2000 x 1000 / 10000 = 200. Any other kind is an amount in cents. A zero discount
            // does not reach this point.
            return m.DescontoItem(Txt(tipoDesconto) == "%" ? total * v / 10000 : v);
        }
        return Erro::Nenhum;
    });
}

namespace {
// The reductions whose business date lies between two dates ("dd/mm/yyyy" or "ddmmyy").
std::pair<int, int> FaixaDatas(const std::string& inicial, const std::string& final_) {
    // Turns both forms into yyyymmdd, so comparing texts compares dates: "010224" becomes
    // "01/02/2024" and then "20240201". A text of any other length gives an empty key, which sorts
    // before all dates.
    auto chave = [](std::string d) {
        if (d.size() == 6) d = d.substr(0, 2) + "/" + d.substr(2, 2) + "/20" + d.substr(4, 2);
        return d.size() == 10 ? d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2) : std::string();
    };
    // Starting values that any match replaces. If nothing matches they stay reversed (first far
    // above last), and the callers pass that on as a range holding no reduction.
    int de = 1 << 30, ate = 0;
    for (const auto& r : M().memoriaFiscal) {
        const std::string k = chave(r.data);
        // Both ends are included. Lowest and highest counters are collected separately, so the
        // result does not depend on the order of the fiscal memory.
        if (k >= chave(inicial) && k <= chave(final_)) {
            de = std::min(de, r.crz);
            ate = std::max(ate, r.crz);
        }
    }
    return {de, ate};
}
} // namespace

BEMA(LeituraMemoriaFiscalData)(char* inicial, char* final_) {
    return Comando("LeituraMemoriaFiscalData", {Txt(inicial), Txt(final_)}, [=] {
        const auto [de, ate] = FaixaDatas(Txt(inicial), Txt(final_));
        // The last argument is true here, where the returned lines are not used, and false in the
        // serial readings, which write those lines to a file.
        M().LeituraMemoriaFiscal(de, ate, true);
        return Erro::Nenhum;
    });
}
BEMA(LeituraMemoriaFiscalSerialData)(char* inicial, char* final_) {
    return Comando("LeituraMemoriaFiscalSerialData", {Txt(inicial), Txt(final_)}, [=] {
        const auto [de, ate] = FaixaDatas(Txt(inicial), Txt(final_));
        // The name is fixed and the file is truncated on each write, so the driver must read one
        // serial reading before it asks for the next. A file that cannot be written comes back as
        // a refusal, -27 with ST2 = 1.
        return Grava("C:\\Retorno.txt", M().LeituraMemoriaFiscal(de, ate, false)) ? Erro::Nenhum
                                                                                  : Erro::ComandoNaoPermitido;
    });
}
BEMA(LeituraMemoriaFiscalReducao)(char* inicial, char* final_) {
    return Comando("LeituraMemoriaFiscalReducao", {Txt(inicial), Txt(final_)}, [=] {
        // The limits are reduction counters here, the same numbers FaixaDatas works out from
        // dates, so they go to the model directly.
        M().LeituraMemoriaFiscal(static_cast<int>(emu::ParaInteiro(Txt(inicial))),
                                 static_cast<int>(emu::ParaInteiro(Txt(final_))), true);
        return Erro::Nenhum;
    });
}
BEMA(LeituraMemoriaFiscalSerialReducao)(char* inicial, char* final_) {
    return Comando("LeituraMemoriaFiscalSerialReducao", {Txt(inicial), Txt(final_)}, [=] {
        const auto linhas = M().LeituraMemoriaFiscal(static_cast<int>(emu::ParaInteiro(Txt(inicial))),
                                                     static_cast<int>(emu::ParaInteiro(Txt(final_))), false);
        return Grava("C:\\Retorno.txt", linhas) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
BEMA(RelatorioGerencial)(char* texto) {
    return Comando("RelatorioGerencial", {U(texto)}, [texto] {
        auto& m = M();
        // The first call opens the report and later ones add to it, so a driver can send the text
        // in pieces. With another kind of document open, the next check refuses the text before
        // any line is printed.
        if (m.documento == emu::Documento::Nenhum)
            if (Erro e = m.AbreGerencial(); e != Erro::Nenhum) return e;
        if (m.documento != emu::Documento::Gerencial) return Erro::DocumentoAberto;
        // Stops at the first refused line; the lines before it have already gone into the
        // document.
        for (const auto& l : Linhas(Txt(texto)))
            if (Erro e = m.LinhaNaoFiscal(l); e != Erro::Nenhum) return e;
        return Erro::Nenhum;
    });
}
BEMA(FechaRelatorioGerencial)() {
    return Comando("FechaRelatorioGerencial", json::array(), [] {
        // FechaNaoFiscal serves several kinds of document, so the kind is checked first; without
        // this, the call would also end an open linked voucher.
        if (M().documento != emu::Documento::Gerencial) return Erro::NaoFiscalNaoAberto;
        return M().FechaNaoFiscal();
    });
}
BEMA(AbreComprovanteNaoFiscalVinculado)(char* forma, char* valor, char* coo) {
    // The true argument asks for the linked kind, the one FechaComprovanteNaoFiscalVinculado
    // requires; receipts and cash movements pass false.
    return Comando("AbreComprovanteNaoFiscalVinculado", {U(forma), Txt(valor), Txt(coo)},
                   [] { return M().AbreNaoFiscal(true); });
}
BEMA(UsaComprovanteNaoFiscalVinculado)(char* texto) {
    return Comando("UsaComprovanteNaoFiscalVinculado", {U(texto)}, [texto] {
        // Does not open a document as RelatorioGerencial does; whether one is open is left to
        // LinhaNaoFiscal, whose refusal is returned.
        for (const auto& l : Linhas(Txt(texto)))
            if (Erro e = M().LinhaNaoFiscal(l); e != Erro::Nenhum) return e;
        return Erro::Nenhum;
    });
}
BEMA(FechaComprovanteNaoFiscalVinculado)() {
    return Comando("FechaComprovanteNaoFiscalVinculado", json::array(), [] {
        if (M().documento != emu::Documento::Vinculado) return Erro::NaoFiscalNaoAberto;
        return M().FechaNaoFiscal();
    });
}
BEMA(EfetuaFormaPagamentoIndice)(char* indice, char* valor) {
    return Comando("EfetuaFormaPagamentoIndice", {Txt(indice), Txt(valor)},
                   [indice, valor] { return M().Paga(Txt(indice), Centavos(valor)); });
}
BEMA(CancelaItemAnterior)() {
    // Items are numbered from 1, so the count is the number of the last one. With no items the
    // model is asked for item 0.
    return Comando("CancelaItemAnterior", json::array(),
                   [] { return M().CancelaItem(static_cast<int>(M().itens.size())); });
}
BEMA(CancelaItemGenerico)(char* numero) {
    return Comando("CancelaItemGenerico", {Txt(numero)},
                   [numero] { return M().CancelaItem(static_cast<int>(emu::ParaInteiro(Txt(numero)))); });
}
BEMA(FechaPortaSerial)() { return Comando("FechaPortaSerial", json::array(), [] { return Erro::Nenhum; }); }
BEMA(AberturaDoDia)(char* valor, char* forma) {
    // The same movement as Suprimento, under the same "SU" code; only the name in the scripts and
    // the journal differs.
    return Comando("AberturaDoDia", {Txt(valor), U(forma)}, [valor] {
        auto& m = M();
        if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return e;
        if (Erro e = m.RegistraNaoFiscal("SU", Centavos(valor), false); e != Erro::Nenhum) {
            m.FechaNaoFiscal();
            return e;
        }
        return m.FechaNaoFiscal();
    });
}

// Last reduction, 631 characters: GT at 4, cancellations at 23, discounts at 38, sixteen rates
// at 53, nineteen amounts at 118 (sixteen rates, then I, N, F), COO at 579, business date at 596.
BEMA(DadosUltimaReducao)(char* b) {
    const emu::RegistroMF* r = UltimaReducao();
    // The separators count towards the positions: "00," takes 3, so the grand total fills 4 to 21;
    // after a comma the cancellations fill 23 to 36 and the discounts 38 to 51. Changing any width
    // here shifts all that follows. Without a reduction the amounts are zeros and the length is
    // the same.
    std::string d = "00," + emu::Digitos(r ? r->grandeTotalCent : 0, 18) + "," +
                    Campos14(r ? r->cancelamentosCent : 0) + "," + Campos14(r ? r->descontosCent : 0) + ",";
    const auto& aliquotas = M().aliquotas;
    // The rates come from the model's present table and unused places are filled, so this block is
    // 16 x 4 = 64 characters (53 to 116) however many rates exist.
    for (std::size_t i = 0; i < 16; ++i) d += i < aliquotas.size() ? emu::Digitos(aliquotas[i].centesimos, 4) : "0000";
    d += ",";
    for (std::size_t i = 0; i < 16; ++i) {
        long long v = 0;
        // Looks the amount up by the code of the rate in the same place, which keeps amount and
        // rate paired. A rate without sales in that reduction gives zero.
        if (r && i < aliquotas.size()) {
            const auto it = r->totais.find(aliquotas[i].codigo);
            if (it != r->totais.end()) v = it->second;
        }
        d += Campos14(v);
    }
    for (const char* k : {"I", "N", "F"}) {
        long long v = 0;
        if (r) {
            const auto it = r->totais.find(k);
            if (it != r->totais.end()) v = it->second;
        }
        d += Campos14(v);
    }
    // The amounts end at 117 + 266 = 383. Padding to one less than a field's position makes the
    // next append start right on it: 578 here for 579, and 595 below for 596.
    d.resize(578, '0');
    d += emu::Digitos(r ? r->coo : 0, 6);
    d.resize(595, '0');
    d += r ? Data6(r->data) : std::string("000000");
    d.resize(631, '0');
    return Consulta("DadosUltimaReducao", json::array(), {{b, d}});
}
BEMA(DataHoraReducao)(char* data, char* hora) {
    const emu::RegistroMF* r = UltimaReducao();
    std::string h = "000000";
    // Runs through all documents without stopping, so the last reduction wins. "01/02/2020
    // 08:30:00" has its time at 11, 14 and 17 and gives "083000"; the length test keeps substr
    // within the text. The date returned is the business date from the fiscal memory, not the date
    // of this document.
    for (const auto& doc : M().mfd)
        if (doc.tipo == "RZ" && doc.dataHora.size() >= 19)
            h = doc.dataHora.substr(11, 2) + doc.dataHora.substr(14, 2) + doc.dataHora.substr(17, 2);
    return Consulta("DataHoraReducao", json::array(), {{data, r ? Data6(r->data) : "000000"}, {hora, h}});
}
BEMA(FechaRelatorioXouZ)() { return Comando("FechaRelatorioXouZ", json::array(), [] { return Erro::Nenhum; }); }
BEMA(ProgramaHorarioVerao)() {
    // The call takes no argument, so it asks the model for the opposite of the present setting;
    // calling it twice returns to the start.
    return Comando("ProgramaHorarioVerao", json::array(), [] { return M().HorarioVerao(!M().horarioVerao); });
}
BEMA(RecebimentoNaoFiscal)(char* indice, char* valor, char* forma) {
    return Comando("RecebimentoNaoFiscal", {U(indice), Txt(valor), U(forma)}, [=] {
        auto& m = M();
        if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return e;
        // The entry and the payment use the same amount, so the receipt is paid in full.
        Erro e = m.RegistraNaoFiscal(Txt(indice), Centavos(valor), false);
        if (e == Erro::Nenhum) e = m.PagaNaoFiscal(Txt(forma), Centavos(valor));
        // Closes even after a refusal, so no document stays open. The first refusal is the one
        // reported, and the result of the close counts only when all before it went well.
        const Erro f = m.FechaNaoFiscal();
        return e != Erro::Nenhum ? e : f;
    });
}
BEMA(AbreRecebimentoNaoFiscalMFD)(char* cpf, char* nome, char* endereco) {
    // Opens a receipt that the following MFD calls fill step by step: entries, then the totalling,
    // the payments and the close. RecebimentoNaoFiscal does the same in a single call.
    return Comando("AbreRecebimentoNaoFiscalMFD", {U(cpf), U(nome), U(endereco)},
                   [] { return M().AbreNaoFiscal(false); });
}
BEMA(EfetuaRecebimentoNaoFiscalMFD)(char* indice, char* valor) {
    return Comando("EfetuaRecebimentoNaoFiscalMFD", {U(indice), Txt(valor)},
                   [=] { return M().RegistraNaoFiscal(Txt(indice), Centavos(valor), false); });
}
BEMA(EfetuaFormaPagamentoMFD)(char* forma, char* valor, char* parcelas, char* descricao) {
    // Pays the open receipt through PagaNaoFiscal, whereas EfetuaFormaPagamento pays a coupon
    // through Paga. The instalments and the description are only journalled.
    return Comando("EfetuaFormaPagamentoMFD", {U(forma), Txt(valor), Txt(parcelas), U(descricao)},
                   [=] { return M().PagaNaoFiscal(Txt(forma), Centavos(valor)); });
}
BEMA(TotalizaRecebimentoMFD)() {
    return Comando("TotalizaRecebimentoMFD", json::array(), [] {
        // Changes nothing in the model; it only confirms that a receipt is open, so a driver that
        // calls out of order is refused.
        return M().documento == emu::Documento::NaoFiscal ? Erro::Nenhum : Erro::NaoFiscalNaoAberto;
    });
}
BEMA(FechaRecebimentoNaoFiscalMFD)(char* mensagem) {
    return Comando("FechaRecebimentoNaoFiscalMFD", {U(mensagem)}, [] { return M().FechaNaoFiscal(); });
}
BEMA(IniciaFechamentoRecebimentoNaoFiscalMFD)(char* ad, char* tipo, char* acrescimo, char* desconto) {
    return Comando("IniciaFechamentoRecebimentoNaoFiscalMFD", {U(ad), U(tipo), Txt(acrescimo), Txt(desconto)}, [] {
        return M().documento == emu::Documento::NaoFiscal ? Erro::Nenhum : Erro::NaoFiscalNaoAberto;
    });
}
BEMA(Autenticacao)() { return Comando("Autenticacao", json::array(), [] { return M().Autentica(); }); }
BEMA(AutenticacaoMFD)(char* linhas, char* texto) {
    return Comando("AutenticacaoMFD", {Txt(linhas), U(texto)}, [] { return M().Autentica(); });
}
BEMA(AumentaDescricaoItem)(char* descricao) {
    return Comando("AumentaDescricaoItem", {U(descricao)}, [descricao] {
        // Stored as raw bytes, which VendeItem converts when it journals them. A second call
        // before the sale replaces the first, and the other sale functions leave the text
        // untouched.
        B().descricaoLonga = Txt(descricao);
        return Erro::Nenhum;
    });
}
BEMA(RetornoAliquotas)(char* b) {
    std::string t;
    // Commas stand only between the rates: 1800 and 1200 give "1800,1200".
    for (const auto& a : M().aliquotas) t += (t.empty() ? "" : ",") + emu::Digitos(a.centesimos, 4);
    return Consulta("RetornoAliquotas", json::array(), {{b, t}});
}
BEMA(MinutosImprimindo)(char* b) {
    // The option's value comes from the emulator's settings, with 0 when the key is absent.
    return Consulta("MinutosImprimindo", json::array(), {{b, emu::Digitos(E().opcoes.value("minutes_printing", 0), 4)}});
}
BEMA(NumeroIntervencoes)(char* b) { return Consulta("NumeroIntervencoes", json::array(), {{b, emu::Digitos(M().cro, 4)}}); }
BEMA(ReimpressaoNaoFiscalVinculadoMFD)() {
    return Comando("ReimpressaoNaoFiscalVinculadoMFD", json::array(), [] { return Erro::Nenhum; });
}
BEMA(ImprimeCheque)(char* banco, char* valor, char* favorecido, char* cidade, char* data, char* mensagem) {
    return Comando("ImprimeCheque", {U(banco), Txt(valor), U(favorecido), U(cidade), Txt(data), U(mensagem)},
                   [] { return Erro::Nenhum; });
}
BEMA(ImprimeChequeMFD)(char* banco, char* valor, char* favorecido, char* cidade, char* data, char* mensagem,
                       char* verso, char* linhas) {
    return Comando("ImprimeChequeMFD",
                   {U(banco), Txt(valor), U(favorecido), U(cidade), Txt(data), U(mensagem), U(verso), Txt(linhas)},
                   [] { return Erro::Nenhum; });
}
BEMA(UsaUnidadeMedida)(char* unidade) {
    return Comando("UsaUnidadeMedida", {U(unidade)}, [] { return Erro::Nenhum; });
}
BEMA(NumeroReducoes)(char* b) { return Consulta("NumeroReducoes", json::array(), {{b, emu::Digitos(M().crz, 4)}}); }
BEMA(VerificaIndiceAliquotasIss)(char* b) {
    std::string t;
    for (std::size_t i = 0; i < M().aliquotas.size(); ++i)
        if (!M().aliquotas[i].codigo.empty() && M().aliquotas[i].codigo[0] == 'S')
            t += emu::Digitos(static_cast<long long>(i + 1), 2) + ",";
    return Consulta("VerificaIndiceAliquotasIss", json::array(), {{b, t}});
}
BEMA(DownloadMFD)(char* arquivo, char* tipo, char* inicial, char* final_, char* usuario) {
    return Comando("DownloadMFD", {U(arquivo), Txt(tipo), Txt(inicial), Txt(final_), Txt(usuario)}, [arquivo] {
        // The file has the full list from LinhasMFD; the kind, the range and the user go to the
        // journal only.
        return Grava(Txt(arquivo), LinhasMFD("MFD " + M().serie)) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
BEMA(FormatoDadosMFD)(char* origem, char* destino, char* formato, char* tipo, char* inicial, char* final_,
                      char* usuario) {
    return Comando("FormatoDadosMFD", {U(origem), U(destino), Txt(formato), Txt(tipo), Txt(inicial), Txt(final_), Txt(usuario)},
                   [destino] { return Grava(Txt(destino), LinhasMFD("MFD " + M().serie)) ? Erro::Nenhum : Erro::ComandoNaoPermitido; });
}
BEMA(ProgramaIdAplicativoMFD)(char* id) {
    return Comando("ProgramaIdAplicativoMFD", {U(id)}, [] { return Erro::Nenhum; });
}
// Partial totalisers, 445 characters: sixteen rates, I, N, F, nine non-fiscal totals, then the
// bleeds and supplies of the day.
BEMA(VerificaTotalizadoresParciais)(char* b) {
    auto& m = M();
    auto total = [&](const std::string& k) {
        // Uses find and not an index by key, so asking for a total does not add an empty one to
        // the model.
        const auto it = m.totaisDia.find(k);
        return it == m.totaisDia.end() ? 0LL : it->second;
    };
    std::string d;
    for (std::size_t i = 0; i < 16; ++i) d += Campos14(i < m.aliquotas.size() ? total(m.aliquotas[i].codigo) : 0);
    for (const char* k : {"I", "N", "F"}) d += "," + Campos14(total(k));
    d += ",";
    long long sangria = 0, suprimento = 0;
    std::vector<long long> naoFiscais;
    // Separates cash taken out and put in from the other non-fiscal totals, since those two have
    // their own fields at the end of the record.
    for (const auto& [k, v] : m.naoFiscaisDia) {
        if (k == "SA") sangria += v;
        else if (k == "SU") suprimento += v;
        else naoFiscais.push_back(v);
    }
    // The record has room for nine: missing ones are zeros and any beyond the ninth are left out,
    // which keeps the later fields in place.
    for (std::size_t i = 0; i < 9; ++i) d += Campos14(i < naoFiscais.size() ? naoFiscais[i] : 0);
    d += "," + Campos14(sangria) + "," + Campos14(suprimento);
    // The fields add up to 224 + 45 + 1 + 126 + 30 = 426 characters; zeros make up the rest.
    d.resize(445, '0');
    return Consulta("VerificaTotalizadoresParciais", json::array(), {{b, d}});
}
BEMA(RelatorioSintegraMFD)(int relatorios, char* arquivo, char* mes, char* ano, char* razao, char* endereco,
                           char* numero, char* complemento, char* bairro, char* cidade, char* cep, char* telefone,
                           char* fax, char* contato) {
    json a = {relatorios, U(arquivo), Txt(mes), Txt(ano), U(razao), U(endereco), Txt(numero), U(complemento),
              U(bairro), U(cidade), Txt(cep), Txt(telefone), Txt(fax), U(contato)};
    return Comando("RelatorioSintegraMFD", std::move(a), [=] {
        // The list follows the model's order, which is not that of the arguments: city comes
        // second and fax fourth. The third entry is blank because this function receives nothing
        // for it. Moving an entry would put a value into the wrong field.
        const std::vector<std::string> l = M().SintegraDoMes(
            static_cast<int>(emu::ParaInteiro(Txt(mes))), static_cast<int>(emu::ParaInteiro(Txt(ano))),
            {Txt(razao), Txt(cidade), "", Txt(fax), Txt(endereco), Txt(numero), Txt(complemento), Txt(bairro), Txt(cep),
             Txt(contato), Txt(telefone)});
        return Grava(Txt(arquivo), l) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
BEMA(GeraRegistrosCAT52MFD)(char* arquivo, char* data) {
    return Comando("GeraRegistrosCAT52MFD", {U(arquivo), Txt(data)}, [] { return Erro::Nenhum; });
}
// One CAT52 file per day in the library's folder; its path comes back in the third argument.
BEMA(GeraRegistrosCAT52MFDEx)(char* arquivo, char* data, char* gerado) {
    // Worked out before the command because the name is needed again after it. The date is
    // expected as eight digits: "01022024" gives "EM010224.C52". A shorter one takes "00" as its
    // year, so "0102" gives "EM010200.C52".
    const std::string dia = Txt(data);
    const std::string nome = PastaBiblioteca() + "EM" + dia.substr(0, std::min<std::size_t>(4, dia.size())) +
                             (dia.size() >= 8 ? dia.substr(6, 2) : std::string("00")) + ".C52";
    const int r = Comando("GeraRegistrosCAT52MFDEx", {U(arquivo), dia}, [&] {
        // Opened only to find out whether the source exists; its contents are not used. Without
        // it, the command is refused and no file is made.
        std::ifstream origem(emu::CaminhoArquivo(Txt(arquivo)));
        if (!origem) return Erro::ComandoNaoPermitido;
        return Grava(nome, {"E01" + M().serie + dia, "E14" + dia}) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
    // The path is given back only with code 1, which may also come from a script, in which case no
    // file was written. It does not pass through Consulta, so the answer file keeps its earlier
    // value.
    if (r == 1) Preenche(gerado, nome);
    return r;
}
BEMA(VersaoDll)(char* b) { return Consulta("VersaoDll", json::array(), {{b, "5.0.0.0"}}); }
BEMA(LeituraMemoriaFiscalDataMFD)(char* inicial, char* final_, char* tipo) {
    return Comando("LeituraMemoriaFiscalDataMFD", {Txt(inicial), Txt(final_), Txt(tipo)}, [] { return Erro::Nenhum; });
}
BEMA(LeituraMemoriaFiscalSerialDataMFD)(char* inicial, char* final_, char* tipo) {
    return Comando("LeituraMemoriaFiscalSerialDataMFD", {Txt(inicial), Txt(final_), Txt(tipo)}, [=] {
        // Works as LeituraMemoriaFiscalSerialData and writes to the same file; the extra kind is
        // only journalled.
        const auto [de, ate] = FaixaDatas(Txt(inicial), Txt(final_));
        return Grava("C:\\Retorno.txt", M().LeituraMemoriaFiscal(de, ate, false)) ? Erro::Nenhum
                                                                                  : Erro::ComandoNaoPermitido;
    });
}
BEMA(LeituraMemoriaFiscalReducaoMFD)(char* inicial, char* final_, char* tipo) {
    return Comando("LeituraMemoriaFiscalReducaoMFD", {Txt(inicial), Txt(final_), Txt(tipo)}, [] { return Erro::Nenhum; });
}
BEMA(LeituraMemoriaFiscalSerialReducaoMFD)(char* inicial, char* final_, char* tipo) {
    return Comando("LeituraMemoriaFiscalSerialReducaoMFD", {Txt(inicial), Txt(final_), Txt(tipo)}, [=] {
        const auto linhas = M().LeituraMemoriaFiscal(static_cast<int>(emu::ParaInteiro(Txt(inicial))),
                                                     static_cast<int>(emu::ParaInteiro(Txt(final_))), false);
        return Grava("C:\\Retorno.txt", linhas) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
BEMA(GrandeTotal)(char* b) { return Consulta("GrandeTotal", json::array(), {{b, emu::Digitos(M().grandeTotalCent, 18)}}); }
BEMA(ContadorRelatoriosGerenciaisMFD)(char* b) {
    return Consulta("ContadorRelatoriosGerenciaisMFD", json::array(), {{b, emu::Digitos(M().grg, 6)}});
}
BEMA(ContadorComprovantesCreditoMFD)(char* b) {
    return Consulta("ContadorComprovantesCreditoMFD", json::array(), {{b, emu::Digitos(M().cdc, 4)}});
}
BEMA(DataHoraUltimoDocumentoMFD)(char* b) {
    // Before the first document the value is empty, and Preenche then ends the driver's buffer at
    // its first character.
    const std::string dh = M().mfd.empty() ? std::string() : M().mfd.back().dataHora;
    return Consulta("DataHoraUltimoDocumentoMFD", json::array(), {{b, dh}});
}
BEMA(NumeroSubstituicoesProprietario)(char* b) {
    return Consulta("NumeroSubstituicoesProprietario", json::array(),
                    {{b, emu::Digitos(E().opcoes.value("owner_replacements", 1), 4)}});
}
BEMA(ContadorCupomFiscalMFD)(char* b) { return Consulta("ContadorCupomFiscalMFD", json::array(), {{b, emu::Digitos(M().ccf, 6)}}); }
BEMA(NumeroOperacoesNaoFiscais)(char* b) {
    return Consulta("NumeroOperacoesNaoFiscais", json::array(), {{b, emu::Digitos(M().gnf, 6)}});
}
BEMA(DataHoraGravacaoUsuarioSWBasicoMFAdicional)(char* usuario, char* sb, char* letra) {
    // One option serves both dates, so the user record and the basic software show the same
    // moment.
    const std::string dh = E().opcoes.value("sb_recorded", std::string("01/02/2020 08:30:00"));
    return Consulta("DataHoraGravacaoUsuarioSWBasicoMFAdicional", json::array(),
                    {{usuario, dh}, {sb, dh}, {letra, M().mfAdicional}});
}
BEMA(VersaoFirmware)(char* b) {
    std::string v;
    // Keeps the digits alone and then the first four: "01.00.01" becomes "010001" and is returned
    // as "0100". VersaoFirmwareMFD gives the text with its points.
    for (char c : M().firmware)
        if (c >= '0' && c <= '9') v += c;
    return Consulta("VersaoFirmware", json::array(), {{b, v.substr(0, std::min<std::size_t>(4, v.size()))}});
}
BEMA(VersaoFirmwareMFD)(char* b) { return Consulta("VersaoFirmwareMFD", json::array(), {{b, M().firmware}}); }
BEMA(FlagsFiscais)(int* flags) {
    // Written before the command, so a scripted code does not withhold it. Of the possible flags,
    // only the one for an open coupon is reported.
    if (flags) *flags = M().documento == emu::Documento::Cupom ? 1 : 0;
    return Comando("FlagsFiscais", json::array(), [] { return Erro::Nenhum; });
}
BEMA(FlagsFiscais3MFD)(int* flags) {
    if (flags) *flags = 0;
    return Comando("FlagsFiscais3MFD", json::array(), [] { return Erro::Nenhum; });
}
BEMA(VerificaTruncamento)(char* b) {
    return Consulta("VerificaTruncamento", json::array(), {{b, E().opcoes.value("truncates", false) ? "1" : "0"}});
}
// The MFD file of a range in the library's folder. By COO the file is "<serial>_<first>_<last>.txt";
// the signed Ato Cotepe and TDM files ("MFD"/"TDM" + serial + "_" + date + "_" + time + ".txt")
// come with kinds 1 and 2.
BEMA(ArquivoMFD)(char* origem, char* inicial, char* final_, char* tipo, char* usuario, int tipoGeracao,
                 char* publica, char* privada, int unico) {
    json a = {U(origem), Txt(inicial), Txt(final_), Txt(tipo), Txt(usuario), tipoGeracao, Txt(publica), Txt(privada), unico};
    return Comando("ArquivoMFD", std::move(a), [=] {
        const std::string pasta = PastaBiblioteca();
        const std::string serie = M().serie;
        bool ok = true;
        if (Txt(tipo) == "C")
            ok = Grava(pasta + serie + "_" + Txt(inicial) + "_" + Txt(final_) + ".txt", LinhasMFD("COO " + serie));
        // Independent of the test above, so kind "C" with generation 1 or 2 writes two files.
        // Grava stands before "&& ok" so that the second file is written even if the first failed,
        // while that failure still makes the command a refusal.
        if (tipoGeracao == 1 || tipoGeracao == 2)
            ok = Grava(pasta + (tipoGeracao == 2 ? "TDM" : "MFD") + serie + "_" + M().DataHora("%Y%m%d_%H%M%S") + ".txt",
                       LinhasMFD((tipoGeracao == 2 ? "TDM " : "MFD ") + serie)) && ok;
        return ok ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
BEMA(ArquivoMFDPath)(char* origem, char* destino, char* inicial, char* final_, char* tipo, char* usuario,
                     int tipoGeracao, char* publica, char* privada, int unico) {
    json a = {U(origem), U(destino), Txt(inicial), Txt(final_), Txt(tipo), Txt(usuario), tipoGeracao, Txt(publica),
              Txt(privada), unico};
    return Comando("ArquivoMFDPath", std::move(a), [destino] {
        // Writes a single file to the exact path given, without looking up the library's folder.
        return Grava(Txt(destino), LinhasMFD("DATA " + M().serie)) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
// Last reduction from the MFD, 1278 characters: totals of 14 digits at the positions the drivers read.
BEMA(DadosUltimaReducaoMFD)(char* b) {
    const emu::RegistroMF* r = UltimaReducao();
    std::string d(1278, '0');
    // Positions count from 1, as in the drivers. Fourteen characters replace fourteen, so the
    // record keeps its 1278; the three totals fill 650 to 663, 680 to 693 and 710 to 723. Without
    // a reduction all stays zero.
    auto poe = [&](std::size_t posicao, long long v) { d.replace(posicao - 1, 14, Campos14(v)); };
    if (r) {
        poe(650, r->descontosCent);
        poe(680, r->acrescimosCent);
        poe(710, r->cancelamentosCent);
    }
    return Consulta("DadosUltimaReducaoMFD", json::array(), {{b, d}});
}
BEMA(AcrescimoDescontoItemMFD)(char* item, char* ad, char* tipo, char* valor) {
    return Comando("AcrescimoDescontoItemMFD", {Txt(item), U(ad), U(tipo), Txt(valor)}, [] { return Erro::Nenhum; });
}
BEMA(AbreRelatorioGerencialMFD)(char* indice) {
    return Comando("AbreRelatorioGerencialMFD", {U(indice)}, [] { return M().AbreGerencial(); });
}
BEMA(NomeiaRelatorioGerencialMFD)(char* indice, char* nome) {
    return Comando("NomeiaRelatorioGerencialMFD", {U(indice), U(nome)}, [] { return Erro::Nenhum; });
}
BEMA(VerificaRelatorioGerencialMFD)(char* b) { return Consulta("VerificaRelatorioGerencialMFD", json::array(), {{b, ""}}); }
BEMA(EstornoNaoFiscalVinculadoMFD)(char* cpf, char* nome, char* endereco) {
    // Opens the same linked kind of document as AbreComprovanteNaoFiscalVinculado, so the same
    // function closes it.
    return Comando("EstornoNaoFiscalVinculadoMFD", {U(cpf), U(nome), U(endereco)}, [] { return M().AbreNaoFiscal(true); });
}
BEMA(EstornoNaoFiscalVinculadoPosteriorMFD)(char* forma, char* valor, char* cooCupom, char* cooComprovante, char* cpf,
                                            char* nome, char* endereco) {
    return Comando("EstornoNaoFiscalVinculadoPosteriorMFD",
                   {U(forma), Txt(valor), Txt(cooCupom), Txt(cooComprovante), U(cpf), U(nome), U(endereco)},
                   [] { return M().AbreNaoFiscal(true); });
}
BEMA(AcionaGuilhotinaMFD)(int modo) { return Comando("AcionaGuilhotinaMFD", {modo}, [] { return Erro::Nenhum; }); }
// The complete sale: 64 texts (code, reference, description, department, rate, unit, quantity
// kind, quantity decimals, quantity, value decimals, unit price, discount kind, surcharge,
// discount, rounding, NCM, CFOP, lot, CST, origin ... CSOSN); quantities and prices as decimal
// texts with the decimals given.
BEMA(VendeItemCompleto)(char* a1, char* a2, char* a3, char* a4, char* a5, char* a6, char* a7, char* a8, char* a9, char* a10, char* a11, char* a12, char* a13, char* a14, char* a15, char* a16, char* a17, char* a18, char* a19, char* a20, char* a21, char* a22, char* a23, char* a24, char* a25, char* a26, char* a27, char* a28, char* a29, char* a30, char* a31, char* a32, char* a33, char* a34, char* a35, char* a36, char* a37, char* a38, char* a39, char* a40, char* a41, char* a42, char* a43, char* a44, char* a45, char* a46, char* a47, char* a48, char* a49, char* a50, char* a51, char* a52, char* a53, char* a54, char* a55, char* a56, char* a57, char* a58, char* a59, char* a60, char* a61, char* a62, char* a63, char* a64) {
    // Gathered into an array so that one loop can journal them all. The parameter numbers are the
    // positions counted from 1, and the sale itself reads positions 1, 3, 5 and 8 to 11.
    char* a[64] = {a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29, a30, a31, a32, a33, a34, a35, a36, a37, a38, a39, a40, a41, a42, a43, a44, a45, a46, a47, a48, a49, a50, a51, a52, a53, a54, a55, a56, a57, a58, a59, a60, a61, a62, a63, a64};
    json j = json::array();
    for (char* x : a) j.push_back(U(x));
    return Comando("VendeItemCompleto", std::move(j), [=] {
        // Turns a decimal text into an integer with casas decimals: "1,5" with three gives 1500,
        // and "2" with two gives 200. Digits beyond casas are cut, so "1,239" with two gives 123.
        // What follows the separator must be digits.
        auto decimal = [](const std::string& t, int casas) {
            std::string d = t;
            const std::size_t v = d.find_first_of(",.");
            std::string inteiro = v == std::string::npos ? d : d.substr(0, v);
            std::string fracao = v == std::string::npos ? "" : d.substr(v + 1);
            // The lower limit of 0 matters because a negative count would turn into a huge size in
            // the conversion.
            fracao.resize(static_cast<std::size_t>(std::max(0, casas)), '0');
            long long r = emu::ParaInteiro(inteiro);
            for (int k = 0; k < casas; ++k) r = r * 10 + (fracao[static_cast<std::size_t>(k)] - '0');
            return r;
        };
        const int dq = static_cast<int>(emu::ParaInteiro(Txt(a8)));
        const int dv = static_cast<int>(emu::ParaInteiro(Txt(a10)));
        long long quantidade = decimal(Txt(a9), dq);
        // Brings the quantity to the thousandths the model takes; only one of the two loops runs.
        // "1,25" with two decimals is 125 and becomes 1250, while "1,2345" with four is 12345 and
        // becomes 1234.
        for (int k = dq; k < 3; ++k) quantidade *= 10;
        for (int k = 3; k < dq; ++k) quantidade /= 10;
        long long unitario = decimal(Txt(a11), dv);
        // The same for the price, in cents: "1,999" with three decimals is 1999 and becomes 199.
        // The extra digit is dropped here, whereas VendeItem rounds.
        for (int k = dv; k < 2; ++k) unitario *= 10;
        for (int k = 2; k < dv; ++k) unitario /= 10;
        return M().VendeItem(Txt(a1), Txt(a3), Aliquota(Txt(a5)), quantidade, unitario, 0);
    });
}
BEMA(DownloadMF)(char* arquivo) {
    return Comando("DownloadMF", {U(arquivo)}, [arquivo] {
        std::vector<std::string> l{"MF " + M().serie};
        // One line per reduction in the fiscal memory, such as "0012 01/02/2024"; with none, the
        // file has just its heading.
        for (const auto& r : M().memoriaFiscal) l.push_back(emu::Digitos(r.crz, 4) + " " + r.data);
        return Grava(Txt(arquivo), l) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
BEMA(DadosSintegraMFD)(char* data, char* arquivo) {
    return Comando("DadosSintegraMFD", {Txt(data), U(arquivo)}, [] { return Erro::Nenhum; });
}
