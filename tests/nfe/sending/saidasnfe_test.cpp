// What the sending screen uses after an authorisation: texts, the DANFE figures and the files.
#include <gtest/gtest.h>

#include <filesystem>

#include "../engine/notasnfe.h"
#include "bindings/nfe/nfe.h"
#include "bindings/nfe/nfe_taxes.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

TEST(SaidasNFe, TextForms) {
    const std::string chave = "35240112345678000195550010000012341123456780";
    const std::string f = G::FormataChaveAcesso(chave);
    // 44 digits make 11 groups of four with 10 spaces between them, 54 characters in all.
    EXPECT_EQ(f.size(), 54u);
    EXPECT_EQ(f, "3524 0112 3456 7800 0195 5500 1000 0012 3411 2345 6780");
    EXPECT_EQ(G::FormataChaveContingencia("123456789012345678901234567890123456"),
              "1234 5678 9012 3456 7890 1234 5678 9012 3456");
    EXPECT_EQ(G::FormataCNPJ("12345678000195"), "12.345.678/0001-95");
    // An empty number stays empty instead of becoming bare punctuation.
    EXPECT_EQ(G::FormataCNPJ(""), "");
    EXPECT_EQ(G::FormataCPF("12345678909"), "123.456.789-09");
}

// Puts one tax group per item into a single document, writes it to disk, loads it through the NFe
// binding and compares the seven figures read from each item.
TEST(SaidasNFe, IcmsFiguresOfADanfeItem) {
    const auto pasta = std::filesystem::temp_directory_path() / ("icmsdanfe_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    // The first figure joins the origin with the CST or CSOSN: origin 1 and CST 10 give 110,
    // origin 0 and CSOSN 201 give 0201. Where a group lacks a figure the result is "0", except in
    // ICMS90, whose three ST figures come out empty. ICMS60 and ICMSSN500 fill the ST amount and
    // base from vICMSSTRet and vBCSTRet.
    struct Caso {
        std::string grupo;
        // CST, pMVAST, vICMSST, vBCST, pICMS, vICMS, vBC
        std::vector<std::string> esperado;
    } casos[] = {
        {"<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS>"
         "</ICMS00>",
         {"000", "0", "0", "0", "18.00", "18.00", "100.00"}},
        {"<ICMS10><orig>1</orig><CST>10</CST><vBC>100.00</vBC><pICMS>18.00</pICMS><vICMS>18.00</vICMS><pMVAST>40.00"
         "</pMVAST><vBCST>140.00</vBCST><vICMSST>7.20</vICMSST></ICMS10>",
         {"110", "40.00", "7.20", "140.00", "18.00", "18.00", "100.00"}},
        {"<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>50.00</vBCSTRet><vICMSSTRet>9.00</vICMSSTRet></ICMS60>",
         {"060", "0", "9.00", "50.00", "0", "0", "0"}},
        {"<ICMSSN201><orig>0</orig><CSOSN>201</CSOSN><pMVAST>30.00</pMVAST><vBCST>130.00</vBCST><vICMSST>5.40"
         "</vICMSST></ICMSSN201>",
         {"0201", "30.00", "5.40", "130.00", "0", "0", "0"}},
        // Groups read beyond the first table so that their line is not empty.
        {"<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>", {"0102", "0", "0", "0", "0", "0", "0"}},
        {"<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>20.00</vBCSTRet><vICMSSTRet>3.60</vICMSSTRet>"
         "</ICMSSN500>",
         {"0500", "0", "3.60", "20.00", "0", "0", "0"}},
        {"<ICMS90><orig>2</orig><CST>90</CST><vBC>10.00</vBC><pICMS>7.00</pICMS><vICMS>0.70</vICMS></ICMS90>",
         {"290", "", "", "", "7.00", "0.70", "10.00"}},
    };
    std::string xml = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe1\" versao=\"4.00\">";
    int n = 0;
    // nItem counts from 1 while Items counts from 0, so casos[i] ends up as the item read with
    // Items(i). After the loop n holds the number of cases.
    for (const Caso& c : casos)
        xml += "<det nItem=\"" + std::to_string(++n) + "\"><imposto><ICMS>" + c.grupo + "</ICMS></imposto></det>";
    xml += "</infNFe></NFe>";
    const std::string arquivo = (pasta / "nfe.xml").string();
    plat::WriteFileBytes(arquivo, xml);
    auto nfe = NFe::LoadNFe(arquivo);
    for (int i = 0; i < n; ++i) {
        // Seven strings filled by reference, in the order noted in Caso.
        std::vector<std::string> v(7);
        G::RetornaValoresICMSDanfe(nfe->Get_infNFe()->Get_det()->Items(i)->Get_imposto()->Get_ICMS(), v[0], v[1],
                                   v[2], v[3], v[4], v[5], v[6]);
        EXPECT_EQ(v, casos[i].esperado) << casos[i].grupo;
    }
    std::filesystem::remove_all(pasta);
}

// Adds to NotasNFe the settings that the file functions read: the folder for the XML files, the
// version of the distribution file and the namespace.
class ArquivosNFe : public NotasNFe {
protected:
    void SetUp() override {
        // Must come first: the UPDATE below changes nothing unless the base has already prepared
        // the PARANFE row, and it needs pasta as well.
        NotasNFe::SetUp();
        Exec("UPDATE PARANFE SET DIRETORIOXML = '" + pasta.string() + "', VERSAOPROCDISTXML = '4.00', "
             "PORTALFISCAL = 'http://www.portalfiscal.inf.br/nfe'");
    }
    // Joins the file names, each followed by a space, so an empty folder gives an empty string.
    // The order is the file system's, so comparing the result is reliable for one file at most.
    std::string Arquivos() {
        std::string t;
        for (const auto& e : std::filesystem::directory_iterator(pasta)) t += e.path().filename().string() + " ";
        return t;
    }
};

// Runs through several states of one stored note: built from its parts, built without a configured
// version, copied from a stored distribution document, written as the signed document alone, and
// marked as printed. The stages share the row and the settings, so their order matters.
TEST_F(ArquivosNFe, DistributionFileFromTheStoredDocumentOrBuilt) {
    const std::string chave = "35240112345678000195550010000012341123456780";
    // Carries no versao, so in the first stage the version of the file can come only from PARANFE.
    const std::string assinada = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + chave +
                                 "\"/></NFe>";
    // The answer to a batch: 104 is the status of the batch, while the 100 inside protNFe belongs
    // to the note. Only the inner element goes into the distribution file.
    const std::string retorno =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
        "<cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
        "<verAplic>SP</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>2024-01-10T10:31:05-03:00</dhRecbto><nProt>"
        "135240000000777</nProt><digVal>abc=</digVal><cStat>100</cStat><xMotivo>Autorizado</xMotivo></infProt>"
        "</protNFe></retEnviNFe>";
    plat::db::Query q(*cn);
    // The series is stored as "01" while the calls below pass "1", so the lookup has to treat both
    // as the same series.
    q.SetSQL("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO, NFEASSINADAXML, RETORNOENVIOXML) VALUES "
             "('01', '00001234', '01', :CHAVE, :ASSINADA, :RETORNO)");
    q.ParamByName("CHAVE").AsString(chave);
    q.ParamByName("ASSINADA").AsBlob(assinada);
    q.ParamByName("RETORNO").AsBlob(retorno);
    q.ExecSQL();

    std::string arquivo;
    // arquivo is an output: it receives the path of the file written, whose name is made from the
    // note's number.
    G::GerarArquivoNfeProc(*cn, "01", arquivo, "1", "00001234");
    EXPECT_EQ(plat::ExtractFileName(arquivo), "NFE_00001234.xml");
    const std::string texto = plat::ReadFileBytes(arquivo);
    // The signed document must appear byte for byte between the two line breaks, because changing
    // signed content would break its signature. Position 0 makes this a check of the start of the
    // file.
    EXPECT_EQ(texto.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/"
                          "nfe\" versao=\"4.00\">\r\n" + assinada + "\r\n<protNFe", 0), 0u) << texto;
    EXPECT_NE(texto.find("<nProt>135240000000777</nProt>"), std::string::npos);
    EXPECT_NE(texto.find("</protNFe>\r\n</nfeProc>"), std::string::npos);
    // The answer's temporary file is gone.
    EXPECT_EQ(Arquivos(), "NFE_00001234.xml ") << Arquivos();

    // Without a configured version the file takes its note's (an nfeProc without one is no
    // schema's).
    Exec("UPDATE PARANFE SET VERSAOPROCDISTXML = NULL");
    q.SetSQL("UPDATE COMPLNFE SET NFEASSINADAXML = :ASSINADA");
    // With the setting null, the versao now placed in infNFe is the one source left for the
    // version.
    q.ParamByName("ASSINADA").AsBlob("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" +
                                     chave + "\"/></NFe>");
    q.ExecSQL();
    G::GerarArquivoNfeProc(*cn, "01", arquivo, "1", "00001234");
    EXPECT_NE(plat::ReadFileBytes(arquivo).find("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"),
              std::string::npos)
        << plat::ReadFileBytes(arquivo);
    // Restores the setting and the first signed document; the check of the signed file below
    // compares with assinada again.
    Exec("UPDATE PARANFE SET VERSAOPROCDISTXML = '4.00'");
    q.SetSQL("UPDATE COMPLNFE SET NFEASSINADAXML = :ASSINADA");
    q.ParamByName("ASSINADA").AsBlob(assinada);
    q.ExecSQL();

    // A stored distribution document is written as it is.
    Exec("UPDATE COMPLNFE SET PROTNFEASSINADAXML = '<nfeProc>guardado</nfeProc>'");
    // The row still holds a signed document and an answer, so this also shows that the stored
    // distribution document wins over building a new one.
    G::GerarArquivoNfeProc(*cn, "01", arquivo, "1", "00001234");
    EXPECT_EQ(plat::ReadFileBytes(arquivo), "<nfeProc>guardado</nfeProc>");

    // An answer without this key's protocol leaves "---" in its place.
    EXPECT_EQ(G::ExtrairProtNFe(*cn, "01", arquivo, "outra", retorno, ""), "---");

    // Writes the signed document even though a distribution document is stored, under a name of
    // its own and with an XML declaration and line breaks added around it.
    G::GerarArquivoNFeAssinada(*cn, "01", arquivo, "1", "00001234");
    EXPECT_EQ(plat::ExtractFileName(arquivo), "DANF00001234.xml");
    EXPECT_EQ(plat::ReadFileBytes(arquivo), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + assinada + "\r\n");

    // Takes series, number and branch in that order, while the functions above take the branch
    // first.
    G::GravaImpressaoDanfe(*cn, "1", "00001234", "01");
    q.SetSQL("SELECT IMPDANFE FROM COMPLNFE WHERE NUMNF = '00001234'");
    q.Open();
    EXPECT_EQ(q.FieldByName("IMPDANFE").AsString(), "S");
    // The update must not leave its transaction open on the shared connection.
    EXPECT_FALSE(cn->InTransaction());
}

