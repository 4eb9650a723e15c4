// The texts of the framework's return codes and of the printer's last-command error numbers.
#include <map>
#include <string>

#include "devices/daruma-framework/darumafs700.h"

namespace {

// Built on the first call and kept for the life of the process, so the reference and the texts in
// it stay valid for callers. Keys are zero and negative numbers with gaps between them: -11 and
// -26, for instance, have no entry. If a key were listed twice, the map would keep the first text
// and drop the second without a compile error.
const std::map<int, const char*>& Retornos() {
    static const std::map<int, const char*> m = {
        {0, "Erro durante a execução."},
        {-1, "Erro do Método."},
        {-2, "Parâmetro incorreto."},
        {-3, "Alíquota (Situação tributária) não programada."},
        {-4, "Chave do Registry não encontrada."},
        {-5, "Erro ao Abrir a porta de Comunicação."},
        {-6, "Impressora Desligada."},
        {-7, "Erro no Número do Banco."},
        {-8, "Erro ao Gravar as informações no arquivo de Status ou de Retorno de Info."},
        {-9, "Erro ao Fechar a porta de Comunicação."},
        {-10, "O ECF não tem a forma de pagamento e não permite cadastrar esta forma."},
        {-24, "Forma de Pagamento não Programada."},
        {-25, "Totalizador nao ECF Não Vinculado não Programado."},
        {-27, "Foi Detectado Erro ou Warning na Impressora."},
        {-28, "Time-Out."},
        {-40, "Tag XML Inválida."},
        {-50, "Problemas ao Criar Chave no Registry."},
        {-51, "Erro ao Gravar LOG."},
        {-52, "Erro ao abrir arquivo."},
        {-53, "Fim de arquivo."},
        {-60, "Erro na tag de formatação DHTML."},
        {-90, "Erro Configurar a Porta de Comunicação."},
        {-99, "Parâmetro inválido ou ponteiro nulo de parâmetro."},
        {-101, "Erro ao LER ou ESCREVER arquivo"},
        {-102, "Erro arquivo corrompido"},
        {-103, "Não foram encontradas as DLLs auxiliares (lebin.dll e LeituraMFDBin.dll)"},
        {-104, "Data informada é inferior ao primeiro documento emitido"},
        {-105, "Data informada é maior que a ultima redução Z impressa"},
        {-106, "Nao possiu movimento fiscal"},
        {-107, "Porta de comunicação ocupada"},
        {-110, "Indica que o GT foi atualizado no arquivo de registro do PAF"},
        {-112, "O numero de serie ja existe no arquivo do PAF"},
        {-113, "ECF conectado nao cadastrado no arquivo do PAF"},
        {-114, "MFD Danificada"},
        {-115, "Erro ao abrir arquivos .idx/.dat/.mf"},
        {-116, "Intervalo solicitado não é válido"},
        {-117, "Impressora não identificada durante download dos binários"},
        {-118, "Erro ao abrir porta serial"},
        {-119, "Leitura dos binários abortada"},
    };
    // Hands out a reference to the one static map. textoRetorno calls this function more than once
    // and compares iterators, which is valid only because they all come from the same object;
    // returning a copy would break that.
    return m;
}

// The printer's own words for the errors a point of sale meets; the rest of the numbered ranges
// get a text naming their number, so no two codes read alike.
const std::map<int, const char*>& Erros() {
    // Covers 1 to 93 without gaps, all inside the first range of FaixaDeErros. A text added for a
    // number outside those ranges would not be shown, because textoErro tests the range before it
    // looks here; such an entry needs the range widened too.
    static const std::map<int, const char*> m = {
        {1, "ECF com falha mecânica"},
        {2, "MF não conectada"},
        {3, "MFD não conectada"},
        {4, "MF esgotada"},
        {5, "MFD esgotada"},
        {6, "MF com erro de gravação"},
        {7, "MFD com erro de gravação"},
        {8, "Relógio do ECF com defeito"},
        {9, "Cabeça de impressão levantada"},
        {10, "ECF em intervenção técnica"},
        {11, "Memória de trabalho corrompida"},
        {12, "Tampa do ECF aberta"},
        {13, "Comando inválido para o estado atual"},
        {14, "Comando não suportado"},
        {15, "Parâmetro inválido"},
        {16, "Valor inválido"},
        {17, "Quantidade inválida"},
        {18, "Hora inexistente"},
        {19, "Data inexistente"},
        {20, "Data anterior à do último documento"},
        {21, "Totalizador não fiscal inexistente"},
        {22, "Forma de pagamento inexistente"},
        {23, "Relatório gerencial inexistente"},
        {24, "Comando não permitido no estado atual do ECF"},
        {25, "Descrição do item em branco"},
        {26, "Unidade de medida inválida"},
        {27, "Código do produto em branco"},
        {28, "Limite de itens do cupom atingido"},
        {29, "Desconto maior que o valor do item"},
        {30, "Acréscimo inválido para o item"},
        {31, "Item já cancelado"},
        {32, "Cancelamento de item fora do cupom"},
        {33, "Desconto já aplicado ao item"},
        {34, "Acréscimo já aplicado ao item"},
        {35, "Subtotal zerado"},
        {36, "Desconto maior que o subtotal"},
        {37, "Cancelamento não permitido"},
        {38, "Último documento não é um cupom fiscal"},
        {39, "Comprovante de crédito ou débito já emitido"},
        {40, "Limite de comprovantes vinculados atingido"},
        {41, "Forma de pagamento não permite vinculado"},
        {42, "COO do vinculado não encontrado"},
        {43, "Estorno de comprovante não permitido"},
        {44, "Relatório gerencial já programado"},
        {45, "Limite de relatórios gerenciais atingido"},
        {46, "Limite de formas de pagamento atingido"},
        {47, "Limite de totalizadores não fiscais atingido"},
        {48, "Alíquota já programada"},
        {49, "Limite de alíquotas atingido"},
        {50, "Horário de verão não pode ser alterado agora"},
        {51, "Leitura da memória fiscal em andamento"},
        {52, "Intervalo de datas inválido"},
        {53, "Intervalo de reduções inválido"},
        {54, "Intervalo de COO inválido"},
        {55, "Cliente já identificado no cupom"},
        {56, "CPF ou CNPJ inválido"},
        {57, "Totalização já iniciada"},
        {58, "Pagamento já iniciado"},
        {59, "Valor pago insuficiente"},
        {60, "Troco não permitido para a forma de pagamento"},
        {61, "Mensagem promocional excede o limite"},
        {62, "Código de barras inválido"},
        {63, "Tipo de código de barras não suportado"},
        {64, "Guilhotina com defeito"},
        {65, "Gaveta não conectada"},
        {66, "Sensor de papel com defeito"},
        {67, "Temperatura da cabeça de impressão elevada"},
        {68, "Tensão de alimentação fora do limite"},
        {69, "Papel próximo do fim"},
        {70, "Falha na leitura da MFD"},
        {71, "Falha na leitura da MF"},
        {72, "Fim do papel"},
        {73, "ECF bloqueado por falta de redução Z"},
        {74, "ECF bloqueado até o próximo dia"},
        {75, "Data do sistema inconsistente com a do ECF"},
        {76, "Número de série inválido"},
        {77, "Usuário não programado"},
        {78, "Cupom fiscal aberto"},
        {79, "Documento não fiscal aberto"},
        {80, "Cupom fiscal não aberto"},
        {81, "Pagamentos não completam o total do cupom"},
        {82, "Cupom fiscal já totalizado"},
        {83, "Cupom fiscal sem itens"},
        {84, "Item inexistente ou já cancelado"},
        {85, "Valor do campo inválido"},
        {86, "Alíquota não programada"},
        {87, "Comprovante não fiscal não aberto"},
        {88, "RZ do movimento anterior pendente"},
        {89, "RZ do dia já emitida"},
        {90, "Totalizador ou forma de pagamento em branco"},
        {91, "Horário de verão já programado"},
        {92, "Leitura X inicial pendente"},
        {93, "Não há redução Z na memória fiscal"},
    };
    return m;
}

// Decides which numbers count as printer errors at all, apart from whether a text exists for them.
// Zero and negative numbers do not.
bool FaixaDeErros(int codigo) {
    // Both ends of each range belong to it: 179 and 184 are errors, while 180 to 183 between them
    // are not. The same holds for 305 against 306 and for 403 against 404.
    return (codigo >= 1 && codigo <= 179) || (codigo >= 184 && codigo <= 199) || (codigo >= 301 && codigo <= 305) ||
           (codigo >= 400 && codigo <= 403);
}

} // namespace

