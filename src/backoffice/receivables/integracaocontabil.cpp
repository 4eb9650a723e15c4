/*
 * Turns a settlement into accounting entries, driven by the configuration of its operation type.
 * FGerarContabil is the entry point: it loads the header and lines from INTCONTABILC and
 * INTCONTABILI, then GeraLinhas evaluates each line's formulas, resolves its debit and credit
 * accounts and writes either a pair of LANCCTB rows or one CONTABILIZACAOFUTURA row. Formulas and
 * account aliases read their values from the named rows, and the inserted rows take document data
 * from Movimento, so the caller fills those and CodCliente beforehand. TChamadaContabil carries
 * what differs between a screen settlement and a bank return file. The lines of one operation are
 * stored together or undone together.
 */
#include "backoffice/receivables/integracaocontabil.h"

#include <algorithm>

#include "core/conexao.h"
#include "core/formula.h"
#include "core/funcoes.h"
#include "core/rotinasreceber.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// A session that throws gives an empty user name, so the entry is written with a blank USUARIO
// instead of the posting being stopped.
std::string UsuarioLogado() {
    try {
        return TSessao::get().getUsuarioLogado().Usuario;
    } catch (const std::exception&) {
        return {};
    }
}

// Falls back to an empty text when the session throws; FGerarContabil asks for it when its caller
// names no company.
std::string FilialLogada() {
    try {
        return TSessao::get().getFilialLogada().Codempresa;
    } catch (const std::exception&) {
        return {};
    }
}

void Executa(plat::db::Connection& conexao, const std::string& sql) {
    plat::db::Query q(conexao);
    q.SetSQL(sql);
    q.ExecSQL();
}

// Reduces a field to the few kinds FCarregaVar tells apart: null stays null, both integer widths
// become 64-bit, doubles stay numeric, and the rest, dates included, becomes text.
plat::Variant ValorDoCampo(plat::db::Field& f) {
    if (f.IsNull()) return plat::Variant();
    plat::Variant v = f.AsVariant();
    switch (v.Type()) {
    case plat::VarType::Double:
        return f.AsFloat();
    case plat::VarType::Integer:
    case plat::VarType::Int64:
        return f.AsInt64();
    default:
        return f.AsString();
    }
}

// Amounts as the platform reads typed numbers: the thousands separator dropped.
double ValorContabil(const std::string& texto) {
    // "1.234,56" reaches StrToFloat as "1234,56", and blank text counts as 0. The dot may stand
    // for thousands alone: "12.5" would be read as 125.
    const std::string t = plat::Trim(texto);
    if (t.empty()) return 0;
    return plat::StrToFloat(plat::ReplaceAll(t, ".", ""));
}

} // namespace

// ---------------------------------------------------------------- named rows

void TLinhasNomeadas::Define(const std::string& nome, std::vector<std::pair<std::string, plat::Variant>> campos) {
    // Names are upper-cased here and in each look-up, which makes them case-insensitive. An
    // existing row of the same name is emptied first, so no field of its previous content
    // survives; if a field name repeats, the last value wins.
    auto& linha = linhas_[plat::UpperCase(nome)];
    linha.clear();
    for (auto& [campo, valor] : campos) linha[plat::UpperCase(campo)] = std::move(valor);
}

// Copies the row the query stands on, so the query must be open and not at its end. The values are
// detached from it and outlive the query.
void TLinhasNomeadas::DefineDaConsulta(const std::string& nome, plat::db::Query& consulta) {
    std::vector<std::pair<std::string, plat::Variant>> campos;
    for (int i = 0; i < consulta.FieldCount(); ++i)
        campos.emplace_back(consulta.Fields(i).Name(), ValorDoCampo(consulta.Fields(i)));
    Define(nome, std::move(campos));
}

void TLinhasNomeadas::Remove(const std::string& nome) { linhas_.erase(plat::UpperCase(nome)); }

bool TLinhasNomeadas::Tem(const std::string& nome) const { return linhas_.count(plat::UpperCase(nome)) > 0; }

// Returns nullptr for an unknown row or field. The pointer leads into the stored row itself and
// stops being valid once that row is defined again or removed.
const plat::Variant* TLinhasNomeadas::Campo(const std::string& nome, const std::string& campo) const {
    auto l = linhas_.find(plat::UpperCase(nome));
    if (l == linhas_.end()) return nullptr;
    auto c = l->second.find(plat::UpperCase(campo));
    return c == l->second.end() ? nullptr : &c->second;
}

