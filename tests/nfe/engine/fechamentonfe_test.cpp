// The closing groups of the NF-e (total, transp, cobr, pag, infAdic) on the shared invoices, and
// the PAF-ECF registers J1 and J2 of an issued invoice.
#include <cstdlib>
#include <functional>

#include "core/manipulamd5.h"
#include "nfe/engine/pagamentonfe.h"
#include "nfe/engine/registrosecf.h"
#include "notasnfe.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"

namespace {

// The element with its children, or "<none>".
std::string Bloco(const std::string& xml, const std::string& tag) {
    // The search is for the bare opening tag, so an element with attributes is not found, and the
    // first occurrence wins. A self-closed element is returned in its short form, which keeps an
    // empty group apart from a missing one.
    const auto a = xml.find("<" + tag + ">");
    if (a == std::string::npos) {
        const auto vazio = xml.find("<" + tag + "/>");
        return vazio == std::string::npos ? "<none>" : "<" + tag + "/>";
    }
    // The length runs from the opening tag to the end of the closing one. The 3 added to the tag's
    // length covers "</" and ">": for pag, "</pag>" is 3 + 3 = 6 characters.
    const auto b = xml.find("</" + tag + ">", a);
    return xml.substr(a, b + tag.size() + 3 - a);
}

} // namespace

// Each closing group is generated alone on a throwaway document and checked as text. The row
// helpers below write under the same keys that Pag and Cobr ask for (company 01, order type 51,
// order 00000077, client 000001), so changing a key in one place makes the generators miss the
// rows.
class FechamentoNFe : public NotasNFe {
protected:
    // The base set-up comes first because the inserts need its database. TotalRules calls this
    // method again for each of its cases, so it has to work on any freshly created database.
    void SetUp() override {
        NotasNFe::SetUp();
        Exec("INSERT INTO ESTADOS (ESTADO, NOME, ALIQICM) VALUES ('SP', 'SAO PAULO', 18)");
        Exec("INSERT INTO ESTADOS (ESTADO, NOME, ALIQICM) VALUES ('RJ', 'RIO DE JANEIRO', 20)");
        // This flag is read without a context or a connection, so it outlives a single test.
        // Clearing it here keeps the result of one test from reaching the next.
        G::DefinirAVistaComoBoleto(false);
    }

    // Runs one group on a fresh document over the header row of invoice 00001234.
    std::string Grupo(const std::function<void(TContextoNFe&, TDocumentoNFe*, TNoNFe*, plat::db::Query&)>& f,
                      TContextoNFe* contexto = nullptr) {
        // The header row is opened anew on each call, so an UPDATE of NFSAIDC made between two
        // calls is seen by the second one.
        plat::db::Query cab(*cn);
        G::AbreCabecalho(cab, "01", "00001234", "1");
        // A test passes its own context when it has to prepare fields beforehand or read back what
        // the generator stored. Otherwise a fresh one is used and discarded.
        TContextoNFe local(config);
        TContextoNFe& ctx = contexto ? *contexto : local;
        TDocumentoNFe* doc = G::CriarDocumento();
        TNoNFe* inf = G::CriarInfNFe(doc, G::CriarRaiz(doc), "35240112345678000195550010000012341000000018", "4.00");
        try {
            // The document is a raw pointer that this method must release itself. The handler does
            // so when the generator or an assertion helper throws, then lets the exception go on
            // to the test.
            f(ctx, doc, inf, cab);
        } catch (...) {
            G::LiberarDocumento(doc);
            throw;
        }
        // The text is copied out before the release, because the nodes are gone afterwards.
        const std::string texto = G::TextoDocumento(doc);
        G::LiberarDocumento(doc);
        return texto;
    }
    // The type, number, date and client are those Encefat writes, so a row made there is the
    // closing found here. With no such row the order has no closing under these keys.
    std::string Pag(TContextoNFe& ctx, bool faturar = false) {
        return Grupo(
            [&](TContextoNFe& c, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query&) {
                G::GerarPag(*cn, c, d, inf, faturar, "1", "00001234", plat::EncodeDate(2024, 1, 10), "000001",
                            "00000077", "51", "01");
            },
            &ctx);
    }
    // The caller's string is filled with the instalment text as a second result, next to the XML
    // that is returned. The context also reports back, through DuplicatasGeradas.
    std::string Cobr(TContextoNFe& ctx, std::string& parcelas) {
        return Grupo(
            [&](TContextoNFe& c, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query&) {
                G::GerarCobr(*cn, c, d, parcelas, "1", "00001234", plat::EncodeDate(2024, 1, 10), "00000077", "51",
                             "000001", "01", inf);
            },
            &ctx);
    }
    // Both arguments are pasted into the SQL as they stand, so they must list columns and values
    // in the same order, and the caller quotes its own strings: "VLRRECEBER, CODPRAZO" goes with
    // "100, '001'".
    void Encefat(const std::string& colunas, const std::string& valores) {
        Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_MOVIMENTO, " + colunas +
             ") VALUES ('01', '51', '00000077', '000001', '2024-01-10', " + valores + ")");
    }
    // The agreement is matched by its code and the payment is always added. Calling this twice
    // with C1 therefore leaves one CARTCON row and two payments. It also sets TIPOCONVENIO back to
    // 1, so a test that wants another kind must change it after the call.
    void Cartao(const std::string& codigo, int modelo, const std::string& tipo, const std::string& valor,
                const std::string& autorizacao) {
        Exec("UPDATE OR INSERT INTO CARTCON (CODIGO, TIPO, NOME, MODELOCARTAO, TIPOCONVENIO, TIPOBANDEIRA) VALUES ('" +
             codigo + "', '" + tipo + "', 'CARTAO', " + std::to_string(modelo) + ", 1, '01') MATCHING (CODIGO)");
        Exec("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR, CODAUTORIZACAO) VALUES ('01', "
             "'51', '00000077', '" + codigo + "', " + valor + ", '" + autorizacao + "')");
    }
    // The default key is the order type followed by the order number, 51 and 00000077. A
    // receivable that belongs to another document needs its own key, such as 5600000500 for type
    // 56 and number 00000500.
    void Parcela(const std::string& codigo, const std::string& vencimento, const std::string& valor,
                 const std::string& chave = "5100000077") {
        Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, DT_EMISSAO, DT_VENCIMENTO, VALORDOCTO, "
             "SITUACAO) VALUES ('01', '" + codigo + "', '000001', '" + chave + "', '2024-01-10', '" + vencimento +
             "', " + valor + ", '1')");
    }
};

