// The web-edition data of the till on embedded databases: products and services with their
// detail, company and grade rows; customers, cities and the walk-in setting; payment terms,
// card administrators, users and branches; grades; the tax-data version guard; upload marks
// and code lookups; the buyer's identification.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "pos-model/registros.h"
#include "core/funcoes.h"
#include "support/posdata.h"
#include "general/funcoesmirvano.h"
#include "general/cidades.h"
#include "bindings/sync/importapedidojava.h"

namespace {

using mvtest::TTillFixture;

// Fixture for the data exchanged with the web edition. The clock is not pinned here, so dates that
// matter are written out in the tests. A test inserts its extra rows, creates the module with
// CriaDm and checks the tables through Um and Conta.
class DadosWeb : public ::testing::Test {
protected:
    void SetUp() override {
        till.SemeiaParametros();
        // The web id 77 is what marks this branch as the local one in the card plan test.
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, IDFILIALJAVA) VALUES "
                     "('01', 'LOJA', '11222333000181', '77')");
    }

    // Reads one value over a separate connection, so it sees committed data. No row and a null
    // both give an empty string and cannot be told apart here; use Conta to prove that a row is
    // missing.
    std::string Um(const std::string& sql) {
        auto c = till.Banco().Connect();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    }
    // Takes everything that follows FROM, so a WHERE clause can be passed along with the table.
    // COUNT returns a row even for an empty table, so stoi has a number to read.
    int Conta(const std::string& sql) { return std::stoi(Um("SELECT COUNT(*) FROM " + sql)); }

    // Records of the integration service cannot be copied: each test gets its own.
    static std::unique_ptr<dadosProdutoJavaSincronizacaoECF> Produto(const std::string& codigo) {
        auto r = std::make_unique<dadosProdutoJavaSincronizacaoECF>();
        dadosProdutoJavaSincronizacaoECF& p = *r;
        p.codigo = codigo;
        // 54 characters, four more than the column receives: the stored text is the first 50 in
        // capitals.
        p.descricao = std::string(45, 'a') + "bcdefghij";
        p.referencia = "REF1";
        p.cst = "000";
        p.situacaoTrib = "T";
        p.baseICMS = 100;
        p.aliqICMS = 18;
        p.unCompra = "CX";
        p.unVenda = "UN";
        p.vlrUnit = 2.5;
        p.bloqueado = "N";
        p.ativo = "S";
        p.fracionado = "N";
        // The milliseconds are there to check that storing the version does not cut it to whole
        // seconds.
        p.version = "2026-03-04 10:11:12.345";
        p.idItem = 0x100000005LL;  // beyond 32 bits: the column keeps 5
        // Three digits that are stored as two, "49".
        p.cstPis = "049";
        p.cstCofins = "049";
        p.CSOSN = "102";
        p.aliquotaPis = 1.65;
        p.aliquotaCofins = 7.6;
        p.controlaSerie = "N";
        return r;
    }
    // Builds a grade of a product. A null version text leaves the version unset, which
    // GravaGradeProduto treats as a reason to skip an unknown grade.
    static std::unique_ptr<dadosRelacionamentoGradeProdutoImportacaoECF> Grade(std::int64_t id, const char* versao,
                                                                              double preco) {
        auto g = std::make_unique<dadosRelacionamentoGradeProdutoImportacaoECF>();
        g->idRelacionamentoGrade = id;
        g->descricao = "AZUL";
        g->descricaoCompleta = "AZUL P";
        g->referencia = "7891";
        g->preco = preco;
        g->ativo = true;
        if (versao) g->version = plat::StrToDateTime(versao);
        return g;
    }

    TTillFixture till;
};

// Stores a web product twice. The first call creates product, detail and company rows; the second
// must update the same rows.
TEST_F(DadosWeb, ProductIsStoredUnderItsLocalCodeWithDetailAndCompanyRow) {
    TDmFireBird& dm = till.CriaDm();
    // The web code has eight digits; the local code is the last six, "000123".
    auto pp = Produto("01000123");
    auto& p = *pp;
    ASSERT_TRUE(dm.GravaProduto(p));
    const std::string descricao = std::string(45, 'A') + "BCDEF";
    EXPECT_EQ(Um("SELECT DESCRICAO FROM PRODUTO WHERE CODPROD = '000123'"), descricao);
    // Read as a date and time the value shows whole seconds, so the next check has the database
    // turn it into text to see the fraction.
    EXPECT_EQ(Um("SELECT VERSION FROM PRODUTO"), "04/03/2026 10:11:12");
    EXPECT_NE(Um("SELECT CAST(VERSION AS VARCHAR(30)) FROM PRODUTO").find("10:11:12.34"), std::string::npos);
    // 0x100000005 is 4294967301; less 4294967296 (2 to the 32nd) that leaves 5.
    EXPECT_EQ(Um("SELECT IDPRODUTOJAVA FROM PRODUTO"), "5");
    EXPECT_EQ(Um("SELECT TIPOSINC FROM PRODUTO"), "1");
    EXPECT_EQ(Um("SELECT PIS_CST FROM PRODUTODETALHE WHERE CODPROD = '000123'"), "49");
    EXPECT_EQ(Um("SELECT CODCSOSN FROM PRODUTODETALHE WHERE CODPROD = '000123'"), "0102");
    // The expected fingerprint is computed with the same function from the stored form of the
    // data: local code, cut description and the rate of 18 as 1800. A change to what GravaProduto
    // passes has to be repeated here.
    const std::string espelho = TFuncoesMirvano().GeraEspelhoTabMerc("000123", "REF1", "", "", descricao, "T", 1800, 2.5, EmpresaPdv() ? EmpresaPdv()->CGC : "", "UN",
        till.Params->TruncaArred == "T" ? "T" : "A", "T");
    EXPECT_EQ(Um("SELECT ESPELHOMERCSERV FROM PRODUTODETALHE WHERE CODPROD = '000123'"), espelho);
    EXPECT_EQ(Conta("COMPPROD"), 1);
    // A product without grades still needs one company row, under the neutral grade "0000".
    EXPECT_EQ(Um("SELECT CODGRADE FROM COMPPROD WHERE CODEMPRESA = '01' AND CODPROD = '000123'"), "0000");

    // A new price alone. It is compared as a whole number, 3.75 times 100, to keep decimal
    // formatting out of the check.
    p.vlrUnit = 3.75;
    ASSERT_TRUE(dm.GravaProduto(p));
    EXPECT_EQ(Conta("PRODUTO"), 1);
    EXPECT_EQ(Um("SELECT CAST(PRECO * 100 AS INTEGER) FROM PRODUTO"), "375");
    EXPECT_EQ(Conta("COMPPROD"), 1);
}

