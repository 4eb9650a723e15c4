// Encerrante continuity: each fuelling's initial reading must follow the previous final reading
// of its nozzle; a fuelling that does not is verified, its nozzle blocked until the gap is
// recorded as a discontinuity. Also the fuel area's integrity mirrors (fuellings, board
// substitutions) and the reader of the A2 mirror.
#include <memory>
#include <string>

#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// A nozzle code is read by position: two characters for the pump, one separator, then two for the
// nozzle. With "03/01" this gives "03". A code shorter than two characters comes back whole.
std::string Bomba(const std::string& codBico) { return codBico.substr(0, std::min<std::size_t>(2, codBico.size())); }
// The nozzle half starts at position 3, after the separator, so "03/01" gives "01". The length
// check matters because substr throws out_of_range when its start lies beyond the end of the text;
// a code with nothing after the separator gives an empty string instead.
std::string BicoDaBomba(const std::string& codBico) { return codBico.size() > 3 ? codBico.substr(3, 2) : std::string(); }

} // namespace

// True means that a fuelling not verified before has a reading gap with no recorded discontinuity.
// False covers the other outcomes: no fuelling, no divergence flag, no earlier reading, a recorded
// gap, a fuelling verified before, a difference within the limits, or an exception. Salto and
// EncerranteAnterior are written only when the final comparison is reached, so the caller must
// initialise them.
bool TDmFireBird::VerificaEncerranteAbastecimento(TAbastecimento* Abastecimento, bool& Salto,
                                                  double& EncerranteAnterior) {
    try {
        if (ProcessaMensagens) ProcessaMensagens();
        if (!Abastecimento || !Abastecimento->Divergencia_Encerrante) return false;
        // Taken before the update below and used again further down, so that this call still knows
        // whether the fuelling came in as new. AtualizaAbastecimento changes the database row, not
        // this object, so a caller that keeps the object does not see the new state in it.
        const bool jaVerificado = Abastecimento->Verificado;
        // The row is marked before the readings are compared, so a fuelling counts as verified
        // even when it turns out to have no predecessor. The result of the update is not checked.
        if (!jaVerificado) AtualizaAbastecimento(Abastecimento);

        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The predecessor is the row with the next lower ID for the same nozzle and the same
        // SEQUENCIA, not the one before it by date and hour. Keeping to one sequence means that
        // readings from different sequences are not compared with each other.
        q->SetSQL("SELECT FIRST 1 ENCERRANTEFINAL FROM MVABAST WHERE CODBICO = :PCodBico AND SEQUENCIA = :PSequencia "
                  "AND ID < :PId ORDER BY ID DESC");
        q->ParamByName("PCodBico").AsString(Abastecimento->CodBico);
        q->ParamByName("PSequencia").AsInteger(Abastecimento->Sequencia);
        q->ParamByName("PId").AsInteger(Abastecimento->Id);
        q->Open();
        // The first fuelling of a sequence has nothing to follow, so it is not reported as a gap
        // and the two output arguments stay as they were.
        if (q->Eof()) return false;
        const double anterior = consultas::Numero(*q, "ENCERRANTEFINAL");
        LiberaQuery(q);

        // This test comes before the exit for verified fuellings on purpose of order: a gap may be
        // recorded after the first verification, and a later call must still reach this point to
        // set the nozzle back to "L".
        if (VerificaDescontinuidadeEncerrante(Abastecimento, anterior)) {
            BloqueiaBico(Abastecimento, false);
            return false;
        }
        if (ProcessaMensagens) ProcessaMensagens();
        // A fuelling is reported once. Later calls get this far only to look for a recorded
        // discontinuity, and then return false without touching the outputs.
        if (jaVerificado) return false;

        const double inicial = Abastecimento->EncerranteInicial;
        // Salto marks a forward jump of more than 2000. With a previous final reading of 10000, an
        // initial reading of 12500 is a jump (12000 < 12500), while 11500 is not.
        Salto = anterior + 2000 < inicial;
        EncerranteAnterior = anterior;
        // Two cases count as a gap: the forward jump, and a reading that went back by more than
        // 0.5. From 10000.0, an initial reading of 9999.0 is reported (10000.0 > 9999.5) with
        // Salto false, and 9999.7 is tolerated (10000.0 < 10000.2). A forward difference of up to
        // 2000 returns false.
        return anterior + 2000 < inicial || anterior > inicial + 0.5;
    } catch (const std::exception&) {
        return false;
    }
}

