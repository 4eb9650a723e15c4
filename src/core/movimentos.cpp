/*
 * Writes cash (MOVIMEN) and bank (MOVIBAN) movements and their log rows, looks up receivable and
 * bank records, and offers the text and date helpers used around them. Cash entries pass a check
 * that the company has a balance in SALDOST, are inserted, and are logged in MOVLOG when PARACAD
 * asks for it. Bank entries go straight to their insert. The Localiza and Abre functions build
 * their WHERE clause with Filtro and leave the caller's query open on the result. User, company,
 * system and date come from program-wide globals.
 */
#include "core/movimentos.h"

#include <cctype>
#include <utility>
#include <vector>

#include "core/globais.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

namespace {

// The date text of the program wins; the system date is used only when that text cannot be read.
TDateTime DataAtualOuHoje() {
    TDateTime d;
    return plat::TryStrToDate(DataAtual, d) ? d : plat::Date();
}

bool UsaLog(plat::db::Connection& conexao) {
    try {
        plat::db::Query q(conexao);
        q.SetSQL("SELECT USARLOG FROM PARACAD");
        q.Open();
        return !q.Eof() && plat::Trim(q.Fields(0).AsString()) == "S";
    } catch (const plat::db::EDatabaseError&) {
        // A database error while reading the setting, such as a missing column, means no log, so
        // that the setting cannot stop a movement.
        return false;
    }
}

bool TemSaldo(plat::db::Connection& conexao, const std::string& codEmpresa) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT COUNT(*) FROM SALDOST WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    // COUNT(*) returns one row even when nothing matches, so no Eof test is needed.
    return q.Fields(0).AsInteger() > 0;
}

// Conditions made of bound equalities, the parameters set once the statement is.
struct Filtro {
    // Each placeholder in condicoes needs an entry of the same name in textos or datas; code that
    // fills the lists directly must keep them paired.
    std::vector<std::string> condicoes;
    std::vector<std::pair<std::string, std::string>> textos;
    std::vector<std::pair<std::string, TDateTime>> datas;
    void Texto(const std::string& coluna, const std::string& valor) {
        // An empty value means "do not filter by this column". When no condition is added the
        // statement has no WHERE and selects the whole table.
        if (valor.empty()) return;
        // The column name becomes part of the SQL and of the parameter name, so pass fixed names
        // only: "CODCLIENTE" gives "(CODCLIENTE = :PCODCLIENTE)". The value itself is bound.
        condicoes.push_back("(" + coluna + " = :P" + coluna + ")");
        textos.emplace_back("P" + coluna, valor);
    }
    void Data(const std::string& coluna, TDateTime valor) {
        // A date of 0 is the mark for "no date" throughout this code.
        if (valor.value == 0) return;
        condicoes.push_back("(" + coluna + " = :P" + coluna + ")");
        datas.emplace_back("P" + coluna, plat::DateOf(valor));
    }
    void Aplica(plat::db::Query& q, const std::string& base) {
        std::string sql = base;
        for (size_t i = 0; i < condicoes.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + condicoes[i];
        // The query belongs to the caller and may still be open from an earlier search.
        q.Close();
        q.SetSQL(sql);
        for (auto& [n, v] : textos) q.ParamByName(n).AsString(v);
        for (auto& [n, v] : datas) q.ParamByName(n).AsDate(v);
    }
};

} // namespace

std::string PalavraAcaoMovLog(const std::string& letra) {
    static const std::pair<const char*, const char*> palavras[] = {
        {"I", "Inclusão"}, {"E", "Exclusão"},  {"A", "Alteração"},     {"D", "Desativou"},
        {"L", "Liquidação"}, {"P", "Protesto"}, {"R", "Prorrogação"},  {"F", "Transferência"},
        {"S", "Estorno"},  {"C", "Liberacao"}, {"X", "Erro na Gravação"}};
    // The match is exact, so a lower-case or unknown letter gives an empty word.
    for (const auto& [l, p] : palavras)
        if (letra == l) return p;
    return {};
}

