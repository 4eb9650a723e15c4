#pragma once
// The print preview ("Visualização de Impressão"): the report as fixed-pitch text with an
// optional page view (text mode), or laid out by the graphic template (graphic mode), on one
// form. Closing it can store the font and zoom for the report's key in RELATORP.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/report/report.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/relatoriotexto.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTreeWidget;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QToolButton;

// A page of a display list at a zoom; the page view of both modes.
class TVisaoPagina : public QWidget {
public:
    explicit TVisaoPagina(QWidget* parent = nullptr);
    void SetLista(const plat::report::DisplayList* lista);
    int Pagina() const { return pagina_; }  // 0-based
    int Paginas() const { return lista_ ? lista_->PageCount() : 0; }
    void SetPagina(int pagina);
    double Zoom() const { return zoom_; }  // 1 = 100%
    void SetZoom(double zoom);
    // The zoom at which the page fills the width (or the whole of) the given area.
    double ZoomLargura(int largura) const;
    double ZoomPaginaInteira(QSize area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const plat::report::DisplayList* lista_ = nullptr;
    int pagina_ = 0;
    double zoom_ = 1;
    QSize Tamanho() const;
};

class TPFPreview : public QDialog, public TPreviewImpressao {
public:
    explicit TPFPreview(TPrintFast& dono, QWidget* parent = nullptr);
    ~TPFPreview() override;

    // What the text printer asks of the form.
    void AdicionaTexto(const std::string& texto) override;
    void Entrega(const TEntregaPreview& e) override;
    void ExecutaModal() override;
    void ZeraStatus() override;
    void AguardaStatus() override;
    void ConcluiStatus() override;
    void PaginaStatus(int pagina, int total) override;

    // Controls (object names as the fields).
    QWidget* Panel1;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton13;
    QLabel* lblCancelamento;
    QCheckBox* CheckBox1;
    QWidget* PanWindows;
    QToolButton *SpeedButton6, *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton10, *SpeedButton11,
        *SpeedButton12;
    QSpinBox* Zoom;
    QSpinBox* Fonte;
    QLabel* PanStatus;
    QPlainTextEdit* RichEdit1;
    QPlainTextEdit* RichEdit2;
    QWidget* CoolBar1;
    QLabel* StatusBar1;
    QProgressBar* ProgressBar1;
    QScrollArea* areaPagina;
    TVisaoPagina* QRPreview1;
    std::unique_ptr<TPrintFast> PrintFast1;
    // Graphic mode.
    QToolBar* ToolBar;
    QToolButton *PrintB, *ExportB, *WordB, *PdfB, *ZoomPlusB, *ZoomMinusB, *FirstB, *PriorB, *NextB, *LastB, *CancelB;
    QToolButton *OpenB, *SaveB, *FindB, *FullScreenBtn, *OutlineB, *ThumbB, *PageSettingsB, *EmailB;
    // Template editing: there is no designer for the stored template, so both buttons stay
    // disabled and hidden, as the form starts them.
    QToolButton *DesignerB, *btAlterarRelatorio;
    QMenu* HiddenMenu;  // "Show template", under the designer button's right click
    QMenu* RightMenu;
    QAction *ExpandAll, *CollapseAll;
    QTreeWidget* Outline;   // the prepared report and its pages
    QListWidget* Thumbs;    // a miniature of every page
    QComboBox* ZoomCB;
    QLineEdit* PageE;
    QLabel* lblTamFonte;
    QSpinBox* speTamFonte;
    QCheckBox* CheckBox2;
    QLabel* StatusBar;
    QMenu* ExportPopup;
    QScrollArea* areaGrafico;
    TVisaoPagina* visaoGrafica;

