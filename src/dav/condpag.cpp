/*
 * Reads and writes payment terms from one table that pairs each column name with a member of
 * TCondpag, and adds up the payments made on terms and with tickets. The SELECT, INSERT and UPDATE
 * texts, the binding of parameters and the copying of a row all walk that table, so they stay in
 * step. Both lookups go through Busca, and both writes bind through Atribui and rethrow failures
 * with the operation named.
 */
#include "dav/condpag.h"

#include <variant>

#include "core/funcoes.h"
#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"

namespace {

using MembroCondpag = std::variant<std::string TCondpag::*, double TCondpag::*, int TCondpag::*, TDateTime TCondpag::*>;

// The member pointer's type chooses the accessor in Atribui and Busca, so a new column of an
// existing type needs just a member and one entry in the table. A further type added to
// MembroCondpag would fall into the last branch of both visitors, which treats it as a date, so
// both need a branch of their own for it.
struct ColunaCondpag {
    const char* nome;
    MembroCondpag membro;
};

// The table's columns in their order.
const ColunaCondpag kColunasCondpag[] = {
    {"Codprazo", &TCondpag::Codprazo},
    {"Descricao", &TCondpag::Descricao},
    {"Prazo1", &TCondpag::Prazo1},
    {"Prazo2", &TCondpag::Prazo2},
    {"Prazo3", &TCondpag::Prazo3},
    {"Prazo4", &TCondpag::Prazo4},
    {"Prazo5", &TCondpag::Prazo5},
    {"Prazo6", &TCondpag::Prazo6},
    {"Prazo7", &TCondpag::Prazo7},
    {"Percent1", &TCondpag::Percent1},
    {"Percent2", &TCondpag::Percent2},
    {"Percent3", &TCondpag::Percent3},
    {"Percent4", &TCondpag::Percent4},
    {"Percent5", &TCondpag::Percent5},
    {"Percent6", &TCondpag::Percent6},
    {"Percent7", &TCondpag::Percent7},
    {"Tipoprazo", &TCondpag::Tipoprazo},
    {"Aumentopreco1", &TCondpag::Aumentopreco1},
    {"Gerarcxatotal", &TCondpag::Gerarcxatotal},
    {"Descprivenc", &TCondpag::Descprivenc},
    {"Prazo8", &TCondpag::Prazo8},
    {"Prazo9", &TCondpag::Prazo9},
    {"Prazo10", &TCondpag::Prazo10},
    {"Prazo11", &TCondpag::Prazo11},
    {"Prazo12", &TCondpag::Prazo12},
    {"Prazo13", &TCondpag::Prazo13},
    {"Percent8", &TCondpag::Percent8},
    {"Percent9", &TCondpag::Percent9},
    {"Percent10", &TCondpag::Percent10},
    {"Percent11", &TCondpag::Percent11},
    {"Percent12", &TCondpag::Percent12},
    {"Percent13", &TCondpag::Percent13},
    {"Codforma", &TCondpag::Codforma},
    {"Carencia", &TCondpag::Carencia},
    {"Tipovenda", &TCondpag::Tipovenda},
    {"Libcredito", &TCondpag::Libcredito},
    {"Txadministracao", &TCondpag::Txadministracao},
    {"Mudaprazomedio", &TCondpag::Mudaprazomedio},
    {"Tipointegracao", &TCondpag::Tipointegracao},
    {"Diascompensacao", &TCondpag::Diascompensacao},
    {"Geralancch", &TCondpag::Geralancch},
    {"Codbanco", &TCondpag::Codbanco},
    {"Codagen", &TCondpag::Codagen},
    {"Conta", &TCondpag::Conta},
    {"Contacx", &TCondpag::Contacx},
    {"Utilizaconvenio", &TCondpag::Utilizaconvenio},
    {"Percautorizado", &TCondpag::Percautorizado},
    {"Percperda", &TCondpag::Percperda},
    {"Utilizadoem", &TCondpag::Utilizadoem},
    {"Taxarentabilidade", &TCondpag::Taxarentabilidade},
    {"Txemissaoboleto", &TCondpag::Txemissaoboleto},
    {"Vencernodia", &TCondpag::Vencernodia},
    {"Numparcelas", &TCondpag::Numparcelas},
    {"Formapgtoapenasreceber", &TCondpag::Formapgtoapenasreceber},
    {"Version", &TCondpag::Version},
    {"Cod_condpag_java", &TCondpag::Cod_condpag_java},
    {"IntervaloDiasParcelas", &TCondpag::IntervaloDiasParcelas},
    {"FormaPgtoOutros", &TCondpag::FormaPgtoOutros},
};

// The prefix is put before each name: "Condpag." gives "Condpag.Codprazo, Condpag.Descricao" and
// so on, ":" gives the parameter list and "" the bare columns. Since the order is the same in each
// case, the columns and values of the INSERT line up by position.
std::string ListaColunasCondpag(const char* prefixo) {
    std::string s;
    for (const ColunaCondpag& c : kColunasCondpag) s += (s.empty() ? std::string() : std::string(", ")) + prefixo + c.nome;
    return s;
}

void Atribui(plat::db::Query& q, const TCondpag& r) {
    for (const ColunaCondpag& c : kColunasCondpag) {
        // A column without a parameter in the statement is skipped silently. The UPDATE writes its
        // key as :CODPRAZO while the table says Codprazo, so binding the key relies on a lookup
        // that ignores case.
        plat::db::Param* p = q.FindParam(c.nome);
        if (!p) continue;
        std::visit(
            [&](auto m) {
                using M = decltype(m);
                // Dates are the remaining case and travel as text down to the millisecond, where
                // nn is the minutes and mm the month. An unset date is bound like the others,
                // since there is no branch for NULL.
                if constexpr (std::is_same_v<M, std::string TCondpag::*>) p->AsString(r.*m);
                else if constexpr (std::is_same_v<M, double TCondpag::*>) p->AsFloat(r.*m);
                else if constexpr (std::is_same_v<M, int TCondpag::*>) p->AsInteger(r.*m);
                else p->AsString(plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", r.*m));
            },
            c.membro);
    }
}

} // namespace

// The condition becomes part of the SQL text, so it must be a fixed text that names the given
// parameter; the value itself travels only as a parameter. Unlike the writes, a database failure
// leaves here without an added message.
std::unique_ptr<TCondpag> TCondpagDaoImpl::Busca(const std::string& condicao, const char* parametro,
                                                 const std::string& valor) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select " + ListaColunasCondpag("Condpag.") + " From Condpag Where " + condicao);
    q.ParamByName(parametro).AsString(valor);
    q.Open();
    // Just the first row is read, and without an ORDER BY the database decides which one that is
    // if several match.
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TCondpag>();
    for (const ColunaCondpag& c : kColunasCondpag) {
        // Fields are found by name, and the SELECT list comes from the same table, so a column
        // missing in the database already fails when the query opens.
        plat::db::Field& f = q.FieldByName(c.nome);
        std::visit(
            [&](auto m) {
                using M = decltype(m);
                if constexpr (std::is_same_v<M, std::string TCondpag::*>) (*r).*m = f.AsString();
                else if constexpr (std::is_same_v<M, double TCondpag::*>) (*r).*m = f.AsFloat();
                else if constexpr (std::is_same_v<M, int TCondpag::*>) (*r).*m = f.AsInteger();
                else (*r).*m = f.AsDateTime();
            },
            c.membro);
    }
    return r;
}

