// Fuellings (MVABAST): recording one (pending, or gauged at once), the pending lists, gauging,
// marking the fuelling of a sold fuel item as issued and returning it to pending when the item
// or the sale is cancelled, and deleting fuellings. Writes run in the caller's transaction.
#include <memory>
#include <string>

#include "core/funcoes.h"
#include "devices/eletronicos/controlenfce.h"
#include "platform/base/exception.h"
#include "pos-model/produto.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// Shared select list for the queries that return whole fuellings. The FROM must alias MVABAST as
// A, BOMBAS as B and PRODUTO as P. The text ends without a comma, so a caller adds its own columns
// by starting with one, as in ", A.CODFID". A column removed here must also go from
// LeAbastecimento, which reads the row by these names.
const char* const kColunasAbastecimento =
    "A.DATA, A.HORA, A.CODBICO, A.COMBUSTIVEL, A.LITRAGEM, A.VALOR, A.CODPROD, A.CODGRADE, A.PRECOUNIT, A.DESCONTO, "
    "A.DATAAFERICAO, A.HORAAFERICAO, A.USUARIOAFERICAO, A.EMITIDO, A.CONTROLE, A.ID, A.SEQUENCIA, A.PDV, A.CUPOM, "
    "A.ENCERRANTEINICIAL, A.ENCERRANTEFINAL, A.REMANESCENTE, B.CODTANQUE, B.VIRABOMBA, P.UNIDADESAIDA";

// Turns the current row into an object the caller owns. It neither tests Eof nor moves the cursor,
// so the caller must already stand on a row. Columns that just one query selects, such as
// VERIFICADO or CODFID, are filled in by that query's method afterwards.
std::unique_ptr<TAbastecimento> LeAbastecimento(plat::db::Query& q) {
    auto a = std::make_unique<TAbastecimento>();
    a->Data = consultas::Data(q, "DATA");
    a->Hora = consultas::Texto(q, "HORA");
    a->CodBico = consultas::Texto(q, "CODBICO");
    a->Combustivel = consultas::Texto(q, "COMBUSTIVEL");
    a->Litragem = consultas::Numero(q, "LITRAGEM");
    a->Valor = consultas::Numero(q, "VALOR");
    a->CodProd = consultas::Texto(q, "CODPROD");
    a->CodGrade = consultas::Texto(q, "CODGRADE");
    a->PrecoUnit = consultas::Numero(q, "PRECOUNIT");
    a->Desconto = consultas::Numero(q, "DESCONTO");
    a->DataAfericao = consultas::Data(q, "DATAAFERICAO");
    a->HoraAfericao = consultas::Texto(q, "HORAAFERICAO");
    a->UsuarioAfericao = consultas::Texto(q, "USUARIOAFERICAO");
    a->Emitido = consultas::Texto(q, "EMITIDO");
    a->Controle = consultas::Texto(q, "CONTROLE");
    a->Id = consultas::Inteiro(q, "ID");
    a->Sequencia = consultas::Inteiro(q, "SEQUENCIA");
    a->Pdv = consultas::Texto(q, "PDV");
    a->Cupom = consultas::Texto(q, "CUPOM");
    a->CodTanque = consultas::Texto(q, "CODTANQUE");
    a->EncerranteInicial = consultas::Numero(q, "ENCERRANTEINICIAL");
    a->EncerranteFinal = consultas::Numero(q, "ENCERRANTEFINAL");
    a->ViraBomba = consultas::Numero(q, "VIRABOMBA");
    a->UnidadeSaida = consultas::Texto(q, "UNIDADESAIDA");
    a->Remanescente = consultas::Texto(q, "REMANESCENTE") == "S";
    return a;
}

} // namespace

