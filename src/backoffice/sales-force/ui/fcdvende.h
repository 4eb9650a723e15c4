#pragma once
// "Cadastro de Vendedores": the salespeople (VENDEND) with their identity, address and contact
// checks, the network (types, supervisor chain, agents and their links, commission levels,
// supplier, goals), the ten routes, the work area and the branch, the search panel and the
// listing with its route filter. The registration pattern with its differences: the code is
// given by the save, the offline rule, F9 to the postal code, Esc on open lists. One instance
// (FCdVende), a child window of the main window, freed on close.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backoffice/registration/ui/cadastropadrao.h"
#include "backoffice/sales-force/vendedores.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;
class TNumEdit;
class TRadioGroupClique;
class TCheckBoxClique;
class TLookupBox;
struct TRecordVendedor;
namespace plat { class RowSet; }
namespace plat::qt { class MaskedEdit; }

class TFCdVende : public TFCadastroPadrao {
public:
    explicit TFCdVende(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFCdVende() override;

    QLineEdit*& CodVendedor = Codigo;
    QLineEdit*& Nome = Descricao;
    QLineEdit *Endereco, *Bairro, *Estado, *CodCidade, *Telefone, *EMail, *InscEst, *RG, *CodTipoPes, *CodSupervisor,
        *CodVendedorResponsavel, *LinksForcaVendaPrepostos, *CodFornec, *MostraFornec, *CodPraca, *CodEmpresa, *CodBarras,
        *Senha, *SenhaFarmPop;
    plat::qt::MaskedEdit *Cep, *HoraIni, *HoraFim, *CGCCPF;
    TNumEdit* Comissao;
    QComboBox *MostraTipoPes, *CBPrecoVendedor;
    TRadioGroupClique* TipoVendedor;
    TCheckBoxClique* Desativado;
    QCheckBox* MudaPrecoPDV;
    TLookupBox *MostraCidade, *MostraSupervisor, *MostraVendedorResponsavel, *MostraPraca, *MostraEmpresa;
    std::array<QLineEdit*, 10> CodRota{};      // slot 10 is the edit named "CodRota0"
    std::array<TLookupBox*, 10> MostraRota{};
    QGroupBox *GbRotas, *pnlNetworkMarketing;
    QSpinBox* Nivel;
    QPushButton *btnComissao, *btnImportar, *btMeta, *BtEtiqueta, *BtIncluiCidade, *BtIncluiPraca, *btnCep;
    QLabel *lblSenha, *lblSenhaFarmPop, *lblPreco, *lblLinks, *lblFornecedor, *lblSupervisor, *lblResponsavel;
    // The search panel.
    QWidget* PainelPesquisa;
    QWidget* PainelDados;
    QLineEdit *Vendedor, *CodPracaPesq;
    TRadioGroupClique* rgrTipoVend;
    QPushButton* btnPesquisar;
    QTableView* GridVendedor;

    const vendedores::TParametros& Parametros() const { return par_; }
    std::string MostraDesativados = "N";
    std::string CGCCPFCarregado;

    // 24.105
    void FormActivate() override;
    void HabilitaOpcao() override;
    void PExecutaOpcao() override;
    void PCamposEnabled() override;
    void PCamposNaoEnabled() override;
    void PCamposLimpa() override;
    void PMostraDados() override;
    void Voltacons() override;
    void PTestaPermissaoVendedor();
    void PExclui(bool semRetorno) override;
    bool CodigoExit2() override;
    bool DescricaoExit2() override;
    bool ComissaoExit2();
    void BtIncClick() override;
    void BtAltClick() override;
    void BtExcClick() override;
    void BtConsClick() override;
    void BtOkClick() override;
    void BtCancelarClick() override;
    // 24.106
    bool CGCCPFExit2();
    bool CodTipoPesExit2();
    bool InscEstExit2();
    bool EstadoExit2();
    bool CodCidadeExit2();
    bool CepExit2();
    bool BairroExit2();
    bool EMailExit2();
    bool HoraIniExit2();
    bool HoraFimExit2();
    bool CodBarrasExit2();
    void PBuscaCep();
    bool FBuscaCepWeb();
    void PBuscaCepLocal(const std::string& cep);
    void PMarcaObrigatorios(const std::string& extra = {});
    void CodTipoPesChange();
    void EstadoChange();
    // 24.107
    void TipoVendedorClick();
    void AjustaTipoVendedor(bool supervisor, bool editando);
    void PMostraRede(bool visivel);
    void PHabilitaRede(bool habilita);
    void PConfiguraPrepostos();
    void PCancelaNiveis();
    bool CodSupervisorExit2();
    bool CodVendedorResponsavelExit2();
    bool CodFornecExit2();
    void btnImportarClick();
    void btnComissaoClick();
    void btMetaClick();
    void DesativadoClick();
    // 24.108
    bool CodRotaExit2(QObject* controle);
    bool CodPracaExit2();
    bool CodEmpresaExit2();
    bool FAbreFiliais(const std::string& codigo = {});
    QLineEdit* FEditRota(QObject* controle) const;
    TLookupBox* FLookupRota(QObject* controle) const;
    void PRotasVisiveis();
    // 24.109
    void BtPesqClick() override;
    void btnPesquisarClick();
    bool CodPracaPesqExit2();
    void BtVoltarClick() override;
    void BtListaClick() override;
    void BtEtiquetaClick();
    void PGeraImpressao();
    void GradeEscolhe();
    plat::RowSet& Pesquisa() { return *pesquisa_; }

    // The screens it opens; tests and the program may replace them.
    static std::function<void(TFCdVende&, int niveis, const std::string& codigo)>& AbreNiveis();
    static std::function<void(TFCdVende&, const TRecordVendedor&)>& AbreComissaoMeta();
    static std::function<void(TFCdVende&)>& AbreMetaVendedor();
    // The route filter: the chosen route, "" for none or "CANCELA".
    static std::function<std::string(TFCdVende&)>& EscolheRota();
    static std::function<void()>& AbreEtiquetas();
    static std::function<std::string()>& PesquisaFornecedor();

protected:
    std::string MensagemVazia() const override { return "Não existem vendedores cadastrados!"; }
    std::string MensagemCodigoBranco() const override { return "Código não pode ficar em branco!"; }
    bool EmUso() override { return false; }
    std::string MensagemEmUso() const override { return {}; }
    std::string PerguntaExclusao() const override { return "Confirma a exclusão deste vendedor?"; }
    std::vector<QWidget*> Extras() const override;
    std::string TituloRelatorio() const override { return "Relatorio Vendedor"; }
    std::string CabecalhoRelatorio() const override { return {}; }
    void LinhaRelatorio(TPrintFast&) override {}
    bool TeclaEnter(QObject* obj) override;
    void TeclaEsc() override;
    bool SobeLivre(QObject* obj) override;
    bool TeclaPropria(QObject* obj, QKeyEvent* k) override;
    bool TeclaGrade(QObject* obj, QKeyEvent* k) override;
    bool eventFilter(QObject* obj, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void Esquece() override;

private:
    vendedores::TParametros par_;
    std::unique_ptr<plat::RowSet> pesquisa_;
    std::unique_ptr<plat::qt::RowSetModel> modeloPesquisa_;
    std::unique_ptr<plat::qt::GridHelper> gradePesquisa_;
    std::string niveisDe_;
    std::vector<vendedores::TNivel> niveisIniciais_;
    bool niveisGuardados_ = false;
    // The fields of a new inclusion as it starts: an Ok on them has nothing to save.
    std::optional<vendedores::TCamposVendedor> inclusaoIntocada_;
    bool telefonia_ = false;
    std::string ultimoTipo_;
    int tipoAnterior_ = -1;

    std::string T(QLineEdit* e) const;
    void SetT(QLineEdit* e, const std::string& s);
    bool Mostra(const vendedores::TResultado& r, QWidget* campo);
    void Aviso(QWidget* campo, const std::string& mensagem, bool limpa, const std::string& titulo = {});
    void Lista(TLookupBox* l, const std::string& sql, const std::vector<std::string>& valores = {});
    void CarregaListas();
    void CarregaCidades();
    void GuardaNiveis();
    void Regrava(const std::string& codigo);
    std::vector<QWidget*> Todos() const;
    vendedores::TCamposVendedor Campos() const;
    std::string Tipo() const;
    void HabilitaMetas();
    bool ClienteOffline();
    // The lists that drop open when entered.
    void AbreListaAoEntrar(QObject* obj, Qt::FocusReason motivo);
    // Set while the supplier code is being left, when the search may open on Enter.
    bool saindoFornec_ = false;
};

extern TFCdVende* FCdVende;
QWidget* AbreFCdVende();
// The customer screen's "Inclui Vendedor" and F2 openings, and the "Cadastros" menu entry.
class TMenuPrin;
void InstalaVendedores(TMenuPrin* menu);
