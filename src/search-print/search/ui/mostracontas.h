#pragma once
// "Pesquisa de Conta Contábil": picks one account of CONTACT. The caller sets MostraSinteticas,
// FiltroNatLancamentos and Ordem, shows it modally and reads ContaAnalitica (empty: cancelled)
// and ContaReduzida.
#include <QDialog>
#include <memory>
#include <string>

#include "platform/data/rowset.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TRadioGroup;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; class WheelFilter; }

class TFMostraContas : public QDialog {
public:
    explicit TFMostraContas(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFMostraContas() override;

    bool MostraSinteticas = true;
    std::string FiltroNatLancamentos;
    int Ordem = 2;
    std::string ContaAnalitica;
    int ContaReduzida = 0;

    QTableView* GridContas;
    QLineEdit* DescContas;
    TRadioGroup* RgFiltro;
    QPushButton* BtOk;
    QPushButton* BtLimpoa;
    QPushButton* BtCancelar;
    plat::RowSet& Contas() { return contas_; }
    // Lists again (FormShow, and after a re-sort); false when the screen cancelled.
    bool Lista();
    void BtOkClick();
    void BtCancelarClick();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    plat::RowSet contas_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;
    void DescContasChange();
};

extern TFMostraContas* FMostraContas;
