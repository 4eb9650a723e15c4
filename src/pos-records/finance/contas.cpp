/*
 * Loads a bank account and then the bank, agency and branch records it owns, all on one
 * connection. The account row is copied out and its query closed before the other DAOs run their
 * own reads.
 */
#include "pos-records/finance/contas.h"

#include "platform/db/db.h"
#include "platform/text/text.h"

std::unique_ptr<TContas> TContasDao::buscar(const std::string& codigoBanco, const std::string& codigoAgencia,
                                            const std::string& conta) {
    plat::db::Query query(conexao_);
    query.SetSQL("SELECT Codbanco, Codagen, Conta, Limite_esp, Codmoeda, Contaredu, Codempresa, EnviaMovimentoReg1601 "
                 "FROM Contas WHERE CODBANCO = :CODBANCO And CODAGEN = :CODAGEN And CONTA = :CONTA");
    query.ParamByName("CODBANCO").AsString(codigoBanco);
    query.ParamByName("CODAGEN").AsString(codigoAgencia);
    query.ParamByName("CONTA").AsString(conta);
    query.Open();
    if (query.Eof()) return nullptr;

    auto contas = std::make_unique<TContas>();
    // These three codes are copied into locals because they are needed after the query closes.
    // Trimming removes padding that could spoil the look-ups and the "ZZ" test; Conta is kept as
    // stored.
    const std::string banco = plat::Trim(query.FieldByName("CODBANCO").AsString());
    const std::string agencia = plat::Trim(query.FieldByName("CODAGEN").AsString());
    const std::string empresa = plat::Trim(query.FieldByName("CODEMPRESA").AsString());
    contas->Conta = query.FieldByName("CONTA").AsString();
    contas->Limite_esp = query.FieldByName("LIMITE_ESP").AsFloat();
    contas->Codmoeda = query.FieldByName("CODMOEDA").AsString();
    contas->Contaredu = query.FieldByName("CONTAREDU").AsInteger();
    // The row's value replaces the record's default of 1.
    contas->EnviaMovimentoReg1601 = query.FieldByName("ENVIAMOVIMENTOREG1601").AsInteger();
    query.Close();

    contas->Bancos = TBancosDao(conexao_).buscar(banco);
    contas->Agencia = TAgenciaDao(conexao_).buscar(banco, agencia);
    // A stored "zz " is trimmed and upper-cased to "ZZ", so it takes this path, and only
    // Codempresa is filled in.
    if (plat::UpperCase(empresa) == "ZZ") {
        contas->Filiais = std::make_unique<TFiliais>();
        contas->Filiais->Codempresa = "ZZ";
    } else {
        contas->Filiais = TFiliaisDao(conexao_).buscar(empresa);
    }
    return contas;
}
