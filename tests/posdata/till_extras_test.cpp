// The till's extras on embedded databases: freight letters and change cheques of a closing,
// customers' cheques, operator promotions, popular-pharmacy prescriptions, request codes, the
// coupon and DAV lookups, the registration of a partner's DAV and the coupon document sent back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dav/cheque.h"
#include "devices/eletronicos/controlenfce.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "statutory/servicos.h"
#include "support/posdata.h"

namespace {

using mvtest::TTillFixture;

// Fixture for the till tests. It hangs the operator and the closing on the device and puts a
// company and an empty product list behind free accessors. Those accessors do not belong to the
// fixture, so TearDown has to undo what SetUp installs there before the members are destroyed.
class Extras : public ::testing::Test {
protected:
    // Time stands still at 20 May 2026, 10:00. Expected dates and the promotion periods below are
    // chosen around that day, so moving it changes several results.
    Extras() : relogio(plat::EncodeDateTime(2026, 5, 20, 10, 0, 0, 0)) {}

    void SetUp() override {
        // The product list is reached through a free function and may still hold items from an
        // earlier test; the prescription test counts on list positions starting at zero.
        ColProdutos().Clear();
        till.SemeiaParametros();
        // The phone begins with 11, the same area code as the first promotion of the operator
        // test, and the name is read back by RetornaCampoEmpresa.
        till.Executa("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO, TELEFONE) VALUES ('01', 'LOJA', 'SP', "
                     "'1133334444')");
        till.Executa("UPDATE PARAFAT SET CLIENTEAV = '00000001'");
        auto empresa = std::make_unique<TEmpresa>();
        empresa->CodEmpresa = "01";
        empresa->CGC = "11222333000181";
        // This number comes back as nEmp in the coupon document.
        empresa->CodCaps = 77;
        DefineEmpresaPdv(std::move(empresa));
        operador = std::make_shared<TOperador>();
        operador->CodOper = "00007";
        operador->Usuario = "CAIXA1";
        operador->CodVendedor = "000003";
        till.Controle->operador = operador;
        // Same day as the frozen clock but held as text. An expected 20/05/2026 fits either
        // source, so keep the two in step.
        till.Dispositivo->DataMovimento = "20/05/2026";
        enc = std::make_unique<TEncerramento>();
        // The device gets a plain pointer; the fixture keeps ownership through enc.
        till.Dispositivo->Encerramento = enc.get();
    }
    void TearDown() override {
        // The device is asked for again instead of using till.Dispositivo, because the NFC-e test
        // installs another one and sets that member to null. The pointer must go before enc is
        // destroyed, or the device would be left pointing at freed memory.
        if (auto* d = ImpressoraFiscal()) d->Encerramento = nullptr;
        ColProdutos().Clear();
        DefineEmpresaPdv(nullptr);
    }

