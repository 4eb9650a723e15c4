/*
 * Splits the answer of a SAT function into fields and lays them out as label and value rows in a
 * scrolling modal dialog. mostrarResposta drives a run: it creates the screen, lets
 * preencherCampos build the rows, runs the dialog and destroys it. The function name and the
 * return code together choose the label table, so both are stored before the first row is made.
 * Each row also feeds a text log that F3 writes to a file, which means the log holds what was laid
 * out, not the raw answer. A sale refused by validation is reported in a message box and the
 * dialog is not run.
 */
#include "fiscal-docs/ui/telarespostasat.h"

#include <exception>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "core/usorotina.h"
#include "fiscal-docs/sat.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/qt/qttext.h"
#include "pos-model/utilpdv.h"
#include "platform/qt/filtrotela.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

// Set and cleared by mostrarResposta, which owns the object; a pointer copied from here dangles
// once that call returns.
TFRespostaSAT* FRespostaSAT = nullptr;

namespace {

// Also the prefix of the window title: for ConsultarSAT the title becomes "Resposta S@T -
// ConsultarSAT".
const char* const kCaption = "Resposta S@T";

// The tables are read by position, so the order of the entries must follow the order of the fields
// in the answer; inserting a label in the middle shifts every label after it onto the wrong value.
const char* const kGenericos[] = {"Número da sessão", "Código de retorno", "Mensagem de retorno",
                                  "Código da mensagem SEFAZ", "Mensagem SEFAZ"};

// Starts with the same five labels as the generic table and goes on with the fields found only in
// the status answer, 28 labels in all.
const char* const kStatusOperacional[] = {
    "Número da sessão", "Código de retorno", "Mensagem de retorno", "Código da mensagem SEFAZ", "Mensagem SEFAZ",
    "Número de série", "Tipo de Lan", "Endereço IP", "Endereço MAC", "Máscara da rede", "Gateway", "DNS primário",
    "DNS secundário", "Status da rede", "Nível da bateria", "Total de memória", "Memória utilizada",
    "Data e hora atual", "Versão do software básico", "Versão do layout", "Último CF-e emitido",
    "Primeiro CF-e armazenado", "Último CF-e armazenado", "Última transmissão de CF-e",
    "Última comunicação com a SEFAZ", "Emissão do certificado", "Vencimento do certificado", "Estado de operação"};

// Nine labels, the first five again the generic ones; position 9, "Chave de consulta", is the last
// one this answer can have labelled.
const char* const kTesteFimAFim[] = {"Número da sessão", "Código de retorno", "Mensagem de retorno",
                                     "Código da mensagem SEFAZ", "Mensagem SEFAZ", "Cupom fiscal eletrônico",
                                     "TimeStamp", "Número do cupom fiscal eletrônico", "Chave de consulta"};

// The table's length is deduced from the array argument, so a table can grow without a count being
// kept beside it. Positions start at 1: with the five generic labels, position 5 gives "Mensagem
// SEFAZ", while 0 and 6 give an empty label instead of reading outside the array.
template <std::size_t N>
std::string Rotulo(const char* const (&tabela)[N], int posicao) {
    return (posicao >= 1 && posicao <= static_cast<int>(N)) ? tabela[posicao - 1] : "";
}

// The SAT's validation rejections (return code 06010 of EnviarDadosVenda), in the order of the
// CF-e SAT requirements; "(N)" stands for the item number.
const std::pair<const char*, const char*> kRejeicoes[] = {
    {"1002", "Código da UF não confere com a Tabela do IBGE"},
    {"1003", "Rejeição: Código da UF não confere com a UF cadastrada no SAT"},
    {"1004", "Rejeição: Código de Município do Fato Gerador do ISSQN diverge da Tabela do IBGE"},
    {"1005", "Alerta: Versão do leiaute do arquivo de entrada do SAT não é a mais atual"},
    {"1226", "Rejeição: Código da UF do Emitente diverge da UF receptora"},
    {"1450", "Rejeição: Modelo da CF-e diferente de 59"},
    {"1258", "Rejeição: Data/hora inválida. Problemas com o relógio interno do SAT-CF-e"},
    {"1224", "Rejeição: CNPJ da Software House inválido"},
    {"1222", "Rejeição: Assinatura do Aplicativo Comercial não confere com o CNPJ do contribuinte"},
    {"1207", "Rejeição: CNPJ do emitente inválido"},
    {"1203", "Rejeição: Emissor não autorizado para emissão da CF-e-SAT"},
    {"1229", "Rejeição: IE do emitente não informada"},
    {"1230", "Rejeição: IE do emitente diferente da IE do contribuinte autorizado"},
    {"1457", "Rejeição: Código de regime tributário inválido"},
    {"1507", "Rejeição: Indicador de rateio do ISSQN inválido"},
    {"1235", "Rejeição: Inscrição Municipal do emitente inválida"},
    {"1237", "Rejeição: CPF do destinatário inválido"},
    {"1234", "Alerta: Razão Social/Nome do destinatário em branco"},
    {"1019", "Rejeição: Numeração dos itens não é sequencial crescente"},
    {"1459", "Rejeição: Código do produto ou serviço em branco no item (N)"},
    {"1460", "Rejeição: GTIN do item (N) inválido"},
    {"1461", "Rejeição: Descrição do produto ou serviço em branco no item (N)"},
    {"1462", "Rejeição: Código NCM do item (N) inválido"},
    {"1463", "Rejeição: Código CFOP do item (N) inválido"},
    {"1464", "Rejeição: Unidade comercial do produto ou serviço em branco no item (N)"},
    {"1465", "Rejeição: Quantidade comercial do item (N) inválida"},
    {"1467", "Rejeição: Valor unitário do item (N) inválido"},
    {"1468", "Rejeição: Regra de cálculo do item (N) inválida"},
    {"1469", "Rejeição: Valor do desconto do item (N) inválido"},
    {"1535", "Rejeição: Código CEST do item (N) inválido"},
    {"1220", "Rejeição: Valor do rateio do desconto sobre subtotal do item (N) inválido"},
    {"1228", "Rejeição: Valor do rateio do acréscimo sobre subtotal do item (N) inválido"},
    {"1534", "Rejeição: Valor aproximado dos tributos do item (N) não pode ser informado pelo Aplicativo Comercial"},
    {"1533", "Rejeição: Valor aproximado dos tributos do item (N) inválido"},
    {"1471", "Rejeição:Origem da mercadoria do Item (N) inválido (diferente de 0, 1 , 2, 3, 4, 5, 6, 7, 8 )"},
    {"1472", "Rejeição: CST do ICMS do item (N) incompatível com o regime tributário do emitente"},
    {"1473", "Rejeição: Alíquota efetiva do ICMS do item (N) não é maior que zero"},
    {"1475", "Rejeição: CST do PIS do item (N) inválido"},
    {"1476", "Rejeição: Base de cálculo do PIS do item (N) inválida"},
    {"1477", "Rejeição: Alíquota do PIS do item (N) inválida"},
    {"1478", "Rejeição: Quantidade vendida do PIS do item (N) inválida"},
    {"1479", "Rejeição: Alíquota do PIS em valor do item (N) inválida"},
    {"1480", "Rejeição: Base de cálculo do PIS ST do item (N) inválida"},
    {"1482", "Rejeição: CST do COFINS do item (N) inválido"},
    {"1483", "Rejeição: Base de cálculo do COFINS do item (N) inválida"},
    {"1484", "Rejeição: Alíquota do COFINS do item (N) inválida"},
    {"1486", "Rejeição: Quantidade vendida do COFINS do item (N) inválida"},
    {"1487", "Rejeição: Alíquota do COFINS em valor do item (N) inválida"},
    {"1488", "Rejeição: Base de cálculo do COFINS ST do item (N) inválida"},
    {"1490", "Rejeição: Alíquota do PIS ST do item (N) inválida"},
    {"1491", "Rejeição: Quantidade vendida do PIS ST do item (N) inválida"},
    {"1492", "Rejeição: Alíquota do PIS ST em valor do item (N) inválida"},
    {"1494", "Rejeição: Alíquota do COFINS ST do item (N) inválida"},
    {"1496", "Rejeição: Quantidade vendida do COFINS ST do item (N) inválida"},
    {"1498", "Rejeição: Alíquota do COFINS ST em valor do item (N) inválida"},
    {"1499", "Rejeição: Valor das deduções do ISSQN do item (N) inválido"},
    {"1500", "Rejeição: Base de cálculo do ISSQN do item (N) inválida"},
    {"1501", "Rejeição: Código do município do fato gerador do ISSQN do item (N) inválido"},
    {"1503", "Rejeição: Item da lista de serviços do item (N) inválido"},
    {"1505", "Rejeição: Código de tributação municipal do ISSQN do item (N) inválido"},
    {"1287", "Rejeição: Código de município do fato gerador do ISSQN do item (N) diverge da UF do emitente"},
    {"1509", "Rejeição: Natureza da operação de ISSQN do item (N) inválida"},
    {"1510", "Rejeição: Indicador de incentivo fiscal do ISSQN do item (N) inválido"},
    {"1511", "Rejeição: Alíquota do ISSQN do item (N) inválida"},
    {"1527", "Rejeição: Código do meio de pagamento inválido"},
    {"1528", "Rejeição: Código da credenciadora de cartão de débito ou crédito inválido"},
    {"1408", "Rejeição: Valor total do CF-e-SAT maior que o somatório dos valores de Meio de Pagamento "
             "empregados em seu pagamento"},
    {"1409", "Rejeição: Valor total do troco menor que zero"},
    {"1073", "Rejeição: Valor do desconto sobre subtotal inválido"},
    {"1074", "Rejeição: Valor do acréscimo sobre subtotal inválido"},
    {"1084", "Formatação do Certificado não é válido."},
    {"1085", "Assinatura do Aplicativo Comercial não confere com o registro do SAT"},
    {"1998", "Rejeição: Arquivo de venda com mais de 1.500 KB"},
    {"1999", "Rejeição: Erro não identificado"},
    {"1455", "Rejeição: Assinatura do Aplicativo Comercial não é válida"},
};
// Stops the build when a row is lost or added by accident; change the number together with the
// table.
static_assert(std::size(kRejeicoes) == 75);

// Used by salvarLog for success and failure alike, so both outcomes appear as warnings.
void Aviso(const std::string& texto) { plat::ShowMessage(plat::MsgKind::Warning, texto); }

// The size is in pixels and not in points, to agree with the fixed pixel positions of the two
// headings.
QFont Negrito16() {
    QFont f;
    f.setBold(true);
    f.setPixelSize(16);
    return f;
}

} // namespace

