// The det groups of the NF-e on the shared invoices: the fixture set (compared with golden files
// and read by the official schema up to the closing groups), then the rules one at a time.
#include <cstdlib>

#include <libxml/tree.h>

#include "core/funcoes.h"
#include "core/vlrextenso.h"
#include "nfe/engine/gerarxmlnfe_itens.h"
#include "nfe/engine/unidadebo.h"
#include "notasnfe.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "pos-records/tax/impostobo.h"

namespace {

// Everything from the first det to the end of the last one.
std::string Dets(const std::string& xml) {
    // The trailing space in "<det " keeps longer tag names such as detPag from matching, and 6 is
    // the length of "</det>". The cut therefore runs from the first item to the last one, whatever
    // stands between them. An XML without items gives an empty string, which shows up as a failed
    // comparison rather than an exception.
    const auto a = xml.find("<det ");
    const auto b = xml.rfind("</det>");
    if (a == std::string::npos || b == std::string::npos) return {};
    return xml.substr(a, b + 6 - a);
}

} // namespace

// Fixture for the item tests: it adds two states and a set of scenario methods to the invoice
// prepared by NotasNFe. Scenarios only write rows; the XML is built later by Gerar. They are
// public because the golden-file test, whose body belongs to a derived class, takes their
// addresses as &ItensNFe::Name, and C++ refuses that for protected members.
class ItensNFe : public NotasNFe {
protected:
    // The base set-up has to run first, since the inserts below need its connection. The two
    // ResetInstance calls stand here as well as in TearDown, so both objects are reset on either
    // side of a scenario. That matters because some tests swap the database halfway and call this
    // pair by hand.
    void SetUp() override {
        NotasNFe::SetUp();
        TUnidadeBO::ResetInstance();
        TImpostoBO::ResetInstance();
        Exec("INSERT INTO ESTADOS (ESTADO, NOME, ALIQICM) VALUES ('SP', 'SAO PAULO', 18)");
        Exec("INSERT INTO ESTADOS (ESTADO, NOME, ALIQICM) VALUES ('RJ', 'RIO DE JANEIRO', 20)");
    }
    void TearDown() override {
        TUnidadeBO::ResetInstance();
        TImpostoBO::ResetInstance();
        NotasNFe::TearDown();
    }
    // The argument is pasted into the SET clause as raw SQL, so text values need their own quotes.
    // Each row of product P1 is changed, and nothing happens, without an error, once P1 has been
    // deleted or renamed, as Servico does when it replaces the items.
    void Item(const std::string& colunas) { Exec("UPDATE NFSAIDI SET " + colunas + " WHERE CODPROD = 'P1'"); }
    // Turns the sale into one inside SP to a customer who is no ICMS taxpayer. The operation code
    // is written on both the header and the item, and the two have to be kept in step. Scenarios
    // with a code of their own call this first and overwrite 5102 afterwards.
    void ClienteNoEstado() {
        Exec("UPDATE CLIENTE SET ESTADO = 'SP', CODCIDADE = '1', CONTRIBUINTEICMS = 0, TIPOCLIENTE = '0', INSCEST = "
             "'' WHERE CODCLIENTE = '000001'");
        Exec("UPDATE NFSAIDC SET NOP = '5102'");
        Item("CFOP = '5102'");
    }
    // The last entry of the product: 120 of base, 9.60 of ST and 12 of own ICMS for 10 units.
    void UltimaEntrada() {
        Exec("INSERT INTO NFENTRC (CODEMPRESA, CODFORNEC, NUMERONF, NUMERONFORIGINAL, SERIE, MODELO, DT_EMISSAO, "
             "DT_ENTRADA) VALUES ('01', 'F00009', '00000777', '777', '1', '55', '2023-12-01', '2023-12-02')");
        // Per unit this is 12 of base, 0.96 of ST and 1.20 of own ICMS. An invoice selling 3 units
        // is expected to report 36.00, 2.88 and 3.60, so changing the quantity or the values here
        // changes the figures in the ST tests.
        Exec("INSERT INTO NFENTRI (CODEMPRESA, CODFORNEC, NUMERONF, CODPROD, CODGRADE, ID_ITEM, QUANTIDADE, "
             "QTDUNIDSAIDA, BASESTVALOR, VALORSUBSTRIB, VLRICMS) VALUES ('01', 'F00009', '00000777', 'P1', '0000', 1, "
             "10, 10, 120, 9.60, 12)");
    }

public:
    // ---- the fixture set of the items (golden det files)

