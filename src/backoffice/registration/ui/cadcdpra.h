/*
 * Specialises the generic registration form TFCadastroPadrao for payment terms. The overrides plug
 * this screen's texts, checks and button handling into the base, while the remaining methods deal
 * with what is particular to a term: its schedule, its use elsewhere and its integration fields.
 * Code, grid and much of the flow stay with the base, and two of its widgets are reachable here
 * under a second name. Widgets are plain pointers that the implementation has to fill before use;
 * the probe object is the one member held by a smart pointer.
 */
#pragma once
// "Cadastro de Prazos de Pagamento": the payment terms (CONDPAG). Up to twelve terms with their
// shares, or installments with an interval, or a fixed day of the month; the surcharge, fees, sale
// type and flags; the integration target. A term in use keeps its schedule, the cash term "000"
// always exists and is never deleted, a linked term is not deactivated. One instance (CadCdPra), a
// child window of the main window, freed on close.
#include <array>
#include <memory>

#include "platform/variant/variant.h"
#include "backoffice/registration/prazos.h"
#include "backoffice/registration/ui/cadastropadrao.h"

// Forward declarations are enough because the class holds these types by pointer; code that calls
// their members has to include the full headers.
class QCheckBox;
class QGroupBox;
class QLabel;
class QStackedWidget;
class TNumEdit;
class TRadioGroupClique;
class TCheckBoxClique;
class TLookupBox;

class TCadCdPra : public TFCadastroPadrao {
public:
    // Both arguments may be omitted, and explicit stops a bare QWidget pointer from turning into a
    // form by implicit conversion.
    explicit TCadCdPra(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TCadCdPra() override;

    // A reference to the base's own pointer, not a copy: CodPrazo and Codigo are one variable, so
    // assigning through either name changes both. It is bound once, after the base constructor has
    // run and before this constructor's body.
    QLineEdit*& CodPrazo = Codigo;
    QLineEdit* DescPriVenc;
    // The empty braces start all twelve pointers in both arrays as null. Valid indexes are 0 to
    // 11, so term 12 sits at index 11.
    std::array<TNumEdit*, 12> Prazo{}, Percent{};
    // From here on the widget pointers without an initialiser hold no defined value until the
    // constructor assigns them; nothing may read one before that.
    QGroupBox *gbPrazos, *gbParcelas, *gbintegracao;
    TRadioGroupClique* rgCondicao;
    TNumEdit *NumParcelas, *edtInterParcelas, *NumDiaVencer, *Carencia, *AumentoPreco1, *PercAutorizado, *PercPerda,
        *TxEmissaoBoleto, *DiasCompensacao;
    QLineEdit* CodForma;
    QCheckBox *chkPrazoDesativado, *ckGeraLancCH, *cbMudaPrazoMedio, *chkOutros, *cbFormaPgtoApenasReceber,
        *GerarCxaTotal, *UtilizaLC;
    TCheckBoxClique* cbUtilizaConvenio;
    TRadioGroupClique *TipoVenda, *rgTipoIntegracao;
    QStackedWidget* nbDadosFatu;
    QLineEdit *CodBanco, *CodAgen, *Conta, *ContaCxa;
    TLookupBox *MostraForma, *MostraBanco, *MostraAgencia, *MostraConta, *MostraCx;
    QLabel* lblDiasCompensacao;
    // The same kind of alias as CodPrazo, here for the base's grid pointer.
    QTableView*& GridPrazos = Grade;
    int TipoVendaGravado = -1;

    // 24.110
    void FormActivate() override {}
    void HabilitaOpcao() override;
    void PExecutaOpcao() override;
    void PCamposEnabled() override;
    void PCamposNaoEnabled() override;
    void PCamposLimpa() override;
    void PMostraDados() override;
    void Voltacons() override;
    void ProximoCod() override;
    bool CodigoExit2() override;
    bool DescricaoExit2() override;
    void PSincronizaConvenio();
    void PTestaPermissaoPrazo();
    void BtIncClick() override;
    void BtAltClick() override;
    void BtExcClick() override;
    void BtConsClick() override;
    void BtPesqClick() override;
    void BtOkClick() override;
    void BtCancelarClick() override;
    void BtVoltarClick() override;
    void BtProximoClick() override;
    void BtAnteriorClick() override;
    void BtListaClick() override;
    // 24.111
    bool FNaoNegativo(TNumEdit* edit, const std::string& legenda);
    bool FAteDia31(TNumEdit* edit, const std::string& legenda);
    bool NumParcelasExit2();
    bool IntervaloExit2();
    bool VencerDiaExit2();
    bool CarenciaExit2();
    bool FNaoNegativos();
    bool PrazoExit2(int n);
    bool PercentExit2(int n);
    bool FVerificaPrazoVazio();
    void PAplicaCondicao();
    void PHabilitaPrazos(bool habilita);
    void PHabilitaParcelas(bool habilita);
    void PLimpaPrazos();
    void rgCondicaoClick();
    void NumDiaVencerExit(bool enter);
    // 24.112
    bool FPrazoEmUso();
    bool FPrazoComClientes();
    bool FPrazoEmCartao();
    void PExclui(bool semRetorno) override;
    bool FValidaDesativacao();
    // 24.113
    void PAtualizaIntegracao();
    void PCamposPorSistema();
    bool CodBancoExit2();
    bool CodAgenExit2();
    bool ContaExit2();
    bool ContaCxaExit2();
    bool CodFormaExit2();

protected:
    std::string MensagemVazia() const override { return "Não existe nenhum prazo cadastrado."; }
    // Answers the base's question through FPrazoEmUso, so the rule for a term in use is kept in
    // one place. The matching MensagemEmUso returns empty text, which means no wording of its own
    // is handed to the base.
    bool EmUso() override { return FPrazoEmUso(); }
    std::string MensagemEmUso() const override { return {}; }
    std::string PerguntaExclusao() const override { return "Confirma a exclusão deste prazo de pagamento?"; }
    std::vector<QWidget*> Extras() const override;
    std::string TituloRelatorio() const override { return "Relatório Prazo de Pagamento"; }
    std::string CabecalhoRelatorio() const override;
    int LarguraRelatorio() const override { return 160; }
    void LinhaRelatorio(TPrintFast& impressora) override;
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool SobeLivre(QObject* obj) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    // Solely owned by the form and destroyed with it; pointers to it must not outlive the window.
    std::unique_ptr<prazos::TSondaPrazo> sonda_;
    bool temNumParcelas_ = false, temVencerNoDia_ = false, temCarencia_ = false;
    bool habilitaIntegracao_ = false;
    bool RecusaExclusao(bool mostrado, bool pelaGrade);
    void AcessoAlteracao(bool doCodigo);
    void EstadoEdicao();
    void Escreve(bool insercao);
    void Grava(bool insercao);
    // Returns the schedule by value from a const method, so the caller gets an object of its own
    // and may alter it without touching the form.
    prazos::TCronograma Cronograma() const;
    std::string Texto(QLineEdit* e) const;
    void Mostra(const std::vector<QWidget*>& ws, bool visivel);
    void PaginasIntegracao();
    // Existe and Lista take the values separately from the SQL text, so a caller has no need to
    // splice field contents into the statement.
    bool Existe(const std::string& sql, const std::vector<std::string>& valores);
    std::vector<std::pair<std::string, std::string>> Lista(const std::string& sql, const std::vector<std::string>& valores);
    void LigaLookups();
    std::string bancoAgencias_, contasDe_;
};

// Declared here and defined in one source file; a second definition would break the link.
extern TCadCdPra* CadCdPra;
