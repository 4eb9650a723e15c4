// Fiscal codes, taxpayer-number and barcode checks, and the code pair of the general functions.
#include "core/validacoes.h"
#include "devices-interface/jiximp.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/codigos.h"
#include "general/funcoesmirvano.h"

namespace {

// Positions count from 1, as in the Pascal-style Copy; a character that is not a digit ends in a
// conversion error from StrToInt.
int Digito(const std::string& s, int posicao) {
    return plat::StrToInt(plat::Copy(s, posicao, 1));
}

} // namespace

// Letter pairs, negative codes and single letters collapse into one code: "FF", "-2" and "F" give
// "F1". A code outside the lists comes back unchanged, so normalizing "F1" again is harmless.
std::string TFuncoesMirvano::NormalizaTotalizador(const std::string& codigo) const {
    if (codigo == "FF" || codigo == "-2" || codigo == "F") return "F1";
    if (codigo == "NN" || codigo == "-4" || codigo == "N") return "N1";
    if (codigo == "II" || codigo == "-3" || codigo == "I") return "I1";
    if (codigo == "SF" || codigo == "-11" || codigo == "FS") return "FS1";
    if (codigo == "SN" || codigo == "-13" || codigo == "NS") return "NS1";
    if (codigo == "SI" || codigo == "-12" || codigo == "IS") return "IS1";
    return codigo;
}

std::string TFuncoesMirvano::TotalizadorPorCST(const std::string& cst) const {
    if (cst == "0400" || cst == "040") return "I1";
    if (cst == "0500" || cst == "060") return "F1";
    return "N1";
}

// Returns "1" to "6" for the first prefix equal to codigoTributo, so the array order decides when
// two prefixes hold the same text. Only a match writes aliquota; otherwise the result is empty and
// the caller's value stays as it was.
std::string TFuncoesMirvano::TipoAliquotaZero(const std::string& codigoTributo, double& aliquota) const {
    const TJixImp* d = ImpressoraFiscal();
    const TPrefixosAliquota padrao;
    // With no printer configured the default prefixes stand in, so this lookup works without a
    // device.
    const TPrefixosAliquota& p = d ? d->prefixosAliquota : padrao;
    const std::pair<const std::string*, const char*> ordem[] = {
        {&p.NaoIncidenciaICMS, "1"}, {&p.SubstituicaoICMS, "2"}, {&p.IsencaoICMS, "3"},
        {&p.NaoIncidenciaISS, "4"},  {&p.SubstituicaoISS, "5"},  {&p.IsencaoISS, "6"},
    };
    for (const auto& [texto, tipo] : ordem) {
        if (codigoTributo == *texto) {
            aliquota = 0;
            return tipo;
        }
    }
    return "";
}

bool TFuncoesMirvano::ValidaCPFCNPJ(const std::string& numero, const std::string& tipo) const {
    // The registry's check decides; this name keeps its callers' contract: ten characters or
    // fewer are simply invalid, and a character that is not a digit is a conversion error.
    const std::string n = plat::Trim(numero);
    if (n.size() <= 10) return false;
    for (char c : n)
        if (c < '0' || c > '9') plat::StrToInt(std::string(1, c));
    // Any tipo other than "J" is checked as "F".
    return ValidaCpfCnpj(n, tipo == "J" ? "J" : "F");
}

