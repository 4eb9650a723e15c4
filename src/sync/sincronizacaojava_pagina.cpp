// The read-ahead of the product and customer pages: which rows the upserts would look up one
// record at a time already exist, asked for the whole page in blocks.
#include <algorithm>
#include <fstream>
#include <functional>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "records/filiais.h"
#include "records/sessao.h"
#include "sync/leiturapagina.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace {

// Keys per statement: the last block is filled up with its last key, so one prepared statement
// serves every block of every page.
constexpr std::size_t kBloco = 100;

// Whether the keys, all of them without control characters, compare in the database (blank
// padded, byte order) as they do here: then none exists when no row lies between the first and
// the last of them.
bool FaixaConfiavel(const std::vector<std::string>& chaves) {
    for (const std::string& c : chaves)
        for (unsigned char ch : c)
            if (ch < 0x20) return false;
    return true;
}

// Runs `sql` (ending in "IN ") once per block of the distinct keys; `fixos` binds the other
// parameters, `linha` takes each row found. `faixa`, when given, is a text key's column after
// "SELECT FIRST 1 1 FROM table WHERE": a page whose keys have no row in their range (a first
// download, a page of new codes) is answered by that one look-up.
void ConsultaEmBlocos(plat::db::Connection& conexao, const std::string& sql, std::vector<std::string> chaves,
                      const std::function<void(plat::db::Query&)>& fixos,
                      const std::function<void(plat::db::Query&)>& linha, const char* faixa = nullptr) {
    std::sort(chaves.begin(), chaves.end());
    chaves.erase(std::unique(chaves.begin(), chaves.end()), chaves.end());
    if (chaves.empty()) return;
    if (faixa && FaixaConfiavel(chaves)) {
        plat::db::Query q(conexao);
        q.SetSQL(std::string("SELECT FIRST 1 1 FROM ") + faixa + " BETWEEN :KMIN AND :KMAX");
        q.ParamByName("KMIN").AsString(chaves.front());
        q.ParamByName("KMAX").AsString(chaves.back());
        q.Open();
        const bool nenhuma = q.Eof();
        q.Close();
        if (nenhuma) return;
    }
    static const std::string lista = [] {
        std::string s = "(";
        for (std::size_t i = 0; i < kBloco; ++i) s += (i ? ", :K" : ":K") + std::to_string(i);
        return s + ")";
    }();
    plat::db::Query q(conexao);
    q.SetSQL(sql + lista);
    const int primeira = q.ParamCount() - static_cast<int>(kBloco);  // the keys are the last parameters
    for (std::size_t inicio = 0; inicio < chaves.size(); inicio += kBloco) {
        q.Close();
        if (fixos) fixos(q);
        for (std::size_t i = 0; i < kBloco; ++i)
            q.Params(primeira + static_cast<int>(i)).AsString(chaves[std::min(inicio + i, chaves.size() - 1)]);
        q.Open();
        for (; !q.Eof(); q.Next()) linha(q);
    }
    q.Close();
}

std::string ChaveDaColuna(plat::db::Query& q, int i) { return TLeituraPagina::Chave(q.Fields(i).AsString()); }

} // namespace

void TSincronizacaoJava::EsquecePagina() {
    pagina_.reset();
    linhasDaPagina_ = false;
    // A failed write leaves the stream failed; the next line reports it.
    if (logTexto_) logTexto_->flush();
}

namespace {

// The error rows of the context, the branch logged in and those ids, on the log store's connection.
void LeErros(TLeituraPagina& pagina, const std::string& contexto, const std::vector<std::string>& ids) {
    pagina.contextoErros = contexto;
    const std::string empresa = TSessao::getInstancia().getFilialLogada().Codempresa;
    ConsultaEmBlocos(
        TConexao::getInstancia().getConexao(),
        "SELECT IDTABELAJAVA FROM LOGERROSINCJAVA WHERE CONTEXTO = :PCONTEXTO AND CODEMPRESA = :PCODEMPRESA AND "
        "IDTABELAJAVA IN ",
        ids,
        [&](plat::db::Query& q) {
            q.ParamByName("PCONTEXTO").AsString(contexto);
            q.ParamByName("PCODEMPRESA").AsString(empresa);
        },
        [&](plat::db::Query& q) { pagina.erros.insert(q.Fields(0).AsInteger()); });
}

} // namespace

