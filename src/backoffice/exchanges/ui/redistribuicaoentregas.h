#pragma once
// TfrmRedistribuicaoEntregas, "Redistribuição de Trocas na Entrega": which pending delivery items
// of the source documents an exchange takes, and how much of each, when the exchange screen
// cannot decide it alone. Confirmed rows become status "13" items (split from the pending item
// when only part of it is taken), appended to the caller's list on "&OK".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/data/rowset.h"
#include "backoffice/exchanges/controleentregas.h"

struct TLinhaListaGenerica;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
namespace plat::qt { class RowSetModel; class RowSetModelEditavel; class GridHelper; }

class TfrmRedistribuicaoEntregas : public QDialog {
public:
    TfrmRedistribuicaoEntregas(int tipo, const std::string& modo, const std::string& idTroca, TColEntregaiRef& entregas,
                               TColDadosTrocaControleEntrega& dados, bool devolucao, QWidget* parent = nullptr);
    ~TfrmRedistribuicaoEntregas() override;

    // Opens the screen modally over the delivery data; true when it closed with OK (the items
    // built appended to `entregas`). Tests replace it.
    using TExecuta = std::function<bool(int tipo, const std::string& modo, const std::string& idTroca,
                                        TColEntregaiRef& entregas, TColDadosTrocaControleEntrega& dados,
                                        bool modoTroca)>;
    static TExecuta& Executa();
    // Shows, under the title, the products whose redistributed quantity differs from the exchanged
    // one, before the supervisor is asked; by default a modal list window. Tests replace it.
    using TMostraDiferencas =
        std::function<void(const std::string& titulo, const std::vector<TLinhaListaGenerica>& linhas)>;
    static TMostraDiferencas& MostraDiferencas();

    void carregaDados();
    void filtraItens();
    void distribui(bool deCimaParaBaixo);
    // What typing a quantity in the current item row does.
    void informaQuantidade(double valor);
    bool validaQuantidade();
    void btnConfirmarClick();
    void cancelaEdicao();
    void montaItensEntrega();
    bool validaRedistribuicao();
    void btnOKClick();
    void btnSairClick();
    bool liberaPorSenha();
    void marcaEntregasEmUso(bool emUso);
    bool emEdicao();
    void habilitaEdicao();
    // The product panel: code and description of the current item row and the quantity the
    // exchange informed for that product.
    void mostraDadosProduto();

    QLabel* lblTroca;    // "Número Troca:" or "Número Pedido Devolução:"
    QLabel* lblIdTroca;  // the exchange id, 15 pixels right of it
    QTableView* grdPedidos;
    QTableView* grdItens;
    // "Clique para visualizar a quantidade informada na troca para cada item", under the items.
    QLabel* lblInfoItens;
    QWidget* pnlProduto;
    QLabel* lblProduto;          // "Produto:"
    QLabel* lblDescProduto;      // code " - " description
    QLabel* lblQtdeInformada;    // "Quantidade informada na troca:"
    QLabel* lblQtdeTroca;        // the quantity, "#,##0.00"
    QGroupBox* gbDistribuicao;  // the automatic distribution, titled as the screen
    QPushButton* btnCimaBaixo;
    QPushButton* btnBaixoCima;
    QPushButton* btnInfoGeral;  // the distribution's help
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    QPushButton* btnOK;
    QPushButton* btnSair;
    plat::RowSet cdsPedidos;
    plat::RowSet cdsItens;
    plat::RowSet cdsItensEntregas;
    std::string Modo;
    std::string IdTroca;
    std::vector<std::unique_ptr<TEntregai>> Construidos;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    bool doDocumento();
    // A click or an arrow on the documents: the items of the document chosen, once the edition of
    // the document left is dropped (asked first); "Não" keeps that document chosen.
    void grdPedidosMudou();
    std::string perguntaDescarte() const;
    // The column typed into: the exchanged quantity (the balance while consulting).
    int colunaQuantidade() const;
    // Tab or Enter in the item grid: the next row's quantity, or past the last row the button
    // that ends the document.
    void proximoItem();
    void focaQuantidade(int linha);
    void removeConfirmadosPedido();
    // Company, kind and number of the document whose items are on view.
    std::string docEmpresa_, docTipo_, docPedido_;
    TColEntregaiRef& entregas_;
    TColDadosTrocaControleEntrega& dados_;
    bool devolucao_;
    std::unique_ptr<plat::qt::RowSetModel> mPedidos_, mItens_;
    plat::qt::RowSetModelEditavel* mItensEditavel_ = nullptr;  // mItens_, typed into
    std::unique_ptr<plat::qt::GridHelper> gPedidos_, gItens_;
};

// The redistribution screen while it is open.
extern TfrmRedistribuicaoEntregas* FrmRedistribuicaoEntregas;
// Forgets the redistribution screen kept between saves (it is freed by whoever opened it).
void LiberaRedistribuicaoEntregas();
