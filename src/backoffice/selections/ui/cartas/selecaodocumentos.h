#pragma once
// TSelecaoDocumentosPorCliente, "Seleção de documentos por Cliente": the modal picker in which the
// user collects open receivables customer after customer for the letters of the customer
// selection ("Inclusão Manual"). The caller sets CodEmpresa, shows it modally and, on "Yes", takes
// Documentos.
#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "backoffice/selections/ui/cartas/coldocurec.h"
#include "core/ui/menuprin.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
namespace plat { class RowSet; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TSelecaoDocumentosPorCliente : public QDialog, public TTelaComEdicao {
public:
    // The modal results of the original: mrYes when documents were chosen, mrIgnore otherwise.
    enum Resultado { mrNone = 0, mrYes = 6, mrIgnore = 5 };

    explicit TSelecaoDocumentosPorCliente(QWidget* owner = nullptr);
    ~TSelecaoDocumentosPorCliente() override;

    // Company filter; empty means every company.
    std::string CodEmpresa;
    // The chosen documents (the caller reads them after a "Yes").
    TColDocurec Documentos;

    QLabel* lblCliente;
    QLineEdit* edtCodCliente;
    QLineEdit* edtCliente;
    QPushButton* btnBuscarDocumentos;
    QCheckBox* chkMarcarTodos;
    QTableView* dbgDocumentos;
    QPushButton* btnVoltar;
    QPushButton* btnLimpar;
    QPushButton* btnIncluir;
    QStatusBar* stbStatus;
    QLabel* pnlContagem;  // panel 0
    QLabel* pnlPasso;     // panel 1

    plat::RowSet& cdsDocumentos() { return *documentos_; }

    // Opens the customer search when none is open (replaceable: tests answer through
    // CodClientePesq / NomeClientePesq).
    static std::function<void(QWidget*)>& AbrePesquisaCliente();

    bool FValidaCliente();
    void btnBuscarDocumentosClick();
    void btnIncluirClick();
    void btnLimparClick();
    void btnVoltarClick();
    void chkMarcarTodosClick();
    void MarcaAtual();

    // The documents collected so far are what a close other than "&Voltar" would drop.
    std::string EdicaoAberta() const override { return ""; }
    bool PerdeDigitacao() const override { return !voltando_ && Documentos.Count() > 0; }
    std::string PerguntaAoFechar() const override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormKeyDown(QKeyEvent* e, bool& tratada);
    void edtCodClienteExit();
    void edtCodClienteChange();
    void dbgDocumentosTitleClick(int coluna);
    void FechaGrade();
    void AtualizaContagem();

    std::unique_ptr<plat::RowSet> documentos_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    bool alternando_ = false;  // a row is being toggled: the select-all box must not re-mark
    bool voltando_ = false;    // leaving through "&Voltar": no close question
    int ultimaTecla_ = 0;
};

extern TSelecaoDocumentosPorCliente* SelecaoDocumentosPorCliente;
