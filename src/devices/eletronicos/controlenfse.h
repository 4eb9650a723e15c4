#pragma once
// The NFS-e device: the fiscal device of a till that documents its services as NFS-e. It numbers
// the till's NFS-e from a generator per company and gives the series and document number the
// data module records with the sale; the receipt printouts build on it.
#include <string>

#include "devices-interface/jiximp.h"

namespace plat::db {
class Connection;
}

class TControleNFSe : public TJixImp {
public:
    TControleNFSe() = default;
    ~TControleNFSe() override;

    // The connection the numbers are drawn on (not owned).
    void setConexao(plat::db::Connection* conexao) { conexao_ = conexao; }
    plat::db::Connection* getConexao() const { return conexao_; }

    // The held number (drawn when none is held) as 6 digits.
    std::string getNumeroCupom() override;
    std::string getDataMovimento() override;
    // The same number as 8 digits.
    std::string getNumeroNFSe();
    // The first non-blank of [NFS-E] SERIENFSE, the branch's service series and "A"; kept.
    std::string getSerie();
    // The last 2 characters of the till number followed by getNumeroCupom.
    std::string getNumeroDocumento();
    std::string getHora() const;
    // The text's number, 0 when it is none (the next request then draws a new one).
    void setNumeroNFSe(const std::string& numero);
    void setSerie(const std::string& serie) { serie_ = serie; }

    // The branch's service series; the program sets how it is found (empty when unknown).
    static std::string (*SerieServicoFilial)();

private:
    int Numero();
    plat::db::Connection* conexao_ = nullptr;
    int numero_ = 0;
    std::string serie_;
};
