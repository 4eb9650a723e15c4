#pragma once
// Direct printing of the DANFE NFC-e, the card voucher and the exchange voucher on receipt
// printers: the text of each printout line by line (48 columns, rules of 47 "-", CR LF line ends)
// and how each family receives it.
#include <string>
#include <vector>

namespace plat {
class RowSet;
}

namespace impressaodireta {

inline constexpr int kColunas = 48;
extern const std::string kLinhaSeparadora;  // 47 "-"

// A text of at most 48 characters trimmed and preceded by 24 - length/2 spaces; longer texts as
// they are; empty stays empty.
std::string centraliza(const std::string& texto);
// Preceded by (largura - length) spaces when not empty and shorter than the width.
std::string alinhaDireita(const std::string& texto, int largura);
// A quantity as "###,##0.00".
std::string quantidade(const std::string& texto);
// Consecutive pieces of at most `tamanho` characters.
std::vector<std::string> pedacos(const std::string& texto, std::size_t tamanho);
// The lines of a text list joined from a multi-line text.
std::vector<std::string> separaLinhas(const std::vector<std::string>& linhas);

} // namespace impressaodireta

// The Daruma printouts: one marked-up text per block, sent in few calls.
class TImpDiretaDanfeDaruma {
public:
    TImpDiretaDanfeDaruma(plat::RowSet& filial, plat::RowSet& infoNota, plat::RowSet& formasPagto, plat::RowSet& itensVenda);
    bool imprimeDanfe(bool homologacao, bool contingencia, int via);
    bool imprimeComprovanteTEF(plat::RowSet& tef);
    void imprimeComprovanteTroca(const std::string& dataVenda, const std::string& documento,
                                 const std::vector<std::string>* linhas, const std::string& rodape,
                                 const std::string& serie);
    std::string montaCabecalho(bool homologacao, bool contingencia);
    std::string montaItens();
    std::string montaTotais();
    std::string montaFormasPagamento();
    void imprimeRodape(bool contingencia, int via);

private:
    plat::RowSet& filial_;
    plat::RowSet& itens_;
    plat::RowSet& pagamentos_;
    plat::RowSet& nota_;
};
