/*
 * Reads and writes the auxiliary rows behind documents through parameterised SQL on a connection
 * the caller supplies. The handwritten lookups take the same path: set the statement, bind the
 * key, open, return null when no row comes back, otherwise copy the first row into a new record
 * that the caller owns. The Prdncad statements that address an existing row share one Where text,
 * and its writes run through one helper that turns a failure into a message naming the operation.
 * The LOTENFSE lookup has no column copying here; it goes through TGenericDAO, which receives the
 * table name and the class description built from the published property list.
 */
#include "pos-records/documents/documentosaux.h"

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "pos-records/parameters/dbacesso.h"

using namespace dbacesso;

// The 21 names match the public fields of TLoteNfse one for one. This class description is what
// TLoteNfseDao hands to TGenericDAO, so a field added to or renamed in the class has to be carried
// into this list as well.
MV_PUBLISHED(TLoteNfse,
    MV_PROP(CodEmpresa),
    MV_PROP(Lote),
    MV_PROP(NumeroRPS),
    MV_PROP(SerieRPS),
    MV_PROP(TipoRPS),
    MV_PROP(CodCliente),
    MV_PROP(TipoDocto),
    MV_PROP(CodDocto),
    MV_PROP(TipoPedido),
    MV_PROP(CodPedido),
    MV_PROP(NumNF),
    MV_PROP(SerieNF),
    MV_PROP(NumeroNFSe),
    MV_PROP(CodigoVerificacao),
    MV_PROP(Status),
    MV_PROP(SincEmissao),
    MV_PROP(SincCancelamento),
    MV_PROP(SincErro),
    MV_PROP(NFSeGerada),
    MV_PROP(CancelXML),
    MV_PROP(TipoAmbiente))

namespace {

// The five columns that identify one Prdncad row. The leading space matters because the text is
// glued straight onto the end of a statement: "Delete From Prdncad" would otherwise run into
// "Where".
const char* const kChavePrdncad =
    " Where CODEMPRESA = :CODEMPRESA And TIPOPEDIDO = :TIPOPEDIDO And CODPEDIDO = :CODPEDIDO And CODPROD "
    "= :CODPROD And ID_ITEM = :ID_ITEM";

// Binds the five parameters of kChavePrdncad, so the names here and there must change together.
// buscar and excluir use it; alterar binds the same key from the record itself.
void ChavePrdncad(plat::db::Query& q, const std::string& codEmpresa, const std::string& tipoPedido,
                  const std::string& codPedido, const std::string& codProd, int idItem) {
    Texto(q, "CODEMPRESA", codEmpresa);
    Texto(q, "TIPOPEDIDO", tipoPedido);
    Texto(q, "CODPEDIDO", codPedido);
    Texto(q, "CODPROD", codProd);
    Inteiro(q, "ID_ITEM", idItem);
}

// Runs a write and rethrows any std::exception as plat::Exception, with a text built from the
// verb, the DAO name and the cause. The DAO name is fixed, so using this helper for another table
// would produce a misleading message.
void ExecutaDocumento(plat::db::Query& q, const char* verbo) {
    try {
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(MensagemErroGravacao(verbo, "TPrdncadDao", e));
    }
}

} // namespace

// Looks up one row by its complete key. Database errors leave as they are raised, unlike those of
// the writes, which pass through ExecutaDocumento.
std::unique_ptr<TPrdncad> TPrdncadDao::buscar(const std::string& codEmpresa, const std::string& tipoPedido,
                                              const std::string& codPedido, const std::string& codProd,
                                              int idItem) {
    plat::db::Query q(conexao_);
    // The std::string wrapper is needed because the literal and kChavePrdncad are both character
    // pointers, which C++ cannot add together.
    q.SetSQL(std::string(
        "Select Codempresa, Tipopedido, Codpedido, Codprod, Linha1, Linha2, Linha3, Desclivre, Volume, Peso, "
        "Referencianova, Precocusto, Id_item From Prdncad") +
             kChavePrdncad);
    ChavePrdncad(q, codEmpresa, tipoPedido, codPedido, codProd, idItem);
    q.Open();
    // No row is a normal outcome and is reported as null, so callers must test the pointer before
    // using it.
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TPrdncad>();
    r->Codempresa = LeTexto(q, "CODEMPRESA");
    r->Tipopedido = LeTexto(q, "TIPOPEDIDO");
    r->Codpedido = LeTexto(q, "CODPEDIDO");
    r->Codprod = LeTexto(q, "CODPROD");
    r->Linha1 = LeTexto(q, "LINHA1");
    r->Linha2 = LeTexto(q, "LINHA2");
    r->Linha3 = LeTexto(q, "LINHA3");
    r->Desclivre = LeTexto(q, "DESCLIVRE");
    r->Volume = LeReal(q, "VOLUME");
    r->Peso = LeReal(q, "PESO");
    r->Referencianova = LeTexto(q, "REFERENCIANOVA");
    r->Precocusto = LeReal(q, "PRECOCUSTO");
    r->Id_item = LeInteiro(q, "ID_ITEM");
    return r;
}

