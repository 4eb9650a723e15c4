// The paged downloads of the registers: each step asks the service for what changed since the
// newest version held, stores a page per transaction and tells the service what it stored.
#include <algorithm>
#include <optional>
#include <functional>

#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/soap/remotable.h"
#include "platform/text/text.h"
#include "records/parametros.h"
#include "sync/passodownload.h"
#include "sync/pontoparada.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

namespace passo {

// The floor used as "everything changed since" when no version is held. ComPadrao puts it in place
// of a zero date.
TDateTime Padrao1950() { return plat::EncodeDate(1950, 1, 1); }

// Text that cannot be read as a version gives zero instead of an exception, the same value
// UltimaVersao gives when no version is held. Callers must therefore take zero as unknown, not as
// a real date.
TDateTime VersaoDoRegistro(const std::string& texto) {
    try {
        return sincconv::VersaoTexto(texto);
    } catch (const std::exception&) {
        return TDateTime(0);
    }
}

// Without a loaded branch the id is 0, and that 0 goes to the service like any other id, so a
// request made then does not fail here.
std::int64_t IdFilialWeb(const TSincronizacaoJava& e) { return e.Filial() ? e.Filial()->IdFilialJava : 0; }

// Closes one page. Normally it commits and then confirms the stored ids under the step's context.
// With confirmaNoFim it does neither: the id list is put aside in marcasAdiadas and the
// transaction stays open for the caller to commit and confirm later.
void FinalizaPagina(TSincronizacaoJava& e, const TPassoDownload& p, const TEstadoPagina& estado,
                    std::vector<std::string>& marcasAdiadas) {
    // Stays empty when the page stored nothing to confirm, and an empty list is never sent or put
    // aside. The builders would otherwise give an ids element with no id in it.
    std::string lista;
    // Steps with marcaTexto confirm the text ids that their writer gathered in idsTexto; the
    // numeric ids of the page are ignored for them.
    if (p.marcaTexto) {
        if (!estado.idsTexto.empty()) lista = TSincronizacaoJava::MontaListaIdsTexto(estado.idsTexto);
    } else if (!estado.ids.empty()) {
        lista = TSincronizacaoJava::MontaListaIds(estado.ids);
    }
    if (p.confirmaNoFim) {
        // Told only after the final commit: a failed commit must not lose records the server
        // believes stored.
        if (!lista.empty()) marcasAdiadas.push_back(lista);
        return;
    }
    // The commit has to come before the confirmations. If a confirmation fails, the page is
    // already stored here and the service merely does not know it yet; the other order could leave
    // the service counting on rows that were rolled back.
    e.ConfirmaTransacao();
    if (!lista.empty()) e.MarcaComoSincronizado(p.contexto, lista);
    // Grade relations have their own context on the service, so they need a second confirmation.
    // The flag set by the product writer decides this, not the length of the list.
    if (estado.usaGrade) e.MarcaComoSincronizado("GRADE", TSincronizacaoJava::MontaListaIds(estado.grades));
}

// Undoes the open transaction and records the error. The log entry is written after the rollback,
// so that the rollback cannot take it away.
void FalhaPasso(TSincronizacaoJava& e, const TPassoDownload& p, const std::exception& erro) {
    // A part of a larger step adds no grid line here, because the step that owns it writes its
    // own: SincronizaProdutos does so in its catch, with the legend of the part that was running.
    if (p.parteDeUmPasso) {
        e.CancelaTransacao();
        e.GravaLogProcesso(p.contexto, TSincronizacaoJava::LimpaMensagemErro(erro.what()));
        return;
    }
    e.AdicionaLinhaGrid(3, p.legenda, p.prefixoErro + erro.what());
    e.CancelaTransacao();
    e.GravaLogProcesso(p.contexto, TSincronizacaoJava::LimpaMensagemErro(erro.what()));
}

// Text of the grid line shown while the service is asked. With linhaParametros it also shows the
// bounds of the request: last id 120 and branch 7 give the version, 120 and 7 between the
// parentheses, and without filialNaLinha the 7 is left out.
std::string LinhaConsulta(const TSincronizacaoJava& e, const TPassoDownload& p, TDateTime versao,
                          std::int64_t ultimo) {
    if (!p.linhaParametros) return kConsultando;
    return std::string(kConsultando) + " PARAM(" + plat::DateTimeToStr(versao) + "," + std::to_string(ultimo) +
           (p.filialNaLinha ? "," + std::to_string(IdFilialWeb(e)) : std::string()) + ")";
}

// Two versions are the same when the service would receive the same text for them. Values that
// differ only by a fraction the wire format drops would produce an identical request, so comparing
// the numbers alone is not enough. The numeric test comes first and saves the formatting in the
// plain case.
bool MesmaVersaoNoPedido(TDateTime a, TDateTime b) {
    return a.value == b.value || plat::soap::WireFromDateTime(a) == plat::soap::WireFromDateTime(b);
}

// Never returns. It raises the error that ends a walk in which the service keeps answering one
// page, which could otherwise go on without end.
void PaginaRepetida() {
    throw plat::Exception("O serviço respondeu de novo a mesma página; a sincronização foi interrompida.");
}

} // namespace passo

