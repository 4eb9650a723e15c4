// Finance companies and the financing of a sale: the company with its active plans, the
// FINANCIAMENTO rows of a closed coupon, the receivable the finance company owes the shop (type
// "FI") and the undo of a coupon's financings. Inside the caller's transaction on CnMirvano.
#include <memory>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "sale/encerramento.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/recebiveis_comum.h"

using namespace recebiveis;

namespace {

// The finance company's own columns of a row, as both the company lookup and a document's financings read them.
void LeFinanceira(plat::db::Query& q, classFinanciamento::TFinanciamento& f) {
    // Both BuscaFinanceira and BuscaFinanciamentosDocumento name these columns in their own
    // SELECT. A column added here must be added to both, while the adjustment limit and
    // compensation days are read only by BuscaFinanceira.
    f.CodFinanceira = consultas::Texto(q, "CODFINANCEIRA");
    f.Codigo = f.CodFinanceira;
    f.Descricao = consultas::Texto(q, "DESCRICAO");
    f.NomeFinanceira = f.Descricao;
    f.Endereco = consultas::Texto(q, "ENDERECO");
    f.Telefone = consultas::Texto(q, "TELEFONE");
    f.VendeSemEntrada = consultas::Texto(q, "VENDESEMENTRADA");
    f.Contato = consultas::Texto(q, "CONTATO");
    f.GeraCxa = consultas::Texto(q, "GERACXA");
    f.GeraRec = consultas::Texto(q, "GERAREC");
    f.CodEmpresaCxa = consultas::Texto(q, "CODEMPRESACXA");
    f.CodEmpresaRec = consultas::Texto(q, "CODEMPRESAREC");
    f.CodCliente = consultas::Texto(q, "CODCLIENTE");
}

// Position in this array is the index into TPlano::Coeficientes. The suffixes go in steps of five
// from MENOS15 at 0, with 00 at 3, so MAIS30 sits at 30 / 5 + 3 = 9 and MAIS120 at 27. Reordering
// the names would shift the coefficients under indexes already in use, including those of
// RetornaSufixoCoeficiente.
const char* const ColunasCoeficiente[28] = {
    "COEFICIENTEMENOS15", "COEFICIENTEMENOS10", "COEFICIENTEMENOS5", "COEFICIENTE00",     "COEFICIENTEMAIS5",
    "COEFICIENTEMAIS10",  "COEFICIENTEMAIS15",  "COEFICIENTEMAIS20", "COEFICIENTEMAIS25", "COEFICIENTEMAIS30",
    "COEFICIENTEMAIS35",  "COEFICIENTEMAIS40",  "COEFICIENTEMAIS45", "COEFICIENTEMAIS50", "COEFICIENTEMAIS55",
    "COEFICIENTEMAIS60",  "COEFICIENTEMAIS65",  "COEFICIENTEMAIS70", "COEFICIENTEMAIS75", "COEFICIENTEMAIS80",
    "COEFICIENTEMAIS85",  "COEFICIENTEMAIS90",  "COEFICIENTEMAIS95", "COEFICIENTEMAIS100", "COEFICIENTEMAIS105",
    "COEFICIENTEMAIS110", "COEFICIENTEMAIS115", "COEFICIENTEMAIS120"};

// A PLANOSFINANC row into a plan, in the table's column order.
void LePlano(plat::db::Query& q, TPlano& p) {
    p.CodFormaPgto = consultas::Texto(q, "CODFORMAPGTO");
    p.CodPlano = consultas::Texto(q, "CODPLANO");
    p.DescFormaPgto = consultas::Texto(q, "DESCFORMAPGTO");
    p.NumParc = static_cast<int>(consultas::Numero(q, "NUMPARC"));
    // The bound repeats the size of ColunasCoeficiente; change both together, along with the room
    // in Coeficientes.
    for (int i = 0; i < 28; ++i) p.Coeficientes[i] = consultas::Numero(q, ColunasCoeficiente[i]);
    p.SeguroFinanciamento = consultas::Numero(q, "SEGUROFINANCIAMENTO");
    p.TaxaCobrada = consultas::Numero(q, "TAXACOBRADA");
    p.Ativo = consultas::Texto(q, "ATIVO");
    p.Entrada = consultas::Texto(q, "ENTRADA");
    p.TaxaAm = consultas::Numero(q, "TAXAAM");
    p.Tac = consultas::Numero(q, "TAC");
    p.TacLoja = consultas::Numero(q, "TACLOJA");
    p.TaxaRetencao = consultas::Numero(q, "TAXARETENCAO");
}

// Builds the column list that LePlano reads, for both plan queries. The coefficient names come
// from the same array LePlano uses, so the selected and the read names cannot drift apart.
std::string ColunasPlano() {
    std::string colunas = "CODFORMAPGTO, CODPLANO, DESCFORMAPGTO, NUMPARC";
    for (const char* c : ColunasCoeficiente) colunas += std::string(", ") + c;
    return colunas + ", SEGUROFINANCIAMENTO, TAXACOBRADA, ATIVO, ENTRADA, TAXAAM, TAXAA, TAC, TACLOJA, TAXARETENCAO";
}

// The sale's document: till identification and coupon number, the key the undo of a coupon uses.
std::string CodVendaCupom(const TParamsEcf& p) { return IdentificacaoPdv(p) + NumeroCupom(); }

} // namespace