void GravaMovLogBDE(plat::db::Connection& conexao, const std::string& tabela, const std::string& chave,
                    const std::string& acao, const std::string& observacao) {
    plat::db::Query q(conexao);
    // DATA comes from the database server's clock while HORA is taken from this machine, so the
    // two can disagree.
    q.SetSQL("INSERT INTO MOVLOG (NOMETAB, CHAVE, ACAO, USUARIO, DATA, HORA, SISTEMA, OBSERVACAO) VALUES (:NOMETAB,"
             " :CHAVE, :ACAO, :USUARIO, CURRENT_TIMESTAMP, :HORA, :SISTEMA, :OBSERVACAO)");
    q.ParamByName("NOMETAB").AsString(plat::UpperCase(tabela));
    q.ParamByName("CHAVE").AsString(chave);
    // The table stores the word and not the letter: "I" is written as "Inclusão".
    q.ParamByName("ACAO").AsString(PalavraAcaoMovLog(acao));
    q.ParamByName("USUARIO").AsString(UsuarioAtual);
    q.ParamByName("HORA").AsString(plat::FormatDateTime("hh:nn:ss", plat::Now()));
    q.ParamByName("SISTEMA").AsString(SistemaAtual);
    q.ParamByName("OBSERVACAO").AsString(observacao);
    q.ExecSQL();
}

namespace {
// The insert shared by LancaMoviMen and GravaMoviMen, which make their checks first. Most
// parameters are strings, and dc comes before historico here but later in LancaMoviMen, so a
// swapped pair would still compile.
void InsereMoviMen(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime data,
                   const std::string& contaCx, const std::string& dc, const std::string& historico,
                   const std::string& numOrd, double valor, const std::string& numDocOrig, const std::string& lancAvulso,
                   const std::string& codTurno, const std::string& codEmpresaDespesa, const std::string& simulado,
                   const std::string& centroCusto) {
    plat::db::Query q(conexao);
    q.SetSQL("INSERT INTO MOVIMEN (CODEMPRESA, CONTACX, DC, DT_MOVIMENTO, HISTORICO, NUMORD, VALORMOV, NUMDOCORIG,"
             " LANCAVULSO, CODTURNO, CODEMPRESADESPESA, SIMULADO, CENTROCUSTO, USUARIO) VALUES (:CODEMPRESA, :CONTACX,"
             " :DC, :DT_MOVIMENTO, :HISTORICO, :NUMORD, :VALORMOV, :NUMDOCORIG, :LANCAVULSO, :CODTURNO,"
             " :CODEMPRESADESPESA, :SIMULADO, :CENTROCUSTO, :USUARIO)");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("CONTACX").AsString(contaCx);
    q.ParamByName("DC").AsString(dc);
    q.ParamByName("DT_MOVIMENTO").AsDate(plat::DateOf(data));
    q.ParamByName("HISTORICO").AsString(historico);
    q.ParamByName("NUMORD").AsString(numOrd);
    q.ParamByName("VALORMOV").AsFloat(valor);
    q.ParamByName("NUMDOCORIG").AsString(numDocOrig);
    q.ParamByName("LANCAVULSO").AsString(lancAvulso);
    q.ParamByName("CODTURNO").AsString(codTurno);
    // The expense company defaults to the company of the movement itself.
    q.ParamByName("CODEMPRESADESPESA").AsString(codEmpresaDespesa.empty() ? codEmpresa : codEmpresaDespesa);
    q.ParamByName("SIMULADO").AsString(simulado);
    q.ParamByName("CENTROCUSTO").AsString(centroCusto);
    q.ParamByName("USUARIO").AsString(UsuarioAtual);
    q.ExecSQL();
}
} // namespace

// Refuses with a warning and false, writing nothing, when the company has no SALDOST row. The date
// is used as given: unlike GravaMoviMen, a date of 0 is not replaced and the opening balance date
// is not compared. The shift is left blank.
bool LancaMoviMen(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime dtMovimento,
                  const std::string& contaCx, const std::string& historico, const std::string& numOrd,
                  const std::string& dc, const std::string& numDocOrig, const std::string& lancAvulso, double valor,
                  const std::string& codEmpresaDespesa, const std::string& simulado, const std::string& centroCusto) {
    if (!TemSaldo(conexao, codEmpresa)) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Saldo desta empresa não foi inicializado!\rEste movimento não será realizado!");
        return false;
    }
    InsereMoviMen(conexao, codEmpresa, dtMovimento, contaCx, dc, historico, numOrd, valor, numDocOrig, lancAvulso, "",
                  codEmpresaDespesa, simulado, centroCusto);
    // Logged after the insert, so a failed insert leaves no log row. The key is cut to 60
    // characters, and a long history text can push the user name out of it.
    if (UsaLog(conexao))
        GravaMovLogBDE(conexao, "MoviMen", (codEmpresa + numOrd + numDocOrig + historico + UsuarioAtual).substr(0, 60),
                       "I", "");
    return true;
}

