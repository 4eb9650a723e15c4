#pragma once
// TFrmDetalheTroca, "Detalhe da Troca": settles one item being exchanged: the quantity (never
// above what is available), the unit credit value (a changed one may need a release), the
// reason, the justification and, for serial- or batch-controlled products, which serials or how
// much of which batches come back. It writes nothing to the database.
#include <functional>
#include <memory>
#include <string>

#include <QDialog>

#include "platform/data/rowset.h"
#include "backoffice/exchanges/troca.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QWidget;
class TNumEdit;
namespace plat::qt {
class RowSetModel;
class GridHelper;
class LastKeyTracker;
} // namespace plat::qt

// What the caller passes and gets back.
struct TDetalheItem {
    // in
    std::string CodProd;
    double ValorUnitario = 0;
    double Disponivel = 0;
    std::string TipoPedido;  // kind of the origin order
    // in and out
    double Quantidade = 0;
    double ValorCredito = 0;
    std::string Motivo;  // reason number as text
    std::string Justificativa;
    // out
    std::string DescMotivo;
    std::string UsuarioAutorizacao;
};

// The batches and serials case adds the document and what was already chosen.
struct TDetalheComplemento {
    std::string IdTroca;
    int LinhaTroca = 0;
    std::string DoctoFiscal, TipoDoctoFiscal;
    int IdItem = 0;
    std::string NumSerie;
    bool ControlaLote = false, ControlaSerie = false;
    std::string Fracionado;
    std::string CodPedido, TipoPedido;
    // Already chosen in the entry screen: serial numbers, and batches with their quantities.
    std::vector<std::string> SeriesEscolhidas;
    std::vector<std::pair<std::string, double>> LotesEscolhidos;
    // out: on OK
    std::unique_ptr<TColTroca_item_complemento_serie> Series;
    std::unique_ptr<TColTroca_item_complemento_lote> Lotes;
};

// How the entry screen opens the three cases (the dialog by default); tests replace them.
std::function<void(TDetalheItem&)>& DetalheItemTroca();
std::function<bool(TDetalheItem&, TDetalheComplemento&)>& DetalheComplementoTroca();
std::function<bool(TDetalheItem&)>& MotivoItemTroca();

class TFrmDetalheTroca : public QDialog {
public:
    enum class Tipo { Item, Complemento, Motivo };
    TFrmDetalheTroca(Tipo tipo, QWidget* parent = nullptr);
    ~TFrmDetalheTroca() override;

    // Item without batches or serials: OK copies the dialog's values out; Cancel leaves quantity
    // and credit 0 and the texts empty.
    static void FDetalheItem(TDetalheItem& d);
    // Batches or serials: true with the list chosen on OK; false (nothing shown) when there is
    // nothing to choose.
    static bool FDetalheItemComplemento(TDetalheItem& d, TDetalheComplemento& c);
    // The reason of an item without a document; true on OK.
    static bool FMotivoItem(TDetalheItem& d);

    // Fills the controls from the data (before showing).
    void Prepara(const TDetalheItem& d);
    // Loads serials or batches; false (warned) when none is available.
    bool PCarregaSeries(const TDetalheComplemento& c);
    bool PCarregaLotes(const TDetalheComplemento& c);

    bool FValidaQuantidade();
    bool FValidaMotivo();
    bool FValidaValorCredito();
    bool FAutorizaCredito();
    void btnOkClick();
    void btnLimparClick();
    void edtJustificativaChange();
    void grdSeriesDblClick();
    void chkTodasSeriesClick();
    // The batch column left: checks the typed quantity of the current row.
    bool ValidaQtdeLote(double anterior);
    // What typing a value into the batch grid's "Qtde.Troca" does (row 0-based): a text that is
    // no number counts as 0 after a warning; then the batch's checks, which put the old value back.
    void EditaQtdeLote(int linha, const std::string& texto);

    TNumEdit* edtQtdeTroca;
    QLabel* lblLabelSaldo;
    QLabel* lblSaldo;
    TNumEdit* edtVlrUnitario;
    TNumEdit* edtVlrCredito;
    QLabel* lblVlrCredito;
    QPushButton* btnCasasDecimais;
    QLineEdit* edtCodMotivo;
    QComboBox* cmbMotivos;
    QPushButton* BtIncluiMotivo;
    QPlainTextEdit* edtJustificativa;
    QLabel* lblContador;
    QWidget* pnlComplem;
    QTabWidget* Complementos;
    QWidget* Series;
    QWidget* Lotes;
    QTableView* grdSeries;
    QCheckBox* chkTodasSeries;
    QTableView* grdLotes;
    QPushButton* btnOk;
    QPushButton* btnLimpar;
    QPushButton* btnSair;

    plat::RowSet cdsMotivos;
    plat::RowSet cdsSeries;  // MARCADOR, NUMSERIE
    plat::RowSet cdsLotes;   // CODLOTE, QTDEVENDIDA, QTDETROCA

    std::unique_ptr<TParamtrocas> Parametros;
    double Disponivel = 0;
    std::string CodProd;
    std::string Fracionado;
    std::string UsuarioAutorizacao;
    std::unique_ptr<TColTroca_item_complemento_serie> SeriesEscolhidas;
    std::unique_ptr<TColTroca_item_complemento_lote> LotesEscolhidos;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void carregaMotivos();
    void copiaPara(TDetalheItem& d) const;
    Tipo tipo_;
    double valorUnitario_ = 0;
    std::unique_ptr<plat::qt::RowSetModel> mSeries_, mLotes_;
    std::unique_ptr<plat::qt::GridHelper> gSeries_, gLotes_;
    plat::qt::LastKeyTracker* teclas_ = nullptr;
};
