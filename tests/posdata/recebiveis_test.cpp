// The money of a closing on embedded databases: receivables of on-account, agreement and card
// payments, cheques, financings, cash movements, the liquidation of a receivable at the till,
// credits, cash openings and shift totals, and the rollback of a failed closing on both bases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dav/cheque.h"
#include "devices/eletronicos/controlenfce.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "support/posdata.h"

namespace {

using mvtest::TestDatabase;

// The module with the liquidation numbers the order area will draw.
class TDmTeste : public TDmFireBird {
public:
    using TDmFireBird::TDmFireBird;
    // Returns the same number at every call instead of counting up, so that tests can expect whole
    // codes: 37 becomes VC00000037.
    int ProximaOrdemLiqReceber() override { return Ordem; }
    // Appears as the sequence both in ENCELIQ and in the receivable's movement, which lets the
    // liquidation test match the two.
    int ProximaSequenciaEnceliq() override { return 5; }
    int Ordem = 37;
};

// Each test calls CriaDm itself, after it has inserted rows or changed the device, because CriaDm
// ties the closing to the device in place at that moment. The closing belongs to this fixture; the
// device only borrows it.
class Dinheiro : public ::testing::Test {
protected:
    // The extra text reaches the till's settings while the fixture is being built.
    // DinheiroServidor uses it to name a second database.
    explicit Dinheiro(const std::string& iniExtra = "") : till("", iniExtra) {}

    void SetUp() override {
        till.SemeiaParametros();
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        DefineEmpresaPdv(std::move(empresa));
        auto operador = std::make_shared<TOperador>();
        // The leading zeros do not reach the cash movement, where the operator is expected as 7.
        // The user name CAIXA1 is what cash openings and credits are stored under.
        operador->CodOper = "00007";
        operador->Usuario = "CAIXA1";
        till.Controle->operador = operador;
    }
    void TearDown() override {
        till.Dispositivo = nullptr;
        // The device holds a plain pointer to the closing. It is cleared before the closing is
        // destroyed, or the device would keep an address that is no longer valid.
        if (auto* d = ImpressoraFiscal()) d->Encerramento = nullptr;
        Enc.reset();
        DefineDmPdvFisc(nullptr);
        DefineEmpresaPdv(nullptr);
    }

    // Builds the module, gives it the parameters of a till "01" in company "01", and makes a
    // closing with a customer and a seller. The parameters are written here, so a test that wants
    // another value must set it after this call.
    TDmTeste& CriaDm() {
        auto dm = std::make_unique<TDmTeste>(*till.Params);
        // The plain pointer is taken before the module is handed over, since the unique_ptr is
        // empty after the move.
        Dm = dm.get();
        DefineDmPdvFisc(std::move(dm));
        TParamsEcf& p = *till.Params;
        p.Pdv = "01";
        p.CodEmpresa = "01";
        p.EmpresaReceber = "01";
        // By default a receivable due now stays open. Tests of the other rules set "S" or "2"
        // after CriaDm.
        p.LiquidarDocAVistaRec = "N";
        // The two cash accounts have different names so that a test can tell which one a posting
        // used.
        p.ContaCxaPrazo = "PRAZO";
        p.CtaCxaVdVista = "VISTA";
        p.TIPODOCRECEBER = "DP";
        p.TIPODOCCARTAO = "CT";
        p.OpEntDocRec = "001";
        p.AgruparVendas = "S";
        Enc = std::make_unique<TEncerramento>();
        Enc->TipoOperacao = std::make_unique<TTipoOperacao>();
        // With both flags on, the closing produces receivables and cash movements; single tests
        // turn one off to show that nothing is written.
        Enc->TipoOperacao->GeraRec = true;
        Enc->TipoOperacao->IntCxa = true;
        Enc->Cliente->CodCliente = "00000010";
        Enc->Cliente->Nome = "CLIENTE DEZ";
        Enc->Vendedor->CodVendedor = "0001";
        ImpressoraFiscal()->Encerramento = Enc.get();
        till.Mensagens->shown.clear();  // the closing found no operation type of the till
        return *Dm;
    }

    // A date text n days from the device's date.
    std::string Dia(int n) const {
        // Counting from the device's date makes Dia(0) due today for the closing, whatever day the
        // test runs on.
        return plat::FormatDateTime("dd/mm/yyyy", plat::StrToDate(ImpressoraFiscal()->getDataMovimento()) + n);
    }
    // The list takes over the instalment. The order of the calls matters, as the letters at the
    // end of the document codes follow it.
    static void Parcela(TColParcelas& lista, const std::string& vencimento, double valor) {
        auto p = std::make_unique<TParc>();
        p->Vencimento = vencimento;
        p->ValorParc = valor;
        lista.Add(std::move(p));
    }

    std::vector<std::vector<std::string>> Linhas(const std::string& sql, const TestDatabase* base = nullptr) {
        // A new connection sees only what has been committed. Tests therefore confirm or cancel
        // their transaction before reading, and a row found here proves that it was really stored.
        auto c = (base ? *base : till.Banco()).Connect();
        plat::db::Query q(*c);
        q.SetSQL(sql);
        q.Open();
        std::vector<std::vector<std::string>> linhas;
        for (; !q.Eof(); q.Next()) {
            std::vector<std::string> l;
            // A null is shown as "<null>", so it can't be mistaken for an empty text. Numbers come
            // as text with a decimal comma, which is why the tests expect "33,33".
            for (int i = 0; i < q.FieldCount(); ++i) l.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
            linhas.push_back(l);
        }
        return linhas;
    }
    std::string Um(const std::string& sql, const TestDatabase* base = nullptr) {
        auto l = Linhas(sql, base);
        // No row at all gives "<nada>", which differs from a null and from an empty value. Only
        // the first column of the first row is returned.
        return l.empty() ? std::string("<nada>") : l[0][0];
    }