// ---------------------------------------------------------------- the two callers

TChamadaContabil TChamadaContabil::Liquidacao(TDateTime dtEmissao) {
    // Settlement screen: the accounting period is tested against the document's issue date, and a
    // formula that fails shows a warning and makes the posting return false.
    TChamadaContabil c;
    c.DataPeriodo = dtEmissao;
    c.MensagemPeriodo = "Data de emissão fora do período de lançamentos.\r"
                        "Não será realizada a integração contábil dessa liquidação.";
    c.FormulaLevanta = false;
    // The parenthesis is left open on purpose: FExtrai_IntContabilI appends the error text and
    // closes it.
    c.MensagemFormula = "Não irá realizar integração contábil para este documento.\r"
                        "Motivo: Não conseguiu calcular o valor do lançamento contábil (";
    c.MensagemConta = "Não irá gerar lançamentos na contabilidade, porque a conta contábil de crédito ou a de "
                      "débito não foi encontrada.";
    c.CaixaConta = plat::MsgKind::Warning;
    return c;
}

// Bank return file: the period is tested against the working date, histories get a prefix, and a
// failing formula raises an exception that carries the message instead of showing it, leaving the
// handling to the code that processes the file.
TChamadaContabil TChamadaContabil::RetornoBancario(TDateTime dataTrabalho) {
    TChamadaContabil c;
    c.DataPeriodo = dataTrabalho;
    c.MensagemPeriodo = "Data de Emissão fora do período de lançamentos.\r"
                        "Não será realizada a integração contábil dessa liquidação.";
    c.PrefixoHistorico = "ARQ. RETORNO: ";
    c.FormulaLevanta = true;
    c.MensagemFormula = "Não irá realizar integração contábil para este documento.\r"
                        "Motivo: não conseguiu calcular o valor do lançamento contábil (";
    c.MensagemConta = "Não irá gerar lançamentos na contabilidade porque a conta contábil de \r"
                      "crédito ou de débito não foi encontrada.";
    c.CaixaConta = plat::MsgKind::Information;
    return c;
}

// ---------------------------------------------------------------- engine

TIntegracaoContabil::TIntegracaoContabil(plat::db::Connection& conexao, TChamadaContabil chamada)
    : PesquisaConta(PesquisaContaPrograma()), conexao_(conexao), chamada_(std::move(chamada)) {}
TIntegracaoContabil::~TIntegracaoContabil() = default;

// One account search for the whole program, created on first use and handed out by reference so
// that it can be assigned. The constructor initialises each engine's PesquisaConta from it; left
// empty, it makes a missing account count as not supplied.
TIntegracaoContabil::TPesquisaConta& TIntegracaoContabil::PesquisaContaPrograma() {
    static TPesquisaConta pesquisa;
    return pesquisa;
}

// Loads the header and lines of one operation into tpContabPosterior_ and itens_. Both are cleared
// first, so an operation without configuration leaves no lines of the previous one behind. True
// needs the header and at least one line.
bool TIntegracaoContabil::FLocalizaIntContabil(const std::string& codEmpresa, const std::string& codOper) {
    tpContabPosterior_.clear();
    itens_.clear();
    {
        plat::db::Query c(conexao_);
        c.SetSQL("SELECT CODEMPRESA, CODOPER, FORM, TPCONTABPOSTERIOR FROM INTCONTABILC"
                 " WHERE CODEMPRESA = :PCODEMPRESA AND CODOPER = :PCODOPER");
        c.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        c.ParamByName("PCODOPER").AsString(codOper);
        c.Open();
        if (!c.Eof()) tpContabPosterior_ = plat::Trim(c.FieldByName("TPCONTABPOSTERIOR").AsString());
        else return false;
    }
    plat::db::Query i(conexao_);
    i.SetSQL("SELECT * FROM INTCONTABILI WHERE CODEMPRESA = :PCODEMPRESA AND CODOPER = :PCODOPER");
    i.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    i.ParamByName("PCODOPER").AsString(codOper);
    // Goes through FindField, so a column the table does not have reads as empty text instead of
    // raising an error.
    auto texto = [&](const char* campo) {
        plat::db::Field* f = i.FindField(campo);
        return f ? f->AsString() : std::string();
    };
    for (i.Open(); !i.Eof(); i.Next()) {
        TLinhaIntContabil l;
        l.CodEmpresa = texto("CODEMPRESA");
        l.CodOper = texto("CODOPER");
        l.Form = texto("FORM");
        l.Debito = plat::Trim(texto("DEBITO"));
        l.Credito = plat::Trim(texto("CREDITO"));
        l.TipoIntegracao = texto("TIPOINTEGRACAO");
        l.CodigoHis = texto("CODIGOHIS");
        l.Formula = texto("FORMULA");
        l.CodEmpresaIntCtb = texto("CODEMPRESAINTCTB");
        // The history formulas sit in numbered columns, FORMULAHISTPD1, FORMULAHISTPD2 and so on.
        // The loop ends at the first number with no column, so a gap in the numbering would hide
        // the later ones.
        for (int n = 1;; ++n) {
            plat::db::Field* f = i.FindField("FORMULAHISTPD" + std::to_string(n));
            if (!f) break;
            l.FormulasHistorico.push_back(f->AsString());
        }
        itens_.push_back(std::move(l));
    }
    return !itens_.empty();
}

