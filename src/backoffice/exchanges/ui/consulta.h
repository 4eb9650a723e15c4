#pragma once
// TfrmConsulta, the person search "Pesquisa de" sellers, customers or professionals: every row of
// the register loaded once, narrowed in memory by the typed text over the listed columns
// (whatever the case of the letters), confirmed with OK, a double click or Enter.
#include <memory>
#include <string>

#include <QDialog>

#include "platform/data/rowset.h"

class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
namespace plat::db { class Connection; }
namespace plat::qt {
class RowSetModel;
class GridHelper;
class WheelFilter;
} // namespace plat::qt

struct TResultadoConsulta {
    std::string Codigo;
    std::string Nome;
    double Comissao = 0;
};

class TfrmConsulta : public QDialog {
public:
    TfrmConsulta(plat::db::Connection& conexao, int tipo, const std::string& codEmpresa);
    ~TfrmConsulta() override;

    // Shows the search modally; `Resultado` is filled only when the user confirmed. A failure
    // raises "Houve um problema ao retornar o código selecionado." + CR + "Motivo: " + cause.
    static void FExecutaConsulta(TResultadoConsulta& Resultado, plat::db::Connection* Conexao, int Tipo,
                                 const std::string& CodEmpresa);

    // The statement of the kind with its filter (the company code bound as :CODEMPRESA).
    static std::string Instrucao(int tipo, bool comEmpresa);
    void Carrega();
    void EdConsultaChange();
    // OK: warns when no row is shown; otherwise takes the current row and closes with OK.
    bool Confirma(bool verificaVazio = true);

    QLineEdit* EdConsulta;
    QTableView* GridConsulta;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QStatusBar* StatusBar1;
    plat::RowSet CdsConsulta;
    TResultadoConsulta Escolha;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    plat::db::Connection& conexao_;
    int tipo_;
    std::string codEmpresa_;
    bool carregado_ = false;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;
};
