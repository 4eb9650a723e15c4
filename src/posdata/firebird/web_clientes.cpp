// Customers received from the web edition, their cities and NF-e address, and the walk-in
// customer setting. The writes belong to the caller's transaction.
#include <memory>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/web_comum.h"
#include "general/funcoesmirvano.h"
#include "bindings/sync/importapedidojava.h"

// Stores a customer received from the web edition together with the rows it depends on.
// GravaCliente resolves both cities through BuscaCidade, which inserts a missing one, finds the
// local code through BuscaCodClienteJava, and has web::GravaLinha update or insert the row; the
// NF-e address and the walk-in setting follow only once that row is written. A false answer can
// therefore come after cities were already inserted, and the city and customer lookups raise
// instead of answering false, so the caller has to handle both when it ends the transaction.
std::string TDmFireBird::BuscaCidade(const std::string& CodMunicipio, const std::string& Cidade,
                                     const std::string& Estado) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODCIDADE FROM CIDADES WHERE CODMUNICIPIO = :PCodMunicipio");
    q->ParamByName("PCodMunicipio").AsString(CodMunicipio);
    q->Open();
    if (!q->Eof()) return consultas::Texto(*q, "CODCIDADE");
    q->SetSQL("SELECT MAX(CODCIDADE) AS MAIOR FROM CIDADES");
    q->Open();
    // The next code is the highest one plus 1, padded to five digits: "00412" gives "00413", and a
    // blank or non-numeric result counts as 0 and gives "00001". The fixed width keeps text order
    // equal to number order, which MAX needs when the codes are text.
    const std::string codigo =
        TFuncoesMirvano().IntToStrZero(plat::StrToIntDef(plat::Trim(consultas::Texto(*q, "MAIOR")), 0) + 1, 5);
    q->SetSQL("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES (:PCodCidade, :PCidade, "
              ":PEstado, :PCodMunicipio)");
    q->ParamByName("PCodCidade").AsString(codigo);
    q->ParamByName("PCidade").AsString(web::Esquerda(Cidade, 30));
    q->ParamByName("PEstado").AsString(web::Esquerda(Estado, 2));
    q->ParamByName("PCodMunicipio").AsString(CodMunicipio);
    q->ExecSQL();
    return codigo;
}

std::string TDmFireBird::BuscaCodClienteJava(std::int64_t IdJava, const std::string& Codigo) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The web id is tried first, cut to 32 bits just as GravaCliente stores it; otherwise ids
        // above that range would not match.
        q->SetSQL("SELECT FIRST 1 CODCLIENTE FROM CLIENTE WHERE IDCLIENTEJAVA = :PIdClienteJava");
        q->ParamByName("PIdClienteJava").AsInteger(web::Id32(IdJava));
        q->Open();
        if (!q->Eof()) return consultas::Texto(*q, "CODCLIENTE");
        // Second attempt: the web's code may already be a local customer code. One refused for the
        // width of 8 counts as not found. A customer matched this way receives its web id when
        // GravaCliente updates it, so the first search finds it next time.
        if (!consultas::CabeNaColuna(Codigo, 8)) return std::string();
        q->SetSQL("SELECT CODCLIENTE FROM CLIENTE WHERE CODCLIENTE = :PCodCliente");
        q->ParamByName("PCodCliente").AsString(Codigo);
        q->Open();
        return q->Eof() ? std::string() : consultas::Texto(*q, "CODCLIENTE");
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar cliente:\r") + e.what());
    }
}

void TDmFireBird::GravaEnderecoNFeClienteJava(const std::string& CodCliente, const std::string& Endereco,
                                              const std::string& Numero) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // MATCHING on the customer code updates the existing row or inserts one, and an update leaves
    // the other columns of COMPCLIE as they are.
    q->SetSQL("UPDATE OR INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE) VALUES (:PCodCliente, "
              ":PEndereco, :PNumero) MATCHING (CODCLIENTE)");
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->ParamByName("PEndereco").AsString(web::Esquerda(Endereco, 60));
    q->ParamByName("PNumero").AsString(web::Esquerda(Numero, 10));
    q->ExecSQL();
}

