// Upserts of the product side of the registers the web edition sends: fiscal classifications,
// CST and CEST codes, products (with detail, mirror, stock complements, grades and old
// references) and services. Each looks its row up, fills only its own columns and writes
// inside the page transaction of the calling step.
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/manipulamd5.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/products/clasfiscdao.h"
#include "pos-records/products/compproddao.h"
#include "pos-records/products/gradedao.h"
#include "pos-records/products/produtodao.h"
#include "pos-records/products/produtodetalhedao.h"
#include "pos-records/tax/cst.h"
#include "records/produto.h"
#include "records/relacionarefant.h"
#include "sync/leiturapagina.h"
#include "sync/logsincronizacaojava.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// The labels go to the user, in the grid lines and in the translated error texts. The upper-case
// contexts passed to LinhaGravado, such as "PRODUTO", are separate keys of the error rows, so
// rewording a label leaves the stored errors reachable.
const char* const kLegendaClasFisc = "Classificação fiscal";
const char* const kLegendaCst = "CST";
const char* const kLegendaCest = "Tabela CEST";
const char* const kLegendaProduto = "Produto";
const char* const kLegendaServico = "Serviço";

const plat::FormatSettings& Brasil() {
    static const plat::FormatSettings s;  // the defaults are the Brazilian settings
    return s;
}

// The cut comes first and counts chars of the std::string; text of 50 or fewer passes whole.
// GeraEspelhoProduto and the product row both use this function, so the hashed description and the
// stored one stay equal.
std::string Maiusculas50(const std::string& texto) { return plat::AnsiUpperCase(texto.substr(0, 50)); }

bool Contem(const std::string& texto, const char* parte) { return texto.find(parte) != std::string::npos; }

} // namespace

namespace sincconv {

// Reads a number in Brazilian notation: dots are dropped as thousands marks and the comma is the
// decimal mark, so "1.234,56" becomes "1234,56" and then 1234.56. Blank text gives 0, while text
// that is no number makes StrToFloat throw.
double DecimalTexto(const std::string& texto) {
    std::string t = plat::Trim(texto);
    if (t.empty()) return 0;
    t = plat::StringReplace(t, ".", "", plat::rfReplaceAll);
    return plat::StrToFloat(t, Brasil());
}

// Takes either an ISO-like text, recognised by its hyphens at positions 4 and 7, or a date in the
// Brazilian format, which falls through to StrToDateTime. Blank text gives the zero date, which
// stands for "no version" throughout these upserts.
TDateTime VersaoTexto(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    if (t.empty()) return TDateTime(0);
    if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
        int a = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
        bool ok = plat::TryStrToInt(t.substr(0, 4), a) && plat::TryStrToInt(t.substr(5, 2), m) &&
                  plat::TryStrToInt(t.substr(8, 2), d);
        // Each further part is read only when the text is long enough to hold it, so "2024-03-05"
        // is midnight and "2024-03-05T10:20" has zero seconds. The length tests also keep the
        // fixed positions inside the string.
        if (ok && t.size() >= 16 && (t[10] == 'T' || t[10] == ' '))
            ok = plat::TryStrToInt(t.substr(11, 2), h) && plat::TryStrToInt(t.substr(14, 2), n);
        if (ok && t.size() >= 19 && t[16] == ':') ok = plat::TryStrToInt(t.substr(17, 2), s);
        if (ok && t.size() >= 21 && t[19] == '.') {
            std::string frac;
            for (std::size_t i = 20; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) frac += t[i];
            // Padding on the right before the cut makes the digits a fraction and not a count:
            // ".7" gives "7000", cut to "700" ms, and ".123456" gives "123".
            frac = (frac + "000").substr(0, 3);
            ok = plat::TryStrToInt(frac, ms);
        }
        TDateTime r;
        if (ok && plat::TryEncodeDateTime(a, m, d, h, n, s, ms, r)) return r;
        // A text with the ISO shape but an impossible value, such as month 13, fails here instead
        // of being tried again in the Brazilian format.
        throw plat::EConvertError("'" + t + "' is not a valid date and time");
    }
    return plat::StrToDateTime(t, Brasil());
}

// The web ids are 64-bit and the columns that keep them hold 32. An id such as 2147483648 throws,
// because a plain cast would turn it into another number that could belong to another record.
int Id32(std::int64_t id) {
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        throw plat::Exception("Identificador " + std::to_string(id) + " excede o limite da coluna.");
    return static_cast<int>(id);
}

// Keeps the last n chars, so Direita("1234567", 6) is "234567"; a shorter text comes back whole
// and is not padded. Two different codes can therefore give the same result, which GravaProduto
// checks for.
std::string Direita(const std::string& texto, std::size_t n) {
    return texto.size() <= n ? texto : texto.substr(texto.size() - n);
}

// Blank text and text that is not a number both give 0, so a caller cannot tell them from a real
// "0".
std::int64_t IdTexto(const std::string& texto) {
    std::int64_t v = 0;
    return plat::TryStrToInt64(plat::Trim(texto), v) ? v : 0;
}

} // namespace sincconv

using sincconv::Id32;

