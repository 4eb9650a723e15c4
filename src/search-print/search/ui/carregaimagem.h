#pragma once
// The product photo of the search screens: the product's own picture or the default one, as a
// bitmap, else as a JPEG image.
#include <string>

class QLabel;
namespace plat::db { class Connection; }

class TClassCarregaImagem {
public:
    // Clears the picture, then shows the photo; a picture that cannot be read shows "Não foi
    // possível carregar a imagem do produto: " with the code and description. True when shown.
    static bool carregaImagem(plat::db::Connection& conexao, const std::string& codProd, QLabel& imagem,
                              const std::string& descricao);
};
