// Liquidation of receivables at the till: the customer's open documents (from the server base when
// the till works against it), the settling of the chosen document, and the closing of the
// liquidation with its payments and the settlement records (ENCELIQ, LIQRECEBER*). The writes run
// inside the front end's transaction.
#include <cmath>
#include <memory>

#include "core/usuariobo.h"
#include "dav/cheque.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "statutory/liquidacao.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/recebiveis_comum.h"

using namespace recebiveis;

// ---- Settlement records ----------------------------------------------------------------------

void TDmFireBird::GravaEnceliq() {
    // Writes the one ENCELIQ record of the liquidation, with the sums paid in each form. It reads
    // the closing shared through EncerramentoCaixa() and leaves the transaction to its caller.
    TControlePDV* controle = ControlePDV();
    // Without a controller, or when the customer's document does not pass, nothing is written and
    // no error is raised: GravaLiquidacaoReceber simply goes on to the other records.
    if (!controle || !controle->validaDocumentoCliente()) return;
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    auto registro = std::make_unique<TEnceliq>();
    registro->Codempresa = p.CodEmpresa;
    // Customer and document may be missing at this point; their codes then go in empty instead of
    // stopping the closing.
    registro->Codpessoa = e.Cliente ? e.Cliente->CodCliente : std::string();
    registro->Tipodocto = e.DocuRec ? e.DocuRec->TipoDocto : std::string();
    // The liquidation order number ties the records together: it goes in here as text, and as
    // Ordemliqreceber in the LIQRECEBER* rows and in MOVIREC.
    registro->Documento = plat::IntToStr(e.GetOrdemLiqReceber());
    registro->Origem = "ECF";
    registro->Telaliq = "8";
    registro->Dataliq = DataFiscal();
    registro->Vlrdinheiro = e.VlrDinheiro;
    registro->Vlrtroco = e.VlrTroco;
    registro->Vlrcartao = e.VlrCartao;
    // Cheques at sight and pre-dated ones share one column: 100.00 and 50.00 are stored as 150.00.
    registro->Vlrcheque = e.VlrCheque + e.VlrChPreDatado;
    registro->Vlrconvenio = e.VlrConvenio;
    // This record takes a number of its own from GeraNumOrd; it does not reuse the one just placed
    // in NumOrdAtual.
    registro->Numord = GeraNumOrd(12);
    // LiquidaDocumentoReceber writes the same sequence to MOVIREC, so both must run against the
    // same closing.
    registro->Sequencia = e.GetSequenciaEnceliq();
    registro->CodTurno = BuscaCaixaAberto();
    registro->CodOperador = CodigoOperadorNumero();
    if (p.UsaIdentificadorCheckout) registro->IDCaixa = p.CheckoutId;
    TEnceliqDao(*CnMirvano).inserir(*registro);
}

// Writes the header row of the liquidation. GravaLiquidacaoReceber calls it whatever the form of
// payment, so the row exists even when no cheque was taken and Valorcheque is zero.
void TDmFireBird::GravaLiqChequePreCabec() {
    TEncerramento& e = EncerramentoCaixa();
    try {
        TLiqreceberchequeprecabec r;
        r.Codempresa = params_.CodEmpresa;
        r.Ordemliqreceber = e.GetOrdemLiqReceber();
        r.Dt_movimento = DataFiscal();
        r.Valordinheiro = e.VlrDinheiro;
        r.Valorconvenio = e.VlrConvenio;
        // The header holds a single agreement code, the last of the list; the separate agreements
        // get rows of their own in GravaLiqConvenios. Both tests are needed, because a value may
        // be set while the list is null.
        if (e.VlrConvenio > 0 && e.Convenios) r.Convenio = e.Convenios->GetUltimoCodigo();
        r.Valorcheque = e.VlrCheque + e.VlrChPreDatado;
        r.Usuario = UsuarioOperador();
        r.Valortroco = e.VlrTroco;
        TLiqreceberchequeprecabecDao(*CnMirvano).inserir(r);
    } catch (const std::exception& ex) {
        // The error is thrown again with the table's name in front, so the closing stops and the
        // message still tells which write failed.
        throw plat::Exception(std::string("Erro ao gravar registro na tabela LIQRECEBERCHEQUEPRECABEC: ") + ex.what());
    }
}

