// Recording an exchange without a window: the credit or abatement decision, the credit row, the
// checks of a recorded exchange, delivery control and the voucher's data, on real databases.
#include <gtest/gtest.h>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "backoffice/exchanges/comprovantetroca.h"
#include "backoffice/exchanges/controleentregas.h"
#include "backoffice/exchanges/dados.h"
#include "backoffice/exchanges/docurecdao.h"
#include "backoffice/exchanges/gravacaotroca.h"
#include "backoffice/exchanges/troca.h"
#include "backoffice/exchanges/trocadao.h"
#include "support/servidorfb.h"

namespace {

using mvtest::Conta;
using mvtest::Executa;
using mvtest::Valor;

// ---------------------------------------------------------------- the decision

struct Caso {
    // These three are passed in this order as the first arguments of DecideGeracao, and they also
    // form the label that names a failing row, such as 2/1/S.
    int g, a;
    bool s;
    std::vector<int> respostas;  // answers of the free-button messages, in order
    bool confirma;               // answer of "Deseja gerar crédito na troca?"
    bool libera;
    // expected
    bool prossegue, credito, abatimento;
    // The texts expected to be shown, compared in order and in number, so an extra question fails
    // the row as surely as a missing one.
    std::vector<std::string> perguntas;
};

TEST(DecisaoGeracao, EveryRowOfTheSettingsTableAsksItsQuestionsAndSetsItsFlags) {
    const std::string c = "Deseja gerar crédito na troca?";
    const std::string sn = "Deseja gerar Abatimento do Financeiro na troca?";
    const std::string q4 = "Deseja gerar Abatimento do Financeiro ou Crédito nesta troca?";
    // In the 0/2 rows that ask, answer 0 abates, 1 goes on without abating, and 2 or 4 stops the
    // exchange. In the 2/2 rows with four buttons, 0 gives credit, 1 abates, 2 goes on with
    // neither, and 3 or 4 stops. Credit from a question also needs LiberaGerente: a refusal there
    // stops the whole exchange, while answering no to the credit question lets it go on. Row 2/1
    // with the flag set is the one that ends with both credit and abatement.
    const std::vector<Caso> casos = {
        {0, 0, false, {}, false, false, true, false, false, {}},
        {0, 0, true, {}, false, false, true, false, false, {}},
        {0, 1, false, {}, false, false, true, false, true, {}},
        {0, 1, true, {}, false, false, true, false, true, {}},
        {0, 2, false, {0}, false, false, true, false, true, {sn}},
        {0, 2, false, {1}, false, false, true, false, false, {sn}},
        {0, 2, false, {2}, false, false, false, false, false, {sn}},
        {0, 2, false, {4}, false, false, false, false, false, {sn}},
        {0, 2, true, {}, false, false, true, false, false, {}},
        {1, 0, false, {}, false, false, true, true, false, {}},
        {1, 1, false, {}, false, false, true, true, false, {}},
        {1, 2, true, {}, false, false, true, true, false, {}},
        {2, 0, false, {}, true, true, true, true, false, {c}},
        {2, 0, false, {}, true, false, false, false, false, {c}},
        {2, 0, true, {}, false, false, true, false, false, {c}},
        {2, 1, false, {}, false, false, true, false, true, {}},
        {2, 1, true, {}, true, true, true, true, true, {c}},
        {2, 2, false, {0}, false, true, true, true, false, {q4}},
        {2, 2, false, {0}, false, false, false, false, false, {q4}},
        {2, 2, false, {1}, false, false, true, false, true, {q4}},
        {2, 2, false, {2}, false, false, true, false, false, {q4}},
        {2, 2, false, {3}, false, false, false, false, false, {q4}},
        {2, 2, false, {4}, false, false, false, false, false, {q4}},
        {2, 2, true, {}, true, true, true, true, false, {c}},
    };
    for (const Caso& k : casos) {
        // Both the list and the position are made anew for each row, because the lambdas below
        // capture them by reference.
        std::vector<std::string> perguntas;
        size_t proxima = 0;
        gravacaotroca::TPerguntas p;
        p.ConfirmaCredito = [&] {
            perguntas.push_back(c);
            return k.confirma;
        };
        p.Mostra = [&](const std::string& texto, const std::vector<std::string>& botoes) {
            perguntas.push_back(texto);
            // The combined credit or abatement question offers four buttons, the abatement
            // question alone three.
            EXPECT_EQ(botoes.size(), texto == q4 ? 4u : 3u);
            // Once the prepared answers run out the reply is 4, which the table treats as
            // stopping, so an unexpected question cannot pass as consent.
            return proxima < k.respostas.size() ? k.respostas[proxima++] : 4;
        };
        p.LiberaGerente = [&] { return k.libera; };
        const auto d = gravacaotroca::DecideGeracao(k.g, k.a, k.s, p);
        const std::string nome = std::to_string(k.g) + "/" + std::to_string(k.a) + "/" + (k.s ? "S" : "-");
        EXPECT_EQ(d.Prossegue, k.prossegue) << nome;
        EXPECT_EQ(d.GerouCredito, k.credito) << nome;
        EXPECT_EQ(d.GerouAbatimento, k.abatimento) << nome;
        EXPECT_EQ(perguntas, k.perguntas) << nome;
    }
}

TEST(LinhaSemAbatimento, SixPartsInEitherDecimalNotationAndFewerRefused) {
    // The spaces around the line are trimmed and the first two characters of the first part are
    // dropped, so 5112345678 gives order 12345678. The decimal comma in 10,5 is read as 10.5.
    const auto l = gravacaotroca::LeLinhaSemAbatimento(" 5112345678/01/00000042/51/10,5/0 ");
    EXPECT_EQ(l.CodPedido, "12345678");
    EXPECT_EQ(l.Filial, "01");
    EXPECT_EQ(l.CodCliente, "00000042");
    EXPECT_EQ(l.TipoPedido, "51");
    EXPECT_DOUBLE_EQ(l.ValorTroca, 10.5);
    EXPECT_DOUBLE_EQ(l.TotalAberto, 0);
    EXPECT_DOUBLE_EQ(gravacaotroca::LeLinhaSemAbatimento("OS123/01/00000123/65/150/200,25").TotalAberto, 200.25);
    try {
        // This line lacks the sixth part, the open total. The parser must throw and quote the
        // whole line; FAIL is reached if it returns normally.
        gravacaotroca::LeLinhaSemAbatimento("5112345678/01/00000042/51/10,5");
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_STREQ(e.what(), "Erro no formato da linha: 5112345678/01/00000042/51/10,5");
    }
}

TEST(TextosDaTroca, RefusalsAndHistories) {
    // The operation's name is put in lower case inside the sentence, and the prefix ends with a
    // carriage return so that the reason starts on its own line.
    const std::string p = gravacaotroca::PrefixoOperacao("Exclusão");
    EXPECT_EQ(p, "Operação de exclusão não pode ser executada.\r");
    EXPECT_EQ(gravacaotroca::MensagemMovimentacoesCredito(p, 1, "'56-000123'"),
              "Operação de exclusão não pode ser executada.\rExiste movimentação de crédito no documento "
              "'56-000123' para essa troca.");
    // The count picks the wording: 1 names the single document, 2 gives the plural list, and 0
    // falls back to a general sentence without any number.
    EXPECT_EQ(gravacaotroca::MensagemMovimentacoesCredito(p, 2, "'56-1','55-2'"),
              p + "Existem as seguintes movimentações de crédito para essa troca:\r'56-1','55-2'.");
    EXPECT_EQ(gravacaotroca::MensagemMovimentacoesCredito(p, 0, ""),
              p + "Já existe movimentação do crédito que foi gerado nessa troca.");
    // Repeated documents are reduced to one before the wording is chosen, so two equal entries
    // give the singular sentence.
    EXPECT_EQ(gravacaotroca::MensagemDocumentosEmitidos(p, {"51-00000007", "51-00000007"}),
              p + "Foi emitido o documento \"51-00000007\" para essa troca.");
    EXPECT_EQ(gravacaotroca::MensagemDocumentosEmitidos(p, {"51-7", "55-8"}),
              p + "Foram emitidos os seguintes documentos para essa troca: \r\"51-7\",\"55-8\".");
    // With no documents the result is the bare prefix, so a caller has to check the list before
    // showing the text.
    EXPECT_EQ(gravacaotroca::MensagemDocumentosEmitidos(p, {}), p);
    EXPECT_EQ(gravacaotroca::HistoricoLogDevolucao({{"000001", "CAMISA"}, {"000002", "CALCA"}}),
              "REALIZADO DEVOLUCAO;\rPRODUTO(S):  000001 - CAMISA. 000002 - CALCA.");
    // A month outside the calendar yields an empty name instead of an error.
    EXPECT_EQ(NomeMes(3), "Março");
    EXPECT_EQ(NomeMes(13), "");
}

TEST(DistribuicaoEntregas, TopDownAndBottomUp) {
    // The quantity fills each place up to its capacity. From the top, 5 over 2, 2 and 3 gives 2, 2
    // and the remaining 1; from the bottom, 3 is filled first, then 2, and nothing is left for the
    // first. The result keeps the order and length of the input, with zeros where nothing was
    // placed.
    EXPECT_EQ(DistribuiQuantidade(5, {2, 2, 3}, true), (std::vector<double>{2, 2, 1}));
    EXPECT_EQ(DistribuiQuantidade(5, {2, 2, 3}, false), (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(DistribuiQuantidade(1.5, {4}, true), (std::vector<double>{1.5}));
    EXPECT_EQ(DistribuiQuantidade(0, {4, 1}, true), (std::vector<double>{0, 0}));
}

TEST(StatusEntrega, DescriptionsOfKnownCodesOnly) {
    EXPECT_EQ(TControleEntregasController::getDescricaoStatus("13"), "Item de troca não devolvido");
    EXPECT_EQ(TControleEntregasController::getDescricaoStatus("01"), "Aguardando retirada pelo cliente");
    for (const char* c : {"16", "AB", "", "00"}) EXPECT_EQ(TControleEntregasController::getDescricaoStatus(c), "") << c;
}

// ---------------------------------------------------------------- on a database

class Gravacao : public mvtest::AmbienteTroca {
protected:
    // Pins the platform clock to the same day that SetUp stores as the work date. As a member it
    // is in place before SetUp runs.
    plat::ScopedClock relogio{plat::EncodeDate(2025, 3, 5)};
    // Builds an exchange in memory, without saving it, with one item of quantity 1 per value. The
    // items share one origin document, which the abatement and delivery tests rely on; the first
    // is product 000001 and the later ones 000002. The caller owns the header, and the header owns
    // the items.
    std::unique_ptr<TTroca_cab> Cabecalho(const std::string& id, std::vector<double> valores,
                                          const std::string& tipo = "55", const std::string& doc = "00000040") {
        auto cab = std::make_unique<TTroca_cab>();
        cab->Idtroca = id;
        cab->Codempresa = "01";
        cab->Data = plat::EncodeDate(2025, 3, 5);
        cab->Hora = "10:00:00";
        cab->Codcliente = "00000123";
        auto itens = std::make_unique<TColTroca_item>();
        int n = 0;
        for (double v : valores) {
            TTroca_item* i = itens->Add();
            i->Idtroca = id;
            // The increment comes first, so item numbers start at 1 and the test for n == 1 on the
            // next line picks out the first item.
            i->Iditemtroca = ++n;
            i->Codprod = n == 1 ? "000001" : "000002";
            i->Codgrade = "0000";
            i->Quantidade = 1;
            i->Valor = v;
            i->Codempresadoctoorigem = "01";
            i->Tipodoctoorigem = tipo;
            i->Coddoctoorigem = doc;
            i->Codclienteorigem = "00000123";
        }
        cab->SetItens(std::move(itens));
        return cab;
    }
};

TEST_F(Gravacao, ANewExchangesCreditIsOneKindNinetyNineRowOfItsRoundedTotal) {
    // The total is 15.125, stored as 15.13. These values are exact in binary, so the result shows
    // a half cent being rounded up and not a floating-point accident.
    auto cab = Cabecalho("2500000001", {10.125, 5.00});
    // As these tests use it, the third argument of incluir asks for the credit row and the fourth
    // for the abatement.
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), false, true, false));
    EXPECT_EQ(Valor(*con, "SELECT CODEMPRESA || '|' || TIPODOCUMENTO || '|' || DOCUMENTO || '|' || CODCLIENTE || '|' ||"
                          " TIPOREGISTRO || '|' || TIPODOCUMENTOBAIXA || '|' || DOCUMENTOBAIXA || '|' ||"
                          " CAST(VALORMOVIMENTO AS NUMERIC(9,2)) || '|' || CAST(VALORAPROVEITADO AS NUMERIC(9,2)) || '|' || FORMORIGEMREGISTRO || '|' || USUARIOINC || '|' ||"
                          " CODEMPRESAORIGEM FROM CREDITOS"),
              "01|99|2500000001|00000123|C|0|00000000|15.13|0.00|FrmLancamentoDeTrocas|DEMO|01");
    EXPECT_TRUE(TTrocaBO::get().existeCredito(*cab));
    EXPECT_TRUE(TTrocaBO::get().existeCreditoDocumento("01", "2500000001", "00000123"));
    // The branch is part of the credit's key: the same exchange and customer under branch 02 must
    // not be found.
    EXPECT_FALSE(TTrocaBO::get().existeCreditoDocumento("02", "2500000001", "00000123"));

