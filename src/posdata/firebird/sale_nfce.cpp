// Sale routines the electronic notes need: the ICMS of the day's items against the reduction Z
// and of the current note, the ISS rate and header-discount spreading of the items, and the
// closing support (instalments, payments difference, freight, NFS-e data, reservations).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "dav/cheque.h"
#include "devices/controlepdv.h"
#include "devices/eletronicos/controlenfse.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/credito.h"
#include "pos-model/cupom/encerramento.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/decimais.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/nfce_comum.h"
#include "sync-host/general/aliquotaissatividade.h"
#include "sync-host/general/funcoesmirvano.h"

using consultas::Numero;
using consultas::Texto;

// ---- ICMS against the reduction Z --------------------------------------------------------------

namespace {

struct TLinhaAliquota {
    double Aliquota = 0, BaseRdz = 0, ValorRdz = 0, BasePdv = 0, ValorPdv = 0, Diferenca = 0, Percentual = 0,
           Ajuste = 0;
};
struct TItemTributado {
    std::string Pdv, Cupom, Item;
    double Aliquota = 0;
};

// The day and machine of the reduction, live coupons and items alike.
const char* const kFiltroDia =
    " FROM VENDPDV INNER JOIN ENCERRA ON ENCERRA.CODEMPRESA = VENDPDV.CODEMPRESA AND ENCERRA.PDV = VENDPDV.PDV "
    "AND ENCERRA.CUPOM = VENDPDV.CUPOM WHERE ENCERRA.DT_MOVIMENTO = :DTMOV AND ENCERRA.MAQUINA = :MAQUINA "
    "AND COALESCE(ENCERRA.CANCELADO, 'N') <> 'S' AND COALESCE(VENDPDV.CANCELADO, 'N') <> 'S' AND VENDPDV.ALIQICMS > 0";
const char* const kExisteNoDia =
    " AND COALESCE(VENDPDV.CANCELADO, 'N') <> 'S' AND EXISTS (SELECT 1 FROM ENCERRA WHERE ENCERRA.CODEMPRESA = "
    "VENDPDV.CODEMPRESA AND ENCERRA.PDV = VENDPDV.PDV AND ENCERRA.CUPOM = VENDPDV.CUPOM AND ENCERRA.DT_MOVIMENTO = "
    ":DTMOV AND ENCERRA.MAQUINA = :MAQUINA AND COALESCE(ENCERRA.CANCELADO, 'N') <> 'S')";

double LeAliquotaCodigo(const std::string& codigo) {
    if (codigo.size() < 4) return 0;
    const std::string u = codigo.substr(codigo.size() - 4);
    if (!plat::IsDigits(u)) return 0;
    return plat::StrToIntDef(u, 0) / 100.0;
}

} // namespace

