#pragma once
// A page canvas in centimetres with the operations of a report engine's print event: a current
// font and position, new lines, texts printed left, centred or right at an x, bold and italic, new
// pages and bar codes. Every call lands in the display list with its coordinates (millimetres,
// as the list keeps them), so tests read exactly what a label sheet draws and the Qt side paints
// the same list on a preview, a printer or a PDF. No Qt here.
//
// The page is A4 portrait with margins of 1.0 cm: a new line goes back to the left margin.
// The font name "Monospaced" is painted with DejaVu Sans Mono.
#include <string>

#include "platform/report/report.h"

namespace plat::report {

// The one line height of every backend: the recording here and the painting (cm for `pontos`).
double AlturaLinhaCm(double pontos);
// The family a font name is painted with ("Monospaced" -> "DejaVu Sans Mono").
std::string FamiliaFonte(const std::string& nome);

// Bar-code models of the label layouts.
enum class ModeloBarras { Ean = 0, Code128 = 1 };

class TCanvasCm {
public:
    explicit TCanvasCm(double larguraCm = 21.0, double alturaCm = 29.7, double margemCm = 1.0);

    void SetFont(const std::string& nome, double pontos);
    void SetBold(bool b) { fonte_.bold = b; }
    void SetItalic(bool i) { fonte_.italic = i; }
    void GotoXY(double xCm, double yCm);
    // Down by the current font's line height, back to the left margin.
    void NewLine();
    void PrintLeft(const std::string& texto, double xCm);
    void PrintCenter(const std::string& texto, double xCm);
    void PrintRight(const std::string& texto, double xCm);
    // The texts printed from now on are drawn only inside the strip from `leftCm`, `larguraCm`
    // wide (the label they belong to); a width of 0 lets them run to the page's edge.
    void LimitaTextos(double leftCm, double larguraCm);
    void NewPage();
    // The bars of `texto` with their top-left corner at (left, top), `alturaCm` high, narrow
    // module `larguraBarraCm`, the human-readable text under them. A text the model cannot encode
    // draws no bars and is printed as text at the corner. Answers whether bars were drawn.
    bool Barcode(ModeloBarras modelo, double leftCm, double topCm, double alturaCm, double larguraBarraCm,
                 const std::string& texto, bool negrito, bool italico);

    double XPos() const { return x_; }
    double YPos() const { return y_; }
    int Page() const { return page_; }
    const Font& CurrentFont() const { return fonte_; }
    const DisplayList& List() const { return list_; }
    DisplayList Take() { return std::move(list_); }

    // The x (cm) a recorded text was printed at: its left, centre or right end by its alignment.
    static double AncoraCm(const DrawItem& item);

private:
    DisplayList list_;
    PageSize size_;
    double margem_;
    int page_ = 0;
    double x_ = 0, y_ = 0;
    Font fonte_;
    std::string nomeFonte_;
    double limiteX_ = 0, limiteW_ = 0;  // mm
    // A sheet repeats one bar code label after label: the last one is kept.
    std::string ultimoTexto_;
    int ultimoModelo_ = -1;
    bool ultimoOk_ = false;
    barcode::Bars ultimas_;
    void Texto(const std::string& texto, double xCm, Align align, const char* operacao);
};

} // namespace plat::report
