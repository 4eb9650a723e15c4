#pragma once
// The neighbouring screens and services the customer screen opens, as far as it uses them. Their
// own screens are built with the customer satellites and the supplier side; until then each one
// records what it was asked, and tests (or the program) hand in the real behaviour.
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The customer selection screen ("Seleção de Clientes"): mode 1 search by filters, 2 listing,
// 3 labels, opened on a tab, with an owner.
class TFFiltroCl {
public:
    struct TChamada {
        int modo = 0;
        std::string aba;
        bool comDono = false;
    };
    static void PExecuta(int modo, const std::string& aba, QWidget* dono);
    static std::vector<TChamada>& Chamadas();
    static std::function<void(int, const std::string&, QWidget*)>& Executa();
};

// The modal postcode search: street, district, city code, state and postcode, or five empty texts.
class TFFiltroCep {
public:
    struct TCep {
        std::string rua, bairro, codCidade, estado, cep;
    };
    static TCep FSelecionaCep();
    static std::function<TCep()>& Seleciona();
};

// The fingerprint identification dialog: afterwards the identified customer's code (emptied
// before it opens) and whether the user cancelled.
class TFSenhaBiometrica {
public:
    static void Mostra();
    static std::string& CodClienteIdentificado();
    static bool& Cancelado();
    static std::function<void()>& Identifica();
    static int& Aberturas();
};
