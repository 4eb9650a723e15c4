// The small routines every group uses: elements with their skip rules, number and date texts,
// the text cleaners, the state codes, the fuel CFOPs and the access key.
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/xml/textodocumento.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <openssl/evp.h>

#include "core/funcoes.h"
#include "fiscal-helpers/fusohorario.h"
#include "platform/datetime/datetime.h"
#include "platform/base/exception.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/random/random.h"
#include "platform/text/text.h"

namespace {

// The pointer borrows the string's own buffer, so it lasts only as long as the string. A
// temporary, as in X(plat::Cp1252ToUtf8(texto)), lives until the call around it returns, which is
// enough because libxml copies the text.
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// The value with 15 significant digits, written in plain decimal notation (no exponent), as the
// 15-digit text the rounding and truncation rules work on.
std::string Texto15(double valor) {
    // Zero, infinity and NaN stop here, so the code below can rely on a mantissa, an 'e' and an
    // exponent.
    if (valor == 0 || !std::isfinite(valor)) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 14);
    std::string s(buf, r.ptr);
    bool negativo = s[0] == '-';
    if (negativo) s.erase(0, 1);
    const auto e = s.find('e');
    const int expoente = std::stoi(s.substr(e + 1));
    // Position 1 holds the point and is skipped. The zeros at the end are then dropped, so 1.5
    // leaves "15".
    std::string digitos = s.substr(0, 1) + s.substr(2, e - 2);  // 15 digits
    while (digitos.size() > 1 && digitos.back() == '0') digitos.pop_back();
    std::string inteira, fracao;
    // 123.45 gives digits "12345" and exponent 2, so 3 digits go before the point. 0.05 gives "5"
    // and exponent -2, so pontos is -1 and one zero is put before the 5 in the fraction.
    const int pontos = expoente + 1;  // digits before the decimal point
    if (pontos <= 0) {
        inteira = "0";
        fracao = std::string(-pontos, '0') + digitos;
    } else if (pontos >= static_cast<int>(digitos.size())) {
        // Zeros dropped above come back here: 1500 has digits "15" and pontos 4, so two zeros are
        // added.
        inteira = digitos + std::string(pontos - digitos.size(), '0');
    } else {
        inteira = digitos.substr(0, pontos);
        fracao = digitos.substr(pontos);
    }
    return (negativo ? "-" : "") + inteira + (fracao.empty() ? "" : "." + fracao);
}

// from_chars reads a point as the decimal sign whatever the locale. Text it can't read leaves v at
// 0.
double LeNumero(const std::string& s) {
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

} // namespace

// ---- elements

TDocumentoNFe* TClassGerarXmlNfe::CriarDocumento() {
    // Element names from the document's dictionary: a document repeats a few dozen names some
    // thousand times, each otherwise copied into an allocation of its own.
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    // The document owns the dictionary from here on, and xmlFreeDoc releases it together with the
    // nodes.
    if (doc && !doc->dict) doc->dict = xmlDictCreate();
    return doc;
}

// Frees the whole tree, so pointers to the root or to attached nodes are dead afterwards. Detached
// nodes are not part of it and must go through LiberarNo first, since xmlFreeNode looks at the
// document's dictionary to tell which names to free.
void TClassGerarXmlNfe::LiberarDocumento(TDocumentoNFe* documento) {
    if (documento) xmlFreeDoc(documento);
}

TNoNFe* TClassGerarXmlNfe::CriarRaiz(TDocumentoNFe* documento) {
    xmlNodePtr raiz = xmlNewDocNode(documento, nullptr, BAD_CAST "NFe", nullptr);
    xmlDocSetRootElement(documento, raiz);
    // xmlNewNs declares the namespace on the root with no prefix, and xmlSetNs then puts the root
    // itself in it. Both steps are needed: the declaration alone would not make the root a member.
    xmlSetNs(raiz, xmlNewNs(raiz, BAD_CAST kNamespaceNFe, nullptr));
    return raiz;
}

