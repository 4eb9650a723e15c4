#pragma once
// Register A2 of the PAF-ECF rules: the total received per company, day, document type and
// payment kind (ECF_REGISTROA2), each row guarded by a mirror row holding the MD5 of its content
// (ESPELHOECF_REGISTROA2). Every write of a register row is followed by the write of its mirror
// on the same connection, inside whatever transaction the caller has open: nothing here commits
// or rolls back.
#include <memory>
#include <string>
#include <vector>

#include "pos-records/finance/tipoformapagamento.h"
#include "platform/datetime/datetime.h"

namespace plat::db {
class Connection;
}

class TEcf_registroa2 {
public:
    int Id = 0;                 // given by the database on insert
    std::string Codempresa;
    TDateTime Data;             // stored and compared as a date
    std::string Codtipodocto;
    int Tipopagamento = 0;      // the payment kind's ordinal, 0 to 10
    std::string Descricao;
    double Valor = 0;
};

class TEspelhoecf_registroa2 {
public:
    int Id = 0;       // the Id of the register row it guards
    std::string Md5;  // 32 upper-case hexadecimal digits
};

class TEspelhoecf_registroa2Dao {
public:
    explicit TEspelhoecf_registroa2Dao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // Nothing when no row has that id.
    std::unique_ptr<TEspelhoecf_registroa2> buscarPorId(int id);
    bool inserir(const TEspelhoecf_registroa2& espelho);
    bool alterar(const TEspelhoecf_registroa2& espelho);
    bool excluir(int id);

private:
    plat::db::Connection& conexao_;
};

class TEcf_registroa2Dao {
public:
    explicit TEcf_registroa2Dao(plat::db::Connection& conexao) : conexao_(conexao) {}

    std::unique_ptr<TEcf_registroa2> buscarPorId(int id);
    // The first row of the logical key; nothing when none.
    std::unique_ptr<TEcf_registroa2> buscarPorChave(const std::string& codEmpresa, const std::string& codTipoDocto,
                                                    TTipoFormaPagamento tipoPagamento, TDateTime data);
    // Inserts without id, reads the row back by its key to learn the id the database gave it
    // (the record takes it) and writes the mirror of the row as read back.
    bool inserir(TEcf_registroa2& registro);
    bool alterar(const TEcf_registroa2& registro);
    bool excluir(const TEcf_registroa2& registro);

    // The MD5 of the row's six labelled lines (see linhasMD5), 32 upper-case hexadecimal digits.
    std::string gerarMD5(const TEcf_registroa2& registro);
    // The lines hashed, each without its CR LF: the date in the process's short date format and
    // the value with "0.00" and the process's decimal separator, as the mirror was always written.
    static std::vector<std::string> linhasMD5(const TEcf_registroa2& registro);
    // Deletes the mirror row (apagar), or writes the row's MD5 into it, creating it when missing.
    void gravarEspelho(const TEcf_registroa2& registro, bool apagar);

private:
    plat::db::Connection& conexao_;
};
