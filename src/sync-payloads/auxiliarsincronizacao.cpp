/*
 * Looks products up in the database and builds complete TProduto objects from them, with prices,
 * taxes, grade, serial number and kit. BuscaProduto runs through the possible readings of a typed
 * or scanned code, and its hits are turned into a product by CriaProduto, which expects a row
 * selected with sqlProduto. The tax columns are first gathered in TDadosTributarios; the
 * derivation methods work from that copy, and AplicaTributos writes their results to the product.
 * The settings in params_ decide which searches run and which tax rules apply. Further methods
 * read kits, lots and grades on their own queries.
 */
#include "sync-payloads/auxiliarsincronizacao.h"

#include <cmath>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-records/parameters/dbacesso.h"
#include "posdata-interface/dmpdvfisc.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-records/tax/cst.h"
#include "general/funcoesmirvano.h"

using dbacesso::LeDataHora;
using dbacesso::LeReal;
using dbacesso::LeTexto;
using plat::db::Query;

namespace {

TFuncoesMirvano& Funcoes() { return CriaFuncoesMirvano(); }

// Trimmed because a fixed-width column may come padded. Empty text and a lower-case "s" count as
// no.
bool Sim(const std::string& s) { return plat::Trim(s) == "S"; }

// Keeps null apart from empty text, because a company value that is present replaces the product's
// value even when it is empty.
std::optional<std::string> TextoOuNulo(Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    if (f.IsNull()) return std::nullopt;
    return plat::Trim(f.AsString());
}

// Null and 0 must stay apart: a company rate of 0 is a real value that overrides the product's
// rate, while null means there is no company value.
std::optional<double> RealOuNulo(Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    if (f.IsNull()) return std::nullopt;
    return f.AsFloat();
}

// Active is tested first because BuscaPorCodigo leaves the query closed when the text cannot be a
// code, and a closed query has no row to ask about.
bool TemLinha(Query& q) { return q.Active() && !q.Eof(); }

} // namespace

// ---- Tax columns of a product row -------------------------------------------------------------

TDadosTributarios TDadosTributarios::DaLinha(Query& q) {
    // The row must carry the aliases of sqlProduto, such as SubsTribEmpresa and PisCst. The four
    // company columns are read as optional values, since the left join leaves them null when the
    // company has no tax row for the product. CodTribut00 is copied untrimmed; SituacaoIcmsProduto
    // picks characters out of it by position.
    TDadosTributarios d;
    d.TipoProd = plat::Trim(LeTexto(q, "TipoProd"));
    d.SubsTrib = plat::Trim(LeTexto(q, "SubsTrib"));
    d.SubsTribEmpresa = TextoOuNulo(q, "SubsTribEmpresa");
    d.BaseIcmsReg00 = LeReal(q, "BaseIcmsReg00");
    d.BaseIcmsEmpresa = RealOuNulo(q, "BaseICMSEmpresa");
    d.AliqIcmsPdv = LeReal(q, "AliqIcmsPdv");
    d.AliqICMSECFEmpresa = RealOuNulo(q, "AliqICMSECFEmpresa");
    d.AliqIcmsReg00 = LeReal(q, "AliqIcmsReg00");
    d.AliqICMSEmpresa = RealOuNulo(q, "AliqICMSEmpresa");
    d.AliqIss = LeReal(q, "AliqIss");
    d.PisConfRetido = plat::Trim(LeTexto(q, "PisConfRetido"));
    d.CodTribut00 = LeTexto(q, "CodTribut00");
    d.IsentoOutras = LeTexto(q, "IsentoOutras");
    d.PisCst = LeTexto(q, "PisCst");
    d.CofinsCst = LeTexto(q, "CofinsCst");
    d.CodigoNcm = plat::Trim(LeTexto(q, "CodigoNcm"));
    d.CodigoNBS = plat::Trim(LeTexto(q, "CodigoNBS"));
    return d;
}

// ---- Creation and queries ---------------------------------------------------------------------

TAuxiliarSincronizacao::TAuxiliarSincronizacao(plat::db::Connection& conexao, TParamsEcf& params, TJixImp& impressora,
                                               TControlePDV& controle, std::string grandeTotal,
                                               std::string numeroMaquina, std::string numeroSerie)
    : conexao_(conexao), params_(params), impressora_(impressora), controle_(controle),
      grandeTotal_(std::move(grandeTotal)), numeroMaquina_(std::move(numeroMaquina)),
      numeroSerie_(std::move(numeroSerie)) {}

TAuxiliarSincronizacao::~TAuxiliarSincronizacao() = default;

// The caller owns the query, which works on conexao_ and so must be released before that
// connection goes away.
TAuxiliarSincronizacao::PQuery TAuxiliarSincronizacao::CriaDataSet() { return std::make_unique<Query>(conexao_); }

TAuxiliarSincronizacao::PQuery TAuxiliarSincronizacao::CriaQuery() { return std::make_unique<Query>(conexao_); }

// A null pointer is accepted. Afterwards the caller's pointer is null, so a second call does
// nothing.
void TAuxiliarSincronizacao::LiberaQuery(PQuery& q) {
    if (!q) return;
    q->Close();
    q.reset();
}

// ---- Select texts -----------------------------------------------------------------------------