// Builds the fixed frame only: headings, an empty scroll box and two buttons. The rows come later
// from preencherCampos, which also replaces the initial width. The window flags name the title,
// system menu and close button explicitly, so no minimise or maximise button is offered.
TFRespostaSAT::TFRespostaSAT(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName("FRespostaSAT");
    setWindowTitle(ToQString(kCaption));
    setFixedSize(517, 334);
    setModal(true);

    pnlForm = new QWidget(this);
    pnlForm->setObjectName("pnlForm");
    pnlForm->setGeometry(0, 0, 517, 334);

    lblCampo = new QLabel(ToQString("Campo"), pnlForm);
    lblCampo->setObjectName("lblCampo");
    lblCampo->setFont(Negrito16());
    lblCampo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCampo->adjustSize();
    lblCampo->move(188, 3);

    lblValor = new QLabel(ToQString("Valor"), pnlForm);
    lblValor->setObjectName("lblValor");
    lblValor->setFont(Negrito16());
    lblValor->adjustSize();
    lblValor->move(254, 3);

    ScrollCampos = new QScrollArea(pnlForm);
    ScrollCampos->setObjectName("ScrollCampos");
    ScrollCampos->setGeometry(0, 22, 517, 261);
    ScrollCampos->setFrameShape(QFrame::NoFrame);
    ScrollCampos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size given to it, with no layout to compute one. The scroll range
    // therefore follows campos_->resize, which criarLinha calls for each row.
    ScrollCampos->setWidgetResizable(false);
    campos_ = new QWidget();
    campos_->setObjectName("ScrollCamposConteudo");
    campos_->resize(505, 0);
    // The scroll area becomes the owner of campos_ here, and through it of every row, so deleting
    // the dialog frees them all.
    ScrollCampos->setWidget(campos_);

    BtOk = new QPushButton(ToQString("F4 - Ok"), pnlForm);
    BtOk->setObjectName("BtOk");
    BtOk->setGeometry(156, 292, 100, 25);
    BtSalvarLog = new QPushButton(ToQString("F3 - Salvar Log"), pnlForm);
    BtSalvarLog->setObjectName("BtSalvarLog");
    BtSalvarLog->setGeometry(262, 292, 106, 25);
    for (QPushButton* b : {BtOk, BtSalvarLog}) {
        // QDialog would otherwise make a button the default one and let Enter press it from
        // anywhere in the window.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(BtOk, BtSalvarLog);

    // The form sees keys before its controls.
    plat::qt::FiltraControlesDaTela(this, this);

    connect(BtOk, &QPushButton::clicked, this, [this] { BtOkClick(); });
    connect(BtSalvarLog, &QPushButton::clicked, this, [this] { BtSalvarLogClick(); });
}

// Runs the whole life of the screen in one blocking call; exec returns when the user closes the
// window. The result is true for a rejected sale as well, so it tells the caller nothing about the
// outcome.
bool TFRespostaSAT::mostrarResposta(const std::string& funcao, const std::string& resposta) {
    if (!FRespostaSAT) FRespostaSAT = new TFRespostaSAT();
    // Freed and forgotten on every path, before a failure reaches the driver.
    struct Libera {
        // A destructor does the cleaning because preencherCampos can throw: the screen goes away
        // on return and on unwinding alike. The local pointer tela is dead from then on.
        ~Libera() {
            delete FRespostaSAT;
            FRespostaSAT = nullptr;
        }
    } libera;
    TFRespostaSAT* tela = FRespostaSAT;
    tela->setWindowTitle(ToQString(std::string(kCaption) + " - " + funcao));
    tela->funcao_ = funcao;
    if (tela->preencherCampos(funcao, resposta)) tela->exec();
    return true;
}

// Reads the second field as the return code, settles from it whether the generic labels apply, and
// then either reports a rejection or adds one row per field. Rows and log are only ever added to,
// so it is meant to run once on a fresh screen, as mostrarResposta does.
bool TFRespostaSAT::preencherCampos(const std::string& funcao, const std::string& resposta) {
    const std::vector<std::string> campos = TSAT::separaCamposRetorno(resposta);
    // Rows are 26 pixels high and the scroll box 261, so ten rows (260) fit and an eleventh (286)
    // brings the vertical scroll bar; the window is then 18 pixels wider.
    setFixedWidth(campos.size() > 10 ? 525 : 507);
    auto campo = [&campos](std::size_t i) -> const std::string& {
        // A short answer ends in an exception instead of an undefined read. The code needs two
        // fields, and a rejected sale needs a third, which holds the rejection code.
        if (i >= campos.size()) throw plat::EListError("List index out of bounds (" + std::to_string(i) + ")");
        return campos[i];
    };
    const std::string& codigo = campo(1);
    // A return code ending in 99 selects the generic labels whatever the function: "08099" does,
    // "08000" does not. The length test comes first because size() - 2 would wrap round on a
    // shorter code.
    generico_ = codigo.size() >= 2 && codigo.compare(codigo.size() - 2, 2, "99") == 0;
    if (funcao == "EnviarDadosVenda" && codigo == "06010") {
        // For a third field "1460" the second line of the message reads "Rejeição: GTIN do item
        // (N) inválido"; the marker (N) is shown as it stands, since no item number is put in its
        // place.
        ExibeMensagem("Não foi possível emitir o cupom fiscal eletrônico!\r" + mensagemRejeicao(campo(2)), tmErro,
                      btOk);
        return false;
    }
    // Must precede the loop: adicionarCampo picks the labels from funcao_ and generico_. It also
    // serves callers that did not come through mostrarResposta.
    funcao_ = funcao;
    for (std::size_t i = 0; i < campos.size(); ++i) adicionarCampo(static_cast<int>(i) + 1, campos[i]);
    return true;
}

// The generic flag wins over the function name, so a status answer with a 99 code gets five labels
// and blanks after them. A function without a table, such as EnviarDadosVenda, gets an empty label
// at every position; its values are still shown.
std::string TFRespostaSAT::descricaoCampo(const std::string& funcao, bool generico, int posicao) {
    if (generico || funcao == "ConsultarSAT") return Rotulo(kGenericos, posicao);
    if (funcao == "ConsultarStatusOperacional") return Rotulo(kStatusOperacional, posicao);
    if (funcao == "TesteFimAFim") return Rotulo(kTesteFimAFim, posicao);
    return {};
}

// Looks for an exact match from top to bottom, so the table needs no sorting. A code outside it
// still yields a readable text: "9999" becomes "Rejeição: 9999".
std::string TFRespostaSAT::mensagemRejeicao(const std::string& codigo) {
    for (const auto& [cod, msg] : kRejeicoes)
        if (codigo == cod) return msg;
    return "Rejeição: " + codigo;
}

void TFRespostaSAT::adicionarCampo(int posicao, const std::string& valor) {
    criarLinha(posicao, descricaoCampo(funcao_, generico_, posicao), valor);
}

// Places a row by its position alone, so positions must start at 1 and have no gaps: position 3
// lies at 52 pixels from the top and makes the content 78 high. The same call appends the row to
// the log, which keeps the screen and the saved text in the same order.
void TFRespostaSAT::criarLinha(int posicao, const std::string& rotulo, const std::string& valor) {
    const std::string k = std::to_string(posicao);
    auto* linha = new QFrame(campos_);
    linha->setObjectName(ToQString("pnlLinha" + k));
    linha->setFrameShape(QFrame::NoFrame);
    linha->setGeometry(10, (posicao - 1) * 26, 495, 26);

    auto painel = [linha](const std::string& nome, int left, const std::string& texto, Qt::Alignment alinhamento) {
        auto* p = new QLabel(ToQString(texto), linha);
        p->setObjectName(ToQString(nome));
        // One pixel inside the 240 by 22 box drawn for the same column, so the text does not cover
        // the border's left and top edges.
        p->setGeometry(left, 3, 237, 19);
        p->setAlignment(alinhamento | Qt::AlignVCenter);
        p->setContentsMargins(5, 0, 5, 0);
        return p;
    };
    painel("pnlCampo" + k, 1, rotulo, Qt::AlignRight);
    painel("pnlValor" + k, 243, valor, Qt::AlignLeft);
    for (int left : {0, 242}) {
        auto* bevel = new QFrame(linha);
        bevel->setFrameShape(QFrame::Box);
        bevel->setGeometry(left, 2, 240, 22);
        // The boxes are created after the labels and would lie on top of them; lowering puts them
        // behind the text.
        bevel->lower();
    }
    // Grows the content to the bottom of this row; without it the row would lie outside the
    // scrollable height and stay out of reach.
    campos_->resize(505, posicao * 26);
    // Qt leaves a child hidden when it is added to a parent already on screen, so the row is shown
    // explicitly.
    linha->show();

    // A label already in the log keeps the log from repeating it (a plain substring test).
    if (rotulo.empty() || log_.find(rotulo) == std::string::npos) {
        // A field without a label is logged each time, as " : " and its value. The separator goes
        // before each line but the first, so the log neither begins nor ends with a line break.
        const std::string linhaLog = rotulo + " : " + valor;
        log_ = log_.empty() ? linhaLog : log_ + "\r\n" + linhaLog;
    }
}

// Saves one file per call, named by the second: at 14:07:09 on 5 March 2024 it is
// LOGSAT05032024140709.LOG. Every standard exception ends in a message here, because this runs
// from a button's slot and Qt does not support exceptions leaving one.
void TFRespostaSAT::salvarLog() {
    try {
        const std::string pasta = plat::IncludeTrailingPathDelimiter(plat::BesideExe("LOGSAT"));
        const std::string arquivo =
            pasta + "LOGSAT" + plat::FormatDateTime("ddmmyyyyhhnnss", plat::Now()) + ".LOG";
        if (!plat::DirectoryExists(pasta)) plat::ForceDirectories(pasta);
        // The folder is tested again instead of trusting the creation, so a folder that could not
        // be made leads to its own message and not to a failed write.
        if (plat::DirectoryExists(pasta)) {
            plat::AppendToFile(arquivo, "FUNCAO: " + funcao_ + "\r\nRESPOSTA: " + log_ + "\r\n");
            Aviso("Log " + arquivo + " salvo com sucesso!");
        } else {
            Aviso("Diretório de armazenamento de Logs não encontrado: \r\"" + pasta + "\"");
        }
    } catch (const std::exception& e) {
        Aviso(std::string("Não foi possível salvar o Log.\rMotivo: ") + e.what());
    }
}

void TFRespostaSAT::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance when the window is
    // restored; skipping them keeps one showing from being recorded more than once.
    if (!e->spontaneous()) FormShow();
}

