/*
 * Reads fiscal printers and daily reductions into lists of records. Both readers work alike: run
 * the query, answer null if it gives no row, otherwise copy each row into a new record that the
 * list adopts. Printers are read whole, while reductions are narrowed by an SQL clause from the
 * caller, which instrucao joins to a fixed column list.
 */
#include "statutory/pdvfisc.h"

#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"

using plat::db::Query;
using dbacesso::LeTexto;

std::unique_ptr<TColPdvfisc> TPdvfiscDao::buscarTodos() {
    Query q(conexao_);
    q.SetSQL("Select *     From Pdvfisc ");
    q.Open();
    // Null stands for no rows, so a caller must test the pointer before asking for Count(); a list
    // that is returned holds at least one record.
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColPdvfisc>();
    for (; !q.Eof(); q.Next()) {
        auto r = std::make_unique<TPdvfisc>();
        // Fields are fetched by column name, so the column order behind "Select *" does not
        // matter, but each name read here must exist in the table.
        r->Maquina = LeTexto(q, "MAQUINA");
        r->Numserie = LeTexto(q, "NUMSERIE");
        r->Codempresa = LeTexto(q, "CODEMPRESA");
        r->Geraintegracao = LeTexto(q, "GERAINTEGRACAO");
        r->Numeroordemecf = LeTexto(q, "NUMEROORDEMECF");
        r->Marca = LeTexto(q, "MARCA");
        r->Modelo = LeTexto(q, "MODELO");
        r->Codigonacional = LeTexto(q, "CODIGONACIONAL");
        r->Tipoecf = LeTexto(q, "TIPOECF");
        r->Versaosb = LeTexto(q, "VERSAOSB");
        r->Datainstalacaosb = LeTexto(q, "DATAINSTALACAOSB");
        r->Horainstalacaosb = LeTexto(q, "HORAINSTALACAOSB");
        r->Mfadicional = LeTexto(q, "MFADICIONAL");
        r->Numeromaquina = LeTexto(q, "NUMEROMAQUINA");
        r->Espelhoempresaecf = LeTexto(q, "ESPELHOEMPRESAECF");
        r->Numseriedescriptografado = LeTexto(q, "NUMSERIEDESCRIPTOGRAFADO");
        r->Numeroregistrosefaz = LeTexto(q, "NUMEROREGISTROSEFAZ");
        // Adopt, not Add: the list must own the record, since r is the only owner and Add would
        // leave a dangling pointer after this pass.
        lista->Adopt(std::move(r));
    }
    return lista;
}

std::string TReducoeszDao::instrucao(const std::string& condicao) {
    static const char* const kColunas =
        "Select Reducoesz.Codempresa, Reducoesz.Maquina, Reducoesz.Numserie, Reducoesz.Datamovimento, "
        "Reducoesz.Crz, Reducoesz.Coo, Reducoesz.Cro, Reducoesz.Dataemissao, Reducoesz.Horaemissao, "
        "Reducoesz.Vendabrutadiaria, Reducoesz.Espelhoredz, Reducoesz.DescontoISSQN, Reducoesz.CodigoOperador "
        "From Reducoesz";
    // The inner trim leaves exactly one blank before the clause, and the outer one removes that
    // blank when the clause is empty. So "  WHERE Crz = '7' " ends the statement as "From
    // Reducoesz WHERE Crz = '7'", and "" ends it at "From Reducoesz", which selects the whole
    // table.
    return plat::Trim(std::string(kColunas) + " " + plat::Trim(condicao));
}

std::unique_ptr<TColReducoesz> TReducoeszDao::buscar(const std::string& condicao) {
    Query q(conexao_);
    // The clause becomes part of the SQL text, with no parameters bound, so it may also carry an
    // ORDER BY; without one the row order is up to the server.
    q.SetSQL(instrucao(condicao));
    q.Open();
    if (q.Eof()) return nullptr;
    auto lista = std::make_unique<TColReducoesz>();
    for (; !q.Eof(); q.Next()) {
        auto r = std::make_unique<TReducoesz>();
        r->Codempresa = LeTexto(q, "CODEMPRESA");
        r->Maquina = LeTexto(q, "MAQUINA");
        r->Numserie = LeTexto(q, "NUMSERIE");
        r->Datamovimento = dbacesso::LeDataHora(q, "DATAMOVIMENTO");
        r->Crz = LeTexto(q, "CRZ");
        r->Coo = LeTexto(q, "COO");
        r->Cro = LeTexto(q, "CRO");
        r->Dataemissao = dbacesso::LeDataHora(q, "DATAEMISSAO");
        r->Horaemissao = LeTexto(q, "HORAEMISSAO");
        r->Vendabrutadiaria = dbacesso::LeReal(q, "VENDABRUTADIARIA");
        r->Espelhoredz = LeTexto(q, "ESPELHOREDZ");
        // A column read below must also be named in kColunas, so a new field needs a change in
        // both places.
        r->DescontoISSQN = dbacesso::LeInteiro(q, "DESCONTOISSQN");
        r->CodigoOperador = LeTexto(q, "CODIGOOPERADOR");
        lista->Adopt(std::move(r));
    }
    return lista;
}
