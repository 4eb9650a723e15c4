#include "core/listagenerica.h"

#include <utility>

namespace {
std::vector<TLinhaListaGenerica>& Linhas() {
    static std::vector<TLinhaListaGenerica> linhas;
    return linhas;
}
TExibeListaGenerica& Exibicao() {
    static TExibeListaGenerica exibe;
    return exibe;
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
    Linhas().shrink_to_fit();
}

int ListaGenericaQuantidade() { return static_cast<int>(Linhas().size()); }

const std::vector<TLinhaListaGenerica>& ListaGenericaLinhas() { return Linhas(); }

void DefineExibicaoListaGenerica(TExibeListaGenerica exibe) { Exibicao() = std::move(exibe); }
