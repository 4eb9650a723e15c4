#pragma once
// "Seleção para Listagem": the supplier selection, opened modally from the supplier register with
// its mode in Tag: 0 a listing ("Tabulado" text listing or "Total" print form), 1 the configured
// columns on screen, 2 labels ("Tabulado" text labels or "Personalizado" configured labels). One
// instance (FFiltroFo) while it is open. The queries, the listing grid and the text listing are
// pure code (namespace filtrofo) the screen drives.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/rowset.h"
#include "platform/report/report.h"
#include "platform/variant/variant.h"
#include "backoffice/selections/varcorel.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class TLookupBox;
class TPrintFast;
class TRadioGroupClique;
class TFDMPesquisa;
class TFListaFornece;
namespace plat::db {
class Connection;
}

namespace filtrofo {

// The filters as the screen holds them.
struct TFiltros {
    bool numerica = false;  // "&Numérica" order (else "&Alfabética")
    std::string codIni, codFim, nome1, nome2;
    std::string codTipo, estado, codCidade, pessoa, codLinha;
    bool ordemCep = false;  // "Selecionar / Ordem Impressão": "CEP"
};

// A query text with its bound parameters.
struct TConsulta {
    std::string sql;
    std::vector<std::pair<std::string, plat::Variant>> parametros;
};

// The listing query (every listing and the on-screen table).
TConsulta MontaSelecao(const TFiltros& f);
// The label query (mode 2): the product line takes no part.
TConsulta MontaSelecaoEtiqueta(const TFiltros& f);
// Opens the query into `rows`.
void Abre(plat::db::Connection& con, const TConsulta& c, plat::RowSet& rows);

// The register's tables the listing reads beside the selection: cities and supplier types.
struct TTabelasCadastro {
    plat::RowSet cidades;  // CIDADES
    plat::RowSet tipos;    // TIPOFOR
    plat::RowSet estados;  // ESTADOS
    void Carrega(plat::db::Connection& con);
    // By table name (the labels' looked-up tables); null for a table the register does not hold.
    plat::RowSet* Tabela(const std::string& nome);
};

// Fills the listing's rows (its columns built) from the selection rows: values of FORNECE and of
// CIDADES.CIDADE from the selection, CONTACT.DESCRICAO from the supplier's account in company
// `empresa`, other tables' values from the register's tables; totals of TotalCol "S" columns.
void PreencheGrade(TGradeConsulta& grade, plat::RowSet& selecao, TTabelasCadastro& tabelas,
                   plat::db::Connection& con, const std::string& empresa);

// The header line of the text listing and the start column of each listing column.
std::string MontaCabecalho(const std::vector<TColunaConsulta>& colunas, std::vector<int>& posicoes);

// The page header of the "Tabulado" listing: title, header lines, the column titles; the page is
// as wide as the titles.
void PreparaCabecalhoTabulado(TPrintFast& impressora, const TGradeConsulta& grade);
// The "Tabulado" listing of a filled grid (its rows without the empty last one) on a printer the
// caller has set up and configured; ends the page and finishes the report.
void ImprimeTabulado(TPrintFast& impressora, const TGradeConsulta& grade);

} // namespace filtrofo