bool TIntegracaoContabil::FVerifica_PeriodoLancCtb(const std::string& codEmpresa, TDateTime data) {
    return VerificaPeriodoLancamentoDbx(conexao_, codEmpresa, data, chamada_.MensagemPeriodo);
}

int TIntegracaoContabil::FCalcula_NumeroLanc_Empresa() {
    plat::db::Query q(conexao_);
    return ProximoNumeroLancCtb(q);
}

bool TIntegracaoContabil::FLocalizaCompCliente(const std::string& codEmpresa, const std::string& codCliente) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT CONTAREDU FROM COMPCLIENTE WHERE CODEMPRESA = :PCODEMPRESA AND CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    if (q.Eof()) {
        // Drops the row of an earlier line or customer; otherwise an alias pointing to COMPCLIENTE
        // would resolve to the wrong customer's account.
        linhas_.Remove("COMPCLIENTE");
        return false;
    }
    linhas_.DefineDaConsulta("COMPCLIENTE", q);
    return true;
}

// Resolver that CalculaFormula calls for each identifier. "tab_CompCliente.ContaRedu" becomes
// "COMPCLIENTE.CONTAREDU" and is split at the first dot into row and field. No dot, an empty field
// or an unknown name gives nullopt, a null value gives empty text, and an identifier used with
// parameters raises an exception.
std::optional<plat::Variant> TIntegracaoContabil::FCarregaVar(const std::string& nome, bool comParametros) {
    if (comParametros) throw plat::Exception(MensagemIdentificadorSemParametros(nome));
    const std::string limpo = plat::ReplaceAll(plat::UpperCase(nome), "TAB_", "");
    const size_t ponto = limpo.find('.');
    if (ponto == std::string::npos) return std::nullopt;
    const std::string tabela = limpo.substr(0, ponto);
    const std::string campo = plat::Trim(limpo.substr(ponto + 1));
    if (campo.empty()) return std::nullopt;
    const plat::Variant* v = linhas_.Campo(tabela, campo);
    if (!v) return std::nullopt;
    switch (v->Type()) {
    case plat::VarType::Double:
    case plat::VarType::Integer:
    case plat::VarType::Int64:
        return *v;
    case plat::VarType::Null:
        return plat::Variant(std::string());
    default:
        return plat::Variant(v->AsString());
    }
}

// Fills the markers of a history text by position: the first marker takes the first formula, and
// so on. A marker runs from '*' to the next space or punctuation, which stays in the text: "REC
// *DOC, CLI *NOME" yields "*DOC" and "*NOME". Markers beyond the number of formulas remain as
// typed, and surplus formulas are not evaluated.
std::string TIntegracaoContabil::PreencheHistorico(const std::string& texto, const std::vector<std::string>& formulas) {
    std::vector<std::string> marcadores;
    std::string atual;
    bool aberto = false;
    for (char c : texto) {
        if (c == '*') {
            // A second '*' before any delimiter restarts the marker and discards what had been
            // collected.
            atual = "*";
            aberto = true;
            continue;
        }
        if (!aberto) continue;
        atual += c;
        if (c == ' ' || c == '.' || c == '!' || c == '?' || c == ',' || c == ';') {
            marcadores.push_back(atual.substr(0, atual.size() - 1));
            aberto = false;
        }
    }
    // A marker that ends the text has no delimiter to close it, so it is added here.
    if (aberto) marcadores.push_back(plat::Trim(atual));
    std::string resultado = texto;
    auto resolvedor = [this](const std::string& n, bool p) { return FCarregaVar(n, p); };
    for (size_t i = 0; i < marcadores.size() && i < formulas.size(); ++i) {
        std::string valor;
        CalculaFormula(formulas[i], valor, resolvedor);
        resultado = SubstituiTexto(resultado, marcadores[i], plat::Trim(valor));
    }
    return resultado;
}

