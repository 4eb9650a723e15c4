// Cash movements, non-fiscal receipts, card and exchange vouchers and the drawer of the NFC-e
// device, through the cash report module, the DANFE module or the receipt printer.
#include <exception>

#include "devices-interface/controlepdv.h"
#include "devices/naofiscal/naofiscal.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "fiscal-docs/danfe/dmrelatoriosnfce.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "posdata-interface/dmpdvfisc.h"

namespace {

// Without the data module the shift is simply left blank on the print.
std::string Turno() {
    TDmPdvFisc* dm = DmPdvFisc();
    return dm ? dm->BuscaDescricaoTurno() : std::string();
}

// Fills the company heading of a row the caller has already appended and will post. With no
// company loaded it leaves the fields untouched, and the receipt still goes on without them.
void Empresa(plat::RowSet& r, bool cidadeDoCadastro) {
    TEmpresa* e = EmpresaPdv();
    if (!e) return;
    r.FieldByName("RazaoSocial").AsString(e->Razaosocial);
    r.FieldByName("Endereco").AsString(e->Endereco + ", " + e->Numero + " - " + e->Bairro);
    // Starts from the city in the company's record, so a lookup that throws does not stop the
    // receipt: the heading goes on with what cidade holds.
    std::string cidade = e->Cidade;
    if (cidadeDoCadastro) {
        if (TDmPdvFisc* dm = DmPdvFisc()) {
            try {
                dm->RetornaCodigo(e->CodMunicipio, "CODMUNICIPIO", "CIDADES", "CIDADE", cidade);
            } catch (const std::exception&) {
            }
        }
    }
    r.FieldByName("CidadeEstado").AsString(cidade + " - " + e->Estado);
}

// Prepares and prints the layout; the module goes in every case.
bool ImprimeRelatorio(TControleNFCeCompleto& d, TLayoutNFCe& l) {
    // The layout lives in the module released below, so callers must not touch the layout or the
    // module's rows after this returns. A layout that fails to prepare is not sent to the printer,
    // and the answer is false.
    bool ok = false;
    try {
        l.mostraDialogo = false;
        d.configuraMargens(l);
        if (l.Prepara()) ok = l.Imprime();
    } catch (...) {
        TDmRelatoriosNFCe::Libera();
        throw;
    }
    TDmRelatoriosNFCe::Libera();
    return ok;
}

} // namespace

bool TControleNFCeCompleto::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) {
    TDmRelatoriosNFCe& dm = TDmRelatoriosNFCe::Instancia();
    try {
        plat::RowSet& r = dm.cdsCupomNFiscal;
        r.Append();
        Empresa(r, true);
        r.FieldByName("TotOpcao").AsString(pagamento.texto2);
        r.FieldByName("TotFormaPagto").AsString(pagamento.texto4);
        // The amount goes through formataValor and back to a number before it is written with two
        // decimals; if that text does not parse, the original amount is used.
        r.FieldByName("ValorPago").AsString(formataDecimais(2, plat::StrToFloatDef(formataValor(valor), valor)));
        r.FieldByName("Data").AsString(getDataMovimento());
        r.FieldByName("Hora").AsString(getHora());
        r.Post();
    } catch (...) {
        // ImprimeRelatorio releases the module only once it has been reached, so a failure while
        // the row is being filled has to release it here.
        TDmRelatoriosNFCe::Libera();
        throw;
    }
    return ImprimeRelatorio(*this, dm.CupomNFiscal);
}

// Common path of sangria and suprimento, which differ in the movement name and in who supplies the
// shift. It fills one row of the cash report and leaves printing and release to ImprimeRelatorio.
bool TControleNFCeCompleto::relatorioCaixa(const std::string& movimento, const std::string& motivo,
                                           const std::string& turno, double valor) {
    TDmRelatoriosNFCe& dm = TDmRelatoriosNFCe::Instancia();
    try {
        plat::RowSet& r = dm.cdsRelCaixa;
        r.Append();
        Empresa(r, false);
        r.FieldByName("Movimento").AsString(movimento);
        r.FieldByName("Valor").AsString(formataDecimais(2, plat::StrToFloatDef(formataValor(valor), valor)));
        r.FieldByName("Data").AsString(getDataMovimento());
        r.FieldByName("Hora").AsString(getHora());
        // With no operator logged in, both fields stay unset and the report is still printed.
        if (TControlePDV* pdv = ControlePDV(); pdv && pdv->operador) {
            r.FieldByName("Usuario").AsString(pdv->operador->Usuario);
            r.FieldByName("Operador").AsString(pdv->operador->Nome);
        }
        TParamsEcf* p = ParamsEcf();
        // A checkout number of 0 counts as not configured and prints as blank, not as "0".
        r.FieldByName("Checkout").AsString(p && p->CheckoutId != 0 ? plat::IntToStr(p->CheckoutId) : std::string());
        // A shift given by the caller wins; the data module is asked only when none was given.
        r.FieldByName("Turno").AsString(!turno.empty() ? turno : Turno());
        r.FieldByName("Motivo").AsString(motivo);
        r.Post();
    } catch (...) {
        TDmRelatoriosNFCe::Libera();
        throw;
    }
    return ImprimeRelatorio(*this, dm.RelCaixa);
}

