// The e-mail of invoiced NFS-e to their customers (TClassTransmiteNFSe::EnviarEmailNFSe): the
// complement's address brought up to date, the NFS-e and their addresses gathered, then for each
// NFS-e its XML and PDF, and one fresh message per address it has.
#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/funcoes.h"
#include "nfe/sending/transmitenfse.h"
#include "nfe/sending/utilnfe.h"
#include "nfe/ui/enviaremail.h"
#include "nfe/ui/imprimenfse.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"

using plat::qt::ToQString;

namespace {

// One invoice to be mailed, filled by Reune and used as read-only input by EnviarEmailNFSe.
// NumeroNFSe is the key under which rows are merged, so the other texts come from the first row
// found for that number. Emails holds no blank entry and no two that differ only in case; it may
// stay empty, and then no message goes out for the invoice.
struct NFSe {
    std::string Nome, NumeroNFSe, SerieNF, CodigoVerificacao, NumNF, Lote;
    std::vector<std::string> Emails;
};


// The conditions shared by the three gathering queries, with their values bound.
void Filtro(plat::db::Query& q, const std::string& base, const std::string& empresa, const std::string& lote,
            const std::string& numeroNFSe, const std::string& numNF, const std::string& serieNF) {
    // An empty lote selects one invoice by its three numbers, otherwise the whole lot is taken.
    // The same test is repeated below when the values are bound, so the parameter names and the
    // SQL text must be changed together.
    std::string sql = base + " WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA AND LOTENFSE.STATUS = '5' AND ";
    sql += lote.empty() ? "LOTENFSE.NUMERONFSE = :PNUMERONFSE AND LOTENFSE.NUMNF = :PNUMNF AND LOTENFSE.SERIENF = :PSERIENF"
                        : "LOTENFSE.LOTE = :PLOTE";
    q.SetSQL(sql);
    q.ParamByName("PCODEMPRESA").AsString(empresa);
    if (lote.empty()) {
        q.ParamByName("PNUMERONFSE").AsString(numeroNFSe);
        q.ParamByName("PNUMNF").AsString(numNF);
        q.ParamByName("PSERIENF").AsString(serieNF);
    } else {
        q.ParamByName("PLOTE").AsInteger(plat::StrToInt(plat::Trim(lote)));
    }
}

// Copies the customer's present address into COMPLNF wherever the two differ, so it has to run
// before Reune, which looks at COMPLNF first. The comparison makes no exception for blanks: a
// customer with no address empties the complement's as well.
void AtualizaEmailComplemento(plat::db::Connection& cn, const std::string& empresa, const std::string& lote,
                              const std::string& numNF, const std::string& serieNF) {
    struct Linha {
        std::string numNF, serie, email;
    };
    // The differing rows are collected first and the query goes out of scope before the first
    // update, so no transaction is opened while its cursor is still being read.
    std::vector<Linha> linhas;
    {
        plat::db::Query q(cn);
        // With a number and series the customer is found from NFSAIDC by CODCLIENTE. Otherwise the
        // lot is used and the customer is matched by CGCCPF; a lot that is not a number is
        // searched as 0.
        if (!numNF.empty() && !serieNF.empty()) {
            q.SetSQL("SELECT NFSAIDC.NUMNF, NFSAIDC.SERIE, CLIENTE.EMAIL, COMPLNF.EMAIL AS EMAILCOMPLNF FROM NFSAIDC "
                     "INNER JOIN COMPLNF ON COMPLNF.NUMNF = NFSAIDC.NUMNF AND COMPLNF.CODEMPRESA = NFSAIDC.CODEMPRESA "
                     "AND COMPLNF.SERIE = NFSAIDC.SERIE INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
                     "WHERE NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE AND NFSAIDC.CODEMPRESA = :PCODEMPRESA");
            q.ParamByName("PNUMNF").AsString(numNF);
            q.ParamByName("PSERIE").AsString(serieNF);
            q.ParamByName("PCODEMPRESA").AsString(empresa);
        } else {
            q.SetSQL("SELECT COMPLNF.NUMNF, COMPLNF.SERIE, CLIENTE.EMAIL, COMPLNF.EMAIL AS EMAILCOMPLNF FROM LOTENFSE "
                     "INNER JOIN COMPLNF ON COMPLNF.NUMNF = LOTENFSE.NUMNF AND COMPLNF.SERIE = LOTENFSE.SERIENF AND "
                     "COMPLNF.CODEMPRESA = LOTENFSE.CODEMPRESA INNER JOIN CLIENTE ON CLIENTE.CGCCPF = COMPLNF.CGCCPF "
                     "WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA AND LOTENFSE.LOTE = :PLOTE");
            q.ParamByName("PCODEMPRESA").AsString(empresa);
            q.ParamByName("PLOTE").AsInteger(plat::StrToIntDef(plat::Trim(lote), 0));
        }
        q.Open();
        for (; !q.Eof(); q.Next())
            if (TextoAparado(q, "EMAIL") != TextoAparado(q, "EMAILCOMPLNF"))
                linhas.push_back({TextoAparado(q, "NUMNF"), TextoAparado(q, "SERIE"), TextoAparado(q, "EMAIL")});
    }
    // Each row has a transaction of its own. A failure undoes that row, is shown and ends the
    // loop, while rows already committed stay; nothing is rethrown, so the sending goes on with
    // the addresses then stored.
    for (const Linha& l : linhas) {
        try {
            cn.StartTransaction(1);
            plat::db::Query u(cn);
            u.SetSQL("UPDATE COMPLNF SET EMAIL = :PEMAIL WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND "
                     "SERIE = :PSERIE");
            u.ParamByName("PEMAIL").AsString(l.email);
            u.ParamByName("PCODEMPRESA").AsString(empresa);
            u.ParamByName("PNUMNF").AsString(l.numNF);
            u.ParamByName("PSERIE").AsString(l.serie);
            u.ExecSQL();
            cn.Commit(1);
        } catch (const std::exception& e) {
            // The exception may come from StartTransaction itself, when there is nothing to roll
            // back.
            if (cn.InTransaction(1)) cn.Rollback(1);
            plat::ShowMessage(plat::MsgKind::Error,
                              std::string("Erro atualização de dados do e-mail. \rMotivo : ") + e.what());
            break;
        }
    }
}

// Runs up to three queries and merges their rows by NFS-e number: the complement's address, the
// customer's if the complement gave no row, and then the contacts marked to receive it. An invoice
// without any address is still returned.
std::vector<NFSe> Reune(plat::db::Connection& cn, const std::string& empresa, const std::string& lote,
                        const std::string& numeroNFSe, const std::string& numNF, const std::string& serieNF) {
    if (lote.empty() && (plat::Trim(numeroNFSe).empty() || plat::Trim(numNF).empty() || plat::Trim(serieNF).empty()))
        throw plat::Exception("Informe ao menos uma NFS-e a ser enviada por e-mail");
    std::vector<NFSe> lista;
    auto junta = [&lista](plat::db::Query& q) {
        for (; !q.Eof(); q.Next()) {
            const std::string numero = TextoAparado(q, "NUMERONFSE");
            auto it = std::find_if(lista.begin(), lista.end(), [&](const NFSe& n) { return n.NumeroNFSe == numero; });
            if (it == lista.end()) {
                lista.push_back({TextoAparado(q, "NOME"), numero, TextoAparado(q, "SERIENF"), TextoAparado(q, "CODIGOVERIFICACAO"),
                                 TextoAparado(q, "NUMNF"), TextoAparado(q, "LOTE"), {}});
                // push_back may move the vector's storage and leave the old iterator invalid, so
                // it is taken again before Emails is touched.
                it = lista.end() - 1;
            }
            const std::string email = TextoAparado(q, "EMAIL");
            // The skip comes after the invoice has been added: a row with a blank address still
            // puts its NFS-e in the list.
            if (email.empty()) continue;
            // Case is ignored, so a contact repeating the customer's address in capitals causes no
            // second message; the spelling found first is kept.
            const bool tem = std::any_of(it->Emails.begin(), it->Emails.end(), [&](const std::string& e) {
                return plat::LowerCase(e) == plat::LowerCase(email);
            });
            if (!tem) it->Emails.push_back(email);
        }
    };
    // {N} becomes the table that supplies name and address. The column names must stay the same in
    // all three queries, because junta reads them by name.
    const std::string campos = "SELECT {N}.NOME, {N}.EMAIL, LOTENFSE.LOTE, LOTENFSE.NUMERONFSE, LOTENFSE.SERIENF, "
                               "LOTENFSE.CODIGOVERIFICACAO, LOTENFSE.NUMNF FROM LOTENFSE ";
    plat::db::Query q(cn);
    Filtro(q, plat::ReplaceAll(campos, "{N}", "COMPLNF") +
                  "INNER JOIN COMPLNF ON COMPLNF.NUMNF = LOTENFSE.NUMNF AND COMPLNF.SERIE = LOTENFSE.SERIENF AND "
                  "COMPLNF.CODEMPRESA = LOTENFSE.CODEMPRESA",
           empresa, lote, numeroNFSe, numNF, serieNF);
    q.Open();
    // Must be read before junta, which runs the query to its end. It tells whether there were
    // rows, not addresses: a complement with a blank e-mail still keeps the CLIENTE query from
    // running.
    const bool complemento = !q.Eof();
    junta(q);
    if (!complemento) {
        Filtro(q, plat::ReplaceAll(campos, "{N}", "CLIENTE") +
                      "INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = LOTENFSE.CODCLIENTE",
               empresa, lote, numeroNFSe, numNF, serieNF);
        q.Open();
        junta(q);
    }
    // Runs whichever query came before it, and its addresses join the invoices already in the
    // list.
    Filtro(q, "SELECT CLIENTE.NOME, CLIENTECONTATOS.EMAIL, LOTENFSE.LOTE, LOTENFSE.NUMERONFSE, LOTENFSE.SERIENF, "
              "LOTENFSE.CODIGOVERIFICACAO, LOTENFSE.NUMNF FROM LOTENFSE INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = "
              "LOTENFSE.CODCLIENTE INNER JOIN CLIENTECONTATOS ON CLIENTECONTATOS.CODCLIENTE = CLIENTE.CODCLIENTE AND "
              "CLIENTECONTATOS.ENVIAREMAILNFE = 'S'",
           empresa, lote, numeroNFSe, numNF, serieNF);
    q.Open();
    junta(q);
    return lista;
}

} // namespace