void TDmFireBird::AjustaIcmsVendasReducaoZ(TDadosReducaoZ& Reducao) {
    const bool daruma = plat::UpperCase(plat::Trim(Params().Marca)) == "DARUMA";
    auto duasCasas = [&](double v) { return daruma ? ArredondaValor(2, v) : TruncaValor(2, v); };
    auto bindDia = [&](plat::db::Query& q) {
        q.ParamByName("DTMOV").AsDate(Reducao.DataMovimento);
        q.ParamByName("MAQUINA").AsString(Reducao.Maquina);
    };

    std::vector<TItemTributado> itens;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(std::string("SELECT VENDPDV.PDV, VENDPDV.CUPOM, VENDPDV.ITEM, VENDPDV.ALIQICMS") + kFiltroDia +
                  " ORDER BY VENDPDV.PDV, VENDPDV.CUPOM, VENDPDV.ITEM");
        bindDia(*q);
        q->Open();
        for (; !q->Eof(); q->Next())
            itens.push_back({Texto(*q, "PDV"), Texto(*q, "CUPOM"), Texto(*q, "ITEM"), Numero(*q, "ALIQICMS")});
    }

    std::vector<TLinhaAliquota> tabela;
    auto carrega = [&] {
        struct TSoma {
            double Aliquota, Base, Valor;
        };
        std::vector<TSoma> somas;
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(std::string("SELECT VENDPDV.ALIQICMS, SUM(VENDPDV.TOTALRATEADO) AS BASEICMS, "
                              "SUM(VENDPDV.VALORICMS) AS VALORICMS") + kFiltroDia + " GROUP BY 1");
        bindDia(*q);
        q->Open();
        for (; !q->Eof(); q->Next())
            somas.push_back({Numero(*q, "ALIQICMS"), Numero(*q, "BASEICMS"), Numero(*q, "VALORICMS")});
        if (somas.empty()) return;
        for (int i = 0; i < Reducao.Aliquotas.Count(); ++i) {
            const TAliquota* totalizador = Reducao.Aliquotas.GetItem(i);
            const double aliquota = LeAliquotaCodigo(totalizador->Codigo);
            auto linha = std::find_if(tabela.begin(), tabela.end(),
                                      [&](const TLinhaAliquota& l) { return l.Aliquota == aliquota; });
            if (linha == tabela.end()) linha = tabela.insert(tabela.end(), TLinhaAliquota{});
            linha->Aliquota = aliquota;
            linha->BaseRdz = totalizador->Valor;
            linha->ValorRdz = duasCasas(linha->BaseRdz * aliquota / 100);
            for (const TSoma& s : somas)
                if (s.Aliquota == aliquota) {
                    linha->BasePdv = s.Base;
                    linha->ValorPdv = s.Valor;
                }
        }
    };
    auto soma = [&](double valor, double aliquota, const TItemTributado* item) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        std::string sql = std::string("UPDATE VENDPDV SET VALORICMS = COALESCE(VALORICMS, 0) + :PAJUSTE "
                                      "WHERE ALIQICMS = :PALIQUOTA") + kExisteNoDia;
        if (item) sql += " AND VENDPDV.PDV = :PPDV AND VENDPDV.CUPOM = :PCUPOM AND VENDPDV.ITEM = :PITEM";
        q->SetSQL(sql);
        q->ParamByName("PAJUSTE").AsFloat(valor);
        q->ParamByName("PALIQUOTA").AsFloat(aliquota);
        bindDia(*q);
        if (item) {
            q->ParamByName("PPDV").AsString(item->Pdv);
            q->ParamByName("PCUPOM").AsString(item->Cupom);
            q->ParamByName("PITEM").AsString(item->Item);
        }
        q->ExecSQL();
    };

    carrega();
    bool alterou = false;
    for (TLinhaAliquota& l : tabela) {
        l.Diferenca = l.ValorRdz - l.ValorPdv;
        // A rate the reduction lists without base has nothing to spread in proportion.
        l.Percentual = l.BaseRdz == 0 ? 0 : l.Diferenca / l.BaseRdz;
        l.Ajuste = duasCasas(l.Percentual * l.ValorPdv);
        if (std::fabs(l.Ajuste) > 0) {
            soma(l.Ajuste, l.Aliquota, nullptr);
            alterou = true;
        }
    }
    carrega();
    for (TLinhaAliquota& l : tabela) {
        l.Diferenca = ArredondaDecimais(2, l.ValorRdz - l.ValorPdv);
        if (std::fabs(l.Diferenca) < 0.001) continue;
        const TItemTributado* ultimo = nullptr;
        for (const TItemTributado& i : itens) {
            if (i.Aliquota != l.Aliquota) continue;
            if (!ultimo || std::tie(i.Pdv, i.Cupom, i.Item) > std::tie(ultimo->Pdv, ultimo->Cupom, ultimo->Item))
                ultimo = &i;
        }
        if (!ultimo) continue;
        soma(l.Diferenca, l.Aliquota, ultimo);
        alterou = true;
    }
    if (!alterou || itens.empty()) return;
    // Every live coupon of the day and machine with a taxed item goes up again; one statement
    // whatever their number.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE ENCERRA SET SINCEXTERNO = 'N' WHERE DT_MOVIMENTO = :DTMOV AND MAQUINA = :MAQUINA "
              "AND COALESCE(CANCELADO, 'N') <> 'S' AND EXISTS (SELECT 1 FROM VENDPDV WHERE VENDPDV.CODEMPRESA = "
              "ENCERRA.CODEMPRESA AND VENDPDV.PDV = ENCERRA.PDV AND VENDPDV.CUPOM = ENCERRA.CUPOM "
              "AND COALESCE(VENDPDV.CANCELADO, 'N') <> 'S' AND VENDPDV.ALIQICMS > 0)");
    bindDia(*q);
    q->ExecSQL();
}

