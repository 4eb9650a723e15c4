// The NF-e e-mail: the customer's addresses, the body and the attachments, each e-mail through the
// process's e-mail form, and the outcome in COMPLNFE.EnvioEmail.
#include <exception>
#include <string>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/ui/enviaremail.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

using plat::qt::ToQString;

namespace {

// COMPLNFE is searched with a series of at least two characters: "1" becomes "01", an empty one
// "00", and "123" stays. The queries on NFSAIDC and COMPLNF use the series as it was received.
std::string SerieGravada(const std::string& serie) {
    const std::string t = plat::Trim(serie);
    return t.size() >= 2 ? t : plat::PadLeft(t, 2, '0');
}


// A doubled path delimiter after the first character is one.
std::string SemBarraDupla(std::string caminho) {
    // The search starts at index 1 so that the two leading backslashes of a network path survive:
    // \\srv\xml stays whole, while C:\NFe\\1.xml loses one of its pair.
    for (std::size_t p = caminho.find("\\\\", 1); p != std::string::npos; p = caminho.find("\\\\", p + 1))
        caminho.erase(p, 1);
    for (std::size_t p = caminho.find("//", 1); p != std::string::npos; p = caminho.find("//", p + 1))
        caminho.erase(p, 1);
    return caminho;
}

// One address to send to; nome is empty for the entries that come from CLIENTECONTATOS.
struct Destinatario {
    std::string email, nome;
};

} // namespace

// Fills the process's e-mail form and sends through it. An existing form is reused, which matters
// because FEnviarEmailNFe puts the attachments on it before calling. The return value is the
// form's own result.
bool TClassGerarXmlNfe::EnviarEmailAnexos(const std::string& para, const std::string& assunto, bool fechar,
                                          bool levantaErro, const std::string& anexo, const std::string& mensagem) {
    if (!fEnviarEmail) fEnviarEmail = new TfEnviarEmail();
    TfEnviarEmail* form = fEnviarEmail;
    // Closes and frees the form on leaving, by return or by exception, but only when fechar asks
    // for it. It tests the global again because the form may already be gone by then.
    struct Fecha {
        bool ativo;
        ~Fecha() {
            if (ativo && fEnviarEmail) {
                fEnviarEmail->close();
                delete fEnviarEmail;
                fEnviarEmail = nullptr;
            }
        }
    } fecha{fechar};
    // With send option 0 and no SMTP server filled in, the form is opened first for the user. The
    // fields are set only afterwards, so the recipient, subject, body and attachment label come
    // from the arguments whatever was typed there.
    if (form->OpcaoEnvio() == 0 && plat::Trim(plat::qt::FromQString(form->edtSMTP->text())).empty()) form->exec();
    form->mmMensagem->setLineWrapMode(QPlainTextEdit::NoWrap);
    form->edtPara->setText(ToQString(plat::Trim(para)));
    form->edtAssunto->setText(ToQString(plat::Trim(assunto)));
    form->mmMensagem->setPlainText(ToQString(plat::Trim(mensagem)));
    form->lblAnexo->setText(ToQString(plat::Trim(anexo)));
    return form->EnviarEmail(levantaErro);
}

