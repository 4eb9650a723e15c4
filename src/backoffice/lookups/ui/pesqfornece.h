#pragma once
// "Pesquisa de Fornecedores": the modal supplier search. The caller reads CodFornecSelecionado /
// NomeFornecSelecionado after it closes (an empty code: nothing chosen) and empties them.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/lookups/pesqfornecesql.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TRadioGroup;
namespace plat::db { class Connection; }
namespace plat::qt { class EscolhaAoMexer; class RowSetModel; class GridHelper; }

// The supplier search's answer; the customer-side callers know it as CodFornecPesq /
// NomeFornecPesq (the same two texts).
extern std::string CodFornecSelecionado;
extern std::string NomeFornecSelecionado;
extern std::string& CodFornecPesq;
extern std::string& NomeFornecPesq;

class TFPesqFornece : public QDialog {
public:
    explicit TFPesqFornece(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFPesqFornece() override;

    QLabel* Label1;
    QLineEdit* Texto;
    TRadioGroup* rgTipoFiltro;
    QComboBox* cbTipoPesq;
    QTableView* GridPesquisa;
    QPushButton* btPesquisar;
    QPushButton* btLimpar;
    QPushButton* btSair;

    void PCarregaConfiguracao();
    void btPesquisarClick();
    void btLimparClick();
    void ConfigurarPesquisaClick();
    const TConsultaFornece& Consulta() const { return consulta_; }
    plat::RowSet& Fornecedores() { return *fornece_; }
    bool Aberta() const { return aberta_; }
    // Tests: runs instead of the configuration screen.
    static std::function<void()>& AbreConfPesq();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    plat::db::Connection& con_;
    TConsultaFornece consulta_;
    std::unique_ptr<plat::RowSet> fornece_;
    plat::qt::EscolhaAoMexer* escolha_;  // opened by Enter: nothing chosen until the clerk types or moves
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    int ultimaTecla_ = 0;
    bool aberta_ = false;
    bool fechando_ = false;
    void FechaLista();
    void MostraLista();
    void Escolhe();
};

extern TFPesqFornece* FPesqFornece;

// "Localiza Fabricante": the manufacturer lookup by the start of the description. Its answer is
// CodFabricSelecionado / DescFabricSelecionado (an empty code: nothing chosen).
extern std::string CodFabricSelecionado;
extern std::string DescFabricSelecionado;

class TFFiltroFabr : public QDialog {
public:
    // Empties the answer; `estilo` is the form style of the original (kept, no MDI here).
    TFFiltroFabr(QWidget* owner, int estilo = 0, plat::db::Connection* conexao = nullptr);
    ~TFFiltroFabr() override;

    QLabel* Label1;
    QLineEdit* edtNomeParcial;
    QTableView* dbgrdPesquisa;
    QPushButton* btnLimpar;
    QPushButton* btnPesquisar;
    QPushButton* btnSair;
    int Estilo() const { return estilo_; }

    plat::RowSet& QFabric() { return *fabric_; }
    bool Aberta() const { return aberta_; }
    void btnPesquisarClick();
    void btnLimparClick();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    plat::db::Connection& con_;
    int estilo_;
    std::unique_ptr<plat::RowSet> fabric_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    int ultimaTecla_ = 0;
    bool aberta_ = false;
    bool fechando_ = false;
    void FechaLista();
    void GuardaEscolha();
};

extern TFFiltroFabr* FFiltroFabr;
