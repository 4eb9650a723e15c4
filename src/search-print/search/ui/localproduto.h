#pragma once
// "Localizações do produto": the places of the branch a product is linked to, with their paths,
// and the small window that shows one path whole.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableView;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; class WheelFilter; }

class TFrmLocalProduto : public QDialog {
public:
    explicit TFrmLocalProduto(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFrmLocalProduto() override;
    // Builds, shows modally and frees the window (on TConexao's connection).
    static void exibeLocalizacoes(const std::string& codEmpresa, const std::string& codProd);
    // Fills the window; the caller shows it.
    void Carrega(const std::string& codEmpresa, const std::string& codProd);
    void grdLocaisDblClick();
    // Tests: runs instead of showing the window modally.
    static std::function<void(TFrmLocalProduto&)>& AoExibir();

    QTableView* grdLocais;
    QLabel* lblProduto;
    QLabel* lblDica;
    QStatusBar* barraProdutos;
    QPushButton* btnVoltar;
    plat::RowSet& Tabela() { return tabela_; }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    plat::RowSet tabela_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
};

class TInformacaoDetalhada : public QDialog {
public:
    explicit TInformacaoDetalhada(QWidget* parent = nullptr);
    ~TInformacaoDetalhada() override;
    void adicionaInformacao(const std::string& rotulo, const std::string& texto);
    QPlainTextEdit* memo;
    QPushButton* btnVoltarDadosAdic;
    // Tests: runs instead of showing the window modally.
    static std::function<void(TInformacaoDetalhada&)>& AoExibir();

private:
    std::unique_ptr<plat::qt::WheelFilter> roda_;
};

extern TInformacaoDetalhada* InformacaoDetalhada;
