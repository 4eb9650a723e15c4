/*
 * Runs bank return files through the return run and checks what it leaves in the database, in its
 * result lists and in the messages shown. A test sets titles and parameters by SQL, builds
 * fixed-width records position by position, writes them with Arquivo and hands the path to Tela
 * with a bank code; Executa then reads the file. The parameters must be in place before Executa,
 * since the bank's MODELO decides which Caixa reader answers. A successful run marks the file as
 * processed, so a test that runs the same file again writes it anew first. Messages pile up in
 * msgs, so cases that share a test clear it before each run.
 */
#include "backoffice/bank-collection/retorno/ambienteretorno.h"

namespace {

using mvtest::ContaRegistros;
using mvtest::LinhaCnab;
using mvtest::Sql;
using mvtest::Um;

// Builders for Caixa records of 240 positions. Poe takes a position counted from 1 and a text;
// Valor takes a position, a width and an amount in cents. A title's return is a pair of records,
// segment T naming the title and segment U right after it carrying the money and dates, so the
// tests keep the two adjacent and give both the same occurrence code.
class Leitores : public mvtest::AmbienteRetorno {
protected:
    // The date at position 144 is day, month and four-digit year: 05032025 is read back by a test
    // as the file date 05/03/2025.
    static std::string CabecalhoCaixa240() {
        return LinhaCnab(240).Poe(1, "10400000").Poe(53, "000777123456").Poe(103, "CAIXA ECONOMICA FEDERAL")
            .Poe(144, "05032025").str();
    }
    static std::string LoteCaixa240() { return LinhaCnab(240).Poe(1, "10400011").str(); }
    // Returns the line unfinished, not its text, so that a caller can add fields such as a reason
    // at position 214 before str(). The document starts at 59 and the due date at 74, which leaves
    // 15 positions for the document; a longer one would run into the date.
    static LinhaCnab SegmentoT(const std::string& ocorrencia, const std::string& doc, const std::string& venc,
                               const std::string& nosso = "0000000000000000555") {
        return LinhaCnab(240).Poe(1, "10400013").Poe(14, "T").Poe(16, ocorrencia).Poe(39, nosso).Poe(59, doc)
            .Poe(74, venc);
    }
    // The amounts are in cents, so a pago of 10500 is 105.00. It goes into both paid fields, at 78
    // and at 93, so the result does not depend on which of the two the reader takes. With juros
    // left at 0, interest found by the run has to come from its own comparison with the title.
    static LinhaCnab SegmentoU(const std::string& ocorrencia, long long pago, long long juros = 0) {
        LinhaCnab u(240);
        u.Poe(1, "10400013").Poe(14, "U").Poe(16, ocorrencia).Valor(18, 15, juros).Valor(33, 15, 0);
        u.Valor(78, 15, pago).Valor(93, 15, pago).Poe(138, "04032025").Poe(146, "05032025");
        return u;
    }
    // Sets the layout model of bank 0104 only. It has to run before Executa, because the tests use
    // it to move between the 240 reader (9), the 400 reader (2) and a model that has no reader
    // (5).
    void TresDigitosCaixa(int modelo) {
        Sql(*con, {"UPDATE PARAMREM SET MODELO = " + std::to_string(modelo) + " WHERE CODBANCO = '0104'"});
    }
};

TEST_F(Leitores, Caixa240PicksTheTitleByDueDateAndTakesTheOverpaymentAsInterest) {
    // Two titles of one document in the branch (the key of some installations includes the type).
    const std::string pk = Um(*con, "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME ="
                                    " 'DOCUREC' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'");
    // Dropped by the name just looked up, because the key may not include the type, and then two
    // NF500 rows could not stand side by side in any order of inserts.
    Sql(*con, {"ALTER TABLE DOCUREC DROP CONSTRAINT " + pk});
    // The order matters: this row is turned into type DP while it is the only NF500. Were both
    // titles inserted first, the UPDATE by document alone would change both types, and the checks
    // by TIPODOCTO below could not tell them apart.
    Titulo("NF500", 100, "", "01", "2025-03-10");
    Sql(*con, {"UPDATE DOCUREC SET TIPODOCTO = 'DP' WHERE CODDOCTO = 'NF500'"});
    Titulo("NF500", 100, "", "01", "2025-03-20");
    // NF123 is put in situation 2 beforehand, so the occurrence 25 sent for it below meets a title
    // that is no longer open.
    Sql(*con, {"UPDATE DOCUREC SET SITUACAO = '2' WHERE CODDOCTO = 'NF123'"});
    TresDigitosCaixa(9);
    // NF500 is sent with due date 20032025, which matches only the second title. The trailer's 7
    // counts the whole file: header, batch header, four segments and the trailer itself.
    const std::string arq = Arquivo(
        "CX240.RET", {CabecalhoCaixa240(), LoteCaixa240(), SegmentoT("06", "NF500", "20032025").str(),
                      SegmentoU("06", 10500, 0).str(),
                      SegmentoT("25", "NF123", "10032025", "NF123NOSSO         ").str(), SegmentoU("25", 0).str(),
                      Rodape240("104", 7)});
    // Must come before Executa, as the file names NF123 by this number. The file's field is padded
    // with spaces while the column is not, so the match also has to cope with the padding.
    Sql(*con, {"UPDATE DOCUREC SET NOSSONUMERO = 'NF123NOSSO' WHERE CODDOCTO = 'NF123'"});
    auto p = Tela("0104", arq);
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    // The title takes only its own 100.00 of the 105.00 paid. The movement below keeps the full
    // 105.00 and shows the 5.00 over the balance as interest, though segment U gave juros as 0.
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO = 'NF500'"
                       " AND TIPODOCTO = 'FT'"),
              "2/100.00");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF500' AND TIPODOCTO = 'DP'"), "1");
    EXPECT_EQ(Um(*con, "SELECT TIPOMOV || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) || '/' || CAST(JUROSMULTA AS"
                       " NUMERIC(9, 2)) FROM MOVIREC"),
              "04/105.00/5.00");
    // The occurrence 25 for NF123 left no write-off movement and did not move its situation. The
    // next test sends the same code for an open title and gets both.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC WHERE TIPOMOV = '03'"), 0);
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "2");
    ASSERT_EQ(p->Tabelas.Liquidados.size(), 1u);
    EXPECT_DOUBLE_EQ(p->Tabelas.Liquidados[0].Acrescimos, 5.0);
    EXPECT_EQ(p->DataArquivoRet, "05/03/2025");
}