    void Combustivel() {
        // Must come before the updates below: it writes 5102 on header and item, which would wipe
        // out the fuel code 5656.
        ClienteNoEstado();
        Exec("INSERT INTO PRODUTOANP (CODPRODANP, DESCRICAO, ANPMONOFASICO) VALUES ('320102001', "
             "'GASOLINA C COMUM', 0)");
        // The product's own description differs on purpose from the one in PRODUTOANP, so a test
        // can tell which of the two reaches descANP.
        Exec("UPDATE PRODUTO SET CODPRODANP = '320102001', SUBSTRIB = 'S', UNIDADESAIDA = 'L', DESCRICAO = "
             "'GASOLINA COMUM', REFERENCIA = 'GC' WHERE CODPROD = 'P1'");
        Exec("UPDATE NFSAIDC SET NOP = '5656'");
        // Own ICMS is zeroed because the tax was already withheld on entry; the amounts come from
        // the entry recorded by UltimaEntrada, scaled to these 3 units.
        Item("CFOP = '5656', CODTRIBUT = '060', UNIDADESAIDA = 'L', QUANTIDADE = 3, PRECOUNIT = 6, VLRBASEICMS = 0, "
             "VLRICMS = 0, ALIQICM = 0, CSTPIS = '04', CSTCOFINS = '04', VLRPIS = 0, VLRCOFINS = 0");
        UltimaEntrada();
    }
    void Medicamento() {
        Exec("UPDATE PRODUTO SET CODREGISTROANVISA = '1234567890123', DESCRICAO = 'DIPIRONA 500MG', CONTROLELOTE = "
             "'S' WHERE CODPROD = 'P1'");
        Exec("INSERT INTO PRODUTODETALHE (CODPROD, PRECOMAXVENDA) VALUES ('P1', 12.5)");
        // The quantity of 5 equals the two batches below, 2 of L1 and 3 of L2. The amounts follow
        // from it: 5 x 10 = 50 of base, and 18% of that is the 9 of ICMS.
        Item("QUANTIDADE = 5, PRECOUNIT = 10, VLRBASEICMS = 50, VLRICMS = 9, BASEPIS = 50, BASECOFINS = 50, "
             "VLRPIS = 0.82, VLRCOFINS = 3.8");
        Exec("INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE, "
             "DT_FABRICACAO, DT_VALIDADE) VALUES ('01', '51', '00000077', 'P1', 'L1', 1, 2, '2023-06-01', "
             "'2025-06-01')");
        // L2 is written off without dates, unlike L1. Its manufacture and expiry dates have to be
        // found in the LOTES row of the entry inserted next, which covers the second way of dating
        // a batch.
        Exec("INSERT INTO LOTEMOVBAIXA (CODEMPRESA, TIPOMOV, DOCUMENTO, CODPROD, CODLOTE, ID_ITEM, QUANTIDADE) VALUES "
             "('01', '51', '00000077', 'P1', 'L2', 1, 3)");
        Exec("INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, DT_FABRICACAO, "
             "DT_VALIDADE) VALUES ('01', 'NE', 'F00009', '00000777', 'P1', 'L2', '2023-07-01', '2025-07-01')");
    }
    // Uses the same CST 060 and the same last entry as the fuel scenario but keeps CFOP 5102, so
    // the item ends in the ICMS60 group instead of ICMSST. The parameter inserted here goes with
    // the vICMSSubstituto element the test expects.
    void SubstituicaoRetida() {
        ClienteNoEstado();
        Exec("UPDATE PRODUTO SET SUBSTRIB = 'S' WHERE CODPROD = 'P1'");
        Item("CODTRIBUT = '060', QUANTIDADE = 3, PRECOUNIT = 10, VLRBASEICMS = 0, VLRICMS = 0, ALIQICM = 0, "
             "BASEPIS = 30, VLRPIS = 0.49, BASECOFINS = 30, VLRCOFINS = 2.28");
        Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', "
             "'ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE', 'I', 1)");
        UltimaEntrada();
    }
    void Servico() {
        ClienteNoEstado();
        Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, TIPOPROD, UNIDADESAIDA, GRADE) VALUES ('S1', "
             "'INSTALACAO', 'S1', 'S', 'UN', '0')");
        // The goods item must go, otherwise the invoice would mix P1 with the service. From here
        // on Item() has no row to change.
        Exec("DELETE FROM NFSAIDI");
        Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, CFOP, "
             "UNIDADESAIDA, TOTDESCITEM, ALIQISS, VALORISS, CSTPIS, CSTCOFINS) VALUES ('01', '00001234', '1', 'S1', 1, "
             "'0000', 1, 100, '5933', 'UN', 0, 5, 5, '07', '07')");
        // This row and the next share CODMUNICIPIO and CODATIVIDADE; through that pair product S1
        // leads to list code 1.07. Changing one side alone breaks the link.
        Exec("INSERT INTO SERVICO_CODATIVIDADE (CODPROD, CODMUNICIPIO, CODATIVIDADE) VALUES ('S1', '3550308', 'A1')");
        Exec("INSERT INTO LISTASERVICOSNFSE (CODMUNICIPIO, CODATIVIDADE, CODIGOLISTASERVICO) VALUES ('3550308', 'A1', "
             "'1.07')");
        Exec("UPDATE FILIAIS SET INDEXIGIBILIDADEISS = '1', INDINCENTIVOFISCAL = '2'");
        Exec("UPDATE NFSAIDC SET VALORISSRETIDO = 5, NOP = '5933'");
    }
    // Starts from the import prepared by Importacao and adds IPI of 5% on a base of 100, which
    // makes 5. The item update comes last so that its CFOP and tax code are the ones that count.
    void ImportacaoComAdicao() {
        Importacao();
        Item("CFOP = '3102', CODTRIBUT = '100', ALIQIPI = 5, VLRBASEIPI = 100, VALORIPI = 5");
    }
    // A sale closed with a carrier, two instalments, cash and a credit card, and additional text.
    void Fechamento() {
        Exec("UPDATE NFSAIDC SET TIPOFRETE = '2', CODTRANSPT = 'T1', DADOSADIC = 'ENTREGAR NA DOCA 3', "
             "TOTALFCP = 1.5 WHERE NUMNF = '00001234'");
        Exec("INSERT INTO TRANSPT (CODTRANSPT, NOME, CGCCPF, INSCEST, ENDERECO, NUMERO, BAIRRO, CODCIDADE, ESTADO) "
             "VALUES ('T1', 'TRANSPORTES RAPIDOS LTDA', '11222333000181', '111.222.333.444', 'AV BRASIL', '900', "
             "'CENTRO', '1', 'SP')");
        Exec("INSERT INTO TRANSPNF (CODEMPRESA, NUMNF, SERIE, QTDVOLUMES, ESPECIE, PESOLIQ, PESOBRUTO) VALUES ('01', "
             "'00001234', '1', 2, 'CAIXA', 12.5, 13)");
        // NUMDOCORIG is the order type 51 followed by the order number 00000077, the same pair
        // that keys the closing rows below. The two instalments of 20 add up to the 40 in
        // VLRRECEBER.
        Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, DT_EMISSAO, DT_VENCIMENTO, "
             "VALORDOCTO) VALUES ('01', '77-1', '000001', '5100000077', '2024-01-10', '2024-02-10', 20)");
        Exec("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NUMDOCORIG, DT_EMISSAO, DT_VENCIMENTO, "
             "VALORDOCTO) VALUES ('01', '77-2', '000001', '5100000077', '2024-01-10', '2024-03-10', 20)");
        Exec("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, PRAZO1, PRAZO2) VALUES ('002', '30/60', 30, 60)");
        Exec("INSERT INTO CARTCON (CODIGO, TIPO, NOME, MODELOCARTAO, TIPOCONVENIO, TIPOBANDEIRA) VALUES ('C1', '1', "
             "'CREDITO', 1, 1, '02')");
        // The parts have to agree with the neighbouring rows: the card amount of 15 is repeated in
        // CONVENCEFAT with its authorization, and the 40 still to be received is covered by the
        // two DOCUREC rows.
        Exec("INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODCLIENTE, DT_MOVIMENTO, VLRDINHEIRO, "
             "VLRTROCO, VLRCARTAO, VLRRECEBER, CODPRAZO) VALUES ('01', '51', '00000077', '000001', '2024-01-10', 30, "
             "5, 15, 40, '002')");
        Exec("INSERT INTO CONVENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VALOR, CODAUTORIZACAO) VALUES "
             "('01', '51', '00000077', 'C1', 15, '000123')");
    }
    void Veiculo() {
        Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO) VALUES ('080', 'VENDA DE VEICULO', '2')");
        Exec("UPDATE NFSAIDC SET CODOPER = '080'");
        Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('EMITENFVEICULO', 'I', 1)");
        // The value is a list separated by semicolons. The product is put into group VEI just
        // below, the first entry, so it counts as a vehicle.
        Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('EMITENFVEICULOGRUPO', 'S', 'VEI;MOT')");
        Exec("UPDATE PRODUTO SET CODGRUPO = 'VEI', DESCRICAO = 'AUTOMOVEL SEDAN 1.0' WHERE CODPROD = 'P1'");
        // One unit, because the order holds a single chassis row for this item; the price of 100
        // keeps the line at 100.
        Item("QUANTIDADE = 1, PRECOUNIT = 100");
        Exec("INSERT INTO PEDIDOIVEICULO (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, CODGRADE, ID_ITEM, TIPOOPERACAO, "
             "CHASSI, CODIGOCOR, DESCRICAOCOR, PESOLIQUIDO, PESOBRUTO, SERIE, COMBUSTIVEL, NUMEROMOTOR, "
             "CAPACIDADEMAXTRACAO, ANOMODELOFABRICACAO, ANOFABRICACAO, TIPOPINTURA, TIPOVEICULO, ESPECIEVEICULO, "
             "CONDICAOVIN, CONDICAOVEICULO, CODIGOMARCAMODELO, CODIGOCORDENATRAN, RESTRICAO, INFADPROD) VALUES ('01', "
             "'51', '00000077', 'P1', '0000', 1, '1', '9BWZZZ377VT004251', '0001', 'PRATA', 950, 1000, 'A1', '16', "
             "'MOTOR123', 1.5, '2024', '2023', 'M', '06', '1', 'N', '1', '012345', '07', '0', 'REVISAO EM 10000 KM')");
    }
};

