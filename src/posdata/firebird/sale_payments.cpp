// Card, wallet and digital payments at the till: card brand and kind names, card transactions
// left pending by an interrupted TEF exchange, the TEF portal's address, a convention card's
// owner and acquirer, a wallet's description, and the bank movements of the digital payments of
// the current document with their cancellation.
#include <cmath>
#include <memory>
#include <string>

#include "dav/creditodav.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "pos-records/finance/carteiradigital.h"
#include "pos-records/finance/contas.h"
#include "pos-records/finance/moviban.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "posdata/firebird/storedproc.h"
#include "records/financeiro.h"

// Turns a brand code into its printed name. The code is compared as a number, and text that is not
// a number becomes 99, which has no case and so ends as "OUTROS", the same answer an empty code
// gets.
std::string TDmFireBird::RetornaBandeiraCartao(const std::string& CodBandeira) {
    if (CodBandeira.empty()) return "OUTROS";
    switch (plat::StrToIntDef(CodBandeira, 99)) {
    case 1: return "VISA";
    case 2: return "MASTERCARD";
    case 3: return "AMERICAN EXPRESS";
    case 4: return "SOROCRED";
    case 5: return "DINERS CLUB";
    case 6: return "ELO";
    case 7: return "HIPERCARD";
    case 8: return "AURA";
    case 9: return "CABAL";
    default: return "OUTROS";
    }
}

// Kinds 0 to 5 have a name; a negative number or one above 5 gives "-", so the caller gets a
// printable text for any value.
std::string TDmFireBird::RetornaTipoCartao(int Tipo) {
    switch (Tipo) {
    case 0: return "CARTÃO DE DÉBITO";
    case 1: return "CARTÃO DE CRÉDITO";
    case 2: return "VALE ALIMENTAÇÃO";
    case 3: return "VALE REFEIÇÃO";
    case 4: return "VALE PRESENTA";
    case 5: return "VALE COMBUSTÍVEL";
    default: return "-";
    }
}

// Sets or clears the pending mark on the card rows that match all four keys: company, till, coupon
// and identification. Keys that match no row change nothing and raise no error. The 1 written here
// is what the other pending-card methods select on.
void TDmFireBird::MarcaCartaoPendente(bool Pendente, const std::string& CodEmpresa, const std::string& Pdv,
                                      const std::string& Cupom, const std::string& Identificacao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE ENCCARTAO SET PENDENTE = :PPendente WHERE CODEMPRESA = :PCodEmpresa AND PDV = :PPdv AND "
                  "CUPOM = :PCupom AND IDENTIFICACAO = :PIdentificacao");
        q->ParamByName("PPendente").AsInteger(Pendente ? 1 : 0);
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PPdv").AsString(Pdv);
        q->ParamByName("PCupom").AsString(Cupom);
        q->ParamByName("PIdentificacao").AsString(Identificacao);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The failure is raised again with a text meant for the operator, the database's reason
        // last. Unlike the pending-card queries below, this method lets the caller know that the
        // mark was not saved.
        throw plat::Exception(std::string("Atenção: Não foi possível atualizar os registros do TEF.\rFavor entrar em "
                                          "contato com o suporte técnico.\rMotivo: ") + e.what());
    }
}

// Counts the pending rows of the whole table, with no filter by company or till, the same
// condition BuscaCartoesPendentes uses. A database error answers false, so false means either that
// nothing is pending or that the table could not be read.
bool TDmFireBird::ExistemCartoesPendentes() {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT COUNT(1) AS TOTAL FROM ENCCARTAO WHERE PENDENTE = 1");
        q->Open();
        return consultas::Inteiro(*q, "TOTAL") > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Loads the pending rows into objects that the returned list owns. The list is created before the
// try block, so the result is never null; if reading fails halfway, the rows already added are
// still returned.
std::unique_ptr<TColPendenciaEncCartao> TDmFireBird::BuscaCartoesPendentes() {
    auto lista = std::make_unique<TColPendenciaEncCartao>();
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT PDV, HORA, VALOR, DATA, CUPOM, DOCUMENTO, CODEMPRESA, NUMEROSEQUENCIALUNICO, IDENTIFICACAO "
                  "FROM ENCCARTAO WHERE PENDENTE = 1");
        q->Open();
        for (; !q->Eof(); q->Next()) {
            auto p = std::make_unique<TPendenciaEncCartao>();
            p->Pdv = consultas::Texto(*q, "PDV");
            p->Hora = consultas::Texto(*q, "HORA");
            p->Valor = consultas::Numero(*q, "VALOR");
            // A null date is skipped and Data keeps the value the object was created with.
            if (!consultas::Nulo(*q, "DATA")) p->Data = q->FieldByName("DATA").AsDateTime();
            p->Cupom = consultas::Texto(*q, "CUPOM");
            p->Documento = consultas::Texto(*q, "DOCUMENTO");
            // The register number comes from this till's parameters and not from the row, so every
            // entry of one call carries the same NumeroCaixa, even where Pdv differs.
            p->NumeroCaixa = plat::IntToStr(params_.CapptaPdv);
            p->CodEmpresa = consultas::Texto(*q, "CODEMPRESA");
            p->NumeroSequencialUnico = consultas::Texto(*q, "NUMEROSEQUENCIALUNICO");
            p->Identificacao = consultas::Texto(*q, "IDENTIFICACAO");
            lista->Add(std::move(p));
        }
    } catch (const std::exception&) {
        // An unreadable table lists nothing.
    }
    return lista;
}

