/*
 * Collects the result rows of a return run, cutting their texts to fixed widths, and sees that a
 * line of the return lands in one section only. AbreLinha opens a line, the Add methods ask Secao
 * for a place, and FechaLinha records the section that took it. Rows added while no line is open
 * are accepted freely. For printing and posting order, the sorted views give pointers into the
 * tables without moving the rows. Results and charges are emptied separately, by LimpaResultados
 * and LimpaTarifas.
 */
#include "backoffice/bank-collection/retorno/tabelasretorno.h"

#include <algorithm>

// The width counts bytes, and a text that already fits comes back unchanged.
std::string Corta(const std::string& texto, size_t largura) {
    return texto.size() > largura ? texto.substr(0, largura) : texto;
}

namespace {
// Serves occurrences too, through their common part; AddOcorrencia cuts the reason and the kind
// itself.
void CortaValores(TLinhaValores& l) {
    l.CodEmpresa = Corta(l.CodEmpresa, 2);
    l.Documento = Corta(l.Documento, 15);
    l.NossoNumero = Corta(l.NossoNumero, 20);
    l.Nome = Corta(l.Nome, 50);
    l.Dt_Vencimento = Corta(l.Dt_Vencimento, 10);
    l.Dt_Ocorrencia = Corta(l.Dt_Ocorrencia, 10);
}
void CortaRejeitado(TLinhaRejeitado& l) {
    l.CodEmpresa = Corta(l.CodEmpresa, 2);
    l.CodCliente = Corta(l.CodCliente, 8);
    l.TipoDocto = Corta(l.TipoDocto, 2);
    l.Documento = Corta(l.Documento, 25);
    l.NossoNumero = Corta(l.NossoNumero, 20);
    l.Motivo = Corta(l.Motivo, 100);
}
void CortaCartorio(TLinhaCartorio& l) {
    l.CodEmpresa = Corta(l.CodEmpresa, 2);
    l.Documento = Corta(l.Documento, 15);
    l.NossoNumero = Corta(l.NossoNumero, 20);
    l.Motivo = Corta(l.Motivo, 100);
}
} // namespace

// The first section to ask takes the open line and later ones are refused, even the same section
// asking twice. With AddLiquidado followed by AddRejeitado, only the settled row is kept. A
// refused Add drops its row without notice.
bool TTabelasRetorno::Secao(const char* secao) {
    if (!aberta_) return true;
    if (!secaoAberta_.empty()) return false;
    secaoAberta_ = secao;
    return true;
}
void TTabelasRetorno::AbreLinha() {
    aberta_ = true;
    secaoAberta_.clear();
}
// False means the open line reached no section. The empty name is recorded as well, so
// secoesDasLinhas_ keeps one entry for each line closed, in order.
bool TTabelasRetorno::FechaLinha() {
    if (!aberta_) return true;
    aberta_ = false;
    secoesDasLinhas_.push_back(secaoAberta_);
    return !secaoAberta_.empty();
}
// Claims the line without storing a row, so a confirmed line cannot also enter another section.
bool TTabelasRetorno::AddConfirmado() { return Secao("CONFIRMADOS"); }

void TTabelasRetorno::AddLiquidado(TLinhaValores l) {
    if (!Secao("LIQUIDADOS")) return;
    CortaValores(l);
    Liquidados.push_back(std::move(l));
}
void TTabelasRetorno::AddNaoProcessado(TLinhaValores l) {
    if (!Secao("NAO PROCESSADOS")) return;
    CortaValores(l);
    NaoProcessados.push_back(std::move(l));
}
void TTabelasRetorno::AddOcorrencia(TLinhaOcorrencia l) {
    // Sections 1 to 6 say what became of a line; 7 to 9 what its charge or cash did.
    const bool daLinha = l.TipoOcorre.empty() || (l.TipoOcorre[0] >= '1' && l.TipoOcorre[0] <= '6');
    // The kind is part of the name, so kind "4" claims "OCORRENCIAS 4". Kinds 7 to 9 skip the
    // claim and can be added beside the section that took the line. An empty kind has to claim it.
    if (daLinha && !Secao(("OCORRENCIAS " + Corta(l.TipoOcorre, 1)).c_str())) return;
    CortaValores(l);
    l.Motivo = Corta(l.Motivo, 100);
    l.TipoOcorre = Corta(l.TipoOcorre, 1);
    GravaOcorrencias.push_back(std::move(l));
}
void TTabelasRetorno::AddRejeitado(TLinhaRejeitado l) {
    if (!Secao("REJEITADOS")) return;
    CortaRejeitado(l);
    Rejeitados.push_back(std::move(l));
}
void TTabelasRetorno::AddRetEmail(TLinhaRejeitado l) {
    if (!Secao("COBRANCA EMAIL")) return;
    CortaRejeitado(l);
    RetEmail.push_back(std::move(l));
}
void TTabelasRetorno::AddCartorio(TLinhaCartorio l) {
    if (!Secao("CARTORIO")) return;
    CortaCartorio(l);
    Cartorios.push_back(std::move(l));
}
void TTabelasRetorno::AddProtesto(TLinhaCartorio l) {
    if (!Secao("PROTESTADOS")) return;
    CortaCartorio(l);
    Protestos.push_back(std::move(l));
}
void TTabelasRetorno::AddSemRateio(TLinhaSemRateio l) {
    if (!Secao("SEM RATEIO")) return;
    l.Cliente = Corta(l.Cliente, 50);
    l.Documento = Corta(l.Documento, 15);
    l.Tipodocto = Corta(l.Tipodocto, 2);
    l.Dt_Vencimento = Corta(l.Dt_Vencimento, 10);
    l.CodEmpresa = Corta(l.CodEmpresa, 2);
    kbmSemRateio.push_back(std::move(l));
}
void TTabelasRetorno::AddTransferido(TLinhaTransferido l) {
    // Kind 1 is transferred; any other value is claimed as not transferred.
    if (!Secao(l.Tipo == 1 ? "TRANSFERIDOS" : "NAO TRANSFERIDOS")) return;
    l.CodEmpresa = Corta(l.CodEmpresa, 2);
    l.Documento = Corta(l.Documento, 15);
    l.NossoNumero = Corta(l.NossoNumero, 20);
    l.Nome = Corta(l.Nome, 47);
    l.Motivo = Corta(l.Motivo, 400);
    kbmTransferidos.push_back(std::move(l));
}
void TTabelasRetorno::AddNossoNumDupl(const std::string& nn) {
    if (Secao("ATENCAO")) kbmNossoNumDupl.push_back(Corta(nn, 50));
}
namespace {
TLinhaTarifa CortaTarifa(TLinhaTarifa l) {
    l.CodBanco = Corta(l.CodBanco, 4);
    l.CodRetBan = Corta(l.CodRetBan, 2);
    l.CodMotivo = Corta(l.CodMotivo, 2);
    l.CodTipoLan = Corta(l.CodTipoLan, 3);
    l.ContaCX = Corta(l.ContaCX, 7);
    l.CodEmpresa = Corta(l.CodEmpresa, 2);
    l.CodDocto = Corta(l.CodDocto, 15);
    l.TipoDocto = Corta(l.TipoDocto, 2);
    l.CodCliente = Corta(l.CodCliente, 8);
    l.Data = Corta(l.Data, 10);
    l.Historico = Corta(l.Historico, 100);
    return l;
}
} // namespace

