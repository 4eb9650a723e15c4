/*
 * Reads and writes a customer's CLIENTE row and the rows that hang on it, and turns the search
 * list's typed text into a filter with bound parameters. The insert and the update are generated
 * from one column list, cut down to the columns that the database's CLIENTE really has; that set
 * is read once per object. A save opens transaction 1, draws a code or reads the audited values,
 * writes the rows and then commits. The audited values must be read before the update, because the
 * log compares them with the new ones. Database errors pass through most methods to the caller,
 * who decides on the rollback.
 */
#include "backoffice/customers/cadastrocliente.h"

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/db/registroausente.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/logbo.h"
#include "search-print/search/colunaspesquisa.h"
#include "backoffice/customers/clientebo.h"

namespace {
// Retries of the counter's update when another workstation holds the row or inserted it first.
constexpr int kTentativasContador = 5;

// The cast gives null for an exception that is not a database error, and the answer is then false,
// so FGeraCodigoCliente raises such an error again at once.
bool Conflito(const std::exception& e) {
    auto* db = dynamic_cast<const plat::db::DbError*>(&e);
    // Lock and update conflicts, and a duplicate first row inserted by another workstation.
    return db && (db->IsDeadlock() || db->IsUpdateConflict() || db->IsLockConflict() || db->HasCode(335544665) ||
                  db->HasCode(335544349));
}
} // namespace

TFiltroListaClientes MontaFiltroListaClientes(int tipo, const std::string& texto) {
    TFiltroListaClientes f;
    if (texto.empty()) return f;
    // Column and operator come from the switch below; the typed text travels only as the bound
    // value, so a quote in it cannot change the statement.
    auto comparacao = [&](const std::string& coluna, const char* op, const std::string& valor) {
        f.filtro = "Where (" + coluna + " " + op + " :PFILTRO)";
        f.parametros.emplace_back("PFILTRO", valor);
    };
    // A name that starts with the text, served by the index of the upper-cased name.
    auto iniciaCom = [&](const std::string& coluna) {
        // The pattern is used twice: as the bound value of PFILTRO and as an argument of the
        // condition builder, which also receives the parameter list and the name PINICIO. Typing
        // "jo" gives "JO%".
        const std::string padrao = plat::AnsiUpperCase(texto + "%");
        f.parametros.emplace_back("PFILTRO", padrao);
        f.filtro = "Where (" + CondicaoNomeIniciaCom(coluna, ":PFILTRO", padrao, "PINICIO", f.parametros) + ")";
    };
    switch (tipo) {
    // Wildcards on both sides find the text anywhere in the name: "silva" is bound as "%SILVA%",
    // which is why the column side goes through NomeMaiusculo.
    case 1: comparacao(NomeMaiusculo("NOME"), "like", plat::AnsiUpperCase("%" + texto + "%")); break;
    // An exact comparison without wildcards or a change of case, so the whole address has to be
    // typed as it is stored.
    case 2: comparacao("EMAIL", "=", texto); break;
    case 3: iniciaCom("NOMEFANTASIA"); break;
    case 4: comparacao("CGCCPF", "like", plat::AnsiUpperCase(texto + "%")); break;
    case 5: {
        // The %s is a placeholder of this function, replaced by a column expression. Parentheses
        // and hyphens are taken out of the stored number but blanks stay: "(31) 9999-0000" is
        // compared as "31 99990000".
        const std::string semPontuacao = "REPLACE(REPLACE(REPLACE(%s, \"(\", \"\"), \")\", \"\"), \"-\", \"\")";
        auto limpa = [&](const std::string& expr) { return plat::ReplaceAll(semPontuacao, "%s", expr); };
        // PFONE1 searches the numbers without punctuation and PFONE2 the numbers as stored, so
        // text typed either way can match. The four alternatives have no parentheses around them:
        // a condition appended with AND would join only the last one.
        f.filtro = "Where " + limpa("PREFIXCELULAR || CELULAR") + " like :PFONE1 or " + limpa("FONE") +
                   " like :PFONE1 or PREFIXCELULAR || CELULAR like :PFONE2 or FONE like :PFONE2";
        f.parametros.emplace_back("PFONE1", plat::Trim("%" + texto + "%"));
        // Trimmed before the wildcards are added, so " 3199 " is searched as "%3199%". Each of the
        // two parameters appears twice in the text but is given once here.
        f.parametros.emplace_back("PFONE2", "%" + plat::Trim(texto) + "%");
        break;
    }
    // Kind 0 and every number without a case of its own search by the start of the name.
    default: iniciaCom("NOME"); break;
    }
    return f;
}

