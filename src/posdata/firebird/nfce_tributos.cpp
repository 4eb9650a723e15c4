// The data module's tax values of the open coupon (computed by nfce_impostos over the sale in
// memory), the texts of the note, the ICMS written back to the coupon, and the tax checks that
// may stop a sale.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/conexao.h"
#include "core/listagenerica.h"
#include "devices-interface/controlepdv.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/tax/codigobeneficio.h"
#include "pos-records/tax/ncm.h"
#include "pos-tax/codigobeneficiocontroller.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/nfce_comum.h"
#include "records/filiais.h"
#include "records/paranf.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "general/funcoesmirvano.h"

using consultas::Numero;
using consultas::Texto;

// Answers the tax questions of the open coupon by joining the current parameters and closing
// record into one sale value and handing it to impostosnfce, which does the arithmetic. The macro
// is expanded at each use, so a call works on the parameters and closing current at that moment,
// while methods needing several figures build the value once and reuse it. On top of these figures
// come the note texts, the ICMS written to VENDPDV and ENCERRA, and the checks of benefit codes,
// FCP rates and NCM codes. The checks answer by a bool with an alert or list on screen, or by a
// text naming the products at fault.
#define MV_VENDA nfce::Venda(Params(), EncerramentoAtual())

// Produto is dereferenced at once, here and in the other item calculations that only forward, so
// it must not be null.
double TDmFireBird::CalculaIcmsItem(classProduto::TProduto* Produto) {
    return impostosnfce::CalculaIcmsItem(MV_VENDA, *Produto);
}
double TDmFireBird::CalculaIssItem(classProduto::TProduto* Produto) {
    return impostosnfce::CalculaIssItem(MV_VENDA, *Produto);
}
double TDmFireBird::CalculaBaseIssItem(classProduto::TProduto* Produto) {
    return impostosnfce::CalculaBaseIssItem(MV_VENDA, *Produto);
}
// ValorIcms comes from the caller and is passed on as it is; this method does not work out the
// item's ICMS itself.
double TDmFireBird::CalculaPisCofinsItem(classProduto::TProduto* Produto, bool Pis, double ValorIcms) {
    return impostosnfce::CalculaPisCofinsItem(MV_VENDA, *Produto, Pis, ValorIcms);
}
double TDmFireBird::CalculaTotalPisCofins(bool Pis) { return impostosnfce::CalculaTotalPisCofins(MV_VENDA, Pis); }
double TDmFireBird::CalculaTotalIcms() { return impostosnfce::CalculaTotalIcms(MV_VENDA); }
double TDmFireBird::CalculaTotalIss() { return impostosnfce::CalculaTotalIss(MV_VENDA); }
double TDmFireBird::CalculaBaseIss() { return impostosnfce::CalculaBaseIss(MV_VENDA); }
std::string TDmFireBird::RetornaAliquotasIss() { return impostosnfce::RetornaAliquotasIss(MV_VENDA); }
double TDmFireBird::CalculaValorBaseIcms(double DescontoLinha) {
    return impostosnfce::CalculaValorBaseIcms(MV_VENDA, DescontoLinha);
}
double TDmFireBird::CalculaIcmsReduzido(double DescontoLinha) {
    return impostosnfce::CalculaIcmsReduzido(MV_VENDA, DescontoLinha);
}
// Tipo is a non-const reference, so the caller needs a variable, not a literal.
// MontaTextoTributosAproximados goes straight to impostosnfce with "F", "E" and "M" instead.
double TDmFireBird::CalculaValorTributos(std::string& Tipo, const std::string& CodProd) {
    return impostosnfce::CalculaValorTributos(MV_VENDA, Tipo, CodProd);
}
// The answer depends on the code alone, so no sale value is built and the closing record is not
// touched.
bool TDmFireBird::CstPermiteDesoneracao(const std::string& Cst) const {
    return impostosnfce::CstPermiteDesoneracao(Cst);
}
double TDmFireBird::CalculaValorFcpItem(classProduto::TProduto* Produto) {
    return impostosnfce::CalculaValorFcpItem(MV_VENDA, *Produto);
}
double TDmFireBird::CalculaTotalFcp() { return impostosnfce::CalculaTotalFcp(MV_VENDA); }
double TDmFireBird::CalculaMonofasicoItem(classProduto::TProduto* Produto, bool SomenteBase) {
    return impostosnfce::CalculaMonofasicoItem(MV_VENDA, *Produto, SomenteBase);
}
double TDmFireBird::CalculaTotalMonofasico(bool SomenteBase) {
    return impostosnfce::CalculaTotalMonofasico(MV_VENDA, SomenteBase);
}
std::string TDmFireBird::RetornaTextoSimplesNacional() const { return impostosnfce::RetornaTextoSimplesNacional(); }