TEST_F(ItensNFe, FixtureSetMatchesGoldenFilesAndTheSchema) {
    struct Caso {
        const char* nome;
        void (ItensNFe::*cenario)();
    };
    // The name picks the golden files, det_<name>.xml and xml_nfe_<name>.xml, so renaming an entry
    // means renaming both. A null scenario stands for the invoice exactly as SetUp leaves it.
    const std::vector<Caso> casos = {
        {"venda", nullptr},
        {"combustivel", &ItensNFe::Combustivel},
        {"medicamento", &ItensNFe::Medicamento},
        {"st_retido", &ItensNFe::SubstituicaoRetida},
        {"servico", &ItensNFe::Servico},
        {"importacao", &ItensNFe::ImportacaoComAdicao},
        {"veiculo", &ItensNFe::Veiculo},
        {"fechamento", &ItensNFe::Fechamento},
    };
    // With the variable set, each file is written just before it is read back, so the comparisons
    // pass by construction and only the error check and the schema check still test anything. Look
    // over the differences in the rewritten files before keeping them.
    const bool atualiza = std::getenv("MV_ATUALIZA_GOLDEN") != nullptr;
    // The access key's random code is fixed, so the whole document can be compared.
    class SorteioFixo : public plat::RandomSource {
    public:
        void Fill(unsigned char* out, size_t n) override {
            // Lays the number 4711 out with the most significant byte first: a request for 4 bytes
            // gets 00 00 12 67 in hexadecimal.
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(4711ull >> (8 * (n - 1 - i)));
        }
    };
    // Declared outside the loop so that the fixed source stays in force for all eight scenarios.
    plat::ScopedRandomSource sorteio(std::make_unique<SorteioFixo>());
    for (const Caso& c : casos) {
        // Each scenario gets a database of its own. The order matters: TearDown closes the
        // previous set-up, the connection is dropped before the database it belongs to is
        // replaced, and SetUp then fills the new one. The first round undoes the framework's
        // SetUp, and the framework's final TearDown matches the last SetUp made here.
        TearDown();
        cn.reset();
        db = mvtest::TestDatabase();
        cn = db.Connect();
        SetUp();
        if (c.cenario) (this->*c.cenario)();
        std::string erro;
        const std::string xml = Gerar("1", &erro);
        // A build error ends the whole test, including the scenarios still to come, because
        // comparing an unfinished document would only add noise.
        ASSERT_EQ(erro, "") << c.nome;
        // The det files end with a line break that is not part of the XML; the files with the
        // whole document are compared without one.
        const std::string dets = Dets(xml) + "\n";
        const std::string arquivo = std::string(MV_NFE_DET_DIR) + "/det_" + c.nome + ".xml";
        if (atualiza) plat::WriteFileBytes(arquivo, dets);
        EXPECT_EQ(dets, plat::ReadFileBytes(arquivo)) << c.nome;
        // The whole document, closing groups included, equals its golden file and passes the
        // official schema.
        const std::string documento = std::string(MV_NFE_DET_DIR) + "/xml_nfe_" + c.nome + ".xml";
        if (atualiza) plat::WriteFileBytes(documento, xml);
        EXPECT_EQ(xml, plat::ReadFileBytes(documento)) << c.nome;
        const auto r = Valida(xml);
        EXPECT_TRUE(ValidoSemAssinatura(r)) << c.nome << ": " << r.reason;
    }
}

TEST_F(ItensNFe, RetainedSTOfTheLastEntry) {
    SubstituicaoRetida();
    const std::string xml = Gerar();
    // Three units of the last entry: 120 / 10 x 3 = 36.00 of base, 12 / 10 x 3 = 3.60 of own ICMS
    // and 9.60 / 10 x 3 = 2.88 of ST. The rate agrees with them, as 9.60 + 12 is 18% of 120.
    EXPECT_NE(xml.find("<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>36.00</vBCSTRet><pST>18.00</pST>"
                       "<vICMSSubstituto>3.60</vICMSSubstituto><vICMSSTRet>2.88</vICMSSTRet></ICMS60>"),
              std::string::npos)
        << xml;
}

