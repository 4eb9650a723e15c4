/*
 * Keeps, in table VARCOREL, the columns that a screen can show, with their order and choice, and
 * turns the chosen ones into the columns of a query grid. TTabelaVarCorel holds one screen's rows
 * in memory; its Grava methods write straight to the database and leave those rows as they were,
 * so a Refresh must follow before they are read again. Default orders pass through the global
 * RegVarCorel, filled by CarregaPadraoVarCorel and used up by LimpaSelecaoVarCorel. A grid goes
 * through MontaColunasConsulta, is filled with lines and totals, and then goes through
 * FinalizaColunasConsulta.
 */
#include "backoffice/selections/varcorel.h"

#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

TTabelaVarCorel* TabVarCorel = nullptr;
std::string NomeFormVarCorel;
// While true, the next LimpaSelecaoVarCorel does not put the orders of RegVarCorel back; that call
// also resets it.
bool PadraoVarCorelAlterado = false;
// Shared by all screens, so it holds one screen's defaults at a time. The list ends at the first
// entry whose table or field name has fewer than 2 characters.
std::array<TRegVarCorel, 100> RegVarCorel;

namespace {

void Marca(plat::db::Param& p, const std::string& valor) {
    // "Cleared" is a null, as the screens leave a column they empty.
    if (valor.empty()) p.Clear();
    else p.AsString(valor);
}

} // namespace

// Only the address of the connection is kept, so it must outlive this object. The rows are read at
// once.
TTabelaVarCorel::TTabelaVarCorel(plat::db::Connection& con, std::string nomeForm, std::string filtro)
    : con_(&con), nomeForm_(std::move(nomeForm)), filtro_(std::move(filtro)) {
    if (filtro_.empty()) filtro_ = "NOMEFORM = '" + nomeForm_ + "'";
    Refresh();
}

void TTabelaVarCorel::Refresh() {
    linhas_.clear();
    plat::db::Query q(*con_);
    // The order of the index VARCORE2.
    q.SetSQL("SELECT * FROM VARCOREL WHERE NOMEFORM = :NOMEFORM ORDER BY NOMEFORM, ORDEM, DESCRICAO");
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    for (q.Open(); !q.Eof(); q.Next()) {
        // Trimmed so that blank-padded columns still compare equal to marks such as "S".
        auto s = [&q](const char* n) { return plat::Trim(q.FieldByName(n).AsString()); };
        TLinhaVarCorel l;
        l.nomeForm = s("NOMEFORM");
        l.tabela = s("TABELA");
        l.campo = s("CAMPO");
        l.descricao = s("DESCRICAO");
        l.ordPad = q.FieldByName("ORDPAD").AsInteger();
        // A null order reads as 999, the value LimpaSelecaoVarCorel gives to cleared columns. The
        // row's place in the list still comes from the database's own sorting of nulls.
        l.ordem = q.FieldByName("ORDEM").IsNull() ? 999 : q.FieldByName("ORDEM").AsInteger();
        l.padrao = s("PADRAO");
        l.selecionado = s("SELECIONADO");
        l.tamanho = q.FieldByName("TAMANHO").AsInteger();
        l.mascara = s("MASCARA");
        l.calculado = s("CALCULADO");
        l.formula = s("FORMULA");
        l.totalCol = s("TOTALCOL");
        linhas_.push_back(std::move(l));
    }
}

void TTabelaVarCorel::GravaSelecao(const std::string& tabela, const std::string& campo, int ordem,
                                   const std::string& selecionado) {
    plat::db::Query q(*con_);
    q.SetSQL("UPDATE VARCOREL SET ORDEM = :ORDEM, SELECIONADO = :SELECIONADO "
             "WHERE NOMEFORM = :NOMEFORM AND TABELA = :TABELA AND CAMPO = :CAMPO");
    q.ParamByName("ORDEM").AsInteger(ordem);
    Marca(q.ParamByName("SELECIONADO"), selecionado);
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    q.ParamByName("TABELA").AsString(tabela);
    q.ParamByName("CAMPO").AsString(campo);
    q.ExecSQL();
}

void TTabelaVarCorel::GravaSelecionado(const std::string& tabela, const std::string& campo,
                                       const std::string& selecionado) {
    plat::db::Query q(*con_);
    q.SetSQL("UPDATE VARCOREL SET SELECIONADO = :SELECIONADO "
             "WHERE NOMEFORM = :NOMEFORM AND TABELA = :TABELA AND CAMPO = :CAMPO");
    Marca(q.ParamByName("SELECIONADO"), selecionado);
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    q.ParamByName("TABELA").AsString(tabela);
    q.ParamByName("CAMPO").AsString(campo);
    q.ExecSQL();
}