bool TControleNFCeCompleto::sangria(const std::string& motivo, double valor) {
    return relatorioCaixa("SANGRIA", motivo, "", valor);
}

bool TControleNFCeCompleto::suprimento(const std::string& motivo, const std::string& turno, double valor) {
    return relatorioCaixa("SUPRIMENTO", motivo, turno, valor);
}

// The day's opening amount goes through suprimento, so its report carries the movement name
// SUPRIMENTO.
bool TControleNFCeCompleto::aberturaDia(const std::string& turno, double valor) { return suprimento("", turno, valor); }

bool TControleNFCeCompleto::imprimeTexto(const TListaTextos& linhas) { return imprimeTexto(linhas, false); }

// The list is taken by value because blank lines are added to it; the caller's list stays as it
// was.
bool TControleNFCeCompleto::imprimeTexto(TListaTextos linhas, bool segundaVia) {
    TdmDANFE& dm = TdmDANFE::Instancia();
    TParamsEcf* p = ParamsEcf();
    // The printer is set on the shared layout and stays there after this print.
    // imprimeComprovanteTEF may still replace it with the SAT printer.
    if (p && !p->ImpressoraNFCe.empty()) dm.ComprovanteTEF.impressora = p->ImpressoraNFCe;
    // The extra lines all go at the end, after the text, not between its lines. A setting of 0 or
    // less adds none.
    for (int i = 0; p && i < p->EspacoEntreLin; ++i) linhas.push_back(" ");
    std::string texto;
    // Each line becomes exactly 50 characters and a line break: one of 60 loses its last 10, one
    // of 12 gains 38 blanks. Long lines are cut, not wrapped.
    for (const std::string& l : linhas) texto += plat::PadRight(l.substr(0, 50), 50) + "\r\n";
    return imprimeComprovanteTEF(texto, segundaVia);
}

bool TControleNFCeCompleto::imprimeComprovanteTEF(const std::string& texto, bool segundaVia) {
    (void)segundaVia;  // no settings carry a copy count of their own for second prints
    TdmDANFE& dm = TdmDANFE::Instancia();
    plat::RowSet& t = dm.cdsTef;
    // The table is used as a single row: the first print creates it and later ones overwrite it,
    // so earlier receipts do not pile up in the layout's data.
    if (t.IsEmpty()) t.Append();
    else {
        t.First();
        t.Edit();
    }
    t.FieldByName("Comprovante").AsString(texto);
    t.Post();
    TLayoutNFCe& l = dm.ComprovanteTEF;
    configuraMargens(l);
    TParamsEcf* p = ParamsEcf();
    // Set after the printer chosen in imprimeTexto, so with SAT in use and a SAT printer named,
    // that one wins.
    if (p && p->UsaSatCfe && !p->ImpressoraSat.empty()) l.impressora = p->ImpressoraSat;
    // 75 is the width used when there are no settings; when there are, the next line replaces it.
    l.SetVariavel("LARGURA_PAG", "75");
    if (p) l.SetVariavel("LARGURA_PAG", plat::IntToStr(p->TamanhoPaginaTEF));
    // At least one copy is printed: a NumeroVias of 0 or -1 becomes 1, and so does the lack of
    // settings.
    int copias = p ? p->NumeroVias : 1;
    if (copias <= 0) copias = 1;
    bool ok = false;
    for (int i = 0; i < copias; ++i) {
        if (p && p->ImpressaoDireta) {
            ok = dm.imprimeComprovanteTEFDireto();
        } else {
            l.Prepara();
            l.mostraDialogo = false;
            ok = l.Imprime();
        }
    }
    return ok;
}

// Counts from today: with 30 days, a voucher printed on 1 March is valid until 31 March. Without
// settings it expires on the same day, and an exception gives the default TDateTime.
TDateTime TControleNFCeCompleto::dataValidadeTroca() {
    try {
        TParamsEcf* p = ParamsEcf();
        return plat::Date() + (p ? p->DiasValidosCupomTroca : 0);
    } catch (const std::exception&) {
        return TDateTime{};
    }
}