// With grades, the company rows belong to the grades and the neutral "0000" row must not appear.
TEST_F(DadosWeb, ProductWithGradesEnablesEachGradeAndKeepsItsRows) {
    TDmFireBird& dm = till.CriaDm();
    auto pp = Produto("01000200");
    auto& p = *pp;
    p.usaGrade = true;
    p.arrayDadosRelacionamentoGrade = std::make_unique<arrayDadosRelacionamentoGradeImportacaoECF>();
    // The first id does not fit in 32 bits and the second does. Both must be found again on the
    // second store, which would go wrong if the long id were cut.
    p.arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(Grade(9000000001LL, "01/02/2026 10:00:00", 4));
    p.arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(Grade(31, "01/02/2026 10:00:00", 5));
    ASSERT_TRUE(dm.GravaProduto(p));
    EXPECT_EQ(Conta("GRADE"), 2);
    EXPECT_EQ(Conta("PRODGRADE WHERE CODPROD = '000200'"), 2);
    EXPECT_EQ(Conta("COMPPROD WHERE CODPROD = '000200'"), 2);
    EXPECT_EQ(Conta("COMPPROD WHERE CODGRADE = '0000'"), 0);
    // The product itself carries a flag saying that it has grades.
    EXPECT_EQ(Um("SELECT GRADE FROM PRODUTO WHERE CODPROD = '000200'"), "1");
    // The same product again finds its grades by their whole web id: nothing new.
    ASSERT_TRUE(dm.GravaProduto(p));
    EXPECT_EQ(Conta("GRADE"), 2);
    EXPECT_EQ(Conta("PRODGRADE"), 2);
}

// A service shares the PRODUTO table with goods but gets no company row, and a detail row appears
// once there is an NBS code to keep.
TEST_F(DadosWeb, ServiceRowAndItsNbsCode) {
    TDmFireBird& dm = till.CriaDm();
    dadosServicoJavaSincronizacaoECF s;
    s.codigo = "01000300";
    s.descricao = "instalacao";
    s.version = "2026-03-04 10:00:00";
    s.aliqISS = 5;
    ASSERT_TRUE(dm.GravaServico(s));
    EXPECT_EQ(Um("SELECT TIPOPROD FROM PRODUTO WHERE CODPROD = '000300'"), "S");
    // TIPOSINC separates the two kinds in the shared table: "1" for products, "2" for services.
    EXPECT_EQ(Um("SELECT TIPOSINC FROM PRODUTO WHERE CODPROD = '000300'"), "2");
    // Checked while the NBS code is still empty; the store below adds the detail row.
    EXPECT_EQ(Conta("PRODUTODETALHE"), 0);
    EXPECT_EQ(Conta("COMPPROD"), 0);
    s.codigoNbs = "120013100";
    ASSERT_TRUE(dm.GravaServico(s));
    EXPECT_EQ(Um("SELECT CODIGONBS FROM PRODUTODETALHE WHERE CODPROD = '000300'"), "120013100");
}

// A customer with both a CPF and a CNPJ, so the tests can see which wins and clear one of them.
std::unique_ptr<dadosClienteJavaImportacaoECF> Cliente() {
    auto r = std::make_unique<dadosClienteJavaImportacaoECF>();
    dadosClienteJavaImportacaoECF& c = *r;
    c.codigo = "00000042";
    c.id = 4242;
    c.nome = "maria da silva";
    c.cpf = "12345678909";
    c.cnpj = "11222333000181";
    c.logradouro = "RUA DAS FLORES";
    c.nro = "100";
    c.bairro = "CENTRO";
    // Punctuation that the store must strip: the column holds "12345678".
    c.cep = "12.345-678";
    c.cidade = "CIDADE COM UM NOME MUITO COMPRIDO DEMAIS X";  // 42 characters
    c.uf = "SP";
    c.codIBGE = 3550308;
    c.ativo = "S";
    c.version = "2026-03-04 10:00:00";
    return r;
}

// Creates a customer together with his city and address, then stores the same web id again under
// other data to show what may change and what is kept.
TEST_F(DadosWeb, CustomerWithCityAddressAndWalkInSetting) {
    // Two rows prove that the walk-in setting is written to the whole table and not to one row.
    till.Executa("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('')");  // a second PARAFAT row
    TDmFireBird& dm = till.CriaDm();
    auto cc = Cliente();
    auto& c = *cc;
    // False means that this customer is not the walk-in customer, so PARAFAT must stay untouched.
    ASSERT_TRUE(dm.GravaCliente(c, false));
    // With both documents present the CPF wins and the customer is stored as a natural person,
    // "F".
    EXPECT_EQ(Um("SELECT PESSOA_FJ || CGCCPF FROM CLIENTE WHERE CODCLIENTE = '00000042'"), "F12345678909");
    EXPECT_EQ(Um("SELECT NOME FROM CLIENTE"), "MARIA DA SILVA");
    EXPECT_EQ(Um("SELECT CEP FROM CLIENTE"), "12345678");
    // The city was not in the table; it is created with the first code and found through the
    // municipality number.
    EXPECT_EQ(Um("SELECT CODCIDADE FROM CLIENTE"), "00001");
    EXPECT_EQ(Um("SELECT CIDADE FROM CIDADES WHERE CODMUNICIPIO = '3550308'"), c.cidade.substr(0, 30));
    // Both dates are cast by the database, so the comparison does not depend on how a date is
    // turned into text.
    EXPECT_EQ(Um("SELECT CAST(DT_VALCAD AS DATE) FROM CLIENTE"), Um("SELECT CAST('31.12.2999' AS DATE) FROM RDB$DATABASE"));
    EXPECT_EQ(Um("SELECT ENDERECONFE || '|' || NUMERONFE FROM COMPCLIE WHERE CODCLIENTE = '00000042'"),
              "RUA DAS FLORES|100");
    EXPECT_EQ(Conta("PARAFAT WHERE CLIENTEAV = '00000042'"), 0);

    // The same web id under another code updates the row found, keeping its code and document.
    c.codigo = "00000099";
    c.nome = "maria souza";
    // A different CPF, which must not reach the row: the check below still expects the first one.
    c.cpf = "98765432100";
    // True makes this the walk-in customer. The code written to PARAFAT is that of the row found,
    // 00000042, not the 00000099 just received.
    ASSERT_TRUE(dm.GravaCliente(c, true));
    EXPECT_EQ(Conta("CLIENTE"), 1);
    EXPECT_EQ(Um("SELECT NOME || '|' || CGCCPF FROM CLIENTE WHERE CODCLIENTE = '00000042'"),
              "MARIA SOUZA|12345678909");
    EXPECT_EQ(Conta("PARAFAT WHERE CLIENTEAV = '00000042'"), 2);
    EXPECT_EQ(Conta("CIDADES"), 2);  // the main city and the delivery city (code "0")
}

