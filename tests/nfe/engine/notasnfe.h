/*
 * Gives the builder tests a complete invoice in a database of their own, runs the builder on it
 * and hands back the saved XML for inspection. SetUp inserts the base rows and points the
 * connection, parameter and session singletons at them; TearDown undoes that. A test then calls a
 * scenario method or its own Exec statements, and Gerar last, because the builder reads the tables
 * when it is called. Tag, Tem and Conta look into the resulting text, while Valida checks it
 * against the schema and ValidoSemAssinatura judges that result.
 */
#pragma once
// The shared set of invoices the NF-e builder tests start from: a branch in SP, a contributor
// customer in RJ and the normal sale 00001234 series 1 of order 51/00000077. Each scenario
// method turns that invoice into another kind (Simples issuer, export, import, sales and
// purchase returns, complement, reversal, ICMS-ST restitution, ICMS credit note); the item and
// closing groups add their rows on top.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/conexao.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/xml/schema.h"
#include "records/sessao.h"
#include "support/testdb.h"

namespace fs = std::filesystem;
using G = TClassGerarXmlNfe;

// How many times the text occurs in the XML.
inline int Conta(const std::string& xml, const std::string& trecho) {
    int n = 0;
    // The search goes on one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (auto p = xml.find(trecho); p != std::string::npos; p = xml.find(trecho, p + 1)) ++n;
    return n;
}

