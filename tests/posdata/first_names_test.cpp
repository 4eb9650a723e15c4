// The interface's first names of the data module's operations on embedded databases: called
// through the interface, each reaches the one body of the operation it names (mirrors, stock at
// the last reduction Z, cash checks, customer lookups, NFC-e contingency), and the customer
// lookup by CPF/CNPJ.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-model/registros.h"
#include "statutory/estoque.h"
#include "support/posdata.h"
#include "general/funcoesmirvano.h"

namespace {

using mvtest::TTillFixture;

// Calls the module's operations through TDmPdvFisc and checks the rows, answers and messages they
// produce. The PrimeirosNomes fixture seeds the parameters, a branch, the current company, an
// operator and this fiscal printer with fixed answers, but leaves the module uncreated. A test
// adds its own rows first and then calls Pdv(), which creates the module on first use. Results are
// read back through Um on a separate connection, so they show only what was committed. The company
// and the printer are set process-wide, outside the fixture object.
class TEcfNomes : public mvtest::TJixImpTeste {
public:
    std::string getNumeroCaixa() override { return "0001"; }
    std::string getMFAdicional() override { return "A"; }
    int getContadorCOO() override { return 124; }
    int getContadorCupomFiscal() override { return 7; }
    plat::TDateTime getDataUltimoDocumento() override { return plat::EncodeDate(2026, 5, 20); }
    std::string getHoraUltimoDocumento() override { return "18:30:00"; }
    std::string getDataUltimaReducao() override { return ""; }
};

// The ini text goes straight to the till's constructor, so a derived fixture can change the
// configuration before anything reads it.
class PrimeirosNomes : public ::testing::Test {
protected:
    explicit PrimeirosNomes(const std::string& ini = "") : till("", ini) {}
    // Prepares the surroundings only. The module is not created here, so each test can still
    // insert rows before the first Pdv().
    void SetUp() override {
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST) VALUES ('01', 'LOJA', "
                     "'11222333000181', '123')");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        empresa->CGC = "11222333000181";
        DefineEmpresaPdv(std::move(empresa));
        DefineImpressoraFiscal(std::make_unique<TEcfNomes>());
        auto operador = std::make_shared<TOperador>();
        operador->CodOper = "7";
        operador->Usuario = "CAIXA1";
        till.Controle->operador = operador;
    }
    // The company is process-wide state; clearing it keeps the next test from inheriting this
    // one's.
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    // Returns the first column of the first row as text. No row and a null both give an empty
    // string, so an empty result alone does not tell them apart. The inner block destroys the
    // query before its connection is closed.
    std::string Um(const std::string& sql) {
        auto c = till.Banco().Connect();
        std::string r;
        {
            plat::db::Query q(*c);
            q.SetSQL(sql);
            q.Open();
            r = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
        }
        c->Close();
        return r;
    }
    // Creates the module on the first call and returns the same one afterwards. Rows that must be
    // there when it loads have to be inserted before that first call.
    TDmPdvFisc& Pdv() { return till.Dm ? *till.Dm : till.CriaDm(); }

    TTillFixture till;
};