    // A change credits the new total, whatever a dialog chose before.
    TTrocaBO::get().marcarCreditoSemAbatimento(3);
    cab->GetItens()->GetItem(1)->Valor = 7;
    ASSERT_TRUE(TTrocaBO::get().alterar(cab.get(), false, true));
    // The expected text has a comma here because the field itself is turned into text; in the
    // query above, the database joined the number into a string and wrote a point. The new total
    // is 10.125 + 7 = 17.125, rounded to 17.13.
    EXPECT_EQ(Valor(*con, "SELECT CAST(VALORMOVIMENTO AS NUMERIC(9,2)) FROM CREDITOS"), "17,13");
    ASSERT_TRUE(TTrocaBO::get().excluir(cab.get(), false, true));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM CREDITOS"), 0);
    // A null exchange is answered with false and is not dereferenced.
    EXPECT_FALSE(TTrocaBO::get().gravarCredito(nullptr, true));
}

// A shop's user who may read and add to the sales' items, not change them, saved exchanges before
// the save locked the sold item; it still does, through a server as that user: the lock is taken by
// the procedure that holds the right. A locked read of the user's own is refused, which is why.
TEST_F(Gravacao, AUserWhoMayNotChangeTheSalesItemsStillSavesAnExchange) {
    std::string motivo;
    // The result is null when no server can be started, with the reason in motivo; the test is
    // then skipped instead of failed.
    auto servidor = mvtest::ServidorFirebird::Inicia(motivo);
    if (!servidor) GTEST_SKIP() << motivo;
    const std::string arquivo = servidor->CopiaModelo("loja.fdb");
    {
        // The owner stores the rows and takes the right away before the server opens the file.
        plat::db::TConnectionParams dono;
        dono.database = arquivo;
        plat::db::Connection c(dono);
        Executa(c, {
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA')",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000123', 'MARIA', 'S')",
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO) VALUES ('000001', 'CAMISA', 'S')",
            "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, FATURADO)"
            " VALUES ('01', '55', '00000040', '00000123', '2025-03-04', 30, 'S')",
            "INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, SEQUENCIA, ID_ITEM, QUANTIDADE,"
            " TOTALRATEADO, TOTALITEM, UNIDADESAIDA, CODCLIENTE) VALUES ('01', '55', '00000040', '000001', '0000', 1, 1, 3,"
            " 30, 30, 'UN', '00000123')",
            "REVOKE UPDATE ON PEDIDOI FROM " + servidor->Usuario(),
        });
        c.Close();
    }
    // This connection goes through the server as the restricted user, unlike the owner's
    // connection above, so the revoked right takes effect.
    plat::db::Connection loja(servidor->Params(arquivo));
    loja.StartTransaction(1);
    {
        plat::db::Query propria(loja);
        propria.SetSQL("SELECT CODPROD FROM PEDIDOI WHERE CODPEDIDO = '00000040' WITH LOCK");
        EXPECT_THROW(propria.Open(), plat::db::DbError);
    }
    // The shared TTrocaBO serves the fixture's connection, so this test builds its own object on
    // loja.
    TTrocaBO trocas(loja);
    auto cab = Cabecalho("2500000077", {10.0});
    // Points the exchange at the sold item stored above with ID_ITEM 1.
    cab->GetItens()->GetItem(0)->Iditemdocorigem = 1;
    ASSERT_TRUE(trocas.incluir(cab.get(), false, false, false));
    loja.Commit(1);
    EXPECT_EQ(Valor(loja, "SELECT LIST(IDTROCA || ':' || CODPROD || ':' || CODDOCTOORIGEM) FROM TROCA_ITEM"),
              "2500000077:000001:00000040");
    // The save takes a lock on the sold item but must leave its quantity at 3.
    EXPECT_EQ(Valor(loja, "SELECT CAST(QUANTIDADE AS INTEGER) FROM PEDIDOI"), "3");
    loja.Close();
}

