// The online slip queries of the return run against the collection stand-in on loopback: the
// cooperative bank's SOAP query (its answer's operations, amounts and roots, the request it sends)
// and the other banks' web-service query (the slip statuses), each inside the run's transaction.
#include "cobrancastandin.h"
#include "backoffice/bank-collection/boletocontroller.h"
#include "backoffice/bank-collection/credisisboleto.h"
#include "backoffice/bank-collection/retorno/ambienteretorno.h"
#include "backoffice/bank-collection/retorno/relatorioretorno.h"
#include "core/listagenerica.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/connectivity.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "support/hostilepeer.h"

namespace {

using mvtest::ContaRegistros;
using mvtest::Sql;
using mvtest::Um;

struct Visto {
    std::string rotina, ocorrencia, data;
    double pago, titulo, desconto, acrescimos;
};

class Consultas : public mvtest::AmbienteRetorno {
protected:
    Consultas() = default;
    explicit Consultas(mvtest::TestDatabase banco) : AmbienteRetorno(std::move(banco)) {}

    cobrancastandin::CobrancaStandIn standin;
    plat::ScopedConnectivityProbe online{true};
    std::vector<Visto> vistos;
    std::string inicioPeriodo = "01/03/2025", fimPeriodo = "05/03/2025";  // the period the clerk asks

    void SetUp() override {
        AmbienteRetorno::SetUp();
        TACBrBoletoController::ResetInstance();
        TACBrBoletoController::DefineUrlBase(standin.EnderecoRest());
        DefineExibicaoListaGenerica([](const std::vector<TLinhaListaGenerica>&) {});
        Sql(*con, {"UPDATE FILIAIS SET CGC = '12345678000199', RAZAOSOCIAL = 'LOJA LTDA'",
                   "UPDATE PARAREC SET URLWSBOLETOCREDISIS = '" + standin.EnderecoWsdl() + "'",
                   "INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0097', 'CREDISIS', 2)",
                   "INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0001', 'BANCO DO BRASIL', 1)",
                   "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, CLIENT_SECRET) VALUES"
                   " ('01', '0097', '0001', '555', '123456', 'credisis-token')",
                   "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, MODELO, TIPOCARTEIRA,"
                   " CLIENT_ID, CLIENT_SECRET, APPLICATION_KEY) VALUES ('01', '0001', '1234', '99999', '3128557', 2, 3,"
                   " 'cid', 'csecret', 'appkey')",
                   "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('097', '0001', '555', '01')",
                   "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('001', '1234', '99999', '01')"});
        auto filial = std::make_unique<TFiliais>();
        filial->Codempresa = "01";
        filial->Nomeempresa = "LOJA";
        filial->Cgc = "12345678000199";
        TSessao::get().setFilialLogada(std::move(filial));
    }
    void TearDown() override {
        DefineExibicaoListaGenerica(nullptr);
        TACBrBoletoController::DefineUrlBase("");
        TACBrBoletoController::ResetInstance();
        TSessao::ResetInstance();
        AmbienteRetorno::TearDown();
    }

    // A receivable of the bank with its our-number and document.
    void TituloBanco(const std::string& doc, const std::string& nosso, const std::string& banco) {
        Titulo(doc, 100, nosso);
        Sql(*con, {"UPDATE DOCUREC SET CODBANCO = '" + banco + "' WHERE CODDOCTO = '" + doc + "'"});
    }

    std::unique_ptr<TProcessaRetorno> Consulta(const std::string& banco, const std::string& agencia,
                                               const std::string& conta) {
        auto p = Tela(banco, "");
        p->AbaAPI = true;
        p->AgenciaAPI = agencia;
        p->ContaAPI = conta;
        p->DataIniAPI = inicioPeriodo;
        p->DataFimAPI = fimPeriodo;
        EXPECT_TRUE(p->AbreParamRem());
        p->AoClassificar = [this, q = p.get()](const std::string& rotina) {
            const auto& r = q->Registro;
            vistos.push_back({rotina, r.CodOcorrencia, r.DataOcorrencia, r.ValorPago, r.ValorTitulo, r.ValorDesconto,
                              r.ValorAcrescimos});
        };
        return p;
    }

    static std::string XmlTitulo(const std::string& nosso, const std::string& operacoes,
                              const std::string& extra = "<valor>100.00</valor>") {
        return XmlTituloDoc(nosso, "D" + nosso, operacoes, extra);
    }
    static std::string XmlTituloDoc(const std::string& nosso, const std::string& documento,
                                    const std::string& operacoes, const std::string& extra = "<valor>100.00</valor>") {
        return "<titulo><nossonumero>" + nosso + "</nossonumero><documento>" + documento + "</documento>" + extra +
               "<dataVencimento>2025-03-10</dataVencimento><pagador><cpfCnpj>12345678909</cpfCnpj></pagador>"
               "<operacoes>" + operacoes + "</operacoes></titulo>";
    }
    static std::string Op(const std::string& operacao, const std::string& data, const std::string& valor) {
        return OpHora(operacao, data + "T09:30:00", valor);
    }
    static std::string OpHora(const std::string& operacao, const std::string& dataHora, const std::string& valor) {
        return "<operacao><operacao>" + operacao + "</operacao><valor>" + valor + "</valor><dataHora>" + dataHora +
               "</dataHora></operacao>";
    }
};

TEST_F(Consultas, TheCooperativeAnswersOperationsDecideTheOccurrenceAndItsAmounts) {
    struct Caso {
        std::string nome, titulos;
        std::vector<std::string> rotinas;
        std::string ocorrencia, data;
        double pago, titulo, desconto;
    } casos[] = {
        {"a later cancellation writes off with the paid amount of the write-off",
         "<TITULOS>" + XmlTitulo("1", Op("BAIXA", "2025-03-02", "98.50") + Op("CANCELAMENTO", "2025-03-04", "0")) +
             "</TITULOS>",
         {"PRegistraBaixaBanco"}, "CANCELAMENTO", "04/03/2025", 98.5, 100, 0},
        {"an equal date keeps the operation taken first",
         "<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-02", "98.50") + Op("CANCELAMENTO", "2025-03-02", "0")) +
             "</titulos>",
         {"PLiquidaTitulo"}, "BAIXA", "02/03/2025", 98.5, 100, 0},
        // Of one day, the later time decides, wherever the answer lists it; an equal time, or a day
        // without one, keeps the operation taken first.
        {"a cancellation later that day writes off",
         "<titulos>" + XmlTitulo("1", OpHora("BAIXA", "2025-03-02T09:00:00", "98.50") +
                                          OpHora("CANCELAMENTO", "2025-03-02T15:00:00", "0")) +
             "</titulos>",
         {"PRegistraBaixaBanco"}, "CANCELAMENTO", "02/03/2025", 98.5, 100, 0},
        {"a write-off later that day settles though listed last",
         "<titulos>" + XmlTitulo("1", OpHora("BAIXA", "2025-03-02T15:00:00-03:00", "98.50") +
                                          OpHora("CANCELAMENTO", "2025-03-02T17:00:00Z", "0")) +
             "</titulos>",
         {"PLiquidaTitulo"}, "BAIXA", "02/03/2025", 98.5, 100, 0},
        {"a day without a time keeps the operation taken first",
         "<titulos>" + XmlTitulo("1", OpHora("BAIXA", "2025-03-02", "98.50") +
                                          OpHora("CANCELAMENTO", "2025-03-02T15:00:00", "0")) +
             "</titulos>",
         {"PLiquidaTitulo"}, "BAIXA", "02/03/2025", 98.5, 100, 0},
        {"a manual write-off alone settles with nothing paid",
         "<titulos>" + XmlTitulo("1", Op("BAIXA_MANUAL", "2025-03-03", "77.00")) + "</titulos>", {"PLiquidaTitulo"},
         "BAIXA_MANUAL", "03/03/2025", 0, 100, 0},
        {"no operations post nothing", "<titulos>" + XmlTitulo("1", "") + "</titulos>", {}, "", "", 0, 0, 0},
        {"a piece of an operation's name is none of them",
         "<titulos>" + XmlTitulo("1", Op("A", "2025-03-03", "100.00")) + "</titulos>", {}, "", "", 0, 0, 0},
        {"nor is the end of one", "<titulos>" + XmlTitulo("1", Op("MANUAL", "2025-03-03", "100.00")) + "</titulos>", {},
         "", "", 0, 0, 0},
        {"nor its start", "<titulos>" + XmlTitulo("1", Op("CANCELA", "2025-03-03", "")) + "</titulos>", {}, "", "", 0,
         0, 0},
        {"amounts with a point and the three discounts",
         "<titulos>" + XmlTitulo("1", Op("baixa", "2025-03-03", "149.25"),
                              "<valor>150.5</valor><desconto1><valor>1.25</valor></desconto1><desconto2><valor>0"
                              "</valor></desconto2><desconto3><valor></valor></desconto3>") +
             "</titulos>",
         {"PLiquidaTitulo"}, "baixa", "03/03/2025", 149.25, 150.5, 1.25},
        {"another root posts nothing", "<outros>" + XmlTitulo("1", Op("BAIXA", "2025-03-02", "1")) + "</outros>", {}, "",
         "", 0, 0, 0},
    };
    TituloBanco("D1", "1", "0097");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        standin.CredisisResposta(c.titulos);
        vistos.clear();
        msgs->Clear();
        auto p = Consulta("0097", "0001", "555");
        EXPECT_TRUE(p->Executa());
        EXPECT_EQ(msgs->shown.back().text, "Processamento do arquivo retorno finalizado.");
        ASSERT_EQ(vistos.size(), c.rotinas.size());
        for (size_t i = 0; i < vistos.size(); ++i) {
            EXPECT_EQ(vistos[i].rotina, c.rotinas[i]);
            EXPECT_EQ(vistos[i].ocorrencia, c.ocorrencia);
            EXPECT_EQ(vistos[i].data, c.data);
            EXPECT_DOUBLE_EQ(vistos[i].pago, c.pago);
            EXPECT_DOUBLE_EQ(vistos[i].titulo, c.titulo);
            EXPECT_DOUBLE_EQ(vistos[i].desconto, c.desconto);
        }
        Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0 WHERE CODDOCTO = 'D1'"});
    }
    // The request carried the header's token and covenant and one buscarBoletos around one boleto.
    const auto chamadas = standin.ChamadasCredisis();
    ASSERT_FALSE(chamadas.empty());
    EXPECT_EQ(chamadas[0].token, "credisis-token");
    EXPECT_EQ(chamadas[0].convenio, "123456");
    EXPECT_EQ(chamadas[0].tipoPeriodo, "operacao");
    EXPECT_TRUE(chamadas[0].umBuscarUmBoleto);
    EXPECT_EQ(chamadas[0].operacoes, (std::vector<std::string>{"INCLUSAO", "BAIXA", "CANCELAMENTO"}));
}

TEST_F(Consultas, ACooperativeSettlementIsPostedAndAnErrorListRollsTheRunBack) {
    TituloBanco("D1", "1", "0097");
    standin.CredisisResposta("<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-04", "100.00")) + "</titulos>");
    auto p = Consulta("0097", "0001", "555");
    ASSERT_TRUE(p->Executa());
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D1'"), "2");

    TituloBanco("D2", "2", "0097");
    standin.CredisisResposta("<ERROS><erro><code>E1</code><message>Convenio inativo</message></erro></ERROS>");
    msgs->Clear();
    auto q = Consulta("0097", "0001", "555");
    EXPECT_FALSE(q->Executa());
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_EQ(msgs->shown.back().text, "Convenio inativo");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D2'"), "1");

    // No collection parameters for the agency and account: the run ends with nothing sent or posted.
    const size_t enviadas = standin.ChamadasCredisis().size();
    msgs->Clear();
    auto r = Consulta("0097", "0001", "000");
    EXPECT_TRUE(r->Executa());
    EXPECT_EQ(standin.ChamadasCredisis().size(), enviadas);
}

// The same slip on a database made before the schema's additions, once `mvdb upgrade` brought it up
// to date: settled as on a new database.
class ConsultasBancoAtualizado : public Consultas {
protected:
    ConsultasBancoAtualizado() : Consultas(mvtest::AtualizadoPorMvdb(mvtest::TestDatabase::Legacy())) {}
};

TEST_F(ConsultasBancoAtualizado, ACooperativeSlipIsSettled) {
    TituloBanco("D1", "1", "0097");
    standin.CredisisResposta("<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-04", "100.00")) + "</titulos>");
    auto p = Consulta("0097", "0001", "555");
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || ' ' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D1'"),
              "2 100.00");
    EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC WHERE CODDOCTO = 'D1'"), "1");
}

