// The CNAB readers of the other banks: one fixture file per reader (header, one detail line per
// classified code and one that is not, trailer) run through the whole return run, with the record
// values and routine calls each line gives in one table; then the quirks one by one.
#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "backoffice/bank-collection/retorno/ambienteretorno.h"
#include "backoffice/bank-collection/retorno/leitorescnab.h"
#include "backoffice/bank-collection/retorno/relatorioretorno.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"

namespace {

using mvtest::LinhaCnab;
using mvtest::ContaRegistros;
using mvtest::Sql;
using mvtest::Um;

struct Coluna {
    int pos, largura;
};

// Where one reader's fixture puts its values (the bank's published columns).
struct Membro {
    std::string banco;      // typed bank code
    int layout;             // 400 or 240
    Coluna conta;           // header account (written zero-filled)
    Coluna nosso;           // our-number
    Coluna tarifa;          // charge ({0, 0}: the reader reads none)
    Coluna pago;            // paid amount (segment U for 240)
    std::string codigos;    // "02C 03R ..." occurrence and the routine letter ("-": none)
    double pagoLido = 100;  // what the record holds as paid
    double tarifaLida = 2.5;
    int dataCab = 95;       // CNAB 400 header date column (ddmmyy, or ddmmyyyy at 380 for BRB)
};

// C confirm, R reject, L settle, K notary, P protest, B bank write-off, E e-mail collection.
const char* Rotina(char letra) {
    switch (letra) {
    case 'C': return "PConfirmaEntrada";
    case 'R': return "PRegistraRejeicao";
    case 'L': return "PLiquidaTitulo";
    case 'K': return "PRegistraCartorio";
    case 'P': return "PRegistraProtesto";
    case 'B': return "PRegistraBaixaBanco";
    case 'E': return "PRegistraCobrancaEmail";
    }
    return "";
}

const Membro kMembros[] = {
    {"0001", 400, {41, 6}, {63, 12}, {182, 7}, {254, 13}, "02C 03R 05L 06L 07L 08L 15L 23K 09B 99-"},
    {"0237", 400, {40, 7}, {71, 12}, {176, 13}, {254, 13}, "02C 03R 24R 06L 15L 17L 23K 10- 99-"},
    {"0033", 400, {111, 7}, {127, 8}, {176, 13}, {254, 13}, "02C 03R 06L 07L 08L 17L 15K 25P 99-"},
    {"0341", 400, {33, 5}, {86, 9}, {176, 13}, {254, 13}, "02C 03R 06L 08L 23K 32P 10B 25- 99-", 102.5, 2.5, 114},
    {"0756", 400, {34, 7}, {67, 8}, {182, 7}, {254, 13}, "02C 03R 05L 06L 15L 09B 10B 99-"},
    {"0070", 400, {40, 6}, {71, 12}, {0, 0}, {258, 13}, "02C 03R 05L 06L 15L 09B 10B 99-", 100, 0, 380},
    {"0021", 400, {27, 11}, {63, 10}, {176, 13}, {254, 13}, "02C 03R 05L 06L 15L 09B 10B 99-"},
    {"0399", 400, {34, 11}, {63, 11}, {176, 13}, {254, 13}, "02C 03R 06L 17L 23K 25P 09B 99-"},
    {"0389", 400, {111, 7}, {67, 11}, {176, 13}, {254, 13}, "02C 03R 06L 15L 16L 24L 09B 10B 99-"},
    {"0004", 400, {33, 7}, {63, 7}, {176, 13}, {254, 13}, "02C 51R 06L 07L 08L 09B 15B 99R 10-"},
    {"0422", 400, {32, 9}, {63, 9}, {176, 13}, {254, 13}, "02C 03R 06L 15L 41L 23K 99-"},
    {"0748", 400, {27, 5}, {48, 9}, {176, 13}, {254, 13}, "02C 03R 06L 15L 17L 09B 10B 99-"},
    {"0001", 240, {35, 7}, {38, 20}, {199, 15}, {78, 15}, "02C 03R 06L 15L 17L 23K 25P 09B 99-"},
    {"0033", 240, {55, 7}, {41, 13}, {194, 15}, {78, 15}, "02C 03R 06L 17L 23K 25P 09- 99-"},
    {"0756", 240, {59, 12}, {40, 8}, {199, 15}, {78, 15}, "02C 03R 06L 17L 23K 25P 09- 99-"},
    {"0021", 240, {59, 12}, {38, 10}, {199, 15}, {78, 15}, "02C 03R 06L 17L 23K 25P 99-"},
    {"0399", 240, {59, 12}, {38, 10}, {199, 15}, {78, 15}, "02C 03R 06L 17L 09B 23K 25P 99-"},
    {"0389", 240, {59, 12}, {38, 11}, {199, 15}, {78, 15}, "02C 03R 06L 15L 16L 24L 09B 10B 99-"},
    {"0422", 240, {59, 6}, {38, 20}, {199, 15}, {78, 15}, "02C 03R 06L 15L 41L 23K 99-"},
    {"0748", 240, {59, 12}, {38, 9}, {199, 15}, {78, 15}, "02C 03R 06L 17L 23K 25P 99-"},
    {"0104", 240, {59, 6}, {40, 17}, {199, 15}, {78, 15}, "02C 03R 06L 25P 17- 99-"},
};

std::string Zeros(const std::string& v, size_t largura) { return std::string(largura - v.size(), '0') + v; }

const cnab::TDescritor& DescritorDe(const Membro& m) {
    for (const cnab::TDescritor& d : cnab::Descritores())
        if (d.banco == m.banco && d.layout == m.layout) return d;
    throw std::logic_error("sem leitor para " + m.banco);
}

// A detail line as the bank writes it: every amount and date column the reader takes is
// zero-filled (segment T's or segment U's for CNAB 240).
LinhaCnab Zerada(const cnab::TDescritor& d, bool segmentoU = false) {
    LinhaCnab l(static_cast<size_t>(d.layout));
    auto zera = [&](cnab::TColuna c) {
        if (c.Lida()) l.Poe(static_cast<size_t>(c.pos), std::string(static_cast<size_t>(c.tam), '0'));
    };
    if (d.layout == 400 || !segmentoU)
        for (cnab::TColuna c : {d.vencimento, d.valorTitulo, d.tarifa}) zera(c);
    if (d.layout == 400 || segmentoU)
        for (cnab::TColuna c : {d.dataOcorrencia, d.liquido, d.desconto, d.acrescimos, d.abatimento, d.iof, d.pago,
                                d.credito})
            zera(c);
    return l;
}

// A date at the reader's column, ddmmyy or ddmmyyyy as the column is wide.
void PoeData(LinhaCnab& l, cnab::TColuna c, const std::string& ddmmyyyy) {
    if (c.Lida()) l.Poe(static_cast<size_t>(c.pos), c.tam == 8 ? ddmmyyyy : ddmmyyyy.substr(0, 4) + ddmmyyyy.substr(6));
}

class LeitoresCnab : public mvtest::AmbienteRetorno {
protected:
    struct Chamada {
        std::string codigo, rotina, nosso;
        double pago, tarifa;
    };
    std::vector<Chamada> chamadas;

    // The bank, its collection parameters (account 12345 at agency 0400) and its bank account.
    void Banco(const std::string& banco, int modelo = 0) {
        auto faltando = [&](const std::string& tabela, const std::string& colunas, const std::string& valores,
                            const std::string& onde) {
            return "INSERT INTO " + tabela + " (" + colunas + ") SELECT " + valores + " FROM RDB$DATABASE WHERE NOT EXISTS"
                   " (SELECT 1 FROM " + tabela + " WHERE " + onde + ")";
        };
        Sql(*con, {faltando("BANCOS", "CODBANCO, NOMEBANCO", "'" + banco + "', 'BANCO " + banco + "'",
                            "CODBANCO = '" + banco + "'"),
                   faltando("PARAMREM", "CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO",
                            "'01', '" + banco + "', '0400', '12345', 0", "CODBANCO = '" + banco + "' AND CONTA = '12345'"),
                   "UPDATE PARAMREM SET MODELO = " + std::to_string(modelo) + " WHERE CODBANCO = '" + banco + "'",
                   faltando("CONTAS", "CODBANCO, CODAGEN, CONTA, CODEMPRESA", "'" + banco.substr(1) + "', '0400', '12345', '01'",
                            "CODBANCO = '" + banco.substr(1) + "' AND CONTA = '12345'")});
    }

    std::unique_ptr<TProcessaRetorno> Corre(const std::string& banco, const std::vector<std::string>& linhas) {
        auto p = Tela(banco, Arquivo("M" + banco + ".RET", linhas));
        p->AoClassificar = [this, q = p.get()](const std::string& rotina) {
            const auto& r = q->Registro;
            chamadas.push_back({r.CodOcorrencia, rotina, r.NossoNumero, r.ValorPago, r.ValorTarifa});
        };
        return p;
    }

    static std::string Cabecalho(const Membro& m) {
        const std::string b3 = m.banco.substr(1);
        if (m.layout == 400) {
            LinhaCnab h(400);
            h.Poe(1, "02RETORNO").Poe(77, b3).Poe(m.conta.pos, Zeros("12345", m.conta.largura));
            h.Poe(m.dataCab, m.dataCab == 380 ? "05032025" : "050325");
            return h.str();
        }
        LinhaCnab h(240);
        h.Poe(1, b3 + "00000").Poe(53, "00400").Poe(m.conta.pos, Zeros("12345", m.conta.largura));
        return h.Poe(144, "05032025").Poe(164, "040").str();
    }
    // The file's trailer at line `linha`.
    static std::string Fim(const Membro& m, size_t linha) {
        return m.layout == 400 ? Rodape(linha) : Rodape240(m.banco.substr(1), linha);
    }
    static std::vector<std::string> Detalhe(const Membro& m, const std::string& codigo, const std::string& nosso) {
        const cnab::TDescritor& d = DescritorDe(m);
        if (m.layout == 400) {
            LinhaCnab l = Zerada(d);
            l.Poe(1, "1").Poe(109, codigo);
            PoeData(l, d.dataOcorrencia, "04032025");
            PoeData(l, d.vencimento, "10032025");
            l.Valor(static_cast<size_t>(d.valorTitulo.pos), static_cast<size_t>(d.valorTitulo.tam), 10000);
            l.Poe(m.nosso.pos, nosso.substr(0, m.nosso.largura));
            if (m.tarifa.pos) l.Valor(m.tarifa.pos, m.tarifa.largura, 250);
            else l.Valor(176, 13, 250);  // a charge where most banks keep it, which this reader must not take
            l.Valor(m.pago.pos, m.pago.largura, 10000);
            return {l.str()};
        }
        LinhaCnab t = Zerada(d), u = Zerada(d, true);
        t.Poe(1, m.banco.substr(1) + "00013").Poe(14, "T").Poe(16, codigo).Poe(m.nosso.pos, nosso.substr(0, m.nosso.largura));
        PoeData(t, d.vencimento, "10032025");
        t.Valor(static_cast<size_t>(d.valorTitulo.pos), static_cast<size_t>(d.valorTitulo.tam), 10000);
        t.Valor(m.tarifa.pos, m.tarifa.largura, 250);
        u.Poe(1, m.banco.substr(1) + "00013").Poe(14, "U").Valor(m.pago.pos, m.pago.largura, 10000);
        PoeData(u, d.dataOcorrencia, "04032025");
        return {t.str(), u.str()};
    }
    // Every reader with a file of its own: the older readers first, on the banks and accounts the
    // environment holds; then the described ones, each on the bank its fixture adds.
    struct Leitor {
        std::string nome, banco;
        int modelo = 0;
        std::vector<std::string> inicio;                   // header (and batch header)
        std::function<std::vector<std::string>()> titulo;  // one settled title's lines
        size_t linhaValores = 0;                           // the title's line holding the paid amount and dates
        Coluna pago, data;
        // Amounts the bank may leave blank: the title's line and the column.
        std::vector<std::pair<size_t, Coluna>> opcionais;
        bool descrito = false;                             // a described reader: its bank added by Banco()
        Coluna tarifa{0, 0};                               // the charge, on the title's first line ({0, 0}: none)
        std::string confirma = "02";                       // the code of a confirmed entry
        std::string nosso;                                 // the our-number a title needs to be found by it
    };

