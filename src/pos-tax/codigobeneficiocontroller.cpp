/*
 * Looks up and stores benefit codes and decides whether an item must show ICMS relief. Both
 * decisions start from the logged branch: its regime and state are tested first against text
 * parameters, and only then are the product, the tax code and the registers consulted. Those
 * parameters pass through a per-thread cache that exists only while a TLoteDocumento is alive;
 * outside one, each question reads them again. Writing runs in a transaction that is rolled back
 * when a step inside it throws.
 */
#include "pos-tax/codigobeneficiocontroller.h"

#include <cmath>
#include <map>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "parameters/parametrosbo.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "records/vendas.h"

namespace {

constexpr double kTolerancia = 0.0001;
bool Igual(double a, double b) { return std::fabs(a - b) <= kTolerancia; }
// Amounts up to and including 0.0001 count as zero.
bool AcimaDeZero(double v) { return v > kTolerancia; }

// State codes are searched in the parameter lists as substrings.
bool Listado(const std::string& uf, const std::string& lista) {
    const std::string u = plat::Trim(uf);
    // A blank state is refused before the search, so a branch without a state is never taken as
    // listed.
    return !u.empty() && plat::Pos(u, plat::Trim(lista)) > 0;
}

TFiliais& Filial() { return TSessao::get().getFilialLogada(); }

// The state record may be absent; the empty code then makes Listado answer false.
std::string CodigoEstado(const TFiliais& filial) { return filial.Estados ? filial.Estados->Codestado : std::string(); }

// The parameters read while a document's lines are written (see TLoteDocumento).
thread_local std::map<std::string, std::string>* loteParaDiv = nullptr;

// Inside a lot the first answer for a key is kept, empty ones included, so a parameter changed
// meanwhile is not seen until the lot ends.
std::string ParaDivTexto(const char* chave) {
    if (loteParaDiv) {
        auto it = loteParaDiv->find(chave);
        if (it != loteParaDiv->end()) return it->second;
    }
    std::string valor = TParaDiv::GetCampoString(TParametrosBO::get().getParaDiv(chave));
    if (loteParaDiv) loteParaDiv->emplace(chave, valor);
    return valor;
}

bool RegimeSimplesNaParanfe(const TFiliais& filial) {
    auto* paranfe = TParametrosBO::get().getParanfe(filial.Codempresa);
    return paranfe && paranfe->Codregtribut == "1";
}

// Characters 2 to 1+n of the code (the code without its origin digit).
std::string SemOrigem(const std::string& codigo, std::size_t n) {
    // "040" with n = 2 gives "40" and "0102" with n = 3 gives "102". The size test matters for an
    // empty code, where substr(1) would throw; a shorter code yields what it has.
    return codigo.size() > 1 ? codigo.substr(1, n) : std::string();
}

} // namespace

TCodigoBeneficioController::TLoteDocumento::TLoteDocumento() {
    // Only the first lot on the thread creates the map and becomes its owner; a nested one finds
    // it set and leaves dono_ false.
    if (!loteParaDiv) {
        loteParaDiv = new std::map<std::string, std::string>;
        dono_ = true;
    }
}

TCodigoBeneficioController::TLoteDocumento::~TLoteDocumento() {
    // The owner must outlive the lots nested in it, since its end discards the answers for all of
    // them. Resetting the pointer sends later reads back to the parameters.
    if (dono_) {
        delete loteParaDiv;
        loteParaDiv = nullptr;
    }
}

TCodigoBeneficioController& TCodigoBeneficioController::get() {
    static TCodigoBeneficioController instancia;
    return instancia;
}

bool TCodigoBeneficioController::gravar(const TColCodigobeneficio* lista, bool somenteAlterar) {
    auto& conexao = TConexao::get();
    conexao.iniciaTransacao(1);
    try {
        // A null or empty list writes nothing, yet the transaction is still confirmed and the
        // answer is true.
        if (lista && lista->Count() > 0) {
            TCodigobeneficioDAO dao(conexao.getConexao());
            if (somenteAlterar) {
                for (int i = 0; i < lista->Count(); ++i) {
                    const auto* r = lista->GetItem(i);
                    // The look-up uses the previous benefit code, so a row that no longer holds it
                    // is skipped without an error and the result is still true.
                    if (r && dao.existe(r->Uf, r->Codprod, r->Codigotributario, r->CodigobeneficioAnterior))
                        dao.alterar(*r);
                }
            } else {
                // The old rows go first; in the reverse order the deletion would be aimed at the
                // rows just inserted.
                dao.excluirLista(*lista);
                dao.inserirLista(*lista);
            }
        }
    } catch (const std::exception& e) {
        conexao.cancelaTransacao(1);
        throw plat::Exception(std::string("Falha ao gravar o cadastro de código de benefício. Motivo: ") + "\r" +
                              e.what());
    }
    conexao.confirmaTransacao(1);
    return true;
}

