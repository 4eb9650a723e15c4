// A fuel station's till on embedded databases: the seller's open shift and its text, shift
// expenses, nozzles with the litres of the shift, encerrante readings and unsold volumes,
// fuellings recorded, gauged, sold through the scripted front end and returned to pending, and
// the customers' contracts, promotional limits, advance vouchers and due dates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dav-documents/baixa/itembaixarbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/os/sleep.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "support/frentecaixa.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Runs each test against a till that already has a company, an operator who is also a seller, one
// shift kind, three products, two tanks and four nozzles, with the clock held at the business
// date. Tests add shifts and fuellings as raw rows, call the module through Dm(), and read the
// tables back over a connection of their own. The product list, the TItemBaixarBO instance and the
// current company outlive a single till, so they are put back both before and after each test.
// Seller 000003, machine 001 and 20/05/2026 must agree between the objects and the rows, or the
// shift lookups find nothing.
class Posto : public ::testing::Test {
protected:
    // 20/05/2026 10:00:00, the device's business date.
    Posto() : relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0)) {}

    // The order matters: the global state is emptied first, then the parameter rows are seeded,
    // because the UPDATEs that follow change nothing on an empty table. Tanks come after products
    // and nozzles after tanks, following the codes they refer to.
    void SetUp() override {
        TItemBaixarBO::ResetInstance();
        ColProdutos().Clear();
        till.SemeiaParametros();
        // Group 000001 is the fuel group. Products 000100 and 000200 belong to it and 000300 does
        // not.
        till.Executa("UPDATE PARAMECF SET USAPOSTO = 'S', GRUPOCOMBUSTIVEL = '000001'");
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'POSTO', 'SP')");
        till.Executa("UPDATE PARAFAT SET CLIENTEAV = '000001'");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        // Ownership of the company passes to the global holder, so the local pointer is empty
        // after this line. TearDown releases it by storing null.
        DefineEmpresaPdv(std::move(empresa));
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "FRENTISTA";
        // This code ties the operator to the VENDEND row and to the default seller in Turno(). If
        // one of the three changes, the others must follow.
        operador->CodVendedor = "000003";
        till.Controle->operador = operador;
        // The date is kept as dd/mm/yyyy text here, while the rows use the dotted 20.05.2026 form.
        // Both must name the same day as the frozen clock.
        till.Dispositivo->DataMovimento = "20/05/2026";
        till.Dispositivo->Caixa = "001";
        till.Executa("INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('000003', 'JOAO FRENTISTA')");
        till.Executa("INSERT INTO TURNOS (CODTURNO, DESCRICAO) VALUES ('01', 'MANHA')");
        // Gasoline and diesel in tanks 01 and 02; nozzle 03 inactive, nozzle 04 without the flag.
        Produto("000100", "GASOLINA COMUM", "000001");
        Produto("000200", "DIESEL S10", "000001");
        Produto("000300", "OLEO 1L", "000002");
        till.Executa("INSERT INTO TANQUES (CODEMPRESA, CODTANQUE, DESCRICAO, CODPROD) VALUES ('01', '01', 'TANQUE 1', "
                     "'000100')");
        till.Executa("INSERT INTO TANQUES (CODEMPRESA, CODTANQUE, DESCRICAO, CODPROD) VALUES ('01', '02', 'TANQUE 2', "
                     "'000200')");
        Bico("BIC01", "01", "'S'", 1000);
        Bico("BIC02", "01", "'S'", 2000);
        Bico("BIC03", "02", "'N'", 3000);
        Bico("BIC04", "02", "NULL", 4000);
    }
    // Encerramento is a plain pointer to an object owned by the test body, which is already
    // destroyed when this runs. Clearing it here covers a test that left early, before its own
    // last line could detach it.
    void TearDown() override {
        if (till.Dispositivo) till.Dispositivo->Encerramento = nullptr;
        ColProdutos().Clear();
        TItemBaixarBO::ResetInstance();
        DefineEmpresaPdv(nullptr);
    }

    // The price of 6 differs on purpose from the 6.5 that Bico() gives every nozzle, so an
    // expected 6.5 can only have come from the nozzle. The values are pasted into the SQL
    // unescaped and must not contain an apostrophe.
    void Produto(const std::string& cod, const std::string& descricao, const std::string& grupo) {
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE, CODGRUPO) "
                     "VALUES ('" + cod + "', '" + descricao + "', 'S', 'R', 6, 'LT', 2, '" + grupo + "')");
    }
    // The active flag is a piece of SQL with its own quotes, which lets a caller pass NULL as well
    // as 'S' or 'N'. The opening reading is cut to a whole number before it is written.
    void Bico(const std::string& cod, const std::string& tanque, const std::string& ativo, double inicial) {
        till.Executa("INSERT INTO BOMBAS (CODBICO, CODEMPRESA, CODTANQUE, DESCRICAO, ATIVO, ENCERRANTEINI, PRECOVENDA, "
                     "VIRABOMBA) VALUES ('" + cod + "', '01', '" + tanque + "', 'BICO " + cod + "', " + ativo + ", " +
                     std::to_string(static_cast<int>(inicial)) + ", 6.5, 1000000)");
    }
    // A fuelling of 20/05/2026.
    void Abastecimento(const std::string& bico, const std::string& hora, const std::string& litros,
                       const std::string& emitido = "NULL", const std::string& extra = "", const std::string& valores = "") {
        // extra and valores extend the column list and the value list, so each must start with a
        // comma and name its items in the same order. emitido is raw SQL, quotes included.
        // REMANESCENTE is fixed at 'N', so a test that needs another value updates the row
        // afterwards.
        till.Executa("INSERT INTO MVABAST (DATA, HORA, CODBICO, LITRAGEM, CODPROD, CODGRADE, EMITIDO, REMANESCENTE" +
                     extra + ") VALUES ('20.05.2026', '" + hora + "', '" + bico + "', " + litros + ", '000100', "
                     "'0000', " + emitido + ", 'N'" + valores + ")");
    }
    // Opening and closing share one date, so a shift built here cannot cross midnight. The shift
    // code is fixed at 01, and the control number is what tells one shift from another.
    void Turno(const std::string& controle, const std::string& abertura, const std::string& termino,
               const std::string& status = "A", const std::string& vendedor = "000003") {
        till.Executa("INSERT INTO MVTURNO (CONTROLE, CODEMPRESA, CODTURNO, CODVENDEDOR, DTMOVIMENTO, HRABERTURA, "
                     "DTTERMINO, HRTERMINO, STATUS) VALUES ('" + controle + "', '01', '01', '" + vendedor +
                     "', '20.05.2026', '" + abertura + "', '20.05.2026', '" + termino + "', '" + status + "')");
    }

    // The query lives in an inner block so that it is destroyed before its connection is closed.
    // Nulls come back as "<null>", which keeps them apart from an empty string, and numbers come
    // back as text with a decimal comma, such as "12,5".
    std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
        auto c = till.Banco().Connect();
        std::vector<std::vector<std::string>> linhas;
        {
            plat::db::Query q(*c);
            q.SetSQL(sql);
            q.Open();
            for (; !q.Eof(); q.Next()) {
                std::vector<std::string> l;
                for (int i = 0; i < q.FieldCount(); ++i)
                    l.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
                linhas.push_back(l);
            }
        }
        c->Close();
        return linhas;
    }
    std::vector<std::string> Linha(const std::string& sql) {
        auto l = Linhas(sql);
        return l.empty() ? std::vector<std::string>{} : l[0];
    }
    // "<nada>" means that no row matched, while "<null>" means that a row matched and its column
    // was null.
    std::string Um(const std::string& sql) {
        auto l = Linhas(sql);
        return l.empty() ? std::string("<nada>") : l[0][0];
    }

    // The module is created on first use, and creating it loads the parameters. A test that
    // changes till.Params must therefore call this first, or its change would be overwritten.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }

    // Declared before the till, so time is already frozen when the till is built and stays frozen
    // until the till is gone.
    plat::ScopedClock relogio;
    TTillFixture till;
    plat::ScopedRecordingSleeper pausas;
    std::shared_ptr<TOperador> operador;
};

