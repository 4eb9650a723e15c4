/*
 * Implements the setters of a register row and the checked access to a list of rows. Two macros
 * generate the plain and the trimming setters, while the document numbers and the product code
 * have handwritten ones that pad with zeros. The values are normalised on the way in, so the
 * getters can return the stored fields as they are.
 */
#include "pos-records/documents/gravalog.h"

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

// The trimmed text read as an integer and written with at least `digitos` digits.
std::string Preenche(const std::string& valor, int digitos) {
    // Blank input stays empty and is not turned into a row of zeros.
    const std::string s = plat::Trim(valor);
    if (s.empty()) return s;
    const long long n = plat::StrToInt64(s);
    // The sign is set aside so that the zeros go between it and the digits: with 6 digits "42"
    // gives "000042" and "-42" gives "-000042", seven characters long.
    std::string numero = plat::IntToStr(n < 0 ? -n : n);
    // Longer numbers are kept whole, so the width is a minimum: "1234567" with 6 digits is
    // unchanged.
    if (static_cast<int>(numero.size()) < digitos)
        numero.insert(0, static_cast<std::size_t>(digitos) - numero.size(), '0');
    return n < 0 ? "-" + numero : numero;
}

} // namespace

#define MV_SETTER_PLANO(Tipo, Nome) \
    void TGravaLog::Set##Nome(const Tipo& valor) { F##Nome = valor; }
#define MV_SETTER_APARA(Nome) \
    void TGravaLog::Set##Nome(const std::string& valor) { F##Nome = plat::Trim(valor); }

// Each property declared in the header needs one setter, either from this list or written out
// below.
MV_SETTER_APARA(Codempresa)
MV_SETTER_PLANO(int, Numitem)
MV_SETTER_PLANO(TDateTime, Data)
MV_SETTER_APARA(Hora_alteracao)
MV_SETTER_APARA(Tipoalteracao)
MV_SETTER_PLANO(int, Id)
MV_SETTER_APARA(Cnpjemitente)
MV_SETTER_APARA(Nrofabricacaoecf)
MV_SETTER_APARA(Mfadicional)
MV_SETTER_APARA(Tipoecf)
MV_SETTER_APARA(Marcaecf)
MV_SETTER_APARA(Modeloecf)
MV_SETTER_APARA(Titulodav)
MV_SETTER_PLANO(double, Valordav)
MV_SETTER_PLANO(int, Sequencialecffiscal)
MV_SETTER_APARA(Nomecliente)
MV_SETTER_APARA(Cnpjcliente)
MV_SETTER_PLANO(TDateTime, Version)
MV_SETTER_APARA(Descricao)
MV_SETTER_PLANO(double, Quantidade)
MV_SETTER_APARA(Unidade)
MV_SETTER_PLANO(double, Vlrunit)
MV_SETTER_PLANO(double, Vlrdesc)
MV_SETTER_PLANO(double, Vlracresc)
MV_SETTER_PLANO(double, Totalliquido)
MV_SETTER_APARA(Sittribut)
MV_SETTER_PLANO(double, Aliquota)
MV_SETTER_APARA(Cancelado)
MV_SETTER_PLANO(int, Casasdecimaisqtde)
MV_SETTER_PLANO(int, Casasdecimaisvalor)

void TGravaLog::SetNumdav(const std::string& valor) { FNumdav = Preenche(valor, 13); }
void TGravaLog::SetCooimpressao(const std::string& valor) { FCooimpressao = Preenche(valor, 9); }
void TGravaLog::SetCooecffiscal(const std::string& valor) { FCooecffiscal = Preenche(valor, 9); }

// Codes beginning with a capital S or P are only trimmed; others are padded as numbers, so " 123 "
// becomes "000123" and "S45" stays "S45".
void TGravaLog::SetCodprod(const std::string& valor) {
    const std::string s = plat::Trim(valor);
    FCodprod = s.empty() || s[0] == 'S' || s[0] == 'P' ? s : Preenche(s, 6);
}

// The list keeps ownership of the row returned.
TGravaLog* TColecaoGravaLog::GetItem(int posicao) const {
    if (posicao < 0 || posicao >= Count())
        throw plat::EListError("List index out of bounds (" + plat::IntToStr(posicao) + ")");
    return itens_[static_cast<std::size_t>(posicao)].get();
}
