// Card administrators (by code or by the web edition's ids) and the TEF transaction identifier.
#include <memory>

#include "platform/format/format.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

using consultas::Texto;

// Settings are tested from the highest code down and the first match wins, so the order decides
// the result when several are on. With Tef == 1 and UsaGerencDial both set it returns 6, while
// ListaBandeiras lists both as "(9,1,6)". With none set it returns 0.
int TDmFireBird::TipoBandeiraTef() const {
    const TParamsEcf& p = params_;
    if (p.Tef == 2) return 7;
    if (p.Tef == 1) return 6;
    if (p.UsaApiCappta) return 5;
    if (p.UsaCartaoNovartis) return 4;
    if (p.HiperTef) return 3;
    if (p.UsaGerencDisc) return 2;
    if (p.UsaGerencDial) return 1;
    return 0;
}

namespace {

// The brands the configured TEF handles, 9 always: "(9,1,3,6)".
std::string ListaBandeiras(const TParamsEcf& p) {
    // Starting from 9 keeps the IN list from ever being empty, and lets each addition begin with
    // its comma. The settings are tested independently here, so several can add their number.
    std::string lista = "(9";
    if (p.UsaGerencDial) lista += ",1";
    if (p.UsaGerencDisc) lista += ",2";
    if (p.HiperTef) lista += ",3";
    if (p.UsaCartaoNovartis) lista += ",4";
    if (p.UsaApiCappta) lista += ",5";
    if (p.Tef == 1) lista += ",6";
    if (p.Tef == 2) lista += ",7";
    return lista + ")";
}

// Reads the row the query stands on and does not move it, so the caller must have opened q and
// ruled out Eof. CODPRAZO is left to the caller, because resolving it takes a further look-up.
std::unique_ptr<TCartao> CartaoDaLinha(plat::db::Query& q, const TParamsEcf& p) {
    auto c = std::make_unique<TCartao>();
    const std::string tipo = Texto(q, "TIPO");
    // Only the exact texts "1", "2" and "3" are converted, for example '2' - '0' = 2. With
    // anything else, blank included, Tipo keeps the value a new TCartao has.
    if (tipo == "1" || tipo == "2" || tipo == "3") c->Tipo = static_cast<std::uint8_t>(tipo[0] - '0');
    c->Codigo = Texto(q, "CODIGO");
    c->Nome = Texto(q, "NOME");
    c->CodCliente = Texto(q, "CODCLIENTE");
    c->IdCarteiraDigital = Texto(q, "IDCARTEIRADIGITAL");
    c->NomeCarteiraDigital = Texto(q, "NOMECARTEIRADIGITAL");
    // A blank column leaves the field as the new record had it, and BANDEIRA below is treated the
    // same way.
    if (!Texto(q, "DIAVENCIMENTO").empty()) c->DiaVencimento = consultas::Inteiro(q, "DIAVENCIMENTO");
    c->PercDesc = consultas::Numero(q, "PERCDESC");
    if (!Texto(q, "BANDEIRA").empty()) c->Bandeira = Texto(q, "BANDEIRA");
    c->ContaCxa = Texto(q, "CONTACXA");
    c->NumeroParcelas = consultas::Inteiro(q, "NUMEROPARCELAS");
    c->Indice = consultas::Numero(q, "INDICE");
    c->CartaoDebito = Texto(q, "CARTAODEBITO") == "S";
    c->TipoBandeira = Texto(q, "TIPOBANDEIRA");
    c->ModeloCartao = consultas::Inteiro(q, "MODELOCARTAO");
    // The same setting is passed to SqlCartCon when the statement is built, so the columns read
    // here and the ones selected there must change together.
    if (p.UtilizaDavJava) {
        c->CodConvJava = Texto(q, "COD_CONV_JAVA");
        c->CodConvPlanoJava = Texto(q, "COD_CONV_PLANO_JAVA");
    }
    return c;
}

} // namespace