// ---- total

TEST_F(FechamentoNFe, TotalRules) {
    // The preparation holds SQL statements separated by semicolons, so no literal in it may
    // contain one. The fragments are searched for separately, which leaves the rest of the group
    // unchecked.
    struct Caso {
        const char* nome;
        std::string preparo;
        // The value 100.005 shows where each total comes from. The product total rounds to 100.01,
        // while a sale keeps the 100.00 of the invoice row as vNF; only with the adjustment
        // argument "1" does vNF become 100.01.
        double produtos;
        const char* ajuste;
        std::vector<std::string> trechos;
    } casos[] = {
        {"sale", "", 100.005, "",
         {"<vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>", "<vProd>100.01</vProd>",
          "<vNF>100.00</vNF>", "<retTrib/>"}},
        {"adjustment", "", 100.005, "1", {"<vBC>0.00</vBC><vICMS>0.00</vICMS>", "<vNF>100.01</vNF>"}},
        {"retention on, none held", "INSERT INTO PARANF (CODEMPRESA, INFVALORESRETENCAOIMPOSTOSNFE) VALUES ('01', 1)",
         100, "", {"<retTrib/>"}},
        {"retention on, PIS held",
         "INSERT INTO PARANF (CODEMPRESA, INFVALORESRETENCAOIMPOSTOSNFE) VALUES ('01', 1);"
         "UPDATE NFSAIDC SET VALORPISRETIDO = 1.5, IRRF = 3",
         100, "", {"<retTrib><vRetPIS>1.50</vRetPIS><vIRRF>3.00</vIRRF></retTrib>"}},
        {"services", "UPDATE NFSAIDC SET BASEISS = 500, TOTALISS = 25", 0, "",
         {"<ISSQNtot><vServ>0.00</vServ><vBC>500.00</vBC><vISS>25.00</vISS><dCompet>2024-01-10</dCompet></ISSQNtot>"}},
        {"partilha", "UPDATE CLIENTE SET CONTRIBUINTEICMS = 0, TIPOCLIENTE = '0'; UPDATE NFSAIDC SET TOTALICMSUFDEST = 8",
         100, "", {"<vFCPUFDest>0.00</vFCPUFDest><vICMSUFDest>8.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet>"}},
    };
    for (const Caso& c : casos) {
        // Cases must not see each other's rows: two of them insert the same company into PARANF.
        // The fixture is therefore torn down and rebuilt by hand. The connection is dropped before
        // the database is replaced, and SetUp comes last, which leaves the fixture ready for the
        // framework's own closing TearDown.
        TearDown();
        cn.reset();
        db = mvtest::TestDatabase();
        cn = db.Connect();
        SetUp();
        // An empty preparation, as in the sale case, runs nothing, because blank pieces are
        // skipped.
        for (const auto& sql : plat::SplitString(c.preparo, ";"))
            if (!plat::Trim(sql).empty()) Exec(sql);
        TContextoNFe ctx(config);
        const std::string xml = Grupo(
            [&](TContextoNFe& cx, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query& cab) {
                TTotaisItensNFe totais;
                totais.ValorProdutos = c.produtos;
                G::GerarTotal(*cn, cx, d, inf, totais, 0, 0, 0, c.ajuste, "01", cab);
            },
            &ctx);
        for (const auto& t : c.trechos) EXPECT_NE(xml.find(t), std::string::npos) << c.nome << ": " << xml;
        // The adjustment also leaves its rounded total in the context. The payment and billing
        // groups measure their amounts against that field, so a wrong value here would move the
        // remainder to receive.
        if (std::string(c.ajuste) == "1") {
            EXPECT_DOUBLE_EQ(ctx.ValorTotalNFe, 100.01);
        }
    }
}

TEST_F(FechamentoNFe, FcpComplementTotal) {
    // The flag is set both on the operation row and in the context, so the outcome does not depend
    // on which of the two is read.
    Exec("UPDATE CDOPERC SET NOTACOMPLEMENTOFCP = 1 WHERE CODOPER = '001'");
    TContextoNFe ctx(config);
    ctx.Operacao.NotaComplementoFCP = true;
    auto total = [&] {
        return Grupo(
            [&](TContextoNFe& cx, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query& cab) {
                G::GerarTotal(*cn, cx, d, inf, TTotaisItensNFe{}, 0, 0, 0, "", "01", cab);
            },
            &ctx);
    };
    // Neither FCP nor FCP-ST: the invoice's own total.
    EXPECT_EQ(Tag(total(), "vNF"), "100.00");
    // Once there is FCP to complement, the invoice total of 100.00 gives way to zero and only vFCP
    // carries an amount. The same lambda sees the change because Grupo reopens the header.
    Exec("UPDATE NFSAIDC SET TOTALFCP = 2");
    const std::string xml = total();
    EXPECT_EQ(Tag(xml, "vNF"), "0.00");
    EXPECT_EQ(Tag(xml, "vFCP"), "2.00");
    EXPECT_EQ(Tag(xml, "vProd"), "0.00");
}

// ---- pag

