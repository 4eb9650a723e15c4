/*
 * Exercises the payment records of a sales document and the data access classes that store them.
 * The first tests build records in memory and check derived values such as cheque type, totals and
 * duplicate refusal. The fixture tests open a database connection, write rows through a data
 * access object, then read them back through the same object or count them with plain SQL, so that
 * a mistake shared by writing and reading still shows. Row counts cover whole tables, so each
 * fixture test relies on starting with empty payment tables.
 */
#include <gtest/gtest.h>

#include "dav/cheque.h"
#include "dav/creditodav.h"
#include "dav/davpv.h"
#include "dav/davpvdao.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "support/testdb.h"

namespace {

// ---- Records ---------------------------------------------------------------------------------

TEST(Cheque, TipoPelasDatas) {
    // Each row pairs an issue date and an entry date with the expected type. Only an entry later
    // than the issue gives PREDATADO; the same day or an earlier one gives A VISTA. 31/02 is no
    // calendar day, so it ends in XX just as a blank date does.
    struct Caso {
        const char* emissao;
        const char* entrada;
        const char* tipo;
    } casos[] = {
        {"10/03/2026", "11/03/2026", "PREDATADO"},
        {"10/03/2026", "10/03/2026", "A VISTA"},
        {"10/03/2026", "09/03/2026", "A VISTA"},
        {"31/02/2026", "10/03/2026", "XX"},
        {"10/03/2026", "", "XX"},
    };
    // The callers write day first whatever the process's settings are.
    plat::FormatSettings americano;
    // The table alone would not notice a month-first reading, since 10/03 against 11/03 keeps its
    // order either way. The 20/03/2026 set at the end does: there is no month 20, so reading it
    // month first could not give PREDATADO.
    americano.shortDateFormat = "mm/dd/yyyy";
    plat::ScopedFormatSettings outro(americano);
    for (const Caso& c : casos) {
        TCheque ch;
        ch.SetDt_emissao(c.emissao);
        ch.SetDt_entrada(c.entrada);
        EXPECT_EQ(ch.Tipo, c.tipo) << c.emissao << " " << c.entrada;
    }
    TCheque ch;
    ch.SetDt_emissao("10/03/2026");
    // One date is not enough to decide the type, so it stays XX until the entry date arrives.
    EXPECT_EQ(ch.Tipo, "XX");
    ch.SetDt_entrada("20/03/2026");
    EXPECT_EQ(ch.Tipo, "PREDATADO");
}

TEST(Cheque, CnpjCpfCortadoEm14) {
    TCheque ch;
    ch.CgcCpf = "12.345.678/0001-90";
    // The cut counts characters, punctuation included: the first 14 of the 18 in the formatted
    // number end in the middle of the branch digits. The bare 11 digits are shorter than the limit
    // and come back whole.
    EXPECT_EQ(ch.GetCNPJCPF(), "12.345.678/000");
    ch.CgcCpf = "12345678901";
    EXPECT_EQ(ch.GetCNPJCPF(), "12345678901");
}

// Bank and agency are fixed, so two cheques from here differ in identity only by account and
// number. The value is free to differ and plays no part in the duplicate check.
std::unique_ptr<TCheque> NovoCheque(const std::string& conta, const std::string& numero, double valor) {
    auto ch = std::make_unique<TCheque>();
    ch->Codbanco = "001";
    ch->Codagencia = "1234";
    ch->Conta = conta;
    ch->Numcheque = numero;
    ch->Valor = valor;
    return ch;
}

TEST(Cheque, ListaRecusaChequeRepetido) {
    plat::ScopedRecordingMessages mensagens;
    TColCheques cheques;
    auto primeiro = NovoCheque("555", "000100", 50);
    // The list takes the pointer by reference and empties it on success, which is how the caller
    // learns that ownership has moved.
    EXPECT_TRUE(cheques.adicionar(primeiro));
    EXPECT_FALSE(primeiro);

    auto repetido = NovoCheque("555", "000100", 80);
    EXPECT_FALSE(cheques.adicionar(repetido));
    ASSERT_TRUE(repetido) << "the caller keeps a refused cheque";
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "Cheque já Informado!");
    EXPECT_EQ(mensagens->shown[0].kind, plat::MsgKind::Information);
    EXPECT_EQ(mensagens->shown[0].buttons, std::vector<plat::MsgButton>{plat::MsgButton::OK});
    EXPECT_EQ(cheques.Count(), 1);