TDadosCadastroCliente::TDadosCadastroCliente(plat::db::Connection& conexao) : con_(conexao) {}

// Each name serves both as column and as parameter name in the generated statements. A column
// added here reaches the insert and also the update, unless SoNaInclusao names it. Apart from the
// card columns, a listed column is written even when the row does not carry it, with whatever the
// row's Valor answers. The list is built on the first call and shared by all objects.
const std::vector<std::string>& TDadosCadastroCliente::ColunasInsert() {
    static const std::vector<std::string> colunas = [] {
        std::vector<std::string> c = {
            "CODCLIENTE", "NOME", "NOMEFANTASIA", "ENDERECO", "BAIRRO", "CODCIDADE", "ESTADO", "CEP", "CGCCPF",
            "INSCEST", "PESSOA_FJ", "CONTATO", "FONE", "FAX", "CODCLASCLI", "CODSEGMENTO", "ENDERECOCOB",
            "BAIRROCOB", "CODCIDADECOB", "ESTADOCOB", "CEPCOB", "CTCTBRED", "NOMESOCIO", "CODTRANSPT", "CODVENDEND1",
            "ENDERECOENT", "BAIRROENT", "CODCIDADEENT", "ESTADOENT", "CEPENT", "DT_CADASTRO", "DT_PRIMVENDA",
            "DT_ULTVENDA", "CODPRAZO", "EMAIL", "CAMPOLIVRE1", "CAMPOLIVRE2", "CAMPOLIVRE3", "CAMPOLIVRE4",
            "HOMEPAGE", "CLIBLOQUEADO", "ATIVO", "DT_VALCAD", "LIMITECREDITO", "DT_NASCIMENTO", "CODFORNEC",
            "DATA_ULT_ALTERACAO", "CAMPOLIVRE5", "CAMPOLIVRE6", "CAMPOLIVRE7", "CAMPOLIVRE8", "CAMPOLIVRE9",
            "CODROTA", "TIPOCLIENTE", "CAMPOLIVRE10", "CELULAR", "CODOPCEL", "MALADIRETAELETR", "PREFIXCELULAR",
            "PRAZOPGTOLIBERADO", "FORMAPGTOLIBERADO", "CODTVENDA", "RETEMPISCONFIS", "CODREPRESENTANTE", "TIPOVENDA",
            "INSCMUNICIPAL", "PRAZOPROTESTO", "RETEMISS", "OBSERVACAO", "CODPAIS", "PROTESTARCLIENTE",
            "REVENDAGROTOXICO", "ENDERECOPR", "BAIRROPR", "CODCIDADEPR", "ESTADOPR", "CEPPR", "NOMEPROP",
            "CODCIDADEPROP", "ESTADOPROP", "DIGITAL1", "DIGITAL2", "DIGITAL3", "DOCUMENTOESTRANGEIRO",
            "OPTANTESIMPLES", "CONTRIBUINTEICMS", "ALIQIRRF", "NUMERO", "COMPLEMENTO", "NUMEROCOB", "COMPLEMENTOCOB",
            "NUMEROENT", "COMPLEMENTOENT", "INSCRICAOSUFRAMA", "CODVENDEND2DIVEVA", "TPOPADRAOPREVENDA",
            "CARACTERISTICA_TRIBUTARIA", "REGIMETRIBUTARIO", "DETALHE_REGIME", "ALIQIRRFPROD", "CARENCIADEBITOPDV",
            "GRUPOSPRODUTO", "OUTRASDESPESASNF",
            // The two cards, where the table has them and the row carries them.
            "CARTAO1", "BANDEIRA1", "VENCIMENTO1", "LIMITE1", "CARTAO2", "BANDEIRA2", "VENCIMENTO2", "LIMITE2"};
        return c;
    }();
    return colunas;
}

