#pragma once
// The label printer: the marked rows of a grid printed as labels on sheets laid out by a label
// layout, drawn on a centimetre canvas (platform/report/canvascm.h) and handed to the output.
// No screen: the grid is a plain table of texts, so any caller can print.
//
// Grid: row 0 the headings; column 0 the mark ("." or "*" prints the row); columns 1 to n the
// values, one per item of the layout's select list in its order; the last column the number of
// labels of the row. The printer encodes a copy: the caller's grid keeps its values.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/report/report.h"
#include "backoffice/labels/configetiqueta.h"

namespace plat::db {
class Connection;
}

using TGradeEtiqueta = std::vector<std::vector<std::string>>;

class TFImprimirEtiqueta {
public:
    // Where a finished sheet goes: the program installs the output dialog; without one the
    // sheet stays in `Lista()` only.
    static std::function<void(const plat::report::DisplayList&)>& Saida();

    // The whole print. False when nothing was printed (the reason was shown).
    bool Imprimir(plat::db::Connection& con, const TGradeEtiqueta& grade, const std::string& codEtiq, int saltar,
                  const std::string& tabela);

    const plat::report::DisplayList& Lista() const { return lista_; }
    int EtiquetasImpressas() const { return impressas_; }

    // The field name of each of the `n` value columns, from the command's select list.
    static std::vector<std::string> ListaCampos(const std::string& comando, const std::string& tabela, int n);
    // The twelve replace-all steps of an encoding of 12 characters (digits, comma, minus).
    static std::string CodificaValor(const std::string& valor, const std::string& codificacao);

    static constexpr const char* kNaoTabulada = "Não é possível imprimir sua etiqueta caso ela não esteja tabulada!";

private:
    plat::report::DisplayList lista_;
    int impressas_ = 0;
};

// A grid row is marked.
bool LinhaMarcada(const std::vector<std::string>& linha);
