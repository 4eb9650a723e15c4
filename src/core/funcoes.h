#pragma once
// Text, number, date and validation routines shared by the screens and the point of sale.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/variant/variant.h"

namespace plat { class TObject; }
namespace plat::db { class Connection; }

// A masked text field a routine completes and focuses (a screen adapts its own control).
class ICampoEditavel {
public:
    virtual ~ICampoEditavel() = default;
    virtual std::string GetText() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool CanFocus() const { return true; }
    virtual void SetFocus() = 0;
};

class TFuncoes {
public:
    // Trimmed, cut to its last `tamanho` characters, left-filled with "0".
    static std::string strZero(const std::string& texto, int tamanho);
    // Trimmed; accented letters (and the euro sign) become plain letters and a fixed set of
    // symbols ("&", ";", "º", "ª", "^", "`", "~", ...) is dropped.
    static std::string removeCaracteresEspeciais(const std::string& texto);
    // Accented letters, "ç" and "ñ" become plain letters (not trimmed); with `especiais` the
    // symbols removeCaracteresEspeciais drops are dropped as well.
    static std::string removeAcentos(const std::string& texto, bool especiais);
    // Cut (not rounded) to `decimais` decimals through its text; 0 when the text does not convert back.
    static double truncaDecimais(int decimais, double valor);
    // Rounded to `decimais` decimals, halves away from zero, on the value's decimal digits.
    static double arredonda(double valor, int decimais);
    // 0 when the divisor is 0.
    static double divide(double dividendo, double divisor);
    static plat::Variant iif(bool condicao, const plat::Variant& verdadeiro, const plat::Variant& falso);
    template <class T>
    static T iif(bool condicao, const T& verdadeiro, const T& falso) { return condicao ? verdadeiro : falso; }

    // Writes the variant into the object's writable published property; every error is swallowed.
    static void atribuiPropriedade(plat::TObject* objeto, const std::string& propriedade,
                                   const plat::Variant& valor);
    // A new object of the same class with the published properties copied; the caller owns it.
    static std::unique_ptr<plat::TObject> copiaObjeto(const plat::TObject& objeto);

    // The fiscal series normalised (letters "A"-"G" for "91"-"97" and back); never raises.
    static std::string converteSerie(const std::string& serie, bool formaLetra, bool menos900);
    // A contingency series: a number above 909, or a text holding one of the letters A to G.
    static bool serieContingencia(const std::string& serie);

    // Completes a partly typed date in both fields and checks the side asked ("Ini" or "Fim").
    // The two flags are accepted for the callers' sake; they change nothing here.
    static bool validaPeriodo(ICampoEditavel& dataInicial, ICampoEditavel& dataFinal, bool flag,
                              const std::string& anoBase, bool flag2, const std::string& lado,
                              const std::string& legendaFinal, const std::string& legendaInicial);

    // ABNT NBR 5891 rounding.
    static double arredondaABNT(double valor, int decimais, double tolerancia = 0.00001);
    // Rounding to the even digit: the absolute value goes up above one half, down below it, and
    // an exact half (what follows not above the tolerance) to the even last digit; the sign is
    // put back. The same rule as arredondaABNT, in the argument order its callers use.
    static double arredondaPar(int decimais, double tolerancia, double valor) {
        return arredondaABNT(valor, decimais, tolerancia);
    }
    // All digits, 8 or 12 to 14 of them, the last the GS1 check digit of the others; never raises.
    static bool validaGTIN(const std::string& codigo);
    // Whether the GTIN carries a prefix GS1 assigned: false for an empty or non-numeric text and
    // for "00000"; true for the restricted prefixes "00001", "0001", "0009", "00009" and "99";
    // otherwise the prefix of the text padded to 14 digits must lie in a GS1 range.
    static bool validaPrefixoGTIN(const std::string& codigo);
    // Half away from zero at 10^expoente.
    static long double arredondaPotencia(std::int8_t expoente, long double valor);
    // percentual / 100 * base, cut to 2 decimals.
    static double percentual(double percentual, double base);
    // Every entry of the folder as folder + "/" + name; subfolders listed (not entered) when asked.
    static std::vector<std::string> listaArquivos(const std::string& pasta, bool comSubpastas);
    // A masked "hh:mm" time.
    static bool validaHora(const std::string& hora, std::string& mensagem);
    // Ends this user's processes running exactly the given program (a bare name is the program
    // beside the executable); the result of the last termination (non-zero on success), 0 when none.
    static int encerraProcesso(const std::string& executavel);
    static void finalizaProcesso(const std::string& executavel);
    static char digitoBase36(int valor);
    // Raises "Limite excedido." when the value needs more than `digitos` digits.
    static std::string codigoBase36(std::int64_t valor, int digitos);
    // Kinds 0 to 6 pick the alphabet; any other kind gives "".
    static std::string geraStringAleatoria(int tamanho, int tipo);
    // Whether the tax situation needs a CEST code: under Simples the CSOSN (a 4-character code
    // loses its origin digit) is 201, 202, 203, 500 or 900; otherwise the CST (a 3-character code
    // loses its origin digit) is 10, 30, 60, 70 or 90.
    static bool exigeCEST(const std::string& csosn, const std::string& cst, bool simples);
    // The user's level for a menu option from ACESSOS; 0 without a row, 3 for a top-level user.
    static int nivelAcesso(plat::db::Connection& conexao, const std::string& usuario,
                           const std::string& opcaoMenu);
};

// Short forms of the shared routine library.
std::string StrZero(const std::string& texto, int tamanho);
plat::Variant IIf(bool condicao, const plat::Variant& verdadeiro, const plat::Variant& falso);
std::string SubstituiTexto(const std::string& texto, const std::string& de, const std::string& por);
// Cut to `decimais` decimals through the shortest text form; raises the conversion error when
// the text does not convert back.
double TruncaValor(int decimais, double valor);

// The program's reversible encoding of stored passwords (not a cipher; other programs read it):
// the text's first `tamanho` characters (blanks added when shorter), last first, each as its
// three-digit decimal code. ConverteCodigos reads `tamanho` groups back; a group that is not
// three digits of a character code raises the conversion error.
std::string GeraCodigos(const std::string& texto, int tamanho);
std::string ConverteCodigos(const std::string& codigos, int tamanho);

class TCasasDecimaisUtil {
public:
    // Characters after the last "." (whatever the locale); 0 without one.
    static int contaCasasDecimais(const std::string& texto);
};

// ---- NF-e items
// The same test as TFuncoes::exigeCEST.
bool TributacaoComST(const std::string& csosn, const std::string& cst, bool simples);
// Half away from zero on the 15-digit text of valor * 10^decimais.
double Arredonda(int decimais, double valor);

// Rounded through the text of the mask "########0." followed by `decimais` zeros.
double ArredondaValor(int decimais, double valor);
