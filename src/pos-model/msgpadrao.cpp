/*
 * Turns a message code into text and colour, and drives the status line, waiting panel and card
 * indicator of the window the caller passes. A caller fills a record with CarregaMsgPadrao and
 * then shows it with ExibeMsgPadrao; the filling step already touches the indicator and, for one
 * code, the panel. The registered window is only stored here: the display functions act on their
 * argument, and a null one makes them skip the display.
 */
#include "pos-model/msgpadrao.h"

#include "platform/text/text.h"
#include "pos-model/ganchos.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"

namespace {

constexpr int Branco = 16777215;
constexpr int Vermelho = 255;

// The pointer is not owned and nothing here deletes the window, so it must be cleared or replaced
// before the registered window is destroyed.
TJanelaStatusPDV*& Janela() {
    static TJanelaStatusPDV* janela = nullptr;
    return janela;
}

// The position in the table is the message code. The null entries must each have a case in
// CarregaMsgPadrao, because a null pointer cannot be assigned to a std::string.
const char* const Textos[] = {
    "Caixa Livre!",
    "Realizando venda...",
    "Cancelando cupom...",
    "Encerrando cupom...",
    "Impressora com pouco papel!",
    "Impressora sem papel!",
    "Inicializando!",
    "Emitindo leitura X!",
    "Emitindo redução Z!",
    "Posicione o documento!",
    "Importando o orçamento!",
    "Orçamento importado!",
    nullptr,  // 12: by the pre-sale switch
    nullptr,  // 13: by the pre-sale switch
    "Config. administrativas do TEF...",
    "Funções do ECF...",
    "Sangria...",
    "Suprimento...",
    "Abertura do dia...",
    "Gaveta aberta!!!",
    "Finalizando a venda...",
    "Importando o pedido!",
    "Pedido importado!",
    ":: Informe o serial do produto ::",
    ":: Emitindo comprovante TEF ::",
    ":: Atualizando dados no servidor ::",
    nullptr,  // 26: by the TEF kind
    "Verificando banco servidor...",
    "Gravando informações no banco...",
    "Finalização do cupom concluída...",
    ":: Emitindo cupom vinculado ::",
    ":: Confirmando transação TEF ::",
    "Imprimindo recibo...",
    "Autenticação",
    ":: Verificando dados da redução Z ::",
    ":: Download da memória fita detalhe ::",
    ":: Pagamentos diversos ::",
    ":: Informe os itens do orçamento ::",
    "::... Itens não informados ...::",
    ":: Cancelando transação TEF ::",
    ":: Verificando farmácia popular ::",
    ":: Verificando autorização do produto ::",
    ":: Produto autorizado ::",
    ":: Solicitando cupom farmácia popular ::",
    ":: Imprimindo cupom farmácia popular ::",
    ":: Gerando código do cliente ::",
    ":: Gerando arquivo sintegra ::",
    ":: Imprimindo identificação PAF-ECF ::",
    ":: Imprimindo acumulado por pagamento ::",
    ":: Imprimindo cupom vinculado ::",
    ":: Gerando arquivo MFD ::",
    ":: Gerando arquivo movimento ECF ::",
    ":: Verificando elegibilidade de portador ::",
    ":: Verificando descontos do produto ::",
    ":: Recuperando pré-autorização ::",
    ":: Efetivando transação ::",
    ":: Imprimindo comprovante TrnCentre ::",
    ":: Gerando arquivo LMF ::",
    "Comandas importadas!",
    "Importando comandas!",
    "Cancelamento TrnCentre!",
    "Imprimindo gerencial!",
    "Gerando arquivo CAT 52!",
    "Verificando grande total!",
    "Gerando arquivo de vendas do período!",
    "Verificando número de série impressora!",
    "Importando dados tributários...",
    "Enviando E-mail da NFC-e... Aguarde!",
    ":: Gerando arquivo MF ::",
    ":: Gerando arquivo Ato Cotepe 17/04 ::",
    ":: Realizando a recuperação de Reduções Z ::",
    ":: Enviando Reduções Z ao Fisco ::",
    ":: Enviando Estoque Mensal ao Fisco ::",
    ":: Gerando informações do Estoque Mensal ::",
    ":: Aguardando Abertura de Caixa ::",
    ":: Validando dados dos cupons ::",
    ":: Recuperando venda ::",
    ":: Gerando arquivo TDM ::",
};
// Ties the table to the range test in CarregaMsgPadrao: 78 entries for codes 0 to 77. A new
// message changes both.
static_assert(sizeof(Textos) / sizeof(Textos[0]) == 78);

} // namespace