// An amount or date of a slip that cannot be read refuses the answer, naming the slip: nothing is
// settled with a made-up zero.
TEST_F(Consultas, AnUnreadableCooperativeAmountOrDateRefusesTheAnswerNamingTheSlip) {
    TituloBanco("D1", "1", "0097");
    const std::string baixa = Op("BAIXA", "2025-03-04", "100.00");
    struct Caso {
        std::string titulo, campo, texto;
    } casos[] = {
        {XmlTitulo("1", Op("BAIXA", "2025-03-04", "")), "operacoes/valor", ""},
        {XmlTitulo("1", Op("BAIXA", "2025-03-04", "1,00")), "operacoes/valor", "1,00"},
        {XmlTitulo("1", Op("ANTECIPACAO", "2025-03-04", "cem")), "operacoes/valor", "cem"},
        {XmlTitulo("1", Op("BAIXA", "2025-03-04", "-100.00")), "operacoes/valor", "-100.00"},
        {XmlTitulo("1", baixa, "<valor>1e2</valor>"), "valor", "1e2"},
        {XmlTitulo("1", baixa, "<valor></valor>"), "valor", ""},
        {XmlTitulo("1", baixa, "<valor>100.00</valor><desconto1><valor>x</valor></desconto1>"), "desconto1/valor", "x"},
        {XmlTitulo("1", Op("BAIXA", "2025-02-30", "100.00")), "operacoes/dataHora", "2025-02-30T09:30:00"},
        {XmlTitulo("1", Op("BAIXA", "04/03/2025", "100.00")), "operacoes/dataHora", "04/03/2025T09:30:00"},
        // A time whose fraction has no digit was cut or garbled.
        {XmlTitulo("1", OpHora("BAIXA", "2025-03-04T09:45:03.", "100.00")), "operacoes/dataHora",
         "2025-03-04T09:45:03."},
        {XmlTitulo("1", OpHora("BAIXA", "2025-03-04T09:45:03,-03:00", "100.00")), "operacoes/dataHora",
         "2025-03-04T09:45:03,-03:00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo + " " + c.texto);
        standin.CredisisResposta("<titulos>" + c.titulo + "</titulos>");
        vistos.clear();
        msgs->Clear();
        auto p = Consulta("0097", "0001", "555");
        EXPECT_FALSE(p->Executa());
        ASSERT_FALSE(msgs->shown.empty());
        EXPECT_NE(msgs->shown.back().text.find("Boleto 1, campo " + c.campo + ": "), std::string::npos)
            << msgs->shown.back().text;
        EXPECT_NE(msgs->shown.back().text.find("encontrado \"" + c.texto + "\"."), std::string::npos);
        EXPECT_TRUE(vistos.empty());
        EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D1'"), "1");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
    }
    // A due date the service writes otherwise is refused too.
    standin.CredisisResposta("<titulos><titulo><nossonumero>1</nossonumero><documento>D1</documento><valor>100.00"
                             "</valor><dataVencimento>10/03/2025</dataVencimento><operacoes>" + baixa +
                             "</operacoes></titulo></titulos>");
    msgs->Clear();
    auto p = Consulta("0097", "0001", "555");
    EXPECT_FALSE(p->Executa());
    EXPECT_NE(msgs->shown.back().text.find("Boleto 1, campo dataVencimento: esperada data AAAA-MM-DD, encontrado "
                                           "\"10/03/2025\"."),
              std::string::npos)
        << msgs->shown.back().text;
    // A slip without an our-number is named by its document.
    standin.CredisisResposta("<titulos>" + XmlTituloDoc("", "D1", Op("BAIXA", "2025-03-04", "1,00")) + "</titulos>");
    msgs->Clear();
    EXPECT_FALSE(Consulta("0097", "0001", "555")->Executa());
    EXPECT_NE(msgs->shown.back().text.find("Documento D1, campo operacoes/valor: "), std::string::npos)
        << msgs->shown.back().text;
    // One with neither, by its place in the answer.
    standin.CredisisResposta("<titulos>" + XmlTitulo("1", baixa) + XmlTituloDoc("", "", Op("BAIXA", "2025-03-04", "1,00")) +
                             "</titulos>");
    msgs->Clear();
    EXPECT_FALSE(Consulta("0097", "0001", "555")->Executa());
    EXPECT_NE(msgs->shown.back().text.find("Boleto 2 da resposta, campo operacoes/valor: esperado valor com ponto "
                                           "decimal, encontrado \"1,00\"."),
              std::string::npos)
        << msgs->shown.back().text;
    standin.CredisisResposta("<titulos>" + XmlTitulo("1", baixa) + XmlTituloDoc(" ", "", Op("BAIXA", "2024-03-04", "100.00")) +
                             "</titulos>");
    msgs->Clear();
    EXPECT_FALSE(Consulta("0097", "0001", "555")->Executa());
    EXPECT_NE(msgs->shown.back().text.find("Boleto 2 da resposta, campo operacoes/dataHora: fora do período"),
              std::string::npos)
        << msgs->shown.back().text;
    EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
}

// The cooperative's write-off or advance pays what its amount says only when that is money: at
// least a cent, whole cents, never above ten times the value of the title it settles (100.00).
// Anything else refuses the answer naming slip and field, nothing written; the next, correct answer
// settles.
TEST_F(Consultas, APaidAmountThatIsNotMoneyRefusesTheCooperativesAnswerAndTheNextOneSettles) {
    TituloBanco("D1", "1", "0097");
    const std::string acima = "valor pago acima do que o título D1 explica";
    struct Caso {
        std::string operacao, valor;
        std::string situacao;  // "" when refused
        std::string motivo;    // what the refusal says, when not the text found
    } casos[] = {
        {"BAIXA", "0.00", "", ""},
        {"BAIXA", "0.004", "", ""},
        {"ANTECIPACAO", "0.004", "", ""},
        {"BAIXA", "100.0000000001", "", ""},
        {"BAIXA", "0.01", "3/0.01", ""},
        {"BAIXA", "999999999999999.99", "", acima},
        {"BAIXA", "1000.01", "", acima},
        {"ANTECIPACAO", "1000.01", "", acima},
        {"BAIXA", "1000.00", "2/100.00", ""},
    };
    const std::string situacao =
        "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D1'";
    auto reabre = [this] {
        Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0 WHERE CODDOCTO = 'D1'", "DELETE FROM MOVIREC",
                   "DELETE FROM MOVIBAN"});
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacao + " " + c.valor);
        standin.CredisisResposta("<titulos>" + XmlTitulo("1", Op(c.operacao, "2025-03-04", c.valor)) + "</titulos>");
        vistos.clear();
        msgs->Clear();
        auto p = Consulta("0097", "0001", "555");
        const bool feito = p->Executa();
        std::string dito;
        for (const auto& m : msgs->shown) dito += m.text + "\n";
        if (!c.situacao.empty()) {
            EXPECT_TRUE(feito) << dito;
            EXPECT_EQ(Um(*con, situacao), c.situacao);
            reabre();
            continue;
        }
        EXPECT_FALSE(feito);
        EXPECT_NE(dito.find("Boleto 1, campo operacoes/valor: "), std::string::npos) << dito;
        EXPECT_NE(dito.find(c.motivo.empty() ? "encontrado \"" + c.valor + "\"." : c.motivo), std::string::npos) << dito;
        EXPECT_EQ(dito.find("finalizado"), std::string::npos) << dito;
        EXPECT_TRUE(vistos.empty());
        EXPECT_EQ(Um(*con, situacao), "1/0.00");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIBAN"), "0");

        standin.CredisisResposta("<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-04", "100.00")) + "</titulos>");
        auto q = Consulta("0097", "0001", "555");
        EXPECT_TRUE(q->Executa());
        EXPECT_EQ(Um(*con, situacao), "2/100.00");
        reabre();
    }
}

TEST_F(Consultas, ARefusedRequestEndsTheRunWithBothTextsAndNeverTheToken) {
    Sql(*con, {"UPDATE PARAMREM SET CLIENT_SECRET = 'outro-token' WHERE CODBANCO = '0097'"});
    auto p = Consulta("0097", "0001", "555");
    EXPECT_FALSE(p->Executa());
    const std::string texto = msgs->shown.back().text;
    EXPECT_EQ(texto.rfind("Erro no processamento do arquivo retorno.\rErro ao consultar boleto(s)\rMotivo: Erro ao "
                          "consultar boletos.\rMotivo: ",
                          0),
              0u)
        << texto;
    EXPECT_EQ(texto.find("outro-token"), std::string::npos);
}

// The cooperative bank's client against misbehaving peers: every query ends as a failure with no
// token in its text, one connection each, and a redirect sends nothing to the other server. (A
// trickle or silence ends at the client's read time-out, a minute, so they are left to the
// transport's own tests.)
TEST(CredisisHostil, EveryMisbehaviourEndsAsAFailureWithoutTheToken) {
    hostil::Opcoes outro;
    outro.endereco = "127.0.0.2";
    hostil::HostilePeer outroServidor(outro);
    hostil::Resposta cortada;
    cortada.tipo = "text/xml";
    cortada.corpo = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>";
    cortada.cortada = true;
    hostil::Resposta portal;
    portal.tipo = "text/html";
    portal.corpo = "<html><body>Portal</body></html>";
    const std::pair<const char*, hostil::Comportamento> casos[] = {
        {"corpo sem fim", hostil::Comportamento::De(hostil::Ataque::CorpoSemFim)},
        {"enxurrada de cabeçalhos", hostil::Comportamento::De(hostil::Ataque::EnxurradaCabecalho)},
        {"fecha sem resposta", hostil::Comportamento::De(hostil::Ataque::FechaSemResposta)},
        {"fecha ao conectar", hostil::Comportamento::De(hostil::Ataque::FechaAoConectar)},
        {"redireciona", hostil::Comportamento::Redireciona(outroServidor.Url("/v2/ws"))},
        {"resposta cortada", hostil::Comportamento::Com(cortada)},
        {"portal com 200", hostil::Comportamento::Com(portal)},
    };
    const Chave chave{"token-secreto-da-cooperativa", "123"};
    BoletosRequest pedido;
    pedido.periodo = {plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 5), TipoPeriodo::operacao};
    for (const auto& [nome, comportamento] : casos) {
        SCOPED_TRACE(nome);
        hostil::HostilePeer peer;
        peer.Padrao(comportamento);
        auto cliente = GetCredisisWebService(false, peer.Url("/v2/ws"));
        try {
            cliente->buscarBoletos(chave, pedido);
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()).find("token-secreto"), std::string::npos) << e.what();
        }
        EXPECT_LE(peer.Conexoes(), 1);
    }
    EXPECT_EQ(outroServidor.Conexoes(), 0);
}

TEST(EnvelopeCredisis, TheBodyIsRewrittenAroundOneBuscarBoletos) {
    const Chave chave{"t", "c"};
    BoletosRequest pedido;
    pedido.periodo = {plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 5), TipoPeriodo::operacao};
    pedido.operacoes = {TipoOperacao::INCLUSAO};
    const std::string enviado = EnvelopeBuscarBoletos("urn:x", chave, pedido);
    EXPECT_EQ(TProcessaRetorno::PAjustaEnvelopeCredisis(enviado), enviado);
    // The envelope's prefix declared where the sender chose, SOAP 1.1 or 1.2: the Body is read, never
    // cut at a closing tag of one spelling.
    const std::string soap11 = "http://schemas.xmlsoap.org/soap/envelope/", soap12 = "http://www.w3.org/2003/05/soap-envelope";
    struct Forma {
        std::string gerado, esperado;
    } formas[] = {
        {"<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + soap11 + "\"><SOAP-ENV:Header/><SOAP-ENV:Body><NS1:buscarBoletos "
         "xmlns:NS1=\"urn\"><boleto><periodo/></boleto></NS1:buscarBoletos></SOAP-ENV:Body></SOAP-ENV:Envelope>",
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"" + soap11 + "\"><SOAP-ENV:Header/><SOAP-ENV:Body><buscarBoletos><boleto>"
         "<periodo/></boleto></buscarBoletos></SOAP-ENV:Body></SOAP-ENV:Envelope>"},
        {"<env:Envelope xmlns:env=\"" + soap12 + "\">\r\n  <env:Body xmlns:NS1=\"urn\"><!-- pedido -->\r\n  "
         "<NS1:buscarBoletos><boleto><periodo/></boleto></NS1:buscarBoletos></env:Body></env:Envelope>",
         "<env:Envelope xmlns:env=\"" + soap12 + "\"><env:Body xmlns:NS1=\"urn\"><buscarBoletos><boleto><periodo/>"
         "</boleto></buscarBoletos></env:Body></env:Envelope>"},
    };
    for (const Forma& f : formas) EXPECT_EQ(TProcessaRetorno::PAjustaEnvelopeCredisis(f.gerado), f.esperado) << f.gerado;
}