// Inserts one fuelling, with Emitido deciding its state: "A" records it as already gauged, and any
// other value is stored as passed. A failure is shown to the operator and returned as false.
// Nothing is rolled back here, so the caller decides what becomes of its transaction.
bool TDmFireBird::GravaAbastecimento(const std::string& Data, const std::string& Hora, const std::string& CodBico,
                                     const std::string& Descricao, const std::string& CodProd,
                                     const std::string& CodGrade, const std::string& Emitido,
                                     const std::string& /*Reservado*/, double Litragem, double Valor,
                                     double PrecoUnit, double Desconto) {
    try {
        // This one flag shapes the column list, the VALUES list and the binding below, and the
        // three must agree. A plain fuelling writes 12 columns; a gauged one writes 15.
        const bool afericao = Emitido == "A";
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(std::string("INSERT INTO MVABAST (DATA, HORA, CODBICO, COMBUSTIVEL, LITRAGEM, VALOR, CODPROD, "
                              "CODGRADE, PRECOUNIT, DESCONTO, ") +
                  (afericao ? "DATAAFERICAO, HORAAFERICAO, USUARIOAFERICAO, " : "") +
                  "CONTROLE, EMITIDO) VALUES (:PDATA, :PHORA, :PCODBICO, :PCOMBUSTIVEL, :PLITRAGEM, :PVALOR, "
                  ":PCODPROD, :PCODGRADE, :PPRECOUNIT, :PDESCONTO, " +
                  (afericao ? ":PDATAAFERICAO, :PHORAAFERICAO, :PUSUARIOAFERICAO, " : "") + ":PCONTROLE, :PEMITIDO)");
        q->ParamByName("PDATA").AsDate(plat::StrToDate(Data));
        q->ParamByName("PHORA").AsString(Hora);
        q->ParamByName("PCODBICO").AsString(CodBico);
        // Code and description share one column, code first: product "12" named "GASOLINA" is
        // passed on as "12 - GASOLINA".
        q->ParamByName("PCOMBUSTIVEL").AsString(posto::Inicio(CodProd + " - " + Descricao, 30));
        q->ParamByName("PLITRAGEM").AsFloat(Litragem);
        q->ParamByName("PVALOR").AsFloat(Valor);
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ParamByName("PCODGRADE").AsString(CodGrade);
        q->ParamByName("PPRECOUNIT").AsFloat(PrecoUnit);
        q->ParamByName("PDESCONTO").AsFloat(Desconto);
        if (afericao) {
            // The gauging is stamped with the present date and time, while PDATA and PHORA keep
            // the moment of the fuelling itself.
            q->ParamByName("PDATAAFERICAO").AsDate(plat::Date());
            q->ParamByName("PHORAAFERICAO").AsString(plat::TimeToStr(plat::Now()));
            q->ParamByName("PUSUARIOAFERICAO").AsString(posto::UsuarioOperador());
        }
        q->ParamByName("PCONTROLE").AsString(ControleTurnoVendedor());
        q->ParamByName("PEMITIDO").AsString(Emitido);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        consultas::Informacao(std::string("Erro ao gravar Registros. ") + e.what());
        return false;
    }
}

// Lists what can still be sold, newest first, for one nozzle or for all of them when CodBico is
// empty. A null EMITIDO or REMANESCENTE counts as 'N'. The inner join drops fuellings whose nozzle
// is not in BOMBAS, while the left join keeps those whose product is gone. No rows gives nullptr,
// not an empty list, and database errors go up to the caller.
std::unique_ptr<TColAbastecimento> TDmFireBird::BuscaAbastecimentosPendentes(const std::string& CodBico) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(std::string("SELECT ") + kColunasAbastecimento +
              ", A.VERIFICADO, A.DIVERGENCIA_ENCERRANTE FROM MVABAST A INNER JOIN BOMBAS B ON B.CODBICO = A.CODBICO "
              "LEFT JOIN PRODUTO P ON P.CODPROD = A.CODPROD WHERE COALESCE(A.EMITIDO, 'N') = 'N' AND "
              "COALESCE(A.REMANESCENTE, 'N') = 'N'" +
              (CodBico.empty() ? "" : " AND A.CODBICO = :PCODBICO") + " ORDER BY A.DATA DESC, A.HORA DESC");
    // The parameter exists in the statement only when the nozzle filter was added, so the binding
    // follows the same condition.
    if (!CodBico.empty()) q->ParamByName("PCODBICO").AsString(CodBico);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColAbastecimento>();
    for (; !q->Eof(); q->Next()) {
        auto a = LeAbastecimento(*q);
        a->Verificado = consultas::Texto(*q, "VERIFICADO") == "S";
        a->Divergencia_Encerrante = consultas::Texto(*q, "DIVERGENCIA_ENCERRANTE") == "S";
        lista->Add(std::move(a));
    }
    return lista;
}

