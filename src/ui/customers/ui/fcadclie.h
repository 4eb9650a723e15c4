/*
 * Declares a dialog that edits customer records and keeps its widgets as public pointers, so other
 * code can read and fill them directly. The current mode is not in the object but in the global
 * ModoCadastro, which EmInclusaoOuAlteracao tests. Database work goes through the member dados_,
 * reached by thin forwarding methods or by Dados(). Field checks and several save steps are
 * virtual methods whose defaults accept or do nothing, so a derived class can replace them one at
 * a time. The static methods that return a std::function reference let a caller swap the browser,
 * the customer search or the search configuration.
 */
#pragma once
// "Cadastro de Clientes": the customer module screen. One instance at a time (FCadClie); opened
// by the module dispatcher, the main window's menu and screens that register a customer on the
// spot (the return protocol of RetornoCadastroCliente).
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/rowset.h"
#include "search-print/search/colunaspesquisa.h"
#include "ui/customers/cadastrocliente.h"

// Names alone are enough for the pointers and unique_ptr members below. Code that calls methods on
// these widgets has to include their own headers.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTableWidget;
class TFHistoricoCli;
class TNumEdit;
namespace plat::db { class Connection; }
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class GridHelper;
class WheelFilter;
class LastKeyTracker;
} // namespace plat::qt

// The key fields awaited in modes "A", "E" and "C" before a customer is shown.
struct TAguardandoChave {
    // The flags start false, so a fresh value awaits no key at all.
    bool CpfCnpj = false;
    bool NomeFantasia = false;
    bool Telefone = false;
};

class TFCadClie;
extern TFCadClie* FCadClie;
// These strings and flags are globals, so they outlive any one dialog: a value left behind by one
// opening is still there at the next one. Changing ModoCadastro from another screen also changes
// at once what EmInclusaoOuAlteracao answers here.
extern std::string ModoCadastro;
extern std::string RetornoCadastroCliente;
extern std::string ClienteAMostrar;
extern bool ClienteSelecionado;
extern TAguardandoChave AguardandoChave;
extern std::string SqlBasePesquisa;

