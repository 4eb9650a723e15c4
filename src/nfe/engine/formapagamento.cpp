/*
 * Rebuilds how an invoice was paid by reading the sale-closing tables for the orders behind it,
 * and decides whether that payment counts as being at sight. The readers share one
 * TFormaPagamentoMirvano: each fills its own part, and some use what earlier ones left there, so
 * the order in carregar matters. Conditions are built as SQL text with named parameters, and the
 * values travel beside the text until they are bound. For type "VP", several readers fall back to
 * tables keyed by the invoice itself when the orders give no row.
 */
#include "nfe/engine/formapagamento.h"

#include <cmath>

#include "core/funcoes.h"
#include "dav/creditodav.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using namespace nfecomum;

namespace {

using plat::db::Query;
using Filtro = TFormaPagamentoMirvanoDAO::Filtro;

double Valor(Query& q, const char* nome) { return q.FieldByName(nome).AsFloat(); }

// Binds the filter's values by name, so it must run after SetSQL with the text of that same
// filter. Filters that ended up as " 1 = 2 " carry no parameters and bind nothing.
void Vincula(Query& q, const Filtro& f) {
    for (const auto& [nome, valor] : f.parametros) q.ParamByName(nome).AsString(valor);
}

// For filters placed directly after WHERE: an empty condition would leave broken SQL, and this one
// keeps the statement valid while selecting no row. Filters whose terms start with Or follow a
// literal "1 = 2" instead.
Filtro Ou1e2(Filtro f) {
    if (plat::Trim(f.texto).empty()) f.texto = " 1 = 2 ";
    return f;
}

// A reader's failure comes back with its own sentence first.
template <class F>
void Leitor(const char* frase, F&& f) {
    // A return inside the lambda leaves that reader alone, and carregar goes on to the next.
    // Whatever std::exception was thrown, the caller receives a plat::Exception, so the original
    // type is lost and the text is what remains.
    try {
        f();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(frase) + e.what());
    }
}

// Supplies the three parameters of kNota and of the other statements that look up a grouped
// closing by invoice, so those statements must keep these parameter names.
void VinculaNota(Query& q, const TFormaPagamentoMirvano& f) {
    q.ParamByName("PCODEMPRESA").AsString(f.CodEmpresa);
    q.ParamByName("PNUMERONFE").AsString(f.NumNf);
    q.ParamByName("PSERIENFE").AsString(f.Serie);
}

// Starts with a space because it is appended straight after a table name.
const char* const kNota = " WHERE 1 = 2 OR (CODEMPRESA = :PCODEMPRESA AND NUMERONFE = :PNUMERONFE "
                          "AND SERIENFE = :PSERIENFE)";

} // namespace

// Goes through the loaded parts and answers false at the first sign of credit: financing,
// instalments, a payment term or a post-dated cheque. A form with none of these, even an empty
// one, is at sight. Cash, bank movements, credits and digital payments do not influence the
// answer.
bool TFormaPagamentoMirvano::aVista() const {
    if (!Financiamento.CodFinanceira.empty()) return false;
    if (!CondicaoPagamento.Parcelas.empty()) return false;
    const std::string prazo = plat::Trim(CondicaoPagamento.CodPrazo);
    // A blank term and "000" both mean at sight here, and a term counts only while there is an
    // amount to receive.
    if (CondicaoPagamento.ValorTotal > 0 && !prazo.empty() && prazo != "000") return false;
    for (const auto& c : Convenios) {
        const std::string p = plat::Trim(c.CodPrazo);
        if (!p.empty() && p != "000") return false;
    }
    // Compares calendar days, with the time of day dropped: a cheque issued on the 10th and due on
    // the 11th makes the sale a credit sale, while one due later on the 10th does not.
    for (const auto& c : Cheques)
        if (plat::DateOf(c.DataEntrada) > plat::DateOf(c.DataEmissao)) return false;
    return true;
}

// Builds one parenthesised term per order, joined by Or. A single order gives " (CodEmpresa =
// :PF1E And TipoPedido = :PF1T And CodPedido = :PF1C)"; with comOr the text starts with " Or" so
// that it can follow "Where 1 = 2". Without orders the text is empty. The prefix must bring its
// own dot, and restricao goes inside each term, so it applies to every order and not just the
// last.
Filtro TFormaPagamentoMirvanoDAO::filtroPedidos(const TFormaPagamentoMirvano& forma, bool comOr, Colunas colunas,
                                                const std::string& restricao, const std::string& prefixo) const {
    Filtro f;
    const std::string tipo = colunas == Colunas::Venda ? "TipoVenda"
                             : colunas == Colunas::Credito ? "TipoDocumentoBaixa"
                                                           : "TipoPedido";
    const std::string cod = colunas == Colunas::Venda ? "CodVenda"
                            : colunas == Colunas::Credito ? "DocumentoBaixa"
                                                          : "CodPedido";
    int n = 0;
    for (const TPedidos& p : forma.Pedidos) {
        const std::string base = "PF" + std::to_string(++n);
        if (n > 1 || comOr) f.texto += " Or";
        f.texto += " (";
        // The credit form refers to :PCodCliente, which is not among the returned parameters; the
        // caller has to bind it.
        if (colunas == Colunas::Credito) f.texto += " CodCliente = :PCodCliente And TipoRegistro = \"M\" And ";
        f.texto += prefixo + "CodEmpresa = :" + base + "E And " + prefixo + tipo + " = :" + base + "T And " + prefixo +
                   cod + " = :" + base + "C" + restricao + ")";
        f.parametros.push_back({base + "E", p.CodEmpresa});
        f.parametros.push_back({base + "T", p.TipoPedido});
        f.parametros.push_back({base + "C", p.CodPedido});
    }
    return f;
}

