/*
 * Builds settlement receipts as lines of text and sends them to a TPrintFast printer or its
 * preview. Each receipt class derives from TBaseRecibo, whose helpers write the company block, the
 * amount and the signature block, while the class's own imprimir lays out the documents and
 * cheques. An imprimir starts with configura, which fixes the page width that the columns are
 * computed from, and ends with fimPagina, which closes the job. The functions at the end load one
 * settlement from the database and print it either as an individual receipt or as a single
 * authentication line.
 */
#include "backoffice/receivables/receipts/recibos.h"

#include "backoffice/receivables/utilreceber.h"

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "core/vlrextenso.h"
#include "parameters/pararecdao.h"
#include "platform/data/dataset.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-records/finance/preterc.h"
#include "records/filiais.h"
#include "search-print/printer/configuraimpressora.h"
#include "search-print/printer/printfast.h"

namespace {

std::string Dois(int n) { return StrZero(std::to_string(n), 2); }
using receberutil::Curta;
// Returns a signed int so that column arithmetic such as (w - Tam(nome)) / 2 does not wrap round
// to a huge unsigned number when the text is longer than the width.
int Tam(const std::string& s) { return static_cast<int>(s.size()); }

} // namespace

// Cuts by fixed 1-based positions, so it expects the 14 bare digits: 12345678000195 becomes
// 12.345.678/0001-95. A blank input gives an empty text, without the punctuation.
std::string FormataCGC(const std::string& cgc) {
    if (plat::Trim(cgc).empty()) return {};
    return plat::Copy(cgc, 1, 2) + "." + plat::Copy(cgc, 3, 3) + "." + plat::Copy(cgc, 6, 3) + "/" +
           plat::Copy(cgc, 9, 4) + "-" + plat::Copy(cgc, 13, 2);
}

// ---- TBaseRecibo ------------------------------------------------------------------------------

TBaseRecibo::TBaseRecibo(const TDadosRecibo& dados, plat::db::Connection& conexao)
    : dados_(dados), conexao_(conexao), impressora_(std::make_unique<TPrintFast>()),
      extenso_(std::make_unique<TVlrExtenso>("REAL", "REAIS", true)) {
    // These are starting values. The width is replaced by the one each receipt passes to
    // configura, and preview stays on unless the caller turns it off through impressora() before
    // imprimir.
    TPrintFast& p = *impressora_;
    p.SetPageHeader(false);
    p.PrinterName = pfEpson9pinos;
    p.PageWidth = 58;
    p.QtLines = 60;
    p.Windows.LineSpace = 20;
    p.Windows.Font.Name = "Courier New";
    p.SetPreview(true);
    p.carregaControles();
}

TBaseRecibo::~TBaseRecibo() = default;

std::string TBaseRecibo::retornaDia(TDateTime data) const {
    int a, m, d;
    plat::DecodeDate(data, a, m, d);
    return Dois(d);
}
std::string TBaseRecibo::retornaMes(TDateTime data) const {
    int a, m, d;
    plat::DecodeDate(data, a, m, d);
    return Dois(m);
}
std::string TBaseRecibo::retornaAno(TDateTime data) const {
    int a, m, d;
    plat::DecodeDate(data, a, m, d);
    return std::to_string(a);
}

// Splits off one line per call: cabeca receives the head and texto keeps the rest. With a width of
// 10, "RUA DAS FLORES" gives cabeca "RUA DAS" and texto "FLORES". An empty cabeca means that
// nothing was cut, either because the text fits or because it has no space to break at; in the
// second case texto is still wider than the page.
void TBaseRecibo::quebraLinha(std::string& texto, std::string& cabeca) const {
    cabeca.clear();
    const int w = impressora_->PageWidth;
    if (Tam(texto) <= w) return;
    // The search starts at index w, not w - 1, because a space just past the last column still
    // leaves a head of exactly w characters.
    const size_t branco = texto.rfind(' ', static_cast<size_t>(w));
    if (branco == std::string::npos) return;
    cabeca = texto.substr(0, branco);
    texto = texto.substr(branco + 1);
}

std::string TBaseRecibo::formataCnpj(const std::string& cnpj) const { return FormataCGC(cnpj); }

