/*
 * Loads parameter records on demand and hands out raw pointers to them from one shared instance.
 * Most readers follow one pattern: test whether the slot is filled for the wanted company, query
 * through a DAO if not, store the record and return its address. The single-entry readers for
 * PARADIV and PARADIVEMP first ask TLeituraParametrosDiv and otherwise query on each call. A
 * pointer stays valid only until its slot is loaded again or the instance is reset.
 */
#include "parameters/parametrosbo.h"

#include "core/conexao.h"
#include "parameters/leituradiv.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/parafatdao.h"
#include "pos-records/parameters/paranfce.h"
#include "records/filiais.h"
#include "records/paranf.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "parameters/parametros_util.h"

using paramutil::Falha;

// Each slot holds one record. Where a Lido flag exists, it tells "read, but no row" from "not read
// yet", since the pointer is null in both cases. The Empresa strings name the company the slot was
// read for, so alternating between two companies queries every time.
struct TParametrosBO::Cache {
    std::unique_ptr<TParacad> paracad;
    std::unique_ptr<TParaDiv> paradiv;
    std::unique_ptr<TParaDivEmp> paradivemp;
    bool parafatLido = false;
    std::unique_ptr<TParafat> parafat;
    std::string paramecfEmpresa;
    bool paramecfLido = false;
    std::unique_ptr<TParamecf> paramecf;
    std::string paramdavEmpresa;
    bool paramdavLido = false;
    std::unique_ptr<TParamdav> paramdav;
    std::string paranfceEmpresa;
    bool paranfceLido = false;
    std::unique_ptr<TParanfce> paranfce;
    std::string paranfeEmpresa;
    bool paranfeLido = false;
    std::unique_ptr<TParanfe> paranfe;
    std::string paranfseEmpresa;
    bool paranfseLido = false;
    std::unique_ptr<TParanfse> paranfse;
    std::string paranfEmpresa;
    bool paranfLido = false;
    std::unique_ptr<TParanf> paranf;
    bool parapesqLido = false;
    std::unique_ptr<TParapesq> parapesq;
    bool paratlmLido = false;
    std::unique_ptr<TParatlm> paratlm;
    std::unique_ptr<TPerfilimposto_config> perfilConfig;
};

namespace {
// The function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised.
std::unique_ptr<TParametrosBO>& Instancia() {
    static std::unique_ptr<TParametrosBO> instancia;
    return instancia;
}
} // namespace

// Registers the object as the product reader's parameter source as soon as it exists.
TParametrosBO::TParametrosBO() : cache_(std::make_unique<Cache>()) { DefineParametrosProduto(this); }

TParametrosBO::~TParametrosBO() {
    // Unregisters only while this object is still the source, so that a source set in the meantime
    // is not removed.
    if (ParametrosProduto() == this) DefineParametrosProduto(nullptr);
}

// Each call sets the connection again: a call without an argument goes back to the shared one,
// even right after a call that gave another. Records already cached are kept, whichever connection
// they came from. The connection is not owned and must outlive its use here.
TParametrosBO& TParametrosBO::getInstancia(plat::db::Connection* conexao) {
    auto& inst = Instancia();
    if (!inst) inst.reset(new TParametrosBO());
    inst->conexao_ = conexao ? conexao : &TConexao::getInstancia().getConexao();
    return *inst;
}

// Destroys the instance with its records, so references and pointers obtained earlier must not be
// used afterwards. The next getInstancia builds an empty one.
void TParametrosBO::ResetInstance() { Instancia().reset(); }

plat::db::Connection& TParametrosBO::Conexao() {
    if (!conexao_) conexao_ = &TConexao::getInstancia().getConexao();
    return *conexao_;
}

// There is no Lido flag here: the pointer itself is the mark, so a null result is asked for again
// on the next call.
TParacad* TParametrosBO::getParacad() {
    if (!cache_->paracad) {
        try {
            cache_->paracad = TParacadDao(Conexao()).buscar();
        } catch (const std::exception& e) {
            Falha("Falha ao buscar paracad.", e);
        }
    }
    return cache_->paracad.get();
}