    // Reads a whole result as text over a connection of its own, so it sees committed data and not
    // the pending work of the module. That is why the tests confirm their transactions before
    // checking. A null becomes "<null>", which keeps it apart from an empty string.
    std::vector<std::vector<std::string>> Linhas(const std::string& sql) {
        auto c = till.Banco().Connect();
        std::vector<std::vector<std::string>> linhas;
        {
            // The inner block destroys the query before its connection is closed.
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
    // First row of the result. Without rows it gives an empty vector, so a comparison fails
    // cleanly instead of reading past the end.
    std::vector<std::string> Linha(const std::string& sql) {
        auto l = Linhas(sql);
        return l.empty() ? std::vector<std::string>{} : l[0];
    }
    // First column of the first row; "<nada>" means that no row came back, as opposed to "<null>"
    // for a row with a null value.
    std::string Um(const std::string& sql) {
        auto l = Linhas(sql);
        return l.empty() ? std::string("<nada>") : l[0][0];
    }
    // Creates the module at the first call and returns the existing one afterwards. Creation loads
    // the parameters, so a test that changes till.Params has to call this first or its change may
    // be overwritten.
    TDmFireBird& Dm() { return till.Dm ? *till.Dm : till.CriaDm(); }

    // Cheques from here differ in their number alone; bank, agency and account are shared, so the
    // number is what tells the rows apart in the tests.
    static std::unique_ptr<TCheque> Cheque(const std::string& numero) {
        auto c = std::make_unique<TCheque>();
        c->Codbanco = "001";
        c->Codagencia = "1234";
        c->Conta = "99999";
        c->Numcheque = numero;
        c->Vencimento = "30/05/2026";
        c->Valor = 25;
        return c;
    }

    // Members are destroyed in reverse order: the closing goes first and the clock last, so the
    // till is built and torn down under the frozen time.
    plat::ScopedClock relogio;
    TTillFixture till;
    std::shared_ptr<TOperador> operador;
    std::unique_ptr<TEncerramento> enc;
};

// ---- Freight letters and cheques -------------------------------------------------------------

TEST_F(Extras, FreightLetterIsRecordedOnceByCompanyDocumentAndCustomer) {
    TCartaFrete carta;
    carta.CodEmpresa = "01";
    carta.NumDocumento = "CF-100";
    carta.CodCliente = "00000010";
    carta.Transportadora = "TRANSPORTES SUL";
    carta.DtMovimento = plat::EncodeDate(2026, 5, 20);
    // A short till number on purpose: "7" is stored as "0007", while the coupon already has its
    // six digits.
    carta.Pdv = "7";
    carta.Cupom = "000123";
    carta.VlrCartaFrete = 500;
    carta.VlrUtilizado = 320.5;
    carta.NomeFuncClie = "MOTORISTA";
    carta.NumDocOrig = "560007000123";
    // True means the letter is still free, so this has to be asked before the record is written.
    EXPECT_TRUE(Dm().VerificaCartaFreteNaoUsada("01", "CF-100", "00000010"));
    Dm().GravaCartaFrete(&carta);
    // Numbers read as text carry a decimal comma, hence 320.5 is expected as "320,5".
    EXPECT_EQ(Linha("SELECT PDV, CUPOM, VLRCARTAFRETE, VLRUTILIZADO, TRANSPORTADORA FROM MVCARTAFRETE"),
              (std::vector<std::string>{"0007", "000123", "500", "320,5", "TRANSPORTES SUL"}));
    EXPECT_FALSE(Dm().VerificaCartaFreteNaoUsada("01", "CF-100", "00000010"));
    // The same document of the same company stays free for another customer, so the customer is
    // part of the key.
    EXPECT_TRUE(Dm().VerificaCartaFreteNaoUsada("01", "CF-100", "00000011"));
    // A try block instead of EXPECT_THROW, because the text is checked too. FAIL returns from the
    // test and throws nothing, so the handler cannot swallow it.
    try {
        Dm().GravaCartaFrete(&carta);
        FAIL() << "a letter used twice";
    } catch (const plat::Exception& e) {
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a "starts with" check. The cause after the carriage return is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao gravar movimento de Carta Frete: \r", 0), 0u);
    }
}

// Follows change cheques from registration through the list to the hand-out. Registration leaves
// EMITIDO at "N", the hand-out turns it to "S", and a second hand-out must find the "S" and fail.
TEST_F(Extras, ChangeChequesAreListedWhileAvailableAndHandedOutOnce) {
    till.Executa("INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('001', 'BANCO UM')");
    // The temporary cheque dies at the end of the statement, so the module can use it during the
    // call but must not keep the pointer.
    Dm().CadastraChequeTroco(Cheque("000001").get());
    Dm().CadastraChequeTroco(Cheque("000002").get());
    till.Executa("INSERT INTO CHEQUETROCO (CODEMPRESA, CODBANCO, CODAGENCIA, CONTA, NUMCHEQUE) VALUES ('01', '002', "
                 "'1', '1', '000009')");  // no state: never listed
    {
        auto l = Dm().ListaChequesTroco();
        std::vector<std::string> numeros;
        for (; !l->Eof(); l->Next()) numeros.push_back(l->FieldByName("NUMERO").AsString());
        EXPECT_EQ(numeros, (std::vector<std::string>{"000001", "000002"}));
        // The first list has been read to its end, so a fresh one is opened to look at the first
        // row.
        auto primeiro = Dm().ListaChequesTroco();
        // The bank text joins the code of the cheque with the name from BANCOS: "001" and "BANCO
        // UM" give "001 - BANCO UM".
        EXPECT_EQ(primeiro->FieldByName("BANCO").AsString(), "001 - BANCO UM");
        EXPECT_EQ(primeiro->FieldByName("SELECIONADO").AsString(), "N");
    }
    EXPECT_EQ(Linha("SELECT EMITIDO, VENCIMENTO, DTCADASTRO FROM CHEQUETROCO WHERE NUMCHEQUE = '000001'"),
              (std::vector<std::string>{"N", "30/05/2026", "20/05/2026"}));

    // Coupon mode: till and coupon; an empty list runs no update.
    Dm().GravaChequeTroco();
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CHEQUETROCO WHERE EMITIDO = 'S'"), "0");
    // The closing's list identifies the cheque by its bank data and number; the row itself was
    // registered above and is merely updated. A unique_ptr cannot be copied, so c is not used
    // again after being handed over.
    auto c = Cheque("000001");
    enc->ChequesTroco->adicionar(c);
    Dm().GravaChequeTroco();
    // Till and coupon are filled in from the current sale, and SERIE stays null because no
    // electronic note is involved.
    EXPECT_EQ(Linha("SELECT EMITIDO, PDV, CUPOM, SERIE FROM CHEQUETROCO WHERE NUMCHEQUE = '000001'"),
              (std::vector<std::string>{"S", "0003", "000123", "<null>"}));
    // A cheque already handed out is refused.
    try {
        // Nothing removed the cheque from the closing's list, so the second call meets the same
        // row, now marked "S".
        Dm().GravaChequeTroco();
        FAIL() << "handed out twice";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Erro ao atualizar cheque troco: \r", 0), 0u);
    }
}

// The counterpart of the coupon mode: with an NFC-e device the cheque is tied to series and note
// number, and the till and coupon columns are left as they were.
TEST_F(Extras, WithNfceChangeChequesTakeTheNoteAndKeepTillAndCoupon) {
    auto nfce = std::make_unique<TControleNFCe>();
    nfce->setSerie("001");
    // Given with three digits and expected in the table padded to eight, as "00000456".
    nfce->setNumeroNota("456");
    // SetUp attached the closing to the former device, so the new one needs it as well; otherwise
    // it would have no change cheques to hand out.
    nfce->Encerramento = enc.get();
    // Ownership passes to the global device here and nfce is empty afterwards, so the setters
    // above have to come first.
    DefineImpressoraFiscal(std::move(nfce));
    // This member belonged to the device just replaced; from here on nothing in the test may go
    // through it.
    till.Dispositivo = nullptr;
    till.Params->UsaNFCe = true;
    Dm();
    // Set a second time because creating the module loads the parameters and may have replaced the
    // value set above.
    till.Params->UsaNFCe = true;
    Dm().CadastraChequeTroco(Cheque("000005").get());
    // Values that differ from the current till and coupon, so the last check can tell "left alone"
    // from "written again".
    till.Executa("UPDATE CHEQUETROCO SET PDV = '0009', CUPOM = '000777'");
    auto c = Cheque("000005");
    enc->ChequesTroco->adicionar(c);
    Dm().GravaChequeTroco();
    EXPECT_EQ(Linha("SELECT EMITIDO, SERIE, NUMNF, PDV, CUPOM FROM CHEQUETROCO"),
              (std::vector<std::string>{"S", "001", "00000456", "0009", "000777"}));
}

// The first argument chooses between all cheques of a taxpayer (false) and the returned ones
// (true).
TEST_F(Extras, CustomersChequesByTaxpayerNumber) {
    auto cheque = [&](const std::string& numero, const std::string& devolvido) {
        till.Executa("INSERT INTO PRETERC (CODEMPRESA, CODBANCO, CODAGEN, CONTA, NUMCHEQUE, CGCCPF, CHDEVOLVIDO, "
                     "VLRCHEQUE, DT_EMISSAO, SACADO) VALUES ('01', '001', '1', '2', '" + numero +
                     "', '12345678909', '" + devolvido + "', 100, '10.05.2026', 'FULANO')");
    };
    cheque("1", "N");
    cheque("2", "S");
    // No match gives a null pointer and not an empty list, so callers have to test for null before
    // counting.
    EXPECT_EQ(Dm().BuscaChequesCpfCnpj(false, "99999999999"), nullptr);
    EXPECT_EQ(Dm().BuscaChequesCpfCnpj(false, "12345678909")->Count(), 2);
    auto devolvidos = Dm().BuscaChequesCpfCnpj(true, "12345678909");
    ASSERT_EQ(devolvidos->Count(), 1);
    EXPECT_EQ(devolvidos->GetItem(0)->Numcheque, "2");
    // The date goes in as 10.05.2026 and comes back as text with slashes.
    EXPECT_EQ(devolvidos->GetItem(0)->GetDt_emissao(), "10/05/2026");
    EXPECT_EQ(devolvidos->GetItem(0)->Codagencia, "1");
}

// ---- Promotions, pharmacy, small registers ---------------------------------------------------

TEST_F(Extras, OperatorPromotionsByAreaCodeForClaro) {
    // Four promotions, each with one reason to be kept or dropped on 20 May: area code 11, area
    // code 21, no area code, and a period that starts on 1 June.
    till.Executa("INSERT INTO PROMOCAOCLARO (CODPROMO, DESCPROMO, DATAINICIAL, DATAFINAL, DDDPROMOCAO, PROMOCAOPOC) "
                 "VALUES (1, 'SP', '01.05.2026', '31.05.2026', '11', 'S')");
    till.Executa("INSERT INTO PROMOCAOCLARO (CODPROMO, DESCPROMO, DATAINICIAL, DATAFINAL, DDDPROMOCAO) VALUES (2, 'RJ', "
                 "'01.05.2026', '31.05.2026', '21')");
    till.Executa("INSERT INTO PROMOCAOCLARO (CODPROMO, DESCPROMO, DATAINICIAL, DATAFINAL, DDDPROMOCAO) VALUES (3, "
                 "'TODOS', '01.05.2026', '31.05.2026', NULL)");
    till.Executa("INSERT INTO PROMOCAOCLARO (CODPROMO, DESCPROMO, DATAINICIAL, DATAFINAL) VALUES (4, 'FUTURA', "
                 "'01.06.2026', '30.06.2026')");
    // Asks the module again at each call, so a change of operator takes effect. The codes are
    // collected in list order, which the comparisons therefore check as well.
    auto codigos = [&]() {
        auto ds = Dm().DsPromocoesOperadora();
        std::vector<int> r;
        for (ds->DataSet()->First(); !ds->DataSet()->Eof(); ds->DataSet()->Next())
            r.push_back(ds->DataSet()->FieldByName("CODPROMO").AsInteger());
        return r;
    };
    Dm();  // the module loads the parameters first
    // Lower case is still recognised as the operator with filters.
    till.Params->NomeOperadora = "claro";
    // Promotion 2 falls out by its area code. Promotion 3 shows that a null area code is accepted,
    // so promotion 4, also without one, is dropped for its dates.
    EXPECT_EQ(codigos(), (std::vector<int>{1, 3}));
    till.Params->NomeOperadora = "OUTRA";
    // For another operator neither area code nor period filters the list, so even the future
    // promotion appears.
    EXPECT_EQ(codigos(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(Dm().VerificaPromocaoPoc(1));
    // Promotion 2 was inserted without PROMOCAOPOC; the null reads as false.
    EXPECT_FALSE(Dm().VerificaPromocaoPoc(2));
    // A code that no promotion has also answers false and raises nothing.
    EXPECT_FALSE(Dm().VerificaSegundoProdutoCustoZero(99));
}

// Writes one header and one row per item that is not cancelled, then cancels the prescription,
// which marks the header and keeps the items.
TEST_F(Extras, PrescriptionOfTheCouponSkipsCancelledItemsAndCutsTheQuantity) {
    Dm();  // the module loads the parameters first
    till.Params->ControlaFarmaciaPopular = true;
    enc->Receita.CpfPaciente = "12345678909";
    enc->Receita.CrmMedico = "CRM123";
    enc->Receita.DataPrescricao = "18/05/2026";
    enc->Receita.UF = "SP";
    enc->Receita.NumeroAutorizacao = "AUT-1";
    enc->Receita.NomePaciente = "PACIENTE";
    // Products 000001 to 000003, of which the middle one (i = 1) is cancelled.
    for (int i = 0; i < 3; ++i) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = "00000" + std::to_string(i + 1);
        p->FarmaciaPopular = true;
        p->Cancelado = i == 1;
        // The fraction is dropped, not rounded: 2.9 is expected as 2, where rounding would give 3.
        p->QuantidadeAutorizada = 2.9;
        p->Posologia = 3;
        p->ParcelaMS = 10.5;
        p->ParcelaPaciente = 1.5;
        ColProdutos().Add(std::move(p));
    }
    // The caller opens and confirms the transaction around the write; before the confirmation the
    // check on its own connection would find no rows.
    Dm().IniciaTransacao(1);
    Dm().GravaReceitaFarmaciaPopular();
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Linhas("SELECT PDV, CUPOM, CPFPACIENTE, DATAPRESCRICAO, CANCELADO FROM FARMACIAPOPULARC"),
              (std::vector<std::vector<std::string>>{{"0003", "000123", "12345678909", "18/05/2026", "N"}}));
    // ITEM is the position in the product list, counted from zero with cancelled items included.
    // The rows are therefore 000 and 002, with no renumbering, and a product without a grade gets
    // "0000".
    EXPECT_EQ(Linhas("SELECT ITEM, CODPROD, CODGRADE, QUANTIDADEAUTORIZADA, POSOLOGIA FROM FARMACIAPOPULARI ORDER BY "
                     "ITEM"),
              (std::vector<std::vector<std::string>>{{"000", "000001", "0000", "2", "3"},
                                                     {"002", "000003", "0000", "2", "3"}}));
    Dm().CancelaDadosReceita("01", "0003", "000123");
    EXPECT_EQ(Um("SELECT CANCELADO FROM FARMACIAPOPULARC"), "S");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM FARMACIAPOPULARI"), "2");
}

TEST_F(Extras, SmallRegisters) {
    // The first code is taken as it comes, so the test does not depend on where the counter
    // starts.
    const int primeiro = Dm().ProximoCodigoSolicitacao();
    EXPECT_EQ(Dm().ProximoCodigoSolicitacao(), primeiro + 1);
    // Reading the current code twice gives the same number: this call does not advance the
    // counter, unlike ProximoCodigoSolicitacao.
    EXPECT_EQ(Dm().CodigoSolicitacaoAtual(), primeiro + 1);
    EXPECT_EQ(Dm().CodigoSolicitacaoAtual(), primeiro + 1);

    till.Executa("INSERT INTO ESTADOS (ESTADO, NOME) VALUES ('SP', 'SAO PAULO')");
    EXPECT_TRUE(Dm().VerificaEstado("SP"));
    EXPECT_FALSE(Dm().VerificaEstado("XX"));

    // One valid coupon with a DAV and a machine, and below it a cancelled one without either.
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, CANCELADO, CODDAV, MAQUINA) VALUES ('01', '0003', "
                 "'000010', 'N', 'DAV1', '001')");
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, CANCELADO) VALUES ('01', '0003', '000011', 'S')");
    EXPECT_TRUE(Dm().VerificaCupomNaoCancelado("000010", "0003", "01"));
    EXPECT_FALSE(Dm().VerificaCupomNaoCancelado("000011", "0003", "01"));
    // An unknown coupon answers false just like a cancelled one, so false does not prove that the
    // coupon exists.
    EXPECT_FALSE(Dm().VerificaCupomNaoCancelado("000010", "0004", "01"));
    EXPECT_TRUE(Dm().VerificaDavCupomPdv("DAV1"));
    EXPECT_FALSE(Dm().VerificaDavCupomPdv("DAV2"));
    EXPECT_EQ(Dm().BuscaMaquinaDav("DAV1"), "001");

