// Card transactions of a coupon (ENCCARTAO): the row a settled TEF payment leaves, its
// cancellation, the COO printed for it, and the readers that rebuild the card payments of a
// coupon, a document or a CF-e for the reversal of a cancelled sale and the reprint of receipts.
#include <memory>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// Card rows are inserted as live, marked when cancelled and stamped with a COO; none is deleted. A
// row is addressed by company, Identificacao and either till plus coupon or document. The readers
// build a select, bind the parameters it contains and pass the open query to Cartoes, where
// TLeitor decides which optional fields are filled. BuscaCartoesCupom and BuscaCartoesVenda then
// try PorDocumento if no card was found. Multi-line texts are stored through Linhas and read back
// through ParaLinhas, so the two must agree on the line break.
std::string Linhas(const std::vector<std::string>& linhas) {
    std::string r;
    for (const auto& l : linhas) r += l + "\r\n";
    return r;
}

// Splits at LF and drops every CR, so CRLF and LF texts read alike. A last line without a break is
// kept, a final break adds no empty line, and blank lines in between survive: "A\r\n\r\nB\r\n"
// gives three lines. The result is never null; an empty text gives an empty vector.
std::unique_ptr<std::vector<std::string>> ParaLinhas(const std::string& texto) {
    auto r = std::make_unique<std::vector<std::string>>();
    std::string linha;
    for (char c : texto) {
        if (c == '\r') continue;
        if (c == '\n') {
            r->push_back(linha);
            linha.clear();
        } else {
            linha += c;
        }
    }
    if (!linha.empty()) r->push_back(linha);
    return r;
}

// A receipt that does not exist is stored as NULL, while one that exists without lines is bound as
// an empty text, so the two cases stay apart.
void LigaVia(plat::db::Query& q, const char* nome, const std::unique_ptr<std::vector<std::string>>& via) {
    if (via) q.ParamByName(nome).AsBlobText(Linhas(*via));
    else q.ParamByName(nome).Clear();
}

// "DC" and a document designate the document instead of a coupon.
bool Documento(const std::string& cupom, std::string& documento) {
    // Only the prefix is tested: "DC123" gives document 123, and a DC further inside the text does
    // not count. On false documento is left as it was, so callers start with an empty one.
    if (cupom.rfind("DC", 0) != 0) return false;
    documento = cupom.substr(2);
    return true;
}

// SoPdv has an effect only together with PorSat; in the other readings the till is already part of
// the filter.
struct TOpcoesLeitura {
    bool PorDocumento = false, PorSat = false, SoPdv = false;
};

// The options decide which parameters the text contains, so a change here has to be matched in the
// readers that bind them: BuscaCartoesCupom and ListaCartoesCupom bind by the same options,
// BuscaCartoesVenda asks FindParam.
std::string SqlLeitura(const TOpcoesLeitura& o) {
    std::string sql =
        "Select EncCartao.Codempresa, EncCartao.Pdv, EncCartao.Cupom, Trim(EncCartao.Identificacao) As Identificacao, "
        "EncCartao.Convenio, EncCartao.Valor, EncCartao.NomeRede, EncCartao.Documento, EncCartao.Data, EncCartao.Hora, "
        "EncCartao.Dados, EncCartao.CodDocto, EncCartao.COO, EncCartao.LIQUIDACAO, EncCartao.DOCTOAUTORIZACAO, "
        "EncCartao.VIACLIENTE, EncCartao.VIALOJISTA From EncCartao";
    // A CF-e number is not a coupon number of EncCartao, so CfeSatC translates it. NumCupomInterno
    // 01000000123 yields Pdv 0001 from its first two characters and Cupom 000000123 from the next
    // nine. A reading by document does not need the join.
    if (o.PorSat && !o.PorDocumento)
        sql += " Inner Join CfeSatC On CfeSatC.NumeroSerie = :pnumeroserie And CfeSatC.NumCupomSat = :pnumcupomsat "
               "And '00' || Substring(CfeSatC.NumCupomInterno From 1 For 2) = EncCartao.Pdv And "
               "Substring(CfeSatC.NumCupomInterno From 3 For 9) = EncCartao.Cupom";
    sql += " Where EncCartao.CodEmpresa = :PCodEmpresa And EncCartao.Cancelado <> 'S'";
    if (!o.PorSat) {
        if (o.PorDocumento) sql += " And EncCartao.Documento = :PDocumento And EncCartao.Pdv = :PPdv";
        else sql += " And EncCartao.Pdv = :PPdv And EncCartao.Cupom = :PCupom";
    } else if (o.SoPdv) {
        sql += " And EncCartao.Pdv = :PPDV";
    } else if (o.PorDocumento) {
        sql += " And EncCartao.Documento = :PDocumento And EncCartao.Pdv = :PPdv";
    }
    // The order of the rows becomes the order of the returned list, highest COO first, so code
    // that picks a card by its position depends on it.
    return sql + " Order By EncCartao.COO Desc";
}

