// The parameter records the exchange module reads besides its own settings row.
#include "parameters/parametrosbo.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "parameters/parametros_util.h"

using paramutil::Falha;
using paramutil::Inteiro;

namespace {

// Optional columns: an installation that never had one reads its empty value.
std::string TextoOpcional(plat::db::Query& q, const char* campo) {
    // FindField gives null for a column the result lacks, which is why the readers below use
    // SELECT *: naming a missing column would make the whole statement fail. Trimming lets a
    // padded "S " compare equal to "S".
    plat::db::Field* f = q.FindField(campo);
    return f ? plat::Trim(f->AsString()) : std::string();
}

} // namespace

// Keeps one branch's row, with the branch code and a flag beside it. The flag is needed because
// null is a valid answer that should not be queried again.
TParapdv* TParametrosBO::getParapdv() {
    const std::string empresa = TSessao::getInstancia().getFilialLogada().Codempresa;
    if (!parapdvLido_ || parapdvEmpresa_ != empresa) {
        try {
            plat::db::Query q(Conexao());
            q.SetSQL("SELECT * FROM PARAPDV WHERE CODEMPRESA = :CODEMPRESA");
            q.ParamByName("CODEMPRESA").AsString(empresa);
            q.Open();
            // Comes after Open, so a statement that fails leaves the former row paired with its
            // branch. Without it, a branch that has no row would be given the row of the branch
            // before.
            parapdv_.reset();
            if (!q.Eof()) {
                parapdv_ = std::make_unique<TParapdv>();
                parapdv_->Codempresa = TextoOpcional(q, "CODEMPRESA");
                parapdv_->Truncarvalores = TextoOpcional(q, "TRUNCARVALORES");
            }
        } catch (const std::exception& e) {
            Falha("Falha ao buscar parapdv.", e);
        }
        // Reached only after a successful read, because Falha does not return. A failed call
        // therefore does not record the new branch as read, and the next one queries again.
        parapdvEmpresa_ = empresa;
        parapdvLido_ = true;
    }
    return parapdv_.get();
}

TParamentrega* TParametrosBO::getParamentrega() {
    if (!paramentregaLida_) {
        try {
            plat::db::Query q(Conexao());
            // FIRST 1 limits the result to one row, as the settings are not kept per branch; a
            // change of the session's branch does not cause a new read.
            q.SetSQL("SELECT FIRST 1 * FROM PARAMENTREGA");
            q.Open();
            if (!q.Eof()) {
                paramentrega_ = std::make_unique<TParamentrega>();
                paramentrega_->Incluiitemdetroca = TextoOpcional(q, "INCLUIITEMDETROCA");
                paramentrega_->Abateitemdetroca = TextoOpcional(q, "ABATEITEMDETROCA");
                // A missing or null column gives rule 0. The range is not checked here, so a user
                // of the value must be ready for others.
                paramentrega_->Regraqtdinformadamenortrocada = Inteiro(q, "REGRAQTDINFORMADAMENORTROCADA");
            }
        } catch (const std::exception& e) {
            Falha("Falha ao buscar paramentrega.", e);
        }
        paramentregaLida_ = true;
    }
    return paramentrega_.get();
}

// Follows getParamentrega: an empty table leaves parabanco_ null, and the flag keeps that answer
// until the instance is reset.
TParabanco* TParametrosBO::getParabanco() {
    if (!parabancoLido_) {
        try {
            plat::db::Query q(Conexao());
            q.SetSQL("SELECT FIRST 1 * FROM PARABAN");
            q.Open();
            if (!q.Eof()) {
                parabanco_ = std::make_unique<TParabanco>();
                parabanco_->BaixaChequeFactoring = Inteiro(q, "BAIXACHEQUEFACTORING");
            }
        } catch (const std::exception& e) {
            Falha("Falha ao buscar paraban.", e);
        }
        parabancoLido_ = true;
    }
    return parabanco_.get();
}
