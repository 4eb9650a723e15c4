#pragma once
// The preview of label sheets: opened maximised, one page at a time at its real size, centimetre
// rulers along the top and the left that follow the page as it scrolls, and a print button (A4,
// portrait, one copy, no setup dialog). Link mv_platform_report_qt.
#include <QDialog>
#include <functional>
#include <string>

#include "platform/report/report.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace plat::report {

// A centimetre ruler: `origem` is where the page's edge lies on the ruler, in pixels.
class TReguaCm : public QWidget {
public:
    TReguaCm(Qt::Orientation orientacao, QWidget* parent = nullptr);
    void SetEscala(double pixelsPorCm, int origem);
    double PixelsPorCm() const { return pixelsPorCm_; }
    int Origem() const { return origem_; }
    // The whole centimetres the ruler shows now, with their place in pixels.
    std::vector<std::pair<int, int>> Marcas() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientacao_;
    double pixelsPorCm_ = 1;
    int origem_ = 0;
};

class TPreviewRegua : public QDialog {
public:
    TPreviewRegua(const DisplayList& lista, const std::string& titulo, QWidget* parent = nullptr);

    QScrollArea* Area;
    QWidget* Folha;  // the page at hand
    TReguaCm *ReguaHorizontal, *ReguaVertical;
    QPushButton *BtImprimir, *BtAnterior, *BtProxima;
    QLabel* LbPagina;

    int Pagina() const { return pagina_; }
    void MostraPagina(int pagina);
    // Puts the rulers' zero on the page's corner as it stands in the scrolled area.
    void AjustaReguas();

    // How "Imprimir" prints (the system's print dialog, then the printer); tests put their own.
    static std::function<void(const DisplayList&, QWidget*)>& Impressao();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    const DisplayList& lista_;
    int pagina_ = 0;
};

// The preview shown modally, maximised.
void ShowPreviewRegua(const DisplayList& lista, const std::string& titulo, QWidget* parent = nullptr);

} // namespace plat::report
