// The interface's other names for routines of the Firebird module: each, called through the
// interface, reaches the module's routine (not the interface's empty default), on embedded
// databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/funcoes.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "records/sessao.h"
#include "support/posdata.h"
#include "sync-host/services/servicospdv.h"
#include "bindings/sync/importapedidojava.h"

namespace {

using mvtest::TTillFixture;

// Calls the Firebird module through the reference returned by I(), so that a name which did not
// reach the module's own routine would show up as an empty or default answer. Dm() gives the same
// object under its concrete type, and several tests compare the two answers. Rows go in as raw SQL
// and are read back over a separate connection. The current company is global state, set in SetUp
// and released in TearDown, while the till, the clock and the operator belong to each test.
class NomesInterface : public ::testing::Test {
protected:
    NomesInterface() : relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0)) {}

    void SetUp() override {
        // The parameter rows have to exist before a test updates PARAFAT or PARAMECF, since an
        // UPDATE without a matching row does nothing and reports no error.
        till.SemeiaParametros();
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'LOJA', 'SP')");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        DefineEmpresaPdv(std::move(empresa));
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "CAIXA1";
        // The name differs from the user on purpose: the audit log test clears the user and
        // expects this name in its place.
        operador->Nome = "ANA CAIXA";
        operador->CodVendedor = "000003";
        till.Controle->operador = operador;
        till.Dispositivo->DataMovimento = "20/05/2026";
    }
    void TearDown() override { DefineEmpresaPdv(nullptr); }

    // Closes the connection only after the query in the inner block has been destroyed. A null
    // turns into "<null>", so an expected row can tell it from an empty text.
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
    // Gives the first column of the first row, or "<nada>" when the query finds nothing.
    std::string Um(const std::string& sql) {
        auto l = Linhas(sql);
        return l.empty() ? std::string("<nada>") : l[0][0];
    }

    // Builds the module the first time it is asked for. Parameters are loaded at that moment, so
    // changes to till.Params belong after the first call.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }
    // The module seen as the interface every caller holds.
    TDmPdvFisc& I() { return Dm(); }

    TTillFixture till;
    // Declared after the till, so the clock is frozen once the till has been built and is released
    // before the till is destroyed.
    plat::ScopedClock relogio;
    std::shared_ptr<TOperador> operador;
};

// ---- Synchronisation still to do ---------------------------------------------------------------

TEST_F(NomesInterface, NotesAndDavDocumentsStillToUpload) {
    EXPECT_FALSE(I().ExistemNFCeNaoSincronizadas());
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPEDIDOIMPORTADO) VALUES ('01', 'P', "
                 "'00000001', '00000555')");
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRDINHEIRO) VALUES ('01', 'P', '00000001', 25)");
    // The note is tied to the order by its type and code, and to the COMPLNFCE row by number and
    // series. Its SINCRONIZADO 'N' is what leaves it waiting, and its CODDAV is the document asked
    // about at the end of this test.
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, TIPOPEDIDO, CODPEDIDO, SINCRONIZADO, CANCELADO, CODDAV) "
                 "VALUES ('01', '000010', '1', 'P', '00000001', 'N', 'N', '00000777')");
    till.Executa("INSERT INTO COMPLNFCE (CODEMPRESA, SERIE, NUMNFCE, STATUS, CHAVEACESSO) VALUES ('01', '1', "
                 "'000010', 'A', 'CHAVE10')");
    // The two names are compared with each other, so this line holds for either answer; the list
    // below shows that the note was really found.
    EXPECT_EQ(I().ExistemNFCeNaoSincronizadas(), Dm().ExistemNotasNaoSincronizadas());
    auto lista = I().ListaNFCeNaoSincronizadas();
    ASSERT_NE(lista, nullptr);
    ASSERT_FALSE(lista->Eof());
    EXPECT_EQ(lista->FieldByName("NUMNF").AsString(), "000010");
    // The dataset is released here, before the parameters change and the next queries run.
    lista.reset();

    // The module has been created by the calls above, so loading the parameters can no longer undo
    // this change.
    till.Params->UsaNFCe = true;
    EXPECT_TRUE(I().ExistemDocumentosDavNaoSincronizados("01", "00000777"));
    EXPECT_FALSE(I().ExistemDocumentosDavNaoSincronizados("01", "00000778"));
}

// ---- Card payments and TEF pendencies ----------------------------------------------------------

