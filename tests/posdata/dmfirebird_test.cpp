// The Firebird data module on embedded databases: creation, parameters, transactions, the
// server base and the customer checks.
#include <gtest/gtest.h>

#include "core/funcoes.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "pos-model/produto.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "pos-model/utilpdv.h"
#include "posdata/cheque.h"
#include "fiscal-helpers/rede.h"
#include "posdata/firebird/alcance.h"
#include "posdata/firebird/catalogo.h"
#include "posdata/leituras.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Runs the data module on embedded databases and checks what it loads, shows and writes. The usual
// order is to seed rows through TTillFixture, then call CriaDm, because creating the module opens
// the connection and reads the parameter tables into till.Params. After that a test may change a
// field of till.Params directly, and the module follows the new value at its next call. Messages
// collect in till.Mensagens, and a wish to end the program is only a flag that
// TerminoAplicacaoSolicitado reports. Transaction tests work on the module's own connection, or on
// a second one when two tills must collide.
void Parametros(TTillFixture& till) {
    till.SemeiaParametros();
    till.Executa("UPDATE PARAMECF SET USASISTEMAWEB = 's', USACUPOMTROCA = 'SIM', ACRESCIMOITEM = 'S', "
                 "RECUPERADADOSCUPONS = 1");
    till.Executa("UPDATE PARAPESQ SET CHAVE1 = 'Referência', CHAVE2 = 'Código Produto'");
}

TEST(DmFireBird, LoadsTheParameterTables) {
    TTillFixture till;
    Parametros(till);
    till.Executa("INSERT INTO PARANFE (CODEMPRESA, BUSCARDAVWS) VALUES ('01', 'http://dav')");
    till.CriaDm();
    TParamsEcf& p = *till.Params;
    EXPECT_EQ(p.Buscardavws, "http://dav");
    // The letters follow the order of the keys: CHAVE1 'Referência' gives R and CHAVE2 'Código
    // Produto' gives C. getOrdemPesquisa counts positions from 1, so position 1 is the R.
    EXPECT_EQ(p.OrdemPesquisa, "RCF");
    EXPECT_EQ(till.Controle->getOrdemPesquisa(1), "R");
    EXPECT_EQ(p.ClienteAv, "00000000");
    EXPECT_EQ(p.EmpresaReceber, "01");
    EXPECT_EQ(p.Carencia, 5);
    // A text flag is on only for the exact value 'S'. Lower case "s" and the word "SIM" both load
    // as false, while ACRESCIMOITEM = 'S' and the numeric RECUPERADADOSCUPONS = 1 load as true.
    EXPECT_FALSE(p.UsaSistemaWeb);  // "s"
    EXPECT_FALSE(p.UsaCupomTroca);  // "SIM"
    EXPECT_TRUE(p.AcrescimoItem);
    EXPECT_TRUE(p.RecuperaDadosCupons);
    EXPECT_EQ(Mostrado(till), "");
    EXPECT_FALSE(TerminoAplicacaoSolicitado());
    EXPECT_EQ(EmpresaAtual, "01");
}

TEST(DmFireBird, SearchOrderFallsBackWithFewerThanThreeKeys) {
    TTillFixture till;
    Parametros(till);
    till.Executa("UPDATE PARAPESQ SET CHAVE3 = ''");
    till.CriaDm();
    // With CHAVE3 blank the two remaining keys are not kept as "RC"; the whole order is replaced
    // by the fixed "CRF", even though CHAVE1 still asks for the reference first.
    EXPECT_EQ(till.Params->OrdemPesquisa, "CRF");
}

TEST(DmFireBird, MissingOptionalTableShowsItsAlertAndTheLoadGoesOn) {
    TTillFixture till;
    Parametros(till);
    till.Executa("DROP TABLE PARALIV");
    // This row proves that the load continues: its table is read after the dropped one, so its
    // values reach Params only if the failed step did not end the sequence.
    till.Executa("INSERT INTO PARATLM (PERMITEVENDASEMPLANO, LIMITESUPERIORFONE) VALUES ('S', 9)");
    till.CriaDm();
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    // rfind with position 0 tests for a prefix, and a result of 0 means the text starts with it.
    // What follows the sentence is left unchecked.
    EXPECT_EQ(till.Mensagens->shown[0].text.rfind("Ocorreu um erro ao tentar ler a Tabela ParaLiv.\r", 0), 0u);
    EXPECT_FALSE(TerminoAplicacaoSolicitado());
    EXPECT_TRUE(till.Params->PermiteVendaSemPlano);  // loaded after ParaLiv's step
    EXPECT_EQ(till.Params->LimiteSuperiorFone, 9);
}