std::string TAuxiliarSincronizacao::sqlProduto() const {
    // Prices come either from the branch table or from the product itself. Both variants deliver
    // the same column names, so CriaProduto does not need to know which one was used.
    const char* precos = params_.PrecoPorFilial ? "PrecoFilial" : "Produto";
    // The branch price table names its captions DescPreco1 to DescPreco4.
    const std::string rotulos =
        params_.PrecoPorFilial
            ? "PrecoFilial.DescPreco1 AS DescricaoPreco, PrecoFilial.DescPreco2 AS DescricaoPreco2, "
              "PrecoFilial.DescPreco3 AS DescricaoPreco3, PrecoFilial.DescPreco4 AS DescricaoPreco4, "
            : "Produto.DescricaoPreco, Produto.DescricaoPreco2, Produto.DescricaoPreco3, Produto.DescricaoPreco4, ";
    // The text ends after the joins, without a WHERE, so that callers can append a condition or
    // one more join. It always contains :PCodEmpresa, which AbreProduto and ExisteProdutoGrade
    // rely on when they fill it in.
    std::string sql =
        "SELECT Produto.CodProd, Produto.Referencia, Produto.RefFabricante, Produto.Descricao, Produto.TipoProd, "
        "Produto.AliqIss, Produto.AliqIcmsPdv, Produto.AliqIcmsReg00, Produto.BaseIcmsReg00, Produto.SubsTrib, "
        "Produto.Grade, Produto.ControleSerie, Produto.UnidadeSaida, Produto.Ativo, Produto.ProdBloqueado, "
        "Produto.CodProdBaixa, Produto.FatorConvBaixa, Produto.MultDivBaixa, ClasFisc.PisConfRetido, "
        "Cst.IsentoOutras, Produto.CodGrupo, Produto.ControleLote, Produto.Descricao2, Produto.Fracionado, "
        "Produto.CodTribut00, Produto.FarmaciaPopular, ClasFisc.CodigoNcm, ProdutoDetalhe.CodigoNBS, "
        "ProdutoDetalhe.CodCSOSN, TributacaoICMSEmpresa.AliqICMS AS AliqICMSEmpresa, "
        "TributacaoICMSEmpresa.AliqICMSECF AS AliqICMSECFEmpresa, TributacaoICMSEmpresa.BaseICMS AS BaseICMSEmpresa, "
        "TributacaoICMSEmpresa.SubsTrib AS SubsTribEmpresa, TributacaoICMSEmpresa.CodClasFis AS CodClasFisEmpresa, "
        "COALESCE(ProdutoDetalhe.AliqPis, 0) AS AliqPis, COALESCE(ProdutoDetalhe.Pis_Cst, 0) AS PisCst, "
        "COALESCE(ProdutoDetalhe.AliqCofins, 0) AS AliqCofins, COALESCE(ProdutoDetalhe.Cofins_Cst, 0) AS CofinsCst, "
        "Produto.Peso, Produto.IAT, ";
    // Each piece ends in a comma and a blank, and so do the captions that follow. The promotion
    // columns close the list without a comma; a new column has to go before them or the statement
    // breaks at FROM.
    for (const char* c : {"Preco", "Preco2", "Preco3", "Preco4"}) sql += std::string(precos) + "." + c + ", ";
    sql += rotulos;
    sql += std::string(precos) + ".PrecoPromo, " + precos + ".DataIniPromo, " + precos + ".DataFimPromo ";
    // Left joins keep a product that has no detail, tax class or company tax row; its missing
    // columns arrive as null, except those wrapped in COALESCE, which arrive as 0.
    sql += "FROM Produto "
           "LEFT JOIN ProdutoDetalhe ON ProdutoDetalhe.CodProd = Produto.CodProd "
           "LEFT JOIN Cst ON Produto.CodTribut00 = Cst.CodTribut "
           "LEFT JOIN ClasFisc ON Produto.CodClasFis = ClasFisc.CodClasFis "
           "LEFT JOIN TributacaoICMSEmpresa ON TributacaoICMSEmpresa.CodEmpresa = :PCodEmpresa "
           "AND TributacaoICMSEmpresa.CodProd = Produto.CodProd ";
    // An inner join, unlike the others: with branch prices on, a product without a price row for
    // this company is not found at all.
    if (params_.PrecoPorFilial)
        sql += "INNER JOIN PrecoFilial ON PrecoFilial.CodProd = Produto.CodProd AND PrecoFilial.CodEmpresa = :PCodEmpresa ";
    return sql;
}

std::string TAuxiliarSincronizacao::sqlProdutoPorCodigo() const {
    return sqlProduto() + "WHERE Produto.CodProd = :PCodProd";
}

std::string TAuxiliarSincronizacao::sqlProdutoPorReferencia() const {
    return sqlProduto() + "WHERE Produto.Referencia = :PReferencia";
}

std::string TAuxiliarSincronizacao::sqlProdutoPorRefFabricante() const {
    return sqlProduto() + "WHERE Produto.RefFabricante = :PRefFabricante";
}

std::string TAuxiliarSincronizacao::sqlProdutoPorGrade() const {
    // Appended while the statement is still in its joins, hence the WHERE at the very end. This
    // lookup also demands an active product, null counting as active; the searches by code,
    // reference and maker's reference do not filter on Ativo.
    return sqlProduto() +
           "INNER JOIN ProdGrade ON ProdGrade.CodProd = Produto.CodProd AND ProdGrade.CodGrade = :PCodGrade "
           "AND (Produto.Ativo = 'S' OR Produto.Ativo IS NULL) "
           "WHERE Produto.CodProd = :PCodProd";
}

std::string TAuxiliarSincronizacao::sqlGradePorCodBarra() {
    // Delivers just the codes. BuscaProduto passes them to BuscaProdutoGrade, which loads the full
    // product row.
    return "SELECT ProdGrade.CodProd, ProdGrade.CodGrade, ProdGrade.PrecoGrade FROM ProdGrade "
           "WHERE ProdGrade.CodBarra = :PCodBarra AND (ProdGrade.Ativa = 'S' OR ProdGrade.Ativa IS NULL)";
}

std::string TAuxiliarSincronizacao::sqlProdutoPorSerie() {
    // A serial number counts within the current company and for products that have serial control
    // switched on; another company's row with the same number is not found.
    return "SELECT ContSer.CodProd FROM ContSer INNER JOIN Produto ON Produto.CodProd = ContSer.CodProd "
           "WHERE ContSer.CodEmpresa = :PCodEmpresa AND ContSer.NumSerie = :PNumSerie AND ContSer.TipoMov < '50' "
           "AND ContSer.MovAtual = 'S' AND Produto.ControleSerie = 'S'";
}

std::string TAuxiliarSincronizacao::sqlGrade() {
    return "SELECT Grade.CodGrade, Grade.Descricao FROM Grade WHERE Grade.CodGrade = :PCodGrade";
}

std::string TAuxiliarSincronizacao::sqlSubGrades() {
    // Joins the table with itself without a link, each side being fixed by its own code. If either
    // half of the grade is unknown there is no row at all, not half a description.
    return "SELECT S1.DescSubGrade AS DescSubGrade1, S2.DescSubGrade AS DescSubGrade2 FROM SubGrade S1, SubGrade S2 "
           "WHERE S1.CodSubGrade = :PCodSubGrade1 AND S2.CodSubGrade = :PCodSubGrade2";
}

std::string TAuxiliarSincronizacao::sqlPrecoGrade() {
    // The base ends in AND, so each half of the union must add its own condition. The first half
    // takes grades with a price above 0, the second those with 0 or null and gives them the
    // product's price. A grade therefore falls into one half at most: 12.50 is used as it is, 0
    // yields Produto.Preco.
    const std::string base =
        "SELECT Grade.CodGrade AS Codigo, Grade.Descricao AS Grade, %PRECO% AS PrecoGrade FROM Produto "
        "INNER JOIN ProdGrade ON ProdGrade.CodProd = Produto.CodProd "
        "AND (ProdGrade.Ativa = 'S' OR ProdGrade.Ativa IS NULL) "
        "INNER JOIN Grade ON ProdGrade.CodGrade = Grade.CodGrade "
        "WHERE Produto.CodProd = :PCodProd AND Grade.CodGrade = :PCodGrade AND ";
    return plat::ReplaceAll(base, "%PRECO%", "ProdGrade.PrecoGrade") + "ProdGrade.PrecoGrade > 0 UNION " +
           plat::ReplaceAll(base, "%PRECO%", "Produto.Preco") +
           "(ProdGrade.PrecoGrade = 0 OR ProdGrade.PrecoGrade IS NULL)";
}

