#pragma once
// The one business object of merchandise exchanges (process-wide). It numbers exchanges, records,
// rewrites and deletes them with their consequences (stock return "09", serial and batch
// movements, audit rows) and answers what the screens ask about origin documents, serials,
// batches and earlier exchanges. It opens no transaction: the caller brackets a save.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/variant/variant.h"
#include "backoffice/exchanges/troca.h"

namespace plat::db { class Connection; class Query; }
class TTroca_cabDao;
class TTroca_itemDao;

// The filters of the origin-document search.
struct TFiltroPesquisaDocumentos {
    // Only the first fiscal item of a re-imported pre-sale is looked up.
    bool PrimeiroRegistro = false;
    bool ConsideraAcrescimo = false;  // the settings' CONSIDERAACRESCIMO
    bool SomenteFaturados = false;    // VISUALIZAPEDIDOSFATURADOS above 0
    std::string CodVendedor;
    bool ModoPaf = false;
    bool FiltraTrocadosTotalmente = true;
    // Kinds ticked: 51 invoice, 55 counter sale, 56 coupon, 65 service order; none means all.
    bool Tipo51 = false;
    bool Tipo55 = false;
    bool Tipo56 = false;
    bool Tipo65 = false;
    TDateTime DataIni;
    TDateTime DataFim;
    std::string NumSerie;
    std::vector<std::string> Pedidos;  // order numbers; the period is ignored when given
    std::string CodCliente;
    std::string CodProduto;
    int Limite = 0;  // 0 or less: no limit
};

// A statement and the values it binds by name. The item statement of the search also takes
// :CODEMPRESA, :TIPOPEDIDO and :CODPEDIDO from the current header.
struct TConsultaSQL {
    std::string Sql;
    std::vector<std::pair<std::string, plat::Variant>> Parametros;
    void Aplica(plat::db::Query& q) const;
};

// One order the clerk returned in cash in the no-abatement dialog.
struct TDevolucaoCaixa {
    std::string Filial;
    std::string TipoPedido;
    std::string CodPedido;
    std::string ContaCaixa;
    std::string Historico;
    double Valor = 0;
};

struct TRespostaSemAbatimento {
    int Escolha = 0;  // 0 cancel, 1 do not generate, 2 all returned in cash, 3 credit
    double ValorCredito = 0;
    std::vector<TDevolucaoCaixa> Devolucoes;
};

class TTrocaBO {
public:
    static TTrocaBO& getInstancia();
    static TTrocaBO& get() { return getInstancia(); }
    // Tests: forgets the object, so the next call takes the shared connection again.
    static void ResetInstance();
    // An object of its own on another attachment (another station's saves beside this one's).
    explicit TTrocaBO(plat::db::Connection& conexao);
    ~TTrocaBO();

    // Year of today (two digits) + the generator's value brought into 1..99999999.
    std::string gerarIdTroca();
    // The exchange with its items (and their complements), or nothing.
    std::unique_ptr<TTroca_cab> buscarTroca(const std::string& idTroca);

    bool incluir(TTroca_cab* troca, bool movimentarEstoqueFlag, bool gerarCredito, bool gerarAbatimento);
    bool alterar(TTroca_cab* troca, bool movimentarEstoqueFlag, bool gerarCredito);
    bool excluir(TTroca_cab* troca, bool movimentarEstoqueFlag, bool excluirCreditoFlag);

    TColTroca_item* atualizarIdTrocaItens(TTroca_cab* troca);
    bool movimentarEstoque(TTroca_cab* troca, const std::string& operacao);
    bool gravarSeries(TTroca_cab* troca);
    bool excluirSeries(TTroca_cab* troca);
    bool gravarLotes(TTroca_cab* troca);
    bool excluirLotes(TTroca_cab* troca);
    void gravarLog(const std::string& tabela, const std::string& chave, const std::string& observacao,
                   const std::string& acao);

    // Credit side of an exchange: the CREDITOS row of kind "99" keyed by branch, exchange number
    // and customer. Inserted (flag set) or rewritten by its key with the current total.
    bool gravarCredito(TTroca_cab* troca, bool inserir);
    bool excluirCredito(TTroca_cab* troca);
    bool existeCredito(const TTroca_cab& troca);
    // Any credit row of that exchange number, whatever branch or customer.
    bool existeCredito(const std::string& idTroca);
    // The credit row of the exchange for a branch and customer (the reprint's question).
    bool existeCreditoDocumento(const std::string& codEmpresa, const std::string& idTroca,
                                const std::string& codCliente);
    // False when a return document was issued from an item (blocker 0) or the credit was spent
    // (blocker 1); false without items.
    bool podeAlterarExcluir(const TTroca_cab& troca, int& bloqueio);
    // The documents that spent the exchange's credit: "'TT-DDDDDDDD',..." without the last comma.
    void buscarMovimentacoesCredito(int& quantidade, const std::string& idTroca, std::string& documentos);
    double getValorCredito() const { return valorCreditoDialogo_; }
    void marcarCreditoSemAbatimento(double valor) {
        creditoDialogo_ = true;
        valorCreditoDialogo_ = valor;
    }
    bool gerouCreditoSemAbatimento() const { return creditoDialogo_; }