// Builds the condition for tables that identify an order by NumDocOrig, the order type and number
// joined together. Type "55", number "00001234" and series "1" match "5500001234" and
// "55000012341". Each term begins with " Or", so the text must follow a condition such as "1 = 2".
// The text is empty when there is no order with a number.
Filtro TFormaPagamentoMirvanoDAO::filtroDocumentos(const TFormaPagamentoMirvano& forma, bool incluiZZ) const {
    Filtro f;
    int n = 0;
    for (const TPedidos& p : forma.Pedidos) {
        if (p.CodPedido.empty()) continue;
        // Counted after the skip above, so the parameter names run without gaps over the orders
        // that are used.
        const std::string base = "PD" + std::to_string(++n);
        const std::string origem = p.TipoPedido + p.CodPedido;
        const std::string docs = "(NumDocOrig = :" + base + "O Or NumDocOrig = :" + base + "S)";
        if (!incluiZZ)
            f.texto += " Or (CodEmpresa = :" + base + "E And " + docs + ")";
        else
            f.texto += " Or ((CodEmpresa = :" + base + "E Or CodEmpresa = \"ZZ\") And " + docs +
                       " AND (CODEMPRESAORIGEM IS NULL OR CodEmpresaOrigem = :" + base + "E))";
        f.parametros.push_back({base + "E", p.CodEmpresa});
        f.parametros.push_back({base + "O", origem});
        f.parametros.push_back({base + "S", origem + forma.Serie});
    }
    return f;
}

// Clears the form and runs the readers. buscarCreditos comes after buscarReceber and buscarCheques
// because it looks at ValorDinheiro and Cheques to decide whether change is taken off the credit.
void TFormaPagamentoMirvanoDAO::carregar(TFormaPagamentoMirvano& forma) {
    limpar(forma);
    buscarConvenios(forma);
    buscarReceber(forma);
    buscarCheques(forma);
    buscarBancos(forma);
    buscarFinanciamento(forma);
    buscarCreditos(forma);
    buscarPagamentosDigitais(forma);
}

// Readers may return without touching the form when they find no row, so what they would have
// filled is reset first. An old CodFinanceira or instalment, for example, would make aVista answer
// false.
void TFormaPagamentoMirvanoDAO::limpar(TFormaPagamentoMirvano& f) {
    // Besides resetting the amount, this zero is what makes buscarCreditos empty the Creditos
    // list.
    f.ValorCredito = 0;
    f.ValorDinheiro = 0;
    f.Bancos.clear();
    f.Convenios.clear();
    f.Cheques.clear();
    f.PagamentosDigitais.clear();
    f.CondicaoPagamento.Parcelas.clear();
    f.CondicaoPagamento.CodPrazo.clear();
    f.CondicaoPagamento.ValorTotal = 0;
    f.Financiamento.CodFinanceira.clear();
    f.Financiamento.ValorLiquido = 0;
    f.Financiamento.Tac = 0;
    f.Financiamento.TacLoja = 0;
    f.Financiamento.Coeficiente.clear();
}

// Returns the payment term registered for a card or agreement code in CARTCON. An unknown code and
// a null term both give empty text, which aVista treats as at sight.
std::string TFormaPagamentoMirvanoDAO::buscarPrazoCartao(const std::string& codigo) {
    Query q(conexao_);
    q.SetSQL(" select Coalesce(CodPrazo,\"\") as CodPrazo from CartCon Where Codigo = :Codigo ");
    q.ParamByName("Codigo").AsString(codigo);
    q.Open();
    return q.Eof() ? std::string() : Campo(q, "CODPRAZO");
}

// Finds the authorisation document of an agreement payment in DOCUREC. origem is the order type
// and number joined, without the series, and the client is the one linked to the agreement in
// CARTCON, not the buyer on the invoice. Gives empty text when no row matches.
std::string TFormaPagamentoMirvanoDAO::buscarDoctoAutorizacao(const std::string& codEmpresa,
                                                              const std::string& origem,
                                                              const std::string& codCliente,
                                                              const std::string& autorizacao,
                                                              const std::string& vinculo) {
    Query q(conexao_);
    q.SetSQL("SELECT FIRST 1 DOCTOAUTORIZACAO FROM DOCUREC WHERE CODEMPRESA = :PCODEMPRESA AND NUMDOCORIG = :PORIGEM "
             "AND CODVINCULO = :PVINCULO AND CODAUTORIZACAO = :PAUTORIZACAO AND CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PORIGEM").AsString(origem);
    q.ParamByName("PVINCULO").AsString(vinculo);
    q.ParamByName("PAUTORIZACAO").AsString(autorizacao);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    return q.Eof() ? std::string() : Campo(q, "DOCTOAUTORIZACAO");
}