TEST_F(ItensNFe, FuelWithSTPassedOnInsideTheState) {
    Combustivel();
    const std::string xml = Gerar();
    // The item has CST 060, which would normally lead to ICMS60; for this fuel sale the ICMSST
    // group takes its place, so one must be present and the other absent.
    EXPECT_TRUE(Tem(xml, "ICMSST")) << xml;
    EXPECT_FALSE(Tem(xml, "ICMS60"));
    // The description is the one from PRODUTOANP, GASOLINA C COMUM, and not the product's own
    // GASOLINA COMUM.
    EXPECT_NE(xml.find("<comb><cProdANP>320102001</cProdANP><descANP>GASOLINA C COMUM</descANP><UFCons>SP</UFCons>"
                       "</comb>"),
              std::string::npos)
        << xml;
}

TEST_F(ItensNFe, FuelCfopWithoutAnpCodeStops) {
    ClienteNoEstado();
    Exec("UPDATE NFSAIDC SET NOP = '5656'");
    // P1 has no CODPRODANP here, so the fuel code on the item is enough to trigger the error.
    Item("CFOP = '5656'");
    std::string erro;
    Gerar("1", &erro);
    EXPECT_NE(erro.find("O código de produto ANP não foi encontrado para o produto (P1)."), std::string::npos) << erro;
    // An invoice that stops on an error must not leave an XML file behind that could be taken for
    // a finished one.
    EXPECT_FALSE(fs::exists(pasta / "XML_NFE00001234.XML"));
}

TEST_F(ItensNFe, MissingTaxCodeStopsTheBuild) {
    // Header and item are renumbered together, because the item belongs to its invoice through
    // NUMNF. The distinct values 123 and 456 show that the message names the invoice and the
    // product in the right places.
    Exec("UPDATE NFSAIDC SET NUMNF = '123'");
    Exec("UPDATE NFSAIDI SET NUMNF = '123', CODTRIBUT = NULL, CODPROD = '456'");
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA) VALUES ('456', 'ARRUELA', 'P', 'UN')");
    plat::db::Query cab(*cn);
    std::string chave, erro;
    // Called directly, since the renumbered invoice has to be named in the arguments.
    G::FGerarXML(*cn, cab, config, "01", "123", "1", "1", pasta.string(), chave, false, erro);
    EXPECT_EQ(erro, "Falta informação do Código da Tributação na nota fiscal 123 produto 456.");
    EXPECT_FALSE(fs::exists(pasta / "XML_NFE123.XML"));
}

TEST_F(ItensNFe, IcmsGroupsByCstAndCsosn) {
    struct Caso {
        std::string colunas;
        bool simples;
        std::string trecho;
    };
    // The amounts show rounding in steps: 10.0049 goes to 10.005 and then to 10.01, where rounding
    // straight to two decimals would give 10.00; likewise 1.2345 goes to 1.235 and then 1.24. The
    // other rows check the group chosen for a code: CSOSN 203 is written under ICMSSN202, 300
    // under ICMSSN102 and CST 41 under ICMS40, with the leading 0 of the stored code apart from
    // the other digits.
    const std::vector<Caso> casos = {
        {"", false,
         "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS>"
         "<vICMS>18.00</vICMS></ICMS00>"},
        {"VLRICMS = 10.0049", false, "<vICMS>10.01</vICMS>"},
        {"VLRICMS = 1.2345", false, "<vICMS>1.24</vICMS>"},
        {"CODCSOSN = '0203'", true, "<ICMSSN202><orig>0</orig><CSOSN>203</CSOSN>"},
        {"CODCSOSN = '0300'", true, "<ICMSSN102><orig>0</orig><CSOSN>300</CSOSN></ICMSSN102>"},
        {"CODTRIBUT = '041'", false, "<ICMS40><orig>0</orig><CST>41</CST></ICMS40>"},
    };
    for (const Caso& c : casos) {
        // A new database for each row, so that neither the changed columns nor the Simples issuer
        // of one case reach the next.
        TearDown();
        cn.reset();
        db = mvtest::TestDatabase();
        cn = db.Connect();
        SetUp();
        if (c.simples) EmitenteSimples();
        if (!c.colunas.empty()) Item(c.colunas);
        std::string erro;
        const std::string xml = Gerar("1", &erro);
        ASSERT_EQ(erro, "") << c.colunas;
        EXPECT_NE(xml.find(c.trecho), std::string::npos) << c.colunas << "\n" << Dets(xml);
    }
}

TEST_F(ItensNFe, ValuesRoundedOrCutAndTheLastDiscountTakesTheRemainder) {
    // 3 x 1.3333333333 is 3.9999999999: rounded it gives 4.00, cut it gives 3.99, so vProd alone
    // tells which way was taken.
    Item("QUANTIDADE = 3, PRECOUNIT = 1.3333333333, TOTDESCITEM = 0.333");
    EXPECT_EQ(Tag(Gerar(), "vProd"), "4.00");
    // A coupon behind the invoice whose values were cut.
    Exec("INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, CODEMPRESAPEDIDO) VALUES ('01', "
         "'00001234', '1', '01000123', '51', '01')");
    // The order number 01000123 in NFEPEDI ends in this coupon's number 000123, preceded by the
    // last digits of the PDV. Keep the two rows in step when changing either.
    Exec("INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, DATA, TRUNCARRED) VALUES ('01', '0001', '000123', "
         "'2024-01-10', 'T')");
    EXPECT_EQ(Tag(Gerar(), "vProd"), "3.99");
    Exec("DELETE FROM ENCERRA");
    // Without the coupon the order's flag decides.
    Exec("UPDATE PEDIDOC SET TRUNCAVALOR = 1");
    EXPECT_EQ(Tag(Gerar(), "vProd"), "3.99");
    // Also puts the invoice back to rounding, which the discount checks below rely on.
    Exec("UPDATE PEDIDOC SET TRUNCAVALOR = 0");
    EXPECT_EQ(Tag(Gerar(), "vProd"), "4.00");
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA) VALUES ('P2', 'PORCA', 'P', 'UN')");
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA) VALUES ('P3', 'ARRUELA', 'P', 'UN')");
    // Both new rows carry ID_ITEM 2, yet a det with nItem 3 is expected further down: the number
    // in the XML counts the items written and is not a copy of ID_ITEM.
    for (const char* p : {"P2", "P3"})
        Exec(std::string("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, "
                         "PRECOUNIT, CODTRIBUT, CFOP, UNIDADESAIDA, TOTDESCITEM) VALUES ('01', '00001234', '1', '") +
             p + "', 2, '0000', 1, 10, '040', '6102', 'UN', " + (p[1] == '2' ? "0.333" : "0.334") + ")");
    const std::string xml = Gerar();
    // The discounts 0.333, 0.333 and 0.334 add up to 1.00. The first two are written as 0.33, and
    // the last takes 1.00 - 0.66 = 0.34, although its own value would round to 0.33.
    EXPECT_EQ(Conta(xml, "<vDesc>0.33</vDesc>"), 2) << Dets(xml);
    EXPECT_EQ(Conta(xml, "<vDesc>0.34</vDesc>"), 1);
    EXPECT_NE(xml.find("<det nItem=\"3\">"), std::string::npos);
    // A last item without a discount of its own gets the remainder as its vDesc, in its place; the
    // total carries the whole discount.
    Exec("UPDATE NFSAIDI SET TOTDESCITEM = 0.004 WHERE CODPROD = 'P3'");
    // Now the sum is 0.333 + 0.333 + 0.004 = 0.67. Two items write 0.33 and the last one, whose
    // 0.004 alone would round to zero, gets the missing 0.01.
    const std::string resto = Gerar();
    EXPECT_EQ(Conta(resto, "<vDesc>0.33</vDesc>"), 2) << Dets(resto);
    EXPECT_NE(resto.find("<vDesc>0.01</vDesc><indTot>1</indTot>"), std::string::npos) << Dets(resto);
    EXPECT_EQ(Conta(resto, "<vDesc>0.67</vDesc>"), 1) << resto;
}

