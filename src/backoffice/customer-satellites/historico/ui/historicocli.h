#pragma once
// TFHistoricoCli: the customer history frame the customer registry and the customer search host.
// Sixteen read-only tabs, each filled again whenever it is shown; the figures come from
// THistoricoDados (../historicodados.h), the neighbouring screens through VizinhosHistorico().
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QColor>

#include "search-print/search/ui/historicocli.h"
#include "backoffice/customer-satellites/historico/historicodados.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QDialog;
class TClienteNegativadoSPCSerasa;

namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}
namespace plat::qt {
struct GridColumn;
class GridHelper;
class MaskedEdit;
class RowSetModel;
} // namespace plat::qt

// Process-wide switches of the shared routines: service orders and the credit-bureau listing.
// Nothing in the program turns them on.
extern bool UsaOrdemServico;
extern bool UsaNegativacaoSPCSerasa;

class TFHistoricoCli : public TQuadroHistoricoCli {
public:
    // Reads on `conexao`, or on the program's attachment (cnMirvano).
    explicit TFHistoricoCli(QWidget* owner = nullptr, plat::db::Connection* conexao = nullptr);
    ~TFHistoricoCli() override;

    bool PodeLiquidar = false;
    QColor CorPedidoFaturado, CorPedidoNaoFaturado;
    std::string OrdemCheques;
    bool OrdemMultipla = false;

    THistoricoDados& Dados() { return *dados_; }

    // ---- the frame's operations
    void PInicializa() override;
    void PMostraObservacao() override;
    virtual void PCriaFormAnotacoes();
    virtual void PMostraAnotacoes(const std::string& codEmpresa, const std::string& codCliente,
                                  const std::string& codDocto, const std::string& tipoDocto);
    void PMontaHistorico() override;
    virtual void PMontaVencimentos();
    virtual void PMontaMovimentos();
    virtual void PMontaVendas();
    virtual void PMontaOrcamentos();
    virtual void PMontaNotasFiscais();
    void FHistoricoCliChange() override;
    void MostraAbaHistorico() override;
    void AtualizaAtrasos() override { btAtrasosClick(); }
    void PreparaAbasCadastro(bool ocultaOito) override;
    void PMostraFotos();
    void PCarregaImagem();
    void PMontaResumoCheques(const std::string& codCliente);
    void PLimpaResumoCheques();
    void PMontaCheques();
    void POrdenaCheques(const std::string& coluna);
    bool FColunaOrdenada(const std::string& coluna) const;
    void PageCreditoShow();
    void cmbFiliaisChange();
    void TrocasShow();
    void PMontaEmprestimos();
    void PMontaCartaoConvenio();
    void PMontaOrdensServico();
    void PMontaServicosOS();
    void PMontaPecasOS();
    void PMontaDepositos();
    void PMontaDinheiro();
    void PEfetuaLiquidacao();
    void AplicaCores();

    // ---- handlers
    void btAtrasosClick();
    void rgpPedidoOrcamentoClick();
    void MediaGeralClick(bool tresMeses);
    void BtConfigClick();
    void GridVencCliDblClick();
    void GridMovClienteDblClick();
    void ExibirAnotacoesClick();
    void PopAnotacoesPopup();
    void ReimprimirDanfeNFeClick();
    void ReimprimirDanfeNFSeClick();
    void ReenviarEmailClick();
    void GridOrcamentoDblClick();
    void GridCabecDblClick();
    void BtAnteriorClick();
    void BtProximoClick();
    void DataIniExit();
    void DataFimExit();

