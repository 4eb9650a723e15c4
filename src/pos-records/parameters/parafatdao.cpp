/*
 * Loads the PARAFAT row into a TParafat and writes back the columns whose values differ from what
 * was loaded. One table of column descriptors drives it all: an entry pairs a column name with a
 * type tag and two small functions that get and set the matching member through a common variant.
 * buscar fills the record from the row and then stores a snapshot in it; gravar compares record
 * and snapshot, builds an UPDATE from the differences and renews the snapshot after success.
 * Snapshot values are matched to the table by position, so both must keep the same column order.
 */
#include "pos-records/parameters/parafatdao.h"

#include <optional>
#include <variant>
#include <vector>

#include "platform/base/exception.h"
#include "pos-records/parameters/dbacesso.h"

namespace {

using ValorParafat = std::variant<std::string, int, double, TDateTime>;

// Chooses the dbacesso call that reads or binds a column. Texto and Blob both travel as
// std::string and are read by the same call, but they are bound by different ones, so the type
// held in the variant would not be enough to tell them apart.
enum class Tipo { Texto, Inteiro, Real, Data, Blob };

// The same entry serves loading, comparing and writing, so a line added to the table below takes
// part in all three without further code in the loops.
struct ColunaParafat {
    // Serves as result field name, as column in the UPDATE text and as parameter name, so it has
    // to be the database's spelling. The member may be called something else, as with
    // ANPGERAORIGCOMBCOLCODARQ and AnpGeraOrigCombCodArq.
    const char* nome;
    Tipo tipo;
    bool opcional;  // read only when the database has it
    // Plain function pointers are enough here because the lambdas built by the macros capture
    // nothing; the member is fixed in the body of each one.
    ValorParafat (*ler)(const TParafat&);
    // Extracts with std::get, which throws std::bad_variant_access when the variant holds another
    // alternative. The tag, which decides what LerColuna reads, must therefore agree with the C++
    // type the setter asks for.
    void (*atribuir)(TParafat&, const ValorParafat&);
};

// Builds the entry of a member whose type is itself one of the variant's alternatives; T has to
// name that type. INT("Numernf", Numernf, false), for example, gives the tag Inteiro, a getter
// that returns the int and a setter that uses std::get<int>.
#define PF_COL(nome, tipo, membro, opcional, T)                                              \
    ColunaParafat{nome, tipo, opcional, [](const TParafat& p) -> ValorParafat { return p.membro; },\
           [](TParafat& p, const ValorParafat& v) { p.membro = std::get<T>(v); }}
#define TXT(nome, membro, opcional) PF_COL(nome, Tipo::Texto, membro, opcional, std::string)
// Differs from TXT in the tag alone, which sends the value through dbacesso::Blob when it is
// written.
#define BLOB(nome, membro, opcional) PF_COL(nome, Tipo::Blob, membro, opcional, std::string)
#define INT(nome, membro, opcional) PF_COL(nome, Tipo::Inteiro, membro, opcional, int)
#define DBL(nome, membro, opcional) PF_COL(nome, Tipo::Real, membro, opcional, double)
#define DATA(nome, membro, opcional) PF_COL(nome, Tipo::Data, membro, opcional, TDateTime)
// For a member of enumeration type, which the variant cannot hold directly: the getter casts it to
// int and the setter casts back to whatever type the member has. Snapshot, comparison and binding
// then see an ordinary integer.
#define ENUM(nome, membro, opcional)                                                         \
    ColunaParafat{nome, Tipo::Inteiro, opcional,                                                    \
           [](const TParafat& p) -> ValorParafat { return static_cast<int>(p.membro); },           \
           [](TParafat& p, const ValorParafat& v) {                                                 \
               p.membro = static_cast<decltype(p.membro)>(std::get<int>(v));                 \
           }}

// The columns in the order of the update statement.
const ColunaParafat kColunasParafat[] = {
    TXT("Numerarpedauto", Numerarpedauto, false),
    TXT("Regiao00", Regiao00, false),
    TXT("Regiao01", Regiao01, false),
    TXT("Regiao02", Regiao02, false),
    TXT("Regiao03", Regiao03, false),
    INT("Numernf", Numernf, false),
    TXT("Bxestoqpedido", Bxestoqpedido, false),
    TXT("Atualizarpc", Atualizarpc, false),
    TXT("Formulapv", Formulapv, false),
    TXT("Atualizarpv", Atualizarpv, false),
    TXT("Ctacxavdvista", Ctacxavdvista, false),
    TXT("Codprazo1", Codprazo1, false),
    TXT("Codprazo2", Codprazo2, false),
    TXT("Codprazo3", Codprazo3, false),
    DBL("Percvend1", Percvend1, false),
    DBL("Percvend2", Percvend2, false),
    DBL("Percvend3", Percvend3, false),
    TXT("Infcomis", Infcomis, false),
    TXT("Infpraz", Infpraz, false),
    TXT("Infobserv", Infobserv, false),
    TXT("Inftroco", Inftroco, false),
    TXT("Infvend", Infvend, false),
    TXT("Altcomis", Altcomis, false),
    TXT("Blvdprcus", Blvdprcus, false),
    TXT("Altnumcop", Altnumcop, false),
    DBL("Numcoppad", Numcoppad, false),
    TXT("Tpoppad", Tpoppad, false),
    TXT("Mascquant", Mascquant, false),
    TXT("Mascpreco", Mascpreco, false),
    DBL("Descvendavista", Descvendavista, false),
    DBL("Descvendaprazo", Descvendaprazo, false),
    DBL("Percmaxdesc", Percmaxdesc, false),
    INT("Numerdp", Numerdp, false),
    TXT("Tiponumrec", Tiponumrec, false),
    TXT("Tipodoctonf", Tipodoctonf, false),
    TXT("Tipodoctoped", Tipodoctoped, false),
    TXT("Gerarcxapre", Gerarcxapre, false),
    TXT("Tpdocpdvn", Tpdocpdvn, false),
    TXT("Ctacxavdpre", Ctacxavdpre, false),
    TXT("Controleserie", Controleserie, false),
    DBL("Decimaisqtdeent", Decimaisqtdeent, false),
    DBL("Decimaisvlrent", Decimaisvlrent, false),
    TXT("Validarestoque", Validarestoque, false),
    TXT("Tipocontrolesubst", Tipocontrolesubst, false),
    TXT("Cabeclistaprecoprod", Cabeclistaprecoprod, false),
    TXT("Tpdocpdvcart", Tpdocpdvcart, false),
    TXT("Codoperimporc", Codoperimporc, false),
    TXT("Calctxlucro", Calctxlucro, false),
    TXT("Numpdvigualorc", Numpdvigualorc, false),
    TXT("Prazossemparcelas", Prazossemparcelas, false),
    TXT("Calcprecovenda", Calcprecovenda, false),
    TXT("Umreceberpornota", Umreceberpornota, false),
    TXT("Repetirref", Repetirref, false),
    TXT("Naorepetirdt_hora", Naorepetirdt_hora, false),
    TXT("Gravafilial", Gravafilial, false),
    TXT("Avisaqteitenspdv", Avisaqteitenspdv, false),
    TXT("Codoperdvimporc", Codoperdvimporc, false),
    TXT("Numerarpdvauto", Numerarpdvauto, false),
    TXT("Datagarantia", Datagarantia, false),
    TXT("Pedevendiniciopdv", Pedevendiniciopdv, false),
    TXT("Aceitarprodutosrepetidos", Aceitarprodutosrepetidos, false),
    TXT("Impboletaaposfaturar", Impboletaaposfaturar, false),
    TXT("Impressoraboleta", Impressoraboleta, false),
    TXT("Desviapdvfiscal", Desviapdvfiscal, false),
    DBL("Validadeorcamento", Validadeorcamento, false),
    DBL("Decimaisprecosproduto", Decimaisprecosproduto, false),
    TXT("Convenio", Convenio, false),
    TXT("Geranfclienteav", Geranfclienteav, false),
    TXT("Clienteav", Clienteav, false),
    TXT("Alteraprecopdv", Alteraprecopdv, false),
    TXT("Usarcredito", Usarcredito, false),
    TXT("Alterapdvimp", Alterapdvimp, false),
    TXT("Pedircontacxaf9pdv", Pedircontacxaf9pdv, false),
    TXT("Mudarrotacliente", Mudarrotacliente, false),
    TXT("Infcliente", Infcliente, false),
    TXT("Usareserva", Usareserva, false),
    TXT("Tipolandepositopdv", Tipolandepositopdv, false),
    TXT("Infdatapdv", Infdatapdv, false),
    TXT("Pedirsegnumpdv", Pedirsegnumpdv, false),
    INT("Clienteatrasopdv", Clienteatrasopdv, false),
    INT("Padraovalidadeorc", Padraovalidadeorc, false),
    TXT("Difnfentrada", Difnfentrada, false),
    INT("Pesopornota", Pesopornota, false),
    TXT("Precoproduto1", Precoproduto1, false),
    TXT("Precoproduto2", Precoproduto2, false),
    TXT("Precoproduto3", Precoproduto3, false),
    TXT("Usaricmlucroproduto", Usaricmlucroproduto, false),
    INT("Tamanhoserial", Tamanhoserial, false),
    INT("Decimaisprecodignf", Decimaisprecodignf, false),
    TXT("Descontocab", Descontocab, false),
    TXT("Checalimitecliente", Checalimitecliente, false),
    DATA("Dt_movbloqueio", Dt_movbloqueio, false),
    INT("Exibirlucropdv", Exibirlucropdv, false),
    TXT("Codificacaolucro", Codificacaolucro, false),
    TXT("Bancocartboletanf", Bancocartboletanf, false),
    INT("Impboletapp", Impboletapp, false),
    TXT("Tipoimpboleta", Tipoimpboleta, false),
    TXT("Controlelote", Controlelote, false),
    INT("Conflotesaida", Conflotesaida, false),
    TXT("Inftvenda", Inftvenda, false),
    TXT("Usuarioaltpreco", Usuarioaltpreco, false),
    TXT("Tribunicaregiao00", Tribunicaregiao00, false),
    TXT("Gravaprincipalfornecentprod", Gravaprincipalfornecentprod, false),
    TXT("Exibeinfcadcliente", Exibeinfcadcliente, false),
    TXT("Tipototalpedidos", Tipototalpedidos, false),
    TXT("Controlegrade", Controlegrade, false),
    INT("Confgradeentnf", Confgradeentnf, false),
    INT("Modelobalancapdv", Modelobalancapdv, false),
    TXT("Precocustoint", Precocustoint, false),
    TXT("Contacxaspread", Contacxaspread, false),
    TXT("Usacliente2", Usacliente2, false),
    TXT("Numerartransfauto", Numerartransfauto, false),
    TXT("Pedirtipoprecopdv", Pedirtipoprecopdv, false),
    TXT("Entsaisocompras", Entsaisocompras, false),
    TXT("Infpcustoentsai", Infpcustoentsai, false),
    TXT("Checagrvestentprod", Checagrvestentprod, false),
    TXT("Checagrvestentsai", Checagrvestentsai, false),
    TXT("Checagrvestpdv", Checagrvestpdv, false),
    TXT("Checagrvesttransf", Checagrvesttransf, false),
    TXT("Checagrvcancfat", Checagrvcancfat, false),
    TXT("Checagrvdigemnf", Checagrvdigemnf, false),
    TXT("Dataorcpost", Dataorcpost, false),
    INT("Avisanaoexistelote", Avisanaoexistelote, false),
    TXT("Naoinserefrete", Naoinserefrete, false),
    TXT("Usakit", Usakit, false),
    TXT("Pede2vendedoresnf", Pede2vendedoresnf, false),
    DBL("Lucrominimoproposta", Lucrominimoproposta, false),
    TXT("Gruposagrupaveis", Gruposagrupaveis, false),
    TXT("Descfinancnf", Descfinancnf, false),
    TXT("Pedirbancocartnf", Pedirbancocartnf, false),
    TXT("Defaultimprdignf", Defaultimprdignf, false),
    TXT("Confitempdv", Confitempdv, false),
    TXT("Bloqueiasomatorio", Bloqueiasomatorio, false),
    TXT("Agruparvendas", Agruparvendas, false),
    TXT("Agruparvendasporecf", Agruparvendasporecf, false),
    TXT("Esttrabrede", Esttrabrede, false),
    TXT("Mensprod", Mensprod, false),
    TXT("Avisanoperro", Avisanoperro, false),
    TXT("Usaaberturacaixa", Usaaberturacaixa, false),
    INT("Bloqueiacpfcgc", Bloqueiacpfcgc, false),
    TXT("Usatranspt", Usatranspt, false),
    TXT("Avisarnoperro", Avisarnoperro, false),
    TXT("Gridmanualimporc", Gridmanualimporc, false),
    TXT("Obrigatorioocentprod", Obrigatorioocentprod, false),
    TXT("Importaroc", Importaroc, false),
    INT("Prodnaocadoc", Prodnaocadoc, false),
    DBL("Perctolprecooc", Perctolprecooc, false),
    DBL("Perctolqtdeoc", Perctolqtdeoc, false),
    TXT("Usartroca", Usartroca, false),
    TXT("Tpoptroca", Tpoptroca, false),
    TXT("Mexerprecotroca", Mexerprecotroca, false),
    TXT("Transptorcamento", Transptorcamento, false),
    TXT("Codempcxanf", Codempcxanf, false),
    TXT("Exibeinfcadclienteorc", Exibeinfcadclienteorc, false),
    TXT("Geracredchq", Geracredchq, false),
    TXT("Cartcartao", Cartcartao, false),
    TXT("Tipodocpagarfrete", Tipodocpagarfrete, false),
    INT("Clienteatrasonf", Clienteatrasonf, false),
    TXT("Bloqimporcinv", Bloqimporcinv, false),
    TXT("Resumoicmdigemnf", Resumoicmdigemnf, false),
    TXT("Validarestoquepdv", Validarestoquepdv, false),
    TXT("Clasfiscdadosadc", Clasfiscdadosadc, false),
    TXT("Gravacusto", Gravacusto, false),
    INT("Infcentrocustoent", Infcentrocustoent, false),
    INT("Exibirlucroorc", Exibirlucroorc, false),
    TXT("Carnepadrao", Carnepadrao, false),
    TXT("Imppromissorias", Imppromissorias, false),
    TXT("Faturarpdvnof11", Faturarpdvnof11, false),
    TXT("Precoproduto4", Precoproduto4, false),
    DBL("Vlrmaximopdv", Vlrmaximopdv, false),
    DBL("Percmaxdesccartao", Percmaxdesccartao, false),
    TXT("Nomesegundamoeda", Nomesegundamoeda, false),
    TXT("Repetirreffabric", Repetirreffabric, false),
    TXT("Baixaloteautomaticopdv", Baixaloteautomaticopdv, false),
    TXT("Mudadataes", Mudadataes, false),
    TXT("Acertogerallimitado", Acertogerallimitado, false),
    INT("Diasbloqreclocal", Diasbloqreclocal, false),
    TXT("Emitenfcpfcnpjinvalido", Emitenfcpfcnpjinvalido, false),
    BLOB("Observacaonf", Observacaonf, false),
    BLOB("Dadosadicnf", Dadosadicnf, false),
    TXT("Usaimpressaonfnova", Usaimpressaonfnova, false),
    TXT("Imprimecreditofat", Imprimecreditofat, false),
    TXT("Aceitacustozero", Aceitacustozero, false),
    INT("Tipomensagemboleta", Tipomensagemboleta, false),
    TXT("Geralantroco", Geralantroco, false),
    TXT("Contacxtroco", Contacxtroco, false),
    TXT("Promissoriavlrtotal", Promissoriavlrtotal, false),
    TXT("Custoacumulativo", Custoacumulativo, false),
    TXT("Utilizacontroleentrega", Utilizacontroleentrega, false),
    TXT("Faturapdvnaentrega", Faturapdvnaentrega, false),
    TXT("Solicitasenhaacertoinv", Solicitasenhaacertoinv, false),
    TXT("Solicitasenhainicioestoque", Solicitasenhainicioestoque, false),
    TXT("Checalimiteclientecheque", Checalimiteclientecheque, false),
    TXT("Geracontaspagarfinal", Geracontaspagarfinal, false),
    TXT("Solicitasenhaalteranf", Solicitasenhaalteranf, false),
    TXT("Solicitasenhaimportaitemoc", Solicitasenhaimportaitemoc, false),
    TXT("Bloqueiaalteracaoqtitemnf", Bloqueiaalteracaoqtitemnf, false),
    TXT("Controlaprodutofracionado", Controlaprodutofracionado, false),
    TXT("Precoporfilial", Precoporfilial, false),
    TXT("Replicaprecoporfilial", Replicaprecoporfilial, false),
    TXT("Usacontroleprojetos", Usacontroleprojetos, false),
    TXT("Filtrarformapgto", Filtrarformapgto, false),
    TXT("Custopelaoc", Custopelaoc, false),
    TXT("Bloqueiaentquantmaioroc", Bloqueiaentquantmaioroc, false),
    DBL("Percreajustepreco2", Percreajustepreco2, false),
    DBL("Percreajustepreco3", Percreajustepreco3, false),
    DBL("Percreajustepreco4", Percreajustepreco4, false),
    TXT("Baixarlotenavenda", Baixarlotenavenda, false),
    TXT("Baixaentradaprodbaixa", Baixaentradaprodbaixa, false),
    TXT("Usaanvisa", Usaanvisa, false),
    TXT("Clienteatrasoorc", Clienteatrasoorc, false),
    TXT("Senhaclienteatrasofinal", Senhaclienteatrasofinal, false),
    TXT("Controlereceituario", Controlereceituario, false),
    TXT("Icmsbasereduzida", Icmsbasereduzida, false),
    TXT("Placaveiculotransp", Placaveiculotransp, false),
    INT("Comissaovisivel", Comissaovisivel, false),
    TXT("Infcodbarrasvend", Infcodbarrasvend, false),
    TXT("Exibe_ref_prod", Exibe_ref_prod, false),
    TXT("Exibe_ref_fabric", Exibe_ref_fabric, true),
    TXT("Controleacougue", Controleacougue, false),
    TXT("Usarpreviewfastreport", Usarpreviewfastreport, false),
    TXT("Vendeagrotoxicos", Vendeagrotoxicos, false),
    TXT("Receitacalculaadicional", Receitacalculaadicional, false),
    TXT("Naopermitelotevaldiferente", Naopermitelotevaldiferente, false),
    TXT("Agruparboletos", Agruparboletos, false),
    BLOB("Formulapc", Formulapc, false),
    INT("Bloquearprecomenorqueavista", Bloquearprecomenorqueavista, false),
    INT("Pedesenhamenorqueavistaquando", Pedesenhamenorqueavistaquando, false),
    INT("Bloquearprecoliqmenorqueavista", Bloquearprecoliqmenorqueavista, false),
    TXT("UsarStPorUF", UsarStPorUF, false),
    TXT("ManterTipoDoctoPed", ManterTipoDoctoPed, false),
    TXT("ValidaEmpresaImportaOC", ValidaEmpresaImportaOC, false),
    TXT("UtilizaPcoVdaLote", UtilizaPcoVdaLote, false),
    TXT("AtualizaPVLucro", AtualizaPVLucro, false),
    INT("UsaIntegracaoSelfColor", UsaIntegracaoSelfColor, false),
    INT("UsaIntegracaoShotColor", UsaIntegracaoShotColor, false),
    TXT("LinkChatJIX", LinkChatJIX, false),
    INT("DescontoAtacado", DescontoAtacado, false),
    INT("CalculaImpostoPorValor", CalculaImpostoPorValor, false),
    INT("CalculaPrecoMarkup", CalculaPrecoMarkup, false),
    INT("DiasBloqueioCancelamento", DiasBloqueioCancelamento, false),
    INT("USAPARAMPORFILIAL", USAPARAMPORFILIAL, false),
    INT("UltrapassarDescontoMaximoGrupo", UltrapassarDescontoMaximoGrupo, false),
    TXT("Solsenhacxfechado", Solsenhacxfechado, false),
    INT("CALCULALUCROALTERARSUGESTAO", CALCULALUCROALTERARSUGESTAO, false),
    BLOB("PrecoCustoLucroReal", PrecoCustoLucroReal, false),
    BLOB("PrecoCustoLucroPresumido", PrecoCustoLucroPresumido, false),
    INT("USANFELOTE", USANFELOTE, true),
    INT("CONSIDERAQTDRESERVADAINV", CONSIDERAQTDRESERVADAINV, true),
    INT("IncluiFatorConversaoUm", IncluiFatorConversaoUm, true),
    ENUM("Tipo_Comissao_Escalonada", Tipo_Comissao_Escalonada, true),
    INT("MUDARCHAT", MUDARCHAT, true),
    TXT("LINKCHATJIX1", LINKCHATJIX1, true),
    TXT("LINKCHATJIX2", LINKCHATJIX2, true),
    TXT("CODOPERPADRAO", CODOPERPADRAO, true),
    INT("VALIDASTSAIDAGRAVACAOPRODUTO", VALIDASTSAIDAGRAVACAOPRODUTO, true),
    INT("ORDEMEXIBICAOGRADE", ORDEMEXIBICAOGRADE, true),
    INT("ANPGERAORIGCOMBCOLCODARQ", AnpGeraOrigCombCodArq, true),
    INT("UTILIZAR_DESC_ATC_ORCAMENTO", UTILIZAR_DESC_ATC_ORCAMENTO, true),
    INT("UTILIZAR_DESC_ATC_PREVENDA", UTILIZAR_DESC_ATC_PREVENDA, true),
    INT("UTILIZAR_DESC_ATC_NFE", UTILIZAR_DESC_ATC_NFE, true),
    INT("UTILIZAR_DESC_ATC_NFCE", UTILIZAR_DESC_ATC_NFCE, true),
};

#undef PF_COL
#undef TXT
#undef BLOB
#undef INT
#undef DBL
#undef DATA
#undef ENUM

// Derived from the table, so it follows when entries are added or removed. It is also the length
// of every snapshot, which lets gravar use one index for both.
constexpr std::size_t kTotal = sizeof(kColunasParafat) / sizeof(kColunasParafat[0]);

// Copies one column of the query's current row into its member. The query must be open and on a
// row, and the column is taken to exist: buscar tests the optional ones before it calls this.
void LerColuna(dbacesso::Query& q, const ColunaParafat& c, TParafat& p) {
    switch (c.tipo) {
    case Tipo::Texto:
    case Tipo::Blob: c.atribuir(p, dbacesso::LeTexto(q, c.nome)); break;
    case Tipo::Inteiro: c.atribuir(p, dbacesso::LeInteiro(q, c.nome)); break;
    case Tipo::Real: c.atribuir(p, dbacesso::LeReal(q, c.nome)); break;
    case Tipo::Data: c.atribuir(p, dbacesso::LeDataHora(q, c.nome)); break;
    }
}

// The counterpart of LerColuna: binds the member's present value to the parameter that carries the
// column's name. The tag and the alternative held by the variant must match, or std::get throws;
// inside gravar such an exception is reported like a failed update.
void Vincular(dbacesso::Query& q, const ColunaParafat& c, const TParafat& p) {
    const ValorParafat v = c.ler(p);
    switch (c.tipo) {
    case Tipo::Texto: dbacesso::Texto(q, c.nome, std::get<std::string>(v)); break;
    // Blob text is kept apart from Texto here, although both extract a std::string, because the
    // parameter is bound by a different call.
    case Tipo::Blob: dbacesso::Blob(q, c.nome, std::get<std::string>(v)); break;
    case Tipo::Inteiro: dbacesso::Inteiro(q, c.nome, std::get<int>(v)); break;
    case Tipo::Real: dbacesso::Real(q, c.nome, std::get<double>(v)); break;
    case Tipo::Data: dbacesso::Data(q, c.nome, std::get<TDateTime>(v)); break;
    }
}

} // namespace

