// "FICHA DO CLIENTE": the texts prepared from the record, then laid out on one A4 page; and the
// registry's opening of the screen.
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/acessos.h"
#include "core/conexao.h"
#include "core/inicio.h"
#include "core/ui/menuprin.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/edits.h"
#include "platform/report/report.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "backoffice/customer-satellites/ficha/ui/ffichacadastral.h"

namespace {

// Null and zero dates both print as blank, so a missing date does not appear as the calendar's
// starting day.
std::string Data(const TLinhaTabela& l, const std::string& coluna) {
    const plat::Variant v = l.Valor(coluna);
    return v.IsNull() || v.AsDateTime().value == 0 ? std::string() : plat::FormatDateTime("dd/mm/yyyy", v.AsDateTime());
}

// A null amount prints blank, while a stored zero prints with two decimals, so the two can be told
// apart on paper.
std::string Valor(const TLinhaTabela& l, const std::string& coluna) {
    const plat::Variant v = l.Valor(coluna);
    return v.IsNull() ? std::string() : plat::FormatFloat("###,###,##0.00", v.AsDouble());
}

const char* const kDeclaracao =
    "Assumo inteira responsabilidade pelas informações prestadas e autorizo sua confirmação. Comprometo-me a "
    "informar ao crediário, em caso de mudança, meu novo endereço. Autorizo, nos termos do parágrafo 2º, art 43 do "
    "código de defesa do consumidor, o registro do meu débito, no serviço de proteção ao crédito, caso haja "
    "inadimplência do cumprimento de minha obrigação perante esta empresa.";

// Builds one text item. Its height is fixed at 4, which fits the 5-unit row step in Desenha. A
// caller that needs wrapped text has to raise the height and switch wrapping on itself.
plat::report::ReportObject Texto(double x, double y, double w, const std::string& t, bool negrito = false,
                                 double tamanho = 8) {
    plat::report::ReportObject o;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 4;
    o.text = t;
    o.font.size = tamanho;
    o.font.bold = negrito;
    return o;
}

// Lays out the prepared texts from top to bottom, with y as the running position. With the 21 rows
// PImprimeFicha builds, the pairs run from 18 to 123, the remarks start at 123, the signature at
// 147, the declaration at 155 and the rule at 171.
plat::report::DisplayList Desenha(const TFFichaCadastral::TImpressao& imp) {
    plat::report::Report r;
    r.title = "Mirvano - Ficha Cadastral";
    r.page = plat::report::PageSetup::A4Portrait();
    // One page: the heading and the record in one band, printed even without a record.
    auto& cab = r.AddBand(plat::report::BandKind::Title, 0);
    cab.objects.push_back(Texto(0, 0, 120, imp.empresa, true, 10));
    cab.objects.push_back(Texto(0, 5, 120, "FICHA DO CLIENTE", true, 10));
    cab.objects.push_back(Texto(0, 10, 120, "Usuário: " + imp.usuario));
    cab.objects.push_back(Texto(130, 0, 60, "CLIENTE DESDE : " + imp.clienteDesde));
    cab.objects.push_back(Texto(130, 5, 60, "RENOVAR : " + imp.renovar));
    // Another name for the same band, so the record's details land beside the heading and not in a
    // band of their own.
    auto& det = cab;
    double y = 18;
    for (std::size_t i = 0; i < imp.esquerda.size(); ++i) {
        det.objects.push_back(Texto(0, y, 30, imp.esquerda[i].first));
        det.objects.push_back(Texto(30, y, 2, ":"));
        det.objects.push_back(Texto(33, y, 95, imp.esquerda[i].second));
        // The left list decides how many rows print, and the right one is matched by index. An
        // empty right label leaves that half of the row blank, without a stray colon.
        if (i < imp.direita.size() && !imp.direita[i].first.empty()) {
            det.objects.push_back(Texto(130, y, 20, imp.direita[i].first));
            det.objects.push_back(Texto(150, y, 2, ":"));
            det.objects.push_back(Texto(153, y, 37, imp.direita[i].second));
        }
        y += 5;
    }
    det.objects.push_back(Texto(0, y, 30, "Observações"));
    auto obs = Texto(33, y, 157, imp.observacao);
    // The remarks wrap inside a 20-unit box, and y then moves on by 24, which leaves a gap of 4
    // before the signature.
    obs.h = 20;
    obs.wordWrap = true;
    det.objects.push_back(obs);
    y += 24;
    det.objects.push_back(
        Texto(0, y, 190, "Assinatura ________________________________________________________________________"));
    y += 8;
    auto decl = Texto(0, y, 190, kDeclaracao);
    decl.wordWrap = true;
    decl.h = 14;
    det.objects.push_back(decl);
    y += 16;
    plat::report::ReportObject linha;
    linha.kind = plat::report::ObjectKind::Line;
    linha.x = 0;
    linha.y = y;
    linha.w = 190;
    det.objects.push_back(linha);
    y += 2;
    det.objects.push_back(Texto(0, y, 190, "REFÊRENCIAS PESSOAIS", true));
    y += 5;
    det.objects.push_back(Texto(0, y, 120, "NOME DA REFERÊNCIA", true));
    det.objects.push_back(Texto(130, y, 60, "TELEFONES", true));
    for (const auto& [nome, fone] : imp.referenciasPessoais) {
        // Advanced before drawing because y still sits on the column headings. Two references
        // therefore print at 183 and 188.
        y += 5;
        det.objects.push_back(Texto(0, y, 120, nome));
        det.objects.push_back(Texto(130, y, 60, fone));
    }
    y += 7;
    det.objects.push_back(Texto(0, y, 190, "REFÊRENCIAS COMERCIAIS", true));
    for (const auto& ref : imp.referenciasComerciais) {
        y += 5;
        det.objects.push_back(Texto(0, y, 190, ref));
    }
    // The band's height is known only once everything is placed. The last commercial reference is
    // at 210, so the height becomes 216.
    det.height = y + 6;
    plat::report::QtTextMetrics metricas;
    return plat::report::RenderReport(r, metricas);
}

} // namespace

