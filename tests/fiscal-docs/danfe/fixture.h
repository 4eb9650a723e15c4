/*
 * Builds the complete surroundings of one sale so that tests can drive the real document and
 * printing code without a printer. SetUp fills a test database, points the process-wide singletons
 * at it, and replaces the report output with lambdas that record each printout in the fixture's
 * vectors. Tests act through nfce and then inspect those vectors, the recorded messages or files
 * in the temporary folder. Much of the state is global, so TearDown has to undo what SetUp
 * installed before the members are destroyed. Nota supplies the XML, which ArmazenaNota stores as
 * the single row of its table.
 */
#pragma once
// The DANFE tests' sale: branch 01 issuing NFC-e 00000123 series 1 (order 56/1000123) for 42.00
// paid 50.00 in cash with 8.00 change, stored signed in COMPLNFCE; the point-of-sale settings,
// the recording output of the printouts and a temporary program folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <QApplication>

#include "core/conexao.h"
#include "parameters/parametrosbo.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "devices/naofiscal/naofiscal.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "fiscal-docs/danfe/dmrelatoriosnfce.h"
#include "core/listagenerica.h"
#include "platform/db/db.h"
#include "platform/report/reportqt.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace fs = std::filesystem;

namespace danfeteste {

// One 4.00 or 3.10 NFC-e: 2 items, 42.00, paid in cash.
inline std::string Nota(const std::string& versao, const std::string& uf = "SP", const std::string& cMun = "3550308",
                        const std::string& im = "", const std::string& cpf = "", const std::string& vOutro = "0.00") {
    // The version picks the layout of the payment group at the end; the rest of the document is
    // the same for both apart from the version attribute.
    const bool v4 = versao == "4.00";
    // The digits of the Id are the access key that ArmazenaNota writes to CHAVEACESSO, so both
    // must change together. An empty municipal registration leaves its element out instead of
    // writing an empty one.
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                    "<infNFe versao=\"" + versao + "\" Id=\"NFe35201212345678000195650010000001231000001230\">"
                    "<ide><cUF>35</cUF><cNF>00000123</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>123</nNF>"
                    "<dhEmi>2020-12-14T10:30:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
                    "<tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
                    "<indPres>1</indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide>"
                    "<emit><CNPJ>12345678000195</CNPJ><xNome>LOJA MODELO LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr>"
                    "<nro>100</nro><xCpl>SALA 2</xCpl><xBairro>CENTRO</xBairro><cMun>" + cMun + "</cMun><xMun>SAO PAULO</xMun><UF>" +
                    uf + "</UF><CEP>1001000</CEP></enderEmit><IE>111222333444</IE>" + (im.empty() ? "" : "<IM>" + im + "</IM>") +
                    "<CRT>3</CRT></emit>";
    // Without a CPF the whole recipient group is missing, which is the form of a sale to an
    // unnamed consumer.
    if (!cpf.empty()) x += "<dest><CPF>" + cpf + "</CPF><xNome>MARIA DA SILVA</xNome></dest>";
    // The items add up to the total: 2 x 10.50 = 21.00 and 1.5 x 14.00 = 21.00, so 42.00. One
    // product code is numeric and the other is not. Passing another vOutro changes that field
    // only, not the note's total.
    x += "<det nItem=\"1\"><prod><cProd>123</cProd><cEAN></cEAN><xProd>PARAFUSO INOX</xProd><NCM>73181500</NCM><CFOP>5102</CFOP>"
         "<uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>10.5000</vUnCom><vProd>21.00</vProd></prod></det>"
         "<det nItem=\"2\"><prod><cProd>ABC1234567</cProd><cEAN></cEAN><xProd>PORCA</xProd><NCM>73181500</NCM><CFOP>5102</CFOP>"
         "<uCom>CX</uCom><qCom>1.5000</qCom><vUnCom>14.0000</vUnCom><vProd>21.00</vProd></prod></det>"
         "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vProd>42.00</vProd><vDesc>0.00</vDesc><vOutro>" + vOutro +
         "</vOutro><vNF>42.00</vNF></ICMSTot></total>";
    // Layout 4.00 carries the cash handed over and the change, 50.00 - 8.00 = 42.00, plus a second
    // payment of zero value. The older layout has a single payment that already equals the total.
    if (v4) x += "<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag><detPag><tPag>90</tPag><vPag>0.00</vPag></detPag>"
                 "<vTroco>8.00</vTroco></pag>";
    else x += "<pag><tPag>01</tPag><vPag>42.00</vPag></pag>";
    x += "</infNFe></NFe>";
    return x;
}

class Danfe : public ::testing::Test {
protected:
    // The declaration order is relied on: cn is opened from db and, as members are destroyed in
    // reverse, closes before it. In the same way nfce, which is handed a pointer to config, goes
    // before config does.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    plat::ScopedRecordingMessages mensagens;
    // The process id and the test name keep folders apart when several test processes run at once.
    fs::path pasta = fs::temp_directory_path() / ("danfe_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TConfiguracaoNFCe config;
    TControleNFCeCompleto nfce;
    std::vector<std::vector<std::string>> impressos;  // texts of each printed page
    // Runs parallel to impressos: the same index gives the printer name of that printout.
    std::vector<std::string> impressoras;
    std::vector<std::string> pdfs;

    // Qt allows one application object per process, while this runs once for each suite built on
    // the fixture, hence the check. The arguments are static because QApplication keeps references
    // to them for its whole life.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char nome[] = "danfe";
        static char* argv[] = {nome, nullptr};
        if (!QGuiApplication::instance()) new QApplication(argc, argv);
    }

