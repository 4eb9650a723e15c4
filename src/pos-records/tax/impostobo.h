#pragma once
// The process-wide tax-rule object: the parameters and the branch the tax rules read, loaded
// once for the company given at its creation.
#include <memory>
#include <string>

namespace plat::db { class Connection; }
class TFiliais;
class TParacad;
class TParafat;
class TParanf;
class TParanfe;
class TParanfse;
class TParatlm;

class TImpostoBO {
public:
    // Created on the first call with this connection and company, which it keeps; later calls
    // answer that instance whatever they pass. A failure while loading shows a warning and
    // leaves absent what was not loaded yet.
    static TImpostoBO& getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa);
    // Tests: drops the instance.
    static void ResetInstance();
    ~TImpostoBO();

    plat::db::Connection& getConexao() const { return conexao_; }
    const std::string& getCodEmpresa() const { return codEmpresa_; }

    // Each may be absent (no row, or not loaded after a failure).
    TParacad* getParacad() const { return paracad_.get(); }
    TParatlm* getParatlm() const { return paratlm_.get(); }
    TParanf* getParanf() const { return paranf_.get(); }
    TParafat* getParafat() const { return parafat_.get(); }
    TParanfe* getParanfe() const { return paranfe_.get(); }
    TParanfse* getParanfse() const { return paranfse_.get(); }
    TFiliais* getFilial() const { return filial_.get(); }
    // PARADIV "UF_GERARDIFALSIMPLESNACIONAL": the states, as a text of state codes.
    const std::string& getUfGerarDifalSimplesNacional() const { return ufGerarDifalSimplesNacional_; }
    // PARADIVEMP "INFORMAIPIOUTRASDESPEDASDECRETO7212_2010" of the company, on when 1.
    bool getInformaIpiOutrasDespesasDecreto7212_2010() const { return informaIpiOutrasDespesas_; }

    // The CSOSN of the product for that customer: the CSOSN_PROD row of the person type and of the
    // operation (0 in the branch's state, 1 in another, 2 abroad), else the product's default row,
    // else its detail's; empty when none applies or the customer is unknown. Errors are raised
    // again with CR and their class name added.
    std::string buscarCsosn(const std::string& codCliente, const std::string& codProd);

    // ---- NF-e items
    // The FCP rate of a state (ALIQFCPPORUF), 0 when none.
    double aliquotaFCP(const std::string& uf);
    // 7 from the South and South-East (ES excepted) to the North, North-East, Centre-West and ES;
    // 12 otherwise.
    static double aliquotaInterestadual(const std::string& ufOrigem, const std::string& ufDestino);
    // The destination state's share of the interstate difference on that date (today when zero).
    static double percentualPartilha(double data);
    // The ICMS of the product's active tax profile for the branch, the operation and the
    // destination state: net value x base share x rate, rounded to 2 decimals; 0 without a
    // profile. The customer segment and the gross value do not change it. Errors raise "Houve um
    // erro ao simular o ICMS do produto." with the reason.
    double simulaICMS(const std::string& codProd, const std::string& ufDestino, const std::string& codSegmento,
                      const std::string& codOper, double valor, double valorLiquido,
                      const std::string& ufDestino2);

private:
    TImpostoBO(plat::db::Connection& conexao, std::string codEmpresa);
    void Carregar();

    plat::db::Connection& conexao_;
    std::string codEmpresa_;
    std::unique_ptr<TParacad> paracad_;
    std::unique_ptr<TParatlm> paratlm_;
    std::unique_ptr<TParanf> paranf_;
    std::unique_ptr<TParafat> parafat_;
    std::unique_ptr<TParanfe> paranfe_;
    std::unique_ptr<TParanfse> paranfse_;
    std::unique_ptr<TFiliais> filial_;
    std::string ufGerarDifalSimplesNacional_;
    bool informaIpiOutrasDespesas_ = false;
};