// Gives callers the same layout the default printout uses, without showing or printing it.
plat::report::DisplayList TFFichaCadastral::DesenhaImpressao(const TImpressao& impressao) {
    return Desenha(impressao);
}

// Looks up a printed value by its label, all of the left side before the right. The first match
// wins, so for "Dt. Nasc.", which appears twice on the right, it returns the client's date and not
// the spouse's. An unknown label gives an empty string.
std::string TFFichaCadastral::TImpressao::Valor(const std::string& rotulo) const {
    for (const auto& lado : {&esquerda, &direita})
        for (const auto& [r, v] : *lado)
            if (r == rotulo) return v;
    return {};
}

// Returns a reference to a function kept for the life of the program, so assigning to it changes
// where every later printout goes. The default draws the page and then either previews or prints
// it.
std::function<void(const TFFichaCadastral::TImpressao&, bool)>& TFFichaCadastral::MostraImpressao() {
    static std::function<void(const TImpressao&, bool)> f = [](const TImpressao& imp, bool visualizar) {
        const auto lista = Desenha(imp);
        if (visualizar) plat::report::ShowPreview(lista, "Mirvano - Ficha Cadastral");
        else plat::report::PrintDisplayList(lista, "", 1, "Mirvano - Ficha Cadastral");
    };
    return f;
}

// Gathers everything the page needs into a TImpressao and hands it to MostraImpressao, so no
// layout is done here. The screen must still show the record when this runs, because the number
// and some phones are read from its fields.
void TFFichaCadastral::PImprimeFicha(const std::string& codCliente, bool visualizar) {
    // The record is found by its code and the digits of the CPF/CNPJ shown (a parameter, whatever
    // the mask shows).
    const TLinhaTabela l = dados_->DadosImpressao(codCliente, plat::OnlyDigits(Texto("CGCCPFCLI")));
    TImpressao imp;
    {
        // The query lives in its own block and is gone before the remaining texts are gathered. If
        // the company is not found, its name stays blank and the page still prints.
        plat::db::Query q(con_);
        q.SetSQL("SELECT NOMEEMPRESA FROM FILIAIS WHERE CODEMPRESA = :COD");
        q.ParamByName("COD").AsString(CodEmpresaLogada);
        q.Open();
        if (!q.Eof()) imp.empresa = plat::Trim(q.Fields(0).AsString());
    }
    imp.usuario = NomeUsuarioLogado;
    imp.clienteDesde = Data(l, "DT_CADASTRO");
    imp.renovar = Data(l, "DT_VALCAD");
    // Adds to both sides at once, which keeps the two lists the same length, as Desenha's matching
    // by index needs. When the right pair is left out, an empty label goes in and that half is not
    // drawn.
    auto par = [&](const std::string& re, const std::string& ve, const std::string& rd = {}, const std::string& vd = {}) {
        imp.esquerda.emplace_back(re, ve);
        imp.direita.emplace_back(rd, vd);
    };
    par("Código", l.Texto("CODCLIENTE"), "Código", l.Texto("CODCLIENTE"));
    par("NOME", l.Texto("NOMECLI"));
    par("Dt. Cadastro", Data(l, "DT_CADASTRO"), "Dt. Nasc.", Data(l, "DATANASCIMENTOCLI"));
    par("Cônjuge", l.Texto("NOMECON"), "Dt. Nasc.", Data(l, "DATANASCIMENTOCON"));
    par("Endereço", l.Texto("ENDERECORESCLI"), "Número ", l.Texto("NUMERORESCLI"));
    par("Bairro", l.Texto("BAIRRORESCLI"));
    par("Cidade/UF", l.Texto("CIDADEUF"), "CEP", l.Texto("CEPRESCLI"));
    // The phones as the screen shows them, not the digits stored.
    par("Telefone", Texto("TELEFONECLI"), "Celular", Texto("CELULARCLI"));
    par("Filiação", l.Texto("NOMEMAECLI"));
    // The empty label makes this read as a second line under the one above. The city of the
    // workplace below does the same.
    par("", l.Texto("NOMEPAICLI"));
    par("CPF/CNPJ", l.Texto("CGCCPFCLI"));
    par("Inscrição Est.", l.Texto("INSCEST"), "DI", l.Texto("RGCLI"));
    par("Naturalidade", l.Texto("NATURALIDADE"));
    par("Local Trabalho", l.Texto("NOMEEMP"), "Fone", Texto("TELEFONEEMP"));
    par("Endereço Trab.", l.Texto("ENDERECOEMP"));
    par("", l.Texto("CIDADEUFEMP"));
    par("Cargo", l.Texto("CARGOFUNCAOCLI"));
    par("Renda", Valor(l, "RENDACLI"), "CRÉDITO", Valor(l, "LIMITECREDITO"));
    par("Outras Rendas", Valor(l, "OUTRASRENDASCLI"));
    par("E-Mail", l.Texto("EMAILCLI"));
    par("Página Web", l.Texto("HOMEPAGE"));
    imp.observacao = l.Texto("OBSERVACAO");
    // Both references are listed even if blank, so the rows below keep their place. These phones
    // come from the record as stored, unlike the ones read from the screen above.
    imp.referenciasPessoais = {{l.Texto("NOMEREF1"), l.Texto("TELEFONEREF1")},
                               {l.Texto("NOMEREF2"), l.Texto("TELEFONEREF2")}};
    imp.referenciasComerciais = {l.Texto("REFCOMERCIAL1"), l.Texto("REFCOMERCIAL2"), l.Texto("REFCOMERCIAL3")};
    MostraImpressao()(imp, visualizar);
}

