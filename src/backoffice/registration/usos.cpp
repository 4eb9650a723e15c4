/*
 * Answers whether a registry code is still referenced by customers or salespeople, edits the
 * "/"-separated group list, and tells whether a user counts as a manager. The probes only read, on
 * the connection they are given, and compare the code exactly as passed.
 */
#include "backoffice/registration/usos.h"

#include <algorithm>

#include "platform/db/db.h"
#include "platform/text/text.h"

namespace cadastros {

bool FSegmentoEmUso(plat::db::Connection& conexao, const std::string& codSegmento) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 CLIENTE.CODCLIENTE\nFROM CLIENTE\nWHERE CLIENTE.CODSEGMENTO = :CODSEG");
    q.ParamByName("CODSEG").AsString(codSegmento);
    q.Open();
    return !q.Eof();
}

bool FStatusEmUso(plat::db::Connection& conexao, const std::string& codClasCli) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT FIRST 1 CLIENTE.CODCLIENTE FROM CLIENTE WHERE CLIENTE.CODCLASCLI = :CODCLASSCLI");
    q.ParamByName("CODCLASSCLI").AsString(codClasCli);
    q.Open();
    return !q.Eof();
}

// COUNT yields one row even when nothing matches, so the field is read without testing Eof.
bool PracaVinculada(plat::db::Connection& conexao, const std::string& codPraca) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT                        \nCOUNT(*) AS CONTADOR          \nFROM                          \n"
             "VENDEND                       \nWHERE                         \nVENDEND.CODPRACA = :PPRACATRAB");
    q.ParamByName("PPRACATRAB").AsString(codPraca);
    q.Open();
    return q.FieldByName("CONTADOR").AsInteger() > 0;
}

std::vector<std::string> GruposDoTexto(const std::string& texto) {
    std::vector<std::string> g;
    std::string atual;
    // The added "/" closes the last code, which would otherwise stay in atual. Blank pieces are
    // dropped: " 01/ /02" gives "01" and "02".
    for (char c : texto + "/") {
        if (c == '/') {
            const std::string t = plat::Trim(atual);
            if (!t.empty()) g.push_back(t);
            atual.clear();
        } else {
            atual += c;
        }
    }
    return g;
}

std::string TextoDosGrupos(const std::vector<std::string>& grupos) {
    std::string t;
    for (const auto& g : grupos) t += (t.empty() ? "" : "/") + g;
    return t;
}

// Order matters to the text built later: toggling "02" in 01, 02, 03 leaves 01, 03, and toggling
// it again gives 01, 03, 02.
void AlternaGrupo(std::vector<std::string>& grupos, const std::string& codigo) {
    auto it = std::find(grupos.begin(), grupos.end(), codigo);
    if (it == grupos.end()) grupos.push_back(codigo);
    else grupos.erase(it);
}

} // namespace cadastros

#include "core/inicio.h"

// Top-level users are accepted before any query, so they need no CADUSUA row. For others a missing
// row means false, and the trimmed flag must be exactly an upper-case "S".
bool UsuarioGerente(plat::db::Connection& conexao, const std::string& usuario) {
    if (EhUsuarioTopo(usuario)) return true;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT GERENTE FROM CADUSUA WHERE USUARIO = :PUSUARIO");
    q.ParamByName("PUSUARIO").AsString(usuario);
    q.Open();
    return !q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S";
}
