#pragma once
// The CF-e store (COMPLCFESAT): per CF-e its key, XML, cancellation XML, protocol, QR-code text and
// synchronisation flags. Key: CODEMPRESA + NUMEROSERIE + NUMCUPOMINTERNO.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
}

class TComplcfesat {
public:
    std::string Codempresa;
    std::string Numeroserie;
    std::string Numcupominterno;
    std::string Numcupomsat;
    std::string Status;
    std::string Chaveacesso;
    std::string Cfexml;
    std::string Cancelamentoxml;
    std::string Protocolo;
    TDateTime Datahoraprotocolo{};
    std::string Impextrato;
    std::string Tipoambiente;
    std::string Motivocanc;
    TDateTime Datahoraemissao{};
    int Sincemissao = 0;
    int Sinccancelamento = 0;
    std::string Sincerro;
    std::string Qrcode;
    std::string Nomedest;
    std::string Cpfcnpjdest;
};

class TComplcfesatDao {
public:
    explicit TComplcfesatDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Nothing when no row exists.
    std::unique_ptr<TComplcfesat> buscar(const std::string& codEmpresa, const std::string& numeroSerie,
                                         const std::string& numCupomInterno);
    // Failures raise "Ocorreu um erro ao tentar inserir os dados da TComplcfesatDao.\rMotivo: " + cause.
    bool inserir(const TComplcfesat& r);
    // The seventeen non-key columns; true also when no row matched.
    bool alterar(const TComplcfesat& r);

private:
    plat::db::Connection& conexao_;
};