void TDmFireBird::RecalculaIcmsNotaPedido() {
    try {
        const TNotaAtual nota = NotaAtual();
        const std::string empresa = consultas::CodEmpresaPdv(Params());
        struct TLinha {
            std::string CodProd, CodGrade;
            int IdItem;
            double Valor;
        };
        std::vector<TLinha> linhas;
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("SELECT CODPROD, CODGRADE, ID_ITEM, ALIQICM, VLRBASEICMS FROM NFSAIDI WHERE CODEMPRESA = "
                      ":PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND TIPOPEDIDO = '56' AND CODPEDIDO = "
                      ":PCODPEDIDO");
            q->ParamByName("PCODEMPRESA").AsString(empresa);
            q->ParamByName("PNUMNF").AsString(nota.Numero);
            q->ParamByName("PSERIE").AsString(nota.Serie);
            q->ParamByName("PCODPEDIDO").AsString(nota.Documento);
            q->Open();
            for (; !q->Eof(); q->Next())
                linhas.push_back({Texto(*q, "CODPROD"), Texto(*q, "CODGRADE"), consultas::Inteiro(*q, "ID_ITEM"),
                                  ArredondaDecimais(2, Numero(*q, "ALIQICM") / 100 * Numero(*q, "VLRBASEICMS"))});
        }
        if (linhas.empty()) return;
        double total = 0;
        std::unique_ptr<plat::db::Query> u;
        CriaQuery(u);
        u->SetSQL("UPDATE NFSAIDI SET VLRICMS = :PVLRICMS WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
                  "AND SERIE = :PSERIE AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCODPEDIDO AND CODPROD = :PCODPROD "
                  "AND CODGRADE = :PCODGRADE AND ID_ITEM = :PID_ITEM");
        for (const TLinha& l : linhas) {
            u->ParamByName("PVLRICMS").AsFloat(l.Valor);
            u->ParamByName("PCODEMPRESA").AsString(empresa);
            u->ParamByName("PNUMNF").AsString(nota.Numero);
            u->ParamByName("PSERIE").AsString(nota.Serie);
            u->ParamByName("PCODPEDIDO").AsString(nota.Documento);
            u->ParamByName("PCODPROD").AsString(l.CodProd);
            u->ParamByName("PCODGRADE").AsString(l.CodGrade);
            u->ParamByName("PID_ITEM").AsInteger(l.IdItem);
            u->ExecSQL();
            total += l.Valor;
        }
        std::unique_ptr<plat::db::Query> c;
        CriaQuery(c);
        c->SetSQL("UPDATE NFSAIDC SET TOTALICM = :PTOTALICM WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF "
                  "AND SERIE = :PSERIE AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCODPEDIDO");
        c->ParamByName("PTOTALICM").AsFloat(total);
        c->ParamByName("PCODEMPRESA").AsString(empresa);
        c->ParamByName("PNUMNF").AsString(nota.Numero);
        c->ParamByName("PSERIE").AsString(nota.Serie);
        c->ParamByName("PCODPEDIDO").AsString(nota.Documento);
        c->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro durante a atualização do valor de ICMS:") + e.what());
    }
}

// ---- Item tax and discount routines ----------------------------------------------------------------

double TDmFireBird::RetornaAliquotaIss(classProduto::TProduto* Produto, double Aliquota) {
    const std::string empresa = consultas::CodEmpresaPdv(Params());
    const bool permite = RetornaCampo("PERMITEPRODBASEISSQN", "PARANF", "1 = 1", "") == "S";
    TEncerramento* e = DispositivoFiscal().Encerramento;
    const TTipoOperacao* op = e ? e->TipoOperacao.get() : nullptr;
    bool comoServico = false;
    if (op && op->TpOperacao == "4" && permite && Produto->TipoProd != "S") {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 CODIGOATIVIDADE FROM SERVICO_CODATIVIDADE WHERE CODPROD = :PCODPROD "
                  "AND CODIGOATIVIDADE IS NOT NULL AND CODIGOATIVIDADE <> ''");
        q->ParamByName("PCODPROD").AsString(Produto->CodProd);
        q->Open();
        comoServico = !q->Eof();
    }
    if ((Produto->TipoProd == "S" || comoServico) && !(op && op->IsencaoIss == "S")) {
        double aliquota = RetornaAliquotaIssAtividade(*CnMirvano, Produto->CodProd, empresa);
        if (!(aliquota > 0)) aliquota = Aliquota;
        if (!(aliquota > 0)) aliquota = Params().IssPadrao;
        return aliquota;
    }
    return 0;
}