TEST_F(FechamentoNFe, CashBelowTheTotalLeavesTheRestToReceive) {
    Encefat("VLRDINHEIRO", "60");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    // Of the 100 due, 60 is cash, so 100 - 60 = 40 is written as a second entry. The expected text
    // runs from the opening to the closing pag tag, which also rules out a third entry or a change
    // element.
    const std::string xml = Pag(ctx);
    EXPECT_NE(xml.find("<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>60.00</vPag></detPag>"
                       "<detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>40.00</vPag></detPag></pag>"),
              std::string::npos)
        << xml;
}

// The change goes with the rows it was given out of: the one entry of the total has none.
TEST_F(FechamentoNFe, PaymentsAboveTheTotalBecomeOneEntry) {
    // The payments add up to 80 + 50 = 130. Even after the change of 5 they stay at 125, above the
    // invoice total of 100, so the separate rows are replaced.
    Encefat("VLRDINHEIRO, VLRTROCO, VLRCARTAO", "80, 5, 50");
    Cartao("C1", 1, "1", "50", "A1");
    // Bank slip, code 15 with indPag 1, needs both conditions: no other form chosen (0) and
    // instalments already generated. Failing either one gives code 99, payable on sight.
    struct Caso {
        int formaOutros;
        bool duplicatas;
        const char* esperado;
    } casos[] = {
        {1, true, "<detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>100.00</vPag></detPag>"},
        {0, false, "<detPag><indPag>0</indPag><tPag>99</tPag><xPag>Receber</xPag><vPag>100.00</vPag></detPag>"},
        {0, true, "<detPag><indPag>1</indPag><tPag>15</tPag><vPag>100.00</vPag></detPag>"},
    };
    for (const Caso& c : casos) {
        TContextoNFe ctx(config);
        ctx.ValorTotalNFe = 100;
        ctx.FormaPgtoOutros = c.formaOutros;
        ctx.DuplicatasGeradas = c.duplicatas;
        const std::string xml = Pag(ctx, true);
        // The whole group is compared, so a leftover cash or card row, or a vTroco of 5.00, would
        // fail the case.
        EXPECT_EQ(Bloco(xml, "pag"), std::string("<pag>") + c.esperado + "</pag>") << c.formaOutros << c.duplicatas;
    }
}

TEST_F(FechamentoNFe, FcpComplementPaysNothing) {
    // The 60 in cash is there to be ignored: for an FCP complement the group is a single code 90
    // entry of 0.00, whatever the closing row says and even with a total of 100.
    Encefat("VLRDINHEIRO", "60");
    TContextoNFe ctx(config);
    ctx.Operacao.NotaComplementoFCP = true;
    ctx.ValorTotalNFe = 100;
    EXPECT_EQ(Bloco(Pag(ctx), "pag"),
              "<pag><detPag><indPag>0</indPag><tPag>90</tPag><vPag>0.00</vPag></detPag></pag>");
}

TEST_F(FechamentoNFe, CardRowsMergeOnlyWithTheSameCardData) {
    Encefat("VLRCARTAO", "100");
    // Both rows use agreement C1 and differ in the authorisation code, AUT1 against AUT2. That
    // difference alone must keep 50 and 30 apart instead of giving one entry of 80.
    Cartao("C1", 1, "1", "50", "AUT1");
    Cartao("C1", 1, "1", "30", "AUT2");
    Cartao("C2", 0, "2", "20", "");
    // This has to follow the Cartao call for C2, which writes TIPOCONVENIO 1.
    Exec("UPDATE CARTCON SET TIPOCONVENIO = 5 WHERE CODIGO = 'C2'");
    // The parameter holds a list of states separated by semicolons. With SP in it, and a client
    // linked to C1 below, the card group carries a CNPJ.
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_ENVIACNPJADMCARTAO', 'S', 'PR;SP')");
    Exec("UPDATE CARTCON SET CODCLIENTE = '000001' WHERE CODIGO = 'C1'");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    const std::string xml = Pag(ctx);
    // The three payments, 50 + 30 + 20, cover the total of 100 exactly, so a fourth entry would
    // mean that a remainder had been miscounted.
    EXPECT_EQ(Conta(xml, "<detPag>"), 3) << xml;
    EXPECT_NE(xml.find("<tPag>03</tPag><vPag>50.00</vPag><card><tpIntegra>1</tpIntegra><CNPJ>98765432000110</CNPJ>"
                       "<tBand>01</tBand><cAut>AUT1</cAut></card>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<tPag>03</tPag><vPag>30.00</vPag>"), std::string::npos);
    // A debit line of an agreement that is no card carries no card group.
    EXPECT_NE(xml.find("<tPag>04</tPag><vPag>20.00</vPag></detPag>"), std::string::npos) << xml;
}

TEST_F(FechamentoNFe, RelatedDocumentsAreSearchedOnce) {
    // Invoice 1234 and invoice 1235 both hold order 77, and order 77 and order 78 are each
    // other's source: nothing ever matches, the search ends and the fallback is written.
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, TOTALNF) VALUES ('01', '00001235', "
         "'01', '000001', '2024-01-10', 30)");
    // The NFEPEDI rows below name series 01, so invoice 00001234 gets a second header in that
    // series, next to the series 1 row that Grupo opens.
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, TOTALNF) VALUES ('01', '00001234', "
         "'01', '000001', '2024-01-10', 30)");
    for (const char* nf : {"00001234", "00001235"})
        Exec(std::string("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODEMPRESAPEDIDO) "
                         "VALUES ('01', '") + nf + "', '01', '00000077', '51', '01')");
    // The order can be reached through both invoices, yet its cash must count once: 100 - 5 leaves
    // 95.00. Counting it for each invoice would leave 90.00.
    Encefat("VLRDINHEIRO", "5");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    std::string xml = Pag(ctx);
    EXPECT_NE(xml.find("<tPag>01</tPag><vPag>5.00</vPag>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<tPag>99</tPag><xPag>Receber</xPag><vPag>95.00</vPag>"), std::string::npos) << xml;

    // With the invoice links gone, the loop between the two orders is the only relation left to
    // follow.
    Exec("DELETE FROM NFEPEDI");
    // The UPDATE has no WHERE and must run before order 78 is inserted. In the reverse order it
    // would also make 78 point to itself, and the loop of two orders would be lost.
    Exec("UPDATE PEDIDOC SET TIPOPEDIDOIMPORTADO = '51', CODPEDIDOIMPORTADO = '00000078'");
    Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO) "
         "VALUES ('01', '51', '00000078', '000001', '51', '00000077')");
    xml = Pag(ctx);
    EXPECT_NE(xml.find("<tPag>99</tPag><xPag>Receber</xPag><vPag>95.00</vPag>"), std::string::npos) << xml;
}

