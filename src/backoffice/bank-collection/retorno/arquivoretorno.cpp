#include "backoffice/bank-collection/retorno/arquivoretorno.h"

#include <fstream>
#include <iterator>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "core/movimentos.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/os/paths.h"

bool TArquivoRetorno::Carrega(const std::string& caminho) {
    Limpa();
    std::ifstream f(plat::MapWindowsPath(caminho), std::ios::binary | std::ios::ate);
    if (!f) return false;
    std::string tudo(static_cast<size_t>(f.tellg()), '\0');
    f.seekg(0);
    f.read(tudo.data(), static_cast<std::streamsize>(tudo.size()));
    // A DOS end-of-file mark closes the file, on a line of its own or right after the last record:
    // it is no byte of any record.
    const size_t ultimo = tudo.find_last_not_of("\r\n");
    if (ultimo != std::string::npos && tudo[ultimo] == '\x1a') tudo.erase(ultimo, 1);
    // Nothing but line ends is no record at all: the file is empty, not a record of size 0.
    if (tudo.find_first_not_of("\r\n") == std::string::npos) return true;
    size_t ini = 0;
    while (ini < tudo.size()) {
        size_t fim = tudo.find('\n', ini);
        if (fim == std::string::npos) fim = tudo.size();
        size_t corte = fim;
        if (corte > ini && tudo[corte - 1] == '\r') --corte;
        Linhas.emplace_back(tudo, ini, corte - ini);
        ini = fim + 1;
    }
    return true;
}

std::string TArquivoRetorno::ReadLn() {
    if (cursor_ >= Linhas.size()) {
        ++cursor_;
        return {};
    }
    return Linhas[cursor_++];
}

std::string Campo(const std::string& linha, int pos, int largura) {
    if (pos < 1 || largura <= 0 || static_cast<size_t>(pos) > linha.size()) return {};
    return linha.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(largura));
}

std::string DataComBarras(const std::string& data) {
    if (data.size() < 4) return data;
    return data.substr(0, 2) + "/" + data.substr(2, 2) + "/" + data.substr(4);
}

double ValorCampo(const std::string& campo) {
    // Digits only: a sign, a comma, an exponent or a word is not an amount of this layout.
    if (campo.empty() || campo.size() > 15 || campo.find_first_not_of("0123456789") != std::string::npos)
        throw plat::Exception("'" + campo + "' não é um valor válido");
    long long n = 0;
    for (char c : campo) n = n * 10 + (c - '0');
    return static_cast<double>(n) / 100.0;
}

namespace {
bool SoDigitos(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }
} // namespace

std::string RecusaCampo(size_t linha, const std::string& campo, int pos, int largura, const std::string& motivo,
                        const std::string& encontrado) {
    return "Linha " + std::to_string(linha) + ", campo " + campo + " (posições " + std::to_string(pos) + " a " +
           std::to_string(pos + largura - 1) + "): " + motivo + ", encontrado \"" + encontrado + "\".";
}

double ValorLinha(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo) {
    const std::string t = Campo(linha, pos, largura);
    if (static_cast<int>(t.size()) != largura || !SoDigitos(t))
        throw plat::Exception(
            RecusaCampo(numero, campo, pos, largura, "esperado valor de " + std::to_string(largura) + " dígitos", t));
    if (t.find_first_not_of('9') == std::string::npos)
        throw plat::Exception(RecusaCampo(numero, campo, pos, largura, "valor preenchido com noves", t));
    // At most 15 digits: the whole number is exact in a double, and so is its division by 100
    // as far as two decimals go.
    long long n = 0;
    for (char c : t) n = n * 10 + (c - '0');
    return static_cast<double>(n) / 100.0;
}

double ValorOpcional(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo) {
    const std::string t = Campo(linha, pos, largura);
    if (static_cast<int>(t.size()) == largura && t.find_first_not_of(' ') == std::string::npos) return 0;
    return ValorLinha(linha, numero, pos, largura, campo);
}

double ValorPagoLiquidacao(const std::string& linha, size_t numero, int pos, int largura) {
    const double v = ValorLinha(linha, numero, pos, largura, "valor pago");
    if (v == 0)
        throw plat::Exception(RecusaCampo(numero, "valor pago", pos, largura, "liquidação sem valor pago",
                                          Campo(linha, pos, largura)));
    return v;
}