class NotasNFe : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    // Must stay below db: members are destroyed in reverse order, and the connection has to close
    // before its database is removed.
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    // The running test's name is available here because the fixture is constructed for each test.
    // Together with the process id it gives every test a folder of its own.
    fs::path pasta = fs::temp_directory_path() / ("nfecab_" + std::to_string(::getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TConfiguracaoNFe config;
    std::vector<std::string> log;

    void SetUp() override {
        fs::create_directories(pasta);
        TConexao::getInstancia().setConexao(cn.get());
        // Drops the parameters an earlier test may have left before creating them again on this
        // test's connection.
        TParametrosBO::ResetInstance();
        TParametrosBO::getInstancia(cn.get());
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('1', 'SAO PAULO', 'SP', '3550308')");
        Exec("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES ('2', 'RIO DE JANEIRO', 'RJ', "
             "'3304557')");
        // The state SP here against RJ on the customer is what makes the sale interstate, in line
        // with CFOP 6102. CODCIDADE refers to the two cities above.
        Exec("INSERT INTO FILIAIS (CODEMPRESA, RAZAOSOCIAL, CGC, INSCEST, ENDERECO, NUMERO, BAIRRO, CODCIDADE, "
             "ESTADO, CEP, TELEFONE, REGIMETRIBUTARIO, SERIESINTEGRA) VALUES ('01', 'LOJA MODELO LTDA', "
             "'12345678000195', '111222333444', 'RUA DAS FLORES', '100', 'CENTRO', '1', 'SP', '01001-000', "
             "'(011) 3333-4444', 'R', '1')");
        Exec("INSERT INTO PARANFE (CODEMPRESA, VERSAOLAYOUT, TIPOAMBIENTE, ORDENARITENSPOR, DANFEPAISAGEM, "
             "CODREGTRIBUT) VALUES ('01', '4.00', 2, '0', 'N', '3')");
        Exec("INSERT INTO CLIENTE (CODCLIENTE, NOME, CGCCPF, PESSOA_FJ, ENDERECO, BAIRRO, CODCIDADE, ESTADO, CEP, "
             "INSCEST, TIPOCLIENTE, CONTRIBUINTEICMS, FONE) VALUES ('000001', 'CLIENTE EXEMPLO SA', "
             "'98765432000110', 'J', 'AV ATLANTICA', 'COPACABANA', '2', 'RJ', '22010-000', '12345678', '1', 1, "
             "'21 2222-3333')");
        Exec("INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES ('000001', 'AV ATLANTICA', '500')");
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('001', 'VENDA', 'V')");
        // TIPOPEDIDO and CODPEDIDO tie the invoice to order 51/00000077; several scenarios add
        // rows to that order and not to the invoice.
        Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO, HORAEMISSAO, CODOPER, NOP, "
             "NOP2, TIPOPEDIDO, CODPEDIDO, TOTALNF) VALUES ('01', '00001234', '1', '000001', '2024-01-10', "
             "'10:30:00', '001', '6102', '', '51', '00000077', 100)");
        Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE) VALUES ('01', '51', '00000077', "
             "'000001')");
        // One goods item on the sale: 2 x 50.00, CST 000 at 18%, PIS and COFINS at their rates.
        Exec("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES ('1', '73181500')");
        // CODCLASFIS leads to the row above, which is where the product's NCM comes from.
        Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE, "
             "ENVIARGTIN) VALUES ('P1', 'PARAFUSO INOX', '7891000000014', 'P', 'UN', '1', '0', 1)");
        // The amounts agree with each other: 2 x 50 = 100 of base, 18% gives 18, 1.65% gives 1.65
        // and 7.6% gives 7.60. The values are stored, so a test that changes quantity or price
        // must update bases and taxes as well.
        Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, "
             "CODTRIBUT, ALIQICM, VLRBASEICMS, VLRICMS, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, "
             "BASEPIS, CSTCOFINS, ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', '00001234', '1', 'P1', 1, '0000', 2, "
             "50, '000', 18, 100, 18, '6102', 'UN', 0, '01', 1.65, 1.65, 100, '01', 7.6, 7.6, 100)");
        TSessao::getInstancia().setFilialLogada("01");
        // The builder gets its settings through this object; environment and layout repeat those
        // of the PARANFE row above and should change with it.
        config.TipoAmbiente = "2";
        config.VersaoAplicacao = "1.0";
        config.VersaoLayout = "4.00";
        config.DiretorioXML = pasta.string();
        // Capturing this is fine because config is a member and cannot outlive the fixture. A test
        // can read in log what the builder reported.
        config.Log = [this](const std::string& l) { log.push_back(l); };
    }
    void TearDown() override {
        // The singletons are reset here, before the members are destroyed, because they were given
        // a raw pointer to cn.
        TSessao::ResetInstance();
        TParametrosBO::ResetInstance();
        TConexao::ResetInstance();
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(pasta, ec);
    }
    void Exec(const std::string& sql) { cn->ExecuteDirect(sql); }

    // Builds invoice 00001234 and answers the saved document's text (UTF-8), or the error.
    std::string Gerar(const std::string& tpEmis = "1", std::string* erroSaida = nullptr,
                      std::string* chaveSaida = nullptr) {
        plat::db::Query cab(*cn);
        std::string chave, erro;
        // Receives the key and the error through chave and erro; an empty erro means the document
        // was saved in pasta.
        G::FGerarXML(*cn, cab, config, "01", "00001234", "1", tpEmis, pasta.string(), chave, false, erro);
        if (erroSaida) *erroSaida = erro;
        if (chaveSaida) *chaveSaida = chave;
        // Returns the error in place of the XML, so a failed comparison in a test shows the
        // builder's own message.
        if (!erro.empty()) return erro;
        // The file name holds the invoice number, so a scenario may change anything on the invoice
        // except 00001234.
        return plat::ReadFileBytes((pasta / "XML_NFE00001234.XML").string());
    }
    static std::string Tag(const std::string& xml, const std::string& tag) {
        const auto a = xml.find("<" + tag + ">");
        if (a == std::string::npos) return "<none>";
        const auto b = xml.find("</" + tag + ">", a);
        return xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
    }
    static bool Tem(const std::string& xml, const std::string& tag) {
        return xml.find("<" + tag + ">") != std::string::npos || xml.find("<" + tag + "/>") != std::string::npos;
    }
    // The first complaint of the official NF-e 4.00 schema about the document.
    static plat::xml::SchemaCheck Valida(const std::string& xml) {
        // The schema folder is a macro supplied by the build.
        const std::string dir = MV_NFE_SCHEMA_DIR;
        auto esquema = plat::xml::SchemaSet::Load(
            kNamespaceNFe, {dir + "/nfe_v4.00.xsd", dir + "/leiauteNFe_v4.00.xsd", dir + "/tiposBasico_v4.00.xsd",
                            dir + "/DFeTiposBasicos_v1.00.xsd", dir + "/xmldsig-core-schema_v1.01.xsd"});
        return esquema->ValidateText(xml);
    }

    // The unsigned document is accepted up to its end: the only complaint is the signature the
    // signer adds later.
    static bool ValidoSemAssinatura(const plat::xml::SchemaCheck& r) {
        // The text is compared whole, so any other complaint counts as a failure. This one is
        // raised at the end of NFe, once infNFe has been gone through.
        return r.valid || r.reason == "Element '{http://www.portalfiscal.inf.br/nfe}NFe': Missing child element(s). "
                                      "Expected is one of ( {http://www.portalfiscal.inf.br/nfe}infNFeSupl, "
                                      "{http://www.w3.org/2000/09/xmldsig#}Signature ).";
    }

