#pragma once
// The rules of the optical values of a prescription, free of any window: the character checks, the
// ranges and the formats of each kind of value, the near spherical from the far one and the addition,
// the product texts of the lens lists, the cells of the text printout and the provisional codes of new
// prescriptions.
#include <string>
#include <vector>

enum class TCampoReceita { Esferico, Cilindrico, Adicao, Eixo, Dp, Ap, Prisma, BasePrisma };

// What a value check decided. Refusals carry their message; `alerta` boxes are captioned "Alerta"
// (the character checks); `erro` is a conversion error shown as an error box.
struct TChecagemValor {
    bool ok = true;
    std::string mensagem;
    bool alerta = false;
    bool erro = false;
    bool esvazia = false;        // the field is emptied
    bool zeraUltimaTecla = false;
    std::string texto;           // the field's text after a pass
};

// The check of a typed value of the kind (an empty text always passes).
TChecagemValor ChecaValorReceita(TCampoReceita campo, const std::string& texto);
// The character checks alone (signed: spherical, cylindrical, addition; unsigned: the others).
TChecagemValor ChecaNumeroSinal(const std::string& texto);
TChecagemValor ChecaNumero(const std::string& texto);

// The value of a field's text: 99999 when empty; raises the conversion error otherwise.
double ValorCampoReceita(const std::string& texto);
// The text a stored value shows in its field (empty for 99999).
std::string TextoCampoReceita(TCampoReceita campo, double valor);

// The near spherical from the far spherical and the addition (empty texts count as 0).
std::string FSomaAdicao(const std::string& longe, const std::string& adicao);

// A lens-list item: the product code is characters 1 to 6; the grade the 4 characters that begin
// three characters after the first "--" once the first 9 characters are removed.
std::string CodigoProdutoTexto(const std::string& texto);
std::string GradeProdutoTexto(const std::string& texto);
// The code of a list item as the missing-prescription check reads it: before the blank that precedes
// the first "-".
std::string CodigoItemLista(const std::string& item);

// A new prescription's provisional code: the lowest code of the grid (0 when none is negative) minus 1,
// so codes stay unique however many are added.
std::string CodigoProvisorio(const std::vector<std::string>& codigosGrade);

// Cells of the text printout's optical table (six blanks for 99999).
std::string CelulaEsfericoCilindrico(double valor);
std::string CelulaAdicao(double valor);
std::string CelulaEixo(double valor);
std::string CelulaSemSinal(double valor);
std::string CelulaEquilibrio(int valor, bool temProduto);
std::string CelulaProduto(const std::string& produto);
