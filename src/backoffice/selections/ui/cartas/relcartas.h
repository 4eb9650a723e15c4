#pragma once
// RelCartas: the graphic collection letters of the customer selection. A letter-size page per
// customer with the company's city and the date, the logo, the salutation, the model's body, one
// line per chosen document, the model's graphic footer, the background picture and the company's
// address; each customer's letter can be written as a JPEG picture for its e-mail.
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/report/report.h"

namespace plat::db { class Connection; }

// One record of kbmClientes: a chosen document of a customer.
struct TDocumentoCarta {
    std::string CodCliente;
    std::string Nome;
    std::string CodDocto;
    std::string DataVenc;
    double Valor = 0;
};

// The chosen CADCARTA row ("frxModeloCarta").
struct TModeloCarta {
    std::string CodCarta, Nome, Carta, Rodape, Corpo, Rodape_Grafico;
    std::string ImagemFundo, Logomarca;  // picture bytes
    // The model of that code, from any row of CADCARTA; false when there is none.
    static bool Le(plat::db::Connection& conexao, const std::string& codCarta, TModeloCarta& modelo);
};

// The logged company ("frxFilial").
struct TFilialCarta {
    std::string Endereco, Bairro, Cep, Telefone, Email, Cidade;
    static TFilialCarta Le(plat::db::Connection& conexao, const std::string& codEmpresa);
};

class TRelCartas {
public:
    std::vector<TDocumentoCarta> kbmClientes;
    TModeloCarta Modelo;
    TFilialCarta Filial;
    std::string Empresa;  // the report variable "Empresa"
    TDateTime Data;       // the date of the page header (today by default)

    TRelCartas();
    // Every customer's letter (each from a new page), or only that customer's.
    plat::report::DisplayList Monta(const std::string& somenteCliente = "") const;
    // The pages of one letter, one below the other, as a JPEG file. Raises plat::Exception when
    // the file cannot be written.
    static void SalvaJpeg(const plat::report::DisplayList& lista, const std::string& arquivo);
    // The header line: the company's city, a comma and the date as "d de <month> de yyyy".
    std::string Cabecalho() const;
    // The preview of the whole report (replaceable for tests).
    static std::function<void(const plat::report::DisplayList&)>& Mostra();
};
