// The issuing run and the transmission of the engine's fixture invoice through the signer
// program the system deploys (not the twin) and the tax authority's stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "../../nfe/engine/notasnfe.h"
#include "../../nfe/sending/pasta.h"
#include "certificados.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/emissaonfe.h"
#include "platform/os/connectivity.h"
#include "platform/os/sleep.h"
#include "sefazstandin.h"

namespace {

// Takes one invoice through generation, signing, transmission and authorisation twice, once
// answered synchronously and once by receipt. The suite builds the certificates and the local
// server once; SetUp then points the parameter tables of each test's database at that server, the
// schemas and the certificate folder. The test reads the outcome from COMPLNFE through Coluna and
// compares the server's request log with what each case expects. The three lists filled by
// generation are handed on to transmission, so the two calls must run in that order.
class EmissaoComAssinador : public NotasNFe {
protected:
    static void SetUpTestSuite() {
        // The process id in the folder name keeps test programs running at the same time out of
        // each other's certificates.
        certs_ = new sefazstandin::Certificados(sefazstandin::CriaCertificados(
            (fs::temp_directory_path() / ("mvsigner_emissao_" + std::to_string(::getpid()))).string(), "emiss@o"));
        // Hand-made fragments that test signing and transport: the authority checks only signatures.
        servidor_ = new sefazstandin::Servidor(*certs_, sefazstandin::Conferencia::SoAssinatura);
    }
    static void TearDownTestSuite() {
        // The server was built on *certs_, so it goes first; the folder is removed next because
        // its path is read from certs_, which is deleted last.
        delete servidor_;
        fs::remove_all(certs_->pasta);
        delete certs_;
    }

    // Folder in which the test later finds the deployed signer. As members, this and the two
    // scoped replacements below last from before SetUp until after TearDown.
    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingSleeper sono;
    plat::ScopedConnectivityProbe internet{true};
    // Filled by GerarXMLNFe and read by FTransmitirXML; entry 0 of chaves is the access key the
    // test checks the answers against.
    std::vector<std::string> chaves, series, numeros;

    void SetUp() override {
        NotasNFe::SetUp();
        // The server outlives each test, so the behaviour set by an earlier one is put back to the
        // default.
        servidor_->Define({});
        // This configuration lives outside the fixture, so it is overwritten here instead of being
        // inherited from whatever ran before.
        G::Configuracao() = TConfiguracaoEmissaoNFe{};
        Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
        // An UPDATE adds no row, so this relies on the PARANFE row being there once the base SetUp
        // has run. The synchronous flag set here is changed again by each case.
        Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "', DIRETORIOXSD = '" + MV_NFE_SCHEMA_DIR +
             "', VERSAOENVILOTEXML = '4.00', VERSAOCABECXML = '4.00', VERSAOPROCLOTEXML = '4.00', "
             "VERSAODADOSCABECXML = '4.00', USAENVIOSINCRONO = 1, VERSAOAPL = '1.0', "
             "PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe', UFWS = 'SP'");
        int ordem = 0;
        // The counter is raised before use, so ORDEM runs from 1 for nfe_v4.00.xsd to 5 for the
        // xmldsig schema, in the order of this list.
        for (const char* n : {"nfe_v4.00.xsd", "leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd",
                              "DFeTiposBasicos_v1.00.xsd", "xmldsig-core-schema_v1.01.xsd"})
            Exec("INSERT INTO PARANFEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFE', '4.00', '" +
                 std::string(n) + "', " + std::to_string(++ordem) + ")");
        // The first pair is spelled out because it fixes the element type for the braced ones
        // after it. Each row ties a service type to a path on the local server, for example type 2
        // to authorisation.
        for (const auto& [tipo, caminho] : {std::pair{"1", "/ws/NFeStatusServico4"}, {"2", "/ws/NFeAutorizacao4"},
                                            {"3", "/ws/NFeRetAutorizacao4"}, {"6", "/ws/NFeConsultaProtocolo4"}})
            Exec(std::string("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") + tipo +
                 "', '2', '4.00', '" + servidor_->Url(caminho) + "')");
        // The row carries the serial this machine reports, not a fixed one, so it fits whichever
        // machine runs the test. The certificate text is itself an INI section with CRLF line
        // ends.
        Exec("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, TEXTOCERTIFICADO, CERTIFICADOA3) VALUES ('01', '" +
             TSessao::getInstancia().getSerialMaquina() + "', '[NFe]\r\nnomeCertificado=cliente.pfx\r\nsenhaCertificado=" +
             certs_->senha + "\r\npastaCertificados=" + certs_->pasta + "\r\narquivoCA=ca.pem\r\n', 'N')");
    }
    void TearDown() override {
        // The transmission starts the distribution thread on its own attachment of this database.
        TThreadTransmissaoNFeWSJix::Reinicia();
        // The base teardown comes last, after the thread with its own attachment to the database
        // has been dealt with.
        NotasNFe::TearDown();
    }
    std::string Coluna(const std::string& coluna) {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFE WHERE CODEMPRESA = '01' AND NUMNF = '00001234' AND SERIE = '01'");
        q.Open();
        return q.Eof() ? "<none>" : q.FieldByName("V").AsString();
    }