// Must run before anything is printed. False means the user has already been told that no printer
// is configured, so the receipts just return; other failures raise an exception.
bool TBaseRecibo::configura(const std::string& opcao, int largura) {
    impressora_->PageWidth = largura;
    plat::db::TSimpleDataSet relatorP(conexao_), rlPadrao(conexao_);
    if (!ConfiguraImpressora(*impressora_, opcao, relatorP, rlPadrao, "", 0)) {
        // With no printer configured the clerk was told so, and where to set one: no second box.
        if (impressora_->SemImpressoraConfigurada()) return false;
        throw plat::Exception("Não conseguiu acessar a impressora!");
    }
    // Set again because ConfiguraImpressora works on this same printer object. W() is read right
    // after this, and the receipt's columns only line up at the width it was designed for.
    impressora_->PageWidth = largura;
    return true;
}

int TBaseRecibo::W() const { return impressora_->PageWidth; }
std::string TBaseRecibo::moeda(double valor) const { return plat::FormatFloat(",0.00", valor); }
// The words come from dados_.valorPago, not from the text of the amount line, so both agree only
// while callers format that same field in linhaValor.
std::string TBaseRecibo::palavras() {
    extenso_->setValor(dados_.valorPago);
    return extenso_->Texto();
}

// Gives "city, dd de month de yyyy". With no branch, or a branch with a blank city, only the date
// part is printed, without a leading comma.
std::string TBaseRecibo::linhaData(TDateTime data) const {
    std::string t = retornaDia(data) + " de " + MesPorExtenso(retornaMes(data)) + " de " + retornaAno(data);
    if (dados_.filial && !plat::Trim(dados_.filial->Cidade).empty())
        t = plat::Trim(plat::Trim(dados_.filial->Cidade) + ", " + t);
    return t;
}

// Missing parameters count as "no". This one switch governs both the company block at the top and
// the user, time and notice lines at the bottom.
bool TBaseRecibo::adicionais() const { return dados_.pararec && dados_.pararec->Dados_adicionais_recibo_liq == "S"; }

// The last argument of imprime tells whether the line ends. A table row is therefore a run of em
// calls, which keep the line open, closed by one fim; a row left without its fim would share its
// line with whatever is printed next.
void TBaseRecibo::linha(const std::string& texto) { impressora_->imprime("", texto, 0, true); }
void TBaseRecibo::em(const std::string& texto, int coluna) { impressora_->imprime("", texto, coluna, false); }
void TBaseRecibo::fim(const std::string& texto, int coluna) { impressora_->imprime("", texto, coluna, true); }

// Prints nothing, not even blank lines, when the extra data is switched off or there is no branch;
// the blank lines around it belong to the callers.
void TBaseRecibo::blocoEmpresa() {
    if (!adicionais() || !dados_.filial) return;
    const TFiliais& f = *dados_.filial;
    linha(f.Nomeempresa);
    std::string end = f.Endereco + ", " + f.Numero + " - " + f.Bairro;
    if (!plat::Trim(f.Complemento).empty()) end += " - " + f.Complemento;
    linha(end);
    linha(f.Estado + " - " + f.Cidade + " - CEP: " + f.Cep);
    linha("Telefone: " + f.Telefone);
    linha("E-mail: " + f.Email);
}

void TBaseRecibo::blocoDeclaracao(const std::string& declaracao, const std::string& clienteLinha,
                                  const std::string& linhaValor, int s, int estrelas) {
    linha(declaracao);
    linha(clienteLinha);
    blocoValor(linhaValor, s, estrelas);
}

// Fills the rest of the words' line with asterisks up to s columns, then adds whole rows of them,
// so that nothing can be written in after the amount. Words of 40 characters with s = 58 get 18
// asterisks, followed by estrelas rows of 58.
void TBaseRecibo::blocoValor(const std::string& linhaValor, int s, int estrelas) {
    linha(linhaValor);
    const std::string p = palavras();
    linha(p + impressora_->ReplicaCaractere('*', s - Tam(p)));
    for (int i = 0; i < estrelas; ++i) linha(impressora_->ReplicaCaractere('*', s));
}

