// The payment group: the payments of the invoice rebuilt from the closings of its orders, their
// sum reconciled with vNF, one detPag per form.
#include <cmath>
#include <memory>
#include <vector>

#include "core/funcoes.h"
#include "core/sistemas.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/gerarxmlnfe_fechamento.h"
#include "nfe/engine/gerarxmlnfe_pagsql.h"
#include "nfe/engine/pagamentonfe.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

using G = TClassGerarXmlNfe;
using plat::db::Query;
using namespace nfefechamento;
using namespace nfepagamento;

constexpr double kTolerancia = 0.001;
bool Excede(double a, double b) { return a - b > kTolerancia; }
bool Confere(double a, double b) { return std::fabs(a - b) <= kTolerancia; }

// The ten codes the search fills in when no entry of the code exists yet.
const char* const kCodigosPagamentoAusentes[] = {"01", "03", "04", "05", "10", "11", "12", "13", "14", "21"};

// Per thread: a build and the sending screen that reads its outcome run on one thread, and two
// builds on two threads must not see each other's answer.
thread_local bool avistaComoBoleto = false;

bool TemTPag(const TPag& pag, const std::string& codigo) {
    for (int i = 0; i < pag.detPag.Count(); ++i)
        if (pag.detPag[i].tPag == codigo) return true;
    return false;
}

std::string Texto(Query& q, const char* nome) {
    plat::db::Field* f = q.FindField(nome);
    return f ? plat::Trim(f->AsString()) : std::string();
}

// Sets the parameters the text names and opens it on the search's one query.
Query& Abre(TBuscaPagamentos& b, const std::string& sql, const std::vector<std::pair<const char*, std::string>>& texto,
            bool comVencimento) {
    Query& q = *b.query;
    q.Close();
    q.SetSQL(sql);
    for (const auto& [nome, valor] : texto)
        if (plat::db::Param* p = q.FindParam(nome)) p->AsString(valor);
    if (comVencimento)
        if (plat::db::Param* p = q.FindParam("DT_VENCIMENTO")) p->AsDateTime(b.emissao);
    q.Open();
    return q;
}

struct TRelacionado {
    std::string numNF, serie, codCliente, codPedido, tipoPedido, codEmpresaPedido;
};

} // namespace

bool TClassGerarXmlNfe::AVistaComoBoleto() { return avistaComoBoleto; }
void TClassGerarXmlNfe::DefinirAVistaComoBoleto(bool valor) { avistaComoBoleto = valor; }

double TClassGerarXmlNfe::SomaPagamentos(const TPag& pag) {
    double soma = 0;
    for (int i = 0; i < pag.detPag.Count(); ++i) soma += pag.detPag[i].vPag;
    return soma;
}

void TClassGerarXmlNfe::AdicionarReceber(TPag& pag, double valor) {
    TdetPag& d = pag.detPag.Add();
    d.indPag = "0";
    d.tPag = "99";
    d.xPag = "Receber";
    d.vPag = valor;
}

void TClassGerarXmlNfe::AdicionarPagamentoPrazo(TPag& pag, const std::string& codigo, double valor) {
    TdetPag& d = pag.detPag.Add();
    d.indPag = "1";
    d.tPag = codigo;
    if (codigo == "99") d.xPag = "Receber";
    d.vPag = valor;
}

void TClassGerarXmlNfe::AdicionarSemPagamento(TPag& pag, const std::string& codEmpresa, double valor) {
    TdetPag& d = pag.detPag.Add();
    d.indPag = "0";
    d.tPag = "90";
    d.vPag = valor;
    if (SistemaNFCe() && !SessaoNFCe()) return;
    if (VersaoLayout(codEmpresa) == "4.00" && DataEmpAtingida(codEmpresa, "DATA_NT_1.6")) d.vPag = 0;
}

