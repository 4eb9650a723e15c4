// Products and services received from the web edition: the PRODUTO row, its PIS/COFINS/CSOSN
// detail with the goods-table mirror, the company rows per grade, the grades themselves and the
// tax-data version guard. Nothing here opens a transaction: the writes belong to the caller's.
#include <memory>

#include "devices-interface/controlepdv.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-model/registros.h"
#include "core/funcoes.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/web_comum.h"
#include "general/funcoesmirvano.h"
#include "bindings/sync/importapedidojava.h"

namespace {

using consultas::Numero;
using consultas::Texto;

// The columns a product and a service share, from the reference to the active flag.
std::vector<web::Coluna> ColunasComuns(const dadosProdutoServicoJavaSincronizacaoECF& p, const char* tipoProd) {
    // Building the list can throw, because web::Versao converts the version text, so both callers
    // build it inside a try. The description is cut to 50 before it is put in upper case.
    // FATORCONVERSAO and MULTDIVIDE get the same fixed values for a product and a service.
    return {web::Texto("REFERENCIA", p.referencia),
            web::Texto("DESCRICAO", plat::AnsiUpperCase(web::Esquerda(p.descricao, 50))),
            web::Texto("TIPOPROD", tipoProd),
            web::Texto("CODTRIBUT00", p.cst),
            web::Real("BASEICMSREG00", p.baseICMS),
            web::Real("ALIQICMSREG00", p.aliqICMS),
            web::Real("ALIQICMSPDV", p.aliqICMSECF),
            web::Texto("SUBSTRIB", p.situacaoTrib),
            web::Texto("UNIDADEENT", p.unCompra),
            web::Texto("UNIDADESAIDA", p.unVenda),
            web::Real("FATORCONVERSAO", 0),
            web::Texto("MULTDIVIDE", ""),
            web::Real("PRECO", p.vlrUnit),
            web::Momento("VERSION", web::Versao(p.version)),
            web::Texto("PRODBLOQUEADO", p.bloqueado),
            web::Inteiro("IDPRODUTOJAVA", web::Id32(p.idItem)),
            web::Texto("ATIVO", p.ativo)};
}

} // namespace

// GravaProduto and GravaServico ask this before the store, since web::GravaLinha takes the answer
// as its flag for a row that already exists.
bool TDmFireBird::ExisteProdutoWeb(const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODPROD FROM PRODUTO WHERE CODPROD = :CodProd");
    q->ParamByName("CodProd").AsString(CodProd);
    q->Open();
    return !q->Eof();
}

// Stores the PRODUTO row first and then what depends on it. False means the row itself could not
// be built or written; a false from the tax detail or the company rows only skips the steps after
// it, and the result is still true. Exceptions from the lookups outside the try blocks reach the
// caller.
bool TDmFireBird::GravaProduto(const dadosProdutoJavaSincronizacaoECF& Produto) {
    const std::string codProd = web::CodProdWeb(Produto.codigo);
    std::string codClasFis;
    RetornaCampo("IdClasFiscJava = " + std::to_string(web::Id32(Produto.idClassificacaoFiscal)), "ClasFisc",
                 codClasFis, "CodClasFis");
    const bool existe = ExisteProdutoWeb(codProd);
    // A version text that does not convert fails the row like a refused statement.
    std::vector<web::Coluna> colunas;
    try {
        // The R goes to TIPOPROD, where GravaServico writes S. GravaTributacaoProduto reads the
        // column back to choose the last argument of the mirror.
        colunas = ColunasComuns(Produto, "R");
    } catch (const std::exception&) {
        return false;
    }
    colunas.push_back(web::Real("ALIQISS", 0));
    colunas.push_back(web::Texto("CONTROLESERIE", Produto.controlaSerie));
    colunas.push_back(web::Inteiro("GRADE", Produto.usaGrade ? 1 : 0));
    colunas.push_back(web::Texto("CODCLASFIS", codClasFis));
    colunas.push_back(web::Texto("TIPOSINC", "1"));
    colunas.push_back(web::Texto("REFFABRICANTE", Produto.referenciaFabricante));
    colunas.push_back(web::Texto("FRACIONADO", Produto.fracionado));
    colunas.push_back(web::Texto("CODCEST", Produto.codigoCest));
    // Only an exact T in the parameter gives T; any other value, an empty one included, gives A.
    // The mirror is built later from this stored value.
    colunas.push_back(web::Texto("IAT", params_.TruncaArred == "T" ? "T" : "A"));
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        web::GravaLinha(*q, "PRODUTO", colunas, {web::Texto("CODPROD", codProd)}, existe);
    } catch (const std::exception&) {
        return false;
    }
    // This must come after the PRODUTO store, because it reads that row back to build the mirror.
    if (!GravaTributacaoProduto(Produto)) return true;
    if (!GravaGradesEmpresaProduto(Produto)) return true;
    // GravaGrade has already run for these relations in GravaGradesEmpresaProduto. It runs again
    // here, finds each stored grade by its web id and gives the same code, now used for the
    // PRODGRADE rows.
    if (Produto.usaGrade) GravaGradesProduto(Produto.arrayDadosRelacionamentoGrade.get(), codProd);
    return true;
}

