#pragma once
// "Liquidação Simples": the screen that settles one receivable, opened from the customer history.
// The rules, checks and the posting live in backoffice/receivables/ (camposliquidacao.h,
// liquidacaoindividual.h); this window binds them to its controls and moves the focus.
#include <QDialog>
#include <QRect>
#include <memory>
#include <string>

#include "backoffice/customer-satellites/historico/vizinhos.h"
#include "core/ui/menuprin.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class TNumEdit;
class TLiquidacaoIndividual;
struct TDocumentoLiquidacao;
struct TVeredito;
namespace plat::db { class Connection; }
namespace plat::qt { class MaskedEdit; }

// The point-of-sale side has no settlement screen; the history names this one TFLiqInd, so the
// window lives in a namespace of its own and answers the history's interface.
namespace liquidacao {

class TFLiqInd : public QDialog, public ::TFLiqInd, public TTelaComEdicao {
public:
    explicit TFLiqInd(plat::db::Connection& conexao, QWidget* parent = nullptr);
    ~TFLiqInd() override;

    void ShowModal() override;

    // The document handed over by the history (its names and the screen's).
    std::string clienteExterno, tipoDoctoExterno, codDoctoExterno;
    void PCarregaDocumento(const std::string& cliente, const std::string& tipo, const std::string& codigo);
    void PPreencheDocumento(const std::string& c, const std::string& t, const std::string& d) {
        PCarregaDocumento(c, t, d);
    }

    QTabWidget* PageControl1;
    QWidget *TabDoc, *TabAnota;
    QStatusBar* StatusBar1;
    QLineEdit *CodOper, *CodCliente, *MostraCliente, *TipoDocto, *CodDocto, *NossoNumero, *Observacao;
    QComboBox *MostraOperacao, *MostraTipoDoc, *MostraForma;
    QCheckBox *ChkCaixa, *ChkBancos, *ChkPreData;
    QPushButton *BtVencCli, *btnQRCode;
    plat::qt::MaskedEdit *Dt_Vencimento, *Dt_Emissao, *Dt_Pagto, *DtEntrada;
    QLineEdit* CodMoeda;
    TNumEdit *ValorDocto, *JurosMulta, *ValorDesc, *ValorPago, *TxManutencao;
    QLabel *DescSituacao, *lblUltimaOcorrencia, *lbldescNota, *LaVlrExtenso;
    QLineEdit *CodForma, *CodBanco, *CodAgen, *Conta, *NumDocPgto, *ContaCxa;
    QLineEdit *CodBancoPD, *CodAgenPD, *ContaPD, *NumDocPD, *SacadoPD, *CpfPD;
    QPushButton *BtOk, *BtCancel, *BtSair, *BtRateio, *BtReimprimir, *BtGravaAnotacoes;
    QTableWidget* SgVencCli;
    QPlainTextEdit* Anotacoes;

    // Handlers and validators, named as the form names them.
    bool CodOperExit2();
    void CodOperChange();
    bool CodClienteExit2();
    bool TipoDoctoExit2();
    bool CodDoctoExit2();
    bool NossoNumeroExit2();
    bool Dt_PagtoExit2();
    bool FValidaJurosMulta();
    bool ValorDescExit2();
    bool ValorPagoExit2();
    void ValorPagoEnter();
    bool CodFormaExit2();
    bool CodBancoExit2();
    bool CodAgenExit2();
    bool ContaExit2();
    bool NumDocPgtoExit2();
    bool ContaCxaExit2();
    bool DtEntradaExit2();
    void PMostraDados();
    void PHabilitaValores();
    void PCalculaJuros();
    void PHabilitaIntegracao();
    void PLimpaCamposIntegracao();
    bool FUsaIntegracaoBancaria() const;
    bool FValidaDados();
    void BtOkClick();
    void BtCancelClick();
    void BtVencCliClick();
    void SgVencCliDblClick();
    void ApagaGrid();
    // The due-documents list over the fields, at `grade`, with its hint under it.
    void MostraLista(const QRect& grade);
    void btnQRCodeClick();
    void PTrocaTab();
    void BtGravaAnotacoesClick();
    void BtRateioClick();
    void BtReimprimirClick();
    void PImprimeReciboGrafico();
    bool FSenhaSupervisor();
    void PCamposLimpa(bool all);
    void PLigaCamposAntesDaPesquisa(bool reset);
    void PLigaCamposDepoisDaPesquisa();

    TLiquidacaoIndividual& Liquidacao() { return *liq_; }

    // A document located: what the clerk types for it (payment date, values, form, accounts) is a
    // settlement a close of the window would drop. "Sair" and Esc on an empty screen close as the
    // screen's rules say, unasked.
    std::string EdicaoAberta() const override { return localizado_ ? "Liquidação" : ""; }

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Monta();
    void FormActivate();
    bool FormKeyDown(QObject* obj, int key, Qt::KeyboardModifiers mods, const QString& texto);
    bool VerificaCampo(QObject* obj);
    bool SaiDaPagina();
    bool Recusa(const TVeredito& v, QWidget* campo, QLineEdit* esvaziar = nullptr);
    void PreencheTela();
    void CarregaFormas(const std::string& origDest);
    void CarregaLinhaGrade(int linha);

    plat::db::Connection& conexao_;
    std::unique_ptr<TLiquidacaoIndividual> liq_;
    std::unique_ptr<TDocumentoLiquidacao> doc_;
    int ch_ = 0;
    bool validandoTudo_ = false;
    bool carregando_ = false;
    bool localizado_ = false;
    std::string intBan_, intCxa_, intPreData_, contasCodEmpresa_;
    std::string permiteReimpressao_;
};

} // namespace liquidacao