bool TDmFireBird::ExcluiCartoesPendentes() {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("DELETE FROM ENCCARTAO WHERE PENDENTE = 1");
        q->ExecSQL();
    } catch (const std::exception&) {
    }
    return false;
}

// Starts from the built-in default and replaces it when PARADIV has a row under this key. A
// missing row therefore leaves the default in place, while a database error goes to the caller.
std::string TDmFireBird::BuscaEnderecoPortalTef() {
    std::string endereco = EnderecoPortalTefPadrao;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CAMPOSTRING FROM PARADIV WHERE ID_DESCRICAO = :DESCRICAO");
    q->ParamByName("DESCRICAO").AsString("ENDERECOPORTALCAPPTA");
    q->Open();
    if (!q->Eof()) endereco = consultas::Texto(*q, "CAMPOSTRING");
    return endereco;
}

// Fills Dados from the convention card, the customer it is tied to and its acquirer. The acquirer
// is an outer join, so a card without one is still found; the customer is an inner join, so a card
// without a customer row is not.
void TDmFireBird::BuscaDadosConvenioCartao(const std::string& CodCartao, TDadosConvenioCartao& Dados) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CARTCON.NOME NOMECARTCON, CLIENTE.NOME NOMECLIENTE, CARTCON.IDOPERADORA, "
              "OPERADORASADQUIRENTES.DESCRICAO NOMEOPERADORA FROM CARTCON INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = "
              "CARTCON.CODCLIENTE LEFT JOIN OPERADORASADQUIRENTES ON OPERADORASADQUIRENTES.ID = CARTCON.IDOPERADORA "
              "WHERE CARTCON.CODIGO = :PCODIGO");
    q->ParamByName("PCODIGO").AsString(CodCartao);
    q->Open();
    // An unknown card leaves Dados exactly as it was passed in. A caller that reuses the structure
    // has to clear it first, or it will read the previous card's names.
    if (q->Eof()) return;
    Dados.IdOperadora = consultas::Inteiro(*q, "IDOPERADORA");
    Dados.NomeCartCon = consultas::Texto(*q, "NOMECARTCON");
    Dados.NomeOperadora = consultas::Texto(*q, "NOMEOPERADORA");
    Dados.NomeCliente = consultas::Texto(*q, "NOMECLIENTE");
}

// An unknown id gives an empty string, which the caller cannot tell from a wallet stored with a
// blank description.
std::string TDmFireBird::BuscaDescricaoCarteiraDigital(int IdConfig) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT DESCRICAOCARTEIRA FROM CONFIGCARTEIRADIGITAL WHERE ID = :ID");
    q->ParamByName("ID").AsInteger(IdConfig);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "DESCRICAOCARTEIRA");
}

// Takes the next order number from the stored procedure. The number is copied out before Close,
// since the field belongs to the open result. GravaMovimentoBancarioPagamentoDigital calls this
// once for each movement it writes.
int TDmFireBird::ProximoNumOrd() {
    auto proc = CriaStoredProc("PGERANUMORD");
    proc->ExecProc();
    const int numero = proc->FieldByName("NUM").AsInteger();
    proc->Close();
    return numero;
}

std::string TDmFireBird::DocumentoPagamentoDigital() { return recebiveis::NotaDispositivo(params_).Documento; }

// Builds the key that ties bank movements to the current document: "56", then the series, then the
// document number. When the till issues NFS-e and not NFC-e, the till number stands in place of
// the series, read from the control object or, if there is none, from the ini value.
// ExcluiMovimentoBancarioDocumento searches by this same key, so both must keep one format.
std::string TDmFireBird::OrigemPagamentoDigital() {
    const recebiveis::TNota nota = recebiveis::NotaDispositivo(params_);
    if (params_.UsaNFSe && !recebiveis::UsaNFCe(params_)) {
        TControlePDV* c = ControlePDV();
        return "56" + (c ? c->getNumeroPdv() : recebiveis::PdvIni(params_)) + nota.Documento;
    }
    return "56" + nota.Serie + nota.Documento;
}

