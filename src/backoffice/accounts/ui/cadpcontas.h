#pragma once
// "Cadastro de Contas Caixa": the cash accounts (PCONTAS), a tree of three levels coded in 2, 4 and 7
// digits (shown 99.99.999) where a sub-account keeps its superior's nature. One instance
// (CadPContas), a child window of the main window, opened by the supplier screen's "Inclui Conta
// Caixa" and F2 in its cash-account field. While the accounting integration is on, an account
// points to an analytic chart account and carries the accounts for manual cash postings.
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/registries/ui/registrobase.h"

class QLabel;
class QLineEdit;
class QTableView;
class TLookupBox;
class TPrintFast;
class TRadioGroupClique;
namespace plat::db { class Connection; }
namespace plat::qt { class RowSetModel; class GridHelper; }

class TCadPContas : public TFRegistro {
public:
    explicit TCadPContas(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TCadPContas() override;

    QLineEdit *ContaCx, *Descricao, *ContaRedu;
    TRadioGroupClique *DC, *FixoVariavel, *ConfRelGeralSaldo;
    TLookupBox* MostraCContabil;
    QPushButton* BtCContLancAvulso;
    QTableView* GridContaCx;
    QLabel *lblContaRedu, *lblFixoVariavel, *lblConfRelGeralSaldo;

    plat::RowSet& PContas() { return *pcontas_; }
    const std::string& TextoPesquisa() const { return pesquisa_; }
    const std::string& NaturezaSuperior() const { return natSuperior_; }

    void FormActivate() override;
    void PHabilitaOpcao();
    void PExecutaOpcao();
    void PTestaPermissao();
    bool FPermiteAlterar();
    void PMostraDados();
    void PCamposLimpa();
    void PHabilitaCampos();
    void PDesabilitaCampos();
    void PMostraCampos();
    void POcultaCampos();
    void PMostraBotoes();
    void POcultaBotoes();
    void Voltacons();
    void PGeraImpressao(TPrintFast& impressora);

    void ContaCxEnter();
    // `doOk`: called by Ok (the superior's nature is not preset then).
    bool ContaCxExit2(bool doOk = false);
    bool DescricaoExit2();
    bool DCExit2();
    bool ContaReduExit2();
    void DCClick();
    // Deletes the account whose code is in the field, after the checks and the question.
    bool PExclui();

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
    void BtCContLancAvulsoClick();
    void btnVideoTreiClick();
    void GridContaCxDblClick();
    void GridContaCxKeyPress(char c);

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool SobeLivre(QObject* obj) override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> pcontas_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string pesquisa_;
    std::string tipo_;         // "S" for 2 digits, "A" for 4 or 7
    std::string natSuperior_;  // "D", "C" or empty
    bool temRelGeral_ = false;

    std::string Nivel();
    std::string Digitos() const;
    bool ExistemContas();
    void Abre();
    // The row of the code (digits, or a padded key); trailing blanks do not count.
    bool Localiza(const std::string& chave);
    void Falha(QWidget* campo, const std::string& mensagem, bool limpaCampos);
    std::string Natureza() const;  // "D" or "C"
};

extern TCadPContas* CadPContas;
