#pragma once
// The generic inconsistency list "Lista de Inconsistências": rows of code, message, type and
// detail fields that a check collects and then shows at once. Business code only fills and asks
// to show it; how it is shown is a hook the program installs (a dialog), so checks run the same
// way in tests and in tools without a window.
#include <functional>
#include <string>
#include <vector>

struct TLinhaListaGenerica {
    std::string Codigo;
    std::string Mensagem;
    std::string Tipo;
    std::string Detalhe1;
    std::string Detalhe2;
};

// Empties the list when it holds rows.
void ListaGenericaLimpa();
// Adds a row (the list exists from the first row on).
void ListaGenericaAdiciona(const std::string& codigo, const std::string& mensagem, const std::string& tipo,
                           const std::string& detalhe1 = {}, const std::string& detalhe2 = {});
// Shows the list through the installed hook when it holds rows; without a hook nothing is shown.
void ListaGenericaMostra();
// The title the next showing gives the list (empty: "Lista de Inconsistências"); the program's
// dialog reads it.
std::string& ListaGenericaTitulo();
// Drops the rows and the list itself.
void ListaGenericaLibera();
int ListaGenericaQuantidade();
const std::vector<TLinhaListaGenerica>& ListaGenericaLinhas();

// The program's way of showing the list (caption "Lista de Inconsistências"); it receives the
// rows and returns when the user closed it.
using TExibeListaGenerica = std::function<void(const std::vector<TLinhaListaGenerica>& linhas)>;
void DefineExibicaoListaGenerica(TExibeListaGenerica exibe);

// Customer registry: the list as a question. The message goes above the rows, the OK button
// reads "&Sim" and "Não" is shown; 1 for Sim, 2 for Não. Without an installed form the question
// goes to the message service (Yes/No, the rows listed under the message).
int ListaGenericaConfirmacao(const std::string& mensagem);
using TPerguntaListaGenerica =
    std::function<int(const std::string& mensagem, const std::vector<TLinhaListaGenerica>& linhas)>;
void DefinePerguntaListaGenerica(TPerguntaListaGenerica pergunta);