// Resolves a configured code to a reduced account through INTCONTACTI. Types CR and AC hold the
// account in the row itself; AT names a table and field whose value is the account. Each failure
// returns 0 with achou false; a bad configuration also shows a warning, while a code that is not
// found stays silent.
int TIntegracaoContabil::ContaAlias(const std::string& codigo, bool porFilial, const std::string& codEmpresa,
                                    bool& achou) {
    achou = false;
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT * FROM INTCONTACTI WHERE CODCONTA = :PCODCONTA AND (CODEMPRESA LIKE :PCODEMPRESA"
             " OR TIPOCODCONTA = 'AT')");
    q.ParamByName("PCODCONTA").AsString(codigo);
    // When accounts are not kept per branch, "%" matches any company. A null CODEMPRESA never
    // matches LIKE, so such a row is found through the AT condition alone.
    q.ParamByName("PCODEMPRESA").AsString(porFilial ? codEmpresa : std::string("%"));
    q.Open();
    if (q.Eof()) return 0;
    if (porFilial && plat::Trim(q.FieldByName("CODEMPRESA").AsString()) != plat::Trim(codEmpresa)) return 0;
    const std::string tipo = plat::UpperCase(plat::Trim(q.FieldByName("TIPOCODCONTA").AsString()));
    auto contaRedu = [&] {
        plat::db::Field& f = q.FieldByName("CONTAREDU");
        return f.IsNull() ? 0 : plat::StrToIntDef(plat::Trim(f.AsString()), 0);
    };
    if (tipo == "CR" || tipo == "AC") {
        const int conta = contaRedu();
        if (conta <= 0) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              tipo == "CR"
                                  ? "O registro corrente na tabela \"IntContaCtI\" foi configurado para representar uma "
                                    "conta reduzida, porém ele não possui uma conta reduzida válida!"
                                  : "O registro corrente na tabela \"IntContaCtI\" foi configurado para representar um "
                                    "apelido de conta, porém ele não possui uma conta reduzida válida!");
            return 0;
        }
        achou = true;
        return conta;
    }
    if (tipo == "AT") {
        // Reads from the named rows, not the database, so the row must have been defined before.
        // With TABELA "COMPCLIENTE" and CAMPO "CONTAREDU", for instance, it takes the customer's
        // account that FLocalizaCompCliente loaded for this line's company.
        const plat::Variant* v = linhas_.Campo(plat::Trim(q.FieldByName("TABELA").AsString()),
                                               plat::Trim(q.FieldByName("CAMPO").AsString()));
        if (!v) {
            plat::ShowMessage(plat::MsgKind::Warning,
                              "O registro corrente na tabela \"IntContaCtI\" foi configurado para representar um "
                              "apelido de tabela, porém não foi possível encontrar a tabela ou o campo indicado pelo "
                              "mesmo!");
            return 0;
        }
        const int conta = v->IsNull() ? 0 : plat::StrToIntDef(plat::Trim(v->AsString()), 0);
        achou = conta > 0;
        return achou ? conta : 0;
    }
    plat::ShowMessage(plat::MsgKind::Warning,
                      "O campo \"TipoCodConta\" do registro corrente na tabela \"IntContaCtI\" não está configurado "
                      "corretamente (AC, AT ou CR)!");
    return 0;
}