// Finds the card coupon behind a SAT receipt by cutting up its internal number: two characters of
// till, then nine of coupon. An internal number 01000123456 is matched to PDV 0001 and CUPOM
// 000123456. Just receipts from the SAT serial number set in PARASAT and not cancelled count, a
// null CANCELADO being read as not cancelled. No match gives an empty string.
std::string TDmFireBird::BuscaCupomCartaoSat(const std::string& CupomSat) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT DISTINCT ENCCARTAO.CUPOM FROM CFESATC INNER JOIN PARASAT ON PARASAT.CODEMPRESA = "
              "CFESATC.CODEMPRESA INNER JOIN ENCCARTAO ON ENCCARTAO.CODEMPRESA = CFESATC.CODEMPRESA AND ENCCARTAO.PDV = "
              "'00' || SUBSTRING(CFESATC.NUMCUPOMINTERNO FROM 1 FOR 2) AND ENCCARTAO.CUPOM = "
              "SUBSTRING(CFESATC.NUMCUPOMINTERNO FROM 3 FOR 9) WHERE CFESATC.CODEMPRESA = :PCodEmpresa AND "
              "CFESATC.NUMCUPOMSAT = :PCUPOM AND CFESATC.NUMEROSERIE = PARASAT.NUMEROSERIE AND "
              "COALESCE(CFESATC.CANCELADO, 'N') <> 'S'");
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PCUPOM").AsString(CupomSat);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CUPOM");
}

void TDmFireBird::GravaPagamentosDigitais() {
    TEncerramento& encerramento = EncerramentoCaixa();
    if (encerramento.PagamentosDigitais.empty()) return;
    TPagamentoDigitalDAO dao(*CnMirvano);
    const std::string documento = DocumentoPagamentoDigital();
    // Bank movements are written just when the operation type exists and its IntBan is "2"; with
    // any other setting the payments are saved without them.
    const bool integraBanco = encerramento.TipoOperacao && encerramento.TipoOperacao->IntBan == "2";
    for (const auto& objeto : encerramento.PagamentosDigitais) {
        // The closing holds its payments through a base type, so each is cast, and an object of
        // another class is passed over.
        auto* pagamento = dynamic_cast<TPagamentoDigital*>(objeto.get());
        if (!pagamento) continue;
        // The type and document are set before both uses: they are the key
        // CancelaPagamentosDigitais searches by, and the bank movement builds its document number
        // from them.
        pagamento->TipoPedido = "56";
        pagamento->CodPedido = documento;
        dao.inserir(*pagamento);
        if (integraBanco) GravaMovimentoBancarioPagamentoDigital(pagamento);
    }
}

