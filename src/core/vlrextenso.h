#pragma once
// An amount of money in words (Portuguese), as the printed forms and the NF-e write it.
#include <string>

class TVlrExtenso {
public:
    // Currency words of one and of several units; upper-case text when asked.
    TVlrExtenso(std::string moedaSingular = "Real", std::string moedaPlural = "Reais", bool maiusculas = true);
    // Rebuilds the text; raises "o Valor Deve ser maior ou igual a 0.00" for a negative amount.
    void setValor(double valor);
    double getValor() const { return valor_; }
    const std::string& Texto() const { return texto_; }

private:
    std::string singular_, plural_;
    bool maiusculas_;
    double valor_ = 0;
    std::string texto_;
};