TEST_F(FechamentoNFe, OnSightAmountAsBankSlip) {
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO) VALUES ('001', 'A VISTA')");
    Encefat("VLRRECEBER, CODPRAZO", "100, '001'");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    // The same closing row is read twice and only the billing argument differs. With billing on,
    // the on-sight 100 becomes a bank slip and the shared flag is raised.
    EXPECT_NE(Pag(ctx, true).find("<detPag><indPag>1</indPag><tPag>15</tPag><vPag>100.00</vPag></detPag>"),
              std::string::npos);
    EXPECT_TRUE(G::AVistaComoBoleto());
    // With the a-prazo code "99" (no billing) the same amount is "Receber a vista".
    const std::string xml = Pag(ctx, false);
    EXPECT_NE(xml.find("<tPag>99</tPag><xPag>Receber a vista</xPag><vPag>100.00</vPag>"), std::string::npos) << xml;
    // The second call must lower the flag that the first one raised. Otherwise a later invoice
    // would be treated as a bank slip because of an earlier one.
    EXPECT_FALSE(G::AVistaComoBoleto());
}

TEST_F(FechamentoNFe, ReceivablesDueOnTheClosingDateCountAsCashOnce) {
    Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', "
         "'RECEBERAVISTACOMODINHEIRO_NFE', 'I', 1)");
    Encefat("VLRDINHEIRO, VLRTROCO", "50, 0");
    // Both instalments fall due on 2024-01-10, the date Pag passes as the closing date. Counted
    // once each they give 50 + 30 + 20 = 100, a single cash entry with nothing left to receive;
    // counting them again would exceed the total.
    Parcela("R1", "2024-01-10", "30");
    Parcela("R2", "2024-01-10", "20");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    const std::string xml = Pag(ctx);
    EXPECT_EQ(Bloco(xml, "pag"), "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>100.00</vPag></detPag></pag>");
}

TEST_F(FechamentoNFe, ClosingOfSeveralOrdersByTheSwitches) {
    // This closing is keyed by invoice number and series instead of by order. Its amounts are 40 +
    // 10 + 5 + 20 = 75, and the digital payment of 25 below brings them to the total of 100.
    Exec("INSERT INTO ENCEFATVARIOSPEDIDOS (CODEMPRESA, NUMERONFE, SERIENFE, CODCLIENTE, DT_MOVIMENTO, VLRDINHEIRO, "
         "VLRCHEQUE, VLRFINANC, VLRCARTAO) VALUES ('01', '00001234', '1', '000001', '2024-01-10', 40, 10, 5, 20)");
    Exec("INSERT INTO CARTCON (CODIGO, TIPO, NOME, MODELOCARTAO, TIPOCONVENIO, TIPOBANDEIRA) VALUES ('C1', '1', "
         "'CREDITO', 1, 1, '03')");
    Exec("INSERT INTO CONVENCEFATVARPED (CODEMPRESA, NUMERONFE, SERIENFE, CONVENIO, VALOR, CODAUTORIZACAO) VALUES "
         "('01', '00001234', '1', 'C1', 20, 'X9')");
    Exec("INSERT INTO CARTEIRADIGITAL (ID, DESCRICAO, SITEF, CODCLIENTE) VALUES (1, 'CARTEIRA', 0, '000001')");
    // A digital payment for such a closing is tied to it by type VP, with the invoice number in
    // the order column. Its payment number, 555, is what appears as cAut when card data is sent
    // with the PIX.
    Exec("INSERT INTO PAGAMENTODIGITAL (ID, TIPOPEDIDO, CODPEDIDO, CODEMPRESA, IDCARTEIRADIGITAL, IDPAGAMENTO, VALOR, "
         "PIXOFFLINE) VALUES (1, 'VP', '00001234', '01', 1, 555, 25, 0)");
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_ENVIACNPJADMCARTAO', 'S', 'SP')");
    // The cases share one database and build on each other, so their order matters. The second
    // deletes the two future dates set by the first. The third keeps the PIX card switch of the
    // second and still expects no card group for an offline payment.
    struct Caso {
        const char* nome;
        std::string preparo;
        // The financed 5 moves between cases. Before the dates it is an entry of its own, OUTROS;
        // afterwards it is no longer listed, so 100 - 95 = 5 comes out as Receber.
        std::vector<std::string> trechos;
    } casos[] = {
        {"before the deposit and 2024 notes",
         "INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', 'DATA_NT_2020.006_1.0', "
         "'D', '2999-01-01');INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', "
         "'DATA_NT_2024.0107', 'D', '2999-01-01')",
         {"<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>40.00</vPag></detPag><detPag><indPag>1</indPag>"
          "<tPag>02</tPag><vPag>10.00</vPag></detPag><detPag><indPag>0</indPag><tPag>99</tPag><xPag>OUTROS</xPag>"
          "<vPag>5.00</vPag></detPag><detPag><indPag>0</indPag><tPag>17</tPag><vPag>25.00</vPag></detPag>"
          "<detPag><indPag>1</indPag><tPag>03</tPag><vPag>20.00</vPag><card><tpIntegra>1</tpIntegra>"
          "<tBand>03</tBand><cAut>X9</cAut></card></detPag></pag>"}},
        {"PIX with card data",
         "DELETE FROM PARADIVEMP;INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES "
         "('01', 'TAG_CARD_PIX_NT_2023.004_NFE', 'I', 1)",
         {"<detPag><indPag>0</indPag><tPag>17</tPag><vPag>25.00</vPag><card><tpIntegra>1</tpIntegra>"
          "<CNPJ>98765432000110</CNPJ><tBand>99</tBand><cAut>555</cAut></card></detPag>",
          "<tPag>99</tPag><xPag>Receber</xPag><vPag>5.00</vPag>"}},
        {"offline PIX", "UPDATE PAGAMENTODIGITAL SET PIXOFFLINE = 1",
         {"<detPag><indPag>0</indPag><tPag>20</tPag><vPag>25.00</vPag></detPag>"}},
    };
    for (const Caso& c : casos) {
        for (const auto& sql : plat::SplitString(c.preparo, ";"))
            if (!plat::Trim(sql).empty()) Exec(sql);
        TContextoNFe ctx(config);
        ctx.ValorTotalNFe = 100;
        // Pag is not used here because it always passes order 77. The order type and number have
        // to be empty for the closing to be looked up by invoice.
        const std::string xml = Grupo(
            [&](TContextoNFe& cx, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query&) {
                G::GerarPag(*cn, cx, d, inf, false, "1", "00001234", plat::EncodeDate(2024, 1, 10), "000001", "", "",
                            "01");
            },
            &ctx);
        for (const auto& t : c.trechos) EXPECT_NE(xml.find(t), std::string::npos) << c.nome << ": " << xml;
    }
}

