// Freight letters taken as payment, change cheques (registered beforehand, listed while
// available, handed out by a closing) and the cheques taken from a customer.
#include <memory>
#include <string>

#include "dav/cheque.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "platform/base/exception.h"
#include "sale/encerramento.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

// Stores and reads three kinds of payment paper in the till's Firebird database. Freight letters
// go into MVCARTAFRETE, and a lookup on the same key tells whether a letter was already recorded.
// Change cheques have a life cycle in CHEQUETROCO: registration inserts them with EMITIDO 'N', the
// listing shows those not marked 'S', and GravaChequeTroco marks 'S' on the ones attached to the
// fiscal device's current closing. Customer cheques are only read here, from PRETERC, into a list
// of objects the caller owns. Error handling differs: some methods rethrow with a prefix, one
// merely informs the operator, and others let database errors through unchanged.
void TDmFireBird::GravaCartaFrete(TCartaFrete* Carta) {
    if (!Carta) return;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO MVCARTAFRETE (CODEMPRESA, NUMDOCUMENTO, CODCLIENTE, DTMOVIMENTO, VLRCARTAFRETE, "
                  "VLRUTILIZADO, NOMEFUNCCLIE, PDV, CUPOM, NUMDOCORIG, TRANSPORTADORA) VALUES (:PCODEMPRESA, "
                  ":PNUMDOCUMENTO, :PCODCLIENTE, :PDTMOVIMENTO, :PVLRCARTAFRETE, :PVLRUTILIZADO, :PNOMEFUNCCLIE, :PPDV, "
                  ":PCUPOM, :PNUMDOCORIG, :PTRANSPORTADORA)");
        q->ParamByName("PCODEMPRESA").AsString(Carta->CodEmpresa);
        q->ParamByName("PNUMDOCUMENTO").AsString(Carta->NumDocumento);
        q->ParamByName("PCODCLIENTE").AsString(Carta->CodCliente);
        q->ParamByName("PDTMOVIMENTO").AsDate(Carta->DtMovimento);
        q->ParamByName("PVLRCARTAFRETE").AsFloat(Carta->VlrCartaFrete);
        q->ParamByName("PVLRUTILIZADO").AsFloat(Carta->VlrUtilizado);
        q->ParamByName("PNOMEFUNCCLIE").AsString(Carta->NomeFuncClie);
        q->ParamByName("PPDV").AsString(paf::Zeros(Carta->Pdv, 4));
        q->ParamByName("PCUPOM").AsString(Carta->Cupom);
        q->ParamByName("PNUMDOCORIG").AsString(Carta->NumDocOrig);
        q->ParamByName("PTRANSPORTADORA").AsString(Carta->Transportadora);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao gravar movimento de Carta Frete: \r") + e.what());
    }
}

// Returns true when the query finds no row, so true means the letter may still be taken. The key
// is company, document and customer together: number 123 recorded for customer A gives false for A
// but true for B. VLRUTILIZADO is not looked at, so a letter used for part of its value already
// counts as used.
bool TDmFireBird::VerificaCartaFreteNaoUsada(const std::string& CodEmpresa, const std::string& NumDocumento,
                                             const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT NUMDOCUMENTO FROM MVCARTAFRETE WHERE CODEMPRESA = :PCodEmpresa AND NUMDOCUMENTO = :PNumDoc AND "
              "CODCLIENTE = :PCodCliente");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PNumDoc").AsString(NumDocumento);
    q->ParamByName("PCodCliente").AsString(CodCliente);
    q->Open();
    return q->Eof();
}

// Hands the caller an open query that it then owns and reads row by row. With no carriers the
// result is a query already at Eof, not a null pointer, so callers test Eof.
std::unique_ptr<plat::db::Query> TDmFireBird::ListaNomesTransportadoras() {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT NOME FROM TRANSPT ORDER BY NOME");
        q->Open();
        return q;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar as transportadoras:") + e.what());
    }
}

void TDmFireBird::CadastraChequeTroco(TCheque* Cheque) {
    if (!Cheque) return;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The literal 'N' in EMITIDO is what makes the cheque eligible later, since the UPDATE in
        // GravaChequeTroco matches only rows with that value. CODTURNO and CONTROLE start empty
        // and are filled by that same UPDATE.
        q->SetSQL("INSERT INTO CHEQUETROCO (CODEMPRESA, CODBANCO, CODAGENCIA, CONTA, NUMCHEQUE, DTCADASTRO, EMITIDO, "
                  "VENCIMENTO, VLRCHEQUE, CODTURNO, CONTROLE) VALUES (:PCODEMPRESA, :PCODBANCO, :PCODAGENCIA, :PCONTA, "
                  ":PNUMCHEQUE, :PDTCADASTRO, 'N', :PVENCIMENTO, :PVLRCHEQUE, '', '')");
        q->ParamByName("PCODEMPRESA").AsString(posto::Empresa(params_));
        q->ParamByName("PCODBANCO").AsString(Cheque->Codbanco);
        q->ParamByName("PCODAGENCIA").AsString(Cheque->Codagencia);
        q->ParamByName("PCONTA").AsString(Cheque->Conta);
        q->ParamByName("PNUMCHEQUE").AsString(Cheque->Numcheque);
        q->ParamByName("PDTCADASTRO").AsDate(plat::Now());
        // Vencimento is held as text and converted here, inside the try, so an exception raised by
        // the conversion is reported like a failed insert.
        q->ParamByName("PVENCIMENTO").AsDate(plat::StrToDate(Cheque->Vencimento));
        q->ParamByName("PVLRCHEQUE").AsFloat(Cheque->Valor);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The error is shown and not rethrown. A normal return therefore does not prove that the
        // cheque was stored, unlike the freight letter insert, which throws.
        consultas::Informacao(std::string("Erro ao gravar Cheque Troco. ") + e.what());
    }
}