// Follows the order of the first 16 entries of ColunasCoeficiente: 3 gives "00", 9 gives "MAIS30"
// and 15 gives "MAIS60". A negative index, or one from 16 up, gives an empty string instead of
// reading outside the array.
std::string TDmFireBird::RetornaSufixoCoeficiente(int Indice) {
    static const char* const sufixos[16] = {"MENOS15", "MENOS10", "MENOS5", "00",     "MAIS5",  "MAIS10",
                                            "MAIS15",  "MAIS20",  "MAIS25", "MAIS30", "MAIS35", "MAIS40",
                                            "MAIS45",  "MAIS50",  "MAIS55", "MAIS60"};
    return Indice >= 0 && Indice < 16 ? sufixos[Indice] : "";
}

void TDmFireBird::ConfiguraLookupFinanceiras(TDBLookupControl* Controle) {
    // The inherited setup runs before the null test, so it is called even without a control.
    TDmPdvFisc::ConfiguraLookupFinanceiras(Controle);
    if (!Controle) return;
    Controle->ListSource = DsFinanceiras();
    // These names must match the columns that ListaFinanceiras selects, since that dataset feeds
    // the control.
    Controle->KeyField = "CodFinanceira";
    Controle->ListField = "Descricao";
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsFinanceiras() {
    // Each call runs the query again and hands the fresh dataset over to the new data source;
    // nothing is cached between calls.
    return std::make_unique<plat::db::TDataSource>(ListaFinanceiras());
}

// Returns the dataset already open and owned by the caller, holding only the code and description,
// ordered by description.
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaFinanceiras() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText("SELECT CODFINANCEIRA, DESCRICAO FROM FINANCEIRA ORDER BY DESCRICAO");
    lista->Open();
    return lista;
}

std::unique_ptr<classFinanciamento::TFinanciamento> TDmFireBird::BuscaFinanceira(const std::string& CodFinanceira) {
    // The code is trimmed and padded with zeros to two characters before the search, so " 7 "
    // finds the company stored as "07".
    const std::string codigo = recebiveis::Funcoes().ZerosEsquerda(plat::Trim(CodFinanceira), 2);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODFINANCEIRA, DESCRICAO, ENDERECO, TELEFONE, VENDESEMENTRADA, CONTATO, GERACXA, GERAREC, "
              "CODEMPRESACXA, CODEMPRESAREC, CODCLIENTE, LIMITEAJUSTEPARCELA, DIASCOMPENSACAO FROM FINANCEIRA WHERE "
              "CODFINANCEIRA = :PCODFINANCEIRA");
    q->ParamByName("PCODFINANCEIRA").AsString(codigo);
    q->Open();
    // An unknown company gives null, unlike BuscaPlanoFinanciamento, which gives an empty plan, so
    // callers have to test this result.
    if (q->Eof()) return nullptr;
    auto f = std::make_unique<classFinanciamento::TFinanciamento>();
    LeFinanceira(*q, *f);
    f->LimiteAjusteParcela = consultas::Numero(*q, "LIMITEAJUSTEPARCELA");
    f->DiasCompensacao = consultas::Inteiro(*q, "DIASCOMPENSACAO");
    // Zero becomes one day, so the receivable that GeraReceberFinanciamento writes for this
    // company does not fall due on the day of the sale itself.
    if (f->DiasCompensacao == 0) f->DiasCompensacao = 1;
    // Planos is replaced only when the company has active plans; otherwise it stays as the
    // constructor left it.
    if (auto planos = BuscaPlanosFinanceira(f->CodFinanceira)) f->Planos = std::move(planos);
    return f;
}

