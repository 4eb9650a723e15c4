/*
 * Reads and writes product rows through one table that pairs each PRODUTO column with its TProduto
 * member; the order of that table shapes the statements and their parameters. A search runs one
 * statement after another on a single query until a row turns up, then copies the fields, derives
 * the stock type and attaches records from other tables. Parameter records come from the installed
 * source or are read at most once per call. Both insert paths share one column list, and the bulk
 * one keeps a query for each pattern of empty and zero values.
 */
#include "pos-records/products/produtodao.h"

#include <array>
#include <atomic>
#include <bitset>
#include <cmath>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/db/insercaocompacta.h"
#include "platform/text/text.h"
#include "pos-records/parameters/parafat.h"
#include "pos-records/parameters/parafatdao.h"
#include "pos-records/products/clasfiscdao.h"
#include "pos-records/products/parametrosproduto.h"
#include "pos-records/products/produniddao.h"
#include "pos-records/products/produtodetalhedao.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/produto.h"
#include "records/produtos.h"
#include "records/sessao.h"

namespace {

using Membro = std::variant<std::string TProduto::*, int TProduto::*, double TProduto::*, TDateTime TProduto::*>;

// Sempre: a result without the column is an error. Opcional: columns added after the first
// release, read only when the result has them. OpcionalListar: read only when present by listar.
enum class Leitura : std::uint8_t { Sempre, Opcional, OpcionalListar };

// One entry drives each use of a column: the name goes into the statements, the member pointer
// gives the place and type of the value, and the rule says whether a read may miss it. The
// position counts too: indexes below 217 are inserted, and those from 1 on are updated.
struct ColunaProduto {
    const char* nome;
    Membro membro;
    Leitura leitura;
};

// Every PRODUTO column in the order the statements list them. The insert writes the first 217,
// the update the second to the last; the last two are read by buscar only.
const std::array<ColunaProduto, 219> kColunasProduto = {{
    {"CODPROD", &TProduto::Codprod, Leitura::Sempre},
    {"ATIVO", &TProduto::Ativo, Leitura::Sempre},
    {"REFERENCIA", &TProduto::Referencia, Leitura::Sempre},
    {"REFFABRICANTE", &TProduto::Reffabricante, Leitura::Sempre},
    {"DESCRICAO", &TProduto::Descricao, Leitura::Sempre},
    {"DESCRICAO2", &TProduto::Descricao2, Leitura::Sempre},
    {"DESCRICAO3", &TProduto::Descricao3, Leitura::Sempre},
    {"CODGRUPO", &TProduto::Codgrupo, Leitura::Sempre},
    {"CODSUBGRUPO", &TProduto::Codsubgrupo, Leitura::Sempre},
    {"TIPOPROD", &TProduto::Tipoprod, Leitura::Sempre},
    {"ESTMINIMO", &TProduto::Estminimo, Leitura::Sempre},
    {"DIASESTMINIMO", &TProduto::Diasestminimo, Leitura::Sempre},
    {"ESTMAXIMO", &TProduto::Estmaximo, Leitura::Sempre},
    {"DIASESTMAXIMO", &TProduto::Diasestmaximo, Leitura::Sempre},
    {"CODCLASFIS", &TProduto::Codclasfis, Leitura::Sempre},
    {"ALIQIPI", &TProduto::Aliqipi, Leitura::Sempre},
    {"ALIQISS", &TProduto::Aliqiss, Leitura::Sempre},
    {"ALIQICMSREG00", &TProduto::Aliqicmsreg00, Leitura::Sempre},
    {"BASEICMSREG00", &TProduto::Baseicmsreg00, Leitura::Sempre},
    {"CODTRIBUT00", &TProduto::Codtribut00, Leitura::Sempre},
    {"MENSAGEM00", &TProduto::Mensagem00, Leitura::Sempre},
    {"MOTIVODESONERACAO00", &TProduto::MotivoDesoneracao00, Leitura::Sempre},
    {"ALIQICMSREG01", &TProduto::Aliqicmsreg01, Leitura::Sempre},
    {"BASEICMSREG01", &TProduto::Baseicmsreg01, Leitura::Sempre},
    {"CODTRIBUT01", &TProduto::Codtribut01, Leitura::Sempre},
    {"MENSAGEM01", &TProduto::Mensagem01, Leitura::Sempre},
    {"MOTIVODESONERACAO01", &TProduto::MotivoDesoneracao01, Leitura::Sempre},
    {"ALIQICMSREG02", &TProduto::Aliqicmsreg02, Leitura::Sempre},
    {"BASEICMSREG02", &TProduto::Baseicmsreg02, Leitura::Sempre},
    {"CODTRIBUT02", &TProduto::Codtribut02, Leitura::Sempre},
    {"MENSAGEM02", &TProduto::Mensagem02, Leitura::Sempre},
    {"MOTIVODESONERACAO02", &TProduto::MotivoDesoneracao02, Leitura::Sempre},
    {"ALIQICMSREG03", &TProduto::Aliqicmsreg03, Leitura::Sempre},
    {"BASEICMSREG03", &TProduto::Baseicmsreg03, Leitura::Sempre},
    {"CODTRIBUT03", &TProduto::Codtribut03, Leitura::Sempre},
    {"MENSAGEM03", &TProduto::Mensagem03, Leitura::Sempre},
    {"MOTIVODESONERACAO03", &TProduto::MotivoDesoneracao03, Leitura::Sempre},
    {"SUBSTRIB", &TProduto::Substrib, Leitura::Sempre},
    {"LUCROSUBSTRIB", &TProduto::Lucrosubstrib, Leitura::Sempre},
    {"COMISSAO", &TProduto::Comissao, Leitura::Sempre},
    {"EMBALAGEM", &TProduto::Embalagem, Leitura::Sempre},
    {"CODLOCAL", &TProduto::Codlocal, Leitura::Sempre},
    {"CODFABRIC", &TProduto::Codfabric, Leitura::Sempre},
    {"PESO", &TProduto::Peso, Leitura::Sempre},
    {"UNIDADEENT", &TProduto::Unidadeent, Leitura::Sempre},
    {"UNIDADESAIDA", &TProduto::Unidadesaida, Leitura::Sempre},
    {"FATORCONVERSAO", &TProduto::Fatorconversao, Leitura::Sempre},
    {"MULTDIVIDE", &TProduto::Multdivide, Leitura::Sempre},
    {"PR_ULT_ENT1", &TProduto::Pr_ult_ent1, Leitura::Sempre},
    {"DATA_ULT_ENT1", &TProduto::Data_ult_ent1, Leitura::Sempre},
    {"QUANT_ULT_ENT1", &TProduto::Quant_ult_ent1, Leitura::Sempre},
    {"FORNEC_ULT_ENT1", &TProduto::Fornec_ult_ent1, Leitura::Sempre},
    {"PR_ULT_ENT2", &TProduto::Pr_ult_ent2, Leitura::Sempre},
    {"DATA_ULT_ENT2", &TProduto::Data_ult_ent2, Leitura::Sempre},
    {"QUANT_ULT_ENT2", &TProduto::Quant_ult_ent2, Leitura::Sempre},
    {"FORNEC_ULT_ENT2", &TProduto::Fornec_ult_ent2, Leitura::Sempre},
    {"PR_ULT_ENT3", &TProduto::Pr_ult_ent3, Leitura::Sempre},
    {"DATA_ULT_ENT3", &TProduto::Data_ult_ent3, Leitura::Sempre},
    {"QUANT_ULT_ENT3", &TProduto::Quant_ult_ent3, Leitura::Sempre},
    {"FORNEC_ULT_ENT3", &TProduto::Fornec_ult_ent3, Leitura::Sempre},
    {"DVV", &TProduto::Dvv, Leitura::Sempre},
    {"LUCRO", &TProduto::Lucro, Leitura::Sempre},
    {"SUGESTAO", &TProduto::Sugestao, Leitura::Sempre},
    {"PRECO", &TProduto::Preco, Leitura::Sempre},
    {"PRODBLOQUEADO", &TProduto::Prodbloqueado, Leitura::Sempre},
    {"CAMPOLIVRE1", &TProduto::Campolivre1, Leitura::Sempre},
    {"CAMPOLIVRE2", &TProduto::Campolivre2, Leitura::Sempre},
    {"CAMPOLIVRE3", &TProduto::Campolivre3, Leitura::Sempre},
    {"CAMPOLIVRE4", &TProduto::Campolivre4, Leitura::Sempre},
    {"PRINCIPALFORNEC", &TProduto::Principalfornec, Leitura::Sempre},
    {"NOTA_ULT_ENT1", &TProduto::Nota_ult_ent1, Leitura::Sempre},
    {"NOTA_ULT_ENT2", &TProduto::Nota_ult_ent2, Leitura::Sempre},
    {"NOTA_ULT_ENT3", &TProduto::Nota_ult_ent3, Leitura::Sempre},
    {"CONTROLESERIE", &TProduto::Controleserie, Leitura::Sempre},
    {"CODPRODBAIXA", &TProduto::Codprodbaixa, Leitura::Sempre},
    {"FATORCONVBAIXA", &TProduto::Fatorconvbaixa, Leitura::Sempre},
    {"MULTDIVBAIXA", &TProduto::Multdivbaixa, Leitura::Sempre},
    {"CODFRETE", &TProduto::Codfrete, Leitura::Sempre},
    {"DT_CADASTRO", &TProduto::Dt_cadastro, Leitura::Sempre},
    {"DESCRICAOPRECO", &TProduto::Descricaopreco, Leitura::Sempre},
    {"PRECO2", &TProduto::Preco2, Leitura::Sempre},
    {"DESCRICAOPRECO2", &TProduto::Descricaopreco2, Leitura::Sempre},
    {"PRECO3", &TProduto::Preco3, Leitura::Sempre},
    {"DESCRICAOPRECO3", &TProduto::Descricaopreco3, Leitura::Sempre},
    {"LUCRO2", &TProduto::Lucro2, Leitura::Sempre},
    {"LUCRO3", &TProduto::Lucro3, Leitura::Sempre},
    {"ITEMPORTARIA790", &TProduto::Itemportaria790, Leitura::Sempre},
    {"ENVIADO", &TProduto::Enviado, Leitura::Sempre},
    {"PRECODOLAR", &TProduto::Precodolar, Leitura::Sempre},
    {"DATA_ULT_ALTERACAO", &TProduto::Data_ult_alteracao, Leitura::Sempre},
    {"PERCPERDA", &TProduto::Percperda, Leitura::Sempre},
    {"PRECOPROMO", &TProduto::Precopromo, Leitura::Sempre},
    {"DATAINIPROMO", &TProduto::Datainipromo, Leitura::Sempre},
    {"DATAFIMPROMO", &TProduto::Datafimpromo, Leitura::Sempre},
    {"SUBSTRIBSAIDA", &TProduto::Substribsaida, Leitura::Sempre},
    {"PERCBASESUBSTRIBSAIDA", &TProduto::Percbasesubstribsaida, Leitura::Sempre},
    {"PERCICMSSUBSTRIBSAIDA", &TProduto::Percicmssubstribsaida, Leitura::Sempre},
    {"TEMSUBITENS", &TProduto::Temsubitens, Leitura::Sempre},
    {"CODSEGMENTOSUBTRIBSAIDA", &TProduto::Codsegmentosubtribsaida, Leitura::Sempre},
    {"ALIQICMSDIVERSOS", &TProduto::Aliqicmsdiversos, Leitura::Sempre},
    {"BASEICMSDIVERSOS", &TProduto::Baseicmsdiversos, Leitura::Sempre},
    {"CODTRIBUTDIVERSOS", &TProduto::Codtributdiversos, Leitura::Sempre},
    {"MENSAGEMDIVERSOS", &TProduto::Mensagemdiversos, Leitura::Sempre},
    {"MOTIVODESONERACAODIVERSOS", &TProduto::MotivoDesoneracaoDiversos, Leitura::Sempre},
    {"TIPODIVERSOS", &TProduto::Tipodiversos, Leitura::Sempre},
    {"CONTACXA", &TProduto::Contacxa, Leitura::Sempre},
    {"PERCICMMARGEMLUCRO", &TProduto::Percicmmargemlucro, Leitura::Sempre},
    {"ALIQINTERNAICMLUCRO", &TProduto::Aliqinternaicmlucro, Leitura::Sempre},
    {"SEGMENTOICMLUCRO", &TProduto::Segmentoicmlucro, Leitura::Sempre},
    {"SEGMENTOICMDIVERSOS", &TProduto::Segmentoicmdiversos, Leitura::Sempre},
    {"ALIQICMSDIVERSOS2", &TProduto::Aliqicmsdiversos2, Leitura::Sempre},
    {"BASEICMSDIVERSOS2", &TProduto::Baseicmsdiversos2, Leitura::Sempre},
    {"CODTRIBUTDIVERSOS2", &TProduto::Codtributdiversos2, Leitura::Sempre},
    {"MENSAGEMDIVERSOS2", &TProduto::Mensagemdiversos2, Leitura::Sempre},
    {"MOTIVODESONERACAODIVERSOS2", &TProduto::MotivoDesoneracaoDiversos2, Leitura::Sempre},
    {"CONTROLELOTE", &TProduto::Controlelote, Leitura::Sempre},
    {"GRADE", &TProduto::Grade, Leitura::Sempre},
    {"ACEITAPRECOZERO", &TProduto::Aceitaprecozero, Leitura::Sempre},
    {"VLRCOBRAROPER", &TProduto::Vlrcobraroper, Leitura::Sempre},
    {"COMISSAOVLR", &TProduto::Comissaovlr, Leitura::Sempre},
    {"GARANTIA", &TProduto::Garantia, Leitura::Sempre},
    {"ALIQICMSPDV", &TProduto::Aliqicmspdv, Leitura::Sempre},
    {"CUSTODOLAR", &TProduto::Custodolar, Leitura::Sempre},
    {"LUCRO4", &TProduto::Lucro4, Leitura::Sempre},
    {"DESCRICAOPRECO4", &TProduto::Descricaopreco4, Leitura::Sempre},
    {"PRECO4", &TProduto::Preco4, Leitura::Sempre},
    {"PRODBALANCA", &TProduto::Prodbalanca, Leitura::Sempre},
    {"SUBSTRIBSAIDAR1", &TProduto::Substribsaidar1, Leitura::Sempre},
    {"PERCBASESUBSTRIBSAIDAR1", &TProduto::Percbasesubstribsaidar1, Leitura::Sempre},
    {"PERCICMSSUBSTRIBSAIDAR1", &TProduto::Percicmssubstribsaidar1, Leitura::Sempre},
    {"SUBSTRIBSAIDAR2", &TProduto::Substribsaidar2, Leitura::Sempre},
    {"PERCBASESUBSTRIBSAIDAR2", &TProduto::Percbasesubstribsaidar2, Leitura::Sempre},
    {"PERCICMSSUBSTRIBSAIDAR2", &TProduto::Percicmssubstribsaidar2, Leitura::Sempre},
    {"SUBSTRIBSAIDAR3", &TProduto::Substribsaidar3, Leitura::Sempre},
    {"PERCBASESUBSTRIBSAIDAR3", &TProduto::Percbasesubstribsaidar3, Leitura::Sempre},
    {"PERCICMSSUBSTRIBSAIDAR3", &TProduto::Percicmssubstribsaidar3, Leitura::Sempre},
    {"TIPOMEDICAMENTO", &TProduto::Tipomedicamento, Leitura::Sempre},
    {"DESCPERCPADRAO", &TProduto::Descpercpadrao, Leitura::Sempre},
    {"LUCROPREVISTO", &TProduto::Lucroprevisto, Leitura::Sempre},
    {"REDUTOR", &TProduto::Redutor, Leitura::Sempre},
    {"DESCONTOMAXIMO", &TProduto::Descontomaximo, Leitura::Sempre},
    {"ITEMPORTARIAFORAUF", &TProduto::Itemportariaforauf, Leitura::Sempre},
    {"DATA_ULT_REAJUSTE", &TProduto::Data_ult_reajuste, Leitura::Sempre},
    {"PRECO_ANTERIOR", &TProduto::Preco_anterior, Leitura::Sempre},
    {"OBSERVACAO", &TProduto::Observacao, Leitura::Sempre},
    {"CODVOLUME", &TProduto::Codvolume, Leitura::Sempre},
    {"FRACIONADO", &TProduto::Fracionado, Leitura::Sempre},
    {"CODGENEROITEM", &TProduto::Codgeneroitem, Leitura::Sempre},
    {"CUSTOOPERC", &TProduto::Custooperc, Leitura::Sempre},
    {"PERC_IVA", &TProduto::Perc_iva, Leitura::Sempre},
    {"VALORIPI", &TProduto::Valoripi, Leitura::Sempre},
    {"TIPOENTREGA", &TProduto::Tipoentrega, Leitura::Sempre},
    {"LIMINILOTEENTREGA", &TProduto::Liminiloteentrega, Leitura::Sempre},
    {"LIMFIMLOTEENTREGA", &TProduto::Limfimloteentrega, Leitura::Sempre},
    {"CONSIDERACOMISSAO", &TProduto::Consideracomissao, Leitura::Sempre},
    {"MULTIPLO", &TProduto::Multiplo, Leitura::Sempre},
    {"UNIDADEMULTIPLO", &TProduto::Unidademultiplo, Leitura::Sempre},
    {"SUBSTRIBSAIDAR4", &TProduto::Substribsaidar4, Leitura::Sempre},
    {"PERCBASESUBSTRIBSAIDAR4", &TProduto::Percbasesubstribsaidar4, Leitura::Sempre},
    {"PERCICMSSUBSTRIBSAIDAR4", &TProduto::Percicmssubstribsaidar4, Leitura::Sempre},
    {"TIPOLISTA", &TProduto::Tipolista, Leitura::Sempre},
    {"CODREGISTROANVISA", &TProduto::CodRegistroAnvisa, Leitura::Sempre},
    {"CODPRODPRODUCAO", &TProduto::Codprodproducao, Leitura::Sempre},
    {"FARMACIAPOPULAR", &TProduto::Farmaciapopular, Leitura::Sempre},
    {"CFOPDENTROUF", &TProduto::Cfopdentrouf, Leitura::Sempre},
    {"CFOPFORAUF", &TProduto::Cfopforauf, Leitura::Sempre},
    {"CODPRODPAI", &TProduto::Codprodpai, Leitura::Sempre},
    {"CODFAMILIA", &TProduto::Codfamilia, Leitura::Sempre},
    {"CODTIPOPRODUTO", &TProduto::Codtipoproduto, Leitura::Sempre},
    {"CODPRODANP", &TProduto::Codprodanp, Leitura::Sempre},
    {"VERSION", &TProduto::Version, Leitura::Sempre},
    {"AGROTOXICO", &TProduto::Agrotoxico, Leitura::Sempre},
    {"CODIGOMAPA", &TProduto::Codigomapa, Leitura::Sempre},
    {"CODIGOEMBALAGEM", &TProduto::Codigoembalagem, Leitura::Sempre},
    {"ETQPRECOBASE", &TProduto::Etqprecobase, Leitura::Sempre},
    {"ETQPARCELAMENTO", &TProduto::Etqparcelamento, Leitura::Sempre},
    {"ETQTXMES", &TProduto::Etqtxmes, Leitura::Sempre},
    {"ETQINFTXMES", &TProduto::Etqinftxmes, Leitura::Sempre},
    {"ETQINFPRECOBASE", &TProduto::Etqinfprecobase, Leitura::Sempre},
    {"ETQINFPRECOAPRAZO", &TProduto::Etqinfprecoaprazo, Leitura::Sempre},
    {"ETQINFTXDIA", &TProduto::Etqinftxdia, Leitura::Sempre},
    {"PERCIVASUBSTRIBSAIDA", &TProduto::Percivasubstribsaida, Leitura::Sempre},
    {"PERCIVASUBSTRIBSAIDA1", &TProduto::Percivasubstribsaida1, Leitura::Sempre},
    {"PERCIVASUBSTRIBSAIDA2", &TProduto::Percivasubstribsaida2, Leitura::Sempre},
    {"PERCIVASUBSTRIBSAIDA3", &TProduto::Percivasubstribsaida3, Leitura::Sempre},
    {"PERCIVASUBSTRIBSAIDA4", &TProduto::Percivasubstribsaida4, Leitura::Sempre},
    {"IDPRODUTOJAVA", &TProduto::Idprodutojava, Leitura::Sempre},
    {"TIPOSINC", &TProduto::Tiposinc, Leitura::Sempre},
    {"IMPORTAPRODECOM", &TProduto::Importaprodecom, Leitura::Sempre},
    {"IDPRODUTOECOM", &TProduto::Idprodutoecom, Leitura::Sempre},
    {"IAT", &TProduto::IAT, Leitura::Sempre},
    {"CODNATRECEITA", &TProduto::CodNatReceita, Leitura::Sempre},
    {"IDNATRECEITA", &TProduto::IdNatReceita, Leitura::Sempre},
    {"CODCEST", &TProduto::CodCEST, Leitura::Sempre},
    {"CODENQIPI", &TProduto::CodEnqIpi, Leitura::Sempre},
    {"TIPOEQPREDUCAOBASEDIFAL", &TProduto::TipoEqpReducaoBaseDifal, Leitura::Sempre},
    {"CODSELFCOLOR", &TProduto::CodSelfColor, Leitura::Sempre},
    {"CODSHOTCOLOR", &TProduto::CodShotColor, Leitura::Sempre},
    {"MARKUPPRECO1", &TProduto::Markuppreco1, Leitura::Sempre},
    {"MARKUPPRECO2", &TProduto::Markuppreco2, Leitura::Sempre},
    {"MARKUPPRECO3", &TProduto::Markuppreco3, Leitura::Sempre},
    {"MARKUPPRECO4", &TProduto::Markuppreco4, Leitura::Sempre},
    {"ESCALARELEVANTE", &TProduto::EscalaRelevante, Leitura::OpcionalListar},
    {"CONVERSAOETIQUETADEPRECOS", &TProduto::Conversaoetiquetadeprecos, Leitura::Opcional},
    {"UNIDADEAPOSCONVERTER", &TProduto::Unidadeaposconverter, Leitura::Opcional},
    {"PERCGLPDERIVADO", &TProduto::PERCGLPDERIVADO, Leitura::Sempre},
    {"PERCGASNATURAL", &TProduto::PERCGASNATURAL, Leitura::Sempre},
    {"PERCGASNATURALINTERNACIONAL", &TProduto::PERCGASNATURALINTERNACIONAL, Leitura::Sempre},
    {"IDIMPOSTOPRODUTOJAVA", &TProduto::IdImpostoProdutoJava, Leitura::Opcional},
    {"CODIGOEXTIPI", &TProduto::CODIGOEXTIPI, Leitura::Opcional},
    {"PERCMAXACRESCIMO", &TProduto::PercMaxAcrescimo, Leitura::Sempre},
    {"INTEGRACATALOGODIGITAL", &TProduto::IntegraCatalogoDigital, Leitura::Opcional},
    {"IMPORTARPARADIVEVA", &TProduto::ImportarParaDiveva, Leitura::Opcional},
    {"ID_MARCA", &TProduto::Id_Marca, Leitura::Opcional},
    {"ENVIARGTIN", &TProduto::ENVIARGTIN, Leitura::Opcional},
    {"SOLICITA_QUANTIDADE_ADICIONAL", &TProduto::SOLICITA_QUANTIDADE_ADICIONAL, Leitura::Opcional},
    {"HORAINICPROMOCAO", &TProduto::HoraInicPromocao, Leitura::Sempre},
    {"PERCPADRAODIFERIMENTO", &TProduto::PERCPADRAODIFERIMENTO, Leitura::Sempre},
    {"PERCMVANAOCONTRIBUINTE", &TProduto::PERCMVANAOCONTRIBUINTE, Leitura::Sempre},}};

// Leaves out PERCPADRAODIFERIMENTO at index 217 and PERCMVANAOCONTRIBUINTE at index 218, so the
// last inserted column is HORAINICPROMOCAO at 216. Adding or moving a column changes what this
// limit cuts off, and also which two columns ColunasCampo swaps.
constexpr std::size_t kGravadas = 217;  // columns of the insert and of the list reads

// The columns of a short read. CONTROLESERIE, CONTROLELOTE and GRADE have to stay among them,
// because obterTipoEstoque derives the stock type from those three right after LeReduzidas has
// run.
const std::array<const char*, 19> kReduzidas = {
    "CODPROD", "ATIVO", "REFERENCIA", "REFFABRICANTE", "DESCRICAO", "DESCRICAO2", "DESCRICAO3",
    "CODGRUPO", "CODSUBGRUPO", "TIPOPROD", "CODCLASFIS", "UNIDADEENT", "UNIDADESAIDA", "PRECO",
    "CONTROLELOTE", "GRADE", "CONTROLESERIE", "ESCALARELEVANTE", "CODTIPOPRODUTO"};

// The match is case-sensitive and the result refers to the entry inside kColunasProduto, which
// lets kVersao turn it into an index. An unknown name raises, so a misspelt entry in kReduzidas
// stops the first short read that reaches it.
const ColunaProduto& ColunaPorNome(std::string_view nome) {
    for (const ColunaProduto& c : kColunasProduto)
        if (nome == c.nome) return c;
    throw plat::Exception("Coluna de produto desconhecida: " + std::string(nome));
}

// The full field statement's column list: HORAINICPROMOCAO stands before
// SOLICITA_QUANTIDADE_ADICIONAL there.
const std::string& ColunasCampo() {
    // Built on the first call and kept until the program ends; the language runs this
    // initialisation once even when several threads arrive together.
    static const std::string lista = [] {
        std::string s;
        for (std::size_t i = 0; i < kGravadas; ++i) {
            // Index 215 yields 216 and 216 yields 215, while any other index yields itself, so
            // each of the 217 columns still appears once. The order has no effect on LeColunas,
            // which looks fields up by name.
            std::size_t k = i == 215 ? 216 : i == 216 ? 215 : i;
            s += "PRODUTO.";
            s += kColunasProduto[k].nome;
            // The separator follows the last column as well, so the text ends in a comma and
            // SqlCampo must add another select item straight after it.
            s += ", ";
        }
        return s;
    }();
    return lista;
}

// The qualified form is for the statement that joins PRODGRADE, where a bare CODPROD would be
// ambiguous; the plain form is for Produto alone. The plain text is typed out by hand and has to
// name the same 19 columns as kReduzidas, since LeReduzidas asks the result for each of them.
const std::string& ColunasReduzidas(bool prefixo) {
    static const std::string com = [] {
        std::string s;
        for (const char* c : kReduzidas) s += (s.empty() ? "PRODUTO." : ", PRODUTO.") + std::string(c);
        return s;
    }();
    static const std::string sem =
        "Codprod, Ativo, Referencia, Reffabricante, Descricao, Descricao2, Descricao3, Codgrupo, Codsubgrupo, "
        "Tipoprod, Codclasfis, Unidadeent, Unidadesaida, Preco, Controlelote, Grade, Controleserie, "
        "EscalaRelevante, CodTipoProduto";
    return prefixo ? com : sem;
}

// The type held in the member pointer picks the accessor, so the table decides at compile time how
// a column is converted and no type code is needed in the entry.
void LeCampo(const plat::db::Field& f, const Membro& membro, TProduto& p) {
    std::visit(
        [&](auto m) {
            using T = std::remove_reference_t<decltype(p.*m)>;
            // The final branch serves TDateTime, the one alternative left. A further type added to
            // Membro would fall into it, so it would need its own branch here and in AtribuiColuna
            // and LiteralColuna.
            if constexpr (std::is_same_v<T, std::string>) p.*m = f.AsString();
            else if constexpr (std::is_same_v<T, int>) p.*m = f.AsInteger();
            else if constexpr (std::is_same_v<T, double>) p.*m = f.AsFloat();
            else p.*m = f.AsDateTime();
        },
        membro);
}

// Columns [0, ate) of the table; `listar` makes EscalaRelevante optional too.
void LeColunas(plat::db::Query& query, TProduto& p, std::size_t ate, bool listar) {
    // With a limit of 217 the last two members keep their defaults even if the result carries
    // those columns; buscar passes the full 219. Extra columns in the result are ignored.
    for (std::size_t i = 0; i < ate; ++i) {
        const ColunaProduto& c = kColunasProduto[i];
        plat::db::Field* f = query.FindField(c.nome);
        if (!f) {
            // A result without ID_MARCA is accepted from any caller, while one without
            // ESCALARELEVANTE is accepted only for a list. A skipped member keeps the value the
            // object already had.
            if (c.leitura == Leitura::Opcional || (listar && c.leitura == Leitura::OpcionalListar)) continue;
            // The pointer is null here, so the dereference below depends on this call throwing and
            // never returning.
            query.FieldByName(c.nome);  // raises the data layer's "not found"
        }
        LeCampo(*f, c.membro, p);
    }
}

// Reads the 19 short columns by name, so it works equally on a short select and on one that
// returns the whole product row.
void LeReduzidas(plat::db::Query& query, TProduto& p, bool listar) {
    for (const char* nome : kReduzidas) {
        const ColunaProduto& c = ColunaPorNome(nome);
        if (listar && c.leitura == Leitura::OpcionalListar) {
            plat::db::Field* f = query.FindField(c.nome);
            if (f) LeCampo(*f, c.membro, p);
            continue;
        }
        // Codtipoproduto therefore stays at its default in a short list, while a single short read
        // fills it.
        if (listar && std::string_view(nome) == "CODTIPOPRODUTO") continue;
        LeCampo(query.FieldByName(c.nome), c.membro, p);
    }
}

// A factor of 1 leaves a quantity unchanged whether it is multiplied or divided, where 0 would
// wipe it out or break the division. The change is made in the object only, but alterar would
// store the replaced values if the same object were written back.
void SubstituiConversao(TProduto& p) {
    if (p.Fatorconversao == 0) p.Fatorconversao = 1;
    if (p.Multdivide.empty()) p.Multdivide = "M";
}

// Asks the session at each use, so a change of logged branch takes effect on the next statement
// built.
std::string CodigoFilialLogada() { return TSessao::getInstancia().getFilialLogada().GetCodempresa(); }

// The parameter records of one call: the installed source's, or read here once per call.
class ParametrosDoProduto {
public:
    // The source is looked up once, so all the parameters of a call come from the same place. It
    // must stay alive until the call ends; one installed in the meantime counts from the next call
    // on.
    explicit ParametrosDoProduto(plat::db::Connection& conexao) : conexao_(conexao), fonte_(ParametrosProduto()) {}

