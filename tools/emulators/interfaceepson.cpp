// Stand-in for "InterfaceEpson.dll": the 58 functions named "EPSON_...", over the shared fiscal
// model. Every function answers 0 for success, else the error code of the refusal (a number),
// which the status query also gives at characters 17-20 and EPSON_Obter_Mensagem_Erro explains.
// Queries fill the driver's blank texts in place, up to their length. Scripts: "result" replaces
// the code (the model then does nothing; "status" then sets the error code the status gives),
// "answer" the text a query fills, "no_answer" leaves the buffers as given.
// Files: the readings and statutory files are written under the names the driver passes
// (Windows names through the drive root), with the endings the real library adds ("_SIN.TXT",
// "_CTP.txt", "_ESP.TXT").
// Linked a second time without EPSON_Fiscal_Pagamento (CMakeLists.txt, SEM).
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "arquivos.h"
#include "emulador.h"

namespace {

using emu::Erro;
using nlohmann::json;

// What the driver remembers besides the fiscal model. It lives as long as the process.
struct Epson {
    std::string erro = "0000";         // error code of the last command
    std::string horaReducao = "000000";
    int coo = 0;                       // COO of the last document for the last-document query
};

Epson& EP() {
    static Epson e;
    return e;
}

emu::ModeloFiscal& M() { return emu::Emulador::Instancia().modelo; }
emu::Emulador& E() { return emu::Emulador::Instancia(); }

// The driver may pass null for any text; from here on null and empty are the same.
std::string Txt(const char* s) { return s ? s : ""; }
// For journal arguments that may hold accents: the driver's texts are Windows-1252 and the JSON
// needs UTF-8. The model itself gets the raw text through Txt.
std::string U(const char* s) { return emu::Utf8(Txt(s)); }

// Holds a text for every code that Codigo can return. A code added there needs an entry here too,
// or EPSON_Obter_Mensagem_Erro calls it unknown.
const std::map<std::string, std::string>& Mensagens() {
    static const std::map<std::string, std::string> m = {
        {"0000", "Resultado sem erro"},
        {"0101", "Comando invalido para o estado atual."},
        {"0102", "Comando invalido para o documento atual."},
        {"0203", "Cupom fiscal nao esta aberto."},
        {"0205", "Pagamento nao cobre o total do cupom."},
        {"0206", "Cupom ja totalizado."},
        {"0207", "Cupom sem itens."},
        {"0208", "Item inexistente ou ja cancelado."},
        {"0209", "Valor invalido."},
        {"020A", "Aliquota nao programada."},
        {"0301", "Reducao Z pendente."},
        {"0302", "Jornada fiscal encerrada."},
        {"0303", "Reducao Z ja emitida."},
        {"0401", "Impressora sem papel."},
        {"0402", "Comprovante nao fiscal nao esta aberto."},
        {"0403", "Forma de pagamento invalida."},
        {"0404", "Horario de verao ja programado."},
    };
    return m;
}

// The switch has no default, so a compiler can warn when a new Erro value is not handled; such a
// value would get "0101", the refusal for a wrong state.
std::string Codigo(Erro e) {
    switch (e) {
    case Erro::Nenhum: return "0000";
    case Erro::ComandoNaoPermitido: return "0101";
    case Erro::DocumentoAberto: return "0102";
    case Erro::CupomNaoAberto: return "0203";
    case Erro::CupomNaoTotalizado: return "0205";
    case Erro::CupomTotalizado: return "0206";
    case Erro::SemItens: return "0207";
    case Erro::ItemInexistente: return "0208";
    case Erro::ValorInvalido: return "0209";
    case Erro::AliquotaInvalida: return "020A";
    case Erro::ZPendente: return "0301";
    case Erro::DiaEncerrado: return "0302";
    case Erro::JaFezReducao: return "0303";
    case Erro::SemPapel: return "0401";
    case Erro::NaoFiscalNaoAberto: return "0402";
    case Erro::TotalizadorInvalido: return "0403";
    case Erro::HorarioVeraoIgual: return "0404";
    }
    return "0101";
}

// The codes are hexadecimal text: "0203" gives 515 and "020A" gives 522. Text that is no number,
// or is too large, gives 1, so that a refusal never turns into 0, which means success.
int Numero(const std::string& codigo) {
    try {
        return std::stoi(codigo, nullptr, 16);
    } catch (...) {
        return 1;
    }
}

// One command: the model runs it unless a script gives the code.
template <class F>
int Comando(const char* fn, json argumentos, F executa) {
    auto& e = E();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    int r;
    // With a scripted result executa is not called, so the model stays as it was. Without a
    // scripted status the error code follows the result: "0000" for 0, otherwise "0101".
    if (s && s->resultado) {
        r = static_cast<int>(*s->resultado);
        EP().erro = s->status ? *s->status : r == 0 ? "0000" : "0101";
    } else {
        // The text code is stored for the status query and the number is returned. An invalid
        // rate, for example, stores "020A" and returns 522; a success resets the stored code to
        // "0000".
        EP().erro = Codigo(executa());
        r = EP().erro == "0000" ? 0 : Numero(EP().erro);
    }
    // Comes after the model has run, because Registra also saves the state file, which then
    // includes the effect of this command.
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// The length of the text already in the buffer is its capacity, so the caller has to fill it with
// blanks first; an empty buffer receives nothing. In ten blanks "000123" fills six places and gets
// a terminator at index 6. A longer value is cut, and the buffer's own terminator stays in place.
void Preenche(char* buffer, const std::string& valor) {
    if (!buffer) return;
    const std::size_t cabe = std::strlen(buffer);
    const std::size_t n = std::min(cabe, valor.size());
    std::memcpy(buffer, valor.data(), n);
    if (n < cabe) buffer[n] = '\0';
}

// A query filling one text in place; the journal holds the inputs, then the value filled.
int Consulta(const char* fn, json argumentos, char* buffer, std::string valor) {
    // Consulta never runs a model command; the value is worked out by the caller beforehand, and a
    // script can replace it.
    auto& e = E();
    const int n = e.Chamada(fn);
    const emu::Roteiro* s = e.Roteirizado(fn, n);
    if (s && s->resposta) valor = *s->resposta;
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : 0;
    // Nothing is written for "no_answer" or for a scripted result other than 0: the blanks the
    // caller put there remain.
    if (!(s && s->semResposta) && r == 0) Preenche(buffer, valor);
    // The stored error code changes only on a scripted refusal. A query that succeeds leaves it
    // alone, so the status query can still tell why the previous command was refused.
    if (s && s->resultado && r != 0) EP().erro = s->status ? *s->status : "0101";
    // The journal gets the whole value, even when the buffer was too short for it or was left as
    // given.
    argumentos.push_back(emu::Utf8(valor));
    e.Registra(fn, std::move(argumentos), r);
    return r;
}

// Epson digits with implied decimals to cents.
long long Centavos(const char* texto, int casas) {
    // Brings any number of decimals to two. "12" with 0 decimals is multiplied by 100 and gives
    // 1200; "12345" with 3 decimals is 12.345 and gives 1235.
    const long long v = emu::ParaInteiro(Txt(texto));
    if (casas == 2) return v;
    if (casas < 2) {
        long long f = 1;
        for (int i = casas; i < 2; ++i) f *= 10;
        return v * f;
    }
    long long d = 1;
    for (int i = 2; i < casas; ++i) d *= 10;
    // Adding half the divisor rounds half up for positive amounts: (12345 + 5) / 10 is 1235, where
    // plain division would give 1234.
    return (v + d / 2) / d;
}

// Quantities go to thousandths, and at most one of the two loops runs. "2" with 0 decimals gives
// 2000; "12345" with 4 decimals gives 1234, since extra digits are cut off and not rounded as in
// Centavos.
long long Milesimos(const char* texto, int casas) {
    long long v = emu::ParaInteiro(Txt(texto));
    for (int i = casas; i < 3; ++i) v *= 10;
    for (int i = 3; i < casas; ++i) v /= 10;
    return v;
}

// "Ta" is the first ICMS rate, "Sa" the first ISS rate; "F", "I", "N" and the ISS "FS", "IS",
// "NS" go to their totals.
std::string Aliquota(const std::string& a) {
    // Turns the driver's rate code into the model's totalizer code. An empty answer means the rate
    // does not exist, and the sale is then refused.
    if (a == "F" || a == "I" || a == "N") return a;
    if (a == "FS" || a == "IS" || a == "NS") return a.substr(0, 1);
    if (a.size() == 2 && (a[0] == 'T' || a[0] == 'S') && a[1] >= 'a' && a[1] <= 'z') {
        // The letter is a position among the rates of the same kind. "Tb" gives n = 2: rates of
        // the other kind are skipped without counting down, and the second "T" rate brings n to 0.
        int n = a[1] - 'a' + 1;
        for (const auto& x : M().aliquotas)
            if (x.codigo[0] == a[0] && --n == 0) return x.codigo;
    }
    return "";
}

// "05/03/2024" becomes "05032024". Only the length is checked; any text that is not ten characters
// long, an empty date included, becomes eight zeros.
std::string Data8(const std::string& ddmmyyyy) {
    return ddmmyyyy.size() == 10 ? ddmmyyyy.substr(0, 2) + ddmmyyyy.substr(3, 2) + ddmmyyyy.substr(6, 4)
                                 : std::string("00000000");
}

// Fixes the width both ways: a short text is padded with blanks, a long one is cut. The
// fixed-position answers below rely on this, or later fields would shift.
std::string Espacos(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

bool Grava(const std::string& nome, const std::vector<std::string>& linhas) {
    // With an error_code the directory call does not throw. Its outcome is not looked at, because
    // a missing directory makes the write below fail, and that result is the one returned.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(emu::CaminhoArquivo(nome)).parent_path(), ec);
    return emu::GravaLinhas(nome, linhas);
}

// Gives nullptr when no reduction in the fiscal memory has that number, which TotalJornada takes
// as a request for the day in progress.
const emu::RegistroMF* Reducao(int crz) {
    for (const auto& r : M().memoriaFiscal)
        if (r.crz == crz) return &r;
    return nullptr;
}

std::string Campo13(long long v) { return emu::Digitos(v, 13); }

// Day totals, 602 characters: "T" the ICMS view, "S" the ISS view (layout of the driver's reading).
std::string TotalJornada(char visao, int crz) {
    const emu::RegistroMF* r = Reducao(crz);
    // A total that was never touched has no entry in the map and counts as 0. find() is used
    // because operator[] would add an entry to the model.
    auto total = [&](const std::string& k) -> long long {
        const auto& t = r ? r->totais : M().totaisDia;
        const auto it = t.find(k);
        return it == t.end() ? 0 : it->second;
    };
    std::string d(602, ' ');
    // Positions count from 1, as in the layout, hence the -1. Each value replaces as many
    // characters as it has, so the text stays 602 long.
    auto poe = [&](std::size_t posicao, const std::string& v) { d.replace(posicao - 1, v.size(), v); };
    const long long cancelamentos = r ? r->cancelamentosCent : M().cancelamentosDiaCent;
    const long long descontos = r ? r->descontosCent : M().descontosDiaCent;
    const long long acrescimos = r ? r->acrescimosCent : M().acrescimosDiaCent;
    poe(1, std::string(1, visao));
    poe(31, Campo13(total("F")));
    poe(44, Campo13(total("I")));
    poe(57, Campo13(total("N")));
    poe(70, Campo13(0));
    poe(83, Campo13(0));
    poe(96, Campo13(0));
    poe(109, Campo13(cancelamentos));
    poe(122, Campo13(0));
    // The day's non-fiscal receipts appear in the ISS view only; the ICMS view shows zeros at
    // position 135.
    long long naoFiscais = 0;
    for (const auto& [k, v] : M().naoFiscaisDia) naoFiscais += v;
    poe(135, Campo13(visao == 'S' ? naoFiscais : 0));
    poe(148, Campo13(descontos));
    poe(161, Campo13(0));
    poe(174, Campo13(0));
    poe(187, Campo13(acrescimos));
    poe(200, Campo13(0));
    poe(213, Campo13(0));
    // Seventeen digits fill positions 279 to 295; the rate totals start at 300.
    poe(279, emu::Digitos(r ? r->grandeTotalCent : M().grandeTotalCent, 17));
    std::size_t p = 300;
    for (const auto& a : M().aliquotas) {
        // Rates of the other view are passed over without moving p, so those shown take
        // consecutive slots.
        if (a.codigo[0] != visao) continue;
        // Each slot is 13 digits followed by 4 blanks. The eighteenth starts at 589 and ends at
        // 601; a nineteenth would start at 606, past the end, where replace() would throw.
        if (p + 13 > 603) break;
        poe(p, Campo13(total(a.codigo)));
        p += 17;
    }
    return d;
}

} // namespace

// Gives each function its exported C name: EPSON(Obter_GT) declares EPSON_Obter_GT, and the
// parameter list follows in a second pair of parentheses.
#define EPSON(nome) EMU_EXPORT int EPSON_##nome

// There is no port behind this: the arguments are journaled and the call succeeds unless a script
// says otherwise. The same holds for the other commands whose lambda just returns Erro::Nenhum.
EPSON(Serial_Abrir_Porta)(int velocidade, int porta) {
    return Comando("EPSON_Serial_Abrir_Porta", {velocidade, porta}, [] { return Erro::Nenhum; });
}
EPSON(Serial_Abrir_PortaEX)(int porta) {
    return Comando("EPSON_Serial_Abrir_PortaEX", {porta}, [] { return Erro::Nenhum; });
}
EPSON(Serial_Fechar_Porta)() { return Comando("EPSON_Serial_Fechar_Porta", json::array(), [] { return Erro::Nenhum; }); }
// The customer's data goes to the journal only; the model opens the receipt without it.
EPSON(Fiscal_Abrir_Cupom)(char* cpf, char* nome, char* e1, char* e2, int posicao) {
    return Comando("EPSON_Fiscal_Abrir_Cupom", {U(cpf), U(nome), U(e1), U(e2), posicao}, [] { return M().AbreCupom(); });
}
EPSON(Fiscal_Vender_Item)(char* codigo, char* descricao, char* quantidade, int casasQ, char* unidade, char* unitario,
                          int casasP, char* aliquota, int linhas) {
    json a = {U(codigo), U(descricao), Txt(quantidade), casasQ, U(unidade), Txt(unitario), casasP, Txt(aliquota), linhas};
    // Capturing the raw pointers is enough, because Comando calls the lambda before it returns,
    // while the driver's texts are still there.
    return Comando("EPSON_Fiscal_Vender_Item", std::move(a), [=] {
        // The rate is resolved first, so an unknown one is refused as "020A" before the model sees
        // the item.
        const std::string codigoTotal = Aliquota(Txt(aliquota));
        if (codigoTotal.empty()) return Erro::AliquotaInvalida;
        return M().VendeItem(Txt(codigo), Txt(descricao), codigoTotal, Milesimos(quantidade, casasQ),
                             Centavos(unitario, casasP), 0);
    });
}
EPSON(Fiscal_Pagamento)(char* forma, char* valor, int casas, char* d1, char* d2) {
    return Comando("EPSON_Fiscal_Pagamento", {U(forma), Txt(valor), casas, U(d1), U(d2)},
                   [=] { return M().Paga(Txt(forma), Centavos(valor, casas)); });
}
EPSON(Fiscal_Desconto_Acrescimo_Item)(char* valor, int casas, int desconto, int percentual) {
    return Comando("EPSON_Fiscal_Desconto_Acrescimo_Item", {Txt(valor), casas, desconto, percentual}, [=] {
        const long long v = Centavos(valor, casas);
        // A zero value, or a call with desconto 0, answers success without touching the item.
        if (v == 0 || !desconto) return Erro::Nenhum;
        return M().DescontoItem(v);
    });
}
EPSON(Fiscal_Desconto_Acrescimo_Subtotal)(char* valor, int casas, int desconto, int percentual) {
    return Comando("EPSON_Fiscal_Desconto_Acrescimo_Subtotal", {Txt(valor), casas, desconto, percentual}, [=] {
        const long long v = Centavos(valor, casas);
        // One signed amount serves both cases: a discount of 500 cents goes in as -500, a
        // surcharge as 500.
        return M().AjustaSubtotal(desconto ? -v : v);
    });
}
EPSON(Fiscal_Fechar_Cupom)(int corta, int adicional) {
    return Comando("EPSON_Fiscal_Fechar_Cupom", {corta, adicional}, [] {
        const Erro e = M().FechaCupom({});
        // Kept only when the closing succeeded, so a refused one does not replace the number of
        // the last closed receipt.
        if (e == Erro::Nenhum) EP().coo = M().coo;
        return e;
    });
}
EPSON(Fiscal_Imprimir_Mensagem)(char* l1, char* l2, char* l3, char* l4, char* l5, char* l6, char* l7, char* l8) {
    // The eight lines are only journaled. The command checks that a fiscal receipt is open and
    // otherwise refuses with "0203".
    return Comando("EPSON_Fiscal_Imprimir_Mensagem", {U(l1), U(l2), U(l3), U(l4), U(l5), U(l6), U(l7), U(l8)},
                   [] { return M().documento == emu::Documento::Cupom ? Erro::Nenhum : Erro::CupomNaoAberto; });
}
EPSON(Fiscal_Cancelar_Item)(char* item) {
    // The item number arrives as text, possibly with leading zeros: "003" cancels item 3.
    return Comando("EPSON_Fiscal_Cancelar_Item", {Txt(item)},
                   [item] { return M().CancelaItem(static_cast<int>(emu::ParaInteiro(Txt(item)))); });
}
EPSON(Fiscal_Cancelar_Cupom)() { return Comando("EPSON_Fiscal_Cancelar_Cupom", json::array(), [] { return M().CancelaCupom(); }); }
EPSON(Fiscal_Cancelar_CupomEX)() {
    return Comando("EPSON_Fiscal_Cancelar_CupomEX", json::array(), [] {
        // Differs from the plain cancel by a check of its own: with no receipt open and a last
        // document other than "CF", the command is refused as "0101" and the model is not asked.
        if (M().ultimoDocumento != "CF" && M().documento != emu::Documento::Cupom) return Erro::ComandoNaoPermitido;
        return M().CancelaCupom();
    });
}
EPSON(Obter_Contadores)(char* b) {
    auto& m = M();
    // The counters and the fixed zeros take 48 characters; blanks fill the rest up to 84. Each
    // width matters, because the reader finds a counter by its position alone.
    std::string c = emu::Digitos(m.coo, 6) + emu::Digitos(m.crz, 6) + "00" + emu::Digitos(m.cro, 4) +
                    emu::Digitos(m.gnf, 6) + emu::Digitos(m.cdc, 6) + "000000" + emu::Digitos(m.grg, 6) +
                    emu::Digitos(m.ccf, 6);
    return Consulta("EPSON_Obter_Contadores", json::array(), b, Espacos(c, 84));
}
EPSON(Obter_Numero_ECF_Loja)(char* b) {
    return Consulta("EPSON_Obter_Numero_ECF_Loja", json::array(), b, Espacos(emu::Digitos(M().numeroEcf, 3) + "0001", 7));
}
EPSON(Obter_Dados_Impressora)(char* b) {
    // Serial number at 1-20, model at 21-100, firmware at 101-108. Longer values are cut, so the
    // fields after them stay in place.
    std::string d = Espacos(M().serie, 20) + Espacos(M().modelo, 80) + Espacos(M().firmware, 8);
    return Consulta("EPSON_Obter_Dados_Impressora", json::array(), b, d);
}
EPSON(Obter_Dados_Jornada)(char* b) {
    auto& m = M();
    const std::string hoje = m.DataHora("%d/%m/%Y");
    // With no movement date the day has not been opened, and today's date stands in.
    const std::string movimento = m.dataMovimento.empty() ? hoje : m.dataMovimento;
    // The last reduction Z, or nullptr on a printer that has made none; its date and document
    // number then read as zeros.
    const emu::RegistroMF* r = m.memoriaFiscal.empty() ? nullptr : &m.memoriaFiscal.back();
    std::string d = Data8(movimento) + "000000" + (r ? Data8(r->data) : std::string(8, '0')) + EP().horaReducao +
                    emu::Digitos(r ? r->coo : 0, 6);
    // The fields so far take 34 characters. Zeros fill up to 65, so that the pending flag lands at
    // character 66, followed by one blank.
    d.resize(65, '0');
    // A day left open past its date has its reduction Z pending.
    const bool pendente = !m.dataMovimento.empty() && !m.diaEncerrado && Data8(m.dataMovimento) != Data8(hoje);
    d += pendente ? "1" : "0";
    d += " ";
    return Consulta("EPSON_Obter_Dados_Jornada", json::array(), b, d);
}
EPSON(Obter_Hora_Relogio)(char* b) {
    // Fourteen digits without separators, ddmmyyyyhhmmss: 14:30:15 on 5 March 2024 reads
    // "05032024143015".
    return Consulta("EPSON_Obter_Hora_Relogio", json::array(), b, M().DataHora("%d%m%Y%H%M%S"));
}
EPSON(Obter_Estado_Impressora)(char* b) {
    // Eight zeros, then the drawer flag at character 9, then filler up to 16, which puts the last
    // error code at 17-20. Consulta leaves that code alone on success, so asking twice gives the
    // same answer.
    std::string d = "00000000" + std::string(M().gavetaAberta ? "1000" : "0000") + "0000" + EP().erro;
    return Consulta("EPSON_Obter_Estado_Impressora", json::array(), b, d);
}
EPSON(Obter_Estado_Cupom)(char* b) {
    const auto doc = M().documento;
    // Only a fiscal receipt is "01"; any other open document, whatever its kind, is "02".
    const std::string estado = doc == emu::Documento::Nenhum ? "00" : doc == emu::Documento::Cupom ? "01" : "02";
    return Consulta("EPSON_Obter_Estado_Cupom", json::array(), b, Espacos(estado, 58));
}
EPSON(Obter_Informacao_Ultimo_Documento)(char* b) {
    // Uses the date and time of the last recorded document, or the printer's clock when there is
    // none.
    const std::string quando = M().mfd.empty() ? M().DataHora("%d/%m/%Y %H:%M:%S") : M().mfd.back().dataHora;
    // "05/03/2024 14:30:15" gives "05032024" and "143015". A text too short to hold a time gives
    // six zeros, which keeps the document number at character 17.
    std::string d = "00" + Data8(quando.substr(0, 10)) +
                    (quando.size() >= 19 ? quando.substr(11, 2) + quando.substr(14, 2) + quando.substr(17, 2) : "000000") +
                    emu::Digitos(M().coo, 6);
    return Consulta("EPSON_Obter_Informacao_Ultimo_Documento", json::array(), b, Espacos(d, 32));
}
EPSON(NaoFiscal_Cancelar_Comprovante)() {
    // Cancelling goes through the same model call as closing, so for the model both simply end the
    // open non-fiscal document.
    return Comando("EPSON_NaoFiscal_Cancelar_Comprovante", json::array(), [] { return M().FechaNaoFiscal(); });
}
EPSON(NaoFiscal_Cancelar_ComprovanteEX)() {
    return Comando("EPSON_NaoFiscal_Cancelar_ComprovanteEX", json::array(), [] { return M().FechaNaoFiscal(); });
}
EPSON(NaoFiscal_Abrir_Relatorio_Gerencial)(char* relatorio) {
    return Comando("EPSON_NaoFiscal_Abrir_Relatorio_Gerencial", {U(relatorio)}, [] { return M().AbreGerencial(); });
}
EPSON(NaoFiscal_Fechar_Relatorio_Gerencial)(int corta) {
    return Comando("EPSON_NaoFiscal_Fechar_Relatorio_Gerencial", {corta}, [] { return M().FechaNaoFiscal(); });
}
namespace {
// Runs a whole cash movement as one command: open, register, close. It stops at the first error
// and returns it.
Erro Movimento(const char* totalizador, long long valor, bool saida) {
    auto& m = M();
    if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return e;
    if (Erro e = m.RegistraNaoFiscal(totalizador, valor, saida); e != Erro::Nenhum) {
        // The document is already open here. Without this close it would stay open after the
        // refusal; the error returned is still that of the registration.
        m.FechaNaoFiscal();
        return e;
    }
    return m.FechaNaoFiscal();
}
} // namespace
EPSON(NaoFiscal_Sangria)(char* valor, int casas) {
    // "SA" is the totalizer for money leaving the drawer, marked by true; the cash fund below uses
    // "SU" with false.
    return Comando("EPSON_NaoFiscal_Sangria", {Txt(valor), casas}, [=] { return Movimento("SA", Centavos(valor, casas), true); });
}
EPSON(NaoFiscal_Fundo_Troco)(char* valor, int casas) {
    return Comando("EPSON_NaoFiscal_Fundo_Troco", {Txt(valor), casas},
                   [=] { return Movimento("SU", Centavos(valor, casas), false); });
}
EPSON(NaoFiscal_Abrir_Comprovante)(char* a, char* b, char* c, char* d, int posicao) {
    return Comando("EPSON_NaoFiscal_Abrir_Comprovante", {U(a), U(b), U(c), U(d), posicao}, [] {
        // An unlinked voucher: the totalised receipt or the plain text.
        return M().AbreNaoFiscal(false);
    });
}
EPSON(NaoFiscal_Vender_Item)(char* totalizador, char* valor, int casas) {
    // The totalizer goes to the model as received, and its refusal comes back as the error code.
    return Comando("EPSON_NaoFiscal_Vender_Item", {U(totalizador), Txt(valor), casas},
                   [=] { return M().RegistraNaoFiscal(Txt(totalizador), Centavos(valor, casas), false); });
}
EPSON(NaoFiscal_Pagamento)(char* forma, char* valor, int casas, char* d1, char* d2) {
    return Comando("EPSON_NaoFiscal_Pagamento", {U(forma), Txt(valor), casas, U(d1), U(d2)},
                   [=] { return M().PagaNaoFiscal(Txt(forma), Centavos(valor, casas)); });
}
EPSON(NaoFiscal_Imprimir_Linha)(char* linha) {
    return Comando("EPSON_NaoFiscal_Imprimir_Linha", {U(linha)}, [linha] { return M().LinhaNaoFiscal(Txt(linha)); });
}
EPSON(NaoFiscal_Imprimir_LinhaEX)(char* texto) {
    return Comando("EPSON_NaoFiscal_Imprimir_LinhaEX", {U(texto)}, [texto] { return M().LinhaNaoFiscal(Txt(texto)); });
}
EPSON(Impressora_Cortar_Papel)() { return Comando("EPSON_Impressora_Cortar_Papel", json::array(), [] { return Erro::Nenhum; }); }
EPSON(NaoFiscal_Fechar_Comprovante)(int corta) {
    return Comando("EPSON_NaoFiscal_Fechar_Comprovante", {corta}, [] { return M().FechaNaoFiscal(); });
}
EPSON(NaoFiscal_Abrir_CCD)(char* forma, char* valor, int casas, char* parcelas) {
    // true asks for a linked voucher, unlike Abrir_Comprovante. The payment form, value and
    // instalments are only journaled.
    return Comando("EPSON_NaoFiscal_Abrir_CCD", {U(forma), Txt(valor), casas, Txt(parcelas)},
                   [] { return M().AbreNaoFiscal(true); });
}
EPSON(NaoFiscal_Fechar_CCD)(int corta) {
    return Comando("EPSON_NaoFiscal_Fechar_CCD", {corta}, [] { return M().FechaNaoFiscal(); });
}
EPSON(RelatorioFiscal_LeituraX)() { return Comando("EPSON_RelatorioFiscal_LeituraX", json::array(), [] { return M().LeituraX(); }); }
EPSON(RelatorioFiscal_RZ)(char* data, char* hora, int modo, char* resposta) {
    return Comando("EPSON_RelatorioFiscal_RZ", {Txt(data), Txt(hora), modo}, [resposta] {
        const Erro e = M().ReducaoZ();
        if (e == Erro::Nenhum) {
            // The time is remembered here, on success only, because EPSON_Obter_Dados_Jornada
            // reports it next to the date of the last reduction.
            EP().horaReducao = M().DataHora("%H%M%S");
            // The counter is read after the reduction has run. The caller must pass at least six
            // blanks, or the number is cut.
            Preenche(resposta, emu::Digitos(M().crz, 6));
        }
        return e;
    });
}
EPSON(RelatorioFiscal_Leitura_MF)(char* inicio, char* fim, int tipo, char* buffer, char* arquivo, int* tamanho,
                                  int tamanhoBuffer) {
    return Comando("EPSON_RelatorioFiscal_Leitura_MF", {Txt(inicio), Txt(fim), tipo, U(arquivo), tamanhoBuffer},
                   [=] {
                       // An empty file name means the reading goes to the printer: the model is
                       // told so, and no file is written.
                       const bool imprime = Txt(arquivo).empty();
                       std::vector<std::string> l = M().LeituraMemoriaFiscal(1, 9999, imprime);
                       // The readings of the day the basic software was recorded end with the
                       // installation line before the currency line.
                       if (tipo == 19) {
                           l.push_back("SB       " + M().DataHora("%d/%m/%Y") + " 08:00:00");
                           l.push_back("MOEDA: REAL");
                       }
                       // The reading is not handed back through the buffer, so its reported size
                       // is 0.
                       if (tamanho) *tamanho = 0;
                       (void)buffer;
                       if (imprime) return Erro::Nenhum;
                       return Grava(Txt(arquivo), l) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
                   });
}
EPSON(RelatorioFiscal_Abrir_Dia)() { return Comando("EPSON_RelatorioFiscal_Abrir_Dia", json::array(), [] { return Erro::Nenhum; }); }
EPSON(Config_Horario_Verao)() {
    // The command has no argument, so it works as a switch: it asks the model for the opposite of
    // the present setting.
    return Comando("EPSON_Config_Horario_Verao", json::array(), [] { return M().HorarioVerao(!M().horarioVerao); });
}
EPSON(Config_Forma_Pagamento)(int vinculado, char* numero, char* descricao) {
    return Comando("EPSON_Config_Forma_Pagamento", {vinculado, Txt(numero), U(descricao)}, [] { return Erro::Nenhum; });
}
EPSON(Impressora_Abrir_Gaveta)() {
    return Comando("EPSON_Impressora_Abrir_Gaveta", json::array(), [] {
        M().AbreGaveta();
        return Erro::Nenhum;
    });
}
EPSON(Gaveta_Obter_Estado)(int* estado) {
    // The drawer state goes out through the pointer, 1 for open; the return value remains the
    // error code.
    if (estado) *estado = M().gavetaAberta ? 1 : 0;
    return Comando("EPSON_Gaveta_Obter_Estado", json::array(), [] { return Erro::Nenhum; });
}
// The user's data of the last Config_Dados_Sintegra (razão, endereço, número, complemento, bairro,
// cidade, CEP, UF, telefone, fax, contato).
namespace {
// Written by EPSON_Config_Dados_Sintegra and read when the "_SIN.TXT" file is made. Until the
// first configuration it holds the defaults.
emu::DadosSintegra& DadosSintegraEpson() {
    static emu::DadosSintegra d;
    return d;
}
} // namespace
EPSON(Obter_Dados_MF_MFD)(char* inicio, char* fim, int faixa, int formato, int tipo, int registros, char* arquivo) {
    return Comando("EPSON_Obter_Dados_MF_MFD", {Txt(inicio), Txt(fim), faixa, formato, tipo, registros, U(arquivo)}, [=] {
        const std::string base = Txt(arquivo);
        std::string sufixo = "_CTP.txt";
        // The order of the two tests decides: with registros 127 and formato 97 the second
        // overrides the first, and the file gets "_ESP.TXT".
        if (registros == 127 || registros == 1) sufixo = "_SIN.TXT";
        if (formato == 97) sufixo = "_ESP.TXT";
        if (sufixo == "_SIN.TXT") {
            // The period's dates as ddmmyyyy; the Sintegra registers of the shared printer.
            auto data = [](const std::string& d) {
                // "05032024" becomes "05/03/2024"; a text shorter than eight characters is passed
                // on unchanged.
                return d.size() >= 8 ? d.substr(0, 2) + "/" + d.substr(2, 2) + "/" + d.substr(4, 4) : d;
            };
            return Grava(base + sufixo, M().Sintegra(data(Txt(inicio)), data(Txt(fim)), DadosSintegraEpson()))
                       ? Erro::Nenhum
                       : Erro::ComandoNaoPermitido;
        }
        // The other two endings share simple contents: one "10" line with the serial number and
        // the period, one "60A" line per reduction in the fiscal memory, and one "E14" line per
        // recorded document.
        std::vector<std::string> l{"10" + M().serie + Txt(inicio) + Txt(fim)};
        for (const auto& r : M().memoriaFiscal) l.push_back("60A" + r.data + emu::Digitos(r.grandeTotalCent, 14));
        for (const auto& d : M().mfd) l.push_back("E14" + emu::Digitos(d.coo, 6) + d.tipo);
        return Grava(base + sufixo, l) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
EPSON(Sys_Log)(char* caminho, int nivel) {
    return Comando("EPSON_Sys_Log", {U(caminho), nivel}, [] { return Erro::Nenhum; });
}
EPSON(Config_Dados_Sintegra)(char* a, char* b, char* c, char* d, char* e, char* f, char* g, char* h, char* i, char* j,
                             char* k) {
    return Comando("EPSON_Config_Dados_Sintegra", {U(a), U(b), U(c), U(d), U(e), U(f), U(g), U(h), U(i), U(j), U(k)},
                   [=] {
                       // The members are not in the order of the parameters, and all of them are
                       // texts, so two swapped entries would still compile. The texts are copied,
                       // which lets the driver reuse its buffers after the call.
                       DadosSintegraEpson() = {Txt(a), Txt(f), Txt(h), Txt(j), Txt(b), Txt(c),
                                               Txt(d), Txt(e), Txt(g), Txt(k), Txt(i)};
                       return Erro::Nenhum;
                   });
}
EPSON(Obter_Mensagem_Erro)(char* codigo, char* mensagem) {
    const auto& m = Mensagens();
    const auto it = m.find(Txt(codigo));
    // The lookup needs the four-character form given by the status query, such as "0205". Any
    // other text, including an empty one, gets the unknown-error message with the code repeated.
    const std::string texto = it == m.end() ? "Erro desconhecido " + Txt(codigo) : it->second;
    return Consulta("EPSON_Obter_Mensagem_Erro", {Txt(codigo)}, mensagem, Espacos(texto, 100));
}
EPSON(Obter_Total_JornadaEX)(char* visao, int crz, char* totais) {
    const std::string v = Txt(visao);
    // Only the first letter of visao counts, and an empty one is read as "T"; the journal keeps
    // what was actually passed.
    return Consulta("EPSON_Obter_Total_JornadaEX", {v, crz}, totais, TotalJornada(v.empty() ? 'T' : v[0], crz));
}
EPSON(Obter_Tabela_Aliquotas)(char* b) {
    std::string d;
    // Two passes put the ICMS rates before the ISS ones, whatever their order in the model. Within
    // each kind the model's order is kept, the same order in which Aliquota counts "Ta", "Tb" and
    // so on.
    for (const auto& a : M().aliquotas)
        if (a.codigo[0] == 'T') d += Espacos(std::string("T ") + emu::Digitos(a.centesimos, 4), 23);
    for (const auto& a : M().aliquotas)
        if (a.codigo[0] == 'S') d += Espacos(std::string("S ") + emu::Digitos(a.centesimos, 4), 23);
    // Each entry is 23 characters: a rate held as 1800 reads "T 1800" plus 17 blanks. The width of
    // 553 has room for 24 entries, and anything beyond is cut.
    return Consulta("EPSON_Obter_Tabela_Aliquotas", json::array(), b, Espacos(d, 553));
}
EPSON(Obter_Dados_Ultima_RZ)(char* b) {
    const emu::RegistroMF* r = M().memoriaFiscal.empty() ? nullptr : &M().memoriaFiscal.back();
    // Zeros stand in for the figures of the reduction. What matters is the length, which puts the
    // date at characters 1160-1167, with one blank after it.
    std::string d(1159, '0');
    d += r ? Data8(r->data) : std::string(8, '0');
    d += " ";
    return Consulta("EPSON_Obter_Dados_Ultima_RZ", json::array(), b, d);
}
EPSON(Obter_GT)(char* b) { return Consulta("EPSON_Obter_GT", json::array(), b, emu::Digitos(M().grandeTotalCent, 18)); }
EPSON(Config_Relatorio_Gerencial)(char* descricao) {
    return Comando("EPSON_Config_Relatorio_Gerencial", {U(descricao)}, [] { return Erro::Nenhum; });
}
EPSON(Obter_Tabela_Relatorios_Gerenciais)(char* b) {
    // The empty value makes Preenche put a terminator at the first place, so the caller reads an
    // empty table and not its own blanks.
    return Consulta("EPSON_Obter_Tabela_Relatorios_Gerenciais", json::array(), b, "");
}
EPSON(RelatorioFiscal_Abrir_Jornada)() {
    return Comando("EPSON_RelatorioFiscal_Abrir_Jornada", json::array(), [] { return Erro::Nenhum; });
}
EPSON(Obter_Arquivos_Binarios)(char* inicio, char* fim, int faixa, char* usuario, char* arquivo) {
    return Comando("EPSON_Obter_Arquivos_Binarios", {Txt(inicio), Txt(fim), faixa, U(usuario), U(arquivo)}, [=] {
        // Writes a single text line with the serial number and the period, enough for a caller
        // that checks that the file exists.
        return Grava(Txt(arquivo), {"MFD " + M().serie + " " + Txt(inicio) + " " + Txt(fim)}) ? Erro::Nenhum
                                                                                              : Erro::ComandoNaoPermitido;
    });
}
EPSON(Obter_Arquivo_Binario_MF)(char* arquivo) {
    return Comando("EPSON_Obter_Arquivo_Binario_MF", {U(arquivo)}, [=] {
        return Grava(Txt(arquivo), {"MF " + M().serie}) ? Erro::Nenhum : Erro::ComandoNaoPermitido;
    });
}
EPSON(Obter_Arredonda_Trunca_Fabricacao)(char* arredonda, char* fabricacao) {
    // Does by hand what Consulta does, because two buffers are filled here, each with a single
    // character.
    auto& e = E();
    const int n = e.Chamada("EPSON_Obter_Arredonda_Trunca_Fabricacao");
    const emu::Roteiro* s = e.Roteirizado("EPSON_Obter_Arredonda_Trunca_Fabricacao", n);
    const std::string valor = s && s->resposta ? *s->resposta : "S";
    const int r = s && s->resultado ? static_cast<int>(*s->resultado) : 0;
    // Only the first character is written, with no terminator and no check of the buffer's length.
    // A scripted empty answer leaves the buffer as given.
    if (r == 0 && arredonda && !valor.empty()) arredonda[0] = valor[0];
    if (r == 0 && fabricacao) fabricacao[0] = 'N';
    e.Registra("EPSON_Obter_Arredonda_Trunca_Fabricacao", {valor}, r);
    return r;
}