// Modulo 11 with weights 2 to 9 running from the right and starting over at 2. For "123": 3*2 +
// 2*3 + 1*4 = 16, the remainder is 5 and the digit is 6. Remainders 0 and 1 give "0", since 11 - r
// would need two digits.
std::string TFuncoesMirvano::DigitoCNPJ(const std::string& digitos) const {
    const std::string s = plat::Trim(digitos);
    int soma = 0, peso = 2;
    for (int i = static_cast<int>(s.size()); i >= 1; --i) {
        soma += Digito(s, i) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return plat::IntToStr(r < 2 ? 0 : 11 - r);
}

bool TFuncoesMirvano::ValidaDigitoGTIN(const std::string& codigo) {
    if (codigo.empty() || !plat::IsDigits(codigo)) return false;
    const std::size_t n = codigo.size();
    if (n != 8 && n != 12 && n != 13 && n != 14) return false;
    int soma = 0;
    int peso = 3;
    // Starts at the digit left of the check digit, which always weighs 3, so one loop serves all
    // four lengths. For "12345670" the sum is 60.
    for (std::size_t i = n - 1; i-- > 0;) {
        soma += (codigo[i] - '0') * peso;
        peso = peso == 3 ? 1 : 3;
    }
    // The outer modulo turns 10 into 0 when the sum is a multiple of ten: a sum of 60 gives check
    // digit 0.
    const int verificador = (10 - soma % 10) % 10;
    return codigo[n - 1] - '0' == verificador;
}

// Both ends of a range are inclusive and the gaps are rejected: 381 and 382 fall between two
// entries. The table is built on the first call and shared afterwards.
const std::vector<TRangePrefixGTIN>& TFuncoesMirvano::PrefixosGTIN() {
    static const std::vector<TRangePrefixGTIN> faixas = {
        {0, 139, "GS1 US"},   {200, 380, ""}, {383, 383, ""}, {385, 385, ""}, {387, 387, ""},
        {389, 389, ""},       {400, 440, ""}, {450, 471, ""}, {474, 509, ""}, {520, 521, ""},
        {528, 531, ""},       {535, 535, ""}, {539, 549, ""}, {560, 560, ""}, {569, 579, ""},
        {590, 590, ""},       {594, 594, ""}, {599, 601, ""}, {603, 604, ""}, {608, 609, ""},
        {611, 611, ""},       {613, 613, ""}, {615, 616, ""}, {618, 629, ""}, {640, 649, ""},
        {690, 709, ""},       {729, 746, ""}, {750, 750, ""}, {754, 755, ""}, {759, 771, ""},
        {773, 773, ""},       {775, 775, ""}, {777, 780, ""}, {784, 784, ""}, {786, 786, ""},
        {789, 790, "GS1 Brasil"}, {800, 850, ""}, {858, 860, ""}, {865, 865, ""}, {867, 880, ""},
        {884, 885, ""},       {888, 888, ""}, {890, 890, ""}, {893, 893, ""}, {896, 896, ""},
        {899, 919, ""},       {930, 951, ""}, {955, 955, ""}, {958, 958, ""}, {960, 969, ""},
        {977, 984, ""},       {990, 999, ""},
    };
    return faixas;
}

// Looks only at the leading digits; length and check digit belong to ValidaDigitoGTIN. Unlike that
// method, this one trims the code first.
bool TFuncoesMirvano::ValidaPrefixoGTIN(const std::string& codigo) {
    const std::string s = plat::Trim(codigo);
    if (s.empty() || !plat::IsDigits(s)) return false;
    const std::string cinco = plat::Copy(s, 1, 5);
    const std::string quatro = plat::Copy(s, 1, 4);
    // Has to come before the table, because "000" reads as 0 and would fall in the 0 to 139 range.
    if (cinco == "00000") return false;
    if (cinco == "00001" || cinco == "00009" || quatro == "0001" || quatro == "0009" ||
        plat::Copy(s, 1, 2) == "99")
        return true;
    const int prefixo = plat::StrToInt(plat::Copy(s, 1, 3));
    for (const TRangePrefixGTIN& f : PrefixosGTIN())
        if (prefixo >= f.Inicio && prefixo <= f.Fim) return true;
    return false;
}

// Here n is the length of the plain text. DescriptografaCodigos takes the number of
// three-character groups instead, so 20 characters encoded to 60 are read back with n = 60 / 3 =
// 20.
std::string TFuncoesMirvano::CriptografaCodigos(const std::string& texto, int n) const {
    return CodificaTresDigitos(texto, n);
}

std::string TFuncoesMirvano::DescriptografaCodigos(const std::string& codigo, int n) const {
    return DecodificaTresDigitos(codigo, n);
}