// The eight names must match the card entries at the end of ColunasInsert; a card column missing
// here would be written on every save, even from a row that does not carry it.
bool TDadosCadastroCliente::ColunaDeCartao(const std::string& coluna) {
    static const std::set<std::string> cartoes = {"CARTAO1", "BANDEIRA1", "VENCIMENTO1", "LIMITE1",
                                                  "CARTAO2", "BANDEIRA2", "VENCIMENTO2", "LIMITE2"};
    return cartoes.count(plat::UpperCase(coluna)) > 0;
}

// CODCLIENTE is among them because it is the key: the update uses it only to find the row and
// never changes it.
bool TDadosCadastroCliente::SoNaInclusao(const std::string& coluna) {
    static const std::set<std::string> so = {"CODCLIENTE", "CTCTBRED", "NOMESOCIO", "DT_PRIMVENDA", "DT_ULTVENDA",
                                             "DATA_ULT_ALTERACAO"};
    return so.count(plat::UpperCase(coluna)) > 0;
}

// Reads the column names from Firebird's system table, where they are padded with blanks, hence
// the trimming. A column added to CLIENTE later is not seen by an object that has already read the
// set.
const std::set<std::string>& TDadosCadastroCliente::ColunasTabela() {
    if (!colunasLidas_) {
        plat::db::Query q(con_);
        q.SetSQL("SELECT TRIM(RDB$FIELD_NAME) NOME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CLIENTE'");
        q.Open();
        for (; !q.Eof(); q.Next()) colunas_.insert(plat::UpperCase(plat::Trim(q.FieldByName("NOME").AsString())));
        // Set only after the whole loop, so a read that fails halfway is repeated on the next
        // call; names already in the set do no harm.
        colunasLidas_ = true;
    }
    return colunas_;
}

// The code has the same eight positions as a generated one, but the counter's first number is 1,
// so the first generated code of prefix "00" is 00000001 and does not meet this row.
void TDadosCadastroCliente::GaranteClienteAvulso() {
    if (ClienteExiste("00000000")) return;
    plat::db::Query q(con_);
    q.SetSQL("INSERT INTO CLIENTE (CODCLIENTE, NOME, NOMEFANTASIA, ENDERECO, BAIRRO, ESTADO, PESSOA_FJ) "
             "VALUES (:CODCLIENTE, :NOME, :NOMEFANTASIA, :ENDERECO, :BAIRRO, :ESTADO, :PESSOA_FJ)");
    q.ParamByName("CODCLIENTE").AsString("00000000");
    q.ParamByName("NOME").AsString("CLIENTE AVULSO");
    q.ParamByName("NOMEFANTASIA").AsString("CLIENTE AVULSO");
    q.ParamByName("ENDERECO").AsString("RUA");
    q.ParamByName("BAIRRO").AsString("BAIRRO");
    q.ParamByName("ESTADO").AsString("MG");
    q.ParamByName("PESSOA_FJ").AsString("F");
    q.ExecSQL();
}

void TDadosCadastroCliente::PIniciaTransacao() {
    try {
        // A transaction 1 that is already open is joined, not started again. The later commit or
        // rollback therefore also ends the work done in it before this call.
        if (!con_.InTransaction(1)) con_.StartTransaction(1);
    } catch (const std::exception& e) {
        // The new exception keeps the original message as text but not its type, so code that
        // looks for a DbError, as Conflito does, no longer recognises it.
        throw plat::Exception(std::string("Ocorreu um erro ao tentar iniciar a transação:\r") + e.what());
    }
}