TEST_F(Consultas, TheBankServiceStatusesSettleWriteOffOrPostNothing) {
    struct Caso {
        std::string estado;
        double pago;
        std::vector<std::string> rotinas;
        double acrescimos;
    } casos[] = {
        {"liquidado", 105.00, {"PLiquidaTitulo"}, 5.00},
        {"LIQUIDADO", 100.0005, {"PLiquidaTitulo"}, 0},
        // A state is read for the word it contains: more words around it still settle, a piece of
        // one ("BAIXA" of "BAIXADO") runs nothing.
        {"LIQUIDADO X", 100, {"PLiquidaTitulo"}, 0},
        {"BAIXA", 0, {}, 0},
        {"BAIXADO", 0, {"PRegistraBaixaBanco"}, 0},
        {"PROTESTADO", 0, {"PRegistraCartorio"}, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        TACBrBoletoController::ResetInstance();
        TACBrBoletoController::DefineUrlBase(standin.EnderecoRest());
        standin.DefineBoletos({{"777", "01.03.2025", "10.03.2025", c.estado, "05.03.2025", "06.03.2025", 100, 100, c.pago}},
                              10);
        vistos.clear();
        msgs->Clear();
        auto p = Consulta("0001", "1234", "99999");
        EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        ASSERT_EQ(vistos.size(), c.rotinas.size());
        for (size_t i = 0; i < vistos.size(); ++i) {
            EXPECT_EQ(vistos[i].rotina, c.rotinas[i]);
            EXPECT_EQ(vistos[i].data, "05/03/2025");
            EXPECT_NEAR(vistos[i].acrescimos, c.acrescimos, 1e-9);
        }
    }
}

// A bank that promises more pages but gives its page index again: the list read so far is not the
// whole, and nothing of it is settled.
TEST_F(Consultas, APageThatPromisesMoreWithoutMovingOnFailsTheRunAndSettlesNothing) {
    TituloBanco("D777", "777", "0001");
    standin.DefineBoletos({{"777", "01.03.2025", "10.03.2025", "LIQUIDADO", "05.03.2025", "06.03.2025", 100, 100, 100},
                           {"778", "01.03.2025", "10.03.2025", "LIQUIDADO", "05.03.2025", "06.03.2025", 100, 100, 100}},
                          1);
    standin.RepeteIndice(true);
    auto p = Consulta("0001", "1234", "99999");
    EXPECT_FALSE(p->Executa());
    ASSERT_FALSE(msgs->shown.empty());
    EXPECT_NE(msgs->shown.back().text.find("o banco indicou mais páginas sem avançar"), std::string::npos)
        << msgs->shown.back().text;
    EXPECT_TRUE(vistos.empty());
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D777'"), "1");
    EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
}

// A bank's service on loopback whose pages are given per index ("indice=N"), after a good token.
class PaginasBanco {
public:
    explicit PaginasBanco(std::vector<hostil::Resposta> paginas) : paginas_(std::move(paginas)) {
        hostil::Resposta token;
        token.tipo = "application/json";
        token.corpo = R"({"access_token":"tk","token_type":"Bearer"})";
        peer_.Caminho("/api/oauth/token", hostil::Comportamento::Com(token));
        peer_.Caminho("/api/boletos", hostil::Comportamento::Gera([this](const hostil::Pedido& p) {
            const auto at = p.linha.find("indice=");
            const size_t i = at == std::string::npos ? 0 : std::stoul(p.linha.substr(at + 7));
            return i < paginas_.size() ? paginas_[i] : paginas_.back();
        }));
        TACBrBoletoController::ResetInstance();
        TACBrBoletoController::DefineUrlBase(peer_.Url("/api"));
    }
    int Paginas() const {
        int n = 0;
        for (const auto& p : peer_.Pedidos()) n += p.linha.find("/api/boletos") != std::string::npos;
        return n;
    }
    static hostil::Resposta Json(const std::string& corpo, int status = 200) {
        hostil::Resposta r;
        r.status = status;
        r.tipo = "application/json";
        r.corpo = corpo;
        return r;
    }
    // A page of slips, each given as its JSON members.
    static hostil::Resposta Pagina(const std::vector<std::string>& boletos, int proximo) {
        std::string corpo = std::string(R"({"indicadorContinuidade":")") + (proximo > 0 ? "S" : "N") +
                            R"(","proximoIndice":)" + std::to_string(proximo) + R"(,"boletos":[)";
        for (size_t i = 0; i < boletos.size(); ++i) corpo += (i ? ",{" : "{") + boletos[i] + "}";
        return Json(corpo + "]}");
    }

private:
    std::vector<hostil::Resposta> paginas_;
    hostil::HostilePeer peer_;
};

// A settled slip as the bank describes it; an empty member is left out, `extra` joins the others.
std::string Liquidado(const std::string& nosso, const std::string& pago = "100",
                      const std::string& movimento = "\"04.03.2025\"", const std::string& credito = "\"05.03.2025\"",
                      const std::string& extra = "") {
    std::string r = R"("nossoNumero":")" + nosso +
                    R"(","estadoTituloCobranca":"LIQUIDADO","dataVencimento":"10.03.2025","valorOriginal":100)";
    if (!pago.empty()) r += R"(,"valorPago":)" + pago;
    if (!movimento.empty()) r += R"(,"dataMovimento":)" + movimento;
    if (!credito.empty()) r += R"(,"dataCredito":)" + credito;
    return extra.empty() ? r : r + "," + extra;
}

// What the bank did not say is not settled: a settled slip without its paid amount or dates, a
// negative or garbled amount, a page that fails after good ones, a list of slips that is no list
// and a slip without its our-number each refuse the whole answer, naming page or slip and field;
// nothing of the run is posted, and the bank's next, correct answer settles the titles.
TEST_F(Consultas, WhatTheBankDidNotSayRefusesTheWholeQueryAndSettlesNothing) {
    TituloBanco("D777", "777", "0001");
    TituloBanco("D778", "778", "0001");
    using P = PaginasBanco;
    const std::string bom = Liquidado("778");
    const std::string mov = "\"04.03.2025\"", cred = "\"05.03.2025\"";
    hostil::Resposta html;
    html.tipo = "text/html";
    html.corpo = "<html>Portal</html>";
    struct Caso {
        std::string nome;
        std::vector<hostil::Resposta> paginas;
        std::string texto;  // in the message shown or the inconsistency list
    } casos[] = {
        {"paid amount left out", {P::Pagina({bom}, 1), P::Pagina({Liquidado("777", "")}, 0)},
         "Boleto 777, campo valorPago: ausente no boleto liquidado"},
        {"paid amount null", {P::Pagina({Liquidado("777", "null")}, 0)},
         "Boleto 777, campo valorPago: ausente no boleto liquidado"},
        {"paid amount zero", {P::Pagina({Liquidado("777", "0")}, 0)},
         "Boleto 777, campo valorPago: boleto liquidado sem valor pago, encontrado 0."},
        {"paid amount negative number", {P::Pagina({bom, Liquidado("777", "-100")}, 0)},
         "Boleto 777, campo valorPago: valor negativo, encontrado -100."},
        {"paid amount negative text", {P::Pagina({Liquidado("777", "\"-100.00\"")}, 0)},
         "Boleto 777, campo valorPago: valor ilegível"},
        {"paid amount garbled", {P::Pagina({Liquidado("777", "\"1OO.00\"")}, 0)},
         "Boleto 777, campo valorPago: valor ilegível"},
        {"current amount negative", {P::Pagina({Liquidado("777", "100", mov, cred, R"("valorAtual":-1)")}, 0)},
         "Boleto 777, campo valorAtual: valor negativo"},
        {"no movement or credit date", {P::Pagina({Liquidado("777", "100", "", "")}, 0)},
         "Boleto 777, campo dataMovimento: ausente no boleto liquidado"},
        {"blank movement date", {P::Pagina({Liquidado("777", "100", "\"\"")}, 0)},
         "Boleto 777, campo dataMovimento: ausente no boleto liquidado"},
        {"no credit date", {P::Pagina({Liquidado("777", "100", mov, "")}, 0)},
         "Boleto 777, campo dataCredito: ausente no boleto liquidado"},
        {"movement outside the period asked", {P::Pagina({Liquidado("777", "100", "\"20.03.2025\"", "\"21.03.2025\"")}, 0)},
         "Boleto 777, campo dataMovimento: fora do período consultado (01/03/2025 a 05/03/2025)"},
        {"credit before the movement", {P::Pagina({Liquidado("777", "100", mov, "\"03.03.2025\"")}, 0)},
         "Boleto 777, campo dataCredito: anterior à data de movimento"},
        {"second page HTTP 500", {P::Pagina({bom}, 1), P::Json(R"({"mensagemRetorno":"Falha interna"})", 500)},
         "a página de índice 1 falhou (HTTP 500: Falha interna).\rNenhum boleto da consulta foi processado."},
        {"second page unreadable 200", {P::Pagina({bom}, 1), html},
         "a página de índice 1 falhou (HTTP 200: A resposta do serviço de cobrança não pôde ser lida"},
        {"third page cut",
         {P::Pagina({bom}, 1), P::Pagina({}, 2), P::Json(R"({"indicadorContinuidade":"N","boletos":[{)")},
         "a página de índice 2 falhou"},
        {"slips not a list", {P::Json(R"({"indicadorContinuidade":"N","boletos":{"nossoNumero":"777"}})")},
         "não traz a lista de boletos"},
        {"no list of slips", {P::Json(R"({"indicadorContinuidade":"N"})")}, "não traz a lista de boletos"},
        {"slips not a list on the second page",
         {P::Pagina({bom}, 1), P::Json(R"({"indicadorContinuidade":"N","boletos":"777"})")},
         "a página de índice 1 falhou (HTTP 200: A resposta do serviço de cobrança não traz a lista de boletos"},
        {"slip without its our-number",
         {P::Pagina({bom, R"("estadoTituloCobranca":"LIQUIDADO","valorPago":100)"}, 0)},
         "Boleto 2 da página de índice 0, campo nossoNumero: ausente, encontrado nada."},
        {"slip that is no object", {P::Json(R"({"indicadorContinuidade":"N","boletos":[7]})")},
         "Boleto 1 da página de índice 0, campo nossoNumero: ausente, encontrado 7."},
        {"settled slip with a blank our-number",
         {P::Pagina({bom, R"("nossoNumero":"   ","estadoTituloCobranca":"LIQUIDADO","valorOriginal":100,)"
                          R"("valorPago":100,"dataMovimento":"04.03.2025","dataCredito":"05.03.2025")"},
                    0)},
         "Boleto 2 da página de índice 0, campo nossoNumero: em branco no boleto liquidado, encontrado \"   \"."},
        {"paid amount a fraction of a cent", {P::Pagina({bom, Liquidado("777", "0.004")}, 0)},
         "Boleto 777, campo valorPago: "},
        {"paid amount absurd", {P::Pagina({bom}, 1), P::Pagina({Liquidado("777", "1e15")}, 0)},
         "Boleto 777, campo valorPago: "},
        // A number that does not fit its field is refused, never read as 0 (the whole payment
        // would be taken as interest); as a JSON number the answer does not even parse.
        {"slip value of 310 digits as text",
         {P::Pagina({bom, R"("nossoNumero":"777","estadoTituloCobranca":"LIQUIDADO","valorOriginal":"1)" +
                              std::string(309, '0') + R"(.00","valorPago":100,"dataMovimento":"04.03.2025",)"
                              R"("dataCredito":"05.03.2025")"},
                    0)},
         "Boleto 777, campo valorOriginal: valor que não cabe no campo, encontrado \"1000"},
        {"slip value of 310 digits as a number",
         {P::Pagina({bom, R"("nossoNumero":"777","estadoTituloCobranca":"LIQUIDADO","valorOriginal":1)" +
                              std::string(309, '0') + R"(,"valorPago":100,"dataMovimento":"04.03.2025",)"
                              R"("dataCredito":"05.03.2025")"},
                    0)},
         "A resposta do serviço de cobrança não pôde ser lida"},
        {"NUL inside the paid amount", {P::Pagina({bom, Liquidado("777", R"("100\u0000")")}, 0)},
         "Boleto 777, campo valorPago: caractere nulo no texto, encontrado \"100\\u0000\"."},
        {"NUL inside the our-number",
         {P::Pagina({bom, R"("nossoNumero":"777\u0000","estadoTituloCobranca":"BAIXADO")"}, 0)},
         "Boleto 2 da página de índice 0, campo nossoNumero: caractere nulo no texto"},
        {"NUL inside the state",
         {P::Pagina({R"("nossoNumero":"777","estadoTituloCobranca":"LIQUIDADO\u0000","valorPago":100)"}, 0)},
         "Boleto 777, campo estadoTituloCobranca: caractere nulo no texto"},
        {"next page index beyond an integer",
         {P::Json(R"({"indicadorContinuidade":"S","proximoIndice":4294967296,"boletos":[{)" + bom + "}]}")},
         "traz o campo proximoIndice fora do alcance de um índice de página, encontrado 4294967296."},
    };
    std::vector<TLinhaListaGenerica> lista;
    DefineExibicaoListaGenerica([&lista](const std::vector<TLinhaListaGenerica>& l) { lista = l; });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PaginasBanco banco(c.paginas);
        vistos.clear();
        lista.clear();
        msgs->Clear();
        auto p = Consulta("0001", "1234", "99999");
        EXPECT_FALSE(p->Executa());
        std::string dito;
        for (const auto& m : msgs->shown) dito += m.text + "\n";
        for (const auto& l : lista) dito += l.Mensagem + "\n";
        EXPECT_NE(dito.find(c.texto), std::string::npos) << dito;
        EXPECT_EQ(dito.find("finalizado"), std::string::npos) << dito;
        EXPECT_TRUE(vistos.empty());
        EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D777'"), "1");
        EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D778'"), "1");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
    }
    // The bank's next, correct answer settles both titles for what was paid, on the movement date;
    // a written-off slip needs neither paid amount nor dates, and a blank our-number is skipped.
    PaginasBanco banco({P::Pagina({Liquidado("777", "\"98.50\""), R"("nossoNumero":" ","valorPago":1)"}, 1),
                        P::Pagina({bom, R"("nossoNumero":"779","estadoTituloCobranca":"BAIXADO")"}, 0)});
    vistos.clear();
    msgs->Clear();
    auto p = Consulta("0001", "1234", "99999");
    EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    EXPECT_EQ(msgs->shown.back().text, "Processamento do arquivo retorno finalizado.");
    ASSERT_EQ(vistos.size(), 3u);
    EXPECT_EQ(vistos[0].rotina, "PLiquidaTitulo");
    EXPECT_EQ(vistos[0].data, "04/03/2025");
    EXPECT_DOUBLE_EQ(vistos[0].pago, 98.5);
    EXPECT_EQ(vistos[2].rotina, "PRegistraBaixaBanco");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D777'"),
              "3/98.50");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D778'"),
              "2/100.00");
}