// Looks for agreement payments in up to four places and stops at the first that has rows: the
// detail table by order, its grouped counterpart for "VP", then the closing header by order and,
// again for "VP", the grouped header. Rows from the detail tables carry an authorisation code and
// are marked with DoConvencefat.
void TFormaPagamentoMirvanoDAO::buscarConvenios(TFormaPagamentoMirvano& f) {
    if (f.Pedidos.empty()) return;
    Leitor("Erro ao preencher convênio.\rMotivo: ", [&] {
        const Filtro filtro = Ou1e2(filtroPedidos(f, false, Colunas::Pedido, {}, "CONVENCEFAT."));
        Query q(conexao_);
        q.SetSQL("SELECT CONVENCEFAT.CODEMPRESA, CONVENCEFAT.TIPOPEDIDO, CONVENCEFAT.CODPEDIDO, CONVENCEFAT.CONVENIO, "
                 "CONVENCEFAT.MATRICULA, CONVENCEFAT.CONVENIADO, CONVENCEFAT.VALOR, CONVENCEFAT.CODAUTORIZACAO, "
                 "CARTCON.CODCLIENTE FROM CONVENCEFAT LEFT JOIN CARTCON ON CARTCON.CODIGO = CONVENCEFAT.CONVENIO "
                 "WHERE " + filtro.texto);
        Vincula(q, filtro);
        q.Open();
        bool varios = false;
        if (q.Eof() && f.TipoPedido == "VP") {
            q.Close();
            // Returns blank TIPOPEDIDO and CODPEDIDO so that the rows have the column names of the
            // first query and one loop can read both.
            q.SetSQL("SELECT CONVENCEFATVARPED.CODEMPRESA, '' AS TIPOPEDIDO, '' AS CODPEDIDO, CONVENIO, MATRICULA, "
                     "CONVENIADO, VALOR, CODAUTORIZACAO, CARTCON.CODCLIENTE FROM CONVENCEFATVARPED "
                     "LEFT JOIN CARTCON ON CARTCON.CODIGO = CONVENCEFATVARPED.CONVENIO"
                     " WHERE 1 = 2 OR (CONVENCEFATVARPED.CODEMPRESA = :PCODEMPRESA AND NUMERONFE = :PNUMERONFE "
                     "AND SERIENFE = :PSERIENFE)");
            VinculaNota(q, f);
            q.Open();
            varios = true;
        }
        (void)varios;
        if (!q.Eof()) {
            for (; !q.Eof(); q.Next()) {
                TFormaConvenio c;
                c.Convenio = Campo(q, "CONVENIO");
                c.Matricula = Campo(q, "MATRICULA");
                c.Conveniado = Campo(q, "CONVENIADO");
                c.Valor = Valor(q, "VALOR");
                c.CodAutorizacao = Campo(q, "CODAUTORIZACAO");
                // The lookup needs an order type and number to form the document origin, and
                // grouped rows have both blank. A "VP" form skips it even when its rows came from
                // the first query.
                if (f.TipoPedido != "VP")
                    c.DoctoAutorizacao = buscarDoctoAutorizacao(Campo(q, "CODEMPRESA"),
                                                                Campo(q, "TIPOPEDIDO") + Campo(q, "CODPEDIDO"),
                                                                Campo(q, "CODCLIENTE"), c.CodAutorizacao, c.Convenio);
                c.CodPrazo = buscarPrazoCartao(c.Convenio);
                c.DoConvencefat = true;
                f.Convenios.push_back(c);
            }
            // Leaves before the closing headers are read, so the same agreement is not added a
            // second time from ENCEFAT.
            return;
        }
        const Filtro filtro2 = Ou1e2(filtroPedidos(f, false, Colunas::Pedido, {}, "ENCEFAT."));
        Query q2(conexao_);
        q2.SetSQL("SELECT ENCEFAT.CONVENIO, ENCEFAT.MATRICULA, ENCEFAT.CONVENIADO, ENCEFAT.VLRCONVENIO, "
                  "CARTCON.CODCLIENTE FROM ENCEFAT LEFT JOIN CARTCON ON CARTCON.CODIGO = ENCEFAT.CONVENIO WHERE " +
                  filtro2.texto);
        Vincula(q2, filtro2);
        q2.Open();
        if (q2.Eof() && f.TipoPedido == "VP") {
            q2.Close();
            q2.SetSQL("SELECT E.CONVENIO, E.MATRICULA, E.CONVENIADO, E.VLRCONVENIO, CARTCON.CODCLIENTE "
                      "FROM ENCEFATVARIOSPEDIDOS E LEFT JOIN CARTCON ON CARTCON.CODIGO = E.CONVENIO "
                      "WHERE 1 = 2 OR (E.CODEMPRESA = :PCODEMPRESA AND E.NUMERONFE = :PNUMERONFE "
                      "AND E.SERIENFE = :PSERIENFE)");
            VinculaNota(q2, f);
            q2.Open();
        }
        for (; !q2.Eof(); q2.Next()) {
            // A closing row exists whether or not an agreement was used, so rows without one are
            // passed over.
            if (Campo(q2, "CONVENIO").empty()) continue;
            TFormaConvenio c;
            c.Convenio = Campo(q2, "CONVENIO");
            c.Matricula = Campo(q2, "MATRICULA");
            c.Conveniado = Campo(q2, "CONVENIADO");
            c.Valor = Valor(q2, "VLRCONVENIO");
            c.CodPrazo = buscarPrazoCartao(c.Convenio);
            f.Convenios.push_back(c);
        }
    });
}