// Collects the extra inputs in d and then calculates. Each input is set only when its source
// exists; otherwise the field keeps the default of TDesoneracao. Only the collecting is inside the
// try, so an error of the calculation itself reaches the caller without the message added here.
double TDmFireBird::CalculaIcmsDesonerado(classProduto::TProduto* Produto) {
    impostosnfce::TDesoneracao d;
    try {
        TEncerramento& e = EncerramentoAtual();
        TControlePDV* controle = ControlePDV();
        // The controller supplies the item's base only once the closing has a subtotal; with a
        // subtotal of 0 or no controller, BaseIcmsItem stays at its default.
        if (controle && e.SubTotal != 0) d.BaseIcmsItem = controle->calculaBaseCalculo(*Produto, false, 0);
        d.ModoArredondamento = DispositivoFiscal().getModoArredondamento();
        TFiliais& filial = TSessao::getInstancia().getFilialLogada();
        // The state's rate comes from the logged-in branch and the standard rate from the general
        // parameters; they are kept apart so that the calculation can tell which one it was given.
        if (filial.Estados) d.AliquotaEstado = filial.Estados->Aliqicms;
        if (TParacad* paracad = TParametrosBO::get().getParacad()) d.AliquotaPadrao = paracad->Icmspadrao;
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro ao realizar o cálculo de ICMS desonerado:\rMotivo: ") +
                              ex.what());
    }
    return impostosnfce::CalculaIcmsDesonerado(MV_VENDA, *Produto, d);
}

// Groups the products by message code, in order of first appearance. If products 10 and 12 carry
// code 5 with text X, and product 11 carries code 7 with text Y, the result is "10 e 12 -> X / 11
// -> Y". With no valid message the result is empty.
std::string TDmFireBird::MontaMensagensTributarias() {
    struct TLinha {
        std::string Produtos, CodMsg, Mensagem;
    };
    std::vector<TLinha> linhas;
    TColProdutos& lista = ColProdutos();
    // The movement date is read once, so the validity of each message is judged against the same
    // day.
    const plat::TDateTime data = consultas::DataMovimento();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // A null start or end date leaves that side open, and both limits are inclusive: a message
    // ending on the movement date still applies.
    q->SetSQL("SELECT DESCRICAO FROM TABMENS WHERE CODMENSAGEM = :PCODMENSAGEM "
              "AND (DATAINICIAL IS NULL OR DATAINICIAL <= :PDATA) AND (DATAFINAL IS NULL OR DATAFINAL >= :PDATA)");
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto* p = lista.GetItem(i);
        const std::string codigo = plat::Trim(p->MensagemTributaria);
        if (codigo.empty()) continue;
        // One query serves the whole loop, so it is closed before the next code is bound and
        // opened again.
        q->Close();
        q->ParamByName("PCODMENSAGEM").AsString(codigo);
        q->ParamByName("PDATA").AsDate(data);
        q->Open();
        // A code with no row valid on the date drops the product from the text; it does not raise
        // an error.
        if (q->Eof()) continue;
        auto it = std::find_if(linhas.begin(), linhas.end(), [&](const TLinha& l) { return l.CodMsg == codigo; });
        // A known code only gains another product, so its text stays as first read. A new code
        // starts a line with at most the first 100 chars of the description.
        if (it != linhas.end()) it->Produtos += " e " + p->CodProd;
        else linhas.push_back({p->CodProd, codigo, Texto(*q, "DESCRICAO").substr(0, 100)});
    }
    std::string texto;
    for (const TLinha& l : linhas) {
        if (!texto.empty()) texto += " / ";
        texto += l.Produtos + " -> " + l.Mensagem;
    }
    return texto;
}