TEST_F(PrimeirosNomes, MirrorWritersKeyEachMirrorAsItsRecord) {
    TDmPdvFisc& pdv = Pdv();
    const plat::TDateTime dia = plat::EncodeDate(2026, 5, 20);
    EXPECT_TRUE(pdv.GravaEspelhoEncerra("0003", "000200", "M1"));
    // Goes into the same ESPELHOENCERRA row as the call before and fills MD5R7 without touching
    // MD5, so the row reads M1/R7.
    EXPECT_TRUE(pdv.GravaEspelhoEncerraR07("0003", "000200", "R7"));
    EXPECT_TRUE(pdv.GravaEspelhoVendPdv("0003", "000200", "001", "000001", "0000", "V1"));
    // The machine is passed as "1" but the row is keyed as "0001", as the expected texts below
    // show.
    EXPECT_TRUE(pdv.GravaEspelhoReducaoZ("1", "SERIE01", "Z1", dia));
    EXPECT_TRUE(pdv.GravaEspelhoDetalheReducaoZ("1", "SERIE01", "DZ", dia, 7));
    EXPECT_TRUE(pdv.GravaEspelhoDemaisDocumentos("1", "SERIE01", "DD", 55, dia));
    EXPECT_TRUE(pdv.GravaEspelhoProdutoDetalhe("000001", "P1"));
    // This digest has no mirror table of its own: it is kept in the ESPELHOMERCSERV column of
    // PRODUTODETALHE.
    EXPECT_TRUE(pdv.GravaEspelhoMercServ("000001", "MS"));
    // Written twice, a mirror keeps one row with the second digest.
    EXPECT_TRUE(pdv.GravaEspelhoDetalheReducaoZ("1", "SERIE01", "DZ2", dia, 7));

    // Each query joins key and digest into one text. In SQL a null part makes the whole text null,
    // which Um returns as empty, so an unfilled column fails the comparison too. LIST joins all
    // matching rows, so a duplicate mirror would show as a second entry instead of passing unseen.
    const struct {
        const char* sql;
        const char* esperado;
    } casos[] = {
        {"SELECT PDV || '/' || CUPOM || '/' || MD5 || '/' || MD5R7 FROM ESPELHOENCERRA", "0003/000200/M1/R7"},
        {"SELECT ITEM || '/' || CODPROD || '/' || CODGRADE || '/' || MD5 FROM ESPELHOVENDPDV", "001/000001/0000/V1"},
        {"SELECT MAQUINA || '/' || NUMSERIE || '/' || MD5 FROM ESPELHOREDUCOESZ WHERE DATAMOVIMENTO = '20.05.2026'",
         "0001/SERIE01/Z1"},
        {"SELECT LIST(MAQUINA || '/' || SEQUENCIA || '/' || MD5) FROM ESPELHODETALHEREDUCOESZ "
         "WHERE DATAMOVIMENTO = '20.05.2026'",
         "0001/7/DZ2"},
        {"SELECT MAQUINA || '/' || COO || '/' || MD5 FROM ESPELHODEMAISDOCUMENTOSECF WHERE DATAMOVIMENTO = '20.05.2026'",
         "0001/55/DD"},
        {"SELECT CODPROD || '/' || MD5 FROM ESPELHOPRODUTODETALHE", "000001/P1"},
        {"SELECT CODPROD || '/' || ESPELHOMERCSERV FROM PRODUTODETALHE", "000001/MS"},
    };
    for (const auto& c : casos) EXPECT_EQ(Um(c.sql), c.esperado) << c.sql;
    EXPECT_TRUE(till.Mensagens->shown.empty());
}

