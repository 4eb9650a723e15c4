/*
 * Answers tax questions for one company: which CSOSN a product takes for a customer, which rates
 * apply between states and what ICMS a sale would bear. A single shared object is built on first
 * use and loads its parameters and branch record once. The CSOSN choice needs that branch record,
 * while the FCP rate and the ICMS simulation query the database on each call. The interstate rate
 * and the share percentage are worked out from fixed rules alone.
 */
#include "pos-records/tax/impostobo.h"

#include "core/funcoes.h"
#include "platform/datetime/datetime.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-records/products/csosnporproduto.h"
#include "pos-records/products/produtodetalhedao.h"
#include "pos-records/stock/erros.h"
#include "records/produto.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/parafatdao.h"
#include "records/filiais.h"
#include "records/paranf.h"
#include "records/parametros.h"

namespace {
// Holds the shared pointer in a function-local static, so it exists from the first call on and
// both getInstancia and ResetInstance reach the same one.
std::unique_ptr<TImpostoBO>& Instancia() {
    static std::unique_ptr<TImpostoBO> instancia;
    return instancia;
}
} // namespace

// The arguments count only when the object is built. Later calls with another company or
// connection get the object of the first, so switching either requires ResetInstance before the
// next call. The connection is kept by reference and must outlive the object.
TImpostoBO& TImpostoBO::getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa) {
    auto& instancia = Instancia();
    if (!instancia) {
        instancia.reset(new TImpostoBO(conexao, codEmpresa));
        instancia->Carregar();
    }
    return *instancia;
}

// Destroys the object, so references handed out earlier become invalid. The next getInstancia
// builds a new one and reads the parameters again.
void TImpostoBO::ResetInstance() { Instancia().reset(); }

TImpostoBO::TImpostoBO(plat::db::Connection& conexao, std::string codEmpresa)
    : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {}

TImpostoBO::~TImpostoBO() = default;

// The loads run in order inside one try. If the third fails, the first two stay loaded, the rest
// keep their initial state and the user sees a warning. The object survives and is not reloaded
// until it is reset.
void TImpostoBO::Carregar() {
    try {
        paracad_ = TParacadDao(conexao_).buscar();
        paratlm_ = TParatlmDao(conexao_).buscar();
        paranf_ = TParanfDao(conexao_).buscar(codEmpresa_);
        parafat_ = TParafatDao(conexao_).buscar();
        paranfe_ = TParanfeDao(conexao_).buscar(codEmpresa_);
        paranfse_ = TParanfseDao(conexao_).buscar(codEmpresa_);
        filial_ = TFiliaisDao(conexao_).buscar(codEmpresa_);
        // The row returned by buscar is a temporary that lives until the end of the statement,
        // long enough for its field to be read through the raw pointer.
        ufGerarDifalSimplesNacional_ =
            TParaDiv::GetCampoString(TParaDivDao(conexao_).buscar("UF_GERARDIFALSIMPLESNACIONAL").get());
        informaIpiOutrasDespesas_ =
            TParaDivEmp::GetCampoInteger(
                TParaDivEmpDao(conexao_).buscar(codEmpresa_, "INFORMAIPIOUTRASDESPEDASDECRETO7212_2010").get()) == 1;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro ao carregar os dados:") + "\r" + "Motivo: " + e.what());
    }
}

namespace {

// Brazil's code in PAISES: the first country whose upper-cased name contains "BRASIL".
std::string CodigoBrasil(plat::db::Connection& conexao) {
    plat::db::Query q(conexao);
    q.SetSQL("Select Codpais From Paises Where Upper(Nomepais) Containing 'BRASIL'");
    q.Open();
    // When no such country is found the result is empty, so a customer with a country code filled
    // in is then treated as foreign by buscarCsosn.
    return q.Eof() ? std::string() : q.FieldByName("CODPAIS").AsString();
}

struct ClienteFiscal {
    std::string pessoaFj;
    std::string estado;
    std::string codPais;
};

// The three customer columns the choice reads.
bool LeCliente(plat::db::Connection& conexao, const std::string& codCliente, ClienteFiscal& cliente) {
    plat::db::Query q(conexao);
    q.SetSQL("Select Pessoa_fj, Estado, Codpais From Cliente Where Codcliente = :Codcliente");
    q.ParamByName("Codcliente").AsString(codCliente);
    q.Open();
    if (q.Eof()) return false;
    cliente.pessoaFj = q.FieldByName("PESSOA_FJ").AsString();
    cliente.estado = q.FieldByName("ESTADO").AsString();
    cliente.codPais = q.FieldByName("CODPAIS").AsString();
    return true;
}

} // namespace

