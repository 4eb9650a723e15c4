#pragma once
// "Plano de contas - Contábeis": the chart of accounts (CONTACT) register, with its search list,
// the listing ordered through "Ordenar por?" and the entry to the copy between companies. One
// instance (CadCtCtb), a child window of the main window, opened by the supplier screen's "Inclui
// Conta Contábil" and F2 in its reduced-account field. Without an accounting mask it only says so.
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/registries/ui/registrobase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class TPrintFast;
class TRadioGroupClique;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TCadCtCtb : public TFRegistro {
public:
    explicit TCadCtCtb(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TCadCtCtb() override;

    QLineEdit *ContaRedu, *edtDtCadastro, *ContaAnal, *Grau, *Descricao, *edtCntReferencialSped,
        *edtIdentificador, *edtCodAlterData;
    TRadioGroupClique *NatSaldo, *NatLancamentos, *rgPatrimonioLiquido;
    QComboBox *cbNaturezaConta, *cbGrupoConta;
    QLabel *lblNatLancamentos, *lblGrupoConta, *lblCodAlterData;
    QPushButton *btnClonar, *btnInformcao;
    QTableView* GridContabil;
    QMenu* PopupOrdem;

    plat::RowSet& Lista() { return *lista_; }
    bool ExportaAlterdata() const { return alterdata_; }
    bool Mostrada() const { return consulta_; }
    // The analytic code as typed: blanks where no digit was typed.
    std::string TextoContaAnal() const;

    void FormActivate() override;
    void HabilitaOpcao();
    void PDesabOp();
    void PExecutaOpcao();
    void PTestaPermissao();
    void PCamposLimpa();
    void PHabilitaCampos(bool habilita);
    void PMostraCampos(bool mostra);
    void PMostraDados();
    void Voltacons();
    void PNavega(bool avanca);
    void PPesqAnalitica();
    void ProximoCod();
    void PGeraImpressao(TPrintFast& impressora, int ordem);  // 0 reduced, 1 analytic, 2 description

    bool ContaAnalExit2(bool doOk = false);
    bool ContaReduExit2();
    bool FValidaDataCadastro();
    bool DescricaoExit2();
    bool FValida_NatLancamentos();
    bool FValida_NatSaldo();
    void PExclui();

    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtVoltarClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtAnteriorClick() { PNavega(false); }
    void BtProximoClick() { PNavega(true); }
    void btnClonarClick();
    void btnInformcaoClick();
    // Esc pressed on the screen (FormKeyDown).
    void FormKeyDownEsc() { TeclaEsc(); }
    void GridContabilDblClick();
    // Reopens the search list in the order ("ContaRedu", "ContaAnal" or "Descricao").
    void AbreLista(const std::string& ordem);

    // How the copy between companies is shown (tests replace it).
    static std::function<void()>& AbreClonagem();

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> lista_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    bool listaAberta_ = false;
    bool alterdata_ = false;
    int reduMostrada_ = 0;
    std::string contaAnalDigitada_;
    std::string natLancGuardada_, natSaldoGuardada_;
    std::string ordemLista_ = "Descricao";

    std::string Nivel();
    // Reads the account of the reduced code within the chart's scope into `linha_`.
    bool LeConta(int contaRedu);
    std::unique_ptr<plat::RowSet> conta_;
    void Carrega(const std::string& sql, const std::string& padrao);
};

extern TCadCtCtb* CadCtCtb;