// Has two ways to refuse: false after a warning when the company has no SALDOST row, and
// EDataAntesDoSaldo when the date is not after an opening balance. Callers have to handle both.
bool GravaMoviMen(plat::db::Connection& conexao, const std::string& codEmpresa, TDateTime dtMovimento,
                  const std::string& contaCx, double valor, const std::string& codTurno,
                  const std::string& codEmpresaDespesa, const std::string& simulado, const std::string& centroCusto,
                  const std::string& lancAvulso, const std::string& numDocOrig, const std::string& dc,
                  const std::string& numOrd, const std::string& historico) {
    const TDateTime data = dtMovimento.value == 0 ? DataAtualOuHoje() : plat::DateOf(dtMovimento);
    if (!TemSaldo(conexao, codEmpresa)) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Saldo desta empresa não foi inicializado!\rO movimento de caixa não será realizado!");
        return false;
    }
    {
        plat::db::Query s(conexao);
        s.SetSQL("SELECT DATASALDO FROM SALDOST WHERE CODEMPRESA = :CODEMPRESA AND SALDOINICIAL = 'S'");
        // The opening balance is looked up for the current company when one is set, and only
        // otherwise for the company of the movement.
        s.ParamByName("CODEMPRESA").AsString(EmpresaAtual.empty() ? codEmpresa : EmpresaAtual);
        s.Open();
        bool antes = false;
        std::string dataSaldo;
        for (; !s.Eof(); s.Next()) {
            if (s.Fields(0).IsNull()) continue;
            dataSaldo = plat::DateToStr(s.Fields(0).AsDateTime());
            // One opening date strictly before the movement is enough. With an opening on 10/01, a
            // movement of 10/01 is refused and one of 11/01 is accepted.
            antes = antes || plat::DateOf(s.Fields(0).AsDateTime()).value < data.value;
        }
        // Also raised when no opening row with a date exists; the date in the message is then
        // empty.
        if (!antes)
            throw EDataAntesDoSaldo("A data do lançamento do caixa deve ser maior que a data de inicio do saldo da filial (" +
                                    dataSaldo + ").");
    }
    InsereMoviMen(conexao, codEmpresa, data, contaCx, dc, historico, numOrd, valor, numDocOrig, lancAvulso, codTurno,
                  codEmpresaDespesa, simulado, centroCusto);
    if (UsaLog(conexao))
        GravaMovLogBDE(conexao, "MoviMen", (codEmpresa + numOrd + numDocOrig + historico + UsuarioAtual).substr(0, 60),
                       "I", "");
    return true;
}

