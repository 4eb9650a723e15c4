#pragma once
// "Seleção de Clientes": the filter screen through which the customer screen selects customers
// for an on-screen search (mode 1), a listing (mode 2), labels (mode 3) and letters (mode 0, opened
// directly: no screen of the program calls it). The mode lives in `Tag`; it decides which tabs,
// report choices and buttons are shown and what "&Ok" produces. Every mode runs the same
// selection query, built from the filters of the tab "Dados Cliente" with bound parameters.
//
// Files: filtrocl.cpp (the form, modes, keys, clearing), filtrocl_filtros.cpp (checks and the
// selection query), filtrocl_saidas.cpp (search grid, listings, spreadsheet, sale dates),
// filtrocl_etiquetas.cpp (labels) and filtrocl_cartas.cpp (letters and their e-mail).
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backoffice/selections/varcorel.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class TRadioGroup;
namespace plat::db { class Connection; class TSimpleDataSet; }
namespace plat::qt { class LookupCombo; class MaskedEdit; class StringGrid; }

class TFFiltroCl : public QWidget {
public:
    // Modes (`Tag`).
    enum TModo { mdCartas = 0, mdPesquisa = 1, mdListagem = 2, mdEtiquetas = 3 };

    explicit TFFiltroCl(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFFiltroCl() override;

    // The customer screen's buttons: "&Lista" (2, no owner), "P&rocura" (1, the application as
    // owner) and "E&tiquetas" (3, no owner, documents tab shown); the open screen is reused.
    static void Abre(int modo, QWidget* dono);

    // Mode, position of the tab "Dados Cliente", the tab to activate, the letters tab shown, the
    // documents tab shown. Shows the screen without waiting.
    void PExecuta(int modo, int posicaoDadosCliente, QWidget* abaAtiva, bool mostraCartas, bool mostraDocs);
    int Tag() const { return tag_; }

    // --- Form ---------------------------------------------------------------------------------
    QPushButton *BtOk, *BtSair, *BtConfigurar, *BtLimpar;
    QStatusBar* StatusBar1;
    QProgressBar* ProgressBar1;
    QLabel* Painel1;  // the status bar's second panel: the current step's text
    QTabWidget* PageControl1;
    QWidget *tsDadosCliente, *tsDadosCartas, *tsDocsSelecionados;

    // --- Tab "Dados Cliente" ------------------------------------------------------------------
    TRadioGroup* rgOrdem;  // "(*) Selecionar / Ordenar por"
    QGroupBox* gbSelecao;  // "Seleção"
    QLineEdit *edtCodClienteInic, *edtCodClienteFim, *edtNomeClienteInic, *edtNomeClienteFim;
    QLabel *lbValorInicial, *lbValorFinal;
    QLineEdit* Pessoa_FJ;
    QComboBox* cbPessoa;  // "Física", "Jurídica"
    QLabel* lbEmpresa;
    QLineEdit* CodEmpresa;
    plat::qt::LookupCombo* MostraEmpresa;
    QLineEdit* CodPraca;
    plat::qt::LookupCombo* MostraPraca;
    QLabel *lbEstado, *lbCidade;
    QLineEdit* Estado;
    QLineEdit* CodCidade;
    plat::qt::LookupCombo* MostraCidade;
    QLineEdit* Bairro;
    QLineEdit* CodClasCli;
    plat::qt::LookupCombo* MostraStatus;
    QLineEdit* CodSegmento;
    plat::qt::LookupCombo* MostraSegmento;
    QLineEdit* CodVendedor;
    plat::qt::LookupCombo* MostraVendedor;
    QLineEdit* CodTranspt;
    plat::qt::LookupCombo* MostraTransportadora;
    QLineEdit* CodRota;
    plat::qt::LookupCombo* MostraRota;
    QLineEdit* CodFormaPgto;
    plat::qt::LookupCombo* MostraFormaPgto;
    QLineEdit* CodPrazo;
    plat::qt::LookupCombo* MostraPrazo;
    QLabel* lbResponsavel;
    QLineEdit* CodResponsavel;
    plat::qt::LookupCombo* MostraResponsavel;
    plat::qt::MaskedEdit *edtAniverInic, *edtAniverFim;  // "!99/99"
    QCheckBox* chkCobrancaAberto;   // "Somente cobranças em aberto em determinado período"
    QGroupBox* gbPeriodoCobranca;   // "Período de cobrança"
    plat::qt::MaskedEdit *edtCobrancaInic, *edtCobrancaFim;
    plat::qt::MaskedEdit *edtVendaInic, *edtVendaFim;  // "Período" "de Vendas:"
    QGroupBox* gbContatos;  // "Contatos"
    QComboBox* cbDepartamento;
    TRadioGroup* rgAtivos;         // "Ativos", "Inativos", "Ambos"
    TRadioGroup* rgBloqueados;     // "Bloqueados", "Não-Bloq.", "Ambos"
    TRadioGroup* rgOrdemImpressao; // "Ordem de Impressão (*)"
    TRadioGroup* rgRelatorio;      // "Relatório"
    QGroupBox* gbEtiqueta;         // the label layout: "Código" and "Nome Etiqueta"
    QLineEdit* edtCodEtiqueta;
    plat::qt::LookupCombo* MostraEtiqueta;
    QPushButton* BtStatus;  // the status picker, hint "Seleciona vários status"
    QGroupBox* gbGrupos;    // "&Grupos de Produtos"
    QRadioButton *rbUmGrupo, *rbTodosGrupos;
    QPushButton* BtEscolherGrupos;
    QCheckBox* chkExcel;  // "Exportar para o Excel"
    // The consultation grid shown in the search mode (row 0 the titles; columns can be dragged);
    // its content, the column descriptions and the totals are `GradeVendas`.
    QTableWidget* GridVendas;
    TGradeConsulta GradeVendas;

    // --- Tab "Dados para Cartas" (built and run by the letters) --------------------------------
    QLineEdit* edtCodCarta;
    plat::qt::LookupCombo* MostraCarta;
    QRadioButton *rbModoTexto, *rbModoGrafico;
    plat::qt::MaskedEdit *edtVencInic, *edtVencFim, *edtEmissaoInic, *edtEmissaoFim;
    TRadioGroup* rgTipoCarta;  // "Simples", "Cobrança"
    QCheckBox* chkTodasFiliais;
    TRadioGroup* rgOrdenarDocs;  // "Ordenar Docs Selecionados"
    QPushButton* BtConfigEmail;  // "Configurar envio e-mail"

    // --- Tab "Docs. Selecionados" (labels and letters) ----------------------------------------
    QCheckBox* chkTodosClientes;  // "Todos os Clientes"
    QPushButton *BtImprimir, *BtCancelar, *BtInclusaoManual;
    QLineEdit* edtTotalGeral;  // "Total Geral", 2 decimals, read-only
    QLabel* lbTotalGeral;
    QLabel* edtQuantRegImp;  // the counter beside "Registros Para Impressão:"
    plat::qt::StringGrid* GridEtiq;
    plat::qt::StringGrid* GridDocs;
    QCheckBox* chkEnviarEmail;  // "Enviar cartas por e-mail"
    QProgressBar* ggEmail;
    QMenu* pmOrdenar;  // "Ordenar por " + the documents grid's current column

    // --- State --------------------------------------------------------------------------------
    // Positions of the report kinds in "Relatório" for the mode (100 and above never match).
    int PosTotal = 100, PosTabulado = 101, PosParcial = 102, PosPersonalizado = 103;
    std::string StatusSelecionados;  // quoted codes separated by commas (the status picker)
    std::string GruposSelecionados;  // codes separated by "/"
    std::vector<std::string> ListaGrupos;
    bool ColunasConfiguradas = false;  // "&Configurar" since the last fill
    int QuantMarcados = 0;             // marked rows of the labels or documents grid
    std::string MarcaCancela;          // "Exit": the user cancelled or cleared
    int Executando = 0;                // 1 while "&Ok" or a manual inclusion runs
    std::string ClienteAV;             // PARAFAT.ClienteAV
    int RegistrosMantidos = 0;         // kept by the birthday test of the grid fill
    bool TesteAniversario = false;     // the last fill ran the birthday test

    // The selection query (every mode), kept in memory: the report forms and the outputs walk it.
    plat::db::TSimpleDataSet& QrSelecao();
    // The listing columns of "FFILTROCL".
    TTabelaVarCorel& VarCorel();
    plat::db::Connection& Conexao() const { return con_; }

    // --- Screen and query ---------------------------------------------------------------------
    void PLimpaTela();
    bool FValidaFiltros();
    void PMontaSelecao();
    int FContaRegistros();
    bool FConsultaUsaContatos();
    bool FEtiquetaUsaContatos(const std::string& codigo);
    // Each check of the filter table (true: passes). Public for the letters, labels and tests.
    bool FValidaCodigoInicial();
    bool FValidaCodigoFinal();
    bool FValidaPessoa();
    bool FValidaEmpresa();
    bool FValidaPraca();
    bool FValidaEstado();
    bool FValidaCidade();
    bool FValidaStatus();
    bool FValidaFormaPgto();
    bool FValidaVendedor();
    bool FValidaTransportadora();
    bool FValidaResponsavel();
    bool FValidaPrazo();
    bool FValidaSegmento();
    bool FValidaRota();
    bool FValidaAniversarioInicial();
    bool FValidaAniversarioFinal();
    bool FValidaCobranca();
    bool FValidaVendaInicial();
    bool FValidaVendaFinal();
    // The birthday test of the outputs: month and day compared as one "mmdd" (a start without an
    // end leaves the end open); true keeps the customer. Empty masks keep everyone.
    static bool FAniversarioNoPeriodo(const std::string& nascimento, const std::string& inicio,
                                      const std::string& fim);

    // --- Search grid, listings, spreadsheet ---------------------------------------------------
    void PConsulta();   // the "&Ok" run of mode 1
    void PListagem();   // the "&Ok" run of mode 2
    void PListagemDaSelecao();
    void PCarregaGrade();
    void PCarregaLinha();
    std::string FPrimeiraVenda(const std::string& codCliente);
    std::string FUltimaVenda(const std::string& codCliente);
    void PImprimeTabulado();
    void PExportaExcel();
    static std::string FColunaExcel(int n);

    // --- Labels (filtrocl_etiquetas.cpp) ------------------------------------------------------
    void PSelecionaEtiquetas();  // the "&Ok" run of mode 3
    void PImprimeEtiquetas();
    void PEtiquetaPersonalizada();
    void PMontaEtiquetas();
    void PCamposEtiqueta();
    bool FValidaEtiqueta();
    static std::string FFormataCep(const std::string& cep);
    void PImprimirEtiquetasClick();  // "Imp. &Etiquetas"
    void GridEtiqDblClick();
    // "&Configurar" with "Personalizado" in mode 3: the customer label layout screen.
    void PConfiguraEtiqueta();
    // Wires the label grid's keys and the label group (called once by the constructor).
    void ConectaEtiquetas();

    // --- Letters (filtrocl_cartas.cpp) --------------------------------------------------------
    void CriaAbaCartas();         // builds the controls of "Dados para Cartas" (constructor)
    void ConectaCartas();         // wires the letters' events (constructor)
    bool FValidaCartas();         // the letter checks in order
    void PSelecionaCartas();      // the "&Ok" run of mode 0
    void PDocumentosCliente();
    void PMarcaDocumento();
    void PIncluiDocumentos();     // "Inclusão Manual"
    void PConfiguraEmail();       // "Configurar envio e-mail"
    void PCorpoEmail();
    void PImprimirCartasClick();  // "&Imprimir" in mode 0
    void PTipoCartaClick();       // "Tipo de Carta" changed

    // --- Shared "Docs. Selecionados" ------------------------------------------------------------
    void chkTodosClientesClick();
    void BtCancelarClick();
    void PopupOrdenarClick();

    // --- Events -------------------------------------------------------------------------------
    void BtOkClick();
    void BtSairClick();
    void BtLimparClick();
    void BtConfigurarClick();
    void BtStatusClick();
    void BtEscolherGruposClick();
    void rgRelatorioClick();
    void rgOrdemClick();
    bool FormKeyDown(QObject* obj, QKeyEvent* k);

    // --- Hooks for tests and the program -------------------------------------------------------
    // The print prompt: "V", "I" or "C".
    static std::function<std::string()>& PerguntaImpressao();
    // Opens a file with the desktop's default application (the spreadsheet); false on failure.
    static std::function<bool(const std::string& caminho)>& AbreArquivo();
    // The folder where spreadsheets are written (default: a private folder under the temporary one).
    static std::function<std::string()>& PastaPlanilhas();
    // The message loop between rows (so Esc can be handled).
    static std::function<void()>& ProcessaMensagens();
    // Runs the report forms ("V" preview, "I" print) for the listing's "Total" and "Parcial".
    static std::function<void(TFFiltroCl&, const std::string& relatorio, const std::string& escolha)>& ExecutaRelatorio();
    // The customer search (code and name; empty code: nothing chosen).
    static std::function<std::pair<std::string, std::string>()>& PesquisaCliente();
    // The column configuration "&Configurar" (true: configured).
    static std::function<bool(TFFiltroCl&)>& ConfiguraColunas();
    // The status picker (connection, current list) and the product-group picker.
    static std::function<std::string(plat::db::Connection&, const std::string&)>& SelecionaStatus();
    static std::function<std::string(const std::string&)>& SelecionaGrupos();
    // The usage report sent when the screen is shown.
    static std::function<void(const std::string& rotina, const std::string& titulo)>& RegistraUso();

    // What the screen opens and keeps between steps (internal: filtrocl_dados.h).
    struct Dados;

    // Filled by the last grid fill: the path of the last spreadsheet written.
    std::string UltimaPlanilha;

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    plat::db::Connection& con_;
    int tag_ = 2;
    int ultimaTecla_ = 0;
    bool processando_ = false;  // the progress bar is running
    std::unique_ptr<Dados> d_;

    void CriaControles();
    void CriaAbaDadosCliente();
    void CriaAbaDocs();
    void AbreTabelas();
    void ConectaEventos();
    void PreparaModo();
    bool TelaVazia() const;
    void AvancaProgresso();
    void ResetaProgresso();
    void SetStatus(const std::string& texto);
    void FiltraCidades();
    // A list entered with Enter: drops down (the person-type list with its highlight moved down and
    // up once); the city list first checks the state, empties the city code and orders by name.
    void EntraListaComEnter(QComboBox* lista);
    // Code boxes: pad, find, show; true when empty or found.
    bool ValidaCodigo(QLineEdit* codigo, plat::qt::LookupCombo* lista, int largura, const std::string& tabela,
                      const std::string& campo, const std::string& mensagem);
    void FalhaCampo(QWidget* campo, const std::string& mensagem, bool limpa);
    // Completes a typed date in place; one that cannot be completed fails the field with "Data inválida.".
    bool CompletaDataCampo(plat::qt::MaskedEdit* campo);
    // The period check of the customer-data page; a refusal brings that page forward.
    bool PeriodoDadosClienteValido(plat::qt::MaskedEdit* inicial, plat::qt::MaskedEdit* final, const char* qual);

    friend struct TFFiltroClTeste;
};

// The open screen (nullptr when none); cleared when it closes.
extern TFFiltroCl* FFiltroCl;

// Routes the customer registry's "&Lista", "P&rocura" and "E&tiquetas" to this screen
// (TFFiltroCl::Abre). The program calls it once at start.
void InstalaSelecaoClientes();