    auto outroNumero = NovoCheque("555", "000101", 80);
    EXPECT_TRUE(cheques.adicionar(outroNumero));
    // Accounts are compared as text, so "0555" and "555" are different accounts and the same
    // cheque number is accepted.
    auto zeroAEsquerda = NovoCheque("0555", "000100", 80);
    EXPECT_TRUE(cheques.adicionar(zeroAEsquerda));
    EXPECT_EQ(cheques.Count(), 3);
    // 50 + 80 + 80 = 210; the refused cheque's 80 is not in the sum.
    EXPECT_DOUBLE_EQ(cheques.GetTotal(), 210);
    EXPECT_EQ(mensagens->shown.size(), 1u);
}

TEST(PagamentosDav, RegistrosNovosETotais) {
    TDavpv_cheque ch;
    // A new cheque already carries its bank, agency and customer records. The data access tests
    // below write through these pointers without creating anything first.
    ASSERT_TRUE(ch.Banco);
    ASSERT_TRUE(ch.Agencia);
    ASSERT_TRUE(ch.Cliente);

    TDavpv_financiamento f;
    EXPECT_EQ(f.CoeficienteSelecionado, -1);
    EXPECT_EQ(f.Entrada, 0);
    f.Qtdparcelas = 10;
    f.Vlrmensalidade = 50;
    f.Entrada = 1;
    // A down payment of 1 counts as one more instalment of the same amount: (10 + 1) * 50 = 550.
    EXPECT_DOUBLE_EQ(f.GetVlrtotalparcelamento(), 550);

    TDavpv_cartao cartao;
    cartao.Vlrcartao = 100;
    cartao.Vlracrescimo = 3.5;
    EXPECT_DOUBLE_EQ(cartao.GetTotal(), 103.5);

    // A missing list and an empty one both total zero, so callers need no check of their own.
    EXPECT_DOUBLE_EQ(TotalCreditos(nullptr), 0);
    TColDavpv_credito creditos;
    EXPECT_DOUBLE_EQ(TotalCreditos(&creditos), 0);
    TDavpv_credito c1, c2;
    c1.Valorreservado = 30;
    c2.Valorreservado = 12.25;
    // The list receives addresses of local objects, so Add must not take ownership of them. The
    // same holds for the other lists filled with Add in these tests.
    creditos.Add(&c1);
    creditos.Add(&c2);
    EXPECT_DOUBLE_EQ(creditos.GetTotal(), 42.25);

    TDavpv_convenio conv;
    conv.CodEmpresa = "001";
    conv.Id_davpv = "2026000000001";
    conv.Convenio->Codigo = "000007";
    conv.Valor = 12;
    conv.Matricula = "M";
    // Clearing keeps the branch code but blanks the document id, so the record must be given its
    // document again before it is saved. The agreement pointer stays usable and leads to an empty
    // record.
    conv.LimpaTudo();
    EXPECT_EQ(conv.CodEmpresa, "001");
    EXPECT_EQ(conv.Id_davpv, "");
    ASSERT_TRUE(conv.Convenio);
    EXPECT_EQ(conv.Convenio->Codigo, "");
    EXPECT_EQ(conv.Matricula, "");
    EXPECT_DOUBLE_EQ(conv.Valor, 0);

    TColPagamentos pagamentos;
    // With no cheques added there is no list to return, while asking for a card by an index that
    // does not exist throws instead of returning null.
    EXPECT_FALSE(pagamentos.GetCheques());
    EXPECT_THROW(pagamentos.GetCartao(0), plat::Exception);
}

// ---- Data access -----------------------------------------------------------------------------

