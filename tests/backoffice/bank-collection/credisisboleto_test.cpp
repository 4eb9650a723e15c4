// The cooperative bank's slip service: each of its six operations against the collection
// stand-in on loopback (the request as it goes out, the answer as it is read), the wire values of
// the enumerations and the addresses the client binds to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cobrancastandin.h"
#include "backoffice/bank-collection/credisisboleto.h"
#include "platform/soap/soapclient.h"
#include "platform/text/text.h"

namespace {

const std::string kNs = "http://ws.credisis.standin/";

class ServicoCredisis : public ::testing::Test {
protected:
    cobrancastandin::CobrancaStandIn standin;
    const Chave chave{"credisis-token", "123456"};
    std::unique_ptr<CredisisWebService> servico = GetCredisisWebService(true, standin.EnderecoWsdl());

    // The one call made since the last look, checked for its action, header and operation.
    std::string Corpo(const std::string& operacao) {
        auto chamadas = standin.ChamadasCredisis();
        EXPECT_EQ(chamadas.size(), vistas + 1);
        // EXPECT_EQ reports a mismatch but carries on, and ASSERT_EQ cannot be used in a function
        // that returns a value. This return is what keeps back() away from an empty list. It
        // leaves vistas as it was.
        if (chamadas.size() != vistas + 1) return {};
        const auto& c = chamadas.back();
        ++vistas;
        // The quotation marks are part of the action's value as it travels, so they belong in the
        // comparison.
        EXPECT_EQ(c.acao, "\"" + kNs + "#" + operacao + "\"");
        EXPECT_EQ(c.operacao, operacao);
        EXPECT_EQ(c.token, "credisis-token");
        EXPECT_EQ(c.convenio, "123456");
        const size_t a = c.corpo.find("<SOAP-ENV:Body>"), b = c.corpo.find("</SOAP-ENV:Body>");
        // Cuts out what lies between the Body tags; 15 is the length of "<SOAP-ENV:Body>". When a
        // tag is not found the whole request is returned, so the failing comparison shows what was
        // really sent.
        return a == std::string::npos || b == std::string::npos ? c.corpo : c.corpo.substr(a + 15, b - a - 15);
    }
    size_t vistas = 0;
};

TEST_F(ServicoCredisis, BuscarBoletoSendsTheSlipsKeyAndReadsTheWholeSlip) {
    BoletoRequest pedido;
    pedido.idWeb = "42";
    // The member's name differs from the text sent: _vias goes out as "3vias".
    pedido.layout = LayoutImpressao::_vias;
    pedido.formato = FormatoImpressao::html;
    BoletoResponse r = servico->buscarBoleto(chave, pedido);
    // The comparison is exact, so it fixes the order of the fields and the namespace too: only the
    // operation's element carries the NS1 prefix, and the elements inside it are plain.
    EXPECT_EQ(Corpo("buscarBoleto"), "<NS1:buscarBoleto xmlns:NS1=\"" + kNs +
                                         "\"><boleto><idWeb>42</idWeb><layout>3vias</layout><formato>html</formato>"
                                         "</boleto></NS1:buscarBoleto>");
    // The answer is kept twice: boleto holds the XML text as it came, and titulos the slips read
    // out of that same text.
    EXPECT_EQ(r.boleto, "<titulos><titulo><idWeb>42</idWeb></titulo></titulos>");
    EXPECT_TRUE(r.erros.empty());
    // ASSERT rather than EXPECT, because the next line indexes the list and would read past its
    // end if it were empty. The optional parts below are guarded the same way before they are
    // dereferenced.
    ASSERT_EQ(r.titulos.size(), 1u);
    const TituloResponse& t = r.titulos[0];
    EXPECT_EQ(t.idWeb, "42");
    EXPECT_EQ(t.nossonumero, "NN42");
    EXPECT_EQ(t.documento, "DOC42");
    EXPECT_DOUBLE_EQ(t.valor, 100.5);
    // Enumeration members are numbered differently from the wire: Especie::_2 stands for "12", and
    // further down Tipo::_4 for "2", tipo2::_8 for "1" and Tipo::_ for "1".
    EXPECT_EQ(t.codigoEspecie, Especie::_2);
    EXPECT_EQ(t.numeroSequencial, 1);
    EXPECT_TRUE(t.aberto);
    EXPECT_EQ(t.descricao, "3vias/html");
    ASSERT_TRUE(t.pagador);
    EXPECT_EQ(t.pagador->nome, "PAGADOR");
    ASSERT_EQ(t.pagador->contatos.size(), 1u);
    EXPECT_EQ(t.pagador->contatos[0].contato, "loja@exemplo.com");
    EXPECT_EQ(t.pagador->contatos[0].tipoContato, 2);
    // A part that is not there reads as an empty optional, not as an object with blank fields. The
    // same holds for desconto2 below.
    EXPECT_FALSE(t.avalista);
    // Two levels are optional here, the fine and its grace period, and the && tests the outer one
    // before it looks inside.
    ASSERT_TRUE(t.multa && t.multa->carencia);
    EXPECT_DOUBLE_EQ(t.multa->valor, 2);
    EXPECT_EQ(t.multa->tipo, Tipo::_4);
    EXPECT_EQ(t.multa->carencia->tipo, tipo2::_8);
    EXPECT_EQ(t.multa->carencia->dias, 5);
    ASSERT_TRUE(t.desconto1);
    EXPECT_DOUBLE_EQ(t.desconto1->valor, 1.5);
    EXPECT_EQ(t.desconto1->data, plat::EncodeDate(2025, 3, 5));
    EXPECT_EQ(t.desconto1->tipo, Tipo::_);
    EXPECT_FALSE(t.desconto2);
    ASSERT_EQ(t.operacoes.size(), 1u);
    EXPECT_EQ(t.operacoes[0].operacao, TipoOperacao::INCLUSAO);
    EXPECT_DOUBLE_EQ(t.operacoes[0].valor, 100.5);
    // In this structure the time stays the text the service sent. LeBoletosCredisis, tested
    // further down, turns the same field into a day.
    EXPECT_EQ(t.operacoes[0].dataHora, "2025-03-01T10:00:00");
}

TEST_F(ServicoCredisis, BuscarBoletosSendsOneBuscarBoletosAroundOneBoleto) {
    BoletosRequest pedido;
    // cancelamento2 goes out as "cancelamento"; the digit exists only in the member's name.
    pedido.periodo = {plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6), TipoPeriodo::cancelamento2};
    pedido.operacoes = {TipoOperacao::INCLUSAO, TipoOperacao::BAIXA_MANUAL};
    // The canned answer has to be set before the call it is meant for.
    standin.CredisisResposta("<titulos/>");
    BoletoResponse r = servico->buscarBoletos(chave, pedido);
    // Unlike the other five operations, this one sends its element with neither prefix nor
    // namespace. The exact comparison also rules out a second buscarBoletos wrapped around the
    // first. The list of operations becomes one operacoes element per entry, with no element
    // around them.
    EXPECT_EQ(Corpo("buscarBoletos"),
              "<buscarBoletos><boleto><periodo><inicio>2025-03-01</inicio><fim>2025-03-06</fim>"
              "<tipo>cancelamento</tipo></periodo><operacoes>INCLUSAO</operacoes><operacoes>BAIXA_MANUAL</operacoes>"
              "</boleto></buscarBoletos>");
    EXPECT_EQ(r.boleto, "<titulos/>");
}