// A lighter and wider list than BuscaAbastecimentosPendentes: it also takes the rows with
// REMANESCENTE 'S' and those whose nozzle is not in BOMBAS, in no set order. Only five fields are
// filled. Data and Hora are not among them, so these objects cannot serve ExcluiAbastecimentos,
// which finds its rows by both.
std::unique_ptr<TColAbastecimento> TDmFireBird::ListaAbastecimentosNaoEmitidos() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODBICO, PRECOUNIT, LITRAGEM, CODPROD, VALOR FROM MVABAST WHERE COALESCE(EMITIDO, 'N') = 'N'");
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColAbastecimento>();
    for (; !q->Eof(); q->Next()) {
        auto a = std::make_unique<TAbastecimento>();
        a->CodBico = consultas::Texto(*q, "CODBICO");
        a->PrecoUnit = consultas::Numero(*q, "PRECOUNIT");
        a->Litragem = consultas::Numero(*q, "LITRAGEM");
        a->CodProd = consultas::Texto(*q, "CODPROD");
        a->Valor = consultas::Numero(*q, "VALOR");
        lista->Add(std::move(a));
    }
    return lista;
}

// Date, time and nozzle together are how this code finds a fuelling, here as in the updates and
// the delete. Should several rows match, the first one read is returned; when none does, or the
// nozzle is not in BOMBAS, the result is nullptr.
std::unique_ptr<TAbastecimento> TDmFireBird::BuscaAbastecimento(const std::string& Hora, const std::string& CodBico,
                                                                plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(std::string("SELECT ") + kColunasAbastecimento +
              ", A.CODFID FROM MVABAST A INNER JOIN BOMBAS B ON B.CODBICO = A.CODBICO LEFT JOIN PRODUTO P ON "
              "P.CODPROD = A.CODPROD WHERE A.DATA = :pDATA AND A.HORA = :pHORA AND A.CODBICO = :pCODBICO");
    q->ParamByName("pDATA").AsDate(Data);
    q->ParamByName("pHORA").AsString(Hora);
    q->ParamByName("pCODBICO").AsString(CodBico);
    q->Open();
    if (q->Eof()) return nullptr;
    auto a = LeAbastecimento(*q);
    a->CodFid = consultas::Texto(*q, "CODFID");
    return a;
}

// Unlike BuscaAbastecimento, this returns every matching row and needs no nozzle record, but fills
// in the price and discount alone.
std::unique_ptr<TColAbastecimento> TDmFireBird::BuscaPrecoAbastecimento(const std::string& Hora,
                                                                        const std::string& CodBico,
                                                                        plat::TDateTime Data) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT PRECOUNIT, DESCONTO FROM MVABAST WHERE DATA = :PData AND HORA = :PHora AND CODBICO = :PCodBico");
    // The date goes as text in the day.month.year form that Firebird converts itself: 5 March 2024
    // is sent as "05.03.2024".
    q->ParamByName("PData").AsString(plat::FormatDateTime("dd.mm.yyyy", Data));
    q->ParamByName("PHora").AsString(Hora);
    q->ParamByName("PCodBico").AsString(CodBico);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColAbastecimento>();
    for (; !q->Eof(); q->Next()) {
        auto a = std::make_unique<TAbastecimento>();
        a->PrecoUnit = consultas::Numero(*q, "PRECOUNIT");
        a->Desconto = consultas::Numero(*q, "DESCONTO");
        lista->Add(std::move(a));
    }
    return lista;
}

// Turns a recorded fuelling into a gauged one, which takes it out of the pending lists because
// EMITIDO is no longer 'N'. True means that the UPDATE ran without an exception; the number of
// rows changed is not consulted.
bool TDmFireBird::GravaAfericao(const std::string& Hora, const std::string& CodBico, plat::TDateTime Data) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("UPDATE MVABAST SET EMITIDO = 'A', DATAAFERICAO = :PDATAAFERICAO, HORAAFERICAO = :PHORAAFERICAO, "
                  "USUARIOAFERICAO = :PUSUARIOAFERICAO, CONTROLE = :PCONTROLE WHERE DATA = :PDATA AND HORA = :PHORA "
                  "AND CODBICO = :PCODBICO");
        q->ParamByName("PDATAAFERICAO").AsDate(plat::Date());
        // In this format "nn" stands for minutes, since "mm" is the month: five past two in the
        // afternoon gives "14:05:00".
        q->ParamByName("PHORAAFERICAO").AsString(plat::FormatDateTime("hh:nn:ss", plat::Now()));
        q->ParamByName("PUSUARIOAFERICAO").AsString(posto::UsuarioOperador());
        q->ParamByName("PCONTROLE").AsString(ControleTurnoVendedor());
        q->ParamByName("PDATA").AsString(plat::FormatDateTime("dd.mm.yyyy", Data));
        q->ParamByName("PHORA").AsString(Hora);
        q->ParamByName("PCODBICO").AsString(CodBico);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        consultas::Informacao(std::string("Erro ao gravar a aferição. ") + e.what());
        return false;
    }
}