class PagamentosDaoTest : public ::testing::Test {
protected:
    // Runs before each test, because the test framework builds a new fixture object for every one
    // of them.
    void SetUp() override { conexao_ = banco_.Connect(); }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Returns the first column of the first row as an integer. It does not test for an empty
    // result, so the query must yield a row, as count(*) does.
    int Conta(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // Declared before the connection so that it is destroyed after it; swapping the two members
    // would tear down the database while the connection is still open.
    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

// Several SQL strings below repeat this id literally, so a change here must be made there too.
const char* const kDav = "2026000000001";

TEST_F(PagamentosDaoTest, DinheiroUmaLinhaPorDocumento) {
    TDavpv_dinheiroDaoImpl dao(*conexao_);
    EXPECT_FALSE(dao.buscar("001", kDav));
    TDavpv_dinheiro d;
    d.CodEmpresa = "001";
    d.Id_davpv = kDav;
    d.Valor = 10;
    EXPECT_TRUE(dao.gravar(d));
    d.Valor = 25.5;
    // Saving the same document again must overwrite its row: the count stays at 1 and the value
    // read back is 25.5, not 10 or 35.5.
    EXPECT_TRUE(dao.gravar(d));
    EXPECT_EQ(Conta("select count(*) from davpv_dinheiro"), 1);
    auto lido = dao.buscar("001", kDav);
    ASSERT_TRUE(lido);
    EXPECT_DOUBLE_EQ(lido->Valor, 25.5);
    EXPECT_TRUE(dao.excluir("001", kDav));
    // The result of excluir tells whether a row was removed, so the second call returns false
    // without raising an error.
    EXPECT_FALSE(dao.excluir("001", kDav));
}

TEST_F(PagamentosDaoTest, ChequesGravadosELidosComCadastros) {
    Executa("INSERT INTO BANCOS (CODBANCO, NOME) VALUES ('001', 'BANCO UM')");
    Executa("INSERT INTO AGENCIA (CODBANCO, CODAGEN, NOMEAGEN) VALUES ('001', '1234', 'CENTRO')");
    Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('000010', 'FULANO', '11111111111')");
    // This order header links the document id to customer 000010. It is the only route to a
    // customer for cheques that carry no customer code.
    Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, ID_DAVPV) "
            "VALUES ('001', '55', '00000001', '000010', '2026000000001')");

    TDavpv_chequeDaoImpl dao(*conexao_);
    // No matching rows gives a null list rather than an empty one, so callers must test the
    // pointer before using it.
    EXPECT_FALSE(dao.listar(""));
    TDavpv_cheque a;
    a.Id_davpv = kDav;
    a.Codempresa = "001";
    a.Banco->Codbanco = "001";
    a.Agencia->Codagen = "1234";
    a.Conta = "555";
    a.Numcheque = "000100";
    a.Dt_emissao = plat::EncodeDate(2026, 3, 10);
    a.Dt_entrada = plat::EncodeDate(2026, 3, 20);
    a.Vlrcheque = 150.75;
    // Longer than the column takes: 60 characters go in and 45 come back, so the text is cut
    // instead of making the insert fail.
    a.Sacado = std::string(60, 'S');
    a.Cliente.reset();  // the document's customer is found through its header
    a.CNPJCPF = "22222222222";
    TDavpv_cheque b;
    b.Id_davpv = kDav;
    b.Codempresa = "001";
    // Neither bank 999 nor customer 000099 has been registered, which makes this the cheque with
    // dangling codes.
    b.Banco->Codbanco = "999";
    b.Conta = "777";
    b.Cliente->Codcliente = "000099";
    TDavpv_cheque c;
    c.Id_davpv = kDav;
    c.Codempresa = "001";
    TColDavpv_cheque lista;
    lista.Add(&a);
    lista.Add(&b);
    lista.Add(&c);
    EXPECT_TRUE(dao.inserirLista(lista));
    // Nothing to insert counts as success.
    EXPECT_TRUE(dao.inserirLista(TColDavpv_cheque()));

