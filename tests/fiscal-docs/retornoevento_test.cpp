/*
 * Covers the reading of SEFAZ event answers and the rewording of web service errors. The reader
 * takes a file and a connection, picks the fields of the event group and joins the status with a
 * message from MENSAGENSNFE, or with the answer's own motive when the table has none. The error
 * mapper needs neither file nor database: NormalizaTexto cleans the raw bytes through an ordered
 * table, and TrataMensagem chooses the final sentence by the kind of event.
 */
#include "fiscal-docs/retornoevento.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "nfe/sending/log.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/text/text.h"
#include "support/testdb.h"

namespace {

// Holds cStat three times with different values (128 under the root, 573 and 135 in the two
// groups), so a reader that picks the wrong element is caught by the value it returns.
const char* const kRetorno = R"(<?xml version="1.0" encoding="UTF-8"?>
<retEnvEvento xmlns="http://www.portalfiscal.inf.br/nfe" versao="1.00"><cStat>128</cStat>
<retEvento versao="1.00"><infEvento Id="ID1"><tpAmb>2</tpAmb><cStat>573</cStat><xMotivo>Duplicidade</xMotivo>
<chNFe>11111111111111111111111111111111111111111111</chNFe><nSeqEvento>1</nSeqEvento></infEvento></retEvento>
<retEvento versao="1.00"><infEvento Id="ID2"><tpAmb>2</tpAmb><cStat>135</cStat>
<xMotivo>Evento registrado e vinculado a NF-e</xMotivo><chNFe>35250300000000000000650010000000011000000019</chNFe>
<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><CNPJDest>12345678000199</CNPJDest>
<dhRegEvento>2025-03-01T10:00:00-03:00</dhRegEvento><nProt>135250000000001</nProt><vazio/></infEvento></retEvento>
</retEnvEvento>)";

class RetornoEventoTest : public ::testing::Test {
protected:
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> cn = db.Connect();
    std::filesystem::path pasta = std::filesystem::temp_directory_path() /
                                  ("mvretevento" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        std::filesystem::create_directories(pasta);
        nfelog::Reinicia();
        nfelog::DefinePasta((pasta / "log").string());
    }
    void TearDown() override {
        // The log lives inside pasta, so it is reset and pointed elsewhere before the folder is
        // removed.
        nfelog::Reinicia();
        nfelog::DefinePasta("");
        std::filesystem::remove_all(pasta);
    }
    std::string Arquivo(const std::string& nome, const std::string& texto) {
        std::string p = (pasta / nome).string();
        plat::WriteFileBytes(p, texto);
        return p;
    }
};

TEST_F(RetornoEventoTest, LastInfEventoWinsAndMotiveBecomesTheMessage) {
    cn->ExecuteDirect("INSERT INTO MENSAGENSNFE (ID, CODIGO, MENSAGEMAMIGAVEL) VALUES (1, '135', 'Evento homologado.')");
    const std::string arq = Arquivo("ret.xml", kRetorno);
    auto r = TProcessaRetornoEventoXML::Create(*cn, arq);
    EXPECT_EQ(r->GetcStat(), "135");  // not the 128 under the root, not the first group's 573
    EXPECT_EQ(r->GetxMotivo(), "Status: 135 - Evento homologado.");
    EXPECT_EQ(r->GetchNFe(), "35250300000000000000650010000000011000000019");
    EXPECT_EQ(r->GetnSeqEvento(), "1");
    EXPECT_EQ(r->GetCNPJDest(), "12345678000199");
    EXPECT_EQ(r->GetdhRegEvento(), "2025-03-01T10:00:00-03:00");
    EXPECT_EQ(r->GetnProt(), "135250000000001");
    EXPECT_EQ(r->LeValor("infEvento", "tpEvento"), "110111");
    // An element that is present but empty reads the same as one that is absent: both give an
    // empty string.
    EXPECT_EQ(r->LeValor("infEvento", "vazio"), "");
    // The parent name decides which cStat is read: asking under retEnvEvento gives the root's 128,
    // although both event groups hold one too.
    EXPECT_EQ(r->LeValor("retEnvEvento", "cStat"), "128");
    EXPECT_EQ(r->LeValor("infevento", "cStat"), "");  // names compare with their case

    // With the table emptied, a second reader of the same file falls back on xMotivo, and the
    // "Status: 135 - " prefix stays.
    cn->ExecuteDirect("DELETE FROM MENSAGENSNFE");
    EXPECT_EQ(TProcessaRetornoEventoXML(*cn, arq).GetxMotivo(), "Status: 135 - Evento registrado e vinculado a NF-e");
}

TEST_F(RetornoEventoTest, MissingFileAndEmptyAnswer) {
    const std::string falta = (pasta / "nao.xml").string();
    try {
        TProcessaRetornoEventoXML r(*cn, falta);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "Erro ao ler retorno do xml.\rArquivo não encontrado " + falta);
    }
    // This file is well formed and has a cStat, but lacks chNFe, nSeqEvento and xMotivo; a status
    // alone does not make an acceptable answer.
    const std::string vazio = Arquivo("vazio.xml", "<retEvento><infEvento><cStat>999</cStat></infEvento></retEvento>");
    try {
        TProcessaRetornoEventoXML r(*cn, vazio);
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "Erro ao ler arquivo de retorno. As tags <chNFe> <nSeqEvento> <xMotivo> estão em branco.");
    }
}

