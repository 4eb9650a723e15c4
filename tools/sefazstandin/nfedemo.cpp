// The NF-e issuing demo of scripts/run: on a fresh database, invoice 00001234 of branch 01 is
// built, signed by the signer program the system deploys beside itself, sent to the tax
// authority's stand-in on loopback and recorded, then distributed to the reception API's stand-in
// by the distribution thread's first cycle; prints its key, status, protocol and the distribution
// mark; finally the authorised invoice is mailed with its XML to the customer through the SMTP
// stand-in (STARTTLS and login), which prints the recipient.
//   mvnfedemo --database FILE --pasta DIR
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "core/conexao.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/disponibilizanfe.h"
#include "parameters/parametrosbo.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/toollogin.h"
#include "platform/os/connectivity.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "recepcaonfstandin.h"
#include "sefazstandin.h"
#include "smtpstandin.h"

namespace fs = std::filesystem;
using G = TClassGerarXmlNfe;

namespace {

// The demo invoice: a branch in SP selling 2 x 50.00 of one item to a contributor in RJ.
const char* const kDados[] = {
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'SAO PAULO', 'SP', '3550308')",
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('2', 'RIO DE JANEIRO', 'RJ', '3304557')",
    "INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, CGC, INSCEST, ENDERECO, NUMERO, BAIRRO, CODCIDADE, ESTADO, CEP, "
    "TELEFONE, REGIMETRIBUTARIO, SERIESINTEGRA) VALUES ('01', 'LOJA MODELO LTDA', '12345678000195', '111222333444', "
    "'RUA DAS FLORES', '100', 'CENTRO', '1', 'SP', '01001-000', '(011) 3333-4444', 'R', '1')",
    "INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT, TIPOAMBIENTE, ORDENARITENSPOR, DANFEPAISAGEM, CODREGTRIBUT) "
    "VALUES ('01', '4.00', 2, '0', 'N', '3')",
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, CODCIDADE, ESTADO, CEP, INSCEST, "
    "TIPOCLIENTE, CONTRIBUINTEICMS, FONE) VALUES ('000001', 'CLIENTE EXEMPLO SA', '98765432000110', 'J', "
    "'AV ATLANTICA', 'COPACABANA', '2', 'RJ', '22010-000', '12345678', '1', 1, '21 2222-3333')",
    "INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES ('000001', 'AV ATLANTICA', '500')",
    "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')",
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, HORAEMISSAO, CODOPER, NOP, NOP2, "
    "TIPOPEDIDO, CODPEDIDO, TOTALNF, BASEICM, TOTALICM) VALUES ('01', '00001234', '1', '000001', CAST('TODAY' AS DATE), "
    "'10:30:00', '001', '6102', '', '51', '00000077', 100, 100, 18)",
    "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '51', '00000077', '000001')",
    "INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '73181500')",
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE, ENVIARGTIN) "
    "VALUES ('P1', 'PARAFUSO INOX', '7891000000014', 'P', 'UN', '1', '0', 1)",
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, CODTRIBUT, "
    "ALIQICM, VLRBASEICMS, VLRICMS, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, BASEPIS, CSTCOFINS, "
    "ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', '00001234', '1', 'P1', 1, '0000', 2, 50, '000', 18, 100, 18, "
    "'6102', 'UN', 0, '01', 1.65, 1.65, 100, '01', 7.6, 7.6, 100)",
    "INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')",
    "INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')",
};

