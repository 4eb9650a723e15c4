#pragma once
// "Cadastro de Metas Por Vendedor": the monthly goals (amount and base percentage) of the
// salesperson shown by the salespeople screen, in METAPORVALOR. A grid of rows kept in memory
// until Ok, which replaces every stored month of the salesperson; marked rows are deleted by
// Exclusão. One instance (FrmCadMetaVend), a child window of the main window, freed on close.
#include <QWidget>
#include <string>
#include <vector>

#include "core/ui/menuprin.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace plat::db { class Connection; }

class TFrmCadMetaVend : public QWidget, public TTelaComEdicao {
public:
    explicit TFrmCadMetaVend(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFrmCadMetaVend() override;

    // The grid is open for typing until Ok stores it: an inclusion once a row was added since it
    // was loaded, else an alteration.
    std::string EdicaoAberta() const override { return incluida_ ? "Inclusão" : "Alteração"; }

    QLineEdit *edtCodVendedor, *edtNomeVendedor, *edtBaseMeta;
    QCheckBox* cbBaseMeta;
    QTableWidget* dbgMetaVendedor;
    QPushButton *BtInc, *BtExc, *BtOk, *BtSair;

    struct TLinha {
        std::string marcador, mesAno;
        double meta = 0, base = 0;
    };
    const std::vector<TLinha>& Linhas() const { return linhas_; }

    // Centred in the main window's client area, above its tool bar and panel.
    void Posiciona();
    void PCarregaMetas();
    bool FValidaMetas();
    void FGravaMetas();
    void FExcluiMarcadas();
    bool FExisteMarcada();
    void PRecarrega();
    void PLimpaGrade();
    void PSugereBase();
    void BtIncClick();
    void BtExcClick();
    void BtOkClick();
    // What the grid stores when a cell (1 Mes/Ano, 2 Meta, 3 Base) is typed.
    void EntraCelula(int linha, int coluna, const std::string& texto);
    // Double click or Space: toggles the row's mark.
    void Marca(int linha);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    std::vector<TLinha> linhas_;
    bool pintando_ = false;
    bool incluida_ = false;  // a row added since the grid was loaded
    void Pinta();
};

extern TFrmCadMetaVend* FrmCadMetaVend;
QWidget* AbreFrmCadMetaVend();
