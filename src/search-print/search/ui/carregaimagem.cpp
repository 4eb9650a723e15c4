/*
 * Fetches a product photo as raw bytes, decodes it as BMP or else as JPEG, and puts it into a
 * label, scaled to that label.
 */
#include "search-print/search/ui/carregaimagem.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include "platform/messages/messages.h"
#include "search-print/search/detalhesproduto.h"

bool TClassCarregaImagem::carregaImagem(plat::db::Connection& conexao, const std::string& codProd, QLabel& imagem,
                                        const std::string& descricao) {
    imagem.clear();
    std::string bytes = FotoProduto(conexao, codProd);
    // Without any bytes the label stays blank and no message appears; the message is kept for
    // bytes that fail to decode.
    if (bytes.empty()) return false;
    QImage foto;
    const auto* dados = reinterpret_cast<const uchar*>(bytes.data());
    if (!foto.loadFromData(dados, static_cast<int>(bytes.size()), "BMP") &&
        !foto.loadFromData(dados, static_cast<int>(bytes.size()), "JPEG")) {
        plat::ShowMessage(plat::MsgKind::Information,
                          "Não foi possível carregar a imagem do produto: \r\n" + codProd + " - " + descricao + ".");
        return false;
    }
    QPixmap p = QPixmap::fromImage(foto);
    // A label without a size would shrink the photo to nothing, so it gets the unscaled pixmap.
    if (imagem.width() > 0 && imagem.height() > 0) p = p.scaled(imagem.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imagem.setPixmap(p);
    return true;
}
