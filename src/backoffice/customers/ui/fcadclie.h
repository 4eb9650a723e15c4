#pragma once
// "Cadastro de Clientes": the customer module screen. One instance at a time (FCadClie); opened
// by the module dispatcher, the main window's menu and screens that register a customer on the
// spot (the return protocol of RetornoCadastroCliente).
#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ui/menuprin.h"
#include "platform/data/rowset.h"
#include "search-print/search/colunaspesquisa.h"
#include "backoffice/customers/cadastrocliente.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QKeyEvent;
class QTabWidget;
class QTableView;
class QTableWidget;
class TConsultasOftalmologicas;
class TQuadroHistoricoCli;
class TNumEdit;
namespace plat::db { class Connection; }
namespace plat::report { struct DisplayList; }
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class GridHelper;
class WheelFilter;
class LastKeyTracker;
} // namespace plat::qt

// The key fields awaited in modes "A", "E" and "C" before a customer is shown.
struct TAguardandoChave {
    bool CpfCnpj = false;
    bool NomeFantasia = false;
    bool Telefone = false;
};

class TFCadClie;
extern TFCadClie* FCadClie;
extern std::string ModoCadastro;
extern std::string RetornoCadastroCliente;
extern std::string ClienteAMostrar;
extern bool ClienteSelecionado;
extern TAguardandoChave AguardandoChave;
extern std::string SqlBasePesquisa;

