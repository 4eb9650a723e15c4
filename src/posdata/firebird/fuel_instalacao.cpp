// The fuel installation as registered (tanks, pumps, nozzles, seals), the state of each nozzle
// (status letter, failure time, print alert) and the fuellings taken from the pumps.
#include <memory>
#include <string>

#include "pos-model/consultas.h"
#include "pos-model/produto.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// The fuel description of a fuelling in the messages.
std::string Combustivel(TAbastecimento* a) { return a ? a->Combustivel : std::string(); }

} // namespace

// Loads the whole tree: each tank brings its pumps, and each pump its nozzles and seals. An empty
// list means that the company has no tanks, while nullptr means that reading them failed.
std::unique_ptr<TColTanque> TDmFireBird::BuscaTanques(const std::string& CodEmpresa) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Ativo is read as the register keeps it; inactive tanks are listed too.
        q->SetSQL("SELECT CODTANQUE, DESCRICAO, NUMBICOS, CODPROD, CAPACIDADE, DIAMETRO, COMPRIMENTO, ATIVO, "
                  "LTMAXIMO, LTMINIMO, CODTABSEF FROM TANQUES WHERE CODEMPRESA = :PCodEmpresa");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->Open();
        auto lista = std::make_unique<TColTanque>();
        for (; !q->Eof(); q->Next()) {
            auto t = std::make_unique<TTanque>();
            t->CodTanque = consultas::Texto(*q, "CODTANQUE");
            t->Descricao = consultas::Texto(*q, "DESCRICAO");
            t->NumBicos = consultas::Inteiro(*q, "NUMBICOS");
            t->CodProd = consultas::Texto(*q, "CODPROD");
            t->Capacidade = consultas::Numero(*q, "CAPACIDADE");
            t->Diametro = consultas::Numero(*q, "DIAMETRO");
            t->Comprimento = consultas::Numero(*q, "COMPRIMENTO");
            t->LTMaximo = consultas::Numero(*q, "LTMAXIMO");
            t->LTMinimo = consultas::Numero(*q, "LTMINIMO");
            t->CodTabsEF = consultas::Texto(*q, "CODTABSEF");
            // Runs a query of its own while this cursor is still open. A failure there is caught
            // inside and gives nullptr, so the tank is still listed and Bombas must be tested
            // before use.
            t->Bombas = BuscaBombasTanque(CodEmpresa, t->CodTanque);
            lista->Add(std::move(t));
        }
        return lista;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// BOMBAS holds one row per nozzle and BOMBAS_C one per pump, joined on the first two characters of
// the nozzle code. DISTINCT folds the nozzles together: "03/01" and "03/02" on the same tank give
// pump "03" once.
std::unique_ptr<TColBomba> TDmFireBird::BuscaBombasTanque(const std::string& CodEmpresa, const std::string& CodTanque) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT DISTINCT C.CODBOMBA, C.NUMSERIE, C.NOMEFABRICANTE, C.MODELO, B.CODTANQUE FROM BOMBAS B "
                  "INNER JOIN BOMBAS_C C ON C.CODBOMBA = SUBSTRING(B.CODBICO FROM 1 FOR 2) "
                  "WHERE C.CODEMPRESA = :PCodEmpresa AND B.CODTANQUE = :PCodTanque ORDER BY C.CODBOMBA");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PCodTanque").AsString(CodTanque);
        q->Open();
        auto lista = std::make_unique<TColBomba>();
        for (; !q->Eof(); q->Next()) {
            auto b = std::make_unique<TBomba>();
            b->CodBomba = consultas::Texto(*q, "CODBOMBA");
            b->CodTanque = consultas::Texto(*q, "CODTANQUE");
            b->NumSerie = consultas::Texto(*q, "NUMSERIE");
            b->NomeFabricante = consultas::Texto(*q, "NOMEFABRICANTE");
            b->Modelo = consultas::Texto(*q, "MODELO");
            // Only the nozzles fed by this tank are loaded, so a pump that draws from two tanks is
            // listed under both, each time with its own part of the nozzles.
            b->Bicos = BuscaBicosBomba(CodEmpresa, CodTanque, b->CodBomba);
            // Seals belong to the pump whatever the tank, so a pump listed under two tanks carries
            // the same seals in both places.
            b->Lacres = BuscaLacresBomba(CodEmpresa, b->CodBomba);
            lista->Add(std::move(b));
        }
        return lista;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// A nozzle belongs to the pump named by the first two characters of its code, the same rule
