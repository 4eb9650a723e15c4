#pragma once
// TFrmLancamentoDeTrocas, "Lançamento de Itens de Troca": the exchange module screen. The clerk
// names the customer who receives the credit, finds the sale of origin and takes its items (or
// items without a document), in the one-letter modes of the register screens. Recording an
// exchange, its printing, deletion and delivery control hang on the virtual hooks below.
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "core/ui/menuprin.h"
#include "platform/data/rowset.h"
#include "platform/datetime/datetime.h"
#include "backoffice/exchanges/controleentregas.h"
#include "backoffice/exchanges/trocabo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QWidget;
class TFreCliente;
class TFreProduto;
class TFreVendedor;
class TNumEdit;
class TParamtrocas;
class TPermissaousuariotroca;
class TPermissaousuariotrocaDAO;
class TTroca_cab;
namespace plat { class TIniFile; }
namespace plat::db { class Connection; }
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class GridHelper;
class WheelFilter;
class LastKeyTracker;
} // namespace plat::qt
namespace lancamentotroca { struct TProdutoTroca; }

class TFrmLancamentoDeTrocas;
// A loaded exchange's delivery marks, while delivery control takes exchanged items.
void MarcaEntregasPendentes(TTroca_cab& troca);

// The screen of the process while it exists.
extern TFrmLancamentoDeTrocas* FrmLancamentoDeTrocas;

class TFrmLancamentoDeTrocas : public QDialog, public TTelaComEdicao {
public:
    explicit TFrmLancamentoDeTrocas(QWidget* parent = nullptr);
    ~TFrmLancamentoDeTrocas() override;

    // "Inclusão", or "Alteração" once the exchange to change is loaded; else empty.
    std::string EdicaoAberta() const override;

    // ---- header
    QLabel* lblNumero;
    QLineEdit* edtIdTroca;
    QLabel* lblData;
    plat::qt::MaskedEdit* edtDtTroca;
    TFreCliente* vClienteCredito;
    QPushButton* btnConsClientes;
    QPushButton* btnCadClientes;

    // ---- tabs
    QTabWidget* tbsDocumentos;
    QWidget* ComDoctoOrigem;
    QWidget* SemDoctoOrigem;

    // ---- origin search (first tab)
    QLineEdit* edtDocto;
    QLabel* lblNumSerie;
    QLineEdit* edtNumSerie;
    plat::qt::MaskedEdit* edtDtIni;
    plat::qt::MaskedEdit* edtDtFim;
    TNumEdit* edtQtdeDoctos;
    TFreCliente* vClienteCompra;
    TFreProduto* vProduto;
    TFreVendedor* vVendedor;
    QCheckBox* chkNfe;
    QCheckBox* chkPdv;
    QCheckBox* chkEcf;
    QCheckBox* chkOrs;
    QPushButton* btnLocalizarDoctos;
    QPushButton* btnLimparComOrig;
    QLabel* lblObs;
    QTableView* grdCabecDocto;
    QTableView* grdItensDocto;
    QPushButton* btIncluirTodos;

    // ---- items without a document (second tab)
    TFreProduto* vProdutoSemOrig;
    QComboBox* cmbGrade;
    QComboBox* cmbUnidade;
    TNumEdit* edtQtdeSemOrig;
    TNumEdit* edtPrecoSemOrig;
    TNumEdit* edtTotalSemOrig;
    TNumEdit* edtVlrCredito;
    QLineEdit* edtCodMotivo;
    QComboBox* cmbMotivos;
    QPlainTextEdit* edtJustificativaSemOrig;
    QLabel* lblContador;
    QPushButton* btnSelecionarItem;
    QPushButton* btnLimparSemOrig;

    // ---- exchange items and bottom
    QTableView* grdItensTroca;
    QMenu* popTrocas;
    QAction* mnExcluirItem;
    QAction* mnExcluirTodos;
    QLabel* lblTroca;
    QLabel* lblValorTroca;
    QLabel* lblInfoAlteracao;
    QPushButton* btnIncluir;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnConsultar;
    QPushButton* btnPesquisar;
    QPushButton* btnListar;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
    QPushButton* btnSair;
    QPushButton* btnConfigTroca;
    QPushButton* btnMotivosTroca;
    QPushButton* btnEntrega;
    QPushButton* btnVideoTrei;
    QStatusBar* barraStatus;
    QLabel* pnlModo;  // status panel 0
    QLabel* pnlDica;  // status panel 1

