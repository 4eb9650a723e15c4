// The file checks, the remembered folder, the collection-account match and the receivable search.
#include "backoffice/bank-collection/retorno/ambienteexecucao.h"

namespace {

using mvtest::Sql;
using mvtest::Um;

class ContaCobranca : public mvtest::AmbienteExecucao {};
class Localizacao : public mvtest::AmbienteExecucao {};

TEST_F(ContaCobranca, TheFolderIsRememberedUpToItsLastBackslash) {
    const std::string ini = (pasta / "Recvmod.ini").string();
    struct Caso {
        std::string arquivo, lido;
    } casos[] = {{"C:\\Retornos\\CB0101.RET", "C:\\Retornos\\"}, {"CB0101.RET", ""}, {"/srv/ret/a.ret", "/srv/ret/"}};
    for (const auto& c : casos) {
        TProcessaRetorno p(*con);
        p.CaminhoIni = ini;
        p.Arquivo = c.arquivo;
        p.PGravaCaminhoRetorno();
        TProcessaRetorno outra(*con);
        outra.CaminhoIni = ini;
        outra.PLeCaminhoRetorno();
        EXPECT_EQ(outra.Arquivo, c.lido) << c.arquivo;
    }
    // An empty path saves nothing: the folder of before stays.
    TProcessaRetorno p(*con);
    p.CaminhoIni = ini;
    p.Arquivo = "C:\\Retornos\\X.RET";
    p.PGravaCaminhoRetorno();
    p.Arquivo = "   ";
    p.PGravaCaminhoRetorno();
    p.PLeCaminhoRetorno();
    EXPECT_EQ(p.Arquivo, "C:\\Retornos\\");
    // A folder that cannot hold the file: the warning, and the screen goes on.
    p.CaminhoIni = (pasta / "nao-existe" / "Recvmod.ini").string();
    p.PGravaCaminhoRetorno();
    EXPECT_EQ(msgs->shown.back().text.rfind("Ocorreu um erro ao tentar salvar o caminho do arquivo:\r", 0), 0u);
}

TEST_F(ContaCobranca, OpeningChecksRefuseMarkedAndWrongSizedFiles) {
    const std::string marcado = "ARQUIVO JA PROCESSADO  " + std::string(30, 'X');
    const std::string de400 = std::string(400, '1');
    const std::string de400Espacos = std::string(390, '1') + std::string(10, ' ');
    const std::string de300 = std::string(300, '1');
    struct Caso {
        std::string linha;
        bool verifica240;
        std::string mensagem240;
        int tamanho;
        std::string mensagemTamanho;
    } casos[] = {
        {marcado, false, "O arquivo indicado já foi processado anteriormente. Verificar.", 0,
         "O arquivo indicado já foi processado anteriormente. Verificar."},
        {de400, false,
         "Verificar o arquivo indicado: erro no tamanho do registro encontrado - 400 (linha 1: 400 posições,"
         " esperadas 240).",
         400, ""},
        {de400Espacos, false,
         "Verificar o arquivo indicado: erro no tamanho do registro encontrado - 390 (linha 1: 400 posições,"
         " esperadas 240).",
         400, ""},
        {de300, false,
         "Verificar o arquivo indicado: erro no tamanho do registro encontrado - 300 (linha 1: 300 posições,"
         " esperadas 240).",
         0, "Verificar o arquivo indicado: tamanho do registro encontrado - 300 (linha 1: 300 posições, esperadas 240"
            " ou 400)."},
        {std::string(240, '2'), true, "", 240, ""},
    };
    for (const auto& c : casos) {
        TProcessaRetorno p(*con);
        int habilitou = 0;
        p.Tela.HabilitaBtConv = [&] { ++habilitou; };
        ASSERT_TRUE(p.Texto.Carrega(Arquivo("T.RET", {c.linha, "9"})));
        msgs->Clear();
        EXPECT_EQ(p.FVerificaArquivo(240), c.verifica240);
        EXPECT_EQ(msgs->shown.empty() ? "" : msgs->shown.back().text, c.mensagem240);
        msgs->Clear();
        EXPECT_EQ(p.FTamanhoRegistro(), c.tamanho);
        EXPECT_EQ(msgs->shown.empty() ? "" : msgs->shown.back().text, c.mensagemTamanho);
        EXPECT_EQ(habilitou, (c.verifica240 ? 0 : 1) + (c.tamanho ? 0 : 1));
    }
}

TEST_F(ContaCobranca, TheHeaderMatchesTheParametersAndTheBankAccount) {
    // A row whose account is not a number sits beside the right one: it never matches and never aborts.
    Sql(*con, {"INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO) VALUES ('01', '0341', '0999', 'AB-1', 0)"});
    struct Caso {
        std::string codBanco, banco, conta;
        bool resultado;
        std::string mensagem;
    } casos[] = {
        {"0237", "0341", "00012345", false,
         "Atenção. O arquivo indicado não corresponde a um arquivo de retorno do banco selecionado.\rLinha 1, campo"
         " banco: esperado \"0237\", encontrado \"0341\"."},
        {"0341", "0341", "999", false,
         "Atenção. A conta/convênio (999) constante neste arquivo \rnão foi encontrada nos parâmetros de cobrança.\r"
         "Linha 1, campo conta/convênio: encontrado \"999\", agência \"\"."},
        {"0341", "0341", "00012345", true, ""},
        {"0341", "0341", "777", true, ""},    // the covenant
        {"0341", "0341", "9777", true, ""},    // six characters from the second
    };
    for (const auto& c : casos) {
        auto p = Tela(c.codBanco, "");
        p->Registro.BancoArquivo = c.banco;
        p->Registro.ContaArquivo = c.conta;
        msgs->Clear();
        EXPECT_EQ(p->FLocalizaContaCobranca(), c.resultado) << c.conta;
        EXPECT_EQ(msgs->shown.empty() ? "" : msgs->shown.back().text, c.mensagem) << c.conta;
        if (c.resultado) {
            EXPECT_EQ(p->Registro.EmpresaConta, "01");
            EXPECT_EQ(p->Registro.ContaCorrente, "12345-6");
            EXPECT_EQ(p->Registro.AgenciaConta, "0400");
            EXPECT_EQ(p->EmpresaTarifa() + p->ContaTarifa() + p->AgenciaTarifa(), "0112345-60400");
        }
    }
}

TEST_F(ContaCobranca, AnAccountMissingFromTheRegisterOrSharedByAllCompanies) {
    Sql(*con, {"DELETE FROM CONTAS WHERE CODBANCO = '341'"});
    auto p = Tela("0341", "");
    bool focou = false;
    p->Tela.FocaCodBanco = [&] { focou = true; };
    p->Registro.BancoArquivo = "0341";
    p->Registro.ContaArquivo = "00012345";
    EXPECT_FALSE(p->FLocalizaContaCobranca());
    EXPECT_EQ(msgs->shown.back().text,
              "A conta 123456, o convênio 00012345 e/ou a agência 0400 deste retorno não foram localizadas\rno cadastro "
              "de contas correntes da empresa/filial selecionada \"01\".\rLinha 1, campo conta/convênio: encontrado "
              "\"00012345\", agência \"\".");
    EXPECT_TRUE(focou);

    // One account for every company: looked up under "ZZ", which widens the searches.
    Sql(*con, {"UPDATE PARAMREM SET USACONTAUNICA = 'S' WHERE CODBANCO = '0341'",
               "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('341', '0400', '0012345-6', 'ZZ')"});
    EXPECT_TRUE(p->FLocalizaContaCobranca());
    EXPECT_EQ(p->Registro.EmpresaConta, "ZZ");
    EXPECT_EQ(p->Registro.ContaCorrente, "0012345-6");
}

TEST_F(ContaCobranca, SafraAndSicrediAlternatives) {
    Sql(*con, {"INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, DIGAGEN, CONTA, DIGCONTA, MODELO, NOCONVENIO)"
               " VALUES ('01', '0422', '12', '3', '4567', '8', 0, 'X')",
               "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('422', '0123', '4567-8', '01')",
               "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO, CODBENEFICIARIO)"
               " VALUES ('01', '0748', '0700', '888', 0, '55555')",
               "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('748', '0700', '888', '01')"});
    struct Caso {
        std::string banco, agencia, conta;
        bool resultado;
        std::string contaCorrente, agenciaConta;
    } casos[] = {
        // Agency and account with their digits, the account zero-filled to nine; the scan by the account read as a number.
        {"0422", "123", "000045678", true, "4567-8", "0123"},
        {"0422", "124", "000045678", false, "", ""},
        // The beneficiary code, for the cooperative bank only; the stored account found as it is.
        {"0748", "", "55555", true, "888", "0700"},
    };
    for (const auto& c : casos) {
        auto p = Tela(c.banco, "");
        p->Registro.BancoArquivo = c.banco;
        p->Registro.AgenciaArquivo = c.agencia;
        p->Registro.ContaArquivo = c.conta;
        EXPECT_EQ(p->FLocalizaContaCobranca(), c.resultado) << c.banco << "/" << c.agencia;
        EXPECT_EQ(p->Registro.ContaCorrente + "|" + p->Registro.AgenciaConta,
                  c.resultado ? c.contaCorrente + "|" + c.agenciaConta : "|");
    }
}

TEST(ValorRetorno, DigitsCarryTwoImpliedDecimals) {
    struct Caso {
        const char* texto;
        double valor;
    } casos[] = {{"000000000012345", 123.45}, {"", 0}, {"     ", 0}, {"0000000100000", 1000}, {" 0000012345 ", 123.45}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(TProcessaRetorno::FValorRetorno(c.texto), c.valor) << c.texto;
    // An amount that cannot be read is never 0, and no reading of strtod's is taken either.
    for (const char* t : {"12A", "100,00", "100.00", "-0000010000", "1E5", "INF", "NAN", "0X1F", "0000000 1000",
                          "9999999999999", "1234567890123456"})
        EXPECT_THROW(TProcessaRetorno::FValorRetorno(t), std::exception) << t;
}

TEST_F(Localizacao, EachSearchFindsItsTitle) {
    TituloDe("512345-6", 100, "");
    // Titles of no bank: the combinations and the last search find them; search C asks the line's bank.
    TituloDe("NF500", 100, "000123456-7", "");
    TituloDe("NF600", 100, "1234567890");
    TituloDe("NF77777", 80, "", "", "02", "00000200", "2025-04-01");
    TituloDe("91234A", 50, "", "0001", "01", "00000123", "2025-04-02");
    struct Caso {
        std::string nosso, doc, venc;
        double valor;
        std::string achado, vencimento;
    } casos[] = {
        {"", "123456", "", 0, "512345-6", "10/03/2025"},        // combination with document choice 2
        {"0001234567", "", "", 0, "NF500", "10/03/2025"},        // our-number choice 2
        {"12345678XYZ", "", "", 0, "NF600", "10/03/2025"},       // bank 0341: the first eight characters
        {"", "77777", "01/04/2025", 80, "NF77777", "01/04/2025"}, // document, due date and amount, any company
        {"", "1234A", "02/04/2025", 50, "", ""},                 // a document ending in a letter never goes that far
        {"", "77777", "01/04/2025", 81, "", ""},
    };
    for (const auto& c : casos) {
        auto p = Execucao();
        Linha(*p, "06", c.nosso, c.doc);
        p->Registro.DataVencimento = c.venc.empty() ? "31/12/2030" : c.venc;
        p->Registro.ValorTitulo = c.valor;
        EXPECT_EQ(p->FLocalizaTitulo(), !c.achado.empty()) << c.nosso << c.doc;
        if (c.achado.empty()) continue;
        EXPECT_EQ(p->Registro.CodDocto, c.achado);
        EXPECT_EQ(p->QDocurec.CodDocto, c.achado);
        EXPECT_EQ(p->Registro.DataVencimento, c.venc.empty() ? c.vencimento : c.venc);
    }
    // A key the reader read blank is no key: the search goes on to the document, due date and amount.
    auto p = Execucao();
    Linha(*p, "06", "", "77777");
    p->PDefineTitulo("               ", "  ", "        ");
    p->Registro.DataVencimento = "01/04/2025";
    p->Registro.ValorTitulo = 80;
    EXPECT_TRUE(p->FLocalizaTitulo());
    EXPECT_EQ(p->Registro.CodDocto, "NF77777");
}

TEST_F(Localizacao, BankSpecificSearches) {
    TituloDe("NFB1", 10, "12345678901X", "0237");
    TituloDe("NFB2", 10, "12345678901Y", "0237", "02");
    Sql(*con, {"UPDATE DOCUREC SET NUMDOCBCO = 'B77' WHERE CODDOCTO = 'NFB1'",
               "UPDATE DOCUREC SET NUMDOCBCO = 'B88' WHERE CODDOCTO = 'NFB2'"});
    TituloDe("NF070", 10, "", "0070");
    struct Caso {
        std::string banco, uso, nosso, empresaConta, achado;
    } casos[] = {
        {"0237", "B77", "", "01", "NFB1"},            // the bank document number
        {"0237", "B88", "", "01", ""},                 // of another company
        {"0237", "B88", "", "ZZ", "NFB2"},             // an account of every company
        {"0070", "NF070", "", "01", "NF070"},         // the company-use field is the document
        {"0237", "", "12345678901Z", "01", "NFB1"},   // the first eleven characters
        {"0237", "", "12345678901Z", "ZZ", ""},       // any company: two titles share the eleven, neither is named
        {"0237", "", "12345678901Y", "ZZ", "NFB2"},   // the one that holds it whole, beside another sharing the eleven
    };
    for (const auto& c : casos) {
        auto p = Execucao();
        p->CodBanco = c.banco;
        Linha(*p, "06", c.nosso, "");
        p->Registro.UsoEmpresa = c.uso;
        p->Registro.EmpresaConta = c.empresaConta;
        EXPECT_EQ(p->FLocalizaTitulo() ? p->Registro.CodDocto : "", c.achado) << c.banco << c.uso << c.nosso;
    }
    // Bradesco counts the titles that share the first eleven characters.
    auto p = Execucao();
    p->CodBanco = "0237";
    p->Registro.EmpresaConta = "ZZ";
    EXPECT_TRUE(p->FNossoNumeroDuplicado("12345678901"));
    p->Registro.EmpresaConta = "01";
    EXPECT_FALSE(p->FNossoNumeroDuplicado("12345678901"));
}

TEST_F(Localizacao, AKnownKeyThatIsNotOpenStopsTheSearch) {
    TituloDe("NF800", 100, "", "0341", "01", "00000123", "2025-03-10", "2");
    TituloDe("NF801", 100, "");
    auto p = Execucao();
    Linha(*p, "06", "", "801");
    p->Registro.ValorTitulo = 100;
    p->PDefineTitulo("NF800", "FT", "00000123");
    // Search F would find NF801 by document, due date and amount: the reader's key ends the search first.
    EXPECT_FALSE(p->FLocalizaTitulo());
    p->PDefineTitulo("", "", "");
    EXPECT_TRUE(p->FLocalizaTitulo());
    EXPECT_EQ(p->Registro.CodDocto, "NF801");
    EXPECT_TRUE(p->FExisteTitulo("01", "NF800", "00000123", "FT"));
    EXPECT_FALSE(p->FExisteTitulo("01", "NF800", "", "FT"));
}

TEST_F(Localizacao, SharedOurNumbersAndPayerNames) {
    TituloDe("NF901", 10, "555");
    TituloDe("NF902", 10, "555");
    TituloDe("NF903", 10, "555", "0341", "02");
    auto p = Execucao();
    EXPECT_TRUE(p->FNossoNumeroDuplicado("555"));
    EXPECT_FALSE(p->FNossoNumeroDuplicado(" "));
    Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '2' WHERE CODDOCTO = 'NF902'"});
    EXPECT_FALSE(p->FNossoNumeroDuplicado("555"));
    p->Registro.EmpresaConta = "ZZ";
    EXPECT_TRUE(p->FNossoNumeroDuplicado("555"));

    struct Caso {
        std::string inscricao, cliente, nome;
    } casos[] = {{"99888777000166", "", "CLIENTE NAO IDENTIFICADO"},
                 {"11222333000181", "", "JOSE DA SILVA"},
                 {"00000000000", "00000123", "MARIA"},
                 {"", "", "CLIENTE NAO IDENTIFICADO"},
                 {"", "00000000", "CLIENTE NAO IDENTIFICADO"}};
    for (const auto& c : casos) {
        p->Registro.InscricaoSacado = c.inscricao;
        p->Registro.CodCliente = c.cliente;
        EXPECT_EQ(p->FNomeSacado(), c.nome) << c.inscricao << "/" << c.cliente;
    }
}

} // namespace

// Every search of the look-up passes over a title registered at another bank (it answers for no line
// of this bank, and is noted so the line can be listed naming it), and reads the line's our-number
// once, whatever blanks or zeros the bank pads it with: the searches, the guard of a number on two
// titles and the number a line may write alike. Only a title that competes (open, of this bank or of
// none) keeps a number from being written.
TEST_F(Localizacao, AnotherBanksTitleAnswersNoSearchAndTheNumberIsReadOnce) {
    TituloDe("NFO1", 100, "4400001", "0237");                                       // our-number
    TituloDe("NFO2", 100, "", "0237", "01", "00000123");                           // key
    TituloDe("NFO3", 80, "", "0237", "02", "00000200", "2025-04-01");              // document, due date, amount
    struct Caso {
        std::string nosso, doc, chave, venc;
        double valor;
    } casos[] = {
        {"4400001", "", "", "", 0}, {"00004400001", "", "", "", 0}, {"  4400001", "", "", "", 0},
        {"", "", "NFO2", "", 0},    {"", "NFO3", "", "01/04/2025", 80},
    };
    for (const auto& c : casos) {
        auto p = Execucao();
        Linha(*p, "06", c.nosso, c.doc);
        if (!c.chave.empty()) p->PDefineTitulo(c.chave, "FT", "00000123");
        if (!c.venc.empty()) p->Registro.DataVencimento = c.venc;
        p->Registro.ValorTitulo = c.valor;
        EXPECT_FALSE(p->FLocalizaTitulo()) << c.nosso << c.doc << c.chave;
        ASSERT_TRUE(p->TituloOutroBanco.has_value()) << c.nosso << c.doc << c.chave;
        EXPECT_EQ(p->TituloOutroBanco->CodBanco, "0237");
    }
    // The line's own title beside it: found by the number however it is padded; the guard counts both.
    TituloDe("NF44", 100, "4400001");
    for (const std::string nosso : {"4400001", "00004400001", "  4400001", "4400001  "}) {
        auto p = Execucao();
        Linha(*p, "06", nosso, "");
        EXPECT_TRUE(p->FLocalizaTitulo()) << nosso;
        EXPECT_EQ(p->Registro.CodDocto, "NF44") << nosso;
        EXPECT_FALSE(p->TituloOutroBanco.has_value()) << nosso;
        EXPECT_TRUE(p->FNossoNumeroDuplicado(nosso)) << nosso;
    }
    // Writing a number: another bank's title or a settled one holding it is no obstacle; an open one of
    // this bank is.
    TituloDe("NF45", 100, "");
    TituloDe("NFL", 100, "4500002", "0341", "01", "00000123", "2025-03-10", "2");
    TituloDe("NFC", 100, "4600003");
    auto p = Execucao();
    TTitulo nf45;
    nf45.CodEmpresa = "01";
    nf45.CodDocto = "NF45";
    EXPECT_EQ(p->NossoNumeroParaGravar(nf45, "  4400001").value_or("-"), "-") << "NF44, open, of this bank";
    Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '2' WHERE CODDOCTO = 'NF44'"});
    EXPECT_EQ(p->NossoNumeroParaGravar(nf45, "  4400001").value_or("-"), "4400001");
    EXPECT_EQ(p->NossoNumeroParaGravar(nf45, "004500002").value_or("-"), "004500002");
    EXPECT_EQ(p->NossoNumeroParaGravar(nf45, "4600003").value_or("-"), "-");
    EXPECT_EQ(p->NossoNumeroParaGravar(nf45, "0000000").value_or("-"), "-");
}