// Works like GravaProduto up to the PRODUTO row, but a service has GRADE 0 and gets no tax detail,
// mirror, company row or grades here. The fiscal class also supplies the two NATRECEITA columns,
// so the same condition serves three lookups.
bool TDmFireBird::GravaServico(const dadosServicoJavaSincronizacaoECF& Servico) {
    const std::string codProd = web::CodProdWeb(Servico.codigo);
    const std::string condicao = "IdClasFiscJava = " + std::to_string(web::Id32(Servico.idClassificacaoFiscal));
    std::string codClasFis, codNatReceita, idNatReceita;
    RetornaCampo(condicao, "ClasFisc", codClasFis, "CodClasFis");
    RetornaCampo(condicao, "ClasFisc", codNatReceita, "CodNatReceita");
    RetornaCampo(condicao, "ClasFisc", idNatReceita, "IdNatReceita");
    const bool existe = ExisteProdutoWeb(codProd);
    std::vector<web::Coluna> colunas;
    try {
        colunas = ColunasComuns(Servico, "S");
    } catch (const std::exception&) {
        return false;
    }
    colunas.push_back(web::Real("ALIQISS", Servico.aliqISS));
    colunas.push_back(web::Inteiro("GRADE", 0));
    colunas.push_back(web::Texto("CODCLASFIS", codClasFis));
    colunas.push_back(web::Texto("CODNATRECEITA", codNatReceita));
    // An empty id is stored as null, not as 0: "12" gives 12, "" gives null, and a text that is
    // not a number falls back to 0.
    colunas.push_back(idNatReceita.empty() ? web::Nulo("IDNATRECEITA")
                                           : web::Inteiro("IDNATRECEITA", plat::StrToIntDef(idNatReceita, 0)));
    colunas.push_back(web::Texto("TIPOSINC", "2"));
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        web::GravaLinha(*q, "PRODUTO", colunas, {web::Texto("CODPROD", codProd)}, existe);
    } catch (const std::exception&) {
        return false;
    }
    // A blank code skips the call, so a CODIGONBS stored earlier stays as it is. The call cannot
    // turn the result to false, as the service row is already written.
    if (!plat::Trim(Servico.codigoNbs).empty()) GravaCodigoNbs(codProd, Servico.codigoNbs);
    return true;
}