// Both sides are trimmed, so padding does not matter; rows of the screen that share a description
// are all changed.
void TTabelaVarCorel::GravaSelecaoPorDescricao(const std::string& descricao, int ordem, const std::string& selecionado) {
    plat::db::Query q(*con_);
    q.SetSQL("UPDATE VARCOREL SET ORDEM = :ORDEM, SELECIONADO = :SELECIONADO "
             "WHERE NOMEFORM = :NOMEFORM AND TRIM(DESCRICAO) = :DESCRICAO");
    q.ParamByName("ORDEM").AsInteger(ordem);
    Marca(q.ParamByName("SELECIONADO"), selecionado);
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    q.ParamByName("DESCRICAO").AsString(plat::Trim(descricao));
    q.ExecSQL();
}

void TTabelaVarCorel::GravaPadraoPorDescricao(const std::string& descricao, int ordPad, int ordem,
                                              const std::string& padrao, const std::string& selecionado) {
    plat::db::Query q(*con_);
    q.SetSQL("UPDATE VARCOREL SET ORDPAD = :ORDPAD, ORDEM = :ORDEM, PADRAO = :PADRAO, SELECIONADO = :SELECIONADO "
             "WHERE NOMEFORM = :NOMEFORM AND TRIM(DESCRICAO) = :DESCRICAO");
    q.ParamByName("ORDPAD").AsInteger(ordPad);
    q.ParamByName("ORDEM").AsInteger(ordem);
    Marca(q.ParamByName("PADRAO"), padrao);
    Marca(q.ParamByName("SELECIONADO"), selecionado);
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    q.ParamByName("DESCRICAO").AsString(plat::Trim(descricao));
    q.ExecSQL();
}

// Leaves SELECIONADO alone, which lets LimpaSelecaoVarCorel restore orders without choosing the
// columns again.
void TTabelaVarCorel::GravaOrdem(const std::string& tabela, const std::string& campo, int ordem) {
    plat::db::Query q(*con_);
    q.SetSQL("UPDATE VARCOREL SET ORDEM = :ORDEM WHERE TABELA = :TABELA AND CAMPO = :CAMPO AND NOMEFORM = :NOMEFORM");
    q.ParamByName("ORDEM").AsInteger(ordem);
    q.ParamByName("TABELA").AsString(tabela);
    q.ParamByName("CAMPO").AsString(campo);
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    q.ExecSQL();
}

void TTabelaVarCorel::GravaTodas(int ordem, const std::string& selecionado) {
    plat::db::Query q(*con_);
    q.SetSQL("UPDATE VARCOREL\nSET ORDEM = :ORDEM, SELECIONADO = :SELECIONADO\nWHERE (NOMEFORM = :PNOMEFORM)");
    q.ParamByName("ORDEM").AsInteger(ordem);
    Marca(q.ParamByName("SELECIONADO"), selecionado);
    q.ParamByName("PNOMEFORM").AsString(nomeForm_);
    q.ExecSQL();
}

void TTabelaVarCorel::GravaTodasPadrao(int ordPad, int ordem, const std::string& padrao, const std::string& selecionado) {
    plat::db::Query q(*con_);
    q.SetSQL("UPDATE VARCOREL SET ORDPAD = :ORDPAD, ORDEM = :ORDEM, PADRAO = :PADRAO, SELECIONADO = :SELECIONADO "
             "WHERE NOMEFORM = :NOMEFORM");
    q.ParamByName("ORDPAD").AsInteger(ordPad);
    q.ParamByName("ORDEM").AsInteger(ordem);
    Marca(q.ParamByName("PADRAO"), padrao);
    Marca(q.ParamByName("SELECIONADO"), selecionado);
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    q.ExecSQL();
}

// Overwrites the current order of the screen's rows. A null ORDPAD makes ORDEM null, which Refresh
// then reads as 999.
void TTabelaVarCorel::OrdemPadrao() {
    plat::db::Query q(*con_);
    q.SetSQL("update VARCOREL set Ordem = OrdPad where NOMEFORM = :NOMEFORM");
    q.ParamByName("NOMEFORM").AsString(nomeForm_);
    q.ExecSQL();
}

