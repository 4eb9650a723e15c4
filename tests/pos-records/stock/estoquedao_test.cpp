/*
 * Tests the lot, lot movement, serial and serial usage DAOs against a test database. Rows are
 * written by SQL or by the DAO, read back as records or lists, and checked with a numeric query
 * where the stored column itself matters. Lot balances merge several entries, and a movement can
 * be linked to its lot record, which then decides the lot id that is stored. In these DAOs a
 * delete returns false when no row matches, and a list search without matches gives an empty
 * pointer.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "pos-records/stock/contserdao.h"
#include "pos-records/stock/lotemovbaixa.h"
#include "pos-records/stock/lotesdao.h"
#include "support/testdb.h"

namespace {

// The DAOs take the connection directly, so nothing is published globally and no TearDown is
// needed. conexao_ is declared last and is therefore destroyed before banco_.
class EstoqueDaoTest : public ::testing::Test {
protected:
    void SetUp() override { conexao_ = banco_.Connect(); }
    void Executa(const std::string& sql) { conexao_->ExecuteDirect(sql); }
    // Returns -1 when there is no row, a value that the counts and ids checked here never take.
    double Real(const std::string& sql) {
        plat::db::Query q(*conexao_);
        q.SetSQL(sql);
        q.Open();
        return q.Eof() ? -1 : q.Fields(0).AsFloat();
    }
    // Company, movement type, supplier and product are fixed, so rows for the same lot need
    // different documents to stay apart. The expiry date is passed as year-month-day text.
    void Lote(const std::string& documento, const std::string& lote, const std::string& validade, double quantidade,
              double baixada, double reservada) {
        Executa("INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, DT_VALIDADE, "
                "QUANTIDADE, QTDEBAIXADA, QTDERESERVADA) VALUES ('001', '01', 'F1', '" + documento + "', '000300', '" +
                lote + "', '" + validade + "', " + std::to_string(quantidade) + ", " + std::to_string(baixada) + ", " +
                std::to_string(reservada) + ")");
    }

    mvtest::TestDatabase banco_;
    std::unique_ptr<plat::db::Connection> conexao_;
};

TEST_F(EstoqueDaoTest, SaldosSomamEntradasDoMesmoLoteEDatas) {
    Lote("NF1", "L1", "2027-03-01", 10, 4, 3);
    Lote("NF2", "L1", "2027-03-01", 5, 0, 0);
    Lote("NF3", "L1", "2027-01-01", 2, 0, 0);
    TLotesDaoImpl dao(*conexao_);
    std::unique_ptr<ULotes::TColLotes> saldos = dao.buscarSaldos("000300", "001");
    ASSERT_TRUE(saldos);
    // NF1 and NF2 share lot and dates and become one balance: 10 + 5 = 15 received, 4 withdrawn, 3
    // reserved. NF3 has another expiry date, stays apart and comes first because it expires
    // earlier.
    ASSERT_EQ(saldos->Count(), 2);
    EXPECT_EQ(saldos->GetItem(0)->Dt_validade, plat::EncodeDate(2027, 1, 1));
    EXPECT_DOUBLE_EQ(saldos->GetItem(1)->Quantidade, 15);
    EXPECT_DOUBLE_EQ(saldos->GetItem(1)->Qtdebaixada, 4);
    EXPECT_DOUBLE_EQ(saldos->GetItem(1)->QtdeReservada, 3);
    // (15 - 4) + (2 - 0) = 13. The 3 reserved units are not taken off the balance.
    EXPECT_DOUBLE_EQ(saldos->saldoTotal(), 13);

    std::unique_ptr<TLotes> segundo = dao.buscarLote("001", "000300", "L1", plat::EncodeDate(2027, 3, 1), TDateTime());
    ASSERT_TRUE(segundo);
    EXPECT_DOUBLE_EQ(segundo->Quantidade, 15);
    // An empty date places no demand on the lot: L1 is found although its entries have an expiry
    // date.
    EXPECT_TRUE(dao.buscarLote("001", "000300", "L1", TDateTime(), TDateTime()));
    EXPECT_FALSE(dao.buscarLote("001", "000300", "L9", TDateTime(), TDateTime()));
    // Covers both expiry dates of L1, hence the same 13. An unknown lot gives 0 and no error.
    EXPECT_DOUBLE_EQ(dao.saldoLote("001", "000300", "L1"), 13);
    EXPECT_DOUBLE_EQ(dao.saldoLote("001", "000300", "L9"), 0);
    EXPECT_FALSE(dao.buscarSaldos("000301", "001"));

    std::unique_ptr<ULotes::TColLotes> lista = dao.buscarLista("WHERE CODLOTE = 'L1'");
    ASSERT_TRUE(lista);
    // buscarLista returns the entries as stored, not merged as in buscarSaldos. NF3 was inserted
    // last but comes first.
    EXPECT_EQ(lista->Count(), 3);
    EXPECT_EQ(lista->GetItem(0)->Documento, "NF3");
    EXPECT_THROW(lista->GetItem(3), plat::EListError);
}

// Uses the older table layout, which the fixture can't provide, so it opens its own database. The
// DAOs must detect the absent ID column, read the id as 0 and still insert a movement whose
// ID_Lote is set.
TEST(EstoqueDaoLegado, SemColunasNovasLeEGrava) {
    mvtest::TestDatabase banco = mvtest::TestDatabase::Legacy();
    auto conexao = banco.Connect();
    conexao->ExecuteDirect("INSERT INTO LOTES (CODEMPRESA, TIPOMOV, CODFORNEC, DOCUMENTO, CODPROD, CODLOTE, QUANTIDADE) "
                           "VALUES ('001', '01', 'F1', 'NF1', '000300', 'L1', 4)");
    TLotesDaoImpl lotes(*conexao);
    EXPECT_FALSE(lotes.temCampoId());
    auto lista = lotes.buscarLista("");
    ASSERT_TRUE(lista);
    EXPECT_EQ(lista->GetItem(0)->ID, 0);
    TLotemovbaixa m;
    m.CodEmpresa = "001";
    m.Tipomov = "55";
    m.Documento = "000777";
    m.CodProd = "000300";
    m.Codlote = "L1";
    m.ID_Lote = 8;
    EXPECT_TRUE(TLotemovbaixaDaoImpl(*conexao).inserir(m));
}

TEST_F(EstoqueDaoTest, MovimentosDeLote) {
    Executa("UPDATE LOTES SET ID = 1");
    Lote("NF1", "L1", "2027-03-01", 10, 0, 0);
    // Has no WHERE, but a single lot row exists at this point. Its id 41 differs from the 8 used
    // in the movements, so the stored value shows which source was used.
    Executa("UPDATE LOTES SET ID = 41");
    TLotemovbaixaDaoImpl dao(*conexao_);
    TColLotemovbaixa lista;
    // Inserting an empty list counts as success.
    EXPECT_TRUE(dao.inserirLista(lista));
    auto novo = [](const std::string& lote, int id) {
        auto m = std::make_unique<TLotemovbaixa>();
        m->CodEmpresa = "001";
        m->Tipomov = "55";
        m->Documento = "000777";
        m->CodProd = "000300";
        m->Codlote = lote;
        m->Id_item = id;
        m->ID_Lote = 8;
        m->Quantreservada = 1;
        return m;
    };
    // The three movements share one document: lots L1 and L2 under item 1, and L1 again under item
    // 2.
    lista.adicionar(novo("L1", 1));
    lista.adicionar(novo("L2", 1));
    lista.adicionar(novo("L1", 2));
    EXPECT_TRUE(dao.inserirLista(lista));
    // A movement without a lot record keeps its own lot id.
    EXPECT_DOUBLE_EQ(Real("SELECT ID_LOTE FROM LOTEMOVBAIXA WHERE CODLOTE = 'L1' AND ID_ITEM = 1"), 8);

    std::unique_ptr<TColLotemovbaixa> lidos = dao.buscarLista("WHERE ID_ITEM = 1 ORDER BY CODLOTE");
    ASSERT_TRUE(lidos);
    ASSERT_EQ(lidos->Count(), 2);
    // Reading attaches the lot record where one exists. LOTES has a row for L1 and none for L2, so
    // the second movement comes back without a lot.
    ASSERT_TRUE(lidos->GetItem(0)->GetLote());
    EXPECT_EQ(lidos->GetItem(0)->GetLote()->Codlote, "L1");
    EXPECT_FALSE(lidos->GetItem(1)->GetLote());

    // With its lot record, the record's id is stored.
    std::unique_ptr<TLotemovbaixa> um = dao.buscar("001", "55", 1, "L1", "000300", "000777");
    ASSERT_TRUE(um);
    // Trailing spaces in the lot code don't prevent the match. The row has to go before the insert
    // below, which uses the same key again.
    EXPECT_TRUE(dao.excluir("001", "55", 1, "L1  ", "000300", "000777"));
    TLotes lote;
    lote.ID = 41;
    um->SetLote(&lote);
    EXPECT_TRUE(dao.inserir(*um));
    EXPECT_DOUBLE_EQ(Real("SELECT ID_LOTE FROM LOTEMOVBAIXA WHERE CODLOTE = 'L1' AND ID_ITEM = 1"), 41);

    // Takes no lot code, so it removes both L1 and L2 of item 1. The one row left is item 2, and a
    // second call finds nothing.
    EXPECT_TRUE(dao.excluirItem("001", "55", 1, "000300", "000777"));
    EXPECT_FALSE(dao.excluirItem("001", "55", 1, "000300", "000777"));
    EXPECT_DOUBLE_EQ(Real("SELECT COUNT(*) FROM LOTEMOVBAIXA"), 1);
}

TEST_F(EstoqueDaoTest, SeriesReservadasEMovimentos) {
    TContserDaoImpl dao(*conexao_);
    TContser s;
    s.Numserie = "S1";
    s.Codprod = "000123";
    s.Codempresa = "001";
    s.Tipomov = "01";
    s.Documento = "NF1";
    s.Codigoagente = "F1";
    s.Movatual = "S";
    s.Dt_movimento = plat::EncodeDate(2026, 1, 2);
    EXPECT_TRUE(dao.inserir(s));
    // Dates and texts that were left unset are stored as NULL, not as a zero date or an empty
    // string.
    EXPECT_DOUBLE_EQ(Real("SELECT COUNT(*) FROM CONTSER WHERE DATAGARANTIA IS NULL AND MOTIVOBLOQUEIO IS NULL"), 1);

    EXPECT_FALSE(dao.estaReservada(&s, "", ""));
    EXPECT_FALSE(dao.estaReservada(nullptr, "000777", "55"));
    EXPECT_TRUE(dao.reservar("55", "000777", 3, s));
    // Mind the argument order: reservar takes the type before the document, estaReservada the
    // document before the type.
    EXPECT_TRUE(dao.estaReservada(&s, "000777", "55"));
    // A blank type and document clear the reservation: both columns become NULL and the item
    // becomes 0, although 3 is passed. That is why excluirReservas then finds nothing to remove
    // until the serial is reserved again.
    EXPECT_TRUE(dao.reservar("  ", "", 3, s));
    EXPECT_DOUBLE_EQ(
        Real("SELECT COUNT(*) FROM CONTSER WHERE TIPODOCRESERVA IS NULL AND DOCTORESERVA IS NULL AND ID_ITEM_RESERVA = 0"),
        1);
    EXPECT_FALSE(dao.excluirReservas("55", "000777", 3, "000123", "001"));
    dao.reservar("55", "000777", 3, s);
    EXPECT_TRUE(dao.excluirReservas("55", "000777", 3, "000123", "001"));

    // A sold serial is not reserved whatever its fields say.
    s.Databloqueio = plat::EncodeDate(2026, 2, 3);
    s.Movatual = "N";
    EXPECT_TRUE(dao.alterar(s));
    EXPECT_DOUBLE_EQ(Real("SELECT COUNT(*) FROM CONTSER WHERE DATABLOQUEIO = '2026-02-03'"), 1);
    s.Tipomov = "55";
    s.Movatual = "S";
    s.Tipodocreserva = "55";
    s.Doctoreserva = "000777";
    // The movement type differs from the first row, so this is a second row for the same serial,
    // and the list below counts 2.
    EXPECT_TRUE(dao.inserir(s));
    EXPECT_FALSE(dao.estaReservada(&s, "000777", "55"));
    std::unique_ptr<TColContser> todas = dao.buscarLista("");
    ASSERT_TRUE(todas);
    EXPECT_EQ(todas->Count(), 2);
    EXPECT_FALSE(dao.buscarLista("NUMSERIE = 'S9'"));

    // A failure names the operation, the cause and the cause's class.
    Executa("DROP TABLE CONTSER");
    try {
        dao.estaReservada(&s, "000777", "55");
        // Reached when no exception is thrown; without it the test would pass silently in that
        // case.
        ADD_FAILURE() << "no error";
    } catch (const plat::Exception& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("Houve um problema ao verificar se a série está reservada.\r", 0), 0u) << msg;
        // The last 15 characters are the carriage return plus the 14 letters of the class name.
        EXPECT_EQ(msg.substr(msg.size() - 15), "\rEDatabaseError") << msg;
    }
}

TEST_F(EstoqueDaoTest, UsoDeSeriais) {
    TMvusoserialDao dao(*conexao_);
    TMvusoserial l;
    l.Codempresa = "001";
    l.Coddocto = "000777";
    l.Tipodocto = "55";
    l.Codcliente = "000010";
    l.Codprod = "000123";
    l.Numserie = "S1";
    l.Id_item = 3;
    EXPECT_TRUE(dao.inserir(l));
    l.Numserie = "S2";
    EXPECT_TRUE(dao.inserir(l));
    std::unique_ptr<TColMvusoserial> todas = dao.buscarLista("   ");
    ASSERT_TRUE(todas);
    EXPECT_EQ(todas->Count(), 2);
    // The two rows differ only in the serial number. l still holds S2, so S2 is deleted and S1
    // remains; repeating the call matches nothing and returns false.
    EXPECT_TRUE(dao.excluir(l));
    EXPECT_FALSE(dao.excluir(l));
    std::unique_ptr<TColMvusoserial> resto = dao.buscarLista("WHERE NUMSERIE = 'S1'");
    ASSERT_TRUE(resto);
    EXPECT_EQ(resto->GetItem(0)->Id_item, 3);
}

} // namespace
