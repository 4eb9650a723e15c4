#pragma once
// "Processa Arquivo de Retorno": the bank, the return file (or the web-service period), the run
// and its final report. One instance (FProcRet), a child window of the main window; everything it
// runs lives in TProcessaRetorno, which it only feeds.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "backoffice/bank-collection/retorno/processaretorno.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TMenuPrin;
class TPrintFast;
namespace plat::db { class Connection; }

class TFProcRet : public QWidget {
public:
    explicit TFProcRet(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFProcRet() override;

    TProcessaRetorno& Run() { return *run_; }

    QWidget* pnlCabecalho;
    QLineEdit *edtCodTipoOp, *edtDescTipoOp, *CodBanco;
    QComboBox* MostraBanco;
    QStackedWidget* pgcFiltros;
    QWidget *tsArquivos, *tsAPI;
    QLineEdit* Arquivo;
    QPushButton* BtProcurar;
    QComboBox *cmbAgencia, *cmbConta;
    QLineEdit *edtDataIni, *edtDataFim;
    QLabel* lbMsgContaCaixa;
    QProgressBar* Barra;
    QPushButton *BtConv, *BtSair, *BtConfig, *BtRelTarifas;

    // The key last pressed on the screen (0 once released); one for every instance.
    static int UltimaTecla;

    void FormActivate();
    void CodBancoChange();
    void CodBancoExit();
    bool CodBancoExit2();
    // The query tab (tsAPI): the tab by the bank, its agencies and accounts, and the checks of its
    // four fields (each run on leaving its field with Enter, all of them in order before a run).
    void PAjustaAbaFiltro();
    void PAjustaAbaBanco() { PAjustaAbaFiltro(); }
    void PCarregaAgencias();
    void PCarregaContas();
    void cmbAgenciaChange() { PCarregaContas(); }
    bool FValidaAgencia();
    bool FValidaConta();
    bool FValidaDataIni();
    bool FValidaDataFim();
    bool FValidaDataInicial() { return FValidaDataIni(); }
    bool FValidaDataFinal() { return FValidaDataFim(); }
    void PHabilitaBotoes(bool flag);
    bool FValidaProcessamento();
    void BtConvClick();
    void BtSairClick();
    // Closes the screen, with its frame in the main window.
    void Fecha();
    void BtConfigClick();
    void BtRelTarifasClick();
    void BtProcurarClick();
    void PImprimeRelatorioFinal();
    void PCarregaCaminhoArquivo();
    void PSalvaCaminhoArquivo();
    void PLeCaminhoRetorno() { PCarregaCaminhoArquivo(); }
    void PGravaCaminhoRetorno() { PSalvaCaminhoArquivo(); }

    // The print prompt's choice ("V", "I" or "C"); tests answer it.
    static std::function<std::string()>& PerguntaImpressao();
    // The file dialog's choice (empty: cancelled); tests answer it.
    static std::function<std::string(const std::string& pasta)>& EscolheArquivo();
    // The settings window and the fee report: made by their own screens (none yet: nothing opens).
    static std::function<QWidget*()>& CriaConfigProcRet();
    static std::function<QWidget*()>& CriaRelTarifasBan();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void showEvent(QShowEvent* ev) override;

private:
    // A run disabled the buttons (an access level of "0" disables them too, and must not keep the
    // clerk in the screen).
    bool rodando_ = false;
    void FormCreate();
    std::unique_ptr<TProcessaRetorno> run_;
    std::string pastaInicial_;
};

// Opens the screen (one instance, a child window of the main window), or brings it to the front.
QWidget* AbreFProcRet();
// The main window's menu entry "Processa Arquivo de Retorno".
void InstalaProcRet(TMenuPrin* menu);