// Translates what a library call returned, not the printer's error number, which goes through
// textoErro. The two tables use separate numbering: 0 has a text here and gives an empty one
// there.
std::string TDarumaFS700::textoRetorno(int codigo) {
    auto it = Retornos().find(codigo);
    // An unknown code gives an empty text, so a caller can tell that there is nothing to show. For
    // example, -5 gives the port opening message, while 1 and -26 give "". The empty side must
    // stay a std::string: a null pointer there could not be turned into a text.
    return it == Retornos().end() ? std::string() : it->second;
}

// Has three outcomes. 72 gives "Fim do papel" from the table; 120 is in range without an entry and
// gives "Erro 120 do ECF: consulte o manual do equipamento"; 181 is out of range and gives an
// empty text.
std::string TDarumaFS700::textoErro(int codigo) {
    // This test must come first. Without it, 0 or 250 would fall through to the numbered text at
    // the end and be reported as a printer error.
    if (!FaixaDeErros(codigo)) return "";
    auto it = Erros().find(codigo);
    if (it != Erros().end()) return it->second;
    // Reached only by numbers in range that the table lacks, such as 94 to 179 or 301 to 305. The
    // number in the text is what tells them apart.
    return "Erro " + std::to_string(codigo) + " do ECF: consulte o manual do equipamento";
}