TEST(DmFireBird, MissingRequiredTableAsksForTermination) {
    TTillFixture till;
    Parametros(till);
    till.Executa("DROP TABLE PARAREC");
    // CriaDm still returns here. A missing required table shows its message and raises the
    // termination flag, but throws nothing, unlike a failed connection.
    till.CriaDm();
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text.rfind("Ocorreu um Erro ao tentar ler a tabela ParaRec.\r"
                                                  "Execute o programa de configuração para corrigir este problema:\r",
                                                  0),
              0u);
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
}

TEST(DmFireBird, FailedConnectionStopsTheCreation) {
    TTillFixture till;
    // The folder exists but holds no such file, so the attach itself fails before any parameter
    // table can be read.
    till.Params->CaminhoBanco = (till.Pasta() / "nada.fdb").string();
    // Creation throws, so the caller gets no module to use. The message and the termination flag
    // must already be in place when the exception leaves.
    EXPECT_THROW(till.CriaDm(), plat::Exception);
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text, "Não foi possível conectar ao banco de dados no diretório informado!");
    EXPECT_TRUE(TerminoAplicacaoSolicitado());
}

TEST(DmFireBird, TransactionsSpanTheRecordingHandle) {
    TTillFixture till;
    Parametros(till);
    TDmFireBird& dm = till.CriaDm();
    // No server path was configured before creation, so the server connection object does not
    // exist at all; code that uses it has to test for null.
    EXPECT_EQ(dm.CnMirvanoServ, nullptr);
    dm.CancelaTransacao(1);  // nothing open: nothing happens
    // Confirming without an open transaction is an error, while cancelling in the same state is
    // silent. Clean-up code can therefore cancel without asking first.
    EXPECT_THROW(dm.ConfirmaTransacao(1), plat::Exception);
    dm.IniciaTransacao(1);
    {
        // The insert goes through the thread handle's connection but belongs to transaction 1,
        // opened on the module before. The handle's end must not commit it: the cancel below still
        // removes the row and the count is 0.
        TDmFireBird::TConexaoThread thread(dm);
        dm.IniciaTransacao(1);  // already open: starts nothing
        plat::db::Query q(thread.Conexao());
        q.SetSQL("INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('S')");
        q.ExecSQL();
    }
    dm.CancelaTransacao(1);
    plat::db::Query q(*dm.CnMirvano);
    q.SetSQL("SELECT COUNT(*) N FROM PARALIV");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 0);
    q.Close();

    // The counterpart of the block above: the same insert, confirmed this time, leaves one row.
    dm.IniciaTransacao(1);
    q.SetSQL("INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('S')");
    q.ExecSQL();
    dm.ConfirmaTransacao(1);
    q.SetSQL("SELECT COUNT(*) N FROM PARALIV");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 1);
}