std::unique_ptr<TCondpag> TCondpagDaoImpl::buscar(const std::string& codPrazo) {
    return Busca("CODPRAZO = :CODPRAZO", "CODPRAZO", codPrazo);
}

std::unique_ptr<TCondpag> TCondpagDaoImpl::buscarPorIdWeb(const std::string& idWeb) {
    return Busca("Cod_condpag_java = :Cod_condpag_java", "Cod_condpag_java", idWeb);
}

bool TCondpagDaoImpl::inserir(const TCondpag& condpag) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Condpag (" + ListaColunasCondpag("") + ") VALUES (" + ListaColunasCondpag(":") + ")");
        Atribui(q, condpag);
        // False means that no row was reported as written; a database error arrives as an
        // exception instead.
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("inserir", "TCondpagDaoImpl", e));
    }
}

// Overwrites the whole row apart from its key, so the object should be complete, for example one
// read by buscar and then changed. Members left at their defaults are stored as "" or 0.
bool TCondpagDaoImpl::alterar(const TCondpag& condpag) {
    try {
        std::string sets;
        for (const ColunaCondpag& c : kColunasCondpag) {
            // The code identifies the row in the WHERE clause and is therefore kept out of the SET
            // list, which starts "Descricao = :Descricao, Prazo1 = :Prazo1". A term cannot be
            // given a new code this way: a changed Codprazo addresses another row, or none, and
            // then the result is false.
            if (std::string(c.nome) == "Codprazo") continue;
            sets += (sets.empty() ? "" : ", ") + std::string(c.nome) + " = :" + c.nome;
        }
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE Condpag SET " + sets + " Where CODPRAZO = :CODPRAZO");
        Atribui(q, condpag);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("atualizar", "TCondpagDaoImpl", e));
    }
}

// A missing list counts as 0. The Juros of the list is not added, since the values are summed as
// they stand.
double TPagamentoPrazo::somaParcelas(const TColParcelaPrazo* parcelas) {
    double soma = 0;
    if (parcelas)
        for (int i = 0; i < parcelas->Count(); ++i) soma += parcelas->Items(i)->Valor;
    return soma;
}

double TPagamentoPrazo::totalParcelas() const {
    try {
        return somaParcelas(Parcelas);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter total de parcelas sem juros.\r") + e.what());
    }
}

TParcelaPrazo* TPagamentoPrazo::parcela(int indice) const {
    try {
        // A missing list raises the same kind of error as a bad position, and the handler below
        // wraps it, so callers have one failure to deal with in both cases.
        if (!Parcelas) throw plat::EListError("List index out of bounds (" + plat::IntToStr(indice) + ")");
        return Parcelas->Items(indice);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao retornar parcela.\r") + e.what());
    }
}

double TPagamentoTicket::total() const {
    try {
        // The percentage applies to the full unit value, before Descontovalor is taken off, and is
        // cut per ticket, before the multiplication. With a unit value of 10, 3.33%, a discount of
        // 1 and 3 tickets, 0.333 becomes 0.33 and the total is (10 - 1 - 0.33) x 3 = 26.01.
        const double descontoPercentual = TruncaValor(2, Descontoperc / 100 * Valorunitario);
        return (Valorunitario - Descontovalor - descontoPercentual) * Quantidade;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter total de ticket´s.\r") + e.what());
    }
}
