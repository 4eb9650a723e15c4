// Registers received from the web edition: payment terms, sellers, agreements, card
// administrators with their plans, users with their cashier row and menu rights, and branches.
// Each row is found by its web id and updated, or inserted under the next free local code.
#include <memory>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/web_comum.h"
#include "general/funcoesmirvano.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

std::string Agora() { return web::TextoVersao(plat::Now()); }

// The greatest code of the column read as an integer, plus 1, zero-padded.
std::string ProximoCodigo(plat::db::Query& q, const std::string& tabela, const std::string& coluna, int largura) {
    // Table and column become part of the SQL text, so pass only fixed names. A greatest code of
    // "041" with width 3 gives "042"; an empty table reads as 0 and gives "001". The code is not
    // reserved: it counts as taken only once its row is inserted. Any result open on q is
    // replaced.
    q.SetSQL("SELECT MAX(" + coluna + ") AS MAIOR FROM " + tabela);
    q.Open();
    const int maior = plat::StrToIntDef(plat::Trim(consultas::Texto(q, "MAIOR")), 0);
    q.Close();
    return TFuncoesMirvano().IntToStrZero(maior + 1, largura);
}

// The first value of a one-parameter lookup, empty when no row answers.
std::string Primeiro(plat::db::Query& q, const std::string& sql, const std::string& parametro,
                     const std::string& valor) {
    // Closes the query before returning, so callers can use the same one for the write that
    // follows. A null first column gives the same empty text as no row, which is why callers test
    // for empty to learn whether a row exists.
    q.SetSQL(sql);
    q.ParamByName(parametro).AsString(valor);
    q.Open();
    const std::string r = q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    q.Close();
    return r;
}

// Names must match exactly. Any other text, such as "NAO_UTILIZA" or an empty one, gives 0.
int RedeTef(const std::string& bandeira) {
    if (bandeira == "GERENCIADOR_DIAL_VISANET_AMEX_REDECARD") return 1;
    if (bandeira == "GERENCIADOR_DISC_TECBAN_BANRISUL") return 2;
    if (bandeira == "HIPERTEF_HIPERCARD") return 3;
    return 0;
}

// One menu entry that GravaUsuario grants: opcao is the key kept in OPCAOMENU and extenso the
// description stored beside it.
struct OpcaoMenu {
    const char* opcao;
    const char* extenso;
};
const OpcaoMenu kOpcoesEcf[] = {{"CADPAR", "Cadastros ->Parâmetros do ECF"},
                                {"USUARIO", "Cadastros ->Usuários"},
                                {"CADOPER", "Cadastros ->Operadores"},
                                {"CDFILI", "Cadastros ->Filiais"},
                                {"ATUALIZA", "Utilitários ->Atualiza Base de Dados"},
                                {"SAIR", "Utilitários ->Sair"}};

// Everything that is not one of the three names above, an empty regime included, falls to "R".
std::string Regime(const std::string& regime) {
    if (regime == "SIMPLES_NACIONAL" || regime == "SIMPLES_NACIONAL_ESRB") return "S";
    if (regime == "LUCRO_PRESUMIDO") return "P";
    return "R";
}

} // namespace