TEST(DmFireBird, ServerBaseIsUsedOnlyWhenAllowedAndReachable) {
    TTillFixture till;
    Parametros(till);
    mvtest::TestDatabase servidor;
    // The path must be set before CriaDm, because creation decides whether CnMirvanoServ exists.
    // The object is then made but stays disconnected until ConectaBaseRemota is called.
    till.Params->CaminhoBancoServ = servidor.Path();
    int perguntas = 0;
    // The callback answers for the host in place of the network. It says no and counts how often
    // it was asked, which shows which refusals happen before the host is consulted.
    TDmFireBird& dm = till.CriaDm([&](const std::string&) { ++perguntas; return false; });
    ASSERT_NE(dm.CnMirvanoServ, nullptr);
    EXPECT_FALSE(dm.CnMirvanoServ->Connected());

    // AtualizaEst "S" refuses the server base, and so does a server path equal to the local one.
    // Neither asks the host, so the counter reaches 1 only with the third attempt below.
    till.Params->AtualizaEst = "S";
    EXPECT_FALSE(dm.ConectaBaseRemota());
    till.Params->AtualizaEst = "N";
    const std::string caminho = till.Params->CaminhoBancoServ;
    till.Params->CaminhoBancoServ = till.Params->CaminhoBanco;
    EXPECT_FALSE(dm.ConectaBaseRemota());
    till.Params->CaminhoBancoServ = "10.255.255.1:/dados/base.fdb";
    EXPECT_FALSE(dm.ConectaBaseRemota());  // the host does not answer: nothing attached
    EXPECT_EQ(perguntas, 1);
    EXPECT_FALSE(dm.CnMirvanoServ->Connected());

    // A path without ":" is opened at once.
    till.Params->CaminhoBancoServ = caminho;
    EXPECT_TRUE(dm.ConectaBaseRemota());
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(dm.GetConexaoServidor(), dm.CnMirvanoServ.get());

    // With the customer history on the server, the overdue check reads the server base.
    auto c = servidor.Connect();
    // Document D1 exists only in the server base, so the answer of the overdue check tells which
    // base was read.
    c->ExecuteDirect("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) "
                     "VALUES ('01', 'D1', 'C1', '1', '2026-05-01')");
    c->Close();
    // True means that nothing overdue was found. The local base has no document for C1; once
    // HistCliBdServ is "S" the check reads D1 on the server and answers false.
    EXPECT_TRUE(dm.VerificaAtrasoCliente("C1"));
    till.Params->HistCliBdServ = "S";
    EXPECT_FALSE(dm.VerificaAtrasoCliente("C1"));
    dm.DesconectaServidor();
    EXPECT_FALSE(dm.CnMirvanoServ->Connected());
    dm.Desconecta();
    // Disconnecting a second time must do no harm, since shutdown paths may overlap.
    dm.Desconecta();
    EXPECT_FALSE(dm.CnMirvano->Connected());
}

TEST(DmFireBird, UnreachableServerHostAnswersFalse) {
    // A closed local port is refused at once.
    EXPECT_FALSE(PortaResponde("127.0.0.1", 1, 1500));
    std::string host;
    int porta = 0;
    // The port is written after a slash in the host part, so "srv/3051:" splits into srv and 3051.
    // Without the slash the port falls back to 3050, Firebird's usual one.
    HostPortaServidor("srv/3051:/dados/x.fdb", host, porta);
    EXPECT_EQ(host, "srv");
    EXPECT_EQ(porta, 3051);
    HostPortaServidor("srv:/dados/x.fdb", host, porta);
    EXPECT_EQ(porta, 3050);
    // The colon of a drive letter does not mark a host. The output must be emptied here, because
    // host still holds "srv" from the call before.
    HostPortaServidor("C:\\dados\\x.fdb", host, porta);
    EXPECT_EQ(host, "");
}

TEST(DmFireBird, OverdueDocumentsCountAfterTheGracePeriod) {
    TTillFixture till;
    Parametros(till);
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) "
                 "VALUES ('01', 'A', 'C1', '1', '2026-05-15')");
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) "
                 "VALUES ('01', 'B', 'C2', '1', '2026-05-14')");
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, SITUACAO, DT_VENCIMENTO) "
                 "VALUES ('02', 'C', 'C3', '1', '2026-05-01')");
    TDmFireBird& dm = till.CriaDm();
    // The grace period in the seeded parameters is 5 days. A document due on 15 May reaches 20 May
    // and is still accepted; one due on 14 May ends its grace on the 19th and counts as overdue.
    till.Dispositivo->DataMovimento = "20/05/26";
    EXPECT_TRUE(dm.VerificaAtrasoCliente("C1"));
    EXPECT_FALSE(dm.VerificaAtrasoCliente("C2"));
    EXPECT_TRUE(dm.VerificaAtrasoCliente("C3"));  // another branch
    // Document C belongs to company 02 and is long past its grace, but it is ignored until this
    // flag makes the check look at every branch.
    till.Params->FinancClienteTodasFiliais = true;
    EXPECT_FALSE(dm.VerificaAtrasoCliente("C3"));
}

