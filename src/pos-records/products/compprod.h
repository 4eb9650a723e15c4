#pragma once
// The figures of a product that change per branch and grade (one COMPPROD row): stock,
// blocked quantity, costs, purchase charges and stock limits.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TCompprod : public plat::TPersistent {
    MV_CLASS(TCompprod, plat::TPersistent)
public:
    std::string Codprod;
    std::string Codempresa;
    double Estoque = 0;
    double Quantbloqueada = 0;
    double Precomedio = 0;
    double Precocusto = 0;
    TDateTime Datacustocalc;  // a date, written without time
    double Preconf = 0;
    double Descontoperc = 0;
    double Descontovlr = 0;
    double Aliqipi = 0;
    double Freteperc = 0;
    double Fretevlr = 0;
    double Icmsfreteperc = 0;
    double Financeiro = 0;
    std::string Condicoes;
    double Estoqueconsig = 0;
    double Estoqueemconsig = 0;
    double Estminimo = 0;
    double Estmaximo = 0;
    double Dificms = 0;
    double Outrasdespesas = 0;
    std::string Codgrade;  // "0000": the default grade
    double Estoquedisponivel = 0;
    double Quantidadecomprada = 0;
    double Outrasdespesasperc = 0;
    std::string Espelhoestoque;
    double Precoinvetariosintegra = 0;
    std::string Codlocal;
    double CoeficienteSeguranca = 0;
    double DiasEstMaximo = 0;
    double DiasEstMinimo = 0;
    double QUANTIDADEENTRADA = 0;
    double VALORBCSTENTRADA = 0;
    double VALORICMSSTENTRADA = 0;
    int InternoIntegTribut = 0;

    // Not a column: how the row is shown in a grid; set by the business objects, never read.
    std::string DescricaoGrade;

    void SetCodprod(const std::string& v) { Codprod = v; }
    void SetCodgrade(const std::string& v) { Codgrade = v; }
    void SetDescricaoGrade(const std::string& v) { DescricaoGrade = v; }
};