// Loads the active plans of one company, where a NULL in ATIVO also counts as active. Gives null,
// not an empty list, when there are none. The code is bound exactly as received, so padding is up
// to the caller; BuscaFinanceira passes the one read from the row.
std::unique_ptr<TColPlanos> TDmFireBird::BuscaPlanosFinanceira(const std::string& CodFinanceira) {
    const bool web = params_.UsaSistemaWeb;
    std::string colunas = ColunasPlano();
    // These columns are selected only for the web system, so the reads in the loop below sit
    // behind the same flag. Reading them without it would ask for fields the query does not have.
    if (web) colunas += ", TACEMPRESA, INDICEINVERSAO, RETENCAOVALOR";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT " + colunas + " FROM PLANOSFINANC WHERE CODFINANCEIRA = :PCODFINANC AND (ATIVO = 'S' OR ATIVO IS "
                                    "NULL) ORDER BY CODFORMAPGTO, CODPLANO");
    q->ParamByName("PCODFINANC").AsString(CodFinanceira);
    q->Open();
    if (q->Eof()) return nullptr;
    auto planos = std::make_unique<TColPlanos>();
    for (; !q->Eof(); q->Next()) {
        auto p = std::make_unique<TPlano>();
        p->CodFinanceira = CodFinanceira;
        LePlano(*q, *p);
        // Must come after LePlano, which has just filled TacLoja from TACLOJA; under the web
        // system TACEMPRESA takes its place.
        if (web) p->TacLoja = consultas::Numero(*q, "TACEMPRESA");
        if (web) {
            p->IndiceInversao = consultas::Numero(*q, "INDICEINVERSAO");
            p->RetencaoValor = consultas::Numero(*q, "RETENCAOVALOR");
        }
        planos->Add(std::move(p));
    }
    return planos;
}

// Finds one plan by company and code without looking at ATIVO, so a document sold on a plan that
// has since been deactivated still gets its terms. The result is never null: when nothing matches
// it is a plan as constructed, which lets BuscaFinanciamentosDocumento read its fields without a
// test.
std::unique_ptr<TPlano> TDmFireBird::BuscaPlanoFinanciamento(const std::string& CodFinanceira,
                                                             const std::string& CodPlano) {
    auto plano = std::make_unique<TPlano>();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT " + ColunasPlano() +
              " FROM PLANOSFINANC WHERE CODPLANO = :PCODPLANO AND CODFINANCEIRA = :PCODFINANCEIRA");
    q->ParamByName("PCODPLANO").AsString(CodPlano);
    q->ParamByName("PCODFINANCEIRA").AsString(CodFinanceira);
    q->Open();
    if (!q->Eof()) {
        plano->CodFinanceira = CodFinanceira;
        LePlano(*q, *plano);
    }
    return plano;
}

