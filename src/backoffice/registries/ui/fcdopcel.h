#pragma once
// "Operadoras de Telefonia Celular": the mobile operators (OPERADORASCEL) a customer's mobile number
// belongs to. One instance (FCdOpCel), a child window of the main window, opened by the customer
// screen's "Inclui Operadora de Cel." button and F2 on its operator code. Its level is the customer
// module's (from the menu, its own entry's); every change is posted at once.
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/registries/ui/registrobase.h"

class QLineEdit;
class QTableView;
class TPrintFast;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TFCdOpCel : public TFRegistro {
public:
    explicit TFCdOpCel(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCdOpCel() override;

    QLineEdit *CodOpCel, *Nome, *ExtensaoEndereco, *Prefixo, *PrefixoFim;
    QTableView* GridGrupo;

    plat::RowSet& OperadorasCel() { return *tabela_; }
    // The form whose level the screen takes, as its opener gives it: the customer module's (the
    // customer screen opens it), or its own entry's when the menu opens it.
    void NivelDe(const std::string& form) { nivelDe_ = form; }

    void FormActivate() override;
    void PHabilitaOpcao();
    void PExecutaOpcao();
    void PMostraDados();
    void PCamposLimpa();
    void PCamposEnabled();
    void PCamposNaoEnabled();
    void PCamposVisiveis();
    void PCamposNaoVisiveis();
    void PVoltaConsulta();
    void PProximoCodigo();
    bool FValidaCodigo();
    bool FValidaNome();
    bool FValidaExtensao();
    bool FOperadoraEmUso();
    void PExclui(bool mantem);
    void PGeraImpressao(TPrintFast& impressora);

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtVoltarClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtAnteriorClick();
    void BtProximoClick();
    void GridGrupoDelete();

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> tabela_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string nivelDe_ = "FCadClie";

    std::string Nivel() const;
    bool Vazia();
    void Recarrega(const std::string& codigo = {});
    void Falha(QLineEdit* campo, const std::string& mensagem, bool limpa);
    void Grava(const std::string& acao);
};

extern TFCdOpCel* FCdOpCel;