namespace {
// The insert behind LancaMoviBan and GravaMoviBan. They differ in two things only: how a CTCONTAB
// that is not a number is treated, and which company is recorded as the origin.
void InsereMoviBan(plat::db::Connection& conexao, const TMoviBan& m, bool ctContabZero, const std::string& origem) {
    plat::db::Query q(conexao);
    q.SetSQL("INSERT INTO MOVIBAN (CODEMPRESA, CODBANCO, CODAGEN, CONTA, DATAMOV, NUMORD, TIPOLANC, NUMDOC, DC,"
             " VALORMOV, CONCILIADO, LANCAVULSO, CODMOEDA, CC, NUMBORD, NUMORD2, NUMDOCORIG, CTCONTAB, HISTORICO,"
             " DATAHORA, CENTROCUSTO, CODEMPRESAORIGEM, ROTINADEORIGEM) VALUES (:CODEMPRESA, :CODBANCO, :CODAGEN,"
             " :CONTA, :DATAMOV, :NUMORD, :TIPOLANC, :NUMDOC, :DC, :VALORMOV, :CONCILIADO, :LANCAVULSO, :CODMOEDA,"
             " :CC, :NUMBORD, :NUMORD2, :NUMDOCORIG, :CTCONTAB, :HISTORICO, :DATAHORA, :CENTROCUSTO,"
             " :CODEMPRESAORIGEM, :ROTINADEORIGEM)");
    q.ParamByName("CODEMPRESA").AsString(m.CodEmpresa);
    q.ParamByName("CODBANCO").AsString(m.CodBanco);
    q.ParamByName("CODAGEN").AsString(m.CodAgen);
    q.ParamByName("CONTA").AsString(m.Conta);
    // A movement without a date takes the program's date; one with a date loses its time of day.
    q.ParamByName("DATAMOV").AsDate(m.DataMov.value == 0 ? DataAtualOuHoje() : plat::DateOf(m.DataMov));
    q.ParamByName("NUMORD").AsString(m.NumOrd);
    q.ParamByName("TIPOLANC").AsString(m.TipoLanc);
    q.ParamByName("NUMDOC").AsString(m.NumDoc);
    q.ParamByName("DC").AsString(m.DC);
    q.ParamByName("VALORMOV").AsFloat(m.ValorMov);
    q.ParamByName("CONCILIADO").AsString(m.Conciliado);
    q.ParamByName("LANCAVULSO").AsString(m.LancAvulso);
    q.ParamByName("CODMOEDA").AsString(m.CodMoeda);
    q.ParamByName("CC").AsString(m.CC);
    q.ParamByName("NUMBORD").AsString(m.NumBord);
    q.ParamByName("NUMORD2").AsString(m.NumOrd2);
    q.ParamByName("NUMDOCORIG").AsString(m.NumDocOrig);
    int conta = 0;
    const std::string ct = plat::Trim(m.CtContab);
    const bool numero = !ct.empty() && plat::TryStrToInt(ct, conta);
    // "123" is stored as 123 in both modes. With ctContabZero a blank becomes 0 and "1A" raises
    // before anything is inserted; without it both are stored as null.
    if (numero) q.ParamByName("CTCONTAB").AsInteger(conta);
    else if (ctContabZero && ct.empty()) q.ParamByName("CTCONTAB").AsInteger(0);
    else if (ctContabZero) throw plat::EConvertError("'" + ct + "' is not a valid integer value");
    else q.ParamByName("CTCONTAB").Clear();
    q.ParamByName("HISTORICO").AsString(m.Historico);
    // Null, because a date of 0 would otherwise be stored as a real moment.
    if (m.DataHora.value == 0) q.ParamByName("DATAHORA").Clear();
    else q.ParamByName("DATAHORA").AsDateTime(m.DataHora);
    q.ParamByName("CENTROCUSTO").AsString(m.CentroCusto);
    q.ParamByName("CODEMPRESAORIGEM").AsString(origem);
    q.ParamByName("ROTINADEORIGEM").AsString(m.RotinaDeOrigem);
    q.ExecSQL();
}
} // namespace

// The strict form: a CTCONTAB with text that is not a number raises, and the origin company is the
// one given in m.
void LancaMoviBan(plat::db::Connection& conexao, const TMoviBan& m) {
    InsereMoviBan(conexao, m, true, m.CodEmpresaOrigem);
}

// The lenient form: an unreadable CTCONTAB becomes null, and the origin is the current company, or
// the movement's own when none is set. CodEmpresaOrigem of m is not used.
void GravaMoviBan(plat::db::Connection& conexao, const TMoviBan& m) {
    InsereMoviBan(conexao, m, false, EmpresaAtual.empty() ? m.CodEmpresa : EmpresaAtual);
}

// True when at least one row matches; q then stands on the first, ready to be read. Empty
// arguments do not narrow the search, so pass enough of them to identify one document.
bool LocalizaDocuRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                     const std::string& tipoDocto, const std::string& codDocto, const std::string& nossoNumero,
                     TDateTime dtEmissao, const std::string& numDocOrig) {
    Filtro f;
    f.Texto("CODEMPRESA", codEmpresa);
    f.Texto("CODCLIENTE", codCliente);
    f.Texto("TIPODOCTO", tipoDocto);
    f.Texto("CODDOCTO", codDocto);
    f.Texto("NOSSONUMERO", nossoNumero);
    f.Data("DT_EMISSAO", dtEmissao);
    f.Texto("NUMDOCORIG", numDocOrig);
    f.Aplica(q, "SELECT * FROM DOCUREC");
    q.Open();
    return !q.Eof();
}

