// The fiscal day of the till in its base: the reduction Z as the printer reported it (REDUCAOZ_C,
// REDUCAOZ_I and the PAF-ECF records REDUCOESZ, DETALHEREDUCOESZ with their mirrors), bleeds and
// supplies, other documents of the printer, and the small reads of the day.
#include <exception>
#include <memory>

#include "core/usuariobo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/dadossangria.h"
#include "pos-model/demaisdocumentos.h"
#include "pos-model/logecf.h"
#include "statutory/anexos.h"
#include "statutory/davemitidos.h"
#include "posdata/firebird/catalogo_fiscal_day.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// The source name that the log calls in these methods pass along with their message.
const char* const kOrigem = "TDmFireBird";

TLogECF& Log() { return TLogECF::getInstancia(); }

// The grand total the printer reports as text, in either decimal form.
double ValorTexto(const std::string& texto) {
    // The text is tried as it stands first, then with its dots turned into commas, so "1234.56" is
    // tried again as "1234,56" when the first attempt refuses it. Text that neither attempt
    // accepts gives 0 instead of an error, so the reduction is still written, with a zero general
    // total.
    const std::string t = plat::Trim(texto);
    double valor = 0;
    if (plat::TryStrToFloat(t, valor)) return valor;
    if (plat::TryStrToFloat(plat::ReplaceAll(t, ".", ","), valor)) return valor;
    return 0;
}

// The operator of the till's controller.
std::string CodigoOperadorPdv() { return vendas::CodigoOperador(); }
std::string NomeOperadorPdv() {
    // The controller and its operator can both be absent, so each pointer is tested before it is
    // followed; the name is then empty and the texts that quote it end at "Op. ".
    TControlePDV* c = ControlePDV();
    return c && c->operador ? c->operador->Nome : std::string();
}
// The user of the controller's operator wins when it is filled in. Otherwise the
// UsuarioOperadorLogado callback of the data module is asked, and when that is not set the result
// is empty. GravaSangria uses this to find the open shift.
std::string UsuarioOperadorPdv(const TDmFireBird& dm) {
    TControlePDV* c = ControlePDV();
    if (c && c->operador && !c->operador->Usuario.empty()) return c->operador->Usuario;
    return dm.UsuarioOperadorLogado ? dm.UsuarioOperadorLogado() : std::string();
}

// The identification of the printer in the PAF-ECF texts: the user number (two characters of
// the operator's code from its fourth), the additional-memory letter and the model.
struct TIdentificacaoEcf {
    // These three go together into the mirror texts of the reduction, of its details and of the
    // other documents, so a caller fetches them once and uses the same set for all the mirrors of
    // one operation.
    std::string NumeroUsuario, MFAdicional, Modelo;
};
// Builds the identification from two sources: the operator's code for the user number and the ECF
// record for the other two fields. An operator code "000123" gives "12", its fourth and fifth
// characters.
TIdentificacaoEcf IdentificacaoEcf(TDmFireBird& dm) {
    TIdentificacaoEcf id;
    id.NumeroUsuario = plat::Copy(CodigoOperadorPdv(), 4, 2);
    const std::string caixa = paf::Dispositivo().getNumeroCaixa();
    // The record is looked up by three characters of the printer's till number, starting at the
    // second: "0012" is searched as "012". When no record comes back, the letter and the model
    // stay empty and the mirror is generated with them blank.
    if (std::unique_ptr<TECFUtilizado> ecf = dm.BuscaEcfUtilizado(plat::Copy(caixa, 2, 3))) {
        id.MFAdicional = ecf->MFAdicional;
        id.Modelo = ecf->Modelo;
    }
    return id;
}

} // namespace

// Joins a totalizer code and its index into the name that goes into the detail mirror; the first
// letter decides on which side the index stands. With index 1, "T1800" becomes "01T1800" and "F"
// becomes "F1". A code with another first letter, or an empty one, is returned unchanged and the
// index is dropped.
std::string TDmFireBird::NomeTotalizador(const std::string& Codigo, int Sequencia) {
    const char primeiro = Codigo.empty() ? '\0' : Codigo[0];
    if (primeiro == 'T' || primeiro == 'S') return paf::Funcoes().IntToStrZero(Sequencia, 2) + Codigo;
    if (primeiro == 'F' || primeiro == 'I' || primeiro == 'N') return Codigo + plat::IntToStr(Sequencia);
    return Codigo;
}