// Builds the approximate-tax sentence from the federal, state and municipal amounts, followed by
// the source and the IBPT key. Amounts of 0.001 or less count as zero and are left out.
std::string TDmFireBird::MontaTextoTributosAproximados() {
    // The three amounts share one sale value, so they are taken from the same parameters and
    // closing.
    const impostosnfce::TVenda venda = MV_VENDA;
    const double federal = impostosnfce::CalculaValorTributos(venda, "F", "");
    const double estadual = impostosnfce::CalculaValorTributos(venda, "E", "");
    const double municipal = impostosnfce::CalculaValorTributos(venda, "M", "");
    std::string texto;
    if (federal > 0.001) texto = plat::FormatFloat("###,###,##0.00", federal) + " Federal";
    // The state and municipal parts bring their own separator and currency sign, and are appended
    // only after a federal part. The first currency sign is added in the return statement.
    if (estadual > 0.001 && !texto.empty()) texto += ", R$ " + plat::FormatFloat("###,###,##0.00", estadual) + " Estadual";
    if (municipal > 0.001 && !texto.empty())
        texto += " e R$ " + plat::FormatFloat("###,###,##0.00", municipal) + " Municipal";
    if (texto.empty()) return "";
    // The parameter record of the till's company may be absent; the label is then kept and the
    // source name left blank.
    const TParanf* paranf = TParametrosBO::get().getParanf(consultas::CodEmpresaPdv(Params()));
    return " Trib. aprox.: R$ " + texto + " Fonte: " + (paranf ? paranf->Fontetributoaprox : std::string()) + " " +
           BuscaChaveIBPT();
}

// Writes each item's ICMS to VENDPDV first and the coupon's total to ENCERRA afterwards. A failure
// among the items throws before ENCERRA is touched. Each stage adds its own message and the outer
// handler puts a general one in front.
void TDmFireBird::GravaValorIcmsCupom() {
    try {
        const impostosnfce::TVenda venda = MV_VENDA;
        const std::string empresa = consultas::CodEmpresaPdv(Params());
        TFuncoesMirvano& f = CriaFuncoesMirvano();
        // The keys are stored as zero-padded text, so the values must be padded the same way or
        // the UPDATE matches no row: till 7 is sought as "0007" and item 3 as "003".
        const std::string pdv = f.ZerosEsquerda(Params().Pdv, 4);
        const std::string cupom = DispositivoFiscal().getNumeroCupom();
        TColProdutos& lista = ColProdutos();
        try {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            // The statement is set once and only its parameters change from item to item; all five
            // are bound again on each pass.
            q->SetSQL("UPDATE VENDPDV SET VALORICMS = :VALORICMS WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV "
                      "AND CUPOM = :CUPOM AND ITEM = :PITEM");
            for (int i = 0; i < lista.Count(); ++i) {
                classProduto::TProduto* p = lista.GetItem(i);
                q->ParamByName("VALORICMS").AsFloat(impostosnfce::CalculaIcmsItem(venda, *p));
                q->ParamByName("PCODEMPRESA").AsString(empresa);
                q->ParamByName("PPDV").AsString(pdv);
                q->ParamByName("CUPOM").AsString(cupom);
                q->ParamByName("PITEM").AsString(f.ZerosEsquerda(plat::IntToStr(p->IdItem), 3));
                q->ExecSQL();
            }
        } catch (const std::exception& e) {
            throw plat::Exception(std::string("Ocorreu um erro durante a gravação do ICMS da Tabela Vendpdv:") + e.what());
        }
        try {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("UPDATE ENCERRA SET VALORICMS = :VALORICMS WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV "
                      "AND CUPOM = :CUPOM");
            // The total is asked of the calculation over the whole sale, not added up from the
            // rows written above.
            q->ParamByName("VALORICMS").AsFloat(impostosnfce::CalculaTotalIcms(venda));
            q->ParamByName("PCODEMPRESA").AsString(empresa);
            q->ParamByName("PPDV").AsString(pdv);
            q->ParamByName("CUPOM").AsString(cupom);
            q->ExecSQL();
        } catch (const std::exception& e) {
            throw plat::Exception(std::string("Ocorreu um erro durante a gravação do ICMS da Tabela Encerra:") + e.what());
        }
    } catch (const std::exception& e) {
        // This also covers what fails before the two stages, such as reading the coupon number;
        // there the general message is followed directly by the cause.
        throw plat::Exception(std::string("Ocorreu um erro ao finalizar a gravação do encerramento do cupom: \r") +
                              e.what());
    }
}

// ---- Checks ------------------------------------------------------------------------------------