std::string TAuxiliarSincronizacao::sqlPrecoSubGrade() {
    // Same split by price as sqlPrecoGrade, for grades made of two parts of two characters: "0102"
    // joins sub-grade "01" with sub-grade "02". Both parts must exist, or there is no row.
    const std::string base =
        "SELECT SubGrade1.CodSubGrade || SubGrade2.CodSubGrade AS Codigo, "
        "SubGrade1.DescSubGrade || '-' || SubGrade2.DescSubGrade AS Grade, %PRECO% AS PrecoGrade FROM Produto "
        "INNER JOIN ProdGrade ON ProdGrade.CodProd = Produto.CodProd "
        "AND (ProdGrade.Ativa = 'S' OR ProdGrade.Ativa IS NULL) "
        "INNER JOIN SubGrade SubGrade1 ON SubGrade1.CodSubGrade = SUBSTRING(ProdGrade.CodGrade FROM 1 FOR 2) "
        "INNER JOIN SubGrade SubGrade2 ON SubGrade2.CodSubGrade = SUBSTRING(ProdGrade.CodGrade FROM 3 FOR 2) "
        "WHERE Produto.CodProd = :PCodProd AND ProdGrade.CodGrade = :PCodGrade AND ";
    return plat::ReplaceAll(base, "%PRECO%", "ProdGrade.PrecoGrade") + "ProdGrade.PrecoGrade > 0 UNION " +
           plat::ReplaceAll(base, "%PRECO%", "Produto.Preco") +
           "(ProdGrade.PrecoGrade = 0 OR ProdGrade.PrecoGrade IS NULL)";
}

// ---- Product search ---------------------------------------------------------------------------

bool TAuxiliarSincronizacao::AbreProduto(Query& q, const std::string& sql, const char* parametro,
                                         const std::string& valor) {
    // The query is reused for several attempts, so the former result is closed before the text
    // changes. On true it stays open on the first row, ready for CriaProduto; on false it is open
    // but empty. `parametro` must occur in `sql`.
    q.Close();
    q.SetSQL(sql);
    q.ParamByName("PCodEmpresa").AsString(controle_.getCodEmpresa());
    q.ParamByName(parametro).AsString(valor);
    q.Open();
    return !q.Eof();
}

bool TAuxiliarSincronizacao::BuscaPorCodigo(Query& q, const std::string& codigo) {
    // Product codes have at most six characters. Closing matters here: otherwise a row left by an
    // earlier attempt could be taken by TemLinha as the result of this one.
    if (codigo.empty() || codigo.size() > 6) {
        q.Close();
        return false;
    }
    return AbreProduto(q, sqlProdutoPorCodigo(), "PCodProd", Funcoes().ZerosEsquerda(codigo, 6));
}

bool TAuxiliarSincronizacao::BuscaPorReferencia(Query& q, const std::string& codigo) {
    const std::string ref = params_.UsaCartaoNovartis ? Funcoes().ZerosEsquerda(codigo, 13) : codigo;
    return AbreProduto(q, sqlProdutoPorReferencia(), "PReferencia", ref);
}

bool TAuxiliarSincronizacao::BuscaPorRefFabricante(Query& q, const std::string& codigo) {
    return AbreProduto(q, sqlProdutoPorRefFabricante(), "PRefFabricante", codigo);
}

bool TAuxiliarSincronizacao::BuscaPorReferenciaBalanca(Query& q, const std::string& referencia) {
    // The reference goes in exactly as cut from the label, without the ZerosEsquerda step that
    // BuscaPorReferencia may apply.
    return AbreProduto(q, sqlProdutoPorReferencia(), "PReferencia", referencia);
}

std::string TAuxiliarSincronizacao::CodigoPorSerie(const std::string& numSerie) {
    Query q(conexao_);
    q.SetSQL(sqlProdutoPorSerie());
    q.ParamByName("PCodEmpresa").AsString(controle_.getCodEmpresa());
    q.ParamByName("PNumSerie").AsString(numSerie);
    q.Open();
    // Empty text stands for "not found"; BuscaPorCodigo turns it down without running a query.
    return q.Eof() ? std::string() : plat::Trim(LeTexto(q, "CodProd"));
}

// Tries, in this order: product code when `porCodigo` is set, scale label, grade, serial number
// and the configured search order. The first hit wins, so moving a step changes which product an
// ambiguous code yields. Returns null when nothing matches; errors from the queries or from
// CriaProduto pass to the caller.
TAuxiliarSincronizacao::PProduto TAuxiliarSincronizacao::BuscaProduto(const std::string& codigoDigitado, bool porCodigo) {
    // Characters after the twentieth are dropped before any search. Positions in Copy count from
    // 1.
    const std::string codigo = plat::Copy(codigoDigitado, 1, 20);
    PQuery q = CriaQuery();
    // On a hit the query already stands on the row, and the whole search below is skipped on the
    // way to the final CriaProduto.
    const bool achouPorCodigo = porCodigo && !plat::Trim(codigo).empty() && BuscaPorCodigo(*q, codigo);
    if (!achouPorCodigo) {
        // In this mode the reference is the sole search and its answer is final. The restriction
        // is lifted when no sale is in progress and quotation import is on, so that the other
        // searches can run.
        if (params_.VenderSomenteCodBarra && (params_.VendaEmAndamento || params_.ImportaOrcamento != "S"))
            return BuscaPorReferencia(*q, codigo) ? CriaProduto(*q) : nullptr;

        if (PProduto p = BuscaProdutoBalanca(codigo)) return p;

        if (params_.ControleGrade == "S") {
            // Ten characters are read as product plus grade: "0001230102" becomes product "000123"
            // and grade "0102". A miss is not final, since the same ten characters may still be a
            // bar code.
            if (codigo.size() == 10)
                if (PProduto p = BuscaProdutoGrade(plat::Copy(codigo, 1, 6), plat::Copy(codigo, 7, 4))) return p;
            Query g(conexao_);
            g.SetSQL(sqlGradePorCodBarra());
            g.ParamByName("PCodBarra").AsString(codigo);
            g.Open();
            // A grade found by bar code settles the search, even if BuscaProdutoGrade then returns
            // null because the product is inactive.
            if (!g.Eof()) {
                const std::string codProd = plat::Trim(LeTexto(g, "CodProd"));
                const std::string codGrade = plat::Trim(LeTexto(g, "CodGrade"));
                g.Close();
                return BuscaProdutoGrade(codProd, codGrade);
            }
        }

        if (params_.ControleSerie == "S") {
            const std::string codProd = CodigoPorSerie(codigo);
            // With an unknown serial number codProd is empty, so this fails and the configured
            // order below gets its turn.
            if (BuscaPorCodigo(*q, codProd)) {
                PProduto p = CriaProduto(*q);
                if (p) {
                    // The typed text was the serial number itself, so it is attached to the
                    // product; otherwise the caller would know the product but not which piece was
                    // read.
                    auto serial = std::make_unique<TSerial>();
                    serial->SetNumero(codigo);
                    p->Seriais->adicionar(std::move(serial));
                }
                return p;
            }
        }

        for (int i = 1; i <= 3; ++i) {
            // Each of the three places holds "C" for code, "R" for reference or "F" for the
            // maker's reference. With "R", "C", "F" a text matching both a reference and a code
            // gives the product with that reference. A letter outside these three skips its place.
            const std::string letra = controle_.getOrdemPesquisa(i);
            bool achou = false;
            if (letra == "C") achou = BuscaPorCodigo(*q, codigo);
            else if (letra == "R") achou = BuscaPorReferencia(*q, codigo);
            else if (letra == "F") achou = BuscaPorRefFabricante(*q, codigo);
            if (achou) break;
        }
    }
    // After a failed search the query is closed or empty, and both cases end in null.
    return TemLinha(*q) ? CriaProduto(*q) : nullptr;
}

