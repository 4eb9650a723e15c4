#pragma once
// Customer credits a document reserves, the document's closing (change and credit generated) and
// the digital payments of a document or coupon.
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "dav/davpvdao.h"

class TCreditosDaoImpl;

class TDavpv_creditoDaoImpl : public TDavpvDao {
public:
    explicit TDavpv_creditoDaoImpl(plat::db::Connection& conexao) : TDavpvDao(conexao, "TDavpv_creditoDaoImpl") {}
    // Every row when the condition is empty; nothing when none matches.
    std::unique_ptr<TColDavpv_credito> listar(const std::string& condicao);
    // The row of these eight values, or nothing.
    std::unique_ptr<TDavpv_credito> buscar(const std::string& codEmpresa, const std::string& idDavpv,
                                           const std::string& tipoDocumento, const std::string& documento,
                                           const std::string& tipoRegistro, const std::string& tipoDocumentoBaixa,
                                           const std::string& documentoBaixa, const std::string& codEmpresaOrigem);
    bool inserir(const TDavpv_credito& credito);
    // The reserved value, by the first seven key columns (the origin branch is not in the condition).
    bool alterar(const TDavpv_credito& credito);
    bool excluir(const std::string& codEmpresa, const std::string& idDavpv, const std::string& tipoDocumento,
                 const std::string& documento, const std::string& tipoRegistro,
                 const std::string& tipoDocumentoBaixa, const std::string& documentoBaixa);
    // buscar with the record's eight values; a failure raises "Erro ao buscar crédito." CR + cause.
    std::unique_ptr<TDavpv_credito> buscarCredito(const TDavpv_credito& credito);
    // excluir with the record's seven values; a failure raises "Erro ao deletar crédito." CR + cause.
    bool excluirCredito(const TDavpv_credito& credito);
};

// Accompanies the update of a document's credits: the connection and the credit register's data
// access on it.
class TReservaCredito {
public:
    // A failure raises "Erro ao instanciar Reserva de Créditos." CR + cause.
    explicit TReservaCredito(plat::db::Connection& conexao);
    ~TReservaCredito();
    plat::db::Connection& Conexao() const { return conexao_; }
    TCreditosDaoImpl& Creditos() const { return *creditos_; }

private:
    plat::db::Connection& conexao_;
    std::unique_ptr<TCreditosDaoImpl> creditos_;
};

class TDav_encerramentoDaoImpl : public TDavpvDao {
public:
    explicit TDav_encerramentoDaoImpl(plat::db::Connection& conexao)
        : TDavpvDao(conexao, "TDav_encerramentoDaoImpl") {}
    // Replaces the document's closing row: deletes it, draws a new id from GETCODPEDIDO and
    // inserts. The id is not stored back into the record.
    bool inserir(const TDav_encerramento& encerramento);
    bool excluir(const std::string& idDav, const std::string& codEmpresa);
};

class TPagamentoDigitalDAO : public TGenericDAO {
public:
    explicit TPagamentoDigitalDAO(plat::db::Connection& conexao);
    // A payment with Id 0 gets the database's id; the id the statement returns goes into Id.
    // False when the statement returned no row. DATA is null when Data is 0.
    bool inserir(TPagamentoDigital& pagamento);
    // Rewrites the row of the payment's Id, or inserts it; Id as above.
    bool atualizar(TPagamentoDigital& pagamento);
};
