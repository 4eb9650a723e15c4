#pragma once
// The data side of the customer credit record ("Ficha Cadastral"), without a window: reading a
// record by CPF/CNPJ, code or name, the duplicate probes, the customer import, and the save that
// numbers a new customer, writes the CLIENTE row, the FICHACADASTRAL row and the customer update
// in one transaction of the connection (transaction 1), rolled back on any failure.
//
// A record travels as a TLinhaTabela: upper-case column names of FICHACADASTRAL and their values
// (dates as date values, amounts as numbers, the rest as texts).
#include <string>
#include <utility>
#include <vector>

#include "backoffice/customers/rotinascadastro.h"

namespace plat {
class RowSet;
}
namespace plat::db {
class Connection;
}

// The switches the screen reads once when it is built.
struct TParametrosFicha {
    std::string bloqCgcInvCli;    // PARACAD.BLOQCGCINVCLI: "S" refuses a blank or invalid document during OK
    std::string mascaraTelefone;  // PARACAD.MASCARATELEFONE
    std::string codClienteEmp;    // PARACAD.CODCLIENTEEMP: "S" numbers within the logged branch's company
    std::string bloqueiaCpfCgc;   // PARAFAT.BLOQUEIACPFCGC: "0" refuses a CPF/CNPJ used on another record
};

// What a save did.
struct TGravacaoFicha {
    std::string codCliente;
    int codFicha = 0;
    bool clienteCriado = false;
    // An altered record whose customer row no longer exists ("Cliente não encontrado."): the
    // record itself was saved.
    bool clienteNaoEncontrado = false;
};

class TFichaCadastralDados {
public:
    explicit TFichaCadastralDados(plat::db::Connection& conexao);
    plat::db::Connection& Conexao() const { return con_; }

    TParametrosFicha LeParametros();

    // The registry's probe: a record for the CPF/CNPJ when one is given, else for the code.
    bool ExisteFicha(const std::string& cgccpf, const std::string& codCliente);
    // The record by CPF/CNPJ when one is given, else by customer code; empty when none.
    TLinhaTabela LeFicha(const std::string& cgccpf, const std::string& codCliente);
    // The record of a customer code (the code search); empty when none.
    TLinhaTabela LeFichaPorCodigo(const std::string& codCliente);
    // Every record whose name starts with the text (all of them for an empty text), into the grid's
    // rows. The text is a bound prefix ("%" and "_" typed are plain characters), compared
    // upper-cased whatever case another writer stored the names in.
    void PesquisaPorNome(const std::string& texto, plat::RowSet& linhas);
    // Its statement with a text (the parameter :NOME), served by the index of the upper-cased names.
    static std::string SqlPesquisaPorNome();

    // Another customer's record holds the CPF/CNPJ (or the joint debtor's CPF).
    bool CpfEmOutraFicha(const std::string& cgccpf, const std::string& codCliente);
    bool CpfDevedorEmOutraFicha(const std::string& cpfDev, const std::string& codCliente);
    // A customer with the code and the CPF/CNPJ (each only when given); false when both are blank.
    bool FExisteCliente(const std::string& codCliente, const std::string& cgccpf);
    // The CLIENTE row of the CPF/CNPJ with the record's three expedition dates; empty when none.
    TLinhaTabela ClienteParaImportar(const std::string& cgccpf);

    std::vector<std::string> Estados();
    bool EstadoExiste(const std::string& uf);
    // Code and name of the cities of the state, by name.
    std::vector<std::pair<std::string, std::string>> Cidades(const std::string& uf);

    // OK: in mode "I" the customer's code (found by CPF/CNPJ, else numbered and created, unless
    // the CPF/CNPJ check already found the customer) and a new CODFICHA drawn inside the
    // transaction; the record inserted ("I") or updated ("A", by CODFICHA); in mode "A" the
    // customer row updated from the record. One transaction; any failure rolls all of it back and
    // is raised again.
    TGravacaoFicha Grava(TLinhaTabela ficha, const std::string& modo, bool clienteEncontrado,
                         const std::string& cpfCnpjAnterior, const std::string& codClienteEmp);
    // Deletes the record (by CODFICHA, or by customer code for a record without one).
    void Exclui(const TLinhaTabela& ficha);

    // The printout's row: the record joined with the customer and the two city names; empty
    // when the code and the CPF/CNPJ text find no record.
    TLinhaTabela DadosImpressao(const std::string& codCliente, const std::string& cgccpfTexto);

private:
    plat::db::Connection& con_;
    std::string FCadastraCliente(TLinhaTabela& ficha, const std::string& codClienteEmp, bool& criado);
    bool SubmeteAlterCliente(const TLinhaTabela& ficha, const std::string& cpfCnpjAnterior);
    std::vector<std::string> ColunasDe(const std::string& tabela);
    TLinhaTabela LeLinha(const std::string& sql, const std::vector<std::pair<std::string, std::string>>& parametros);
};

// The record copied into the customer row (held open for insert or edit): the person type from
// the CPF/CNPJ's length; the personal data and address when the row's CGCCPF equals the record's
// previous CPF/CNPJ; in an inclusion the billing and delivery addresses too. A mobile of 8 digits
// goes whole into CELULAR, one of 10 or more splits into a two-digit PREFIXCELULAR and the rest;
// other lengths leave both alone.
void PPegaDadosFicha(TLinhaTabela& cliente, const TLinhaTabela& ficha, const std::string& cpfCnpjAnterior,
                     bool inclusao);
// "d/m/yyyy" (one or two digits for day and month) as the eight digits ddmmyyyy.
std::string FretornaData(const std::string& texto);
// The area code of a stored mobile prefix: the whole of a 2-character prefix, characters 2-3 of a
// 3-character one, 3-4 of a 4-character one; empty otherwise.
std::string AreaDoPrefixoCelular(const std::string& prefixo);