// Has three outcomes. False means there was nothing to mark: no product, a product outside the
// fuel group, or a cancelled item under NFC-e. True means the fuelling now belongs to this sale.
// Any failure is thrown, not shown as in the other writes, so the caller cannot mistake it for an
// item that is not fuel.
bool TDmFireBird::MarcaAbastecimentoEmitido(classProduto::TProduto* Produto) {
    if (!Produto || Produto->CodGrupo != params_.GrupoCombustivel) return false;
    const bool nfce = posto::UsaNFCe(params_);
    if (nfce && Produto->Cancelado) return false;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // Only a fuelling not sold yet is marked: two tills cannot sell the same one.
        q->SetSQL(std::string("UPDATE MVABAST SET EMITIDO = 'S', CONTROLE = :PControle, ") +
                  (nfce ? "NUMNF = :PNUMNF, SERIE = :PSERIE, ID_ITEM = :PID_ITEM" : "PDV = :PPdv, CUPOM = :PCupom") +
                  " WHERE DATA = :PDATA AND HORA = :PHORA AND CODBICO = :PCODBICO AND COALESCE(EMITIDO, 'N') <> 'S'");
        // The statement names either the note's columns or the coupon's, so this branch must bind
        // the same set that nfce chose above.
        if (nfce) {
            // The settings may say NFC-e while the device in use is of another class. The pointer
            // cast then yields null, and the sale stops with a clear message.
            auto* nota = dynamic_cast<TControleNFCe*>(&paf::Dispositivo());
            if (!nota) throw plat::Exception("O dispositivo fiscal deste PDV não é de NFC-e.");
            q->ParamByName("PNUMNF").AsString(nota->getNumeroNota());
            q->ParamByName("PSERIE").AsString(TFuncoes::converteSerie(nota->getSerie(), true, false));
            q->ParamByName("PID_ITEM").AsInteger(Produto->GetIdItem());
        } else {
            TControlePDV* controle = ControlePDV();
            const int coo = paf::Dispositivo().getContadorCOO();
            const bool aberto = controle && controle->isCupomAberto();
            // With a coupon open, the counter is already that coupon's number. Otherwise the item
            // will go to the next one. A counter of 122 with no coupon open gives "000123", and so
            // does 123 with the coupon open. A missing controle counts as not open.
            q->ParamByName("PCupom").AsString(paf::Funcoes().IntToStrZero(aberto ? coo : coo + 1, 6));
            q->ParamByName("PPdv").AsString(posto::Pdv4(params_));
        }
        q->ParamByName("PDATA").AsDate(Produto->GetDataAbastecimento());
        q->ParamByName("PHORA").AsString(Produto->GetHoraAbastecimento());
        q->ParamByName("PCODBICO").AsString(Produto->GetCodBico());
        q->ParamByName("PControle").AsString(ControleTurnoVendedor());
        q->ExecSQL();
        // The WHERE skips rows already at 'S', so zero rows means that the fuelling is missing or
        // was sold before. This exception passes through the catch below and reaches the caller
        // with its prefix.
        if (q->RowsAffected() == 0) throw plat::Exception("o abastecimento não existe ou já foi vendido.");
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao tentar excluir o abastecimento vendido: ") + e.what());
    }
}

