// The issuing run on the fixture invoice 00001234 with the signer twin in place of the signer.
#include "nfe/sending/emissaonfe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "../engine/notasnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/disponibilizanfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/retornoa3.h"
#include "nfe/engine/mensagemnfe.h"
#include "platform/text/text.h"
#include "gemeo.h"
#include "pasta.h"
#include "platform/os/paths.h"
#include "platform/os/connectivity.h"
#include "platform/os/sleep.h"
#include <algorithm>

namespace {

// Base of the fixtures here. The signer is replaced by a twin that reads its behaviour from
// cenario.ini and writes each call to jornal.jsonl, both in the folder exe; the XML files go to
// the folder pasta. The lists filled by Emitir are kept for the transmission.
class EmissaoNFe : public NotasNFe {
protected:
    nfetest::PastaTemporaria exe{true};

    void SetUp() override {
        NotasNFe::SetUp();
        nfetest::UsaGemeoComoAssinador();
        nfelog::Reinicia();
        Exec("INSERT INTO VERSAOEXEJIX (VERSAOEXENFE, VERSAOEXENFSE, VERSAOEXENFCE) VALUES ('', '', '')");
        Exec("INSERT INTO PARANFSE (CODEMPRESA, PREFEITURA, INTEGG2KA) VALUES ('01', '13', 'N')");
        Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "', VERSAOENVILOTEXML = '4.00', "
             "USAENVIOSINCRONO = 1, VERSAOAPL = '1.0', PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe', UFWS = 'SP'");
        // By default the twin's signing copies its second argument to its third, so the signed
        // document has the content of the unsigned one and carries no Signature.
        Cenario("[assina]\ncopia={2}>{3}\n");
        ::setenv("MV_SIGNER_JOURNAL", (exe / "jornal.jsonl").c_str(), 1);
        // The settings are shared by the process and changed by the runs, so each test starts from
        // fresh ones.
        G::Configuracao() = TConfiguracaoEmissaoNFe{};
    }
    void TearDown() override {
        // The transmission starts the distribution thread on its own attachment of this database.
        TThreadTransmissaoNFeWSJix::Reinicia();
        ::unsetenv("MV_SIGNER_SCENARIO");
        ::unsetenv("MV_SIGNER_JOURNAL");
        nfelog::Reinicia();
        nfetest::ParaDeUsarGemeo();
        NotasNFe::TearDown();
    }
    // Sets what the twin does from the next call on. The state file is removed so that a sequence
    // of answers starts from its first section again, and the temporary stream closes at the end
    // of its statement, so the file is complete before the signer runs.
    void Cenario(const std::string& texto) {
        std::ofstream(exe / "cenario.ini") << texto;
        std::remove((exe / "jornal.jsonl.state").c_str());
        ::setenv("MV_SIGNER_SCENARIO", (exe / "cenario.ini").c_str(), 1);
    }
    // Issues invoice 00001234 and returns the error text, empty on success. The keys, series and
    // numbers come back in the fixture's lists, which Transmitir later passes on.
    std::string Emitir(const std::string& serie = "1", const std::string& lote = "S") {
        std::string erro;
        G::GerarXMLNFe(*cn, "01", erro, true, false, chaves, series, numeros, lote, serie, "00001234", "1");
        return erro;
    }
    // The default is the padded "01", as the row is stored, while Emitir takes the caller's "1".
    // The name goes into the SQL as it is, so an expression such as COUNT(*) works too.
    std::string Coluna(const std::string& coluna, const std::string& serie = "01") {
        plat::db::Query q(*cn);
        q.SetSQL("SELECT " + coluna + " AS V FROM COMPLNFE WHERE CODEMPRESA = '01' AND NUMNF = '00001234' AND "
                 "SERIE = '" + serie + "'");
        q.Open();
        return q.Eof() ? "<none>" : q.FieldByName("V").AsString();
    }
    std::string Arquivo(const std::string& nome) { return (pasta / nome).string(); }
    std::vector<std::string> chaves, series, numeros;
};

// The stored cancellation read again by the issuing run's guard, in every form the layouts allow
// (generated): the event's answer, the query's event with its answer leaving out key and type, the
// query's cancelled status; the namespace on the root, declared once with a prefix, absent; a
// declaration, comments and line breaks between and inside the elements. Every form is a
// cancellation; the same documents with a refused event are none.
TEST_F(EmissaoNFe, TheStoredCancellationIsReadByNamespaceAndLocalNameInEveryForm) {
    const std::string portal = "http://www.portalfiscal.inf.br/nfe";
    const std::string chave = "35240112345678000195550010000012341000000010";
    // One way of writing the same document. The lists below give 3 prefixes by 2 by 2, which is 12
    // forms, and the one without a namespace makes 13.
    struct Forma {
        std::string nome, prefixo, declaracao;
        bool comentarios, xml;
    };
    std::vector<Forma> formas;
    for (const std::string prefixo : {"", "nfe:", "ns2:"})
        for (const bool comentarios : {false, true})
            for (const bool xml : {false, true})
                formas.push_back({"prefixo '" + prefixo + "'" + (comentarios ? ", comentários" : "") +
                                      (xml ? ", declaração" : ""),
                                  prefixo, prefixo.empty() ? " xmlns=\"" + portal + "\""
                                                           : " xmlns:" + prefixo.substr(0, prefixo.size() - 1) + "=\"" + portal + "\"",
                                  comentarios, xml});
    formas.push_back({"sem namespace", "", "", false, false});
    for (const Forma& f : formas) {
        // Empty for the plain forms; otherwise a comment between line breaks that goes before each
        // opening and each closing tag.
        const std::string entre = f.comentarios ? "\r\n  <!-- guardado -->\r\n  " : "";
        // Since the filler also stands before the closing tag, even a leaf such as cStat has a
        // comment and line breaks after its text, and the reader must still get 135 from it.
        auto el = [&](const std::string& nome, const std::string& dentro) {
            return entre + "<" + f.prefixo + nome + ">" + dentro + entre + "</" + f.prefixo + nome + ">";
        };
        // The root has no filler in front, because an XML declaration must be the very first thing
        // in a document.
        auto raiz = [&](const std::string& nome, const std::string& dentro) {
            return (f.xml ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : "") + std::string("<") + f.prefixo + nome +
                   f.declaracao + " versao=\"1.00\">" + dentro + entre + "</" + f.prefixo + nome + ">";
        };
        // With completo false the answer leaves out key and type, and they can be found only in
        // the event beside it.
        auto infRet = [&](const std::string& cStat, bool completo) {
            return el("infEvento", el("tpAmb", "2") + el("verAplic", "SP") + el("cOrgao", "35") + el("cStat", cStat) +
                                       el("xMotivo", "Evento registrado") +
                                       (completo ? el("chNFe", chave) + el("tpEvento", "110111") : std::string()) +
                                       el("nProt", "135240000000999"));
        };
        // 135 is the registered event and 573 the refused one. The lot's own status, 128, is the
        // same in both, so a reader that stopped at the first cStat could not tell them apart.
        for (const char* cStat : {"135", "573"}) {
            const std::string evento =
                el("evento", el("infEvento", el("cOrgao", "35") + el("chNFe", chave) + el("tpEvento", "110111")));
            // For the third document the pair becomes 101 and 100, since a query gives the
            // invoice's status and not the event's.
            const std::pair<const char*, std::string> documentos[] = {
                {"resposta do evento", raiz("retEnvEvento", el("idLote", "1") + el("cStat", "128") +
                                                                el("retEvento", infRet(cStat, true)))},
                {"evento da consulta sem chave nem tipo na resposta",
                 raiz("procEventoNFe", evento + el("retEvento", infRet(cStat, false)))},
                {"situação da consulta", raiz("retConsSitNFe", el("cStat", std::string(cStat) == "135" ? "101" : "100") +
                                                                   el("chNFe", chave))},
            };
            for (const auto& [nome, documento] : documentos) {
                SCOPED_TRACE(f.nome + ", " + nome + ", " + cStat);
                // One row at a time, so the guard can judge only the document of this round. The
                // quotes in the document are doubled for the SQL literal.
                Exec("DELETE FROM COMPLNFE");
                Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, CHAVEACESSO, CANCELXML) VALUES ('01', "
                     "'00001234', '01', 'I', '" + chave + "', '" + plat::ReplaceAll(documento, "'", "''") + "')");
                EXPECT_EQ(G::FVerificaSituacaoNota(*cn, "01", "00001234", "1"),
                          std::string(cStat) == "135" ? "Nota fiscal já foi cancelada." : "")
                    << documento;
            }
        }
    }
}

// An authorisation counts only with status A, a protocol and its time together; rows two and three
// each lack one of them. A stored cancellation with 101 or 135 wins over a complete authorisation,
// while 102 or an empty cStat is none.
TEST_F(EmissaoNFe, RefusalsOfAuthorisedAndCancelledInvoices) {
    struct Caso {
        const char* status;
        const char* protocolo;
        const char* dataHora;  // SQL literal
        const char* cancel;
        const char* esperado;
    } casos[] = {
        {"A", "135240000000001", "'2024-01-10 10:31:00'", "", "Nota fiscal já foi autorizada."},
        {"A", "135240000000001", "NULL", "", ""},
        {"A", "", "'2024-01-10 10:31:00'", "", ""},
        {"A", "135240000000001", "'2024-01-10 10:31:00'",
         "<retEvento><infEvento><cStat>101</cStat></infEvento></retEvento>", "Nota fiscal já foi cancelada."},
        {"R", "", "NULL", "<procEventoNFe><cStat>100</cStat><retEvento><cStat>135</cStat></retEvento></procEventoNFe>",
         "Nota fiscal já foi cancelada."},
        {"A", "1", "'2024-01-10 10:31:00'", "<cStat>102</cStat>", "Nota fiscal já foi autorizada."},
        {"I", "", "NULL", "<retEvento><cStat></cStat></retEvento>", ""},
    };
    for (const Caso& c : casos) {
        // The guard looks the row up by company, number and series, so the row of the case before
        // must go first.
        Exec("DELETE FROM COMPLNFE");
        Exec(std::string("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, PROTOCOLO, DATAHORAPROTOCOLO, "
                         "CANCELXML) VALUES ('01', '00001234', '01', '") +
             c.status + "', '" + c.protocolo + "', " + c.dataHora + ", '" + c.cancel + "')");
        // The caller's "1" finds the row written as "01".
        EXPECT_EQ(G::FVerificaSituacaoNota(*cn, "01", "00001234", "1"), c.esperado) << c.status << c.cancel;
    }
    // The run stops before anything is built.
    Exec("UPDATE COMPLNFE SET STATUS = 'A', PROTOCOLO = '1', DATAHORAPROTOCOLO = '2024-01-10 10:31:00'");
    EXPECT_EQ(Emitir(), "Nota fiscal já foi autorizada.");
    EXPECT_FALSE(plat::FileExists(Arquivo("XML_NFE00001234.XML")));
    // No key was produced either, so the refusal came before the run filled its lists.
    EXPECT_TRUE(chaves.empty());
}