// ---- Reduction Z, bleeds and daily checks --------------------------------------------------

void TDmFireBird::PrimeiroCupomDia(std::string& Cupom, plat::TDateTime DataReducao) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The flag is the sole difference from UltimoCupomDia: true asks for the first coupon of the
    // day, false for the last. Both methods bind the same parameters, so a change to the filter
    // belongs in both.
    q->SetSQL(catalogo::SqlCupomLimiteDia(true));
    q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
    q->ParamByName("PPDV").AsString(paf::Zeros(vendas::NumeroPdv(params_), 4));
    q->ParamByName("PDATA").AsDate(DataReducao);
    q->Open();
    // The output is overwritten in either case, so a day without coupons leaves an empty string
    // and not what the caller had in it.
    Cupom = q->Eof() ? std::string() : consultas::Texto(*q, "CUPOM");
}

void TDmFireBird::UltimoCupomDia(std::string& Cupom, plat::TDateTime DataReducao) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlCupomLimiteDia(false));
    q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
    q->ParamByName("PPDV").AsString(paf::Zeros(vendas::NumeroPdv(params_), 4));
    q->ParamByName("PDATA").AsDate(DataReducao);
    q->Open();
    // As with the first coupon, no row means an empty text, which FGravaDadosReducaoZ then binds
    // as the final COO.
    Cupom = q->Eof() ? std::string() : consultas::Texto(*q, "CUPOM");
}

// Writes the header of the reduction and then one row per totalizer, linked by serial number and
// movement date. The first and last coupons come from the base, while the counters and values come
// from Dados. A failed statement is logged and thrown again with the message for the operator, so
// the method returns true or throws. It does not look for an earlier reduction; ExisteReducaoZ
// answers that with the same two keys.
bool TDmFireBird::FGravaDadosReducaoZ(TDadosReducaoZ* Dados) {
    Log().Debug(std::string(kOrigem), "TDmFireBird.FGravaDadosReducaoZ");
    std::string cooInicial, cooFinal;
    PrimeiroCupomDia(cooInicial, Dados->DataMovimento);
    UltimoCupomDia(cooFinal, Dados->DataMovimento);
    // The gross sale is the taxed total of the totalizer list, not the VendaBrutaDiaria field.
    // GravaReducaoZ takes it from the same place, so both sets of records carry the same figure
    // for the same data.
    const double vendaBruta = Dados->Aliquotas.GetTotalTributado();
    const double totalGeral = ValorTexto(Dados->GrandeTotal);

    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlGravaReducaoZC());
    q->ParamByName("PNUMSERIE").AsString(Dados->NumSerie);
    q->ParamByName("PDATAREDUCAO").AsDate(Dados->DataMovimento);
    q->ParamByName("PMAQUINA").AsString(Dados->Maquina);
    q->ParamByName("PCOOINICIAL").AsString(cooInicial);
    q->ParamByName("PCOOFINAL").AsString(cooFinal);
    q->ParamByName("PCONTADORREDUCOES").AsString(Dados->Crz);
    q->ParamByName("PREINICIOOPERACAO").AsString(Dados->Cro);
    q->ParamByName("PVENDABRUTA").AsFloat(vendaBruta);
    q->ParamByName("PTOTALIZADORGERAL").AsFloat(totalGeral);
    q->ParamByName("PCANCELAMENTOS").AsFloat(Dados->Cancelamentos);
    q->ParamByName("PDESCONTOS").AsFloat(Dados->Descontos);
    Log().Debug(std::string(kOrigem), "Gravando ReducaoZ_C:  - VendaBruta: " + plat::FloatToStr(vendaBruta) +
                                          " - TotalGeral: " + plat::FloatToStr(totalGeral) +
                                          " - Cancelamentos: " + plat::FloatToStr(Dados->Cancelamentos) +
                                          " - Descontos: " + plat::FloatToStr(Dados->Descontos));
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        Log().Erro(std::string(kOrigem), std::string("Falha durante a gravação da reduçãoZ: ") + e.what());
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do cabeçalho da Redução Z !\rMotivo: ") +
                              e.what());
    }

    for (int i = 0; i < Dados->Aliquotas.Count(); ++i) {
        const TAliquota& aliquota = *Dados->Aliquotas.GetItem(i);
        // Each totalizer gets its own query object, so no parameter value can carry over from the
        // previous row.
        std::unique_ptr<plat::db::Query> item;
        CriaQuery(item);
        item->SetSQL(catalogo::SqlGravaReducaoZI());
        item->ParamByName("PNUMSERIE").AsString(Dados->NumSerie);
        item->ParamByName("PDATAREDUCAO").AsDate(Dados->DataMovimento);
        item->ParamByName("PICMS").AsString(aliquota.Codigo);
        item->ParamByName("PVALORICMS").AsFloat(aliquota.Valor);
        // The log line shows at most five characters of the code, while the row receives the whole
        // code.
        Log().Debug(std::string(kOrigem), "Gravando ReducaoZ_I: " + plat::Copy(aliquota.Codigo, 1, 5) +
                                              " - Valor: " + plat::FloatToStr(aliquota.Valor));
        try {
            item->ExecSQL();
        } catch (const std::exception& e) {
            Log().Erro(std::string(kOrigem), std::string("Falha durante a gravação da reduçãoZ_i: ") + e.what());
            throw plat::Exception(
                std::string("Ocorreu um erro durante a gravação dos ítens da Redução Z !\rMotivo: ") + e.what());
        }
    }
    return true;
}