// Returns a new record owned by the caller, or nullptr when the code fails the column check or no
// row matches.
std::unique_ptr<TCartao> TDmFireBird::BuscaBandeira(const std::string& Codigo) {
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(Codigo, 4);
    if (!consultas::CabeNaColuna(parametro, 6)) return nullptr;
    // When TipoTef is 2 no brand condition is added. Otherwise UsaGerencDisc with Tef == 1 gives "
    // AND CARTCON.BANDEIRA IN (9,2,6)". The text is joined into the SQL, which is acceptable
    // because ListaBandeiras uses only fixed literals.
    const std::string bandeiras = params_.TipoTef != 2 ? " AND CARTCON.BANDEIRA IN " + ListaBandeiras(params_) : "";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlCartCon(params_.UtilizaDavJava, false, bandeiras));
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PCODIGO").AsString(parametro);
    q->Open();
    if (q->Eof()) return nullptr;
    auto cartao = CartaoDaLinha(*q, params_);
    // Copied out before LiberaQuery, since the row is not to be read after that call and
    // BuscaPrazo runs only once this query has been given up.
    const std::string prazo = Texto(*q, "CODPRAZO");
    LiberaQuery(q);
    if (!prazo.empty()) cartao->CondPag = BuscaPrazo(prazo);
    return cartao;
}

// Searches by the two web ids when both are filled in, and by Codigo otherwise. With ConvJava "15"
// and a blank PlanoJava the search is by Codigo. Unlike BuscaBandeira it passes no brand
// condition.
std::unique_ptr<TCartao> TDmFireBird::BuscaConvenios(const std::string& Codigo, const std::string& ConvJava,
                                                     const std::string& PlanoJava) {
    // Trimming serves only this test; the ids are checked and bound below exactly as they were
    // received.
    const bool porIdWeb = !plat::Trim(ConvJava).empty() && !plat::Trim(PlanoJava).empty();
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(Codigo, 4);
    if (!porIdWeb && !consultas::CabeNaColuna(parametro, 6)) return nullptr;
    if (porIdWeb && (!consultas::CabeNaColuna(ConvJava, 20) || !consultas::CabeNaColuna(PlanoJava, 20))) return nullptr;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlCartCon(params_.UtilizaDavJava, porIdWeb, ""));
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    // porIdWeb also chose the SQL variant above, so the parameters bound here must match it.
    if (porIdWeb) {
        q->ParamByName("PCONVJAVA").AsString(ConvJava);
        q->ParamByName("PPLANOJAVA").AsString(PlanoJava);
    } else {
        q->ParamByName("PCODIGO").AsString(parametro);
    }
    q->Open();
    if (q->Eof()) return nullptr;
    auto cartao = std::make_unique<TCartao>();
    cartao->Codigo = Texto(*q, "CODIGO");
    cartao->Nome = Texto(*q, "NOME");
    cartao->CodCliente = Texto(*q, "CODCLIENTE");
    if (!Texto(*q, "DIAVENCIMENTO").empty()) cartao->DiaVencimento = consultas::Inteiro(*q, "DIAVENCIMENTO");
    cartao->PercDesc = consultas::Numero(*q, "PERCDESC");
    cartao->ContaCxa = Texto(*q, "CONTACXA");
    cartao->NumeroParcelas = consultas::Inteiro(*q, "NUMEROPARCELAS");
    cartao->Indice = consultas::Numero(*q, "INDICE");
    cartao->CartaoDebito = Texto(*q, "CARTAODEBITO") == "S";
    // The brand comes from the settings and not from the row: "3" when only HiperTef is on, "0"
    // when no setting applies.
    cartao->Bandeira = plat::IntToStr(TipoBandeiraTef());
    const std::string prazo = Texto(*q, "CODPRAZO");
    LiberaQuery(q);
    if (!prazo.empty()) cartao->CondPag = BuscaPrazo(prazo);
    return cartao;
}

// Answers false when an id fails the column check, when no row is found, and when BANDEIRA is zero
// or negative.
bool TDmFireBird::ConvenioPossuiBandeira(const std::string& ConvJava, const std::string& PlanoJava) {
    if (!consultas::CabeNaColuna(ConvJava, 20) || !consultas::CabeNaColuna(PlanoJava, 20)) return false;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlConvenioPossuiBandeira());
    q->ParamByName("PCONVJAVA").AsString(ConvJava);
    q->ParamByName("PPLANOJAVA").AsString(PlanoJava);
    q->Open();
    return !q->Eof() && consultas::Inteiro(*q, "BANDEIRA") > 0;
}

// A standard exception does not leave this method: the operator sees the alert and the caller
// receives an empty string, which it must take as "no identifier".
std::string TDmFireBird::GeraIdentificadorTEF() {
    std::string identificador;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlIdentificadorTef());
        q->Open();
        identificador = TFuncoesMirvano().ZerosEsquerda(q->FieldByName("NUMIDENTTEF").AsString(), 10);
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um erro na tentativa de gerar o identificador do TEF.\r") + e.what());
        identificador.clear();
    }
    return identificador;
}