namespace {
std::string ParaDivTexto(const char* chave) {
    return plat::Trim(TParaDiv::GetCampoString(TParametrosBO::get().getParaDiv(chave)));
}
// The list is searched as plain text, so "RS" is found in "SC,RS" whatever the separator. The
// check for an empty state is needed because an empty text would be found in every list.
bool Listado(const std::string& uf, const std::string& lista) {
    return !uf.empty() && lista.find(uf) != std::string::npos;
}
// The linked state record takes precedence; the branch's own field serves only when no record is
// linked.
std::string EstadoFilial() {
    TFiliais& filial = TSessao::getInstancia().getFilialLogada();
    return filial.Estados ? plat::Trim(filial.Estados->GetEstado()) : plat::Trim(filial.GetEstado());
}
// Keeps the last two characters, which drops the leading origin digit of a CST: "060" gives "60".
// A text shorter than two characters is returned whole.
std::string Digitos(const std::string& cst) {
    const std::string c = plat::Trim(cst);
    return c.size() >= 2 ? c.substr(c.size() - 2) : c;
}
// CstCsosn wins when filled; CodTribut00 is the fallback.
std::string CstDe(const classProduto::TProduto& p) { return plat::Trim(p.CstCsosn.empty() ? p.CodTribut00 : p.CstCsosn); }
} // namespace

// True lets the sale go on. With Produto given only that product is checked and the list is
// ignored; otherwise the whole list is checked, and with both null the answer is true. A tax
// regime of "1" is exempt before any lookup.
bool TDmFireBird::ValidaCodigoBeneficio(classProduto::TProduto* Produto, TColProdutos* Produtos) {
    if (plat::Trim(Params().RegimeTributario) == "1") return true;
    const std::string uf = EstadoFilial();
    // The state must be in both parameter lists for the check to run; missing from either one, or
    // having no state at all, lets everything pass.
    if (!Listado(uf, ParaDivTexto("BLOQUEIAVENDA_CBENEF")) || !Listado(uf, ParaDivTexto("UF_OBRIGA_CBENEF"))) return true;
    TFuncoesMirvano& f = CriaFuncoesMirvano();
    const bool semBeneficio90 = Listado(uf, ParaDivTexto("UF_INFO_SEM_CBENEF"));
    // The alert points to the screen where the codes are kept, which differs when UtilizaDavJava
    // is on.
    const std::string dica = Params().UtilizaDavJava
                                 ? "no cadastro do perfil de imposto, na aba \"Códigos de benefício\"."
                                 : std::string("no cadastro de produtos -> aba dados tributários -> ") +
                                       "dados principais -> códigos de benefícios.";
    // True when the product may be sold.
    auto passa = [&](const classProduto::TProduto& p) {
        f.GravaLog("Validando código benefício produto: " + p.CodProd);
        // Lookups go by the two final digits, while the alerts show the full code as registered.
        const std::string digitos = Digitos(CstDe(p));
        if (semBeneficio90 && digitos == "90") {
            f.GravaLog("Produto 090 envia sem benefício.");
            return true;
        }
        // A code is demanded only where a configuration exists for this state and CST and marks it
        // as mandatory.
        auto config = TCodigoBeneficioController::buscarConfiguracao(uf, digitos);
        if (!config || !config->Obrigatorio) return true;
        // A missing row and a row with a blank code are refused alike.
        auto codigo = TCodigoBeneficioController::buscar(uf, p.CodProd, digitos);
        return codigo && !plat::Trim(codigo->Codigobeneficio).empty();
    };
    const std::string inicio = "De acordo com a Nota Técnica 2019.001, para emissão do documento fiscal para o estado " +
                               uf + "\r";
    const std::string fim = "\r\rO conjunto de códigos de benefícios de cada produto poderá ser informado/alterado"
                            " manualmente \r" + dica;
    if (Produto) {
        if (passa(*Produto)) return true;
        f.GravaLog("Produto bloquado para venda, sem código de benefício");
        consultas::Alerta(inicio + " é obrigatório informar o código de benefício fiscal para o produto/CST.\r" +
                          "O produto deve ser corrigido:\r\rCódigo/CST:\r" + Produto->CodProd + "-" + CstDe(*Produto) +
                          fim);
        return false;
    }
    if (!Produtos) return true;
    std::string texto, pendente;
    for (int i = 0; i < Produtos->Count(); ++i) {
        const classProduto::TProduto* p = Produtos->GetItem(i);
        // The loop does not stop at the first refusal, so that one alert can name every product to
        // be corrected.
        if (passa(*p)) continue;
        f.GravaLog("Produto bloquado para venda, sem código de benefício, CST " + Digitos(CstDe(*p)));
        pendente += p->CodProd + "-" + CstDe(*p) + "; ";
        // Breaks the list into lines for the alert. An entry such as "7891000-060; " has 13 chars,
        // so six entries make 78 and stay on the line, and the seventh makes 91 and ends it.
        if (pendente.size() >= 90) {
            texto += pendente + "\r";
            pendente.clear();
        }
    }
    // Adds the last, unfinished line. If the text is still empty after this, no product was
    // refused.
    texto += pendente;
    if (texto.empty()) return true;
    consultas::Alerta(inicio + " é obrigatório informar o código de benefício fiscal para o(s) seguinte(s) produtos(s)/CST.\r" +
                      "O(s) produto(s) deve(m) ser corrigido(s):\r\r" + texto + fim);
    return false;
}