// Writes one column of the detail row and swallows any failure, so the caller gets no sign that
// the code was not stored.
void TDmFireBird::GravaCodigoNbs(const std::string& CodProd, const std::string& CodigoNBS) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODPROD FROM PRODUTODETALHE WHERE CODPROD = :PCodProd");
        q->ParamByName("PCodProd").AsString(CodProd);
        q->Open();
        // The answer is taken before web::GravaLinha, which reuses the same query object for its
        // own statement.
        const bool existe = !q->Eof();
        web::GravaLinha(*q, "PRODUTODETALHE", {web::Texto("CODIGONBS", CodigoNBS)}, {web::Texto("CODPROD", CodProd)},
                        existe);
    } catch (const std::exception&) {
    }
}

// Reads the stored product back with its fiscal class and CST, works out the tax indicator and the
// mirror, then stores them with the PIS, COFINS and CSOSN values of the web record. The left joins
// keep a product whose class or CST has no match.
bool TDmFireBird::GravaTributacaoProduto(const dadosProdutoServicoJavaSincronizacaoECF& Produto) {
    // This key must equal the one web::CodProdWeb gave when the row was stored; otherwise the
    // select finds nothing and the method returns false.
    const std::string codProd = web::Direita(Produto.codigo, 6);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The values of the goods-table mirror, as the product lookup gives them.
    q->SetSQL("SELECT P.CODPROD, P.REFERENCIA, P.DESCRICAO, P.TIPOPROD, P.SUBSTRIB, P.BASEICMSREG00, "
              "P.ALIQICMSREG00, P.ALIQICMSPDV, P.UNIDADESAIDA, P.PRECO, P.IAT, P.CODCEST, C.CODIGONCM, "
              "T.ISENTOOUTRAS FROM PRODUTO P LEFT JOIN CLASFISC C ON C.CODCLASFIS = P.CODCLASFIS "
              "LEFT JOIN CST T ON T.CODTRIBUT = P.CODTRIBUT00 WHERE P.CODPROD = :PCodProd");
    q->ParamByName("PCodProd").AsString(codProd);
    q->Open();
    if (q->Eof()) return false;
    const std::string tipo = Texto(*q, "TIPOPROD");
    const double aliqPdv = Numero(*q, "ALIQICMSPDV");
    // The ALIQICMSPDV rate wins when it is above zero: 12 with a regular rate of 18 gives 12,
    // while 0 with 18 gives 18.
    const double aliquota = aliqPdv > 0 ? aliqPdv : Numero(*q, "ALIQICMSREG00");
    TFuncoesMirvano f;
    // The rate is passed on multiplied by 100, here as formatted text and in the mirror as a
    // number, so 18 goes as 1800.
    const std::string indicador =
        RetornaIndicadorTributacao(tipo, Texto(*q, "SUBSTRIB"), Texto(*q, "ISENTOOUTRAS"),
                                   f.FormataNumeroZeros(4, 0, aliquota * 100), Numero(*q, "BASEICMSREG00"));
    // The company may be null, in which case the mirror is built with an empty CGC.
    TEmpresa* empresa = EmpresaPdv();
    const std::string espelho = f.GeraEspelhoTabMerc(
        codProd, Texto(*q, "REFERENCIA"), Texto(*q, "CODCEST"), Texto(*q, "CODIGONCM"), Texto(*q, "DESCRICAO"),
        indicador, aliquota * 100, Numero(*q, "PRECO"), empresa ? empresa->CGC : std::string(),
        Texto(*q, "UNIDADESAIDA"), Texto(*q, "IAT"), tipo == "S" ? "P" : "T");
    // The mirror and the indicator already hold all that is needed from the row, so the query can
    // be closed and reused for the store.
    q->Close();
    try {
        // Only the listed columns are changed when the product already has a detail row, so a
        // CODIGONBS in the same row is kept.
        q->SetSQL("UPDATE OR INSERT INTO PRODUTODETALHE (CODPROD, PIS_CST, ALIQPIS, COFINS_CST, ALIQCOFINS, "
                  "CODCSOSN, ESPELHOMERCSERV) VALUES (:PCodProd, :PPisCst, :PAliqPis, :PCofinsCst, :PAliqCofins, "
                  ":PCodCsosn, :PEspelho) MATCHING (CODPROD)");
        q->ParamByName("PCodProd").AsString(codProd);
        q->ParamByName("PPisCst").AsString(web::Direita(Produto.cstPis, 2));
        q->ParamByName("PAliqPis").AsFloat(Produto.aliquotaPis);
        q->ParamByName("PCofinsCst").AsString(web::Direita(Produto.cstCofins, 2));
        q->ParamByName("PAliqCofins").AsFloat(Produto.aliquotaCofins);
        // The CSOSN is brought to four digits with zeros on the left, so 102 is stored as 0102.
        q->ParamByName("PCodCsosn").AsString(f.ZerosEsquerda(web::Direita(Produto.CSOSN, 4), 4));
        q->ParamByName("PEspelho").AsString(espelho);
        q->ExecSQL();
    } catch (const std::exception& e) {
        web::Mensagem(e.what());
        return false;
    }
    return true;
}