TEST_F(RetornoEventoTest, ExitLineIsWrittenAlsoWhenReadingFails) {
    IniciaLog("NFe", "S");
    // Both elements are left open, so the parser fails inside the constructor, after the entry
    // line is written and before a normal exit.
    const std::string ruim = Arquivo("ruim.xml", "<retEvento><infEvento>");
    EXPECT_ANY_THROW(TProcessaRetornoEventoXML(*cn, ruim));
    // The path is taken before Reinicia resets the log; the file is then read back from disk.
    const std::string arquivoLog = RetornaLog().NomeArquivo();
    nfelog::Reinicia();
    const std::string log = plat::ReadFileBytes(arquivoLog);
    EXPECT_NE(log.find("] Entrando   TProcessaRetornoEventoXML.Create :" + ruim + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("] Saindo   TProcessaRetornoEventoXML.Create :" + ruim + "\r\n"), std::string::npos) << log;
}

// Inputs are single-byte text, not UTF-8. Most accents are Windows-1252, while A0, 87, 93 and C6
// are letters of DOS code page 850, which come out as their Windows-1252 equals: "Cora" 87 93 ends
// in E7 F4. Order shows in the results. In "a # b" the "#" becomes a blank, making three in a row,
// and a single pass turns the first pair into one, which leaves two.
TEST(TrataMsgErroWS, NormalizaTextoFollowsTheTableInOrder) {
    struct {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"  ", ""},
        {"Nota fiscal j\xC3\xA1 autorizada", "Nota fiscal ja autorizada"},  // row 17 before row 38
        {"usu\xA0rio inv\xE1lido", "usu\xE1rio invalido"},
        {"Opera\xE7\xE3o", "Opera\xE7\xE3o"},  // stripped to "cao", then restored
        {"a # b", "a  b"},                                        // one pass over double blanks
        {"valor #", "valor "},  // trimmed before: the "#" at the end stays a blank
        {"1\xAA via e 1\xBA item", "1 via e 1 item"},
        {"Cora\x87\x93", "Cora\xE7\xF4"},
        {"\xC6", "\xE3"},
        {"System.Net.WebException: O servidor remoto retornou erro", "O servidor remoto retornou erro"},
        {"Erro SSL na conex\xE3o", "A opera\xE7\xE3o foi cancelada."},
        {"The request was canceled", "A opera\xE7\xE3o foi cancelada."},
        {"-Rejeicao-: pedido cancelado", "-Rejei\xE7\xE3o-: pedido cancelado"},
    };
    for (const auto& c : casos) EXPECT_EQ(TTraraMsgErroWS::NormalizaTexto(c.entrada), c.saida) << c.entrada;
}

// "Rejeição" in UTF-8 read as Windows-1252: rows 8 and 11 blank out its A7 and A3 before the
// UTF-8 rows can repair them, so it does not come back whole.
TEST(TrataMsgErroWS, Utf8RejeicaoLosesItsAccentsToTheEarlierRows) {
    // Each C3 comes out as "a" while A7 and A3 vanish: "Rejei" + "a" + "a" + "o".
    EXPECT_EQ(TTraraMsgErroWS::NormalizaTexto("Rejei\xC3\xA7\xC3\xA3o"), "Rejeiaao");
}

// An answer cut in transit reaches the mapper as the signer's communication failure, which names
// SSL: nothing was cancelled, and the clerk is told the answer was cut, whatever the event.
TEST(TrataMsgErroWS, AnAnswerCutInTransitIsToldAsCutNotAsCancelled) {
    const std::string cortada = "Falha de comunica\xE7\xE3o SSL com 127.0.0.1:4431: conex\xE3o encerrada pelo servidor "
                                "sem resposta completa";
    // Kinds 1, 2 and 3 each have their own network failure sentence, so all three are tried to
    // show that the cut answer takes precedence over them.
    for (int tipo : {1, 2, 3}) {
        SCOPED_TRACE(tipo);
        EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(tipo, cortada),
                  "A resposta da SEFAZ foi cortada na transmissão (a conexão foi encerrada antes do fim da resposta): "
                  "não se sabe o que a SEFAZ registrou; consulte a situação da nota antes de repetir.");
    }
    // Another failure that names SSL keeps its mapping.
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(3, "Erro SSL na conex\xE3o"), "A opera\xE7\xE3o foi cancelada.");
}

// Kind 1 is the correction letter, 2 the recipient's manifestation and 3 the cancellation.
// Messages that speak of a remote server or name get the sentence of their kind; other text is
// normalized and closed with a period.
TEST(TrataMsgErroWS, TrataMensagemByKind) {
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(3, "Falha: servidor remoto n\xE3o respondeu"),
              "Ocorreu problema no cancelamento, verifique conexão de rede e a internet.");
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(1, "The remote name could not be resolved"),
              "Ocorreu problema no envio da Carta de Correção Eletrônica - CC-e, verifique conexão de rede e a internet.");
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(2, "remote server"),
              "Ocorreu problema no envio da Manifestação do Destinatário, verifique conexão de rede e a internet.");
    // Kind 4 has no network sentence of its own, so the text passes through and only gains the
    // period.
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(4, "remote server"), "remote server.");
    // Nothing but dashes and blanks counts as no reason given, and gets a fixed sentence instead
    // of a bare "- -.".
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(3, "- -"),
              "Problema na Sefaz e/ou a Sefaz não disponibilizou o motivo real da recusa.");
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(3, "Chave inv\xE1lida"), "Chave invalida.");
    // Normalizing leaves "Nota 1 x " with its last blank, and the period is put after that blank.
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(3, "Nota #1 x #"), "Nota 1 x .");
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(3, "   "), "");
    // A blank message returns before the kind is checked, so kind 0 raises only when there is text
    // to map, as the next case shows.
    EXPECT_EQ(TTraraMsgErroWS::TrataMensagem(0, ""), "");
    try {
        TTraraMsgErroWS::TrataMensagem(0, "algo");
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "TpLeiaute não pode ser nulo");
    }
}

} // namespace
