#pragma once
// TInterfaceReprocessaErrosSinc: the logged download and upload errors of the till's branch;
// the user picks rows and hands them to the engine's reprocessing, which reports its progress
// here. The dialog cannot be closed while the engine reprocesses.
#include <memory>
#include <string>

#include <QDialog>
#include <QPixmap>

#include "platform/data/rowset.h"
#include "sync/sincronizacaojava.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class TColLogerrosincjava;
class TColLogerrosincecfjava;
namespace plat::qt {
class RowSetModel;
class GridHelper;
}

class TInterfaceReprocessaErrosSinc : public QDialog {
public:
    explicit TInterfaceReprocessaErrosSinc(QWidget* owner = nullptr);
    ~TInterfaceReprocessaErrosSinc() override;

    static std::string Titulo();

    // Set by the main window before every showing: the branch and what a run needs of the till.
    std::string CodEmpresa;
    TDadosSincronizacao Dados;

    void LimpaTela();
    void CarregaErros();
    void HabilitaBotoes(bool habilitado, bool somenteReprocessar);
    bool ExisteSelecionado();
    std::unique_ptr<TColLogerrosincjava> ErrosSelecionados();
    std::unique_ptr<TColLogerrosincecfjava> ErrosECFSelecionados();
    void MostraProgresso(bool visivel);
    void AtualizaProgresso(bool entidade, const std::string& texto, int valor);
    void Reprocessa();

    // The handlers, public so that tests press the buttons the way the user does.
    void btnReprocessarClick();
    void btnMarcarTodosClick();
    void btnDesmarcarTodosClick();
    void btnAtualizarClick();
    void BitBtn1Click();
    void dbgErrosDblClick();
    // True when the dialog may close (the engine is not reprocessing).
    bool FormCloseQuery();

    plat::RowSet cdsErros;
    QGroupBox* GroupBox1;
    QTableView* dbgErros;
    QGroupBox* gbDescricaoErro;
    QPlainTextEdit* memErrosSelecionado;
    QPushButton* btnReprocessar;
    QPushButton* btnMarcarTodos;
    QPushButton* btnDesmarcarTodos;
    QPushButton* btnAtualizar;
    QPushButton* BitBtn1;
    QLabel* lblSincTipo;
    QLabel* lblSinc;
    QLabel* lblTotalSinc;
    QProgressBar* gauReprocessamento;
    QProgressBar* gauTotal;
    QPixmap imgSelErros[2];  // 0 a selected row, 1 an unselected one

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void FormShow();
    void cdsErrosAfterScroll();
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::unique_ptr<TColLogerrosincecfjava> errosECF_;  // the upload errors last loaded
};