// Enables the product for the company of this point of sale, with one COMPPROD row per grade, or a
// single row under 0000 when it has none. GravaGrade may create or update grades on the way, and
// its exceptions are not caught here.
bool TDmFireBird::GravaGradesEmpresaProduto(const dadosProdutoJavaSincronizacaoECF& Produto) {
    const std::string codProd = web::Direita(Produto.codigo, 6);
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    std::vector<std::string> grades;
    // With the grade flag set but no list, the product falls to the 0000 row. A list that is
    // present but yields no code writes no row and still returns true.
    if (Produto.arrayDadosRelacionamentoGrade && Produto.usaGrade) {
        // A relation with no local grade (unknown and not newer) enables nothing: "0000" would
        // enable the product without grades.
        for (const auto& relacao : Produto.arrayDadosRelacionamentoGrade->relacionamentoGrade) {
            if (!relacao) continue;
            const std::string codigo = GravaGrade(*relacao);
            if (!codigo.empty()) grades.push_back(TFuncoesMirvano().ZerosEsquerda(codigo, 4));
        }
    } else {
        grades.push_back("0000");
    }
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // All three columns form the match, so storing the same product again adds no duplicates. Rows
    // of grades that have left the list are not removed. The first failure ends the loop, and
    // undoing the rows already written is up to the caller's transaction.
    for (const std::string& grade : grades) {
        try {
            q->SetSQL("UPDATE OR INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES (:PCodEmpresa, "
                      ":PCodProd, :PCodGrade) MATCHING (CODEMPRESA, CODPROD, CODGRADE)");
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodProd").AsString(codProd);
            q->ParamByName("PCodGrade").AsString(grade);
            q->ExecSQL();
        } catch (const std::exception& e) {
            web::Mensagem(e.what());
            return false;
        }
    }
    return true;
}

// The output texts are assigned only when the item is found. With no row or a failed query they
// keep what the caller put in them, so they must be set beforehand; no result tells the cases
// apart.
void TDmFireBird::BuscaImpostosItemNota(const std::string& CodEmpresa, const std::string& NumNF,
                                        const std::string& Serie, const std::string& CodProd,
                                        const std::string& CodGrade, std::string& BasePis, std::string& VlrPis,
                                        std::string& BaseCofins, std::string& VlrCofins, std::string& VlrBaseIcms,
                                        std::string& TotalRateado, std::string& VlrIcms, std::string& Cfop) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT BASEPIS, VLRPIS, BASECOFINS, VLRCOFINS, VLRBASEICMS, TOTALRATEADO, VLRICMS, CFOP FROM NFSAIDI "
                  "WHERE CODEMPRESA = :PCodEmpresa AND NUMNF = :PNumNF AND SERIE = :PSerie AND CODPROD = :PCodProd "
                  "AND CODGRADE = :PCodGrade");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PNumNF").AsString(NumNF);
        q->ParamByName("PSerie").AsString(Serie);
        q->ParamByName("PCodProd").AsString(CodProd);
        q->ParamByName("PCodGrade").AsString(CodGrade);
        q->Open();
        if (q->Eof()) return;
        BasePis = Texto(*q, "BASEPIS");
        VlrPis = Texto(*q, "VLRPIS");
        BaseCofins = Texto(*q, "BASECOFINS");
        VlrCofins = Texto(*q, "VLRCOFINS");
        VlrBaseIcms = Texto(*q, "VLRBASEICMS");
        TotalRateado = Texto(*q, "TOTALRATEADO");
        VlrIcms = Texto(*q, "VLRICMS");
        Cfop = Texto(*q, "CFOP");
    } catch (const std::exception&) {
    }
}