    std::vector<Leitor> TodosLeitores() {
        std::vector<Leitor> leitores;
        leitores.push_back({"Unibanco", "0409", 0, {CabecalhoUnibanco()},
                            [] { return std::vector<std::string>{DetalheUnibanco("06", "NF123", 10000).str()}; }, 0,
                            {254, 13}, {111, 6}, {{0, {176, 13}}, {0, {189, 13}}, {0, {228, 13}}, {0, {241, 13}}, {0, {267, 13}}},
                            false, {176, 13}, "02", ""});
        const std::vector<std::pair<size_t, Coluna>> opcionais400 = {{0, {176, 13}}, {0, {228, 13}}, {0, {241, 13}}, {0, {267, 13}}};
        leitores.push_back({"Caixa 400", "0104", 2,
                            {LinhaCnab(400).Poe(1, "02RETORNO").Poe(77, "104C ECON FEDERAL").Poe(95, "050325").str()},
                            [] {
                                LinhaCnab d(400);
                                d.Poe(1, "1").Poe(27, "0777").Poe(34, "0009").Poe(38, "00000123FTNF123").Poe(63, "12345678901");
                                d.Poe(109, "21").Poe(111, "040325").Poe(147, "100325").Valor(153, 13, 10000).Valor(176, 13, 0);
                                d.Valor(228, 13, 0).Valor(241, 13, 0).Valor(254, 13, 10000).Valor(267, 13, 0);
                                return std::vector<std::string>{d.str()};
                            },
                            0, {254, 13}, {111, 6}, opcionais400, false, {176, 13}, "01", ""});
        leitores.push_back({"Banco Real", "0356", 0,
                            {LinhaCnab(400).Poe(1, "02RETORNO").Poe(77, "356BANCO REAL").Poe(95, "050325").str()},
                            [] {
                                LinhaCnab d(400);
                                d.Poe(1, "1").Poe(19, "0555").Poe(24, "7654321").Poe(38, "FT00000123").Poe(49, "NF123");
                                d.Poe(109, "06").Poe(111, "040325").Poe(147, "100325").Valor(153, 13, 10000).Valor(176, 13, 0);
                                d.Valor(228, 13, 0).Valor(241, 13, 0).Valor(254, 13, 10000).Valor(267, 13, 0);
                                return std::vector<std::string>{d.str()};
                            },
                            0, {254, 13}, {111, 6}, opcionais400, false, {176, 13}, "02", ""});
        for (int modelo : {8, 9}) {
            LinhaCnab cab(240);
            cab.Poe(1, "10400000").Poe(103, "CAIXA ECONOMICA FEDERAL").Poe(144, "05032025");
            if (modelo == 8) cab.Poe(54, "0777").Poe(63, "00090000");
            else cab.Poe(53, "000777123456");
            leitores.push_back({"Caixa 240 modelo " + std::to_string(modelo), "0104", modelo,
                                {cab.str(), LinhaCnab(240).Poe(1, "10400011").str()},
                                [] {
                                    LinhaCnab t(240), u(240);
                                    t.Poe(1, "10400013").Poe(14, "T").Poe(16, "06").Poe(47, "82000000011").Poe(59, "NF123");
                                    t.Poe(74, "10032025");
                                    u.Poe(1, "10400013").Poe(14, "U").Poe(16, "06").Valor(18, 15, 0).Valor(33, 15, 0);
                                    u.Valor(78, 15, 10000).Valor(93, 15, 10000).Poe(138, "04032025").Poe(146, "05032025");
                                    return std::vector<std::string>{t.str(), u.str()};
                                },
                                1, {78, 15}, {138, 8}, {{1, {18, 15}}, {1, {33, 15}}}, false, {199, 15}, "02", ""});
        }
        for (const Membro& m : kMembros) {
            const cnab::TDescritor& d = DescritorDe(m);
            Leitor l{d.nome, m.banco, m.banco == "0104" ? 11 : 0, {Cabecalho(m)},
                     [&m] { return Detalhe(m, "06", "98765432109876543210"); }, m.layout == 240 ? 1u : 0u,
                     m.pago, {d.dataOcorrencia.pos, d.dataOcorrencia.tam}, {}, true, m.tarifa, "02",
                     std::string("98765432109876543210").substr(0, static_cast<size_t>(m.nosso.largura))};
            const size_t u = m.layout == 240 ? 1u : 0u;
            for (cnab::TColuna c : {d.desconto, d.acrescimos, d.abatimento, d.iof})
                if (c.Lida()) l.opcionais.push_back({u, {c.pos, c.tam}});
            if (d.tarifa.Lida()) l.opcionais.push_back({0u, {d.tarifa.pos, d.tarifa.tam}});
            leitores.push_back(l);
        }
        {
            // Banco do Brasil's covenant of seven digits: detail type 7, the title found by its
            // company-use field as soon as the line is read.
            const cnab::TDescritor& d = cnab::Descritor("FProcessaBB400Conv7");
            Leitor l{d.nome, "0001", 0,
                     {LinhaCnab(400).Poe(1, "02RETORNO").Poe(77, "001").Poe(27, "0400").Poe(150, "0012345")
                          .Poe(95, "050325").str()},
                     [&d] {
                         LinhaCnab t = Zerada(d);
                         t.Poe(1, "7").Poe(64, "77777777777777777").Poe(109, "06");
                         PoeData(t, d.dataOcorrencia, "04032025");
                         PoeData(t, d.vencimento, "10032025");
                         t.Valor(static_cast<size_t>(d.valorTitulo.pos), static_cast<size_t>(d.valorTitulo.tam), 10000);
                         t.Valor(static_cast<size_t>(d.tarifa.pos), static_cast<size_t>(d.tarifa.tam), 250);
                         t.Valor(254, 13, 10000);
                         return std::vector<std::string>{t.str()};
                     },
                     0, {254, 13}, {d.dataOcorrencia.pos, d.dataOcorrencia.tam}, {}, true,
                     {d.tarifa.pos, d.tarifa.tam}, "02", "77777777777777777"};
            for (cnab::TColuna c : {d.desconto, d.acrescimos, d.abatimento, d.iof, d.tarifa})
                if (c.Lida()) l.opcionais.push_back({0u, {c.pos, c.tam}});
            leitores.push_back(l);
        }
        return leitores;
    }

    // The reader's bank and collection parameters; for a described reader, an open title its
    // fixture's our-number finds (NF900, of the reader's bank).
    void Prepara(const Leitor& l) {
        if (l.descrito) Banco(l.banco, l.modelo);
        Sql(*con, {"UPDATE PARAMREM SET MODELO = " + std::to_string(l.modelo) + " WHERE CODBANCO = '" + l.banco + "'",
                   "DELETE FROM DOCUREC WHERE CODDOCTO = 'NF900'"});
        if (l.nosso.empty()) return;
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
                 " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES ('01', 'NF900',"
                 " '00000123', 'FT', '1', '2025-03-10', 100, 0, 0, 0, :N, '001', '1001', :B)");
        q.ParamByName("N").AsString(plat::Trim(l.nosso));
        q.ParamByName("B").AsString(l.banco);
        q.ExecSQL();
    }
    static std::string Trailer(const Leitor& l, size_t linha) {
        return l.inicio.front().size() == 240 ? Rodape240(l.banco.substr(1), linha) : Rodape(linha);
    }
    // What a run reported (the routines called, the result tables) and, after " | ", what it posted;
    // then the database as it was before it.
    std::string Postado(const TProcessaRetorno& p) {
        std::string r;
        for (const auto& c : chamadas) r += c.codigo + " " + c.rotina + "; ";
        r += "liquidados " + std::to_string(p.Tabelas.Liquidados.size()) + ", não processados " +
             std::to_string(p.Tabelas.NaoProcessados.size()) + ", ocorrências " +
             std::to_string(p.Tabelas.GravaOcorrencias.size()) + ", tarifas " + std::to_string(p.Tabelas.KbTarifa.size()) +
             " | ";
        for (const char* t : {"MOVIREC", "MOVIBAN", "MOVIMEN", "ENCELIQ", "DESPESASDECOBRANCA"})
            r += std::string(t) + " " + Um(*con, std::string("SELECT COUNT(*) FROM ") + t) + ", ";
        r += "despesas " + Um(*con, "SELECT CAST(SUM(VALOR) AS NUMERIC(9, 2)) || '' FROM DESPESASDECOBRANCA");
        r += ", débitos " + Um(*con, "SELECT CAST(SUM(VALORMOV) AS NUMERIC(9, 2)) || '' FROM MOVIBAN WHERE DC = 'D'");
        r += ", títulos " + Um(*con, "SELECT LIST(CODDOCTO || '=' || SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)))"
                                     " FROM (SELECT * FROM DOCUREC ORDER BY CODDOCTO)");
        Limpa();
        return r;
    }
    // The database as it was before the runs: nothing posted, the titles open, no file dated.
    void Limpa() {
        Sql(*con, {"DELETE FROM MOVIREC", "DELETE FROM MOVIBAN", "DELETE FROM MOVIMEN", "DELETE FROM ENCELIQ",
                   "DELETE FROM DESPESASDECOBRANCA", "DELETE FROM MOVLOG", "DELETE FROM DATAARQUIVORETORNO",
                   "UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0, VALORDESC = 0"});
    }
    // Runs `corpo` for every reader that reads a charge, its fixture prepared; answers how many.
    size_t CadaLeitorComTarifa(const std::function<void(const Leitor&)>& corpo) {
        size_t lidos = 0;
        for (const Leitor& l : TodosLeitores()) {
            if (l.tarifa.pos == 0) continue;
            SCOPED_TRACE(l.nome);
            ++lidos;
            Prepara(l);
            corpo(l);
        }
        return lidos;
    }
    // The reader's settled title with a charge of 2.50 on its first line; with a code, that
    // occurrence in place of the settlement.
    static std::vector<std::string> TituloComTarifa(const Leitor& l, const std::string& codigo) {
        const bool cnab240 = l.inicio.front().size() == 240;
        std::vector<std::string> titulo = l.titulo();
        for (std::string& t : titulo)
            if (!codigo.empty()) t = LinhaCnab(t).Poe(cnab240 ? 16 : 109, codigo).str();
        titulo[0] = LinhaCnab(titulo[0]).Valor(static_cast<size_t>(l.tarifa.pos),
                                               static_cast<size_t>(l.tarifa.largura), 250).str();
        return titulo;
    }
    // The run of a whole file: what it posted.
    std::string PostadoPor(const Leitor& l, const std::vector<std::string>& linhas) {
        msgs->Clear();
        chamadas.clear();
        auto p = Corre(l.banco, linhas);
        EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        return Postado(*p);
    }
};

TEST_F(LeitoresCnab, EveryReaderHandsEachCodeToItsRoutineWithTheValuesOfItsColumns) {
    for (const Membro& m : kMembros) {
        SCOPED_TRACE(m.banco + " CNAB " + std::to_string(m.layout));
        Banco(m.banco, m.banco == "0104" ? 11 : 0);
        const std::string nosso = "98765432109876543210";
        std::vector<std::string> linhas = {Cabecalho(m)};
        std::vector<std::pair<std::string, std::string>> esperadas;
        for (size_t i = 0; i + 2 < m.codigos.size() + 1; i += 4) {
            const std::string codigo = m.codigos.substr(i, 2);
            for (const auto& l : Detalhe(m, codigo, nosso)) linhas.push_back(l);
            if (m.codigos[i + 2] != '-') esperadas.push_back({codigo, Rotina(m.codigos[i + 2])});
        }
        linhas.push_back(Fim(m, linhas.size() + 1));
        chamadas.clear();
        msgs->Clear();
        auto p = Corre(m.banco, linhas);
        ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.front().text);
        ASSERT_EQ(chamadas.size(), esperadas.size());
        for (size_t i = 0; i < chamadas.size(); ++i) {
            EXPECT_EQ(chamadas[i].codigo + " " + chamadas[i].rotina, esperadas[i].first + " " + esperadas[i].second);
            EXPECT_EQ(chamadas[i].nosso, nosso.substr(0, m.nosso.largura));
            EXPECT_DOUBLE_EQ(chamadas[i].pago, m.pagoLido);
            EXPECT_DOUBLE_EQ(chamadas[i].tarifa, m.tarifaLida);
        }
        EXPECT_EQ(msgs->shown.back().text, "Processamento do arquivo retorno finalizado.");
    }
}

// ---- Header values ------------------------------------------------------------------------------

TEST(CabecalhosCnab, AccountsAndAgenciesAreTakenAsEachBankWritesThem) {
    struct Caso {
        const char* leitor;
        std::vector<std::pair<int, std::string>> campos;
        std::string agencia, conta;
    } casos[] = {
        {"FProcessaBanestes400", {{27, "0012030    "}}, "", "123"},
        {"FProcessaSicoob240", {{53, "03001"}, {59, "000000012345"}}, "3001", "12345"},
        {"FProcessaSafra240", {{53, "00400"}, {59, "000000123456"}}, "00400", "123456"},
        {"FProcessaSafra240", {{53, "00400"}, {59, "001234999999"}}, "00400", "001234"},
        {"FProcessaSafra240", {{53, "00400"}, {59, "000000ABC   "}}, "00400", "000000"},
        {"FProcessaCaixa240", {{53, "00777"}, {59, "1234567"}, {164, "047"}}, "00777", "1234567"},
        {"FProcessaCaixa240", {{53, "00777"}, {59, "1234567"}, {164, "040"}}, "00777", "123456"},
        {"FProcessaBB400Conv7", {{27, "0400"}, {150, "7654321"}}, "0400", "7654321"},
    };
    for (const auto& c : casos) {
        const cnab::TDescritor& d = cnab::Descritor(c.leitor);
        LinhaCnab l(static_cast<size_t>(d.layout));
        for (const auto& [pos, texto] : c.campos) l.Poe(static_cast<size_t>(pos), texto);
        TProcessaRetorno::TRegistroRetorno r;
        cnab::LeCabecalho(d, l.str(), r);
        EXPECT_EQ(r.AgenciaArquivo, c.agencia) << c.leitor;
        EXPECT_EQ(r.ContaArquivo, c.conta) << c.leitor;
    }
    TProcessaRetorno::TRegistroRetorno r;
    EXPECT_ANY_THROW(cnab::LeCabecalho(cnab::Descritor("FProcessaHSBC240"),
                                       LinhaCnab(240).Poe(53, "0A400").Poe(59, "000000012345").str(), r));
}

TEST(CabecalhosCnab, TwoDigitYearsFallInTheHundredYearsBeginningFiftyYearsBack) {
    plat::ScopedClock relogio(plat::EncodeDate(2026, 6, 1));
    EXPECT_EQ(plat::YearOf(DataRetorno("01/01/76")), 1976);
    EXPECT_EQ(plat::YearOf(DataRetorno("01/01/75")), 2075);
    EXPECT_EQ(plat::YearOf(DataRetorno("01/01/25")), 2025);
}

// ---- Quirks ---------------------------------------------------------------------------------------

TEST_F(LeitoresCnab, ItauPaysTheChargeWithTheTitleExceptInItsFreeOccurrences) {
    Banco("0341");
    const Membro& m = kMembros[3];
    auto linha = [&](const std::string& codigo, const std::string& nosso) {
        LinhaCnab l(Detalhe(m, codigo, nosso)[0]);
        return l.Poe(38, "FT00000123 NF" + nosso.substr(0, 4)).str();
    };
    Sql(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
               " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES ('01', 'NF1111',"
               " '00000123', 'FT', '1', '2025-03-10', 100, 0, 0, 0, '111111111', '001', '1001', '0341')"});
    auto p = Corre("0341", {Cabecalho(m), linha("06", "111111111"), linha("52", "222222222"), Rodape(4)});
    ASSERT_TRUE(p->Executa());
    ASSERT_EQ(p->Tabelas.Liquidados.size(), 1u);
    EXPECT_DOUBLE_EQ(p->Tabelas.Liquidados[0].ValorPago, 102.5);
    // Only the paid line's charge is recorded.
    ASSERT_EQ(p->Tabelas.KbTarifa.size(), 1u);
    EXPECT_DOUBLE_EQ(p->Tabelas.KbTarifa[0].Valor, 2.5);
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF1111'"), "2");
}

// A line's charge is its own title's, whatever title the line before it found: a confirmed title
// that stays open is not charged with the next line's fee.
TEST_F(LeitoresCnab, AChargeIsNeverPutOnTheTitleOfTheLineBefore) {
    Banco("0341");
    const Membro& m = kMembros[3];
    auto linha = [&](const std::string& codigo, const std::string& nosso, long long tarifa) {
        LinhaCnab l(Detalhe(m, codigo, nosso)[0]);
        return l.Poe(38, "FT00000123 NF" + nosso.substr(0, 4)).Valor(176, 13, tarifa).str();
    };
    for (const char* doc : {"NF1111", "NF2222"})
        Sql(*con, {std::string("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO,"
                               " VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO)"
                               " VALUES ('01', '") +
                   doc + "', '00000123', 'FT', '1', '2025-03-10', 100, 0, 0, 0, '" + std::string(9, doc[2]) +
                   "', '001', '1001', '0341')"});
    auto p = Corre("0341", {Cabecalho(m), linha("02", "111111111", 0), linha("06", "222222222", 250), Rodape(4)});
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    ASSERT_EQ(p->Tabelas.KbTarifa.size(), 1u);
    EXPECT_EQ(p->Tabelas.KbTarifa[0].CodDocto, "NF2222");
    EXPECT_EQ(Um(*con, "SELECT LIST(DISTINCT CODDOCTO) FROM DESPESASDECOBRANCA"), "NF2222");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF1111'"), "1");
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF2222'"), "2");
}