TEST_F(Leitores, Caixa240ConfirmsRejectsAndWritesOff) {
    TresDigitosCaixa(9);
    Titulo("NF600", 80, "0000000000000000600");
    // Four occurrences in one file, each with a different end: an entry that gives NF123 its
    // number, a rejection with reason AF, a write-off of NF600, and an entry for NADA, which no
    // title answers to.
    const std::string arq = Arquivo(
        "CX240.RET",
        {CabecalhoCaixa240(), LoteCaixa240(), SegmentoT("02", "NF123", "10032025", "0000000000000000777").str(),
         SegmentoU("02", 0).str(), SegmentoT("03", "000000123", "10032025").Poe(68, "4").Poe(214, "AF").str(),
         SegmentoU("03", 0).str(), SegmentoT("25", "NF600", "10032025", "0000000000000000600").str(),
         SegmentoU("25", 0).str(), SegmentoT("02", "NADA", "10032025", "0000000000000000999").str(),
         SegmentoU("02", 1234).str(), Rodape240("104", 11)});
    auto p = Tela("0104", arq);
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    // The count is of the titles that took their number: the second entry names none.
    EXPECT_EQ(p->QtdeEntradas, 1);
    EXPECT_EQ(Um(*con, "SELECT NOSSONUMERO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "0000000000000000777");
    ASSERT_EQ(p->Tabelas.Rejeitados.size(), 1u);
    // The digit placed at position 68 of the segment comes out after the dash.
    EXPECT_EQ(p->Tabelas.Rejeitados[0].Documento, "5000000123-4");
    EXPECT_EQ(p->Tabelas.Rejeitados[0].Motivo, "AF -- Título não está com situação “Em Aberto”");
    // Occurrence 25 on a title still open moves it to situation 5, writes one movement of type 03
    // and lists it under Protestos.
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF600'"), "5");
    EXPECT_EQ(Um(*con, "SELECT TIPOMOV || '/' || SIST_MANU FROM MOVIREC"), "03/B");
    ASSERT_EQ(p->Tabelas.Protestos.size(), 1u);
    EXPECT_EQ(p->Tabelas.Protestos[0].Documento, "NF600");
    // The entry for NADA is not dropped in silence: it is listed with its amount, 1234 cents read
    // as 12.34.
    ASSERT_EQ(p->Tabelas.NaoProcessados.size(), 1u);
    EXPECT_EQ(p->Tabelas.NaoProcessados[0].Nome, "NOSSO NÚMERO NÃO FOI GRAVADO NO TÍTULO");
    EXPECT_DOUBLE_EQ(p->Tabelas.NaoProcessados[0].ValorPago, 12.34);
}

TEST_F(Leitores, CaixaChecksItsFilesBeforeReading) {
    // Model 2 expects lines of 400 positions, which is why the 240 header in the second case is
    // refused for its size.
    TresDigitosCaixa(2);
    struct Caso {
        std::vector<std::string> linhas;
        std::string mensagem;
    } casos[] = {
        {{"ARQUIVO JA PROCESSADO  " + LinhaCnab(400).Poe(1, "02RETORNO").str()},
         "O arquivo indicado já foi processado anteriormente. Verificar."},
        // The length shown is that of line 1 without its surrounding spaces.
        {{CabecalhoCaixa240()}, "Verificar o arquivo indicado: erro no tamanho do registro encontrado - " +
                                    std::to_string(plat::Trim(CabecalhoCaixa240()).size()) +
                                    " (linha 1: 240 posições, esperadas 400)."},
        {{LinhaCnab(400).Poe(1, "02R.TESTE").Poe(77, "104C ECON FEDERAL").str(),
          LinhaCnab(400).Poe(1, "1").Poe(27, "0777").Poe(34, "00098765").str()},
         "Não é possível fazer o processamento deste arquivo.\rArquivo inválido para o layout da Caixa Econ. "
         "Federal.\rVerifique se este arquivo já foi processado.\rEm caso de dúvidas favor ligar para a Jix "
         "Informática.\rLinha 1, campo tipo de arquivo (posições 3 a 9): esperado \"RETORNO\", encontrado \"R.TESTE\"."},
    };
    // The three cases go from the outside in: the mark of an earlier run, then the record length,
    // then the header's own fields. A file that fails one check must show that check's text,
    // compared whole, including the line and positions it names.
    for (const auto& c : casos) {
        msgs->Clear();
        auto p = Tela("0104", Arquivo("CX.RET", c.linhas));
        EXPECT_FALSE(p->Executa());
        ASSERT_FALSE(msgs->shown.empty());
        EXPECT_EQ(msgs->shown.back().text, c.mensagem);
    }
    // A model without a reader answers false without a message.
    TresDigitosCaixa(5);
    // Cleared here because the loop's last message is still held, and the check below is that
    // nothing at all was shown.
    msgs->Clear();
    auto p = Tela("0104", Arquivo("CX.RET", {CabecalhoCaixa240()}));
    EXPECT_FALSE(p->Executa());
    EXPECT_TRUE(msgs->shown.empty());
}

// A payment of 95.00 on a title of 100.00, with an abatement of 3.00 (position 228) and a discount
// of 2.00 (position 241) making up the rest.
TEST_F(Leitores, Caixa400SettlesWithAbatementAndDiscount) {
    TresDigitosCaixa(2);
    Sql(*con, {"UPDATE DOCUREC SET NOSSONUMERO = '12345678901' WHERE CODDOCTO = 'NF123'"});
    const auto cab = LinhaCnab(400).Poe(1, "02RETORNO").Poe(77, "104C ECON FEDERAL").Poe(95, "050325").str();
    LinhaCnab d(400);
    // The account field (34-41) runs into the customer code (38-45), as the layout has it.
    d.Poe(1, "1").Poe(27, "0777").Poe(34, "0009").Poe(38, "00000123FTNF123").Poe(63, "12345678901");
    d.Poe(109, "21").Poe(111, "040325").Poe(117, "SEU").Poe(147, "100325").Valor(153, 13, 10000);
    d.Valor(176, 13, 0).Valor(228, 13, 300).Valor(241, 13, 200).Valor(254, 13, 9500).Valor(267, 13, 0);
    auto p = Tela("0104", Arquivo("CX400.RET", {cab, d.str(), Rodape(3)}));
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    // The paid amount is 95.00 + 3.00 + 2.00 = 100.00, while the title's discount keeps just the
    // 2.00. The number comes back with its last digit set off by a dash: 12345678901 becomes
    // 1234567890-1. Situation stays 3 since 95.00 alone is less than the balance of 100.00.
    EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) || '/' || CAST(VALORDESC AS"
                       " NUMERIC(9, 2)) || '/' || NOSSONUMERO FROM DOCUREC WHERE CODDOCTO = 'NF123'"),
              "3/100.00/2.00/1234567890-1");
    // The situation follows the open balance against the amount paid alone, as the layout's rule has it.
    EXPECT_EQ(Um(*con, "SELECT TIPOMOV || '/' || CAST(VALORDESC AS NUMERIC(9, 2)) || '/' || CAST(JUROSMULTA AS"
                       " NUMERIC(9, 2)) FROM MOVIREC"),
              "05/5.00/0.00");
    EXPECT_EQ(p->DtMovimento, "04/03/25");
}