// Inserts all 13 columns from the record, key included. Nothing is checked beforehand, so the
// caller fills the key fields first.
bool TPrdncadDao::inserir(const TPrdncad& r) {
    plat::db::Query q(conexao_);
    q.SetSQL(
        "INSERT INTO Prdncad (Codempresa, Tipopedido, Codpedido, Codprod, Linha1, Linha2, Linha3, Desclivre, "
        "Volume, Peso, Referencianova, Precocusto, Id_item) VALUES (:Codempresa, :Tipopedido, :Codpedido, "
        ":Codprod, :Linha1, :Linha2, :Linha3, :Desclivre, :Volume, :Peso, :Referencianova, :Precocusto, "
        ":Id_item)");
    Texto(q, "Codempresa", r.Codempresa);
    Texto(q, "Tipopedido", r.Tipopedido);
    Texto(q, "Codpedido", r.Codpedido);
    Texto(q, "Codprod", r.Codprod);
    Texto(q, "Linha1", r.Linha1);
    Texto(q, "Linha2", r.Linha2);
    Texto(q, "Linha3", r.Linha3);
    // Bound as a blob, unlike the other texts of the row, although buscar reads it back with
    // LeTexto. alterar binds it in the same way, and the two should stay alike.
    Blob(q, "Desclivre", r.Desclivre);
    Real(q, "Volume", r.Volume);
    Real(q, "Peso", r.Peso);
    Texto(q, "Referencianova", r.Referencianova);
    Real(q, "Precocusto", r.Precocusto);
    Inteiro(q, "Id_item", r.Id_item);
    ExecutaDocumento(q, "inserir");
    // Reached only when the statement ran; a failure leaves by exception, so this method has no
    // false result.
    return true;
}

// Rewrites the descriptive columns of the row that the record's own key points to. The four text
// key columns are absent from the Set list and so keep their values.
bool TPrdncadDao::alterar(const TPrdncad& r) {
    plat::db::Query q(conexao_);
    // Id_item stands both in the Set list and in the appended key, and one value serves both
    // places. The update therefore finds the row with that number and writes the same number back;
    // it cannot renumber an item.
    q.SetSQL(std::string(
        "UPDATE Prdncad SET Linha1 = :Linha1, Linha2 = :Linha2, Linha3 = :Linha3, Desclivre = :Desclivre, "
        "Volume = :Volume, Peso = :Peso, Referencianova = :Referencianova, Precocusto = :Precocusto, Id_item "
        "= :Id_item") +
             kChavePrdncad);
    Texto(q, "Linha1", r.Linha1);
    Texto(q, "Linha2", r.Linha2);
    Texto(q, "Linha3", r.Linha3);
    Blob(q, "Desclivre", r.Desclivre);
    Real(q, "Volume", r.Volume);
    Real(q, "Peso", r.Peso);
    Texto(q, "Referencianova", r.Referencianova);
    Real(q, "Precocusto", r.Precocusto);
    Inteiro(q, "Id_item", r.Id_item);
    // The shared Where spells these names in upper case, so binding them in mixed case depends on
    // parameter names being matched without regard to case.
    Texto(q, "Codempresa", r.Codempresa);
    Texto(q, "Tipopedido", r.Tipopedido);
    Texto(q, "Codpedido", r.Codpedido);
    Texto(q, "Codprod", r.Codprod);
    ExecutaDocumento(q, "atualizar");
    return true;
}

// Deletes by the complete key. The number of rows affected is not looked at, so deleting a row
// that does not exist also answers true.
bool TPrdncadDao::excluir(const std::string& codEmpresa, const std::string& tipoPedido, const std::string& codPedido,
                          const std::string& codProd, int idItem) {
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Delete From Prdncad") + kChavePrdncad);
    ChavePrdncad(q, codEmpresa, tipoPedido, codPedido, codProd, idItem);
    ExecutaDocumento(q, "apagar");
    return true;
}

