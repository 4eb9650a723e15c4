// The register of a pump's electronic-board substitutions: recording and deleting with the
// integrity mirror, reading and listing, the search screen's data sources and columns, and the
// pump and nozzle code checks.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "statutory/substplaca.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// Fallback for an installation that configures no columns. Each name is closed by '#', the same
// form ColunasSubstPlacaEletronica parses from CONFPESQUISA. The reason, the seals, the
// maintenance company and the technician are left out of it, though ColunaConhecida still accepts
// them when they are configured.
const char* const kColunasPadrao =
    "CODSUBSTITUICAO#CODBOMBA#CODBICO#DATASUBSTITUICAO#HORASUBSTITUICAO#ENCERRANTEANTESSUBST#ENCERRANTEAPOSSUBST#";

// Only the register's own columns reach the statement text.
bool ColunaConhecida(const std::string& nome) {
    // Column names cannot be bound as query parameters, so a configured or typed name is spliced
    // into the SQL text only after matching this list. A new column of the register stays out of
    // the search and the filter until it is added here.
    static const char* const colunas[] = {"CODSUBSTITUICAO", "CODBOMBA", "CODBICO", "DATASUBSTITUICAO",
                                          "HORASUBSTITUICAO", "MOTIVOSUBSTITUICAO", "LACRESREMOVIDOS",
                                          "LACRESAPLICADOS", "ENCERRANTEANTESSUBST", "ENCERRANTEAPOSSUBST",
                                          "CGCEMPRESAMANUTENCAO", "CPFTECNICO"};
    // The match ignores case and outer blanks, so " codbico" is accepted. The function only
    // answers yes or no, so callers must trim and uppercase their own copy before splicing it.
    const std::string n = plat::UpperCase(plat::Trim(nome));
    for (const char* c : colunas)
        if (n == c) return true;
    return false;
}

} // namespace

// Splits the configured '#' list into names, in the configured order. They come back trimmed but
// otherwise as typed, without the ColunaConhecida check, so code that builds SQL from them must
// filter them first, as SqlPesquisaSubstPlacaEletronica does.
std::vector<std::string> TDmFireBird::ColunasSubstPlacaEletronica() {
    std::string campos;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CAMPOS FROM CONFPESQUISA WHERE TABELA = :PTabela");
        q->ParamByName("PTabela").AsString("SUBST_PLACA_ELE");
        q->Open();
        if (!q->Eof()) campos = consultas::Texto(*q, "CAMPOS");
    }
    // Covers both a missing configuration row and a blank one. It also guarantees a non-empty text
    // for the back() call that follows.
    if (plat::Trim(campos).empty()) campos = kColunasPadrao;
    // The loop relies on this closing '#'. Without it the last find would return npos, fim + 1
    // would wrap to 0 and the parsing would start over without end. "CODBOMBA#CODBICO" becomes
    // "CODBOMBA#CODBICO#" and yields two names.
    if (campos.back() != '#') campos += '#';
    std::vector<std::string> nomes;
    std::size_t inicio = 0;
    while (inicio < campos.size()) {
        const std::string resto = campos.substr(inicio);
        // Stops when only a lone separator or blanks remain, as after "CODBICO# #". Empty names in
        // the middle, as in "CODBOMBA##CODBICO#", do not stop the loop; they are skipped below.
        if (plat::Trim(resto).size() <= 1) break;
        const std::size_t fim = campos.find('#', inicio);
        const std::string nome = plat::Trim(campos.substr(inicio, fim - inicio));
        if (!nome.empty()) nomes.push_back(nome);
        inicio = fim + 1;
    }
    return nomes;
}

// Gives the select without filter or order. The text ends right at the table name, so whatever a
// caller appends must begin with a blank or a line break.
std::string TDmFireBird::SqlPesquisaSubstPlacaEletronica() {
    std::vector<std::string> nomes;
    for (const std::string& n : ColunasSubstPlacaEletronica())
        if (ColunaConhecida(n)) nomes.push_back(plat::UpperCase(n));
    bool temCodigo = false;
    for (const std::string& n : nomes) temCodigo = temCodigo || n == "CODSUBSTITUICAO";
    // The key is selected whatever the configuration says, so each row can be identified. It also
    // keeps the select list from being empty when none of the configured names is known.
    if (!temCodigo) nomes.push_back("CODSUBSTITUICAO");
    std::string sql = "Select ";
    for (std::size_t i = 0; i < nomes.size(); ++i)
        sql += "\nsubst_placa_eletronica." + nomes[i] + (i + 1 < nomes.size() ? "," : "");
    return sql + "\nfrom subst_placa_eletronica";
}