bool TDmFireBird::GravaCliente(const dadosClienteJavaImportacaoECF& Cliente, bool ClienteAvulso) {
    const std::string codCidade = BuscaCidade(std::to_string(Cliente.codIBGE), Cliente.cidade, Cliente.uf);
    const std::string encontrado = BuscaCodClienteJava(Cliente.id, Cliente.codigo);
    const bool existe = !encontrado.empty();
    // When both addresses name the same new municipality, this call finds the row that the first
    // one inserted.
    const std::string codCidadeEnt = BuscaCidade(std::to_string(Cliente.codIBGEEnt), Cliente.cidadeEnt, Cliente.ufEnt);
    plat::TDateTime versao(0);
    try {
        versao = web::Versao(Cliente.version);
    } catch (const std::exception&) {
        return false;  // fails the row like a refused statement
    }
    // These columns are written on update as well as on insert, so local changes to them are
    // replaced and the trade name is blanked. Street and number are joined, "Rua A" and "12"
    // giving "Rua A, 12", and the postal code keeps its digits only, "01310-100" giving
    // "01310100".
    std::vector<web::Coluna> colunas{
        web::Texto("NOME", plat::AnsiUpperCase(web::Esquerda(Cliente.nome, 60))),
        web::Texto("NOMEFANTASIA", ""),
        web::Texto("ENDERECO", web::Esquerda(Cliente.logradouro, 60) + ", " + Cliente.nro),
        web::Texto("BAIRRO", web::Esquerda(Cliente.bairro, 30)),
        web::Texto("CODCIDADE", codCidade),
        web::Texto("ESTADO", web::Esquerda(Cliente.uf, 2)),
        web::Texto("CEP", web::SoDigitos(Cliente.cep)),
        web::Texto("ENDERECOENT", web::Esquerda(Cliente.logradouroEnt, 60) + ", " + Cliente.nroEnt),
        web::Texto("BAIRROENT", web::Esquerda(Cliente.bairroEnt, 30)),
        web::Texto("CODCIDADEENT", codCidadeEnt),
        web::Texto("ESTADOENT", web::Esquerda(Cliente.ufEnt, 2)),
        web::Texto("CEPENT", web::SoDigitos(Cliente.cepEnt)),
        web::Texto("FONE", web::Esquerda(Cliente.fone, 15)),
        web::Texto("EMAIL", web::Esquerda(Cliente.email, 60)),
        web::Texto("ATIVO", Cliente.ativo),
        web::Inteiro("IDCLIENTEJAVA", web::Id32(Cliente.id)),
        web::Momento("VERSION", versao),
        web::Momento("DT_VALCAD", plat::EncodeDate(2999, 12, 31))};
    // The tax number and the kind of person are set only on insert; an update keeps those already
    // registered. A filled CPF makes the customer "F"; otherwise the CNPJ is stored with "J", even
    // when it is blank too.
    if (!existe) {
        const bool fisica = !Cliente.cpf.empty();
        colunas.push_back(web::Texto("CGCCPF", web::Esquerda(fisica ? Cliente.cpf : Cliente.cnpj, 18)));
        colunas.push_back(web::Texto("PESSOA_FJ", fisica ? "F" : "J"));
    }
    // A customer already known keeps its local code, which may differ from the web's; a new one
    // takes the web's code.
    const std::string codigo = existe ? encontrado : Cliente.codigo;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        web::GravaLinha(*q, "CLIENTE", colunas, {web::Texto("CODCLIENTE", codigo)}, existe);
    } catch (const std::exception&) {
        return false;
    }
    // Outside the try block, so a failure here raises instead of answering false. It takes the
    // street without the number, which has its own column.
    GravaEnderecoNFeClienteJava(codigo, Cliente.logradouro, Cliente.nro);
    if (ClienteAvulso) ExecutaComValores("CLIENTEAV", plat::Variant(codigo), "PARAFAT", {"1=1"}, false);
    return true;
}