// For an issuer under the Simples regime, a goods item with CODCSOSN NULL or empty is refused. A
// service item may lack it, and a filled code passes.
TEST_F(EmissaoNFe, SimplesGoodsItemWithoutCsosnIsRefused) {
    Exec("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S'");
    Exec("UPDATE PARANFE SET CODREGTRIBUT = '1'");
    struct Caso {
        const char* tipoProd;
        const char* csosn;
        bool recusa;
    } casos[] = {{"P", "NULL", true}, {"P", "''", true}, {"S", "NULL", false}, {"P", "'0102'", false}};
    // Both updates have no WHERE clause, so all products and items take the values of the case.
    for (const Caso& c : casos) {
        Exec(std::string("UPDATE PRODUTO SET TIPOPROD = '") + c.tipoProd + "'");
        Exec(std::string("UPDATE NFSAIDI SET CODCSOSN = ") + c.csosn);
        EXPECT_EQ(G::FVerificaCSOSN(*cn, "00001234", "01", "1"), c.recusa) << c.tipoProd << c.csosn;
    }
    Exec("UPDATE PRODUTO SET TIPOPROD = 'P'");
    Exec("UPDATE NFSAIDI SET CODCSOSN = NULL");
    // The same condition seen through the whole run: the check ends it with a message.
    EXPECT_EQ(Emitir(), "Existem produtos com o código de CSOSN em branco.");
    // A normal-regime issuer is not checked.
    Exec("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'R'");
    EXPECT_FALSE(G::FVerificaCSOSN(*cn, "00001234", "01", "1"));
}

TEST_F(EmissaoNFe, LotHeader) {
    // The lot number is filled with zeros to 15 digits, "42" becoming 000000000000042, and the
    // last argument chooses indSinc 1 or 0.
    EXPECT_EQ(G::MontaCabecalhoLote("4.00", "42", true),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"4.00\"><idLote>000000000000042</idLote><indSinc>1</indSinc>");
    EXPECT_NE(G::MontaCabecalhoLote("4.00", "7", false).find("<idLote>000000000000007</idLote><indSinc>0</indSinc>"),
              std::string::npos);
}

TEST_F(EmissaoNFe, StoreOfTheSignedDocument) {
    G::Configuracao().TipoAmbiente = "2";
    std::string erro;
    // Series "1" is written "01"; the file series drops leading zeros.
    G::FGravarNFEAssinada(*cn, "01", erro, {"<NFe>", "</NFe>"}, "K1", "1", "00001234");
    EXPECT_EQ(erro, "");
    EXPECT_EQ(Coluna("STATUS"), "I");
    // The document arrives as a list of lines and is stored joined by CR LF, with none after the
    // last line.
    EXPECT_EQ(Coluna("NFEASSINADAXML"), "<NFe>\r\n</NFe>");
    EXPECT_EQ(Coluna("SERIEARQUIVOELETRONICO"), "1");
    EXPECT_EQ(Coluna("TIPOAMBIENTE"), "2");
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), "K1");
    // Stored again (same row, found through the padded series): the first key stays the original.
    G::FGravarNFEAssinada(*cn, "01", erro, {"<NFe/>"}, "K2", "1", "00001234");
    EXPECT_EQ(erro, "");
    EXPECT_EQ(Coluna("CHAVEACESSO"), "K2");
    EXPECT_EQ(Coluna("CHAVEACESSOORIGINAL"), "K1");
    EXPECT_EQ(Coluna("COUNT(*)", "01"), "1");

    // A non-numeric series takes the branch's Sintegra series.
    Exec("UPDATE FILIAIS SET SERIESINTEGRA = '7'");
    // "U" is padded like a digit, so the row is found under "0U", while the electronic file takes
    // the 7 of the branch.
    G::FGravarNFEAssinada(*cn, "01", erro, {"x"}, "K3", "U", "00001234");
    EXPECT_EQ(Coluna("SERIEARQUIVOELETRONICO", "0U"), "7");

    // Three digits are kept as they are, in the row as well as in the file series: padding fills
    // up to two places.
    G::FGravarNFEAssinada(*cn, "01", erro, {"x"}, "K5", "123", "00001234");
    EXPECT_EQ(Coluna("SERIEARQUIVOELETRONICO", "123"), "123");

    // A registered cancellation refuses the store and changes nothing.
    Exec("UPDATE COMPLNFE SET CANCELXML = '<retEvento><cStat>135</cStat></retEvento>' WHERE SERIE = '01'");
    G::FGravarNFEAssinada(*cn, "01", erro, {"y"}, "K4", "1", "00001234");
    EXPECT_EQ(erro, "A nota fiscal eletrônica 00001234 está cancelada e não poderá ser emitida.\r"
                    "Pesquise esta nota fiscal na opção de pesquisa status NF-e no menu NF-e.");
    // K2 is the key of the store before the refusal, so K4 did not reach the row. The transaction
    // is not left open either, which would keep the row locked for others.
    EXPECT_EQ(Coluna("CHAVEACESSO"), "K2");
    EXPECT_FALSE(cn->InTransaction());
}

TEST_F(EmissaoNFe, IssuesSignsStoresAndPacksTheLot) {
    std::string lote;
    // Takes a value from the generator, so the run that follows must get the next one, which is
    // why 1 is added below.
    ASSERT_TRUE(G::FBuscarNumeroLote(*cn, lote));
    const std::string erro = Emitir();
    ASSERT_EQ(erro, "");
    ASSERT_EQ(chaves.size(), 1u);
    // The lists have one entry for the invoice: a key of 44 digits, the series without its zero
    // and the number as given.
    EXPECT_EQ(chaves[0].size(), 44u);
    EXPECT_EQ(series, std::vector<std::string>{"1"});
    EXPECT_EQ(numeros, std::vector<std::string>{"00001234"});

    // Signed document stored under "01" with status "I"; the unsigned file is gone.
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("CHAVEACESSO"), chaves[0]);
    EXPECT_FALSE(plat::FileExists(Arquivo("XML_NFE00001234.XML")));
    const std::string assinada = plat::ReadFileBytes(Arquivo("NFE_ASSINADA00001234.XML"));
    // An empty xmlns would take the element out of the NF-e namespace and so change what was
    // signed.
    EXPECT_EQ(assinada.find("xmlns=\"\""), std::string::npos);

    // Lot: the next generator value, 15 digits, synchronous, the signed document, the closing tag.
    const std::string texto = plat::ReadFileBytes(Arquivo("XML_LOTE00001234.XML"));
    // With a lot number of 42 taken above, the header must show 000000000000043. It is built by
    // the method that LotHeader checks on its own.
    const std::string esperado = G::MontaCabecalhoLote("4.00", std::to_string(std::stoll(lote) + 1), true);
    EXPECT_EQ(texto.substr(0, esperado.size()), esperado);
    EXPECT_NE(texto.find("<indSinc>1</indSinc>"), std::string::npos);
    // The signed document has to be in the lot byte for byte, since rewriting it could break a
    // signature over it.
    EXPECT_NE(texto.find(assinada), std::string::npos);
    EXPECT_NE(texto.find("</enviNFe>"), std::string::npos);

    // The signer was called with the verb, the tag and the two files; its settings file is owner-only
    // and went back to NFECERT.
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    EXPECT_NE(jornal.find("\"assina\",\"infNFe\""), std::string::npos) << jornal;
    struct stat st {};
    ASSERT_EQ(::stat((exe / assinador::kIniNFe).c_str(), &st), 0);
    // Reading and writing for the owner and nothing for others; the mask drops the file type bits
    // that stat returns with the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600);
    plat::db::Query q(*cn);
    q.SetSQL("SELECT TEXTOCERTIFICADO FROM NFECERT WHERE CODEMPRESA = '01'");
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_NE(q.FieldByName("TEXTOCERTIFICADO").AsString().find("EnviaVersaoXML=4.00"), std::string::npos);

    // Issued again from the same state: refused only once authorised.
    EXPECT_EQ(Emitir(), "");
}

TEST_F(EmissaoNFe, WithoutLotFlagNoLotFile) {
    // Signing and storing go on as usual; the flag leaves out only the lot file.
    ASSERT_EQ(Emitir("1", "N"), "");
    EXPECT_FALSE(plat::FileExists(Arquivo("XML_LOTE00001234.XML")));
    EXPECT_FALSE(plat::FileExists(Arquivo("XML_NFE00001234.XML")));
    EXPECT_EQ(Coluna("STATUS"), "I");
}

TEST_F(EmissaoNFe, FailedSigningNeverStoresAnEarlierDocument) {
    // A document left by an earlier run, and a signer that fails without writing.
    plat::WriteFileBytes(Arquivo("NFE_ASSINADA00001234.XML"), "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>");
    // The twin writes two lines, the mark of a fatal error and its reason, ends with code 1 and
    // creates no signed file, so the old file from above is the only one the run could pick up by
    // mistake.
    Cenario("[assina]\nsaida=Erro Fatal|Certificado inválido\ncodigo=1\n");
    const std::string erro = Emitir();
    // The missing document, translated for the user.
    EXPECT_EQ(erro, "Documento XML vazio ou ilegível\r\n");
    // No row at all, so the old document was not stored under this invoice.
    EXPECT_EQ(Coluna("STATUS"), "<none>");
    EXPECT_FALSE(plat::FileExists(Arquivo("XML_LOTE00001234.XML")));
    // The unsigned document stays for another try.
    EXPECT_TRUE(plat::FileExists(Arquivo("XML_NFE00001234.XML")));
}

TEST_F(EmissaoNFe, SchemaErrorOfTheSignedDocumentStopsTheRun) {
    // The official schema set: a document the twin copied unsigned misses its Signature.
    const std::string dir = MV_NFE_SCHEMA_DIR;
    Exec("UPDATE PARANFE SET DIRETORIOXSD = '" + dir + "'");
    // ORDEM gives the five files their place from 1 to 5, with the main schema first.
    int ordem = 0;
    for (const char* n : {"nfe_v4.00.xsd", "leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd",
                          "DFeTiposBasicos_v1.00.xsd", "xmldsig-core-schema_v1.01.xsd"})
        Exec("INSERT INTO PARANFEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFE', '4.00', '" +
             std::string(n) + "', " + std::to_string(++ordem) + ")");
    // Rows of other versions or kinds are not loaded.
    Exec("INSERT INTO PARANFEXSD (TIPOARQUIVO, VERSAOXML, NOMEARQUIVO, ORDEM) VALUES ('NFE', '3.10', 'nada.xsd', 1)");
    const std::string erro = Emitir();
    // The message must name the missing element and must not come from loading, which would mean
    // that the schemas and not the document had failed. A load of nada.xsd would show up in the
    // same way.
    EXPECT_NE(erro.find("Signature"), std::string::npos) << erro;
    EXPECT_EQ(erro.find("Erro ao carregar"), std::string::npos) << erro;
    EXPECT_EQ(Coluna("STATUS"), "<none>");

    // A missing schema file is reported as such.
    Exec("UPDATE PARANFEXSD SET NOMEARQUIVO = 'faltando.xsd' WHERE NOMEARQUIVO = 'nfe_v4.00.xsd'");
    // The name is changed only in the row of the main schema, and the message must begin with the
    // loading error.
    EXPECT_EQ(Emitir().rfind("Erro ao carregar os XSD's: ", 0), 0u);
}

