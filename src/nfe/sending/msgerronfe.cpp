/*
 * Matches an error text against a fixed set of fragments and gathers one or more hint lines for
 * each one found. TrataMensagem stores the generic-phrase switch, then hands MontaDica a copy of
 * the message to search and overwrite. The rules do not exclude one another, so one message can
 * collect several hints, in the order of the tests. A direct call of MontaDica uses the switch
 * left by the last TrataMensagem.
 */
#include "nfe/sending/msgerronfe.h"

#include "platform/text/text.h"

namespace {
bool Tem(const std::string& texto, const char* parte) { return texto.find(parte) != std::string::npos; }
} // namespace

void TClassMsgErroNFe::TrataMensagem(const std::string& mensagem, bool semCampoGenerico, std::string& resultado) {
    semCampoGenerico_ = semCampoGenerico;
    resultado = mensagem + "\r\n";
    // MontaDica upper-cases its argument even when it returns false, so it works on a copy and
    // resultado keeps the message's own case.
    std::string texto = mensagem;
    if (MontaDica(texto)) resultado = texto;
}

bool TClassMsgErroNFe::MontaDica(std::string& texto) {
    // The fragments below are compared in capitals, so a new rule must be written in capitals or
    // it cannot match.
    texto = plat::AnsiUpperCase(texto);
    std::string bloco = "Verifique se as seguintes informações estão corretas:\r\n";
    bool algum = false;
    auto linha = [&](const std::string& l) {
        bloco += l + "\r\n";
        algum = true;
    };
    if (Tem(texto, "NCM")) {
        linha("- No Cadastro de Produtos, na aba Dados Tributários, a informação de Classificação Fiscal (NCM).");
        linha("- No Cadastro de Classificação Fiscal, a informação do código NCM.");
    }
    if (Tem(texto, "XBAIRRO"))
        linha("- No Cadastro de Clientes, na aba Cobrança/Entrega/Nfe, os campos de endereço para NF-e.");
    if (Tem(texto, "CAMPO ID") && Tem(texto, "CONCATENACAO")) {
        linha("- O CNPJ da chave de acesso, posição 7 a 20, difere do CNPJ da tag do XML.");
        linha("- Neste caso, o suporte deverá excluir a chave de acesso na tabela de complemento da NF-e.");
    }
    if (Tem(texto, "IE ")) {
        linha("- No Cadastro de Filiais, o preenchimento da Inscrição Estadual.");
        linha("- No Cadastro de Clientes, o preenchimento da Inscrição Estadual.");
        linha("- No Cadastro da Transportadora, o preenchimento da Inscrição Estadual.");
    }
    if (Tem(texto, "CNPJ")) linha("- O campo CNPJ deve conter apenas valores numéricos com 14 dígitos.");
    if (Tem(texto, "INVALID ACCORDING")) {
        linha("- A informação do campo tem caracter inconsistente conforme o padrão da Sefaz.");
        linha("- Por exemplo: para este campo só aceita caracteres númericos.");
    }
    if (Tem(texto, "PATTERN")) {
        std::string campo;
        // The brace anchors the start of the field name, not its end. The first match wins here,
        // but a pattern error on "}xBairro" has already added the customer address line above,
        // since that rule looks for the bare name.
        if (Tem(texto, "}XLGR")) campo = " endereço";
        else if (Tem(texto, "}NRO")) campo = "numero do endereço";
        else if (Tem(texto, "}XBAIRRO")) campo = "bairro";
        else if (!semCampoGenerico_) campo = "campo apresentado após }";
        linha("- Retirar espaço em branco a mais do " + campo + " ( início, meio ou final ).");
        linha("- A informação do campo tem caracter inconsistente conforme o padrão da Sefaz.");
        linha("- Por exemplo: Campo NCM tem que ter 2 ou 8 caracteres.");
    }
    if (Tem(texto, "}CMUN")) {
        linha("- No Cadastro de Clientes, a informação do código da cidade.");
        linha("- No Cadastro de Cidades, a informação do código do município.");
    }
    // The heading alone is not a hint: without a matching rule bloco is dropped and the caller
    // gets the upper-case text.
    if (algum) texto = bloco + "\r\n";
    return algum;
}
