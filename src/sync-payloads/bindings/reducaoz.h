#pragma once
// Upload document "reducaoZ": one daily reduction of a fiscal printer. Built only, never loaded;
// element order is the order of first touch (see platform/xml/xml.h).
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace reducaoZ {

// One tax totaliser: a <totalizador> holding its code (a child of the same name) and amount.
class TXMLTotalizadorType : public plat::TXMLNode {
public:
    MV_XML_TEXT(totalizador)
    MV_XML_TEXT(valor)
};

// The <totalizador> children of the root.
class TXMLTotalizadorTypeList : public plat::TXMLNodeCollectionOf<TXMLTotalizadorType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLTotalizadorType>("totalizador"); }
};

class TXMLReducaoZType : public plat::TXMLNode {
public:
    MV_XML_TEXT(filial)
    MV_XML_TEXT(numeroMaquina)
    MV_XML_TEXT(numeroSerie)
    MV_XML_TEXT(dataMovimento)
    MV_XML_TEXT(crz)
    MV_XML_TEXT(coo)
    MV_XML_TEXT(cro)
    MV_XML_TEXT(dataEmissao)
    MV_XML_TEXT(horaEmissao)
    MV_XML_TEXT(vendaBrutaDiaria)
    MV_XML_TEXT(espelhoRedZ)
    MV_XML_TEXT(cooInicial)
    MV_XML_TEXT(cooFinal)
    MV_XML_TEXT(contadoresReducoes)
    MV_XML_TEXT(reinicioOperacao)
    MV_XML_TEXT(vendaBruta)
    MV_XML_TEXT(totalizadorGeral)
    MV_XML_TEXT(cancelamentos)
    MV_XML_TEXT(descontos)
    MV_XML_TEXT(mapaResumo)
    MV_XML_TEXT(dataReducao)
    MV_XML_TEXT(grandeTotal)
    TXMLTotalizadorTypeList* Get_totalizador() { return totalizador_; }

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLTotalizadorType>("totalizador");
        totalizador_ = CreateCollection<TXMLTotalizadorTypeList>();
    }

private:
    TXMLTotalizadorTypeList* totalizador_ = nullptr;
};

// A new document whose root "reducaoZ" is bound to TXMLReducaoZType.
std::shared_ptr<TXMLReducaoZType> NewreducaoZ();

} // namespace reducaoZ