// Writes the register row and its mirror in one transaction: both are committed or neither is. The
// outcome reaches the user only as a message; the caller gets no result and no exception from the
// steps inside the try.
void TDmFireBird::GravaSubstPlacaEletronica(TRegistroSubst_placa_eletronica* Registro) {
    if (!Registro) return;
    TTransacaoPropria transacao(*this);
    TSubst_placa_eletronicaDao dao(*CnMirvano);
    // An insertion overwrites the code in the caller's record, so the catch needs this copy to put
    // the old one back. An update never changes the code.
    const int codigoAnterior = Registro->Codsubstituicao;
    bool inseriu = false;
    try {
        TChaveSubst_placa_eletronica chave{Registro->Codsubstituicao, Registro->Codbomba, Registro->Codbico};
        // A record is altered only if it has a code and its key is found. A nonzero code that is
        // not found is also inserted, and then takes a new number instead of keeping its own.
        if (Registro->Codsubstituicao != 0 && dao.existe(chave)) {
            dao.alterar(*Registro);
        } else {
            Registro->Codsubstituicao = dao.proximoCodigo(0) + 1;
            dao.inserir(*Registro);
            inseriu = true;
        }
        // The digest is taken over these eleven values, so it has to be recalculated on each
        // alteration. The substitution code is not among them; it only ties the mirror row to the
        // register row.
        const std::string md5 = paf::Funcoes().GeraEspelhoSubstPlacaEletronica(
            Registro->Codbomba, Registro->Codbico, Registro->Datasubstituicao, Registro->Horasubstituicao,
            Registro->Motivosubstituicao, Registro->Lacresremovidos, Registro->Lacresaplicados,
            Registro->Encerranteantessubst, Registro->Encerranteapossubst, Registro->Cgcempresamanutencao,
            Registro->Cpftecnico);
        // The mirror row is replaced, so a corrected row keeps one digest.
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL("DELETE FROM ESPELHO_SUBST_PLACA_ELETRONICA WHERE CODSUBSTITUICAO = :PCodigo");
            q->ParamByName("PCodigo").AsInteger(Registro->Codsubstituicao);
            q->ExecSQL();
        }
        // A false result is turned into an exception so that it takes the same way out as a
        // database error, leaving before the commit and undoing the register row already written.
        if (!SalvaSubstPlacaEletronica(Registro->Codsubstituicao, md5))
            throw plat::Exception("O espelho da substituição não foi gravado.");
        transacao.Confirma();
        // Reached only after the commit and only for an insertion, so a recording that fails
        // earlier never makes this second call.
        if (inseriu) dao.proximoCodigo(1);
        ExibeMensagem("O registro de substituição de placa eletrônica foi gravado com sucesso.", tmInformacao, btOk);
    } catch (const std::exception& e) {
        if (inseriu) Registro->Codsubstituicao = codigoAnterior;
        // The transaction object rolls back when it goes without a commit.
        ExibeMensagem(std::string("Ocorreu um erro ao gravar a substituição de placa eletrônica. Motivo: ") + e.what(),
                      tmAlerta, btOk);
    }
}

// Removes the register row and its mirror under one transaction, so neither is left without the
// other. As in the recording, failures inside the try end in a message.
void TDmFireBird::ExcluiSubstPlacaEletronica(const TChaveSubst_placa_eletronica& Chave) {
    TTransacaoPropria transacao(*this);
    try {
        TSubst_placa_eletronicaDao dao(*CnMirvano);
        dao.excluir(Chave.Codsubstituicao, Chave.Codbomba, Chave.Codbico);
        if (!DeletaSubstPlacaEletronica(Chave.Codsubstituicao))
            throw plat::Exception("O espelho da substituição não foi excluído.");
        transacao.Confirma();
        ExibeMensagem("Registro de substituição de placa eletrônica foi excluído com sucesso.", tmInformacao, btOk);
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Ocorreu um erro ao deletar o registro de substituição de placa eletrônica.\rMotivo: ") +
                          e.what(),
                      tmAlerta, btOk);
    }
}