public:
    // ---- scenarios of invoice 00001234

    void EmitenteSimples() {
        // Neither UPDATE has a WHERE: they change every branch and item present at the time. Items
        // added afterwards need their own CODCSOSN.
        Exec("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S'");
        Exec("UPDATE NFSAIDI SET CODCSOSN = '0102'");
    }
    void Exportacao() {
        // Alters operation 001 itself and adds no new one. The customer keeps its RJ address; the
        // foreign document and the country are what mark it as a buyer abroad.
        Exec("UPDATE CDOPERC SET OPERACAOEXPORTACAO = '1' WHERE CODOPER = '001'");
        Exec("UPDATE NFSAIDC SET NOP = '7101' WHERE NUMNF = '00001234'");
        Exec("UPDATE CLIENTE SET DOCUMENTOESTRANGEIRO = 'P123456', CODPAIS = '0639' WHERE CODCLIENTE = '000001'");
        Exec("INSERT INTO PAISES (CODPAIS, NOMEPAIS) VALUES ('0639', 'ARGENTINA')");
        // Importacao and Complemento also insert a COMPLNFE row for this same invoice, so use just
        // one of the three in a test.
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, UFLOCEMBARQUE, NOMELOCEMBARQUE, NOMELOCDESPACHO) "
             "VALUES ('01', '00001234', '1', 'SP', 'PORTO DE SANTOS', 'SANTOS')");
    }
    void Importacao() {
        // A new operation of type 'A', an entry, replaces the sale; DEVVENDA 'N' keeps it from
        // being taken for a sales return.
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA) VALUES ('030', 'IMPORTACAO', 'A', 'N')");
        Exec("UPDATE NFSAIDC SET CODOPER = '030', NOP = '3102' WHERE NUMNF = '00001234'");
        Exec("UPDATE CLIENTE SET DOCUMENTOESTRANGEIRO = 'EXP-1' WHERE CODCLIENTE = '000001'");
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, NRODOCIMP, VIATRANSP, DTREGDI, DTDESEMBARACO, "
             "NOMELOCEMBARQUE, UFLOCEMBARQUE) VALUES ('01', '00001234', '1', 'DI-1', 1, '2024-01-05', '2024-01-08', "
             "'PORTO DE SANTOS', 'SP')");
        // Import figures of item P1: the duty of 10 is 10% of its base of 100, with expenses, IOF
        // and AFRMM apart.
        Exec("INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, VLRII, CODFABRIC, VLRBCII, VLRDESPADU, VLRIOF, "
             "AFRMMITEM) VALUES ('01', '00001234', '1', 'P1', 10, 'FAB01', 100, 5, 1, 2.5)");
    }
    void DevolucaoVenda() {
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA) VALUES ('040', 'DEVOLUCAO', 'A', 'S')");
        Exec("UPDATE NFSAIDC SET CODOPER = '040', NOP = '1202' WHERE NUMNF = '00001234'");
        // The path to the original starts at the order: this row names document 00000900 series 1
        // of type 'NF', whose header and access key are in the two rows below.
        Exec("INSERT INTO PEDIDOIDEVOLUCAO (CODEMPRESA, CODPROD, CODGRADE, TIPOPEDIDO, CODPEDIDO, DOCTOORIGEM, "
             "COMPDOCTOORIGEM, TIPODOCTOORIGEM) VALUES ('01', 'P1', '0', '51', '00000077', '00000900', '1', 'NF')");
        Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, DT_EMISSAO) VALUES ('01', '00000900', '1', "
             "'000001', '2023-12-01')");
        // The key agrees with the original invoice: state 35, month 2312, the branch's CNPJ, model
        // 55, series 001 and number 000000900.
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO) VALUES ('01', '00000900', '1', "
             "'35231212345678000195550010000009001000000011')");
    }
    void DevolucaoCompra() {
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVCMP) VALUES ('050', 'DEV COMPRA', 'B', 'S')");
        Exec("UPDATE NFSAIDC SET CODOPER = '050', NOP = '6202' WHERE NUMNF = '00001234'");
        // The order carries the operation too, so both it and the invoice are moved to 050.
        Exec("UPDATE PEDIDOC SET CODOPER = '050' WHERE CODPEDIDO = '00000077'");
        // The customer is linked to a supplier with the same CNPJ, because the original is a
        // purchase and is stored under CODFORNEC.
        Exec("UPDATE CLIENTE SET CODFORNEC = 'F00001' WHERE CODCLIENTE = '000001'");
        Exec("INSERT INTO FORNECE (CODFORNEC, NOME, ESTADO, CGCCPF, PESSOA_FJ) VALUES ('F00001', 'FORNECEDOR', 'RJ', "
             "'98765432000110', 'J')");
        // The supplier's invoice is an old model 01 one with no access key, so model, series,
        // number and date have to identify it. The order row below points to it with type 'NE'.
        Exec("INSERT INTO NFENTRC (CODEMPRESA, CODFORNEC, NUMERONF, NUMERONFORIGINAL, SERIE, MODELO, DT_EMISSAO) "
             "VALUES ('01', 'F00001', '00000555', '000555', '001', '01', '2023-11-20')");
        Exec("INSERT INTO PEDIDOIDEVOLUCAO (CODEMPRESA, CODPROD, CODGRADE, TIPOPEDIDO, CODPEDIDO, DOCTOORIGEM, "
             "TIPODOCTOORIGEM) VALUES ('01', 'P1', '0', '51', '00000077', '00000555', 'NE')");
    }
    void Complemento() {
        Exec("UPDATE NFSAIDC SET NOP = '6102' WHERE NUMNF = '00001234'");
        // Two rows play different parts: this one names the original invoice, and the next, under
        // the original's own number, holds its key.
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, NUMNFORIGCOMPL, SERIENFORIGEM) VALUES ('01', "
             "'00001234', '1', '00000900', '1')");
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO) VALUES ('01', '00000900', '1', "
             "'35231212345678000195550010000009001000000011')");
        Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CFOP) VALUES ('01', '00000900', '1', "
             "'P1', 1, '6102')");
    }
    void Estorno() {
        // The reversal is told by this row alone. It carries the key itself, so invoice 00000900
        // needs no rows of its own.
        Exec("INSERT INTO PEDIDOESTORNO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, NUMNF, SERIE, CHAVEACESSO) VALUES ('01', "
             "'51', '00000077', '00000900', '1', '35231212345678000195550010000009001000000011')");
    }
    void Restituicao() {
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NFAJUSTEICMSST) VALUES ('060', "
             "'RESTITUICAO ICMS ST', 'V', 7)");
        Exec("UPDATE NFSAIDC SET CODOPER = '060', NOP = '5603' WHERE NUMNF = '00001234'");
        Exec("INSERT INTO RESTITUICAOICMSSTDEV (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CHAVENFEDEVOLUCAO) VALUES (1, "
             "'01', '51', '00000077', '35231212345678000195550010000009001000000011')");
        // A second return with the same key as the first, so a builder that listed every row would
        // refer to the same document twice.
        Exec("INSERT INTO RESTITUICAOICMSSTDEV (ID, CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CHAVENFEDEVOLUCAO) VALUES (2, "
             "'01', '51', '00000077', '35231212345678000195550010000009001000000011')");
        // Hangs on return 1; return 2 has no entry invoice. This key is the other party's: state
        // 33, month 2311 and the customer's CNPJ.
        Exec("INSERT INTO RESTITUICAOICMSSTENTDEV (ID, IDRESTITUICAOICMSSTDEV, CHAVENFEENTRADA) VALUES (1, 1, "
             "'33231198765432000110550010000005551000000010')");
    }
    void NotaCredito() {
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NOTACREDITOICMS) VALUES ('070', 'CREDITO ICMS', "
             "'V', 1)");
        Exec("UPDATE NFSAIDC SET CODOPER = '070', NOP = '5949' WHERE NUMNF = '00001234'");
        // The credit amount comes from this table, while the item and totals of the base sale stay
        // as they were.
        Exec("INSERT INTO NFSAIDC_CREDITO_ICMS (CODEMPRESA, NUMNF, SERIE, DESCRICAO, VALOR_CREDITO_ICMS) VALUES "
             "('01', '00001234', '1', 'CREDITO DE ICMS', 12.5)");
    }
};