    // The sort fixes the positions used below: the blank account of c first, then 555 for a and
    // 777 for b.
    auto lidos = dao.listar("Davpv_cheque.Id_davpv = '2026000000001' order by conta");
    ASSERT_TRUE(lidos);
    ASSERT_EQ(lidos->Count(), 3);
    const TDavpv_cheque& vazio = *lidos->GetItem(0);
    EXPECT_EQ(vazio.Banco->Codbanco, "") << "a blank bank code leaves the empty bank record";
    ASSERT_TRUE(vazio.Cliente) << "without a customer of its own the row takes its document's";
    EXPECT_EQ(vazio.Cliente->Codcliente, "000010");
    EXPECT_EQ(vazio.Cliente->Cgccpf, "") << "overwritten with the row's taxpayer number";

    const TDavpv_cheque& lidoA = *lidos->GetItem(1);
    EXPECT_EQ(lidoA.Banco->Nome, "BANCO UM");
    EXPECT_EQ(lidoA.Agencia->Nomeagen, "CENTRO");
    EXPECT_EQ(lidoA.Sacado, std::string(45, 'S'));
    EXPECT_DOUBLE_EQ(lidoA.Vlrcheque, 150.75);
    EXPECT_EQ(lidoA.Dt_entrada, plat::EncodeDate(2026, 3, 20));
    ASSERT_TRUE(lidoA.Cliente);
    EXPECT_EQ(lidoA.Cliente->Nome, "FULANO");
    // The customer's own record says 11111111111, but the number written on the cheque takes
    // precedence.
    EXPECT_EQ(lidoA.Cliente->Cgccpf, "22222222222");

    const TDavpv_cheque& lidoB = *lidos->GetItem(2);
    EXPECT_EQ(lidoB.Banco->Codbanco, "999");
    // An unknown bank still gives a record holding the code with a blank name, unlike an unknown
    // customer, which gives a null pointer.
    EXPECT_EQ(lidoB.Banco->Nome, "");
    EXPECT_FALSE(lidoB.Cliente) << "a customer code that does not exist gives no customer";

    EXPECT_FALSE(dao.listar("Davpv_cheque.Id_davpv = 'outro'"));
    // Deletion goes by document, not by single cheque: passing b removes the rows of a and c as
    // well.
    EXPECT_TRUE(dao.excluir(b));
    EXPECT_EQ(Conta("select count(*) from davpv_cheque"), 0);
    EXPECT_FALSE(dao.excluir(b));
}

TEST_F(PagamentosDaoTest, FalhaDeEscritaDizAClasseEOMotivo) {
    TDavpv_ticketDaoImpl dao(*conexao_);
    TDavpv_ticket t;
    t.CodEmpresa = "001";
    t.Id_davpv = kDav;
    t.Quantidade = 3;
    EXPECT_TRUE(dao.inserir(t));
    try {
        dao.inserir(t);
        FAIL() << "a second row of the document violates the key";
    } catch (const plat::Exception& e) {
        const std::string texto = e.what();
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The text after "Motivo: " is left out of the comparison and only shown if the test
        // fails.
        EXPECT_EQ(texto.rfind("Ocorreu um erro ao tentar inserir os dados da TDavpv_ticketDaoImpl.\rMotivo: ", 0), 0u)
            << texto;
    }
    // The connection must remain usable after the failed insert, with the first row still in
    // place.
    auto lido = dao.buscar("001", kDav);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Quantidade, 3);
}

TEST_F(PagamentosDaoTest, FinanciamentoGravaOTotalCalculado) {
    TDavpv_financiamentoDaoImpl dao(*conexao_);
    TDavpv_financiamento f;
    f.CodEmpresa = "001";
    f.Id_davpv = kDav;
    f.Codfinanceira = "000001";
    f.Qtdparcelas = 12;
    f.Vlrmensalidade = 80;
    f.Entrada = 1;
    EXPECT_TRUE(dao.inserir(f));
    // The total is checked in the column itself, since the record works it out again on reading
    // and would hide a wrong stored value. Here (12 + 1) * 80 = 1040; after the change (12 + 1) *
    // 90 = 1170.
    EXPECT_EQ(Conta("select count(*) from davpv_financiamento where vlrtotalparcelamento = 1040"), 1);
    f.Vlrmensalidade = 90;
    EXPECT_TRUE(dao.alterar(f));
    EXPECT_EQ(Conta("select count(*) from davpv_financiamento where vlrtotalparcelamento = 1170"), 1);
    auto lido = dao.buscar("001", kDav);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Entrada, 1);
    EXPECT_EQ(lido->CoeficienteSelecionado, -1);
    EXPECT_EQ(lido->Codfinanceira, "000001");
    EXPECT_DOUBLE_EQ(lido->GetVlrtotalparcelamento(), 1170);
    f.Id_davpv = "outro";
    // An update that matches no row returns false and does not insert one.
    EXPECT_FALSE(dao.alterar(f));
}

