#pragma once
// Cheques received in payment (PRETERC): the upload builders list the cheques of a document,
// the synchroniser finds a customer code by the drawer's taxpayer number.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "pos-records/finance/campo.h"

namespace plat::db { class Connection; }

// Members in the order the statements name the columns.
class TPreterc {
public:
    MV_FIN_CAMPO(std::string, Codempresa)
    MV_FIN_CAMPO(std::string, Codbanco)
    MV_FIN_CAMPO(std::string, Codagen)
    MV_FIN_CAMPO(std::string, Conta)
    MV_FIN_CAMPO(std::string, Numcheque)
    MV_FIN_CAMPO(std::string, Marcado)
    MV_FIN_CAMPO(std::string, Nomebanco)
    MV_FIN_CAMPO(TDateTime, Dt_emissao)
    MV_FIN_CAMPO(TDateTime, Dt_entrada)
    MV_FIN_CAMPO(double, Vlrcheque)
    MV_FIN_CAMPO(std::string, Historico)
    MV_FIN_CAMPO(std::string, Sacado)
    MV_FIN_CAMPO(std::string, Codcliente)
    MV_FIN_CAMPO(std::string, Lancado)
    MV_FIN_CAMPO(std::string, Codmoeda)
    MV_FIN_CAMPO(std::string, Vendedor)
    MV_FIN_CAMPO(std::string, Numdocorig)
    MV_FIN_CAMPO(std::string, Chdevolvido)
    MV_FIN_CAMPO(std::string, Cgccpf)
    MV_FIN_CAMPO(std::string, Codfornec)
    MV_FIN_CAMPO(int, Ordemliqpagar)
    MV_FIN_CAMPO(std::string, Telefone)
    MV_FIN_CAMPO(TDateTime, Dt_baixa)
    MV_FIN_CAMPO(std::string, Numord)
    MV_FIN_CAMPO(int, Codliqvalor)
    MV_FIN_CAMPO(std::string, Codbancodesconto)
    MV_FIN_CAMPO(double, Valordescontado)
    MV_FIN_CAMPO(TDateTime, Datadesconto)
    MV_FIN_CAMPO(std::string, Usuario)
    MV_FIN_CAMPO(std::string, Bandamagnetica)
    MV_FIN_CAMPO(std::string, Destino)
    MV_FIN_CAMPO(std::string, Codbancocustodia)
    MV_FIN_CAMPO(std::string, Codcartcustodia)
    MV_FIN_CAMPO(int, Numcustodia)
    MV_FIN_CAMPO(TDateTime, Datacustodia)
    MV_FIN_CAMPO(std::string, Codbancocustodiaant)
    MV_FIN_CAMPO(std::string, Codcartcustodiaant)
    MV_FIN_CAMPO(int, Numcustodiaant)
    MV_FIN_CAMPO(TDateTime, Datacustodiaant)
    MV_FIN_CAMPO(std::string, Tiposervicocdl)
    MV_FIN_CAMPO(std::string, Protocolocdl)
    MV_FIN_CAMPO(std::string, Numautorizacao)
    MV_FIN_CAMPO(TDateTime, Dt_estorno)
    MV_FIN_CAMPO(double, Juros)
    MV_FIN_CAMPO(std::string, Numordreceber)
    MV_FIN_CAMPO(std::string, Numordmovirec)
    MV_FIN_CAMPO(std::string, Numdocorigped)
    MV_FIN_CAMPO(std::string, Numordlancctb)
};

// A list of cheques that owns them.
class TColPreterc {
public:
    TPreterc* GetItem(int indice) const { return itens_.at(static_cast<std::size_t>(indice)).get(); }
    int Add(std::unique_ptr<TPreterc> cheque) {
        itens_.push_back(std::move(cheque));
        return Count() - 1;
    }
    int Count() const { return static_cast<int>(itens_.size()); }

private:
    std::vector<std::unique_ptr<TPreterc>> itens_;
};

class TPretercDaoImpl {
public:
    // Keeps the connection; does not own it.
    explicit TPretercDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The first cheque of that drawer's taxpayer number, or nothing.
    std::unique_ptr<TPreterc> buscarPorCgccpf(const std::string& cgccpf);
    // The cheques of a branch's source document in the database's order, or nothing (never an
    // empty list).
    std::unique_ptr<TColPreterc> buscarPorDocumento(const std::string& codigoEmpresa,
                                                    const std::string& documentoOrigem);

private:
    plat::db::Connection& conexao_;
};