TEST_F(ServicoCredisis, AlterarBoletoSendsTheChangesAndReadsTheOperation) {
    AlterarBoletoRequest pedido;
    pedido.idWeb = "42";
    pedido.valor = 80.25;
    pedido.protesto = Carencia{tipo2::_9, 10};
    pedido.dataVencimento = plat::EncodeDate(2025, 4, 10);
    // The braces fill the members by position: amount, grace period, type. With Tipo::_6 and
    // tipo2::_8 the outer tipo is sent as 3 and the inner one as 1, so swapped enumerations would
    // show in the expected text.
    pedido.multa = Multa{1.5, Carencia{tipo2::_8, 3}, Tipo::_6};
    pedido.desconto1 = Desconto{2, plat::EncodeDate(2025, 4, 1), Tipo::_4};
    pedido.documento = "DOC42";
    AlterarBoletoResponse r = servico->alterarBoleto(chave, pedido);
    // Amounts go out with a decimal point and no padding: 80.25 stays "80.25" and 2 is "2", not
    // "2.00". Dates go out as year, month, day.
    EXPECT_EQ(Corpo("alterarBoleto"),
              "<NS1:alterarBoleto xmlns:NS1=\"" + kNs +
                  "\"><boleto><idWeb>42</idWeb><valor>80.25</valor><protesto><tipo>2</tipo><dias>10</dias></protesto>"
                  "<dataVencimento>2025-04-10</dataVencimento><multa><valor>1.5</valor><carencia><tipo>1</tipo>"
                  "<dias>3</dias></carencia><tipo>3</tipo></multa><desconto1><valor>2</valor><data>2025-04-01</data>"
                  "<tipo>2</tipo></desconto1><documento>DOC42</documento></boleto></NS1:alterarBoleto>");
    EXPECT_EQ(r.idWeb, "42");
    ASSERT_TRUE(r.operacao);
    EXPECT_EQ(r.operacao->operacao, TipoOperacao::ALTERACAO);
    EXPECT_DOUBLE_EQ(r.operacao->valor, 80.25);
    EXPECT_EQ(r.operacao->sistema, "STANDIN");
    EXPECT_TRUE(r.erros.empty());

    // The text is converted to UTF-8 for the wire, while the check below compares the message with
    // the unconverted literal. The client therefore has to bring the answer's text back to Cp1252.
    standin.CredisisErro(plat::Cp1252ToUtf8("Título já baixado"));
    r = servico->alterarBoleto(chave, pedido);
    // The returned body is dropped. The call is made for its checks on action, header and
    // operation, and to count this request as seen.
    Corpo("alterarBoleto");
    // A refusal in the answer does not throw: the operation comes back empty and the reason is in
    // erros, so a caller has to look at both.
    EXPECT_FALSE(r.operacao);
    ASSERT_EQ(r.erros.size(), 1u);
    EXPECT_EQ(r.erros[0].code, "E01");
    EXPECT_EQ(r.erros[0].message, "Título já baixado");
}

