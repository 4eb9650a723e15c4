/*
 * Keeps records as ready-written XML, grouped by operation and sorted by id, and answers the
 * synchronisation calls from them page by page. Typed records and files from a folder both end in
 * AdicionaNo, which writes the XML and inserts it; Responde then picks records with Seleciona and
 * joins their texts. Uploaded customers and reductions are remembered by Recebe, so that later
 * queries can return them. The public methods take lock_ themselves, while Recebe and Seleciona
 * count on Responde holding it. The builders at the end make filled-in records from a few
 * arguments, for passing to Adiciona.
 */
#include "standin/modeloweb.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/soap/remotable.h"
#include "platform/text/text.h"
#include "standin/standin.h"
#include "bindings/sync/importapedidojava.h"

namespace standin {

namespace {

using plat::soap::XmlNode;

// How the model pages one entity.
struct Entidade {
    // Also the key of registros_ and, with ".xml" added, the file name CarregaPasta looks for.
    const char* operacao;
    const char* contexto;     // of quantidadeMaxBarraProgresso
    const char* lista;        // element of each record inside `return` ("" for a plain array)
    // Read as a whole number for sorting and paging, even where the record declares it as text.
    const char* campoId;
    const char* campoVersao;  // "" when the records have no version
    const char* campoFilial;  // "" when the records have no branch
    // Serves the records stored under operacao, picked by id instead of by page.
    const char* pelosIds;     // the "...PelosIds" operation, or ""
};

// The lookups below take the first row that matches. Unused columns must be "" and not null,
// because the code tests them by reading their first character. Two rows may share a list and an
// id field, as the CARTAO and FINANCEIRA ones do, since their records are stored under different
// operations.
const Entidade kEntidades[] = {
    {"sincronizaDadosClassificacaoFiscal", "CLASSIFICACAOFISCAL", "listaClassificacoesFiscais", "idClassificacao",
     "version", "", "sincronizaClassificacaoFiscalPelosIds"},
    {"sincronizaDadosCSTJava", "CST", "listaDeCST", "idCST", "version", "", "sincronizaCSTPelosIds"},
    {"sincronizaDadosCESTJava", "CEST", "listaDeCEST", "idCEST", "version", "", "sincronizaCestPelosIds"},
    {"sincronizaDadosProdutosJava_v2", "PRODUTO", "produtos", "idItem", "version", "", "sincronizaProdutoPelosIds"},
    {"sincronizaDadosServicosJava", "SERVICO", "servicos", "idItem", "version", "", "sincronizaServicoPelosIds"},
    {"sincronizaDadosImpostoProdutoJava", "IMPOSTOPRODUTO", "impostos", "idImpostoProduto", "version", "",
     "sincronizaImpostoProdutoPelosIds"},
    {"retornaImpostosProdutos", "", "produtosImpostos", "idProduto", "", "", ""},
    {"sincronizaTabelasPromocaoVigenteJava", "PROMOCAO", "listaDePromocao", "idTabelaPromocao", "version", "",
     "sincronizaPromocaoPelosIds"},
    {"sincronizaDadosClientesJava_v2", "CLIENTE", "clientes", "id", "version", "", "sincronizaClientePelosIds"},
    {"sincronizaDadosCondPagJava", "CONDICAOPAGAMENTO", "dadosCondPag", "codCondPag", "version", "",
     "sincronizaCondPagPelosIds"},
    {"sincronizaDadosVendedorJava", "VENDEDOR", "dadosVend", "id", "version", "", "sincronizaVendedorPelosIds"},
    {"sincronizaDadosConvenioJava", "CONVENIO", "dadosConv", "idConvenioCartao", "version", "",
     "sincronizaConvenioPelosIds"},
    {"sincronizaDadosAdmCartaoJava_v2", "CARTAO", "dadosAdmCartao", "idConvenioCartao", "version", "",
     "sincronizaAdmCartaoPelosIds"},
    {"sincronizaDadosAdmFinanceiraJava", "FINANCEIRA", "dadosAdmCartao", "idConvenioCartao", "version", "",
     "sincronizaAdmFinanceiraPelosIds"},
    {"sincronizaDadosCarteiraDigital", "CARTEIRADIGITAL", "dados", "idCarteiraDigitalMirvanoWeb", "version",
     "idFilial", ""},
    {"sincronizaDadosUsuarioJava_v2", "USUARIO", "usuarios", "idUsuarioJava", "version", "",
     "sincronizaUsuarioPelosIds"},
    {"buscaLogDav", "REGISTROD", "", "idLog", "version", "", "sincronizaLogDavPelosIds"},
    {"sincronizaDadosKitJava", "KIT", "kits", "idKit", "version", "", "sincronizaKitPelosIds"},
};

// The result points into the static table, so it stays valid for the whole run and nobody frees
// it.
const Entidade* PorOperacao(const std::string& op) {
    for (const auto& e : kEntidades)
        if (op == e.operacao) return &e;
    return nullptr;
}

// Rows without such an operation are skipped first; otherwise an empty name would match one of
// them.
const Entidade* PorPelosIds(const std::string& op) {
    for (const auto& e : kEntidades)
        if (*e.pelosIds && op == e.pelosIds) return &e;
    return nullptr;
}

// The same guard matters here: retornaImpostosProdutos has no context, and an empty "contexto"
// would otherwise select it.
const Entidade* PorContexto(const std::string& contexto) {
    for (const auto& e : kEntidades)
        if (*e.contexto && contexto == e.contexto) return &e;
    return nullptr;
}

// The versions the web edition writes: an XML date-time, "yyyy-mm-dd hh:nn:ss[.zzz]" or
// "dd/mm/yyyy hh:nn:ss".
TDateTime Versao(const std::string& texto) {
    // An empty version becomes date 0, which sorts before any real one.
    const std::string t = plat::Trim(texto);
    if (t.empty()) return TDateTime(0);
    // A '-' in the fifth place marks the year-first forms. "2026-03-10 10:20:30" is cut at fixed
    // positions into 2026, 3, 10 and 10, 20, 30. A text shorter than 19 characters counts as
    // midnight, and milliseconds are dropped.
    if (t.size() >= 10 && t[4] == '-') {
        // The 'T' form may carry a time zone or fractions, so it is left to the SOAP decoder.
        if (t.size() > 10 && t[10] == 'T') return plat::soap::WireToDateTime(t, "version");
        int a = plat::StrToInt(t.substr(0, 4)), m = plat::StrToInt(t.substr(5, 2)), d = plat::StrToInt(t.substr(8, 2));
        int h = 0, n = 0, s = 0;
        if (t.size() >= 19) {
            h = plat::StrToInt(t.substr(11, 2));
            n = plat::StrToInt(t.substr(14, 2));
            s = plat::StrToInt(t.substr(17, 2));
        }
        return plat::EncodeDateTime(a, m, d, h, n, s, 0);
    }
    // Built once, on the first day-first text, and shared by later calls.
    static const plat::FormatSettings brasil;
    return plat::StrToDateTime(t, brasil);
}

// Empty or unreadable text counts as 0. As a last id, 0 means "from the start", so a request that
// leaves it out gets the first page.
std::int64_t Inteiro(const std::string& texto) {
    std::int64_t v = 0;
    return plat::TryStrToInt64(plat::Trim(texto), v) ? v : 0;
}

// Looks at direct children only, and a missing field reads the same as an empty one.
std::string Texto(const XmlNode& no, const char* campo) {
    const XmlNode* c = no.Child(campo);
    return c ? c->text : std::string();
}

// The first name present in the request wins, even when its value is empty; later names are tried
// only if the element is absent.
std::string ParametroEntre(const Request& r, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes)
        if (r.element.Child(n)) return r.Param(n);
    return {};
}

// Searches the text instead of parsing it, so the list needs no root element. In
// "<id>7</id><id>9</id>" the first tag is at 0 and its end at 5, so one character from position 4
// is read, giving 7; the search goes on from 5 and finds the next tag at 10. A tag that isn't
// closed ends the list, keeping the ids read so far.
std::vector<std::int64_t> IdsDaLista(const std::string& lista) {
    std::vector<std::int64_t> ids;
    std::size_t p = 0;
    while ((p = lista.find("<id>", p)) != std::string::npos) {
        const std::size_t f = lista.find("</id>", p);
        if (f == std::string::npos) break;
        ids.push_back(Inteiro(lista.substr(p + 4, f - p - 4)));
        p = f;
    }
    return ids;
}

std::string Resposta(const Entidade& e, const std::vector<const std::string*>& textos) {
    // 32 leaves room for the 17 characters of the two return tags, so the joining below needs no
    // further allocation.
    std::size_t tamanho = 32;
    for (const std::string* t : textos) tamanho += t->size();
    std::string r;
    r.reserve(tamanho);
    // Records of a plain array were already named "return" when stored, so they are sent side by
    // side. The others share one enclosing "return".
    if (*e.lista) r += "<return>";
    for (const std::string* t : textos) r += *t;
    if (*e.lista) r += "</return>";
    return r;
}

} // namespace

