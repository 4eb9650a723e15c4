/*
 * Keeps the A2 totals and their MD5 mirror rows in step. Each write of a register row runs its own
 * statement first and then calls gravarEspelho, which looks the mirror up by the same Id and
 * updates, creates or deletes it. The hash comes from linhasMD5 through gerarMD5. If the mirror
 * step fails, the register statement has already run, so the caller must roll back its transaction
 * to keep the pair consistent. Errors are wrapped at each level, so the final message reads from
 * the outer operation down to the cause.
 */
#include "statutory/registroa2.h"

#include "core/manipulamd5.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "pos-records/finance/codigoscartao.h"
#include "pos-records/parameters/dbacesso.h"

using plat::db::Query;

namespace {

// These names only feed the error messages; they do not affect the SQL.
const char* const kClasseA2 = "TEcf_registroa2Dao";
const char* const kClasseEspelho = "TEspelhoecf_registroa2Dao";

// The trailing blank is needed because the callers append "Where ..." directly.
const char* const kSelectA2 =
    "Select Id, Codempresa, Data, Codtipodocto, Tipopagamento, Descricao, Valor From Ecf_registroa2 ";

// Copies the row under the cursor without moving it, so the query must be open and not at Eof. Its
// columns are those of kSelectA2.
std::unique_ptr<TEcf_registroa2> LeRegistro(Query& q) {
    auto r = std::make_unique<TEcf_registroa2>();
    r->Id = dbacesso::LeInteiro(q, "ID");
    r->Codempresa = dbacesso::LeTexto(q, "CODEMPRESA");
    r->Data = dbacesso::LeDataHora(q, "DATA");
    r->Codtipodocto = dbacesso::LeTexto(q, "CODTIPODOCTO");
    r->Tipopagamento = dbacesso::LeInteiro(q, "TIPOPAGAMENTO");
    r->Descricao = dbacesso::LeTexto(q, "DESCRICAO");
    r->Valor = dbacesso::LeReal(q, "VALOR");
    return r;
}

// Binds the six columns that the insert and the update share, so both statements must use exactly
// these parameter names. The Id is left out because the insert has no such parameter; alterar
// binds it separately.
void LigaColunas(Query& q, const TEcf_registroa2& r) {
    q.ParamByName("Codempresa").AsString(r.Codempresa);
    q.ParamByName("Data").AsDate(r.Data);
    q.ParamByName("Codtipodocto").AsString(r.Codtipodocto);
    q.ParamByName("Tipopagamento").AsInteger(r.Tipopagamento);
    q.ParamByName("Descricao").AsString(r.Descricao);
    q.ParamByName("Valor").AsFloat(r.Valor);
}

} // namespace

// ---- Mirror rows ----------------------------------------------------------------------------

std::unique_ptr<TEspelhoecf_registroa2> TEspelhoecf_registroa2Dao::buscarPorId(int id) {
    Query q(conexao_);
    q.SetSQL("Select Id, Md5 From Espelhoecf_registroa2 Where ID = :ID");
    q.ParamByName("ID").AsInteger(id);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TEspelhoecf_registroa2>();
    r->Id = dbacesso::LeInteiro(q, "ID");
    r->Md5 = dbacesso::LeTexto(q, "MD5");
    return r;
}

bool TEspelhoecf_registroa2Dao::inserir(const TEspelhoecf_registroa2& espelho) {
    try {
        Query q(conexao_);
        q.SetSQL("Insert Into Espelhoecf_registroa2 (Id, Md5) Values (:Id, :Md5)");
        // Unlike the register's, this Id is not generated: it is copied from the register row and
        // is the only link between the two.
        q.ParamByName("Id").AsInteger(espelho.Id);
        q.ParamByName("Md5").AsString(espelho.Md5);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", kClasseEspelho, e));
    }
}

bool TEspelhoecf_registroa2Dao::alterar(const TEspelhoecf_registroa2& espelho) {
    try {
        Query q(conexao_);
        q.SetSQL("Update Espelhoecf_registroa2 Set Md5 = :Md5 Where ID = :ID");
        q.ParamByName("Md5").AsString(espelho.Md5);
        q.ParamByName("ID").AsInteger(espelho.Id);
        // An update that matches no row is not an error in SQL, so true does not prove that a
        // mirror existed. gravarEspelho looks the row up first for that reason.
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", kClasseEspelho, e));
    }
}

bool TEspelhoecf_registroa2Dao::excluir(int id) {
    try {
        Query q(conexao_);
        q.SetSQL("Delete From Espelhoecf_registroa2 Where ID = :ID");
        q.ParamByName("ID").AsInteger(id);
        // Deleting an id that has no mirror also succeeds, so a register row without one can still
        // be removed.
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", kClasseEspelho, e));
    }
}

// ---- Register rows --------------------------------------------------------------------------

std::unique_ptr<TEcf_registroa2> TEcf_registroa2Dao::buscarPorId(int id) {
    Query q(conexao_);
    q.SetSQL(std::string(kSelectA2) + "Where ID = :ID");
    q.ParamByName("ID").AsInteger(id);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeRegistro(q);
}

