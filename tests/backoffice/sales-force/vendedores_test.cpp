/*
 * Checks the salesperson rules against a test database: code numbering, conversion of form fields
 * to the stored row, the field checks, supervisor and agent links, and the probes for linked
 * records and movement. Many of the checks return a result holding passa and mensagem, and several
 * also rewrite their argument, such as a padded code or the person letter, so the tests examine
 * both. Busca runs the generated search statement and joins the codes found. Listagem captures the
 * printed report in a string by replacing the preview for the duration of the call.
 */
#include "backoffice/sales-force/vendedores.h"

#include <sstream>
#include <tuple>

#include "platform/text/text.h"
#include "search-print/printer/printfast.h"
#include "backoffice/sales-force/comum.h"

using namespace vendedores;

namespace {

class Vendedores : public mvtest::BaseVendedores {};

TEST_F(Vendedores, NextCodeIsFourDigitsAndWrapsAfter9999) {
    EXPECT_EQ(ProximoCod(*con), "0001");
    Vendedor("0001", "ANA");
    EXPECT_EQ(ProximoCod(*con), "0002");
    // 9999 + 1 no longer fits four digits, and the result wraps to 0000 instead of growing to
    // five.
    Vendedor("9999", "ZE");
    EXPECT_EQ(ProximoCod(*con), "0000");
    Vendedor("ABCD", "X");
    EXPECT_ANY_THROW(ProximoCod(*con));
}

TEST_F(Vendedores, FieldsBecomeTheStoredRow) {
    TParametros p;
    TCamposVendedor c;
    c.Nome = "ANA";
    c.HoraIni = "12:30:00";
    c.HoraFim = "00:00:00";
    c.CGCCPF = "529.982.247-25";
    c.Telefone = "(11)3333-4444";
    c.Senha = "segredo";
    c.SenhaFarmPop = "farm";
    c.Desativado = true;
    // senha follows tipo alone and gravado follows preco alone. Kinds 0 and 2 keep the transfer
    // password, kinds 1, 3 and 4 drop it. The price index is mapped, not just shifted: 0, 3, 4 and
    // 5 become 1, 5, 7 and 6, and -1 becomes 0.
    struct Caso {
        int tipo, preco;
        std::string senha;
        int gravado;
    };
    for (const Caso& k : {Caso{0, 3, "segredo", 5}, Caso{2, 4, "segredo", 7}, Caso{3, 5, "", 6}, Caso{1, -1, "", 0},
                          Caso{4, 0, "", 1}}) {
        c.TipoIndice = k.tipo;
        c.PrecoItem = k.preco;
        const TVendedor v = DoFormulario(c, "0001", p);
        EXPECT_EQ(v.SenhaTransf, k.senha) << k.tipo;
        EXPECT_EQ(v.PrecoVendedor, k.gravado) << k.preco;
    }
    const TVendedor v = DoFormulario(c, "0001", p);
    EXPECT_EQ(v.HoraIni, "123000");
    EXPECT_EQ(v.HoraFim, "000000");
    EXPECT_EQ(v.CGCCPF, "52998224725");
    EXPECT_EQ(v.Telefone, "1133334444");
    EXPECT_EQ(v.Ativo, "N");
    EXPECT_EQ(v.SenhaFarmPop, "");
    p.farmaciaPopular = true;
    EXPECT_EQ(DoFormulario(c, "0001", p).SenhaFarmPop, "farm");
}

TEST_F(Vendedores, LunchHoursFillBlanksAndMustBeATime) {
    struct Caso {
        std::string texto, corrigido;
        bool valido;
    };
    for (const Caso& k : {Caso{"  :  :  ", "00:00:00", true}, Caso{"12:3 :00", "12:30:00", true},
                          Caso{"25:00:00", "25:00:00", false}, Caso{"12:60:00", "12:60:00", false}}) {
        // CorrigeHora rewrites its argument: blanks become zeros, and the range decides the
        // result. "12:3 :00" turns into 12:30:00, while 25:00:00 and 12:60:00 have nothing to fill
        // and come back unchanged as invalid.
        std::string t = k.texto;
        EXPECT_EQ(CorrigeHora(t), k.valido) << k.texto;
        EXPECT_EQ(t, k.corrigido);
    }
    // Five digits have to be padded on the left to 093000 before the colons go in; otherwise the
    // hour would read 93.
    EXPECT_EQ(HoraMostrada("93000"), "09:30:00");
}

TEST_F(Vendedores, RowIsWrittenAndReadBackWithEveryColumn) {
    TParametros p;
    p.farmaciaPopular = true;
    TVendedor v;
    v.CodVendedor = "0001";
    v.Nome = "ANA";
    v.Comissao = 2.5;
    v.CodRota[9] = "00003";
    v.TipoVendedor = "C";
    v.SenhaTransf = "abc";
    v.SenhaFarmPop = "xyz";
    v.PrecoVendedor = 5;
    Grava(*con, v, true, p);
    auto lido = Le(*con, "0001");
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->Nome, "ANA");
    EXPECT_DOUBLE_EQ(lido->Comissao, 2.5);
    EXPECT_EQ(lido->CodRota[9], "00003");
    EXPECT_EQ(lido->SenhaFarmPop, "xyz");
    EXPECT_EQ(lido->PrecoVendedor, 5);
    // A change without a price level and without the pharmacy switch keeps both stored values.
    v.Nome = "ANA MARIA";
    // Zero is what DoFormulario gives for a price index of -1, so here it means no level and the
    // stored 5 survives.
    v.PrecoVendedor = 0;
    Grava(*con, v, false, TParametros{});
    lido = Le(*con, "0001");
    EXPECT_EQ(lido->Nome, "ANA MARIA");
    EXPECT_EQ(lido->PrecoVendedor, 5);
    EXPECT_EQ(lido->SenhaFarmPop, "xyz");
}

