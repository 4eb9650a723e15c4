#pragma once
// One entry of a lot into a branch (a LOTES row). A lot code may enter several times; its
// balance is the sum over its rows.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TLotes : public plat::TPersistent {
    MV_CLASS(TLotes, plat::TPersistent)
public:
    std::string CodEmpresa;
    std::string Tipomov;
    std::string CodFornec;
    std::string Documento;
    std::string CodProd;
    std::string Codlote;
    TDateTime Dt_fabricacao;
    TDateTime Dt_validade;
    TDateTime Dt_entrada;
    double Quantidade = 0;
    double Preco = 0;
    double Qtdebaixada = 0;
    double QtdeNFEntrada = 0;
    double Percgerminacao = 0;
    std::string Partida;
    std::string Numdocorig;
    std::string Codfabr;
    double Precovenda = 0;
    double Precovenda2 = 0;
    double Precovenda3 = 0;
    double Precovenda4 = 0;
    double QtdeReservada = 0;
    int ID = 0;  // only where the table has the column
    std::string ReferenciaProd;

    double QuantidadeLivre() const { return Quantidade - Qtdebaixada - QtdeReservada; }
};