// Unlike the document filter of SqlLeitura this one does not ask for the till, so it also finds a
// document recorded under another Pdv.
const char* const kSqlPorDocumento =
    "Select EncCartao.Codempresa, EncCartao.Pdv, EncCartao.Cupom, Trim(EncCartao.Identificacao) As Identificacao, "
    "EncCartao.Convenio, EncCartao.Valor, EncCartao.NomeRede, EncCartao.Documento, EncCartao.Data, EncCartao.Hora, "
    "EncCartao.Dados, EncCartao.CodDocto, EncCartao.COO, EncCartao.LIQUIDACAO, EncCartao.DOCTOAUTORIZACAO, "
    "EncCartao.VIACLIENTE, EncCartao.VIALOJISTA From EncCartao Where EncCartao.Documento = :PDocumento And "
    "EncCartao.CodEmpresa = :PCodEmpresa And EncCartao.Cancelado <> 'S' Order By EncCartao.COO Desc";

// Decides what Cartoes fills: Cupom leaves out the two receipts, Lista leaves out Liquidacao and
// DoctoAutorizacao, and Venda takes everything, the Dados lines included, but skips an unknown
// administrator without an alert.
enum class TLeitor { Cupom, Lista, Venda };

} // namespace

// The first match wins, so the order of the tests is the precedence: the Tef code counts only when
// none of the switches above it is on. Cartoes puts the answer into its alert, where an unmatched
// configuration shows as an empty name.
std::string TDmFireBird::RetornaRedeTefConfigurada() const {
    if (params_.UsaGerencDial) return "RedeCard / VisaNet / American Express";
    if (params_.UsaGerencDisc) return "TecBan";
    if (params_.HiperTef) return "HiperCard";
    if (params_.UsaCartaoNovartis) return "Novartis";
    if (params_.UsaApiCappta) return "Cappta";
    if (params_.Tef == 1) return "Auttar";
    if (params_.Tef == 2) return "Stone";
    return "";
}

// With NFC-e in use the Pdv column carries the series instead of the till, filled to four digits:
// series "1" is kept as "0001". Code that writes and reads these rows has to follow the same rule
// to meet on the same key.
std::string TDmFireBird::PdvCartao() const {
    const bool eletronico = params_.UsaNFCe;
    return paf::Zeros(plat::Trim(eletronico ? params_.SerieNFCe : params_.Pdv), 4);
}