// Writes one row for each cheque of the closing, under the same order number as the header row. A
// null or empty list writes nothing.
void TDmFireBird::GravaLiqChequePre() {
    TEncerramento& e = EncerramentoCaixa();
    TColCheques* cheques = e.Cheques.get();
    const int n = cheques ? cheques->Count() : 0;
    TOperador* operador = Operador();
    // Operator code and shift are the same for the whole liquidation, so they are fetched once
    // before the loop. With no operator the code stays empty.
    const std::string codOper = operador ? plat::Copy(operador->CodOper, 3, 5) : std::string();
    const std::string turno = BuscaCaixaAberto();
    for (int i = 0; i < n; ++i) {
        const TCheque& c = *cheques->GetItem(i);
        TLiqreceberchequepre r;
        r.Codempresa = params_.CodEmpresa;
        r.Ordemliqreceber = e.GetOrdemLiqReceber();
        r.Codbanco = c.Codbanco;
        // Check digits are joined to their numbers with no separator: agency 1234 with digit 5 is
        // stored as 12345. Account and cheque number follow the same rule, so a search on these
        // columns must include the digit.
        r.Codagen = c.Codagencia + c.Digagen;
        r.Conta = c.Conta + c.Digconta;
        r.Numcheque = c.Numcheque + c.Digcheque;
        // The same cash account to which GravaLiquidacaoReceber posts the cheque total.
        r.Contacxa = params_.CtaCxaVdPre;
        r.Codoper = codOper;
        r.Dataliquidacao = DataFiscal();
        r.Usuario = UsuarioOperador();
        r.CodTurno = turno;
        TLiqreceberchequepreDao(*CnMirvano).inserir(r);
    }
}

// Writes one LIQRECEBERCONV row for an agreement or a card; both lists come through here because
// TCartao is a kind of TConvenio. A null payment is skipped without error. The index is the
// position in the caller's list, counted from zero.
void TDmFireBird::GravaLiqConvenio(TConvenio* pagamento, int indice) {
    if (!pagamento) return;
    TEncerramento& e = EncerramentoCaixa();
    try {
        TLiqreceberconv r;
        r.Codempresa = params_.CodEmpresa;
        r.Ordemliqreceber = e.GetOrdemLiqReceber();
        r.Convenio = pagamento->Codigo;
        // A blank registration is replaced by the payment's position counted from one, so the
        // first item gets "1". One that is filled in is stored as it came, untrimmed.
        r.Matricula = plat::Trim(pagamento->Matricula).empty() ? plat::IntToStr(indice + 1) : pagamento->Matricula;
        r.Conveniado = pagamento->Conveniado;
        double valor = pagamento->ValorConvenio;
        // An amount up to 0.001 counts as not filled in, and the value is then sought elsewhere: a
        // card with ValorConvenio 0 and Valor 80.00 is recorded as 80.00, and an agreement that is
        // not a card uses ValorTotal. The negated test also sends a NaN down this path.
        if (!(valor > 0.001)) {
            auto* cartao = dynamic_cast<TCartao*>(pagamento);
            valor = cartao ? cartao->Valor : pagamento->ValorTotal;
        }
        r.Valor = valor;
        r.Codautorizacao = pagamento->CodAutorizacao;
        r.Doctodautorizacao = pagamento->DoctoAutorizacao;
        r.CodTurno = BuscaCaixaAberto();
        r.CodOperador = CodigoOperadorNumero();
        TLiqreceberconvDao(*CnMirvano).inserir(r);
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Erro ao gravar registro na tabela LIQRECEBERCONV: ") + ex.what());
    }
}

