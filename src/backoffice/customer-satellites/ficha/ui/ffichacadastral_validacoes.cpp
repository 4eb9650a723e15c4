// The field checks of the credit record, and what they share.
#include <QComboBox>
#include <QLineEdit>

#include "core/validacoes.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/text/text.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"
#include "backoffice/customer-satellites/ficha/ui/ficha_campos.h"

using namespace ficha;

namespace {

// The month and year of a month/year edit's text ("05/2010", "052010", "5 /2010"); false when
// either part is missing.
bool PartesMesAno(const std::string& texto, std::string& mes, std::string& ano) {
    // Unfilled mask positions count as spaces, and a doubled slash is reduced to one: "05//2010"
    // becomes "05/2010".
    std::string t = plat::ReplaceAll(plat::ReplaceAll(texto, "_", " "), "//", "/");
    const auto barra = t.find('/');
    if (barra != std::string::npos) {
        mes = plat::Trim(t.substr(0, barra));
        ano = plat::Trim(t.substr(barra + 1));
    } else {
        // Without a slash the first two characters are the month and the rest is the year.
        mes = plat::Trim(t.substr(0, std::min<std::size_t>(2, t.size())));
        ano = t.size() > 2 ? plat::Trim(t.substr(2)) : std::string();
    }
    // False only when both parts are blank. "05/" still gives true with an empty year, so callers
    // have to handle a missing part themselves.
    return !mes.empty() || !ano.empty();
}

} // namespace

// Called by btOkClick while GravandoFicha is on, which makes the checks stricter than when a field
// is merely left. It stops at the first refusal, so the clerk deals with one problem at a time.
bool TFFichaCadastral::FValidaDados() {
    // Altering needs a loaded record. The clerk is sent to the client search and the field checks
    // do not run.
    if (Modo == "A" && !FichaCarregada) {
        Aviso("Pesquise o cliente que deseja alterar.");
        PoePesqCliente(true);
        PesqCliente->setEnabled(true);
        PesqCliente->setFocus();
        return false;
    }
    // The order of this list decides which problem is reported first. A new check runs on saving
    // only if it is added here.
    for (auto checa : {&TFFichaCadastral::NomeCliExit2, &TFFichaCadastral::CGCCPFCLIExit2,
                       &TFFichaCadastral::Dt_NascimentoExit2, &TFFichaCadastral::MesResCliExit2,
                       &TFFichaCadastral::DataAdmissaoExit2, &TFFichaCadastral::TempoContaCliExit2,
                       &TFFichaCadastral::TempoContaDevExit2, &TFFichaCadastral::DtExpDocCliExit2,
                       &TFFichaCadastral::DataNascimentoConExit2, &TFFichaCadastral::DataNascDevExit2,
                       &TFFichaCadastral::DtExpDocDevExit2, &TFFichaCadastral::DtExpRgConExit2,
                       &TFFichaCadastral::CNPJEMPExit2, &TFFichaCadastral::CPFCONExit2,
                       &TFFichaCadastral::CNPJEMPCONExit2, &TFFichaCadastral::CPFDEVExit2})
        if (!(this->*checa)()) return false;
    return true;
}

bool TFFichaCadastral::NomeCliExit2() {
    if (!plat::Trim(Texto("NomeCli")).empty()) return true;
    Aviso("O nome do cliente não pode ficar em branco.");
    Recusa("NomeCli", kCliente, false);
    return false;
}

