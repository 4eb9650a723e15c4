#pragma once
// What one NF-e build would otherwise read many times over from rows the build itself never
// changes: the settings keys of its groups (PARADIV, PARADIVEMP), the CDOPERC row of its operation,
// the FILIAIS rows of the invoice's and the session's branch, the invoice's order row as the header
// read it, and the sums the groups take over the invoice's item rows. FGerarXML opens one scope per
// document; while it lives, the groups take these values from it, each part read by one statement
// on first use. The scope ends with the build, so the next invoice reads everything again and
// sees what other programs changed in between. Outside a build (the sending screen, the consumer
// invoice, tests of a single group) the groups read the database as they always did.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace plat::db { class Connection; }
class TLeituraParametrosDiv;
class TParaDiv;
class TParaDivEmp;
class TParametrosBO;

namespace nfeleituras {

// One row read with a fixed column list, each column kept as its text (Field::AsString).
struct TLinhaLida {
    bool existe = false;
    std::map<std::string, std::string, std::less<>> campos;
    // A column the list does not hold is a fault of the caller: it raises.
    const std::string& Texto(std::string_view coluna) const;
    // The trimmed text as an integer; empty or not a number is 0.
    int Inteiro(std::string_view coluna) const;
};

// Sums over the item rows of the invoice (NFSAIDI), one scan for all of them.
struct TSomasItens {
    int itensComDiferimento = 0;    // rows with PERCDIFERIM > 0
    int itensDiferidosPedido = 0;   // rows of the invoice's order with PERCDIFERIM > 0.0001
    double valorDiferidoPedido = 0; // their VALORICMSDIFERIM
    double icmsDesonerado = 0;      // VLRICMSDESONERADO of the rows with ICMSDESONERADO 1
    unsigned gruposPresentes = ~0u; // bit i: some row holds a column of nfeitens::GruposRaros()[i]
};

class TLeiturasNFe {
public:
    TLeiturasNFe(plat::db::Connection& conexao, std::string codEmpresa, std::string numNF, std::string serie,
                 std::string codOper, std::string codPedido, std::string tipoPedido);
    ~TLeiturasNFe();
    TLeiturasNFe(const TLeiturasNFe&) = delete;
    TLeiturasNFe& operator=(const TLeiturasNFe&) = delete;

    // The scope of the build running in this thread, or nothing; with a connection, only when the
    // build runs on it.
    static TLeiturasNFe* Ativa();
    static TLeiturasNFe* Ativa(const plat::db::Connection& conexao);

    // The switches the build's groups read (PARADIV, and PARADIVEMP of the invoice's branch and the
    // session's one), read together on first use; TParametrosBO answers them from that reading
    // until the build ends.
    void AbreChaves();
    // The CDOPERC row of the build's operation (existe false when there is none); nothing for
    // another operation code.
    const TLinhaLida* Operacao(const std::string& codOper);
    // The FILIAIS row (with NOMECIDADE) of the invoice's branch or the session's one (existe false
    // when there is none); nothing for another branch.
    const TLinhaLida* Filial(const std::string& codEmpresa);
    // The invoice's order row (PEDIDOC of the invoice's branch, order type and code) as the header
    // read it: whether it exists, its customer and the imported order's codes.
    void PedidoDoCabecalho(bool existe, bool clienteNulo, std::string codCliente, std::string tipoImportado,
                           std::string codImportado, std::string truncaValor);
    // PEDIDOC.TRUNCAVALOR of the invoice's order as text ("" without the row); false when the
    // header did not read the order of that invoice.
    bool TruncaValorPedido(const std::string& codEmpresa, const std::string& numNF, const std::string& serie,
                           std::string& truncaValor) const;
    // The imported order's codes of the order (codEmpresa, tipo, codigo) when it belongs to
    // codCliente, as "SELECT TIPOPEDIDOIMPORTADO, CODPEDIDOIMPORTADO FROM PEDIDOC WHERE ... AND
    // CODCLIENTE = ..." reads them (achou false: no row); false when the header did not read it.
    bool PedidoImportado(const std::string& codEmpresa, const std::string& tipo, const std::string& codigo,
                         const std::string& codCliente, bool& achou, std::string& tipoImportado,
                         std::string& codImportado) const;
    // Rows the build reads more than once, by a key of the reader's: the reader fills an empty one.
    std::map<std::string, std::shared_ptr<const void>>& Memo() { return memo_; }
    // CIDADES.CODMUNICIPIO of a city that is one of those branches' own; false for another city.
    bool CodigoMunicipio(const std::string& codCidade, std::string& codMunicipio);
    // The item sums of the build's invoice; nothing for another invoice.
    const TSomasItens* Somas(const std::string& codEmpresa, const std::string& numNF, const std::string& serie);
    // The order the item sums of the order are taken for.
    bool MesmoPedido(const std::string& codPedido, const std::string& tipoPedido) const;

private:
    plat::db::Connection& conexao_;
    std::string codEmpresa_, numNF_, serie_, codOper_, codPedido_, tipoPedido_, filial_;
    TLeiturasNFe* anterior_;

    std::unique_ptr<TLeituraParametrosDiv> chaves_;
    bool operacaoLida_ = false;
    TLinhaLida operacao_;
    bool filiaisLidas_ = false;
    std::map<std::string, TLinhaLida> filiais_;
    bool pedidoLido_ = false, pedidoExiste_ = false, pedidoClienteNulo_ = true;
    std::string pedidoCliente_, pedidoTipoImportado_, pedidoCodImportado_, pedidoTruncaValor_;
    std::map<std::string, std::shared_ptr<const void>> memo_;
    bool somasLidas_ = false;
    TSomasItens somas_;
};

// The CDOPERC row the build on `conexao` read of `codOper`, or nothing (outside a build, another code).
const TLinhaLida* OperacaoLida(const plat::db::Connection& conexao, const std::string& codOper);

// The FILIAIS row the build on `conexao` read of `codEmpresa`, or nothing.
const TLinhaLida* FilialLida(const plat::db::Connection& conexao, const std::string& codEmpresa);

// A PARADIV or PARADIVEMP row through the parameters cache, from the build's reading of the
// switches when one runs on this thread. Nothing when the row does not exist (the getters read neutral
// values from nothing).
const TParaDiv* ParaDiv(TParametrosBO& bo, const std::string& chave);
const TParaDivEmp* ParaDivEmp(TParametrosBO& bo, const std::string& codEmpresa, const std::string& chave);

} // namespace nfeleituras