bool TControleNFCeCompleto::imprimeItensTroca(const std::vector<std::string>& texto) {
    TParamsEcf* p = ParamsEcf();
    TdmDANFE& dm = TdmDANFE::Instancia();
    if (p && p->ImpressaoDireta) {
        // The item lines go by pointer and the other arguments carry nothing;
        // imprimeComprovanteTroca does the reverse, with nullptr for the lines. The true below
        // means only that the call returned without throwing.
        dm.imprimeComprovanteTrocaDireto("", "", &texto, "", "");
        return true;
    }
    TLayoutNFCe& l = dm.ComprovanteTrocaItens;
    configuraMargens(l);
    l.SetVariavel("ImpressaoLaser", p && p->ImpressaoLaser ? "S" : "N");
    plat::RowSet& t = dm.cdsComprovanteTrocaItens;
    if (t.IsEmpty()) t.Append();
    else {
        t.First();
        t.Edit();
    }
    std::string s;
    // Lines go in at their full length, without the cut to 50 characters that imprimeTexto makes.
    for (const std::string& x : texto) s += x + "\r\n";
    t.FieldByName("Comprovante").AsString(s);
    t.Post();
    l.Prepara();
    l.mostraDialogo = false;
    return l.Imprime();
}

bool TControleNFCeCompleto::imprimeComprovanteTroca(const std::string& documento, const std::string& serie, bool visualizar) {
    TdmDANFE& dm = TdmDANFE::Instancia();
    TLayoutNFCe& l = dm.ComprovanteTroca;
    const std::string validade = "CUPOM DE TROCA VALIDO ATE     " + plat::FormatDateTime("dd/mm/yyyy", dataValidadeTroca());
    TParamsEcf* p = ParamsEcf();
    // Direct printing is decided first, so visualizar has an effect only when the layout is used.
    if (p && p->ImpressaoDireta) {
        dm.imprimeComprovanteTrocaDireto(getDataMovimento(), documento, nullptr, validade, serie);
        return true;
    }
    configuraMargens(l);
    l.SetVariavel("ImpressaoLaser", p && p->ImpressaoLaser ? "S" : "N");
    // The first element is spelled out as a pair to fix the type of the whole list; the others
    // follow it. A layout that lacks one of these objects is printed without that value, since
    // FindObject may answer null.
    for (auto [nome, valor] : {std::pair<const char*, std::string>{"DataVenda", getDataMovimento()},
                               {"DocumentoFiscal", documento}, {"PrazoTroca", validade}, {"SERIE", serie}})
        if (auto* o = l.FindObject(nome)) o->text = valor;
    l.Prepara();
    // A preview needs the prepared layout, hence its place after Prepara. It prints nothing and
    // answers true even when no viewer has been set.
    if (visualizar) {
        if (SaidaRelatoriosNFCe().visualiza) SaidaRelatoriosNFCe().visualiza(l.Preparado(), l.name);
        return true;
    }
    l.mostraDialogo = false;
    return l.Imprime();
}

bool TControleNFCeCompleto::imprimeCupomTroca(const std::string& documento, const std::string& serie,
                                              const std::vector<std::string>* texto) {
    // The pointer decides, not the content: a list that is present but empty still takes the item
    // voucher, and documento and serie are then not used.
    if (texto) return imprimeItensTroca(*texto);
    return imprimeComprovanteTroca(documento, serie, false);
}

// The receipts and vouchers above leave the TdmDANFE module alive between prints, while the cash
// reports release theirs each time. This is where it is let go, along with the printer and rows
// kept in it.
bool TControleNFCeCompleto::liberaDanfe() {
    TdmDANFE::Libera();
    return true;
}

void TControleNFCeCompleto::inicializaImpressoraNaoFiscal() {
    TParamsEcf* p = ParamsEcf();
    if (!p || p->AbrirGaveta != "S") return;
    try {
        if (p->ImpressaoDireta) {
            // The model is told by the start of its name, in capitals: a name beginning with "MP"
            // goes to the Bematech class. A name that matches none of the three opens nothing and
            // raises no error.
            const std::string m = p->ImpressoraDireta;
            if (m.substr(0, 2) == "MP") TBematechNaoFiscalUtil::getInstancia().abreGaveta();
            else if (m.substr(0, 3) == "CIS") TCISNaoFiscalUtil::getInstancia().acionaGaveta();
            else if (m.substr(0, 6) == "DARUMA") TDarumaNaoFiscalUtil::getInstancia().acionaGaveta();
        } else {
            // Without direct printing the drawer has no command of its own here; the AbrindoGaveta
            // layout is sent to the printer as a print job instead.
            TDmRelatoriosNFCe& dm = TDmRelatoriosNFCe::Instancia();
            TLayoutNFCe& l = dm.AbrindoGaveta;
            l.mostraDialogo = false;
            configuraMargens(l);
            l.Prepara();
            l.Imprime();
        }
    } catch (...) {
        TDmRelatoriosNFCe::Libera();
        throw;
    }
    TDmRelatoriosNFCe::Libera();
}
