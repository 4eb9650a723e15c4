// The shown customer as a one-page text record ("Relatório de Cliente") and its export to a second
// database. Every value is the text the screen shows.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/bancotela.h"
#include "core/inicio.h"
#include "platform/data/dataset.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"
#include "search-print/printer/ui/numedit.h"
#include "search-print/printer/ui/telaimp.h"
#include "backoffice/customers/ui/fcadclie.h"

#include <stdexcept>
#include <vector>

using plat::qt::FromQString;

namespace {
// The text as the control gives it (a masked edit: blanks for the positions not typed).
std::string T(const QLineEdit* e) {
    // The cast yields null for a plain edit and for a null pointer alike; the next line then
    // separates the two and returns empty text for null.
    if (auto* m = dynamic_cast<const plat::qt::MaskedEdit*>(e)) return m->Texto();
    return e ? FromQString(e->text()) : std::string();
}
std::string T(const QComboBox* c) { return c ? FromQString(c->currentText()) : std::string(); }
} // namespace

// Gives out a reference to one shared function object, built on the first call, so the question
// put before printing can be replaced by assigning to it. By default it opens the TTelaImp dialog.
std::function<std::string()>& TFCadClie::PerguntaImpressao() {
    static std::function<std::string()> f = [] {
        TTelaImp tela;
        return tela.Pergunta();
    };
    return f;
}

// Asks where to print and acts on the letter returned: "C" or an empty answer ends here, "V" turns
// on the preview, and any other answer goes on without it. The form is shown again on each path.
void TFCadClie::BtImprimirClick() {
    const std::string escolha = PerguntaImpressao()();
    if (escolha == "C" || escolha.empty()) {
        show();
        return;
    }
    TPrintFast impressora;
    impressora.SetPreview(escolha == "V");
    PImprimeRelatorioCliente(impressora);
    show();
}

// Writes the record line by line from the screen's controls, reading the database just for the
// supplier's name and the dependents. Optional fields are tested on their trimmed text, so one
// holding nothing but blanks prints no line.
void TFCadClie::PImprimeRelatorioCliente(TPrintFast& impressora) {
    impressora.SetPageHeader(true);
    impressora.HeaderData.Title1 = "Relatório de Cliente";
    impressora.HeaderData.Left2 = NomeEmpresaRelatorio;
    impressora.HeaderData.Left3 = NomeSistemaRelatorio;
    impressora.HeaderData.Right2 = plat::FormatDateTime("dd/mm/yyyy", plat::Date());
    impressora.PageWidth = 80;
    plat::db::TSimpleDataSet relatorP(con_), rlPadrao(con_);
    // Nothing has been printed yet at this point, so a refused configuration leaves without
    // output.
    if (!ConfiguraImpressora(impressora, "FCadClie", relatorP, rlPadrao, "", 0)) return;
    // By default text starts at column 2 and closes its line. Passing false for fim keeps the line
    // open, so the next call can add text further right on it.
    auto linha = [&impressora](const std::string& texto, int coluna = 2, bool fim = true) {
        impressora.imprime("", texto, coluna, fim);
    };
    const std::string branco(1, ' ');
    linha("Código.....: " + T(CodCliente));
    const std::string nascimento = plat::Trim(T(Dt_Nascimento));
    // An untyped date still holds its mask: two blanks, a slash, two blanks, a slash and four
    // blanks, which trims to "/  /". That counts as no date, just like empty text.
    if (nascimento.empty() || nascimento == "/  /")
        linha("Nome.......: " + T(Nome));
    else
        linha("Nome.......: " + T(Nome) + "     Data Nascimento: " + T(Dt_Nascimento));
    linha("Tipo Pessoa: " + T(MostraTipoPes));
    linha("CNPJ/CPF.: " + T(CGCCPF) + "     Insc. Est.: " + T(InscEst));
    linha(branco);
    // The line stays open here and the renewal date is added to it at column 40.
    linha("Cliente desde....: " + T(Dt_Cadastro), 2, false);
    linha("Renovar em: " + T(Dt_ValCad), 40);
    linha("Limite de Crédito: " + T(LimiteCredito));
    linha(branco);
    if (!plat::Trim(T(NomeFantasia)).empty()) {
        linha("Nome Fantasia.: " + T(NomeFantasia));
        linha(branco);
    }
    linha("Endereço: " + T(Endereco) + "         CEP: " + T(Cep));
    linha(T(Bairro) + " - " + T(MostraCidade) + " - " + T(Estado), 12);
    linha("Fone....: " + T(Fone) + "           Fax: " + T(Fax));
    // The ten free fields take their printed label from the screen, so a renamed label shows up in
    // the report too.
    for (int i = 0; i < 10; ++i)
        if (!plat::Trim(T(EdCampoLivre[i])).empty())
            linha(FromQString(CampoLivre[i]->text()) + "....: " + T(EdCampoLivre[i]));
    linha("Contato.: " + T(Contato));
    linha(branco);
    for (auto [rotulo, lista] : std::initializer_list<std::pair<const char*, QComboBox*>>{
             {"Status........: ", MostraStatus}, {"Segmento......: ", MostraSegmento},
             {"Vendedor......: ", MostraVendedor}, {"Transportadora: ", MostraTransportadora},
             {"Prazo de Pagto: ", MostraPrazo}, {"Conta Contábil: ", MostraContaContabil}})
        if (!plat::Trim(T(lista)).empty()) linha(rotulo + T(lista));
    if (!plat::Trim(T(EMail)).empty()) linha("E-mail........: " + T(EMail));
    // Visibility is tested relative to the form, so the answer does not depend on the form itself
    // being on screen at that moment.
    if (CodFornec->isVisibleTo(this) && !plat::Trim(T(CodFornec)).empty()) {
        plat::db::Query f(con_);
        f.SetSQL("select NOME from FORNECE where CODFORNEC = :C");
        f.ParamByName("C").AsString(plat::Trim(T(CodFornec)));
        f.Open();
        // When the code matches no supplier, the code is printed without the slash and name.
        linha("Fornecedor....: " + T(CodFornec) + (f.Eof() ? std::string() : " / " + f.Fields(0).AsString()));
    }
    if (!plat::Trim(T(HomePage)).empty()) linha("Home Page.....: " + T(HomePage));
    const std::string obs = FromQString(Observacao->toPlainText());
    if (!plat::Trim(obs).empty()) linha("Observação....: " + obs);
    linha(branco);
    if (!plat::Trim(T(EnderecoCob)).empty()) {
        linha("Endereco de Cobrança: " + T(EnderecoCob) + "     CEP: " + T(CepCob));
        linha(T(BairroCob) + " - " + T(MostraCidadeCob) + " - " + T(EstadoCob), 24);
    }
    linha(branco);
    if (!plat::Trim(T(EnderecoEnt)).empty()) {
        linha("Endereco de Entrega: " + T(EnderecoEnt) + "     CEP: " + T(CepEnt));
        linha(T(BairroEnt) + " - " + T(MostraCidadeEnt) + " - " + T(EstadoEnt), 23);
    }
    linha(branco);
    plat::db::Query d(con_);
    d.SetSQL("select * from Dependente\nwhere CodCliente = :PCodCliente");
    d.ParamByName("PCodCliente").AsString(T(CodCliente));
    d.Open();
    if (!d.Eof()) {
        // The heading leaves its line open, so the first dependent prints beside it at column 15
        // and the others line up below at the same column.
        linha("Dependentes: ", 2, false);
        for (; !d.Eof(); d.Next())
            linha(d.FieldByName("NOMEDEPENDENTE").AsString() + " - " + d.FieldByName("PARENTESCO").AsString(), 15);
    }
    impressora.novaPagina();
    impressora.finaliza();
}