// BuscaBombasTanque joins on. If one changes, the other must follow.
std::unique_ptr<TColBicoBomba> TDmFireBird::BuscaBicosBomba(const std::string& CodEmpresa, const std::string& CodTanque,
                                                            const std::string& CodBomba) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODBICO, DESCRICAO, CODCONCENTRADOR FROM BOMBAS WHERE CODEMPRESA = :PCodEmpresa AND "
                  "CODTANQUE = :PCodTanque AND SUBSTRING(CODBICO FROM 1 FOR 2) = :PCodBomba ORDER BY CODBICO");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PCodTanque").AsString(CodTanque);
        q->ParamByName("PCodBomba").AsString(CodBomba);
        q->Open();
        auto lista = std::make_unique<TColBicoBomba>();
        for (; !q->Eof(); q->Next()) {
            auto b = std::make_unique<TBicoBomba>();
            b->CodBico = consultas::Texto(*q, "CODBICO");
            b->Descricao = consultas::Texto(*q, "DESCRICAO");
            b->CodConcentrador = consultas::Texto(*q, "CODCONCENTRADOR");
            lista->Add(std::move(b));
        }
        return lista;
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::unique_ptr<TColLacre> TDmFireBird::BuscaLacresBomba(const std::string& CodEmpresa, const std::string& CodBomba) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODBOMBA, NUMERO_LACRE, DATA FROM BOMBAS_LACRE WHERE CODEMPRESA = :PCodEmpresa AND "
                  "CODBOMBA = :PCodBomba");
        q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
        q->ParamByName("PCodBomba").AsString(CodBomba);
        q->Open();
        auto lista = std::make_unique<TColLacre>();
        for (; !q->Eof(); q->Next()) {
            auto l = std::make_unique<TLacre>();
            l->CodBomba = consultas::Texto(*q, "CODBOMBA");
            l->NumeroLacre = consultas::Texto(*q, "NUMERO_LACRE");
            // A seal without a date keeps the initial value of Data instead of a converted null.
            if (!consultas::Nulo(*q, "DATA")) l->Data = q->FieldByName("DATA").AsDateTime();
            lista->Add(std::move(l));
        }
        return lista;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The letters used in these queries are "L" for released, "B" for blocked and "F" for failure. An
// unknown nozzle gives an empty string, and database errors are passed to the caller.
std::string TDmFireBird::BuscaStatusBico(const std::string& CodBico) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT STATUSBICO FROM BOMBAS WHERE CODBICO = :PCodBico");
    q->ParamByName("PCodBico").AsString(CodBico);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "STATUSBICO");
}

// Updates the print alert and, on request, the failure time. It does not set STATUSBICO, so the
// "F" that BuscaBicosComFalha looks for has to be written elsewhere.
bool TDmFireBird::RegistraFalhaBico(const std::string& CodBico, const std::string& ImprimirAlerta, bool RegistraFalha,
                                    plat::TDateTime DataHoraFalha) {
    // With no failure to register and no alert value there is nothing to change, and this counts
    // as success. Without this exit, the update below would overwrite the alert with an empty
    // text.
    if (!RegistraFalha && ImprimirAlerta.empty()) return true;
    std::string sql = "UPDATE BOMBAS SET ";
    // The failure time enters the SQL only on request, so the binding further down is under the
    // same condition; a parameter bound without being in the text, or the reverse, would break the
    // statement.
    if (RegistraFalha) sql += "DATAHORAFALHA = :pDATAHORAFALHA, ";
    sql += "IMPRIMIRALERTA = :pIMPRIMIRALERTA WHERE CODBICO = :pCODBICO";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(sql);
    if (RegistraFalha) {
        // A zero date stands for no date: calling with RegistraFalha true and DataHoraFalha zero
        // erases the stored failure time by writing NULL.
        if (DataHoraFalha.value == 0)
            q->ParamByName("pDATAHORAFALHA").Clear();
        else
            q->ParamByName("pDATAHORAFALHA").AsDateTime(DataHoraFalha);
    }
    // Written even when empty if a failure is being registered. Such a nozzle then drops out of
    // BuscaBicosComFalha, which asks for "S".
    q->ParamByName("pIMPRIMIRALERTA").AsString(ImprimirAlerta);
    q->ParamByName("pCODBICO").AsString(CodBico);
    q->ExecSQL();
    return true;
}

