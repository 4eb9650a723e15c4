// The document frame: one unsigned NF-e of one outgoing invoice, its groups in document order,
// saved in the invoice folder for the signer.
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/leiturasnfe.h"

#include "core/funcoes.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/infoimportacao.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "core/sistemas.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfecomum;

namespace {

// Releases the document on every path out of the build.
struct DocumentoGuarda {
    // Null until the document is created, so an early exit calls LiberarDocumento with null and
    // that method has to accept it.
    TDocumentoNFe* doc = nullptr;
    // A copy of the guard would release the same document twice, so it must stay a single local
    // variable.
    ~DocumentoGuarda() { TClassGerarXmlNfe::LiberarDocumento(doc); }
};


} // namespace

// Leaves the query open on the invoice's row. FGerarXML and the groups it calls read their fields
// straight from it, so it must not be reopened or moved until the document is finished.
void TClassGerarXmlNfe::AbreCabecalho(plat::db::Query& query, const std::string& codEmpresa,
                                      const std::string& numNF, const std::string& serie) {
    // The query belongs to the caller and may still be open from an earlier invoice, so it is
    // closed before its statement changes.
    query.Close();
    // CLIENTE is the only inner join: an invoice whose customer row is missing gives no row at all
    // and is reported as not found. The other tables are left joins, so a missing order, COMPLNFE,
    // operation or payment term only leaves NULL columns. The order's own key comes back as
    // PEDIDO_CODPEDIDO, apart from the invoice's CODPEDIDO, which lets the caller tell "the
    // invoice names an order" from "that order exists".
    query.SetSQL(
        "SELECT NFSAIDC.CODEMPRESA, NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.CODCLIENTE, NFSAIDC.DT_EMISSAO, "
        "NFSAIDC.CODOPER, NFSAIDC.CODPRAZO, NFSAIDC.TIPOFRETE, NFSAIDC.CODTRANSPT, NFSAIDC.BASEICM, "
        "NFSAIDC.TOTALICM, NFSAIDC.BASESUBSTRIB, NFSAIDC.TOTALICMSSUBSTRIB AS TOTALICMSST, NFSAIDC.FRETE, "
        "NFSAIDC.SEGURO, NFSAIDC.TOTALIPI, NFSAIDC.BASEIPI, NFSAIDC.OUTRASDESPESAS, NFSAIDC.TOTALNF, "
        "NFSAIDC.TOTALISS, NFSAIDC.BASEISS, NFSAIDC.OBSERVACAO, NFSAIDC.DADOSADIC, NFSAIDC.DATASAIDA, "
        "NFSAIDC.NOP, NFSAIDC.NOP2, NFSAIDC.TIPOPEDIDO, NFSAIDC.CODPEDIDO, NFSAIDC.DESCONTOVLR, "
        "NFSAIDC.HORASAIDA, NFSAIDC.FRETEAUTONOMO, NFSAIDC.PEDIDOCOMPRA, NFSAIDC.HORAEMISSAO, "
        "NFSAIDC.VALORISSRETIDO, NFSAIDC.TOTALICMSUFDEST, NFSAIDC.TOTALICMSUFREMET, NFSAIDC.TOTALFCPUFDEST, "
        "NFSAIDC.OBSCAMPO, NFSAIDC.OBSTEXTO, NFSAIDC.TIPOSALDOCREDOR, NFSAIDC.IRRF, NFSAIDC.ALIQIRRF, "
        "NFSAIDC.VALORCSLL, NFSAIDC.ALIQUOTACSLL, NFSAIDC.INSSRETIDO, NFSAIDC.PERCINSSRETIDO, "
        "NFSAIDC.VALORPISRETIDO, NFSAIDC.ALIQUOTAPISRETIDO, NFSAIDC.VALORCOFINSRETIDO, "
        "NFSAIDC.ALIQUOTACOFINSRETIDO, NFSAIDC.ALIQICMS, NFSAIDC.VALORBASEINSSRETIDO, NFSAIDC.VALORBASEIRRF, "
        "COALESCE(NFSAIDC.VLRTOTALRETENCOESPRODUTOS, 0) AS VLRTOTALRETENCOESPRODUTOS, "
        "NFSAIDC.VLRAPROXTRIBFEDERAL, NFSAIDC.VLRAPROXTRIBESTADUAL, NFSAIDC.VLRAPROXTRIBMUNICIPAL, "
        "NFSAIDC.TOTALFCP, NFSAIDC.TOTALFCPST, NFSAIDC.PERCIVASUBSTRIBSAIDA, NFSAIDC.ALIQFCPCOMPLEMENTO, "
        "NFSAIDC.ALIQFCPSTCOMPLEMENTO, NFSAIDC.NOTAEMPENHO, NFSAIDC.NUMEROPEDIDO, NFSAIDC.NUMEROCONTRATO, "
        "NFSAIDC.NUMEROCTEANULACAO, NFSAIDC.SERIECTEANULACAO, NFSAIDC.VALORCTEANULACAO, "
        "NFSAIDC.TOTALBCMONORET, NFSAIDC.TOTALICMSMONORET, "
        "CLIENTE.TIPOCLIENTE, CLIENTE.ESTADO, CLIENTE.CONTRIBUINTEICMS, CLIENTE.INSCEST, CLIENTE.PESSOA_FJ, "
        "COALESCE(CLIENTE.CODSEGMENTO, '') AS CODSEGMENTO, ESTADOS.ALIQICM AS ALIQICMSUFDEST, "
        "COMPLNFE.CHAVEACESSO, COMPLNFE.NUMNFORIGCOMPL, COMPLNFE.SERIENFORIGEM, COMPLNFE.MOTIVOENTRCONTING, "
        "PEDIDOC.TIPOPEDIDODEVOLUCAO, PEDIDOC.CODPEDIDODEVOLUCAO, PEDIDOC.CODEMPRESAIMPORTADO, "
        "PEDIDOC.TIPOPEDIDOIMPORTADO, PEDIDOC.CODPEDIDOIMPORTADO, PEDIDOC.CEP_LOCAL_ENTREGA, "
        "PEDIDOC.CODPEDIDO AS PEDIDO_CODPEDIDO, PEDIDOC.CODCLIENTE AS PEDIDO_CODCLIENTE, PEDIDOC.TRUNCAVALOR, "
        "PEDIDOC.ENDERECO_LOCAL_ENTREGA, PEDIDOC.NUMERO_LOCAL_ENTREGA, PEDIDOC.COMPLEMENTO_LOCAL_ENTREGA, "
        "PEDIDOC.BAIRRO_LOCAL_ENTREGA, PEDIDOC.ESTADO_LOCAL_ENTREGA, PEDIDOC.CODCIDADE_LOCAL_ENTREGA, "
        "CDOPERC.DESCRICAO AS DESCTPOPERACAO, CDOPERC.TPOPERACAO, CDOPERC.NOTACOMPLEMENTOIMPORTACAO, "
        "CDOPERC.NOTACOMPLEMENTODIFAL, CDOPERC.CLIENTEEMPRESANFE, CDOPERC.USAFORMADEPAGAMENTO, "
        "CDOPERC.NOTACOMPLEMENTOFCP, CONDPAG.FORMAPGTOOUTROS "
        "FROM NFSAIDC "
        "JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
        "LEFT JOIN ESTADOS ON ESTADOS.ESTADO = CLIENTE.ESTADO "
        "LEFT JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = NFSAIDC.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO "
        "AND PEDIDOC.CODPEDIDO = NFSAIDC.CODPEDIDO "
        "LEFT JOIN COMPLNFE ON COMPLNFE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFE.NUMNF = NFSAIDC.NUMNF "
        "AND COMPLNFE.SERIE = NFSAIDC.SERIE "
        "LEFT JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER "
        "LEFT JOIN CONDPAG ON CONDPAG.CODPRAZO = NFSAIDC.CODPRAZO "
        "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE");
    query.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    query.ParamByName("PNUMNF").AsString(numNF);
    query.ParamByName("PSERIE").AsString(serie);
    query.Open();
}