// Works out the cash received, the amount still to receive and its payment terms. The term is
// searched in the closing, then in the orders not yet invoiced; without one, the instalments typed
// for the order are used, and after that a default or the term of the linked DAVPV record. Each
// step runs only if the earlier ones left the term open.
void TFormaPagamentoMirvanoDAO::buscarReceber(TFormaPagamentoMirvano& f) {
    if (f.Pedidos.empty()) return;
    Leitor("Erro ao preencher Receber.\rMotivo: ", [&] {
        TCondicaoPagamento& cond = f.CondicaoPagamento;
        const Filtro filtro = Ou1e2(filtroPedidos(f, false));
        Query q(conexao_);
        q.SetSQL("SELECT VLRDINHEIRO, VLRTROCO, VLRRECEBER FROM ENCEFAT WHERE " + filtro.texto);
        Vincula(q, filtro);
        q.Open();
        if (q.Eof() && f.TipoPedido == "VP") {
            q.Close();
            q.SetSQL(std::string("SELECT VLRDINHEIRO, VLRTROCO, VLRRECEBER FROM ENCEFATVARIOSPEDIDOS") + kNota);
            VinculaNota(q, f);
            q.Open();
        }
        double dinheiro = 0, receber = 0;
        for (; !q.Eof(); q.Next()) {
            // Cash is counted net of change: 100.00 handed over with 12.50 returned adds 87.50.
            // Without cash the change is ignored here, which keeps the sum from going negative;
            // the cheque, bank and credit readers look at it instead.
            if (Valor(q, "VLRDINHEIRO") > 0) dinheiro += Valor(q, "VLRDINHEIRO") - Valor(q, "VLRTROCO");
            receber += Valor(q, "VLRRECEBER");
        }
        f.ValorDinheiro = dinheiro;
        cond.ValorTotal = receber;

        std::string prazo;
        {
            // Blank terms are excluded in the query, so the first row is the lowest order number
            // that has a term, even if earlier orders have none.
            const Filtro fp = Ou1e2(filtroPedidos(f, false, Colunas::Pedido, " And ENCEFAT.CODPRAZO <> \"\"", "ENCEFAT."));
            Query p(conexao_);
            p.SetSQL("SELECT ENCEFAT.CODPEDIDO, ENCEFAT.CODPRAZO FROM ENCEFAT WHERE " + fp.texto + " ORDER BY CODPEDIDO");
            Vincula(p, fp);
            p.Open();
            if (p.Eof() && f.TipoPedido == "VP") {
                p.Close();
                p.SetSQL("SELECT NUMERONFE, CODPRAZO FROM ENCEFATVARIOSPEDIDOS WHERE CODEMPRESA = :PCODEMPRESA "
                         "AND NUMERONFE = :PNUMERONFE AND SERIENFE = :PSERIENFE AND CODPRAZO <> \"\" ORDER BY NUMERONFE");
                VinculaNota(p, f);
                p.Open();
            }
            if (!p.Eof()) {
                prazo = Campo(p, "CODPRAZO");
                cond.PrazoEncontrado = true;
            } else {
                // The closing had no term, so it is taken from the order itself, provided the
                // order is still marked as not invoiced.
                const Filtro fc = Ou1e2(filtroPedidos(
                    f, false, Colunas::Pedido, " And PEDIDOC.CODPRAZO <> \"\" AND PEDIDOC.FATURADO = \"N\"", "PEDIDOC."));
                Query c(conexao_);
                c.SetSQL("SELECT PEDIDOC.CODPEDIDO, PEDIDOC.CODPRAZO FROM PEDIDOC WHERE " + fc.texto +
                         " ORDER BY CODPEDIDO");
                Vincula(c, fc);
                c.Open();
                if (!c.Eof()) {
                    prazo = Campo(c, "CODPRAZO");
                    cond.PrazoEncontrado = true;
                }
            }
        }
        cond.CodPrazo = prazo;
        const std::string tipoPrimeiro = f.Pedidos.front().TipoPedido;
        // An at-sight term with cash on an order of type "55" or "56" is treated as paid in cash:
        // the amount to receive is dropped so it is not reported next to the cash, and the return
        // skips the instalment steps. front() is valid because an empty order list was turned away
        // at the top.
        if (prazo == "000" && f.ValorDinheiro > 0 && (tipoPrimeiro == "55" || tipoPrimeiro == "56")) {
            cond.ValorTotal = 0;
            cond.CodPrazo.clear();
            return;
        }
        // With a term known, the account and document type come from the first receivable found
        // for the orders; if there is none, both fields stay as they were.
        if (!plat::Trim(cond.CodPrazo).empty()) {
            const Filtro fd = filtroDocumentos(f, false);
            Query d(conexao_);
            d.SetSQL("Select TipoDocto, ContaCxa From DocuRec Where 1 = 2" + fd.texto);
            Vincula(d, fd);
            d.Open();
            if (!d.Eof()) {
                cond.ContaCxa = Campo(d, "CONTACXA");
                cond.TipoDocto = Campo(d, "TIPODOCTO");
            }
        }
        bool parcelasLidas = false;
        if (cond.CodPrazo.empty()) {
            const Filtro fp = filtroPedidos(f, true);
            std::string colunas;
            // Builds the 24 column pairs VLRPARC01, VENCPARC01 up to VLRPARC24, VENCPARC24.
            // StrZero supplies the leading zero that the column names need.
            for (int i = 1; i <= 24; ++i) {
                const std::string nn = StrZero(std::to_string(i), 2);
                colunas += (i > 1 ? ", " : "") + std::string("VLRPARC") + nn + ", VENCPARC" + nn;
            }
            Query p(conexao_);
            p.SetSQL("SELECT " + colunas + " FROM PARCPEDC Where 1 = 2" + fp.texto + " Order by CodPedido ");
            Vincula(p, fp);
            p.Open();
            if (!p.Eof()) {
                // Set as soon as a PARCPEDC row exists, even if all its dates are blank; that
                // alone prevents the "000" default further down.
                parcelasLidas = true;
                auto venc = [&](int i) { return p.FieldByName("VENCPARC" + StrZero(std::to_string(i), 2)); };
                int quantas = 0;
                for (int i = 1; i <= 24; ++i)
                    if (!venc(i).IsNull() && venc(i).AsDateTime().value != 0) ++quantas;
                if (quantas > 0) {
                    double soma = 0;
                    for (int i = 1; i <= 24; ++i) {
                        if (venc(i).IsNull() || venc(i).AsDateTime().value == 0 || cond.ValorTotal <= 0) continue;
                        TParcelas parcela;
                        parcela.Vencimento = venc(i).AsDateTime();
                        // The test for 24 comes first so that column 25, which was not selected,
                        // is not asked for. Otherwise an instalment is the last when the next due
                        // date is blank.
                        const bool ultima = i == 24 || venc(i + 1).IsNull() || venc(i + 1).AsDateTime().value == 0;
                        // The last instalment takes what is left of the total instead of its
                        // stored value, so the sum matches ValorTotal to the cent: 100.00 with two
                        // instalments of 33.33 leaves 33.34 for the third.
                        parcela.Valor = ultima ? ArredondaValor(2, cond.ValorTotal - soma)
                                               : ArredondaValor(2, Valor(p, ("VLRPARC" + StrZero(std::to_string(i), 2)).c_str()));
                        soma += parcela.Valor;
                        cond.Parcelas.push_back(parcela);
                    }
                    cond.ContaCxa.clear();
                    cond.TipoDocto.clear();
                }
            }
        }
        // An amount to receive on a type "55" order with no term and no PARCPEDC row is taken as
        // at sight. The code set here also stops the DAVPV lookup below.
        if (cond.CodPrazo.empty() && cond.ValorTotal > 0 && tipoPrimeiro == "55" && !parcelasLidas)
            cond.CodPrazo = "000";
        // The limit of 0.001 keeps a rounding residue in the total from starting a search for
        // terms.
        if (cond.CodPrazo.empty() && cond.Parcelas.empty() && cond.ValorTotal > 0.001) {
            const Filtro fd = Ou1e2(filtroPedidos(f, false, Colunas::Pedido, {}, "PEDIDOC."));
            Query d(conexao_);
            d.SetSQL("SELECT PEDIDOC.CODPEDIDO, DAVPV_RECEBER.CODPRAZO FROM PEDIDOC INNER JOIN DAVPV_RECEBER "
                     "ON DAVPV_RECEBER.ID_DAVPV = PEDIDOC.ID_DAVPV AND DAVPV_RECEBER.CODPRAZO <> '' WHERE " +
                     fd.texto + " ORDER BY CODPEDIDO");
            Vincula(d, fd);
            d.Open();
            if (!d.Eof()) {
                cond.CodPrazo = Campo(d, "CODPRAZO");
                cond.PrazoEncontrado = true;
            }
        }
        // With nothing to receive and no term found, leftover codes are removed so that the
        // condition does not look like a sale on credit.
        if (cond.ValorTotal == 0 && !cond.PrazoEncontrado) {
            cond.CodPrazo.clear();
            cond.TipoDocto.clear();
        }
    });
}