    mvtest::TTillFixture till;
    // Borrowed from the module handed to DefineDmPdvFisc, so it must not be used once TearDown has
    // released that module.
    TDmTeste* Dm = nullptr;
    std::unique_ptr<TEncerramento> Enc;
};

// ---- On-account instalments ------------------------------------------------------------------

TEST_F(Dinheiro, OnAccountFollowsTheSettledNowRule) {
    // Runs one sale with an instalment due today and one due in 30 days under each of the three
    // rules. The rule may touch only the first; the later one stays open in every case.
    TDmTeste& dm = CriaDm();
    struct Caso {
        std::string regra;
        // situation of the instalment due today ("" none), movements of it, situation of the later one
        std::string hoje, movimentosHoje, depois;
    };
    // Under "N" today's instalment stays open with its entry movement 01. Under "S" it is settled
    // and also gets the payment movement 04. Under "2" it is not written at all.
    const Caso casos[] = {{"N", "1", "01", "1"}, {"S", "2", "01,04", "1"}, {"2", "", "", "1"}};
    int cupom = 100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.regra);
        till.Params->LiquidarDocAVistaRec = c.regra;
        // Each round needs its own coupon, because the document codes contain the number and would
        // clash with those of the round before. The first round uses 101000.
        till.Dispositivo->NumeroCupom = plat::IntToStr(++cupom) + "000";
        // The closing is reused from round to round; without this the old instalments would be
        // written again and the letters would move on.
        Enc->Receber->Parcelas->Clear();
        Parcela(*Enc->Receber->Parcelas, Dia(0), 50);
        Parcela(*Enc->Receber->Parcelas, Dia(30), 70);
        dm.IniciaTransacao(1);
        // The order number is drawn inside the transaction and before the receivables, which carry
        // it: the settled row below has a NUMORD of 12 characters.
        dm.NumOrdAtual = dm.GeraNumOrd(12);
        dm.GeraReceberEncerramento();
        dm.ConfirmaTransacao(1);
        // Till 01 and coupon 101000 give 01101000, followed by -A for today's instalment and -B
        // for the later one.
        const std::string base = "01" + till.Dispositivo->NumeroCupom;
        EXPECT_EQ(Um("SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '" + base + "-A'"), c.hoje.empty() ? "<nada>" : c.hoje);
        std::string movs;
        // The movement types are joined in order, so "01,04" means one entry and one payment. A
        // receivable that was not written gives an empty text.
        for (auto& l : Linhas("SELECT TIPOMOV FROM MOVIREC WHERE CODDOCTO = '" + base + "-A' ORDER BY TIPOMOV"))
            movs += (movs.empty() ? "" : ",") + l[0];
        EXPECT_EQ(movs, c.movimentosHoje);
        EXPECT_EQ(Um("SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '" + base + "-B'"), c.depois);
        if (c.regra == "S") {
            auto l = Linhas("SELECT VALORPAGO, CONTACXA, NUMDOCORIG, CODMOEDA, CODBANCO, CODCART, TIPOVINCULO, "
                            "CHAR_LENGTH(NUMORD) FROM DOCUREC WHERE CODDOCTO = '" + base + "-A'");
            // The settled row is paid in full, uses the cash-sale account VISTA and has as its
            // origin number 56 followed by till and coupon.
            EXPECT_EQ(l[0], (std::vector<std::string>{"50", "VISTA", "56" + base, "01", "9999", "999", "N", "12"}));
            EXPECT_EQ(Um("SELECT CONTACXA FROM MOVIREC WHERE TIPOMOV = '04' AND CODDOCTO = '" + base + "-A'"), "VISTA");
        }
    }
}

TEST_F(Dinheiro, InstalmentCodesRunPastZAndCarryTheCompanyPrefix) {
    TDmTeste& dm = CriaDm();
    // When receivables are kept in another company, the rows are stored under 02 and the selling
    // company 01 goes in front of the code with a slash.
    till.Params->EmpresaReceber = "02";
    // One more instalment than there are letters, so the last one has to go on from Z to AA.
    for (int i = 0; i < 27; ++i) Parcela(*Enc->Receber->Parcelas, Dia(30 + i), 10);
    dm.IniciaTransacao(1);
    dm.NumOrdAtual = dm.GeraNumOrd(12);
    dm.GeraReceberEncerramento();
    dm.ConfirmaTransacao(1);
    // Sorted by due date, as sorting by code would put -AA right after -A and not at the end.
    auto l = Linhas("SELECT CODDOCTO, CODEMPRESA FROM DOCUREC ORDER BY DT_VENCIMENTO");
    ASSERT_EQ(l.size(), 27u);
    EXPECT_EQ(l[0][0], "01/01000123-A");
    EXPECT_EQ(l[0][1], "02");
    EXPECT_EQ(l[25][0], "01/01000123-Z");
    EXPECT_EQ(l[26][0], "01/01000123-AA");
}

TEST_F(Dinheiro, AnOperationWithoutReceivablesWritesNone) {
    TDmTeste& dm = CriaDm();
    // The instalment is there and only the operation type forbids it, so the empty table shows
    // that the flag is honoured.
    Enc->TipoOperacao->GeraRec = false;
    Parcela(*Enc->Receber->Parcelas, Dia(30), 10);
    dm.GeraReceberEncerramento();
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DOCUREC"), "0");
}

// ---- Agreements ------------------------------------------------------------------------------

TEST_F(Dinheiro, SettledAgreementIsPaidTheValueLessTheRoundedFee) {
    TDmTeste& dm = CriaDm();
    till.Params->LiquidarDocAVistaRec = "S";
    till.Params->AgruparVendas = "N";
    auto c = std::make_unique<TConvenio>();
    c->Codigo = "000005";
    c->CodCliente = "000099";
    // The fee is 10% of 33.33 = 3.333, rounded to 3.33, and the paid value is 33.33 - 3.33 =
    // 30.00. Rounding the fee first keeps fee and payment adding up to the document value.
    c->PercDesc = 10;
    c->ContaCxa = "CONV";
    c->Matricula = "M1";
    c->ValorConvenio = 33.33;
    c->DocumentoBase = "01000123";
    Parcela(*c->Parcelas, Dia(0), 33.33);
    Enc->Convenios->Add(std::move(c));
    dm.IniciaTransacao(1);
    dm.GeraReceberConvenios(false);
    dm.ConfirmaTransacao(1);
    auto l = Linhas("SELECT VALORDOCTO, VALORDESC, VALORPAGO, SITUACAO, TIPOVINCULO, CODVINCULO, OBSERVACAO FROM "
                    "DOCUREC");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], (std::vector<std::string>{"33,33", "3,33", "30", "2", "A", "000005",
                                              "Ref. venda para matricula: M1"}));
    // The receivable's payment is net of the fee, but the cash account CONV below is posted the
    // full 33.33.
    EXPECT_EQ(Um("SELECT VALORMOV FROM MOVIREC WHERE TIPOMOV = '04'"), "30");
    EXPECT_EQ(Um("SELECT VALORMOV FROM MOVIMEN WHERE CONTACX = 'CONV'"), "33,33");
    EXPECT_EQ(Um("SELECT CONVENIO || '/' || MATRICULA || '/' || TIPOPEDIDO FROM CONVENCEFAT"), "000005/M1/56");
}