TEST(DmFireBird, CreditLimitRefusesAboveTheAvailableCredit) {
    TTillFixture till;
    Parametros(till);
    // The test's credit procedure answers from this table and records its calls in
    // PCREDITODISPONIVEL_CHAMADAS. The last two values are the total limit, 1000, and what is
    // still available, 150.
    till.Executa("INSERT INTO PCREDITODISPONIVEL_RESPOSTA VALUES ('01', 'C1', 1000, 150)");
    TDmFireBird& dm = till.CriaDm();
    // The refusal message takes the customer's code and name from this callback, not from the
    // argument of VerificaLimiteCredito.
    dm.ClienteFechamento = [] { return std::pair<std::string, std::string>("C1", "MARIA"); };
    // The amount is compared with the available credit, not with the total limit, and equality
    // passes: 150.00 is accepted and 150.01 refused, although both are far below 1000.
    EXPECT_TRUE(dm.VerificaLimiteCredito("C1", 150.00));
    EXPECT_EQ(Mostrado(till), "");
    EXPECT_FALSE(dm.VerificaLimiteCredito("C1", 150.01));
    EXPECT_EQ(Mostrado(till), "O valor deste documento ultrapassou o limite de crédito do cliente\r\"C1 - MARIA\".\r"
                              "Seu limite total é de R$ 1000,00\rSeu limite disponivel é de R$ 150,00|");
    EXPECT_TRUE(dm.VerificaLimiteCredito("C2", 99999));  // no limit
    plat::db::Query q(*dm.CnMirvano);
    q.SetSQL("SELECT COUNT(*) N FROM PCREDITODISPONIVEL_CHAMADAS WHERE CODEMPRESA = '01'");
    q.Open();
    // Each of the three checks called the procedure once, including the refused one and the one
    // for a customer without a limit.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 3);
}

TEST(DmFireBird, CreditLimitLookupGivesTheLimitAndWhatIsLeft) {
    TTillFixture till;
    Parametros(till);
    till.Executa("INSERT INTO PCREDITODISPONIVEL_RESPOSTA VALUES ('01', 'C1', 1000, 150)");
    // A failing procedure: the call it records is refused for this customer.
    till.Executa("ALTER TABLE PCREDITODISPONIVEL_CHAMADAS ADD CONSTRAINT CK_CHAMADAS_TESTE CHECK (CODCLIENTE <> "
                 "'FALHA')");
    TDmFireBird& dm = till.CriaDm();
    auto c = dm.BuscaLimiteCreditoCliente("C1");
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->LimiteCredito, 1000);
    EXPECT_DOUBLE_EQ(c->CreditoDisponivel, 150);
    EXPECT_TRUE(c->CodCliente.empty());  // the limits only
    auto sem = dm.BuscaLimiteCreditoCliente("C2");
    // A customer unknown to the procedure gets an object with zeros and no message, so zero alone
    // does not signal a failure.
    EXPECT_DOUBLE_EQ(sem->LimiteCredito, 0);
    EXPECT_EQ(Mostrado(till), "");

    // A failing lookup does not throw: the caller still receives an object with both limits at
    // zero, and the user sees an information message. The sale can go on without the limits.
    auto falha = dm.BuscaLimiteCreditoCliente("FALHA");
    ASSERT_TRUE(falha);
    EXPECT_DOUBLE_EQ(falha->LimiteCredito, 0);
    EXPECT_DOUBLE_EQ(falha->CreditoDisponivel, 0);
    const std::string texto = Mostrado(till);
    // The middle of the message carries the database's own text, so only its opening and its
    // closing sentence are compared.
    EXPECT_EQ(texto.rfind("Ocorreu o seguinte erro ao buscar o limite de crédito do cliente da PreTerc:\r", 0), 0u)
        << texto;
    EXPECT_NE(texto.find("\rOs limites não serão mostrados!|"), std::string::npos) << texto;
    EXPECT_EQ(till.Mensagens->shown.back().kind, plat::MsgKind::Information);
}

