/*
 * Checks how TClassMsgErroNFe turns an NF-e error text into hints for the user. TrataMensagem puts
 * a heading above the hints of the rules that match and ends them with a blank line; when none
 * match it returns the message itself with CR LF. MontaDica is checked alone for its result and
 * for what it does to the text passed in.
 */
#include "nfe/sending/msgerronfe.h"

#include <gtest/gtest.h>

namespace {

const std::string kCabecalho = "Verifique se as seguintes informações estão corretas:\r\n";
const std::string kPadrao2 = "- A informação do campo tem caracter inconsistente conforme o padrão da Sefaz.\r\n"
                             "- Por exemplo: Campo NCM tem que ter 2 ou 8 caracteres.\r\n";

TEST(TClassMsgErroNFe, HintsByRuleInOrder) {
    struct Caso {
        std::string mensagem;
        bool semCampoGenerico;
        std::string esperado;
    };
    // One message can match several rules: the first case gives two NCM hints and then the CNPJ
    // hint. For a pattern error, xLgr is named as the address; xCpl has no name of its own, and
    // there the flag decides between a generic field text and no name.
    const Caso casos[] = {
        {"Erro no ncm do item; cnpj inválido", true,
         kCabecalho +
             "- No Cadastro de Produtos, na aba Dados Tributários, a informação de Classificação Fiscal (NCM).\r\n"
             "- No Cadastro de Classificação Fiscal, a informação do código NCM.\r\n"
             "- O campo CNPJ deve conter apenas valores numéricos com 14 dígitos.\r\n\r\n"},
        {"The value violates the pattern of '{ns}xLgr'", false,
         kCabecalho + "- Retirar espaço em branco a mais do  endereço ( início, meio ou final ).\r\n" + kPadrao2 +
             "\r\n"},
        {"pattern of '{ns}xCpl'", false,
         kCabecalho + "- Retirar espaço em branco a mais do campo apresentado após } ( início, meio ou final ).\r\n" +
             kPadrao2 + "\r\n"},
        {"pattern of '{ns}xCpl'", true,
         kCabecalho + "- Retirar espaço em branco a mais do  ( início, meio ou final ).\r\n" + kPadrao2 + "\r\n"},
        {"Rejeição: IE do destinatário não informada", true,
         kCabecalho + "- No Cadastro de Filiais, o preenchimento da Inscrição Estadual.\r\n"
                      "- No Cadastro de Clientes, o preenchimento da Inscrição Estadual.\r\n"
                      "- No Cadastro da Transportadora, o preenchimento da Inscrição Estadual.\r\n\r\n"},
        // Upper case takes the accents too: "ção" of "concatenação" never matches "CONCATENACAO".
        {"Campo Id difere da concatenação", true, "Campo Id difere da concatenação\r\n"},
        {"Rejeição: Duplicidade de NF-e", true, "Rejeição: Duplicidade de NF-e\r\n"},
    };
    for (const auto& c : casos) {
        // A new object and an empty result for each case keep hints from carrying over.
        TClassMsgErroNFe m;
        std::string r;
        m.TrataMensagem(c.mensagem, c.semCampoGenerico, r);
        EXPECT_EQ(r, c.esperado) << c.mensagem;
    }
}

TEST(TClassMsgErroNFe, NoRuleLeavesTheTextUpperCasedWithAccents) {
    TClassMsgErroNFe m;
    // The argument is changed in place even when the answer is false, whereas TrataMensagem
    // returned unmatched messages in their original case.
    std::string t = "Duplicidade de Nota fiscal eletrônica";
    EXPECT_FALSE(m.MontaDica(t));
    EXPECT_EQ(t, "DUPLICIDADE DE NOTA FISCAL ELETRÔNICA");
}

} // namespace