TEST_F(ItensNFe, TaxableUnitByTheConversionFactor) {
    Exec("UPDATE PRODUTO SET UNIDADESAIDA = 'CX' WHERE CODPROD = 'P1'");
    Exec("INSERT INTO UNIDADES (UNIDADE, DESCRICAO, FATORCONVERSAO) VALUES ('UN', 'UNIDADE', 12)");
    Exec("INSERT INTO PRODUNID (CODPROD, UNIDADE, CODBARRA) VALUES ('P1', 'UN', '7891000000014')");
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "qCom"), "2.0000");
    // The factor of 12 turns 2 units into 24 and splits the price the same way: 100 / 24 =
    // 4.1666666667. Quantity times price must give the same line value in both units, hence the
    // ten decimals.
    EXPECT_EQ(Tag(xml, "qTrib"), "24.0000");
    EXPECT_EQ(Tag(xml, "uTrib"), "CX");
    EXPECT_EQ(Tag(xml, "vUnTrib"), "4.1666666667");
    // The barcode is the one PRODUNID holds for the unit UN.
    EXPECT_EQ(Tag(xml, "cEAN"), "7891000000014");
}

TEST_F(ItensNFe, IpiAndContributions) {
    Item("ALIQIPI = 5, VALORIPI = 5");
    std::string xml = Gerar();
    EXPECT_NE(xml.find("<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5</pIPI>"
                       "<vIPI>5.00</vIPI></IPITrib></IPI>"),
              std::string::npos)
        << Dets(xml);
    // Without decimals the rate is rounded to a whole number, so 4.5 appears as 5; the
    // IMPDECIMAISIPI setting turns on the two decimals.
    Item("ALIQIPI = 4.5");
    EXPECT_EQ(Tag(Gerar(), "pIPI"), "5");
    Exec("UPDATE PARANFE SET IMPDECIMAISIPI = 'S'");
    EXPECT_EQ(Tag(Gerar(), "pIPI"), "4.50");

    TDocumentoNFe* doc = G::CriarDocumento();
    TNoNFe* imposto = G::CriarElemento(doc, "imposto");
    // Making the element the root ties it to the document. In libxml2 a node that is merely
    // created stays outside the tree, and would be missing from the text read below.
    xmlDocSetRootElement(doc, imposto);
    // The value returned is the one written to the XML, 1.65, and not the 1.659 passed in. A
    // caller adding up the returns thus gets a total that matches the items.
    EXPECT_DOUBLE_EQ(G::GerarPIS(*cn, doc, false, 1.659, 1.65, 100, "3", "01", imposto), 1.65);
    // Quantity-based CST without a base: what is written is zero, and so is what is returned.
    EXPECT_DOUBLE_EQ(G::GerarCOFINS(*cn, doc, false, 3.2, 0, 0, "3", "03", imposto), 0);
    EXPECT_DOUBLE_EQ(G::GerarPIS(*cn, doc, false, 1.2, 0, 0, "3", "06", imposto), 0);
    const std::string texto = G::TextoDocumento(doc);
    EXPECT_NE(texto.find("<PISAliq><CST>01</CST><vBC>100.00</vBC><pPIS>1.65</pPIS><vPIS>1.65</vPIS></PISAliq>"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("<COFINSQtde><CST>03</CST><qBCProd>0.0000</qBCProd><vAliqProd>0.0000</vAliqProd>"
                         "<vCOFINS>0.00</vCOFINS></COFINSQtde>"),
              std::string::npos);
    G::LiberarDocumento(doc);
}

// The item rows leave out the columns of a group no row of the invoice fills: a group filled on the
// second item only still reaches that item, and the first reads it as empty.
TEST_F(ItensNFe, AGroupFilledOnOneItemOnlyReachesThatItem) {
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, REFERENCIA, TIPOPROD, UNIDADESAIDA, CODCLASFIS, GRADE, "
         "ENVIARGTIN) VALUES ('P2', 'PORCA INOX', '7891000000014', 'P', 'UN', '1', '0', 1)");
    Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, "
         "CODTRIBUT, ALIQICM, VLRBASEICMS, VLRICMS, CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, ALIQPIS, VLRPIS, "
         "BASEPIS, CSTCOFINS, ALIQCOFINS, VLRCOFINS, BASECOFINS) VALUES ('01', '00001234', '1', 'P2', 2, '0000', 2, "
         "50, '000', 18, 100, 18, '6102', 'UN', 0, '01', 1.65, 1.65, 100, '01', 7.6, 7.6, 100)");
    const struct {
        const char* colunas;  // set on P2 only
        const char* trecho;   // in P2's det only
    } casos[] = {
        {"ALIQIPI = 5, VALORIPI = 5", "<pIPI>5</pIPI><vIPI>5.00</vIPI>"},
        {"ALIQFCP = 2, VALORFCP = 2", "<pFCP>2.00</pFCP><vFCP>2.00</vFCP>"},
        {"VLRRATEIOFRETE = 3", "<vFrete>3.00</vFrete>"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.colunas);
        // Clears the columns on every row, so the first build sees groups that no item fills and
        // the second sees them filled on P2 alone.
        Exec("UPDATE NFSAIDI SET ALIQIPI = NULL, VALORIPI = NULL, ALIQFCP = NULL, VALORFCP = NULL, VLRRATEIOFRETE = NULL");
        const std::string sem = Dets(Gerar());
        Exec(std::string("UPDATE NFSAIDI SET ") + c.colunas + " WHERE CODPROD = 'P2'");
        const std::string com = Dets(Gerar());
        const auto segundo = com.find("<det nItem=\"2\">");
        ASSERT_NE(segundo, std::string::npos) << com;
        EXPECT_EQ(sem.find(c.trecho), std::string::npos) << sem;
        // The first match in the whole text must also be the first match from the second det on,
        // which means the first item has none. Two failed searches would be equal too; the count
        // on the next line rules that out.
        EXPECT_EQ(com.find(c.trecho), com.find(c.trecho, segundo)) << com;
        EXPECT_EQ(Conta(com, c.trecho), 1) << com;
    }
}