TEST_F(Dinheiro, WebEditionOrdersKeepTheirAgreementsWithoutReceivables) {
    TDmTeste& dm = CriaDm();
    // Without receivables the agreement data would have no row to hang on. With the setting of the
    // next line they are still kept in CONVENCEFAT, while DOCUREC stays empty.
    Enc->TipoOperacao->GeraRec = false;
    till.Params->UtilizaDavJava = true;
    // The second agreement has no registration number, and it must be kept as well, with an empty
    // text and not a null.
    for (const char* matricula : {"M1", ""}) {
        auto c = std::make_unique<TConvenio>();
        c->Codigo = "000005";
        c->Matricula = matricula;
        c->Conveniado = "ANA";
        c->ValorConvenio = 12.5;
        c->CodAutorizacao = "AUT";
        Enc->Convenios->Add(std::move(c));
    }
    dm.IniciaTransacao(1);
    dm.GeraReceberConvenios(false);
    dm.ConfirmaTransacao(1);
    TControlePDV* controle = ControlePDV();
    ASSERT_NE(controle, nullptr);
    // The number is asked from the device instead of being written out, so the test follows
    // whatever document the sale has.
    const std::string documento = controle->getNumeroDocumentoVenda();
    auto l = Linhas("SELECT TIPOPEDIDO, CODPEDIDO, CONVENIO, MATRICULA, CONVENIADO, VALOR, CODAUTORIZACAO FROM "
                    "CONVENCEFAT ORDER BY MATRICULA");
    // The agreement with the empty registration sorts first, although it was added second.
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0], (std::vector<std::string>{"56", documento, "000005", "", "ANA", "12,5", "AUT"}));
    EXPECT_EQ(l[1][3], "M1");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DOCUREC"), "0");
}

// ---- Cheques ---------------------------------------------------------------------------------

TEST_F(Dinheiro, ChequesOfTheClosingNameTheCouponAndItsDav) {
    TDmTeste& dm = CriaDm();
    till.Params->PrioridadeEstoqueECF = "S";
    auto ch = std::make_unique<TCheque>();
    ch->Codbanco = "001";
    // Branch and digit are stored joined, 1234 and 5 as 12345, and so are account and digit, 98765
    // and 0 as 987650.
    ch->Codagencia = "1234";
    ch->Digagen = "5";
    ch->Conta = "98765";
    ch->Digconta = "0";
    ch->Numcheque = "000321";
    ch->CgcCpf = "12345678000195";
    ch->Valor = 150;
    ch->SetDt_emissao("10/03/2026");
    ch->SetDt_entrada("10/04/2026");
    Enc->Cheques->adicionar(ch);
    Enc->Pedido = std::make_unique<TPedido>();
    // The spaces around the code must not reach the cheque's history, where each character counts
    // towards the limit of 55.
    Enc->Pedido->CodPedido = " 000777 ";
    dm.IniciaTransacao(1);
    dm.GravaChequesEncerramento();
    dm.ConfirmaTransacao(1);
    auto l = Linhas("SELECT CODAGEN, CONTA, CGCCPF, VLRCHEQUE, HISTORICO FROM PRETERC");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0][0], "12345");
    EXPECT_EQ(l[0][1], "987650");
    EXPECT_EQ(l[0][2], "12345678000195");
    EXPECT_EQ(l[0][3], "150");
    EXPECT_EQ(l[0][4].rfind("Ref. ao cupom fiscal ", 0), 0u) << l[0][4];
    // The DAV is appended trimmed, and the whole history is cut to its 55 characters.
    EXPECT_NE(l[0][4].find(" do dia "), std::string::npos) << l[0][4];
    // Only the first five digits of 000777 are looked for, which leaves room for the cut at 55
    // characters to take the last one.
    EXPECT_NE(l[0][4].find(" D:00077"), std::string::npos) << l[0][4];
    EXPECT_EQ(l[0][4].size(), 55u) << l[0][4];
}

// ---- Cards -----------------------------------------------------------------------------------

std::unique_ptr<TCartao> Cartao(const std::string& codigo, double valor, double taxa) {
    // The card comes without instalments and without a document base; tests add these as they need
    // them. It is owned by the caller until it is released into the closing's list.
    auto c = std::make_unique<TCartao>();
    c->Codigo = codigo;
    c->CodCliente = "000077";
    c->Valor = valor;
    c->PercDesc = taxa;
    c->ContaCxa = "CARTAO";
    c->CodAutorizacao = "AUT1";
    c->DoctoAutorizacao = "DOC1";
    return c;
}

TEST_F(Dinheiro, CardFeeAndSettledValue) {
    TDmTeste& dm = CriaDm();
    till.Params->LiquidarDocAVistaRec = "S";
    // A fee of 3.5% on 100 is 3.5, so the settled receivable is paid 96.5. The cash movement still
    // shows the whole 100.
    auto c = Cartao("000003", 100, 3.5);
    c->DocumentoBase = "01000123";
    Parcela(*c->Parcelas, Dia(0), 100);
    // This list takes a plain pointer, unlike the list of agreements, so the unique_ptr has to
    // give up the card. The card tests end by emptying the list with Limpa.
    Enc->Cartoes->Add(c.release());
    dm.IniciaTransacao(1);
    dm.GeraReceberCartoes(false);
    dm.ConfirmaTransacao(1);
    auto l = Linhas("SELECT CODDOCTO, VALORDESC, VALORPAGO, TIPOVINCULO, TIPODOCTO, NUMDOCORIG FROM DOCUREC");
    ASSERT_EQ(l.size(), 1u);
    // A sale card's code is the document base followed by TEF and the instalment letter. The
    // origin number puts 56 in front of the same base.
    EXPECT_EQ(l[0], (std::vector<std::string>{"01000123TEF-A", "3,5", "96,5", "S", "CT", "5601000123"}));
    EXPECT_EQ(Linhas("SELECT HISTORICO, NUMDOCORIG, VALORMOV FROM MOVIMEN")[0],
              (std::vector<std::string>{"Ref. Cartão do Cupom 01000123", "5601000123", "100"}));
    Enc->Cartoes->Limpa();
}

