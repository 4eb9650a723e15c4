/*
 * Splits documents over pairs of cost centre and cash account, in memory first and then in the
 * database. carrega copies the list into docs_ and trabalho_ and ends by selecting the first
 * document. verifica judges a candidate line, and grava puts it into trabalho_, sorts and
 * reselects, so that linhas_ and the two totals follow. confere then compares the totals document
 * by document. The result leaves by two separate roads: reconstroi hands a new list back, and
 * armazena brings the table into line with trabalho_.
 */
#include "backoffice/receivables/rateio/rateiocentrocusto.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "core/funcoes.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

double R2(double v) { return ArredondaValor(2, v); }

// Compares the four key fields only. Origin and sequence stay out, so a caller that needs the
// current sequence tests it as well, as linhasDe does.
bool MesmoDocumento(const TRateioCentroCusto::Linha& l, const TRateioCentroCusto::Documento& d) {
    return l.CodEmpresa == d.CodEmpresa && l.Documento == d.Numero && l.TipoDocto == d.TipoDocto &&
           l.CodAgente == d.CodAgente;
}

} // namespace

// The number is the position in the array: 2 gives "R". Anything outside 1 to 4 gives an empty
// string instead of reading past the array.
std::string TRateioCentroCusto::LetraOrigem(int origem) {
    static const char* letras[] = {"", "P", "R", "D", "C"};
    return origem >= 1 && origem <= 4 ? letras[origem] : std::string();
}

// The inverse of LetraOrigem, found by trying 1 to 4, so the letters live in one array. An unknown
// or empty letter gives 0.
int TRateioCentroCusto::NumeroOrigem(const std::string& letra) {
    for (int i = 1; i <= 4; ++i)
        if (LetraOrigem(i) == letra) return i;
    return 0;
}

// GEN_ID advances the generator at once, and a rollback does not give the value back. RDB$DATABASE
// has a single row, so one value is drawn; it marks the lines this object creates.
TRateioCentroCusto::TRateioCentroCusto(plat::db::Connection& conexao) : conexao_(conexao) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT GEN_ID(G_ENCELIQ, 1) AS SEQUENCIA FROM RDB$DATABASE");
    q.Open();
    sequencia_ = q.Fields(0).AsString();
}

void TRateioCentroCusto::carrega(const TListaDocsRateio& lista, bool somenteValor) {
    somenteValor_ = somenteValor;
    trabalho_.clear();
    docs_.clear();
    linhas_.clear();
    liquidado_ = false;
    selecionado_ = -1;
    if (lista.Vazia()) return;
    const TDadosDocRateio& primeiro = lista.Documentos().front();
    origem_ = primeiro.Tipo;
    for (const TDadosDocRateio& d : lista.Documentos()) {
        // Only documents with the same key as the first one bring their accounts into trabalho_.
        // The others are still added to docs_ further down, but start without lines.
        if (d.CodEmpresa != primeiro.CodEmpresa || d.CodDocto != primeiro.CodDocto ||
            d.TipoDocto != primeiro.TipoDocto || d.CodCliente != primeiro.CodCliente)
            continue;
        for (const TContaRateio& c : d.Contas)
            trabalho_.push_back({d.CodEmpresa, d.CodDocto, d.TipoDocto, d.CodCliente, LetraOrigem(origem_),
                                 c.CentroCusto, c.ContaCx, c.Valor, sequencia_});
    }
    ordena();

    centros_.clear();
    contas_.clear();
    {
        plat::db::Query q(conexao_);
        // Each underscore stands for one character, so seven-character codes ending in 000 are
        // left out: 0012000 is skipped and 0012001 is kept. verificaCentro searches this list, so
        // it refuses the skipped codes too.
        q.SetSQL("SELECT CENTROCUSTO, DESCRICAO FROM CENTROCUSTO WHERE CENTROCUSTO NOT LIKE '____000' "
                 "ORDER BY DESCRICAO");
        for (q.Open(); !q.Eof(); q.Next())
            centros_.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    }
    {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT CONTACX, DESCRICAO FROM PCONTAS WHERE CONTACX LIKE '_______' AND DC = :DC "
                 "ORDER BY DESCRICAO");
        // Origins 2 and 4 offer the accounts marked "C", the others those marked "D". This relies
        // on origem_ having been taken from the first document above.
        q.ParamByName("DC").AsString(origem_ == 2 || origem_ == 4 ? "C" : "D");
        for (q.Open(); !q.Eof(); q.Next())
            contas_.emplace_back(plat::Trim(q.Fields(0).AsString()), q.Fields(1).AsString());
    }

    for (const TDadosDocRateio& d : lista.Documentos()) {
        Documento doc{d.CodEmpresa, d.CodDocto, d.TipoDocto, d.CodCliente, LetraOrigem(d.Tipo), d.Vencimento,
                      d.ValorPago, d.Juros};
        const std::string situacao = plat::Trim(d.Situacao);
        // One document in another situation is enough to set liquidado_ for the whole list. Its
        // amounts are then read from the movement instead of the list.
        if (!situacao.empty() && situacao != "Aberto") {
            liquidado_ = true;
            const bool receber = d.Tipo == 2;
            plat::db::Query q(conexao_);
            // Only fixed table and column names are joined into the text, chosen by receber; the
            // key values go in as parameters.
            q.SetSQL(std::string("SELECT VALORMOV, JUROSMULTA FROM ") + (receber ? "MOVIREC" : "MOVIPAG") +
                     " WHERE CODEMPRESA = :E AND " + (receber ? "CODCLIENTE" : "CODFORNEC") +
                     " = :A AND TIPODOCTO = :T AND CODDOCTO = :D AND TIPOMOV = :M");
            q.ParamByName("E").AsString(d.CodEmpresa);
            q.ParamByName("A").AsString(d.CodCliente);
            q.ParamByName("T").AsString(d.TipoDocto);
            q.ParamByName("D").AsString(d.CodDocto);
            q.ParamByName("M").AsString(receber ? "04" : "4");
            q.Open();
            // The movement's value includes interest, so it is taken out here and kept apart: 110
            // with 10 of interest becomes 100 and 10, and seleciona can add them again. Without a
            // movement both are 0.
            doc.Valor = q.Eof() ? 0 : q.Fields(0).AsFloat() - q.Fields(1).AsFloat();
            doc.Juros = q.Eof() ? 0 : q.Fields(1).AsFloat();
        }
        docs_.push_back(std::move(doc));
    }
    pendente_ = false;
    // Row 0 exists here, because an empty list returned near the top.
    seleciona(0);
}