TParaDiv* TParametrosBO::getParaDiv(const std::string& descricao) {
    // An active reading that covers the key answers without a query. The pointer then belongs to
    // that reading and not to this cache, so it must not be kept beyond it.
    if (TParaDiv* lido = nullptr; TLeituraParametrosDiv::ParaDiv(Conexao(), descricao, lido)) return lido;
    // One slot serves all keys: after getParaDiv("A"), a queried getParaDiv("B") frees the record
    // of "A". Copy the value out before asking for the next key.
    cache_->paradiv.reset();
    try {
        auto registro = TParaDivDao(Conexao()).buscar(descricao);
        cache_->paradiv = registro ? std::move(registro) : std::make_unique<TParaDiv>();
    } catch (const std::exception& e) {
        Falha("Falha ao buscar ParaDiv.", e);
    }
    return cache_->paradiv.get();
}

// The type letter, in either case, picks the one value field that is filled; the others keep their
// defaults. Neither the slot of getParaDiv nor an active TLeituraParametrosDiv is updated, so a
// reading begun earlier goes on answering the old value.
bool TParametrosBO::gravarParaDiv(const std::string& descricao, const std::string& tipo,
                                  plat::db::Connection* conexao, const plat::Variant& valor) {
    TParaDiv registro;
    registro.Id_Descricao = plat::UpperCase(descricao);
    registro.Tipo = plat::UpperCase(tipo);
    // The value converts by its own type: a date-time with its time of day, or a number, is not
    // forced through a text that only a bare date or integer would survive.
    if (registro.Tipo == "S") registro.CampoString = valor.AsString();
    else if (registro.Tipo == "C") registro.CampoChar = valor.AsString();
    else if (registro.Tipo == "D") registro.CampoDate = valor.AsDateTime();
    else if (registro.Tipo == "F") registro.CampoFloat = valor.AsDouble();
    else if (registro.Tipo == "I") registro.CampoInteger = valor.AsInteger();
    else if (registro.Tipo == "B") registro.Campoblob = valor.AsString();
    // The given connection serves this write alone and does not become the cache's connection.
    return TParaDivDao(conexao ? *conexao : Conexao()).gravar(registro);
}

// A null from an active reading is a final answer and is returned without a query. The slot is
// separate from that of getParaDiv, so calls to one do not free the other's record.
TParaDivEmp* TParametrosBO::getParaDivEmp(const std::string& codEmpresa, const std::string& descricao) {
    if (TParaDivEmp* lido = nullptr; TLeituraParametrosDiv::ParaDivEmp(Conexao(), codEmpresa, descricao, lido))
        return lido;
    cache_->paradivemp.reset();
    try {
        cache_->paradivemp = TParaDivEmpDao(Conexao()).buscar(codEmpresa, descricao);
    } catch (const std::exception& e) {
        Falha("Falha ao buscar ParaDivEmp.", e);
    }
    return cache_->paradivemp.get();
}

bool TParametrosBO::gravarParaDivEmp(const std::string& codEmpresa, const std::string& descricao,
                                     const std::string& tipo, const plat::Variant& valor, const std::string& legenda,
                                     int utilizaPainelRegras, plat::db::Connection* conexao, bool maiusculo) {
    return TParaDivEmpDao::gravarParaDivEmp(codEmpresa, descricao, tipo, valor, legenda, utilizaPainelRegras,
                                            conexao ? conexao : &Conexao(), maiusculo);
}

TParafat* TParametrosBO::getParafat() {
    if (!cache_->parafatLido) {
        try {
            cache_->parafat = TParafatDao(Conexao()).buscar();
            // Set only after the read succeeds: a failure is tried again on the next call, while
            // an empty result is remembered.
            cache_->parafatLido = true;
        } catch (const std::exception& e) {
            Falha("Falha ao buscar parafat.", e);
        }
    }
    return cache_->parafat.get();
}

// The branch is taken from the session on each call, so a change of branch is noticed without an
// explicit reset. Errors reach the caller as the DAO raised them, with no sentence added.
TParamecf* TParametrosBO::getParamecf() {
    const std::string empresa = TSessao::getInstancia().getFilialLogada().Codempresa;
    if (!cache_->paramecfLido || cache_->paramecfEmpresa != empresa) {
        cache_->paramecf = TParamecfDao(Conexao()).buscar(empresa);
        cache_->paramecfEmpresa = empresa;
        cache_->paramecfLido = true;
    }
    return cache_->paramecf.get();
}