TEST_F(Dinheiro, LiquidationCardsAreNumberedByTheOrderAndPosition) {
    TDmTeste& dm = CriaDm();
    for (int k = 0; k < 2; ++k) {
        auto c = Cartao("00000" + plat::IntToStr(k + 1), 20, 0);
        Parcela(*c->Parcelas, Dia(30), 10);
        Parcela(*c->Parcelas, Dia(60), 10);
        Enc->Cartoes->Add(c.release());
    }
    dm.IniciaTransacao(1);
    // True asks for liquidation numbering: the codes come from order 37 and not from a coupon, and
    // the origin number is VC00000037.
    dm.GeraReceberCartoes(true);
    dm.ConfirmaTransacao(1);
    auto l = Linhas("SELECT CODDOCTO, NUMDOCORIG FROM DOCUREC WHERE CODVINCULO = '000002' ORDER BY CODDOCTO");
    ASSERT_EQ(l.size(), 2u);
    // V, the order in eight digits, TF, the card's position 2, then the instalment letter. Reading
    // the second card is what shows that the position counts from 1 and keeps two cards of one
    // order apart.
    EXPECT_EQ(l[0], (std::vector<std::string>{"V00000037TF2-A", "VC00000037"}));
    EXPECT_EQ(l[1][0], "V00000037TF2-B");
    Enc->Cartoes->Limpa();
}

TEST_F(Dinheiro, CardsDueNowUnderRuleTwoBookOnlyTheCash) {
    TDmTeste& dm = CriaDm();
    // Under this rule a card due now is treated as money received: no receivable and no movement
    // of one, only the 100 in the cash account.
    till.Params->LiquidarDocAVistaRec = "2";
    auto c = Cartao("000003", 100, 0);
    Parcela(*c->Parcelas, Dia(0), 100);
    Enc->Cartoes->Add(c.release());
    dm.IniciaTransacao(1);
    dm.GeraReceberCartoes(false);
    dm.ConfirmaTransacao(1);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DOCUREC"), "0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIREC"), "0");
    EXPECT_EQ(Um("SELECT VALORMOV FROM MOVIMEN"), "100");
    Enc->Cartoes->Limpa();
}

TEST_F(Dinheiro, TwoCardsOfAnNfceTakeTheNotesDocument) {
    auto nfce = std::make_unique<TControleNFCe>();
    nfce->setSerie("001");
    nfce->setNumeroNota("456");
    // The plain pointer is kept because ownership passes to DefineImpressoraFiscal, and the test
    // needs the device's document number later.
    TControleNFCe* dispositivo = nfce.get();
    DefineImpressoraFiscal(std::move(nfce));
    // The fixture's pointer names the former device, which is no longer the current one, so it is
    // cleared. The swap comes before CriaDm so that the closing is tied to the new device.
    till.Dispositivo = nullptr;
    till.Params->UsaNFCe = true;
    TDmTeste& dm = CriaDm();
    till.Params->UsaNFCe = true;
    till.Params->SerieNFCe = "001";
    for (int k = 0; k < 2; ++k) {
        auto c = Cartao("00000" + plat::IntToStr(k + 1), 10, 0);
        Parcela(*c->Parcelas, Dia(30), 10);
        Enc->Cartoes->Add(c.release());
    }
    dm.IniciaTransacao(1);
    dm.GeraReceberCartoes(false);
    dm.ConfirmaTransacao(1);
    auto l = Linhas("SELECT CODDOCTO FROM DOCUREC ORDER BY CODDOCTO");
    ASSERT_EQ(l.size(), 2u);
    // With two cards on one note, the position stands between the document number and TEF. Without
    // it both cards would ask for the same code ending in -A.
    EXPECT_EQ(l[0][0], dispositivo->getNumeroDocumento() + "1TEF-A");
    EXPECT_EQ(l[1][0], dispositivo->getNumeroDocumento() + "2TEF-A");
    Enc->Cartoes->Limpa();
}

// ---- Financing -------------------------------------------------------------------------------

TEST_F(Dinheiro, FinanceCompaniesLookupListsEveryCompanyByDescription) {
    // Inserted in the opposite order to the descriptions: ALFA FIN with code 03 must come first,
    // so neither insertion order nor a missing sort would pass unnoticed.
    till.Executa("INSERT INTO FINANCEIRA (CODFINANCEIRA, DESCRICAO) VALUES ('07', 'ZETA CRED')");
    till.Executa("INSERT INTO FINANCEIRA (CODFINANCEIRA, DESCRICAO) VALUES ('03', 'ALFA FIN')");
    TDmTeste& dm = CriaDm();
    TDBLookupControl controle;
    dm.ConfiguraLookupFinanceiras(&controle);
    EXPECT_EQ(controle.KeyField, "CodFinanceira");
    EXPECT_EQ(controle.ListField, "Descricao");
    // The source is tested first because its data set is used directly below, and the cursor is
    // then moved by hand to read both rows.
    ASSERT_TRUE(controle.ListSource);
    plat::db::TDataSet* lista = controle.ListSource->DataSet();
    ASSERT_EQ(lista->RecordCount(), 2);
    lista->First();
    EXPECT_EQ(lista->FieldByName("CodFinanceira").AsString(), "03");
    lista->Next();
    EXPECT_EQ(lista->FieldByName("Descricao").AsString(), "ZETA CRED");
    dm.ConfiguraLookupFinanceiras(nullptr);  // no control, nothing to bind
}

