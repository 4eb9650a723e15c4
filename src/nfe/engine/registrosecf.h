#pragma once
// PAF-ECF registers J1 (one row per invoice issued outside the fiscal printer) and J2 (one per
// item) of the outgoing invoices, each paired with a mirror row holding the MD5 of its content.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

class TEcf_registroj1 {
public:
    int Id = 0;
    std::string Codempresa, Cnpj;
    TDateTime Dataemissao;
    double Subtotal = 0, Descsubtotal = 0;
    std::string Indtipodesc;
    double Acrescsubtotal = 0;
    std::string Indtipoacresc;
    double Valortotliq = 0;
    std::string Indcancelamento;
    double Valorcancacresc = 0;
    std::string Ordemdescacresc, Nomecliente, Cgccliente, Numnotafiscal, Serienotafiscal, Chaveacesso, Tipodoc;
};

class TEcf_registroj2 {
public:
    int Id = 0;
    std::string Codempresa, Cnpj;
    TDateTime Dataemissao;
    std::string Item, Codprod, Descricao;
    double Quantidade = 0;
    std::string Unidade;
    double Valorunit = 0, Descitem = 0, Acrescitem = 0, Valortotliq = 0;
    std::string Totalizadorparc;
    int Casasdecquant = 0, Casasdecvalor = 0;
    std::string Numnotafiscal, Serienotafiscal, Chaveacesso, Tipodoc;
};

class TEspelhoecf_registroj1 {
public:
    int Id = 0;
    std::string MD5;
};
class TEspelhoecf_registroj2 {
public:
    int Id = 0;
    std::string MD5;
};

class TEcf_registroj1Dao {
public:
    explicit TEcf_registroj1Dao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool gravar(const TEcf_registroj1& r);
    std::unique_ptr<TEcf_registroj1> buscar(const std::string& codEmpresa, const std::string& numNF,
                                            const std::string& serie);
private:
    plat::db::Connection& conexao_;
};

class TEcf_registroj2Dao {
public:
    explicit TEcf_registroj2Dao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool gravar(const TEcf_registroj2& r);
    std::unique_ptr<TEcf_registroj2> buscar(const std::string& codEmpresa, const std::string& numNF,
                                            const std::string& serie, const std::string& item);
private:
    plat::db::Connection& conexao_;
};

class TEspelhoecf_registroj1Dao {
public:
    explicit TEspelhoecf_registroj1Dao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool gravar(const TEspelhoecf_registroj1& r);
private:
    plat::db::Connection& conexao_;
};

class TEspelhoecf_registroj2Dao {
public:
    explicit TEspelhoecf_registroj2Dao(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool gravar(const TEspelhoecf_registroj2& r);
private:
    plat::db::Connection& conexao_;
};

// Writes J1, J2 and their mirrors on the shared connection. Stateless; one instance.
class TRegistrosECFBO {
public:
    static TRegistrosECFBO& getInstancia();

    // The invoice's J1, its J2 rows and every mirror, in one transaction: any failure rolls all
    // of them back and reaches the caller.
    void gerarRegistros(const std::string& codEmpresa, const std::string& numNF, const std::string& serie);
    void gravarJ1(const TEcf_registroj1& r);
    void gravarJ2(const TEcf_registroj2& r);
    std::string gerarMD5J1(const TEcf_registroj1& r);
    std::string gerarMD5J2(const TEcf_registroj2& r);
    int buscarIdJ1(const std::string& codEmpresa, const std::string& numNF, const std::string& serie);
    int buscarIdJ2(const std::string& codEmpresa, const std::string& numNF, const std::string& item,
                   const std::string& serie);
    void gravarEspelhoJ1(int id, const std::string& md5);
    void gravarEspelhoJ2(int id, const std::string& md5);
    static std::string retornaTotalizador(const std::string& codigo);

private:
    TRegistrosECFBO() = default;
};
