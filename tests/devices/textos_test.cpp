// The coupon texts of the device base: the closing message in its order, the customer template,
// the item prefix and the totaliser names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/tax/cst.h"

namespace {

// Each test gets a fresh set of process-wide objects (parameters and the till controller) plus a
// scratch folder named after the process id, which MV_EXE_DIR points to. SetUp installs them and
// TearDown takes them away again, so no setting carries over into the next test. d keeps a plain
// pointer to enc, which is why enc is declared first: members are destroyed in reverse order, so
// enc outlives d.
class Textos : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = std::filesystem::temp_directory_path() / ("mvtextos-" + std::to_string(::getpid()));
        std::filesystem::create_directories(pasta_);
        ::setenv("MV_EXE_DIR", pasta_.c_str(), 1);
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        auto c = std::make_unique<TControlePDV>();
        // The raw pointer is taken before the move because c is empty afterwards. TearDown
        // replaces the controller, so controle must not be used after that.
        controle = c.get();
        DefineControlePDV(std::move(c));
        auto op = std::make_shared<TOperador>();
        op->CodOper = "01";
        op->Nome = "ANA";
        controle->operador = op;
        d.Encerramento = &enc;
        d.numeroCupom = "000010";
        // With no digest set the first message line is just "MD-5:", which the ordering tests rely
        // on.
        P().MD5PAF = "";
    }
    void TearDown() override {
        DefineControlePDV(nullptr);
        DefineParamsEcf(nullptr);
        ::unsetenv("MV_EXE_DIR");
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    TParamsEcf& P() { return *ParamsEcf(); }
    // Rebuilds the message on each call, so a test can change a parameter and compare again. The
    // lines come padded to the coupon width; trimming the right side lets the expectations list
    // only the visible text.
    std::vector<std::string> Mensagem() {
        d.montaMensagemCupom();
        std::vector<std::string> linhas;
        for (const std::string& l : *d.linhasMensagem) linhas.push_back(plat::TrimRight(l));
        return linhas;
    }
    void Cliente(const std::string& nome) {
        enc.Cliente = std::make_unique<ClassCliente::TCliente>();
        enc.Cliente->Nome = nome;
        enc.Cliente->CodCliente = "7";
    }

    plat::ScopedRecordingMessages mensagens;
    std::filesystem::path pasta_;
    TControlePDV* controle = nullptr;
    TEncerramento enc;
    TJixImp d;
};

// The label "MD-5:" takes 5 of the 44 characters, so 39 of the 40 digest characters fit on the
// first line and one goes to the second. Both are then padded to 48 columns, with 4 and 47 blanks.
// The untrimmed lines are read here because the padding itself is checked.
TEST_F(Textos, DigestLineIsSplitAt44AndEveryLineFitsTheColumns) {
    P().MD5PAF = std::string(40, 'A');
    d.montaMensagemCupom();
    const auto& m = *d.linhasMensagem;
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0], "MD-5:" + std::string(39, 'A') + std::string(4, ' '));
    EXPECT_EQ(m[1], "A" + std::string(47, ' '));
    for (const std::string& l : m) EXPECT_EQ(l.size(), 48u);
}

// The digest and till number stay at the top in both cases. Only the fixed messages move: after
// the seller and operator by default, before them with PrioridadeMensagemFixa. MensagemFixa2 is
// left unset and yields no blank line between the other two.
TEST_F(Textos, FixedMessagesFirstOrLastByPriority) {
    P().MensagemFixa = "FIXA1";
    P().MensagemFixa3 = "FIXA3";
    P().ImpNumMaqCupom = true;
    // A two-digit till number is printed with four digits, "03" as "0003".
    P().Pdv = "03";
    enc.Vendedor = std::make_unique<classVendedor::TVendedor>();
    enc.Vendedor->CodVendedor = "V1";
    enc.Vendedor->Nome = "BIA";
    EXPECT_EQ(Mensagem(), (std::vector<std::string>{"MD-5:", "Numero do PDV: 0003", "Vendedor...: V1-BIA",
                                                    "Operador...: 01-ANA", "FIXA1", "FIXA3"}));
    P().PrioridadeMensagemFixa = true;
    EXPECT_EQ(Mensagem(), (std::vector<std::string>{"MD-5:", "Numero do PDV: 0003", "FIXA1", "FIXA3",
                                                    "Vendedor...: V1-BIA", "Operador...: 01-ANA"}));
}

TEST_F(Textos, NewLineMarkerWidensTheLineByTwo) {
    // After C++ escaping the text holds a backslash and a quote on each side of NL. A line
    // carrying this marker comes out at 50 characters instead of the usual 48.
    P().MensagemFixa = "A\\\"NL\\\"B";
    d.montaMensagemCupom();
    EXPECT_EQ(d.linhasMensagem->back().size(), 50u);
}