// ---- Shifts ----------------------------------------------------------------------------------

TEST_F(Posto, OpenShiftIsFoundByTheMomentBothEndsIncludedAndNeverWithStatusS) {
    // An empty codigo means that no shift may be found, and the control number is then expected to
    // be empty too.
    struct Caso {
        std::string abertura, termino, status, codigo;
    };
    const Caso casos[] = {
        {"06:00:00", "14:00:00", "A", "01"},  // inside
        {"06:00:00", "10:00:00", "A", "01"},  // closes exactly now
        {"10:00:00", "14:00:00", "A", "01"},  // opens exactly now
        {"06:00:00", "14:00:00", "S", ""},    // closed shift, moment inside
        {"10:00:01", "14:00:00", "A", ""},    // opens a second later
        {"06:00:00", "09:59:59", "A", ""},    // closed a second before
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.abertura + "-" + c.termino + " " + c.status);
        // The previous case's shift has to go, since one that still covers 10:00:00 would answer
        // for the next case.
        till.Executa("DELETE FROM MVTURNO");
        // Each case gets a new control number, C1 to C6, so an answer left over from an earlier
        // case would not match.
        Turno("C" + std::to_string(++n), c.abertura, c.termino, c.status);
        // With true the answer is the bare shift code. With false it is the fixed-width text that
        // the next test cuts into pieces.
        EXPECT_EQ(Dm().BuscaTurnoVendedor("000003", true), c.codigo);
        EXPECT_EQ(Dm().ControleTurnoVendedor(), c.codigo.empty() ? "" : "C" + std::to_string(n));
    }
}