void TClassGerarXmlNfe::AdicionarDetPag(TPag& pag, Query& q, bool troco, const TBuscaPagamentos& b) {
    TdetPag* ultimo = nullptr;
    for (; !q.Eof(); q.Next()) {
        const double vPag = q.FieldByName("VPAG").AsFloat();
        const double vTroco = q.FieldByName("VTROCO").AsFloat();
        const std::string tPag = Texto(q, "TPAG");
        if (vPag > 0) {
            const int tpIntegra = plat::StrToIntDef(Texto(q, "TPINTEGRA"), 0);
            const bool comCartao = tpIntegra == 1 || tpIntegra == 2;
            const std::string cnpj = Texto(q, "CNPJ"), tBand = Texto(q, "TBAND"), cAut = Texto(q, "CAUT");
            bool junta = ultimo && ultimo->tPag == tPag;
            if (junta && comCartao)
                junta = ultimo->card && ultimo->card->tpIntegra == Texto(q, "TPINTEGRA") &&
                        ultimo->card->CNPJ == cnpj &&
                        ultimo->card->tBand == tBand && ultimo->card->cAut == cAut;
            if (!junta) {
                TdetPag& d = pag.detPag.Add();
                d.indPag = Texto(q, "INDPAG");
                d.tPag = tPag;
                if (tPag == "99" && b.xPagOutros) d.xPag = Texto(q, "XPAG");
                if (comCartao) {
                    d.card = std::make_unique<TCard>();
                    d.card->tpIntegra = Texto(q, "TPINTEGRA");
                    d.card->CNPJ = cnpj;
                    d.card->tBand = tBand;
                    d.card->cAut = cAut;
                }
                ultimo = &d;
            }
            ultimo->vPag += vPag;
            pag.vTroco += vTroco;
        } else if (vTroco > 0 && tPag == "01" && troco) {
            pag.vTroco = vTroco;
        }
    }
}

