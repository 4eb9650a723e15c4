/*
 * Records texts and barcodes as draw items on a list of pages instead of painting them. Callers
 * work in centimetres, while the items hold millimetres, hence the factors of 10 throughout. Font,
 * cursor, page and text limits are running state: each text item copies the values in force when
 * it is recorded, so later changes leave it as it was. Barcodes take their own position and ignore
 * the cursor.
 */
#include "platform/report/canvascm.h"

namespace plat::report {

namespace {
// Texts are recorded in a box this wide around their anchor, so the painter can align them.
constexpr double kCaixaMm = 200.0;
constexpr double kCmPorPonto = 2.54 / 72.0;
} // namespace

// The line height is the font size in centimetres plus a fifth: 10 points give about 0.423 cm.
double AlturaLinhaCm(double pontos) { return pontos * kCmPorPonto * 1.2; }

std::string FamiliaFonte(const std::string& nome) { return nome == "Monospaced" ? "DejaVu Sans Mono" : nome; }

TCanvasCm::TCanvasCm(double larguraCm, double alturaCm, double margemCm)
    : size_{larguraCm * 10, alturaCm * 10}, margem_(margemCm), x_(margemCm), y_(margemCm) {
    list_.pages.push_back(size_);
    fonte_.family = FamiliaFonte("Monospaced");
    fonte_.size = 10;
    nomeFonte_ = "Monospaced";
}

void TCanvasCm::SetFont(const std::string& nome, double pontos) {
    // Compares the name as requested, not fonte_.family, which may hold the substituted family.
    if (pontos == fonte_.size && nome == nomeFonte_) return;
    nomeFonte_ = nome;
    fonte_.family = FamiliaFonte(nome);
    fonte_.size = pontos;
}

void TCanvasCm::GotoXY(double xCm, double yCm) {
    x_ = xCm;
    y_ = yCm;
}

void TCanvasCm::NewLine() {
    // Uses the font in force now, so a font change before this call changes the step. The page is
    // never turned here; that takes a call to NewPage.
    y_ += AlturaLinhaCm(fonte_.size);
    x_ = margem_;
}

void TCanvasCm::LimitaTextos(double leftCm, double larguraCm) {
    // A width of zero or less resets both values to 0, whatever the left edge.
    limiteX_ = larguraCm > 0 ? leftCm * 10 : 0;
    limiteW_ = larguraCm > 0 ? larguraCm * 10 : 0;
}

void TCanvasCm::NewPage() {
    list_.pages.push_back(size_);
    ++page_;
    x_ = margem_;
    y_ = margem_;
}

void TCanvasCm::Texto(const std::string& texto, double xCm, Align align, const char* operacao) {
    DrawItem it;
    it.kind = ItemKind::Text;
    it.page = page_;
    const double ax = xCm * 10;
    // An anchor at 10 cm is 100 mm: left gives x 100 and width 0, centre gives x 0 and right gives
    // x -100, both with width 200. The cursor does not move.
    it.x = align == Align::Left ? ax : align == Align::Center ? ax - kCaixaMm / 2 : ax - kCaixaMm;
    it.w = align == Align::Left ? 0 : kCaixaMm;
    it.y = y_ * 10;
    it.h = AlturaLinhaCm(fonte_.size) * 10;
    it.text = texto;
    it.font = fonte_;
    it.align = align;
    it.name = operacao;
    it.limiteX = limiteX_;
    it.limiteW = limiteW_;
    list_.items.push_back(std::move(it));
}

void TCanvasCm::PrintLeft(const std::string& texto, double xCm) { Texto(texto, xCm, Align::Left, "PrintLeft"); }
void TCanvasCm::PrintCenter(const std::string& texto, double xCm) { Texto(texto, xCm, Align::Center, "PrintCenter"); }
void TCanvasCm::PrintRight(const std::string& texto, double xCm) { Texto(texto, xCm, Align::Right, "PrintRight"); }

// Undoes the box arithmetic of Texto, so the two must change together: a right-aligned item with x
// -100 and width 200 gives back 10 cm.
double TCanvasCm::AncoraCm(const DrawItem& it) {
    switch (it.align) {
    case Align::Left: return it.x / 10;
    case Align::Center: return (it.x + it.w / 2) / 10;
    case Align::Right: return (it.x + it.w) / 10;
    }
    return it.x / 10;
}

bool TCanvasCm::Barcode(ModeloBarras modelo, double left, double top, double altura, double larguraBarra,
                        const std::string& texto, bool negrito, bool italico) {
    // The last encoding is kept, refusals included, so drawing the same code again does not encode
    // it anew. Model and text both form the key, as the same digits give different bars in each
    // model.
    if (ultimoModelo_ != static_cast<int>(modelo) || ultimoTexto_ != texto) {
        ultimoModelo_ = static_cast<int>(modelo);
        ultimoTexto_ = texto;
        ultimoOk_ = true;
        try {
            ultimas_ = modelo == ModeloBarras::Ean ? barcode::Ean13(texto) : barcode::Code128(texto);
        } catch (const barcode::EBarcodeError&) {
            ultimoOk_ = false;
        }
        // An EAN text counts only with 12 or 13 characters, even when the encoder raised nothing.
        if (ultimoOk_ && modelo == ModeloBarras::Ean && texto.size() != 12 && texto.size() != 13) ultimoOk_ = false;
    }
    const bool ok = ultimoOk_;
    const barcode::Bars& barras = ultimas_;
    Font f = fonte_;
    f.bold = negrito;
    f.italic = italico;
    // A refused text is printed plainly where the bars would start. ultimas_ may still hold an
    // earlier code's bars, so it must not be read on this path.
    if (!ok) {
        DrawItem it;
        it.kind = ItemKind::Text;
        it.page = page_;
        it.x = left * 10;
        it.y = top * 10;
        it.h = AlturaLinhaCm(f.size) * 10;
        it.text = texto;
        it.font = f;
        it.name = "BarcodeTexto";
        list_.items.push_back(std::move(it));
        return false;
    }
    DrawItem b;
    b.kind = ItemKind::Bars;
    b.page = page_;
    b.x = left * 10;
    b.y = top * 10;
    // The total width follows from the bar width: 100 modules of 0.03 cm make 30 mm.
    b.w = barras.Modules() * larguraBarra * 10;
    b.h = altura * 10;
    b.widths = barras.widths;
    b.text = barras.text;
    b.name = modelo == ModeloBarras::Ean ? "EAN13" : "Code128";
    // Taken before b is moved into the list; the caption below needs the same width to sit
    // centred.
    const double larguraMm = b.w;
    list_.items.push_back(std::move(b));
    // The human-readable text centred under the bars.
    DrawItem t;
    t.kind = ItemKind::Text;
    t.page = page_;
    t.x = left * 10;
    t.w = larguraMm;
    t.y = (top + altura) * 10;
    t.h = AlturaLinhaCm(f.size) * 10;
    t.text = barras.text;
    t.font = f;
    t.align = Align::Center;
    t.name = "BarcodeLegenda";
    list_.items.push_back(std::move(t));
    return true;
}

} // namespace plat::report
