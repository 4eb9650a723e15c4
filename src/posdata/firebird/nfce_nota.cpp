// The NFC-e (and NFS-e) note of a closed sale: header, complement and lines, with each line's J2
// register. The closing calls these inside its transaction; nothing here commits.
#include <cmath>
#include <memory>
#include <vector>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/decimais.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/rastro.h"
#include "pos-model/registros.h"
#include "pos-records/parameters/paranfce.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-records/tax/cst.h"
#include "pos-tax/codigobeneficiocontroller.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/nfce_comum.h"
#include "pos-records/parameters/paradivemp.h"
#include "records/parametros.h"
#include "general/funcoesmirvano.h"

using consultas::Inteiro;
using consultas::Texto;

namespace {

// Builds an INSERT in which each column C is paired with a parameter named :PC. For the columns
// SERIE and KM the text ends in "(SERIE, KM) VALUES (:PSERIE, :PKM)". The names go into the SQL
// unquoted, so the lists must stay constants of this code and never carry input.
std::string InsercaoNota(const char* tabela, const std::vector<const char*>& colunas) {
    std::string nomes, parametros;
    for (const char* c : colunas) {
        // Both strings grow in step, so testing one of them is enough to place the comma in both.
        if (!nomes.empty()) {
            nomes += ", ";
            parametros += ", ";
        }
        nomes += c;
        parametros += std::string(":P") + c;
    }
    return std::string("INSERT INTO ") + tabela + " (" + nomes + ") VALUES (" + parametros + ")";
}

// Columns of the NFSAIDC row. GravaNFCe binds a parameter for each name here, so a column added to
// the list also needs its P(...) line there, and a binding without its column has no parameter to
// fill.
const std::vector<const char*>& ColunasCabecalho() {
    static const std::vector<const char*> c = {
        "CODEMPRESA", "NUMNF", "SERIE", "CODPEDIDO", "TIPOPEDIDO", "DT_EMISSAO", "DATASAIDA", "HORAEMISSAO",
        "HORASAIDA", "CODCLIENTE", "CODOPER", "NOP", "NOP2", "GERALIVRO", "GERALIVROIPI", "CANCELADO", "CODPRAZO",
        "CODVENDEDOR", "TOTALNF", "DESCONTOVLR", "OUTRASDESPESAS", "DESCONTOPERC", "TOTALIPI", "PESOBRUTO",
        "PESOLIQ", "BASESUBSTRIB", "TOTALICMSSUBSTRIB", "VALORISSRETIDO", "BASEIPI", "TOTALICMLUCRO",
        "TOTALAVISTA", "TOTALAPRAZO", "VLRRETPISCOFINS", "TOTALICMSOPANT", "ENCFORANF", "IRRF", "ALIQIRRF",
        "CAMPOLIVRE5", "CAMPOLIVRE6", "CAMPOLIVRE7", "CAMPOLIVRE8", "PERCINSSRETIDO", "INSSRETIDO",
        "VLRCREDPISCOFINS", "FRETEAUTONOMO", "ESPECIE", "OBSLIVROFISCAL", "ORIGEMNOTA", "CAMPOLIVRE1",
        "CAMPOLIVRE2", "CAMPOLIVRE3", "CAMPOLIVRE4", "PEDIDOCOMPRA", "OBSERVACAO", "ANOTACOES", "CAMPOLIVRE9",
        "TOTALICM", "BASEICM", "TOTALFCP", "TOTALBCMONORET", "TOTALICMSMONORET", "TOTALISS", "BASEISS",
        "ALIQUOTASISS", "QTDVOLUMES", "FRETEPORCONTA", "DADOSADIC", "ICMSREDUZIDO", "VALORBASEICM", "NFTRANSF",
        "MODELO", "VLRTOTALTRIBUTOS", "VLRAPROXTRIBFEDERAL", "VLRAPROXTRIBESTADUAL", "VLRAPROXTRIBMUNICIPAL",
        "CHAVEIBPT", "CODIGOOPERADOR", "ENTREGADOMICILIO", "CODTRANSPT", "CODDAV", "PLACA", "KM", "CAIXA",
        "CODTURNO", "FLAGEXCLUIUICMSPISCOFINS", "IDPROCESSOREFERENCIADO", "FRETE", "TIPOFRETE"};
    return c;
}

// Columns of a new NFSAIDI row. The bindings in GravaItemNFCe serve this insert and the merge of
// SqlMescla alike, so a new column belongs in both statements, or its binding must be limited to
// the insert as SEQUENCIA and ID_ITEM are.
const std::vector<const char*>& ColunasItem() {
    static const std::vector<const char*> c = {
        "CODEMPRESA", "NUMNF", "SERIE", "CODPEDIDO", "TIPOPEDIDO", "CODPROD", "CODGRADE", "QUANTIDADE",
        "QTDEUNIDPADRAO", "CODTRIBUT", "CODIGOBENEFICIO", "PRECOUNIT", "DESCONTOVLR", "TOTDESCITEM",
        "VLRRATEIOODESPESAS", "ALIQIPI", "PERCICMSSUBSTRIBSAIDA", "PERCBASESUBSTRIBSAIDA", "VALORIPI",
        "PRECOMAXCONSUMIDOR", "VLRBASEICMSST", "VLRICMSST", "VLRIPINDEST", "VLRICMSSTNDEST", "VLRBASEIPI",
        "PERCIVASUBSTRIBSAIDA", "ALIQICM", "BASEICM", "PERCBASEICMS", "VLRBASEICMS", "VLRICMS", "ALIQISS",
        "ALIQFCP", "VALORFCP", "UNIDADESAIDA", "CFOP", "PERCRATEIOITEM", "PESO", "DESCRATEADO", "TOTALRATEADO",
        "CODCSOSN", "ALIQPIS", "VLRPIS", "BASEPIS", "CSTPIS", "ALIQCOFINS", "VLRCOFINS", "BASECOFINS",
        "CSTCOFINS", "BCMONORET", "ICMSMONORET", "ADREMICMSRET", "SEQUENCIA", "ID_ITEM", "NUMSERIE", "CODBICO",
        "ENCERRANTEINICIAL", "ENCERRANTEFINAL", "LITRAGEMBOMBA", "TOTPRODUTO", "TOTDESCONTO", "TOTACRESCIMO",
        "VLRRATEIOFRETE", "ICMSDESONERADO", "VLRICMSDESONERADO", "MOTIVODESONERACAO"};
    return c;
}

// The merge of a repeated product into the line already written: amounts added, the unit price
// averaged by quantity, descriptive columns replaced, the first sequence kept.
const std::string& SqlMescla() {
    // The text is put together on the first call and kept for the life of the process; later calls
    // get the same string.
    static const std::string sql = [] {
        // Weighted average of the stored line and the incoming one: 2 units at 10.00 merged with 3
        // at 12.00 give (20 + 36) / 5 = 11.20. It has to work with the stored QUANTIDADE, before
        // the incoming quantity is added, and it stands first in the SET list for that.
        std::string s = "UPDATE NFSAIDI SET PRECOUNIT = ((QUANTIDADE * PRECOUNIT) + (:PQUANTIDADE * :PPRECOUNIT)) / "
                        "(QUANTIDADE + :PQUANTIDADE)";
        // Columns that accumulate. COALESCE is needed because in SQL a NULL plus a number is NULL,
        // which would lose the incoming amount along with the stored one.
        for (const char* c : {"QUANTIDADE", "DESCONTOVLR", "QTDEUNIDPADRAO", "DESCRATEADO", "PERCRATEIOITEM",
                              "TOTDESCITEM", "VLRBASEICMS", "VLRICMS", "TOTALRATEADO", "VLRPIS", "VLRCOFINS",
                              "BASEPIS", "BASECOFINS", "TOTPRODUTO", "TOTDESCONTO", "TOTACRESCIMO", "BCMONORET",
                              "ICMSMONORET"})
            s += std::string(", ") + c + " = COALESCE(" + c + ", 0) + :P" + c;
        // Columns that take the incoming line's value, so after several merges they show the last
        // line written for the product.
        for (const char* c : {"CODTRIBUT", "ALIQIPI", "ALIQICM", "BASEICM", "PERCBASEICMS", "UNIDADESAIDA",
                              "PERCICMSSUBSTRIBSAIDA", "PERCBASESUBSTRIBSAIDA", "VALORIPI", "CFOP",
                              "PRECOMAXCONSUMIDOR", "PESO", "VLRBASEICMSST", "VLRICMSST", "CODCSOSN", "VLRIPINDEST",
                              "VLRICMSSTNDEST", "ALIQPIS", "CSTPIS", "ALIQCOFINS", "CSTCOFINS", "VLRBASEIPI",
                              "PERCIVASUBSTRIBSAIDA", "ALIQISS", "VLRRATEIOODESPESAS", "NUMSERIE", "CODBICO",
                              "ENCERRANTEINICIAL", "ENCERRANTEFINAL", "LITRAGEMBOMBA", "CODIGOBENEFICIO",
                              "ICMSDESONERADO", "VLRICMSDESONERADO", "MOTIVODESONERACAO", "ALIQFCP", "VALORFCP",
                              "VLRRATEIOFRETE", "ADREMICMSRET"})
            s += std::string(", ") + c + " = :P" + c;
        // The same seven keys as kSqlExisteItem. The lookup decides that a merge is possible and
        // this condition picks the row to change, so both must be altered together; otherwise the
        // update could hit no row or several.
        s += " WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND TIPOPEDIDO = :PTIPOPEDIDO "
             "AND CODPEDIDO = :PCODPEDIDO AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE";
        return s;
    }();
    return sql;
}

// Finds whether the note already holds a line for the product and grid. The selected column is of
// no interest, since ExisteItemNFCe looks just at whether a row came back.
const char* const kSqlExisteItem =
    "SELECT CODPEDIDO FROM NFSAIDI WHERE CODEMPRESA = :pCodEmpresa AND NUMNF = :pNumNF AND SERIE = :pSerie "
    "AND TIPOPEDIDO = :PTipoPedido AND CODPEDIDO = :PCodPedido AND CODPROD = :PCodProd AND CODGRADE = :PCodGrade";

// The tax situation code of a line: CstCsosn when filled, otherwise CodTribut00, without
// surrounding blanks. The result may be empty when neither is filled.
std::string Cst(const classProduto::TProduto& p) { return plat::Trim(p.CstCsosn.empty() ? p.CodTribut00 : p.CstCsosn); }

// Absolute distance between two amounts. The callers compare it with 0.001, so the noise of
// floating-point sums is not taken for a missing cent.
double Tolerancia(double a, double b) { return std::fabs(a - b); }

TFuncoesMirvano& FuncoesNota() { return CriaFuncoesMirvano(); }

// Text shared by the check at the start of GravaNFCe and the one in GravaItemNFCe. Both end up
// with kFalhaItens in front, the first by adding it directly and the second through its catch
// block, so the operator reads the same message either way.
std::string ZeroQuantidade(const classProduto::TProduto& p) {
    return " Ocorreu uma inconsistência ao tentar gravar a quantidade do item :\r" + p.CodProd + " " + p.Descricao +
           "\rA quantidade está zerada! Entre em contato com o suporte.";
}
const char* const kFalhaItens = "Ocorreu um erro durante a gravação dos Itens do Pedido (NFSaidI). Motivo:\r";

// The imported order's freight, when it goes into the note.
double FreteNota(const TParamsEcf& p, const TEncerramento& e) {
    // The result is above 0 only when e.Pedido exists, and GravaNFCe relies on that when it reads
    // the order's TIPOFRETE. Amounts up to 0.001 count as no freight.
    if (nfce::UsaNFSe(p) || !e.EntregaDomicilio || !e.Pedido || e.Pedido->CodPedido.empty()) return 0;
    return e.Pedido->Frete > 0.001 ? e.Pedido->Frete : 0;
}

} // namespace