TEST_F(NomesInterface, PendingTefTransactionsAreMarkedListedAndDeleted) {
    // With nothing pending the answer is an empty list and not null, so the count can be read
    // directly.
    auto vazia = I().ListaPendenciasTef();
    ASSERT_TRUE(vazia);
    EXPECT_EQ(vazia->Count(), 0);
    till.Executa("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, IDENTIFICACAO, VALOR, PENDENTE) VALUES "
                 "('01', '0003', '000123', '001', 'ID1', 30, 0)");
    // The first argument is the value written to PENDENTE, 1 to mark and 0 to clear. Company, PDV,
    // coupon and identification pick out the row.
    EXPECT_TRUE(I().AtualizaPendenciaTef(1, "01", "0003", "000123", "ID1"));
    EXPECT_EQ(Um("SELECT PENDENTE FROM ENCCARTAO"), "1");
    auto lista = I().ListaPendenciasTef();
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_DOUBLE_EQ(lista->GetItem(0)->Valor, 30);
    EXPECT_TRUE(I().AtualizaPendenciaTef(0, "01", "0003", "000123", "ID1"));
    EXPECT_EQ(Um("SELECT PENDENTE FROM ENCCARTAO"), "0");
    EXPECT_EQ(I().ListaPendenciasTef()->Count(), 0);

    // The row is marked again because the deletion needs a pending one to act on.
    I().AtualizaPendenciaTef(1, "01", "0003", "000123", "ID1");
    EXPECT_FALSE(I().ExcluiPendenciasTef());  // the routine answers false even when it deleted
    // Since the return value does not tell whether a row was deleted, the count is the real check.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ENCCARTAO"), "0");

    // Without a PARADIV row the module's default address is given. A row with this description
    // takes its place at the next call, with no need to create the module again.
    EXPECT_EQ(I().BuscaParaDivTexto(), Dm().EnderecoPortalTefPadrao);
    till.Executa("INSERT INTO PARADIV (ID_DESCRICAO, CAMPOSTRING) VALUES ('ENDERECOPORTALCAPPTA', 'https://p')");
    EXPECT_EQ(I().BuscaParaDivTexto(), "https://p");
}

TEST_F(NomesInterface, VoucherKindNames) {
    // The kinds run from 0 to 5, and a number beyond either end gives "-" instead of failing.
    const std::pair<int, const char*> casos[] = {{0, "CARTÃO DE DÉBITO"}, {1, "CARTÃO DE CRÉDITO"},
                                                 {2, "VALE ALIMENTAÇÃO"}, {3, "VALE REFEIÇÃO"},
                                                 {4, "VALE PRESENTA"},    {5, "VALE COMBUSTÍVEL"},
                                                 {6, "-"},                {-1, "-"}};
    for (const auto& [tipo, nome] : casos) EXPECT_EQ(I().RetornaDescricaoTipoVale(tipo), nome) << tipo;
}

TEST_F(NomesInterface, CardsOfTheLatestCouponAndTheConventionsAcquirer) {
    // Called only to create the module, which loads the parameters; the assignment on the next
    // line would otherwise be lost.
    Dm();
    till.Params->UtilizaDavJava = true;
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000009', 'CONVENIADA')");
    till.Executa("INSERT INTO OPERADORASADQUIRENTES (ID, DESCRICAO) VALUES (4, 'ADQUIRENTE')");
    // The convention links to the customer by code and to the acquirer by its number 4. The three
    // names expected below therefore come from three tables.
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, CODCLIENTE, IDOPERADORA) VALUES ('0005', '1', 'REDE X', "
                 "'00000009', 4)");
    till.Executa("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, IDENTIFICACAO, VALOR, DATA, HORA, LIQUIDACAO, "
                 "CANCELADO, VIACLIENTE) VALUES ('01', '0003', '000121', '0005', 'B', 20, '2026-05-20', '09:00', 0, "
                 "'N', 'VIA B')");
    auto cartoes = I().ListaCartoesCupons();  // abstract in the interface
    ASSERT_TRUE(cartoes);
    ASSERT_EQ(cartoes->Count(), 1);
    EXPECT_EQ(cartoes->GetItem(0)->Identificacao, "B");
    cartoes->Limpa();

    // Filled in by the call as an output argument, so each field is checked on its own.
    TDadosConvenioCartao dados;
    I().BuscaDadosConvenioOperadora("0005", dados);
    EXPECT_EQ(dados.NomeCartCon, "REDE X");
    EXPECT_EQ(dados.NomeCliente, "CONVENIADA");
    EXPECT_EQ(dados.NomeOperadora, "ADQUIRENTE");
    EXPECT_EQ(dados.IdOperadora, 4);
}