// The card is dereferenced at once, so it must not be null; it is only read here. Nothing is
// committed in this method, and a failed insert reaches the caller.
void TDmFireBird::GravaTransacaoCartao(TCartao* Cartao, const std::string& Cupom, bool Liquidacao) {
    TCartao& c = *Cartao;
    TLogECF& log = TLogECF::getInstancia();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Insert Into EncCartao (CodEmpresa, Pdv, Cupom, Identificacao, Convenio, Valor, NomeRede, Documento, "
              "Data, Hora, Dados, CodDocto, CodAutorizacao, DoctoAutorizacao, NumeroSequencialUnico, ViaCliente, "
              "ViaLojista, ViaResumida, Cancelado, Pendente, Liquidacao) Values (:PCODEMPRESA, :PPDV, :PCUPOM, "
              ":PIDENTIFICACAO, :PCONVENIO, :PVALOR, :PNOMEREDE, :PDOCUMENTO, :PDATA, :PHORA, :PDADOS, :PCODDOCTO, "
              ":CODAUTORIZACAO, :DOCTOAUTORIZACAO, :NUMEROSEQUENCIALUNICO, :VIACLIENTE, :VIALOJISTA, :VIARESUMIDA, "
              ":PCANCELADO, :PENDENTE, :LIQUIDACAO)");
    q->ParamByName("PCODEMPRESA").AsString(plat::Trim(vendas::Empresa(params_)));
    q->ParamByName("PPDV").AsString(plat::Trim(PdvCartao()));
    q->ParamByName("PCUPOM").AsString(plat::Trim(Cupom));
    q->ParamByName("PIDENTIFICACAO").AsString(plat::Trim(c.Identificacao));
    q->ParamByName("PCONVENIO").AsString(plat::Trim(c.Codigo));
    q->ParamByName("PVALOR").AsFloat(c.ValorTotal);
    q->ParamByName("PNOMEREDE").AsString(plat::Trim(c.NomeRede));
    log.Debug(std::string("TDmFireBird"), "PDocumento: " + c.Documento);
    q->ParamByName("PDOCUMENTO").AsString(plat::Trim(c.Documento));
    plat::TDateTime data;
    // A date that does not convert is stored as NULL instead of stopping the insert, so the row of
    // a settled payment is still written.
    if (plat::TryStrToDate(c.Data, data)) q->ParamByName("PDATA").AsDate(data);
    else q->ParamByName("PDATA").Clear();
    q->ParamByName("PHORA").AsString(c.Hora);
    q->ParamByName("PDADOS").AsBlobText(Linhas(c.Dados));
    log.Debug(std::string("TDmFireBird"), "PCodDocto: " + c.CodDocto);
    q->ParamByName("PCODDOCTO").AsString(plat::Trim(c.CodDocto));
    log.Debug(std::string("TDmFireBird"), "CODAUTORIZACAO: " + c.Autorizacao);
    q->ParamByName("CODAUTORIZACAO").AsString(plat::Trim(c.Autorizacao));
    log.Debug(std::string("TDmFireBird"), "DOCTOAUTORIZACAO: " + c.DoctoAutorizacao);
    q->ParamByName("DOCTOAUTORIZACAO").AsString(plat::Trim(c.DoctoAutorizacao));
    log.Debug(std::string("TDmFireBird"), "NUMEROSEQUENCIALUNICO: " + c.Nsu);
    q->ParamByName("NUMEROSEQUENCIALUNICO").AsString(plat::Trim(c.Nsu));
    LigaVia(*q, "VIACLIENTE", c.ViaCliente);
    LigaVia(*q, "VIALOJISTA", c.ViaLojista);
    LigaVia(*q, "VIARESUMIDA", c.ViaResumida);
    // The explicit 'N' matters: the readers filter with Cancelado <> 'S', and in SQL a NULL fails
    // that test, which would hide the row from them.
    q->ParamByName("PCANCELADO").AsString("N");
    // Only with UsaApiCappta does a row start as pending; CancelaTransacaoCartao sets the mark
    // back to 0.
    q->ParamByName("PENDENTE").AsInteger(params_.UsaApiCappta ? 1 : 0);
    q->ParamByName("LIQUIDACAO").AsInteger(Liquidacao ? 1 : 0);
    try {
        // The query is released on both ways out, and the exception is passed on unchanged after
        // that.
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

// Marks the row as cancelled, which takes it out of the readers' selects. When no row matches, the
// update changes nothing and raises nothing, so the caller is not told.
void TDmFireBird::CancelaTransacaoCartao(const std::string& Cupom, const std::string& Identificacao,
                                         const std::string& Pdv) {
    std::string documento;
    const bool porDocumento = Documento(Cupom, documento);
    std::string pdv = Pdv;
    // The whole && chain is the condition. Without a till from the caller, the plain Pdv is used
    // unless UsaApiCappta is on or Tef is 1 or 2; in those cases PdvCartao decides, which may give
    // the NFC-e series.
    if (pdv.empty()) pdv = !params_.UsaApiCappta && params_.Tef != 1 && params_.Tef != 2 ? params_.Pdv : PdvCartao();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    std::string sql = "Update EncCartao Set Cancelado = 'S', PENDENTE = 0 Where CodEmpresa = :PCodEmpresa And "
                      "Identificacao = :PIdentificacao";
    // A document is searched without till or coupon, so the two forms have different parameters
    // and the binding below has to follow the same test.
    sql += porDocumento ? " And Documento = :PDocumento" : " And Pdv = :PPdv And Cupom = :PCupom";
    q->SetSQL(sql);
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PIdentificacao").AsString(plat::Trim(Identificacao));
    if (porDocumento) {
        q->ParamByName("PDocumento").AsString(documento);
    } else {
        q->ParamByName("PPdv").AsString(paf::Zeros(pdv, 4));
        std::string cupom = Cupom;
        // The hook is optional and is tested before it is called. When it is set and SAT is in
        // use, its answer replaces the number passed in; otherwise that number is bound as it
        // came.
        if (params_.UsaSatCfe && CupomInternoCfe) cupom = CupomInternoCfe(Cupom);
        q->ParamByName("PCupom").AsString(cupom);
    }
    try {
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

void TDmFireBird::GravaCooTransacaoCartao(TCartao* Cartao) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Update EncCartao Set COO = :PCOO Where CodEmpresa = :PCodEmpresa And Pdv = :PPdv And Cupom = :PCupom "
              "And Identificacao = :PIdentificacao");
    // The counter is read from the device at the moment of the call, so a document issued in
    // between would give the row another number. It is written with six digits: 42 becomes 000042.
    q->ParamByName("PCOO").AsString(paf::Funcoes().IntToStrZero(paf::Dispositivo().getContadorCOO(), 6));
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PPdv").AsString(paf::Zeros(params_.Pdv, 4));
    // Without the hook the coupon is bound empty, and rows that carry a coupon number are left
    // alone.
    q->ParamByName("PCupom").AsString(CupomTransacaoTef ? CupomTransacaoTef() : std::string());
    q->ParamByName("PIdentificacao").AsString(Cartao->Identificacao);
    try {
        q->ExecSQL();
    } catch (...) {
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}

namespace {

// The rows of an open reading as cards; an administrator that no longer resolves is left out,
// with the alert where the reader shows it.
void Cartoes(TDmFireBird& dm, const TParamsEcf& params, plat::db::Query& q, TColCartoes& lista, TLeitor leitor) {
    // Expects the query already open and leaves its release to the caller. Cards are appended, so
    // whatever the list holds stays.
    for (; !q.Eof(); q.Next()) {
        const std::string convenio = consultas::Texto(q, "Convenio");
        // The card object comes from the administrator lookup, and the values of the row are then
        // written over it. UtilizaDavJava, loaded from ParamEcf, selects which lookup is used.
        std::unique_ptr<TCartao> c =
            params.UtilizaDavJava ? dm.BuscaConvenios(convenio, "", "") : dm.BuscaBandeira(convenio);
        if (!c) {
            if (leitor != TLeitor::Venda)
                consultas::Alerta("Não foi possível localizar a administradora de cartão de \r\ncódigo \"" + convenio +
                                  "\" para  a bandeira \"" + dm.RetornaRedeTefConfigurada() + "\".");
            continue;
        }
        c->NomeRede = consultas::Texto(q, "NomeRede");
        c->Documento = consultas::Texto(q, "Documento");
        c->Hora = consultas::Texto(q, "Hora");
        // Answers the NULL that GravaTransacaoCartao writes for a date it could not convert: the
        // card gets an empty text.
        c->Data = consultas::Nulo(q, "Data") ? std::string() : plat::DateToStr(q.FieldByName("Data").AsDateTime());
        c->Identificacao = plat::Trim(consultas::Texto(q, "Identificacao"));
        c->ValorTotal = consultas::Numero(q, "Valor");
        c->CodDocto = consultas::Texto(q, "CodDocto");
        c->SetCupom(consultas::Texto(q, "Cupom"));
        c->SetCoo(consultas::Texto(q, "COO"));
        // With Lista these two fields keep what the administrator lookup left in them.
        if (leitor != TLeitor::Lista) {
            c->Liquidacao = consultas::Inteiro(q, "LIQUIDACAO") == 1;
            c->DoctoAutorizacao = consultas::Texto(q, "DOCTOAUTORIZACAO");
        }
        if (leitor != TLeitor::Cupom) {
            // Where they are read, both receipts become non-null pointers, since ParaLinhas always
            // returns a vector; a row without a receipt is recognised by its empty vector, not by
            // null.
            c->ViaCliente = ParaLinhas(consultas::Texto(q, "VIACLIENTE"));
            c->ViaLojista = ParaLinhas(consultas::Texto(q, "VIALOJISTA"));
        }
        if (leitor == TLeitor::Venda) c->Dados = *ParaLinhas(consultas::Texto(q, "Dados"));
        // The list takes the raw pointer; c gives up ownership here and must not be used
        // afterwards.
        lista.Add(c.release());
    }
}

// The fallback read by document runs only with a document: an empty one matched every card row
// without a document, and a cancellation could reverse another sale's card.
void PorDocumento(TDmFireBird& dm, const TParamsEcf& params, const std::string& documento, TColCartoes& lista,
                  TLeitor leitor) {
    // A list that already has a card is left as it is, so the second reading cannot add the same
    // card twice.
    if (lista.Count() > 0 || plat::Trim(documento).empty()) return;
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(kSqlPorDocumento);
    q->ParamByName("PDocumento").AsString(documento);
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params));
    q->Open();
    Cartoes(dm, params, *q, lista, leitor);
    TDmFireBird::LiberaQuery(q);
}

} // namespace

// Reads the live cards of a coupon, or of a document when the text starts with DC or PorDocumento
// is true: "DC55" and "55" with PorDocumento both search document 55. The answer is a list that
// may be empty, never null.
std::unique_ptr<TColCartoes> TDmFireBird::BuscaCartoesCupom(const std::string& Cupom, bool PorPdv,
                                                            const std::string& SerieNFCe, bool PorDocumento) {
    std::string documento;
    if (!Documento(Cupom, documento) && PorDocumento) documento = Cupom;
    TOpcoesLeitura o;
    o.PorDocumento = !documento.empty();
    o.PorSat = params_.UsaSatCfe;
    o.SoPdv = PorPdv;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(SqlLeitura(o));
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    if (o.PorDocumento || !o.PorSat) {
        std::string pdv = params_.Pdv;
        // The Pdv column holds a series under NFC-e. The one passed in wins over the configured
        // one and goes through converteSerie before it is filled to four digits.
        if (params_.UsaNFCe)
            pdv = SerieNFCe.empty() ? params_.SerieNFCe : TFuncoes::converteSerie(SerieNFCe, false, false);
        q->ParamByName("PPdv").AsString(paf::Zeros(pdv, 4));
        if (o.PorDocumento) q->ParamByName("PDocumento").AsString(documento);
        else q->ParamByName("PCupom").AsString(Cupom);
    } else {
        // Here Cupom is the CF-e number; together with the serial number of the SAT it feeds the
        // join on CfeSatC. The till exists in the text only when PorPdv asked for it, so it is
        // bound under the same test.
        q->ParamByName("pnumeroserie").AsString(params_.NUMEROSERIE);
        q->ParamByName("pnumcupomsat").AsString(Cupom);
        if (PorPdv) q->ParamByName("PPDV").AsString(paf::Zeros(params_.Pdv, 4));
    }
    q->Open();
    auto lista = std::make_unique<TColCartoes>();
    Cartoes(*this, params_, *q, *lista, TLeitor::Cupom);
    // The first query is given back before the fallback creates its own. The leading :: in the
    // call below is needed because the parameter PorDocumento hides the function of that name.
    LiberaQuery(q);
    ::PorDocumento(*this, params_, documento, *lista, TLeitor::Cupom);
    return lista;
}

// Does not look at UsaSatCfe, so Cupom must be the number as stored in EncCartao, or DC and a
// document. There is no second reading: no match gives an empty list.
std::unique_ptr<TColCartoes> TDmFireBird::ListaCartoesCupom(const std::string& Cupom) {
    std::string documento;
    TOpcoesLeitura o;
    o.PorDocumento = Documento(Cupom, documento);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(SqlLeitura(o));
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PPdv").AsString(PdvCartao());
    if (o.PorDocumento) q->ParamByName("PDocumento").AsString(documento);
    else q->ParamByName("PCupom").AsString(Cupom);
    q->Open();
    auto lista = std::make_unique<TColCartoes>();
    Cartoes(*this, params_, *q, *lista, TLeitor::Lista);
    LiberaQuery(q);
    return lista;
}

std::unique_ptr<TColCartoes> TDmFireBird::BuscaCartoesUltimoCupom() {
    // The rows of the newest coupon paid by card, its live sale rows only.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The inner select picks a single coupon by the latest date and hour among all tills of the
    // company, since no Pdv is bound, and the outer one brings its cards: a sale paid with two
    // cards gives two rows. Coalesce makes a NULL in Cancelado or Liquidacao count as live.
    q->SetSQL("Select EncCartao.Codempresa, EncCartao.Pdv, EncCartao.Cupom, Trim(EncCartao.Identificacao) As "
              "Identificacao, EncCartao.Convenio, EncCartao.Valor, EncCartao.NomeRede, EncCartao.Documento, "
              "EncCartao.Data, EncCartao.Hora, EncCartao.Dados, EncCartao.CodDocto, EncCartao.COO, EncCartao.LIQUIDACAO, "
              "EncCartao.DOCTOAUTORIZACAO, EncCartao.VIACLIENTE, EncCartao.VIALOJISTA From EncCartao Inner Join (Select "
              "First 1 U.CodEmpresa, U.Pdv, U.Cupom From EncCartao U Where U.CodEmpresa = :PCodEmpresa And "
              "Coalesce(U.Cancelado, 'N') <> 'S' And Coalesce(U.Liquidacao, 0) = 0 Order By U.Data Desc, U.Hora Desc) "
              "Ultimo On Ultimo.CodEmpresa = EncCartao.CodEmpresa And Ultimo.Pdv = EncCartao.Pdv And Ultimo.Cupom = "
              "EncCartao.Cupom Where Coalesce(EncCartao.Cancelado, 'N') <> 'S' And Coalesce(EncCartao.Liquidacao, 0) = 0");
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->Open();
    auto lista = std::make_unique<TColCartoes>();
    Cartoes(*this, params_, *q, *lista, TLeitor::Venda);
    LiberaQuery(q);
    return lista;
}

// Which key is searched depends on the arguments that are filled: NumeroCupomSat turns on the CF-e
// join, and Documento turns on the document filter.
std::unique_ptr<TColCartoes> TDmFireBird::BuscaCartoesVenda(const std::string& Cupom, const std::string& Pdv,
                                                            const std::string& NumeroCupomSat,
                                                            const std::string& Documento) {
    TOpcoesLeitura o;
    o.PorDocumento = !Documento.empty();
    o.PorSat = !NumeroCupomSat.empty();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(SqlLeitura(o));
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    const std::string pdvConfigurado = paf::Zeros(params_.UsaNFCe ? params_.SerieNFCe : params_.Pdv, 4);
    // In this case Pdv carries the serial number of the SAT, not a till, which is why it is bound
    // unpadded.
    if (!NumeroCupomSat.empty() && !Pdv.empty()) {
        // A document leaves the join out of the select, and its two parameters with it, so they
        // are looked for before they are bound.
        if (q->FindParam("PNUMEROSERIE")) {
            q->ParamByName("PNUMEROSERIE").AsString(Pdv);
            q->ParamByName("PNUMCUPOMSAT").AsString(NumeroCupomSat);
        }
    } else if (!Pdv.empty()) {
        if (q->FindParam("PPDV")) q->ParamByName("PPDV").AsString(paf::Zeros(Pdv, 4));
        if (q->FindParam("PCUPOM")) q->ParamByName("PCUPOM").AsString(Cupom);
    } else if (!Cupom.empty()) {
        if (q->FindParam("PPDV")) q->ParamByName("PPDV").AsString(pdvConfigurado);
        if (q->FindParam("PCUPOM")) q->ParamByName("PCUPOM").AsString(Cupom);
    } else {
        if (q->FindParam("PPDV")) q->ParamByName("PPDV").AsString(pdvConfigurado);
        if (q->FindParam("PDOCUMENTO")) q->ParamByName("PDOCUMENTO").AsString(Documento);
    }
    // Whatever the branch above left unset is bound as empty text, so no parameter goes to the
    // database as NULL. A CF-e number without Pdv, for example, leaves both parameters of the join
    // to be filled here.
    for (const char* p : {"PPDV", "PCUPOM", "PDOCUMENTO", "PNUMEROSERIE", "PNUMCUPOMSAT"})
        if (q->FindParam(p) && q->ParamByName(p).IsNull()) q->ParamByName(p).AsString("");
    q->Open();
    auto lista = std::make_unique<TColCartoes>();
    Cartoes(*this, params_, *q, *lista, TLeitor::Venda);
    LiberaQuery(q);
    ::PorDocumento(*this, params_, Documento, *lista, TLeitor::Venda);
    return lista;
}
