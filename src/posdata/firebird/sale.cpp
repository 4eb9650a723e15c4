// Checks and lookups of the data module around the sale: the cash in the drawer against its
// maximum and against a bleed, fiscal lookups of the ECF and the products, the payments,
// credits and vouchers, the generic update statements and the day and consistency checks.
#include <cctype>
#include <cmath>
#include <memory>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "statutory/anexos.h"
#include "statutory/davemitidos.h"
#include "statutory/estoque.h"
#include "statutory/pdvfisc.h"
#include "posdata/firebird/catalogo_paf.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "records/movlog.h"

namespace {

// The user of the logged operator.
std::string UsuarioOperadorOuLogado(const TDmFireBird& dm) {
    // Three sources in order: the operator held by the till controller, then the
    // UsuarioOperadorLogado callback if one is assigned, then an empty string. An operator with an
    // empty Usuario also falls through to the callback.
    TControlePDV* controle = ControlePDV();
    if (controle && controle->operador && !controle->operador->Usuario.empty()) return controle->operador->Usuario;
    return dm.UsuarioOperadorLogado ? dm.UsuarioOperadorLogado() : std::string();
}

std::string CodigoOperador() {
    // Empty when there is no controller or no operator. ValorCaixa pads the result to five
    // positions before binding it.
    TControlePDV* controle = ControlePDV();
    return controle && controle->operador ? controle->operador->CodOper : std::string();
}

void ExigeIdentificador(const std::string& nome) {
    // Throws on a bad name, for callers that build SQL text from it. ExecutaComValores runs the
    // same test itself because it answers false instead of throwing.
    if (!consultas::Identificador(nome)) throw plat::Exception("Nome de tabela ou campo inválido: \"" + nome + "\".");
}

} // namespace

// ---- Cash limit and bleed check ------------------------------------------------------------

std::string TDmFireBird::MontaSqlValorCaixa() {
    // These options shape the statement and with it the set of parameters it contains. ValorCaixa
    // therefore asks the query which parameters exist instead of repeating the conditions here.
    catalogo::TOpcoesCaixa o;
    o.Eletronico = consultas::UsaDocumentoEletronico();
    o.NFCeOuNFSe = params_.UsaNFCe || params_.UsaNFSe;
    o.PorOperador = params_.UsaFechamentoCaixaporEcf == 1;
    // The checkout flag alone is not enough: an identifier of 0 or less leaves the statement
    // without the checkout option.
    o.Checkout = params_.UsaIdentificadorCheckout && params_.CheckoutId > 0;
    o.Liquidacoes = params_.ValidaSaldoLiquidacoes;
    return catalogo::SqlValorCaixa(o);
}

namespace {
// Shared by the maximum check and the bleed check. The caller chooses the machine, because the two
// derive it in different ways.
double ValorCaixa(TDmFireBird& dm, const TParamsEcf& params, const std::string& maquina) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(dm.MontaSqlValorCaixa());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params));
    q->ParamByName("PMAQUINA").AsString(maquina);
    // Uses the movement date, not the clock, so a till still working on yesterday's movement after
    // midnight keeps asking for that day's cash.
    q->ParamByName("PDATA").AsDate(consultas::DataMovimento());
    // The next four parameters appear only under some options, and each is bound only if present.
    // The open shift is also looked up only when needed, since BuscaCaixaAberto is not called
    // otherwise.
    if (q->FindParam("PCODTURNO")) q->ParamByName("PCODTURNO").AsString(dm.BuscaCaixaAberto());
    if (q->FindParam("PCODOPER")) q->ParamByName("PCODOPER").AsString(StrZero(CodigoOperador(), 5));
    // With NFC-e in use the series is the configured NFC-e series; otherwise the till number takes
    // its place.
    if (q->FindParam("PSERIE")) q->ParamByName("PSERIE").AsString(params.UsaNFCe ? params.SerieNFCe : params.Pdv);
    if (q->FindParam("PIDCAIXA")) q->ParamByName("PIDCAIXA").AsInteger(params.CheckoutId);
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "VLRCAIXA");
}
} // namespace

// True means the sale must be stopped. False covers both cash within the limit and an excess that
// only deserves a warning, so callers can't use it to learn whether the limit was passed.
bool TDmFireBird::VerificaValorMaximoCaixa() {
    std::string maquina;
    // The order matters: NFC-e wins over the other electronic documents, and the fiscal printer is
    // asked for its number only when neither applies.
    if (params_.UsaNFCe) maquina = params_.SerieNFCe;
    else if (consultas::UsaDocumentoEletronico()) maquina = params_.Pdv;
    else maquina = paf::Dispositivo().getNumeroCaixa();
    const double caixa = ValorCaixa(*this, params_, maquina);
    // Cash equal to the maximum is still allowed. With a limit of 500.00, a drawer holding 500.00
    // returns here, while 500.01 goes on to the configured reaction.
    if (!(caixa > params_.VlrMaxCx)) return false;
    // Only the first character of the setting decides: "A" warns and lets the sale go on, "B"
    // warns and stops it, and other values or an empty setting let it go on silently.
    const std::string bloqueio = params_.BloqVendaVlrMax.substr(0, 1);
    if (bloqueio == "A") {
        consultas::Informacao("Favor realizar sangria.");
        return false;
    }
    if (bloqueio == "B") {
        consultas::Informacao("Venda não permitida.\rFavor realizar sangria.");
        return true;
    }
    return false;
}

