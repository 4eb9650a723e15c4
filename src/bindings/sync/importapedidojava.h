/*
 * Declares the data types and the abstract port of the integration service almost wholly through
 * macros. A WS_FIELDS_ list names a record's fields, WS_RECORD makes the type from it, and
 * WS_ALL_RECORDS repeats the types with their bases so that the source file can implement and
 * register them in one sweep. Operations come from a separate .def list, expanded here into pure
 * virtual methods and in the source file into SOAP calls and a descriptive table. A caller obtains
 * the port from GetImportaPedidoJavaWebserviceFacade with a client it owns. Code that finds
 * records by name has to run RegistraTiposImportaPedidoJava first.
 */
#pragma once
// Client binding of the web edition's integration service (port ImportaPedidoJavaWebserviceFacade):
// its records, each declared once with its fields in element order, and its 82 operations in
// slot order. The same declarations drive the SOAP client here and the stand-in service.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/soap/remotable.h"

namespace plat::soap {
// A forward declaration is enough because this header only takes the client by reference. Users of
// the port are thus spared the client's header, while whoever creates the client, and the source
// file that calls it, must include platform/soap/soapclient.h.
class SoapClient;
}

namespace ws = plat::soap;

// Says which side a dadoCarteiraDigital comes from, through its field origem; that record also has
// a separate id field for each of the two origins. The enumerators take the values 0 and 1 in the
// order written, and the EnumNames specialisation below lists their texts in that same order, so a
// new value has to be added at the same position in both places.
enum class origemCarteiraDigital { MIRVANO_WEB, CHECKOUT };
// Used by dadoCarteiraDigital, whose field is called tipoChavePix_ because a member with the
// type's own name would hide the type inside the record. That is also why the field list writes
// the type as ::tipoChavePix. The values run from CNPJ = 0 to ALEATORIA = 4. Being a scoped enum,
// it keeps short names such as CNPJ and CPF out of the global namespace, where this header is
// included.
enum class tipoChavePix { CNPJ, CPF, E_MAIL, TELEFONE, ALEATORIA };
// Type of statusInterno in dadoPixEmitido. That record also carries the flags pago and devolvido
// and the matching date fields as elements of their own; nothing in these declarations ties them
// to this status, so code that fills in a record has to set them consistently itself. The values
// run from PENDENTE = 0 to PAGAMENTO_OFFLINE = 3, and a value-initialised statusPix therefore
// equals PENDENTE.
enum class statusPix { PENDENTE, PAGO, DEVOLVIDO, PAGAMENTO_OFFLINE };

// Gives the SOAP layer the texts of an enum, which C++ cannot derive from the enumerators at run
// time. The specialisation has to appear before anything makes the compiler instantiate EnumNames
// for this type, which is why the three of them stand ahead of the records that have enum fields.
// An enum added for a new field needs its own specialisation here too.
template <> struct plat::soap::EnumNames<origemCarteiraDigital> {
    // The element type and the length are deduced from the list, here an array of two const char*.
    // The length therefore follows the list by itself, and the compiler does not notice when an
    // enumerator has no text. Position is what pairs the two: index 0 is the first enumerator and
    // index 1 is CHECKOUT.
    static constexpr std::array values{"MIRVANO_WEB", "CHECKOUT"};
};
template <> struct plat::soap::EnumNames<tipoChavePix> {
    // Five texts for five enumerators, in the same order: index 2 is E_MAIL and index 4 is
    // ALEATORIA. Sorting this list or the enum alone would pair values with the wrong texts
    // without any compile error. The texts are the enumerators' exact spelling, with the
    // underscore in E_MAIL and without accents.
    static constexpr std::array values{"CNPJ", "CPF", "E_MAIL", "TELEFONE", "ALEATORIA"};
};
template <> struct plat::soap::EnumNames<statusPix> {
    // Pairs with statusPix by position: index 1 is PAGO, index 2 is DEVOLVIDO. These are data for
    // the wire, not labels for display, so changing a text changes what is exchanged with the
    // service. A new status is best appended at the end of both lists, which leaves the existing
    // values and their texts as they are.
    static constexpr std::array values{"PENDENTE", "PAGO", "DEVOLVIDO", "PAGAMENTO_OFFLINE"};
};

// Records. Members ending in "_" travel without it (`return_` is `return`; the others would
// hide their own type's name). The third argument: the record's arrays travel inline.

#define WS_FIELDS_dadosClassificacaoFiscalJavaImportacaoECF(F) \
    F(ws::Decimal, aliquotaIPI) \
    F(ws::Int, codClasfisc) \
    F(ws::Str, codNatReceita) \
    F(ws::Str, codigoNbs) \
    F(ws::Str, codigoNcm) \
    F(ws::Str, descNatReceita) \
    F(ws::Long, idClassificacao) \
    F(ws::Decimal, valorIPI) \
    F(ws::DateTimeOpt, version)
