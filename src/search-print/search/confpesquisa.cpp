/*
 * Keeps one column list per key in the ConfPesquisa table and works out which columns a key can
 * offer. A stored list is one text with "#" after each name: Le fetches the row,
 * LeCamposConfPesquisa splits the text, and JuntaCamposConfPesquisa joins an edited list for
 * AtualizaCampos to store. The row statements pass their key through Chave, so readers and writers
 * meet on the same row. ConsultaOrigemConfPesquisa picks a statement for a key, and
 * ColunasDaConsulta prepares a statement to learn its column names. ReparaTabela serves databases
 * where the table or its DECIMAIS column is missing.
 */
#include "search-print/search/confpesquisa.h"

#include <algorithm>

#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

using plat::db::Connection;
using plat::db::DbError;
using plat::db::Query;

std::string TabelaConfPesquisa;

void DefineTabelaConfPesquisa(const std::string& chave) { TabelaConfPesquisa = chave.substr(0, 15); }

// Cuts at the first "#" until nothing is left: "codprod#descricao" becomes "CODPROD#DESCRICAO#"
// and gives CODPROD and DESCRICAO, while "A##B" gives A, an empty name and B. An empty text gives
// an empty list.
std::vector<std::string> LeCamposConfPesquisa(const std::string& campos) {
    std::string texto = plat::AnsiUpperCase(campos);
    std::string aparado = plat::Trim(texto);
    // The trimmed copy serves just for this test; the "#" goes onto the untrimmed text, so "A "
    // becomes "A #" and the name keeps its blank. A text of blanks gets no "#" and comes out as
    // one blank name.
    if (!aparado.empty() && aparado.back() != '#') texto += '#';
    std::vector<std::string> nomes;
    while (!texto.empty()) {
        auto p = texto.find('#');
        if (p == std::string::npos) {
            // Only blanks can be left without a "#" after the trim below.
            nomes.push_back(texto);
            break;
        }
        nomes.push_back(texto.substr(0, p));
        texto = plat::Trim(texto.substr(p + 1));
    }
    return nomes;
}

std::string JuntaCamposConfPesquisa(const std::vector<std::string>& nomes) {
    std::string r;
    for (const auto& n : nomes) r += n + "#";
    return r;
}