// The web code finds the row and the local code CODPRAZO stays as it was on an update. False
// reports a failed write only; errors in the lookup or in numbering reach the caller as
// exceptions.
bool TDmFireBird::GravaCondicaoPagamento(const dadosCondPagJavaImportacaoECF& CondPag) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    const bool existe = !Primeiro(*q, "SELECT CODPRAZO FROM CONDPAG WHERE COD_CONDPAG_JAVA = :PCodJava", "PCodJava",
                                  CondPag.codCondPag)
                             .empty();
    std::vector<web::Coluna> colunas{web::Texto("DESCRICAO", web::Esquerda(CondPag.descCondPag, 20)),
                                     web::Inteiro("NUMPARCELAS", CondPag.qtdeParcelas),
                                     web::Texto("VERSION", Agora())};
    // The local code is added only for an insert. Sending it on an update would renumber a term
    // that is already in use.
    if (!existe) colunas.push_back(web::Texto("CODPRAZO", ProximoCodigo(*q, "CONDPAG", "CODPRAZO", 3)));
    try {
        web::GravaLinha(*q, "CONDPAG", colunas, {web::Texto("COD_CONDPAG_JAVA", CondPag.codCondPag)}, existe);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Works as GravaCondicaoPagamento does, with COD_VENDEDOR_JAVA as the key and a 4-digit local code
// given once, on insert.
bool TDmFireBird::GravaVendedor(const dadosVendedorJavaSincronizacaoECF& Vendedor) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    const bool existe = !Primeiro(*q, "SELECT CODVENDEDOR FROM VENDEND WHERE COD_VENDEDOR_JAVA = :PCodJava",
                                  "PCodJava", Vendedor.codVend)
                             .empty();
    std::vector<web::Coluna> colunas{web::Texto("NOME", web::Esquerda(Vendedor.nome, 40)),
                                     web::Texto("ATIVO", Vendedor.ativo), web::Texto("VERSION", Agora())};
    if (!existe) colunas.push_back(web::Texto("CODVENDEDOR", ProximoCodigo(*q, "VENDEND", "CODVENDEDOR", 4)));
    try {
        web::GravaLinha(*q, "VENDEND", colunas, {web::Texto("COD_VENDEDOR_JAVA", Vendedor.codVend)}, existe);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns the local customer code for the agreement's CNPJ, registering the customer first when
// there is none. The result is still empty if the lookup after registration finds nothing.
std::string TDmFireBird::ClienteDoConvenio(const dadosConvenioJavaImportacaoECF& Convenio) {
    std::string codCliente;
    BuscaClientePorCpf(Convenio.cnpj, codCliente);
    bool existe = false;
    if (!codCliente.empty()) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // A code from the CPF lookup counts only if CLIENTE really has that row; otherwise the
        // customer is registered from the agreement's data.
        existe = !Primeiro(*q, "SELECT CODCLIENTE FROM CLIENTE WHERE CODCLIENTE = :PCodCliente", "PCodCliente",
                           codCliente)
                      .empty();
    }
    if (existe) return codCliente;
    dadosClienteJavaImportacaoECF cliente;
    cliente.cnpj = Convenio.cnpj;
    cliente.nome = Convenio.nome;
    cliente.codigo = Convenio.codPessoa;
    // An agreement without a version passes an empty text on, and an id that is not a number
    // becomes 0 on the next line.
    cliente.version = Convenio.version ? plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", *Convenio.version) : std::string();
    cliente.id = plat::StrToInt64Def(plat::Trim(Convenio.idConvenioCartao), 0);
    GravaCliente(cliente, false);
    // GravaCliente's outcome is not used here; the local code is learnt by repeating the lookup by
    // CNPJ.
    BuscaClientePorCpf(Convenio.cnpj, codCliente);
    return codCliente;
}

// Stores an agreement as one CARTCON row, a table it shares with the card plans of
// GravaAdministradoraCartao. The rows differ in TIPO_JAVA: "2" here and "1" there.
bool TDmFireBird::GravaConvenio(const dadosConvenioJavaImportacaoECF& Convenio, bool TipoConvenio) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    const bool existe = !Primeiro(*q, "SELECT CODIGO FROM CARTCON WHERE COD_CONV_JAVA = :PCodJava", "PCodJava",
                                  Convenio.idConvenioCartao)
                             .empty();
    // Has to come before the row is built, because CODCLIENTE needs a customer that may only now
    // be registered.
    const std::string codCliente = ClienteDoConvenio(Convenio);
    // TipoConvenio forces TIPO to "2" and ignores the type received. DESATIVADO is the reverse of
    // ativo: "S" becomes "N", and anything else, even an empty text, marks the agreement as
    // disabled.
    std::vector<web::Coluna> colunas{web::Texto("NOME", web::Esquerda(Convenio.nome, 40)),
                                     web::Texto("TIPO", TipoConvenio ? std::string("2") : Convenio.tipo),
                                     web::Texto("CODCLIENTE", codCliente),
                                     web::Inteiro("BANDEIRA", 0),
                                     web::Inteiro("DIAVENCIMENTO", Convenio.diaVencimento),
                                     web::Texto("DESATIVADO", Convenio.ativo == "S" ? "N" : "S"),
                                     web::Texto("TIPO_JAVA", "2"),
                                     web::Texto("VERSION", Agora())};
    if (!existe) colunas.push_back(web::Texto("CODIGO", ProximoCodigo(*q, "CARTCON", "CODIGO", 4)));
    try {
        web::GravaLinha(*q, "CARTCON", colunas, {web::Texto("COD_CONV_JAVA", Convenio.idConvenioCartao)}, existe);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes one CARTCON row for each plan entry that belongs to this branch, so an administrator with
// three plans here takes three rows. They share COD_CONV_JAVA and are told apart by
// COD_CONV_PLANO_JAVA.
bool TDmFireBird::GravaAdministradoraCartao(const dadosAdmCartaoJavaImportacaoECF& Administradora) {
    std::unique_ptr<TFilial> filial = BuscaFilial();
    // Without a local branch the id is 0, and then only entries that carry id 0 are taken.
    const std::int64_t filialAtual = filial ? filial->IdFilialJava : 0;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Tells only that the administrator has some row already. Whether a given plan has one is
    // looked up again inside the loop.
    const bool encontrada = !Primeiro(*q, "SELECT CODIGO FROM CARTCON WHERE COD_CONV_JAVA = :PCodJava", "PCodJava",
                                      Administradora.idConvenioCartao)
                                 .empty();
    const std::string codCliente = ClienteDoConvenio(Administradora);
    // No plan list means no rows to write and counts as success; the customer has been looked up
    // or registered by then.
    if (!Administradora.planosFinanc) return true;
    int proximo = 0;
    // For a new administrator the first free code is read once and counted on in memory: starting
    // at 12, its plans take "0012", "0013" and so on.
    if (!encontrada) proximo = plat::StrToIntDef(ProximoCodigo(*q, "CARTCON", "CODIGO", 4), 1);
    for (const auto& plano : Administradora.planosFinanc->planos) {
        if (!plano || !plano->dadosFiliais) continue;
        for (const auto& entrada : plano->dadosFiliais->filiais) {
            // Entries of other branches are passed over, so this till holds only the plans of its
            // own branch.
            if (!entrada || entrada->idFilialJava != filialAtual) continue;
            // Built anew for each entry, because an insert adds its key columns to the list. A
            // missing version is stored as the text of date 0.
            std::vector<web::Coluna> colunas{
                web::Texto("NOME", plano->nome),
                web::Texto("TIPO", Administradora.bandeira == "NAO_UTILIZA" ? std::string("2") : Administradora.tipo),
                web::Texto("CODCLIENTE", codCliente),
                web::Inteiro("BANDEIRA", RedeTef(Administradora.bandeira)),
                web::Inteiro("DIAVENCIMENTO", 0),
                web::Texto("DESATIVADO", Administradora.ativo == "S" ? "N" : "S"),
                web::Texto("COD_FILIAL_JAVA", entrada->codigo),
                web::Inteiro("ID_FILIAL_JAVA", web::Id32(entrada->idFilialJava)),
                web::Texto("TIPO_JAVA", "1"),
                web::Texto("VERSION", web::TextoVersao(Administradora.version.value_or(plat::TDateTime(0))))};
            try {
                std::string codigo;
                if (encontrada) {
                    // The plan is searched by its web id, narrowed to the branch only when the
                    // branch id is above 0. The condition appears twice, for the text and for the
                    // parameter, and both must agree or the parameter would not match the
                    // statement.
                    std::string sql = "SELECT CODIGO FROM CARTCON WHERE COD_CONV_PLANO_JAVA = :PPlano";
                    if (entrada->idFilialJava > 0) sql += " AND ID_FILIAL_JAVA = :ID_FILIAL_JAVA ";
                    q->SetSQL(sql);
                    q->ParamByName("PPlano").AsString(plano->idPlano);
                    if (entrada->idFilialJava > 0)
                        q->ParamByName("ID_FILIAL_JAVA").AsInteger(web::Id32(entrada->idFilialJava));
                    q->Open();
                    if (!q->Eof()) codigo = consultas::Texto(*q, "CODIGO");
                    q->Close();
                }
                const bool existe = !codigo.empty();
                if (!existe) {
                    // A new plan of a known administrator asks the table for the next code each
                    // time, after the previous plan's row has been written.
                    if (encontrada)
                        codigo = ProximoCodigo(*q, "CARTCON", "CODIGO", 4);
                    else
                        codigo = TFuncoesMirvano().IntToStrZero(proximo++, 4);
                    // The web keys go in with the insert only. An update is addressed by the local
                    // CODIGO and leaves them as they are.
                    colunas.push_back(web::Texto("COD_CONV_JAVA", Administradora.idConvenioCartao));
                    colunas.push_back(web::Texto("COD_CONV_PLANO_JAVA", plano->idPlano));
                }
                web::GravaLinha(*q, "CARTCON", colunas, {web::Texto("CODIGO", codigo)}, existe);
            } catch (const std::exception&) {
                // The first failure ends the whole routine. Rows written for earlier plans are not
                // undone here.
                return false;
            }
        }
    }
    return true;
}

// Writes the user in three steps: login in CADUSUA, cashier in CADOPER, menu rights in ACESSOS. A
// failure in the first two returns false and skips the rest, while an error in the menu rights
// reaches the caller as an exception.
bool TDmFireBird::GravaUsuario(const dadosUsuarioJavaSincronizacaoECF& Usuario) {
    TFuncoesMirvano f;
    // The stored form other programs of the family check the password against.
    const std::string senha = f.CriptografaCodigos(Usuario.senha, 8);
    // The cut name is both what CADOPER stores and what the cashier is searched by. Searching by
    // the full name would miss any name over 30 characters and insert a new cashier at each
    // synchronisation.
    const std::string nomeOperador = web::Esquerda(Usuario.nome, 30);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        const bool existe = !Primeiro(*q, "SELECT USUARIO FROM CADUSUA WHERE USUARIO = :PUsuario", "PUsuario",
                                      Usuario.usuario)
                                 .empty();
        // ATIVO is the reverse of bloqueado: only "S" blocks, so an empty value leaves the user
        // active. A blank seller code is stored as empty without a lookup; otherwise the web id is
        // translated to the local code.
        web::GravaLinha(*q, "CADUSUA",
                        {web::Texto("SENHA", senha), web::Texto("NOME", Usuario.nome),
                         web::Texto("ATIVO", Usuario.bloqueado == "S" ? "N" : "S"),
                         web::Real("PERCDESCMAX", Usuario.percentualMaxDesconto),
                         web::Texto("GERENTE", Usuario.gerente),
                         web::Texto("CODVENDEDOR", plat::Trim(Usuario.codVend).empty()
                                                       ? std::string()
                                                       : BuscaCodVendedorPorIdJava(Usuario.codVend)),
                         web::Inteiro("IDUSUARIOJAVA", web::Id32(Usuario.idUsuarioJava)),
                         web::Texto("VERSION", web::TextoVersao(plat::Now()))},
                        {web::Texto("USUARIO", Usuario.usuario)}, existe);
    } catch (const std::exception&) {
        return false;
    }
    try {
        // Cashiers are matched by name and not by login, so two users with the same first 30
        // characters share one cashier row.
        std::string codOper =
            Primeiro(*q, "SELECT CODOPER FROM CADOPER WHERE NOME = :PNome", "PNome", nomeOperador);
        const bool existe = !codOper.empty();
        // A cashier already there keeps its number, written with 5 digits: "12" becomes "00012". A
        // new one gets the next free number.
        codOper = existe ? f.IntToStrZero(plat::StrToIntDef(plat::Trim(codOper), 0), 5)
                         : ProximoCodigo(*q, "CADOPER", "CODOPER", 5);
        // Some rights do not come from the web: X reading, memory reading and PESQSTATUSNFCE are
        // given the same value for every user. The password is the same stored form that went to
        // CADUSUA.
        std::vector<web::Coluna> colunas{web::Texto("NOME", nomeOperador),
                                         web::Texto("SENHA", senha),
                                         web::Texto("SANGRIA", Usuario.sangriaSuprimento),
                                         web::Texto("CANCELAITEM", Usuario.cancelaItem),
                                         web::Texto("CANCELAVENDA", Usuario.cancelaVenda),
                                         web::Texto("LEITURAX", "S"),
                                         web::Texto("LEITURAZ", Usuario.reducaoZ),
                                         web::Texto("LEITURAMEMORIA", "S"),
                                         web::Texto("ABERTURAGAVETA", Usuario.aberturaGaveta),
                                         web::Texto("CANCELAATUAL", Usuario.cancelaCupomAtual),
                                         web::Inteiro("PESQSTATUSNFCE", 1),
                                         web::Inteiro("HISTORICOCLIENTE", Usuario.acessoHistoriocoCliente),
                                         web::Texto("LIQUIDADOCUREC", Usuario.liquidacaoDoc)};
        // The login is tied to the cashier when the row is created; later updates do not change
        // it.
        if (!existe) colunas.push_back(web::Texto("USUARIO", Usuario.usuario));
        web::GravaLinha(*q, "CADOPER", colunas, {web::Texto("CODOPER", codOper)}, existe);
    } catch (const std::exception&) {
        return false;
    }
    // Every user received gets all entries of kOpcoesEcf at level "1", and entries already present
    // are set back to it. Rights outside this list are not touched.
    for (const OpcaoMenu& opcao : kOpcoesEcf) {
        q->SetSQL("SELECT 1 AS TEM FROM ACESSOS WHERE USUARIO = :PUsuario AND SISTEMAC = 'ECF' AND OPCAOMENU = :POpcao");
        q->ParamByName("PUsuario").AsString(Usuario.usuario);
        q->ParamByName("POpcao").AsString(opcao.opcao);
        q->Open();
        const bool existe = !q->Eof() && consultas::Inteiro(*q, "TEM") == 1;
        // Closed before the write, which reuses the same query; the answer is already in existe.
        q->Close();
        web::GravaLinha(*q, "ACESSOS", {web::Texto("NIVELACESS", "1"), web::Texto("EXTENSO", opcao.extenso)},
                        {web::Texto("USUARIO", Usuario.usuario), web::Texto("SISTEMAC", "ECF"),
                         web::Texto("OPCAOMENU", opcao.opcao)},
                        existe);
    }
    return true;
}

// Empties both tables except for one fixed login in CADUSUA; ACESSOS keeps its rows. With CADOPER
// empty, the next cashier GravaUsuario inserts is numbered "00001" again.
void TDmFireBird::ExcluiUsuariosOperadores() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("DELETE FROM CADUSUA WHERE USUARIO <> 'QUBEX'");
    q->ExecSQL();
    q->SetSQL("DELETE FROM CADOPER");
    q->ExecSQL();
}

