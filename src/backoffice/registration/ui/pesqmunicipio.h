#pragma once
// "Pesquisa de Municípios": the official municipality list (MUNICIPIOS) filtered by code, name
// and state prefixes; the cities screen takes the chosen municipality code.
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "platform/data/rowset.h"

class QLineEdit;
class QPushButton;
class QTableView;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFPesqMunicipio : public QDialog {
public:
    explicit TFPesqMunicipio(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFPesqMunicipio() override;

    QLineEdit *EdtCodMunicipio, *EdtCidade, *EdtEstado;
    QPushButton *btPesquisar, *Ok, *Sair;
    QTableView* GridMunicipio;
    plat::RowSet& Municipios() { return municipios_; }

    // The chosen CodMunicipio, or "" when the user leaves without choosing.
    std::string PSelecionaMunicipio(const std::string& cidade, const std::string& estado);
    // Runs the filters; true when rows came back.
    bool FPesquisa();

    // How the dialog runs (tests answer for the user).
    static std::function<int(TFPesqMunicipio&)>& Executa();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    plat::RowSet municipios_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};