// The caller computes the name and CNPJ columns, normally to centre them under the signature rule
// of u characters. An empty nome or cnpj drops its line altogether, which is how callers suppress
// it. The brancos blank lines come before the optional user lines.
void TBaseRecibo::blocoFechamento(const std::string& porSerVerdade, const std::string& data, int u,
                                  const std::string& nome, int colNome, const std::string& cnpj, int colCnpj,
                                  int brancos) {
    linha();
    linha(porSerVerdade);
    linha();
    linha(data);
    // Leaves room for the signature above the rule.
    for (int i = 0; i < 4; ++i) linha();
    linha(impressora_->ReplicaCaractere('_', u));
    if (!nome.empty()) fim(nome, colNome);
    if (!cnpj.empty()) fim(cnpj, colCnpj);
    for (int i = 0; i < brancos; ++i) linha();
    if (adicionais()) {
        linha("USUARIO: " + NomeUsuarioLogado);
        // In this format "nn" stands for minutes, since "mm" is the month, as in the "ddmmyy" of
        // LinhaAutenticacao.
        linha("HORA: " + plat::FormatDateTime("hh:nn", plat::Now()));
        linha("NÃO É VÁLIDO COMO DOCUMENTO FISCAL");
    }
}

// A non-zero Formatorecibo advances eight lines instead of ejecting the page; zero or missing
// parameters eject it. In both cases finaliza comes last, because the spacing or eject has to be
// part of the job it closes.
void TBaseRecibo::fimPagina() {
    if (dados_.pararec && dados_.pararec->Formatorecibo != 0) {
        for (int i = 0; i < 8; ++i) linha();
    } else {
        impressora_->novaPagina();
    }
    impressora_->finaliza();
}

// ---- Individual ---------------------------------------------------------------------------------

TReciboLiquidacaoIndividual::TReciboLiquidacaoIndividual(const TDadosRecibo& dados, plat::db::Connection& conexao)
    : TBaseRecibo(dados, conexao) {}

// Serves two callers through daLiquidacao, which changes the number mask, the layout of the
// customer line, the rule for printing the CNPJ and the date above the signature. The rest of the
// layout is common to both.
void TReciboLiquidacaoIndividual::imprimir() {
    if (!configura("FLiqInd", 58)) return;
    const TDadosRecibo& d = dados_;
    const int w = W();
    const std::string mascara = "###,###,###,###0.00";
    auto valor = [&](double v) { return daLiquidacao ? plat::FormatFloat(mascara, v) : moeda(v); };

    std::string nome, cnpj;
    int colNome = 0, colCnpj = 0;
    if (d.filial && !plat::Trim(d.filial->Nomeempresa).empty()) {
        nome = plat::Trim(d.filial->Nomeempresa);
        // Centres the name: at width 58, a name of 20 characters starts at column 19.
        colNome = (w - Tam(nome)) / 2;
        cnpj = "CGC: " + formataCnpj(d.filial->Cgc);
        // The 23 is the length of "CGC: " (5) plus a formatted number (18), which gives column 17
        // at width 58.
        colCnpj = (w - 23) / 2;
        // On a receipt from the settlement the number appears only when the parameter is "S".
        // Clearing it here makes blocoFechamento skip the line.
        if (daLiquidacao && !(d.pararec && d.pararec->Imprimecpfcnpjduplicatarecibo == "S")) cnpj.clear();
    }

    fim("RECIBO DE PAGAMENTO", (w - 19) / 2);
    linha();
    blocoEmpresa();
    linha();
    // The settlement puts the customer's name at a fixed column 10 instead of joining it to the
    // code with a dash. Both branches end in blocoValor, directly here and through blocoDeclaracao
    // below.
    if (daLiquidacao) {
        linha("Declaramos ter recebido de: ");
        em(d.codCliente, 0);
        fim(d.nomeCliente, 10);
        blocoValor("a importancia de R$ " + valor(d.valorPago), 58, 2);
    } else {
        blocoDeclaracao("Declaramos ter recebido de: ", d.codCliente + "-" + d.nomeCliente,
                        "a importancia de R$ " + valor(d.valorPago), 58, 2);
    }
    linha();
    linha("Ref. a: ");
    linha();
    // Headings and values are written in separate passes, so each column number appears twice and
    // both must change together. The last heading has 12 characters from column 46 and so ends
    // exactly at 58, the page width.
    em("Documento", 3);
    em("Data Pagto.", 19);
    em("Data Venc.", 33);
    fim("Data Emissao", 46);
    em(plat::Trim(d.codDocto), 3);
    em(Curta(d.dtPagamento), 19);
    em(Curta(d.dtVencimento), 33);
    fim(Curta(d.dtEmissao), 46);
    linha();
    em("Vl.Docto", 3);
    em("Juros-Multa", 15);
    em("Desconto", 29);
    fim("Vl.Pago", 42);
    em(valor(d.valorDocto), 3);
    em(valor(d.jurosMulta), 15);
    em(valor(d.valorDesconto), 29);
    fim(valor(d.valorPago), 42);
    // "05" is the partial settlement: the partly paid document is the one that says so.
    if (d.tipoMov == "05") {
        linha();
        linha("Docto. Parcialmente Liquidado ");
    }
    // The signature is dated with the working date when the receipt comes from the settlement and
    // with the payment date otherwise. The "Data Pagto." column shows dtPagamento in both cases.
    blocoFechamento("Por ser verdade: ", linhaData(daLiquidacao ? dataTrabalho : d.dtPagamento), w, nome, colNome,
                    cnpj, colCnpj, 1);
    fimPagina();
}