bool TDmFireBird::ExisteReducaoZ(const std::string& NumSerie, const std::string& DataReducao) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlExisteReducaoZ());
    q->ParamByName("PNUMSERIE").AsString(NumSerie);
    // The date arrives as text in the local format and is bound as a date, the same type
    // FGravaDadosReducaoZ uses when it writes the column's value.
    q->ParamByName("PDATAREDUCAO").AsDate(plat::StrToDate(DataReducao));
    q->Open();
    return !q->Eof() && consultas::Inteiro(*q, "TOTAL") > 0;
}

// Takes the code returned by the query, adds one and pads it to eight digits, so "00000041" gives
// "00000042". No row, or a code that is not a number, counts as 0 and gives "00000001".
void TDmFireBird::ProximoCodigoSangria(std::string& Codigo) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlProximoCodigoSangria());
    q->Open();
    const long long maior = q->Eof() ? 0 : plat::StrToInt64Def(plat::Trim(consultas::Texto(*q, "CODIGO")), 0);
    Codigo = paf::Funcoes().IntToStrZero(maior + 1, 8);
}

// Records a bleed or a supply in three steps: the row itself, its mirror and, when the till is set
// up for it, the cash movement. The counters, the shift and the mirror are prepared before the
// insert, because they come from the printer and from other reads. Failure to insert throws;
// failure to store the mirror returns false.
bool TDmFireBird::GravaSangria(TDadosSangria* Dados) {
    TParamsEcf& p = params_;
    TJixImp& ecf = paf::Dispositivo();
    const std::string valor = plat::FloatToStr(Dados->Valor);
    Log().Debug(std::string(kOrigem),
                "SANGRIA: Usuario " + Dados->Usuario + ", Valor " + valor + ", Motivo " + Dados->Motivo);

    // These flags choose the optional columns of the insert and, further down, which optional
    // parameters are bound. The statement and the bindings must use the same flags, or a parameter
    // would be left unbound or a missing one would be set. Checkout alone counts as NFC-e, so it
    // also selects the NFC-e series.
    const bool usaNFCe = p.UsaNFCe || p.Checkout;
    const bool comSerie = usaNFCe || p.UsaSatCfe || p.UsaMFe || p.UsaNFSe;
    const bool comControle = p.UsaPosto == "S";
    const bool comIdCaixa = p.UsaIdentificadorCheckout && p.CheckoutId > 0;
    const std::string pdv = vendas::NumeroPdv(p);

    std::string codigo;
    ProximoCodigoSangria(codigo);
    // Both counters are read once and kept, so the row and the mirror carry the same numbers even
    // if the printer moves on meanwhile.
    const int coo = ecf.getContadorCOO();
    const int gnf = ecf.getNumeroOperacoesNaoFiscais();
    std::string turno, controleTurno;
    // The shift has three sources, tried in this order: the seller's shift line for a station, the
    // open cash register when closing is done per ECF, and otherwise the shift of the logged user
    // at the present time. Only the first also supplies the control number, which is why the
    // PCONTROLE binding depends on the same flag.
    if (comControle) {
        TControlePDV* c = ControlePDV();
        const std::string linha =
            BuscaTurnoVendedor(c && c->operador ? c->operador->CodVendedor : std::string(), false);
        // The line has fixed columns: the shift takes positions 41 and 42, and the control number
        // the 15 characters from 63 to 77, trimmed of padding. A change to the layout in
        // BuscaTurnoVendedor must be matched here.
        turno = plat::Copy(linha, 41, 2);
        controleTurno = plat::Trim(plat::Copy(linha, 63, 15));
    } else if (p.UsaFechamentoCaixaporEcf == 1) {
        turno = BuscaCaixaAberto();
    } else {
        turno = TUsuarioBO::getInstancia().retornaTurnoCaixaAberto(vendas::Empresa(p), UsuarioOperadorPdv(*this),
                                                                    plat::Now());
    }
    const std::string md5 = paf::Funcoes().GeraEspelhoDetalheCupomR7(
        ecf.getNumeroSerie(), "000000", paf::Funcoes().IntToStrZero(coo, 6), gnf);

    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlGravaSangria(comSerie, comControle, comIdCaixa));
    q->ParamByName("PCODSANGRIA").AsString(codigo);
    q->ParamByName("PUSUARIO").AsString(Dados->Usuario);
    q->ParamByName("PDATASANGRIA").AsDate(Dados->DataSangria);
    q->ParamByName("PHORASANGRIA").AsString(Dados->HoraSangria);
    q->ParamByName("PVALOR").AsFloat(Dados->Valor);
    q->ParamByName("PDC").AsString(Dados->DC);
    q->ParamByName("PQLIBEROU").AsString(Dados->QLiberou);
    q->ParamByName("PMOTIVO").AsString(Dados->Motivo);
    q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(p));
    q->ParamByName("PCODOPER").AsString(CodigoOperadorPdv());
    q->ParamByName("PCOO").AsString(paf::Funcoes().IntToStrZero(coo, 6));
    q->ParamByName("PGNF").AsString(paf::Funcoes().IntToStrZero(gnf, 6));
    q->ParamByName("PCODTURNO").AsString(turno);
    q->ParamByName("PMAQUINA").AsString(paf::Zeros(ecf.getNumeroCaixa(), 4));
    // With NFC-e or checkout the series is the configured one; with SAT, MFe or NFSe the same
    // column receives the till number.
    if (comSerie) q->ParamByName("PSERIENFCE").AsString(usaNFCe ? p.SerieNFCe : pdv);
    if (comControle) q->ParamByName("PCONTROLE").AsString(controleTurno);
    if (comIdCaixa) q->ParamByName("PIDCAIXA").AsInteger(p.CheckoutId);
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        Log().Erro(std::string(kOrigem), "Erro ao gravar Sangria: Usuario " + Dados->Usuario + ", Valor " + valor +
                                             ". Exceção: " + e.what());
        throw plat::Exception(
            std::string("Ocorreu um erro durante a gravação dos dados da Sangria/Suprimento !\rMotivo: ") + e.what());
    }

    // The mirror is stored under the code just inserted, so this call must follow the insert. When
    // it reports failure the row has already been executed, and the method leaves before the cash
    // movement.
    if (!SalvaEspelhoSangria(codigo, Dados->Usuario, md5)) {
        Log().Debug(std::string(kOrigem), "SANGRIA: Não gravou MD5");
        return false;
    }
    // A cash movement needs one of the two cash controls switched on and at least one of the two
    // accounts filled in; otherwise the bleed ends with its row and mirror.
    if ((p.UsaAberturaCaixa == "S" || p.UsaFechamentoCaixaporEcf == 1) &&
        (!p.Contacxsup.empty() || !p.Contacxsan.empty())) {
        const std::string cupom = ecf.getNumeroCupom();
        // The document number is the prefix, the till and the printer's coupon in sequence: till
        // "001" and coupon "000123" give "56001000123".
        const std::string documento = "56" + pdv + cupom;
        // Only DC equal to "C" is a supply; any other value is handled as a bleed. The letter of
        // the cash movement is the opposite one: a supply is posted as "D" to Contacxsup, a bleed
        // as "C" to Contacxsan.
        const bool suprimento = Dados->DC == "C";
        Log().Debug(std::string(kOrigem), "SANGRIA: Gerando movimento de caixa: Doc. " + documento);
        if (suprimento)
            GravaMovimentoCaixa("Ref. ao suprimento " + pdv + cupom + ", Op. " + NomeOperadorPdv(), documento,
                                p.Contacxsup, Dados->Valor, "D", 0);
        else
            GravaMovimentoCaixa("Ref. a sangria " + pdv + cupom + ", Op. " + NomeOperadorPdv(), documento,
                                p.Contacxsan, Dados->Valor, "C", 0);
    }
    return true;
}