// Works as LocalizaDocuRec does, over the movements of a document.
bool LocalizaMoviRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                     const std::string& tipoDocto, const std::string& codDocto, const std::string& tipoMov,
                     TDateTime dtMovimento, const std::string& numOrd) {
    Filtro f;
    f.Texto("CODEMPRESA", codEmpresa);
    f.Texto("CODCLIENTE", codCliente);
    f.Texto("TIPODOCTO", tipoDocto);
    f.Texto("CODDOCTO", codDocto);
    f.Texto("TIPOMOV", tipoMov);
    f.Data("DT_MOVIMENTO", dtMovimento);
    f.Texto("NUMORD", numOrd);
    f.Aplica(q, "SELECT * FROM MOVIREC");
    q.Open();
    return !q.Eof();
}

bool LocalizaMoviBan(plat::db::Query& q, const std::string& codEmpresa, const std::string& codBanco,
                     const std::string& numDoc, const std::string& tipoLanc, const std::string& numOrd,
                     TDateTime dataMov, const std::string& conta, const std::string& codAgen) {
    try {
        Filtro f;
        // Bank, agency and account are set directly instead of through Texto, so they are part of
        // the condition even when empty. The remaining arguments stay optional.
        f.condicoes = {"(CODBANCO = :PCODBANCO)", "(CODAGEN = :PCODAGEN)", "(CONTA = :PCONTA)"};
        f.textos = {{"PCODBANCO", codBanco}, {"PCODAGEN", codAgen}, {"PCONTA", conta}};
        f.Texto("CODEMPRESA", codEmpresa);
        f.Data("DATAMOV", dataMov);
        f.Texto("NUMORD", numOrd);
        f.Texto("TIPOLANC", tipoLanc);
        f.Texto("NUMDOC", numDoc);
        f.Aplica(q, "SELECT * FROM MOVIBAN");
        q.Open();
        return !q.Eof();
    } catch (const std::exception&) {
        // An error reads as "not found", so a caller cannot tell the two apart by the result.
        return false;
    }
}

// Opens the matching documents for the caller to walk through; an empty result shows only as Eof
// on q.
void AbreDocuRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                 const std::string& nossoNumero, TDateTime dtEmissao, const std::string& codDocto,
                 const std::string& tipoDocto) {
    Filtro f;
    f.Texto("CODEMPRESA", codEmpresa);
    f.Texto("CODCLIENTE", codCliente);
    f.Texto("TIPODOCTO", tipoDocto);
    const std::string doc = plat::Trim(codDocto);
    if (!doc.empty()) {
        // For type "FT" a part of the number is enough: "12" also finds "0123". Other types need
        // the whole number.
        if (tipoDocto == "FT") {
            f.condicoes.push_back("(CODDOCTO LIKE :PCODDOCTO)");
            f.textos.emplace_back("PCODDOCTO", "%" + doc + "%");
        } else {
            f.Texto("CODDOCTO", doc);
        }
    }
    f.Texto("NOSSONUMERO", nossoNumero);
    if (dtEmissao.value != 0) {
        // The parameter name differs from the column, which is harmless as long as the entry in
        // datas uses the same name.
        f.condicoes.push_back("(DT_EMISSAO = :PDT_MOVIMENTO)");
        f.datas.emplace_back("PDT_MOVIMENTO", plat::DateOf(dtEmissao));
    }
    f.Aplica(q, "SELECT * FROM DOCUREC");
    q.Open();
}

// Takes the same filters as LocalizaMoviRec but in another order, with numOrd ahead of the date
// and the document type last. Since nearly all are strings, check the order when replacing one
// call with the other.
void AbreMoviRec(plat::db::Query& q, const std::string& codEmpresa, const std::string& codCliente,
                 const std::string& numOrd, TDateTime dtMovimento, const std::string& tipoMov,
                 const std::string& codDocto, const std::string& tipoDocto) {
    Filtro f;
    f.Texto("CODEMPRESA", codEmpresa);
    f.Texto("CODCLIENTE", codCliente);
    f.Texto("TIPODOCTO", tipoDocto);
    f.Texto("CODDOCTO", codDocto);
    f.Texto("TIPOMOV", tipoMov);
    f.Data("DT_MOVIMENTO", dtMovimento);
    f.Texto("NUMORD", numOrd);
    f.Aplica(q, "Select * From MoviRec");
    q.Open();
}

// Keeps the right end and pads on the left: at width 3, "12345" gives "345" and "7" gives two
// blanks and "7". Widths count bytes.
std::string CopiaDireita(const std::string& texto, int largura) {
    if (largura <= 0) return {};
    std::string t = texto.size() > static_cast<size_t>(largura) ? texto.substr(texto.size() - largura) : texto;
    return std::string(largura - t.size(), ' ') + t;
}