// Change that was not handed back but turned into customer credit is found in CREDITOS as a 'C'
// record of the same order and client. Returns zero when there is none.
double TFormaPagamentoMirvanoDAO::trocoCredito(const std::string& codEmpresa, const std::string& tipo,
                                               const std::string& pedido, const std::string& codCliente) {
    Query c(conexao_);
    c.SetSQL("SELECT VALORMOVIMENTO FROM CREDITOS WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCUMENTO = :PTIPO "
             "AND DOCUMENTO = :PDOCUMENTO AND CODCLIENTE = :PCODCLIENTE AND TIPOREGISTRO = 'C'");
    c.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    c.ParamByName("PTIPO").AsString(tipo);
    c.ParamByName("PDOCUMENTO").AsString(pedido);
    c.ParamByName("PCODCLIENTE").AsString(codCliente);
    c.Open();
    return c.Eof() ? 0 : Valor(c, "VALORMOVIMENTO");
}

// Gives the change that belongs to an order paid by cheque. It is zero when the closing is missing
// or also had cash, since buscarReceber already takes the change off the cash. If the closing
// shows no change, the amount may have become credit, so trocoCredito is asked.
double TFormaPagamentoMirvanoDAO::trocoEncerramentoCheque(const std::string& codEmpresa, const std::string& tipo,
                                                          const std::string& pedido, const std::string& codCliente) {
    Query q(conexao_);
    q.SetSQL("SELECT VLRCHEQUE, VLRCHPREDATADO, VLRDINHEIRO, VLRTROCO FROM ENCEFAT WHERE CODEMPRESA = :PCODEMPRESA "
             "AND TIPOPEDIDO = :PTIPO AND CODPEDIDO = :PPEDIDO");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PTIPO").AsString(tipo);
    q.ParamByName("PPEDIDO").AsString(pedido);
    q.Open();
    if (q.Eof()) return 0;
    if (Valor(q, "VLRDINHEIRO") > 0) return 0;
    const double troco = Valor(q, "VLRTROCO");
    return troco == 0 ? trocoCredito(codEmpresa, tipo, pedido, codCliente) : troco;
}

