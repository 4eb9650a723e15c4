#pragma once
// The two ways the entry screen finds a recorded exchange: "Consulta Trocas" (a period, maybe one
// customer and one product) and "Consulta Trocas por Cliente" (every exchange of a customer with
// its items). Each returns the chosen header, read again through the exchange business object.
#include <memory>
#include <string>

#include <QDialog>

#include "platform/data/rowset.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TFreCliente;
class TFreProduto;
class TTroca_cab;
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class GridHelper;
} // namespace plat::qt

class TFrmConsultaTrocas : public QDialog {
public:
    explicit TFrmConsultaTrocas(QWidget* parent = nullptr);
    ~TFrmConsultaTrocas() override;

    // The chosen header (the caller owns it) or nothing.
    static std::unique_ptr<TTroca_cab> FConsultaTrocas();

    bool validaDataInicial();
    bool validaDataFinal();
    void btnPesquisarClick();
    void btnOkClick();
    void btnCancelarClick();

    QWidget* pnlCabecalho;
    plat::qt::MaskedEdit* edtDataIni;
    plat::qt::MaskedEdit* edtDataFim;
    TFreCliente* vCliente;
    TFreProduto* vProduto;
    QPushButton* btnPesquisar;
    QTableView* gridTrocas;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QPushButton* btnSair;
    plat::RowSet cdsTrocas;
    std::unique_ptr<TTroca_cab> Escolhida;
    int UltimaTecla = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};

class TFrmConsTrocaPorCliente : public QDialog {
public:
    explicit TFrmConsTrocaPorCliente(QWidget* parent = nullptr);
    ~TFrmConsTrocaPorCliente() override;

    // Nothing at once for a blank code.
    static std::unique_ptr<TTroca_cab> FConsultaTrocasCliente(const std::string& codCliente);

    // Reads the customer's exchanges; false when there is none.
    bool Carrega();
    // The items of the current header, and its total.
    void CarregaItens();
    void grdCabecDblClick();
    void btnOkClick();

    TFreCliente* vCliente;
    QLabel* lblTroca;
    QLabel* lblValorTroca;
    QTableView* grdCabec;
    QTableView* grdItens;
    QLineEdit* edtMotivo;
    QLineEdit* edtDescMotivo;
    QLineEdit* edtJustificativa;
    QPushButton* btnOk;
    QPushButton* btnSair;
    plat::RowSet cdsCabec;
    plat::RowSet cdsItens;
    std::unique_ptr<TTroca_cab> Escolhida;
    int UltimaTecla = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    void mostraItem();
    std::unique_ptr<plat::qt::RowSetModel> mCabec_, mItens_;
    std::unique_ptr<plat::qt::GridHelper> gCabec_, gItens_;
    int ouvinte_ = 0, ouvinteItens_ = 0;
};
