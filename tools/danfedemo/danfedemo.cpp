// The DANFE demo of scripts/run: on a fresh database, invoice 00001234 of branch 01 goes through
// the sending window's run, headless, with the signer twin deployed as the signer (it signs by
// copying and answers the sending with an authorisation); the DANFE is written as a PDF in place of
// the preview and the note is mailed to the customer through the SMTP stand-in. Prints the run's
// result ("(vazio)" when empty), the layout, the page count and the recipient.
//   mvdanfedemo --database FILE --pasta DIR
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

#include "core/conexao.h"
#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/envioemailsmtp.h"
#include "nfe/danfe/danfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/atualizarnfe.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/envionfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/db/toollogin.h"
#include "platform/messages/messages.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/os/resources.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "records/sessao.h"
#include "smtpstandin.h"

std::span<const MvRecurso> RecursosNFe();
std::span<const MvRecurso> RecursosBibliotecas();

namespace fs = std::filesystem;
using G = TClassGerarXmlNfe;

namespace {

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
    "TIPOPEDIDO, CODPEDIDO, TOTALNF) VALUES ('01', '00001234', '01', '000001', CAST('TODAY' AS DATE), '10:30:00', "
    "'001', '6102', '', '51', '00000077', 100)",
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
    "INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '1', '2', '4.00', "
    "'https://127.0.0.1/ws1')",
    "INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '2', '2', '4.00', "
    "'https://127.0.0.1/ws2')",
    "INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '3', '2', '4.00', "
    "'https://127.0.0.1/ws3')",
};

// The DANFE's preview becomes a PDF in the demo's folder.
class SaidaPDF : public danfe::TSaidaDanfe {
public:
    explicit SaidaPDF(std::string pasta) : pasta_(std::move(pasta)) {}
    void Visualiza(const plat::report::DisplayList& p, const std::string& t) override {
        paginas = p.PageCount();
        arquivo = pasta_ + "/DANFE00001234.pdf";
        danfe::GravaPDFDanfe(p, arquivo, t);
    }
    void Imprime(const plat::report::DisplayList& p, const std::string& t) override { Visualiza(p, t); }
    void GravaPDF(const plat::report::DisplayList& p, const std::string& a, const std::string& t) override {
        danfe::GravaPDFDanfe(p, a, t);
    }
    int paginas = 0;
    std::string arquivo;

private:
    std::string pasta_;
};