// Works from the exception's type and from fragments of its message, matched with exact case.
// Several tests can match, and their texts are then joined with ", ". When none matches, the
// original message comes back, so the caller gets a text either way.
std::string TSincronizacaoJava::TraduzErroGravacao(const std::exception& erro, const std::string& legenda) {
    const std::string mensagem = erro.what();
    std::string r;
    auto junta = [&r](const std::string& parte) { r += (r.empty() ? "" : ", ") + parte; };
    if (dynamic_cast<const EAccessViolation*>(&erro)) junta("Erro interno ao sincronizar a tabela " + legenda + ".");
    if (dynamic_cast<const EConversionError*>(&erro)) junta("Erro ao converter dados na" + legenda + ".");
    if (Contem(mensagem, "violation of PRIMARY")) junta("A chave para a tabela " + legenda + " já existe.");
    if (Contem(mensagem, "*** null ***") || Contem(mensagem, "must have a value"))
        junta("Campo obrigatório não foi informado na tabela " + legenda + ".");
    if (Contem(mensagem, "not found")) {
        // Only the fixed words are replaced and the rest is kept, so "Field 'X' not found" becomes
        // "Campo 'X' não existe" and still names the field.
        std::string t = plat::StringReplace(mensagem, "Field", "Campo", plat::rfReplaceAll);
        junta(plat::StringReplace(t, "not found", "não existe", plat::rfReplaceAll));
    }
    return r.empty() ? mensagem : r;
}

// Column and table names cannot be bound as parameters, so they go into the statement as given and
// must be names chosen by the program. An empty table gives 0 through Coalesce. The query is the
// shared Consulta(1), closed before and after, so a caller must not be reading from it at the same
// time.
int TSincronizacaoJava::RetornaMaiorCodigo(const std::string& coluna, const std::string& tabela) {
    plat::db::Query& q = Consulta(1);
    q.Close();
    q.SetSQL("SELECT Coalesce(MAX(" + coluna + "),0) As Codigo FROM " + tabela);
    q.Open();
    const int r = q.FieldByName("CODIGO").AsInteger();
    q.Close();
    return r;
}

// Reports the success and removes the error row an earlier attempt may have left. With a page read
// ahead, the delete is skipped for an id that PodeTerErro rules out; without a page it runs for
// each record. The callers in this file have already passed the id through Id32, so the casts lose
// nothing.
void TSincronizacaoJava::LinhaGravado(const std::string& legenda, const std::string& contexto, std::int64_t id) {
    AdicionaLinhaGrid(1, legenda, "Registro gravado - ID " + std::to_string(id));
    if (pagina_ && !pagina_->PodeTerErro(contexto, static_cast<int>(id))) return;
    TLogSincronizacaoJavaBO::getInstancia().excluirLogErro(contexto, static_cast<int>(id));
}

// Does not return: it shows the original message in the grid and then throws the translated one.
// The catch blocks that call it therefore still let the failure reach the calling step.
void TSincronizacaoJava::FalhaGravacao(std::uint8_t status, const std::string& legenda, std::int64_t id,
                                       const std::exception& erro) {
    AdicionaLinhaGrid(status, legenda, "Registro NÃO gravado - ID " + std::to_string(id) + ": " + erro.what());
    throw plat::Exception(TraduzErroGravacao(erro, legenda));
}

// The row is found by its web id, not by its code. A code is given only to a new row, so an
// existing row keeps its Codclasfis, which products refer to, even if the web code has changed.
void TSincronizacaoJava::GravaClassificacaoFiscal(const dadosClassificacaoFiscalJavaImportacaoECF& d) {
    try {
        TClasfiscDao dao(*conexao_);
        auto c = dao.buscarPorIdWeb(Id32(d.idClassificacao));
        const bool novo = !c;
        if (novo) {
            c = std::make_unique<TClasfisc>();
            c->Codclasfis = StrZero(std::to_string(d.codClasfisc), 4);
        }
        // The column takes whole numbers and the decimals are dropped, not rounded: "9,75" is
        // stored as 9.
        c->Aliqipi = static_cast<int>(plat::Trunc(sincconv::DecimalTexto(d.aliquotaIPI.text)));
        c->Pisconfretido = "0";
        c->Codigoncm = d.codigoNcm;
        c->Codnatreceita = d.codNatReceita;
        c->Idclasfiscjava = Id32(d.idClassificacao);
        c->Version = d.version.value_or(TDateTime(0));
        // When the writer answers false there is neither a success line nor an exception, and an
        // earlier error row stays. The CST and CEST upserts below do the same.
        if (novo ? dao.inserir(*c) : dao.alterar(*c)) LinhaGravado(kLegendaClasFisc, "CLASSIFICACAOFISCAL", d.idClassificacao);
    } catch (const std::exception& e) {
        FalhaGravacao(2, kLegendaClasFisc, d.idClassificacao, e);
    }
}

// Unlike the fiscal classification, the row is found by the CST code itself, and the web id is
// refreshed on each write. A code that comes back under another web id thus updates the same row.
void TSincronizacaoJava::GravaCST(const dadosCSTJavaSincronizacaoECF& d) {
    try {
        TCstDaoImpl dao(*conexao_);
        auto c = dao.buscar(d.cst);
        const bool novo = !c;
        if (novo) {
            c = std::make_unique<TCst>();
            c->Codtribut = d.cst;
        }
        // Only the exact text "ISENTO" gives "0"; anything else, including empty text, gives "1".
        c->Isentooutras = d.parteNaoTributadaICMS == "ISENTO" ? "0" : "1";
        c->Idcstjava = Id32(d.idCST);
        c->Version = sincconv::VersaoTexto(d.version);
        if (novo ? dao.inserir(*c) : dao.alterar(*c)) LinhaGravado(kLegendaCst, "CST", d.idCST);
    } catch (const std::exception& e) {
        FalhaGravacao(2, kLegendaCst, d.idCST, e);
    }
}