std::unique_ptr<TRegistroSubst_placa_eletronica> TDmFireBird::BuscaSubstPlacaEletronica(
    const TChaveSubst_placa_eletronica& Chave) {
    TSubst_placa_eletronicaDao dao(*CnMirvano);
    return dao.buscar(Chave.Codsubstituicao, Chave.Codbomba, Chave.Codbico);
}

std::unique_ptr<TColSubst_placa_eletronica> TDmFireBird::ListaSubstPlacaEletronica() {
    TSubst_placa_eletronicaDao dao(*CnMirvano);
    return dao.listar();
}

std::unique_ptr<TColSubst_placa_eletronica> TDmFireBird::ListaSubstPlacaEletronicaBico(const std::string& CodBomba,
                                                                                       const std::string& CodBico) {
    TSubst_placa_eletronicaDao dao(*CnMirvano);
    return dao.listarPorBico(CodBomba, CodBico);
}

std::unique_ptr<TColSubst_placa_eletronica> TDmFireBird::ListaSubstPlacaEletronicaPeriodo(plat::TDateTime DataIni,
                                                                                          plat::TDateTime DataFim) {
    TSubst_placa_eletronicaDao dao(*CnMirvano);
    return dao.listarPorPeriodo(DataFim, DataIni);
}

// The order names the table's own column, so it works even when the configured list leaves the
// date out. The returned data source takes ownership of the open set.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsSubstPlacaEletronica() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(SqlPesquisaSubstPlacaEletronica() + "\norder by subst_placa_eletronica.datasubstituicao");
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

// Equality search on one column. The empty-grid request is answered before the field is checked,
// so it works with any Campo and returns a set that was never opened.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsSubstPlacaEletronicaFiltro(const std::string& Campo,
                                                                                 const std::string& Valor) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // The value of character 255 alone asks for an empty grid.
    if (Valor == std::string(1, static_cast<char>(255)))
        return std::make_unique<plat::db::TDataSource>(std::move(lista));
    if (!ColunaConhecida(Campo)) throw plat::Exception("Campo de pesquisa inválido: " + Campo);
    lista->SetCommandText(SqlPesquisaSubstPlacaEletronica() + " Where subst_placa_eletronica." +
                          plat::UpperCase(plat::Trim(Campo)) + " = :PCampo " +
                          " Order By subst_placa_eletronica.datasubstituicao");
    lista->ParamByName("PCampo").AsString(posto::Inicio(Valor, 2));
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsSubstPlacaEletronicaBico(const std::string& CodBomba,
                                                                               const std::string& CodBico) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(SqlPesquisaSubstPlacaEletronica() +
                          " where subst_placa_eletronica.codbomba = :PCodbomba"
                          "   and subst_placa_eletronica.codbico  = :PCodbico "
                          " Order By subst_placa_eletronica.datasubstituicao  ");
    lista->ParamByName("PCodbomba").AsString(CodBomba);
    lista->ParamByName("PCodbico").AsString(CodBico);
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

// Columns are cleared first, so calling this again does not repeat them. The key that the select
// adds on its own gets no column here unless it is configured.
void TDmFireBird::ConfiguraColunasSubstPlacaEletronica(TDBGrid* Grade) {
    if (!Grade) return;
    Grade->Columns.clear();
    for (const std::string& nome : ColunasSubstPlacaEletronica()) {
        TDBGrid::TColuna c;
        c.FieldName = nome;
        c.Title = nome;
        Grade->Columns.push_back(c);
    }
}

// A pump is known through its nozzles: it exists when some nozzle code in BOMBAS starts with its
// two characters. "03" is found through a nozzle "0301", and a longer input such as "0301" is cut
// and tests the same pump.
bool TDmFireBird::ExisteBomba(const std::string& CodBomba) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 CODBICO FROM BOMBAS WHERE SUBSTRING(CODBICO FROM 1 FOR 2) = :PCodBomba");
    q->ParamByName("PCodBomba").AsString(posto::Inicio(CodBomba, 2));
    q->Open();
    return !q->Eof();
}

bool TDmFireBird::ExisteBico(const std::string& CodBico) {
    // A code too long for the column cannot be stored there, so the answer is given without a
    // query. Firebird can reject a parameter longer than the column it is compared with.
    if (!consultas::CabeNaColuna(CodBico, 10)) return false;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 CODBICO FROM BOMBAS WHERE CODBICO = :PCodBico");
    q->ParamByName("PCodBico").AsString(CodBico);
    q->Open();
    return !q->Eof();
}