TEST_F(FechamentoNFe, OneOrderBeforeTheSwitches) {
    // A date in 2999 places the invoice of 2024 before the rule takes effect. The same is done for
    // the second rule below.
    Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', 'DATA_NT_2020.006_1.0', "
         "'D', '2999-01-01')");
    Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', 'DATA_NT_2024.0107', "
         "'D', '2999-01-01')");
    // Financing and bank amounts share one entry: 10 + 15 = 25 under OUTROS. Together with 50 in
    // cash and the credit of 25 that makes 100, so no Receber entry follows.
    Encefat("VLRDINHEIRO, VLRFINANC, VLRBANCO", "50, 10, 15");
    // The credit belongs to the order through the settling document, type 51 and number 00000077,
    // and is written under code 05.
    Exec("INSERT INTO CREDITOS (CODEMPRESA, CODCLIENTE, TIPODOCUMENTO, DOCUMENTO, TIPOREGISTRO, TIPODOCUMENTOBAIXA, "
         "DOCUMENTOBAIXA, VALORMOVIMENTO) VALUES ('01', '000001', 'CR', '1', 'M', '51', '00000077', 25)");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    EXPECT_EQ(Bloco(Pag(ctx), "pag"),
              "<pag><detPag><indPag>0</indPag><tPag>01</tPag><vPag>50.00</vPag></detPag><detPag><indPag>0</indPag>"
              "<tPag>99</tPag><xPag>OUTROS</xPag><vPag>25.00</vPag></detPag><detPag><indPag>0</indPag><tPag>05</tPag>"
              "<vPag>25.00</vPag></detPag></pag>");
}

TEST_F(FechamentoNFe, ChangeOfACashRowWithoutAmount) {
    // The change of a cash row without amount counts only when the cheque exceeds the total.
    const std::pair<const char*, const char*> casos[] = {
        {"105", "<detPag><indPag>1</indPag><tPag>02</tPag><vPag>105.00</vPag></detPag><vTroco>5.00</vTroco></pag>"},
        {"100", "<detPag><indPag>1</indPag><tPag>02</tPag><vPag>100.00</vPag></detPag></pag>"},
    };
    for (const auto& [cheque, esperado] : casos) {
        // Each round needs exactly one closing row for the order, so the previous one is removed
        // before the next is inserted.
        Exec("DELETE FROM ENCEFAT");
        Encefat("VLRDINHEIRO, VLRTROCO, VLRCHEQUE", std::string("0, 5, ") + cheque);
        TContextoNFe ctx(config);
        ctx.ValorTotalNFe = 100;
        EXPECT_EQ(Bloco(Pag(ctx), "pag"), std::string("<pag>") + esperado) << cheque;
    }
}

TEST_F(FechamentoNFe, QueryVariantsByDate) {
    TBuscaPagamentos b;
    b.codigoPrazo = "15";
    for (bool nt2024 : {false, true}) {
        b.nt2024 = nt2024;
        // An empty text means there is no query for that code. For a single order, code 05 has one
        // before the 2024 note and code 21 has one after it. For several orders code 05 ends in
        // the same way, but code 21 has no query on either side.
        EXPECT_EQ(G::SQLFormaPagamentoPedido("05", b).empty(), nt2024);
        EXPECT_EQ(G::SQLFormaPagamentoPedido("21", b).empty(), !nt2024);
        EXPECT_EQ(G::SQLFormaPagamentoVariosPedidos("05", b).empty(), nt2024);
        EXPECT_TRUE(G::SQLFormaPagamentoVariosPedidos("21", b).empty());
        EXPECT_NE(G::SQLFormaPagamentoPedido("05", b) + G::SQLFormaPagamentoPedido("21", b),
                  std::string());
    }
    // Double-quoted constants stay as written: the database's dialect reads them as text.
    EXPECT_NE(G::SQLFormaPagamentoPedido("03", b).find("\"03\" AS TPAG"), std::string::npos);
}