void TSincronizacaoJava::GravaCEST(const dadosCESTJavaSincronizacaoECF& d) {
    try {
        TCodcestDao dao(*conexao_);
        auto c = dao.buscar(d.codigo);
        const bool novo = !c;
        if (novo) {
            c = std::make_unique<TCodcest>();
            c->Codigo = d.codigo;
        }
        c->Descricao = d.descricao;
        c->IdCESTJava = Id32(d.idCEST);
        c->Version = sincconv::VersaoTexto(d.version);
        // The CEST code is both the look-up key and the key given to alterar, so the update
        // touches the row that buscar found.
        if (novo ? dao.inserir(*c) : dao.alterar(*c, d.codigo)) LinhaGravado(kLegendaCest, "CEST", d.idCEST);
    } catch (const std::exception& e) {
        FalhaGravacao(2, kLegendaCest, d.idCEST, e);
    }
}

// Builds a labelled text of the product's fiscal fields and returns its MD5. The hash depends on
// each label, the field order, the number formats, the dashed lines and the CR LF ends, so a
// change to any of them gives a different mirror for the same product.
std::string TSincronizacaoJava::GeraEspelhoProduto(const std::string& codigo, const std::string& descricao,
                                                   double valorUnitario, double baseIcms, double aliqIcms,
                                                   double aliqIcmsPdv, const std::string& situacaoTrib,
                                                   const std::string& unidade, const std::string& cnpj) const {
    try {
        const double b = baseIcms, r = aliqIcms, e = aliqIcmsPdv;
        const std::string& s = situacaoTrib;
        // Situation "S" forces rate 0; otherwise the aliqIcmsPdv rate wins when it is above 0 and
        // aliqIcms is the fallback. With 0.18 and 0.12 the result is 0.18; with 0 and 0.12 it is
        // 0.12.
        const double aliquota = s == "S" ? 0 : (e > 0 ? e : r);
        std::string codigoTrib, textoAliq;
        // A rate without a taxable base counts as untaxed. The text is set to "0000" by hand so
        // that the letter below becomes "N" and not "T".
        if (b == 0 && (e > 0 || r > 0)) {
            codigoTrib = "1";
            textoAliq = "0000";
        } else {
            if (e == 0 && b == 100 && s == "N") codigoTrib = "0";
            else if (e == 0 && b == 0 && s == "N") codigoTrib = "1";
            else if (e == 0 && b == 0 && s == "S") codigoTrib = "2";
            else if (e > 0 && b > 0 && s == "N") codigoTrib = "3";
            // This text serves only for the comparison with "0000" that picks the letter; the
            // printed rate is formatted separately below. A rate of 0.18 gives "18" and then
            // "0018", and a rate of 0 gives "0000".
            std::string t = plat::FloatToStr(aliquota * 100, Brasil());
            t = plat::StringReplace(t, ".", "", plat::rfReplaceAll);
            textoAliq = StrZero(t, 4);
        }
        // The order of the tests matters: "S" wins over any rate, then a rate above zero gives
        // "T", then the code decides. Situation "N" with base 100 and rate 0.18 gives "T", base
        // 100 without a rate has code "0" and gives "I", and base 0 without a rate has code "1"
        // and gives "N". Without a code, the base alone chooses between "I" and "N".
        std::string letra;
        if (s == "S") letra = "F";
        else if (textoAliq != "0000") letra = "T";
        else if (!codigoTrib.empty()) letra = codigoTrib == "0" ? "I" : "N";
        else letra = b > 0 ? "I" : "N";
        // The fields between dashed lines, each line ended by CR LF, written into one text.
        static constexpr std::string_view traco = "--------------------------------------------\r\n";
        std::string texto;
        texto.reserve(1024);
        texto += traco;
        auto linha = [&](std::string_view rotulo, const std::string& valor) {
            texto += rotulo;
            texto += valor;
            texto += "\r\n";
            texto += traco;
        };
        linha("Codigo Mercadoria: ", sincconv::Direita(codigo, 6));
        linha("Descricao Mercadoria: ", Maiusculas50(descricao));
        linha("ST Mercadoria: ", letra);
        linha("Aliquota: ", plat::FormatFloat("0.00", aliquota * 100, Brasil()));
        linha("Valor Unitário: ", plat::FormatFloat("0.000", valorUnitario, Brasil()));
        // Only the dots are taken out of the CNPJ; a slash or a hyphen stays and is part of the
        // hashed text.
        linha("CNPJ: ", plat::Trim(plat::StringReplace(cnpj, ".", "", plat::rfReplaceAll)));
        linha("UN: ", plat::Trim(unidade));
        // This field comes from the synchronisation settings and not from the product, so changing
        // the rule changes the mirror of a product whose own data is the same.
        linha("IAT: ", plat::Trim(dados_.regraValorItem));
        linha("IPPT: T", std::string());
        return TManipulaMD5::GeraMD5Texto(texto);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao gerar o Espelho da produto Detalhe. Motivo: ") + e.what());
    }
}