// Renames in place, so the column keeps its position, and changes just the first match. With 1,
// CODPROD and LOCALIZACAO become CODPROD and LOCAL. The comparison is exact, so the names must
// already be upper-cased, as LeCamposConfPesquisa leaves them.
bool AjustaCampoLocalizacao(std::vector<std::string>& nomes, int contEstoqueLocal) {
    auto localizacao = std::find(nomes.begin(), nomes.end(), "LOCALIZACAO");
    if (localizacao != nomes.end()) {
        if (contEstoqueLocal > 0) {
            *localizacao = "LOCAL";
            return true;
        }
        // LOCALIZACAO already fits a setting of 0. Stopping here also leaves a LOCAL in the same
        // list alone, which would otherwise become a second LOCALIZACAO.
        return false;
    }
    auto local = std::find(nomes.begin(), nomes.end(), "LOCAL");
    if (local != nomes.end() && contEstoqueLocal == 0) {
        *local = "LOCALIZACAO";
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- data access

namespace {
// Brings a key to the form stored in TABELA, a CHAR(15): "comboprodutofilial" becomes
// "COMBOPRODUTOFIL". Keys that agree in their first 15 characters therefore share one row.
std::string Chave(const std::string& chave) { return plat::AnsiUpperCase(chave).substr(0, 15); }

bool TabelaDesconhecida(const DbError& e) {
    // Table unknown (dsql relation error), and the metadata-update form of "does not exist".
    return e.HasCode(335544580) || e.HasCode(336397206);
}
} // namespace

// Selects "*" so that a table without DECIMAIS or SOMENTEFILIALATIVA can still be read; naming a
// missing column would make the statement fail. FindField then tests for those two.
std::optional<TConfPesquisa> TConfPesquisaDao::Le(const std::string& chave) {
    Query q(conexao_);
    q.SetSQL("select * from ConfPesquisa where Tabela = :PTabela");
    q.ParamByName("PTabela").AsString(Chave(chave));
    q.Open();
    if (q.Eof()) return std::nullopt;
    TConfPesquisa c;
    // Firebird pads a CHAR(15) value with blanks to its full width; the trim gives back the plain
    // key.
    c.tabela = plat::TrimRight(q.FieldByName("TABELA").AsString());
    c.campos = q.FieldByName("CAMPOS").AsBlobText();
    // A null and a missing column both leave decimais at 0; temDecimais tells the two apart.
    if (auto* d = q.FindField("DECIMAIS")) c.decimais = d->IsNull() ? 0 : d->AsInteger();
    else c.temDecimais = false;
    if (auto* s = q.FindField("SOMENTEFILIALATIVA")) c.somenteFilialAtiva = s->AsString();
    return c;
}

bool TConfPesquisaDao::GarantaLinha(const std::string& chave) {
    if (Le(chave)) return false;
    Query q(conexao_);
    q.SetSQL("insert into ConfPesquisa (TABELA) values (:TABELA)");
    q.ParamByName("TABELA").AsString(Chave(chave));
    q.ExecSQL();
    return true;
}

// Asks the database whether DECIMAIS exists instead of using conf.temDecimais, which is true by
// default in a conf that Le did not fill. An update adds no row, so a key without one needs
// GarantaLinha first.
void TConfPesquisaDao::Grava(const TConfPesquisa& conf) {
    bool decimais = TemColunaDecimais();
    Query q(conexao_);
    q.SetSQL(std::string("update ConfPesquisa set CAMPOS = :CAMPOS") + (decimais ? ", DECIMAIS = :DECIMAIS" : "") +
             ", SOMENTEFILIALATIVA = :SOMENTEFILIALATIVA where TABELA = :OLD_TABELA");
    if (conf.campos.empty()) q.ParamByName("CAMPOS").AsBlobText("");
    else q.ParamByName("CAMPOS").AsBlobText(conf.campos);
    if (decimais) q.ParamByName("DECIMAIS").AsInteger(conf.decimais);
    q.ParamByName("SOMENTEFILIALATIVA").AsString(conf.somenteFilialAtiva);
    q.ParamByName("OLD_TABELA").AsString(Chave(conf.tabela));
    q.ExecSQL();
}

void TConfPesquisaDao::AtualizaCampos(const std::string& chave, const std::string& campos) {
    Query q(conexao_);
    q.SetSQL("Update ConfPesquisa Set ConfPesquisa.Campos = :PMCamposConfPesquisa Where ConfPesquisa.Tabela = :PTabela");
    q.ParamByName("PMCamposConfPesquisa").AsBlobText(campos);
    q.ParamByName("PTabela").AsString(Chave(chave));
    q.ExecSQL();
}

// Skips the write when the rename changed nothing. With 1, a stored "codprod#localizacao" is
// written back as "CODPROD#LOCAL#", so the upper-casing is stored along with the new name. False
// means either no row or no change.
bool TConfPesquisaDao::PAjustaCampoLocalizacao(const std::string& chave, int contEstoqueLocal) {
    auto conf = Le(chave);
    if (!conf) return false;
    auto nomes = LeCamposConfPesquisa(conf->campos);
    if (!AjustaCampoLocalizacao(nomes, contEstoqueLocal)) return false;
    AtualizaCampos(chave, JuntaCamposConfPesquisa(nomes));
    return true;
}

// Preparing is enough to learn the column names; the statement is not opened. When the table
// itself is missing the prepare raises DbError, which ReparaTabela relies on to recognise that
// case.
bool TConfPesquisaDao::TemColunaDecimais() {
    Query q(conexao_);
    q.SetSQL("select * from ConfPesquisa where 1 = 0");
    q.Prepare();
    for (int i = 0; i < q.FieldCount(); ++i)
        if (plat::SameText(q.Fields(i).Name(), "DECIMAIS")) return true;
    return false;
}

// Probes for the column, then tries ALTER TABLE, and goes on to CREATE TABLE only if the table
// turns out to be unknown. False covers several outcomes: nothing missing, an error left alone, or
// the creation route taken.
bool TConfPesquisaDao::ReparaTabela() {
    bool falta = false;
    try {
        falta = !TemColunaDecimais();
    } catch (const DbError& e) {
        if (!TabelaDesconhecida(e)) return false;
        // An unknown table also takes the ALTER route; that statement then fails with an
        // unknown-table code, which leads on to the creation below.
        falta = true;
    }
    if (!falta) return false;
    try {
        conexao_.ExecuteDirect("ALTER TABLE CONFPESQUISA ADD DECIMAIS INTEGER");
        return true;
    } catch (const DbError& e) {
        if (!TabelaDesconhecida(e)) return false;
    }
    try {
        // SOMENTEFILIALATIVA too: without it no configuration could ever be saved.
        conexao_.ExecuteDirect(
            "CREATE TABLE CONFPESQUISA (TABELA CHAR(15) NOT NULL,CAMPOS BLOB sub_type 1 segment size 80,"
            "DECIMAIS INTEGER,SOMENTEFILIALATIVA VARCHAR(1),CONSTRAINT PK_CONFPESQUISA PRIMARY KEY (TABELA))");
    } catch (const DbError&) {
    }
    return false;
}

TParametrosConfPesq LeParametrosConfPesq(Connection& conexao, const std::string& codEmpresa) {
    TParametrosConfPesq p;
    p.codEmpresa = codEmpresa;
    Query q(conexao);
    q.SetSQL("Select * From ParaTlm");
    q.Open();
    if (!q.Eof())
        if (auto* f = q.FindField("CONTESTOQUELOCAL")) p.contEstoqueLocal = f->IsNull() ? 0 : f->AsInteger();
    q.SetSQL("Select * From Paracad");
    q.Open();
    if (!q.Eof())
        if (auto* f = q.FindField("LOCALIZAPRODUTOPOREMPRESA"))
            p.localizaProdutoPorEmpresa = f->IsNull() ? 0 : f->AsInteger();
    return p;
}

// Joins a fixed column list, a location part chosen by the settings, and the FROM clause. The
// fixed list ends in a comma, so both location branches must add at least one column. The company
// filter sits in WHERE, so a product without a COMPPROD row for that company is left out even
// though the join is a LEFT JOIN.
std::string ConsultaProdutoConfPesquisa(const TParametrosConfPesq& p) {
    std::string s =
        "SELECT PRODUTO.CODPROD, PRODUTO.ATIVO, PRODUTO.REFERENCIA, PRODUTO.REFFABRICANTE, PRODUTO.DESCRICAO, "
        "PRODUTO.DESCRICAO2, PRODUTO.DESCRICAO3, PRODUTO.CODGRUPO, PRODUTO.CODSUBGRUPO, PRODUTO.TIPOPROD, "
        "PRODUTO.DIASESTMINIMO, PRODUTO.DIASESTMAXIMO, PRODUTO.CODCLASFIS, PRODUTO.ALIQIPI, PRODUTO.ALIQISS, "
        "PRODUTO.ALIQICMSREG00, PRODUTO.ALIQICMSREG01, PRODUTO.ALIQICMSREG02, PRODUTO.ALIQICMSREG03, "
        "PRODUTO.BASEICMSREG00, PRODUTO.BASEICMSREG01, PRODUTO.BASEICMSREG02, PRODUTO.BASEICMSREG03, "
        "PRODUTO.CODTRIBUT00, PRODUTO.CODTRIBUT01, PRODUTO.CODTRIBUT02, PRODUTO.CODTRIBUT03, "
        "PRODUTO.MENSAGEM00, PRODUTO.MENSAGEM01, PRODUTO.MENSAGEM02, PRODUTO.MENSAGEM03, "
        "PRODUTO.SUBSTRIB, PRODUTO.LUCROSUBSTRIB, PRODUTO.COMISSAO, PRODUTO.EMBALAGEM, PRODUTO.CODFABRIC, "
        "PRODUTO.PESO, PRODUTO.UNIDADEENT, PRODUTO.UNIDADESAIDA, PRODUTO.FATORCONVERSAO, "
        "PRODUTO.PR_ULT_ENT1, PRODUTO.PR_ULT_ENT2, PRODUTO.PR_ULT_ENT3, PRODUTO.DATA_ULT_ENT1, "
        "PRODUTO.DATA_ULT_ENT2, PRODUTO.DATA_ULT_ENT3, PRODUTO.QUANT_ULT_ENT1, PRODUTO.QUANT_ULT_ENT2, "
        "PRODUTO.QUANT_ULT_ENT3, PRODUTO.FORNEC_ULT_ENT1, PRODUTO.FORNEC_ULT_ENT2, PRODUTO.FORNEC_ULT_ENT3, "
        "PRODUTO.NOTA_ULT_ENT1, PRODUTO.NOTA_ULT_ENT2, PRODUTO.NOTA_ULT_ENT3, PRODUTO.DVV, PRODUTO.LUCRO, "
        "PRODUTO.LUCRO2, PRODUTO.LUCRO3, PRODUTO.LUCRO4, PRODUTO.SUGESTAO, PRODUTO.PRECO, PRODUTO.PRECO2, "
        "PRODUTO.PRECO3, PRODUTO.PRECO4, PRODUTO.DESCRICAOPRECO, PRODUTO.DESCRICAOPRECO2, "
        "PRODUTO.DESCRICAOPRECO3, PRODUTO.DESCRICAOPRECO4, PRODUTO.CAMPOLIVRE1, PRODUTO.CAMPOLIVRE2, "
        "PRODUTO.CAMPOLIVRE3, PRODUTO.CAMPOLIVRE4, PRODUTO.PRINCIPALFORNEC, PRODUTO.CONTROLESERIE, "
        "PRODUTO.CODPRODBAIXA, PRODUTO.FATORCONVBAIXA, PRODUTO.CODFRETE, PRODUTO.DT_CADASTRO, "
        "PRODUTO.ITEMPORTARIA790, PRODUTO.ITEMPORTARIAFORAUF, PRODUTO.ENVIADO, PRODUTO.PRECODOLAR, "
        "PRODUTO.CUSTODOLAR, PRODUTO.DATA_ULT_ALTERACAO, PRODUTO.PRECOPROMO, PRODUTO.DATAINIPROMO, "
        "PRODUTO.DATAFIMPROMO, PRODUTO.SUBSTRIBSAIDA, PRODUTO.PERCBASESUBSTRIBSAIDA, "
        "PRODUTO.PERCICMSSUBSTRIBSAIDA, PRODUTO.SUBSTRIBSAIDAR1, PRODUTO.SUBSTRIBSAIDAR2, "
        "PRODUTO.SUBSTRIBSAIDAR3, PRODUTO.SUBSTRIBSAIDAR4, PRODUTO.PERCBASESUBSTRIBSAIDAR1, "
        "PRODUTO.PERCBASESUBSTRIBSAIDAR2, PRODUTO.PERCBASESUBSTRIBSAIDAR3, PRODUTO.PERCBASESUBSTRIBSAIDAR4, "
        "PRODUTO.PERCICMSSUBSTRIBSAIDAR1, PRODUTO.PERCICMSSUBSTRIBSAIDAR2, PRODUTO.PERCICMSSUBSTRIBSAIDAR3, "
        "PRODUTO.PERCICMSSUBSTRIBSAIDAR4, PRODUTO.TEMSUBITENS, PRODUTO.CODSEGMENTOSUBTRIBSAIDA, "
        "PRODUTO.ALIQICMSDIVERSOS, PRODUTO.BASEICMSDIVERSOS, PRODUTO.CODTRIBUTDIVERSOS, "
        "PRODUTO.MENSAGEMDIVERSOS, PRODUTO.SEGMENTOICMDIVERSOS, PRODUTO.TIPODIVERSOS, "
        "PRODUTO.ALIQICMSDIVERSOS2, PRODUTO.BASEICMSDIVERSOS2, PRODUTO.CODTRIBUTDIVERSOS2, "
        "PRODUTO.MENSAGEMDIVERSOS2, PRODUTO.CONTACXA, PRODUTO.PERCICMMARGEMLUCRO, "
        "PRODUTO.ALIQINTERNAICMLUCRO, PRODUTO.SEGMENTOICMLUCRO, PRODUTO.CONTROLELOTE, PRODUTO.GRADE, "
        "PRODUTO.ACEITAPRECOZERO, PRODUTO.VLRCOBRAROPER, PRODUTO.COMISSAOVLR, PRODUTO.GARANTIA, "
        "PRODUTO.ALIQICMSPDV, PRODUTO.PRODBALANCA, PRODUTO.TIPOMEDICAMENTO, PRODUTO.DESCPERCPADRAO, "
        "PRODUTO.LUCROPREVISTO, PRODUTO.REDUTOR, PRODUTO.DESCONTOMAXIMO, PRODUTO.OBSERVACAO, "
        "PRODUTO.MULTDIVIDE, PRODUTO.MULTDIVBAIXA, PRODUTO.PRODBLOQUEADO, PRODUTO.PERCPERDA, "
        "COMPPROD.CODEMPRESA AS EMP, COMPPROD.ESTOQUE, COMPPROD.PRECOCUSTO, COMPPROD.PRECOMEDIO, "
        "COMPPROD.ESTMINIMO, COMPPROD.ESTMAXIMO, COMPPROD.CODGRADE, COMPPROD.QUANTBLOQUEADA, "
        "COMPPROD.QUANTIDADECOMPRADA, COMPPROD.ESTOQUEDISPONIVEL AS DISPONIVEL, "
        "CADFABR.DESCRICAO AS FABRICANTE, GRUPROD.DESCRICAO AS GRUPO, SUBGRUP.DESCRICAO AS SUB_GRUPO, "
        "FORNECE.NOME AS FORNECEDOR, ' ' AS PR, GRADE.DESCRICAO AS DESCGRADE, CLASFISC.CODIGONCM AS NCM, "
        "RELPRFO.CODFORNEC AS REFFORNEC, FAMILIA.DESCRICAO AS DESCRICAOFAMILIA, CSOSN_PROD.CODCSOSN AS CSOSN, ";
    std::string joinLocal;
    if (p.contEstoqueLocal == 1) {
        s += "LOCALPROD.DESCRICAO AS LOCAL ";
        joinLocal = "LEFT JOIN LOCALPROD ON LOCALPROD.CODLOCAL = PRODUTO.CODLOCAL ";
    } else {
        // One table supplies both the selected CODLOCAL and the join key, so code and description
        // agree. With contEstoqueLocal 0 and localizaProdutoPorEmpresa 1, both read
        // COMPPROD.CODLOCAL.
        const char* origem = p.localizaProdutoPorEmpresa != 0 ? "COMPPROD" : "PRODUTO";
        s += std::string("LOCPROD.DESCRICAO AS LOCALIZACAO, ") + origem + ".CODLOCAL ";
        joinLocal = std::string("LEFT JOIN LOCPROD ON LOCPROD.CODLOCAL = ") + origem + ".CODLOCAL ";
    }
    // joinLocal may refer to COMPPROD, so it has to come after the COMPPROD join.
    s += "FROM PRODUTO "
         "LEFT JOIN COMPPROD ON COMPPROD.CODPROD = PRODUTO.CODPROD "
         "LEFT JOIN GRADE ON GRADE.CODGRADE = COMPPROD.CODGRADE "
         "LEFT JOIN CADFABR ON CADFABR.CODFABRIC = PRODUTO.CODFABRIC "
         "LEFT JOIN GRUPROD ON GRUPROD.CODGRUPO = PRODUTO.CODGRUPO "
         "LEFT JOIN SUBGRUP ON SUBGRUP.CODGRUPO = PRODUTO.CODGRUPO AND SUBGRUP.CODSUBGRUPO = PRODUTO.CODSUBGRUPO "
         "LEFT JOIN RELPRFO ON RELPRFO.CODPROD = PRODUTO.CODPROD "
         "LEFT JOIN FORNECE ON FORNECE.CODFORNEC = RELPRFO.CODFORNEC " +
         joinLocal +
         "LEFT JOIN CLASFISC ON CLASFISC.CODCLASFIS = PRODUTO.CODCLASFIS "
         "LEFT JOIN FAMILIA ON FAMILIA.CODIGO = PRODUTO.CODFAMILIA "
         "LEFT JOIN CSOSN_PROD ON CSOSN_PROD.CODPROD = PRODUTO.CODPROD "
         "WHERE (COMPPROD.CODEMPRESA = " +
         plat::QuotedStr(p.codEmpresa) + ")";
    return s;
}

// The order of the tests matters: a key containing PRODUTO takes the product query before the
// others are tried. The customer keys must match whole, while MATERIAIS and COMBOFORNECE may be
// part of a longer key. What is left names its own table: "combocidades" gives "SELECT * FROM
// CIDADES".
std::string ConsultaOrigemConfPesquisa(const std::string& chave, const TParametrosConfPesq& p) {
    std::string k = plat::AnsiUpperCase(chave);
    if (k.find("PRODUTO") != std::string::npos) return ConsultaProdutoConfPesquisa(p);
    if (k == "CLIENTE" || k == "COMBOCLIENTE")
        return "SELECT CLIENTE.*, CIDADES.CIDADE FROM CLIENTE LEFT JOIN CIDADES ON CIDADES.CODCIDADE = CLIENTE.CODCIDADE";
    if (k.find("MATERIAIS") != std::string::npos)
        return "SELECT MATERIAIS.*, COMPMATERIAL.ESTOQUE, COMPMATERIAL.PRECOCUSTO, COMPMATERIAL.QUANTBLOQUEADA, "
               "COMPMATERIAL.PRECOMEDIO, GRUPOMATERIAIS.DESCRICAO AS DESCGRUPO FROM MATERIAIS "
               "LEFT JOIN COMPMATERIAL ON COMPMATERIAL.CODMAT = MATERIAIS.CODMAT AND COMPMATERIAL.CODEMPRESA = " +
               plat::QuotedStr(p.codEmpresa) +
               " LEFT JOIN GRUPOMATERIAIS ON GRUPOMATERIAIS.CODGRUPOMAT = MATERIAIS.CODGRUPOMAT";
    if (k.find("COMBOFORNECE") != std::string::npos)
        return "SELECT Fornece.Nome, Fornece.NomeFantasia, Fornece.Bairro, Fornece.CEP, Fornece.CampoLivre1, "
               "Fornece.CampoLivre2, Fornece.CGCCPF, Cidades.Cidade, TipoFor.DescTipo, Fornece.ContaCX, "
               "Fornece.Contato, Fornece.CtCtBred, Fornece.Endereco, Fornece.Estado, Fornece.Fax, Fornece.Fone, "
               "Fornece.InscEst, Fornece.Pessoa_FJ, Fornece.HomePage, Fornece.EMail, Fornece.Ativo, "
               "Fornece.CodCliente, Fornece.Celular FROM Fornece "
               "LEFT JOIN Cidades ON Cidades.CodCidade = Fornece.CodCidade "
               "LEFT JOIN TipoFor ON TipoFor.CodTipo = Fornece.CodTipo";
    return "SELECT * FROM " + TabelaDaChaveConfPesquisa(k);
}

// A table name cannot be a statement parameter, so it goes into the text as it is, after this
// check. "COMBO" alone leaves an empty name and raises, as does a name with a blank, quote, dot or
// accented letter.
std::string TabelaDaChaveConfPesquisa(const std::string& chave) {
    // The key names the table here; only a plain table name may reach the statement.
    std::string tabela = SubstituiTexto(plat::AnsiUpperCase(chave), "COMBO", "");
    bool valido = !tabela.empty() && std::all_of(tabela.begin(), tabela.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    });
    if (!valido) throw plat::Exception("Tabela de pesquisa inválida: " + tabela);
    return tabela;
}

// Names come in select-list order with repeats kept, upper-cased like the names from
// LeCamposConfPesquisa so the two can be compared.
std::vector<std::string> ColunasDaConsulta(Connection& conexao, const std::string& sql) {
    Query q(conexao);
    q.SetSQL(sql);
    q.Prepare();
    std::vector<std::string> nomes;
    for (int i = 0; i < q.FieldCount(); ++i) nomes.push_back(plat::AnsiUpperCase(q.Fields(i).Name()));
    return nomes;
}
