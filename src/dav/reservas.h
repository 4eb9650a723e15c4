#pragma once
// Stock reservations of DAV-family documents: one header per document (RESERVASC) and one row
// per reserved item (RESERVASI).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }
class TFiliais;
class TVendedor;
class TCliente;
class TProduto;

class TReservasi : public plat::TObject {
public:
    TReservasi();
    ~TReservasi() override;

    int Codreserva = 0;
    double Quantidade = 0;  // in the product's outgoing unit
    double Preco = 0;
    std::string Baixado;
    std::string Codgrade;  // "0000" when no grade applies
    int Sequencia = 0;

    // The reserved product: an empty record holding the row's code, made when first asked for
    // (the stock business object reads and writes rows by code alone).
    TProduto* GetProduto() const;
    std::string GetCodprod() const;
    void SetCodprod(const std::string& codProd);
    // The product's stock-control kind, carried with the code.
    void SetTipoEstoque(std::uint8_t tipo);

private:
    std::string codprod_;
    std::uint8_t tipoEstoque_ = 2;
    mutable std::unique_ptr<TProduto> produto_;
};

class TColReservasi : public plat::TObjectList<TReservasi> {
public:
    TReservasi* GetItem(int indice) const { return Items(indice); }
};

// The header refers to the branch, salesperson and customer records and to the item list it is
// given and never frees them (callers hand it records other documents own). Until given one it
// uses empty records and an empty list of its own, which the readers fill.
class TReservasc : public plat::TObject {
public:
    TReservasc();
    ~TReservasc() override;
    TReservasc(const TReservasc&) = delete;
    TReservasc& operator=(const TReservasc&) = delete;

    int Codreserva = 0;
    TDateTime Datareserva;
    std::string Usuario;
    std::string Codpedido;
    std::string Codorc;
    std::string TipoPedido;  // may be empty: the header then matches a document of any type

    TFiliais& Filiais() const { return *filiais_; }
    TVendedor& Vendedor() const { return *vendedor_; }
    TCliente& Cliente() const { return *cliente_; }
    TColReservasi& Itens() const { return *itens_; }
    // Refer to a record owned elsewhere; nothing goes back to the header's own.
    void SetFiliais(TFiliais* filiais);
    void SetVendedor(TVendedor* vendedor);
    void SetCliente(TCliente* cliente);
    void SetItens(TColReservasi* itens);

private:
    std::unique_ptr<TFiliais> filiaisProprio_;
    std::unique_ptr<TVendedor> vendedorProprio_;
    std::unique_ptr<TCliente> clienteProprio_;
    std::unique_ptr<TColReservasi> itensProprio_;
    TFiliais* filiais_;
    TVendedor* vendedor_;
    TCliente* cliente_;
    TColReservasi* itens_;
};

class TReservascDaoImpl {
public:
    explicit TReservascDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // "Erro ao obter próximo código para reserva." + CR + the cause on failure.
    int proximoCodigo();
    // Update-or-insert matching CODRESERVA.
    bool gravar(const TReservasc& reserva);
    bool alterar(const TReservasc& reserva);
    // The header only; its items stay. True when a row went.
    bool excluir(int codReserva);
    // The first header of the document whose type is empty or the given one (any type for a
    // blank type); nothing when none. Failures are raised again with the cause's text alone.
    std::unique_ptr<TReservasc> buscarPorPedido(const std::string& codEmpresa, const std::string& codPedido,
                                                const std::string& tipoPedido, bool carregaItens);
    // The same lookup with the type taken only when the flag is set.
    std::unique_ptr<TReservasc> buscar(const std::string& codEmpresa, const std::string& codPedido,
                                       bool filtraTipo, const std::string& tipoPedido);
    // The first header a complete WHERE clause (may be empty) selects, read as above.
    std::unique_ptr<TReservasc> buscarPorCondicao(const std::string& condicao, bool carregaItens);
    bool existe(int codReserva, const std::string& codEmpresa, const std::string& tipoPedido);

private:
    std::unique_ptr<TReservasc> LeCabecalho(const std::string& sql, bool carregaItens);
    plat::db::Connection& conexao_;
};

class TReservasiDaoImpl {
public:
    explicit TReservasiDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The rows the condition selects (all when empty); nothing when none.
    std::unique_ptr<TColReservasi> listar(const std::string& condicao);
    // "Erro ao retornar coleçaão de reservas." + CR + the cause on failure.
    std::unique_ptr<TColReservasi> listarPorReserva(const TReservasc& reserva);
    bool inserir(const TReservasi& item);

    std::unique_ptr<TReservasi> buscar(int codReserva, const std::string& codProd, const std::string& codGrade,
                                       int sequencia);
    // The same read with the sequence before the grade.
    std::unique_ptr<TReservasi> buscar(int codReserva, const std::string& codProd, int sequencia,
                                       const std::string& codGrade) {
        return buscar(codReserva, codProd, codGrade, sequencia);
    }
    // The first row of the item whatever its grade.
    std::unique_ptr<TReservasi> buscarPorSequencia(int codReserva, const std::string& codProd, int sequencia);
    // "Erro ao consultar reserva da grade." + CR + the cause on failure.
    bool existeReservaGrade(int codReserva, const std::string& codProd, const std::string& codGrade, int sequencia);
    bool existe(int codReserva, const std::string& codProd, int sequencia, const std::string& codGrade) {
        return existeReservaGrade(codReserva, codProd, codGrade, sequencia);
    }
    // Update-or-insert; matching without the sequence when asked.
    bool gravar(const TReservasi& item, bool semSequencia);
    bool excluir(int codReserva, const std::string& codProd, const std::string& codGrade, int sequencia);
    bool excluirItem(const TReservasi& item);
    bool excluir(const TReservasi& item) { return excluirItem(item); }

private:
    plat::db::Connection& conexao_;
};