bool TAuxiliarSincronizacao::ExisteProdutoGrade(Query& q, const std::string& codProd, const std::string& codGrade) {
    // Fills in three parameters, one more than AbreProduto handles. On true the query stays open
    // on the row for CriaProduto.
    q.Close();
    q.SetSQL(sqlProdutoPorGrade());
    q.ParamByName("PCodEmpresa").AsString(controle_.getCodEmpresa());
    q.ParamByName("PCodProd").AsString(codProd);
    q.ParamByName("PCodGrade").AsString(codGrade);
    q.Open();
    return !q.Eof();
}

// Builds the product first and then adds the grade's code, description and price. Null means that
// product and grade do not belong together or the product is inactive; an unknown grade
// description still returns the product, just without grade data.
TAuxiliarSincronizacao::PProduto TAuxiliarSincronizacao::BuscaProdutoGrade(const std::string& codProd,
                                                                           const std::string& codGrade) {
    PProduto p;
    {
        // The inner scope releases the product query before the grade queries open theirs.
        Query q(conexao_);
        if (!ExisteProdutoGrade(q, codProd, codGrade)) return nullptr;
        p = CriaProduto(q);
    }
    if (!p) return nullptr;
    // Replaces PrecoUnit alone; PrecoCadastro keeps the price from the product row.
    auto precoDaGrade = [&](const std::string& sql) {
        Query q(conexao_);
        q.SetSQL(sql);
        q.ParamByName("PCodProd").AsString(p->CodProd);
        q.ParamByName("PCodGrade").AsString(codGrade);
        q.Open();
        // No active grade row leaves the price the product was built with.
        if (!q.Eof()) p->PrecoUnit = LeReal(q, "PrecoGrade");
    };
    // Kind 1 has a single description for the whole code, kind 3 one for each half: "0102" is
    // looked up as "01" and "02" and the two texts are joined with a blank. Other kinds return the
    // product unchanged.
    if (p->TipoGrade == 1) {
        Query q(conexao_);
        q.SetSQL(sqlGrade());
        q.ParamByName("PCodGrade").AsString(codGrade);
        q.Open();
        if (!q.Eof()) {
            p->CodGrade = codGrade;
            p->DescricaoGrade = LeTexto(q, "Descricao");
            precoDaGrade(sqlPrecoGrade());
        }
    } else if (p->TipoGrade == 3) {
        Query q(conexao_);
        q.SetSQL(sqlSubGrades());
        q.ParamByName("PCodSubGrade1").AsString(plat::Copy(codGrade, 1, 2));
        q.ParamByName("PCodSubGrade2").AsString(plat::Copy(codGrade, 3, 2));
        q.Open();
        if (!q.Eof()) {
            p->CodGrade = codGrade;
            p->DescricaoGrade = LeTexto(q, "DescSubGrade1") + " " + LeTexto(q, "DescSubGrade2");
            precoDaGrade(sqlPrecoSubGrade());
        }
    }
    return p;
}

// The value follows directly after the reference. With 7 reference digits, 5 value digits and 2
// decimals, "2000123012345" gives positions 8 to 12, "01234", and so 12.34; the last digit is not
// read. Text that is not a number gives 0.
double TAuxiliarSincronizacao::ValorEtiquetaBalanca(const std::string& etiqueta) const {
    const int digsRef = plat::StrToIntDef(params_.DigsRefCodBarra, 0);
    const int digsValor = plat::StrToIntDef(params_.DigsValorCodBarra, 0);
    const int decimais = plat::StrToIntDef(params_.DecimaisCodBarra, 0);
    const std::int64_t inteiro = plat::StrToInt64Def(plat::Copy(etiqueta, digsRef + 1, digsValor), 0);
    return static_cast<double>(inteiro) / std::pow(10.0, decimais);
}

// Searches for a quantity whose total, at this price and cut to cents by AjustaDecimais, equals
// the label value. A plain division is not enough, because the quantity has limited decimals and
// the product of both may miss the printed total. A price of 0 or less returns 0 and so avoids the
// division.
double TAuxiliarSincronizacao::QuantidadePorValor(double precoUnit, double valor) const {
    if (precoUnit <= 0) return 0;
    TFuncoesMirvano& f = Funcoes();
    // The smallest change in quantity: 0.001 with three decimals.
    const double passo = 1.0 / std::pow(10.0, params_.DecimaisQuant);
    // Each pass lowers the label value by a cent; a value spent to nothing gives no quantity
    // instead of looping.
    while (f.Arredonda(2, valor) > 0) {
        double x = f.AjustaQuantidade(valor / precoUnit);
        const double alvo = f.AjustaDecimais(2, valor);
        // Goes upwards only. While the total is below the target the quantity grows by one step;
        // an equal total is the answer; a total above the target leaves the loop, and the next
        // pass tries a cent less with a fresh first guess. The comparison needs both sides to go
        // through AjustaDecimais, or equal amounts could differ in their last bits.
        for (;;) {
            const double a = f.AjustaDecimais(2, precoUnit * x);
            if (alvo > a) {
                x += passo;
                continue;
            }
            if (alvo == a) return x;
            break;
        }
        valor -= 0.01;
    }
    return 0;
}

