#pragma once
// What an exchange writes outside its own tables: cash-book postings of a return (MOVIMEN),
// withdrawals for the change (SANGRIA), batch movements (MVLOTES), and the receivables store it
// asks to undo abatements (DOCUREC). None opens a transaction: they work in the caller's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }
class TTroca_cab;

class TMovimenDao {
public:
    explicit TMovimenDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // One posting dated today; "Erro ao inserir movimentação de devolução: " + cause.
    bool gravarDevolucao(const std::string& codEmpresa, const std::string& contaCx, double valor,
                         const std::string& dc, const std::string& numDocOrig, const std::string& historico);
    // When postings with the exchange's return history exist dated today, deletes every
    // posting with that history and answers true; otherwise false.
    bool excluirDevolucao(const std::string& idTroca);
    // For each return posting of the exchange, the opposite posting dated today on the account.
    bool gravarEstorno(const std::string& idTroca, const std::string& contaCx);

    static std::string HistoricoDevolucao(const std::string& idTroca) {
        return "Ref. Devolução de troca nº " + idTroca;
    }

private:
    plat::db::Connection& conexao_;
};

class TSangriaDao {
public:
    explicit TSangriaDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // One "D" withdrawal for the change, when the logged user has a register open at the
    // session's branch on the work date; otherwise nothing. The code is MAX + 1 of the branch,
    // drawn inside the caller's transaction and drawn again on a key clash (a bounded number
    // of times).
    bool gravarTrocoTroca(const std::string& codEmpresa, const std::string& codPedido, double valor,
                          const std::string& idTroca);
    bool excluirTrocoTroca(const std::string& idTroca);

    static std::string MotivoTroco(const std::string& idTroca, const std::string& codPedido) {
        return "Troco referente a troca nº " + idTroca + " do pedido " + codPedido;
    }

private:
    plat::db::Connection& conexao_;
};

// One batch movement (MVLOTES).
class TMvlotes {
public:
    std::string Codempresa;
    std::string Tipomov;
    std::string Documento;
    std::string Codprod;
    std::string Codlote;
    double Quantidade = 0;
    TDateTime Dt_fabricacao;
    TDateTime Dt_validade;
    std::string Codfornec;
    std::string Doctoorig;
    int Id_Item = 0;
};

class TMvlotesDao {
public:
    explicit TMvlotesDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // One by one; false at the first failure.
    bool inserirLista(const std::vector<TMvlotes>& lista);

private:
    plat::db::Connection& conexao_;
};

// The receivables store as exchanges use it.
#include "backoffice/exchanges/docurecdao.h"

// Delivery items of a document as exchanges ask about them.
class TEntregaiDAO {
public:
    explicit TEntregaiDAO(plat::db::Connection& conexao) : conexao_(conexao) {}
    // True when the document's delivery has that product's item in status "03" or "04".
    bool existeItemEntrega(const std::string& codEmpresa, const std::string& tipo,
                           const std::string& documento, const std::string& codProd, int idItem);

private:
    plat::db::Connection& conexao_;
};