// Turns the branch's Ordenaritenspor code into the tail of the item statement. The text is glued
// on as it stands, so it must be a complete clause that fits after a WHERE condition.
std::string TClassGerarXmlNfe::OrdemItens(const std::string& ordenarItensPor) {
    if (ordenarItensPor == "0") return "Order By NfSaidI.CodProd";
    if (ordenarItensPor == "1") return "Order By Produto.Descricao";
    if (ordenarItensPor == "2") return "Order By Produto.Referencia";
    // ID_ITEM settles the order between items that share a sequence number.
    if (ordenarItensPor == "3") return "ORDER BY NFSAIDI.SEQUENCIA, NFSAIDI.ID_ITEM";
    // Any other code, including the empty text of a branch without a PARANFE row, adds no ORDER
    // BY, and the database is then free to return the items in whatever order it likes.
    return {};
}

// Gives the series as plain digits for the access key and the ide group, while database lookups
// keep the stored text. For example "001" becomes 1 and leaves as "1" when UTILIZASERIEELETRONICA
// is not 1.
std::string TClassGerarXmlNfe::SerieChave(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          const std::string& serie) {
    const std::string aparada = plat::Trim(serie);
    // The default 123 marks a series that is not a number: "U" reads as 123 and takes the branch
    // below.
    int numero = plat::StrToIntDef(aparada, 123);
    std::string resultado;
    if (numero == 123) {
        // This setting comes from the logged-in branch, not from codEmpresa; when it is blank the
        // series is "1".
        resultado = plat::Trim(TSessao::getInstancia().getFilialLogada().Seriesintegra);
        if (resultado.empty()) resultado = "1";
    } else if (TParaDiv::GetCampoInteger(
                   nfeleituras::ParaDiv(TParametrosBO::getInstancia(), "UTILIZASERIEELETRONICA")) == 1) {
        // With the switch on, the series is translated through NUMERACAOSERIENFE. The lookup uses
        // the trimmed text, not the number, so "001" is searched as "001" and does not match a row
        // stored as "1".
        plat::db::Query q(conexao);
        q.SetSQL("SELECT SERIEELETRONICA FROM NUMERACAOSERIENFE WHERE SERIE = :PSERIE AND CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PSERIE").AsString(aparada);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        // A series without a translation row keeps its own number.
        resultado = q.Eof() ? std::to_string(numero) : plat::Trim(q.FieldByName("SERIEELETRONICA").AsString());
    } else {
        resultado = std::to_string(numero);
    }
    // Leading zeros go; a text that is no number becomes "1".
    const int final = plat::StrToIntDef(resultado, -1);
    // The default -1 and real negative numbers both end as "1"; "005" ends as "5" and "0" stays
    // "0".
    return final < 0 ? "1" : std::to_string(final);
}