void TDadosCadastroCliente::PConfirmaTransacao() {
    try {
        // Without an open transaction there is nothing to confirm and the call returns quietly.
        if (con_.InTransaction(1)) con_.Commit(1);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar confirmar a transação:\r") + e.what());
    }
}

void TDadosCadastroCliente::PCancelaTransacao() {
    try {
        // Can be called from an error path without knowing whether the transaction was ever
        // started.
        if (con_.InTransaction(1)) con_.Rollback(1);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar cancelar a transação:\r") + e.what());
    }
}

bool TDadosCadastroCliente::FGeraCodigoCliente(const std::string& codClienteEmp, const std::string& filial,
                                               std::string& codigo) {
    const std::string modo = plat::UpperCase(plat::Trim(codClienteEmp));
    // The typed code is accepted here without looking it up, so a duplicate has to be found by the
    // caller, for instance with ClienteExiste.
    if (modo == "M") return true;
    // The prefix is also the key of the counter row, so with "S" each branch counts on its own.
    // Branch "3" with counter 12 gives "03" and "000012", that is "03000012".
    const std::string prefixo = modo == "S" ? StrZero(filial, 2) : "00";
    double numero = 0;
    // Leaves by break once a number is drawn, or by an exception. A retry follows at once, without
    // a pause.
    for (int tentativa = 1;; ++tentativa) {
        try {
            plat::db::Query q(con_);
            // Adding and reading back in one statement keeps two workstations from drawing the
            // same number, which a select followed by an update would allow. COALESCE lets a null
            // counter start at 1.
            q.SetSQL("UPDATE NCLIENTE SET NUMEROCLIENTES = COALESCE(NUMEROCLIENTES, 0) + 1 "
                     "WHERE CODEMPRESA = :PCODEMPRESA RETURNING NUMEROCLIENTES");
            q.ParamByName("PCODEMPRESA").AsString(prefixo);
            q.ExecSQL();
            plat::db::Field* f = q.FindField("NUMEROCLIENTES");
            if (q.RowsAffected() > 0 && f && !f->IsNull()) {
                numero = f->AsFloat();
                break;
            }
            // Reached when the update gave no number back, as for a prefix that has no counter row
            // yet; this first row already stands for customer 1.
            plat::db::Query ins(con_);
            ins.SetSQL("INSERT INTO NCLIENTE (CODEMPRESA, NUMEROCLIENTES) VALUES (:CODEMPRESA, :NUMEROCLIENTES)");
            ins.ParamByName("CODEMPRESA").AsString(prefixo);
            ins.ParamByName("NUMEROCLIENTES").AsInteger(1);
            ins.ExecSQL();
            numero = 1;
            break;
        } catch (const std::exception& e) {
            // If another workstation inserted the first row in between, the duplicate error leads
            // back to the update, which can then find that row. The fifth failure, or an error of
            // another kind, goes to the caller.
            if (tentativa >= kTentativasContador || !Conflito(e)) throw;
        }
    }
    codigo = prefixo + FormataNumero(6, 0, numero);
    // On false, `codigo` holds the occupied code and the counter has already moved on, so a
    // further call tries the next number.
    return !ClienteExiste(codigo);
}

// Compares the code as given, without padding it, so the full eight positions are needed.
bool TDadosCadastroCliente::ClienteExiste(const std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("Select CodCliente From Cliente Where Cliente.CodCliente = :Cod");
    q.ParamByName("Cod").AsString(codigo);
    q.Open();
    return !q.Eof();
}

TLinhaTabela TDadosCadastroCliente::LeCliente(const std::string& codigo) {
    TLinhaTabela linha;
    plat::db::Query q(con_);
    q.SetSQL("Select * From Cliente Where CodCliente = :Cod");
    q.ParamByName("Cod").AsString(codigo);
    q.Open();
    if (q.Eof()) return linha;
    for (int i = 0; i < q.FieldCount(); ++i) {
        plat::db::Field& f = q.Fields(i);
        // Null fields are defined too, with an empty Variant, so the row names every column of the
        // table, the cards included.
        linha.Define(f.Name(), f.IsNull() ? plat::Variant() : f.AsVariant());
    }
    return linha;
}