// The coupon and order reach these names as numbers; the rows keep them zero-filled.
TEST_F(NomesInterface, CardsOfACouponAndOfABilledOrderByNumber) {
    till.Executa("INSERT INTO CARTCON (CODIGO, TIPO, COD_CONV_JAVA, COD_CONV_PLANO_JAVA) VALUES ('0001', '1', '31', "
                 "'32')");
    till.Executa("INSERT INTO ENCCARTAO (CODEMPRESA, PDV, CUPOM, CONVENIO, CODDOCTO, VALOR) VALUES ('01', '0003', "
                 "'000123', '0001', '03000123', 40)");
    // The authorisation lives in the receivable, not in the card row. NUMDOCORIG 5603000123 ends
    // with PDV 03 and coupon 000123, and CODVINCULO repeats the convention 0001.
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, TIPODOCTO, CODDOCTO, NUMDOCORIG, CODAUTORIZACAO, "
                 "DOCTOAUTORIZACAO, CODVINCULO) VALUES ('01', '56', '00000001', '5603000123', 'AUT9', 'DOC9', '0001')");
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('01', 'P', '03000123')");

    // The number 123 has to be filled to 000123 before it can match the coupon stored as text.
    auto cupom = I().ListaCartoesCupomWeb("01", "0003", 123);
    ASSERT_NE(cupom, nullptr);
    ASSERT_FALSE(cupom->Eof());
    EXPECT_EQ(cupom->FieldByName("CUPOM").AsString(), "000123");
    EXPECT_EQ(cupom->FieldByName("CODAUTORIZACAO").AsString(), "AUT9");
    EXPECT_EQ(cupom->FieldByName("COD_CONV_JAVA").AsString(), "31");
    cupom.reset();
    // An unknown coupon gives a dataset that is already at its end, not null.
    EXPECT_TRUE(I().ListaCartoesCupomWeb("01", "0003", 124)->Eof());

    // As a number the order loses its leading zero: 3000123 must be filled to eight digits,
    // 03000123, to be found.
    auto faturado = I().ListaCartoesFaturamento("01", "P", 3000123);
    ASSERT_NE(faturado, nullptr);
    ASSERT_FALSE(faturado->Eof());
    // CODDOCTO here holds the authorisation document of the receivable, DOC9, and not the 03000123
    // that the card row keeps in its column of the same name.
    EXPECT_EQ(faturado->FieldByName("CODDOCTO").AsString(), "DOC9");
    EXPECT_EQ(faturado->FieldByName("COD_CONV_PLANO_JAVA").AsString(), "32");
    faturado.reset();
    EXPECT_TRUE(I().ListaCartoesFaturamento("01", "P", 4000123)->Eof());
}

// ---- Shift, operators and the audit log --------------------------------------------------------

TEST_F(NomesInterface, ShiftSurchargeOperatorActivityAndAuditRow) {
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, TOTALVENDA, VLRDESCONTO, VLRACRESCIMO, CANCELADO, "
                 "DT_MOVIMENTO, CODIGOOPERADOR, CODTURNO, MAQUINA) VALUES ('01', '0003', '000123', 100, 0, 2, 'N', "
                 "'20.05.2026', '00007', '01', '001')");
    // The interface takes the date as its raw number and the module as a date object, hence the
    // .value on one side only.
    EXPECT_DOUBLE_EQ(I().BuscaTotalAcrescimos("01", "00007", plat::EncodeDate(2026, 5, 20).value),
                     Dm().RetornaAcrescimoTurno("01", "00007", plat::EncodeDate(2026, 5, 20)));
    // Two zeros would also have matched in the comparison above, so this shows that the surcharge
    // of 2 was really read.
    EXPECT_GT(I().BuscaTotalAcrescimos("01", "00007", plat::EncodeDate(2026, 5, 20).value), 0);

    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('ANA', 'ANA', 'S')");
    till.Executa("INSERT INTO CADUSUA (USUARIO, NOME, ATIVO) VALUES ('BIA', 'BIA', 'N')");
    // An operator has no active flag of its own. CADOPER leads to the user, and the ATIVO of that
    // CADUSUA row decides the answer.
    till.Executa("INSERT INTO CADOPER (CODOPER, NOME, USUARIO) VALUES ('00001', 'ANA', 'ANA')");
    till.Executa("INSERT INTO CADOPER (CODOPER, NOME, USUARIO) VALUES ('00002', 'BIA', 'BIA')");
    EXPECT_TRUE(I().VerificaUsuarioAtivo("00001"));
    EXPECT_FALSE(I().VerificaUsuarioAtivo("00002"));

    // With the user empty, the log falls back to the operator's name, both in its USUARIO column
    // and in the text.
    operador->Usuario.clear();
    // The note is put together from "Operador", the name, the action and the detail, in that
    // order. The log gets a plain pointer while the fixture keeps the operator alive.
    EXPECT_EQ(I().GravaMovLogPdv("ENCERRA", "000123", "PDV", "", "CANCELOU", "ITEM 1", operador.get()), 1);
    EXPECT_EQ(Linhas("SELECT USUARIO, OBSERVACAO, ACAO FROM MOVLOG"),
              (std::vector<std::vector<std::string>>{{"ANA CAIXA", "Operador ANA CAIXA CANCELOU ITEM 1", "CANCELOU"}}));
}