TEST_F(PagamentosDaoTest, ParcelasManuaisEmOrdemENoCabecalho) {
    TDavpv_recebermanualcabDaoImpl cabDao(*conexao_);
    TDavpv_recebermanualparcDaoImpl parcDao(*conexao_);
    TDavpv_recebermanualcab cab;
    cab.CodEmpresa = "001";
    cab.Id_davpv = kDav;
    cab.Numeroparcelas = 3;
    cab.Dtemissao = plat::EncodeDate(2026, 1, 5);
    EXPECT_TRUE(cabDao.inserir(cab));
    auto semParcelas = cabDao.buscar("001", kDav);
    ASSERT_TRUE(semParcelas);
    // A header without instalments has a null list, not an empty one.
    EXPECT_FALSE(semParcelas->Parcelas);

    TDavpv_recebermanualparc p[3];
    TColDavpv_recebermanualparc parcelas;
    // Inserted out of order on purpose, so the ascending order checked below has to come from the
    // reading side. Instalment n is worth 10 * n and falls due in month 1 + n, so number 3 is 30
    // in April.
    for (int n : {3, 1, 2}) {
        TDavpv_recebermanualparc& x = p[n - 1];
        x.CodEmpresa = "001";
        x.Id_davpv = kDav;
        x.Numeroparcela = n;
        x.Valor = 10 * n;
        x.Vencimento = plat::EncodeDate(2026, 1 + n, 5);
        parcelas.Add(&x);
    }
    EXPECT_TRUE(parcDao.inserirLista(parcelas));
    // Reading the header also loads its instalments, although they were written through the other
    // data access object.
    auto lido = cabDao.buscar("001", kDav);
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Dtemissao, plat::EncodeDate(2026, 1, 5));
    ASSERT_TRUE(lido->Parcelas);
    ASSERT_EQ(lido->Parcelas->Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lido->Parcelas->GetItem(i)->Numeroparcela, i + 1);
    EXPECT_TRUE(cabDao.excluir("001", kDav));
    EXPECT_EQ(Conta("select count(*) from davpv_recebermanualparc"), 3) << "the header's delete leaves the instalments";
    EXPECT_TRUE(parcDao.excluir("001", kDav));
    EXPECT_FALSE(parcDao.listar(""));
}