// Tells whether this very gap has been recorded, by looking for a row with the same nozzle,
// sequence and both end points. An exception shows a message and returns false, so the caller goes
// on as if the gap were unrecorded.
bool TDmFireBird::VerificaDescontinuidadeEncerrante(TAbastecimento* Abastecimento, double EncerranteAnterior) {
    if (!Abastecimento) return false;
    try {
        // The two readings are put in ascending order so that a backward gap and a forward gap are
        // looked up the same way: previous 10000 and initial 9000 search for the range 9000 to
        // 10000. InsereDescontinuidadeEncerrante stores its readings as given, so a record is
        // found here only if its initial reading is the lower one.
        const double menor = std::min(Abastecimento->EncerranteInicial, EncerranteAnterior);
        const double maior = std::max(Abastecimento->EncerranteInicial, EncerranteAnterior);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The end points are compared by equality, with no tolerance, so the recorded readings
        // must be the same values as those of the fuellings. This table keeps pump and nozzle in
        // separate columns, hence the split code, while MVABAST and BOMBAS are searched by the
        // whole code.
        q->SetSQL("SELECT COUNT(*) AS TOTAL FROM DESCONTINUIDADE_ENCERRANTE WHERE CODBICO = :PCodBico AND "
                  "CODBOMBA = :PCodBomba AND SEQUENCIA = :PSequencia AND ENCERRANTEINICIAL = :PMenor AND "
                  "ENCERRANTEFINAL = :PMaior");
        q->ParamByName("PCodBico").AsString(BicoDaBomba(Abastecimento->CodBico));
        q->ParamByName("PCodBomba").AsString(Bomba(Abastecimento->CodBico));
        q->ParamByName("PSequencia").AsInteger(Abastecimento->Sequencia);
        q->ParamByName("PMenor").AsFloat(menor);
        q->ParamByName("PMaior").AsFloat(maior);
        q->Open();
        return consultas::Inteiro(*q, "TOTAL") > 0;
    } catch (const std::exception& e) {
        ExibeMensagem("Não foi possível atualizar o abastecimento do bico " + Abastecimento->CodBico + "-" +
                          Abastecimento->Combustivel + "\rMotivo: " + e.what(),
                      tmErro, btOk);
        return false;
    }
}