// ---- Batch --------------------------------------------------------------------------------------

TReciboLiquidacaoEmLote::TReciboLiquidacaoEmLote(const TDadosReciboLote& dados, plat::db::Connection& conexao)
    : TBaseRecibo(dados, conexao), lote_(dados) {}

// The amount at the top is the batch's own valorPago. It is not summed from the documents listed
// below, so the caller must supply a total that matches them.
void TReciboLiquidacaoEmLote::imprimir() {
    if (!configura("FLiqLote", 58)) return;
    const TDadosReciboLote& d = lote_;
    const int w = W();
    std::string nome, cnpj;
    if (d.filial && !plat::Trim(d.filial->Nomeempresa).empty()) {
        nome = plat::Trim(d.filial->Nomeempresa);
        cnpj = "CGC: " + formataCnpj(d.filial->Cgc);
    }
    fim("RECIBO DE PAGAMENTO", (w - 19) / 2);
    linha();
    blocoEmpresa();
    linha();
    blocoDeclaracao("Declaramos ter recebido do cliente: ", d.codCliente + "-" + d.nomeCliente,
                    "a importancia de R$ " + moeda(d.valorPago), 58, 2);
    linha();
    linha("Ref. a: ");
    linha();
    em("Documento", 0);
    em("TP", 15);
    em("Emissao", 20);
    em("Vencimento", 32);
    fim("Valor", 44);
    for (const TDadosRecibo& doc : d.documentos) {
        em(plat::Trim(doc.codDocto), 0);
        em(doc.tipoDocto, 15);
        em(Curta(doc.dtEmissao), 20);
        em(Curta(doc.dtVencimento), 32);
        fim(moeda(doc.valorPago), 44);
    }
    linha();
    em("Data de Pagamento:", 0);
    fim(Curta(d.dtPagamento), 20);
    // Tests the movement type of the batch as a whole; the types of the individual documents are
    // not looked at.
    if (d.tipoMov == "05") {
        linha();
        linha("Docto. Parcialmente Liquidado ");
    }
    blocoFechamento("Por ser verdade: ", linhaData(d.dtPagamento), w, nome, (w - Tam(nome)) / 2, cnpj, (w - 23) / 2,
                    1);
    fimPagina();
}

// ---- By value -----------------------------------------------------------------------------------

TReciboLiquidacaoPorValor::TReciboLiquidacaoPorValor(const TDadosReciboValor& dados, plat::db::Connection& conexao)
    : TBaseRecibo(dados, conexao), valor_(dados) {}