// Collects the recipients, builds one body for each and sends them one at a time, recording the
// outcome in COMPLNFE after each send. It returns false with a warning when no address is found.
// An error while recording ends the loop and reaches the caller after the temporary files are
// removed.
bool TClassGerarXmlNfe::FEnviarEmailNFe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        const std::string& numNF, const std::string& serie,
                                        const std::string& arquivoXML) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT NOMEEMPRESA, ESTADO FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    const std::string empresa = q.Eof() ? std::string() : TextoAparado(q, "NOMEEMPRESA");
    const std::string uf = q.Eof() ? std::string() : TextoAparado(q, "ESTADO");
    q.SetSQL("SELECT CODCLIENTE FROM NFSAIDC WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    const std::string cliente = q.Eof() ? std::string() : TextoAparado(q, "CODCLIENTE");
    q.SetSQL("SELECT CHAVEACESSO FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(SerieGravada(serie));
    q.Open();
    const std::string chave = q.Eof() ? std::string() : TextoAparado(q, "CHAVEACESSO");

    std::vector<Destinatario> lista;
    // Skips an address already in the list, ignoring case. The first entry wins, so the note's or
    // the customer's own address keeps its name when the same one appears again among the
    // contacts, which have none.
    auto inclui = [&lista](const std::string& email, const std::string& nome) {
        for (const Destinatario& d : lista)
            if (plat::LowerCase(d.email) == plat::LowerCase(email)) return;
        lista.push_back({email, nome});
    };
    q.SetSQL("SELECT NOME, EMAIL FROM COMPLNF WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    // An address stored with the note itself takes precedence; the customer's record is read only
    // when the note has none.
    if (!q.Eof() && !TextoAparado(q, "EMAIL").empty()) {
        inclui(TextoAparado(q, "EMAIL"), TextoAparado(q, "NOME"));
    } else {
        q.SetSQL("SELECT NOME, CONTATO, EMAIL FROM CLIENTE WHERE CODCLIENTE = :CODCLIENTE");
        q.ParamByName("CODCLIENTE").AsString(cliente);
        q.Open();
        // The greeting name is the contact person when there is one, otherwise the customer's
        // name.
        if (!q.Eof() && !TextoAparado(q, "EMAIL").empty())
            inclui(TextoAparado(q, "EMAIL"), TextoAparado(q, "CONTATO").empty() ? TextoAparado(q, "NOME") : TextoAparado(q, "CONTATO"));
    }
    // These contacts are added in both cases, and can be the only recipients when neither the note
    // nor the customer has an address.
    q.SetSQL("SELECT EMAIL FROM CLIENTECONTATOS WHERE CODCLIENTE = :CODCLIENTE AND ENVIAREMAILNFE = 'S' "
             "ORDER BY SEQUENCIA");
    q.ParamByName("CODCLIENTE").AsString(cliente);
    q.Open();
    for (; !q.Eof(); q.Next())
        if (!TextoAparado(q, "EMAIL").empty()) inclui(TextoAparado(q, "EMAIL"), "");
    q.Close();
    if (lista.empty()) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "E-mail não pode ser enviado pois o campo não foi informado no cadastro do cliente.");
        return false;
    }

    q.SetSQL("SELECT DIRETORIOXML, ENVIOPDF, TIPOAMBIENTE, VERSAOLAYOUT FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    const std::string pasta = q.Eof() ? std::string() : TextoAparado(q, "DIRETORIOXML");
    const std::string envioPDF = q.Eof() ? std::string() : TextoAparado(q, "ENVIOPDF");
    const std::string ambiente = q.Eof() ? std::string() : TextoAparado(q, "TIPOAMBIENTE");
    const std::string versao = q.Eof() ? std::string() : TextoAparado(q, "VERSAOLAYOUT");
    q.Close();
    std::string url;
    // Fills url, which goes into the body of each e-mail; it needs the branch's state read at the
    // start and the layout version and environment from PARANFE.
    FRetornaURLWebService(conexao, uf, url, versao, ambiente, "C");

    const std::string assunto = "Nota Fiscal Eletrônica - Número: " + numNF;
    const std::string xml = arquivoXML.empty() ? std::string() : SemBarraDupla(arquivoXML);
    // Both names derive from the note's number: note 123 gives "123.pdf" and
    // "TERMOREMESSANF123.pdf" in the configured folder.
    const std::string pdf = assinador::NaPasta(pasta, numNF + ".pdf");
    const std::string termo = assinador::NaPasta(pasta, "TERMOREMESSANF" + numNF + ".pdf");

    bool enviado = false;
    try {
        for (const Destinatario& d : lista) {
            // The body is rebuilt on each turn because it carries the recipient's name.
            std::string corpo;
            for (const std::string& l : MontaTextoEmail(d.nome, empresa, url, chave, ambiente, numNF))
                corpo += l + "\r\n";
            if (envioPDF == "S") {
                // The attachment list belongs to the form, and the form is freed after each send,
                // so each recipient needs a new form with the list filled again.
                if (!fEnviarEmail) fEnviarEmail = new TfEnviarEmail();
                if (!xml.empty()) fEnviarEmail->Anexos.push_back(xml);
                fEnviarEmail->Anexos.push_back(pdf);
                // The term exists only for some notes, so it is attached only when its file is
                // there.
                if (plat::FileExists(termo)) fEnviarEmail->Anexos.push_back(termo);
            }
            // The first flag frees the form after this send, so the next recipient does not
            // inherit these attachments. The second is handed to the form's EnviarEmail as
            // levantaErro.
            enviado = EnviarEmailAnexos(d.email, assunto, true, false, xml, corpo);
            // Each outcome is committed before the next e-mail goes out, so a later failure does
            // not undo what was already recorded.
            try {
                conexao.StartTransaction(1);
                plat::db::Query w(conexao);
                w.SetSQL("UPDATE COMPLNFE SET ENVIOEMAIL = :PENVIOEMAIL WHERE CODEMPRESA = :CODEMPRESA AND "
                         "NUMNF = :NUMNF AND SERIE = :SERIE");
                w.ParamByName("PENVIOEMAIL").AsString(enviado ? "S" : "N");
                w.ParamByName("CODEMPRESA").AsString(codEmpresa);
                w.ParamByName("NUMNF").AsString(numNF);
                w.ParamByName("SERIE").AsString(SerieGravada(serie));
                w.ExecSQL();
                conexao.Commit(1);
            } catch (const std::exception& e) {
                conexao.Rollback(1);
                // Raised again with a prefix for the user; the outer handler catches it, removes
                // the files and passes it on, and the remaining recipients are not tried.
                throw plat::Exception(std::string("Erro ao gravar status. Motivo: ") + e.what());
            }
        }
    } catch (...) {
        // The two PDFs are removed only after the loop, on failure here and on success below,
        // because each recipient's e-mail attaches the same files. The XML is left in place.
        if (plat::FileExists(pdf)) plat::DeleteFile(pdf);
        if (plat::FileExists(termo)) plat::DeleteFile(termo);
        throw;
    }
    if (plat::FileExists(pdf)) plat::DeleteFile(pdf);
    if (plat::FileExists(termo)) plat::DeleteFile(termo);
    return enviado;
}