// Gives the closing held by the fiscal device as a reference the caller doesn't own. Without a
// closing in progress it throws, so callers need no null test.
TEncerramento& TDmFireBird::EncerramentoAtual() const {
    TEncerramento* e = DispositivoFiscal().Encerramento;
    if (!e) throw plat::Exception("Nenhum encerramento de cupom está em andamento.");
    return *e;
}

// Reads the number, series and document from the device at each call and keeps no copy. The
// header, the complement, the lines and the lookups each ask again, so the device must stay on the
// same note until all of them have run, or the rows would get different keys.
TDmFireBird::TNotaAtual TDmFireBird::NotaAtual() const {
    TNotaAtual n;
    TJixImp* d = ImpressoraFiscal();
    if (nfce::UsaNFSe(Params())) {
        // The setting chooses the expected kind of device and the cast checks it. A pointer cast
        // yields null for a device of another kind, and also for no device, so a mismatch stops
        // here with a message instead of writing a note under wrong keys.
        auto* nfse = dynamic_cast<TControleNFSe*>(d);
        if (!nfse) throw plat::Exception("O dispositivo fiscal deste PDV não é de NFS-e.");
        n.Numero = nfse->getNumeroNFSe();
        n.SerieDispositivo = nfse->getSerie();
        // For NFS-e the rows store the series just as the device gives it; the conversion below
        // applies to NFC-e alone.
        n.Serie = n.SerieDispositivo;
        n.Documento = nfse->getNumeroDocumento();
    } else {
        auto* nfc = dynamic_cast<TControleNFCe*>(d);
        if (!nfc) throw plat::Exception("O dispositivo fiscal deste PDV não é de NFC-e.");
        n.Numero = nfc->getNumeroNota();
        n.SerieDispositivo = nfc->getSerie();
        // One form of the series for every row of the note, its writers and its undo alike.
        n.Serie = TFuncoes::converteSerie(n.SerieDispositivo, true, false);
        n.Documento = nfc->getNumeroDocumento();
    }
    return n;
}

