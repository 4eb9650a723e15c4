#pragma once
// The process-wide cache of the parameter tables through which every screen reads its settings.
#include <memory>
#include <string>

#include "platform/variant/variant.h"
#include "pos-records/products/parametrosproduto.h"

namespace plat::db { class Connection; }
class TParacad;
class TParaDiv;
class TParaDivEmp;
class TParafat;
class TParamecf;
class TParamdav;
class TParanfce;
class TParanfe;
class TParanfse;
class TParanf;
class TParapesq;
class TParatlm;
class TPerfilimposto_config;

// Customer registry
// A mandatory-field rule of a registration routine (CAMPOSOBRIGATORIOS); Obrigatorio 1 = required.
struct TCamposobrigatorios {
    std::string Rotina;
    std::string Campo;
    int Obrigatorio = 0;
};
// The receivables parameters the customer registry reads (PARAREC).
struct TPararec {
    // 1 ask before unblocking a settled customer, 2 unblock and inform, 0 or less never.
    int LiberaClienteLiquidacao = 0;
    // Receivables settlement and collection (0 / empty where the table lacks the column).
    int LiberaClienteLiquidacaoFiliais = 0;
    int ValidarCxaAbertoNaLiq = 0;   // 1 = the settlement checks the user's open register
    int LiqBancoLancAvulso = 0;      // 1 = bank postings of a settlement are loose entries
    int Formatorecibo = 0;
    int TipoReciboLiquidacao = 0;    // 0 text, 1 graphic 80 mm, 2 ask
    int UsarDtCredLiq = 0;
    int GeraUmMoviBan = 0;
    std::string Dados_adicionais_recibo_liq;
    std::string Imprimecpfcnpjduplicatarecibo;  // "S" prints the CNPJ under the receipt's signature
    std::string PermiteReimpRecibo;
    std::string UsarDtMov;
    std::string UrlWsBoletoCredisis;
};
// Fills the record from the current row of a "SELECT * FROM PARAREC".
namespace plat::db { class Query; }
void PreenchePararec(plat::db::Query& q, TPararec& registro);

// Exchanges
// The point-of-sale settings of a branch that exchanges read (PARAPDV).
struct TParapdv {
    std::string Codempresa;
    std::string Truncarvalores;  // "S" cuts a pre-sale line's value to cents instead of rounding
};
// The delivery-control settings (PARAMENTREGA).
struct TParamentrega {
    std::string Incluiitemdetroca;  // "S" lets exchanges take items under delivery control
    std::string Abateitemdetroca;
    // 0 to 3: what a redistributed quantity that differs from the exchanged one does.
    int Regraqtdinformadamenortrocada = 0;
};
// The bank settings (PARABAN).
struct TParabanco {
    int BaixaChequeFactoring = 0;
};

// While it exists it is also where the product reader takes its parameters from.
class TParametrosBO : public IParametrosProduto {
public:
    // The given connection, or the shared one when none, becomes the cache's connection.
    static TParametrosBO& getInstancia(plat::db::Connection* conexao = nullptr);
    static TParametrosBO& get() { return getInstancia(); }
    // Tests: forgets the cache.
    static void ResetInstance();
    // Frees the cache so that the next reader loads the parameter tables again.
    static void DestroyInstancia() { ResetInstance(); }
    ~TParametrosBO() override;

    // Records returned belong to the cache: callers never free them. Readers marked "cached"
    // read once; the others read again as said.

    // Cached; "Falha ao buscar paracad." + CR + the cause.
    TParacad* getParacad() override;
    // Read on every call (the entry read before is released); a key without a row gives an
    // entry of empty values; "Falha ao buscar ParaDiv." + CR + the cause.
    TParaDiv* getParaDiv(const std::string& descricao);
    // Update-or-insert of one PARADIV entry: the key upper-cased, the value converted to the
    // column of its type ("S", "C", "D", "F", "I" or "B").
    bool gravarParaDiv(const std::string& descricao, const std::string& tipo, plat::db::Connection* conexao,
                       const plat::Variant& valor);
    // Read on every call; nothing when the row does not exist; "Falha ao buscar ParaDivEmp." + CR + cause.
    TParaDivEmp* getParaDivEmp(const std::string& codEmpresa, const std::string& descricao);
    bool gravarParaDivEmp(const std::string& codEmpresa, const std::string& descricao, const std::string& tipo,
                          const plat::Variant& valor, const std::string& legenda = {}, int utilizaPainelRegras = 0,
                          plat::db::Connection* conexao = nullptr, bool maiusculo = true);
    // Cached; "Falha ao buscar parafat." + CR + the cause; nothing when the table is empty.
    TParafat* getParafat() override;
    // The session's branch; read again when that branch changes.
    TParamecf* getParamecf();
    // Read again when the branch changes.
    TParamdav* getParamdav(const std::string& codEmpresa);
    // Read again when the branch changes; "Falha ao buscar ParaNFCE." + CR + the cause.
    TParanfce* getParanfce(const std::string& codEmpresa);
    // Read again when the company changes.
    TParanfe* getParanfe(const std::string& codEmpresa);
    // The service-invoice settings of the branch (the session's when empty), read again when the
    // branch changes; nothing without a row; "Falha ao buscar paraNfse." + CR + the cause.
    TParanfse* getParanfse(const std::string& codEmpresa = {});
    // The invoice parameters (PARANF) of a company (the session's branch when empty), read again
    // when the company changes; nothing without a row; "Falha ao buscar paraNf." + CR + cause.
    TParanf* getParanf(const std::string& codEmpresa = {});
    // Cached; "Falha ao buscar paraPesq." + CR + the cause.
    TParapesq* getParapesq() override;
    // Cached.
    TParatlm* getParatlm();
    // Cached; a record with every flag false when the table is empty.
    TPerfilimposto_config* getPerfilimpostoConfig();

    // Customer registry
    // Read on every call; a rule with Obrigatorio 0 when there is none; "Falha ao buscar
    // CamposObrigatorios." + CR + the cause.
    TCamposobrigatorios getCamposobrigatorios(const std::string& rotina, const std::string& campo);
    // Cached; every value 0 when the table is empty.
    TPararec* getPararec();
    // True unless USUARIOCAMPO holds HABILITADO "N" for the routine and the user; the top-level
    // users always may.
    bool campoHabilitadoUsuario(int rotina, const std::string& usuario);

    // Exchanges
    // The session's branch row, read again when that branch changes; nothing without a row;
    // "Falha ao buscar parapdv." + CR + the cause.
    TParapdv* getParapdv();
    // Cached; nothing when the table is empty; "Falha ao buscar paramentrega." + CR + the cause.
    TParamentrega* getParamentrega();
    // Cached; nothing when the table is empty; "Falha ao buscar paraban." + CR + the cause.
    TParabanco* getParabanco();

private:
    TParametrosBO();
    std::unique_ptr<TPararec> pararec_;
    // Exchanges
    std::unique_ptr<TParapdv> parapdv_;
    std::string parapdvEmpresa_;
    bool parapdvLido_ = false;
    std::unique_ptr<TParamentrega> paramentrega_;
    bool paramentregaLida_ = false;
    std::unique_ptr<TParabanco> parabanco_;
    bool parabancoLido_ = false;
    plat::db::Connection& Conexao();

    struct Cache;
    std::unique_ptr<Cache> cache_;
    plat::db::Connection* conexao_ = nullptr;
};
