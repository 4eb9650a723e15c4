#pragma once
// "Cadastro de Fabricantes": the manufacturers (CADFABR) that products and lens data name. One
// instance (FCdFabri), a child window of the main window, opened by the customer screen's two
// "Inclui Fabricante" buttons. Every activation returns it to idle; F5 finds a manufacturer by CNPJ.
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/registries/ui/registrobase.h"

class QLineEdit;
class QTableView;
class TPrintFast;
namespace plat::db { class Connection; }
namespace plat::qt { class MaskedEdit; class RowSetModel; class GridHelper; }

class TFCdFabri : public TFRegistro {
public:
    explicit TFCdFabri(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCdFabri() override;

    QLineEdit *CodFabric, *Descricao;
    plat::qt::MaskedEdit* CGCCPF;
    QTableView* GridFabricante;

    plat::RowSet& CadFabr() { return *cadFabr_; }
    bool BuscaCnpj() const { return buscaCnpj_; }
    const std::string& TextoPesquisa() const { return digitado_; }

    void FormActivate() override;
    void PHabilitaOpcao();
    void PExecutaOpcao();
    void PCamposEnabled();
    void PCamposNaoEnabled();
    void PCamposLimpa();
    void PCamposVisiveis();
    void PcamposNaoVisiveis();
    void POpVisiveis();
    void POpNaoVisiveis();
    void PDesabOp();
    void ProximoCod();
    void PTestaPermissao();
    void PExclui();
    void VoltaCons();
    void PMostraDados();
    void PGeraImpressao(TPrintFast& impressora);
    // The manufacturers with the CNPJ (the field's text); true when one exists.
    bool MontaSqlFabricante(const std::string& cnpj, std::string& codigo);
    bool CodfabricExit2();
    bool DescricaoExit2();
    bool CGCCPFExit2();
    bool FFabricanteEmUso();

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtVoltarClick();
    void BtAnteriorClick();
    void BtProximoClick();
    void btnVideoTreiClick();
    // A character typed in the search grid (the first description beginning with the typed text).
    void GridFabricanteTecla(const std::string& caractere);

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void Esquece() override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> cadFabr_;     // the table, in code order
    std::unique_ptr<plat::RowSet> fabricante_;  // the search grid, by description
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    bool buscaCnpj_ = false;
    std::string digitado_;

    std::string Nivel();
    void Recarrega(const std::string& codigo = {});
    bool Vazia(const char* mensagem);
    void Falha(QWidget* campo, const std::string& mensagem, bool limpa);
    void Grava(const std::string& acao);
};

extern TFCdFabri* FCdFabri;