    void SetUp() override {
        fs::create_directories(pasta);
        setenv("MV_EXE_DIR", pasta.c_str(), 1);
        // The connection is set before the parameters are rebuilt, and the reset drops an instance
        // that could still hold an earlier test's values.
        TConexao::getInstancia().setConexao(cn.get());
        TParametrosBO::ResetInstance();
        TParametrosBO::getInstancia(cn.get());
        Exec("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, NOMEEMPRESA, CGC, ESTADO, EMAIL) VALUES ('01', "
             "'LOJA MODELO LTDA', 'LOJA MODELO', '12345678000195', 'SP', 'loja@modelo.com.br')");
        Exec("INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, TIPOAMBIENTE, UFWS, IDTOKEN, CODIGOTOKEN, CONTINGENCIA, "
             "VERSAOLAYOUT, VERSAOCONSSITXML) VALUES ('01', '" + pasta.string() + "/', '2', 'SP', '000001', 'CSC', 'N', "
             "'4.00', '4.00')");
        Exec("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
             "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta')");
        Exec("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
             "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
        Exec("INSERT INTO PARAMECF (CODEMPRESA, FONTETRIBUTOAPROX) VALUES ('01', 'IBPT')");
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ESTADO) VALUES ('000000', 'CONSUMIDOR', '', 'F', 'SP')");
        // The invoice and the payment row below are tied together by order type 56 and order
        // 1000123. Their amounts agree: 50 in cash less 8 change gives the invoice total of 42.
        Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, TIPOPEDIDO, CODPEDIDO, TOTALNF, "
             "VLRAPROXTRIBFEDERAL, VLRAPROXTRIBESTADUAL, VLRAPROXTRIBMUNICIPAL, CHAVEIBPT, CANCELADO, DADOSADIC) VALUES "
             "('01', '00000123', '01', '000000', '2020-12-14', '56', '1000123', 42, 1.5, 2, 0, 'ABC123', 'N', 'OBS')");
        Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, VLRDINHEIRO, VLRTROCO) VALUES ('01', "
             "'56', '1000123', '000000', 50, 8)");
        ArmazenaNota(Nota("4.00"));
        nfce.setConexaoNFCe(cn.get(), &config);
        config.DiretorioXML = pasta.string();
        config.CodEmpresa = "01";
        // The printer helpers keep state between calls, so each test starts them afresh.
        TBematechNaoFiscalUtil::Reinicia();
        TCISNaoFiscalUtil::Reinicia();
        TDarumaNaoFiscalUtil::Reinicia();
        TSaidaRelatoriosNFCe& s = SaidaRelatoriosNFCe();
        // Every call adds one entry, so printing two copies adds two. Only the texts at index 0
        // are kept. Returning true reports the print as successful.
        s.imprime = [this](const plat::report::DisplayList& l, const std::string& impressora, const std::string&) {
            impressos.push_back(l.Texts(0));
            impressoras.push_back(impressora);
            return true;
        };
        // A real file is written besides the log entry, because tests check that the PDF exists
        // and other code may attach it.
        s.pdf = [this](const plat::report::DisplayList& l, const std::string& arquivo, const TExportadorPDF&) {
            pdfs.push_back(arquivo);
            plat::report::SaveToPdf(l, arquivo);
            return true;
        };
        s.visualiza = nullptr;
    }

    // The output lambdas capture this fixture and are cleared first. The data modules are released
    // before the shared connection is reset, while cn itself is still open. The error code keeps a
    // failed folder removal from throwing.
    void TearDown() override {
        SaidaRelatoriosNFCe() = {};
        TdmDANFE::Libera();
        TDmRelatoriosNFCe::Libera();
        DefineParamsEcf(nullptr);
        DefineEmpresaPdv(nullptr);
        TConexao::ResetInstance();
        unsetenv("MV_EXE_DIR");
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }

    void Exec(const std::string& sql) { cn->ExecuteDirect(sql); }

    // The table is emptied first, so a test can call this again to replace the note. The XML goes
    // in through parameters because quotes inside it would break a statement built from text.
    void ArmazenaNota(const std::string& xml, const std::string& qrcode = "https://qr?p=123") {
        Exec("DELETE FROM COMPLNFCE");
        plat::db::Query q(*cn);
        q.SetSQL("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CHAVEACESSO, PROTOCOLO, DATAHORAPROTOCOLO, QRCODE, "
                 "NFCEASSINADAXML, PROTNFEASSINADAXML) VALUES ('01', '00000123', '01', "
                 "'35201212345678000195650010000001231000001230', '135200000012345', '2020-12-14 10:31:00', :QR, :X, :P)");
        q.ParamByName("QR").AsString(qrcode);
        q.ParamByName("X").AsString(xml);
        q.ParamByName("P").AsString("<nfeProc>" + xml + "</nfeProc>");
        q.ExecSQL();
    }

    // Reads the first row only, and gives an empty text both for an empty table and for NULL, so a
    // test cannot tell the two apart through it.
    std::string Campo(const char* tabela, const char* campo) {
        plat::db::Query q(*cn);
        q.SetSQL(std::string("SELECT ") + campo + " AS V FROM " + tabela);
        q.Open();
        return q.Eof() || q.FieldByName("V").IsNull() ? std::string() : q.FieldByName("V").AsString();
    }

    // The line break after each text keeps a search from matching across two neighbouring texts.
    static std::string Junta(const std::vector<std::string>& textos) {
        std::string t;
        for (const auto& s : textos) t += s + "\n";
        return t;
    }
};

} // namespace danfeteste