// True means the bleed may proceed. A refusal shows no message here, so telling the operator is up
// to the caller.
bool TDmFireBird::ValidaValorSangria(double Valor) {
    std::string maquina = paf::Dispositivo().getNumeroCaixa();
    // An empty number from the device is replaced by "0000", so the query is still run with a
    // machine value.
    if (maquina.empty()) maquina = "0000";
    const double caixa = ValorCaixa(*this, params_, maquina);
    // The cash is rounded to two places before comparing, so leftovers of binary arithmetic don't
    // refuse an exact amount. If the sum is 99.999999, it compares as 100.00: a bleed of 100.00
    // passes and 100.01 is refused.
    if (Valor > paf::Funcoes().Arredonda(2, caixa)) return false;
    GravaLogDiferencaSangria(plat::FloatToStr(caixa), plat::FloatToStr(Valor));
    return true;
}

void TDmFireBird::GravaLogDiferencaSangria(const std::string& ValorConsulta, const std::string& ValorDigitado) {
    TMovlog log;
    log.Nometab = "Sangria";
    log.Acao = "Inclusão";
    log.Usuario = UsuarioOperadorOuLogado(*this);
    // One reading of the clock serves both fields, as Hora is formatted from Data; two readings
    // could straddle midnight and disagree. In the mask, "nn" stands for minutes.
    log.Data = plat::Now();
    log.Hora = plat::FormatDateTime("hh:nn:ss", log.Data);
    log.Sistema = "ECF";
    log.Observacao = "Valor retornado da query em caixa :" + ValorConsulta +
                     "  Valor efetuado pelo caixa  : " + ValorDigitado;
    // The entry goes through the shared connection CnMirvano, and nothing is caught here: an
    // insert failure reaches the caller of ValidaValorSangria.
    TMovlogDao(*CnMirvano).insere(log);
}

// ---- Fiscal lookups ------------------------------------------------------------------------

double TDmFireBird::BuscaTotalIcmsCupom() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlTotalIcmsCupom());
    // The till number is padded to four positions for this lookup, while the coupon number is
    // bound just as the device returns it.
    q->ParamByName("PPDV").AsString(paf::Zeros(params_.Pdv, 4));
    q->ParamByName("PCUPOM").AsString(paf::Dispositivo().getNumeroCupom());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "TOTALICMS");
}

// Builds the whole annex in memory: C1 from the company, one C2 per row and C9 with the total.
// Returns nullptr when the period has no rows, so an annex that is returned holds at least one C2
// record.
std::unique_ptr<TAnexoIX> TDmFireBird::BuscaMovimentoTanques(plat::TDateTime DataInicial, plat::TDateTime DataFinal) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlMovimentoTanques());
    // The dates travel as text in the day.month.year form, which Firebird reads without regard to
    // the regional settings of the machine.
    q->ParamByName("PDATAINI").AsString(plat::FormatDateTime("dd.mm.yyyy", DataInicial));
    q->ParamByName("PDATAFIM").AsString(plat::FormatDateTime("dd.mm.yyyy", DataFinal));
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    // The company may be absent. The annex is still built then, with an empty CNPJ in each C2
    // record and the company fields of C1 and C9 left at their defaults.
    TEmpresa* empresa = EmpresaPdv();
    const std::string cnpj = empresa ? empresa->CGC : std::string();
    auto anexo = std::make_unique<TAnexoIX>();
    if (empresa) {
        anexo->C1->CNPJ = empresa->CGC;
        anexo->C1->InscricaoEstadual = empresa->InscEst;
        anexo->C1->InscricaoMunicipal = empresa->inscmunicipal;
        anexo->C1->RazaoSocial = empresa->Razaosocial;
    }
    // Columns are read by position from here on, so the column order of SqlMovimentoTanques is
    // part of the contract: inserting a column in the middle of that select would shift the fields
    // after it without an error.
    auto data = [&](int i) {
        plat::db::Field& f = q->Fields(i);
        return f.IsNull() ? plat::TDateTime() : f.AsDateTime();
    };
    auto texto = [&](int i) {
        // A null becomes an empty string and surrounding blanks are removed, which lets the
        // numeric conversions below work on padded columns.
        plat::db::Field& f = q->Fields(i);
        return f.IsNull() ? std::string() : plat::Trim(f.AsString());
    };
    for (; !q->Eof(); q->Next()) {
        auto c2 = std::make_unique<TRegistroC02>();
        c2->CNPJ = cnpj;
        // The identifier is the last column, at index 15, although it is filled near the start of
        // the record.
        c2->Id = texto(15);
        c2->Tanque = texto(0);
        c2->Bomba = texto(1);
        c2->Bico = texto(2);
        c2->Combustivel = texto(3);
        c2->DataAbastecimento = data(4);
        c2->HoraAbastecimento = texto(5);
        c2->EncerranteInicial = q->Fields(6).IsNull() ? 0 : q->Fields(6).AsFloat();
        c2->EncerranteFinal = q->Fields(7).IsNull() ? 0 : q->Fields(7).AsFloat();
        c2->Status = texto(8);
        const std::string serie = texto(9);
        // The serial number is stored encoded, and the length passed for decoding is a third of
        // the stored length: 60 stored characters give 20.
        c2->NumeroSerie = paf::Funcoes().DescriptografaCodigos(serie, static_cast<int>(serie.size() / 3));
        c2->DataMovimento = data(10);
        c2->Hora = texto(11);
        // Coupon and invoice numbers come as text; an empty or non-numeric value becomes 0 instead
        // of interrupting the annex.
        c2->Cupom = plat::StrToIntDef(texto(12), 0);
        c2->NotaFiscal = plat::StrToIntDef(texto(13), 0);
        c2->Volume = q->Fields(14).IsNull() ? 0 : q->Fields(14).AsFloat();
        anexo->C2->Add(std::move(c2));
    }
    if (empresa) {
        anexo->C9->CNPJ = empresa->CGC;
        anexo->C9->InscricaoEstadual = empresa->InscEst;
    }
    // Taken after the loop, because it counts the C2 records actually added; C1 and C9 themselves
    // are not included.
    anexo->C9->TotalRegistros = anexo->C2->Count();
    return anexo;
}