// Returns the local code of a web grade, creating or updating its row on the way. The light query
// reads only code and version; the full row is loaded through the DAO only when the web version is
// newer. A new row takes a code reserved by ReservaCodigosGrade, or draws one here when none is
// left.
std::string TSincronizacaoJava::RetornaCodigoGrade(const dadosRelacionamentoGradeProdutoImportacaoECF& g) {
    TLeituraPagina* pagina = pagina_ && pagina_->Produtos() ? pagina_.get() : nullptr;
    const std::string chaveWeb = std::to_string(g.idRelacionamentoGrade);
    std::string codigo;
    TDateTime versao(0);
    bool existe = false;
    // A grade the page's read-ahead did not find is surely new.
    if (!pagina || pagina->gradesWeb.count(chaveWeb)) {
        plat::db::Query q(*conexao_);
        q.SetSQL("Select Grade.CodGrade, Grade.Version From Grade Where (Grade.COD_GRADE_JAVA = :COD_GRADE_JAVA)");
        q.ParamByName("COD_GRADE_JAVA").AsString(chaveWeb);
        q.Open();
        existe = !q.Eof();
        if (existe) {
            codigo = q.FieldByName("CODGRADE").AsString();
            // A row without a version keeps the zero date, so any dated version from the web
            // counts as newer.
            if (!q.FieldByName("VERSION").IsNull()) versao = q.FieldByName("VERSION").AsDateTime();
        }
        q.Close();
    }
    const TDateTime nova = g.version.value_or(TDateTime(0));
    // An equal or older version writes nothing. A grade sent without a version has the zero date
    // and so does not overwrite a row already there.
    if (existe && !(nova > versao)) return codigo;
    TGradeDaoImpl& dao = GradeDao();
    // The look-up above already said whether the row exists.
    auto grade = existe ? dao.buscarPorCondicao("COD_GRADE_JAVA = " +
                                                plat::QuotedStr(std::to_string(g.idRelacionamentoGrade)))
                        : nullptr;
    const bool novo = !grade;
    // The reserved codes are used from the front, in the order they were drawn, and each is
    // removed once taken so that no two grades share it.
    if (novo && pagina && !pagina->codigosGrade.empty()) {
        grade = std::make_unique<TGrade>();
        grade->Codgrade = pagina->codigosGrade.front();
        pagina->codigosGrade.pop_front();
    } else if (novo) {
        grade = std::make_unique<TGrade>();
        std::unique_ptr<plat::db::Query> genLocal, ocupadoLocal;
        // With a page, the two queries live in it and serve the later draws as well; without one
        // they belong to this call. They are created together, so testing the first is enough for
        // both.
        auto& genPtr = pagina ? pagina->sorteiaGrade : genLocal;
        auto& ocupadoPtr = pagina ? pagina->gradeOcupada : ocupadoLocal;
        if (!genPtr) {
            genPtr = std::make_unique<plat::db::Query>(*conexao_);
            genPtr->SetSQL("SELECT GEN_ID(GEN_CODGRADE_JAVA, 1) AS PROXIMO FROM RDB$DATABASE");
            ocupadoPtr = std::make_unique<plat::db::Query>(*conexao_);
            ocupadoPtr->SetSQL("SELECT 1 FROM GRADE WHERE CODGRADE = :CODGRADE");
        }
        plat::db::Query& gen = *genPtr;
        plat::db::Query& ocupado = *ocupadoPtr;
        // Draws until a code is free, since GRADE may hold codes that did not come from this
        // generator. Each turn moves the generator on, so a taken candidate is not tried again.
        // The generator must be closed and reopened, because an open result would keep giving the
        // same number.
        for (;;) {
            gen.Close();
            gen.Open();
            const std::string candidato = TFuncoes::codigoBase36(gen.FieldByName("PROXIMO").AsInt64(), 4);
            gen.Close();
            ocupado.Close();
            ocupado.ParamByName("CODGRADE").AsString(candidato);
            ocupado.Open();
            const bool livre = ocupado.Eof();
            ocupado.Close();
            if (livre) {
                grade->Codgrade = candidato;
                break;
            }
        }
    }
    grade->Descricao = g.descricao;
    grade->Codgrupo.clear();
    grade->Codsubgrupo.clear();
    grade->Descgradecompleta = g.descricaoCompleta;
    grade->Version = nova;
    grade->Cod_grade_java = std::to_string(g.idRelacionamentoGrade);
    // When the page's prepared insert answers false, the DAO writes the row instead; the other new
    // rows of a product follow the same rule.
    if (!novo) dao.alterar(*grade);
    else if (!(pagina && InsercaoGrade(*pagina).Insere(*grade))) dao.inserir(*grade);
    // Another product of the page may use the same grade. With its key noted here, that product
    // looks the row up and finds this code, instead of taking the grade for new and inserting it
    // twice.
    if (pagina) pagina->gradesWeb.insert(chaveWeb);
    return grade->Codgrade;
}