// Brings the lines of one document together. The sort is stable, so lines with equal keys keep the
// order in which they were added. Positions in trabalho_ may change, which makes linhas_ stale
// until seleciona runs again.
void TRateioCentroCusto::ordena() {
    std::stable_sort(trabalho_.begin(), trabalho_.end(), [](const Linha& a, const Linha& b) {
        return std::tie(a.CodEmpresa, a.Documento, a.TipoDocto, a.CodAgente, a.Sequencia) <
               std::tie(b.CodEmpresa, b.Documento, b.TipoDocto, b.CodAgente, b.Sequencia);
    });
}

// Collects positions in trabalho_, not copies, in ascending order. An index outside docs_ leaves r
// empty.
void TRateioCentroCusto::linhasDe(int indice, std::vector<int>& r) const {
    r.clear();
    if (indice < 0 || indice >= static_cast<int>(docs_.size())) return;
    for (int i = 0; i < static_cast<int>(trabalho_.size()); ++i)
        if (MesmoDocumento(trabalho_[i], docs_[indice]) && trabalho_[i].Sequencia == sequencia_) r.push_back(i);
}

// Recomputes linhas_ and both totals from scratch, so it must follow each change to trabalho_. An
// index outside docs_ is still remembered, with no lines and zero totals.
void TRateioCentroCusto::seleciona(int indice) {
    selecionado_ = indice;
    linhasDe(indice, linhas_);
    vlrParcela_ = 0;
    vlrRateio_ = 0;
    if (indice < 0 || indice >= static_cast<int>(docs_.size())) return;
    // With value 100 and interest 10 the target is 110, or 100 when somenteValor_ is set.
    vlrParcela_ = docs_[indice].Valor + (somenteValor_ ? 0 : docs_[indice].Juros);
    for (int i : linhas_) vlrRateio_ += trabalho_[i].Valor;
}

// Rewrites the caller's code before searching, so "12" becomes "0000012" even when the answer is
// an error.
std::string TRateioCentroCusto::verificaCentro(std::string& centroCusto) const {
    centroCusto = StrZero(plat::Trim(centroCusto), 7);
    for (const auto& c : centros_)
        if (c.first == centroCusto) return {};
    return "Centro de custo inválido.";
}

// Compares digits only, so punctuation in the code makes no difference. A code without digits is
// refused.
std::string TRateioCentroCusto::verificaConta(const std::string& contaCx) const {
    const std::string digitos = plat::OnlyDigits(contaCx);
    for (const auto& c : contas_)
        if (plat::OnlyDigits(c.first) == digitos && !digitos.empty()) return {};
    return "Conta caixa inválida.";
}

