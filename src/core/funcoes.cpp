/*
 * Stateless helpers for text, numbers, dates, series, codes and processes; only the random
 * generator keeps state between calls, one per thread. Decimals are cut or rounded mostly on a
 * value's decimal text, because binary arithmetic can land just under the figure the user sees:
 * TextoSemExpoente feeds truncaDecimais and TruncaValor, and RoundDecimalHalfAway is behind
 * arredonda and Arredonda. arredondaABNT instead works in long double, cleaning its intermediate
 * value with arredondaPotencia. validaPeriodo completes both fields through CompletaData before
 * judging one of them. Several free functions only forward to TFuncoes, some with another argument
 * order.
 */
#include "core/funcoes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/rtti/rtti.h"
#include "platform/text/text.h"

namespace {

// Rounds half away from zero on the value's 15 significant decimal digits, so that 2.345
// (stored as 2.34499...) rounds the way the user reads it.
double RoundDecimalHalfAway(double value, int decimals) {
    // The digit handling below needs a finite value with a first significant digit.
    if (!std::isfinite(value) || value == 0) return value;
    const bool negative = value < 0;
    char buf[64];
    // Precision 14 counts the digits after the point, so with the one before it there are 15:
    // 2.345 becomes "2.34500000000000e+00".
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    std::string text(buf, res.ptr);
    auto ePos = text.find('e');
    std::string mantissa = text.substr(0, ePos);
    int exponent = std::atoi(text.c_str() + ePos + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int intDigits = exponent + 1;          // digits before the decimal point
    // For 2.345 at 2 decimals the exponent is 0, so 3 digits are kept: 234, then the next digit,
    // 5, raises it to 235, and "235e-2" is read back as 2.35. For 0.005 none is kept and the first
    // digit alone decides, giving 0.01.
    const int keep = intDigits + decimals;       // significant digits kept
    // The cut falls at or after the 15th digit, so there is nothing left to round on.
    if (keep >= static_cast<int>(digits.size())) return value;
    // The first digit lies beyond the one that decides, as in 0.0004 at 2 decimals, so the value
    // is below half a unit and becomes zero with its sign kept.
    if (keep < 0) return negative ? -0.0 : 0.0;
    std::int64_t kept = 0;
    for (int i = 0; i < keep; ++i) kept = kept * 10 + (digits[static_cast<std::size_t>(i)] - '0');
    // Counting in an integer makes the carry work by itself: 9.99 at 1 decimal goes from 99 to
    // 100, and "100e-1" is 10.
    if (digits[static_cast<std::size_t>(keep)] >= '5') ++kept;
    std::string out = std::to_string(kept) + "e" + std::to_string(-decimals);
    double result = 0;
    std::from_chars(out.data(), out.data() + out.size(), result);
    return negative ? -result : result;
}

std::string Capitalizada(const std::string& legenda) {
    return plat::AnsiUpperCase(plat::Copy(legenda, 1, 1)) +
           plat::AnsiLowerCase(plat::Copy(legenda, 2, static_cast<int>(legenda.size())));
}

// Completes "dd", "dd/mm" or "dd/mm/yy" with today's month and year; a two-digit year below the
// base year belongs to this century.
void CompletaData(ICampoEditavel& campo, const std::string& anoBase) {
    const std::string texto = campo.GetText();
    // A field holding only the mask's separators stays as it is, so that validaPeriodo can report
    // it as blank.
    if (plat::OnlyDigits(texto).empty()) return;
    auto partes = plat::SplitString(texto, "/");
    std::string dia = plat::Trim(partes[0]);
    std::string mes = partes.size() > 1 ? plat::Trim(partes[1]) : std::string();
    std::string ano = partes.size() > 2 ? plat::Trim(partes[2]) : std::string();
    if (dia.empty()) return;
    int hojeAno, hojeMes, hojeDia;
    plat::DecodeDate(plat::Date(), hojeAno, hojeMes, hojeDia);
    if (mes.empty()) mes = plat::IntToStr(hojeMes);
    if (ano.empty()) {
        ano = plat::IntToStr(hojeAno);
    } else if (ano.size() <= 2 && plat::IsDigits(ano)) {
        int base = plat::StrToIntDef(plat::Trim(anoBase), 0);
        // The base may come as "2030" or "30". With 30, year 25 becomes 2025 and 45 becomes 1945;
        // an empty or unreadable base counts as 0, which puts every two-digit year in the 1900s.
        if (base >= 100) base %= 100;
        const int yy = plat::StrToInt(ano);
        ano = plat::IntToStr(yy < base ? 2000 + yy : 1900 + yy);
    }
    campo.SetText(plat::PadLeft(dia, 2, '0') + "/" + plat::PadLeft(mes, 2, '0') + "/" + ano);
}

// The shortest text of a value, written without an exponent: "5,55E-17" would otherwise be cut
// to "5,55" and "1,23456789012346E15" to "1,23". Below 1E-5 and from 1E15 the general format
// uses an exponent, and floating-point noise around zero (a balance of 5,55E-17) lands there.
std::string TextoSemExpoente(double valor) {
    const std::string texto = plat::FloatToStr(valor);
    const std::size_t e = texto.find_first_of("Ee");
    if (e == std::string::npos) return texto;
    const char separador = plat::DefaultFormatSettings().decimalSeparator;
    std::string mantissa = texto.substr(0, e);
    std::string sinal;
    if (!mantissa.empty() && (mantissa[0] == '-' || mantissa[0] == '+')) {
        if (mantissa[0] == '-') sinal = "-";
        mantissa.erase(0, 1);
    }
    int expoente = 0;
    // Text whose exponent or digits cannot be read goes back unchanged rather than being rebuilt
    // wrongly.
    if (!plat::TryStrToInt(texto.substr(e + 1), expoente)) return texto;
    const std::size_t s = mantissa.find(separador);
    std::string digitos = mantissa;
    int inteiros = static_cast<int>(mantissa.size());
    if (s != std::string::npos) {
        digitos.erase(s, 1);
        inteiros = static_cast<int>(s);
    }
    if (!plat::IsDigits(digitos)) return texto;
    // Moves the decimal point by the exponent. "5,55E-17" has 1 whole digit, so it becomes -16:
    // "0,", sixteen zeros and "555". "1,23456789012346E15" becomes 16 with only 15 digits, so one
    // zero is appended.
    inteiros += expoente;
    const int total = static_cast<int>(digitos.size());
    if (inteiros <= 0) return sinal + "0" + separador + std::string(static_cast<std::size_t>(-inteiros), '0') + digitos;
    if (inteiros >= total) return sinal + digitos + std::string(static_cast<std::size_t>(inteiros - total), '0');
    return sinal + digitos.substr(0, static_cast<std::size_t>(inteiros)) + separador +
           digitos.substr(static_cast<std::size_t>(inteiros));
}

void Foca(ICampoEditavel& campo) {
    if (campo.CanFocus()) campo.SetFocus();
}

} // namespace

std::string TFuncoes::removeCaracteresEspeciais(const std::string& texto) {
    static constexpr std::string_view de = "àáâãäåèéêëìíîïòóôõöùúûüçýÿñÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÇÝŸÑ€";
    static constexpr std::string_view para = "aaaaaaeeeeiiiiooooouuuucyynAAAAAAEEEEIIIIOOOOOUUUUCYYNC";
    static const std::string_view fora = "&;ØøÐÞþðÆßæ¼½¡¾£©¥®§ª¤²¦³«¹¬¯µº¶´·¨°±¸»¿×¢÷^;ºª`~";
    // The tables are matched byte by byte, so each accented letter must occupy a single byte. In
    // an encoding that uses two, such as UTF-8, the sizes differ and compilation stops here. A
    // letter added to `de` needs its replacement at the same position of `para`.
    static_assert(de.size() == 55 && para.size() == 55);
    std::string r;
    const std::string t = plat::Trim(texto);
    r.reserve(t.size());
    for (char c : t) {
        const auto i = de.find(c);
        // The euro sign becomes "C"; a character in neither table is kept.
        if (i != std::string_view::npos) r += para[i];
        else if (fora.find(c) == std::string_view::npos) r += c;
    }
    return r;
}

std::string TFuncoes::removeAcentos(const std::string& texto, bool especiais) {
    // This path also trims the text. The one below keeps the length and every position, since it
    // swaps one byte for one byte.
    if (especiais) return removeCaracteresEspeciais(texto);
    static constexpr std::string_view de = "àáâãäåèéêëìíîïòóôõöùúûüçýÿñÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÇÝŸÑ";
    static constexpr std::string_view para = "aaaaaaeeeeiiiiooooouuuucyynAAAAAAEEEEIIIIOOOOOUUUUCYYN";
    static_assert(de.size() == para.size());
    std::string r = texto;
    for (char& c : r) {
        const auto i = de.find(c);
        if (i != std::string_view::npos) c = para[i];
    }
    return r;
}

std::string TFuncoes::strZero(const std::string& texto, int tamanho) {
    std::string t = plat::Trim(texto);
    // The end of the text is what survives: "12345" at 3 gives "345", while "7" gives "007".
    if (static_cast<int>(t.size()) > tamanho) t = plat::RightStr(t, tamanho);
    return plat::PadLeft(t, tamanho, '0');
}

double TFuncoes::truncaDecimais(int decimais, double valor) {
    std::string texto = TextoSemExpoente(valor);
    const int p = plat::Pos(std::string(1, plat::DefaultFormatSettings().decimalSeparator), texto);
    // `p` is the separator's position counted from 1, so "2,349" at 2 decimals keeps 4 characters,
    // "2,34". Scaling and truncating would fail on 1.15: times 100 it is 114.99999999999999, which
    // cuts to 1.14.
    if (p > 0) texto = plat::Copy(texto, 1, p + decimais);
    double resultado = 0;
    if (!plat::TryStrToFloat(texto, resultado)) return 0;
    return resultado;
}

double TFuncoes::arredonda(double valor, int decimais) { return RoundDecimalHalfAway(valor, decimais); }

double TFuncoes::divide(double dividendo, double divisor) {
    return divisor == 0 ? 0 : dividendo / divisor;
}

// Both alternatives are evaluated before the call, so the condition cannot protect an expression
// that fails when it is false.
plat::Variant TFuncoes::iif(bool condicao, const plat::Variant& verdadeiro, const plat::Variant& falso) {
    return condicao ? verdadeiro : falso;
}

void TFuncoes::atribuiPropriedade(plat::TObject* objeto, const std::string& propriedade,
                                  const plat::Variant& valor) {
    plat::AssignProperty(objeto, propriedade, valor);
}

std::unique_ptr<plat::TObject> TFuncoes::copiaObjeto(const plat::TObject& objeto) {
    return plat::CopyObject(objeto);
}

std::string TFuncoes::converteSerie(const std::string& serie, bool formaLetra, bool menos900) {
    try {
        std::string s = plat::Trim(serie);
        // Four characters or more are not treated as a series and return exactly as received,
        // blanks included.
        if (s.size() >= 4) return serie;
        if (plat::IsDigits(s)) {
            s = plat::IntToStr(plat::StrToInt(s));  // without leading zeros
            // One-digit numbers take two places, so "005" gives "05", and "012" leaves on the next
            // line as "12". Only numbers from 100 to 999 go further.
            if (s.size() == 1) return "0" + s;
            if (s.size() == 2 || plat::StrToInt(s) < 80) return s;
        } else if (s.size() == 1) {
            return s;
        }
        // The codes are replaced in order wherever they occur, so "915" becomes "A5".
        if (formaLetra) {
            static const char* const codigos[] = {"91", "92", "93", "94", "95", "96", "97"};
            for (int i = 0; i < 7; ++i)
                s = plat::ReplaceAll(s, codigos[i], std::string(1, static_cast<char>('A' + i)));
            return s;
        }
        // A series already numeric leaves here, so `menos900` only affects one that came with
        // letters.
        if (plat::IsDigits(s)) return plat::PadLeft(s, 3, '0');
        for (int i = 0; i < 7; ++i)
            s = plat::ReplaceAll(s, std::string(1, static_cast<char>('A' + i)), plat::IntToStr(91 + i));
        // "A5" has become "915" by now, and with `menos900` it gives "15". Text that still is not
        // a number counts as 0 and gives "000".
        const std::int64_t valor = plat::StrToInt64Def(s, 0);
        if (menos900 && valor >= 910) {
            try {
                return plat::PadLeft(plat::IntToStr(static_cast<long long>(valor - 900)), 2, '0');
            } catch (...) {
                return "00";
            }
        }
        return plat::PadLeft(plat::IntToStr(static_cast<long long>(valor)), 3, '0');
    } catch (...) {
        return serie;
    }
}

bool TFuncoes::serieContingencia(const std::string& serie) {
    const std::string s = plat::Trim(serie);
    if (s.empty()) return false;
    // 910 is the first number converteSerie writes with a letter, "A0", so both spellings get the
    // same answer. Only capital letters are recognised below.
    if (plat::IsDigits(s)) return plat::StrToInt64Def(s, 0) > 909;
    for (char c : s)
        if (c >= 'A' && c <= 'G') return true;
    return false;
}

bool TFuncoes::validaPeriodo(ICampoEditavel& dataInicial, ICampoEditavel& dataFinal, bool /*flag*/,
                             const std::string& anoBase, bool /*flag2*/, const std::string& lado,
                             const std::string& legendaFinal, const std::string& legendaInicial) {
    // Both fields are completed although only one side is judged, because the order check compares
    // the two dates.
    CompletaData(dataInicial, anoBase);
    CompletaData(dataFinal, anoBase);

    // Any side other than "Ini", in whatever case, is taken as the final one.
    const bool inicio = plat::SameText(lado, "Ini");
    ICampoEditavel& campo = inicio ? dataInicial : dataFinal;
    const std::string& legenda = inicio ? legendaInicial : legendaFinal;
    const std::string& outraLegenda = inicio ? legendaFinal : legendaInicial;

    TDateTime data;
    if (!plat::TryStrToDate(campo.GetText(), data)) {
        const bool vazio = plat::OnlyDigits(campo.GetText()).empty();
        plat::ShowMessage(plat::MsgKind::Warning,
                          Capitalizada(legenda) + (vazio ? " não pode ficar em branco." : " inválida."),
                          "Alerta");
        Foca(campo);
        return false;
    }
    TDateTime ini, fim;
    // The order is checked only when both dates are readable, so the first field can be accepted
    // while the other is still blank. Equal dates pass.
    if (plat::TryStrToDate(dataInicial.GetText(), ini) && plat::TryStrToDate(dataFinal.GetText(), fim) &&
        fim < ini) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          Capitalizada(legenda) +
                              (inicio ? " não pode ser maior que " : " não pode ser menor que ") + outraLegenda,
                          "Alerta");
        Foca(campo);
        return false;
    }
    return true;
}