namespace {

// The writers' insert columns, in their order.
const std::vector<std::string> kColunasCompprod = {
    "Codprod", "Codempresa", "Estoque", "Quantbloqueada", "Precomedio", "Precocusto", "Datacustocalc", "Preconf",
    "Descontoperc", "Descontovlr", "Aliqipi", "Freteperc", "Fretevlr", "Icmsfreteperc", "Financeiro", "Condicoes",
    "Estoqueconsig", "Estoqueemconsig", "Estminimo", "Estmaximo", "Dificms", "Outrasdespesas", "Codgrade",
    "Estoquedisponivel", "Quantidadecomprada", "Outrasdespesasperc", "Espelhoestoque", "Precoinvetariosintegra",
    "Codlocal", "CoeficienteSeguranca", "DiasEstMaximo", "DiasEstMinimo", "QUANTIDADEENTRADA", "VALORBCSTENTRADA",
    "VALORICMSSTENTRADA", "InternoIntegTribut"};

const std::vector<std::string> kColunasDetalhe = {
    "Codprod", "Controlereceituario", "Codigoatividade", "Codigolistaservico", "Codpromocao", "Espelhomercserv",
    "Importadoportoseguro", "Aliqpis", "Pis_cst", "Pis_st", "Aliqcofins", "Cofins_cst", "Cofins_st", "Codcsosn",
    "Precomaxvenda", "Pontobonus", "Reduzbcicmsfrete", "Pisent_cst", "Cofinsent_cst", "Pisent_st", "Cofinsent_st",
    "Aliqpisent", "Aliqcofinsent", "Tributacao", "Codcfps", "Codigonbs", "Codcidade_usonfse", "Percbaseredst",
    "Percbaseredst1", "Percbaseredst2", "Percbaseredst3", "Percbaseredst4", "Incidempdobem", "TributacaoMonofasica",
    "VlrPautaFiscal"};

const std::vector<std::string> kColunasProdgrade = {"Codprod", "Codgrade",   "Codbarra",        "Precograde",
                                                    "Codgradebaixar", "Ativa", "Idprodgradeecom", "Ecommerce"};

} // namespace

TInsercaoFixa& TSincronizacaoJava::InsercaoCompprod(TLeituraPagina& pagina) {
    // Built at the first new row and kept by the page, so later rows reuse it. The three names
    // listed are the fields GarantiCompprod sets on a new row and must change together with it;
    // the default TCompprod stands for the other columns.
    if (!pagina.insereCompprod)
        pagina.insereCompprod = std::make_unique<TInsercaoFixa>(
            *conexao_, "Compprod", kColunasCompprod, TCompprod(), std::initializer_list<const char*>{"Codprod", "Codempresa", "Codgrade"},
            "TCompprodDaoImpl");
    return *pagina.insereCompprod;
}

// RetornaCodigoGrade fills these properties of a new grade.
TInsercaoFixa& TSincronizacaoJava::InsercaoGrade(TLeituraPagina& pagina) {
    if (!pagina.insereGrade)
        pagina.insereGrade = std::make_unique<TInsercaoFixa>(
            GradeDao(), TGrade(),
            std::initializer_list<const char*>{"Codgrade", "Descricao", "Codgrupo", "Codsubgrupo", "Descgradecompleta",
                                               "Version", "Cod_grade_java"});
    return *pagina.insereGrade;
}

// GravaGradesProduto fills these properties of a product's grade.
TInsercaoFixa& TSincronizacaoJava::InsercaoProdgrade(TLeituraPagina& pagina) {
    if (!pagina.insereProdgrade)
        pagina.insereProdgrade = std::make_unique<TInsercaoFixa>(
            *conexao_, "Prodgrade", kColunasProdgrade, TProdgrade(),
            std::initializer_list<const char*>{"Codprod", "Codgrade", "Codbarra", "Precograde", "Ativa"},
            "TProdgradeDaoImpl");
    return *pagina.insereProdgrade;
}

// GravaDetalheProduto fills these properties of a new detail.
TInsercaoFixa& TSincronizacaoJava::InsercaoDetalhe(TLeituraPagina& pagina) {
    if (!pagina.insereDetalhe)
        pagina.insereDetalhe = std::make_unique<TInsercaoFixa>(
            *conexao_, "Produtodetalhe", kColunasDetalhe, TProdutodetalhe(),
            std::initializer_list<const char*>{"Codprod", "Pis_cst", "Aliqpis", "Cofins_cst", "Aliqcofins", "Codcsosn",
                                               "Espelhomercserv"},
            "TProdutodetalheDao");
    return *pagina.insereDetalhe;
}

// The new grades of a product draw their codes together: the generator moves by their number at
// once and the candidates are looked up in one statement. A taken candidate is skipped, as the
// draw one at a time skips it, and RetornaCodigoGrade draws what is missing one at a time: the
// codes are those the draws one by one give.
void TSincronizacaoJava::ReservaCodigosGrade(TLeituraPagina& pagina,
                                             const arrayDadosRelacionamentoGradeImportacaoECF& grades) {
    // Codes left over from the previous product are dropped and not passed on; the generator has
    // already moved past them.
    pagina.codigosGrade.clear();
    // A set, because a web grade repeated in the list needs one code only: its second entry finds
    // the row made by the first.
    std::set<std::string> novas;
    for (const auto& g : grades.relacionamentoGrade) {
        if (!g) continue;
        std::string chave = std::to_string(g->idRelacionamentoGrade);
        if (!pagina.gradesWeb.count(chave)) novas.insert(std::move(chave));
    }
    const std::int64_t n = static_cast<std::int64_t>(novas.size());
    // For a single new grade there is nothing to save, and RetornaCodigoGrade draws its code
    // itself.
    if (n < 2) return;
    plat::db::Query gen(*conexao_);
    gen.SetSQL("SELECT GEN_ID(GEN_CODGRADE_JAVA, " + std::to_string(n) + ") AS ULTIMO FROM RDB$DATABASE");
    gen.Open();
    const std::int64_t ultimo = gen.FieldByName("ULTIMO").AsInt64();
    gen.Close();
    std::vector<std::string> candidatos;
    std::string lista;
    // GEN_ID returns the value after the step, which is the last of the reserved block. With n = 3
    // and a result of 50, the candidates are 48, 49 and 50, in the order in which single draws
    // would give them.
    for (std::int64_t v = ultimo - n + 1; v <= ultimo; ++v) {
        lista += (lista.empty() ? ":C" : ", :C") + std::to_string(candidatos.size());
        candidatos.push_back(TFuncoes::codigoBase36(v, 4));
    }
    plat::db::Query ocupados(*conexao_);
    ocupados.SetSQL("SELECT CODGRADE FROM GRADE WHERE CODGRADE IN (" + lista + ")");
    // The list holds one parameter per candidate, :C0, :C1 and so on, in the same order as the
    // vector, so the position serves as the index.
    for (std::size_t i = 0; i < candidatos.size(); ++i) ocupados.Params(static_cast<int>(i)).AsString(candidatos[i]);
    ocupados.Open();
    std::set<std::string> tomados;
    // Both the column's text and the candidate go through Chave, so they are compared in the same
    // form.
    for (; !ocupados.Eof(); ocupados.Next()) tomados.insert(TLeituraPagina::Chave(ocupados.Fields(0).AsString()));
    ocupados.Close();
    for (const std::string& c : candidatos)
        if (!tomados.count(TLeituraPagina::Chave(c))) pagina.codigosGrade.push_back(c);
}