// Both codes are resolved before anything is asked, so the user is prompted just for the side that
// is missing, debit first. Without `pergunta` one missing side is enough for false, and the side
// that was found keeps its value.
bool TIntegracaoContabil::LocalizaContasIntContabilDbx(const TLinhaIntContabil& linha, int& contaDeb,
                                                       int& contaCred, bool pergunta, bool porFilial,
                                                       const std::string& codEmpresa) {
    bool achouCred = false, achouDeb = false;
    contaCred = ContaAlias(linha.Credito, porFilial, codEmpresa, achouCred);
    contaDeb = ContaAlias(linha.Debito, porFilial, codEmpresa, achouDeb);
    if (achouCred && achouDeb) return true;
    if (!pergunta) return false;
    auto pede = [&](const std::string& pergunta, const std::string& natureza, int& conta) {
        plat::ShowMessage(plat::MsgKind::Information, pergunta);
        // An empty search function, a cancelled search or an account of 0 or less all count as no
        // answer.
        return PesquisaConta && PesquisaConta(natureza, conta) && conta > 0;
    };
    if (!achouDeb && !pede("Favor informar a conta contábil de débito para este lançamento.", "D", contaDeb))
        return false;
    if (!achouCred && !pede("Favor informar a conta contábil de crédito para este lançamento.", "C", contaCred))
        return false;
    return true;
}

// Works out everything one line needs: the amount from its formula, the history text with its
// markers filled, and the two accounts. False means the whole posting must stop. A history formula
// that fails is not caught here and leaves as an exception.
bool TIntegracaoContabil::FExtrai_IntContabilI(const TLinhaIntContabil& linha, const std::string& codEmpresa,
                                               int& contaCred, std::string& historico, double& valor,
                                               std::string& codigoHis, int& contaDeb) {
    auto resolvedor = [this](const std::string& n, bool p) { return FCarregaVar(n, p); };
    try {
        std::string texto;
        CalculaFormula(linha.Formula, texto, resolvedor);
        valor = ValorContabil(texto);
    } catch (const std::exception& e) {
        const std::string mensagem = chamada_.MensagemFormula + e.what() + ")." + "\r" +
                                     "Favor verificar a validade dessa fórmula no cadastro de tipo de operações.";
        if (chamada_.FormulaLevanta) throw plat::Exception(mensagem);
        plat::ShowMessage(plat::MsgKind::Warning, mensagem);
        return false;
    }

    // Blank formulas are skipped, so the markers pair with the filled ones in order: with columns
    // 1 and 3 filled, the second marker takes the formula of column 3.
    std::vector<std::string> formulas;
    for (const std::string& f : linha.FormulasHistorico)
        if (!plat::Trim(f).empty()) formulas.push_back(plat::ReplaceAll(f, "TAB_", ""));

    // The padded code serves both the HISTCTB search and the CODIGOHIS column of the entry, so the
    // two agree. A code with no HISTCTB row leaves the history empty.
    codigoHis = StrZero(linha.CodigoHis, 5);
    historico.clear();
    {
        plat::db::Query h(conexao_);
        h.SetSQL("SELECT DESCRICAO FROM HISTCTB WHERE CODIGOHIS = :CODIGOHIS");
        h.ParamByName("CODIGOHIS").AsString(codigoHis);
        h.Open();
        if (!h.Eof()) historico = h.Fields(0).AsString();
    }
    if (!historico.empty()) historico = PreencheHistorico(historico, formulas);

    bool porFilial = false;
    {
        plat::db::Query p(conexao_);
        p.SetSQL("SELECT CONTASPORFILIAL FROM PARACTB");
        p.Open();
        porFilial = !p.Eof() && plat::Trim(p.Fields(0).AsString()) == "S";
    }
    // Type "1" posts to the ledger at once, so both accounts are needed and the user may be asked
    // for them. For other types nothing is asked and a missing account does not stop the line: its
    // number stays 0.
    const bool imediato = tpContabPosterior_ == "1";
    contaDeb = 0;
    contaCred = 0;
    if (!LocalizaContasIntContabilDbx(linha, contaDeb, contaCred, imediato, porFilial, codEmpresa)) {
        if (imediato) {
            plat::ShowMessage(chamada_.CaixaConta, chamada_.MensagemConta);
            return false;
        }
    }
    return true;
}