// The new node points to the document but hangs nowhere yet. The caller owns it until AdicionarNo
// attaches it or LiberarNo frees it.
TNoNFe* TClassGerarXmlNfe::CriarElemento(TDocumentoNFe* documento, const std::string& tag) {
    // Children carry no namespace of their own: they sit in the root's default namespace and
    // are written unprefixed, with no declaration.
    return xmlNewDocNode(documento, nullptr, X(tag), nullptr);
}

// For nodes that were never attached. xmlFreeNode does not unlink, so freeing an attached node
// would leave its parent pointing at released memory.
void TClassGerarXmlNfe::LiberarNo(TNoNFe* no) {
    if (no) xmlFreeNode(no);
}

void TClassGerarXmlNfe::AdicionarElemento(TDocumentoNFe* documento, TNoNFe* pai, const std::string& tag,
                                          const std::string& valor, bool mantemZero, bool mantemBranco) {
    // An empty value gets past the first test only for these tags, and is then written only if
    // mantemBranco is set. "0.000" is dropped for every tag, even with mantemZero.
    static const char* const kSempre[] = {"cEANTrib", "cEAN", "IE", "CNPJ", "CPF", "idEstrangeiro"};
    if (valor.empty() || valor == "0.000") {
        bool excecao = false;
        for (const char* t : kSempre) excecao = excecao || tag == t;
        if (!excecao || !valor.empty()) return;
    }
    // The test is on the text, not the number: "0.00" is dropped unless mantemZero is set, while
    // "0" or "0.0000" is written.
    if (valor == "0.00" && !mantemZero) return;
    // Most values need neither trimming nor conversion (plain ASCII): they go as they are, and the
    // element is made with its text in one call.
    const auto borda = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    // The empty test must come first, because front() and back() are undefined on an empty string.
    const bool aparar = !valor.empty() && (borda(valor.front()) || borda(valor.back()));
    const std::string aparado = aparar ? plat::Trim(valor) : std::string();
    const std::string& texto = aparar ? aparado : valor;
    // Catches both the empty values let through above and those that trimming has emptied.
    if (texto.empty() && !mantemBranco) return;
    bool ascii = true;
    for (char c : texto) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // ASCII bytes are the same in Windows-1252 and UTF-8, so only other texts are converted. The
    // Raw call takes the text literally, so an "&" in a value needs no escaping here; libxml
    // escapes it on output.
    xmlNodePtr no = texto.empty() ? CriarElemento(documento, tag)
                    : ascii       ? xmlNewDocRawNode(documento, nullptr, X(tag), X(texto))
                                  : xmlNewDocRawNode(documento, nullptr, X(tag), X(plat::Cp1252ToUtf8(texto)));
    xmlAddChild(pai, no);
}

void TClassGerarXmlNfe::AdicionarAtributo(TDocumentoNFe*, TNoNFe* no, const std::string& nome,
                                          const std::string& valor) {
    // xmlNewProp appends without looking for an attribute of the same name, so a second call with
    // the same nome would write it twice.
    xmlNewProp(no, X(nome), X(plat::Cp1252ToUtf8(valor)));
}

// The parent owns filho from here on, so it must not be passed to LiberarNo any more.
void TClassGerarXmlNfe::AdicionarNo(TNoNFe* pai, TNoNFe* filho) { xmlAddChild(pai, filho); }

TNoNFe* TClassGerarXmlNfe::CriarInfNFe(TDocumentoNFe* documento, TNoNFe* raiz, const std::string& chaveAcesso,
                                       const std::string& versao) {
    TNoNFe* inf = CriarElemento(documento, "infNFe");
    AdicionarAtributo(documento, inf, "Id", "NFe" + chaveAcesso);
    AdicionarAtributo(documento, inf, "versao", versao);
    AdicionarNo(raiz, inf);
    return inf;
}

std::string TClassGerarXmlNfe::TextoDocumento(TDocumentoNFe* documento) {
    xmlChar* mem = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(documento, &mem, &tamanho, "UTF-8");
    std::string out(reinterpret_cast<const char*>(mem), tamanho);
    // libxml allocated the buffer, so it must be returned with xmlFree, after the copy into out.
    xmlFree(mem);
    return out;
}