// Looks up the newest entry invoice, up to today, whose item carries a positive FCP-ST value for
// this product and grade. Since that condition is in the WHERE clause, a later invoice without
// FCP-ST does not hide an earlier one that has it.
bool TDmFireBird::UltimaEntradaComFcpSt(const std::string& CodProd, const std::string& CodGrade) {
    try {
        plat::db::Query q(TConexao::getInstancia().getConexao());
        q.SetSQL("SELECT FIRST 1 NFENTRI.QTDUNIDSAIDA, NFENTRI.VLRBASEICMS, NFENTRI.VALORFCPST FROM NFENTRC "
                 "INNER JOIN NFENTRI ON NFENTRI.CODEMPRESA = NFENTRC.CODEMPRESA AND NFENTRI.CODFORNEC = NFENTRC.CODFORNEC "
                 "AND NFENTRI.NUMERONF = NFENTRC.NUMERONF WHERE NFENTRC.CODEMPRESA = :PCODEMPRESA "
                 "AND NFENTRI.CODPROD = :PCODPROD AND NFENTRI.CODGRADE = :PCODGRADE AND NFENTRI.VALORFCPST > 0 "
                 "AND NFENTRC.DT_ENTRADA <= :PHOJE ORDER BY NFENTRC.DT_ENTRADA DESC");
        q.ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
        q.ParamByName("PCODPROD").AsString(CodProd);
        q.ParamByName("PCODGRADE").AsString(CodGrade);
        q.ParamByName("PHOJE").AsDate(plat::Date());
        q.Open();
        if (q.Eof()) return false;
        const double quantidade = Numero(q, "QTDUNIDSAIDA");
        // Both values are brought to one output unit: quantity 10, base 200 and FCP 4 give 20 and
        // 0.4, hence true. A quantity of 0 makes both 0, which avoids the division and yields
        // false.
        const double base = quantidade == 0 ? 0 : Numero(q, "VLRBASEICMS") / quantidade;
        const double fcp = quantidade == 0 ? 0 : Numero(q, "VALORFCPST") / quantidade;
        return base > 0 && fcp > 0;
    } catch (const std::exception&) {
        // The cause is not carried along, and VerificaAliquotaFcpProdutos in turn replaces this
        // message with its own.
        throw plat::Exception("Houve um erro ao pesquisar o FCP da última nota.");
    }
}