TAuxiliarSincronizacao::PProduto TAuxiliarSincronizacao::BuscaProdutoBalanca(const std::string& etiqueta) {
    const std::string& iden = params_.IdenBalancaCodBarra;
    // Null here means "not a scale label" and lets BuscaProduto carry on. An empty marker or "?"
    // switches scale labels off.
    if (iden == "?" || iden.empty()) return nullptr;
    // The total length must match exactly and the first character must equal the first one of the
    // marker, which keeps other bar codes from being cut up as labels.
    if (static_cast<int>(etiqueta.size()) != params_.TamanhoCodBarraBalanca()) return nullptr;
    if (etiqueta[0] != iden[0]) return nullptr;
    PProduto p;
    {
        Query q(conexao_);
        // Cut from position 1, so the marker character is part of the reference: with 7 digits
        // "2000123012345" is looked up as "2000123", and the product must be registered that way.
        const std::string referencia = plat::Copy(etiqueta, 1, plat::StrToIntDef(params_.DigsRefCodBarra, 0));
        if (!BuscaPorReferenciaBalanca(q, referencia)) return nullptr;
        p = CriaProduto(q);
    }
    if (!p) return nullptr;
    // For goods sold by the piece the number on the label is ignored. Otherwise "V" means that it
    // is an amount of money, to be divided by the price, and other settings mean that it is the
    // quantity itself. With an amount but no price the quantity is left as it was.
    if (p->GetUnidadeSaida() != "UNID") {
        const double v = ValorEtiquetaBalanca(etiqueta);
        if (params_.TipoCodBarra != "V") p->Quantidade = v;
        else if (p->PrecoUnit > 0) p->Quantidade = QuantidadePorValor(p->PrecoUnit, v);
    }
    p->LidoBalanca = true;
    return p;
}

bool TAuxiliarSincronizacao::CodigoContemMarca2(const classProduto::TProduto& produto) const {
    // The setting is tested first so that an empty one marks no product.
    return !params_.ServPortabilidade.empty() && plat::Pos(params_.ServPortabilidade, produto.CodProd) > 0;
}

// Turns the current row into a product without moving the query, which stays open while the tax
// load and kit queries run. The order of the tax steps matters: row copy, AplicaTributos, then the
// check of the code it found. Throws when that check fails, so the caller gets no half-valid
// product.
TAuxiliarSincronizacao::PProduto TAuxiliarSincronizacao::CriaProduto(Query& q) {
    TFuncoesMirvano& f = Funcoes();
    auto p = std::make_unique<classProduto::TProduto>();
    p->CodProd = plat::Trim(LeTexto(q, "CodProd"));
    p->Referencia = LeTexto(q, "Referencia");
    p->RefFabricante = LeTexto(q, "RefFabricante");
    p->Descricao = LeTexto(q, "Descricao");
    p->PrecoUnit = f.AjustaValorUnitario(LeReal(q, "Preco"));
    p->Preco2 = f.AjustaValorUnitario(LeReal(q, "Preco2"));
    p->Preco3 = f.AjustaValorUnitario(LeReal(q, "Preco3"));
    p->Preco4 = f.AjustaValorUnitario(LeReal(q, "Preco4"));
    // Same value as PrecoUnit at this point. A grade price may overwrite PrecoUnit later, and this
    // field then still holds the price from the row.
    p->PrecoCadastro = f.AjustaValorUnitario(LeReal(q, "Preco"));
    p->Rotulo1 = LeTexto(q, "DescricaoPreco");
    p->Rotulo2 = LeTexto(q, "DescricaoPreco2");
    p->Rotulo3 = LeTexto(q, "DescricaoPreco3");
    p->Rotulo4 = LeTexto(q, "DescricaoPreco4");
    p->TipoGrade = dbacesso::LeInteiro(q, "Grade");
    // With serial control off in the settings the product's own flag is not read, and the field
    // keeps its initial value.
    if (params_.ControleSerie == "S") p->ControleSerie = plat::Trim(LeTexto(q, "ControleSerie"));
    p->UnidadeSaida = LeTexto(q, "UnidadeSaida");
    p->CodProdBaixa = plat::Trim(LeTexto(q, "CodProdBaixa"));
    p->FatorConvBaixa = LeReal(q, "FatorConvBaixa");
    p->MultDivBaixa = plat::Trim(LeTexto(q, "MultDivBaixa"));

    const TDadosTributarios d = TDadosTributarios::DaLinha(q);
    // Must be set before AplicaTributos, because RetornaCodigoAliquota reads it from the product
    // to choose between the service and the goods codes.
    p->TipoProd = d.TipoProd;
    AplicaTributos(*p, d);

    p->CodGrupo = LeTexto(q, "CodGrupo");
    p->TipoQuant = params_.TipoQuant;
    p->TipoDesconto = params_.TipoDesc;
    p->DecimaisValor = params_.DecimaisValor;
    p->ControleLote = plat::Trim(LeTexto(q, "ControleLote"));
    p->Descricao2 = LeTexto(q, "Descricao2");
    p->PrecoPromocao = f.AjustaValorUnitario(LeReal(q, "PrecoPromo"));
    p->InicioPromocao = LeDataHora(q, "DataIniPromo");
    p->FimPromocao = LeDataHora(q, "DataFimPromo");
    p->Fracionado = Sim(LeTexto(q, "Fracionado"));
    p->FarmaciaPopular = Sim(LeTexto(q, "FarmaciaPopular"));
    p->CstCsosn = plat::Trim(LeTexto(q, "CodCSOSN"));
    p->CodigoNcm = d.CodigoNcm;
    p->CodTribut00 = d.CodTribut00;
    p->CodigoNBS = d.CodigoNBS;
    p->AliqPis = LeReal(q, "AliqPis");
    p->PisCst = CstPisProduto(d);
    p->AliqCofins = LeReal(q, "AliqCofins");
    p->CofinsCst = CstCofinsProduto(d);
    p->PesoUnitario = LeReal(q, "Peso");
    p->IAT = plat::Trim(LeTexto(q, "IAT"));
    // Services are looked up by their NBS code, everything else by NCM. A blank code skips the
    // lookup, so StrToInt is not handed empty text, and CargaTributaria stays unset.
    if (d.TipoProd == "S") {
        if (!d.CodigoNBS.empty()) p->CargaTributaria = RetornaCargaTributaria(d.TipoProd, plat::StrToInt(d.CodigoNBS));
    } else if (!d.CodigoNcm.empty()) {
        p->CargaTributaria = RetornaCargaTributaria(d.TipoProd, plat::StrToInt(d.CodigoNcm));
    }
    if (CodigoContemMarca2(*p)) {
        p->Operacao = 6;
        p->CodTVenda = params_.TipoVendaServTim;
    }
    // Needs the CodAliquota set by AplicaTributos, and runs before the kit is read, so a product
    // without a valid rate costs no more queries.
    VerificaAliquotaValida(*p);
    // Kit stays unset for a plain product, which tells it apart from a kit.
    if (ProdutoEhKit(p->CodProd)) p->Kit = RetornaComponentesKit(p->CodProd);
    return p;
}

// ---- Kits, lots, units, grades ----------------------------------------------------------------

