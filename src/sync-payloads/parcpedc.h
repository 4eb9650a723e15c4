#pragma once
// The instalment plan of a sale order (one PARCPEDC row: up to 24 amounts and due dates) and the
// loose instalments an upload document carries from it.
#include <array>
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }
namespace cupom { class TXMLCupomType; }

class TParcpedc {
public:
    static constexpr int kParcelas = 24;

    const std::string& GetCodempresa() const { return codempresa_; }
    const std::string& GetTipopedido() const { return tipopedido_; }
    const std::string& GetCodpedido() const { return codpedido_; }
    void SetCodempresa(const std::string& v) { codempresa_ = v; }
    void SetTipopedido(const std::string& v) { tipopedido_ = v; }
    void SetCodpedido(const std::string& v) { codpedido_ = v; }
    // Instalment k, 1 to 24.
    double GetVlrparc(int k) const { return vlrparc_.at(static_cast<std::size_t>(k - 1)); }
    TDateTime GetVencparc(int k) const { return vencparc_.at(static_cast<std::size_t>(k - 1)); }
    void SetVlrparc(int k, double v) { vlrparc_.at(static_cast<std::size_t>(k - 1)) = v; }
    void SetVencparc(int k, TDateTime v) { vencparc_.at(static_cast<std::size_t>(k - 1)) = v; }

private:
    std::string codempresa_, tipopedido_, codpedido_;
    std::array<double, kParcelas> vlrparc_{};
    std::array<TDateTime, kParcelas> vencparc_{};
};

class TParcpedcDao {
public:
    explicit TParcpedcDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    static std::string sqlBuscar();
    // The order's plan, or nullptr when it has none; database errors reach the caller.
    std::unique_ptr<TParcpedc> buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                      const std::string& codPedido);

private:
    plat::db::Connection& conexao_;
};

// Adds one parcAvulsaJava per instalment with an amount above 0, in instalment order; a plan
// of zeros leaves the document without the list.
void AdicionaParcelasAvulsas(cupom::TXMLCupomType& documento, const TParcpedc& plano);