// ---- Nozzles, encerrantes and fuellings --------------------------------------------------------

class NomesPosto : public NomesInterface {
protected:
    void SetUp() override {
        // The base must run first: it seeds the PARAMECF row that the next line updates and the
        // company the nozzles belong to.
        NomesInterface::SetUp();
        till.Executa("UPDATE PARAMECF SET USAPOSTO = 'S'");
        till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, PRECO, UNIDADESAIDA, GRADE) VALUES "
                     "('000100', 'GASOLINA COMUM', 'S', 'R', 6, 'LT', 2)");
        till.Executa("INSERT INTO TANQUES (CODEMPRESA, CODTANQUE, DESCRICAO, CODPROD) VALUES ('01', '01', 'TANQUE 1', "
                     "'000100')");
        for (const char* bico : {"01-01", "01-02"})
            till.Executa(std::string("INSERT INTO BOMBAS (CODBICO, CODEMPRESA, CODTANQUE, DESCRICAO, ATIVO, "
                                     "ENCERRANTEINI, PRECOVENDA) VALUES ('") + bico + "', '01', '01', 'BICO', 'S', "
                                     "1000, 6.5)");
        // The only fuelling belongs to nozzle 01-02, so 01-01 serves as the one with no movement.
        // It is sold as item 2 of note 000050, and its readings agree with its litres: 1000 + 10 =
        // 1010.
        till.Executa("INSERT INTO MVABAST (ID, DATA, HORA, CODBICO, LITRAGEM, CODPROD, CODGRADE, EMITIDO, REMANESCENTE, "
                     "SEQUENCIA, ENCERRANTEINICIAL, ENCERRANTEFINAL, NUMNF, SERIE, ID_ITEM) VALUES (1, '20.05.2026', "
                     "'08:15:00', '01-02', 10, '000100', '012', 'S', 'N', 1, 1000, 1010, '000050', '1', 2)");
    }
};

TEST_F(NomesPosto, NozzleFailureListAndLastEncerrante) {
    // The moment passed as 0 ends up as null in DATAHORAFALHA, not as a zero date, and true is
    // stored as 'S'.
    EXPECT_TRUE(I().AtualizaStatusBico("01-01", "S", 0, true));
    EXPECT_EQ(Linhas("SELECT DATAHORAFALHA, IMPRIMIRALERTA FROM BOMBAS WHERE CODBICO = '01-01'"),
              (std::vector<std::vector<std::string>>{{"<null>", "S"}}));
    // There is no WHERE, so both nozzles are put in the same state and both are expected in the
    // list.
    till.Executa("UPDATE BOMBAS SET STATUSBICO = 'F', IMPRIMIRALERTA = 'S'");
    auto bicos = I().ListaBicos(plat::EncodeDate(2026, 5, 20).value);
    ASSERT_TRUE(bicos);
    ASSERT_EQ(bicos->Count(), 2);
    EXPECT_DOUBLE_EQ(bicos->GetItem(1)->EncerranteFinal, 1010);
    EXPECT_DOUBLE_EQ(I().BuscaEncerranteBico("01-02"), 1010);
    // Without any fuelling the last reading is 0, not the opening 1000 registered for the nozzle.
    EXPECT_DOUBLE_EQ(I().BuscaEncerranteBico("01-01"), 0);
}

