/*
 * Declares a dialog that keeps an offered and a chosen column list for one table key. The
 * constructor loads both, the public list methods change only what is on screen, and OkClick
 * writes the selection. The object deletes itself on closing, so it must be created with new.
 */
#pragma once
// "Configuração de Pesquisa": the columns of the search grid of TabelaConfPesquisa, their order,
// the decimals of value columns and, for "COMBOPRODUTO", the branch-only switch.
#include <QDialog>
#include <string>
#include <vector>

#include "search-print/search/confpesquisa.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;
class QTimer;
class TNumEdit;
class TRadioGroup;
namespace plat::db { class Connection; }

class TFConfPesq : public QDialog {
public:
    explicit TFConfPesq(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFConfPesq() override;

    QLabel* LbTabela;
    QListWidget* ListaCamposTabela;
    QListWidget* ListaCamposSelecionados;
    QPushButton* LancarTodos;
    QPushButton* Lancar;
    QPushButton* Voltar;
    QPushButton* VoltarTodos;
    QPushButton* Subir;
    QPushButton* Descer;
    TRadioGroup* rbOrdem;
    TNumEdit* Decimais;
    QCheckBox* CkSomenteFilialAtiva;
    QPushButton* Ok;
    QPushButton* Sair;
    QStatusBar* BarraStatus;
    QLabel* lbObservacao;
    QTimer* Tempo;

    void PIncluiCampo(int i);
    void PVoltaCampo(int i);
    void PIncluiTodos();
    void PVoltaTodos();
    void SubirClick();
    void DescerClick();
    void OkClick();
    std::vector<std::string> Selecionados() const;
    std::vector<std::string> Oferecidos() const;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

private:
    plat::db::Connection& con_;
    // Key of the configuration row, taken in capitals when the dialog is built and used for both
    // reading and saving.
    std::string chave_;
    TParametrosConfPesq par_;
    // Columns of the source query in query order, loaded once; the offered list is rebuilt from
    // them.
    std::vector<std::string> origem_;
    bool temDecimais_ = true;
    void FormCreate();
    void PMontaListaSelecionados(const std::string& campos);
    void PMontaListaTabela();
    void Habilita(bool oferecidos);
};

// Reset to null by done and by the destructor, but only when it points to the dialog being closed.
extern TFConfPesq* FConfPesq;