// The text is a fixed-width record: 40 for the name, 2 for the code, 20 for the description, 15
// for the control number, 8 for each time and 10 for the date, which makes 103. The 45-letter name
// must be cut to 40, and the description used here fills its 20 exactly, so a field of the wrong
// width would shift everything after it.
TEST_F(Posto, ShiftTextKeepsEveryReaderPositionForLongNames) {
    till.Executa("UPDATE VENDEND SET NOME = '" + std::string(45, 'N') + "' WHERE CODVENDEDOR = '000003'");
    till.Executa("UPDATE TURNOS SET DESCRICAO = 'TURNO DA MANHA LONGO' WHERE CODTURNO = '01'");
    Turno("000000000000042", "06:00:00", "14:00:00");
    const std::string t = Dm().BuscaTurnoVendedor("000003", false);
    // The length is asserted first because substr throws when it starts beyond the end of the
    // string.
    ASSERT_EQ(t.size(), 103u);
    EXPECT_EQ(t.substr(0, 40), std::string(40, 'N'));
    EXPECT_EQ(t.substr(40, 2), "01");
    EXPECT_EQ(t.substr(62, 15), "000000000000042");
    EXPECT_EQ(t.substr(77, 8), "06:00:00");
    EXPECT_EQ(t.substr(85, 8), "14:00:00");
    EXPECT_EQ(t.substr(93, 10), "20/05/2026");
    // A seller without an open shift gets an empty string, not a record padded with blanks.
    EXPECT_EQ(Dm().BuscaTurnoVendedor("000099", false), "");
}

TEST_F(Posto, ShiftExpenseCarriesTheShiftAndSmallRegistersFilter) {
    Turno("CTRL1", "06:00:00", "14:00:00");
    till.Executa("INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('1010101', 'LANCHE', 'D')");
    till.Executa("INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('1010102', 'AGUA', 'D')");
    till.Executa("INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('101010', 'SEIS', 'D')");
    till.Executa("INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('10101011', 'OITO', 'D')");
    till.Executa("INSERT INTO PCONTAS (CONTACX, DESCRICAO, DC) VALUES ('2010101', 'CREDITO', 'C')");
    // Two of the five accounts qualify: debit accounts whose code has seven characters. 101010 has
    // six, 10101011 has eight and 2010101 is a credit. The list is sorted by description, so AGUA
    // comes before LANCHE although its code is higher.
    auto contas = Dm().ListaContasCaixaDebito();
    ASSERT_TRUE(contas);
    ASSERT_EQ(contas->Count(), 2);
    EXPECT_EQ(contas->GetItem(0)->Descricao, "AGUA");
    EXPECT_EQ(contas->GetItem(1)->ContaCx, "1010101");
    // An empty table gives null here, not an empty list, so a caller has to test the pointer
    // before counting.
    EXPECT_EQ(Dm().ListaHistoricosPadrao(), nullptr);

    // The expense is written inside transaction 1, which the caller opens and confirms. Linhas()
    // reads over another connection and sees the row only after the commit.
    Dm().IniciaTransacao(1);
    // The last two amounts are the change given in cheque and then the cash: 2 + 10.5 = 12.5. The
    // SELECT below reads them back the other way round, cash first.
    EXPECT_TRUE(Dm().GravaLancamentoDespesa("20/05/2026", "1010101", "LANCHE DO TURNO", 12.5, 2, 10.5));
    Dm().ConfirmaTransacao(1);
    auto l = Linhas("SELECT CODEMPRESA, CONTROLE, CODVENDEDOR, CHAR_LENGTH(NUMORD), CONTACX, CODFORMA, MAQUINA, VALOR, "
                    "CODTURNO, VLRDINHEIRO, VLRCHTROCO FROM MVLANCDESP");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], (std::vector<std::string>{"01", "CTRL1", "000003", "12", "1010101", "", "001", "12,5", "01", "10,5",
                                              "2"}));
}

// ---- Nozzles and encerrantes -----------------------------------------------------------------

