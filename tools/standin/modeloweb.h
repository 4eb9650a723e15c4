#pragma once
// The stand-in web edition's registers: per paged operation, the records the web edition
// holds. A request gets the records whose version is not before the requested one and whose id
// is above the requested last id (and of the requested branch where both the operation and the
// record carry one), in id order, at most a page; `quantidadeMaxBarraProgresso` counts them,
// the "...PelosIds" operations answer the listed ids, `idClienteAvulso` the walk-in customer.
// Uploads are remembered as the web edition keeps them: a customer sent by `retornaClientesECF`
// is then answered by `buscaDadosCliente` (its code), and `retornaDataUltimaReducaoZ` answers the
// newest movement date that `retornaReducoesZ` brought for the printer serial.
// Records come from the builders below (tests) or from the data folder ("<operation>.xml", the
// answer's elements inside <resposta>, as for any other operation).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/soap/xmlnode.h"

namespace plat::soap {
class TRemotable;
}
class dadosClassificacaoFiscalJavaImportacaoECF;
class dadosCSTJavaSincronizacaoECF;
class dadosCESTJavaSincronizacaoECF;
class dadosProdutoJavaSincronizacaoECF;
class dadosServicoJavaSincronizacaoECF;
class dadosImpostoProdutoSincronizacaoECF;
class dadosProdutoImpostoSincronizacaoECF;
class dadosPromocaoJavaSincronizacaoECF;
class dadosClienteJavaImportacaoECF;
class dadosCondPagJavaImportacaoECF;
class dadosVendedorJavaSincronizacaoECF;
class dadosConvenioJavaImportacaoECF;
class dadosAdmCartaoJavaImportacaoECF;
class dadoCarteiraDigital;
class dadosUsuarioJavaSincronizacaoECF;
class logDav;
class dadosKitJavaSincronizacaoECF;

namespace standin {

struct Request;

class ModeloWeb {
public:
    // Adds a record of the operation's entity (the operation that pages it).
    void Adiciona(const std::string& operacao, const plat::soap::TRemotable& registro);
    void IdClienteAvulso(std::int64_t id);
    void TamanhoPagina(int registros);
    void Limpa();
    // Loads "<operation>.xml" of every paged operation found in the folder.
    void CarregaPasta(const std::string& pasta);
    // The answer content of a request the model handles; false when it does not handle it.
    bool Responde(const Request& pedido, std::string& conteudo) const;
    std::size_t Quantidade(const std::string& operacao) const;
    // What the uploads left: customer codes received, and per printer serial the newest
    // reduction's movement date as it came.
    std::vector<std::string> ClientesRecebidos() const;
    std::map<std::string, std::string> UltimasReducoes() const;

private:
    struct Registro {
        std::int64_t id = 0;
        TDateTime versao;
        bool temFilial = false;
        std::int64_t filial = 0;
        // The record's element as the answer carries it, written once when added: a page
        // answer only joins the texts.
        std::string texto;
    };
    void AdicionaNo(const std::string& operacao, plat::soap::XmlNode no);
    std::vector<const Registro*> Seleciona(const std::string& operacao, TDateTime versao, std::int64_t ultimo,
                                           bool comFilial, std::int64_t filial, bool limita) const;

    // Uploads change what later questions answer; the answers are otherwise read-only.
    bool Recebe(const Request& pedido, std::string& conteudo) const;
    mutable std::map<std::string, bool> clientes_;
    mutable std::map<std::string, std::pair<TDateTime, std::string>> reducoes_;
    mutable std::mutex lock_;
    std::map<std::string, std::vector<Registro>> registros_;
    std::int64_t avulso_ = 0;
    int pagina_ = 500;
};

// Builders of one record each with the fields a download needs; tests change what they test.
namespace registros {
std::unique_ptr<dadosClassificacaoFiscalJavaImportacaoECF> Classificacao(std::int64_t id, int codigo,
                                                                         const std::string& versao);
std::unique_ptr<dadosCSTJavaSincronizacaoECF> Cst(std::int64_t id, const std::string& cst, const std::string& versao);
std::unique_ptr<dadosCESTJavaSincronizacaoECF> Cest(std::int64_t id, const std::string& codigo,
                                                    const std::string& versao);
// `grades` entries, each with its own relation id (id * 10 + n).
std::unique_ptr<dadosProdutoJavaSincronizacaoECF> Produto(std::int64_t id, const std::string& codigo,
                                                          const std::string& versao, int grades = 0);
std::unique_ptr<dadosServicoJavaSincronizacaoECF> Servico(std::int64_t id, const std::string& codigo,
                                                          const std::string& versao);
std::unique_ptr<dadosImpostoProdutoSincronizacaoECF> Imposto(std::int64_t id, const std::string& versao);
std::unique_ptr<dadosProdutoImpostoSincronizacaoECF> ProdutoImposto(std::int64_t idProduto, std::int64_t idImposto);
std::unique_ptr<dadosPromocaoJavaSincronizacaoECF> Promocao(std::int64_t idTabela, const std::string& codigoProduto,
                                                            std::int64_t idFilial, const std::string& versao);
std::unique_ptr<dadosClienteJavaImportacaoECF> Cliente(std::int64_t id, const std::string& codigo,
                                                       const std::string& versao);
std::unique_ptr<dadosCondPagJavaImportacaoECF> CondPag(const std::string& codigo, int parcelas,
                                                       const std::string& versao);
std::unique_ptr<dadosVendedorJavaSincronizacaoECF> Vendedor(std::int64_t id, const std::string& codVend,
                                                            const std::string& versao);
std::unique_ptr<dadosConvenioJavaImportacaoECF> Convenio(const std::string& id, const std::string& cnpj,
                                                         const std::string& versao);
// One plan per entry of `filiais` (the branch each plan is offered to).
std::unique_ptr<dadosAdmCartaoJavaImportacaoECF> Cartao(const std::string& id, const std::string& bandeira,
                                                        const std::vector<std::int64_t>& filiais,
                                                        const std::string& versao);
std::unique_ptr<dadoCarteiraDigital> Carteira(std::int64_t id, std::int64_t idFilial, const std::string& versao);
std::unique_ptr<dadosUsuarioJavaSincronizacaoECF> Usuario(std::int64_t id, const std::string& usuario,
                                                          const std::string& versao);
std::unique_ptr<logDav> LogDav(std::int64_t idLog, const std::string& codDav, const std::string& codProd,
                               const std::string& tipo, int ordem, const std::string& versao);
std::unique_ptr<dadosKitJavaSincronizacaoECF> Kit(std::int64_t id, const std::string& codItemPai,
                                                  const std::vector<std::string>& itens, const std::string& versao);
} // namespace registros

} // namespace standin
