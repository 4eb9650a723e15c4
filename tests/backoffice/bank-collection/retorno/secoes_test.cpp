// The report sections of a run compared line by line with their expected page text.
#include "backoffice/bank-collection/retorno/ambienteexecucao.h"
#include "backoffice/bank-collection/retorno/relatorioretorno.h"
#include "core/movimentos.h"

namespace {

using mvtest::Sql;

// Both rules are as wide as the padded section titles, 159 columns.
const std::string kTraco(159, '-');
const std::string kIgual(159, '=');

// A page line from texts at columns: a text starts at its column unless the line already passed it.
std::string L(const std::vector<std::pair<int, std::string>>& partes) {
    std::string s;
    for (const auto& [coluna, texto] : partes) {
        // Columns are minimums. In LinhaValores the number asked for at 19 is padded to 20 and
        // ends at 39, so the name asked for at 37 starts at 39 and ends at 86, which in turn moves
        // the date from 85 to 86.
        if (static_cast<int>(s.size()) < coluna) s.append(static_cast<size_t>(coluna) - s.size(), ' ');
        s += texto;
    }
    return s;
}

class Secoes : public mvtest::AmbienteExecucao {
protected:
    // Sets one amount only, ValorPago. The others keep their defaults, which is why the expected
    // rows and totals end in three zero amounts.
    static TLinhaOcorrencia Ocorrencia(const std::string& tipo, const std::string& doc, double pago,
                                       const std::string& motivo) {
        TLinhaOcorrencia o;
        o.CodEmpresa = "01";
        o.Documento = doc;
        o.NossoNumero = "N" + doc;
        o.Nome = "MARIA";
        o.Dt_Vencimento = "10/03/2025";
        o.Dt_Ocorrencia = "04/03/2025";
        o.ValorPago = pago;
        o.Motivo = motivo;
        o.TipoOcorre = tipo;
        return o;
    }
    // Builds the row without its reason, which is printed as a line of its own below. An amount of
    // twelve characters moves the next two by one, and the last is back at column 142.
    static std::string LinhaValores(const TLinhaOcorrencia& o) {
        return L({{0, "01"}, {4, CompletaEspacos(o.Documento, 15)}, {19, CompletaEspacos(o.NossoNumero, 20)},
                  {37, CompletaEspacos("MARIA", 47)}, {85, "10/03/2025"}, {96, "04/03/2025"},
                  {102, ValorRelatorio(o.ValorPago)}, {115, "       0,00"}, {128, "       0,00"}, {142, "       0,00"}});
    }
    // The totals start four columns apart from their label and do not share the columns of the
    // rows.
    static std::string Totais(double pago) {
        return L({{90, " TOTAIS : "}, {104, ValorRelatorio(pago)}, {117, "       0,00"}, {130, "       0,00"},
                  {144, "       0,00"}});
    }
};

TEST_F(Secoes, OccurrencesGroupBySectionWithTheirTotals) {
    auto p = Execucao();
    // Section 9 rows come during the settlements, section 7 while the file is read: printed 7, 8, 9.
    p->Tabelas.AddOcorrencia(Ocorrencia("9", "D9", 10, "Conta caixa em branco"));
    p->Tabelas.AddOcorrencia(Ocorrencia("7", "D7", 2.5, "Retorno: 06 Motivo Cobrança de Tarifa: 00"));
    // A row without a document prints only its reason, and its section, holding nothing else, gets
    // no totals line.
    p->Tabelas.AddOcorrencia(Ocorrencia("8", "", 0, "Não gerou bancos para: Lançamento:TAR"));
    // A reason made of blanks prints no line, so the rule follows this row directly. With D7 the
    // section's total is 1.000.002,50.
    p->Tabelas.AddOcorrencia(Ocorrencia("7", "D8", 1000000, " "));
    TSaidaMemoria s;
    bool interrompido = false;
    p->PImprimeOcorrencias(s, interrompido);
    const TLinhaOcorrencia d7 = Ocorrencia("7", "D7", 2.5, ""), d8 = Ocorrencia("7", "D8", 1000000, "");
    // A section is a rule, its title, a double rule, its rows, a rule, the totals and a closing
    // rule. The next section opens with its own rule, hence the pairs in a row.
    const std::vector<std::string> esperado = {
        kTraco,
        CompletaEspacos("DOCUMENTOS QUE NÃO GERARAM MOVIMENTAÇÃO BANCÁRIA DE TARIFA", 159),
        kIgual,
        LinhaValores(d7),
        "  Motivo: Retorno: 06 Motivo Cobrança de Tarifa: 00",
        LinhaValores(d8),
        kTraco,
        Totais(1000002.5),
        kTraco,
        kTraco,
        CompletaEspacos("DOCUMENTOS QUE NÃO GERARAM MOVIMENTAÇÃO BANCÁRIA DE TARIFA MAS JÁ EXISTE MOVIMENTAÇÃO NA BASE DE "
                        "DADOS",
                        159),
        kIgual,
        "  Motivo: Não gerou bancos para: Lançamento:TAR",
        kTraco,
        kTraco,
        CompletaEspacos("DOCUMENTOS QUE NÃO GERARAM MOVIMENTAÇÃO DE CAIXA", 159),
        kIgual,
        LinhaValores(Ocorrencia("9", "D9", 10, "")),
        "  Motivo: Conta caixa em branco",
        kTraco,
        Totais(10),
        kTraco,
    };
    // Comparing the whole list also catches lines that are extra, missing or out of order.
    EXPECT_EQ(s.Linhas, esperado);
    // An amount of a million prints whole.
    EXPECT_NE(s.Linhas[5].find("1.000.000,00"), std::string::npos);
    // The flag is an output: it stays false when everything was printed and turns true once Tag
    // stops the printing, as below.
    EXPECT_FALSE(interrompido);

    // Interrupted: the line ends at column 150, the notice, the report finished.
    p->Tag = 1;
    TSaidaMemoria i;
    p->PImprimeOcorrencias(i, interrompido);
    EXPECT_EQ(i.Linhas, (std::vector<std::string>{std::string(150, ' '), "**** RELATORIO INTERROMPIDO PELO USUARIO ****"}));
    EXPECT_TRUE(i.finalizado);
    EXPECT_TRUE(interrompido);
}

TEST_F(Secoes, TitlesWithoutApportionmentAndTransfers) {
    auto p = Execucao();
    TLinhaSemRateio r;
    r.CodEmpresa = "01";
    r.Documento = "R2";
    r.Tipodocto = "FT";
    r.Cliente = "MARIA";
    r.Dt_Vencimento = "10/03/2025";
    r.Valor = 100;
    p->Tabelas.AddSemRateio(r);
    TLinhaTransferido t;
    t.CodEmpresa = "01";
    t.Documento = "W1";
    t.NossoNumero = "NW1";
    t.Nome = "MARIA";
    t.Tipo = 1;
    t.Motivo = "Títulos transferido de carteira, documento baixado pelo banco.";
    p->Tabelas.AddTransferido(t);
    TSaidaMemoria s;
    bool interrompido = false;
    // Both sections write to the same output, so the order of these calls is the order of the
    // expected lines.
    p->PImprimeSemRateio(s, interrompido);
    p->PImprimeTransferencias(s, interrompido);
    // The column rule shows here too: "FT" is padded to 20 from column 19, so the customer asked
    // for at 23 starts at 39, the date at 86 and the amount at 96. The transfers open with two
    // blank lines in place of a rule and have no totals.
    const std::vector<std::string> esperado = {
        kTraco,
        "TITULOS SEM RATEIO OU COM VALOR DE RATEIO DIVERGENTE",
        kIgual,
        L({{0, "01"}, {4, CompletaEspacos("R2", 15)}, {19, CompletaEspacos("FT", 20)}, {23, CompletaEspacos("MARIA", 47)},
           {70, "10/03/2025"}, {92, "     100,00"}}),
        kTraco,
        L({{98, " TOTAIS :      100,00"}}),
        // Only the written-off titles: no section of titles not transferred.
        " ",
        " ",
        "TITULOS TRANSFERIDOS",
        kIgual,
        L({{0, "01"}, {4, CompletaEspacos("W1", 15)}, {19, CompletaEspacos("NW1", 20)}, {37, CompletaEspacos("MARIA", 47)},
           {85, "Títulos transferido de carteira, documento baixado pelo banco."}}),
        kTraco,
    };
    EXPECT_EQ(s.Linhas, esperado);
}

TEST_F(Secoes, SharedOurNumbersListEveryTitleOfACustomerThatExists) {
    // Three titles share the number 777. S2 is listed although it is in another branch; S3 is left
    // out because its customer does not exist.
    TituloDe("S1", 100, "777");
    TituloDe("S2", 40, "777", "0341", "02", "00000200");
    TituloDe("S3", 40, "777", "0341", "03", "99999999");  // no such customer
    // The amount listed is what is still open: 40 less the 15 paid gives 25,00.
    Sql(*con, {"UPDATE DOCUREC SET DT_EMISSAO = '2025-02-01', VALORPAGO = 15 WHERE CODDOCTO = 'S2'"});
    auto p = Execucao();
    // The number is added twice on purpose: entries are not merged, so its group of titles is
    // printed twice.
    p->Tabelas.AddNossoNumDupl("777");
    p->Tabelas.AddNossoNumDupl("777");
    TSaidaMemoria s;
    bool interrompido = false;
    p->PImprimeNossoNumeroDuplicado(s, interrompido);
    // S1 has no issue date, so nothing is printed at column 87, where S2 shows 01/02/2025.
    const std::string s1 = L({{0, "01"}, {4, CompletaEspacos("S1", 15)}, {19, CompletaEspacos("777", 20)},
                              {39, CompletaEspacos("MARIA", 47)}, {99, "10/03/2025"}, {112, "     100,00"}});
    const std::string s2 = L({{0, "02"}, {4, CompletaEspacos("S2", 15)}, {19, CompletaEspacos("777", 20)},
                              {39, CompletaEspacos("JOSE DA SILVA", 47)}, {87, "01/02/2025"}, {99, "10/03/2025"},
                              {112, "      25,00"}});
    // A blank line closes each group, and the rule comes only after the last one.
    const std::vector<std::string> esperado = {
        " ",
        " ",
        kIgual,
        "ATENÇÃO:",
        " ",
        "PARA ALGUNS REGISTROS CONTIDOS NO ARQUIVO DE RETORNO PROCESSADO FORAM ENCONTRADOS EM SUA BASE DE DADOS MAIS DE "
        "UM  TÍTULO  COM O MESMO \"NOSSO NÚMERO\". A ROTINA",
        "DE  PROCESSAMENTO DE  ARQUIVO  DE RETORNO NÃO  FARÁ A  LIQUIDAÇÃO DE TÍTULOS CUJO \"NOSSO NÚMERO\" EXISTE EM MAIS "
        "DE UM DOCUMENTO. SEGUE  ABAIXO A  LISTAGEM  DAS",
        "OCORRÊNCIAS ENCONTRADAS:",
        kIgual,
        L({{0, "Emp"}, {4, "No. Documento"}, {19, "Nosso Numero"}, {39, "Cliente"}, {87, "Dt.Emissão"},
           {99, "Dt.Vencimento"}, {118, "Valor"}}),
        kTraco,
        s1,
        s2,
        " ",
        s1,
        s2,
        " ",
        kTraco,
    };
    EXPECT_EQ(s.Linhas, esperado);
}

TEST_F(Secoes, TheRunsReportPrintsTheseSectionsAfterItsOwn) {
    TituloDe("NFR", 100, "NNFR");
    auto p = Execucao();
    // The line must be in place before PLiquidaTitulo, which settles it and gives the report its
    // settled section.
    Linha(*p, "06", "NNFR", "NFR", 100);
    p->PLiquidaTitulo();
    p->Tabelas.AddNossoNumDupl("NNFR");
    TSaidaMemoria s;
    p->PImprimeSecoes(s);
    // Looks for the whole line, not its start, so it suits only titles printed without padding.
    auto acha = [&](const std::string& t) {
        for (size_t i = 0; i < s.Linhas.size(); ++i)
            if (s.Linhas[i] == t) return static_cast<int>(i);
        return -1;
    };
    // Checked first because a missing title gives -1, and the order check below would then pass
    // without proving anything.
    EXPECT_GT(acha("TITULOS LIQUIDADOS"), -1);
    EXPECT_GT(acha("ATENÇÃO:"), acha("TITULOS LIQUIDADOS"));
    // Printing several sections must still end with the report finished.
    EXPECT_TRUE(s.finalizado);
}

} // namespace
