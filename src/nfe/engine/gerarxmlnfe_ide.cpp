// The ide group: codes of the key, nature and destination, dates, finality, consumer and
// presence indicators, contingency data and the references to other fiscal documents.
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/leiturasnfe.h"

#include <cmath>

#include "core/funcoes.h"
#include "core/sistemas.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/formapagamento.h"
#include "nfe/engine/registroscorrecao.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "nfe/engine/gerarxmlnfe_comum.h"
#include "nfe/engine/gerarxmlnfe_itens.h"

using G = TClassGerarXmlNfe;

using namespace nfecomum;

namespace {

using plat::db::Query;


// The search goes on behind the inserted text, so a replacement that contains the searched text
// does not loop. It is a single pass: removing "//" from "///" leaves "/". The searched text must
// not be empty, as the loop would not end with an empty replacement.
std::string SubstituiTodos(std::string texto, const std::string& de, const std::string& por) {
    for (size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + por.size()))
        texto.replace(p, de.size(), por);
    return texto;
}

// Year and month in four digits as the references need them: a date in March 2024 gives 2403.
std::string AAMM(TDateTime d) { return plat::FormatDateTime("yymm", d); }

// The element is not yet part of the document tree. The caller has to attach it to ide or release
// it with LiberarNo, as the return branch of GerarIde does.
TNoNFe* NovoRef(TDocumentoNFe* doc) { return G::CriarElemento(doc, "NFref"); }

// Date and time of a DATE column and a "hh:mm:ss" text column, as the header keeps them apart.
TDateTime DataHora(Query& q, const char* data, const char* hora) {
    // Drops a time that may come with the date column, because the time is taken from the text
    // column and would otherwise be added twice.
    const TDateTime d = plat::DateOf(q.FieldByName(data).AsDateTime());
    TDateTime h;
    const std::string texto = plat::Trim(q.FieldByName(hora).AsString());
    if (!texto.empty() && !plat::TryStrToTime(texto, h))
        throw plat::EConvertError("'" + texto + "' is not a valid time");
    // The whole part of value counts days and the fraction is the time of day, so just the
    // fraction of h is added: 10:30 adds 0.4375.
    return TDateTime(d.value + (h.value - std::floor(h.value)));
}

// The supplier's entry note as refNFe, refNFP (rural producer) or refNF.
void RefNotaEntrada(Query& n, TDocumentoNFe* doc, TNoNFe* ref, bool serieSemZeros) {
    // An electronic note is identified by its key alone. The key counts only together with model
    // 55; a note of another model is described field by field below even if a key is stored.
    if (!CampoT(n, "CHAVENFE").empty() && CampoT(n, "MODELO") == "55") {
        G::AdicionarElemento(doc, ref, "refNFe", Campo(n, "CHAVENFE"));
        return;
    }
    const std::string tipo = CampoT(n, "TIPOFORNECE");
    // Supplier types 4 and 5 are treated as rural producers, who need refNFP and their state
    // registration (IE). The other fields are shared by both groups, in the order of the schema.
    const bool produtor = tipo == "4" || tipo == "5";
    TNoNFe* g = G::CriarElemento(doc, produtor ? "refNFP" : "refNF");
    G::AdicionarElemento(doc, g, "cUF", std::to_string(G::RetornaCodigoUF(Campo(n, "ESTADO"))));
    G::AdicionarElemento(doc, g, "AAMM", AAMM(n.FieldByName("DT_EMISSAO").AsDateTime()));
    // The tag follows the kind of person: "J" gives CNPJ and any other value gives CPF, with the
    // same column as content.
    G::AdicionarElemento(doc, g, Campo(n, "PESSOA_FJ") == "J" ? "CNPJ" : "CPF", Campo(n, "CGCCPF"));
    if (produtor) G::AdicionarElemento(doc, g, "IE", Campo(n, "INSCEST"));
    G::AdicionarElemento(doc, g, "mod", "01");
    const std::string serie = Campo(n, "SERIE");
    // Zeros are stripped from the series when the caller asks for it and the supplier is no rural
    // producer. "001" becomes "1" in that case and stays "001" otherwise.
    G::AdicionarElemento(doc, g, "serie",
                         (!produtor && serieSemZeros) ? plat::Trim(G::RemoveZerosEsquerda(serie)) : serie);
    G::AdicionarElemento(doc, g, "nNF", plat::Trim(G::RemoveZerosEsquerda(Campo(n, "NUMERONFORIGINAL"))));
    G::AdicionarNo(ref, g);
}

// Opens n on the note and leaves it there; the caller checks Eof before using the row. The
// selected columns are the ones RefNotaEntrada reads, so the two must change together. A note
// whose supplier is not in FORNECE gives no row because of the inner join.
void AbreNotaEntrada(Query& n, const std::string& codEmpresa, const std::string& numero,
                     const std::string& codFornec) {
    n.SetSQL("SELECT NFENTRC.CHAVENFE, NFENTRC.MODELO, NFENTRC.DT_EMISSAO, NFENTRC.SERIE, NFENTRC.NUMERONFORIGINAL, "
             "FORNECE.ESTADO, FORNECE.CGCCPF, FORNECE.PESSOA_FJ, FORNECE.INSCEST, FORNECE.TIPOFORNECE "
             "FROM NFENTRC JOIN FORNECE ON FORNECE.CODFORNEC = NFENTRC.CODFORNEC "
             "WHERE NFENTRC.CODEMPRESA = :PCODEMPRESA AND NFENTRC.NUMERONF = :PNUMERONF "
             "AND NFENTRC.CODFORNEC = :PCODFORNEC");
    n.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    n.ParamByName("PNUMERONF").AsString(numero);
    n.ParamByName("PCODFORNEC").AsString(codFornec);
    n.Open();
}