    // One column of a company's row; names outside the catalogue never reach the statement.
    EXPECT_EQ(Dm().RetornaCampoEmpresa("FILIAIS", "NOMEEMPRESA", "01"), "LOJA");
    // Names are accepted in lower case, and a company without a row gives an empty string instead
    // of an error.
    EXPECT_EQ(Dm().RetornaCampoEmpresa("filiais", "telefone", "02"), "");
    EXPECT_ANY_THROW(Dm().RetornaCampoEmpresa("FILIAIS", "SEMCOLUNA", "01"));
    EXPECT_ANY_THROW(Dm().RetornaCampoEmpresa("FILIAIS", "NOMEEMPRESA FROM FILIAIS --", "01"));

    // The operator-test flag of the web parameters.
    EXPECT_FALSE(till.Params->ExibeClaroTeste);
    till.Executa("INSERT INTO PARAWEB2 (EXIBECLAROTESTE) VALUES ('S')");
    // The module already exists at this point, so the row just inserted counts after this explicit
    // load.
    Dm().CarregaParaWeb2(*till.Params);
    EXPECT_TRUE(till.Params->ExibeClaroTeste);
}

// ---- Partner DAV documents -------------------------------------------------------------------

std::unique_ptr<produto> ProdutoParceiro(const std::string& codigo, const std::string& clas, const std::string& cst,
                                         int nbs = 0) {
    // Builds one item of a partner's document. The rates are not zero and the two prices differ
    // (10 regional, 11 unit), so the stored row shows which values were used and which were
    // dropped.
    auto p = std::make_unique<produto>();
    p->cProd = codigo;
    p->xProd = "PRODUTO " + codigo;
    p->clas = clas;
    p->CST = cst;
    p->VBC = 100;
    p->pICMS = 18;
    p->ISS = 5;
    p->NBS = nbs;
    p->uCom = "UN";
    p->uVen = "UN";
    p->vFator = 1;
    p->tFator = "M";
    p->vUnVen = 12;
    p->NCM = "27101259";
    // Three digits here, stored with a leading zero as "0102".
    p->CSOSN = "102";
    p->valorRegional = 10;
    p->valorUnitario = 11;
    return p;
}

// Imports the same document twice, first for an unknown CPF and then for a known one, to separate
// what is created from what is updated.
TEST_F(Extras, PartnerDavRegistersCustomerProductsAndCardPlans) {
    // The customer the second import must find by CPF; the COMPCLIE row is his detail record.
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF) VALUES ('00000055', 'ANTIGO', '98765432100')");
    till.Executa("INSERT INTO COMPCLIE (CODCLIENTE) VALUES ('00000055')");
    // Builds a new document for each import; the CPF is the one thing that varies between them.
    auto dav = [](const std::string& cpf) {
        auto d = std::make_unique<buscarDAV>();
        d->cliente = std::make_unique<cliente>();
        d->cliente->CPF = cpf;
        d->cliente->xNome = "CLIENTE PARCEIRO";
        d->cliente->xLgr = "RUA A";
        // Six digits on purpose: the address line keeps "123456" whole, while NUMERONFE holds the
        // first five, "12345".
        d->cliente->nro = "123456";
        d->cliente->xBairro = "CENTRO";
        d->cliente->cMun = 3550308;
        d->cliente->xMun = "SAO PAULO";
        d->cliente->UF = "SP";
        d->cliente->CEP = "01001-000";
        d->produto.push_back(ProdutoParceiro("AB123456", "P", "060"));
        // A service without an NBS code; the import is expected to give it 120013100, whereas the
        // goods above keep a null.
        d->produto.push_back(ProdutoParceiro("SV000777", "S", "000", 0));
        d->formpag = std::make_unique<formPag>();
        auto c1 = std::make_unique<cartao>();
        c1->valor = 50;
        c1->xAdmin = "VISA CREDITO";
        c1->parc = 3;
        c1->tipo = "V";
        d->formpag->cartao.push_back(std::move(c1));
        auto c2 = std::make_unique<cartao>();
        // A payment of zero registers no card plan, which is why CARTCON ends up with one row.
        c2->valor = 0;
        c2->xAdmin = "SEM VALOR";
        c2->parc = 1;
        c2->tipo = "T";
        d->formpag->cartao.push_back(std::move(c2));
        return d;
    };
    Dm().IniciaTransacao(1);
    Dm().CadastraDavImportado(dav("12345678909").get());
    Dm().ConfirmaTransacao(1);

