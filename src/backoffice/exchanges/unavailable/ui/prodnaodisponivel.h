#pragma once
// "Lançamento de Produto Indisponível": the module screen where a clerk records that a customer asked
// for products the shop does not have (seller, note, contact data, e-mail on arrival), and consults,
// alters, deletes, searches and lists such requests. Modes "I", "A", "E", "C"; inside "I" and "A"
// the items have their own sub-mode ("I" new item, "A" item being changed).
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "backoffice/exchanges/unavailable/solprodnaodisp.h"
#include "core/ui/menuprin.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class TNumEdit;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class MaskedEdit; class RowSetModel; class GridHelper; }

class TfrmProdutosNaoDisponiveis : public QDialog, public TTelaComEdicao {
public:
    explicit TfrmProdutosNaoDisponiveis(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TfrmProdutosNaoDisponiveis() override;

    // "Inclusão", or "Alteração" once the request to change is on show; else empty.
    std::string EdicaoAberta() const override;

    // Header.
    TNumEdit* EdtSolicitacao;
    plat::qt::MaskedEdit* MaskData;
    QLineEdit *CodVendedor, *Observacao, *CodCliente, *MostraCliente, *email;
    QComboBox* MostraVendedor;
    plat::qt::MaskedEdit *Fone, *celular;
    QCheckBox* chkEnviar_Email;
    QPushButton* btnAjudaEnviarEmail;
    QLabel* lblStatusEmail;
    // Items.
    QLineEdit *CodProd, *MostraProduto, *CodGrade, *EdtUnidSaida;
    QComboBox* MostraGrade;
    TNumEdit *PrecoAtual, *QtdSolicitada;
    QTableView* GridItens;
    // Buttons.
    QPushButton *BtInc, *BtAlt, *BtExc, *BtCons, *BtPesq, *BtLista, *BtSair, *BtOk, *BtCancelar;
    QPushButton *BtIncItem, *BtAltItem, *BtExItem, *BtSalvarItem, *BtCanItem;
    QStatusBar* Barra;

    const std::string& Modo() const { return modo_; }
    const std::string& ModoItem() const { return modoItem_; }
    bool Carregada() const { return carregada_; }
    plat::RowSet& CdItens() { return *cdItens_; }
    plat::RowSet& CdVendedores() { return *cdVendedores_; }
    plat::RowSet& CdGrade() { return *cdGrade_; }
    std::string Status() const;
    // The last save's number (not shown on the screen).
    int32_t UltimoNumero() const { return ultimoNumero_; }

    void PModoInicial();
    void PPreparaModo();
    bool FCarregaSolicitacao();
    bool FConfereCliente();
    bool FConfereVendedor();
    bool FConfereGrade();
    bool FConfereData();
    void PConfereProduto();
    bool FValidaDados();

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtIncItemClick();
    void BtAltItemClick();
    void BtExItemClick();
    void BtSalvarItemClick();
    void BtCanItemClick();
    void chkEnviar_EmailClick();
    void btnAjudaEnviarEmailClick();
    void GridItensCellClick();

    // Replaceable openings: the customer search (code, name), the product search (code,
    // description), the request search (the chosen number, 0 for none) and the report.
    static std::function<std::pair<std::string, std::string>()>& PesquisaCliente();
    static std::function<std::pair<std::string, std::string>()>& PesquisaProduto();
    static std::function<int32_t()>& PesquisaSolicitacao();
    static std::function<void()>& AbreRelatorio();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<TClassSolProdNaoDispDAO> dao_;
    std::unique_ptr<TClassSolicitacaoProduto> atual_;
    TDadosCliente dadosCliente_;
    TDadosProduto dadosProduto_;
    std::unique_ptr<plat::RowSet> cdItens_, cdVendedores_, cdGrade_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string modo_, modoItem_;
    bool carregada_ = false;
    int ultimaTecla_ = 0;
    int32_t ultimoNumero_ = 0;

    void CriaControles();
    void CamposCabecalho(bool habilitados);
    void CamposItem(bool habilitados);
    void LimpaCabecalho();
    void LimpaItem();
    void BotoesItem(bool e);
    void RecarregaVendedores();
    void MostraLinhaAtual();
    void SetStatus(const std::string& texto);
    std::string Nivel() const;
    bool ProdutoAvulso() const;
    void AvisoAvulso();
    void AplicaProduto();
    void ExcluiCarregada(int32_t numero);
};

extern TfrmProdutosNaoDisponiveis* frmProdutosNaoDisponiveis;

// The module's opening, as the dispatcher runs it: made without owner, shown modally, freed.
void AbreProdutosNaoDisponiveis();