// Without a CPF the CNPJ is used, and the person type turns to "J".
TEST_F(DadosWeb, CustomerWithOnlyCnpjIsACompany) {
    TDmFireBird& dm = till.CriaDm();
    auto c = Cliente();
    c->cpf.clear();
    ASSERT_TRUE(dm.GravaCliente(*c, false));
    EXPECT_EQ(Um("SELECT PESSOA_FJ || CGCCPF FROM CLIENTE"), "J11222333000181");
}

// Terms are recognised by their web code; the local code is a running number of three digits.
TEST_F(DadosWeb, PaymentTermsTakeTheNextCodeAndACutDescription) {
    TDmFireBird& dm = till.CriaDm();
    dadosCondPagJavaImportacaoECF t;
    t.codCondPag = "W1";
    t.descCondPag = "TRINTA SESSENTA NOVENTA X";  // 25 characters
    t.qtdeParcelas = 3;
    ASSERT_TRUE(dm.GravaCondicaoPagamento(t));
    // The first 20 of the 25 characters remain, which ends the text in the middle of a word.
    EXPECT_EQ(Um("SELECT CODPRAZO || '|' || DESCRICAO FROM CONDPAG"), "001|TRINTA SESSENTA NOVE");
    t.codCondPag = "W2";
    ASSERT_TRUE(dm.GravaCondicaoPagamento(t));
    // Same web code with four instalments: the row is updated and keeps local code 002 instead of
    // taking 003.
    t.qtdeParcelas = 4;
    ASSERT_TRUE(dm.GravaCondicaoPagamento(t));
    EXPECT_EQ(Um("SELECT CODPRAZO || '|' || NUMPARCELAS FROM CONDPAG WHERE COD_CONDPAG_JAVA = 'W2'"), "002|4");
}

// Builds a payment plan valid for the given web branches; the store compares these ids with that
// of the local branch.
std::unique_ptr<dadosPlanoFinancJavaImportacaoECF> Plano(const std::string& id, std::vector<std::int64_t> filiais) {
    auto p = std::make_unique<dadosPlanoFinancJavaImportacaoECF>();
    p->idPlano = id;
    p->nome = "PLANO " + id;
    p->dadosFiliais = std::make_unique<arrayDadosFiliaisJavaSincronizacaoECF>();
    for (std::int64_t f : filiais) {
        auto e = std::make_unique<dadosFilialJavaImportacaoECF>();
        e->idFilialJava = f;
        e->codigo = "F" + std::to_string(f);
        p->dadosFiliais->filiais.push_back(std::move(e));
    }
    return p;
}

// An administrator comes with the plans of several branches, and a row is written for those that
// include branch 77. Storing it again must update these rows.
TEST_F(DadosWeb, CardAdministratorWritesOnlyThisBranchsPlans) {
    TDmFireBird& dm = till.CriaDm();
    dadosAdmCartaoJavaImportacaoECF a;
    a.idConvenioCartao = "500";
    a.nome = "ADMINISTRADORA";
    a.cnpj = "33444555000166";
    // The customer created for the administrator takes this code.
    a.codPessoa = "00000500";
    // Web type "1" is stored as TIPO "2".
    a.tipo = "1";
    a.ativo = "S";
    a.bandeira = "NAO_UTILIZA";
    a.planosFinanc = std::make_unique<arrayDadosPlanoFinancJavaImportacaoECF>();
    a.planosFinanc->planos.push_back(Plano("P1", {77, 88}));
    // Valid for branch 88 alone, so it is skipped. It uses up no number either: P3 gets 0002 right
    // after P1.
    a.planosFinanc->planos.push_back(Plano("P2", {88}));
    a.planosFinanc->planos.push_back(Plano("P3", {77}));
    a.planosFinanc->planos.push_back(Plano("P4", {77}));
    ASSERT_TRUE(dm.GravaAdministradoraCartao(a));
    EXPECT_EQ(Conta("CARTCON"), 3);
    // The inner query sorts the rows so that LIST joins them in a known order.
    EXPECT_EQ(Um("SELECT LIST(CODIGO || ':' || COD_CONV_PLANO_JAVA, ',') FROM (SELECT CODIGO, COD_CONV_PLANO_JAVA "
                 "FROM CARTCON ORDER BY CODIGO)"),
              "0001:P1,0002:P3,0003:P4");
    EXPECT_EQ(Conta("CARTCON WHERE TIPO = '2' AND BANDEIRA = 0 AND ID_FILIAL_JAVA = 77"), 3);
    // The administrator's customer was created from it.
    EXPECT_EQ(Um("SELECT DISTINCT CODCLIENTE FROM CARTCON"), "00000500");
    // The administrator has a CNPJ and is therefore stored as a company.
    EXPECT_EQ(Um("SELECT PESSOA_FJ FROM CLIENTE WHERE CODCLIENTE = '00000500'"), "J");
    // Stored again: the plans are found and updated.
    a.bandeira = "HIPERTEF_HIPERCARD";
    ASSERT_TRUE(dm.GravaAdministradoraCartao(a));
    EXPECT_EQ(Conta("CARTCON"), 3);
    // The flag name is translated to a number: NAO_UTILIZA gave 0 and this one gives 3.
    EXPECT_EQ(Conta("CARTCON WHERE BANDEIRA = 3"), 3);
}

// One web user becomes a user, an operator and a set of rights; afterwards the clean-up removes
// users and operators.
TEST_F(DadosWeb, UserOperatorAndRights) {
    TDmFireBird& dm = till.CriaDm();
    // This support user is not created by the web data and must survive ExcluiUsuariosOperadores.
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('QUBEX', 'SUPORTE')");
    dadosUsuarioJavaSincronizacaoECF u;
    u.usuario = "JOAO";
    u.nome = "JOAO DA SILVA PEREIRA DOS SANTOS XX";  // 35 characters
    u.senha = "1234";
    u.bloqueado = "N";
    u.idUsuarioJava = 9;
    ASSERT_TRUE(dm.GravaUsuario(u));
    // The repeated call shows that neither the rights nor the operator are added twice.
    ASSERT_TRUE(dm.GravaUsuario(u));
    EXPECT_EQ(Conta("ACESSOS WHERE USUARIO = 'JOAO' AND SISTEMAC = 'ECF' AND NIVELACESS = '1'"), 6);
    EXPECT_EQ(Conta("CADOPER"), 1);
    // The operator's name is cut to 30 of its 35 characters, and his code is a running number of
    // five digits.
    EXPECT_EQ(Um("SELECT CODOPER || '|' || NOME FROM CADOPER"), "00001|" + u.nome.substr(0, 30));
    // The expected text is computed with the same function and length. User and operator must hold
    // the same value, and neither holds the password as it was received.
    const std::string senha = TFuncoesMirvano().CriptografaCodigos("1234", 8);
    EXPECT_EQ(Um("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'JOAO'"), senha);
    EXPECT_EQ(Um("SELECT SENHA FROM CADOPER"), senha);
    EXPECT_NE(senha, "1234");
    dm.ExcluiUsuariosOperadores();
    EXPECT_EQ(Um("SELECT LIST(USUARIO) FROM CADUSUA"), "QUBEX");
    EXPECT_EQ(Conta("CADOPER"), 0);
}