    // Unknown CPF: a new natural person with the city created from the municipality.
    EXPECT_EQ(Linhas("SELECT C.PESSOA_FJ, C.NOME, C.ENDERECO, C.CEP, CI.CIDADE, CI.CODMUNICIPIO, CC.NUMERONFE, "
                     "CC.IMPORTADOPORTOSEGURO FROM CLIENTE C INNER JOIN CIDADES CI ON CI.CODCIDADE = C.CODCIDADE INNER "
                     "JOIN COMPCLIE CC ON CC.CODCLIENTE = C.CODCLIENTE WHERE C.CGCCPF = '12345678909'"),
              (std::vector<std::vector<std::string>>{
                  {"F", "CLIENTE PARCEIRO", "RUA A, 123456", "01001000", "SAO PAULO", "3550308", "12345", "S"}}));
    // Goods with CST 060: substitution and no rates, priced by the regional value.
    EXPECT_EQ(Linhas("SELECT P.TIPOPROD, P.SUBSTRIB, P.ALIQICMSREG00, P.ALIQICMSPDV, P.ALIQISS, P.PRECO, P.PRECO2, "
                     "P.ATIVO, D.CODIGONBS, D.CODCSOSN, CHAR_LENGTH(D.ESPELHOMERCSERV), C.CODIGONCM FROM PRODUTO P "
                     "INNER JOIN PRODUTODETALHE D ON D.CODPROD = P.CODPROD INNER JOIN CLASFISC C ON C.CODCLASFIS = "
                     "P.CODCLASFIS WHERE P.REFERENCIA = 'AB123456'"),
              (std::vector<std::vector<std::string>>{
                  {"R", "S", "0", "0", "0", "10", "11", "S", "<null>", "0102", "32", "27101259"}}));
    EXPECT_EQ(Um("SELECT D.CODIGONBS FROM PRODUTO P INNER JOIN PRODUTODETALHE D ON D.CODPROD = P.CODPROD WHERE "
                 "P.REFERENCIA = 'SV000777'"),
              "120013100");
    // Both items, goods and service, get a company row under the neutral grade "0000".
    EXPECT_EQ(Um("SELECT COUNT(*) FROM COMPPROD WHERE CODGRADE = '0000'"), "2");
    EXPECT_EQ(Linhas("SELECT NOME, BANDEIRA, NUMEROPARCELAS, TIPOCARTAO, CARTAODEBITO, IMPORTADOPORTOSEGURO FROM "
                     "CARTCON"),
              (std::vector<std::vector<std::string>>{{"VISA CREDITO", "1", "3", "V", "N", "S"}}));