    // The flag is kept apart from the pointer because an empty table also gives null: without it,
    // each later question would query the empty table again. The record belongs to the source or
    // to this object, so it must not be freed or kept past the call.
    TParacad* Paracad() {
        if (fonte_) return fonte_->getParacad();
        if (!paracadLido_) paracad_ = TParacadDao(conexao_).buscar(), paracadLido_ = true;
        return paracad_.get();
    }
    TParafat* Parafat() {
        if (fonte_) return fonte_->getParafat();
        if (!parafatLido_) parafat_ = TParafatDao(conexao_).buscar(), parafatLido_ = true;
        return parafat_.get();
    }
    TParapesq* Parapesq() {
        if (fonte_) return fonte_->getParapesq();
        if (!parapesqLido_) parapesq_ = TParapesqDao(conexao_).buscar(), parapesqLido_ = true;
        return parapesq_.get();
    }
    // A missing parameter record reads as an empty text, which differs from "S", so the option
    // counts as switched off.
    std::string Controlegrade() { return Parafat() ? Parafat()->GetControlegrade() : std::string(); }
    std::string Precoporfilial() { return Parafat() ? Parafat()->GetPrecoporfilial() : std::string(); }

    // Restricts code and field lookups to the codes of the logged branch when the company
    // shares its products by prefix.
    std::string EscopoEmpresa() {
        // For a logged branch "03", rule "S" keeps codes that begin with "03", and rule "E" takes
        // one character from position 2 and keeps codes that begin with "3". The text starts with
        // And, so it can only follow a statement that already has its Where.
        const std::string regra = Paracad() ? Paracad()->GetCodempresaprod() : std::string();
        if (regra == "S") return " And (Produto.CodProd Like " + plat::QuotedStr(CodigoFilialLogada()) + " || '%')";
        if (regra == "E")
            return " And (Produto.CodProd Like " + plat::QuotedStr(plat::Copy(CodigoFilialLogada(), 2, 1)) + " || '%')";
        // Any other rule, or no parameter record, leaves the lookup open to the codes of all
        // branches.
        return {};
    }

private:
    plat::db::Connection& conexao_;
    IParametrosProduto* fonte_;
    bool paracadLido_ = false, parafatLido_ = false, parapesqLido_ = false;
    std::unique_ptr<TParacad> paracad_;
    std::unique_ptr<TParafat> parafat_;
    std::unique_ptr<TParapesq> parapesq_;
};

// Both forms end inside the Where so that EscopoEmpresa can be appended. The short one has no
// CodGradePesquisa because the short reader never asks for it, whereas the full reader requires
// the column even when it is null.
std::string SqlCodigo(bool resumido) {
    if (resumido) return "Select " + ColunasReduzidas(false) + " From Produto Where CODPROD = :CODPROD ";
    return " Select Produto.*, Null as CodGradePesquisa From Produto Where CODPROD = :CODPROD ";
}

// The column name is joined into the text, since a parameter cannot stand for a name. Callers must
// pass a product column: buscar passes names checked by ColunaDeProduto, results of ColunaDaChave,
// or the fixed REFERENCIA.
std::string SqlCampo(ParametrosDoProduto& parametros, const std::string& campo, bool resumido) {
    // The outer parentheses around the two alternatives matter: the branch restriction appended
    // later starts with And, and without them it would apply only to the second alternative. The
    // short form joins the grades whatever the grade parameter says.
    if (resumido)
        return "SELECT " + ColunasReduzidas(true) +
               " FROM PRODUTO LEFT JOIN PRODGRADE ON PRODGRADE.CODPROD = PRODUTO.CODPROD WHERE ((PRODGRADE.CODBARRA = "
               ":CODPROD) OR (PRODUTO." + campo + " = :CODPROD)) \r\n";
    // With grade control on, the same statement also accepts the bar code of a grade. The join
    // gives one row per grade, so a product with three grades matched by its reference comes back
    // three times, and the caller reads the first row.
    if (parametros.Controlegrade() == "S")
        return " SELECT PRODUTO.*, NULL AS CODGRADEPESQUISA FROM PRODUTO LEFT JOIN PRODGRADE ON PRODGRADE.CODPROD = "
               "PRODUTO.CODPROD WHERE ((PRODGRADE.CODBARRA = :CODPROD) OR (PRODUTO." + campo + " = :CODPROD)) \r\n";
    // ColunasCampo stops at the 217 inserted columns, so the two remaining ones are added by hand;
    // buscar reads all 219 and would raise without them.
    return "SELECT " + ColunasCampo() +
           "NULL AS CODGRADEPESQUISA, PRODUTO.PERCPADRAODIFERIMENTO, PRODUTO.PERCMVANAOCONTRIBUINTE FROM PRODUTO "
           "WHERE PRODUTO." + campo + " = :CODPROD \r\n";
}

// The one product statement here that gives CODGRADEPESQUISA a value. The key may be the bar code
// of a grade or product code and grade run together: "0001230102" finds grade "0102" of product
// "000123".
const char* const kSqlGrade =
    " SELECT PRODUTO.*, PRODGRADE.CODGRADE AS CODGRADEPESQUISA FROM PRODUTO INNER JOIN PRODGRADE ON PRODGRADE.CODPROD "
    "= PRODUTO.CODPROD WHERE (UPPER(PRODGRADE.CODBARRA) = :CODBARRA) OR (CAST((PRODGRADE.CODPROD || "
    "UPPER(PRODGRADE.CODGRADE)) AS VARCHAR(50)) = :CODBARRA) ";

// Has no Where of its own: buscar adds the bar code condition, with or without the branch. That
// condition also drops the products without units which the left join lets through.
const char* const kSqlUnidade =
    " Select Produnid.Codbarra, Produto.*, Null As Codgradepesquisa From Produto Left Join Produnid On "
    "Produto.Codprod = Produnid.Codprod ";

// Gives only the current reference that replaced an old one; the product itself takes a second
// search.
const char* const kSqlRefAntiga =
    "SELECT RELACIONAREFANT.REFERENCIAATUAL FROM RELACIONAREFANT WHERE RELACIONAREFANT.REFERENCIAANTIGA = "
    ":REFERENCIAANTIGA ";

// The column a search key's caption names, or empty.
std::string ColunaDaChave(const std::string& chave) {
    // The captions are compared exactly, accents included, so the encoding of this source has to
    // match that of the stored parameter.
    if (chave == "Código Produto") return "CODPROD";
    if (chave == "Referência") return "REFERENCIA";
    if (chave == "Referência Fabricante") return "REFFABRICANTE";
    return {};
}

// Runs one step of a search. The same query object serves all steps, so it is closed before its
// text changes; on success it is left open on the first row, ready for the readers.
bool Abre(plat::db::Query& query, const std::string& sql, const char* parametro, const std::string& valor) {
    query.Close();
    query.SetSQL(sql);
    query.ParamByName(parametro).AsString(valor);
    query.Open();
    return !query.Eof();
}

// Lists the special prices of a product whose period includes the session's movement date, with
// both ends of the period counted.
std::unique_ptr<TColPrecosespeciais> PrecosEmVigor(plat::db::Connection& conexao, const std::string& codProd) {
    TPrecosespeciaisDao dao(conexao);
    // The date keeps its whole days only: 45000.75 becomes 45000. With the fraction left in, a
    // period ending on day 45000 would fail the test against 45000.75 and lose its last day.
    return dao.listar(" Where Codprod      = :PCODPROD\r\n   And Datainicial <= :PDATA\r\n   And Datafinal   >= :PDATA\r\n",
                      {{"PCODPROD", plat::Variant(codProd)},
                       {"PDATA", plat::Variant(TDateTime(std::floor(TSessao::getInstancia().getDataMovimento().value)))}});
}

// Tells AnexaSatelites which related records to load: buscar asks for all three, listar for
// special prices only, and buscarPorCodigo for units only.
struct Satelites {
    bool unidades;
    bool precosEspeciais;
    bool classificacao;
};

// Runs further queries keyed by the product's own Codprod and not by the search key, so the
// product's fields have to be read first.
void AnexaSatelites(plat::db::Connection& conexao, ParametrosDoProduto& parametros, TProduto& p, const std::string& codEmpresa,
                    bool comDetalhe, Satelites quais) {
    // The branch price depends on an actual branch; a caller that passes no branch gets a product
    // without one.
    if (!codEmpresa.empty()) p.SetPrecofilial(TPrecofilialDaoImpl(conexao).buscar(codEmpresa, p.Codprod));
    if (comDetalhe) p.setProdutodetalhe(TProdutodetalheDao(conexao).buscar(p.Codprod));
    if (quais.unidades) {
        // When prices are kept per branch the units are those of the given branch; otherwise the
        // filter looks for rows whose branch code is empty, the ones valid everywhere.
        const std::string empresa = parametros.Precoporfilial() == "S" ? codEmpresa : std::string();
        p.SetProdunid(TProdunidDao(conexao).buscarLista(" CodProd = :PCODPROD And CodEmpresa = :PCODEMPRESA",
                                                       {{"PCODPROD", plat::Variant(p.Codprod)},
                                                        {"PCODEMPRESA", plat::Variant(empresa)}}));
    }
    if (quais.precosEspeciais) p.PrecosEspeciais = PrecosEmVigor(conexao, p.Codprod);
    // A product without a fiscal classification code skips the lookup, and its classification is
    // left unset.
    if (quais.classificacao && !p.Codclasfis.empty()) p.SetClasfisc(TClasfiscDao(conexao).buscar(p.Codclasfis));
}

} // namespace