// A refused or unanswered note has no protocol: no distribution file, and the message says why.
TEST_F(ArquivosNFe, NoDistributionFileForANoteWithoutProtocol) {
    const std::string chave = "35240112345678000195550010000012341123456780";
    // The batch itself was processed (104), but the note inside has status 539 and no nProt, so
    // there is nothing to build a distribution file from.
    const std::string recusa =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
        "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
        "<cUF>35</cUF><dhRecbto>2024-01-10T10:31:00-03:00</dhRecbto><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb>"
        "<verAplic>SP</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>2024-01-10T10:31:05-03:00</dhRecbto>"
        "<digVal>abc=</digVal><cStat>539</cStat><xMotivo>Rejeicao: Duplicidade de NF-e</xMotivo></infProt>"
        "</protNFe></retEnviNFe>";
    // The second answer is empty, as for a note that got no reply; both must end in the same
    // message.
    for (const std::string& retorno : {recusa, std::string()}) {
        SCOPED_TRACE(retorno.empty() ? "sem resposta" : "rejeitada");
        plat::db::Query q(*cn);
        // Clears the row of the previous round, so that the note is stored once with the answer
        // under test.
        q.SetSQL("DELETE FROM COMPLNFE");
        q.ExecSQL();
        q.SetSQL("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO, NFEASSINADAXML, RETORNOENVIOXML) VALUES "
                 "('01', '00001234', '01', :CHAVE, :ASSINADA, :RETORNO)");
        q.ParamByName("CHAVE").AsString(chave);
        q.ParamByName("ASSINADA").AsBlob("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + chave +
                                         "\"/></NFe>");
        q.ParamByName("RETORNO").AsBlob(retorno);
        q.ExecSQL();
        std::string arquivo;
        try {
            G::GerarArquivoNfeProc(*cn, "01", arquivo, "1", "00001234");
            // Reached only when no exception came; it shows the content of the file that should
            // not exist.
            ADD_FAILURE() << "written: " << plat::ReadFileBytes(arquivo);
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), "A NF-e 00001234 não tem protocolo de autorização da SEFAZ: o arquivo de "
                                             "distribuição (nfeProc) não foi gerado.");
        }
        // No distribution file may be left, and no temporary file of the answer either.
        EXPECT_EQ(Arquivos(), "");
    }
}

