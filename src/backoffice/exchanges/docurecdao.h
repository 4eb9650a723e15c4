#pragma once
// The receivable documents (DOCUREC): readers of single documents for the settlement side, and
// the abatement of an exchange's value from the receivables of the sale it came from, with its
// undo when the exchange is deleted.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::db { class Connection; }
class TDocurec;
class TTroca_cab;
class TTroca_item;

class TDocurecDao {
public:
    explicit TDocurecDao(plat::db::Connection& conexao);
    virtual ~TDocurecDao();
    TDocurecDao(const TDocurecDao&) = delete;
    TDocurecDao& operator=(const TDocurecDao&) = delete;

    // The document with that full key, or nothing.
    std::unique_ptr<TDocurec> buscar(const std::string& codEmpresa, const std::string& codCliente,
                                     const std::string& tipoDocto, const std::string& codDocto);
    // The first document meeting a condition written by the caller as SQL text (its values
    // quoted with plat::QuotedStr); used unchanged when it holds WHERE, else after "WHERE".
    std::unique_ptr<TDocurec> buscarPorCondicao(const std::string& condicao);

    // Abates every item from the open receivables of its source sale, or refunds it in cash when
    // that sale left none. False without an exchange. Inside the caller's transaction when it holds
    // one (each item behind a savepoint), else one transaction per item; a failing item is undone
    // and raised, the items before it stay done.
    bool abaterDocurecTroca(TTroca_cab* troca);
    // The exchange's entry (the flag is the caller's and changes nothing).
    virtual bool abaterDocurecTroca(TTroca_cab& troca, bool gravarMovimentos);
    // Puts back the values an exchange abated (documents not yet remitted to the bank, of the
    // branch and customer the abatement used). False when the exchange has no items.
    virtual bool existeDocurecOrigemTroca(const std::string& idTroca);

    // The open-total lines of the last abatement (key/branch/customer/type/value/open total);
    // PossuiTotaisPedidos is false before the first run and after a run without an exchange.
    std::vector<std::string> TotaisPedidos;
    bool PossuiTotaisPedidos() const { return possuiTotais_; }
    // The exchange screen's name of the same list.
    std::vector<std::string>& ListaPedidosSemAbatimento = TotaisPedidos;

    // The key under which the source sale's receivables are filed (DOCUREC.NUMDOCORIG). False when
    // a type-"56" invoice is not found (the key is then empty).
    bool chaveDocumentoOrigem(const TTroca_item& item, const std::string& codEmpresaCab, bool exigeCliente,
                              std::string& chave);

protected:
    plat::db::Connection& conexao_;

private:
    void abaterItem(const TTroca_cab& troca, const TTroca_item& item);
    bool possuiTotais_ = false;
};

using TFabricaDocurecDao = std::function<std::unique_ptr<TDocurecDao>(plat::db::Connection&)>;
// Hands in how receivables stores are made; an empty function puts the default back. Returns
// the one it replaces.
TFabricaDocurecDao DefineFabricaDocurecDao(TFabricaDocurecDao fabrica);
std::unique_ptr<TDocurecDao> CriaDocurecDao(plat::db::Connection& conexao);