TEST_F(Dinheiro, FinancingAmountsCodeAndDueDate) {
    // The company is stored as 05 but searched as 5, so the code is filled up with a zero. Its
    // compensation of 0 days is read as 1.
    till.Executa("INSERT INTO FINANCEIRA (CODFINANCEIRA, DESCRICAO, GERAREC, GERACXA, CODCLIENTE, DIASCOMPENSACAO) "
                 "VALUES ('05', 'FINANC', 'S', 'N', '000088', 0)");
    // The plan's charges drive the amounts expected below: TAC 20, TACLOJA 10 and a retention of
    // 2%.
    till.Executa("INSERT INTO PLANOSFINANC (CODFINANCEIRA, CODFORMAPGTO, CODPLANO, DESCFORMAPGTO, NUMPARC, TAC, "
                 "TACLOJA, TAXARETENCAO, SEGUROFINANCIAMENTO, ENTRADA, ATIVO) VALUES ('05', '01', '000001', '10X', 10, "
                 "20, 10, 2, 0, 'N', 'S')");
    TDmTeste& dm = CriaDm();
    till.Params->EmpresaReceber = "02";
    auto f = dm.BuscaFinanceira("5");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Planos && f->Planos->Count() == 1);
    EXPECT_EQ(f->DiasCompensacao, 1);
    f->Plano = f->Planos->GetItem(0);
    f->VlrFinanc = 1000;
    f->VlrParcela = 100;
    f->Rotulo = "A1";
    // Index 20 has an empty suffix and index 3 has "00", as the last two lines of the test show.
    // This is why COEFICIENTE is expected to be empty here.
    f->IndiceCoeficiente = 20;
    Enc->Financiamentos->Add(std::move(f));
    dm.IniciaTransacao(1);
    dm.NumOrdAtual = dm.GeraNumOrd(12);
    dm.GravaFinanciamentosCupom();
    dm.ConfirmaTransacao(1);
    auto l = Linhas("SELECT VALORRETENCAO, VALORRECEBER, VALORENTRADA, COEFICIENTE, CODVENDA FROM FINANCIAMENTO");
    ASSERT_EQ(l.size(), 1u);
    // 1000 less the TAC of 20 is 980; 2% of that is the retention of 19.6, and 980 - 19.6 = 960.4
    // is left to receive.
    EXPECT_EQ(l[0], (std::vector<std::string>{"19,6", "960,4", "0", "", "01000123"}));
    auto d = Linhas("SELECT CODDOCTO, VALORVENDA, VALORDOCTO, TIPODOCTO, DT_VENCIMENTO FROM DOCUREC");
    ASSERT_EQ(d.size(), 1u);
    // Selling company 01 and the label A1 stand before the slash, because the receivables are kept
    // in company 02. Without the label two financings of one coupon would share a code.
    EXPECT_EQ(d[0][0], "01A1/01000123-A");
    // The sale value is 980 less the TACLOJA of 10, while the document value stays at 980.
    EXPECT_EQ(d[0][1], "970");
    EXPECT_EQ(d[0][2], "980");
    EXPECT_EQ(d[0][3], "FI");
    EXPECT_EQ(d[0][4], "21/05/2026");
    EXPECT_EQ(TDmFireBird::RetornaSufixoCoeficiente(3), "00");
    EXPECT_EQ(TDmFireBird::RetornaSufixoCoeficiente(20), "");
}

// ---- Cash movements --------------------------------------------------------------------------

TEST_F(Dinheiro, AccountPostingWithoutAnAccountWritesNothingAndWithOneBooksRegisterA2) {
    TDmTeste& dm = CriaDm();
    // With an empty account neither the cash movement nor the A2 record is written, so the two
    // tables stay in step.
    dm.GravaLancamentoContaCaixa("Suprimento", "DOC", "", 15);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIMEN"), "0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ECF_REGISTROA2"), "0");
    // The test opens no transaction, yet the rows are read over another connection: the call has
    // stored them by itself when it returns.
    dm.GravaLancamentoContaCaixa("Suprimento", "DOC", "CX", 15);
    EXPECT_EQ(Linhas("SELECT DC, NUMDOCORIG, VALORMOV, LANCAVULSO FROM MOVIMEN").at(0),
              (std::vector<std::string>{"C", "DOC", "15", "N"}));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM ECF_REGISTROA2"), "1");
    // The number drawn for the movement stays in NumOrdAtual, where a caller can pick it up after
    // the call.
    EXPECT_EQ(dm.NumOrdAtual, Um("SELECT NUMORD FROM MOVIMEN"));
}

TEST_F(Dinheiro, LooseReceivableMovementFallsDueByTheCustomersTerm) {
    TDmTeste& dm = CriaDm();
    // The test adds no customer row, and the due date comes out as the very date passed in. The
    // movement is of type 01 with document type AV, in the cash-sale account.
    ASSERT_TRUE(dm.GravaMoviRec("00000010", 33, plat::EncodeDate(2026, 5, 20)));
    EXPECT_EQ(Linhas("SELECT DT_VENCIMENTO, TIPODOCTO, TIPOMOV, CONTACXA FROM MOVIREC").at(0),
              (std::vector<std::string>{"20/05/2026", "AV", "01", "VISTA"}));
}

TEST_F(Dinheiro, CashMovementRules) {
    TDmTeste& dm = CriaDm();
    // A missing account is reported by a false result, and nothing is written.
    EXPECT_FALSE(dm.GravaMovimentoCaixa("Historico", "X", "", 10, "C", 0));
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIMEN"), "0");
    const std::string sessenta(60, 'H');
    EXPECT_TRUE(dm.GravaMovimentoCaixa(sessenta, "X", "CX", 10, "D", 0));
    // The history of 60 characters is cut to 50. The rest reads as not loose, not simulated and
    // operator 7, taken from the operator 00007 of SetUp.
    EXPECT_EQ(Um("SELECT CHAR_LENGTH(HISTORICO) || LANCAVULSO || SIMULADO || CODOPERADOR FROM MOVIMEN"), "50NN7");
    // The fixed text takes 34 of the 50 characters, which leaves 16 for the operator's name:
    // "OPERADOR COM VIN". The 1 marks the movement as part of the closing of the till.
    dm.GravaSaldoFechamentoCaixa("CX", "OPERADOR COM VINTE C", 5);
    EXPECT_EQ(Um("SELECT HISTORICO || '|' || MOVFECHAMENTOECF FROM MOVIMEN WHERE VALORMOV = 5"),
              "Saldo Final Fechamento Caixa, Op. OPERADOR COM VIN|1");
    // The liquidation's number VC00000037 is used as origin number and is also added to the given
    // text.
    dm.GravaMovimentoCaixaPagamento("CX", "Liquidação com Cartão", 7);
    EXPECT_EQ(Um("SELECT NUMDOCORIG || '|' || HISTORICO FROM MOVIMEN WHERE VALORMOV = 7"),
              "VC00000037|Ref. Liquidação com Cartão Nº: VC00000037");
    // Once the operation type does not involve the cash account, even a valid account and value
    // give no movement.
    Enc->TipoOperacao->IntCxa = false;
    dm.GravaMovimentoCaixaAVista("CX", 9);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIMEN WHERE VALORMOV = 9"), "0");
}

