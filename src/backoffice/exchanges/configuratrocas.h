#pragma once
// The data side of the exchange settings screen "Configurações da Troca": the values of its
// controls, the lookups they are checked against, the interlocks between the credit and
// abatement choices, the checks of "&OK" in their order and the save in transaction 1.
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace plat::db { class Connection; }

// Which tab and control a refusal sends the user to.
enum class TAbaConfiguracao { Geral, Permissoes };

class TConfiguraTrocas {
public:
    // The five rights, in the order of their check boxes and user lists.
    enum Permissao { SemDocumento, PrecoPromocional, AlterarCredito, Reimprimir, AlterarData };

    explicit TConfiguraTrocas(plat::db::Connection& conexao, std::string codEmpresa);

    // What the controls hold (defaults of an empty table).
    int Movimentacaodeestoque = 0;
    std::string Codoperdoctoident;
    std::string Codoperdoctonaoident;
    int Emitecomprovantedetroca = 0;
    bool Consideraacrescimo = true;
    bool Visualizapedidosfaturados = false;
    int Qtdepadraodiasconsulta = 20;
    int Qtdepadraodocumentos = 10;
    int Geracreditofinaltroca = 1;  // 0 Não, 1 Sim, 2 Perguntar
    std::string Mascaraquant;
    std::string Mascaravalor;
    bool Informarvendedor = false;
    int Abaterfinanceiro = 0;  // 0 Não, 1 Sim, 2 Perguntar
    std::string Contacxdev;    // may hold the mask's dots
    std::string Contacxexc;
    std::array<bool, 5> Permissoes{};
    std::vector<std::string> Usuarios;                 // same users in every list
    std::array<std::vector<bool>, 5> UsuariosMarcados;  // per right, per user

    // Loads users, the stored row and the stored rights; remembers the stock choice.
    void carregaParametros();
    int MovimentacaoCarregada() const { return movimentacaoCarregada_; }

    // The operation lists for the stock choice (code, description).
    std::vector<std::pair<std::string, std::string>> tiposOperacao(bool identificado) const;
    // Clears an operation code that the current stock choice no longer lists.
    void filtraTiposOperacao();
    // The account lists: debit accounts for the return account, credit ones for the deletion.
    std::vector<std::pair<std::string, std::string>> contasCaixa(bool devolucao) const;

    // Interlocks of the two radio groups.
    void mudaGeraCredito(int escolha);
    void mudaAbatimento(int escolha);
    // Unchecking a right unchecks every user of its list.
    void mudaPermissao(Permissao p, bool marcado);
    bool ContasHabilitadas() const { return Abaterfinanceiro != 0; }

    // Pads and checks an operation code; a refusal warns and clears it.
    bool validaTpoIdentificado();
    bool validaTpoNaoIdentificado();
    // An account must be in its list; a refusal warns and clears it.
    bool validaContaCaixa(bool devolucao);

    // "&OK": the checks in their order, then the save; the tab of the last refusal.
    bool confirma();
    TAbaConfiguracao AbaRecusa() const { return abaRecusa_; }
    // Transaction 1 on the connection; everything or nothing.
    bool gravaParametros();

    static std::string textoAjudaTipoOperacao(bool identificado, int movimentacao);
    // The help boxes of the abatement group, the discount check box and the seller check box.
    static std::string textoAjudaAbatimento();
    static std::string textoAjudaDecimais();
    static std::string textoAjudaVendedor();

private:
    bool recusa(TAbaConfiguracao aba) {
        abaRecusa_ = aba;
        return false;
    }
    bool validaTpo(std::string& codigo, bool identificado, const char* mensagem);
    void carregaUsuarios();
    void carregaPermissoes();

    plat::db::Connection& conexao_;
    std::string codEmpresa_;
    int movimentacaoCarregada_ = 0;
    TAbaConfiguracao abaRecusa_ = TAbaConfiguracao::Geral;
};