// The key is taken from the first entry of the coupon. The result is empty for an empty list, and
// when that entry is cancelled, has neither an NCM nor an NBS code, or has no tax load attached.
std::string TDmFireBird::BuscaChaveIBPT() {
    TColProdutos& lista = ColProdutos();
    if (lista.Count() == 0) return "";
    classProduto::TProduto* p = lista.GetItem(0);
    if ((plat::Trim(p->CodigoNcm).empty() && plat::Trim(p->CodigoNBS).empty()) || p->Cancelado || !p->CargaTributaria)
        return "";
    return p->CargaTributaria->Chave;
}

// Writes the note in a fixed order: quantity check, NFSAIDC header, one GravaItemNFCe call per
// live line, then the ICMS recomputation over the written lines. An error at any step leaves as an
// exception and the rows already written stay pending, so the caller has to roll its transaction
// back.
void TDmFireBird::GravaNFCe() {
    TColProdutos& lista = ColProdutos();
    // A zero quantity stops the note before anything of it is written.
    for (int i = 0; i < lista.Count(); ++i) {
        classProduto::TProduto* p = lista.GetItem(i);
        // Cancelled lines are passed over because they never reach NFSAIDI, so their quantity
        // doesn't matter.
        if (!p->Cancelado && p->Quantidade == 0) throw plat::Exception(kFalhaItens + ZeroQuantidade(*p));
    }
    TEncerramento& e = EncerramentoAtual();
    const TParamsEcf& p = Params();
    const TNotaAtual nota = NotaAtual();
    const std::string empresa = consultas::CodEmpresaPdv(p);
    try {
        // TVenda holds references to the list, the closing and the settings, not copies. It must
        // not outlive them, and a change made to them meanwhile shows up in the next calculation.
        const impostosnfce::TVenda venda = nfce::Venda(p, e);
        const double frete = FreteNota(p, e);
        const bool desconto = e.IndicadorDescAcresc == "D";
        const double valor = e.VlrDescAcresc;
        // With a subtotal of 100.00, a closing value of 10.00 and freight of 5.00, indicator "D"
        // gives 95.00 and any other indicator 115.00. Freight is added in both cases.
        double totalNF = desconto ? e.SubTotal - valor + frete : e.SubTotal + valor + frete;
        // An equal share per list entry, regardless of the entry's price: a discount of 10.00 over
        // 4 entries is 2.50 each. It stays 0 for a surcharge or when the settings don't let the
        // discount lower the ICMS, and the count test avoids dividing by zero.
        const double descontoLinha = desconto && p.DescAbateICMS && lista.Count() > 0 ? valor / lista.Count() : 0;

        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(InsercaoNota("NFSAIDC", ColunasCabecalho()));
        // Adds the "P" that InsercaoNota puts before each parameter, so the code below can use
        // plain column names.
        auto P = [&](const char* nome) -> plat::db::Param& { return q->ParamByName(std::string("P") + nome); };
        // These columns are part of the insert but nothing in the sale feeds them here, so they
        // are stored as 0, and the texts after them as empty strings instead of NULL.
        for (const char* c : {"DESCONTOPERC", "TOTALIPI", "PESOBRUTO", "PESOLIQ", "BASESUBSTRIB", "TOTALICMSSUBSTRIB",
                              "VALORISSRETIDO", "BASEIPI", "TOTALICMLUCRO", "TOTALAVISTA", "TOTALAPRAZO",
                              "VLRRETPISCOFINS", "TOTALICMSOPANT", "ENCFORANF", "IRRF", "ALIQIRRF", "CAMPOLIVRE5",
                              "CAMPOLIVRE6", "CAMPOLIVRE7", "CAMPOLIVRE8", "PERCINSSRETIDO", "INSSRETIDO",
                              "VLRCREDPISCOFINS", "FRETEAUTONOMO"})
            P(c).AsFloat(0);
        for (const char* c : {"ESPECIE", "OBSLIVROFISCAL", "ORIGEMNOTA", "CAMPOLIVRE1", "CAMPOLIVRE2", "CAMPOLIVRE3",
                              "CAMPOLIVRE4", "PEDIDOCOMPRA", "OBSERVACAO", "ANOTACOES"})
            P(c).AsString("");
        // Stored as NULL, unlike the other CAMPOLIVRE columns, which get 0 or an empty string.
        P("CAMPOLIVRE9").Clear();

        P("CODEMPRESA").AsString(empresa);
        P("NUMNF").AsString(nota.Numero);
        P("SERIE").AsString(nota.Serie);
        P("CODPEDIDO").AsString(nota.Documento);
        // The same literal is written to each NFSAIDI line and used in the lookup of
        // ExisteItemNFCe and the merge's condition. Changing it in one place alone would separate
        // the lines from their header and stop repeated products from being found.
        P("TIPOPEDIDO").AsString("56");
        const plat::TDateTime data = consultas::DataMovimento();
        P("DT_EMISSAO").AsDate(data);
        P("DATASAIDA").AsDate(data);
        // The clock is read once so that both times describe the same instant. The date comes from
        // DataMovimento instead, the source the J2 register uses too.
        const plat::TDateTime agora = plat::Now();
        P("HORAEMISSAO").AsString(plat::FormatDateTime("hh:nn:ss", agora));
        P("HORASAIDA").AsString(plat::FormatDateTime("hh:nn", agora));
        P("CODCLIENTE").AsString(e.Cliente ? e.Cliente->CodCliente : std::string());
        // The closing may have no operation type. Each use of op below tests for null, and the
        // header then gets empty texts.
        const TTipoOperacao* op = e.TipoOperacao.get();
        P("CODOPER").AsString(op ? op->CodOper : std::string());
        P("NOP").AsString(op ? op->NOP : std::string());
        P("NOP2").AsString(op ? op->NOP2 : std::string());
        P("GERALIVRO").AsString(op ? op->GeraLivros : std::string());
        P("GERALIVROIPI").AsString(op ? op->GeraLivroIPI : std::string());
        P("CANCELADO").AsString("N");
        // Cash with nothing to receive gives "000", even if a payment condition is set. With 30.00
        // in cash and 20.00 to receive, the code of the condition is used. When no case fits, for
        // instance no receivable and no cash, the code stays empty.
        std::string prazo;
        if (e.Receber && e.Receber->ValorTotal == 0 && e.VlrDinheiro > 0) prazo = "000";
        else if (e.Receber && e.Receber->CondPag) prazo = e.Receber->CondPag->CodPrazo;
        else if (!e.Receber && e.VlrDinheiro > 0) prazo = "000";
        P("CODPRAZO").AsString(prazo);
        // The seller of the closing comes first and the PDV operator's own seller code is the
        // fallback. The value is used again below to find the shift at a fuel station.
        std::string vendedor = e.Vendedor ? e.Vendedor->CodVendedor : std::string();
        TControlePDV* controle = ControlePDV();
        if (vendedor.empty() && controle && controle->operador) vendedor = controle->operador->CodVendedor;
        P("CODVENDEDOR").AsString(vendedor);
        P("TOTALNF").AsFloat(totalNF);
        // The closing value lands in one of two columns, discount or other expenses, and the other
        // gets 0. The choice follows the same flag that set the sign in totalNF, so the header
        // adds up.
        P("DESCONTOVLR").AsFloat(desconto ? valor : 0);
        P("OUTRASDESPESAS").AsFloat(desconto ? 0 : valor);
        P("TOTALICM").AsFloat(impostosnfce::CalculaTotalIcms(venda));
        double baseIcm = 0;
        // A zero subtotal skips the controller and leaves the base at 0. GravaItemNFCe applies the
        // same test to the base of each line.
        if (controle && e.SubTotal != 0) baseIcm = controle->somaBaseIcmsProdutos();
        P("BASEICM").AsFloat(baseIcm);
        const double totalFcp = impostosnfce::CalculaTotalFcp(venda);
        P("TOTALFCP").AsFloat(totalFcp);
        const double baseMono = impostosnfce::CalculaTotalMonofasico(venda, true);
        P("TOTALBCMONORET").AsFloat(baseMono);
        P("TOTALICMSMONORET").AsFloat(impostosnfce::CalculaTotalMonofasico(venda, false));
        P("TOTALISS").AsFloat(impostosnfce::CalculaTotalIss(venda));
        P("BASEISS").AsFloat(impostosnfce::CalculaBaseIss(venda));
        P("ALIQUOTASISS").AsString(impostosnfce::RetornaAliquotasIss(venda));
        P("QTDVOLUMES").AsFloat(lista.Count());
        P("FRETEPORCONTA").AsString("1");

        std::string dados = e.DadosAdicionais;
        // The two FCP texts exclude each other. With FCP in the coupon, the total is shown only
        // for layout "4.00", and another layout adds nothing; without FCP, the company's
        // configured text is used if there is one. The leading blank separates the total from the
        // additional data before it.
        if (totalFcp > 0) {
            const TParanfce* paranfce = TParametrosBO::get().getParanfce(empresa);
            if (paranfce && plat::Trim(paranfce->GetVersaolayout()) == "4.00")
                dados += " Tot.FECP: R$" + plat::FormatFloat("#####0.00", totalFcp);
        } else {
            const std::string texto = plat::Trim(
                TParaDivEmp::GetCampoString(TParametrosBO::get().getParaDivEmp(empresa, "TEXTODENAOCOBRANCAFCP")));
            if (!texto.empty()) dados += texto;
        }
        if (p.RegimeTributario == "2") dados += impostosnfce::RetornaTextoSimplesNacional();
        dados += MontaMensagensTributarias();
        dados += MontaTextoTributosAproximados();
        // The separator is added only when some text came before it, so the message never starts
        // with "; ".
        if (baseMono > 0.001) {
            if (!dados.empty()) dados += "; ";
            dados += "ICMS monofásico sobre combustíveis cobrado anteriormente nos "
                     "termos da Lei Complementar nº 192/2022 e Convênio ICMS 199/2022";
        }
        P("DADOSADIC").AsString(dados);
        P("ICMSREDUZIDO").AsFloat(impostosnfce::CalculaIcmsReduzido(venda, descontoLinha));
        P("VALORBASEICM").AsFloat(impostosnfce::CalculaValorBaseIcms(venda, descontoLinha));
        P("NFTRANSF").AsString("N");
        P("MODELO").AsString("65");
        // "T" is none of the letters CalculaValorTributos knows, so it returns the sum of the
        // three kinds. The empty product code asks for the whole coupon.
        P("VLRTOTALTRIBUTOS").AsFloat(impostosnfce::CalculaValorTributos(venda, "T", ""));
        P("VLRAPROXTRIBFEDERAL").AsFloat(impostosnfce::CalculaValorTributos(venda, "F", ""));
        P("VLRAPROXTRIBESTADUAL").AsFloat(impostosnfce::CalculaValorTributos(venda, "E", ""));
        P("VLRAPROXTRIBMUNICIPAL").AsFloat(impostosnfce::CalculaValorTributos(venda, "M", ""));
        P("CHAVEIBPT").AsString(BuscaChaveIBPT());
        P("CODIGOOPERADOR").AsString(controle && controle->operador ? controle->operador->CodOper : std::string());
        P("ENTREGADOMICILIO").AsString(e.EntregaDomicilio ? "S" : "N");
        P("CODTRANSPT").AsString(e.CodTransportadora);
        P("CODDAV").AsString(e.Pedido ? e.Pedido->CodPedido : std::string());
        // The plate is stored without hyphens and in at most 7 characters: "ABC-1234" becomes
        // "ABC1234". An empty or shorter plate passes through the cut unchanged.
        std::string placa = plat::ReplaceAll(plat::Trim(e.Placa), "-", "");
        P("PLACA").AsString(placa.substr(0, 7));
        P("KM").AsFloat(e.Km);

        // Both stay at 0 and empty unless a case below fills them. With closing per ECF, a
        // configured checkout id above 0 wins, and the operator's open cash register is looked up
        // only without one.
        int caixa = 0;
        std::string turno;
        if (nfce::UsaNFCe(p) || nfce::UsaNFSe(p)) {
            if (p.UsaFechamentoCaixaporEcf == 1) {
                if (p.UsaIdentificadorCheckout && p.CheckoutId > 0) {
                    caixa = p.CheckoutId;
                } else if (controle && controle->operador) {
                    std::unique_ptr<plat::db::Query> c;
                    CriaQuery(c);
                    // Takes the operator's most recent opening that has no closing date. If there
                    // is none the query returns no row and caixa remains 0.
                    c->SetSQL("SELECT FIRST 1 IDCAIXA FROM ABERTURACAIXA WHERE CODEMPRESA = :PCODEMPRESA AND "
                              "USUARIO = :PUSUARIO AND DT_FECHA IS NULL ORDER BY DT_ABERTURA DESC");
                    c->ParamByName("PCODEMPRESA").AsString(empresa);
                    c->ParamByName("PUSUARIO").AsString(controle->operador->Usuario);
                    c->Open();
                    if (!c->Eof()) caixa = Inteiro(*c, "IDCAIXA");
                }
                turno = BuscaCaixaAberto();
            }
            // This must come after the block above because it replaces its result: a fuel station
            // records the seller's shift and no cash register number.
            if (p.UsaPosto == "S") {
                turno = BuscaTurnoVendedor(vendedor, true);
                caixa = 0;
            }
        }
        P("CAIXA").AsInteger(caixa);
        P("CODTURNO").AsString(turno);

        // The process number depends on three fields of the operation. PISCOFINSINCIDEICMS must be
        // "0", which also sets the flag, then TRANSITOJULGADO must be "1" and the origin other
        // than "9". An identification that isn't a number becomes 0.
        int exclui = 0, processo = 0;
        if (op && plat::Trim(op->PISCOFINSINCIDEICMS) == "0") {
            exclui = 1;
            if (plat::Trim(op->TRANSITOJULGADO) == "1" && plat::Trim(op->OrigemProcessoC111) != "9")
                processo = plat::StrToIntDef(plat::Trim(op->IDENTIFICACAOPROCESSOC111), 0);
        }
        P("FLAGEXCLUIUICMSPISCOFINS").AsInteger(exclui);
        P("IDPROCESSOREFERENCIADO").AsInteger(processo);
        P("FRETE").AsFloat(frete);
        // Reading e.Pedido without a null test is valid because FreteNota returns more than 0 only
        // with an order. A freight type that isn't a number is stored as "0", and a note without
        // freight gets an empty type.
        P("TIPOFRETE").AsString(frete > 0 ? plat::IntToStr(plat::StrToIntDef(plat::Trim(e.Pedido->TIPOFRETE), 0))
                                          : std::string());
        q->ExecSQL();
    } catch (const std::exception& ex) {
        // This catch covers the header alone. The lines are written after it, so their errors keep
        // the heading that GravaItemNFCe gives them.
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação da NFC-e no banco de dados:") + ex.what());
    }

    // Running sums of what the lines have received so far. Each GravaItemNFCe call adds its share,
    // and the call for the last live line uses them to find the rounding rest, so they must start
    // at 0 for each note.
    double descontos = 0, acrescimos = 0, fretes = 0;
    int item = 0;
    TCodigoBeneficioController::TLoteDocumento lote;
    for (int i = 0; i < lista.Count(); ++i) {
        classProduto::TProduto* prod = lista.GetItem(i);
        if (prod->Cancelado) continue;
        // Counts live lines without gaps: with the second of 4 lines cancelled, the others are
        // "001", "002" and "003". GravaItemNFCe recognises the last line by comparing this number
        // with the count of live lines, so cancelled ones must not advance it.
        ++item;
        GravaItemNFCe(prod, FuncoesNota().IntToStrZero(item, 3), descontos, acrescimos, fretes);
    }
    // Needs all the lines in place, since it works over the written note; merged lines depend on
    // it for their final ICMS.
    RecalculaIcmsNotaPedido();
}