// Passes the agreements on in list order, since the position may become the registration in
// GravaLiqConvenio. A missing list counts as empty.
void TDmFireBird::GravaLiqConvenios() {
    TEncerramento& e = EncerramentoCaixa();
    const int n = e.Convenios ? e.Convenios->Count() : 0;
    for (int i = 0; i < n; ++i) GravaLiqConvenio(e.Convenios->GetItem(i), i);
}

// Cards go to the same table as the agreements, with positions counted from the start of their own
// list.
void TDmFireBird::GravaLiqCartoes() {
    TEncerramento& e = EncerramentoCaixa();
    const int n = e.Cartoes ? e.Cartoes->Count() : 0;
    for (int i = 0; i < n; ++i) GravaLiqConvenio(e.Cartoes->GetItem(i), i);
}

// ---- The customer's open documents ---------------------------------------------------------

std::unique_ptr<TColDocuRec> TDmFireBird::BuscaDocumentosReceber(const std::string& CodCliente,
                                                                 const std::string& CodDocto, plat::TDateTime DataIni,
                                                                 plat::TDateTime DataFim, const std::string& EmpresaIni,
                                                                 const std::string& EmpresaFim) {
    const TParamsEcf& p = params_;
    // A plain pointer that owns nothing: the connection stays with the data module and must
    // outlive the query below.
    plat::db::Connection* conexao = CnMirvano.get();
    // The server base is used when both parameters are "N" and the connection succeeds. The order
    // of the tests matters: ConectaBaseRemota() is not called for a till that works locally, and
    // when it returns false the search falls back to the local base.
    if (p.AtualizaEst == "N" && p.PrincipalServ == "N" && ConectaBaseRemota()) conexao = CnMirvanoServ.get();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, conexao);
    // The amount returned under the name VALORDOCTO is the open balance: 500.00 less 200.00 paid
    // and 50.00 returned gives 250.00. Without the COALESCE calls a single null would make the
    // whole balance null. Situation '2', set by LiquidaDocumentoReceber, is not in the list, so a
    // settled document no longer appears. The inner join leaves out documents whose type is not in
    // TIPODOC.
    q->SetSQL(std::string("SELECT DOCUREC.CODEMPRESA, DOCUREC.TIPODOCTO, TIPODOC.DESCTIPO, DOCUREC.CODDOCTO, "
                          "(COALESCE(DOCUREC.VALORDOCTO, 0) - COALESCE(DOCUREC.VALORPAGO, 0) - "
                          "COALESCE(DOCUREC.VALORDEVOL, 0)) AS VALORDOCTO, DOCUREC.DT_VENCIMENTO, DOCUREC.SITUACAO, "
                          "DOCUREC.DT_EMISSAO FROM DOCUREC INNER JOIN TIPODOC ON TIPODOC.TIPODOCTO = "
                          "DOCUREC.TIPODOCTO WHERE DOCUREC.CODEMPRESA BETWEEN :PCODEMPRESA1 AND :PCODEMPRESA2 AND "
                          "DOCUREC.CODCLIENTE = :PCODCLIENTE AND DOCUREC.DT_VENCIMENTO BETWEEN :PDATAINI AND :PDATAFIM "
                          "AND DOCUREC.SITUACAO IN ('1', '3', '5')") +
              (CodDocto.empty() ? "" : " AND DOCUREC.CODDOCTO = :PCODDOCTO") + " ORDER BY DOCUREC.DT_VENCIMENTO");
    const std::string empresa = consultas::CodEmpresaPdv(p);
    // Each end of the branch range falls back to the till's own branch by itself; with both empty,
    // the search covers that branch alone.
    q->ParamByName("PCODEMPRESA1").AsString(EmpresaIni.empty() ? empresa : EmpresaIni);
    q->ParamByName("PCODEMPRESA2").AsString(EmpresaFim.empty() ? empresa : EmpresaFim);
    q->ParamByName("PCODCLIENTE").AsString(CodCliente);
    // Firebird reads a date with dots as day, month, year; with slashes it would take the month
    // first. Both ends of the period are included.
    q->ParamByName("PDATAINI").AsString(plat::FormatDateTime("dd.mm.yyyy", DataIni));
    q->ParamByName("PDATAFIM").AsString(plat::FormatDateTime("dd.mm.yyyy", DataFim));
    // This parameter exists in the SQL under the same condition, so the two tests must change
    // together.
    if (!CodDocto.empty()) q->ParamByName("PCODDOCTO").AsString(CodDocto);
    q->Open();
    auto lista = std::make_unique<TColDocuRec>();
    for (; !q->Eof(); q->Next()) {
        auto d = std::make_unique<TDocuRec>();
        d->CodEmpresa = plat::Trim(consultas::Texto(*q, "CODEMPRESA"));
        d->TipoDocto = plat::Trim(consultas::Texto(*q, "TIPODOCTO"));
        d->CodDocto = plat::Trim(consultas::Texto(*q, "CODDOCTO"));
        d->Situacao = plat::Trim(consultas::Texto(*q, "SITUACAO"));
        // The date is kept as text in this form, and LiquidaDocumentoReceber turns it back with
        // StrToDate, so the format must stay readable there. The due date needs no null test
        // because BETWEEN has already dropped rows without one; the issue date has no such filter.
        d->DataVencimento = plat::FormatDateTime("dd/mm/yyyy", q->FieldByName("DT_VENCIMENTO").AsDateTime());
        if (!consultas::Nulo(*q, "DT_EMISSAO"))
            d->DataEmissao = plat::FormatDateTime("dd/mm/yyyy", q->FieldByName("DT_EMISSAO").AsDateTime());
        // From here on Valor means the open balance, not the face value of the document.
        d->Valor = consultas::Numero(*q, "VALORDOCTO");
        d->Texto = d->CodDocto;
        lista->Add(std::move(d));
    }
    // A search that finds nothing gives an empty list, not null. The caller owns it.
    return lista;
}

