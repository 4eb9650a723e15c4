#pragma once
// Undoes the general stock movements (MVGERAL) a billed document wrote, and the trade-in
// movements that went with them. The movements may live in a database of their own, named in
// "caminho.ini" [DATABASENF]; otherwise everything runs on the given connection, inside
// whatever transaction its caller has open.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
class Query;
struct TConnectionParams;
} // namespace plat::db

class TCancelaFatur {
public:
    // With `lerArquivo` the own database of "caminho.ini" is attached when it names another
    // database than the given connection's; a second failed opening is raised.
    TCancelaFatur(plat::db::Connection& conexao, bool lerArquivo);
    ~TCancelaFatur();
    TCancelaFatur(const TCancelaFatur&) = delete;
    TCancelaFatur& operator=(const TCancelaFatur&) = delete;

    // "SELECT <coluna> FROM <tabela>" on the given connection; empty on any failure. Only the
    // program passes names here.
    std::string lerParametro(const std::string& tabela, const std::string& coluna);
    // The movements matching every argument that is not blank; true when rows came back.
    bool selecionarMovimentos(const std::string& codEmpresa, const std::string& tipoAgente,
                              const std::string& codigoAgente, const std::string& documento,
                              const std::string& codProd, const std::string& codGrade,
                              const std::string& dtMovimento, const std::string& tipoMov);
    // Reverses (operation "E") every customer movement of the document for that product.
    void excluirMovimentosEstoque(const std::string& codEmpresa, const std::string& tipoMov,
                                  const std::string& codigoAgente, const std::string& documento,
                                  const std::string& codProd, const std::string& codGrade);
    // Reverses the trade-ins ("07") recorded with one movement; a refusal is shown, not raised.
    void excluirMovimentosPermuta(const std::string& codEmpresa, const std::string& tipoAgente,
                                  const std::string& codigoAgente, const std::string& tipoMov,
                                  const std::string& documento, const std::string& dtMovimento,
                                  const std::string& codProd);
    bool selecionarPermutas(const std::string& codEmpresa, const std::string& tipoPedido,
                            const std::string& codProdNovo, const std::string& codPedido);

    // The connection the movements are read and reversed on.
    plat::db::Connection& ConexaoEstoque() const { return *estoque_; }
    bool UsaBancoProprio() const { return propria_ != nullptr; }

private:
    void conectar();

    plat::db::Connection& conexao_;
    std::unique_ptr<plat::db::Connection> propria_;
    plat::db::Connection* estoque_;
    std::unique_ptr<plat::db::Query> movimentos_;
    std::unique_ptr<plat::db::Query> permutas_;
};

// One NFC-e cancellation as the consumer fiscal documents fill and read it.
class TRegistroCancelFatur : public plat::TPersistent {
    MV_CLASS(TRegistroCancelFatur, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Numnf;
    std::string Serie;
    std::string Chaveacesso;
    TDateTime Datahora;
    std::string Justificativa;
    std::string Sequencia;
    std::string ArquivoAssinado;
    std::string ArquivoRetorno;
    std::string Protocolo;
    std::string CodigoUF;
};