// False means only that there was no list. Null entries are skipped, and an empty list returns
// true.
bool TDmFireBird::GravaGradesProduto(const arrayDadosRelacionamentoGradeImportacaoECF* Grades,
                                     const std::string& CodProd) {
    if (!Grades) return false;
    for (const auto& grade : Grades->relacionamentoGrade)
        if (grade) GravaGradeProduto(grade.get(), CodProd);
    return true;
}

// True is returned even when the grade has no local code and no PRODGRADE row is written.
bool TDmFireBird::GravaGradeProduto(const dadosRelacionamentoGradeProdutoImportacaoECF* Grade,
                                    const std::string& CodProd) {
    if (!Grade) return false;
    const std::string codGrade = GravaGrade(*Grade);
    if (!codGrade.empty()) GravaProdGrade(*Grade, codGrade, CodProd);
    return true;
}

// Returns the local code for a web grade, storing the grade first when the web version is newer.
// The result is empty when the grade is unknown and its version is missing, since 0 is not greater
// than 0; callers must test for that.
std::string TDmFireBird::GravaGrade(const dadosRelacionamentoGradeProdutoImportacaoECF& Grade) {
    // The web id is kept whole as text: matching on its low 32 bits only would never find a
    // grade stored under a larger id, and every store would add a new one.
    const std::string idWeb = std::to_string(Grade.idRelacionamentoGrade);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODGRADE, VERSION FROM GRADE WHERE COD_GRADE_JAVA = :PCodGradeJava");
    q->ParamByName("PCodGradeJava").AsString(idWeb);
    q->Open();
    std::string codigo;
    plat::TDateTime versaoGravada(0);
    if (!q->Eof()) {
        codigo = Texto(*q, "CODGRADE");
        // A null version leaves the 0 set above, so a stored grade without a version is rewritten
        // by any later date from the web.
        if (!consultas::Nulo(*q, "VERSION")) versaoGravada = q->FieldByName("VERSION").AsDateTime();
    }
    q->Close();
    const plat::TDateTime versao = Grade.version.value_or(plat::TDateTime(0));
    // The comparison is strict: an equal version writes nothing and just returns the stored code.
    if (versao.value > versaoGravada.value) {
        const bool existe = !codigo.empty();
        // A known grade keeps its code, because the PRODGRADE and COMPPROD rows refer to it by
        // that code.
        if (!existe) codigo = GeraCodigoGrade();
        web::GravaLinha(*q, "GRADE",
                        {web::Texto("DESCRICAO", Grade.descricao), web::Texto("CODGRUPO", ""),
                         web::Texto("CODSUBGRUPO", ""), web::Texto("DESCGRADECOMPLETA", Grade.descricaoCompleta),
                         web::Momento("VERSION", versao), web::Texto("COD_GRADE_JAVA", idWeb)},
                        {web::Texto("CODGRADE", codigo)}, existe);
    }
    return codigo;
}