using passo::IdFilialWeb;
using passo::Padrao1950;
using passo::VersaoDoRegistro;
using passo::VersaoTextoDe;
using passo::VersaoXmlDe;
using sincconv::IdTexto;

namespace {

// Zero means that no version is held, and is replaced by the 1950 floor. Steps that do not pass
// through here hand the zero on unchanged.
TDateTime ComPadrao(TDateTime v) { return v.value == 0 ? Padrao1950() : v; }

} // namespace

// Gives the service id of the row with the newest version, the highest id winning among equal
// versions. This is not the largest id: with ids 10, 7 and 9 at versions 5, 6 and 6 the answer is
// 9. Together with the newest version it marks where the next request continues, so both must
// follow the same order.
std::int64_t TSincronizacaoJava::RetornaUltimoId(const std::string& tabela, const std::string& tipo) {
    struct Coluna {
        const char* tabela;
        const char* coluna;
    };
    // Maps each table to the column that holds the service's id. A step that pages by id needs its
    // table here, in upper case, because the name is compared after UpperCase; a table not listed
    // gives 0.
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
        // Table and column come from the matched entry, not from the argument, so the caller's
        // text never becomes part of the statement.
        std::string sql = std::string("SELECT FIRST 1 ") + it->coluna + " AS ULTID FROM " + it->tabela;
        // The type narrows the search for PRODUTO alone, where products and services share one
        // table. For the other tables a type passed in is ignored.
        const bool comTipo = nome == "PRODUTO" && !tipo.empty();
        if (comTipo) sql += " WHERE TIPOSINC = :TIPO";
        // The id as second key makes the choice definite when several rows carry the same version,
        // as rows stored from one batch may.
        sql += std::string(" ORDER BY VERSION DESC, ") + it->coluna + " DESC";
        q.SetSQL(sql);
        if (comTipo) q.ParamByName("TIPO").AsString(tipo);
        q.Open();
        // The condition groups as end of data or null id, giving 0 in both cases. The value is
        // read before Close, since it belongs to the open row.
        const std::int64_t r = q.Eof() || q.FieldByName("ULTID").IsNull() ? 0 : q.FieldByName("ULTID").AsInteger();
        q.Close();
        return r;
    } catch (const std::exception&) {
        // A failed query counts as no id held, the same answer as for an empty table. UltimaVersao
        // differs: there the error goes up to the caller.
        return 0;
    }
}

// One walk of the products of the type for both: the newest version is the first row's (nulls
// sort last in descending order, as MAX leaves them out).
std::int64_t TSincronizacaoJava::RetornaUltimoIdEVersaoProduto(const std::string& tipo,
                                                              std::optional<TDateTime>& versao) {
    // Emptied first, so that a failure below leaves it without a value and a version from an
    // earlier call cannot be taken for this one. Empty means not read; zero means read, but no
    // version found.
    versao.reset();
    try {
        plat::db::Query& q = Consulta(1);
        q.Close();
        q.SetSQL("SELECT FIRST 1 IDPRODUTOJAVA AS ULTID, VERSION FROM PRODUTO WHERE TIPOSINC = :TIPO "
                 "ORDER BY VERSION DESC, IDPRODUTOJAVA DESC");
        q.ParamByName("TIPO").AsString(tipo);
        q.Open();
        std::int64_t r = 0;
        TDateTime v(0);
        if (!q.Eof()) {
            if (!q.FieldByName("ULTID").IsNull()) r = q.FieldByName("ULTID").AsInteger();
            if (!q.FieldByName("VERSION").IsNull()) v = q.FieldByName("VERSION").AsDateTime();
        }
        q.Close();
        // Set only once the whole read has succeeded. With no product of the type this stores zero
        // and returns 0, and the caller then needs no second query to learn that nothing is held.
        versao = v;
        return r;
    } catch (const std::exception&) {
        return 0;
    }
}