// Uses a 90-column page for its seven-column table, but closes with a 40-column signature block on
// the left. That is why the name and CNPJ are centred on 40 and not on w.
void TReciboLiquidacaoPorValor::imprimir() {
    if (!configura("fLiqValo", 90)) return;
    const TDadosReciboValor& d = valor_;
    const int w = W();
    TPrintFast& p = impressora();
    std::string nome, cnpj;
    if (d.filial && !plat::Trim(d.filial->Nomeempresa).empty()) {
        nome = plat::Trim(d.filial->Nomeempresa);
        cnpj = plat::Trim("CGC: " + formataCnpj(d.filial->Cgc));
    }
    linha("RECIBO DE PAGAMENTO NUMERO: " + StrZero(d.codLiqValor, 12));
    linha();
    blocoEmpresa();
    linha();
    blocoDeclaracao("DECLARAMOS TER RECEBIDO DE: ", d.codCliente + "-" + d.nomeCliente,
                    "A IMPORTANCIA DE R$ " + moeda(d.valorPago), w, 1);
    linha();
    linha("REFERENTE AOS SEGUINTES DOCUMENTOS:");
    linha();
    linha("DOCUMENTO        EMISSÃO    VENCIMENTO   VLR. ORIG.   VLR. CORR.   VLR. PAGO    VLR.ABERTO");
    linha(p.ReplicaCaractere('-', w));
    const std::string m = "###,##0.00";
    // The columns follow the literal heading above: 17, 28, 41, 54 and 80 are where its titles
    // start, so a change to one needs the other. The document type at 0 and the code at 3 share
    // the "DOCUMENTO" title.
    for (const TDadosRecibo& doc : d.documentos) {
        em(doc.tipoDocto, 0);
        em(plat::Trim(doc.codDocto), 3);
        em(Curta(doc.dtEmissao), 17);
        em(Curta(doc.dtVencimento), 28);
        em(p.formataNumero(m, doc.valorDocto), 41);
        em(p.formataNumero(m, doc.valorCorrigido), 54);
        em(p.formataNumero(m, doc.valorPago), 66);
        fim(p.formataNumero(m, doc.valorAberto), 80);
    }
    // A null collection leaves the section out. One that exists but is empty still prints the
    // title, the headings and the rule, with no rows.
    if (d.cheques) {
        linha();
        linha("CHEQUES UTILIZADOS:");
        linha();
        linha("BANCO AGENCIA CONTA           NUM. CHEQUE DATA ENTR.        VALOR");
        linha(p.ReplicaCaractere('-', w));
        for (int i = 0; i < d.cheques->Count(); ++i) {
            const TPreterc& c = *d.cheques->GetItem(i);
            em(c.GetCodbanco(), 0);
            em(c.GetCodagen(), 6);
            em(c.GetConta(), 14);
            em(c.GetNumcheque(), 30);
            em(Curta(c.GetDt_entrada()), 42);
            fim(p.formataNumero("#,###,##0.00", c.GetVlrcheque()), 53);
        }
    }
    blocoFechamento("POR SER VERDADE: ", linhaData(d.dtPagamento), 40, nome, (40 - Tam(nome)) / 2, cnpj,
                    (40 - Tam(cnpj)) / 2, 2);
    fimPagina();
}

// ---- Integrated ---------------------------------------------------------------------------------

TReciboLiquidacaoIntegrada::TReciboLiquidacaoIntegrada(const TDadosReciboIntegrada& dados,
                                                       plat::db::Connection& conexao)
    : TBaseRecibo(dados, conexao), integrada_(dados) {}

