#pragma once
// Inside the customer history frame: one grid over a row set, bound again after every filling.
#include <functional>
#include <memory>
#include <vector>

#include <QTableView>

#include "platform/data/rowset.h"
#include "platform/qt/rowsetview.h"
#include "backoffice/customer-satellites/historico/ui/historicocli.h"

struct TFHistoricoCli::Grade {
    QTableView* view = nullptr;
    plat::RowSet* linhas = nullptr;
    std::vector<plat::qt::GridColumn> colunas;
    bool ordenavel = false;
    std::unique_ptr<plat::qt::RowSetModel> modelo;
    std::unique_ptr<plat::qt::GridHelper> ajudante;
    std::function<QVariant(int, int, int)> pinta;
};
