/*
 * Mails letters as pictures, one customer at a time, and reports whether all of them went out.
 * EnviaCartasGraficas checks the settings of the shared form first, then for each customer renders
 * the letter, saves it as a JPEG and hands the file to one of two senders. The chosen option
 * decides between EnviaEmail, which uses the form, and PEnviaOutlook, which uses the mail command.
 */
#include "backoffice/selections/ui/cartas/envioscartas.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include "nfe/ui/enviaremail.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "backoffice/selections/ui/cartas/enviaemail.h"
#include "backoffice/selections/ui/cartas/relcartas.h"

bool UsaConfigCobrancaInf = false;

std::string CorpoEmailCobrancaInf() {
    const std::string arquivo = plat::BesideExe("ConfCobrancaInf.ini");
    if (!UsaConfigCobrancaInf || !plat::FileExists(arquivo)) return {};
    return plat::TIniFile(arquivo).ReadString("FConfigCobrancaInf", "CorpoEmail", "");
}

bool PEnviaOutlook(const std::string& email, const std::string& assunto, const std::string& corpoHtml,
                   const std::string& anexo) {
    TMail m;
    m.Destinatarios = email;
    m.Assunto = assunto;
    m.Corpo = TfEnviarEmail::TextoDoHTML(corpoHtml);
    // TMail gets only the address of this list, so the list must live until Enviar has returned.
    // No attachment means an empty list, not a list with an empty name.
    std::vector<std::string> anexos;
    if (!anexo.empty()) anexos.push_back(anexo);
    m.Anexos = &anexos;
    m.Enviar();
    return m.Enviado();
}

namespace {
bool EmBranco(const QLineEdit* e) { return plat::Trim(plat::qt::FromQString(e->text())).empty(); }
} // namespace

TEnvioGrafico EnviaCartasGraficas(const TRelCartas& relatorio, const std::vector<TClienteEnvio>& clientes,
                                  const std::function<void(int)>& progresso) {
    if (!fEnviarEmail) fEnviarEmail = new TfEnviarEmail(nullptr);
    TfEnviarEmail& form = *fEnviarEmail;
    // Read once, so the whole run uses one way of sending.
    const int opcao = form.OpcaoEnvio();
    // User and password only count when the server asks for them.
    if (opcao == 0 && (EmBranco(form.edtSMTP) || EmBranco(form.edtDe) || !form.AutenticacaoPreenchida())) {
        plat::ShowMessage(plat::MsgKind::Warning, "É necessário configurar o envio de email.");
        cartas::Modal(form);
        return TEnvioGrafico::SemConfiguracao;
    }
    // Owner-only and removed with everything in it, also when a sending raises.
    QTemporaryDir pasta(QDir::tempPath() + "/mvcartas-XXXXXX");
    if (!pasta.isValid()) throw plat::Exception("Não foi possível criar a pasta temporária das cartas.");
    const std::string base = plat::qt::FromQString(pasta.path());
    bool todos = true;
    int n = 0;
    for (const TClienteEnvio& c : clientes) {
        const plat::report::DisplayList carta = relatorio.Monta(c.CodCliente);
        // A customer without pages is skipped and does not count as a failure: of three customers,
        // one without documents and two sent, the result is Enviados and the progress still goes
        // 1, 2, 3.
        if (carta.PageCount() > 0) {
            const std::string arquivo = base + "/Carta_" + c.CodCliente + ".jpg";
            TRelCartas::SalvaJpeg(carta, arquivo);
            // Deletes the picture at the end of each pass, after the send has returned or raised,
            // so at most one letter lies on disk at a time.
            struct Remove {
                std::string arquivo;
                ~Remove() { plat::DeleteFile(arquivo); }
            } remove{arquivo};
            // The form is kept (false) between customers, so it is not built again for each
            // letter.
            const bool enviado = opcao == 1 ? PEnviaOutlook(c.Email, "Carta", "", arquivo)
                                            : EnviaEmail(plat::Trim(c.Email), "Carta ", "", arquivo, false);
            if (!enviado) todos = false;
        }
        if (progresso) progresso(++n);
    }
    if (todos)
        plat::ShowMessage(plat::MsgKind::Information, "E-mails enviados com sucesso!");
    else
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Alguns e-mails não foram enviados. Verifique o e-mail dos clientes selecionados.");
    return todos ? TEnvioGrafico::Enviados : TEnvioGrafico::AlgunsNaoEnviados;
}