// A new installation has a placeholder branch. The first web branch takes over that row with its
// code, and later unknown branches get a new one.
TEST_F(DadosWeb, FirstBranchTakesThePlaceholderRow) {
    // The name is in lower case with a trailing blank, and the row must still be recognised as the
    // placeholder.
    till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL) VALUES ('05', 'matriz_inicial_java ', "
                 "'MATRIZ_INICIAL_JAVA')");
    TDmFireBird& dm = till.CriaDm();
    dadosFilialJavaImportacaoECF f;
    f.idFilialJava = 900;
    f.nome = "LOJA NOVA LTDA";
    f.nomeFantasia = "LOJA NOVA";
    // Stored with a hyphen, as "12345-678", whereas a customer's postcode loses its punctuation.
    f.cep = "12345678";
    f.codIBGE = "3509502";
    f.cidade = "CAMPINAS";
    f.uf = "SP";
    // Stored as the single letter "S".
    f.regimeTributario = "SIMPLES_NACIONAL";
    dm.GravaFilial(f);
    EXPECT_EQ(Um("SELECT NOMEEMPRESA || '|' || CEP || '|' || REGIMETRIBUTARIO FROM FILIAIS WHERE CODEMPRESA = '05'"),
              "LOJA NOVA|12345-678|S");
    EXPECT_EQ(Um("SELECT CODCIDADE FROM FILIAIS WHERE CODEMPRESA = '05'"), "00001");
    f.nomeFantasia = "LOJA NOVA 2";
    dm.GravaFilial(f);  // now found by its web id
    // The branch from SetUp and the former placeholder; the second store added none.
    EXPECT_EQ(Conta("FILIAIS"), 2);
    EXPECT_EQ(Um("SELECT NOMEEMPRESA FROM FILIAIS WHERE CODEMPRESA = '05'"), "LOJA NOVA 2");
    // An unknown web id with no placeholder left: the branch gets the highest code plus one, 05 +
    // 1 = 06.
    f.idFilialJava = 901;
    dm.GravaFilial(f);
    EXPECT_EQ(Um("SELECT MAX(CODEMPRESA) FROM FILIAIS"), "06");
}

// Goes through the rules for storing a grade: how its code is chosen, when the grade itself is
// updated, and when the row that links it to a product is rewritten.
TEST_F(DadosWeb, GradesVersionsCodesAndPrices) {
    TDmFireBird& dm = till.CriaDm();
    // The first code the generator gives is taken already.
    till.Executa("INSERT INTO GRADE (CODGRADE, DESCRICAO) VALUES ('" + TFuncoes::codigoBase36(1, 4) + "', 'LOCAL')");
    auto g = Grade(10, "01/02/2026 10:00:00", 4);
    ASSERT_TRUE(dm.GravaGradeProduto(g.get(), "000001"));
    const std::string codigo = Um("SELECT CODGRADE FROM GRADE WHERE COD_GRADE_JAVA = '10'");
    // Code 1 belongs to the local grade, so the module moves on to the next free one, 2 written in
    // base 36 with four characters.
    EXPECT_EQ(codigo, TFuncoes::codigoBase36(2, 4));

    // Not newer: the grade keeps its description, the product row is still written.
    g->descricao = "VERDE";
    // The version has not changed, so "VERDE" is ignored. The link is still needed because this is
    // another product, which makes two PRODGRADE rows for the grade.
    ASSERT_TRUE(dm.GravaGradeProduto(g.get(), "000002"));
    EXPECT_EQ(Um("SELECT DESCRICAO FROM GRADE WHERE CODGRADE = '" + codigo + "'"), "AZUL");
    EXPECT_EQ(Conta("PRODGRADE WHERE CODGRADE = '" + codigo + "'"), 2);

    // Only the price differs: the row keeps its old price. All three differ: rewritten.
    g->preco = 9;
    ASSERT_TRUE(dm.GravaGradeProduto(g.get(), "000001"));
    EXPECT_EQ(Um("SELECT CAST(PRECOGRADE AS INTEGER) FROM PRODGRADE WHERE CODPROD = '000001'"), "4");
    // Together with the price changed above, reference and active flag now differ from the stored
    // row too, and the new price 9 is taken at last.
    g->referencia = "999";
    g->ativo = false;
    ASSERT_TRUE(dm.GravaGradeProduto(g.get(), "000001"));
    EXPECT_EQ(Um("SELECT CAST(PRECOGRADE AS INTEGER) || ATIVA FROM PRODGRADE WHERE CODPROD = '000001'"), "9N");

    // An unknown grade without a version is skipped entirely.
    auto nova = Grade(11, nullptr, 1);
    ASSERT_TRUE(dm.GravaGradeProduto(nova.get(), "000001"));
    // The local grade and the one stored above; the grade without a version added nothing,
    // although the call answered true.
    EXPECT_EQ(Conta("GRADE"), 2);
    // Null input is answered with false and raises nothing, for a single grade and for the whole
    // set.
    EXPECT_FALSE(dm.GravaGradeProduto(nullptr, "000001"));
    EXPECT_FALSE(dm.GravaGradesProduto(nullptr, "000001"));
}

// A new tax version deletes the local products, so the guard must not fire on a first record or on
// a mere difference in milliseconds.
TEST_F(DadosWeb, TaxVersionEmptiesProductsOnlyWhenItChanges) {
    TDmFireBird& dm = till.CriaDm();
    // The product is there to be deleted; its presence shows whether the guard fired.
    ASSERT_TRUE(dm.GravaProduto(*Produto("01000123")));
    dm.AtualizaVersaoImpostoJava("2026-03-04 10:11:12.345");
    EXPECT_EQ(Conta("PRODUTO"), 1);  // empty stored version: recorded only
    dm.AtualizaVersaoImpostoJava("2026-03-04 10:11:12.999");
    EXPECT_EQ(Conta("PRODUTO"), 1);  // equal to the second
    // A real change: the products go and the new version is recorded.
    dm.AtualizaVersaoImpostoJava("2026-03-05 08:00:00");
    EXPECT_EQ(Conta("PRODUTO"), 0);
    EXPECT_EQ(Um("SELECT VERSION_IMPOSTO_JAVA FROM PARAMECF"), "05/03/2026 08:00:00");
}

