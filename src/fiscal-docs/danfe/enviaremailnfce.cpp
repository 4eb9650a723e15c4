/*
 * Keeps the e-mail settings of the form and sends one message with them. Construction loads the
 * settings file into the public fields; btOkClick validates them, writes them and reads them back.
 * To send, the caller fills the recipient, subject, body and attachments, then calls EnviarEmail,
 * which picks SMTP or the workstation's mail program from openvio. Both ways copy the fields into
 * a TMensagemEmail and pass it to the shared transport, so whatever the fields hold at that moment
 * is what goes out.
 */
#include "fiscal-docs/danfe/enviaremailnfce.h"

#include <exception>

#include "mail/configmail.h"
#include "mail/envioemail.h"
#include "mail/provedoresemail.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/utilpdv.h"

TfEnviarEmailNFCe* fEnviarEmailNFCe = nullptr;
void (*TfEnviarEmailNFCe::PConfigurar)(TfEnviarEmailNFCe&) = nullptr;

TfEnviarEmailNFCe::TfEnviarEmailNFCe() : arquivo_(configmail::Arquivo()) { PCarregaConfiguracao(); }

// The constant false lets a check warn and fail in one statement. The SMTP sender, which returns
// int, adds ", 0" after the call for the same purpose.
bool TfEnviarEmailNFCe::Aviso(const std::string& texto) {
    ExibeMensagem(texto, tmAlerta, btOk);
    return false;
}

// Without a file the fields keep their current values, which for a new object are the defaults of
// the declaration, such as port "25" and authentication on.
void TfEnviarEmailNFCe::PCarregaConfiguracao() {
    if (plat::FileExists(arquivo_)) {
        TConfigMail c;
        const TLeituraConfigMail l = configmail::Le(arquivo_, c);
        edtNomeEmpresa = c.NomeEmpresa;
        edtDe = c.De;
        edtSMTP = c.ServidorSmtp;
        edtPorta = c.Porta;
        cbxAutenticado = c.Autenticado;
        chkCriptoSSL = c.SSL;
        openvio = c.OpcaoEnvio;
        // User and password are replaced only when they were really read; otherwise the values
        // already in the fields stay.
        if (l.usuarioLido) edtUsuario = c.Usuario;
        if (l.senhaLida) edtSenha = c.Senha;
        // Settings stored plain are written back encoded at once.
        if (l.gravadoSemCodificar) PGravaConfiguracao();
    }
    // Both fields are emptied by the one condition, through the comma operator. With
    // authentication off no login remains in memory, matching what PGravaConfiguracao stores.
    if (!cbxAutenticado) edtUsuario.clear(), edtSenha.clear();
}

void TfEnviarEmailNFCe::PGravaConfiguracao() {
    TConfigMail c;
    c.OpcaoEnvio = openvio;
    c.NomeEmpresa = plat::Trim(edtNomeEmpresa);
    c.De = plat::Trim(edtDe);
    c.ServidorSmtp = plat::Trim(edtSMTP);
    c.Porta = plat::Trim(edtPorta);
    c.Autenticado = cbxAutenticado;
    c.Usuario = cbxAutenticado ? plat::Trim(edtUsuario) : std::string();
    c.Senha = cbxAutenticado ? plat::Trim(edtSenha) : std::string();
    c.SSL = chkCriptoSSL;
    configmail::Grava(arquivo_, c);
}

bool TfEnviarEmailNFCe::btOkClick() {
    auto vazio = [](const std::string& s) { return plat::Trim(s).empty(); };
    // Leaving these five fields blank is how the user removes the settings: the file is deleted
    // instead of being validated and saved. The port is not among them, so its default "25" does
    // not prevent the removal.
    if (vazio(edtNomeEmpresa) && vazio(edtDe) && vazio(edtSMTP) && vazio(edtUsuario) && vazio(edtSenha)) {
        if (plat::FileExists(arquivo_)) plat::DeleteFile(arquivo_);
        ExibeMensagem("Configurações salvas com sucesso.", tmInformacao, btOk);
        return true;
    }
    if (!FValidaConfiguracao()) return false;
    try {
        PGravaConfiguracao();
        // Reading back what was just written makes the fields show the stored form, for example
        // with surrounding spaces trimmed.
        PCarregaConfiguracao();
        ExibeMensagem("Configurações salvas com sucesso.", tmInformacao, btOk);
        return true;
    } catch (const std::exception& e) {
        return Aviso(std::string("Ocorreu o seguinte erro ao salvar os dados :") + e.what());
    }
}

// Stops at the first failed check, after showing its notice. The blank test on the sender has to
// come before FValidaEmail, which accepts an empty address.
bool TfEnviarEmailNFCe::FValidaConfiguracao() {
    if (plat::Trim(edtNomeEmpresa).empty()) return Aviso("Nome do remetente não pode ficar em branco. ");
    if (plat::Trim(edtDe).empty()) return Aviso("E-mail não pode ficar em branco. ");
    if (!FValidaEmail(plat::Trim(edtDe))) return Aviso("E-mail de envio inválido.");
    // The mail program uses its own account, so the server and login checks below apply only to
    // SMTP.
    if (openvio == 1) return true;
    if (plat::Trim(edtSMTP).empty()) return Aviso("Servidor SMTP não pode ficar em branco. ");
    // At least four characters are required: "abc" is refused, "abcd" passes.
    if (plat::Trim(edtSMTP).size() <= 3) return Aviso("Servidor SMTP Inválido. É necessário um para enviar e-mails.");
    if (cbxAutenticado) {
        if (plat::Trim(edtUsuario).empty()) return Aviso("Usuário não pode ficar em branco.");
        if (plat::Trim(edtSenha).empty()) return Aviso("Senha não pode ficar em branco.");
    }
    return true;
}