TEST_F(Gravacao, ASpentCreditOrAnIssuedDocumentBlocksChanges) {
    auto cab = Cabecalho("2500000002", {10});
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), false, true, false));
    int bloqueio = -1;
    EXPECT_TRUE(TTrocaBO::get().podeAlterarExcluir(*cab, bloqueio));
    // Two identical movements are stored on purpose: buscarMovimentacoesCredito must count them as
    // one document and list it once. The text comes back already quoted, in the form
    // MensagemMovimentacoesCredito takes.
    Executa(*con, {"INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO,"
                   " TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA) VALUES ('01', '99', '2500000002', '00000123', 'M', '56', '000123')",
                   "INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO,"
                   " TIPODOCUMENTOBAIXA, DOCUMENTOBAIXA) VALUES ('01', '99', '2500000002', '00000123', 'M', '56', '000123')"});
    EXPECT_FALSE(TTrocaBO::get().podeAlterarExcluir(*cab, bloqueio));
    EXPECT_EQ(bloqueio, 1);
    int quantidade = 0;
    std::string documentos;
    TTrocaBO::get().buscarMovimentacoesCredito(quantidade, "2500000002", documentos);
    EXPECT_EQ(quantidade, 1);
    EXPECT_EQ(documentos, "'56-000123'");
    // The credit is still spent at this point, yet bloqueio changes from 1 to 0: an order issued
    // for an item is reported ahead of a credit movement.
    cab->GetItens()->GetItem(0)->Codpedido = "00000077";
    EXPECT_FALSE(TTrocaBO::get().podeAlterarExcluir(*cab, bloqueio));
    EXPECT_EQ(bloqueio, 0);
    TTroca_cab vazio;
    // A header with nothing filled in is refused as well.
    EXPECT_FALSE(TTrocaBO::get().podeAlterarExcluir(vazio, bloqueio));
}