// Follows the same rules as the cheque version and also adds the closing's VLRBANCO to totalBanco,
// which the caller has to initialise. The total is left alone when the closing is missing or had
// cash.
double TFormaPagamentoMirvanoDAO::trocoEncerramentoBanco(const std::string& codEmpresa, const std::string& tipo,
                                                         const std::string& pedido, const std::string& codCliente,
                                                         double& totalBanco) {
    Query q(conexao_);
    q.SetSQL("SELECT VLRBANCO, VLRDINHEIRO, VLRTROCO FROM ENCEFAT WHERE CODEMPRESA = :PCODEMPRESA "
             "AND TIPOPEDIDO = :PTIPO AND CODPEDIDO = :PPEDIDO");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PTIPO").AsString(tipo);
    q.ParamByName("PPEDIDO").AsString(pedido);
    q.Open();
    if (q.Eof()) return 0;
    if (Valor(q, "VLRDINHEIRO") > 0) return 0;
    totalBanco += Valor(q, "VLRBANCO");
    const double troco = Valor(q, "VLRTROCO");
    return troco == 0 ? trocoCredito(codEmpresa, tipo, pedido, codCliente) : troco;
}

// Adds a TFormaCheque for each PRETERC row that belongs to the orders. buscarCreditos later checks
// whether this list is empty, so it has to be filled before that reader runs.
void TFormaPagamentoMirvanoDAO::buscarCheques(TFormaPagamentoMirvano& f) {
    if (f.Pedidos.empty()) return;
    Leitor("Erro ao buscar pagamento cheque.\rMotivo:", [&] {
        const Filtro fd = filtroDocumentos(f, false);
        if (plat::Trim(fd.texto).empty()) return;
        Query q(conexao_);
        q.SetSQL("Select CodEmpresa, NumDocOrig, CodBanco, CodAgen, Conta, NumCheque, NomeBanco, DT_Emissao, "
                 "DT_Entrada, VlrCheque, Sacado, CodCliente, CGCCPF From PreTerc Where 1 = 2" + fd.texto);
        Vincula(q, fd);
        for (q.Open(); !q.Eof(); q.Next()) {
            const std::string origem = Campo(q, "NUMDOCORIG");
            // Undoes the joined origin: characters 1 to 2 are the order type and 3 to 10 the
            // number, so "55000012341" gives "55" and "00001234", and a series at the end is
            // dropped. Copy counts from 1.
            const double troco = trocoEncerramentoCheque(Campo(q, "CODEMPRESA"), plat::Copy(origem, 1, 2),
                                                         plat::Copy(origem, 3, 8), f.CodCliente);
            TFormaCheque c;
            c.DataEmissao = q.FieldByName("DT_EMISSAO").AsDateTime();
            c.DataEntrada = q.FieldByName("DT_ENTRADA").AsDateTime();
            c.CodCliente = Campo(q, "CODCLIENTE");
            c.CgcCpf = Campo(q, "CGCCPF");
            c.Sacado = Campo(q, "SACADO");
            c.CodBanco = Campo(q, "CODBANCO");
            c.NomeBanco = Campo(q, "NOMEBANCO");
            c.CodAgen = Campo(q, "CODAGEN");
            c.Conta = Campo(q, "CONTA");
            c.NumCheque = Campo(q, "NUMCHEQUE");
            c.VlrCheque = Valor(q, "VLRCHEQUE");
            f.Cheques.push_back(c);
            f.ValorTroco = troco;
        }
    });
}