// Works in three steps: find the nozzle's current sequence, refuse a range that overlaps a
// recorded one, then insert the record and release the nozzle. On success the new number is left
// in Registro->CodDescontinuidade.
bool TDmFireBird::InsereDescontinuidadeEncerrante(TDescontinuidadeEncerrante* Registro) {
    if (!Registro) {
        ExibeMensagem("Informações da descontinuidade do encerrante não informadas!", tmInformacao, btOk);
        return false;
    }
    const std::string bomba = Bomba(Registro->CodBico);
    const std::string bico = BicoDaBomba(Registro->CodBico);

    // The sequence comes from the nozzle's latest fuelling by date and hour, not from Registro. It
    // stays 0 for a nozzle with no fuellings.
    int sequencia = 0;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 SEQUENCIA FROM MVABAST WHERE CODBICO = :PCodBico ORDER BY DATA DESC, HORA DESC");
        q->ParamByName("PCodBico").AsString(Registro->CodBico);
        q->Open();
        if (!q->Eof()) sequencia = consultas::Inteiro(*q, "SEQUENCIA");
    } catch (const std::exception&) {
        sequencia = 0;
    }

    int sobrepostos = 0;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Two tests ask whether an end of the new range falls inside a recorded one; the other two
        // ask the reverse, which catches a new range that encloses an old one. Against a recorded
        // 1000 to 1500, both 1400 to 1800 and 900 to 1600 are refused. BETWEEN includes its
        // limits, so a range starting exactly at 1500 is refused too.
        q->SetSQL("SELECT COUNT(*) AS TOTAL FROM DESCONTINUIDADE_ENCERRANTE WHERE CODBICO = :PCodBico AND "
                  "CODBOMBA = :PCodBomba AND SEQUENCIA = :PSequencia AND ("
                  "(:PIni1 BETWEEN ENCERRANTEINICIAL AND ENCERRANTEFINAL) OR "
                  "(:PFim1 BETWEEN ENCERRANTEINICIAL AND ENCERRANTEFINAL) OR "
                  "(ENCERRANTEINICIAL BETWEEN :PIni2 AND :PFim2) OR (ENCERRANTEFINAL BETWEEN :PIni3 AND :PFim3))");
        q->ParamByName("PCodBico").AsString(bico);
        q->ParamByName("PCodBomba").AsString(bomba);
        q->ParamByName("PSequencia").AsInteger(sequencia);
        // The SQL gives each occurrence of the same reading its own parameter name, so each name
        // has to be bound. A condition added to the query needs its name added to these lists.
        for (const char* p : {"PIni1", "PIni2", "PIni3"}) q->ParamByName(p).AsFloat(Registro->EncerranteInicial);
        for (const char* p : {"PFim1", "PFim2", "PFim3"}) q->ParamByName(p).AsFloat(Registro->EncerranteFinal);
        q->Open();
        sobrepostos = consultas::Inteiro(*q, "TOTAL");
    } catch (const std::exception&) {
        sobrepostos = 0;
    }
    if (sobrepostos > 0) {
        ExibeMensagem("Este encerrante encontra-se em uma faixa de encerrante já informada!", tmAlerta, btOk);
        return false;
    }

    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The next number is one above the highest in use; COALESCE makes it 1 for an empty table.
        // Deleting the highest record therefore makes its number available again.
        q->SetSQL("SELECT COALESCE(MAX(CODDESCONTINUIDADE), 0) + 1 AS CODIGO FROM DESCONTINUIDADE_ENCERRANTE");
        q->Open();
        const int codigo = consultas::Inteiro(*q, "CODIGO");
        // The same query object is reused for the INSERT and then the UPDATE, so the number is
        // read and the cursor closed before the SQL text is replaced.
        q->Close();
        q->SetSQL("INSERT INTO DESCONTINUIDADE_ENCERRANTE (CODDESCONTINUIDADE, CODEMPRESA, CODBOMBA, CODBICO, "
                  "SEQUENCIA, DATA, HORA, ENCERRANTEINICIAL, ENCERRANTEFINAL, VARIACAO, MOTIVO, JUSTIFICATIVA, "
                  "MEDIDAS) VALUES (:PCodigo, :PCodEmpresa, :PCodBomba, :PCodBico, :PSequencia, :PData, :PHora, "
                  ":PInicial, :PFinal, :PVariacao, :PMotivo, :PJustificativa, :PMedidas)");
        q->ParamByName("PCodigo").AsInteger(codigo);
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCodBomba").AsString(bomba);
        q->ParamByName("PCodBico").AsString(bico);
        q->ParamByName("PSequencia").AsInteger(sequencia);
        q->ParamByName("PData").AsDate(Registro->Data);
        q->ParamByName("PHora").AsString(Registro->Hora);
        q->ParamByName("PInicial").AsFloat(Registro->EncerranteInicial);
        q->ParamByName("PFinal").AsFloat(Registro->EncerranteFinal);
        q->ParamByName("PVariacao").AsFloat(Registro->Variacao);
        q->ParamByName("PMotivo").AsBlobText(Registro->Motivo);
        q->ParamByName("PJustificativa").AsBlobText(Registro->Justificativa);
        q->ParamByName("PMedidas").AsBlobText(Registro->Medidas);
        q->ExecSQL();
        Registro->CodDescontinuidade = codigo;

        // Recording the gap is what frees the nozzle. The status condition limits this to nozzles
        // in "B", so one in another state, such as the "F" that BuscaBicosComFalha selects, keeps
        // its letter and its reason text. BOMBAS is matched by the whole nozzle code, not by the
        // two halves.
        q->SetSQL("UPDATE BOMBAS SET MOTIVOBLOQUEIO = '', STATUSBICO = 'L' WHERE CODBICO = :PCodBico AND "
                  "COALESCE(STATUSBICO, '') = 'B'");
        q->ParamByName("PCodBico").AsString(Registro->CodBico);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Gravação da descontinuidade do encerrante não concluída!\r") + e.what(), tmErro, btOk);
        return false;
    }
}

