/*
 * Reads, inserts and updates users through one table of columns, kColunas, so that the three
 * operations work from the same list. Each entry joins a column name to the code that copies it
 * into the record and the code that binds it to a parameter. RetornaUsuario walks the entries over
 * the row found; inserir and alterar walk them to build their SQL, then Vincula walks them again
 * to fill the parameters of the same names. The optional mark is consulted in reading alone: both
 * writing statements name every entry.
 */
#include "general/cadusuadao.h"

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"

namespace {

enum class Tipo { Texto, Blob, Real, Inteiro, Booleano, Versao };

// One column of CADUSUA. The two function pointers hold lambdas without captures, so an entry
// carries no state and works on whichever field, parameter and record it is given.
struct Coluna {
    const char* nome;
    Tipo tipo;
    bool opcional;  // read only when the database has it
    void (*ler)(plat::db::Field&, TCadusua&);
    void (*vincular)(plat::db::Param&, const TCadusua&);
};

// leitura and escrita are pasted as expressions inside the lambdas, which is why they can use f, p
// and u; those names must stay the same here and in the macros below. TXT("NOME", Nome, false)
// thus reads with u.Nome = f.AsString() and writes with p.AsString(u.Nome).
#define CU_COL(nome, tipo, membro, opcional, leitura, escrita)                                    \
    Coluna{nome, tipo, opcional, [](plat::db::Field& f, TCadusua& u) { u.membro = leitura; },    \
           [](plat::db::Param& p, const TCadusua& u) { escrita; }}
#define TXT(nome, membro, opc) CU_COL(nome, Tipo::Texto, membro, opc, f.AsString(), p.AsString(u.membro))
#define BLOB(nome, membro, opc) CU_COL(nome, Tipo::Blob, membro, opc, f.AsString(), p.AsBlobText(u.membro))
#define DBL(nome, membro, opc) CU_COL(nome, Tipo::Real, membro, opc, f.AsFloat(), p.AsFloat(u.membro))
#define INT(nome, membro, opc) CU_COL(nome, Tipo::Inteiro, membro, opc, f.AsInteger(), p.AsInteger(u.membro))
// Only 1 reads as true: a stored 0 or 2 gives false, and a later alterar writes that back as 0.
#define BOOL(nome, membro, opc) \
    CU_COL(nome, Tipo::Booleano, membro, opc, f.AsInteger() == 1, p.AsInteger(u.membro ? 1 : 0))
#define VERSAO(nome, membro, opc)                                                                \
    CU_COL(nome, Tipo::Versao, membro, opc, f.AsDateTime(), p.AsDateTime(u.membro))

// The columns in the order of the insert statement.
const Coluna kColunas[] = {
    TXT("USUARIO", Usuario, false),
    TXT("SENHA", Senha, false),
    TXT("NOME", Nome, false),
    TXT("LOTACAO", Lotacao, false),
    TXT("CARGO", Cargo, false),
    TXT("RE", Re, false),
    TXT("RAMAL", Ramal, false),
    TXT("DEPARTAMENTO", Departamento, false),
    TXT("IMPRESSORA", Impressora, false),
    TXT("ALFA", Alfa, false),
    TXT("EQUIPAMENTO", Equipamento, false),
    TXT("PODEMEXERDATA", Podemexerdata, false),
    TXT("CODVENDEDOR", Codvendedor, false),
    TXT("CODEMPRESA", Codempresa, false),
    TXT("CODCOMPRADOR", Codcomprador, false),
    TXT("AUTORIZAOC", Autorizaoc, false),
    TXT("AUTORIZASOLIC", Autorizasolic, false),
    TXT("AUTORIZADIRETA", Autorizadireta, false),
    TXT("ALTERAPRECOORC", Alteraprecoorc, false),
    DBL("PERCDESCMAX", Percdescmax, false),
    DBL("PERCDESCMAXCART", Percdescmaxcart, false),
    INT("PRAZOMEDIOMAX", Prazomediomax, false),
    TXT("GERENTE", Gerente, false),
    TXT("TIPOSPEDIDOCANCELA", Tipospedidocancela, false),
    BLOB("CODOPERCAUTORIZADOS", Codopercautorizados, false),
    TXT("USUARIOSDESCLIQ", Usuariosdescliq, false),
    TXT("LIBERATROCA", Liberatroca, false),
    TXT("AUTORIZALIMCLI", Autorizalimcli, false),
    DBL("PERCMAXDESCLIQ", Percmaxdescliq, false),
    TXT("PODEBAIXARCHEQUE", Podebaixarcheque, false),
    TXT("PODEESTORNARCHEQUE", Podeestornarcheque, false),
    TXT("PODEALTERARNUMERODOVOID", Podealterarnumerodovoid, false),
    INT("TEMPOOCIOSO", Tempoocioso, false),
    TXT("PRECOSAALTERAR", Precosaalterar, false),
    TXT("CODPERFILCE", Codperfilce, false),
    BLOB("TPVENDAAUTORIZADOS", Tpvendaautorizados, false),
    TXT("ATIVO", Ativo, false),
    TXT("ACESSASOMATORIA", Acessasomatoria, false),
    TXT("ALTERAPRECOLAUDOASSIS", Alteraprecolaudoassis, false),
    TXT("ALTERADESCPRODORC", Alteradescprodorc, false),
    BLOB("DIGITAL1", Digital1, false),
    BLOB("DIGITAL2", Digital2, false),
    BLOB("DIGITAL3", Digital3, false),
    TXT("IMPRIMEVENDAAPRAZO", Imprimevendaaprazo, false),
    BLOB("TPVENDAAUTORIZADOSORC", Tpvendaautorizadosorc, false),
    INT("APROVACONFERENCIAOC", Aprovaconferenciaoc, false),
    TXT("NAOALTERAOUEXCLUI", Naoalteraouexclui, false),
    TXT("EXIBETELABOASVINDAS", Exibetelaboasvindas, false),
    TXT("ORDENAMENU", Ordenamenu, false),
    VERSAO("VERSION", Version, false),
    INT("HABILITAPRECODECUSTOORDPROD", Habilitaprecodecustoordprod, true),
    INT("CANCELAFATURAMENTOAPOSPRAZO", Cancelafaturamentoaposprazo, true),
    INT("IDUSUARIOJAVA", IdUsuarioJava, true),
    INT("NIVELPERMISSAOPESQUISA", Nivelpermissaopesquisa, true),
    DBL("PERCMAXDESCCHECKOUT", Percmaxdesccheckout, true),
    BOOL("EXCLUIRITEMDAV", Excluiritemdav, true),
    BOOL("FATURARDAV", Faturardav, true),
    BOOL("GRAVARDAV", Gravardav, true),
    BOOL("PESQCLIENTECPFCNPJ", Pesqclientecpfcnpj, true),
    INT("ALTERAPRECOCUSTOVENDAMANUAL", Alteraprecocustovendamanual, true),
    BOOL("ALTERATPOIMPOSTOSPREVENDA", Alteratpoimpostosprevenda, true),
    BOOL("BAIXANEGATIVACAOCLIENTE", Baixanegativacaocliente, true),
    BOOL("CONSULTACLIENTEPORCPFCNPJ", Consultaclienteporcpfcnpj, true),
    INT("LIBERANFDEVOLUCAOCOMDIFERENCA", Liberanfdevolucaocomdiferenca, true),
    INT("ImprimeRelOutrasFiliais", ImprimeRelOutrasFiliais, true),
    BOOL("EstornaPagtoDigital", EstornaPagtoDigital, true),
    INT("Baixa_Credito_Fornecedor", Baixa_Credito_Fornecedor, true),
    INT("Estorna_Credito_Fornecedor", Estorna_Credito_Fornecedor, true),
    INT("AlteraTipoDocReceberPrevenda", AlteraTipoDocReceberPrevenda, true),
    BOOL("InformaTaxaJurosPrevenda", InformaTaxaJurosPrevenda, true),
    BOOL("AcessarRentabilidadePreVenda", AcessarRentabilidadePreVenda, true),
    BOOL("ConsultaPedidosFaturados", ConsultaPedidosFaturados, true),
    BOOL("ConsultaPedidosNaoFaturados", ConsultaPedidosNaoFaturados, true),
    TXT("TpLancBancario", TpLancBancario, true),
    INT("Alerta_Devolucao_Entrega", Alerta_Devolucao_Entrega, true),
    BOOL("EXIBE_STATUS_BACKUPNOW", ExibeStatusBackupNow, true),
    BOOL("AGENDAENVIOXML", Agendaenvioxml, true),
    BOOL("DISPARAENVIOXML", Disparaenvioxml, true),
    INT("ALTERAOPERACAOPREVENDA", Alteraoperacaoprevenda, true),
};

#undef CU_COL
#undef TXT
#undef BLOB
#undef DBL
#undef INT
#undef BOOL
#undef VERSAO

// Works for both writing statements because each has a parameter for every entry, named like its
// column. An entry left out of the SQL would still be looked up here.
void Vincula(plat::db::Query& q, const TCadusua& u) {
    for (const Coluna& c : kColunas) c.vincular(q.ParamByName(c.nome), u);
}

} // namespace