bool TAuxiliarSincronizacao::ProdutoEhKit(const std::string& codigo) {
    // A failing query is let through: a kit read as a plain product would go up without its
    // components.
    Query q(conexao_);
    q.SetSQL("SELECT CodProd FROM KitPadrao WHERE CodKit = :PCodKit");
    q.ParamByName("PCodKit").AsString(codigo);
    q.Open();
    // One component row is enough to make the code a kit.
    return !q.Eof();
}

std::unique_ptr<TComponentesKit> TAuxiliarSincronizacao::RetornaComponentesKit(const std::string& codKit) {
    // Errors go to the caller for the same reason as in ProdutoEhKit.
    Query q(conexao_);
    // Prices are the current ones of the product table, not those agreed in an order. The inner
    // join leaves out a component whose product no longer exists. The list returned may be empty
    // but is not null.
    q.SetSQL("SELECT K.CodProd, K.Quantidade, P.Preco FROM KitPadrao K INNER JOIN Produto P ON P.CodProd = K.CodProd "
             "WHERE K.CodKit = :PCodKit");
    q.ParamByName("PCodKit").AsString(codKit);
    q.Open();
    auto kit = std::make_unique<TComponentesKit>();
    for (; !q.Eof(); q.Next()) {
        auto c = std::make_unique<TComponenteKit>();
        c->SetCodProd(plat::Trim(LeTexto(q, "CodProd")));
        c->SetQuantidade(LeReal(q, "Quantidade"));
        c->SetPreco(LeReal(q, "Preco"));
        kit->Add(std::move(c));
    }
    return kit;
}

std::unique_ptr<TComponentesKit> TAuxiliarSincronizacao::RetornaComponentesKitPedido(const std::string& codKit,
                                                                                     const std::string& codOrcped) {
    try {
        std::string sql;
        // Reads the components as stored with the order or quotation, at the price recorded there.
        // Both settings may be on; the quotation text is then assigned last and wins, so
        // `codOrcped` must be a quotation code in that case.
        if (params_.ImportaPedido == "S")
            sql = "SELECT K.CodProd, K.Quantidade, K.PrecoUnit FROM PedidoIKit K "
                  "WHERE K.CodKit = :PCodKit AND K.CodPedido = :PCodOrcped";
        if (params_.ImportaOrcamento == "S")
            sql = "SELECT OrcItensKit.CodProd, OrcItensKit.Quantidade, OrcItensKit.PrecoUnit FROM OrcItensKit "
                  "WHERE OrcItensKit.CodKit = :PCodKit AND OrcItensKit.CodOrc = :PCodOrcped";
        // Thrown inside the try block, so this message also gets the heading added below.
        if (sql.empty()) throw plat::Exception("Nenhuma importação de pedidos ou orçamentos configurada.");
        Query q(conexao_);
        q.SetSQL(sql);
        q.ParamByName("PCodKit").AsString(codKit);
        q.ParamByName("PCodOrcped").AsString(codOrcped);
        q.Open();
        auto kit = std::make_unique<TComponentesKit>();
        for (; !q.Eof(); q.Next()) {
            auto c = std::make_unique<TComponenteKit>();
            c->SetCodProd(plat::Trim(LeTexto(q, "CodProd")));
            c->SetQuantidade(LeReal(q, "Quantidade"));
            c->SetPreco(LeReal(q, "PrecoUnit"));
            kit->Add(std::move(c));
        }
        return kit;
    } catch (const std::exception& e) {
        // Wraps whatever went wrong in one exception type and keeps the original text after the
        // heading.
        throw plat::Exception(std::string("Erro ao buscar componentes do kit do pedido:") + "\r" + e.what());
    }
}

std::unique_ptr<TColLotes> TAuxiliarSincronizacao::RetornaLotesItem(const std::string& codPedido,
                                                                    const std::string& codProd) {
    Query q(conexao_);
    // The lots of an order item are reached through the movement table, matched on company,
    // movement type, document and product; Lotes then supplies the dates and amounts. Cancelled
    // items are left out, with null read as not cancelled. An item without lots gives an empty
    // list.
    q.SetSQL("SELECT Lotes.CodEmpresa, Lotes.TipoMov, Lotes.CodFornec, PedidoI.CodPedido, PedidoI.CodProd, "
             "Lotes.CodLote, Lotes.Dt_Fabricacao, Lotes.Dt_Validade, Lotes.Preco, Lotes.Quantidade, Lotes.QtdeBaixada "
             "FROM PedidoI INNER JOIN LoteMovBaixa ON LoteMovBaixa.CodEmpresa = PedidoI.CodEmpresa "
             "AND PedidoI.TipoPedido = LoteMovBaixa.TipoMov AND PedidoI.CodPedido = LoteMovBaixa.Documento "
             "AND LoteMovBaixa.CodProd = PedidoI.CodProd "
             "INNER JOIN Lotes ON Lotes.CodEmpresa = PedidoI.CodEmpresa AND Lotes.CodProd = PedidoI.CodProd "
             "AND Lotes.CodLote = LoteMovBaixa.CodLote "
             "WHERE PedidoI.CodEmpresa = :PCodEmpresa AND PedidoI.CodPedido = :PCodPedido "
             "AND PedidoI.CodProd = :PCodProd AND (PedidoI.Cancelado IS NULL OR PedidoI.Cancelado = 'N')");
    q.ParamByName("PCodEmpresa").AsString(controle_.getCodEmpresa());
    q.ParamByName("PCodPedido").AsString(codPedido);
    q.ParamByName("PCodProd").AsString(codProd);
    q.Open();
    auto lotes = std::make_unique<TColLotes>();
    for (; !q.Eof(); q.Next()) {
        auto l = std::make_unique<TLote>();
        l->CodEmpresa = LeTexto(q, "CodEmpresa");
        l->TipoMov = LeTexto(q, "TipoMov");
        l->CodFornec = LeTexto(q, "CodFornec");
        // The lot's document is the order's code, not a column of the Lotes table.
        l->Documento = LeTexto(q, "CodPedido");
        l->CodProd = LeTexto(q, "CodProd");
        l->CodLote = LeTexto(q, "CodLote");
        l->DataFabricacao = LeDataHora(q, "Dt_Fabricacao");
        l->DataValidade = LeDataHora(q, "Dt_Validade");
        l->Preco = LeReal(q, "Preco");
        l->Quantidade = LeReal(q, "Quantidade");
        l->QtdBaixada = LeReal(q, "QtdeBaixada");
        lotes->adicionar(std::move(l));
    }
    return lotes;
}