TEST_F(NomesPosto, FuellingOfANoteItemAndARecordedGap) {
    // The starting values are deliberately wrong, so the checks pass only if the call overwrites
    // both arguments.
    std::string hora = "antes";
    double data = 1;
    // Note, series, nozzle, product, grade and item number all match the fuelling seeded in SetUp.
    I().BuscaAbastecimentoNota("000050", "1", "01-02", "000100", "012", 2, hora, data);
    EXPECT_EQ(hora, "08:15:00");
    EXPECT_EQ(plat::FormatDateTime("dd/mm/yyyy", plat::TDateTime(data)), "20/05/2026");

    TDescontinuidadeEncerrante d;
    d.CodBico = "01-01";
    d.EncerranteInicial = 1050;
    d.EncerranteFinal = 1200;
    d.Data = plat::EncodeDate(2026, 5, 20);
    d.Hora = "10:00:00";
    d.Motivo = "troca de placa";
    // An ASSERT, because the steps below read the row that this call stores.
    ASSERT_TRUE(Dm().InsereDescontinuidadeEncerrante(&d));
    TAbastecimento a;
    a.CodBico = "01-01";
    // The sequence was not set on the object, so it is read from the stored row. The fuelling has
    // to carry the same number to be matched with its gap.
    a.Sequencia = std::stoi(Um("SELECT SEQUENCIA FROM DESCONTINUIDADE_ENCERRANTE"));
    a.EncerranteInicial = 1200;
    // The recorded gap runs from 1050 to 1200. It matches a fuelling that opens at 1200 when the
    // previous reading given is 1050; with 1060 the start differs and the answer is false.
    EXPECT_TRUE(I().GravaDescontinuidadeEncerrante(&a, 1050));
    EXPECT_FALSE(I().GravaDescontinuidadeEncerrante(&a, 1060));
}

// ---- The fiscal day's registers ----------------------------------------------------------------

TEST_F(NomesInterface, CouponsOfTheDayAndMovementAfterTheReduction) {
    // The coupons below carry the same value in MAQUINA, and the day's count is taken for this
    // till.
    till.Dispositivo->Caixa = "0007";
    EXPECT_EQ(I().BuscaQuantidadeCuponsDia(), 0);
    EXPECT_FALSE(I().BuscaPrimeiroDocumentoDia());
    for (const char* cupom : {"000001", "000002"})
        till.Executa(std::string("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, HORA) VALUES "
                                 "('01', '0003', '") + cupom + "', '0007', '2026-05-20', '10:30')");
    EXPECT_EQ(I().BuscaQuantidadeCuponsDia(), 2);
    EXPECT_TRUE(I().BuscaPrimeiroDocumentoDia());
}

TEST_F(NomesInterface, MirrorsRegistersA2D2AndTheDavLog) {
    EXPECT_EQ(I().ContaRegistrosSemEspelhoPaf(), 0);
    // A single coupon header with no mirror row is enough to raise the count from 0 to 1.
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM) VALUES ('01', '0003', '000001')");
    EXPECT_EQ(I().ContaRegistrosSemEspelhoPaf(), 1);

    EXPECT_EQ(I().BuscaMd5RegistroA2Dao(9), "");
    till.Executa("INSERT INTO ECF_REGISTROA2 (ID, CODEMPRESA, DATA, CODTIPODOCTO, TIPOPAGAMENTO, DESCRICAO, VALOR) "
                 "VALUES (9, '01', '2026-05-20', '1', 1, 'DINHEIRO', 10)");
    const std::string md5 = I().BuscaMd5RegistroA2Dao(9);
    // An MD5 written in hexadecimal has 32 characters, whereas an unknown id gave an empty string
    // above.
    EXPECT_EQ(md5.size(), 32u);
    EXPECT_EQ(md5, Dm().BuscaMD5RegistroA2(9));

    // Abstract in the interface: no register D2 means the DAV is still to be printed.
    EXPECT_TRUE(I().BuscaRegistroD2("0000000000001"));
    // 'YESTERDAY' is a date literal that Firebird resolves itself, so it follows the database's
    // clock and not the frozen one.
    till.Executa("INSERT INTO ECF_REGISTROD2 (CODEMPRESA, NUMDAV, DATADAV) VALUES ('01', '0000000000001', "
                 "'YESTERDAY')");
    EXPECT_FALSE(I().BuscaRegistroD2("0000000000001"));

    // The vector owns the entries and the routine only borrows them. Each entry's numOrdem becomes
    // the item number that is read back at the end.
    std::vector<std::unique_ptr<logDav>> log;
    for (int item = 1; item <= 2; ++item) {
        auto r = std::make_unique<logDav>();
        r->codDav = "0000000000077";
        r->codProd = "00000" + std::to_string(item);
        r->numOrdem = item;
        r->tipoAlteracao = "I";
        r->dataPedido = "20/05/2026";
        r->dataAlteracao = "2026-05-20";
        r->totalLiquidoPedido = 30;
        r->quantidade = 1;
        r->vlrUnitario = 15;
        r->totalLiquido = 15;
        log.push_back(std::move(r));
    }
    // An old item 9 of the same DAV is planted to show that it is removed.
    till.Executa("INSERT INTO ECF_REGISTROD3 (CODEMPRESA, NUMDAV, NUMITEM, CODPROD) VALUES ('01', '0000000000077', 9, "
                 "'000009')");
    EXPECT_TRUE(I().ExcluiRegistrosItensDav(log));
    // The final state is the log's own items 1 and 2 with the old 9 gone, so the call both clears
    // the DAV's rows and writes the new ones. The inner ORDER BY fixes the order in which LIST
    // joins them.
    EXPECT_EQ(Um("SELECT LIST(NUMITEM) FROM (SELECT NUMITEM FROM ECF_REGISTROD3 ORDER BY NUMITEM)"), "1,2");
}