// The record's values right after it was read (or last written), column by column.
struct TParafatLido {
    // One value per entry of kColunasParafat, in the same order. No column names are stored, so
    // position is the only link between a value and its column.
    std::vector<ValorParafat> valores;
};

namespace {

// Takes the value of every column, including optional ones the database lacks, so that the
// positions stay aligned with the table. The result is handed out as const: a snapshot is replaced
// as a whole and not edited.
std::shared_ptr<const TParafatLido> Fotografar(const TParafat& p) {
    auto lido = std::make_shared<TParafatLido>();
    lido->valores.reserve(kTotal);
    for (const ColunaParafat& c : kColunasParafat) lido->valores.push_back(c.ler(p));
    return lido;
}

} // namespace

// The connection must outlive this object, since each call builds its query on the stored
// reference.
TParafatDao::TParafatDao(plat::db::Connection& conexao) : conexao_(conexao) {}

// Fills the record column by column from the first row, then attaches the snapshot that later lets
// gravar tell the caller's changes from the loaded values.
std::unique_ptr<TParafat> TParafatDao::buscar() {
    dbacesso::Query q(conexao_);
    q.SetSQL("Select * From Parafat ");
    q.Open();
    // An empty table gives a null pointer and not a record of defaults, so callers have to test
    // the result.
    if (q.Eof()) return nullptr;
    auto parafat = std::make_unique<TParafat>();
    for (const ColunaParafat& c : kColunasParafat) {
        // "Select *" returns just the columns this database has. A missing optional column is
        // skipped and its member keeps the value it was constructed with; the other columns are
        // read without a test.
        if (c.opcional && !dbacesso::TemCampo(q, c.nome)) continue;
        LerColuna(q, c, *parafat);
    }
    q.Close();
    // Must come after the loop: a snapshot taken earlier would make the loaded values look like
    // changes, and the next gravar would write them all back. A skipped optional column is
    // recorded with its initial value, so it stays out of the UPDATE until a caller changes it.
    parafat->lido_ = Fotografar(*parafat);
    return parafat;
}