// One try surrounds all the invoices, so the first failure ends the run: messages already sent
// stay sent, the remaining ones are not attempted, and the reason is shown to the user.
void TClassTransmiteNFSe::EnviarEmailNFSe(const std::string& lote, const std::string& numeroNFSe,
                                          const std::string& numNF, const std::string& serieNF) {
    {
        // This form exists to read the saved settings, which its constructor loads. With option 0
        // (SMTP) and no server it is opened for the user to fill in, and the call ends without
        // sending even if the settings are then saved.
        const std::unique_ptr<TfEnviarEmail> form = std::make_unique<TfEnviarEmail>(nullptr, nullptr, &FConexao);
        if (form->OpcaoEnvio() == 0 && plat::Trim(plat::qt::FromQString(form->edtSMTP->text())).empty()) {
            form->exec();
            return;
        }
    }
    // Kept outside the try so that the catch can delete a PDF left half way. Empty means there is
    // none to delete.
    std::string pdf;
    try {
        MostrarProgressoNFSe();
        AtualizarProgressoNFSe("Buscando dados dos Clientes");
        AtualizaEmailComplemento(FConexao, FCodEmpresa, lote, numNF, serieNF);
        const std::vector<NFSe> lista = Reune(FConexao, FCodEmpresa, lote, numeroNFSe, numNF, serieNF);
        if (!lista.empty()) {
            std::string portal, cnpj, xsd;
            RetornaValorCampo(FConexao, "PARANFSE", "PORTALFISCAL", portal, FCodEmpresa, "CODEMPRESA");
            RetornaValorCampo(FConexao, "FILIAIS", "CGC", cnpj, FCodEmpresa, "CODEMPRESA");
            RetornaDiretorioXSDNFSe(xsd);
            xsd = plat::IncludeTrailingPathDelimiter(xsd);
            const std::string pastaXml = PastaXmlNFSe();
            for (const NFSe& n : lista) {
                pdf = xsd + "nfse_" + n.NumeroNFSe + ".pdf";
                // Unlike the PDF, this file is left in its folder after the sending.
                const std::string xml = pastaXml + "XML_NFSE" + StrZero(n.NumNF, 8) + ".XML";
                {
                    plat::db::Query q(FConexao);
                    q.SetSQL("SELECT NFSEGERADA FROM COMPLNFSE WHERE CODEMPRESA = :PCODEMPRESA AND LOTE = :PLOTE");
                    q.ParamByName("PCODEMPRESA").AsString(FCodEmpresa);
                    q.ParamByName("PLOTE").AsInteger(plat::StrToIntDef(n.Lote, 0));
                    q.Open();
                    // With no row or a null field an empty file is written, so the attachment's
                    // path is still filled.
                    plat::WriteFileBytes(xml, q.Eof() || q.FieldByName("NFSEGERADA").IsNull()
                                                  ? std::string()
                                                  : q.FieldByName("NFSEGERADA").AsBlobText());
                }
                const std::string html = MontaCorpoHtml(n.Nome, n.NumeroNFSe, portal, cnpj, n.CodigoVerificacao);
                {
                    // The block destroys the module before the messages that attach the PDF are
                    // sent.
                    TDmImprimeNFSe dm(&FConexao);
                    dm.GerarPDFNFSe(FCodEmpresa, n.NumeroNFSe, pdf, n.SerieNF, n.NumNF);
                }
                // Each address gets a message of its own: the same two parts and two attachments.
                for (const std::string& email : n.Emails) {
                    // A new form reloads the saved settings and carries over no attachments, which
                    // EnviarOutlook may add to. It receives the same connection, which EnviarSMTP
                    // uses for the port.
                    const std::unique_ptr<TfEnviarEmail> form =
                        std::make_unique<TfEnviarEmail>(nullptr, nullptr, &FConexao);
                    form->Anexos = {pdf, xml};
                    form->mmMensagem->setLineWrapMode(QPlainTextEdit::NoWrap);
                    form->edtPara->setText(ToQString(plat::Trim(email)));
                    form->edtAssunto->setText(ToQString(plat::Trim("NFS-e: " + n.NumeroNFSe)));
                    // The SMTP path sends these parts in place of the message box's text. The
                    // Outlook path doesn't read them, which is why option 1 fills the box with
                    // plain text below.
                    form->Partes = {{"text/plain", "Este e-mail contém Anexos e HTML"}, {"text/html", html}};
                    if (form->OpcaoEnvio() == 1)
                        form->mmMensagem->setPlainText(
                            ToQString(MontaCorpoTexto(n.Nome, n.NumeroNFSe, portal, cnpj, n.CodigoVerificacao)));
                    AtualizarProgressoNFSe("Enviando e-mail para " + n.Nome);
                    // With true, a failed connection or delivery throws and reaches the catch
                    // below instead of returning false.
                    form->EnviarEmail(true);
                }
                // Deleted after the last address, since all the messages of this invoice attach
                // the same file. Clearing the name keeps a later failure from deleting it again.
                ExcluirArquivo(pdf);
                pdf.clear();
            }
        }
        FecharProgressoNFSe();
    } catch (const std::exception& e) {
        if (!pdf.empty()) ExcluirArquivo(pdf);
        FecharProgressoNFSe();
        plat::ShowMessage(plat::MsgKind::Information, e.what());
    }
}
