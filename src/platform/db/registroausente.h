#pragma once
// The alteration or deletion of one registry row that finds none: another station deleted it since
// the screen read it. The statement ran without error and wrote nothing, so the clerk is told so in
// Portuguese (a screen shows this failure as any other and keeps what was typed); a screen that
// read the rows affected as a plain "false" said nothing at all.
#include <stdexcept>
#include <string>

namespace plat::db {

class RegistroAusente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `chave`: the row as the clerk knows it ("IDMOTIVO = 2").
inline std::string TextoRegistroAusente(bool exclusao, const std::string& tabela, const std::string& chave) {
    return exclusao ? "Não foi possível excluir o registro de " + tabela + " (" + chave +
                          "): ele não existe mais, outra estação já o excluiu."
                    : "Não foi possível gravar a alteração em " + tabela + " (" + chave +
                          "): o registro não existe mais, outra estação o excluiu.";
}

// Raises RegistroAusente when the UPDATE or DELETE just run touched no row.
inline void ExigeRegistro(int linhasAfetadas, bool exclusao, const std::string& tabela, const std::string& chave) {
    if (linhasAfetadas <= 0) throw RegistroAusente(TextoRegistroAusente(exclusao, tabela, chave));
}

} // namespace plat::db