double TDmFireBird::BuscaQuantidadeVendidaProduto(const std::string& CodProd) {
    const std::string movimento = paf::Dispositivo().getDataMovimento();
    // A printer without a current movement reports a date made of zeros, such as "00/00/00", which
    // reduces to "000000". It has to be caught before StrToDate below, as it is not a valid date.
    if (paf::Funcoes().SoNumeros(movimento) == "000000") return 0;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlQuantidadeVendidaProduto());
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    // The date is parsed from the text of the device and written again with dots, the form the
    // statement expects.
    q->ParamByName("PDATA").AsString(plat::FormatDateTime("dd.mm.yyyy", plat::StrToDate(movimento)));
    q->Open();
    // No row gives 0, the same answer as for a closed movement, so the caller can subtract the
    // result without a special case.
    return q->Eof() ? 0 : consultas::Numero(*q, "QUANTIDADE");
}

plat::TDateTime TDmFireBird::BuscaDataMovimentoEcf() {
    TJixImp& ecf = paf::Dispositivo();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDataMovimentoEcf());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PMAQUINA").AsString(paf::Zeros(ecf.getNumeroCaixa(), 4));
    q->ParamByName("PNUMSERIE").AsString(ecf.getNumeroSerie());
    q->Open();
    // A missing row and a null date both give the default date, whose value is 0. Callers have to
    // test for it before comparing days.
    if (q->Eof() || consultas::Nulo(*q, "DATAMOVIMENTO")) return plat::TDateTime();
    return q->FieldByName("DATAMOVIMENTO").AsDateTime();
}

// The caller owns the returned object and must be ready for nullptr, which means that the machine
// is not registered for this company.
std::unique_ptr<TECFUtilizado> TDmFireBird::BuscaEcfUtilizado(const std::string& Maquina) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlEcfUtilizado());
    q->ParamByName("PMAQUINA").AsString(paf::Zeros(Maquina, 3));
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    auto ecf = std::make_unique<TECFUtilizado>();
    ecf->Maquina = consultas::Texto(*q, "MAQUINA");
    const std::string serie = consultas::Texto(*q, "NUMSERIE");
    // Decoded before it is handed out, so callers can compare it with a readable serial number;
    // the column itself keeps three characters for each one passed on.
    ecf->NumSerie = paf::Funcoes().DescriptografaCodigos(serie, static_cast<int>(serie.size() / 3));
    ecf->CodEmpresa = consultas::Texto(*q, "CODEMPRESA");
    ecf->GeraIntegracao = consultas::Texto(*q, "GERAINTEGRACAO");
    ecf->NumeroOrdemECF = consultas::Texto(*q, "NUMEROORDEMECF");
    ecf->Marca = consultas::Texto(*q, "MARCA");
    ecf->Modelo = consultas::Texto(*q, "MODELO");
    ecf->CodigoNacional = consultas::Texto(*q, "CODIGONACIONAL");
    ecf->TipoECF = consultas::Texto(*q, "TIPOECF");
    ecf->VersaoSB = consultas::Texto(*q, "VERSAOSB");
    ecf->DataInstalacaoSB = consultas::Texto(*q, "DATAINSTALACAOSB");
    ecf->HoraInstalacaoSB = consultas::Texto(*q, "HORAINSTALACAOSB");
    ecf->MFAdicional = consultas::Texto(*q, "MFADICIONAL");
    ecf->NumeroMaquina = consultas::Texto(*q, "NUMEROMAQUINA");
    return ecf;
}

// Despite the name, true means the product can be sold. False is returned after the user has been
// told that it is for own use only.
bool TDmFireBird::VerificaProdutoUsoConsumo(const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlTipoProduto());
    q->ParamByName("PCODPROD").AsString(paf::Zeros(CodProd, 6));
    q->Open();
    // A product that isn't found yields an empty type, which matches neither code and so counts as
    // sellable; its existence has to be checked elsewhere.
    const std::string tipo = q->Eof() ? std::string() : consultas::Texto(*q, "CODTIPOPRODUTO");
    if (tipo == "07" || tipo == "08") {
        consultas::Informacao("Este produto é somente para uso e consumo não podendo ser comercializado.");
        return false;
    }
    return true;
}

