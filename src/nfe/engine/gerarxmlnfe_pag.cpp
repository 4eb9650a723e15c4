// The payment group: the payments of the invoice rebuilt from the closings of its orders, their
// sum reconciled with vNF, one detPag per form.
#include <cmath>
#include <map>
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
#include "nfe/engine/gerarxmlnfe_comum.h"

namespace {

using G = TClassGerarXmlNfe;
using plat::db::Query;
using namespace nfefechamento;
using namespace nfepagamento;
using nfecomum::kTolerancia;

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

// One row of a payment text.
struct TLinhaPag {
    std::string indPag, tPag, xPag, tpIntegra, cnpj, tBand, cAut;
    double vPag = 0, vTroco = 0;
};

TLinhaPag LeLinha(Query& q) {
    TLinhaPag l;
    l.vPag = q.FieldByName("VPAG").AsFloat();
    l.vTroco = q.FieldByName("VTROCO").AsFloat();
    l.indPag = Texto(q, "INDPAG");
    l.tPag = Texto(q, "TPAG");
    l.xPag = Texto(q, "XPAG");
    l.tpIntegra = Texto(q, "TPINTEGRA");
    l.cnpj = Texto(q, "CNPJ");
    l.tBand = Texto(q, "TBAND");
    l.cAut = Texto(q, "CAUT");
    return l;
}

// The rows of one text in the pag group: equal forms in a row merge (cards only with equal card
// data); a change without a payment is the cash change when asked.
void AdicionaLinhas(TPag& pag, const std::vector<TLinhaPag>& linhas, bool troco) {
    TdetPag* ultimo = nullptr;
    for (const TLinhaPag& l : linhas) {
        if (l.vPag > 0) {
            const int tpIntegra = plat::StrToIntDef(l.tpIntegra, 0);
            const bool comCartao = tpIntegra == 1 || tpIntegra == 2;
            bool junta = ultimo && ultimo->tPag == l.tPag;
            if (junta && comCartao)
                junta = ultimo->card && ultimo->card->tpIntegra == l.tpIntegra && ultimo->card->CNPJ == l.cnpj &&
                        ultimo->card->tBand == l.tBand && ultimo->card->cAut == l.cAut;
            if (!junta) {
                TdetPag& d = pag.detPag.Add();
                d.indPag = l.indPag;
                d.tPag = l.tPag;
                // Kept whatever the switch: a consumer note tells the amount to receive by it.
                // Only the group's writer decides whether xPag goes out.
                if (l.tPag == "99") d.xPag = l.xPag;
                if (comCartao) {
                    d.card = std::make_unique<TCard>();
                    d.card->tpIntegra = l.tpIntegra;
                    d.card->CNPJ = l.cnpj;
                    d.card->tBand = l.tBand;
                    d.card->cAut = l.cAut;
                }
                ultimo = &d;
            }
            ultimo->vPag += l.vPag;
            pag.vTroco += l.vTroco;
        } else if (l.vTroco > 0 && l.tPag == "01" && troco) {
            pag.vTroco = l.vTroco;
        }
    }
}

// The texts one level of the search may need, run as one statement: most find nothing, and a
// statement each cost more than the search itself. Each text's rows come back in its own order,
// tagged with its place; the search then takes them in its order and skips what it would not
// have run.
struct TPlanoBusca {
    struct TCodigo {
        const char* codigo;
        int membro;
    };
    std::string sql;
    int membros = 0;
    int dinheiro = -1, cheque = -1, outras = -1, carteira = -1, convenio = -1, creditoNota = -1, creditoPedidos = -1;
    // The codes still missing after the forms above; each code's rows count only when no
    // earlier row brought that code.
    std::vector<TCodigo> codigos;
    // Composing the on-sight text of one order records whether it goes out as a bank slip; the
    // search makes that record only when it takes the on-sight rows.
    bool boletoAVista = false;
};

TPlanoBusca MontaPlano(const TBuscaPagamentos& b, bool varios, bool formas) {
    TPlanoBusca p;
    std::vector<std::string> membros;
    auto membro = [&](const std::string& sql) {
        membros.push_back(sql);
        return static_cast<int>(membros.size()) - 1;
    };
    if (varios) {
        if (formas) {
            p.dinheiro = membro(SQLDinheiroVarios(b));
            p.cheque = membro(SQLChequeVarios());
            p.outras = membro(b.deposito ? SQLDepositoVarios() : SQLOutrasFormasVarios(b));
            p.carteira = membro(SQLCarteiraPixVarios(b));
            if (b.nt2024) {
                p.convenio = membro(SQLConvenioLojaVarios());
                p.creditoNota = membro(SQLCreditoNotaVarios(b));
                p.creditoPedidos = membro(SQLCreditoPedidosVarios());
            }
        }
    } else if (formas) {
        p.cheque = membro(SQLChequePedido());
        p.dinheiro = membro(SQLDinheiroPedido(b));
        p.outras = membro(b.deposito ? SQLDepositoPedido() : SQLOutrasFormasPedido(b));
        p.carteira = membro(SQLCarteiraPixPedido(b));
        if (b.nt2024) p.convenio = membro(SQLConvenioLojaPedido());
    }
    const bool boletoAntes = G::AVistaComoBoleto();
    for (const char* codigo : kCodigosPagamentoAusentes) {
        if (!varios && std::string(codigo) == "05" && b.nt2024) continue;
        const std::string sql = varios ? G::SQLFormaPagamentoVariosPedidos(codigo, b) : G::SQLFormaPagamentoPedido(codigo, b);
        if (plat::Trim(sql).empty()) continue;
        p.codigos.push_back({codigo, membro(sql)});
    }
    p.boletoAVista = G::AVistaComoBoleto();
    G::DefinirAVistaComoBoleto(boletoAntes);
    for (std::size_t i = 0; i < membros.size(); ++i) {
        const std::string m = "M" + std::to_string(i);
        const bool temXPag = membros[i].find(" AS XPAG") != std::string::npos;
        if (i) p.sql += " UNION ALL ";
        p.sql += "SELECT " + std::to_string(i) + " AS ORDEM, " + m + ".INDPAG, " + m + ".TPAG, " +
                 (temXPag ? m + ".XPAG" : std::string("CAST('' AS VARCHAR(30))")) + " AS XPAG, " + m + ".VPAG, " + m +
                 ".TPINTEGRA, " + m + ".CNPJ, " + m + ".TBAND, " + m + ".CAUT, " + m + ".VTROCO FROM (" + membros[i] +
                 ") " + m;
    }
    p.membros = static_cast<int>(membros.size());
    return p;
}

// The plan of the search's switches, composed once per thread: the texts depend only on them
// (every value of a document is a bound parameter), and composing them cost as much as running
// them. Only the texts are kept, never what they read.
const TPlanoBusca& Plano(const TBuscaPagamentos& b, bool varios, bool formas) {
    thread_local std::map<std::string, TPlanoBusca> planos;
    std::string chave;
    for (bool v : {varios, formas, b.modoNFCe, b.nt2024, b.deposito, b.xPagOutros, b.pixComCartao, b.servicosOS,
                   b.utilizaDAV, b.pedidoDevolucao56})
        chave += v ? '1' : '0';
    chave += "|" + std::to_string(b.receberAVistaComoDinheiro) + "|" + b.codigoPrazo + "|" + b.codigoSistema;
    auto it = planos.find(chave);
    if (it == planos.end()) it = planos.emplace(chave, MontaPlano(b, varios, formas)).first;
    return it->second;
}

// The rows of each text of the plan, in the text's order.
std::vector<std::vector<TLinhaPag>> ExecutaPlano(const TPlanoBusca& p, TBuscaPagamentos& b,
                                                 const std::vector<std::pair<const char*, std::string>>& chave) {
    std::vector<std::vector<TLinhaPag>> linhas(static_cast<std::size_t>(p.membros));
    if (p.membros == 0) return linhas;
    Query& q = Abre(b, p.sql, chave, true);
    for (; !q.Eof(); q.Next()) {
        const int ordem = q.FieldByName("ORDEM").AsInteger();
        if (ordem >= 0 && ordem < p.membros) linhas[static_cast<std::size_t>(ordem)].push_back(LeLinha(q));
    }
    q.Close();
    return linhas;
}

// The amount a consumer note leaves to receive (VLRRECEBER) is the store's own credit, "05": as
// the receivable texts found it ("Receber a vista", "Receber a prazo"), or, when no receivable
// or term records it, as the closing holds it.
void CreditoDaLoja(TPag& pag, TBuscaPagamentos& b, const std::string& numNF, const std::string& serie,
                   const std::string& codPedido, const std::string& tipoPedido) {
    bool achado = false;
    for (int i = 0; i < pag.detPag.Count(); ++i) {
        TdetPag& d = pag.detPag[i];
        if (d.tPag != "99" || (d.xPag != "Receber a vista" && d.xPag != "Receber a prazo")) continue;
        d.tPag = "05";
        d.xPag.clear();
        achado = true;
    }
    if (achado) return;
    Query& q = *b.query;
    q.Close();
    if (tipoPedido.empty() || tipoPedido == "VP") {
        q.SetSQL("SELECT VLRRECEBER FROM ENCEFATVARIOSPEDIDOS WHERE CODEMPRESA = :CODEMPRESA AND SERIENFE = :SERIENFE "
                 "AND NUMERONFE = :NUMERONFE");
        q.ParamByName("SERIENFE").AsString(serie);
        q.ParamByName("NUMERONFE").AsString(numNF);
    } else {
        q.SetSQL("SELECT VLRRECEBER FROM ENCEFAT WHERE CODEMPRESA = :CODEMPRESA AND TIPOPEDIDO = :TIPOPEDIDO AND "
                 "CODPEDIDO = :CODPEDIDO");
        q.ParamByName("TIPOPEDIDO").AsString(tipoPedido);
        q.ParamByName("CODPEDIDO").AsString(codPedido);
    }
    q.ParamByName("CODEMPRESA").AsString(b.codEmpresa);
    q.Open();
    const double receber = q.Eof() ? 0 : q.FieldByName("VLRRECEBER").AsFloat();
    q.Close();
    if (!Excede(receber, 0)) return;
    TdetPag& d = pag.detPag.Add();
    d.indPag = "1";
    d.tPag = "05";
    d.vPag = receber;
}

std::string Reais(double v) { return plat::FormatFloat("#,##0.00", v, plat::FormatSettings{}); }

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

void TClassGerarXmlNfe::AdicionarDetPag(TPag& pag, Query& q, bool troco, const TBuscaPagamentos&) {
    std::vector<TLinhaPag> linhas;
    for (; !q.Eof(); q.Next()) linhas.push_back(LeLinha(q));
    AdicionaLinhas(pag, linhas, troco);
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
        const bool formas = SomaPagamentos(pag) == 0;
        const TPlanoBusca& p = Plano(b, true, formas);
        const auto linhas = ExecutaPlano(p, b, chaveVarios);
        if (formas) {
            for (int m : {p.dinheiro, p.cheque, p.outras, p.carteira, p.convenio})
                if (m >= 0) AdicionaLinhas(pag, linhas[m], false);
            if (b.nt2024) AdicionaLinhas(pag, linhas[linhas[p.creditoNota].empty() ? p.creditoPedidos : p.creditoNota], false);
        }
        for (const auto& c : p.codigos)
            if (!TemTPag(pag, c.codigo)) AdicionaLinhas(pag, linhas[c.membro], false);
        return false;
    }