// Writes a credit for the payment and, where the wallet charges a fee, a debit for that fee. The
// wallet's configuration gives bank, agency and account. A null payment, an unknown wallet or an
// unknown account returns false before anything is written.
bool TDmFireBird::GravaMovimentoBancarioPagamentoDigital(TPagamentoDigital* Pagamento) {
    if (!Pagamento) return false;
    plat::db::Connection& conexao = *CnMirvano;
    TConfigcarteiradigitalDAO carteiras(conexao);
    auto carteira = carteiras.buscar(" ID = :PID", {{"PID", plat::Variant(Pagamento->IdConfigCarteiraDigital)}});
    if (!carteira) return false;
    TContasDao contas(conexao);
    auto conta = contas.buscar(carteira->Banco, carteira->Agencia, carteira->Conta);
    if (!conta) return false;

    const bool nfse = params_.UsaNFSe && !recebiveis::UsaNFCe(params_);
    const std::string documento = paf::Zeros(Pagamento->CodPedido, 8);
    const std::string parteDocumento = std::string(nfse ? "(NFSe " : "(NFCe ") + documento + ")";
    const plat::TDateTime dataMovimento = consultas::DataMovimento();
    const plat::TDateTime agora = plat::Now();
    // The movement is filed under the account's own company, or under "ZZ" when the account has
    // none or a blank one. The till's company is kept apart in CodEmpresaOrigem.
    const std::string empresaConta =
        conta->GetFiliais() && !plat::Trim(conta->GetFiliais()->Codempresa).empty() ? conta->GetFiliais()->Codempresa
                                                                                    : std::string("ZZ");
    // Shared builder for the credit and the debit: the arguments are what differs between the two,
    // the rest is captured by reference. It has to be called within this method, while the
    // captured wallet and dates are alive.
    auto movimento = [&](const std::string& dc, const std::string& tipoLanc, double valor, const std::string& historico,
                         const std::string& cc) {
        TMoviban m;
        m.SetCodempresa(empresaConta);
        m.SetCodbanco(carteira->Banco);
        m.SetCodagen(carteira->Agencia);
        m.SetConta(carteira->Conta);
        m.SetDatamov(dataMovimento);
        m.SetNumord(paf::Zeros(plat::IntToStr(ProximoNumOrd()), 12));
        m.SetTipolanc(tipoLanc);
        m.SetNumdoc(Pagamento->TipoPedido + documento);
        m.SetDc(dc);
        m.SetValormov(valor);
        m.SetConciliado("N");
        m.SetLancavulso("S");
        m.SetCodmoeda("01");
        m.SetCtcontab(0);
        m.SetCc(cc);
        m.SetIdPagamentoDigital(Pagamento->Id);
        m.SetHistorico(historico);
        m.SetNumdocorig(OrigemPagamentoDigital());
        // Joins the day of the movement date to the present time of day, as the whole part of the
        // value is the day and the fraction the time. A movement date of 45000 at a clock of
        // 45001.25 gives 45000.25, which is 06:00 on the movement's day.
        m.SetDatahora(plat::TDateTime(std::floor(dataMovimento.value) + (agora.value - std::floor(agora.value))));
        m.SetCodEmpresaOrigem(consultas::CodEmpresaPdv(params_));
        return TMovibanDao(conexao).inserir(m);
    };
    bool ok = movimento("C", params_.TIPOLANCBANCARIO, Pagamento->Valor,
                        "Pagamento Digital " + carteira->DescricaoCarteira + " " + parteDocumento, "");
    // The fee follows only a credit that was written, and needs both a fee type above 0 and a rate
    // above 0.001, so a zero rate makes no empty debit.
    if (ok && carteira->TipoTaxaDescontoPix > 0 && carteira->TaxaDescontoPix > 0.001) {
        // Type 1 is a percentage of the payment: 200.00 at a rate of 1.5 gives a debit of 3.00.
        // Any other positive type takes the rate as the amount itself, so 1.5 is charged as 1.50
        // whatever the payment.
        const double taxa = carteira->TipoTaxaDescontoPix == 1 ? Pagamento->Valor * carteira->TaxaDescontoPix / 100
                                                               : carteira->TaxaDescontoPix;
        ok = movimento("D", carteira->TipoLancamentoTaxaPix, taxa,
                       "Desconto da taxa de Pagamento Digital " + carteira->DescricaoCarteira + " " + parteDocumento,
                       carteira->ContaCaixaTaxaPix);
    }
    return ok;
}

// Removes the current document's digital payments when Exclui is true; otherwise the rows stay and
// their status becomes 4. The type "56" and the document are the values GravaPagamentosDigitais
// stored. A failure is shown to the operator and not raised, so the caller carries on without
// learning of it.
void TDmFireBird::CancelaPagamentosDigitais(bool Exclui) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(std::string(Exclui ? "DELETE FROM PAGAMENTODIGITAL" : "UPDATE PAGAMENTODIGITAL SET STATUS = 4") +
                  " WHERE CODEMPRESA = :PCodEmpresa AND TIPOPEDIDO = '56' AND CODPEDIDO = :PCodPedido");
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCodPedido").AsString(DocumentoPagamentoDigital());
        q->ExecSQL();
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Ocorreu um erro durante o cancelamento do pagamento digital.\rMotivo: ") + e.what() +
                          "\rEntre em contato com o suporte!",
                      tmAlerta, btOk);
    }
}

void TDmFireBird::ExcluiMovimentoBancarioDocumento() {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Both company columns are searched because a movement may be filed under the account's
        // company or "ZZ", in which case the till's company is found just in CODEMPRESAORIGEM. The
        // origin key then narrows this to the current document, fee debits included.
        q->SetSQL("DELETE FROM MOVIBAN WHERE (CODEMPRESA = :PCodEmpresa OR CODEMPRESAORIGEM = :PCodEmpresa2) AND "
                  "NUMDOCORIG = :PNumDocOrig");
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCodEmpresa2").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PNumDocOrig").AsString(OrigemPagamentoDigital());
        q->ExecSQL();
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Ocorreu um erro durante a exclusão do movimento bancário.\rMovtivo: ") + e.what() +
                          "\rEntre em contato com o suporte!",
                      tmAlerta, btOk);
    }
}