// Rebuilds a document's financings from its receivables in DOCUREC, not from the FINANCIAMENTO
// table. It looks for the marks GeraReceberFinanciamento writes: type 'FI', link type 'F', the
// company code in CODVINCULO and the plan code in CODPLANOVINCULO. A financing that produced no
// receivable is therefore absent, and a document without any gives an empty list rather than null.
std::unique_ptr<TColFinanciamento> TDmFireBird::BuscaFinanciamentosDocumento(const std::string& Documento) {
    // The finance company's columns are named one by one: DOCUREC has a CODCLIENTE of its own.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT DOCUREC.CODPLANOVINCULO, DOCUREC.VALORVENDA, FINANCEIRA.CODFINANCEIRA, FINANCEIRA.DESCRICAO, "
              "FINANCEIRA.ENDERECO, FINANCEIRA.TELEFONE, FINANCEIRA.VENDESEMENTRADA, FINANCEIRA.CONTATO, "
              "FINANCEIRA.GERACXA, FINANCEIRA.GERAREC, FINANCEIRA.CODEMPRESACXA, FINANCEIRA.CODEMPRESAREC, "
              "FINANCEIRA.CODCLIENTE FROM DOCUREC INNER JOIN FINANCEIRA ON FINANCEIRA.CODFINANCEIRA = "
              "DOCUREC.CODVINCULO WHERE DOCUREC.CODEMPRESA = :PCODEMPRESA AND DOCUREC.NUMDOCORIG = :PNUMDOCORIG AND "
              "DOCUREC.TIPODOCTO = 'FI' AND DOCUREC.TIPOVINCULO = 'F'");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PNUMDOCORIG").AsString(Documento);
    q->Open();
    auto lista = std::make_unique<TColFinanciamento>();
    for (; !q->Eof(); q->Next()) {
        auto f = std::make_unique<classFinanciamento::TFinanciamento>();
        LeFinanceira(*q, *f);
        f->PlanoProprio = BuscaPlanoFinanciamento(f->CodFinanceira, consultas::Texto(*q, "CODPLANOVINCULO"));
        // PlanoProprio owns the plan and Plano only points at it. Moving the financing's pointer
        // into the list leaves the object in place, so Plano stays valid for as long as the
        // financing keeps PlanoProprio.
        f->Plano = f->PlanoProprio.get();
        // VALORVENDA was stored as the net financed value, so the charges are added back to get
        // the financed total: 1000 with a Tac of 50, a TacLoja of 20 and an insurance of 10 gives
        // 1080.
        f->VlrFinanc = consultas::Numero(*q, "VALORVENDA") + f->Plano->Tac + f->Plano->TacLoja +
                       f->Plano->SeguroFinanciamento;
        if (auto planos = BuscaPlanosFinanceira(f->CodFinanceira)) f->Planos = std::move(planos);
        lista->Add(std::move(f));
    }
    LiberaQuery(q);
    return lista;
}