void TClassGerarXmlNfe::SalvarDocumento(TDocumentoNFe* documento, const std::string& arquivo) {
    std::string texto;
    if (!plat::xml::TextoComoLibxml(documento, texto)) {
        // When TextoComoLibxml returns false, libxml writes the file itself. The final 0 turns
        // indentation off, so no white space is added between elements.
        if (xmlSaveFormatFileEnc(arquivo.c_str(), documento, "UTF-8", 0) < 0)
            throw plat::Exception("Não foi possível gravar o arquivo " + arquivo);
        return;
    }
    try {
        // A new file, not the old one cut and written again: on ext4 a file emptied and rewritten is
        // forced to the disk at its close, which made every build wait on the disk. This text is
        // built again from the database on each issue, so it needs no such care.
        plat::DeleteFile(arquivo);
        plat::WriteFileBytes(arquivo, texto);
    } catch (const std::exception&) {
        throw plat::Exception("Não foi possível gravar o arquivo " + arquivo);
    }
}

// ---- numbers and dates

std::string TClassGerarXmlNfe::FormataDecimal(int decimais, double valor) {
    // Half away from zero on the 15 significant digits of valor * 10^decimais (the text the
    // rounding rules work on), read from one conversion without intermediate texts: this is one
    // of the commonest calls of a build.
    if (decimais < 0) decimais = 0;
    // The powers of ten up to 10^22 are exact doubles: the table gives what pow gives.
    static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Scaling first puts the rounding place at the units. 1.005 with 2 decimals becomes
    // 100.49999999999999, which 15 digits turn into 100.500000000000, so the result is "1.01" and
    // not "1.00".
    const double x = valor * (decimais < 23 ? kPotencias[decimais] : std::pow(10.0, decimais));
    // The largest double has 309 digits before the point, and a carry can add one more, so 400 is
    // enough.
    char digitos[400];  // integer digits of the rounded value
    int n = 0;
    bool negativo = false;
    if (x != 0 && std::isfinite(x)) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
        const char* p = buf;
        if (*p == '-') negativo = true, ++p;
        char m[15];
        m[0] = p[0];
        for (int k = 0; k < 14; ++k) m[k + 1] = p[2 + k];
        int expoente = 0;
        // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
        const char* e = p + 17;  // after "d.dddddddddddddde"
        if (*e == '+') ++e;
        std::from_chars(e, r.ptr, expoente);
        const int pontos = expoente + 1;
        char primeiraFracao = '0';
        if (pontos <= 0) {
            digitos[n++] = '0';
            // With pontos 0 the value lies between 0.1 and 1 and its first digit decides the
            // rounding: 0.5 becomes 1. Below that the first decimal is 0 and nothing is rounded
            // up.
            if (pontos == 0) primeiraFracao = m[0];
        } else {
            // Only 15 digits are known, so the places after them are filled with zeros, and with
            // 15 or more integer digits no fraction is left to round.
            for (int k = 0; k < pontos; ++k) digitos[n++] = k < 15 ? m[k] : '0';
            if (pontos < 15) primeiraFracao = m[pontos];
        }
        // The sign is kept apart, so adding one here moves away from zero on both sides: -2.5 with
        // 0 decimals gives "-3".
        if (primeiraFracao >= '5') {
            int k = n - 1;
            while (k >= 0 && digitos[k] == '9') digitos[k--] = '0';
            // The carry ran through every digit: 9.995 with 2 decimals goes from 999 to 000, and
            // the 1 put in front makes 1000, written "10.00".
            if (k < 0) {
                std::memmove(digitos + 1, digitos, n);
                digitos[0] = '1';
                ++n;
            } else {
                ++digitos[k];
            }
        }
        int z = 0;
        while (z < n - 1 && digitos[z] == '0') ++z;
        std::memmove(digitos, digitos + z, n - z);
        n -= z;
    } else {
        digitos[n++] = '0';
    }
    // A negative value that rounds to zero loses its sign: -0.001 with 2 decimals gives "0.00",
    // not "-0.00".
    if (n == 1 && digitos[0] == '0') negativo = false;
    std::string r;
    r.reserve(n + decimais + 3);
    if (negativo) r.push_back('-');
    if (decimais == 0) return r.append(digitos, n);
    // Too few digits to reach past the point: 0.05 with 2 decimals has the single digit 5 and
    // needs one zero before it, giving "0.05".
    if (n <= decimais) {
        r += "0.";
        r.append(decimais - n, '0');
        return r.append(digitos, n);
    }
    r.append(digitos, n - decimais);
    r.push_back('.');
    return r.append(digitos + n - decimais, decimais);
}