long double TFuncoes::arredondaPotencia(std::int8_t expoente, long double valor) {
    const long double p = std::pow(10.0L, static_cast<long double>(expoente));
    // Truncation goes towards zero, so the half is added with the value's own sign: at exponent 1,
    // 25 gives 3.0 and then 30, and -25 gives -30.
    if (valor >= 0) return std::trunc(valor / p + 0.5L) * p;
    return std::trunc(valor / p - 0.5L) * p;
}

double TFuncoes::arredondaABNT(double valor, int decimais, double tolerancia) {
    // Only the size of `decimais` counts: -2 rounds like 2.
    const long double p = std::pow(10.0L, static_cast<long double>(std::abs(decimais)));
    // Works on the absolute value, split into whole tens `w` and a remainder `f` below 10, so that
    // only a small number is scaled. The sign returns at the end, which makes negative values
    // mirror positive ones.
    const long double a = std::fabs(static_cast<long double>(valor)) / 10.0L;
    const long double w = std::trunc(a);
    const long double f = (a - w) * 10.0L;
    // Rounding to 9 decimals removes the noise left by the split and the scaling, which could
    // otherwise push an exact half to either side.
    const long double g = arredondaPotencia(-9, f * p);
    const long double h = std::trunc(g);
    const long double fracG = g - h;
    // The two digits after the last kept one: above 50 goes up, below 50 goes down, and 50 itself
    // needs the closer look below.
    const long double d = std::trunc(fracG * 100.0L);
    long double mantido;
    if (d > 50) {
        mantido = h + 1;
    } else if (d < 50) {
        mantido = h;
    } else {
        const bool impar = static_cast<std::int64_t>(h) % 2 != 0;
        const long double g10 = g * 10.0L;
        // With `g` at 234.5, 234 is even and stays, while 235.5 goes up to 236. With 234.5006,
        // `g10` is 2345.006, and its fraction exceeds the default tolerance, so it is more than a
        // half and goes up to 235.
        if (impar || (g10 - std::trunc(g10)) > tolerancia) mantido = h + 1;
        else mantido = h;
    }
    const long double resultado = w * 10.0L + mantido / p;
    return static_cast<double>(valor < 0 ? -resultado : resultado);
}