// Writes one FINANCIAMENTO row for each financing of the closing, adds down payments to TotalCaixa
// and, where configured, creates the receivable. A missing list means there is nothing to do. The
// first failure stops the loop with an exception, and the rows already written then depend on the
// caller's transaction being rolled back.
void TDmFireBird::GravaFinanciamentosCupom() {
    TEncerramento& e = EncerramentoCaixa();
    const TParamsEcf& p = params_;
    TColFinanciamento* lista = e.Financiamentos.get();
    const int n = lista ? lista->Count() : 0;
    for (int i = 0; i < n; ++i) {
        classFinanciamento::TFinanciamento& f = *lista->GetItem(i);
        try {
            // Stands in for a missing plan, so the row is still written with the values of a plan
            // as constructed. It has to be a named local, because the reference below may be bound
            // to it until the end of the block.
            TPlano vazio;
            const TPlano& plano = f.Plano ? *f.Plano : vazio;
            const plat::TDateTime data = DataFiscal();
            const double liquido = f.GetValorLiquidoFinanciado();
            // Retention applies to the net value plus the shop's charge: with 1000, a TacLoja of
            // 20 and a rate of 3, it is 1020 * 3 / 100 = 30.60. VALORRECEBER below then becomes
            // 1000 + 20 - 30.60 = 989.40.
            const double retencao = recebiveis::Funcoes().Arredonda(2, (liquido + plano.TacLoja) * plano.TaxaRetencao / 100);
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("INSERT INTO FINANCIAMENTO (CODVENDA, TIPOVENDA, CODFINANCEIRA, DESCFORMAPGTO, CODPLANO, "
                      "VALORFINANCIADO, VALORENTRADA, VALORMENSALIDADE, DATAFINANCIAMENTO, DATAENTRADA, NUMPRESTACOES, "
                      "VALORRETENCAO, TAC, TACLOJA, VALORRECEBER, COEFICIENTE, SEGUROFINANCIAMENTO, CODEMPRESA) VALUES "
                      "(:PCODVENDA, :PTIPOVENDA, :PCODFINANCEIRA, :PDESCFORMAPGTO, :PCODPLANO, :PVALORFINANCIADO, "
                      ":PVALORENTRADA, :PVALORMENSALIDADE, :PDATAFINANCIAMENTO, :PDATAENTRADA, :PNUMPRESTACOES, "
                      ":PVALORRETENCAO, :PTAC, :PTACLOJA, :PVALORRECEBER, :PCOEFICIENTE, :PSEGUROFINANCIAMENTO, "
                      ":PCODEMPRESA)");
            q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
            // The sale code, type "56" and company bound here are the three keys
            // ExcluiFinanciamentoCupom deletes by. Changing one on this side only would leave rows
            // the undo cannot find.
            q->ParamByName("PCODVENDA").AsString(CodVendaCupom(p));
            q->ParamByName("PDATAFINANCIAMENTO").AsDate(data);
            q->ParamByName("PDATAENTRADA").AsDate(data);
            q->ParamByName("PTIPOVENDA").AsString("56");
            q->ParamByName("PCODFINANCEIRA").AsString(f.CodFinanceira);
            q->ParamByName("PCODPLANO").AsString(plano.CodPlano);
            q->ParamByName("PVALORFINANCIADO").AsFloat(f.VlrFinanc);
            // When the plan has a down payment, its amount is that of one instalment; otherwise
            // zero is stored.
            q->ParamByName("PVALORENTRADA").AsFloat(plano.Entrada == "S" ? f.VlrParcela : 0);
            q->ParamByName("PVALORMENSALIDADE").AsFloat(f.VlrParcela);
            q->ParamByName("PDESCFORMAPGTO").AsString(plano.DescFormaPgto);
            q->ParamByName("PNUMPRESTACOES").AsInteger(plano.NumParc);
            q->ParamByName("PVALORRETENCAO").AsFloat(retencao);
            q->ParamByName("PTAC").AsFloat(plano.Tac);
            q->ParamByName("PTACLOJA").AsFloat(plano.TacLoja);
            q->ParamByName("PVALORRECEBER").AsFloat(liquido + plano.TacLoja - retencao);
            q->ParamByName("PSEGUROFINANCIAMENTO").AsFloat(plano.SeguroFinanciamento);
            // Stores the suffix that names the coefficient, such as "MAIS30" for index 9, and not
            // the coefficient's value. An index outside the suffix table is stored as an empty
            // string.
            q->ParamByName("PCOEFICIENTE").AsString(RetornaSufixoCoeficiente(f.IndiceCoeficiente));
            q->ExecSQL();
            // Needs both flags: the company must post to the till and the plan must have a down
            // payment. Only that first instalment enters the total, not the financed value.
            if (f.GeraCxa == "S" && plano.Entrada == "S") TotalCaixa += f.VlrParcela;
            // Under the web system the till's parameter alone decides on the receivable and the
            // company's GeraRec is ignored; otherwise GeraRec decides.
            const bool gera = p.UsaSistemaWeb ? p.GeraRecFinancPDV : f.GeraRec == "S";
            if (gera) GeraReceberFinanciamento(f);
        } catch (const std::exception& ex) {
            throw plat::Exception(std::string("Ocorreu um erro ao gravar o financiamento: \r") + ex.what());
        }
    }
}

