/*
 * Checks a login and password against CADUSUA and loads the people whose fingerprint templates a
 * reader can be matched against. ConfereUsuarioSenha runs the statement its caller picks, decodes
 * the stored password, compares it without an early exit and wipes the plain text. The three list
 * functions differ only in their SQL and column names and share Lista, which fills the same record
 * type from users or customers. Database access goes through the connection passed in, and the two
 * global results are only defined here, not read or written.
 */
#include "backoffice/authorisation/autorizacao.h"

#include "core/sistemas.h"
#include "devices/fingerprint/senhabiometrica.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/codigos.h"
#include "records/sessao.h"

std::string CodClienteBiometria;
bool SenhaBiometricaCancelada = false;

// ConfereUsuarioSenha binds the login to parameter 0 and reads ATIVO, SENHA and GERENTE by name,
// so any statement given to it must keep that parameter and those columns.
const char* const kSqlUsuarioLiberacao =
    "SELECT USUARIO, SENHA, PERCDESCMAX, PERCDESCMAXCART, PRAZOMEDIOMAX, GERENTE, LIBERATROCA, ATIVO "
    "FROM CADUSUA WHERE USUARIO = :PUSUARIO";
const char* const kSqlUsuarioAlcada =
    "Select Usuario, Senha, PercDescMax, PercDescMaxCart, PrazoMedioMax, Gerente, LiberaTroca, "
    "       Ativo, Liberanfdevolucaocomdiferenca From CadUsua Where Usuario = :PUsuario        ";

// Walks the longer length and gathers every differing bit with OR, so the position of the first
// difference does not change the running time. "AB" against "AC" leaves 0x42 ^ 0x43 = 1, hence
// false.
bool TextosIguaisTempoConstante(const std::string& a, const std::string& b) {
    const std::size_t n = a.size() > b.size() ? a.size() : b.size();
    // A length mismatch has to count on its own: the shorter text is padded with zeros, so "A" and
    // "A" followed by a zero byte would otherwise compare equal.
    unsigned diferenca = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diferenca |= static_cast<unsigned>(x ^ y);
    }
    return diferenca == 0;
}

void ApagaSegredo(std::string& segredo) {
    // Writes through a volatile pointer may not be optimised away, as plain writes to a buffer
    // about to be cleared could be.
    volatile char* p = segredo.data();
    for (std::size_t i = 0; i < segredo.size(); ++i) p[i] = 0;
    segredo.clear();
}

// Returns the first reason that applies, so a wrong password is reported before missing manager
// rights.
TRecusaSenha ConfereUsuarioSenha(plat::db::Connection& conexao, const std::string& sqlUsuario,
                                 const std::string& usuario, const std::string& senhaDigitada, bool exigeGerente) {
    plat::db::Query q(conexao);
    q.SetSQL(sqlUsuario);
    q.Params(0).AsString(usuario);
    q.Open();
    if (q.IsEmpty()) return TRecusaSenha::NaoCadastrado;
    if (plat::Trim(q.FieldByName("ATIVO").AsString()) != "S") return TRecusaSenha::Inativo;
    std::string guardada = q.FieldByName("SENHA").AsString();
    // Declared outside the try so that the wipe below also reaches it when decoding throws.
    std::string decodificada;
    bool confere = false;
    if (!plat::Trim(guardada).empty()) {
        try {
            decodificada = plat::Trim(DecodificaTresDigitos(guardada, 8));
            std::string digitada = plat::Trim(senhaDigitada);
            // The test for an empty decoded password keeps a blank typed password from matching
            // it.
            confere = !decodificada.empty() && TextosIguaisTempoConstante(decodificada, digitada);
            ApagaSegredo(digitada);
        } catch (const std::exception&) {
            confere = false;  // a stored value that is not three-digit groups matches nothing
        }
    }
    // Both wipes come before the result is examined, so they run on a match, a mismatch and a
    // failed decode alike.
    ApagaSegredo(decodificada);
    ApagaSegredo(guardada);
    if (!confere) return TRecusaSenha::SenhaInvalida;
    if (exigeGerente && plat::Trim(q.FieldByName("GERENTE").AsString()) != "S") return TRecusaSenha::NaoGerente;
    return TRecusaSenha::Nenhuma;
}