TEST_F(EmissaoNFe, MissingVersionOrEnvironment) {
    // A blank layout version stops the run before it builds anything under a wrong one.
    Exec("UPDATE PARANFE SET VERSAOLAYOUT = ''");
    EXPECT_EQ(Emitir(), "Deverá ser informado os parâmetros de versão e tipo de ambiente da NF-e.");
}

} // namespace

namespace {

// The lot of invoice 00001234 issued, then sent through the twin, whose answers are templates
// filled with the invoice's key.
class TransmissaoNFe : public EmissaoNFe {
protected:
    // Records the waits instead of sleeping, so a run that would poll for half a minute ends at
    // once and the test can count its pauses.
    plat::ScopedRecordingSleeper sono;
    // The connection is reported as present without touching the network; a test may switch it off
    // through online.
    plat::ScopedConnectivityProbe internet{true};
    std::string chave;

    // As the journal shows in the tests below, service type 1 answers the status, 2 takes the lot
    // and 3 gives the lot result. The addresses differ in their last character, so a call can be
    // traced to its service.
    void SetUp() override {
        EmissaoNFe::SetUp();
        for (const char* tipo : {"1", "2", "3"})
            Exec(std::string("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '") +
                 tipo + "', '2', '4.00', 'https://127.0.0.1/ws" + tipo + "')");
        Exec("UPDATE PARANFE SET VERSAOCABECXML = '4.00', VERSAOPROCLOTEXML = '4.00', VERSAOPROCDISTXML = '4.00'");
        // Issues the invoice first, because the transmission needs its stored row, its lot file
        // and its key.
        ASSERT_EQ(Emitir(), "");
        chave = chaves[0];
        Modelo("ret103.xml", RetEnvi("103", "Lote recebido com sucesso", ""));
        Modelo("ret105.xml", RetCons("105", "Lote em processamento", ""));
    }
    void Modelo(const std::string& nome, const std::string& texto) { std::ofstream(exe / nome) << texto; }
    // One protocol group. The words in braces are filled by the twin from the keys of its scenario
    // section, so the template can be built before the values are known.
    static std::string Prot(const std::string& cStat, const std::string& xMotivo) {
        return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFE_PL</verAplic><chNFe>{chave}"
               "</chNFe><dhRecbto>2024-01-10T10:31:05-03:00</dhRecbto><nProt>{protocolo}</nProt><digVal>abc=</digVal>"
               "<cStat>" + cStat + "</cStat><xMotivo>" + xMotivo + "</xMotivo></infProt></protNFe>";
    }
    // The answer to a sending. Only status 103 carries a receipt, since the lot is then still to
    // be asked for; with 104 the protocol group comes in the same answer.
    static std::string RetEnvi(const std::string& cStat, const std::string& xMotivo, const std::string& prot) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>" + cStat + "</cStat><xMotivo>" +
               xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto>" +
               (cStat == "103" ? "<infRec><nRec>{recibo}</nRec><tMed>1</tMed></infRec>" : "") + prot +
               "</retEnviNFe>";
    }
    // The answer to the question about a lot. It names the receipt outside the protocol group and
    // has the status of the lot, while each protocol has one of its own.
    static std::string RetCons(const std::string& cStat, const std::string& xMotivo, const std::string& prot) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>{recibo}</nRec><cStat>" + cStat +
               "</cStat><xMotivo>" + xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto>" +
               prot + "</retConsReciNFe>";
    }
    // Sections of the twin: the sending answer, then `respostas` lot-result answers in turn.
    void Roteiro(const std::string& envio, const std::vector<std::string>& respostas = {}) {
        // {4} is the signer's fourth argument, the file where the caller expects the answer, and
        // the name after it is the template to be filled.
        std::string t = "[envia]\nchave=" + chave + "\nrecibo=351000000000123\nprotocolo=135240000000777\n"
                        "escreve={4}<" + envio + "\n";
        // One section for each poll, used in order, so the length of the list is the number of
        // answers the twin can give.
        for (const std::string& r : respostas)
            t += "[resultado]\nchave=" + chave + "\nrecibo=351000000000123\nprotocolo=135240000000777\n"
                 "escreve={4}<" + r + "\n";
        Cenario(t);
    }
    // Sends the invoice issued in SetUp and returns the message, empty on success. The tests
    // further down show two of the flags: the first true asks for the SVC route, the second false
    // leaves out the full send with an A3 certificate.
    std::string Transmitir() {
        std::string mensagem;
        G::FTransmitirXML(*cn, "01", mensagem, false, true, false, chaves, series, numeros);
        return mensagem;
    }
};

// The short road: one call of the signer, and the answer with 104 already holds the protocol. Row,
// stored document and files are checked after it.
TEST_F(TransmissaoNFe, SynchronousAuthorisationIsRecorded) {
    Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    Roteiro("ret104.xml");
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("PROTOCOLO"), "135240000000777");
    EXPECT_EQ(Coluna("STATUSPROC"), "100");
    EXPECT_NE(Coluna("DATAHORAPROTOCOLO"), "");
    const std::string proc = Coluna("PROTNFEASSINADAXML");
    // The stored document is a new wrapper around the signed invoice and the protocol, with its
    // own declaration and version.
    EXPECT_EQ(proc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/"
                         "nfe\" versao=\"4.00\">", 0), 0u) << proc;
    // In the answer the group inherited its namespace from the root. Taken out of it, it has to
    // declare the namespace itself, or it would mean something else in the new document.
    EXPECT_NE(proc.find("<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infProt><tpAmb>2"
                        "</tpAmb><verAplic>SP_NFE_PL</verAplic><chNFe>" + chave + "</chNFe>"),
              std::string::npos) << proc;
    EXPECT_NE(proc.find("</protNFe>\r\n</nfeProc>"), std::string::npos);
    // The signer was asked with the sending URL, the state code and version, the lot and the answer.
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    EXPECT_NE(jornal.find("\"envia\",\"https://127.0.0.1/ws2\",\"35;4.00\""), std::string::npos) << jornal;
    // Answers and transcripts of a success are gone.
    EXPECT_FALSE(plat::FileExists(Arquivo("RetEnvio00001234.xml")));
    EXPECT_FALSE(plat::FileExists(Arquivo("RetEnvio00001234.xml.txt")));
    // Every wait went through the sleeper.
    EXPECT_FALSE(sono->waits.empty());
}

// An answer whose namespace was dropped or changed is not the layout's: nothing is recorded and
// the clerk reads why in Portuguese, never the binding's English.
TEST_F(TransmissaoNFe, AnAnswerOutsideTheLayoutsNamespaceIsToldInPortuguese) {
    const std::string certo = RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e"));
    // The text to be replaced is also the case: with the attribute and its leading blank the
    // declaration disappears, and with the address alone it changes to another one.
    for (const std::string& ns : {std::string(" xmlns=\"http://www.portalfiscal.inf.br/nfe\""),
                                  std::string("http://www.portalfiscal.inf.br/nfe")}) {
        SCOPED_TRACE(ns);
        // The leading blank tells the two cases apart.
        const std::string resposta = ns[0] == ' ' ? plat::ReplaceAll(certo, ns, "")
                                                  : plat::ReplaceAll(certo, ns, "http://www.exemplo.com/outro");
        Modelo("ret104.xml", resposta);
        Roteiro("ret104.xml");
        EXPECT_EQ(Transmitir(), "A resposta da SEFAZ não é do leiaute da NF-e (outro elemento ou outro namespace): "
                                "nada foi gravado.");
        EXPECT_NE(Coluna("STATUS"), "A");
        EXPECT_EQ(Coluna("PROTOCOLO"), "");
    }
}