// Adds the COMPLNFCE row with the buyer's data, under the company, number and series that the
// header uses.
void TDmFireBird::GravaComplNFCe() {
    try {
        TEncerramento& e = EncerramentoAtual();
        const TNotaAtual nota = NotaAtual();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, CPFCNPJ, IDESTRANGEIRO, NOME, EMAIL, SINCEMISSAO) "
                  "VALUES (:PCODEMPRESA, :PNUMNFCE, :PSERIE, :PCPFCNPJ, :PIDESTRANGEIRO, :PNOME, :PEMAIL, 1)");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
        q->ParamByName("PNUMNFCE").AsString(nota.Numero);
        q->ParamByName("PSERIE").AsString(nota.Serie);
        // A sale may have no identified customer; the row is written all the same, with the
        // personal fields empty.
        const ClassCliente::TCliente* c = e.Cliente.get();
        q->ParamByName("PCPFCNPJ").AsString(c ? c->CGCCPF : std::string());
        q->ParamByName("PIDESTRANGEIRO").AsString(c ? c->IdEstrangeiro : std::string());
        q->ParamByName("PNOME").AsString(c ? c->Nome : std::string());
        q->ParamByName("PEMAIL").AsString(c ? c->Email : std::string());
        q->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação dos dados da NFC-e(ComplNFCe):") +
                              ex.what());
    }
}