class TFCadClie : public QDialog, public TTelaComEdicao {
public:
    explicit TFCadClie(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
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
    QLineEdit* EdCampoLivre[10];
    // Produtor Rural.
    QCheckBox* ckRevendedor;
    QGroupBox *gbEndProdutor, *gbDadosPropriedade;
    QLineEdit *EnderecoPR, *BairroPR, *EstadoPR, *CodCidadePR, *CEPPR, *NomeProp, *EstadoProp, *CodCidadeProp;
    QComboBox *MostraCidadePR, *MostraCidadeProp;
    // Contatos, Dados Oftalmológicos, Histórico.
    QTableWidget *GridContatos, *GridConsultas;
    TQuadroHistoricoCli* HistoricoCli = nullptr;
    // Dados Oftalmológicos: the consultation pages, their fields and buttons.
    QTabWidget* PageOftalmologico;
    QWidget *TabConsulta, *TabLonge, *TabPerto, *TabPrisma;
    plat::qt::MaskedEdit* DataConsulta;
    QLineEdit *Paciente, *Medico, *Armacao, *Obs;
    TNumEdit* Valor;
    TNumEdit *LongeOdEsf, *LongeOdCil, *LongeOdEixo, *LongeOdDNP, *LongeOdAltCO, *LongeOEEsf, *LongeOECil, *LongeOEEixo,
        *LongeOEDNP, *LongeOEAltCO, *edtLod_BasePrisma, *edtLoe_BasePrisma;
    QLineEdit *LongeLentes, *LongeCor, *LongeCodFabric, *LongeMostraFabric;
    TNumEdit *PertoODEsf, *PertoODCil, *PertoODEixo, *PertoODDNP, *PertoODAltCO, *PertoOEEsf, *PertoOECil, *PertoOEEixo,
        *PertoOEDNP, *PertoOEAltCO, *edtPod_BasePrisma, *edtPoe_BasePrisma;
    QLineEdit *PertoLentes, *PertoCor, *PertoCodFabric, *PertoMostraFabric, *PertoDe, *PertoPara, *PertoEntra, *PertoSai;
    QLineEdit* Prisma;
    // " Tipo Prisma  ": Nasal, Temporal, Inferior, Superior (index 0-3).
    QGroupBox* TipoPrisma;
    QPushButton *BtIncOft, *BtAltOft, *BtExcOft, *GravarOft, *BtCancelaOftal, *ImprimirOft, *BtLongeFabric, *btPertoFabric;
    // Commands.
    QWidget* Panel1;
    QPushButton *BtInc, *BtAlt, *BtExc, *BtAnterior, *BtProximo, *BtFichaCadastral, *BtVoltar, *BtSair, *BtEtiqueta,
        *BtProcura, *BtPesq, *BtLista, *BtCons, *BtOk, *BtCancelar, *BtImprimir, *BtImportar, *btExportar, *BtReceitas,
        *btCopiaDados, *btnVideoTrei, *btnInfo, *btnRecuperaCPFCNPJ, *btnLocaisEntrega, *btContratoAbast,
        *BtCadDigitais, *BtIncluirFoto, *BtIncluiCidade, *btListarContas, *BtImagem, *btGruProd;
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

    plat::RowSet& ListaClientes() { return *lista_; }
    TDadosCadastroCliente& Dados() { return dados_; }
    bool UtilizaDocumentoEletronico() const { return docEletronico_; }
    bool TemCartoes() const { return temCartoes_; }
    std::string SqlListaExecutada() const { return sqlLista_; }

    // The nine own operations, in slot order.
    virtual void PCamposEnabled();
    virtual void PCamposLimpa();
    virtual void PExclui(bool naoVolta);
    virtual void PMostraDados();
    // The customer history of the customer shown, as the "Histórico" tab shows it.
    void MostraHistorico();
    virtual void PCamposNaoEnabled();
    virtual void PExecutaOpcao();
    virtual void PGravaDados(TLinhaTabela& linha);
    virtual bool FValidaDados();

    // Commands.
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    // Fingerprints: the enrolment of the customer's templates (kept for the save).
    void BtCadDigitaisClick();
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
    void PIniciaTransacao() { dados_.PIniciaTransacao(); }
    void PConfirmaTransacao() { dados_.PConfirmaTransacao(); }
    void PCancelaTransacao() { dados_.PCancelaTransacao(); }
    bool FPossuiFornecedorVinculado() { return dados_.FPossuiFornecedorVinculado(Texto(CodCliente)); }
    bool FMontaSqlPedidoC(const std::string& cod) { return dados_.FMontaSqlPedidoC(cod); }
    bool FMontaSqlNfsaidc(const std::string& cod) { return dados_.FMontaSqlNfsaidc(cod); }
    bool FMontaSqlMoviRec(const std::string& tipoDocto, const std::string& codDocto, const std::string& codCliente,
                          const std::string& tipoMov, const std::string& ordem) {
        return dados_.FMontaSqlMoviRec(tipoDocto, codDocto, codCliente, tipoMov, ordem);
    }
    bool FExisteFichaCadastral(const std::string& cgccpf, const std::string& codCliente);
    void PComparaFichaCadastral(const std::string& codCliente);
    bool FUsuarioGerenteCliente();
    // Copies the NF-e address from the main one ("Endereço único").
    void PCopiaEnderecoUnico();

    // Field checks. Each shows its message, brings the field's page up, focuses the field and
    // answers false; exits run them only when left with Enter, the save runs them all in order.
    // Names, texts and identification: fcadclie_validacoes.cpp.
    virtual bool FValidaTipoPessoa();  // the person type's check (CodTipoPesExit2)
    bool CodTipoPesExit2() { return FValidaTipoPessoa(); }
    virtual bool CGCCPFExit2();
    virtual bool FValidaLimiteCredito();
    virtual bool FValidaTipoCliente();
    virtual bool Dt_NascimentoExit2();
    virtual bool Dt_CadastroExit2();
    virtual bool Dt_ValCadExit2();
    virtual bool NomeExit2();
    virtual bool FValidaTelefone();
    virtual bool FValidaEmail();
    virtual bool FValidaNomeFantasia();
    virtual bool FValidaSuframa();
    virtual bool CelularExit2();
    virtual bool InscEstExit2();
    virtual bool FValidaDocEstrangeiro();
    virtual bool FValidaContato();
    virtual bool FValidaCaracteresNomeFantasia();
    virtual bool FValidaEnderecoProdutor();
    virtual bool FValidaBairroProdutor();
    virtual bool FValidaNomePropriedade();
    virtual bool FValidaBairroCob();
    virtual bool FValidaBairroEnt();
    virtual bool FNormalizaComplemento();
    virtual bool FNormalizaComplementoEnt();
    // True when the typed character is refused (XML characters).
    bool FCaractereProibido(QChar c);
    void PCompletaInscEstMG(std::string& inscricao);
    void BuscaOpCel(const std::string& prefixo);
    // Coded lookups, the supplier link, the tax settings: fcadclie_consultas.cpp.
    virtual bool CodClasCliExit2();
    virtual bool CodRotaExit2();
    virtual bool CodSegmentoExit2();
    virtual bool CodVendend1Exit2();
    virtual bool FValidaVendedor2();
    virtual bool CodOpCelExit2();
    virtual bool CodTransptExit2();
    virtual bool CodPrazoExit2();
    virtual bool CodTVendaExit2();
    virtual bool CtCtBredExit2();
    virtual bool FValidaPais();
    virtual bool FValidaAliquotasIRRF();
    bool FValidaAliquotaIRRF(TNumEdit* campo);
    bool FPrazoValido(const std::string& codigo);
    virtual bool FValidaDetalhamento();
    virtual bool FValidaTPOPadraoPrevenda(bool checaVazio = true);
    // The supplier field; `pesquisa`: the supplier search may open for an empty code.
    virtual bool CodFornecExit2(bool pesquisa = false);
    std::string FVerificaCPFCNPJFornecedor(const std::string& cgccpf);
    void AmarraClienteFornecedor(const std::string& codCliente, const std::string& codFornec);
    bool FConsultaFornecedor(const std::string& codFornec, const std::string& cgccpf);
    bool FFornecedorJaVinculado(const std::string& codCliente, const std::string& codFornec);
    // The supplier search: the chosen code and name (empty: none). Tests hand in their own.
    static std::function<std::pair<std::string, std::string>()>& AbrePesqFornecedor();
    // Copies a supplier into the inclusion (the import form's OK).
    void PImportaFornecedor(const std::string& codFornec);
    void btnRecuperaCPFCNPJClick();
    void PRecuperaDadosCNPJ();
    void PRecuperaDadosCPF();
    void PLimpaEnderecosAdicionais();
    static std::string FConverteDataServico(const std::string& data);
    // Addresses and postcodes: fcadclie_enderecos.cpp.
    virtual bool FValidaCep();
    // What the main postcode's check says of it (empty: it passes).
    std::string RecusaCep();
    virtual bool FValidaBairro();
    // The main number, then the NF-e number.
    virtual bool FValidaNumero();
    bool FValidaNumeroCampo(QLineEdit* campo);
    virtual bool EstadoExit2();
    virtual bool CodCidadeExit2();
    // The main city's municipal code (the save's step); the field form serves every group.
    virtual bool FValidaCodMunicipioCidade();
    bool FValidaCodMunicipioCidadeCampo(QLineEdit* campo);
    bool FVerificaCidadeSemCodMunicipio(const std::string& codigo, int tipo);
    virtual bool FValidaCodMunicipioCobEnt();
    virtual bool EnderecoExit2();
    virtual bool EnderecoCobExit2();
    virtual bool EstadoCobExit2();
    virtual bool CodCidadeCobExit2();
    virtual bool EnderecoEntExit2();
    virtual bool EstadoEntExit2();
    virtual bool CodCidadeEntExit2();
    virtual bool FValidaEnderecoNfe();
    virtual bool FValidaCepNumeroNfe();
    virtual bool FValidaComplementoNfe();
    virtual bool FValidaBairroNfe();
    virtual bool FValidaEstadoCidadeNfe();
    virtual bool FValidaEstadoNfe();
    virtual bool FValidaCidadeNfe();
    virtual bool FValidaEstadoProdutor();
    virtual bool FValidaCidadeProdutor();
    virtual bool FValidaCepProdutor();
    virtual bool FValidaEstadoPropriedade();
    virtual bool FValidaCidadePropriedade();
    bool FValidaCepNumeroCobranca();
    bool FValidaCepNumeroEntrega();
    // The save's address step: questions for a changed main address, copies, the operation
    // list of the delivery state and the billing, delivery and NF-e checks.
    virtual bool FConfereEnderecos();
    bool PPreparaEnderecos() { return FConfereEnderecos(); }
    bool FEnderecoPrincipalAlterado();
    bool FSubstituiEnderecoCobranca();
    bool FSubstituiEnderecoEntrega();
    bool FSubstituiEnderecoNfe();
    void PCopiaEndereco();
    // In inclusion, the main postcode goes to the billing, delivery and NF-e postcodes that are
    // still blank or still hold what it put there.
    void PCopiaCepPrincipal();
    void PCarregaOperacoesPrevenda(const std::string& estado, const std::string& codigoAtual, bool limpaSeAusente);
    // Postcode look-ups: the main address, the online service, the local table.
    void OrganizaCep();
    bool FBuscaCepServico(const std::string& tipo);
    void PBuscaCepLocal(const std::string& cep);
    void PBuscaCepLocalEndereco(const std::string& tipo);
    void PValidaCidadeEndereco(const std::string& tipo);
    bool FBuscaCepNfe();
    // The operations offered for the default pre-sale operation (code, description).
    const std::vector<std::pair<std::string, std::string>>& OperacoesPrevenda() const { return operacoesPrevenda_; }
    // Customers the duplicate question chose to deactivate; deactivated inside the save.
    const std::vector<std::string>& ClientesADesativar() const { return clientesADesativar_; }
    // Ophthalmic consultations (src/backoffice/customers/ui/satellites/oftalmologico.cpp): the cache of the
    // shown customer, edited on the tab and applied by the customer's save.
    virtual void PAplicaDadosOftalmologicos();
    void PGravaDadosOftalmologicos();
    void PMostraDadosOftalmologicos();
    void PMontaGridConsultas();
    void PHabilitaCamposOftalmologicos(bool habilita);
    void PLimpaCamposOftalmologicos();
    void PCarregaConsultaOftalmologica();
    void PExcluiDadosOftalmologicos();
    bool FPossuiReceitas(const std::string& codCliente);
    // "G. Prod.": the customer's product groups through the group picker.
    void btGruProdClick();
    const std::string& GruposProduto() const { return gruposProduto_; }
    void BtIncOftClick();
    void BtAltOftClick();
    void BtExcOftClick();
    void GravarOftClick();
    void BtCancelaOftalClick();
    void GridConsultasClick();
    void ImprimirOftClick();
    void BtImagemClick();
    void BtReceitasClick();
    void LongeCodFabricExit2();
    void PertoCodFabricExit2();
    int TipoPrismaIndice() const;
    void SetTipoPrismaIndice(int indice);
    const std::string& SubModoOftalmologico() const { return subModoOft_; }
    TConsultasOftalmologicas& ClienteOftalmologico() { return *clienteOftalmologico_; }
    // The eye-exam record of the chosen consultation, as the printout lays it out.
    plat::report::DisplayList DesenhaExameOftalmologico(const TLinhaTabela& consulta, const TLinhaTabela& adicionais);
    // Tests: the picture file chosen for the branch logo (empty: none), the prescriptions screen, the
    // printout's output (the output dialog by default).
    static std::function<std::string()>& EscolheImagemLogo();
    static std::function<void(plat::db::Connection&, const std::string&)>& AbreReceitasCliente();
    static std::function<void(const plat::report::DisplayList&)>& SaidaExameOftalmologico();
    virtual void PGravaContasPorFilial();
    virtual void PGravaContatos();
    virtual void PGravaEmailPrincipal();
    // The supplier link decided at the field's exit, written in the save's transaction.
    virtual void PGravaFornecedorCliente();
    virtual void PDesvinculaFornecedor();

    // Customer satellites (src/backoffice/customers/ui/satellites/): contacts, the record printout, stepping.
    // Connects their handlers; called once by the constructor.
    void PLigaSatelites();
    // Contacts: the grid from CLIENTECONTATOS, its keys and flags, the e-mail check of a row.
    void PMostraDadosContatos();
    static bool FEmailContatoValido(const std::string& texto);
    // A contact row's address passes the grid's checks: valid, or stored and untouched.
    bool EmailAceito(int linha) const;
    void GridContatosDblClick();
    // True when the key was handled.
    bool GridContatosKeyDown(int tecla);
    void GridContatosExit();
    // The record printout "Relatório de Cliente" and the export to a second database.
    void BtImprimirClick();
    void PImprimeRelatorioCliente(class TPrintFast& impressora);
    void btExportarClick();
    // Stepping to the previous or next customer.
    void BtAnteriorClick();
    void BtProximoClick();
    // Allowed payment terms and forms (panel GbPrazoForma): open, confirm, clear, cancel, and the
    // count after a tick (`prazos`: the term list, else the form list).
    void BtIncPrazoFormaClick();
    void BtConfPrFrClick();
    void BtLimpaPrFrClick();
    void BtCancelPrFrClick();
    void CheckListClickCheck(bool prazos);
    const std::string& PrazosLiberados() const { return prazosLiberados_; }
    const std::string& FormasLiberadas() const { return formasLiberadas_; }
    // Accounts per branch (only while UsaContaPorFilial is on): the list "GridContas" in gbContas.
    void PCarregaContasPorFilial();
    void btListarContasClick();
    void btLimparContasClick();
    void btFecharContasClick();
    // Enter on the grid's account column (true when handled).
    bool GridContasEnter();
    // Ok: every account typed in the list is checked as Enter checks it (an unknown one refused, its
    // row current in the list on view), so none is stored unchecked.
    bool FValidaContasPorFilial();
    // The accounts' lookup list "ListaContas" (reduced code, analytic code, description): shown by
    // Enter on a blank account or on the description and by a double click; Enter or a double click
    // takes the chosen account into the current row, Escape empties the row.
    void GridContasDblClick();
    void ListaContasDblClick();
    bool ListaContasKeyDown(int tecla);
    // The second database the export copies customers to (the main window's "cnMirvanoFiscal");
    // none in this program. The program or a test registers it before the screen is created.
    static plat::db::Connection*& ConexaoFiscal();
    // Tests and the program: the print prompt's answer ("V", "I" or "C").
    static std::function<std::string()>& PerguntaImpressao();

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
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    // The text of an edit as the save reads it.
    static std::string Texto(const QLineEdit* e);
    static void SetTexto(QLineEdit* e, const std::string& t);

private:
    plat::db::Connection& con_;
    TDadosCadastroCliente dados_;
    TLinhaTabela paracad_, paratlm_, parafat_;
    std::unique_ptr<plat::RowSet> lista_;
    std::unique_ptr<plat::qt::RowSetModel> modeloLista_;
    std::unique_ptr<plat::qt::GridHelper> gradeLista_;
    // Takes the search list's rows off the grid (and starts an empty list).
    void FechaListaClientes(bool novaLista = true);
    std::unique_ptr<plat::qt::WheelFilter> roda_;
    plat::qt::LastKeyTracker* teclas_ = nullptr;
    std::vector<QWidget*> campos_;
    bool docEletronico_ = false;
    bool nfce_ = false;
    bool redf_ = false;
    bool temCartoes_ = false;
    // The digits of a card the screen keeps.
    static constexpr std::size_t DigitosCartao = 4;
    bool permiteListar_ = true;
    bool alteraTipoVenda_ = false;
    bool vindoDaLista_ = false;
    bool primeiraAtivacao_ = true;
    bool bloqCliAoCadastrar_ = false;
    bool enderecoUnico_ = false;
    bool fechar_ = false;
    // The press the form handled last and the control it met it on: a press the control leaves goes
    // on to the control's parents, and the form handles it once.
    const QEvent* teclaVista_ = nullptr;
    QPointer<QWidget> teclaVistaEm_;
    bool identificadoPorChave_ = false;
    bool atualizaFicha_ = false;
    bool fornecedorDigitado_ = false;
    std::string prazosLiberados_, formasLiberadas_, gruposProduto_;
    TLinhaTabela linhaCarregada_;
    std::vector<TColunaPesquisa> colunasLista_;
    std::string cepCob_, cepEnt_, cepNfe_;
    std::string cepCopiado_;  // the main postcode last copied forward
    // What the screen copied forward from the main address into another group's field, as the
    // main fields were left: a field still holding it is not the clerk's.
    std::map<const QLineEdit*, std::string> copiados_;
    void CopiaAdiante(QLineEdit* campo, const std::string& valor);
    // A city code copied forward shows its name: the group's list is filled for the group's state.
    void PosicionaCidadeCopiada(QLineEdit* codigo, QComboBox* lista, QLineEdit* estado);
    std::string sqlLista_;
    // Field checks.
    std::string digitosCpfCnpj_;
    bool amarraFornecedor_ = false;
    bool fornecedorJaVinculado_ = false;
    // Links and unlinks chosen at the supplier field's exit, written by the save.
    std::vector<std::pair<std::string, std::string>> vinculosPendentes_;
    std::vector<std::string> clientesADesativar_;
    std::vector<std::pair<std::string, std::string>> operacoesPrevenda_;
    class TFiltroVerificacoes* filtroVerificacoes_ = nullptr;
    // Whether the registry of class `classe` ("TCadCid") has a window on view: F2 creates one only
    // when none is (its window is named as its form, "CadCid").
    static bool RegistroNaTela(const std::string& classe);
    QMetaObject::Connection voltaDeRegistro_;  // the focus coming back from another window
    // The terms-and-forms panel is putting a tick back (no count then).
    bool revendoMarcas_ = false;
    void LigaVerificacoes();
    void DesligaVerificacoes();
    void RetomaVerificacoes();
    bool VerificacoesLigadas() const;
    // The field left for Cancelar or Sair, unchecked (once: it is forgotten as it is read).
    QWidget* CampoDeixadoAoCancelar();
    // The code fields and their lists: dropped by Enter, closed by Esc or another key.
    void LigaListasDeCodigo();
    // Once every control exists: clicks and mnemonics that leave a field are watched.
    void VigiaSaidas();
    void FocaPaginaVisivel();
    // The fax shown in the mask of its length (ten digits or eleven), so it reads as it is; being
    // typed, in the mask of eleven.
    void MostraFax(const std::string& numero, bool digitando = false);
    bool TeclaEnter() const;
    bool VerificaCidadeGrupo(QLineEdit* codigo, QComboBox* lista, const std::string& estado, QWidget* pagina,
                             const std::string& msgNaoCadastrada, bool municipio);
    bool EstadoCadastrado(const std::string& estado);
    bool EstadoAceito();
    bool GrupoVazio(std::initializer_list<QLineEdit*> campos) const;
    bool CidadeCadastrada(const std::string& codigo, const std::string& estado);
    bool VerificaCodigoLista(QLineEdit* codigo, QComboBox* lista, const std::string& naoEncontrado,
                             const std::string& campoObrigatorio, const std::string& msgVazio, QWidget* proximo,
                             const std::string& sqlExiste);
    bool CampoObrigatorio(const std::string& campo);
    void IdentificaPorCpfCnpj();
    bool IdentificaPorNomeFantasia();
    bool IdentificaPorTelefone();
    void MostraPaginaFoca(QWidget* pagina, QWidget* campo);
    // Shown on its page (whichever page is in front), as the field's own visibility.
    bool Visivel(const QWidget* w) const;

    void CriaControles();
    // Each text field takes at most what its column holds; the names in capitals.
    void LimitaCampos();
    void FormCreate();
    void FormActivate();
    void FormShow();
    bool FormKeyDown(QObject* obj, int tecla, Qt::KeyboardModifiers mods);
    void FormClose();
    void PEntraChave();
    // What PExecutaOpcao does for the mode set.
    void PEntraModo();
    void PMarcaCamposObrigatorios();
    void PAplicaParametros();
    void PCarregaCaracteristicasTributarias();
    // The coded lookups' lists: every one, or those the registry of that class adds to; `avisa`
    // false when a list that cannot be read keeps its rows without a word.
    void PreencheListas(const std::string& registro = {}, bool avisa = true);
    void PreencheCidades(QComboBox* lista, const std::string& estado);
    void CodClienteExit();
    void DesativadoClick();
    bool EmInclusaoOuAlteracao() const { return ModoCadastro == "I" || ModoCadastro == "A"; }
    std::string EdicaoAberta() const override {
        return ModoCadastro == "I" ? "Inclusão" : ModoCadastro == "A" ? "Alteração" : "";
    }
    // The screen's rules: any close (its "Sair" too) asks while an inclusion or alteration is open.
    bool PerdeDigitacao() const override { return EmInclusaoOuAlteracao(); }
    std::string PerguntaAoFechar() const override { return "Deseja realmente abortar esta operação?"; }
    bool ConfirmaAbandono();
    void MontaListaConfigurada();
    std::string Parametro(const TLinhaTabela& linha, const std::string& coluna) const;
    std::string NivelAcesso() const;
    void Foca(QWidget* w);
    bool FTFuncoesNivelLocEntrega();
    void PAtualizaFichaCadastral(const std::string& codCliente);
    TLinhaTabela EnderecoNfeDaTela();
    void PReiniciaDadosOftalmologicos();
    // Ophthalmic consultations.
    void PCriaPainelOftalmologico();
    void PLigaOftalmologico();
    std::string CodigoOuZeros() const;
    bool VerificaFabricante(QLineEdit* codigo, QLineEdit* nome, QWidget* pagina);
    std::unique_ptr<TConsultasOftalmologicas> clienteOftalmologico_;
    std::string subModoOft_;
    bool consultaSelecionada_ = false;

    // Customer checks: the taxpayer field's status hints, the code field's clipboard keys, the
    // pesticide-reseller box and where the focus goes after the delivery and property groups.
    void CGCCPFEnter();
    void CGCCPFExit();
    std::string painelAntesCgc_;
    // Ctrl+V and Ctrl+C on the code field; true when the key was handled.
    bool CodClienteTeclaAreaTransferencia(QKeyEvent* k);
    void ckRevendedorClick();
    // The enabling that follows the person type (producer groups and the reseller box).
    void PHabilitaProdutorPorTipoPessoa();
    bool PodeFocar(const QWidget* w) const;
    void PFocaCamposPessoais();
    // After the delivery city: cards, personal fields, producer or contacts.
    void PFocaAposEntrega();
    void MostraCidadeEntExit();
    void MostraCidadePropExit();

    // Customer spine: the default pre-sale operation shown for branches whose pre-sales compute
    // taxes; the Up key's page jumps; Esc on a dropped city list; the remote export probe.
    bool PrevendaCalculaImpostos();
    bool TeclaAcima(QObject* obj);
    void PProvaExportacaoRemota();
};
