// The NFC-e demo of scripts/run nfce: on a fresh database the till's sale 00000123 of branch 01 goes
// through the emission window's run (built, signed by the signer program the system deploys beside
// itself, sent to the tax authority's stand-in on loopback, its answer recorded), then the DANFE
// print run (printed to a recording printer and written as PDF) and the note's e-mail with the XML
// and the PDF through the SMTP stand-in (STARTTLS and login). Prints the status, the protocol, the
// PDF kept in the demo folder and the recipients.
//   mvnfcedemo --database FILE --pasta DIR
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "core/conexao.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "fiscal-docs/ui/enviarnfce.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "nfe/sending/disponibilizanfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/db/toollogin.h"
#include "platform/format/format.h"
#include "platform/os/connectivity.h"
#include "platform/os/paths.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "records/sessao.h"
#include "sefazstandin.h"
#include "smtpstandin.h"

namespace fs = std::filesystem;

namespace {

// The sale: a branch in SP selling two goods items to Maria (CPF), 42.00 paid with 50.00 in cash.
const char* const kDados[] = {
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'SAO PAULO', 'SP', '3550308')",
    "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('SP', 18)",
    "INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, NOMEEMPRESA, CGC, INSCEST, ENDERECO, NUMERO, BAIRRO, CODCIDADE, "
    "CIDADE, ESTADO, CEP, TELEFONE, REGIMETRIBUTARIO, SERIESINTEGRA, EMAIL) VALUES ('01', 'LOJA MODELO LTDA', "
    "'LOJA MODELO', '12345678000195', '111222333444', 'RUA DAS FLORES', '100', 'CENTRO', '1', 'SAO PAULO', 'SP', "
    "'01001-000', '(011) 3333-4444', 'R', '1', 'nfce@lojamodelo.com.br')",
    "INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000000')",
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ESTADO, TIPOCLIENTE) VALUES ('000000', 'CONSUMIDOR', "
    "'', 'F', 'SP', '2')",
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, CODCIDADE, ESTADO, CEP, TIPOCLIENTE, "
    "FONE) VALUES ('000001', 'MARIA DA SILVA', '11144477735', 'F', 'RUA A', 'CENTRO', '1', 'SP', '01002-000', '2', "
    "'11 5555-6666')",
    "INSERT INTO CLIENTECONTATOS (CODCLIENTE, SEQUENCIA, EMAIL, ENVIAREMAILNFE) VALUES ('000001', 1, "
    "'compras@mariadasilva.com.br', 'S')",
    "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')",
    "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '56', '1000123', '000001')",
    "INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, VLRDINHEIRO, VLRTROCO) VALUES ('01', '56', "
    "'1000123', '000001', 50, 8)",
    "INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '73181500')",
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE) VALUES ('P1', "
    "'PARAFUSO INOX', 'P', 'UN', '1', '0')",
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE) VALUES ('P2', "
    "'PORCA SEXTAVADA', 'P', 'UN', '1', '0')",
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, TOTPRODUTO, "
    "CODTRIBUT, ALIQICM, VLRBASEICMS, VLRICMS, BASEICM, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, "
    "BASEPIS, CSTCOFINS, ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', '00000123', '01', 'P1', 1, '0000', 2, 10, "
    "20, '000', 18, 20, 3.6, 100, '5102', 'UN', 0, '01', 0, 0, 0, '01', 0, 0, 0)",
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, TOTPRODUTO, "
    "CODTRIBUT, ALIQICM, VLRBASEICMS, VLRICMS, BASEICM, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, "
    "BASEPIS, CSTCOFINS, ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', '00000123', '01', 'P2', 2, '0000', 4, 5.5, "
    "22, '000', 18, 22, 3.96, 100, '5102', 'UN', 0, '01', 0, 0, 0, '01', 0, 0, 0)",
    "INSERT INTO PARAMECF (CODEMPRESA, FONTETRIBUTOAPROX) VALUES ('01', 'IBPT')",
    "INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')",
    "INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')",
    "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('VERSAOQRCODE', 'S', '2')",
    "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
    "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')",
    "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
    "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta')",
};

// Binds the values as text to :P0, :P1 and so on, by position in the vector. A parameter may
// appear more than once in the statement: the NFSAIDC insert below uses :P0 for both dates and
// passes two values for three places.
void Exec(plat::db::Connection& cn, const std::string& sql, const std::vector<std::string>& valores = {}) {
    plat::db::Query q(cn);
    q.SetSQL(sql);
    for (std::size_t i = 0; i < valores.size(); ++i) q.ParamByName("P" + std::to_string(i)).AsString(valores[i]);
    q.ExecSQL();
}