TEST_F(Posto, ShiftNozzlesSumTheShiftsFuellingsAndGaugings) {
    // The shift ends exactly at the frozen time, so it still counts as open, and a fuelling one
    // second later falls outside it.
    Turno("CTRL1", "06:00:00", "10:00:00");
    Abastecimento("BIC01", "06:00:00", "10");               // at the opening
    Abastecimento("BIC01", "10:00:00", "5");                // at the closing
    Abastecimento("BIC01", "10:00:01", "100");              // after the shift
    Abastecimento("BIC01", "08:00:00", "7", "NULL", "", "");
    // The row is picked by its litres, which no other row shares. Once marked 'S' its 7 litres
    // stay out of the shift; if they counted, the closing reading would be 1025 instead of 1018.
    till.Executa("UPDATE MVABAST SET REMANESCENTE = 'S' WHERE LITRAGEM = 7");
    // A gauging carries its own date and time beside those of the fuelling. Its 3 litres are added
    // to the closing reading, because they went through the pump, and are also reported separately
    // in Afericao.
    Abastecimento("BIC01", "09:00:00", "3", "'A'", ", DATAAFERICAO, HORAAFERICAO", ", '20.05.2026', '09:30:00'");
    auto bicos = Dm().BuscaTanquesTurno();
    ASSERT_TRUE(bicos);
    std::vector<std::string> codigos;
    for (int i = 0; i < bicos->Count(); ++i) codigos.push_back(bicos->GetItem(i)->CodBico);
    // BIC03 is left out by its 'N', while BIC04 with a null flag is listed, so null counts as
    // active.
    EXPECT_EQ(codigos, (std::vector<std::string>{"BIC04", "BIC02", "BIC01"}));  // by number, descending
    // GetItem gives a pointer to an object held by the list, so bicos must stay alive while b1 and
    // b2 are in use.
    TBico* b1 = bicos->GetItem(2);
    EXPECT_DOUBLE_EQ(b1->EncerranteInicial, 1000);
    EXPECT_DOUBLE_EQ(b1->EncerranteFinal, 1018);  // 10 + 5 + the gauging's 3
    EXPECT_DOUBLE_EQ(b1->Afericao, 3);
    EXPECT_EQ(b1->DescricaoTanque, "TANQUE 1");
    EXPECT_EQ(b1->DescricaoProduto, "GASOLINA COMUM");
    TBico* b2 = bicos->GetItem(1);
    // A nozzle with nothing pumped in the shift closes at the reading it opened with.
    EXPECT_DOUBLE_EQ(b2->EncerranteFinal, b2->EncerranteInicial);
    EXPECT_DOUBLE_EQ(b2->Afericao, 0);

    // The lookup takes the nozzle's number and gives back its full code. It finds BIC03 although
    // that nozzle is inactive, and an unknown number gives an empty string.
    EXPECT_EQ(Dm().BuscaCodigoBico("03"), "BIC03");
    EXPECT_EQ(Dm().BuscaCodigoBico("09"), "");
    auto bico = Dm().BuscaBico("BIC03");
    ASSERT_TRUE(bico);
    EXPECT_EQ(bico->Ativo, "N");
    EXPECT_EQ(Dm().BuscaBico("XXX"), nullptr);
}

// No MVTURNO row is inserted, so the seller has no shift. This routine throws in that case, where
// BuscaTurnoVendedor gives an empty string.
TEST_F(Posto, WithoutAnOpenShiftTheShiftNozzlesRaise) { EXPECT_ANY_THROW(Dm().BuscaTanquesTurno()); }

TEST_F(Posto, PendingEncerrantesAndUnsoldVolumes) {
    struct Caso {
        std::string inicial;
        double esperado;
    };
    // The opening reading of the pending fuelling is what comes back, not the nozzle's own 1000. A
    // trace of 0.004 is reported as 0, while 0.01 is kept.
    for (const Caso& c : {Caso{"0.004", 0}, Caso{"0.01", 0.01}, Caso{"150", 150}}) {
        till.Executa("DELETE FROM MVABAST");
        Abastecimento("BIC01", "08:00:00", "1", "NULL", ", ENCERRANTEINICIAL, ENCERRANTEFINAL", ", " + c.inicial + ", 200");
        auto l = Dm().BuscaEncerrantesPendentes();
        ASSERT_TRUE(l);
        EXPECT_DOUBLE_EQ(l->GetItem(0)->EncerranteInicial, c.esperado);
    }

    // Unsold: pumped (highest closing less lowest opening of the day) less what the coupons sold.
    till.Executa("DELETE FROM MVABAST");
    // With no fuellings on the day the answer is null, not an empty list.
    EXPECT_EQ(Dm().BuscaVolumesNaoVendidos(), nullptr);
    // A sold quantity needs both the coupon header and its item, joined by the coupon number, so
    // each call must be given a number not used before.
    auto venda = [&](const std::string& bico, const std::string& cupom, const std::string& qtd) {
        till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DT_MOVIMENTO, MAQUINA) VALUES ('01', '0003', '" +
                     cupom + "', '20.05.2026', '001')");
        till.Executa("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, QUANTIDADE, CODBICO) VALUES "
                     "('01', '0003', '" + cupom + "', '001', '000100', '0000', " + qtd + ", '" + bico + "')");
    };
    // These two nozzles sit on either side of the tolerance. BIC01 pumped 10.009 and sold 10, so
    // 0.009 is left and it is not listed. BIC02 has 0.011 left and is listed.
    Abastecimento("BIC01", "08:00:00", "10", "'S'", ", ENCERRANTEINICIAL, ENCERRANTEFINAL", ", 100, 110.009");
    venda("BIC01", "000001", "10");
    Abastecimento("BIC02", "08:00:00", "10", "'S'", ", ENCERRANTEINICIAL, ENCERRANTEFINAL", ", 100, 110.011");
    venda("BIC02", "000002", "10");
    auto naoVendidos = Dm().BuscaVolumesNaoVendidos();
    ASSERT_TRUE(naoVendidos);
    ASSERT_EQ(naoVendidos->Count(), 1);
    EXPECT_EQ(naoVendidos->GetItem(0)->CodBico, "BIC02");
    // 110.011 - 100 - 10 is not exact in binary floating point, hence the small margin instead of
    // an exact comparison.
    EXPECT_NEAR(naoVendidos->GetItem(0)->Litragem, 0.011, 1e-9);
    EXPECT_DOUBLE_EQ(naoVendidos->GetItem(0)->PrecoUnit, 6.5);
}