// The look-up is skipped only when the page's read-ahead shows that the product has no detail. An
// existing detail is loaded whole and only the fields set here change, so its other columns keep
// their values.
void TSincronizacaoJava::GravaDetalheProduto(const dadosProdutoJavaSincronizacaoECF& d, const std::string& codProd) {
    TProdutodetalheDao dao(*conexao_);
    TLeituraPagina* pagina = pagina_ && pagina_->Produtos() ? pagina_.get() : nullptr;
    const std::string chave = TLeituraPagina::Chave(codProd);
    auto det = pagina && !pagina->detalhes.count(chave) ? nullptr : dao.buscar(codProd);
    const bool novo = !det;
    if (novo) {
        det = std::make_unique<TProdutodetalhe>();
        det->Codprod = codProd;
    }
    det->Pis_cst = sincconv::Direita(d.cstPis, 2);
    det->Aliqpis = d.aliquotaPis;
    det->Cofins_cst = sincconv::Direita(d.cstCofins, 2);
    det->Aliqcofins = d.aliquotaCofins;
    det->Codcsosn = StrZero(sincconv::Direita(d.CSOSN, 4), 4);
    // The mirror is computed from the incoming record and not from the stored row. Without a
    // loaded branch the CNPJ goes in as empty text.
    det->Espelhomercserv = GeraEspelhoProduto(d.codigo, d.descricao, d.vlrUnit, d.baseICMS, d.aliqICMS, d.aliqICMSECF,
                                              d.situacaoTrib, d.unVenda, filial_ ? filial_->Cnpj : std::string());
    if (novo && !(pagina && InsercaoDetalhe(*pagina).Insere(*det))) dao.inserir(*det);
    else if (!novo) dao.alterar(*det);
    // If the same product code comes again in the page, the next call looks this row up and
    // updates it instead of inserting a second one.
    if (pagina) pagina->detalhes.insert(chave);
}

// Makes sure the product has a stock complement for this company and grade. An existing row is
// written back without changing any of its fields here, so stock and cost figures are not reset.
// The page's key holds only product and grade because the read-ahead was already limited to
// dados_.codEmpresa.
void TSincronizacaoJava::GarantiCompprod(const std::string& codProd, const std::string& codGrade) {
    TCompprodDaoImpl dao(*conexao_);
    TLeituraPagina* pagina = pagina_ && pagina_->Produtos() ? pagina_.get() : nullptr;
    auto chave = std::make_pair(TLeituraPagina::Chave(codProd), TLeituraPagina::Chave(codGrade));
    auto c = pagina && !pagina->compprod.count(chave) ? nullptr : dao.buscar(codProd, dados_.codEmpresa, codGrade);
    if (c) {
        dao.alterar(*c);
        return;
    }
    c = std::make_unique<TCompprod>();
    c->Codprod = codProd;
    c->Codempresa = dados_.codEmpresa;
    c->Codgrade = codGrade;
    if (!(pagina && InsercaoCompprod(*pagina).Insere(*c))) dao.inserir(*c);
    if (pagina) pagina->compprod.insert(std::move(chave));
}

// Replaces the product's row for each grade in the list; rows of grades that are not in the list
// are left alone. The codes must run parallel to the list, one per entry, as GravaProduto builds
// them.
void TSincronizacaoJava::GravaGradesProduto(const dadosProdutoJavaSincronizacaoECF& d, const std::string& codProd,
                                            const std::vector<std::string>& codigos) {
    if (!d.arrayDadosRelacionamentoGrade) return;
    TProdgradeDaoImpl dao(*conexao_);
    TLeituraPagina* pagina = pagina_ && pagina_->Produtos() ? pagina_.get() : nullptr;
    std::size_t i = 0;
    for (const auto& g : d.arrayDadosRelacionamentoGrade->relacionamentoGrade) {
        // The index moves on before the empty-code test, so a skipped entry does not shift the
        // codes of those after it. A list of codes that is too short makes at() throw.
        const std::string codGrade = codigos.at(i++);
        if (codGrade.empty()) continue;
        auto chave = std::make_pair(TLeituraPagina::Chave(codProd), TLeituraPagina::Chave(codGrade));
        // A row the page's read-ahead did not find has nothing to delete.
        if (!pagina || pagina->prodgrade.count(chave)) dao.excluir(codProd, codGrade);
        TProdgrade pg;
        pg.Codprod = codProd;
        pg.Codgrade = codGrade;
        pg.Codbarra = g->referencia;
        pg.Precograde = g->preco;
        pg.Ativa = g->ativo ? "S" : "N";
        if (!(pagina && InsercaoProdgrade(*pagina).Insere(pg))) dao.inserir(pg);
        // A grade repeated in the list is then deleted before its second insert, so the last entry
        // stands.
        if (pagina) pagina->prodgrade.insert(std::move(chave));
    }
}