double TFuncoes::percentual(double percentual, double base) {
    // The cut drops the third decimal whatever it is: 10 percent of 1.99 is 0.199 and gives 0.19.
    return truncaDecimais(2, percentual / 100 * base);
}

std::vector<std::string> TFuncoes::listaArquivos(const std::string& pasta, bool comSubpastas) {
    std::vector<std::string> lista;
    if (pasta.empty()) return lista;
    DIR* dir = opendir(pasta.c_str());
    if (!dir) return lista;
    std::vector<std::string> nomes;
    while (dirent* e = readdir(dir)) {
        std::string nome = e->d_name;
        if (nome == "." || nome == "..") continue;
        std::string caminho = pasta + "/" + nome;
        struct stat st {};
        // stat follows links, so a link to a folder counts as a folder. An entry it cannot read,
        // such as a broken link, counts as a file and is listed.
        const bool ehPasta = stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (ehPasta && !comSubpastas) continue;
        nomes.push_back(nome);
    }
    closedir(dir);
    // readdir gives no particular order; sorting makes the result repeatable.
    std::sort(nomes.begin(), nomes.end());
    for (const auto& nome : nomes) lista.push_back(pasta + "/" + nome);
    return lista;
}

bool TFuncoes::validaHora(const std::string& hora, std::string& mensagem) {
    mensagem.clear();
    // Hours and minutes must each have two characters filled in. An incomplete time returns false
    // with `mensagem` empty, which lets the caller tell it from one that is complete but invalid.
    if (plat::Trim(plat::Copy(hora, 1, 2)).size() < 2 || plat::Trim(plat::Copy(hora, 4, 2)).size() < 2)
        return false;
    TDateTime dt;
    if (plat::TryStrToDateTime(hora, dt) || plat::TryStrToTime(hora, dt)) return true;
    mensagem = "Hora inválida";
    return false;
}