// Tells whether an earlier line of this note has already stored the same product and grid, in
// which case GravaItemNFCe merges instead of inserting. The position in the coupon is not part of
// the test.
bool TDmFireBird::ExisteItemNFCe(classProduto::TProduto* Produto) {
    const TNotaAtual nota = NotaAtual();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(kSqlExisteItem);
    q->ParamByName("pCodEmpresa").AsString(consultas::CodEmpresaPdv(Params()));
    q->ParamByName("pNumNF").AsString(nota.Numero);
    // The rows carry the stored (letter) form; see NotaAtual.
    q->ParamByName("pSerie").AsString(nota.Serie);
    q->ParamByName("PTipoPedido").AsString("56");
    q->ParamByName("PCodPedido").AsString(nota.Documento);
    q->ParamByName("PCodProd").AsString(Produto->CodProd);
    q->ParamByName("PCodGrade").AsString(Produto->GetCodGrade());
    q->Open();
    return !q->Eof();
}

// Unlike ExisteItemNFCe, the key includes the line's own number, padded to three digits. The same
// product sold again under another IdItem is therefore a different item and is not reported as
// existing.
bool TDmFireBird::ExisteItemCFeSAT(classProduto::TProduto* Produto) {
    const std::string empresa = consultas::CodEmpresaPdv(Params());
    const std::string numero = DispositivoFiscal().getNumeroCupom();
    const std::string item = FuncoesNota().IntToStrZero(Produto->IdItem, 3);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT ITEM FROM CFESATI WHERE CODEMPRESA = :PCODEMPRESA AND NUMCUPOMINTERNO = :PNUMCUPOMINTERNO "
              "AND ITEM = :PITEM AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE");
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->ParamByName("PNUMCUPOMINTERNO").AsString(numero);
    q->ParamByName("PITEM").AsString(item);
    q->ParamByName("PCODPROD").AsString(Produto->CodProd);
    q->ParamByName("PCODGRADE").AsString(Produto->GetCodGrade());
    TLogECF::getInstancia().Debug("TDmFireBird", "Validando se existe CFESATI Empresa: " + empresa +
                                                     " NUMCUPOMINTERNO: " + numero + " ITEM:" + item + " CODPROD" +
                                                     Produto->CodProd + " CODGRADE" + Produto->GetCodGrade());
    q->Open();
    return !q->Eof();
}

