// The excessive-use guard on the embedded database, and the single-protocol answer binding.
#include "notanfce.h"

#include "fiscal-docs/nfce/consumoindevido.h"
#include "fiscal-docs/nfce/retconsrecinfenfce.h"

namespace {

// The tests place rejections and queries at chosen counts and moments around the limits. Rejeicoes
// writes rows directly, without going through the guard, so a test can stop one short of the limit
// and let the guard add the deciding row. Quando gives times on one fixed day for ScopedClock.
class Guarda : public NotaNFCe {
protected:
    void Rejeicoes(const std::string& empresa, int status, const std::string& serie, int vezes) {
        for (int i = 0; i < vezes; ++i)
            Exec("INSERT INTO REJEICOESEMISSAO (CODEMPRESA, STATUS, NUMERO_DFE, SERIE_DFE) VALUES ('" + empresa +
                 "', " + std::to_string(status) + ", '00000123', '" + serie + "')");
    }
    TDateTime Quando(int h, int m, int s) { return plat::EncodeDateTime(2026, 3, 10, h, m, s, 0); }
};

// The limit counts repeats of one status, not the total: 14 of 539 plus 14 of 225 make 28
// rejections without exceeding it. The guard then records one more 225, the fifteenth of that
// status, and the limit is exceeded.
TEST_F(Guarda, FifteenOfOneKindExceedTheRejections) {
    TConsumoIndevidoBO guarda(*cn);
    // With no rejection stored the last status is 0.
    EXPECT_EQ(guarda.ultimaRejeicao("00000123", "1"), 0);
    Rejeicoes("01", 539, "1", 14);
    Rejeicoes("01", 225, "1", 14);
    // Rows of another company or series never count.
    Rejeicoes("02", 539, "1", 3);
    Rejeicoes("01", 539, "2", 3);
    EXPECT_FALSE(guarda.excedeuRejeicoes("00000123", "1"));
    ASSERT_TRUE(guarda.registrarRejeicao(225, "00000123", "1"));
    EXPECT_TRUE(guarda.excedeuRejeicoes("00000123", "1"));
    EXPECT_EQ(guarda.ultimaRejeicao("00000123", "1"), 225);
    // The key comes from the database.
    auto linhas = TRejeicoesEmissaoDao(*cn).buscar({"01", "00000123", "1"});
    // 14 + 14 + 1 = 29. The three rows of company 02 and the three of series 2 are left out.
    ASSERT_EQ(linhas.size(), 29u);
    EXPECT_GT(linhas.back()->Id, linhas.front()->Id);
    // Clearing is limited to the given number and series: the three rows of series 2 are still
    // there two lines below.
    EXPECT_TRUE(guarda.limparRejeicoes("00000123", "1"));
    EXPECT_FALSE(guarda.excedeuRejeicoes("00000123", "1"));
    EXPECT_EQ(TRejeicoesEmissaoDao(*cn).buscar({"01", "00000123", "2"}).size(), 3u);
    // A quote in a value is data, not SQL.
    EXPECT_TRUE(TRejeicoesEmissaoDao(*cn).buscar({"0'1", "00000123", "2"}).empty());
}

// The window is fixed by the query that opens it and does not slide. Queries at 10:00:00, 10:20:00
// and 10:59:59 all belong to the window begun at 10:00:00.
TEST_F(Guarda, QueriesCountedInOneHourWindows) {
    TConsumoIndevidoBO guarda(*cn);
    TDateTime inicio{};
    // The count is kept in the note's own COMPLNFCE row, so without that row there is nothing to
    // count on: recording returns false and the count reads 0.
    EXPECT_FALSE(guarda.registrarConsulta("00000123", "01"));  // no COMPLNFCE row
    EXPECT_EQ(guarda.consultasNaHora("00000123", "01", inicio), 0);
    Exec("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '00000123', '01', 'E')");
    // The first element names the tuple type for the whole list. Each clock lasts for one pass, so
    // the next pass can set its own.
    for (auto [h, m, s] : {std::tuple{10, 0, 0}, {10, 20, 0}, {10, 59, 59}}) {
        plat::ScopedClock relogio(Quando(h, m, s));
        ASSERT_TRUE(guarda.registrarConsulta("00000123", "01"));
    }
    {
        plat::ScopedClock relogio(Quando(10, 59, 59));
        EXPECT_EQ(guarda.consultasNaHora("00000123", "01", inicio), 3);
        EXPECT_EQ(inicio, Quando(10, 0, 0));
    }
    {
        // The end of the hour is exclusive: at exactly 11:00:00 the old window no longer counts,
        // and the query recorded here opens a new one.
        plat::ScopedClock relogio(Quando(11, 0, 0));
        EXPECT_EQ(guarda.consultasNaHora("00000123", "01", inicio), 0);
        ASSERT_TRUE(guarda.registrarConsulta("00000123", "01"));
    }
    plat::ScopedClock relogio(Quando(11, 30, 0));
    // Only the 11:00:00 query counts at 11:30, and the reported start has moved from 10:00:00 to
    // 11:00:00.
    EXPECT_EQ(guarda.consultasNaHora("00000123", "01", inicio), 1);
    EXPECT_EQ(inicio, Quando(11, 0, 0));
    // The row written back keeps the moments the note never had empty, not 30/12/1899.
    plat::db::Query q(*cn);
    q.SetSQL("SELECT DATAHORAPROTOCOLO, DATAHORAEMISSAO FROM COMPLNFCE WHERE CODEMPRESA = '01' AND NUMNFCE = '00000123'");
    q.Open();
    EXPECT_TRUE(q.FieldByName("DATAHORAPROTOCOLO").IsNull()) << q.FieldByName("DATAHORAPROTOCOLO").AsString();
    EXPECT_TRUE(q.FieldByName("DATAHORAEMISSAO").IsNull()) << q.FieldByName("DATAHORAEMISSAO").AsString();
}

TEST_F(Guarda, BlockedUntilTheMoment) {
    TConsumoIndevidoBO guarda(*cn);
    EXPECT_FALSE(guarda.bloqueadoPelaSefaz());
    Exec("UPDATE PARANFCE SET CONSUMO_INDEVIDO = '2026-03-10 12:00:00'");
    {
        plat::ScopedClock relogio(Quando(11, 59, 59));
        EXPECT_TRUE(guarda.bloqueadoPelaSefaz());
    }
    // The stored moment itself is already free: 11:59:59 is blocked, 12:00:00 is not.
    plat::ScopedClock relogio(Quando(12, 0, 0));
    EXPECT_FALSE(guarda.bloqueadoPelaSefaz());
    // A missing parameter row means no block, not an error.
    Exec("DELETE FROM PARANFCE");
    EXPECT_FALSE(guarda.bloqueadoPelaSefaz());
}

// The batch and the note each have a cStat: 104 for the processed batch, 539 for the note. The
// answer holds two protNFe, and the binding must give the first, "Duplicidade", not the second
// with 100.
TEST(RetConsReciNFeNFCe, OneProtocolOfARejectedNote) {
    // The process id in the name keeps test processes running side by side from sharing the file.
    const fs::path arquivo = fs::temp_directory_path() / ("retconsreci_" + std::to_string(::getpid()) + ".xml");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(arquivo) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe versao=\"4.00\" "
                              "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><verAplic>SP_NFCE</verAplic>"
                              "<nRec>351000000123456</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
                              "<cUF>35</cUF><dhRecbto>2026-03-10T10:00:00-03:00</dhRecbto><protNFe versao=\"4.00\">"
                              "<infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE</verAplic>"
                              "<chNFe>35260312345678000195650010000001231000000019</chNFe>"
                              "<dhRecbto>2026-03-10T10:00:00-03:00</dhRecbto><cStat>539</cStat>"
                              "<xMotivo>Duplicidade</xMotivo></infProt></protNFe><protNFe versao=\"4.00\"><infProt>"
                              "<cStat>100</cStat><xMotivo>Outra</xMotivo></infProt></protNFe></retConsReciNFe>";
    auto r = retConsReciNFeNFCe::LoadRetConsReciNFeType(arquivo.string());
    EXPECT_EQ(r->Get_cStat(), 104);
    EXPECT_EQ(r->Get_versao(), "4.00");
    EXPECT_EQ(r->Get_xmlns(), "http://www.portalfiscal.inf.br/nfe");
    EXPECT_EQ(r->Get_nRec(), "351000000123456");
    EXPECT_EQ(r->Get_cUF(), 35);
    auto* inf = r->Get_protNFe()->Get_infProt();
    EXPECT_EQ(inf->Get_cStat(), 539);
    EXPECT_EQ(inf->Get_xMotivo(), "Duplicidade");
    EXPECT_EQ(inf->Get_chNFe(), "35260312345678000195650010000001231000000019");
    fs::remove(arquivo);
}

} // namespace