int TFuncoes::encerraProcesso(const std::string& executavel) {
    if (executavel.empty()) return 0;
    // Only the exact program, and only processes of this user: a name shared by someone
    // else's program is never enough.
    std::string alvo = executavel.find('/') == std::string::npos ? plat::BesideExe(executavel) : executavel;
    std::error_code ec;
    // The links under /proc show resolved paths, so the target is resolved as well, or a path
    // through a symbolic link would never match. On failure the path is used as given.
    auto canonico = std::filesystem::weakly_canonical(alvo, ec);
    if (!ec) alvo = canonico.string();
    const uid_t eu = getuid();
    const pid_t proprio = getpid();
    int resultado = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        if (!plat::IsDigits(e->d_name)) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(e->d_name));
        // Skipping itself lets a program end its other running instances.
        if (pid == proprio) continue;
        const std::string base = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (stat(base.c_str(), &st) != 0 || st.st_uid != eu) continue;
        char buf[4096];
        const ssize_t n = readlink((base + "/exe").c_str(), buf, sizeof buf - 1);
        // The process may have ended meanwhile or its link may be unreadable; either way it is
        // passed over. readlink adds no terminator, hence the explicit length below.
        if (n <= 0) continue;
        std::string exe(buf, static_cast<std::size_t>(n));
        // Linux adds this suffix to the link once the running file has been removed or replaced;
        // without it the old instance still matches.
        const std::string apagado = " (deleted)";
        if (exe.size() > apagado.size() && exe.compare(exe.size() - apagado.size(), apagado.size(), apagado) == 0)
            exe.resize(exe.size() - apagado.size());
        if (exe != alvo) continue;
        // SIGKILL cannot be handled, so the process gets no chance to save or clean up. Each match
        // overwrites the result, so an earlier failure is hidden by a later success.
        resultado = kill(pid, SIGKILL) == 0 ? 1 : 0;
    }
    closedir(proc);
    return resultado;
}