TEST_F(DadosWeb, LookupsOfIdsVersionsAndClassifications) {
    TDmFireBird& dm = till.CriaDm();
    // The first call creates the classification and the second finds it, both answering "0001". A
    // blank NCM below creates nothing and gives an empty code.
    EXPECT_EQ(dm.BuscaOuCriaClasFiscNcm("22021000"), "0001");
    EXPECT_EQ(dm.BuscaOuCriaClasFiscNcm("22021000"), "0001");
    EXPECT_EQ(dm.BuscaOuCriaClasFiscNcm("  "), "");
    dadosTabelaIBPTImportacaoECF t;
    t.codigo = "22021000";
    t.tabela = 0;
    // The rate arrives as text with a decimal point and must be stored as the number 13.45.
    t.aliqNac.text = "13.45";  // xsd:decimal
    t.id = 320;
    t.vigenciaInicio = "01/01/2026";
    t.vigenciaFim = "30/06/2026";
    t.version = plat::StrToDateTime("02/01/2026 08:00:00");
    ASSERT_TRUE(dm.GravaCargaTributaria(t));
    // The stray blanks are there to be trimmed: key and version are joined without them.
    t.chave = "ABC123 ";
    t.versao = " 26.1.A";
    t.id = 321;
    t.version = plat::StrToDateTime("03/01/2026 08:00:00");
    ASSERT_TRUE(dm.GravaCargaTributaria(t));  // the newer row
    // The first row has neither key nor version, so this text can come from the newer one alone.
    EXPECT_EQ(dm.BuscaChaveVersaoCargaTrib("01"), "ABC12326.1.A");
    // For a valid text the answer is false; an impossible date, such as day 32, raises an
    // exception instead.
    EXPECT_FALSE(dm.ValidaTextoDataHora("03/01/2026 08:00:00"));
    EXPECT_ANY_THROW(dm.ValidaTextoDataHora("32/01/2026"));
    // The table name is accepted in lower case, and the highest of the ids 320 and 321 is
    // returned. An empty table gives 0.
    EXPECT_EQ(dm.BuscaUltimoIdJava("cargatrib", ""), 321);
    EXPECT_EQ(dm.BuscaUltimoIdJava("FORNECEDOR", ""), 0);
    EXPECT_EQ(Um("SELECT CAST(ALIQNAC * 100 AS INTEGER) FROM CARGATRIB"), "1345");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy hh:nn", dm.BuscaMaiorVersaoTipoSinc("CARGATRIB", "")),
              "03/01/2026 08:00");
    // Without rows the version is the zero date, which callers can compare like any other.
    EXPECT_EQ(dm.BuscaMaiorVersao("CONDPAG", "").value, 0);
    // The table name becomes part of the statement, so anything but a known name must raise before
    // it is run.
    EXPECT_THROW(dm.BuscaMaiorVersao("CONDPAG; DROP TABLE X", ""), plat::Exception);
    // Two empty arguments set no limit and empty the table.
    dm.ExcluiCargaTributaria("", "");
    EXPECT_EQ(Conta("CARGATRIB"), 0);

    dadosCSTJavaSincronizacaoECF cst;
    cst.cst = "040";
    cst.parteNaoTributadaICMS = "ISENTO";
    cst.version = "2026-01-01 00:00:00";
    ASSERT_TRUE(dm.GravaCST(cst));
    EXPECT_EQ(Um("SELECT ISENTOOUTRAS FROM CST WHERE CODTRIBUT = '040'"), "0");
    // Here the version is the same as before and the row is rewritten all the same, unlike a
    // grade.
    cst.parteNaoTributadaICMS = "OUTRAS";
    ASSERT_TRUE(dm.GravaCST(cst));
    EXPECT_EQ(Um("SELECT ISENTOOUTRAS FROM CST WHERE CODTRIBUT = '040'"), "1");
}

// Coupons waiting for upload, the marks an upload leaves on them, and the general lookup of a code
// by a text column.
TEST_F(DadosWeb, UploadMarksAndCodeLookup) {
    // Three coupons not yet sent: one with a total of zero, one of zero but cancelled, and one
    // with a sale. The first has nothing to report and stays out of the list.
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, SINCRONIZADO, TOTALVENDA, CANCELADO) VALUES "
                 "('01', '0003', '000001', '0001', 'N', 0, 'N')");
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, SINCRONIZADO, TOTALVENDA, CANCELADO) VALUES "
                 "('01', '0003', '000002', '0001', 'N', 0, 'S')");
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, SINCRONIZADO, TOTALVENDA, CANCELADO) VALUES "
                 "('01', '0003', '000003', '0001', 'N', 10, 'N')");
    // The doubled quote is the SQL form of a single one; the stored name is D'AVILA, used by the
    // lookup below.
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000007', 'D''AVILA')");
    TDmFireBird& dm = till.CriaDm();
    auto lista = dm.ListaCuponsNaoSincronizados();
    std::vector<std::string> cupons;
    for (; !lista->Eof(); lista->Next()) cupons.push_back(lista->FieldByName("CUPOM").AsString());
    EXPECT_EQ(cupons, (std::vector<std::string>{"000002", "000003"}));

    // Company, till, coupon here, but coupon, till, company in MarcaCupomSincronizado below. All
    // are strings, so a mix-up would compile.
    dm.GravaErroSincCupom("01", "0003", "000003", "Falha de rede");
    EXPECT_EQ(Um("SELECT CAST(ERRO_SINC_JAVA AS VARCHAR(100)) FROM ENCERRA WHERE CUPOM = '000003'"), "Falha de rede");
    // A successful upload also clears the error of the failed attempt.
    dm.MarcaCupomSincronizado("000003", "0003", "01");
    EXPECT_EQ(Um("SELECT SINCRONIZADO || '|' || COALESCE(CAST(ERRO_SINC_JAVA AS VARCHAR(100)), '') FROM ENCERRA "
                 "WHERE CUPOM = '000003'"),
              "S|");

    // Starts with a value that is not expected, so the checks prove that the result is written in
    // both cases, with an empty text when nothing is found.
    std::string resultado = "X";
    // The quote in the name must not end the string inside the statement.
    dm.RetornaCodigo("D'AVILA", "NOME", "CLIENTE", "CODCLIENTE", resultado);
    EXPECT_EQ(resultado, "00000007");
    dm.RetornaCodigo("ninguem", "NOME", "CLIENTE", "CODCLIENTE", resultado);
    EXPECT_EQ(resultado, "");
    EXPECT_THROW(dm.RetornaCodigo("x", "NOME", "CLIENTE WHERE 1=1 --", "CODCLIENTE", resultado), plat::Exception);
}

