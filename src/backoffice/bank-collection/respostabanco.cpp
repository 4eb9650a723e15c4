#include "backoffice/bank-collection/respostabanco.h"

#include <cmath>

#include "platform/format/format.h"
#include "platform/text/text.h"

std::string MotivoValorPagoInvalido(double pago, double valorBoleto) {
    if (!std::isfinite(pago) || pago <= 0) return "sem valor pago";
    // A double from "98.50" is 9850 cents give or take the last bits of its magnitude.
    const double centavos = pago * 100;
    if (std::fabs(centavos - std::round(centavos)) > 1e-6 + std::fabs(centavos) * 1e-14)
        return "valor pago com fração de centavo";
    if (std::round(centavos) < 1) return "valor pago abaixo de um centavo";
    if (!(std::round(centavos) <= std::round(valorBoleto * 100) * 10))
        return "valor pago acima de dez vezes o valor do boleto (" + plat::FormatFloat("0.00", valorBoleto) + ")";
    return {};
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