void TFormaPagamentoMirvanoDAO::buscarBancos(TFormaPagamentoMirvano& f) {
    if (f.Pedidos.empty()) return;
    Leitor("Erro ao buscar pagamento banco. \rMotivo: ", [&] {
        // Movements may be filed under company "ZZ", so the wider filter is used here, unlike in
        // the cheque reader.
        const Filtro fd = filtroDocumentos(f, true);
        if (plat::Trim(fd.texto).empty()) return;
        Query q(conexao_);
        q.SetSQL("Select CodEmpresa, CodBanco, CodAgen, Conta, NumDoc, ValorMov, Historico, NumDocOrig, NumOrd, "
                 "DataMov, CodEmpresaOrigem, DC, IdPagamentoDigital From MoviBan Where 1 = 2" + fd.texto);
        Vincula(q, fd);
        double total = 0;
        for (q.Open(); !q.Eof(); q.Next()) {
            // Movements created by a digital payment are left to buscarPagamentosDigitais; listing
            // them here as well would count the payment twice.
            if (q.FieldByName("IDPAGAMENTODIGITAL").AsInteger() != 0) continue;
            const std::string origem = Campo(q, "NUMDOCORIG");
            const double troco = trocoEncerramentoBanco(Campo(q, "CODEMPRESA"), plat::Copy(origem, 1, 2),
                                                        plat::Copy(origem, 3, 8), f.CodCliente, total);
            TFormaBanco b;
            b.CodEmpresa = Campo(q, "CODEMPRESA");
            b.CodBanco = Campo(q, "CODBANCO");
            b.CodAgen = Campo(q, "CODAGEN");
            b.Conta = Campo(q, "CONTA");
            b.NumDoc = Campo(q, "NUMDOC");
            b.DataMov = q.FieldByName("DATAMOV").AsDateTime();
            b.ValorMov = Valor(q, "VALORMOV");
            b.Historico = Campo(q, "HISTORICO");
            b.NumOrd = Campo(q, "NUMORD");
            b.NumDocOrig = origem;
            b.CodEmpresaOrigem = Campo(q, "CODEMPRESAORIGEM");
            // When there was change, the value is the bank total of the closing less that change,
            // not the movement's own: one movement with VLRBANCO 200.00 and change of 15.00 gives
            // 185.00.
            if (troco > 0) b.ValorMov = total - troco;
            f.Bancos.push_back(b);
        }
    });
}

// Classifies by the first six letters, ignoring case: "Carnet 12x" gives "01" and "Cheques" gives
// "02". Any other description, including an empty one, gives "03".
std::string TFormaPagamentoMirvanoDAO::tipoFinanciamento(const std::string& descricao) {
    const std::string t = plat::UpperCase(plat::Copy(descricao, 1, 6));
    if (t == "CARNET") return "01";
    if (t == "CHEQUE") return "02";
    return "03";
}

// Copies the first financing row of the orders. Without a row it returns early and CodFinanceira
// stays empty, which is how aVista knows that there was no financing.
void TFormaPagamentoMirvanoDAO::buscarFinanciamento(TFormaPagamentoMirvano& f) {
    if (f.Pedidos.empty()) return;
    Leitor("Erro ao buscar pagamento dinheiro.\rMotivo: ", [&] {
        const Filtro fv = filtroPedidos(f, true, Colunas::Venda);
        Query q(conexao_);
        q.SetSQL("Select CodEmpresa, CodVenda, TipoVenda, CodFinanceira, DescFormaPgto, CodPlano, ValorFinanciado, "
                 "ValorEntrada, ValorMensalidade, DataFinanciamento, DataEntrada, SeguroFinanciamento, NumPrestacoes, "
                 "ValorRetencao, ValorReceber, Tac, TacLoja, Coeficiente From Financiamento Where 1 = 2" + fv.texto);
        Vincula(q, fv);
        q.Open();
        if (q.Eof()) return;
        TFormaFinanciamento& x = f.Financiamento;
        x.CodFinanceira = Campo(q, "CODFINANCEIRA");
        x.CodPlano = Campo(q, "CODPLANO");
        x.DescFormaPgto = Campo(q, "DESCFORMAPGTO");
        x.TipoFinanciamento = tipoFinanciamento(x.DescFormaPgto);
        // The net amount is what was financed less insurance and both fees: 1000.00 with 30.00,
        // 20.00 and 10.00 taken off leaves 940.00.
        x.ValorLiquido = Valor(q, "VALORFINANCIADO") - Valor(q, "SEGUROFINANCIAMENTO") - Valor(q, "TAC") -
                         Valor(q, "TACLOJA");
        x.ValorEntrada = Valor(q, "VALORENTRADA");
        x.ValorMensalidade = Valor(q, "VALORMENSALIDADE");
        x.DataFinanciamento = q.FieldByName("DATAFINANCIAMENTO").AsDateTime();
        x.DataEntrada = q.FieldByName("DATAENTRADA").AsDateTime();
        x.SeguroFinanciamento = Valor(q, "SEGUROFINANCIAMENTO");
        x.NumPrestacoes = q.FieldByName("NUMPRESTACOES").AsInteger();
        x.ValorRetencao = Valor(q, "VALORRETENCAO");
        x.ValorReceber = Valor(q, "VALORRECEBER");
        x.Tac = Valor(q, "TAC");
        x.TacLoja = Valor(q, "TACLOJA");
        x.Coeficiente = Campo(q, "COEFICIENTE");
    });
}

