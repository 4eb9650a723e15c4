/*
 * Declares the records as plain value holders, with one DAO beside each that fetches them. A
 * caller builds a DAO on a connection, asks for a record by key or condition and receives it as a
 * unique_ptr, so the record belongs to the caller and outlives the DAO. Three records are filled
 * by handwritten code; TLoteNfse instead derives from TPersistent and is served through
 * TGenericDAO. TPrdncadDao is the one DAO here that declares write methods of its own.
 */
#pragma once
// Records that sale and fiscal documents lean on: the free description of an item sold under a
// typed text (PRDNCAD), the municipal service list of NFS-e (LISTASERVICOSNFSE), the recipient
// complement of an invoice (COMPLNF) and the NFS-e batch row of an invoice (LOTENFSE).
#include <memory>
#include <string>

#include "core/genericdao.h"
#include "platform/rtti/rtti.h"

namespace plat::db { class Connection; }

// Codempresa, Tipopedido, Codpedido, Codprod and Id_item together identify a row; the remaining
// fields are its content. The fields are public and the accessors neither check nor convert, so
// both ways of access are equivalent.
class TPrdncad {
public:
    std::string Codempresa;
    std::string Tipopedido;
    std::string Codpedido;
    std::string Codprod;
    std::string Linha1;
    std::string Linha2;
    std::string Linha3;
    std::string Desclivre;
    // The numeric members carry an initialiser because a new record would otherwise hold
    // indeterminate values; the strings start empty by themselves.
    double Volume = 0;
    double Peso = 0;
    std::string Referencianova;
    double Precocusto = 0;
    // Part of the key: it tells apart rows that share company, order type, order and product.
    int Id_item = 0;

    std::string GetCodempresa() const { return Codempresa; }
    void SetCodempresa(const std::string& v) { Codempresa = v; }
    std::string GetTipopedido() const { return Tipopedido; }
    void SetTipopedido(const std::string& v) { Tipopedido = v; }
    std::string GetCodpedido() const { return Codpedido; }
    void SetCodpedido(const std::string& v) { Codpedido = v; }
    std::string GetCodprod() const { return Codprod; }
    void SetCodprod(const std::string& v) { Codprod = v; }
    std::string GetLinha1() const { return Linha1; }
    void SetLinha1(const std::string& v) { Linha1 = v; }
    std::string GetLinha2() const { return Linha2; }
    void SetLinha2(const std::string& v) { Linha2 = v; }
    std::string GetLinha3() const { return Linha3; }
    void SetLinha3(const std::string& v) { Linha3 = v; }
    std::string GetDesclivre() const { return Desclivre; }
    void SetDesclivre(const std::string& v) { Desclivre = v; }
    double GetVolume() const { return Volume; }
    void SetVolume(double v) { Volume = v; }
    double GetPeso() const { return Peso; }
    void SetPeso(double v) { Peso = v; }
    std::string GetReferencianova() const { return Referencianova; }
    void SetReferencianova(const std::string& v) { Referencianova = v; }
    double GetPrecocusto() const { return Precocusto; }
    void SetPrecocusto(double v) { Precocusto = v; }
    int GetId_item() const { return Id_item; }
    void SetId_item(int v) { Id_item = v; }
};

// Keeps no state besides the connection, so one instance can serve many lookups and writes in any
// order.
class TPrdncadDao {
public:
    // Stores a reference and takes no ownership; the connection must outlive the DAO.
    explicit TPrdncadDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    std::unique_ptr<TPrdncad> buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                     const std::string& codPedido, const std::string& codProd, int idItem);
    // True on success; a database failure arrives as plat::Exception, not as false.
    bool inserir(const TPrdncad& registro);
    // True also when no row matched: callers read first.
    bool alterar(const TPrdncad& registro);
    // Needs all five key parts and answers true even if nothing was deleted.
    bool excluir(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                 const std::string& codProd, int idItem);

private:
    plat::db::Connection& conexao_;
};

// One service entry of a municipality as the lookup delivers it. It carries no product or company,
// because those serve only to find it.
class TListaservicosnfse {
public:
    std::string Codigoatividade;
    std::string Descricaoatividade;
    // Read as a real number straight from the column, without scaling.
    double ALIQUOTAISS = 0;
    std::string Isento;
    std::string Codigolistaservico;
    std::string Descricaolistaservico;
    std::string Codmunicipio;
    std::string Solicita_Art_Cei;
};

// Read-only access: the entry is found through joins from product and company, not by a key of its
// own.
class TListaservicosnfseDao {
public:
    explicit TListaservicosnfseDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // The entry of the branch's municipality for the product's activity there; nothing when the
    // product has no activity in it. Errors: "Erro ao obter aliquota de ISS: " CR cause.
    std::unique_ptr<TListaservicosnfse> buscar(const std::string& codProd, const std::string& codEmpresa);

private:
    plat::db::Connection& conexao_;
};

// Identified by Codempresa, Numnf and Serie. Every field is text, so numbers with leading zeros,
// such as a postal code "01234", keep their form.
class TComplnf {
public:
    std::string Codempresa;
    std::string Numnf;
    std::string Serie;
    std::string Codpedido;
    std::string Nome;
    std::string Endereco;
    std::string Bairro;
    std::string Codcidade;
    std::string Estado;
    std::string Fone;
    std::string Cep;
    std::string Cgccpf;
    std::string Inscest;
    std::string Numeronfe;
    std::string Complementonfe;
    std::string Codpais;
    std::string Pessoa_fj;
    std::string Email;
    std::string Inscmunicipal;
    std::string Xmlnaoassinado;
    std::string Clienteavulso;
    std::string DocumentoEstrangeiro;
};

// Offers a lookup only; changes made to a returned TComplnf stay in memory.
class TComplnfDao {
public:
    explicit TComplnfDao(plat::db::Connection& conexao) : conexao_(conexao) {}
    // Series before number.
    std::unique_ptr<TComplnf> buscar(const std::string& codEmpresa, const std::string& serie,
                                     const std::string& numNf);

private:
    plat::db::Connection& conexao_;
};

// Unlike the other records here it has published properties, which let TGenericDAO work with it
// through its class information.
class TLoteNfse : public plat::TPersistent {
    // Goes together with the MV_PUBLISHED list in the source file; the fields below are repeated
    // there by name.
    MV_CLASS(TLoteNfse, plat::TPersistent)
public:
    std::string CodEmpresa;
    // Starts at 0, as do SincEmissao and SincCancelamento, so a fresh record has defined values.
    int Lote = 0;
    std::string NumeroRPS;
    std::string SerieRPS;
    std::string TipoRPS;
    std::string CodCliente;
    std::string TipoDocto;
    std::string CodDocto;
    std::string TipoPedido;
    std::string CodPedido;
    std::string NumNF;
    std::string SerieNF;
    std::string NumeroNFSe;
    std::string CodigoVerificacao;
    std::string Status;
    int SincEmissao = 0;
    int SincCancelamento = 0;
    std::string SincErro;
    std::string NFSeGerada;
    std::string CancelXML;
    std::string TipoAmbiente;
};

// Adds a typed lookup to TGenericDAO; table name and class information are fixed by the
// constructor.
class TLoteNfseDao : public TGenericDAO {
public:
    explicit TLoteNfseDao(plat::db::Connection& conexao);
    // `condicao` is written by the program; values go in through TGenericDAO::Quoted or as
    // parameters.
    std::unique_ptr<TLoteNfse> buscar(const std::string& condicao, const TParametrosSql& parametros = {});
};
