// The paged downloads of the registers: each step asks the service for what changed since the
// newest version held, stores a page per transaction and tells the service what it stored.
#include <algorithm>
#include <functional>

#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/parametros.h"
#include "sync/sincronizacaojava.h"
#include "sync/ws/importapedidojava.h"

namespace {

const char* const kNadaASincronizar = "Não foi encontrado nenhum registro para sincronizar";
const char* const kConsultando = "Consultando sistema retaguarda...";

TDateTime Padrao1950() { return plat::EncodeDate(1950, 1, 1); }

TDateTime ComPadrao(TDateTime v) { return v.value == 0 ? Padrao1950() : v; }

// The version of a failed record for its error row; 0 when its own text does not convert.
TDateTime VersaoDoRegistro(const std::string& texto) {
    try {
        return sincconv::VersaoTexto(texto);
    } catch (const std::exception&) {
        return TDateTime(0);
    }
}

} // namespace

std::int64_t TSincronizacaoJava::RetornaUltimoId(const std::string& tabela, const std::string& tipo) {
    struct Coluna {
        const char* tabela;
        const char* coluna;
    };
    static const Coluna colunas[] = {
        {"PRODUTO", "IDPRODUTOJAVA"},      {"CLIENTE", "IDCLIENTEJAVA"},
        {"CARGATRIB", "IDCARGATRIBJAVA"},  {"CODCEST", "IDCESTJAVA"},
        {"PROMOCAOPRODUTO", "IDPROMOCAOJAVA"}, {"CST", "IDCSTJAVA"},
        {"CLASFISC", "IDCLASFISCJAVA"},    {"KITCAB", "IDKITJAVA"},
        {"IMPOSTOPRODUTOJAVA", "ID"},      {"CARTEIRADIGITAL", "IDCARTEIRADIGITALMIRVANOWEB"},
    };
    const std::string nome = plat::UpperCase(tabela);
    const auto it = std::find_if(std::begin(colunas), std::end(colunas),
                                 [&nome](const Coluna& c) { return nome == c.tabela; });
    if (it == std::end(colunas)) return 0;
    try {
        plat::db::Query& q = Consulta(1);
        q.Close();
        std::string sql = std::string("SELECT FIRST 1 ") + it->coluna + " AS ULTID FROM " + it->tabela;
        const bool comTipo = nome == "PRODUTO" && !tipo.empty();
        if (comTipo) sql += " WHERE TIPOSINC = :TIPO";
        sql += std::string(" ORDER BY VERSION DESC, ") + it->coluna + " DESC";
        q.SetSQL(sql);
        if (comTipo) q.ParamByName("TIPO").AsString(tipo);
        q.Open();
        const std::int64_t r = q.Eof() || q.FieldByName("ULTID").IsNull() ? 0 : q.FieldByName("ULTID").AsInteger();
        q.Close();
        return r;
    } catch (const std::exception&) {
        return 0;
    }
}

TDateTime TSincronizacaoJava::UltimaVersao(const std::string& sql) {
    plat::db::Query& q = Consulta(1);
    q.Close();
    q.SetSQL(sql);
    q.Open();
    const TDateTime r = q.Eof() || q.FieldByName("VERSION").IsNull() ? TDateTime(0) : q.FieldByName("VERSION").AsDateTime();
    q.Close();
    return r;
}

// The table names are the program's own; the type is a bound value.
TDateTime TSincronizacaoJava::RetornaUltimaVersao(const std::string& tabela, const std::string& tipo) {
    if (tipo.empty()) return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela);
    return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela + " WHERE TIPO = " + plat::QuotedStr(tipo));
}

TDateTime TSincronizacaoJava::RetornaUltimaVersaoTipoSinc(const std::string& tabela, const std::string& tipo) {
    if (tipo.empty()) return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela);
    return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela + " WHERE TIPOSINC = " + plat::QuotedStr(tipo));
}

TDateTime TSincronizacaoJava::RetornaUltimaVersaoTipoJava(const std::string& tabela, const std::string& tipo) {
    if (tipo.empty()) return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela);
    return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela + " WHERE TIPO_JAVA = " + plat::QuotedStr(tipo));
}

std::string TSincronizacaoJava::MontaListaIds(const std::vector<std::int64_t>& ids) { return ::MontaListaIds(ids); }

std::string TSincronizacaoJava::MontaListaIdsTexto(const std::vector<std::string>& ids) {
    std::string r = "<ids>";
    for (const auto& id : ids) r += "\r<id>" + id + "</id>";
    return r + "\r</ids>";
}