TCadusuaDao::TCadusuaDao(plat::db::Connection& conexao) : conexao_(conexao) {}

std::unique_ptr<TCadusua> TCadusuaDao::RetornaUsuario(const std::string& usuario) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM CADUSUA      WHERE USUARIO = :USUARIO ");
    q.ParamByName("USUARIO").AsString(usuario);
    q.Open();
    if (q.Eof()) return nullptr;
    auto u = std::make_unique<TCadusua>();
    for (const Coluna& c : kColunas) {
        plat::db::Field* f = q.FindField(c.nome);
        if (!f) {
            // An absent optional column leaves its member as TCadusua initialises it.
            if (c.opcional) continue;
            f = &q.FieldByName(c.nome);  // raises naming the missing column
        }
        c.ler(*f, *u);
    }
    // Kept apart from kColunas, so this permission is read where the column exists but neither
    // inserir nor alterar writes it.
    if (plat::db::Field* f = q.FindField("PERMISSAOLISTACLIENTES")) u->PermissaoListaClientes = f->AsInteger();
    // The login name alone is trimmed; the other text members keep what the field gave.
    u->Usuario = plat::Trim(u->Usuario);
    return u;
}

bool TCadusuaDao::inserir(const TCadusua& cadusua) {
    try {
        std::string colunas, valores;
        for (const Coluna& c : kColunas) {
            // The separator goes before each column but the first, and both lists grow in the same
            // pass, so names and values stay in step: CADUSUA.USUARIO, CADUSUA.SENHA against
            // :USUARIO, :SENHA.
            if (!colunas.empty()) {
                colunas += ",\r\n  ";
                valores += ",\r\n  ";
            }
            colunas += std::string("CADUSUA.") + c.nome;
            valores += std::string(":") + c.nome;
        }
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO CADUSUA(\r\n  " + colunas + ")\r\nVALUES(\r\n  " + valores + ")");
        Vincula(q, cadusua);
        q.ExecSQL();
    } catch (const std::exception& e) {
        // Building, binding and executing all lie inside the try, so a failure in any of them
        // reaches the caller as one plat::Exception.
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TCadusuaDao", e));
    }
    return true;
}