bool TClassGerarXmlNfe::BuscarFormasPagamento(TPag& pag, const std::string& numNF, const std::string& serie,
                                              const std::string& codCliente, const std::string& codPedido,
                                              const std::string& tipoPedido, TBuscaPagamentos& b) {
    TContextoNFe& ctx = *b.ctx;
    const std::vector<std::pair<const char*, std::string>> chaveVarios = {
        {"CODEMPRESA", b.codEmpresa}, {"SERIENFE", serie}, {"NUMERONFE", numNF}, {"CODCLIENTE", codCliente}};
    const std::vector<std::pair<const char*, std::string>> chavePedido = {
        {"CODEMPRESA", b.codEmpresa}, {"TIPOPEDIDO", tipoPedido}, {"CODPEDIDO", codPedido}, {"CODCLIENTE", codCliente}};
    auto adiciona = [&](const std::string& sql, const std::vector<std::pair<const char*, std::string>>& chave,
                        bool vencimento = false, bool troco = false) {
        Query& q = Abre(b, sql, chave, vencimento);
        if (!q.Eof()) AdicionarDetPag(pag, q, troco, b);
    };

    if (tipoPedido.empty() || tipoPedido == "VP") {
        // A. Closing of several orders
        b.visitados.insert("N|" + numNF + "|" + serie);
        if (SomaPagamentos(pag) == 0) {
            adiciona(SQLDinheiroVarios(b), chaveVarios);
            adiciona(SQLChequeVarios(), chaveVarios);
            adiciona(b.deposito ? SQLDepositoVarios() : SQLOutrasFormasVarios(b), chaveVarios);
            adiciona(SQLCarteiraPixVarios(b), chaveVarios);
            if (b.nt2024) {
                adiciona(SQLConvenioLojaVarios(), chaveVarios);
                Query& q = Abre(b, SQLCreditoNotaVarios(b), chaveVarios, false);
                if (!q.Eof()) AdicionarDetPag(pag, q, false, b);
                else adiciona(SQLCreditoPedidosVarios(), chaveVarios);
            }
        }
        for (const char* codigo : kCodigosPagamentoAusentes) {
            if (TemTPag(pag, codigo)) continue;
            const std::string sql = SQLFormaPagamentoVariosPedidos(codigo, b);
            if (plat::Trim(sql).empty()) continue;
            const bool datas = std::string(codigo) == "01" || std::string(codigo) == "14";
            adiciona(sql, chaveVarios, datas);
        }
        return false;
    }

    // B. One order
    b.visitados.insert("P|" + b.codEmpresa + "|" + tipoPedido + "|" + codPedido);
    if (SomaPagamentos(pag) == 0) {
        bool trocoDinheiro = false;
        {
            Query& q = Abre(b, SQLChequePedido(), chavePedido, false);
            trocoDinheiro = !q.Eof() && Excede(q.FieldByName("VPAG").AsFloat(), ctx.ValorTotalNFe);
        }
        adiciona(SQLDinheiroPedido(b), chavePedido, false, trocoDinheiro);
        adiciona(SQLChequePedido(), chavePedido);
        adiciona(b.deposito ? SQLDepositoPedido() : SQLOutrasFormasPedido(b), chavePedido);
        adiciona(SQLCarteiraPixPedido(b), chavePedido);
        if (b.nt2024) adiciona(SQLConvenioLojaPedido(), chavePedido);
    }
    b.pedidoDevolucao56 = tipoPedido == "56";
    for (const char* codigo : kCodigosPagamentoAusentes) {
        if (TemTPag(pag, codigo)) continue;
        if (std::string(codigo) == "05" && b.nt2024) continue;
        const std::string sql = SQLFormaPagamentoPedido(codigo, b);
        if (plat::Trim(sql).empty()) continue;
        const bool datas = std::string(codigo) == "01" || std::string(codigo) == "14";
        adiciona(sql, chavePedido, datas);
    }
    if (Confere(SomaPagamentos(pag) - pag.vTroco, ctx.ValorTotalNFe)) return true;

    // Related documents of this level, read whole before the search goes deeper.
    std::vector<TRelacionado> relacionados;
    {
        Query& q = *b.query;
        q.Close();
        q.SetSQL(SQLNotasDosPedidos());
        q.ParamByName("PCODEMPRESA").AsString(b.codEmpresa);
        q.ParamByName("PNUMNF").AsString(numNF);
        q.ParamByName("PSERIE").AsString(TFuncoes::strZero(serie, 2));
        q.Open();
        if (q.Eof()) {
            q.Close();
            q.SetSQL(SQLPedidoOrigem());
            q.ParamByName("CODEMPRESA").AsString(b.codEmpresa);
            q.ParamByName("CODPEDIDO").AsString(codPedido);
            q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
            q.Open();
        }
        for (; !q.Eof(); q.Next())
            relacionados.push_back({Texto(q, "NUMNF"), Texto(q, "SERIE"), Texto(q, "CODCLIENTE"), Texto(q, "CODPEDIDO"),
                                    Texto(q, "TIPOPEDIDO"), Texto(q, "CODEMPRESAPEDIDO")});
        q.Close();
    }
    if (relacionados.empty()) return false;
    for (const TRelacionado& r : relacionados) {
        const std::vector<std::pair<const char*, std::string>> chaveOS = {
            {"CODEMPRESA", r.codEmpresaPedido}, {"TIPOPEDIDO", r.tipoPedido}, {"CODPEDIDO", r.codPedido},
            {"CODCLIENTE", r.codCliente}};
        if (!TemTPag(pag, "01")) adiciona(SQLAVistaOS(b), chaveOS, true);
        if (!TemTPag(pag, "14")) adiciona(SQLAPrazoOS(b), chaveOS, true);
        if (Confere(SomaPagamentos(pag) - pag.vTroco, ctx.ValorTotalNFe)) return true;
        // A document already searched is never searched again: the invoices that hold an
        // invoice's orders include that invoice.
        const std::string chave = (r.tipoPedido.empty() || r.tipoPedido == "VP")
                                      ? "N|" + r.numNF + "|" + r.serie
                                      : "P|" + b.codEmpresa + "|" + r.tipoPedido + "|" + r.codPedido;
        if (b.visitados.count(chave)) continue;
        if (BuscarFormasPagamento(pag, r.numNF, r.serie, r.codCliente, r.codPedido, r.tipoPedido, b)) return true;
    }
    return false;
}