TEST_F(PagamentosDaoTest, DepositoConvenioECartao) {
    Executa("INSERT INTO BANCOS (CODBANCO, NOME) VALUES ('033', 'BANCO TRES')");
    Executa("INSERT INTO CARTCON (CODIGO, NOME) VALUES ('000007', 'CONVENIO SETE')");

    TDavpv_depositoDaoImpl depDao(*conexao_);
    TDavpv_deposito dep;
    dep.CodEmpresa = "001";
    dep.Id_davpv = kDav;
    dep.Banco->Codbanco = "033";
    dep.Agencia->Codagen = "0001";
    dep.Valor = 99;
    EXPECT_FALSE(depDao.alterar(dep));
    EXPECT_TRUE(depDao.inserir(dep));
    dep.Documento = "DOC1";
    EXPECT_TRUE(depDao.alterar(dep));
    auto depLido = depDao.buscar("001", kDav);
    ASSERT_TRUE(depLido);
    EXPECT_EQ(depLido->Banco->Nome, "BANCO TRES");
    EXPECT_EQ(depLido->Agencia->Codagen, "0001") << "an unknown agency keeps its code";
    // The agency record gets its bank from the deposit's own bank code, even though no such agency
    // is registered.
    ASSERT_TRUE(depLido->Agencia->Banco);
    EXPECT_EQ(depLido->Agencia->Banco->Codbanco, "033");
    EXPECT_EQ(depLido->Documento, "DOC1");

    TDavpv_convenioDaoImpl convDao(*conexao_);
    TDavpv_convenio conv;
    conv.CodEmpresa = "001";
    conv.Id_davpv = kDav;
    conv.Convenio->Codigo = "000007";
    conv.Valor = 40;
    EXPECT_TRUE(convDao.inserir(conv));
    conv.Convenio->Codigo = "000404";
    // The same document takes a second agreement row, whereas the ticket table above refuses a
    // second row.
    EXPECT_TRUE(convDao.inserir(conv));
    auto convs = convDao.listar("");
    ASSERT_TRUE(convs);
    ASSERT_EQ(convs->Count(), 2);
    // Both rows count, 40 + 40, including the one whose agreement cannot be found.
    EXPECT_DOUBLE_EQ(convs->GetTotal(), 80);
    // No order was asked for, so the loop counts the rows with an agreement instead of relying on
    // their positions.
    int comConvenio = 0;
    for (int i = 0; i < 2; ++i)
        if (convs->GetItem(i)->Convenio) {
            ++comConvenio;
            EXPECT_EQ(convs->GetItem(i)->Convenio->Nome, "CONVENIO SETE");
        }
    EXPECT_EQ(comConvenio, 1) << "an agreement that does not exist is absent";

    TDavpv_cartaoDaoImpl cartaoDao(*conexao_);
    TDavpv_cartao cartao;
    cartao.CodEmpresa = "001";
    cartao.Id_davpv = kDav;
    cartao.Administradora->Codigo = "000007";
    cartao.Vlrcartao = 100;
    cartao.Vlracrescimo = 3.5;
    EXPECT_TRUE(cartaoDao.inserir(cartao));
    auto cartoes = cartaoDao.listar("Davpv_cartao.Id_davpv = '2026000000001'");
    ASSERT_TRUE(cartoes);
    EXPECT_DOUBLE_EQ(cartoes->GetTotal(), 103.5);
    EXPECT_TRUE(cartaoDao.excluir("001", kDav));
    EXPECT_FALSE(cartaoDao.listar(""));
}

// ---- Credits, closing, digital payments ------------------------------------------------------

TDavpv_credito Credito(double valor, const std::string& origem) {
    // Apart from value and origin branch every field is fixed, so two calls with the same origin
    // describe the same credit whatever their values.
    TDavpv_credito c;
    c.CodEmpresa = "001";
    c.Id_davpv = kDav;
    c.Tipodocumento = "DEV";
    c.Documento = "000123";
    c.Tiporegistro = "M";
    c.Tipodocumentobaixa = "55";
    c.Documentobaixa = "00000001";
    c.Valorreservado = valor;
    c.CodEmpresaOrigem = origem;
    return c;
}

TEST_F(PagamentosDaoTest, CreditosChaveDeOitoParaLerESeteParaAlterar) {
    TDavpv_creditoDaoImpl dao(*conexao_);
    EXPECT_FALSE(dao.listar(""));
    EXPECT_TRUE(dao.inserir(Credito(30, "002")));
    // The origin branch takes part in the lookup: 003 finds nothing while 002 finds the row. The
    // reserved value does not, since a search with 0 returns the row holding 30.
    EXPECT_FALSE(dao.buscarCredito(Credito(0, "003")));
    auto lido = dao.buscarCredito(Credito(0, "002"));
    ASSERT_TRUE(lido);
    EXPECT_DOUBLE_EQ(lido->Valorreservado, 30);

    EXPECT_TRUE(dao.alterar(Credito(45, "009"))) << "the origin branch is not part of the update's condition";
    auto todos = dao.listar("");
    ASSERT_TRUE(todos);
    ASSERT_EQ(todos->Count(), 1);
    EXPECT_DOUBLE_EQ(todos->GetItem(0)->Valorreservado, 45);
    // The update found the row in spite of the origin 009 and changed only the value; the stored
    // origin is still 002.
    EXPECT_EQ(todos->GetItem(0)->CodEmpresaOrigem, "002");
    EXPECT_FALSE(dao.listar("Documento = 'nenhum'"));

    // Recording a document again: its reservation replaced, not doubled.
    EXPECT_TRUE(dao.excluirCredito(Credito(30, "002")));
    EXPECT_TRUE(dao.inserir(Credito(30, "002")));
    // Together the two counts show that the row holding 45 is gone and that a single new one took
    // its place.
    EXPECT_EQ(Conta("select count(*) from davpv_credito where valorreservado = 30"), 1);
    EXPECT_EQ(Conta("select count(*) from davpv_credito"), 1);

    TReservaCredito reserva(*conexao_);
    // The reservation object must work on the caller's connection itself, not on another one, so
    // that both share the same transaction state.
    EXPECT_EQ(&reserva.Conexao(), conexao_.get());
}

