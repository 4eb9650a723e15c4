#pragma once
// Messages of the MF-e fiscal integrator (the program that watches an input and an output
// folder): the command the point of sale writes and the four kinds of answer it reads. Each kind
// is a namespace of its own holding the same class names; the root is "Integrador" in no
// namespace. Children are written in the order they are first touched.
#include <memory>
#include <string>

#include "platform/xml/xml.h"

namespace IntegradorComando {

class TXMLIdentificadorType : public plat::TXMLNode {
public:
    MV_XML_TEXT(Valor)
};

class TXMLParametroType : public plat::TXMLNode {
public:
    MV_XML_TEXT(Nome)
    MV_XML_TEXT(Valor)
};

class TXMLParametrosType : public plat::TXMLNodeCollectionOf<TXMLParametroType> {
protected:
    void AfterConstruction() override { SetItemTag<TXMLParametroType>("Parametro"); }
};

class TXMLMetodoType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Nome)
    MV_XML_NODE(TXMLParametrosType, Parametros)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLParametrosType>("Parametros"); }
};

class TXMLComponenteType : public plat::TXMLNode {
public:
    MV_XML_ATTR(Nome)
    MV_XML_NODE(TXMLMetodoType, Metodo)

protected:
    void AfterConstruction() override { RegisterChildNode<TXMLMetodoType>("Metodo"); }
};

class TXMLIntegradorType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLIdentificadorType, Identificador)
    MV_XML_NODE(TXMLComponenteType, Componente)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLIdentificadorType>("Identificador");
        RegisterChildNode<TXMLComponenteType>("Componente");
    }
};

// A new command document (declaration version "1.0") with its root element.
std::shared_ptr<TXMLIntegradorType> NewIntegrador();

} // namespace IntegradorComando

namespace IntegradorResposta {

// What the four answer kinds share: the command's identifier (an integer here) and the
// integrator's own status; they differ in the content of Resposta.
class TXMLIdentificadorType : public plat::TXMLNode {
public:
    MV_XML_INT(Valor)
};

class TXMLIntegradorRespostaType : public plat::TXMLNode {
public:
    MV_XML_TEXT(Codigo)
    MV_XML_TEXT(Valor)
};

template <class Resposta>
class TXMLIntegradorType : public plat::TXMLNode {
public:
    MV_XML_NODE(TXMLIdentificadorType, Identificador)
    MV_XML_NODE(TXMLIntegradorRespostaType, IntegradorResposta)
    MV_XML_NODE(Resposta, Resposta)

protected:
    void AfterConstruction() override {
        RegisterChildNode<TXMLIdentificadorType>("Identificador");
        RegisterChildNode<TXMLIntegradorRespostaType>("IntegradorResposta");
        RegisterChildNode<Resposta>("Resposta");
    }
};

template <class Root>
std::shared_ptr<Root> Load(const std::string& fileName) {
    return plat::GetDocBinding<Root>(plat::LoadXMLDocument(fileName), "Integrador", "");
}
template <class Root>
std::shared_ptr<Root> New() {
    return plat::GetDocBinding<Root>(plat::NewXMLDocument("1.0"), "Integrador", "");
}

} // namespace IntegradorResposta

// The answer to a fiscal command (an NFC-e lot, a cancellation event): the service's answer as text.
namespace IntegradorRespostaFiscal {
using IntegradorResposta::TXMLIdentificadorType;
using IntegradorResposta::TXMLIntegradorRespostaType;
class TXMLRespostaType : public plat::TXMLNode {
public:
    MV_XML_TEXT(retorno)
};
using TXMLIntegradorType = IntegradorResposta::TXMLIntegradorType<TXMLRespostaType>;
std::shared_ptr<TXMLIntegradorType> LoadIntegrador(const std::string& fileName);
std::shared_ptr<TXMLIntegradorType> NewIntegrador();
} // namespace IntegradorRespostaFiscal

namespace IntegradorRespostaPagamento {
using IntegradorResposta::TXMLIdentificadorType;
using IntegradorResposta::TXMLIntegradorRespostaType;
class TXMLRespostaType : public plat::TXMLNode {
public:
    MV_XML_INT(IdPagamento)
    MV_XML_TEXT(Mensagem)
    MV_XML_TEXT(StatusPagamento)
};
using TXMLIntegradorType = IntegradorResposta::TXMLIntegradorType<TXMLRespostaType>;
std::shared_ptr<TXMLIntegradorType> LoadIntegrador(const std::string& fileName);
std::shared_ptr<TXMLIntegradorType> NewIntegrador();
} // namespace IntegradorRespostaPagamento

namespace IntegradorRespostaCartao {
using IntegradorResposta::TXMLIdentificadorType;
using IntegradorResposta::TXMLIntegradorRespostaType;
class TXMLRespostaType : public plat::TXMLNode {
public:
    // Texts are single-byte (Windows-1252) throughout, as this code is.
    MV_XML_TEXT(CodigoAutorizacao)
    MV_XML_INT(Bin)
    MV_XML_TEXT(DonoCartao)
    MV_XML_TEXT(DataExpiracao)
    MV_XML_TEXT(InstituicaoFinanceira)
    MV_XML_INT(Parcelas)
    MV_XML_INT(UltimosQuatroDigitos)
    MV_XML_INT(CodigoPagamento)
    // Read as a value: empty or absent raises.
    MV_XML_VALUE(ValorPagamento)
    MV_XML_INT(IdFila)
    MV_XML_TEXT(Tipo)
};
using TXMLIntegradorType = IntegradorResposta::TXMLIntegradorType<TXMLRespostaType>;
std::shared_ptr<TXMLIntegradorType> LoadIntegrador(const std::string& fileName);
std::shared_ptr<TXMLIntegradorType> NewIntegrador();
} // namespace IntegradorRespostaCartao

namespace IntegradorRespostaNumerica {
using IntegradorResposta::TXMLIdentificadorType;
using IntegradorResposta::TXMLIntegradorRespostaType;
class TXMLRespostaType : public plat::TXMLNode {
public:
    MV_XML_INT(retorno)
};
using TXMLIntegradorType = IntegradorResposta::TXMLIntegradorType<TXMLRespostaType>;
std::shared_ptr<TXMLIntegradorType> LoadIntegrador(const std::string& fileName);
std::shared_ptr<TXMLIntegradorType> NewIntegrador();
} // namespace IntegradorRespostaNumerica