// Checks the client's CPF/CNPJ when the field is left and again on saving. Outside a save, a
// blank, invalid or repeated number only brings a warning and still returns true, but one of the
// wrong length is refused in both cases.
bool TFFichaCadastral::CGCCPFCLIExit2() {
    ClienteEncontrado = false;
    plat::qt::MaskedEdit* campo = Mascara("CGCCPFCLI");
    const std::string dig = plat::OnlyDigits(campo->Texto());
    // An invalid number blocks only if the parameter asks for it and a save is running, so the
    // clerk can leave the field and correct it later.
    const bool bloqueia = plat::UpperCase(parametros_.bloqCgcInvCli) == "S" && GravandoFicha;
    if (dig.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O Campo CPF/CNPJ não pode ficar em branco !", "Atenção");
        campo->Clear();
        if (bloqueia) {
            Recusa("CGCCPFCLI", kCliente, false);
            return false;
        }
        return true;
    }
    if (dig.size() != 11 && dig.size() != 14) {
        Aviso("CNPJ/CPF Incompleto.");
        if (GravandoFicha) {
            // The mask is removed so that the digits typed stay visible as they are, since a
            // number of the wrong length fits neither mask.
            campo->SetEditMask("");
            campo->SetValue(dig);
            Recusa("CGCCPFCLI", kCliente, false);
        }
        return false;
    }
    // The length alone decides the kind: 11 digits are checked as a CPF and 14 as a CNPJ.
    const char* tipo = dig.size() == 11 ? "F" : "J";
    if (!ValidaCpfCnpj(dig, tipo)) {
        Aviso("CNPJ/CPF inválido.");
        if (bloqueia) {
            Recusa("CGCCPFCLI", kCliente, false);
            return false;
        }
    }
    campo->SetEditMask(dig.size() == 11 ? kMascaraCpf : kMascaraCnpj);
    campo->SetValue(dig);
    if ((Modo == "I" || Modo == "A") && dados_->CpfEmOutraFicha(dig, plat::Trim(Texto("CodCliente")))) {
        Aviso("Já existe uma ficha cadastral para este CPF/CNPJ");
        // Here the value "0" is the one that blocks, and only during a save. With any other value
        // the repeated number is just announced.
        if (parametros_.bloqueiaCpfCgc == "0" && GravandoFicha) {
            Recusa("CGCCPFCLI", kCliente, false);
            campo->selectAll();
            return false;
        }
    }
    // Importing is offered only outside a save, so the fields cannot be replaced after the clerk
    // has pressed OK.
    if (!GravandoFicha && dados_->FExisteCliente(plat::Trim(Texto("CodCliente")), dig)) {
        if (ImportaSemPerguntar ||
            plat::ConfirmDefaultNo("Deseja Importar dados do Cadastro de Clientes\rReferente a este CPF/CNPJ?")) {
            TLinhaTabela cliente = dados_->ClienteParaImportar(dig);
            if (!cliente.Vazia()) {
                ClienteEncontrado = true;
                // In alter mode the client is noted as found, but the fields on the screen are
                // kept.
                if (Modo == "I") PPegaDadosCliente(cliente);
            }
        }
    }
    return true;
}

// Shared by the date fields. A blank date is accepted, a partial one is completed, and a valid one
// is written back in full as dd/mm/yyyy.
bool TFFichaCadastral::ChecaData(const std::string& nome, int pagina) {
    plat::qt::MaskedEdit* campo = Mascara(nome);
    const std::string texto = campo->Texto();
    // The slashes belong to the mask, so a field holding nothing else counts as blank.
    if (plat::Trim(plat::ReplaceAll(texto, "/", "")).empty()) return true;
    campo->SetEditMask(kMascaraData);
    const std::string completa = CompletaData(texto);
    TDateTime data;
    if (completa.empty() || !plat::TryStrToDate(completa, data)) {
        plat::ShowMessage(plat::MsgKind::Warning, "Data Inválida!", "Atenção");
        Recusa(nome, pagina, true);
        return false;
    }
    // The parsed date has no time of day, so today's date is earlier than the current moment and
    // passes, while tomorrow's is refused.
    if (data > plat::Now()) {
        Aviso("A data não pode ser maior que a data atual.");
        Recusa(nome, pagina, true);
        return false;
    }
    campo->SetValue(plat::FormatDateTime("dd/mm/yyyy", data));
    return true;
}

bool TFFichaCadastral::Dt_NascimentoExit2() { return ChecaData("Dt_Nascimento", kCliente); }
bool TFFichaCadastral::DtExpDocCliExit2() { return ChecaData("DtExpDocCli", kCliente); }
bool TFFichaCadastral::DataNascimentoConExit2() { return ChecaData("DataNascimentoCon", kConjuge); }
bool TFFichaCadastral::DtExpRgConExit2() { return ChecaData("DtExpRgCon", kConjuge); }
bool TFFichaCadastral::DataNascDevExit2() { return ChecaData("DataNascDev", kDevedor); }
bool TFFichaCadastral::DtExpDocDevExit2() { return ChecaData("DtExpDocDev", kDevedor); }