// A paid amount is money: at least a cent, whole cents, never above ten times the value of the
// title it settles (100.00). Anything else refuses the whole answer naming slip and field, with
// nothing written; the bank's next, correct answer then settles the title.
TEST_F(Consultas, APaidAmountThatIsNotMoneyRefusesTheBanksAnswerAndTheNextOneSettles) {
    TituloBanco("D777", "777", "0001");
    using P = PaginasBanco;
    struct Caso {
        std::string pago;
        std::string situacao;  // "" when refused
    } casos[] = {
        {"0.004", ""},        {"\"0.004\"", ""},   {"0.015", ""}, {"0.01", "3/0.01"}, {"\"0.01\"", "3/0.01"},
        {"100.0000000001", ""}, {"\"100.0000000001\"", ""},
        {"1e15", ""},         {"\"99999999999999999999.99\"", ""}, {"1000.01", ""},    {"\"1000.01\"", ""},
        {"1000", "2/100.00"}, {"100", "2/100.00"},
    };
    const std::string situacao =
        "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D777'";
    auto reabre = [this] {
        Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0 WHERE CODDOCTO = 'D777'", "DELETE FROM MOVIREC",
                   "DELETE FROM MOVIBAN"});
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pago);
        {
            PaginasBanco banco({P::Pagina({Liquidado("777", c.pago)}, 0)});
            vistos.clear();
            msgs->Clear();
            auto p = Consulta("0001", "1234", "99999");
            const bool feito = p->Executa();
            std::string dito;
            for (const auto& m : msgs->shown) dito += m.text + "\n";
            if (!c.situacao.empty()) {
                EXPECT_TRUE(feito) << dito;
                EXPECT_EQ(Um(*con, situacao), c.situacao);
                reabre();
                continue;
            }
            EXPECT_FALSE(feito);
            EXPECT_NE(dito.find("Boleto 777, campo valorPago: "), std::string::npos) << dito;
            EXPECT_EQ(dito.find("finalizado"), std::string::npos) << dito;
            EXPECT_TRUE(vistos.empty());
            EXPECT_EQ(Um(*con, situacao), "1/0.00");
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIBAN"), "0");
        }
        PaginasBanco banco({P::Pagina({Liquidado("777", "100")}, 0)});
        auto p = Consulta("0001", "1234", "99999");
        EXPECT_TRUE(p->Executa());
        EXPECT_EQ(Um(*con, situacao), "2/100.00");
        reabre();
    }
}

// The step a slip goes through follows its state: a state containing "BAIXADO", "LIQUIDADO" or
// "PROTESTADO"; a piece of a state word is none of them.
TEST_F(Consultas, AStateRunsTheStepOfTheWordItContains) {
    TituloBanco("D777", "777", "0001");
    struct Caso {
        std::string estado;
        std::vector<std::string> rotinas;
    } casos[] = {
        {"LIQUIDADO", {"PLiquidaTitulo"}},
        {"liquidado", {"PLiquidaTitulo"}},
        {"LIQUIDADO PARCIALMENTE", {"PLiquidaTitulo"}},
        {"BAIXADO", {"PRegistraBaixaBanco"}},
        {"TITULO BAIXADO", {"PRegistraBaixaBanco"}},
        {"PROTESTADO", {"PRegistraCartorio"}},
        {"ADO", {}},
        {"DO", {}},
        {"O", {}},
        {"LIQUIDA", {}},
        {"BAIXA", {}},
        {"PROTESTO", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        TACBrBoletoController::ResetInstance();
        TACBrBoletoController::DefineUrlBase(standin.EnderecoRest());
        standin.DefineBoletos({{"777", "01.03.2025", "10.03.2025", c.estado, "05.03.2025", "06.03.2025", 100, 100, 100}},
                              10);
        vistos.clear();
        msgs->Clear();
        auto p = Consulta("0001", "1234", "99999");
        EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        std::vector<std::string> rotinas;
        for (const auto& v : vistos) rotinas.push_back(v.rotina);
        EXPECT_EQ(rotinas, c.rotinas);
        const std::string situacao = Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D777'");
        if (c.rotinas.empty()) {
            EXPECT_EQ(situacao, "1");
        } else if (c.rotinas == std::vector<std::string>{"PLiquidaTitulo"}) {
            EXPECT_EQ(situacao, "2");
        }
        Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0 WHERE CODDOCTO = 'D777'", "DELETE FROM MOVIREC",
                   "DELETE FROM MOVIBAN"});
    }
}

// A bank's own text reaches the clerk cut to a few hundred characters, whichever way it comes: a
// refusal's message or rejection, a failing later page, a slip's field or our-number, the
// cooperative's error list.
TEST_F(Consultas, TheBanksOwnTextReachesTheClerkCut) {
    TituloBanco("D777", "777", "0001");
    TituloBanco("D1", "1", "0097");
    using P = PaginasBanco;
    const std::string longo(200000, 'x');
    const std::string bom = Liquidado("778");
    std::vector<TLinhaListaGenerica> lista;
    DefineExibicaoListaGenerica([&lista](const std::vector<TLinhaListaGenerica>& l) { lista = l; });
    struct Caso {
        std::string nome;
        std::vector<hostil::Resposta> paginas;  // the other banks' service, or
        std::string credisis;                   // the cooperative's answer
    } casos[] = {
        {"refusal's message", {P::Json(R"({"mensagemRetorno":")" + longo + R"(","codigoRetorno":"E"})", 400)}, ""},
        {"refusal's rejection",
         {P::Json(R"({"rejeicoes":[{"codigo":"1","campo":")" + longo + R"(","mensagem":")" + longo + R"(","valor":")" +
                  longo + R"("}]})",
                  400)},
         ""},
        {"refusal's errors", {P::Json(R"({"erros":[{"mensagem":")" + longo + R"("}]})", 400)}, ""},
        {"later page's message",
         {P::Pagina({bom}, 1), P::Json(R"({"mensagemRetorno":")" + longo + R"("})", 500)}, ""},
        {"slip's paid amount", {P::Pagina({Liquidado("777", "\"1" + longo + "\"")}, 0)}, ""},
        {"slip's our-number", {P::Pagina({Liquidado(longo, "0.004")}, 0)}, ""},
        {"cooperative's error list", {}, "<erros><erro><message>" + longo + "</message></erro></erros>"},
        {"cooperative's amount", {}, "<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-04", longo)) + "</titulos>"},
        {"cooperative's our-number", {},
         "<titulos>" + XmlTitulo(longo, Op("BAIXA", "2025-03-04", "0.004")) + "</titulos>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<PaginasBanco> banco;
        if (c.credisis.empty()) banco = std::make_unique<PaginasBanco>(c.paginas);
        else standin.CredisisResposta(c.credisis);
        lista.clear();
        msgs->Clear();
        auto p = c.credisis.empty() ? Consulta("0001", "1234", "99999") : Consulta("0097", "0001", "555");
        EXPECT_FALSE(p->Executa());
        std::vector<std::string> textos;
        for (const auto& m : msgs->shown) textos.push_back(m.text);
        for (const auto& l : lista)
            for (const std::string* t : {&l.Codigo, &l.Mensagem, &l.Detalhe1, &l.Detalhe2}) textos.push_back(*t);
        bool citado = false;
        for (const auto& t : textos) {
            EXPECT_LT(t.size(), 1000u) << t.substr(0, 200);
            citado = citado || t.find(std::string(100, 'x')) != std::string::npos;
        }
        EXPECT_TRUE(citado);  // the start of the bank's text is still there
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
    }
}

TEST_F(Consultas, AMissingBankConfigurationRollsTheRunBack) {
    auto p = Consulta("0001", "1234", "00000");
    EXPECT_FALSE(p->Executa());
    EXPECT_EQ(msgs->shown.back().text,
              "Não existe configuração para os dados abaixo:\r- Banco: 0001, agência: 1234, conta: 00000");
}

// A settled slip as the bank describes it, its three amounts given (JSON numbers or texts).
std::string LiquidadoValores(const std::string& nosso, const std::string& original, const std::string& atual,
                             const std::string& pago) {
    return R"("nossoNumero":")" + nosso + R"(","estadoTituloCobranca":"LIQUIDADO","dataVencimento":"10.03.2025",)"
           R"("valorOriginal":)" + original + R"(,"valorAtual":)" + atual + R"(,"valorPago":)" + pago +
           R"(,"dataMovimento":"04.03.2025","dataCredito":"05.03.2025")";
}

// The banks' clients on the same database, with Itaú beside Banco do Brasil and the cooperative, and
// a settlement that writes the cash book too: a run that took an answer would write MOVIREC, MOVIBAN
// and MOVIMEN.
class ConsultasTitulo : public Consultas {
protected:
    void SetUp() override {
        Consultas::SetUp();
        Sql(*con, {"INSERT INTO BANCOS (CODBANCO, NOMEBANCO, INTEGRACAO_BOLETO) VALUES ('0341', 'ITAU', 1)",
                   "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, NOCONVENIO, CLIENT_ID, CLIENT_SECRET)"
                   " VALUES ('01', '0341', '0500', '12345', '341000', 'cid', 'csecret')",
                   "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('341', '0500', '12345', '01')",
                   "UPDATE PARAREC SET GERACAIXADELIQUIDACOES = 'S'",
                   "INSERT INTO SALDOST (CODEMPRESA, DATASALDO, SALDOINICIAL) VALUES ('01', '2025-01-01', 'S')"});
    }
    // A bank's query run on the screen's account of that bank.
    std::unique_ptr<TProcessaRetorno> ConsultaBanco(const std::string& banco) {
        if (banco == "0097") return Consulta("0097", "0001", "555");
        if (banco == "0341") return Consulta("0341", "0500", "12345");
        return Consulta("0001", "1234", "99999");
    }
    // What a run may have written: the movements, the settlement records and every title as stored.
    std::string Gravado() {
        std::string r;
        for (const char* t : {"MOVIREC", "MOVIBAN", "MOVIMEN", "ENCELIQ"})
            r += std::string(t) + "=" + Um(*con, std::string("SELECT COUNT(*) FROM ") + t) + " ";
        plat::db::Query q(*con);
        q.SetSQL("SELECT CODDOCTO, SITUACAO, VALORPAGO, VALORDESC, NOSSONUMERO, STATUS_BOLETO FROM DOCUREC"
                 " ORDER BY CODDOCTO");
        q.Open();
        for (; !q.Eof(); q.Next())
            for (int i = 0; i < 6; ++i) r += q.Fields(i).AsString() + (i == 5 ? "\n" : "|");
        return r;
    }
    // Every title open again and nothing of the runs left.
    void Reabre() {
        Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0", "DELETE FROM MOVIREC", "DELETE FROM MOVIBAN",
                   "DELETE FROM MOVIMEN", "DELETE FROM ENCELIQ"});
    }
    // The bank's answer: pages of the REST form, or the cooperative's slips.
    struct Resposta {
        std::vector<hostil::Resposta> paginas;
        std::string credisis;
    };
    // Runs the bank's query on the answer; what the clerk was told.
    std::string Roda(const std::string& banco, const Resposta& resposta, bool& feito) {
        std::unique_ptr<PaginasBanco> paginas;
        if (banco == "0097") standin.CredisisResposta(resposta.credisis);
        else paginas = std::make_unique<PaginasBanco>(resposta.paginas);
        vistos.clear();
        msgs->Clear();
        auto p = ConsultaBanco(banco);
        feito = p->Executa();
        std::string dito;
        for (const auto& m : msgs->shown) dito += m.text + "\n";
        return dito;
    }
};