std::unique_ptr<TColRelGerencAliquota> TDmFireBird::BuscaAliquotasRelGerencial(const std::string& Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlAliquotasRelGerencial());
    q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
    q->ParamByName("PDATA").AsDate(plat::StrToDate(Data));
    q->ParamByName("PMAQUINA").AsString(paf::Dispositivo().getNumeroCaixa());
    q->Open();
    // No rows gives a null pointer, not an empty list, so the caller has to test the result before
    // walking through it.
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColRelGerencAliquota>();
    for (; !q->Eof(); q->Next()) {
        auto linha = std::make_unique<TRelGerencAliquota>();
        linha->Codigo = consultas::Texto(*q, "CODALIQICMS");
        linha->Base = consultas::Numero(*q, "BASE");
        // The tax is worked out here from the base and the percentage: a base of 200.00 at 18
        // gives 36.00. It is not rounded at this point.
        linha->Valor = linha->Base * consultas::Numero(*q, "ALIQICMS") / 100;
        lista->Add(std::move(linha));
    }
    return lista;
}

bool TDmFireBird::VerificaMovimentoUnicoDia(const std::string& CodEmpresa, const std::string& Maquina,
                                            plat::TDateTime DataIni) {
    std::unique_ptr<plat::db::Query> q;
    // The other methods here ask for their query through CriaQuery; this one goes through
    // CriaQueryServidor, so the days are counted on the connection that call supplies.
    CriaQueryServidor(q, true);
    q->SetSQL(catalogo::SqlDiasMovimento());
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PMAQUINA").AsString(Maquina);
    q->ParamByName("PDATAINI").AsDateTime(DataIni);
    q->Open();
    // The answer is true for exactly one day of movement. No row, zero days and two or more days
    // all give false, so false does not tell an idle till from a busy one.
    return !q->Eof() && consultas::Inteiro(*q, "DIAS") == 1;
}