// Checks a month and year by treating them as the first day of that month: "05/2010" is tested as
// 01/05/2010. A blank field passes.
bool TFFichaCadastral::FDataMesAno(const std::string& nome, int pagina) {
    plat::qt::MaskedEdit* campo = Mascara(nome);
    std::string mes, ano;
    if (!PartesMesAno(campo->Texto(), mes, ano)) return true;
    const std::string completa = CompletaData("01/" + mes + "/" + ano);
    TDateTime data;
    // A missing or non-numeric month becomes 99 and so fails the range test, just as 13 does.
    const int m = plat::StrToIntDef(mes, 99);
    if (m < 1 || m > 12 || completa.empty() || !plat::TryStrToDate(completa, data)) {
        Aviso("Data inválida.");
        Recusa(nome, pagina, true);
        return false;
    }
    // Stored as six digits MMYYYY.
    const std::string seis = plat::FormatDateTime("mmyyyy", data);
    // The value has to match what the edit expects: with the slash if its mask keeps literals, and
    // as bare digits if it does not.
    if (campo->Mask().SaveLiterals()) campo->SetValue(seis.substr(0, 2) + "/" + seis.substr(2));
    else campo->SetValue(seis);
    return true;
}

// FDataMesAno runs first because it rewrites the field in its full form, and that text is then
// read again here. The first of the month is what gets compared with now, so the current month
// passes and the next one is refused.
bool TFFichaCadastral::ChecaMesAno(const std::string& nome, int pagina, const std::string& msgFutura) {
    if (!FDataMesAno(nome, pagina)) return false;
    std::string mes, ano;
    if (!PartesMesAno(Mascara(nome)->Texto(), mes, ano)) return true;
    TDateTime data;
    if (!plat::TryEncodeDate(plat::StrToIntDef(ano, 0), plat::StrToIntDef(mes, 0), 1, data)) {
        Aviso("Data inválida!");
        Recusa(nome, pagina, true);
        return false;
    }
    if (data > plat::Now()) {
        Aviso(msgFutura);
        Recusa(nome, pagina, true);
        return false;
    }
    return true;
}

bool TFFichaCadastral::DataAdmissaoExit2() {
    const std::string t = plat::Trim(Texto("DataAdmissao"));
    // An untouched mask may come back empty, as a lone slash or with underscores, and each of
    // these counts as no date given.
    if (t.empty() || t == "/" || plat::Trim(plat::ReplaceAll(plat::ReplaceAll(t, "/", ""), "_", "")).empty()) return true;
    return ChecaMesAno("DataAdmissao", kCliente, "A Data de admissão não pode ser maior que a data atual.");
}

bool TFFichaCadastral::TempoContaCliExit2() {
    const std::string t = plat::Trim(Texto("TempoContaCli"));
    if (t.empty() || t == "__/____") return true;
    return ChecaMesAno("TempoContaCli", kReferencias, "A Data não pode ser maior que a data atual.");
}

bool TFFichaCadastral::TempoContaDevExit2() {
    if (plat::Trim(Texto("TempoContaDev")).empty()) return true;
    return ChecaMesAno("TempoContaDev", kReferenciasDevedor, "A Data não pode ser maior que a data atual.");
}

bool TFFichaCadastral::MesResCliExit2() {
    const std::string t = plat::Trim(Texto("MESRESCLI"));
    if (t.empty()) return true;
    // Starts out of range, so text that is not a number cannot pass by accident. Values from 0 to
    // 12 are accepted, and 13 is refused.
    int meses = -1;
    if (plat::TryStrToInt(t, meses) && meses >= 0 && meses <= 12) return true;
    Aviso("Número de meses inválido.");
    Recusa("MESRESCLI", kCliente, true);
    return false;
}

// Common check for a document number that goes with a name. Both blank is fine, but once either is
// filled the number is examined. A wrong length is refused at any time, while an invalid number
// blocks only during a save with the parameter set to "S".
bool TFFichaCadastral::ChecaDocumento(const std::string& nomeCampo, const std::string& doc, std::size_t digitos,
                                      const char* tipo, const std::string& mascara, const std::string& branco,
                                      const std::string& incompleto, const std::string& invalido, int pagina) {
    plat::qt::MaskedEdit* campo = Mascara(doc);
    const std::string numero = plat::OnlyDigits(campo->Texto());
    if (plat::Trim(Texto(nomeCampo)).empty() && numero.empty()) return true;
    const bool bloqueia = plat::UpperCase(parametros_.bloqCgcInvCli) == "S" && GravandoFicha;
    if (numero.empty()) {
        Aviso(branco);
        if (bloqueia) {
            Recusa(doc, pagina, false);
            return false;
        }
    } else if (numero.size() != digitos) {
        Aviso(incompleto);
        // Outside a save the check still fails, but Recusa is not called.
        if (GravandoFicha) Recusa(doc, pagina, false);
        return false;
    }
    if (!ValidaCpfCnpj(numero, tipo)) {
        Aviso(invalido);
        if (bloqueia) {
            Recusa(doc, pagina, false);
            return false;
        }
    }
    campo->SetEditMask(mascara);
    campo->SetValue(numero);
    return true;
}