// Asking for another company frees the record of the one before, so code that compares two
// companies must copy the first. Errors are not wrapped here either.
TParamdav* TParametrosBO::getParamdav(const std::string& codEmpresa) {
    if (!cache_->paramdavLido || cache_->paramdavEmpresa != codEmpresa) {
        cache_->paramdav = TParamdavDao(Conexao()).buscar(codEmpresa);
        cache_->paramdavEmpresa = codEmpresa;
        cache_->paramdavLido = true;
    }
    return cache_->paramdav.get();
}

TParanfce* TParametrosBO::getParanfce(const std::string& codEmpresa) {
    if (!cache_->paranfceLido || cache_->paranfceEmpresa != codEmpresa) {
        try {
            // If this throws, the old record and its company code both stay, so the company read
            // before is still answered from the cache.
            cache_->paranfce = TParanfceDao(Conexao()).buscar(codEmpresa);
            cache_->paranfceEmpresa = codEmpresa;
            cache_->paranfceLido = true;
        } catch (const std::exception& e) {
            Falha("Falha ao buscar ParaNFCE.", e);
        }
    }
    return cache_->paranfce.get();
}

// An empty code is used as it stands, not replaced by the session's branch as getParanf and
// getParanfse do.
TParanfe* TParametrosBO::getParanfe(const std::string& codEmpresa) {
    if (!cache_->paranfeLido || cache_->paranfeEmpresa != codEmpresa) {
        try {
            cache_->paranfe = TParanfeDao(Conexao()).buscar(codEmpresa);
        } catch (const std::exception& e) {
            Falha("Falha ao buscar paranfe.", e);
        }
        cache_->paranfeEmpresa = codEmpresa;
        cache_->paranfeLido = true;
    }
    return cache_->paranfe.get();
}

TParanf* TParametrosBO::getParanf(const std::string& codEmpresa) {
    // The empty code is resolved before the comparison, so with the session in branch "01"
    // getParanf("") followed by getParanf("01") queries once.
    const std::string empresa = codEmpresa.empty() ? TSessao::getInstancia().getFilialLogada().Codempresa : codEmpresa;
    if (!cache_->paranfLido || cache_->paranfEmpresa != empresa) {
        try {
            cache_->paranf = TParanfDao(Conexao()).buscar(empresa);
        } catch (const std::exception& e) {
            Falha("Falha ao buscar paraNf.", e);
        }
        cache_->paranfEmpresa = empresa;
        cache_->paranfLido = true;
    }
    return cache_->paranf.get();
}

TParanfse* TParametrosBO::getParanfse(const std::string& codEmpresa) {
    // As in getParanf, the slot is keyed by the resolved branch, so an empty argument follows the
    // session when its branch changes.
    const std::string empresa = codEmpresa.empty() ? TSessao::getInstancia().getFilialLogada().Codempresa : codEmpresa;
    if (!cache_->paranfseLido || cache_->paranfseEmpresa != empresa) {
        try {
            cache_->paranfse = TParanfseDao(Conexao()).buscar(empresa);
        } catch (const std::exception& e) {
            Falha("Falha ao buscar paraNfse.", e);
        }
        cache_->paranfseEmpresa = empresa;
        cache_->paranfseLido = true;
    }
    return cache_->paranfse.get();
}

// The flag makes a null result final until the instance is reset.
TParapesq* TParametrosBO::getParapesq() {
    if (!cache_->parapesqLido) {
        try {
            cache_->parapesq = TParapesqDao(Conexao()).buscar();
            cache_->parapesqLido = true;
        } catch (const std::exception& e) {
            Falha("Falha ao buscar paraPesq.", e);
        }
    }
    return cache_->parapesq.get();
}

// Like getParapesq, but without a catch: a failure arrives unchanged and leaves the flag false.
TParatlm* TParametrosBO::getParatlm() {
    if (!cache_->paratlmLido) {
        cache_->paratlm = TParatlmDao(Conexao()).buscar();
        cache_->paratlmLido = true;
    }
    return cache_->paratlm.get();
}

TPerfilimposto_config* TParametrosBO::getPerfilimpostoConfig() {
    if (!cache_->perfilConfig) {
        auto registro = TPerfilimpostoConfigDao(Conexao()).buscar();
        // Storing a default record when nothing is found keeps the result from being null and also
        // marks the slot as read, so no flag is needed.
        cache_->perfilConfig = registro ? std::move(registro) : std::make_unique<TPerfilimposto_config>();
    }
    return cache_->perfilConfig.get();
}