// There is no Q_OBJECT macro, so the class can declare no signals or slots of its own. Handlers
// such as BtIncClick are ordinary methods and have to be connected by member pointer or lambda;
// the string-based SLOT() form would not find them.
class TFCadClie : public QDialog {
public:
    explicit TFCadClie(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    // Declared here without a body because modeloLista_ and roda_ are unique_ptr to types known
    // only by name in this header. Deleting them needs the full types, so the destructor has to be
    // defined where those are included.
    ~TFCadClie() override;

    // Pages.
    QTabWidget* PageCliente;
    QWidget *DadInic, *Complet, *CobEnt, *Cartoes, *CampPes, *TabProdRural, *Contatos, *DadosOftalmologicos, *Historico;
    // Dados Iniciais.
    QLabel *lblCodigo, *lblTipoPessoa, *lblCpfCnpj, *lblDtCadastro, *lblNome, *lblCep, *lblNumero, *lblBairro,
        *lblEstado, *lblCidade, *lbLimiteCredito, *lblRenovarCadastro, *lblTelefone, *lblEmail, *lblNomeFantasia,
        *lblDataNascimento, *lblTipoCliente, *lblEnderecoPrincipal, *Ativo, *Usuario, *lblPais;
    QLineEdit *CodCliente, *Nome, *NomeFantasia, *Endereco, *edtNumero, *edtComplemento, *Bairro, *Estado, *CodCidade,
        *CodOpCel, *PrefixCelular, *Celular, *Contato, *CodTipoPes, *InscEst, *InscMun, *DocEstrangeiro, *TipoCliente,
        *EMail, *CodPais;
    QComboBox *MostraCidade, *MostraOpCel, *MostraTipoPes, *MostraTipoCliente, *MostraPais;
    plat::qt::MaskedEdit *Cep, *Fone, *Fax, *CGCCPF, *Dt_Cadastro, *Dt_ValCad, *Dt_Nascimento;
    TNumEdit *LimiteCredito, *PrazoProtesto;
    QCheckBox *CliBloqueado, *Desativado, *ContribuinteICMS, *ProtestarCliente, *OptanteSimples;
    // Complementares.
    QLabel *lblStatus, *lblRota, *lblSegmento, *lblVendedor, *lbCodTVenda, *lbFornecedor, *LbDespAcessoria,
        *LbCarenciaDebitoPDV, *lblSuframa, *LbCtCtBred;
    QLineEdit *CodClasCli, *CodSegmento, *CodTranspt, *CodVendend1, *CodVendend2Diveva, *edtSUFRAMA, *CodPrazo,
        *CodTVenda, *CodRota, *CodFornec, *MostraFornecedor, *HomePage, *edtTPOPadraoPrevenda, *CtCtBred;
    QComboBox *MostraStatus, *MostraSegmento, *MostraTransportadora, *MostraVendedor, *MostraVendedorDiveva,
        *MostraPrazo, *MostraTVenda, *MostraRota, *cmbCaracTrib, *cmbRegime, *cmbDetalhe, *cmbTPOPadraoPrevenda,
        *MostraContaContabil;
    QPlainTextEdit* Observacao;
    TNumEdit *CarenciaDebitoPDV, *DespesasAcessorias, *edtAliqIRRFServc, *edtAliqIRRFProd;
    QCheckBox *RetemPisConfis, *RetemIss;
    QGroupBox *grpTPOPadraoPrevenda, *grpConfigTrib, *gbContas, *GbPrazoForma;
    // Cobrança/Entrega/NF-e.
    QLineEdit *EnderecoCob, *edtNumeroCob, *edtComplementoCob, *BairroCob, *EstadoCob, *CodCidadeCob, *CepCob;
    QLineEdit *EnderecoEnt, *edtNumeroEnt, *edtComplementoEnt, *BairroEnt, *EstadoEnt, *CodCidadeEnt, *CepEnt;
    QComboBox *MostraCidadeCob, *MostraCidadeEnt, *cmbMostraCidadeNfe;
    QGroupBox* GroupBoxNFe;
    QLabel *lblEnderecoNfe, *lblNumeroNfe, *lblComplementoNfe, *lblBairroNfe, *lblEstadoNfe, *lblCidadeNfe, *lblCepNfe;
    QLineEdit *EnderecoNfe, *NumeroNfe, *ComplementoNfe, *edtBairroNfe, *edtEstadoNfe, *edtCodCidadeNfe, *edtCepNfe;
    QCheckBox* chkEnderecoUnico;
    // Cartões.
    QGroupBox *gbCartao1, *gbCartao2;
    QLineEdit *CartaoCredito1, *Bandeira1, *VencCartao1, *CartaoCredito2, *Bandeira2, *VencCartao2;
    TNumEdit *LimiteCartao1, *LimiteCartao2;
    // Campos Pessoais.
    QLabel* CampoLivre[10];
    // Ten slots each, so the valid indexes are 0 to 9 in both arrays.
    QLineEdit* EdCampoLivre[10];
    // Produtor Rural.
    QCheckBox* ckRevendedor;
    QGroupBox *gbEndProdutor, *gbDadosPropriedade;
    QLineEdit *EnderecoPR, *BairroPR, *EstadoPR, *CodCidadePR, *CEPPR, *NomeProp, *EstadoProp, *CodCidadeProp;
    QComboBox *MostraCidadePR, *MostraCidadeProp;
    // Contatos, Dados Oftalmológicos, Histórico.
    QTableWidget *GridContatos, *GridConsultas;
    // Starts null, unlike the other widget pointers, so it can be tested before use.
    TFHistoricoCli* HistoricoCli = nullptr;
    // Commands.
    QWidget* Panel1;
    QPushButton *BtInc, *BtAlt, *BtExc, *BtAnterior, *BtProximo, *BtFichaCadastral, *BtVoltar, *BtSair, *BtEtiqueta,
        *BtProcura, *BtPesq, *BtLista, *BtCons, *BtOk, *BtCancelar, *BtImprimir, *BtImportar, *btExportar, *BtReceitas,
        *btCopiaDados, *btnVideoTrei, *btnInfo, *btnRecuperaCPFCNPJ, *btnLocaisEntrega, *btContratoAbast,
        *BtCadDigitais, *BtIncluirFoto, *BtIncluiCidade, *btListarContas, *BtImagem;
    QStatusBar* BarraStatus;
    // The search list.
    QLabel* LbPesquisa;
    QComboBox* cbTipoFiltro;
    QLineEdit* EdtPesquisa;
    QPushButton* BtLocalizar;
    QTableView* GridCliente;

    // Status bar panels 0 (mode word) and 1 (hint).
    std::string Painel(int indice) const;
    void SetPainel(int indice, const std::string& texto);
    // The last key pressed on the form (0 once released).
    int UltimaTecla() const;
    void SetUltimaTecla(int tecla);

    // Dereferences lista_ without a test, so it may be called only once lista_ has been set. The
    // reference is valid as long as the dialog keeps that same row set.
    plat::RowSet& ListaClientes() { return *lista_; }
    // Hands out the screen's own object, not a copy. A transaction begun through it is the same
    // one that PConfirmaTransacao and PCancelaTransacao end.
    TDadosCadastroCliente& Dados() { return dados_; }
    bool UtilizaDocumentoEletronico() const { return docEletronico_; }
    bool TemCartoes() const { return temCartoes_; }
    // Returns a copy, which stays valid after the dialog has gone. It is empty until sqlLista_ has
    // been filled.
    std::string SqlListaExecutada() const { return sqlLista_; }

    // The nine own operations, in slot order.
    virtual void PCamposEnabled();
    virtual void PCamposLimpa();
    virtual void PExclui(bool naoVolta);
    virtual void PMostraDados();
    virtual void PCamposNaoEnabled();
    // Accepts whatever was typed unless a derived class overrides it.
    virtual bool CodSegmentoExit2() { return true; }
    virtual void PExecutaOpcao();
    // The row is passed by non-const reference, so an override can change the caller's own row.
    virtual void PGravaDados(TLinhaTabela& linha);
    virtual bool FValidaDados();

    // Commands.
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtListaClick();
    void BtProcuraClick();
    void BtEtiquetaClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtPesqClick();
    void BtLocalizarClick();
    void BtVoltarClick();
    void PesquisaClick();
    void Voltacons();
    void btnVideoTreiClick();
    void btnInfoClick();
    void HabilitaOpcao();
    void PCamposVisiveis();
    void PCamposNaoVisiveis();
    void POpVisiveis();
    void POpNaoVisiveis();
    void PTestaPermissao();
    void PVoltaStatus();
    // Identification by code (true when the caller may go on).
    virtual bool CodClieExit2();

    // Data routines under the screen's names.
    bool FGeraCodigoCliente();
    // These three only forward to dados_ and change nothing on the screen. The caller has to see
    // that each begin is followed by a confirm or a cancel on every path, including the one left
    // by an exception.
    void PIniciaTransacao() { dados_.PIniciaTransacao(); }
    void PConfirmaTransacao() { dados_.PConfirmaTransacao(); }
    void PCancelaTransacao() { dados_.PCancelaTransacao(); }
    // Takes the code from the CodCliente edit at the moment of the call, while the forwards below
    // receive it as an argument. The edit must therefore already hold the customer that is meant.
    bool FPossuiFornecedorVinculado() { return dados_.FPossuiFornecedorVinculado(Texto(CodCliente)); }
    bool FMontaSqlPedidoC(const std::string& cod) { return dados_.FMontaSqlPedidoC(cod); }
    bool FMontaSqlNfsaidc(const std::string& cod) { return dados_.FMontaSqlNfsaidc(cod); }
    // All five arguments are strings, so two swapped ones compile without a warning. The order is
    // document type, document code, customer code, movement type, ordering, and it is passed on
    // unchanged.
    bool FMontaSqlMoviRec(const std::string& tipoDocto, const std::string& codDocto, const std::string& codCliente,
                          const std::string& tipoMov, const std::string& ordem) {
        return dados_.FMontaSqlMoviRec(tipoDocto, codDocto, codCliente, tipoMov, ordem);
    }
    bool FExisteFichaCadastral(const std::string& cgccpf, const std::string& codCliente);
    void PComparaFichaCadastral(const std::string& codCliente);
    bool FUsuarioGerenteCliente();
    // Copies the NF-e address from the main one ("Endereço único").
    void PCopiaEnderecoUnico();

    // Checks of the fields and steps of the save that are built with their own screens; until
    // then every check passes and every step does nothing.
#define MV_VERIFICACAO(nome) virtual bool nome() { return true; }
    // Each entry expands to a complete inline method: FValidaCep becomes "virtual bool
    // FValidaCep() { return true; }", which is why no semicolon follows. To give a check a real
    // body, replace its entry with a normal declaration, since keeping both would define the
    // method twice. In an override, false is the answer that refuses.
    MV_VERIFICACAO(FValidaTipoPessoa) MV_VERIFICACAO(CGCCPFExit2) MV_VERIFICACAO(FValidaLimiteCredito)
    MV_VERIFICACAO(FValidaTipoCliente) MV_VERIFICACAO(Dt_NascimentoExit2) MV_VERIFICACAO(Dt_CadastroExit2)
    MV_VERIFICACAO(Dt_ValCadExit2) MV_VERIFICACAO(NomeExit2) MV_VERIFICACAO(FValidaCep) MV_VERIFICACAO(FValidaBairro)
    MV_VERIFICACAO(FValidaNumero) MV_VERIFICACAO(EstadoExit2) MV_VERIFICACAO(CodCidadeExit2)
    MV_VERIFICACAO(FValidaCodMunicipioCidade) MV_VERIFICACAO(FValidaTelefone) MV_VERIFICACAO(FValidaEmail)
    MV_VERIFICACAO(FValidaNomeFantasia) MV_VERIFICACAO(CodClasCliExit2) MV_VERIFICACAO(CodRotaExit2)
    MV_VERIFICACAO(CodVendend1Exit2) MV_VERIFICACAO(FValidaVendedor2) MV_VERIFICACAO(FValidaSuframa)
    MV_VERIFICACAO(FValidaEnderecoNfe) MV_VERIFICACAO(FValidaCepNumeroNfe) MV_VERIFICACAO(FValidaComplementoNfe)
    MV_VERIFICACAO(FValidaBairroNfe) MV_VERIFICACAO(FValidaEstadoCidadeNfe) MV_VERIFICACAO(FValidaEstadoNfe)
    MV_VERIFICACAO(FValidaCidadeNfe) MV_VERIFICACAO(FValidaCodMunicipioCobEnt) MV_VERIFICACAO(EnderecoExit2)
    MV_VERIFICACAO(CelularExit2) MV_VERIFICACAO(CodOpCelExit2) MV_VERIFICACAO(InscEstExit2)
    MV_VERIFICACAO(CodTransptExit2) MV_VERIFICACAO(CodPrazoExit2) MV_VERIFICACAO(CodTVendaExit2)
    MV_VERIFICACAO(CtCtBredExit2) MV_VERIFICACAO(CodFornecExit2) MV_VERIFICACAO(FValidaPais)
    MV_VERIFICACAO(FValidaEstadoProdutor) MV_VERIFICACAO(FValidaCidadeProdutor) MV_VERIFICACAO(FValidaCepProdutor)
    MV_VERIFICACAO(FValidaEstadoPropriedade) MV_VERIFICACAO(FValidaCidadePropriedade)
    MV_VERIFICACAO(FValidaDocEstrangeiro) MV_VERIFICACAO(FValidaContato)
    MV_VERIFICACAO(FValidaCaracteresNomeFantasia) MV_VERIFICACAO(FValidaEnderecoProdutor)
    MV_VERIFICACAO(FValidaBairroProdutor) MV_VERIFICACAO(FValidaNomePropriedade) MV_VERIFICACAO(FValidaAliquotasIRRF)
    MV_VERIFICACAO(FNormalizaComplemento) MV_VERIFICACAO(FValidaDetalhamento)
    MV_VERIFICACAO(PPreparaEnderecos) MV_VERIFICACAO(FValidaTPOPadraoPrevenda)
#undef MV_VERIFICACAO
    virtual void PGravaDadosOftalmologicos() {}
    // These steps return nothing, so an override that fails cannot report it through a result; it
    // has to throw or leave the failure in some state that the caller reads.
    virtual void PGravaContasPorFilial() {}
    virtual void PGravaContatos() {}
    virtual void PGravaEmailPrincipal() {}
    virtual void PGravaFornecedorCliente() {}
    virtual void PDesvinculaFornecedor() {}

    // Tests and the demo: runs instead of the system's browser for a training video.
    static std::function<bool(const std::string&)>& AbreUrl();
    // Copies another customer's data into a new inclusion (the customer search picks it).
    void PCopiaDadosCliente();
    // Address by postcode (F11).
    void PSelecionaEnderecoCep();
    // Runs the customer search and answers the chosen code (empty: none); tests hand in their own.
    static std::function<std::string()>& AbrePesqCliente();
    // Tests: runs instead of the search configuration screen.
    static std::function<void()>& AbreConfPesq();

protected:
    // Qt calls this before the watched object handles the event. Returning true swallows the
    // event, so keys that an edit still needs must be answered with false.
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // QDialog calls this virtual method for the Escape key as well as from code, so a check placed
    // here covers both ways out.
    void reject() override;

    // The text of an edit as the save reads it.
    static std::string Texto(const QLineEdit* e);
    static void SetTexto(QLineEdit* e, const std::string& t);

private:
    // A reference, so it is bound once in the constructor and can never be switched to another
    // connection. The connection has to outlive the dialog. It stands before dados_ because
    // members are initialised in declaration order, and so it is already bound when dados_ is
    // built.
    plat::db::Connection& con_;
    TDadosCadastroCliente dados_;
    TLinhaTabela paracad_, paratlm_, parafat_;
    // Members are destroyed in reverse order, so modeloLista_ goes before lista_. Swapping the two
    // lines would let the model outlive the row set.
    std::unique_ptr<plat::RowSet> lista_;
    std::unique_ptr<plat::qt::RowSetModel> modeloLista_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;
    // A plain pointer, null until set; unlike roda_, it is not deleted by this class's member
    // cleanup.
    plat::qt::LastKeyTracker* teclas_ = nullptr;
    std::vector<QWidget*> campos_;
    // Among the flags from here down, only permiteListar_ and primeiraAtivacao_ start true.
    bool docEletronico_ = false;
    bool nfce_ = false;
    bool redf_ = false;
    bool temCartoes_ = false;
    bool permiteListar_ = true;
    bool alteraTipoVenda_ = false;
    bool vindoDaLista_ = false;
    bool primeiraAtivacao_ = true;
    bool bloqCliAoCadastrar_ = false;
    bool enderecoUnico_ = false;
    bool fechando_ = false;
    bool fechar_ = false;
    // Useful only as an address to compare with. Qt owns the event and destroys it after delivery,
    // so it must not be dereferenced later, and a new event may turn up at the same address.
    const QEvent* teclaVista_ = nullptr;
    bool identificadoPorChave_ = false;
    bool atualizaFicha_ = false;
    bool fornecedorDigitado_ = false;
    std::string prazosLiberados_, formasLiberadas_, gruposProduto_;
    TLinhaTabela linhaCarregada_;
    std::vector<TColunaPesquisa> colunasLista_;
    std::string cepCob_, cepEnt_, cepNfe_;
    std::string sqlLista_;

    void CriaControles();
    void FormCreate();
    void FormActivate();
    void FormShow();
    bool FormKeyDown(QObject* obj, int tecla, Qt::KeyboardModifiers mods);
    void FormClose();
    void PEntraChave();
    void PMarcaCamposObrigatorios();
    void PAplicaParametros();
    void PCarregaCaracteristicasTributarias();
    void PreencheListas();
    // The combo is a parameter, so one routine can serve the several city lists of the screen,
    // each with the state that belongs to its own address.
    void PreencheCidades(QComboBox* lista, const std::string& estado);
    void CodClienteExit();
    void DesativadoClick();
    // True for exactly "I" or "A". An empty mode, "E", "C" or a lower-case "i" gives false.
    bool EmInclusaoOuAlteracao() const { return ModoCadastro == "I" || ModoCadastro == "A"; }
    bool ConfirmaAbandono();
    void MontaListaConfigurada();
    std::string Parametro(const TLinhaTabela& linha, const std::string& coluna) const;
    std::string NivelAcesso() const;
    void Foca(QWidget* w);
    bool FTFuncoesNivelLocEntrega();
    void PAtualizaFichaCadastral(const std::string& codCliente);
    TLinhaTabela EnderecoNfeDaTela();
    void PReiniciaDadosOftalmologicos();
};