// The node is taken by value because it is renamed here; callers that pass a copy keep theirs
// unchanged.
void ModeloWeb::AdicionaNo(const std::string& operacao, XmlNode no) {
    const Entidade* e = PorOperacao(operacao);
    // Thrown before anything is stored, so a wrong operation name leaves the model as it was.
    if (!e) throw plat::Exception("Operação sem modelo: " + operacao);
    Registro r;
    // Use positive numeric ids: text such as "A1" becomes 0, and Seleciona passes over id 0 when
    // the last id is 0.
    r.id = Inteiro(Texto(no, e->campoId));
    if (*e->campoVersao) r.versao = Versao(Texto(no, e->campoVersao));
    // A record without the element is not tied to a branch, and Seleciona then gives it to every
    // branch.
    if (*e->campoFilial && no.Child(e->campoFilial)) {
        r.temFilial = true;
        r.filial = Inteiro(Texto(no, e->campoFilial));
    }
    // The element must have its final name before it is written. A product arrives from Adiciona
    // as "registro" and leaves as "produtos".
    no.name = *e->lista ? e->lista : "return";
    // Written once here, so that answering a call is no more than joining strings.
    r.texto = plat::soap::WriteXml(no);
    // Locked only now, since the reading and writing above touch nothing shared.
    std::lock_guard<std::mutex> g(lock_);
    auto& lista = registros_[operacao];
    // Paging depends on ascending ids. upper_bound puts an equal id after those already there: a
    // new 3 in 1, 3, 5 goes between 3 and 5, so duplicates keep the order they were added in.
    auto pos = std::upper_bound(lista.begin(), lista.end(), r.id,
                                [](std::int64_t id, const Registro& x) { return id < x.id; });
    lista.insert(pos, std::move(r));
}