TJanelaStatusPDV* JanelaStatusPDV() { return Janela(); }
void DefineJanelaStatusPDV(TJanelaStatusPDV* janela) { Janela() = janela; }

void CarregaMsgPadrao(TJanelaStatusPDV* janela, int codigo, TMsgPadrao& msg) {
    if (janela) janela->MostraIndicadorCartoes(false);
    // The indicator is already hidden by now, and msg keeps its former text and colour.
    if (codigo < 0 || codigo > 77) return;
    const TParamsEcf* params = ParamsEcf();
    // Without settings this is false, so codes 12 and 13 take the auxiliary-document wording.
    const bool preVenda = params && params->usaPreVenda;
    switch (codigo) {
    case 12: msg.Texto = preVenda ? "Importando pré-venda!" : "Importando doc. aux. de vendas!"; break;
    case 13: msg.Texto = preVenda ? "Pré-venda importada!" : "Doc. aux. de vendas importado!"; break;
    case 26:
        msg.Texto = params && params->TipoTef == 1 ? "Verificando gerenciador padrão..."
                                                   : "Verificando Dlls SiTef...";
        break;
    default: msg.Texto = Textos[codigo]; break;
    }
    msg.Cor = codigo == 4 || codigo == 5 || codigo == 19 ? Vermelho : Branco;
    if (codigo == 0) AtualizaIndicadorCartoes(janela);
    // The window's own flag decides: when true the panel is shown with this text, when false the
    // call hides it.
    if (codigo == 34 && janela) ExibeAguarde(janela, janela->AguardeExibido, msg.Texto);
}

void ExibeMsgPadrao(TJanelaStatusPDV* janela, const TMsgPadrao& msg) {
    if (janela && !TerminoAplicacaoSolicitado()) janela->MostraStatus(msg.Texto, msg.Cor);
}

void ExibeAguarde(TJanelaStatusPDV* janela, bool exibe, const std::string& texto) {
    if (!janela) return;
    if (!exibe) {
        janela->MostraPainelAguarde(false);
        janela->AguardeExibido = false;
        return;
    }
    const std::string t = plat::Trim(texto).empty() ? std::string("Favor Aguardar") : texto + "\r\nFavor Aguardar";
    // The shadow starts 2 right and 4 down but keeps the label's right and bottom edges: a label
    // at 10,10 sized 100 by 20 gives 12,14 sized 98 by 16.
    TRetanguloPDV r = janela->RotuloAguarde();
    r.Left += 2;
    r.Top += 4;
    r.Width -= 2;
    r.Height -= 4;
    janela->DefineAguarde(t, t, r);
    janela->MostraPainelAguarde(true);
}

void AtualizaIndicadorCartoes(TJanelaStatusPDV* janela) {
    if (!janela) return;
    if (janela->ComponenteCartaoOcupado()) {
        janela->MostraIndicadorCartoes(false);
        return;
    }
    const TParamsEcf* params = ParamsEcf();
    const auto& pendentes = GanchosPdv().ExistemCartoesPendentes;
    // The order of the tests matters: the hook is checked before it is called, and it runs only
    // with the setting on.
    janela->MostraIndicadorCartoes(params && params->UsaApiCappta && pendentes && pendentes());
}
