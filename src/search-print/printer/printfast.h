#pragma once
// The text printer: listings laid out as fixed-column text, one line at a time, delivered to a
// printer port, a thermal printer, the preview or a Windows printer.
//
// A report: set Preview, PageHeader, HeaderData and PageWidth; ConfiguraImpressora (settings
// and inicializa); imprime for every piece; novaPagina; finaliza. The output state is one for
// the process: one text report at a time.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search-print/printer/filepage.h"

class TPrintFast;

enum TPrinterName {
    pfPadraoIBM, pfDeskjet500, pfDeskjet600, pfRima, pfEpson9pinos, pfEmiliaPS, pfEpsonStylusC2,
    pfCanonBJC4000, pfEpson24pinos, pfBematech
};
// "pfEpson9pinos" and so on; false for any other name.
bool PrinterNamePorNome(const std::string& nome, TPrinterName& modelo);
std::string NomePrinterName(TPrinterName modelo);

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;
// "[fsBold,fsItalic]", "[]" for none; reading ignores unknown names.
std::string EstiloFonteTexto(TFontStyles estilo);
TFontStyles EstiloFonteDeTexto(const std::string& texto);

enum class TPrinterOrientation { poPortrait, poLandscape };

struct TFonte {
    std::string Name = "Courier New";
    int Size = 10;
    TFontStyles Style = 0;
};

class THeaderData {
public:
    int FirstPage = 1;
    bool PrintDateTime = true;
    bool PrintPageNumber = true;
    std::string Title1, Title2, Title3, Title4;
    std::string Right2, Left2, Right3, Left3, Right4, Left4;
    std::string ColHeader1, ColHeader2, ColHeader3;
};

class TPrintWin {
public:
    bool PrintForWindows = false;
    TFonte Font;
    short LineSpace = 20;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
};

// What the printer hands the preview when a report ends.
struct TEntregaPreview {
    std::string arquivoImpressao;
    TFonte fonte;
    int qtLinhasImpressora = 60;  // for the preview's own text printer
    bool visaoWindows = false;
    short espacoLinhas = 20;
    TPrinterOrientation orientacao = TPrinterOrientation::poPortrait;
    int linhasPorPagina = 60;
    int larguraPagina = 80;
    // Graphic mode.
    bool paisagem = false;
    int tamFonte = 0;
    std::string nomeFonte;
    TFontStyles estiloFonte = 0;
    std::string dados;  // the report's variables
    int totalLinhas = 0;
    double margemSuperior = 0;
    bool semDados = false;
};

// The preview form as the printer sees it. The default keeps the text in memory and shows
// nothing (console programs, tests); the program installs the real form.
class TPreviewImpressao {
public:
    virtual ~TPreviewImpressao() = default;
    virtual void SetUtilizarFastReport(bool v) { utilizarFastReport_ = v; }
    bool UtilizarFastReport() const { return utilizarFastReport_; }
    virtual void SetPortaImpressora(const std::string& porta) { porta_ = porta; }
    const std::string& PortaImpressora() const { return porta_; }

    virtual void AdicionaLinha(const std::string& linha) { texto_ += linha; texto_ += "\r\n"; }
    virtual void AdicionaTexto(const std::string& texto) { texto_ += texto; }
    virtual void LimpaTexto() { texto_.clear(); }
    virtual std::string Texto() const { return texto_; }

    virtual void Entrega(const TEntregaPreview& e) { entrega_ = e; }
    const TEntregaPreview& Entregue() const { return entrega_; }
    // Shows the form modally; returns when it closes.
    virtual void ExecutaModal() {
        if (carregando_ && carregador_) carregador_();
    }
    // Loading a saved page file into the form.
    virtual void SetCarregando(bool v) { carregando_ = v; }
    virtual void ZeraStatus() {}
    virtual void AguardaStatus() {}
    virtual void ConcluiStatus() { concluido_ = true; }
    virtual void PaginaStatus(int pagina, int total) { (void)pagina; (void)total; }
    // Wires the page loop that the form runs once it is on screen.
    virtual void SetCarregador(std::function<void()> carregador) { carregador_ = std::move(carregador); }
    bool Concluido() const { return concluido_; }

protected:
    bool utilizarFastReport_ = false;
    bool carregando_ = false;
    bool concluido_ = false;
    std::string porta_;
    std::string texto_;
    TEntregaPreview entrega_;
    std::function<void()> carregador_;
};

// A report printed through the page report (Windows printing without preview).
struct TTrabalhoWindows {
    std::string texto;
    int linhasPorPagina = 60;
    int larguraPagina = 80;
    int tamFonte = 0;
    std::string nomeFonte;
    TFontStyles estiloFonte = 0;
    bool paisagem = false;
};

class TPrintFast {
public:
    using TNewPageEvent = std::function<void(TPrintFast& sender, int& newPage)>;
    using TFabricaPreview = std::function<std::unique_ptr<TPreviewImpressao>(TPrintFast& dono)>;
    using TImpressaoWindows = std::function<void(const TTrabalhoWindows&)>;

