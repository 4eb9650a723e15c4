/*
 * Collects inconsistency rows in one program-wide list and hands them to whichever display or
 * question hook is installed. Checks clear the list, add rows and then ask for it to be shown or
 * confirmed; showing does not empty it. The list, both hooks and the title are function-level
 * statics shared by all callers, with no locking here.
 */
#include "core/listagenerica.h"

#include <utility>

#include "platform/messages/messages.h"

namespace {
// A static inside a function is built on first use, so a hook or row can be set even during the
// start-up of another source file.
std::vector<TLinhaListaGenerica>& Linhas() {
    static std::vector<TLinhaListaGenerica> linhas;
    return linhas;
}
TExibeListaGenerica& Exibicao() {
    static TExibeListaGenerica exibe;
    return exibe;
}
TPerguntaListaGenerica& Pergunta() {
    static TPerguntaListaGenerica pergunta;
    return pergunta;
}
} // namespace

void ListaGenericaLimpa() { Linhas().clear(); }

void ListaGenericaAdiciona(const std::string& codigo, const std::string& mensagem, const std::string& tipo,
                           const std::string& detalhe1, const std::string& detalhe2) {
    Linhas().push_back({codigo, mensagem, tipo, detalhe1, detalhe2});
}

void ListaGenericaMostra() {
    if (Linhas().empty() || !Exibicao()) return;
    // A copy: the dialog may outlive a caller that empties the list right after.
    const std::vector<TLinhaListaGenerica> linhas = Linhas();
    Exibicao()(linhas);
}

void ListaGenericaLibera() {
    Linhas().clear();
    // clear keeps the allocated capacity; this asks for it to be given back too.
    Linhas().shrink_to_fit();
}

int ListaGenericaQuantidade() { return static_cast<int>(Linhas().size()); }

const std::vector<TLinhaListaGenerica>& ListaGenericaLinhas() { return Linhas(); }

void DefineExibicaoListaGenerica(TExibeListaGenerica exibe) { Exibicao() = std::move(exibe); }

int ListaGenericaConfirmacao(const std::string& mensagem) {
    const std::vector<TLinhaListaGenerica> linhas = Linhas();
    if (Pergunta()) return Pergunta()(mensagem, linhas);
    std::string texto = mensagem;
    // Only code and message fit the plain box; type and details reach an installed hook only.
    for (const auto& l : linhas) texto += "\r" + l.Codigo + " - " + l.Mensagem;
    const auto r = plat::ShowMessage(plat::MsgKind::Confirmation, texto, "Lista de Inconsistências",
                                     {plat::MsgButton::Yes, plat::MsgButton::No});
    // An answer other than Yes counts as 2.
    return r == plat::MsgButton::Yes ? 1 : 2;
}

void DefinePerguntaListaGenerica(TPerguntaListaGenerica pergunta) { Pergunta() = std::move(pergunta); }

std::string& ListaGenericaTitulo() {
    static std::string titulo;
    return titulo;
}