// Decides whether a configured name may be placed in a statement as a column. Letter case does not
// matter, because the name is raised to upper case before the lookup.
bool TProdutoDaoImpl::ColunaDeProduto(const std::string& nome) {
    static const std::unordered_set<std::string> nomes = [] {
        std::unordered_set<std::string> s;
        // Entries go in exactly as written in the table, so the names there have to stay in upper
        // case or the lookup would never match them.
        for (const ColunaProduto& c : kColunasProduto) s.insert(c.nome);
        return s;
    }();
    return nomes.count(plat::UpperCase(nome)) > 0;
}

// Serial control wins over lot control, and both win over the grade: a product with Controleserie
// "S" and Grade 2 gives 1, not 4.
std::uint8_t TProdutoDaoImpl::obterTipoEstoque(const TProduto& produto) {
    try {
        if (produto.Controleserie == "S") return 1;
        if (produto.Controlelote == "S") return 0;
        // Grades 2 and 3 give 4 and 5, the kinds that TProdutoBO treats as shared stock and as a
        // pair of subgrades. Zero or any unlisted value gives 2.
        switch (produto.Grade) {
        case 1: return 3;
        case 2: return 4;
        case 3: return 5;
        default: return 2;
        }
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter tipo de estoque do produto.\r\n") + e.what());
    }
}