void ModeloWeb::Adiciona(const std::string& operacao, const plat::soap::TRemotable& registro) {
    XmlNode no("registro");
    // "registro" is a passing name that AdicionaNo replaces; only the children written here
    // matter. No lock is taken, because AdicionaNo takes it.
    plat::soap::WriteRecord(registro, no);
    AdicionaNo(operacao, std::move(no));
}

void ModeloWeb::IdClienteAvulso(std::int64_t id) {
    std::lock_guard<std::mutex> g(lock_);
    // 0 means "not set": Responde then returns false for idClienteAvulso.
    avulso_ = id;
}

void ModeloWeb::TamanhoPagina(int registros) {
    std::lock_guard<std::mutex> g(lock_);
    // Zero or a negative size brings back 500 records per page, so Seleciona can't end up with an
    // empty limit.
    pagina_ = registros > 0 ? registros : 500;
}

void ModeloWeb::Limpa() {
    std::lock_guard<std::mutex> g(lock_);
    // Done under one lock, so a request sees the model either full or empty. The page size is a
    // setting and stays as it was.
    registros_.clear();
    avulso_ = 0;
    clientes_.clear();
    reducoes_.clear();
}

void ModeloWeb::CarregaPasta(const std::string& pasta) {
    // Must come first, because FindType below looks the record types up by name.
    RegistraTiposImportaPedidoJava();
    for (const auto& e : kEntidades) {
        // Binary mode hands the bytes to the parser unchanged. A missing file is skipped, and that
        // operation then has no records unless they are added in another way.
        std::ifstream in(std::filesystem::path(pasta) / (std::string(e.operacao) + ".xml"), std::ios::binary);
        if (!in) continue;
        std::ostringstream s;
        s << in.rdbuf();
        const XmlNode raiz = plat::soap::ParseXml(s.str());
        // Records go through their own declarations, so a misspelt field is dropped here too.
        const plat::soap::TypeInfo* tipo = nullptr;
        // When the result is not a record, the type is taken to be logDav, which suits
        // buscaLogDav, the one row with a plain array. Another such row would need its own type
        // here. If no operation matches, tipo stays null and the file's records are passed over.
        for (const auto& op : OperacoesImportaPedidoJava())
            if (op.name == e.operacao)
                tipo = op.resultIsRecord ? plat::soap::FindType(op.resultType) : &logDav::StaticTypeInfo();
        // The root may have any name; what counts are its direct "return" children.
        for (const XmlNode& ret : raiz.children) {
            if (ret.name != "return" || !tipo) continue;
            auto rec = tipo->create();
            plat::soap::ReadRecord(*rec, ret);
            XmlNode limpo("return");
            plat::soap::WriteRecord(*rec, limpo);
            // In a plain array each "return" is itself one record. No lock is held in this method,
            // since AdicionaNo locks for each record and taking a std::mutex twice in one thread
            // is not allowed.
            if (!*e.lista) {
                AdicionaNo(e.operacao, limpo);
                continue;
            }
            // Here one "return" holds many records, and children with another name are not
            // records.
            for (const XmlNode& c : limpo.children)
                if (c.name == e.lista) AdicionaNo(e.operacao, c);
        }
    }
}