TEST_F(PrimeirosNomes, StockAtTheLastReductionAndItsRegisters) {
    // The serial number is stored in the form CriptografaCodigos produces, not as plain text, so
    // the test row has to be written the same way.
    till.Executa("INSERT INTO PDVFISC (MAQUINA, NUMSERIE, CODEMPRESA, MFADICIONAL, TIPOECF, MARCA, MODELO, "
                 "NUMEROMAQUINA) VALUES ('001', '" + TFuncoesMirvano().CriptografaCodigos("SERIE01", 7) +
                 "', '01', 'A', 'ECF-IF', 'MARCA', 'MOD', '0001')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, CODTIPOPRODUTO) VALUES "
                 "('000001', 'CAMISA', 'REF1', 'UN', '00')");
    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, UNIDADESAIDA, CODTIPOPRODUTO) VALUES "
                 "('000002', 'SAPATO', 'REF2', 'PR', '00')");
    till.Executa("INSERT INTO PRODGRADE (CODPROD, CODGRADE, ATIVA) VALUES ('000001', '0101', 'S')");
    till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000002', '01', '0000', 4)");
    // Product 000001 holds its stock under grade 0101 and is negative on purpose; 000002 has no
    // grade and uses 0000.
    till.Executa("INSERT INTO COMPPROD (CODPROD, CODEMPRESA, CODGRADE, ESTOQUE) VALUES ('000001', '01', '0101', -2)");
    TDmPdvFisc& pdv = Pdv();
    // The saving must come first, since the lookups below read the stock kept by it. A failure
    // ends the test here, because the later answers would mean nothing.
    ASSERT_TRUE(pdv.SalvaEstoqueUltimaReducao());
    EXPECT_DOUBLE_EQ(pdv.BuscaEstoqueUltimaReducao("000002", "0000"), 4);
    EXPECT_DOUBLE_EQ(pdv.BuscaEstoqueUltimaReducao("000001", "0101"), -2);
    // Product and grade first, the company last.
    auto e2 = pdv.BuscaRegistroE2("000001", "0101", "01");
    ASSERT_TRUE(e2);
    // The quantity's sign is carried in its own field: the saved stock of -2 gives "-".
    EXPECT_EQ(e2->Mensuracao, "-");
    // The same product and grade under another company finds nothing and gives a null result, so
    // callers must test it.
    EXPECT_FALSE(pdv.BuscaRegistroE2("000001", "0101", "02"));
    auto arquivo = pdv.GeraDadosArquivoEstoque(false, nullptr, plat::TDateTime());
    ASSERT_TRUE(arquivo);
    ASSERT_TRUE(arquivo->GetE2());
    // One record for each of the two stock rows, the negative one included.
    EXPECT_EQ(arquivo->GetE2()->Count(), 2);
}

TEST_F(PrimeirosNomes, CashChecksAnswerAsTheBleedChecks) {
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CANCELADO, VLRDINHEIRO) "
                 "VALUES ('01', '0003', '000001', '0001', '20.05.2026', 'N', 110)");
    TDmPdvFisc& pdv = Pdv();
    // The till holds 110 in cash against a limit of 100, and "B" makes the excess block the sale.
    // True therefore means that a cash withdrawal is required, and the message says so.
    till.Params->VlrMaxCx = 100.0;
    till.Params->BloqVendaVlrMax = "B";
    EXPECT_TRUE(pdv.VerificaSangriaObrigatoria());
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text, "Venda não permitida.\rFavor realizar sangria.");
    // Checks whether the drawer covers an amount, with equality allowed: 110.00 is covered by the
    // 110 in cash, 110.01 is not.
    EXPECT_TRUE(pdv.ConfereValorCaixa(110.00));
    EXPECT_FALSE(pdv.ConfereValorCaixa(110.01));
}

