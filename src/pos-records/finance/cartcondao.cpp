/*
 * Loads and saves card records of CARTCON with SQL built from one column table, so a column added
 * there reaches the SELECT, INSERT and UPDATE together. Two columns stand apart from the table and
 * are appended by hand where a statement needs them. Both finders run through one shared reader,
 * which also attaches the card's complements. Database errors leave the finders unchanged, while
 * the two writers wrap them in the common write-error text.
 */
#include "pos-records/finance/cartcondao.h"

#include <array>

#include "platform/db/db.h"
#include "pos-records/finance/colunas.h"

using namespace financas;

namespace {

using C = TCartcon;

// Columns 1 to 42 in the table's order; IDOPERADORA and INTEGRA_SMART_TEF follow apart.
const std::array<Coluna<C>, 42> kColunasCartcon{{
    Txt<C>("CODIGO", &C::Codigo),
    Txt<C>("TIPO", &C::Tipo),
    Txt<C>("NOME", &C::Nome),
    Dbl<C>("PERCDESC", &C::Percdesc),
    Txt<C>("TELEFONE", &C::Telefone),
    Txt<C>("CONTATO", &C::Contato),
    Txt<C>("CODCLIENTE", &C::Codcliente),
    Txt<C>("OBSERVACAO", &C::Observacao),
    Txt<C>("CODPRAZO", &C::Codprazo),
    Int<C>("DIAVENCIMENTO", &C::Diavencimento),
    Txt<C>("CREDAUTO", &C::Credauto),
    Txt<C>("CODBANCO", &C::Codbanco),
    Txt<C>("CODAGEN", &C::Codagen),
    Txt<C>("CONTA", &C::Conta),
    Dbl<C>("OUTRASTXS", &C::Outrastxs),
    Dbl<C>("VLRCOMPROVANTE", &C::Vlrcomprovante),
    Txt<C>("CONTACXA", &C::Contacxa),
    Dbl<C>("TAXADEFL", &C::Taxadefl),
    Int<C>("BANDEIRA", &C::Bandeira),
    Txt<C>("CENTROCUSTO", &C::Centrocusto),
    Int<C>("DIASCOMPENSACAO", &C::Diascompensacao),
    Txt<C>("CONTACXARETENCAO", &C::Contacxaretencao),
    Int<C>("NUMEROPARCELAS", &C::Numeroparcelas),
    Dbl<C>("INDICE", &C::Indice),
    Txt<C>("DESATIVADO", &C::Desativado),
    Txt<C>("CARTAODEBITO", &C::Cartaodebito),
    Dbl<C>("TAXAMENSALANTECIP", &C::Taxamensalantecip),
    Txt<C>("TIPOCARTAO", &C::Tipocartao),
    Txt<C>("IMPORTADOPORTOSEGURO", &C::Importadoportoseguro),
    Ver<C>("VERSION", &C::Version),
    Txt<C>("COD_CONV_JAVA", &C::Cod_conv_java),
    Txt<C>("COD_CONV_PLANO_JAVA", &C::Cod_conv_plano_java),
    Txt<C>("COD_FILIAL_JAVA", &C::Cod_filial_java),
    Int<C>("ID_FILIAL_JAVA", &C::Id_filial_java),
    Txt<C>("TIPOBANDEIRA", &C::Tipobandeira),
    Txt<C>("TIPO_JAVA", &C::Tipo_java),
    Int<C>("FORMAPAGAMENTOECOM", &C::Formapagamentoecom),
    Int<C>("NUMEROPARCELAECOM", &C::Numeroparcelaecom),
    Int<C>("MODELOCARTAO", &C::ModeloCartao),
    Int<C>("TIPOCONVENIO", &C::TipoConvenio),
    Txt<C>("CONTACXAANTECIPACAO", &C::ContaCxaAntecipacao),
    Int<C>("REVISAR", &C::Revisar),
}};
// Stays out of the table because only the search by code selects it; neither INSERT nor UPDATE
// names it, so a save leaves the stored operator alone.
const Coluna<C> kOperadora = Int<C>("IDOPERADORA", &C::IDOperadora);
const Coluna<C> kSmartTef = Int<C>("INTEGRA_SMART_TEF", &C::IntegraSmartTef);

// The explicit span type lets Nomes, Parametros and the other templates deduce the record type,
// which a bare std::array would not allow.
std::span<const Coluna<C>> TodasCartcon() { return kColunasCartcon; }
// Drops the first entry by position, so CODIGO must remain first in the table; otherwise the
// UPDATE would set the key and leave another column out.
std::span<const Coluna<C>> SemCodigo() { return TodasCartcon().subspan(1); }

} // namespace