TEST_F(Posto, DayEncerrantesListEveryNozzleOfTheCompany) {
    Abastecimento("BIC01", "08:00:00", "10", "'S'", ", ENCERRANTEINICIAL, ENCERRANTEFINAL, SEQUENCIA",
                  ", 100, 110, 1");
    Abastecimento("BIC01", "09:00:00", "5", "'S'", ", ENCERRANTEINICIAL, ENCERRANTEFINAL, SEQUENCIA",
                  ", 110, 115, 2");
    // All four nozzles appear, even the inactive BIC03 and those with no fuelling. BIC01 runs from
    // its first opening of 100 to its last closing of 115, which gives 15, the sum of the 10 and
    // the 5 pumped.
    auto l = Dm().BuscaEncerrantesDia(plat::EncodeDate(2026, 5, 20));
    ASSERT_TRUE(l);
    ASSERT_EQ(l->Count(), 4);
    EXPECT_EQ(l->GetItem(0)->CodBico, "BIC01");
    EXPECT_DOUBLE_EQ(l->GetItem(0)->EncerranteInicial, 100);
    EXPECT_DOUBLE_EQ(l->GetItem(0)->EncerranteFinal, 115);
    EXPECT_DOUBLE_EQ(l->GetItem(0)->VolumeBomba, 15);
    EXPECT_DOUBLE_EQ(l->GetItem(1)->VolumeBomba, 0);
}

// ---- Fuellings -------------------------------------------------------------------------------

TEST_F(Posto, RecordedFuellingFillsTheGaugingOnlyWhenGauged) {
    Turno("CTRL1", "06:00:00", "14:00:00");
    // The stored fuel text is the product code, " - " and the name, cut to 30 characters: 9 for
    // the code and separator leave 21 for the name, which ends at "ADITIV".
    EXPECT_TRUE(Dm().GravaAbastecimento("20/05/2026", "08:00:00", "BIC01", "GASOLINA COMUM ADITIVADA PREMIUM",
                                        "000100", "0000", "N", "", 10, 65, 6.5, 0));
    // Status "A" records a gauging. Its date and time come from the clock, 10:00:00 and not the
    // fuelling's 08:05:00, and its user from the logged operator.
    EXPECT_TRUE(Dm().GravaAbastecimento("20/05/2026", "08:05:00", "BIC01", "GASOLINA", "000100", "0000", "A", "", 2,
                                        13, 6.5, 0));
    auto l = Linhas("SELECT HORA, COMBUSTIVEL, EMITIDO, DATAAFERICAO, HORAAFERICAO, USUARIOAFERICAO, CONTROLE, ID FROM "
                    "MVABAST ORDER BY HORA");
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0][1], "000100 - GASOLINA COMUM ADITIV");
    EXPECT_EQ(l[0][1].size(), 30u);
    EXPECT_EQ(l[0][2], "N");
    EXPECT_EQ(l[0][3], "<null>");
    EXPECT_EQ(l[0][4], "<null>");
    EXPECT_EQ(l[0][5], "<null>");
    EXPECT_EQ(l[0][6], "CTRL1");
    EXPECT_EQ(l[1][2], "A");
    EXPECT_EQ(l[1][3], "20/05/2026");
    EXPECT_EQ(l[1][4], "10:00:00");
    EXPECT_EQ(l[1][5], "FRENTISTA");
    EXPECT_NE(l[0][7], l[1][7]);

    // An empty nozzle code asks for every nozzle. Only the first fuelling is pending, since the
    // gauged one has already been dealt with.
    auto pendentes = Dm().BuscaAbastecimentosPendentes("");
    ASSERT_TRUE(pendentes);
    ASSERT_EQ(pendentes->Count(), 1);
    EXPECT_EQ(pendentes->GetItem(0)->CodTanque, "01");
    EXPECT_EQ(pendentes->GetItem(0)->UnidadeSaida, "LT");
    // Gauging a pending fuelling finds it by time, nozzle and date, and takes it off the pending
    // list. That list was its last entry, so the next search gives null.
    EXPECT_TRUE(Dm().GravaAfericao("08:00:00", "BIC01", plat::EncodeDate(2026, 5, 20)));
    EXPECT_EQ(Dm().BuscaAbastecimentosPendentes("BIC01"), nullptr);
}