// A stored answer is read for the distribution file only as the live answer would have been: its
// one protocol about the note, for the signed document stored, with a number no other note holds.
// An answer stored before that rule that fails it gives no file, and the message says why.
TEST_F(ArquivosNFe, NoDistributionFileFromAStoredAnswerNotAboutTheNote) {
    const std::string chave = "35240112345678000195550010000012341123456780";
    // The DigestValue abc= is what a protocol's digVal has to equal to count as being about this
    // document.
    const std::string assinada = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + chave +
                                 "\"/><Signature><SignedInfo><Reference><DigestValue>abc=</DigestValue></Reference>"
                                 "</SignedInfo></Signature></NFe>";
    // Builds a protocol for this note's key, leaving the status, the protocol number and the
    // digest to the case.
    auto prot = [&](const std::string& cStat, const std::string& nProt, const std::string& digVal) {
        return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" + chave +
               "</chNFe><dhRecbto>2024-01-10T10:31:05-03:00</dhRecbto><nProt>" + nProt + "</nProt><digVal>" + digVal +
               "</digVal><cStat>" + cStat + "</cStat><xMotivo>Autorizado</xMotivo></infProt></protNFe>";
    };
    // Wraps the protocols in retConsReciNFe, the answer to a receipt query, where the tests above
    // use retEnviNFe. Both kinds of stored answer have to be read.
    auto lote = [](const std::string& protocolos) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic><nRec>1</nRec><cStat>104</cStat><xMotivo>Lote "
               "processado</xMotivo><cUF>35</cUF>" + protocolos + "</retConsReciNFe>";
    };
    // Each answer breaks one rule, and dito is the part of the message that names it. The first
    // holds two protocols, although the second one has status 100; the next has a digest other
    // than abc=; the last uses number 135240000000999, which belongs to another note.
    struct Caso {
        const char* nome;
        std::string retorno;
        const char* dito;
    } casos[] = {
        {"two protocols, 539 then 100",
         lote(prot("539", "135240000000777", "abc=") + prot("100", "135240000000777", "abc=")), "2 protocolos"},
        {"another document's digest", lote(prot("100", "135240000000777", "b3V0cm8=")), "digest"},
        {"a protocol another note holds", lote(prot("100", "135240000000999", "abc=")), "135240000000999"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec("DELETE FROM COMPLNFE");
        // Note 00001299 already holds protocol 135240000000999. It is stored in each round, but
        // only the last case uses the same number.
        Exec("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, PROTOCOLO) VALUES ('01', '00001299', '01', 'A', "
             "'135240000000999')");
        plat::db::Query q(*cn);
        q.SetSQL("INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, CHAVEACESSO, NFEASSINADAXML, RETORNOENVIOXML) VALUES "
                 "('01', '00001234', '01', :CHAVE, :ASSINADA, :RETORNO)");
        q.ParamByName("CHAVE").AsString(chave);
        q.ParamByName("ASSINADA").AsBlob(assinada);
        q.ParamByName("RETORNO").AsBlob(c.retorno);
        q.ExecSQL();
        std::string arquivo;
        try {
            G::GerarArquivoNfeProc(*cn, "01", arquivo, "1", "00001234");
            ADD_FAILURE() << "written: " << plat::ReadFileBytes(arquivo);
        } catch (const std::exception& e) {
            const std::string m = e.what();
            // The opening is common to the three cases; the reason that follows differs and is
            // checked on the next line.
            EXPECT_EQ(m.rfind("A NF-e 00001234 não tem protocolo de autorização da SEFAZ", 0), 0u) << m;
            EXPECT_NE(m.find(c.dito), std::string::npos) << m;
        }
        EXPECT_EQ(Arquivos(), "");
    }
    // The same note with its one protocol gives its file.
    Exec("UPDATE COMPLNFE SET RETORNOENVIOXML = '" + lote(prot("100", "135240000000777", "abc=")) +
         "' WHERE NUMNF = '00001234'");
    std::string arquivo;
    // Only the answer has changed since the last refused case, and the row of the other note is
    // still there. The refusals therefore come from the answers, not from the way the note is
    // stored.
    G::GerarArquivoNfeProc(*cn, "01", arquivo, "1", "00001234");
    EXPECT_NE(plat::ReadFileBytes(arquivo).find("<nProt>135240000000777</nProt>"), std::string::npos);
}

TEST(SaidasNFe, EmailBody) {
    // The "2" is the environment and brings in the homologation line; the key, the portal address
    // and the note's number are placed inside the sentences.
    const auto l = G::MontaTextoEmail("MARIA", "LOJA MODELO", "https://portal", "K", "2", "00001234");
    ASSERT_EQ(l.size(), 13u);
    EXPECT_EQ(l[0], "Sr(a) MARIA");
    EXPECT_EQ(l[3], "Atendendo a solicitação da Secretaria da Fazenda, estamos lhe enviando este e-mail referente a "
                    "nota fiscal eletrônica de número 00001234.");
    EXPECT_EQ(l[5], "Nota Fiscal Eletrônica em fase de homologação.");
    EXPECT_EQ(l[7], "Para consultar a Nota Fiscal Eletrônica, copie a chave de acesso K, e clique no link ao lado "
                    "https://portal");
    EXPECT_EQ(l[10], "Atenciosamente, ");
    EXPECT_EQ(l[12], "LOJA MODELO");
    // Production and no portal: two lines fewer.
    EXPECT_EQ(G::MontaTextoEmail("M", "L", "", "K", "1", "1").size(), 11u);
}

} // namespace