TEST_F(TransmissaoNFe, LotResultPolledUntilProcessed) {
    Modelo("ret104.xml", RetCons("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    // Fourteen answers still in processing and then the final one make fifteen polls, the most the
    // run allows, as the case "processing" of the next test shows.
    std::vector<std::string> respostas(14, "ret105.xml");
    respostas.push_back("ret104.xml");
    Roteiro("ret103.xml", respostas);
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("PROTOCOLO"), "135240000000777");
    EXPECT_NE(Coluna("DATAHORAPROTOCOLO"), "");
    EXPECT_NE(Coluna("PROTNFEASSINADAXML").find("</protNFe>\r\n</nfeProc>"), std::string::npos);
    // An authorisation found by polling is queued for distribution just like a synchronous one.
    EXPECT_EQ(Coluna("SINCEMISSAO"), "1");
    // The sending answer cleared the synchronous flag; the request named the receipt.
    EXPECT_FALSE(G::Configuracao().EnvioSincronoAtivo);
    EXPECT_FALSE(plat::FileExists(Arquivo("RetStatus00001234.xml")));
    EXPECT_FALSE(plat::FileExists(Arquivo("ConsLote00001234.xml")));
    // Fifteen waits of 2000 ms for fifteen polls: one belongs to each poll, the first and the last
    // included.
    EXPECT_EQ(std::count(sono->waits.begin(), sono->waits.end(), 2000), 15);
}

// Each case ends in its own status letter: E for a lot still in processing or refused as a whole,
// D for a denial and R for a rejected invoice. The text is checked at its two ends, because the
// middle depends on the message catalogue.
TEST_F(TransmissaoNFe, OutcomesOfTheLotResult) {
    struct Caso {
        const char* nome;
        std::string resposta;
        int polls105;
        const char* status;
        std::string inicio;  // the message starts with it
        std::string fim;     // and ends with it
    } casos[] = {
        {"processing", RetCons("105", "Lote em processamento", ""), 15, "E", "Lote em processamento", ""},
        {"denied", RetCons("104", "Lote processado", Prot("302", "Uso Denegado: Irregularidade fiscal do destinatario")),
         0, "D", "Uso Denegado", " junto a SEFAZ."},
        {"rejected lot", RetCons("225", "Rejeicao: Falha no Schema XML do lote de NFe", ""), 0, "E", "-Rejeicao-", ""},
        {"rejected invoice", RetCons("104", "Lote processado", Prot("539", "Rejeicao: Duplicidade de NF-e")), 0, "R",
         "-Rejeicao-", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec("UPDATE COMPLNFE SET STATUS = 'I', RETORNOENVIOXML = NULL");
        Modelo("caso.xml", c.resposta);
        // With 15 the run uses up its polls on answers in processing; with 0 the first poll
        // already gets the answer of the case.
        std::vector<std::string> respostas(c.polls105, "ret105.xml");
        if (!c.polls105) respostas.push_back("caso.xml");
        Roteiro("ret103.xml", respostas);
        // The receipt answer of the case before cleared this flag, so it is set again to give each
        // case the same start.
        G::Configuracao().EnvioSincronoAtivo = true;
        const std::string m = Transmitir();
        EXPECT_EQ(m.rfind(c.inicio, 0), 0u) << m;
        // Checks the ending by hand: the length is compared first, so that the subtraction cannot
        // go below zero when the message is shorter than the expected end.
        EXPECT_TRUE(m.size() >= c.fim.size() && m.compare(m.size() - c.fim.size(), c.fim.size(), c.fim) == 0) << m;
        EXPECT_EQ(Coluna("STATUS"), c.status);
        // A failure leaves the answers for inspection.
        EXPECT_TRUE(plat::FileExists(Arquivo("RetStatus00001234.xml")));
    }
    // The rejected lot is kept with the invoice.
    EXPECT_NE(Coluna("RETORNOENVIOXML").find("<cStat>539</cStat>"), std::string::npos);
}

// The signer's reason is the message (an answer cut or not XML is told as such), never the
// answer file's path on this machine.
TEST_F(TransmissaoNFe, FatalSignerErrorEndsTheWaitAtOnce) {
    Cenario("[envia]\nsaida=Erro Fatal|Certificado inválido\ncodigo=1\n");
    const std::string m = Transmitir();
    EXPECT_EQ(m, "Certificado inválido");
    std::string fatal;
    // The answer file is still there and can be read again; read directly, the reason comes with a
    // dash in front, which Transmitir leaves out.
    G::LerErroFatal(Arquivo("RetEnvio00001234.xml"), fatal);
    EXPECT_EQ(fatal, "-Certificado inválido");
    // One poll of the answer, not a minute of them.
    EXPECT_LT(std::count(sono->waits.begin(), sono->waits.end(), 300), 3);
    // Nothing was sent, so the invoice stays issued and can be transmitted again.
    EXPECT_EQ(Coluna("STATUS"), "I");
}

TEST_F(TransmissaoNFe, NoInternetNoSending) {
    internet->online = false;
    EXPECT_EQ(Transmitir(), "Falha de comunicação com a internet.");
    // The journal holds the signing of SetUp but no sending, so the check for a connection comes
    // before the signer is called.
    EXPECT_EQ(plat::ReadFileBytes(exe / "jornal.jsonl").find("\"envia\""), std::string::npos);
}

TEST_F(TransmissaoNFe, AnswerWithTwoDeclarationsKeepsTheSecond) {
    // RetEnvi already begins with a declaration, so the answer has two with a line break between
    // them, which no XML parser accepts as it stands.
    Modelo("ret104.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" +
                             RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    Roteiro("ret104.xml");
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    // The stored answer has one declaration followed directly by the root, so the first of the two
    // and the line break were dropped.
    EXPECT_EQ(Coluna("RECEBIMENTOXML").rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe", 0), 0u);
}

// A denial is recorded with its protocol number, as an authorisation is: one without it (absent or
// empty) is an incomplete answer that records nothing, synchronous or by lot. The program's own
// refusal of an answer is told as such, never marked as the authority's rejection.
TEST_F(TransmissaoNFe, ADenialWithoutItsProtocolNumberAndTheProgramsOwnRefusals) {
    // The first two cases lack the protocol number in different ways, as a missing element and as
    // an empty one. The third is a complete authorisation, but for a key that was not sent.
    struct Caso {
        const char* nome;
        std::string prot;
        std::string dito;
    } casos[] = {
        {"denial without nProt",
         plat::ReplaceAll(Prot("302", "Uso Denegado: Irregularidade fiscal do destinatario"), "<nProt>{protocolo}</nProt>", ""),
         "sem o número do protocolo (nProt)"},
        {"denial with nProt empty",
         plat::ReplaceAll(Prot("302", "Uso Denegado: Irregularidade fiscal do destinatario"), "{protocolo}", ""),
         "sem o número do protocolo (nProt)"},
        {"another key's protocol",
         plat::ReplaceAll(Prot("100", "Autorizado o uso da NF-e"), "<chNFe>{chave}", "<chNFe>35240112345678000195550010000012341000000010"),
         "outra nota"},
    };
    // Both roads must refuse the same way: 2 roads by 3 cases make 6 runs. In the lot road the
    // sending succeeds with a receipt and the faulty protocol comes with the poll.
    for (const char* caminho : {"synchronous", "lot"}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(caminho) + ", " + c.nome);
            // Brings the row back to its state after issuing, so that an empty protocol afterwards
            // is the work of this run.
            Exec("UPDATE COMPLNFE SET STATUS = 'I', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, STATUSPROC = NULL "
                 "WHERE NUMNF = '00001234'");
            if (std::string(caminho) == "synchronous") {
                Modelo("caso.xml", RetEnvi("104", "Lote processado", c.prot));
                Roteiro("caso.xml");
            } else {
                Modelo("caso.xml", RetCons("104", "Lote processado", c.prot));
                Roteiro("ret103.xml", {"caso.xml"});
            }
            G::Configuracao().EnvioSincronoAtivo = true;
            const std::string m = Transmitir();
            EXPECT_NE(m.find(c.dito), std::string::npos) << m;
            EXPECT_NE(m.find("nada foi gravado"), std::string::npos) << m;
            // The mark is kept for refusals by the authority, so a caller that looks for it must
            // not find it here.
            EXPECT_EQ(m.find("-Rejeicao-"), std::string::npos) << m;
            EXPECT_NE(Coluna("STATUS"), "D");
            EXPECT_NE(Coluna("STATUS"), "A");
            EXPECT_EQ(Coluna("PROTOCOLO"), "");
            EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
        }
    }
}

} // namespace

namespace {

// Adds service type 6, the query by key, to the addresses of the transmission. With it a run that
// is rejected can ask about its own key.
class ConsultaNFe : public TransmissaoNFe {
protected:
    void SetUp() override {
        TransmissaoNFe::SetUp();
        Exec("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '6', '2', '4.00', "
             "'https://127.0.0.1/ws6')");
        Exec("UPDATE PARANFE SET VERSAOCONSSITXML = '4.00', VERSAODADOSCABECXML = '4.00'");
    }
    // The parameters set the status of the whole answer; the protocol group inside says 100
    // whatever they are. Its number ends in 888 and that of a sending in 777, so the row shows
    // which answer was recorded.
    static std::string RetSit(const std::string& cStat, const std::string& xMotivo) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>" + cStat + "</cStat><xMotivo>" +
               xMotivo + "</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T11:00:00-03:00</dhRecbto><chNFe>{chave}</chNFe>"
               "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>{chave}</chNFe>"
               "<dhRecbto>2024-01-10T10:31:05-03:00</dhRecbto><nProt>135240000000888</nProt><digVal>abc=</digVal>"
               "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retConsSitNFe>";
    }
    // Replaces the whole scenario, so the twin answers nothing but the query afterwards. The
    // receipt and protocol words are not filled here.
    void Consulta(const std::string& modelo) {
        Cenario("[consultanota]\nchave=" + chave + "\nescreve={4}<" + modelo + "\n");
    }
};

TEST_F(ConsultaNFe, AuthorisedAnswerRebuildsTheLotResult) {
    // With this version blank the rebuilt result below carries SEF in its versao attributes.
    Exec("UPDATE PARANFE SET VERSAOPROCLOTEXML = ''");
    Modelo("sit150.xml", RetSit("150", "Autorizado o uso da NF-e, autorizacao fora de prazo"));
    Consulta("sit150.xml");
    // 150, authorised out of time, counts as an authorisation just like 100.
    EXPECT_TRUE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("PROTOCOLO"), "135240000000888");
    // The stored lot result is built and not copied: its status is 104, its reason is that of the
    // query, and the protocol group holds the time, number, digest and status found there.
    // verAplic says SEF although the answer said SP.
    EXPECT_EQ(Coluna("RETORNOENVIOXML"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
              "versao=\"SEF\"><tpAmb>2</tpAmb><verAplic>SEF</verAplic><nRec>35</nRec><cStat>104</cStat><xMotivo>"
              "Autorizado o uso da NF-e, autorizacao fora de prazo</xMotivo><cUF>35</cUF><protNFe versao=\"SEF\">"
              "<infProt><tpAmb>2</tpAmb><verAplic>SEF</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>"
              "2024-01-10T10:31:05-03:00</dhRecbto><nProt>135240000000888</nProt><digVal>abc=</digVal><cStat>100"
              "</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></retConsReciNFe>");
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    EXPECT_NE(jornal.find("\"consultanota\",\"https://127.0.0.1/ws6\",\"35;4.00\""), std::string::npos) << jornal;

    // 125 records the protocol with "E" and reports no authorisation.
    Modelo("sit125.xml", RetSit("125", "Rejeicao: Chave de acesso inexistente"));
    Consulta("sit125.xml");
    // The group inside the answer still says 100, so the status of the answer itself decides.
    EXPECT_FALSE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
    EXPECT_EQ(Coluna("STATUS"), "E");
}

TEST_F(ConsultaNFe, RejectionEndsWellWhenTheKeyQueryFindsItAuthorised) {
    Modelo("ret225.xml", RetEnvi("225", "Rejeicao: Falha no Schema XML", ""));
    Modelo("sit100.xml", RetSit("100", "Autorizado o uso da NF-e"));
    // Both sections are in one scenario, because the run goes from the rejected sending to the
    // query by itself. The empty message then means that the 225 was overruled.
    Cenario("[envia]\nescreve={4}<ret225.xml\n[consultanota]\nchave=" + chave + "\nescreve={4}<sit100.xml\n");
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
}

// An answer is recorded only when it is about the invoice sent and gives one outcome: a protocol
// giving its status twice, two protocols for the key, a digest that is not the invoice's, a
// protocol number another invoice holds, a protocol about another key. Synchronous sending and lot
// result alike: nothing is recorded, the run reports no success, and the authority's correct
// answer to the query by key then records the invoice once.
TEST_F(ConsultaNFe, AnAnswerNotAboutTheInvoiceOrGivingTwoOutcomesIsNotRecorded) {
    // The stored invoice carries the digest the authority's answers give (the twin signs nothing).
    Exec("UPDATE COMPLNFE SET NFEASSINADAXML = REPLACE(NFEASSINADAXML, '</NFe>', '<Signature><SignedInfo><Reference>"
         "<DigestValue>abc=</DigestValue></Reference></SignedInfo></Signature></NFe>')");
    // Another invoice already has the number that the twin fills into protocols, so even a
    // faultless authorisation must be refused in the case "a protocol another invoice holds".
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, PROTOCOLO) VALUES ('01', '00001299', '01', 'A', "
         "'135240000000777')");
    std::string outra = chave;
    // Changes one digit and keeps the length of 44. The choice between 8 and 9 makes sure that the
    // digit really differs.
    outra[40] = outra[40] == '9' ? '8' : '9';
    const std::string autorizado = Prot("100", "Autorizado o uso da NF-e");
    // Replaces the first occurrence only. The text looked for must be there: otherwise find gives
    // npos and replace throws, so a template that changes cannot quietly leave a case without its
    // fault.
    auto troca = [](std::string t, const std::string& de, const std::string& para) {
        return t.replace(t.find(de), de.size(), para);
    };
    struct Caso {
        const char* nome;
        std::string protocolos;
        const char* dito;
    } casos[] = {
        {"cStat 100 then 539", troca(autorizado, "</cStat>", "</cStat><cStat>539</cStat>"), "cStat"},
        {"100 then 539", autorizado + Prot("539", "Rejeicao: Duplicidade de NF-e"), "2 protocolos"},
        {"539 then 100", Prot("539", "Autorizado o uso da NF-e") + autorizado, "2 protocolos"},
        {"another digest", troca(autorizado, "abc=", "b3V0cm8="), "digest"},
        {"a protocol another invoice holds", autorizado, "135240000000777"},
        {"another key", troca(autorizado, "{chave}", outra), outra.c_str()},
    };
    // Two roads by six cases, twelve runs in all. The message must name the fault of its own case,
    // since a general refusal would not show that the right rule was at work.
    for (const bool sincrono : {true, false}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(sincrono ? "synchronous: " : "lot: ") + c.nome);
            Exec("UPDATE COMPLNFE SET STATUS = 'I', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, STATUSPROC = NULL "
                 "WHERE NUMNF = '00001234'");
            if (sincrono) {
                Modelo("caso.xml", RetEnvi("104", "Lote processado", c.protocolos));
                Roteiro("caso.xml");
            } else {
                Modelo("caso.xml", RetCons("104", "Lote processado", c.protocolos));
                Roteiro("ret103.xml", {"caso.xml"});
            }
            G::Configuracao().EnvioSincronoAtivo = true;
            const std::string m = Transmitir();
            EXPECT_NE(m, "");
            EXPECT_NE(m.find(c.dito), std::string::npos) << m;
            EXPECT_NE(Coluna("STATUS"), "A");
            EXPECT_EQ(Coluna("PROTOCOLO"), "");
            EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
            // This column is not reset between the cases, so from the second one on it also shows
            // that the query by key in the round before did not queue the invoice.
            EXPECT_EQ(Coluna("SINCEMISSAO"), "0");

            Modelo("sit.xml", RetSit("100", "Autorizado o uso da NF-e"));
            // Asked twice: the second time the protocol is already in the table, but on this same
            // invoice, and so must not count as one that another invoice holds.
            for (int vez = 0; vez < 2; ++vez) {
                Consulta("sit.xml");
                EXPECT_TRUE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
                EXPECT_EQ(Coluna("STATUS"), "A");
                EXPECT_EQ(Coluna("PROTOCOLO"), "135240000000888");
            }
        }
    }
    // The query by key is held to the same.
    Exec("UPDATE COMPLNFE SET STATUS = 'E', PROTOCOLO = NULL WHERE NUMNF = '00001234'");
    // The longer text is needed because the answer has a cStat of its own before the group; with
    // the digest's end in front, the second status goes inside the protocol.
    Modelo("sit.xml", troca(RetSit("100", "Autorizado o uso da NF-e"), "</digVal><cStat>100</cStat>",
                            "</digVal><cStat>100</cStat><cStat>539</cStat>"));
    Consulta("sit.xml");
    EXPECT_FALSE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
    EXPECT_EQ(Coluna("STATUS"), "E");
    EXPECT_EQ(Coluna("PROTOCOLO"), "");
}