void TAuxiliarSincronizacao::AjustaUnidadeVenda(classProduto::TProduto& produto, const std::string& unidade) {
    Query q(conexao_);
    q.SetSQL("SELECT FatorConversao, MultDivide FROM ProdUnid WHERE CodProd = :PCodProd");
    q.ParamByName("PCodProd").AsString(produto.CodProd);
    q.Open();
    // Without a conversion row the product keeps its own unit and factors. Unit and factors change
    // together, since a new unit with the old factor would give wrong stock amounts.
    if (q.Eof()) return;
    produto.UnidadeSaida = unidade;
    produto.FatorConvBaixa = LeReal(q, "FatorConversao");
    produto.MultDivBaixa = plat::Trim(LeTexto(q, "MultDivide"));
}

// Hands over an open query that may have no row: the caller must test for the end before reading
// and owns the query afterwards. A grade not linked to this product gives no row, even if it
// exists for others.
TAuxiliarSincronizacao::PQuery TAuxiliarSincronizacao::RetornaGradeWeb(const std::string& codProd,
                                                                       const std::string& codGrade) {
    PQuery q = CriaDataSet();
    q->SetSQL("SELECT Grade.Cod_Grade_Java, Grade.Descricao, Grade.DescGradeCompleta, ProdGrade.Ativa FROM Grade "
              "INNER JOIN ProdGrade ON ProdGrade.CodGrade = Grade.CodGrade AND ProdGrade.CodProd = :PCodProd "
              "WHERE Grade.CodGrade = :PCodGrade");
    q->ParamByName("PCodProd").AsString(codProd);
    q->ParamByName("PCodGrade").AsString(codGrade);
    q->Open();
    return q;
}

std::string TAuxiliarSincronizacao::RetornaChaveClienteProspeccao(const std::string& codCliente) {
    // A sale without a customer is normal and must not depend on the data module being there.
    if (codCliente.empty()) return "";
    try {
        TDmPdvFisc* dm = DmPdvFisc();
        // A missing module is reported like any other failure, through the handler below, instead
        // of being used as a null pointer.
        if (!dm) throw plat::Exception("Módulo de dados do PDV não criado.");
        return dm->BuscaIdentificacaoCliente(codCliente);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao monta chave do cliente em prospecção. Motivo: ") + e.what());
    }
}

// ---- Tax derivation ---------------------------------------------------------------------------

std::string TAuxiliarSincronizacao::SubsTribEfetiva(const TDadosTributarios& d) const {
    // A company value replaces the product's own whenever the column is not null. The three
    // methods below follow the same rule.
    return d.SubsTribEmpresa ? *d.SubsTribEmpresa : d.SubsTrib;
}

double TAuxiliarSincronizacao::BaseIcmsEfetiva(const TDadosTributarios& d) const {
    return d.BaseIcmsEmpresa ? *d.BaseIcmsEmpresa : d.BaseIcmsReg00;
}

double TAuxiliarSincronizacao::AliqIcmsEcfEfetiva(const TDadosTributarios& d) const {
    // A company rate of 0 wins over a product rate of 18. AliquotaProduto then sees 0 and moves on
    // to the general rate.
    return d.AliqICMSECFEmpresa ? *d.AliqICMSECFEmpresa : d.AliqIcmsPdv;
}

double TAuxiliarSincronizacao::AliqIcmsEfetiva(const TDadosTributarios& d) const {
    return d.AliqICMSEmpresa ? *d.AliqICMSEmpresa : d.AliqIcmsReg00;
}

std::string TAuxiliarSincronizacao::TipoAliquotaProduto(const TDadosTributarios& d) const {
    // The service test comes first, so a service stays "S" even when PisConfRetido is "0".
    // BuscaCodigoAliquota compares these letters with the type of each registered rate.
    if (d.TipoProd == "S") return "S";
    if (d.PisConfRetido == "0") return "R";
    return "N";
}

double TAuxiliarSincronizacao::AliquotaProduto(const TDadosTributarios& d) const {
    // Services take the ISS rate whatever their substitution flag says. For goods, substitution
    // means 0; then the printer rate counts if it is above 0, and the general rate otherwise:
    // printer 0 and general 12 give 12.
    if (TipoAliquotaProduto(d) == "S") return d.AliqIss;
    if (SubsTribEfetiva(d) == "S") return 0;
    const double ecf = AliqIcmsEcfEfetiva(d);
    return ecf > 0 ? ecf : AliqIcmsEfetiva(d);
}

// Gives a one-character state: "0" exempt, "1" not taxed, "2" substitution, "3" taxed. Three sets
// of rules exist, and the first setting that is on decides which one applies.
std::string TAuxiliarSincronizacao::SituacaoIcmsProduto(const TDadosTributarios& d) const {
    const double b = BaseIcmsEfetiva(d);
    const double e = AliqIcmsEcfEfetiva(d);
    const std::string t = SubsTribEfetiva(d);
    if (params_.ImportaOSQuelmoSeguro) {
        // Takes the second and third characters, skipping the first: "060" gives "60" and so "2".
        // Here the registered code alone decides; rates and base are not looked at.
        const std::string cst = plat::Copy(d.CodTribut00, 2, 2);
        if (cst == "40") return "0";
        if (cst == "41") return "1";
        if (cst == "60") return "2";
        return "3";
    }
    if (params_.UtilizaDavJava) {
        // The four conditions exclude each other, so their order does not matter. Other
        // combinations, such as rate 0 with base 50, return empty text.
        std::string s;
        if (e == 0 && b == 100 && t == "N") s = "0";
        if (e == 0 && b == 0 && t == "N") s = "1";
        if (e == 0 && b == 0 && t == "S") s = "2";
        if (e > 0 && b > 0 && t == "N") s = "3";
        return s;
    }
    if (t == "S") return "2";
    if (AliquotaProduto(d) > 0) return "3";
    // Reached with a printer rate above 0 only for a service whose ISS rate is not above 0; for
    // goods that rate has already made AliquotaProduto positive.
    if (e > 0) return "3";
    // No rate at all: the state registered with the tax code comes first, and without one the base
    // decides, "0" for a base above 0 and "1" for none.
    if (!d.IsentoOutras.empty()) return d.IsentoOutras;
    if (b > 0) return "0";
    return "1";
}

double TAuxiliarSincronizacao::CstPisProduto(const TDadosTributarios& d) const {
    const std::string s = plat::Trim(d.PisCst);
    // Blank text gives 49; anything else must be a number.
    return s.empty() ? 49 : plat::StrToFloat(s);
}

double TAuxiliarSincronizacao::CstCofinsProduto(const TDadosTributarios& d) const {
    const std::string s = plat::Trim(d.CofinsCst);
    return s.empty() ? 49 : plat::StrToFloat(s);
}

