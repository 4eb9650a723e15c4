// The error table of the named-command protocol: 186 codes, each with a message of its own.
// The DataRegis driver words 17 of them differently (its own column).
#include <map>

#include "devices/named-command/protocolo.h"

namespace {

// The wordings of one code. Both pointers refer to string literals, which live as long as the
// program, so nothing here owns or frees memory.
struct Mensagem {
    // Must not be null: mensagemErro falls back on it for both drivers and builds a std::string
    // from it.
    const char* elgin;
    const char* dataRegis;   // nullptr: the same wording
};

// Codes without a wording of their own read as their group's text and the code.
struct Grupo {
    // Both ends belong to the range.
    int primeiro, ultimo;
    // Written without a closing full stop, because mensagemErro appends the code in brackets and
    // the stop itself.
    const char* texto;
};

// The ranges do not overlap, so their order has no effect on the result. Keep it so when adding
// one, since the search stops at the first match. Numbers between the ranges, such as 2003 or
// 15000, belong to no group and get no message.
const Grupo kGrupos[] = {
    {1, 2, "Erro interno da biblioteca de comunicação"},
    {1000, 1012, "Erro de comunicação com a impressora"},
    {2000, 2002, "Erro de configuração do canal de comunicação"},
    {3000, 3003, "Erro de parâmetro do comando"},
    {4000, 4004, "Erro de registrador"},
    {5000, 5002, "Erro de memória fiscal"},
    {6000, 6001, "Erro de memória de fita-detalhe"},
    {7000, 7004, "Erro de mecanismo impressor"},
    {8000, 8096, "Erro de execução do comando"},
    {9000, 9010, "Erro de relógio da impressora"},
    {10000, 10003, "Erro de intervenção técnica"},
    {11000, 11019, "Erro de transmissão"},
    {15001, 15017, "Erro de estado fiscal"},
};

// The map is a local static, built on the first call and shared by reference afterwards, so a
// lookup copies nothing and works even if it is made while other globals are still being set up.
const std::map<int, Mensagem>& Tabela() {
    // Code 2 equals kErroG2SemFuncao, which the protocol layer sets itself when the library lacks
    // an entry, so that case finds its message here like an error reported by the library. A code
    // needs a row only when it has a wording of its own; a repeated key would be dropped silently,
    // the map keeping one row per code.
    static const std::map<int, Mensagem> t = {
        {1, {"Comando inexistente.", nullptr}},
        {2, {"Função da biblioteca de comunicação não encontrada.", nullptr}},
        {1000, {"Porta de comunicação não encontrada.", nullptr}},
        {1001, {"Porta de comunicação em uso por outro programa.", nullptr}},
        {1002, {"Impressora não responde.", nullptr}},
        {2000, {"Velocidade de comunicação inválida.", nullptr}},
        {3000, {"Parâmetro obrigatório não informado.", nullptr}},
        {3001, {"Parâmetro com tipo inválido.", nullptr}},
        {3002, {"Parâmetro com valor fora da faixa.", nullptr}},
        {4000, {"Registrador inexistente.", nullptr}},
        {5000, {"Memória fiscal esgotada.", nullptr}},
        {5001, {"Memória fiscal desconectada.", nullptr}},
        {6000, {"Memória de fita-detalhe esgotada.", nullptr}},
        {7000, {"Tampa da impressora aberta.", nullptr}},
        {7001, {"Guilhotina travada.", nullptr}},
        {7002, {"Pouco papel na impressora.", nullptr}},
        {7003, {"Impressora está sem papel para imprimir.", nullptr}},
        {8000, {"Comando fora de seqüência.", nullptr}},
        {8001, {"Parâmetro obrigatório ausente.", "Falta parâmetro obrigatório no comando."}},
        {8002, {"Documento não está aberto.", "Não há documento aberto na impressora."}},
        {8003, {"Quantidade inválida.", nullptr}},
        {8004, {"Preço unitário inválido.", "Valor do preço unitário inválido."}},
        {8005, {"Documento já está aberto.", "Já existe documento aberto na impressora."}},
        {8006, {"Item inexistente.", "Item informado não existe no cupom."}},
        {8007, {"Item já cancelado.", "Item informado já foi cancelado."}},
        {8008, {"Desconto maior que o valor do item.", "Valor do desconto excede o valor do item."}},
        {8009, {"Cupom já totalizado.", "O cupom já foi totalizado."}},
        {8010, {"Alíquota não programada.", "Alíquota informada não está programada."}},
        {8011, {"Número do item inválido.", "Número de item inválido para o cupom."}},
        {8012, {"Meio de pagamento não programado.", "Meio de pagamento informado não está programado."}},
        {8013, {"Pagamento não cobre o total do cupom.", "Valor pago não cobre o total do cupom."}},
        {8014, {"Cupom sem itens vendidos.", "Não há itens vendidos no cupom."}},
        {8015, {"Horário de verão já está no estado pedido.", "Horário de verão já se encontra no estado pedido."}},
        {8016, {"Totalizador não fiscal não programado.", "Totalizador não fiscal informado não está programado."}},
        {8017, {"Relatório gerencial não programado.", "Relatório gerencial informado não está programado."}},
        {8018, {"Comprovante de crédito ou débito não permitido.", "Não é permitido emitir comprovante de crédito ou débito."}},
        {9000, {"Relógio da impressora com data inválida.", nullptr}},
        {9001, {"Data anterior à do último documento.", nullptr}},
        {10000, {"Impressora em modo de intervenção técnica.", nullptr}},
        {11000, {"Erro de transmissão de dados.", nullptr}},
        {11002, {"Canal de comunicação não está aberto.", nullptr}},
        {11009, {"Sinalização indicando que comando não possui retorno.", nullptr}},
        {11010, {"Tempo de execução esgotado.", nullptr}},
        {15009, {"Falta reducao Z.", nullptr}},
        {15010, {"Dia já encerrado por redução Z.", nullptr}},
        {15011, {"Redução Z já emitida.", nullptr}},
    };
    return t;
}

} // namespace

// Tries the exact code first and the groups second, so a specific message wins over its group's
// text. It uses no member data, hence a message can be had without a library being loaded.
std::string TProtocoloG2::mensagemErro(int codigo, bool dataRegis) {
    const auto& t = Tabela();
    // Code 8001 gives the second wording when dataRegis is true and the first otherwise. Code 1002
    // has no second wording, so both drivers get "Impressora não responde.".
    if (auto i = t.find(codigo); i != t.end())
        return dataRegis && i->second.dataRegis ? i->second.dataRegis : i->second.elgin;
    // Code 1005 has no row of its own but lies within 1000 to 1012, which gives "Erro de
    // comunicação com a impressora (1005).".
    for (const auto& g : kGrupos)
        if (codigo >= g.primeiro && codigo <= g.ultimo) return std::string(g.texto) + " (" + std::to_string(codigo) + ").";
    // Code 0 and negative codes end here as well, so an empty text does not by itself tell success
    // from an unknown error.
    return "";
}
