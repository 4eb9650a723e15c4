// The SAT device's printouts on the receipt module: cash reports, the receivable receipt and the
// card voucher.
#include <exception>

#include "devices-interface/controlepdv.h"
#include "fiscal-docs/sat.h"
#include "fiscal-docs/sat/extratoscfesat.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "posdata-interface/dmpdvfisc.h"

namespace {

// Gives empty text when the data module does not exist, so a report can still be printed without a
// shift.
std::string TurnoAtual() {
    TDmPdvFisc* dm = DmPdvFisc();
    return dm ? dm->BuscaDescricaoTurno() : std::string();
}

} // namespace

// Must run before Prepara, since it sets the variables the report is prepared with. The configured
// printer replaces the module's only when UsaSatCfe is on and a name is given; otherwise
// dm.impressora stays as it was.
void TSAT::configuraRelatorio(plat::report::Report& relatorio) {
    TdmExtratosCfeSAT& dm = TdmExtratosCfeSAT::Instancia();
    TParamsEcf* p = ParamsEcf();
    if (p && p->UsaSatCfe && !p->ImpressoraSat.empty()) dm.impressora = p->ImpressoraSat;
    // A missing margin becomes "0", so both variables hold a value even without parameters.
    const std::string esq = p && !p->MargemEsquerda.empty() ? p->MargemEsquerda : "0";
    const std::string dir = p && !p->MargemDireita.empty() ? p->MargemDireita : "0";
    relatorio.variables["MARGEM_ESQ"] = plat::Variant(plat::QuotedStr(esq));
    relatorio.variables["MARGEM_DIR"] = plat::Variant(plat::QuotedStr(dir));
}

// Fills one row of cdsRelCaixa, configures the report, prepares it and prints it. The module is
// released on the normal path and when filling the row fails. Company and operator fields are left
// unset when those objects do not exist.
bool TSAT::RelatorioCaixa(const std::string& movimento, const std::string& motivo, const std::string& turno,
                          double valor) {
    TdmExtratosCfeSAT& dm = TdmExtratosCfeSAT::Instancia();
    dm.mostraDialogo = false;
    try {
        plat::RowSet& c = dm.cdsRelCaixa;
        c.Append();
        if (TEmpresa* e = EmpresaPdv()) {
            c.FieldByName("RazaoSocial").AsString(e->Razaosocial);
            c.FieldByName("Endereco").AsString(e->Endereco + ", " + e->Numero + " - " + e->Bairro);
            c.FieldByName("CidadeEstado").AsString(e->Cidade + " - " + e->Estado);
        }
        c.FieldByName("Movimento").AsString(movimento);
        c.FieldByName("Valor").AsString(plat::FormatFloat("0.00", valor));
        c.FieldByName("Data").AsString(getData());
        c.FieldByName("Hora").AsString(getHora());
        if (TControlePDV* pdv = ControlePDV(); pdv && pdv->operador) {
            c.FieldByName("Usuario").AsString(pdv->operador->Usuario);
            c.FieldByName("Operador").AsString(pdv->operador->Nome);
        }
        // The test reads as (turno empty or SANGRIA) ? current shift : turno. A withdrawal
        // therefore shows the current shift, while a SUPRIMENTO with a given turno keeps it.
        c.FieldByName("Turno").AsString(turno.empty() || movimento == "SANGRIA" ? TurnoAtual() : turno);
        c.FieldByName("Motivo").AsString(motivo);
        c.Post();
    } catch (...) {
        // Released before the exception goes on, so the half-filled row is not left for the next
        // report.
        TdmExtratosCfeSAT::Libera();
        throw;
    }
    configuraRelatorio(dm.RelCaixa);
    // Imprime runs only if Prepara succeeds. The result is kept in ok because dm is not to be used
    // after Libera.
    const bool ok = dm.Prepara(dm.RelCaixa) && dm.Imprime(dm.RelCaixa);
    TdmExtratosCfeSAT::Libera();
    return ok;
}

bool TSAT::sangria(const std::string& descricao, double valor) { return RelatorioCaixa("SANGRIA", descricao, "", valor); }

bool TSAT::suprimento(const std::string& descricao, const std::string& turno, double valor) {
    return RelatorioCaixa("SUPRIMENTO", descricao, turno, valor);
}

// The opening of the day is printed as a SUPRIMENTO with an empty reason.
bool TSAT::aberturaDia(const std::string& turno, double valor) { return suprimento("", turno, valor); }

// Follows the same steps as RelatorioCaixa, with its own row set and report: fill, configure,
// prepare, print, release.
bool TSAT::imprimeComprovanteRecebimento(const std::string& vendedor, const std::string& texto, double valorDocumento,
                                         double juros) {
    TdmExtratosCfeSAT& dm = TdmExtratosCfeSAT::Instancia();
    try {
        plat::RowSet& r = dm.cdsReceber;
        r.Append();
        r.FieldByName("ValorDocumento").AsFloat(valorDocumento);
        r.FieldByName("ValorJuros").AsFloat(juros);
        r.FieldByName("Texto").AsString(texto);
        // Holds the total with interest: a document of 100.00 with 2.50 of interest gives 102.50.
        r.FieldByName("Difereca").AsFloat(valorDocumento + juros);
        r.FieldByName("vendedor").AsString(vendedor);
        r.Post();
    } catch (...) {
        TdmExtratosCfeSAT::Libera();
        throw;
    }
    configuraRelatorio(dm.RelReceber);
    const bool ok = dm.Prepara(dm.RelReceber) && dm.Imprime(dm.RelReceber);
    TdmExtratosCfeSAT::Libera();
    return ok;
}

bool TSAT::imprimeTextoNaoFiscal(const TListaTextos& linhas) { return imprimeLinhasTEF(linhas); }

// Reads the printer's name without looking at UsaSatCfe, unlike configuraRelatorio; empty text
// leaves the module's printer alone.
std::string TSAT::impressoraComprovante() const {
    TParamsEcf* p = ParamsEcf();
    return p ? p->ImpressoraSat : std::string();
}

// Takes the list by value because the feed lines are added to it, which leaves the caller's list
// untouched.
bool TSAT::imprimeLinhasTEF(TListaTextos linhas) {
    TdmExtratosCfeSAT& dm = TdmExtratosCfeSAT::Instancia();
    TParamsEcf* p = ParamsEcf();
    const std::string impressora = impressoraComprovante();
    if (!impressora.empty()) dm.impressora = impressora;
    // Adds EspacoEntreLin blank lines at the end; with no parameters the loop does not run.
    for (int i = 0; p && i < p->EspacoEntreLin; ++i) linhas.push_back(" ");
    std::string texto;
    // Each line is brought to 50 characters: one of 60 loses its last 10, one of 20 gets 30
    // spaces.
    for (const std::string& l : linhas) texto += plat::PadRight(l.substr(0, 50), 50) + "\r\n";
    return imprimeComprovanteTEF(texto);
}

// Works on a single row: the first voucher appends it and later ones overwrite it, so an earlier
// text is not printed again. The module is not released here, so the row can still be there on the
// next call.
bool TSAT::imprimeComprovanteTEF(const std::string& texto) {
    TdmExtratosCfeSAT& dm = TdmExtratosCfeSAT::Instancia();
    plat::RowSet& t = dm.cdsTef;
    if (t.IsEmpty()) t.Append();
    else {
        t.First();
        t.Edit();
    }
    t.FieldByName("Comprovante").AsString(texto);
    t.Post();
    configuraRelatorio(dm.ComprovanteTEF);
    return dm.Prepara(dm.ComprovanteTEF) && dm.Imprime(dm.ComprovanteTEF);
}
