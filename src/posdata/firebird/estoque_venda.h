#pragma once
// What the stock movements of one sale's lines share. The procedure is chosen and its statement
// prepared once per sale. The subdivision rows are read through the write-off service's attachment;
// when that is this module's own, the earlier-movement, kit and subdivision checks of a line are one
// statement instead of four.
//
// In the loop over a sale's lines (the electronic document's and the coupon's closing), the lines
// are checked together before the first one moves: whether the document had any movement of the
// sale's agent yet, and each product's kit and subdivision rows. Each movement the loop writes
// carries the item of its own line or none (the procedure that takes the item writes it; after the
// other, the line marks its own unmarked rows with it), so while the document had none, a line
// whose item no other line shares cannot find one before its own and needs no statement of its
// own; any other line is checked alone as before. A kit line is found moved by its components'
// movements, the only ones it gets.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/db/db.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/storedproc.h"

struct TDmFireBird::TEstoqueVenda {
    std::string nome;  // the procedure; empty until the first line
    bool comId = false;
    std::unique_ptr<TSQLStoredProc> sp;
    bool checagemUnica = false;
    // How the line's kit moves, set by the road before the line's check: from the line's own
    // component list when it carries one, and by each component's own quantity rather than per kit
    // sold.
    bool kitDaLinha = false, quantidadeDoComponente = false;
    // The agent the road writes the line's movements for, set with the above; the cash customer
    // when empty. The earlier-movement check looks under it.
    std::string agente;
    std::unique_ptr<plat::db::Query> checagem;

    bool linhasDaVenda = false;  // the loop over the sale's lines in ColProdutos
    bool linhasLidas = false;
    bool documentoSemMovimento = false;
    std::string empresaLida, documentoLido, agenteLido;
    std::unordered_set<int> itensUnicos;
    std::unordered_map<std::string, TDmFireBird::TChecagemEstoque> produtos;  // kit and subdivision
};

// The sale of a loop over its lines, in the module's slot while the loop runs.
class TEscopoEstoqueVenda {
public:
    explicit TEscopoEstoqueVenda(TDmFireBird::TEstoqueVenda*& atual) : atual_(atual), anterior_(atual) {
        atual_ = &venda_;
    }
    ~TEscopoEstoqueVenda() { atual_ = anterior_; }
    TEscopoEstoqueVenda(const TEscopoEstoqueVenda&) = delete;
    TEscopoEstoqueVenda& operator=(const TEscopoEstoqueVenda&) = delete;

private:
    TDmFireBird::TEstoqueVenda venda_;
    TDmFireBird::TEstoqueVenda*& atual_;
    TDmFireBird::TEstoqueVenda* anterior_;
};