// The history shows series 1 and the note filled to eight digits, 100000456. The origin number is
// 56 followed by the ten digits 0100000456, so the two texts don't hold the same form of the
// number.
TEST_F(Dinheiro, AnNfceSaleBooksTheNotesHistoryAndDocument) {
    auto nfce = std::make_unique<TControleNFCe>();
    nfce->setSerie("1");
    nfce->setNumeroNota("456");
    DefineImpressoraFiscal(std::move(nfce));
    till.Dispositivo = nullptr;
    TDmTeste& dm = CriaDm();
    till.Params->UsaNFCe = true;
    till.Params->SerieNFCe = "1";
    dm.GravaMovimentoCaixaAVista("CX", 12);
    EXPECT_EQ(Um("SELECT HISTORICO || '|' || NUMDOCORIG || '|' || DC FROM MOVIMEN"),
              "Ref. a NFC-e 100000456|560100000456|C");
}

// ---- Liquidation at the till -----------------------------------------------------------------

TEST_F(Dinheiro, LiquidationEndToEnd) {
    till.Executa("INSERT INTO TIPODOC (TIPODOCTO, DESCTIPO) VALUES ('DP', 'DUPLICATA')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('00000010', 'CLIENTE DEZ')");
    // Three documents alike except for code and situation, all due within the searched range, so
    // only the situation can explain why just D1 is found.
    for (const char* s : {"1", "2", "4"})
        till.Executa(std::string("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, "
                                 "DT_VENCIMENTO, VALORDOCTO, VALORPAGO, VALORDEVOL) VALUES ('01', 'D") +
                     s + "', '00000010', 'DP', '" + s + "', '10.05.2026', 100, 0, 0)");
    TDmTeste& dm = CriaDm();
    // The liquidation has its own account and operation code, set apart from those of a sale so
    // that the postings below can be told from them.
    till.Params->ContaCxaLiq = "LIQ";
    till.Params->CdOperLiqEcf = "050";
    till.Params->UsaAberturaCaixa = "N";
    auto docs = dm.BuscaDocumentosReceber("00000010", "", plat::EncodeDate(2026, 5, 1), plat::EncodeDate(2026, 5, 31),
                                          "", "");
    ASSERT_TRUE(docs);
    ASSERT_EQ(docs->Count(), 1);
    EXPECT_EQ(docs->GetItem(0)->CodDocto, "D1");
    *Enc->DocuRec = *docs->GetItem(0);
    // The document's 100 less 5 discount plus 2.5 interest and fine gives the 97.5 paid.
    Enc->DocuRec->Desconto = 5;
    Enc->DocuRec->JurosMulta = 2.5;
    // Cash of 50 with 10 change means that 40 stays in the drawer, and this is what the cash
    // movement shows. The ENCELIQ row keeps the 50 as handed over.
    Enc->VlrDinheiro = 50;
    Enc->VlrTroco = 10;
    // Settling the document and recording the liquidation share one transaction, so they are
    // stored or dropped together.
    dm.IniciaTransacao(1);
    dm.LiquidaDocumentoReceber();
    dm.GravaLiquidacaoReceber(true);
    dm.ConfirmaTransacao(1);
    auto d = Linhas("SELECT SITUACAO, VALORPAGO, VALORDESC FROM DOCUREC WHERE CODDOCTO = 'D1'");
    EXPECT_EQ(d[0], (std::vector<std::string>{"2", "97,5", "5"}));
    auto m = Linhas("SELECT VALORMOV, TIPOMOV, CODOPER, CONTACXA, ORDEMLIQRECEBER, SEQUENCIAENCELIQ FROM MOVIREC");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], (std::vector<std::string>{"97,5", "04", "050", "LIQ", "37", "5"}));
    EXPECT_EQ(Linhas("SELECT VALORMOV, NUMDOCORIG FROM MOVIMEN WHERE CONTACX = 'LIQ'").at(0),
              (std::vector<std::string>{"40", "VC00000037"}));
    // CriaDm emptied the message list, so a message found here was shown by this liquidation and
    // makes the test fail with its text.
    for (auto& m : till.Mensagens->shown) ADD_FAILURE() << m.text;
    EXPECT_EQ(Linhas("SELECT DOCUMENTO, VLRDINHEIRO, SEQUENCIA FROM ENCELIQ").at(0),
              (std::vector<std::string>{"37", "50", "5"}));
    // Order 37 ties the rows together: it is in the receivable's movement, in ENCELIQ as the
    // document, and in this header.
    EXPECT_EQ(Um("SELECT ORDEMLIQRECEBER FROM LIQRECEBERCHEQUEPRECABEC"), "37");
}

// The closing names a document that has no row in DOCUREC. Settling must raise an error and not
// pass quietly, since otherwise the money would be taken with nothing marked as paid.
TEST_F(Dinheiro, SettlingADocumentMissingHereRaises) {
    TDmTeste& dm = CriaDm();
    Enc->DocuRec->CodDocto = "NAOEXISTE";
    Enc->DocuRec->TipoDocto = "DP";
    Enc->DocuRec->DataVencimento = "10/05/2026";
    Enc->DocuRec->Valor = 10;
    dm.IniciaTransacao(1);
    EXPECT_THROW(dm.LiquidaDocumentoReceber(), plat::Exception);
    // The error does not end the transaction; the caller has to cancel it, and only then is the
    // empty MOVIREC read.
    dm.CancelaTransacao(1);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIREC"), "0");
}

// ---- Credits ---------------------------------------------------------------------------------