void CarregaPadraoVarCorel(TTabelaVarCorel& tab) {
    // Only the screen's own rows: the other selection may be open with its columns chosen.
    tab.OrdemPadrao();
    // Needed because the rows in memory still have the order from before the update.
    tab.Refresh();
    if (tab.Vazia()) return;
    size_t i = 0;
    for (const TLinhaVarCorel& l : tab.Linhas()) {
        // Rows past the 100th are not remembered.
        if (i >= RegVarCorel.size()) break;
        RegVarCorel[i++] = {l.tabela, l.campo, l.ordPad};
    }
    // Blanks the rest, so entries left by a longer list are not taken for this screen's.
    for (; i < RegVarCorel.size(); ++i) RegVarCorel[i] = {};
}

// Unchooses every column, then restores the remembered orders: orders 1, 2, 3 become 999 and
// return to 1, 2, 3, all still marked "N". With PadraoVarCorelAlterado set they stay at 999 and so
// sort by description. The memory is emptied at the end, so a second call restores nothing unless
// CarregaPadraoVarCorel runs in between.
void LimpaSelecaoVarCorel(TTabelaVarCorel& tab) {
    tab.GravaTodas(999, "N");
    tab.Refresh();
    if (!PadraoVarCorelAlterado) {
        for (const TRegVarCorel& r : RegVarCorel) {
            if (r.TABELA.size() < 2 || r.CAMPO.size() < 2) break;
            tab.GravaOrdem(r.TABELA, r.CAMPO, r.ORDPAD);
        }
        tab.Refresh();
    }
    PadraoVarCorelAlterado = false;
    for (TRegVarCorel& r : RegVarCorel) r = {};
}

// The position of each text is its meaning to whoever reads the line, so the order must stay
// fixed: coluna is at index 2, tamanho at 10.
std::vector<std::string> TGradeConsulta::LinhaDescricao(const TColunaConsulta& c) {
    return {c.tabela,  c.campo,   std::to_string(c.coluna), std::to_string(c.largura), c.calculado, c.formula,
            c.totalCol, c.zero,   c.mascara,                c.descricao,               std::to_string(c.tamanho)};
}

// Discards the grid's previous contents and returns false when no column qualifies.
bool MontaColunasConsulta(TGradeConsulta& grade, bool usaSelecionados, TTabelaVarCorel& tab) {
    tab.Refresh();
    grade.colunas.clear();
    grade.linhas.clear();
    grade.totais.clear();
    for (const TLinhaVarCorel& l : tab.Linhas()) {
        if ((usaSelecionados ? l.selecionado : l.padrao) != "S") continue;
        TColunaConsulta c;
        c.tabela = l.tabela;
        c.campo = l.campo;
        // Taken before the push, so numbers run from 0 without gaps: rows marked S, N, S give
        // columns 0 and 1.
        c.coluna = static_cast<int>(grade.colunas.size());
        // Eight units of width per character: a tamanho of 10 gives 80.
        c.largura = l.tamanho * 8;
        c.calculado = l.calculado;
        c.formula = l.formula;
        c.totalCol = l.totalCol;
        c.mascara = l.mascara;
        c.descricao = l.descricao;
        c.tamanho = l.tamanho;
        grade.colunas.push_back(std::move(c));
        // One total per column, at the same index. FinalizaColunasConsulta blanks those still at
        // "0".
        grade.totais.emplace_back("0");
    }
    return !grade.colunas.empty();
}

void FinalizaColunasConsulta(TGradeConsulta& grade) {
    if (!grade.linhas.empty()) {
        // Drops a single trailing line whose cells are all empty; earlier empty lines stay.
        bool vazia = true;
        for (const std::string& c : grade.linhas.back()) vazia = vazia && c.empty();
        if (vazia) grade.linhas.pop_back();
    }
    // Must come before the masks, or a mask with decimals would turn the "0" into a formatted zero
    // that this test no longer matches.
    for (std::string& t : grade.totais)
        if (t == "0") t.clear();
    // Dots are removed as thousands separators, so "1.234" is read as 1234, and "12.5" would
    // become 125. Empty or non-numeric text is left as it is.
    auto formata = [](std::string& texto, const std::string& mascara) {
        double v = 0;
        if (texto.empty() || !plat::TryStrToFloat(plat::ReplaceAll(texto, ".", ""), v)) return;
        texto = plat::FormatFloat(mascara, v);
    };
    for (size_t c = 0; c < grade.colunas.size(); ++c) {
        const std::string& mascara = grade.colunas[c].mascara;
        if (mascara.empty()) continue;
        for (auto& linha : grade.linhas)
            if (c < linha.size()) formata(linha[c], mascara);
        if (c < grade.totais.size()) formata(grade.totais[c], mascara);
    }
}