TEST_F(Vendedores, TaxpayerNumberCheck) {
    Exec("INSERT INTO VENDEND (CODVENDEDOR, NOME, CGCCPF) VALUES ('0001', 'A', '52998224725')");
    // carregado is the number the row already had: in mode A an equal number passes as the row's
    // own. For a duplicate in mode I, bloqueia "1" passes with the message and "0" refuses.
    struct Caso {
        std::string texto, letra, modo, carregado, bloqueia;
        bool passa;
        std::string mensagem, letraFinal;
    };
    // 111.111.111-11 satisfies the check-digit arithmetic, since both digits work out to 1, and
    // has to be refused as a repeated digit. Fourteen digits set the letter to J even when the
    // last one is wrong, as 11.222.333/0001-82 shows.
    const Caso casos[] = {
        {"", "F", "I", "", "0", false, "O CNPJ/CPF não pode ficar em branco!", "F"},
        {"123.456", "F", "I", "", "0", false, "CNPJ/CPF incompleto!", "F"},
        {"111.111.111-11", "F", "I", "", "0", false, "CPF Inválido!", "F"},
        {"529.982.247-25", "F", "I", "", "1", true, "CPF/CNPJ já cadastrado!", "F"},
        {"529.982.247-25", "F", "I", "", "0", false, "CPF/CNPJ já cadastrado!", "F"},
        {"529.982.247-25", "F", "A", "52998224725", "0", true, "", "F"},
        {"11.222.333/0001-81", "F", "I", "", "0", true, "", "J"},
        {"11.222.333/0001-82", "", "I", "", "0", false, "CNPJ Inválido!", "J"},
    };
    for (const Caso& k : casos) {
        std::string letra = k.letra;
        const vendedores::TResultado r = ChecaCgcCpf(*con, k.texto, letra, k.modo, k.carregado, k.bloqueia);
        EXPECT_EQ(r.passa, k.passa) << k.texto << " " << k.modo;
        EXPECT_EQ(r.mensagem, k.mensagem) << k.texto;
        EXPECT_EQ(letra, k.letraFinal) << k.texto;
    }
}