// Builds the title whose XML kTituloMaria spells out. Layout, format and instalment interval are
// left at the request's defaults, which still go out, as "default", "pdf" and 0.
TituloRequest Titulo(const std::string& nome, const std::string& documento, double valor) {
    TituloRequest t;
    // The payer is optional, so it must be given a value before its fields can be set through the
    // arrow.
    t.pagador = Pessoa{};
    t.pagador->nome = nome;
    t.pagador->cpfCnpj = "12345678909";
    // Filled by position. The empty third string produces no element: in the expected XML cep
    // follows bairro directly.
    t.pagador->endereco = Endereco{"RUA A", "CENTRO", "", "78000000", "CUIABA", "MT", "10"};
    t.pagador->contatos = {{"6599999999", 1}, {"m@exemplo.com", 2}};
    t.documento = documento;
    t.dataEmissao = plat::EncodeDate(2025, 3, 1);
    t.dataVencimento = plat::EncodeDate(2025, 3, 31);
    t.valor = valor;
    t.quantidadeParcelas = 1;
    t.codigoEspecie = Especie::_32;
    t.tipoEnvio_ = tipoEnvio::CARTORIO;
    // The middle member is left without a value and is not sent, so juros carries only valor and
    // tipo.
    t.juros = Juros{0.33, std::nullopt, Tipo::_4};
    return t;
}

// Must match Titulo("MARIA", "NF1", 150.75) field by field and in order, because two tests compare
// against it. Note the capital in Contato, the element around one contact, and the small letter in
// contato, the text inside it. Especie::_32 appears here as 23.
const std::string kTituloMaria =
    "<pagador><nome>MARIA</nome><cpfCnpj>12345678909</cpfCnpj><endereco><endereco>RUA A</endereco>"
    "<bairro>CENTRO</bairro><cep>78000000</cep><cidade>CUIABA</cidade><uf>MT</uf><numero>10</numero></endereco>"
    "<contatos><Contato><contato>6599999999</contato><tipoContato>1</tipoContato></Contato><Contato>"
    "<contato>m@exemplo.com</contato><tipoContato>2</tipoContato></Contato></contatos></pagador>"
    "<documento>NF1</documento><dataEmissao>2025-03-01</dataEmissao><dataVencimento>2025-03-31</dataVencimento>"
    "<valor>150.75</valor><quantidadeParcelas>1</quantidadeParcelas><intervaloParcela>0</intervaloParcela>"
    "<layout>default</layout><formato>pdf</formato><codigoEspecie>23</codigoEspecie><tipoEnvio>CARTORIO</tipoEnvio>"
    "<juros><valor>0.33</valor><tipo>2</tipo></juros>";

TEST_F(ServicoCredisis, GerarBoletoSendsTheTitleAndReadsTheSlipMade) {
    BoletoResponse r = servico->gerarBoleto(chave, Titulo("MARIA", "NF1", 150.75));
    EXPECT_EQ(Corpo("gerarBoleto"),
              "<NS1:gerarBoleto xmlns:NS1=\"" + kNs + "\"><boleto>" + kTituloMaria + "</boleto></NS1:gerarBoleto>");
    ASSERT_EQ(r.titulos.size(), 1u);
    EXPECT_EQ(r.titulos[0].documento, "NF1");
    EXPECT_DOUBLE_EQ(r.titulos[0].valor, 150.75);
    EXPECT_EQ(r.titulos[0].codigoEspecie, Especie::_32);
    // The part before the slash is empty although the title itself carries the layout "default".
    // It reflects a layout given for the whole operation, which gerarBoleto does not have;
    // gerarBoletos below gets "carne/JOSE".
    EXPECT_EQ(r.titulos[0].descricao, "/MARIA");
}

