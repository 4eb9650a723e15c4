#include "pos-records/tax/impostobo.h"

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
std::unique_ptr<TImpostoBO>& Instancia() {
    static std::unique_ptr<TImpostoBO> instancia;
    return instancia;
}
} // namespace

TImpostoBO& TImpostoBO::getInstancia(plat::db::Connection& conexao, const std::string& codEmpresa) {
    auto& instancia = Instancia();
    if (!instancia) {
        instancia.reset(new TImpostoBO(conexao, codEmpresa));
        instancia->Carregar();
    }
    return *instancia;
}

void TImpostoBO::ResetInstance() { Instancia().reset(); }

TImpostoBO::TImpostoBO(plat::db::Connection& conexao, std::string codEmpresa)
    : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {}

TImpostoBO::~TImpostoBO() = default;

void TImpostoBO::Carregar() {
    try {
        paracad_ = TParacadDao(conexao_).buscar();
        paratlm_ = TParatlmDao(conexao_).buscar();
        paranf_ = TParanfDao(conexao_).buscar(codEmpresa_);
        parafat_ = TParafatDao(conexao_).buscar();
        paranfe_ = TParanfeDao(conexao_).buscar(codEmpresa_);
        paranfse_ = TParanfseDao(conexao_).buscar(codEmpresa_);
        filial_ = TFiliaisDao(conexao_).buscar(codEmpresa_);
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

std::string TImpostoBO::buscarCsosn(const std::string& codCliente, const std::string& codProd) {
    try {
        if (plat::Trim(codCliente).empty() || plat::Trim(codProd).empty()) return {};
        ClienteFiscal cliente;
        if (!LeCliente(conexao_, codCliente, cliente) || !filial_) return {};

        const int tipoPessoa = cliente.pessoaFj == "F" ? 0 : 1;
        int operacao = filial_->Estado == cliente.estado ? 0 : 1;
        if (!plat::Trim(cliente.codPais).empty() && plat::Trim(cliente.codPais) != CodigoBrasil(conexao_))
            operacao = 2;

        TCSOSNPorProdutoDAO csosnDao(conexao_);
        const std::string produto = plat::QuotedStr(codProd);
        if (operacao == 0 || operacao == 1) {
            auto linha = csosnDao.buscar(" Where Csosn_Prod.Tipopessoa = " + std::to_string(tipoPessoa) + "\r" +
                                         "   And Csosn_Prod.Codprod = " + produto + "\r" +
                                         "   And Csosn_Prod.Operacao = " + std::to_string(operacao));
            if (linha) return linha->Codcsosn;
        }
        if (auto padrao = csosnDao.buscar(" Where Csosn_Prod.Padrao = 1\r   And Csosn_Prod.Codprod = " + produto))
            return padrao->Codcsosn;
        if (auto detalhe = TProdutodetalheDao(conexao_).buscar(codProd)) return detalhe->Codcsosn;
        return {};
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\r" + estoque::NomeClasseErro(e));
    }
}