TEST_F(PagamentosDaoTest, EncerramentoSubstituidoComNovoId) {
    TDav_encerramentoDaoImpl dao(*conexao_);
    TDav_encerramento e;
    e.Codempresa = "001";
    e.Id_dav = kDav;
    e.Trocogerado = 5;
    EXPECT_TRUE(dao.inserir(e));
    const int primeiro = Conta("select id_encerra from dav_encerramento");
    e.Creditogerado = 2;
    // Inserting a closing for a document that already has one replaces it: a single row remains,
    // under a different id.
    EXPECT_TRUE(dao.inserir(e));
    EXPECT_EQ(e.Id_encerra, 0) << "the new id is not stored back";
    EXPECT_EQ(Conta("select count(*) from dav_encerramento"), 1);
    EXPECT_NE(Conta("select id_encerra from dav_encerramento"), primeiro);
    // One logged call for each insert, so replacing a closing uses up a new number instead of
    // reusing the old one.
    EXPECT_EQ(Conta("select count(*) from getcodpedido_chamadas"), 2);
    // The document comes first and the branch second here, the reverse of the other excluir
    // methods. Both are strings, so a swapped call would compile and simply match nothing.
    EXPECT_TRUE(dao.excluir(kDav, "001"));
    EXPECT_FALSE(dao.excluir(kDav, "001"));
}

TEST_F(PagamentosDaoTest, PagamentoDigitalRecebeOIdDoBanco) {
    TPagamentoDigitalDAO dao(*conexao_);
    TPagamentoDigital p;
    p.CodEmpresa = "001";
    p.TipoPedido = "55";
    p.CodPedido = "00000001";
    p.ID_DAVPV = kDav;
    p.Valor = 12.34;
    EXPECT_TRUE(dao.inserir(p));
    // The insert writes the generated id back into the record, and a later atualizar depends on it
    // to find the row.
    EXPECT_GT(p.Id, 0);
    // A date that was not set must be stored as null, not as a zero date.
    EXPECT_EQ(Conta("select count(*) from pagamentodigital where data is null and id = " + plat::IntToStr(p.Id)), 1);

    const int id = p.Id;
    p.Status = 2;
    p.Data = plat::EncodeDate(2026, 5, 1);
    EXPECT_TRUE(dao.atualizar(p));
    EXPECT_EQ(p.Id, id);
    EXPECT_EQ(Conta("select status from pagamentodigital where id = " + plat::IntToStr(id)), 2);
    EXPECT_EQ(Conta("select count(*) from pagamentodigital where data is not null"), 1);

    TPagamentoDigital novo;
    novo.Valor = 1;
    // A record that has no id yet is inserted by atualizar and receives one, so the method serves
    // both new and existing payments.
    EXPECT_TRUE(dao.atualizar(novo));
    EXPECT_GT(novo.Id, id);
    EXPECT_EQ(Conta("select count(*) from pagamentodigital"), 2);
    // The condition is SQL text with named parameters, and each name in it needs a matching entry
    // in the list.
    EXPECT_TRUE(dao.Excluir("ID = :ID", {{"ID", plat::Variant(novo.Id)}}));
    EXPECT_EQ(Conta("select count(*) from pagamentodigital"), 1);
}

} // namespace