TEST_F(ServicoCredisis, GerarBoletosWritesOneBoletoElementPerTitle) {
    TitulosRequest pedido;
    pedido.boleto = {Titulo("MARIA", "NF1", 150.75), Titulo("JOSE", "NF2", 20)};
    // This layout belongs to the whole batch and is sent once, ahead of boletos. The titles still
    // send their own, so the request holds both "carne" and "default".
    BoletoResponse r = servico->gerarBoletos(chave, LayoutImpressao::carne, pedido);
    const std::string corpo = Corpo("gerarBoletos");
    // rfind with position 0 can only match at the start, so a result of 0 means the body begins
    // with this text. The prefix runs as far as the second payer's name, which proves that each
    // title has its own boleto element.
    EXPECT_EQ(corpo.rfind("<NS1:gerarBoletos xmlns:NS1=\"" + kNs + "\"><layout>carne</layout><boletos><boleto>" +
                              kTituloMaria + "</boleto><boleto><pagador><nome>JOSE</nome>",
                          0),
              0u)
        << corpo;
    EXPECT_NE(corpo.find("<valor>20</valor>"), std::string::npos);
    // The closing text is 38 characters long (9 + 10 + 19), so this difference is 38 only when the
    // body ends with it and nothing follows.
    EXPECT_EQ(corpo.size() - corpo.rfind("</boleto></boletos></NS1:gerarBoletos>"), 38u) << corpo;
    ASSERT_EQ(r.titulos.size(), 2u);
    EXPECT_EQ(r.titulos[0].documento, "NF1");
    EXPECT_EQ(r.titulos[1].documento, "NF2");
    EXPECT_DOUBLE_EQ(r.titulos[1].valor, 20);
    EXPECT_EQ(r.titulos[1].descricao, "carne/JOSE");
}

TEST_F(ServicoCredisis, BaixarBoletoSendsTheWriteOffAndReadsTheOperationOrTheRefusal) {
    BaixarBoletoRequest pedido{"42", 99.9, TipoOperacao::BAIXA_MANUAL};
    BaixarBoletoResponse r = servico->baixarBoleto(chave, pedido);
    EXPECT_EQ(Corpo("baixarBoleto"), "<NS1:baixarBoleto xmlns:NS1=\"" + kNs +
                                         "\"><boleto><idWeb>42</idWeb><valor>99.9</valor><operacao>BAIXA_MANUAL"
                                         "</operacao></boleto></NS1:baixarBoleto>");
    ASSERT_TRUE(r.operacao);
    EXPECT_EQ(r.operacao->operacao, TipoOperacao::BAIXA_MANUAL);
    EXPECT_DOUBLE_EQ(r.operacao->valor, 99.9);
    EXPECT_EQ(r.operacao->observacao, "42");
    EXPECT_TRUE(r.erros.empty());

    standin.CredisisErro("Sem permissao");
    r = servico->baixarBoleto(chave, pedido);
    Corpo("baixarBoleto");
    EXPECT_FALSE(r.operacao);
    ASSERT_EQ(r.erros.size(), 1u);
    EXPECT_EQ(r.erros[0].message, "Sem permissao");

    // A header the service does not know is refused with its fault.
    EXPECT_THROW(servico->baixarBoleto(Chave{"outro", "123456"}, pedido), plat::soap::ESOAPFault);
}

// Without a service description the client names the service's own namespace: the operation's
// element and its action in it, never an empty namespace the service refuses.
TEST(CredisisBoleto, TheAddressModeSendsTheServicesNamespace) {
    const std::string ns = "urn:CredisisBoletoInterface-CredisisWebService";
    cobrancastandin::Configuracao c;
    c.ns = ns;
    cobrancastandin::CobrancaStandIn standin(c);
    auto servico = GetCredisisWebService(false, standin.Endereco() + "/credisis/v2/ws");
    const Chave chave{"credisis-token", "123456"};
    BaixarBoletoResponse r = servico->baixarBoleto(chave, BaixarBoletoRequest{"42", 99.9, TipoOperacao::BAIXA});
    ASSERT_TRUE(r.operacao);
    EXPECT_EQ(r.operacao->observacao, "42");
    BoletosRequest pedido;
    pedido.periodo = {plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 6), TipoPeriodo::operacao};
    // Set between the two calls, so that it answers the search and not the write-off before it.
    standin.CredisisResposta("<titulos/>");
    EXPECT_EQ(servico->buscarBoletos(chave, pedido).boleto, "<titulos/>");
    const auto chamadas = standin.ChamadasCredisis();
    // The calls are read together at the end, in the order they were made, and the size is
    // asserted before they are indexed.
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[0].acao, "\"" + ns + "#baixarBoleto\"");
    EXPECT_NE(chamadas[0].corpo.find("<NS1:baixarBoleto xmlns:NS1=\"" + ns + "\">"), std::string::npos);
    EXPECT_EQ(chamadas[0].corpo.find("xmlns:NS1=\"\""), std::string::npos) << chamadas[0].corpo;
    // Only the action is checked for this operation, because its element is sent without a
    // namespace.
    EXPECT_EQ(chamadas[1].acao, "\"" + ns + "#buscarBoletos\"");
}

