/*
 * Checks the validation rules for Brazilian documents, state registrations, XML text, e-mail
 * addresses, free trade areas and SUFRAMA numbers, together with the text and digit helpers. Most
 * rules are plain functions fed from tables or single calls, where a failing table row prints its
 * input and the loop goes on. The XML check and the inconsistency list also talk to the user, so
 * those tests record the messages and, for a question, script the answers. The list is shared
 * state and is emptied before use.
 */
#include <gtest/gtest.h>

#include "core/listagenerica.h"
#include "core/validacoes.h"
#include "platform/messages/messages.h"

namespace {

struct CasoDoc {
    const char* numero;
    const char* tipo;
    bool valido;
};

// Covers both check digits, the length and the document type. For 111444777 the weights 10 to 2
// give 162, remainder 8, digit 11 - 8 = 3; with that 3 added, the weights 11 to 2 give 204,
// remainder 6, digit 5, hence the ending 35.
TEST(Validacoes, CpfCnpjCheckDigits) {
    // Repeated digits satisfy the arithmetic and must be refused separately. An 11-digit number
    // passes under type "X", but 14 digits fail under "F". Punctuation is not stripped here,
    // unlike in state registrations.
    const CasoDoc casos[] = {
        {"11144477735", "F", true},     {"11144477734", "F", false},    {"11111111111", "F", false},
        {"", "F", false},               {"1114447773", "F", false},     {"111444777350", "F", false},
        {"52998224725", "X", true},     {"11222333000181", "J", true},  {"11222333000180", "J", false},
        {"00000000000000", "J", false}, {"11222333000181", "F", false}, {"1122233300018", "J", false},
        {"111.444.777-35", "F", false},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCpfCnpj(c.numero, c.tipo), c.valido) << c.numero << " " << c.tipo;
}

// One registration with its unit and the expected verdict; units with several accepted forms have
// a row for each.
struct CasoIE {
    const char* uf;
    const char* ie;
    bool valida;
};

// One valid registration per unit (published examples) and a changed digit or a wrong form of each.
TEST(Validacoes, StateRegistrationOfEveryUnit) {
    // In SP, 11004249 with weights 1, 3, 4, 5, 6, 7, 8, 10 gives 164, remainder 10, whose last
    // digit 0 is the ninth digit. The first eleven digits with weights 3, 2, 10, 9, 8, 7, 6, 5, 4,
    // 3, 2 give 125, remainder 4, the twelfth. MT accepts the number with or without its leading
    // zeros, since they add nothing to the sum. Both RO forms end in the same 62521, whose
    // weighted sum 74 leaves 8 and gives digit 3.
    const CasoIE casos[] = {
        {"AC", "0100482300112", true},  {"AC", "0172030964575", true},  {"AC", "0172030964577", false},
        {"AC", "1172030964575", false}, {"AL", "240000048", true},      {"AL", "240071779", false},
        {"AL", "241000048", false},     {"AP", "030123459", true},      {"AP", "030123456", false},
        {"AP", "172030964", false},     {"AM", "100000010", true},      {"AM", "999999999", false},
        {"BA", "74694200", true},       {"BA", "61234557", true},       {"BA", "12345663", true},
        {"BA", "123456748", true},      {"BA", "162345651", true},      {"BA", "12345665", false},
        {"BA", "162345652", false},     {"BA", "1000003", false},       {"CE", "060000015", true},
        {"CE", "060000014", false},     {"DF", "0730000100109", true},  {"DF", "0716109443382", true},
        {"DF", "0716109443381", false}, {"ES", "999999990", true},      {"ES", "999999991", false},
        {"GO", "109876547", true},      {"GO", "110010000", true},      {"GO", "101199961", true},
        {"GO", "113636921", false},     {"GO", "135236987", false},     {"MA", "120000385", true},
        {"MA", "120000387", false},     {"MA", "130000385", false},     {"MG", "0623079040081", true},
        {"MG", "0623079040082", false}, {"MG", "0623079040091", false}, {"MT", "00130000019", true},
        {"MT", "130000019", true},      {"MT", "95192196672", false},   {"MS", "280000006", true},
        {"MS", "280000008", false},     {"PA", "159999995", true},      {"PA", "159999990", false},
        {"PB", "060000015", true},      {"PB", "060000014", false},     {"PR", "1234567850", true},
        {"PR", "1234567851", false},    {"PE", "032141840", true},      {"PE", "18100100000049", true},
        {"PE", "032141830", false},     {"PI", "012345679", true},      {"PI", "012345672", false},
        {"RJ", "10022002", true},       {"RJ", "99999993", true},       {"RJ", "10022009", false},
        {"RN", "200400401", true},      {"RN", "2000400400", true},     {"RN", "200400405", false},
        {"RS", "2243658792", true},     {"RS", "2243658791", false},    {"RO", "00000000625213", true},
        {"RO", "101625213", true},      {"RO", "00000000625214", false}, {"RR", "240061536", true},
        {"RR", "240013406", false},     {"SC", "251040852", true},      {"SC", "251040855", false},
        {"SP", "110042490114", true},   {"SP", "P011004243002", true},  {"SP", "110042490115", false},
        {"SP", "P011004248003", false}, {"SE", "271234563", true},      {"SE", "271234566", false},
        {"TO", "29010227836", true},    {"TO", "29010227833", false},   {"TO", "06087879999", false},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaInscricaoEstadual(c.ie, c.uf), c.valida) << c.uf << " " << c.ie;
}

// "ISENTO" passes in either case, while an empty text does not: a taxpayer without a registration
// has to say so. Separators are dropped before the check, but a letter in place of a digit still
// fails.
TEST(Validacoes, StateRegistrationGeneralRules) {
    EXPECT_TRUE(ValidaInscricaoEstadual("ISENTO", "SP"));
    EXPECT_TRUE(ValidaInscricaoEstadual("isento", "MG"));
    EXPECT_FALSE(ValidaInscricaoEstadual("", "SP"));
    EXPECT_TRUE(ValidaInscricaoEstadual("123", "EX"));    // outside the 27 units
    EXPECT_TRUE(ValidaInscricaoEstadual("062.307.904/0081", "MG"));  // separators removed
    EXPECT_TRUE(ValidaInscricaoEstadual("110.042.490.114", "SP"));
    EXPECT_FALSE(ValidaInscricaoEstadual("11004249011A", "SP"));
}

TEST(Validacoes, XmlCharactersNameTheFieldAndTheCharacters) {
    plat::ScopedRecordingMessages msgs;
    // The result reads the other way round from most validators: true means that invalid
    // characters were found and a message was shown.
    EXPECT_FALSE(ValidaCaracteresXML("RUA DAS FLORES, 10", "Nome"));
    EXPECT_TRUE(msgs->shown.empty());
    EXPECT_TRUE(ValidaCaracteresXML("JOAO|SILVA", "Nome"));
    ASSERT_EQ(msgs->shown.size(), 1u);
    // The whole sentence is compared, including the carriage return and the space at the end,
    // which the plural version lacks.
    EXPECT_EQ(msgs->shown[0].text, "No campo \"Nome\" o caractere \"|\" é considerado inválido para a geração de "
                                   "arquivos\rXML, como a NF-e e a integração OFF-Line, por isso deve ser removido. ");
    // The apostrophe occurs twice in the text but is listed once.
    EXPECT_TRUE(ValidaCaracteresXML("A<B>'C'", "Bairro"));
    EXPECT_EQ(msgs->shown[1].text, "No campo \"Bairro\" os caracteres \"<\", \">\", \"'\" são considerados inválidos "
                                   "para a geração de arquivos \rXML, como a NF-e e a integração OFF-Line, por isso "
                                   "devem ser removidos.");
    // Control characters such as tab count as invalid too, and the result holds the bare
    // characters without any message.
    EXPECT_EQ(CaracteresXMLInvalidos("a\tb\vc\"d"), "\t\v\"");
}

TEST(Validacoes, EmailRule) {
    // The last part of the domain needs two letters, so "x.c" fails, though a one-letter name
    // before it is fine. A dot at the very end is accepted, and accented letters are not.
    const std::pair<const char*, bool> casos[] = {
        {"cliente@x.com", true},      {"a.b+c_d-e@dominio.com.br", true}, {"@x.com", false},
        {"cliente@x.c", false},       {"cliente@xcom", false},             {"cliente@ab.cd", true},
        {"cli ente@x.com", false},    {"cliente@@x.com", false},           {"cliente", false},
        {"cliente@x.co.", true},     {"clié@x.com", false},               {"c@ab.c", false},
    };
    for (const auto& [t, ok] : casos) EXPECT_EQ(validacoes::validaEmail(t), ok) << t;
}

// The unit may be given as a code or a full name, in either case, and the city matters only for
// some units. For AP with the flag false the city decides: Macapá passes and Oiapoque does not,
// and a numeric city code works like a name. With the flag true an empty city is enough for AP,
// but the flag does not help a unit such as SP.
TEST(Validacoes, FreeTradeArea) {
    EXPECT_TRUE(validacoes::areaLivreComercio("AM", "", true));
    EXPECT_TRUE(validacoes::areaLivreComercio("ac", "RIO BRANCO", false));
    EXPECT_TRUE(validacoes::areaLivreComercio("Rondônia", "", false));
    EXPECT_FALSE(validacoes::areaLivreComercio("SP", "", true));
    EXPECT_TRUE(validacoes::areaLivreComercio("AP", "", true));
    EXPECT_FALSE(validacoes::areaLivreComercio("AP", "OIAPOQUE", false));
    EXPECT_TRUE(validacoes::areaLivreComercio("AP", "macapá", false));
    EXPECT_TRUE(validacoes::areaLivreComercio("AP", "1600600", false));
}

// Accents go, letter case stays and runs of spaces shrink to one. The byte string is split after
// \x87 because the following A is itself a hexadecimal digit and would be read as part of the
// escape.
TEST(Validacoes, NormalisedTexts) {
    EXPECT_EQ(validacoes::normalizaTexto("AVENIDA  SÃO   JOÃO"), "AVENIDA SAO JOAO");
    EXPECT_EQ(validacoes::normalizaTexto("praça da estação"), "praca da estacao");
    // A UTF-8 text read as Windows-1252: "Ã§" is "ç", "Ã£" is "ã".
    EXPECT_EQ(validacoes::normalizaTexto("PRA\xC3\x87" "A DA ESTA\xC3\x87\xC3\x83O"), "PRACA DA ESTACAO");
    EXPECT_EQ(validacoes::normalizaTexto("Rua 1º de maio"), "Rua 1o de maio");
    // A tab becomes a space, and the outer spaces are kept: nothing is trimmed.
    EXPECT_EQ(validacoes::normalizaTexto(" A\tB "), " A B ");
}

TEST(Validacoes, DigitsAndNumbers) {
    EXPECT_EQ(SomenteNumeros("(31) 9876-5432"), "3198765432");
    // An empty text counts as numeric but not as an integer, so a caller that converts after
    // EhNumerico must test for empty first. Only EhInteiro takes a sign.
    EXPECT_TRUE(EhNumerico(""));
    EXPECT_TRUE(EhNumerico("0123"));
    EXPECT_FALSE(EhNumerico("12a"));
    EXPECT_TRUE(EhInteiro("-12"));
    EXPECT_FALSE(EhInteiro("1.5"));
    EXPECT_FALSE(EhInteiro(""));
}

// For 10123456 the weights 9 to 2 give 86, remainder 9, and 11 - 9 = 2 is the only last digit
// accepted. Without its ninth digit the number is refused.
TEST(Validacoes, SuframaCheckDigit) {
    EXPECT_TRUE(validacoes::DigitoSuframaValido("101234562"));
    EXPECT_FALSE(validacoes::DigitoSuframaValido("101234568"));
    EXPECT_FALSE(validacoes::DigitoSuframaValido("10123456"));
}

TEST(ListaGenerica, QuestionAnswersOneForYesAndTwoForNo) {
    plat::ScopedRecordingMessages msgs;
    // Rows left by another test would otherwise appear in the question.
    ListaGenericaLimpa();
    ListaGenericaAdiciona("00000002", "JOSE", "");
    // The scripted buttons are used up in order, one for each question.
    msgs->script = {plat::MsgButton::Yes, plat::MsgButton::No};
    EXPECT_EQ(ListaGenericaConfirmacao("Pergunta"), 1);
    EXPECT_EQ(ListaGenericaConfirmacao("Pergunta"), 2);
    EXPECT_EQ(msgs->shown[0].title, "Lista de Inconsistências");
    // Each row is shown as code, dash and message inside the question's text.
    EXPECT_NE(msgs->shown[0].text.find("00000002 - JOSE"), std::string::npos);
    ListaGenericaLibera();
}

} // namespace