// Replaces the whole set of old references of the current one: all rows are deleted and the
// incoming ones inserted. It works on TConexao's connection and not on conexao_. The caller must
// have checked that referenciasAntigas is present.
void TSincronizacaoJava::GravaReferenciasAntigas(const dadosProdutoJavaSincronizacaoECF& d) {
    plat::db::Connection& conexao = TConexao::getInstancia().getConexao();
    plat::db::Query q(conexao);
    q.SetSQL("DELETE FROM RELACIONAREFANT WHERE REFERENCIAATUAL = :REFERENCIAATUAL");
    q.ParamByName("REFERENCIAATUAL").AsString(d.referencia);
    q.ExecSQL();
    TRelacionarefantDao dao(conexao);
    for (const auto& r : d.referenciasAntigas->referenciasAntigas) {
        TRelacionarefant ref;
        ref.Referenciaatual = d.referencia;
        ref.Referenciaantiga = r->referencia;
        ref.Tiporeferencia = "R";
        ref.IdRefAntigaJava = Id32(r->id);
        dao.inserir(ref);
    }
}

// Writes the product first, then its detail, its grades with their stock complements, the
// product-grade rows and the old references. Any exception on the way goes through FalhaGravacao,
// which throws again, so the calling step learns that the record failed.
void TSincronizacaoJava::GravaProduto(const dadosProdutoJavaSincronizacaoECF& d) {
    try {
        const std::string codigo = sincconv::Direita(d.codigo, 6);
        const int idWeb = Id32(d.idItem);
        TProdutoDaoImpl dao(*conexao_);
        TLeituraPagina* pagina = pagina_ && pagina_->Produtos() ? pagina_.get() : nullptr;
        const std::string chave = TLeituraPagina::Chave(codigo);
        // A code the read-ahead did not find is taken as new without a look-up. Without a product
        // page, the DAO is asked for each record.
        auto p = pagina && !pagina->produtos.count(chave) ? nullptr
                                                          : dao.buscarPorCodigo(codigo, dados_.codEmpresa, false);
        const bool novo = !p;
        // Two web products sharing the last six characters of their code must not overwrite
        // each other: the second one fails and waits in the error table.
        if (!novo && p->Idprodutojava != 0 && p->Idprodutojava != idWeb)
            throw plat::Exception("O código " + codigo + " já pertence a outro produto (ID " +
                                  std::to_string(p->Idprodutojava) + ").");
        if (novo) {
            p = std::make_unique<TProduto>();
            p->Codprod = codigo;
        }
        // The page writes no classification: one look-up per classification and page.
        const int idClas = Id32(d.idClassificacaoFiscal);
        // The empty optional is a result too: it is kept in the page when no classification has
        // this id, so a missing one is also asked for only once. That is why lido, and not the
        // optional, tells whether the look-up was done.
        std::optional<std::string> codClasfis;
        bool lido = false;
        if (pagina) {
            if (auto it = pagina->clasfisc.find(idClas); it != pagina->clasfisc.end()) {
                codClasfis = it->second;
                lido = true;
            }
        }
        if (!lido) {
            TClasfiscDao clasDao(*conexao_);
            if (auto clas = clasDao.buscarPorIdWeb(idClas)) codClasfis = clas->Codclasfis;
            if (pagina) pagina->clasfisc.emplace(idClas, codClasfis);
        }
        p->Descricao = Maiusculas50(d.descricao);
        p->Referencia = d.referencia;
        p->Tipoprod = "R";
        p->Codtribut00 = d.cst;
        p->Baseicmsreg00 = d.baseICMS;
        p->Aliqicmsreg00 = d.aliqICMS;
        p->Aliqicmspdv = d.aliqICMSECF;
        p->Aliqiss = 0;
        p->Unidadeent = d.unCompra;
        p->Unidadesaida = d.unVenda;
        p->Fatorconversao = 0;
        p->Multdivide.clear();
        p->Preco = d.vlrUnit;
        p->Substrib = d.situacaoTrib;
        p->Controleserie = d.controlaSerie;
        p->Prodbloqueado = d.bloqueado;
        p->Grade = d.usaGrade ? 1 : 0;
        p->Idprodutojava = idWeb;
        p->Tiposinc = "1";
        // A classification that is not found clears the product's code, even on an existing row.
        p->Codclasfis = codClasfis.value_or(std::string());
        p->Ativo = d.ativo;
        p->Version = sincconv::VersaoTexto(d.version);
        p->Reffabricante = d.referenciaFabricante;
        p->IAT = dados_.regraValorItem;
        p->Fracionado = d.fracionado;
        p->CodCEST = d.codigoCest;
        p->IdImpostoProdutoJava = Id32(d.idImpostoProduto);
        bool gravado;
        if (!novo) {
            gravado = dao.alterar(*p);
        } else if (pagina) {
            // The prepared product insert is made at the first new product and serves the rest of
            // the page.
            if (!pagina->insereProduto) pagina->insereProduto = std::make_unique<TInsercaoProdutos>(*conexao_);
            gravado = pagina->insereProduto->inserir(*p);
        } else {
            gravado = dao.inserir(*p);
        }
        // If the writer reports no row written, the detail, grades and references are skipped too,
        // and no success line is added.
        if (!gravado) return;
        // A later record of the page with the same six characters now finds this product, so the
        // check on the web id above can stop it.
        if (pagina) pagina->produtos.insert(chave);
        GravaDetalheProduto(d, codigo);
        const auto* grades = d.arrayDadosRelacionamentoGrade.get();
        if (d.usaGrade && grades && !grades->relacionamentoGrade.empty()) {
            std::vector<std::string> codigos;
            // Must come before the loop, since RetornaCodigoGrade takes its codes from this
            // reservation.
            if (pagina) ReservaCodigosGrade(*pagina, *grades);
            for (const auto& g : grades->relacionamentoGrade) {
                // One code is added per entry, in list order, which is what GravaGradesProduto
                // relies on. The stock complement uses the code brought to four places by StrZero.
                codigos.push_back(RetornaCodigoGrade(*g));
                GarantiCompprod(codigo, StrZero(codigos.back(), 4));
            }
            GravaGradesProduto(d, codigo, codigos);
        } else {
            // A product without grades has its stock complement under grade "0000".
            GarantiCompprod(codigo, "0000");
        }
        // The blank test keeps the delete in GravaReferenciasAntigas from running for an empty
        // reference. With an empty or absent list nothing is deleted, so the old references
        // already stored remain.
        if (!plat::Trim(d.referencia).empty() && d.referenciasAntigas && !d.referenciasAntigas->referenciasAntigas.empty())
            GravaReferenciasAntigas(d);
        // Comes last, so an earlier error row is removed only after every part of the product has
        // been written. The context must be the one LeErros read for the page, "PRODUTO".
        LinhaGravado(kLegendaProduto, "PRODUTO", d.idItem);
    } catch (const std::exception& e) {
        FalhaGravacao(2, kLegendaProduto, d.idItem, e);
    }
}

