#pragma once
// "Cadastro de Comissão por Meta": the commission tables of one salesperson (METAVENDEDOR) with a
// percentage per goal (METACOMISSAO). A table is valid for one month, or it is the salesperson's
// default table. Modal, freed by its caller; writes run in transaction 1 of the given connection.
#include <QDialog>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/menuprin.h"
#include "platform/datetime/datetime.h"
#include "backoffice/sales-force/metas.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class TLookupBox;
class TNumEdit;
namespace plat { class RowSet; }
namespace plat::db { class Connection; }
namespace plat::qt { class MaskedEdit; class RowSetModel; class GridHelper; }

class TFCadComMeta : public QDialog, public TTelaComEdicao {
public:
    TFCadComMeta(QWidget* owner, plat::db::Connection& conexao);
    ~TFCadComMeta() override;

    // "Inclusão", or "Alteração" once the table to change is on show; else empty.
    std::string EdicaoAberta() const override;

    QLabel *lblNomeVend, *Validade, *BarraStatus = nullptr;
    plat::qt::MaskedEdit* MesValidade;
    QCheckBox* chbComisPadrao;
    QLineEdit* edtMeta;
    TLookupBox* MostraMeta;
    QPushButton *BtIncluiMeta, *btIncComis, *BtInc, *BtAlt, *BtExc, *BtCons, *BtPesq, *BtOk, *BtCancel, *BtSair;
    TNumEdit* Comissao;
    QTableView *dbgComissao, *dbgMetaVend;
    QStackedWidget* Paginas;

    void PExecuta(const TRecordVendedor& vendedor);
    // PExecuta's preparation without the modal run (tests).
    void Prepara(const TRecordVendedor& vendedor);
    void PExecutaOpcao(const std::string& modo);
    void PHabilitaCampos();
    void PCamposLimpa();
    // okComFoco: the validity check runs from OK (the loaded table's comparisons are skipped).
    bool FValidaValidade(bool okComFoco);
    bool FValidaPadraoValidade();
    bool FValidaPadrao();
    void PGravaDados();
    void PExclui();
    void PPesquisa();
    void EscolheTabela(int linha);
    bool AdicionaLinha();
    void RemoveLinha(int codMeta);
    void BtOkClick();
    void BtIncluiMetaClick();
    void AbreMetas();
    const std::string& Modo() const { return modo_; }
    const std::vector<metas::TLinhaComissao>& Linhas() const { return linhas_; }
    bool Carregado() const { return carregado_; }
    int NumeroCarregado() const { return numero_; }
    // The goals dialog's run (tests replace it).
    static std::function<void(TFCadComMeta&)>& ExecutaMetas();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    std::string vendedor_;
    std::string modo_;
    bool carregado_ = false;
    int numero_ = 0;
    std::optional<int> cabecalho_;
    std::vector<metas::TLinhaComissao> linhas_;
    std::vector<metas::TMeta> metas_;
    std::unique_ptr<plat::RowSet> grade_, tabelas_;
    std::unique_ptr<plat::qt::RowSetModel> modeloGrade_, modeloTabelas_;
    std::unique_ptr<plat::qt::GridHelper> helperGrade_, helperTabelas_;
    std::optional<TDateTime> Data() const;
    bool ValidadeVazia() const;
    void MostraLinhas();
    void CarregaLinhas(int tabela);
    void Status(const std::string& s);
};