double TDmFireBird::PercentualRateioItem(classProduto::TProduto* Produto) {
    try {
        TColProdutos& lista = ColProdutos();
        double bruto = 0;
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto* p = lista.GetItem(i);
            if (!p->Cancelado) bruto += p->Quantidade * p->PrecoUnit - p->DescontoVlr + p->AcrescimoVlr;
        }
        return bruto > 0 ? Produto->GetTotalItem() / bruto * 100 : 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao retornar o percentual de rateio:\rMotivo: ") + e.what());
    }
}

void TDmFireBird::RateiaDescontoCabecalho() {
    try {
        TEncerramento& e = EncerramentoAtual();
        if (e.IndicadorDescAcresc != "D") return;
        TColProdutos& lista = ColProdutos();
        const double D = e.VlrDescAcresc;
        double S = 0;
        const bool nfce = nfce::UsaNFCe(Params()), nfse = nfce::UsaNFSe(Params());
        // The last live line closes the spread when the list's last line is cancelled.
        int ultimoVivo = -1;
        for (int i = 0; i < lista.Count(); ++i)
            if (!lista.GetItem(i)->Cancelado) ultimoVivo = i;
        for (int i = 0; i < lista.Count(); ++i) {
            classProduto::TProduto* p = lista.GetItem(i);
            if (p->Cancelado) continue;
            double parcela = ArredondaDecimais(2, PercentualRateioItem(p) * D / 100);
            S += parcela;
            const bool fechamento = p->IdItem == lista.Count() || i == ultimoVivo || ((nfce || nfse) && S - D > 0.001);
            if (fechamento) {
                if (D > S) parcela += D - S;
                else if (S > D) {
                    parcela -= S - D;
                    if (nfce && S - D > 0.001) S = D;
                }
                if (parcela < 0) parcela = 0;
            }
            p->DescRateado = parcela;
        }
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro ao ratear o desconto do cabeçalho nos itens:\rMotivo: ") +
                              ex.what());
    }
}

bool TDmFireBird::IncideMpDoBem(const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT INCIDEMPDOBEM FROM PRODUTODETALHE WHERE CODPROD = :PCODPROD");
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->Open();
    return !q->Eof() && consultas::Inteiro(*q, "INCIDEMPDOBEM") == 1;
}

// ---- Closing support ---------------------------------------------------------------------------------

void TDmFireBird::GravaParcelasPedido() {
    TEncerramento& e = EncerramentoAtual();
    if (!e.Receber || !e.Receber->GravaParcelas || Params().AgruparVendas != "N") return;
    const std::string empresa = consultas::CodEmpresaPdv(Params());
    const std::string documento = ControlePDV() ? ControlePDV()->getNumeroDocumento() : std::string();
    try {
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("DELETE FROM PARCPEDC WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCodPedido");
            q->ParamByName("PCodEmpresa").AsString(empresa);
            q->ParamByName("PCodPedido").AsString(documento);
            q->ExecSQL();
        }
        const TColParcelas* parcelas = e.Receber->Parcelas.get();
        const int n = parcelas ? parcelas->Count() : 0;
        std::string colunas = "CodEmpresa, TipoPedido, CodPedido", valores = ":PCodEmpresa, :PTipoPedido, :PCodPedido";
        // The table numbers its pairs with two digits.
        auto nn = [](int k) { return k < 10 ? "0" + plat::IntToStr(k) : plat::IntToStr(k); };
        for (int k = 1; k <= n; ++k) {
            colunas += ", VlrParc" + nn(k) + ", VencParc" + nn(k);
            valores += ", :PVlrParc" + nn(k) + ", :PVencParc" + nn(k);
        }
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO ParcPedC (" + colunas + ") VALUES (" + valores + ")");
        q->ParamByName("PCodEmpresa").AsString(empresa);
        q->ParamByName("PTipoPedido").AsString("56");
        q->ParamByName("PCodPedido").AsString(documento);
        for (int k = 1; k <= n; ++k) {
            const TParc* parc = parcelas->GetItem(k - 1);
            q->ParamByName("PVlrParc" + nn(k)).AsFloat(parc->ValorParc);
            q->ParamByName("PVencParc" + nn(k)).AsDate(plat::StrToDate(parc->Vencimento));
        }
        q->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a Gravação da Tabela ParcPedC:") + ex.what());
    }
}