// A paid amount is bounded by the title it settles, as stored, never by the slip's own figures:
// an answer that inflates the slip's value with its payment, or pays ten times what it says the
// slip is worth, is refused by every bank's client naming slip and field, with nothing written
// (every slip of the answer is told before the first is posted); an our-number or document longer
// than the receivables hold is refused the same way, in Portuguese, before it reaches the engine.
// The bank's next, correct answer settles.
TEST_F(ConsultasTitulo, AnAnswerTheTitleCannotTakeIsRefusedByEveryClientAndTheNextOneSettles) {
    TituloBanco("D777", "777", "0001");
    TituloBanco("D778", "778", "0001");
    TituloBanco("D341", "34100001", "0341");
    TituloBanco("D1", "1", "0097");
    using P = PaginasBanco;
    const std::string longo = "1234567890123456789012345678901234567890";  // 40 characters
    const std::string baixa = Op("BAIXA", "2025-03-04", "100.00");
    struct Caso {
        std::string nome, banco;
        Resposta resposta;
        std::string texto;  // in what the clerk is told
    } casos[] = {
        {"every figure of the slip 1e15", "0001",
         {{P::Pagina({Liquidado("778"), LiquidadoValores("777", "1e15", "1e15", "1e15")}, 0)}, ""},
         "Boleto 777, campo valorPago: valor pago acima do que o título D777 explica (valor 100,00; aceito até "
         "1.000,00, com juros e multa até 04/03/2025), encontrado 1000000000000000,00."},
        {"ten times more paid than the slip states", "0001",
         {{P::Pagina({LiquidadoValores("777", "10000", "10000", "100000")}, 0)}, ""},
         "Boleto 777, campo valorPago: valor pago acima do que o título D777 explica"},
        {"Itaú: every figure of the slip 1e15", "0341",
         {{P::Pagina({LiquidadoValores("34100001", "1e15", "1e15", "1e15")}, 0)}, ""},
         "Boleto 34100001, campo valorPago: valor pago acima do que o título D341 explica"},
        {"Itaú: ten times more paid than the slip states", "0341",
         {{P::Pagina({LiquidadoValores("34100001", "\"10000.00\"", "\"10000.00\"", "\"100000.00\"")}, 0)}, ""},
         "Boleto 34100001, campo valorPago: valor pago acima do que o título D341 explica"},
        {"cooperative: a slip of 1e14 paid nearly 1e15", "0097",
         {{}, "<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-04", "999999999999999.99"),
                                      "<valor>100000000000000.00</valor>") + "</titulos>"},
         "Boleto 1, campo operacoes/valor: valor pago acima do que o título D1 explica (valor 100,00; aceito até "
         "1.000,00, com juros e multa até 04/03/2025)"},
        {"cooperative: ten times more paid than the slip states", "0097",
         {{}, "<titulos>" + XmlTitulo("1", Op("ANTECIPACAO", "2025-03-04", "100000.00"), "<valor>10000.00</valor>") +
                  "</titulos>"},
         "Boleto 1, campo operacoes/valor: valor pago acima do que o título D1 explica"},
        {"a settled slip without its value", "0001",
         {{P::Pagina({R"("nossoNumero":"777","estadoTituloCobranca":"LIQUIDADO","valorPago":100,)"
                      R"("dataMovimento":"04.03.2025","dataCredito":"05.03.2025")"},
                     0)},
          ""},
         "Boleto 777, campo valorOriginal: ausente no boleto liquidado, encontrado nada."},
        {"our-number of 40 characters", "0001",
         {{P::Pagina({Liquidado("778"), Liquidado(longo)}, 0)}, ""},
         "Boleto " + longo + ", campo nossoNumero: mais de 20 caracteres (40), encontrado \"" + longo + "\"."},
        {"Itaú: our-number of 40 characters", "0341",
         {{P::Pagina({R"("nossoNumero":")" + longo + R"(","estadoTituloCobranca":"BAIXADO")"}, 0)}, ""},
         "Boleto " + longo + ", campo nossoNumero: mais de 20 caracteres (40)"},
        {"cooperative: our-number of 40 characters", "0097",
         {{}, "<titulos>" + XmlTitulo("1", baixa) + XmlTitulo(longo, baixa) + "</titulos>"},
         "Boleto " + longo + ", campo nossonumero: mais de 20 caracteres (40), encontrado \"" + longo + "\"."},
        {"cooperative: document of 40 characters", "0097",
         {{}, "<titulos><titulo><nossonumero>1</nossonumero><documento>" + longo + "</documento><valor>100.00</valor>"
                  "<dataVencimento>2025-03-10</dataVencimento><operacoes>" + baixa + "</operacoes></titulo></titulos>"},
         "Boleto 1, campo documento: mais de 20 caracteres (40), encontrado \"" + longo + "\"."},
    };
    const std::string antes = Gravado();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        bool feito = true;
        const std::string dito = Roda(c.banco, c.resposta, feito);
        EXPECT_FALSE(feito);
        EXPECT_NE(dito.find(c.texto), std::string::npos) << dito;
        EXPECT_EQ(dito.find("finalizado"), std::string::npos) << dito;
        EXPECT_EQ(dito.find("truncation"), std::string::npos) << dito;
        EXPECT_TRUE(vistos.empty());
        EXPECT_EQ(Gravado(), antes);

        // The bank's next, correct answer settles the title for what was paid.
        Resposta correta;
        if (c.banco == "0097") correta.credisis = "<titulos>" + XmlTitulo("1", baixa) + "</titulos>";
        else correta.paginas = {P::Pagina({Liquidado(c.banco == "0341" ? "34100001" : "777")}, 0)};
        const std::string doc = c.banco == "0097" ? "D1" : c.banco == "0341" ? "D341" : "D777";
        const std::string certo = Roda(c.banco, correta, feito);
        EXPECT_TRUE(feito) << certo;
        EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = '" +
                               doc + "'"),
                  "2/100.00");
        EXPECT_DOUBLE_EQ(std::stod(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIMEN")), 100);
        EXPECT_DOUBLE_EQ(std::stod(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIBAN")), 100);
        Reabre();
    }
}

// A small title paid late with its daily interest pays many times its value: 2.50 with 0.50 a day
// (the receivables' monthly rate of 600 %), paid 57 days after its due date, is 31.00, which every
// client takes; a cent more than the title's value, fine and interest is refused.
TEST_F(ConsultasTitulo, ASmallTitlePaidLateWithItsDailyInterestIsTaken) {
    Sql(*con, {"UPDATE PARAREC SET TAXAJUROS = 600, CARENCIAJUROS = 0, JUROSVMDOLAR = 0, TIPOJUROS = 'S'"});
    Titulo("D777", 2.5, "777", "01", "2025-01-06");
    Titulo("D341", 2.5, "34100001", "01", "2025-01-06");
    Titulo("D1", 2.5, "1", "01", "2025-01-06");
    Sql(*con, {"UPDATE DOCUREC SET CODBANCO = '0001' WHERE CODDOCTO = 'D777'",
               "UPDATE DOCUREC SET CODBANCO = '0341' WHERE CODDOCTO = 'D341'",
               "UPDATE DOCUREC SET CODBANCO = '0097' WHERE CODDOCTO = 'D1'"});
    using P = PaginasBanco;
    struct Caso {
        std::string banco, pago, taxa, multa, limite;  // limite: "" when taken
    } casos[] = {
        {"0001", "31.00", "600", "0", ""}, {"0001", "31.01", "600", "0", "31,00"},
        {"0341", "31.00", "600", "0", ""}, {"0341", "31.01", "600", "0", "31,00"},
        {"0097", "31.00", "600", "0", ""}, {"0097", "31.01", "600", "0", "31,00"},
        // A fine of 2 % of the balance joins the interest once the title is late.
        {"0001", "31.05", "600", "2", ""}, {"0001", "31.06", "600", "2", "31,05"},
        // Ten times the value is taken whatever the settings charge, and no more.
        {"0097", "25.00", "0", "0", ""},   {"0341", "25.01", "0", "0", "25,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco + " " + c.pago + " taxa " + c.taxa + " multa " + c.multa);
        Sql(*con, {"UPDATE PARAREC SET TAXAJUROS = " + c.taxa + ", JUROSVMDOLAR = " + c.multa});
        const std::string doc = c.banco == "0097" ? "D1" : c.banco == "0341" ? "D341" : "D777";
        Resposta r;
        if (c.banco == "0097")
            r.credisis = "<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-04", c.pago), "<valor>2.50</valor>") +
                         "</titulos>";
        else
            r.paginas = {P::Pagina({LiquidadoValores(c.banco == "0341" ? "34100001" : "777", "2.5", "2.5", c.pago)}, 0)};
        bool feito = false;
        const std::string dito = Roda(c.banco, r, feito);
        if (!c.limite.empty()) {
            EXPECT_FALSE(feito);
            EXPECT_NE(dito.find("valor pago acima do que o título " + doc + " explica (valor 2,50; aceito até " +
                                c.limite + ", com juros e multa até 04/03/2025)"),
                      std::string::npos)
                << dito;
            EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = '" + doc + "'"), "1");
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
            continue;
        }
        EXPECT_TRUE(feito) << dito;
        EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = '" +
                               doc + "'"),
                  "2/2.50");
        EXPECT_EQ(Um(*con, "SELECT CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || CAST(JUROSMULTA AS NUMERIC(9, 2)) FROM"
                           " MOVIREC WHERE CODDOCTO = '" + doc + "'"),
                  c.pago + "/" + (c.pago == "31.00" ? "28.50" : c.pago == "31.05" ? "28.55" : "22.50"));
        Reabre();
    }
}

// A cooperative slip whose only operation is a manual write-off goes to the settlement with nothing
// paid (a manual write-off is not a payment), and no bound holds it back: the title is left partly
// settled by 0.00, as the settlement of any payment below its balance leaves it.
TEST_F(ConsultasTitulo, AManualWriteOffGoesToTheSettlementWithNothingPaid) {
    TituloBanco("D1", "1", "0097");
    bool feito = false;
    const std::string dito =
        Roda("0097", {{}, "<titulos>" + XmlTitulo("1", Op("BAIXA_MANUAL", "2025-03-04", "")) + "</titulos>"}, feito);
    EXPECT_TRUE(feito) << dito;
    ASSERT_EQ(vistos.size(), 1u);
    EXPECT_EQ(vistos[0].rotina, "PLiquidaTitulo");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D1'"),
              "3/0.00");
    EXPECT_EQ(Um(*con, "SELECT TIPOMOV || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) FROM MOVIREC WHERE CODDOCTO = 'D1'"),
              "05/0.00");
}