bool TFuncoes::exigeCEST(const std::string& csosn, const std::string& cst, bool simples) {
    if (simples) {
        std::string c = plat::Trim(csosn);
        // "0500" is compared as "500"; a code of any other length is compared whole.
        if (c.size() == 4) c.erase(0, 1);
        return c == "201" || c == "202" || c == "203" || c == "500" || c == "900";
    }
    std::string c = plat::Trim(cst);
    if (c.size() == 3) c.erase(0, 1);
    return c == "10" || c == "30" || c == "60" || c == "70" || c == "90";
}

void TFuncoes::finalizaProcesso(const std::string& executavel) { (void)encerraProcesso(executavel); }

// Expects 0 to 35 and does not check it: 10 gives "A" and 35 gives "Z".
char TFuncoes::digitoBase36(int valor) {
    return valor < 10 ? static_cast<char>('0' + valor) : static_cast<char>('A' + valor - 10);
}

std::string TFuncoes::codigoBase36(std::int64_t valor, int digitos) {
    long double limite = std::pow(36.0L, static_cast<long double>(digitos));
    // Checked before converting, so the text below never exceeds `digitos` characters. A negative
    // value raises the same error.
    if (valor < 0 || static_cast<long double>(valor) >= limite) throw plat::Exception("Limite excedido.");
    std::string texto;
    while (valor > 0) {
        // Remainders come out last digit first, so each goes to the front: 100 at 3 digits gives
        // "S", then "2S", and the padding makes "02S". Zero skips the loop and becomes all zeros.
        texto.insert(texto.begin(), digitoBase36(static_cast<int>(valor % 36)));
        valor /= 36;
    }
    return plat::PadLeft(texto, digitos, '0');
}