TEST_F(Vendedores, StateRegistrationCheck) {
    // bloq decides how an invalid number ends: S refuses it, N lets it pass with the message.
    // limpa is separate from passa: an empty number with bloq empty passes with limpa set, and a
    // missing state refuses without it.
    struct Caso {
        std::string ie, letra, uf, bloq;
        bool passa, limpa;
        std::string mensagem;
    };
    // For SP the last digit is a weighted sum of the eleven before it, modulo 11: for 11004249011
    // the sum is 125, and 125 mod 11 = 4, so the ending 114 is right and 115 is not. The 123 under
    // letter F, the word ISENTO and the state ZZ pass without a message.
    const Caso casos[] = {
        {"ISENTO", "J", "SP", "S", true, false, ""},
        {"123", "F", "SP", "S", true, false, ""},
        {"110042490114", "J", "SP", "S", true, false, ""},
        {"110042490115", "J", "SP", "S", false, true, "Inscrição estadual inválida para o estado!"},
        {"110042490115", "J", "SP", "N", true, false, "Inscrição estadual inválida para o estado!"},
        {"", "J", "SP", "S", false, true, "Inscrição estadual não pode ficar em branco!"},
        {"", "J", "SP", "", true, true, "Atenção: Inscrição estadual está em branco!"},
        {"999", "J", "ZZ", "S", true, false, ""},
        {"999", "J", "", "N", false, false, "O estado não pode ficar em branco."},
    };
    for (const Caso& k : casos) {
        const vendedores::TResultado r = ChecaInscEst(*con, k.ie, k.letra, k.uf, k.bloq);
        EXPECT_EQ(r.passa, k.passa) << k.ie << " " << k.uf << " " << k.bloq;
        EXPECT_EQ(r.limpa, k.limpa) << k.ie;
        EXPECT_EQ(r.mensagem, k.mensagem) << k.ie;
    }
}

TEST_F(Vendedores, CityBranchRouteAndBadgeChecksPadTheirCodes) {
    // The code arguments are references that the checks pad with zeros, five digits for city and
    // route and two for the branch, because the tables hold 00012 and not 12.
    std::string cidade = "12";
    EXPECT_TRUE(ChecaCidade(*con, cidade, "SP").passa);
    EXPECT_EQ(cidade, "00012");
    cidade = "20";
    EXPECT_EQ(ChecaCidade(*con, cidade, "SP").mensagem, "Código da cidade não cadastrado!");
    std::string filial = "1";
    EXPECT_TRUE(ChecaFilial(*con, filial).passa);
    EXPECT_EQ(filial, "01");
    filial = "7";
    EXPECT_EQ(ChecaFilial(*con, filial).mensagem, "Filial não cadastrada!");
    std::string rota = "7";
    EXPECT_TRUE(RotaExiste(*con, rota));
    EXPECT_EQ(rota, "00007");
    rota = "8";
    EXPECT_FALSE(RotaExiste(*con, rota));
    EXPECT_EQ(ChecaEstado(*con, "RJ").mensagem, "O estado não está cadastrado.");

    Exec("INSERT INTO VENDEND (CODVENDEDOR, NOME, CODBARRASVEND) VALUES ('0001', 'A', '789')");
    // The last argument is the code of the row being edited: 0001 may keep its own barcode 789,
    // but a new row, with no code, may not take it.
    EXPECT_TRUE(ChecaCodBarras(*con, "789", "0001").passa);
    EXPECT_EQ(ChecaCodBarras(*con, "789", "").mensagem, "Código de barras já cadastrado.");
    EXPECT_TRUE(ChecaCodBarras(*con, "111", "").passa);
}