// Builds the groups one after the other and saves as the last step, so a build that stops in any
// group writes no file. The NF-e schema fixes the order of the groups, and later calls also use
// what earlier ones found (the key, the recipient, the item totals, the instalment text), so the
// steps cannot be swapped freely.
void TClassGerarXmlNfe::FGerarXML(plat::db::Connection& conexao, plat::db::Query& cabecalho,
                                  const TConfiguracaoNFe& config, const std::string& codEmpresa,
                                  const std::string& numNF, const std::string& serieInformada,
                                  const std::string& tpEmis, const std::string& pastaNotas, std::string& chaveAcesso,
                                  bool faturar, std::string& erro) {
    // The method returns nothing, so erro is how the caller learns the outcome; clearing it keeps
    // a message from an earlier invoice from being taken for this one.
    erro.clear();
    // One context per call: flags and sums that the groups leave in it do not reach the next
    // invoice.
    TContextoNFe ctx(config);
    DocumentoGuarda guarda;
    try {
        // 1-2
        TParanfe* paranfe = TParametrosBO::getInstancia().getParanfe(codEmpresa);
        // No PARANFE row means an empty code, which OrdemItens turns into no ordering.
        const std::string ordenar = paranfe ? paranfe->Ordenaritenspor : std::string();
        // The header and item statements compare this text with the stored SERIE, hence the trim;
        // the number form from SerieChave is for the document only.
        const std::string serie = plat::Trim(serieInformada);
        AbreCabecalho(cabecalho, codEmpresa, numNF, serie);
        // Checked before the first field is read, since everything below assumes a current row.
        if (cabecalho.Eof()) throw plat::Exception("Nota fiscal " + numNF + " não encontrada.");
        ctx.FormaPgtoOutros = Inteiro(cabecalho, "FORMAPGTOOUTROS");
        const std::string codOper = Campo(cabecalho, "CODOPER");
        // What the groups read again and again (switches, the operation, item sums): once per invoice.
        nfeleituras::TLeiturasNFe leituras(conexao, Campo(cabecalho, "CODEMPRESA"), Campo(cabecalho, "NUMNF"),
                                           Campo(cabecalho, "SERIE"), codOper, Campo(cabecalho, "CODPEDIDO"),
                                           Campo(cabecalho, "TIPOPEDIDO"));
        // The invoice's order row came with the header (joined on its key).
        if (!cabecalho.FieldByName("CODPEDIDO").IsNull() && !cabecalho.FieldByName("TIPOPEDIDO").IsNull())
            leituras.PedidoDoCabecalho(!cabecalho.FieldByName("PEDIDO_CODPEDIDO").IsNull(),
                                       cabecalho.FieldByName("PEDIDO_CODCLIENTE").IsNull(),
                                       Campo(cabecalho, "PEDIDO_CODCLIENTE"), Campo(cabecalho, "TIPOPEDIDOIMPORTADO"),
                                       Campo(cabecalho, "CODPEDIDOIMPORTADO"), Campo(cabecalho, "TRUNCAVALOR"));
        // 3
        ctx.Operacao = PerfilOperacao(conexao, codOper);
        // 4: the item rows, in the order the branch asks for
        plat::db::Query itens(conexao);
        // SQLItensNFe must end before its WHERE, because the filter is added here, and the blank
        // closing the last literal keeps the ORDER BY apart from the parenthesis.
        itens.SetSQL(SQLItensNFe() +
                     "WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF "
                     "AND NFSAIDI.SERIE = :PSERIE "
                     // Items of a branch that exists only: looked at once, not joined to every row.
                     "AND EXISTS (SELECT 1 FROM FILIAIS WHERE FILIAIS.CODEMPRESA = :PCODEMPRESA) " +
                     OrdemItens(ordenar));
        // PCODEMPRESA stands twice in the statement, in the filter and in the EXISTS test, and is
        // set once by name.
        itens.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        itens.ParamByName("PNUMNF").AsString(numNF);
        itens.ParamByName("PSERIE").AsString(serie);
        // Read from the item group on (which counts them first); prepared here so a faulty statement stops early.
        itens.Prepare();
        // 5
        guarda.doc = CriarDocumento();
        // The document is already in the guard at this point, so a failure while creating the root
        // or any later group still releases it.
        TNoNFe* raiz = CriarRaiz(guarda.doc);
        // 6
        const std::string serieChave = SerieChave(conexao, codEmpresa, serie);
        // 7
        TFiliais& filial = TSessao::getInstancia().getFilialLogada();
        // The issuer's state, Cgc and city come from the session's branch, while codEmpresa
        // selects the invoice; both have to name the same branch for the key to fit the invoice.
        const TDateTime emissao = cabecalho.FieldByName("DT_EMISSAO").AsDateTime();
        std::string chave = Campo(cabecalho, "CHAVEACESSO");
        ctx.Log("FBuscarChaveAcesso: " + chave);
        // A key already stored in COMPLNFE is not built anew: it goes through FAlteraChaveAcesso
        // with the current tpEmis. Only an invoice without one gets a key built from the branch,
        // the emission date, the series, the number and tpEmis.
        if (!chave.empty()) {
            ctx.Log("FAlteraChaveAcesso Antes:" + chave);
            chave = FAlteraChaveAcesso(chave, tpEmis);
            ctx.Log("FAlteraChaveAcesso NovaChaveAcesso:" + chave);
        } else {
            chave = GerarChaveAcesso(RetornaCodigoUF(filial.Estado), filial.Cgc, emissao, serieChave, numNF, tpEmis);
        }
        ctx.Log("ChaveAcesso : " + chave);
        // Both paths pass through this check, and its result, not its input, is the key used from
        // here on.
        chave = VerificaChaveAcesso(chave, filial.Cgc, emissao);
        ctx.Log("VerificaChaveAcesso : " + chave);
        // Handed out before the groups are built, so the caller may hold a key even when erro
        // comes back filled; a key alone does not mean that a file was saved.
        chaveAcesso = chave;
        // 8
        TNoNFe* infNFe = CriarInfNFe(guarda.doc, raiz, chave, config.VersaoLayout);
        // 9
        TPerfilOperacaoNFe complementos;
        const std::string tpNF = RetornaTipoNF(conexao, codOper, complementos);
        const std::string codMunicipio = RetornaCodigoMunicipio(conexao, filial.Codcidade);
        // 10
        ctx.TipoExportacao = OperacaoExportacao(conexao, codOper);
        // Receives serieChave, the same series a new key is built from, so the two agree. The
        // number it returns is needed by the item group, and ctx.TipoExportacao must be set before
        // the call.
        const std::string numComplementada = GerarIde(conexao, ctx, guarda.doc, infNFe, cabecalho, numNF,
                                                      serieChave, codMunicipio, tpEmis, tpNF, chave, filial.Estado);
        // 11
        std::string codigoAjuste;
        RetornaCodigoAjuste(conexao, codOper, codigoAjuste);
        // Codes 2, 3 and 4 are enough by themselves; code 5 counts only when the operation has
        // CLIENTEEMPRESANFE = 1. So "3" with 0 gives true, "5" with 0 gives false and "5" with 1
        // gives true.
        const bool ajustePropria =
            codigoAjuste == "2" || codigoAjuste == "3" || codigoAjuste == "4" ||
            (codigoAjuste == "5" && Inteiro(cabecalho, "CLIENTEEMPRESANFE") == 1);
        // 12
        GerarEmit(conexao, guarda.doc, infNFe, codMunicipio);
        // 13
        const bool devVenda = OperacaoDevolucaoVenda(conexao, codOper);
        // A sale return is excluded even when its operation codes are foreign, so it looks up no
        // import data and goes to GerarDest as a non-import.
        const bool importacao = OperacaoComExterior(Campo(cabecalho, "NOP"), Campo(cabecalho, "NOP2")) && !devVenda;
        const bool exportacao = ctx.TipoExportacao > 0;
        // GerarDest fills these two; the delivery group uses both and GerarAutXML uses the
        // document, so the recipient has to come first.
        std::string nomeDest, documentoDest;
        GerarDest(conexao, ctx, guarda.doc, infNFe, numNF, serie, codEmpresa, Campo(cabecalho, "CODCLIENTE"),
                  Inteiro(cabecalho, "CONTRIBUINTEICMS") == 0,
                  ajustePropria, exportacao, importacao, nomeDest, documentoDest);
        // 14
        if (!plat::Trim(Campo(cabecalho, "ENDERECO_LOCAL_ENTREGA")).empty() &&
            plat::Trim(Campo(cabecalho, "ESTADO")) != "EX")
            GerarEntrega(conexao, guarda.doc, infNFe, nomeDest, documentoDest, cabecalho);
        GerarAutXML(conexao, guarda.doc, infNFe, documentoDest);
        ctx.TotalFCPSTRetItens = 0;
        ctx.TotalFCPItens = 0;
        // 15
        std::unique_ptr<TInfoImportacaoNFE> importacaoDados;
        // Stays 0 unless this is an import complement, so for other invoices the item and total
        // groups start from no approximate tax.
        double totalTributos = 0;
        if (importacao) {
            // Import complement: the import data is looked up with the original invoice's series
            // and number, and the tax total is the sum of the header's three approximate values,
            // for example 10 + 5 + 0 = 15.
            if (Campo(cabecalho, "TPOPERACAO") == "D" &&
                Inteiro(cabecalho, "NOTACOMPLEMENTOIMPORTACAO") == 1) {
                importacaoDados = BuscarInfoImportacao(conexao, codEmpresa, Campo(cabecalho, "SERIENFORIGEM"),
                                                       Campo(cabecalho, "NUMNFORIGCOMPL"), serie, numNF);
                totalTributos = cabecalho.FieldByName("VLRAPROXTRIBFEDERAL").AsFloat() +
                                cabecalho.FieldByName("VLRAPROXTRIBESTADUAL").AsFloat() +
                                cabecalho.FieldByName("VLRAPROXTRIBMUNICIPAL").AsFloat();
            } else {
                // A plain import has no original invoice to point to, so those two arguments stay
                // empty.
                importacaoDados = BuscarInfoImportacao(conexao, codEmpresa, {}, {}, serie, numNF);
            }
        }
        // 16
        TTotaisItensNFe totais;
        // Item problems come back as text instead of an exception. They reach the caller without
        // the "Erro ao gerar xml" prefix, and the return skips the remaining groups and the save.
        std::string erroItens;
        GravarDetalhamentoProduto(conexao, ctx, guarda.doc, erroItens, totalTributos, exportacao,
                                  IPIIncideFrete(conexao, codOper), importacaoDados.get(), numComplementada,
                                  codEmpresa, codMunicipio, tpNF, totais, itens, cabecalho, infNFe);
        if (!erroItens.empty()) {
            erro = erroItens;
            return;
        }
        // 17
        RetornaCodigoAjuste(conexao, codOper, codigoAjuste);
        // Has to follow the items, since totais is gathered during that pass. Without import data
        // the II total is passed as 0.
        GerarTotal(conexao, ctx, guarda.doc, infNFe, totais, totais.ValorCreditoICMS, totalTributos,
                   importacaoDados ? importacaoDados->totalII() : 0.0, codigoAjuste, codEmpresa, cabecalho);
        // 18
        GerarTransp(conexao, ctx, guarda.doc, codigoAjuste, serie, numNF, codEmpresa, cabecalho, infNFe);
        // 19
        ctx.DuplicatasGeradas = false;
        const std::string tipoPedido = Campo(cabecalho, "TIPOPEDIDO"), codPedido = Campo(cabecalho, "CODPEDIDO");
        const std::string codCliente = Campo(cabecalho, "CODCLIENTE");
        // Written by GerarCobr and read later by GerarInfAdic. It stays empty when billing is
        // skipped, which happens when faturar is false and the order type or code is blank: type
        // "V" with code " " skips it, while faturar alone is enough to run it.
        std::string textoParcelas;
        if (faturar || (!plat::Trim(tipoPedido).empty() && !plat::Trim(codPedido).empty()))
            GerarCobr(conexao, ctx, guarda.doc, textoParcelas, serie, numNF, emissao, codPedido, tipoPedido,
                      codCliente, codEmpresa, infNFe);
        // 20
        ctx.UsaFormaDePagamento = Campo(cabecalho, "USAFORMADEPAGAMENTO") == "S";
        // The payment group depends on the branch's PARANFE row, not on config.VersaoLayout, which
        // heads infNFe. A missing row or any version other than exactly "4.00" after trimming
        // leaves the group out.
        TParanfe* paranfePag = TParametrosBO::getInstancia().getParanfe(codEmpresa);
        if (paranfePag && plat::Trim(paranfePag->Versaolayout) == "4.00")
            GerarPag(conexao, ctx, guarda.doc, infNFe, faturar, serie, numNF, emissao, codCliente, codPedido,
                     tipoPedido, codEmpresa);
        // 21
        GerarInfAdic(conexao, ctx, guarda.doc, textoParcelas, cabecalho, infNFe);
        // 22
        if (exportacao) GerarExporta(conexao, guarda.doc, serie, numNF, codEmpresa, infNFe);
        // Called for every invoice that gets this far, also when all three fields are empty,
        // unlike the export group just above.
        GerarCompra(Campo(cabecalho, "NOTAEMPENHO"), Campo(cabecalho, "NUMEROPEDIDO"), guarda.doc, infNFe,
                    Campo(cabecalho, "NUMEROCONTRATO"));
        // 23
        if (DataRespTecVigente(conexao)) GerarInfRespTec(conexao, guarda.doc, chave, codEmpresa, infNFe);
        // 24
        SalvarDocumento(guarda.doc, plat::MapWindowsPath(pastaNotas + "\\XML_NFE" + numNF + ".XML"));
    } catch (const std::exception& e) {
        // Only the text is kept: the exception goes no further, so callers must test erro rather
        // than expect a throw.
        erro = std::string("Erro ao gerar xml. Motivo: ") + e.what();
    }
}