double TClassGerarXmlNfe::TruncaDecimal(int decimais, double valor) {
    // Cutting the text avoids the error of multiplying: 0.29 * 100 is 28.999999999999996, which
    // would truncate to 0.28, while the text "0.29" keeps both decimals. The cut goes towards zero
    // for negative values too.
    const std::string t = Texto15(valor);
    const auto p = t.find('.');
    // Without a fraction there is nothing to cut, so the value goes back untouched. This includes
    // infinity and NaN, for which Texto15 gives "0".
    if (p == std::string::npos) return valor;
    std::string cortado = t.substr(0, p + 1 + std::max(decimais, 0));
    if (cortado.back() == '.') cortado.pop_back();
    return LeNumero(cortado);
}

std::string TClassGerarXmlNfe::FormataData(TDateTime data) { return plat::FormatDateTime("yyyy-mm-dd", data); }

std::string TClassGerarXmlNfe::FormataDataHoraUTC(const std::string& uf, TDateTime dataHora) {
    try {
        // The date and time are written as they stand, without conversion to UTC; only the suffix
        // found for uf is added. Minutes are "nn" because "mm" is the month.
        return plat::FormatDateTime("yyyy-mm-dd", dataHora) + "T" + plat::FormatDateTime("hh:nn:ss", dataHora) +
               TFusoHorarioBO::getInstancia().RetornaFusoHorario(uf);
    } catch (const std::exception& e) {
        throw plat::Exception("Erro ao converter data :" + plat::DateTimeToStr(dataHora) + e.what());
    }
}

// ---- texts