// The cooperative's operation date dates the movements and bounds the payment: one outside the
// period the clerk asked, or after the work date (05/03/2025), refuses the whole answer naming slip
// and field before anything is written, whatever the interest settings (1 % a month and a 2 % fine,
// compound or simple); the bank's next, correct answer settles.
TEST_F(ConsultasTitulo, ACooperativeOperationDatedOutsideThePeriodAskedRefusesTheAnswer) {
    TituloBanco("D1", "1", "0097");
    TituloBanco("D2", "2", "0097");
    const std::string fora = "fora do período consultado (01/03/2025 a 05/03/2025)";
    struct Caso {
        std::string tipoJuros, operacao, data, pago, fimPeriodo, motivo;
    } casos[] = {
        {"C", "BAIXA", "9999-12-31", "999999999999999.99", "05/03/2025", fora},
        {"S", "BAIXA", "9999-12-31", "999999999999999.99", "05/03/2025", fora},
        {"C", "BAIXA", "9999-12-31", "50000.00", "05/03/2025", fora},
        {"S", "BAIXA", "9999-12-31", "50000.00", "05/03/2025", fora},
        {"C", "BAIXA", "2125-03-04", "1300.00", "05/03/2025", fora},
        {"S", "BAIXA", "2125-03-04", "1300.00", "05/03/2025", fora},
        {"C", "BAIXA", "9999-12-31", "100.00", "05/03/2025", fora},
        {"S", "BAIXA", "1900-01-01", "100.00", "05/03/2025", fora},
        {"C", "ANTECIPACAO", "1900-01-01", "100.00", "05/03/2025", fora},
        {"S", "CANCELAMENTO", "9999-12-31", "", "05/03/2025", fora},
        {"C", "BAIXA_MANUAL", "2025-02-28", "", "05/03/2025", fora},
        // Inside a period asked past the work date, a day after the work date is still the future.
        {"C", "BAIXA", "2025-03-06", "100.00", "10/03/2025", "posterior à data de trabalho (05/03/2025)"},
        {"S", "BAIXA", "2025-03-06", "1300.00", "10/03/2025", "posterior à data de trabalho (05/03/2025)"},
    };
    const std::string antes = Gravado();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipoJuros + " " + c.operacao + " " + c.data + " " + c.pago);
        Sql(*con, {"UPDATE PARAREC SET TAXAJUROS = 1, CARENCIAJUROS = 0, JUROSVMDOLAR = 2, TIPOJUROS = '" +
                   c.tipoJuros + "'"});
        fimPeriodo = c.fimPeriodo;
        // A correct slip first: the refusal takes it back too.
        const std::string resposta = "<titulos>" + XmlTitulo("2", Op("BAIXA", "2025-03-04", "100.00")) +
                                     XmlTitulo("1", Op(c.operacao, c.data, c.pago)) + "</titulos>";
        bool feito = true;
        const std::string dito = Roda("0097", {{}, resposta}, feito);
        EXPECT_FALSE(feito);
        EXPECT_NE(dito.find("Boleto 1, campo operacoes/dataHora: " + c.motivo + ", encontrado \"" + c.data +
                            "T09:30:00\"."),
                  std::string::npos)
            << dito;
        EXPECT_EQ(dito.find("finalizado"), std::string::npos) << dito;
        EXPECT_TRUE(vistos.empty());
        EXPECT_EQ(Gravado(), antes);

        fimPeriodo = "05/03/2025";
        const std::string certo =
            Roda("0097", {{}, "<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-04", "100.00")) + "</titulos>"}, feito);
        EXPECT_TRUE(feito) << certo;
        EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D1'"),
                  "2/100.00");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC WHERE DT_MOVIMENTO = '2025-03-04' AND VALORMOV = 100"), "1");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "1");
        EXPECT_DOUBLE_EQ(std::stod(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIMEN")), 100);
        EXPECT_DOUBLE_EQ(std::stod(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIBAN")), 100);
        Reabre();
    }
}

// The bound of a payment reckons interest no later than the work date: a bank's slip paid inside a
// period asked past the work date is bounded by the interest due at the work date; the other banks'
// movement date after the work date refuses the answer as the cooperative's does.
TEST_F(ConsultasTitulo, NoDateAfterTheWorkDateReachesTheBooksFromTheOtherBanks) {
    TituloBanco("D777", "777", "0001");
    fimPeriodo = "10/03/2025";
    using P = PaginasBanco;
    bool feito = true;
    const std::string dito =
        Roda("0001", {{P::Pagina({Liquidado("777", "100", "\"06.03.2025\"", "\"06.03.2025\"")}, 0)}, ""}, feito);
    EXPECT_FALSE(feito);
    EXPECT_NE(dito.find("Boleto 777, campo dataMovimento: posterior à data de trabalho (05/03/2025), encontrado "
                        "\"06.03.2025\"."),
              std::string::npos)
        << dito;
    EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
    const std::string certo = Roda("0001", {{P::Pagina({Liquidado("777")}, 0)}, ""}, feito);
    EXPECT_TRUE(feito) << certo;
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D777'"), "2");
}

// A cash entry the cash book refuses (dated before the branch's opening balance, in a period asked
// that reaches back before it) is told naming the slip and the field its date came from.
TEST_F(ConsultasTitulo, ACashBookRefusalNamesTheSlipAndTheField) {
    TituloBanco("D1", "1", "0097");
    TituloBanco("D777", "777", "0001");
    Sql(*con, {"UPDATE SALDOST SET DATASALDO = '2025-03-04'"});
    using P = PaginasBanco;
    bool feito = true;
    std::string dito =
        Roda("0097", {{}, "<titulos>" + XmlTitulo("1", Op("BAIXA", "2025-03-03", "100.00")) + "</titulos>"}, feito);
    EXPECT_FALSE(feito);
    EXPECT_NE(dito.find("Boleto 1, campo operacoes/dataHora (03/03/2025): A data do lançamento do caixa deve ser "
                        "maior que a data de inicio do saldo da filial (04/03/2025)."),
              std::string::npos)
        << dito;
    dito = Roda("0001", {{P::Pagina({Liquidado("777", "100", "\"03.03.2025\"", "\"03.03.2025\"")}, 0)}, ""}, feito);
    EXPECT_FALSE(feito);
    EXPECT_NE(dito.find("Boleto 777, campo dataMovimento (03/03/2025): A data do lançamento do caixa deve ser "
                        "maior que a data de inicio do saldo da filial (04/03/2025)."),
              std::string::npos)
        << dito;
    for (const char* t : {"MOVIREC", "MOVIBAN", "MOVIMEN"}) EXPECT_EQ(ContaRegistros(*con, std::string("SELECT COUNT(*) FROM ") + t), 0);
}


// A bank's answer that states one slip's payment twice settles the title once; the second payment is
// told in the run's report among the documents not processed, saying why, by every client.
TEST_F(ConsultasTitulo, ASlipPaidTwiceInOneAnswerIsToldInTheReport) {
    TituloBanco("D777", "777", "0001");
    TituloBanco("D1", "1", "0097");
    using P = PaginasBanco;
    const std::string baixa = Op("BAIXA", "2025-03-04", "100.00");
    struct Caso {
        std::string banco, boleto, doc;
        Resposta resposta;
    } casos[] = {
        {"0001", "boleto 777", "D777", {{P::Pagina({Liquidado("777"), Liquidado("777")}, 0)}, ""}},
        {"0097", "boleto 1", "D1", {{}, "<titulos>" + XmlTitulo("1", baixa) + XmlTitulo("1", baixa) + "</titulos>"}},
        // Without an our-number the slip is named by its document.
        {"0097", "documento D1", "D1",
         {{}, "<titulos>" + XmlTituloDoc("", "D1", baixa) + XmlTituloDoc("", "D1", baixa) + "</titulos>"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco);
        std::unique_ptr<PaginasBanco> paginas;
        if (c.banco == "0097") standin.CredisisResposta(c.resposta.credisis);
        else paginas = std::make_unique<PaginasBanco>(c.resposta.paginas);
        auto p = ConsultaBanco(c.banco);
        ASSERT_TRUE(p->Executa());
        EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = '" +
                               c.doc + "'"),
                  "2/100.00");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "1");
        EXPECT_TRUE(p->Tabelas.NaoProcessados.empty());
        ASSERT_EQ(p->Tabelas.GravaOcorrencias.size(), 1u);
        EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].TipoOcorre, "3");
        EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].Documento, c.doc);
        EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].Motivo,
                  "Pagamento repetido do " + c.boleto + " nesta consulta: só o primeiro foi processado.");
        Reabre();
    }
}

// Two cooperative slips without an our-number, each found by its document, are two titles: both
// are settled, and the report tells no repeat.
TEST_F(ConsultasTitulo, TwoCooperativeSlipsWithoutOurNumberAreBothSettled) {
    TituloBanco("D777", "777", "0097");
    TituloBanco("D778", "778", "0097");
    const std::string baixa = Op("BAIXA", "2025-03-04", "100.00");
    standin.CredisisResposta("<titulos>" + XmlTituloDoc("", "D777", baixa) + XmlTituloDoc("", "D778", baixa) +
                             "</titulos>");
    // Refused, each is named by its document: a payment its title cannot explain, a date outside
    // the period asked.
    for (const auto& [operacao, campo] :
         {std::pair{Op("BAIXA", "2025-03-04", "5000.00"), std::string("operacoes/valor")},
          std::pair{Op("BAIXA", "2024-03-04", "100.00"), std::string("operacoes/dataHora")}}) {
        standin.CredisisResposta("<titulos>" + XmlTituloDoc("", "D777", baixa) + XmlTituloDoc("", "D778", operacao) +
                                 "</titulos>");
        msgs->Clear();
        EXPECT_FALSE(ConsultaBanco("0097")->Executa());
        ASSERT_FALSE(msgs->shown.empty());
        EXPECT_NE(msgs->shown.back().text.find("Documento D778, campo " + campo + ": "), std::string::npos)
            << msgs->shown.back().text;
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
    }
    standin.CredisisResposta("<titulos>" + XmlTituloDoc("", "D777", baixa) + XmlTituloDoc("", "D778", baixa) +
                             "</titulos>");
    msgs->Clear();
    auto p = ConsultaBanco("0097");
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    for (const char* doc : {"D777", "D778"})
        EXPECT_EQ(Um(*con, std::string("SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE"
                                       " CODDOCTO = '") + doc + "'"),
                  "2/100.00")
            << doc;
    EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "2");
    EXPECT_TRUE(p->Tabelas.GravaOcorrencias.empty());
    EXPECT_TRUE(p->Tabelas.NaoProcessados.empty());
}

// The cooperative's answer is held to what the run acts on: the operation that decides the slip's
// occurrence and the one whose amount it posts. An older operation that decides nothing, outside the
// period asked, refuses nothing: it is told in the report, as are a payment a later operation hides
// and a payment a later one replaces; a deciding operation outside the period refuses the answer
// naming its own date, with nothing written. A time with a zone is Brasília time.
TEST_F(ConsultasTitulo, TheCooperativesChecksHoldTheOperationsTheRunActsOn) {
    TituloBanco("D1", "1", "0097");
    TituloBanco("D2", "2", "0097");
    struct Caso {
        std::string nome, operacoes;
        std::string situacao;  // of D1 after the run; "" when the answer is refused
        std::string texto;     // the refusal, or the reason of the report's one row
        std::string pago = "";  // what that row says the operation paid
        std::string dataMovimento = "2025-03-04";
    } casos[] = {
        {"an advance before the period, then the write-off", 
         Op("ANTECIPACAO", "2025-02-20", "100.00") + Op("BAIXA", "2025-03-04", "100.00"), "2/100.00",
         "Operação ANTECIPACAO de 20/02/2025 não processada: a ocorrência é BAIXA de 04/03/2025.", "100.00"},
        {"an inclusion before the period, then the write-off",
         Op("INCLUSAO", "2025-02-20", "") + Op("BAIXA", "2025-03-04", "100.00"), "2/100.00", ""},
        {"a cancellation before the period, then the write-off",
         Op("CANCELAMENTO", "2025-02-20", "") + Op("BAIXA", "2025-03-04", "100.00"), "2/100.00",
         "Operação CANCELAMENTO de 20/02/2025 não processada: a ocorrência é BAIXA de 04/03/2025.", "0.00"},
        {"two payments: the latest is taken",
         Op("BAIXA", "2025-03-03", "40.00") + Op("BAIXA", "2025-03-04", "100.00"), "2/100.00",
         "Operação BAIXA de 03/03/2025 não processada: a ocorrência é BAIXA de 04/03/2025.", "40.00"},
        {"a later change dated 9999 hides the payment",
         Op("BAIXA", "2025-03-04", "100.00") + Op("ALTERACAO", "9999-12-31", ""), "1/0.00",
         "Operação BAIXA de 04/03/2025 não processada: a ocorrência é ALTERACAO de 31/12/9999.", "100.00"},
        // An operation the service does not have settles nothing and is told, with what it states.
        {"an operation the service does not have, then the write-off",
         Op("LIQUIDACAO", "2025-03-03", "100.00") + Op("BAIXA", "2025-03-04", "100.00"), "2/100.00",
         "Operação LIQUIDACAO de 03/03/2025 não processada: o serviço de boletos não tem essa operação.", "100.00"},
        {"an operation the service does not have, alone", Op("LIQUIDACAO", "2025-03-04", "100.00"), "1/0.00",
         "Operação LIQUIDACAO de 04/03/2025 não processada: o serviço de boletos não tem essa operação.", "100.00"},
        {"a time in UTC is the evening before in Brasília",
         OpHora("BAIXA", "2025-03-06T01:30:00Z", "100.00"), "2/100.00", "", "", "2025-03-05"},
        {"an advance before the period, then a write-off after the work date",
         Op("ANTECIPACAO", "2025-02-20", "100.00") + Op("BAIXA", "2025-03-06", "100.00"), "",
         "Boleto 1, campo operacoes/dataHora: fora do período consultado (01/03/2025 a 05/03/2025), encontrado "
         "\"2025-03-06T09:30:00\"."},
        {"a manual write-off settles with what the earlier payment paid: both are held",
         Op("BAIXA", "2025-02-27", "100.00") + Op("BAIXA_MANUAL", "2025-03-04", ""), "",
         "Boleto 1, campo operacoes/dataHora: fora do período consultado (01/03/2025 a 05/03/2025), encontrado "
         "\"2025-02-27T09:30:00\"."},
    };
    const std::string antes = Gravado();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A correct slip beside it: a refusal takes it back too.
        const std::string resposta = "<titulos>" + XmlTitulo("2", Op("BAIXA", "2025-03-04", "100.00")) +
                                     XmlTitulo("1", c.operacoes) + "</titulos>";
        standin.CredisisResposta(resposta);
        msgs->Clear();
        auto p = ConsultaBanco("0097");
        const bool feito = p->Executa();
        std::string dito;
        for (const auto& m : msgs->shown) dito += m.text + "\n";
        if (c.situacao.empty()) {
            EXPECT_FALSE(feito);
            EXPECT_NE(dito.find(c.texto), std::string::npos) << dito;
            EXPECT_EQ(Gravado(), antes);
            continue;
        }
        ASSERT_TRUE(feito) << dito;
        EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'D1'"),
                  c.situacao);
        EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'D2'"), "2");
        if (c.situacao[0] == '2') {
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC WHERE CODDOCTO = 'D1' AND DT_MOVIMENTO = '" +
                                   c.dataMovimento + "'"),
                      "1");
        }
        std::string relatorio;
        for (const auto& o : p->Tabelas.GravaOcorrencias)
            relatorio += o.TipoOcorre + " " + o.Documento + " " + o.NossoNumero + " " + plat::FormatFloat("0.00", o.ValorPago) +
                         " " + o.Motivo;
        EXPECT_EQ(relatorio, c.texto.empty() ? "" : "3 D1 1 " + plat::ReplaceAll(c.pago, ".", ",") + " " + c.texto);
        Reabre();
    }
}