    // Handlers, reachable by tests.
    void FormShow();
    void FormActivate();
    void AplicaVisao();
    void CheckBox1Click(bool doCheckBox2 = false);
    void SpeedButton1Click();
    void SpeedButton2Click();
    // The printer set-up of both views: the chosen printer (or ".pdf" file) is kept for the prints
    // of this preview; cancelling keeps the one before.
    void SpeedButton3Click();
    const std::string& ImpressoraEscolhida() const { return impressora_; }
    // The set-up dialog (the system's print dialog; tests replace it): the current choice in, the
    // new one out, nothing when cancelled.
    using TEscolheImpressora = std::function<std::optional<std::string>(const std::string& atual, QWidget* pai)>;
    static TEscolheImpressora& EscolheImpressora();
    // Graphic mode: prints the laid-out pages on the chosen printer.
    void PrintBClick();
    // Saves the whole report text; the save button asks the name first.
    void SalvaArquivoTexto(const std::string& arquivo);
    // Finds the text after the selection, not case-sensitive; "Texto não encontrado!" otherwise.
    bool FindDialog1Find(const std::string& texto);
    void IrPagina(int pagina);  // 0-based, limited to the pages
    void ZoomChange();
    void FonteChange();
    // Graphic mode: the exports ("PDF", "BMP", "JPEG", "RTF", "TXT"); nothing without data.
    bool Exporta(const std::string& tipo, const std::string& arquivo);
    void speTamFonteChange();
    // Graphic mode: the prepared report saved to / loaded from a file of the report layer's own
    // format; nothing to save without pages; a file that is not one is refused with its cause.
    bool SalvaPreparado(const std::string& arquivo);
    bool CarregaPreparado(const std::string& arquivo);
    // Graphic mode: the next text of the pages holding `texto` (not case-sensitive), from the page
    // on view, after the last one found; "Texto não encontrado!" when there is none.
    bool ProcuraGrafico(const std::string& texto);
    // Full screen: the toolbar and status bar hidden and the window maximised, or all restored.
    void FullScreenBtnClick();
    bool TelaCheia() const { return telaCheia_; }
    // The outline and the thumbnails, shown while their buttons are down.
    void OutlineBClick();
    void ThumbBClick();
    void ExpandAllClick();
    void CollapseAllClick();
    // The graphic view's pop-up menu: "Expand all" and "Collapse all", then a copy of every tool
    // bar button on view that has a hint (its menu too), enabled as the button is.
    void PreparaRightMenu();
    // The page set-up: orientation and the top and left margins. Once chosen it is applied to
    // every page of every new preparation (a font change lays the pages out again with it).
    struct TConfigPagina {
        bool paisagem = false;
        double larguraPapel = 210, alturaPapel = 297;  // mm, the sheet upright
        double margemSuperior = 10, margemEsquerda = 10, margemDireita = 0, margemInferior = 0;  // mm
    };
    using TConfiguraPagina = std::function<bool(TConfigPagina& config, QWidget* pai)>;
    static TConfiguraPagina& ConfiguraPagina();  // the system's page set-up dialog; tests replace it
    void PageSettingsBClick();
    const std::optional<TConfigPagina>& ConfigPagina() const { return configPagina_; }
    // E-mail: the pages as a PDF attachment handed to the program's e-mail form (the one the NF-e
    // e-mail uses), installed at start-up; the button shows only when one is installed. The
    // attachment is removed after the form closes. Nothing without data.
    using TEnviaEmail = std::function<void(const std::string& anexo, const std::string& assunto)>;
    static TEnviaEmail& EnviaEmail();
    bool EmailBClick();
    void ZoomCBClick();
    bool Carregando() const { return carregando_ && !concluido_; }
    const TRPFQReport* RelatorioPagina() const { return relatorio_.get(); }
    const plat::report::DisplayList& ListaGrafica() const { return grafico_; }
    int TamanhoGrafico() const { return tamanhoGrafico_; }

    // Engine texts of the graphic view.
    static std::string TextoMotor(int numero);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    TPrintFast& dono_;
    std::unique_ptr<TRPFQReport> relatorio_;
    plat::report::DisplayList grafico_;
    int tamanhoGrafico_ = 5;
    bool mostrado_ = false;
    // The pages follow the width of their area until the clerk chooses a zoom.
    bool zoomNaLargura_ = false;
    void AjustaZoomNaLargura();
    bool FormCloseQuery();
    void FormClose();
    void PreparaGrafico();
    void AtualizaStatusPagina();
    void SincronizaTexto();
    bool textoSincronizado_ = false;
    std::string impressora_;
    QWidget* corpoGrafico_ = nullptr;
    std::optional<TConfigPagina> configPagina_;
    bool telaCheia_ = false;
    Qt::WindowStates estadoAntesTelaCheia_;
    std::string procurado_;
    int achadoPagina_ = -1;
    size_t achadoItem_ = 0;
    void AtualizaPaineisGraficos();
};