    // The no-abatement dialog: lines of the orders that could not take the abatement and the
    // exchange number; answers 0 cancelled, 1 or 2 no credit, 3 credit (with its value), and the
    // orders the clerk returned in cash, written by `incluir` after the dialog closed. Without one
    // installed the answer is 0, so nothing is recorded.
    using TDialogoSemAbatimento =
        std::function<TRespostaSemAbatimento(const std::vector<std::string>&, const std::string&)>;
    void DefineDialogoSemAbatimento(TDialogoSemAbatimento dialogo) { dialogo_ = std::move(dialogo); }

    TTroca_cabDao& getTroca_cabDao();
    TTroca_itemDao& getTroca_itemDao();

    // Questions about documents, serials, batches and exchanges.
    bool validarDocumentoOrigem(std::string& tipoDocto, std::string& numDocto, const std::string& tipoFiscal,
                                const std::string& numFiscal);
    bool pedidoImportadoParaDoctoFiscal(const std::string& codPedido, const std::string& codEmpresa,
                                        const std::string& tipos, TDateTime dataIni, TDateTime dataFim,
                                        bool& existePedido);
    // `filtro` is the SQL the origin search builds (values quoted by it).
    bool pedidoEmMaisDeUmDocumento(const std::string& filtro, std::string& numeros, std::vector<std::string>& linhas);
    bool notaDeSimplesRemessa(const std::string& codEmpresa, const std::string& tipoPedido,
                              const std::string& codPedido, bool importado);
    bool itemEmProcessoDeEntrega(const std::string& codEmpresa, const std::string& tipoDocto,
                                 const std::string& numDocto, const std::string& codProd, int idItem);
    void buscarTrocasDoItem(const std::string& codEmpresa, const std::string& codProd, const std::string& codGrade,
                            const std::string& numDocto, const std::string& tipoDocto, bool todos,
                            std::string& idTrocas);
    bool trocaSemDocumentoEmitido(const std::string& idTroca);
    std::unique_ptr<TColTroca_item_complemento_serie> buscarSeriesDisponiveis(
        const std::string& codProd, const std::string& codEmpresa, const std::string& tipoPedido,
        const std::string& codPedido, int idItem);
    std::unique_ptr<TColTroca_item_complemento_serie> buscarSeriesTrocadas(
        const std::string& codEmpresa, const std::string& codPedido, const std::string& tipoPedido,
        const std::string& codProd, const std::string& idTroca);
    std::unique_ptr<TColTroca_item_complemento_lote> buscarLotesDisponiveis(
        const std::string& codProd, const std::string& codEmpresa, const std::string& tipoPedido,
        const std::string& codPedido, int idItem);
    std::unique_ptr<TColTroca_item_complemento_lote> buscarLotesTroca(const std::string& idTroca,
                                                                     const std::string& codProd, int idItemTroca);
    std::unique_ptr<TTroca_item> buscarTrocaDaSerie(const std::string& numSerie);
    bool serieVendidaAposTroca(const std::string& codProd, const std::string& numSerie, const std::string& idTroca);
    bool existeEstoqueNaoProcessado();
    bool existeItemSemPedido();
    // The header and item statements of the origin-document search.
    void montarSQLPesquisaDocumentos(TConsultaSQL& cabecalho, TConsultaSQL& itens,
                                     const TFiltroPesquisaDocumentos& filtros);
    // The kind list of the search: the ticked kinds in the order 51, 56, 65, 55 ("55" never in
    // PAF mode), or all of them when none is ticked.
    static std::string listaTiposPesquisa(const TFiltroPesquisaDocumentos& filtros);

    plat::db::Connection& Conexao() const { return conexao_; }

private:
    std::string infoLog() const;
    void gravarLogs(const TTroca_cab& troca, const std::string& acao, const std::string& textoCab,
                    const std::string& textoItem, bool textoItemAlteracao);
    bool movimentarComponentes(const TTroca_cab& troca, const TTroca_item& item, const std::string& operacao,
                               bool& temComponentes);
    bool parafatLigado(const char* campo);
    // Takes the origin items' balance again inside the caller's transaction, after locking their
    // rows, and refuses an exchange of more than is left (another station took it meanwhile).
    void conferirSaldoDasOrigens(const TTroca_cab& troca);
    // Reads the exchange's credit again under a lock and refuses, as the screen's check does, a
    // change or deletion of a credit a till has used since.
    void conferirCreditoSemMovimento(const TTroca_cab& troca, const std::string& nomeModo);

    plat::db::Connection& conexao_;
    std::unique_ptr<TTroca_cabDao> cabDao_;
    std::unique_ptr<TTroca_itemDao> itemDao_;
    bool creditoDialogo_ = false;
    double valorCreditoDialogo_ = 0;
    TDialogoSemAbatimento dialogo_;
};