TEST_F(Posto, AFuellingIsMarkedSoldOnceAndOnlyForTheFuelGroup) {
    Abastecimento("BIC01", "08:00:00", "10");
    classProduto::TProduto p;
    // Nozzle, date and time together identify the fuelling, so the product must carry the same
    // three values as the row.
    p.CodProd = "000100";
    p.CodBico = "BIC01";
    p.DataAbastecimento = plat::EncodeDate(2026, 5, 20);
    p.HoraAbastecimento = "08:00:00";

    p.CodGrupo = "000002";
    // A product outside the fuel group is turned down with false and the row is left as it was,
    // its status still null.
    EXPECT_FALSE(Dm().MarcaAbastecimentoEmitido(&p));
    EXPECT_EQ(Um("SELECT COALESCE(EMITIDO, '-') FROM MVABAST"), "-");

    p.CodGrupo = "000001";
    till.Dispositivo->ContadorCoo = 41;
    struct Caso {
        bool aberto;
        std::string cupom;
    };
    // With a coupon open, the fuelling takes the current counter, 41. With none open it takes the
    // number that the next coupon will get, 42. Both are zero-filled to six digits.
    for (const Caso& c : {Caso{true, "000041"}, Caso{false, "000042"}}) {
        // The row must be unsold again before each case, because marking a sold fuelling throws,
        // as the last step of this test shows.
        till.Executa("UPDATE MVABAST SET EMITIDO = 'N'");
        till.Controle->setCupomAberto(c.aberto);
        EXPECT_TRUE(Dm().MarcaAbastecimentoEmitido(&p));
        EXPECT_EQ(Linha("SELECT EMITIDO, PDV, CUPOM FROM MVABAST"),
                  (std::vector<std::string>{"S", "0003", c.cupom}));
    }
    // A second till selling the same fuelling is refused.
    try {
        Dm().MarcaAbastecimentoEmitido(&p);
        FAIL() << "sold twice";
    } catch (const plat::Exception& e) {
        // rfind with start 0 can match only at the beginning, so this checks the prefix and lets
        // the rest of the message vary.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao tentar excluir o abastecimento vendido: ", 0), 0u) << e.what();
    }
}

TEST_F(Posto, FuelItemSoldThroughTheFrontEndIsMarkedAndReturnedToPending) {
    auto enc = std::make_unique<TEncerramento>();
    enc->TipoOperacao = std::make_unique<TTipoOperacao>();
    // The device gets a plain pointer while enc keeps ownership. The pointer is cleared on the
    // last line of the test, before enc is destroyed.
    till.Dispositivo->Encerramento = enc.get();
    // The coupon's text and the counter must name the same number: the sold item is later looked
    // up under 000050, and the fuelling is marked with that coupon too.
    till.Dispositivo->NumeroCupom = "000050";
    till.Dispositivo->ContadorCoo = 50;
    till.Controle->setCupomAberto(true);
    // The front end records the item at the fuelling's moment (the clock's).
    Abastecimento("BIC01", "10:00:00", "10");
    mvtest::TFrenteCaixaRoteiro frente(Dm(), *till.Controle, *till.Dispositivo);
    // The callback completes the product with its nozzle and the fuelling's moment. The time must
    // equal that of the row inserted above, or the fuelling could not be found when it is marked.
    frente.VendeItem("000100", 10, [](classProduto::TProduto& p) {
        p.CodBico = "BIC01";
        p.DataAbastecimento = plat::EncodeDate(2026, 5, 20);
        p.HoraAbastecimento = "10:00:00";
        p.LitragemBomba = 10;
    });
    classProduto::TProduto* item = ColProdutos().GetItem(0);
    Dm().IniciaTransacao(1);
    EXPECT_TRUE(Dm().MarcaAbastecimentoEmitido(item));
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Linha("SELECT EMITIDO, PDV, CUPOM FROM MVABAST"), (std::vector<std::string>{"S", "0003", "000050"}));
    EXPECT_EQ(Um("SELECT CODBICO FROM VENDPDV WHERE CUPOM = '000050'"), "BIC01");

    // The whole sale goes back; the item's fuelling is found by its nozzle, date and time.
    till.Controle->marcadorAbastecimento = 1;
    // Going back to pending writes 'N' in the status, and the marker returns to 0.
    Dm().VoltaAbastecimentosPendentes();
    EXPECT_EQ(Um("SELECT EMITIDO FROM MVABAST"), "N");
    EXPECT_EQ(till.Controle->marcadorAbastecimento, 0);
    // No fuelling matches this nozzle and item, and the answer is a plain false, with no
    // exception.
    EXPECT_FALSE(Dm().VoltaAbastecimentoItemPendente("000050", "03", "002", "10:00:00"));
    till.Dispositivo->Encerramento = nullptr;
}

TEST_F(Posto, DeletingStopsAtTheFirstFailureLeavingTheRest) {
    Abastecimento("BIC01", "08:00:00", "1");
    Abastecimento("BIC01", "09:00:00", "2");
    Abastecimento("BIC01", "10:00:00", "3");
    till.Executa("CREATE EXCEPTION E_TRAVADO 'abastecimento travado'");
    // The trigger makes the database itself refuse to delete the 09:00 row, which produces a
    // failure in the middle of the list.
    till.Executa("CREATE TRIGGER MVABAST_TRAVA FOR MVABAST BEFORE DELETE AS BEGIN IF (OLD.HORA = '09:00:00') THEN "
                 "EXCEPTION E_TRAVADO; END");
    auto lista = Dm().BuscaAbastecimentosPendentes("");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 3);
    // The pending list comes newest first, so it is copied backwards to put 08:00 ahead of the
    // locked 09:00. Only date, time and nozzle are copied, which is enough for the deletion to
    // find each row.
    TColAbastecimento ordem;  // 08, 09, 10
    for (int i = lista->Count() - 1; i >= 0; --i) {
        auto a = std::make_unique<TAbastecimento>();
        a->Data = lista->GetItem(i)->Data;
        a->Hora = lista->GetItem(i)->Hora;
        a->CodBico = lista->GetItem(i)->CodBico;
        ordem.Add(std::move(a));
    }
    // The deletion of 08:00 stands although the next one fails, and 10:00 is not attempted. The
    // failure reaches the caller as false plus one message on screen, not as an exception.
    EXPECT_FALSE(Dm().ExcluiAbastecimentos(&ordem));
    EXPECT_EQ(Linhas("SELECT HORA FROM MVABAST ORDER BY HORA"),
              (std::vector<std::vector<std::string>>{{"09:00:00"}, {"10:00:00"}}));
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_EQ(till.Mensagens->shown[0].text.rfind("Erro ao tentar deletar o abastecimento vendido Registros. ", 0), 0u);
}