// Writes one line to NFSAIDI and then its J2 register. Item is the position among the live lines,
// and the three references carry the apportioned sums from call to call, so the lines must be
// passed in order and with the same variables.
void TDmFireBird::GravaItemNFCe(classProduto::TProduto* Produto, const std::string& Item, double& DescontoRateado,
                                double& AcrescimoRateado, double& FreteRateado) {
    try {
        const TParamsEcf& p = Params();
        TEncerramento& e = EncerramentoAtual();
        const impostosnfce::TVenda venda = nfce::Venda(p, e);
        const TNotaAtual nota = NotaAtual();
        TColProdutos& lista = ColProdutos();
        const classProduto::TProduto& prod = *Produto;
        // The lookup runs only when grouping is on, thanks to the short-circuit. Grouping affects
        // NFSAIDI alone: a merged line still gets a J2 register of its own further down.
        const bool mescla = p.AgruparItensRepetidos == "S" && ExisteItemNFCe(Produto);

        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(mescla ? SqlMescla() : InsercaoNota("NFSAIDI", ColunasItem()));
        auto P = [&](const char* nome) -> plat::db::Param& { return q->ParamByName(std::string("P") + nome); };
        // The merge statement has no such parameters, as the stored line keeps its first sequence.
        if (!mescla) {
            P("SEQUENCIA").AsInteger(prod.IdItem);
            P("ID_ITEM").AsInteger(prod.IdItem);
        }
        P("CODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        P("NUMNF").AsString(nota.Numero);
        P("SERIE").AsString(nota.Serie);
        P("CODPEDIDO").AsString(nota.Documento);
        P("TIPOPEDIDO").AsString("56");
        GravaLogNFCe("Quantidade do item " + prod.CodProd + " ao gravar NFSAIDI: " + plat::FloatToStr(prod.Quantidade));
        // GravaNFCe has already checked the whole list, but this method can be called by itself.
        // The check also comes before any write for the line.
        if (prod.Quantidade == 0) throw plat::Exception(ZeroQuantidade(prod));
        P("QUANTIDADE").AsFloat(prod.Quantidade);
        P("QTDEUNIDPADRAO").AsFloat(prod.Quantidade);
        // One code feeds three columns: its first three characters go to CODTRIBUT, the whole code
        // selects the tax benefit, and a form padded to 4 goes to CODCSOSN.
        const std::string cst = Cst(prod);
        P("CODTRIBUT").AsString(cst.substr(0, 3));
        P("CODIGOBENEFICIO").AsString(TCodigoBeneficioController::retornaCodigoBeneficio(prod.CodProd, cst, 0));

        if (p.UsaPosto != "S") {
            P("CODBICO").AsString("");
            P("ENCERRANTEFINAL").AsFloat(0);
            P("ENCERRANTEINICIAL").AsFloat(0);
            P("LITRAGEMBOMBA").AsFloat(0);
        } else {
            P("CODBICO").AsString(prod.CodBico);
            P("ENCERRANTEFINAL").AsFloat(prod.EncerranteFinal);
            P("ENCERRANTEINICIAL").AsFloat(prod.EncerranteInicial);
            // The test for an empty setting matters: without it, a product with no group would
            // match an unset fuel group. Products outside the fuel group record their sold
            // quantity as the litres.
            const bool combustivel = !p.GrupoCombustivel.empty() && plat::Trim(prod.CodGrupo) == plat::Trim(p.GrupoCombustivel);
            P("LITRAGEMBOMBA").AsFloat(combustivel ? prod.LitragemBomba : prod.Quantidade);
        }

        P("CODPROD").AsString(prod.CodProd);
        P("CODGRADE").AsString(prod.GetCodGrade());
        P("PRECOUNIT").AsFloat(prod.PrecoUnit);
        P("DESCONTOVLR").AsFloat(prod.DescontoVlr);
        P("TOTDESCITEM").AsFloat(prod.DescontoVlr);
        P("VLRRATEIOODESPESAS").AsFloat(prod.AcrescimoVlr);
        for (const char* c : {"ALIQIPI", "PERCICMSSUBSTRIBSAIDA", "PERCBASESUBSTRIBSAIDA", "VALORIPI",
                              "PRECOMAXCONSUMIDOR", "VLRBASEICMSST", "VLRICMSST", "VLRIPINDEST", "VLRICMSSTNDEST",
                              "VLRBASEIPI", "PERCIVASUBSTRIBSAIDA"})
            P(c).AsFloat(0);
        const bool servico = impostosnfce::Servico(prod);
        // Stays 0 for a service, which pays ISS in place of ICMS. The product has a single
        // Aliquota field, so the branch decides whether the rate goes to ALIQICM or ALIQISS, and
        // the other column gets 0.
        double icms = 0;
        if (!servico) {
            icms = impostosnfce::CalculaIcmsItem(venda, prod);
            P("ALIQICM").AsFloat(prod.Aliquota);
            P("BASEICM").AsFloat(prod.BaseIcms);
            P("PERCBASEICMS").AsFloat(prod.BaseIcms);
            TControlePDV* controle = ControlePDV();
            const double base = controle && e.SubTotal != 0 ? controle->calculaBaseCalculo(prod, false, 0) : 0;
            P("VLRBASEICMS").AsFloat(base);
            // The note's closing recomputes every line's ICMS from its rate and base; a new line
            // gets that value now, so the recomputation finds nothing to rewrite. A merged line
            // adds this line's own value and is set right by the recomputation.
            P("VLRICMS").AsFloat(mescla ? icms : ArredondaDecimais(2, prod.Aliquota / 100 * base));
            P("ALIQISS").AsFloat(0);
            P("ALIQFCP").AsFloat(prod.AliqFcp);
            P("VALORFCP").AsFloat(impostosnfce::CalculaValorFcpItem(venda, prod));
        } else {
            for (const char* c : {"ALIQICM", "BASEICM", "PERCBASEICMS", "VLRBASEICMS", "VLRICMS", "ALIQFCP", "VALORFCP"})
                P(c).AsFloat(0);
            P("ALIQISS").AsFloat(prod.Aliquota);
        }
        P("UNIDADESAIDA").AsString(prod.GetUnidadeSaida());
        P("CFOP").AsString(e.TipoOperacao ? e.TipoOperacao->GetCfop(prod) : prod.Cfop);

        // Total of the live lines, each net of its own discount and surcharge. It is the
        // denominator of this line's share: with lines of 30.00 and 70.00, the first has a
        // percentage of 30. A sum of 0 gives 0 instead of a division by zero.
        double somaVivas = 0;
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto* l = lista.GetItem(i);
            if (!l->Cancelado) somaVivas += l->Quantidade * l->PrecoUnit - l->DescontoVlr + l->AcrescimoVlr;
        }
        const double percentual =
            somaVivas == 0 ? 0 : (prod.Quantidade * prod.PrecoUnit - prod.DescontoVlr + prod.AcrescimoVlr) / somaVivas * 100;
        P("PERCRATEIOITEM").AsFloat(percentual);
        P("PESO").AsFloat(prod.PesoUnitario);
        P("DESCRATEADO").AsFloat(prod.DescRateado);
        P("TOTALRATEADO").AsFloat(prod.GetTotalItem() - prod.DescRateado);
        P("CODCSOSN").AsString(FuncoesNota().ZerosEsquerda(cst, 4));

        const TTipoOperacao* op = e.TipoOperacao.get();
        // The ICMS amount handed to the PIS/COFINS calculation. It is 0 for a service or when the
        // operation has PISCOFINSINCIDEICMS "1". The same x goes into the base and into both tax
        // values, so they must keep using one variable to agree with each other.
        double x = servico ? 0 : icms;
        if (op && plat::Trim(op->PISCOFINSINCIDEICMS) == "1") x = 0;
        TControlePDV* controle = ControlePDV();
        const double basePisCofins = controle && e.SubTotal != 0 ? controle->calculaBaseCalculo(prod, true, x) : 0;
        P("ALIQPIS").AsFloat(prod.AliqPis);
        P("VLRPIS").AsFloat(impostosnfce::CalculaPisCofinsItem(venda, prod, true, x));
        // A line with no PIS rate stores no base either, and COFINS follows the same rule with its
        // own rate.
        P("BASEPIS").AsFloat(std::fabs(prod.AliqPis) < 0.001 ? 0 : basePisCofins);
        // A code that isn't above 0 counts as not informed and is stored as "49"; COFINS does the
        // same.
        P("CSTPIS").AsString(prod.PisCst > 0 ? FuncoesNota().FormataNumeroZeros(2, 0, prod.PisCst) : std::string("49"));
        P("ALIQCOFINS").AsFloat(prod.AliqCofins);
        P("VLRCOFINS").AsFloat(impostosnfce::CalculaPisCofinsItem(venda, prod, false, x));
        P("BASECOFINS").AsFloat(std::fabs(prod.AliqCofins) < 0.001 ? 0 : basePisCofins);
        P("CSTCOFINS").AsString(prod.CofinsCst > 0 ? FuncoesNota().FormataNumeroZeros(2, 0, prod.CofinsCst)
                                                   : std::string("49"));
        P("BCMONORET").AsFloat(impostosnfce::CalculaMonofasicoItem(venda, prod, true));
        P("ICMSMONORET").AsFloat(impostosnfce::CalculaMonofasicoItem(venda, prod, false));
        P("ADREMICMSRET").AsFloat(prod.AliqAdRem);

        // Apportioned totals. The last live line takes the rounding rest, so the lines add up to
        // the closing's discount, surcharge and freight also when the list holds cancelled lines.
        const double v = e.VlrDescAcresc;
        // First the plain rounded shares: the discount was already apportioned to the product, the
        // surcharge comes from the percentage above, and the freight counts only for a delivery
        // with an order. The surcharge share is computed for a discount too, but is then left out
        // of TOTACRESCIMO.
        double d = ArredondaDecimais(2, prod.DescRateado);
        double s = ArredondaDecimais(2, percentual / 100 * v);
        const double frete = e.EntregaDomicilio && e.Pedido && e.Pedido->Frete > 0.001 ? e.Pedido->Frete : 0;
        double f = frete > 0 ? ArredondaDecimais(2, prod.FreteRateado) : 0;
        DescontoRateado += d;
        AcrescimoRateado += s;
        FreteRateado += f;
        // A discount of 10.00 over three equal lines gives 3.33 each and a sum of 9.99. On the
        // third line the gap of 0.01 exceeds 0.001, so d becomes 10.00 - 9.99 + 3.33 = 3.34. The
        // sums already include this line's share, which is why it is added back.
        if (plat::StrToIntDef(Item, 0) == nfce::LinhasVivas(lista)) {
            if (e.IndicadorDescAcresc == "D") {
                if (Tolerancia(DescontoRateado, v) > 0.001) d = v - DescontoRateado + d;
            } else if (e.IndicadorDescAcresc == "A") {
                if (Tolerancia(AcrescimoRateado, v) > 0.001) s = v - AcrescimoRateado + s;
            }
            if (frete > 0) {
                if (Tolerancia(FreteRateado, frete) > 0.001) f = frete - FreteRateado + f;
            } else {
                f = 0;
            }
        }
        P("TOTDESCONTO").AsFloat(ArredondaDecimais(2, prod.DescontoVlr + d));
        // The closing's share joins the line's own surcharge unless the closing is a discount. A
        // negative result is stored as 0.
        double acrescimo = e.IndicadorDescAcresc != "D" ? ArredondaDecimais(2, prod.AcrescimoVlr + s)
                                                        : ArredondaDecimais(2, prod.AcrescimoVlr);
        P("TOTACRESCIMO").AsFloat(acrescimo < 0 ? 0 : acrescimo);
        P("VLRRATEIOFRETE").AsFloat(ArredondaDecimais(2, f));
        // Gross value, before discounts and surcharges, which have their own columns.
        P("TOTPRODUTO").AsFloat(ArredondaDecimais(2, prod.PrecoUnit * prod.Quantidade));

        // The column holds one serial number, so a line with several stores the first.
        P("NUMSERIE").AsString(prod.Seriais && prod.Seriais->Count() > 0 ? prod.Seriais->GetItem(0)->GetNumero()
                                                                         : std::string());
        // The three relief columns change together: a reason of 1 or more sets the flag, the value
        // and the reason, and otherwise all of them are 0, so no value is left without its reason.
        if (prod.MotivoDesoneracao >= 1) {
            P("ICMSDESONERADO").AsInteger(1);
            P("VLRICMSDESONERADO").AsFloat(CalculaIcmsDesonerado(Produto));
            P("MOTIVODESONERACAO").AsInteger(prod.MotivoDesoneracao);
        } else {
            P("ICMSDESONERADO").AsInteger(0);
            P("VLRICMSDESONERADO").AsFloat(0);
            P("MOTIVODESONERACAO").AsInteger(0);
        }
        q->ExecSQL();

        // The J2 register of the line.
        const TEmpresa* empresa = EmpresaPdv();
        // The register carries the code as printed: the reference when the settings ask for it and
        // the product has one, otherwise the product code.
        const std::string codigoImpresso =
            p.ImprimeReferencia == "R" && !prod.Referencia.empty() ? prod.Referencia : prod.CodProd;
        std::string totalizador;
        // A rate becomes a letter and four digits: 18 formatted as "18,00" gives "T1800", and a
        // service at 5 gives "S0500".
        if (prod.Aliquota > 0) {
            totalizador = std::string(servico ? "S" : "T") +
                          plat::ReplaceAll(plat::FormatFloat("00.00", prod.Aliquota), ",", "");
        } else {
            // Without a rate the totalizer comes from the tax situation code. The simple regime
            // uses CstCsosn; the others prefer CodTribut00 and fall back to CstCsosn, the reverse
            // of the preference in Cst.
            const bool simples = nfce::RegimeEmpresa() == "S";
            totalizador = FuncoesNota().TotalizadorPorCST(simples ? plat::Trim(prod.CstCsosn) : plat::Trim(prod.CodTribut00.empty() ? prod.CstCsosn : prod.CodTribut00));
        }
        // Quantities and totals are those of this line alone, also when its NFSAIDI row was merged
        // with an earlier one. The number and series are the ones stored in the note's rows, so
        // the register can be matched to them.
        GravaRegistroJ2(FuncoesNota().SoNumeros(empresa ? empresa->CGC : std::string()), Item,
                        consultas::DataMovimento().value, codigoImpresso, prod.Descricao + prod.Complemento,
                        prod.Quantidade, prod.GetUnidadeSaida(), prod.PrecoUnit, prod.DescontoVlr, prod.AcrescimoVlr,
                        prod.GetTotalItem(), totalizador, p.DecimaisQuant, p.DecimaisValor, nota.Numero, nota.Serie,
                        "", "3");
        GravaLogNFCe("Quantidade do item " + prod.CodProd + " após gravar registro J2: " +
                     plat::FloatToStr(prod.Quantidade));
    } catch (const std::exception& ex) {
        // Covers the J2 register as well as the row, so a failure in either reaches the operator
        // under the same heading and stops the remaining lines.
        throw plat::Exception(std::string(kFalhaItens) + ex.what());
    }
}