void TClassGerarXmlNfe::CarregarPagamentos(TPag& pag, plat::db::Connection& conexao, TContextoNFe& ctx, bool faturar,
                                           const std::string& numNF, const std::string& serie, TDateTime emissao,
                                           const std::string& codCliente, const std::string& codPedido,
                                           const std::string& tipoPedido, const std::string& codEmpresa) {
    TBuscaPagamentos b;
    b.ctx = &ctx;
    b.codEmpresa = codEmpresa;
    b.emissao = emissao;
    b.modoNFCe = ModoNFCe();
    b.codigoPrazo = !faturar ? "99" : (b.modoNFCe || ctx.FormaPgtoOutros == 1) ? "99" : "15";
    b.codigoSistema = TSessao::getInstancia().getCodigoSistema();
    b.nt2024 = DataEmpAtingida(FilialLogada(), "DATA_NT_2024.0107");
    b.deposito = DataEmpAtingida(FilialAtual(), b.modoNFCe ? "DATA_NT_2020.006_1.0_NFCE" : "DATA_NT_2020.006_1.0");
    b.xPagOutros = (SistemaNFCe() && !b.modoNFCe)
                       ? false
                       : DataEmpAtingida(FilialAtual(),
                                         b.modoNFCe ? "DATA_NT_2020.006_1.20_NFCE" : "DATA_NT_2020.006_1.20");
    b.pixComCartao = InteiroEmp(FilialLogada(), "TAG_CARD_PIX_NT_2023.004_NFE") == 1;
    b.receberAVistaComoDinheiro = InteiroEmp(FilialAtual(), "RECEBERAVISTACOMODINHEIRO_NFE");
    b.utilizaDAV = InteiroEmp(FilialAtual(), "UTILIZADAV") != 0;
    Query q(conexao);
    b.query = &q;
    if (ctx.FinalidadeNFe == "3" || ctx.FinalidadeNFe == "4") return;
    BuscarFormasPagamento(pag, numNF, serie, codCliente, codPedido, tipoPedido, b);
}

std::unique_ptr<TPag> TClassGerarXmlNfe::MontarPagamentos(plat::db::Connection& conexao, TContextoNFe& ctx,
                                                          const std::string& codEmpresa, bool faturar,
                                                          const std::string& serie, const std::string& numNF,
                                                          TDateTime emissao, const std::string& codCliente,
                                                          const std::string& codPedido, const std::string& tipoPedido) {
    auto pag = std::make_unique<TPag>();
    if (plat::Trim(codPedido).empty() && plat::Trim(numNF).empty())
        throw plat::Exception("É necessário informar o código do pedido ou da nota fiscal.");
    CarregarPagamentos(*pag, conexao, ctx, faturar, numNF, serie, emissao, codCliente, codPedido, tipoPedido,
                       codEmpresa);
    const double total = ctx.ValorTotalNFe;
    if (pag->detPag.Count() > 0 && Excede(SomaPagamentos(*pag), 0)) {
        if (Excede(SomaPagamentos(*pag) - pag->vTroco, total)) {
            pag->detPag.Clear();
            if (ctx.FormaPgtoOutros == 1)
                AdicionarReceber(*pag, total);
            else if (ctx.DuplicatasGeradas)
                AdicionarPagamentoPrazo(*pag, ModoNFCe() ? "99" : "15", total);
            else
                AdicionarReceber(*pag, total);
        }
        const double soma = SomaPagamentos(*pag) - pag->vTroco;
        if (Excede(total, soma)) AdicionarReceber(*pag, total - soma);
    }
    if (pag->detPag.Count() == 0) {
        if (ctx.FinalidadeNFe != "3" && ctx.FinalidadeNFe != "4" && ctx.UsaFormaDePagamento)
            AdicionarReceber(*pag, total);
        else
            AdicionarSemPagamento(*pag, codEmpresa, total);
    }
    return pag;
}