std::string TCodigoBeneficioController::retornaCodigoBeneficio(const std::string& codProd,
                                                              const std::string& codigoTributario, int tipo) {
    auto& filial = Filial();
    // Both signs of the regime must hold here, whereas exigeIcmsDesonerado stops on either one.
    if (filial.Regimetributario == "S" && RegimeSimplesNaParanfe(filial)) return {};
    const std::string uf = plat::Trim(CodigoEstado(filial));
    if (!Listado(uf, ParaDivTexto("UF_OBRIGA_CBENEF"))) return {};

    const std::string codigo = plat::Trim(codigoTributario);
    std::string resposta;
    std::unique_ptr<TCodigobeneficio> linha;
    TCodigobeneficioDAO dao(TConexao::get().getConexao());
    // The register is searched without the origin digit: "040" as type 0 looks for "40", "0102" as
    // type 1 for "102". Any other type searches nothing but still reaches the fallback below.
    if (tipo == 0) linha = dao.buscar(uf, plat::Trim(codProd), SemOrigem(codigo, 2));
    else if (tipo == 1) linha = dao.buscar(uf, plat::Trim(codProd), SemOrigem(codigo, 3));
    if (linha) resposta = linha->Codigobeneficio;

    // Applies only when no code was found or the one found is blank. Because two characters are
    // compared, both "090" and "0900" qualify, while "040" leaves the answer empty.
    if (plat::Trim(resposta).empty() && Listado(uf, ParaDivTexto("UF_INFO_SEM_CBENEF")) &&
        SemOrigem(codigo, 2) == "90")
        resposta = "SEM CBENEF";
    return resposta;
}

std::unique_ptr<TCodigobeneficio> TCodigoBeneficioController::buscar(const std::string& uf,
                                                                    const std::string& codProd,
                                                                    const std::string& codigoTributario) {
    try {
        // Unlike retornaCodigoBeneficio, the arguments go on as given: neither trimmed nor
        // stripped of the origin digit.
        return TCodigobeneficioDAO(TConexao::get().getConexao()).buscar(uf, codProd, codigoTributario);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao retornar os código(s) de benefício(s). Motivo: ") + "\r" +
                              e.what());
    }
}

std::unique_ptr<TCodigobeneficio_config> TCodigoBeneficioController::buscarConfiguracao(
    const std::string& uf, const std::string& codigoTributario) {
    try {
        return TCodigobeneficio_configDAO(TConexao::get().getConexao()).buscar(uf, codigoTributario);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao retornar configurações do código de benefício. Motivo: ") +
                              "\r" + e.what());
    }
}

TMotivoDesoneracaoController& TMotivoDesoneracaoController::get() {
    static TMotivoDesoneracaoController instancia;
    return instancia;
}

std::string TMotivoDesoneracaoController::codigosTributarios(const std::string& condicao) {
    TMotivoDesoneracaoDAO dao(TConexao::get().getConexao());
    return dao.codigosTributarios(plat::Trim(condicao).empty() ? std::string() : condicao);
}

// Works as a chain of refusals: regime, state or operation indicator, tax code, then percentages.
// The customer's state is compared last, and only in one case.
bool TMotivoDesoneracaoController::exigeIcmsDesonerado(const std::string& cst, int indicadorOperacao,
                                                       const TCliente* cliente, double aliqIcms, double percBase,
                                                       double percAdicional, bool somenteEstado) {
    auto& filial = Filial();
    if (filial.Regimetributario == "S") return false;
    if (RegimeSimplesNaParanfe(filial)) return false;
    const std::string ufsExige = ParaDivTexto("UF_EXIGE_ICMSDESONERADO");
    const bool estadoListado = Listado(CodigoEstado(filial), ufsExige);
    // A branch outside the listed states goes on only when the operation indicator is 1.
    if (!estadoListado && indicadorOperacao != 1) return false;
    // The state-only question ends here, so the tax code, the customer and the percentages are not
    // looked at.
    if (somenteEstado) return true;
    const std::string codigo = plat::Trim(cst);
    if (codigo.empty()) return false;
    if (plat::Pos(SemOrigem(codigo, 2), codigosTributarios("")) <= 0) return false;

    const int numero = plat::StrToInt(SemOrigem(cst, 2));
    std::string estadoDestino;
    if (cliente) {
        // The delivery state takes precedence; the customer's main state serves when it is blank.
        estadoDestino = plat::Trim(cliente->Estadoent);
        if (estadoDestino.empty()) estadoDestino = cliente->Estado;
    }
    // For these three codes only the base counts: 100 percent refuses, 60 goes on, whatever the
    // rate. For the others a rate or a base above zero refuses, so "040" with a rate of 18 ends
    // here.
    if (numero == 20 || numero == 70 || numero == 90) {
        if (Igual(percBase, 100)) return false;
    } else if (AcimaDeZero(aliqIcms) || AcimaDeZero(percBase)) {
        return false;
    }
    if (!cliente) return true;
    // With an additional percentage of 100 in a listed state, only a destination in another state
    // qualifies: a branch in SP refuses a customer in SP and accepts one in RJ.
    if (estadoListado && Igual(percAdicional, 100)) return filial.Estado != estadoDestino;
    return true;
}
