/*
 * Tests the bank slip queries from the configuration in PARAMREM to the list or the failure the
 * user gets, along with the rules that accept or refuse a paid amount. The controller first loads
 * and checks an account in configurar, then consultarBoletos obtains a token and reads the slip
 * pages one after another. Problems come out in three ways, and the tests tell them apart: a
 * message box, a row in the generic list, or an exception. The cooperative bank is queried apart
 * from this, through a SOAP function whose address comes from PARAREC. Local servers play the
 * banks, both the well-behaved and the hostile ones, so each test points the base address at its
 * own server before querying.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "cobrancastandin.h"
#include "backoffice/bank-collection/boletocontroller.h"
#include "backoffice/bank-collection/credisisboleto.h"
#include "backoffice/bank-collection/paramrem.h"
#include "backoffice/bank-collection/respostabanco.h"
#include "core/listagenerica.h"
#include "platform/ini/inifile.h"
#include "platform/os/connectivity.h"
#include "platform/text/text.h"
#include "records/cadastros.h"
#include "support/hostilepeer.h"
#include "backoffice/exchanges/dados.h"

namespace {

using mvtest::Executa;

class Boletos : public mvtest::AmbienteTroca {
protected:
    cobrancastandin::CobrancaStandIn standin;
    // Replaces the real connectivity check, so the tests need no internet and can go offline by
    // setting its flag.
    plat::ScopedConnectivityProbe online{true};
    // Copy of the rows last handed to the generic list display. It changes only when something is
    // shown.
    std::vector<TLinhaListaGenerica> mostradas;

    void SetUp() override {
        mvtest::AmbienteTroca::SetUp();
        // The controller is a singleton: without this reset, the account and state of an earlier
        // test would carry over.
        TACBrBoletoController::ResetInstance();
        TACBrBoletoController::DefineUrlBase(standin.EnderecoRest());
        // The callback captures this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        DefineExibicaoListaGenerica([this](const std::vector<TLinhaListaGenerica>& l) { mostradas = l; });
        // INTEGRACAO_BOLETO differs by bank: 1 sends bank 0001 through its online API, and the
        // configuration test sets it to 0 to leave that route. Each bank gets one account, with
        // the credentials its own query needs.
        Executa(*con, {"UPDATE FILIAIS SET CGC = '12345678000199', RAZAOSOCIAL = 'LOJA LTDA'",
                       "INSERT INTO BANCOS (CODBANCO, NOME, INTEGRACAO_BOLETO) VALUES ('0001', 'BANCO DO BRASIL', 1)",
                       "INSERT INTO BANCOS (CODBANCO, NOME, INTEGRACAO_BOLETO) VALUES ('0097', 'CREDISIS', 2)",
                       "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, MODELO, TIPOCARTEIRA,"
                       " CLIENT_ID, CLIENT_SECRET, APPLICATION_KEY) VALUES ('01', '0001', '1234', '99999', '3128557', 2, 3,"
                       " 'cid', 'csecret', 'appkey')",
                       "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, NAORECEBERAPOSDIAS,"
                       " CLIENT_SECRET) VALUES ('01', '0097', '0001', '555', '123456', 30, 'credisis-token')"});
        TSessao::get().getFilialLogada().Cgc = "12345678000199";
    }
    void TearDown() override {
        // Undone in reverse: the callback into this fixture goes first, the base class last, as
        // the database belongs to it.
        DefineExibicaoListaGenerica(nullptr);
        TACBrBoletoController::DefineUrlBase("");
        TACBrBoletoController::ResetInstance();
        mvtest::AmbienteTroca::TearDown();
    }
    // Only our-number, state and paid amount vary. The last date, 06.03.2025, is the one read back
    // as DataCredito, and it lies inside the period of 1 to 6 March that the tests query.
    static cobrancastandin::Boleto Boleto(const std::string& nn, const std::string& estado, double pago) {
        return {nn, "01.03.2025", "10.03.2025", estado, "05.03.2025", "06.03.2025", 100, 100, pago};
    }
};

// Whole cents are what the text's value is within a double's precision: every amount written with
// two decimals is taken, whatever its size; one a fraction of a cent off is not, however small the
// fraction ("100.0000000001").
TEST(RespostaBanco, APaidAmountIsWholeCentsAsItsTextSaysThem) {
    char texto[64];
    // Every cent up to a thousand and a run of cents among amounts of hundreds of millions.
    for (long long inicio : {1LL, 12345678900LL})
        for (long long c = inicio; c < inicio + 100000; ++c) {
            // The text is built from whole cents, 12345678900 giving "123456789.00", and then
            // parsed, so the value carries the same rounding as an amount read from an answer.
            std::snprintf(texto, sizeof texto, "%lld.%02lld", c / 100, c % 100);
            ASSERT_EQ(MotivoValorPagoInvalido(std::strtod(texto, nullptr)), "") << texto;
        }
    // Multiplying by 100 does not give whole numbers here: 0.29 * 100 is 28.999999999999996. Near
    // 99999999999999.99 doubles lie 1/64 apart, so the nearest one ends in .984375 and must still
    // pass as 99 cents.
    for (const char* t : {"123456789012.34", "99999999999999.99", "1e15", "0.07", "0.29", "1234567.89"})
        EXPECT_EQ(MotivoValorPagoInvalido(std::strtod(t, nullptr)), "") << t;
    // The allowance has to follow the size of the number. Near 100 doubles lie about 1.4e-14
    // apart, so an excess of 1e-10 is a real fraction and not rounding.
    for (const char* t : {"100.0000000001", "0.004", "0.015", "100.001", "1234567.891", "0.0000001", "12345678.123"})
        EXPECT_EQ(MotivoValorPagoInvalido(std::strtod(t, nullptr)), "valor pago com fração de centavo") << t;
    EXPECT_EQ(MotivoValorPagoInvalido(0), "sem valor pago");
    // Negative zero compares equal to zero and gets the same answer.
    EXPECT_EQ(MotivoValorPagoInvalido(-0.0), "sem valor pago");
}

// What a title explains: ten times its value, or its value with the fine and interest due, the
// larger; a computed interest's fraction of a cent goes to the payer.
TEST(RespostaBanco, APaymentIsBoundedByTheTitleItSettles) {
    // Worked case: for a value of 2.50 with 28.50 due, ten times the value is 25.00 and the sum is
    // 31.00, so 31.00 passes and 31.01 does not. With 28.501 due the sum is 31.001, which rounds
    // up to 31.01 and lets that payment through. A title of value zero with nothing due explains
    // no payment at all.
    struct Caso {
        double pago, valor, jurosMulta;
        bool aceito;
    } casos[] = {
        {1000.00, 100, 0, true},  {1000.01, 100, 0, false}, {31.00, 2.5, 28.5, true},
        {31.01, 2.5, 28.5, false}, {31.01, 2.5, 28.501, true}, {25.00, 2.5, 0, true},
        {0.01, 0, 0, false},      {1e15, 100, 0, false},    {1200.00, 100, 1100, true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(MotivoPagoAcimaDoTitulo(c.pago, "D1", c.valor, c.jurosMulta, "04/03/2025").empty(), c.aceito)
            << c.pago << " " << c.valor << " " << c.jurosMulta;
    // The reason names the larger bound, 31,00, and not ten times the value.
    EXPECT_EQ(MotivoPagoAcimaDoTitulo(31.01, "D1", 2.5, 28.5, "04/03/2025"),
              "valor pago acima do que o título D1 explica (valor 2,50; aceito até 31,00, com juros e multa até "
              "04/03/2025)");
    // Trailing blanks do not count towards the length: 20 digits and two spaces still fit.
    EXPECT_EQ(MotivoTextoLongo(std::string(20, '1') + "  ", kNossoNumeroMaximo), "");
    EXPECT_EQ(MotivoTextoLongo(std::string(21, '1'), kNossoNumeroMaximo), "mais de 20 caracteres (21)");
}

// A bound that is not a number (interest reckoned over centuries overflows) explains nothing: any
// payment under it is refused, never taken.
TEST(RespostaBanco, ABoundThatIsNotAFiniteNumberRefusesEveryPayment) {
    // A plain comparison would not be enough: nothing compares greater than NaN, so every payment
    // would pass. With minus infinity, ten times the value would remain as the larger bound and
    // let 100 through.
    for (const double jurosMulta : {HUGE_VAL, std::nan(""), -HUGE_VAL})
        for (const double pago : {100.0, 1000.0, 1e15}) {
            const std::string motivo = MotivoPagoAcimaDoTitulo(pago, "D1", 100, jurosMulta, "31/12/9999");
            EXPECT_EQ(motivo, "juros e multa do título D1 até 31/12/9999 não são um valor finito")
                << pago << " " << jurosMulta;
        }
}

TEST(Paramrem, TheLegacyTableWithoutCredentialColumnsReads) {
    // This schema has no credential columns, and the read has to cope with that.
    mvtest::TestDatabase db = mvtest::TestDatabase::Legacy();
    auto con = db.Connect();
    con->ExecuteDirect("INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, MODELO) VALUES"
                       " ('01', '0001', '1234', '99999', '3128557', 2)");
    TParamremDao dao(*con);
    auto p = dao.buscar("01", "0001", "1234", "99999");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->NOCONVENIO, "3128557");
    EXPECT_EQ(p->MODELO, 2);
    // A column the table does not have reads as empty text instead of failing.
    EXPECT_EQ(p->CLIENT_ID, "");
    EXPECT_EQ(p->LOCALPAGAMENTOBOLETO, "");
    EXPECT_FALSE(p->GetBancos());
    // An account that is not there gives null, not an empty record.
    EXPECT_FALSE(dao.buscar("01", "0001", "1234", "00000"));
}

TEST_F(Boletos, ConfigurationChecksTheCredentialsTheBankNeeds) {
    auto& c = TACBrBoletoController::get();
    // Account 00000 has no row in PARAMREM, so this stops before any credential is looked at.
    EXPECT_FALSE(c.configurar("01", "0001", "1234", "00000", "", "", 1));
    EXPECT_EQ(msgs->shown.back().text, "Não existe configuração para os dados abaixo:\r- Banco: 0001, agência: 1234, conta: 00000");
    Executa(*con, {"UPDATE PARAMREM SET CLIENT_ID = '' WHERE CODBANCO = '0001'"});
    EXPECT_FALSE(c.configurar("01", "0001", "1234", "99999", "", "", 1));
    EXPECT_EQ(msgs->shown.back().text,
              "O Client Id não foi configurado.\rAcesse os parâmetros de cobrança e preencha o campo \"Client Id\".");
    Executa(*con, {"UPDATE PARAMREM SET CLIENT_ID = 'cid' WHERE CODBANCO = '0001'"});
    // The credentials are complete again, so the refusal below can come only from the missing
    // connection.
    online->online = false;
    EXPECT_FALSE(c.configurar("01", "0001", "1234", "99999", "", "", 1));
    EXPECT_EQ(msgs->shown.back().text,
              "Não foi encontrada conexão com a internet!\rNão será possível registrar/consultar o(s) boleto(s).");
    online->online = true;
    ASSERT_TRUE(c.configurar("01", "0001", "1234", "99999", "", "", 2));
    const TConfiguracaoBoleto* cfg = c.Configuracao();
    EXPECT_EQ(cfg->TipoCobranca, TACBrTipoCobranca::cobBancoDoBrasilAPI);
    // The scopes are kept URL-encoded, with %20 for the blank; the token service receives them
    // decoded, as TwoPagesGiveEverySettledSlip checks.
    EXPECT_EQ(c.retornaScope(), "cobrancas.boletos-info%20cobrancas.boletos-requisicao");
    EXPECT_EQ(cfg->LayoutRemessa, "c240");
    EXPECT_EQ(cfg->LayOut, "lCarne");
    // The row was inserted without DIGCONTA, and a missing digit becomes "0". Account 88888 below
    // has '7' and keeps it.
    EXPECT_EQ(cfg->ContaDigito, "0");
    EXPECT_EQ(cfg->AgenciaDigito, "0");
    EXPECT_EQ(cfg->CaracTitulo, TACBrCaracTitulo::tcDescontada);
    EXPECT_EQ(cfg->TipoInscricao, "pJuridica");
    EXPECT_EQ(cfg->TimeOut, 30000);
    EXPECT_TRUE(cfg->IndicadorPix);
    EXPECT_EQ(c.retornaTipoCobranca("0756"), TACBrTipoCobranca::cobBancoob);
    // A code that matches no bank gives the "none" type rather than an error.
    EXPECT_EQ(c.retornaTipoCobranca("X"), TACBrTipoCobranca::cobNenhum);

    // The next account starts afresh: the first one's credentials do not carry over.
    Executa(*con, {"UPDATE BANCOS SET INTEGRACAO_BOLETO = 0 WHERE CODBANCO = '0001'",
                   "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, CLIENT_SECRET, CLIENT_ID,"
                   " APPLICATION_KEY, DIGCONTA) VALUES ('01', '0001', '1234', '88888', '1', ' ', 'x', 'y', '7')"});
    // The secret is a single blank, which counts as missing. Had 'csecret' of the previous account
    // been kept, this call would pass.
    EXPECT_FALSE(c.configurar("01", "0001", "1234", "88888", "", "", 1));
    Executa(*con, {"UPDATE PARAMREM SET CLIENT_SECRET = 's2' WHERE CONTA = '88888'"});
    ASSERT_TRUE(c.configurar("01", "0001", "1234", "88888", "", "", 1));
    // With INTEGRACAO_BOLETO at 0 the same bank gets the type without the API, and so has no scope
    // to ask for.
    EXPECT_EQ(c.Configuracao()->TipoCobranca, TACBrTipoCobranca::cobBancoDoBrasil);
    EXPECT_EQ(c.Configuracao()->ClientSecret, "s2");
    EXPECT_EQ(c.Configuracao()->ContaDigito, "7");
    EXPECT_EQ(c.retornaScope(), "");
}

// A slip with a blank our-number is skipped unless it was paid (that one refuses the answer,
// Consultas.WhatTheBankDidNotSayRefusesTheWholeQueryAndSettlesNothing).
TEST_F(Boletos, TwoPagesGiveEverySettledSlip) {
    // Three slips at two per page make two pages. The blank one closes the first page, so skipping
    // it must not stop the reading of the second.
    standin.DefineBoletos({Boleto("0001", "LIQUIDADO", 100), Boleto(" ", "BAIXADO", 0), Boleto("0003", "BAIXADO", 0)},
                          2);
    auto& c = TACBrBoletoController::get();
    ASSERT_TRUE(c.configurar("01", "0001", "1234", "99999", "", "", 1));
    auto lista = c.consultarBoletos(plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6));
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 2);
    EXPECT_EQ(lista->Items(0)->NossoNumero, "0001");
    EXPECT_EQ(lista->Items(0)->EstadoTitulo, "LIQUIDADO");
    EXPECT_DOUBLE_EQ(lista->Items(0)->ValorPago, 100);
    EXPECT_EQ(lista->Items(0)->DataCredito, plat::EncodeDate(2025, 3, 6));
    EXPECT_EQ(lista->Items(1)->NossoNumero, "0003");
    EXPECT_EQ(standin.Consultas(), 2);
    // One token serves both pages.
    EXPECT_EQ(standin.Tokens(), 1);
    EXPECT_EQ(standin.Escopos(), std::vector<std::string>{"cobrancas.boletos-info cobrancas.boletos-requisicao"});
    EXPECT_TRUE(mostradas.empty());
}

TEST_F(Boletos, ARefusalFillsTheGenericListAndAnswersNothing) {
    auto& c = TACBrBoletoController::get();
    ASSERT_TRUE(c.configurar("01", "0001", "1234", "99999", "", "", 1));
    // The bank's text travels as UTF-8 and is compared below in the program's own code page, so
    // the conversion back is tested too.
    standin.FalhaProxima(400, plat::Cp1252ToUtf8("Período inválido"));
    EXPECT_FALSE(c.consultarBoletos(plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6)));
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_EQ(mostradas[0].Codigo, "400");
    EXPECT_EQ(mostradas[0].Mensagem, "Período inválido");
    EXPECT_EQ(mostradas[0].Detalhe1, "Erro ao consultar boleto(s) on-line");
    EXPECT_EQ(mostradas[0].Detalhe2, TACBrBoletoController::retornaMensagemHTTP(400) + "\rPeríodo inválido");
    // The shared list is emptied once shown, so these rows cannot turn up in the next display; the
    // checks above read the copy.
    EXPECT_EQ(ListaGenericaQuantidade(), 0);

    // A refusal without any message of the bank still says the query failed, and why.
    mostradas.clear();
    // With no text from the bank, the message falls back to the one for the HTTP status.
    standin.FalhaProxima(503);
    EXPECT_FALSE(c.consultarBoletos(plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6)));
    ASSERT_EQ(mostradas.size(), 1u);
    EXPECT_EQ(mostradas[0].Codigo, "503");
    EXPECT_EQ(mostradas[0].Mensagem, TACBrBoletoController::retornaMensagemHTTP(503));
}

// The query against a misbehaving service: it always ends, within its bounds, and a failure is
// shown or raised, never taken for an empty period.
TEST_F(Boletos, AMisbehavingServiceEndsTheQueryWithAClearFailure) {
    // A good token for every case, so each failure comes from the slip list itself.
    hostil::Resposta token;
    token.tipo = "application/json";
    token.corpo = R"({"access_token":"tk","token_type":"Bearer"})";
    // A page that announces more pages and names the index to go on from. The index decides
    // whether the query advances, stands still or never ends.
    auto pagina = [](int proximo) {
        hostil::Resposta r;
        r.tipo = "application/json";
        r.corpo = R"({"indicadorContinuidade":"S","proximoIndice":)" + std::to_string(proximo) +
                  R"(,"boletos":[{"nossoNumero":"1","valorPago":1}]})";
        return r;
    };
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html>Portal</html>";
    // One page, the last, whose slip has an amount or a date that cannot be read.
    auto ilegivelEm = [](const std::string& campos) {
        hostil::Resposta r;
        r.tipo = "application/json";
        r.corpo = R"({"indicadorContinuidade":"N","proximoIndice":0,"boletos":[{"nossoNumero":"1",)" + campos + "}]}";
        return r;
    };
    // A valid page cut in half, so the JSON stops in the middle although the status is 200.
    hostil::Resposta cortada = pagina(0);
    cortada.corpo.resize(cortada.corpo.size() / 2);
    const std::string ilegivel = "A resposta do serviço de cobrança não pôde ser lida";
    struct Caso {
        const char* nome;
        hostil::Comportamento boletos;
        const char* erro;       // start of the raised failure, "" when none
        const char* mostrada;   // message of the one row shown, "" when none
        // 501 leaves room for one request beyond the bound of 500 pages. The index that stands
        // still allows 2: the first page leads to index 5, and the second names 5 again.
        int paginasMaximas;     // requests of the slip list at most
    } casos[] = {
        {"páginas sem fim",
         hostil::Comportamento::Gera([pagina](const hostil::Pedido& p) {
             // Takes the index from the request line.
             const auto at = p.linha.find("indice=");
             // Skips the seven characters of "indice=" and answers with the index plus one. Each
             // page therefore does advance, and only the page bound can end the query.
             return pagina(std::stoi(p.linha.substr(at + 7)) + 1);
         }),
         "A consulta de boletos foi interrompida: o banco ainda indicava mais páginas após 500 páginas", "", 501},
        {"índice que não avança", hostil::Comportamento::Com(pagina(5)),
         "A consulta de boletos foi interrompida: o banco indicou mais páginas sem avançar", "", 2},
        {"página html com 200", hostil::Comportamento::Com(html), "", ilegivel.c_str(), 1},
        {"valor pago ilegível", hostil::Comportamento::Com(ilegivelEm(R"("valorPago":"1,0x")")),
         "Boleto 1, campo valorPago: valor ilegível, encontrado \"1,0x\".", "", 1},
        {"data de movimento ilegível", hostil::Comportamento::Com(ilegivelEm(R"("valorPago":1,"dataMovimento":"31.02.2025")")),
         "Boleto 1, campo dataMovimento: esperada data DD.MM.AAAA, encontrado \"31.02.2025\".", "", 1},
        {"json cortado com 200", hostil::Comportamento::Com(cortada), "", ilegivel.c_str(), 1},
        {"redireciona", hostil::Comportamento::Redireciona("http://127.0.0.2:1/api/boletos"), "",
         "O serviço de cobrança respondeu HTTP 302.", 1},
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim), "resposta maior que o limite", "", 1},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta), "", "", 1},
    };
    for (const Caso& c : casos) {
        // A new server for each case, so the requests and bytes counted below belong to this case
        // alone.
        hostil::HostilePeer peer;
        peer.Caminho("/api/oauth/token", hostil::Comportamento::Com(token));
        peer.Caminho("/api/boletos", c.boletos);
        TACBrBoletoController::DefineUrlBase(peer.Url("/api"));
        // Forces a new controller, so that no configuration or token from the previous case is
        // reused.
        TACBrBoletoController::ResetInstance();
        auto& controle = TACBrBoletoController::get();
        ASSERT_TRUE(controle.configurar("01", "0001", "1234", "99999", "", "", 1));
        // The callback does not run when nothing is shown, so a row left from the previous case
        // would otherwise be taken for this one's.
        mostradas.clear();
        std::string erro;
        std::unique_ptr<TColRetACBrParseJix> lista;
        try {
            lista = controle.consultarBoletos(plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6));
        } catch (const std::exception& e) {
            erro = e.what();
        }
        // Three outcomes: no exception, an exception starting with the given text, or, for the
        // connection closed without an answer, an exception whose wording is left open.
        if (std::string(c.erro).empty() && std::string(c.nome) != "fecha sem resposta") {
            EXPECT_EQ(erro, "") << c.nome;
        } else if (!std::string(c.erro).empty()) {
            // rfind with position 0 is a test for the prefix, as the message may go on with
            // details.
            EXPECT_EQ(erro.rfind(c.erro, 0), 0u) << c.nome << ": " << erro;
        } else {
            EXPECT_NE(erro, "") << c.nome;  // the transport's failure passes on
        }
        if (std::string(c.mostrada).empty()) {
            EXPECT_TRUE(mostradas.empty()) << c.nome;
        } else {
            ASSERT_EQ(mostradas.size(), 1u) << c.nome;
            EXPECT_EQ(mostradas[0].Mensagem.rfind(c.mostrada, 0), 0u) << c.nome << ": " << mostradas[0].Mensagem;
            // A shown failure must come with a null list, since an empty one would read as a
            // period without slips.
            EXPECT_FALSE(lista) << c.nome;
        }
        int paginas = 0;
        // Each comparison adds 0 or 1. The token path does not contain "/api/boletos", so token
        // requests are left out.
        for (const auto& p : peer.Pedidos()) paginas += p.linha.find("/api/boletos") != std::string::npos;
        EXPECT_LE(paginas, c.paginasMaximas) << c.nome;
        // The body without end must be dropped at the size limit. The bytes the server managed to
        // send show that the client stopped reading.
        EXPECT_LT(peer.Enviados(), 64LL * 1024 * 1024) << c.nome;
    }
}

// A token answer that brings no token is said as it is, not as a refusal of the credentials; a
// service trickling above the minimum rate ends at the whole-request bound of "Cobranca.ini".
TEST_F(Boletos, AnAnswerThatIsNoTokenOrNeverEndsIsSaidSo) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::string pasta = std::filesystem::temp_directory_path() / ("cobranca-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const char* antes = std::getenv("MV_EXE_DIR");
    // Copied at once, because the pointer from getenv may stop being valid when setenv changes the
    // variable.
    const std::string anterior = antes ? antes : "";
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // Written before a controller is created. The 300 is in milliseconds, as the expected message
    // says, and it keeps the trickling case short.
    plat::TIniFile(pasta + "/Cobranca.ini").WriteString("WEBSERVICE", "TIMEOUTTOTAL", "300");
    hostil::Resposta token;
    token.tipo = "application/json";
    token.corpo = R"({"access_token":"tk","token_type":"Bearer"})";
    hostil::Resposta portal;
    portal.tipo = "text/html";
    portal.corpo = "<html>Portal</html>";
    hostil::Resposta semToken;
    semToken.tipo = "application/json";
    semToken.corpo = R"({"token_type":"Bearer"})";
    hostil::Resposta vazia;
    vazia.tipo = "application/json";
    vazia.corpo = R"({"indicadorContinuidade":"N","boletos":[]})";
    const std::string semTokenTexto = "A resposta do serviço de autenticação do banco não traz um token de acesso";
    struct Caso {
        const char* nome;
        // In the first two rows the token answer is the faulty one; in the last the token is good
        // and the slip list trickles.
        hostil::Comportamento token, boletos;
        std::string erro, mostrada;
    } casos[] = {
        {"token em html", hostil::Comportamento::Com(portal), hostil::Comportamento::Com(vazia), "",
         semTokenTexto + " (não é o JSON esperado ou veio incompleta)."},
        {"json sem token", hostil::Comportamento::Com(semToken), hostil::Comportamento::Com(vazia), "", semTokenTexto + "."},
        {"gota a gota acima da taxa", hostil::Comportamento::Com(token), hostil::Comportamento::De(hostil::Ataque::GotaAGota),
         "troca não concluída no tempo total de 300 ms", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        hostil::HostilePeer peer;
        peer.Caminho("/api/oauth/token", c.token);
        peer.Caminho("/api/boletos", c.boletos);
        TACBrBoletoController::DefineUrlBase(peer.Url("/api"));
        TACBrBoletoController::ResetInstance();
        auto& controle = TACBrBoletoController::get();
        ASSERT_TRUE(controle.configurar("01", "0001", "1234", "99999", "", "", 1));
        mostradas.clear();
        std::string erro;
        std::unique_ptr<TColRetACBrParseJix> lista;
        try {
            lista = controle.consultarBoletos(plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6));
        } catch (const std::exception& e) {
            erro = e.what();
        }
        EXPECT_FALSE(lista);
        if (c.erro.empty()) {
            EXPECT_EQ(erro, "");
        } else {
            // Looked for anywhere in the message, since other text may surround it.
            EXPECT_NE(erro.find(c.erro), std::string::npos) << erro;
        }
        if (c.mostrada.empty()) {
            EXPECT_TRUE(mostradas.empty());
        } else {
            ASSERT_EQ(mostradas.size(), 1u);
            EXPECT_EQ(mostradas[0].Mensagem, c.mostrada);
        }
        int paginas = 0;
        for (const auto& p : peer.Pedidos()) paginas += p.linha.find("/api/boletos") != std::string::npos;
        // None of these failures may lead to a second request for the list.
        EXPECT_LE(paginas, 1);
    }
    // An empty text stands for "was not set", so the variable is removed instead of being left
    // behind empty.
    if (anterior.empty()) ::unsetenv("MV_EXE_DIR");
    else ::setenv("MV_EXE_DIR", anterior.c_str(), 1);
    std::filesystem::remove_all(pasta);
}

TEST_F(Boletos, TheCooperativeBankServiceIsAskedForOneBoletoAndItsAnswerRead) {
    // The service is found through the WSDL address in this table, not through the controller's
    // base address.
    Executa(*con, {"INSERT INTO PARAREC (URLWSBOLETOCREDISIS) VALUES ('" + standin.EnderecoWsdl() + "')"});
    // For this bank the state is delivered as an operation of the title, and the paid amount as
    // that operation's value.
    standin.DefineBoletos({Boleto("777", "BAIXA", 98.5)}, 10);
    BoletoResponse resposta;
    ASSERT_TRUE(FConsultaBoletosCredisis("01", "0097", "0001", "555", plat::EncodeDate(2025, 3, 1),
                                         plat::EncodeDate(2025, 3, 6), resposta));
    auto chamadas = standin.ChamadasCredisis();
    ASSERT_EQ(chamadas.size(), 1u);
    EXPECT_EQ(chamadas[0].acao, "\"http://ws.credisis.standin/#buscarBoletos\"");
    EXPECT_EQ(chamadas[0].token, "credisis-token");
    EXPECT_EQ(chamadas[0].convenio, "123456");
    EXPECT_EQ(chamadas[0].tipoPeriodo, "operacao");
    EXPECT_TRUE(chamadas[0].umBuscarUmBoleto);
    EXPECT_EQ(chamadas[0].operacoes, (std::vector<std::string>{"INCLUSAO", "BAIXA", "CANCELAMENTO"}));
    TRespostaCredisis lida = LeBoletosCredisis(resposta.boleto);
    ASSERT_EQ(lida.titulos.size(), 1u);
    EXPECT_EQ(lida.titulos[0].nossonumero, "777");
    EXPECT_DOUBLE_EQ(lida.titulos[0].valor, 100);
    // The figures agree: 100 less the discount of 1.5 is the 98.5 settled.
    EXPECT_DOUBLE_EQ(lida.titulos[0].desconto[0], 1.5);
    ASSERT_EQ(lida.titulos[0].operacoes.size(), 1u);
    EXPECT_EQ(lida.titulos[0].operacoes[0].operacao, "BAIXA");
    EXPECT_DOUBLE_EQ(lida.titulos[0].operacoes[0].valor, 98.5);
    EXPECT_EQ(lida.titulos[0].operacoes[0].dataHora, plat::EncodeDate(2025, 3, 6));

    // An error reported by the bank is still an answer: the query returns true, and the reason
    // appears only when the answer is read.
    standin.CredisisErro(plat::Cp1252ToUtf8("Convênio inativo"));
    ASSERT_TRUE(FConsultaBoletosCredisis("01", "0097", "0001", "555", plat::EncodeDate(2025, 3, 1),
                                         plat::EncodeDate(2025, 3, 6), resposta));
    EXPECT_EQ(LeBoletosCredisis(resposta.boleto).erro, "Convênio inativo");
    // An account without configuration returns false and does not throw.
    EXPECT_FALSE(FConsultaBoletosCredisis("01", "0097", "0001", "000", plat::EncodeDate(2025, 3, 1),
                                          plat::EncodeDate(2025, 3, 6), resposta));
    // The service now rejects the token, and this failure is raised with the bank's reason after a
    // fixed opening.
    Executa(*con, {"UPDATE PARAMREM SET CLIENT_SECRET = 'outro' WHERE CODBANCO = '0097'"});
    try {
        FConsultaBoletosCredisis("01", "0097", "0001", "555", plat::EncodeDate(2025, 3, 1),
                                 plat::EncodeDate(2025, 3, 6), resposta);
        // Reached only if nothing was thrown. It records the failure, and the checks after it
        // still run.
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao consultar boletos.\rMotivo: ", 0), 0u) << e.what();
    }
    // These enumerators cannot carry their wire text as a name, since a C++ identifier may not
    // begin with a digit, as in "3vias" and "12". The text has to come from ValorWire and not from
    // the name.
    EXPECT_EQ(ValorWire(TipoPeriodo::cancelamento2), "cancelamento");
    EXPECT_EQ(ValorWire(LayoutImpressao::_vias), "3vias");
    EXPECT_EQ(ValorWire(Especie::_2), "12");
}

} // namespace

// The cooperative bank's WSDL names where the token goes: only to the server the settings name.
TEST_F(Boletos, TheCooperativeBankTokenGoesOnlyToTheConfiguredServer) {
    hostil::Opcoes outro;
    // A second loopback address makes this a different host from the one serving the WSDL, while
    // everything stays on the local machine.
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer alheio(outro);
    hostil::HostilePeer wsdl;
    hostil::Resposta r;
    r.tipo = "text/xml";
    r.corpo = "<definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
              "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"urn:c\"><service name=\"S\">"
              "<port name=\"P\"><soap:address location=\"" + alheio.Url("/v2/ws") + "\"/></port></service></definitions>";
    // Answers every path with the same WSDL, whose service address points to the other server.
    wsdl.Padrao(hostil::Comportamento::Com(r));
    Executa(*con, {"INSERT INTO PARAREC (URLWSBOLETOCREDISIS) VALUES ('" + wsdl.Url("/v2/ws?wsdl") + "')"});
    BoletoResponse resposta;
    try {
        FConsultaBoletosCredisis("01", "0097", "0001", "555", plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6),
                                 resposta);
        ADD_FAILURE() << "sent";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("recusado: o serviço só é chamado no servidor configurado"),
                  std::string::npos) << e.what();
        // The error text may reach the screen or a log, so the token must not appear in it.
        EXPECT_EQ(std::string(e.what()).find("credisis-token"), std::string::npos);
    }
    // The call is refused before any connection is opened, so the other server learns nothing, not
    // even that there was an attempt.
    EXPECT_EQ(alheio.Conexoes(), 0);
}