void TAuxiliarSincronizacao::AplicaTributos(classProduto::TProduto& p, const TDadosTributarios& d) const {
    const double base = BaseIcmsEfetiva(d);
    p.BaseIcms = base;
    p.SubsTrib = SubsTribEfetiva(d);
    p.TipoAliquota = TipoAliquotaProduto(d);
    // Looks at the product's own two rates, not at the company's. With base 0 and a rate of 18 the
    // product becomes state "1" with rate 0 instead of "3" with 18. Services are exempt from this
    // rule because their rate does not depend on the ICMS base.
    if (base == 0 && d.TipoProd != "S" && (d.AliqIcmsPdv > 0 || d.AliqIcmsReg00 > 0)) {
        // A full base reduction makes a registered rate not taxed.
        p.SituacaoIcms = "1";
        p.Aliquota = 0;
    } else {
        p.SituacaoIcms = SituacaoIcmsProduto(d);
        p.Aliquota = AliquotaProduto(d);
    }
    // Comes last, because the code is derived from the base, type, state, rate and substitution
    // flag written above.
    p.CodAliquota = RetornaCodigoAliquota(p);
}

// ---- Tax codes and texts ----------------------------------------------------------------------

std::string TAuxiliarSincronizacao::RetornaCodigoAliquota(const classProduto::TProduto& p) const {
    // The order decides: substitution before rate, rate before state. A product flagged for
    // substitution gets that code even if its rate is above 0. Every state other than "0", empty
    // text included, counts as not taxed.
    const TPrefixosAliquota& s = impressora_.prefixosAliquota;
    const bool servico = p.TipoProd == "S";
    if (p.SubsTrib == "S") return servico ? s.SubstituicaoISS : s.SubstituicaoICMS;
    if (p.Aliquota > 0) return BuscaCodigoAliquota(p.TipoAliquota, p.BaseIcms, p.Aliquota);
    if (p.SituacaoIcms != "0") return servico ? s.NaoIncidenciaISS : s.NaoIncidenciaICMS;
    return servico ? s.IsencaoISS : s.IsencaoICMS;
}

std::string TAuxiliarSincronizacao::BuscaCodigoAliquota(const std::string& tipo, double base, double aliquota) const {
    TFuncoesMirvano& f = Funcoes();
    // Both sides are rounded to two decimals, since an exact comparison of stored doubles could
    // miss equal rates.
    const double taxa = f.Arredonda(2, aliquota);
    const TColAliquota& tabela = params_.Aliquotas;
    // A reduced base first looks for a rate marked "Sim" in Complemento, whatever its type.
    // Without one the search is repeated with base 100, which skips this branch and therefore
    // ends.
    if (base != 100) {
        for (int i = 0; i < tabela.Count(); ++i) {
            const TAliquota* a = tabela.GetItem(i);
            if (f.Arredonda(2, a->Valor) == taxa && plat::Trim(a->Complemento) == "Sim") return a->Codigo;
        }
        return BuscaCodigoAliquota(tipo, 100, aliquota);
    }
    for (int i = 0; i < tabela.Count(); ++i) {
        const TAliquota* a = tabela.GetItem(i);
        if (f.Arredonda(2, a->Valor) == taxa && a->Tipo == tipo) return a->Codigo;
    }
    // Type "R" falls back to the "N" entry with the same rate: "R" at 18 finds "N" at 18 if no "R"
    // entry exists. The second call carries "N", so it cannot repeat. "xx" marks a rate that is
    // not registered, and VerificaAliquotaValida looks for exactly that text.
    if (tipo == "R") return BuscaCodigoAliquota("N", 100, aliquota);
    return "xx";
}

std::unique_ptr<TRegistroCargatrib> TAuxiliarSincronizacao::RetornaCargaTributaria(const std::string& tipoProd,
                                                                                   int codigo) {
    TCargatribDao dao(conexao_);
    // The caller owns the record. `codigo` is an NBS or an NCM number depending on `tipoProd`, so
    // the two must be passed as a matching pair.
    return dao.buscarPorTipo(controle_.getCodEmpresa(), tipoProd, codigo);
}

void TAuxiliarSincronizacao::VerificaAliquotaValida(const classProduto::TProduto& p) const {
    // A service matters here only when services are brought into the receipt. An unregistered rate
    // is also accepted when UsaNFCe, UsaSatCfe or UsaMFe is on; in the remaining cases it stops
    // the product with a message naming code and rate.
    if (p.TipoProd == "S" && !params_.ImportaServicoParaCupom) return;
    if (p.CodAliquota != "xx") return;
    if (params_.UsaNFCe || params_.UsaSatCfe || params_.UsaMFe) return;
    throw plat::Exception("O produto " + p.CodProd + " está com a alíquota inválida" + "\r" + "alíquota " +
                          plat::FloatToStr(p.Aliquota) + "-" + p.TipoProd + " não cadastrada!");
}

std::string TAuxiliarSincronizacao::SituacaoTributaria(const classProduto::TProduto& p) const {
    // Tests in the same order as RetornaCodigoAliquota and CodigoTributacaoItem. The three must
    // change together, or one product would be described in different ways.
    if (p.SubsTrib == "S") return "SUBSTITUICAO_TRIBUTARIA";
    if (p.Aliquota > 0) return "TRIBUTADO";
    if (p.SituacaoIcms != "0") return "NAO_TRIBUTADO";
    return "ISENTO";
}

std::string TAuxiliarSincronizacao::SituacaoTributariaTotalizador(const std::string& codigo) {
    // Compares whole codes and respects case, so "F1" matches but "f1" or "F2" does not.
    auto em = [&](std::initializer_list<const char*> lista) {
        for (const char* c : lista)
            if (codigo == c) return true;
        return false;
    };
    if (em({"F", "F1", "FF", "F00", "-2", "SF", "FS1", "FS", "-11"})) return "SUBSTITUICAO_TRIBUTARIA";
    if (em({"I", "I1", "II", "I00", "-3", "SI", "IS1", "IS", "-12"})) return "ISENTO";
    if (em({"N", "N1", "NN", "N00", "-4", "SN", "NS1", "NS", "-13"})) return "NAO_TRIBUTADO";
    // Whatever is in none of the lists is taken as taxed, including rate codes, empty text and
    // "xx".
    return "TRIBUTADO";
}

std::string TAuxiliarSincronizacao::CodigoTributacaoItem(const classProduto::TProduto& p) {
    const bool servico = p.TipoProd == "S";
    if (p.SubsTrib == "S") return servico ? "FS1" : "F1";
    if (p.Aliquota > 0) {
        const double inteira = plat::Int(p.Aliquota);
        // The two zeros in front guarantee that two characters can be cut from the end. A whole
        // rate ends in "00": goods at 18 give "T1800", a service at 5 gives "S500".
        const std::string fracao = "00" + plat::FormatFloat("#", p.Aliquota - inteira);
        return std::string(servico ? "S" : "T") + plat::FloatToStr(inteira) + fracao.substr(fracao.size() - 2);
    }
    if (p.SituacaoIcms != "0") return servico ? "NS1" : "N1";
    return servico ? "IS1" : "I1";
}