// The row is stored even without a registro, but then TemTarifa cannot find it. The set only
// remembers which records already gave a charge.
void TTabelasRetorno::AddTarifa(TLinhaTarifa l, const std::string& registro) {
    KbTarifa.push_back(CortaTarifa(std::move(l)));
    if (!registro.empty()) registrosTarifa_.insert(registro);
}
bool TTabelasRetorno::TemTarifa(const std::string& registro) const {
    return !registro.empty() && registrosTarifa_.count(registro) > 0;
}
// Both go together: a key left behind would make TemTarifa report a charge whose row is gone.
void TTabelasRetorno::LimpaTarifas() {
    KbTarifa.clear();
    registrosTarifa_.clear();
}

// Orders by kind, then company, then number, which PImprimeOcorrencias needs to group its rows.
// The kind is cut to one character on entry, so comparing texts puts "1" to "9" in numeric order.
// The pointers hold only until GravaOcorrencias changes.
std::vector<const TLinhaOcorrencia*> TTabelasRetorno::OcorrenciasPorIndice() const {
    std::vector<const TLinhaOcorrencia*> v;
    for (const auto& o : GravaOcorrencias) v.push_back(&o);
    std::stable_sort(v.begin(), v.end(), [](const TLinhaOcorrencia* a, const TLinhaOcorrencia* b) {
        if (a->TipoOcorre != b->TipoOcorre) return a->TipoOcorre < b->TipoOcorre;
        if (a->CodEmpresa != b->CodEmpresa) return a->CodEmpresa < b->CodEmpresa;
        return a->NossoNumero < b->NossoNumero;
    });
    return v;
}

std::vector<const TLinhaTarifa*> TTabelasRetorno::TarifasPorLancamento() const {
    std::vector<const TLinhaTarifa*> v;
    for (const auto& t : KbTarifa) v.push_back(&t);
    // The stable sort keeps charges with the same three codes in the order they were added.
    std::stable_sort(v.begin(), v.end(), [](const TLinhaTarifa* a, const TLinhaTarifa* b) {
        if (a->CodTipoLan != b->CodTipoLan) return a->CodTipoLan < b->CodTipoLan;
        if (a->CodRetBan != b->CodRetBan) return a->CodRetBan < b->CodRetBan;
        return a->CodMotivo < b->CodMotivo;
    });
    return v;
}

// Leaves KbTarifa and its keys alone; those go through LimpaTarifas.
void TTabelasRetorno::LimpaResultados() {
    NaoProcessados.clear();
    Rejeitados.clear();
    Liquidados.clear();
    GravaOcorrencias.clear();
    Cartorios.clear();
    Protestos.clear();
    kbmTransfProc.clear();
    kbmTransfNaoProc.clear();
    kbmSemRateio.clear();
    kbmTransferidos.clear();
    kbmNossoNumDupl.clear();
    // Left full, a previous run's rows would print again in this run's report.
    RetEmail.clear();
    // A line left open with its section taken would make Secao refuse rows of the next run added
    // before its first AbreLinha.
    aberta_ = false;
    secaoAberta_.clear();
    secoesDasLinhas_.clear();
}