std::string TFuncoes::geraStringAleatoria(int tamanho, int tipo) {
    static const char* const alfabetos[] = {
        "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
        "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "1234567890abcdefghijklmnopqrstuvwxyz",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
        "1234567890",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
        "abcdefghijklmnopqrstuvwxyz",
    };
    // The upper limit must follow the number of alphabets in the table above.
    if (tipo < 0 || tipo > 6 || tamanho <= 0) return {};
    const std::string alfabeto = alfabetos[tipo];
    // Seeded once per thread, so threads share no generator and need no lock.
    thread_local std::mt19937 gerador{std::random_device{}()};
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<std::size_t> sorteio(0, alfabeto.size() - 1);
    std::string texto;
    texto.reserve(static_cast<std::size_t>(tamanho));
    for (int i = 0; i < tamanho; ++i) texto += alfabeto[sorteio(gerador)];
    return texto;
}

std::string StrZero(const std::string& texto, int tamanho) { return TFuncoes::strZero(texto, tamanho); }

plat::Variant IIf(bool condicao, const plat::Variant& verdadeiro, const plat::Variant& falso) {
    return condicao ? verdadeiro : falso;
}

std::string SubstituiTexto(const std::string& texto, const std::string& de, const std::string& por) {
    if (de.empty()) return texto;
    return plat::ReplaceAll(texto, de, por);
}

double TruncaValor(int decimais, double valor) {
    std::string texto = TextoSemExpoente(valor);
    const int p = plat::Pos(std::string(1, plat::DefaultFormatSettings().decimalSeparator), texto);
    if (p > 0) texto = plat::Copy(texto, 1, p + decimais);
    // The same cut as truncaDecimais, but text that does not convert raises instead of giving 0.
    return plat::StrToFloat(texto);
}

std::string GeraCodigos(const std::string& texto, int tamanho) {
    if (tamanho <= 0) return {};
    std::string t = texto.substr(0, static_cast<std::size_t>(tamanho));
    t.resize(static_cast<std::size_t>(tamanho), ' ');
    std::string codigos;
    codigos.reserve(t.size() * 3);
    // "AB" at 3 is filled to "AB " and written from the end: "032066065". The blanks added here
    // stay in the text when it is decoded.
    for (auto it = t.rbegin(); it != t.rend(); ++it) {
        // Without the unsigned step, bytes above 127 could be negative and give wrong digits.
        const unsigned c = static_cast<unsigned char>(*it);
        codigos += static_cast<char>('0' + c / 100);
        codigos += static_cast<char>('0' + c / 10 % 10);
        codigos += static_cast<char>('0' + c % 10);
    }
    return codigos;
}

std::string ConverteCodigos(const std::string& codigos, int tamanho) {
    std::string texto;
    // Groups are read from the last to the first, which undoes the reversal: "032066065" gives
    // "A", "B" and a blank. When `codigos` is too short the group stays empty and raises.
    for (int i = tamanho; i >= 1; --i) {
        const std::string grupo = codigos.size() >= static_cast<std::size_t>(i) * 3
                                      ? codigos.substr(static_cast<std::size_t>(i - 1) * 3, 3)
                                      : std::string();
        const int c = grupo.size() == 3 && plat::IsDigits(grupo) ? std::stoi(grupo) : -1;
        if (c < 0 || c > 255) throw plat::EConvertError("'" + grupo + "' is not a valid character code");
        texto += static_cast<char>(c);
    }
    return texto;
}