// ---- Settling the chosen document ------------------------------------------------------------

void TDmFireBird::LiquidaDocumentoReceber() {
    // Marks the chosen document as settled in DOCUREC and adds its movement to MOVIREC. It neither
    // commits nor rolls back: an exception leaves it to the caller to undo the update if the
    // insert fails.
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    // Thrown outside the try block, so the heading that the catch below adds does not appear
    // twice.
    if (!e.DocuRec) throw plat::Exception("Ocorreu um erro durante a gravação da DocuRec\rNenhum documento escolhido.");
    TDocuRec& d = *e.DocuRec;
    // The discount lowers the amount and interest and fine raise it: 100.00 less 5.00 plus 2.50
    // gives 97.50.
    const double valor = d.Valor - d.Desconto + d.JurosMulta;
    try {
        // Replaces the number held in the data module, which the movement below is written with.
        // GravaLiquidacaoReceber replaces it again when it runs.
        NumOrdAtual = GeraNumOrd(12);
        // The branch is filled in on the shared document itself, so the update, the movement and
        // later readers of the closing all see the same one.
        if (d.CodEmpresa.empty()) d.CodEmpresa = consultas::CodEmpresaPdv(p);
        const std::string cliente = e.Cliente ? e.Cliente->CodCliente : std::string();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Bound as numbers: a text "97.50" would be read with the Brazilian settings.
        q->SetSQL("UPDATE DOCUREC SET SITUACAO = '2', VALORPAGO = :PVALORPAGO, VALORDESC = :PVALORDESC WHERE "
                  "CODEMPRESA = :PCODEMPRESA AND CODCLIENTE = :PCODCLIENTE AND TIPODOCTO = :PTIPODOCTO AND "
                  "CODDOCTO = :PCODDOCTO");
        q->ParamByName("PVALORPAGO").AsFloat(recebiveis::Funcoes().Arredonda(2, valor));
        // The absolute value lets a discount held with a minus sign reach DOCUREC as a positive
        // amount.
        q->ParamByName("PVALORDESC").AsFloat(recebiveis::Funcoes().Arredonda(2, std::fabs(d.Desconto)));
        q->ParamByName("PCODEMPRESA").AsString(d.CodEmpresa);
        q->ParamByName("PCODCLIENTE").AsString(cliente);
        q->ParamByName("PTIPODOCTO").AsString(d.TipoDocto);
        q->ParamByName("PCODDOCTO").AsString(d.CodDocto);
        // No row changed means that this base does not hold the document, which can happen when
        // the list was read from the server. Stopping here keeps a movement without its document
        // out of MOVIREC.
        if (q->ExecSQL() == 0)
            throw plat::Exception("O documento " + d.TipoDocto + " " + d.CodDocto + " não foi encontrado nesta base.");

        std::unique_ptr<plat::db::Query> m;
        CriaQuery(m);
        // Two branches are recorded: CODEMPRESA is the document's and CODEMPRESAMOV the till's.
        // They differ when a customer pays at one branch a document issued by another.
        m->SetSQL("INSERT INTO MOVIREC (CODDOCTO, DT_VENCIMENTO, VALORMOV, VALORDESC, JUROSMULTA, TIPOMOV, CODEMPRESA, "
                  "CODEMPRESAMOV, CODCLIENTE, DT_MOVIMENTO, TIPODOCTO, DATAHORA, USUARIO, NUMORD, CODOPER, CODCARTANT, "
                  "CODBANCOAT, NUMSEQECF, ORDEMLIQRECEBER, SEQUENCIAENCELIQ, CONTACXA, CODFORMAPGTO, CODTURNO) VALUES "
                  "(:PCODDOCTO, :PDT_VENCIMENTO, :PVALORMOV, :PVALORDESC, :PJUROSMULTA, '04', :PCODEMPRESA, "
                  ":PCODEMPRESAMOV, :PCODCLIENTE, :PDT_MOVIMENTO, :PTIPODOCTO, :PDATAHORA, :PUSUARIO, :PNUMORD, "
                  ":PCODOPER, '999', '9999', :PNUMSEQECF, :PORDEMLIQRECEBER, :PSEQUENCIAENCELIQ, :PCONTACXA, "
                  ":PCODFORMAPGTO, :PCODTURNO)");
        m->ParamByName("PCODDOCTO").AsString(d.CodDocto);
        // Relies on the day/month/year text that BuscaDocumentosReceber stored; text that does not
        // parse ends in the catch below.
        m->ParamByName("PDT_VENCIMENTO").AsDate(plat::StrToDate(d.DataVencimento));
        m->ParamByName("PVALORMOV").AsFloat(valor);
        m->ParamByName("PVALORDESC").AsFloat(d.Desconto);
        m->ParamByName("PJUROSMULTA").AsFloat(d.JurosMulta);
        m->ParamByName("PCODEMPRESA").AsString(d.CodEmpresa);
        m->ParamByName("PCODEMPRESAMOV").AsString(consultas::CodEmpresaPdv(p));
        m->ParamByName("PCODCLIENTE").AsString(cliente);
        m->ParamByName("PDT_MOVIMENTO").AsDate(DataFiscal());
        m->ParamByName("PTIPODOCTO").AsString(d.TipoDocto);
        m->ParamByName("PDATAHORA").AsString(DataHora());
        m->ParamByName("PUSUARIO").AsString(UsuarioOperador());
        m->ParamByName("PNUMORD").AsString(NumOrdAtual);
        m->ParamByName("PCODOPER").AsString(p.CdOperLiqEcf);
        // Holds the till number when service notes are in use, and otherwise the NFC-e series.
        m->ParamByName("PNUMSEQECF").AsString(p.UsaNFSe ? p.Pdv : p.SerieNFCe);
        // Order number and sequence must match those GravaEnceliq writes, as they link this
        // movement to its liquidation.
        m->ParamByName("PORDEMLIQRECEBER").AsInteger(e.GetOrdemLiqReceber());
        m->ParamByName("PSEQUENCIAENCELIQ").AsInteger(e.GetSequenciaEnceliq());
        m->ParamByName("PCONTACXA").AsString(p.ContaCxaLiq);
        m->ParamByName("PCODFORMAPGTO").AsString(e.CodFormaPagamento);
        m->ParamByName("PCODTURNO")
            .AsString(TUsuarioBO::getInstancia().retornaTurnoCaixaAberto(consultas::CodEmpresaPdv(p),
                                                                         UsuarioOperador(), DataFiscal()));
        m->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação da DocuRec\r") + ex.what());
    }
}

