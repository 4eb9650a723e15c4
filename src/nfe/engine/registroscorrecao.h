#pragma once
// Records of invoices that correct earlier documents: the reversal of an NF-e not cancelled in
// time, the ICMS-ST restitution on returns with its entry notes, the ICMS-ST refund per item
// and the ICMS credit of an invoice. Every list and record returned belongs to the caller.
#include <memory>
#include <string>
#include <vector>

#include "core/genericdao.h"
#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

struct TPedidoestorno {
    std::string Codempresa, Numnf, Serie, Tipopedido, Codpedido, Chaveacesso, Justificativa;
};

class TPedidoestornoDAO {
public:
    explicit TPedidoestornoDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TPedidoestorno> buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                           const std::string& codPedido);
private:
    plat::db::Connection& conexao_;
    std::unique_ptr<TPedidoestorno> Le(const std::string& codEmpresa, const std::string& tipoPedido,
                                       const std::string& codPedido);
};

struct TRestituicaoicmsstentdev {
    std::string Codempresa, Numnfdevolucao, Serienfdevolucao, Numnfentrada, Codfornecnfentrada;
    int Id = 0;
    int Idrestituicaoicmsstdev = 0;
    std::string Chavenfeentrada, CGCCPFENTRADA;
};
using TColRestituicaoicmsstentdev = std::vector<TRestituicaoicmsstentdev>;

struct TRestituicaoicmsstdev {
    int Id = 0;
    std::string Codempresa, Tipopedido, Codpedido, Numnfdevolucao, Serienfdevolucao, Numnf, Serie,
        Chavenfedevolucao;
    TColRestituicaoicmsstentdev Entradas;
};
using TColRestituicaoicmsstdev = std::vector<TRestituicaoicmsstdev>;

// Conditions: one that holds "WHERE" (any case) is used as it stands; any other gets "WHERE"
// put right in front of it, so callers start theirs with a blank. Values inside a condition are
// the caller's to quote (GenericDAO::Quoted).
class TRestituicaoicmsstentdevDAO {
public:
    explicit TRestituicaoicmsstentdevDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TColRestituicaoicmsstentdev> buscar(const std::string& condicao);
private:
    plat::db::Connection& conexao_;
};

class TRestituicaoicmsstdevDAO {
public:
    explicit TRestituicaoicmsstdevDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TColRestituicaoicmsstdev> buscar(const std::string& condicao, bool comEntradas);
private:
    plat::db::Connection& conexao_;
};

struct TNfsaidiressarcimentost {
    std::string Codempresa, Numnf, Serie, Codprod, Codgrade;
    double Valoricmsst = 0;
    int Coditem = 0;
    // Columns of later releases: empty on databases without them.
    int Id = 0;
    std::string Numnfentrada, Serienfentrada, Codfornece;
    TDateTime DtEmissaoNfent;
    std::string Chaveacessonfent;
};
using TColNfsaidiressarcimentost = std::vector<TNfsaidiressarcimentost>;

class TNfsaidiressarcimentostDao {
public:
    explicit TNfsaidiressarcimentostDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TColNfsaidiressarcimentost> buscar(const std::string& condicao);
    std::unique_ptr<TColNfsaidiressarcimentost> buscarPorNota(const std::string& codEmpresa,
                                                              const std::string& numNF, const std::string& serie);
private:
    plat::db::Connection& conexao_;
};

class TNfSaidcCreditoICMS : public plat::TPersistent {
    MV_CLASS(TNfSaidcCreditoICMS, plat::TPersistent)
public:
    std::string CodEmpresa;
    std::string TipoPedido;
    std::string CodPedido;
    std::string NumNF;
    std::string Serie;
    std::string Descricao;
    std::string Observacao_Fiscal;
    std::string Cod_Ajuste_Reg_C197;
    TDateTime Data_Emissao;
    double Valor_Credito_ICMS = 0;
};

class TNfSaidcCreditoICMSDao : public TGenericDAO {
public:
    explicit TNfSaidcCreditoICMSDao(plat::db::Connection& conexao);
    std::unique_ptr<TNfSaidcCreditoICMS> buscar(const std::string& condicao, const TParametrosSql& parametros = {});
};
