#pragma once
// The neighbouring screens and services the customer screen opens, as far as it uses them. Their
// own screens are built with the customer satellites and the supplier side; until then each one
// records what it was asked, and tests (or the program) hand in the real behaviour.
#include <functional>
#include <string>
#include <vector>

class QWidget;

// The modal postcode search (TFFiltroCep, REndereco).
#include "backoffice/customers/ui/filtrocep.h"

// The fingerprint identification dialog (TFSenhaBiometrica) is the real one.
#include "backoffice/authorisation/ui/senhabiometrica.h"

// The small registries the coded lookups open (F2 on a code, the include buttons): status
// (TFCdClCli), segment (TCdSegm), sellers (TFCdVende), carriers (TFCadTrans), payment terms
// (TCadCdPra), mobile operators (TFCdOpCel), countries (TFCadPaises) and cities (TCadCid). Each is a
// child window of the main window, one instance each; until their screens are built each opening is
// recorded (class and caption), and the program or a test may hand in the real opening.
class TRegistrosCliente {
public:
    struct TAbertura {
        std::string classe;
        std::string titulo;
    };
    static void Abre(const std::string& classe, const std::string& titulo);
    static std::vector<TAbertura>& Aberturas();
    static std::function<void(const std::string&, const std::string&)>& Executa();
};

// Credit record, photos and delivery places
// The screens the registry opens from "&Ficha Cadastral ", "Foto" and "Locais de Entrega" belong to
// the customer satellites; the program installs their openings here (each call is recorded too).
class TSatelitesCliente {
public:
    // What the registry shows of the customer when it opens the credit record.
    struct TDadosCliente {
        std::string codigo, nome, cgccpf, endereco, numero, bairro, estado, codCidade, cep, fone, prefixoCelular,
            celular, email;
    };
    static void AbreFichaCadastral(const TDadosCliente& dados, QWidget* dono);
    static void AbreFotos(const std::string& codigo, const std::string& nome, const std::string& modo, QWidget* dono);
    static void AbreLocaisEntrega(const std::string& codigo, QWidget* dono);
    static std::vector<std::string>& Aberturas();
    static std::function<void(const TDadosCliente&, QWidget*)>& Ficha();
    static std::function<void(const std::string&, const std::string&, const std::string&, QWidget*)>& Fotos();
    static std::function<void(const std::string&, QWidget*)>& Locais();
};

// The customer selection "Seleção de Clientes" (TFFiltroCl) that "&Lista" (mode 2), "P&rocura"
// (mode 1) and "E&tiquetas" (mode 3) open. It is built above the registry (it lists customers and
// prints their letters), so the program installs its opening here; each call is recorded too.
class TSelecaoClientes {
public:
    static void Abre(int modo, QWidget* dono);
    static std::vector<int>& Aberturas();
    static std::function<void(int, QWidget*)>& Executa();
};

// The product-group picker "Seleção de Grupos de Produto" (SelecionaGruposProduto): the group codes
// separated by "/" ticked on entry; the new choice on OK, the given one on cancel. Until its screen
// is built each call is recorded and the choice stays; the program or a test hands in the picker.
class TGruposProdutoCliente {
public:
    static std::string Seleciona(const std::string& atual);
    static std::vector<std::string>& Chamadas();
    static std::function<std::string(const std::string&)>& Seletor();
};