void TFFichaCadastral::btnImprimiFichaClick() {
    // This button always previews. With no client code on the screen it explains why and, if
    // searching is allowed at that moment, opens the search.
    const std::string codigo = plat::Trim(Texto("CodCliente"));
    if (!codigo.empty()) {
        PImprimeFicha(codigo, true);
        return;
    }
    plat::ShowMessage(plat::MsgKind::Information, "É necessário que uma ficha esteja sendo visualizada!", "Atenção");
    if (Pesquisar->isEnabled()) PesquisarClick();
}

// ---- the registry's opening

void AbreFichaCadastral(const TDadosRegistroFicha& dados, QWidget* dono) {
    // A reference to the shared instance pointer, so assigning to it below also registers the new
    // screen. An open screen is reused only if it was already set to import without asking;
    // otherwise the clerk has to finish there first.
    TFFichaCadastral*& tela = TFFichaCadastral::Instancia();
    if (tela && !tela->ImportaSemPerguntar) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "A rotina de ficha cadastral está ativa. Conclua as operações pendentes.");
        return;
    }
    // Both the code and the CPF/CNPJ are required before a screen is created or an open one is
    // cleared.
    if (plat::Trim(dados.codigo).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O código do cliente não pode ser vazio.", "Alerta");
        return;
    }
    if (plat::Trim(dados.cgccpf).empty()) {
        plat::ShowMessage(plat::MsgKind::Warning, "O CPF/CNPJ do cliente não pode ser vazio.");
        return;
    }
    if (!tela) {
        tela = new TFFichaCadastral(dono);
        // Qt deletes the screen when it closes, so nothing here frees it.
        tela->setAttribute(Qt::WA_DeleteOnClose, true);
        if (TMenuPrin* menu = TMenuPrin::Instancia()) {
            menu->MostraFilha(tela);
            tela->Posiciona();
        }
    }
    tela->PLimpaCampos();
    const std::string nivel = NivelFichaCadastral();
    // The levels are compared as text: "2" passes, while "0", "1" and an empty level do not.
    // Without the level the screen still opens, but cleared.
    if (nivel > "1") {
        TFichaCadastralDados consulta(TConexao::get().getConexao());
        if (consulta.ExisteFicha(dados.cgccpf, dados.codigo)) {
            tela->PCarregaFicha(dados.cgccpf, dados.codigo);
        } else if (plat::Confirm("Não existe ficha cadastral para o cliente \"" + dados.nome +
                                     "\".\rDeseja que o sistema crie uma nova ficha com os dados do cliente?",
                                 "Confirmação")) {
            // The mobile prefix and number are joined because the new record takes them as a
            // single value.
            tela->PPreencheDadosCliente(dados.codigo, dados.nome, dados.cgccpf, dados.endereco, dados.numero,
                                        dados.bairro, dados.estado, dados.codCidade, dados.cep, dados.fone,
                                        dados.prefixoCelular + dados.celular, dados.email);
        }
    }
    // The number came from the caller, so the clerk may not change it here. btOkClick enables the
    // field again after a save.
    tela->Controle("CGCCPFCLI")->setEnabled(false);
    TrazParaFrente(tela);
    // Must be set before the check below, which would otherwise ask whether to import the client's
    // data.
    tela->SetImportaSemPerguntar(true);
    // Skipped when the field holds no digits, for instance after the clerk declined a new record,
    // because the check would then warn about a blank number.
    if (!plat::Trim(tela->Texto("CGCCPFCLI")).empty() && !plat::OnlyDigits(tela->Texto("CGCCPFCLI")).empty())
        tela->CGCCPFCLIExit2();
}