// Returns one line per product that came in with FCP-ST but has no FCP rate registered for the
// branch's state. An empty text means nothing is lacking, which is also the answer for a null
// list.
std::string TDmFireBird::VerificaAliquotaFcpProdutos(TColProdutos* Produtos) {
    if (!Produtos) return "";
    try {
        TEncerramento* e = DispositivoFiscal().Encerramento;
        // Without a closing or an operation type the code stays empty, and the profile query below
        // runs with that empty code.
        const std::string operacao = e && e->TipoOperacao ? e->TipoOperacao->CodOper : std::string();
        TFiliais& filial = TSessao::getInstancia().getFilialLogada();
        const std::string uf = EstadoFilial();
        plat::db::Connection& cn = TConexao::getInstancia().getConexao();
        std::string processados;
        std::vector<std::string> faltando;
        for (int i = 0; i < Produtos->Count(); ++i) {
            const classProduto::TProduto* p = Produtos->GetItem(i);
            if (!p || p->SubsTrib != "S") continue;
            if (processados.find(p->CodProd) != std::string::npos) continue;
            processados += p->CodProd + ",";
            // Only a product whose purchase carried FCP-ST needs a rate, so the others are skipped
            // before the two rate queries.
            if (!UltimaEntradaComFcpSt(p->CodProd, p->GetCodGrade())) continue;
            {
                plat::db::Query q(cn);
                q.SetSQL("SELECT COALESCE(ALIQUOTA, 0) AS ALIQUOTA FROM ALIQFCPPORUF WHERE CODPROD = :PCODPROD AND UF = :PUF");
                q.ParamByName("PCODPROD").AsString(p->CodProd);
                q.ParamByName("PUF").AsString(uf);
                q.Open();
                // A non-zero rate by product and state settles the matter; a missing row or a rate
                // of 0 leads on to the tax profile.
                if (!q.Eof() && Numero(q, "ALIQUOTA") != 0) continue;
            }
            {
                plat::db::Query q(cn);
                // The joins require one active profile to cover the state, the branch, the product
                // and the operation together; a profile lacking one of them yields no row.
                q.SetSQL("SELECT FIRST 1 COALESCE(UF.ALIQFCP, 0) AS ALIQFCP FROM PERFILIMPOSTO PRF "
                         "INNER JOIN PERFILIMPOSTO_TRIBUTACAO_UF UF ON UF.ID_PERFILIMPOSTO = PRF.ID AND UF.UF = :PUF "
                         "INNER JOIN PERFILIMPOSTO_FILIAL PFL ON PFL.ID_PERFILIMPOSTO = PRF.ID AND PFL.CODEMPRESA = :PCODEMPRESA "
                         "INNER JOIN PERFILIMPOSTO_ITENS PIF ON PIF.ID_PERFILIMPOSTO = PRF.ID AND PIF.CODPROD = :PCODPROD "
                         "INNER JOIN PERFILIMPOSTO_OPERACAO POP ON POP.ID_PERFILIMPOSTO = PRF.ID AND POP.CODOPER = :PCODOPER "
                         "WHERE PRF.ATIVO = 1");
                q.ParamByName("PUF").AsString(uf);
                q.ParamByName("PCODEMPRESA").AsString(filial.Codempresa);
                q.ParamByName("PCODPROD").AsString(p->CodProd);
                q.ParamByName("PCODOPER").AsString(operacao);
                q.Open();
                if (!q.Eof() && Numero(q, "ALIQFCP") != 0) continue;
            }
            faltando.push_back(p->CodProd + " - " + p->Descricao);
        }
        // The lines are sorted as text, so code "10" comes before code "9".
        std::sort(faltando.begin(), faltando.end());
        std::string texto;
        for (const std::string& l : faltando) texto += (texto.empty() ? "" : "\r\n") + l;
        return texto;
    } catch (const std::exception&) {
        throw plat::Exception("Houve um problema ao verificar se existe alíquota FCP nos produtos.");
    }
}

// True means the codes are accepted, also when the NFC-e is not in use. A given list takes
// precedence, and CodClasFis is looked at only when Produtos is null.
bool TDmFireBird::ValidaNcmProdutos(TColProdutos* Produtos, const std::string& CodClasFis) {
    if (!nfce::UsaNFCe(Params())) return true;
    TNcmController& ncm = TNcmController::get();
    if (Produtos) {
        // The generic list is shared, and its count decides the result below; an entry left from
        // earlier use would refuse a valid sale.
        ListaGenericaLimpa();
        for (int i = 0; i < Produtos->Count(); ++i) {
            const classProduto::TProduto* p = Produtos->GetItem(i);
            if (!ncm.validarNcm(p->CodigoNcm, false))
                ListaGenericaAdiciona(p->CodProd, "Código NCM " + p->CodigoNcm + " é inválido.", "",
                                      p->Descricao, "Verifique o cadastro do produto.");
        }
        // Every invalid product is shown at once, and the list is emptied again so that nothing
        // stays behind for its next user.
        if (ListaGenericaQuantidade() > 0) {
            ListaGenericaMostra();
            ListaGenericaLimpa();
            return false;
        }
        return true;
    }
    if (!CodClasFis.empty()) {
        // The argument is a classification code, not a product's: read its row directly.
        auto clas = LeClassificacaoFiscal(CodClasFis);
        const std::string codigo = clas ? clas->CodigoNCM : std::string();
        // A classification with no row is not refused here; only a row that exists with an invalid
        // NCM stops the sale.
        if (clas && !ncm.validarNcm(codigo, false)) {
            consultas::Alerta("Código NCM " + codigo + " é inválido.\rVerifique o cadastro do produto.");
            return false;
        }
    }
    return true;
}

#undef MV_VENDA
