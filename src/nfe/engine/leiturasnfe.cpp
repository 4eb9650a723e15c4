/*
 * Keeps in memory what one invoice build reads repeatedly, and answers the later requests from
 * there. The constructor makes the object the active one of its thread, the destructor puts the
 * previous one back, and the free functions at the end find it through that pointer. Lookups by
 * branch, invoice, operation or order compare the caller's key with the build's, trailing blanks
 * aside, and decline another key with null or false. The order's data is not queried here:
 * PedidoDoCabecalho has to deliver it before PedidoImportado or TruncaValorPedido can answer.
 */
#include "nfe/engine/leiturasnfe.h"
#include "nfe/engine/gerarxmlnfe_itens.h"

#include <iterator>

#include "core/genericdao.h"
#include "parameters/leituradiv.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/parameters/paradivemp.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"

namespace nfeleituras {

namespace {

// One pointer per thread, so builds on different threads do not see each other's rows. Scopes
// nested on one thread are chained through anterior_.
thread_local TLeiturasNFe* g_ativa = nullptr;

// The switches of a branch the other groups of a build read (ide, billing, payment, closing); the
// items' own come first.
const char* const kChavesEmpresa[] = {"RECEBERAVISTACOMODINHEIRO_NFE",
                                      "DATA_NT_1.6_FAT",
                                      "DATA_NT_1.6_DUP",
                                      "DATA_NT_1.6",
                                      "TEXTODENAOCOBRANCAFCP",
                                      "DATA_NT_2024.0107",
                                      "DATA_NT_2020.006_1.0",
                                      "DATA_NT_2020.006_1.0_NFCE",
                                      "DATA_NT_2020.006_1.20",
                                      "DATA_NT_2020.006_1.20_NFCE",
                                      "TAG_CARD_PIX_NT_2023.004_NFE",
                                      "UTILIZADAV"};
// The general switches they read.
const char* const kChavesGerais[] = {"DATA_NT_1.5_NFCE",
                                     "UF_ENVIACNPJADMCARTAO",
                                     "UF_GERARESPONSAVELTECNICO",
                                     "UF_GERAVEICULOTRANSPORTE",
                                     "UTILIZASERIEELETRONICA"};

// The items' switches followed by the others.
template <std::size_t N>
std::vector<std::string> Juntas(const std::vector<std::string>& itens, const char* const (&outras)[N]) {
    // A key present in both lists stays in the result twice; nothing is removed here.
    std::vector<std::string> r(itens);
    r.insert(r.end(), std::begin(outras), std::end(outras));
    return r;
}

// Every CDOPERC column the groups of a build read of its operation.
const char* const kColunasOperacao =
    "CODOPER, TPOPERACAO, NOP, DESCRICAO, DEVVENDA, DEVCMP, DEVOLUCAOSIMBOLICA, DEVOLUCAOVARIOSPEDIDOS, "
    "NFAJUSTEICMSST, NFAPURACAOICMSST, NOTACREDITOICMS, NOTAANULACAOFRETE, NOTACOMPLEMENTOVALOR, "
    "NOTACOMPLEMENTODIFAL, NOTACOMPLEMENTOFCP, ANTECIPAICMSARROZ, NFEAJUSTE, APROPRIACAOCREDITOICMS, "
    "UTILIZACAOCREDITOICMS, IPIINCIDEFRETE, OPERACAOEXPORTACAO, ICMSBASEREDUZIDA, NAOGERAPISCOFINS, "
    "CONTRANOTAPRODUTOR, USAFORMADEPAGAMENTO";

} // namespace

// Names are matched exactly as the query reported them, case included. A row with existe false has
// no columns at all, so this raises for any name: check existe first.
const std::string& TLinhaLida::Texto(std::string_view coluna) const {
    const auto it = campos.find(coluna);
    if (it == campos.end()) throw plat::Exception("Coluna não lida: " + std::string(coluna));
    return it->second;
}

// For example " 12 " gives 12 and "" gives 0, but a column that was not read still raises through
// Texto.
int TLinhaLida::Inteiro(std::string_view coluna) const { return plat::StrToIntDef(plat::Trim(Texto(coluna)), 0); }

// The session's branch is taken once here and stays fixed for the scope, even if the session
// changes later. The connection is kept by reference and must outlive the object. anterior_ takes
// the old pointer before the body replaces it.
TLeiturasNFe::TLeiturasNFe(plat::db::Connection& conexao, std::string codEmpresa, std::string numNF,
                           std::string serie, std::string codOper, std::string codPedido, std::string tipoPedido)
    : conexao_(conexao),
      codEmpresa_(std::move(codEmpresa)),
      numNF_(std::move(numNF)),
      serie_(std::move(serie)),
      codOper_(std::move(codOper)),
      codPedido_(std::move(codPedido)),
      tipoPedido_(std::move(tipoPedido)),
      filial_(TSessao::getInstancia().getFilialLogada().Codempresa),
      anterior_(g_ativa) {
    g_ativa = this;
}

// Scopes must end in the reverse order of their creation and on the same thread; otherwise the
// pointer put back could be that of a scope already destroyed.
TLeiturasNFe::~TLeiturasNFe() { g_ativa = anterior_; }

TLeiturasNFe* TLeiturasNFe::Ativa() { return g_ativa; }

// Compares the identity of the connection object, so a second connection to the same database does
// not match. Only the innermost scope is looked at, not the ones behind anterior_.
TLeiturasNFe* TLeiturasNFe::Ativa(const plat::db::Connection& conexao) {
    return g_ativa && &g_ativa->conexao_ == &conexao ? g_ativa : nullptr;
}

// The reading is held in a member so that it lasts exactly as long as the scope; later calls
// return at once. Both branch codes are passed even when they are equal.
void TLeiturasNFe::AbreChaves() {
    if (chaves_) return;
    chaves_ = std::make_unique<TLeituraParametrosDiv>(
        conexao_, std::vector<std::string>{codEmpresa_, filial_},
        Juntas(nfeitens::ChavesEmpresaItens(), kChavesEmpresa), Juntas(nfeitens::ChavesGeraisItens(), kChavesGerais));
}

// The pointer returned leads into this object and is valid only while the scope lives. The query
// binds the build's own code, not the argument, so the single stored row fits every caller that
// passes the comparison.
const TLinhaLida* TLeiturasNFe::Operacao(const std::string& codOper) {
    if (plat::TrimRight(codOper) != plat::TrimRight(codOper_)) return nullptr;
    if (!operacaoLida_) {
        plat::db::Query q(conexao_);
        q.SetSQL(std::string("SELECT ") + kColunasOperacao + " FROM CDOPERC WHERE CODOPER = :PCODOPER");
        q.ParamByName("PCODOPER").AsString(codOper_);
        q.Open();
        operacao_.existe = !q.Eof();
        if (operacao_.existe)
            for (int i = 0; i < q.FieldCount(); ++i) operacao_.campos[q.Fields(i).Name()] = q.Fields(i).AsString();
        // Set only after the reading went through: if the query raises, the next call tries again.
        // A missing row is remembered too, as existe false, and is not searched for twice.
        operacaoLida_ = true;
    }
    return &operacao_;
}

// Both branches are read by the first call, whichever of them is asked for, and stored under their
// trimmed codes.
const TLinhaLida* TLeiturasNFe::Filial(const std::string& codEmpresa) {
    const std::string empresa = plat::TrimRight(codEmpresa);
    if (empresa != plat::TrimRight(codEmpresa_) && empresa != plat::TrimRight(filial_)) return nullptr;
    if (!filiaisLidas_) {
        // Every branch column the groups read (emitter, regime, accountant, state).
        plat::db::Query q(conexao_);
        // The LEFT JOIN keeps a branch that has no city. The city's key gets an alias of its own
        // because FILIAIS.CODCIDADE is also in the list, and two columns of one name would share
        // one entry in campos.
        q.SetSQL("SELECT FILIAIS.CODEMPRESA, FILIAIS.CGC, FILIAIS.RAZAOSOCIAL, FILIAIS.ENDERECO, FILIAIS.NUMERO, "
                 "FILIAIS.COMPLEMENTO, FILIAIS.BAIRRO, FILIAIS.ESTADO, FILIAIS.CEP, FILIAIS.TELEFONE, FILIAIS.INSCEST, "
                 "FILIAIS.INSCMUNICIPAL, FILIAIS.CODCNAE, FILIAIS.REGIMETRIBUTARIO, FILIAIS.CNPJCONTADOR, "
                 "FILIAIS.CPFCONTADOR, FILIAIS.CODCIDADE, CIDADES.CIDADE AS NOMECIDADE, "
                 "CIDADES.CODCIDADE AS CIDADE_CODCIDADE, CIDADES.CODMUNICIPIO AS CIDADE_CODMUNICIPIO FROM FILIAIS "
                 "LEFT JOIN CIDADES ON CIDADES.CODCIDADE = FILIAIS.CODCIDADE "
                 "WHERE FILIAIS.CODEMPRESA IN (:PEMPRESA, :PFILIAL)");
        q.ParamByName("PEMPRESA").AsString(codEmpresa_);
        q.ParamByName("PFILIAL").AsString(filial_);
        for (q.Open(); !q.Eof(); q.Next()) {
            TLinhaLida l;
            l.existe = true;
            for (int i = 0; i < q.FieldCount(); ++i) l.campos[q.Fields(i).Name()] = q.Fields(i).AsString();
            // The key is copied out before the row is moved into the map.
            const std::string k = plat::TrimRight(l.campos["CODEMPRESA"]);
            filiais_.emplace(k, std::move(l));  // the first row of a code, as a lookup by key reads
        }
        filiaisLidas_ = true;
    }
    // One shared empty row answers for a branch of the build that FILIAIS does not hold. Null is
    // kept for the other case, a branch this scope does not cover.
    static const TLinhaLida kNenhuma;
    const auto it = filiais_.find(empresa);
    return it == filiais_.end() ? &kNenhuma : &it->second;
}

// Filial is called only for its effect of loading the rows; the build's own branch code always
// passes its comparison. On false, codMunicipio is left as the caller had it.
bool TLeiturasNFe::CodigoMunicipio(const std::string& codCidade, std::string& codMunicipio) {
    // The branches' cities came with their rows (CIDADES joined on its key).
    Filial(codEmpresa_);
    for (const auto& [codigo, linha] : filiais_) {
        const std::string& cidade = linha.Texto("CIDADE_CODCIDADE");
        // A branch without a city is passed over; otherwise an empty codCidade would match it and
        // return an empty municipality code as found.
        if (!cidade.empty() && plat::TrimRight(cidade) == plat::TrimRight(codCidade)) {
            codMunicipio = linha.Texto("CIDADE_CODMUNICIPIO");
            return true;
        }
    }
    return false;
}

const TSomasItens* TLeiturasNFe::Somas(const std::string& codEmpresa, const std::string& numNF,
                                       const std::string& serie) {
    // Texts equal but for trailing blanks find the same rows.
    if (plat::TrimRight(codEmpresa) != plat::TrimRight(codEmpresa_) || plat::TrimRight(numNF) != plat::TrimRight(numNF_) ||
        plat::TrimRight(serie) != plat::TrimRight(serie_))
        return nullptr;
    if (!somasLidas_) {
        plat::db::Query q(conexao_);
        const auto& grupos = nfeitens::GruposRaros();
        // Which of the rarely set column groups any row fills (the items leave out the others).
        static const std::string presentes = [&grupos] {
            // Built once for the whole process, so the groups must not change at run time. A group
            // 0 with columns A and B gives "COUNT(COALESCE(A, B)) AS GRUPO0, "; the closing comma
            // leads on to the fixed columns, and with no groups the statement still holds.
            std::string r;
            for (std::size_t g = 0; g < grupos.size(); ++g) {
                // The rows with a column of the group not null (cheaper than a chain of IS NOT NULL).
                r += "COUNT(COALESCE(";
                for (std::size_t c = 0; c < grupos[g].size(); ++c) r += (c ? ", " : "") + std::string(grupos[g][c]);
                r += ")) AS GRUPO" + std::to_string(g) + ", ";
            }
            return r;
        }();
        // Rows failing a CASE yield null and are not counted. The two limits differ: a PERCDIFERIM
        // of 0.00005 counts in DIFERIDOS but not in ITENSPEDIDO. VALORPEDIDO is null when no row
        // qualifies, which numero turns into 0.
        q.SetSQL("SELECT " + presentes + "COUNT(CASE WHEN PERCDIFERIM > 0 THEN 1 END) AS DIFERIDOS, "
                 "COUNT(CASE WHEN PERCDIFERIM > 0.0001 AND CODPEDIDO = :PCODPEDIDO AND TIPOPEDIDO = :PTIPOPEDIDO "
                 "THEN 1 END) AS ITENSPEDIDO, "
                 "SUM(CASE WHEN PERCDIFERIM > 0.0001 AND CODPEDIDO = :PCODPEDIDO AND TIPOPEDIDO = :PTIPOPEDIDO "
                 "THEN VALORICMSDIFERIM END) AS VALORPEDIDO, "
                 "COALESCE(SUM(CASE WHEN ICMSDESONERADO = 1 THEN VLRICMSDESONERADO END), 0) AS DESONERADO "
                 "FROM NFSAIDI WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa_);
        q.ParamByName("PNUMNF").AsString(numNF_);
        q.ParamByName("PSERIE").AsString(serie_);
        q.ParamByName("PCODPEDIDO").AsString(codPedido_);
        q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido_);
        q.Open();
        // Without a GROUP BY the statement gives one row even for an invoice without items. Were
        // there none, somas_ would keep its defaults, where every group counts as present.
        if (!q.Eof()) {
            auto numero = [&](const char* c) {
                auto& f = q.FieldByName(c);
                return f.IsNull() ? 0.0 : f.AsFloat();
            };
            somas_.itensComDiferimento = q.FieldByName("DIFERIDOS").AsInteger();
            somas_.itensDiferidosPedido = q.FieldByName("ITENSPEDIDO").AsInteger();
            somas_.valorDiferidoPedido = numero("VALORPEDIDO");
            somas_.icmsDesonerado = numero("DESONERADO");
            somas_.gruposPresentes = 0;
            // The default of all bits set is cleared first, then one bit is set per filled group:
            // groups 0 and 2 give binary 101, that is 5. The mask has room for as many groups as
            // unsigned has bits.
            for (std::size_t g = 0; g < grupos.size(); ++g)
                if (numero(("GRUPO" + std::to_string(g)).c_str()) > 0) somas_.gruposPresentes |= 1u << g;
        }
        somasLidas_ = true;
    }
    return &somas_;
}

// To be called also when the order does not exist, with existe false: only then can the two
// readers below answer "no row" instead of declining. A second call replaces the first one's
// values.
void TLeiturasNFe::PedidoDoCabecalho(bool existe, bool clienteNulo, std::string codCliente,
                                     std::string tipoImportado, std::string codImportado, std::string truncaValor) {
    pedidoTruncaValor_ = std::move(truncaValor);
    pedidoLido_ = true;
    pedidoExiste_ = existe;
    pedidoClienteNulo_ = clienteNulo;
    pedidoCliente_ = std::move(codCliente);
    pedidoTipoImportado_ = std::move(tipoImportado);
    pedidoCodImportado_ = std::move(codImportado);
}

// Two answers in one: the return value says whether the header's reading covers the question,
// achou whether a row fits. Another customer's order returns true with achou false and both codes
// emptied; a return of false leaves the outputs untouched.
bool TLeiturasNFe::PedidoImportado(const std::string& codEmpresa, const std::string& tipo, const std::string& codigo,
                                   const std::string& codCliente, bool& achou, std::string& tipoImportado,
                                   std::string& codImportado) const {
    if (!pedidoLido_ || plat::TrimRight(codEmpresa) != plat::TrimRight(codEmpresa_) || !MesmoPedido(codigo, tipo))
        return false;
    // The customer compares as the database compares texts (trailing blanks aside); a null one never.
    achou = pedidoExiste_ && !pedidoClienteNulo_ && plat::TrimRight(pedidoCliente_) == plat::TrimRight(codCliente);
    tipoImportado = achou ? pedidoTipoImportado_ : std::string();
    codImportado = achou ? pedidoCodImportado_ : std::string();
    return true;
}

// Asked by invoice, not by order: the build has one order, so branch, number and series are enough
// to identify it.
bool TLeiturasNFe::TruncaValorPedido(const std::string& codEmpresa, const std::string& numNF,
                                     const std::string& serie, std::string& truncaValor) const {
    if (!pedidoLido_ || plat::TrimRight(codEmpresa) != plat::TrimRight(codEmpresa_) ||
        plat::TrimRight(numNF) != plat::TrimRight(numNF_) || plat::TrimRight(serie) != plat::TrimRight(serie_))
        return false;
    truncaValor = pedidoExiste_ ? pedidoTruncaValor_ : std::string();
    return true;
}

// Takes the code first and the type second, while PedidoImportado receives them the other way
// round. Both are strings, so the compiler would not notice a swap.
bool TLeiturasNFe::MesmoPedido(const std::string& codPedido, const std::string& tipoPedido) const {
    return plat::TrimRight(codPedido) == plat::TrimRight(codPedido_) &&
           plat::TrimRight(tipoPedido) == plat::TrimRight(tipoPedido_);
}

// Null has two causes here, no build on this connection or another operation; a code the build
// covers but the table lacks comes back as a row with existe false.
const TLinhaLida* OperacaoLida(const plat::db::Connection& conexao, const std::string& codOper) {
    TLeiturasNFe* l = TLeiturasNFe::Ativa(conexao);
    return l ? l->Operacao(codOper) : nullptr;
}

const TLinhaLida* FilialLida(const plat::db::Connection& conexao, const std::string& codEmpresa) {
    TLeiturasNFe* l = TLeiturasNFe::Ativa(conexao);
    return l ? l->Filial(codEmpresa) : nullptr;
}

// The value always comes from bo; the scope only has its switches read beforehand, so AbreChaves
// must come first. No connection is compared here, so any build on this thread counts.
const TParaDiv* ParaDiv(TParametrosBO& bo, const std::string& chave) {
    if (TLeiturasNFe* l = TLeiturasNFe::Ativa()) l->AbreChaves();
    return bo.getParaDiv(chave);
}

// AbreChaves reads the keys of the build's two branches only; a request for another branch still
// goes to bo in the same way.
const TParaDivEmp* ParaDivEmp(TParametrosBO& bo, const std::string& codEmpresa, const std::string& chave) {
    if (TLeiturasNFe* l = TLeiturasNFe::Ativa()) l->AbreChaves();
    return bo.getParaDivEmp(codEmpresa, chave);
}

} // namespace nfeleituras