// Holds the export's target as a shared pointer that starts null. The reference lets other code
// set it; nothing here creates or deletes the connection.
plat::db::Connection*& TFCadClie::ConexaoFiscal() {
    static plat::db::Connection* c = nullptr;
    return c;
}

// Copies the shown customer to the second database, updating the row there or inserting it. The
// remote table decides which columns are copied. Without a target connection the click does
// nothing.
void TFCadClie::btExportarClick() {
    plat::db::Connection* remota = ConexaoFiscal();
    if (!remota) return;
    const std::string codigo = T(CodCliente);
    try {
        // The connection is opened on first need and left open for later exports.
        if (!remota->Connected()) remota->Open();
        remota->StartTransaction(1);
        plat::db::Query origem(con_);
        origem.SetSQL("select * from Cliente where CodCliente = :PCodCliente");
        origem.ParamByName("PCodCliente").AsString(codigo);
        origem.Open();
        // Throwing leads to the shared handler below, which reports the error and rolls back.
        if (origem.Eof()) throw std::runtime_error("Cliente " + codigo + " não encontrado.");
        plat::db::Query destino(*remota);
        destino.SetSQL("select * from Cliente where CodCliente = :PCodCliente");
        destino.ParamByName("PCodCliente").AsString(codigo);
        destino.Open();
        // Whether the row exists and the column names must both be read before the query is
        // closed. The names come from the result's structure, so they are there even when no row
        // matched.
        const bool existe = !destino.Eof();
        // Every column of the remote row takes the value of the column of the same name here.
        std::vector<std::string> colunas;
        for (int i = 0; i < destino.FieldCount(); ++i) colunas.push_back(destino.Fields(i).Name());
        destino.Close();
        std::string sql;
        if (existe) {
            // For columns CODCLIENTE and NOME this builds "CODCLIENTE = :CODCLIENTE, NOME =
            // :NOME".
            for (const std::string& c : colunas) sql += (sql.empty() ? "" : ", ") + c + " = :" + c;
            // The key in the condition has its own parameter name because CodCliente can also be
            // among the columns being set.
            sql = "update Cliente set " + sql + " where CodCliente = :PCodAntigo";
        } else {
            std::string nomes, valores;
            for (const std::string& c : colunas) {
                nomes += (nomes.empty() ? "" : ", ") + c;
                // The colon belongs to the separator: the first name gets ":" and later ones ",
                // :", giving ":CODCLIENTE, :NOME".
                valores += (valores.empty() ? ":" : ", :") + c;
            }
            sql = "insert into Cliente (" + nomes + ") values (" + valores + ")";
        }
        plat::db::Query grava(*remota);
        grava.SetSQL(sql);
        for (const std::string& c : colunas) {
            plat::db::Field* f = origem.FindField(c);
            // A remote column with no local counterpart stops the export, while a local column
            // unknown to the remote table is left out.
            if (!f) throw std::runtime_error("Field '" + c + "' not found");
            // A null is passed on as null, so it also overwrites a value the remote row held.
            if (f->IsNull()) grava.ParamByName(c).Clear();
            else grava.ParamByName(c).Value(f->AsVariant());
        }
        // The insert text has no such parameter, so it is bound for the update alone.
        if (existe) grava.ParamByName("PCodAntigo").AsString(codigo);
        grava.ExecSQL();
        // The commit comes before the message, so success is reported once the data is stored.
        remota->Commit(1);
        plat::ShowMessage(plat::MsgKind::Warning, "Dados exportados com sucesso.");
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro durante a exportação do cliente:\r") + e.what());
        remota->Rollback(1);
    }
}