bool TDmFireBird::ExisteDemaisDocumentoCoo() {
    TJixImp& ecf = paf::Dispositivo();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlExisteDemaisDocumento());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PMAQUINA").AsString(ecf.getNumeroCaixa());
    q->ParamByName("PNUMSERIE").AsString(ecf.getNumeroSerie());
    q->ParamByName("PDATA").AsDate(consultas::DataMovimento());
    // The counter is bound as six-digit text, so COO 123 is searched as "000123". Without the
    // zeros a text comparison would miss the row.
    q->ParamByName("PCOO").AsString(paf::Funcoes().IntToStrZero(ecf.getContadorCOO(), 6));
    q->Open();
    // Only the existence of a row matters; no column is read.
    return !q->Eof();
}

// ---- Tax codes and PAF-ECF product data -------------------------------------------------------

double TDmFireBird::BuscaTotalIssPedido() {
    TControlePDV* controle = ControlePDV();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlTotalIssPedido());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    // Without a controller the document number is empty, and the query still runs with that value.
    q->ParamByName("PCODPEDIDO").AsString(controle ? controle->getNumeroDocumento() : std::string());
    q->Open();
    return q->Eof() ? 0 : consultas::Numero(*q, "TOTALISS");
}

// Totalizador is purely an output: its earlier content is replaced even when the product is not
// found, in which case it ends up empty.
void TDmFireBird::BuscaTotalizadorParcial(const std::string& CodProd, std::string& Totalizador) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlTotalizadorParcial());
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->Open();
    Totalizador = q->Eof() ? std::string() : plat::Trim(consultas::Texto(*q, "TOTALIZADOR"));
    // Codes starting with another letter are returned as stored. Only T and S go on, because they
    // need a rate, taken from ALIQICMSPDV for T and ALIQISS for S.
    if (Totalizador.empty() || (Totalizador[0] != 'T' && Totalizador[0] != 'S')) return;
    // The rate read as a number, with the mask "00.00" and kept as its four digits (T17.5 -> T1750).
    const double aliquota = consultas::Numero(*q, Totalizador[0] == 'T' ? "ALIQICMSPDV" : "ALIQISS");
    // The mask fixes two digits on each side and SoNumeros drops the separator, whichever one the
    // locale uses. An S code with a rate of 5 becomes "05.00" and then S0500; without the mask it
    // would end up as S5.
    Totalizador = Totalizador.substr(0, 1) + paf::Funcoes().SoNumeros(plat::FormatFloat("00.00", aliquota));
}

// Company, product and grid all come from the caller and are bound unchanged, so they must already
// have the width of the stored codes. Returns nullptr when the combination has no row.
std::unique_ptr<TE2> TDmFireBird::BuscaRegistroE2Produto(const std::string& CodEmpresa, const std::string& CodProd,
                                                         const std::string& CodGrade) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistroE2Produto());
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PCODPROD").AsString(CodProd);
    q->ParamByName("PCODGRADE").AsString(CodGrade);
    q->Open();
    if (q->Eof()) return nullptr;
    auto e2 = std::make_unique<TE2>();
    e2->CNPJ = consultas::Texto(*q, "CGC");
    e2->CodProd = consultas::Texto(*q, "CODPROD");
    e2->CodGrade = consultas::Texto(*q, "CODGRADE");
    e2->Descricao = consultas::Texto(*q, "DESCRICAO");
    e2->Unidade = consultas::Texto(*q, "UNIDADESAIDA");
    e2->Mensuracao = consultas::Texto(*q, "MENSURACAO");
    e2->Estoque = consultas::Numero(*q, "ESTOQUE");
    return e2;
}

// True requires both steps to have succeeded; a failure in either one leaves the result false even
// if the other worked.
bool TDmFireBird::SalvaMd5ProdutoDetalhe(const std::string& CodProd, const std::string& MD5) {
    // The old digest goes, then the new one is written: each step shows its own failure, and the
    // write is tried even when the first step failed.
    bool ok = true;
    // One query object serves both statements. It is created outside the try blocks, so a failure
    // to create it reaches the caller as an exception and not as a false result.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL(catalogo::SqlExcluiProdutoDetalhe());
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ExecSQL();
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Ocorreu um erro ao tentar deletar o registro da tabela Produtodetalhe.", e);
        ok = false;
    }
    try {
        // Replacing the SQL also replaces the parameters, which is why PCODPROD is bound a second
        // time.
        q->SetSQL(catalogo::SqlGravaProdutoDetalhe());
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ParamByName("PMD5").AsString(MD5);
        q->ExecSQL();
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Ocorreu um erro ao tentar inserir o registro da tabela Produtodetalhe.", e);
        ok = false;
    }
    LiberaQuery(q);
    return ok;
}

bool TDmFireBird::VerificaPedidoSemEspelho(const std::string& CodEmpresa, const std::string& TipoPedido,
                                           const std::string& CodPedido) {
    // True means that no mirror row exists for the order; the name states the absence, so finding
    // a row gives false.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlEspelhoPedido());
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PTIPOPEDIDO").AsString(TipoPedido);
    q->ParamByName("PCODPEDIDO").AsString(CodPedido);
    q->Open();
    return q->Eof();
}

// ---- Payments, credits and receivable lookups ------------------------------------------------