// Runs a statement that must return a column called VERSION. MAX over an empty table still yields
// one row, holding null, so the null test is what catches that case; the result is then zero.
// Errors are not caught here. It uses the same Consulta(1) as the last-id readers, so no caller
// may keep that query open across this call.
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
    // The type enters the statement as a literal quoted by QuotedStr.
    return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela + " WHERE TIPO = " + plat::QuotedStr(tipo));
}

// Differs from RetornaUltimaVersao only in filtering on TIPOSINC, the column that parts products
// ("1") from services ("2"). With an empty type the two build the same statement.
TDateTime TSincronizacaoJava::RetornaUltimaVersaoTipoSinc(const std::string& tabela, const std::string& tipo) {
    if (tipo.empty()) return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela);
    return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela + " WHERE TIPOSINC = " + plat::QuotedStr(tipo));
}

// The same query filtered on TIPO_JAVA, which parts cards ("1") from agreements ("2") within
// cartCon. With an empty type the column is not mentioned, so tables without it can be read too.
TDateTime TSincronizacaoJava::RetornaUltimaVersaoTipoJava(const std::string& tabela, const std::string& tipo) {
    if (tipo.empty()) return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela);
    return UltimaVersao("SELECT MAX(VERSION) AS VERSION FROM " + tabela + " WHERE TIPO_JAVA = " + plat::QuotedStr(tipo));
}

// The leading colons are needed: without them the name would resolve to this member and the call
// would recurse without end.
std::string TSincronizacaoJava::MontaListaIds(const std::vector<std::int64_t>& ids) { return ::MontaListaIds(ids); }

// Builds the same kind of list for ids that are text. Each id is put in as given, after a carriage
// return, and an empty vector still gives an enclosing element, which is why FinalizaPagina checks
// for emptiness first.
std::string TSincronizacaoJava::MontaListaIdsTexto(const std::vector<std::string>& ids) {
    std::string r = "<ids>";
    for (const auto& id : ids) r += "\r<id>" + id + "</id>";
    return r + "\r</ids>";
}

// Adds to the vector without clearing it, so the relations of all the products of a page end up in
// one confirmation. A product without relations may pass null.
void TSincronizacaoJava::AdicionaIdsGrade(const arrayDadosRelacionamentoGradeImportacaoECF* grades,
                                          std::vector<std::int64_t>& ids) {
    if (!grades) return;
    for (const auto& g : grades->relacionamentoGrade) ids.push_back(g->idRelacionamentoGrade);
}

