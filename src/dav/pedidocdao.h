#pragma once
// Reads and writes order headers (PEDIDOC) with the records their codes point to, answers the
// writers' questions about an order, and writes the header's complement (COMPPEDIDOC).
#include <memory>
#include <string>

#include "core/genericdao.h"

class TPedidoc;
class TComppedidoc;
class TFiliaisDao;
class TClienteDao;
class TVendedorDaoImpl;
class TTipovendaDao;
class TCdopercDaoImpl;
class TPedidoiDaoImpl;
class TVendaPerdidaDao;
class TTransptDao;

class TPedidocDaoImpl : public TGenericDAO {
public:
    explicit TPedidocDaoImpl(plat::db::Connection& conexao);
    ~TPedidocDaoImpl() override;

    // The header with its related records (and, when asked, its lines and lost sales), or
    // nothing. With a DAV kind only a header of that kind.
    std::unique_ptr<TPedidoc> buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                     const std::string& codPedido, bool carregaItens = false,
                                     const std::string& tipoDav = {}, bool somenteAtivos = false,
                                     const std::string& clausulaItens = {}, int modoDevolucao = 0,
                                     bool carregaVendaPerdida = false);
    // The related records' codes go into the code columns first (the header is changed).
    bool inserir(TPedidoc* pedido);
    bool alterar(TPedidoc* pedido);
    bool existe(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido);
    bool existePedidoImportado(const std::string& codEmpresa, const std::string& tipoPedido,
                               const std::string& codPedido, bool ignorarTipo55);
    bool possuiNFeVinculada(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido);
    // 1: the receipt closing (ENCERRA) of the till and receipt the number holds; 2: an NFC-e
    // (NFSAIDC); 3: a CF-e SAT (CFESATC). Any other kind: false.
    bool existeDocumentoFiscal(const std::string& codEmpresa, const std::string& tipoPedido,
                               const std::string& codPedido, int tipoDocumento);
    bool atualizarVezesImpresso(const std::string& codEmpresa, const std::string& tipoPedido,
                                const std::string& codPedido, int vezesImpresso);
    int retornarVezesImpresso(const std::string& codEmpresa, const std::string& codPedido,
                              const std::string& tipoPedido);

    // Code columns -> related records (absent when a code finds nothing), the receipt kind of a
    // "56" header, and the lines and lost sales when asked.
    void carregarRelacionados(TPedidoc& pedido, bool carregaItens, bool somenteAtivos, const std::string& clausulaItens,
                              int modoDevolucao, bool carregaVendaPerdida);
    // Related records -> code columns.
    static void atribuirCodigos(TPedidoc& pedido);
    // A header read from a row holds no related record until they are loaded.
    std::unique_ptr<plat::TObject> CriaEntidade(plat::db::Query& query) override;

private:
    void atribuirParametros(plat::db::Query& q, const TPedidoc& pedido);
    bool executarInsercao(const TPedidoc& pedido);
    bool executarAlteracao(const TPedidoc& pedido);

    TFiliaisDao& Filiais();
    TClienteDao& Clientes();
    TVendedorDaoImpl& Vendedores();
    TTipovendaDao& TiposVenda();
    TCdopercDaoImpl& Operacoes();
    TPedidoiDaoImpl& Itens();
    TVendaPerdidaDao& VendasPerdidas();
    TTransptDao& Transportadoras();

    std::unique_ptr<TFiliaisDao> filiais_;
    std::unique_ptr<TClienteDao> clientes_;
    std::unique_ptr<TVendedorDaoImpl> vendedores_;
    std::unique_ptr<TTipovendaDao> tiposVenda_;
    std::unique_ptr<TCdopercDaoImpl> operacoes_;
    std::unique_ptr<TPedidoiDaoImpl> itens_;
    std::unique_ptr<TVendaPerdidaDao> vendasPerdidas_;
    std::unique_ptr<TTransptDao> transportadoras_;
};

class TComppedidocDaoImpl {
public:
    explicit TComppedidocDaoImpl(plat::db::Connection& conexao) : conexao_(conexao) {}
    bool inserir(const TComppedidoc& complemento);
    // False, doing nothing, without a complement.
    bool alterar(const TComppedidoc* complemento);

private:
    plat::db::Connection& conexao_;
};