// Works in two steps: the sold item in VENDPDV gives the nozzle and the date, and these, with the
// caller's Hora, find the fuelling in MVABAST. Till, coupon and item are padded to the stored
// widths, so "1", "123" and "2" are looked up as "0001", "000123" and "002".
bool TDmFireBird::VoltaAbastecimentoItemPendente(const std::string& Cupom, const std::string& Pdv,
                                                 const std::string& Item, const std::string& Hora) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT V.CODBICO, V.DATAMOV FROM VENDPDV V INNER JOIN BOMBAS B ON B.CODBICO = V.CODBICO INNER JOIN "
                  "ENCERRA E ON E.CODEMPRESA = V.CODEMPRESA AND E.PDV = V.PDV AND E.CUPOM = V.CUPOM WHERE V.PDV = "
                  ":PPDV AND V.CUPOM = :PCUPOM AND V.ITEM = :PITEM");
        q->ParamByName("PPDV").AsString(paf::Zeros(Pdv, 4));
        q->ParamByName("PCUPOM").AsString(paf::Zeros(Cupom, 6));
        q->ParamByName("PITEM").AsString(paf::Zeros(Item, 3));
        q->Open();
        // An item without a nozzle is not a fuelling, so this returns false with no message.
        // VoltaAbastecimentosPendentes relies on that when it passes in every item of a coupon.
        if (q->Eof() || plat::Trim(consultas::Texto(*q, "CODBICO")).empty()) return false;
        // Both values are copied out before Close, because the same query object is then given the
        // UPDATE and the row is gone.
        const std::string bico = consultas::Texto(*q, "CODBICO");
        const plat::TDateTime data = q->FieldByName("DATAMOV").AsDateTime();
        q->Close();
        // Only EMITIDO changes. The till, coupon and CONTROLE of the undone sale stay on the row
        // until the next marking writes over them.
        q->SetSQL("UPDATE MVABAST SET EMITIDO = 'N' WHERE DATA = :PDATA AND HORA = :PHORA AND CODBICO = :PCODBICO");
        q->ParamByName("PDATA").AsDate(data);
        q->ParamByName("PHORA").AsString(Hora);
        q->ParamByName("PCODBICO").AsString(bico);
        q->ExecSQL();
        return true;
    } catch (const std::exception& e) {
        consultas::Informacao(std::string("Erro ao cancelar o abastecimento vendido. ") + e.what());
        return false;
    }
}

// Gives back all the fuellings of the current document. With an NFC-e, the whole note is handed to
// CancelaAbastecimentoNota; with a printed coupon, each item is returned in turn. An electronic
// document that is not an NFC-e leaves everything as it was.
void TDmFireBird::VoltaAbastecimentosPendentes() {
    TControlePDV* controle = ControlePDV();
    if (controle && controle->usaDocumentoEletronico()) {
        if (!posto::UsaNFCe(params_)) return;
        auto* nota = dynamic_cast<TControleNFCe*>(&paf::Dispositivo());
        if (!nota) return;
        CancelaAbastecimentoNota(controle->getCodEmpresa(), nota->getNumeroNota(),
                                 plat::StrToIntDef(plat::Trim(nota->getSerie()), 0));
        controle->marcadorAbastecimento = 0;
        return;
    }
    const std::string coo = paf::Dispositivo().getNumeroCupom();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Items already cancelled are left out. The fuelling of such an item may have been sold again
    // on another coupon, and the UPDATE in VoltaAbastecimentoItemPendente, which checks neither
    // state nor coupon, would set it back to pending.
    q->SetSQL("SELECT ITEM, HORAMOV FROM VENDPDV WHERE PDV = :PPdv AND CUPOM = :PCupom AND CANCELADO = 'N'");
    q->ParamByName("PPdv").AsString(posto::Pdv4(params_));
    q->ParamByName("PCupom").AsString(coo);
    q->Open();
    bool algum = false;
    for (; !q->Eof(); q->Next()) {
        algum = true;
        // HORAMOV serves as the fuelling's time, so for a fuel item the sale row must carry the
        // time of the fuelling. The result is ignored on purpose: false is normal for goods that
        // are not fuel, and the loop must go on to the next item.
        VoltaAbastecimentoItemPendente(coo, params_.Pdv, consultas::Texto(*q, "ITEM"), consultas::Texto(*q, "HORAMOV"));
    }
    if (algum && controle) controle->marcadorAbastecimento = 0;
}

// Deletes by date, time and nozzle, whatever the state of the row. A null list counts as done. The
// first failure ends the loop with false, and the deletions before it remain in the caller's
// transaction, so the caller must roll back to have all or nothing. The list and its objects are
// only read.
bool TDmFireBird::ExcluiAbastecimentos(TColAbastecimento* Lista) {
    if (!Lista) return true;
    for (int i = 0; i < Lista->Count(); ++i) {
        TAbastecimento* a = Lista->GetItem(i);
        try {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("DELETE FROM MVABAST WHERE DATA = :PDATA AND HORA = :PHORA AND CODBICO = :PCODBICO");
            q->ParamByName("PDATA").AsDate(a->Data);
            q->ParamByName("PHORA").AsString(a->Hora);
            q->ParamByName("PCODBICO").AsString(a->CodBico);
            q->ExecSQL();
        } catch (const std::exception& e) {
            consultas::Informacao(std::string("Erro ao tentar deletar o abastecimento vendido Registros. ") + e.what());
            return false;
        }
    }
    return true;
}
