#pragma once
// Data access of the serial-number control rows (CONTSER) and of the serial usage rows
// (MVUSOSERIAL) that tie a serial to the document item using it.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtti/rtti.h"
#include "records/contser.h"

namespace plat::db { class Connection; }

class TContserDaoImpl {
public:
    explicit TContserDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}

    // `condicao` is written by the program with quoted values, without keyword; empty for all.
    // Nothing when no row.
    std::unique_ptr<TColContser> buscarLista(const std::string& condicao);
    bool inserir(const TContser& serie);
    bool inserirLista(const TColContser& lista);
    // By the six key columns; true when a row changed.
    bool alterar(const TContser& serie);
    bool alterarLista(const TColContser& lista);
    // Whether the serial's current row (type below 50, Movatual "S") carries that reservation.
    bool estaReservada(const TContser* serie, const std::string& doctoReserva, const std::string& tipoDocReserva);
    // Sets the reservation of exactly the given row, or clears it (null, null, 0) when both the
    // order type and the order code are blank.
    bool reservar(const std::string& tipoPedido, const std::string& codPedido, int idItem, const TContser& serie);
    // Clears every reservation the document item holds.
    bool excluirReservas(const std::string& tipoPedido, const std::string& codPedido, int idItem,
                         const std::string& codProd, const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};

class TMvusoserial {
public:
    std::string GetCodempresa() const { return Codempresa; }
    void SetCodempresa(const std::string& v) { Codempresa = v; }
    std::string GetCoddocto() const { return Coddocto; }
    void SetCoddocto(const std::string& v) { Coddocto = v; }
    std::string GetTipodocto() const { return Tipodocto; }
    void SetTipodocto(const std::string& v) { Tipodocto = v; }
    std::string GetCodcliente() const { return Codcliente; }
    void SetCodcliente(const std::string& v) { Codcliente = v; }
    std::string GetCodprod() const { return Codprod; }
    void SetCodprod(const std::string& v) { Codprod = v; }
    std::string GetNumserie() const { return Numserie; }
    void SetNumserie(const std::string& v) { Numserie = v; }
    int GetId_item() const { return Id_item; }
    void SetId_item(int v) { Id_item = v; }

    std::string Codempresa;
    std::string Coddocto;
    std::string Tipodocto;
    std::string Codcliente;
    std::string Codprod;
    std::string Numserie;
    int Id_item = 0;
};

// Rows appended by pointer stay their owner's; those the reader creates are kept by the list.
class TColMvusoserial {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises EListError out of range.
    TMvusoserial* GetItem(int indice) const;
    void adicionar(TMvusoserial* linha) { itens_.push_back(linha); }
    TMvusoserial* adicionar(std::unique_ptr<TMvusoserial> linha);

private:
    std::vector<TMvusoserial*> itens_;
    std::vector<std::unique_ptr<TMvusoserial>> proprios_;
};

class TMvusoserialDao {
public:
    explicit TMvusoserialDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // `clausula` is written by the program, keyword included; blank for all. Nothing when no row.
    std::unique_ptr<TColMvusoserial> buscarLista(const std::string& clausula);
    bool inserir(const TMvusoserial& linha);
    // True when a row went.
    bool excluirPorChave(const std::string& codEmpresa, const std::string& codDocto, int idItem,
                         const std::string& numSerie, const std::string& codProd, const std::string& codCliente,
                         const std::string& tipoDocto);
    bool excluir(const TMvusoserial& linha);

private:
    plat::db::Connection& conexao_;
};