class TFFiltroFo : public QDialog {
public:
    explicit TFFiltroFo(QWidget* parent = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFFiltroFo() override;

    // What the supplier register's "Lista&gem", "Se&leção" and "E&tiquetas" do: the selection
    // made when absent, its Tag set, shown modally.
    static void Executa(int tag, QWidget* dono, plat::db::Connection* conexao = nullptr);

    int Tag = 0;

    QTabWidget* PageControl;
    QWidget *TabSelecao, *TabVisualizacao;
    QGroupBox* GrupoSelecao;
    QLineEdit *CodForInic, *MostraFornec1, *CodForFim, *MostraFornec2, *CodTipo, *Estado, *CodCidade, *CodTipoPes,
        *edCodLinha, *CodEtiq;
    TLookupBox *MostraTipoFor, *MostraCidade, *MostraLinha, *MostraEtiq;
    QComboBox* MostraTipoPes;
    QGroupBox* FrameEtiqueta;
    QLabel *LbCodEtiq, *LbNomeEtiq;
    TRadioGroupClique *TipoOrdem, *TipoRelatorio, *SelOrdem;
    QPushButton *BtOk, *BtSair, *BtConfig, *BtImp, *btLimpar;
    QTableWidget *GridEtiq, *GridVendas, *GridTot, *GridAux;
    QLabel* StatusBar;  // panel 0: "Quantidade de Etiquetas: "

    // State.
    plat::RowSet& QueryFor() { return *queryFor_; }
    int QtdEtiquetas() const { return qtdEtiquetas_; }
    bool ColunasConfiguradas() const { return colunasConfiguradas_; }
    TTabelaVarCorel& VarCorel() { return *varCorel_; }
    plat::db::Connection& Conexao() const { return con_; }
    const TGradeConsulta& Consulta() const { return consulta_; }
    filtrofo::TFiltros Filtros() const;

    // Handlers.
    void FormShow();
    void TipoOrdemClick();
    void TipoRelatorioClick();
    bool CodForInicExit();
    bool CodForFimExit();
    bool CodTipoExit();
    bool EstadoExit();
    bool CodCidadeExit();
    bool CodTipoPesExit();
    bool edCodLinhaExit();
    bool CodEtiqExit();
    void BtOkClick();
    void BtImpClick();
    void btLimparClick();
    void BtConfigClick();
    void PLimpaTela();
    void PMontaSelecao();
    bool PMontaSelecaoEtiqueta();
    void PPreencheGradeEtiqueta();
    void PMostraConsulta();
    void PImprimeTabulado();
    void PImprimeTotal();
    void VoltaAosFiltros();
    void PImprimeEtiquetas();
    void PEtiquetaPersonalizada();
    // Label grid editing (rows from 1).
    void AlternaMarca(int linha);
    void EnterGradeEtiqueta();
    void DeleteGradeEtiqueta();

    // The print prompt ("V", "I" or "C"); replaceable for tests and the demo.
    static std::function<std::string()>& PerguntaImpressao();
    // The configured labels' sheets: the label preview (maximised, centimetre rulers), which
    // prints them; tests record.
    static std::function<void(const plat::report::DisplayList&)>& SaidaEtiquetas();
    // The supplier search (modal); it leaves its answer in CodFornecSelecionado.
    static std::function<void(QWidget*)>& PesquisaFornecedor();
    // The "Total" print form's output ("V" preview, "I" print); tests record.
    static std::function<void(TFListaFornece&, const std::string&)>& SaidaTotal();
    // The column and layout screens (modal); replaceable for tests.
    static std::function<void(TFFiltroFo&)>& AbreConfigVendas();
    static std::function<void(TFFiltroFo&, const std::string& codEtiq)>& AbreConfigEtiquetas();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    plat::db::Connection& con_;
    std::unique_ptr<plat::RowSet> queryFor_;
    std::unique_ptr<TTabelaVarCorel> varCorel_;
    std::unique_ptr<TFDMPesquisa> dmPesquisa_;
    filtrofo::TTabelasCadastro tabelas_;
    std::vector<std::pair<std::string, std::string>> estados_;
    std::string filtroCidades_;
    TGradeConsulta consulta_;
    int qtdEtiquetas_ = 0;
    bool colunasConfiguradas_ = false;
    int ultimaTecla_ = 0;
    std::unique_ptr<TFListaFornece> listaFornece_;
    bool validando_ = false;
    bool enterNaTroca_ = false;
    bool saidaComEnter_ = false;  // the check running is that of a field left with Enter
    bool limpo_ = false;  // the listing columns' choice undone on the way out  // the focus is moving on an Enter

    bool Personalizado() const;
    bool Numerica() const;
    std::string Texto(QLineEdit* e) const;
    void SetTexto(QLineEdit* e, const std::string& t);
    void Foca(QWidget* w);
    bool Enter() const;
    void CarregaCidades();
    void MostraStatus();
    void AjustaModo();
    bool BuscaFornecedor(QLineEdit* codigo, QLineEdit* nome);
    bool ValidaCampo(QWidget* w);
    void LimpaLinhaEtiqueta(int linha);
};

extern TFFiltroFo* FFiltroFo;