TEST(DmFireBird, RepeatedChequeAndBankLookup) {
    TTillFixture till;
    Parametros(till);
    till.Executa("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE) "
                 "VALUES ('01', '001', '12345', '9876', '0001231')");
    till.Executa("INSERT INTO BANCOS (CODBANCO, NOME, NOMEBANCO) VALUES ('0001', 'BB', 'BANCO DO BRASIL')");
    TDmFireBird& dm = till.CriaDm();
    TCheque ch;
    // The stored row joins each number with its check digit, so the cheque must be joined the same
    // way to match: 1234 and 5 give agency 12345, 987 and 6 give account 9876, 000123 and 1 give
    // cheque 0001231.
    ch.Codbanco = "001";
    ch.Codagencia = "1234";
    ch.Digagen = "5";
    ch.Conta = "987";
    ch.Digconta = "6";
    ch.Numcheque = "000123";
    ch.Digcheque = "1";
    EXPECT_FALSE(dm.ValidaCheque(&ch));
    EXPECT_EQ(Mostrado(till), "Cheque já informado no Sistema!|");
    // One different agency digit makes 12346, which is another cheque, so the same number is
    // accepted.
    ch.Digagen = "6";
    EXPECT_TRUE(dm.ValidaCheque(&ch));

    // The pair starts with junk so that a value left untouched would show. "1" finds the bank
    // stored as '0001' and returns the stored form of the code; an unknown bank must clear both
    // fields.
    std::pair<std::string, std::string> banco{"x", "y"};
    dm.BuscaBanco("1", banco);
    EXPECT_EQ(banco.first, "0001");
    EXPECT_EQ(banco.second, "BANCO DO BRASIL");
    dm.BuscaBanco("77", banco);
    EXPECT_EQ(banco.first, "");
    EXPECT_EQ(banco.second, "");
}

TEST(DmFireBird, EveryCatalogueStatementPrepares) {
    mvtest::TestDatabase db;
    auto c = db.Connect();
    for (const auto& instrucao : catalogo::CatalogoInstrucoes()) {
        plat::db::Query q(*c);
        q.SetSQL(instrucao.Sql);
        // Prepare has the database check tables, columns and syntax without running the statement,
        // so even those that write can be tried. A failure prints the statement's name and the
        // loop goes on to the next.
        EXPECT_NO_THROW(q.Prepare()) << instrucao.Nome;
    }
}

TEST(Funcoes, RoundingToEvenAndGtin) {
    // Ties go to the even neighbour: 2.345 stays at 2.34 because 4 is even, and 2.355 rises to
    // 2.36 because 5 is odd. -2.3451 lies past the tie and takes the nearest value, -2.35.
    // ArredondaValor instead rounds the same 2.345 up to 2.35.
    EXPECT_DOUBLE_EQ(TFuncoes::arredondaPar(2, 0.00001, 2.345), 2.34);
    EXPECT_DOUBLE_EQ(TFuncoes::arredondaPar(2, 0.00001, 2.355), 2.36);
    EXPECT_DOUBLE_EQ(TFuncoes::arredondaPar(2, 0.00001, -2.3451), -2.35);
    EXPECT_DOUBLE_EQ(ArredondaValor(2, 2.345), 2.35);
    // The check digit completes the weighted sum to a multiple of ten. With weights 1 and 3
    // alternating, the first twelve digits give 22 + 3 x 17 = 73, so the last must be 7. Seven
    // digits are refused for their length, and a letter makes any code invalid.
    EXPECT_TRUE(TFuncoes::validaGTIN("7891000315507"));
    EXPECT_TRUE(TFuncoes::validaGTIN("96385074"));
    EXPECT_FALSE(TFuncoes::validaGTIN("7891000315508"));
    EXPECT_FALSE(TFuncoes::validaGTIN("789100031550"));  // 12 digits, wrong check digit
    EXPECT_FALSE(TFuncoes::validaGTIN("78910003155A7"));
    EXPECT_FALSE(TFuncoes::validaGTIN("1234567"));
}

} // namespace