// The key of an own document found through NFSAIDC, then through NFEPEDI ("51" NF-e, "56" NFC-e).
std::string ChaveDocumentoProprio(plat::db::Connection& c, const std::string& codEmpresa, const std::string& tipo,
                                  const std::string& codPedido, bool& achou, std::string& serie,
                                  std::string& numero) {
    // NFC-e and NF-e keep their keys in different tables, and the number column has a different
    // name too. These names are put into the SQL text because a parameter can stand for a value
    // but not for a table or column.
    const bool nfce = tipo == "56";
    const std::string compl_ = nfce ? "COMPLNFCE" : "COMPLNFE";
    const std::string numCompl = nfce ? "COMPLNFCE.NUMNFCE" : "COMPLNFE.NUMNF";
    // The second pass over NFEPEDI runs when NFSAIDC has no row for the order. A row without a key
    // already ends the search, so NFEPEDI is not asked for a better one.
    for (int via = 0; via < 2; ++via) {
        Query q(c);
        const std::string origem =
            via == 0 ? "FROM NFSAIDC N WHERE N.CODEMPRESA = :PCODEMPRESA AND N.TIPOPEDIDO = :PTIPO "
                       "AND N.CODPEDIDO = :PCODPEDIDO"
                     : "FROM NFEPEDI N WHERE N.CODEMPRESA = :PCODEMPRESA AND N.TIPOPEDIDO = :PTIPO "
                       "AND N.CODPEDIDO = :PCODPEDIDO";
        q.SetSQL("SELECT N.NUMNF, N.SERIE, (SELECT FIRST 1 " + compl_ + ".CHAVEACESSO FROM " + compl_ + " WHERE " +
                 compl_ + ".CODEMPRESA = N.CODEMPRESA AND " + numCompl + " = N.NUMNF AND " + compl_ +
                 ".SERIE = N.SERIE) AS CHAVE " + origem + " ORDER BY 3 DESC");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PTIPO").AsString(tipo);
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.Open();
        if (!q.Eof()) {
            // achou tells "document exists without a key" from "no document", which the empty
            // return value alone cannot. GerarIde builds a refNF from series and number in the
            // first case.
            achou = true;
            serie = Campo(q, "SERIE");
            numero = Campo(q, "NUMNF");
            return CampoT(q, "CHAVE");
        }
    }
    achou = false;
    return {};
}

// refECF of a fiscal-printer coupon when ENCERRA has it with a coupon number.
bool RefCupomECF(plat::db::Connection& c, TDocumentoNFe* doc, TNoNFe* ref, const std::string& codEmpresa,
                 const std::string& pdv, const std::string& cupom, bool& existe) {
    // There are two answers: existe says whether the coupon is in ENCERRA, and the return value
    // says whether refECF was added to ref. They differ when the row has no coupon number.
    Query e(c);
    e.SetSQL("SELECT MAQUINA, CUPOM FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND CUPOM = :PCUPOM");
    e.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    e.ParamByName("PPDV").AsString(pdv);
    e.ParamByName("PCUPOM").AsString(cupom);
    e.Open();
    existe = !e.Eof();
    if (!existe || Campo(e, "CUPOM").empty()) return false;
    TNoNFe* g = G::CriarElemento(doc, "refECF");
    G::AdicionarElemento(doc, g, "mod", "2D");
    // Takes three characters from the second one on, as nECF has three digits: "0012" gives "012".
    G::AdicionarElemento(doc, g, "nECF", plat::Copy(Campo(e, "MAQUINA"), 2, 3));
    G::AdicionarElemento(doc, g, "nCOO", Campo(e, "CUPOM"));
    G::AdicionarNo(ref, g);
    return true;
}

using nfeitens::HojeAPartirDe;

} // namespace

// Part of the shared routine library: the e-commerce code of an imported order, or empty. A
// database error is shown as a warning and the order counts as not coming from e-commerce.
std::string CodigoPedidoEcommerce(plat::db::Connection& conexao, const std::string& tipoPedido,
                                  const std::string& codPedido, const std::string& codEmpresa) {
    try {
        Query q(conexao);
        q.SetSQL("SELECT IDPEDIDOECOM, CODPEDIDOECOM FROM PEDIDOC WHERE CODEMPRESA = :PCODEMPRESA "
                 "AND TIPOPEDIDO = :PTIPOPEDIDO AND CODPEDIDO = :PCODPEDIDO");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("PCODPEDIDO").AsString(codPedido);
        q.Open();
        // A null or zero id marks an order that did not come from the shop. With an id, the code
        // is returned as stored, and GerarIde treats an empty one as no e-commerce order.
        if (q.Eof() || q.FieldByName("IDPEDIDOECOM").IsNull() || q.FieldByName("IDPEDIDOECOM").AsInteger() == 0)
            return {};
        return Campo(q, "CODPEDIDOECOM");
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Erro ao verificar se o pedido foi emitido via Ecommerce: ") +
                                                e.what());
        return {};
    }
}

// The invoice header has a customer code, but entry notes are stored under a supplier code. This
// link lets returns and complements find the entry note; a customer that does not exist gives an
// empty text.
std::string TClassGerarXmlNfe::RetornaFornecedorCliente(plat::db::Connection& conexao,
                                                        const std::string& codCliente) {
    Query q(conexao);
    q.SetSQL("SELECT CODFORNEC FROM CLIENTE WHERE CODCLIENTE = :PCodCliente");
    q.ParamByName("PCodCliente").AsString(codCliente);
    q.Open();
    return q.Eof() ? std::string() : Campo(q, "CODFORNEC");
}