    TPrintFast();
    ~TPrintFast();
    TPrintFast(const TPrintFast&) = delete;
    TPrintFast& operator=(const TPrintFast&) = delete;

    // Published properties.
    TNewPageEvent OnBeforeNewPage;
    bool GetPageHeader() const { return pageHeader_; }
    void SetPageHeader(bool v) { pageHeader_ = v; }
    int PageNumber = 0;
    int LineNumber = 0;
    TPrinterName PrinterName = pfEpson9pinos;
    THeaderData& GetHeaderData() { return HeaderData; }
    THeaderData HeaderData;
    bool GetPreview() const { return preview_; }
    void SetPreview(bool v) { preview_ = v; }
    bool ForcarGuardarConteudo = false;
    bool UtilizarFastReport = false;
    bool GerarRelatorioMemoria = false;
    int QtLines = 60;
    int LinesHeader = 0;
    int LinesFooter = 0;
    int PageWidth = 80;
    std::string PrinterPort;
    // The printout's name where it prints no title line: a failure names it.
    std::string NomeRelatorio;
    unsigned char PRow() const { return static_cast<unsigned char>(LineNumber & 0xFF); }
    unsigned char PCol() const { return static_cast<unsigned char>(pcol_ & 0xFF); }
    TPrintWin Windows;
    bool PrinterTermic = false;
    bool Paisagem = false;
    int Zoom = 0;
    double MargemSuperior = 0;

    // Public properties.
    std::string Paginas;
    bool TodasPaginas = true;
    std::string ArquivoPaginas;
    bool ImprimeArquivo = false;
    std::string Sistema, OpcaoMenu, ConfigLocal;
    int TamFonteWin = 0;
    std::string NomeFonte;
    TFontStyles EstiloFonte = 0;
    std::vector<std::string> Conteudo;

    bool inicializa();
    // The last inicializa found no printer for its port (none configured): it said so, and where
    // to set one, in a box of its own; the callers add no box of theirs.
    bool SemImpressoraConfigurada() const { return semImpressora_; }
    // The box's text for a port (empty: the report has none and there is no default).
    static std::string MensagemSemImpressora(const std::string& porta);
    // What a text printer was sent, read back (a port mapped to a file): its accented letters from
    // the printer's code page back to Windows-1252.
    static std::string TextoDaImpressora(const std::string& bytes);
    void imprime(const std::string& escape, const std::string& texto, int coluna, bool fimLinha);
    void novaPagina();
    void imprimeCabecalho();
    void antesNovaPagina();
    void finaliza();
    void imprimeSelecao();
    void imprimePaginasArquivo();
    void imprimePorta(const std::string& arquivo);

    std::string formataNumero(const std::string& mascara, double valor) const;
    std::string ReplicaCaractere(char c, int n) const;
    void impressoraPadrao();
    void setPaginas(const std::string& texto);
    bool paginaSelecionada(int pagina) const;
    bool paginaNaLista(int pagina) const;
    void setTodasPaginas(bool v) { TodasPaginas = v; }
    void setImprimeArquivo(bool v) { ImprimeArquivo = v; }
    void setArquivoPaginas(const std::string& nome);

    void carregaControles();
    void enviaControle(const std::string& sequencia);
    std::string converteAcentos(const std::string& texto) const;
    void carregaTabelaAcentos();
    // Text already in the printer's code page (a print file sent again) goes out unchanged until
    // the table is loaded again.
    void descarregaTabelaAcentos();

    // The process-wide state, read by the preview, the settings loader and tests.
    static const std::array<std::string, 14>& Controles();
    static std::string Controle(int indice) { return Controles()[static_cast<size_t>(indice)]; }
    static bool VisaoWindows();
    static void SetVisaoWindows(bool v);
    static std::string ArquivoImpressao();
    static std::string PortaEmUso();
    // The current page store and preview while a report is in progress.
    static TFilePage* PaginaAtual();
    TPreviewImpressao* Preview() { return previewForm_.get(); }

    // The program installs the real preview form and the page report; tests install doubles.
    // Each returns the one it replaces.
    static TFabricaPreview InstalaFabricaPreview(TFabricaPreview fabrica);
    static TImpressaoWindows InstalaImpressaoWindows(TImpressaoWindows impressao);

private:
    bool semImpressora_ = false;
    bool pageHeader_ = true;
    bool preview_ = false;
    int pcol_ = 0;
    bool dentroEvento_ = false;
    bool imprimindoArquivo_ = false;
    bool carregadorAtivo_ = false;
    std::vector<std::pair<char, char>> tabelaAcentos_;
    std::array<unsigned char, 256> traducao_{};  // the pairs as a byte map, first pair winning
    std::unique_ptr<TPreviewImpressao> previewForm_;
    void Escreve(const std::string& bytes, bool fimLinha);
    void ImprimeLinhaCabecalho(const std::string& esquerda, const std::string& titulo,
                               const std::string& direita);
};

// The character repeated `n` times; empty for a count below 1 (what the member does, for callers
// without a printer).
std::string ReplicaCaractere(char c, int n);
