#pragma once
// Goals and commissions without a window: the goal bands (META), the commission tables of a
// salesperson by goal (METAVENDEDOR with its lines in METACOMISSAO), the monthly goals per
// salesperson (METAPORVALOR: TClassCadMetaVend and its data access). Statements run in the
// connection's open transaction; the dialogs start, commit and roll back transaction 1.
#include <optional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"

namespace plat::db { class Connection; }

// The record the salespeople screen hands to the commission-by-goal dialog.
struct TRecordVendedor {
    std::string Codigo;
    std::string Nome;
};

namespace metas {

struct TMeta {
    int codigo = 0;
    double valorMax = 0;
};
// "Select CodMeta, ValorMax From Meta Order By CodMeta".
std::vector<TMeta> ListaMetas(plat::db::Connection& con);
// The highest number + 1 ("1" on an empty table).
std::string ProximoCodigo(plat::db::Connection& con);
std::optional<double> ValorMax(plat::db::Connection& con, const std::string& codigo);
// Another goal with the same maximum (its number), or nothing.
std::optional<int> MetaComMesmoValor(plat::db::Connection& con, const std::string& codigo, double valor);
void Insere(plat::db::Connection& con, const std::string& codigo, double valor);
void Altera(plat::db::Connection& con, const std::string& codigo, double valor);
void Exclui(plat::db::Connection& con, const std::string& codigo);

// One line of a commission table.
struct TLinhaComissao {
    int codMeta = 0;
    double comissao = 0;
    double valorMax = 0;  // orders the lines
};
// The header of a commission table.
struct TTabelaComissao {
    int codigo = 0;
    bool padrao = false;
    std::optional<TDateTime> validade;  // first day of the month; none for the default table
};
// The salesperson's tables in validity order.
std::vector<TTabelaComissao> TabelasDoVendedor(plat::db::Connection& con, const std::string& vendedor);
// The lines of a table, ordered by the goal's maximum value.
std::vector<TLinhaComissao> LinhasDaTabela(plat::db::Connection& con, const std::string& vendedor, int tabela);
// The table of a month, or the default one (no month); nothing when missing.
std::optional<int> TabelaDaValidade(plat::db::Connection& con, const std::string& vendedor,
                                    const std::optional<TDateTime>& validade);
// Another table of the salesperson for that month (or another default one), besides `exceto` (0: none).
bool ExisteOutra(plat::db::Connection& con, const std::string& vendedor, const std::optional<TDateTime>& validade,
                 int exceto);
int ProximaTabela(plat::db::Connection& con, const std::string& vendedor);
// A new table with its lines; its number.
int InsereTabela(plat::db::Connection& con, const std::string& vendedor, bool padrao,
                 const std::optional<TDateTime>& validade, const std::vector<TLinhaComissao>& linhas);
// Changes a table: the header, lines inserted or updated when their percentage differs, and the
// lines whose goal is not among `linhas` deleted (only this salesperson's table).
void AlteraTabela(plat::db::Connection& con, const std::string& vendedor, int tabela, bool padrao,
                  const std::optional<TDateTime>& validade, const std::vector<TLinhaComissao>& linhas);
void ExcluiTabela(plat::db::Connection& con, const std::string& vendedor, int tabela);
// The goals list text of a change ("_3_7_" for goals 3 and 7).
std::string ListaMetasTexto(const std::vector<TLinhaComissao>& linhas);

} // namespace metas

// One month's goal of a salesperson.
class TClassCadMetaVend {
public:
    std::string getCodVendedor() const { return codVendedor_; }
    void setCodVendedor(const std::string& v) { codVendedor_ = v; }
    std::string getMesAno() const { return mesAno_; }
    void setMesAno(const std::string& v) { mesAno_ = v; }
    double getMeta() const { return meta_; }
    void setMeta(double v) { meta_ = v; }
    double getBase() const { return base_; }
    void setBase(double v) { base_ = v; }

private:
    std::string codVendedor_, mesAno_;
    double meta_ = 0, base_ = 0;
};

// METAPORVALOR; failures reach the caller.
class TClassCadMetaVendDao {
public:
    explicit TClassCadMetaVendDao(plat::db::Connection& con) : con_(con) {}
    // "D": every goal of the goal's salesperson deleted; "I": the goal inserted; else nothing.
    void executar(const TClassCadMetaVend& meta, const std::string& acao);
    void excluirPorVendedor(const std::string& codigo);
    void excluir(const TClassCadMetaVend& meta);
    bool existeMeta(const std::string& codigo, const std::string& mesAno);
    void inserir(const TClassCadMetaVend& meta);
    // The stored goals of a salesperson in MESANO text order.
    std::vector<TClassCadMetaVend> listar(const std::string& codigo);

private:
    plat::db::Connection& con_;
};