// Finds one product from whatever was typed or scanned. The steps run in a fixed order, each only
// if the earlier ones found nothing: the direct code or the configured order, the three parameter
// keys, the grade code, the unit bar code, the replaced reference, and last the generic product.
// Moving a step changes which product wins when a key fits more than one.
std::unique_ptr<TProduto> TProdutoDaoImpl::buscar(const std::string& codigo, const std::string& codEmpresa,
                                                  bool comDetalhe, bool pesquisaDireta, bool resumido,
                                                  bool ignorarCodigo, bool semGenerico) {
    plat::db::Query query(conexao_);
    ParametrosDoProduto parametros(conexao_);
    // The key is filled to the six characters of a product code, so "123" is looked up as
    // "000123". The original text is kept for the other columns, where added zeros would make a
    // different value.
    const std::string chavePreenchida = TFuncoes::strZero(codigo, 6);
    // A key longer than a product code is never compared with the code column.
    const bool usaCodigo = !ignorarCodigo && plat::Trim(codigo).size() <= 6;

    bool achou = false;
    // A direct search tries the code alone in this step, but a miss does not end the call: the
    // later fallbacks still run.
    if (pesquisaDireta) {
        achou = Abre(query, SqlCodigo(resumido) + parametros.EscopoEmpresa(), "CODPROD", chavePreenchida);
    } else {
        // The search order is the one set for the logged branch, whatever branch the caller passed
        // for prices.
        std::unique_ptr<TColOrdempesquisaproduto> ordem =
            TOrdempesquisaprodutoDaoImpl(conexao_).listar(CodigoFilialLogada());
        if (ordem) {
            // The search order names columns that go into the statements as they are: only product
            // columns may, and a bad entry stops the search before anything runs.
            for (int i = 0; i < ordem->Count(); ++i)
                if (!ColunaDeProduto(ordem->Items(i)->Campopesquisa))
                    throw plat::Exception("Campo de pesquisa de produto inválido: \"" + ordem->Items(i)->Campopesquisa +
                                          "\".");
            // Stops at the first column that yields a row, so the position in the configured list
            // is also its priority.
            for (int i = 0; i < ordem->Count() && !achou; ++i) {
                const std::string campo = ordem->Items(i)->Campopesquisa;
                if (campo == "CodProd") {
                    // Skips the code column when the caller ruled it out or the key is too long,
                    // and lets the next configured column have its turn.
                    if (!usaCodigo) continue;
                    achou = Abre(query, SqlCampo(parametros, campo, resumido) + parametros.EscopoEmpresa(), "CODPROD", chavePreenchida);
                } else {
                    // The parameter is called CODPROD whichever column is compared, because
                    // SqlCampo uses that one name in all its forms.
                    achou = Abre(query, SqlCampo(parametros, campo, resumido) + parametros.EscopoEmpresa(), "CODPROD", codigo);
                }
            }
        } else if (plat::TrimRight(codigo).size() <= 6) {
            // A longer key cannot equal a six-character code and the server would refuse it.
            achou = Abre(query, SqlCodigo(resumido) + parametros.EscopoEmpresa(), "CODPROD", codigo);
        }
    }

    // The second source of search columns, tried after the configured order has failed; no
    // parameter record means no keys to try.
    if (!achou) {
        TParapesq* parapesq = parametros.Parapesq();
        if (parapesq) {
            for (const std::string& chave : {parapesq->GetChave1(), parapesq->GetChave2(), parapesq->GetChave3()}) {
                const std::string coluna = ColunaDaChave(chave);
                // An unset key, or a caption that matches no known column, is passed over and the
                // next of the three is tried.
                if (coluna.empty()) continue;
                if (coluna == "CODPROD") {
                    if (!usaCodigo) continue;
                    achou = Abre(query, SqlCampo(parametros, coluna, resumido) + parametros.EscopoEmpresa(), "CODPROD", chavePreenchida);
                } else {
                    achou = Abre(query, SqlCampo(parametros, coluna, resumido) + parametros.EscopoEmpresa(), "CODPROD", codigo);
                }
                if (achou) break;
            }
        }
    }

    // This step and the unit one run without the EscopoEmpresa restriction that the code and
    // column searches carry.
    if (!achou) achou = Abre(query, kSqlGrade, "CODBARRA", codigo);

    if (!achou) {
        query.Close();
        // With prices per branch, a unit's bar code counts only in the logged branch; otherwise
        // the first unit row with that bar code decides, whatever its branch.
        if (parametros.Precoporfilial() == "S") {
            query.SetSQL(std::string(kSqlUnidade) + "  Where Produnid.Codbarra = :CodBarra And Produnid.Codempresa = :CodEmpr ");
            query.ParamByName("CodBarra").AsString(codigo);
            query.ParamByName("CodEmpr").AsString(CodigoFilialLogada());
        } else {
            query.SetSQL(std::string(kSqlUnidade) + "  Where CodBarra = :CodBarra");
            query.ParamByName("CodBarra").AsString(codigo);
        }
        query.Open();
        achou = !query.Eof();
    }

    if (!achou) {
        std::string atual;
        // Reusing the query drops the previous result, so the current reference is copied out
        // before the next search closes this one.
        if (Abre(query, kSqlRefAntiga, "REFERENCIAANTIGA", codigo)) atual = query.FieldByName("REFERENCIAATUAL").AsString();
        // The full columns are selected even for a short read, which works because LeReduzidas
        // picks its fields by name. A blank replacement counts as not found.
        if (!plat::Trim(atual).empty())
            achou = Abre(query, SqlCampo(parametros, "REFERENCIA", false) + parametros.EscopoEmpresa(), "CODPROD", atual);
    }

    if (!achou) {
        if (semGenerico) return nullptr;
        // The first character is read only when there is one, so an empty key ends as not found.
        // Lower-case letters do not qualify either.
        const char inicial = codigo.empty() ? '\0' : codigo[0];
        if (inicial != 'P' && inicial != 'S') return nullptr;
        // Builds a product that has no row in the table: "P10" becomes type "R" with product type
        // "00", and "S10" becomes "S" with "09". It returns before the stock type and the related
        // records are set.
        auto generico = std::make_unique<TProduto>();
        generico->Codprod = codigo;
        generico->Ativo = "S";
        generico->Unidadeent = "UN";
        generico->Unidadesaida = "UN";
        generico->Tipoprod = inicial == 'P' ? "R" : "S";
        generico->Codtipoproduto = inicial == 'P' ? "00" : "09";
        return generico;
    }

    auto produto = std::make_unique<TProduto>();
    // A short read ends here, with the stock type set but no conversion defaults, searched grade
    // or related records.
    if (resumido) {
        LeReduzidas(query, *produto, false);
        produto->SetTipoEstoque(obterTipoEstoque(*produto));
        return produto;
    }
    // Reads the first row of whichever statement succeeded, so each of them has to return all
    // columns that are not optional.
    LeColunas(query, *produto, kColunasProduto.size(), false);
    produto->CodGradePesquisa = query.FieldByName("CODGRADEPESQUISA").AsString();
    SubstituiConversao(*produto);
    // The row is finished with by now, so its cursor is released before AnexaSatelites opens
    // queries of its own.
    query.Close();
    produto->SetTipoEstoque(obterTipoEstoque(*produto));
    AnexaSatelites(conexao_, parametros, *produto, codEmpresa, comDetalhe, {true, true, true});
    return produto;
}

