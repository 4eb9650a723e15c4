#pragma once
// What the stock movements of one sale's lines share. The procedure is chosen and its statement
// prepared once per sale. The subdivision rows are read through the write-off service's attachment;
// when that is this module's own, the earlier-movement, kit and subdivision checks of a line are one
// statement instead of four.
#include <memory>
#include <string>

#include "platform/db/db.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/storedproc.h"

struct TDmFireBird::TEstoqueVenda {
    std::string nome;  // the procedure; empty until the first line
    bool comId = false;
    std::unique_ptr<TSQLStoredProc> sp;
    bool checagemUnica = false;
    std::unique_ptr<plat::db::Query> checagem;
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
