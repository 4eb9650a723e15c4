/*
 * Prints each kind of settlement receipt and compares the result with the expected lines. The text
 * receipts are sent to a file in a temporary print folder and read back line by line; the graphic
 * ones are captured as a display list through two replaceable hooks, one answering the prompt and
 * one receiving the output. Layout follows the branch record and the receivables parameters, which
 * the tests change before printing. The printer choice, the work date and the hooks are shared by
 * the whole process, so each fixture sets them in SetUp and clears them in TearDown.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/funcoes.h"
#include "dav/cheque.h"
#include "parameters/pararecdao.h"
#include "platform/datetime/datetime.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-records/finance/preterc.h"
#include "backoffice/receivables/receipts/recibografico.h"
#include "backoffice/receivables/receipts/recibos.h"
#include "backoffice/receivables/vizinhosliquidacao.h"
#include "records/filiais.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/pasta.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Executa;

// The lines of page 1 of a page file ("[Pag1,LinN]=text").
std::vector<std::string> Linhas(const std::string& arquivo) {
    // Blank printed lines are kept, as "[Pag1,Lin4]=" gives an empty text, so an index in the
    // result is a line position on the page. Other pages and entries without "]=" are skipped.
    std::vector<std::string> r;
    const std::string texto = plat::ReadFileBytes(arquivo);
    size_t i = 0;
    while (i < texto.size()) {
        size_t f = texto.find("\r\n", i);
        // A last line without CRLF runs to the end of the text; i then lands beyond the size and
        // the loop stops.
        if (f == std::string::npos) f = texto.size();
        const std::string l = texto.substr(i, f - i);
        i = f + 2;
        const auto igual = l.find("]=");
        if (l.rfind("[Pag1,Lin", 0) == 0 && igual != std::string::npos) r.push_back(l.substr(igual + 2));
    }
    return r;
}

// Prints to recibo.txt instead of a device. The clock is fixed at 14:07 on 5 March 2025, so the
// hour on the page is known.
class Recibos : public mvtest::AmbienteTroca {
protected:
    mvtest::PastaImpressao pasta;
    plat::ScopedClock relogio{plat::EncodeDateTime(2025, 3, 5, 14, 7, 0, 0)};
    TFiliais filial;
    TPararec pararec;

    void SetUp() override {
        AmbienteTroca::SetUp();
        pasta.Portas("LPT1=" + pasta.Caminho("lpt1.prn") + "\r\nPADRAO=LPT1\r\n");
        // The choice outlives a test, so it is emptied before being pointed at the file.
        EscolhaTelaImp() = {};
        EscolhaTelaImp().salvarArquivo = true;
        EscolhaTelaImp().arquivoSalvar = pasta.Caminho("recibo.txt");
        filial.Codempresa = "01";
        filial.Nomeempresa = "LOJA CENTRO";
        filial.Cgc = "12345678000190";
        filial.Cidade = "CURITIBA";
        filial.Endereco = "RUA XV";
        filial.Numero = "100";
        filial.Bairro = "CENTRO";
        filial.Estado = "PR";
        filial.Cep = "80000-000";
        filial.Telefone = "4133334444";
        filial.Email = "loja@exemplo.com";
        pararec.Formatorecibo = 1;
    }
    void TearDown() override {
        EscolhaTelaImp() = {};
        AmbienteTroca::TearDown();
    }
    // Holds pointers to the fixture's branch and parameters rather than copies, so a later change
    // to either shows in the receipt. The payment date is the day before the clock's, to tell
    // which of the two is printed, and the blanks around the document code check that it is
    // trimmed.
    TDadosRecibo Individual(double pago = 150) {
        TDadosRecibo d;
        d.filial = &filial;
        d.pararec = &pararec;
        d.codCliente = "00000123";
        d.nomeCliente = "MARIA";
        d.tipoMov = "04";
        d.tipoDocto = "DP";
        d.codDocto = " 4455 ";
        d.dtEmissao = plat::EncodeDate(2025, 1, 10);
        d.dtVencimento = plat::EncodeDate(2025, 2, 10);
        d.dtPagamento = plat::EncodeDate(2025, 3, 4);
        d.valorDocto = 1234.5;
        d.jurosMulta = 2.25;
        d.valorDesconto = 0;
        d.valorPago = pago;
        return d;
    }
    // Prints and reads back at once, because the next print in the same test replaces the file.
    std::vector<std::string> Imprime(TBaseRecibo& r) {
        r.imprimir();
        return Linhas(pasta.Caminho("recibo.txt"));
    }
};

TEST_F(Recibos, IndividualReceiptGoldenPage) {
    pararec.Dados_adicionais_recibo_liq = "S";
    TDadosRecibo d = Individual();
    TReciboLiquidacaoIndividual r(d, *con);
    const auto l = Imprime(r);
    const std::string palavras = "CENTO E CINQUENTA REAIS";
    // The page is 58 columns wide. Centred lines get half of the spare room, rounded down: the
    // 19-character title leaves 39, so 19 blanks, and the 11-character name leaves 47, so 23. The
    // 23-character amount in words is filled with 35 stars and followed by two full rows of them.
    // The date line uses the payment date, the 4th, not the clock's 5th. The eight blank lines at
    // the end are the feed of Formatorecibo 1.
    const std::vector<std::string> esperado = {
        std::string(19, ' ') + "RECIBO DE PAGAMENTO",
        "",
        "LOJA CENTRO",
        "RUA XV, 100 - CENTRO",
        "PR - CURITIBA - CEP: 80000-000",
        "Telefone: 4133334444",
        "E-mail: loja@exemplo.com",
        "",
        "Declaramos ter recebido de: ",
        "00000123-MARIA",
        "a importancia de R$ 150,00",
        palavras + std::string(58 - palavras.size(), '*'),
        std::string(58, '*'),
        std::string(58, '*'),
        "",
        "Ref. a: ",
        "",
        "   Documento       Data Pagto.   Data Venc.   Data Emissao",
        "   4455            04/03/2025    10/02/2025   10/01/2025",
        "",
        "   Vl.Docto    Juros-Multa   Desconto     Vl.Pago",
        "   1.234,50    2,25          0,00         150,00",
        "",
        "Por ser verdade: ",
        "",
        "CURITIBA, 04 de Março de 2025",
        "", "", "", "",
        std::string(58, '_'),
        std::string(23, ' ') + "LOJA CENTRO",
        std::string(17, ' ') + "CGC: 12.345.678/0001-90",
        "",
        "USUARIO: DEMO",
        "HORA: 14:07",
        "NÃO É VÁLIDO COMO DOCUMENTO FISCAL",
        "", "", "", "", "", "", "", "",
    };
    EXPECT_EQ(l, esperado);
}

// With no printer configured for the receipt's port, the clerk gets the one box that says so and
// where to set one; the receipt then ends quietly instead of adding a box of its own.
TEST_F(Recibos, NoPrinterConfiguredShowsOneBoxAndPrintsNothing) {
    // The default port has no entry of its own here. The saved-file choice made by SetUp is
    // cleared next, as it would send the receipt to the file and the printer would not be looked
    // up.
    pasta.Portas("PADRAO=LPT9\r\n");
    EscolhaTelaImp() = {};
    for (const std::string opcao : {"FLiqInd", "FLiqLote"}) {
        SCOPED_TRACE(opcao);
        msgs->shown.clear();
        if (opcao == "FLiqInd") {
            TReciboLiquidacaoIndividual r(Individual(), *con);
            r.impressora().SetPreview(false);  // printed, as the settlement's "Imprimir" asks
            EXPECT_NO_THROW(r.imprimir());
        } else {
            TDadosReciboLote d;
            // Fills the inherited part of the batch data through its base class; the list of
            // documents stays empty, which does not matter since nothing gets printed.
            static_cast<TDadosRecibo&>(d) = Individual();
            TReciboLiquidacaoEmLote r(d, *con);
            r.impressora().SetPreview(false);
            EXPECT_NO_THROW(r.imprimir());
        }
        ASSERT_EQ(msgs->shown.size(), 1u);
        // rfind at position 0 compares the beginning of the text, leaving the rest of the message
        // free.
        EXPECT_EQ(msgs->shown[0].text.rfind("Nenhuma impressora configurada", 0), 0u) << msgs->shown[0].text;
    }
}

TEST_F(Recibos, PageEndPartialNoticeAndLongWords) {
    // Formatorecibo 0 ejects the page instead of feeding eight lines; no additional data: no
    // company block and no user lines; a partial settlement prints its notice.
    pararec.Formatorecibo = 0;
    TDadosRecibo d = Individual(987654321.99);
    d.tipoMov = "05";
    TReciboLiquidacaoIndividual r(d, *con);
    // Without the five lines of the company block, "Declaramos" moves up from index 8 on the
    // golden page to 3, and the customer, the amount and its words follow at 4, 5 and 6.
    const auto l = Imprime(r);
    ASSERT_GT(l.size(), 20u);
    EXPECT_EQ(l[3], "Declaramos ter recebido de: ");
    // Words longer than 58 print whole without stars.
    EXPECT_GT(l[6].size(), 58u);
    EXPECT_EQ(l[6].find('*'), std::string::npos);
    EXPECT_EQ(l[7], std::string(58, '*'));
    EXPECT_NE(std::find(l.begin(), l.end(), "Docto. Parcialmente Liquidado "), l.end());
    EXPECT_EQ(std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("USUARIO", 0) == 0; }),
              l.end());
    // The eject ends the page: no eight fed lines after the signature.
    ASSERT_EQ(l.size(), 31u);
    EXPECT_EQ(l[29], std::string(17, ' ') + "CGC: 12.345.678/0001-90");
    EXPECT_EQ(l[30], "");
    // A write-off (03) is not a partial settlement.
    TDadosRecibo baixa = Individual();
    baixa.tipoMov = "03";
    TReciboLiquidacaoIndividual r2(baixa, *con);
    const auto l2 = Imprime(r2);
    EXPECT_EQ(std::find(l2.begin(), l2.end(), "Docto. Parcialmente Liquidado "), l2.end());
}

// The rule for the signature is still printed, but the line below it is blank. The date must not
// begin with the comma that normally follows the city.
TEST_F(Recibos, BranchWithoutNameOrCityDropsSignatureAndStartsTheDateWithTheDay) {
    filial.Nomeempresa = "";
    filial.Cidade = "";
    TDadosRecibo d = Individual();
    TReciboLiquidacaoIndividual r(d, *con);
    const auto l = Imprime(r);
    const auto traco = std::find(l.begin(), l.end(), std::string(58, '_'));
    ASSERT_NE(traco, l.end());
    EXPECT_EQ(*(traco + 1), "");
    EXPECT_NE(std::find(l.begin(), l.end(), "04 de Março de 2025"), l.end());
}

// Three kinds of receipt are printed in turn from the same customer data, each in its own block so
// that its objects end before the next begins.
TEST_F(Recibos, BatchByValueAndIntegratedKinds) {
    TDadosReciboLote lote;
    static_cast<TDadosRecibo&>(lote) = Individual(300);
    // Each row must show its own paid value, 100 and 200, not the 300 of the whole receipt nor the
    // document's 1,234.50.
    lote.documentos = {Individual(100), Individual(200)};
    lote.documentos[1].codDocto = "4456";
    {
        TReciboLiquidacaoEmLote r(lote, *con);
        const auto l = Imprime(r);
        EXPECT_EQ(l[3], "Declaramos ter recebido do cliente: ");
        // Rows are checked relative to the heading, so that a change higher on the page does not
        // break them.
        const auto cab = std::find(l.begin(), l.end(), "Documento      TP   Emissao     Vencimento  Valor");
        ASSERT_NE(cab, l.end());
        EXPECT_EQ(*(cab + 1), "4455           DP   10/01/2025  10/02/2025  100,00");
        EXPECT_EQ(*(cab + 2), "4456           DP   10/01/2025  10/02/2025  200,00");
        EXPECT_NE(std::find(l.begin(), l.end(), "Data de Pagamento:  04/03/2025"), l.end());
    }
    // The collection takes ownership of the cheque, while the receipt data below keep a bare
    // pointer to the collection. It is therefore declared outside both blocks that print it.
    TColPreterc cheques;
    auto c = std::make_unique<TPreterc>();
    c->SetCodbanco("0001");
    c->SetCodagen("1234");
    c->SetConta("55555");
    c->SetNumcheque("000123");
    c->SetDt_entrada(plat::EncodeDate(2025, 4, 1));
    c->SetVlrcheque(300);
    c->SetSacado("JOAO");
    c->SetCgccpf("12345678901");
    cheques.Add(std::move(c));
    {
        TDadosReciboValor v;
        static_cast<TDadosRecibo&>(v) = Individual(300);
        v.codLiqValor = "77";
        v.documentos = {Individual(300)};
        // The corrected value is the document's 1,234.50 plus 2.25 of interest, and the open value
        // is what remains after paying 300: 1,236.75 - 300 = 936.75. Both are given by the caller
        // and printed as they are.
        v.documentos[0].valorCorrigido = 1236.75;
        v.documentos[0].valorAberto = 936.75;
        TReciboLiquidacaoPorValor r(v, *con);
        auto l = Imprime(r);
        // The settlement code is padded with zeros to twelve digits.
        EXPECT_EQ(l[0], "RECIBO DE PAGAMENTO NUMERO: 000000000077");
        EXPECT_EQ(l[3], "DECLARAMOS TER RECEBIDO DE: ");
        // This layout is 90 columns wide and has one full row of stars, where the individual
        // receipt has two.
        EXPECT_EQ(l[7], std::string(90, '*'));
        EXPECT_NE(l[8], std::string(90, '*'));
        EXPECT_EQ(std::find(l.begin(), l.end(), "CHEQUES UTILIZADOS:"), l.end());
        // With a null pointer the cheque section was left out altogether; setting it brings the
        // section in.
        v.cheques = &cheques;
        TReciboLiquidacaoPorValor r2(v, *con);
        l = Imprime(r2);
        const auto ch = std::find(l.begin(), l.end(), "CHEQUES UTILIZADOS:");
        ASSERT_NE(ch, l.end());
        EXPECT_EQ(*(ch + 4), "0001  1234    55555           000123      01/04/2025       300,00");
        const auto doc = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("DP 4455", 0) == 0; });
        ASSERT_NE(doc, l.end());
        EXPECT_EQ(*doc, "DP 4455          10/01/2025 10/02/2025     1.234,50     1.236,75      300,00        936,75");
        EXPECT_NE(std::find(l.begin(), l.end(), "POR SER VERDADE: "), l.end());
        EXPECT_NE(std::find(l.begin(), l.end(), std::string(40, '_')), l.end());
    }
    {
        TDadosReciboIntegrada v;
        static_cast<TDadosRecibo&>(v) = Individual(300);
        v.documentos = {Individual(300)};
        v.cheques = &cheques;
        TReciboLiquidacaoIntegrada r(v, *con);
        const auto l = Imprime(r);
        EXPECT_EQ(l[0], std::string(12, ' ') + "RECIBO DE PAGAMENTO");
        // This notice appears on a receipt paid with a cheque. The payer's number is printed
        // without a mask, while the branch's is masked and labelled CNPJ instead of the CGC used
        // on the individual page.
        EXPECT_NE(std::find(l.begin(), l.end(), "Recibo só terá validade após compensação do cheque"), l.end());
        EXPECT_NE(std::find(l.begin(), l.end(), "12345678901         JOAO"), l.end());
        const auto cnpj = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.find("CNPJ: ") != std::string::npos; });
        ASSERT_NE(cnpj, l.end());
        EXPECT_EQ(*cnpj, std::string(13, ' ') + "CNPJ: 12.345.678/0001-90");
    }
}

// With a width of 10, "abc defgh ijkl" is cut at the blank after "defgh": the head gets "abc
// defgh" and the text keeps "ijkl". When no blank lies within the width, or the text already fits,
// the text is left whole and the head is emptied.
TEST_F(Recibos, QuebraLinhaSplitsAtTheLastBlankWithinTheWidth) {
    TDadosRecibo d = Individual();
    TReciboLiquidacaoIndividual r(d, *con);
    r.impressora().PageWidth = 10;
    struct Caso {
        std::string texto, resto, cabeca;
    } casos[] = {{"abc defgh ijkl", "ijkl", "abc defgh"}, {"abcdefghijklm", "abcdefghijklm", ""}, {"curto", "curto", ""}};
    for (auto c : casos) {
        // Starts filled, to show that quebraLinha clears the head when it does not cut.
        std::string cab = "x";
        std::string t = c.texto;
        r.quebraLinha(t, cab);
        EXPECT_EQ(t, c.resto) << c.texto;
        EXPECT_EQ(cab, c.cabeca) << c.texto;
    }
    EXPECT_EQ(r.formataCnpj("12345678000190"), "12.345.678/0001-90");
}

// ---- The settlement's own printouts ----

class ReciboDaLiquidacao : public Recibos {
protected:
    // This path takes a movement's key and reads the rest from the database, so the branch,
    // parameters, document and movement are stored as rows instead of set on the fixture's
    // objects. The movement is a partial one, 150 paid on 200.
    void SetUp() override {
        Recibos::SetUp();
        // A third date, beside the payment on the 4th and the clock on the 5th, so the date line
        // shows which one it takes.
        DataTrabalhoTexto = "06/03/2025";
        Executa(*con, {"UPDATE FILIAIS SET NOMEEMPRESA = 'LOJA CENTRO', CGC = '12345678000190', CIDADE = 'CURITIBA'",
                       "INSERT INTO PARAREC (FORMATORECIBO, DADOS_ADICIONAIS_RECIBO_LIQ, IMPRIMECPFCNPJDUPLICATARECIBO)"
                       " VALUES (1, 'N', 'N')",
                       "INSERT INTO DOCUREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, VALORDOCTO, DT_EMISSAO,"
                       " DT_VENCIMENTO, SITUACAO) VALUES ('01', '00000123', 'DP', '4455', 200, '2025-01-10',"
                       " '2025-02-10', '3')",
                       "INSERT INTO MOVIREC (CODEMPRESA, CODCLIENTE, TIPODOCTO, CODDOCTO, TIPOMOV, NUMORD, VALORMOV,"
                       " JUROSMULTA, VALORDESC, DT_MOVIMENTO, ESTORNADO) VALUES ('01', '00000123', 'DP', '4455', '05',"
                       " '000000000042', 150, 0, 0, '2025-03-04', 'N')"});
    }
    void TearDown() override {
        // Global text: left set, it would reach tests that run later in the same process.
        DataTrabalhoTexto.clear();
        Recibos::TearDown();
    }
};

TEST_F(ReciboDaLiquidacao, PrintsTheScreensLayoutWithTheWorkDateAndTheCnpjOnlyWhenAsked) {
    // "C" prints nothing. It has to be tried before "V", since the file would exist afterwards.
    ImprimeReciboLiquidacao(*con, "00000123", "DP", "4455", "000000000042", "C");
    EXPECT_FALSE(plat::FileExists(pasta.Caminho("recibo.txt")));
    ImprimeReciboLiquidacao(*con, "00000123", "DP", "4455", "000000000042", "V");
    auto l = Linhas(pasta.Caminho("recibo.txt"));
    ASSERT_GT(l.size(), 20u);
    EXPECT_EQ(l[4], "00000123  MARIA");
    EXPECT_EQ(l[5], "a importancia de R$ 150,00");
    // Columns are the document's 200, no interest, no discount and the 150 of the movement.
    EXPECT_NE(std::find(l.begin(), l.end(), "   200,00      0,00          0,00         150,00"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "Docto. Parcialmente Liquidado "), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "CURITIBA, 06 de Março de 2025"), l.end());
    EXPECT_EQ(std::find(l.begin(), l.end(), std::string(17, ' ') + "CGC: 12.345.678/0001-90"), l.end());
    // No reset is needed after this update: the parameter is read again for the next print.
    Executa(*con, {"UPDATE PARAREC SET IMPRIMECPFCNPJDUPLICATARECIBO = 'S'"});
    ImprimeReciboLiquidacao(*con, "00000123", "DP", "4455", "000000000042", "V");
    l = Linhas(pasta.Caminho("recibo.txt"));
    EXPECT_NE(std::find(l.begin(), l.end(), std::string(17, ' ') + "CGC: 12.345.678/0001-90"), l.end());
}

// The line is ten characters of user plus 36 for the rest. Longer names lose their beginning, so
// the 13 letters of ADMINISTRADOR become INISTRADOR, and shorter ones are padded on the left. The
// date is day, month and two-digit year, and the value is aligned on the right, so the document
// stays in the same columns.
TEST_F(ReciboDaLiquidacao, AuthenticationLineIs46Characters) {
    struct Caso {
        std::string usuario, esperado;
    } casos[] = {
        {"ADMINISTRADOR", "INISTRADOR"},
        {"USUARIO12345", "UARIO12345"},
        {"ANA", "       ANA"},
    };
    for (const auto& c : casos) {
        const std::string l = LinhaAutenticacao(c.usuario, plat::EncodeDate(2025, 3, 4), 1234.5, "4455");
        EXPECT_EQ(l.size(), 46u);
        EXPECT_EQ(l.substr(0, 10), c.esperado.size() == 10 ? c.esperado : std::string(10 - c.esperado.size(), ' ') + c.esperado);
        EXPECT_EQ(l.substr(10), " 040325     1.234,50            4455");
    }
    NomeUsuarioLogado = "USUARIO12345";
    // User comes from the global name, date and value from the stored movement: 4 March and 150.
    AutenticaLiquidacao(*con, "00000123", "DP", "4455", "000000000042", "V");
    const auto l = Linhas(pasta.Caminho("recibo.txt"));
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0], "UARIO12345 040325       150,00            4455");
}

// ---- Graphic receipts ----

class ReciboGrafico : public Recibos {
protected:
    // What the prompt answers, and how many times output was asked for. A test may change the
    // answer at any moment before printing, as the hook reads the member when called.
    std::string resposta = "I";
    int saidas = 0;
    void SetUp() override {
        Recibos::SetUp();
        // The postal code is stored with its mask half typed, so the tests can tell that it is
        // cleaned before being formatted.
        Executa(*con, {"UPDATE FILIAIS SET NOMEEMPRESA = 'LOJA CENTRO', CGC = '12345678000190', CIDADE = 'SAO JOSE',"
                       " CEP = '12.345678', ESTADO = 'PR', TELEFONE = '4133334444', ENDERECO = 'RUA XV'"});
        TDMRelReciboGrafLiq::PerguntaImpressao() = [this] { return resposta; };
        TDMRelReciboGrafLiq::Saida() = [this](const plat::report::DisplayList&, bool) { ++saidas; };
    }
    // The hooks are static and capture this fixture; left in place they would point to an object
    // that no longer exists.
    void TearDown() override {
        TDMRelReciboGrafLiq::PerguntaImpressao() = nullptr;
        TDMRelReciboGrafLiq::Saida() = nullptr;
        Recibos::TearDown();
    }
    static TDadosReciboGrafico Dados() {
        TDadosReciboGrafico d;
        d.CodEmpresa = "01";
        d.CodCliente = "00000123";
        d.NomeCliente = "MARIA DA SILVA";
        d.DataExtenso = "05 de Março de 2025";
        d.Usuario = "DEMO";
        d.ValorExtenso = "CENTO E CINQUENTA REAIS";
        d.ValorPago = 150;
        d.ValorDocto = 200;
        d.Dt_Pagto = "04/03/2025";
        d.CodDocto = "4455";
        return d;
    }
    // Looks for a whole text, not a part of one, on the first page. The texts are kept in a local
    // so that begin and end belong to the same vector.
    static bool Tem(const plat::report::DisplayList& l, const std::string& t) {
        const auto textos = l.Texts(0);
        return std::find(textos.begin(), textos.end(), t) != textos.end();
    }
};

TEST_F(ReciboGrafico, IndividualSubtitlePostalCodeAndPaymentForm) {
    TDMRelReciboGrafLiq m(*con);
    m.imprimeLiquidacaoIndividual(Dados());
    EXPECT_EQ(saidas, 1);
    const auto& l = m.Ultimo();
    EXPECT_TRUE(Tem(l, "Liquidação Individual"));
    ASSERT_EQ(l.Named("Cep").size(), 1u);
    // '12.345678' loses its point and is masked again as 12345-678, in the data set as well as on
    // the page.
    EXPECT_EQ(l.Named("Cep")[0]->text, "PR - Cep: 12345-678");
    EXPECT_EQ(m.cdsFilial.FieldByName("CEP").AsString(), "12345-678");
    EXPECT_EQ(TDMRelReciboGrafLiq::removeMascaraCep("12.345-678"), "12345678");
    EXPECT_EQ(m.cdsFilial.FieldByName("CIDADE").AsString(), "Sao Jose");
    EXPECT_EQ(m.cdsFilial.FieldByName("CGC").AsString(), "12.345.678/0001-90");
    EXPECT_EQ(m.cdsDocumento.FieldByName("NOMECLIENTE").AsString(), "Maria Da Silva");
    EXPECT_EQ(m.cdsDocumento.FieldByName("VLREXTENSO").AsString(), "cento e cinquenta reais");
    // Payment form and partial notice leave no element on the page when not given; the second
    // receipt below sets both and finds them.
    EXPECT_TRUE(l.Named("FormaPagto").empty());
    EXPECT_TRUE(l.Named("PagoParcial").empty());

    TDMRelReciboGrafLiq segunda(*con);
    // Set before printing, as it adds the second-copy wording to the subtitle built there.
    segunda.segundaVia = true;
    TDadosReciboGrafico d = Dados();
    d.FormaPagamento = "DINHEIRO";
    d.ParcialmentePago = true;
    segunda.imprimeLiquidacaoIndividual(d);
    EXPECT_TRUE(Tem(segunda.Ultimo(), "Liquidação Individual - Emissão de 2ª Via"));
    EXPECT_TRUE(Tem(segunda.Ultimo(), "Forma de Pagamento: Dinheiro"));
    EXPECT_TRUE(Tem(segunda.Ultimo(), "Documento Parcialmente Liquidado "));
}

// An empty text and a NULL both have to come out blank, without the separators of a mask, while
// the labels stay on the page.
TEST_F(ReciboGrafico, BranchBlankPostalCodePhoneAndCnpjPrintBlank) {
    Executa(*con, {"UPDATE FILIAIS SET CEP = '', TELEFONE = NULL, CGC = ''"});
    TDMRelReciboGrafLiq m(*con);
    m.imprimeLiquidacaoIndividual(Dados());
    EXPECT_EQ(m.cdsFilial.FieldByName("CEP").AsString(), "");
    EXPECT_EQ(m.cdsFilial.FieldByName("TELEFONE").AsString(), "");
    EXPECT_EQ(m.cdsFilial.FieldByName("CGC").AsString(), "");
    ASSERT_EQ(m.Ultimo().Named("Cep").size(), 1u);
    EXPECT_EQ(m.Ultimo().Named("Cep")[0]->text, "PR - Cep: ");
    EXPECT_TRUE(Tem(m.Ultimo(), "Telefone: "));
    EXPECT_EQ(FormataCGC(""), "");
}

// "C" ends the job before the output hook, and the last display list keeps no pages.
TEST_F(ReciboGrafico, PromptOtherThanPrintOrPreviewGivesNoOutput) {
    resposta = "C";
    TDMRelReciboGrafLiq m(*con);
    m.imprimeLiquidacaoIndividual(Dados());
    EXPECT_EQ(saidas, 0);
    EXPECT_EQ(m.Ultimo().PageCount(), 0);
}

// Runs the batch, by-value and integrated kinds over the same two documents, 100 + 1,200.50 =
// 1,300.50. The boolean argument adds the second-copy wording, absent for the batch where it is
// false. Cheques are passed by pointer, and a null one hides their band.
TEST_F(ReciboGrafico, ListKindsTitlesDocumentsAndChequeBand) {
    std::vector<TDadosRecibo> docs(2);
    docs[0].codDocto = "4455";
    docs[0].tipoDocto = "DP";
    docs[0].valorPago = 100;
    docs[1].codDocto = "4456";
    docs[1].tipoDocto = "DP";
    docs[1].valorPago = 1200.5;
    TDMRelReciboGrafLiq lote(*con);
    lote.imprimeLiquidacaoLote("01", "00000123", false, docs, 1300.5, "DEMO", "05 de Março de 2025", "04/03/2025",
                               "MIL E TREZENTOS REAIS", "MARIA");
    EXPECT_TRUE(Tem(lote.Ultimo(), "Liquidação em Lote"));
    EXPECT_TRUE(Tem(lote.Ultimo(), " R$ 1.200,50"));
    EXPECT_EQ(lote.variaveis["CodCliente"], "00000123-Maria");
    EXPECT_EQ(lote.variaveis["VlrPago"], "1.300,50");

    TDMRelReciboGrafLiq valor(*con);
    valor.imprimeLiquidacaoValor("77", "01", true, nullptr, docs, 1300.5, "DEMO", "x", "04/03/2025", "X", "MARIA",
                                 "00000123");
    EXPECT_TRUE(Tem(valor.Ultimo(), "Liquidação por Valor - Emissão de 2ª Via"));
    EXPECT_TRUE(Tem(valor.Ultimo(), "Recibo de pagamento número: 000000000077"));
    EXPECT_FALSE(valor.ChequesVisiveis());
    EXPECT_TRUE(valor.Ultimo().Named("DDCheque").empty());

    TColCheques cheques;
    auto c = std::make_unique<TCheque>();
    c->Codbanco = "0001";
    c->Codagencia = "Agência";
    c->Numcheque = "123";
    c->Valor = 1300.5;
    // Eighteen digits on purpose: the report's field keeps the first 14. The accent in the branch
    // name above is dropped as well.
    c->CgcCpf = "123456789012345678";
    cheques.adicionar(c);
    TDMRelReciboGrafLiq integrada(*con);
    integrada.imprimeLiquidacaoIntegrada("01", "00000123", true, &cheques, docs, 1300.5, "DEMO", "x", "04/03/2025",
                                         "X", "MARIA");
    EXPECT_TRUE(Tem(integrada.Ultimo(), "Liquidação Integrada - Emissão de 2ª Via"));
    EXPECT_TRUE(integrada.ChequesVisiveis());
    EXPECT_FALSE(integrada.Ultimo().Named("DDCheque").empty());
    // Puts the data set on its first cheque before the fields are read, wherever printing left it.
    integrada.cdsCheques.First();
    EXPECT_EQ(integrada.cdsCheques.FieldByName("AGENCIA").AsString(), "Agencia");
    EXPECT_EQ(integrada.cdsCheques.FieldByName("CPFCNPJ").AsString(), "12345678901234");
    EXPECT_EQ(integrada.cdsCheques.FieldByName("VLRCHEQUE").AsString(), "1.300,50");
}

} // namespace