void TDmFireBird::GravaLiquidacaoEcf() {
    TJixImp& ecf = paf::Dispositivo();
    // The closing data may be absent. Each value read from it below has its own fallback, 0 for
    // amounts and empty for codes, so a row is written in that case too.
    TEncerramento* f = ecf.Encerramento;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlInsereLiquidacaoEcf());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PCUPOM").AsString(ecf.getNumeroCupom());
    q->ParamByName("PGNF").AsInteger(ecf.getNumeroOperacoesNaoFiscais());
    q->ParamByName("PVLRTROCO").AsFloat(f ? f->VlrTroco : 0);
    q->ParamByName("PVLRDINHEIRO").AsFloat(f ? f->VlrDinheiro : 0);
    q->ParamByName("PVLRCHEQUE").AsFloat(f ? f->VlrCheque : 0);
    q->ParamByName("PVLRCONVENIO").AsFloat(f ? f->VlrConvenio : 0);
    q->ParamByName("PVLRCARTAO").AsFloat(f ? f->VlrCartao : 0);
    q->ParamByName("PNUMEROMAQUINA").AsString(ecf.getNumeroCaixa());
    // The settlement is dated with the current day of the computer, not with the movement date
    // that the cash checks use.
    q->ParamByName("PDATALIQUIDACAO").AsDate(plat::Date());
    q->ParamByName("PVLRDESCONTO").AsFloat(f ? f->VlrDescAcresc : 0);
    q->ParamByName("PVLRACRESCIMO").AsFloat(0);
    // Two levels are tested, the closing and then its document, as either can be missing; the
    // customer code on the next line follows the same pattern.
    q->ParamByName("PCODDOCTO").AsString(f && f->DocuRec ? f->DocuRec->Texto : std::string());
    q->ParamByName("PCODCLIENTE").AsString(f && f->Cliente ? f->Cliente->CodCliente : std::string());
    q->ParamByName("PTIPODOCTO").AsString("CF");
    // Nothing is caught here, so a failed insert reaches the caller, who decides what happens to
    // the rest of the closing.
    q->ExecSQL();
}

bool TDmFireBird::ObrigaCampo(bool OrdemServico) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlObrigaCampo(OrdemServico));
    q->Open();
    // Testing Eof first keeps the column from being read without a row; a missing setting means
    // that the field is not required.
    return !q->Eof() && consultas::Texto(*q, "OBRIGA") == "S";
}

// Resultado is empty for a missing row and for a failed query alike, since exceptions stop here.
void TDmFireBird::OperacaoGeraReceber(std::string& Resultado) {
    Resultado.clear();
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlOperacaoGeraReceber());
        q->Open();
        if (!q->Eof()) Resultado = consultas::Texto(*q, "GERAREC");
    } catch (const std::exception&) {
        // Clears again because the exception may come after a value was assigned, for example
        // while the query is being released.
        Resultado.clear();
    }
}

// One row is enough to answer, so the result says that something is pending but not how much.
bool TDmFireBird::ExistemCuponsNaoSincronizados() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlCuponsNaoSincronizados());
    q->Open();
    return !q->Eof();
}

bool TDmFireBird::ExistemNotasNaoSincronizadas() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlNotasNaoSincronizadas());
    q->Open();
    return !q->Eof();
}

void TDmFireBird::RetornaCampo(const std::string& Condicao, const std::string& Tabela, std::string& Resultado,
                               const std::string& Campo) {
    // Table and column reach the statement as text: only plain names pass. The condition is a
    // fragment the program writes, its values bound or quoted by the caller.
    ExigeIdentificador(Tabela);
    ExigeIdentificador(Campo);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The alias lets the value be read under one fixed name whatever Campo was; Firebird stores
    // the unquoted alias in capitals, hence "CAMPO" below. Condicao can't be empty, as the text
    // would then end in a bare Where.
    q->SetSQL("Select " + Campo + " As Campo " + "  From " + Tabela + " Where " + Condicao);
    q->Open();
    // Only the first row is used. When the condition matches several rows, which one comes first
    // is left to the database.
    Resultado = q->Eof() ? std::string() : consultas::Texto(*q, "CAMPO");
}