// Names and placeholders grow in step, for example "NOME, EMAIL" and ":NOME, :EMAIL". `usadas`
// remembers what went into the text, so that no value is bound to a parameter the statement does
// not have.
void TDadosCadastroCliente::InsereCliente(const TLinhaTabela& linha) {
    const auto& existentes = ColunasTabela();
    std::string nomes, valores;
    std::vector<std::string> usadas;
    for (const std::string& c : ColunasInsert()) {
        if (!existentes.count(c) || (ColunaDeCartao(c) && !linha.Tem(c))) continue;
        nomes += (nomes.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":" : ", :") + c;
        usadas.push_back(c);
    }
    plat::db::Query q(con_);
    q.SetSQL("INSERT INTO CLIENTE (" + nomes + ") VALUES (" + valores + ")");
    for (const std::string& c : usadas) q.ParamByName(c).Value(linha.Valor(c));
    q.ExecSQL();
}

void TDadosCadastroCliente::AlteraCliente(const TLinhaTabela& linha) {
    const auto& existentes = ColunasTabela();
    std::string sets;
    std::vector<std::string> usadas;
    for (const std::string& c : ColunasInsert()) {
        // The same tests as in the insert, plus the columns that only an insertion may write.
        if (!existentes.count(c) || SoNaInclusao(c) || (ColunaDeCartao(c) && !linha.Tem(c))) continue;
        sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
        usadas.push_back(c);
    }
    plat::db::Query q(con_);
    // The key has a parameter name of its own, apart from those generated from the column names.
    // The row must therefore carry CODCLIENTE, although the SET list leaves it out.
    q.SetSQL("UPDATE CLIENTE SET " + sets + " WHERE CODCLIENTE = :OLD_CODCLIENTE");
    for (const std::string& c : usadas) q.ParamByName(c).Value(linha.Valor(c));
    q.ParamByName("OLD_CODCLIENTE").AsString(linha.Texto("CODCLIENTE"));
    // The false tells ExigeRegistro that this is an alteration; ExcluiCliente passes true.
    plat::db::ExigeRegistro(q.ExecSQL(), false, "CLIENTE", "CODCLIENTE = " + linha.Texto("CODCLIENTE"));
}

// The address row should not carry CODCLIENTE itself: the key is added here, and the insert would
// otherwise name that column twice.
void TDadosCadastroCliente::GravaEnderecoNfe(const std::string& codigo, const TLinhaTabela& endereco) {
    std::vector<std::string> usadas;
    for (const auto& [coluna, valor] : endereco.Colunas()) {
        (void)valor;
        // Columns that this database's COMPCLIE lacks are dropped without an error.
        if (ExisteColuna(con_, "COMPCLIE", coluna)) usadas.push_back(coluna);
    }
    plat::db::Query existe(con_);
    existe.SetSQL("SELECT CODCLIENTE FROM COMPCLIE WHERE CODCLIENTE = :CODCLIENTE");
    existe.ParamByName("CODCLIENTE").AsString(codigo);
    existe.Open();
    const bool tem = !existe.Eof();
    existe.Close();
    plat::db::Query q(con_);
    if (tem) {
        // An UPDATE with an empty SET list is not valid SQL, so an existing row stays as it is. A
        // missing row is still inserted, with the code alone.
        if (usadas.empty()) return;
        std::string sets;
        for (const auto& c : usadas) sets += (sets.empty() ? "" : ", ") + c + " = :" + c;
        q.SetSQL("UPDATE COMPCLIE SET " + sets + " WHERE CODCLIENTE = :CODCLIENTE");
    } else {
        std::string nomes = "CODCLIENTE", valores = ":CODCLIENTE";
        for (const auto& c : usadas) {
            nomes += ", " + c;
            valores += ", :" + c;
        }
        q.SetSQL("INSERT INTO COMPCLIE (" + nomes + ") VALUES (" + valores + ")");
    }
    for (const auto& c : usadas) q.ParamByName(c).Value(endereco.Valor(c));
    q.ParamByName("CODCLIENTE").AsString(codigo);
    q.ExecSQL();
}

