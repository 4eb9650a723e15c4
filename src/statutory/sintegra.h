#pragma once
// Reader of the register-60 lines (subtypes A, D, I, M, R; layout of Convênio ICMS 57/95) that
// a fiscal printer writes to "SINTEGRA.TXT" beside the executable. Each line becomes a record in
// the list of its subtype, in file order; the reader owns the records. Lines of other registers
// are skipped. A date or number that does not convert raises the platform's conversion error and
// ends the load; what was parsed before it stays in the lists.
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"
#include "statutory/listas.h"

class TRegistro60A {
public:
    TDateTime DataEmissao;
    std::string NumSerie;  // as read, not trimmed
    std::string AliqIcm;
    double ValorTotal = 0;
};

class TRegistro60D {
public:
    TDateTime DataEmissao;
    std::string NumSerie;
    std::string CodProd;
    double Quantidade = 0;
    double ValorTotal = 0;
    double BaseCalc = 0;
    std::string AliqIcm;
    double ValorIcm = 0;
};

class TRegistro60I {
public:
    TDateTime DataEmissao;
    std::string NumSerie;
    std::string CodProd;
    std::string Modelo;
    double Quantidade = 0;
    double ValorTotal = 0;
    double BaseCalc = 0;
    double ValorIcm = 0;
    std::string AliqIcm;
    std::string Cupom;
    std::string Item;
};

class TRegistro60M {
public:
    TDateTime DataEmissao;
    std::string NumSerie;
    std::string CupomInicial;
    std::string CupomFinal;
    std::string Reducaoz;
    std::string ReinicioOperacao;
    double VendaBruta = 0;
    double TotalizadorGeral = 0;
};

class TRegistro60R {
public:
    std::string Mes_Ano;   // mmyyyy as read
    std::string NumSerie;  // the serial of the last 60A line read before it
    std::string CodProd;
    double Quantidade = 0;
    double ValorProd = 0;
    double BaseCalc = 0;
    std::string AliqIcm;
};

class TSintegra {
public:
    TSintegra() = default;

    // False when "SINTEGRA.TXT" is not beside the executable; true once it was read.
    bool carregar();

    TRegistro60A* registro60A(int indice) const { return Lista60A.GetItem(indice); }
    TRegistro60D* registro60D(int indice) const { return Lista60D.GetItem(indice); }
    TRegistro60I* registro60I(int indice) const { return Lista60I.GetItem(indice); }
    TRegistro60M* registro60M(int indice) const { return Lista60M.GetItem(indice); }
    TRegistro60R* registro60R(int indice) const { return Lista60R.GetItem(indice); }

    estatutario::TListaDona<TRegistro60A> Lista60A;
    estatutario::TListaDona<TRegistro60D> Lista60D;
    estatutario::TListaDona<TRegistro60M> Lista60M;
    estatutario::TListaDona<TRegistro60I> Lista60I;
    estatutario::TListaDona<TRegistro60R> Lista60R;
    std::string NumSerie;  // of the last 60A line read

private:
    void Linha(std::string_view linha);
};
