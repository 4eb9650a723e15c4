#pragma once
// "Rateio por Centro de Custo": splits each listed document over pairs of cost centre and cash
// account. The rows, checks and store are TRateioCentroCusto's; this window shows them.
#include <QDialog>
#include <memory>
#include <string>

#include "backoffice/receivables/rateioliquidacao.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TNumEdit;
class TRateioCentroCusto;
namespace plat::db {
class Connection;
}
namespace plat::qt {
class MaskedEdit;
}

// The settlement names the window's interface TfrmRateio; the window lives in a namespace of its own.
namespace liquidacao {

class TfrmRateio : public QDialog, public ::TfrmRateio {
public:
    explicit TfrmRateio(plat::db::Connection& conexao, QWidget* parent = nullptr);
    ~TfrmRateio() override;

    // Shows the window on the list; true when it closed with the apportionment confirmed and
    // stored, the list then rebuilt from the window and `sequencia` the value it drew.
    bool executaRateio(TListaDocsRateio& lista, int& sequencia) override;
    // When set, a document's amount is its value alone (the settlement's use); else value plus interest.
    bool SomenteValor = true;

    TRateioCentroCusto& Rateio() { return *rateio_; }

    QTableWidget *GridDocumentos, *GridRateio;
    QLabel *lblParcelamento, *lblRateio;
    QLineEdit *CodFornec, *MostraFornec, *TipoDocto, *MostraTipoDoc;
    QGroupBox* GbValores;
    QLineEdit* CodCentroCusto;
    QComboBox *MostraDescricaoCC, *MostraDescricaoCx;
    plat::qt::MaskedEdit* CodContaCaixa;
    TNumEdit *VlrParcRateio, *vlrParcela, *vlrRateio;
    QPushButton *BtIncluir, *BtAlterar, *BtExcluir, *BtOk, *BtCancelar, *BtConfirma, *BtCancel, *BtVoltar,
        *BtMostrarTodos;

    void BtIncluirClick();
    void BtAlterarClick();
    void BtExcluirClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtConfirmaClick();
    void BtCancelClick();
    void BtVoltarClick();
    void GridDocumentosClick();
    void GridRateioClick();
    bool FormKeyDown(QObject* obj, int key);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    void carregaLista();
    void preencheDocumentos();
    void mostraLinhas();
    void habilitaEdicao(bool editando);
    void limpaEdicao();
    void pintaDocumentos();
    bool CodCentroCustoExit2();
    bool CodContaCaixaExit2();

    std::unique_ptr<TRateioCentroCusto> rateio_;
    TListaDocsRateio* lista_ = nullptr;
    char operacao_ = 0;
    int atual_ = -1;  // working row of the selected line
    int ultimaTecla_ = 0;
};

} // namespace liquidacao

// The routines of data-aware lookup combos the apportionment and the supplier screen share.
// Writes the combo's key into the form's control named by the combo's "HelpKeyword" property.
void AtualizaEditLookup(QWidget* form, QComboBox* lookup);
// Moves the combo to its next entry, or its first when it shows nothing.
void PosicionaLookup(QComboBox* lookup);
