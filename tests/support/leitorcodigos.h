#pragma once
// Painting a laid-out page to a bitmap and reading its bar codes and QR codes off it with zbar, as
// a reader at the till would: the printout must be legible as printed, frame lines and all.
// Tests that include this link zbar (pkg-config zbar) and the Qt report output.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <zbar.h>

#include "platform/report/reportqt.h"

namespace mvtest {

struct CodigoLido {
    std::string tipo;   // "CODE-128", "QR-Code"...
    std::string texto;
};

// Page `pagina` of the list at `dpi` on white; a roll page (no height) as tall as what it holds.
inline QImage PintaPagina(const plat::report::DisplayList& lista, int pagina, double dpi) {
    const auto& p = lista.pages.at(static_cast<std::size_t>(pagina));
    double altura = p.height;
    if (altura <= 0)
        for (const auto& it : lista.items)
            if (it.page == pagina) altura = std::max(altura, it.y + it.h + 2);
    const double k = dpi / 25.4;
    QImage imagem(static_cast<int>(p.width * k + 0.5), static_cast<int>(altura * k + 0.5), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    imagem.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    imagem.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    QPainter pintor(&imagem);
    plat::report::PaintPage(pintor, lista, pagina, dpi);
    pintor.end();
    return imagem;
}

// Every symbol zbar finds in the whole image.
inline std::vector<CodigoLido> LeCodigos(const QImage& imagem) {
    using namespace zbar;  // the C interface, which the header puts in this namespace for C++
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    const int w = cinza.width(), h = cinza.height();
    std::vector<unsigned char> dados(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(&dados[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)], cinza.constScanLine(y),
                    static_cast<std::size_t>(w));
    zbar_image_scanner_t* leitor = zbar_image_scanner_create();
    zbar_image_scanner_set_config(leitor, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* img = zbar_image_create();
    zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img, static_cast<unsigned>(w), static_cast<unsigned>(h));
    zbar_image_set_data(img, dados.data(), dados.size(), nullptr);
    zbar_scan_image(leitor, img);
    std::vector<CodigoLido> lidos;
    for (const zbar_symbol_t* s = zbar_image_first_symbol(img); s; s = zbar_symbol_next(s))
        lidos.push_back({zbar_get_symbol_name(zbar_symbol_get_type(s)), zbar_symbol_get_data(s)});
    zbar_image_destroy(img);
    zbar_image_scanner_destroy(leitor);
    return lidos;
}

} // namespace mvtest