// The centre check comes first because it completes centroCusto, and the search for duplicates
// below compares that completed form. With verificaC false the code must already arrive in seven
// digits.
std::string TRateioCentroCusto::verifica(char operacao, std::string& centroCusto, const std::string& contaCx,
                                         double valor, int atual, bool verificaC, bool verificaK) const {
    if (verificaC) {
        if (std::string m = verificaCentro(centroCusto); !m.empty()) return m;
    }
    if (verificaK) {
        if (std::string m = verificaConta(contaCx); !m.empty()) return m;
    }
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(valor > 0)) return "Valor deve ser maior que zero.";
    const std::string digitos = plat::OnlyDigits(contaCx);
    for (int i : linhas_) {
        // A line being altered must not count as its own duplicate. Here, as in grava, atual is a
        // position in trabalho_, that is, a value held in linhas_.
        if (operacao != 'I' && i == atual) continue;
        if (trabalho_[i].CentroCusto == centroCusto && plat::OnlyDigits(trabalho_[i].ContaCx) == digitos)
            return "Já foi feito um lançamento para este centro de custo e conta caixa.";
    }
    return {};
}

// Changes memory only and repeats none of the checks, so verifica has to run first. Key and origin
// come from the selected document, and an alteration replaces the whole line.
void TRateioCentroCusto::grava(char operacao, const std::string& centroCusto, const std::string& contaCx,
                               double valor, int atual) {
    if (selecionado_ < 0) return;
    const Documento& d = docs_[selecionado_];
    Linha l{d.CodEmpresa, d.Numero, d.TipoDocto, d.CodAgente, d.Origem, centroCusto, plat::OnlyDigits(contaCx),
            valor, sequencia_};
    if (operacao == 'I') {
        trabalho_.push_back(std::move(l));
    } else if (atual >= 0 && atual < static_cast<int>(trabalho_.size())) {
        if (operacao == 'A') trabalho_[atual] = std::move(l);
        else if (operacao == 'E') trabalho_.erase(trabalho_.begin() + atual);
    }
    pendente_ = true;
    // Sorting moves positions, so the selection is rebuilt straight after it; the other way round
    // linhas_ would point at the wrong lines.
    ordena();
    seleciona(selecionado_);
}

// Walks the documents through seleciona, so it moves the selection: to the document that fails, or
// to the last one when the loop finishes.
std::string TRateioCentroCusto::confere() {
    if (vlrRateio_ == 0) return "O Rateio não foi informado.";
    for (int i = 0; i < static_cast<int>(docs_.size()); ++i) {
        seleciona(i);
        // A document without lines is passed over. Both sides are rounded because sums of doubles
        // carry tiny errors: 33.33 + 33.33 + 33.34 has to equal 100.00.
        if (vlrRateio_ > 0 && R2(vlrRateio_) != R2(vlrParcela_))
            return "Valor do documento selecionado difere do valor rateado.\rFavor verificar.";
    }
    if (liquidado_ && vlrRateio_ == 0) return "Título liquidado. O rateio é obrigatório.";
    return {};
}

void TRateioCentroCusto::reconstroi(TListaDocsRateio& lista) const {
    TListaDocsRateio nova;
    for (const Documento& d : docs_) {
        TDadosDocRateio doc;
        doc.CodEmpresa = d.CodEmpresa;
        doc.CodDocto = d.Numero;
        doc.TipoDocto = d.TipoDocto;
        doc.CodCliente = d.CodAgente;
        doc.Vencimento = d.Vencimento;
        // The grid shows two decimals; that is what goes back.
        doc.ValorPago = R2(d.Valor);
        doc.Juros = R2(d.Juros);
        doc.Tipo = NumeroOrigem(d.Origem);
        for (const Linha& l : trabalho_)
            if (MesmoDocumento(l, d)) doc.Contas.push_back({l.CentroCusto, plat::OnlyDigits(l.ContaCx), l.Valor});
        nova.Adiciona(std::move(doc));
    }
    // The caller's list is replaced only once the new one is complete, so an exception on the way
    // leaves it as it was.
    lista = std::move(nova);
}