void TClassGerarXmlNfe::GerarPag(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* doc,
                                 TNoNFe* infNFe, bool faturar, const std::string& serie, const std::string& numNF,
                                 TDateTime emissao, const std::string& codCliente, const std::string& codPedido,
                                 const std::string& tipoPedido, const std::string& codEmpresa) {
    auto add = [&](TNoNFe* pai, const char* tag, const std::string& valor) {
        AdicionarElemento(doc, pai, tag, valor, true, true);
    };
    TNoNFe* pagNo = CriarElemento(doc, "pag");
    // 1
    if (ctx.Operacao.NotaComplementoFCP) {
        TNoNFe* det = CriarElemento(doc, "detPag");
        add(det, "indPag", "0");
        add(det, "tPag", "90");
        add(det, "vPag", "0.00");
        AdicionarNo(pagNo, det);
        AdicionarNo(infNFe, pagNo);
        return;
    }
    // 2-3: a failure leaves no partial group behind
    try {
        if (SistemaNFCe()) ctx.UsaFormaDePagamento = false;
        std::unique_ptr<TPag> pag =
            MontarPagamentos(conexao, ctx, codEmpresa, faturar, serie, numNF, emissao, codCliente, codPedido,
                             tipoPedido);
        const bool nfce = ModoNFCe();
        const bool escreveIndPag = nfce ? DataDivAtingida("DATA_NT_1.5_NFCE")
                                        : (!SistemaNFCe() && DataDivAtingida("DATA_NT_1.5"));
        const bool escreveXPag = nfce ? DataEmpAtingida(FilialAtual(), "DATA_NT_2020.006_1.20_NFCE")
                                      : (!SistemaNFCe() && DataEmpAtingida(FilialAtual(), "DATA_NT_2020.006_1.20"));
        const std::string uf = plat::Trim(TSessao::getInstancia().getFilialLogada().Estado);
        const bool enviaCNPJ = !uf.empty() && TextoDiv("UF_ENVIACNPJADMCARTAO").find(uf) != std::string::npos;
        // 4
        for (int i = 0; i < pag->detPag.Count(); ++i) {
            const TdetPag& d = pag->detPag[i];
            TNoNFe* det = CriarElemento(doc, "detPag");
            if (escreveIndPag) add(det, "indPag", d.indPag);
            add(det, "tPag", d.tPag);
            if (d.tPag == "99" && escreveXPag) add(det, "xPag", d.xPag);
            add(det, "vPag", FormataDecimal(2, d.vPag));
            if (d.card) {
                TNoNFe* card = CriarElemento(doc, "card");
                add(card, "tpIntegra", d.card->tpIntegra);
                const std::string cnpj = RetornaNumeros(d.card->CNPJ);
                if (enviaCNPJ && !cnpj.empty()) AdicionarElemento(doc, card, "CNPJ", cnpj, true, false);
                add(card, "tBand", d.card->tBand);
                add(card, "cAut", d.card->cAut);
                AdicionarNo(det, card);
            }
            AdicionarNo(pagNo, det);
        }
        // 5
        if (pag->vTroco > 0) add(pagNo, "vTroco", FormataDecimal(2, pag->vTroco));
    } catch (...) {
        LiberarNo(pagNo);
        throw;
    }
    // 6
    AdicionarNo(infNFe, pagNo);
}