std::vector<const ModeloWeb::Registro*> ModeloWeb::Seleciona(const std::string& operacao, TDateTime versao,
                                                             std::int64_t ultimo, bool comFilial,
                                                             std::int64_t filial, bool limita) const {
    // The caller must hold lock_, and keep it for as long as it uses the pointers: an insertion or
    // Limpa can make them invalid.
    std::vector<const Registro*> r;
    auto it = registros_.find(operacao);
    if (it == registros_.end()) return r;
    for (const Registro& x : it->second) {
        // The last id is excluded, but the version is included. With ids 1 to 5, last id 2 and
        // pages of two, the answer is 3 and 4, and the next call asks from 4. The 1e-9 of a day,
        // about 0.09 ms, keeps an equal version from being lost to rounding in the floating-point
        // date.
        if (x.id <= ultimo || x.versao.value < versao.value - 1e-9) continue;
        // Leaves out a record only when both sides name a branch and they differ.
        if (comFilial && x.temFilial && x.filial != filial) continue;
        r.push_back(&x);
        // Stopping early is right only because the list is sorted: what remains has ids no lower
        // than the page's last one.
        if (limita && static_cast<int>(r.size()) >= pagina_) break;
    }
    return r;
}

namespace {

// The first element of that name anywhere in the upload's document, or nullptr.
const plat::soap::XmlNode* Procura(const plat::soap::XmlNode& no, std::string_view nome) {
    // Goes depth first, testing an element before its children. The pointer is into the given
    // tree, so it must not outlive the document.
    if (no.name == nome) return &no;
    for (const auto& c : no.children)
        if (const auto* achado = Procura(c, nome)) return achado;
    return nullptr;
}

// Missing and empty elements both give "", so callers need a single test.
std::string TextoDe(const plat::soap::XmlNode& raiz, std::string_view nome) {
    const auto* no = Procura(raiz, nome);
    return no ? plat::Trim(no->text) : std::string();
}

// A movement date as the reductions carry it ("dd/mm/yyyy", or ISO 8601); 0 when unreadable.
TDateTime DataMovimento(const std::string& texto) {
    int d = 0, m = 0, a = 0;
    // For "2026-03-10" the first pattern stops at the '-' after one number, and the second then
    // reads all three and overwrites it. Text after the date, such as a time, is ignored. A date
    // that EncodeDate rejects falls through to 0.
    if (std::sscanf(texto.c_str(), "%d/%d/%d", &d, &m, &a) == 3 || std::sscanf(texto.c_str(), "%d-%d-%d", &a, &m, &d) == 3) {
        try {
            return plat::EncodeDate(a, m, d);
        } catch (const std::exception&) {
        }
    }
    return TDateTime(0);
}

} // namespace

// Runs with lock_ already held by Responde and must not take it again. True means conteudo holds
// the answer; false lets Responde go on, even when an upload was just noted.
bool ModeloWeb::Recebe(const Request& pedido, std::string& conteudo) const {
    const std::string& op = pedido.operation;
    if (op == "retornaClientesECF" || op == "retornaReducoesZ") {
        plat::soap::XmlNode doc;
        try {
            // The parameter is itself an XML document, in Windows-1252, and is converted to UTF-8
            // before it is parsed.
            doc = plat::soap::ParseXml(plat::Cp1252ToUtf8(pedido.Param(op == "retornaClientesECF" ? "dadosCliente"
                                                                                                 : "dadosReducao")));
        } catch (const std::exception&) {
            // An unreadable document isn't remembered, but it doesn't make the call fail here
            // either.
            return false;
        }
        if (op == "retornaClientesECF") {
            const std::string codigo = TextoDe(doc, "codigo");
            // Only the key matters: sending the same customer again changes nothing, and one
            // without a code is not kept.
            if (!codigo.empty()) clientes_[codigo] = true;
        } else {
            const std::string serie = TextoDe(doc, "numeroSerie"), data = TextoDe(doc, "dataMovimento");
            const TDateTime quando = DataMovimento(data);
            // Creates an empty entry for a new serial number, which the next line recognises by
            // its empty text.
            auto& ultima = reducoes_[serie];
            // Keeps the latest movement date, not the latest upload: after 10/03/2026, one of
            // 09/03/2026 is ignored, while the same date sent again replaces the entry. An
            // unreadable date counts as 0, so it can't displace a readable one.
            if (ultima.second.empty() || quando.value >= ultima.first.value) ultima = {quando, data};
        }
        return false;  // the answer is the operation's usual one
    }
    if (op == "buscaDadosCliente") {
        const std::string codigo = plat::Trim(pedido.Param("codigoCliente"));
        // Customers that weren't uploaded are not answered here. The code is trimmed because the
        // uploaded one was trimmed before it became the key.
        if (!clientes_.count(codigo)) return false;
        conteudo = "<return><codigo>" + plat::soap::EscapeXmlText(codigo) + "</codigo></return>";
        return true;
    }
    if (op == "retornaDataUltimaReducaoZ") {
        auto it = reducoes_.find(plat::Trim(pedido.Param("serialImpressora")));
        if (it == reducoes_.end()) return false;
        // Sends back the date as it was uploaded, in the same format, not the parsed value.
        conteudo = "<return>" + plat::soap::EscapeXmlText(it->second.second) + "</return>";
        return true;
    }
    return false;
}