// Lists the nozzles in failure that are not inactive and whose alert is still to be printed. Each
// carries the final reading of its latest fuelling up to and including Data, so a past date gives
// the reading as it stood then. The result is an empty list, not nullptr, when none qualify.
std::unique_ptr<TColBicos> TDmFireBird::BuscaBicosComFalha(plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT B.CODBICO, B.CODPRODORIG, B.DESCRICAO, B.DATAHORAFALHA, (SELECT FIRST 1 A.ENCERRANTEFINAL FROM "
              "MVABAST A WHERE A.CODBICO = B.CODBICO AND A.DATA <= :PData ORDER BY A.DATA DESC, A.HORA DESC) AS "
              "ULTENCERRANTEFINAL FROM BOMBAS B WHERE COALESCE(B.ATIVO, 'S') <> 'N' AND B.STATUSBICO = 'F' AND "
              "B.IMPRIMIRALERTA = 'S'");
    q->ParamByName("PData").AsDate(Data);
    q->Open();
    auto lista = std::make_unique<TColBicos>();
    for (; !q->Eof(); q->Next()) {
        auto b = std::make_unique<TBico>();
        b->CodBico = consultas::Texto(*q, "CODBICO");
        b->CodProdOrig = consultas::Texto(*q, "CODPRODORIG");
        b->Descricao = consultas::Texto(*q, "DESCRICAO");
        // A null failure time leaves the field at its initial value.
        if (!consultas::Nulo(*q, "DATAHORAFALHA")) b->DataHoraFalha = q->FieldByName("DATAHORAFALHA").AsDateTime();
        b->EncerranteFinal = consultas::Numero(*q, "ULTENCERRANTEFINAL");
        lista->Add(std::move(b));
    }
    return lista;
}

// The latest fuelling is chosen by date and hour across all sequences, unlike the continuity
// check, which goes by ID within one sequence. A nozzle with no fuellings gives 0.
double TDmFireBird::BuscaUltimoEncerranteBico(const std::string& CodBico) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 ENCERRANTEFINAL FROM MVABAST WHERE CODBICO = :PCodBico ORDER BY DATA DESC, HORA DESC");
    q->ParamByName("PCodBico").AsString(CodBico);
    q->Open();
    return q->Eof() ? 0.0 : consultas::Numero(*q, "ENCERRANTEFINAL");
}

// Works in both directions: true writes "B" and false writes "L", which is how
// VerificaEncerranteAbastecimento releases a nozzle. The current letter is not looked at. The
// fuelling must carry its tank as well as its nozzle, because both are part of the row's key, and
// a key that matches nothing still returns true.
bool TDmFireBird::BloqueiaBico(TAbastecimento* Abastecimento, bool Bloqueia) {
    if (!Abastecimento) return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE BOMBAS SET STATUSBICO = :PStatus WHERE CODEMPRESA = :PCodEmpresa AND CODTANQUE = :PCodTanque "
                  "AND CODBICO = :PCodBico");
        q->ParamByName("PStatus").AsString(Bloqueia ? "B" : "L");
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCodTanque").AsString(Abastecimento->CodTanque);
        q->ParamByName("PCodBico").AsString(Abastecimento->CodBico);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem("Não foi possível bloquear o bico " + Abastecimento->CodBico + "-" + Combustivel(Abastecimento) +
                          "\rMotivo: " + e.what(),
                      tmErro, btOk);
        return false;
    }
}