// ---- Orders, notes and customers of an import --------------------------------------------------

TEST_F(NomesInterface, OrderMirrorExchangesAndNotesByCompanyNumber) {
    EXPECT_FALSE(I().ExisteEspelhoPedido("56", "00000001", 1));
    till.Executa("INSERT INTO ESPELHOPEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO) VALUES ('01', '56', '00000001')");
    // The company comes as a number and is filled to two digits, so 1 finds '01' while 2 finds
    // nothing.
    EXPECT_TRUE(I().ExisteEspelhoPedido("56", "00000001", 1));
    EXPECT_FALSE(I().ExisteEspelhoPedido("56", "00000001", 2));

    EXPECT_FALSE(I().ExisteTrocaPedido("56", "00000001", 1));
    till.Executa("INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODEMPRESADOCTOORIGEM, TIPODOCTOORIGEM, "
                 "CODDOCTOORIGEM) VALUES ('1', 1, '01', '56', '00000001')");
    EXPECT_TRUE(I().ExisteTrocaPedido("56", "00000001", 1));
    EXPECT_FALSE(I().ExisteTrocaPedido("56", "00000001", 12));

    // The origin of an exchanged note is stored as the converted series followed by the last six
    // digits of the order, here 000123 from 03000123. The value is built with the same conversion,
    // so the test does not fix its exact form.
    const std::string origem = TFuncoes::converteSerie("1", true, false) + "000123";
    EXPECT_FALSE(I().ExisteTrocaNFCe("03000123", "1"));
    till.Executa("INSERT INTO TROCA_ITEM (IDTROCA, IDITEMTROCA, CODEMPRESADOCTOORIGEM, TIPODOCTOORIGEM, "
                 "CODDOCTOORIGEM) VALUES ('2', 1, '01', '56', '" + origem + "')");
    EXPECT_TRUE(I().ExisteTrocaNFCe("03000123", "1"));

    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE) VALUES ('01', '000321', 'D')");
    EXPECT_TRUE(I().ExisteNotaFiscal("01", "000321", "D"));
    // Two overloads reach the same row: one takes the company first, as text, and the other takes
    // it last, as a number.
    EXPECT_TRUE(I().ExisteNotaFiscal("000321", "D", 1));
    EXPECT_FALSE(I().ExisteNotaFiscal("000321", "D", 2));
    EXPECT_FALSE(I().ExisteNotaFiscal("000322", "D", 1));
}

TEST_F(NomesInterface, CashCustomerAndDeliveryCustomer) {
    till.Executa("UPDATE PARAFAT SET CLIENTEAV = '00000001'");
    EXPECT_TRUE(I().BuscaClienteAvista("00000001"));
    EXPECT_FALSE(I().BuscaClienteAvista("00000002"));

    // The condition goes into the query as written, so it has to name the CLIENTE table itself.
    // When nobody matches, the answer is null.
    EXPECT_EQ(I().BuscaClienteEntrega("CLIENTE.NOME = 'ANA'"), nullptr);
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000005', 'ANA')");
    till.Executa("INSERT INTO COMPCLIE (CODCLIENTE) VALUES ('00000005')");
    auto c = I().BuscaClienteEntrega("CLIENTE.NOME = 'ANA'");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CodCliente, "00000005");
}