// Pads the code to three digits, so 7 is looked up as "007", in both the rows already read and the
// query. Both places must use the same form or they could give different answers.
bool TClassGerarXmlNfe::OperacaoContraNotaProdutor(plat::db::Connection& conexao, const std::string& codOper) {
    if (const auto* l = nfeleituras::OperacaoLida(conexao, StrZero(codOper, 3)))
        return l->existe && l->Texto("CONTRANOTAPRODUTOR") == "S";
    Query q(conexao);
    q.SetSQL("SELECT CONTRANOTAPRODUTOR FROM CDOPERC WHERE CODOPER = :PCODOPER");
    q.ParamByName("PCODOPER").AsString(StrZero(codOper, 3));
    q.Open();
    return !q.Eof() && Campo(q, "CONTRANOTAPRODUTOR") == "S";
}

// Returns "0" for payment at sight, "1" for payment by instalments and "2" for other or no
// payment. The operation's flag is read first, then the payment data of the order or of the
// invoice is loaded and judged.
std::string TClassGerarXmlNfe::RetornaIndPag(plat::db::Connection& conexao, const TConfiguracaoNFe& config,
                                             const std::string& codEmpresa, const std::string& codOper,
                                             const std::string& codCliente, const std::string& serie,
                                             const std::string& numNF, const std::string& codPedido,
                                             const std::string& tipoPedido) {
    // Without an order or an invoice number there is nothing to load the payment from, so the call
    // fails at once.
    if (codPedido.empty() && numNF.empty())
        throw plat::Exception("É necessário informar o código do pedido ou da nota fiscal.");
    Query op(conexao);
    op.SetSQL("SELECT USAFORMADEPAGAMENTO FROM CDOPERC WHERE CODOPER = :PCODOPER");
    op.ParamByName("PCODOPER").AsString(codOper);
    op.Open();
    // A missing operation gives an empty text, which is not "N", so the payment data decides.
    const std::string usaForma = op.Eof() ? std::string() : Campo(op, "USAFORMADEPAGAMENTO");

    TFormaPagamentoMirvano forma;
    forma.CodEmpresa = codEmpresa;
    forma.CodCliente = codCliente;
    // The order code has priority. The invoice number and series are used when no order code was
    // given.
    if (!codPedido.empty()) {
        forma.Pedidos.push_back({codEmpresa, tipoPedido, codPedido});
    } else {
        forma.TipoPedido = "VP";
        forma.NumNf = numNF;
        // The series is padded to two digits, so "1" becomes "01", both here and in the search in
        // NFEPEDI.
        forma.Serie = StrZero(serie, 2);
        Query p(conexao);
        p.SetSQL("SELECT CODPEDIDO FROM NFEPEDI WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
                 "AND SERIE = :PSERIE");
        p.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        p.ParamByName("PNUMNF").AsString(numNF);
        p.ParamByName("PSERIE").AsString(StrZero(serie, 2));
        for (p.Open(); !p.Eof(); p.Next()) forma.Pedidos.push_back({codEmpresa, "VP", numNF});
    }
    TFormaPagamentoMirvanoDAO(conexao).carregar(forma);
    // "2" needs both the flag of the configuration and an operation marked "N". Otherwise aVista
    // decides, which relies on the data that carregar has just put into forma.
    if (config.FlagExecucao && usaForma == "N") return "2";
    return forma.aVista() ? "0" : "1";
}