// Banco do Nordeste: the charge of a paid title is posted once, apart from the paid amount.
TEST_F(LeitoresCnab, NordesteSettlesTheTitleAndPostsItsCharge) {
    Banco("0004");
    const Membro& m = kMembros[9];
    ASSERT_EQ(m.banco, "0004");
    Sql(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
               " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES ('01', 'NF1111',"
               " '00000123', 'FT', '1', '2025-03-10', 100, 0, 0, 0, '1111111', '001', '1001', '0004')"});
    LinhaCnab paga(Detalhe(m, "06", "1111111")[0]);
    paga.Poe(38, "00000123FTNF1111");
    LinhaCnab confirmada(Detalhe(m, "02", "2222222")[0]);
    confirmada.Valor(176, 13, 0);
    auto p = Corre("0004", {Cabecalho(m), paga.str(), confirmada.str(), Rodape(4)});
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.front().text);
    ASSERT_EQ(p->Tabelas.Liquidados.size(), 1u);
    EXPECT_DOUBLE_EQ(p->Tabelas.Liquidados[0].ValorPago, 100);
    ASSERT_EQ(p->Tabelas.KbTarifa.size(), 1u);
    EXPECT_DOUBLE_EQ(p->Tabelas.KbTarifa[0].Valor, 2.5);
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF1111'"), "2");
    EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM DESPESASDECOBRANCA"), "1");
}

TEST_F(LeitoresCnab, ReasonCodesDecideBradescoWriteOffsItauEmailCollectionAndBnbReasons) {
    struct Caso {
        int membro;
        std::string codigo;
        std::vector<std::pair<int, std::string>> campos;
        std::string rotina, motivos;
    } casos[] = {
        {1, "10", {{319, "16"}}, "PRegistraBaixaBanco", "16        "},
        {1, "10", {{319, "00"}}, "PRegistraBaixaBanco", "00        "},
        {1, "10", {{319, "14"}}, "", ""},
        {3, "25", {{378, "18180000"}}, "PRegistraCobrancaEmail", "18180000"},
        {3, "25", {{378, "00001818"}}, "", ""},
        {9, "06", {{285, "1"}, {300, "1"}}, "PLiquidaTitulo", "06"},
        {9, "06", {}, "PLiquidaTitulo", ""},
    };
    for (const auto& c : casos) {
        const Membro& m = kMembros[c.membro];
        SCOPED_TRACE(m.banco + " " + c.codigo);
        Banco(m.banco);
        LinhaCnab l(Detalhe(m, c.codigo, "12345678901234567890")[0]);
        for (const auto& [pos, texto] : c.campos) l.Poe(static_cast<size_t>(pos), texto);
        std::string motivos;
        chamadas.clear();
        auto p = Corre(m.banco, {Cabecalho(m), l.str(), Fim(m, 3)});
        p->AoClassificar = [&, q = p.get()](const std::string& rotina) {
            chamadas.push_back({q->Registro.CodOcorrencia, rotina, "", 0, 0});
            motivos = q->Registro.Motivos;
        };
        ASSERT_TRUE(p->Executa());
        EXPECT_EQ(chamadas.empty() ? std::string() : chamadas[0].rotina, c.rotina);
        EXPECT_EQ(motivos, c.motivos);
    }
}

TEST_F(LeitoresCnab, AnOccurrenceCodeTheNordesteReaderCannotReadAsANumberEndsTheRun) {
    Banco("0004");
    const Membro& m = kMembros[9];
    auto p = Corre("0004", {Cabecalho(m), Detalhe(m, "0X", "1")[0]});
    EXPECT_FALSE(p->Executa());
    EXPECT_EQ(msgs->shown.back().text.rfind("Erro no processamento do arquivo retorno.", 0), 0u);
}

TEST_F(LeitoresCnab, ABancoDoBrasilFileWhoseSecondLineIsOfTypeSevenIsReadByTheCovenantReader) {
    Banco("0001");
    LinhaCnab h(400);
    h.Poe(1, "02RETORNO").Poe(77, "001").Poe(27, "0400").Poe(150, "0012345").Poe(95, "050325");
    LinhaCnab sete = Zerada(cnab::Descritor("FProcessaBB400Conv7")), um = Zerada(cnab::Descritor("FProcessaBB400"));
    sete.Poe(1, "7").Poe(64, "77777777777777777").Poe(109, "06").Valor(254, 13, 5000);
    um.Poe(1, "1").Poe(63, "111111111111").Poe(109, "06").Valor(254, 13, 7000);
    auto p = Corre("0001", {h.str(), sete.str(), sete.str(), Rodape(4)});
    ASSERT_TRUE(p->Executa());
    ASSERT_EQ(chamadas.size(), 2u);
    for (const auto& c : chamadas) {
        EXPECT_EQ(c.nosso, "77777777777777777");
        EXPECT_DOUBLE_EQ(c.pago, 50);
    }
    // A detail of the six-digit covenant's type is not a record of this layout: the file is refused.
    chamadas.clear();
    auto q = Corre("0001", {h.str(), sete.str(), um.str(), sete.str(), Rodape(5)});
    EXPECT_FALSE(q->Executa());
    EXPECT_TRUE(chamadas.empty());
    EXPECT_EQ(msgs->shown.back().text, "Erro no processamento do arquivo retorno.\rLinha 3, campo tipo de registro "
                                       "(posições 1 a 1): registro desconhecido neste layout, encontrado \"1\".");
}

TEST_F(LeitoresCnab, RefusalsAndSilentEndsLeaveNothingPosted) {
    struct Caso {
        std::string banco;
        std::vector<std::string> linhas;
        std::string mensagem;  // empty: no message at all
    } casos[] = {
        // Banco do Nordeste has no CNAB 240 reader: the run ends without a word.
        {"0004", {LinhaCnab(240).Poe(1, "004").str()}, ""},
        // A BRB file already marked is refused instead of posted again.
        {"0070", {"ARQUIVO JA PROCESSADO  " + Cabecalho(kMembros[5])},
         "O arquivo indicado já foi processado anteriormente. Verificar."},
        {"0237", {Cabecalho(kMembros[1]).substr(0, 399)},
         "Verificar o arquivo indicado: erro no tamanho do registro encontrado - "},
        // An agency that is not a number ends the run before anything is read.
        {"0399", {LinhaCnab(240).Poe(1, "399").Poe(53, "0X400").Poe(59, "000000012345").str()},
         "Erro no processamento do arquivo retorno."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.banco);
        Banco(c.banco);
        msgs->Clear();
        auto p = Corre(c.banco, c.linhas);
        EXPECT_FALSE(p->Executa());
        if (c.mensagem.empty()) {
            EXPECT_TRUE(msgs->shown.empty());
        } else {
            ASSERT_FALSE(msgs->shown.empty());
            EXPECT_EQ(msgs->shown.back().text.substr(0, c.mensagem.size()), c.mensagem);
        }
        EXPECT_TRUE(chamadas.empty());
    }
}

TEST_F(LeitoresCnab, CreditAndMovementDatesFallBackToTheWorkDate) {
    Sql(*con, {"UPDATE PARAREC SET USARDTCREDLIQ = 1"});
    struct Caso {
        int membro;
        std::vector<std::pair<int, std::string>> campos;  // on the detail (segment U for 240)
        std::string credito, movimento;
    } casos[] = {
        {1, {{296, "000000"}}, "05/03/2025", "04/03/25"},  // Bradesco: zero credit date
        {1, {{296, "030325"}}, "03/03/25", "04/03/25"},
        {6, {}, "04/03/25", "04/03/25"},                    // Banestes: the movement date
        {14, {{146, "00000000"}}, "05/03/2025", "04/03/2025"},
    };
    for (const auto& c : casos) {
        const Membro& m = kMembros[c.membro];
        SCOPED_TRACE(m.banco);
        Banco(m.banco);
        auto detalhe = Detalhe(m, "06", "1");
        LinhaCnab l(detalhe.back());
        for (const auto& [pos, texto] : c.campos) l.Poe(static_cast<size_t>(pos), texto);
        detalhe.back() = l.str();
        std::string credito, movimento;
        std::vector<std::string> linhas = {Cabecalho(m)};
        linhas.insert(linhas.end(), detalhe.begin(), detalhe.end());
        linhas.push_back(Fim(m, linhas.size() + 1));
        auto p = Corre(m.banco, linhas);
        p->AoClassificar = [&, q = p.get()](const std::string&) {
            credito = q->Registro.DataCredito;
            movimento = q->Registro.DataMovimento;
        };
        ASSERT_TRUE(p->Executa());
        EXPECT_EQ(credito, c.credito);
        EXPECT_EQ(movimento, c.movimento);
    }
}

// ---- Lines that are not what the layout says ----------------------------------------------------

// Every reader, a file of two settled titles whose second is spoiled in one way: the file is
// refused, naming the line, the field and what it holds, and the first title is not kept either.
TEST_F(LeitoresCnab, AMalformedDetailLineRefusesTheWholeFileNamingLineFieldAndText) {
    std::vector<Leitor> leitores = TodosLeitores();
    // What is put in the paid amount's (or the occurrence date's) columns, and the complaint.
    struct Estrago {
        const char* nome;
        bool naData;
        std::function<std::string(size_t largura)> texto;
        std::string motivo;  // empty: "esperado valor de N dígitos" / "esperada data ..."
    };
    auto aDireita = [](const std::string& t, char fundo) {
        return [t, fundo](size_t w) { return std::string(w - t.size(), fundo) + t; };
    };
    const Estrago estragos[] = {
        {"letra", false, aDireita("1A0", '0'), ""},
        {"brancos", false, [](size_t w) { return std::string(w, ' '); }, ""},
        {"vírgula decimal", false, aDireita("100,00", '0'), ""},
        {"ponto decimal", false, aDireita("100.00", '0'), ""},
        {"negativo", false, [](size_t w) { return "-" + std::string(w - 6, '0') + "10000"; }, ""},
        {"noves", false, [](size_t w) { return std::string(w, '9'); }, "valor preenchido com noves"},
        {"expoente", false, aDireita("1E5", '0'), ""},
        {"infinito", false, aDireita("INF", ' '), ""},
        {"hexadecimal", false, aDireita("0X1F", '0'), ""},
        {"brancos no meio", false, aDireita("10 00", '0'), ""},
        {"data impossível", true, [](size_t w) { return w == 8 ? std::string("31022025") : std::string("310225"); },
         "data inexistente"},
        {"data com letras", true, [](size_t w) { return w == 8 ? std::string("04MAR025") : std::string("04MA25"); }, ""},
    };
    for (size_t i = 0; i < leitores.size(); ++i) {
        const Leitor& l = leitores[i];
        SCOPED_TRACE(l.nome);
        if (l.descrito) Banco(l.banco, l.modelo);
        Sql(*con, {"UPDATE PARAMREM SET MODELO = " + std::to_string(l.modelo) + " WHERE CODBANCO = '" + l.banco + "'"});
        const size_t largura = l.inicio.front().size();
        const std::vector<std::string> bom = l.titulo();
        const size_t primeira = l.inicio.size() + bom.size() + 1;  // the spoiled title's first line
        auto corre = [&](const std::vector<std::string>& ruim) {
            std::vector<std::string> linhas = l.inicio;
            linhas.insert(linhas.end(), bom.begin(), bom.end());
            linhas.insert(linhas.end(), ruim.begin(), ruim.end());
            linhas.push_back(largura == 400 ? Rodape(linhas.size() + 1)
                                            : Rodape240(l.banco.substr(1), linhas.size() + 1));
            msgs->Clear();
            auto p = Corre(l.banco, linhas);
            EXPECT_FALSE(p->Executa());
            EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);
            EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "1");
            return msgs->shown.empty() ? std::string() : msgs->shown.back().text;
        };
        for (const Estrago& e : estragos) {
            SCOPED_TRACE(e.nome);
            const Coluna c = e.naData ? l.data : l.pago;
            const std::string texto = e.texto(static_cast<size_t>(c.largura));
            std::vector<std::string> ruim = l.titulo();
            ruim[l.linhaValores] = LinhaCnab(ruim[l.linhaValores]).Poe(static_cast<size_t>(c.pos), texto).str();
            const std::string motivo = !e.motivo.empty() ? e.motivo
                                       : e.naData ? std::string(c.largura == 8 ? "esperada data DDMMAAAA"
                                                                               : "esperada data DDMMAA")
                                                  : "esperado valor de " + std::to_string(c.largura) + " dígitos";
            EXPECT_EQ(corre(ruim), "Erro no processamento do arquivo retorno.\rLinha " +
                                       std::to_string(primeira + l.linhaValores) + ", campo " +
                                       (e.naData ? "data de ocorrência" : "valor pago") + " (posições " +
                                       std::to_string(c.pos) + " a " + std::to_string(c.pos + c.largura - 1) + "): " +
                                       motivo + ", encontrado \"" + texto + "\".");
        }
        // A line cut short, or run long.
        for (int delta : {-1, 1}) {
            std::vector<std::string> ruim = l.titulo();
            ruim.front() = delta < 0 ? ruim.front().substr(0, largura - 1) : ruim.front() + "0";
            EXPECT_EQ(corre(ruim), "Erro no processamento do arquivo retorno.\rLinha " + std::to_string(primeira) +
                                       ": registro de " + std::to_string(largura + delta) + " posições, esperadas " +
                                       std::to_string(largura) + ".");
        }
        if (largura == 240) {
            // A segment T whose segment U never comes, or is another segment T.
            std::vector<std::string> ruim = {l.titulo().front(), l.titulo().front()};
            EXPECT_EQ(corre(ruim), "Erro no processamento do arquivo retorno.\rLinha " + std::to_string(primeira + 1) +
                                       ", campo segmento (posições 14 a 14): esperado \"U\" após o segmento T da linha " +
                                       std::to_string(primeira) + ", encontrado \"T\".");
            std::vector<std::string> linhas = l.inicio;
            linhas.insert(linhas.end(), bom.begin(), bom.end());
            linhas.push_back(bom.front());
            msgs->Clear();
            auto p = Corre(l.banco, linhas);
            EXPECT_FALSE(p->Executa());
            ASSERT_FALSE(msgs->shown.empty());
            EXPECT_EQ(msgs->shown.back().text, "Erro no processamento do arquivo retorno.\rLinha " +
                                                   std::to_string(primeira) +
                                                   ": arquivo incompleto, fim do arquivo após o segmento T desta"
                                                   " linha, sem o seu segmento U.");
        }
    }
}