// Updates or inserts one branch, adding its city when needed. There is no try here, so database
// errors go to the caller.
void TDmFireBird::GravaFilial(const dadosFilialJavaImportacaoECF& Filial) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The placeholder row of a new installation takes the first branch received.
    q->SetSQL("SELECT CODEMPRESA FROM FILIAIS WHERE IDFILIALJAVA = :PIdFilialJava AND NOT EXISTS (SELECT 1 FROM "
              "FILIAIS F WHERE UPPER(TRIM(F.NOMEEMPRESA)) = 'MATRIZ_INICIAL_JAVA' AND UPPER(TRIM(F.RAZAOSOCIAL)) = "
              "'MATRIZ_INICIAL_JAVA') UNION ALL SELECT CODEMPRESA FROM FILIAIS WHERE UPPER(TRIM(NOMEEMPRESA)) = "
              "'MATRIZ_INICIAL_JAVA' AND UPPER(TRIM(RAZAOSOCIAL)) = 'MATRIZ_INICIAL_JAVA'");
    // While the placeholder row exists, the first half of the union gives nothing and the second
    // gives the placeholder, whatever id is bound. Writing the real names over it below ends that
    // state, and later branches are matched by this id.
    q->ParamByName("PIdFilialJava").AsString(std::to_string(Filial.idFilialJava));
    q->Open();
    std::string codEmpresa = q->Eof() ? std::string() : consultas::Texto(*q, "CODEMPRESA");
    q->Close();
    std::string codCidade;
    const std::string ibge = plat::Trim(Filial.codIBGE);
    // The city is resolved only when IBGE code, name and state are all filled in. Otherwise
    // codCidade stays empty and is passed on that way to the branch row, on updates too.
    if (!ibge.empty() && !plat::Trim(Filial.cidade).empty() && !plat::Trim(Filial.uf).empty()) {
        codCidade = Primeiro(*q, "SELECT CODCIDADE FROM CIDADES WHERE CODMUNICIPIO = :PCodMunicipio", "PCodMunicipio",
                             ibge);
        if (codCidade.empty()) {
            // A municipality not yet known is inserted under a new 5-digit code before the branch
            // row that refers to it.
            codCidade = ProximoCodigo(*q, "CIDADES", "CODCIDADE", 5);
            web::GravaLinha(*q, "CIDADES",
                            {web::Texto("CIDADE", Filial.cidade), web::Texto("ESTADO", web::Esquerda(Filial.uf, 2)),
                             web::Texto("CODMUNICIPIO", ibge)},
                            {web::Texto("CODCIDADE", codCidade)}, false);
        }
    }
    // Puts a hyphen before the last three characters: "01310100" becomes "01310-100". It expects
    // the digits alone, and a text of three characters or fewer is kept as it is.
    const std::string cep = Filial.cep.size() > 3 ? Filial.cep.substr(0, Filial.cep.size() - 3) + "-" +
                                                        Filial.cep.substr(Filial.cep.size() - 3)
                                                  : Filial.cep;
    const bool existe = !codEmpresa.empty();
    // Only a branch without a row gets a new 2-digit company code; the placeholder and known
    // branches keep theirs, so data stored under that code still belongs to them.
    if (!existe) codEmpresa = ProximoCodigo(*q, "FILIAIS", "CODEMPRESA", 2);
    // CODEMPRESA is the key of the write, not the web id, because the placeholder row does not
    // carry this branch's id until now. CGC and CGCU1 receive the same document number.
    web::GravaLinha(*q, "FILIAIS",
                    {web::Texto("FILIALATIVA", Filial.ativa), web::Texto("BAIRRO", Filial.bairro),
                     web::Texto("CEP", cep), web::Texto("CIDADE", Filial.cidade),
                     web::Texto("CODCNAE", web::Esquerda(Filial.cnae, 7)), web::Texto("CODCIDADE", codCidade),
                     web::Texto("COD_FILIAL_JAVA", Filial.codigo), web::Texto("SIGLA", Filial.codigoFilial),
                     web::Texto("COMPLEMENTO", Filial.complemento), web::Texto("CGC", Filial.cpfCnpj),
                     web::Texto("EMAIL", Filial.email), web::Texto("INSCEST", Filial.inscricaoEstadual),
                     web::Texto("INSCMUNICIPAL", Filial.inscricaoMunicipal),
                     web::Texto("ENDERECO", Filial.logradouro), web::Texto("RAZAOSOCIAL", Filial.nome),
                     web::Texto("NOMEEMPRESA", Filial.nomeFantasia), web::Texto("NUMERO", Filial.nro),
                     web::Texto("REGIMETRIBUTARIO", Regime(Filial.regimeTributario)),
                     web::Texto("TELEFONE", Filial.telefone), web::Texto("ESTADO", web::Esquerda(Filial.uf, 2)),
                     web::Texto("VERSION", web::TextoVersao(plat::Now())),
                     // A text column: the whole web id fits, so the branch matches at full width.
                     web::Texto("IDFILIALJAVA", std::to_string(Filial.idFilialJava)),
                     web::Texto("CGCU1", Filial.cpfCnpj)},
                    {web::Texto("CODEMPRESA", codEmpresa)}, existe);
}