// The invoice deleted elsewhere before the query's answer is recorded: nothing recorded, no success.
TEST_F(ConsultaNFe, AQueryForAnInvoiceGoneElsewhereIsNoSuccess) {
    Modelo("sit.xml", RetSit("100", "Autorizado o uso da NF-e"));
    Consulta("sit.xml");
    // Removed after the scenario is ready, so the answer is a good authorisation and only the row
    // is missing.
    Exec("DELETE FROM COMPLNFE WHERE NUMNF = '00001234'");
    EXPECT_FALSE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
    EXPECT_EQ(Coluna("STATUS"), "<none>");
}

// The query's answer carries another invoice's protocol before this one's: what is shown and what
// is recorded (the protocol, its time and the rebuilt lot result) are this invoice's, asked once or
// twice; an answer giving this invoice two outcomes records nothing, not even a pending mark.
TEST_F(ConsultaNFe, AQueryCarryingAnotherInvoicesProtocolShowsAndRecordsOnlyOurs) {
    std::string outra = chave;
    outra[40] = outra[40] == '9' ? '8' : '9';
    // A complete protocol for another key, with its own number, year and digest. Any of them in
    // the results below would show that the first group was taken without comparing the key.
    const std::string alheio = "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" +
                               outra + "</chNFe><dhRecbto>2020-02-02T02:02:02-03:00</dhRecbto><nProt>135240000000777"
                               "</nProt><digVal>b3V0cm8=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
                               "</xMotivo></infProt></protNFe>";
    // Puts the other group before the first one in the text, so a reader that takes the first
    // protocol would get the wrong one.
    auto antes = [&](std::string t) { return t.insert(t.find("<protNFe"), alheio); };
    Modelo("sit.xml", antes(RetSit("100", "Autorizado o uso da NF-e")));
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        Consulta("sit.xml");
        std::string mensagem, protocolo, dataHora, mensagemRetorno, cStat;
        // The screen's query: it returns its results through the last parameters, and
        // PConsultarChaveAcesso below is the one that records. Both must choose the same group.
        G::FConsultaNota(*cn, chave, mensagem, false, "01", protocolo, dataHora, mensagemRetorno, cStat);
        EXPECT_EQ(protocolo, "135240000000888");
        // Shown as day, month and year with the clock time of the answer; the offset of -03:00 is
        // dropped and not added in.
        EXPECT_EQ(dataHora, "10/01/2024 10:31:05");
        Consulta("sit.xml");
        EXPECT_TRUE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
        EXPECT_EQ(Coluna("STATUS"), "A");
        EXPECT_EQ(Coluna("PROTOCOLO"), "135240000000888");
        const std::string retorno = Coluna("RETORNOENVIOXML");
        EXPECT_NE(retorno.find("<nProt>135240000000888</nProt>"), std::string::npos) << retorno;
        EXPECT_EQ(retorno.find("777"), std::string::npos) << retorno;
        EXPECT_EQ(retorno.find("2020-02-02"), std::string::npos) << retorno;
    }
    // The answer's own status given twice (authorised, then cancelled) is two outcomes: nothing is
    // shown or recorded.
    Exec("UPDATE COMPLNFE SET STATUS = 'E', PROTOCOLO = NULL WHERE NUMNF = '00001234'");
    std::string duasVezes = RetSit("100", "Autorizado o uso da NF-e");
    // The first xMotivo belongs to the answer itself, so 101 lands beside its 100 and outside the
    // protocol group.
    duasVezes.insert(duasVezes.find("<xMotivo>"), "<cStat>101</cStat>");
    Modelo("sit2.xml", duasVezes);
    Consulta("sit2.xml");
    {
        std::string mensagem, protocolo, dataHora, mensagemRetorno, cStat;
        G::FConsultaNota(*cn, chave, mensagem, false, "01", protocolo, dataHora, mensagemRetorno, cStat);
        // Empty instead of one of the two codes, and the reason goes to mensagemRetorno, so a
        // screen cannot show half of a contradiction.
        EXPECT_EQ(cStat, "");
        EXPECT_EQ(protocolo, "");
        EXPECT_NE(mensagemRetorno.find("cStat"), std::string::npos) << mensagemRetorno;
    }
    Consulta("sit2.xml");
    EXPECT_FALSE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
    EXPECT_EQ(Coluna("STATUS"), "E");
    EXPECT_EQ(Coluna("PROTOCOLO"), "");
    // 125 beside two protocols for this invoice: nothing recorded.
    Exec("UPDATE COMPLNFE SET STATUS = 'I', PROTOCOLO = NULL WHERE NUMNF = '00001234'");
    std::string dois = RetSit("125", "Rejeicao: Chave de acesso inexistente");
    // The 10 is the length of the closing tag, so a to b is the whole group and the insertion puts
    // an identical copy right after it.
    const auto a = dois.find("<protNFe"), b = dois.find("</protNFe>") + 10;
    dois.insert(b, dois.substr(a, b - a));
    Modelo("sit125.xml", dois);
    Consulta("sit125.xml");
    EXPECT_FALSE(G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234"));
    // A plain 125 sets E, as the first test of this fixture shows. With two protocols the row
    // keeps its I, so the ambiguity is found before any mark is made.
    EXPECT_EQ(Coluna("STATUS"), "I");
    EXPECT_EQ(Coluna("PROTOCOLO"), "");
}