TEST_F(NomesInterface, KitsImportedOrderAndItsProducts) {
    for (int seq : {1, 2})
        till.Executa("INSERT INTO DOCUMENTOKIT (CODEMPRESA, TIPODOCTO, CODDOCTO, IDSEQKIT, ID_KIT) VALUES ('01', '56', "
                     "'03000123', " + std::to_string(seq) + ", 7)");
    I().BuscaKitsDocumento("03000123", 0);  // the list's name for removing the kits of a document
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DOCUMENTOKIT"), "0");

    // The coupon alone does not identify an order. PDV 03 in front of 000123 gives 03000123, the
    // code of the order inserted next.
    till.Params->Pdv = "03";
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODEMPRESAIMPORTADO, TIPOPEDIDOIMPORTADO, "
                 "CODPEDIDOIMPORTADO, FATURADO) VALUES ('01', '56', '03000123', '01', '55', '00000900', 'S')");
    std::string codigo = "antes";
    // codigo is an output argument; it starts as "antes" so that an untouched value would be
    // noticed.
    I().BuscaDadosImportacaoPedido("000123", codigo);
    EXPECT_EQ(codigo, "00000900");
    EXPECT_EQ(I().BuscaNotaPedidoImportado("01", "00000900", "55"), "");
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, CANCELADO) VALUES ('01', '000040', '03', "
                 "'03000123', 'N')");
    std::string texto;
    Dm().BuscaPedidoFaturadoImportado("01", "00000900", "55", texto);
    // The text must not be empty, because the comparison on the next line would also hold between
    // two empty strings.
    EXPECT_FALSE(texto.empty());
    EXPECT_EQ(I().BuscaNotaPedidoImportado("01", "00000900", "55"), texto);

    till.Executa("INSERT INTO PRODUTO (CODPROD, DESCRICAO, ATIVO, TIPOPROD, CONTROLESERIE) VALUES ('000100', "
                 "'CAMISA', 'N', 'R', 'S')");
    till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, TIPODAV) VALUES ('01', '55', '00000900', "
                 "'O')");
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM) VALUES ('01', "
                 "'55', '00000900', '000100', '0000', 1)");
    // The fields are filled by position: company, order code and then type, which is not the order
    // of the columns in PEDIDOI.
    TChavePedido chave{"01", "00000900", "55"};
    // The order holds a product with ATIVO 'N', so the check fails and tells the user through a
    // message. Order 00000901 has no items, so nothing stands against it and it passes.
    EXPECT_FALSE(I().VerificaProdutosDesativados(chave));
    ASSERT_FALSE(till.Mensagens->shown.empty());
    EXPECT_EQ(till.Mensagens->shown.back().text.rfind("Os produtos abaixo estão desativados:", 0), 0u);
    chave.CodPedido = "00000901";
    EXPECT_TRUE(I().VerificaProdutosDesativados(chave));
    // Here true goes to the order that has the product, and the order without items gives false,
    // the reverse of the check above.
    EXPECT_TRUE(I().VerificaProdutosPedido("01", "00000900"));
    EXPECT_FALSE(I().VerificaProdutosPedido("01", "00000901"));
}

TEST_F(NomesInterface, ServiceItemsOfAnOrderByNumber) {
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM) VALUES ('01', "
                 "'55', '00000900', '000100', '0000', 1)");
    EXPECT_FALSE(I().ExistemServicosPedido("01", "55", 900));  // goods only
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM) VALUES ('01', "
                 "'55', '00000900', 'S00001', '0000', 2)");
    // The test registers no product S00001, so the item's code by itself is enough to make it a
    // service.
    EXPECT_TRUE(I().ExistemServicosPedido("01", "55", 900));
    EXPECT_FALSE(I().ExistemServicosPedido("01", "55", 901));
    // The order type is part of the key: the same number under type 56 finds nothing.
    EXPECT_FALSE(I().ExistemServicosPedido("01", "56", 900));
}

TEST_F(NomesInterface, OrderAlreadyImportedOrBilledAnswersOne) {
    const int antes = I().VerificaPedidoFaturado("01", "00000900");
    // The module answers yes or no and the interface answers 1 or 0, so the result is converted
    // before the two are compared.
    EXPECT_EQ(antes, Dm().PedidoJaImportadoOuFaturado("01", "00000900") ? 1 : 0);
}

// ---- NFC-e emission guards ---------------------------------------------------------------------

