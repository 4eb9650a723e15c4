#pragma once
// Small facilities the point-of-sale layers share: the message box, input blocking around the
// fiscal printer, the sale token and rounding of values to a number of decimals.
#include <functional>
#include <string>

// Message kinds and button sets of ExibeMensagem, and its answers.
enum : int { tmAlerta = 0, tmErro = 1, tmInformacao = 2, tmConfirmacao = 3 };
enum : int { btSimNao = 3, btOk = 4 };
enum : int { mrOk = 1, mrSim = 6, mrNao = 7 };

// Shows the message modally through the message service and answers the modal result:
// Ok 1, Sim 6, Não 7. Captions by kind: "Alerta", "Erro", "Informação", "Confirmação".
int ExibeMensagem(const std::string& texto, int tipo, int botoes);

// The caption of a message kind ("" for an unknown kind).
std::string TituloMensagem(int tipo);

// Input blocking. This platform cannot block the keyboard and mouse of the session, so the
// calls only keep the flag the message box consults.
void BloqueiaEntrada();
void LiberaEntrada();
bool EntradaBloqueada();
// Loads the library and looks the function up; false when either is missing.
bool CarregaFuncao(const std::string& biblioteca, const std::string& funcao, void*& entrada);

// The sale token: 1 while free. It guards the opening of a coupon against a second opening.
struct TTokenVenda {
    int Flag = 1;
};
TTokenVenda& TokenVenda();
// Waits until the token is free and takes it, handling pending work meanwhile.
void AguardaToken(TTokenVenda& token);
void LiberaToken(TTokenVenda& token);

// The front end installs how pending window messages are handled while the point of sale waits.
void DefineProcessaMensagens(std::function<void()> processa);
void ProcessaMensagens();

// Rounds with the mask "########0." + n zeros and reads the text back.
double ArredondaValorEcf(int decimais, double valor);
// Keeps at most n digits after the decimal separator of the value's text and reads it back.
double TruncaValorEcf(int decimais, double valor);

// Asks the application to terminate: runs the handler the program installed and keeps the
// request, which the main loop reads.
void SolicitaTerminoAplicacao();
bool TerminoAplicacaoSolicitado();
void DefineTerminoAplicacao(std::function<void()> termina);
// Forgets a request (tests).
void LimpaTerminoAplicacao();