// Every reader, its header or its trailer a blank short or long: the file is refused naming the
// line, and nothing of it is posted (a header of another size is another file to the digest of its
// lines, and read again would post its charges again).
TEST_F(LeitoresCnab, AHeaderOrTrailerOfTheWrongSizeRefusesTheFileNamingItsLine) {
    for (const Leitor& l : TodosLeitores()) {
        SCOPED_TRACE(l.nome);
        Prepara(l);
        const size_t largura = l.inicio.front().size();
        for (const bool cabecalho : {true, false})
            for (const int delta : {-1, 1}) {
                SCOPED_TRACE((cabecalho ? "cabeçalho " : "trailer ") + std::to_string(delta));
                std::vector<std::string> linhas = l.inicio;
                const std::vector<std::string> titulo = l.titulo();
                linhas.insert(linhas.end(), titulo.begin(), titulo.end());
                linhas.push_back(Trailer(l, linhas.size() + 1));
                std::string& alvo = cabecalho ? linhas.front() : linhas.back();
                alvo = delta < 0 ? alvo.substr(0, largura - 1) : alvo + " ";
                const size_t linha = cabecalho ? 1 : linhas.size();
                msgs->Clear();
                chamadas.clear();
                auto p = Corre(l.banco, linhas);
                EXPECT_FALSE(p->Executa());
                ASSERT_FALSE(msgs->shown.empty());
                const std::string dito = msgs->shown.back().text;
                // "Linha 9: registro de 399 posições, esperadas 400." or the opening check's
                // "... (linha 1: 399 posições, esperadas 400)." ("240 ou 400" where either layout is read).
                EXPECT_NE(dito.find("inha " + std::to_string(linha) + ": "), std::string::npos) << dito;
                EXPECT_NE(dito.find(std::to_string(largura + delta) + " posições, esperadas "), std::string::npos)
                    << dito;
                EXPECT_TRUE(chamadas.empty());
                for (const char* t : {"MOVIREC", "MOVIBAN", "MOVIMEN", "DESPESASDECOBRANCA", "DATAARQUIVORETORNO"})
                    EXPECT_EQ(ContaRegistros(*con, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
                EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DOCUREC WHERE SITUACAO <> '1'"), 0);
            }
    }
}

// Every reader, its file ended by the end-of-file mark (0x1A) right after the trailer, with no line
// end between: the mark is dropped as one on its own line is, the file is read as the file without
// it, and a fresh copy read again posts nothing twice.
TEST_F(LeitoresCnab, AFileWhoseTrailerEndsInTheEndOfFileMarkIsReadAsWithoutIt) {
    const std::vector<Leitor> leitores = TodosLeitores();
    ASSERT_EQ(leitores.size(), 27u);
    for (const Leitor& l : leitores) {
        SCOPED_TRACE(l.nome);
        Prepara(l);
        std::vector<std::string> linhas = l.inicio;
        const std::vector<std::string> titulo = l.titulo();
        linhas.insert(linhas.end(), titulo.begin(), titulo.end());
        linhas.push_back(Trailer(l, linhas.size() + 1));
        const std::string esperado = PostadoPor(l, linhas);
        std::string bytes;
        for (size_t i = 0; i < linhas.size(); ++i) bytes += linhas[i] + (i + 1 < linhas.size() ? "\r\n" : "\x1a");
        // A fresh copy of the file with the mark each time.
        auto corre = [&] {
            msgs->Clear();
            chamadas.clear();
            auto p = Corre(l.banco, linhas);
            std::ofstream(p->Arquivo, std::ios::binary | std::ios::trunc) << bytes;
            EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
            return p;
        };
        auto contagens = [&] {
            std::string r;
            for (const char* t : {"MOVIREC", "MOVIBAN", "MOVIMEN", "ENCELIQ", "DESPESASDECOBRANCA"})
                r += std::string(t) + " " + Um(*con, std::string("SELECT COUNT(*) FROM ") + t) + ", ";
            return r + Um(*con, "SELECT LIST(CODDOCTO || '=' || SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)))"
                                " FROM (SELECT * FROM DOCUREC ORDER BY CODDOCTO)");
        };
        auto p = corre();
        const std::vector<Chamada> feitas = chamadas;
        const std::string primeira = contagens();
        corre();
        EXPECT_EQ(contagens(), primeira) << "lido de novo";
        chamadas = feitas;
        EXPECT_EQ(Postado(*p), esperado);
    }
}

// Every reader, a file of two settled titles whose second is damaged in one way: a record type or
// segment the layout does not know, a letter in the occurrence code, a settlement of nothing, a
// trailer whose count is not the file's, a record after the trailer. The file is refused naming
// line and field, and nothing of it is kept, the first title included. Amounts a bank may leave
// blank read as zero.
TEST_F(LeitoresCnab, ADamagedRecordTypeCodeZeroPaymentOrTrailerCountRefusesTheFile) {
    for (const Leitor& l : TodosLeitores()) {
        SCOPED_TRACE(l.nome);
        if (l.descrito) Banco(l.banco, l.modelo);
        Sql(*con, {"UPDATE PARAMREM SET MODELO = " + std::to_string(l.modelo) + " WHERE CODBANCO = '" + l.banco + "'"});
        const size_t largura = l.inicio.front().size();
        const bool cnab240 = largura == 240;
        const std::string banco3 = l.banco.substr(1);
        auto fim = [&](size_t linha) { return cnab240 ? Rodape240(banco3, linha) : Rodape(linha); };
        const std::vector<std::string> bom = l.titulo();
        const size_t primeira = l.inicio.size() + bom.size() + 1;  // the damaged title's first line
        auto arquivo = [&](const std::vector<std::string>& ruim) {
            std::vector<std::string> linhas = l.inicio;
            linhas.insert(linhas.end(), bom.begin(), bom.end());
            linhas.insert(linhas.end(), ruim.begin(), ruim.end());
            linhas.push_back(fim(linhas.size() + 1));
            return linhas;
        };
        auto recusa = [&](const std::vector<std::string>& linhas) {
            msgs->Clear();
            chamadas.clear();
            auto p = Corre(l.banco, linhas);
            EXPECT_FALSE(p->Executa());
            EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);
            EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIBAN"), 0);
            EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF123'"), "1");
            return msgs->shown.empty() ? std::string() : msgs->shown.back().text;
        };
        const std::string erro = "Erro no processamento do arquivo retorno.\r";
        auto posicoes = [](int pos, int largura) {
            return " (posições " + std::to_string(pos) + " a " + std::to_string(pos + largura - 1) + "): ";
        };
        const int posTipo = cnab240 ? 8 : 1;
        // A damaged record type: an unknown byte, a header or trailer in the middle of the file.
        for (const std::string& tipo : std::vector<std::string>{"X", " ", "0", "2"}) {
            SCOPED_TRACE("tipo " + tipo);
            std::vector<std::string> ruim = l.titulo();
            ruim[0] = LinhaCnab(ruim[0]).Poe(static_cast<size_t>(posTipo), tipo).str();
            const std::string motivo = tipo == "0" ? "cabeçalho do arquivo fora da linha 1"
                                                   : "registro desconhecido neste layout";
            // "2" is no record of either layout (a CNAB 240 file knows 0, 1, 3, 5 and 9).
            EXPECT_EQ(recusa(arquivo(ruim)), erro + "Linha " + std::to_string(primeira) + ", campo tipo de registro" +
                                                 posicoes(posTipo, 1) + motivo + ", encontrado \"" + tipo + "\".");
        }
        {
            // A file trailer in the middle: whatever follows it is refused.
            std::vector<std::string> ruim = l.titulo();
            ruim[0] = fim(primeira);
            const size_t depois = primeira + 1;
            EXPECT_EQ(recusa(arquivo(ruim)),
                      erro + "Linha " + std::to_string(depois) + ", campo tipo de registro" + posicoes(posTipo, 1) +
                          "registro após o trailer do arquivo da linha " + std::to_string(primeira) + ", encontrado \"" +
                          Campo(ruim.size() > 1 ? ruim[1] : fim(depois), posTipo, 1) + "\".");
        }
        if (cnab240) {
            // A segment no layout has; a segment T damaged into the optional Y, which leaves its U
            // without a T; a segment U damaged into a Y, which leaves the T without its U; a segment
            // U without its T.
            std::vector<std::string> ruim = l.titulo();
            ruim[0] = LinhaCnab(ruim[0]).Poe(14, "X").str();
            EXPECT_EQ(recusa(arquivo(ruim)), erro + "Linha " + std::to_string(primeira) + ", campo segmento" +
                                                 posicoes(14, 1) + "segmento desconhecido neste layout, encontrado \"X\".");
            ruim[0] = LinhaCnab(ruim[0]).Poe(14, "Y").str();
            EXPECT_EQ(recusa(arquivo(ruim)), erro + "Linha " + std::to_string(primeira + 1) + ", campo segmento" +
                                                 posicoes(14, 1) + "segmento U sem o segmento T antes dele, encontrado \"U\".");
            {
                std::vector<std::string> semU = l.titulo();
                semU[1] = LinhaCnab(semU[1]).Poe(14, "Y").str();
                EXPECT_EQ(recusa(arquivo(semU)), erro + "Linha " + std::to_string(primeira + 1) + ", campo segmento" +
                                                     posicoes(14, 1) + "esperado \"U\" após o segmento T da linha " +
                                                     std::to_string(primeira) + ", encontrado \"Y\".");
            }
            ruim[0] = LinhaCnab(ruim[0]).Poe(14, "U").str();
            EXPECT_EQ(recusa(arquivo(ruim)), erro + "Linha " + std::to_string(primeira) + ", campo segmento" +
                                                 posicoes(14, 1) + "segmento U sem o segmento T antes dele, encontrado \"U\".");
        }
        // A letter in the occurrence code: nothing of the line, its charge included, is posted.
        {
            const int pos = cnab240 ? 16 : 109;
            std::vector<std::string> ruim = l.titulo();
            ruim[0] = LinhaCnab(ruim[0]).Poe(static_cast<size_t>(pos), "0A").str();
            EXPECT_EQ(recusa(arquivo(ruim)), erro + "Linha " + std::to_string(primeira) + ", campo código de ocorrência" +
                                                 posicoes(pos, 2) + "esperado um número, encontrado \"0A\".");
            EXPECT_TRUE(chamadas.empty());
        }
        // A settlement of nothing.
        {
            std::vector<std::string> ruim = l.titulo();
            const std::string zeros(static_cast<size_t>(l.pago.largura), '0');
            ruim[l.linhaValores] = LinhaCnab(ruim[l.linhaValores]).Poe(static_cast<size_t>(l.pago.pos), zeros).str();
            EXPECT_EQ(recusa(arquivo(ruim)), erro + "Linha " + std::to_string(primeira + l.linhaValores) +
                                                 ", campo valor pago" + posicoes(l.pago.pos, l.pago.largura) +
                                                 "liquidação sem valor pago, encontrado \"" + zeros + "\".");
        }
        // A trailer whose count is not the file's.
        {
            std::vector<std::string> linhas = arquivo(l.titulo());
            const size_t n = linhas.size();
            linhas.back() = fim(n + 1);
            const std::string achado = cnab240 ? Campo(linhas.back(), 24, 6) : Campo(linhas.back(), 395, 6);
            EXPECT_EQ(recusa(linhas), erro + "Linha " + std::to_string(n) +
                                          (cnab240 ? ", campo quantidade de registros do arquivo" + posicoes(24, 6) +
                                                         "esperado " + std::to_string(n) + " registros"
                                                   : ", campo número sequencial do registro" + posicoes(395, 6) +
                                                         "esperado " + std::to_string(n)) +
                                          ", encontrado \"" + achado + "\".");
            if (cnab240) {
                // A batch trailer that counts the batch wrong.
                std::vector<std::string> lote = arquivo(l.titulo());
                lote.insert(lote.end() - 1, LinhaCnab(240).Poe(1, banco3 + "00015").Poe(18, "000001").str());
                lote.back() = fim(lote.size());
                const size_t nl = lote.size() - 1;
                const std::string texto = recusa(lote);
                EXPECT_EQ(texto.rfind(erro + "Linha " + std::to_string(nl) +
                                          ", campo quantidade de registros do lote" + posicoes(18, 6) + "esperado ",
                                      0),
                          0u)
                    << texto;
            }
        }
        // Amounts a bank leaves blank read as zero: the same file, with every such column blank, is posted.
        {
            std::vector<std::string> linhas = l.inicio;
            for (int i = 0; i < 2; ++i)
                for (std::string t : l.titulo()) linhas.push_back(t);
            for (size_t i = l.inicio.size(); i < linhas.size(); ++i) {
                const size_t noTitulo = (i - l.inicio.size()) % bom.size();
                for (const auto& [linha, c] : l.opcionais)
                    if (linha == noTitulo)
                        linhas[i] = LinhaCnab(linhas[i]).Poe(static_cast<size_t>(c.pos),
                                                              std::string(static_cast<size_t>(c.largura), ' ')).str();
            }
            linhas.push_back(fim(linhas.size() + 1));
            msgs->Clear();
            auto p = Corre(l.banco, linhas);
            EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
            EXPECT_EQ(msgs->shown.empty() ? std::string() : msgs->shown.back().text,
                      "Processamento do arquivo retorno finalizado.");
            EXPECT_FALSE(l.opcionais.empty());
            Sql(*con, {"DELETE FROM MOVIREC", "DELETE FROM MOVIBAN", "DELETE FROM MOVIMEN",
                       "UPDATE DOCUREC SET SITUACAO = '1', VALORPAGO = 0"});
        }
    }
}

// The run's one transaction: a settlement posted from a good line is undone when a later line is
// refused, and the file is not marked as processed.
TEST_F(LeitoresCnab, ARefusedLineUndoesTheSettlementsBeforeIt) {
    Banco("0341");
    const Membro& m = kMembros[3];
    auto linha = [&](const std::string& nosso) {
        return LinhaCnab(Detalhe(m, "06", nosso)[0]).Poe(38, "FT00000123 NF" + nosso.substr(0, 4)).str();
    };
    Sql(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
               " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES ('01', 'NF1111',"
               " '00000123', 'FT', '1', '2025-03-10', 100, 0, 0, 0, '111111111', '001', '1001', '0341')"});
    const std::string bom = linha("111111111");
    const std::string ruim = LinhaCnab(linha("222222222")).Poe(254, "000000000100,").str();
    auto p = Corre("0341", {Cabecalho(m), bom, ruim, Rodape(4)});
    EXPECT_FALSE(p->Executa());
    ASSERT_EQ(chamadas.size(), 1u);  // the good line was settled before the bad one was read
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF1111'"), "1");
    for (const char* t : {"MOVIREC", "MOVIBAN"}) EXPECT_EQ(ContaRegistros(*con, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    EXPECT_EQ(Le(p->Arquivo).substr(0, 9), "02RETORNO");
    // The same file with the line mended is posted.
    auto q = Corre("0341", {Cabecalho(m), bom, LinhaCnab(ruim).Poe(254, "0000000010000").str(), Rodape(4)});
    ASSERT_TRUE(q->Executa()) << msgs->shown.back().text;
    EXPECT_EQ(Um(*con, "SELECT SITUACAO FROM DOCUREC WHERE CODDOCTO = 'NF1111'"), "2");
}

TEST_F(LeitoresCnab, ZerosInADateColumnAreTheLayoutsNoDate) {
    Sql(*con, {"UPDATE PARAREC SET USARDTCREDLIQ = 1"});
    const Membro& m = kMembros[14];  // Sicoob 240: every date of segment U zero-filled
    Banco(m.banco);
    auto detalhe = Detalhe(m, "06", "1");
    detalhe[1] = LinhaCnab(detalhe[1]).Poe(138, "00000000").Poe(146, "00000000").str();
    std::string credito, movimento;
    auto p = Corre(m.banco, {Cabecalho(m), detalhe[0], detalhe[1], Fim(m, 4)});
    p->AoClassificar = [&, q = p.get()](const std::string&) {
        credito = q->Registro.DataCredito;
        movimento = q->Registro.DataMovimento;
    };
    ASSERT_TRUE(p->Executa()) << msgs->shown.back().text;
    EXPECT_EQ(credito, "05/03/2025");
    EXPECT_EQ(movimento, "05/03/2025");
}

TEST_F(LeitoresCnab, HeaderNumbersAndNumericCodesThatAreNotNumbersNameTheirLineAndField) {
    struct Caso {
        std::string banco;
        std::vector<std::string> linhas;
        std::string causa;
    } casos[] = {
        {"0399", {LinhaCnab(240).Poe(1, "399").Poe(53, "0X400").Poe(59, "000000012345").str()},
         "Linha 1, campo agência (posições 53 a 57): esperado um número, encontrado \"0X400\"."},
        {"0399", {LinhaCnab(240).Poe(1, "399").Poe(53, "00400").Poe(59, "0000000123-5").str()},
         "Linha 1, campo conta/convênio (posições 59 a 70): esperado um número, encontrado \"0000000123-5\"."},
        {"0004", {Cabecalho(kMembros[9]), Detalhe(kMembros[9], "0X", "1")[0]},
         "Linha 2, campo código de ocorrência (posições 109 a 110): esperado um número, encontrado \"0X\"."},
    };
    for (const auto& c : casos) {
        Banco(c.banco);
        msgs->Clear();
        auto p = Corre(c.banco, c.linhas);
        EXPECT_FALSE(p->Executa());
        ASSERT_FALSE(msgs->shown.empty());
        EXPECT_EQ(msgs->shown.back().text, "Erro no processamento do arquivo retorno.\r" + c.causa);
    }
}

TEST_F(LeitoresCnab, TheBancoDoBrasil240KeyIsTakenOnlyWhenItsDocumentPartIsFilled) {
    const Membro& m = kMembros[12];
    Banco(m.banco);
    struct Caso {
        std::string uso, cliente, tipo, documento;
    } casos[] = {
        {"00000123FTNF999          ", "00000123", "FT", "NF999          "},
        {"00000123                 ", "", "", ""},
        {"00000123FT000000000000000", "", "", ""},
    };
    for (const auto& c : casos) {
        auto detalhe = Detalhe(m, "06", "1");
        detalhe[0] = LinhaCnab(detalhe[0]).Poe(106, c.uso).str();
        TProcessaRetorno::TRegistroRetorno visto;
        auto p = Corre(m.banco, {Cabecalho(m), detalhe[0], detalhe[1], Fim(m, 4)});
        p->AoClassificar = [&, q = p.get()](const std::string&) { visto = q->Registro; };
        ASSERT_TRUE(p->Executa());
        EXPECT_EQ(visto.CodCliente, c.cliente) << c.uso;
        EXPECT_EQ(visto.TipoDocto, c.tipo) << c.uso;
        EXPECT_EQ(visto.CodDocto, c.documento) << c.uso;
    }
}

// ---- Files cut short, optional records, lines stated twice ---------------------------------------

// Every reader, a file of two titles cut after each of its records (after the header, after each
// line of each title, and with only its trailer lost): the file is refused naming the last line
// read, nothing of it is posted and it is not marked as processed. The whole file is posted and
// marked.
TEST_F(LeitoresCnab, AFileCutAtAnyRecordBoundaryIsRefusedNamingTheLastLineRead) {
    const std::vector<Leitor> leitores = TodosLeitores();
    ASSERT_EQ(leitores.size(), 27u);
    for (const Leitor& l : leitores) {
        SCOPED_TRACE(l.nome);
        Prepara(l);
        const bool cnab240 = l.inicio.front().size() == 240;
        const size_t posTipo = cnab240 ? 8 : 1;
        std::vector<std::string> inteiro = l.inicio;
        for (int i = 0; i < 2; ++i)
            for (const std::string& t : l.titulo()) inteiro.push_back(t);
        inteiro.push_back(Trailer(l, inteiro.size() + 1));
        for (size_t corte = 1; corte < inteiro.size(); ++corte) {
            SCOPED_TRACE("cortado após a linha " + std::to_string(corte));
            const std::vector<std::string> linhas(inteiro.begin(), inteiro.begin() + static_cast<long>(corte));
            const std::string& ultima = linhas.back();
            msgs->Clear();
            chamadas.clear();
            auto p = Corre(l.banco, linhas);
            const std::string antes = Le(p->Arquivo);
            EXPECT_FALSE(p->Executa());
            ASSERT_FALSE(msgs->shown.empty());
            const std::string& texto = msgs->shown.back().text;
            if (!l.descrito && !cnab240 && corte == 1) {
                // The older CNAB 400 readers check line 2 with the header: the file is refused there.
                const std::string fim = "\rLinha 2, campo tipo de registro (posições 1 a 1): esperado \"1\", encontrado \"\".";
                EXPECT_EQ(texto.substr(texto.size() - std::min(texto.size(), fim.size())), fim) << texto;
            } else if (cnab240 && Campo(ultima, 8, 1) == "3" && Campo(ultima, 14, 1) == "T") {
                EXPECT_EQ(texto, "Erro no processamento do arquivo retorno.\rLinha " + std::to_string(corte) +
                                     ": arquivo incompleto, fim do arquivo após o segmento T desta linha, sem o seu"
                                     " segmento U.");
            } else {
                EXPECT_EQ(texto, "Erro no processamento do arquivo retorno.\rLinha " + std::to_string(corte) +
                                     ", campo tipo de registro (posições " + std::to_string(posTipo) + " a " +
                                     std::to_string(posTipo) +
                                     "): arquivo incompleto, a última linha lida não é o trailer do arquivo (\"9\"),"
                                     " encontrado \"" + Campo(ultima, static_cast<int>(posTipo), 1) + "\".");
            }
            EXPECT_TRUE(chamadas.empty());
            for (const char* t : {"MOVIREC", "MOVIBAN", "MOVIMEN", "ENCELIQ", "DESPESASDECOBRANCA"})
                EXPECT_EQ(ContaRegistros(*con, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
            EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DOCUREC WHERE SITUACAO <> '1'"), 0);
            EXPECT_EQ(Le(p->Arquivo), antes);
        }
        msgs->Clear();
        auto p = Corre(l.banco, inteiro);
        ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        EXPECT_EQ(msgs->shown.back().text, "Processamento do arquivo retorno finalizado.");
        // The title is settled once: its second statement finds it settled.
        EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM DOCUREC WHERE SITUACAO <> '1'"), 1);
        EXPECT_EQ(Le(p->Arquivo).substr(0, 21), "ARQUIVO JA PROCESSADO");
        Postado(*p);
    }
}

// Every CNAB 240 reader: the optional segment Y after a title's T and U (one or more) is passed
// over, though it repeats the title's movement code: the file posts what it posts without them. A
// segment Y where the layout does not put it (before the first title, between a T and its U) is
// refused naming its line.
TEST_F(LeitoresCnab, OptionalSegmentsAfterATitleArePassedOverAndRefusedElsewhere) {
    size_t lidos = 0;
    for (const Leitor& l : TodosLeitores()) {
        if (l.inicio.front().size() != 240) continue;
        SCOPED_TRACE(l.nome);
        ++lidos;
        Prepara(l);
        auto y = [&](const std::string& opcao) {
            return LinhaCnab(240).Poe(1, l.banco.substr(1) + "00013").Poe(14, "Y").Poe(16, "06").Poe(18, opcao).str();
        };
        std::vector<std::string> sem = l.inicio, com = l.inicio;
        for (int i = 0; i < 2; ++i) {
            for (const std::string& t : l.titulo()) {
                sem.push_back(t);
                com.push_back(t);
            }
            com.push_back(y("03"));
            if (i == 0) com.push_back(y("08"));
        }
        sem.push_back(Trailer(l, sem.size() + 1));
        com.push_back(Trailer(l, com.size() + 1));
        const std::string semOpcionais = PostadoPor(l, sem);
        EXPECT_NE(semOpcionais.find("MOVIREC 1,"), std::string::npos) << semOpcionais;
        EXPECT_EQ(PostadoPor(l, com), semOpcionais);
        // Before the first title.
        std::vector<std::string> antes = l.inicio;
        antes.push_back(y("03"));
        for (const std::string& t : l.titulo()) antes.push_back(t);
        antes.push_back(Trailer(l, antes.size() + 1));
        msgs->Clear();
        auto p = Corre(l.banco, antes);
        EXPECT_FALSE(p->Executa());
        EXPECT_EQ(msgs->shown.back().text,
                  "Erro no processamento do arquivo retorno.\rLinha " + std::to_string(l.inicio.size() + 1) +
                      ", campo segmento (posições 14 a 14): segmento opcional fora do seu lugar: o layout o põe após o"
                      " segmento U de um título, encontrado \"Y\".");
        // Between a T and its U.
        std::vector<std::string> entre = l.inicio;
        const std::vector<std::string> t = l.titulo();
        entre.insert(entre.end(), {t[0], y("03"), t[1]});
        entre.push_back(Trailer(l, entre.size() + 1));
        msgs->Clear();
        auto q = Corre(l.banco, entre);
        EXPECT_FALSE(q->Executa());
        EXPECT_EQ(msgs->shown.back().text,
                  "Erro no processamento do arquivo retorno.\rLinha " + std::to_string(l.inicio.size() + 2) +
                      ", campo segmento (posições 14 a 14): esperado \"U\" após o segmento T da linha " +
                      std::to_string(l.inicio.size() + 1) + ", encontrado \"Y\".");
        EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);
    }
    EXPECT_EQ(lidos, 11u);
}

// Bradesco's CNAB 400 credit apportionment (record type 3, after the detail of its title, whose
// our-number it holds at 18-29) is passed over. One that names another title (a detail whose type
// byte was damaged into a 3 among them), that follows no detail, or in a layout that has none, is
// refused naming its line.
TEST_F(LeitoresCnab, BradescosCreditApportionmentAfterItsTitleIsPassedOverAndRefusedElsewhere) {
    auto rateio = [](const std::string& nosso) { return LinhaCnab(400).Poe(1, "3").Poe(18, nosso).Poe(44, "237").str(); };
    for (const Membro& m : kMembros) {
        if (m.layout != 400) continue;
        SCOPED_TRACE(m.banco);
        Banco(m.banco);
        const std::string d = Detalhe(m, "06", "98765432109876543210")[0];
        const std::string nosso = Campo(d, 71, 12);
        if (m.banco != "0237") {
            msgs->Clear();
            auto p = Corre(m.banco, {Cabecalho(m), d, rateio(nosso), Rodape(4)});
            EXPECT_FALSE(p->Executa());
            EXPECT_EQ(msgs->shown.back().text, "Erro no processamento do arquivo retorno.\rLinha 3, campo tipo de registro"
                                               " (posições 1 a 1): registro desconhecido neste layout, encontrado \"3\".");
            continue;
        }
        Leitor l;
        l.banco = m.banco;
        l.nosso = nosso;
        l.descrito = true;
        Prepara(l);
        const std::string semRateio = PostadoPor(l, {Cabecalho(m), d, Rodape(3)});
        EXPECT_NE(semRateio.find("MOVIREC 1,"), std::string::npos) << semRateio;
        EXPECT_EQ(PostadoPor(l, {Cabecalho(m), d, rateio(nosso), rateio(nosso), Rodape(5)}), semRateio);
        struct Caso {
            std::vector<std::string> linhas;
            std::string causa;
        } casos[] = {
            {{Cabecalho(m), rateio(nosso), d, Rodape(4)},
             "Linha 2, campo tipo de registro (posições 1 a 1): registro opcional fora do seu lugar: o layout o põe"
             " logo após um detalhe, encontrado \"3\"."},
            {{Cabecalho(m), d, rateio("111111111111"), Rodape(4)},
             "Linha 3, campo título do registro opcional (posições 18 a 29): esperado o título do detalhe antes dele,"
             " \"" + nosso + "\", encontrado \"111111111111\"."},
            {{Cabecalho(m), d, LinhaCnab(d).Poe(1, "3").str(), Rodape(4)},
             "Linha 3, campo título do registro opcional (posições 18 a 29): esperado o título do detalhe antes dele,"
             " \"" + nosso + "\", encontrado \"" + Campo(d, 18, 12) + "\"."},
        };
        for (const Caso& c : casos) {
            msgs->Clear();
            auto p = Corre(m.banco, c.linhas);
            EXPECT_FALSE(p->Executa());
            EXPECT_EQ(msgs->shown.back().text, "Erro no processamento do arquivo retorno.\r" + c.causa);
            EXPECT_EQ(ContaRegistros(*con, "SELECT COUNT(*) FROM MOVIREC"), 0);
        }
    }
}

// Every reader that reads a charge, a line stated twice in one file (the trailer counting both):
// a confirmed entry with its charge, and a settlement with its charge. Everything is posted once,
// as the same file stating the line once posts it: one DESPESASDECOBRANCA row and a bank debit of
// the one charge.
TEST_F(LeitoresCnab, ALineTheFileStatesTwiceIsPostedOnce) {
    const size_t lidos = CadaLeitorComTarifa([&](const Leitor& l) {
        for (const std::string& codigo : {l.confirma, std::string()}) {
            SCOPED_TRACE(codigo.empty() ? "liquidação" : "ocorrência " + codigo);
            const std::vector<std::string> titulo = TituloComTarifa(l, codigo);
            auto arquivo = [&](int vezes) {
                std::vector<std::string> linhas = l.inicio;
                for (int i = 0; i < vezes; ++i) linhas.insert(linhas.end(), titulo.begin(), titulo.end());
                linhas.push_back(Trailer(l, linhas.size() + 1));
                return linhas;
            };
            auto lancado = [](const std::string& postado) { return postado.substr(postado.find(" | ")); };
            const std::string umaVez = lancado(PostadoPor(l, arquivo(1)));
            EXPECT_NE(umaVez.find("DESPESASDECOBRANCA 1, despesas 2.50, débitos 2.50"), std::string::npos) << umaVez;
            EXPECT_EQ(lancado(PostadoPor(l, arquivo(2))), umaVez);
        }
    });
    EXPECT_EQ(lidos, 26u);  // every reader but BRB's, which reads no charge
}

// Where a reader takes a title's reasons (on the title's first line), when they may hold more than
// one code; {0, 0} otherwise.
Coluna MotivosDe(const std::string& leitor) {
    if (leitor == "Unibanco") return {380, 6};
    if (leitor == "Caixa 400") return {80, 3};
    if (leitor == "Banco Real") return {342, 50};
    if (leitor.rfind("Caixa 240", 0) == 0) return {214, 10};
    const cnab::TDescritor& d = cnab::Descritor(leitor);
    return d.motivos.Lida() && d.motivos.tam > 2 ? Coluna{d.motivos.pos, d.motivos.tam} : Coluna{0, 0};
}

// Two lines of one title and day, each with a charge of 2.50, whose reasons differ only after their
// first code: two charges, both posted. The charges' rows and their bank debit carry the file's date
// (05/03/2025), not the lines' occurrence date (04/03/2025).
TEST_F(LeitoresCnab, TwoChargesOfOneTitleWhoseReasonsDifferAfterTheFirstCodeAreBothPosted) {
    size_t lidos = 0;
    for (const Leitor& l : TodosLeitores()) {
        const Coluna motivos = MotivosDe(l.nome);
        if (l.tarifa.pos == 0 || motivos.pos == 0) continue;
        // Sicoob's CNAB 240 takes its reasons inside the charge's columns: no charge and reasons apart.
        if (motivos.pos < l.tarifa.pos + l.tarifa.largura && l.tarifa.pos < motivos.pos + motivos.largura) continue;
        SCOPED_TRACE(l.nome);
        ++lidos;
        Prepara(l);
        const bool cnab240 = l.inicio.front().size() == 240;
        std::vector<std::string> linhas = l.inicio;
        for (const std::string razoes : {"03", "0304"}) {
            std::vector<std::string> titulo = l.titulo();
            for (std::string& t : titulo) t = LinhaCnab(t).Poe(cnab240 ? 16 : 109, l.confirma).str();
            titulo[0] = LinhaCnab(titulo[0])
                            .Valor(static_cast<size_t>(l.tarifa.pos), static_cast<size_t>(l.tarifa.largura), 250)
                            .Poe(static_cast<size_t>(motivos.pos), std::string(static_cast<size_t>(motivos.largura), ' '))
                            .Poe(static_cast<size_t>(motivos.pos), razoes.substr(0, static_cast<size_t>(motivos.largura)))
                            .str();
            linhas.insert(linhas.end(), titulo.begin(), titulo.end());
        }
        linhas.push_back(Trailer(l, linhas.size() + 1));
        msgs->Clear();
        chamadas.clear();
        auto p = Corre(l.banco, linhas);
        ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        auto dias = [&](const std::string& coluna, const std::string& de) {
            return Um(*con, "SELECT LIST(DISTINCT EXTRACT(DAY FROM " + coluna + ") || '/' || EXTRACT(MONTH FROM " + coluna +
                                ") || '/' || EXTRACT(YEAR FROM " + coluna + ")) FROM " + de);
        };
        EXPECT_EQ(dias("DATA", "DESPESASDECOBRANCA"), "5/3/2025");
        EXPECT_EQ(dias("DATAMOV", "MOVIBAN WHERE DC = 'D'"), "5/3/2025");
        const std::string postado = Postado(*p);
        EXPECT_NE(postado.find("DESPESASDECOBRANCA 2, despesas 5.00, débitos 5.00"), std::string::npos) << postado;
    }
    EXPECT_EQ(lidos, 18u);  // every reader that reads a charge and, apart from it, more than one reason code
}

// A header without its date: the charge is dated with the work date, as the file's date then is.
TEST_F(LeitoresCnab, AChargeOfAFileWithoutItsDateIsDatedWithTheWorkDate) {
    const Membro& m = kMembros[1];
    ASSERT_EQ(m.banco, "0237");
    Banco(m.banco);
    Sql(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
               " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES ('01', 'NF900',"
               " '00000123', 'FT', '1', '2025-03-10', 100, 0, 0, 0, '987654321098', '001', '1001', '0237')"});
    const std::string cabecalho = LinhaCnab(Cabecalho(m)).Poe(static_cast<size_t>(m.dataCab), "      ").str();
    auto p = Corre(m.banco, {cabecalho, Detalhe(m, "02", "98765432109876543210")[0], Rodape(3)});
    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
    ASSERT_EQ(p->Tabelas.KbTarifa.size(), 1u);
    EXPECT_EQ(p->Tabelas.KbTarifa[0].Data, DataTrabalhoRetorno());
    const plat::TDateTime trabalho = DataRetorno(DataTrabalhoRetorno());
    EXPECT_EQ(Um(*con, "SELECT EXTRACT(DAY FROM DATA) || '/' || EXTRACT(MONTH FROM DATA) || '/' || EXTRACT(YEAR FROM DATA)"
                       " FROM DESPESASDECOBRANCA"),
              std::to_string(plat::DayOf(trabalho)) + "/" + std::to_string(plat::MonthOf(trabalho)) + "/" +
                  std::to_string(plat::YearOf(trabalho)));
    Postado(*p);
}

} // namespace

namespace {

// Where a reader takes the file's date on its header line.
Coluna DataCabecalhoDe(const std::string& leitor) {
    if (leitor == "Unibanco" || leitor == "Caixa 400" || leitor == "Banco Real") return {95, 6};
    if (leitor.rfind("Caixa 240", 0) == 0) return {144, 8};
    const cnab::TDescritor& d = cnab::Descritor(leitor);
    return {d.dataCab.pos, d.dataCab.tam};
}

} // namespace

// Every reader that reads a charge, its file with a header date that is no date (zeros, blanks,
// a day the calendar has not, letters): the file's date is the work date, and a fresh copy of the
// file read again, the same day or the next work day, posts nothing again: one DESPESASDECOBRANCA
// row and one bank debit of the charge, dated with the work date of the first reading; the
// settlement once.
TEST_F(LeitoresCnab, AFileWhoseHeaderHoldsNoDateReadAgainOnAnyDayPostsNothingAgain) {
    const size_t lidos = CadaLeitorComTarifa([&](const Leitor& l) {
        const Coluna data = DataCabecalhoDe(l.nome);
        const size_t largura = static_cast<size_t>(data.largura);
        struct Cabecalho {
            const char* nome;
            std::string texto;
            bool soConfirmacao;  // the other header dates: the confirmed entry with its charge only
        } cabecalhos[] = {{"zeros", std::string(largura, '0'), false},
                          {"brancos", std::string(largura, ' '), true},
                          {"dia inexistente", largura == 8 ? "31022025" : "310225", true},
                          {"letras", largura == 8 ? "05MAR025" : "05MA25", true}};
        for (const Cabecalho& c : cabecalhos) {
            SCOPED_TRACE(c.nome);
            for (const std::string& codigo : {l.confirma, std::string()}) {
                if (codigo.empty() && c.soConfirmacao) continue;
                SCOPED_TRACE(codigo.empty() ? "liquidação" : "ocorrência " + codigo);
                std::vector<std::string> linhas = l.inicio;
                linhas.front() = LinhaCnab(linhas.front()).Poe(static_cast<size_t>(data.pos), c.texto).str();
                const std::vector<std::string> titulo = TituloComTarifa(l, codigo);
                linhas.insert(linhas.end(), titulo.begin(), titulo.end());
                linhas.push_back(Trailer(l, linhas.size() + 1));
                auto contagens = [&] {
                    std::string r;
                    for (const char* t : {"DESPESASDECOBRANCA", "MOVIREC", "MOVIBAN", "MOVIMEN", "ENCELIQ"})
                        r += std::string(t) + " " + Um(*con, std::string("SELECT COUNT(*) FROM ") + t) + ", ";
                    auto dias = [&](const std::string& coluna, const std::string& de) {
                        return Um(*con, "SELECT LIST(DISTINCT EXTRACT(DAY FROM " + coluna + ") || '/' || EXTRACT(MONTH FROM " +
                                            coluna + ")) FROM " + de);
                    };
                    return r + "despesas " + Um(*con, "SELECT CAST(SUM(VALOR) AS NUMERIC(9, 2)) || '' FROM DESPESASDECOBRANCA") +
                           " em " + dias("DATA", "DESPESASDECOBRANCA") + ", débitos " +
                           Um(*con, "SELECT CAST(SUM(VALORMOV) AS NUMERIC(9, 2)) || '' FROM MOVIBAN WHERE DC = 'D'") + " em " +
                           dias("DATAMOV", "MOVIBAN WHERE DC = 'D'");
                };
                std::vector<std::string> lidas;
                for (const char* dia : {"05/03/2025", "05/03/2025", "06/03/2025"}) {
                    DataAtual = dia;
                    msgs->Clear();
                    chamadas.clear();
                    auto p = Corre(l.banco, linhas);  // a fresh copy of the file each time
                    ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
                    if (lidas.empty()) {
                        EXPECT_EQ(p->DataArquivoRet, "05/03/2025");
                    }
                    lidas.push_back(contagens());
                }
                DataAtual = "05/03/2025";
                EXPECT_NE(lidas[0].find("DESPESASDECOBRANCA 1, "), std::string::npos) << lidas[0];
                EXPECT_NE(lidas[0].find("despesas 2.50 em 5/3, débitos 2.50 em 5/3"), std::string::npos) << lidas[0];
                EXPECT_EQ(lidas[1], lidas[0]) << "lido de novo no mesmo dia";
                EXPECT_EQ(lidas[2], lidas[0]) << "lido de novo no dia seguinte";
                Limpa();
            }
        }
    });
    EXPECT_EQ(lidos, 26u);  // every reader but BRB's, which reads no charge
}

// ---- Decoys ---------------------------------------------------------------------------------------

namespace {

// Where a reader reads a title's our-number on the title's first line.
Coluna NossoNumeroDe(const std::string& leitor) {
    if (leitor == "Unibanco") return {127, 11};
    if (leitor == "Caixa 400") return {63, 11};
    if (leitor == "Banco Real") return {65, 7};
    if (leitor == "Caixa 240 modelo 8") return {47, 11};
    if (leitor == "Caixa 240 modelo 9") return {39, 19};
    const cnab::TDescritor& d = cnab::Descritor(leitor);
    return {d.nossoNumero.pos, d.nossoNumero.tam};
}

} // namespace

// Every layout of the return screen against the same decoys beside the line's own title: another
// customer's title whose our-number shares all but its last character with the line's, one whose
// our-number is the line's without its last character, one without an our-number, and a title of
// another branch with the same document, due date and value. A settlement line settles its own title
// once and touches no other; with its our-number field blank it settles its title only where the line
// names it by the company's key, and otherwise settles nothing and is listed as not processed. A
// confirmed entry writes its our-number into no decoy.
TEST_F(LeitoresCnab, EveryLayoutSettlesOnlyTheTitleItsLineNamesBesideDecoys) {
    Sql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000999', 'OUTRO CLIENTE', 'S')"});
    size_t lidos = 0;
    for (const Leitor& l : TodosLeitores()) {
        SCOPED_TRACE(l.nome);
        ++lidos;
        Prepara(l);
        const std::string doc = l.descrito ? "NF900" : "NF123";
        const Coluna coluna = NossoNumeroDe(l.nome);
        std::vector<std::string> titulo = l.titulo();
        std::string nosso = plat::Trim(titulo[0].substr(static_cast<size_t>(coluna.pos - 1), static_cast<size_t>(coluna.largura)));
        if (nosso.empty()) {
            nosso = std::string("1234567890123456789").substr(0, static_cast<size_t>(coluna.largura));
            titulo[0] = LinhaCnab(titulo[0]).Poe(static_cast<size_t>(coluna.pos), nosso).str();
        }
        const std::string vizinho = nosso.substr(0, nosso.size() - 1) + (nosso.back() == '9' ? '8' : char(nosso.back() + 1));
        // The decoys are stored first: a search that takes the first row it meets meets them first.
        auto titulos = [&](const std::string& proprio) {
            Sql(*con, {"DELETE FROM DOCUREC"});
            struct Guardado {
                std::string empresa, doc, cliente, nosso;
            };
            for (const Guardado& g : {Guardado{"01", "NFP", "00000999", vizinho},
                                      Guardado{"01", "NFQ", "00000999", nosso.substr(0, nosso.size() - 1)},
                                      Guardado{"01", "NFE", "00000999", ""}, Guardado{"02", doc, "00000999", ""},
                                      Guardado{"01", doc, "00000123", proprio}}) {
                plat::db::Query q(*con);
                q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO,"
                         " VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES"
                         " (:E, :D, :C, 'FT', '1', '2025-03-10', 100, 0, 0, 0, :N, '001', '1001', :B)");
                q.ParamByName("E").AsString(g.empresa);
                q.ParamByName("D").AsString(g.doc);
                q.ParamByName("C").AsString(g.cliente);
                q.ParamByName("N").AsString(g.nosso);
                q.ParamByName("B").AsString(l.banco);
                q.ExecSQL();
            }
        };
        // Every title as stored; the line's own title last, the decoys as they were stored.
        auto estado = [&] {
            return Um(*con, "SELECT LIST(CODEMPRESA || ' ' || CODDOCTO || '=' || SITUACAO || '/' || CAST(VALORPAGO AS"
                            " NUMERIC(9, 2)) || '/' || COALESCE(NOSSONUMERO, '') , '; ') FROM (SELECT * FROM DOCUREC WHERE"
                            " NOT (CODEMPRESA = '01' AND CODDOCTO = '" + doc + "') ORDER BY CODEMPRESA, CODDOCTO)");
        };
        const std::string iscas = "01 NFE=1/0.00/; 01 NFP=1/0.00/" + vizinho + "; 01 NFQ=1/0.00/" +
                                  nosso.substr(0, nosso.size() - 1) + "; 02 " + doc + "=1/0.00/";
        auto roda = [&](const std::vector<std::string>& linhasTitulo) {
            std::vector<std::string> linhas = l.inicio;
            linhas.insert(linhas.end(), linhasTitulo.begin(), linhasTitulo.end());
            linhas.push_back(Trailer(l, linhas.size() + 1));
            msgs->Clear();
            chamadas.clear();
            auto p = Corre(l.banco, linhas);
            EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
            return p;
        };
        auto proprio = [&] {
            return Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) FROM DOCUREC WHERE CODEMPRESA ="
                            " '01' AND CODDOCTO = '" + doc + "'");
        };
        // The settlement movements: how many, and of which titles.
        auto movimentos = [&] {
            return Um(*con, "SELECT COUNT(*) || ' ' || COALESCE(LIST(DISTINCT CODEMPRESA || ' ' || CODDOCTO || ' ' ||"
                            " CODCLIENTE), '') FROM MOVIREC");
        };
        {
            SCOPED_TRACE("our-number " + nosso);
            titulos(nosso);
            roda(titulo);
            EXPECT_EQ(estado(), iscas);
            EXPECT_EQ(proprio(), "2/100.00");
            EXPECT_EQ(movimentos(), "1 01 " + doc + " 00000123");
            Limpa();
        }
        {
            SCOPED_TRACE("our-number blank");
            titulos("");
            std::vector<std::string> semNosso = titulo;
            semNosso[0] = LinhaCnab(semNosso[0]).Poe(static_cast<size_t>(coluna.pos),
                                                      std::string(static_cast<size_t>(coluna.largura), ' ')).str();
            auto p = roda(semNosso);
            EXPECT_EQ(estado(), iscas);
            if (!l.descrito) {
                // The line names its title by the company's key.
                EXPECT_EQ(proprio(), "2/100.00");
                EXPECT_EQ(movimentos(), "1 01 " + doc + " 00000123");
            } else {
                EXPECT_EQ(proprio(), "1/0.00");
                EXPECT_EQ(movimentos(), "0");
                EXPECT_EQ(p->Tabelas.NaoProcessados.size(), 1u);
            }
            Limpa();
        }
        {
            // The bank's confirmation of the entry writes its our-number into the line's own title only.
            SCOPED_TRACE("entry confirmed, our-number " + nosso);
            titulos("");
            std::vector<std::string> entrada = titulo;
            const bool cnab240 = l.inicio.front().size() == 240;
            for (std::string& t : entrada) t = LinhaCnab(t).Poe(cnab240 ? 16 : 109, l.confirma).str();
            roda(entrada);
            EXPECT_EQ(estado(), iscas);
            EXPECT_EQ(movimentos(), "0");
            if (!l.descrito) {
                EXPECT_EQ(Um(*con, "SELECT NOSSONUMERO FROM DOCUREC WHERE CODEMPRESA = '01' AND CODDOCTO = '" + doc + "'"),
                          nosso);
            }
            Limpa();
        }
    }
    EXPECT_EQ(lidos, 27u);
}