// Works document by document: reads the stored pairs, deletes those no longer in trabalho_, then
// updates or inserts the rest. A listed document without working rows therefore ends with no
// stored lines.
void TRateioCentroCusto::armazena() {
    if (origem_ != 1 && origem_ != 2) return;
    // A transaction already open belongs to the caller: it is joined here, and neither committed
    // nor rolled back. On failure the exception still reaches the caller, who must then decide.
    const bool minha = !conexao_.InTransaction(1);
    try {
        if (minha) conexao_.StartTransaction(1);
        const std::string origem = LetraOrigem(origem_);
        for (const Documento& d : docs_) {
            // Binds the five parameters named in onde. The INSERT uses the same names, so one
            // helper serves all the statements.
            auto chave = [&](plat::db::Query& q) {
                q.ParamByName("E").AsString(d.CodEmpresa);
                q.ParamByName("D").AsString(d.Numero);
                q.ParamByName("T").AsString(d.TipoDocto);
                q.ParamByName("A").AsString(d.CodAgente);
                q.ParamByName("O").AsString(origem);
            };
            const std::string onde =
                " WHERE CODEMPRESA = :E AND DOCUMENTO = :D AND TIPODOCTO = :T AND CODAGENTE = :A AND TIPOORIGEM = :O";
            // Stored lines no longer among the working rows go (an altered pair's old one too).
            std::vector<std::pair<std::string, std::string>> guardadas;
            {
                plat::db::Query q(conexao_);
                q.SetSQL("SELECT CENTROCUSTO, CONTACX FROM RATEIOCXACENTROCUSTO" + onde);
                chave(q);
                for (q.Open(); !q.Eof(); q.Next())
                    guardadas.emplace_back(q.Fields(0).AsString(), q.Fields(1).AsString());
            }
            for (const auto& [cc, conta] : guardadas) {
                const bool fica = std::any_of(trabalho_.begin(), trabalho_.end(), [&](const Linha& l) {
                    return MesmoDocumento(l, d) && l.CentroCusto == cc && l.ContaCx == conta;
                });
                if (fica) continue;
                plat::db::Query q(conexao_);
                q.SetSQL("DELETE FROM RATEIOCXACENTROCUSTO" + onde + " AND CENTROCUSTO = :CC AND CONTACX = :CX");
                chave(q);
                q.ParamByName("CC").AsString(cc);
                q.ParamByName("CX").AsString(conta);
                q.ExecSQL();
            }
            for (const Linha& l : trabalho_) {
                if (!MesmoDocumento(l, d)) continue;
                plat::db::Query u(conexao_);
                u.SetSQL("UPDATE RATEIOCXACENTROCUSTO SET VALOR = :V" + onde + " AND CENTROCUSTO = :CC AND CONTACX = :CX");
                chave(u);
                u.ParamByName("CC").AsString(l.CentroCusto);
                u.ParamByName("CX").AsString(l.ContaCx);
                u.ParamByName("V").AsFloat(l.Valor);
                // No row touched means the pair is not stored yet, and the INSERT follows. An
                // existing row gets a new VALOR only and keeps its SEQUENCIA.
                if (u.ExecSQL() > 0) continue;
                plat::db::Query i(conexao_);
                i.SetSQL("INSERT INTO RATEIOCXACENTROCUSTO (CODEMPRESA, DOCUMENTO, TIPODOCTO, CODAGENTE, TIPOORIGEM,"
                         " CENTROCUSTO, CONTACX, VALOR, SEQUENCIA) VALUES (:E, :D, :T, :A, :O, :CC, :CX, :V, :S)");
                chave(i);
                i.ParamByName("CC").AsString(l.CentroCusto);
                i.ParamByName("CX").AsString(l.ContaCx);
                i.ParamByName("V").AsFloat(l.Valor);
                i.ParamByName("S").AsInteger(plat::StrToIntDef(l.Sequencia, 0));
                i.ExecSQL();
            }
        }
        if (minha) conexao_.Commit(1);
    } catch (...) {
        // The second test covers a failure of StartTransaction itself, when there is nothing to
        // roll back.
        if (minha && conexao_.InTransaction(1)) conexao_.Rollback(1);
        throw;
    }
}

// Adds up the lines without touching the selection. Interest counts here whatever somenteValor_
// says: lines of 60 and 40 against 100 plus 10 give true. An index outside docs_ gives false.
bool TRateioCentroCusto::incompleto(int indice) const {
    if (indice < 0 || indice >= static_cast<int>(docs_.size())) return false;
    const Documento& d = docs_[indice];
    double soma = 0;
    for (const Linha& l : trabalho_)
        if (MesmoDocumento(l, d)) soma += l.Valor;
    return R2(soma) != R2(d.Valor + d.Juros);
}

// Asks the table instead of centros_, so the codes that list leaves out are described too. An
// unknown code gives an empty text.
std::string TRateioCentroCusto::descricaoCentro(const std::string& codigo) const {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT DESCRICAO FROM CENTROCUSTO WHERE CENTROCUSTO = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

// Matches the code exactly as given, without the digits-only comparison of verificaConta. An
// unknown code gives an empty text.
std::string TRateioCentroCusto::descricaoConta(const std::string& codigo) const {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT DESCRICAO FROM PCONTAS WHERE CONTACX = :C");
    q.ParamByName("C").AsString(codigo);
    q.Open();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}