// The other banks' write-off ("BAIXADO") is acted on: its movement date is held to the period asked
// as a payment's is, and one dated 1900 refuses the answer naming slip and field.
TEST_F(ConsultasTitulo, AWriteOffOfTheOtherBanksDatedOutsideThePeriodRefusesTheAnswer) {
    TituloBanco("D777", "777", "0001");
    using P = PaginasBanco;
    bool feito = true;
    const std::string baixado = R"("nossoNumero":"777","estadoTituloCobranca":"BAIXADO","dataVencimento":"10.03.2025",)"
                                R"("valorOriginal":100,"dataMovimento":"01.01.1900")";
    const std::string dito = Roda("0001", {{P::Pagina({baixado}, 0)}, ""}, feito);
    EXPECT_FALSE(feito);
    EXPECT_NE(dito.find("Boleto 777, campo dataMovimento: fora do período consultado (01/03/2025 a 05/03/2025), "
                        "encontrado \"01.01.1900\"."),
              std::string::npos)
        << dito;
    EXPECT_TRUE(vistos.empty());
    EXPECT_EQ(Um(*con, "SELECT CODBANCO || '/' || NOSSONUMERO FROM DOCUREC WHERE CODDOCTO = 'D777'"), "0001/777");
}

// A slip answer that says one thing twice says neither: a member the REST page gives twice in one
// object (a slip's paid amount, its our-number, its state; the page's own continuation), an element
// the cooperative's slip gives twice where it holds one (an operation's amount or name, the slip's
// value or our-number) refuses the whole answer, naming slip and field, with nothing written; the
// bank's next, correct answer settles the title once.
TEST_F(ConsultasTitulo, AnAnswerThatSaysAThingTwiceIsRefusedAndTheNextOneSettlesOnce) {
    TituloBanco("D777", "777", "0001");
    TituloBanco("D778", "778", "0001");
    TituloBanco("D341", "34100001", "0341");
    TituloBanco("D1", "1", "0097");
    TituloBanco("D2", "2", "0097");
    using P = PaginasBanco;
    const std::string baixa = Op("BAIXA", "2025-03-04", "100.00");
    const std::string repetido = ": informado duas vezes no mesmo boleto, encontrado ";
    struct Caso {
        std::string nome, banco;
        Resposta resposta;
        std::string texto;  // in what the clerk is told
    } casos[] = {
        {"paid amount twice", "0001", {{P::Pagina({Liquidado("777", "100, \"valorPago\": 50")}, 0)}, ""},
         "Boleto 777, campo valorPago" + repetido + "100 e 50."},
        {"our-number twice", "0001",
         {{P::Pagina({R"("nossoNumero": "777", "nossoNumero": "778", "estadoTituloCobranca": "LIQUIDADO",)"
                      R"("valorOriginal": 100, "valorPago": 100, "dataMovimento": "04.03.2025",)"
                      R"("dataCredito": "05.03.2025")"},
                     0)},
          ""},
         "Boleto 1 da página de índice 0, campo nossoNumero" + repetido + "\"777\" e \"778\"."},
        {"state twice", "0001",
         {{P::Pagina({Liquidado("777", "100", "\"04.03.2025\"", "\"05.03.2025\"",
                                R"("estadoTituloCobranca": "BAIXADO")")},
                     0)},
          ""},
         "Boleto 777, campo estadoTituloCobranca" + repetido + "\"LIQUIDADO\" e \"BAIXADO\"."},
        {"paid amount twice on a second page", "0001",
         {{P::Pagina({Liquidado("778")}, 1), P::Pagina({Liquidado("777", "100,\"valorPago\":{\"v\":50}")}, 0)}, ""},
         "Boleto 777, campo valorPago" + repetido + "100 e {\"v\":50}."},
        {"the page's continuation twice", "0001",
         {{P::Json(R"({"indicadorContinuidade":"S","indicadorContinuidade":"N","proximoIndice":1,"boletos":[{)" +
                   Liquidado("777") + "}]}")},
          ""},
         "A resposta do serviço de cobrança informa duas vezes o campo indicadorContinuidade, encontrado \"S\" e "
         "\"N\"."},
        {"Itaú: paid amount twice", "0341",
         {{P::Pagina({LiquidadoValores("34100001", "100", "100", "100") + R"(,"valorPago":"50.00")"}, 0)}, ""},
         "Boleto 34100001, campo valorPago" + repetido + "100 e \"50.00\"."},
        {"cooperative: an operation's amount twice", "0097",
         {{},
          "<titulos>" + XmlTitulo("2", baixa) +
              XmlTitulo("1", "<operacao><operacao>BAIXA</operacao><valor>100.00</valor><valor>50.00</valor>"
                             "<dataHora>2025-03-04T09:30:00</dataHora></operacao>") +
              "</titulos>"},
         "Boleto 1, campo operacoes/valor" + repetido + "\"100.00\" e \"50.00\"."},
        {"cooperative: an operation's name twice", "0097",
         {{},
          "<titulos>" + XmlTitulo("1", "<operacao><operacao>BAIXA</operacao><operacao>CANCELAMENTO</operacao>"
                                       "<valor>100.00</valor><dataHora>2025-03-04T09:30:00</dataHora></operacao>") +
              "</titulos>"},
         "Boleto 1, campo operacoes/operacao" + repetido + "\"BAIXA\" e \"CANCELAMENTO\"."},
        {"cooperative: an operation's date twice", "0097",
         {{},
          "<titulos>" + XmlTitulo("1", "<operacao><operacao>BAIXA</operacao><valor>100.00</valor><dataHora>"
                                       "2025-03-04T09:30:00</dataHora><dataHora>2025-03-05T09:30:00</dataHora>"
                                       "</operacao>") +
              "</titulos>"},
         "Boleto 1, campo operacoes/dataHora" + repetido + "\"2025-03-04T09:30:00\" e \"2025-03-05T09:30:00\"."},
        {"cooperative: the slip's value twice", "0097",
         {{}, "<titulos>" + XmlTitulo("1", baixa, "<valor>100.00</valor><valor>10.00</valor>") + "</titulos>"},
         "Boleto 1, campo valor" + repetido + "\"100.00\" e \"10.00\"."},
        {"cooperative: the payer's number twice", "0097",
         {{}, "<titulos>" + XmlTitulo("1", baixa, "<valor>100.00</valor><pagador><cpfCnpj>1</cpfCnpj><cpfCnpj>2"
                                                   "</cpfCnpj></pagador>") +
                  "</titulos>"},
         "Boleto 1, campo pagador/cpfCnpj" + repetido + "\"1\" e \"2\"."},
        {"cooperative: the our-number twice", "0097",
         {{}, "<titulos>" + XmlTitulo("2", baixa) + XmlTitulo("1", baixa, "<valor>100.00</valor><nossonumero>2"
                                                                          "</nossonumero>") +
                  "</titulos>"},
         "Boleto 2 da resposta, campo nossonumero" + repetido + "\"1\" e \"2\"."},
    };
    std::vector<TLinhaListaGenerica> lista;
    DefineExibicaoListaGenerica([&lista](const std::vector<TLinhaListaGenerica>& l) { lista = l; });
    const std::string antes = Gravado();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        bool feito = true;
        lista.clear();
        std::string dito = Roda(c.banco, c.resposta, feito);
        for (const auto& l : lista) dito += l.Mensagem + "\n";
        EXPECT_FALSE(feito);
        EXPECT_NE(dito.find(c.texto), std::string::npos) << dito;
        EXPECT_EQ(dito.find("finalizado"), std::string::npos) << dito;
        EXPECT_TRUE(vistos.empty());
        EXPECT_EQ(Gravado(), antes);

        // The bank's next, correct answer settles the title once.
        Resposta correta;
        if (c.banco == "0097") correta.credisis = "<titulos>" + XmlTitulo("1", baixa) + "</titulos>";
        else correta.paginas = {P::Pagina({Liquidado(c.banco == "0341" ? "34100001" : "777")}, 0)};
        const std::string doc = c.banco == "0097" ? "D1" : c.banco == "0341" ? "D341" : "D777";
        const std::string certo = Roda(c.banco, correta, feito);
        EXPECT_TRUE(feito) << certo;
        EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = '" +
                               doc + "'"),
                  "2/100.00");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM DOCUREC WHERE SITUACAO <> '1'"), "1");
        EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "1");
        EXPECT_DOUBLE_EQ(std::stod(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIMEN")), 100);
        EXPECT_DOUBLE_EQ(std::stod(Um(*con, "SELECT SUM(VALORMOV) FROM MOVIBAN")), 100);
        Reabre();
    }
}

// The cooperative's SOAP answer that carries its slips twice (two `boleto` texts, two answers in
// the body) is refused before either is read.
TEST(CredisisRepetido, AnAnswerGivenTwiceInTheEnvelopeIsRefused) {
    const std::string titulos = "&lt;titulos/&gt;";
    const std::pair<const char*, std::string> casos[] = {
        {"two slip texts",
         "<ns:buscarBoletosResponse xmlns:ns=\"urn:x\"><return><boleto>" + titulos + "</boleto><boleto>" + titulos +
             "</boleto></return></ns:buscarBoletosResponse>"},
        {"two returns",
         "<ns:buscarBoletosResponse xmlns:ns=\"urn:x\"><return><boleto>" + titulos + "</boleto></return><return>"
             "<boleto>" + titulos + "</boleto></return></ns:buscarBoletosResponse>"},
        {"two answers in the body",
         "<ns:buscarBoletosResponse xmlns:ns=\"urn:x\"><return><boleto>" + titulos + "</boleto></return>"
             "</ns:buscarBoletosResponse><ns:buscarBoletosResponse xmlns:ns=\"urn:x\"><return><boleto>" + titulos +
             "</boleto></return></ns:buscarBoletosResponse>"},
    };
    const Chave chave{"t", "123"};
    BoletosRequest pedido;
    pedido.periodo = {plat::EncodeDate(2025, 3, 1), plat::EncodeDate(2025, 3, 5), TipoPeriodo::operacao};
    for (const auto& [nome, corpo] : casos) {
        SCOPED_TRACE(nome);
        hostil::Resposta r;
        r.tipo = "text/xml";
        r.corpo = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" + corpo +
                  "</soap:Body></soap:Envelope>";
        hostil::HostilePeer peer;
        peer.Padrao(hostil::Comportamento::Com(r));
        try {
            GetCredisisWebService(false, peer.Url("/v2/ws"))->buscarBoletos(chave, pedido);
            ADD_FAILURE() << "no error raised";
        } catch (const std::exception& e) {
            const std::string texto = e.what();
            EXPECT_TRUE(texto.find("informado duas vezes") != std::string::npos ||
                        texto.find("mais de uma resposta") != std::string::npos)
                << texto;
        }
    }
    // One answer of each is read.
    hostil::Resposta r;
    r.tipo = "text/xml";
    r.corpo = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
              "<ns:buscarBoletosResponse xmlns:ns=\"urn:x\"><return><boleto>" + titulos +
              "</boleto></return></ns:buscarBoletosResponse></soap:Body></soap:Envelope>";
    hostil::HostilePeer peer;
    peer.Padrao(hostil::Comportamento::Com(r));
    EXPECT_EQ(GetCredisisWebService(false, peer.Url("/v2/ws"))->buscarBoletos(chave, pedido).boleto, "<titulos/>");
}

// ---- Titles a slip does not name --------------------------------------------------------------------

// A receivable of a customer, bank and branch, stored in the order the test calls it.
void TituloDe(plat::db::Connection& c, const std::string& empresa, const std::string& doc, const std::string& cliente,
              double valor, const std::string& nosso, const std::string& banco) {
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
             " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO, STATUS_BOLETO) VALUES (:E, :D,"
             " :C, 'FT', '1', '2025-03-10', :V, 0, 0, 0, :N, '001', '1001', :B, 1)");
    q.ParamByName("E").AsString(empresa);
    q.ParamByName("D").AsString(doc);
    q.ParamByName("C").AsString(cliente);
    q.ParamByName("V").AsFloat(valor);
    q.ParamByName("N").AsString(nosso);
    q.ParamByName("B").AsString(banco);
    q.ExecSQL();
}

