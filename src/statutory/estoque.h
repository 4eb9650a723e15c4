#pragma once
// The stock block of the PAF-ECF export: the taxpayer and printer (E1), each product with its
// stock (E2), the printer whose last reduction the stock refers to (E3) and the closing (E9).
// The data module fills it; E2 is sorted by a published property name, hence TE2's publishing.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TE1 {
public:
    std::string CNPJ;
    std::string InscricaoEstadual;
    std::string InscricaoMunicipal;
    std::string RazaoSocial;
    std::string NumeroSerie;
    std::string MFAdicional;
    std::string TipoECF;
    std::string Marca;
    std::string Modelo;
    TDateTime Data;
    std::string Hora;
};

class TE2 : public plat::TPersistent {
    MV_CLASS(TE2, plat::TPersistent)
public:
    std::string CNPJ;
    std::string CodProd;
    std::string CodGrade;
    std::string CEST;
    std::string NCMSH;
    std::string Descricao;
    std::string Unidade;
    std::string Mensuracao;
    std::string Referencia;
    double Estoque = 0;
    std::string CodProdCompleto;
};

class TColE2 : public plat::TObjectList<TE2> {};

class TE3 {
public:
    std::string Maquina;
    std::string NumeroSerie;  // readable form
    std::string MFAdicional;
    std::string TipoECF;
    std::string Marca;
    std::string Modelo;
    TDateTime DataEstoque;
    std::string HoraEstoque;
};

class TE9 {
public:
    std::string CNPJ;
    std::string InscricaoEstadual;
    int TotalRegistros = 0;
};

class TArqEstoque {
public:
    TArqEstoque();
    ~TArqEstoque();
    TE1* GetE1() const { return E1.get(); }
    TColE2* GetE2() const { return E2.get(); }
    TE3* GetE3() const { return E3.get(); }
    TE9* GetE9() const { return E9.get(); }
    void SetE1(std::unique_ptr<TE1> valor) { E1 = std::move(valor); }
    void SetE2(std::unique_ptr<TColE2> valor) { E2 = std::move(valor); }
    void SetE3(std::unique_ptr<TE3> valor) { E3 = std::move(valor); }
    void SetE9(std::unique_ptr<TE9> valor) { E9 = std::move(valor); }

    std::unique_ptr<TE1> E1;      // created empty
    std::unique_ptr<TColE2> E2;   // created empty
    std::unique_ptr<TE3> E3;      // absent until the data module finds the stock position
    std::unique_ptr<TE9> E9;      // created empty
};