// Tells the service that the listed ids are stored; call it after the commit that stored them. Any
// failure goes on as plat::Exception carrying the message alone, so callers cannot tell the
// original exception types apart.
void TSincronizacaoJava::MarcaComoSincronizado(const std::string& contexto, const std::string& ids) {
    try {
        Porta().marcaComoSincronizado(contexto, ids);
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
    // Reached only when the service accepted the confirmation, so the stop point carries the
    // context of a mark that really went through.
    PontoDeParada("confirmado:" + contexto);
}



// The pattern of the steps below: p holds the texts, the context and how to find what is already
// held, a holds how to fetch a page and store one record, and passo::Executa drives both. The
// context is also sent to the service when confirming, so it is not free text like the legend.
void TSincronizacaoJava::SincronizaClassificacaoFiscal() {
    passo::TPassoDownload p;
    p.legenda = "Classificação fiscal";
    p.contexto = "CLASSIFICACAOFISCAL";
    p.inicio = "Iniciando sincronização da classificação fiscal - CLASFISC";
    p.prefixoErro = "Erro durante sincronização Clas. Fiscal - ";
    p.paginado = true;
    p.ultimoId = [this] { return RetornaUltimoId("CLASFISC", ""); };
    // The lower-case name works here because the database folds unquoted identifiers.
    // RetornaUltimoId instead compares names itself, after converting them to upper case.
    p.ultimaVersao = [this] { return ComPadrao(RetornaUltimaVersao("clasfisc", "")); };
    using P = arrayDadosClassificacaoFiscalJavaImportacaoECF;
    using R = dadosClassificacaoFiscalJavaImportacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t l) {
        return porta.sincronizaDadosClassificacaoFiscal(v, l);
    };
    a.lista = &P::listaClassificacoesFiscais;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaClassificacaoFiscal(r);
        return r.idClassificacao;
    };
    a.id = [](const R& r) { return r.idClassificacao; };
    a.versao = VersaoXmlDe<R>;
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaCST() {
    passo::TPassoDownload p;
    p.legenda = "CST";
    p.contexto = "CST";
    p.inicio = "Iniciando sincronização do CST - CST";
    p.prefixoErro = "Erro durante sincronização CST - ";
    p.consultaAntes = true;
    p.ultimoId = [this] { return RetornaUltimoId("CST", ""); };
    // The empty type makes this a plain maximum over the table. No ComPadrao is applied, so an
    // empty table gives zero, not 1950.
    p.ultimaVersao = [this] { return RetornaUltimaVersaoTipoJava("cst", ""); };
    using P = arrayDadosCSTJavaSincronizacaoECF;
    using R = dadosCSTJavaSincronizacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t l) { return porta.sincronizaDadosCSTJava(v, l); };
    a.lista = &P::listaDeCST;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaCST(r);
        return r.idCST;
    };
    a.id = [](const R& r) { return r.idCST; };
    a.versao = VersaoTextoDe<R>;
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaCEST() {
    passo::TPassoDownload p;
    p.legenda = "Tabela CEST";
    p.contexto = "CEST";
    p.inicio = "Iniciando sincronização da Tabela CEST - ";
    p.prefixoErro = "Erro durante sincronização Tabela CEST - ";
    p.ultimoId = [this] { return RetornaUltimoId("CODCEST", ""); };
    p.ultimaVersao = [this] { return RetornaUltimaVersaoTipoJava("CODCEST", ""); };
    using P = arrayDadosCESTJavaSincronizacaoECF;
    using R = dadosCESTJavaSincronizacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t l) { return porta.sincronizaDadosCESTJava(v, l); };
    a.lista = &P::listaDeCEST;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaCEST(r);
        return r.idCEST;
    };
    a.id = [](const R& r) { return r.idCEST; };
    a.versao = VersaoTextoDe<R>;
    passo::Executa(*this, p, a);
}

