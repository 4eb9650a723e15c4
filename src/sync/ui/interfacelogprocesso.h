#pragma once
// TfrmInterfaceLogProcesso: the logged step failures of the till's branch, twenty a page,
// newest first.
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/data/rowset.h"

class QPushButton;
class QTableView;
namespace plat::qt {
class RowSetModel;
class GridHelper;
}

class TfrmInterfaceLogProcesso : public QDialog {
public:
    explicit TfrmInterfaceLogProcesso(QWidget* owner = nullptr);
    ~TfrmInterfaceLogProcesso() override;

    static std::string Titulo();

    std::string CodEmpresa;  // set by the main window before every showing

    void CarregaLogs();
    void BtAnteriorClick();
    void BtProximoClick();
    void BtSairClick();

    int UltimoId = 0;      // the smallest id of the page on screen
    int IndicePagina = 0;  // 0 for the newest page
    std::vector<int> InicioPaginas;

    plat::RowSet cdsLogs;
    QTableView* dbgLogs;
    QPushButton* BtAnterior;
    QPushButton* BtProximo;
    QPushButton* BtSair;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};
