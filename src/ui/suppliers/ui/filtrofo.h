#pragma once
// The supplier selection ("Seleção de Fornecedores"), opened modally from the supplier screen
// with its mode in Tag: 0 listing, 1 selection, 2 labels. One instance (FFiltroFo) while it is
// open. Until its screen exists, each opening is recorded and the program may hand in the real one.
#include <functional>
#include <vector>

class QWidget;

class TFFiltroFo {
public:
    // Creates the selection when absent, sets its Tag and shows it modally.
    static void Executa(int tag, QWidget* dono);
    static std::vector<int>& Chamadas();
    static std::function<void(int, QWidget*)>& Abre();
};