// Reads how much customer credit was used on the orders and, under certain conditions, takes the
// change off it. It relies on ValorDinheiro and Cheques being loaded already.
void TFormaPagamentoMirvanoDAO::buscarCreditos(TFormaPagamentoMirvano& f) {
    if (f.Pedidos.empty()) return;
    Leitor("Erro ao buscar pagamento aproveitamento credito.\rMotivo: ", [&] {
        if (plat::Trim(filtroPedidos(f, true).texto).empty()) return;
        // A form that arrives with a credit amount keeps its Creditos list; after limpar the
        // amount is zero, so the list is emptied.
        if (f.ValorCredito == 0) f.Creditos.clear();
        Query p(conexao_);
        p.SetSQL("SELECT GERARTROCOCREDITO FROM PARAMECF WHERE CODEMPRESA = :PCODEMPRESA");
        p.ParamByName("PCODEMPRESA").AsString(f.CodEmpresa);
        p.Open();
        const std::string gerarTroco = p.Eof() ? std::string() : Campo(p, "GERARTROCOCREDITO");

        const Filtro ft = Ou1e2(filtroPedidos(f, false));
        Query t(conexao_);
        t.SetSQL("Select Sum(VlrTroco) AS TROCO From EnceFat Where " + ft.texto);
        Vincula(t, ft);
        t.Open();
        double troco = t.Eof() ? 0 : Valor(t, "TROCO");
        // When there are cheques the change is attributed to them, so it must not reduce the
        // credit too.
        if (!f.Cheques.empty()) troco = 0;

        const Filtro fc = filtroPedidos(f, true, Colunas::Credito);
        f.CreditoEncontrado = false;
        Query c(conexao_);
        c.SetSQL("SELECT CREDITOS.TIPODOCUMENTOBAIXA, SUM(VALORMOVIMENTO) VALORMOVIMENTO FROM CREDITOS WHERE 1 = 2" +
                 fc.texto + " GROUP BY 1");
        Vincula(c, fc);
        // Bound separately because filtroPedidos writes this parameter into the text without
        // returning it among its values.
        c.ParamByName("PCodCliente").AsString(f.CodCliente);
        c.Open();
        f.CreditoEncontrado = !c.Eof();
        f.ValorCredito = c.Eof() ? 0 : Valor(c, "VALORMOVIMENTO");
        // Change reduces the credit only if there was no cash to absorb it and the company setting
        // is not "N"; a missing PARAMECF row counts as allowed. A credit of 80.00 with change of
        // 5.00 becomes 75.00.
        if (troco > 0 && gerarTroco != "N" && f.ValorDinheiro == 0 && f.ValorCredito > 0) f.ValorCredito -= troco;
        if (!c.Eof() && Campo(c, "TIPODOCUMENTOBAIXA") == "OS") f.TipoDocumentoBaixa = "OS";
    });
}

// Loads the settled digital payments of the orders through their own DAO and adds them to the form
// as payments of the invoice.
void TFormaPagamentoMirvanoDAO::buscarPagamentosDigitais(TFormaPagamentoMirvano& f) {
    if (f.Pedidos.empty()) return;
    Leitor("Erro ao buscar pagamento dinheiro.\rMotivo: ", [&] {
        // Only settled payments (status 2) count: the restriction is built into each term.
        const Filtro fp = Ou1e2(filtroPedidos(f, false, Colunas::Pedido, " AND PAGAMENTODIGITAL.STATUS = 2"));
        TPagamentoDigitalDAO dao(conexao_);
        TParametrosSql parametros;
        // The DAO takes its own parameter type, so the names and values are converted while the
        // names stay as they appear in the filter text.
        for (const auto& [nome, valor] : fp.parametros) parametros.push_back({nome, plat::Variant(valor)});
        auto lista = dao.RetornaLista(fp.texto, parametros);
        if (!lista) return;
        for (int i = 0; i < lista->Count(); ++i) {
            auto* pd = static_cast<TPagamentoDigital*>(lista->Items(i));
            // A copy by value, so the changes below do not touch the object held by the list.
            TPagamentoDigital copia = *pd;
            copia.TipoPedido = f.TipoPedido;
            // The order's identification gives way to the invoice number, and the date to the
            // issue date, because one invoice may cover several orders. Clearing Id below means
            // the copy no longer refers to the stored payment.
            copia.CodPedido = f.NumNf;
            copia.Data = f.DataEmissao;
            copia.Id = 0;
            f.PagamentosDigitais.push_back(copia);
        }
    });
}