std::string Escreve(const std::string& arquivo, const std::string& texto) {
    std::ofstream(arquivo, std::ios::binary) << texto;
    return arquivo;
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
        std::cerr << "uso: mvdanfedemo --database FILE --pasta DIR " << plat::db::kToolLoginUsage << "\n";
        return 2;
    }
    pasta = fs::absolute(pasta).string();
    const std::string notas = pasta + "/Notas";
    fs::create_directories(notas);
    ::setenv("MV_EXE_DIR", pasta.c_str(), 1);
    // Every signer program deployed is the twin.
    TAtualizarNFe::DefineFonteRecursos([](const std::string& tipo, const std::string& nome) -> std::optional<std::string> {
        if (tipo == "EXEFILE") return plat::ReadFileBytes(MV_SIGNER_TWIN);
        if (auto r = plat::FindResource(RecursosNFe(), tipo, nome)) return std::string(*r);
        if (auto r = plat::FindResource(RecursosBibliotecas(), tipo, nome)) return std::string(*r);
        return std::nullopt;
    });
    ::setenv("MV_SIGNER_JOURNAL", (pasta + "/assinador.jsonl").c_str(), 1);
    plat::ConnectivityProbe::Install(std::make_unique<plat::FixedConnectivityProbe>(true));
    auto servico = std::make_unique<plat::RecordingMessageService>();
    plat::RecordingMessageService* caixas = servico.get();
    plat::MessageService::Install(std::move(servico));

    plat::db::TConnectionParams p = plat::db::ToolConnectionParams(banco, argc, argv);
    plat::db::Connection cn(p);
    for (const char* sql : kDados) cn.ExecuteDirect(sql);
    cn.ExecuteDirect("UPDATE PARANFE SET DIRETORIOXML = '" + notas + "', VERSAOENVILOTEXML = '4.00', "
                     "VERSAOCABECXML = '4.00', VERSAOPROCLOTEXML = '4.00', VERSAOPROCDISTXML = '4.00', "
                     "USAENVIOSINCRONO = 1, VERSAOAPL = '1.0', PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe', "
                     "UFWS = 'SP', CONSULTARNFE = 'N'");
    TConexao::getInstancia().setConexao(&cn);
    TParametrosBO::getInstancia(&cn);
    TSessao::getInstancia().setFilialLogada("01");

    // The key the builder gives the invoice (it keeps it when issuing again) goes into the twin's
    // answer to the sending.
    ::setenv("MV_SIGNER_SCENARIO", Escreve(pasta + "/cenario.ini", "[assina]\ncopia={2}>{3}\n").c_str(), 1);
    std::vector<std::string> chaves, series, numeros;
    std::string erro;
    G::GerarXMLNFe(cn, "01", erro, true, false, chaves, series, numeros, "S", "01", "00001234", "1");
    if (!erro.empty() || chaves.empty()) {
        std::cout << "Emissão recusada: " << plat::Cp1252ToUtf8(erro) << std::endl;
        return 1;
    }
    Escreve(pasta + "/ret104.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
            "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>104</cStat><xMotivo>Lote processado"
            "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt>"
            "<tpAmb>2</tpAmb><verAplic>SP_NFE_PL</verAplic><chNFe>{chave}</chNFe><dhRecbto>2024-01-10T10:31:05-03:00"
            "</dhRecbto><nProt>{protocolo}</nProt><digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da "
            "NF-e</xMotivo></infProt></protNFe></retEnviNFe>");
    Escreve(pasta + "/cenario.ini", "[assina]\ncopia={2}>{3}\n[envia]\nchave=" + chaves[0] +
                                        "\nrecibo=351000000000123\nprotocolo=135240000000777\nescreve={4}<ret104.xml\n");
    ::setenv("MV_SIGNER_SCENARIO", (pasta + "/cenario.ini").c_str(), 1);

    // The customer's e-mail through the SMTP stand-in.
    smtpstandin::Options o;
    fs::create_directories(pasta + "/Certificados");
    o.certFile = pasta + "/Certificados/smtp.crt";
    o.keyFile = pasta + "/Certificados/smtp.key";
    smtpstandin::MakeTestCertificate(o.certFile, o.keyFile);
    o.folder = pasta + "/Emails";
    fs::create_directories(o.folder);
    smtpstandin::SmtpStandIn smtp(o);
    const int porta = smtp.Start();
    auto envioAnterior = InstalaEnvioEmail(std::make_unique<TEnvioEmailPlataforma>(o.certFile));
    cn.ExecuteDirect("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES ('" + std::to_string(porta) + "')");
    TConfigMail c;
    c.NomeEmpresa = "LOJA MODELO";
    c.De = "nfe@lojamodelo.com.br";
    c.ServidorSmtp = "127.0.0.1";
    c.SSL = true;
    configmail::Grava(configmail::Arquivo(), c);

    auto saida = std::make_unique<SaidaPDF>(pasta);
    SaidaPDF* pdf = saida.get();
    danfe::DefineSaida(std::move(saida));
    InstalaImpressaoDanfe();
    TEnvioNFe* tela = EnviarNFE();
    tela->SetNumNF("00001234");
    tela->SetSerie("01");
    const std::string resultado = tela->ProcessarNFe(true, 0, false, 1);
    TThreadTransmissaoNFeWSJix::Encerrar();
    InstalaEnvioEmail(std::move(envioAnterior));
    smtp.Stop();

    std::cout << "Resultado: " << (resultado.empty() ? "(vazio)" : plat::Cp1252ToUtf8(resultado)) << "\n"
              << "Layout: " << danfe::UltimoLayout() << "\n"
              << plat::Cp1252ToUtf8("Páginas: ") << pdf->paginas << " (" << pdf->arquivo << ")\n";
    if (!tela->FMsgErroDanfe.empty()) std::cout << "DANFE: " << plat::Cp1252ToUtf8(tela->FMsgErroDanfe) << "\n";
    for (const auto& m : smtp.Messages())
        for (const std::string& r : m.rcpts) std::cout << "E-mail enviado ao stand-in SMTP para: " << r << "\n";
    for (const auto& m : caixas->shown) std::cout << "Mensagem: " << plat::Cp1252ToUtf8(m.text) << "\n";
    std::cout.flush();
    const bool ok = resultado.empty() && pdf->paginas > 0 && !smtp.Messages().empty();
    LiberaEnviarNFE();
    TConexao::ResetInstance();
    TParametrosBO::ResetInstance();
    TSessao::ResetInstance();
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        return Demo(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "mvdanfedemo: " << plat::Cp1252ToUtf8(e.what()) << std::endl;
        return 1;
    }
}
