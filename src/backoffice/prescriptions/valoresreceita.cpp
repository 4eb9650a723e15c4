/*
 * Turns typed optical values into checked, formatted text and stored values into field or print
 * text. A typed value passes a character scan, then conversion, then the range of its kind, and
 * the outcome travels in a TChecagemValor. The functions keep no state between calls. An empty
 * field is stored as kValorVazioReceita, which ValorCampoReceita produces and the text and cell
 * functions turn back into blanks before any formatting.
 */
#include "backoffice/prescriptions/valoresreceita.h"

#include <algorithm>
#include <climits>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "backoffice/prescriptions/receita.h"

namespace {

const char* const kNaoNumerico = "Devem ser informados apenas valores numéricos!";
const char* const kInvalido = "Valor inválido para dados da receita!";

bool Digito(char c) { return c >= '0' && c <= '9'; }

// Drops one leading plus before converting, so signed text as ComSinal writes it can be read back.
// Conversion errors go on to the caller.
double Converte(const std::string& texto) {
    std::string t = texto;
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    return plat::StrToFloat(t);
}

std::string ComSinal(double v) {
    const std::string t = plat::FormatFloat("##,##0.00", v);
    return v > 0 ? "+" + t : t;
}

// Sets only the refusal and its message; callers add the flags that say how the field reacts.
TChecagemValor Recusa(const std::string& mensagem) {
    TChecagemValor r;
    r.ok = false;
    r.mensagem = mensagem;
    return r;
}

// Pads on the left up to n characters; a longer text comes back whole, never cut.
std::string Direita(const std::string& s, size_t n) { return s.size() >= n ? s : std::string(n - s.size(), ' ') + s; }

} // namespace

// A sign is allowed only as the first character, so "1-2" is refused as invalid and "1x" as not
// numeric. Repeated commas pass here and are left to the conversion. Each refusal also empties the
// field.
TChecagemValor ChecaNumeroSinal(const std::string& texto) {
    TChecagemValor r;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (!Digito(c) && c != '-' && c != '+' && c != ',') {
            r = Recusa(kNaoNumerico);
            break;
        }
        if ((c == '+' || c == '-') && i > 0) {
            r = Recusa(kInvalido);
            break;
        }
    }
    // A lone sign gets through the loop because it stands at position 0.
    if (r.ok && (texto == "+" || texto == "-")) r = Recusa(kInvalido);
    if (!r.ok) {
        r.alerta = true;
        r.esvazia = true;
    }
    return r;
}

// Unlike the signed check, a plus counts as not numeric and only a lone minus empties the field.
// "-5" passes, so that the range check can refuse it with the field's name.
TChecagemValor ChecaNumero(const std::string& texto) {
    TChecagemValor r;
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        if (!Digito(c) && c != '-' && c != ',') {
            r = Recusa(kNaoNumerico);
            break;
        }
        if (c == '-' && i > 0) {
            r = Recusa(kInvalido);
            break;
        }
    }
    if (r.ok && texto == "-") {
        r = Recusa(kInvalido);
        r.esvazia = true;
    }
    if (!r.ok) r.alerta = true;
    return r;
}

TChecagemValor ChecaValorReceita(TCampoReceita campo, const std::string& textoOriginal) {
    const std::string texto = plat::Trim(textoOriginal);
    TChecagemValor r;
    r.texto = textoOriginal;
    // Blank text and the prism base are accepted as typed, with no check or reformatting.
    if (texto.empty() || campo == TCampoReceita::BasePrisma) return r;
    const bool comSinal =
        campo == TCampoReceita::Esferico || campo == TCampoReceita::Cilindrico || campo == TCampoReceita::Adicao;
    TChecagemValor c = comSinal ? ChecaNumeroSinal(texto) : ChecaNumero(texto);
    if (!c.ok) return c;
    double v = 0;
    try {
        v = Converte(texto);
    } catch (const std::exception& e) {
        // Text made of permitted characters can still fail to convert; that refusal is marked as
        // an error, not an alert.
        TChecagemValor erro = Recusa(e.what());
        erro.erro = true;
        return erro;
    }
    auto naoNegativo = [&](const char* nome) {
        TChecagemValor x = Recusa(std::string("O campo ") + nome + " deve ser maior que zero.");
        x.zeraUltimaTecla = true;
        return x;
    };
    switch (campo) {
    case TCampoReceita::Esferico:
    case TCampoReceita::Cilindrico: {
        const std::string nome = campo == TCampoReceita::Esferico ? "Esférico" : "Cilíndrico";
        // Both limits are inclusive: -99.99 and 99.99 pass.
        if (v < -99.99) return Recusa(nome + " não pode ser menor que 99,99.");
        if (v > 99.99) return Recusa(nome + " não pode ser maior que 99,99.");
        r.texto = ComSinal(v);
        return r;
    }
    case TCampoReceita::Adicao:
        if (v < 0) return naoNegativo("Ad");
        if (v > 99.99) return Recusa("Ad não pode ser maior que 99,99.");
        r.texto = ComSinal(v);
        return r;
    case TCampoReceita::Eixo:
        if (v < 0) return naoNegativo("eixo");
        if (v > 999) return Recusa("Eixo não pode ser maior que 999.");
        // The axis keeps the text as typed, while the other numeric kinds are rewritten with two
        // decimals.
        return r;
    // Only DP, AP and prism get here, because the prism base returned before the conversion.
    default: {
        const char* nome = campo == TCampoReceita::Dp ? "DP" : campo == TCampoReceita::Ap ? "AP" : "Prisma";
        if (v < 0) return naoNegativo(nome);
        if (v > 99.99) return Recusa(std::string(nome) + " não pode ser maior que 99,99.");
        r.texto = plat::FormatFloat("##,##0.00", v);
        return r;
    }
    }
}