void TSincronizacaoJava::AdicionaIdsGrade(const arrayDadosRelacionamentoGradeImportacaoECF* grades,
                                          std::vector<std::int64_t>& ids) {
    if (!grades) return;
    for (const auto& g : grades->relacionamentoGrade) ids.push_back(g->idRelacionamentoGrade);
}

void TSincronizacaoJava::MarcaComoSincronizado(const std::string& contexto, const std::string& ids) {
    try {
        Porta().marcaComoSincronizado(contexto, ids);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

namespace {

std::int64_t IdFilialWeb(TSincronizacaoJava& e) { return e.Filial() ? e.Filial()->IdFilialJava : 0; }

} // namespace

void TSincronizacaoJava::SincronizaClassificacaoFiscal() {
    const std::string legenda = "Classificação fiscal";
    const std::string contexto = "CLASSIFICACAOFISCAL";
    AdicionaLinhaGrid(0, legenda, "Iniciando sincronização da classificação fiscal - CLASFISC");
    bool primeira = true;
    try {
        std::int64_t ultimo = RetornaUltimoId("CLASFISC", "");
        for (;;) {
            const TDateTime versao = ComPadrao(RetornaUltimaVersao("clasfisc", ""));
            if (primeira) {
                AtualizaProgresso(legenda, Porta().quantidadeMaxBarraProgresso(contexto, versao, ultimo, IdFilialWeb(*this)));
                primeira = false;
            }
            AdicionaLinhaGrid(0, legenda, kConsultando);
            auto pagina = Porta().sincronizaDadosClassificacaoFiscal(versao, ultimo);
            if (!pagina || pagina->listaClassificacoesFiscais.empty()) {
                AdicionaLinhaGrid(0, legenda, kNadaASincronizar);
                break;
            }
            const auto& registros = pagina->listaClassificacoesFiscais;
            IniciaTransacao();
            AdicionaLinhaGrid(0, legenda, std::to_string(registros.size()) + " registros para sincronizar...");
            std::vector<std::int64_t> ids(registros.size(), 0);
            for (std::size_t i = 0; i < registros.size(); ++i) {
                const auto& r = *registros[i];
                try {
                    ultimo = r.idClassificacao;
                    GravaClassificacaoFiscal(r);
                    ids[i] = r.idClassificacao;
                    AtualizaProgresso("", 0);
                } catch (const std::exception& e) {
                    GravaLogErro(contexto, e.what(), r.version.value_or(TDateTime(0)), r.idClassificacao);
                }
            }
            ConfirmaTransacao();
            MarcaComoSincronizado(contexto, MontaListaIds(ids));
        }
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, legenda, std::string("Erro durante sincronização Clas. Fiscal - ") + e.what());
        CancelaTransacao();
        GravaLogProcesso(contexto, LimpaMensagemErro(e.what()));
    }
    GravaLogTexto(std::string(132, '='));
}

// The one-page steps of the small tax tables.
template <class Pagina, class Registro>
static void PassoUmaPagina(TSincronizacaoJava& e, const std::string& legenda, const std::string& contexto,
                           const std::string& inicio, const std::string& prefixoErro,
                           const std::function<std::int64_t()>& ultimoId,
                           const std::function<TDateTime()>& ultimaVersao,
                           const std::function<std::unique_ptr<Pagina>(TDateTime, std::int64_t)>& busca,
                           const std::function<const std::vector<std::unique_ptr<Registro>>&(const Pagina&)>& lista,
                           const std::function<void(const Registro&)>& grava,
                           const std::function<std::int64_t(const Registro&)>& idDe,
                           const std::function<TDateTime(const Registro&)>& versaoDe, bool consultaAntes) {
    e.AdicionaLinhaGrid(0, legenda, inicio);
    try {
        if (consultaAntes) e.AdicionaLinhaGrid(0, legenda, kConsultando);
        const std::int64_t ultimo = ultimoId();
        const TDateTime versao = ultimaVersao();
        e.AtualizaProgresso(legenda, e.Porta().quantidadeMaxBarraProgresso(contexto, versao, ultimo, IdFilialWeb(e)));
        if (!consultaAntes) e.AdicionaLinhaGrid(0, legenda, kConsultando);
        auto pagina = busca(versao, ultimo);
        if (!pagina || lista(*pagina).empty()) {
            e.AdicionaLinhaGrid(0, legenda, kNadaASincronizar);
        } else {
            const auto& registros = lista(*pagina);
            e.IniciaTransacao();
            e.AdicionaLinhaGrid(0, legenda, std::to_string(registros.size()) + " registros para sincronizar...");
            std::vector<std::int64_t> ids(registros.size(), 0);
            for (std::size_t i = 0; i < registros.size(); ++i) {
                const auto& r = *registros[i];
                try {
                    grava(r);
                    ids[i] = idDe(r);
                    e.AtualizaProgresso("", 0);
                } catch (const std::exception& x) {
                    e.GravaLogErro(contexto, x.what(), versaoDe(r), idDe(r));
                }
            }
            e.ConfirmaTransacao();
            e.MarcaComoSincronizado(contexto, TSincronizacaoJava::MontaListaIds(ids));
        }
    } catch (const std::exception& x) {
        e.AdicionaLinhaGrid(3, legenda, prefixoErro + x.what());
        e.CancelaTransacao();
        e.GravaLogProcesso(contexto, TSincronizacaoJava::LimpaMensagemErro(x.what()));
    }
    e.GravaLogTexto(std::string(132, '='));
}

void TSincronizacaoJava::SincronizaCST() {
    PassoUmaPagina<arrayDadosCSTJavaSincronizacaoECF, dadosCSTJavaSincronizacaoECF>(
        *this, "CST", "CST", "Iniciando sincronização do CST - CST", "Erro durante sincronização CST - ",
        [this] { return RetornaUltimoId("CST", ""); }, [this] { return RetornaUltimaVersaoTipoJava("cst", ""); },
        [this](TDateTime v, std::int64_t l) { return Porta().sincronizaDadosCSTJava(v, l); },
        [](const arrayDadosCSTJavaSincronizacaoECF& p) -> const auto& { return p.listaDeCST; },
        [this](const dadosCSTJavaSincronizacaoECF& r) { GravaCST(r); },
        [](const dadosCSTJavaSincronizacaoECF& r) { return r.idCST; },
        [](const dadosCSTJavaSincronizacaoECF& r) { return VersaoDoRegistro(r.version); }, true);
}

void TSincronizacaoJava::SincronizaCEST() {
    PassoUmaPagina<arrayDadosCESTJavaSincronizacaoECF, dadosCESTJavaSincronizacaoECF>(
        *this, "Tabela CEST", "CEST", "Iniciando sincronização da Tabela CEST - ",
        "Erro durante sincronização Tabela CEST - ", [this] { return RetornaUltimoId("CODCEST", ""); },
        [this] { return RetornaUltimaVersaoTipoJava("CODCEST", ""); },
        [this](TDateTime v, std::int64_t l) { return Porta().sincronizaDadosCESTJava(v, l); },
        [](const arrayDadosCESTJavaSincronizacaoECF& p) -> const auto& { return p.listaDeCEST; },
        [this](const dadosCESTJavaSincronizacaoECF& r) { GravaCEST(r); },
        [](const dadosCESTJavaSincronizacaoECF& r) { return r.idCEST; },
        [](const dadosCESTJavaSincronizacaoECF& r) { return VersaoDoRegistro(r.version); }, false);
}

// Products, then services. A record that failed last on a page is asked for again from its own
// version and id, so that it is not skipped by a newer version stored before it.
void TSincronizacaoJava::SincronizaProdutos() {
    const std::int64_t filial = IdFilialWeb(*this);
    auto parametros = [&](TDateTime v, std::int64_t l, bool comFilial) {
        return std::string(kConsultando) + " PARAM(" + plat::DateTimeToStr(v) + "," + std::to_string(l) +
               (comFilial ? "," + std::to_string(filial) : std::string()) + ")";
    };
    std::string legenda = "Produto";
    try {
        // Products.
        AdicionaLinhaGrid(0, legenda, "Iniciando sincronização de produtos - PRODUTO");
        IniciaTransacao();
        try {
            std::int64_t ultimo = RetornaUltimoId("PRODUTO", "1");
            bool primeira = true, falhou = false;
            TDateTime versaoFalha(0);
            for (;;) {
                TDateTime versao = falhou ? versaoFalha : ComPadrao(RetornaUltimaVersaoTipoSinc("produto", "1"));
                if (primeira) {
                    AtualizaProgresso(legenda, Porta().quantidadeMaxBarraProgresso("PRODUTO", versao, ultimo, filial));
                    primeira = false;
                }
                AdicionaLinhaGrid(0, legenda, parametros(versao, ultimo, true));
                auto pagina = Porta().sincronizaDadosProdutosJava_v2(versao, ultimo, filial);
                if (!pagina || pagina->produtos.empty()) {
                    AdicionaLinhaGrid(0, legenda, kNadaASincronizar);
                    break;
                }
                falhou = false;
                const auto& registros = pagina->produtos;
                IniciaTransacao();
                AdicionaLinhaGrid(0, legenda, std::to_string(registros.size()) + " registros para sincronizar...");
                std::vector<std::int64_t> ids(registros.size(), 0), grades;
                bool usaGrade = false;
                for (std::size_t i = 0; i < registros.size(); ++i) {
                    const auto& r = *registros[i];
                    try {
                        ultimo = r.idItem;
                        GravaProduto(r);
                        ids[i] = r.idItem;
                        if (r.usaGrade) {
                            usaGrade = true;
                            AdicionaIdsGrade(r.arrayDadosRelacionamentoGrade.get(), grades);
                        }
                        falhou = false;
                        AtualizaProgresso("", 0);
                    } catch (const std::exception& e) {
                        versaoFalha = VersaoDoRegistro(r.version);
                        falhou = true;
                        GravaLogErro("PRODUTO", e.what(), versaoFalha, r.idItem);
                    }
                }
                ConfirmaTransacao();
                MarcaComoSincronizado("PRODUTO", MontaListaIds(ids));
                if (usaGrade) MarcaComoSincronizado("GRADE", MontaListaIds(grades));
            }
        } catch (const std::exception& e) {
            CancelaTransacao();
            GravaLogProcesso("PRODUTO", LimpaMensagemErro(e.what()));
            throw;
        }
        GravaLogTexto(std::string(132, '='));

        // Services.
        legenda = "Serviço";
        AdicionaLinhaGrid(0, legenda, "Iniciando sincronização dos serviços - PRODUTO");
        TParaDiv* primeiraSinc = TParametrosBO::getInstancia().getParaDiv("PRIMEIRASINCRONIZACAOJAVA");
        const bool primeiraSincronizacao = primeiraSinc && primeiraSinc->CampoInteger == 1;
        std::vector<std::string> marcasPendentes;
        try {
            IniciaTransacao();
            std::int64_t ultimo = RetornaUltimoId("PRODUTO", "2");
            bool primeira = true, falhou = false;
            TDateTime versaoFalha(0);
            for (;;) {
                TDateTime versao = falhou ? versaoFalha : ComPadrao(RetornaUltimaVersaoTipoSinc("produto", "2"));
                if (primeira) {
                    AtualizaProgresso(legenda, Porta().quantidadeMaxBarraProgresso("SERVICO", versao, ultimo, filial));
                    primeira = false;
                }
                AdicionaLinhaGrid(0, legenda, parametros(versao, ultimo, true));
                auto pagina = Porta().sincronizaDadosServicosJava(versao, ultimo, filial);
                if (!pagina || pagina->servicos.empty()) {
                    AdicionaLinhaGrid(0, legenda, kNadaASincronizar);
                    break;
                }
                falhou = false;
                const auto& registros = pagina->servicos;
                IniciaTransacao();
                AdicionaLinhaGrid(0, legenda, std::to_string(registros.size()) + " registros para sincronizar...");
                std::vector<std::int64_t> ids(registros.size(), 0);
                for (std::size_t i = 0; i < registros.size(); ++i) {
                    const auto& r = *registros[i];
                    try {
                        ultimo = r.idItem;
                        GravaServico(r);
                        ids[i] = r.idItem;
                        falhou = false;
                        AtualizaProgresso("", 0);
                    } catch (const std::exception& e) {
                        versaoFalha = VersaoDoRegistro(r.version);
                        falhou = true;
                        GravaLogErro("SERVICO", e.what(), versaoFalha, r.idItem);
                    }
                }
                if (primeiraSincronizacao) {
                    ConfirmaTransacao();
                    MarcaComoSincronizado("SERVICO", MontaListaIds(ids));
                } else {
                    // Told only after the final commit: a failed commit must not lose services
                    // the server believes stored.
                    marcasPendentes.push_back(MontaListaIds(ids));
                }
            }
            ConfirmaTransacao();
            for (const auto& m : marcasPendentes) MarcaComoSincronizado("SERVICO", m);
        } catch (const std::exception& e) {
            CancelaTransacao();
            GravaLogProcesso("SERVICO", LimpaMensagemErro(e.what()));
            throw;
        }
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, legenda, std::string("Erro durante sincronização Produto/Servico - ") + e.what());
        CancelaTransacao();
    }
    GravaLogTexto(std::string(132, '='));
}