// Every answer the authority's layout allows, for each outcome, synchronous sending, lot result and
// query by key alike: written with the namespace as a prefix, with comments and line breaks between
// its elements, without the optional digest or with the optional message, after another invoice's
// protocol. An authorisation (100, or 150 out of time) records the invoice authorised with its own
// protocol group in the stored XML; a denial records no authorisation; an authorisation without
// its protocol number records nothing and is no success.
TEST_F(ConsultaNFe, EveryAnswerTheLayoutAllowsIsRecordedAsTheAuthorityGaveIt) {
    Exec("UPDATE COMPLNFE SET NFEASSINADAXML = REPLACE(NFEASSINADAXML, '</NFe>', '<Signature><SignedInfo><Reference>"
         "<DigestValue>abc=</DigestValue></Reference></SignedInfo></Signature></NFe>')");
    std::string outra = chave;
    outra[40] = outra[40] == '9' ? '8' : '9';
    // Rewrites an answer with the prefix nfe on its elements. It starts after the declaration,
    // whose own bracket must stay as it is.
    auto prefixado = [](const std::string& t) {
        const auto corpo = t.find("?>") + 2;
        std::string r = t.substr(0, corpo);
        for (std::size_t i = corpo; i < t.size(); ++i) {
            r += t[i];
            // An opening tag gets the prefix right after its bracket; for a closing one the slash
            // is written first and skipped, so </cStat> becomes </nfe:cStat>.
            if (t[i] == '<') r += t[i + 1] == '/' ? (++i, "/nfe:") : "nfe:";
        }
        return plat::ReplaceAll(r, "xmlns=\"http://www.portalfiscal.inf.br/nfe\"",
                                "xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe\"");
    };
    auto comentado = [](const std::string& t) {
        std::string r;
        for (std::size_t i = 0; i < t.size(); ++i) {
            r += t[i];
            // A comment goes only where one element ends or opens and another opens directly after
            // it: not before a closing tag, not into text, and not after the declaration, whose
            // last character before the bracket is a question mark.
            if (t[i] == '>' && i + 2 < t.size() && t[i + 1] == '<' && t[i + 2] != '/' && t[i - 1] != '?')
                r += "\r\n  <!-- resposta da SEFAZ -->\r\n  ";
        }
        return r;
    };
    // Removes each occurrence of an element with its content. The 3 counts the bracket, slash and
    // bracket of the closing tag, so for digVal 9 characters go after the position found. Without
    // an occurrence the text comes back unchanged.
    auto sem = [](std::string t, const std::string& campo) {
        for (auto a = t.find("<" + campo + ">"); a != std::string::npos; a = t.find("<" + campo + ">"))
            t.erase(a, t.find("</" + campo + ">", a) + campo.size() + 3 - a);
        return t;
    };
    // The digest here differs too, so comparing it with the invoice's would also go wrong if this
    // group were taken.
    const std::string alheio = "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" +
                               outra + "</chNFe><dhRecbto>2020-02-02T02:02:02-03:00</dhRecbto><nProt>135240000000999"
                               "</nProt><digVal>b3V0cm8=</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e"
                               "</xMotivo></infProt></protNFe>";
    // A std::function, because some of the variants capture the other key's group or a helper and
    // some are plain lambdas.
    struct Variante {
        const char* nome;
        std::function<std::string(const std::string&)> altera;
    };
    const std::vector<Variante> variantes = {
        {"as built", [](const std::string& t) { return t; }},
        {"namespace as a prefix", prefixado},
        {"comments between the elements", comentado},
        {"no digVal", [&](const std::string& t) { return sem(t, "digVal"); }},
        {"cMsg and xMsg",
         [](const std::string& t) {
             return plat::ReplaceAll(t, "</xMotivo></infProt>", "</xMotivo><cMsg>200</cMsg><xMsg>Mensagem</xMsg></infProt>");
         }},
        {"another invoice's protocol first",
         [&](std::string t) { return t.insert(t.find("<protNFe"), alheio); }},
    };
    // The last two rows are authorisations without a usable number: a null pointer takes the
    // element out, and an empty text leaves it with nothing inside.
    struct Desfecho {
        const char* cStat;
        const char* xMotivo;
        const char* nProt;  // nullptr: no nProt element
    } desfechos[] = {
        {"100", "Autorizado o uso da NF-e", "{protocolo}"},
        {"150", "Autorizado o uso da NF-e, autorizacao fora de prazo", "{protocolo}"},
        {"302", "Uso Denegado: Irregularidade fiscal do destinatario", "{protocolo}"},
        {"100", "Autorizado o uso da NF-e", nullptr},
        {"100", "Autorizado o uso da NF-e", ""},
    };
    // 3 roads by 6 variants by 5 outcomes make 90 runs, which is why the trace names all three
    // parts.
    for (const char* caminho : {"synchronous", "lot", "query"}) {
        for (const Variante& v : variantes) {
            for (const Desfecho& d : desfechos) {
                SCOPED_TRACE(std::string(caminho) + ", " + v.nome + ", " + d.cStat +
                             (d.nProt ? (*d.nProt ? "" : " with nProt empty") : " without nProt"));
                // Each run starts from the issued state. Otherwise an authorisation of the run
                // before would pass for the result of this one.
                Exec("UPDATE COMPLNFE SET STATUS = 'I', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, "
                     "STATUSPROC = NULL WHERE NUMNF = '00001234'");
                std::string prot = Prot(d.cStat, d.xMotivo);
                if (!d.nProt) prot = sem(prot, "nProt");
                else prot = plat::ReplaceAll(prot, "{protocolo}", d.nProt);
                const std::string c = caminho;
                bool ok;
                std::string m;
                if (c == "query") {
                    std::string t = RetSit(d.cStat, d.xMotivo);
                    // Swaps the fixed group of RetSit for the one built for this outcome; the 10
                    // again takes in the closing tag. The protocol word is filled here because the
                    // query's scenario supplies the key alone.
                    t.replace(t.find("<protNFe"), t.find("</protNFe>") + 10 - t.find("<protNFe"),
                              plat::ReplaceAll(prot, "{protocolo}", "135240000000777"));
                    Modelo("caso.xml", v.altera(plat::ReplaceAll(t, "{chave}", chave)));
                    Consulta("caso.xml");
                    ok = G::PConsultarChaveAcesso(*cn, "01", true, chave, "1", "00001234");
                } else {
                    if (c == "synchronous") {
                        Modelo("caso.xml", v.altera(RetEnvi("104", "Lote processado", prot)));
                        Roteiro("caso.xml");
                    } else {
                        Modelo("caso.xml", v.altera(RetCons("104", "Lote processado", prot)));
                        Roteiro("ret103.xml", {"caso.xml"});
                    }
                    // The sending with a receipt in the lot road clears this flag, and the
                    // synchronous road relies on it.
                    G::Configuracao().EnvioSincronoAtivo = true;
                    m = Transmitir();
                    ok = m.empty();
                }
                // Success is expected for 100 and 150 with a number in nProt: 2 of the 5 outcomes.
                const bool autoriza = d.nProt && *d.nProt && std::string(d.cStat) != "302";
                if (!autoriza) {
                    EXPECT_FALSE(ok) << m;
                    EXPECT_NE(Coluna("STATUS"), "A");
                    // A denial with its number is left out of this check, since the sending roads
                    // record its protocol too.
                    if (std::string(d.cStat) != "302") {
                        EXPECT_EQ(Coluna("PROTOCOLO"), "");
                        // The query gives back only true or false and m stays empty there, so the
                        // wording can be checked for the sending roads alone.
                        if (c != "query") {
                            EXPECT_NE(m.find("nada foi gravado"), std::string::npos) << m;
                        }
                    }
                    EXPECT_EQ(Coluna("PROTNFEASSINADAXML").find("<cStat>100</cStat>"), std::string::npos);
                    continue;
                }
                EXPECT_TRUE(ok) << m;
                EXPECT_EQ(Coluna("STATUS"), "A");
                EXPECT_EQ(Coluna("PROTOCOLO"), "135240000000777");
                const std::string proc = Coluna("PROTNFEASSINADAXML");
                EXPECT_NE(proc.find("<chNFe>" + chave + "</chNFe>"), std::string::npos) << proc;
                EXPECT_NE(proc.find("<nProt>135240000000777</nProt>"), std::string::npos) << proc;
                EXPECT_EQ(proc.find("---"), std::string::npos) << proc;
                // The stored document holds the group of this invoice and nothing of the other,
                // even when the other came first.
                EXPECT_EQ(proc.find(outra), std::string::npos) << proc;
            }
        }
    }
}

// A duplicate (204, the answer to an invoice sent again after a lost answer) or a number another
// key holds (539), followed by the query by key that finds the invoice authorised: the invoice is
// stored authorised with its own protocol group.
TEST_F(ConsultaNFe, ADuplicateFollowedByTheQueryStoresTheProtocolGroup) {
    Modelo("sit100.xml", RetSit("100", "Autorizado o uso da NF-e"));
    for (const char* cStat : {"204", "539"}) {
        SCOPED_TRACE(cStat);
        Exec("UPDATE COMPLNFE SET STATUS = 'I', PROTOCOLO = NULL, PROTNFEASSINADAXML = NULL, STATUSPROC = NULL "
             "WHERE NUMNF = '00001234'");
        // A rejection carries no protocol number, so the element is taken out of the template.
        Modelo("dup.xml", RetEnvi("104", "Lote processado",
                                  plat::ReplaceAll(Prot(cStat, "Rejeicao: Duplicidade de NF-e"), "<nProt>{protocolo}</nProt>",
                                                   "")));
        // The key stands in both sections because each is filled from its own values. The run uses
        // the second one only after the rejection.
        Cenario("[envia]\nchave=" + chave + "\nescreve={4}<dup.xml\n[consultanota]\nchave=" + chave +
                "\nescreve={4}<sit100.xml\n");
        G::Configuracao().EnvioSincronoAtivo = true;
        EXPECT_EQ(Transmitir(), "");
        EXPECT_EQ(Coluna("STATUS"), "A");
        // 888 is the number in the query's answer, so the protocol comes from there and not from
        // the sending.
        EXPECT_EQ(Coluna("PROTOCOLO"), "135240000000888");
        const std::string proc = Coluna("PROTNFEASSINADAXML");
        EXPECT_NE(proc.find("<nProt>135240000000888</nProt>"), std::string::npos) << proc;
    }
}

// Rows an old fault stored with one protocol: the query after a duplicate finds the invoice
// authorised under a protocol another invoice already holds. Nothing is recorded, and the clerk
// reads which invoice holds it, never the duplicate's rejection alone nor a silent failure.
TEST_F(ConsultaNFe, ADuplicateWhoseQueryGivesAProtocolAnotherInvoiceHoldsNamesThatInvoice) {
    std::string outra = chave;
    outra[40] = outra[40] == '9' ? '8' : '9';
    // The row of the other invoice, with its own key and the number that the query is about to
    // give for ours.
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, PROTOCOLO, CHAVEACESSO) VALUES ('01', '00001299', "
         "'01', 'A', '135240000000888', '" + outra + "')");
    Modelo("sit100.xml", RetSit("100", "Autorizado o uso da NF-e"));
    Modelo("dup.xml", RetEnvi("104", "Lote processado",
                              plat::ReplaceAll(Prot("204", "Rejeicao: Duplicidade de NF-e"), "<nProt>{protocolo}</nProt>",
                                               "")));
    Cenario("[envia]\nchave=" + chave + "\nescreve={4}<dup.xml\n[consultanota]\nchave=" + chave +
            "\nescreve={4}<sit100.xml\n");
    G::Configuracao().EnvioSincronoAtivo = true;
    const std::string m = Transmitir();
    EXPECT_NE(m.find("O protocolo 135240000000888 da resposta da SEFAZ já pertence a outra nota (número 00001299, "
                     "série 01)"),
              std::string::npos)
        << m;
    EXPECT_NE(m.find("nada foi gravado"), std::string::npos) << m;
    // The answer's own words speak of an authorisation, and they must not reach the user when it
    // was not recorded.
    EXPECT_EQ(m.find("Autorizado"), std::string::npos) << m;
    EXPECT_NE(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("PROTOCOLO"), "");
    EXPECT_EQ(Coluna("PROTNFEASSINADAXML"), "");
    // The screen's query shows the same refusal, never the authorisation nothing recorded.
    Consulta("sit100.xml");
    // The out parameters for code and number stay empty, and the refusal is told in the return
    // message.
    std::string mensagem, protocolo, dataHora, mensagemRetorno, cStat;
    G::FConsultaNota(*cn, chave, mensagem, false, "01", protocolo, dataHora, mensagemRetorno, cStat);
    EXPECT_EQ(cStat, "");
    EXPECT_EQ(protocolo, "");
    EXPECT_NE(mensagemRetorno.find("já pertence a outra nota (número 00001299, série 01)"), std::string::npos)
        << mensagemRetorno;
    EXPECT_EQ(mensagemRetorno.find("Autorizado"), std::string::npos) << mensagemRetorno;
}

// 107 and 113 mean that the service can be used and leave the message empty; 114 and 108 each give
// a text.
TEST_F(ConsultaNFe, ServiceStatus) {
    // The receipt word stands where the status goes, so one template serves all codes and the
    // scenario sets the number.
    const std::string modelo =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>{recibo}</cStat><xMotivo>Servico</xMotivo>"
        "<cUF>35</cUF><dhRecbto>2024-01-10T10:00:00-03:00</dhRecbto></retConsStatServ>";
    Modelo("stat.xml", modelo);
    struct Caso {
        const char* cStat;
        std::string inicio;
    } casos[] = {{"107", ""}, {"113", ""}, {"114", "SVC desabilitada"}, {"108", "Status: 108"}};
    for (const Caso& c : casos) {
        Cenario(std::string("[status]\nrecibo=") + c.cStat + "\nescreve={4}<stat.xml\n");
        std::string m;
        G::PConsultarStatusServico(*cn, "TesteAssinaturaA3", m, "01");
        // An empty start matches any text, so for 107 and 113 this line proves nothing and the
        // next one does the checking.
        EXPECT_EQ(m.rfind(c.inicio, 0), 0u) << c.cStat << " " << m;
        EXPECT_EQ(m.empty(), c.inicio.empty()) << m;
        // The request is always deleted, the answer stays.
        EXPECT_FALSE(plat::FileExists(Arquivo("ConsSitWsTesteAssinaturaA3.xml")));
        EXPECT_TRUE(plat::FileExists(Arquivo("RetSitWsTesteAssinaturaA3.xml")));
    }
    // A fatal signer line ends the wait with the line after it.
    Cenario("[status]\nsaida=Erro Fatal|Certificado inválido\ncodigo=1\n");
    std::string m;
    G::PConsultarStatusServico(*cn, "00001234", m, "01");
    EXPECT_EQ(m, "Certificado inválido");
}

} // namespace

