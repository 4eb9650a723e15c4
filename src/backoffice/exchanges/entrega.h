#pragma once
// The delivery header of a sale document (ENTREGAC) with its items (ENTREGAI), as an exchange
// item carries it in memory for the delivery control of what it takes back.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "backoffice/exchanges/troca.h"

class TEntregai {
public:
    int Identregai = 0;
    std::string Codempresa;
    int Identregac = 0;
    std::string Codprod;
    std::string Tipoentrega;
    double Quantidade = 0;
    TDateTime Datapentrega;
    std::string Filialretirada;
    std::string Observacao;
    std::string Autorizatipol;
    std::string Status;
    TDateTime Datainiciostatus;
    std::string Horainiciostatus;
    TDateTime Dataentrega;
    std::string Horaentrega;
    std::string Recebidopor;
    std::string Usuario;
    std::string Nroviarelatorio;
    std::string Usuarioexpedidor;
    TDateTime Dataexpedidor;
    std::string Horaexpedidor;
    std::string Usuarioseparador;
    TDateTime Dataseparador;
    std::string Horaseparador;
    std::string Numnf;
    int Idtransporteisaldo = 0;
    int Sequencia = 0;
    std::string Codempresabaixa;
    std::string Numordrec;
    std::string Idtroca;
    std::string TipoentregaOriginal;
    std::string StatusOriginal;
    double QuantidadeTrocada = 0;
    int Iditem = 0;
    std::string Codlote;
    std::string NumeroPrisma;
    std::string Entregacombaixaautomatica;
};
// Owns its items.
using TColEntregai = TColPropria<TEntregai>;

class TEntregac {
public:
    TEntregac() : itens_(std::make_unique<TColEntregai>()) {}

    int Identregac = 0;
    std::string Codempresa;
    std::string Documento;
    std::string Tipo;
    std::string Codcliente;
    std::string Endereco;
    std::string Numero;
    std::string Complemento;
    std::string Bairro;
    std::string Codcidade;
    std::string Estado;
    std::string Cep;
    std::string Codrota;
    double Fretetotal = 0;
    TDateTime Liberadoparaentrega;
    std::string Obscompra;
    std::string Distribuicaoimpressa;
    std::string Registroemusopor;

    // Empty until items are read; a read that matched none leaves it absent.
    TColEntregai* Itens() const { return itens_.get(); }
    void SetItens(std::unique_ptr<TColEntregai> itens) { itens_ = std::move(itens); }

private:
    std::unique_ptr<TColEntregai> itens_;
};