TEST_F(Leitores, BancoRealListsUnprocessedRejectedAndNotaryTitles) {
    // Only NF123 gets a number that the file uses, so of the three lines below just the one with
    // 7777777 can find a title.
    Sql(*con, {"UPDATE DOCUREC SET NOSSONUMERO = '7777777' WHERE CODDOCTO = 'NF123'"});
    const auto cab = LinhaCnab(400).Poe(1, "02RETORNO").Poe(77, "356BANCO REAL").Poe(95, "050325").str();
    // The lines differ in occurrence, number and document alone; the paid amount is 123.45 in all
    // three, so an amount in a list does not tell which line it came from.
    auto detalhe = [](const std::string& oc, const std::string& nosso, const std::string& doc) {
        LinhaCnab d(400);
        d.Poe(1, "1").Poe(19, "0555").Poe(24, "7654321").Poe(38, "FT00000123").Poe(49, doc).Poe(65, nosso);
        d.Poe(109, oc).Poe(111, "040325").Poe(117, "SEU").Poe(147, "100325").Valor(153, 13, 10000);
        d.Valor(176, 13, 0).Valor(228, 13, 0).Valor(241, 13, 0).Valor(254, 13, 12345).Valor(267, 13, 0);
        return d;
    };
    auto p = Tela("0356", Arquivo("REAL.RET", {cab, detalhe("05", "1111111", "X1").str(),
                                              detalhe("03", "2222222", "X2").Poe(342, "   09 ").str(),
                                              detalhe("25", "7777777", "NF123").str(), Rodape(5)}));
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    // Occurrence 05 with number 1111111 finds no title, and the amount is kept in the list so that
    // it can be traced by hand.
    ASSERT_EQ(p->Tabelas.NaoProcessados.size(), 1u);
    EXPECT_EQ(p->Tabelas.NaoProcessados[0].Nome, "CLIENTE NAO LOCALIZADO");
    EXPECT_DOUBLE_EQ(p->Tabelas.NaoProcessados[0].ValorPago, 123.45);
    ASSERT_EQ(p->Tabelas.Rejeitados.size(), 1u);
    // Reason 09 was sent with spaces around it and is shown trimmed. It has no text of its own
    // here, so the general wording follows the code.
    EXPECT_EQ(p->Tabelas.Rejeitados[0].Motivo, "09 -- Código de rejeição não identificado. Consultar seu banco/agência.");
    EXPECT_EQ(p->Tabelas.Rejeitados[0].NossoNumero, "222222-2");
    ASSERT_EQ(p->Tabelas.Cartorios.size(), 1u);
    // For a notary title Motivo holds a name, not a reason: the line was matched to NF123 by its
    // number.
    EXPECT_EQ(p->Tabelas.Cartorios[0].Motivo, "MARIA");
    // Each line in one section: Banco Real's own lists, not the occurrence sections besides.
    EXPECT_TRUE(p->Tabelas.GravaOcorrencias.empty());
}