// Returns nullptr both when there is no credit and when anything in the lookup fails, so to the
// sale a failure looks like a customer without credit.
std::unique_ptr<TCredito> TDmFireBird::BuscaCreditoCupom(const std::string& CodCliente) {
    try {
        std::string documento;
        // The document key has two forms, and it must match the one the credit was recorded under.
        // Fuel stations with NFC-e use the converted series plus part of the coupon number; other
        // tills use the till number plus the whole coupon number.
        if (params_.UsaPosto == "S" && params_.UsaNFCe) {
            TControlePDV* controle = ControlePDV();
            const std::string numero = paf::Dispositivo().getNumeroCupom();
            documento = TFuncoes::converteSerie(controle ? controle->getNumeroPdv() : params_.Pdv, true, false) +
                        (numero.size() > 2 ? numero.substr(2, 8) : std::string());
        } else {
            documento = params_.Pdv + paf::Dispositivo().getNumeroCupom();
        }
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlCreditoCupom());
        q->ParamByName("PCODCLIENTE").AsString(CodCliente);
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PDOCUMENTO").AsString(documento);
        q->Open();
        if (q->Eof()) return nullptr;
        auto c = std::make_unique<TCredito>();
        c->CodEmpresa = consultas::Texto(*q, "CODEMPRESA");
        c->TipoDocumento = consultas::Texto(*q, "TIPODOCUMENTO");
        c->Documento = consultas::Texto(*q, "DOCUMENTO");
        c->CodCliente = consultas::Texto(*q, "CODCLIENTE");
        c->TipoRegistro = consultas::Texto(*q, "TIPOREGISTRO");
        c->TipoDocumentoBaixa = consultas::Texto(*q, "TIPODOCUMENTOBAIXA");
        c->DocumentoBaixa = consultas::Texto(*q, "DOCUMENTOBAIXA");
        // Dates are assigned only when present, so a null column leaves the default of the object
        // in place.
        if (!consultas::Nulo(*q, "DATAMOVIMENTO")) c->DataMovimento = q->FieldByName("DATAMOVIMENTO").AsDateTime();
        c->ValorDocumento = consultas::Numero(*q, "VALORMOVIMENTO");
        c->ValorAproveitado = consultas::Numero(*q, "VALORAPROVEITADO");
        c->NumValeCompras = consultas::Texto(*q, "NUMVALECOMPRAS");
        if (!consultas::Nulo(*q, "VALIDADE")) c->Validade = q->FieldByName("VALIDADE").AsDateTime();
        return c;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Turns the unused part of a credit into a voucher. The result is the same object that was passed
// in, updated and still owned by the caller, or nullptr when there is no voucher to print.
TCredito* TDmFireBird::GeraValeCompras(TCredito* Credito) {
    if (!Credito) return nullptr;
    // What is left after earlier and current use: a credit of 100.00 with 30.00 used before and
    // 50.00 used now leaves 20.00.
    const double restante = Credito->ValorDocumento - (Credito->ValorAproveitado + Credito->ValorUsado);
    // No voucher when nothing is left, and none when this sale used no part of the credit, since
    // the original document then still stands.
    if (!(restante > 0) || Credito->ValorUsado == 0) return nullptr;
    std::string numero;
    GeraNumeroValeCompras(numero);
    // A voucher is printed only for a number that is stored.
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQueryServidor(q, true);
        q->SetSQL(catalogo::SqlGravaValeCompras());
        q->ParamByName("PNumValeCompras").AsString(numero);
        q->ParamByName("PCodEmpresa").AsString(Credito->CodEmpresa);
        q->ParamByName("PDocumento").AsString(Credito->Documento);
        q->ParamByName("PCodCliente").AsString(Credito->CodCliente);
        // The number of affected rows is tested because an update that matches nothing raises no
        // error; the number would then exist only on paper.
        if (q->ExecSQL() <= 0) return nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
    // The object changes only after the number is stored, so each earlier return leaves the credit
    // as it was. In the example above ValorDocumento becomes 20.00, while ValorUsado stays at
    // 50.00, so a second call on the same object yields nullptr.
    Credito->NumValeCompras = numero;
    Credito->ValorDocumento = restante;
    return Credito;
}

// Draws candidates until one is not in use yet. The number is not reserved here; it is taken once
// the caller stores it.
void TDmFireBird::GeraNumeroValeCompras(std::string& Numero) {
    for (;;) {
        int posicoes[16];
        for (int i = 0; i < 16; ++i) posicoes[i] = i + 1;
        // Swaps each position, from the last down, with one drawn from those up to it, so the
        // sixteen values change order while none is lost or repeated.
        for (int n = 15; n > 0; --n) std::swap(posicoes[n], posicoes[plat::RandomInt(0, n)]);
        Numero.clear();
        // Values from 10 to 16 are reduced to the sum of their digits, so 10 gives 1 and 16 gives
        // 7. Each value thus adds exactly one digit: the number has 16 digits, contains no zero,
        // and holds 1 to 7 twice and 8 and 9 once.
        for (int p : posicoes) Numero += plat::IntToStr(p >= 10 ? p / 10 + p % 10 : p);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlContaValeCompras());
        q->ParamByName("PValeCompras").AsString(Numero);
        q->Open();
        if (consultas::Inteiro(*q, "REGISTROS") == 0) return;
    }
}

// An unknown card answers false silently; only a failure of the lookup shows a message.
bool TDmFireBird::ValidaEmissorConvenio(const std::string& CodCartao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlEmissorConvenio());
        q->ParamByName("PCODIGO").AsString(CodCartao);
        q->Open();
        if (q->Eof()) return false;
        const std::string documento = consultas::Texto(*q, "CGCCPF");
        // The issuer may be a company or a person, so the document is accepted if it passes either
        // check. The second check runs only when the first one fails.
        return paf::Funcoes().ValidaCPFCNPJ(documento, "J") || paf::Funcoes().ValidaCPFCNPJ(documento, "F");
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Não foi possível validar o Emissor do Convênio!\r") + e.what(), tmErro, btOk);
        return false;
    }
}

bool TDmFireBird::ClienteAVista(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlClienteAVista());
    q->Open();
    // The statement takes no parameter: it reads the configured cash customer, and the comparison
    // is done here on the exact text. Codes that differ only in leading zeros are different.
    return !q->Eof() && consultas::Texto(*q, "CLIENTEAV") == CodCliente;
}

// ---- Generic updates ---------------------------------------------------------------------------