// ---- Reduction records and other ECF documents ----------------------------------------------

std::unique_ptr<TDadosReducaoZ> TDmFireBird::BuscaReducaoZ(const std::string& CodEmpresa, const std::string& Maquina,
                                                           const std::string& NumSerie) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlBuscaReducaoZ());
    q->ParamByName("CODEMP").AsString(CodEmpresa);
    q->ParamByName("MAQUINA").AsString(Maquina);
    q->ParamByName("NUMSERIE").AsString(NumSerie);
    // The filter is the present moment as text, with the time included (nn stands for minutes), so
    // the result depends on when the method is called.
    q->ParamByName("DATAMOVIMENTO").AsString(plat::FormatDateTime("dd.mm.yyyy hh:nn:ss", plat::Now()));
    q->Open();
    // Null means that no reduction matched. A found one carries just the header fields read below;
    // the totalizer list is not loaded, so the object is not a full copy of what GravaReducaoZ
    // received.
    if (q->Eof()) return nullptr;
    // Only the reading of the fields is wrapped with this message; an error while opening the
    // query above reaches the caller as it was raised.
    try {
        auto dados = std::make_unique<TDadosReducaoZ>();
        dados->NumSerie = consultas::Texto(*q, "NUMSERIE");
        dados->DataMovimento = q->FieldByName("DATAMOVIMENTO").AsDateTime();
        dados->Maquina = consultas::Texto(*q, "MAQUINA");
        dados->Crz = consultas::Texto(*q, "CRZ");
        dados->Cro = consultas::Texto(*q, "CRO");
        dados->VendaBrutaDiaria = consultas::Numero(*q, "VENDABRUTADIARIA");
        dados->Coo = consultas::Texto(*q, "COO");
        // The emission date can be null in the base; the field then keeps the value it was
        // constructed with.
        if (!consultas::Nulo(*q, "DATAEMISSAO")) dados->DataEmissao = q->FieldByName("DATAEMISSAO").AsDateTime();
        dados->HoraEmissao = consultas::Texto(*q, "HORAEMISSAO");
        return dados;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar componentes da Redução Z:\r") + e.what());
    }
}