    // B. One order
    b.visitados.insert("P|" + b.codEmpresa + "|" + tipoPedido + "|" + codPedido);
    const bool formas = SomaPagamentos(pag) == 0;
    b.pedidoDevolucao56 = tipoPedido == "56";
    const TPlanoBusca& p = Plano(b, false, formas);
    const auto linhas = ExecutaPlano(p, b, chavePedido);
    if (formas) {
        // Cash carries its change unless the cheques alone pay more than the invoice.
        const auto& cheques = linhas[p.cheque];
        const bool trocoDinheiro = !cheques.empty() && Excede(cheques.front().vPag, ctx.ValorTotalNFe);
        AdicionaLinhas(pag, linhas[p.dinheiro], trocoDinheiro);
        AdicionaLinhas(pag, cheques, false);
        for (int m : {p.outras, p.carteira, p.convenio})
            if (m >= 0) AdicionaLinhas(pag, linhas[m], false);
    }
    for (const auto& c : p.codigos) {
        if (TemTPag(pag, c.codigo)) continue;
        if (std::string(c.codigo) == "01") DefinirAVistaComoBoleto(p.boletoAVista);
        AdicionaLinhas(pag, linhas[c.membro], false);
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
    if (ctx.NotaConsumidor) CreditoDaLoja(pag, b, numNF, serie, codPedido, tipoPedido);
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
    if (ctx.NotaConsumidor && ctx.FinalidadeNFe != "3" && ctx.FinalidadeNFe != "4") {
        // The rows are what the customer handed over: they pay the total and the change is what
        // they pay beyond it. A closing that says otherwise is the till's error, not the note's.
        const double pago = SomaPagamentos(*pag);
        if (pag->detPag.Count() == 0 || Excede(total, pago) || !Confere(pago - pag->vTroco, total))
            throw plat::Exception("Os pagamentos do fechamento da venda não conferem com o total da NFC-e: pago R$ " +
                                  Reais(pago) + ", troco R$ " + Reais(pag->vTroco) + ", total R$ " + Reais(total) +
                                  ".");
        pag->vTroco = Excede(pago, total) ? pago - total : 0;
        return pag;
    }
    if (pag->detPag.Count() > 0 && Excede(SomaPagamentos(*pag), 0)) {
        if (Excede(SomaPagamentos(*pag) - pag->vTroco, total)) {
            // One entry of the whole total replaces what was paid, and with it the change.
            pag->detPag.Clear();
            pag->vTroco = 0;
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