void TSincronizacaoJava::LeProdutosDaPagina(
    const std::vector<std::unique_ptr<dadosProdutoJavaSincronizacaoECF>>& registros) {
    pagina_.reset();
    try {
        auto pagina = std::make_unique<TLeituraPagina>(TLeituraPagina::Tipo::Produtos);
        std::vector<std::string> codigos, ids, grades, comGrade;
        for (const auto& r : registros) {
            if (!r) continue;
            codigos.push_back(TLeituraPagina::Chave(sincconv::Direita(r->codigo, 6)));
            ids.push_back(std::to_string(static_cast<int>(r->idItem)));
            if (r->arrayDadosRelacionamentoGrade) {
                if (!r->arrayDadosRelacionamentoGrade->relacionamentoGrade.empty()) comGrade.push_back(codigos.back());
                for (const auto& g : r->arrayDadosRelacionamentoGrade->relacionamentoGrade)
                    if (g) grades.push_back(std::to_string(g->idRelacionamentoGrade));
            }
        }
        ConsultaEmBlocos(
            *conexao_, "SELECT CODPROD FROM PRODUTO WHERE CODPROD IN ", codigos, nullptr,
            [&](plat::db::Query& q) { pagina->produtos.insert(ChaveDaColuna(q, 0)); }, "PRODUTO WHERE CODPROD");
        ConsultaEmBlocos(
            *conexao_, "SELECT CODPROD FROM PRODUTODETALHE WHERE CODPROD IN ", codigos, nullptr,
            [&](plat::db::Query& q) { pagina->detalhes.insert(ChaveDaColuna(q, 0)); }, "PRODUTODETALHE WHERE CODPROD");
        ConsultaEmBlocos(
            *conexao_, "SELECT CODPROD, CODGRADE FROM COMPPROD WHERE CODEMPRESA = :PCODEMPRESA AND CODPROD IN ",
            codigos, [this](plat::db::Query& q) { q.ParamByName("PCODEMPRESA").AsString(dados_.codEmpresa); },
            [&](plat::db::Query& q) { pagina->compprod.emplace(ChaveDaColuna(q, 0), ChaveDaColuna(q, 1)); }, "COMPPROD WHERE CODPROD");
        ConsultaEmBlocos(*conexao_, "SELECT CODPROD, CODGRADE FROM PRODGRADE WHERE CODPROD IN ", comGrade, nullptr,
                         [&](plat::db::Query& q) { pagina->prodgrade.emplace(ChaveDaColuna(q, 0), ChaveDaColuna(q, 1)); },
                         "PRODGRADE WHERE CODPROD");
        ConsultaEmBlocos(*conexao_, "SELECT COD_GRADE_JAVA FROM GRADE WHERE COD_GRADE_JAVA IN ", grades, nullptr,
                         [&](plat::db::Query& q) { pagina->gradesWeb.insert(ChaveDaColuna(q, 0)); },
                         "GRADE WHERE COD_GRADE_JAVA");
        LeErros(*pagina, "PRODUTO", ids);
        pagina_ = std::move(pagina);
    } catch (const std::exception&) {
        // Every record looks its rows up itself.
    }
}

void TSincronizacaoJava::LeClientesDaPagina(
    const std::vector<std::unique_ptr<dadosClienteJavaImportacaoECF>>& registros) {
    pagina_.reset();
    try {
        auto pagina = std::make_unique<TLeituraPagina>(TLeituraPagina::Tipo::Clientes);
        std::vector<std::string> codigos, ids;
        for (const auto& r : registros) {
            if (!r) continue;
            if (!r->codigo.empty()) codigos.push_back(TLeituraPagina::Chave(r->codigo));
            ids.push_back(std::to_string(static_cast<int>(r->id)));
        }
        ConsultaEmBlocos(*conexao_, "SELECT CODCLIENTE FROM CLIENTE WHERE CODCLIENTE IN ", codigos, nullptr,
                         [&](plat::db::Query& q) { pagina->clientes.insert(ChaveDaColuna(q, 0)); },
                         "CLIENTE WHERE CODCLIENTE");
        ConsultaEmBlocos(*conexao_, "SELECT CODCLIENTE FROM COMPCLIE WHERE CODCLIENTE IN ", codigos, nullptr,
                         [&](plat::db::Query& q) { pagina->complementos.insert(ChaveDaColuna(q, 0)); },
                         "COMPCLIE WHERE CODCLIENTE");
        LeErros(*pagina, "CLIENTE", ids);
        pagina_ = std::move(pagina);
    } catch (const std::exception&) {
        // Every record looks its rows up itself.
    }
}