// Removes the record only; the nozzle's status is not changed here. A number that matches no row
// still returns true, because only an exception counts as failure.
bool TDmFireBird::ExcluiDescontinuidadeEncerrante(int CodDescontinuidade) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("DELETE FROM DESCONTINUIDADE_ENCERRANTE WHERE CODDESCONTINUIDADE = :PCodigo");
        q->ParamByName("PCodigo").AsInteger(CodDescontinuidade);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Erro ao tentar deletar o registro da tabela DESCONTINUIDADE_ENCERRANTE.", e);
        return false;
    }
}

// The status letter decides the result; the queries that follow only find the explanation to show.
// A blocked nozzle therefore gives the operator a message before true is returned.
bool TDmFireBird::VerificaBicoBloqueado(const std::string& CodBico, const std::string& CodTanque) {
    // A nozzle the register does not know is not blocked.
    auto bico = BuscaBico(CodBico);
    if (!bico || bico->StatusBico != "B") return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Picks the latest fuelling of the nozzle that is not yet issued and is both verified and
        // flagged as divergent. The inner SELECT finds its predecessor by the same rule as
        // VerificaEncerranteAbastecimento: same nozzle, same sequence, next lower ID.
        q->SetSQL("SELECT FIRST 1 A.ENCERRANTEINICIAL, A.LITRAGEM, A.VALOR, A.DATA, A.HORA, (SELECT FIRST 1 "
                  "P.ENCERRANTEFINAL FROM MVABAST P WHERE P.CODBICO = A.CODBICO AND P.SEQUENCIA = A.SEQUENCIA AND "
                  "P.ID < A.ID ORDER BY P.ID DESC) AS ENC_FINAL_ANTERIOR FROM MVABAST A WHERE A.CODBICO = :PCodBico "
                  "AND COALESCE(A.EMITIDO, 'N') = 'N' AND A.VERIFICADO = 'S' AND A.DIVERGENCIA_ENCERRANTE = 'S' "
                  "ORDER BY A.DATA DESC, A.HORA DESC");
        q->ParamByName("PCodBico").AsString(CodBico);
        q->Open();
        // The detailed text is built only for a reading that went back by more than 0.5: previous
        // 10000.0 and initial 9999.0 qualify, since 9999.5 > 9999.0. A null previous reading means
        // there is no predecessor. Forward jumps and other cases fall through to the stored
        // reason.
        if (!q->Eof() && !consultas::Nulo(*q, "ENC_FINAL_ANTERIOR") &&
            consultas::Numero(*q, "ENC_FINAL_ANTERIOR") - 0.5 > consultas::Numero(*q, "ENCERRANTEINICIAL")) {
            auto valor = [&](const char* campo) { return plat::FormatFloat("###,###,##0.000", consultas::Numero(*q, campo)); };
            const std::string motivo =
                "Este bico está bloqueado para venda devido à inconsistência do valor dos encerrantes, referente ao "
                "seguinte abastecimento:\r\rEncerrante Final Anterior: " + valor("ENC_FINAL_ANTERIOR") +
                "\rEncerrante Inicial: " + valor("ENCERRANTEINICIAL") + "\rLitragem: " + valor("LITRAGEM") +
                "\rValor: " + valor("VALOR") + "\rData: " +
                plat::FormatDateTime("dd/mm/yyyy", q->FieldByName("DATA").AsDateTime()) + "\rHora: " +
                consultas::Texto(*q, "HORA");
            // Storing the text lets BuscaMotivoBloqueioBico return it later, when no fuelling
            // meets the conditions above. The result is ignored, so the operator sees the reason
            // even if it could not be saved.
            GravaMotivoBloqueioBico(CodTanque, CodBico, motivo);
            ExibeMensagem(motivo, tmAlerta, btOk);
            return true;
        }
        // This query is finished with before BuscaMotivoBloqueioBico opens one of its own.
        LiberaQuery(q);
        ExibeMensagem("Bico bloqueado!\r" + BuscaMotivoBloqueioBico(CodBico, CodTanque), tmAlerta, btOk);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Writes the reason only and leaves STATUSBICO as it is. The row is found by company, tank and
// nozzle; if none matches, nothing is written and the result is still true.
bool TDmFireBird::GravaMotivoBloqueioBico(const std::string& CodTanque, const std::string& CodBico,
                                          const std::string& Motivo) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE BOMBAS SET MOTIVOBLOQUEIO = :PMotivo WHERE CODEMPRESA = :PCodEmpresa AND CODTANQUE = "
                  ":PCodTanque AND CODBICO = :PCodBico");
        q->ParamByName("PMotivo").AsString(Motivo);
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCodTanque").AsString(CodTanque);
        q->ParamByName("PCodBico").AsString(CodBico);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem("Não foi possível atualizar o abastecimento do bico " + CodBico + "\rMotivo: " + e.what(), tmErro,
                      btOk);
        return false;
    }
}

