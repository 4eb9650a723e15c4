#pragma once
// The fixture sale issued through the signer program the system deploys (not the twin) and the
// tax authority's stand-in on loopback: the URLs of PARANFCEWS point at it, the signer finds the
// test certificate and CA through its settings file, and the distribution thread stays off.
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "certificados.h"
#include "notanfce.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/retornoa3.h"
#include "pasta.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "sefazstandin.h"

class TransmissaoNFCe : public NotaNFCe {
protected:
    // Each suite gets a stand-in of its own; the certificates are the process's (below).
    static void SetUpTestSuite() {
        certs_ = &CertificadosDoProcesso();
        servidor_ = new sefazstandin::Servidor(*certs_);
    }
    static void TearDownTestSuite() {
        delete servidor_;
        servidor_ = nullptr;
    }
    // The test CA, the stand-in's and the signer's certificates: three RSA keys of 2048 bits, most of
    // a second of processor time to make, so made once per test process for every suite of this
    // fixture (no case writes to them). Their folder goes when the process ends.
    static const sefazstandin::Certificados& CertificadosDoProcesso() {
        struct DoProcesso {
            sefazstandin::Certificados c = sefazstandin::CriaCertificados(
                (fs::temp_directory_path() / ("mvnfce_transmissao_" + std::to_string(::getpid()))).string(), "nfc3@");
            ~DoProcesso() {
                std::error_code ec;
                fs::remove_all(c.pasta, ec);
            }
        };
        static const DoProcesso certificados;
        return certificados.c;
    }

    nfetest::PastaTemporaria exe{true};
    plat::ScopedRecordingSleeper sono;
    std::vector<std::string> numeros, series, chaves;

    void SetUp() override {
        NotaNFCe::SetUp();
        servidor_->Define({});
        servidor_->DefineRelogio({});
        servidor_->Reinicia();
        FalhaAssinaturaA3 = false;
        TThreadTransmissaoNFeWSJix::Encerrar();
        Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
        Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')");
        Exec("UPDATE PARANFCE SET TIPOTRANSMISSAO = 'S', VERSAOPROCDISTXML = '4.00', VERSAOCABECXML = '4.00', "
             "VERSAOCANCXML = '1.00'");
        for (const auto& [tipo, caminho] : {std::pair{"2", "/ws/NFeAutorizacao4"}, {"3", "/ws/NFeRetAutorizacao4"},
                                            {"4", "/ws/NFeRecepcaoEvento4"}, {"6", "/ws/NFeConsultaProtocolo4"}}) {
            Exec(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") + tipo +
                 "', '2', '4.00', '" + servidor_->Url(caminho) + "')");
            Exec(std::string("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") + tipo +
                 "', '2', '1.00', '" + servidor_->Url(caminho) + "')");
        }
        // The signer's own keys beside the ones the engine writes: where the certificate and the CA are.
        std::ofstream(exe / "Jix_NFe.ini") << "[NFe]\r\npastaCertificados=" << certs_->pasta
                                            << "\r\narquivoCA=ca.pem\r\nintervaloResultado=0\r\n";
        ::chmod((exe / "Jix_NFe.ini").c_str(), 0600);
        config.TextoCertificado = "nomeCertificado=cliente.pfx\r\nsenhaCertificado=" + certs_->senha + "\r\nnomeCSP=";
        config.VersaoCabecalho = "4.00";
        config.VersaoConsRecibo = "4.00";
        config.VersaoEvento = "1.00";
        config.TempoEsperaEnvio = 5;
        config.TempoLimite = 5;
    }
    void TearDown() override {
        FalhaAssinaturaA3 = false;
        TThreadTransmissaoNFeWSJix::Reinicia();
        NotaNFCe::TearDown();
    }

    // Generation, signing and the batch; the lists are filled.
    void Gerar() {
        numeros.clear();
        series.clear();
        chaves.clear();
        std::string erro;
        NC::GerarXMLNFe(*cn, "00000123", erro, false, false, numeros, series, chaves, config, "1");
        ASSERT_EQ(erro, "");
        ASSERT_EQ(chaves.size(), 1u);
    }
    std::string Transmitir() {
        std::string erro;
        NC::FTransmitirXML(*cn, "01", erro, config, chaves, series, numeros);
        return erro;
    }
    std::string Coluna(const std::string& coluna) {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '00000123' AND "
                 "SERIE = '01'");
        q.Open();
        return q.Eof() ? "<none>" : q.FieldByName("V").AsString();
    }
    int Conta(const std::string& sql) {
        plat::db::Query q(*cn);
        q.SetSQL(sql);
        q.Open();
        return q.FieldByName("N").AsInteger();
    }
    int Pedidos(const std::string& raiz) {
        int n = 0;
        for (const auto& p : servidor_->Pedidos()) n += p.raiz == raiz;
        return n;
    }
    // Stand-in texts are UTF-8.
    static std::string U(const std::string& cp1252) { return plat::Cp1252ToUtf8(cp1252); }

    static const sefazstandin::Certificados* certs_;
    static sefazstandin::Servidor* servidor_;
};

inline const sefazstandin::Certificados* TransmissaoNFCe::certs_ = nullptr;
inline sefazstandin::Servidor* TransmissaoNFCe::servidor_ = nullptr;