double ValorCampoReceita(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    if (t.empty()) return kValorVazioReceita;
    return Converte(t);
}

std::string TextoCampoReceita(TCampoReceita campo, double valor) {
    // The marker is stored as is and never computed, so exact comparison works. It also lies above
    // the ranges the checks accept.
    if (valor == kValorVazioReceita) return {};
    switch (campo) {
    case TCampoReceita::Esferico:
    case TCampoReceita::Cilindrico:
    case TCampoReceita::Adicao: return valor > 0 ? "+" + plat::FormatFloat("###,##0.00", valor) : plat::FormatFloat("###,##0.00", valor);
    case TCampoReceita::Eixo: return plat::FloatToStr(valor);
    default: return plat::FormatFloat("###,##0.00", valor);
    }
}

std::string FSomaAdicao(const std::string& longe, const std::string& adicao) {
    const std::string l = plat::Trim(longe).empty() ? "0" : plat::Trim(longe);
    const std::string a = plat::Trim(adicao).empty() ? "0" : plat::Trim(adicao);
    // The far value is rounded to two decimals before the sum. Far "-1,00" with addition "2,50"
    // gives "+1,50".
    const double far2 = Converte(plat::FormatFloat("##,##0.00", Converte(l)));
    return ComSinal(far2 + Converte(a));
}

std::string CodigoProdutoTexto(const std::string& texto) { return plat::Copy(texto, 1, 6); }

// For "000123   ABC -- 1234" the rest is "ABC -- 1234", "--" is at 5, and the four characters from
// 8 give "1234".
std::string GradeProdutoTexto(const std::string& texto) {
    const std::string resto = plat::Copy(texto, 10, INT_MAX);
    const int p = plat::Pos("--", resto);
    return plat::Copy(resto, p + 3, 4);
}

// In "123 - X" the dash is at 5, so 3 characters are copied: "123".
std::string CodigoItemLista(const std::string& item) { return plat::Copy(item, 1, plat::Pos("-", item) - 2); }

// Codes that are not integers are skipped and positive ones cannot lower the start of 0. Codes
// "10", "-1" and "-3" give "-4".
std::string CodigoProvisorio(const std::vector<std::string>& codigosGrade) {
    int menor = 0;
    for (const std::string& c : codigosGrade) {
        int v = 0;
        if (plat::TryStrToInt(plat::Trim(c), v)) menor = std::min(menor, v);
    }
    return plat::IntToStr(menor - 1);
}

std::string CelulaEsfericoCilindrico(double valor) {
    if (valor == kValorVazioReceita) return std::string(6, ' ');
    const std::string t = plat::FormatFloat("###,##00.00", valor);
    // The plus takes one of the six columns, so positive values are padded to five: 2.5 becomes
    // "+02,50".
    return valor > 0 ? "+" + Direita(t, 5) : Direita(t, 6);
}

std::string CelulaAdicao(double valor) {
    if (valor == kValorVazioReceita) return std::string(6, ' ');
    const std::string t = Direita(plat::FormatFloat("###,##00.00", valor), 6);
    return valor > 0 ? "+" + t : t;
}

std::string CelulaEixo(double valor) {
    if (valor == kValorVazioReceita) return std::string(6, ' ');
    return Direita(plat::FormatFloat("###000", valor), 6);
}

std::string CelulaSemSinal(double valor) {
    if (valor == kValorVazioReceita) return std::string(6, ' ');
    return Direita(plat::FormatFloat("###,##00.00", valor), 6);
}

// A 1 prints whether or not there is a product; a 0 prints only with one. Each result is three
// characters wide.
std::string CelulaEquilibrio(int valor, bool temProduto) {
    if (valor == 1) return "Sim";
    if (valor == 0 && temProduto) return "Nao";
    return "   ";
}

std::string CelulaProduto(const std::string& produto) {
    std::string t = plat::Trim(plat::Copy(produto, 1, 80)) + " |";
    // The text and its bar take at most 82 characters, so this only pads and never cuts.
    t.resize(120, ' ');
    return t;
}