// Returns copies made under the lock, so the caller may go on using them while requests arrive.
std::vector<std::string> ModeloWeb::ClientesRecebidos() const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::string> r;
    for (const auto& c : clientes_) r.push_back(c.first);
    return r;
}

std::map<std::string, std::string> ModeloWeb::UltimasReducoes() const {
    std::lock_guard<std::mutex> g(lock_);
    std::map<std::string, std::string> r;
    // The text is the uploaded one; the parsed date serves only for comparing.
    for (const auto& [serie, u] : reducoes_) r[serie] = u.second;
    return r;
}

bool ModeloWeb::Responde(const Request& pedido, std::string& conteudo) const {
    // Held to the end, because Recebe changes shared maps and the selections below point into the
    // stored lists. Nothing called from here may lock again.
    std::lock_guard<std::mutex> g(lock_);
    const std::string& op = pedido.operation;
    // Goes first so that uploads are noted. False from this method means the model has no answer;
    // true with empty content means it answers with nothing.
    if (Recebe(pedido, conteudo)) return true;
    if (op == "idClienteAvulso") {
        if (avulso_ == 0) return false;
        conteudo = "<return>" + std::to_string(avulso_) + "</return>";
        return true;
    }
    if (op == "quantidadeMaxBarraProgresso") {
        const Entidade* e = PorContexto(pedido.Param("contexto"));
        if (!e || !registros_.count(e->operacao)) return false;
        const std::string filial = pedido.Param("idFilialLogada");
        // Counts without the page limit, since the progress bar needs the total: with 1200 records
        // and pages of 500 this says 1200, and the pages then bring 500, 500 and 200. The other
        // conditions are those of the paged call.
        const auto sel = Seleciona(e->operacao, plat::soap::WireToDateTime(pedido.Param("dataVersion"), "dataVersion"),
                                   Inteiro(pedido.Param("ultimoIdSincronizado")), !filial.empty(), Inteiro(filial), false);
        conteudo = "<return>" + std::to_string(sel.size()) + "</return>";
        return true;
    }
    if (const Entidade* e = PorPelosIds(op)) {
        auto it = registros_.find(e->operacao);
        if (it == registros_.end()) return false;
        std::vector<const std::string*> nos;
        // The answer follows the order of the ids asked for, and an id asked for twice is sent
        // twice. Version, branch and page size play no part, and unknown ids are left out.
        for (std::int64_t id : IdsDaLista(pedido.Param("idsSincronizar")))
            for (const Registro& x : it->second)
                if (x.id == id) nos.push_back(&x.texto);
        if (nos.empty()) return true;  // nothing: the answer without return
        conteudo = Resposta(*e, nos);
        return true;
    }
    const Entidade* e = PorOperacao(op);
    // An operation that is in the table but has had no record added counts as having no model, so
    // it returns false and not an empty page.
    if (!e || !registros_.count(op)) return false;
    // The version is taken by position, as the first parameter, whatever its name. Entities
    // without a version skip this, or another parameter would be read as a date.
    const std::string textoVersao = *e->campoVersao && !pedido.elementNames.empty()
                                        ? pedido.Param(pedido.elementNames.front())
                                        : std::string();
    // No version means date 0, which asks for everything.
    const TDateTime versao = textoVersao.empty() ? TDateTime(0) : plat::soap::WireToDateTime(textoVersao, "dataVersion");
    const std::int64_t ultimo = Inteiro(ParametroEntre(pedido, {"ultimoIdSincronizado", "arg1"}));
    const std::string filial = ParametroEntre(pedido, {"idFilialLogada", "idFilial"});
    const auto sel = Seleciona(op, versao, ultimo, !filial.empty(), Inteiro(filial), true);
    // This is how paging ends: the client asks after the last id, nothing is left, and the answer
    // has no "return".
    if (sel.empty()) return true;
    std::vector<const std::string*> nos;
    for (const Registro* x : sel) nos.push_back(&x->texto);
    conteudo = Resposta(*e, nos);
    return true;
}

// Counts what is stored, whatever the version or branch; an unknown operation gives 0.
std::size_t ModeloWeb::Quantidade(const std::string& operacao) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = registros_.find(operacao);
    return it == registros_.end() ? 0 : it->second.size();
}