// The condition is pasted into the statement as it stands and must name the same parameter as
// parametro; only valor is bound as data. Callers therefore pass fixed conditions and keep outside
// values in valor.
std::unique_ptr<TCartcon> TCartconDao::Busca(const std::string& condicao, const std::string& parametro,
                                             const std::string& valor, bool comOperadora) {
    std::string sql = "SELECT " + Nomes(TodasCartcon()) + ", ";
    if (comOperadora) sql += std::string(kOperadora.nome) + ", ";
    // For a search by web id the text ends "REVISAR, INTEGRA_SMART_TEF FROM CARTCON WHERE
    // COD_CONV_JAVA = :COD_CONV_JAVA".
    sql += std::string(kSmartTef.nome) + " FROM CARTCON WHERE " + condicao;
    plat::db::Query query(conexao_);
    query.SetSQL(sql);
    query.ParamByName(parametro).AsString(valor);
    query.Open();
    if (query.Eof()) return nullptr;
    auto cartcon = std::make_unique<TCartcon>();
    LeTodas(query, *cartcon, TodasCartcon());
    // Must follow the same flag as the SELECT above, since the column is absent from the result
    // otherwise.
    if (comOperadora) Le(query, *cartcon, kOperadora);
    // Needs Codigo already filled by LeTodas. The dereference relies on buscarComplementos giving
    // an empty list instead of null.
    cartcon->ColCartconcompl = std::move(*buscarComplementos(cartcon->Codigo));
    Le(query, *cartcon, kSmartTef);
    return cartcon;
}

std::unique_ptr<TCartcon> TCartconDao::buscar(const std::string& codigo) {
    return Busca("CODIGO = :CODIGO", "CODIGO", codigo, true);
}

std::unique_ptr<TCartcon> TCartconDao::buscarPorCodConvJava(const std::string& idWeb) {
    return Busca("COD_CONV_JAVA = :COD_CONV_JAVA", "COD_CONV_JAVA", idWeb, false);
}

bool TCartconDao::inserir(const TCartcon& cartcon) {
    try {
        plat::db::Query query(conexao_);
        query.SetSQL("INSERT INTO CARTCON (" + Nomes(TodasCartcon()) + ", " + kSmartTef.nome + ") VALUES (" +
                     Parametros(TodasCartcon()) + ", :" + kSmartTef.nome + ")");
        AtribuiTodas(query, cartcon, TodasCartcon());
        Atribui(query, cartcon, kSmartTef);
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        ErroGravacao("inserir", "TCartconDao", e);
    }
}

bool TCartconDao::alterar(const TCartcon& cartcon) {
    try {
        plat::db::Query query(conexao_);
        // SemCodigo keeps the key out of the SET list: "SET TIPO = :TIPO, ..., INTEGRA_SMART_TEF =
        // :INTEGRA_SMART_TEF WHERE CODIGO = :CODIGO".
        query.SetSQL("UPDATE CARTCON SET " + Atribuicoes(SemCodigo()) + ", " + kSmartTef.nome + " = :" +
                     kSmartTef.nome + " WHERE CODIGO = :CODIGO");
        // Binds the full table, not SemCodigo, because the CODIGO value fills the WHERE parameter.
        AtribuiTodas(query, cartcon, TodasCartcon());
        Atribui(query, cartcon, kSmartTef);
        return query.ExecSQL() > 0;
    } catch (const std::exception& e) {
        // ErroGravacao never returns, which is why no value follows the catch block.
        ErroGravacao("atualizar", "TCartconDao", e);
    }
}

std::unique_ptr<TColCartconcompl> TCartconDao::buscarComplementos(const std::string& codigo) {
    std::unique_ptr<TColCartconcompl> lista = TCartconcomplDao(conexao_).buscar(codigo);
    return lista ? std::move(lista) : std::make_unique<TColCartconcompl>();
}