// To add a record, define its WS_FIELDS_ list, follow it with WS_RECORD, and enter it in
// WS_ALL_RECORDS with the same base. A base must be declared ahead of the records derived from it,
// as dadosConvenioJavaImportacaoECF is ahead of dadosAdmCartaoJavaImportacaoECF, whose own list
// holds just the added fields. The last argument cannot be guessed from the name: most array
// wrappers pass true, but arrayDadosPixSistema, arrayDadosPixServico and
// arrayDadosCarteiraDigitalJavaImportacaoECF pass false, as do dadosPlanoFinancJavaImportacaoECF
// and dadosPedidoJavaImportacaoECF, which hold arrays among other fields.
WS_RECORD(dadosClassificacaoFiscalJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosCSTJavaSincronizacaoECF(F) \
    F(ws::Str, ativo) \
    F(ws::Str, cst) \
    F(ws::Long, idCST) \
    F(ws::Str, parteNaoTributadaICMS) \
    F(ws::Str, parteNaoTributadaIPI) \
    F(ws::Str, version)
WS_RECORD(dadosCSTJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosCESTJavaSincronizacaoECF(F) \
    F(ws::Str, codigo) \
    F(ws::Str, descricao) \
    F(ws::Long, idCEST) \
    F(ws::Str, version)
WS_RECORD(dadosCESTJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosReferenciaAntigaImportacaoEcf(F) \
    F(ws::Long, id) \
    F(ws::Str, referencia)
WS_RECORD(dadosReferenciaAntigaImportacaoEcf, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosReferenciaAntigaImportacaoEcf(F) \
    F(ws::Arr<dadosReferenciaAntigaImportacaoEcf>, referenciasAntigas)
WS_RECORD(arrayDadosReferenciaAntigaImportacaoEcf, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosProdutoServicoJavaSincronizacaoECF(F) \
    F(ws::Dbl, aliqICMS) \
    F(ws::Dbl, aliqICMSECF) \
    F(ws::Dbl, aliquotaCofins) \
    F(ws::Dbl, aliquotaPis) \
    F(ws::Str, ativo) \
    F(ws::Dbl, baseICMS) \
    F(ws::Str, bloqueado) \
    F(ws::Str, CSOSN) \
    F(ws::Str, codigo) \
    F(ws::Str, cst) \
    F(ws::Str, cstCofins) \
    F(ws::Str, cstPis) \
    F(ws::Str, descricao) \
    F(ws::Str, fracionado) \
    F(ws::Long, idClassificacaoFiscal) \
    F(ws::Long, idItem) \
    F(ws::Str, referencia) \
    F(ws::Str, referenciaFabricante) \
    F(ws::Rec<arrayDadosReferenciaAntigaImportacaoEcf>, referenciasAntigas) \
    F(ws::Str, situacaoTrib) \
    F(ws::Str, unCompra) \
    F(ws::Str, unVenda) \
    F(ws::Str, usaSTCofins) \
    F(ws::Str, usaSTPis) \
    F(ws::Str, version) \
    F(ws::Dbl, vlrUnit)
WS_RECORD(dadosProdutoServicoJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosRelacionamentoGradeProdutoImportacaoECF(F) \
    F(ws::Bool, ativo) \
    F(ws::Str, descricao) \
    F(ws::Str, descricaoCompleta) \
    F(ws::Dbl, estoqueMaximo) \
    F(ws::Dbl, estoqueMinimo) \
    F(ws::Long, idRelacionamentoGrade) \
    F(ws::Dbl, preco) \
    F(ws::Str, referencia) \
    F(ws::DateTimeOpt, version)
WS_RECORD(dadosRelacionamentoGradeProdutoImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosRelacionamentoGradeImportacaoECF(F) \
    F(ws::Arr<dadosRelacionamentoGradeProdutoImportacaoECF>, relacionamentoGrade)
WS_RECORD(arrayDadosRelacionamentoGradeImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosProdutoJavaSincronizacaoECF(F) \
    F(ws::Rec<arrayDadosRelacionamentoGradeImportacaoECF>, arrayDadosRelacionamentoGrade) \
    F(ws::Str, codigoCest) \
    F(ws::Str, controlaSerie) \
    F(ws::Long, idImpostoProduto) \
    F(ws::Bool, usaGrade)
WS_RECORD(dadosProdutoJavaSincronizacaoECF, dadosProdutoServicoJavaSincronizacaoECF, false)

#define WS_FIELDS_dadosServicoJavaSincronizacaoECF(F) \
    F(ws::Dbl, aliqISS) \
    F(ws::Str, codigoNbs)
WS_RECORD(dadosServicoJavaSincronizacaoECF, dadosProdutoServicoJavaSincronizacaoECF, false)

#define WS_FIELDS_dadosImpostoProdutoSincronizacaoECF(F) \
    F(ws::Dbl, aliqICMS) \
    F(ws::Dbl, aliqICMSECF) \
    F(ws::Dbl, aliquotaCofins) \
    F(ws::Dbl, aliquotaPis) \
    F(ws::Dbl, baseICMS) \
    F(ws::Str, CSOSN) \
    F(ws::Str, cst) \
    F(ws::Str, cstCofins) \
    F(ws::Str, cstPis) \
    F(ws::Str, descricao) \
    F(ws::Long, idImpostoProduto) \
    F(ws::Str, situacaoTrib) \
    F(ws::Str, usaSTCofins) \
    F(ws::Str, usaSTPis) \
    F(ws::Str, version) \
    F(ws::Str, codigoBeneficio)
WS_RECORD(dadosImpostoProdutoSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosProdutoImpostoSincronizacaoECF(F) \
    F(ws::Long, idImpostoProduto) \
    F(ws::Long, idProduto)
WS_RECORD(dadosProdutoImpostoSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosPromocaoJavaSincronizacaoECF(F) \
    F(ws::Bool, ativo) \
    F(ws::Str, codigoProduto) \
    F(ws::Str, dataVigenciaFim) \
    F(ws::Str, dataVigenciaIni) \
    F(ws::Str, descricao) \
    F(ws::Long, idFilial) \
    F(ws::Long, idProduto) \
    F(ws::Long, idTabelaPromocao) \
    F(ws::Dbl, precoPromocional) \
    F(ws::Bool, promocao) \
    F(ws::Str, unidade) \
    F(ws::Str, version)
WS_RECORD(dadosPromocaoJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosItemKitJavaSincronizacaoECF(F) \
    F(ws::Str, codGrade) \
    F(ws::Str, codProd) \
    F(ws::Str, codUnidade) \
    F(ws::Long, idItemKit) \
    F(ws::Int, qtde) \
    F(ws::Str, qtdeFixa)
WS_RECORD(dadosItemKitJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosItemKitJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosItemKitJavaSincronizacaoECF>, itensKit)
WS_RECORD(arrayDadosItemKitJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosKitJavaSincronizacaoECF(F) \
    F(ws::Dbl, acrescimoPercentual) \
    F(ws::Rec<::arrayDadosItemKitJavaSincronizacaoECF>, arrayDadosItemKitJavaSincronizacaoECF_) \
    F(ws::Str, ativo) \
    F(ws::Str, codItemPai) \
    F(ws::Str, codUnidade) \
    F(ws::Dbl, descontoPercentual) \
    F(ws::Str, fazParteItensKit) \
    F(ws::Long, idKit) \
    F(ws::Str, kitCombo) \
    F(ws::Int, qtde) \
    F(ws::Str, version)
WS_RECORD(dadosKitJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosTabelaIBPTImportacaoECF(F) \
    F(ws::Decimal, aliqEstadual) \
    F(ws::Decimal, aliqImp) \
    F(ws::Decimal, aliqMunicipal) \
    F(ws::Decimal, aliqNac) \
    F(ws::Str, chave) \
    F(ws::Str, codigo) \
    F(ws::Str, descricao) \
    F(ws::Int, ex) \
    F(ws::Str, fonte) \
    F(ws::Long, id) \
    F(ws::Int, tabela) \
    F(ws::Str, versao) \
    F(ws::DateTimeOpt, version) \
    F(ws::Str, vigenciaFim) \
    F(ws::Str, vigenciaInicio)
WS_RECORD(dadosTabelaIBPTImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosUltimaVersaoTabelaIBPTSincronizacaoECF(F) \
    F(ws::Str, chave) \
    F(ws::Str, versao)
WS_RECORD(dadosUltimaVersaoTabelaIBPTSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosClienteJavaImportacaoECF(F) \
    F(ws::Str, ativo) \
    F(ws::Str, bairro) \
    F(ws::Str, bairroEnt) \
    F(ws::Str, celular) \
    F(ws::Str, cep) \
    F(ws::Str, cepEnt) \
    F(ws::Str, cidade) \
    F(ws::Str, cidadeEnt) \
    F(ws::Str, cnpj) \
    F(ws::Int, codIBGE) \
    F(ws::Int, codIBGEEnt) \
    F(ws::Str, codigo) \
    F(ws::Str, complemento) \
    F(ws::Str, complementoEnt) \
    F(ws::Str, cpf) \
    F(ws::Str, email) \
    F(ws::Str, fone) \
    F(ws::Long, id) \
    F(ws::Str, ie) \
    F(ws::Str, im) \
    F(ws::Str, logradouro) \
    F(ws::Str, logradouroEnt) \
    F(ws::Str, nome) \
    F(ws::Str, nro) \
    F(ws::Str, nroEnt) \
    F(ws::Str, uf) \
    F(ws::Str, ufEnt) \
    F(ws::Str, version) \
    F(ws::Dbl, limiteCredito) \
    F(ws::Str, bloqueado)
WS_RECORD(dadosClienteJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosVendedorJavaSincronizacaoECF(F) \
    F(ws::Str, ativo) \
    F(ws::Str, codVend) \
    F(ws::Long, id) \
    F(ws::Str, nome) \
    F(ws::Str, version)
WS_RECORD(dadosVendedorJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosUsuarioJavaSincronizacaoECF(F) \
    F(ws::Str, aberturaGaveta) \
    F(ws::Int, acessoHistoriocoCliente) \
    F(ws::Str, bloqueado) \
    F(ws::Str, cancelaCupomAtual) \
    F(ws::Str, cancelaItem) \
    F(ws::Str, cancelaVenda) \
    F(ws::Str, codVend) \
    F(ws::Str, gerente) \
    F(ws::Long, idUsuarioJava) \
    F(ws::Str, liquidacaoDoc) \
    F(ws::Str, nome) \
    F(ws::Dbl, percentualMaxDesconto) \
    F(ws::Str, reducaoZ) \
    F(ws::Str, sangriaSuprimento) \
    F(ws::Str, senha) \
    F(ws::Str, usuario) \
    F(ws::Str, version)
WS_RECORD(dadosUsuarioJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosFilialJavaImportacaoECF(F) \
    F(ws::Str, ativa) \
    F(ws::Str, bairro) \
    F(ws::Str, cep) \
    F(ws::Str, cidade) \
    F(ws::Str, cnae) \
    F(ws::Str, codIBGE) \
    F(ws::Str, codigo) \
    F(ws::Str, codigoFilial) \
    F(ws::Str, complemento) \
    F(ws::Str, cpfCnpj) \
    F(ws::Str, email) \
    F(ws::Long, idFilialJava) \
    F(ws::Str, inscricaoEstadual) \
    F(ws::Str, inscricaoMunicipal) \
    F(ws::Str, logradouro) \
    F(ws::Str, nome) \
    F(ws::Str, nomeFantasia) \
    F(ws::Str, nro) \
    F(ws::Str, regimeTributario) \
    F(ws::Str, telefone) \
    F(ws::Str, uf)
WS_RECORD(dadosFilialJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosFiliaisJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosFilialJavaImportacaoECF>, filiais)
WS_RECORD(arrayDadosFiliaisJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosCreditoJavaSincronizacaoECF(F) \
    F(ws::Str, codCliente) \
    F(ws::Str, codFilial) \
    F(ws::Str, codigo) \
    F(ws::Str, dataCredito) \
    F(ws::Str, observacao) \
    F(ws::Str, usuario) \
    F(ws::Dbl, valorCredito) \
    F(ws::Dbl, valorUtilizado) \
    F(ws::Dbl, valorUtilizadoNoPedido)
WS_RECORD(dadosCreditoJavaSincronizacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadoCaixaAberto(F) \
    F(ws::Long, idFilial) \
    F(ws::Long, idUsuario)
WS_RECORD(dadoCaixaAberto, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosCondPagJavaImportacaoECF(F) \
    F(ws::Str, codCondPag) \
    F(ws::Str, desc1Parc) \
    F(ws::Str, descCondPag) \
    F(ws::Int, diaVencimento) \
    F(ws::Int, diasCarencia) \
    F(ws::Str, prazoCondPag) \
    F(ws::Int, qtdeParcelas) \
    F(ws::Dbl, valor) \
    F(ws::Str, version)
WS_RECORD(dadosCondPagJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosConvenioJavaImportacaoECF(F) \
    F(ws::Str, ativo) \
    F(ws::Str, cnpj) \
    F(ws::Str, codAutorizacao) \
    F(ws::Str, codPessoa) \
    F(ws::Str, conveniado) \
    F(ws::Int, diaVencimento) \
    F(ws::Str, idConvenioCartao) \
    F(ws::Str, matricula) \
    F(ws::Str, nome) \
    F(ws::Str, tipo) \
    F(ws::DateTimeOpt, version) \
    F(ws::Dbl, vlrConvenio)
WS_RECORD(dadosConvenioJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosCoefPlanoFinancJavaImportacaoECF(F) \
    F(ws::Dbl, coeficiente) \
    F(ws::Int, diasCoeficiente)
WS_RECORD(dadosCoefPlanoFinancJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosPlanoFinancJavaImportacaoECF(F) \
    F(ws::Str, ativo) \
    F(ws::Arr<dadosCoefPlanoFinancJavaImportacaoECF>, coeficientes) \
    F(ws::Rec<arrayDadosFiliaisJavaSincronizacaoECF>, dadosFiliais) \
    F(ws::Str, idPlano) \
    F(ws::Str, nome) \
    F(ws::Int, nroParc) \
    F(ws::Dbl, tac) \
    F(ws::Dbl, tacProm) \
    F(ws::Dbl, taxMes) \
    F(ws::Str, tipoDebitoCreditoCappta) \
    F(ws::Str, tipoPlano) \
    F(ws::Str, tipoCartao) \
    F(ws::Str, tipoBandeira) \
    F(ws::Int, diasVencimentoInicial)
WS_RECORD(dadosPlanoFinancJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosPlanoFinancJavaImportacaoECF(F) \
    F(ws::Arr<dadosPlanoFinancJavaImportacaoECF>, planos)
WS_RECORD(arrayDadosPlanoFinancJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosAdmCartaoJavaImportacaoECF(F) \
    F(ws::Str, bandeira) \
    F(ws::Rec<arrayDadosPlanoFinancJavaImportacaoECF>, planosFinanc)
WS_RECORD(dadosAdmCartaoJavaImportacaoECF, dadosConvenioJavaImportacaoECF, false)

#define WS_FIELDS_dadoPessoa(F) \
    F(ws::Str, codigo) \
    F(ws::Str, bairro) \
    F(ws::Str, celular) \
    F(ws::Str, cep) \
    F(ws::Str, cidade) \
    F(ws::Str, cnpj) \
    F(ws::Int, codIBGE) \
    F(ws::Str, complemento) \
    F(ws::Str, cpf) \
    F(ws::Str, email) \
    F(ws::Str, fone) \
    F(ws::Str, ie) \
    F(ws::Str, im) \
    F(ws::Str, logradouro) \
    F(ws::Str, nome) \
    F(ws::Str, nro) \
    F(ws::Str, pais) \
    F(ws::Str, uf)
WS_RECORD(dadoPessoa, plat::soap::TRemotable, false)

#define WS_FIELDS_dadoPixSistema(F) \
    F(ws::Bool, ativo) \
    F(ws::Long, codigoOficial) \
    F(ws::Long, id) \
    F(ws::Str, nome) \
    F(ws::DateTimeOpt, version)
WS_RECORD(dadoPixSistema, plat::soap::TRemotable, false)

#define WS_FIELDS_dadoPixServico(F) \
    F(ws::Bool, ativo) \
    F(ws::Long, codigoOficial) \
    F(ws::Long, id) \
    F(ws::Str, nome) \
    F(ws::Rec<dadoPixSistema>, sistema) \
    F(ws::DateTimeOpt, version)
WS_RECORD(dadoPixServico, plat::soap::TRemotable, false)

#define WS_FIELDS_dadoCarteiraDigital(F) \
    F(ws::Str, ativo) \
    F(ws::Str, codigoAgenciaBancaria) \
    F(ws::Str, codigoBanco) \
    F(ws::Str, codigoClienteJix) \
    F(ws::Long, idCarteiraDigitalCheckout) \
    F(ws::Long, idCarteiraDigitalMirvanoWeb) \
    F(ws::Long, idConfigCarteiraDigitalCheckout) \
    F(ws::Long, idFilial) \
    F(ws::Str, nome) \
    F(ws::Str, numeroContaBancaria) \
    F(origemCarteiraDigital, origem) \
    F(ws::Bool, penseBank) \
    F(ws::Rec<dadoPessoa>, pessoa) \
    F(ws::Rec<dadoPixServico>, servico) \
    F(ws::Rec<dadoPixSistema>, sistema) \
    F(ws::Decimal, taxaPercentual) \
    F(ws::Decimal, taxaValor) \
    F(::tipoChavePix, tipoChavePix_) \
    F(ws::Str, tokenPenseBank) \
    F(ws::Bool, usaTessaluna) \
    F(ws::DateTimeOpt, version)
WS_RECORD(dadoCarteiraDigital, plat::soap::TRemotable, false)

#define WS_FIELDS_logDav(F) \
    F(ws::Decimal, aliqIcmsIssqn) \
    F(ws::Str, codDav) \
    F(ws::Str, codProd) \
    F(ws::Str, cpf_cnpj) \
    F(ws::Str, dataAlteracao) \
    F(ws::Str, dataPedido) \
    F(ws::Str, descricao) \
    F(ws::Bool, existiaItensGravados) \
    F(ws::Str, horaAlteracao) \
    F(ws::Long, idLog) \
    F(ws::Str, indCancelamento) \
    F(ws::Str, nomeCliente) \
    F(ws::Int, numCasasDecimaisQuant) \
    F(ws::Int, numCasasDecimaisQuantAnterior) \
    F(ws::Int, numCasasDecimaisValor) \
    F(ws::Int, numCasasDecimaisValorAnterior) \
    F(ws::Int, numOrdem) \
    F(ws::Dbl, quantidade) \
    F(ws::Dbl, quantidadeAnterior) \
    F(ws::Str, subsTributaria) \
    F(ws::Str, tipoAlteracao) \
    F(ws::Str, tipoPessoa) \
    F(ws::Dbl, totalLiquido) \
    F(ws::Dbl, totalLiquidoAnterior) \
    F(ws::Dbl, totalLiquidoPedido) \
    F(ws::Str, unidade) \
    F(ws::Str, version) \
    F(ws::Dbl, vlrAcrescimo) \
    F(ws::Dbl, vlrAcrescimoAnterior) \
    F(ws::Decimal, vlrDesconto) \
    F(ws::Decimal, vlrDescontoAnterior) \
    F(ws::Dbl, vlrUnitario)
WS_RECORD(logDav, plat::soap::TRemotable, false)

#define WS_FIELDS_alteracaoManual(F) \
    F(ws::Bool, alterado) \
    F(ws::Bool, excluido) \
    F(ws::Bool, incluido)
WS_RECORD(alteracaoManual, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosCabecalhoJavaImportacaoECF(F) \
    F(ws::Str, codDav) \
    F(ws::Str, codVendedor) \
    F(ws::Str, codVendedor2) \
    F(ws::Int, cooEcf) \
    F(ws::Str, data) \
    F(ws::Str, filial) \
    F(ws::Str, idVendJava) \
    F(ws::Str, idVendJava2) \
    F(ws::Str, nomeVendedor) \
    F(ws::Str, nomeVendedor2) \
    F(ws::Str, observacao) \
    F(ws::Int, quantProdutos) \
    F(ws::Int, quantServicos) \
    F(ws::Dbl, vlrAcre) \
    F(ws::Dbl, vlrCartao) \
    F(ws::Dbl, vlrCarteiraDigital) \
    F(ws::Dbl, vlrCheque) \
    F(ws::Dbl, vlrChequePre) \
    F(ws::Dbl, vlrConvenio) \
    F(ws::Dbl, vlrCredito) \
    F(ws::Dbl, vlrDeposito) \
    F(ws::Dbl, vlrDesc) \
    F(ws::Dbl, vlrDescontoTroca) \
    F(ws::Dbl, vlrDinheiro) \
    F(ws::Dbl, vlrFinanc) \
    F(ws::Dbl, vlrReceber) \
    F(ws::Dbl, vlrTotal) \
    F(ws::Dbl, vlrTroco)
WS_RECORD(dadosCabecalhoJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosSerieJavaImportacaoECF(F) \
    F(ws::StrArr, serie)
WS_RECORD(arrayDadosSerieJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosItemJavaImportacaoECF(F) \
    F(ws::Dbl, aliqDireitoCreditoICMS) \
    F(ws::Dbl, aliqICMS) \
    F(ws::Dbl, aliqICMSECF) \
    F(ws::Dbl, aliqISS) \
    F(ws::Dbl, aliquotaCOFINS) \
    F(ws::Dbl, aliquotaIPI) \
    F(ws::Dbl, aliquotaPIS) \
    F(ws::Dbl, aliquotaST) \
    F(ws::Dbl, aliquotaSTForaNF) \
    F(ws::Rec<::alteracaoManual>, alteracaoManual_) \
    F(ws::Dbl, baseICMS) \
    F(ws::Dbl, baseISS) \
    F(ws::Dbl, basePercCOFINS) \
    F(ws::Dbl, basePercIPI) \
    F(ws::Dbl, basePercISS) \
    F(ws::Dbl, basePercPIS) \
    F(ws::Dbl, basePercST) \
    F(ws::Dbl, basePercSTForaNF) \
    F(ws::Dbl, baseValorICMS) \
    F(ws::Bool, cancelado) \
    F(ws::Str, cfop) \
    F(ws::Str, cnae) \
    F(ws::Str, codNBS) \
    F(ws::Str, codNCM) \
    F(ws::Str, codProd) \
    F(ws::Str, csosn) \
    F(ws::Str, cst) \
    F(ws::Str, cstCOFINS) \
    F(ws::Str, cstIPI) \
    F(ws::Str, cstPIS) \
    F(ws::Str, cstParteNaoTributadaICMS) \
    F(ws::Str, ctiss) \
    F(ws::Str, descProd) \
    F(ws::Rec<arrayDadosSerieJavaImportacaoECF>, numSerie) \
    F(ws::Dbl, qtde) \
    F(ws::Str, referencia) \
    F(ws::Rec<dadosRelacionamentoGradeProdutoImportacaoECF>, relacionamentoGrade) \
    F(ws::Str, situacaoTrib) \
    F(ws::Str, tipoProd) \
    F(ws::Dbl, totalItemNFCe) \
    F(ws::Dbl, totalItemRateado) \
    F(ws::Dbl, totalRateadoNFCe) \
    F(ws::Str, unCompra) \
    F(ws::Str, unVenda) \
    F(ws::Dbl, valorAproxTributoEstadual) \
    F(ws::Dbl, valorAproxTributoFederal) \
    F(ws::Dbl, valorAproxTributoMunicipal) \
    F(ws::Dbl, valorBaseCOFINS) \
    F(ws::Dbl, valorBaseIPI) \
    F(ws::Dbl, valorBasePIS) \
    F(ws::Dbl, valorBaseST) \
    F(ws::Dbl, valorBaseSTForaNF) \
    F(ws::Dbl, valorCOFINS) \
    F(ws::Dbl, valorCreditoICMS) \
    F(ws::Dbl, valorICMS) \
    F(ws::Dbl, valorIPI) \
    F(ws::Dbl, valorISS) \
    F(ws::Dbl, valorIsentoICMS) \
    F(ws::Dbl, valorOutrasICMS) \
    F(ws::Dbl, valorPIS) \
    F(ws::Dbl, valorST) \
    F(ws::Dbl, valorSTForaNF) \
    F(ws::Dbl, vlrAcre) \
    F(ws::Dbl, vlrDesc) \
    F(ws::Dbl, vlrTotalImpressora) \
    F(ws::Dbl, vlrUnit)
WS_RECORD(dadosItemJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosCartaoJavaImportacaoECF(F) \
    F(ws::Str, codAutorizacao) \
    F(ws::Str, docGerado) \
    F(ws::Str, idCartao) \
    F(ws::Str, idPlano) \
    F(ws::Dbl, valor)
WS_RECORD(dadosCartaoJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosCartaoJavaImportacaoECF(F) \
    F(ws::Arr<dadosCartaoJavaImportacaoECF>, cartoes)
WS_RECORD(arrayDadosCartaoJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosChequesJavaImportacaoECF(F) \
    F(ws::Str, codAgencia) \
    F(ws::Str, codBanco) \
    F(ws::Str, codCliente) \
    F(ws::Str, cpfCnpj) \
    F(ws::Str, dataEmissao) \
    F(ws::Str, dataEntrada) \
    F(ws::Str, historico) \
    F(ws::Str, nomeAgencia) \
    F(ws::Str, nomeBanco) \
    F(ws::Str, nomeCliente) \
    F(ws::Str, numCheque) \
    F(ws::Str, numConta) \
    F(ws::Str, sacado) \
    F(ws::Str, telefone) \
    F(ws::Dbl, valor)
WS_RECORD(dadosChequesJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosChequesJavaImportacaoECF(F) \
    F(ws::Arr<dadosChequesJavaImportacaoECF>, cheques)
WS_RECORD(arrayDadosChequesJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosCreditoJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosCreditoJavaSincronizacaoECF>, creditos)
WS_RECORD(arrayDadosCreditoJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosParcelaAvulsaJavaImportacaoECF(F) \
    F(ws::Str, dataVenc) \
    F(ws::Dbl, valor)
WS_RECORD(dadosParcelaAvulsaJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosParcelasAvulsasJavaImportacaoECF(F) \
    F(ws::Arr<dadosParcelaAvulsaJavaImportacaoECF>, dadosParcelas)
WS_RECORD(arrayDadosParcelasAvulsasJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadosFinanceiraJavaImportacaoECF(F) \
    F(ws::Str, idConvenioCartao) \
    F(ws::Str, idPlano) \
    F(ws::Dbl, valor)
WS_RECORD(dadosFinanceiraJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosFinanceiraJavaImportacaoECF(F) \
    F(ws::Arr<dadosFinanceiraJavaImportacaoECF>, financeiras)
WS_RECORD(arrayDadosFinanceiraJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_dadoPixEmitido(F) \
    F(ws::Str, alias) \
    F(ws::Str, codCliente) \
    F(ws::DateTimeOpt, dataHoraCriacao) \
    F(ws::DateTimeOpt, dataHoraDevolucao) \
    F(ws::DateTimeOpt, dataHoraEnvio) \
    F(ws::DateTimeOpt, dataHoraExpiracao) \
    F(ws::DateTimeOpt, dataHoraPagamento) \
    F(ws::Dbl, descontoPercentual) \
    F(ws::Bool, devolvido) \
    F(ws::Long, id) \
    F(ws::Long, idCarteiraDigital) \
    F(ws::Dbl, jurosPercentual) \
    F(ws::Str, loginUsuario) \
    F(ws::Dbl, multaPercentual) \
    F(ws::Str, nomeCarteiraDigital) \
    F(ws::Str, numeroDocumento) \
    F(ws::Bool, pago) \
    F(ws::Long, pixIdApi) \
    F(ws::Str, qrcode) \
    F(ws::Long, servicoPixIdApi) \
    F(statusPix, statusInterno) \
    F(ws::Str, tipoDocumento) \
    F(ws::Str, tipoPix) \
    F(ws::Dbl, valor) \
    F(ws::Dbl, valorPago) \
    F(ws::DateTimeOpt, version)
WS_RECORD(dadoPixEmitido, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosCarteiraDigitalJavaImportacaoECF(F) \
    F(ws::Long, id) \
    F(ws::Long, idCarteiraDigital) \
    F(ws::Str, nomeCarteiraDigital) \
    F(ws::Rec<dadoPixEmitido>, pixEmitido) \
    F(ws::Dbl, valor) \
    F(ws::DateTimeOpt, version)
WS_RECORD(dadosCarteiraDigitalJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosCarteiraDigitalJavaImportacaoECF(F) \
    F(ws::Arr<dadosCarteiraDigitalJavaImportacaoECF>, dados)
WS_RECORD(arrayDadosCarteiraDigitalJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_dadosPedidoJavaImportacaoECF(F) \
    F(ws::Rec<arrayDadosCartaoJavaImportacaoECF>, admCartao) \
    F(ws::Rec<::alteracaoManual>, alteracaoManual_) \
    F(ws::Rec<arrayDadosRelacionamentoGradeImportacaoECF>, arrayDadosRelacionamentoGrade) \
    F(ws::Rec<dadosCabecalhoJavaImportacaoECF>, cabecalho) \
    F(ws::Rec<arrayDadosCarteiraDigitalJavaImportacaoECF>, carteirasDigitais) \
    F(ws::Rec<arrayDadosChequesJavaImportacaoECF>, cheques) \
    F(ws::Rec<dadosClienteJavaImportacaoECF>, cliente) \
    F(ws::Rec<dadosCondPagJavaImportacaoECF>, condicaoPagamento) \
    F(ws::Rec<dadosConvenioJavaImportacaoECF>, convenio) \
    F(ws::Rec<arrayDadosCreditoJavaSincronizacaoECF>, creditosUtilizadosNoPedido) \
    F(ws::Rec<dadosFinanceiraJavaImportacaoECF>, financeira) \
    F(ws::Arr<logDav>, logAlteracoes) \
    F(ws::Rec<arrayDadosParcelasAvulsasJavaImportacaoECF>, parcelasAvulsas) \
    F(ws::Rec<dadosPlanoFinancJavaImportacaoECF>, planoFinanceiro) \
    F(ws::Arr<dadosItemJavaImportacaoECF>, produtos) \
    F(ws::Rec<dadosRelacionamentoGradeProdutoImportacaoECF>, relacionamentoGrade)
WS_RECORD(dadosPedidoJavaImportacaoECF, plat::soap::TRemotable, false)

#define WS_FIELDS_listaMensagens(F) \
    F(ws::Str, alertas) \
    F(ws::Str, erros)
WS_RECORD(listaMensagens, plat::soap::TRemotable, false)

#define WS_FIELDS_ValidationException(F) \
    F(ws::Rec<listaMensagens>, mensagens)
WS_RECORD(ValidationException, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosCaixaAberto(F) \
    F(ws::Arr<dadoCaixaAberto>, caixasAbertos)
WS_RECORD(arrayDadosCaixaAberto, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosPedidoJavaImportacaoECF(F) \
    F(ws::Arr<dadosPedidoJavaImportacaoECF>, dados)
WS_RECORD(arrayDadosPedidoJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosProdutoImpostoSincronizacaoECF(F) \
    F(ws::Arr<dadosProdutoImpostoSincronizacaoECF>, produtosImpostos)
WS_RECORD(arrayDadosProdutoImpostoSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosAdmCartaoJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosAdmCartaoJavaImportacaoECF>, dadosAdmCartao)
WS_RECORD(arrayDadosAdmCartaoJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosAdmFinanceiraJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosAdmCartaoJavaImportacaoECF>, dadosAdmCartao)
WS_RECORD(arrayDadosAdmFinanceiraJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosCESTJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosCESTJavaSincronizacaoECF>, listaDeCEST)
WS_RECORD(arrayDadosCESTJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosCSTJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosCSTJavaSincronizacaoECF>, listaDeCST)
WS_RECORD(arrayDadosCSTJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosClassificacaoFiscalJavaImportacaoECF(F) \
    F(ws::Arr<dadosClassificacaoFiscalJavaImportacaoECF>, listaClassificacoesFiscais)
WS_RECORD(arrayDadosClassificacaoFiscalJavaImportacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosClienteJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosClienteJavaImportacaoECF>, clientes)
WS_RECORD(arrayDadosClienteJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosCondPagJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosCondPagJavaImportacaoECF>, dadosCondPag)
WS_RECORD(arrayDadosCondPagJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosConvenioJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosConvenioJavaImportacaoECF>, dadosConv)
WS_RECORD(arrayDadosConvenioJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosImpostoProdutoSincronizacaoECF(F) \
    F(ws::Arr<dadosImpostoProdutoSincronizacaoECF>, impostos)
WS_RECORD(arrayDadosImpostoProdutoSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosKitJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosKitJavaSincronizacaoECF>, kits)
WS_RECORD(arrayDadosKitJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosProdutoJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosProdutoJavaSincronizacaoECF>, produtos)
WS_RECORD(arrayDadosProdutoJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosServicoJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosServicoJavaSincronizacaoECF>, servicos)
WS_RECORD(arrayDadosServicoJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosTabelaIBPT(F) \
    F(ws::Arr<dadosTabelaIBPTImportacaoECF>, tabelaIBPT)
WS_RECORD(arrayDadosTabelaIBPT, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosUsuariosJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosUsuarioJavaSincronizacaoECF>, usuarios)
WS_RECORD(arrayDadosUsuariosJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosVendedorJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosVendedorJavaSincronizacaoECF>, dadosVend)
WS_RECORD(arrayDadosVendedorJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosPromocaoJavaSincronizacaoECF(F) \
    F(ws::Arr<dadosPromocaoJavaSincronizacaoECF>, listaDePromocao)
WS_RECORD(arrayDadosPromocaoJavaSincronizacaoECF, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosCarteiraDigital(F) \
    F(ws::Arr<dadoCarteiraDigital>, dados)
WS_RECORD(arrayDadosCarteiraDigital, plat::soap::TRemotable, true)

#define WS_FIELDS_arrayDadosPixSistema(F) \
    F(ws::Arr<dadoPixSistema>, dados)
WS_RECORD(arrayDadosPixSistema, plat::soap::TRemotable, false)

#define WS_FIELDS_arrayDadosPixServico(F) \
    F(ws::Arr<dadoPixServico>, dados)
WS_RECORD(arrayDadosPixServico, plat::soap::TRemotable, false)

#define WS_FIELDS_atualizaParametroIntegracaoECFResponse(F)
WS_RECORD(atualizaParametroIntegracaoECFResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_marcaComoSincronizadoResponse(F)
WS_RECORD(marcaComoSincronizadoResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaCFeGeradaResponse(F)
WS_RECORD(retornaCFeGeradaResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaClientesECFResponse(F)
WS_RECORD(retornaClientesECFResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaCuponsGeradosResponse(F)
WS_RECORD(retornaCuponsGeradosResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaDadosSintegraResponse(F)
WS_RECORD(retornaDadosSintegraResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaDevolucoesGeradasResponse(F)
WS_RECORD(retornaDevolucoesGeradasResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaDevolucoesNFCeGeradasResponse(F)
WS_RECORD(retornaDevolucoesNFCeGeradasResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaNFCeGeradaResponse(F)
WS_RECORD(retornaNFCeGeradaResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaReducoesZResponse(F)
WS_RECORD(retornaReducoesZResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_sinalizaPedidoJavaComoImportadoResponse(F)
WS_RECORD(sinalizaPedidoJavaComoImportadoResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_sinalizaTodasVendasComoSincronizadasECFResponse(F)
WS_RECORD(sinalizaTodasVendasComoSincronizadasECFResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_sinalizaVendasNaoSincronizadasECFResponse(F)
WS_RECORD(sinalizaVendasNaoSincronizadasECFResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_testaConexaoServidorResponse(F)
WS_RECORD(testaConexaoServidorResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_existeDadosTabelaIbptParaSincronizarResponse(F) \
    F(ws::Bool, return_)
WS_RECORD(existeDadosTabelaIbptParaSincronizarResponse, plat::soap::TRemotable, false)

#define WS_FIELDS_retornaMaxVersionTabelaIBPTResponse(F) \
    F(ws::Str, return_)
WS_RECORD(retornaMaxVersionTabelaIBPTResponse, plat::soap::TRemotable, false)

// The change log of DAV answers as a plain array: repeated `return` elements.
using arrayLogDav = std::vector<std::unique_ptr<logDav>>;

// Every record type with its base, for the registry.
#define WS_ALL_RECORDS(X) \
    X(dadosClassificacaoFiscalJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosCSTJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosCESTJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosReferenciaAntigaImportacaoEcf, plat::soap::TRemotable) \
    X(arrayDadosReferenciaAntigaImportacaoEcf, plat::soap::TRemotable) \
    X(dadosProdutoServicoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosRelacionamentoGradeProdutoImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosRelacionamentoGradeImportacaoECF, plat::soap::TRemotable) \
    X(dadosProdutoJavaSincronizacaoECF, dadosProdutoServicoJavaSincronizacaoECF) \
    X(dadosServicoJavaSincronizacaoECF, dadosProdutoServicoJavaSincronizacaoECF) \
    X(dadosImpostoProdutoSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosProdutoImpostoSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosPromocaoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosItemKitJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosItemKitJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosKitJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosTabelaIBPTImportacaoECF, plat::soap::TRemotable) \
    X(dadosUltimaVersaoTabelaIBPTSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosClienteJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosVendedorJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosUsuarioJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosFilialJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosFiliaisJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosCreditoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadoCaixaAberto, plat::soap::TRemotable) \
    X(dadosCondPagJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosConvenioJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosCoefPlanoFinancJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosPlanoFinancJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosPlanoFinancJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosAdmCartaoJavaImportacaoECF, dadosConvenioJavaImportacaoECF) \
    X(dadoPessoa, plat::soap::TRemotable) \
    X(dadoPixSistema, plat::soap::TRemotable) \
    X(dadoPixServico, plat::soap::TRemotable) \
    X(dadoCarteiraDigital, plat::soap::TRemotable) \
    X(logDav, plat::soap::TRemotable) \
    X(alteracaoManual, plat::soap::TRemotable) \
    X(dadosCabecalhoJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosSerieJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosItemJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosCartaoJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosCartaoJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosChequesJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosChequesJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosCreditoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(dadosParcelaAvulsaJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosParcelasAvulsasJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosFinanceiraJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosFinanceiraJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadoPixEmitido, plat::soap::TRemotable) \
    X(dadosCarteiraDigitalJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosCarteiraDigitalJavaImportacaoECF, plat::soap::TRemotable) \
    X(dadosPedidoJavaImportacaoECF, plat::soap::TRemotable) \
    X(listaMensagens, plat::soap::TRemotable) \
    X(ValidationException, plat::soap::TRemotable) \
    X(arrayDadosCaixaAberto, plat::soap::TRemotable) \
    X(arrayDadosPedidoJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosProdutoImpostoSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosAdmCartaoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosAdmFinanceiraJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosCESTJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosCSTJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosClassificacaoFiscalJavaImportacaoECF, plat::soap::TRemotable) \
    X(arrayDadosClienteJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosCondPagJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosConvenioJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosImpostoProdutoSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosKitJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosProdutoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosServicoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosTabelaIBPT, plat::soap::TRemotable) \
    X(arrayDadosUsuariosJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosVendedorJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosPromocaoJavaSincronizacaoECF, plat::soap::TRemotable) \
    X(arrayDadosCarteiraDigital, plat::soap::TRemotable) \
    X(arrayDadosPixSistema, plat::soap::TRemotable) \
    X(arrayDadosPixServico, plat::soap::TRemotable) \
    X(atualizaParametroIntegracaoECFResponse, plat::soap::TRemotable) \
    X(marcaComoSincronizadoResponse, plat::soap::TRemotable) \
    X(retornaCFeGeradaResponse, plat::soap::TRemotable) \
    X(retornaClientesECFResponse, plat::soap::TRemotable) \
    X(retornaCuponsGeradosResponse, plat::soap::TRemotable) \
    X(retornaDadosSintegraResponse, plat::soap::TRemotable) \
    X(retornaDevolucoesGeradasResponse, plat::soap::TRemotable) \
    X(retornaDevolucoesNFCeGeradasResponse, plat::soap::TRemotable) \
    X(retornaNFCeGeradaResponse, plat::soap::TRemotable) \
    X(retornaReducoesZResponse, plat::soap::TRemotable) \
    X(sinalizaPedidoJavaComoImportadoResponse, plat::soap::TRemotable) \
    X(sinalizaTodasVendasComoSincronizadasECFResponse, plat::soap::TRemotable) \
    X(sinalizaVendasNaoSincronizadasECFResponse, plat::soap::TRemotable) \
    X(testaConexaoServidorResponse, plat::soap::TRemotable) \
    X(existeDadosTabelaIbptParaSincronizarResponse, plat::soap::TRemotable) \
    X(retornaMaxVersionTabelaIBPTResponse, plat::soap::TRemotable)

// Registers every record type above under its name (idempotent); the stand-in finds them by name.
void RegistraTiposImportaPedidoJava();

// The port. Every record returned belongs to the caller; an operation whose answer lacks
// `return` answers no record (nullptr), 0, false or an empty text. A fault raises
// plat::soap::ESOAPFault with the fault text; transport failures raise ETransportError.
class ImportaPedidoJavaWebserviceFacade {
public:
    // Short type names in which the operation list can be written. They are members, so they do
    // not spill into the global namespace of every includer, and the implementing class inherits
    // them. Rec here is a plain unique_ptr and is a different name from ws::Rec, which the field
    // lists use. The choice of alias also decides the described wire type: Int is 32 bits wide and
    // appears in the operation table as xsd:int, Long is 64 bits wide and appears as xsd:long. The
    // source file repeats these aliases, so a change has to be made in both.
    template <class R> using Rec = std::unique_ptr<R>;
    using Str = std::string;
    using Int = std::int32_t;
    using Long = std::int64_t;
    using Dbl = double;
    using Bool = bool;

    // The factory hands out the implementation as a unique_ptr to this interface, so it is
    // destroyed through the base type. Without a virtual destructor that delete would be undefined
    // behaviour. Destroying the port leaves the SOAP client alone, since the implementation holds
    // just a reference to it.
    virtual ~ImportaPedidoJavaWebserviceFacade() = default;

// An entry without parameters. The .def has no meaning by itself: whoever includes it first
// defines WS_OP0 to WS_OP4 to say what an entry becomes, and undefines them afterwards so that the
// next place can give them another meaning. Here an entry becomes a pure virtual method, so a
// class that implements the port must override each operation before it can be instantiated. R may
// be void, for operations whose answer carries nothing to decode.
#define WS_OP0(R, name) virtual R name() = 0;
// Arguments are taken by const reference whatever their type, so one macro serves texts, numbers
// and dates alike. An entry WS_OP1(Bool, x, Long, id) becomes virtual Bool x(const Long& id) = 0.
// The parameter name looks optional in a declaration, but the source file turns the same token
// into the name of the XML element, so it has to be spelled as the service expects it.
#define WS_OP1(R, name, T1, p1) virtual R name(const T1& p1) = 0;
// Each parameter is given as a type followed by its name. The order of the pairs is the order of
// the C++ arguments, of the nodes passed to the SOAP client and of the entries in the operation
// table. Swapping two parameters of the same type in the .def would still compile at the callers,
// which would then send each value under the other's name.
#define WS_OP2(R, name, T1, p1, T2, p2) virtual R name(const T1& p1, const T2& p2) = 0;
// The preprocessor splits arguments at commas outside parentheses and knows nothing of angle
// brackets. A type such as Rec<T> passes as one argument, but a type with a comma in its template
// arguments would be taken as two and upset the count, so it needs an alias first, as arrayLogDav
// is an alias for its vector.
#define WS_OP3(R, name, T1, p1, T2, p2, T3, p3) virtual R name(const T1& p1, const T2& p2, const T3& p3) = 0;
// The widest form. An operation with five parameters needs a WS_OP5 in three places: here for the
// declaration, and twice in the source file, for the override and for the operation table. Leaving
// one out is caught by the compiler once an entry uses it, because the unexpanded name is not
// valid there. The order of entries also fixes the order of the virtual methods, so code built
// against this header has to be rebuilt when the list changes.
#define WS_OP4(R, name, T1, p1, T2, p2, T3, p3, T4, p4) \
    virtual R name(const T1& p1, const T2& p2, const T3& p3, const T4& p4) = 0;
#include "bindings/sync/importapedidojava_ops.def"
#undef WS_OP0
#undef WS_OP1
#undef WS_OP2
#undef WS_OP3
#undef WS_OP4
};

// The port over a SOAP client (which the caller keeps alive and configures).
std::unique_ptr<ImportaPedidoJavaWebserviceFacade> GetImportaPedidoJavaWebserviceFacade(plat::soap::SoapClient& client);

// What the operation table says, for building a WSDL and for dispatching in the stand-in.
struct ImportaPedidoJavaOperacao {
    // The method's own name, made from the same token that the client passes to its SOAP call, so
    // a request from the port can be matched against this field directly. The comparison has to
    // respect upper and lower case, as the text is the exact C++ identifier.
    std::string name;
    // Kept in declaration order, and empty for an operation without parameters. A vector of pairs
    // keeps that order, which a map sorted by name would lose. A method taking a Long called id
    // and a Str called nome would be listed as id with xsd:long, then nome with xsd:string.
    std::vector<std::pair<std::string, std::string>> parameters;  // wire name, xsd type
    // Empty stands for a void operation. Names of simple types carry the xsd: prefix, while record
    // names and arrayLogDav carry none, so the prefix tells the two groups apart. A record whose
    // name ends in Response is the answer element itself when the client decodes it; other records
    // are read from the return element inside it. Code that builds answers from this table has to
    // keep to the same distinction.
    std::string resultType;   // record type name, xsd type ("xsd:long"...), "arrayLogDav" or empty
    // True for results declared as a unique_ptr to a record, in which case resultType is the name
    // of that record's type. It stays false for arrayLogDav, although that name has no xsd: prefix
    // either: the log is a vector whose items are logDav records, and no record called arrayLogDav
    // is declared or registered. Test this flag before looking resultType up among the registered
    // types.
    bool resultIsRecord = false;
};
// Returns a reference to one shared, constant table that stays valid until the program ends, so
// callers may keep pointers to its entries. It is filled on the first call, and the language
// guarantees that concurrent first calls build it once. Reading it does not register the record
// types: a caller that goes on to create records from the names in it must also have called
// RegistraTiposImportaPedidoJava. The entries follow the order of the .def, and finding one by
// name means searching through them.
const std::vector<ImportaPedidoJavaOperacao>& OperacoesImportaPedidoJava();

// The id list sent to the service: "<ids>", then CR "<id>n</id>" per id, then CR "</ids>".
std::string MontaListaIds(const std::vector<std::int64_t>& ids);