TEST_F(FechamentoNFe, MissingOrderAndNumberIsRefused) {
    TContextoNFe ctx(config);
    try {
        // The invoice number and the order code are both empty. Either one would be enough to look
        // up a closing, as the other tests do.
        G::MontarPagamentos(*cn, ctx, "01", false, "1", "", plat::Date(), "000001", "", "");
        FAIL();
    } catch (const std::exception& e) {
        // The message is compared byte for byte, accents included, so this source and the one that
        // holds the text must use the same encoding.
        EXPECT_STREQ(e.what(), "É necessário informar o código do pedido ou da nota fiscal.");
    }
}

// ---- cobr

TEST_F(FechamentoNFe, InstalmentsMakeTheBilling) {
    // The last instalment takes the odd cent: 33.33 + 33.33 + 33.34 = 100.00, equal to the invoice
    // total, so billing is allowed.
    Parcela("c1", "2024-02-10", "33.33");
    Parcela("c2", "2024-03-10", "33.33");
    Parcela("c3", "2024-04-10", "33.34");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    std::string parcelas;
    std::string xml = Cobr(ctx, parcelas);
    EXPECT_NE(xml.find("<cobr><fat><nFat>00001234</nFat><vOrig>100.00</vOrig><vDesc>0.00</vDesc><vLiq>100.00</vLiq>"
                       "</fat><dup><nDup>001</nDup><dVenc>2024-02-10</dVenc><vDup>33.33</vDup></dup>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<nDup>003</nDup>"), std::string::npos);
    // The XML numbers the instalments 001 to 003, while the text lists the receivables by their
    // own document codes.
    EXPECT_EQ(parcelas, "c1, c2, c3");
    EXPECT_TRUE(ctx.DuplicatasGeradas);

    // Before the sequence date the document codes are the numbers and no text is made.
    Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('01', 'DATA_NT_1.6_DUP', 'D', "
         "'2999-01-01')");
    xml = Cobr(ctx, parcelas);
    EXPECT_NE(xml.find("<nDup>c2</nDup>"), std::string::npos);
    // The string still held the codes from the first call, so this also shows that the generator
    // clears it when it has no text to give.
    EXPECT_EQ(parcelas, "");

    // A cent above the total: no billing.
    TContextoNFe acima(config);
    acima.ValorTotalNFe = 99.99;
    xml = Cobr(acima, parcelas);
    EXPECT_FALSE(Tem(xml, "cobr"));
    EXPECT_FALSE(acima.DuplicatasGeradas);
}

TEST_F(FechamentoNFe, ThirteenInstalmentsGiveTheConditionsDescription) {
    Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, PRAZO1) VALUES ('013', 'TREZE VEZES', 30)");
    Exec("UPDATE PEDIDOC SET CODPRAZO = '013'");
    // Day i + 1 gets a leading zero up to i = 8, giving 2024-02-02 to 2024-02-14. Thirteen
    // instalments of 1 reach only 13 of the 100 due, and a sum below the total does not stop the
    // billing.
    for (int i = 1; i <= 13; ++i)
        Parcela("p" + std::to_string(i), "2024-02-" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1), "1");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    std::string parcelas;
    const std::string xml = Cobr(ctx, parcelas);
    EXPECT_EQ(Conta(xml, "<dup>"), 13);
    // With this many instalments the text is the description of the order's payment condition,
    // where three gave a list of codes.
    EXPECT_EQ(parcelas, "TREZE VEZES");
}

TEST_F(FechamentoNFe, ImportedOrdersReceivables) {
    // Cobr still asks for order 77, which has no receivable of its own. The amount can only be
    // found by following the link to type 56, number 00000500, whose key the instalment carries.
    Exec("UPDATE PEDIDOC SET TIPOPEDIDOIMPORTADO = '56', CODPEDIDOIMPORTADO = '00000500'");
    Parcela("x1", "2024-02-10", "50", "5600000500");
    TContextoNFe ctx(config);
    ctx.ValorTotalNFe = 100;
    std::string parcelas;
    EXPECT_NE(Cobr(ctx, parcelas).find("<vDup>50.00</vDup>"), std::string::npos);
}

// ---- transp

TEST_F(FechamentoNFe, TransportGroup) {
    Exec("UPDATE NFSAIDC SET TIPOFRETE = '1', CODTRANSPT = 'T1', NOP = '5102'");
    // The row holds the awkward inputs. The nine-digit document is padded to a CPF of eleven,
    // 00123456789. The blank number is left out of the address, giving "Rua A, Centro".
    Exec("INSERT INTO TRANSPT (CODTRANSPT, NOME, CGCCPF, ENDERECO, NUMERO, BAIRRO, CODCIDADE, ESTADO, PLACA) VALUES "
         "('T1', 'TRANSPORTES SA', '123456789', 'Rua A', '  ', 'Centro', '1', 'SP', 'ABC1234')");
    // This vehicle data belongs to the invoice, and its plate XYZ9876 wins over the carrier's
    // ABC1234. The net weight is written with three decimals, 12.500.
    Exec("INSERT INTO TRANSPNF (CODEMPRESA, NUMNF, SERIE, PESOLIQ, NUMEROLACRE, PLACA, RNTC) VALUES ('01', '00001234', "
         "'1', 12.5, 'L-77', 'XYZ9876', 'R1')");
    TContextoNFe ctx(config);
    auto transp = [&] {
        return Bloco(Grupo(
                         [&](TContextoNFe& cx, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query& cab) {
                             G::GerarTransp(*cn, cx, d, "", "1", "00001234", "01", cab, inf);
                         },
                         &ctx),
                     "transp");
    };
    EXPECT_EQ(transp(),
              "<transp><modFrete>0</modFrete><transporta><CPF>00123456789</CPF><xNome>TRANSPORTES SA</xNome>"
              "<xEnder>Rua A, Centro</xEnder><xMun>SAO PAULO</xMun><UF>SP</UF></transporta><veicTransp>"
              "<placa>XYZ9876</placa><UF>SP</UF><RNTC>R1</RNTC></veicTransp><vol><pesoL>12.500</pesoL>"
              "<lacres><nLacre>L-77</nLacre></lacres></vol></transp>");
    // Interstate: no vehicle; a credit reversal: freight mode 9.
    Exec("UPDATE NFSAIDC SET NOP = '6102'");
    // TIPOFRETE is still 1, which gave mode 0 above, so the 9 comes from this flag in the context.
    ctx.NotaEstornoCredito = true;
    const std::string xml = transp();
    EXPECT_FALSE(Tem(xml, "veicTransp"));
    EXPECT_EQ(Tag(xml, "modFrete"), "9");
}