namespace {

// Replaces the write of each movement by a note of its index, so the choice made by
// GravaMvGeralItens can be checked without filling the tables that a real write needs.
class TDmMovimentos : public TDmFireBird {
public:
    using TDmFireBird::TDmFireBird;
    std::vector<int> indices;
    void GravaMvGeral(int Indice) override { indices.push_back(Indice); }
};

TEST(DmFireBird, CreationSharesTheConnectionAndLoadsTheServices) {
    TTillFixture till;
    Parametros(till);
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('ST2', 'RECARGA')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('ST1', 'CHIP')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('A1', 'ARROZ')");
    // Built directly instead of through CriaDm, because the test needs the derived class. Creation
    // must also publish the connection in the TConexao singleton, which other code uses to reach
    // the same attachment.
    TDmMovimentos dm(*till.Params);
    EXPECT_EQ(&TConexao::getInstancia().getConexao(), dm.CnMirvano.get());
    EXPECT_EQ(dm.GetConexao(), dm.CnMirvano.get());
    EXPECT_EQ(dm.CnTreadMirvano, nullptr);
    // Only the two products with an ST code are loaded as services. They were inserted as ST2, ST1
    // and come back in code order; A1 stays out.
    ASSERT_EQ(dm.ServicosTim.size(), 2u);
    EXPECT_EQ(dm.ServicosTim[0].Codigo, "ST1");
    EXPECT_EQ(dm.ServicosTim[1].Descricao, "RECARGA");

    // Without a server base every query stays on the local one.
    std::unique_ptr<plat::db::Query> q;
    till.Params->HistCliBdServ = "S";
    dm.CriaQueryServidor(q, true);
    ASSERT_NE(q, nullptr);
    // LiberaQuery also sets the caller's pointer to null, and a second call on the empty pointer
    // is allowed.
    TDmFireBird::LiberaQuery(q);
    EXPECT_EQ(q, nullptr);
    TDmFireBird::LiberaQuery(q);

    // Cancelled items are skipped and keep their index for the others.
    TColProdutos& lista = ColProdutos();
    // The product list is shared by the whole process and may hold items from another test, so the
    // expected indices start from its present size. From an empty list they would be 0 and 2.
    const int antes = lista.Count();
    for (bool cancelado : {false, true, false}) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->Cancelado = cancelado;
        lista.Add(std::move(p));
    }
    dm.GravaMvGeralItens();
    std::vector<int> esperado;
    for (int i = 0; i < antes; ++i)
        if (!lista.GetItem(i)->Cancelado) esperado.push_back(i);
    esperado.push_back(antes);
    esperado.push_back(antes + 2);
    EXPECT_EQ(dm.indices, esperado);
}

} // namespace

namespace {

// The table name is joined into the SQL text, since a name cannot be a parameter; pass only
// literal names. The count runs on the given connection.
int Linhas(plat::db::Connection& c, const std::string& tabela) {
    plat::db::Query q(c);
    q.SetSQL("SELECT COUNT(*) N FROM " + tabela);
    q.Open();
    return q.FieldByName("N").AsInteger();
}

TEST(DmFireBird, OwnTransactionOnlyWhenNoneIsOpen) {
    TTillFixture till;
    Parametros(till);
    TDmFireBird& dm = till.CriaDm();
    plat::db::Query q(*dm.CnMirvano);
    // The same insert is executed four times below, and the row count tells which executions
    // survived.
    q.SetSQL("INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('S')");
    {
        TDmFireBird::TTransacaoPropria t(dm);
        EXPECT_TRUE(t.Propria());
        q.ExecSQL();
    }  // gone without Confirma: rolled back
    EXPECT_FALSE(dm.CnMirvano->InTransaction());
    EXPECT_EQ(Linhas(*dm.CnMirvano, "PARALIV"), 0);
    {
        TDmFireBird::TTransacaoPropria t(dm);
        q.ExecSQL();
        t.Confirma();
    }
    EXPECT_EQ(Linhas(*dm.CnMirvano, "PARALIV"), 1);

    // Inside the caller's transaction 1 nothing is committed or rolled back.
    dm.IniciaTransacao(1);
    {
        TDmFireBird::TTransacaoPropria t(dm);
        EXPECT_FALSE(t.Propria());
        q.ExecSQL();
        // The transaction belongs to the caller, so Confirma commits nothing here; the next block
        // shows that leaving without Confirma rolls nothing back either.
        t.Confirma();
    }
    EXPECT_TRUE(dm.CnMirvano->InTransaction(1));
    {
        TDmFireBird::TTransacaoPropria t(dm);
        q.ExecSQL();
    }
    EXPECT_TRUE(dm.CnMirvano->InTransaction(1));
    // The caller's cancel removes both inserts made inside its transaction. The one row left is
    // the one committed earlier.
    dm.CancelaTransacao(1);
    EXPECT_EQ(Linhas(*dm.CnMirvano, "PARALIV"), 1);
}

} // namespace

