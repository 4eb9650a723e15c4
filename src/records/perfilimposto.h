#pragma once
// Tax profiles: for a set of products, branches and operations, the PIS, COFINS and IPI
// taxation line and one ICMS line per state (PERFILIMPOSTO and its satellite tables).
#include <memory>
#include <string>

#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

// The operation a profile applies to (PERFILIMPOSTO_OPERACAO).
class TPerfilimposto_operacao : public plat::TPersistent {
    MV_CLASS(TPerfilimposto_operacao, plat::TPersistent)
public:
    int Id = 0;
    int Id_perfilimposto = 0;
    std::string Codoper;
};

// A taxation line (PERFILIMPOSTO_TRIBUTACAO): the profile's default line (Padrao 1) or one
// restricted to a fiscal classification, a segment or both.
class TPerfilimposto_tributacao : public plat::TPersistent {
    MV_CLASS(TPerfilimposto_tributacao, plat::TPersistent)
public:
    int Id = 0;
    int Id_perfilimposto = 0;
    int Padrao = 0;
    std::string Codclassificacaofiscal;
    std::string Codsegmento;
    std::string Cstpis;
    double Aliqpis = 0;
    std::string Cstcofins;
    double Aliqcofins = 0;
    std::string Cstipi;
    double Aliqipi = 0;
    std::string Codenqipi;
};

// The ICMS of one state under a taxation line (PERFILIMPOSTO_TRIBUTACAO_UF).
class TPerfilimposto_tributacao_uf : public plat::TPersistent {
    MV_CLASS(TPerfilimposto_tributacao_uf, plat::TPersistent)
public:
    int Id = 0;
    int Id_perfilimposto = 0;
    int Id_perfilimposto_tributacao = 0;
    std::string Uf;
    std::string CST;
    std::string CSOSN;
    std::string CFOP;
    double Aliqicms = 0;
    double Baseicms = 0;  // percent of the value that forms the base
    double Aliqicmsst = 0;
    double Baseicmsst = 0;
    double Mvaicmsst = 0;
    double Aliqfcp = 0;
    double Aliqfcpst = 0;
    int MotivoDesoneracao = 0;  // 0 or less: none given
};

using TColPerfilimposto_tributacao_uf = plat::TObjectList<TPerfilimposto_tributacao_uf>;

class TPerfilimposto : public plat::TPersistent {
    MV_CLASS(TPerfilimposto, plat::TPersistent)
public:
    int Id = 0;
    bool Ativo = false;
    std::string Descricao;

    std::unique_ptr<TPerfilimposto_operacao> Operacao;
    std::unique_ptr<TPerfilimposto_tributacao> Tributacao;
    TColPerfilimposto_tributacao_uf TributacaoUf;
};

class TPerfilimpostoDAO {
public:
    // Keeps the connection; does not own it.
    explicit TPerfilimpostoDAO(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The active profile of the product, branch and operation whose taxation line fits: the
    // default line when classification and segment are both empty, otherwise the non-default
    // line of the classification and/or segment given. The profile comes with its operation
    // line, that taxation line and the taxation line's per-state lines. Nothing when no profile
    // matches or the profile lacks such a taxation line; database errors pass unchanged.
    std::unique_ptr<TPerfilimposto> buscar(const std::string& codProd, const std::string& codEmpresa,
                                           const std::string& codOper, const std::string& codClassificacao,
                                           const std::string& codSegmento);

private:
    plat::db::Connection& conexao_;
};