namespace {

// Runs one people query and copies each row into a new list. No rows give an empty list, not a
// null pointer. `parametro` stays null for statements without a parameter.
std::unique_ptr<TColecaoUsuarioBiometrico> Lista(plat::db::Connection& conexao, const std::string& sql,
                                                 const char* campoUsuario, const char* campoSenha,
                                                 const std::string* parametro = nullptr) {
    auto lista = std::make_unique<TColecaoUsuarioBiometrico>();
    plat::db::Query q(conexao);
    q.SetSQL(sql);
    if (parametro) q.Params(0).AsString(*parametro);
    q.Open();
    // The fields are looked up once and read again after each Next(), so they must follow the
    // query's current row.
    plat::db::Field& usuario = q.FieldByName(campoUsuario);
    plat::db::Field& senha = q.FieldByName(campoSenha);
    plat::db::Field& d1 = q.FieldByName("DIGITAL1");
    plat::db::Field& d2 = q.FieldByName("DIGITAL2");
    plat::db::Field& d3 = q.FieldByName("DIGITAL3");
    for (; !q.Eof(); q.Next()) {
        TUsuarioBiometrico* p = lista->Add();
        p->Usuario = usuario.AsString();
        p->Senha = senha.AsString();
        p->Digitais = TDigitais{d1.AsBlobText(), d2.AsBlobText(), d3.AsBlobText()};
    }
    return lista;
}

} // namespace

std::unique_ptr<TColecaoUsuarioBiometrico> FRetornaUsuariosBiometria(plat::db::Connection& conexao, bool somenteGerente) {
    std::string sql =
        "SELECT USUARIO, SENHA, DIGITAL1, DIGITAL2, DIGITAL3 FROM CADUSUA "
        "WHERE DIGITAL1 <> \"\" AND DIGITAL2 <> \"\" AND DIGITAL3 <> \"\"";
    // The manager filter belongs to the WHERE clause, so it has to be added before ORDER BY.
    if (somenteGerente) sql += " AND UPPER(GERENTE) = \"S\"";
    sql += " ORDER BY USUARIO";
    return Lista(conexao, sql, "USUARIO", "SENHA");
}

// Customers reuse the user record: NOME goes into Usuario and CODCLIENTE into Senha. Code that
// reads a match from this list must take the customer code from Senha.
std::unique_ptr<TColecaoUsuarioBiometrico> FRetornaClientesBiometria(plat::db::Connection& conexao) {
    return Lista(conexao,
                 "SELECT CODCLIENTE, NOME, DIGITAL1, DIGITAL2, DIGITAL3 FROM CLIENTE "
                 "WHERE DIGITAL1 <> \"\" AND DIGITAL2 <> \"\" AND DIGITAL3 <> \"\" ORDER BY NOME",
                 "NOME", "CODCLIENTE");
}

std::unique_ptr<TColecaoUsuarioBiometrico> FRetornaPessoasBiometria(plat::db::Connection& conexao, int tipoCadastro,
                                                                    const std::string& codigoPessoa) {
    if (tipoCadastro == 1)
        return Lista(conexao,
                     "SELECT CODCLIENTE, NOME, DIGITAL1, DIGITAL2, DIGITAL3 FROM CLIENTE "
                     "WHERE DIGITAL1 <> \"\" AND DIGITAL2 <> \"\" AND DIGITAL3 <> \"\" ORDER BY CODCLIENTE",
                     "NOME", "CODCLIENTE");
    // Leaving out `codigoPessoa` keeps a user's own stored templates from counting as somebody
    // else's when they are enrolled again.
    return Lista(conexao,
                 "SELECT USUARIO, SENHA, DIGITAL1, DIGITAL2, DIGITAL3 FROM CADUSUA "
                 "WHERE DIGITAL1 <> \"\" AND DIGITAL2 <> \"\" AND DIGITAL3 <> \"\" AND USUARIO <> :PUSUARIO "
                 "ORDER BY USUARIO",
                 "USUARIO", "SENHA", &codigoPessoa);
}

// The return value tells a failed read from a missing setting: `modelo` is empty in both cases,
// but only a failure gives false.
bool LeModeloLeitorDigital(plat::db::Connection& conexao, std::string& modelo) {
    modelo.clear();
    try {
        plat::db::Query q(conexao);
        // Selecting * lets a table without the column still open; naming the column would make the
        // whole query fail. FindField then shows whether it exists.
        q.SetSQL("SELECT * FROM PARACAD");
        q.Open();
        plat::db::Field* f = q.FindField("MODELOLEITORDIGITAL");
        if (!f) return true;  // opened, but no reader column: no reader
        if (!q.IsEmpty()) modelo = plat::Trim(f->AsString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ChamadoPeloProgramaDeVendas() {
    // Only the session's code is trimmed and upper-cased, so kSistemaVendas itself must be in
    // upper case to match.
    return plat::UpperCase(plat::Trim(TSessao::get().getCodigoSistema())) == kSistemaVendas;
}