// ---- Another bank's title, a padded our-number, an entry confirmation, a settled title in the way ----

namespace {

// The code of a reader's write-off by the bank ("": the reader has none).
std::string CodigoBaixa(const std::string& leitor) {
    if (leitor.rfind("Caixa 240 modelo", 0) == 0) return "25";
    if (leitor == "Unibanco" || leitor == "Caixa 400" || leitor == "Banco Real") return "";
    for (const cnab::TClasse& c : cnab::Descritor(leitor).classes)
        if (c.rotina == cnab::TRotina::Baixa && !c.condicao && c.exatos.empty() && !c.acimaDe50 && c.codigos.size() >= 2)
            return c.codigos.substr(0, 2);
    return "";
}
// A code the reader's layout defines that no routine of the run handles ("14", the change of due date,
// where the layout leaves it unhandled; otherwise the first such code up to 50).
std::string CodigoSemRotina(const std::string& leitor) {
    std::vector<std::string> tratados;
    if (leitor == "Unibanco") tratados = {"02", "03", "06", "07", "08"};
    else if (leitor == "Caixa 400") tratados = {"01", "99", "21", "22"};
    else if (leitor == "Banco Real") tratados = {"02", "03", "05", "06", "25"};
    else if (leitor.rfind("Caixa 240 modelo", 0) == 0) tratados = {"02", "03", "06", "17", "23", "25"};
    const bool descrito = tratados.empty();
    auto trata = [&](const std::string& codigo) {
        if (!descrito) return std::find(tratados.begin(), tratados.end(), codigo) != tratados.end();
        const TProcessaRetorno::TRegistroRetorno r{};
        for (cnab::TClasse c : cnab::Descritor(leitor).classes) {
            // A class under a condition might take the code: it is never the unhandled one.
            c.condicao = nullptr;
            if (c.Casa(codigo, r)) return true;
        }
        return false;
    };
    if (!trata("14")) return "14";
    for (int n = 1; n <= 50; ++n) {
        const std::string codigo = (n < 10 ? "0" : "") + std::to_string(n);
        if (!trata(codigo)) return codigo;
    }
    return "";
}
// The older readers carry the company's key of the title on their lines.
bool LinhaComChave(const std::string& leitor) {
    return leitor == "Unibanco" || leitor == "Caixa 400" || leitor == "Banco Real";
}
// The CNAB readers' settlement passes the guard of a number two open titles hold first.
bool ComGuarda(const std::string& leitor) { return !LinhaComChave(leitor) && leitor.rfind("Caixa 240", 0) != 0; }

// Every section of the run's report that holds rows, with its row count: what the clerk reads.
std::string Secoes(const TProcessaRetorno& p) {
    const TTabelasRetorno& t = p.Tabelas;
    std::string r;
    auto secao = [&](const std::string& nome, size_t n) {
        if (n) r += (r.empty() ? "" : ", ") + nome + " " + std::to_string(n);
    };
    secao("CONFIRMADOS", static_cast<size_t>(p.QtdeEntradas));
    secao("LIQUIDADOS", t.Liquidados.size());
    secao("NAO PROCESSADOS", t.NaoProcessados.size());
    for (char k = '1'; k <= '6'; ++k) {
        size_t n = 0;
        for (const auto& o : t.GravaOcorrencias) n += o.TipoOcorre == std::string(1, k);
        secao(std::string("OCORRENCIAS ") + k, n);
    }
    secao("REJEITADOS", t.Rejeitados.size());
    secao("CARTORIO", t.Cartorios.size());
    secao("PROTESTADOS", t.Protestos.size());
    secao("COBRANCA EMAIL", t.RetEmail.size());
    size_t transferidos = 0;
    for (const auto& x : t.kbmTransferidos) transferidos += x.Tipo == 1;
    secao("TRANSFERIDOS", transferidos);
    secao("NAO TRANSFERIDOS", t.kbmTransferidos.size() - transferidos);
    secao("SEM RATEIO", t.kbmSemRateio.size());
    secao("ATENCAO", t.kbmNossoNumDupl.size());
    return r;
}

// The report as printed, one text.
std::string Impresso(TProcessaRetorno& p) {
    TSaidaMemoria s;
    p.PImprimeSecoes(s);
    std::string r;
    for (const auto& l : s.Linhas) r += l + "\n";
    return r;
}

} // namespace