std::unique_ptr<TEcf_registroa2> TEcf_registroa2Dao::buscarPorChave(const std::string& codEmpresa,
                                                                    const std::string& codTipoDocto,
                                                                    TTipoFormaPagamento tipoPagamento,
                                                                    TDateTime data) {
    Query q(conexao_);
    // The p prefix keeps these parameter names apart from the column names. There is no ordering,
    // so the four columns together must identify one row for the answer to be definite.
    q.SetSQL(std::string(kSelectA2) +
             "Where CodEmpresa = :pCodEmpresa And Data = :pData And TipoPagamento = :pTipoPagamento "
             "And CodTipoDocto = :pCodTipoDocto");
    q.ParamByName("pCodEmpresa").AsString(codEmpresa);
    // Bound with AsDate, just as LigaColunas writes it, so that the read-back in inserir compares
    // like with like.
    q.ParamByName("pData").AsDate(data);
    // The table holds the kind as a number, so the enum is converted with getCodigo; inserir makes
    // the opposite conversion with getTipo before calling here.
    q.ParamByName("pTipoPagamento").AsInteger(TTipoFormaPagamentoUtil::getCodigo(tipoPagamento));
    q.ParamByName("pCodTipoDocto").AsString(codTipoDocto);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeRegistro(q);
}

bool TEcf_registroa2Dao::inserir(TEcf_registroa2& registro) {
    try {
        {
            // The inner block ends the insert's Query before the row is read back on the same
            // connection.
            Query q(conexao_);
            q.SetSQL(
                "Insert Into Ecf_registroa2 (Codempresa, Data, Codtipodocto, Tipopagamento, Descricao, Valor) "
                "Values (:Codempresa, :Data, :Codtipodocto, :Tipopagamento, :Descricao, :Valor)");
            LigaColunas(q, registro);
            q.ExecSQL();
        }
        // The key must not already be in the table: the search cannot tell the new row from an
        // older one with the same company, document type, kind and date, and the Id found decides
        // which mirror is written.
        auto gravado = buscarPorChave(registro.Codempresa, registro.Codtipodocto,
                                      TTipoFormaPagamentoUtil::getTipo(registro.Tipopagamento), registro.Data);
        // Thrown inside the try, so the caller receives it as the cause within the "inserir"
        // message.
        if (!gravado) throw plat::Exception("Registro A2 gravado não encontrado pela sua chave.");
        registro.Id = gravado->Id;
        // Hashes the row as the database returned it, not as it was passed in, so any change the
        // column types made to a value is already in the MD5. Only the Id is copied back to the
        // caller's record; its other fields keep what they had.
        gravarEspelho(*gravado, false);
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", kClasseA2, e));
    }
}

bool TEcf_registroa2Dao::alterar(const TEcf_registroa2& registro) {
    try {
        {
            Query q(conexao_);
            q.SetSQL(
                "Update Ecf_registroa2 Set Codempresa = :Codempresa, Data = :Data, Codtipodocto = :Codtipodocto, "
                "Tipopagamento = :Tipopagamento, Descricao = :Descricao, Valor = :Valor Where ID = :ID");
            LigaColunas(q, registro);
            // The Id must be that of a stored row; a record fresh from its constructor has 0. All
            // six columns are overwritten, so a partly filled record would blank the rest.
            q.ParamByName("ID").AsInteger(registro.Id);
            q.ExecSQL();
        }
        // The mirror is computed from the caller's record without rereading the row, unlike in
        // inserir.
        gravarEspelho(registro, false);
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", kClasseA2, e));
    }
}

bool TEcf_registroa2Dao::excluir(const TEcf_registroa2& registro) {
    try {
        {
            Query q(conexao_);
            q.SetSQL("Delete From Ecf_registroa2 Where ID = :ID");
            q.ParamByName("ID").AsInteger(registro.Id);
            q.ExecSQL();
        }
        // Only the Id is used on this path, so the record's other fields need not be filled in.
        gravarEspelho(registro, true);
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("apagar", kClasseA2, e));
    }
}

// Labels, order and formats are part of the hash: changing any of them makes every stored MD5
// differ from a newly computed one. A Valor of 12.5 gives "VALOR:12.50", or "VALOR:12,50" where
// the decimal separator is a comma, so processes that write and check mirrors need the same
// regional settings. The Id is not among the lines, so two rows that differ only in Id have the
// same MD5.
std::vector<std::string> TEcf_registroa2Dao::linhasMD5(const TEcf_registroa2& registro) {
    return {"CODEMPRESA:" + registro.Codempresa,
            "DATA:" + plat::DateToStr(registro.Data),
            "CODTIPODOCTO:" + registro.Codtipodocto,
            "TIPOPAGAMENTO:" + plat::IntToStr(registro.Tipopagamento),
            "DESCRICAO:" + registro.Descricao,
            "VALOR:" + plat::FormatFloat("0.00", registro.Valor)};
}

std::string TEcf_registroa2Dao::gerarMD5(const TEcf_registroa2& registro) {
    try {
        return TManipulaMD5::GeraMD5(linhasMD5(registro));
    } catch (const std::exception& e) {
        // Adds its own prefix, and gravarEspelho adds another in front, so the failing stage can
        // be read from the message.
        throw plat::Exception(std::string("Erro ao calcular MD5 de registro A2 do ECF: ") + e.what());
    }
}

void TEcf_registroa2Dao::gravarEspelho(const TEcf_registroa2& registro, bool apagar) {
    try {
        TEspelhoecf_registroa2Dao espelhos(conexao_);
        // The lookup chooses between update and insert. For a register row with Id 5, a mirror
        // with Id 5 gets its Md5 replaced; if there is none, a new one is inserted with Id 5. This
        // also gives a mirror to a row that lacked one the next time it is altered.
        auto espelho = espelhos.buscarPorId(registro.Id);
        if (apagar) {
            espelhos.excluir(registro.Id);
        } else if (espelho) {
            espelho->Md5 = gerarMD5(registro);
            espelhos.alterar(*espelho);
        } else {
            TEspelhoecf_registroa2 novo;
            // The register row must already have its database Id, which is why inserir passes the
            // row it read back.
            novo.Id = registro.Id;
            novo.Md5 = gerarMD5(registro);
            espelhos.inserir(novo);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar MD5 de registro A2 do ECF: ") + e.what());
    }
}