bool TDmFireBird::ExecutaComValores(const std::string& Campo, const plat::Variant& Valor, const std::string& Tabela,
                                    const std::vector<std::string>& Condicoes, bool UsaTransacao) {
    // Table and column become part of the SQL text, so both names are checked first. A bad name
    // gives a silent false, whereas FUpdateTabela throws.
    if (!consultas::Identificador(Tabela) || !consultas::Identificador(Campo)) return false;
    // Stays empty when UsaTransacao is false; the update then runs without a transaction of its
    // own, for callers that group several updates.
    std::unique_ptr<TTransacaoPropria> transacao;
    try {
        if (UsaTransacao) transacao = std::make_unique<TTransacaoPropria>(*this);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlExecutaComValores(Campo, Tabela, Condicoes));
        // Only the new value is bound. The conditions go into the statement as text, so the caller
        // has to quote the values inside them.
        q->ParamByName("PValor").Value(Valor);
        q->ExecSQL();
        if (transacao) transacao->Confirma();
        // True says that the statement ran, not that a row changed, because the count returned by
        // ExecSQL is not looked at.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TDmFireBird::FUpdateTabela(const std::vector<std::string>& VfCampo, const std::vector<plat::Variant>& VfValor,
                                const std::string& Tabela, const std::vector<std::string>& Condicoes,
                                bool UsaTransacao) {
    // Values are matched to columns by position, so lists of different length are a programming
    // error. This and the name checks throw before a transaction exists, while database errors
    // further down give a message and false.
    if (VfCampo.size() != VfValor.size())
        throw plat::Exception("Para usar o método \"FUpdateTabela\" os parâmetros VfCampo e VfValor\r"
                              "devem possuir a mesma quantidade de informações");
    ExigeIdentificador(Tabela);
    for (const std::string& campo : VfCampo) ExigeIdentificador(campo);
    std::unique_ptr<TTransacaoPropria> transacao;
    try {
        if (UsaTransacao) transacao = std::make_unique<TTransacaoPropria>(*this);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlUpdateTabela(VfCampo, Tabela, Condicoes));
        // Parameters are numbered from zero in the order of VfCampo: two columns use PParam0 and
        // PParam1. SqlUpdateTabela has to number them the same way.
        for (std::size_t i = 0; i < VfValor.size(); ++i) q->ParamByName("PParam" + std::to_string(i)).Value(VfValor[i]);
        q->ExecSQL();
        // Reached only when ExecSQL did not throw, so a failed update is not confirmed.
        if (transacao) transacao->Confirma();
        return true;
    } catch (const std::exception& e) {
        // The transaction object is dropped before the message appears; otherwise it would live on
        // for as long as the user leaves the dialog open.
        transacao.reset();
        consultas::Alerta(e.what());
        return false;
    }
}

// ---- Day, cash and consistency checks --------------------------------------------------------

bool TDmFireBird::VerificaCaixaDiaAnterior() {
    // True means a cash register of an earlier day is still open and the new movement must wait.
    // Tills that use neither closing per ECF nor cash opening have nothing to check.
    if (!(params_.UsaFechamentoCaixaporEcf == 1 || params_.UsaAberturaCaixa == "S")) return false;
    TJixImp& ecf = paf::Dispositivo();
    const plat::TDateTime movimento = consultas::DataMovimento();
    plat::TDateTime abertura = DataAberturaCaixaAberta ? DataAberturaCaixaAberta() : plat::TDateTime();
    // A date value of 0 means that the opening date is unknown, because the callback is not
    // assigned or has no date; the movement date then stands in for it.
    if (abertura.value == 0) abertura = movimento;
    // The whole part of the value is the day and the fraction is the time, so floor compares days
    // only. Opened at 45000.9 with the printer at 45001.1 counts as an earlier day; 45000.1
    // against 45000.9 does not.
    if (!(std::floor(abertura.value) < std::floor(ecf.getDataHoraImpressora().value))) return false;
    const bool checkout = params_.UsaIdentificadorCheckout && params_.CheckoutId > 0;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlCaixasAbertos(checkout));
    q->ParamByName("PUsuario").AsString(UsuarioOperadorOuLogado(*this));
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    // With closing per ECF the search uses the day the register was opened; otherwise it uses the
    // movement date. The message below shows the opening date in both cases.
    q->ParamByName("PData").AsDate(params_.UsaFechamentoCaixaporEcf == 1 ? abertura : movimento);
    // The parameter exists only if the statement was built with the checkout option, so the same
    // variable controls both.
    if (checkout) q->ParamByName("PIDCAIXA").AsInteger(params_.CheckoutId);
    q->Open();
    if (consultas::Inteiro(*q, "TOTAL") <= 0) return false;
    consultas::Alerta("Feche o caixa do dia " + plat::DateToStr(abertura) + " antes de iniciar um novo movimento!");
    return true;
}