// ---- Contracts, promotions, vouchers ---------------------------------------------------------

TEST_F(Posto, PromotionLimitsHoldTogether) {
    struct Caso {
        // A maximum of 0 means no limit of that kind. When valor is 0 and there is a promotional
        // price, the amount is worked out from the quantity and that price.
        double preco, quantMax, valorMax, quantidade, valor;
        bool esperado;
    };
    // The limits themselves are allowed: 100 litres at 5 make exactly 500 and pass. With a ceiling
    // of 400 the same 500 is refused, although no quantity limit is set. In the fifth case 60
    // exceeds 50, whatever the amount.
    const Caso casos[] = {
        {0, 50, 0, 60, 0, false},   {0, 50, 0, 50, 0, true},     {0, 0, 500, 10, 501, false},
        {0, 0, 500, 10, 500, true}, {5, 50, 500, 60, 0, false},  {5, 100, 500, 100, 0, true},
        {5, 0, 400, 100, 0, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.quantMax) + "/" + std::to_string(c.valorMax));
        till.Executa("DELETE FROM CLIENTEPROM");
        till.Executa("INSERT INTO CLIENTEPROM (CODCLIENTE, CODPROD, CODGRADE, PRECOPROM, QUANTMAX, VALORMAX) VALUES "
                     "('00000010', '000100', '0000', " + std::to_string(c.preco) + ", " + std::to_string(c.quantMax) +
                     ", " + std::to_string(c.valorMax) + ")");
        EXPECT_EQ(Dm().VerificaLimitePromocao("00000010", "000100", c.quantidade, c.valor), c.esperado);
    }
    // A product with no promotion row for the customer has no limit, so even 1000 litres pass.
    EXPECT_TRUE(Dm().VerificaLimitePromocao("00000010", "000999", 1000, 1000));
    EXPECT_TRUE(Dm().VerificaPromocaoCombustivel("00000010", "000100"));
    till.Executa("INSERT INTO CLIENTEPROM (CODCLIENTE, CODPROD, CODGRADE, PRECOPROM) VALUES ('00000010', '000300', "
                 "'0001', 9)");
    EXPECT_FALSE(Dm().VerificaPromocaoCombustivel("00000010", "000300"));
    // The row for 000300 is of grade 0001. This routine does not see it and gives 0, while
    // BuscaPrecoPromCliente finds it and gives 9.
    EXPECT_DOUBLE_EQ(Dm().BuscaPrecoPromClienteGrade("00000010", "000300"), 0);
    EXPECT_DOUBLE_EQ(Dm().BuscaPrecoPromCliente("00000010", "000300"), 9);
}

TEST_F(Posto, DueDatesByClosingDay) {
    // Takes the day before the month, the way the dates are read in the table, and swaps them for
    // EncodeDate.
    auto d = [](int dia, int mes) { return plat::EncodeDate(2026, mes, dia); };
    struct Caso {
        const char* regra;
        int dia;
        plat::TDateTime data, esperado;
    };
    // The fortnightly rule closes on the given day and 15 days later: with 10, the 5th goes to the
    // 10th, the 20th to the 25th and the 28th to the 10th of June. The monthly rule keeps a date
    // that falls on the closing day and otherwise moves to the next month. A closing day the month
    // does not have becomes its last day, so 31 gives 30 April and 30 gives 28 February.
    const Caso casos[] = {
        {"Q", 10, d(5, 5), d(10, 5)},  {"Q", 10, d(20, 5), d(25, 5)}, {"Q", 10, d(28, 5), d(10, 6)},
        {"M", 10, d(10, 5), d(10, 5)}, {"M", 10, d(11, 5), d(10, 6)}, {"M", 31, d(31, 1), d(31, 1)},
        {"M", 31, d(20, 1), d(31, 1)}, {"Q", 31, d(5, 4), d(30, 4)},  {"M", 30, d(31, 1), d(28, 2)},
        {"M", 10, d(15, 12), plat::EncodeDate(2027, 1, 10)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.regra) + " " + plat::DateToStr(c.data));
        const plat::TDateTime r = c.regra[0] == 'Q' ? Dm().CalculaVencimentoQuinzenal(c.dia, 0, c.data)
                                                    : Dm().CalculaVencimentoMensal(c.dia, 0, c.data);
        // Dates are compared as text so that a failure prints readable days instead of raw
        // numbers.
        EXPECT_EQ(plat::DateToStr(r), plat::DateToStr(c.esperado));
    }
    // 20/05/2026 is a Wednesday; Friday is 6.
    EXPECT_EQ(plat::DateToStr(Dm().CalculaVencimentoSemanal(6, 0, d(20, 5))), "22/05/2026");
    // 23/05/2026 is a Saturday, one day past the Friday, so the due date moves six days on to the
    // next one.
    EXPECT_EQ(plat::DateToStr(Dm().CalculaVencimentoSemanal(6, 0, d(23, 5))), "29/05/2026");
}

