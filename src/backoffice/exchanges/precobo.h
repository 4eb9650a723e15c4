#pragma once
// What a product costs today, for items exchanged without a document of origin.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

using TVariosPrecos = std::vector<double>;

class TPrecoPromEsp {
public:
    double Preco = 0;
    TDateTime DataInicio;
    TDateTime DataFim;
    // Today (at midnight) within the period, both days included.
    bool vigente() const;
};

class TPreco {
public:
    double PrecoCusto = 0;
    double PrecoMedio = 0;
    TVariosPrecos Precos = TVariosPrecos(4, 0.0);
    double PrecoGrade = 0;
    TPrecoPromEsp Promocao;
    // Carried for other users of the record; never filled here.
    TVariosPrecos PrecosAtacado = TVariosPrecos(4, 0.0);
    TVariosPrecos PrecosVarejo = TVariosPrecos(4, 0.0);
    TPrecoPromEsp PromocaoEspecial;
};

class TPrecoBO {
public:
    // Created on the first call with these values; later calls do not change them.
    static TPrecoBO& getInstancia(const std::string& codEmpresa, int tipo);
    // Tests: forgets the object.
    static void ResetInstance();

    std::unique_ptr<TPreco> buscarPrecos(const std::string& codProd, const std::string& codGrade, bool flag);
    double precoAtual(int tabela, const std::string& codProd, const std::string& codGrade, bool flag,
                      bool precoGrade);
    double precoUnidade(int tabela, const std::string& codProd, const std::string& unidade);

private:
    TPrecoBO(std::string codEmpresa, int tipo) : codEmpresa_(std::move(codEmpresa)), tipo_(tipo) {}
    std::string codEmpresa_;
    int tipo_;
};