// Saves the list as pending remainders, reusing one INSERT with new parameter values for each
// item. The items are only read, so the caller keeps ownership and gets no generated IDs back.
bool TDmFireBird::GravaAbastecimentos(TColAbastecimento* ColAbastecimento) {
    if (!ColAbastecimento) return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO MVABAST (DATA, HORA, CODBICO, COMBUSTIVEL, LITRAGEM, VALOR, CODPROD, CODGRADE, "
                  "PRECOUNIT, DESCONTO, CONTROLE, REMANESCENTE, EMITIDO) VALUES (:PData, :PHora, :PCodBico, "
                  ":PCombustivel, :PLitragem, :PValor, :PCodProd, :PCodGrade, :PPrecoUnit, :PDesconto, :PControle, "
                  ":PRemanescente, :PEmitido)");
        // The control code of the operator's seller's shift (characters 63 to 77 of its text).
        const std::string turno = BuscaTurnoVendedor(posto::VendedorOperador(), false);
        // Position 62 counted from zero is character 63. The length check keeps substr from
        // throwing on a shorter text, which gives an empty control code. A text of 70 characters
        // yields its last 8, trimmed.
        const std::string controle = turno.size() >= 63 ? plat::Trim(turno.substr(62, 15)) : std::string();
        for (const auto& item : *ColAbastecimento) {
            TAbastecimento* a = item.get();
            auto produto = BuscaProduto(a->CodProd, false, true, false, true, "");
            auto bico = BuscaBico(a->CodBico);
            // An unregistered product or nozzle stops the whole run, because the description and
            // the tank come from these two records. Items before it have already been inserted and
            // are not undone here.
            if (!produto || !bico) return false;
            q->ParamByName("PData").AsDate(a->Data);
            q->ParamByName("PHora").AsString(a->Hora);
            q->ParamByName("PCodBico").AsString(a->CodBico);
            q->ParamByName("PCombustivel").AsString(produto->GetDescricao());
            q->ParamByName("PLitragem").AsFloat(a->Litragem);
            // The amount is recalculated from litres and unit price: 30.00 litres at 5.50 give
            // 165.00. The discount is not taken off; it goes to its own column.
            q->ParamByName("PValor").AsFloat(a->Litragem * a->PrecoUnit);
            q->ParamByName("PCodProd").AsString(a->CodProd);
            // The grade is taken from the tank of the registered nozzle, not from the item's own
            // CodGrade. Removing the slash turns "12/34567" into "1234567".
            q->ParamByName("PCodGrade").AsString(paf::Funcoes().SubstituiTexto(bico->CodTanque, "/", ""));
            q->ParamByName("PPrecoUnit").AsFloat(a->PrecoUnit);
            q->ParamByName("PDesconto").AsFloat(a->Desconto);
            q->ParamByName("PControle").AsString(controle);
            // The "S" keeps these rows out of the day's highest and lowest readings and out of
            // ExisteAbastecimentoPendente, so litres that were made up to close a difference are
            // not taken for real pump deliveries.
            q->ParamByName("PRemanescente").AsString("S");
            // "N" leaves the fuelling unissued, so it is still open for sale.
            q->ParamByName("PEmitido").AsString("N");
            q->ExecSQL();
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Pending means not issued and not a remainder. In both columns null, empty and "N" are treated
// alike. The joins also require the nozzle and the product to be registered, so a fuelling of an
// unknown product is not reported. False can also mean that the query failed.
bool TDmFireBird::ExisteAbastecimentoPendente(const std::string& CodBico) {
    if (CodBico.empty()) return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 A.ID FROM MVABAST A INNER JOIN BOMBAS B ON B.CODBICO = A.CODBICO INNER JOIN PRODUTO P "
                  "ON P.CODPROD = A.CODPROD WHERE COALESCE(A.EMITIDO, 'N') IN ('N', '') AND "
                  "COALESCE(A.REMANESCENTE, 'N') IN ('N', '') AND A.CODBICO = :PCodBico");
        q->ParamByName("PCodBico").AsString(CodBico);
        q->Open();
        return !q->Eof();
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// Shared by the two methods below. The column name is joined into the SQL because a parameter can
// stand for a value but not for an identifier, so callers must pass a fixed name and not outside
// text. The row is found by date, hour and nozzle instead of by ID, and the flags in the object
// itself are not updated.
bool MarcaAbastecimento(TDmFireBird& dm, TAbastecimento* a, const std::string& coluna) {
    if (!a) return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        dm.CriaQuery(q);
        q->SetSQL("UPDATE MVABAST SET " + coluna + " = 'S' WHERE DATA = :PData AND HORA = :PHora AND CODBICO = :PCodBico");
        q->ParamByName("PData").AsDate(a->Data);
        q->ParamByName("PHora").AsString(a->Hora);
        q->ParamByName("PCodBico").AsString(a->CodBico);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem("Não foi possível atualizar o abastecimento do bico " + a->CodBico + "-" + a->Combustivel +
                          "\rMotivo: " + e.what(),
                      tmErro, btOk);
        return false;
    }
}

} // namespace

// Sets the mark that tells VerificaEncerranteAbastecimento, once the fuelling is loaded again,
// that its gap has already been reported.
bool TDmFireBird::AtualizaAbastecimento(TAbastecimento* Abastecimento) {
    return MarcaAbastecimento(*this, Abastecimento, "VERIFICADO");
}

// Sets the flag without which VerificaEncerranteAbastecimento leaves a fuelling alone.
// VerificaBicoBloqueado needs this flag and VERIFICADO together before it will quote the fuelling
// in its message.
bool TDmFireBird::MarcaDivergenciaEncerrante(TAbastecimento* Abastecimento) {
    return MarcaAbastecimento(*this, Abastecimento, "DIVERGENCIA_ENCERRANTE");
}