TEST_F(PrimeirosNomes, CustomerLookupsOfASale) {
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PRAZOPGTOLIBERADO) VALUES ('00000001', 'A', "
                 "'12345678909', '001;003')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000002', 'B', '111.444.777-35')");
    till.Executa("INSERT INTO CLIENTEPLACA (CODCLIENTE, PLACA, VEICULO) VALUES ('00000001', 'ABC1234', 'CAMINHAO')");
    till.Executa("INSERT INTO CONV_PROM_OPERADORA (PROTOCOLO, DESCRICAO) VALUES ('P-77', 'PROMO')");
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CANCELADO, CODCLIENTE) "
                 "VALUES ('01', '0003', '000200', '0001', '20.05.2026', 'N', '00000002')");
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE) VALUES ('01', '000000009', '10', "
                 "'00000001')");
    TDmPdvFisc& pdv = Pdv();

    // The CPF/CNPJ goes as typed: punctuation must match the stored text.
    const struct {
        const char* cpf;
        const char* codigo;
    } cpfs[] = {{"12345678909", "00000001"}, {"123.456.789-09", ""}, {"111.444.777-35", "00000002"},
                {"11144477735", ""}, {"", ""}};
    // The second customer is stored with punctuation and is found only with it; the bare digits of
    // the same number find nobody. An empty number finds nobody either.
    for (const auto& c : cpfs) EXPECT_EQ(pdv.BuscaCodigoClientePorCpf(c.cpf), c.codigo) << c.cpf;

    EXPECT_TRUE(pdv.ClientePossuiPlacas("00000001"));
    EXPECT_FALSE(pdv.ClientePossuiPlacas("00000002"));
    EXPECT_TRUE(pdv.ExisteProtocoloPromocaoOperadora("P-77"));
    EXPECT_FALSE(pdv.ExisteProtocoloPromocaoOperadora("P-78"));
    bool possui = false;
    std::string lista;
    // True means that the term is not released: 002 is missing from the customer's list "001;003",
    // while 003 is in it and gives false. The list and the flag that the customer has one come
    // back through the last two arguments.
    EXPECT_TRUE(pdv.VerificaPrazoLiberadoCliente("002", "00000001", possui, lista));
    EXPECT_TRUE(possui);
    EXPECT_EQ(lista, "001;003");
    EXPECT_FALSE(pdv.VerificaPrazoLiberadoCliente("003", "00000001", possui, lista));
    // Starts with a value so that a miss can be seen: coupon 000201 does not exist, and the lookup
    // must empty the variable instead of leaving the previous customer in it.
    std::string cliente = "antes";
    pdv.BuscaClienteEncerra("000200", cliente);
    EXPECT_EQ(cliente, "00000002");
    pdv.BuscaClienteEncerra("000201", cliente);
    EXPECT_EQ(cliente, "");
    // The series comes before the number. The same number under series 11 is another document, so
    // it gives an empty code.
    EXPECT_EQ(pdv.BuscaClienteNFCe("10", "000000009"), "00000001");
    EXPECT_EQ(pdv.BuscaClienteNFCe("11", "000000009"), "");
}

TEST_F(PrimeirosNomes, CustomerByCpfRaisesItsSentenceOnAFailedLookup) {
    // The module is created while the column still has its name, so the failure comes from the
    // lookup and not from loading.
    TDmPdvFisc& pdv = Pdv();
    // A lookup the database refuses (the column gone) keeps the lookup's sentence.
    till.Executa("ALTER TABLE CLIENTE ALTER COLUMN CGCCPF TO CGCCPF_ANTIGO");
    try {
        pdv.BuscaCodigoClientePorCpf("12345678901");
        ADD_FAILURE() << "no failure";
    } catch (const plat::Exception& e) {
        // Only the start of the message is compared; the rest after the line break is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao buscar cliente:\r", 0), 0u) << e.what();
    }
}

// Turns NFC-e on with series 10 through the ini text, which must reach the till at construction.
class PrimeirosNomesNFCe : public PrimeirosNomes {
protected:
    PrimeirosNomesNFCe() : PrimeirosNomes("[NFC-E]\nUSANFCE=1\nSERIE=10\n") {}
};

TEST_F(PrimeirosNomesNFCe, ContingencyPermissionIsStoredAsTheFlag) {
    till.Executa("INSERT INTO PARANFCE (CODEMPRESA, CONTINGENCIA, PERMITECONTINGENCIA) VALUES ('01', 'N', 0)");
    TDmPdvFisc& pdv = Pdv();
    // The stored flag starts at 0, so reading 1 proves that this call wrote it; the call with 0
    // then proves that the permission can be withdrawn again.
    pdv.AtualizaPermiteContingencia(1);
    EXPECT_EQ(Um("SELECT PERMITECONTINGENCIA FROM PARANFCE"), "1");
    pdv.AtualizaPermiteContingencia(0);
    EXPECT_EQ(Um("SELECT PERMITECONTINGENCIA FROM PARANFCE"), "0");
}

} // namespace