// Writes the PAF-ECF records of the reduction: header, header mirror, then each detail row
// followed by its mirror. The result tells whether all mirrors were stored, or that the reduction
// was already there; a failed insert throws.
bool TDmFireBird::GravaReducaoZ(TDadosReducaoZ* Dados) {
    const std::string empresa = vendas::Empresa(params_);
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlContaReducoesZ());
        q->ParamByName("PCODEMPRESA").AsString(empresa);
        q->ParamByName("PMAQUINA").AsString(Dados->Maquina);
        q->ParamByName("PNUMSERIE").AsString(Dados->NumSerie);
        q->ParamByName("PDATAMOVIMENTO").AsDate(Dados->DataMovimento);
        q->Open();
        // A reduction already recorded for this company, machine, serial number and movement date
        // counts as success. Nothing is written again, neither details nor mirrors, so repeating
        // the call does not duplicate rows.
        if (!q->Eof() && consultas::Inteiro(*q, "TOTAL") > 0) return true;
    }
    const std::string operador = CodigoOperadorPdv();
    const TIdentificacaoEcf id = IdentificacaoEcf(*this);
    const double vendaBruta = Dados->Aliquotas.GetTotalTributado();

    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlGravaReducoesZ());
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->ParamByName("PMAQUINA").AsString(Dados->Maquina);
    q->ParamByName("PNUMSERIE").AsString(Dados->NumSerie);
    q->ParamByName("PDATAMOVIMENTO").AsDate(Dados->DataMovimento);
    q->ParamByName("PCRZ").AsString(Dados->Crz);
    q->ParamByName("PCOO").AsString(Dados->Coo);
    q->ParamByName("PCRO").AsString(Dados->Cro);
    q->ParamByName("PDATAEMISSAO").AsDate(Dados->DataEmissao);
    q->ParamByName("PHORAEMISSAO").AsString(Dados->HoraEmissao);
    q->ParamByName("PVENDABRUTADIARIA").AsFloat(vendaBruta);
    q->ParamByName("PDESCONTOISSQN").AsInteger(static_cast<int>(Dados->DescontoISSQN));
    q->ParamByName("PCODIGOOPERADOR").AsString(operador);
    // The mirror is generated from the same values bound to the row above, including the computed
    // gross sale. A field changed in one place must be changed in the other, or the mirror no
    // longer describes the row.
    const std::string md5 = paf::Funcoes().GeraEspelhoRedZ(
        Dados->NumSerie, id.MFAdicional, id.Modelo, id.NumeroUsuario, Dados->Crz, Dados->Coo, Dados->Cro,
        Dados->DataMovimento, Dados->DataEmissao, Dados->HoraEmissao, vendaBruta, "N");
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação do cabeçalho da Redução Z !\rMotivo: ") +
                              e.what());
    }
    // Without the header mirror the method stops here, and no detail row is written.
    if (!SalvaEspelhoReducaoZ(Dados->Maquina, Dados->NumSerie, md5, Dados->DataMovimento)) return false;

    bool resultado = true;
    for (int i = 0; i < Dados->Aliquotas.Count(); ++i) {
        const TAliquota& aliquota = *Dados->Aliquotas.GetItem(i);
        // The detail mirror holds the composed totalizer name, while the row keeps the bare code
        // and the index in separate columns: "T1800" with index 1 is "01T1800" in the mirror.
        const std::string md5Item = paf::Funcoes().GeraEspelhoDetalheRedZ(
            Dados->NumSerie, id.MFAdicional, id.Modelo, id.NumeroUsuario, Dados->Crz,
            NomeTotalizador(aliquota.Codigo, aliquota.Indice), aliquota.Valor);
        std::unique_ptr<plat::db::Query> item;
        CriaQuery(item);
        item->SetSQL(catalogo::SqlGravaDetalheReducoesZ());
        item->ParamByName("PCodEmpresa").AsString(empresa);
        item->ParamByName("PMaquina").AsString(Dados->Maquina);
        item->ParamByName("PNumSerie").AsString(Dados->NumSerie);
        item->ParamByName("PDataMovimento").AsDate(Dados->DataMovimento);
        item->ParamByName("PCrz").AsString(Dados->Crz);
        item->ParamByName("PCodigoAliquota").AsString(aliquota.Codigo);
        item->ParamByName("PValorAcumulado").AsFloat(aliquota.Valor);
        // The sequence is the totalizer's own index, not the loop counter. The detail mirror is
        // stored under this same index, so the two must stay equal.
        item->ParamByName("PSequencia").AsInteger(aliquota.Indice);
        item->ParamByName("PCodigooperador").AsString(operador);
        try {
            item->ExecSQL();
        } catch (const std::exception& e) {
            throw plat::Exception(
                std::string("Ocorreu um erro durante a gravação dos detalhes da Redução Z !\rMotivo: ") + e.what());
        }
        // A detail mirror that fails does not end the loop: the remaining totalizers are still
        // written, and the false is reported at the end.
        if (!SalvaEspelhoDetalheReducaoZ(Dados->Maquina, Dados->NumSerie, md5Item, aliquota.Indice,
                                         Dados->DataMovimento))
            resultado = false;
    }
    return resultado;
}

