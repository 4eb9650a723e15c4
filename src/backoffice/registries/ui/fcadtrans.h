#pragma once
// "Cadastro de Transportadoras": the carriers (TRANSPT). One instance (FCadTrans), a child window of
// the main window, opened by the customer screen's "Inclui Transportadora" button and F2 on its
// carrier code. Operations, search by name and listing in fcadtrans.cpp; the field checks and the
// postcode, supplier and taxpayer-number lookups in fcadtrans_verificacoes.cpp.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/registries/ui/registrobase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TLinhaTabela;
class TPrintFast;
class TRadioGroup;
namespace plat::db { class Connection; }
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class GridHelper;
} // namespace plat::qt

class TFCadTrans : public TFRegistro {
public:
    explicit TFCadTrans(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCadTrans() override;

    QTabWidget* PageControl;
    QLineEdit *CodTranspt, *Nome, *Endereco, *edtNumero, *Bairro, *CodCidade, *Estado, *TipoPessoa, *InscEst, *InscMun,
        *Fone, *Fax, *Contato, *LocalAtuacao, *EMail, *HomePage, *PlacaIni, *PlacaFim, *CodEmFornece, *MostraFornec;
    plat::qt::MaskedEdit *Cep, *CGCCPF;
    QComboBox *MostraCidade, *MostraTipoPes;
    QPushButton *BtIncluiCidade, *btnCep, *btnRecuperaCPFCNPJ, *BtObsFornecedor;
    QCheckBox *CadFornecedor, *TransporteProprio, *chkIntegTranspt;
    QPlainTextEdit* MeObservacoes;
    QLabel* LPesquisa;
    QLineEdit* EPesquisa;
    TRadioGroup* RGConteudo;
    QPushButton* Btpesquisa;
    QTableView* GridTrans;

    plat::RowSet& Transpt() { return *transpt_; }
    const std::string& SqlTranspt() const { return sqlTranspt_; }

    // The screen's operations.
    void HabilitaOpcao();
    void PTestaPermissao();
    void PExecutaOpcao();
    void PMostraDados();
    // The fields as the row to write (TRANSPT's 25 columns but the code and REFCOMERCIAL).
    void PGrava(TLinhaTabela& linha);
    void FormActivate() override;
    void PCamposLimpa();
    void PCamposEnabled();
    void PCamposNaoEnabled();
    void PCamposVisiveis();
    void PCamposNaoVisiveis();
    void POpVisiveis();
    void POpNaoVisiveis();
    void Voltacons();
    void ProximoCod();
    void PExclui();
    void PGeraImpressao(TPrintFast& impressora);

    // Handlers.
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtPesqClick();
    void BtpesquisaClick();
    void BtVoltarClick();
    void BtAnteriorClick();
    void BtProximoClick();
    void BtListaClick();
    void btnVideoTreiClick();
    void GridTransDelete();

    // Field checks, in the order of the save.
    bool CodTransptExit2();
    bool NomeExit2();
    bool EnderecoExit2();
    bool FValidaBairro();
    bool EstadoExit2();
    bool CodCidadeExit2();
    bool FValidaCep();
    bool TipoPessoaExit2();
    bool CGCCPFExit2();
    bool InscEstExit2();
    bool FValidaEmail();
    bool FValidaPlaca();
    bool CodEmForneceExit2();
    bool FValidaContato();
    bool FValidaLocalAtuacao();
    // True when the text holds characters refused in XML files, after the warning.
    bool FCaracteresInvalidosXml(const std::string& texto, const std::string& legenda);
    static bool FEmailValido(const std::string& email);

    // Lookups.
    void PBuscaCep();
    bool FBuscaCepWeb();
    void PBuscaCepLocal(const std::string& cep);
    void PMascaraCep();
    std::string PBuscaFornecedorPorCgcCpf(const std::string& cgccpf);
    void RecuperaCNPJ();
    void btnRecuperaCPFCNPJClick();
    void BtObsFornecedorClick();
    void CadFornecedorClick();
    // Opens the supplier register (one instance, shown without waiting); the program installs it.
    void PCadFor();
    static std::function<void()>& AbreFornecedores();
    // The person type's text changed ("F", "J" or empty).
    void TipoPessoaChange();

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool SobeLivre(QObject* obj) override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void Esquece() override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> transpt_;
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::string sqlTranspt_;
    std::string estadoCidades_;  // the state the city list holds
    bool integraVisivel_ = false;
    std::string amarracaoRecusada_;  // the number whose tie to its supplier the clerk refused in this operation

    void AbreTranspt(const std::string& sql, const std::string& nome = {}, bool contido = false);
    void AbreTabelaToda();
    void CarregaCidades(const std::string& estado);
    void PosicionaCidade(const std::string& codigo);
    std::string Paracad(const char* coluna);
    std::string Texto(QWidget* w) const;
    void SetTexto(QWidget* w, const std::string& t);
    std::string CgcCpfDigitos() const;
    void MascaraCgcCpf(bool fisica);
    void Grava(const std::string& acao);
};

extern TFCadTrans* FCadTrans;
