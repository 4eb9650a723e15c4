/*
 * Keeps what each user may do in exchanges as one row per user, with the rights stored as
 * integers. Reads share one column list and one row reader, and both they and the write adapt to
 * databases that do not have the ALTERARDATADATROCA column. The migration turns the name lists of
 * the exchange settings into such rows through the ordinary write, then empties the lists so that
 * later runs find nothing to do.
 */
#include "backoffice/exchanges/permissoes.h"

#include <set>

#include "core/campoutil.h"
#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "general/cadusuadao.h"
#include "backoffice/exchanges/trocadao.h"

namespace {

// Qualified with the table name because the listing joins CADUSUA, which has a USUARIO column too.
// USUARIO must stay second: the listing sorts by column position.
const char* const kColunas =
    "PERMISSAOUSUARIOTROCA.ID, PERMISSAOUSUARIOTROCA.USUARIO, PERMISSAOUSUARIOTROCA.SEMDOCUMENTODEORIGEM,"
    " PERMISSAOUSUARIOTROCA.TROCAPRECOPROMOCIONAL, PERMISSAOUSUARIOTROCA.ALTERARCREDITODOITEM,"
    " PERMISSAOUSUARIOTROCA.REIMPRIMIRCOMPROVANTE";

// The database is asked on each call whether the optional column exists, since naming a missing
// column would make the whole SELECT fail.
std::string Colunas(plat::db::Connection& c) {
    std::string s = kColunas;
    if (ExisteCampo(c, "PERMISSAOUSUARIOTROCA", "ALTERARDATADATROCA")) s += ", PERMISSAOUSUARIOTROCA.ALTERARDATADATROCA";
    return s;
}

void Le(plat::db::Query& q, TPermissaousuariotroca& p) {
    // A column absent from the result and a null value both read as 0, so a database without
    // ALTERARDATADATROCA gives that right as 0 instead of raising an error.
    auto inteiro = [&](const char* nome) {
        plat::db::Field* f = q.FindField(nome);
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    p.Id = inteiro("ID");
    p.Usuario = plat::Trim(q.FieldByName("USUARIO").AsString());
    p.Semdocumentodeorigem = inteiro("SEMDOCUMENTODEORIGEM");
    p.Trocaprecopromocional = inteiro("TROCAPRECOPROMOCIONAL");
    p.Alterarcreditodoitem = inteiro("ALTERARCREDITODOITEM");
    p.Reimprimircomprovante = inteiro("REIMPRIMIRCOMPROVANTE");
    p.Alterardatadatroca = inteiro("ALTERARDATADATROCA");
}

// A name is taken when the "\" after it is reached, so each name, the last included, has to be
// closed by one: "ANA\BIA\" gives ANA and BIA. Names are trimmed, blank ones skipped, and the set
// removes repeats.
std::set<std::string> Nomes(const std::string& lista) {
    std::set<std::string> nomes;
    std::string atual;
    for (char ch : lista) {
        if (ch == '\\') {
            if (!plat::Trim(atual).empty()) nomes.insert(plat::Trim(atual));
            atual.clear();
        } else {
            atual += ch;
        }
    }
    return nomes;
}

} // namespace

std::unique_ptr<TPermissaousuariotroca> TPermissaousuariotrocaDAO::buscarPorUsuario(const std::string& usuario) {
    auto p = std::make_unique<TPermissaousuariotroca>();
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT " + Colunas(conexao_) + " FROM PERMISSAOUSUARIOTROCA WHERE USUARIO = :USUARIO");
    q.ParamByName("USUARIO").AsString(usuario);
    q.Open();
    if (q.Eof()) {
        p->Usuario = usuario;
        return p;
    }
    Le(q, *p);
    return p;
}

std::unique_ptr<TColPermissoesProprias> TPermissaousuariotrocaDAO::listar(const std::string& codEmpresa) {
    plat::db::Query q(conexao_);
    // ORDER BY 2 means USUARIO, the second entry of the shared column list. The inner join leaves
    // out rights whose user is no longer in CADUSUA.
    q.SetSQL("SELECT " + Colunas(conexao_) +
             " FROM PERMISSAOUSUARIOTROCA INNER JOIN CADUSUA ON CADUSUA.USUARIO = PERMISSAOUSUARIOTROCA.USUARIO"
             " WHERE (COALESCE(CADUSUA.CODEMPRESA, '') = '' OR COALESCE(CADUSUA.CODEMPRESA, '') = :PCODEMPRESA)"
             " AND CADUSUA.ATIVO = 'S' ORDER BY 2");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColPermissoesProprias>();
    for (; !q.Eof(); q.Next()) {
        auto p = std::make_unique<TPermissaousuariotroca>();
        Le(q, *p);
        // The list takes ownership, so a record obtained from it must not be used after the list
        // is gone.
        lista->Adiciona(std::move(p));
    }
    return lista;
}

bool TPermissaousuariotrocaDAO::gravar(const TPermissaousuariotroca& p) {
    try {
        // Asked once and used three times below: column, placeholder and parameter must appear
        // together or not at all, or the statement and its bindings disagree.
        const bool comData = ExisteCampo(conexao_, "PERMISSAOUSUARIOTROCA", "ALTERARDATADATROCA");
        plat::db::Query q(conexao_);
        // MATCHING (USUARIO) makes the user name the key: an existing row of that name is updated,
        // otherwise one is inserted. The record's Id plays no part in it.
        q.SetSQL(std::string("UPDATE OR INSERT INTO PERMISSAOUSUARIOTROCA (USUARIO, SEMDOCUMENTODEORIGEM,"
                             " TROCAPRECOPROMOCIONAL, ALTERARCREDITODOITEM, REIMPRIMIRCOMPROVANTE") +
                 (comData ? ", ALTERARDATADATROCA" : "") +
                 ") VALUES (:USUARIO, :SEMDOCUMENTODEORIGEM, :TROCAPRECOPROMOCIONAL, :ALTERARCREDITODOITEM,"
                 " :REIMPRIMIRCOMPROVANTE" + (comData ? ", :ALTERARDATADATROCA" : "") + ") MATCHING (USUARIO)");
        q.ParamByName("USUARIO").AsString(p.Usuario);
        q.ParamByName("SEMDOCUMENTODEORIGEM").AsInteger(p.Semdocumentodeorigem);
        q.ParamByName("TROCAPRECOPROMOCIONAL").AsInteger(p.Trocaprecopromocional);
        q.ParamByName("ALTERARCREDITODOITEM").AsInteger(p.Alterarcreditodoitem);
        q.ParamByName("REIMPRIMIRCOMPROVANTE").AsInteger(p.Reimprimircomprovante);
        if (comData) q.ParamByName("ALTERARDATADATROCA").AsInteger(p.Alterardatadatroca);
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, dav::ErroGravacao("inserir", "TPermissaousuariotrocaDAO", e));
    }
}