    // Again with a known CPF: the customer is updated, the products repriced by the unit value.
    Dm().IniciaTransacao(1);
    Dm().CadastraDavImportado(dav("98765432100").get());
    Dm().ConfirmaTransacao(1);
    EXPECT_EQ(Um("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = '00000055'"), "CLIENTE PARCEIRO");
    // The customer inserted at the start and the one created by the first import; the second
    // import adds none.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CLIENTE"), "2");
    // The prices have changed places: the first import stored 10 and 11, the second stores the
    // unit value 11 in PRECO and the regional 10 in PRECO2.
    EXPECT_EQ(Linha("SELECT PRECO, PRECO2 FROM PRODUTO WHERE REFERENCIA = 'AB123456'"),
              (std::vector<std::string>{"11", "10"}));
    // Products, card plan and city are found again on the second import instead of being
    // duplicated.
    EXPECT_EQ(Um("SELECT COUNT(*) FROM PRODUTO"), "2");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CARTCON"), "1");
    EXPECT_EQ(Um("SELECT COUNT(*) FROM CIDADES"), "1");
}

// Rebuilds the partner's coupon document from the stored closing, customer, product and order line
// of one sale.
TEST_F(Extras, CouponDocumentOfACashOnlySale) {
    // The counter 123 matches coupon "000123" of the rows below and is returned as nCF.
    till.Dispositivo->ContadorCoo = 123;
    till.Executa("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, VLRDINHEIRO, VLRCHEQUE, VLRCARTAO, VLRDESCONTO, CODDAV) "
                 "VALUES ('01', '0003', '000123', 80, 0, 0, 5, 'DAV9')");
    till.Executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('00001', 'SAO PAULO', 'SP', "
                 "'3550308')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, CODCIDADE, ESTADO) VALUES ('000010', "
                 "'FULANO', '12345678909', 'F', '00001', 'SP')");
    // The register price 9 differs from the order line's price below, so the document reveals
    // which one it takes.
    till.Executa("INSERT INTO PRODUTO (CODPROD, REFERENCIA, DESCRICAO, TIPOPROD, PRECO) VALUES ('000001', 'REF1', "
                 "'ITEM', 'R', 9)");
    // The order code is made of the last two digits of PDV 0003 and coupon 000123. Two units at
    // 42.5 make 85, which is the 80 in cash plus the discount of 5.
    till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, CODPROD, CODGRADE, QUANTIDADE, "
                 "PRECOUNIT) VALUES ('01', '56', '03000123', '000010', '000001', '0000', 2, 42.5)");
    enc->Cliente->CodCliente = "000010";
    enc->Orcamento->CodCliente = "000010";
    ArrayOfcupomFiscal cupons;
    Dm().MontaCupomFiscalImportacao("SCF1", cupons);
    ASSERT_EQ(cupons.size(), 1u);
    const cupomFiscal& c = *cupons[0];
    EXPECT_EQ(c.nCF, 123);
    // Day, month and year without separators.
    EXPECT_EQ(c.dEmissao, "20052026");
    EXPECT_EQ(c.nDAV, "DAV9");
    EXPECT_EQ(c.nEmp, 77);
    ASSERT_TRUE(c.formPag);
    ASSERT_TRUE(c.formPag->dinheiro);
    EXPECT_DOUBLE_EQ(c.formPag->dinheiro->valor, 80);
    // Amounts of zero leave their part out: no cheque object and no card entries, so readers must
    // test before using them.
    EXPECT_FALSE(c.formPag->cheque);
    EXPECT_TRUE(c.formPag->cartao.empty());
    EXPECT_DOUBLE_EQ(c.formPag->vDesc, 5);
    ASSERT_TRUE(c.venda && c.venda->cliente);
    EXPECT_EQ(c.venda->cliente->CPF, "12345678909");
    EXPECT_EQ(c.venda->cliente->cMun, 3550308);
    ASSERT_EQ(c.venda->produto.size(), 1u);
    EXPECT_EQ(c.venda->produto[0]->cProd, "REF1");
    // TIPOPROD "R" goes out as class "P", the reverse of what the import does.
    EXPECT_EQ(c.venda->produto[0]->clas, "P");
    EXPECT_DOUBLE_EQ(c.venda->produto[0]->vUnCom, 42.5);
}