std::unique_ptr<plat::db::Query> TDmFireBird::ListaChequesTroco() {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // The LEFT JOIN keeps cheques whose bank is missing from BANCOS: code 001 with a bank
        // named X is shown as "001 - X", without a match as plain "001". CODBANCO is returned
        // again on its own because the joined text cannot serve as the key when the cheque is
        // handed out. SELECIONADO is a constant, so the rows start unselected. A null EMITIDO is
        // not listed, as a comparison with null is not true in SQL.
        q->SetSQL("SELECT CASE WHEN B.CODBANCO IS NOT NULL THEN C.CODBANCO || ' - ' || B.NOMEBANCO ELSE C.CODBANCO END "
                  "AS BANCO, C.CODAGENCIA AS AGENCIA, C.CONTA, C.NUMCHEQUE AS NUMERO, C.VLRCHEQUE AS VALOR, "
                  "C.VENCIMENTO, 'N' AS SELECIONADO, C.CODBANCO FROM CHEQUETROCO C LEFT JOIN BANCOS B ON B.CODBANCO = "
                  "C.CODBANCO WHERE C.EMITIDO <> 'S' ORDER BY C.DTCADASTRO");
        q->Open();
        return q;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao buscar Cheques Troco:") + e.what());
    }
}

// Takes its input from the closing attached to the fiscal device rather than from arguments, so
// the closing must already hold the chosen cheques when this runs. It finds the open shift once,
// builds one UPDATE that suits the kind of fiscal document, and runs it for the cheques in turn.
void TDmFireBird::GravaChequeTroco() {
    TJixImp* dispositivo = ImpressoraFiscal();
    TEncerramento* enc = dispositivo ? dispositivo->Encerramento : nullptr;
    // No device, no closing or an empty list means no change was given in cheques. Leaving here
    // also spares such sales the shift query and the device type checks below.
    if (!enc || !enc->ChequesTroco || enc->ChequesTroco->Count() == 0) return;
    try {
        std::unique_ptr<plat::db::Query> turno;
        CriaQuery(turno);
        turno->SetSQL("SELECT M.CONTROLE, M.CODTURNO FROM MVTURNO M WHERE " + posto::CondicaoTurnoAberto("M"));
        turno->ParamByName("PCodVendedor").AsString(posto::VendedorOperador());
        turno->ParamByName("PDataMovimento").AsString(posto::MomentoAtual());
        turno->Open();
        // Without an open shift both values stay empty and the cheques are still handed out, just
        // with no shift recorded on them. The Eof test comes first because there is no row to read
        // from in that case.
        const std::string controle = turno->Eof() ? std::string() : consultas::Texto(*turno, "CONTROLE");
        const std::string codTurno = turno->Eof() ? std::string() : consultas::Texto(*turno, "CODTURNO");

        const bool nfce = posto::UsaNFCe(params_);
        // NFC-e wins when both settings are on. These two flags choose the columns in the SET
        // clause and, inside the loop, the parameters to bind. Both places must agree, or a
        // parameter would be bound that the statement does not contain.
        const bool nfse = !nfce && params_.UsaNFSe;
        std::unique_ptr<plat::db::Query> q;
        // One query object serves the whole list. Its text is set once and the loop assigns the
        // full set of parameters before each execution, so no value is carried over from the
        // previous cheque.
        CriaQuery(q);
        // A cheque still available is handed out once; one handed out meanwhile is refused.
        q->SetSQL(std::string("UPDATE CHEQUETROCO SET ") +
                  (nfce || nfse ? "SERIE = :PSERIE, NUMNF = :PNUMNF" : "PDV = :PPDV, CUPOM = :PCUPOM") +
                  ", EMITIDO = :PEMITIDO, CONTROLE = :PCONTROLE, CODTURNO = :PCODTURNO WHERE CODEMPRESA = :PCODEMP AND "
                  "CODBANCO = :PCODBANCO AND CODAGENCIA = :PCODAGENCIA AND CONTA = :PCONTA AND NUMCHEQUE = :PNUMCHEQUE "
                  "AND EMITIDO = 'N'");
        for (int i = 0; i < enc->ChequesTroco->Count(); ++i) {
            TCheque* c = enc->ChequesTroco->GetItem(i);
            if (nfce) {
                // The settings say NFC-e, but the series and number can only be read if the device
                // object really is of that type. The cast gives null otherwise, and the throw
                // prevents a null dereference. The NFS-e branch follows the same pattern.
                auto* nota = dynamic_cast<TControleNFCe*>(dispositivo);
                if (!nota) throw plat::Exception("O dispositivo fiscal deste PDV não é de NFC-e.");
                q->ParamByName("PSERIE").AsString(nota->getSerie());
                q->ParamByName("PNUMNF").AsString(nota->getNumeroNota());
            } else if (nfse) {
                auto* nota = dynamic_cast<TControleNFSe*>(dispositivo);
                if (!nota) throw plat::Exception("O dispositivo fiscal deste PDV não é de NFS-e.");
                q->ParamByName("PSERIE").AsString(nota->getSerie());
                q->ParamByName("PNUMNF").AsString(nota->getNumeroNFSe());
            } else {
                q->ParamByName("PPDV").AsString(posto::Pdv4(params_));
                q->ParamByName("PCUPOM").AsString(dispositivo->getNumeroCupom());
            }
            q->ParamByName("PEMITIDO").AsString("S");
            q->ParamByName("PCONTROLE").AsString(controle);
            q->ParamByName("PCODTURNO").AsString(codTurno);
            q->ParamByName("PCODEMP").AsString(posto::Empresa(params_));
            q->ParamByName("PCODBANCO").AsString(c->Codbanco);
            q->ParamByName("PCODAGENCIA").AsString(c->Codagencia);
            q->ParamByName("PCONTA").AsString(c->Conta);
            q->ParamByName("PNUMCHEQUE").AsString(c->Numcheque);
            q->ExecSQL();
            // Zero affected rows means that no row matched the full key with EMITIDO still 'N',
            // for instance because another till handed the cheque out after it was listed. The
            // exception ends the loop, so cheques later in the list are not updated.
            if (q->RowsAffected() == 0)
                throw plat::Exception("O cheque " + c->Numcheque + " não está mais disponível para troco.");
        }
    } catch (const std::exception& e) {
        // The refusal thrown inside the loop passes through here too, so the operator sees this
        // prefix followed by the text naming the cheque.
        throw plat::Exception(std::string("Erro ao atualizar cheque troco: \r") + e.what());
    }
}