// The same error and sent marks for notes, followed by the reductions of a machine, whose grand
// totals come from a second table.
TEST_F(DadosWeb, NoteMarksAndReductionsOfAMachine) {
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, SINCRONIZADO) VALUES ('01', '000010', '1', 'N')");
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES ('01', '0001', 'S1', "
                 "'01.03.2026', '0001')");
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES ('01', '0001', 'S1', "
                 "'02.03.2026', '0002')");
    // The totals are matched to the reductions by machine, serial number and day.
    till.Executa("INSERT INTO REDUCAOZ_C (MAQUINA, NUMSERIE, DATAREDUCAO, TOTALIZADORGERAL) VALUES ('0001', 'S1', "
                 "'01.03.2026', 100)");
    till.Executa("INSERT INTO REDUCAOZ_C (MAQUINA, NUMSERIE, DATAREDUCAO, TOTALIZADORGERAL) VALUES ('0001', 'S1', "
                 "'02.03.2026', 250)");
    TDmFireBird& dm = till.CriaDm();
    dm.GravaErroSincNota("000010", "1", "01", "Rejeitada");
    EXPECT_EQ(Um("SELECT CAST(ERRO_SINC_JAVA AS VARCHAR(100)) FROM NFSAIDC"), "Rejeitada");
    dm.MarcaNotaSincronizada("000010", "1", "01");
    EXPECT_EQ(Um("SELECT SINCRONIZADO || COALESCE(CAST(ERRO_SINC_JAVA AS VARCHAR(100)), '') FROM NFSAIDC"), "S");
    // An empty date lists all reductions of the machine.
    auto todas = dm.ListaReducoesZ("01", "0001", "S1", "");
    int n = 0;
    for (; !todas->Eof(); todas->Next()) ++n;
    EXPECT_EQ(n, 2);
    // The date is an exclusive limit: the reduction of 1 March itself is left out and the one of 2
    // March, with total 250, remains.
    auto depois = dm.ListaReducoesZ("01", "0001", "S1", "01/03/2026");
    ASSERT_FALSE(depois->Eof());
    EXPECT_DOUBLE_EQ(depois->FieldByName("GRADTOTAL").AsFloat(), 250);
    depois->Next();
    EXPECT_TRUE(depois->Eof());
}

TEST_F(DadosWeb, TaxesOfAnInvoiceLine) {
    till.Executa("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, BASEPIS, VLRPIS, CFOP) VALUES "
                 "('01', '000010', '1', '000123', '0000', 100, 1.65, '5102')");
    TDmFireBird& dm = till.CriaDm();
    // Eight marks that show whether an output was written.
    std::vector<std::string> v(8, "x");
    // The eight values are returned through separate references, and a missing line leaves them as
    // they were, so callers should set them beforehand.
    dm.BuscaImpostosItemNota("01", "000010", "1", "000999", "0000", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(v, std::vector<std::string>(8, "x"));  // no line: untouched
    dm.BuscaImpostosItemNota("01", "000010", "1", "000123", "0000", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    EXPECT_EQ(v[0], "100");
    EXPECT_EQ(v[7], "5102");
    // The line exists but this column was not filled, so the null overwrites the mark with an
    // empty text.
    EXPECT_EQ(v[2], "");
}

// Each case removes the source that won in the case before it, which shows the order: document,
// e-mail, phone, then mobile with its prefix.
TEST_F(DadosWeb, BuyerIdentificationFallsBackInOrder) {
    TDmFireBird& dm = till.CriaDm();
    struct Caso {
        // The first five fields go into the customer's row and the last one is the answer
        // expected.
        const char* cgccpf;
        const char* email;
        const char* fone;
        const char* prefixo;
        const char* celular;
        const char* esperado;
    };
    const Caso casos[] = {{"12345678909", "a@b.c", "1133334444", "11", "999998888", "12345678909"},
                          {"", "a@b.c", "1133334444", "11", "999998888", "a@b.c"},
                          {"", "", "1133334444", "11", "999998888", "1133334444"},
                          {"", "", "", "11", "999998888", "11999998888"},
                          {"", "", "", "11", "", ""}};
    // Counts up so that each case gets a customer code of its own.
    int n = 0;
    for (const Caso& c : casos) {
        const std::string codigo = std::to_string(++n);
        till.Executa(std::string("INSERT INTO CLIENTE (CODCLIENTE, CGCCPF, EMAIL, FONE, PREFIXCELULAR, CELULAR) "
                                 "VALUES ('0000000") + codigo + "', '" + c.cgccpf + "', '" + c.email + "', '" +
                     c.fone + "', '" + c.prefixo + "', '" + c.celular + "')");
        // The customer is stored as "00000001" but asked for as "1", so the lookup has to pad the
        // code to eight digits. In the last case a prefix without a number is no identification
        // and gives an empty text.
        EXPECT_EQ(dm.BuscaIdentificacaoCliente(codigo), c.esperado) << codigo;
    }
    EXPECT_EQ(dm.BuscaIdentificacaoCliente(""), "");
    EXPECT_EQ(dm.BuscaIdentificacaoCliente("99"), "");

    dm.MarcaClienteGravadoPeloEcf("00000001");
    // The two flags read together: GRAVADOPELOECF is 1 and SINCRONIZADO is 0, so the customer
    // counts as still to be sent.
    EXPECT_EQ(Um("SELECT GRAVADOPELOECF || SINCRONIZADO FROM CLIENTE WHERE CODCLIENTE = '00000001'"), "10");
}

// City, address and district are complete, which leaves the document as the one thing that can be
// refused.
TEST_F(DadosWeb, DeliveryCheckRefusesAnInvalidDocument) {
    till.Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00001', 'X', 'SP', '1')");
    // Eleven equal digits have the right length and are refused nevertheless.
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, CGCCPF, BAIRRO, ESTADO, CODCIDADE) VALUES ('00000001', "
                 "'11111111111', 'B', 'SP', '00001')");
    till.Executa("INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES ('00000001', 'RUA', '1')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_FALSE(dm.ValidaDadosEntregaCliente("00000001"));
    // The refusal is shown to the operator in a message in addition to the answer false.
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text, "CNPJ/CPF do consumidor inválido.");
    till.Executa("UPDATE CLIENTE SET CGCCPF = '12345678909'");
    EXPECT_TRUE(dm.ValidaDadosEntregaCliente("00000001"));
}

// The filter is a piece of SQL supplied by the caller, so texts that could end or hide part of the
// statement are refused.
TEST_F(DadosWeb, CustomerFilterRefusesStatementBreakers) {
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'ANA', 'S')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaClientePorFiltro("CLIENTE.NOME = 'ANA'"), nullptr);  // no COMPCLIE row
    till.Executa("INSERT INTO COMPCLIE (CODCLIENTE, NUMERONFE) VALUES ('00000001', '12')");
    // The same filter as before; the detail row was the one thing missing.
    auto c = dm.BuscaClientePorFiltro("CLIENTE.NOME = 'ANA'");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->NumeroNFe, "12");
    EXPECT_TRUE(c->Ativo);
    // A semicolon, a line comment and a block comment. The filter is shown on failure to tell
    // which of them got through.
    for (const char* filtro : {"1=1; DELETE FROM CLIENTE", "1=1 -- x", "1=1 /* x */"})
        EXPECT_THROW(dm.BuscaClientePorFiltro(filtro), plat::Exception) << filtro;
}