// The issue's table, generated: every layout of the return screen against decoys stored before the
// line's own title (another customer's title whose our-number differs in its last character, extends
// it, or is its prefix; one with no our-number; another branch's title with the same document, due
// date and value; a settled title holding the same number; in their own rows, another bank's open
// title holding it), and the line kinds: paid with the number as the bank writes it, blank, padded
// with blanks, padded with zeros; an entry confirmation; a write-off; a line whose occurrence no
// routine handles; a line naming no title. In
// every cell no decoy is touched, the own title is settled, confirmed or written off as the line
// says, the line ends in exactly one section of the report, and what the report counts is what was
// written (the settlement movements, the numbers written).
TEST_F(LeitoresCnab, EveryLayoutTakesOnlyItsOwnTitleAndTellsEachLineOnceBesideEveryDecoy) {
    Sql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000999', 'OUTRO CLIENTE', 'S')"});
    size_t lidos = 0, celulas = 0;
    for (const Leitor& l : TodosLeitores()) {
        SCOPED_TRACE(l.nome);
        ++lidos;
        Prepara(l);
        const std::string doc = l.descrito ? "NF900" : "NF123";
        const Coluna coluna = NossoNumeroDe(l.nome);
        const size_t largura = static_cast<size_t>(coluna.largura);
        const std::string numero = std::string("7800002345").substr(0, std::min<size_t>(largura - 2, 10));
        const std::string vizinho = numero.substr(0, numero.size() - 1) + (numero.back() == '9' ? '8' : char(numero.back() + 1));
        const std::string outroBanco = l.banco == "0237" ? "0341" : "0237";
        const bool chave = LinhaComChave(l.nome), guarda = ComGuarda(l.nome);
        struct Guardado {
            std::string empresa, doc, cliente, nosso, banco, situacao;
        };
        const std::vector<Guardado> iscas = {
            {"01", "NFP", "00000999", vizinho, l.banco, "1"},
            {"01", "NFX", "00000999", numero + "1", l.banco, "1"},
            {"01", "NFQ", "00000999", numero.substr(0, numero.size() - 1), l.banco, "1"},
            {"01", "NFE", "00000999", "", l.banco, "1"},
            {"02", doc, "00000999", "", l.banco, "1"},
            {"01", "NFL", "00000999", numero, l.banco, "2"},
        };
        const Guardado deOutroBanco{"01", "NFB", "00000999", numero, outroBanco, "1"};
        auto guarda_ = [&](std::vector<Guardado> titulos, const std::optional<std::string>& proprio) {
            Sql(*con, {"DELETE FROM DOCUREC"});
            if (proprio) titulos.push_back({"01", doc, "00000123", *proprio, l.banco, "1"});
            for (const Guardado& g : titulos) {
                plat::db::Query q(*con);
                q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO,"
                         " VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES"
                         " (:E, :D, :C, 'FT', :S, '2025-03-10', 100, :P, 0, 0, :N, '001', '1001', :B)");
                q.ParamByName("E").AsString(g.empresa);
                q.ParamByName("D").AsString(g.doc);
                q.ParamByName("C").AsString(g.cliente);
                q.ParamByName("S").AsString(g.situacao);
                q.ParamByName("P").AsFloat(g.situacao == "2" ? 100 : 0);
                q.ParamByName("N").AsString(g.nosso);
                q.ParamByName("B").AsString(g.banco);
                q.ExecSQL();
            }
        };
        // Every title but the line's own, as stored.
        auto iscasGuardadas = [&] {
            return Um(*con, "SELECT LIST(CODEMPRESA || ' ' || CODDOCTO || '=' || SITUACAO || '/' || CAST(VALORPAGO AS"
                            " NUMERIC(9, 2)) || '/' || COALESCE(CODBANCO, '') || '/' || COALESCE(NOSSONUMERO, ''), '; ')"
                            " FROM (SELECT * FROM DOCUREC WHERE NOT (CODEMPRESA = '01' AND CODDOCTO = '" + doc +
                            "') ORDER BY CODEMPRESA, CODDOCTO)");
        };
        auto proprio = [&] {
            return Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) || '/' || COALESCE(CODBANCO, '') ||"
                            " '/' || COALESCE(NOSSONUMERO, '') FROM DOCUREC WHERE CODEMPRESA = '01' AND CODDOCTO = '" +
                            doc + "'");
        };
        // The settlement movements, and of which titles.
        auto movimentos = [&] {
            return Um(*con, "SELECT COUNT(*) || ' ' || COALESCE(LIST(DISTINCT CODDOCTO || ' ' || TIPOMOV), '') FROM MOVIREC");
        };
        const bool cnab240 = l.inicio.front().size() == 240;
        // The reader's title lines with the code (empty: the settlement) and the our-number field as given.
        auto linhas = [&](const std::string& codigo, const std::string& campo) {
            std::vector<std::string> t = l.titulo();
            for (std::string& x : t)
                if (!codigo.empty()) x = LinhaCnab(x).Poe(cnab240 ? 16 : 109, codigo).str();
            t[0] = LinhaCnab(t[0]).Poe(static_cast<size_t>(coluna.pos), campo).str();
            return t;
        };
        auto roda = [&](const std::vector<std::string>& titulo) {
            std::vector<std::string> arquivo = l.inicio;
            arquivo.insert(arquivo.end(), titulo.begin(), titulo.end());
            arquivo.push_back(Trailer(l, arquivo.size() + 1));
            msgs->Clear();
            chamadas.clear();
            auto p = Corre(l.banco, arquivo);
            EXPECT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
            return p;
        };
        auto esquerda = [&](const std::string& n) { return n + std::string(largura - n.size(), ' '); };
        auto direita = [&](const std::string& n, char c) { return std::string(largura - n.size(), c) + n; };
        const std::string liquidado = chave ? "OCORRENCIAS 4 1" : "LIQUIDADOS 1";
        const std::string iscasOrdenadas = [&] {
            // As the database lists them: by branch, then document.
            std::vector<Guardado> v = iscas;
            std::sort(v.begin(), v.end(), [](const Guardado& a, const Guardado& b) {
                return a.empresa != b.empresa ? a.empresa < b.empresa : a.doc < b.doc;
            });
            std::string r;
            for (const Guardado& g : v)
                r += (r.empty() ? "" : "; ") + g.empresa + " " + g.doc + "=" + g.situacao + "/" +
                     (g.situacao == "2" ? "100.00" : "0.00") + "/" + g.banco + "/" + g.nosso;
            return r;
        }();
        // A settlement of the own title holding the number, its field written four ways.
        const std::pair<const char*, std::string> campos[] = {{"exact", esquerda(numero)},
                                                              {"blank", std::string(largura, ' ')},
                                                              {"padded with blanks", direita(numero, ' ')},
                                                              {"padded with zeros", direita(numero, '0')}};
        for (const auto& [nome, campo] : campos) {
            SCOPED_TRACE(std::string("paid, number ") + nome + " \"" + campo + "\"");
            ++celulas;
            guarda_(iscas, numero);
            auto p = roda(linhas("", campo));
            EXPECT_EQ(iscasGuardadas(), iscasOrdenadas);
            const bool semNumero = std::string(nome) == "blank";
            // A blank number names the title only by the company's key or the document Caixa 240 reads.
            if (semNumero && l.descrito) {
                EXPECT_EQ(proprio(), "1/0.00/" + l.banco + "/" + numero);
                EXPECT_EQ(movimentos(), "0");
                EXPECT_EQ(Secoes(*p), "NAO PROCESSADOS 1");
            } else {
                EXPECT_EQ(proprio().substr(0, 13), "2/100.00/" + l.banco);
                EXPECT_EQ(movimentos(), "1 " + doc + " 04");
                EXPECT_EQ(Secoes(*p), liquidado);
            }
            Limpa();
        }
        {
            // Another bank's open title holding the same number beside the own one.
            SCOPED_TRACE("paid, another bank's title holding the number too");
            ++celulas;
            std::vector<Guardado> titulos = iscas;
            titulos.insert(titulos.begin(), deOutroBanco);
            guarda_(titulos, numero);
            auto p = roda(linhas("", direita(numero, ' ')));
            EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CODBANCO || '/' || NOSSONUMERO FROM DOCUREC WHERE CODDOCTO = 'NFB'"),
                      "1/" + outroBanco + "/" + numero);
            if (guarda) {
                // The number held at two banks: listed for attention with both titles, neither settled.
                EXPECT_EQ(proprio(), "1/0.00/" + l.banco + "/" + numero);
                EXPECT_EQ(movimentos(), "0");
                EXPECT_EQ(Secoes(*p), "ATENCAO 1");
                const std::string impresso = Impresso(*p);
                EXPECT_NE(impresso.find("NFB"), std::string::npos) << impresso;
                EXPECT_NE(impresso.find(doc), std::string::npos) << impresso;
            } else {
                EXPECT_EQ(proprio().substr(0, 13), "2/100.00/" + l.banco);
                EXPECT_EQ(movimentos(), "1 " + doc + " 04");
                EXPECT_EQ(Secoes(*p), liquidado);
            }
            Limpa();
        }
        {
            // Only another bank's title holds the number: it is never settled. A line that names its own
            // title by the company's key or its document settles that one; otherwise nothing, listed for
            // attention naming the other bank's title.
            SCOPED_TRACE("paid, only another bank's title holds the number");
            ++celulas;
            std::vector<Guardado> titulos = iscas;
            titulos.insert(titulos.begin(), deOutroBanco);
            guarda_(titulos, "");
            auto p = roda(linhas("", esquerda(numero)));
            EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)) || '/' || NOSSONUMERO FROM"
                               " DOCUREC WHERE CODDOCTO = 'NFB'"),
                      "1/0.00/" + numero);
            if (!l.descrito) {
                EXPECT_EQ(proprio().substr(0, 13), "2/100.00/" + l.banco);
                EXPECT_EQ(Secoes(*p), liquidado);
            } else {
                EXPECT_EQ(proprio(), "1/0.00/" + l.banco + "/");
                EXPECT_EQ(movimentos(), "0");
                EXPECT_EQ(Secoes(*p), "ATENCAO 1");
                const std::string impresso = Impresso(*p);
                EXPECT_NE(impresso.find("NFB"), std::string::npos) << impresso;
            }
            Limpa();
        }
        {
            // The bank confirms the entry of the own title stored without a number, while a settled title
            // of this bank and another bank's title hold it: the number is written into the own title
            // wherever the line names it, and counted once; no decoy takes it.
            SCOPED_TRACE("entry confirmed");
            ++celulas;
            std::vector<Guardado> titulos = iscas;
            titulos.insert(titulos.begin(), deOutroBanco);
            guarda_(titulos, "");
            auto p = roda(linhas(l.confirma, esquerda(numero)));
            EXPECT_EQ(movimentos(), "0");
            EXPECT_EQ(Um(*con, "SELECT SITUACAO || '/' || NOSSONUMERO FROM DOCUREC WHERE CODDOCTO = 'NFB'"), "1/" + numero);
            if (!l.descrito) {
                EXPECT_EQ(proprio(), "1/0.00/" + l.banco + "/" + numero);
                EXPECT_EQ(Secoes(*p), "CONFIRMADOS 1");
            } else {
                EXPECT_EQ(proprio(), "1/0.00/" + l.banco + "/");
                EXPECT_EQ(Secoes(*p), "ATENCAO 1");
            }
            Limpa();
        }
        if (const std::string baixa = CodigoBaixa(l.nome); !baixa.empty()) {
            // The bank writes the own title off: only it leaves collection.
            SCOPED_TRACE("written off, code " + baixa);
            ++celulas;
            guarda_(iscas, numero);
            auto p = roda(linhas(baixa, esquerda(numero)));
            EXPECT_EQ(iscasGuardadas(), iscasOrdenadas);
            if (cnab240 && !l.descrito) {
                EXPECT_EQ(proprio(), "5/0.00/" + l.banco + "/" + numero);
                EXPECT_EQ(movimentos(), "1 " + doc + " 03");
                EXPECT_EQ(Secoes(*p), "PROTESTADOS 1");
            } else {
                EXPECT_EQ(proprio(), "1/0.00/9999/");
                EXPECT_EQ(Secoes(*p), "TRANSFERIDOS 1");
            }
            Limpa();
        }
        {
            // A line whose occurrence no routine handles: nothing touched, listed once among the titles
            // not processed, naming its occurrence.
            const std::string codigo = CodigoSemRotina(l.nome);
            SCOPED_TRACE("occurrence no routine handles, code " + codigo);
            ASSERT_FALSE(codigo.empty());
            ++celulas;
            guarda_(iscas, numero);
            std::vector<std::string> titulo = linhas(codigo, esquerda(numero));
            // The bank's charge is no part of what the line asks.
            if (l.tarifa.pos > 0)
                titulo[0] = LinhaCnab(titulo[0]).Valor(static_cast<size_t>(l.tarifa.pos), static_cast<size_t>(l.tarifa.largura), 0).str();
            auto p = roda(titulo);
            EXPECT_EQ(iscasGuardadas(), iscasOrdenadas);
            EXPECT_EQ(proprio(), "1/0.00/" + l.banco + "/" + numero);
            EXPECT_EQ(movimentos(), "0");
            EXPECT_EQ(Um(*con, "SELECT COUNT(*) FROM MOVIBAN"), "0");
            EXPECT_EQ(Secoes(*p), "NAO PROCESSADOS 1");
            const std::string motivo = "OCORRÊNCIA " + codigo + " NÃO TRATADA";
            if (!p->Tabelas.NaoProcessados.empty()) {
                EXPECT_EQ(p->Tabelas.NaoProcessados[0].Nome, motivo);
            }
            const std::string impresso = Impresso(*p);
            EXPECT_NE(impresso.find("TITULOS NAO PROCESSADOS"), std::string::npos) << impresso;
            EXPECT_NE(impresso.find(motivo), std::string::npos) << impresso;
            Limpa();
        }
        {
            // A line whose number and key name no title: nothing touched, listed once.
            SCOPED_TRACE("naming no title");
            ++celulas;
            guarda_(iscas, std::nullopt);
            auto p = roda(linhas("", esquerda("55" + numero.substr(2))));
            EXPECT_EQ(iscasGuardadas(), iscasOrdenadas);
            EXPECT_EQ(movimentos(), "0");
            EXPECT_EQ(Secoes(*p), l.nome == "Unibanco" || l.nome == "Caixa 400" ? "OCORRENCIAS 3 1" : "NAO PROCESSADOS 1");
            Limpa();
        }
    }
    EXPECT_EQ(lidos, 27u);
    EXPECT_GT(celulas, 27u * 9);
}

