/*
 * Reads lot stock and rewrites the lot movements of document items through data access objects
 * built per call on the one connection the object refers to. A reservation is a movement row:
 * reservar looks for the row, deletes it when found and inserts the new one, so a repeated
 * reservation replaces the earlier one. reservar does not call possuiSaldo, so a caller that wants
 * the quantity checked must ask first. No transaction is opened here.
 */
#include "pos-stock/reservalotebo.h"

#include <cmath>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/text/text.h"
#include "pos-records/stock/estoque.h"
#include "pos-records/stock/lotemovbaixa.h"
#include "pos-records/stock/lotesdao.h"
#include "records/produto.h"

namespace {

constexpr double kToleranciaReserva = 0.0001;

// Passes when `disponivel` covers `desejado` or falls short by no more than the tolerance.
bool Cobre(double disponivel, double desejado) {
    // Quantities are doubles, so an exact test would refuse sums that differ only by binary
    // rounding: 2.99995 available covers 3, while 2.999 does not.
    return disponivel >= desejado || std::fabs(disponivel - desejado) <= kToleranciaReserva;
}

} // namespace

TReservaLoteBO& TReservaLoteBO::getInstancia() {
    static TReservaLoteBO instancia(TConexao::getInstancia().getConexao());
    return instancia;
}

std::unique_ptr<TEstoqueLote> TReservaLoteBO::obterEstoqueLote(const TProduto& produto, const std::string& codEmpresa) {
    try {
        TLotesDaoImpl dao(conexao_);
        // Quantidade 10 with QtdeBaixada 4 keeps the lot; 10 with 10 drops it. A null in either
        // column makes the SQL comparison unknown, which drops the lot too.
        std::unique_ptr<ULotes::TColLotes> lotes =
            dao.buscarLista(" Where CodProd    = " + plat::QuotedStr(produto.Codprod) +
                            "   and CodEmpresa = " + plat::QuotedStr(codEmpresa) +
                            "   and (Quantidade - QtdeBaixada) > 0          ");
        if (!lotes) return nullptr;
        return std::make_unique<TEstoqueLote>(lotes->liberaProprios());
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter estoque de lotes.\r") + e.what());
    }
}

std::unique_ptr<TLotes> TReservaLoteBO::buscarLote(const std::string& codEmpresa, TDateTime dtValidade,
                                                   TDateTime dtFabricacao, const std::string& codLote,
                                                   const std::string& codProd) {
    // The data access call takes the product before the lot code, the reverse of this method's
    // order; both are strings, so a swap would still compile.
    return TLotesDaoImpl(conexao_).buscarLote(codEmpresa, codProd, codLote, dtValidade, dtFabricacao);
}

bool TReservaLoteBO::possuiSaldo(const TLotes& lote, double permitido, double quantidade) {
    // The lot is read again so that the test uses the stored balance, not the figures in the
    // caller's object.
    std::unique_ptr<TLotes> saldo =
        TLotesDaoImpl(conexao_).buscarLote(lote.CodEmpresa, lote.CodProd, lote.Codlote, TDateTime(), TDateTime());
    // A lot that is not found fails even when the allowance alone would cover the quantity.
    if (!saldo) return false;
    // With 3 free and an allowance of 2, a wanted 5 passes and 5.5 fails.
    return Cobre(saldo->QuantidadeLivre() + permitido, quantidade);
}

std::unique_ptr<TLotemovbaixa> TReservaLoteBO::buscarMovimento(const std::string& codEmpresa,
                                                               const std::string& tipoMov, int idItem,
                                                               const std::string& codLote,
                                                               const std::string& codProd,
                                                               const std::string& documento) {
    return TLotemovbaixaDaoImpl(conexao_).buscar(codEmpresa, tipoMov, idItem, codLote, codProd, documento);
}

bool TReservaLoteBO::existeMovimento(const TLotemovbaixa& m) {
    // The code of the attached lot wins over the movement's own field, which serves only when no
    // lot is attached.
    const std::string codLote = m.GetLote() ? m.GetLote()->Codlote : m.Codlote;
    return buscarMovimento(m.CodEmpresa, m.Tipomov, m.Id_item, codLote, m.CodProd, m.Documento) != nullptr;
}

bool TReservaLoteBO::inserirMovimento(const TLotemovbaixa& m) { return TLotemovbaixaDaoImpl(conexao_).inserir(m); }

void TReservaLoteBO::reservar(const TLotemovbaixa& m) {
    try {
        // The false limits the deletion to this movement, so the other lots chosen for the same
        // item keep their rows.
        if (existeMovimento(m)) excluirReserva(m, false);
        inserirMovimento(m);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao reservar lote.\r") + e.what());
    }
}

bool TReservaLoteBO::excluirReserva(const TLotemovbaixa& m, bool itemCompleto) {
    TLotemovbaixaDaoImpl dao(conexao_);
    if (itemCompleto) return dao.excluirItem(m.CodEmpresa, m.Tipomov, m.Id_item, m.CodProd, m.Documento);
    return dao.excluirMovimento(m);
}

bool TReservaLoteBO::excluirReservasItem(const std::string& codEmpresa, const std::string& tipoMov, int idItem,
                                         const std::string& codProd, const std::string& documento) {
    return TLotemovbaixaDaoImpl(conexao_).excluirItem(codEmpresa, tipoMov, idItem, codProd, documento);
}