// Checks the last NFC-e of the series before more are issued. True also covers the cases with
// nothing to judge: no note yet, or no numbering row for the series.
bool TDmFireBird::VerificaConsistenciaNFCe() {
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    const std::string serie = params_.SerieNFCe;
    std::unique_ptr<plat::db::Query> nota;
    CriaQuery(nota);
    nota->SetSQL(catalogo::SqlUltimaNFCeSerie());
    nota->ParamByName("PCODEMPRESA").AsString(empresa);
    nota->ParamByName("PSERIE").AsString(serie);
    nota->Open();
    if (nota->Eof()) return true;
    std::unique_ptr<plat::db::Query> numeracao;
    CriaQuery(numeracao);
    numeracao->SetSQL(catalogo::SqlNumeracaoNFCe());
    numeracao->ParamByName("PCODEMPRESA").AsString(empresa);
    numeracao->ParamByName("PSERIE").AsString(serie);
    numeracao->Open();
    if (numeracao->Eof()) return true;
    const std::string numero = plat::Trim(consultas::Texto(*nota, "NUMNFCE"));
    const std::string atual = plat::Trim(consultas::Texto(*numeracao, "NUMNFCE"));
    // The note is examined only if it is the one the numbering currently points to. Comparing as
    // numbers makes "007" equal to "7", and the different defaults, -1 and -2, keep two unreadable
    // values from counting as equal.
    if (plat::StrToIntDef(numero, -1) != plat::StrToIntDef(atual, -2)) return true;
    // Each of these fields has to be filled in a note that was issued completely; the first blank
    // one ends the check.
    for (const char* campo : {"CHAVEACESSO", "PROTOCOLO", "STATUS", "NFCEASSINADAXML"})
        if (plat::Trim(consultas::Texto(*nota, campo)).empty()) {
            ExibeMensagem("A NFC-e de número " + numero + " e série " + serie +
                              " não foi emitida corretamente e possui inconsistências" + " em seus dados.\r\n" +
                              " Por favor entre em contato com o suporte.",
                          tmErro, btOk);
            // Asks the application to close after the user has read the message. The false result
            // still matters, as the caller must stop its own work in the meantime.
            SolicitaTerminoAplicacao();
            return false;
        }
    return true;
}

bool TDmFireBird::ReducaoZDataSomenteDesteEcf(bool Verifica, plat::TDateTime Data) {
    // With the check switched off the answer is true without touching the database or the printer.
    if (!Verifica) return true;
    TReducoeszDao dao(*CnMirvano);
    std::unique_ptr<TColReducoesz> reducoes = dao.buscar(
        "WHERE CODEMPRESA = " + plat::QuotedStr(consultas::CodEmpresaPdv(params_)) +
        " AND DATAMOVIMENTO = " + plat::QuotedStr(plat::FormatDateTime("dd.mm.yyyy", Data)) + " ");
    // No reductions on that date means none from another printer, so the answer is true, as it is
    // for an empty collection.
    if (!reducoes) return true;
    const std::string serie = paf::Dispositivo().getNumeroSerie();
    for (int i = 0; i < reducoes->Count(); ++i)
        if (reducoes->GetItem(i)->Numserie != serie) return false;
    return true;
}

// Tells whether the other printers of the company have done their Z reduction for the date. The
// reduction of this printer itself is not required.
bool TDmFireBird::VerificaReducoesZDemaisEcfs(plat::TDateTime Data) {
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    std::unique_ptr<TColPdvfisc> ecfs = TPdvfiscDao(*CnMirvano).buscarTodos();
    int daEmpresa = 0;
    if (ecfs)
        for (int i = 0; i < ecfs->Count(); ++i)
            if (ecfs->GetItem(i)->Codempresa == empresa) ++daEmpresa;
    // When the only registered printer belongs to this company there are no others to wait for, so
    // the reductions need not be read.
    if (ecfs && ecfs->Count() == 1 && daEmpresa == 1) return true;
    std::unique_ptr<TColReducoesz> reducoes = TReducoeszDao(*CnMirvano).buscar(
        "WHERE CODEMPRESA = " + plat::QuotedStr(empresa) +
        " AND DATAMOVIMENTO = " + plat::QuotedStr(plat::FormatDateTime("dd.mm.yyyy", Data)) + " ");
    if (!reducoes) return false;
    const std::string serie = paf::Dispositivo().getNumeroSerie();
    int outras = 0;
    for (int i = 0; i < reducoes->Count(); ++i)
        if (reducoes->GetItem(i)->Numserie != serie) ++outras;
    TControlePDV* controle = ControlePDV();
    // In this mode the rule is reversed: the answer is true only if no other printer has a
    // reduction on that date.
    if (controle && controle->usaDataUltimaReducao) return outras == 0;
    // Each printer except this one has to be accounted for: with three registered, exactly two
    // reductions from others are needed, and one or three give false.
    return outras == daEmpresa - 1;
}

std::string TDmFireBird::BuscaCodVendedorPorIdJava(const std::string& IdJava) {
    // A blank identifier returns before the query. Trimming serves only this test; the value is
    // bound below as it was received.
    if (plat::Trim(IdJava).empty()) return std::string();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlVendedorPorIdJava());
    q->ParamByName("PIDJAVA").AsString(IdJava);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CODVENDEDOR");
}

double TDmFireBird::CalculaRemanescenteBico(const std::string& CodBico, plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRemanescenteBico());
    q->ParamByName("PCODBICO").AsString(CodBico);
    q->ParamByName("PDATA").AsDate(Data);
    q->Open();
    // A nozzle without readings on that date gives 0, which the caller can't tell apart from
    // readings that match exactly.
    if (q->Eof()) return 0;
    // The difference between the two meter readings less the litres recorded, rounded once at the
    // end so that partial roundings don't add up: 1500.50 - 1400.00 - 100.25 leaves 0.25.
    return ArredondaValor(2, consultas::Numero(*q, "ENCERRATEFINAL") - consultas::Numero(*q, "ENCERRANTEINICIAL") -
                                 consultas::Numero(*q, "LITRAGEM"));
}