void TDmFireBird::AjustaDiferencaPagamentos(double Diferenca) {
    TEncerramento& e = EncerramentoAtual();
    const double d = Diferenca;
    if (e.VlrDinheiro > 0) {
        if (e.VlrTroco > 0) e.VlrTroco -= d;
        else e.VlrDinheiro += d;
    } else if (e.VlrCheque > 0) {
        e.VlrCheque += d;
        if (e.Cheques && e.Cheques->Count() > 0) e.Cheques->GetItem(0)->Valor += d;
    } else if (e.VlrReceber > 0) {
        e.VlrReceber += d;
        if (e.Receber) {
            e.Receber->ValorTotal += d;
            if (e.Receber->Parcelas && e.Receber->Parcelas->Count() > 0) e.Receber->Parcelas->GetItem(0)->ValorParc += d;
        }
    } else if (e.VlrConvenio > 0) {
        e.VlrConvenio += d;
        if (e.Convenios && e.Convenios->Count() > 0) e.Convenios->GetItem(0)->ValorConvenio += d;
    } else if (e.VlrCartao > 0) {
        e.VlrCartao += d;
        if (e.Cartoes && e.Cartoes->Count() > 0) e.Cartoes->GetItem(0)->Valor += d;
    } else if (e.VlrCredito > 0) {
        e.VlrCredito += d;
        if (e.Creditos && e.Creditos->Count() > 0) e.Creditos->GetItem(0)->ValorUsado += d;
    } else if (e.VlrTicket > 0) {
        e.VlrTicket += d;
    }
}

double TDmFireBird::RetornaPercentualRateio(classProduto::TProduto* Produto) {
    try {
        TColProdutos& lista = ColProdutos();
        double soma = 0;
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto* p = lista.GetItem(i);
            if (!p->Cancelado) soma += p->Quantidade * p->PrecoUnit - p->DescontoVlr + p->AcrescimoVlr;
        }
        return soma > 0.001 ? Produto->GetTotalItem() * 100 / soma : 0;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao retornar o percentual de rateio:\rMotivo: ") + e.what());
    }
}

void TDmFireBird::RateiaFreteItens() {
    TEncerramento& e = EncerramentoAtual();
    if (!e.RateiaFrete || !e.Pedido || !(e.Pedido->Frete > 0.001)) return;
    try {
        const double F = e.Pedido->Frete;
        TColProdutos& lista = ColProdutos();
        double R = 0, S = 0;
        classProduto::TProduto* ultimo = nullptr;
        for (int i = 0; i < lista.Count(); ++i) {
            classProduto::TProduto* p = lista.GetItem(i);
            if (p->Cancelado) continue;
            const double bruto = RetornaPercentualRateio(p) * F / 100;
            R += bruto;
            p->FreteRateado = ArredondaDecimais(2, bruto);
            S += p->FreteRateado;
            ultimo = p;
        }
        if (!ultimo) return;
        if (std::fabs(R - S) > 0.001 && R - S + ultimo->FreteRateado > 0.001) {
            ultimo->FreteRateado += R - S;
            S = R;
            if (ultimo->FreteRateado < -0.001) ultimo->FreteRateado = 0;
        }
        if (R - S > 0.001) {
            for (int i = 0; i < lista.Count(); ++i) {
                classProduto::TProduto* p = lista.GetItem(i);
                if (p->Cancelado || !(p->FreteRateado + R - S > 0.001)) continue;
                p->FreteRateado += R - S;
                break;
            }
        }
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro ao ratear o frete nos itens:\rMotivo: ") + ex.what());
    }
}