// Lists products for a condition written without the word where. Full rows get the branch price,
// the special prices and, if asked, the details, but no units, no classification and no conversion
// defaults, so a stored factor of 0 shows as 0.
std::unique_ptr<TColProduto> TProdutoDaoImpl::listar(const std::string& condicao, const std::string& codEmpresa,
                                                     bool comDetalhe, bool resumido) {
    plat::db::Query query(conexao_);
    // The left join keeps products that have no default csosn_prod row. Both tables have a
    // CODPROD, so a condition on it must say Produto.CodProd, or the name is ambiguous.
    std::string sql = " Select Produto.*, csosn_prod.codcsosn as csosn, Null as CodGradePesquisa From Produto left join "
                      "csosn_prod on csosn_prod.codprod = produto.codprod and csosn_prod.padrao = 1 ";
    if (!condicao.empty()) sql += " where " + condicao;
    query.SetSQL(sql);
    query.Open();
    // An empty result is reported as null before any parameter is needed or a list is created.
    if (query.Eof()) return nullptr;
    // Created once outside the loop, so the parameter tables are read at most once for the whole
    // list and not once per product.
    ParametrosDoProduto parametros(conexao_);
    auto lista = std::make_unique<TColProduto>();
    for (; !query.Eof(); query.Next()) {
        auto produto = std::make_unique<TProduto>();
        if (resumido) {
            LeReduzidas(query, *produto, true);
            produto->SetTipoEstoque(obterTipoEstoque(*produto));
        } else {
            LeColunas(query, *produto, kGravadas, true);
            produto->SetCsosn(query.FieldByName("CSOSN").AsString());
            produto->SetTipoEstoque(obterTipoEstoque(*produto));
            // Runs several queries per product while the outer cursor is still open, so the cost
            // of a full list grows with its length; the short form avoids this.
            AnexaSatelites(conexao_, parametros, *produto, codEmpresa, comDetalhe, {false, true, false});
        }
        lista->Add(std::move(produto));
    }
    return lista;
}