TEST_F(Vendedores, LocalPostcodeWithTwoRowsEndsOnTheSecondRowsStateAndCity) {
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF, TIPOLOC) VALUES ('13000000', 'BRASIL', 'CAMPINAS', 'CENTRO', 'SP', 'AV')");
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('38000000', 'RUA A', 'UBERABA', 'CENTRO', 'MG')");
    Exec("INSERT INTO CEP (CEP, RUA, CIDADE, BAIRRO1, UF) VALUES ('38000000', 'RUA B', 'CAMPINAS', 'X', 'SP')");
    TEnderecoCep r = BuscaCepLocal(*con, "13000000");
    EXPECT_TRUE(r.achou);
    EXPECT_EQ(r.endereco, "AV. BRASIL");
    EXPECT_EQ(r.codCidade, "00012");
    r = BuscaCepLocal(*con, "38000000");
    // The street stays from the first row while the state is overwritten by the second: MG becomes
    // SP, and CAMPINAS sought in MG finds no city code.
    EXPECT_EQ(r.endereco, "RUA A");
    EXPECT_EQ(r.estado, "SP");
    // The second row's city is looked up with the first row's state.
    EXPECT_EQ(r.codCidade, "");
    EXPECT_FALSE(BuscaCepLocal(*con, "99999999").achou);
}

TEST_F(Vendedores, SupervisorChainRefusesOwnNetworkAndLoops) {
    Vendedor("000A", "A", "S", "000B");
    Vendedor("000B", "B", "S", "000C");
    Vendedor("000C", "C", "S");
    // The arguments are the salesperson and the proposed supervisor. Going up from 000A through
    // 000B reaches 000C, so 000A cannot supervise 000C; 000C has nobody above, so the reverse is
    // allowed.
    EXPECT_FALSE(FSupervisorForaDaRede(*con, "000C", "000A"));
    EXPECT_TRUE(FSupervisorForaDaRede(*con, "000A", "000C"));
    EXPECT_TRUE(FSupervisorForaDaRede(*con, "000C", "000C"));
    // This closes a ring, 000A to 000B to 000C and back. Climbing it never reaches 0009 or an end,
    // so the walk has to stop by itself and answer false.
    Exec("UPDATE VENDEND SET CODSUPERVISOR = '000A' WHERE CODVENDEDOR = '000C'");
    EXPECT_FALSE(FSupervisorForaDaRede(*con, "0009", "000A"));
}

TEST_F(Vendedores, AgentLinksAreLimitedByTheResponsibleSalesperson) {
    // The limit of 2 links is already used by agents 0002 and 0003, so a third is refused. The
    // code is typed as 1 and appears padded to 0001 in the message.
    Vendedor("0001", "JOAO", "V", "", "", "2");
    Vendedor("0002", "P1", "P", "", "0001");
    Vendedor("0003", "P2", "P", "", "0001");
    EXPECT_EQ(FValidaLinksPrepostos(*con, "", "P", "1", "JOAO"),
              "O vendedor 0001 - JOAO não possui links disponíveis para um novo cadastro de presposto.");
    // One of the two agents themselves keeps his link; another type needs none.
    EXPECT_EQ(FValidaLinksPrepostos(*con, "0002", "P", "0001", "JOAO"), "");
    EXPECT_EQ(FValidaLinksPrepostos(*con, "", "V", "0001", "JOAO"), "");
    // An empty limit restricts nothing, unlike a limit that has been reached.
    Exec("UPDATE VENDEND SET LINKSFORCAVENDAPREPOSTOS = '' WHERE CODVENDEDOR = '0001'");
    EXPECT_EQ(FValidaLinksPrepostos(*con, "", "P", "0001", "JOAO"), "");
}