TEST_F(Dinheiro, CreditListsAndTheirReversal) {
    TDmTeste& dm = CriaDm();
    till.Params->PrincipalServ = "S";
    // When there is nothing to offer the result is null and not an empty list, so callers must
    // test it before use.
    EXPECT_EQ(dm.BuscaCreditosDisponiveis("", "00000010", ""), nullptr);
    // The list by customer leaves this credit out, but a search by its voucher number V123 returns
    // it. A caller who searches by voucher must therefore look at the balance itself.
    till.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                 "VALORMOVIMENTO, VALORAPROVEITADO, NUMVALECOMPRAS) VALUES ('01', '56', 'C1', '00000010', 'C', 100, "
                 "-120, 'V123')");
    EXPECT_EQ(dm.BuscaCreditosDisponiveis("", "00000010", ""), nullptr);
    auto porVale = dm.BuscaCreditosDisponiveis("", "00000010", "V123");
    ASSERT_TRUE(porVale);
    EXPECT_EQ(porVale->Count(), 1);

    till.Executa("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                 "VALORMOVIMENTO, VALORAPROVEITADO) VALUES ('01', '56', 'C2', '00000010', 'C', 100, 0)");
    auto lista = dm.BuscaCreditosDisponiveis("", "00000010", "");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    // Only part of the credit is used: 30 of 100. The list then moves into the closing, from where
    // the next calls read it.
    lista->GetItem(0)->ValorUsado = 30;
    Enc->Creditos = std::move(lista);
    till.Params->UtilizaPAFECF = true;
    dm.IniciaTransacao(1);
    // The two calls belong together: after them the credit shows 30 as used and a row of type M
    // records the same 30 against coupon 01000123.
    dm.GravaCreditosUtilizados();
    dm.AtualizaCreditosUtilizados();
    dm.ConfirmaTransacao(1);
    EXPECT_EQ(Um("SELECT VALORAPROVEITADO FROM CREDITOS WHERE DOCUMENTO = 'C2' AND TIPOREGISTRO = 'C'"), "30");
    EXPECT_EQ(Linhas("SELECT DOCUMENTOBAIXA, VALORMOVIMENTO FROM CREDITOS WHERE TIPOREGISTRO = 'M'").at(0),
              (std::vector<std::string>{"01000123", "30"}));
    dm.IniciaTransacao(1);
    // The reversal takes both effects back: the used value returns from 30 to 0 and the M row is
    // gone, so the credit can be spent again.
    dm.EstornaCreditosCupom();
    dm.ConfirmaTransacao(1);
    EXPECT_EQ(Um("SELECT VALORAPROVEITADO FROM CREDITOS WHERE DOCUMENTO = 'C2' AND TIPOREGISTRO = 'C'"), "0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CREDITOS WHERE TIPOREGISTRO = 'M'"), "0");
}

TEST_F(Dinheiro, AVoucherOfJanuary31stIsValidToTheEndOfFebruary) {
    TDmTeste& dm = CriaDm();
    till.Params->UsaPosto = "S";
    till.Params->UsaValeCompras = true;
    // One month after 31 January would be a day that February lacks, so the date falls back to the
    // month's last day, 29/02/2024 in that leap year.
    till.Params->Validade = 1;
    till.Params->PrincipalServ = "S";
    // The clock is fixed at noon of the day in question for as long as this object lives. Without
    // it the expected date would depend on the day the test runs.
    plat::ScopedClock relogio(plat::EncodeDate(2024, 1, 31) + 0.5);
    ASSERT_TRUE(dm.GravaCreditoCliente(25));
    auto l = Linhas("SELECT DOCUMENTO, TIPOREGISTRO, DOCUMENTOBAIXA, VALORMOVIMENTO, VALIDADE, CHAR_LENGTH(NUMVALECOMPRAS), "
                    "USUALTERACAO FROM CREDITOS");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0], (std::vector<std::string>{"01000123", "C", "00000000", "25", "29/02/2024", "16", "CAIXA1"}));
}

// ---- Cash openings and shifts ----------------------------------------------------------------

TEST_F(Dinheiro, TheLaterOpenOpeningGivesTheShift) {
    // Two openings of the same user are left open, on 19 and 20 May with shifts 1 and 2. The later
    // date must win, and its shift gives the description TARDE.
    till.Executa("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA, CODTURNO) VALUES "
                 "('01', 'CAIXA1', '19.05.2026', '19.05.2026', '1')");
    till.Executa("INSERT INTO ABERTURACAIXA (CODEMPRESA, USUARIO, DATAABERTURA, DT_ABERTURA, CODTURNO) VALUES "
                 "('01', 'CAIXA1', '20.05.2026', '20.05.2026', '2')");
    till.Executa("INSERT INTO TURNO (CODIGO, DESCRICAO) VALUES ('2', 'TARDE')");
    TDmTeste& dm = CriaDm();
    EXPECT_EQ(dm.BuscaCaixaAberto(), "2");
    EXPECT_EQ(dm.BuscaDescricaoTurno(), "TARDE");
    till.Params->UsaAberturaCaixa = "S";
    // Two open openings on different days do not count as a duplicate.
    EXPECT_FALSE(dm.VerificaAberturaCaixaDuplicada());
}

TEST_F(Dinheiro, NoOpeningGivesNoShiftWithoutReadingShifts) {
    // With the table gone, a read of it would raise an error. The empty result therefore proves
    // that the shift is not looked up when there is no opening.
    till.Executa("DROP TABLE TURNO");
    TDmTeste& dm = CriaDm();
    EXPECT_EQ(dm.BuscaDescricaoTurno(), "");
}

TEST_F(Dinheiro, ShiftGrossValueOfCouponsCountsEqualItems) {
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CANCELADO, CODIGOOPERADOR, "
                 "CODTURNO) VALUES ('01', '0001', '000001', '0001', '20.05.2026', 'N', '7', '1')");
    // The two items agree in product, grade and value and differ only in the item number. A query
    // that merged equal rows would give 10 instead of 20.
    for (const char* item : {"001", "002"})
        till.Executa(std::string("INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, MAQUINA, ITEM, CODPROD, "
                                 "CODGRADE, TOTALITEMIMPRESSORA, VLRDESC, CANCELADO) VALUES ('01', '0001', '000001', "
                                 "'0001', '") +
                     item + "', '1', '0000', 10, 0, 'N')");
    TDmTeste& dm = CriaDm();
    EXPECT_DOUBLE_EQ(dm.BuscaValorBrutoTurno("1", "7", plat::EncodeDate(2026, 5, 20)), 20);
    // The cancelled total takes the company as its first argument, unlike the gross value above.
    // No row is cancelled, so it is 0.
    EXPECT_DOUBLE_EQ(dm.BuscaTotalCanceladoTurno("01", "1", "7", plat::EncodeDate(2026, 5, 20)), 0);
    EXPECT_TRUE(dm.ExisteVendaTurno("01", "1", "7", plat::EncodeDate(2026, 5, 20)));
}

