#include "backoffice/bank-collection/respostabanco.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/format/format.h"
#include "platform/text/text.h"

std::string MotivoValorPagoInvalido(double pago) {
    if (!std::isfinite(pago) || pago <= 0) return "sem valor pago";
    // A double read from "98.50" times 100 is 9850 within a few units of its last place; anything
    // further off is a fraction of a cent the text named.
    const double centavos = pago * 100;
    if (std::fabs(centavos - std::round(centavos)) > std::fabs(centavos) * 4 * DBL_EPSILON)
        return "valor pago com fração de centavo";
    if (std::round(centavos) < 1) return "valor pago abaixo de um centavo";
    return {};
}

std::string MotivoPagoAcimaDoTitulo(double pago, const std::string& titulo, double valorTitulo, double jurosMulta,
                                    const std::string& dataPagamento) {
    if (!std::isfinite(jurosMulta))
        return "juros e multa do título " + titulo + " até " + dataPagamento + " não são um valor finito";
    const double limite = std::max(10 * valorTitulo, valorTitulo + std::max(0.0, jurosMulta));
    // The limit in whole cents, a computed interest's fraction of a cent in the payer's favour.
    if (std::isfinite(pago) && std::round(pago * 100) <= std::ceil(limite * 100 - 1e-6)) return {};
    return "valor pago acima do que o título " + titulo + " explica (valor " +
           plat::FormatFloat("#,##0.00", valorTitulo) + "; aceito até " + plat::FormatFloat("#,##0.00", limite) +
           ", com juros e multa até " + dataPagamento + ")";
}

std::string MotivoDataDoBoleto(TDateTime data, TDateTime inicio, TDateTime fim, TDateTime trabalho) {
    const auto dia = [](TDateTime d) { return plat::FormatDateTime("dd/mm/yyyy", d); };
    const double d = plat::DateOf(data).value;
    const bool antes = inicio.value != 0 && d < plat::DateOf(inicio).value;
    const bool depois = fim.value != 0 && d > plat::DateOf(fim).value;
    if ((antes || depois) && inicio.value != 0 && fim.value != 0)
        return "fora do período consultado (" + dia(inicio) + " a " + dia(fim) + ")";
    if (antes) return "anterior ao início do período consultado (" + dia(inicio) + ")";
    if (depois) return "posterior ao fim do período consultado (" + dia(fim) + ")";
    if (trabalho.value != 0 && d > plat::DateOf(trabalho).value)
        return "posterior à data de trabalho (" + dia(trabalho) + ")";
    return {};
}

std::string MotivoTextoLongo(const std::string& texto, std::size_t largura) {
    const std::size_t tamanho = plat::Trim(texto).size();
    if (tamanho <= largura) return {};
    return "mais de " + std::to_string(largura) + " caracteres (" + std::to_string(tamanho) + ")";
}

bool EstadoContem(const std::string& estado, const std::string& palavra) {
    return !palavra.empty() && plat::UpperCase(estado).find(palavra) != std::string::npos;
}

std::string TextoDoBanco(const std::string& texto) {
    if (texto.size() <= kTextoBancoMaximo) return texto;
    std::size_t fim = kTextoBancoMaximo;
    // Back off a UTF-8 continuation byte so that a character is not cut in two.
    for (int i = 0; i < 3 && fim > 0 && (static_cast<unsigned char>(texto[fim]) & 0xC0) == 0x80; ++i) --fim;
    return texto.substr(0, fim) + "...";
}

std::string NomeDoBoleto(const std::string& nossoNumero, const std::string& documento, bool inicio) {
    const std::string nosso = plat::Trim(nossoNumero);
    if (!nosso.empty()) return (inicio ? "Boleto " : "boleto ") + TextoDoBanco(nosso);
    const std::string doc = plat::Trim(documento);
    if (doc.empty()) return inicio ? "Boleto sem nosso número nem documento" : "boleto sem nosso número nem documento";
    return (inicio ? "Documento " : "documento ") + TextoDoBanco(doc);
}