std::string DataLinha(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo) {
    const std::string t = Campo(linha, pos, largura);
    const std::string motivo = largura == 8 ? "esperada data DDMMAAAA" : "esperada data DDMMAA";
    if (static_cast<int>(t.size()) != largura || !SoDigitos(t))
        throw plat::Exception(RecusaCampo(numero, campo, pos, largura, motivo, t));
    const std::string data = DataComBarras(t);
    if (t.find_first_not_of('0') != std::string::npos && DataRetorno(data).value == 0)
        throw plat::Exception(RecusaCampo(numero, campo, pos, largura, "data inexistente", t));
    return data;
}

void ConfereCampo(std::string& falha, bool valido, size_t numero, const std::string& linha, const std::string& campo,
                  int pos, int largura, const std::string& esperado) {
    if (valido || !falha.empty()) return;
    falha = RecusaCampo(numero, campo, pos, largura, "esperado " + esperado, Campo(linha, pos, largura));
}

namespace {
// A count of the layout's digits; anything else refuses the file.
long long ContagemLinha(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo) {
    const std::string t = Campo(linha, pos, largura);
    if (static_cast<int>(t.size()) != largura || !SoDigitos(t))
        throw plat::Exception(RecusaCampo(numero, campo, pos, largura,
                                          "esperado número de " + std::to_string(largura) + " dígitos", t));
    long long n = 0;
    for (char c : t) n = n * 10 + (c - '0');
    return n;
}
void ConfereContagem(const std::string& linha, size_t numero, int pos, int largura, const std::string& campo,
                     size_t esperada, const char* unidade = " registros") {
    if (ContagemLinha(linha, numero, pos, largura, campo) != static_cast<long long>(esperada))
        throw plat::Exception(RecusaCampo(numero, campo, pos, largura, "esperado " + std::to_string(esperada) + unidade,
                                          Campo(linha, pos, largura)));
}
void ConfereOcorrencia(const std::string& linha, size_t numero, int pos) {
    const std::string c = Campo(linha, pos, 2);
    if (c.size() != 2 || !SoDigitos(c))
        throw plat::Exception(RecusaCampo(numero, "código de ocorrência", pos, 2, "esperado um número", c));
}
} // namespace

const std::vector<TRegistroOpcional>& OpcionaisCnab240() {
    static const std::vector<TRegistroOpcional> v = {{"Y"}};
    return v;
}

namespace {
// A file that ends on a segment T: named by that line, the last one read.
plat::Exception FimAposSegmentoT(size_t linhaT) {
    return plat::Exception("Linha " + std::to_string(linhaT) +
                           ": arquivo incompleto, fim do arquivo após o segmento T desta linha, sem o seu segmento U.");
}
} // namespace