TEST_F(FechamentoNFe, FreightModeTable) {
    // Codes 1 to 5 give the mode one lower. An empty or unknown code gives 9 rather than an error.
    // No carrier is set, so the group holds nothing but the mode.
    const std::pair<const char*, const char*> casos[] = {{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"},
                                                         {"5", "4"}, {"", "9"},  {"X", "9"}};
    for (const auto& [tipo, modo] : casos) {
        Exec(std::string("UPDATE NFSAIDC SET TIPOFRETE = '") + tipo + "'");
        const std::string xml = Grupo([&](TContextoNFe& cx, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query& cab) {
            G::GerarTransp(*cn, cx, d, "", "1", "00001234", "01", cab, inf);
        });
        EXPECT_EQ(Bloco(xml, "transp"), std::string("<transp><modFrete>") + modo + "</modFrete></transp>") << tipo;
    }
}

// ---- infAdic

TEST_F(FechamentoNFe, AdditionalInformation) {
    auto infAdic = [&](const std::string& parcelas) {
        return Bloco(Grupo([&](TContextoNFe& cx, TDocumentoNFe* d, TNoNFe* inf, plat::db::Query& cab) {
                         G::GerarInfAdic(*cn, cx, d, parcelas, cab, inf);
                     }),
                     "infAdic");
    };
    // Nothing to say: no group, even with the taxpayer's field.
    Exec("UPDATE NFSAIDC SET OBSCAMPO = 'Pedido', OBSTEXTO = '77'");
    EXPECT_EQ(infAdic(""), "<none>");
    // The free text is what brings the group into being. The instalments are then appended to it,
    // and the taxpayer's field, left out a moment ago, is written as well.
    Exec("UPDATE NFSAIDC SET DADOSADIC = 'Obs'");
    EXPECT_EQ(infAdic("1/1"), "<infAdic><infCpl>Obs PARCELAS: 1/1</infCpl><obsCont xCampo=\"Pedido\"><xTexto>77"
                              "</xTexto></obsCont></infAdic>");
    Exec("UPDATE NFSAIDC SET DADOSADIC = NULL, OBSCAMPO = NULL, TOTALFCP = 10, TOTALFCPST = 2.5");
    // The separator stands before each FCP total, so the text starts with "; " even though nothing
    // precedes it. The amounts use a decimal point.
    EXPECT_EQ(infAdic(""), "<infAdic><infAdFisco>; Tot.FECP: R$10.00; Tot.FECP-ST: R$2.50</infAdFisco></infAdic>");
    // Only a referenced process.
    Exec("UPDATE NFSAIDC SET TOTALFCP = 0, TOTALFCPST = 0");
    // The branch row below refers to this process by its ID, written as the text '7'. The number
    // that reaches the XML is NUM_PROC, not the ID.
    Exec("INSERT INTO PROCESSOREFERENCIADO (ID, NUM_PROC) VALUES (7, 'PROC-2024-7')");
    Exec("UPDATE FILIAIS SET ORIGEMPROCESSOC111 = 1, IDENTIFICACAOPROCESSOC111 = '7'");
    EXPECT_EQ(infAdic(""), "<infAdic><procRef><nProc>PROC-2024-7</nProc><indProc>1</indProc></procRef></infAdic>");
}

TEST_F(FechamentoNFe, AnnexXLineIsTheMD5OfTheFileWritten) {
    ::setenv("MV_EXE_DIR", (pasta.string() + "/").c_str(), 1);
    plat::ScopedRecordingSleeper espera;
    // With no row in DADOSARQELEANEXOX the result is empty and no file is created, so callers can
    // tell a missing annex from a hashed one.
    EXPECT_EQ(G::RetornaLinhaMD5AnexoX(*cn), "");
    EXPECT_FALSE(fs::exists(pasta / "ArqEleAnexoX.txt"));
    Exec("INSERT INTO DADOSARQELEANEXOX (REGISTRO) VALUES ('X1LINHA')");
    const std::string linha = G::RetornaLinhaMD5AnexoX(*cn);
    ::unsetenv("MV_EXE_DIR");
    // The file must hold the row followed by a carriage return and line feed, so it is read as raw
    // bytes.
    EXPECT_EQ(plat::ReadFileBytes((pasta / "ArqEleAnexoX.txt").string()), "X1LINHA\r\n");
    EXPECT_EQ(linha, "MD-5: " + TManipulaMD5::GeraMD5({"X1LINHA"}));
    // The prefix "MD-5: " takes 6 characters and the hexadecimal digest 32, hence 38.
    EXPECT_EQ(linha.size(), 38u);
    // The recorder covers both calls, so together they may ask for one wait of 300 and no more.
    EXPECT_EQ(espera->waits, std::vector<int>{300});
}

// ---- J1 and J2

class RegistrosJ : public NotasNFe {};

TEST_F(RegistrosJ, InvoiceWithDiscountAndItsItems) {
    // The invoice total is net of the discount, so the register's subtotal has to add it back: 90
    // + 10 = 100.
    Exec("UPDATE NFSAIDC SET TOTALNF = 90, DESCONTOVLR = 10, CANCELADO = 'N'");
    TRegistrosECFBO& bo = TRegistrosECFBO::getInstancia();
    bo.gerarRegistros("01", "00001234", "1");
    plat::db::Query q(*cn);
    q.SetSQL("SELECT * FROM ECF_REGISTROJ1");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_DOUBLE_EQ(q.FieldByName("SUBTOTAL").AsFloat(), 100);
    EXPECT_EQ(q.FieldByName("INDTIPODESC").AsString(), "V");
    // With no surcharge the indicator is a single blank, not an empty string.
    EXPECT_EQ(q.FieldByName("INDTIPOACRESC").AsString(), " ");
    EXPECT_EQ(q.FieldByName("ORDEMDESCACRESC").AsString(), "D");
    EXPECT_EQ(q.FieldByName("TIPODOC").AsString(), "1");
    EXPECT_EQ(q.FieldByName("CGCCLIENTE").AsString(), "98765432000110");
    const int idJ1 = q.FieldByName("ID").AsInteger();
    q.Close();
    // The join finds a row only if the item and its mirror both exist under the same ID.
    q.SetSQL("SELECT J2.ID, J2.ITEM, J2.TOTALIZADORPARC, E.MD5 FROM ECF_REGISTROJ2 J2 JOIN ESPELHOECF_REGISTROJ2 E ON "
             "E.ID = J2.ID");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("ITEM").AsString(), "001");
    EXPECT_EQ(q.FieldByName("TOTALIZADORPARC").AsString(), "T1800");
    // The ID and the digest are kept from the first run, because the second run below is judged
    // against them.
    const int idJ2 = q.FieldByName("ID").AsInteger();
    const std::string md5Antes = q.FieldByName("MD5").AsString();
    q.Close();

    // Written again: same IDs, the mirrors follow the new content.
    Exec("UPDATE NFSAIDI SET QUANTIDADE = 3");
    bo.gerarRegistros("01", "00001234", "1");
    EXPECT_EQ(bo.buscarIdJ1("01", "00001234", "1"), idJ1);
    EXPECT_EQ(bo.buscarIdJ2("01", "00001234", "001", "1"), idJ2);
    q.SetSQL("SELECT COUNT(*) AS N FROM ECF_REGISTROJ1");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
    q.Close();
    q.SetSQL("SELECT MD5 FROM ESPELHOECF_REGISTROJ2 WHERE ID = :ID");
    q.ParamByName("ID").AsInteger(idJ2);
    q.Open();
    EXPECT_NE(q.FieldByName("MD5").AsString(), md5Antes);
    EXPECT_EQ(q.FieldByName("MD5").AsString().size(), 32u);
}