// Looks for the code exactly as given, without filling zeros or trying other columns: "123" does
// not find "000123". The branch restriction still applies.
std::unique_ptr<TProduto> TProdutoDaoImpl::buscarPorCodigo(const std::string& codigo, const std::string& codEmpresa,
                                                           bool comDetalhe) {
    plat::db::Query query(conexao_);
    ParametrosDoProduto parametros(conexao_);
    if (!Abre(query, SqlCodigo(false) + parametros.EscopoEmpresa(), "CODPROD", codigo)) return nullptr;
    auto produto = std::make_unique<TProduto>();
    // Stops at 217 columns, so Percentages at the end of the table keep their defaults although
    // the select returns them.
    LeColunas(query, *produto, kGravadas, false);
    produto->CodGradePesquisa = query.FieldByName("CODGRADEPESQUISA").AsString();
    SubstituiConversao(*produto);
    query.Close();
    produto->SetTipoEstoque(obterTipoEstoque(*produto));
    // Only the units are attached here, besides the branch price and details; special prices and
    // classification stay unset.
    AnexaSatelites(conexao_, parametros, *produto, codEmpresa, comDetalhe, {true, false, false});
    return produto;
}

// An empty text can mean either no such product or a product with no sale unit stored; the caller
// cannot tell them apart.
std::string TProdutoDaoImpl::buscarUnidadeSaida(const std::string& codigo) {
    plat::db::Query query(conexao_);
    if (!Abre(query, " SELECT PRODUTO.UNIDADESAIDA FROM PRODUTO WHERE PRODUTO.CODPROD = :CODPROD ", "CODPROD", codigo))
        return {};
    return query.FieldByName("UNIDADESAIDA").AsString();
}