TEST_F(ItensNFe, DocumentLevelItems) {
    // Adjustment code 2: ICMS-ST on transport.
    Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NFEAJUSTE) VALUES ('090', 'AJUSTE', 'V', '2')");
    // The item row of P1 stays in the database, yet a single det is expected: with this operation
    // the item made from the document takes the place of the stored ones.
    Exec("UPDATE NFSAIDC SET CODOPER = '090', NOP = '5949'");
    std::string xml = Gerar();
    EXPECT_NE(xml.find("<prod><cProd>CFOP5949</cProd><cEAN/><xProd>ICMS ST de Transporte</xProd><NCM>00</NCM>"
                       "<CFOP>5949</CFOP><uCom>0</uCom><qCom>0</qCom><vUnCom>0</vUnCom><vProd>0</vProd>"),
              std::string::npos)
        << Dets(xml);
    EXPECT_EQ(Tag(xml, "indTot"), "0");
    EXPECT_EQ(Conta(xml, "<det "), 1);

    // Settlement: a zero ICMS-ST value is skipped but counted.
    Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NFAPURACAOICMSST, NOP) VALUES ('091', 'APURACAO', 'D', 1, '5949')");
    Exec("UPDATE NFSAIDC SET CODOPER = '091', NOP = '5949'");
    // With no item rows left, the det can come only from the settlement row inserted next.
    Exec("DELETE FROM NFSAIDI");
    Exec("INSERT INTO NFSAIDCAPURACAOICMSST (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, NUMNF, SERIE, VALORICMSST, VALORFEM) "
         "VALUES ('01', '51', '00000077', '00001234', '1', 0, 10.50)");
    xml = Gerar();
    EXPECT_EQ(Conta(xml, "<det "), 1) << Dets(xml);
    // The ICMS-ST value of 0 would have been item 1 and writes nothing, but it uses up its number,
    // so the FEM value of 10.50 comes out as nItem 2 although it is the only det.
    EXPECT_NE(xml.find("<det nItem=\"2\"><prod><cProd>CFOP5949</cProd><cEAN/><xProd>RESTITUICAO DE VALOR DE "
                       "FEM</xProd>"),
              std::string::npos)
        << Dets(xml);
    EXPECT_EQ(Tag(xml, "vProd"), "10.50");

    // Credit reversal of 100: the amount in words.
    Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NFAJUSTEICMSST) VALUES ('092', 'ESTORNO', 'V', 3)");
    // The item rows were deleted above, so the 100 written out in words cannot come from them.
    Exec("UPDATE NFSAIDC SET CODOPER = '092', NOP = '5949'");
    xml = Gerar();
    EXPECT_EQ(Tag(xml, "xProd"), "ESTORNO DE CREDITO {CEM REAIS}") << Dets(xml);
}

TEST_F(ItensNFe, BatchesThenTheMedicine) {
    Medicamento();
    const std::string xml = Gerar();
    EXPECT_NE(xml.find("<rastro><nLote>L1</nLote><qLote>2.000</qLote><dFab>2023-06-01</dFab><dVal>2025-06-01</dVal>"
                       "</rastro><rastro><nLote>L2</nLote><qLote>3.000</qLote><dFab>2023-07-01</dFab>"
                       "<dVal>2025-07-01</dVal></rastro><med><cProdANVISA>1234567890123</cProdANVISA>"
                       "<vPMC>12.50</vPMC></med></prod>"),
              std::string::npos)
        << Dets(xml);
    // Before the batches date the batches go into med groups.
    Exec("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE) VALUES ('DATA_NT_1.5', 'D', '2999-01-01')");
    // The parameter's date lies far after the issue date, so the older form applies: each of the
    // two batches becomes a med group of its own and rastro disappears.
    const std::string antes = Gerar();
    EXPECT_EQ(Conta(antes, "<med>"), 2) << Dets(antes);
    EXPECT_FALSE(Tem(antes, "rastro"));
}