TEST_F(Gravacao, CashReturnsChosenInTheDialogAreWrittenWithTheRestAndTheCreditTakesTheRemainder) {
    Executa(*con, {"INSERT INTO PARAMTROCAS (CODEMPRESA, ABATERFINANCEIROCONTACXDEV) VALUES ('01', '1101')",
                   "INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, CODTURNO) VALUES"
                   " ('01', 'DEMO', '2025-03-05', '01')"});
    std::vector<std::string> recebidas;
    // Stands in for the window: it keeps the lines it was offered and returns a fixed answer. The
    // lambda holds a reference to the local recebidas, so it has to be taken off the shared object
    // before the test ends.
    TTrocaBO::get().DefineDialogoSemAbatimento([&](const std::vector<std::string>& linhas, const std::string&) {
        recebidas = linhas;
        TRespostaSemAbatimento r;
        // Choice 3 splits the exchange's total of 10 into a credit of 4 and a cash return of 6.
        r.Escolha = 3;
        r.ValorCredito = 4;
        r.Devolucoes.push_back({"01", "55", "00000040", "1101", "Ref. Devolução de troca nº 2500000003 do Pedido 55 - "
                                "00000040 de MARIA;", 6});
        return r;
    });
    // Replaces the receivables step with a fixed outcome. It reports success but leaves two lines
    // in TotaisPedidos, in the six-part form that LeLinhaSemAbatimento reads, and those lines are
    // what the dialog receives.
    struct SemAbatimento : TDocurecDao {
        using TDocurecDao::TDocurecDao;
        bool abaterDocurecTroca(TTroca_cab&, bool) override {
            TotaisPedidos = {"5500000040/01/00000123/55/6/0", "5500000041/01/00000123/55/4/10"};
            return true;
        }
    };
    // The factory is shared by the whole process, so the previous one is kept and put back at the
    // end.
    auto anterior = DefineFabricaDocurecDao([](plat::db::Connection& c) { return std::make_unique<SemAbatimento>(c); });
    // The caller opens the transaction and incluir works inside it, which is why the Rollback
    // below can undo the exchange together with its cash rows.
    con->StartTransaction(1);
    auto cab = Cabecalho("2500000003", {6, 4});
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), false, false, true));
    EXPECT_EQ(recebidas.size(), 2u);
    EXPECT_TRUE(TTrocaBO::get().gerouCreditoSemAbatimento());
    EXPECT_EQ(Valor(*con, "SELECT VALORMOVIMENTO FROM CREDITOS"), "4");
    // NUMDOCORIG joins the document type and number, 55 and 00000040, into 5500000040.
    EXPECT_EQ(Valor(*con, "SELECT CONTACX || '|' || CAST(VALORMOV AS NUMERIC(9,2)) || '|' || DC || '|' || NUMDOCORIG"
                          " FROM MOVIMEN"),
              "1101|6.00|D|5500000040");
    EXPECT_EQ(Valor(*con, "SELECT CAST(VALOR AS NUMERIC(9,2)) || '|' || MOTIVO FROM SANGRIA"),
              "6.00|Troco referente a troca nº 2500000003 do pedido 00000040");
    // The caller's roll-back takes everything back, the cash return included.
    con->Rollback(1);
    for (const char* t : {"CREDITOS", "MOVIMEN", "SANGRIA", "TROCA_CAB", "TROCA_ITEM"})
        EXPECT_EQ(Conta(*con, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    DefineFabricaDocurecDao(anterior);
    // The singleton lives longer than this function, so the lambda that refers to recebidas must
    // not stay in it.
    TTrocaBO::get().DefineDialogoSemAbatimento(nullptr);
}

TEST_F(Gravacao, TheVoucherReadsTheBranchCashAndSettledReceivables) {
    // The two cash rows differ in the exchange number inside HISTORICO: the 6 belongs to this
    // exchange and the 9 to another. The receivables have 5 abated with nothing left open, and 8
    // original with 3 still open, so the abatement adds up to 5 + 5 = 10.
    Executa(*con, {"UPDATE FILIAIS SET CIDADE = 'BELO HORIZONTE', CGC = '11222333000181', ENDERECO = 'RUA A',"
                   " BAIRRO = 'CENTRO', ESTADO = 'MG' WHERE CODEMPRESA = '01'",
                   "INSERT INTO MOVIMEN (CODEMPRESA, CONTACX, DT_MOVIMENTO, HISTORICO, VALORMOV, DC, NUMORD) VALUES"
                   " ('01', '1101', '2025-03-05', 'Ref. Devolução de troca nº 2500000004 do Pedido', 6, 'D', '1')",
                   "INSERT INTO MOVIMEN (CODEMPRESA, CONTACX, DT_MOVIMENTO, HISTORICO, VALORMOV, DC, NUMORD) VALUES"
                   " ('01', '1101', '2025-03-05', 'Ref. Devolução de troca nº 2500000099 do Pedido', 9, 'D', '2')",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO,"
                   " VALORDOCTO, VALORORIGABATIMENTO) VALUES ('01', '5500000040-10', '00000123', 'DP', '5500000040',"
                   " '1', 0, 5)",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMDOCORIG, SITUACAO,"
                   " VALORDOCTO, VALORORIGABATIMENTO) VALUES ('01', '5500000040-2', '00000123', 'DP', '5500000040',"
                   " '1', 3, 8)"});
    auto cab = Cabecalho("2500000004", {10.125, 5});
    ASSERT_TRUE(TTrocaBO::get().incluir(cab.get(), false, false, false));
    TDadosComprovante d;
    PreparaComprovante(*con, *cab, "#,##0.00", false, true, d);
    d.cdsCompTroca.First();
    auto f = [&](const char* n) { return d.cdsCompTroca.FieldByName(n).AsString(); };
    EXPECT_EQ(f("Datadocto"), "BELO HORIZONTE, 5 de março de 2025.");
    EXPECT_EQ(f("Cliente"), "00000123 - MARIA");
    // An address part left unset keeps its place, which explains the two commas in a row.
    EXPECT_EQ(f("Endfilial"), "RUA A, , CENTRO - BELO HORIZONTE/MG");
    EXPECT_DOUBLE_EQ(d.cdsCompTroca.FieldByName("Valor").AsFloat(), 15.13);
    EXPECT_DOUBLE_EQ(d.cdsCompTroca.FieldByName("ValorSaidaCxa").AsFloat(), 6);
    EXPECT_TRUE(d.MostraSaidaCaixa);
    // Two items of one document count its abatement once.
    EXPECT_DOUBLE_EQ(d.cdsCompTroca.FieldByName("ValorAbatimento").AsFloat(), 10);
    EXPECT_TRUE(d.MostraAbatimento);
    ASSERT_EQ(d.cdsDocAbatimento.RecordCount(), 2);
    d.cdsDocAbatimento.First();
    // Suffix 2 comes before suffix 10, so the instalments are ordered as numbers; as plain text,
    // -10 would come first.
    EXPECT_EQ(d.cdsDocAbatimento.FieldByName("DocAbatimento").AsString(), "5500000040-2");
    // A receivable with 3 still open is settled in part; the next one, with 0 open, is settled in
    // full.
    EXPECT_EQ(d.cdsDocAbatimento.FieldByName("Liquidacao").AsString(), "PARCIAL");
    d.cdsDocAbatimento.Next();
    EXPECT_EQ(d.cdsDocAbatimento.FieldByName("Liquidacao").AsString(), "TOTAL");
    EXPECT_EQ(d.cdsDocAbatimento.FieldByName("VlrOrig").AsString(), "5,00");

    // A line without an origin document hides the cash line and the settled block.
    TDadosComprovante sem;
    PreparaComprovante(*con, *cab, "#,##0.00", true, false, sem);
    EXPECT_FALSE(sem.MostraSaidaCaixa);
    EXPECT_FALSE(sem.MostraAbatimento);
    // The printed lines come in a separate row set with these fields. Documentoorig and
    // Tipodoctoorig are left unset below, so the voucher has no origin document to print.
    plat::RowSet linhas;
    linhas.SetFields({{"Codprod", plat::FieldType::String, 6}, {"Descricao", plat::FieldType::String, 60},
                      {"Codgrade", plat::FieldType::String, 4}, {"DescGrade", plat::FieldType::String, 40},
                      {"Qtdetroca", plat::FieldType::Float}, {"Unidade", plat::FieldType::String, 6},
                      {"Documentoorig", plat::FieldType::String, 20}, {"Tipodoctoorig", plat::FieldType::String, 2}});
    linhas.Append();
    linhas.FieldByName("Codprod").AsString("000001");
    linhas.FieldByName("Descricao").AsString("CAMISA");
    linhas.FieldByName("Codgrade").AsString("0000");
    linhas.FieldByName("DescGrade").AsString("UNICA");
    linhas.FieldByName("Qtdetroca").AsFloat(1);
    linhas.Post();
    sem.Reimpressao = true;
    auto r = MontaComprovante(sem, linhas);
    const auto lista = plat::report::RenderReport(r);
    EXPECT_EQ(lista.PageCount(), 1);
    EXPECT_NEAR(lista.pages[0].width, 70, 0.01);
    std::string tudo;
    // A line break follows each text, so the search for the product line also proves that nothing
    // is printed after CAMISA in that text, such as the grade.
    for (const auto& t : lista.Texts(0)) tudo += t + "\n";
    EXPECT_NE(tudo.find("***REIMPRESSÃO***"), std::string::npos);
    EXPECT_NE(tudo.find("000001  CAMISA\n"), std::string::npos) << tudo;
    EXPECT_EQ(tudo.find("Doc. Origem"), std::string::npos);
    EXPECT_EQ(tudo.find("SAÍDA DE CAIXA"), std::string::npos);
    EXPECT_EQ(tudo.find("DOCUMENTOS LIQUIDADOS"), std::string::npos);
    EXPECT_NE(tudo.find("BELO HORIZONTE, 5 de março de 2025."), std::string::npos);
}

TEST_F(Gravacao, DeliveryItemsTakenByAnExchangeAreRestoredAsPending) {
    Executa(*con, {"INSERT INTO ENTREGAC (IDENTREGAC, CODEMPRESA, DOCUMENTO, TIPO) VALUES (7, '01', '00000040', '55')",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " IDTROCA, TIPOENTREGAORIGINAL, IDITEM) VALUES (1, 7, '01', '000001', 2, '13', 'D', '2500000005', 'R', 1)",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " IDTROCA, TIPOENTREGAORIGINAL, IDITEM) VALUES (2, 7, '01', '000002', 1, '13', 'D', '2500000005', 'E', 2)",
                   "INSERT INTO ENTREGAI (IDENTREGAI, IDENTREGAC, CODEMPRESA, CODPROD, QUANTIDADE, STATUS, TIPOENTREGA,"
                   " IDTROCA) VALUES (3, 7, '01', '000001', 1, '13', 'D', '2500000006')",
                   "SET GENERATOR GEN_ID_ENTREGA_I TO 100"});
    // An id containing a quote and SQL words is compared as a plain value. It matches no item, the
    // three rows stay as they are, and having nothing to restore still counts as success.
    ASSERT_TRUE(TControleEntregasController::gravaEntregaTroca("01", "2' OR 1=1", true));
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM ENTREGAI"), 3);
    ASSERT_TRUE(TControleEntregasController::gravaEntregaTroca("01", "2500000005", true));
    // The generator was set to 100, so ids above it belong to the rows written by the restore.
    // They have status 01 and their original delivery types R and E, and no longer carry the
    // exchange number; an empty or null one is shown as a dash.
    EXPECT_EQ(Valor(*con, "SELECT LIST(CODPROD || '/' || STATUS || '/' || TIPOENTREGA || '/' || CAST(QUANTIDADE AS NUMERIC(9,2))"
                          " || '/' || COALESCE(NULLIF(IDTROCA, ''), '-'), ' ') FROM (SELECT * FROM ENTREGAI WHERE IDENTREGAI > 100"
                          " ORDER BY IDENTREGAI)"),
              "000001/01/R/2.00/- 000002/02/E/1.00/-");
    // The item that still has status 13 belongs to exchange 2500000006, which the restore must not
    // touch.
    EXPECT_EQ(Conta(*con, "SELECT COUNT(*) FROM ENTREGAI WHERE STATUS = '13'"), 1);
    EXPECT_TRUE(TControleEntregasController::existeEntregac("01", "55", "00000040"));
    EXPECT_FALSE(TControleEntregasController::existeEntregaRealizada("01", "00000040", ""));
}

TEST_F(Gravacao, DeliveryDataMergesItemsAndDecidesWhatIsAutomatic) {
    Executa(*con, {"INSERT INTO PARAMENTREGA (INCLUIITEMDETROCA, ABATEITEMDETROCA, REGRAQTDINFORMADAMENORTROCADA)"
                   " VALUES ('S', '1', 2)"});
    // Hides the Caso of the decision table inside this test.
    struct Caso {
        double troca, original, pendente;
        bool automatico;
    };
    // With 3 of 5 exchanged, 2 pending is handled automatically but 2.9995 is not. With all 5
    // exchanged, 5 pending is automatic and 6 is not.
    for (const Caso& k : {Caso{3, 5, 2.9995, false}, Caso{3, 5, 2, true}, Caso{5, 5, 5, true}, Caso{5, 5, 6, false}}) {
        // Drops the shared parameters object so that a case does not work on the one used before
        // it.
        TParametrosBO::ResetInstance();
        auto cab = Cabecalho("2500000007", {1, 1});
        auto entrega = std::make_unique<TEntregac>();
        entrega->Identregac = 9;
        auto itens = std::make_unique<TColEntregai>();
        TEntregai* e = itens->Add();
        e->Codprod = "000001";
        e->Quantidade = k.pendente;
        itens->Add()->Codprod = "000002";
        entrega->SetItens(std::move(itens));
        // Both lines of the same product and document merge into one entry.
        for (int i = 0; i < 2; ++i) {
            TTroca_item* item = cab->GetItens()->GetItem(i);
            // The helper gave the second line product 000002; both must name 000001 to be merged.
            // Each takes half, so 1.5 + 1.5 gives back the 3 expected in QtdTroca.
            item->Codprod = "000001";
            item->Quantidade = k.troca / 2;
            item->QuantNoPedidoOriginal = k.original / 2;
        }
        cab->GetItens()->GetItem(0)->SetEntrega(std::move(entrega));
        // The second item has no delivery header yet, and one such item is enough for the result
        // to be an empty pointer instead of partial data.
        EXPECT_FALSE(TControleEntregasController::getDadosTrocaEntrega(*cab)) << "an item without a delivery header";
        auto outra = std::make_unique<TEntregac>();
        // A header with an empty item list is enough to satisfy the check, and it adds no delivery
        // to the merged entry.
        outra->SetItens(std::make_unique<TColEntregai>());
        cab->GetItens()->GetItem(1)->SetEntrega(std::move(outra));
        auto dados = TControleEntregasController::getDadosTrocaEntrega(*cab);
        ASSERT_TRUE(dados);
        ASSERT_EQ(dados->Count(), 1);
        EXPECT_DOUBLE_EQ(dados->GetItem(0)->QtdTroca, k.troca);
        // Only the delivery item of product 000001 is attached; the one for 000002 is in the same
        // delivery but not in the exchange.
        EXPECT_EQ(dados->GetItem(0)->Entregas.size(), 1u);
        EXPECT_EQ(dados->GetItem(0)->Automatico, k.automatico) << k.troca << " " << k.pendente;
    }
}

} // namespace