// Entry confirmations of titles stored without an our-number, as Unibanco, Banco Real, Caixa 400 and
// Itaú send them with the company's key: beside another bank's open title holding the number, or a
// settled title of this bank holding it, the number is written; beside an open title of this bank
// holding it, it is not (the line is listed as not processed). The report counts the titles that took
// their number, and prints that count.
TEST_F(LeitoresCnab, AnEntryConfirmationWritesItsNumberPastAnotherBanksOrASettledTitleAndIsCountedAsWritten) {
    Sql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000999', 'OUTRO CLIENTE', 'S')"});
    auto pad = [](const std::string& v, size_t n) { return v + std::string(n - v.size(), ' '); };
    size_t lidos = 0;
    for (const Leitor& l : TodosLeitores()) {
        std::function<std::string(const std::string&, const std::string&)> linha;
        if (l.nome == "Unibanco")
            linha = [&](const std::string& doc, const std::string& n) { return DetalheUnibanco("02", doc).Poe(127, pad(n, 11)).str(); };
        else if (l.nome == "Caixa 400")
            linha = [&](const std::string& doc, const std::string& n) {
                return LinhaCnab(l.titulo()[0]).Poe(38, "00000123FT" + pad(doc, 15)).Poe(63, pad(n, 11)).Poe(109, "01").str();
            };
        else if (l.nome == "Banco Real")
            linha = [&](const std::string& doc, const std::string& n) {
                return LinhaCnab(l.titulo()[0]).Poe(38, "FT00000123").Poe(49, pad(doc, 14)).Poe(65, pad(n, 7)).Poe(109, "02").str();
            };
        else if (l.nome == "FProcessaItau400")
            linha = [&](const std::string& doc, const std::string& n) {
                return LinhaCnab(l.titulo()[0]).Poe(38, "FT00000123").Poe(49, pad(doc, 14)).Poe(86, pad(n, 9)).Poe(109, "02").str();
            };
        else
            continue;
        SCOPED_TRACE(l.nome);
        ++lidos;
        Prepara(l);
        const std::string outro = l.banco == "0237" ? "0341" : "0237";
        Sql(*con, {"DELETE FROM DOCUREC"});
        // The decoys first: another bank's open title, a settled one of this bank, an open one of this bank.
        for (const auto& [doc, cliente, nosso, banco, situacao] :
             std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string>>{
                 {"NFB", "00000999", "7100001", outro, "1"},
                 {"NFL", "00000999", "7200002", l.banco, "2"},
                 {"NFC", "00000999", "7300003", l.banco, "1"},
                 {"NFA1", "00000123", "", l.banco, "1"},
                 {"NFA2", "00000123", "", l.banco, "1"},
                 {"NFA3", "00000123", "", l.banco, "1"}})
            Sql(*con, {"INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO,"
                       " VALORDOCTO, VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES"
                       " ('01', '" + doc + "', '" + cliente + "', 'FT', '" + situacao + "', '2025-03-10', 100, 0, 0, 0, '" +
                       nosso + "', '001', '1001', '" + banco + "')"});
        std::vector<std::string> arquivo = l.inicio;
        for (const auto& [doc, n] : {std::pair<std::string, std::string>{"NFA1", "7100001"}, {"NFA2", "7200002"},
                                     {"NFA3", "7300003"}})
            arquivo.push_back(linha(doc, n));
        arquivo.push_back(Trailer(l, arquivo.size() + 1));
        msgs->Clear();
        auto p = Corre(l.banco, arquivo);
        ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || '=' || SITUACAO || '/' || NOSSONUMERO, '; ') FROM (SELECT * FROM"
                           " DOCUREC ORDER BY CODDOCTO)"),
                  "NFA1=1/7100001; NFA2=1/7200002; NFA3=1/; NFB=1/7100001; NFC=1/7300003; NFL=2/7200002");
        EXPECT_EQ(p->QtdeEntradas, 2);
        ASSERT_EQ(p->Tabelas.NaoProcessados.size(), 1u);
        EXPECT_EQ(p->Tabelas.NaoProcessados[0].Nome, "NOSSO NÚMERO NÃO FOI GRAVADO NO TÍTULO");
        EXPECT_EQ(p->Tabelas.GravaOcorrencias.size(), 0u);
        TSaidaMemoria s;
        p->PImprimeSecoes(s);
        EXPECT_NE(std::find(s.Linhas.begin(), s.Linhas.end(), "CONFIRMAÇÃO DE TITULOS REGISTRADOS NO BANCO: 2"),
                  s.Linhas.end());
        Limpa();
    }
    EXPECT_EQ(lidos, 4u);
}