namespace {

// One parameter carries a P before the column name. The statement builders and ConfereOrdem all
// take the name from here, so the text and the check agree.
std::string NomeParametro(const ColunaProduto& c) {
    return std::string_view(c.nome) == "IDIMPOSTOPRODUTOJAVA" ? std::string("PIDIMPOSTOPRODUTOJAVA") : std::string(c.nome);
}

// The insert up to the "(" of its values.
const std::string& InicioInsercao() {
    // Both insert paths start from this text, so their values must follow the same 217 columns in
    // the same order.
    static const std::string inicio = [] {
        std::string colunas;
        for (std::size_t i = 0; i < kGravadas; ++i) {
            if (i) colunas += ", ";
            colunas += "Produto." + std::string(kColunasProduto[i].nome);
        }
        return "INSERT INTO Produto (" + colunas + ") VALUES (";
    }();
    return inicio;
}

const std::string& SqlInsercao() {
    static const std::string sql = [] {
        std::string valores;
        for (std::size_t i = 0; i < kGravadas; ++i) {
            if (i) valores += ", ";
            valores += ":" + NomeParametro(kColunasProduto[i]);
        }
        return InicioInsercao() + valores + ")";
    }();
    return sql;
}

// Sets every column except the key: the loop starts at index 1, giving 218 assignments, and
// CODPROD comes last as the parameter of the Where.
const std::string& SqlAlteracao() {
    static const std::string sql = [] {
        std::string s = "UPDATE Produto SET ";
        for (std::size_t i = 1; i < kColunasProduto.size(); ++i) {
            if (i > 1) s += ", ";
            s += "Produto." + std::string(kColunasProduto[i].nome) + " = :" + NomeParametro(kColunasProduto[i]);
        }
        return s + " Where CODPROD = :CODPROD ";
    }();
    return sql;
}

// Every column has a parameter of its own in the column order, so the parameters are taken
// by position: looking 219 names up per write cost more than the write's own binding.
void AtribuiColuna(plat::db::Param& param, const ColunaProduto& c, const TProduto& p) {
    // Two columns are picked out by name because their member type alone does not tell how they
    // are written.
    const std::string_view nome(c.nome);
    // The version goes as text down to the millisecond; in this format mm is the month and nn the
    // minutes.
    if (nome == "VERSION") {
        param.AsString(plat::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", p.Version));
        return;
    }
    if (nome == "OBSERVACAO") {
        param.AsBlobText(p.Observacao);
        return;
    }
    // The product is const here, so the member's type arrives const as well. Without removing
    // that, none of the type tests would match and every value would be treated as a date.
    std::visit(
        [&](auto m) {
            using T = std::remove_cv_t<std::remove_reference_t<decltype(p.*m)>>;
            if constexpr (std::is_same_v<T, std::string>) param.AsString(p.*m);
            else if constexpr (std::is_same_v<T, int>) param.AsInteger(p.*m);
            else if constexpr (std::is_same_v<T, double>) param.AsFloat(p.*m);
            else param.AsDate(p.*m);
        },
        c.membro);
}

// The parameters stand in the column order from `primeira` on; checked once per statement.
void ConfereOrdem(plat::db::Query& query, std::size_t primeira) {
    // One flag per statement, indexed by the first column: 0 for the insert and 1 for the update,
    // so no other value may be passed. They are atomic because several threads may write products;
    // two of them checking at once merely repeat the work.
    static std::atomic<bool> conferido[2] = {false, false};
    if (conferido[primeira]) return;
    const std::size_t ate = primeira == 0 ? kGravadas : kColunasProduto.size();
    for (std::size_t i = primeira; i < ate; ++i) {
        // In the update, column 1 sits at parameter 0, hence the subtraction. Without this check a
        // shifted parameter would put values into the wrong columns unnoticed.
        const std::string& nome = query.Params(static_cast<int>(i - primeira)).Name();
        if (plat::UpperCase(nome) != plat::UpperCase(NomeParametro(kColunasProduto[i])))
            throw plat::Exception("Parâmetro fora de ordem na gravação de produto: " + NomeParametro(kColunasProduto[i]));
    }
    // Set only after the whole pass, so a statement that fails the check is checked again, and
    // refused again, on the next write.
    conferido[primeira] = true;
}

} // namespace

// Writes the first 217 columns of the product; the two percentages at the end of the table are not
// part of the insert. A failure of the execution is raised again with the product code in the
// message.
bool TProdutoDaoImpl::inserir(const TProduto& produto) {
    plat::db::Query query(conexao_);
    query.SetSQL(SqlInsercao());
    ConfereOrdem(query, 0);
    // Parameter and column share the index because the insert starts at column 0; ConfereOrdem has
    // just confirmed it.
    for (std::size_t i = 0; i < kGravadas; ++i) AtribuiColuna(query.Params(static_cast<int>(i)), kColunasProduto[i], produto);
    try {
        return plat::db::ExecInsercaoCompacta(query) >= 1;
    } catch (const std::exception& e) {
        throw plat::Exception("Ocorreu um erro ao tentar inserir os dados do produto " + produto.Codprod + ". Motivo: " +
                              e.what());
    }
}

namespace {

// The distance between the entry and the start of the table is the column's index. It is computed
// while the program starts, so kColunasProduto has to stay defined above it in this same source.
const std::size_t kVersao = &ColunaPorNome("VERSION") - kColunasProduto.data();

// What the compacted insert writes for the column's bound value: the literal of an empty text
// or blob and of a zero that is not negative, or null when it stays a parameter (dates, and the
// version, bound as a text that is never empty).
const char* LiteralColuna(std::size_t i, const TProduto& p) {
    if (i == kVersao) return nullptr;
    // An empty text gives '' and a number 0 gives 0, while "UN" or 10.5 gives null and is bound. A
    // double of -0.0 equals 0 but has its sign bit set, so it stays a parameter and keeps its
    // sign.
    return std::visit(
        [&](auto m) -> const char* {
            using T = std::remove_cv_t<std::remove_reference_t<decltype(p.*m)>>;
            if constexpr (std::is_same_v<T, std::string>) return (p.*m).empty() ? "''" : nullptr;
            else if constexpr (std::is_same_v<T, int>) return p.*m == 0 ? "0" : nullptr;
            else if constexpr (std::is_same_v<T, double>) return p.*m == 0 && !std::signbit(p.*m) ? "0" : nullptr;
            else return nullptr;
        },
        kColunasProduto[i].membro);
}

// A download's products fall into a few shapes; past this many the writer takes the rest.
constexpr std::size_t kMaxFormas = 16;

} // namespace

// A statement that fits all products whose empty and zero columns are the same. Since a column's
// type is fixed, the same bits always give the same literals and therefore the same text.
struct TInsercaoProdutos::Forma {
    std::bitset<kGravadas> literais;
    std::vector<std::size_t> ligadas;  // the bound columns, in parameter order
    std::unique_ptr<plat::db::Query> query;
};

TInsercaoProdutos::TInsercaoProdutos(plat::db::Connection& conexao) : conexao_(conexao) {}

// Defined here, after Forma is complete, because destroying the owned entries needs the full type.
TInsercaoProdutos::~TInsercaoProdutos() = default;

// Inserts one product with the query of its shape, creating it on first need. With Preco 10.5 and
// Preco2 0, PRECO is bound and PRECO2 is a literal; a later product with Preco 99 and the same
// columns empty reuses that query with new values.
bool TInsercaoProdutos::inserir(const TProduto& produto) {
    std::bitset<kGravadas> literais;
    for (std::size_t i = 0; i < kGravadas; ++i)
        if (LiteralColuna(i, produto)) literais.set(i);
    Forma* forma = nullptr;
    // A plain scan is enough, as there are never more than 16 shapes to compare.
    for (auto& f : formas_)
        if (f->literais == literais) {
            forma = f.get();
            break;
        }
    if (!forma) {
        // A seventeenth shape is not stored: that product goes through the ordinary insert, while
        // the 16 known shapes go on being used.
        if (formas_.size() >= kMaxFormas) return TProdutoDaoImpl(conexao_).inserir(produto);
        auto nova = std::make_unique<Forma>();
        nova->literais = literais;
        std::string sql = InicioInsercao();
        // Text and list grow together: the k-th parameter written into the statement is the k-th
        // index in `ligadas`, which is what the binding below relies on.
        for (std::size_t i = 0; i < kGravadas; ++i) {
            if (i) sql += ", ";
            if (const char* literal = LiteralColuna(i, produto)) {
                sql += literal;
            } else {
                sql += ":" + NomeParametro(kColunasProduto[i]);
                nova->ligadas.push_back(i);
            }
        }
        sql += ")";
        nova->query = std::make_unique<plat::db::Query>(conexao_);
        nova->query->SetSQL(sql);
        // Binding goes by position, so the query must see exactly one parameter per bound column;
        // a different count would shift the values.
        if (nova->query->ParamCount() != static_cast<int>(nova->ligadas.size()))
            throw plat::Exception("Parâmetros repetidos na gravação de produto.");
        // Stored only once it is complete, so an error while building it leaves no unusable shape
        // behind.
        formas_.push_back(std::move(nova));
        forma = formas_.back().get();
    }
    plat::db::Query& query = *forma->query;
    // Every bound column is assigned again for each product, so nothing from the previous one
    // remains in the reused query.
    for (std::size_t k = 0; k < forma->ligadas.size(); ++k)
        AtribuiColuna(query.Params(static_cast<int>(k)), kColunasProduto[forma->ligadas[k]], produto);
    try {
        return query.ExecSQL() >= 1;
    } catch (const std::exception& e) {
        throw plat::Exception("Ocorreu um erro ao tentar inserir os dados do produto " + produto.Codprod + ". Motivo: " +
                              e.what());
    }
}

// Overwrites all columns but the code, not just changed ones. Pass a product read in full by
// buscar: one from a short or list read would store defaults over the columns it never loaded.
bool TProdutoDaoImpl::alterar(const TProduto& produto) {
    plat::db::Query query(conexao_);
    query.SetSQL(SqlAlteracao());
    ConfereOrdem(query, 1);
    // The update leaves out column 0, so column 1 goes to parameter 0 and column 218 to parameter
    // 217.
    for (std::size_t i = 1; i < kColunasProduto.size(); ++i)
        AtribuiColuna(query.Params(static_cast<int>(i - 1)), kColunasProduto[i], produto);
    // The key follows the 218 assignments and lies outside the order check, so it is bound by
    // name.
    query.ParamByName("CODPROD").AsString(produto.Codprod);
    try {
        return query.ExecSQL() >= 1;
    } catch (const std::exception& e) {
        throw plat::Exception("Ocorreu um erro ao tentar atualizar os dados do produto " + produto.Codprod +
                              ". Motivo: " + e.what());
    }
}

// Changes only the promotion price and its two dates, so it needs no loaded product and leaves the
// other columns alone. False means that no product has this code.
bool TProdutoDaoImpl::alterarPromocao(const std::string& codigo, double preco, TDateTime dataInicial,
                                      TDateTime dataFinal) {
    plat::db::Query query(conexao_);
    // The start time stays as stored: the promotion import gives none, and ending a promotion
    // zeroes price and dates only.
    query.SetSQL("UPDATE PRODUTO SET PRODUTO.PRECOPROMO = :PRECOPROMO, PRODUTO.DATAINIPROMO = :DATAINIPROMO, "
                 "PRODUTO.DATAFIMPROMO = :DATAFIMPROMO WHERE PRODUTO.CODPROD = :CODPROD ");
    query.ParamByName("PRECOPROMO").AsFloat(preco);
    query.ParamByName("DATAINIPROMO").AsDate(dataInicial);
    query.ParamByName("DATAFIMPROMO").AsDate(dataFinal);
    query.ParamByName("CODPROD").AsString(codigo);
    try {
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception("Ocorreu um erro ao tentar atualizar a promoção do produto " + codigo + ".\r\nMotivo: " +
                              e.what());
    }
}

// Looks for a counterexample: a single product whose tax id is null, zero or negative makes the
// answer false. An empty product table therefore gives true.
bool TProdutoDaoImpl::todosComIdImposto() {
    plat::db::Query query(conexao_);
    query.SetSQL(" SELECT FIRST 1 PRODUTO.CODPROD FROM PRODUTO WHERE PRODUTO.IDIMPOSTOPRODUTOJAVA IS NULL OR "
                 "PRODUTO.IDIMPOSTOPRODUTOJAVA <= 0 ");
    query.Open();
    return query.Eof();
}

// The product is identified by IDPRODUTOJAVA and not by its code, and every row with that id
// receives the tax id. False means that no row matched.
bool TProdutoDaoImpl::alterarIdImposto(int idProdutoWeb, int idImpostoWeb) {
    plat::db::Query query(conexao_);
    query.SetSQL("UPDATE PRODUTO SET PRODUTO.IDIMPOSTOPRODUTOJAVA = :PIDIMPOSTO WHERE PRODUTO.IDPRODUTOJAVA = :PIDPRODUTO ");
    query.ParamByName("PIDIMPOSTO").AsInteger(idImpostoWeb);
    query.ParamByName("PIDPRODUTO").AsInteger(idProdutoWeb);
    try {
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao tentar atualizar o id imposto web do produto. Motivo: ") +
                              e.what());
    }
}

