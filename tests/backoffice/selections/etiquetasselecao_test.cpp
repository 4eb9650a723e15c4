/*
 * Checks label printing along two paths. In the text path, a TLayoutTabEtq and a marked row set go
 * through ImprimeEtiquetasTexto into a TPrintFast, whose stored lines are compared character by
 * character. In the configured path, field texts are gathered into lines, the sheet geometry is
 * validated and the labels are drawn on a canvas measured in centimetres, whose display list is
 * then inspected. The earlier tests build their rows in memory; the last ones work against a test
 * database, where the supplier query and the recorded error messages come in too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/data/rowset.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/report/canvascm.h"
#include "search-print/printer/printfast.h"
#include "support/testdb.h"
#include "backoffice/labels/configetiqueta.h"
#include "backoffice/selections/dmpesquisa.h"
#include "backoffice/selections/etiquetasselecao.h"

namespace {

using etqselecao::TCampoTabEtq;
using etqselecao::TLayoutTabEtq;

// Suppliers as the label query leaves them.
void Fornecedores(plat::RowSet& rs, int n) {
    rs.Clear();
    rs.AddField("CODFORNEC", plat::FieldType::String, 6);
    rs.AddField("NOME", plat::FieldType::String, 50);
    rs.AddField("CEP", plat::FieldType::String, 9);
    rs.AddField("CODCIDADE", plat::FieldType::String, 7);
    rs.AddField("LIMITE", plat::FieldType::Float);
    rs.AddField("CTCTBRED", plat::FieldType::Integer);
    for (int i = 1; i <= n; ++i) {
        rs.Append();
        // The fixed five zeros give a six-character code only while i has one digit, so n should
        // stay at 9 or below.
        rs.FieldByName("CODFORNEC").AsString("00000" + std::to_string(i));
        rs.FieldByName("NOME").AsString("F" + std::to_string(i));
        rs.FieldByName("CEP").AsString("12345678");
        // Odd suppliers get 00100 and even ones 00200, so neighbouring labels show different
        // cities and a lookup stuck on one row would be noticed.
        rs.FieldByName("CODCIDADE").AsString(i % 2 ? "00100" : "00200");
        rs.FieldByName("LIMITE").AsFloat(1.5);
        // Not zero on purpose of the field-text test: an empty result there must come from the
        // column's type, not from a zero value.
        rs.FieldByName("CTCTBRED").AsInteger(7);
        rs.Post();
    }
}

class TextoEtiquetas : public ::testing::Test {
protected:
    TPrintFast p;
    plat::RowSet selecao, cidades;
    void SetUp() override {
        // The tests read p.Conteudo, so the report has to be kept in memory. These settings are
        // made before inicializa(), and 1000 lines is far above the 12 that the longest report
        // here needs.
        p.GerarRelatorioMemoria = true;
        p.ForcarGuardarConteudo = true;
        p.SetPageHeader(false);
        p.QtLines = 1000;
        ASSERT_TRUE(p.inicializa());
        cidades.AddField("CODCIDADE", plat::FieldType::String, 7);
        cidades.AddField("CIDADE", plat::FieldType::String, 40);
        for (auto [c, n] : {std::pair{"00100", "SAO PAULO"}, std::pair{"00200", "BELO HORIZONTE"}}) {
            cidades.Append();
            cidades.FieldByName("CODCIDADE").AsString(c);
            cidades.FieldByName("CIDADE").AsString(n);
            cidades.Post();
        }
    }
    // Resolves a table name to a row set owned by the fixture, and gives null for a name other
    // than CIDADES. The returned function captures this, so it must not outlive the test.
    etqselecao::TTabelaPorNome Tabelas() {
        return [this](const std::string& n) { return n == "CIDADES" ? &cidades : nullptr; };
    }
    // Builds one line of postcode and city below the name. The city is not a column of the
    // selection: it is looked up in CIDADES through CODCIDADE. Its linha is left at the default,
    // which makes it continue the postcode's line.
    static TLayoutTabEtq Layout(int across, int largura, int altura) {
        TLayoutTabEtq l;
        l.porLinha = across;
        l.largura = largura;
        l.altura = altura;
        TCampoTabEtq nome;
        nome.nome = "Nome";
        nome.campo = "NOME";
        nome.linha = 1;
        TCampoTabEtq cep;
        cep.nome = "CEP";
        cep.campo = "CEP";
        cep.linha = 1;
        cep.coluna = 1;
        TCampoTabEtq cidade;
        cidade.nome = "Cidade";
        cidade.campo = "CIDADE";
        cidade.tabelaChave = "FORNECE";
        cidade.tabela = "CIDADES";
        cidade.campoChave = "CODCIDADE";
        cidade.tamanho = 5;
        cidade.coluna = 12;
        l.campos = {nome, cep, cidade};
        return l;
    }
};

TEST_F(TextoEtiquetas, SevenMarkedThreeAcrossPrintTwoFullRowsOneSingleAndAnEmptyBlock) {
    Fornecedores(selecao, 7);
    const TLayoutTabEtq l = Layout(3, 25, 3);
    // 76 is 3 labels of 25 columns plus 1.
    EXPECT_EQ(etqselecao::LarguraPaginaTexto(l), 76);
    EXPECT_EQ(etqselecao::ImprimeEtiquetasTexto(p, l, selecao, std::vector<bool>(7, true), "FORNECE", Tabelas()), 7);
    const auto& c = p.Conteudo;
    // Four blocks of three lines: rows of 3, 3 and 1 labels, then the empty block.
    ASSERT_EQ(c.size(), 12u);
    // Each label takes 25 columns: "F1" and its two trailing spaces make 4, and 21 spaces fill the
    // rest.
    EXPECT_EQ(c[0], "F1  " + std::string(21, ' ') + "F2  " + std::string(21, ' ') + "F3  ");
    // The postcode line: its first field's column precedes the text and shifts the print column;
    // the looked-up city continues it at column 12, cut to 5 characters.
    EXPECT_EQ(c[1], "  12345-678  SAO P  " + std::string(6, ' ') + " 12345-678  BELO   " + std::string(6, ' ') +
                        " 12345-678  SAO P  ");
    EXPECT_EQ(c[2], " ");
    EXPECT_EQ(c[6], "F7  ");
    for (int i = 9; i < 12; ++i) EXPECT_EQ(c[static_cast<size_t>(i)], " ");
}

TEST_F(TextoEtiquetas, UnmarkedTrailingSuppliersLeaveTheRowForTheLastPrint) {
    // Marks go by record position, so F1 and F3 share the row with no gap for F2. The fourth
    // record is unmarked and the row is still incomplete when the records end; it is printed all
    // the same, and the result is one block of 2 lines without an empty block after it.
    Fornecedores(selecao, 4);
    EXPECT_EQ(etqselecao::ImprimeEtiquetasTexto(p, Layout(3, 25, 2), selecao, {true, false, true, false}, "FORNECE",
                                                Tabelas()),
              2);
    ASSERT_EQ(p.Conteudo.size(), 2u);
    EXPECT_EQ(p.Conteudo[0], "F1  " + std::string(21, ' ') + "F3  ");
}

TEST(TextoEtiquetasCampos, RulesOfTheFieldTexts) {
    plat::RowSet rs;
    Fornecedores(rs, 1);
    rs.First();
    TLayoutTabEtq l;
    l.porLinha = 1;
    l.largura = 40;
    l.altura = 5;
    auto campo = [](std::string nome, std::string c, int linha, std::string rotulo = {}) {
        TCampoTabEtq t;
        t.nome = std::move(nome);
        t.campo = std::move(c);
        t.linha = linha;
        t.rotulo = std::move(rotulo);
        return t;
    };
    // Five of the six fields have linha 1 and start a line each; X has linha 0 and is appended to
    // the line of Outro. That is why five entries come back and "-CONT" stands in the second.
    l.campos = {campo("CampoLivre1", "", 1, "LIVRE"), campo("Outro", "", 1, "SEM"), campo("X", "", 0, "-CONT"),
                campo("Limite", "LIMITE", 1), campo("Conta", "CTCTBRED", 1), campo("Falta", "NAOEXISTE", 1)};
    const auto e = etqselecao::ComporEtiquetaTexto(l, rs, "FORNECE", {}, 2);
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].texto, "LIVRE");
    // The last argument, 2, is the label's place in the row: the text starts one label width of 40
    // further right.
    EXPECT_EQ(e[0].coluna, 40);
    EXPECT_EQ(e[1].texto, "-CONT");  // a first field without column or "CAMPOLIVRE" name is empty
    // The value 1.5 is written with a decimal comma and no padding zeros.
    EXPECT_EQ(e[2].texto, "1,5");
    EXPECT_EQ(e[3].texto, "");  // an integer column prints nothing
    // A field name that the row set does not have gives an empty text instead of an error.
    EXPECT_EQ(e[4].texto, "");
    EXPECT_EQ(etqselecao::FormataCep("12345678"), "12345-678");
    EXPECT_EQ(etqselecao::FormataCep(""), "");
}

TEST(TextoEtiquetasArea, MoreThanTheWorkAreaIsRefused) {
    TLayoutTabEtq l;
    // Exactly 100 by 100 is still accepted; one more in either the labels across or the fields of
    // a line is refused.
    l.porLinha = 100;
    l.altura = 100;
    std::string motivo;
    EXPECT_TRUE(etqselecao::CabeNaArea(l, motivo));
    l.porLinha = 101;
    EXPECT_FALSE(etqselecao::CabeNaArea(l, motivo));
    EXPECT_EQ(motivo, etqselecao::kExcedeArea);
    l.porLinha = 2;
    // Only the first field gets a line number, so the other 100 continue it and the line holds
    // 101, although two labels across would fit.
    l.campos.resize(101);
    l.campos[0].linha = 1;  // one line of 101 fields
    EXPECT_FALSE(etqselecao::CabeNaArea(l, motivo));
}

// ---------------------------------------------------------------- configured labels

etqselecao::TCamposEtiqueta SemConfig() { return {}; }

TEST(Configuradas, LinesFromTheFieldsThatEndThem) {
    etqselecao::TCamposEtiqueta c;
    c.rotulo = [](const std::string& n) { return n == "NOME" ? std::string("Nome: ") : std::string(); };
    // NOME keeps its line open, while CIDADE and CEP each close theirs: NOME and CIDADE form the
    // first line and CEP the second. A continuing field adds a space after its value, which
    // explains the trailing space in the one-line case below.
    c.terminaLinha = [](const std::string& n) { return n != "NOME"; };
    const std::vector<std::string> campos{"NOME", "CIDADE", "CEP"};
    EXPECT_EQ(etqselecao::ContaLinhas(campos, c), 2);
    EXPECT_EQ(etqselecao::MontaLinhas(campos, {"ANA", "SP", "1"}, c, 2),
              (std::vector<std::string>{"Nome: ANA SP", "1"}));
    // Every field continuing its line: one line with every field.
    c.terminaLinha = [](const std::string&) { return false; };
    EXPECT_EQ(etqselecao::ContaLinhas(campos, c), 1);
    EXPECT_EQ(etqselecao::MontaLinhas(campos, {"ANA", "SP", "1"}, c, 1),
              (std::vector<std::string>{"Nome: ANA SP 1 "}));
    // The names come from the select list without their table prefix, in the order of the command.
    EXPECT_EQ(etqselecao::CamposDoComando(" SELECT FORNECE.NOME,CIDADES.CIDADE FROM FORNECE LEFT OUTER JOIN CIDADES"),
              (std::vector<std::string>{"NOME", "CIDADE"}));
}

TEST(Configuradas, GeometryErrorsInTheirOrderInEachSelectionsWords) {
    using etqselecao::TOrigemEtiqueta;
    struct Caso {
        TOrigemEtiqueta origem;
        std::vector<std::string> erros;  // bar width, bar height, rows, columns
    } casos[] = {
        {TOrigemEtiqueta::Fornecedores,
         {"Largura do Código de barras deve ser informado em configuração da Etiqueta",
          "Altura do Código de barras deve ser informado em configuração da Etiqueta",
          "Número de Linhas deve ser informado em configuração da Etiqueta",
          "Número de Colunas deve ser informado em configuração Etiqueta"}},
        {TOrigemEtiqueta::Clientes,
         {"Largura do codigo de barras deve ser informado em \"Configuração da Eetiqueta\".",
          "Altura do codigo de barras deve ser informado em \"Configuração da Etiqueta\".",
          "Número de linhas deve ser informado em \"Configuração da etiqueta\".",
          "Número de colunas deve ser informado em \"Configuração da etiqueta\"."}},
    };
    for (const Caso& c : casos) {
        // All four values start invalid and are corrected one at a time. Each call must therefore
        // report the first problem left, which fixes the order bar width, bar height, rows,
        // columns. An empty string means that the geometry is accepted.
        etiquetas::TConfigEtiqueta g;
        g.usaCodBarra = true;
        g.larguraCodBarra = 0;
        g.alturaCodBarra = 0;
        g.linha = 0;
        g.coluna = 0;
        EXPECT_EQ(etqselecao::ValidaGeometria(g, c.origem), c.erros[0]);
        g.larguraCodBarra = 0.02;
        EXPECT_EQ(etqselecao::ValidaGeometria(g, c.origem), c.erros[1]);
        g.alturaCodBarra = 0.7;
        EXPECT_EQ(etqselecao::ValidaGeometria(g, c.origem), c.erros[2]);
        g.linha = 2;
        EXPECT_EQ(etqselecao::ValidaGeometria(g, c.origem), c.erros[3]);
        g.coluna = 3;
        EXPECT_EQ(etqselecao::ValidaGeometria(g, c.origem), "");
    }
}

TEST(Configuradas, LabelsAtTheCornerFormulaWithTheBarCodeLine) {
    etiquetas::TConfigEtiqueta g;
    g.margemLateral = 0.5;
    g.margemSuperior = 1.0;
    g.largura = 7;
    g.altura = 4;
    g.linha = 2;
    g.coluna = 2;
    g.fonte = 10;
    g.tamanhoTexto = 35;
    g.usaCodBarra = true;
    // Field 0, CODFORNEC, is drawn as bars, so the search below looks for the text of the second
    // field to find one item per label.
    g.campoUsaCodBarra = 0;
    g.modelo = 1;
    g.larguraCodBarra = 0.02;
    g.alturaCodBarra = 0.7;
    const std::vector<std::string> campos{"CODFORNEC", "NOME"};
    std::vector<std::vector<std::string>> etiquetas(5, {"000123", "FORNECEDOR"});
    plat::report::TCanvasCm canvas;
    etqselecao::DesenhaEtiquetas(canvas, g, campos, SemConfig(), etiquetas);
    const plat::report::DisplayList l = canvas.Take();
    // Two rows of two per page: the fifth label starts a second page.
    EXPECT_EQ(l.PageCount(), 2);
    std::vector<const plat::report::DrawItem*> textos;
    int barras = 0;
    for (const auto& it : l.items) {
        if (it.kind == plat::report::ItemKind::Text && it.text == "FORNECEDOR") textos.push_back(&it);
        if (it.kind == plat::report::ItemKind::Bars) ++barras;
    }
    EXPECT_EQ(barras, 5);
    ASSERT_EQ(textos.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        // The column is k % 2 and the row restarts on each page. For k = 3 the row is 1, so the
        // text is expected at 7 + 0.5 = 7.5 cm across and 4 + 1.0 + 0.7 + 0.5 = 6.2 cm down; k = 4
        // is back at the first corner, on page 1. Item positions are in millimetres, hence the
        // division by 10.
        const int n = k, r = (k % 4) / 2;
        EXPECT_NEAR(plat::report::TCanvasCm::AncoraCm(*textos[static_cast<size_t>(k)]), (n % 2) * 7 + 0.5, 1e-9) << k;
        // The bar-code line moves the next line by its height + 0.5.
        EXPECT_NEAR(textos[static_cast<size_t>(k)]->y / 10, r * 4 + 1.0 + 0.7 + 0.5, 1e-9) << k;
        EXPECT_EQ(textos[static_cast<size_t>(k)]->page, k / 4);
    }
}

TEST(Configuradas, AlignmentsTopSpacingAndLineFont) {
    etiquetas::TConfigEtiqueta g;
    g.margemLateral = 1;
    g.margemSuperior = 2;
    g.largura = 6;
    g.altura = 3;
    g.linha = 5;
    g.coluna = 1;
    g.fonte = 10;
    g.tamanhoTexto = 4;
    etqselecao::TCamposEtiqueta c;
    c.alinhamento = [](const std::string& n) { return n == "A" ? std::string("C") : n == "B" ? std::string("D") : std::string("E"); };
    c.espSuperior = [](const std::string& n) { return n == "B" ? 1 : 0; };
    // A size of 0 means no size of its own: B falls back to the 10 of the configuration.
    c.tamanhoFonte = [](const std::string& n) { return n == "A" ? 14 : 0; };
    plat::report::TCanvasCm canvas;
    etqselecao::DesenhaEtiquetas(canvas, g, {"A", "B"}, c, {{"CENTRO", "DIREITA"}});
    const auto l = canvas.Take();
    ASSERT_EQ(l.items.size(), 2u);
    // tamanhoTexto is 4, so CENTRO is cut to its first four characters.
    EXPECT_EQ(l.items[0].text, "CENT");
    EXPECT_EQ(l.items[0].align, plat::report::Align::Center);
    // The centre anchor is the margin plus half the label width, 1 + 6 / 2 = 4 cm; the right one
    // stops 0.5 cm short of the label's edge, at 6.5 cm.
    EXPECT_NEAR(plat::report::TCanvasCm::AncoraCm(l.items[0]), 1 + 3.0, 1e-9);
    EXPECT_EQ(l.items[0].font.size, 14);
    EXPECT_EQ(l.items[1].align, plat::report::Align::Right);
    EXPECT_NEAR(plat::report::TCanvasCm::AncoraCm(l.items[1]), 1 + 6 - 0.5, 1e-9);
    // The spacing counts from the label's top, not from the line already advanced.
    EXPECT_NEAR(l.items[1].y / 10, 2 + 1, 1e-9);
    EXPECT_EQ(l.items[1].font.size, 10);
}

class ConfiguradasBanco : public ::testing::Test {
protected:
    // Declared before con, which is opened from it and, as members are destroyed in reverse order,
    // is released first.
    mvtest::TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    void SetUp() override {
        // Both suppliers refer to this city, from which the command built in the test takes
        // CIDADES.CIDADE.
        con->ExecuteDirect("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('00100', 'SAO PAULO', 'SP')");
        con->ExecuteDirect("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE, CEP) VALUES ('000001', 'ALFA', '00100', '12345678')");
        con->ExecuteDirect("INSERT INTO FORNECE (CODFORNEC, NOME, CODCIDADE, CEP) VALUES ('000002', 'BETA', '00100', '87654321')");
    }
};

TEST_F(ConfiguradasBanco, EachCopyOneLabelAndLineZeroIsAnError) {
    etiquetas::TConfigEtiqueta g;
    g.comando = MontaComandoCliFor({"FORNECE.NOME", "CIDADES.CIDADE", "FORNECE.CEP"}, "F");
    g.linha = 2;
    g.coluna = 2;
    g.largura = 7;
    g.altura = 4;
    g.margemLateral = 0;
    g.margemSuperior = 0;
    etqselecao::TCamposEtiqueta c;
    c.formata = [](const std::string& n, const std::string& v) {
        return n == "CEP" ? TFDMPesquisa::AplicaMascara("##.###-###", v) : v;
    };
    plat::report::DisplayList l;
    // Three copies plus one make four labels, just one full sheet of 2 by 2.
    ASSERT_TRUE(etqselecao::ImprimeEtiquetasConfiguradas(*con, g, "F", {{"000001", 3}, {"000002", 1}}, c, l));
    std::vector<std::string> nomes;
    for (const auto& it : l.items)
        if (it.text == "ALFA" || it.text == "BETA") nomes.push_back(it.text);
    EXPECT_EQ(nomes, (std::vector<std::string>{"ALFA", "ALFA", "ALFA", "BETA"}));
    EXPECT_EQ(l.Texts(0)[2], "12.345-678");
    // Three copies fill the sheet left to right, then down.
    EXPECT_NEAR(plat::report::TCanvasCm::AncoraCm(l.items[3]), 7, 1e-9);
    EXPECT_NEAR(l.items[6].y, 40, 1e-9);

    g.linha = 0;
    EXPECT_FALSE(etqselecao::ImprimeEtiquetasConfiguradas(*con, g, "F", {{"000001", 1}}, c, l));
    // Exactly one message also proves that the successful run before it showed none.
    ASSERT_EQ(msgs->shown.size(), 1u);
    EXPECT_EQ(msgs->shown[0].text, "Número de Linhas deve ser informado em configuração da Etiqueta");
    EXPECT_EQ(msgs->shown[0].kind, plat::MsgKind::Error);
}

TEST_F(ConfiguradasBanco, TabEtqOfTheSupplierFile) {
    // Neither SetUp nor this test writes a layout, so these values depend on what the test
    // database and LeTabEtq supply.
    const TLayoutTabEtq l = etqselecao::LeTabEtq(*con, "2");
    EXPECT_EQ(l.porLinha, 2);
    EXPECT_EQ(l.largura, 40);
    EXPECT_EQ(l.altura, 5);
    ASSERT_FALSE(l.campos.empty());
    EXPECT_EQ(l.campos[0].campo, "NOME");
    EXPECT_TRUE(std::none_of(l.campos.begin(), l.campos.end(), [](const TCampoTabEtq& c) { return c.nome == "Qtde Etiquetas"; }));
}

} // namespace