// Open orders are held back until the other machine of the company has its reduction for the day.
TEST_F(Extras, PendingOrdersWaitForTheOtherTillsReduction) {
    till.Executa("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, NUMEROMAQUINA, NUMSERIE) VALUES ('001', '01', '001', "
                 "'SERIE01')");
    till.Executa("INSERT INTO PDVFISC (MAQUINA, CODEMPRESA, NUMEROMAQUINA, NUMSERIE) VALUES ('002', '01', '002', "
                 "'SERIE02')");
    till.Executa("INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('000010', 'FULANO')");
    // The optional column and value are passed with their leading comma, so the statement is also
    // valid without them. The exchange discount of 150 exceeds the total of 100 on purpose.
    auto pedido = [&](const std::string& codigo, const std::string& extra, const std::string& valores, bool itens) {
        till.Executa("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DATAPEDIDO, TOTALPEDIDO, "
                     "DESCONTOTROCA" + extra + ") VALUES ('01', '55', '" + codigo + "', '000010', '19.05.2026', 100, "
                     "150" + valores + ")");
        if (itens)
            till.Executa("INSERT INTO PEDIDOI (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE) VALUES ('01', "
                         "'55', '" + codigo + "', '000001', '0000')");
    };
    // P1 is the one order still pending; P2 already has a coupon, P3 is marked as billed and P4
    // has no items.
    pedido("P1", "", "", true);
    pedido("P2", ", NUMCUPOM", ", '000100'", true);
    pedido("P3", ", FATURADO", ", 'X'", true);
    pedido("P4", "", "", false);
    const plat::TDateTime hoje = plat::EncodeDate(2026, 5, 20);
    EXPECT_EQ(Dm().ListaPedidosPendentes("55", hoje), nullptr);  // the other till has not reduced the day
    till.Executa("INSERT INTO REDUCOESZ (CODEMPRESA, MAQUINA, NUMSERIE, DATAMOVIMENTO, CRZ) VALUES ('01', '002', "
                 "'SERIE02', '20.05.2026', '000001')");
    // A reduction of machine 002 is enough; machine 001 has none and does not hold the list back.
    auto lista = Dm().ListaPedidosPendentes("55", hoje);
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->Count(), 1);
    EXPECT_EQ(lista->GetItem(0)->CodPedido, "P1");
    // The smaller of 150 and 100.
    EXPECT_DOUBLE_EQ(lista->GetItem(0)->CreditoTroca, 100);  // never more than the total
    EXPECT_EQ(lista->GetItem(0)->Nome, "FULANO");
    till.Params->UtilizaPAFECF = true;
    // P1 has no DAV type and drops out under this parameter; with nothing left the answer is null,
    // not an empty list.
    EXPECT_EQ(Dm().ListaPedidosPendentes("55", hoje), nullptr);  // a null DAV type reads "D"
}

} // namespace
