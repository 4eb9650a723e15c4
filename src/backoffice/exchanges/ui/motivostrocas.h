#pragma once
// TFrmMotivosTrocas, "Motivos de trocas": the register of exchange reasons in one-letter modes
// ("I", "A", "E", "C", "L", "P"), with the list grid of the search and the printed list.
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "core/ui/menuprin.h"
#include "platform/data/rowset.h"
#include "backoffice/exchanges/troca.h"

class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
namespace plat::db { class Connection; }
namespace plat::report { struct DisplayList; }
namespace plat::qt {
class RowSetModel;
class GridHelper;
} // namespace plat::qt

class TFrmMotivosTrocas : public QDialog, public TTelaComEdicao {
public:
    // `nivel` is the user's access level for the screen ("0" to "3").
    TFrmMotivosTrocas(plat::db::Connection& conexao, const std::string& nivel, QWidget* parent = nullptr);
    ~TFrmMotivosTrocas() override;

    void Reinicia();
    // A mode button (tags 1 to 6: I, A, E, C, L, P).
    void BotaoModoClick(int tag);
    // The code field left with Enter.
    void edtCodigoExit();
    void btnOkClick();
    void btnCancelarClick() { Reinicia(); }
    void btnVoltarClick() { Reinicia(); }
    // A double click or Enter on a row of the list grid.
    void grdMotivosEscolhe();
    // The printed list "RELATÓRIO DE MOTIVOS DE TROCA" over cdsMotivos, laid out; nothing when
    // there is no reason.
    bool MontaRelatorio(plat::report::DisplayList& lista);

    const std::string& Modo() const { return modo_; }
    // "Inclusão", or "Alteração" once the reason to change is on show; else empty.
    std::string EdicaoAberta() const override;

    QLineEdit* edtCodigo;
    QLineEdit* edtDescricao;
    QPushButton* btnIncluir;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnConsultar;
    QPushButton* btnListar;
    QPushButton* btnPesquisar;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QPushButton* btnVoltar;
    QPushButton* btnSair;
    QTableView* grdMotivos;
    QStatusBar* barraStatus;
    plat::RowSet cdsMotivos;

    // Shows the laid-out list in the preview; tests replace it.
    static std::function<void(const plat::report::DisplayList&)>& MostraRelatorio();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void habilitaPorNivel();
    void excluiMotivo();
    void mostraRegistro();
    void listaGrade();
    void imprime();

    plat::db::Connection& conexao_;
    std::string nivel_;
    std::string modo_;
    bool carregado_ = false;
    TTroca_motivos atual_;
    int ultimaTecla_ = 0;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};