namespace {

// What the sending screen checks after a transmission, and the bulk status of the EPEC route.
class ConferenciaNFe : public TransmissaoNFe {
protected:
    // Fills the words in braces here, because these tests put answers into the table or the folder
    // without going through the twin.
    std::string Preenche(const std::string& modelo) {
        return plat::ReplaceAll(plat::ReplaceAll(plat::ReplaceAll(modelo, "{chave}", chave), "{recibo}",
                                                 "351000000000123"),
                                "{protocolo}", "135240000000777");
    }
};

// The check reads the stored lot result again and is true only for one protocol, with this key,
// that authorises. Nothing stored, a rejection, an unfinished lot, another key and two outcomes
// are all false.
TEST_F(ConferenciaNFe, KeyCheckOfTheStoredLotResult) {
    // Synchronous sending needs no check.
    EXPECT_TRUE(G::ConfereChaveRetorno(*cn, "01", "1", "00001234"));
    Exec("UPDATE PARANFE SET USAENVIOSINCRONO = 0");
    struct Caso {
        const char* nome;
        std::string retorno;
        bool esperado;
    } casos[] = {
        {"nothing stored", "", false},
        {"authorised", RetCons("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")), true},
        {"rejected", RetCons("104", "Lote processado", Prot("539", "Rejeicao: Duplicidade")), false},
        {"in processing", RetCons("105", "Lote em processamento", ""), false},
        {"another key", plat::ReplaceAll(RetCons("104", "Lote processado", Prot("100", "Autorizado")), "{chave}",
                                         std::string(44, '9')), false},
        {"two outcomes", RetCons("104", "Lote processado", Prot("100", "Autorizado") + Prot("539", "Rejeicao")), false},
    };
    for (const Caso& c : casos) {
        plat::db::Query w(*cn);
        // A parameter and not a literal, so the quotes of the XML need no doubling. Without a
        // WHERE clause it reaches the single row of the table.
        w.SetSQL("UPDATE COMPLNFE SET RETORNOENVIOXML = :R");
        w.ParamByName("R").AsString(Preenche(c.retorno));
        w.ExecSQL();
        EXPECT_EQ(G::ConfereChaveRetorno(*cn, "01", "1", "00001234"), c.esperado) << c.nome;
    }
}

TEST_F(ConferenciaNFe, ProtocolCheck) {
    EXPECT_TRUE(G::FConfereProtocolo(*cn, "01", "1", "00001234", "00001234"));
    Exec("UPDATE PARANFE SET USAENVIOSINCRONO = 0");
    // "G" and "L" count as authorised: no file is read.
    for (const char* s : {"A", "G", "L"}) {
        Exec(std::string("UPDATE COMPLNFE SET STATUS = '") + s + "', PROTOCOLO = '135240000000777'");
        EXPECT_TRUE(G::FConfereProtocolo(*cn, "01", "1", "00001234", "00001234")) << s;
    }
    // Status A without a number is not enough, and no answer lies in the folder that could supply
    // one.
    Exec("UPDATE COMPLNFE SET STATUS = 'A', PROTOCOLO = NULL");
    EXPECT_FALSE(G::FConfereProtocolo(*cn, "01", "1", "00001234", "00001234"));
    // The lot result left in the folder is classified, and its protocol recorded.
    Exec("UPDATE COMPLNFE SET STATUS = 'E'");
    std::ofstream(Arquivo("RetStatus00001234.xml"))
        << Preenche(RetCons("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    // The check writes as well: from E the row goes to A and the invoice is queued for
    // distribution, so calling it has effects.
    EXPECT_TRUE(G::FConfereProtocolo(*cn, "01", "1", "00001234", "00001234"));
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("SINCEMISSAO"), "1");
}

TEST_F(ConferenciaNFe, BulkStatusInOneTransaction) {
    Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '00001235', '01', 'I')");
    // A text from before, so that the empty message shows a success clearing it.
    std::string m = "antes";
    // No keys are given, so the rows are found by series and number. "1" and "01" both reach rows
    // stored as "01".
    G::FGravaStatusNotas(*cn, "01", m, {}, {"1", "01"}, {"00001234", "00001235"}, "T");
    EXPECT_EQ(m, "");
    plat::db::Query q(*cn);
    q.SetSQL("SELECT COUNT(*) AS N FROM COMPLNFE WHERE STATUS = 'T'");
    q.Open();
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
    q.Close();
    // A letter the column cannot take rolls both back.
    G::FGravaStatusNotas(*cn, "01", m, {}, {"1", "01"}, {"00001234", "00001235"}, "TOOLONG");
    EXPECT_NE(m, "");
    q.Open();
    // Both rows still hold T, so the failed call left none of them changed.
    EXPECT_EQ(q.FieldByName("N").AsInteger(), 2);
}

TEST_F(TransmissaoNFe, AuthorisedInvoiceIsQueuedForDistribution) {
    Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    Roteiro("ret104.xml");
    // Issuing alone does not queue the invoice; the mark must come from the authorisation below.
    EXPECT_EQ(Coluna("SINCEMISSAO"), "0");
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("SINCEMISSAO"), "1");
}

