// The DANFE demo of scripts/run: on a fresh database, invoice 00001234 of branch 01, issued now,
// goes through the sending window's run, headless: signed by the signer program the system
// deploys beside itself and authorised by the tax authority's stand-in on loopback (which checks
// the schema, the signature, the key, the dates and the totals against the items); the DANFE is
// written as a PDF in place of the preview and the note is mailed to the customer through the SMTP
// stand-in. Prints the run's result ("(vazio)" when empty), the note's status, protocol and dates,
// the layout, the page count and the recipient.
//   mvdanfedemo --database FILE --pasta DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>

#include "core/conexao.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "nfe/danfe/danfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/envionfe.h"
#include "platform/datetime/datetime.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/db/toollogin.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "sefazstandin.h"
#include "smtpstandin.h"

namespace fs = std::filesystem;
using G = TClassGerarXmlNfe;

namespace {

// Run in this order on an empty database; they are plain INSERTs, so a second run on the same file
// would add the rows again or hit its keys. The figures must agree with each other: 2 units at 50
// give 100, ICMS at 18% gives 18, PIS at 1.65% gives 1.65 and COFINS at 7.6% gives 7.6. The branch
// is in SP and the customer in RJ, hence the interstate CFOP 6102.
const char* const kDados[] = {
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'SAO PAULO', 'SP', '3550308')",
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('2', 'RIO DE JANEIRO', 'RJ', '3304557')",
    "INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, NOMEEMPRESA, CGC, INSCEST, ENDERECO, NUMERO, BAIRRO, CODCIDADE, "
    "ESTADO, CEP, TELEFONE, REGIMETRIBUTARIO, SERIESINTEGRA) VALUES ('01', 'LOJA MODELO LTDA', 'LOJA MODELO', "
    "'12345678000195', '111222333444', 'RUA DAS FLORES', '100', 'CENTRO', '1', 'SP', '01001-000', '(011) 3333-4444', "
    "'R', '1')",
    "INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT, TIPOAMBIENTE, ORDENARITENSPOR, DANFEPAISAGEM, CODREGTRIBUT) "
    "VALUES ('01', '4.00', 2, '0', 'N', '3')",
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, CODCIDADE, ESTADO, CEP, INSCEST, "
    "TIPOCLIENTE, CONTRIBUINTEICMS, FONE, EMAIL) VALUES ('000001', 'CLIENTE EXEMPLO SA', '98765432000110', 'J', "
    "'AV ATLANTICA', 'COPACABANA', '2', 'RJ', '22010-000', '12345678', '1', 1, '21 2222-3333', "
    "'fiscal@clienteexemplo.com.br')",
    "INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES ('000001', 'AV ATLANTICA', '500')",
    "INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')",
    "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, HORAEMISSAO, CODOPER, NOP, NOP2, "
    "TIPOPEDIDO, CODPEDIDO, TOTALNF, BASEICM, TOTALICM) VALUES ('01', '00001234', '01', '000001', "
    "CAST('TODAY' AS DATE), '10:30:00', '001', '6102', '', '51', '00000077', 100, 100, 18)",
    "INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '51', '00000077', '000001')",
    "INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '73181500')",
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE, ENVIARGTIN) "
    "VALUES ('P1', 'PARAFUSO INOX', '7891000000014', 'P', 'UN', '1', '0', 1)",
    "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, CODTRIBUT, "
    "ALIQICM, VLRBASEICMS, VLRICMS, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, BASEPIS, CSTCOFINS, "
    "ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', '00001234', '01', 'P1', 1, '0000', 2, 50, '000', 18, 100, 18, "
    "'6102', 'UN', 0, '01', 1.65, 1.65, 100, '01', 7.6, 7.6, 100)",
    "INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')",
    "INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')",
};

// The DANFE's preview becomes a PDF in the demo's folder.
class SaidaPDF : public danfe::TSaidaDanfe {
public:
    explicit SaidaPDF(std::string pasta) : pasta_(std::move(pasta)) {}
    // Keeps the page count and the path as well as writing the file, because Demo reports both and
    // uses the count in its final test.
    void Visualiza(const plat::report::DisplayList& p, const std::string& t) override {
        paginas = p.PageCount();
        arquivo = pasta_ + "/DANFE00001234.pdf";
        danfe::GravaPDFDanfe(p, arquivo, t);
    }
    // A print request takes the same path as a preview, so no printer is needed and the pages are
    // still counted.
    void Imprime(const plat::report::DisplayList& p, const std::string& t) override { Visualiza(p, t); }
    // Writes to the path the caller gives and leaves paginas and arquivo alone, so an export by
    // itself does not count as a DANFE shown.
    void GravaPDF(const plat::report::DisplayList& p, const std::string& a, const std::string& t) override {
        danfe::GravaPDFDanfe(p, a, t);
    }
    // Stays 0 until Visualiza runs, which Demo treats as failure.
    int paginas = 0;
    std::string arquivo;

private:
    std::string pasta_;
};