// Writes the finance company's debt as a DOCUREC document and a matching MOVIREC movement. Both
// inserts share the document code, company, client, gross value and discount, and belong to the
// caller's transaction, so neither should be kept without the other.
void TDmFireBird::GeraReceberFinanciamento(classFinanciamento::TFinanciamento& Financiamento) {
    TEncerramento& e = EncerramentoCaixa();
    // A second gate after the one in GravaFinanciamentosCupom: an operation that creates no
    // receivables, or a closing without an operation, ends here silently and keeps the
    // FINANCIAMENTO row.
    if (!e.TipoOperacao || !e.TipoOperacao->GeraRec) return;
    const TParamsEcf& p = params_;
    try {
        TPlano vazio;
        const TPlano& plano = Financiamento.Plano ? *Financiamento.Plano : vazio;
        std::string codigo = ComBarra(CodVendaCupom(p), p.CodEmpresa, p.EmpresaReceber) + "-A";
        // Inserts Rotulo after the first two characters, so "01000123-A" with the label "F"
        // becomes "01F000123-A". The "-A" already appended guarantees two characters, without
        // which substr(2) would throw on a shorter code.
        codigo = codigo.substr(0, 2) + Financiamento.Rotulo + codigo.substr(2);
        const plat::TDateTime data = DataFiscal();
        const double liquido = Financiamento.GetValorLiquidoFinanciado();
        // The document's value is the net financed amount plus the shop's charge, 1000 + 20 = 1020
        // for example, while VALORVENDA keeps the 1000 alone. BuscaFinanciamentosDocumento counts
        // on this when it adds the charges back.
        const double bruto = liquido + plano.TacLoja;
        const double desconto = recebiveis::Funcoes().Arredonda(
            2, bruto * recebiveis::Funcoes().Arredonda(2, plano.TaxaRetencao / 100));
        const std::string empresa = EmpresaReceber(p);
        std::unique_ptr<plat::db::Query> d;
        CriaQuery(d);
        d->SetSQL("INSERT INTO DOCUREC (CODDOCTO, DT_VENCIMENTO, VALORVENDA, VALORDOCTO, SITUACAO, VALORPAGO, CONTACXA, "
                  "VALORDESC, VALORDEVOL, CODEMPRESA, CODCLIENTE, TIPODOCTO, DT_EMISSAO, CODOPER, NUMORD, CODMOEDA, "
                  "ORDEM, CODBANCO, CODCART, NUMDOCORIG, CODVENDEDOR, OBSERVACAO, TAXARETENCAO, CODVINCULO, "
                  "CODFORMAVINCULO, CODPLANOVINCULO, TIPOVINCULO, CODAUTORIZACAO, DOCTOAUTORIZACAO) VALUES (:PCODDOCTO, "
                  ":PDT_VENCIMENTO, :PVALORVENDA, :PVALORDOCTO, '1', :PVALORPAGO, NULL, :PVALORDESC, 0, :PCODEMPRESA, "
                  ":PCODCLIENTE, 'FI', :PDT_EMISSAO, :PCODOPER, :PNUMORD, '01', NULL, '9999', '999', :PNUMDOCORIG, "
                  ":PCODVENDEDOR, NULL, :PTAXARETENCAO, :PCODVINCULO, :PCODFORMAVINCULO, :PCODPLANOVINCULO, 'F', NULL, "
                  "'')");
        d->ParamByName("PCODDOCTO").AsString(codigo);
        // Adding a number to the date moves it by days, so one compensation day makes the document
        // due on the day after the sale.
        d->ParamByName("PDT_VENCIMENTO").AsDate(data + Financiamento.DiasCompensacao);
        d->ParamByName("PVALORVENDA").AsFloat(liquido);
        d->ParamByName("PVALORDOCTO").AsFloat(bruto);
        d->ParamByName("PVALORPAGO").AsFloat(bruto);
        d->ParamByName("PVALORDESC").AsFloat(desconto);
        d->ParamByName("PCODEMPRESA").AsString(empresa);
        d->ParamByName("PCODCLIENTE").AsString(Financiamento.CodCliente);
        d->ParamByName("PDT_EMISSAO").AsDate(data);
        d->ParamByName("PCODOPER").AsString(p.OpEntDocRec);
        d->ParamByName("PNUMORD").AsString(NumOrdAtual);
        // This is the document number BuscaFinanciamentosDocumento searches by, so its argument
        // must have the form OrigemVenda gives.
        d->ParamByName("PNUMDOCORIG").AsString(OrigemVenda(p));
        // A sale without a seller stores an empty code instead of failing.
        d->ParamByName("PCODVENDEDOR").AsString(e.Vendedor ? e.Vendedor->CodVendedor : std::string());
        d->ParamByName("PTAXARETENCAO").AsFloat(plano.TaxaRetencao);
        d->ParamByName("PCODVINCULO").AsString(Financiamento.CodFinanceira);
        d->ParamByName("PCODFORMAVINCULO").AsString(plano.CodFormaPgto);
        d->ParamByName("PCODPLANOVINCULO").AsString(plano.CodPlano);
        d->ExecSQL();

        std::unique_ptr<plat::db::Query> m;
        CriaQuery(m);
        m->SetSQL("INSERT INTO MOVIREC (CODDOCTO, DT_VENCIMENTO, VALORMOV, VALORDESC, JUROSMULTA, TIPOMOV, CODEMPRESA, "
                  "CODCLIENTE, DT_MOVIMENTO, TIPODOCTO, DATAHORA, USUARIO, NUMORD, CODOPER, CODCARTANT, CODBANCOAT, "
                  "CONTACXA) VALUES (:PCODDOCTO, :PDT_VENCIMENTO, :PVALORMOV, :PVALORDESC, 0, '01', :PCODEMPRESA, "
                  ":PCODCLIENTE, :PDT_MOVIMENTO, 'FI', :PDATAHORA, :PUSUARIO, :PNUMORD, :PCODOPER, '999', '9999', NULL)");
        // Reuses the code computed for DOCUREC, label included; it ties the movement to its
        // document.
        m->ParamByName("PCODDOCTO").AsString(codigo);
        m->ParamByName("PDT_VENCIMENTO").AsDate(data + 1);
        m->ParamByName("PVALORMOV").AsFloat(bruto);
        m->ParamByName("PVALORDESC").AsFloat(desconto);
        m->ParamByName("PCODEMPRESA").AsString(empresa);
        m->ParamByName("PCODCLIENTE").AsString(Financiamento.CodCliente);
        m->ParamByName("PDT_MOVIMENTO").AsDate(data);
        m->ParamByName("PDATAHORA").AsString(DataHora());
        m->ParamByName("PUSUARIO").AsString(UsuarioOperador());
        m->ParamByName("PNUMORD").AsString(NumOrdAtual);
        m->ParamByName("PCODOPER").AsString(p.OpEntDocRec);
        m->ExecSQL();
    } catch (const std::exception& ex) {
        throw plat::Exception(std::string("Ocorreu um erro ao gravar documento a receber do financiamento: \r") +
                              ex.what());
    }
}

// Deletes the current coupon's rows from FINANCIAMENTO only; the DOCUREC and MOVIREC rows of its
// receivables are not touched here. The key is built from NumeroCupom() at the time of the call,
// so this must run while the coupon being undone is still the current one. A coupon without
// financings deletes nothing and raises no error.
void TDmFireBird::ExcluiFinanciamentoCupom() {
    const TParamsEcf& p = params_;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("DELETE FROM FINANCIAMENTO WHERE CODVENDA = :PCODVENDA AND TIPOVENDA = :PTIPOVENDA AND CODEMPRESA = "
                  ":PCODEMPRESA");
        q->ParamByName("PCODVENDA").AsString(CodVendaCupom(p));
        // Same sale type as the one written by GravaFinanciamentosCupom; rows of another type
        // under the same code are kept.
        q->ParamByName("PTIPOVENDA").AsString("56");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        q->ExecSQL();
    } catch (const std::exception& ex) {
        // Raised, so a cancellation cannot report success with the financing left.
        throw ErroSuporte("Ocorreu um erro durante Deleção do Financiamento:", ex);
    }
}