// Writes one side of an entry. The credit and debit calls share numeroLanc and differ in sequence,
// nature and account.
void TIntegracaoContabil::PGrava_LancCtb(const std::string& codEmpresa, int sequencia, const std::string& historico,
                                         const std::string& dataHora, const std::string& codigoHis, double valor,
                                         const std::string& natureza, int contaRedu, int numeroLanc) {
    std::string contaAnal;
    {
        plat::db::Query c(conexao_);
        c.SetSQL("SELECT CONTAANAL FROM CONTACT WHERE CONTAREDU = :CONTAREDU");
        c.ParamByName("CONTAREDU").AsInteger(contaRedu);
        c.Open();
        // The analytic account is cut to 20 characters, and stays empty when the reduced account
        // has no CONTACT row.
        if (!c.Eof()) contaAnal = c.Fields(0).AsString().substr(0, 20);
    }
    plat::db::Query q(conexao_);
    q.SetSQL("INSERT INTO LANCCTB (CODEMPRESA, NUMEROLANC, SEQUENCIA, CONTAREDU, CONTAANAL, TIPOLANC, CODDOCTO, DT_LANC,"
             " NATUREZA, VALORLANC, CODIGOHIS, USUARIO, DATAHORA, NUMORD, HISTORICO) VALUES (:CODEMPRESA, :NUMEROLANC,"
             " :SEQUENCIA, :CONTAREDU, :CONTAANAL, 'D', :CODDOCTO, :DT_LANC, :NATUREZA, :VALORLANC, :CODIGOHIS,"
             " :USUARIO, :DATAHORA, :NUMORD, :HISTORICO)");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMEROLANC").AsInteger(numeroLanc);
    q.ParamByName("SEQUENCIA").AsInteger(sequencia);
    q.ParamByName("CONTAREDU").AsInteger(contaRedu);
    q.ParamByName("CONTAANAL").AsString(contaAnal);
    q.ParamByName("CODDOCTO").AsString(Movimento.CodDocto);
    // A zero date means the movement has none and is stored as null, not as the platform's day
    // zero.
    if (Movimento.Dt_Movimento.value == 0) q.ParamByName("DT_LANC").Clear();
    else q.ParamByName("DT_LANC").AsDate(Movimento.Dt_Movimento);
    q.ParamByName("NATUREZA").AsString(natureza);
    q.ParamByName("VALORLANC").AsFloat(valor);
    q.ParamByName("CODIGOHIS").AsString(codigoHis);
    q.ParamByName("USUARIO").AsString(UsuarioLogado());
    q.ParamByName("DATAHORA").AsString(dataHora);
    q.ParamByName("NUMORD").AsString(Movimento.NumOrd);
    q.ParamByName("HISTORICO").AsString(chamada_.PrefixoHistorico + historico);
    q.ExecSQL();
}

// Records one posting for later, with both accounts in a single row instead of a credit and debit
// pair.
void TIntegracaoContabil::PGrava_ContFut(const std::string& codEmpresa, int contaDeb, const std::string& historico,
                                         double valor, int contaCred) {
    const std::string sep = "$%$";
    plat::db::Query q(conexao_);
    q.SetSQL("INSERT INTO CONTABILIZACAOFUTURA (CODEMPRESA, ORIGEMLANCAMENTO, CHAVE, CONTAREDUDEB, CONTAREDUCRED,"
             " HISTORICO, DATALANCAMENTO, VALORLANCAMENTO, USUARIO, NUMORD, SITUACAO) VALUES (:CODEMPRESA, '09',"
             " :CHAVE, :CONTAREDUDEB, :CONTAREDUCRED, :HISTORICO, :DATALANCAMENTO, :VALORLANCAMENTO, :USUARIO,"
             " :NUMORD, '')");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    // The key identifies the source movement, each part followed by the separator, the last one
    // included: "01$%$DP$%$123$%$" and so on. It uses the movement's company, which can differ
    // from the company in CODEMPRESA when the line posts to another one.
    q.ParamByName("CHAVE").AsString(Movimento.CodEmpresa + sep + Movimento.TipoDocto + sep + Movimento.CodDocto + sep +
                                    Movimento.CodCliente + sep + Movimento.TipoMov + sep + Movimento.NumOrd + sep);
    q.ParamByName("CONTAREDUDEB").AsInteger(contaDeb);
    q.ParamByName("CONTAREDUCRED").AsInteger(contaCred);
    q.ParamByName("HISTORICO").AsString(chamada_.PrefixoHistorico + historico);
    if (Movimento.Dt_Movimento.value == 0) q.ParamByName("DATALANCAMENTO").Clear();
    else q.ParamByName("DATALANCAMENTO").AsDate(Movimento.Dt_Movimento);
    q.ParamByName("VALORLANCAMENTO").AsFloat(valor);
    q.ParamByName("USUARIO").AsString(UsuarioLogado());
    q.ParamByName("NUMORD").AsString(Movimento.NumOrd);
    q.ExecSQL();
}