// Reads one COMPLNFE column of the demo note as text. A missing row and a NULL both give "", so
// the caller cannot tell them apart. The column name is joined into the SQL because a name cannot
// be a bound parameter; callers here pass fixed names.
std::string Coluna(plat::db::Connection& cn, const std::string& coluna) {
    plat::db::Query q(cn);
    q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFE WHERE CODEMPRESA = '01' AND NUMNF = '00001234' AND SERIE = '01'");
    q.Open();
    return q.Eof() || q.FieldByName("V").IsNull() ? "" : q.FieldByName("V").AsString();
}

} // namespace

// Builds everything the sending run needs, in dependency order: certificates, the authority's
// server, database rows, the singletons, the mail server and the PDF output. It then sends the
// note, shuts the services down and prints what each recorded. The servers and the connection are
// locals, so everything that uses them must finish before this returns. The result is 2 for
// missing options, 0 for a complete run and 1 otherwise.
int Demo(int argc, char** argv) {
    std::string banco, pasta;
    // Options are read as name and value pairs, at 1, 3, 5 and so on. A last name without a value
    // is not read, and unknown names are passed over here, since the whole command line also goes
    // to ToolConnectionParams.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string o = argv[i];
        if (o == "--database") banco = argv[i + 1];
        else if (o == "--pasta") pasta = argv[i + 1];
    }
    if (banco.empty() || pasta.empty()) {
        std::cerr << "uso: mvdanfedemo --database FILE --pasta DIR " << plat::db::kToolLoginUsage << "\n";
        return 2;
    }
    // Made absolute because the path is stored in the database and the environment, where it must
    // not depend on the current directory.
    pasta = fs::absolute(pasta).string();
    const std::string notas = pasta + "/Notas";
    fs::create_directories(notas);
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // The same set serves both sides: the authority's server starts with it, and the signer
    // settings stored further down name its folder and password.
    const auto certs = sefazstandin::CriaCertificados(pasta + "/Certificados", "demo-1234");
    sefazstandin::Servidor sefaz(certs);
    // The only route out the demo needs is the authority's host.
    plat::ConnectivityProbe::Install(std::make_unique<plat::SystemConnectivityProbe>("127.0.0.1", sefaz.Porta(), 2000));
    auto servico = std::make_unique<plat::RecordingMessageService>();
    // Install takes ownership, so this plain pointer is kept to read the recorded messages at the
    // end. It is valid only while that service stays installed.
    plat::RecordingMessageService* caixas = servico.get();
    plat::MessageService::Install(std::move(servico));

    plat::db::TConnectionParams p = plat::db::ToolConnectionParams(banco, argc, argv);
    plat::db::Connection cn(p);
    for (const char* sql : kDados) cn.ExecuteDirect(sql);
    // Issued now: the authority takes no note dated ahead of its clock, and the protocol it gives
    // is dated with the note.
    const TDateTime agora = plat::Now();
    // Replaces the fixed date and time of the inserted row. Both come from the single reading in
    // agora, which is also printed at the end, so the report shows exactly what was stored.
    cn.ExecuteDirect("UPDATE NFSAIDC SET DT_EMISSAO = '" + plat::FormatDateTime("yyyy-mm-dd", agora) +
                     "', HORAEMISSAO = '" + plat::FormatDateTime("hh:nn:ss", agora) + "' WHERE NUMNF = '00001234'");
    // Done after the inserts, because it updates the PARANFE row they created. UFWS 'SP' and
    // layout 4.00 match the service rows added next, as does the environment 2 set by the INSERT.
    cn.ExecuteDirect("UPDATE PARANFE SET DIRETORIOXML = '" + notas + "', VERSAOENVILOTEXML = '4.00', "
                     "VERSAOCABECXML = '4.00', VERSAOPROCLOTEXML = '4.00', VERSAOPROCDISTXML = '4.00', "
                     "VERSAODADOSCABECXML = '4.00', VERSAOCONSSITXML = '4.00', USAENVIOSINCRONO = 1, "
                     "VERSAOAPL = '1.0', PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe', UFWS = 'SP', "
                     "CONSULTARNFE = 'N'");
    // Service type and path on the authority's server. The full address is known only once that
    // server is running, so these rows cannot sit among the fixed inserts.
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
    // The singletons receive the connection and the branch before the signer settings and the
    // sending window use them. They hold on to a local connection, so they are reset before this
    // function ends.
    TConexao::getInstancia().setConexao(&cn);
    TParametrosBO::getInstancia(&cn);
    TSessao::getInstancia().setFilialLogada("01");
    {
        // The branch's stored signer settings: the A1 certificate and the authority's CA.
        plat::db::Query q(cn);
        q.SetSQL("INSERT INTO NFECERT (CODEMPRESA, SERIALHD, TEXTOCERTIFICADO, CERTIFICADOA3) VALUES ('01', :S, :T, 'N')");
        // The row is stored under this machine's serial as the session reports it, so it has to be
        // computed at run time.
        q.ParamByName("S").AsString(TSessao::getInstancia().getSerialMaquina());
        q.ParamByName("T").AsString("[NFe]\r\nnomeCertificado=cliente.pfx\r\nsenhaCertificado=" + certs.senha +
                                    "\r\npastaCertificados=" + certs.pasta + "\r\narquivoCA=ca.pem\r\n");
        q.ExecSQL();
    }

    // The customer's e-mail through the SMTP stand-in.
    smtpstandin::Options o;
    fs::create_directories(pasta + "/Certificados");
    o.certFile = pasta + "/Certificados/smtp.crt";
    o.keyFile = pasta + "/Certificados/smtp.key";
    // The certificate and key must exist before the SMTP server is built from these options. The
    // mail sender is given the same certificate file.
    smtpstandin::MakeTestCertificate(o.certFile, o.keyFile);
    o.folder = pasta + "/Emails";
    fs::create_directories(o.folder);
    smtpstandin::SmtpStandIn smtp(o);
    // The port is known only after Start, so PARACAD is filled from its result rather than with a
    // fixed number.
    const int porta = smtp.Start();
    // The previous sender is returned and kept, to be put back once the run is over.
    auto envioAnterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(o.certFile));
    cn.ExecuteDirect("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES ('" + std::to_string(porta) + "')");
    TConfigMail c;
    c.NomeEmpresa = "LOJA MODELO";
    c.De = "nfe@lojamodelo.com.br";
    c.ServidorSmtp = "127.0.0.1";
    c.SSL = true;
    // Saved before the sending run, whose mail step needs this server and sender address.
    configmail::Grava(configmail::Arquivo(), c);

    auto saida = std::make_unique<SaidaPDF>(pasta);
    // DefineSaida takes the object over, so this pointer is how the page count is read later. The
    // output must stay installed until the last use of pdf.
    SaidaPDF* pdf = saida.get();
    danfe::DefineSaida(std::move(saida));
    InstalaImpressaoDanfe();
    TEnvioNFe* tela = EnviarNFE();
    tela->SetNumNF("00001234");
    tela->SetSerie("01");
    // An empty result means success; any text is the reason for failure and is printed as such.
    const std::string resultado = tela->ProcessarNFe(true, 0, false, 1);
    // The order matters: transmission ends first, then the earlier mail sender is put back, and
    // only then does the SMTP server stop, so it is still listening while the demo's sender is
    // installed.
    TThreadTransmissaoNFeWSJix::Encerrar();
    InstalaEnvioEmail(std::move(envioAnterior));
    smtp.Stop();

    std::cout << "Resultado: " << (resultado.empty() ? "(vazio)" : plat::Cp1252ToUtf8(resultado)) << "\n"
              << "Status: " << Coluna(cn, "STATUS") << "\n"
              << "Protocolo: " << Coluna(cn, "PROTOCOLO") << "\n"
              << plat::Cp1252ToUtf8("Emissão: ") << plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", agora) << "\n"
              << "Data e hora do protocolo: " << Coluna(cn, "DATAHORAPROTOCOLO") << "\n"
              << "Layout: " << danfe::UltimoLayout() << "\n"
              << plat::Cp1252ToUtf8("Páginas: ") << pdf->paginas << " (" << pdf->arquivo << ")\n";
    if (!tela->FMsgErroDanfe.empty()) std::cout << "DANFE: " << plat::Cp1252ToUtf8(tela->FMsgErroDanfe) << "\n";
    for (const auto& m : smtp.Messages())
        for (const std::string& r : m.rcpts) std::cout << "E-mail enviado ao stand-in SMTP para: " << r << "\n";
    for (const auto& m : caixas->shown) std::cout << "Mensagem: " << plat::Cp1252ToUtf8(m.text) << "\n";
    std::cout.flush();
    // Lists the root element of each request in the order returned, marking those whose signature
    // did not verify. This marking informs the reader and does not enter the result below.
    const auto pedidos = sefaz.Pedidos();
    std::cout << "Pedidos ao stand-in da SEFAZ:";
    for (const auto& pd : pedidos) std::cout << " " << pd.raiz << (pd.assinaturaValida ? "" : plat::Cp1252ToUtf8("(assinatura inválida)"));
    std::cout << std::endl;
    // Four signs must agree: no error text, status "A" in the database, at least one DANFE page
    // and at least one mail received. An authorised note whose mail did not arrive therefore still
    // gives 1.
    const bool ok = resultado.empty() && Coluna(cn, "STATUS") == "A" && pdf->paginas > 0 && !smtp.Messages().empty();
    // Released while the connection is still alive, since cn is destroyed on return. Neither tela
    // nor pdf is used after this point.
    LiberaEnviarNFE();
    TConexao::ResetInstance();
    TParametrosBO::ResetInstance();
    TSessao::ResetInstance();
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    // Must come before QApplication is built, because Qt picks its platform plugin there. A value
    // already in the environment is respected, so the demo can still run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return Demo(argc, argv);
    } catch (const std::exception& e) {
        // An exception from any step ends here as exit code 1, its text converted to UTF-8 like
        // the rest of the output.
        std::cerr << "mvdanfedemo: " << plat::Cp1252ToUtf8(e.what()) << std::endl;
        return 1;
    }
}
