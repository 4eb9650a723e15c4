// A shop's database made before the schema's additions: brought up to date by `mvdb upgrade`, the
// return run reads a file whose header holds no date as it does on a new database; not brought up
// to date, the run stops on what is missing, says it in Portuguese with the command, and writes
// nothing.
#include "backoffice/bank-collection/retorno/ambienteretorno.h"

using mvtest::LinhaCnab;
using mvtest::TestDatabase;
using mvtest::Um;

// Parameter: the database is the legacy template upgraded (true) or a new one (false).
class ArquivoSemData : public mvtest::AmbienteRetorno, public ::testing::WithParamInterface<bool> {
protected:
    ArquivoSemData() : AmbienteRetorno(GetParam() ? mvtest::AtualizadoPorMvdb(TestDatabase::Legacy()) : TestDatabase()) {}

    // A Unibanco file whose header date is zeros, settling NF123 with a charge of 2.50.
    static std::vector<std::string> Linhas() {
        return {LinhaCnab(CabecalhoUnibanco()).Poe(95, "000000").str(),
                DetalheUnibanco("06", "NF123", 10000).Valor(176, 13, 250).str(), Rodape(3)};
    }
    std::string Contagens() {
        std::string r;
        for (const char* t : {"DESPESASDECOBRANCA", "MOVIREC", "MOVIBAN", "DATAARQUIVORETORNO"})
            r += std::string(t) + " " + Um(*con, std::string("SELECT COUNT(*) FROM ") + t) + ", ";
        return r + "NF123 " + Um(*con, "SELECT SITUACAO || ' ' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC "
                                       "WHERE CODDOCTO = 'NF123'");
    }
};

TEST_P(ArquivoSemData, ReadTwiceItPostsOneSettlementAndOneCharge) {
    std::vector<std::string> lidas;
    for (const char* nome : {"UNI1.RET", "UNI2.RET"}) {
        msgs->Clear();
        auto p = Tela("0409", Arquivo(nome, Linhas()));
        ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        EXPECT_EQ(p->DataArquivoRet, "05/03/2025");
        lidas.push_back(Contagens());
    }
    EXPECT_EQ(lidas[0], "DESPESASDECOBRANCA 1, MOVIREC 1, MOVIBAN 2, DATAARQUIVORETORNO 1, NF123 2 100.00");
    EXPECT_EQ(lidas[1], lidas[0]);
}

INSTANTIATE_TEST_SUITE_P(Bancos, ArquivoSemData, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Atualizado" : "Novo"; });

// The legacy template as a shop has it, not brought up to date: the run's screen meets the first
// column the schema's additions make as it opens, and says so in Portuguese with the command.
class RetornoBancoAntigo : public mvtest::AmbienteRetorno {
protected:
    RetornoBancoAntigo() : AmbienteRetorno(TestDatabase::Legacy()) {}
    void SetUp() override { TConexao::get().setConexao(con.get()); }
};

TEST_F(RetornoBancoAntigo, OpeningTheRunNamesTheMissingColumnAndTheCommand) {
    try {
        Tela("0409", "");
        ADD_FAILURE() << "a tela abriu num banco sem as colunas que lê";
    } catch (const std::exception& e) {
        const std::string texto = e.what();
        EXPECT_EQ(texto.rfind("O banco de dados não tem a coluna INTEGRACAO_BOLETO, que esta versão do sistema usa: "
                              "execute mvdb upgrade neste banco de dados",
                              0),
                  0u)
            << texto;
    }
}

// A database given every other addition but the table that dates a file whose header holds none:
// the run stops on it, names it and the command, and writes nothing.
class RetornoSemTabelaDeDatas : public mvtest::AmbienteRetorno {
protected:
    RetornoSemTabelaDeDatas() : AmbienteRetorno(mvtest::AtualizadoPorMvdb(TestDatabase::Legacy())) {}
};

TEST_F(RetornoSemTabelaDeDatas, TheRunNamesTheMissingTableAndTheCommandAndWritesNothing) {
    con->ExecuteDirect("DROP TABLE DATAARQUIVORETORNO");
    const std::vector<std::string> linhas = {LinhaCnab(CabecalhoUnibanco()).Poe(95, "000000").str(),
                                             DetalheUnibanco("06", "NF123", 10000).Valor(176, 13, 250).str(), Rodape(3)};
    auto p = Tela("0409", Arquivo("UNI.RET", linhas));
    EXPECT_FALSE(p->Executa());
    ASSERT_FALSE(msgs->shown.empty());
    // The engine's words only as the detail, after the message.
    const std::string texto = msgs->shown.back().text;
    const auto detalhe = texto.find("\n(");
    EXPECT_EQ(texto.substr(0, detalhe),
              "Erro no processamento do arquivo retorno.\rO banco de dados não tem a tabela DATAARQUIVORETORNO, que "
              "esta versão do sistema usa: execute mvdb upgrade neste banco de dados, como o dono do banco, para "
              "acrescentá-la.");
    ASSERT_NE(detalhe, std::string::npos) << texto;
    EXPECT_NE(texto.find("Table unknown", detalhe), std::string::npos) << texto;
    for (const char* t : {"DESPESASDECOBRANCA", "MOVIREC", "MOVIBAN"})
        EXPECT_EQ(Um(*con, std::string("SELECT COUNT(*) FROM ") + t), "0") << t;
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "1");
}