// For a missing customer the flags stay empty. They then equal neither "S" nor "N", and
// PGravaLogAlteracoes writes no note about them.
TDadosCadastroCliente::TValoresAuditados TDadosCadastroCliente::LeValoresAuditados(const std::string& codigo) {
    TValoresAuditados v;
    plat::db::Query q(con_);
    q.SetSQL("SELECT LIMITECREDITO, ATIVO, CLIBLOQUEADO FROM CLIENTE WHERE CODCLIENTE = :CODCLIENTE");
    q.ParamByName("CODCLIENTE").AsString(codigo);
    q.Open();
    if (q.Eof()) return v;
    v.achou = true;
    v.limite = q.FieldByName("LIMITECREDITO").AsFloat();
    v.ativo = plat::Trim(q.FieldByName("ATIVO").AsString());
    v.bloqueado = plat::Trim(q.FieldByName("CLIBLOQUEADO").AsString());
    return v;
}

void TDadosCadastroCliente::PGravaLogAlteracoes(const std::string& acao, const std::string& codigo,
                                                const TValoresAuditados& antes, double limiteCampo,
                                                const std::string& textoLimite, bool desativado, bool bloqueado) {
    if (acao != "A") return;
    bool gravou = false;
    auto grava = [&](const std::string& nota) {
        GravaMovLog("Cliente", codigo, "A", nota, con_);
        gravou = true;
    };
    // Both sides are rounded to two places, so 1000.001 against 1000 is no change. The note shows
    // the old limit as stored and the new one as the text passed in.
    if (ArredondaValor(2, antes.limite) != ArredondaValor(2, limiteCampo))
        grava("Limite de credito alterado: " + plat::FloatToStr(antes.limite) + " -> " + textoLimite);
    // Only a real turn of the flag is noted: stored "S" with `desativado` set gives "Desativado",
    // while stored "N" with it set gives nothing. The blocked flag below works the same way with
    // "N" and "S" exchanged.
    if (desativado && antes.ativo == "S")
        grava("Desativado cliente " + codigo);
    else if (!desativado && antes.ativo == "N")
        grava("Reativado cliente " + codigo);
    if (bloqueado && antes.bloqueado == "N")
        grava("Bloqueado cliente " + codigo);
    else if (!bloqueado && antes.bloqueado == "S")
        grava("Desbloqueado cliente " + codigo);
    // Keeps a trace of the alteration even when none of the three audited values changed.
    if (!gravou) GravaMovLog("Cliente", codigo, "A", "", con_);
}

bool TDadosCadastroCliente::FPossuiFornecedorVinculado(const std::string& codigo) {
    try {
        plat::db::Query q(con_);
        q.SetSQL("select codfornec from FORNECE where FORNECE.CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PCODCLIENTE").AsString(codigo);
        q.Open();
        return !q.Eof();
    } catch (const std::exception&) {
        // An error counts as a link, so that a failed probe is not taken for "no supplier".
        return true;
    }
}

bool TDadosCadastroCliente::FMontaSqlPedidoC(const std::string& codCliente) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT PEDIDOC.CODPEDIDO\nFROM PEDIDOC\nWHERE (CODCLIENTE = :PCODCLIENTE)\n"
             "AND (COALESCE(FATURADO, 'N') <> 'X')");
    // Padded to eight positions, so "123" finds the orders of "00000123". An order whose FATURADO
    // is null counts as not cancelled.
    q.ParamByName("PCODCLIENTE").AsString(StrZero(codCliente, 8));
    q.Open();
    return !q.Eof();
}

