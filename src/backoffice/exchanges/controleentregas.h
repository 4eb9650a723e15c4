#pragma once
// Delivery control of exchanged goods: pending delivery items of a sale document (ENTREGAI) that
// an exchange takes become status "13" items carrying the exchange's number, and are restored as
// pending items when the exchange is undone. Every value reaches the database bound.
#include <memory>
#include <string>
#include <vector>

#include "backoffice/exchanges/entrega.h"

namespace plat::db { class Connection; }

// Delivery items an exchange takes: mostly references to items of delivery headers held by the
// exchange's items, plus the items the redistribution made (splits), which the list owns.
class TColEntregaiRef {
public:
    void push_back(TEntregai* item) { itens_.push_back(item); }
    TEntregai* adiciona(std::unique_ptr<TEntregai> item) {
        proprios_.push_back(std::move(item));
        itens_.push_back(proprios_.back().get());
        return itens_.back();
    }
    bool empty() const { return itens_.empty(); }
    int size() const { return static_cast<int>(itens_.size()); }
    void clear() {
        itens_.clear();
        proprios_.clear();
    }
    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }
    TEntregai* operator[](int i) const { return itens_.at(static_cast<size_t>(i)); }

private:
    std::vector<TEntregai*> itens_;
    std::vector<std::unique_ptr<TEntregai>> proprios_;
};

// Per source document and product of an exchange: what was exchanged and the pending delivery
// items it may take (not owned).
class TDadosTrocaControleEntrega {
public:
    std::string IdTroca;
    std::string CodEmpresa;
    std::string TipoPedido;
    std::string CodPedido;
    std::string CodProd;
    int IdEntregaC = 0;
    std::vector<TEntregai*> Entregas;
    double QtdTroca = 0;
    double QtdOriginal = 0;
    bool Automatico = false;
    double getQuantidadeEntrega() const;
};
using TColDadosTrocaControleEntrega = TColPropria<TDadosTrocaControleEntrega>;

// Which delivery items a header read brings: those of the listed statuses, and (when named) the
// status "13" items of that exchange.
struct TCondicaoEntrega {
    std::vector<std::string> Status;
    std::string IdTrocaPropria;
};

class TEntregacDao {
public:
    explicit TEntregacDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TEntregac> buscar(int idEntregac, const std::string& codEmpresa);
    // The document's header; with `carregaItens` its items meeting the condition (all without
    // one), ordered by product and planned date.
    std::unique_ptr<TEntregac> buscarPorDocumento(const std::string& codEmpresa, const std::string& documento,
                                                  const TCondicaoEntrega* condicao, bool carregaItens,
                                                  const std::string& tipo);
    bool existeEntrega(const std::string& codEmpresa, const std::string& documento, const std::string& tipo);
    bool existeEntregaDocumento(const std::string& codEmpresa, const std::string& documento, const std::string& tipo);
    // Writes the in-use mark of the header.
    bool alterar(const TEntregac& entregac);

private:
    plat::db::Connection& conexao_;
};

class TControleEntregasController {
public:
    static std::string getDescricaoStatus(const std::string& status);
    static std::string getCorStatus(const std::string& status);
    static int novoIdEntregai();
    static std::unique_ptr<TEntregac> getEntregac(const std::string& codEmpresa, const std::string& tipo,
                                                  const std::string& numero, const TCondicaoEntrega& condicao);
    static std::unique_ptr<TEntregac> getEntregacDocumento(const std::string& codEmpresa, const std::string& numero,
                                                           const std::string& tipo);
    static bool existeEntregac(const std::string& codEmpresa, const std::string& tipo, const std::string& numero);
    static bool existeEntregaRealizada(const std::string& codEmpresa, const std::string& numero, const std::string& tipo);
    static void getEntregasPendentesTroca(TTroca_cab& troca, bool incluiPropria);
    static std::unique_ptr<TColDadosTrocaControleEntrega> getDadosTrocaEntrega(const TTroca_cab& troca);
    static bool existeItemTrocaDevolvido(const TTroca_cab& troca);
    static bool atualizaItensEntrega(const TColEntregaiRef& itens);
    static bool gravaEntregaTroca(const std::string& codEmpresa, const std::string& idTroca, bool restaurar);
    // Own short transaction; false when the header does not exist.
    static bool atualizaEntregac(const std::string& codEmpresa, int idEntregac, bool emUso);
    static std::string consultaLoteEntrega(int idEntregai);
};

// Shared routines of the delivery control.
int ProximoIdEntregaItem(plat::db::Connection& conexao);
std::string RetornaCorStatusEntrega(plat::db::Connection& conexao, const std::string& status);

// The automatic distribution of an exchanged quantity over delivery balances (from the first
// row down, or from the last up): the quantity each row takes.
std::vector<double> DistribuiQuantidade(double quantidade, const std::vector<double>& saldos, bool deCimaParaBaixo);
