#include "fiscal-docs/danfe/controlenfsecompleto.h"

#include <exception>

#include "devices/registrodispositivos.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"

void TControleNFSeCompleto::configuraRelatorio(TLayoutNFCe& l) {
    l.SetVariavel("MARGEM_ESQ", "");
    l.SetVariavel("MARGEM_DIR", "");
    l.SetVariavel("MARGEM_SUP", "");
    TParamsEcf* p = ParamsEcf();
    if (!p) return;
    if (!p->ImpressoraNFSe.empty()) l.impressora = p->ImpressoraNFSe;
    auto q = [](const std::string& v) { return plat::QuotedStr(plat::Trim(v).empty() ? "0" : plat::Trim(v)); };
    l.SetVariavel("MARGEM_ESQ", q(p->MargemEsquerda));
    l.SetVariavel("MARGEM_DIR", q(p->MargemDireita));
    l.SetVariavel("MARGEM_SUP", q(p->MargemSuperior));
}

int TControleNFSeCompleto::larguraPagina() {
    TParamsEcf* p = ParamsEcf();
    return p && p->TamanhoPaginaCupom > 75 ? p->TamanhoPaginaCupom : 75;
}

bool TControleNFSeCompleto::imprimeComprovanteTEF(const std::string& texto, int copias) {
    TdmDANFE& dm = TdmDANFE::Instancia();
    plat::RowSet& t = dm.cdsTef;
    if (t.IsEmpty()) t.Append();
    else {
        t.First();
        t.Edit();
    }
    t.FieldByName("Comprovante").AsString(texto);
    t.Post();
    TLayoutNFCe& l = dm.ComprovanteTEF;
    configuraRelatorio(l);
    TParamsEcf* p = ParamsEcf();
    l.SetVariavel("LARGURA_PAG", "75");
    if (p) l.SetVariavel("LARGURA_PAG", plat::IntToStr(p->TamanhoPaginaTEF));
    bool ok = false;
    for (int i = 0; i < (copias > 0 ? copias : 1); ++i) {
        l.Prepara();
        l.mostraDialogo = false;
        ok = l.Imprime();
    }
    return ok;
}

int TControleNFSeCompleto::imprimeTexto(TListaTextos linhas, bool recibo) {
    TdmDANFE& dm = TdmDANFE::Instancia();
    TParamsEcf* p = ParamsEcf();
    if (p && !p->ImpressoraNFSe.empty()) dm.ComprovanteTEF.impressora = p->ImpressoraNFSe;
    for (int i = 0; p && i < p->EspacoEntreLin; ++i) linhas.push_back(" ");
    std::string texto;
    for (const std::string& l : linhas) texto += plat::PadRight(l.substr(0, 50), 50) + "\r\n";
    int copias = 0;
    if (recibo && p && p->NumeroViasRecibo > 0) copias = p->NumeroViasRecibo;
    else if (p) copias = p->NumeroVias < 0 ? 0 : p->NumeroVias;
    return imprimeComprovanteTEF(texto, copias) ? 1 : 0;
}

bool TControleNFSeCompleto::carregaFormasPagto(const std::string& empresa, const std::string& tipo,
                                               const std::string& pedido) {
    try {
        plat::RowSet& f = TdmDANFE::Instancia().cdsFormasPagto;
        f.EmptyDataSet();
        if (!getConexao()) return true;
        double soma[7] = {};
        plat::db::Query q(*getConexao());
        q.SetSQL("SELECT COALESCE(VLRDINHEIRO, 0) AS D, COALESCE(VLRRECEBER, 0) AS R, COALESCE(VLRCHEQUE, 0) AS C, "
                 "COALESCE(VLRCHPREDATADO, 0) AS P, COALESCE(VLRBANCO, 0) AS B, 0 AS DEB, 0 AS CRE FROM ENCEFAT "
                 "WHERE CODEMPRESA = :E AND TIPOPEDIDO = :T AND CODPEDIDO = :P "
                 "UNION ALL SELECT 0, 0, 0, 0, 0, IIF(K.CARTAODEBITO = 'S', V.VALOR, 0), "
                 "IIF(K.CARTAODEBITO = 'S', 0, V.VALOR) FROM CONVENCEFAT V JOIN CARTCON K ON K.CODIGO = V.CONVENIO "
                 "WHERE V.CODEMPRESA = :E2 AND V.TIPOPEDIDO = :T2 AND V.CODPEDIDO = :P2");
        q.ParamByName("E").AsString(empresa);
        q.ParamByName("T").AsString(tipo);
        q.ParamByName("P").AsString(pedido);
        q.ParamByName("E2").AsString(empresa);
        q.ParamByName("T2").AsString(tipo);
        q.ParamByName("P2").AsString(pedido);
        const char* campos[] = {"D", "R", "C", "P", "B", "DEB", "CRE"};
        for (q.Open(); !q.Eof(); q.Next())
            for (int i = 0; i < 7; ++i) soma[i] += q.FieldByName(campos[i]).AsFloat();
        const char* nomes[] = {"Dinheiro", "Receber", "Cheque", "Cheque", "Depósito", "Cartao de Debito", "Cartao de Credito"};
        for (int i = 0; i < 7; ++i) {
            if (soma[i] == 0) continue;
            f.Append();
            f.FieldByName("FormaPagamento").AsString(nomes[i]);
            f.FieldByName("ValorPago").AsString(plat::FormatFloat("########0.00", soma[i]));
            f.Post();
        }
        return true;
    } catch (const std::exception& e) {
        TLogECF::getInstancia().Erro("TControleNFSe", std::string("Erro ao incluir as formas de pagamento no DANFSE: ") + e.what());
        return false;
    }
}

void RegistraControleNFSeCompleto() {
    RegistraClasseDispositivo("TControleNFSe", [](const TArgumentosDispositivo& a) -> std::unique_ptr<TJixImp> {
        auto d = std::make_unique<TControleNFSeCompleto>();
        if (a.conexao) d->setConexao(a.conexao);
        return d;
    });
}