// Services share the product table and are marked by Tipoprod "S" and Tiposinc "2", where products
// have "R" and "1". Product, classification and detail are looked up here through their DAOs,
// without the page's read-ahead.
void TSincronizacaoJava::GravaServico(const dadosServicoJavaSincronizacaoECF& d) {
    try {
        const std::string codigo = sincconv::Direita(d.codigo, 6);
        TProdutoDaoImpl dao(*conexao_);
        auto p = dao.buscar(codigo, dados_.codEmpresa, false, false, false, false, true);
        const bool novo = !p;
        if (novo) {
            p = std::make_unique<TProduto>();
            p->Codprod = codigo;
        }
        TClasfiscDao clasDao(*conexao_);
        auto clas = clasDao.buscarPorIdWeb(Id32(d.idClassificacaoFiscal));
        p->Referencia = d.referencia;
        p->Descricao = Maiusculas50(d.descricao);
        p->Codtribut00 = d.cst;
        p->Baseicmsreg00 = d.baseICMS;
        p->Aliqicmsreg00 = d.aliqICMS;
        p->Aliqicmspdv = d.aliqICMSECF;
        p->Unidadeent = d.unCompra;
        p->Unidadesaida = d.unVenda;
        p->Fatorconversao = 0;
        p->Multdivide.clear();
        p->Preco = d.vlrUnit;
        p->Prodbloqueado = d.bloqueado;
        p->Idprodutojava = Id32(d.idItem);
        p->Ativo = d.ativo;
        p->Substrib = d.situacaoTrib;
        p->Version = sincconv::VersaoTexto(d.version);
        p->Tipoprod = "S";
        p->Aliqiss = d.aliqISS;
        p->Grade = 0;
        p->Tiposinc = "2";
        // Unlike in GravaProduto, a classification that is not found leaves the values of an
        // existing row as they are.
        if (clas) {
            p->Codclasfis = clas->Codclasfis;
            p->CodNatReceita = clas->Codnatreceita;
            p->IdNatReceita = clas->IdNatReceita;
        }
        if (!(novo ? dao.inserir(*p) : dao.alterar(*p))) return;
        // The detail is touched only when an NBS code came. In an existing detail only that code
        // changes, and a blank one does not erase what is stored.
        if (!plat::Trim(d.codigoNbs).empty()) {
            TProdutodetalheDao detDao(*conexao_);
            auto det = detDao.buscar(p->Codprod);
            const bool detNovo = !det;
            if (detNovo) {
                det = std::make_unique<TProdutodetalhe>();
                det->Codprod = p->Codprod;
            }
            det->Codigonbs = d.codigoNbs;
            if (detNovo) detDao.inserir(*det);
            else detDao.alterar(*det);
            GarantiCompprod(p->Codprod, "0000");
        }
        LinhaGravado(kLegendaServico, "SERVICO", d.idItem);
    } catch (const std::exception& e) {
        FalhaGravacao(2, kLegendaServico, d.idItem, e);
    }
}