TEST_F(Vendedores, DeactivatingAgentsNeverReactivatesThem) {
    Vendedor("0001", "JOAO");
    for (const char* c : {"0002", "0003", "0004"}) Vendedor(c, "P", "P", "", "0001");
    EXPECT_TRUE(FPossuiPrepostos(*con, "0001"));
    EXPECT_FALSE(FPossuiPrepostos(*con, "0002"));
    // The three rows that name 0001 as responsible become N, while 0001 itself stays S.
    PDesativaPrepostos(*con, "0001");
    EXPECT_EQ(Conta("SELECT COUNT(*) FROM VENDEND WHERE ATIVO = 'N'"), 3);
    EXPECT_EQ(Valor("SELECT ATIVO FROM VENDEND WHERE CODVENDEDOR = '0001'"), "S");
}

TEST_F(Vendedores, LevelsCountOnlyForAgentsWithinOneToTen) {
    std::vector<TNivel> doze;
    for (int i = 1; i <= 12; ++i) doze.push_back({i, 1.0 * i, 0});
    GravaNiveis(*con, "0002", doze);
    // Twelve levels are offered and ten count. Type V, or an agent with no levels stored, gives 1
    // and not 0.
    EXPECT_EQ(ContaNiveis(*con, "0002", "P"), 10);
    EXPECT_EQ(ContaNiveis(*con, "0002", "V"), 1);
    EXPECT_EQ(ContaNiveis(*con, "0009", "P"), 1);
    // Writing replaces the whole set: two levels are read back, with nothing left of the earlier
    // twelve.
    GravaNiveis(*con, "0002", {{1, 5, 0}, {2, 0, 3}});
    const auto n = LeNiveis(*con, "0002");
    ASSERT_EQ(n.size(), 2u);
    EXPECT_DOUBLE_EQ(n[1].percentual, 3);
    PExcluiNiveis(*con, "0002");
    EXPECT_TRUE(LeNiveis(*con, "0002").empty());
}

TEST_F(Vendedores, CustomersLinkedListTenByCodeThenTheNote) {
    // Inserted from 12 down to 1, so the expected 1 to 10 needs an explicit order by code. The
    // comma in each name would break a list that was split at commas.
    for (int i = 12; i >= 1; --i) {
        char cod[8];
        std::snprintf(cod, sizeof cod, "%06d", i);
        Exec(std::string("INSERT INTO CLIENTE (CODCLIENTE, NOME, CODVENDEND1) VALUES ('") + cod + "', 'CLIENTE, " +
             std::to_string(i) + "', '0001')");
    }
    const std::string m = MensagemVinculos(*con, "0001");
    std::string esperado = "O vendedor não pode ser excluído porque está vinculado ao(s) cliente(s) abaixo:\r\n\r\n";
    for (int i = 1; i <= 10; ++i) {
        char cod[8];
        std::snprintf(cod, sizeof cod, "%06d", i);
        esperado += std::string(cod) + "-CLIENTE, " + std::to_string(i) + (i < 10 ? "\r\n" : "");
    }
    esperado += "\r\n\r\nOBS: Listagem limitada a 10 registros por vez.";
    EXPECT_EQ(m, esperado);
    Exec("INSERT INTO TECNICO (CODTECNICO, NOMETECNICO, CODVENDEDOR) VALUES ('T1', 'MARIA', '0001')");
    // Technicians are reported ahead of customers. Seventy bytes reach into the word técnico(s),
    // far enough to tell this message from the customers' one.
    EXPECT_EQ(MensagemVinculos(*con, "0001").substr(0, 70),
              std::string("O vendedor não pode ser excluído porque está vinculado ao(s) técnico(s) abaixo:").substr(0, 70));
    // A missing TECNICO table counts as no technicians, and the message falls back to the
    // customers.
    con->ExecuteDirect("DROP TABLE TECNICO");
    EXPECT_EQ(MensagemVinculos(*con, "0001"), esperado);
    EXPECT_EQ(MensagemVinculos(*con, "0002"), "");
}