// The lookups guarded by one look per invoice or order still find what one item of several has.
TEST_F(ItensNFe, OneItemsDeferralIncentiveAndTheReturnedOrdersBatches) {
    Exec("INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA) VALUES ('P2', 'PORCA', 'P', 'UN')");
    // Copies P1's row to keep the same invoice and CFOP, and sets the deferral on the copy only.
    // The first item having none must not make the lookup give up for the whole invoice.
    Exec("INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, ID_ITEM, CODGRADE, QUANTIDADE, PRECOUNIT, CODTRIBUT, "
         "CFOP, UNIDADESAIDA, TOTDESCITEM, CSTPIS, CSTCOFINS, CODPEDIDO, TIPOPEDIDO, PERCDIFERIM, VALORICMSDIFERIM) "
         "SELECT CODEMPRESA, NUMNF, SERIE, 'P2', 2, '0000', 1, 10, '051', CFOP, 'UN', 0, '01', '01', '00000077', '51', "
         "33.33, 6 FROM NFSAIDI WHERE CODPROD = 'P1'");
    // The incentive goes the other way round and is set on P1 only, so each item has something the
    // other lacks.
    Exec("INSERT INTO PRODUTODETALHE (CODPROD, INCIDEMPDOBEM) VALUES ('P1', 1)");
    std::string xml = Gerar();
    const std::string::size_type segundo = xml.find("<det nItem=\"2\">");
    ASSERT_NE(segundo, std::string::npos) << Dets(xml);
    EXPECT_EQ(Conta(xml, "Perc. Diferim."), 1) << Dets(xml);
    EXPECT_GT(xml.find("Perc. Diferim."), segundo);
    // Two matches because the code appears once for PIS and once for COFINS; the second item keeps
    // the 01 it was given.
    EXPECT_EQ(Conta(xml.substr(0, segundo), "<CST>09</CST>"), 2) << Dets(xml);
    EXPECT_EQ(Conta(xml.substr(segundo), "<CST>09</CST>"), 0);

    // Batches written off against the order the invoice's order returns.
    Exec("DELETE FROM PRODUTODETALHE");
    // PRODUTODETALHE was emptied just before because this scenario inserts its own row for P1
    // there.
    Medicamento();
    // Moves the batches away from the invoice's own order. Only the link set on PEDIDOC in the
    // next statement still leads to them, and both parts of the key, type and number, have to
    // match.
    Exec("UPDATE LOTEMOVBAIXA SET DOCUMENTO = '00000555', TIPOMOV = '52'");
    Exec("UPDATE PEDIDOC SET TIPOPEDIDODEVOLUCAO = '52', CODPEDIDODEVOLUCAO = '00000555'");
    xml = Gerar();
    EXPECT_EQ(Conta(xml, "<rastro>"), 2) << Dets(xml);
}

TEST(ItensNFeRotinas, AmountInWordsAndGtinPrefixes) {
    EXPECT_EQ(G::ValorPorExtenso(100), "CEM REAIS");
    EXPECT_EQ(G::ValorPorExtenso(1), "UM REAL");
    // A thousand is written MIL, without UM before it, and the cents are added only when there are
    // some, as the whole amounts above show.
    EXPECT_EQ(G::ValorPorExtenso(1234.56), "MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SEIS CENTAVOS");
    // The words come back in code page 1252, so the accented literal has to be converted before
    // comparing.
    EXPECT_EQ(G::ValorPorExtenso(2000000), plat::Utf8ToCp1252("DOIS MILHÕES DE REAIS"));
    TVlrExtenso e;
    EXPECT_THROW(e.setValor(-1), std::exception);
    EXPECT_TRUE(TFuncoes::validaPrefixoGTIN("7891000000014"));
    // The prefix decides, not the length: 13 digits starting with zeros are refused while the
    // 8-digit 99123456 passes. Empty text and text with a letter give false instead of throwing.
    EXPECT_FALSE(TFuncoes::validaPrefixoGTIN("0000012345678"));
    EXPECT_TRUE(TFuncoes::validaPrefixoGTIN("99123456"));
    EXPECT_FALSE(TFuncoes::validaPrefixoGTIN(""));
    EXPECT_FALSE(TFuncoes::validaPrefixoGTIN("78A"));
    // The rate depends on the direction: SP to BA is 7 but BA to SP is 12. ES is treated like the
    // states of the north-east and gets 7, unlike its neighbour RJ.
    EXPECT_DOUBLE_EQ(TImpostoBO::aliquotaInterestadual("SP", "BA"), 7);
    EXPECT_DOUBLE_EQ(TImpostoBO::aliquotaInterestadual("SP", "RJ"), 12);
    EXPECT_DOUBLE_EQ(TImpostoBO::aliquotaInterestadual("BA", "SP"), 12);
    EXPECT_DOUBLE_EQ(TImpostoBO::aliquotaInterestadual("SP", "ES"), 7);
    // The share depends on the year of the date: 40 in 2016, 60 in 2017 and the full 100 by 2020.
    EXPECT_DOUBLE_EQ(TImpostoBO::percentualPartilha(plat::EncodeDate(2017, 5, 1).value), 60);
    EXPECT_DOUBLE_EQ(TImpostoBO::percentualPartilha(plat::EncodeDate(2016, 5, 1).value), 40);
    EXPECT_DOUBLE_EQ(TImpostoBO::percentualPartilha(plat::EncodeDate(2020, 5, 1).value), 100);
}

TEST_F(ItensNFe, LongDescriptionOverflowsIntoTheAdditionalText) {
    // 111 letters, a space and 18 more make 130 characters, over the 120 that xProd holds. The cut
    // falls on the space: a plain cut at 120 would leave eight of the B's in xProd. The space
    // itself appears in neither field.
    const std::string inicio(111, 'A');
    const std::string resto(18, 'B');
    Exec("INSERT INTO PRDNCAD (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODPROD, ID_ITEM, DESCLIVRE) VALUES ('01', '51', "
         "'00000077', 'P1', 1, '" + inicio + " " + resto + "')");
    const std::string xml = Gerar();
    EXPECT_EQ(Tag(xml, "xProd"), inicio);
    EXPECT_EQ(Tag(xml, "infAdProd"), resto);
}

TEST_F(ItensNFe, WithoutAValidGtinTheLayoutAsksForSemGtin) {
    Exec("UPDATE PRODUTO SET REFERENCIA = '123' WHERE CODPROD = 'P1'");
    std::string xml = Gerar();
    EXPECT_NE(xml.find("<cEAN/>"), std::string::npos) << Dets(xml);
    EXPECT_NE(xml.find("<cEANTrib/>"), std::string::npos);
    // The same invalid reference is kept; only this setting changes the empty elements into the
    // fixed text, in both the commercial and the taxable code.
    Exec("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', 'ENVIARSEMGTIN', "
         "'I', 1)");
    xml = Gerar();
    EXPECT_EQ(Tag(xml, "cEAN"), "SEM GTIN");
    EXPECT_EQ(Tag(xml, "cEANTrib"), "SEM GTIN");
}

TEST_F(ItensNFe, SimplesItemWithoutCsosnStops) {
    // Only the issuer's regime changes. The item still has its ordinary tax code, which does not
    // stand in for the missing CSOSN.
    Exec("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S'");
    std::string erro;
    Gerar("1", &erro);
    EXPECT_EQ(erro, "Falta informação do CSOSN na nota fiscal 00001234 produto P1.");
}

