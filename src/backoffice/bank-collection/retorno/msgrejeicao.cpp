// The banks' texts for the reason codes of a refused title: one table per bank, built once, the
// codes in the banks' own order (the first equal code wins).
#include <map>
#include <utility>
#include <vector>

#include "backoffice/bank-collection/retorno/processaretorno.h"

namespace {

using Tabela = std::vector<std::pair<std::string, std::string>>;

// Fallback text of FMsgRejeicao, used both when the bank has no table and when its table lacks the
// code. It is a plain C string, so it needs no construction at program start.
const char* const kPadrao = "Código de rejeição não identificado. Consultar seu banco/agência.";

// Writes n as two digits with a leading zero, so 7 gives "07" and 64 gives "64". n must be 0 to
// 99: 100 would give ":0", because the tens character runs past '9'.
std::string Dois(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// The common CNAB 240 reasons "01" to "64".
const std::vector<std::string>& Cnab240() {
    // The position is the code: index 0 holds the text of "01" and index 63 that of "64".
    // Inserting or removing an entry shifts every later reason, and with fewer than 64 entries the
    // loops in Tabela0001 and Tabela0104 would read past the end. The vector is built on the first
    // call and shared by reference afterwards.
    static const std::vector<std::string> t = {
        "Código do Banco inválido", "Código do registro detalhe inválido", "Código do segmento inválido",
        "Código do movimento não permitido para carteira", "Código do movimento inválido",
        "Tipo/número de inscrição do cedente inválidos", "Agência/conta/DV inválido", "Nosso Número inválido",
        "Nosso Número duplicado", "Carteira inválida", "Forma de cadastramento do título inválida",
        "Tipo de documento inválido", "Identificação da emissão do bloqueto inválida",
        "Identificação da distribuição do bloqueto inválida", "Características da cobrança imcompatíveis",
        "Data de vencimento inválida", "Data de vencimento anterior à data de emissão",
        "Vencimento fora do prazo de operação",
        "Título a cargo de Bancos Correspondentes com vencimento inferior", "Valor do título inválido",
        "Espécie do título inválida", "Espécie não permitida para a carteira", "Aceite inválido",
        "Data da emissão inválida", "Data da emissão posterior à data de entrada",
        "Código de juros de mora inválido", "Valor/taxa de juros de mora inválido", "Código do desconto inválido",
        "Valor do desconto maior ou igual ao valor do título", "Desconto a conceder não confere",
        "Concessão de desconto - já existe desconto anterior", "Valor do IOF inválido",
        "Valor do abatimento inválido", "Valor do abatimento maior ou igual ao valor do título",
        "Valor a conceder não confere", "Concessão de abatimento - já existe abatimento anterior",
        "Código para protesto inválido", "Prazo para protesto inválido",
        "Pedido de protesto não permitido para o título", "Título com ordem de protesto emitida",
        "Pedido de cancelamento/sustação para título sem instrução de protesto",
        "Código para baixa/devolução inválido", "Prazo para baixa/devolução inválido", "Código da moeda inválido",
        "Nome da sacado não informado", "Tipo/número de inscrição do sacado inválidos",
        "Endereço do sacado não informado", "CEP inválido", "CEP sem praça de cobrança",
        "CEP referente a um banco correspondente", "CEP incompatível com a unidade da federação",
        "Unidade da federação inválida", "Tipo/número de inscrição do sacador/avalista inválidos",
        "Sacador/avalista não informado", "Nosso Número no Banco Correposdente não informado",
        "Código do banco correspondente não informado", "Código da multa inválido", "Data da multa inválida",
        "Valor/percentual da multa inválido", "Movimento para título não cadastrado",
        "Alteração da agência cobradora/DV inválida", "Tipo de impressão inválido",
        "Entrada para título já cadastrado", "Número da linha inválido"};
    return t;
}

// Replaces the text of every entry whose code equals codigo, keeping its place in the table. It
// never adds: a code that is absent is silently ignored, so the entry must already be in the table
// when this is called.
void Troca(Tabela& t, const std::string& codigo, const std::string& texto) {
    for (auto& p : t)
        if (p.first == codigo) p.second = texto;
}

// Written out in full because this bank's codes have gaps and its wording differs from the common
// list. Tabela0756 starts from this table too, so a change here also reaches bank 0756.
Tabela Tabela0237() {
    return {{"02", "Código do registro detalhe inválido"},
            {"03", "Código da ocorrência inválida"},
            {"04", "Código de ocorrência não permitida para a carteira"},
            {"05", "Código de ocorrência não numérico"},
            {"07", "Agência/conta/dígito - Inválido"},
            {"08", "Nosso número inválido"},
            {"09", "Nosso número duplicado"},
            {"10", "Carteira inválida"},
            {"16", "Data de vencimento inválida"},
            {"18", "Vencimento fora do prazo de operação"},
            {"20", "Valor do título inválido"},
            {"21", "Espécie do título inválida"},
            {"22", "Espécie não permitida para a carteira"},
            {"24", "Data de emissão inválida"},
            {"38", "Prazo para protesto inválido"},
            {"44", "Agência cedente nao prevista"},
            {"50", "CEP irregular - Banco correspondente"},
            {"63", "Entrada para título já cadastrado"},
            {"68", "Débito não agendado - erro nos dados de remessa"},
            {"69", "Débito não agendado - sacado não consta no cadastro de autorizante"},
            {"70", "Débito não agendado - cedente não autorizado pelo sacado"},
            {"71", "Débito não agendado - cedente não participa do débito automático"},
            {"72", "Débito não agendado - código de moeda diferente de R$"},
            {"73", "Débito não agendado - data de vencimento inválida"},
            {"74", "Débito não agendado - conforme seu pedido, título não registrado"},
            {"75", "Débito não agendado - tipo de número de inscrição do debitado inválido"},
            {"48", "Cep inválido"}};
}

Tabela Tabela0001() {
    Tabela t;
    // Codes count from 1 and the vector from 0, hence i - 1: i = 16 pairs "16" with element 15,
    // "Data de vencimento inválida".
    for (int i = 1; i <= 64; ++i) t.emplace_back(Dois(i), Cnab240()[static_cast<size_t>(i - 1)]);
    return t;
}

Tabela Tabela0033() {
    // Starts from a fresh copy of the 64 common reasons, so the replacements below do not touch
    // bank 0001. With "A4" appended the table has 65 entries.
    Tabela t = Tabela0001();
    Troca(t, "01", "Código do banco invalido");
    Troca(t, "19", "Titulo a cargo de bancos correspondentes com vencimento inferior a xx dias");
    Troca(t, "32", "Valor do IOF");
    Troca(t, "40", "Título com ordem de protesto emitida");
    Troca(t, "45", "Nome do sacados não informado");
    t.emplace_back("A4", "Sacado DDA");
    return t;
}

// Appends one entry for each second letter from de to ate, both included, with a placeholder text
// that names the code. 'B', 'A', 'G' with "Ocorrência" adds the seven codes "BA" to "BG", the
// first reading "Ocorrência BA - consultar o layout do banco". Specific texts are put in later
// with Troca.
void Letras(Tabela& t, char primeira, char de, char ate, const std::string& familia) {
    for (char c = de; c <= ate; ++c) {
        // The braces matter: they make a string of these two characters, while parentheses would
        // choose the constructor that repeats c as many times as the numeric value of primeira.
        std::string codigo{primeira, c};
        t.emplace_back(codigo, familia + " " + codigo + " - consultar o layout do banco");
    }
}

Tabela Tabela0104() {
    Tabela t;
    // The table is first filled with whole ranges, 13 codes from "AA" to "AM", 130 from "VA" to
    // "ZZ" and 99 numeric ones, 242 in all.
    Letras(t, 'A', 'A', 'M', "Rejeição");
    for (char p : {'V', 'W', 'X', 'Y', 'Z'}) Letras(t, p, 'A', 'Z', "Rejeição");
    // Up to "64" the common texts apply; from "65" to "99" there is none to index, so a
    // placeholder carrying the code is made instead.
    for (int i = 1; i <= 99; ++i)
        t.emplace_back(Dois(i), i <= 64 ? Cnab240()[static_cast<size_t>(i - 1)]
                                        : "Rejeição " + Dois(i) + " - consultar o layout do banco");
    // These replacements must come after the ranges are filled, since Troca only changes entries
    // that exist.
    Troca(t, "AA", "Cód Desconto Preenchido, Obrig Data e Valor/Perc");
    Troca(t, "AF", "Título não está com situação “Em Aberto”");
    Troca(t, "VC", "Cedente deve ser padrão CNAB240");
    Troca(t, "WY", "Qtde dias para Protesto tem que estar entre 2 e 90");
    Troca(t, "YY", "Qtde de dias para Devolução tem que estar entre 5 e 120");
    Troca(t, "ZW", "Data/Valor Preenchidos, Obrigatório Dódigo Desconto");
    Troca(t, "ZZ", "Código Movimento Inválido p/ Segmento Y8");
    Troca(t, "43", "Prazo para Baixa/Devolução Inválido ");
    Troca(t, "81", "Literal REMESSA-TESTE - Válido só p/ fase testes");
    Troca(t, "99", "Código de DDD inválido");
    return t;
}

Tabela Tabela0756() {
    Tabela t;
    // The loop runs over a temporary copy, which the range-for keeps alive until it ends, so the
    // table of 0237 stays as it is.
    for (auto& p : Tabela0237()) {
        // "48" is left out for this bank, so looking it up here gives the fallback text.
        if (p.first == "48") continue;
        std::string texto = p.second;
        // Only an unaccented lower-case first letter is raised, by the ASCII distance of 32 ('a'
        // 97 to 'A' 65). The empty check guards the access to the first character.
        if (!texto.empty() && texto[0] >= 'a' && texto[0] <= 'z') texto[0] = static_cast<char>(texto[0] - 32);
        t.emplace_back(p.first, texto);
    }
    Troca(t, "07", "Agência/conta/Digito - |Inválido");
    Troca(t, "71", "Débito não agendado - Cedente não participa da modalidade de débito automático");
    // The letter families follow the 26 numeric codes kept above; their specific texts are set
    // after the last family is in.
    Letras(t, 'A', 'A', 'Z', "Ocorrência");
    Letras(t, 'B', 'A', 'G', "Ocorrência");
    Letras(t, 'C', 'A', 'P', "Código de barras");
    Letras(t, 'H', 'A', 'H', "Ocorrência");
    t.emplace_back("TA", "Lote Não Aceito - Totais do Lote com Diferença");
    Letras(t, 'Y', 'A', 'F', "Alegação");
    Troca(t, "AA", "Controle Inválido");
    Troca(t, "BD", "Inclusão Efetuada com Sucesso");
    Troca(t, "CA", "Código de Barras - Código do Banco Inválido");
    Troca(t, "HF", "Conta Corrente da Empresa com Saldo Insuficiente");
    Troca(t, "YF", "Alegação já Informada");
    return t;
}

Tabela Tabela0341() {
    Tabela t;
    // Only the listed codes exist for this bank, 55 in all. Each first gets a generic text
    // pointing to the layout, and the replacements below then give nine of them their own. A new
    // specific text needs its code in this list as well, or Troca does nothing.
    for (const char* c : {"03", "04", "05", "07", "08", "09", "10", "11", "12", "13", "14", "15", "18", "19",
                          "21", "22", "26", "27", "29", "30", "31", "35", "36", "37", "42", "52", "53", "54",
                          "55", "56", "57", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "70",
                          "78", "80", "81", "82", "83", "84", "85", "86", "87", "90", "97", "98", "99"})
        t.emplace_back(c, std::string("Rejeição ") + c + " - consultar a nota 20 do layout do banco");
    Troca(t, "03", "CEP sem atendimento de protesto no momento");
    Troca(t, "07", "Valor do título maior que 1.000.000,00");
    Troca(t, "08", "Não informado ou deslocado");
    Troca(t, "10", "Não informado ou deslocado");
    Troca(t, "21",
          "Carteira não aceita depositária correspondente / Estado da agência diferente do estado do pagador / "
          "Ag. cobradora não consta no cadastro ou encerrando");
    Troca(t, "35", "IOF maior que 5%");
    Troca(t, "54", "Banco correspondente - Título com vencimento inferior a 15 dias");
    Troca(t, "80", "Quantidade de contas beneficiárias do rateio maior que o permitido(máximo de 30 contas por título)");
    Troca(t, "99", "Conta de cobrança com flash cadastrado e sem registro de mensagem correspondente");
    return t;
}

// Builds all six tables together on the first call and returns the same map from then on. The key
// is the four-character bank code with its leading zeros, so "237" does not find "0237".
const std::map<std::string, Tabela>& TabelasRejeicao() {
    static const std::map<std::string, Tabela> t = {{"0001", Tabela0001()}, {"0237", Tabela0237()},
                                                    {"0104", Tabela0104()}, {"0756", Tabela0756()},
                                                    {"0033", Tabela0033()}, {"0341", Tabela0341()}};
    return t;
}

} // namespace

// Returns the code, " -- " and its text: "03" for bank "0237" gives "03 -- Código da ocorrência
// inválida". The code is shown even when it is unknown, so the reader can still look it up.
std::string TProcessaRetorno::FMsgRejeicao(const std::string& codigos, const std::string& codBanco) {
    // Only the first two characters are looked up. Starting at 0, substr does not throw on a short
    // string: an empty one gives an empty code, which matches no entry and ends in the fallback
    // text.
    const std::string codigo = codigos.substr(0, 2);
    std::string texto = kPadrao;
    auto it = TabelasRejeicao().find(codBanco);
    if (it != TabelasRejeicao().end())
        for (const auto& p : it->second)
            if (p.first == codigo) {
                texto = p.second;
                // Stopping here is what makes the first of two equal codes win.
                break;
            }
    return codigo + " -- " + texto;
}

// The table sizes, for the tests.
size_t TamanhoTabelaRejeicao(const std::string& codBanco) {
    // Counts entries, not distinct codes: 64 for "0001", 65 for "0033". A bank without a table
    // gives 0.
    auto it = TabelasRejeicao().find(codBanco);
    return it == TabelasRejeicao().end() ? 0 : it->second.size();
}