// Draws numbers until one gives a code that GRADE does not hold yet, so a code already taken by
// another grade is passed over.
std::string TDmFireBird::GeraCodigoGrade() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    for (;;) {
        // RDB$DATABASE has exactly one row, so each select advances the generator by one. Firebird
        // generators work outside transactions: a rollback leaves a gap, and two terminals do not
        // draw the same number.
        q->SetSQL("SELECT GEN_ID(GEN_CODGRADE_JAVA, 1) AS PROXIMO FROM RDB$DATABASE");
        q->Open();
        const std::string codigo = TFuncoes::codigoBase36(q->FieldByName("PROXIMO").AsInt64(), 4);
        q->SetSQL("SELECT CODGRADE FROM GRADE WHERE CODGRADE = :PCodGrade");
        q->ParamByName("PCodGrade").AsString(codigo);
        q->Open();
        if (q->Eof()) return codigo;
    }
}

void TDmFireBird::GravaProdGrade(const dadosRelacionamentoGradeProdutoImportacaoECF& Grade,
                                 const std::string& CodGrade, const std::string& CodProd) {
    // The flag is turned into the stored letter once, so that the comparison and the store use the
    // same form.
    const std::string ativa = Grade.ativo ? "S" : "N";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODBARRA, PRECOGRADE, ATIVA FROM PRODGRADE WHERE (PRODGRADE.CODPROD = :PCodProd) AND "
              "(PRODGRADE.CODGRADE = :PCodGrade)");
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PCodGrade").AsString(CodGrade);
    q->Open();
    const bool existe = !q->Eof();
    if (existe) {
        // Rewritten only when all three differ from the web values.
        const bool difere = Texto(*q, "CODBARRA") != Grade.referencia &&
                            Numero(*q, "PRECOGRADE") != Grade.preco && Texto(*q, "ATIVA") != ativa;
        if (!difere) return;
    }
    q->Close();
    web::GravaLinha(*q, "PRODGRADE",
                    {web::Texto("CODBARRA", Grade.referencia), web::Real("PRECOGRADE", Grade.preco),
                     web::Texto("CODGRADEBAIXAR", ""), web::Texto("ATIVA", ativa)},
                    {web::Texto("CODPROD", CodProd), web::Texto("CODGRADE", CodGrade)}, existe);
}

// Any change of version empties PRODUTO before the new version is recorded. A database failure
// goes to the caller, so a failed delete never reaches the update and the old version stays in
// place.
void TDmFireBird::AtualizaVersaoImpostoJava(const std::string& Versao) {
    // Converted before any statement runs: a text that is not a valid version throws here, with
    // the products still untouched.
    const plat::TDateTime nova = web::Versao(Versao);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT VERSION_IMPOSTO_JAVA FROM PARAMECF");
    q->Open();
    // An empty table and a null column both count as no version; the tests below rely on this flag
    // to avoid reading a value that is not there.
    const bool vazio = q->Eof() || consultas::Nulo(*q, "VERSION_IMPOSTO_JAVA");
    // Compared as date-times to the second: the stored value keeps no more than the text's.
    const bool igual = !vazio && plat::FormatDateTime("dd/mm/yyyy hh:nn:ss",
                                                      q->FieldByName("VERSION_IMPOSTO_JAVA").AsDateTime()) ==
                                     plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", nova);
    q->Close();
    if (igual) return;
    // With no version recorded yet, the existing products are kept and only the version is stored.
    if (!vazio) {
        // There is no condition, so services go as well as products, both being PRODUTO rows.
        q->SetSQL("DELETE FROM PRODUTO");
        q->ExecSQL();
    }
    q->SetSQL("UPDATE PARAMECF SET VERSION_IMPOSTO_JAVA = :PVersao");
    q->ParamByName("PVersao").AsDateTime(nova);
    q->ExecSQL();
}

// An unknown product counts as not controlled, as does any stored value other than S.
bool TDmFireBird::VerificaControleSerie(const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CONTROLESERIE FROM PRODUTO WHERE CODPROD = :PCodProd");
    q->ParamByName("PCodProd").AsString(CodProd);
    q->Open();
    return !q->Eof() && Texto(*q, "CONTROLESERIE") == "S";
}