void TDmFireBird::GravaComplementoNFSe() {
    try {
        TEncerramento& e = EncerramentoAtual();
        const TNotaAtual nota = NotaAtual();
        const ClassCliente::TCliente* c = e.Cliente.get();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE OR INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, NOME, ENDERECO, BAIRRO, CODCIDADE, "
                  "ESTADO, FONE, CEP, CGCCPF, INSCEST, NUMERONFE, COMPLEMENTONFE, CODPAIS, PESSOA_FJ, EMAIL, CLIENTEAVULSO) "
                  "VALUES (:CODEMPRESA, :NUMNF, :SERIE, :CODPEDIDO, :NOME, :ENDERECO, :BAIRRO, :CODCIDADE, :ESTADO, :FONE, "
                  ":CEP, :CGCCPF, :INSCEST, :NUMERONFE, :COMPLEMENTONFE, :CODPAIS, :PESSOA_FJ, :EMAIL, 'N') "
                  "MATCHING (CODEMPRESA, NUMNF, SERIE)");
        auto texto = [&](const char* nome, const std::string& valor) { q->ParamByName(nome).AsString(valor); };
        texto("CODEMPRESA", consultas::CodEmpresaPdv(Params()));
        texto("NUMNF", nota.Numero);
        texto("SERIE", nota.Serie);
        texto("CODPEDIDO", nota.Documento);
        texto("NOME", c ? c->Nome : "");
        texto("ENDERECO", c ? c->Endereco : "");
        texto("BAIRRO", c ? c->Bairro : "");
        texto("CODCIDADE", c ? c->CodCidade : "");
        texto("ESTADO", c ? c->Estado : "");
        texto("FONE", c ? c->Fone : "");
        texto("CEP", c ? c->Cep : "");
        texto("CGCCPF", c ? c->CGCCPF : "");
        texto("INSCEST", c ? c->InscEst : "");
        texto("NUMERONFE", c ? c->Numero : "");
        texto("COMPLEMENTONFE", c ? c->Complemento : "");
        texto("CODPAIS", c ? c->CodPais : "");
        texto("PESSOA_FJ", c ? c->Pessoa_FJ : "");
        texto("EMAIL", c ? c->Email : "");
        q->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação dos dados da NFS-e(ComplNf).\rMotivo: ") +
                              ex.what());
    }
}

void TDmFireBird::LiberaReservasLote(const std::string& CodEmpresa, const std::string& TipoMov,
                                    const std::string& Documento) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("DELETE FROM LOTEMOVBAIXA WHERE CODEMPRESA = :PCODEMPRESA AND TIPOMOV = :PTIPOMOV "
                  "AND DOCUMENTO = :PDOCUMENTO AND QUANTRESERVADA > 0");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPOMOV").AsString(TipoMov);
        q->ParamByName("PDOCUMENTO").AsString(Documento);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao tentar liberar as reservas de lote:\r\n") + e.what());
    }
}

std::unique_ptr<TColSerial> TDmFireBird::BuscaSeriesReservadas(const std::string& CodEmpresa,
                                                               const std::string& TipoMov,
                                                               const std::string& Documento,
                                                               const std::string& CodProd) {
    try {
        auto lista = std::make_unique<TColSerial>();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT NUMSERIE FROM CONTSER WHERE CODEMPRESA = :PCODEMPRESA AND TIPOMOV = :PTIPOMOV "
                  "AND DOCUMENTO = :PDOCUMENTO AND CODPROD = :PCODPROD");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPOMOV").AsString(TipoMov);
        q->ParamByName("PDOCUMENTO").AsString(Documento);
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            auto s = std::make_unique<TSerial>();
            s->SetNumero(Texto(*q, "NUMSERIE"));
            lista->adicionar(std::move(s));
        }
        return lista;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar as séries para cancelar a baixa de estoque:\r\n") + e.what());
    }
}

void TDmFireBird::LiberaReservasSerie(const std::string& CodEmpresa, const std::string& TipoReserva,
                                     const std::string& DocReserva, const std::string& CodProd) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE CONTSER SET TIPODOCRESERVA = NULL, DOCTORESERVA = NULL, ID_ITEM_RESERVA = 0 "
                  "WHERE CODEMPRESA = :PCODEMPRESA AND TIPODOCRESERVA = :PTIPO AND DOCTORESERVA = :PDOC "
                  "AND CODPROD = :PCODPROD");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PTIPO").AsString(TipoReserva);
        q->ParamByName("PDOC").AsString(DocReserva);
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao tentar liberar as reservas de série:\r\n") + e.what());
    }
}
