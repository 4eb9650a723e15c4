#pragma once
// The vehicle plate check of the registry screens: three letters and four digits, or three letters
// followed by digits and one letter, ending in a digit. Refusals are shown as information boxes.
#include <string>

class TValidaPlacaVeiculo {
public:
    explicit TValidaPlacaVeiculo(const std::string& placa) : placa_(placa) {}

    // True for an acceptable plate (a blank one included); a refusal shows its reason first.
    // Any failure inside is raised as "Erro ao realizar a validação da Placa do Veículo.\r" + cause.
    bool validaPlaca(const std::string& placa);
    // How many of the characters are 0 to 9, as a decimal text.
    std::string contaDigitos(const std::string& placa) const;
    // The first three characters are not all letters a-z / A-Z.
    bool letrasIniciaisInvalidas(const std::string& placa) const;
    // The seventh character is a digit.
    bool ultimoCaractereNumerico(const std::string& placa) const;

    const std::string& Placa() const { return placa_; }

private:
    std::string placa_;
};