TEST_F(Dinheiro, NfceShiftGrossValueAddsTheItemDiscounts) {
    // The closing row and the note are tied by the same order code P1 and carry the same shift,
    // operator and date that the search asks for.
    till.Executa("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, TURNO, CODIGOOPERADOR, DT_MOVIMENTO) VALUES "
                 "('01', '56', 'P1', '1', '7', '20.05.2026')");
    till.Executa("INSERT INTO NFSAIDC (CODEMPRESA, TIPOPEDIDO, SERIE, NUMNF, CODPEDIDO, CANCELADO, CODTURNO, "
                 "CODIGOOPERADOR, CAIXA, DT_EMISSAO, TOTALNF, OUTRASDESPESAS, DESCONTOVLR) VALUES ('01', '56', 'A', "
                 "'000000001', 'P1', 'N', '1', '7', 0, '20.05.2026', 90, 0, 0)");
    // The item's value of 90 is already net of its discount of 10, so the gross value is 90 + 10 =
    // 100 and not the note's total of 90.
    till.Executa("INSERT INTO NFSAIDI (CODEMPRESA, TIPOPEDIDO, SERIE, NUMNF, CODPROD, TOTALRATEADO, DESCONTOVLR) "
                 "VALUES ('01', '56', 'A', '000000001', '1', 90, 10)");
    TDmTeste& dm = CriaDm();
    // Makes the shift's value come from the note tables instead of the coupon tables used in the
    // test before.
    till.Params->UsaNFCe = true;
    EXPECT_DOUBLE_EQ(dm.BuscaValorBrutoTurno("1", "7", plat::EncodeDate(2026, 5, 20)), 100);
}

// ---- A failed closing leaves nothing -----------------------------------------------------------

class DinheiroServidor : public Dinheiro {
protected:
    // The settings text names the second database as the server and says that this till is not the
    // main one, so credits are read from and written to that base.
    DinheiroServidor() : Dinheiro("[CONEXAOSERV]\nCAMINHO=" + Servidor().Path() + "\nPRINCIPAL=N\n") {}
    // Static because it is called while the base class is still being built, when no object is
    // ready. The database is made at the first call and then kept for the whole run, so rows
    // outlive a single test.
    static const TestDatabase& Servidor() {
        static TestDatabase base;
        return base;
    }
};

TEST_F(DinheiroServidor, AFailingThirdReceivableLeavesNoRowOnEitherBase) {
    TDmTeste& dm = CriaDm();
    {
        auto c = Servidor().Connect();
        // The server base is shared and lasts, so credits left by an earlier run of a test are
        // removed before the counts below are made.
        c->ExecuteDirect("DELETE FROM CREDITOS");
        c->ExecuteDirect("INSERT INTO CREDITOS (CODEMPRESA, TIPODOCUMENTO, DOCUMENTO, CODCLIENTE, TIPOREGISTRO, "
                         "VALORMOVIMENTO, VALORAPROVEITADO) VALUES ('01', '56', 'S1', '00000010', 'C', 100, 0)");
    }
    // The third instalment's code is taken already.
    till.Executa("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, NUMDOCORIG) VALUES ('01', '01000123-C', 'OUTRO')");
    // These become the codes -A, -B and -C. The first two can be written and the third meets the
    // existing row, so the failure comes when there is already something to undo.
    for (int i = 0; i < 3; ++i) Parcela(*Enc->Receber->Parcelas, Dia(30 * (i + 1)), 10);
    // The connection must stand before the credits are searched, as the only credit is on the
    // server.
    ASSERT_TRUE(dm.ConectaBaseRemota());
    auto creditos = dm.BuscaCreditosDisponiveis("", "00000010", "");
    ASSERT_TRUE(creditos);
    creditos->GetItem(0)->ValorUsado = 40;
    Enc->Creditos = std::move(creditos);
    till.Params->UtilizaPAFECF = true;

    // One transaction number covers both databases here: the credit is changed on the server and
    // the receivables are written locally before the failure.
    dm.IniciaTransacao(1);
    dm.GravaCreditosUtilizados();
    dm.AtualizaCreditosUtilizados();
    dm.NumOrdAtual = dm.GeraNumOrd(12);
    // Any standard exception is accepted, since the clash is raised by the database and not by a
    // rule of the closing.
    EXPECT_THROW(dm.GeraReceberEncerramento(), std::exception);
    dm.CancelaTransacao(1);

    // Counting by origin number leaves out the row that caused the clash, whose origin is OUTRO.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DOCUREC WHERE NUMDOCORIG = '5601000123'"), "0");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM MOVIREC"), "0");
    // The server is read through its own connection, which shows that cancelling reached it and
    // not only the local base.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CREDITOS WHERE TIPOREGISTRO = 'M'", &Servidor()), "0");
    EXPECT_EQ(Um("SELECT VALORAPROVEITADO FROM CREDITOS WHERE DOCUMENTO = 'S1'", &Servidor()), "0");

    // The same closing without the clash commits on both bases.
    till.Executa("DELETE FROM DOCUREC WHERE NUMDOCORIG = 'OUTRO'");
    // The closing still holds the same instalments and the credit with its 40, so the steps can
    // simply be repeated. The order number drawn before is used again.
    dm.IniciaTransacao(1);
    dm.GravaCreditosUtilizados();
    dm.AtualizaCreditosUtilizados();
    dm.GeraReceberEncerramento();
    dm.ConfirmaTransacao(1);
    EXPECT_EQ(Um("SELECT COUNT(*) FROM DOCUREC WHERE NUMDOCORIG = '5601000123'"), "3");
    // The used value is 40 and not 80, which shows that the first attempt left nothing on the
    // server to be added to.
    EXPECT_EQ(Um("SELECT VALORAPROVEITADO FROM CREDITOS WHERE DOCUMENTO = 'S1'", &Servidor()), "40");
}

} // namespace
