// The e-mail of an NFC-e to its customer (or the company's addresses): the authorised XML and the
// DANFE PDF attached to an HTML message sent through the synchroniser's e-mail facility.
#include <algorithm>
#include <exception>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/funcoes.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/danfe_comum.h"
#include "mail/ui/enviaremailnfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"

namespace {

using danfenfce::Texto;

// Names, keys and links from the database go into the HTML escaped.
std::string Html(const std::string& s) {
    // Works in one pass over the source, so the ampersand of an entity just written is not escaped
    // again. Bytes outside the five cases, accented letters included, pass unchanged.
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        case '\'': r += "&#39;"; break;
        default: r += c;
        }
    }
    return r;
}

} // namespace

bool TControleNFCeCompleto::emailValido(const std::string& email) {
    const std::string e = plat::UpperCase(plat::Trim(email));
    const auto arroba = e.find('@');
    if (arroba == std::string::npos || arroba < 1) return false;
    const std::string dominio = e.substr(arroba + 1);
    const auto ponto = dominio.find('.');
    return !dominio.empty() && ponto != std::string::npos && ponto >= 2;
}

// Writes the stored authorised XML to the configured directory and returns its path in Windows
// form, which enviaEmailNFCe maps again when attaching it. An empty answer means no parameters or
// directory, no such invoice, no XML stored, or an error already shown to the user.
std::string TControleNFCeCompleto::extraiXMLEmail(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                  const std::string& numero, const std::string& serie) {
    TParamsEcf* p = ParamsEcf();
    if (!p || plat::Trim(p->DiretorioXML).empty()) return std::string();
    try {
        plat::db::Query q(conexao);
        q.SetSQL("SELECT PROTNFEASSINADAXML FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        // The series has two forms here: this one for database keys and, with false as the second
        // argument, the one used in file names and texts.
        q.ParamByName("S").AsString(TFuncoes::converteSerie(serie, true, false));
        q.Open();
        const std::string xml = q.Eof() ? std::string() : Texto(q, "PROTNFEASSINADAXML");
        if (xml.empty()) return std::string();
        std::string caminho = p->DiretorioXML + "\\" + "XML_NFCE_" + numero + "_" + TFuncoes::converteSerie(serie, false, false) + ".XML";
        // A configured directory that already ends in a backslash would otherwise give two in a
        // row before the file name.
        caminho = plat::ReplaceAll(caminho, "\\\\", "\\");
        plat::WriteFileBytes(plat::MapWindowsPath(caminho), xml);
        return caminho;
    } catch (const std::exception& e) {
        // The error stops here: the user is told and the empty path lets the caller carry on
        // without the XML.
        ExibeMensagem(std::string("Ocorreu o seguinte erro ao extrair o XML para envio do e-mail: ") + e.what(), tmAlerta, btOk);
        return std::string();
    }
}

// Puts the message together from its arguments alone, escaping each value that goes into the HTML.
// Without a link the whole paragraph with the access key is left out, and environment "2" adds the
// homologation remark.
std::string TControleNFCeCompleto::montaCorpoEmail(const std::string& nome, const std::string& numero,
                                                   const std::string& serie, const std::string& tipoAmbiente,
                                                   const std::string& link, const std::string& chave,
                                                   const std::string& empresa) const {
    std::string c = "<html><body>";
    c += "<p>Prezado(a) Sr(a) " + Html(nome) + "</p>";
    c += "<p>Atendendo a solicitação da Secretaria da Fazenda, estamos lhe enviando este e-mail referente a nota fiscal ao "
         "consumidor eletrônica (NFC-e) de número: " + Html(numero) + ", série: " + Html(TFuncoes::converteSerie(serie, false, false));
    if (tipoAmbiente == "2") c += " Nota Fiscal ao Consumidor Eletrônica em fase de homologação.";
    c += "</p>";
    if (!link.empty())
        c += "<p>Para consultar a Nota Fiscal ao Consumidor Eletrônica, copie a chave de acesso " + Html(chave) +
             " e clique no link ao lado <a href=\"" + Html(link) + "\">" + Html(link) + "</a></p>";
    c += "<p>Atenciosamente,</p><p>" + Html(empresa) + "</p></body></html>";
    return c;
}

// Collects the recipients, prepares one subject and body for all of them and sends one message to
// each. The answer comes from the last send that did not throw, and is false when there was no
// recipient. The DANFE PDF is consumed: it is deleted on return and on an exception alike, so it
// must be generated again for another send.
bool TControleNFCeCompleto::enviaEmailNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                           const std::string& numero, const std::string& serie, const std::string& anexo,
                                           bool cancelamento, bool paraEmpresa) {
    bool resultado = false;
    // Worked out before the try so that the handler can also delete the file.
    const std::string pdf = arquivoPDFDanfe(numero, serie);
    try {
        // Each query is a separate object that lives until the end of the try block, which lets
        // the invoice's row in c be read after other queries have been opened.
        auto consulta = [&](const std::string& sql) {
            auto q = std::make_unique<plat::db::Query>(conexao);
            q->SetSQL(sql);
            return q;
        };
        auto f = consulta("SELECT NOMEEMPRESA, ESTADO, EMAIL FROM FILIAIS WHERE CODEMPRESA = :E");
        f->ParamByName("E").AsString(codEmpresa);
        f->Open();
        const std::string nomeEmpresa = Texto(*f, "NOMEEMPRESA"), estado = Texto(*f, "ESTADO");
        const std::string serieBanco = TFuncoes::converteSerie(serie, true, false);
        auto n = consulta("SELECT CODCLIENTE FROM NFSAIDC WHERE CODEMPRESA = :E AND NUMNF = :N AND SERIE = :S");
        n->ParamByName("E").AsString(codEmpresa);
        n->ParamByName("N").AsString(numero);
        n->ParamByName("S").AsString(serieBanco);
        n->Open();
        // Stays empty when the sale has no row; the code is used below to look for the customer's
        // contacts.
        const std::string cliente = n->Eof() ? std::string() : Texto(*n, "CODCLIENTE");
        auto c = consulta("SELECT CHAVEACESSO, NOME, EMAIL FROM COMPLNFCE WHERE CODEMPRESA = :E AND NUMNFCE = :N AND SERIE = :S");
        c->ParamByName("E").AsString(codEmpresa);
        c->ParamByName("N").AsString(numero);
        c->ParamByName("S").AsString(serieBanco);
        c->Open();
        const std::string chave = Texto(*c, "CHAVEACESSO");
        std::string nome;
        std::vector<std::string> destinos;
        if (paraEmpresa) {
            auto e = consulta("SELECT EMAIL FROM FILIAISEMAIL WHERE CODEMPRESA = :E");
            e->ParamByName("E").AsString(codEmpresa);
            // The company's addresses are taken as registered. The name stays empty in this case,
            // so the greeting carries none.
            for (e->Open(); !e->Eof(); e->Next()) destinos.push_back(Texto(*e, "EMAIL"));
        } else {
            nome = Texto(*c, "NOME");
            destinos.push_back(Texto(*c, "EMAIL"));
            TParamsEcf* p = ParamsEcf();
            // Contacts are added for a client code other than ClienteAv, and only when the
            // parameters are loaded.
            if (p && cliente != p->ClienteAv) {
                auto k = consulta("SELECT EMAIL FROM CLIENTECONTATOS WHERE CODCLIENTE = :C AND ENVIAREMAILNFE = 'S'");
                k->ParamByName("C").AsString(cliente);
                for (k->Open(); !k->Eof(); k->Next()) {
                    const std::string e = Texto(*k, "EMAIL");
                    // The comparison is by exact text, so the invoice's own address is not
                    // repeated when a contact has it too, but one differing in case counts as
                    // another. Contacts with a malformed address are passed over.
                    if (std::find(destinos.begin(), destinos.end(), e) == destinos.end() && emailValido(e)) destinos.push_back(e);
                }
            }
        }
        if (!destinos.empty()) {
            auto w = consulta("SELECT TIPOAMBIENTE, VERSAOLAYOUT FROM PARANFCE WHERE CODEMPRESA = :E");
            w->ParamByName("E").AsString(codEmpresa);
            w->Open();
            const std::string ambiente = plat::Trim(Texto(*w, "TIPOAMBIENTE")), versao = plat::Trim(Texto(*w, "VERSAOLAYOUT"));
            std::string link;
            // Fills link for the company's state and environment; if it stays empty, the body
            // simply omits the consultation paragraph.
            TClassGerarXmlNFCe::FRetornaURLWebService(conexao, estado, link, versao, ambiente, "C");
            // Attachments are added once, before the loop, because the same form serves all
            // recipients; inside it they would pile up with each message. A cancellation carries
            // none, and without the PDF on disk the XML is not attached either.
            if (!cancelamento && plat::FileExists(plat::MapWindowsPath(pdf))) {
                if (!fEnviarEmailNFCe) fEnviarEmailNFCe = new TfEnviarEmailNFCe();
                if (!anexo.empty()) fEnviarEmailNFCe->Anexos.push_back(plat::MapWindowsPath(anexo));
                fEnviarEmailNFCe->Anexos.push_back(plat::MapWindowsPath(pdf));
            }
            const std::string corpo = montaCorpoEmail(nome, numero, serie, ambiente, link, chave, nomeEmpresa);
            const std::string assunto = (cancelamento ? "Cancelamento de Nota Fiscal ao Consumidor Eletrônica - Número: "
                                                      : "Nota Fiscal ao Consumidor Eletrônica - Número: ") + numero;
            std::string falhas;
            for (std::size_t i = 0; i < destinos.size(); ++i) {
                const bool ultimo = i + 1 == destinos.size();
                try {
                    // Needed for the cases where no attachment was added and the form does not
                    // exist yet.
                    if (!fEnviarEmailNFCe) fEnviarEmailNFCe = new TfEnviarEmailNFCe();
                    TfEnviarEmailNFCe& form = *fEnviarEmailNFCe;
                    // Without a server the user is asked for the settings first.
                    if (form.OpcaoEnvio() == 0 && form.edtSMTP->text().trimmed().isEmpty()) form.PConfigurar();
                    form.edtPara->setText(plat::qt::ToQString(plat::Trim(destinos[i])));
                    form.edtAssunto->setText(plat::qt::ToQString(plat::Trim(assunto)));
                    form.mmMensagem->setPlainText(plat::qt::ToQString(plat::Trim(corpo)));
                    form.lblAnexo->setText(plat::qt::ToQString(cancelamento ? std::string() : plat::Trim(anexo)));
                    resultado = form.EnviarEmail(false) == 1;
                } catch (const std::exception&) {
                    // A failure is noted and the loop goes on to the next recipient. Each entry
                    // ends in a comma and a blank, and the message below cuts the final two
                    // characters.
                    falhas += destinos[i] + ", ";
                }
                // Outside the inner try, so the form is freed even when the last send throws. Its
                // attachments go with it, and the null pointer makes the next invoice start with a
                // new form.
                if (ultimo) {
                    delete fEnviarEmailNFCe;
                    fEnviarEmailNFCe = nullptr;
                }
            }
            if (!falhas.empty())
                ExibeMensagem("Não foi possível enviar o e-mail da NFC-e para o(s) seguinte(s) destinatário(s): " +
                                  falhas.substr(0, falhas.size() - 2),
                              tmAlerta, btOk);
        }
    } catch (...) {
        // Same cleanup as on the normal way out, done before the exception continues to the caller
        // unchanged.
        plat::DeleteFile(plat::MapWindowsPath(pdf));
        throw;
    }
    plat::DeleteFile(plat::MapWindowsPath(pdf));
    return resultado;
}