// Keeps the left end of the trimmed text and pads on the right: "abcdef" at width 4 gives "abcd",
// and "ab" gives "ab" and two blanks.
std::string CompletaEspacos(const std::string& texto, int largura) {
    if (largura <= 0) return {};
    std::string t = plat::Trim(texto).substr(0, largura);
    return t + std::string(largura - t.size(), ' ');
}

std::string CentralizaTexto(const std::string& texto, int largura) {
    if (largura <= 0) return {};
    const int sobra = largura - static_cast<int>(texto.size());
    // An odd remainder puts the extra blank on the right: "abc" at width 6 gets one blank before
    // and two after. Text wider than the field is cut at its right end by the substr below.
    std::string t = sobra > 0 ? std::string(sobra / 2, ' ') + texto + std::string(sobra - sobra / 2, ' ') : texto;
    return t.substr(0, largura);
}

// Turns "R$ 1.234,56" into "1234,56"; a minus sign is dropped as well, so the sign has to be kept
// elsewhere.
std::string SomenteNumerosVirgula(const std::string& texto) {
    std::string r;
    for (char c : plat::Trim(texto))
        if (std::isdigit(static_cast<unsigned char>(c)) || c == ',') r += c;
    return r;
}

// Lowers the whole text first, then raises the first letter after each blank: "CONTAS A PAGAR"
// becomes "Contas A Pagar". Other separators, such as a hyphen, do not start a new word.
std::string CapitalizaPalavras(const std::string& texto) {
    std::string t = plat::AnsiLowerCase(plat::Trim(texto));
    bool inicio = true;
    for (char& c : t) {
        if (c == ' ') inicio = true;
        else if (inicio) {
            c = plat::AnsiUpperCase(std::string(1, c))[0];
            inicio = false;
        }
    }
    return t;
}

double ConverteValor(const std::string& texto) {
    if (texto.empty()) return 0;
    // Thousand separators go first, as they are not part of the number: with "." as separator,
    // "1.234,56" reaches StrToFloat as "1234,56".
    return plat::StrToFloat(plat::ReplaceAll(texto, std::string(1, plat::DefaultFormatSettings().thousandSeparator), ""));
}

// Rewrites a database message for the user. "Clientes: Field 'CIDADE' not found" names the table
// before the colon and the field between " FIELD " and " NOT ", giving "Clientes" and "CIDADE"
// once the quotes are removed. Without a colon the whole message stands as the table, and without
// " FIELD " the field stays empty.
std::string MensagemCampoInexistente(const std::string& mensagem) {
    const std::string maiusculo = plat::UpperCase(mensagem);
    const size_t doisPontos = mensagem.find(':');
    const std::string tabela = doisPontos == std::string::npos ? mensagem : mensagem.substr(0, doisPontos);
    std::string campo;
    const size_t inicio = maiusculo.find(" FIELD ");
    if (inicio != std::string::npos) {
        // The 7 is the length of " FIELD ", so the search and the cut begin at the field name.
        // Positions found in the upper-case copy are applied to the original to keep its letters.
        const size_t fim = maiusculo.find(" NOT ", inicio + 7);
        campo = mensagem.substr(inicio + 7, fim == std::string::npos ? std::string::npos : fim - inicio - 7);
    }
    return plat::ReplaceAll("Atenção a Tabela " + tabela + " está sem o seguinte campo -> " + campo, "'", "");
}

std::string DataAmericana(const std::string& data) {
    if (data.size() < 10) return data;
    // Swaps day and month and keeps the rest: "25/12/2024" becomes "12/25/2024", and a time after
    // the year is carried along. Text under 10 characters is returned as it came.
    return data.substr(3, 2) + "/" + data.substr(0, 2) + data.substr(5);
}

std::string NomeDoMes(int mes) {
    static const char* nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                  "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // A month outside 1 to 12 gives an empty name instead of reading past the table.
    return mes >= 1 && mes <= 12 ? nomes[mes - 1] : std::string();
}

// Text that is not a number becomes month 0 and so an empty name; "03" gives "Março".
std::string MesPorExtenso(const std::string& mes) { return NomeDoMes(plat::StrToIntDef(plat::Trim(mes), 0)); }