// A check of form only, made on a lower-case copy cut to 255 characters. An empty address returns
// true, so callers that need one must test for blank themselves.
bool TfEnviarEmailNFCe::FValidaEmail(const std::string& email) {
    std::string e = email.substr(0, 255);
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (e.empty()) return true;
    const auto arroba = e.find('@'), ponto = e.find('.');
    if (arroba == std::string::npos || ponto == std::string::npos) return false;
    if (arroba == 0 || arroba == e.size() - 1 || e[0] == ',' || ponto == e.size() - 1) return false;
    // The first dot may not touch the at sign on either side: in "a@.b" the positions are 1 and 2,
    // in "a.@b" 2 and 1, and both are refused.
    if (arroba + 1 == ponto || ponto + 1 == arroba) return false;
    static const std::string proibidos = "!#$%\xA8&*()+=\xA7\xAC\xA2\xB9\xB2\xB3\xA3\xB4`\xE7\xC7,;:<>~^?/\\|[]{}\xBA\xAA";
    if (e.find_first_of(proibidos) != std::string::npos) return false;
    // The search for a second at sign starts just past the first, so one is allowed and two are
    // not.
    if (e.find("..") != std::string::npos || e.find('@', arroba + 1) != std::string::npos) return false;
    if (e.back() == '.' || e[0] == '.' || e[0] == '_' || e[0] == '-') return false;
    const auto com = e.find("com");
    if (com != std::string::npos && com == arroba + 1) return false;
    const auto hifen = e.find('-');
    if (hifen != std::string::npos && (hifen + 1 == arroba || arroba + 1 == hifen)) return false;
    return true;
}

// Only openvio 0 goes by SMTP; any other value takes the mail program.
int TfEnviarEmailNFCe::EnviarEmail(bool levantaErros) {
    return openvio == 0 ? FEnviaSMTP(levantaErros) : FEnviaOutlook(levantaErros);
}

int TfEnviarEmailNFCe::FEnviaSMTP(bool levantaErros) {
    if (plat::Trim(edtPara).empty()) return Aviso("E-mail de destino não pode ficar em branco."), 0;
    if (plat::Trim(edtAssunto).empty()) return Aviso("Assunto não pode ficar em branco."), 0;
    TContaSMTP conta;
    conta.Porta = plat::StrToInt(plat::Trim(edtPorta));  // a port that is no number fails here
    conta.Servidor = plat::Trim(edtSMTP);
    conta.Autenticado = cbxAutenticado;
    if (cbxAutenticado) {
        conta.Usuario = plat::Trim(edtUsuario);
        conta.Senha = plat::Trim(edtSenha);
    }
    conta.SSL = chkCriptoSSL;
    // In milliseconds, so one minute.
    conta.TempoLimiteMs = 60000;
    TMensagemEmail m;
    m.NomeRemetente = plat::Trim(edtNomeEmpresa);
    m.Remetente = plat::Trim(edtDe);
    m.Para = edtPara;
    m.Assunto = edtAssunto;
    // A blank body is replaced by two spaces, so the message text is not empty.
    m.Corpo = plat::Trim(mmMensagem).empty() ? "  " : mmMensagem;
    // The Anexos list takes precedence; lblAnexo is used only when the list is empty. With an
    // attachment the body travels as a text/html part, and Corpo is then cleared so that the text
    // is not carried twice.
    if (Anexos.empty() && !plat::Trim(lblAnexo).empty()) {
        m.Partes.push_back({"text/html", m.Corpo});
        m.Anexos.push_back(plat::Trim(lblAnexo));
    } else if (!Anexos.empty()) {
        m.Partes.push_back({"text/html", m.Corpo});
        for (const std::string& a : Anexos) m.Anexos.push_back(plat::Trim(a));
    }
    if (!m.Partes.empty()) m.Corpo.clear();
    IEnvioEmail& envio = EnvioEmail();
    try {
        envio.Conecta(conta);
    } catch (const std::exception& e) {
        const std::string texto =
            std::string("Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo:") + e.what();
        if (levantaErros) throw plat::Exception(texto);
        return Aviso(texto), 0;
    }
    try {
        envio.Envia(m);
    } catch (const std::exception& e) {
        // The connection is open at this point and both exits below skip the final Desconecta, so
        // it has to be closed here first.
        envio.Desconecta();
        const std::string texto =
            std::string("Não foi possível enviar o e-mail ao destinatário.\rVerifique o e-mail de destino.\r\nMotivo:") + e.what();
        if (levantaErros) throw plat::Exception(texto);
        return Aviso(texto), 0;
    }
    envio.Desconecta();
    return 1;
}

int TfEnviarEmailNFCe::FEnviaOutlook(bool levantaErros) {
    try {
        TMensagemEmail m;
        m.NomeRemetente = edtNomeEmpresa;
        m.Remetente = edtDe;
        m.Para = edtPara;
        m.Assunto = edtAssunto;
        m.Corpo = mmMensagem;
        m.Anexos = Anexos;
        // Same fallback as in the SMTP road: the single attachment counts only when the list is
        // empty.
        if (m.Anexos.empty() && !plat::Trim(lblAnexo).empty()) m.Anexos.push_back(plat::Trim(lblAnexo));
        const bool enviado = EnvioEmail().EnviaPeloProgramaDeEmail(m);
        if (!enviado && levantaErros) throw plat::Exception("Email não foi enviado!");
        return 1;
    } catch (const std::exception&) {
        throw plat::Exception("Email não foi enviado!");
    }
}