TEST_F(Leitores, FeesPostOnceAndFollowTheBankSetting) {
    // Builds the lines afresh for each write: an entry for NF123 with a fee of 250 cents at
    // position 176.
    auto linhas = [&] {
        return std::vector<std::string>{CabecalhoUnibanco(), DetalheUnibanco("02", "NF123").Valor(176, 13, 250).str(),
                                        Rodape(3)};
    };
    const std::string arq = Arquivo("TAR.RET", linhas());
    ASSERT_TRUE(Tela("0409", arq)->Executa());
    // The fee of 2.50 goes out as a debit (D) in the bank movements, and once in
    // DESPESASDECOBRANCA. Both counts are taken again after the second run.
    EXPECT_EQ(Um(*con, "SELECT DC || '/' || NUMDOC || '/' || TIPOLANC || '/' || CAST(VALORMOV AS NUMERIC(9, 2)) || '/' ||"
                       " LANCAVULSO || '/' || HISTORICO FROM MOVIBAN"),
              "D/RB/TAR/2.50/S/Debito de tarifas: TARIFA BANCARIA");
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DESPESASDECOBRANCA"), 1);

    // The same file with its mark removed: one kind "8" row, nothing posted again.
    Arquivo("TAR.RET", linhas());
    auto p = Tela("0409", arq);
    ASSERT_TRUE(p->Executa());
    // The counts stay at 1 because the run finds the fee already posted, not because the file was
    // refused: Executa answered true. What was held back is reported as one occurrence of kind 8
    // with posting type, account and amount.
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 1);
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DESPESASDECOBRANCA"), 1);
    ASSERT_EQ(p->Tabelas.GravaOcorrencias.size(), 1u);
    EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].TipoOcorre, "8");
    EXPECT_EQ(p->Tabelas.GravaOcorrencias[0].Motivo,
              "Não gerou bancos para: Lançamento:TAR Banco:0409 Agencia:1234 Conta:0012345-6 Valor:R$2,50");

    // Setting 0: a fee without its own posting type stays out of the bank totals.
    Sql(*con, {"UPDATE PARABAN SET GERAMOVIBANDESPBANCARIA = 0", "DELETE FROM MOVIBAN"});
    Arquivo("TAR.RET", linhas());
    auto q = Tela("0409", arq);
    ASSERT_TRUE(q->Executa());
    EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 0);
    ASSERT_EQ(q->Tabelas.GravaOcorrencias.size(), 1u);
    EXPECT_EQ(q->Tabelas.GravaOcorrencias[0].TipoOcorre, "7");
    EXPECT_EQ(q->Tabelas.GravaOcorrencias[0].Motivo, "Retorno: 02 Motivo Cobrança de Tarifa:   ");
}

} // namespace