// Collects the data first, then writes ide in schema order, then adds the references, and attaches
// ide to infNFe at the end. On the way it stores finality, original number and original series in
// ctx. The return value is the number of the complemented invoice, or empty if the references came
// from another case. chave must be the complete 44-digit key.
std::string TClassGerarXmlNfe::GerarIde(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* doc,
                                        TNoNFe* infNFe, Query& cab, const std::string& numNF,
                                        const std::string& serie, const std::string& codMunicipio,
                                        const std::string& tpEmis, const std::string& tpNF,
                                        const std::string& chave, const std::string& ufFilial) {
    const std::string codEmpresaSessao = TSessao::getInstancia().getFilialLogada().Codempresa;
    const std::string codEmpresa = Campo(cab, "CODEMPRESA");
    const std::string codOper = Campo(cab, "CODOPER");
    const std::string tipoPedido = Campo(cab, "TIPOPEDIDO");
    const std::string codPedido = Campo(cab, "CODPEDIDO");
    const std::string nop = Campo(cab, "NOP");
    std::string complementada;

    // Nature and destination.
    std::string descricao;
    RetornaDescricaoOperacao(conexao, codOper, descricao);
    // Joins both operation codes and the description, then removes runs of four spaces and double
    // slashes. NOP 5102 with an empty NOP2 and the description "Venda" gives "5102/ Venda".
    std::string natureza = plat::Trim(
        SubstituiTodos(SubstituiTodos(nop + "/" + Campo(cab, "NOP2") + " " + descricao, "    ", ""), "//", ""));
    // The first digit of the operation code decides the destination, so this has to happen before
    // the fixed texts below replace natureza. An empty text or one without a leading digit stops
    // the generation.
    const char primeiro = natureza.empty() ? ' ' : natureza[0];
    if (primeiro < '0' || primeiro > '9')
        throw plat::EConvertError("'" + std::string(1, primeiro) + "' is not a valid integer value");
    // Codes starting with 2 or 6 are interstate and 3 or 7 foreign; the rest are within the state.
    // For example, 6102 gives "2" and 5102 gives "1".
    const std::string idDest = (primeiro == '2' || primeiro == '6') ? "2" : (primeiro == '3' || primeiro == '7') ? "3" : "1";

    TPedidoestornoDAO estornoDao(conexao);
    std::unique_ptr<TPedidoestorno> estorno = estornoDao.buscar(codEmpresaSessao, tipoPedido, codPedido);
    // A record without an invoice number is not treated as a reversal. The flag also guarantees
    // that estorno is not null where the reference section uses it.
    const bool eEstorno = estorno && !estorno->Numnf.empty();
    if (eEstorno)
        natureza = Inteiro(cab, "NOTACOMPLEMENTODIFAL") == 1
                       ? "COMPLEMENTO DE DIFAL"
                       : "999 Estorno de NFe nao cancelada no prazo legal";
    std::unique_ptr<TColRestituicaoicmsstdev> restituicoes;
    if (ctx.Operacao.NotaRestituicaoST) {
        // The records are loaded here and kept until the reference section, which takes the keys
        // from them. The filter is plain SQL text, so the values go through Quoted instead of
        // parameters.
        restituicoes = TRestituicaoicmsstdevDAO(conexao).buscar(
            " RESTITUICAOICMSSTDEV.CODEMPRESA = " + TGenericDAO::Quoted(codEmpresaSessao) +
                " AND RESTITUICAOICMSSTDEV.TIPOPEDIDO = " + TGenericDAO::Quoted(tipoPedido) +
                " AND RESTITUICAOICMSSTDEV.CODPEDIDO = " + TGenericDAO::Quoted(codPedido),
            true);
        natureza = descricao;
    }
    // The assignments run from top to bottom and a later one overwrites an earlier one. If two of
    // these flags are set, the last text is the one written.
    if (ctx.Operacao.NotaRessarcimentoST) natureza = "Ressarcimento de ICMS-ST";
    if (ctx.Operacao.ApuracaoICMSST == 1) natureza = "RESSARCIMENTO DE ICMS ST - ASPECTO QUANTITATIVO";
    if (ctx.Operacao.ApuracaoICMSST == 2) natureza = "COMPLEMENTO DE ICMS ST - ASPECTO QUANTITATIVO";
    if (ctx.Operacao.NotaAnulacaoFrete) natureza = "ANULAÇÃO DE VALOR RELATIVO À AQUISIÇÃO DE SERVIÇO DE TRANSPORTE";

    // Finality.
    ctx.NumNFOrigCompl = Campo(cab, "NUMNFORIGCOMPL");
    ctx.SerieNFOrigem = Campo(cab, "SERIENFORIGEM");
    {
        Query f(conexao);
        RetornaFinalidadeNFe(f, codOper, ctx.FinalidadeNFe, ctx.NumNFOrigCompl, &ctx);
    }

    // The layout version comes from the branch of the session and the page orientation from the
    // company of the invoice. Without parameters the layout is empty, so indPag is left out, and
    // the DANFE is portrait.
    TParanfe* paranfeSessao = TParametrosBO::getInstancia().getParanfe(codEmpresaSessao);
    const std::string layout = paranfeSessao ? paranfeSessao->Versaolayout : std::string();
    TParanfe* paranfe = TParametrosBO::getInstancia().getParanfe(codEmpresa);
    const bool paisagem = paranfe && paranfe->Danfepaisagem == "S";

    TNoNFe* ide = CriarElemento(doc, "ide");
    // State, numeric code and check digit are cut from the key and not worked out again, so ide
    // cannot disagree with it. Positions 1 to 2 hold the state, 36 to 43 the code and 44 the check
    // digit.
    AdicionarElemento(doc, ide, "cUF", plat::Copy(chave, 1, 2));
    AdicionarElemento(doc, ide, "cNF", plat::Copy(chave, 36, 8));
    // natOp has a limit of 60 characters in the schema, so longer descriptions are cut.
    AdicionarElemento(doc, ide, "natOp", plat::Copy(plat::Trim(natureza), 1, 60));
    // indPag belongs to ide in layout 3.10; version 4.00 moved it to the payment group.
    if (layout == "3.10")
        AdicionarElemento(doc, ide, "indPag",
                          RetornaIndPag(conexao, ctx.Configuracao, codEmpresa, codOper, Campo(cab, "CODCLIENTE"),
                                        serie, numNF, codPedido, tipoPedido));
    AdicionarElemento(doc, ide, "mod", "55");
    AdicionarElemento(doc, ide, "serie", serie);
    AdicionarElemento(doc, ide, "nNF", RemoveZerosEsquerda(numNF));
    AdicionarElemento(doc, ide, "dhEmi", FormataDataHoraUTC(ufFilial, DataHora(cab, "DT_EMISSAO", "HORAEMISSAO")));
    // The exit date is optional. A null or zero date drops the tag, so no date from the start of
    // the calendar gets into the XML.
    if (!cab.FieldByName("DATASAIDA").IsNull() && cab.FieldByName("DATASAIDA").AsDateTime().value > 0)
        AdicionarElemento(doc, ide, "dhSaiEnt", FormataDataHoraUTC(ufFilial, DataHora(cab, "DATASAIDA", "HORASAIDA")));
    AdicionarElemento(doc, ide, "tpNF", tpNF);
    AdicionarElemento(doc, ide, "idDest", idDest);
    AdicionarElemento(doc, ide, "cMunFG", codMunicipio);
    AdicionarElemento(doc, ide, "tpImp", paisagem ? "2" : "1");
    AdicionarElemento(doc, ide, "tpEmis", tpEmis);
    AdicionarElemento(doc, ide, "cDV", plat::Copy(chave, 44, 1));
    AdicionarElemento(doc, ide, "tpAmb", ctx.Configuracao.TipoAmbiente);
    // A reversal is written with finality 3 (adjustment) whatever the operation says. ctx keeps
    // the finality of the operation, and the tests below use that one.
    AdicionarElemento(doc, ide, "finNFe", eEstorno ? "3" : ctx.FinalidadeNFe);

    const std::string inscEst = Campo(cab, "INSCEST");
    // A customer counts as final consumer through type "0", or by being no ICMS contributor while
    // the registration is neither ISENTO nor NAO INSCRITO. The comparison is exact, so other
    // spellings of these words count as final consumer.
    const bool consumidor =
        Campo(cab, "TIPOCLIENTE") == "0" ||
        (Inteiro(cab, "CONTRIBUINTEICMS") == 0 && inscEst != "ISENTO" && inscEst != "NAO INSCRITO");
    AdicionarElemento(doc, ide, "indFinal", consumidor ? "1" : "0");
    if (ctx.FinalidadeNFe == "2" || ctx.FinalidadeNFe == "3") {
        // Complementary and adjustment invoices have no sale behind them, so presence does not
        // apply and the search for an e-commerce order is skipped.
        AdicionarElemento(doc, ide, "indPres", "0");
    } else {
        // The imported order's codes: from the build's header when it read the order, else read here.
        bool achou = false;
        std::string tipoImportado, codImportado;
        auto* leituras = nfeleituras::TLeiturasNFe::Ativa(conexao);
        if (!leituras || !leituras->PedidoImportado(codEmpresa, tipoPedido, codPedido, Campo(cab, "CODCLIENTE"), achou,
                                                    tipoImportado, codImportado)) {
            Query p(conexao);
            p.SetSQL("SELECT CODPEDIDOIMPORTADO, TIPOPEDIDOIMPORTADO FROM PEDIDOC WHERE CODEMPRESA = :PCODEMPRESA "
                     "AND CODPEDIDO = :PCODPEDIDO AND TIPOPEDIDO = :PTIPOPEDIDO AND CODCLIENTE = :PCODCLIENTE");
            p.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            p.ParamByName("PCODPEDIDO").AsString(codPedido);
            p.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
            p.ParamByName("PCODCLIENTE").AsString(Campo(cab, "CODCLIENTE"));
            p.Open();
            achou = !p.Eof();
            if (achou) {
                tipoImportado = Campo(p, "TIPOPEDIDOIMPORTADO");
                codImportado = Campo(p, "CODPEDIDOIMPORTADO");
            }
        }
        // The shop code is looked up on the imported order, not on the order of this invoice.
        // Without such an order the second query is not made.
        const bool ecommerce =
            achou && !CodigoPedidoEcommerce(conexao, tipoImportado, codImportado, codEmpresa).empty();
        if (ecommerce) {
            AdicionarElemento(doc, ide, "indPres", "2");
            // The intermediary tag exists from a technical note onwards, and the start date is a
            // company parameter. It goes directly behind indPres, as the schema demands, and is
            // written here for e-commerce sales.
            const TParaDivEmp* nt =
                nfeleituras::ParaDivEmp(TParametrosBO::getInstancia(), codEmpresa, "DATA_NT_2020.006_1.0");
            if (HojeAPartirDe(TParaDivEmp::GetCampoDate(nt))) AdicionarElemento(doc, ide, "indIntermed", "0");
        } else {
            AdicionarElemento(doc, ide, "indPres", "1");
        }
    }
    AdicionarElemento(doc, ide, "procEmi", "0");
    AdicionarElemento(doc, ide, "verProc", ctx.Configuracao.VersaoAplicacao);
    if (tpEmis == "2" || tpEmis == "3" || tpEmis == "4" || tpEmis == "6" || tpEmis == "7") {
        // Contingency invoices need both the moment of entry and a reason. The moment is the time
        // of generation, given in the time zone of the branch's state.
        AdicionarElemento(doc, ide, "dhCont", FormataDataHoraUTC(ufFilial, plat::Now()));
        // xJust may not be empty, so a fixed sentence stands in when the header has no reason.
        std::string motivo = CampoT(cab, "MOTIVOENTRCONTING");
        AdicionarElemento(doc, ide, "xJust", motivo.empty() ? "Falha de comunicacao com a SEFAZ de origem" : motivo);
    }

    // References: the first case that applies.
    if (eEstorno) {
        TNoNFe* ref = NovoRef(doc);
        AdicionarElemento(doc, ref, "refNFe", estorno->Chaveacesso);
        AdicionarNo(ide, ref);
    } else if (ctx.Operacao.NotaRestituicaoST) {
        // Keeps the keys already written, separated by commas. If two returned invoices go back to
        // the same entry note, its key gets one NFref instead of two.
        std::string escritas;
        auto refChave = [&](const std::string& c) {
            if (plat::Trim(c).empty() || escritas.find(c) != std::string::npos) return;
            TNoNFe* ref = NovoRef(doc);
            AdicionarElemento(doc, ref, "refNFe", c);
            AdicionarNo(ide, ref);
            escritas += c + ",";
        };
        if (restituicoes)
            for (const auto& r : *restituicoes) {
                // The key of the returned invoice comes first and then its entry notes, all
                // through refChave, which skips blank and repeated keys.
                refChave(r.Chavenfedevolucao);
                for (const auto& e : r.Entradas) refChave(e.Chavenfeentrada);
            }
    } else if (ctx.Operacao.NotaRessarcimentoST) {
        auto linhas = TNfsaidiressarcimentostDao(conexao).buscarPorNota(codEmpresa, numNF, Campo(cab, "SERIE"));
        std::string escritas;
        bool semChave = false;
        if (linhas)
            for (const auto& r : *linhas) {
                // Rows without a key are noted and handled in a second pass, so the references by
                // key come first in the XML.
                if (plat::Trim(r.Chaveacessonfent).empty()) {
                    semChave = true;
                    continue;
                }
                if (escritas.find(r.Chaveacessonfent) != std::string::npos) continue;
                TNoNFe* ref = NovoRef(doc);
                AdicionarElemento(doc, ref, "refNFe", r.Chaveacessonfent);
                AdicionarNo(ide, ref);
                escritas += r.Chaveacessonfent + ",";
            }
        if (semChave) {
            // Several item rows can belong to one entry note. Company, number and supplier joined
            // by "|" identify the note, so it gets one refNF. linhas cannot be null here, as
            // semChave is set while walking through it.
            std::vector<std::string> grupos;
            for (const auto& r : *linhas) {
                if (!plat::Trim(r.Chaveacessonfent).empty()) continue;
                const std::string grupo = r.Codempresa + "|" + r.Numnfentrada + "|" + r.Codfornece;
                bool visto = false;
                for (const auto& g : grupos) visto = visto || g == grupo;
                if (visto) continue;
                grupos.push_back(grupo);
                Query n(conexao);
                n.SetSQL("SELECT NFENTRC.MODELO, FORNECE.ESTADO, FORNECE.CGCCPF FROM NFENTRC "
                         "JOIN FORNECE ON FORNECE.CODFORNEC = NFENTRC.CODFORNEC WHERE NFENTRC.CODEMPRESA = :PCODEMPRESA "
                         "AND NFENTRC.CODFORNEC = :PCODFORNEC AND NFENTRC.NUMERONF = :PNUMERONF");
                n.ParamByName("PCODEMPRESA").AsString(r.Codempresa);
                n.ParamByName("PCODFORNEC").AsString(r.Codfornece);
                n.ParamByName("PNUMERONF").AsString(r.Numnfentrada);
                n.Open();
                // A note that is no longer found is skipped before an element is created, so
                // nothing has to be released.
                if (n.Eof()) continue;
                TNoNFe* ref = NovoRef(doc);
                TNoNFe* g = CriarElemento(doc, "refNF");
                AdicionarElemento(doc, g, "cUF", std::to_string(RetornaCodigoUF(Campo(n, "ESTADO"))));
                // The month comes from the issue date stored in the compensation row, while state,
                // CNPJ and model come from the query.
                AdicionarElemento(doc, g, "AAMM", AAMM(r.DtEmissaoNfent));
                AdicionarElemento(doc, g, "CNPJ", CampoT(n, "CGCCPF"));
                AdicionarElemento(doc, g, "mod", CampoT(n, "MODELO"));
                AdicionarElemento(doc, g, "serie", plat::Trim(r.Serienfentrada));
                AdicionarElemento(doc, g, "nNF", plat::Trim(r.Numnfentrada));
                AdicionarNo(ref, g);
                AdicionarNo(ide, ref);
            }
        }
    } else if (!ctx.NumNFOrigCompl.empty()) {
        std::string ajuste;
        RetornaCodigoAjuste(conexao, codOper, ajuste);
        TNoNFe* ref = NovoRef(doc);
        // Adjustment code "4" refers to a supplier's entry note; other codes refer to an own
        // document. For these the key is sought among the NF-e first and then among the NFC-e with
        // the same number and series.
        if (ajuste != "4") {
            Query c(conexao);
            c.SetSQL("SELECT CHAVEACESSO FROM COMPLNFE WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
                     "AND SERIE = :PSERIE");
            c.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            c.ParamByName("PNUMNF").AsString(ctx.NumNFOrigCompl);
            c.ParamByName("PSERIE").AsString(ctx.SerieNFOrigem);
            c.Open();
            std::string chaveRef;
            if (!c.Eof()) {
                chaveRef = Campo(c, "CHAVEACESSO");
            } else {
                Query n(conexao);
                n.SetSQL("SELECT CHAVEACESSO FROM COMPLNFCE WHERE CODEMPRESA = :PCODEMPRESA AND NUMNFCE = :PNUMNF "
                         "AND SERIE = :PSERIE");
                n.ParamByName("PCODEMPRESA").AsString(codEmpresa);
                n.ParamByName("PNUMNF").AsString(ctx.NumNFOrigCompl);
                n.ParamByName("PSERIE").AsString(ctx.SerieNFOrigem);
                n.Open();
                if (!n.Eof()) chaveRef = Campo(n, "CHAVEACESSO");
            }
            AdicionarElemento(doc, ref, "refNFe", chaveRef);
        } else {
            Query n(conexao);
            // The supplier is found through the customer of the invoice. Zeros in the series stay
            // as stored here, unlike in the return case below.
            AbreNotaEntrada(n, codEmpresa, ctx.NumNFOrigCompl,
                            RetornaFornecedorCliente(conexao, Campo(cab, "CODCLIENTE")));
            if (!n.Eof()) RefNotaEntrada(n, doc, ref, false);
        }
        AdicionarNo(ide, ref);
        // Set in this branch alone, so a non-empty return value tells the caller that a
        // complemented invoice was referenced.
        complementada = ctx.NumNFOrigCompl;
    } else if (ctx.FinalidadeNFe != "4") {
        // rfind with position 0 tests whether the text starts with the code, so a longer NOP that
        // begins with 5929 or 6929 counts as well.
        if (nop.rfind("5929", 0) == 0 || nop.rfind("6929", 0) == 0) {
            // 5a: the coupons behind the invoice.
            Query q(conexao);
            // A coupon can be linked through the imported order, NFEPEDI or NFECUPOM. UNION
            // without ALL removes repeated rows, so a coupon found in two of them is referenced
            // once.
            q.SetSQL("SELECT P.CODEMPRESAIMPORTADO AS CODEMPRESA, P.CODPEDIDOIMPORTADO AS CODPEDIDO FROM NFSAIDC N "
                     "JOIN PEDIDOC P ON P.CODEMPRESA = N.CODEMPRESA AND P.TIPOPEDIDO = N.TIPOPEDIDO "
                     "AND P.CODPEDIDO = N.CODPEDIDO WHERE N.CODEMPRESA = :PCODEMPRESA AND N.NUMNF = :PNUMNF "
                     "AND N.SERIE = :PSERIE AND P.TIPOPEDIDOIMPORTADO = '56' "
                     "UNION SELECT CODEMPRESAPEDIDO, CODPEDIDO FROM NFEPEDI WHERE CODEMPRESA = :PCODEMPRESA "
                     "AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND TIPOPEDIDO = '56' "
                     "UNION SELECT CODEMPRESAPEDIDO, CODPEDIDO FROM NFECUPOM WHERE CODEMPRESA = :PCODEMPRESA "
                     "AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND TIPOPEDIDO = '56'");
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ParamByName("PNUMNF").AsString(numNF);
            q.ParamByName("PSERIE").AsString(Campo(cab, "SERIE"));
            for (q.Open(); !q.Eof(); q.Next()) {
                const std::string pedido = Campo(q, "CODPEDIDO");
                TNoNFe* ref = NovoRef(doc);
                bool existe = false;
                // The order number holds the till in its first two characters and the coupon in
                // the next six: "01000123" gives PDV "0001" and coupon "000123".
                RefCupomECF(conexao, doc, ref, codEmpresa, StrZero(plat::Copy(pedido, 1, 2), 4),
                            plat::Copy(pedido, 3, 6), existe);
                // Just a coupon that is not in ENCERRA is searched further, first as a CF-e SAT
                // and then as an NFC-e.
                if (!existe) {
                    Query s(conexao);
                    s.SetSQL("SELECT CHAVEACESSO FROM COMPLCFESAT WHERE CODEMPRESA = :PCODEMPRESA "
                             "AND NUMCUPOMINTERNO = :PPEDIDO");
                    s.ParamByName("PCODEMPRESA").AsString(codEmpresa);
                    s.ParamByName("PPEDIDO").AsString(pedido);
                    s.Open();
                    std::string chaveRef;
                    if (!s.Eof()) {
                        chaveRef = Campo(s, "CHAVEACESSO");
                    } else {
                        Query n(conexao);
                        n.SetSQL("SELECT CHAVEACESSO FROM COMPLNFCE WHERE CODEMPRESA = :PCODEMPRESA "
                                 "AND NUMNFCE = :PNUMNF AND SERIE = :PSERIE");
                        n.ParamByName("PCODEMPRESA").AsString(codEmpresa);
                        // For an NFC-e the same number is read differently: "01000123" is series
                        // "01" and number "00000123", with the number padded to eight digits.
                        n.ParamByName("PNUMNF").AsString(StrZero(plat::Copy(pedido, 3, 100), 8));
                        n.ParamByName("PSERIE").AsString(plat::Copy(pedido, 1, 2));
                        n.Open();
                        if (!n.Eof()) chaveRef = Campo(n, "CHAVEACESSO");
                    }
                    AdicionarElemento(doc, ref, "refNFe", chaveRef);
                }
                AdicionarNo(ide, ref);
            }
        } else if (ctx.TipoExportacao == 3) {
            Query q(conexao);
            // The keys are stored per item. DISTINCT gives one reference per original invoice even
            // when several items come from it, and blank keys are left out.
            q.SetSQL("SELECT DISTINCT CHAVENFEORIGEM FROM COMPLNFEI WHERE CODEMPRESA = :PCODEMPRESA "
                     "AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND CHAVENFEORIGEM <> ''");
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ParamByName("PNUMNF").AsString(numNF);
            q.ParamByName("PSERIE").AsString(Campo(cab, "SERIE"));
            for (q.Open(); !q.Eof(); q.Next()) {
                TNoNFe* ref = NovoRef(doc);
                AdicionarElemento(doc, ref, "refNFe", Campo(q, "CHAVENFEORIGEM"));
                AdicionarNo(ide, ref);
            }
        } else if (OperacaoContraNotaProdutor(conexao, codOper)) {
            // The helper gets ide and not a prepared NFref, so creating the references is left to
            // it.
            GerarRefNotaProdutor(conexao, doc, ide, codEmpresa, tipoPedido, codPedido, cab);
        }
    } else {
        // 6a: a return.
        Query p(conexao);
        // Reads in one go which document is returned, what kind of return the operation is and
        // whether it belongs to an exchange. The subquery looks for the operation in PARAMTROCAS.
        // The LEFT JOIN keeps the order even if its operation is not registered.
        p.SetSQL("SELECT P.CODPEDIDODEVOLUCAO, P.TIPOPEDIDODEVOLUCAO, P.CODOPER, O.DEVVENDA, O.DEVCMP, "
                 "(SELECT FIRST 1 T.CODOPERDOCTONAOIDENT FROM PARAMTROCAS T WHERE T.CODOPERDOCTONAOIDENT = P.CODOPER "
                 "OR T.CODOPERDOCTOIDENT = P.CODOPER) AS TROCA FROM PEDIDOC P "
                 "LEFT JOIN CDOPERC O ON O.CODOPER = P.CODOPER WHERE P.CODEMPRESA = :PCODEMPRESA "
                 "AND P.CODPEDIDO = :PCODPEDIDO AND P.TIPOPEDIDO = :PTIPOPEDIDO AND P.CODCLIENTE = :PCODCLIENTE");
        p.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        p.ParamByName("PCODPEDIDO").AsString(codPedido);
        p.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        p.ParamByName("PCODCLIENTE").AsString(Campo(cab, "CODCLIENTE"));
        p.Open();
        // These defaults hold when the order is not found: no returned document, no kind of return
        // and no exchange. The search then ends in GerarRefDevolucaoVenda.
        std::string devolvido, tipoDevolvido, tipoDev, troca = "N";
        if (!p.Eof()) {
            devolvido = CampoT(p, "CODPEDIDODEVOLUCAO");
            tipoDevolvido = CampoT(p, "TIPOPEDIDODEVOLUCAO");
            // If an operation is marked as both kinds, the sales return wins.
            if (Campo(p, "DEVVENDA") == "S") tipoDev = "DEVVENDA";
            else if (Campo(p, "DEVCMP") == "S") tipoDev = "DEVCMP";
            if (!CampoT(p, "TROCA").empty()) troca = "S";
        }
        const std::string fornecedor = RetornaFornecedorCliente(conexao, Campo(cab, "CODCLIENTE"));
        // The order does not name the returned document, so the helpers have to find it. A return
        // of unknown kind is handled as a sales return.
        if (devolvido.empty()) {
            if (tipoDev == "DEVCMP") GerarRefDevolucaoCompra(conexao, doc, ide, cab, fornecedor);
            else GerarRefDevolucaoVenda(conexao, doc, ide, cab);
        } else if (tipoDevolvido == "01") {
            TNoNFe* ref = NovoRef(doc);
            Query n(conexao);
            // For type "01" the stored code is the number of an entry note, so it is searched
            // together with the supplier.
            AbreNotaEntrada(n, codEmpresa, devolvido, fornecedor);
            if (!n.Eof()) RefNotaEntrada(n, doc, ref, true);
            AdicionarNo(ide, ref);
        } else if (tipoDevolvido == "51" || tipoDevolvido == "56") {
            // Created in advance for several outcomes: it is filled and attached, replaced by a
            // new element, or released. Each way out below has to leave ref either usable or null.
            TNoNFe* ref = NovoRef(doc);
            bool coberto = false;
            if (tipoDevolvido == "56") {
                bool existe = false;
                // A returned coupon may come from a fiscal printer, so that is tried first.
                // "01000123" is again split into till "0001" and coupon "000123". coberto stays
                // false if no refECF was added, and the electronic documents are tried next.
                coberto = RefCupomECF(conexao, doc, ref, codEmpresa, StrZero(plat::Copy(devolvido, 1, 2), 4),
                                      StrZero(plat::Copy(devolvido, 3, 6), 6), existe);
            }
            if (!coberto) {
                bool achou = false;
                std::string serieDev, numDev;
                const std::string chaveRef =
                    ChaveDocumentoProprio(conexao, codEmpresa, tipoDevolvido, devolvido, achou, serieDev, numDev);
                // With a key the reference is a plain refNFe. Without one, a type "51" document or
                // an NFC-e whose row was found is described by its fields in refNF.
                if (!chaveRef.empty()) {
                    AdicionarElemento(doc, ref, "refNFe", chaveRef);
                } else if (achou || tipoDevolvido == "51") {
                    TNoNFe* g = CriarElemento(doc, "refNF");
                    AdicionarElemento(doc, g, "cUF", std::to_string(RetornaCodigoUF(Campo(cab, "ESTADO"))));
                    AdicionarElemento(doc, g, "AAMM", AAMM(cab.FieldByName("DT_EMISSAO").AsDateTime()));
                    Query f(conexao);
                    // The returned document was issued by the company itself, so the CNPJ is that
                    // of the branch and not of the customer.
                    f.SetSQL("SELECT CGC FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
                    f.ParamByName("PCODEMPRESA").AsString(codEmpresa);
                    f.Open();
                    AdicionarElemento(doc, g, "CNPJ", f.Eof() ? std::string() : Campo(f, "CGC"));
                    AdicionarElemento(doc, g, "mod", "01");
                    AdicionarElemento(doc, g, "serie", plat::Trim(serieDev));
                    AdicionarElemento(doc, g, "nNF", RemoveZerosEsquerda(numDev));
                    AdicionarNo(ref, g);
                } else {
                    // No NFC-e: a CF-e SAT of the returned coupon, else the exchange's documents.
                    Query s(conexao);
                    // A SAT coupon is identified by its number together with the serial number of
                    // the device, so the join needs both columns.
                    s.SetSQL("SELECT COMPLCFESAT.CHAVEACESSO FROM COMPLCFESAT JOIN CFESATC "
                             "ON CFESATC.CODEMPRESA = COMPLCFESAT.CODEMPRESA "
                             "AND CFESATC.NUMCUPOMSAT = COMPLCFESAT.NUMCUPOMSAT "
                             "AND CFESATC.NUMEROSERIE = COMPLCFESAT.NUMEROSERIE "
                             "WHERE CFESATC.CODEMPRESA = :PCODEMPRESA AND CFESATC.TIPOPEDIDO = :PTIPO "
                             "AND CFESATC.CODPEDIDO = :PCODPEDIDO");
                    s.ParamByName("PCODEMPRESA").AsString(codEmpresa);
                    s.ParamByName("PTIPO").AsString(tipoDevolvido);
                    s.ParamByName("PCODPEDIDO").AsString(devolvido);
                    s.Open();
                    if (!s.Eof() && !CampoT(s, "CHAVEACESSO").empty()) {
                        // The element made in advance is released before the pointer is
                        // overwritten, since it was not attached and the pointer would be lost.
                        LiberarNo(ref);
                        ref = NovoRef(doc);
                        AdicionarElemento(doc, ref, "refNFe", Campo(s, "CHAVEACESSO"));
                    } else if (troca == "S") {
                        // GerarRefDevolucaoVenda works on ide itself, so the prepared element is
                        // not needed. Setting ref to null keeps the line below from attaching a
                        // released element.
                        LiberarNo(ref);
                        ref = nullptr;
                        GerarRefDevolucaoVenda(conexao, doc, ide, cab);
                    }
                }
            }
            // Attaches the element in whatever form the branches above left it; null means that
            // the references were handed to GerarRefDevolucaoVenda.
            if (ref) AdicionarNo(ide, ref);
        }
    }

    // ide is attached after its references are complete, so an exception in the queries above
    // leaves infNFe without a half-filled ide.
    AdicionarNo(infNFe, ide);
    return complementada;
}
