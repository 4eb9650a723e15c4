#pragma once
// "Seleção de Grupos de Produto": the modal picker of product groups (GRUPROD). Entered only
// through SelecionaGruposProduto, which takes the current choice as codes separated by "/" and
// gives back the new choice (the current one on cancel).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/data/rowset.h"

class QTableView;
class QPushButton;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFDlgListaGruProd : public QDialog {
public:
    explicit TFDlgListaGruProd(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFDlgListaGruProd() override;

    QTableView* GridGrupos;
    QPushButton *btOk, *btCancela;

    // The selected set: the codes in the order given or ticked.
    std::vector<std::string> Selecionados;
    // Ticks or unticks the grid's current group.
    void AlternaAtual();
    // Moves to the group of the code (tests).
    bool PosicionaGrupo(const std::string& codigo);
    plat::RowSet& Grupos() { return grupos_; }

    // How the dialog runs (tests answer for the user).
    static std::function<int(TFDlgListaGruProd&)>& Executa();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::RowSet grupos_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};

std::string SelecionaGruposProduto(const std::string& atual);