// Fits a 50-column page by giving each document two lines: code, type, dates and original value on
// the first, interest and amount paid on the second. The two heading lines follow the same split.
void TReciboLiquidacaoIntegrada::imprimir() {
    if (!configura("FLiqInt", 50)) return;
    const TDadosReciboIntegrada& d = integrada_;
    const int w = W();
    TPrintFast& p = impressora();
    std::string nome, cnpj;
    if (d.filial && !plat::Trim(d.filial->Nomeempresa).empty()) {
        nome = plat::Trim(d.filial->Nomeempresa);
        cnpj = plat::Trim("CNPJ: " + formataCnpj(d.filial->Cgc));
    }
    fim("RECIBO DE PAGAMENTO", w / 4);
    linha();
    blocoEmpresa();
    linha();
    blocoDeclaracao("Declaramos ter recebido de: ", d.codCliente + "-" + d.nomeCliente,
                    "a importancia de R$ " + moeda(d.valorPago), w, 2);
    linha();
    linha("Ref. ao pagamento do(s) titulo(s):");
    linha();
    linha("Documento       Tp Emissão    Vencimento  Vlr Docto");
    linha("                        Vlr Juros          Vlr Pago");
    for (const TDadosRecibo& doc : d.documentos) {
        // The rule is drawn before each document and once more after the loop, so two documents
        // give three rules and an empty list gives one.
        linha(p.ReplicaCaractere('-', w));
        em(plat::Trim(doc.codDocto), 0);
        em(doc.tipoDocto, 16);
        em(Curta(doc.dtEmissao), 19);
        em(Curta(doc.dtVencimento), 30);
        fim(p.formataNumero("##,##0.00", doc.valorDocto), 41);
        em(p.formataNumero("##,###,##0.00", doc.jurosMulta), 20);
        fim(p.formataNumero("##,##0.00", doc.valorPago), 41);
    }
    linha(p.ReplicaCaractere('-', w));
    linha();
    linha("Data do pagamento: " + Curta(d.dtPagamento));
    if (d.cheques) {
        linha();
        linha("Recibo só terá validade após compensação do cheque");
        linha("Banco    Agência    Conta    Número          Valor");
        linha(p.ReplicaCaractere('-', w));
        for (int i = 0; i < d.cheques->Count(); ++i) {
            const TPreterc& c = *d.cheques->GetItem(i);
            em(c.GetCodbanco(), 0);
            em(c.GetCodagen(), 9);
            em(c.GetConta(), 20);
            em(c.GetNumcheque(), 29);
            fim(p.formataNumero("##,##0.00", c.GetVlrcheque()), 41);
        }
        linha();
        linha("CNPJ/CPF Sacado");
        // A second pass over the same cheques, since the 50 columns of the first table are already
        // taken up. The order is the same, so the first line here belongs to the first cheque
        // above, and so on.
        for (int i = 0; i < d.cheques->Count(); ++i) {
            const TPreterc& c = *d.cheques->GetItem(i);
            em(c.GetCgccpf(), 0);
            fim(c.GetSacado(), 20);
        }
    }
    // With "CNPJ: " in front, the formatted number takes 24 characters and starts at column 13 of
    // 50.
    blocoFechamento("Por ser verdade: ", linhaData(d.dtPagamento), w, nome, (w - Tam(nome)) / 2, cnpj,
                    (w - Tam(cnpj)) / 2, 1);
    fimPagina();
}

// ---- The settlement screen's printouts ----------------------------------------------------------

