/*
 * Publishes the properties of four record types and looks each of them up by key in its own table.
 * Every lookup runs a query on the connection of its DAO and returns null when no row matches.
 * Otherwise PreencheEntidade fills a new object from the first row, and the caller owns it.
 */
#include "records/cadastros.h"

#include "core/genericdao.h"
#include "platform/db/db.h"

MV_PUBLISHED(TBancos,
    MV_PROP(Codbanco),
    MV_PROP(Nome),
    MV_PROP(Cgc),
    MV_PROP(Endereco),
    MV_PROP(Integraboleto),
    MV_PROP(INTEGRACAO_BOLETO))

MV_PUBLISHED(TAgencia,
    MV_PROP(Banco),
    MV_PROP(Codagen),
    MV_PROP(Codcidade),
    MV_PROP(Nomeagen))

MV_PUBLISHED(TTipovenda,
    MV_PROP(Codtvenda),
    MV_PROP(Descricao),
    MV_PROP(Ativo))

MV_PUBLISHED(TTranspt,
    MV_PROP(Codtranspt),
    MV_PROP(Nome),
    MV_PROP(Cgccpf),
    MV_PROP(Inscest),
    MV_PROP(Endereco),
    MV_PROP(Cidade),
    MV_PROP(Estado))

std::unique_ptr<TBancos> TBancosDao::buscar(const std::string& codBanco) {
    plat::db::Query query(conexao_);
    query.SetSQL("SELECT * FROM BANCOS WHERE CODBANCO = :CODBANCO");
    query.ParamByName("CODBANCO").AsString(codBanco);
    query.Open();
    if (query.Eof()) return nullptr;
    auto banco = std::make_unique<TBancos>();
    PreencheEntidade(query, *banco);
    return banco;
}

// Both codes are needed, as the select identifies an agency by its bank and its own code together.
std::unique_ptr<TAgencia> TAgenciaDao::buscar(const std::string& codBanco, const std::string& codAgencia) {
    plat::db::Query query(conexao_);
    query.SetSQL("SELECT * FROM AGENCIA WHERE CODBANCO = :CODBANCO AND CODAGEN = :CODAGEN");
    query.ParamByName("CODBANCO").AsString(codBanco);
    query.ParamByName("CODAGEN").AsString(codAgencia);
    query.Open();
    if (query.Eof()) return nullptr;
    auto agencia = std::make_unique<TAgencia>();
    PreencheEntidade(query, *agencia);
    query.Close();
    // The bank is an object, filled by a second lookup; it stays null when BANCOS has no such
    // code, and the agency is still returned.
    agencia->Banco = TBancosDao(conexao_).buscar(codBanco);
    return agencia;
}

// With somenteAtivos set, an inactive type gives null, just like an unknown code, so the caller
// cannot tell the two apart.
std::unique_ptr<TTipovenda> TTipovendaDao::buscar(const std::string& codTvenda, bool somenteAtivos) {
    plat::db::Query query(conexao_);
    std::string sql = "Select * From Tipovenda Where CODTVENDA = :CODTVENDA";
    if (somenteAtivos) sql += "\r\n And Ativo = 1";
    query.SetSQL(sql);
    query.ParamByName("CODTVENDA").AsString(codTvenda);
    query.Open();
    if (query.Eof()) return nullptr;
    auto tipo = std::make_unique<TTipovenda>();
    PreencheEntidade(query, *tipo);
    return tipo;
}

std::unique_ptr<TTranspt> TTransptDao::buscar(const std::string& codTranspt) {
    plat::db::Query query(conexao_);
    query.SetSQL("SELECT * FROM TRANSPT WHERE CODTRANSPT = :CODTRANSPT");
    query.ParamByName("CODTRANSPT").AsString(codTranspt);
    query.Open();
    if (query.Eof()) return nullptr;
    auto transportadora = std::make_unique<TTranspt>();
    PreencheEntidade(query, *transportadora);
    return transportadora;
}