TEST_F(Textos, CustomerTemplate) {
    Cliente("Zuzoz Redezuzor");
    P().ImpDadosCliente = "S";
    // The number in parentheses is the most characters a value may take: "Zuzoz Redezuzor" is cut
    // to the 10 of "Zuzoz Rede". It is no minimum, as the code "7" under $CODIGO(5) gets no
    // padding. The finished lines are in capitals, fixed text included.
    P().DadosClienteConfigManual = {"Nome: $CLIENTE(10)", "Fixo", "Cod $CODIGO(5) $FONE"};
    const auto linhas = d.linhasCliente();
    EXPECT_EQ(linhas, (std::vector<std::string>{"NOME: ZUZOZ REDE", "FIXO", "COD 7 "}));
    // The placeholder without a width was reported and printed as nothing.
    ASSERT_EQ(mensagens->shown.size(), 1u);
    EXPECT_EQ(mensagens->shown[0].text, "O campo $FONE foi definido na configuração sem o tamanho para impressão.");

    // At a fuel station a line where nothing was substituted is dropped, an empty value's
    // placeholder is left as written, and the value of the last substitution keeps its case.
    P().UsaPosto = "S";
    EXPECT_EQ(d.linhasCliente(), (std::vector<std::string>{"NOME: Zuzoz Rede", "COD 7 $FONE"}));

    // Omitted customers are left out of the message.
    d.omiteCliente = true;
    for (const std::string& l : Mensagem()) EXPECT_EQ(l.find("ZUZOZ"), std::string::npos);
}

// The prefix is always three # marks, with the CEST between the first two and the NCM between the
// last two. A missing code leaves its place empty, so "##12345678#" has no CEST and "###" has
// neither. The CEST appears only once SubsTrib is "S".
TEST_F(Textos, ItemPrefixWrapsCestAndNcm) {
    classProduto::TProduto p;
    p.CodigoNcm = "12345678";
    EXPECT_EQ(d.prefixoDescricaoItem(p), "##12345678#");
    p.Cest = "0100100";
    EXPECT_EQ(d.prefixoDescricaoItem(p), "##12345678#");  // not under substitution
    p.SubsTrib = "S";
    EXPECT_EQ(d.prefixoDescricaoItem(p), "#0100100#12345678#");
    classProduto::TProduto s;
    s.TipoProd = "S";
    EXPECT_EQ(d.prefixoDescricaoItem(s), "###");
}

TEST_F(Textos, ApproximateTaxesLine) {
    P().FonteTributoAprox = "IBPT";
    ColProdutos().Clear();
    controle->setIndiceItemAtual(2);
    // Both items carry the same rates and differ only in the origin code. Since Aliqnac and
    // Aliqimp are unequal, picking the wrong one would change the federal sum.
    const auto item = [](const std::string& origem, double total) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodigoNcm = "12345678";
        p->CodTribut00 = origem;
        p->TotalItemImpressora = total;
        p->CargaTributaria = std::make_unique<TRegistroCargatrib>();
        p->CargaTributaria->Aliqnac = 10;
        p->CargaTributaria->Aliqimp = 20;
        p->CargaTributaria->Estadual = 5;
        p->CargaTributaria->Chave = "CH1";
        return p;
    };
    ColProdutos().Add(item("000", 100));  // national rate
    ColProdutos().Add(item("100", 100));  // imported rate
    // Federal is 10% of 100 plus 20% of 100, giving 30,00; state is 5% of each item, giving 10,00.
    EXPECT_EQ(d.textoTributosAproximados(), "Trib aprox R$: 30,00 Federal e 10,00 Estadual Fonte: IBPT CH1");
    // A coupon discount takes each item's share off its base.
    enc.IndicadorDescAcresc = "D";
    enc.SubTotal = 200;
    enc.VlrDescAcresc = 20;
    // The discount of 20 on 200 is 10%, so each base falls from 100 to 90: federal 9 + 18 = 27,00
    // and state 4,50 + 4,50 = 9,00.
    EXPECT_EQ(d.textoTributosAproximados(), "Trib aprox R$: 27,00 Federal e 9,00 Estadual Fonte: IBPT CH1");
    ColProdutos().Clear();
    // With no items the whole line is left out instead of being printed with zeros.
    EXPECT_EQ(d.textoTributosAproximados(), "");
}

TEST_F(Textos, TotaliserNameOfACodeLastEqualWins) {
    // Cash and ticket share the code "01" on purpose: the lookup does not stop at the first match,
    // so the later ticket name replaces the cash one. The code "09" exists only as a credit card
    // and finds no name.
    d.totalizadores.codDinheiro = "01";
    d.totalizadores.nomeDinheiro = "DINHEIRO";
    d.totalizadores.codTicket = "01";
    d.totalizadores.nomeTicket = "TICKET";
    d.totalizadores.codCartaoCredito = "09";
    d.totalizadores.nomeCartaoCredito = "CREDITO";
    EXPECT_EQ(d.getNomeTotalizadorPorCodigo("01"), "TICKET");
    EXPECT_EQ(d.getNomeTotalizadorPorCodigo("09"), "");  // credit-card codes are not compared
}

} // namespace