// Goes from the most specific source to the most general: the product's row for this kind of
// person and operation, then its default row, then the product detail. A blank code, an unknown
// customer or an unloaded branch gives an empty string, as does finding none of the three.
std::string TImpostoBO::buscarCsosn(const std::string& codCliente, const std::string& codProd) {
    try {
        if (plat::Trim(codCliente).empty() || plat::Trim(codProd).empty()) return {};
        ClienteFiscal cliente;
        if (!LeCliente(conexao_, codCliente, cliente) || !filial_) return {};

        // Only "F" gives 0; another value, including an empty one, counts as 1.
        const int tipoPessoa = cliente.pessoaFj == "F" ? 0 : 1;
        // 0 is the branch's own state, 1 another state and 2 abroad. A branch in SP with a
        // customer in RJ gives 1.
        int operacao = filial_->Estado == cliente.estado ? 0 : 1;
        // Comes after the state comparison because a foreign country overrides it. A blank country
        // code leaves the result by state untouched.
        if (!plat::Trim(cliente.codPais).empty() && plat::Trim(cliente.codPais) != CodigoBrasil(conexao_))
            operacao = 2;

        TCSOSNPorProdutoDAO csosnDao(conexao_);
        const std::string produto = plat::QuotedStr(codProd);
        // Operation 2 has no specific lookup and goes straight to the default row.
        if (operacao == 0 || operacao == 1) {
            auto linha = csosnDao.buscar(" Where Csosn_Prod.Tipopessoa = " + std::to_string(tipoPessoa) + "\r" +
                                         "   And Csosn_Prod.Codprod = " + produto + "\r" +
                                         "   And Csosn_Prod.Operacao = " + std::to_string(operacao));
            // A row that is found ends the search even if its code is empty.
            if (linha) return linha->Codcsosn;
        }
        if (auto padrao = csosnDao.buscar(" Where Csosn_Prod.Padrao = 1\r   And Csosn_Prod.Codprod = " + produto))
            return padrao->Codcsosn;
        if (auto detalhe = TProdutodetalheDao(conexao_).buscar(codProd)) return detalhe->Codcsosn;
        return {};
    } catch (const std::exception& e) {
        // Adds the error's class name under the original message.
        throw plat::Exception(std::string(e.what()) + "\r" + estoque::NomeClasseErro(e));
    }
}

// ---- NF-e items

double TImpostoBO::aliquotaFCP(const std::string& uf) {
    // Sorting downwards and taking one row gives the highest rate registered for the state; a
    // state without rows gives 0.
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT FIRST 1 ALIQUOTA FROM ALIQFCPPORUF WHERE UF = :PUF ORDER BY ALIQUOTA DESC");
    q.ParamByName("PUF").AsString(uf);
    q.Open();
    return q.Eof() ? 0 : q.FieldByName("ALIQUOTA").AsFloat();
}

// Returns 7 only from region 1 to ES or to region 2, and 12 otherwise: SP to BA gives 7, SP to RJ
// 12, BA to SP 12. Equal states are not treated apart, so SP to SP also gives 12.
double TImpostoBO::aliquotaInterestadual(const std::string& ufOrigem, const std::string& ufDestino) {
    // Region 1 is the South and South-East without ES; 2 to 4 the North, North-East and
    // Centre-West.
    auto regiao = [](const std::string& uf) {
        // ES is in neither list and gets 0, which is why both tests below name it. The comparison
        // is exact, so states must come in capitals.
        static const char* const kSulSudeste[] = {"SP", "RJ", "MG", "PR", "SC", "RS"};
        static const char* const kOutras[] = {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "GO", "MA", "MT", "MS",
                                              "PA", "PB", "PE", "PI", "RN", "RO", "RR", "SE", "TO"};
        for (const char* u : kSulSudeste) if (uf == u) return 1;
        for (const char* u : kOutras) if (uf == u) return 2;
        return 0;
    };
    if (regiao(ufOrigem) > 1 || ufOrigem == "ES") return 12;
    // Also covers an unknown destination, whose region is 0, and gives it 12.
    if (regiao(ufDestino) < 2 && ufDestino != "ES") return 12;
    return 7;
}

// The percentage depends on the year alone: up to 2016 it is 40, 2017 gives 60, 2018 gives 80 and
// 2019 onwards 100.
double TImpostoBO::percentualPartilha(double data) {
    // Zero stands for today, so callers without a document date can pass 0.
    const TDateTime d = data == 0 ? plat::Date() : TDateTime(data);
    const int ano = plat::YearOf(d);
    if (ano < 2017) return 40;
    if (ano == 2017) return 60;
    if (ano == 2018) return 80;
    return 100;
}

// The unnamed arguments play no part in the result. The active tax profile must be linked to the
// company, product, operation and destination state at once; if one link is absent the result is
// 0, while a failed query throws.
double TImpostoBO::simulaICMS(const std::string& codProd, const std::string& ufDestino, const std::string&,
                              const std::string& codOper, double, double valorLiquido, const std::string&) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT FIRST 1 PTU.ALIQICMS, PTU.BASEICMS FROM PERFILIMPOSTO PRF "
                 "JOIN PERFILIMPOSTO_TRIBUTACAO_UF PTU ON PTU.ID_PERFILIMPOSTO = PRF.ID "
                 "JOIN PERFILIMPOSTO_FILIAL PIF ON PIF.ID_PERFILIMPOSTO = PRF.ID "
                 "JOIN PERFILIMPOSTO_ITENS PII ON PII.ID_PERFILIMPOSTO = PRF.ID "
                 "JOIN PERFILIMPOSTO_OPERACAO PIO ON PIO.ID_PERFILIMPOSTO = PRF.ID "
                 "WHERE PRF.ATIVO = 1 AND PTU.UF = :PUF AND PIF.CODEMPRESA = :PCODEMPRESA "
                 "AND PII.CODPROD = :PCODPROD AND PIO.CODOPER = :PCODOPER");
        q.ParamByName("PUF").AsString(ufDestino);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa_);
        q.ParamByName("PCODPROD").AsString(codProd);
        q.ParamByName("PCODOPER").AsString(codOper);
        q.Open();
        if (q.Eof()) return 0;
        const double aliquota = q.FieldByName("ALIQICMS").AsFloat();
        double base = q.FieldByName("BASEICMS").AsFloat();
        // A base of zero or less is taken as the full value, so an unfilled percentage does not
        // wipe out the tax.
        if (base <= 0) base = 100;
        // Both figures are percentages: a net value of 200 with base 50 and rate 18 gives 200 *
        // 0.50 * 0.18 = 18.00.
        return TFuncoes::arredonda(valorLiquido * base / 100 * aliquota / 100, 2);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Houve um erro ao simular o ICMS do produto.\r") + e.what());
    }
}
