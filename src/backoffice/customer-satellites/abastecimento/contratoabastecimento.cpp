/*
 * Reads, saves and deletes a customer's contract: one CLIENTEAUT row with its vehicles in
 * CLIENTEPLACA and its products in CLIENTEPROM and PRODUTOAUT. The read functions build a
 * statement with a condition for each filter that is not empty, bind the same filters, and leave
 * the query open, returning whether a row came. Saving writes the main row and then replaces the
 * three child tables' rows; saving and deleting both run through NaTransacao, so main and child
 * rows change together. The functions in the abastecimento namespace bring typed plates and
 * numbers into their stored or displayed form.
 */
#include "backoffice/customer-satellites/abastecimento/contratoabastecimento.h"

#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

using plat::db::Query;

std::string CodGrupoCombustivel;

namespace {

// The statement's lines with each condition after "Where" (first) or "And" (the others).
struct TMontagem {
    std::string sql;
    bool primeira = true;
    void Linha(const std::string& l) { sql += l + "\n"; }
    // The first condition added gets the opening word and later ones the joining word, whichever
    // filters are present: a plate alone gives "Where (Placa = :pPlaca)", and after a customer
    // condition the same plate gives "And (Placa = :pPlaca)".
    void Condicao(const std::string& c, const char* onde = "Where", const char* e = "And") {
        sql += std::string(primeira ? onde : e) + " " + c + "\n";
        primeira = false;
    }
};

// Leaves the query open for the caller to read; false means an empty result.
bool Abre(Query& q) {
    q.Open();
    return !q.Eof();
}

// The product tables' reads: the two joins name their tables so the conditions can too.
bool MontaProdutos(Query& q, const std::string& tabela, const std::string& codCliente, const std::string& codProd,
                   const std::string& codGrade) {
    TMontagem m;
    m.Linha("SELECT " + tabela + ".*, CLIENTE.NOME, PRODUTO.DESCRICAO FROM " + tabela);
    m.Linha("LEFT JOIN CLIENTE ON (" + tabela + ".CODCLIENTE = CLIENTE.CODCLIENTE)");
    m.Linha("LEFT JOIN PRODUTO ON(" + tabela + ".CODPROD = PRODUTO.CODPROD)");
    if (!codCliente.empty()) m.Condicao("(" + tabela + ".CODCLIENTE = :PCODCLIENTE)", "WHERE", "AND");
    if (!codProd.empty()) m.Condicao("(" + tabela + ".CODPROD = :PCODPROD)", "WHERE", "AND");
    if (!codGrade.empty()) m.Condicao("(" + tabela + ".CODGRADE = :PCODGRADE)", "WHERE", "AND");
    m.Linha("ORDER BY " + tabela + ".CODCLIENTE, " + tabela + ".CODPROD, " + tabela + ".CODGRADE");
    q.SetSQL(m.sql);
    // These tests must mirror the ones above, so that each parameter bound is one the statement
    // names.
    if (!codCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(codCliente);
    if (!codProd.empty()) q.ParamByName("PCODPROD").AsString(codProd);
    if (!codGrade.empty()) q.ParamByName("PCODGRADE").AsString(codGrade);
    return Abre(q);
}

// An unticked option is cleared, not stored as "N", so a reader of these columns should compare
// with "S".
void Sim(Query& q, const char* parametro, bool marcado) {
    if (marcado) q.ParamByName(parametro).AsString("S");
    else q.ParamByName(parametro).Clear();
}

// One transaction for a write: started here unless the caller has one, rolled back on failure.
template <class F>
void NaTransacao(plat::db::Connection& con, int id, F&& escreve) {
    // Inside a caller's transaction this neither commits nor rolls back: the exception goes up and
    // the caller decides. With its own transaction, a failing Commit is rolled back too, as it
    // sits inside the try.
    const bool iniciou = !con.InTransaction(id);
    if (iniciou) con.StartTransaction(id);
    try {
        escreve();
        if (iniciou) con.Commit(id);
    } catch (...) {
        if (iniciou) con.Rollback(id);
        throw;
    }
}

void ExcluiFilhas(plat::db::Connection& con, const std::string& codCliente) {
    // The deleted rows are not counted, since a contract may have no vehicles or products.
    for (const char* t : {"CLIENTEPLACA", "CLIENTEPROM", "PRODUTOAUT"}) {
        Query q(con);
        q.SetSQL(std::string("DELETE FROM ") + t + " WHERE CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.ExecSQL();
    }
}

} // namespace

bool FMontaSqlClienteAut(Query& q, const std::string& codCliente, const std::string& dataIni, const std::string& dataFim) {
    TMontagem m;
    m.Linha("Select ClienteAut.*, Cliente.Nome From ClienteAut    ");
    m.Linha("Left Join Cliente On (ClienteAut.CodCliente = Cliente.CodCliente)");
    // The period needs both dates; a single one is ignored. The ordering is added with the period
    // alone, after the last condition, where SQL requires it.
    const bool periodo = !dataIni.empty() && !dataFim.empty();
    if (!codCliente.empty()) m.Condicao("(ClienteAut.CodCliente = :pCodCliente)");
    if (periodo) {
        m.Condicao("(ClienteAut.DataAut Between :pDataIni And :pDataFim)");
        m.Linha("Order By ClienteAut.DataAut, ClienteAut.CodCliente");
    }
    q.SetSQL(m.sql);
    if (!codCliente.empty()) q.ParamByName("pCodCliente").AsString(codCliente);
    if (periodo) {
        q.ParamByName("pDataIni").AsDate(plat::StrToDate(dataIni));
        q.ParamByName("pDataFim").AsDate(plat::StrToDate(dataFim));
    }
    return Abre(q);
}

bool FMontaSqlClientePlaca(Query& q, const std::string& codCliente, const std::string& placa) {
    TMontagem m;
    m.Linha("Select * From ClientePlaca           ");
    if (!codCliente.empty()) m.Condicao("(CodCliente = :pCodCliente)");
    if (!placa.empty()) m.Condicao("(Placa = :pPlaca)");
    q.SetSQL(m.sql);
    if (!codCliente.empty()) q.ParamByName("pCodCliente").AsString(codCliente);
    if (!placa.empty()) q.ParamByName("pPlaca").AsString(placa);
    return Abre(q);
}

bool FMontaSqlPrecoProm(Query& q, const std::string& codCliente, const std::string& codProd, const std::string& codGrade) {
    return MontaProdutos(q, "CLIENTEPROM", codCliente, codProd, codGrade);
}

bool FMontaSqlProdutoAut(Query& q, const std::string& codCliente, const std::string& codProd, const std::string& codGrade) {
    return MontaProdutos(q, "PRODUTOAUT", codCliente, codProd, codGrade);
}

void GravaContratoAbastecimento(plat::db::Connection& con, int idTransacao, bool inclusao,
                                const TContratoAbastecimento& c, const std::vector<TPlacaContrato>& placas,
                                const std::vector<TProdutoContrato>& precos,
                                const std::vector<TProdutoContrato>& produtos) {
    NaTransacao(con, idTransacao, [&] {
        // Columns a payment type does not name keep what they held.
        std::vector<std::string> colunas = {"DATAAUT",      "EXIGEAUT",  "IMPRIMENOTINHA", "PLACAOBRIGATORIA",
                                            "EXIGEKM",      "USACARTAFRETE", "USANOTINHAS", "USAVALE",
                                            "USACTF",       "SOMENTECHEQUE", "LIMITEVALE",  "CARENCIA",
                                            "TIPOPAGTO",    "DIASEMANAL"};
        // The list feeds both the column names and the parameters, so the bindings below must
        // repeat this test. On an update, types other than 0 leave DIAVENC and PAGTOQUINZENAL
        // untouched.
        if (c.tipoPagto == 0) {
            colunas.insert(colunas.end(), {"DIAVENC", "PAGTOQUINZENAL", "CODPRAZO"});
        } else {
            colunas.push_back("CODPRAZO");
        }
        std::string sql;
        if (inclusao) {
            sql = "INSERT INTO CLIENTEAUT (CODCLIENTE";
            for (const auto& col : colunas) sql += ", " + col;
            sql += ") VALUES (:CODCLIENTE";
            for (const auto& col : colunas) sql += ", :" + col;
            sql += ")";
        } else {
            sql = "UPDATE CLIENTEAUT SET ";
            // The comma goes before each column but the first, giving "DATAAUT = :DATAAUT,
            // EXIGEAUT = :EXIGEAUT" and so on.
            for (size_t i = 0; i < colunas.size(); ++i) sql += (i ? ", " : "") + colunas[i] + " = :" + colunas[i];
            sql += " WHERE CODCLIENTE = :CODCLIENTE";
        }
        Query q(con);
        q.SetSQL(sql);
        q.ParamByName("CODCLIENTE").AsString(c.codCliente);
        q.ParamByName("DATAAUT").AsDate(plat::StrToDate(c.dataAut));
        Sim(q, "EXIGEAUT", c.exigeAut);
        Sim(q, "IMPRIMENOTINHA", c.imprimeNotinha);
        Sim(q, "PLACAOBRIGATORIA", c.placaObrigatoria);
        Sim(q, "EXIGEKM", c.exigeKm);
        Sim(q, "USACARTAFRETE", c.usaCartaFrete);
        Sim(q, "USANOTINHAS", c.usaNotinhas);
        Sim(q, "USAVALE", c.usaVale);
        Sim(q, "USACTF", c.usaCtf);
        Sim(q, "SOMENTECHEQUE", c.somenteCheque);
        q.ParamByName("LIMITEVALE").AsFloat(c.limiteVale);
        q.ParamByName("CARENCIA").AsInteger(c.carencia);
        q.ParamByName("TIPOPAGTO").AsInteger(c.tipoPagto);
        // This column is written for each payment type, so changing from type 2 to another resets
        // the old day to 0.
        q.ParamByName("DIASEMANAL").AsInteger(c.tipoPagto == 2 ? c.diaSemanal : 0);
        if (c.tipoPagto == 0) {
            q.ParamByName("DIAVENC").AsInteger(c.diaVenc);
            Sim(q, "PAGTOQUINZENAL", c.pagtoQuinzenal);
        }
        // CODPRAZO is in the list for each type, but only type 1 fills it; saving with another
        // type clears an earlier code.
        if (c.tipoPagto == 1) q.ParamByName("CODPRAZO").AsString(c.codPrazo);
        else q.ParamByName("CODPRAZO").Clear();
        const int linhas = q.ExecSQL();
        // A contract another station deleted is not brought back as vehicles and products alone.
        if (!inclusao) plat::db::ExigeRegistro(linhas, false, "CLIENTEAUT", "CODCLIENTE = " + c.codCliente);

        // The lists passed in are the whole new state: with plates A and B stored, saving B and C
        // deletes both old rows and inserts B and C. The deletion must precede the inserts.
        ExcluiFilhas(con, c.codCliente);
        Query p(con);
        p.SetSQL("INSERT INTO CLIENTEPLACA (CODCLIENTE, PLACA, VEICULO) VALUES (:CODCLIENTE, :PLACA, :VEICULO)");
        for (const auto& pl : placas) {
            // A line without a plate is skipped even when it names a vehicle.
            if (plat::Trim(pl.placa).empty()) continue;
            p.ParamByName("CODCLIENTE").AsString(c.codCliente);
            p.ParamByName("PLACA").AsString(pl.placa);
            p.ParamByName("VEICULO").AsString(pl.veiculo);
            p.ExecSQL();
        }
        Query pr(con);
        // The grade is fixed at '0000', so reading these rows back with another codGrade as filter
        // finds none of them.
        pr.SetSQL("INSERT INTO CLIENTEPROM (CODCLIENTE, CODPROD, CODGRADE, PRECOPROM, QUANTMAX, VALORMAX) "
                  "VALUES (:CODCLIENTE, :CODPROD, '0000', :PRECOPROM, :QUANTMAX, :VALORMAX)");
        for (const auto& pp : precos) {
            if (plat::Trim(pp.codProd).empty()) continue;
            pr.ParamByName("CODCLIENTE").AsString(c.codCliente);
            pr.ParamByName("CODPROD").AsString(pp.codProd);
            pr.ParamByName("PRECOPROM").AsFloat(pp.preco);
            pr.ParamByName("QUANTMAX").AsFloat(pp.quantMax);
            pr.ParamByName("VALORMAX").AsFloat(pp.valorMax);
            pr.ExecSQL();
        }
        Query pa(con);
        // PRODUTOAUT takes the limits alone; the preco of these items is not stored.
        pa.SetSQL("INSERT INTO PRODUTOAUT (CODCLIENTE, CODPROD, CODGRADE, QUANTMAX, VALORMAX) "
                  "VALUES (:CODCLIENTE, :CODPROD, '0000', :QUANTMAX, :VALORMAX)");
        for (const auto& pp : produtos) {
            if (plat::Trim(pp.codProd).empty()) continue;
            pa.ParamByName("CODCLIENTE").AsString(c.codCliente);
            pa.ParamByName("CODPROD").AsString(pp.codProd);
            pa.ParamByName("QUANTMAX").AsFloat(pp.quantMax);
            pa.ParamByName("VALORMAX").AsFloat(pp.valorMax);
            pa.ExecSQL();
        }
    });
}

void ExcluiContratoAbastecimento(plat::db::Connection& con, int idTransacao, const std::string& codCliente) {
    NaTransacao(con, idTransacao, [&] {
        Query q(con);
        q.SetSQL("DELETE FROM CLIENTEAUT WHERE CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        // Checked before the child rows are touched. If this throws, NaTransacao undoes the
        // deletion when the transaction is its own.
        plat::db::ExigeRegistro(q.ExecSQL(), true, "CLIENTEAUT", "CODCLIENTE = " + codCliente);
        ExcluiFilhas(con, codCliente);
    });
}

namespace abastecimento {

// The length depends on the hyphen: 8 characters with it, 7 without. So "abc1234" becomes
// "ABC-1234", and "abc-1234" is just put in capitals. placa changes only on success and mensagem
// only on failure.
bool FormataPlaca(std::string& placa, std::string& mensagem) {
    const std::string t = plat::Trim(placa);
    if (t.empty()) {
        mensagem = "A placa não pode ficar em branco!";
        return false;
    }
    if (t.find('-') != std::string::npos) {
        if (t.size() != 8) {
            mensagem = "Placa inválida!";
            return false;
        }
        placa = plat::UpperCase(t);
        return true;
    }
    if (t.size() != 7) {
        mensagem = "Placa inválida!";
        return false;
    }
    placa = plat::UpperCase(t.substr(0, 3) + "-" + t.substr(3));
    return true;
}

// Text that is not a number is left as typed and gives false. Otherwise it is rewritten with three
// decimals: 2.5 becomes 2.500 where the separator is a point.
bool FormataNumero3(std::string& texto) {
    double v = 0;
    if (!plat::TryStrToFloat(plat::Trim(texto), v)) return false;
    texto = plat::FormatFloat("0.000", v);
    return true;
}

} // namespace abastecimento