void ConfereRegistros(const TArquivoRetorno& texto, int layout, const std::vector<std::string>& detalhes,
                      const std::vector<TRegistroOpcional>& opcionais) {
    const std::vector<std::string>& linhas = texto.Linhas;
    // Empty lines after the last record close the file; they hold nothing (the end-of-file mark is
    // dropped when the file is loaded).
    size_t fim = linhas.size();
    while (fim > 0 && linhas[fim - 1].empty()) --fim;
    const bool cnab240 = layout == 240;
    const int posTipo = cnab240 ? 8 : 1;
    auto opcional = [&](const std::string& tipo) -> const TRegistroOpcional* {
        for (const TRegistroOpcional& o : opcionais)
            if (o.tipo == tipo) return &o;
        return nullptr;
    };
    size_t rodape = 0;     // line of the file trailer
    size_t loteAberto = 0; // line of the open batch's header (CNAB 240)
    bool anteriorT = false;
    // The title whose records may still follow: CNAB 400, the line of the last detail while only
    // optional records came after it; CNAB 240, whether the last records were a U and its options.
    const std::string* detalheAnterior = nullptr;
    bool aposU = false;
    for (size_t i = 0; i < fim; ++i) {
        const std::string& l = linhas[i];
        const size_t n = i + 1;
        // Every record is of the layout's size, header and trailer too: a header a blank short or
        // long would be another file to the digest of its lines, and post its charges again.
        ConfereTamanho(l, n, static_cast<size_t>(layout));
        const std::string tipo = Campo(l, posTipo, 1);
        auto recusa = [&](const std::string& motivo) {
            throw plat::Exception(RecusaCampo(n, "tipo de registro", posTipo, 1, motivo, tipo));
        };
        if (rodape != 0) recusa("registro após o trailer do arquivo da linha " + std::to_string(rodape));
        const bool eraT = anteriorT;
        anteriorT = false;
        const std::string* detalheDoTitulo = detalheAnterior;
        detalheAnterior = nullptr;
        const bool eraAposU = aposU;
        aposU = false;
        // A segment T is followed by its U: a title cut after its T, or whose U is damaged, is refused here.
        if (eraT && !(tipo == "3" && Campo(l, 14, 1) == "U"))
            throw plat::Exception(RecusaCampo(n, "segmento", 14, 1,
                                              "esperado \"U\" após o segmento T da linha " + std::to_string(n - 1),
                                              Campo(l, 14, 1)));
        if (tipo == "0") {
            if (n != 1) recusa("cabeçalho do arquivo fora da linha 1");
            continue;
        }
        if (n == 1) recusa("esperado o cabeçalho do arquivo (\"0\")");
        if (tipo == "9") {
            rodape = n;
            if (cnab240) ConfereContagem(l, n, 24, 6, "quantidade de registros do arquivo", n);
            else ConfereContagem(l, n, 395, 6, "número sequencial do registro", n, "");
            continue;
        }
        if (!cnab240) {
            bool detalhe = false;
            for (const std::string& d : detalhes) detalhe = detalhe || tipo == d;
            if (detalhe) {
                ConfereOcorrencia(l, n, 109);
                detalheAnterior = &l;
                continue;
            }
            const TRegistroOpcional* o = opcional(tipo);
            if (!o) recusa("registro desconhecido neste layout");
            if (!detalheDoTitulo) recusa("registro opcional fora do seu lugar: o layout o põe logo após um detalhe");
            if (o->larguraTitulo > 0) {
                const std::string deste = Campo(l, o->posTitulo, o->larguraTitulo);
                const std::string doDetalhe = Campo(*detalheDoTitulo, o->posTituloDetalhe, o->larguraTitulo);
                if (deste != doDetalhe)
                    throw plat::Exception(RecusaCampo(n, "título do registro opcional", o->posTitulo, o->larguraTitulo,
                                                      "esperado o título do detalhe antes dele, \"" + doDetalhe + "\"",
                                                      deste));
            }
            detalheAnterior = detalheDoTitulo;
            continue;
        }
        if (tipo == "1") {
            loteAberto = n;
            continue;
        }
        if (tipo == "5") {
            // From the batch's header (or, without one, the line after the file's header) to here.
            ConfereContagem(l, n, 18, 6, "quantidade de registros do lote", n - (loteAberto ? loteAberto : 2) + 1);
            loteAberto = 0;
            continue;
        }
        if (tipo != "3") recusa("registro desconhecido neste layout");
        const std::string segmento = Campo(l, 14, 1);
        if (segmento == "T") {
            ConfereOcorrencia(l, n, 16);
            anteriorT = true;
        } else if (segmento == "U") {
            if (!eraT)
                throw plat::Exception(
                    RecusaCampo(n, "segmento", 14, 1, "segmento U sem o segmento T antes dele", segmento));
            aposU = true;
        } else if (!opcional(segmento)) {
            throw plat::Exception(RecusaCampo(n, "segmento", 14, 1, "segmento desconhecido neste layout", segmento));
        } else if (!eraAposU) {
            throw plat::Exception(RecusaCampo(n, "segmento", 14, 1,
                                              "segmento opcional fora do seu lugar: o layout o põe após o segmento U"
                                              " de um título",
                                              segmento));
        } else {
            aposU = true;
        }
    }
    // A file cut at a record boundary still reads as records: only its trailer says it is whole.
    if (anteriorT) throw FimAposSegmentoT(fim);
    if (rodape == 0) {
        const size_t n = fim == 0 ? 1 : fim;
        const std::string tipo = fim == 0 ? std::string() : Campo(linhas[fim - 1], posTipo, 1);
        throw plat::Exception(RecusaCampo(n, "tipo de registro", posTipo, 1,
                                          "arquivo incompleto, a última linha lida não é o trailer do arquivo (\"9\")",
                                          tipo));
    }
}

void ConfereTamanho(const std::string& linha, size_t numero, size_t tamanho) {
    if (linha.size() == tamanho) return;
    throw plat::Exception("Linha " + std::to_string(numero) + ": registro de " + std::to_string(linha.size()) +
                          " posições, esperadas " + std::to_string(tamanho) + ".");
}

std::string LeSegmentoU(TArquivoRetorno& texto, size_t numT, size_t& numU) {
    std::string u = texto.ReadLn();
    numU = texto.NumeroLinha();
    if (numU > texto.Linhas.size()) throw FimAposSegmentoT(numT);
    ConfereTamanho(u, numU, 240);
    if (Campo(u, 14, 1) != "U")
        throw plat::Exception(RecusaCampo(numU, "segmento", 14, 1,
                                          "esperado \"U\" após o segmento T da linha " + std::to_string(numT),
                                          Campo(u, 14, 1)));
    return u;
}