// ---- Closing the liquidation -------------------------------------------------------------------

void TDmFireBird::GravaLiquidacaoReceber(bool Liquidacao) {
    // Closes the liquidation: first the ENCELIQ and header records, then the rows of each form of
    // payment used, then the cash movements and the A2 totals. Any failure leaves through the
    // catch at the end, so later steps do not run after a failed one.
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    try {
        // What stays in the drawer: 100.00 received with 12.50 of change gives 87.50.
        TotalCaixa = e.VlrDinheiro - e.VlrTroco;
        // This member outlives the call and is posted to the cheque account further down, so it
        // has to be cleared before the cheques are handled.
        TotalChequesCaixa = 0;
        NumOrdAtual = GeraNumOrd(12);
        GravaEnceliq();
        GravaLiqChequePreCabec();
        // Pre-dated cheques alone are enough to enter here.
        if (e.VlrCheque + e.VlrChPreDatado > 0) {
            GravaChequesEncerramento();
            GravaLiqChequePre();
        }
        if (e.VlrConvenio > 0) {
            GeraReceberConvenios(Liquidacao);
            GravaLiqConvenios();
        }
        // Cards are recognised by the list having items, while agreements go by their total value.
        if (e.Cartoes && e.Cartoes->Count() > 0) {
            GeraReceberCartoes(Liquidacao);
            GravaLiqCartoes();
        }
        // The movements are posted here just for tills that do not use cash opening and whose
        // closing parameter is not 1. Cash and cheques go to separate accounts.
        if (p.UsaAberturaCaixa == "N" && p.UsaFechamentoCaixaporEcf != 1) {
            GravaMovimentoCaixaLiquidacao(p.ContaCxaLiq, TotalCaixa);
            GravaMovimentoCaixaLiquidacao(p.CtaCxaVdPre, TotalChequesCaixa);
        }
        const std::string empresa = consultas::CodEmpresaPdv(p);
        const std::string data = DispositivoFiscal().getDataMovimento();
        // Each form of payment is paired with the type number its A2 record carries. Forms with no
        // value write nothing: 50.00 in cash and 30.00 by card give two records, types 0 and 3.
        const std::pair<int, double> tipos[] = {
            {0, e.VlrDinheiro}, {1, e.VlrCheque + e.VlrChPreDatado}, {5, e.VlrReceber}, {3, e.VlrCartao},
            {2, e.VlrConvenio}, {7, e.VlrCredito},                   {9, e.VlrFinanc},  {6, e.VlrTicket}};
        for (const auto& [tipo, valor] : tipos)
            if (valor > 0) GravaRegistroA2(empresa, data, "2", tipo, false, valor);
    } catch (const std::exception& ex) {
        // Adds the heading for the operator and passes the failure on; the rollback belongs to
        // whoever opened the transaction.
        throw plat::Exception(std::string("Ocorreu um erro durante a liquidação do documento no banco!\rA liquidação "
                                          "não poderá ser encerrada corretamente:") +
                              ex.what());
    }
}