bool TPermissaousuariotrocaDAO::gravarLista(const TColPermissaousuariotroca& lista) {
    // An empty list answers true. Rows written before a failure are not undone here.
    for (int i = 0; i < lista.Count(); ++i)
        if (!gravar(*lista.GetItem(i))) return false;
    return true;
}

void TPermissaousuariotrocaDAO::migrarPermissoes(const std::string& codEmpresa) {
    try {
        TParamtrocasDao paramDao(conexao_);
        auto param = paramDao.buscar();
        if (!param) return;
        // One filled list is enough to run the migration; with all three empty, as this method
        // leaves them, it ends here.
        if (param->Usuariospermissaosemdocorig.empty() && param->Usuariospermissaoprecopromo.empty() &&
            param->Usuariospermissaoaltcreditem.empty())
            return;
        const auto semDoc = Nomes(param->Usuariospermissaosemdocorig);
        const auto promo = Nomes(param->Usuariospermissaoprecopromo);
        const auto credito = Nomes(param->Usuariospermissaoaltcreditem);
        const std::vector<std::string> usuarios = TCadusuaDao(conexao_).listarUsuariosEmpresa(codEmpresa);
        for (const std::string& usuario : usuarios) {
            // A fresh record for each user, so no right carries over from the one before. The
            // rights that have no older list are written with the record's initial values, also
            // over a row that already exists.
            TPermissaousuariotroca p;
            p.Usuario = usuario;
            // The whole name must match, case included: a list holding "ANA" gives nothing to
            // "ANAB" or "ana".
            p.Semdocumentodeorigem = semDoc.count(usuario) ? 1 : 0;
            p.Trocaprecopromocional = promo.count(usuario) ? 1 : 0;
            p.Alterarcreditodoitem = credito.count(usuario) ? 1 : 0;
            gravar(p);
        }
        // Emptied only after the loop has gone through the users: an exception while writing a row
        // skips this step, so the lists are still there for another run.
        param->Usuariospermissaosemdocorig.clear();
        param->Usuariospermissaoprecopromo.clear();
        param->Usuariospermissaoaltcreditem.clear();
        paramDao.atualizar(*param);
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Não foi possível atualizar as permissões da Troca!\rMotivo: ") + e.what());
    }
}