bool TFFichaCadastral::CNPJEMPExit2() {
    return ChecaDocumento("NOMEEMP", "CNPJEMP", 14, "J", "!99\\.999\\.999\\/9999\\-99;0", "CNPJ não pode ser em branco.",
                          "CNPJ Incompleto!", "CNPJ inválido!", kCliente);
}

bool TFFichaCadastral::CPFCONExit2() {
    return ChecaDocumento("NOMECON", "CPFCON", 11, "F", "999\\-999\\-999\\-99;0;_", "CPF não pode ser em branco!",
                          "CPF Incompleto!", "CPF inválido!", kConjuge);
}

bool TFFichaCadastral::CNPJEMPCONExit2() {
    return ChecaDocumento("NOMEEMPCON", "CNPJEMPCON", 14, "J", "!99\\.999\\.999\\/9999\\-99;0",
                          "CNPJ não pode ser em branco!", "CNPJ Incompleto!", "CNPJ Inválido!", kConjuge);
}

bool TFFichaCadastral::CPFDEVExit2() {
    if (!ChecaDocumento("NOMEDEV", "CPFDEV", 11, "F", "999\\-999\\-999\\-99;0;_", "CPF não pode ser em branco.",
                        "CPF Incompleto!", "CPF Inválido!", kDevedor))
        return false;
    // Read again because ChecaDocumento has just set the field anew. A blank number skips the
    // search for duplicates, which runs only when inserting or altering.
    const std::string numero = plat::OnlyDigits(Mascara("CPFDEV")->Texto());
    if (!numero.empty() && (Modo == "I" || Modo == "A") &&
        dados_->CpfDevedorEmOutraFicha(numero, plat::Trim(Texto("CodCliente")))) {
        Aviso("Já existe uma ficha cadastral para este CPF");
        if (parametros_.bloqueiaCpfCgc == "0" && GravandoFicha) {
            Recusa("CPFDEV", kDevedor, false);
            return false;
        }
    }
    return true;
}

// Checks the state and then reloads the city list that depends on it. An unknown state is erased
// and focus returns to its field, so the list is loaded only for a state that exists.
bool TFFichaCadastral::ChecaUf(const std::string& uf, const std::string& cidade, const std::string& vazio,
                               bool abreLista) {
    const std::string estado = plat::UpperCase(plat::Trim(Texto(uf)));
    if (estado.empty()) {
        Aviso(vazio);
        Controle(uf)->setFocus();
        return false;
    }
    if (!dados_->EstadoExiste(estado)) {
        Aviso("Estado não cadastrado.");
        SetTexto(uf, "");
        Controle(uf)->setFocus();
        return false;
    }
    CarregaCidades(cidade, estado);
    // Leads the clerk on to the city with its list open. The callers turn this off when the state
    // was left with Tab.
    if (abreLista) {
        Controle(cidade)->setFocus();
        AbreLista(cidade, true);
    }
    return true;
}

bool TFFichaCadastral::UFResCliExit2() {
    return ChecaUf("UFRESCLI", "CODCIDADERESCLI", "O estado não pode ficar em branco.", !saidaPorTab_);
}

bool TFFichaCadastral::UFEMPExit2() {
    return ChecaUf("UFEMP", "CodCidadeEmp", "O Estado não pode ficar em branco.", !saidaPorTab_);
}

bool TFFichaCadastral::UFRESDEVExit2() {
    // A debtor's city that is already chosen ends the check here, so its list is not reloaded.
    // Outside insert and alter modes nothing is checked either.
    if (!((Modo == "I" || Modo == "A") && Texto("CODCIDADEDEV").empty())) return true;
    return ChecaUf("UFRESDEV", "CODCIDADEDEV", "O Estado não pode ficar em branco.", !saidaPorTab_);
}