namespace {

TEST(DmFireBird, RowHeldByAnotherTillFailsAtOnceWithTheConflictError) {
    TTillFixture till;
    Parametros(till);
    till.Executa("INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES ('N')");
    TDmFireBird& dm = till.CriaDm();
    auto outro = till.Banco().Connect();
    // This second attachment changes the row and keeps its transaction open, which holds the row
    // against the module.
    outro->StartTransaction(1);
    plat::db::Query q2(*outro);
    q2.SetSQL("UPDATE PARALIV SET EMITEMAPARESUMO = 'S'");
    q2.ExecSQL();

    dm.IniciaTransacao(1);
    plat::db::Query q(*dm.CnMirvano);
    q.SetSQL("UPDATE PARALIV SET EMITEMAPARESUMO = 'X'");
    try {
        // The update must fail instead of waiting. Both connections live in this one thread, so a
        // wait would never end: the rollback that frees the row comes only later.
        q.ExecSQL();
        FAIL() << "no conflict";
    } catch (const plat::db::DbError& e) {
        EXPECT_TRUE(e.IsLockConflict() || e.IsUpdateConflict() || e.IsDeadlock()) << e.what();
    }
    dm.CancelaTransacao(1);
    outro->Rollback(1);
    outro->Close();
}

} // namespace

namespace {

TEST(DmFireBird, ServerHostIsAskedThroughTheEcho) {
    std::vector<std::string> enviados;
    // The replacement sender records the address and the timeout, then reports no answer. It
    // refers to the local vector, so it must be removed with DefineEnviaEco({}) before the test
    // ends.
    rede::DefineEnviaEco([&](const TEnderecoIP& endereco, int timeoutMs) {
        enviados.push_back(rede::TextoEndereco(endereco) + "/" + std::to_string(timeoutMs));
        return false;
    });
    EXPECT_FALSE(ServidorResponde("127.0.0.1/3050:/dados/base.fdb"));
    // A path without a host needs no echo and counts as reachable, which is why only one entry was
    // recorded. That entry holds the address without its port.
    EXPECT_TRUE(ServidorResponde("/dados/base.fdb"));
    rede::DefineEnviaEco({});
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0], "127.0.0.1/1500");
}

} // namespace

namespace {

TEST(DmFireBird, ASimpleListReadsTheCallersOpenTransactionThroughItsSource) {
    TTillFixture till;
    Parametros(till);
    TDmFireBird& dm = till.CriaDm();
    dm.IniciaTransacao(1);
    plat::db::Query q(*dm.CnMirvano);
    q.SetSQL("INSERT INTO PARALIV (EMITEMAPARESUMO) VALUES (:PEMITE)");
    q.ParamByName("PEMITE").AsString("S");
    q.ExecSQL();

    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    // The list arrives closed and tied to the module's connection. Text, parameter and Open must
    // follow in this order, because the parameter exists only once the text is set.
    dm.CriaListaSimples(lista);
    ASSERT_TRUE(lista);
    EXPECT_EQ(&lista->GetConnection(), dm.CnMirvano.get());
    EXPECT_FALSE(lista->Active());
    lista->SetCommandText("SELECT EMITEMAPARESUMO FROM PARALIV WHERE EMITEMAPARESUMO = :PEMITE");
    lista->ParamByName("PEMITE").AsString("S");
    lista->Open();
    auto fonte = std::make_unique<plat::db::TDataSource>(lista.get());
    ASSERT_EQ(fonte->DataSet()->RecordCount(), 1);  // the uncommitted row, same attachment
    EXPECT_EQ(fonte->DataSet()->FieldByName("EMITEMAPARESUMO").AsString(), "S");

    dm.CancelaTransacao(1);
    // Refresh runs the query again, so the cancelled row disappears and the source, which points
    // to the same list, shows it at once.
    lista->Refresh();
    EXPECT_EQ(fonte->DataSet()->RecordCount(), 0);
    // The caller frees both, the source first; the module keeps no reference to either.
    fonte.reset();
    dm.LiberaObjeto(lista);
    EXPECT_EQ(lista, nullptr);
    EXPECT_EQ(Linhas(*dm.CnMirvano, "PARALIV"), 0);
}

} // namespace