// Products, then services, each part with the paged loop; a failure of the product part skips
// the services.
void TSincronizacaoJava::SincronizaProdutos() {
    // Declared outside the try so that the catch can name the part that failed: it reads "Produto"
    // until the services begin.
    std::string legenda = "Produto";
    // The first page's version comes with the last id; the later pages read it again.
    std::optional<TDateTime> lida;
    // Hands out the version read along with the last id once, then empties it, so a later call
    // queries again and sees the rows stored meanwhile. For each page the last id has to be read
    // before the version; in the other order a version left from the previous page would be used
    // as the current one.
    auto VersaoLidaOu = [this](std::optional<TDateTime>& versao, const char* tipo) {
        if (!versao) return RetornaUltimaVersaoTipoSinc("produto", tipo);
        const TDateTime v = *versao;
        versao.reset();
        return v;
    };
    try {
        AdicionaLinhaGrid(0, legenda, "Iniciando sincronização de produtos - PRODUTO");
        {
            passo::TPassoDownload p;
            p.legenda = legenda;
            p.contexto = "PRODUTO";
            p.paginado = p.levaFalha = p.linhaParametros = p.filialNaLinha = p.parteDeUmPasso = true;
            p.antecipaProxima = true;
            // Fills lida as a side effect, sparing the first page a second walk through the
            // products. If the read fails, lida stays empty and VersaoLidaOu runs its own query.
            p.ultimoId = [this, &lida] { return RetornaUltimoIdEVersaoProduto("1", lida); };
            p.ultimaVersao = [&lida, &VersaoLidaOu] { return ComPadrao(VersaoLidaOu(lida, "1")); };
            using P = arrayDadosProdutoJavaSincronizacaoECF;
            using R = dadosProdutoJavaSincronizacaoECF;
            passo::TAcesso<P, R> a;
            a.busca = [this](passo::Porta& porta, TDateTime v, std::int64_t l) {
                return porta.sincronizaDadosProdutosJava_v2(v, l, IdFilialWeb(*this));
            };
            a.lista = &P::produtos;
            a.grava = [this](const R& r, passo::TEstadoPagina& estado) {
                GravaProduto(r);
                // The relation ids are gathered per page in estado, and FinalizaPagina confirms
                // them under "GRADE" apart from the product ids.
                if (r.usaGrade) {
                    estado.usaGrade = true;
                    AdicionaIdsGrade(r.arrayDadosRelacionamentoGrade.get(), estado.grades);
                }
                return r.idItem;
            };
            a.id = [](const R& r) { return r.idItem; };
            a.versao = VersaoTextoDe<R>;
            a.antesPagina = [this](const std::vector<std::unique_ptr<R>>& registros) { LeProdutosDaPagina(registros); };
            passo::Executa(*this, p, a);
        }
        GravaLogTexto(std::string(132, '='));

        legenda = "Serviço";
        AdicionaLinhaGrid(0, legenda, "Iniciando sincronização dos serviços - PRODUTO");
        TParaDiv* primeiraSinc = TParametrosBO::getInstancia().getParaDiv("PRIMEIRASINCRONIZACAOJAVA");
        passo::TPassoDownload p;
        p.legenda = legenda;
        p.contexto = "SERVICO";
        p.paginado = p.levaFalha = p.linhaParametros = p.filialNaLinha = p.parteDeUmPasso = true;
        p.antecipaProxima = true;
        // Only when the parameter exists and equals 1 is each page of services committed and
        // confirmed by itself. Otherwise, including when the parameter is missing, the pages stay
        // in one transaction and their confirmations wait for the final commit.
        p.confirmaNoFim = !(primeiraSinc && primeiraSinc->CampoInteger == 1);
        // The same lida serves both parts. RetornaUltimoIdEVersaoProduto empties it on entry, so
        // no product version can leak into the request for services.
        p.ultimoId = [this, &lida] { return RetornaUltimoIdEVersaoProduto("2", lida); };
        p.ultimaVersao = [&lida, &VersaoLidaOu] { return ComPadrao(VersaoLidaOu(lida, "2")); };
        using P = arrayDadosServicoJavaSincronizacaoECF;
        using R = dadosServicoJavaSincronizacaoECF;
        passo::TAcesso<P, R> a;
        a.busca = [this](passo::Porta& porta, TDateTime v, std::int64_t l) {
            return porta.sincronizaDadosServicosJava(v, l, IdFilialWeb(*this));
        };
        a.lista = &P::servicos;
        a.grava = [this](const R& r, passo::TEstadoPagina&) {
            GravaServico(r);
            return r.idItem;
        };
        a.id = [](const R& r) { return r.idItem; };
        a.versao = VersaoTextoDe<R>;
        passo::Executa(*this, p, a);
    } catch (const std::exception& e) {
        // This is the one place that shows the grid line for either part, since FalhaPasso leaves
        // it out for them. It also covers errors raised between the parts, such as while reading
        // the parameter.
        AdicionaLinhaGrid(3, legenda, std::string("Erro durante sincronização Produto/Servico - ") + e.what());
        CancelaTransacao();
    }
    GravaLogTexto(std::string(132, '='));
}

