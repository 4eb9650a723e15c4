// Sellers' shifts at a fuel station: the shift open for a seller at this moment (its fixed-width
// text many readers take positions of, or its code), the control of the operator's open shift
// that fuellings, vouchers and cheques carry, the debit cash accounts, the expenses posted in a
// shift and the standard history texts.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// Control and code of the operator's seller's open shift; empty texts when there is none.
struct TTurnoAberto {
    std::string Controle, CodTurno;
};

// The condition text brings in the two parameters set below, which the visible part of the
// statement does not show. Control and code come from one reading, so they belong to the same
// shift.
TTurnoAberto TurnoAbertoOperador(TDmFireBird& dm) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL("SELECT M.CONTROLE, M.CODTURNO FROM MVTURNO M WHERE " + posto::CondicaoTurnoAberto("M"));
    q->ParamByName("PCodVendedor").AsString(posto::VendedorOperador());
    q->ParamByName("PDataMovimento").AsString(posto::MomentoAtual());
    q->Open();
    TTurnoAberto t;
    if (!q->Eof()) {
        t.Controle = consultas::Texto(*q, "CONTROLE");
        t.CodTurno = consultas::Texto(*q, "CODTURNO");
    }
    return t;
}

} // namespace

// The full text is always 103 characters: name at 1-40, shift code 41-42, description 43-62,
// control 63-77, opening time 78-85, closing time 86-93, movement date 94-103. Changing a width or
// the order moves the positions for every reader of it.
std::string TDmFireBird::BuscaTurnoVendedor(const std::string& CodVendedor, bool SoCodigo) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The two joins differ on purpose of result: a shift whose seller is not in VENDEND yields no
    // row, while one whose code is missing from TURNOS is still returned, with an empty
    // description.
    q->SetSQL("SELECT V.NOME, M.CODTURNO, M.HRABERTURA, M.HRTERMINO, T.DESCRICAO, M.CONTROLE, M.DTMOVIMENTO, "
              "M.DTTERMINO FROM MVTURNO M INNER JOIN VENDEND V ON V.CODVENDEDOR = M.CODVENDEDOR LEFT JOIN TURNOS T "
              "ON T.CODTURNO = M.CODTURNO WHERE " +
              posto::CondicaoTurnoAberto("M"));
    q->ParamByName("PCodVendedor").AsString(CodVendedor);
    q->ParamByName("PDataMovimento").AsString(posto::MomentoAtual());
    q->Open();
    // An empty text means no open shift, whichever form was asked for.
    if (q->Eof()) return "";
    const std::string codigo = consultas::Texto(*q, "CODTURNO");
    // The bare code is returned as stored, without the padding it gets in the full text.
    if (SoCodigo) return codigo;
    // Every part keeps its width (a longer one is cut), so the readers' positions always hold.
    const std::string data =
        consultas::Nulo(*q, "DTMOVIMENTO") ? std::string() : plat::DateToStr(q->FieldByName("DTMOVIMENTO").AsDateTime());
    return posto::Largura(consultas::Texto(*q, "NOME"), 40) + posto::Largura(codigo, 2) +
           posto::Largura(consultas::Texto(*q, "DESCRICAO"), 20) + posto::Largura(consultas::Texto(*q, "CONTROLE"), 15) +
           posto::Largura(consultas::Texto(*q, "HRABERTURA"), 8) + posto::Largura(consultas::Texto(*q, "HRTERMINO"), 8) +
           posto::Largura(data, 10);
}

// Works for the operator's own seller, with no choice of seller as in BuscaTurnoVendedor, and is
// empty when that seller has no open shift.
std::string TDmFireBird::ControleTurnoVendedor() { return TurnoAbertoOperador(*this).Controle; }

// Returns null, not an empty list, when no account qualifies, so callers must test the pointer
// before going through it.
std::unique_ptr<TColContaCx> TDmFireBird::ListaContasCaixaDebito() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Only accounts with a seven-character code on the debit side are offered.
    q->SetSQL("SELECT CONTACX, DESCRICAO FROM PCONTAS WHERE CHAR_LENGTH(CONTACX) = 7 AND DC = 'D' ORDER BY DESCRICAO");
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColContaCx>();
    for (; !q->Eof(); q->Next()) {
        auto c = std::make_unique<TContaCx>();
        c->ContaCx = consultas::Texto(*q, "CONTACX");
        c->Descricao = consultas::Texto(*q, "DESCRICAO");
        lista->Add(std::move(c));
    }
    return lista;
}

// True only after the insert has run. Any standard exception, including one raised by a date text
// that cannot be converted, is shown to the user and becomes false. Mind the order of the last two
// amounts: the cheque change comes before the cash.
bool TDmFireBird::GravaLancamentoDespesa(const std::string& DataMovimento, const std::string& ContaCx,
                                         const std::string& Historico, double Valor, double VlrChTroco,
                                         double VlrDinheiro) {
    try {
        // Read once, before the insert, to stamp the expense with both the control and the shift
        // code. With no open shift both are written as empty texts.
        const TTurnoAberto turno = TurnoAbertoOperador(*this);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO MVLANCDESP (CODEMPRESA, CONTROLE, CODVENDEDOR, NUMORD, CONTACX, HISTORICO, DTMOVIMENTO, "
                  "CODFORMA, MAQUINA, VALOR, CODTURNO, VLRDINHEIRO, VLRCHTROCO) VALUES (:PCODEMPRESA, :PCONTROLE, "
                  ":PCODVENDEDOR, :PNUMORD, :PCONTACX, :PHISTORICO, :PDTMOVIMENTO, :PCODFORMA, :PMAQUINA, :PVALOR, "
                  ":PCODTURNO, :PVLRDINHEIRO, :PVLRCHTROCO)");
        q->ParamByName("PCODEMPRESA").AsString(posto::Empresa(params_));
        q->ParamByName("PCONTROLE").AsString(turno.Controle);
        q->ParamByName("PCODVENDEDOR").AsString(posto::VendedorOperador());
        q->ParamByName("PNUMORD").AsString(GeraNumOrd(12));
        q->ParamByName("PCONTACX").AsString(ContaCx);
        q->ParamByName("PHISTORICO").AsString(Historico);
        // The date is the caller's, not the shift's own movement date.
        q->ParamByName("PDTMOVIMENTO").AsDate(plat::StrToDate(DataMovimento));
        q->ParamByName("PCODFORMA").AsString("");
        q->ParamByName("PMAQUINA").AsString(paf::Dispositivo().getNumeroCaixa());
        // The total and its cash and cheque-change parts are stored as received; none is derived
        // from the others here.
        q->ParamByName("PVALOR").AsFloat(Valor);
        q->ParamByName("PCODTURNO").AsString(turno.CodTurno);
        q->ParamByName("PVLRDINHEIRO").AsFloat(VlrDinheiro);
        q->ParamByName("PVLRCHTROCO").AsFloat(VlrChTroco);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        consultas::Informacao(std::string("Erro ao gravar Registros. ") + e.what());
        return false;
    }
}

// Like the account list, gives null instead of an empty list when there are no texts.
std::unique_ptr<std::vector<std::string>> TDmFireBird::ListaHistoricosPadrao() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT DESCRICAO FROM HISTPAD ORDER BY DESCRICAO");
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<std::vector<std::string>>();
    for (; !q->Eof(); q->Next()) lista->push_back(consultas::Texto(*q, "DESCRICAO"));
    return lista;
}
