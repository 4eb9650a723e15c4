/*
 * Holds the state of one search and of the choice made from it. consulta_ keeps the statement and
 * columns from the field configuration, clientes_ the rows of the latest search, and modelo_ and
 * grade_ show those rows and must be released before them. The key handling and done() communicate
 * through ultimaTecla_, since the dialog's result code does not say whether a row was taken.
 */
#pragma once
// "Pesquisa Cliente": the modal customer picker. Callers read CodClientePesq / NomeClientePesq
// after it closes (an empty code: nothing chosen).
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "search-print/search/pesqclientesql.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QGroupBox;
class TQuadroHistoricoCli;
class TRadioGroup;
namespace plat::db { class Connection; }
namespace plat::qt { class EscolhaAoMexer; class RowSetModel; class GridHelper; class WheelFilter; }

class TFPesqCliente : public QDialog {
public:
    explicit TFPesqCliente(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFPesqCliente() override;

    QTabWidget* PcPesquisa;
    QWidget* PagePesquisa;
    QWidget* PageHistorico;
    QLabel* lblNomeParcial;
    QLineEdit* edtNomeParcial;
    TRadioGroup* PesquisaPor;
    QTableView* dbgrdPesquisa;
    QCheckBox* CkMostraDesativ;
    QPushButton* btnOk;
    QPushButton* btnLimpar;
    QPushButton* BtSair;
    QPushButton* BtConfigurar;
    QGroupBox* RgHistCliente;
    QCheckBox* MostraHistCli;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    // Stays null when the history option is off.
    TQuadroHistoricoCli* HistoricoCli = nullptr;

    plat::RowSet& Clientes() { return *clientes_; }
    // Also true for a search that found no one; check Clientes() for rows.
    bool ListaAberta() const { return aberta_; }
    void btnOkClick();
    void btnLimparClick();
    void PesquisaClick();
    void PcPesquisaChange();
    // Tests: runs instead of the configuration screen.
    static std::function<void()>& AbreConfPesq();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    plat::db::Connection& con_;
    TConsultaCliente consulta_;
    std::unique_ptr<plat::RowSet> clientes_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;
    // "S" or "N", fixed when the window is built.
    std::string historico_ = "N";
    // 13 for Enter or a double click, 27 for Esc, 0 once a key is released.
    int ultimaTecla_ = 0;
    // The mode btnLimparClick returns to.
    int modoLimpar_ = 0;
    bool aberta_ = false;
    // Set by done() and not reset, so eventFilter stops acting on keys from then on.
    bool fechando_ = false;
    plat::qt::EscolhaAoMexer* escolha_;  // opened by Enter: nothing chosen until the clerk types or moves
    QDialog* configuracao_ = nullptr;  // "Configuração", made by the first "Configurar"
    void PMontaSQLPesquisa();
    void BtConfigurarClick();
    void FechaConfiguracao();
    void FormActivate();
    void PesquisaPorClick();
    void FechaLista();
    void MostraLista();
};

extern TFPesqCliente* FPesqCliente;