bool TCadusuaDao::alterar(const TCadusua& cadusua) {
    try {
        std::string sets;
        for (const Coluna& c : kColunas) {
            if (!sets.empty()) sets += ",\r\n  ";
            sets += std::string(c.nome) + " = :" + c.nome;
        }
        plat::db::Query q(conexao_);
        // The columns of all entries are overwritten, so the record should come from
        // RetornaUsuario: a member left unset would replace the stored value. :USUARIO serves both
        // the SET list and the WHERE from the same member, which is why the login name cannot
        // change here.
        q.SetSQL("UPDATE CADUSUA SET\r\n  " + sets + "\r\nWHERE USUARIO = :USUARIO");
        Vincula(q, cadusua);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", "TCadusuaDao", e));
    }
}

// Merchandise exchanges
std::vector<std::string> TCadusuaDao::listarUsuariosEmpresa(const std::string& codEmpresa) {
    std::vector<std::string> usuarios;
    plat::db::Query q(conexao_);
    // COALESCE makes a NULL company count as an empty one, so active users without a company
    // appear for every codEmpresa. With an empty codEmpresa both conditions are the same and only
    // those users are listed. No order is asked for, so the caller must not rely on one.
    q.SetSQL("SELECT USUARIO FROM CADUSUA WHERE CADUSUA.ATIVO = 'S' AND (COALESCE(CADUSUA.CODEMPRESA, '') = ''"
             " OR COALESCE(CADUSUA.CODEMPRESA, '') = :PCODEMPRESA)");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    // Opening is the loop's first step, so an empty result simply gives an empty list.
    for (q.Open(); !q.Eof(); q.Next()) usuarios.push_back(plat::Trim(q.Fields(0).AsString()));
    return usuarios;
}