TEST_F(ItensNFe, PurchaseReturnSendsTheIpiBack) {
    DevolucaoCompra();
    // An IPI rate is filled in as well, to show that on a return the amount moves to impostoDevol
    // and is not charged a second time in IPITrib.
    Item("VALORIPI = 15.30, QTDEPERCDEVOLVIDA = 100, ALIQIPI = 5");
    const std::string xml = Gerar();
    EXPECT_NE(xml.find("</imposto><impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>15.30</vIPIDevol></IPI>"
                       "</impostoDevol>"),
              std::string::npos)
        << Dets(xml);
    EXPECT_FALSE(Tem(xml, "IPITrib"));
}

TEST_F(ItensNFe, InterstateShareForARecipientWithoutRegistration) {
    Exec("UPDATE CLIENTE SET CONTRIBUINTEICMS = 0, TIPOCLIENTE = '0', INSCEST = '' WHERE CODCLIENTE = '000001'");
    // The difference between the rates, 20 - 12 = 8 points on a base of 100, is the 8 due. With
    // the share at 100% it goes entirely to the recipient's state, so vICMSUFRemet is zero.
    Item("ALIQICMSINTER = 12, ALIQICMSOPINTERESTADUAL = 100, BASEDEST = 100, ALIQICMSUFDEST = 20, "
         "VLRICMSUFDEST = 8");
    const std::string xml = Gerar();
    EXPECT_NE(xml.find("<ICMSUFDest><vBCUFDest>100.00</vBCUFDest><vBCFCPUFDest>100.00</vBCFCPUFDest>"
                       "<pFCPUFDest>0.00</pFCPUFDest><pICMSUFDest>20.00</pICMSUFDest><pICMSInter>12.00</pICMSInter>"
                       "<pICMSInterPart>100.00</pICMSInterPart><vFCPUFDest>0.00</vFCPUFDest>"
                       "<vICMSUFDest>8.00</vICMSUFDest><vICMSUFRemet>0.00</vICMSUFRemet></ICMSUFDest>"),
              std::string::npos)
        << Dets(xml);
    const auto r = Valida(xml);
    EXPECT_TRUE(ValidoSemAssinatura(r)) << r.reason;
}

TEST_F(ItensNFe, RiceAnticipationAndDifalComplement) {
    Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, ANTECIPAICMSARROZ) VALUES ('093', 'ARROZ', 'V', "
         "'S')");
    // The header's ICMS total becomes the price and value of a single made-up item with quantity
    // 1. Unlike the adjustment item of the transport case, it counts in the invoice total, so
    // indTot is 1.
    Exec("UPDATE NFSAIDC SET CODOPER = '093', TOTALICM = 12.5");
    std::string xml = Gerar();
    EXPECT_NE(xml.find("<uCom>0</uCom><qCom>1</qCom><vUnCom>12.50</vUnCom><vProd>12.50</vProd>"), std::string::npos)
        << Dets(xml);
    EXPECT_EQ(Tag(xml, "indTot"), "1");
    EXPECT_EQ(Tag(xml, "cProd"), "CFOP1949");

    Exec("INSERT INTO CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, NOTACOMPLEMENTODIFAL) VALUES ('094', 'DIFAL', 'V', 1)");
    Exec("UPDATE NFSAIDC SET CODOPER = '094', TOTALFCPUFDEST = 2, TOTALICMSUFDEST = 8, TOTALICMSUFREMET = 0");
    // Without item rows the group has to be filled from the header totals set above.
    Exec("DELETE FROM NFSAIDI");
    xml = Gerar();
    EXPECT_EQ(Tag(xml, "xProd"), "Complemento de valor de DIFAL") << Dets(xml);
    // The expected figures agree with the totals: 2 of FCP on a base of 100 is 2%.
    EXPECT_EQ(Tag(xml, "pFCPUFDest"), "2.00");
    EXPECT_EQ(Tag(xml, "vBCFCPUFDest"), "100.00");
    EXPECT_EQ(Tag(xml, "pICMSInter"), "12.00");
    EXPECT_EQ(Tag(xml, "vBCUFDest"), "100.00");
}

TEST(ItensNFeRotinas, ParamSpedReadsOnlyAColumnName) {
    mvtest::TestDatabase db;
    auto cn = db.Connect();
    cn->ExecuteDirect("INSERT INTO PARAMSPED (CODEMPRESA, SPEDDETALHAMENTODEGRADE) VALUES ('01', 'N')");
    EXPECT_EQ(G::RetornaParamSped(*cn, "01", "SPEDDETALHAMENTODEGRADE"), "N");
    // A column name cannot be bound as a query parameter and has to become part of the statement's
    // text, so anything beyond a plain name must be refused with an exception.
    EXPECT_THROW(G::RetornaParamSped(*cn, "01", "CODEMPRESA FROM PARAMSPED --"), std::exception);
}

// The readers keep the fields they found by the query and the name: a query given another statement,
// or another query at the same place, reads its own columns.
TEST(ItensNFeRotinas, ReadersFollowTheQuerysStatement) {
    mvtest::TestDatabase db;
    auto cn = db.Connect();
    // One pointer serves all the calls, so the name is the same by address as well as by content;
    // a remembered field can then be told apart only by the query and its statement.
    static const char* const kNome = "NOME";
    // The second round builds a new Query where the first one stood, usually at the same address,
    // while its first statement has the columns in a different order from the ones read last.
    for (int volta = 0; volta < 2; ++volta) {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT 'A' AS NOME, 1.5 AS VALOR FROM RDB$DATABASE");
        q.Open();
        EXPECT_EQ(nfeitens::CampoItem(q, kNome), "A");
        EXPECT_DOUBLE_EQ(nfeitens::NumeroItem(q, "VALOR"), 1.5);
        q.Close();
        // The columns change places: a reader still using the old position for NOME would return
        // the number instead of B.
        q.SetSQL("SELECT 2.5 AS VALOR, 'B' AS NOME FROM RDB$DATABASE");
        q.Open();
        EXPECT_EQ(nfeitens::CampoItem(q, kNome), "B");
        EXPECT_DOUBLE_EQ(nfeitens::NumeroItem(q, "VALOR"), 2.5);
        q.Close();
        q.SetSQL("SELECT 'C' AS OUTRO FROM RDB$DATABASE");
        q.Open();
        // The column no longer exists in this statement, so the reader has to throw and not fall
        // back on the field it found earlier.
        EXPECT_THROW(nfeitens::CampoItem(q, kNome), std::exception);
    }
}
