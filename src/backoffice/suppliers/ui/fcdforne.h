#pragma once
// "Cadastro de Fornecedores": the supplier register (FORNECE with its accounts per branch, contacts,
// product lines and the link to the customer who is the same person). One instance (FCdForne), a
// child window of the main window. Creation, modes, buttons, keys and display in fcdforne.cpp; the
// field checks in fcdforne_verificacoes.cpp; saving and deletion in fcdforne_gravacao.cpp; the
// pages (accounts, history, credit, contacts, lines), the address and CNPJ lookups, the search and
// the navigation in fcdforne_paginas.cpp.
#include <functional>
#include <memory>
#include <string>

#include "platform/data/rowset.h"
#include "backoffice/suppliers/cadforne.h"
#include "backoffice/registries/ui/registrobase.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTableWidget;
class TLinhaTabela;
namespace plat::db { class Connection; }
namespace plat::qt {
class MaskedEdit;
class RowSetModel;
class WheelFilter;
class GridHelper;
} // namespace plat::qt

class TFCdForne : public TFRegistro {
public:
    explicit TFCdForne(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCdForne() override;

    // The screen's rules: any close asks while an inclusion or alteration is open.
    bool PerdeDigitacao() const override { return modo_ == "I" || modo_ == "A"; }
    std::string PerguntaAoFechar() const override { return "Deseja realmente abortar esta operação?"; }

    // Pages and the name panel.
    QTabWidget* PanFornec;
    QLabel* pnlNomeFornecedor;
    // "Dados".
    QLineEdit *CodFornec, *Nome, *NomeFantasia, *CodTipoPes, *TipoFornec, *CodTipo, *Contato, *Endereco, *Numero,
        *Complemento, *Bairro, *Estado, *CodCidade, *Fone, *Fax, *Celular, *InscEst, *InscMun, *HomePage, *EMail,
        *CodCliente, *MostraCliente, *ContaRedu, *ComissaoPerc, *CampoLivre1, *CampoLivre2;
    plat::qt::MaskedEdit *CGCCPF, *Cep, *ContaCx;
    QCheckBox* Desativado;
    QLabel *Ativo, *lblComissao, *lblCampoLivre1, *lblCampoLivre2, *DicaMemo;
    QComboBox *MostraTipoPes, *MostraTipoFornec, *cmbIdentificacao, *MostraTipoFor, *MostraCidade, *MostraCtCtBred,
        *MostraCx, *cmbCtbr, *cmbRegime, *cmbDetalhe;
    QPlainTextEdit* Observacao;
    QPushButton *BtImportar, *BtSelecao, *BtEtiquetas, *btnConsultaCNPJ, *btnAtualizaEndereco, *BtIncluiTipo,
        *BtIncluiCidade, *BtIncluiCliente, *BtIncluiConta, *BtIncluiContaCx;
    // Accounts per branch.
    QGroupBox* GrupoContas;
    QTableWidget* GridContas;
    QListWidget* ListaContas;
    QPushButton *btListarContas, *btLimparContas, *btFecharContas;
    // "Histórico".
    QTabWidget* PageHistorico;
    QLineEdit *PrimeiraOCData, *PrimeiraOCNumero, *PrimeiraOCValor, *UltimaOCData, *UltimaOCNumero, *UltimaOCValor,
        *MaiorOCData, *MaiorOCNumero, *MaiorOCValor, *TotalOCs, *NumOCs, *MediaOCs;
    QLineEdit *PrimeiraNFData, *PrimeiraNFNumero, *PrimeiraNFValor, *UltimaNFData, *UltimaNFNumero, *UltimaNFValor,
        *MaiorNFData, *MaiorNFNumero, *MaiorNFValor, *TotalNFs, *NumNFs, *MediaNFs;
    QWidget *PainelOCs, *PageOCs;
    QTableWidget *GridDocuPags, *GridMoviPags, *GridCredito, *GridOCs, *GridOCItens, *GridNFs, *GridNFEntrI;
    QTabWidget *PageOCsItens, *PageNFsItens;
    QComboBox* cbFilialCredito;
    QLineEdit *TotalGerado, *TotalAproveitado, *Disponivel;
    // "Contatos" and "Linhas".
    QTableWidget* GridContatos;
    QListWidget* clbLinhas;
    // Search.
    QComboBox* cbTipoPesq;
    QCheckBox* chkContendo;
    QLineEdit* EdtPesquisa;
    QPushButton* BtLocalizar;
    QLabel* LbNomeFornec;
    QTableView* GridFornecedor;

    // State.
    bool Carregado() const { return consulta_; }
    const std::string& CodigoNavegacao() const { return codNavega_; }
    bool BuscaNomeFantasia() const { return buscaNomeFantasia_; }
    bool Consentimento() const { return consentimento_; }
    plat::RowSet& QFornec() { return *qfornec_; }
    const std::string& SqlPesquisa() const { return sqlPesquisa_; }
    const std::string& ParametroPesquisa() const { return parametroPesquisa_; }

    // The screen (creation, modes, display).
    void FormActivate() override;
    void PConfiguraTela();
    void PHabilitaBotoes();
    void PExecutaOpcao();
    void PHabilitaCampos();
    void PDesabilitaCampos();
    void PLimpaCampos();
    void PMostraDados();
    void PTestaPermissao();
    void PCopiaDadosTransportadora();
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtCancelarClick();
    void BtOkClick();
    void BtListagemClick(int tag);
    void btnVideoTreiClick();
    void PCicloPesquisa();  // F5 in "A", "E", "C" before a supplier is loaded

    // Field checks, each true when the field is acceptable.
    bool FValidaCodigo();
    bool FValidaNome();
    bool NomeFantasiaExit2();
    bool FValidaTipo();
    bool FValidaEndereco();
    bool FValidaNumero();
    bool FValidaBairro();
    bool FValidaEstado();
    bool FValidaCidade();
    bool FValidaCep();
    bool FValidaTipoPessoa();
    bool FValidaCgcCpf();
    bool FValidaInscEstadual();
    bool FValidaTipoFornecedor();
    bool FValidaEmail();
    bool FValidaContaContabil();
    bool FValidaContaCaixa();
    bool CodClienteExit2();
    bool FValidaRegime();
    bool FValidaContasFiliais();
    bool FValidaContatos();

    // Saving and deletion.
    bool MontaSqlFornece(const std::string& codigo, const std::string& cgccpf, const std::string& nomeFantasia);
    void PExcluiFornecedor();

    // Accounts per branch.
    void btListarContasClick();
    void btLimparContasClick();
    void btFecharContasClick();
    void PMostraContasFiliais();
    void PEnterContas();  // Enter in the accounts grid
    // History and credit.
    void PMostraHistorico();
    void PLimpaHistorico();
    void PCarregaFiliaisCredito();
    // The items of the current purchase order / inbound invoice ("Itens" sub-pages).
    void PMostraItensOC();
    void PMostraItensNF();
    void PCarregaCreditos();
    // Contacts and lines.
    void PCarregaContatos();
    void PExcluiContato();  // Delete in the contacts grid
    void PEnterContatos();  // Enter in the contacts grid
    void PCarregaLinhas();
    void PMostraLinhas();
    // Address and taxpayer lookups.
    void PAtualizaEndereco();
    bool FBuscaCepServico();
    void PBuscaCepLocal(const std::string& cep);
    void PProcuraEndereco();
    void PConsultaCNPJ();
    // Search and navigation.
    void BtPesqClick();
    void BtLocalizarClick();
    void PSelecionaPesquisa();
    void BtVoltarClick();
    void PesquisaClick();
    void BtAnteriorClick();
    void BtProximoClick();

    // The screens this one opens that live elsewhere; the program installs them, tests record.
    // Supplier types, customers (registry), search configuration (modal, true when saved).
    static std::function<void()>& AbreTiposFornecedor();
    static std::function<void()>& AbreCadastroClientes();
    static std::function<void(const std::string&)>& AbreConfPesquisa();
    // The customer search (modal); it leaves its answer in CodClientePesq / NomeClientePesq.
    static std::function<void()>& PesquisaCliente();

    // The calling program's number that hides the accounting and cash accounts.
    static constexpr int kProgramaSemContas = 28;

protected:
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool SobeLivre(QObject* obj) override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
    void Esquece() override;

private:
    // Back from another window: its lists are read again (see the constructor).
    void ReleListas();
    QMetaObject::Connection voltaDeRegistro_;
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> fornece_;  // the supplier read by MontaSqlFornece
    std::unique_ptr<plat::RowSet> qfornec_;  // the search
    std::unique_ptr<plat::qt::RowSetModel> modelo_;
    std::unique_ptr<plat::qt::GridHelper> grade_;
    std::unique_ptr<plat::qt::WheelFilter> roda_;  // the wheel as arrow keys while the screen lives
    std::string sqlPesquisa_, parametroPesquisa_;
    std::string recarrega_ = "N";
    std::string codNavega_;
    bool buscaNomeFantasia_ = false;
    bool consentimento_ = false;
    std::string amarracaoRecusada_;  // the number whose tie to its customer the clerk refused in this record
    std::string clienteRecusado_;    // the customer code and number whose tie the clerk refused in this record
    std::string digitosCgcCpf_;
    std::string clienteAmarrado_;  // a link the customer check accepted, written by the save
    bool primeiraPintura_ = true;
    bool ok_ = false;  // the "&Ok" chain is running
    bool OkComFoco() const;
    bool listaContasAberta_ = false;
    bool duplicadoAvisado_ = false;
    bool ieBrancaAvisada_ = false;   // a blank state registration is a warning, said once a record
    bool clientePesquisado_ = false;  // Enter on the empty customer opens the search once a record
    std::string estadoCidades_;
    std::vector<std::pair<std::string, int>> tributarios_;  // description, code

    // Builders of the pages (fcdforne.cpp, fcdforne_paginas.cpp).
    QWidget* MontaDados();
    QWidget* MontaHistorico();
    QWidget* MontaContatos();
    QWidget* MontaLinhas();
    void MontaPesquisa();
    void LigaSinais();
    void LigaListas();
    std::vector<std::pair<QComboBox*, QWidget*>> consultas_;  // lookup, its code field

    std::string Texto(QWidget* w) const;
    void SetTexto(QWidget* w, const std::string& t);
    std::string Paracad(const char* coluna);
    std::string Nivel() const;
    bool Offline();
    void CarregaCidades(const std::string& estado);
    bool PosicionaCidade(const std::string& codigo);
    bool PosicionaCidadePorNome(const std::string& estado, const std::string& nome);
    void CarregaTipos();
    void CarregaContas();
    void CarregaContasCaixa();
    void CarregaTributarios();
    void MascaraCgcCpf(const std::string& tipo, bool literais);
    std::string CgcCpfDigitos() const;
    void FocaDados(QWidget* w);
    void MostraEstado();
    void Volta();
    bool Grava();
    void GravaLinha(bool inclusao, const std::string& codigo);
    TLinhaTabela LinhaFornece(const std::string& codigo);
    void GravaContatosEm(const std::string& codigo);
    void GravaLinhasEm(const std::string& codigo);
    std::vector<cadforne::TContaFilial> ContasDaGrade() const;
    void ResetaContatos();
    void AjustaLinhasContatos();
    void MostraCampos(bool visiveis);
    void MostraPesquisa(bool visivel);
    void MostraVizinho(const std::string& codigo, bool anterior);
};

extern TFCdForne* FCdForne;