TEST_F(Vendedores, MovementProbeKeepsThePrecedenceOfTheBilledTest) {
    auto pedido = [this](const std::string& cod, const std::string& v1, const std::string& v2, const std::string& fat) {
        Exec("INSERT INTO PEDIDOC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CODVENDEDOR, CODVENDEDOR2, FATURADO) VALUES "
             "('01', 'PD', '" + cod + "', '" + v1 + "', '" + v2 + "', '" + fat + "')");
    };
    // For the second salesperson FATURADO matters: X leaves 0001 without movement, N counts for
    // 0002. For the first salesperson the order counts even with X, as 0003 shows, so the billed
    // test binds to the second salesperson's condition alone.
    pedido("1", "0009", "0001", "X");
    EXPECT_EQ(FSemMovimento(*con, "0001"), "");
    pedido("2", "0009", "0002", "N");
    EXPECT_EQ(FSemMovimento(*con, "0002"), "pedido");
    pedido("3", "0003", "", "X");
    EXPECT_EQ(FSemMovimento(*con, "0003"), "pedido");
    Exec("INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODVENDEDOR) VALUES ('01', '1', '1', '0003')");
    EXPECT_EQ(PerguntaDesativacao(FSemMovimento(*con, "0003")),
              "Processo abortado. Existe(m) pedido,Nota fiscal para este vendedor, deseja desativa-lo? ");
}

// The codes the search finds, in its order.
std::string Busca(plat::db::Connection& con, int tipo, const std::string& nome, bool semPrepostos = false) {
    const TSqlPesquisa pesquisa = SqlPesquisa(tipo, false, semPrepostos, nome);
    plat::db::Query q(con);
    q.SetSQL(pesquisa.sql);
    for (const auto& [parametro, valor] : pesquisa.parametros) q.ParamByName(parametro).AsString(valor);
    std::string r;
    for (q.Open(); !q.Eof(); q.Next()) r += plat::Trim(q.FieldByName("CODVENDEDOR").AsString()) + ";";
    return r;
}

TEST_F(Vendedores, SearchNameIsABoundPrefix) {
    Vendedor("0001", "D'ÁVILA");
    Vendedor("0002", "SILVA");
    Vendedor("0003", "AGENTE", "P", "", "0002");
    Vendedor("0004", "SILVEIRA", "S");
    auto busca = [this](int tipo, const std::string& nome, bool semPrepostos = false) {
        return Busca(*con, tipo, nome, semPrepostos);
    };
    EXPECT_EQ(busca(0, "D'"), "0001;");
    EXPECT_EQ(busca(0, "SIL"), "0002;0004;");
    // Kind 5 matches the responsible salesperson's name and returns his agents: SILVA leads to
    // 0003. Kind 4 leaves SILVA out and returns only the supervisor.
    EXPECT_EQ(busca(5, "SIL"), "0003;");
    EXPECT_EQ(busca(4, "SIL"), "0004;");
    EXPECT_EQ(busca(0, "", true), "0001;0002;0004;");
    // A name longer than the column, in every kind: nothing found, never the engine's truncation.
    for (int tipo = 0; tipo <= 5; ++tipo)
        for (std::size_t tamanho : {std::size_t{60}, std::size_t{300}, std::size_t{1000}})
            EXPECT_EQ(busca(tipo, std::string(tamanho, 'S')), "") << tipo << " " << tamanho;
}

// A salesperson another writer stored in small letters is found by the name typed in either case,
// and so are the agents of a responsible salesperson stored so. The name searches are served by
// the index of the upper-cased name (the agents' search looks up each agent's responsible one by
// its code).
TEST_F(Vendedores, NamesStoredInSmallLettersAreFoundThroughTheIndex) {
    Vendedor("0001", "joana souza");
    Vendedor("0002", "AGENTE", "P", "", "0001");
    const std::tuple<int, const char*, const char*> casos[] = {
        {0, "joana", "0001;"}, {0, "JOANA S", "0001;"}, {5, "Joana", "0002;"}, {5, "JOANA", "0002;"}};
    for (const auto& [tipo, nome, esperado] : casos) EXPECT_EQ(Busca(*con, tipo, nome), esperado) << tipo << " " << nome;
    // Firebird uses an expression index only when the query repeats the same expression, so
    // another way of upper-casing the name in SqlPesquisa would lose it and fail here.
    for (int tipo : {0, 4}) {
        plat::db::Query q(*con);
        q.SetSQL(SqlPesquisa(tipo, false, false, "JO").sql);
        EXPECT_NE(q.Plan().find("IX_VENDEND_NOME_MAIUSC"), std::string::npos) << q.Plan();
    }
}

