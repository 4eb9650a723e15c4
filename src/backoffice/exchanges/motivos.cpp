/*
 * Reads and maintains the exchange reasons through one query per call on the connection given at
 * construction. Both reads that return records fill them through the same helper, so a listing and
 * a single lookup give the same text for the same row. In the three writes a database failure
 * leaves as an exception with a reworded message, while false means that no row came back or was
 * touched.
 */
#include "backoffice/exchanges/motivos.h"

#include "dav/erros.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

namespace {
// Trailing blanks of the text are dropped, leading ones kept.
void Le(plat::db::Query& q, TTroca_motivos& m) {
    m.Idmotivo = q.FieldByName("IDMOTIVO").AsInteger();
    m.Motivo = plat::TrimRight(q.FieldByName("MOTIVO").AsString());
}
} // namespace

std::unique_ptr<TColTroca_motivos> TTroca_motivosDao::listar(const std::string& clausula) {
    plat::db::Query q(conexao_);
    // The clause is joined as raw SQL on a line of its own, so it must bring its keyword (WHERE,
    // ORDER BY); a text of only blanks adds nothing.
    q.SetSQL(" Select * From Troca_motivos " + (plat::Trim(clausula).empty() ? std::string() : "\n" + clausula));
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColTroca_motivos>();
    for (; !q.Eof(); q.Next()) Le(q, *lista->Add());
    return lista;
}

std::unique_ptr<TTroca_motivos> TTroca_motivosDao::buscar(int idMotivo) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Select * From Troca_motivos Where IDMOTIVO = :IDMOTIVO ");
    q.ParamByName("IDMOTIVO").AsInteger(idMotivo);
    q.Open();
    if (q.Eof()) return nullptr;
    auto m = std::make_unique<TTroca_motivos>();
    Le(q, *m);
    return m;
}

bool TTroca_motivosDao::inserir(TTroca_motivos& motivo) {
    try {
        // A number of 0 would overwrite or clash; the generator gives the next one.
        plat::db::Query q(conexao_);
        // The server draws the number inside the statement, so two stations inserting at once get
        // different ones, and whatever Idmotivo the record came with is ignored. RETURNING makes
        // the insert yield a row, which is why it is run with Open and not ExecSQL.
        q.SetSQL("INSERT INTO Troca_motivos (Idmotivo, Motivo) VALUES (GEN_ID(GEN_IDMOTIVOTROCA, 1), :Motivo)"
                 " RETURNING Idmotivo");
        q.ParamByName("Motivo").AsString(motivo.Motivo);
        q.Open();
        if (q.Eof()) return false;
        motivo.Idmotivo = q.Fields(0).AsInteger();
        return true;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, dav::ErroGravacao("inserir", "TTroca_motivosDao", e));
    }
}

bool TTroca_motivosDao::alterar(const TTroca_motivos& motivo) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("UPDATE Troca_motivos SET Troca_motivos.Motivo = :Motivo Where IDMOTIVO = :IDMOTIVO");
        q.ParamByName("Motivo").AsString(motivo.Motivo);
        q.ParamByName("IDMOTIVO").AsInteger(motivo.Idmotivo);
        // The count of touched rows tells an unknown id (0, false) from a change made.
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, dav::ErroGravacao("atualizar", "TTroca_motivosDao", e));
    }
}

bool TTroca_motivosDao::excluir(int idMotivo) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("Delete From Troca_motivos Where IDMOTIVO = :IDMOTIVO ");
        q.ParamByName("IDMOTIVO").AsInteger(idMotivo);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, dav::ErroGravacao("apagar", "TTroca_motivosDao", e));
    }
}

int TTroca_motivosDao::buscarIdPorMotivo(const std::string& motivo) {
    plat::db::Query q(conexao_);
    q.SetSQL(" Select Tm.Idmotivo From Troca_Motivos Tm Where Tm.Motivo = :MOTIVO");
    q.ParamByName("MOTIVO").AsString(motivo);
    q.Open();
    // Without an ORDER BY, reasons sharing the same text are told apart by nothing but the order
    // in which the database returns them; the first one wins.
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}