TEST_F(DadosWeb, UserWebIdAndAddressOfAPostcode) {
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, IDUSUARIOJAVA) VALUES ('ANA', 'ANA', 41)");
    till.Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00009', 'BELO HORIZONTE', "
                 "'MG', '3106200')");
    // The postcode table knows the city by name and has no city code; the code must come from
    // CIDADES.
    till.Executa("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('30110000', 'RUA A', 'BELO HORIZONTE', "
                 "'CENTRO', 'MG')");
    // This city is left out of CIDADES on purpose.
    till.Executa("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('30110001', 'RUA B', 'NOVA LIMA', "
                 "'CENTRO', 'MG')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaIdUsuarioJavaPorUsuario("ANA"), 41);
    // An unknown user gives 0 and no exception.
    EXPECT_EQ(dm.BuscaIdUsuarioJavaPorUsuario("NINGUEM"), 0);
    auto cep = dm.BuscaEnderecoPorCep("30110000");
    ASSERT_NE(cep, nullptr);
    EXPECT_EQ(cep->Rua, "RUA A");
    EXPECT_EQ(cep->Codcidade, "00009");
    // A city the local table does not hold leaves the code empty.
    auto outra = dm.BuscaEnderecoPorCep("30110001");
    ASSERT_NE(outra, nullptr);
    EXPECT_EQ(outra->Codcidade, "");
    // Records message boxes from here to the end of the test, so it must exist before the lookup
    // that shows one.
    plat::ScopedRecordingMessages caixas;
    EXPECT_EQ(dm.BuscaEnderecoPorCep("99999999"), nullptr);
    ASSERT_EQ(caixas->shown.size(), 1u);
    EXPECT_EQ(caixas->shown[0].text, "CEP não encontrado.");
}

// The synchroniser's look-up of an operator's web user.
TEST_F(DadosWeb, AnOperatorsWebUser) {
    // The operator leads to the web id in two steps: CADOPER gives his user name, and CADUSUA
    // gives the id 41 of that user.
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, IDUSUARIOJAVA) VALUES ('ANA', 'ANA', 41)");
    till.Executa("INSERT INTO CADOPER (CODOPER, NOME, USUARIO) VALUES ('00012', 'ANA', 'ANA')");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaIdUsuarioJava("00012"), 41);
    EXPECT_EQ(dm.BuscaIdUsuarioJava("00013"), 0);
}

// A base that cannot answer raises the sentence with its cause.
TEST_F(DadosWeb, AFailedLookUpOfAnOperatorsWebUserRaisesItsSentence) {
    // Dropping the column makes the lookup fail inside the database, a different case from the
    // unknown operator, which answers 0.
    till.Executa("ALTER TABLE CADUSUA DROP IDUSUARIOJAVA");
    TDmFireBird& dm = till.CriaDm();
    try {
        dm.BuscaIdUsuarioJava("00012");
        FAIL() << "no failure raised";
    } catch (const plat::Exception& e) {
        const std::string texto = e.what();
        // The start of the text is fixed; what follows is the database's own cause, so the check
        // below merely asks that there is some.
        const std::string frase = "Erro ao busca Id Java do Usuario vinculado ao operador. Motivo: ";
        EXPECT_EQ(texto.rfind(frase, 0), 0u) << texto;
        EXPECT_GT(texto.size(), frase.size());
    }
}

// Coupons are counted by machine and day, and movement is compared with the time of the last
// reduction.
TEST_F(DadosWeb, CouponsOfTheDayAndMovementAfterTheLastReduction) {
    // This value is compared with MAQUINA. The PDV is "0003" in all rows and so does not tell them
    // apart.
    till.Dispositivo->Caixa = "0007";
    till.Dispositivo->DataMovimento = "20/05/2026";
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.ContaCuponsDia(), 0);
    EXPECT_FALSE(dm.ExisteMovimentoAposReducaoZ());
    // Two coupons count; the third belongs to another machine and the fourth to the day before.
    const char* cupons[][3] = {{"000001", "0007", "2026-05-20"}, {"000002", "0007", "2026-05-20"},
                               {"000003", "0008", "2026-05-20"}, {"000004", "0007", "2026-05-19"}};
    for (const auto& c : cupons)
        till.Executa(std::string("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, HORA) VALUES ('01', "
                                 "'0003', '") + c[0] + "', '" + c[1] + "', '" + c[2] + "', '10:30')");
    EXPECT_EQ(dm.ContaCuponsDia(), 2);
    // Coupons and no reduction: movement after it.
    EXPECT_TRUE(dm.ExisteMovimentoAposReducaoZ());
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ, DATAEMISSAO, HORAEMISSAO) "
                 "VALUES ('01', '0007', 'S1', '2026-05-20', '0001', '2026-05-20', '18:00:00')");
    // The coupons are from 10:30 and the reduction from 18:00, so nothing comes after it.
    EXPECT_FALSE(dm.ExisteMovimentoAposReducaoZ());
    // A withdrawal later that evening is movement after the reduction.
    till.Executa("INSERT INTO SANGRIA (CODSANGRIA, USUARIO, CODEMPRESA, MAQUINA, DATASANGRIA, HORASANGRIA) VALUES ('1', "
                 "'ANA', '01', '0007', '2026-05-20', '18:30')");
    // The withdrawal at 18:30 is later than 18:00, and it is enough without a new coupon.
    EXPECT_TRUE(dm.ExisteMovimentoAposReducaoZ());
}

// A failure of the base is shown with its cause, and the checks answer 0 and false.
TEST_F(DadosWeb, DayChecksShowAFailureAndAnswerNothing) {
    till.Dispositivo->Caixa = "0007";
    till.Dispositivo->DataMovimento = "20/05/2026";
    // The index uses the column, and Firebird does not drop a column that an index still depends
    // on, so the index goes first.
    till.Executa("DROP INDEX IX_ENCERRA_CAIXA");
    till.Executa("ALTER TABLE ENCERRA DROP MAQUINA");
    TDmFireBird& dm = till.CriaDm();
    plat::ScopedRecordingMessages caixas;
    EXPECT_EQ(dm.ContaCuponsDia(), 0);
    EXPECT_FALSE(dm.ExisteMovimentoAposReducaoZ());
    // One message for each of the two checks; both begin with the same sentence.
    ASSERT_EQ(caixas->shown.size(), 2u);
    for (const auto& m : caixas->shown) {
        EXPECT_EQ(m.text.rfind("Erro ao verificar o primeiro cupom do dia!\r", 0), 0u) << m.text;
        // The cause must reach the operator, here recognised by the name of the missing column.
        EXPECT_NE(m.text.find("MAQUINA"), std::string::npos) << m.text;
    }
}