int TCasasDecimaisUtil::contaCasasDecimais(const std::string& texto) {
    const auto p = texto.rfind('.');
    if (p == std::string::npos) return 0;
    return static_cast<int>(texto.size() - p - 1);
}

bool TFuncoes::validaGTIN(const std::string& codigo) {
    const std::size_t n = codigo.size();
    if (n != 8 && (n < 12 || n > 14)) return false;
    for (char c : codigo)
        if (c < '0' || c > '9') return false;
    // Weights 3 and 1 alternate from the digit next to the check digit leftwards.
    int soma = 0;
    // Counting from the right gives every accepted length the same weights, with no padding
    // needed.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const int digito = codigo[n - 2 - i] - '0';
        soma += digito * (i % 2 == 0 ? 3 : 1);
    }
    // For "12345670" the sum is 21+6+15+4+9+2+3 = 60. The outer remainder turns the resulting 10
    // into 0, which matches the check digit.
    return (10 - soma % 10) % 10 == codigo[n - 1] - '0';
}

double ArredondaValor(int decimais, double valor) {
    std::string mascara = "########0";
    // Zero or negative decimals use the whole-number mask, unlike arredonda, where -1 rounds to
    // tens.
    if (decimais > 0) mascara += "." + std::string(static_cast<std::size_t>(decimais), '0');
    return plat::StrToFloat(plat::FormatFloat(mascara, valor));
}

// ---- NF-e items

namespace {

// GS1 prefix ranges (three digits after the indicator of a GTIN-14) that the organisation has
// assigned to its member organisations or to general use.
constexpr std::pair<int, int> kFaixasGS1[] = {
    {0, 19},    {30, 39},   {60, 139},  {300, 379}, {380, 380}, {383, 383}, {385, 385}, {387, 387},
    {389, 390}, {400, 440}, {450, 459}, {460, 469}, {470, 471}, {474, 490}, {491, 499}, {500, 509},
    {520, 521}, {528, 531}, {535, 535}, {539, 539}, {540, 549}, {560, 560}, {569, 569}, {570, 579},
    {590, 590}, {594, 594}, {599, 601}, {603, 604}, {608, 609}, {611, 611}, {613, 613}, {615, 616},
    {618, 619}, {620, 631}, {640, 649}, {680, 681}, {690, 699}, {700, 709}, {729, 729}, {730, 739},
    {740, 746}, {750, 750}, {754, 755}, {759, 759}, {760, 769}, {770, 771}, {773, 773}, {775, 775},
    {777, 780}, {784, 784}, {786, 786}, {789, 790}, {800, 839}, {840, 850}, {858, 860}, {865, 865},
    {867, 872}, {873, 881}, {883, 885}, {888, 888}, {890, 890}, {893, 893}, {896, 896}, {899, 899},
    {900, 919}, {930, 939}, {940, 951}, {955, 955}, {958, 958}, {960, 969}, {977, 979},
};

} // namespace

// Looks at the prefix only; length and check digit are left to validaGTIN.
bool TFuncoes::validaPrefixoGTIN(const std::string& codigo) {
    if (codigo.empty()) return false;
    for (char c : codigo)
        if (c < '0' || c > '9') return false;
    // These starting digits are compared with the text as given, before any padding, and this
    // refusal must come before the ranges, whose first one includes 0.
    if (codigo.rfind("00000", 0) == 0) return false;
    for (const char* restrito : {"00001", "0001", "0009", "00009", "99"})
        if (codigo.rfind(restrito, 0) == 0) return true;
    const std::string t = codigo.size() >= 14 ? codigo.substr(codigo.size() - 14)
                                              : std::string(14 - codigo.size(), '0') + codigo;
    // Position 0 is the GTIN-14 indicator, so the prefix is the next three digits: a 13-digit code
    // starting with 789 gains one zero and still reads 789. Of a longer text only the last 14
    // digits count.
    const int prefixo = std::stoi(t.substr(1, 3));
    for (const auto& [de, ate] : kFaixasGS1)
        if (prefixo >= de && prefixo <= ate) return true;
    return false;
}

bool TributacaoComST(const std::string& csosn, const std::string& cst, bool simples) {
    return TFuncoes::exigeCEST(csosn, cst, simples);
}

// Takes the decimals first, the reverse of arredonda. Since int and double convert to each other,
// swapped arguments still compile.
double Arredonda(int decimais, double valor) { return TFuncoes::arredonda(valor, decimais); }