// Uses the same three-column key as GravaMotivoBloqueioBico. An empty result stands for an unknown
// nozzle or a failed query, in which case the caller's message simply carries no reason.
std::string TDmFireBird::BuscaMotivoBloqueioBico(const std::string& CodBico, const std::string& CodTanque) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT MOTIVOBLOQUEIO FROM BOMBAS WHERE CODEMPRESA = :PCodEmpresa AND CODTANQUE = :PCodTanque AND "
                  "CODBICO = :PCodBico");
        q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCodTanque").AsString(CodTanque);
        q->ParamByName("PCodBico").AsString(CodBico);
        q->Open();
        return q->Eof() ? std::string() : consultas::Texto(*q, "MOTIVOBLOQUEIO");
    } catch (const std::exception&) {
        return {};
    }
}

// Writes mirrors in batches of up to 100. True means that a batch was written and more may be
// waiting; false means that nothing was left or that an insert failed. Exceptions from the
// selection itself are not caught here.
bool TDmFireBird::GeraEspelhoAbastecimentos() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // A fuelling counts as mirrored when a row with its date, hour and nozzle exists, so each
    // successful insert removes it from the next selection. That is how repeated calls move
    // forward without a stored position.
    q->SetSQL("SELECT FIRST 100 A.DATA, A.HORA, A.CODBICO, A.COMBUSTIVEL, A.LITRAGEM, A.VALOR, A.CODPROD, A.CODGRADE, "
              "A.PRECOUNIT, A.ID, A.SEQUENCIA, A.ENCERRANTEFINAL, A.CODFID, A.ENCERRANTEINICIAL, A.REMANESCENTE FROM "
              "MVABAST A WHERE NOT EXISTS (SELECT 1 FROM ESPELHOMVABAST E WHERE E.DATA = A.DATA AND E.HORA = A.HORA "
              "AND E.CODBICO = A.CODBICO)");
    q->Open();
    if (q->Eof()) return false;
    std::unique_ptr<plat::db::Query> ins;
    CriaQuery(ins);
    ins->SetSQL("INSERT INTO ESPELHOMVABAST (DATA, HORA, CODBICO, MD5) VALUES (:PData, :PHora, :PCodBico, :PMD5)");
    TFuncoesMirvano& f = paf::Funcoes();
    for (; !q->Eof(); q->Next()) {
        const plat::TDateTime data = q->FieldByName("DATA").AsDateTime();
        // The digest depends on these values and on how they are written, such as the date as
        // dd/mm/yyyy text. Code that recomputes it for comparison must pass the same fields in the
        // same form, or unchanged fuellings will appear altered.
        const std::string md5 = f.GeraEspelhoAbastecimento(
            plat::FormatDateTime("dd/mm/yyyy", data), consultas::Texto(*q, "HORA"), consultas::Texto(*q, "CODBICO"),
            consultas::Texto(*q, "COMBUSTIVEL"), consultas::Numero(*q, "LITRAGEM"), consultas::Numero(*q, "VALOR"),
            consultas::Texto(*q, "CODPROD"), consultas::Texto(*q, "CODGRADE"), consultas::Numero(*q, "PRECOUNIT"),
            consultas::Inteiro(*q, "ID"), consultas::Inteiro(*q, "SEQUENCIA"), consultas::Numero(*q, "ENCERRANTEFINAL"),
            consultas::Texto(*q, "CODFID"), consultas::Numero(*q, "ENCERRANTEINICIAL"),
            consultas::Texto(*q, "REMANESCENTE"));
        // A failed insert ends the run; the fuellings not reached have no mirror yet, so a later
        // call selects them again.
        try {
            ins->ParamByName("PData").AsDate(data);
            ins->ParamByName("PHora").AsString(consultas::Texto(*q, "HORA"));
            ins->ParamByName("PCodBico").AsString(consultas::Texto(*q, "CODBICO"));
            ins->ParamByName("PMD5").AsString(md5);
            ins->ExecSQL();
        } catch (const std::exception& e) {
            paf::AlertaMotivo("Erro ao tentar Salvar o registro da tabela ESPELHOMVABAST.", e);
            return false;
        }
    }
    return true;
}