bool TProdutoDaoImpl::alterarImpostos(const std::string& cst, const std::string& situacaoTributaria, double baseIcms,
                                      double aliqIcms, double aliqIcmsEcf, int idImpostoWeb) {
    try {
        // The query is created inside the try, so failures in preparing or binding carry the same
        // message as a failed execution.
        plat::db::Query query(conexao_);
        query.SetSQL("UPDATE PRODUTO SET PRODUTO.CODTRIBUT00 = :PCST, PRODUTO.SUBSTRIB = :PSITUACAOTRIB, "
                     "PRODUTO.BASEICMSREG00 = :PBASEICMS, PRODUTO.ALIQICMSREG00 = :PALIQICMS, PRODUTO.ALIQICMSPDV = "
                     ":PALIQICMSECF WHERE PRODUTO.IDIMPOSTOPRODUTOJAVA = :PIDIMPOSTO ");
        query.ParamByName("PCST").AsString(cst);
        query.ParamByName("PSITUACAOTRIB").AsString(situacaoTributaria);
        query.ParamByName("PBASEICMS").AsFloat(baseIcms);
        query.ParamByName("PALIQICMS").AsFloat(aliqIcms);
        query.ParamByName("PALIQICMSECF").AsFloat(aliqIcmsEcf);
        query.ParamByName("PIDIMPOSTO").AsInteger(idImpostoWeb);
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        throw plat::Exception(
            std::string("Ocorreu um erro ao tentar atualizar as informação de imposto no produto. Motivo: ") + e.what());
    }
}

namespace {

// Integers separated by commas, blanks allowed around them.
bool ListaDeInteiros(const std::string& ids) {
    // Stays false for a list without any part, because IN needs at least one value.
    bool temNumero = false;
    for (const std::string& parte : plat::SplitString(ids, ",")) {
        std::string t = plat::Trim(parte);
        // Only one leading sign is removed: " -3" passes as 3, while "+-3" leaves "-3" and is
        // refused.
        if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
        // One bad part refuses the whole list, so "12,x" is not cut down to "12".
        if (!plat::IsDigits(t)) return false;
        temNumero = true;
    }
    return temNumero;
}

} // namespace

// Collects the walk's rows as products. Only the eight selected fields are filled and the others
// keep their defaults, so these objects are for display or comparison and not for alterar.
std::unique_ptr<TColProduto> TProdutoDaoImpl::listarPorIdImposto(const std::string& ids) {
    auto lista = std::make_unique<TColProduto>();
    percorrerPorIdImposto(ids, [&](const TProdutoImposto& r) {
        auto p = std::make_unique<TProduto>();
        p->Codprod = r.Codprod;
        p->Descricao = r.Descricao;
        p->Unidadesaida = r.Unidadesaida;
        p->Substrib = r.Substrib;
        p->Aliqicmspdv = r.Aliqicmspdv;
        p->Aliqicmsreg00 = r.Aliqicmsreg00;
        p->Baseicmsreg00 = r.Baseicmsreg00;
        p->Preco = r.Preco;
        lista->Add(std::move(p));
    });
    // The list exists before the walk begins, so an empty one is turned into null here, as the
    // other list reads do.
    if (lista->Count() == 0) return nullptr;
    return lista;
}

int TProdutoDaoImpl::contarPorIdImposto(const std::string& ids) {
    const char* const mensagem = "Ocorreu um erro ao tentar os produtos vinculados ao impostos. Motivo: ";
    // Checked outside the try, so the message with the rejected list is not wrapped a second time.
    // The ids are joined into the text, hence the test before it is built.
    if (!ListaDeInteiros(ids))
        throw plat::Exception(std::string(mensagem) + "a lista de ids de imposto \"" + ids + "\" não é válida.");
    try {
        plat::db::Query query(conexao_);
        query.SetSQL("SELECT COUNT(*) FROM PRODUTO WHERE PRODUTO.IDIMPOSTOPRODUTOJAVA IN( " + ids + ")");
        query.Open();
        return query.Fields(0).AsInteger();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(mensagem) + e.what());
    }
}

// Hands each product of the given tax ids to the callback in code order and returns how many it
// handled, without holding the whole result in memory as objects.
int TProdutoDaoImpl::percorrerPorIdImposto(const std::string& ids,
                                           const std::function<void(const TProdutoImposto&)>& cada) {
    const char* const mensagem = "Ocorreu um erro ao tentar os produtos vinculados ao impostos. Motivo: ";
    // The list goes into the statement as text: only integers may.
    if (!ListaDeInteiros(ids))
        throw plat::Exception(std::string(mensagem) + "a lista de ids de imposto \"" + ids + "\" não é válida.");
    int n = 0;
    plat::db::Query query(conexao_);
    // One record is reused for every row, so a callback that wants to keep a value must copy it
    // before returning.
    TProdutoImposto r;
    try {
        query.SetSQL("SELECT PRODUTO.CODPROD, PRODUTO.DESCRICAO, PRODUTO.UNIDADESAIDA, PRODUTO.SUBSTRIB, "
                     "PRODUTO.ALIQICMSPDV, PRODUTO.ALIQICMSREG00, PRODUTO.BASEICMSREG00, PRODUTO.PRECO FROM PRODUTO "
                     "WHERE PRODUTO.IDIMPOSTOPRODUTOJAVA IN( " + ids + ") ORDER BY CODPROD ASC ");
        query.Open();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(mensagem) + e.what());
    }
    // The reading and the advance each have their own try, with the callback between them, so only
    // data errors get the message prefix.
    for (;;) {
        try {
            if (query.Eof()) break;
            r.Codprod = query.FieldByName("CODPROD").AsString();
            r.Descricao = query.FieldByName("DESCRICAO").AsString();
            r.Unidadesaida = query.FieldByName("UNIDADESAIDA").AsString();
            r.Substrib = query.FieldByName("SUBSTRIB").AsString();
            r.Aliqicmspdv = query.FieldByName("ALIQICMSPDV").AsFloat();
            r.Aliqicmsreg00 = query.FieldByName("ALIQICMSREG00").AsFloat();
            r.Baseicmsreg00 = query.FieldByName("BASEICMSREG00").AsFloat();
            r.Preco = query.FieldByName("PRECO").AsFloat();
        } catch (const std::exception& e) {
            throw plat::Exception(std::string(mensagem) + e.what());
        }
        // The caller's own failures reach it as they are.
        cada(r);
        // Counted after the callback returns; if it throws, the walk ends there and no count is
        // returned.
        ++n;
        try {
            query.Next();
        } catch (const std::exception& e) {
            throw plat::Exception(std::string(mensagem) + e.what());
        }
    }
    return n;
}
