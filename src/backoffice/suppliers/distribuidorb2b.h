#pragma once
// The B2B link of a supplier that is the back-office face of a wholesale distributor: the
// distributor record (supplier, optionally a company), its payment terms mapped onto the shop's
// own (CONDPAG), free key/value integration data, their readers and the business object the
// supplier screen asks before deleting a supplier. Every value a read takes is bound.
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

class TPrazosb2b : public plat::TPersistent {
    MV_CLASS(TPrazosb2b, plat::TPersistent)
public:
    int Codigodistribuidor = 0;
    int Codigoprazob2b = 0;
    std::string Descprazob2b;
    std::string Codprazo;
    std::string DescPrazoMirvano;  // CONDPAG.DESCRICAO of Codprazo
};

class TDadosintegracaob2b : public plat::TPersistent {
    MV_CLASS(TDadosintegracaob2b, plat::TPersistent)
public:
    int CodigoDistribuidor = 0;
    std::string Chave;
    std::string Valor;
};

class TColPrazosb2b : public plat::TObjectList<TPrazosb2b> {};
class TColDadosintegracaob2b : public plat::TObjectList<TDadosintegracaob2b> {};

class TDistribuidorb2b : public plat::TPersistent {
    MV_CLASS(TDistribuidorb2b, plat::TPersistent)
public:
    TDistribuidorb2b();
    ~TDistribuidorb2b() override;
    int Codigodistribuidor = 0;
    std::string NomeDistribuidor;
    int Tipodistribuidor = 0;
    std::string Codfornec;
    std::string Codempresa;
    std::string Urlwebservice;
    std::string Emailparceiro;
    // Both start empty; the business object replaces them with what it read (the payment terms
    // may become nothing).
    std::unique_ptr<TColPrazosb2b> Prazos;
    std::unique_ptr<TColDadosintegracaob2b> DadosIntegracao;
};

class TDistribuidorb2bDao {
public:
    explicit TDistribuidorb2bDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    static constexpr const char* kSelect = "Select * From Distribuidorb2b ";
    // The supplier's distributor (of that company when one is given), or nothing.
    std::unique_ptr<TDistribuidorb2b> getDistribuidor(const std::string& codFornec, const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};

class TPrazosb2bDao {
public:
    explicit TPrazosb2bDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    static constexpr const char* kSelect =
        " Select Prazosb2b.*, CondPag.Descricao as DescPrazoMirvano From Prazosb2b  inner Join CondPag On CondPag.CodPrazo = PrazosB2B.Codprazo";
    // The distributor's terms that have a CONDPAG row, or nothing.
    std::unique_ptr<TColPrazosb2b> getPrazos(int codigoDistribuidor);

private:
    plat::db::Connection& conexao_;
};

class TDadosintegracaob2bDao {
public:
    explicit TDadosintegracaob2bDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The distributor's rows (its code bound), or nothing.
    std::unique_ptr<TColDadosintegracaob2b> getDados(int codigoDistribuidor);

private:
    plat::db::Connection& conexao_;
};

class TDistribuidorB2BBO {
public:
    // Process-wide; reads on the given connection, or on the shared one of TConexao.
    static TDistribuidorB2BBO& getInstancia(plat::db::Connection* conexao = nullptr);

    std::unique_ptr<TDistribuidorb2b> getDistribuidor(const std::string& codFornec, const std::string& codEmpresa,
                                                      bool carregarPrazos);
    void carregaPrazos(TDistribuidorb2b& distribuidor);
    std::unique_ptr<TColDadosintegracaob2b> getDadosIntegracao(int codigoDistribuidor);
    bool existeDistribuidor(const std::string& codFornec);

    explicit TDistribuidorB2BBO(plat::db::Connection* conexao) : conexao_(conexao) {}

private:
    plat::db::Connection& Conexao();
    plat::db::Connection* conexao_;
};