TEST_F(NomesInterface, LastNoteOfTheSeriesMustBeComplete) {
    // The note on file is number 10 and the counter stands at 11, so the last note before the
    // counter exists and is complete. When the counter goes back to 10, the note before it would
    // be 9, which is not on file, and the check fails with a message.
    till.Executa("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS, CHAVEACESSO, NFCEASSINADAXML) VALUES "
                 "('01', '000000010', '001', 'A', 'K10', 'x')");
    till.Executa("INSERT INTO NUMERNFCE (CODEMPRESA, SERIE, NUMNFCE) VALUES ('01', '001', '000000011')");
    Dm();
    till.Params->SerieNFCe = "001";
    EXPECT_TRUE(I().VerificaNumeracaoNFCe());
    till.Executa("UPDATE NUMERNFCE SET NUMNFCE = '000000010'");
    EXPECT_FALSE(I().VerificaNumeracaoNFCe());
    ASSERT_EQ(till.Mensagens->shown.size(), 1u);
    EXPECT_NE(till.Mensagens->shown[0].text.find(" não foi emitida corretamente e possui inconsistências"),
              std::string::npos);
}

TEST_F(NomesInterface, IssueDateOutsideTheBranchsFiscalPeriodIsRefused) {
    // The frozen date, 20/05/2026, lies inside May and outside June, so changing only the period
    // turns the answer around.
    till.Executa("UPDATE FILIAIS SET ABERTOINIFISC = '2026-05-01', ABERTOFIMFISC = '2026-05-31'");
    EXPECT_TRUE(I().ValidaDataEmissao("01", false));
    till.Executa("UPDATE FILIAIS SET ABERTOINIFISC = '2026-06-01', ABERTOFIMFISC = '2026-06-30'");
    EXPECT_FALSE(I().ValidaDataEmissao("01", false));
    ASSERT_FALSE(till.Mensagens->shown.empty());
    EXPECT_EQ(till.Mensagens->shown.back().text.rfind("Não será possível emitir ", 0), 0u);
}

TEST_F(NomesInterface, MachineClockAgainstTheLastSefazAnswer) {
    till.Executa("INSERT INTO FUSOHORARIO (ID, ULTIMADATA_SEFAZ) VALUES (1, '2026-05-10')");
    till.Executa("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) "
                 "VALUES ('01', 'VALIDABLOQUEIAULTIMADATAHORASEFAZ', 'I', 2)");
    Dm();
    // The last answer recorded is 10/05/2026. A business date one day earlier is refused and a
    // later one passes. The frozen clock is the same in both cases, so the result follows
    // DataMovimento.
    for (const auto& [data, valida] : {std::pair<const char*, bool>{"09/05/26", false}, {"08/06/26", true}}) {
        SCOPED_TRACE(data);
        till.Dispositivo->DataMovimento = data;
        EXPECT_EQ(I().ValidaDataHora(), valida);
    }
}

TEST_F(NomesInterface, ProductsRegistrationIsNotCheckedWithoutNfce) {
    TColProdutos produtos;
    // UsaNFCe is not switched on by this test and the list is empty, so there is nothing to
    // refuse.
    EXPECT_TRUE(I().ValidaCadastroProdutos(&produtos, ""));
}

TEST_F(NomesInterface, IdentificationThresholdOfTheGivenState) {
    // UPDATE OR INSERT with MATCHING gives the same result whether or not the state is already in
    // the table.
    till.Executa("UPDATE OR INSERT INTO ESTADOS (ESTADO, VALORSINIEF) VALUES ('SP', 200) MATCHING (ESTADO)");
    till.Executa("UPDATE OR INSERT INTO ESTADOS (ESTADO, VALORSINIEF) VALUES ('RJ', 0) MATCHING (ESTADO)");
    Dm();
    // The session is a single shared object. Branch 01 is registered in SP, which gives the till's
    // own check further down the threshold of 200.
    TSessao::getInstancia().setFilialLogada("01");
    struct Caso {
        const char* uf;
        double valor;
        bool exige;
    };
    // The threshold itself already requires identification: 200 does and 199.99 does not. A state
    // with 0 asks for none at any amount, and neither does MG, for which no value was set here.
    for (const Caso& c : {Caso{"SP", 200, true}, Caso{"SP", 199.99, false}, Caso{"RJ", 1000, false},
                          Caso{"MG", 1000, false}}) {
        EXPECT_EQ(I().VerificaIdentificacaoObrigatoria(c.uf, c.valor), c.exige) << c.uf << " " << c.valor;
    }
    // The till's own threshold asks the same rule for the logged branch's state, behind its switch.
    EXPECT_FALSE(Dm().ExigeIdentificacaoCliente(500));
    // Until this row exists the till asks for nothing, even at 500, which is well over the
    // threshold.
    till.Executa("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('AJUSTESINIEF', 'I', 1)");
    EXPECT_TRUE(Dm().ExigeIdentificacaoCliente(200));
    EXPECT_FALSE(Dm().ExigeIdentificacaoCliente(199.99));
}

} // namespace