// The one reader of the answer's slips: what cannot be read refuses the whole answer naming slip
// and field; what the service may leave out reads as nothing.
TEST(CredisisBoleto, TheAnswersSlipsAreReadStrictly) {
    // Builds an answer with one slip and one operation, and leaves open only the fields the cases
    // vary. An empty argument still writes its element, with nothing in it, so "left out" here
    // means an empty element.
    auto titulo = [](const std::string& valor, const std::string& venc, const std::string& desconto,
                     const std::string& operacao, const std::string& opValor, const std::string& dataHora) {
        return "<titulos><titulo><nossonumero>N1</nossonumero><documento>D1</documento><valor>" + valor +
               "</valor><dataVencimento>" + venc + "</dataVencimento><pagador><cpfCnpj>12345678909</cpfCnpj></pagador>"
               "<desconto1><valor>" + desconto + "</valor></desconto1><operacoes><operacao><operacao>" + operacao +
               "</operacao><valor>" + opValor + "</valor><dataHora>" + dataHora + "</dataHora></operacao></operacoes>"
               "</titulo></titulos>";
    };
    // The error is a prefix, so a row may stop after the field's name. Rows that are read must
    // keep value 150.5, due date 2025-03-10 and operation day 2025-03-06, which the loop checks
    // for all of them. Operation names count in any case: "antecipacao" with -1.00 is refused. An
    // empty amount is accepted for CANCELAMENTO but refused for BAIXA. 100.0000000001 is refused
    // too, so the test for whole cents must not round such a remainder away.
    struct Caso {
        std::string xml, erro;  // "" when read
    } casos[] = {
        {titulo("150.5", "2025-03-10", "1.25", "BAIXA", "149.25", "2025-03-06T10:00:00"), ""},
        {titulo("150.5", "2025-03-10", "", "CANCELAMENTO", "", "2025-03-06 10:00"), ""},
        {titulo("cem", "2025-03-10", "", "BAIXA", "1", "2025-03-06"),
         "Boleto N1, campo valor: esperado valor com ponto decimal, encontrado \"cem\"."},
        // A slip's value left out is said as missing.
        {titulo("", "2025-03-10", "", "BAIXA", "1", "2025-03-06"), "Boleto N1, campo valor: ausente, encontrado \"\"."},
        {titulo("1,50", "2025-03-10", "", "BAIXA", "1", "2025-03-06"), "Boleto N1, campo valor: "},
        {titulo("1", "2025-02-30", "", "BAIXA", "1", "2025-03-06"),
         "Boleto N1, campo dataVencimento: esperada data AAAA-MM-DD, encontrado \"2025-02-30\"."},
        {titulo("1", "10/03/2025", "", "BAIXA", "1", "2025-03-06"), "Boleto N1, campo dataVencimento: "},
        {titulo("1", "", "", "BAIXA", "1", "2025-03-06"), "Boleto N1, campo dataVencimento: "},
        {titulo("1", "2025-03-10", "x", "BAIXA", "1", "2025-03-06"), "Boleto N1, campo desconto1/valor: "},
        {titulo("1", "2025-03-10", "", "BAIXA", "", "2025-03-06"), "Boleto N1, campo operacoes/valor: "},
        {titulo("1", "2025-03-10", "", "antecipacao", "-1.00", "2025-03-06"), "Boleto N1, campo operacoes/valor: "},
        {titulo("1", "2025-03-10", "", "CANCELAMENTO", "zero", "2025-03-06"), "Boleto N1, campo operacoes/valor: "},
        {titulo("1", "2025-03-10", "", "BAIXA", "1", "2025-13-06"), "Boleto N1, campo operacoes/dataHora: "},
        // What a write-off or an advance pays is money: a cent at least, whole cents. How much it
        // may be is the title's to say, which the return run reads: the slip's own value bounds
        // nothing here.
        {titulo("150.5", "2025-03-10", "", "BAIXA", "0.01", "2025-03-06"), ""},
        {titulo("150.5", "2025-03-10", "", "BAIXA", "1505.00", "2025-03-06"), ""},
        {titulo("150.5", "2025-03-10", "", "BAIXA", "0.00", "2025-03-06"), "Boleto N1, campo operacoes/valor: "},
        {titulo("150.5", "2025-03-10", "", "BAIXA", "0.004", "2025-03-06"),
         "Boleto N1, campo operacoes/valor: valor pago com fração de centavo, encontrado \"0.004\"."},
        {titulo("150.5", "2025-03-10", "", "ANTECIPACAO", "150.505", "2025-03-06"), "Boleto N1, campo operacoes/valor: "},
        {titulo("150.5", "2025-03-10", "", "BAIXA", "100.0000000001", "2025-03-06"),
         "Boleto N1, campo operacoes/valor: valor pago com fração de centavo, encontrado \"100.0000000001\"."},
        {titulo("150.5", "2025-03-10", "", "BAIXA", "999999999999999.99", "2025-03-06"), ""},
        {titulo("150.5", "2025-03-10", "", "baixa", "1505.01", "2025-03-06"), ""},
        // An operation that pays nothing keeps whatever amount it brings.
        {titulo("150.5", "2025-03-10", "", "CANCELAMENTO", "0.004", "2025-03-06"), ""},
        {titulo("1", "2025-03-10", "", "BAIXA", "1", ""), "Boleto N1, campo operacoes/dataHora: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.xml);
        // Stays empty when nothing is thrown. An answer read by mistake therefore fails its case,
        // because an empty text cannot begin with the expected message.
        std::string erro;
        TRespostaCredisis r;
        try {
            r = LeBoletosCredisis(c.xml);
        } catch (const std::exception& e) {
            erro = e.what();
        }
        if (!c.erro.empty()) {
            EXPECT_EQ(erro.rfind(c.erro, 0), 0u) << erro;
            // After a refusal r was not assigned, so the checks on the slip must not be reached.
            continue;
        }
        // Ends the whole test at the first valid answer that is refused; a wrong message above
        // only marks its case and lets the rest run.
        ASSERT_EQ(erro, "");
        EXPECT_EQ(r.raiz, "TITULOS");
        ASSERT_EQ(r.titulos.size(), 1u);
        EXPECT_DOUBLE_EQ(r.titulos[0].valor, 150.5);
        EXPECT_EQ(r.titulos[0].dataVencimento, plat::EncodeDate(2025, 3, 10));
        ASSERT_EQ(r.titulos[0].operacoes.size(), 1u);
        // Only the day is kept: "2025-03-06T10:00:00" and "2025-03-06 10:00" both give 6 March.
        EXPECT_EQ(r.titulos[0].operacoes[0].dataHora, plat::EncodeDate(2025, 3, 6));
    }
    // The roots in any case; another root carries nothing.
    EXPECT_EQ(LeBoletosCredisis("<TITULOS/>").raiz, "TITULOS");
    // The reason is found inside erro/message, and the root's name is returned in capitals
    // whatever its case in the answer.
    const TRespostaCredisis erros = LeBoletosCredisis("<Erros><erro><message>Convenio inativo</message></erro></Erros>");
    EXPECT_EQ(erros.raiz, "ERROS");
    EXPECT_EQ(erros.erro, "Convenio inativo");
    const TRespostaCredisis outra = LeBoletosCredisis("<outros><titulo/><titulo/></outros>");
    EXPECT_EQ(outra.raiz, "OUTROS");
    // The children of an unknown root are counted but not read as slips, even when they are called
    // titulo.
    EXPECT_EQ(outra.filhos, 2u);
    EXPECT_TRUE(outra.titulos.empty());
}

// An operation's time is the bank's, in Brasília: a time given with a zone is moved to Brasília's
// clock of that moment (UTC-3, UTC-2 in the summer time it kept until February 2019) before its day
// is taken; RFC 3339's lower-case "t" and "z" are read, no zone lies beyond 14 hours of UTC, and
// what follows the date and is not a time refuses the answer blaming the time.
TEST(CredisisBoleto, AnOperationsTimeIsReadInBrasiliaTime) {
    // A time without a zone is taken as already on Brasília's clock. Otherwise it goes through
    // UTC: 09:30+14:00 on 6 March is 19:30 UTC on the 5th, and 16:30 in Brasília. Summer time
    // decides some days: 02:30Z on 1 December 2018 is 00:30 that day at UTC-2, but in 2025 it is
    // 23:30 of 30 November at UTC-3. The rows near a season's start or end would give another day
    // with a fixed offset or a boundary in the wrong week.
    struct Caso {
        std::string dataHora;
        int ano, mes, dia;  // the day read; 0 when refused
    } casos[] = {
        {"2025-03-06", 2025, 3, 6},
        {"2025-03-06T09:30:00", 2025, 3, 6},
        {"2025-03-06 09:30", 2025, 3, 6},
        {"2025-03-06T09:30:00.123", 2025, 3, 6},
        {"2025-03-06T01:30:00-03:00", 2025, 3, 6},
        {"2025-03-06T01:30:00Z", 2025, 3, 5},
        {"2025-03-06T02:59:59Z", 2025, 3, 5},
        {"2025-03-06T03:00:00Z", 2025, 3, 6},
        {"2025-03-06T01:30:00+00:00", 2025, 3, 5},
        {"2025-03-05T22:30:00-06:00", 2025, 3, 6},
        {"2025-03-06t09:30:00", 2025, 3, 6},
        {"2025-03-06t01:30:00z", 2025, 3, 5},
        {"2025-03-06T03:00:00z", 2025, 3, 6},
        {"2025-03-06T09:30:00+14:00", 2025, 3, 5},
        {"2025-03-05T14:30:00-14:00", 2025, 3, 6},
        {"2025-03-06T09:30:00+1400", 2025, 3, 5},
        // Brasília's summer time: the day its clocks showed.
        {"2018-12-01T00:30:00-02:00", 2018, 12, 1},
        {"2018-12-01T02:30:00Z", 2018, 12, 1},
        {"2018-11-30T23:30:00-03:00", 2018, 12, 1},
        {"2019-02-16T02:30:00Z", 2019, 2, 16},
        {"2019-02-16T23:30:00-02:00", 2019, 2, 16},
        // Its end, at 00:00 of 17 February 2019 on the summer clock, and no summer time since.
        {"2019-02-17T02:30:00Z", 2019, 2, 16},
        {"2025-12-01T02:30:00Z", 2025, 11, 30},
        {"2025-12-01T00:30:00-02:00", 2025, 11, 30},
        // Its start: 00:00 of October's third Sunday on the standard clock, in 2018 of 4 November.
        {"2017-10-15T02:30:00Z", 2017, 10, 14},
        {"2017-10-15T03:30:00Z", 2017, 10, 15},
        {"2018-10-25T02:30:00Z", 2018, 10, 24},
        {"2018-11-04T02:30:00Z", 2018, 11, 3},
        {"2018-11-04T03:30:00Z", 2018, 11, 4},
        // Seasons the decrees moved: 2012 and 2015 ended a week late for Carnival, 2007 began a week
        // early; the instant the 2018 season ended is already the evening before on the clock.
        {"2012-02-19T02:30:00Z", 2012, 2, 19},
        {"2012-02-26T01:59:59Z", 2012, 2, 25},
        {"2015-02-16T02:30:00Z", 2015, 2, 16},
        {"2007-10-16T02:30:00Z", 2007, 10, 16},
        {"2018-02-18T02:00:00Z", 2018, 2, 17},
        {"2018-02-18T01:59:59Z", 2018, 2, 17},
        {"2025-03-04Tgarbage", 0, 0, 0},
        {"2019-02-08T09:45:03.", 0, 0, 0},
        {"2019-02-08T09:45:03.Z", 0, 0, 0},
        {"2025-03-04T", 0, 0, 0},
        {"2025-03-04T25:00:00", 0, 0, 0},
        {"2025-03-04T09:30:00X", 0, 0, 0},
        {"2025-03-04T09:30:00+3", 0, 0, 0},
        {"2025-03-04 x", 0, 0, 0},
        {"2025-03-04X09:30:00", 0, 0, 0},
        {"2025-03-04T09:30:00+14:01", 0, 0, 0},
        {"2025-03-04T09:30:00-14:30", 0, 0, 0},
        {"2025-03-04T09:30:00+15:00", 0, 0, 0},
        {"2025-03-04T09:30:00-2300", 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dataHora);
        // Everything except dataHora is valid, so a refusal can only come from the time.
        const std::string xml = "<titulos><titulo><nossonumero>N1</nossonumero><documento>D1</documento><valor>1.00"
                                "</valor><dataVencimento>2025-03-10</dataVencimento><operacoes><operacao><operacao>"
                                "BAIXA</operacao><valor>1.00</valor><dataHora>" + c.dataHora +
                                "</dataHora></operacao></operacoes></titulo></titulos>";
        std::string erro;
        TRespostaCredisis r;
        try {
            r = LeBoletosCredisis(xml);
        } catch (const std::exception& e) {
            erro = e.what();
        }
        // Day 0 marks a row that must be refused. The message is compared whole here, including
        // the complete dataHora it quotes and not just the part after the date.
        if (c.dia == 0) {
            EXPECT_EQ(erro, "Boleto N1, campo operacoes/dataHora: hora ilegível após a data (esperada hh:mm[:ss], fuso"
                            " opcional), encontrado \"" + c.dataHora + "\".");
            continue;
        }
        ASSERT_EQ(erro, "");
        ASSERT_EQ(r.titulos.size(), 1u);
        ASSERT_EQ(r.titulos[0].operacoes.size(), 1u);
        EXPECT_EQ(r.titulos[0].operacoes[0].dataHora, plat::EncodeDate(c.ano, c.mes, c.dia));
    }
}

// A slip the bank sent without an our-number is named by its document when refused.
TEST(CredisisBoleto, ASlipWithoutOurNumberIsNamedByItsDocument) {
    std::string erro;
    try {
        // The our-number holds a single space, which counts as missing. The message then starts
        // with "Documento" and the document's number in place of "Boleto" and the our-number.
        LeBoletosCredisis("<titulos><titulo><nossonumero> </nossonumero><documento>D77</documento><valor>cem</valor>"
                          "<dataVencimento>2025-03-10</dataVencimento></titulo></titulos>");
    } catch (const std::exception& e) {
        erro = e.what();
    }
    EXPECT_EQ(erro, "Documento D77, campo valor: esperado valor com ponto decimal, encontrado \"cem\".");
}

TEST(CredisisBoleto, EveryEnumerationMemberHasItsWireValue) {
    // The text sent cannot be worked out from a member's name: Especie::_2 is "12" and
    // Especie::_32 is "23". Names with an added digit or underscore, such as baixa_manual2 and
    // default_, go out without it. Tipo and tipo2 share the values "1" and "2", so a mix-up
    // between them would not show on the wire.
    const std::pair<std::string, std::string> casos[] = {
        {ValorWire(Especie::_3), "03"},        {ValorWire(Especie::_5), "05"},
        {ValorWire(Especie::_2), "12"},        {ValorWire(Especie::_7), "17"},
        {ValorWire(Especie::_1), "21"},        {ValorWire(Especie::_32), "23"},
        {ValorWire(Tipo::_), "1"},             {ValorWire(Tipo::_4), "2"},
        {ValorWire(Tipo::_6), "3"},            {ValorWire(TipoOperacao::BAIXA_MANUAL), "BAIXA_MANUAL"},
        {ValorWire(TipoOperacao::ALTERACAO), "ALTERACAO"},
        {ValorWire(TipoPeriodo::emissao), "emissao"},
        {ValorWire(TipoPeriodo::cancelamento2), "cancelamento"},
        {ValorWire(TipoPeriodo::baixa_manual2), "baixa_manual"},
        {ValorWire(TipoPeriodo::credito), "credito"},
        {ValorWire(LayoutImpressao::default_), "default"},
        {ValorWire(LayoutImpressao::_vias), "3vias"},
        {ValorWire(FormatoImpressao::html), "html"},
        {ValorWire(tipo2::_8), "1"},           {ValorWire(tipo2::_9), "2"},
        {ValorWire(tipoEnvio::NENHUM), "NENHUM"}, {ValorWire(tipoEnvio::CARTORIO), "CARTORIO"},
    };
    for (const auto& [dado, esperado] : casos) EXPECT_EQ(dado, esperado);
}

TEST(CredisisBoleto, TheClientBindsToTheGivenOrTheDefaultAddress) {
    // An address that is given is used exactly as it stands, port and path included, and no
    // service name is set in this mode.
    auto dado = GetCredisisWebService(false, "https://cobranca.exemplo:8443/v2/ws");
    EXPECT_FALSE(dado->Ligacao().wsdl);
    EXPECT_EQ(dado->Ligacao().endereco, "https://cobranca.exemplo:8443/v2/ws");
    EXPECT_EQ(dado->Ligacao().servico, "");

    // The process number in the folder's name keeps test runs going on at the same time from
    // sharing one Cobranca.ini.
    const std::filesystem::path pasta =
        std::filesystem::temp_directory_path() / ("credisis-" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before a client looks for it.
    std::ofstream(pasta / "Cobranca.ini") << "[CREDISIS]\r\nHOST=ws.cooperativa.exemplo\r\n";
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // An empty address makes the client take its host from Cobranca.ini in the folder named by
    // MV_EXE_DIR, so both clients have to be created while the variable is set and the file
    // exists.
    auto wsdl = GetCredisisWebService(true, "");
    auto url = GetCredisisWebService(false, "");
    ::unsetenv("MV_EXE_DIR");
    // The folder and the variable are gone before the addresses are checked, so each client must
    // already have settled its address when it was created.
    std::filesystem::remove_all(pasta);
    EXPECT_TRUE(wsdl->Ligacao().wsdl);
    // The file gives only the host. The client adds https and /v2/ws, and "?wsdl" when it works
    // from the description; the plain address below is the same without that ending.
    EXPECT_EQ(wsdl->Ligacao().endereco, "https://ws.cooperativa.exemplo/v2/ws?wsdl");
    EXPECT_EQ(wsdl->Ligacao().servico, "WSDLCredisisBoleto");
    EXPECT_EQ(wsdl->Ligacao().porta, "CredisisWebServicePort");
    EXPECT_EQ(url->Ligacao().endereco, "https://ws.cooperativa.exemplo/v2/ws");
}

} // namespace