TEST_F(RegistrosJ, AFailingItemLeavesNoRegister) {
    Exec("CREATE EXCEPTION E_J2_TESTE 'item recusado'");
    // The trigger refuses each J2 insert, so generation fails at the item stage and the exception
    // must reach the caller.
    Exec("CREATE TRIGGER J2_RECUSA FOR ECF_REGISTROJ2 ACTIVE BEFORE INSERT AS BEGIN EXCEPTION E_J2_TESTE; END");
    EXPECT_ANY_THROW(TRegistrosECFBO::getInstancia().gerarRegistros("01", "00001234", "1"));
    plat::db::Query q(*cn);
    // The J1 rows and their mirrors are added into one number, so a leftover in either table makes
    // it differ from 0. RDB$DATABASE is Firebird's one-row system table, which lets the query
    // return exactly one row.
    q.SetSQL("SELECT (SELECT COUNT(*) FROM ECF_REGISTROJ1) + (SELECT COUNT(*) FROM ESPELHOECF_REGISTROJ1) AS N "
             "FROM RDB$DATABASE");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
}

TEST_F(RegistrosJ, TotaliserAndMD5Lines) {
    // Codes of three and four digits lead to the same totalisers: 040 and 0400 give I1, 060 and
    // 0500 give F1. The last pair shows that a leading blank is not trimmed, so " 060" falls to
    // N1.
    const std::pair<const char*, const char*> casos[] = {{"0400", "I1"}, {"0500", "F1"}, {"040", "I1"},
                                                         {"060", "F1"},  {"000", "N1"},  {" 060", "N1"}};
    for (const auto& [codigo, totalizador] : casos)
        EXPECT_EQ(TRegistrosECFBO::retornaTotalizador(codigo), totalizador) << codigo;
    TEcf_registroj1 r;
    r.Cnpj = "12.345.678/0001-95";
    r.Dataemissao = plat::EncodeDate(2024, 1, 10);
    // The amount appears in the hashed line as 1.234,5: a point for thousands, a comma for
    // decimals, and no zero added for the second place.
    r.Subtotal = 1234.5;
    // The name has 45 characters and the hashed line keeps 40, so both the cut and its length are
    // checked.
    r.Nomecliente = std::string(45, 'N');
    // The digest depends on the order and spelling of these lines. A field that was never set
    // still contributes its label with nothing after the colon, not a zero, so leaving such a line
    // out would change the result.
    const std::string esperado = TManipulaMD5::GeraMD5(
        {"CNPJ:12.345.678/0001-95", "DATAEMISSAO:10/01/2024", "SUBTOTAL:1.234,5", "DESCSUBTOTAL:", "INDTIPODESC:",
         "ACRESCSUBTOTAL:", "INDTIPOACRESC:", "VALORTOTLIQ:", "INDCANCELAMENTO:", "VALORCANCACRESC:",
         "ORDEMDESCACRESC:", "NOMECLIENTE:" + std::string(40, 'N'), "CGCCLIENTE:", "NUMNOTAFISCAL:",
         "SERIENOTAFISCAL:", "CHAVEACESSO:", "TIPODOC:"});
    EXPECT_EQ(TRegistrosECFBO::getInstancia().gerarMD5J1(r), esperado);
}