// Unibanco's CERET file, Caixa 400, Banco Real and Caixa 240 models 8 and 9 with a line carrying only
// the our-number (no key, no document): a settled title holding the same number, stored first, does not
// keep the open title holding it from being settled, and is left as it was.
TEST_F(LeitoresCnab, ASettledTitleHoldingTheSameNumberNeverKeepsTheOpenOneFromBeingSettled) {
    Sql(*con, {"INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000999', 'OUTRO CLIENTE', 'S')"});
    size_t lidos = 0;
    for (const Leitor& l : TodosLeitores()) {
        if (l.descrito) continue;
        SCOPED_TRACE(l.nome);
        ++lidos;
        Prepara(l);
        const Coluna coluna = NossoNumeroDe(l.nome);
        const std::string numero = std::string("7800002345").substr(0, std::min<size_t>(static_cast<size_t>(coluna.largura), 10));
        std::vector<std::string> inicio = l.inicio;
        std::vector<std::string> titulo = l.titulo();
        LinhaCnab t(titulo[0]);
        if (l.nome == "Unibanco") {
            // The CERET file: its lines carry the number alone, at 63.
            inicio[0] = CabecalhoUnibanco("CERET");
            t.Poe(38, std::string(40, ' ')).Poe(63, numero + std::string(15 - numero.size(), ' '));
        } else {
            // Caixa 400's customer columns are also the tail of its account field: its type and document go.
            if (l.nome == "Caixa 400") t.Poe(46, std::string(17, ' '));
            else if (l.nome == "Banco Real") t.Poe(38, std::string(25, ' '));
            else t.Poe(59, std::string(15, ' '));
            t.Poe(static_cast<size_t>(coluna.pos), numero + std::string(static_cast<size_t>(coluna.largura) - numero.size(), ' '));
        }
        titulo[0] = t.str();
        Sql(*con, {"DELETE FROM DOCUREC",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
                   " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES ('01', 'NFL',"
                   " '00000999', 'FT', '2', '2025-03-10', 100, 100, 0, 0, '" + numero + "', '001', '1001', '" + l.banco + "')",
                   "INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
                   " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES ('01', 'NF123',"
                   " '00000123', 'FT', '1', '2025-03-10', 100, 0, 0, 0, '" + numero + "', '001', '1001', '" + l.banco + "')"});
        std::vector<std::string> arquivo = inicio;
        arquivo.insert(arquivo.end(), titulo.begin(), titulo.end());
        arquivo.push_back(Trailer(l, arquivo.size() + 1));
        msgs->Clear();
        auto p = Corre(l.banco, arquivo);
        ASSERT_TRUE(p->Executa()) << (msgs->shown.empty() ? "" : msgs->shown.back().text);
        EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || '=' || SITUACAO || '/' || CAST(VALORPAGO AS NUMERIC(9, 2)), '; ') FROM"
                           " (SELECT * FROM DOCUREC ORDER BY CODDOCTO)"),
                  "NF123=2/100.00; NFL=2/100.00");
        EXPECT_EQ(Um(*con, "SELECT LIST(CODDOCTO || ' ' || TIPOMOV) FROM MOVIREC"), "NF123 04");
        EXPECT_EQ(Secoes(*p), l.inicio.front().size() == 240 ? "LIQUIDADOS 1" : "OCORRENCIAS 4 1");
        Limpa();
    }
    EXPECT_EQ(lidos, 5u);
}