namespace {

// Tests of what surrounds the readers: the choice by bank code, the transaction, the file checks,
// the cash movements and the moving of the file.
class Caminhos : public mvtest::AmbienteRetorno {};

TEST_F(Caminhos, TheMapSendsEachBankToItsReaderInsideTheRunsTransaction) {
    bool chamado = false, emTransacao = false;
    mvtest::LeitorTrocado troca("0237", [&](TProcessaRetorno& p) {
        chamado = true;
        emTransacao = p.Conexao().InTransaction();
        return true;
    });
    const std::string arq = Arquivo("B.RET", {std::string(400, 'X')});
    auto p = Tela("0237", arq);
    EXPECT_TRUE(p->Executa());
    EXPECT_TRUE(chamado);
    EXPECT_TRUE(emTransacao);
    EXPECT_EQ(Le(arq).substr(0, 23), "ARQUIVO JA PROCESSADO  ");

    struct Caso {
        std::string banco;
        std::vector<std::string> linhas;
        std::string mensagem;
    } casos[] = {
        {"0745", {std::string(400, 'X')}, "Retorno não implementado no sistema"},
        // Banco do Brasil's reader reads the header and refuses another bank's file.
        {"0001", {std::string(400, 'X')},
         "Atenção. O arquivo indicado não corresponde a um arquivo de retorno do banco selecionado.\rLinha 1, campo"
         " banco: esperado \"0001\", encontrado \"0XXX\"."},
        {"0001", {"ARQUIVO JA PROCESSADO  " + std::string(400, 'X')},
         "O arquivo indicado já foi processado anteriormente. Verificar."},
        // A reader without the file check of its own names the mark of an earlier processing, not
        // the field the mark pushed aside.
        {"0409", {"ARQUIVO JA PROCESSADO  " + CabecalhoUnibanco(), DetalheUnibanco("02", "NF123").str(), Rodape(3)},
         "Não é possível fazer o processamento deste arquivo.\rArquivo inválido para o layout do Unibanco.\r"
         "Verifique se este arquivo já foi processado.\rEm caso de dúvidas favor ligar para a Jix Informática.\r"
         "Linha 1: o arquivo traz a marca \"ARQUIVO JA PROCESSADO\" de um processamento anterior."},
        {"0001", {std::string(399, 'X') + " "},
         "Atenção. O arquivo indicado não corresponde a um arquivo de retorno do banco selecionado.\rLinha 1, campo"
         " banco: esperado \"0001\", encontrado \"0XXX\"."},
        {"0001", {"ABC  "},
         "Verificar o arquivo indicado: tamanho do registro encontrado - 3 (linha 1: 5 posições, esperadas 240 ou 400)."},
    };
    // Length is judged with spaces counted but shown without them. 399 X and a space pass as 400
    // positions and fail only at the bank field, while "ABC  " is refused as 5 positions and shown
    // as 3. The bank field is three characters with a 0 put before them, hence 0XXX.
    for (const auto& c : casos) {
        msgs->Clear();
        auto q = Tela(c.banco, Arquivo("C.RET", c.linhas));
        EXPECT_FALSE(q->Executa()) << c.mensagem;
        ASSERT_FALSE(msgs->shown.empty());
        EXPECT_EQ(msgs->shown.back().text, c.mensagem);
    }
    msgs->Clear();
    auto r = Tela("0409", (pasta / "NAO-EXISTE.RET").string());
    EXPECT_FALSE(r->Executa());
    EXPECT_EQ(msgs->shown.back().text, "Arquivo não foi localizado no diretório: " + (pasta / "NAO-EXISTE.RET").string());
    // A file that is there and empty is said to be empty, not missing.
    msgs->Clear();
    const std::string vazio = Arquivo("VAZIO.RET", {});
    auto v = Tela("0409", vazio);
    EXPECT_FALSE(v->Executa());
    EXPECT_EQ(msgs->shown.back().text,
              "Verificar o arquivo indicado: o arquivo está vazio (linha 1, o cabeçalho, não encontrada) - " + vazio);
    // So is one holding nothing but the end-of-file mark and line ends: no record, not a record of size 0.
    for (const std::string bytes : {"\x1a\r\n", "\x1a\n", "\x1a", "\r\n", "\r\n\x1a\r\n"}) {
        // The samples are control characters that would not show in a failure text, so their
        // length is traced instead.
        SCOPED_TRACE(bytes.size());
        // Binary mode keeps the bytes as they are, with no change of line ends. The stream is a
        // temporary, closed at the end of this statement, so the bytes are on disk before the run
        // opens the file.
        std::ofstream(vazio, std::ios::binary | std::ios::trunc) << bytes;
        msgs->Clear();
        EXPECT_FALSE(Tela("0409", vazio)->Executa());
        ASSERT_FALSE(msgs->shown.empty());
        EXPECT_EQ(msgs->shown.back().text,
                  "Verificar o arquivo indicado: o arquivo está vazio (linha 1, o cabeçalho, não encontrada) - " + vazio);
    }
}

TEST_F(Caminhos, CashMovementsSplitTheInterestAndABlankCashAccountIsReported) {
    // Turns on cash movements for liquidations and gives interest an account of its own, 2002. The
    // return folder is set for bank 0409 and created below, before the run has to move the file
    // there.
    Sql(*con, {"UPDATE PARAREC SET GERACAIXADELIQUIDACOES = 'S', CONTACXJUROSLIQ = '2002'",
               "INSERT INTO SALDOST (CODEMPRESA, DATASALDO, SALDOINICIAL) VALUES ('01', '2025-01-01', 'S')",
               "UPDATE PARAMREM SET CAMINHORETORNO = '" + pasta.string() + "/feitos' WHERE CODBANCO = '0409'"});
    std::filesystem::create_directories(pasta / "feitos");
    Titulo("NF200", 50);
    // Unibanco takes the open balance only from a title its nosso número accepts.
    Sql(*con, {"UPDATE DOCUREC SET CONTACXA = '', NOSSONUMERO = '22222222222' WHERE CODDOCTO = 'NF200'",
               "UPDATE DOCUREC SET NOSSONUMERO = '12345678901' WHERE CODDOCTO = 'NF123'"});
    const std::string arq =
        Arquivo("RETORNO-UNIBANCO.RET",
                {CabecalhoUnibanco(), DetalheUnibanco("06", "NF123", 10500).Valor(267, 13, 500).str(),
                 DetalheUnibanco("06", "NF200", 5000).Poe(127, "22222222222").Valor(176, 13, 150).str(), Rodape(4)});
    auto p = Tela("0409", arq);
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    // NF123 paid 105.00, of which position 267 declares 5.00 as interest: 100.00 goes to account
    // 1001 and 5.00 to 2002. NF200 adds no row here, and its 50.00 is reported as the last
    // occurrence instead.
    EXPECT_EQ(mvtest::Um(*con, "SELECT LIST(CONTACX || '=' || CAST(VALORMOV AS NUMERIC(9, 2)), ' ') FROM (SELECT CONTACX,"
                               " VALORMOV FROM MOVIMEN ORDER BY CONTACX)"),
              "1001=100.00 2002=5.00");
    const auto o = p->Tabelas.OcorrenciasPorIndice();
    ASSERT_FALSE(o.empty());
    EXPECT_EQ(o.back()->TipoOcorre, "9");
    EXPECT_EQ(o.back()->Motivo,
              "Conta caixa em branco; Emp: 01 Data:04/03/25 Valor:R$50,00 Historico:Receb. doc. NF200 MARIA");
    // The sequence goes to the last liquidation's movement, not to the fee posting's number.
    EXPECT_EQ(p->NumOrdUltimaLiquidacao,
              mvtest::Um(*con, "SELECT NUMORD FROM MOVIREC WHERE CODDOCTO = 'NF200'"));
    // The 1.50 fee on NF200's line is posted too, and it moves NumOrdLiq on. That is why the
    // number of the last liquidation is kept apart.
    EXPECT_EQ(mvtest::ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN WHERE DC = 'D'"), 1);
    EXPECT_NE(p->NumOrdLiq, p->NumOrdUltimaLiquidacao);
    // Moved under the last 12 characters of its name.
    EXPECT_FALSE(std::filesystem::exists(arq));
    // RETORNO-UNIBANCO.RET loses everything before its last 12 characters, UNIBANCO.RET, and gains
    // the ending Processado.
    EXPECT_TRUE(std::filesystem::exists(pasta / "feitos" / "UNIBANCO.RETProcessado"));
}

} // namespace

namespace {

class Caixa240Modelo8 : public mvtest::AmbienteRetorno {};

TEST_F(Caixa240Modelo8, TheAgreementFindsTheAccountAndANotaryPaymentTakesTheNotaryForm) {
    Sql(*con, {"UPDATE PARAMREM SET MODELO = 8 WHERE CODBANCO = '0104'", "UPDATE PARACAD SET USARLOG = 'S'",
               "UPDATE DOCUREC SET NOSSONUMERO = '82000000011' WHERE CODDOCTO = 'NF123'"});
    // This header carries the agreement 00090000 at position 63, and the run has to reach the
    // account from it: ContaBanco below comes out as 00090000-4.
    const auto cab = LinhaCnab(240).Poe(1, "10400000").Poe(54, "0777").Poe(63, "00090000")
                         .Poe(103, "C ECON FEDERAL").Poe(144, "05032025").str();
    // In this layout the title's number starts at 47, not at 39 as in the model 9 lines above.
    // Occurrence 17 comes with 0008 at position 214, and the payment ends up with form 06 below.
    const auto t = LinhaCnab(240).Poe(1, "10400013").Poe(14, "T").Poe(16, "17").Poe(47, "82000000011").Poe(59, "NF123")
                       .Poe(74, "10032025").Poe(214, "0008").str();
    LinhaCnab u(240);
    u.Poe(1, "10400013").Poe(14, "U").Poe(16, "17").Valor(18, 15, 0).Valor(33, 15, 0).Valor(78, 15, 4000);
    u.Valor(93, 15, 4000).Poe(138, "04032025").Poe(146, "05032025");
    auto p = Tela("0104", Arquivo("CX8.RET", {cab, LinhaCnab(240).Poe(1, "10400011").str(), t, u.str(),
                                              Rodape240("104", 5)}));
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    EXPECT_EQ(p->ContaBanco, "00090000-4");
    // 40.00 paid on 100.00 leaves situation 3 and a movement of type 05, where a payment in full
    // gives 2 and 04.
    EXPECT_EQ(mvtest::Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODDOCTO ="
                               " 'NF123'"),
              "3/40.00");
    EXPECT_EQ(mvtest::Um(*con, "SELECT TIPOMOV || '/' || CODFORMAPGTO || '/' || SIST_MANU FROM MOVIREC"), "05/06/B");
    // With USARLOG on, the one payment leaves one log row for the receivable movement and one for
    // the bank movement.
    EXPECT_EQ(mvtest::ContaRegistros(*con, "SELECT COUNT(*) FROM MOVLOG WHERE NOMETAB = 'MOVIREC'"), 1);
    EXPECT_EQ(mvtest::ContaRegistros(*con, "SELECT COUNT(*) FROM MOVLOG WHERE NOMETAB = 'MOVIBAN'"), 1);
    ASSERT_EQ(p->Tabelas.Liquidados.size(), 1u);
    // The list shows 100 here, not the 40.00 that segment U paid.
    EXPECT_DOUBLE_EQ(p->Tabelas.Liquidados[0].ValorLiquido, 100);

    // An agreement field that is not a number ends the run with the conversion error.
    msgs->Clear();
    auto q = Tela("0104", Arquivo("CX8B.RET", {LinhaCnab(240).Poe(1, "10400000").Poe(63, "ABCDEFGH")
                                                   .Poe(103, "C ECON FEDERAL").str()}));
    EXPECT_FALSE(q->Executa());
    // Only the start of the text is compared, because what follows the line break is the text of
    // the conversion error.
    EXPECT_EQ(msgs->shown.back().text.rfind("Erro no processamento do arquivo retorno.\r", 0), 0u);
}

} // namespace