// Processes the loaded lines in order. A false return or an exception can come after earlier lines
// were already written, so it must run inside the protection FGerarContabil sets up.
bool TIntegracaoContabil::GeraLinhas(const std::string& codEmpresaLogada) {
    for (const TLinhaIntContabil& linha : itens_) {
        // A line may name its own accounting company; otherwise the operation's company is used.
        // Either is limited to two characters. Period, customer account and aliases are then
        // resolved for this company, which is why they are looked up again on each line.
        const std::string empresa =
            (plat::Trim(linha.CodEmpresaIntCtb).empty() ? codEmpresaLogada : linha.CodEmpresaIntCtb).substr(0, 2);
        if (!FVerifica_PeriodoLancCtb(empresa, chamada_.DataPeriodo)) return false;
        const int numeroLanc = FCalcula_NumeroLanc_Empresa();
        // Must come before the extraction, whose formulas and aliases may read COMPCLIENTE. A
        // customer without that row is accepted here; it matters only if something refers to it.
        FLocalizaCompCliente(empresa, CodCliente);
        int contaCred = 0, contaDeb = 0;
        double valor = 0;
        std::string historico, codigoHis;
        if (!FExtrai_IntContabilI(linha, empresa, contaCred, historico, valor, codigoHis, contaDeb)) return false;
        // A zero amount skips just this line and the next ones are still posted.
        if (valor == 0) continue;
        const std::string data = plat::FormatDateTime("dd/mm/yyyy", TSessao::get().getDataMovimento());
        // Twelve characters, ddmmyy and hhnnss: movement date 05/03/2024 at 14:07:09 gives
        // "050324140709". The date is the session's movement date while the time comes from the
        // clock.
        const std::string dataHora =
            (data.substr(0, 2) + data.substr(3, 2) + data.substr(8, 2) + plat::FormatDateTime("hhnnss", plat::Now()))
                .substr(0, 12);
        // Any other type passes all the checks above but writes nothing.
        if (tpContabPosterior_ == "1") {
            PGrava_LancCtb(empresa, 0, historico, dataHora, codigoHis, valor, "C", contaCred, numeroLanc);
            PGrava_LancCtb(empresa, 1, historico, dataHora, codigoHis, valor, "D", contaDeb, numeroLanc);
        } else if (tpContabPosterior_ == "2") {
            PGrava_ContFut(empresa, contaDeb, historico, valor, contaCred);
        }
    }
    return true;
}

// Posts the accounting of one operation for the movement already set up. An operation with no
// configured lines returns true, since there is nothing to post; false means the posting was
// refused and its lines undone.
bool TIntegracaoContabil::FGerarContabil(const std::string& codEmpresa, const std::string& codOper) {
    const std::string empresa = codEmpresa.empty() ? FilialLogada() : codEmpresa;
    FLocalizaIntContabil(empresa, codOper);
    if (itens_.empty()) return true;
    // All lines or none: behind a savepoint of the caller's transaction, else in one of our own.
    const bool doChamador = conexao_.InTransaction();
    if (doChamador) Executa(conexao_, "SAVEPOINT INTCONTABIL");
    else TConexao::get().iniciaTransacao(1, &conexao_);
    // Errors while undoing are swallowed so that they do not replace the exception being rethrown
    // or the false result.
    auto desfaz = [&] {
        try {
            if (doChamador) Executa(conexao_, "ROLLBACK TO SAVEPOINT INTCONTABIL");
            else TConexao::get().cancelaTransacao(1, &conexao_);
        } catch (const std::exception&) {
        }
    };
    bool ok = false;
    try {
        ok = GeraLinhas(empresa);
    } catch (...) {
        desfaz();
        throw;
    }
    if (!ok) {
        desfaz();
        return false;
    }
    // Releasing the savepoint commits nothing: the rows become permanent when the caller commits
    // its own transaction.
    if (doChamador) Executa(conexao_, "RELEASE SAVEPOINT INTCONTABIL");
    else TConexao::get().confirmaTransacao(1, &conexao_);
    return true;
}