// Takes the record by non-const reference because a successful update replaces its snapshot.
bool TParafatDao::gravar(TParafat& parafat) {
    // Only what changed since the row was read goes out: the row is shared by every program of
    // the installation and a cached copy must not undo their changes.
    std::vector<const ColunaParafat*> alteradas;
    for (std::size_t i = 0; i < kTotal; ++i) {
        const ColunaParafat& c = kColunasParafat[i];
        // Without a snapshot the first test already decides, so valores is not touched and every
        // column is listed. Otherwise the current value is compared, not the fact that it was
        // assigned: Numerdp loaded as 3, set to 5 and set back to 3 is not written. Floating-point
        // values are compared exactly, without a tolerance.
        if (!parafat.lido_ || parafat.lido_->valores[i] != c.ler(parafat)) alteradas.push_back(&c);
    }
    // Covers building, binding and executing, and also the existence query, so an error in any of
    // them reaches the caller in the same form.
    try {
        dbacesso::Query q(conexao_);
        // An UPDATE with an empty SET list would not be valid SQL, so this case needs its own
        // path.
        if (alteradas.empty()) {
            // Nothing to write; the answer still says whether the table has its row.
            q.SetSQL("Select First 1 1 As Existe From Parafat ");
            q.Open();
            return !q.Eof();
        }
        // There is no WHERE clause: the statement relies on PARAFAT having a single row and would
        // change every row if there were more.
        std::string sql = "UPDATE Parafat SET";
        for (std::size_t i = 0; i < alteradas.size(); ++i) {
            // The separator goes before each item but the first. With Numernf and Numerdp changed,
            // the list reads "Parafat.Numernf = :Numernf," and, on the next line, "Parafat.Numerdp
            // = :Numerdp".
            sql += i == 0 ? "\r\n  " : ",\r\n  ";
            sql += std::string("Parafat.") + alteradas[i]->nome + " = :" + alteradas[i]->nome;
        }
        q.SetSQL(sql);
        // Runs over the same list that produced the SQL text, so each parameter named there
        // receives a value and none is bound that the text lacks.
        for (const ColunaParafat* c : alteradas) Vincular(q, *c, parafat);
        const int linhas = q.ExecSQL();
        // No row was there to update. The snapshot is left as it was, so the changes still count
        // as unsaved and a later call tries them again.
        if (linhas <= 0) return false;
    } catch (const std::exception& e) {
        // The exception's original type is lost here; callers get a plat::Exception with the
        // composed message. The snapshot has not been renewed, so a retry sends the same columns.
        throw plat::Exception(dbacesso::MensagemErroGravacao("atualizar", "TParafatDao", e));
    }
    // Renewed only after the update went through. It holds the record's values, not the table's:
    // if another program set Numerdp to 9 while this record has 3, both record and snapshot keep
    // 3, and later saves still leave the 9 alone.
    parafat.lido_ = Fotografar(parafat);
    return true;
}
