#pragma once
// "Configurações ": the three settings of the return-file run kept in PARAREC (cash entries of the
// settlements, bank entry as reconciled, one single bank movement); and the bank-fee report
// "Relatório de Relação de Tarifas Bancárias". The return-file screen opens both through its hooks,
// which InstalaJanelasRetorno fills.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TPrintFast;
namespace plat::db {
class Connection;
}
namespace plat::qt {
class MaskedEdit;
}

// Where a window of the return screen sits in the main window's work area (halvings truncated).
struct TPosicaoRetorno {
    int left = 0, top = 0;
};
TPosicaoRetorno PosicaoNoPrincipal(int clienteLarg, int clienteAlt, int barraLarg, int barraAlt, int painelAlt,
                                   int larg, int alt);

class TFConfigProcRet : public QWidget {
public:
    explicit TFConfigProcRet(plat::db::Connection& conexao, QWidget* parent = nullptr);

    QCheckBox *ChbGerarCaixa, *ChbGeraBanco, *chkGeraUmMoviban;
    QPushButton *BtOk, *BtCancelar;

    void PCarregaParametros();
    void PGravaParametros();
    void BtOkClick();
    void BtCancelarClick();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& conexao_;
};

class TFRelTarifasBan : public QWidget {
public:
    explicit TFRelTarifasBan(plat::db::Connection& conexao, QWidget* parent = nullptr);

    plat::qt::MaskedEdit *DataIni, *DataFim;
    QLineEdit *CodBanco, *CodCliente, *MostraCliente, *CodDocto, *TipoRetorno;
    QComboBox* MostraBanco;
    QPushButton *BtImp, *BtLimpar, *BtSair;
    QProgressBar* barra;

    bool FValidaDataIni();
    bool FValidaDataFim();
    bool FValidaCliente();
    bool FValidaBanco();
    bool FValidaDados();
    void BtImpClick();
    void PLimpaCampos();
    bool FormKeyDown(QObject* obj, int key);

    // The print prompt ("C" cancels, "V" previews, else prints) and the customer search; tests
    // replace them.
    static std::function<std::string()>& PerguntaImpressao();
    static std::function<void()>& PesquisaCliente();
    // Set by ESC while the report runs: the report stops with its interruption line.
    bool Interrompido = false;
    // Called after each printed row (tests interrupt from here).
    std::function<void(int linha)> AposLinha;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PImprime(const std::vector<std::vector<std::string>>& linhas, const std::vector<double>& docs,
                  const std::vector<double>& tarifas);
    void PHabilitaCampos(bool habilita);
    void PAbreBancos();

    plat::db::Connection& conexao_;
    int FUltimaTecla = 0;
};

// Fills TFProcRet's hooks with these two windows on the connection.
void InstalaJanelasRetorno(plat::db::Connection& conexao);