TEST_F(Posto, AdvanceVoucherNumbersAndItsReceivable) {
    Turno("CTRL1", "06:00:00", "14:00:00");
    Dm();  // the module loads the parameters first
    till.Params->OpEntDocRec = "007";
    till.Params->EmpresaReceber = "01";
    till.Dispositivo->ContadorCoo = 77;
    till.Dispositivo->NumeroCupom = "000077";
    EXPECT_TRUE(Dm().GravaValeAdiantamento("00000010", 50));
    // This row puts a gap in the numbering: the next voucher is 42, the highest number plus one,
    // and not 2. It has no VALOR, which is how the SELECT below leaves it out.
    till.Executa("INSERT INTO MVLANCVALE (CODDOCTO) VALUES ('00000041')");
    EXPECT_TRUE(Dm().GravaValeAdiantamento("00000010", 60));
    EXPECT_EQ(Linhas("SELECT CODDOCTO, CONTROLE, CODTURNO, CODVENDEDOR, MAQUINA FROM MVLANCVALE WHERE VALOR IS NOT NULL "
                     "ORDER BY CODDOCTO"),
              (std::vector<std::vector<std::string>>{{"00000001", "CTRL1", "01", "000003", "001"},
                                                     {"00000042", "CTRL1", "01", "000003", "001"}}));

    const plat::TDateTime emissao = plat::EncodeDate(2026, 5, 20);
    // This customer has no CLIENTEAUT row and so no payment term, and the receivable falls due on
    // the day of issue.
    EXPECT_TRUE(Dm().GeraReceberVale("00000010", "VALE", 50, emissao));
    till.Executa("INSERT INTO CONDPAG (CODPRAZO, PRAZO1) VALUES ('030', 30)");
    // The term 030 has a single period of 30 days, so an issue on 20/05/2026 falls due on
    // 19/06/2026.
    till.Executa("INSERT INTO CLIENTEAUT (CODCLIENTE, CODPRAZO, USAVALE, LIMITEVALE) VALUES ('00000020', '030', 'S', "
                 "300)");
    // Moving the counter gives the second receivable its own number: 03780101 was made at 77 and
    // 03790101 is made at 78. NumeroCupom does not change, so both still point to coupon 000077.
    till.Dispositivo->ContadorCoo = 78;
    EXPECT_TRUE(Dm().GeraReceberVale("00000020", "VALE", 70, emissao));
    EXPECT_EQ(Linhas("SELECT CODCLIENTE, TIPODOCTO, CODDOCTO, DT_VENCIMENTO, NUMDOCORIG, CODOPER, SITUACAO FROM "
                     "DOCUREC ORDER BY CODCLIENTE"),
              (std::vector<std::vector<std::string>>{
                  {"00000010", "AV", "03780101", "20/05/2026", "5603000077", "007", "1"},
                  {"00000020", "AV", "03790101", "19/06/2026", "5603000077", "007", "1"}}));
    EXPECT_TRUE(Dm().ClienteUsaVale("00000020"));
    EXPECT_DOUBLE_EQ(Dm().BuscaLimiteVale("00000020"), 300);
    EXPECT_FALSE(Dm().ClienteUsaVale("00000010"));
}

TEST_F(Posto, VoucherCustomersAreActiveAndNotBlocked) {
    // The flags are SQL fragments, so a real null and an empty string can both be tried. Either
    // one counts as active and not blocked; only an explicit 'N' in ATIVO or 'S' in CLIBLOQUEADO
    // drops a customer.
    const char* clientes[][3] = {{"00000001", "'S'", "'N'"}, {"00000002", "NULL", "NULL"}, {"00000003", "'N'", "'N'"},
                                 {"00000004", "'S'", "'S'"}, {"00000005", "''", "''"}};
    for (auto& c : clientes)
        till.Executa(std::string("INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CLIBLOQUEADO) VALUES ('") + c[0] +
                     "', 'C" + c[0] + "', " + c[1] + ", " + c[2] + ")");
    TDBLookupControl lookup;
    ASSERT_TRUE(Dm().ListaClientesVale(&lookup, true));
    ASSERT_TRUE(lookup.ListSource);
    plat::db::TDataSet* ds = lookup.ListSource->DataSet();
    std::vector<std::string> codigos;
    for (ds->First(); !ds->Eof(); ds->Next()) codigos.push_back(ds->FieldByName("CODCLIENTE").AsString());
    EXPECT_EQ(codigos, (std::vector<std::string>{"00000001", "00000002", "00000005"}));
    // The key field is compared with its letter case, so the lower-case spelling is part of what
    // is checked.
    EXPECT_EQ(lookup.KeyField, "codcliente");
}

} // namespace