void TDmFireBird::GravaDemaisDocumentos(TDemaisDocumentos* Documento) {
    // With this brand value nothing is recorded: neither row nor mirror.
    if (params_.Marca == "DEMONSTRAÇÃO") return;
    // The duplicate check and the row use the same fiscal date and the COO in six digits, so a
    // document is written once per COO even across midnight.
    if (ExisteDemaisDocumentoCoo()) return;
    TJixImp& ecf = paf::Dispositivo();
    const std::string caixa = ecf.getNumeroCaixa();
    const std::string serie = ecf.getNumeroSerie();
    // The fiscal date is read once and serves both the row and its mirror, as do the till and
    // serial number, so that the mirror is filed under the keys of the row just inserted.
    const plat::TDateTime data = consultas::DataMovimento();
    const TIdentificacaoEcf id = IdentificacaoEcf(*this);

    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlGravaDemaisDocumentos());
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PMAQUINA").AsString(caixa);
    q->ParamByName("PCODIGOOPERADOR").AsString(CodigoOperadorPdv());
    q->ParamByName("PNUMSERIE").AsString(serie);
    q->ParamByName("PDATAMOVIMENTO").AsDate(data);
    // The row stores the COO as six-digit text, 123 as "000123", while the mirror calls receive
    // the number as it came in the document.
    q->ParamByName("PCOO").AsString(paf::Funcoes().IntToStrZero(Documento->COO, 6));
    q->ParamByName("PGNF").AsInteger(Documento->GNF);
    q->ParamByName("PGRG").AsInteger(Documento->GRG);
    q->ParamByName("PCDC").AsInteger(Documento->CDC);
    q->ParamByName("PDENOMINACAO").AsString(Documento->Denominacao);
    q->ParamByName("PDATAFINALEMISSAO").AsDate(Documento->DataFinalEmissao);
    q->ParamByName("PHORAFINALEMISSAO").AsString(Documento->HoraFinalEmissao);
    const std::string md5 = paf::Funcoes().GeraEspelhoDemaisDocEmitECF(
        serie, id.MFAdicional, id.Modelo, id.NumeroUsuario, Documento->Denominacao, Documento->HoraFinalEmissao,
        Documento->COO, Documento->GNF, Documento->CDC, Documento->GRG, Documento->DataFinalEmissao);
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao gravar dados da impressão do documento emitido!\rMotivo: ") +
                              e.what());
    }
    SalvaEspelhoDemaisDocumentos(caixa, serie, md5, data, Documento->COO);
}