// Looks up the mirror by the key GeraEspelhoAbastecimentos writes. An empty string means that no
// mirror row exists; database errors go up to the caller.
std::string TDmFireBird::BuscaMd5Abastecimento(const std::string& Hora, const std::string& CodBico,
                                               plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT MD5 FROM ESPELHOMVABAST WHERE DATA = :PData AND HORA = :PHora AND CODBICO = :PCodBico");
    q->ParamByName("PData").AsDate(Data);
    q->ParamByName("PHora").AsString(Hora);
    q->ParamByName("PCodBico").AsString(CodBico);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "MD5");
}

// Inserts without looking for an existing row. To replace a digest, call
// DeletaSubstPlacaEletronica first; otherwise the substitution ends up with two rows or the insert
// is rejected by a key.
bool TDmFireBird::SalvaSubstPlacaEletronica(int CodSubstituicao, const std::string& MD5) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO ESPELHO_SUBST_PLACA_ELETRONICA (CODSUBSTITUICAO, MD5) VALUES (:PCodigo, :PMD5)");
        q->ParamByName("PCodigo").AsInteger(CodSubstituicao);
        q->ParamByName("PMD5").AsString(MD5);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Erro ao tentar Salvar o registro da tabela ESPELHO_SUBST_PLACA_ELETRONICA.", e);
        return false;
    }
}

// Deleting a substitution that has no mirror is not an error and returns true.
bool TDmFireBird::DeletaSubstPlacaEletronica(int CodSubstituicao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("DELETE FROM ESPELHO_SUBST_PLACA_ELETRONICA WHERE CODSUBSTITUICAO = :PCodigo");
        q->ParamByName("PCodigo").AsInteger(CodSubstituicao);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        paf::AlertaMotivo("Erro ao tentar deletar o registro da tabela ESPELHO_SUBST_PLACA_ELETRONICA.", e);
        return false;
    }
}

// MD5 is replaced even when no row is found, and is then empty, so a value left from an earlier
// call cannot be mistaken for a match. If the query throws, the argument keeps its old content.
void TDmFireBird::BuscaMd5SubstPlacaEletronica(int CodSubstituicao, std::string& MD5) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT MD5 FROM ESPELHO_SUBST_PLACA_ELETRONICA WHERE CODSUBSTITUICAO = :PCodigo");
    q->ParamByName("PCodigo").AsInteger(CodSubstituicao);
    q->Open();
    MD5 = q->Eof() ? std::string() : consultas::Texto(*q, "MD5");
}

// Follows the same contract as BuscaMd5SubstPlacaEletronica: empty when the ID has no mirror, and
// exceptions passed on to the caller.
void TDmFireBird::BuscaMd5RegistroA2(int Id, std::string& MD5) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT MD5 FROM ESPELHOECF_REGISTROA2 WHERE ID = :PId");
    q->ParamByName("PId").AsInteger(Id);
    q->Open();
    MD5 = q->Eof() ? std::string() : consultas::Texto(*q, "MD5");
}