// The invoice deleted elsewhere while its answer was on the way: the authorisation is recorded
// nowhere, and the run says so instead of passing for a recorded one.
TEST_F(TransmissaoNFe, AnAnswerForAnInvoiceGoneElsewhereIsNoSuccess) {
    // The recording method is called directly with a finished answer, because the invoice must be
    // gone between the answer and the recording.
    const std::string arquivo = exe / "retgone.xml";
    const std::string texto = plat::ReplaceAll(
        plat::ReplaceAll(RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")), "{chave}", chave),
        "{protocolo}", "135240000000888");
    plat::WriteFileBytes(arquivo, texto);
    Exec("DELETE FROM COMPLNFE WHERE NUMNF = '00001234'");
    std::string mensagem;
    G::FGravaProtocolo(*cn, false, arquivo, mensagem, texto, "01", {chave}, {"1"}, {"00001234"});
    // "Processado" is what this method returns when it has recorded, so it must not appear here.
    // The transaction must be closed on this way out too.
    EXPECT_NE(mensagem, "Processado");
    EXPECT_NE(mensagem.find("não existe mais"), std::string::npos) << mensagem;
    EXPECT_FALSE(cn->InTransaction());
}

TEST_F(TransmissaoNFe, RejectedLotCarriesTheMarkAndTheCatalogueText) {
    Modelo("ret225.xml", RetEnvi("225", "Rejeicao: Falha no Schema XML do lote de NFe", ""));
    // The query that follows a rejection gets 217, not in the database, so it cannot rescue the
    // invoice and the rejection stands.
    Modelo("sit.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/"
                      "nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>217</cStat><xMotivo>Rejeicao: "
                      "NF-e nao consta na base de dados da SEFAZ</xMotivo><cUF>35</cUF></retConsSitNFe>");
    Exec("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('SP', '6', '2', '4.00', "
         "'https://127.0.0.1/ws6')");
    Cenario("[envia]\nescreve={4}<ret225.xml\n[consultanota]\nescreve={4}<sit.xml\n");
    // Built with the same class the run uses, so the comparison below is about the mark in front;
    // the line after it fixes the text itself.
    const std::string texto = TMensagemnfeDao(*cn).RetornaMensagem(
        "225", "Rejeicao: Falha no Schema XML do lote de NFe", false, "00001234", "01");
    EXPECT_EQ(Transmitir(), "-Rejeicao-" + texto);
    EXPECT_EQ(texto, "Status: 225 - Rejeicao: Falha no Schema XML do lote de NFe");
    EXPECT_NE(Coluna("STATUS"), "A");
    EXPECT_EQ(Coluna("SINCEMISSAO"), "0");
}

// The A3 road: the signer signs, sends and polls in one run and leaves retorno_a3.txt.
class TransmissaoA3 : public TransmissaoNFe {
protected:
    void SetUp() override {
        TransmissaoNFe::SetUp();
        // The issuing stored the signer settings of this machine; its certificate becomes an A3.
        Exec("UPDATE NFECERT SET CERTIFICADOA3 = 'S' WHERE CODEMPRESA = '01' AND SERIALHD = '" +
             TSessao::getInstancia().getSerialMaquina() + "'");
    }
    void TearDown() override {
        // A flag shared by the process and raised by one test, lowered here so that the next one
        // can transmit.
        FalhaAssinaturaA3 = false;
        TransmissaoNFe::TearDown();
    }
};

// The twin's line retorno_a3 holds a code and a text. Code 2 with a rejection leaves the row at I.
// Code 3 gives its text to the user, yet the row becomes A because the answer file beside it
// authorises. Code 0 without an answer ends in E.
TEST_F(TransmissaoA3, OutcomesOfTheFullSend) {
    Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    const std::string naoHouve = "Foi esperado o arquivo de retorno pela SEFAZ, mas não houve resposta.";
    struct Caso {
        const char* nome;
        std::string passos;   // the twin's lines of the run
        std::string inicio;   // the message starts with it ("" : empty message)
        const char* status;
    } casos[] = {
        {"authorised", "retorno_a3=0|Autorizado\nescreve={pasta}/RetEnvio00001234.xml<ret104.xml\n", "", "A"},
        {"rejected by the signer", "retorno_a3=2|Rejeicao: Certificado revogado\n", "-Rejeicao-", "I"},
        {"signer failure text", "retorno_a3=3|Certificado vencido\nescreve={pasta}/RetEnvio00001234.xml<ret104.xml\n",
         "Certificado vencido", "A"},
        {"no answer", "retorno_a3=0|Enviado\n", naoHouve, "E"},
        {"no result file", "", "Arquivo de retorno do processamento da NF-e para certificado A3 não encontrado.", "I"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Only status and protocol go back, which is what the row checks of the next case depend
        // on.
        Exec("UPDATE COMPLNFE SET STATUS = 'I', PROTOCOLO = NULL");
        // The word {pasta} is filled with the XML folder, so the twin can leave an answer exactly
        // where the run looks for it.
        Cenario("[enviocompleto]\nchave=" + chave + "\nrecibo=351000000000123\nprotocolo=135240000000777\npasta=" +
                pasta.string() + "\n" + c.passos);
        const std::string m = Transmitir();
        if (c.inicio.empty()) {
            EXPECT_EQ(m, "");
        } else {
            EXPECT_EQ(m.rfind(c.inicio, 0), 0u) << m;
        }
        EXPECT_EQ(Coluna("STATUS"), c.status);
        // The run's transcript goes with a success and stays for inspection after a failure.
        EXPECT_EQ(plat::FileExists(Arquivo("ProcA300001234.txt")), !m.empty());
        // The answer of this case would otherwise be found by the next, and "no answer" would be
        // judged by the authorisation before it.
        std::remove(Arquivo("RetEnvio00001234.xml").c_str());
    }
    // One run with the numeric state code and the invoice number; no separate sending.
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    EXPECT_NE(jornal.find("\"enviocompleto\",\"35\",\"00001234\""), std::string::npos) << jornal;
    EXPECT_EQ(jornal.find("\"envia\""), std::string::npos);
}

TEST_F(TransmissaoA3, SigningFailureOfAnEarlierRunStopsAtOnce) {
    FalhaAssinaturaA3 = true;
    EXPECT_EQ(Transmitir(), "Erro ao assinar XML.\rVerifique se o certificado digital A3 está conectado.");
    // The journal may already exist from the issuing in SetUp, so the test asks for the verb and
    // not just for the file.
    EXPECT_FALSE(plat::FileExists(exe / "jornal.jsonl") &&
                 plat::ReadFileBytes(exe / "jornal.jsonl").find("enviocompleto") != std::string::npos);
}

// The SVC route: the authoriser of the state's group, after its service status.
class TransmissaoSVC : public TransmissaoNFe {
protected:
    // Adds the addresses stored under VA beside those of SP. They say svc where the others say ws,
    // so the journal shows which authoriser was called.
    void SetUp() override {
        TransmissaoNFe::SetUp();
        for (const char* tipo : {"1", "2", "3"})
            Exec(std::string("INSERT INTO PARANFEWS (UFWS, TIPOWS, TIPOAMB, VERSAOXML, URLWS) VALUES ('VA', '") +
                 tipo + "', '2', '4.00', 'https://127.0.0.1/svc" + tipo + "')");
        Exec("UPDATE PARANFE SET VERSAODADOSCABECXML = '4.00'");
        Modelo("stat.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsStatServ xmlns=\"http://www.portalfiscal"
                           ".inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SVC</verAplic><cStat>{recibo}</cStat>"
                           "<xMotivo>Servico</xMotivo><cUF>35</cUF><dhRecbto>2024-01-10T10:00:00-03:00</dhRecbto>"
                           "</retConsStatServ>");
        Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    }
    // Hides the Roteiro of the base class: a status section comes first, since this route asks for
    // the service status before it sends.
    void Roteiro(const std::string& cStatStatus) {
        Cenario("[status]\nrecibo=" + cStatStatus + "\nescreve={4}<stat.xml\n[envia]\nchave=" + chave +
                "\nprotocolo=135240000000777\nescreve={4}<ret104.xml\n");
    }
};

TEST_F(TransmissaoSVC, InvoiceInSvcContingencyGoesToTheGroupsAuthoriser) {
    Exec("UPDATE COMPLNFE SET STATUSCONTING = 'SVC'");
    Roteiro("107");
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    // Address 1 of the group answers the status and address 2 takes the lot; with the state's own
    // addresses ws would stand in their place.
    EXPECT_NE(jornal.find("\"status\",\"https://127.0.0.1/svc1\""), std::string::npos) << jornal;
    EXPECT_NE(jornal.find("\"envia\",\"https://127.0.0.1/svc2\""), std::string::npos) << jornal;
    // The status files of a working service are gone; the switch lives for one transmission.
    EXPECT_FALSE(plat::FileExists(Arquivo("RetSitWs00001234.xml")));
    EXPECT_FALSE(plat::FileExists(Arquivo("ConsSitWs00001234.xml")));
    EXPECT_FALSE(G::Configuracao().EnvioSVCAtivo);
}

TEST_F(TransmissaoSVC, SwitchedOffSvcIsRecordedAndNothingIsSent) {
    Roteiro("114");
    std::string mensagem;
    // The first flag asks for SVC although the invoice is not marked for it. The answer 114 then
    // stops the run before the sending section, which the scenario does provide.
    G::FTransmitirXML(*cn, "01", mensagem, true, true, false, chaves, series, numeros);
    EXPECT_EQ(mensagem.rfind("-SVC desabilitada-", 0), 0u) << mensagem;
    // V sets this stop apart from a rejection, and the status answer is kept in SITSERVXML.
    EXPECT_EQ(Coluna("STATUS"), "V");
    EXPECT_NE(Coluna("SITSERVXML").find("<cStat>114</cStat>"), std::string::npos);
    EXPECT_EQ(plat::ReadFileBytes(exe / "jornal.jsonl").find("\"envia\""), std::string::npos);
    // Asked directly, the status query reports it without the dashes.
    std::string m;
    G::FConsultaStatusServico(*cn, "00001234", m, "https://127.0.0.1/svc1", "01");
    EXPECT_EQ(m.rfind("SVC desabilitada", 0), 0u) << m;
}

} // namespace

namespace {

TEST_F(TransmissaoA3, WithoutASignedFileTheStoredDocumentStays) {
    const std::string antes = Coluna("NFEASSINADAXML");
    // Makes sure that there was a document to lose; two empty columns would satisfy the comparison
    // further down.
    ASSERT_NE(antes.find("<infNFe"), std::string::npos);
    std::remove(Arquivo("NFE_ASSINADA00001234.XML").c_str());
    Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    Cenario("[enviocompleto]\nchave=" + chave + "\nprotocolo=135240000000777\npasta=" + pasta.string() +
            "\nretorno_a3=0|Autorizado\nescreve={pasta}/RetEnvio00001234.xml<ret104.xml\n");
    EXPECT_EQ(Transmitir(), "");
    // The missing file must not overwrite the stored document with nothing. The authorised
    // document below still contains infNFe, so it was built from the stored one.
    EXPECT_EQ(Coluna("NFEASSINADAXML"), antes);
    EXPECT_NE(Coluna("PROTNFEASSINADAXML").find("<infNFe"), std::string::npos);
}

TEST_F(TransmissaoSVC, LotResultOfAnSvcInvoiceIsAskedOfTheGroup) {
    Exec("UPDATE COMPLNFE SET STATUSCONTING = 'SVC'");
    Modelo("ret103.xml", RetEnvi("103", "Lote recebido com sucesso", ""));
    Modelo("lote104.xml", RetCons("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    // The lot is accepted with a receipt, so the run needs all three services: status, sending and
    // result.
    Cenario("[status]\nrecibo=107\nescreve={4}<stat.xml\n[envia]\nrecibo=351000000000123\nescreve={4}<ret103.xml\n"
            "[resultado]\nchave=" + chave + "\nrecibo=351000000000123\nprotocolo=135240000000777\n"
            "escreve={4}<lote104.xml\n");
    EXPECT_EQ(Transmitir(), "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    // The poll goes to the group's address 3. A receipt given by one authoriser would mean nothing
    // to the other.
    EXPECT_NE(jornal.find("\"resultado\",\"https://127.0.0.1/svc3\""), std::string::npos) << jornal;
}

} // namespace

namespace {

// The distribution rules refuse series 10 for an NF-e, as its number must have one character. That
// refusal must not undo the authorisation, so the row is A with its protocol and just stays out of
// the queue.
TEST_F(ConferenciaNFe, SeriesTheDistributionRefusesStillRecordsTheAuthorisation) {
    Exec("UPDATE COMPLNFE SET SERIE = '10'");
    std::ofstream(Arquivo("ret.xml")) << Preenche(RetEnvi("104", "Lote processado", Prot("100", "Autorizado")));
    std::string m;
    G::FGravaProtocolo(*cn, false, Arquivo("ret.xml"), m, "texto", "01", chaves, {"10"}, numeros);
    EXPECT_EQ(m, "Processado");
    EXPECT_EQ(Coluna("STATUS", "10"), "A");
    EXPECT_EQ(Coluna("PROTOCOLO", "10"), "135240000000777");
    EXPECT_EQ(Coluna("SINCEMISSAO", "10"), "0");
}

} // namespace

namespace {

TEST_F(TransmissaoA3, WithoutTheFullSendTheDocumentIsSignedAndPackedFirst) {
    // The run left the document unsigned: no signed file and no lot.
    std::rename(Arquivo("NFE_ASSINADA00001234.XML").c_str(), Arquivo("XML_NFE00001234.XML").c_str());
    std::remove(Arquivo("XML_LOTE00001234.XML").c_str());
    Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    // Both verbs are prepared: the copy stands for the signature that the run has to make up for,
    // and the sending follows it.
    Cenario("[assina]\ncopia={2}>{3}\n[envia]\nchave=" + chave + "\nprotocolo=135240000000777\n"
            "escreve={4}<ret104.xml\n");
    std::string m;
    // The second flag is false, so in spite of the A3 certificate the run takes the separate steps
    // and not enviocompleto.
    G::FTransmitirXML(*cn, "01", m, false, false, false, chaves, series, numeros);
    EXPECT_EQ(m, "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    const std::string jornal = plat::ReadFileBytes(exe / "jornal.jsonl");
    const auto assina = jornal.find("\"assina\""), envia = jornal.find("\"envia\"");
    ASSERT_NE(assina, std::string::npos);
    // Position in the journal is order in time, so the signing must stand before the sending.
    EXPECT_LT(assina, envia);
    // The lot was written from the stored signed document.
    const std::string lote = plat::ReadFileBytes(Arquivo("XML_LOTE00001234.XML"));
    EXPECT_NE(lote.find("<enviNFe"), std::string::npos);
    EXPECT_NE(lote.find("<indSinc>1</indSinc>"), std::string::npos);
    EXPECT_NE(lote.find(chave), std::string::npos);
    EXPECT_NE(lote.find("</enviNFe>"), std::string::npos);
}

} // namespace

namespace {

// Offline for the first checks, then online.
class ConexaoTardia : public plat::ConnectivityProbe {
public:
    explicit ConexaoTardia(int falhas) : falhas_(falhas) {}
    // Counts first and compares afterwards: with 2 failures the first and second calls are offline
    // and the third is online, as are all later ones.
    bool Online() override { return ++chamadas > falhas_; }
    int chamadas = 0;

private:
    int falhas_;
};

TEST_F(TransmissaoNFe, ConnectionBackWithinTheRetriesGoesOn) {
    Modelo("ret104.xml", RetEnvi("104", "Lote processado", Prot("100", "Autorizado o uso da NF-e")));
    Roteiro("ret104.xml");
    auto anterior = plat::ConnectivityProbe::Install(std::make_unique<ConexaoTardia>(2));
    const std::string m = Transmitir();
    // The fixture's probe goes back before the checks, so it is in place again when the scoped
    // object that installed it is destroyed.
    plat::ConnectivityProbe::Install(std::move(anterior));
    EXPECT_EQ(m, "");
    EXPECT_EQ(Coluna("STATUS"), "A");
    // Two pauses of 200 ms: the third check, 400 ms after the first, found the connection.
    EXPECT_EQ(std::count(sono->waits.begin(), sono->waits.end(), 200), 2);
}

} // namespace