void TSincronizacaoJava::SincronizaClientes() {
    // Captured by reference by preparo and grava, so it must outlive both. The preparation has to
    // run before the first record is stored, or the comparison below would be made against 0.
    std::int64_t avulso = 0;
    passo::TPassoDownload p;
    p.legenda = "Cliente";
    p.contexto = "CLIENTE";
    p.inicio = "Iniciando sincronização de clientes - CLIENTE";
    p.prefixoErro = "Erro durante sincronização Cliente - ";
    p.paginado = p.levaFalha = p.linhaParametros = p.antecipaProxima = true;
    p.preparo = [this, &avulso] { avulso = Porta().idClienteAvulso(); };
    p.ultimoId = [this] { return RetornaUltimoId("CLIENTE", ""); };
    p.ultimaVersao = [this] { return ComPadrao(RetornaUltimaVersao("cliente", "")); };
    using P = arrayDadosClienteJavaSincronizacaoECF;
    using R = dadosClienteJavaImportacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t l) {
        return porta.sincronizaDadosClientesJava_v2(v, l);
    };
    a.lista = &P::clientes;
    a.grava = [this, &avulso](const R& r, passo::TEstadoPagina&) -> std::int64_t {
        // A client without a code is not stored, and 0 is returned in place of its id because
        // there is nothing to confirm.
        if (r.codigo.empty()) return 0;
        GravaCliente(r, r.id == avulso);
        return r.id;
    };
    a.id = [](const R& r) { return r.id; };
    a.versao = VersaoTextoDe<R>;
    a.antesPagina = [this](const std::vector<std::unique_ptr<R>>& registros) { LeClientesDaPagina(registros); };
    passo::Executa(*this, p, a);
}

// Bounded by the version alone: no ultimoId is set and the fetch ignores its last argument. The
// code arrives as text, and IdTexto turns it into the number used as id.
void TSincronizacaoJava::SincronizaCondicaoPagamento() {
    passo::TPassoDownload p;
    p.legenda = "Condição de pagamento";
    p.contexto = "CONDICAOPAGAMENTO";
    p.inicio = "Iniciando sincronização da condição de pagamento - CONDPAG";
    p.prefixoErro = "Erro durante sincronização Cond. Pagamento - ";
    p.ultimaVersao = [this] { return RetornaUltimaVersao("condPag", ""); };
    using P = arrayDadosCondPagJavaSincronizacaoECF;
    using R = dadosCondPagJavaImportacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t) { return porta.sincronizaDadosCondPagJava(v); };
    a.lista = &P::dadosCondPag;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaCondicaoPagamento(r);
        return IdTexto(r.codCondPag);
    };
    a.id = [](const R& r) { return IdTexto(r.codCondPag); };
    a.versao = VersaoTextoDe<R>;
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaVendedores() {
    passo::TPassoDownload p;
    p.legenda = "Vendedor";
    p.contexto = "VENDEDOR";
    p.inicio = "Iniciando sincronização de vendedores - VENDEND";
    p.prefixoErro = "Erro durante sincronização Vendedores - ";
    p.ultimaVersao = [this] { return RetornaUltimaVersao("vendend", ""); };
    using P = arrayDadosVendedorJavaSincronizacaoECF;
    using R = dadosVendedorJavaSincronizacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t) { return porta.sincronizaDadosVendedorJava(v); };
    a.lista = &P::dadosVend;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaVendedor(r);
        return r.id;
    };
    a.id = [](const R& r) { return r.id; };
    a.versao = VersaoTextoDe<R>;
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaConvenios() {
    passo::TPassoDownload p;
    p.legenda = "Convênio";
    p.contexto = "CONVENIO";
    p.inicio = "Iniciando sincronização de convênios - CARTCON";
    p.prefixoErro = "Erro durante sincronização Convenios - ";
    // Agreements and cards share cartCon, so each must look at its own type. Were cards at 10:00
    // and agreements at 09:00, an unfiltered maximum would ask from 10:00 and miss an agreement
    // changed at 09:30.
    p.ultimaVersao = [this] { return RetornaUltimaVersaoTipoJava("cartCon", "2"); };
    using P = arrayDadosConvenioJavaSincronizacaoECF;
    using R = dadosConvenioJavaImportacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t) { return porta.sincronizaDadosConvenioJava(v); };
    a.lista = &P::dadosConv;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaConvenio(r, false);
        return IdTexto(r.idConvenioCartao);
    };
    a.id = [](const R& r) { return IdTexto(r.idConvenioCartao); };
    a.versao = VersaoXmlDe<R>;
    passo::Executa(*this, p, a);
}