    static sefazstandin::Certificados* certs_;
    static sefazstandin::Servidor* servidor_;
};

sefazstandin::Certificados* EmissaoComAssinador::certs_ = nullptr;
sefazstandin::Servidor* EmissaoComAssinador::servidor_ = nullptr;

TEST_F(EmissaoComAssinador, NotaAssinadaValidadaEnviadaEAutorizada) {
    struct Caso {
        const char* nome;
        int sincrono;
        // How many times the lot query is answered 105 before the result: 2 gives 105, 105 and
        // then the result, hence three consReciNFe in the second case.
        int processando;
        std::vector<std::string> pedidos;   // what the stand-in received, in order
    } casos[] = {
        {"synchronous", 1, 0, {"enviNFe"}},
        {"lot result after two 105", 0, 2, {"enviNFe", "consReciNFe", "consReciNFe", "consReciNFe"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Both cases issue the same invoice number, so the row of the previous case has to go
        // before it is generated again.
        Exec("DELETE FROM COMPLNFE");
        Exec("UPDATE PARANFE SET USAENVIOSINCRONO = " + std::to_string(c.sincrono));
        sefazstandin::Comportamento b;
        b.processando = c.processando;
        servidor_->Define(b);
        // The log may still hold the previous case's requests, so this case's are counted and
        // indexed from here.
        const std::size_t antes = servidor_->Pedidos().size();
        chaves.clear();
        series.clear();
        numeros.clear();

        std::string erro;
        // Signing and schema validation happen inside this one call: the checks that follow
        // already find the signed text and status I.
        G::GerarXMLNFe(*cn, "01", erro, true, false, chaves, series, numeros, "S", "1", "00001234", "1");
        ASSERT_EQ(erro, "");
        // The system deployed the real signer beside itself; it signed and the official schema set
        // accepted the result.
        EXPECT_TRUE(plat::ReadFileBytes(exe / assinador::kProgramaNFe) == plat::ReadFileBytes(MV_SIGNER));
        EXPECT_EQ(Coluna("STATUS"), "I");
        const std::string assinada = Coluna("NFEASSINADAXML");
        EXPECT_NE(assinada.find("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), std::string::npos);

        std::string mensagem;
        G::FTransmitirXML(*cn, "01", mensagem, false, true, false, chaves, series, numeros);
        EXPECT_EQ(mensagem, "");
        EXPECT_EQ(Coluna("STATUS"), "A");
        // The stored protocol must be the one the server derives for this key, not just some
        // number of 15 digits.
        EXPECT_EQ(Coluna("PROTOCOLO"), servidor_->Protocolo(chaves.at(0)));
        EXPECT_EQ(Coluna("PROTOCOLO").size(), 15u);
        EXPECT_NE(Coluna("PROTNFEASSINADAXML").find("<chNFe>" + chaves.at(0) + "</chNFe>"), std::string::npos);

        const auto pedidos = servidor_->Pedidos();
        // Fatal on a mismatch, because the loop below indexes the log by the expected count.
        ASSERT_EQ(pedidos.size() - antes, c.pedidos.size());
        for (std::size_t i = 0; i < c.pedidos.size(); ++i) {
            EXPECT_EQ(pedidos[antes + i].raiz, c.pedidos[i]);
            EXPECT_TRUE(pedidos[antes + i].assinaturaValida) << pedidos[antes + i].erroAssinatura;
        }
    }
}

} // namespace