namespace {

// Owns the branch and parameter records that dados points to with raw pointers, so it must outlive
// any receipt built from dados. Moving the struct keeps those pointers valid, because the records
// themselves stay where they are on the heap.
struct TLiquidacaoLida {
    TDadosRecibo dados;
    std::unique_ptr<TFiliais> filial;
    std::unique_ptr<TPararec> pararec;
};

// Gathers what the individual receipt needs, always for the logged-in company. An unknown customer
// only leaves the name empty, while a missing document or movement raises an exception before
// anything is printed.
TLiquidacaoLida LeLiquidacao(plat::db::Connection& conexao, const std::string& codCliente, const std::string& tipoDocto,
                             const std::string& codDocto, const std::string& numOrd) {
    TLiquidacaoLida l;
    TDadosRecibo& d = l.dados;
    l.filial = TFiliaisDao(conexao).buscar(CodEmpresaLogada);
    l.pararec = TPararecDao(conexao).buscar();
    d.filial = l.filial.get();
    d.pararec = l.pararec.get();
    d.codCliente = codCliente;
    d.tipoDocto = tipoDocto;
    d.codDocto = codDocto;
    {
        plat::db::Query q(conexao);
        q.SetSQL("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = :C");
        q.ParamByName("C").AsString(codCliente);
        q.Open();
        if (!q.Eof()) d.nomeCliente = q.Fields(0).AsString();
    }
    {
        plat::db::Query q(conexao);
        q.SetSQL("SELECT VALORDOCTO, DT_EMISSAO, DT_VENCIMENTO, SITUACAO FROM DOCUREC WHERE CODEMPRESA = :E AND "
                 "CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
        q.ParamByName("E").AsString(CodEmpresaLogada);
        q.ParamByName("C").AsString(codCliente);
        q.ParamByName("T").AsString(tipoDocto);
        q.ParamByName("D").AsString(codDocto);
        q.Open();
        if (q.Eof()) throw plat::Exception("Documento não cadastrado.");
        d.valorDocto = q.FieldByName("VALORDOCTO").AsFloat();
        d.dtEmissao = q.FieldByName("DT_EMISSAO").AsDateTime();
        d.dtVencimento = q.FieldByName("DT_VENCIMENTO").AsDateTime();
        // A partly settled document prints its notice whatever the movement's type.
        if (plat::Trim(q.FieldByName("SITUACAO").AsString()) == "3") d.tipoMov = "05";
    }
    {
        plat::db::Query q(conexao);
        // The movement is found by company and NUMORD alone, without checking the customer or
        // document, so the caller must pass a numOrd that belongs to the document read above.
        q.SetSQL("SELECT VALORMOV, JUROSMULTA, VALORDESC, DT_MOVIMENTO FROM MOVIREC WHERE CODEMPRESA = :E AND "
                 "NUMORD = :N");
        q.ParamByName("E").AsString(CodEmpresaLogada);
        q.ParamByName("N").AsString(numOrd);
        q.Open();
        if (q.Eof()) throw plat::Exception("Movimento da liquidação não encontrado.");
        d.valorPago = q.FieldByName("VALORMOV").AsFloat();
        d.jurosMulta = q.FieldByName("JUROSMULTA").AsFloat();
        d.valorDesconto = q.FieldByName("VALORDESC").AsFloat();
        d.dtPagamento = q.FieldByName("DT_MOVIMENTO").AsDateTime();
    }
    return l;
}

// Falls back to today's date when the working date's text cannot be read as a date.
TDateTime DataTrabalhoRecibo() {
    TDateTime d;
    return plat::TryStrToDate(DataTrabalhoTexto, d) ? d : plat::Date();
}

} // namespace

// "C" returns before any query, "V" previews, and any other answer prints.
void ImprimeReciboLiquidacao(plat::db::Connection& conexao, const std::string& codCliente,
                             const std::string& tipoDocto, const std::string& codDocto, const std::string& numOrd,
                             const std::string& resposta) {
    if (resposta == "C") return;
    plat::ScopedWaitCursor espera;
    TLiquidacaoLida l = LeLiquidacao(conexao, codCliente, tipoDocto, codDocto, numOrd);
    TReciboLiquidacaoIndividual r(l.dados, conexao);
    r.daLiquidacao = true;
    r.dataTrabalho = DataTrabalhoRecibo();
    // Has to come before imprimir, since the constructor leaves preview switched on.
    r.impressora().SetPreview(resposta == "V");
    r.imprimir();
}

// The fields of 10, 6, 12 and 15 characters plus three spaces make 46, the page width that
// AutenticaLiquidacao sets; changing one field means changing that width. The date is packed, so 5
// March 2024 becomes 050324.
std::string LinhaAutenticacao(const std::string& usuario, TDateTime dtPagto, double valorPago,
                              const std::string& codDocto) {
    return CopiaDireita(usuario, 10) + " " + plat::FormatDateTime("ddmmyy", dtPagto) + " " +
           CopiaDireita(plat::FormatFloat("#,###,##0.00", valorPago), 12) + " " + CopiaDireita(codDocto, 15);
}

// Takes the same answers and reads the same data as ImprimeReciboLiquidacao, so a missing document
// or movement stops it in the same way, but it prints only the authentication line on its own
// printer object.
void AutenticaLiquidacao(plat::db::Connection& conexao, const std::string& codCliente, const std::string& tipoDocto,
                         const std::string& codDocto, const std::string& numOrd, const std::string& resposta) {
    if (resposta == "C") return;
    plat::ScopedWaitCursor espera;
    TLiquidacaoLida l = LeLiquidacao(conexao, codCliente, tipoDocto, codDocto, numOrd);
    TPrintFast p;
    p.SetPreview(resposta == "V");
    p.SetPageHeader(false);
    plat::db::TSimpleDataSet relatorP(conexao), rlPadrao(conexao);
    if (!ConfiguraImpressora(p, "LiqInd", relatorP, rlPadrao, "", 0)) {
        if (p.SemImpressoraConfigurada()) return;
        throw plat::Exception("Não conseguiu acessar a impressora!");
    }
    // The header and width are set after ConfiguraImpressora, which works on this same object, so
    // that these values are the ones in force when the line is printed.
    p.SetPageHeader(false);
    p.PageWidth = 46;
    p.imprime("", LinhaAutenticacao(NomeUsuarioLogado, l.dados.dtPagamento, l.dados.valorPago, codDocto), 0, true);
    // Ejects the page whatever Formatorecibo says, unlike fimPagina, and must come before finaliza
    // closes the job.
    p.novaPagina();
    p.finaliza();
}