namespace {

// Cards and finance companies: the upsert confirms the plan ids it created.
passo::TAcesso<arrayDadosAdmCartaoJavaSincronizacaoECF, dadosAdmCartaoJavaImportacaoECF> AcessoAdm() {
    using R = dadosAdmCartaoJavaImportacaoECF;
    // Returned without busca and grava, which need the synchronizer object; the caller must set
    // both before Executa.
    passo::TAcesso<arrayDadosAdmCartaoJavaSincronizacaoECF, R> a;
    a.lista = &arrayDadosAdmCartaoJavaSincronizacaoECF::dadosAdmCartao;
    a.id = [](const R& r) { return IdTexto(r.idConvenioCartao); };
    a.versao = VersaoXmlDe<R>;
    return a;
}

} // namespace

void TSincronizacaoJava::SincronizaCartoes() {
    passo::TPassoDownload p;
    p.legenda = "Cartão";
    p.contexto = "CARTAO";
    p.inicio = "Iniciando sincronização de cartões - CARTCON";
    p.prefixoErro = "Erro durante sincronização Cartões - ";
    p.marcaTexto = true;
    p.ultimaVersao = [this] { return RetornaUltimaVersaoTipoJava("cartCon", "1"); };
    auto a = AcessoAdm();
    a.busca = [this](passo::Porta& porta, TDateTime v, std::int64_t) {
        return porta.sincronizaDadosAdmCartaoJava_v2(v, IdFilialWeb(*this));
    };
    // GravaCartao adds the ids to confirm to idsTexto itself. The 0 returned plays no part in the
    // confirmation, because marcaTexto makes FinalizaPagina use the text list.
    a.grava = [this](const dadosAdmCartaoJavaImportacaoECF& r, passo::TEstadoPagina& estado) -> std::int64_t {
        GravaCartao(r, estado.idsTexto);
        return 0;
    };
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaFinanceiras() {
    passo::TPassoDownload p;
    p.legenda = "Financeira";
    p.contexto = "FINANCEIRA";
    p.inicio = "Iniciando sincronização de financeiras - FINANCEIRA";
    p.prefixoErro = "Erro durante sincronização Financeiras - ";
    p.marcaTexto = true;
    p.ultimaVersao = [this] { return RetornaUltimaVersao("financeira", ""); };
    using P = arrayDadosAdmFinanceiraJavaSincronizacaoECF;
    using R = dadosAdmCartaoJavaImportacaoECF;
    // Built here and not with AcessoAdm because the page type is another one, although the records
    // inside are the same type as for cards.
    passo::TAcesso<P, R> a;
    a.lista = &P::dadosAdmCartao;
    a.id = [](const R& r) { return IdTexto(r.idConvenioCartao); };
    a.versao = VersaoXmlDe<R>;
    a.busca = [this](passo::Porta& porta, TDateTime v, std::int64_t) {
        return porta.sincronizaDadosAdmFinanceiraJava(v, IdFilialWeb(*this));
    };
    a.grava = [this](const R& r, passo::TEstadoPagina& estado) -> std::int64_t {
        GravaFinanceira(r, estado.idsTexto);
        return 0;
    };
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaCarteiraDigital() {
    passo::TPassoDownload p;
    p.legenda = "Carteira Digital";
    p.contexto = "CARTEIRADIGITAL";
    p.inicio = "Iniciando sincronização de carteira digital - CARTEIRADIGITAL";
    p.prefixoErro = "Erro durante sincronização Carteira Digital - ";
    p.marcaTexto = true;
    // Unlike cards and finance companies, this request is bounded by the last id as well as the
    // version, while the confirmation still uses the text ids gathered by the writer.
    p.ultimoId = [this] { return RetornaUltimoId("CARTEIRADIGITAL", ""); };
    p.ultimaVersao = [this] { return RetornaUltimaVersao("CarteiraDigital", ""); };
    using P = arrayDadosCarteiraDigital;
    using R = dadoCarteiraDigital;
    passo::TAcesso<P, R> a;
    a.busca = [this](passo::Porta& porta, TDateTime v, std::int64_t l) {
        return porta.sincronizaDadosCarteiraDigital(v, l, IdFilialWeb(*this));
    };
    a.lista = &P::dados;
    a.grava = [this](const R& r, passo::TEstadoPagina& estado) -> std::int64_t {
        GravaCarteiraDigital(r, estado.idsTexto);
        return 0;
    };
    a.id = [](const R& r) { return r.idCarteiraDigitalMirvanoWeb; };
    a.versao = VersaoXmlDe<R>;
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaUsuarios() {
    passo::TPassoDownload p;
    p.legenda = "Usuários";
    p.contexto = "USUARIO";
    p.inicio = "Iniciando sincronização de usuários - CADUSUA";
    p.prefixoErro = "Erro durante sincronização Usuarios - ";
    // Users are asked for by version and branch, with no last id, so the third argument of the
    // fetch goes unused.
    p.ultimaVersao = [this] { return RetornaUltimaVersao("cadUsua", ""); };
    using P = arrayDadosUsuariosJavaSincronizacaoECF;
    using R = dadosUsuarioJavaSincronizacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [this](passo::Porta& porta, TDateTime v, std::int64_t) {
        return porta.sincronizaDadosUsuarioJava_v2(v, IdFilialWeb(*this));
    };
    a.lista = &P::usuarios;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaUsuario(r);
        return r.idUsuarioJava;
    };
    a.id = [](const R& r) { return r.idUsuarioJava; };
    a.versao = VersaoTextoDe<R>;
    passo::Executa(*this, p, a);
}

void TSincronizacaoJava::SincronizaKits() {
    passo::TPassoDownload p;
    p.legenda = "Kit";
    p.contexto = "KIT";
    p.inicio = "Iniciando sincronização do Kit - KITCAB";
    p.prefixoErro = "Erro durante sincronização Kit - ";
    p.ultimoId = [this] { return RetornaUltimoId("KITCAB", ""); };
    p.ultimaVersao = [this] { return RetornaUltimaVersao("KITCAB", ""); };
    using P = arrayDadosKitJavaSincronizacaoECF;
    using R = dadosKitJavaSincronizacaoECF;
    passo::TAcesso<P, R> a;
    a.busca = [](passo::Porta& porta, TDateTime v, std::int64_t l) { return porta.sincronizaDadosKitJava(v, l); };
    a.lista = &P::kits;
    a.grava = [this](const R& r, passo::TEstadoPagina&) {
        GravaKit(r);
        return r.idKit;
    };
    a.id = [](const R& r) { return r.idKit; };
    a.versao = VersaoTextoDe<R>;
    passo::Executa(*this, p, a);
}

// The DAV change log: the whole answer goes to one writer, nothing is confirmed; the next
// request is bounded by the newest D2 version alone.
void TSincronizacaoJava::SincronizaRegistrosD() {
    const std::string legenda = "Registros D";
    const std::string contexto = "REGISTROD";
    AdicionaLinhaGrid(0, legenda, "Iniciando sincronização de Registros D");
    try {
        const TDateTime versao = RetornaUltimaVersao("ECF_REGISTROD2", "");
        // The count for the progress bar is asked with the same version as the fetch below, so
        // that both speak of the same set of changes; the last id is 0 because this step has none.
        AtualizaProgresso(legenda, Porta().quantidadeMaxBarraProgresso(contexto, versao, 0, IdFilialWeb(*this)));
        AdicionaLinhaGrid(0, legenda, passo::kConsultando);
        auto resposta = Porta().buscaLogDav(versao);
        if (resposta.empty()) {
            AdicionaLinhaGrid(0, legenda, passo::kNadaASincronizar);
        } else {
            AdicionaLinhaGrid(0, legenda, "Sincronizando registros...");
            GravaRegistroD(resposta);
        }
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(3, legenda, std::string("Erro durante sincronização Registros D - ") + e.what());
        // Same order as in FalhaPasso: roll back first, then log, so that the entry is not undone
        // with the data.
        CancelaTransacao();
        GravaLogProcesso(contexto, LimpaMensagemErro(e.what()));
    }
    GravaLogTexto(std::string(132, '='));
}