// Has no condition on the invoice's state, so a single row is enough for true.
bool TDadosCadastroCliente::FMontaSqlNfsaidc(const std::string& codCliente) {
    plat::db::Query q(con_);
    q.SetSQL("SELECT NFSAIDC.CODPEDIDO\nFROM NFSAIDC\nWHERE NFSAIDC.CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(StrZero(codCliente, 8));
    q.Open();
    return !q.Eof();
}

bool TDadosCadastroCliente::FMontaSqlMoviRec(const std::string& tipoDocto, const std::string& codDocto,
                                             const std::string& codCliente, const std::string& tipoMov,
                                             const std::string& ordem) {
    std::string sql = "SELECT * FROM MOVIREC";
    std::vector<std::pair<std::string, std::string>> params;
    // An empty value adds no condition. The parameter list doubles as the marker for WHERE or AND,
    // so the pair must be added after the text. With only the customer given, the result is "WHERE
    // (CODCLIENTE = :PCODCLIENTE)"; with nothing given, any row of the table answers true.
    auto filtro = [&](const std::string& valor, const char* condicao, const char* param) {
        if (valor.empty()) return;
        sql += std::string("\n") + (params.empty() ? "WHERE " : "AND ") + condicao;
        params.emplace_back(param, valor);
    };
    filtro(tipoDocto, "(TIPODOCTO = :PTIPODOCTO)", "PTIPODOCTO");
    filtro(codDocto, "(CODDOCTO = :PCODDOCTO)", "PCODDOCTO");
    filtro(codCliente, "(CODCLIENTE = :PCODCLIENTE)", "PCODCLIENTE");
    filtro(tipoMov, "(TIPOMOV = :PTIPOMOV)", "PTIPOMOV");
    // The order is a fixed list of columns from the program, never typed text.
    if (!ordem.empty()) sql += "\nORDER BY " + ordem;
    // Kept before the query runs, so the text can be read even when the statement fails.
    SqlMoviRec = sql;
    plat::db::Query q(con_);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : params) q.ParamByName(nome).AsString(valor);
    q.Open();
    return !q.Eof();
}

// Stops at the first probe that finds something; SqlMoviRec then keeps its earlier text if the
// movements were not reached. The credits are read through TClienteBO, on the connection of
// TConexao and not on con_.
bool TDadosCadastroCliente::PossuiMovimentos(const std::string& codigo) {
    return FMontaSqlPedidoC(codigo) || FMontaSqlNfsaidc(codigo) ||
           FMontaSqlMoviRec("", "", codigo, "", "CODCLIENTE, DT_MOVIMENTO") ||
           TClienteBO::get().possuiCreditos(codigo);
}

// Writes this one column only, unlike TClienteBO::desativaCliente, which hands a whole record to
// its update.
void TDadosCadastroCliente::DesativaCliente(const std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("UPDATE CLIENTE SET ATIVO = :ATIVO WHERE CODCLIENTE = :CODCLIENTE");
    q.ParamByName("ATIVO").AsString("N");
    q.ParamByName("CODCLIENTE").AsString(codigo);
    q.ExecSQL();
}

// The customer row goes first, so an exception there leaves contacts and NF-e address untouched.
// The three deletions belong in one transaction, otherwise a failure in between would leave rows
// without their customer. The query object is reused, with text and parameter set anew each time.
void TDadosCadastroCliente::ExcluiCliente(const std::string& codigo) {
    plat::db::Query q(con_);
    q.SetSQL("DELETE FROM CLIENTE WHERE CODCLIENTE = :CODCLIENTE");
    q.ParamByName("CODCLIENTE").AsString(codigo);
    plat::db::ExigeRegistro(q.ExecSQL(), true, "CLIENTE", "CODCLIENTE = " + codigo);
    q.SetSQL("Delete From ClienteContatos Where ClienteContatos.CodCliente = :PCodCliente");
    q.ParamByName("PCodCliente").AsString(codigo);
    q.ExecSQL();
    q.SetSQL("DELETE FROM compclie WHERE codcliente = :codcliente ");
    q.ParamByName("codcliente").AsString(codigo);
    q.ExecSQL();
}