// Every title as stored: branch, document, customer, state, paid, bank and our-number.
std::string Titulos(plat::db::Connection& c) {
    return Um(c, "SELECT LIST(CODEMPRESA || ' ' || CODDOCTO || ' ' || CODCLIENTE || '=' || SITUACAO || '/' ||"
                 " CAST(VALORPAGO AS NUMERIC(9, 2)) || '/' || COALESCE(CODBANCO, '') || '/' || COALESCE(NOSSONUMERO, ''),"
                 " '; ') FROM (SELECT * FROM DOCUREC ORDER BY CODEMPRESA, CODDOCTO)");
}

// Itaú's query with two customers' titles whose our-numbers share their first eight characters: a
// slip settles the title that holds its our-number, never the other one, and writes no our-number
// of one title into another; a write-off takes out of collection only the title it names.
TEST_F(ConsultasTitulo, ItausQuerySettlesTheTitleHoldingTheSlipsOurNumberNotOneSharingItsPrefix) {
    Sql(*con, {"DELETE FROM DOCUREC",
               "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000001', 'PRIMEIRO', 'S')",
               "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000003', 'TERCEIRO', 'S')"});
    TituloDe(*con, "01", "I00001-1", "00000003", 80, "34100000001", "0341");
    TituloDe(*con, "01", "I00002-1", "00000001", 60, "34100000002", "0341");
    using P = PaginasBanco;
    struct Caso {
        std::string nome;
        std::vector<std::string> boletos;
        std::string titulos, movimentos;
    } casos[] = {
        {"one slip", {LiquidadoValores("34100000002", "60", "60", "60")},
         "01 I00001-1 00000003=1/0.00/0341/34100000001; 01 I00002-1 00000001=2/60.00/0341/34100000002",
         "01 I00002-1 00000001 60.00"},
        {"a write-off and a payment",
         {R"("nossoNumero":"34100000002","estadoTituloCobranca":"BAIXADO","dataMovimento":"04.03.2025")",
          LiquidadoValores("34100000001", "80", "80", "80")},
         "01 I00001-1 00000003=2/80.00/0341/34100000001; 01 I00002-1 00000001=1/0.00/9999/",
         "01 I00001-1 00000003 80.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        bool feito = false;
        const std::string dito = Roda("0341", {{P::Pagina(c.boletos, 0)}, ""}, feito);
        EXPECT_TRUE(feito) << dito;
        EXPECT_EQ(Titulos(*con), c.titulos);
        EXPECT_EQ(Um(*con, "SELECT LIST(CODEMPRESA || ' ' || CODDOCTO || ' ' || CODCLIENTE || ' ' || CAST(VALORMOV AS"
                           " NUMERIC(9, 2)), '; ') FROM MOVIREC"),
                  c.movimentos);
        Reabre();
        Sql(*con, {"UPDATE DOCUREC SET CODBANCO = '0341', NOSSONUMERO = '34100000001' WHERE CODDOCTO = 'I00001-1'",
                   "UPDATE DOCUREC SET CODBANCO = '0341', NOSSONUMERO = '34100000002' WHERE CODDOCTO = 'I00002-1'"});
    }
}

// The three query banks against the same decoys beside a slip's own title: another customer's title
// whose our-number differs from the slip's only in its last character, one whose our-number is the
// slip's without its last character, one without an our-number, and a title of another branch with
// the same document. One answer pays the own title in part and writes off the first decoy: each
// title is touched only by its own slip, the payment posted once.
TEST_F(ConsultasTitulo, EveryQueryBankSettlesOnlyTheTitleItsSlipNamesBesideDecoys) {
    Sql(*con, {"DELETE FROM DOCUREC",
               "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000999', 'OUTRO CLIENTE', 'S')"});
    using P = PaginasBanco;
    for (const std::string banco : {"0001", "0341", "0097"}) {
        SCOPED_TRACE(banco);
        const std::string nosso = banco.substr(1) + "00000012", vizinho = banco.substr(1) + "00000013";
        const std::string curto = nosso.substr(0, nosso.size() - 1);
        Sql(*con, {"DELETE FROM DOCUREC", "DELETE FROM MOVIREC", "DELETE FROM MOVIBAN", "DELETE FROM MOVIMEN",
                   "DELETE FROM ENCELIQ"});
        // The decoys are stored first: a search that takes the first row it meets meets them first.
        TituloDe(*con, "01", "NFP", "00000999", 100, vizinho, banco);
        TituloDe(*con, "01", "NFQ", "00000999", 100, curto, banco);
        TituloDe(*con, "01", "NFE", "00000999", 100, "", banco);
        TituloDe(*con, "02", "NF900", "00000999", 100, "", banco);
        TituloDe(*con, "01", "NF900", "00000123", 100, nosso, banco);
        Resposta resposta;
        if (banco == "0097")
            resposta.credisis = "<titulos>" + XmlTituloDoc(nosso, "NF900", Op("BAIXA", "2025-03-04", "60.00")) +
                                XmlTituloDoc(vizinho, "NFP", Op("CANCELAMENTO", "2025-03-04", "0")) + "</titulos>";
        else
            resposta.paginas = {P::Pagina({LiquidadoValores(nosso, "100", "100", "60"),
                                           R"("nossoNumero":")" + vizinho +
                                               R"(","estadoTituloCobranca":"BAIXADO","dataMovimento":"04.03.2025")"},
                                          0)};
        bool feito = false;
        const std::string dito = Roda(banco, resposta, feito);
        EXPECT_TRUE(feito) << dito;
        EXPECT_EQ(Titulos(*con), "01 NF900 00000123=3/60.00/" + banco + "/" + nosso + "; 01 NFE 00000999=1/0.00/" +
                                     banco + "/; 01 NFP 00000999=1/0.00/9999/; 01 NFQ 00000999=1/0.00/" + banco + "/" +
                                     curto + "; 02 NF900 00000999=1/0.00/" + banco + "/");
        EXPECT_EQ(Um(*con, "SELECT LIST(CODEMPRESA || ' ' || CODDOCTO || ' ' || CODCLIENTE || ' ' || CAST(VALORMOV AS"
                           " NUMERIC(9, 2)), '; ') FROM MOVIREC"),
                  "01 NF900 00000123 60.00");
    }
}


// The slips of every query bank against another bank's title and a padded our-number: another bank's
// title holding the slip's number is never settled nor written off (the slip that names no title of
// its bank is listed for attention naming it; beside the bank's own title, the number on two open
// titles is listed for attention with both, neither settled); a number the bank pads with blanks or
// zeros names the title holding it; a slip whose state no step handles touches nothing; every slip
// ends in exactly one section of the report.
TEST_F(ConsultasTitulo, EverySlipTakesOnlyATitleOfItsBankAndIsToldOnce) {
    Sql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000999', 'OUTRO CLIENTE', 'S')"});
    using P = PaginasBanco;
    for (const std::string banco : {"0001", "0341", "0097"}) {
        SCOPED_TRACE(banco);
        const std::string nosso = banco.substr(1) + "00000012";
        const std::string outro = banco == "0341" ? "0237" : "0341";
        auto slip = [&](const std::string& numero, const std::string& documento, bool baixa) {
            Resposta r;
            if (banco == "0097")
                r.credisis = "<titulos>" + XmlTituloDoc(numero, documento, baixa ? Op("CANCELAMENTO", "2025-03-04", "0")
                                                                                 : Op("BAIXA", "2025-03-04", "100.00")) +
                             "</titulos>";
            else
                r.paginas = {P::Pagina({baixa ? R"("nossoNumero":")" + numero +
                                                    R"(","estadoTituloCobranca":"BAIXADO","dataMovimento":"04.03.2025")"
                                              : LiquidadoValores(numero, "100", "100", "100")},
                                       0)};
            return r;
        };
        // The run on the answer: the report's sections that hold rows, and the report as printed.
        auto roda = [&](const Resposta& resposta, std::string& impresso) {
            std::unique_ptr<PaginasBanco> paginas;
            if (banco == "0097") standin.CredisisResposta(resposta.credisis);
            else paginas = std::make_unique<PaginasBanco>(resposta.paginas);
            msgs->Clear();
            auto p = ConsultaBanco(banco);
            EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
            const TTabelasRetorno& t = p->Tabelas;
            std::string secoes;
            auto secao = [&](const char* nome, size_t n) {
                if (n) secoes += (secoes.empty() ? "" : ", ") + std::string(nome) + " " + std::to_string(n);
            };
            secao("LIQUIDADOS", t.Liquidados.size());
            secao("NAO PROCESSADOS", t.NaoProcessados.size());
            secao("OCORRENCIAS", t.GravaOcorrencias.size());
            secao("TRANSFERIDOS", t.kbmTransferidos.size());
            secao("CARTORIO", t.Cartorios.size());
            secao("ATENCAO", t.kbmNossoNumDupl.size());
            TSaidaMemoria s;
            p->PImprimeSecoes(s);
            impresso.clear();
            for (const auto& l : s.Linhas) impresso += l + "\n";
            return secoes;
        };
        auto prepara = [&](bool proprio) {
            Sql(*con, {"DELETE FROM DOCUREC", "DELETE FROM MOVIREC", "DELETE FROM MOVIBAN", "DELETE FROM MOVIMEN",
                       "DELETE FROM ENCELIQ"});
            TituloDe(*con, "01", "NFB", "00000999", 100, nosso, outro);
            TituloDe(*con, "01", "NFL", "00000999", 100, nosso, banco);
            Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '2', VALORPAGO = 100 WHERE CODDOCTO = 'NFL'"});
            if (proprio) TituloDe(*con, "01", "NF900", "00000123", 100, nosso, banco);
        };
        const std::string outroIntacto = "01 NFB 00000999=1/0.00/" + outro + "/" + nosso;
        const std::string liquidadoIntacto = "01 NFL 00000999=2/100.00/" + banco + "/" + nosso;
        std::string impresso;
        {
            SCOPED_TRACE("paid, only another bank's open title holds the number");
            prepara(false);
            EXPECT_EQ(roda(slip(nosso, "NADA01", false), impresso), "ATENCAO 1");
            EXPECT_EQ(Titulos(*con), outroIntacto + "; " + liquidadoIntacto);
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIBAN"), "0");
            EXPECT_NE(impresso.find("NFB"), std::string::npos) << impresso;
        }
        {
            SCOPED_TRACE("written off, only another bank's open title holds the number");
            prepara(false);
            EXPECT_EQ(roda(slip(nosso, "NADA01", true), impresso), "ATENCAO 1");
            EXPECT_EQ(Titulos(*con), outroIntacto + "; " + liquidadoIntacto);
        }
        {
            SCOPED_TRACE("paid, padded with blanks, the own title and another bank's holding the number");
            prepara(true);
            EXPECT_EQ(roda(slip("  " + nosso, "NF900", false), impresso), "ATENCAO 1");
            EXPECT_EQ(Titulos(*con), "01 NF900 00000123=1/0.00/" + banco + "/" + nosso + "; " + outroIntacto + "; " +
                                         liquidadoIntacto);
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
            EXPECT_NE(impresso.find("NFB"), std::string::npos) << impresso;
            EXPECT_NE(impresso.find("NF900"), std::string::npos) << impresso;
        }
        {
            // A state (an operation, at the cooperative) the run acts on with no step: nothing touched, the
            // slip listed once among the titles not processed, naming its state.
            const std::string estado = banco == "0097" ? "INCLUSAO" : "NORMAL";
            SCOPED_TRACE("a state no step handles: " + estado);
            prepara(true);
            Resposta r;
            if (banco == "0097")
                r.credisis = "<titulos>" + XmlTituloDoc(nosso, "NF900", Op(estado, "2025-03-04", "")) + "</titulos>";
            else
                r.paginas = {P::Pagina({R"("nossoNumero":")" + nosso + R"(","estadoTituloCobranca":")" + estado +
                                        R"(","dataMovimento":"04.03.2025")"},
                                       0)};
            EXPECT_EQ(roda(r, impresso), "NAO PROCESSADOS 1");
            EXPECT_EQ(Titulos(*con), "01 NF900 00000123=1/0.00/" + banco + "/" + nosso + "; " + outroIntacto + "; " +
                                         liquidadoIntacto);
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIREC"), "0");
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIBAN"), "0");
            EXPECT_NE(impresso.find("TITULOS NAO PROCESSADOS"), std::string::npos) << impresso;
            EXPECT_NE(impresso.find("OCORRÊNCIA " + estado + " NÃO TRATADA"), std::string::npos) << impresso;
        }
        {
            SCOPED_TRACE("paid, padded with zeros, the own title holding the number beside a settled one");
            prepara(true);
            Sql(*con, {"DELETE FROM DOCUREC WHERE CODDOCTO = 'NFB'"});
            EXPECT_EQ(roda(slip("000" + nosso, "NF900", false), impresso), "LIQUIDADOS 1");
            EXPECT_EQ(Titulos(*con), "01 NF900 00000123=2/100.00/" + banco + "/" + nosso + "; " + liquidadoIntacto);
            EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || ' ' || TIPOMOV) FROM MOVIREC"), "NF900 04");
        }
    }
}

} // namespace