// Walks from the branch to its city, from the city to the municipality code, and from there to the
// service entries whose activity is linked to the product. The join on CODMUNICIPIO as well as
// CODIGOATIVIDADE keeps out an equal activity code of another municipality. If several entries
// qualify, the first one delivered is used, and the statement sets no order.
std::unique_ptr<TListaservicosnfse> TListaservicosnfseDao::buscar(const std::string& codProd,
                                                                  const std::string& codEmpresa) {
    // The block spans binding, opening and reading, so a failure at any of these steps gets the
    // same ISS prefix.
    try {
        plat::db::Query q(conexao_);
        q.SetSQL(
            "SELECT LISTASERVICOSNFSE.* FROM FILIAIS INNER JOIN CIDADES ON FILIAIS.CODCIDADE = CIDADES.CODCIDADE "
            "INNER JOIN LISTASERVICOSNFSE ON LISTASERVICOSNFSE.CODMUNICIPIO = CIDADES.CODMUNICIPIO INNER JOIN "
            "SERVICO_CODATIVIDADE ON LISTASERVICOSNFSE.CODIGOATIVIDADE = SERVICO_CODATIVIDADE.CODIGOATIVIDADE AND "
            "LISTASERVICOSNFSE.CODMUNICIPIO = SERVICO_CODATIVIDADE.CODMUNICIPIO WHERE SERVICO_CODATIVIDADE.CODPROD = "
            ":PCODPROD AND FILIAIS.CODEMPRESA = :PCODEMPRESA");
        Texto(q, "PCODPROD", codProd);
        Texto(q, "PCODEMPRESA", codEmpresa);
        q.Open();
        if (q.Eof()) return nullptr;
        auto r = std::make_unique<TListaservicosnfse>();
        r->Codigoatividade = LeTexto(q, "CODIGOATIVIDADE");
        r->Descricaoatividade = LeTexto(q, "DESCRICAOATIVIDADE");
        r->ALIQUOTAISS = LeReal(q, "ALIQUOTAISS");
        r->Isento = LeTexto(q, "ISENTO");
        r->Codigolistaservico = LeTexto(q, "CODIGOLISTASERVICO");
        r->Descricaolistaservico = LeTexto(q, "DESCRICAOLISTASERVICO");
        r->Codmunicipio = LeTexto(q, "CODMUNICIPIO");
        r->Solicita_Art_Cei = LeTexto(q, "SOLICITA_ART_CEI");
        return r;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao obter aliquota de ISS: ") + "\r" + e.what());
    }
}

// Series and number are both strings, so swapped arguments compile and search for the wrong
// invoice. Parameters are bound by name, which is why the statement may list number before series.
std::unique_ptr<TComplnf> TComplnfDao::buscar(const std::string& codEmpresa, const std::string& serie,
                                              const std::string& numNf) {
    plat::db::Query q(conexao_);
    q.SetSQL(
        "Select Codempresa, Numnf, Serie, Codpedido, Nome, Endereco, Bairro, Codcidade, Estado, Fone, Cep, "
        "Cgccpf, Inscest, Numeronfe, Complementonfe, Codpais, Pessoa_fj, Email, Inscmunicipal, "
        "Xmlnaoassinado, Clienteavulso, DocumentoEstrangeiro"
        " From Complnf Where CODEMPRESA = :CODEMPRESA And NUMNF = :NUMNF And SERIE = :SERIE");
    Texto(q, "CODEMPRESA", codEmpresa);
    Texto(q, "NUMNF", numNf);
    Texto(q, "SERIE", serie);
    q.Open();
    if (q.Eof()) return nullptr;
    auto r = std::make_unique<TComplnf>();
    r->Codempresa = LeTexto(q, "CODEMPRESA");
    r->Numnf = LeTexto(q, "NUMNF");
    r->Serie = LeTexto(q, "SERIE");
    r->Codpedido = LeTexto(q, "CODPEDIDO");
    r->Nome = LeTexto(q, "NOME");
    r->Endereco = LeTexto(q, "ENDERECO");
    r->Bairro = LeTexto(q, "BAIRRO");
    r->Codcidade = LeTexto(q, "CODCIDADE");
    r->Estado = LeTexto(q, "ESTADO");
    r->Fone = LeTexto(q, "FONE");
    r->Cep = LeTexto(q, "CEP");
    r->Cgccpf = LeTexto(q, "CGCCPF");
    r->Inscest = LeTexto(q, "INSCEST");
    r->Numeronfe = LeTexto(q, "NUMERONFE");
    r->Complementonfe = LeTexto(q, "COMPLEMENTONFE");
    r->Codpais = LeTexto(q, "CODPAIS");
    r->Pessoa_fj = LeTexto(q, "PESSOA_FJ");
    r->Email = LeTexto(q, "EMAIL");
    r->Inscmunicipal = LeTexto(q, "INSCMUNICIPAL");
    r->Xmlnaoassinado = LeTexto(q, "XMLNAOASSINADO");
    r->Clienteavulso = LeTexto(q, "CLIENTEAVULSO");
    r->DocumentoEstrangeiro = LeTexto(q, "DOCUMENTOESTRANGEIRO");
    return r;
}

// Ties the generic DAO to the LOTENFSE table and to the property list at the top of the file.
TLoteNfseDao::TLoteNfseDao(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "LOTENFSE", TLoteNfse::StaticClassInfo()) {}

// Passes condition and parameters through unchanged; the template argument fixes the record type
// that is returned.
std::unique_ptr<TLoteNfse> TLoteNfseDao::buscar(const std::string& condicao, const TParametrosSql& parametros) {
    return RetornaRegistroDe<TLoteNfse>(condicao, parametros);
}