// The distribution thread's pause: the demo learns that the first cycle ended, and the pause lasts
// until the demo ends the thread.
class EsperaDemo : public TEsperaDistribuicao {
public:
    void Esperar(int) override {
        std::unique_lock<std::mutex> g(m_);
        ciclo_ = true;
        cv_.notify_all();
        cv_.wait(g, [&] { return interrompida_; });
    }
    void Interromper() override {
        std::lock_guard<std::mutex> g(m_);
        interrompida_ = true;
        cv_.notify_all();
    }
    void Rearmar() override {
        std::lock_guard<std::mutex> g(m_);
        interrompida_ = false;
    }
    bool AguardaCiclo(std::chrono::seconds limite) {
        std::unique_lock<std::mutex> g(m_);
        return cv_.wait_for(g, limite, [&] { return ciclo_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool ciclo_ = false, interrompida_ = false;
};

std::string Coluna(plat::db::Connection& cn, const std::string& coluna) {
    plat::db::Query q(cn);
    q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFE WHERE CODEMPRESA = '01' AND NUMNF = '00001234' AND SERIE = '01'");
    q.Open();
    return q.Eof() ? "" : q.FieldByName("V").AsString();
}

// The authorised invoice mailed to the customer: the distribution file written from COMPLNFE and
// one e-mail through the form's SMTP road to the stand-in, which must see TLS and the login.
bool Email(plat::db::Connection& cn, const std::string& pasta) {
    const std::string cert = pasta + "/Certificados/smtp.crt", chave = pasta + "/Certificados/smtp.key";
    smtpstandin::MakeTestCertificate(cert, chave);
    smtpstandin::Options o;
    o.certFile = cert;
    o.keyFile = chave;
    o.user = "nfe@lojamodelo.com.br";
    o.password = "demo-smtp";
    o.requireTls = true;
    o.folder = pasta + "/Emails";
    fs::create_directories(o.folder);
    smtpstandin::SmtpStandIn smtp(o);
    const int porta = smtp.Start();
    auto anterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(cert));
    cn.ExecuteDirect("DELETE FROM PARACAD");
    cn.ExecuteDirect("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES ('" + std::to_string(porta) + "')");
    cn.ExecuteDirect("UPDATE CLIENTE SET EMAIL = 'fiscal@clienteexemplo.com.br' WHERE CODCLIENTE = '000001'");
    cn.ExecuteDirect("UPDATE FILIAIS SET NOMEEMPRESA = 'LOJA MODELO' WHERE CODEMPRESA = '01'");
    TConfigMail c;
    c.NomeEmpresa = "LOJA MODELO";
    c.De = "nfe@lojamodelo.com.br";
    c.ServidorSmtp = "127.0.0.1";
    c.Autenticado = true;
    c.Usuario = o.user;
    c.Senha = o.password;
    c.SSL = true;
    configmail::Grava(configmail::Arquivo(), c);

    std::string arquivo;
    G::GerarArquivoNfeProc(cn, "01", arquivo, "1", "00001234");
    const bool enviado = G::FEnviarEmailNFe(cn, "01", "00001234", "1", arquivo);
    InstalaEnvioEmail(std::move(anterior));
    smtp.Stop();
    for (const auto& m : smtp.Messages())
        for (const std::string& r : m.rcpts)
            std::cout << "E-mail da NF-e enviado ao stand-in SMTP para: " << r << (m.tls ? " (STARTTLS, " : " (")
                      << "login " << m.authUser << ", anexo NFE_00001234.xml: "
                      << (m.data.find("NFE_00001234.xml") != std::string::npos ? "sim" : plat::Cp1252ToUtf8("não")) << ")\n";
    std::cout << "EnvioEmail: " << Coluna(cn, "ENVIOEMAIL") << std::endl;
    return enviado && !smtp.Messages().empty();
}

} // namespace

int Demo(int argc, char** argv) {
    std::string banco, pasta;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        if (o == "--database") banco = argv[i + 1];
        else if (o == "--pasta") pasta = argv[i + 1];
    }
    if (banco.empty() || pasta.empty()) {
        std::cerr << "uso: mvnfedemo --database FILE --pasta DIR " << plat::db::kToolLoginUsage << "\n";
        return 2;
    }
    pasta = fs::absolute(pasta).string();
    const std::string notas = pasta + "/Notas";
    fs::create_directories(notas);
    // The program's folder: the signer is deployed here, with its settings.
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);

    const auto certs = sefazstandin::CriaCertificados(pasta + "/Certificados", "demo-1234");
    sefazstandin::Servidor sefaz(certs);
    // The only route out the demo needs is the authority's host.
    plat::ConnectivityProbe::Install(std::make_unique<plat::SystemConnectivityProbe>("127.0.0.1", sefaz.Porta(), 2000));

    plat::db::TConnectionParams p = plat::db::ToolConnectionParams(banco, argc, argv);
    plat::db::Connection cn(p);
    for (const char* sql : kDados) cn.ExecuteDirect(sql);
    // Issued now: the authority takes no note dated ahead of its clock.
    const TDateTime agora = plat::Now();
    cn.ExecuteDirect("UPDATE NFSAIDC SET DT_EMISSAO = '" + plat::FormatDateTime("yyyy-mm-dd", agora) +
                     "', HORAEMISSAO = '" + plat::FormatDateTime("hh:nn:ss", agora) + "' WHERE NUMNF = '00001234'");
    cn.ExecuteDirect("UPDATE PARANFE SET DIRETORIOXML = '" + notas + "', VERSAOENVILOTEXML = '4.00', "
                     "VERSAOCABECXML = '4.00', VERSAOPROCLOTEXML = '4.00', VERSAODADOSCABECXML = '4.00', "
                     "VERSAOCONSSITXML = '4.00', USAENVIOSINCRONO = 1, VERSAOAPL = '1.0', "
                     "PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe', UFWS = 'SP'");
    // The signed document is checked against the official schema set.
    cn.ExecuteDirect(std::string("UPDATE PARANFE SET DIRETORIOXSD = '") + MV_NFE_SCHEMA_DIR + "'");
    int ordem = 0;
    for (const char* n : {"nfe_v4.00.xsd", "leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd", "DFeTiposBasicos_v1.00.xsd",
                          "xmldsig-core-schema_v1.01.xsd"})
        cn.ExecuteDirect(std::string("INSERT INTO PARANFEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFE', "
                                     "'4.00', '") + n + "', " + std::to_string(++ordem) + ")");
    const std::pair<const char*, const char*> servicos[] = {
        {"1", "/ws/NFeStatusServico4"}, {"2", "/ws/NFeAutorizacao4"}, {"3", "/ws/NFeRetAutorizacao4"},
        {"6", "/ws/NFeConsultaProtocolo4"}};
    for (const auto& [tipo, caminho] : servicos) {
        plat::db::Query q(cn);
        q.SetSQL("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', :T, '2', '4.00', :U)");
        q.ParamByName("T").AsString(tipo);
        q.ParamByName("U").AsString(sefaz.Url(caminho));
        q.ExecSQL();
    }

    // The reception API the authorised invoice is distributed to.
    recepcaonfstandin::RecepcaoNFStandIn recepcao;
    {
        plat::db::Query q(cn);
        q.SetSQL("UPDATE PARANFE SET SINCRONIZANFEJIX = 'S', URLWSJIXINFORMATICA = :U");
        q.ParamByName("U").AsString(recepcao.Endereco());
        q.ExecSQL();
    }
    EsperaDemo espera;
    TThreadTransmissaoNFeWSJix::DefineEspera(&espera);

    TConexao::getInstancia().setConexao(&cn);
    TParametrosBO::getInstancia(&cn);
    TSessao::getInstancia().setFilialLogada("01");
    {
        // The branch's stored signer settings: the A1 certificate and the authority's CA.
        plat::db::Query q(cn);
        q.SetSQL("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, TEXTOCERTIFICADO, CERTIFICADOA3) VALUES ('01', :S, :T, 'N')");
        q.ParamByName("S").AsString(TSessao::getInstancia().getSerialMaquina());
        q.ParamByName("T").AsString("[NFe]\r\nnomeCertificado=cliente.pfx\r\nsenhaCertificado=" + certs.senha +
                                    "\r\npastaCertificados=" + certs.pasta + "\r\narquivoCA=ca.pem\r\n");
        q.ExecSQL();
    }

    std::vector<std::string> chaves, series, numeros;
    std::string erro;
    G::GerarXMLNFe(cn, "01", erro, true, false, chaves, series, numeros, "S", "1", "00001234", "1");
    if (!erro.empty()) {
        std::cout << "Emissão recusada: " << plat::Cp1252ToUtf8(erro) << std::endl;
        return 1;
    }
    std::string mensagem;
    G::FTransmitirXML(cn, "01", mensagem, false, true, false, chaves, series, numeros);
    // The transmission started the distribution thread; its first cycle sends the invoice, then
    // the demo ends it before reading back.
    const bool distribuida = espera.AguardaCiclo(std::chrono::seconds(60));
    TThreadTransmissaoNFeWSJix::Encerrar();
    TThreadTransmissaoNFeWSJix::DefineEspera(nullptr);
    if (!distribuida) std::cout << plat::Cp1252ToUtf8("A distribuição não terminou o primeiro ciclo.") << std::endl;
    std::cout << "Chave de acesso: " << (chaves.empty() ? "" : chaves[0]) << "\n"
              << "Status: " << Coluna(cn, "STATUS") << "\n"
              << "Protocolo: " << Coluna(cn, "PROTOCOLO") << "\n"
              << "Data e hora do protocolo: " << Coluna(cn, "DATAHORAPROTOCOLO") << "\n"
              << "SINCEMISSAO: " << Coluna(cn, "SINCEMISSAO") << "\n";
    if (!mensagem.empty()) std::cout << "Mensagem: " << plat::Cp1252ToUtf8(mensagem) << "\n";
    const auto pedidos = sefaz.Pedidos();
    std::cout << "Pedidos ao stand-in da SEFAZ:";
    for (const auto& pd : pedidos) std::cout << " " << pd.raiz << (pd.assinaturaValida ? "" : "(assinatura inválida)");
    std::cout << std::endl;
    std::cout << plat::Cp1252ToUtf8("Documentos recebidos pelo stand-in da API de recepção: ")
              << recepcao.Corpos().size() << std::endl;
    const bool emailOk = mensagem.empty() && Email(cn, pasta);
    TConexao::ResetInstance();
    TParametrosBO::ResetInstance();
    TSessao::ResetInstance();
    return mensagem.empty() && Coluna(cn, "STATUS") == "A" && emailOk ? 0 : 1;
}

int main(int argc, char** argv) {
    // The e-mail form is a window the demo never shows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return Demo(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "mvnfedemo: " << plat::Cp1252ToUtf8(e.what()) << std::endl;
        return 1;
    }
}