    // ---- in-memory tables
    plat::RowSet cdsTrocas;
    plat::RowSet cdsComplementos;
    plat::RowSet cdsCabec;
    plat::RowSet cdsItens;  // the items of every header read, shown for the current one
    plat::RowSet cdsGrades;
    plat::RowSet cdsUnidade;
    plat::RowSet cdsMotivos;

    // ---- state
    std::string Modo;
    std::string NivelAcesso;
    std::string UsuarioLogado;
    plat::db::Connection* Conexao = nullptr;
    std::unique_ptr<TParamtrocas> Parametros;
    std::unique_ptr<TPermissaousuariotroca> Permissoes;
    std::unique_ptr<TPermissaousuariotrocaDAO> PermissoesDao;
    std::unique_ptr<TTroca_cab> Troca;
    bool TrocaCarregada = false;
    bool ModoPaf = false;
    bool AlteraData = false;
    bool GerouCredito = false;
    TDateTime DataInicialPadrao;
    TDateTime DataFinalPadrao;
    double TotalTroca = 0;
    std::string UsuarioPrecoPromo;
    std::unique_ptr<lancamentotroca::TProdutoTroca> ProdutoSemOrigem;
    int UltimaTecla = 0;
    std::string MotivoPadrao, DescMotivoPadrao, JustificativaPadrao;
    bool InterrompeInclusao = false;
    // The credit release given for the item without a document being entered.
    std::string UsuarioLiberacaoCredito;

    // ---- own operations
    void inicializa();
    void reiniciaTela();
    void limpaCampos();
    void habilitaCampos(bool liga);
    void habilitaBotoesModo(bool liga);
    void aplicaNivelAcesso();
    void executaModo();
    void buscaTrocaPeloNumero();
    void carregaTroca(const TTroca_cab& cab);
    void mostraDica(int modo);
    void ativaPreferencias();
    bool existemMotivos();
    void totalizaTroca();
    void limpaSemOrigem();
    void limpaComOrigem();
    // Start-up checks (the form being shown).
    void FormShow();
    void FormClose();

    // Mode buttons share this handler (1 to 6: I, A, E, C, L, P).
    void btnModoClick(int numero);
    // Back to rest, the focus on the first mode button that works, where the next key acts.
    void btnCancelarClick();
    void btnConfigTrocaClick();
    void btnMotivosTrocaClick();
    void btnVideoTreiClick();
    void btnConsClientesClick();
    void btnCadClientesClick();
    void vClienteCreditoExit();
    void edtIdTrocaExit();
    void edtDtTrocaExit();
    void tbsDocumentosChange();

    // ---- origin search
    bool validaDataInicial();
    bool validaDataFinal();
    void pesquisaDocumentos();
    void edtDoctoExit();
    void btnLimparComOrigClick() { limpaComOrigem(); }
    TFiltroPesquisaDocumentos MontaFiltros() const;

    // ---- items of a document
    void selecionaItemDocumento(bool incluirTodos);
    bool incluiItemTroca(bool incluirTodos);
    void atualizaItemTroca(bool deDuploClique);
    void btIncluirTodosClick();
    bool liberaPrecoPromocional();
    // Line deletion: gives the origin item's balance back and drops the line's complements.
    void devolveSaldo();
    void excluiItemTroca(bool perguntaTecla);
    void excluiTodosItens();
    void grdItensTrocaDblClick();
    void posicionaCabecalhoDaLinha();

    // ---- items without a document
    void vProdutoSemOrigExit();
    bool carregaProdutoSemOrigem(const std::string& codigo, const std::string& digitado);
    bool validaProdutoSemOrigem(const std::string& codigo);
    bool selecionaGradePorCodigoBarras(const std::string& digitado, const std::string& codProd);
    void cmbGradeClick();
    void cmbUnidadeClick();
    void verificaItemIncluido();
    bool validaQuantidade();
    bool validaMotivo(QLineEdit* codigo, QComboBox* combo);
    bool validaValorCredito();
    bool liberaAlteracaoCredito();
    void editaItemSemOrigem();
    void btnSelecionarItemClick();
    void incluiItemSemOrigem();
    void edtJustificativaSemOrigChange();