// The list has to keep a cancelled note even when its order has been deleted, so data missing from
// the order must not remove the row.
TEST_F(DadosWeb, NotesStillToUploadKeepTheCancelledOnesWithoutTheirOrder) {
    // An authorised note with its order, a cancelled one whose order is gone, and one already sent.
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPEDIDOIMPORTADO) VALUES ('01', 'P', "
                 "'00000001', '00000555')");
    // The payment belongs to the first order; the cancelled note has none and is expected to show
    // 0.
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO) VALUES ('01', 'P', '00000001', 25)");
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, SINCRONIZADO, CANCELADO) VALUES "
                 "('01', '000010', '1', 'P', '00000001', 'N', 'N')");
    // Its order 00000002 has no PEDIDOC row, so the imported order number must come from the
    // note's own CODDAV, 00000777.
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, SINCRONIZADO, CANCELADO, CODDAV) "
                 "VALUES ('01', '000011', '1', 'P', '00000002', 'N', 'S', '00000777')");
    // Already sent. It shares the first note's order, so SINCRONIZADO is what keeps it out.
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, SINCRONIZADO, CANCELADO) VALUES "
                 "('01', '000012', '1', 'P', '00000001', 'S', 'N')");
    // Gives the three notes an access key containing their number, so a wrong match would show in
    // the result.
    for (const char* nota : {"000010", "000011", "000012"})
        till.Executa(std::string("INSERT INTO COMPLNFCE (CODEMPRESA, SERIE, NUMNFCE, STATUS, CHAVEACESSO) VALUES ('01', "
                                 "'1', '") + nota + "', 'A', 'CHAVE" + nota + "')");
    TDmFireBird& dm = till.CriaDm();
    auto lista = dm.ListaNotasNaoSincronizadas();
    ASSERT_NE(lista, nullptr);
    std::vector<std::string> linhas;
    for (; !lista->Eof(); lista->Next())
        linhas.push_back(lista->FieldByName("NUMNF").AsString() + "|" +
                         lista->FieldByName("CODPEDIDOIMPORTADO").AsString() + "|" +
                         lista->FieldByName("CHAVEACESSO").AsString() + "|" +
                         std::to_string(static_cast<int>(lista->FieldByName("VLRDINHEIRO").AsFloat())));
    EXPECT_EQ(linhas, (std::vector<std::string>{"000010|00000555|CHAVE000010|25", "000011|00000777|CHAVE000011|0"}));
}

// Three lookups of payments for an upload: cards of a coupon, cards of a billed order, and
// agreements of an order. They find the authorisation through the receivable, whose origin number
// combines "56" with the document code.
TEST_F(DadosWeb, CardAndAgreementPaymentsOfAnUpload) {
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, COD_CONV_JAVA, COD_CONV_PLANO_JAVA) VALUES ('0001', '1', '31', "
                 "'32')");
    // Type "2" with web ids of its own, so a mix-up with the card of type "1" would be seen.
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, COD_CONV_JAVA, COD_CONV_PLANO_JAVA) VALUES ('0002', '2', '41', "
                 "'42')");
    // A card of coupon 000123 of PDV 0003, its receivable under "56" + its document code.
    till.Executa("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, CODDOCTO, VALOR) VALUES ('01', '0003', "
                 "'000123', '0001', '03000123', 40)");
    // "56" followed by "03000123" gives the origin number 5603000123, and CODVINCULO names the
    // card 0001.
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, TIPODOCTO, CODDOCTO, NUMDOCORIG, CODAUTORIZACAO, "
                 "DOCTOAUTORIZACAO, CODVINCULO) VALUES ('01', '56', '00000001', '5603000123', 'AUT9', 'DOC9', '0001')");
    TDmFireBird& dm = till.CriaDm();

    auto cartoes = dm.BuscaCartoesCupomJava("01", "0003", "000123");
    ASSERT_FALSE(cartoes->Eof());
    EXPECT_EQ(cartoes->FieldByName("CODAUTORIZACAO").AsString(), "AUT9");
    EXPECT_EQ(cartoes->FieldByName("COD_CONV_JAVA").AsString(), "31");
    // There must be one row per payment; a loose join would repeat it.
    cartoes->Next();
    EXPECT_TRUE(cartoes->Eof());

    // The billed order "03000123" is coupon 000123 of PDV 0003.
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('01', 'P', '03000123')");
    auto faturado = dm.BuscaCartoesPedidoFaturado("01", "P", "03000123");
    ASSERT_FALSE(faturado->Eof());
    EXPECT_EQ(faturado->FieldByName("CODAUTORIZACAO").AsString(), "AUT9");
    EXPECT_EQ(faturado->FieldByName("COD_CONV_PLANO_JAVA").AsString(), "32");
    // CODDOCTO returns the authorisation document DOC9, not the receivable's own code 00000001.
    EXPECT_EQ(faturado->FieldByName("CODDOCTO").AsString(), "DOC9");
    // This code would mean PDV 0004, which has no such coupon; the result is an empty list and not
    // null.
    EXPECT_TRUE(dm.BuscaCartoesPedidoFaturado("01", "P", "04000123")->Eof());

    // Agreements only (type "2"); the authorisation comes along with web pre-sales and no imported order.
    till.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR) VALUES ('01', 'P', "
                 "'03000124', '0002', 60)");
    // A card in the same order, which the agreement lookup must leave out.
    till.Executa("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR) VALUES ('01', 'P', "
                 "'03000124', '0001', 40)");
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, TIPODOCTO, CODDOCTO, NUMDOCORIG, CODAUTORIZACAO) VALUES ('01', "
                 "'56', '00000002', '5603000124', 'AUT7')");
    auto convenios = dm.BuscaConveniosPedido("01", "P", "03000124");
    ASSERT_FALSE(convenios->Eof());
    EXPECT_EQ(convenios->FieldByName("CONVENIO").AsString(), "0002");
    EXPECT_EQ(convenios->FieldByName("COD_CONV_JAVA").AsString(), "41");
    // Remembered to show that the parameter below adds exactly one column, the authorisation.
    const int colunas = convenios->FieldCount();
    convenios->Next();
    EXPECT_TRUE(convenios->Eof());
    // The parameter is changed on the existing module and takes effect at the next call.
    till.Params->UtilizaDavJava = true;
    convenios = dm.BuscaConveniosPedido("01", "P", "03000124");
    ASSERT_FALSE(convenios->Eof());
    EXPECT_EQ(convenios->FieldCount(), colunas + 1);
    EXPECT_EQ(convenios->FieldByName("CODAUTORIZACAO").AsString(), "AUT7");
}

TEST_F(DadosWeb, CodeByReferenceTakesOnlyActiveProducts) {
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, ATIVO) VALUES ('000001', 'A', 'R1', 'N')");
    // A null ATIVO counts as active; only the "N" above excludes a product.
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, ATIVO) VALUES ('000002', 'B', 'R2', NULL)");
    TDmFireBird& dm = till.CriaDm();
    EXPECT_EQ(dm.BuscaCodigoPorReferencia("R2"), "000002");
    EXPECT_EQ(dm.BuscaCodigoPorReferencia("R1"), "");
    // An unknown reference gives the same empty text as an inactive product.
    EXPECT_EQ(dm.BuscaCodigoPorReferencia("NADA"), "");
}

} // namespace