// Records the title as it stands at that moment, so the title has to carry the function name
// before exec is called.
void TFRespostaSAT::FormShow() { RegistraUsoRotina(FromQString(windowTitle())); }

void TFRespostaSAT::keyPressEvent(QKeyEvent* e) {
    // Keys other than F3 and F4 keep the dialog's own handling, such as Escape closing it.
    if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TFRespostaSAT::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        // Only the two shortcuts are consumed here; any other key goes on to the control that has
        // the focus, so arrows and Tab still work.
        if (tecla == Qt::Key_F3 || tecla == Qt::Key_F4) return FormKeyDown(tecla);
    }
    return QDialog::eventFilter(watched, event);
}

// Both ways in, the filter and the dialog's own key event, end here. The keys press the buttons
// instead of calling the handlers, so a disabled button would also disable its key.
bool TFRespostaSAT::FormKeyDown(int key) {
    if (key == Qt::Key_F3) {
        BtSalvarLog->click();
        return true;
    }
    if (key == Qt::Key_F4) {
        BtOk->click();
        return true;
    }
    return false;
}

// Closing ends the exec loop in mostrarResposta, which then frees the screen.
void TFRespostaSAT::BtOkClick() { close(); }

void TFRespostaSAT::BtSalvarLogClick() { salvarLog(); }
