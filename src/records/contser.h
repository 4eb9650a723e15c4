#pragma once
// One movement of a serial-numbered unit (CONTSER). The row of the serial's present state has
// Movatual "S" and a movement type below 50.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TContser : public plat::TPersistent {
    MV_CLASS(TContser, plat::TPersistent)
public:
    std::string Numserie;
    std::string Codprod;
    std::string Codempresa;
    std::string Tipomov;
    std::string Documento;
    std::string Codigoagente;  // customer or supplier of the movement
    int Sequencia = 0;
    std::string Movatual;
    TDateTime Dt_movimento;
    TDateTime Datagarantia;
    double Valor = 0;
    double Precocusto = 0;
    int Ultimomov = 0;
    TDateTime Databloqueio;
    std::string Motivobloqueio;
    std::string Usuariobloqueio;
    std::string Tipodocreserva;  // order type of the document holding a reservation
    std::string Doctoreserva;    // its order code; empty when the serial is free
    std::string Defeituoso;
    std::string Codpedido;
    int Id_Item = 0;
    int Id_Item_Reserva = 0;
};

// The serial rows of an item or a stock: an owning list that is also an object, so that a sale
// item can carry it as its variation.
class TColContser : public plat::TObject, public plat::TObjectList<TContser> {
    MV_CLASS(TColContser, plat::TObject)
public:
    TContser* GetItem(int indice) const { return Items(indice); }
    void adicionar(std::unique_ptr<TContser> serie) { Add(std::move(serie)); }
};