// The listing as the preview would show it.
std::string Listagem(plat::db::Connection& con, const std::string& rota, const std::string& desativados) {
    std::string texto;
    auto anterior = TPrintFast::InstalaFabricaPreview([&texto](TPrintFast&) {
        struct Guarda : TPreviewImpressao {
            std::string* destino;
            void ExecutaModal() override { *destino = Texto(); }
        };
        auto g = std::make_unique<Guarda>();
        g->destino = &texto;
        return g;
    });
    {
        TPrintFast p;
        p.SetPreview(true);
        p.ArquivoPaginas = "";
        PreparaCabecalho(p);
        EXPECT_TRUE(p.inicializa());
        ImprimeVendedores(p, con, rota, desativados);
        p.novaPagina();
        p.finaliza();
    }
    // The installed factory holds a reference to the local texto, so it must not remain in place
    // after this function returns.
    TPrintFast::InstalaFabricaPreview(anterior);
    return texto;
}

TEST_F(Vendedores, ListingFiltersByAnyRouteSlotAndFormatsItsLines) {
    // The main route is 00009 and 00003 sits only in CODROTA7, so a filter on the main route alone
    // would miss this row.
    Exec("INSERT INTO VENDEND (CODVENDEDOR, NOME, CODCIDADE, CEP, TELEFONE, COMISSAO, CODROTA, CODROTA7, ATIVO) "
         "VALUES ('0001', 'ANA', '00012', '12345678', '1133334444', 2.5, '00009', '00003', 'S')");
    Exec("INSERT INTO VENDEND (CODVENDEDOR, NOME, CEP, CODROTA, ATIVO) VALUES ('0002', 'BETO', '', '00007', 'N')");
    const std::string rota3 = Listagem(*con, "00003", "S");
    std::istringstream in(rota3);
    std::vector<std::string> linhas;
    // A trailing carriage return is cut so that the column checks, one of which runs to the line's
    // end, do not depend on the line-ending style.
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l.back() == '\r') l.pop_back(), linhas.push_back(l);
        else linhas.push_back(l);
    size_t i = 0;
    while (i < linhas.size() && linhas[i].rfind("0001 ", 0) != 0) ++i;
    ASSERT_LT(i + 1, linhas.size()) << rota3;
    EXPECT_NE(rota3.find("Relatorio Vendedor"), std::string::npos);
    EXPECT_EQ(linhas[i].substr(5, 3), "ANA");
    EXPECT_EQ(linhas[i].substr(131, 5), "00009");
    EXPECT_EQ(linhas[i + 1].substr(0, 8), "CAMPINAS");
    EXPECT_EQ(linhas[i + 1].substr(41, 9), "12345-678");
    EXPECT_EQ(linhas[i + 1].substr(84, 13), "(11)3333-4444");
    EXPECT_EQ(linhas[i + 1].substr(131), "-");  // route 00009 is not registered
    EXPECT_EQ(rota3.find("BETO"), std::string::npos);
    // An empty route filters nothing. S brings in deactivated rows such as BETO, and N leaves them
    // out.
    const std::string todos = Listagem(*con, "", "S");
    EXPECT_NE(todos.find("BETO"), std::string::npos);
    EXPECT_NE(todos.find("ROTA SUL"), std::string::npos);
    EXPECT_NE(todos.find("-   "), std::string::npos);
    EXPECT_EQ(Listagem(*con, "", "N").find("BETO"), std::string::npos);
}

} // namespace