    // ---- controls
    QLabel* PNomeCliente;
    QPlainTextEdit* MAnotacoes;
    QTabWidget* PageHistorico;
    QWidget *FichaHistorico, *FichaVencimentos, *FichaMovimentos, *FichaVendas, *FichaOrcamento, *FichaChegues,
        *PageCredito, *Trocas, *FichaNf, *PageObs, *PageFotos, *PageEmprestimo, *PageCartConv, *PageOS,
        *pgDepositos, *pgMovDinheiro;
    // Histórico
    QLineEdit *Dt_PriCompra, *PedidoPriCompra, *ValorPriCompra, *Dt_UltCompra, *PedidoUltCompra, *ValorUltCompra,
        *Dt_MaiorCompra, *PedidoMaiorCompra, *ValorMaiorCompra, *TotalGeralCompras, *TotalDePedidos,
        *MediaDeCompra, *MediaMensal, *MediaDeAtrasos, *MaiorAtraso, *DocMaiorAtraso, *EdProtestoQtde,
        *EdProtestoVlr, *EdCartorioQtde, *EdCartorioVlr, *EdQtdeChDevolvidos, *EdVlrChDevolvidos,
        *EdQtdeChEmAberto, *EdVlrChEmAberto, *EdQtdeChBaixados, *EdVlrChBaixados, *EdQtdeChNBaixados,
        *EdVlrChNBaixados, *EdQtdeChJBaixados, *EdVlrChJBaixados;
    QLabel *lbMediaMensal, *lblAguarde;
    QGroupBox* rgpPedidoOrcamento;
    QRadioButton *rbPedido, *rbOrcamento;
    QPushButton* btAtrasos;
    QAction *UsaMediaGeral, *UsaMedia3Meses;
    // Vencimentos
    QTableWidget* GridVencCli;
    QLabel *LabelTotalGeral, *TotalGeralJuros, *lblTotalVencidos, *lblTotalVencidosJuros;
    QRadioButton *rbDocumento, *rbTipoDocumento, *rbEmissao, *rbVencimento;
    QMenu* PopAnotacoes;
    QAction *ExibirAnotacoes, *EfetuarLiquidacao, *ReimprimirDanfeNFe, *ReimprimirDanfeNFSe, *ReenviarEmail;
    // Movimentos
    QTableWidget* GridMovCliente;
    // Vendas
    QTableView* DBGridVendas;
    QLabel *LbTotVendidoFat, *LbTotVendido, *lblProcessando;
    QPushButton* BtConfig;
    // Orçamentos
    QTabWidget* PageOrcamentos;
    QTableView *GridOrcamento, *GirdItens;
    QLineEdit *CodOrc, *QuantTotal, *VlrTotal;
    QCheckBox* ckListarBaixados;
    QLabel *lbLegendaCor, *lbLegendaTexto;
    // Cheques
    QTabWidget* PageCheques;
    QWidget *tsAmbos, *tsBaixados, *tsNBaixados, *tsDevolvidos;
    QTableView *DBGridAmbos, *DBGridBaixados, *DBGridNBaixados, *DBGridDevolvidos;
    QLabel *VlrTotalCheques, *LblQtdeCheques, *lblPrazoMedio, *lbLegendaDescontados, *lbLegendaDescontadosCor;
    // Crédito
    QTableView* GridCredito;
    QLineEdit *CredGer, *CredApv, *CredDis;
    QComboBox* cmbFiliais;
    // Trocas
    QTableView* GridTrocas;
    // NF's
    QTabWidget* PageNotas;
    QTableView *GridCabec, *GridItens;
    QCheckBox* ckCanceladas;
    // Observação, Fotos
    QPlainTextEdit* MemoObs;
    QLabel* Foto;
    QPushButton *BtAnterior, *BtProximo;
    // Empréstimo
    QTableView* GridEmprestimo;
    plat::qt::MaskedEdit *DataIni, *DataFim;
    QPushButton* BtPesquisar;
    QRadioButton *rbTipoEmprestimo, *rbTipoDevolucao, *rbTipoTodos;
    // Cartão/Convênio, O.S's, Depósitos, Dinheiro
    QTableView *GridCartConv, *GridOs, *GridServicos, *GridPecas, *dbgDepositos, *dbgMovDinheiro;
    QTabWidget* PageItensOS;
    QCheckBox *ckOsCanceladas, *ckOrcVencidos;

    // The credit-bureau panel on the summary tab, while the switch is on.
    TClienteNegativadoSPCSerasa* PainelNegativacao() const;

    // The last annotations window (tests read it; it is made anew at each use).
    QDialog* FormAnotacoes = nullptr;
    // Shows the annotations window modally; tests replace it to read it without blocking.
    std::function<void(QDialog&)> MostraJanela;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Grade;
    plat::db::Connection& con_;
    std::unique_ptr<THistoricoDados> dados_;
    std::unique_ptr<plat::RowSet> vendas_, orcamentos_, itensOrc_, notas_, itensNota_, cheques_, creditos_, trocas_,
        emprestimos_, cartConv_, os_, servicosOs_, pecasOs_, depositos_, dinheiro_;
    std::vector<std::unique_ptr<Grade>> grades_;
    std::unique_ptr<plat::RowSet> fotos_;
    bool notasAbertas_ = false;
    bool temColunasCheque_ = true;
    bool sondouCheques_ = false;
    int abaTab_ = -1;

    void MontaControles();
    Grade& Liga(QTableView* view, plat::RowSet& linhas, std::vector<plat::qt::GridColumn> colunas,
                bool ordenavel = false);
    void Recarrega(QTableView* view);
    void LimpaResumo();
    void ContextoMenu(QWidget* grade, const QPoint& pos);
    bool AbaVencimentosAtiva() const;
    bool AbaNotasAtiva() const;
    bool LocalizaNota(const std::string& numero, const std::string& serie);
    // The notes of the due-date row of the kind ("" for any); false, after `naoNota` or the warning
    // for a document of type "NF", when the row came from no note of the logged branch.
    bool NotasDoVencimento(int linha, const std::string& tipo, const char* naoNota,
                           std::vector<THistoricoDados::TNotaEncontrada>& lista, std::string& serie,
                           std::string& numero);
    // The current note's branch in `empresa`; false, after `aviso`, when it is another branch's.
    bool NotaDaFilialLogada(const char* aviso, std::string& empresa);
    // The DANFE of the notes tab's current note, printed or e-mailed, and the screen let go.
    void DanfeDaNotaAtual(bool email);
    void PreparaNegativacao();
};