namespace registros {

std::unique_ptr<dadosClassificacaoFiscalJavaImportacaoECF> Classificacao(std::int64_t id, int codigo,
                                                                         const std::string& versao) {
    auto r = std::make_unique<dadosClassificacaoFiscalJavaImportacaoECF>();
    r->idClassificacao = id;
    r->codClasfisc = codigo;
    // Comes to eight digits for codes from 0 to 8999: code 5 gives "21061005".
    r->codigoNcm = "2106" + std::to_string(1000 + codigo);
    r->aliquotaIPI.text = "0";
    // This field is a date, so the text is converted here. Where the field is text, as in Cst, it
    // goes in unchanged and AdicionaNo reads it when the record is stored.
    r->version = Versao(versao);
    return r;
}

std::unique_ptr<dadosCSTJavaSincronizacaoECF> Cst(std::int64_t id, const std::string& cst, const std::string& versao) {
    auto r = std::make_unique<dadosCSTJavaSincronizacaoECF>();
    r->idCST = id;
    r->cst = cst;
    r->ativo = "S";
    r->parteNaoTributadaICMS = "N";
    // Kept as given, so it must be in one of the forms Versao reads.
    r->version = versao;
    return r;
}

std::unique_ptr<dadosCESTJavaSincronizacaoECF> Cest(std::int64_t id, const std::string& codigo,
                                                    const std::string& versao) {
    auto r = std::make_unique<dadosCESTJavaSincronizacaoECF>();
    r->idCEST = id;
    r->codigo = codigo;
    r->descricao = "CEST " + codigo;
    r->version = versao;
    return r;
}

namespace {
// A template, so that the product and service records, which have these fields in common, get the
// same values. A change here reaches both Produto and Servico.
template <class T>
void PreencheItem(T& r, std::int64_t id, const std::string& codigo, const std::string& versao) {
    r.idItem = id;
    r.codigo = codigo;
    r.descricao = "Item " + codigo;
    r.referencia = "REF" + codigo;
    r.ativo = "S";
    r.bloqueado = "N";
    r.cst = "000";
    r.baseICMS = 100;
    r.aliqICMS = 18;
    r.aliqICMSECF = 18;
    r.situacaoTrib = "N";
    r.unCompra = "UN";
    r.unVenda = "UN";
    r.vlrUnit = 10;
    r.cstPis = "01";
    r.cstCofins = "01";
    r.CSOSN = "102";
    r.version = versao;
}
} // namespace

std::unique_ptr<dadosProdutoJavaSincronizacaoECF> Produto(std::int64_t id, const std::string& codigo,
                                                          const std::string& versao, int grades) {
    auto r = std::make_unique<dadosProdutoJavaSincronizacaoECF>();
    PreencheItem(*r, id, codigo, versao);
    r->usaGrade = grades > 0;
    // With no grades the array isn't even created, and usaGrade is false to match.
    if (grades > 0) {
        r->arrayDadosRelacionamentoGrade = std::make_unique<arrayDadosRelacionamentoGradeImportacaoECF>();
        for (int n = 1; n <= grades; ++n) {
            auto g = std::make_unique<dadosRelacionamentoGradeProdutoImportacaoECF>();
            // Item 7 with three grades gets 71, 72 and 73. The ids stay distinct between
            // neighbouring items for up to ten grades: the tenth of item 7 is 80, and item 8
            // starts at 81.
            g->idRelacionamentoGrade = id * 10 + n;
            g->descricao = "Tam " + std::to_string(n);
            g->descricaoCompleta = "Tamanho " + std::to_string(n);
            g->referencia = codigo + "-" + std::to_string(n);
            // Each grade has its own price, 11, 12 and so on, so none equals the item's own 10.
            g->preco = 10 + n;
            g->ativo = true;
            g->version = Versao(versao);
            r->arrayDadosRelacionamentoGrade->relacionamentoGrade.push_back(std::move(g));
        }
    }
    return r;
}

std::unique_ptr<dadosServicoJavaSincronizacaoECF> Servico(std::int64_t id, const std::string& codigo,
                                                          const std::string& versao) {
    auto r = std::make_unique<dadosServicoJavaSincronizacaoECF>();
    PreencheItem(*r, id, codigo, versao);
    // The rest of the record is what a product gets.
    r->aliqISS = 5;
    return r;
}

std::unique_ptr<dadosImpostoProdutoSincronizacaoECF> Imposto(std::int64_t id, const std::string& versao) {
    auto r = std::make_unique<dadosImpostoProdutoSincronizacaoECF>();
    r->idImpostoProduto = id;
    r->descricao = "Imposto " + std::to_string(id);
    r->cst = "000";
    r->situacaoTrib = "N";
    r->baseICMS = 100;
    // Not the 18 that PreencheItem gives an item, so a result shows which of the two rates was
    // used.
    r->aliqICMS = 12;
    r->aliqICMSECF = 12;
    r->cstPis = "01";
    r->cstCofins = "01";
    r->aliquotaPis = 1.65;
    r->aliquotaCofins = 7.6;
    r->CSOSN = "102";
    r->version = versao;
    return r;
}

// Sets no version, in line with its row in the table: these links are paged by product id alone.
std::unique_ptr<dadosProdutoImpostoSincronizacaoECF> ProdutoImposto(std::int64_t idProduto, std::int64_t idImposto) {
    auto r = std::make_unique<dadosProdutoImpostoSincronizacaoECF>();
    r->idProduto = idProduto;
    r->idImpostoProduto = idImposto;
    return r;
}

std::unique_ptr<dadosPromocaoJavaSincronizacaoECF> Promocao(std::int64_t idTabela, const std::string& codigoProduto,
                                                            std::int64_t idFilial, const std::string& versao) {
    auto r = std::make_unique<dadosPromocaoJavaSincronizacaoECF>();
    r->idTabelaPromocao = idTabela;
    r->codigoProduto = codigoProduto;
    // Travels in the record but doesn't filter it: the promotion row names no branch field, so
    // every branch receives the promotion.
    r->idFilial = idFilial;
    r->ativo = r->promocao = true;
    r->descricao = "Promoção " + std::to_string(idTabela);
    // Fixed dates, in the day-first form. The long period keeps the promotion in force from the
    // start of 2026 to the end of 2099.
    r->dataVigenciaIni = "01/01/2026 00:00:00";
    r->dataVigenciaFim = "31/12/2099 23:59:59";
    r->precoPromocional = 8.5;
    r->unidade = "UN";
    r->version = versao;
    return r;
}

std::unique_ptr<dadosClienteJavaImportacaoECF> Cliente(std::int64_t id, const std::string& codigo,
                                                       const std::string& versao) {
    auto r = std::make_unique<dadosClienteJavaImportacaoECF>();
    r->id = id;
    r->codigo = codigo;
    r->nome = "Cliente " + codigo;
    // Ends in the last two characters of the code: "0012" gives "123.456.789-12". A code of one or
    // two characters is used whole, which also keeps the substr position from going below zero.
    r->cpf = "123.456.789-" + codigo.substr(codigo.size() > 2 ? codigo.size() - 2 : 0);
    r->logradouro = "Rua das Flores";
    r->nro = "10";
    r->bairro = "Centro";
    r->cidade = "São Paulo";
    r->uf = "SP";
    r->codIBGE = 3550308;
    r->cep = "01001-000";
    r->ativo = "S";
    r->bloqueado = "N";
    r->version = versao;
    return r;
}

std::unique_ptr<dadosCondPagJavaImportacaoECF> CondPag(const std::string& codigo, int parcelas,
                                                       const std::string& versao) {
    auto r = std::make_unique<dadosCondPagJavaImportacaoECF>();
    // Text here, but read as a number when stored, so give it digits for the paging to work.
    r->codCondPag = codigo;
    r->descCondPag = std::to_string(parcelas) + "x sem juros";
    r->qtdeParcelas = parcelas;
    r->version = versao;
    return r;
}

std::unique_ptr<dadosVendedorJavaSincronizacaoECF> Vendedor(std::int64_t id, const std::string& codVend,
                                                            const std::string& versao) {
    auto r = std::make_unique<dadosVendedorJavaSincronizacaoECF>();
    // This number is what paging uses; codVend is plain data.
    r->id = id;
    r->codVend = codVend;
    r->nome = "Vendedor " + codVend;
    r->ativo = "S";
    r->version = versao;
    return r;
}

std::unique_ptr<dadosConvenioJavaImportacaoECF> Convenio(const std::string& id, const std::string& cnpj,
                                                         const std::string& versao) {
    auto r = std::make_unique<dadosConvenioJavaImportacaoECF>();
    // Also text that is paged as a number; "10" sorts after "9" because AdicionaNo compares
    // values, not characters.
    r->idConvenioCartao = id;
    r->cnpj = cnpj;
    r->codPessoa = "C" + id;
    r->nome = "Convênio " + id;
    r->tipo = "2";
    r->ativo = "S";
    r->diaVencimento = 10;
    r->version = Versao(versao);
    return r;
}

std::unique_ptr<dadosAdmCartaoJavaImportacaoECF> Cartao(const std::string& id, const std::string& bandeira,
                                                        const std::vector<std::int64_t>& filiais,
                                                        const std::string& versao) {
    auto r = std::make_unique<dadosAdmCartaoJavaImportacaoECF>();
    r->idConvenioCartao = id;
    r->cnpj = "11222333000" + id.substr(0, 2);
    r->codPessoa = "A" + id;
    r->nome = "Administradora " + id;
    r->tipo = "1";
    r->ativo = "S";
    r->bandeira = bandeira;
    r->version = Versao(versao);
    r->planosFinanc = std::make_unique<arrayDadosPlanoFinancJavaImportacaoECF>();
    int n = 0;
    // Makes one plan for each branch, numbered from 1 after the card's id: card "5" with two
    // branches gets plans "51" and "52". Without branches the array is there but empty.
    for (std::int64_t f : filiais) {
        auto p = std::make_unique<dadosPlanoFinancJavaImportacaoECF>();
        p->idPlano = id + std::to_string(++n);
        p->nome = "Plano " + p->idPlano;
        p->ativo = "S";
        p->nroParc = 3;
        p->tipoCartao = "CREDITO";
        p->tipoBandeira = "VISA";
        p->tipoDebitoCreditoCappta = "CREDITO";
        p->tipoPlano = "CARTAO";
        p->dadosFiliais = std::make_unique<arrayDadosFiliaisJavaSincronizacaoECF>();
        // Each plan lists just its own branch, so a branch can be matched to exactly one plan
        // unless it was given twice.
        auto fil = std::make_unique<dadosFilialJavaImportacaoECF>();
        fil->idFilialJava = f;
        fil->codigo = "F" + std::to_string(f);
        p->dadosFiliais->filiais.push_back(std::move(fil));
        // Ownership passes to the record, so p must not be used after this.
        r->planosFinanc->planos.push_back(std::move(p));
    }
    return r;
}

std::unique_ptr<dadoCarteiraDigital> Carteira(std::int64_t id, std::int64_t idFilial, const std::string& versao) {
    auto r = std::make_unique<dadoCarteiraDigital>();
    r->idCarteiraDigitalMirvanoWeb = id;
    // This one does filter: the digital wallet row names idFilial, so a request that gives a
    // branch gets only that branch's wallets.
    r->idFilial = idFilial;
    r->nome = "Carteira " + std::to_string(id);
    r->codigoBanco = "001";
    r->codigoAgenciaBancaria = "1234";
    r->numeroContaBancaria = "98765";
    r->origem = origemCarteiraDigital::MIRVANO_WEB;
    r->pessoa = std::make_unique<dadoPessoa>();
    r->pessoa->codigo = "W" + std::to_string(id);
    r->pessoa->cnpj = "44555666000" + std::to_string(10 + id % 90);
    r->pessoa->nome = "Banco da carteira " + std::to_string(id);
    r->pessoa->uf = "SP";
    r->pessoa->cidade = "São Paulo";
    r->pessoa->codIBGE = 3550308;
    r->version = Versao(versao);
    return r;
}

std::unique_ptr<dadosUsuarioJavaSincronizacaoECF> Usuario(std::int64_t id, const std::string& usuario,
                                                          const std::string& versao) {
    auto r = std::make_unique<dadosUsuarioJavaSincronizacaoECF>();
    r->idUsuarioJava = id;
    r->usuario = usuario;
    r->nome = "Operador " + usuario;
    r->senha = "s3nh4";
    r->bloqueado = "N";
    r->gerente = "N";
    // The operator may do each of these tasks without being a manager, since gerente is "N".
    r->sangriaSuprimento = r->cancelaItem = r->cancelaVenda = r->reducaoZ = "S";
    r->aberturaGaveta = r->cancelaCupomAtual = r->liquidacaoDoc = "S";
    r->version = versao;
    return r;
}

std::unique_ptr<logDav> LogDav(std::int64_t idLog, const std::string& codDav, const std::string& codProd,
                               const std::string& tipo, int ordem, const std::string& versao) {
    auto r = std::make_unique<logDav>();
    r->idLog = idLog;
    r->codDav = codDav;
    r->codProd = codProd;
    r->tipoAlteracao = tipo;
    r->numOrdem = ordem;
    r->dataPedido = "10/03/2026";
    // Both dates are plain text, and they use different separators; code that reads them must
    // accept each form.
    r->dataAlteracao = "10-03-2026";
    r->horaAlteracao = "10:00:00";
    r->descricao = "Item " + codProd;
    r->quantidade = 1;
    r->unidade = "UN";
    // Quantity 1 at 10 with no discount makes both totals 10. Change these values together, or the
    // line no longer adds up.
    r->vlrUnitario = 10;
    r->totalLiquido = 10;
    r->totalLiquidoPedido = 10;
    r->vlrDesconto.text = "0";
    r->aliqIcmsIssqn.text = "18";
    r->subsTributaria = "T";
    r->indCancelamento = "N";
    r->nomeCliente = "Consumidor";
    r->numCasasDecimaisQuant = 3;
    r->numCasasDecimaisValor = 2;
    r->existiaItensGravados = true;
    r->version = versao;
    return r;
}

std::unique_ptr<dadosKitJavaSincronizacaoECF> Kit(std::int64_t id, const std::string& codItemPai,
                                                  const std::vector<std::string>& itens, const std::string& versao) {
    auto r = std::make_unique<dadosKitJavaSincronizacaoECF>();
    r->idKit = id;
    r->codItemPai = codItemPai;
    r->ativo = "S";
    r->version = versao;
    // Created even when there are no components, unlike the grades in Produto, so an empty kit
    // still has its array.
    r->arrayDadosItemKitJavaSincronizacaoECF_ = std::make_unique<arrayDadosItemKitJavaSincronizacaoECF>();
    for (const auto& c : itens) {
        auto i = std::make_unique<dadosItemKitJavaSincronizacaoECF>();
        i->codProd = c;
        // Two of each component, so a kit sold once calls for 2 of every item listed.
        i->qtde = 2;
        r->arrayDadosItemKitJavaSincronizacaoECF_->itensKit.push_back(std::move(i));
    }
    return r;
}

} // namespace registros

} // namespace standin