// Reads one column of the demo note's COMPLNFCE row, or an empty string when there is no such row
// yet. The column name is joined into the SQL, so pass only fixed names. Each call queries again
// and therefore sees what the last step recorded.
std::string Coluna(plat::db::Connection& cn, const std::string& coluna) {
    plat::db::Query q(cn);
    q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '00000123' AND "
             "SERIE = '01'");
    q.Open();
    return q.Eof() ? "" : q.FieldByName("V").AsString();
}

// Converts Windows-1252 text to UTF-8 for the console.
std::string U(const std::string& cp1252) { return plat::Cp1252ToUtf8(cp1252); }

} // namespace

// Runs the whole demo in one pass. Returns 2 for missing arguments, 1 when the emission, the
// printing, the PDF copy or the mailing fails, and 0 when all of them succeed; exceptions are left
// to main.
int Demo(int argc, char** argv) {
    std::string banco, pasta;
    // Options are read in pairs, and unknown ones are passed over without an error because the
    // same argv also goes to ToolConnectionParams, which reads the login options.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        if (o == "--database") banco = argv[i + 1];
        else if (o == "--pasta") pasta = argv[i + 1];
    }
    if (banco.empty() || pasta.empty()) {
        std::cerr << "uso: mvnfcedemo --database FILE --pasta DIR " << plat::db::kToolLoginUsage << "\n";
        return 2;
    }
    // The folder ends up in the environment, the database and the signer's settings, where a
    // relative path would depend on the working directory of whoever reads it.
    pasta = fs::absolute(pasta).string();
    const std::string notas = pasta + "/Notas/";
    fs::create_directories(notas);
    // The program's folder: the signer is deployed here, with its settings and the mail settings.
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);

    // The password chosen here goes on to the signer through certs.senha in the certificate text
    // further down, so it is written only once.
    const auto certs = sefazstandin::CriaCertificados(pasta + "/Certificados", "demo-1234");
    sefazstandin::Servidor sefaz(certs);
    plat::ConnectivityProbe::Install(std::make_unique<plat::SystemConnectivityProbe>("127.0.0.1", sefaz.Porta(), 2000));

    plat::db::TConnectionParams p = plat::db::ToolConnectionParams(banco, argc, argv);
    plat::db::Connection cn(p);
    for (const char* sql : kDados) cn.ExecuteDirect(sql);
    // Sold now: the note is sent at once, as the till sends it, and the authority dates its
    // protocol with the same clock.
    const TDateTime agora = plat::Now();
    // The header totals must agree with the two items in kDados: 2 x 10 + 4 x 5.50 = 42 for the
    // note, and 3.60 + 3.96 = 7.56 for ICMS at 18%. The payment row matches too: 50 in cash less 8
    // of change.
    Exec(cn, "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, DATASAIDA, HORASAIDA, CODOPER, NOP, "
             "TIPOPEDIDO, CODPEDIDO, TOTALNF, BASEICM, TOTALICM, DESCONTOVLR, CANCELADO) VALUES ('01', '00000123', '01', "
             "'000001', :P0, :P0, :P1, '001', '5102', '56', '1000123', 42, 42, 7.56, 0, 'N')",
         {plat::FormatDateTime("yyyy-mm-dd", agora), plat::FormatDateTime("hh:nn:ss", agora)});
    // The state, the environment '2' and the versions here are repeated in the PARANFCEWS rows and
    // in config below; change them together. Both folders are stored with a trailing slash, which
    // notas already carries and the schema folder gets here.
    Exec(cn, "INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, DIRETORIOXSD, TIPOAMBIENTE, UFWS, IDTOKEN, CODIGOTOKEN, "
             "CONTINGENCIA, PORTALFISCAL, VERSAOLAYOUT, VERSAOAPL, VERSAOCONSSITXML, VERSAOENVILOTEXML, "
             "VERSAODADOSCABECXML, VERSAOPROCLOTEXML, GERARLOG, TIPOTRANSMISSAO, VERSAOPROCDISTXML, VERSAOCABECXML, "
             "VERSAOCANCXML, IMPRIMIRDANFE) VALUES ('01', :P0, :P1, '2', 'SP', '000001', 'CSC0123456789', 'N', "
             "'http://www.portalfiscal.inf.br/nfe', '4.00', '1.0', '4.00', '4.00', '4.00', '4.00', 'N', 'S', '4.00', "
             "'4.00', '1.00', '0')",
         {notas, std::string(MV_NFE_SCHEMA_DIR) + "/"});
    // Numbers the schema files 1 to 5 in the order listed, starting with the main nfe schema.
    int ordem = 1;
    for (const char* x : {"nfe_v4.00.xsd", "leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd", "DFeTiposBasicos_v1.00.xsd",
                          "xmldsig-core-schema_v1.01.xsd"})
        Exec(cn, "INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFC', '4.00', :P0, :P1)",
             {x, std::to_string(ordem++)});
    for (const auto& [tipo, caminho] : {std::pair{"2", "/ws/NFeAutorizacao4"}, {"3", "/ws/NFeRetAutorizacao4"},
                                        {"4", "/ws/NFeRecepcaoEvento4"}, {"6", "/ws/NFeConsultaProtocolo4"}})
        for (const char* versao : {"4.00", "1.00"})
            Exec(cn, "INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', :P0, '2', :P1, :P2)",
                 {tipo, versao, sefaz.Url(caminho)});
    // The signer's own keys: where the certificate and the authority's CA are.
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its mode is narrowed to the owner. arquivoCA is a bare file name beside
        // pastaCertificados, the folder CriaCertificados filled.
        std::ofstream(pasta + "/Jix_NFe.ini") << "[NFe]\r\npastaCertificados=" << certs.pasta
                                               << "\r\narquivoCA=ca.pem\r\nintervaloResultado=0\r\n";
        ::chmod((pasta + "/Jix_NFe.ini").c_str(), 0600);
    }

    // These singletons are given the local connection, so they are reset at the end of the
    // function, before cn is destroyed.
    TConexao::getInstancia().setConexao(&cn);
    TParametrosBO::getInstancia(&cn);
    TSessao::getInstancia().setFilialLogada("01");
    // Only the emission: the documents' distribution to the web edition is not part of the demo.
    TThreadTransmissaoNFeWSJix::Encerrar();
    OnLineServidor = true;

    // Filled by hand with the same values as the PARANFCE row above, since the window receives
    // this object directly.
    TConfiguracaoNFCe config;
    config.CodEmpresa = "01";
    config.DiretorioXML = notas;
    config.TipoAmbiente = "2";
    config.UFWS = "SP";
    config.VersaoLayout = "4.00";
    config.VersaoProcesso = "1.0";
    config.VersaoEnviLote = "4.00";
    config.VersaoCabecalho = "4.00";
    config.VersaoConsRecibo = "4.00";
    config.VersaoEvento = "1.00";
    config.EnvioSincrono = true;
    config.TempoEsperaEnvio = 5;
    config.TempoLimite = 30;
    // Key=value lines separated by CRLF, as in the signer's ini file. The certificate is given by
    // file name only; its folder is the pastaCertificados entry written there.
    config.TextoCertificado = "nomeCertificado=cliente.pfx\r\nsenhaCertificado=" + certs.senha + "\r\nnomeCSP=";

    std::cout << U("\n-- Emissão (janela de envio, assinador e stand-in da SEFAZ)\n");
    std::string resposta;
    {
        // The inner block destroys the window before the results are read back. The series is
        // passed as "1" although the rows hold '01', the form Coluna searches for.
        TFEnviarNFCE janela(false);
        janela.EnviarNFCe(config, cn, resposta, "1", "00000123");
    }
    // An empty answer means the window reported no problem, so it is shown as authorised; the
    // columns that follow show what was really recorded.
    std::cout << U("Resposta da emissão: ") << (resposta.empty() ? "autorizada" : U(resposta)) << "\n"
              << "Chave de acesso: " << Coluna(cn, "CHAVEACESSO") << "\n"
              << "Status: " << Coluna(cn, "STATUS") << "\n"
              << "Protocolo: " << Coluna(cn, "PROTOCOLO") << "\n"
              << "Data e hora do protocolo: " << Coluna(cn, "DATAHORAPROTOCOLO") << "\n";
    std::cout << "Pedidos ao stand-in da SEFAZ:";
    for (const auto& pd : sefaz.Pedidos()) std::cout << " " << pd.raiz << (pd.assinaturaValida ? "" : U("(assinatura inválida)"));
    std::cout << std::endl;
    // Both signs are required: no message from the window and status 'A' in the database. Without
    // an authorised note there is nothing to print or mail, so the demo stops here.
    if (!resposta.empty() || Coluna(cn, "STATUS") != "A") return 1;

    // The mail settings beside the program: the SMTP stand-in with STARTTLS and login.
    const std::string cert = pasta + "/Certificados/smtp.crt", chave = pasta + "/Certificados/smtp.key";
    smtpstandin::MakeTestCertificate(cert, chave);
    smtpstandin::Options o;
    o.certFile = cert;
    o.keyFile = chave;
    o.user = "nfce@lojamodelo.com.br";
    o.password = "demo-smtp";
    o.requireTls = true;
    o.folder = pasta + "/Emails";
    fs::create_directories(o.folder);
    smtpstandin::SmtpStandIn smtp(o);
    // Start returns the port actually in use, which the mail settings below need.
    const int porta = smtp.Start();
    // Swaps in the real SMTP sender and keeps the previous one, which is put back after the
    // mailing.
    auto anterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(cert));
    TConfigMail mail;
    mail.NomeEmpresa = "LOJA MODELO";
    mail.De = o.user;
    mail.ServidorSmtp = "localhost";
    mail.Porta = std::to_string(porta);
    mail.Autenticado = true;
    mail.Usuario = o.user;
    mail.Senha = o.password;
    mail.SSL = true;
    // The settings must be on disk before the mailing step, as mail itself is not passed to it.
    configmail::Grava(configmail::Arquivo(), mail);

    // The DANFE: a printer that records the pages (none is attached here) and the PDF for the e-mail.
    TParamsEcf& params = CriaParamsEcf();
    params.DiretorioXML = notas;
    // The same code as CLIENTEAV in PARAFAT and the CONSUMIDOR customer of kDados.
    params.ClienteAv = "000000";
    InstalaSaidaRelatoriosNFCeQt();
    int paginas = 0;
    // Replaces the printer with a counter that reports success. It holds a reference to the local
    // paginas, so it has to be removed before this function returns; the cleanup at the end does
    // that.
    SaidaRelatoriosNFCe().imprime = [&](const plat::report::DisplayList& l, const std::string&, const std::string&) {
        paginas += l.PageCount();
        return true;
    };
    TControleNFCeCompleto nfce;
    nfce.setConexaoNFCe(&cn, &config);
    std::cout << "\n-- DANFE NFC-e\n";
    const bool impresso = nfce.imprimeDanfe(cn, "01", "00000123", "1", "1000123", false, false, true, false, false);
    // The PDF name comes back as a Windows path and is mapped to a local one before the file
    // system calls use it.
    const std::string pdf = plat::MapWindowsPath(nfce.arquivoPDFDanfe("00000123", "1"));
    // The e-mail removes its PDF after sending: the demo keeps a copy.
    const std::string copia = pasta + "/" + fs::path(pdf).filename().string();
    std::error_code ec;
    // The error_code form keeps a missing PDF from throwing: the failure is printed as "não
    // gerado" and counted in the exit code. An older copy in the folder is overwritten.
    fs::copy_file(pdf, copia, fs::copy_options::overwrite_existing, ec);
    std::cout << "Impresso: " << (impresso ? "sim" : U("não")) << " (" << paginas << U(" página(s), layout ")
              << TControleNFCeCompleto::nomeLayoutDanfe() << ")\n"
              << "IMPDANFE: " << Coluna(cn, "IMPDANFE") << "\n"
              << "PDF: " << (ec ? U("não gerado") : copia) << "\n";

    std::cout << "\n-- E-mail da NFC-e\n";
    // Gives the note its own recipient name and address. There is no WHERE because the fresh
    // database holds just the demo's note.
    Exec(cn, "UPDATE COMPLNFCE SET NOME = 'MARIA DA SILVA', EMAIL = 'maria@mariadasilva.com.br'");
    // The XML is extracted first because the mailing call takes the result as an argument.
    const std::string xml = nfce.extraiXMLEmail(cn, "01", "00000123", "1");
    const bool enviado = nfce.enviaEmailNFCe(cn, "01", "00000123", "1", xml, false, false);
    InstalaEnvioEmail(std::move(anterior));
    smtp.Stop();
    // Prints one line per recipient, so a message with two recipients gives two lines. The
    // attachments are detected by searching the raw message for their file names, which shows that
    // they are named there but does not check their content.
    for (const auto& m : smtp.Messages())
        for (const std::string& r : m.rcpts)
            std::cout << "Enviado ao stand-in SMTP para: " << r << (m.tls ? " (STARTTLS, " : " (") << "login "
                      << m.authUser << "; anexos XML "
                      << (m.data.find("XML_NFCE_00000123_01.XML") != std::string::npos ? "sim" : U("não")) << ", PDF "
                      << (m.data.find("DANFE_NFCE00000123_01.pdf") != std::string::npos ? "sim" : U("não")) << ")\n";
    // Drops the printing callback that refers to paginas, then releases the shared objects and
    // singletons while the connection they were given still exists.
    SaidaRelatoriosNFCe() = {};
    TdmDANFE::Libera();
    DefineParamsEcf(nullptr);
    TConexao::ResetInstance();
    TParametrosBO::ResetInstance();
    TSessao::ResetInstance();
    return impresso && !ec && enviado && !smtp.Messages().empty() ? 0 : 1;
}

int main(int argc, char** argv) {
    // Lets the demo run without a display, while a platform chosen by the caller is respected. It
    // has to be set before QApplication, which reads the variable when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        // Runs inside the lifetime of app, since the emission window needs a live QApplication.
        return Demo(argc, argv);
    } catch (const std::exception& e) {
        // Any failure thrown by the steps, such as a certificate file that cannot be written, ends
        // here as one line on stderr and exit code 1.
        std::cerr << "mvnfcedemo: " << U(e.what()) << std::endl;
        return 1;
    }
}