std::string TClassGerarXmlNfe::RetornaNumeros(const std::string& texto) {
    std::string out;
    for (char c : texto)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

std::string TClassGerarXmlNfe::RemoveZerosEsquerda(const std::string& texto) {
    // Skips everything before the first digit from 1 to 9, not just zeros: "A0012" gives "12". A
    // text with no such digit gives an empty string.
    size_t i = 0;
    while (i < texto.size() && !(texto[i] >= '1' && texto[i] <= '9')) ++i;
    return texto.substr(i);
}

std::string TClassGerarXmlNfe::FormataTelefone(const std::string& texto) {
    // Keeps the last 11 characters, so a 13-character text loses its first two. Punctuation
    // counts, as nothing is filtered here.
    return texto.size() > 11 ? texto.substr(texto.size() - 11) : texto;
}

std::string TClassGerarXmlNfe::RemoverCaracteresEspeciais(const std::string& texto) {
    static const unsigned char kOrigem[] = {
        0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF,
        0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF9, 0xFA, 0xFB, 0xFC, 0xE7, 0xFD, 0xFF, 0xF1, 0xC0,
        0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD2,
        0xD3, 0xD4, 0xD5, 0xD6, 0xD9, 0xDA, 0xDB, 0xDC, 0xC7, 0xDD, 0x9F, 0xD1, 0x80};
    static const char kDestino[] = "aaaaaaeeeeiiiiooooouuuucyynAAAAAAEEEEIIIIOOOOOUUUUCYYNC";
    // The two lists are paired by position, so an entry added to one needs its partner in the
    // other. The -1 leaves out the terminator of kDestino.
    static_assert(sizeof kOrigem == sizeof kDestino - 1);
    static const unsigned char kRemover[] = {
        0x26, 0x3B, 0x22, 0x27, 0xD8, 0xF8, 0xD0, 0xDE, 0xFE, 0xF0, 0xC6, 0xDF, 0xE6, 0xBC, 0xBD, 0xA1,
        0xBE, 0xA3, 0xA9, 0xA5, 0xAE, 0xA7, 0xAA, 0xA4, 0xB2, 0xA6, 0xB3, 0xAB, 0xB9, 0xAC, 0xAF, 0xB5,
        0xBA, 0xB6, 0xB4, 0xB7, 0xA8, 0xB0, 0xB1, 0xB8, 0xBB, 0xBF, 0xD7, 0xA2, 0xF7, 0x93, 0x94, 0x1F};
    static_assert(sizeof kRemover == 48);
    // What each byte becomes (the first replacement that names it, then removal of the result), or -1
    // for a byte removed: one look per byte of the texts of every item.
    static const auto kTabela = [] {
        // short rather than char, so that -1 stays distinct from all 256 byte values.
        std::array<short, 256> t{};
        for (int b = 0; b < 256; ++b) {
            unsigned char c = static_cast<unsigned char>(b);
            for (size_t i = 0; i < sizeof kOrigem; ++i)
                if (kOrigem[i] == c) {
                    c = static_cast<unsigned char>(kDestino[i]);
                    break;
                }
            t[static_cast<std::size_t>(b)] = std::memchr(kRemover, c, sizeof kRemover) ? short{-1} : short{c};
        }
        return t;
    }();
    // Trimming comes before the removal, so a blank that stood next to a removed character at the
    // edge stays in the result.
    const std::string aparado = plat::Trim(texto);
    std::string out;
    out.reserve(aparado.size());
    for (char ch : aparado) {
        // Without the cast, a byte above 0x7F would be a negative index where char is signed.
        const short c = kTabela[static_cast<unsigned char>(ch)];
        if (c >= 0) out += static_cast<char>(c);
    }
    return out;
}

int TClassGerarXmlNfe::RetornaCodigoUF(const std::string& uf) {
    static const struct { const char* uf; int codigo; } kUF[] = {
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
        {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
        {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
        {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
    for (const auto& e : kUF)
        if (uf == e.uf) return e.codigo;
    // The match is exact, capitals included, and 0 means an unknown state. GerarChaveAcesso writes
    // the code without padding, so a 0 there would shift every later position of the key.
    return 0;
}

bool TClassGerarXmlNfe::CFOPCombustivel(const std::string& cfop) {
    // Both ends are included, and cfop must be the bare four digits, since the comparison is on
    // text.
    auto faixa = [&](int de, int ate) {
        for (int c = de; c <= ate; ++c)
            if (cfop == std::to_string(c)) return true;
        return false;
    };
    return faixa(1651, 1653) || faixa(1658, 1664) || faixa(2651, 2653) || faixa(2658, 2664) ||
           faixa(3651, 3653) || faixa(5651, 5667) || faixa(6651, 6667) || cfop == "7651" || cfop == "7654" ||
           cfop == "7667";
}

// ---- access key

std::string TClassGerarXmlNfe::GerarDigitoVerificador(const std::string& digitos) {
    const std::string t = plat::Trim(digitos);
    int peso = 2;
    long soma = 0;
    // Modulo 11 from the right, with weights 2 to 9 and then 2 again. "123" gives 3*2 + 2*3 + 1*4
    // = 16, remainder 5, digit 6. Remainders 0 and 1 give digit 0.
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        if (*it < '0' || *it > '9')
            throw plat::EConvertError("'" + std::string(1, *it) + "' is not a valid integer value");
        soma += peso * (*it - '0');
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = static_cast<int>(soma % 11);
    return std::to_string(r <= 1 ? 0 : 11 - r);
}

std::string TClassGerarXmlNfe::GerarChaveAcesso(int codigoUF, const std::string& cnpj, TDateTime emissao,
                                                const std::string& serie, const std::string& numNF,
                                                const std::string& tpEmis) {
    // The code comes from the cryptographic source: two keys drawn in the same clock tick must
    // not share it.
    static const char* const kTriviais[] = {"00000000", "11111111", "22222222", "33333333", "44444444",
                                            "55555555", "66666666", "77777777", "88888888", "99999999",
                                            "12345678", "23456789", "34567890", "45678901", "56789012",
                                            "67890123", "78901234", "89012345", "90123456", "01234567"};
    std::string codigo;
    for (;;) {
        codigo = StrZero(std::to_string(plat::RandomInt(0, 99999998)), 8);
        bool trivial = codigo == numNF;
        for (const char* t : kTriviais) trivial = trivial || codigo == t;
        if (!trivial) break;
    }
    // Forty-three digits: state 2, year and month 4, CNPJ 14, model 2, series 3, number 9, tpEmis
    // 1, code 8. The check digit is the 44th. FAlteraChaveAcesso and VerificaChaveAcesso cut the
    // key at these positions, so a change of width here must be made there too.
    const std::string corpo = std::to_string(codigoUF) + plat::FormatDateTime("yymm", emissao) +
                              RetornaNumeros(cnpj) + "55" + StrZero(serie, 3) + StrZero(numNF, 9) + tpEmis + codigo;
    return corpo + GerarDigitoVerificador(corpo);
}

std::string TClassGerarXmlNfe::FAlteraChaveAcesso(const std::string& chave, const std::string& tpEmis) {
    // Replaces position 35 and keeps 36 to 43. The old check digit is left out because it no
    // longer fits the changed key.
    const std::string corpo = plat::Copy(chave, 1, 34) + tpEmis + plat::Copy(chave, 36, 8);
    return corpo + GerarDigitoVerificador(corpo);
}

std::string TClassGerarXmlNfe::VerificaChaveAcesso(const std::string& chave, const std::string& cnpj,
                                                   TDateTime emissao) {
    std::string resultado = chave;
    const std::string aamm = plat::FormatDateTime("yymm", emissao);
    // Year and month sit at positions 3 to 6. If they differ from the issue date they are
    // replaced, and 2 + 4 + 37 digits go to a new check digit. A key that passes both tests is
    // returned as given, its digit not recomputed.
    if (plat::Copy(resultado, 3, 4) != aamm) {
        const std::string corpo = plat::Copy(resultado, 1, 2) + aamm + plat::Copy(resultado, 7, 37);
        resultado = corpo + GerarDigitoVerificador(corpo);
    }
    // Works on the key as the first step left it, so both corrections can apply. cnpj must be 14
    // bare digits: punctuation would never match and would make GerarDigitoVerificador throw.
    if (plat::Copy(resultado, 7, 14) != cnpj) {
        const std::string corpo = plat::Copy(resultado, 1, 6) + cnpj + plat::Copy(resultado, 21, 23);
        resultado = corpo + GerarDigitoVerificador(corpo);
    }
    return resultado;
}

// ---- technical responsible's hash

std::string TClassGerarXmlNfe::GerarSHA1(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (!EVP_Digest(t.data(), t.size(), digest, &tamanho, EVP_sha1(), nullptr))
        throw plat::Exception("Falha ao gerar SHA-1.");
    // The result is the 20 raw bytes, not hexadecimal text. They may include zero bytes, so the
    // length must be given.
    return std::string(reinterpret_cast<const char*>(digest), tamanho);
}

std::string TClassGerarXmlNfe::GerarHashCSRT(const std::string& chave, const std::string& csrt) {
    // csrt is trimmed by itself first, so that no blank is left between it and the key, which
    // would change the hash.
    const std::string digest = GerarSHA1(plat::Trim(plat::Trim(csrt) + chave));
    // Base64 turns the 20 bytes into 28 characters, and EVP_EncodeBlock adds a terminator that n
    // does not count.
    unsigned char out[64];
    const int n = EVP_EncodeBlock(out, reinterpret_cast<const unsigned char*>(digest.data()),
                                  static_cast<int>(digest.size()));
    return std::string(reinterpret_cast<const char*>(out), n);
}