// Returns null when the document has no cheques, so a non-null list holds at least one.
// SoDevolvidos narrows the search to rows with CHDEVOLVIDO 'S'; otherwise returned and other
// cheques come together. There is no catch, so database errors reach the caller as they are.
std::unique_ptr<TColCheques> TDmFireBird::BuscaChequesCpfCnpj(bool SoDevolvidos, const std::string& CpfCnpj) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(std::string("SELECT DT_EMISSAO, DT_ENTRADA, SACADO, CGCCPF, TELEFONE, CODBANCO, NOMEBANCO, CODAGEN AS "
                          "AGENCIA, CONTA, NUMCHEQUE, CHDEVOLVIDO, VLRCHEQUE, TIPOSERVICOCDL, PROTOCOLOCDL, "
                          "NUMAUTORIZACAO, LANCADO FROM PRETERC WHERE CGCCPF = :PCGCCPF") +
              (SoDevolvidos ? " AND PRETERC.CHDEVOLVIDO = 'S'" : ""));
    q->ParamByName("PCGCCPF").AsString(CpfCnpj);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColCheques>();
    // Reads a date from the row the query currently stands on, since it captures the query by
    // reference. A null date becomes an empty text instead of going through the date conversion.
    auto data = [&](const char* campo) {
        return consultas::Nulo(*q, campo) ? std::string() : plat::DateToStr(q->FieldByName(campo).AsDateTime());
    };
    // Open has already placed the query on the first row, so the loop advances only after reading.
    // Calling Next before the first read would lose a cheque.
    for (; !q->Eof(); q->Next()) {
        auto c = std::make_unique<TCheque>();
        c->SetDt_emissao(data("DT_EMISSAO"));
        c->SetDt_entrada(data("DT_ENTRADA"));
        c->Sacado = consultas::Texto(*q, "SACADO");
        c->CgcCpf = consultas::Texto(*q, "CGCCPF");
        c->Telefone = consultas::Texto(*q, "TELEFONE");
        c->Codbanco = consultas::Texto(*q, "CODBANCO");
        c->Nomebanco = consultas::Texto(*q, "NOMEBANCO");
        // The column is CODAGEN in the table but must be read by the alias AGENCIA given in the
        // SELECT.
        c->Codagencia = consultas::Texto(*q, "AGENCIA");
        c->Conta = consultas::Texto(*q, "CONTA");
        c->Numcheque = consultas::Texto(*q, "NUMCHEQUE");
        c->ChDevolvido = consultas::Texto(*q, "CHDEVOLVIDO");
        c->Valor = consultas::Numero(*q, "VLRCHEQUE");
        c->TipoServicoCDL = consultas::Texto(*q, "TIPOSERVICOCDL");
        c->ProtocoloCDL = consultas::Texto(*q, "PROTOCOLOCDL");
        c->NumAutorizacao = consultas::Texto(*q, "NUMAUTORIZACAO");
        c->Lancado = consultas::Texto(*q, "LANCADO");
        lista->adicionar(c);
    }
    return lista;
}
