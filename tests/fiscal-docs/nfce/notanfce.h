/*
 * Fills a database with one small sale, runs the NFC-e builder over it and cuts the resulting XML
 * into pieces for comparison. SetUp inserts the rows and points the process-wide connection,
 * parameters, session and online switch at them; TearDown resets these so that nothing reaches the
 * next test. Derived fixtures and tests change rows through Exec, Produto and Item after this
 * SetUp and before Gerar, which builds the note and returns its saved text. Det then narrows that
 * text to one item and Tag to one element, both by plain string search.
 */
#pragma once
// The fixture sale of the NFC-e tests: branch 01 in SP issuing note 00000123 series 1 (order
// 56/1000123) to the walk-in customer: two goods items, a service, an ST item and a Simples
// item row set the scenarios switch on; 50.00 cash with 8.00 change; sold now.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "nfe/sending/log.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/connectivity.h"
#include "platform/os/files.h"
#include "platform/xml/schema.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace fs = std::filesystem;
using NC = TClassGerarXmlNFCe;

// The test framework constructs a new object for each test, so the database member, folder and
// configuration are not carried from one test to another.
class NotaNFCe : public ::testing::Test {
protected:
    // Members are initialised in declaration order and destroyed in reverse: cn needs db, and xsd
    // needs pasta. Keep the order, which also releases the connection before the database.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    // The process id keeps test programs running in parallel apart, and the test name separates
    // tests within one program.
    fs::path pasta = fs::temp_directory_path() / ("nfce_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path xsd = pasta / "xsd";
    TConfiguracaoNFCe config;
    plat::ScopedConnectivityProbe online{true};

    void SetUp() override {
        // Creates pasta as well, being the parent of xsd.
        fs::create_directories(xsd);
        // Only a raw pointer is handed over; cn keeps ownership. TearDown resets the singleton
        // before the member is destroyed.
        TConexao::getInstancia().setConexao(cn.get());
        TParametrosBO::ResetInstance();
        TParametrosBO::getInstancia(cn.get());
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'SAO PAULO', 'SP', '3550308')");
        Exec("INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('SP', 18)");
        Exec("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, NOMEEMPRESA, CGC, INSCEST, ENDERECO, NUMERO, BAIRRO, "
             "CODCIDADE, CIDADE, ESTADO, CEP, TELEFONE, REGIMETRIBUTARIO, SERIESINTEGRA) VALUES ('01', "
             "'LOJA MODELO LTDA', 'LOJA MODELO', '12345678000195', '111222333444', 'RUA DAS FLORES', '100', 'CENTRO', "
             "'1', 'SAO PAULO', 'SP', '01001-000', '(011) 3333-4444', 'R', '1')");
        // The XML and schema folders are this test's own. State, environment and layout must agree
        // with the PARANFCEWS rows below and with config further down.
        Exec("INSERT INTO PARANFCE (CODEMPRESA, DIRETORIOXML, DIRETORIOXSD, TIPOAMBIENTE, UFWS, IDTOKEN, CODIGOTOKEN, "
             "CONTINGENCIA, PORTALFISCAL, VERSAOLAYOUT, VERSAOAPL, VERSAOCONSSITXML, VERSAOENVILOTEXML, "
             "VERSAODADOSCABECXML, VERSAOPROCLOTEXML, GERARLOG) VALUES ('01', '" + pasta.string() + "', '" +
             xsd.string() + "', '2', 'SP', '000001', 'CSC0123456789', 'N', 'http://www.portalfiscal.inf.br/nfe', "
             "'4.00', '1.0', '4.00', '4.00', '4.00', '4.00', 'N')");
        Exec("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'Q', '2', '4.00', "
             "'https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?')");
        Exec("INSERT INTO PARANFCEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', 'C', '2', '4.00', "
             "'https://www.homologacao.nfce.fazenda.sp.gov.br/consulta')");
        // Numbers the schema files 1 to 5 in list order. Only their names are stored; the folder
        // stays empty until CopiaSchemas runs.
        int ordem = 1;
        for (const char* x : {"nfe_v4.00.xsd", "leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd",
                              "DFeTiposBasicos_v1.00.xsd", "xmldsig-core-schema_v1.01.xsd"})
            Exec("INSERT INTO PARANFCEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFC', '4.00', '" +
                 std::string(x) + "', " + std::to_string(ordem++) + ")");
        // Names customer 000000 as the walk-in one, inserted next with an empty tax number.
        Exec("INSERT INTO PARAFAT (CLIENTEAV) VALUES ('000000')");
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ESTADO, TIPOCLIENTE) VALUES ('000000', "
             "'CONSUMIDOR', '', 'F', 'SP', '2')");
        // An identified customer with an address. No row of the sale refers to it, so a test must
        // switch the sale over to use it.
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, CODCIDADE, ESTADO, CEP, "
             "TIPOCLIENTE, FONE) VALUES ('000001', 'MARIA DA SILVA', '11144477735', 'F', 'RUA A', 'CENTRO', '1', 'SP', "
             "'01002-000', '2', '11 5555-6666')");
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')");
        // Sold now, as a till sends its notes at once: the authority's stand-in takes a note only
        // within minutes of its clock.
        const TDateTime agora = plat::Now();
        const std::string hoje = plat::FormatDateTime("yyyy-mm-dd", agora);
        // The total of 42 is 2 x 10 plus 4 x 5.5, and matches the payment below, 50 less 8 of
        // change. Lines added by a test do not change it.
        Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, DATASAIDA, HORASAIDA, CODOPER, "
             "NOP, TIPOPEDIDO, CODPEDIDO, TOTALNF, BASEICM, TOTALICM, DESCONTOVLR) VALUES ('01', '00000123', '01', "
             "'000000', '" + hoje + "', '" + hoje + "', '" + plat::FormatDateTime("hh:nn:ss", agora) +
             "', '001', '5102', '56', '1000123', 42, 20, 3.6, 0)");
        Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '56', '1000123', "
             "'000000')");
        Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, VLRDINHEIRO, VLRTROCO) VALUES ('01', "
             "'56', '1000123', '000000', 50, 8)");
        // Class 1 is the one Produto gives its products, so this row supplies their NCM.
        Exec("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '73181500')");
        Produto("P1", "PARAFUSO INOX", "P");
        Produto("P2", "PORCA SEXTAVADA", "P");
        // Item stores zero ICMS base and value, so the update of item 1 has to come after it.
        Item(1, "P1", 2, 10, "000", "01");
        Item(2, "P2", 4, 5.5, "000", "01");
        // The header's ICMS is the first item's: 18% of its 20.00.
        Exec("UPDATE NFSAIDI SET VLRBASEICMS = 20, VLRICMS = 3.6 WHERE ID_ITEM = 1");
        TSessao::getInstancia().setFilialLogada("01");
        // Repeats values of the PARANFCE row, because the builder is handed this object directly.
        // DiretorioXML must stay equal to pasta, where Gerar looks for the file.
        config.CodEmpresa = "01";
        config.DiretorioXML = pasta.string();
        config.TipoAmbiente = "2";
        config.UFWS = "SP";
        config.VersaoLayout = "4.00";
        config.VersaoProcesso = "1.0";
        config.VersaoEnviLote = "4.00";
        config.EnvioSincrono = true;
        // The builder reads the online switch; the issuing run sets it from the probe.
        OnLineServidor = true;
        nfelog::Reinicia();
    }
    // Runs before the members are destroyed, so the singletons let go of the connection while it
    // still exists. The error code overload keeps a failed removal of the folder from throwing.
    void TearDown() override {
        OnLineServidor = false;
        nfelog::Reinicia();
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::ResetInstance();
        std::error_code ec;
        fs::remove_all(pasta, ec);
    }
    // Uses the same connection the builder receives, so changes are visible to the next Gerar.
    void Exec(const std::string& sql) { cn->ExecuteDirect(sql); }
    // The arguments are pasted into the SQL, so an apostrophe in one would end the literal early.
    void Produto(const std::string& cod, const std::string& descricao, const std::string& tipo) {
        Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE) VALUES ('" + cod +
             "', '" + descricao + "', '" + tipo + "', 'UN', '1', '0')");
    }
    void Item(int id, const std::string& cod, double qtde, double preco, const std::string& codTribut,
              const std::string& cstPis) {
        // The separators are given explicitly because a decimal comma would split one number into
        // two SQL values. For 4 at 5.5 the row gets quantity 4, price 5.5 and total 22.00. The
        // cstPis argument fills both the PIS and the COFINS code.
        const std::string total = plat::FormatFloat("0.00", qtde * preco, plat::FormatSettings{'.', ',', '/', ':'});
        Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, "
             "TOTPRODUTO, CODTRIBUT, ALIQICM, VLRBASEICMS, VLRICMS, BASEICM, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, "
             "ALIQPIS, VLRPIS, BASEPIS, CSTCOFINS, ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', '00000123', '01', '" +
             cod + "', " + std::to_string(id) + ", '0000', " + plat::FormatFloat("0.####", qtde, plat::FormatSettings{'.', ',', '/', ':'}) +
             ", " + plat::FormatFloat("0.####", preco, plat::FormatSettings{'.', ',', '/', ':'}) + ", " + total +
             ", '" + codTribut + "', 18, 0, 0, 100, '5102', 'UN', 0, '" + cstPis + "', 0, 0, 0, '" + cstPis +
             "', 0, 0, 0)");
    }

    // Builds the note; the saved text or the error.
    std::string Gerar(std::string* erroSaida = nullptr, std::string* chaveSaida = nullptr) {
        plat::db::Query cab(*cn);
        std::string chave, erro;
        NC::FGerarXML(*cn, cab, erro, chave, "1", "00000123", config);
        // The error is passed out before the early return, so a caller can tell a message from
        // XML.
        if (erroSaida) *erroSaida = erro;
        if (chaveSaida) *chaveSaida = chave;
        if (!erro.empty()) return erro;
        // The name is fixed to number 00000123 and series 01; a test that changes either cannot
        // read its note through here.
        return plat::ReadFileBytes((pasta / "XML_NFCE00000123_01.XML").string());
    }
    static std::string Tag(const std::string& xml, const std::string& tag, std::size_t de = 0) {
        const auto a = xml.find("<" + tag + ">", de);
        if (a == std::string::npos) return "<none>";
        const auto b = xml.find("</" + tag + ">", a);
        return xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
    }
    // Also accepts a space after the name, so elements with attributes count, while a longer name
    // with the same beginning does not.
    static bool Tem(const std::string& xml, const std::string& tag) {
        return xml.find("<" + tag + ">") != std::string::npos || xml.find("<" + tag + " ") != std::string::npos;
    }
    // The det of item n.
    static std::string Det(const std::string& xml, int n) {
        const auto a = xml.find("<det nItem=\"" + std::to_string(n) + "\">");
        if (a == std::string::npos) return "";
        return xml.substr(a, xml.find("</det>", a) - a);
    }
    static std::string DiretorioSchemas() { return MV_NFE_SCHEMA_DIR; }
    // Needs the folder made by SetUp. Overwriting lets a test call it more than once.
    void CopiaSchemas() {
        for (const auto& e : fs::directory_iterator(DiretorioSchemas()))
            if (e.path().extension() == ".xsd") fs::copy_file(e.path(), xsd / e.path().filename(), fs::copy_options::overwrite_existing);
    }
};