    // ---- saving, printing, deletion and delivery control (lancamentodetrocas_gravacao.cpp,
    // lancamentodetrocas_exclusao.cpp, lancamentodetrocas_impressao.cpp)
    virtual void btnOkClick();
    virtual bool validaFilial();
    virtual bool validaOperacao();
    virtual bool validaAlteracaoEntrega();
    virtual bool validaExclusaoEntrega();
    // True when the exchange was deleted.
    virtual bool excluiTroca();
    virtual void imprimeTroca();
    virtual void btnEntregaClick();

    // The save: one transaction over the header, items, stock, receivables, cash, credit and
    // delivery items; rolled back on every failure.
    bool gravarTroca(const std::string& modo);
    void montarTroca();
    bool validarEntregas();
    bool confirmarDescarteItemSemOrigem();
    bool possuiItemEmEntrega();
    bool possuiItemSemDocOrigem();
    bool autorizarItemSemDocOrigem();
    void validarClienteCredito();
    void informarVendedor();
    void gravarLogDevolucao();
    // Printing (the voucher and the two lists).
    void imprimirComprovante(const TTroca_cab* troca, bool reimpressao);
    void imprimirListagem();
    void imprimirListagemMeiaFolha();
    void assumirEntregasAutomaticas(TColDadosTrocaControleEntrega& dados);
    bool GerouAbatimento = false;
    std::string UsuarioLiberouSemDocOrigem;
    std::string CodVendedorTroca;
    std::unique_ptr<TColEntregaiRef> EntregasRedistribuidas;
    // Marks the header's and items' delivery control (nothing until delivery control exists).
    static std::function<void(TTroca_cab&)>& GetEntregasPendentesTroca();

    // ---- dialogs the screen opens; tests replace them
    // The settings screen (modal).
    static std::function<void(TFrmLancamentoDeTrocas&)>& AbreConfiguracoes();
    // The reasons register (modal).
    static std::function<void(TFrmLancamentoDeTrocas&)>& AbreMotivos();
    // The customer registry with the return marker "OS": the code registered there, or "".
    static std::function<std::string()>& AbreCadastroCliente();
    // The training video (only http and https addresses reach it).
    static std::function<bool(const std::string&)>& AbreUrl();
    // The supervisor release: true with the releasing user.
    static std::function<bool(bool somenteGerente, std::string& usuario)>& PedeLiberacao();

    // The window-placement file while it is active.
    plat::TIniFile* Preferencias() const { return preferencias_.get(); }
    // Writes the placement (the window closing).
    void GravaPreferencias();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void montaTela();
    void montaComOrigem(QWidget* pagina);
    void montaSemOrigem(QWidget* pagina);
    void criaDatasets();
    void botoesConsulta();
    void desabilitaTudo();
    bool FormKeyDown(QObject* alvo, int tecla, Qt::KeyboardModifiers mods);
    void carregaItensCabecalhoAtual();
    void mudouLinhaTrocas();
    void aplicaDecimais();
    int proximoIdComp();
    bool localizaItemDaLinha();
    double valorUnitarioItem(double qtdItemPedido);
    void preencheMotivos(QComboBox* combo);
    void carregaPrecoSemOrigem();
    std::string gradeEscolhida() const;
    std::string unidadeEscolhida() const;

    TConsultaSQL sqlCabec_;
    TConsultaSQL sqlItens_;
    std::unique_ptr<plat::TIniFile> preferencias_;
    std::unique_ptr<plat::qt::RowSetModel> mTrocas_, mCabec_, mItens_;
    std::unique_ptr<plat::qt::GridHelper> gTrocas_, gCabec_, gItens_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;
    int ouvinteCabec_ = 0;
    int ouvinteTrocas_ = 0;
    int proximoId_ = 0;
    bool mostrado_ = false;
};
