/*
 * Declares what a caller needs to talk to the service: ten record types, nine lists of them, two
 * descriptive tables and the abstract port. A record is made in two steps: a WS_FIELDS_ macro
 * lists its properties as pairs of type and name, and a WS_RECORD line further down makes the
 * class. A caller builds the settings from a WSDL location, creates a SOAP client with them, gets
 * a port over that client and calls its methods. The port keeps no answers between calls, so each
 * call goes to the service anew.
 */
#pragma once
// The registration-import service of the web edition (IWSImportaCadastroPAF): its port and the
// records of its answers. Only BuscaEstoque is called; the other operations and the records are
// declared so that the service's description is complete.
//
// The records live in a namespace of their own: TColProduto, TColCliente, TColCadoper and
// TColPedidoi also name the point-of-sale lists, which are other types.
#include <memory>
#include <string>
#include <vector>

#include "platform/soap/remotable.h"
#include "platform/soap/soapclient.h"

// One line per property, in the order of the elements of the record's XML.
#define WS_FIELDS_TRegistroProduto(F) \
    F(plat::soap::Str, Codprod) \
    F(plat::soap::Str, Ativo) \
    F(plat::soap::Str, Referencia) \
    F(plat::soap::Str, Reffabricante) \
    F(plat::soap::Str, Descricao) \
    F(plat::soap::Str, Descricao2) \
    F(plat::soap::Str, Descricao3) \
    F(plat::soap::Str, Codgrupo) \
    F(plat::soap::Str, Codsubgrupo) \
    F(plat::soap::Str, Tipoprod) \
    F(plat::soap::Dbl, Estminimo) \
    F(plat::soap::Int, Diasestminimo) \
    F(plat::soap::Dbl, Estmaximo) \
    F(plat::soap::Int, Diasestmaximo) \
    F(plat::soap::Str, Codclasfis) \
    F(plat::soap::Dbl, Aliqipi) \
    F(plat::soap::Dbl, Aliqiss) \
    F(plat::soap::Dbl, Aliqicmsreg00) \
    F(plat::soap::Dbl, Baseicmsreg00) \
    F(plat::soap::Str, Codtribut00) \
    F(plat::soap::Str, Mensagem00) \
    F(plat::soap::Dbl, Aliqicmsreg01) \
    F(plat::soap::Dbl, Baseicmsreg01) \
    F(plat::soap::Str, Codtribut01) \
    F(plat::soap::Str, Mensagem01) \
    F(plat::soap::Dbl, Aliqicmsreg02) \
    F(plat::soap::Dbl, Baseicmsreg02) \
    F(plat::soap::Str, Codtribut02) \
    F(plat::soap::Str, Mensagem02) \
    F(plat::soap::Dbl, Aliqicmsreg03) \
    F(plat::soap::Dbl, Baseicmsreg03) \
    F(plat::soap::Str, Codtribut03) \
    F(plat::soap::Str, Mensagem03) \
    F(plat::soap::Str, Substrib) \
    F(plat::soap::Dbl, Lucrosubstrib) \
    F(plat::soap::Dbl, Comissao) \
    F(plat::soap::Str, Embalagem) \
    F(plat::soap::Str, Codlocal) \
    F(plat::soap::Str, Codfabric) \
    F(plat::soap::Dbl, Peso) \
    F(plat::soap::Str, Unidadeent) \
    F(plat::soap::Str, Unidadesaida) \
    F(plat::soap::Dbl, Fatorconversao) \
    F(plat::soap::Str, Multdivide) \
    F(plat::soap::Dbl, Pr_ult_ent1) \
    F(plat::soap::Str, Data_ult_ent1) \
    F(plat::soap::Dbl, Quant_ult_ent1) \
    F(plat::soap::Str, Fornec_ult_ent1) \
    F(plat::soap::Dbl, Pr_ult_ent2) \
    F(plat::soap::Str, Data_ult_ent2) \
    F(plat::soap::Dbl, Quant_ult_ent2) \
    F(plat::soap::Str, Fornec_ult_ent2) \
    F(plat::soap::Dbl, Pr_ult_ent3) \
    F(plat::soap::Str, Data_ult_ent3) \
    F(plat::soap::Dbl, Quant_ult_ent3) \
    F(plat::soap::Str, Fornec_ult_ent3) \
    F(plat::soap::Dbl, Dvv) \
    F(plat::soap::Dbl, Lucro) \
    F(plat::soap::Dbl, Sugestao) \
    F(plat::soap::Dbl, Preco) \
    F(plat::soap::Str, Prodbloqueado) \
    F(plat::soap::Str, Campolivre1) \
    F(plat::soap::Str, Campolivre2) \
    F(plat::soap::Str, Campolivre3) \
    F(plat::soap::Str, Campolivre4) \
    F(plat::soap::Str, Principalfornec) \
    F(plat::soap::Str, Nota_ult_ent1) \
    F(plat::soap::Str, Nota_ult_ent2) \
    F(plat::soap::Str, Nota_ult_ent3) \
    F(plat::soap::Str, Controleserie) \
    F(plat::soap::Str, Codprodbaixa) \
    F(plat::soap::Dbl, Fatorconvbaixa) \
    F(plat::soap::Str, Multdivbaixa) \
    F(plat::soap::Str, Codfrete) \
    F(plat::soap::Str, Dt_cadastro) \
    F(plat::soap::Str, Descricaopreco) \
    F(plat::soap::Dbl, Preco2) \
    F(plat::soap::Str, Descricaopreco2) \
    F(plat::soap::Dbl, Preco3) \
    F(plat::soap::Str, Descricaopreco3) \
    F(plat::soap::Dbl, Lucro2) \
    F(plat::soap::Dbl, Lucro3) \
    F(plat::soap::Str, Itemportaria790) \
    F(plat::soap::Str, Enviado) \
    F(plat::soap::Dbl, Precodolar) \
    F(plat::soap::Str, Data_ult_alteracao) \
    F(plat::soap::Dbl, Percperda) \
    F(plat::soap::Dbl, Precopromo) \
    F(plat::soap::Str, Datainipromo) \
    F(plat::soap::Str, Datafimpromo) \
    F(plat::soap::Str, Substribsaida) \
    F(plat::soap::Dbl, Percbasesubstribsaida) \
    F(plat::soap::Dbl, Percicmssubstribsaida) \
    F(plat::soap::Str, Temsubitens) \
    F(plat::soap::Str, Codsegmentosubtribsaida) \
    F(plat::soap::Dbl, Aliqicmsdiversos) \
    F(plat::soap::Dbl, Baseicmsdiversos) \
    F(plat::soap::Str, Codtributdiversos) \
    F(plat::soap::Str, Mensagemdiversos) \
    F(plat::soap::Str, Tipodiversos) \
    F(plat::soap::Str, Contacxa) \
    F(plat::soap::Dbl, Percicmmargemlucro) \
    F(plat::soap::Dbl, Aliqinternaicmlucro) \
    F(plat::soap::Str, Segmentoicmlucro) \
    F(plat::soap::Str, Segmentoicmdiversos) \
    F(plat::soap::Dbl, Aliqicmsdiversos2) \
    F(plat::soap::Dbl, Baseicmsdiversos2) \
    F(plat::soap::Str, Codtributdiversos2) \
    F(plat::soap::Str, Mensagemdiversos2) \
    F(plat::soap::Str, Controlelote) \
    F(plat::soap::Int, Grade) \
    F(plat::soap::Str, Aceitaprecozero) \
    F(plat::soap::Dbl, Vlrcobraroper) \
    F(plat::soap::Dbl, Comissaovlr) \
    F(plat::soap::Int, Garantia) \
    F(plat::soap::Dbl, Aliqicmspdv) \
    F(plat::soap::Dbl, Ipiantigo) \
    F(plat::soap::Dbl, Custodolar) \
    F(plat::soap::Dbl, Lucro4) \
    F(plat::soap::Str, Descricaopreco4) \
    F(plat::soap::Dbl, Preco4) \
    F(plat::soap::Str, Prodbalanca) \
    F(plat::soap::Str, Substribsaidar1) \
    F(plat::soap::Dbl, Percbasesubstribsaidar1) \
    F(plat::soap::Dbl, Percicmssubstribsaidar1) \
    F(plat::soap::Str, Substribsaidar2) \
    F(plat::soap::Dbl, Percbasesubstribsaidar2) \
    F(plat::soap::Dbl, Percicmssubstribsaidar2) \
    F(plat::soap::Str, Substribsaidar3) \
    F(plat::soap::Dbl, Percbasesubstribsaidar3) \
    F(plat::soap::Dbl, Percicmssubstribsaidar3) \
    F(plat::soap::Dbl, Descontomaximo) \
    F(plat::soap::Dbl, Lucroprevisto) \
    F(plat::soap::Dbl, Redutor) \
    F(plat::soap::Int, Tipomedicamento) \
    F(plat::soap::Dbl, Descpercpadrao) \
    F(plat::soap::Str, Itemportariaforauf) \
    F(plat::soap::Str, Data_ult_reajuste) \
    F(plat::soap::Dbl, Preco_anterior) \
    F(plat::soap::Str, Observacao) \
    F(plat::soap::Str, Codvolume) \
    F(plat::soap::Str, Fracionado) \
    F(plat::soap::Str, Codgeneroitem) \
    F(plat::soap::Dbl, Custooperc) \
    F(plat::soap::Dbl, Perc_iva) \
    F(plat::soap::Dbl, Valoripi) \
    F(plat::soap::Str, Tipoentrega) \
    F(plat::soap::Dbl, Liminiloteentrega) \
    F(plat::soap::Dbl, Limfimloteentrega) \
    F(plat::soap::Str, Consideracomissao) \
    F(plat::soap::Dbl, Multiplo) \
    F(plat::soap::Str, Unidademultiplo) \
    F(plat::soap::Str, Substribsaidar4) \
    F(plat::soap::Dbl, Percbasesubstribsaidar4) \
    F(plat::soap::Dbl, Percicmssubstribsaidar4) \
    F(plat::soap::Str, Tipolista) \
    F(plat::soap::Str, Codprodproducao) \
    F(plat::soap::Str, Farmaciapopular) \
    F(plat::soap::Str, Cfopdentrouf) \
    F(plat::soap::Str, Cfopforauf) \
    F(plat::soap::Str, Codprodpai) \
    F(plat::soap::Str, Codfamilia) \
    F(plat::soap::Str, Codtipoproduto) \
    F(plat::soap::Str, Testedogerabanco) \
    F(plat::soap::Str, Passapelolaudo) \
    F(plat::soap::Str, Acao)

// F is itself a macro, applied to one pair after another with no separator, so any punctuation an
// expansion needs must come from F. Each line but the last ends in a backslash; a // comment
// inside the list would swallow the lines after it, since lines are joined before comments are
// removed. Codcliente is text but Codclienteecom, Codficha and Codopcel are Int, so a Cod prefix
// does not tell the type. Campolivre1 to Campolivre10 are not all side by side and must stay where
// they are to keep the XML order.
#define WS_FIELDS_TRegistroCliente(F) \
    F(plat::soap::Str, Codcliente) \
    F(plat::soap::Str, Nome) \
    F(plat::soap::Str, Nomefantasia) \
    F(plat::soap::Str, Endereco) \
    F(plat::soap::Str, Bairro) \
    F(plat::soap::Str, Codcidade) \
    F(plat::soap::Str, Estado) \
    F(plat::soap::Str, Cep) \
    F(plat::soap::Str, Cgccpf) \
    F(plat::soap::Str, Inscest) \
    F(plat::soap::Str, Pessoa_fj) \
    F(plat::soap::Str, Contato) \
    F(plat::soap::Str, Fone) \
    F(plat::soap::Str, Fax) \
    F(plat::soap::Str, Codclascli) \
    F(plat::soap::Str, Codsegmento) \
    F(plat::soap::Str, Enderecocob) \
    F(plat::soap::Str, Bairrocob) \
    F(plat::soap::Str, Codcidadecob) \
    F(plat::soap::Str, Estadocob) \
    F(plat::soap::Str, Cepcob) \
    F(plat::soap::Str, Ctctbred) \
    F(plat::soap::Str, Nomesocio) \
    F(plat::soap::Str, Codtranspt) \
    F(plat::soap::Str, Codvendend1) \
    F(plat::soap::Str, Enderecoent) \
    F(plat::soap::Str, Bairroent) \
    F(plat::soap::Str, Codcidadeent) \
    F(plat::soap::Str, Estadoent) \
    F(plat::soap::Str, Cepent) \
    F(plat::soap::Str, Dt_cadastro) \
    F(plat::soap::Str, Dt_primvenda) \
    F(plat::soap::Str, Dt_ultvenda) \
    F(plat::soap::Str, Codprazo) \
    F(plat::soap::Str, Email) \
    F(plat::soap::Str, Campolivre1) \
    F(plat::soap::Str, Campolivre2) \
    F(plat::soap::Str, Campolivre3) \
    F(plat::soap::Str, Campolivre4) \
    F(plat::soap::Str, Homepage) \
    F(plat::soap::Str, Clibloqueado) \
    F(plat::soap::Str, Ativo) \
    F(plat::soap::Str, Dt_valcad) \
    F(plat::soap::Dbl, Limitecredito) \
    F(plat::soap::Str, Dt_nascimento) \
    F(plat::soap::Str, Observacao) \
    F(plat::soap::Str, Codfornec) \
    F(plat::soap::Str, Data_ult_alteracao) \
    F(plat::soap::Str, Campolivre5) \
    F(plat::soap::Str, Campolivre6) \
    F(plat::soap::Str, Campolivre7) \
    F(plat::soap::Str, Campolivre8) \
    F(plat::soap::Str, Campolivre9) \
    F(plat::soap::Str, Codrota) \
    F(plat::soap::Str, Tipocliente) \
    F(plat::soap::Str, Campolivre10) \
    F(plat::soap::Str, Celular) \
    F(plat::soap::Int, Codopcel) \
    F(plat::soap::Str, Maladiretaeletr) \
    F(plat::soap::Str, Prefixcelular) \
    F(plat::soap::Str, Prazopgtoliberado) \
    F(plat::soap::Str, Formapgtoliberado) \
    F(plat::soap::Str, Codtvenda) \
    F(plat::soap::Str, Retempisconfis) \
    F(plat::soap::Str, Codrepresentante) \
    F(plat::soap::Int, Tipovenda) \
    F(plat::soap::Str, Teste) \
    F(plat::soap::Str, Jix) \
    F(plat::soap::Int, Seqrota) \
    F(plat::soap::Int, Carenciadebitopdv) \
    F(plat::soap::Str, Gruposproduto) \
    F(plat::soap::Int, Codficha) \
    F(plat::soap::Dbl, Outrasdespesasnf) \
    F(plat::soap::Str, Optantesimples) \
    F(plat::soap::Str, Protestarcliente) \
    F(plat::soap::Int, Tipocontrato) \
    F(plat::soap::Int, Diavenccontrato) \
    F(plat::soap::Str, Databasecontrato) \
    F(plat::soap::Dbl, Qtdsalariominimo) \
    F(plat::soap::Dbl, Valorcontrato) \
    F(plat::soap::Str, Codempresacli) \
    F(plat::soap::Str, Datacancelacontrato) \
    F(plat::soap::Str, Motivocancelacontrato) \
    F(plat::soap::Int, Exigenf) \
    F(plat::soap::Str, Senhainstalacao) \
    F(plat::soap::Str, Codmotivocanccontrato) \
    F(plat::soap::Str, Inscmunicipal) \
    F(plat::soap::Int, Prazoprotesto) \
    F(plat::soap::Str, Retemiss) \
    F(plat::soap::Int, Contribuintest) \
    F(plat::soap::Int, Codclienteecom) \
    F(plat::soap::Str, Codpais) \
    F(plat::soap::Str, Placa) \
    F(plat::soap::Str, Km) \
    F(plat::soap::Str, Acao)

// Fifteen properties, all text but Historicocliente, which is Int. This record and
// TRegistroCdoperc have similar names and both begin with Codoper: this one is the answer of
// ImportaOperadores, the other that of ImportaTpOperacao. Usuario is the twelfth property here and
// the first of TRegistroCadusua, so code that copies between the two must go by name and not by
// position.
#define WS_FIELDS_TRegistroCadoper(F) \
    F(plat::soap::Str, Codoper) \
    F(plat::soap::Str, Nome) \
    F(plat::soap::Str, Senha) \
    F(plat::soap::Str, Sangria) \
    F(plat::soap::Str, Cancelaitem) \
    F(plat::soap::Str, Cancelavenda) \
    F(plat::soap::Str, Leiturax) \
    F(plat::soap::Str, Leituraz) \
    F(plat::soap::Str, Leituramemoria) \
    F(plat::soap::Str, Aberturagaveta) \
    F(plat::soap::Str, Cancelaatual) \
    F(plat::soap::Str, Usuario) \
    F(plat::soap::Int, Historicocliente) \
    F(plat::soap::Str, Liquidadocurec) \
    F(plat::soap::Str, Acao)

// Six properties are numbers: Percdescmax, Percdescmaxcart and Percmaxdescliq are Dbl;
// Prazomediomax, Tempoocioso and Aprovaconferenciaoc are Int. The rest is text, including names
// that sound like a yes or no, such as Ativo and Usapalm, so a caller has to compare them with a
// text value and not use them as a truth value. The word order differs between Percdescmax and
// Percmaxdescliq, which makes the two families easy to mistype.
#define WS_FIELDS_TRegistroCadusua(F) \
    F(plat::soap::Str, Usuario) \
    F(plat::soap::Str, Senha) \
    F(plat::soap::Str, Nome) \
    F(plat::soap::Str, Lotacao) \
    F(plat::soap::Str, Cargo) \
    F(plat::soap::Str, Re) \
    F(plat::soap::Str, Ramal) \
    F(plat::soap::Str, Departamento) \
    F(plat::soap::Str, Impressora) \
    F(plat::soap::Str, Alfa) \
    F(plat::soap::Str, Equipamento) \
    F(plat::soap::Str, Podemexerdata) \
    F(plat::soap::Str, Codvendedor) \
    F(plat::soap::Str, Codempresa) \
    F(plat::soap::Str, Codcomprador) \
    F(plat::soap::Str, Autorizaoc) \
    F(plat::soap::Str, Autorizasolic) \
    F(plat::soap::Str, Autorizadireta) \
    F(plat::soap::Str, Alteraprecoorc) \
    F(plat::soap::Dbl, Percdescmax) \
    F(plat::soap::Dbl, Percdescmaxcart) \
    F(plat::soap::Int, Prazomediomax) \
    F(plat::soap::Str, Gerente) \
    F(plat::soap::Str, Tipospedidocancela) \
    F(plat::soap::Str, Codopercautorizados) \
    F(plat::soap::Str, Usuariosdescliq) \
    F(plat::soap::Str, Liberatroca) \
    F(plat::soap::Str, Autorizalimcli) \
    F(plat::soap::Str, Usapalm) \
    F(plat::soap::Dbl, Percmaxdescliq) \
    F(plat::soap::Str, Podebaixarcheque) \
    F(plat::soap::Str, Podeestornarcheque) \
    F(plat::soap::Str, Podealterarnumerodovoid) \
    F(plat::soap::Int, Tempoocioso) \
    F(plat::soap::Str, Precosaalterar) \
    F(plat::soap::Str, Codperfilce) \
    F(plat::soap::Str, Tpvendaautorizados) \
    F(plat::soap::Str, Ativo) \
    F(plat::soap::Str, Acessasomatoria) \
    F(plat::soap::Str, Alteraprecolaudoassis) \
    F(plat::soap::Str, Alteradescprodorc) \
    F(plat::soap::Str, Digital1) \
    F(plat::soap::Str, Digital2) \
    F(plat::soap::Str, Digital3) \
    F(plat::soap::Str, Imprimevendaaprazo) \
    F(plat::soap::Str, Tpvendaautorizadosorc) \
    F(plat::soap::Int, Aprovaconferenciaoc) \
    F(plat::soap::Str, Naoalteraouexclui) \
    F(plat::soap::Str, Exibetelaboasvindas) \
    F(plat::soap::Str, Acao)

// Ten Codrota properties stand in a row, the first without a number and the others numbered 2 to
// 10. They are separate properties and not a list, so code that wants all the values has to name
// each one. Comissao is Dbl and Precovendedor is Int; everything else is text, including
// Dataultimavisita, Horaini and Horafim, whose format is not checked by anything in this list.
#define WS_FIELDS_TRegistroVendend(F) \
    F(plat::soap::Str, Codvendedor) \
    F(plat::soap::Str, Nome) \
    F(plat::soap::Str, Endereco) \
    F(plat::soap::Str, Bairro) \
    F(plat::soap::Str, Codcidade) \
    F(plat::soap::Str, Estado) \
    F(plat::soap::Str, Cep) \
    F(plat::soap::Str, Telefone) \
    F(plat::soap::Dbl, Comissao) \
    F(plat::soap::Str, Email) \
    F(plat::soap::Str, Codpraca) \
    F(plat::soap::Str, Ativo) \
    F(plat::soap::Str, Codrota) \
    F(plat::soap::Str, Codrota2) \
    F(plat::soap::Str, Codrota3) \
    F(plat::soap::Str, Codrota4) \
    F(plat::soap::Str, Codrota5) \
    F(plat::soap::Str, Codrota6) \
    F(plat::soap::Str, Codrota7) \
    F(plat::soap::Str, Codrota8) \
    F(plat::soap::Str, Codrota9) \
    F(plat::soap::Str, Codrota10) \
    F(plat::soap::Str, Tipovendedor) \
    F(plat::soap::Str, Dataultimavisita) \
    F(plat::soap::Str, Cgccpf) \
    F(plat::soap::Str, Inscest) \
    F(plat::soap::Str, Rg) \
    F(plat::soap::Str, Mudaprecopdv) \
    F(plat::soap::Str, Ultimavisitamarcada) \
    F(plat::soap::Str, Horaini) \
    F(plat::soap::Str, Horafim) \
    F(plat::soap::Str, Senhatransf) \
    F(plat::soap::Str, Codsupervisor) \
    F(plat::soap::Str, Codempresa) \
    F(plat::soap::Str, Codfornec) \
    F(plat::soap::Int, Precovendedor) \
    F(plat::soap::Str, Codbarrasvend) \
    F(plat::soap::Str, Senhafarmpop) \
    F(plat::soap::Str, Codfid) \
    F(plat::soap::Str, Acao)

// Comissao is text in this record, while it is Dbl in the five others that have it
// (TRegistroProduto, TRegistroVendend, TRegistroFornece, TRegistroPedidoc and TRegistroDocurec),
// so code written for one of those does not carry over. The numbers here are Percentual and
// Percpiscofins as Dbl, and Transfentrefiliais and Naogerapiscofins as Int. Those two Int
// properties sit among text ones with similar names, such as Nfeajuste, and have to be compared
// with a number.
#define WS_FIELDS_TRegistroCdoperc(F) \
    F(plat::soap::Str, Codoper) \
    F(plat::soap::Str, Nop) \
    F(plat::soap::Str, Descricao) \
    F(plat::soap::Dbl, Percentual) \
    F(plat::soap::Str, Comissao) \
    F(plat::soap::Str, Mapavenda) \
    F(plat::soap::Str, Gerarec) \
    F(plat::soap::Str, Icms) \
    F(plat::soap::Str, Ipi) \
    F(plat::soap::Str, Baseicm) \
    F(plat::soap::Str, Atualest) \
    F(plat::soap::Str, Geractb) \
    F(plat::soap::Str, Geralivros) \
    F(plat::soap::Str, Tpoperacao) \
    F(plat::soap::Str, Gerapagar) \
    F(plat::soap::Str, Baixaorc) \
    F(plat::soap::Str, Devvenda) \
    F(plat::soap::Str, Devcmp) \
    F(plat::soap::Str, Intban) \
    F(plat::soap::Str, Intcxa) \
    F(plat::soap::Str, Intpredata) \
    F(plat::soap::Str, Emitecheque) \
    F(plat::soap::Str, Codbanco) \
    F(plat::soap::Str, Codagen) \
    F(plat::soap::Str, Conta) \
    F(plat::soap::Str, Infcontacxa) \
    F(plat::soap::Str, Entconsig) \
    F(plat::soap::Str, Devconsig) \
    F(plat::soap::Str, Saidconsig) \
    F(plat::soap::Str, Devconsignaovend) \
    F(plat::soap::Str, Geralivroipi) \
    F(plat::soap::Str, Infobslivrofiscal) \
    F(plat::soap::Str, Faturamentoconsignacao) \
    F(plat::soap::Str, Fatmercconsig) \
    F(plat::soap::Str, Gravacusto) \
    F(plat::soap::Str, Ipisemprebaseicm) \
    F(plat::soap::Dbl, Percpiscofins) \
    F(plat::soap::Str, Observacao) \
    F(plat::soap::Str, Ipiincidefrete) \
    F(plat::soap::Str, Imprimenf) \
    F(plat::soap::Str, Outrasdespesastributadas) \
    F(plat::soap::Str, Freteincideicms) \
    F(plat::soap::Str, Tipovinculo) \
    F(plat::soap::Str, Opcaovinculo) \
    F(plat::soap::Str, Codvinculo) \
    F(plat::soap::Str, Somenteimportacao) \
    F(plat::soap::Str, Mapacompras) \
    F(plat::soap::Str, Ipibasest) \
    F(plat::soap::Str, Nop2) \
    F(plat::soap::Str, Ativo) \
    F(plat::soap::Str, Isencaoiss) \
    F(plat::soap::Str, Substribmanual) \
    F(plat::soap::Str, Solicitainssretido) \
    F(plat::soap::Str, Nfeajuste) \
    F(plat::soap::Str, Icmsbasereduzida) \
    F(plat::soap::Str, Ipinfnaodestaca) \
    F(plat::soap::Str, Stnfnaodestaca) \
    F(plat::soap::Int, Transfentrefiliais) \
    F(plat::soap::Str, Abatefinanceirodevolucaonf) \
    F(plat::soap::Int, Naogerapiscofins) \
    F(plat::soap::Str, Descontoreduzbaseipi) \
    F(plat::soap::Str, Acao)

// Shares many names with TRegistroCliente but in another order: there Endereco follows
// Nomefantasia, here Bairro and Cep do, and Endereco comes only after Ctctbred. One list must
// therefore not be pasted over the other. Numero and Complemento are properties of their own here,
// which the other record does not have. Comissao is the only number. The name is Contacx in this
// record, but Contacxa in TRegistroProduto and TRegistroDocurec.
#define WS_FIELDS_TRegistroFornece(F) \
    F(plat::soap::Str, Codfornec) \
    F(plat::soap::Str, Nome) \
    F(plat::soap::Str, Nomefantasia) \
    F(plat::soap::Str, Bairro) \
    F(plat::soap::Str, Cep) \
    F(plat::soap::Str, Campolivre1) \
    F(plat::soap::Str, Campolivre2) \
    F(plat::soap::Str, Cgccpf) \
    F(plat::soap::Str, Codcidade) \
    F(plat::soap::Str, Codtipo) \
    F(plat::soap::Str, Contacx) \
    F(plat::soap::Str, Contato) \
    F(plat::soap::Str, Ctctbred) \
    F(plat::soap::Str, Endereco) \
    F(plat::soap::Str, Estado) \
    F(plat::soap::Str, Fax) \
    F(plat::soap::Str, Fone) \
    F(plat::soap::Str, Inscest) \
    F(plat::soap::Str, Observacao) \
    F(plat::soap::Str, Pessoa_fj) \
    F(plat::soap::Str, Homepage) \
    F(plat::soap::Str, Email) \
    F(plat::soap::Str, Ativo) \
    F(plat::soap::Str, Codcliente) \
    F(plat::soap::Str, Celular) \
    F(plat::soap::Str, Inscmunicipal) \
    F(plat::soap::Str, Tipofornece) \
    F(plat::soap::Dbl, Comissao) \
    F(plat::soap::Str, Complemento) \
    F(plat::soap::Str, Numero) \
    F(plat::soap::Str, Acao)

// Begins with Codempresa, Tipopedido, Codpedido and Codcliente, the same four in the same order as
// TRegistroPedidoi, which gives a caller something to match the two lists by. The record holds no
// items; they come from a call of their own. Totalpedido and the various discount properties are
// plain values as received, and nothing here derives one from another. Observacao1, Observacao2,
// Observacao3 and Observacao are four different properties, the last one far from the others.
#define WS_FIELDS_TRegistroPedidoc(F) \
    F(plat::soap::Str, Codempresa) \
    F(plat::soap::Str, Tipopedido) \
    F(plat::soap::Str, Codpedido) \
    F(plat::soap::Str, Codcliente) \
    F(plat::soap::Str, Datapedido) \
    F(plat::soap::Str, Codprazo) \
    F(plat::soap::Str, Faturado) \
    F(plat::soap::Str, Codvendedor) \
    F(plat::soap::Dbl, Comissao) \
    F(plat::soap::Dbl, Descontoperc) \
    F(plat::soap::Str, Codtranspt) \
    F(plat::soap::Str, Codoper) \
    F(plat::soap::Str, Pedidocliente) \
    F(plat::soap::Str, Turno) \
    F(plat::soap::Str, Datafatura) \
    F(plat::soap::Str, Codorc) \
    F(plat::soap::Dbl, Frete) \
    F(plat::soap::Dbl, Descontovlr) \
    F(plat::soap::Str, Dataentrega) \
    F(plat::soap::Str, Horaentrega) \
    F(plat::soap::Dbl, Vlrticket) \
    F(plat::soap::Dbl, Vlracrescimo) \
    F(plat::soap::Str, Codpedidotroca) \
    F(plat::soap::Str, Codpedidovenda) \
    F(plat::soap::Dbl, Descontotroca) \
    F(plat::soap::Str, Codpedidooriginal) \
    F(plat::soap::Dbl, Juros) \
    F(plat::soap::Str, Tipopedidoimportado) \
    F(plat::soap::Str, Codpedidoimportado) \
    F(plat::soap::Str, Codvendedor2) \
    F(plat::soap::Dbl, Comissao2) \
    F(plat::soap::Dbl, Outrasdespesas) \
    F(plat::soap::Dbl, Seguro) \
    F(plat::soap::Str, Tipofrete) \
    F(plat::soap::Str, Observacao1) \
    F(plat::soap::Str, Codrota) \
    F(plat::soap::Str, Statuspedido) \
    F(plat::soap::Str, Codpedidodevolucao) \
    F(plat::soap::Str, Tipopedidodevolucao) \
    F(plat::soap::Dbl, Totalpedido) \
    F(plat::soap::Str, Codtvenda) \
    F(plat::soap::Str, Codempresaorc) \
    F(plat::soap::Dbl, Descpermuta) \
    F(plat::soap::Dbl, Desccredito) \
    F(plat::soap::Str, Codcliente2) \
    F(plat::soap::Str, Datapospago) \
    F(plat::soap::Dbl, Descperctroca) \
    F(plat::soap::Dbl, Descfinanceiro) \
    F(plat::soap::Str, Controle) \
    F(plat::soap::Str, Usuario) \
    F(plat::soap::Str, Hora) \
    F(plat::soap::Str, Tipodocto) \
    F(plat::soap::Str, Codcontentrega) \
    F(plat::soap::Str, Observacao2) \
    F(plat::soap::Str, Observacao3) \
    F(plat::soap::Int, Vezesimpresso) \
    F(plat::soap::Int, Tipoencerramento) \
    F(plat::soap::Str, Codigomidia) \
    F(plat::soap::Str, Numcupom) \
    F(plat::soap::Str, Maquina) \
    F(plat::soap::Str, Codempresaimportado) \
    F(plat::soap::Int, Codproj) \
    F(plat::soap::Str, Transito) \
    F(plat::soap::Dbl, Qtdfrete) \
    F(plat::soap::Str, Codlocal) \
    F(plat::soap::Str, Flagintegracao) \
    F(plat::soap::Str, Codstatuspedido) \
    F(plat::soap::Str, Dataprevistaentrega) \
    F(plat::soap::Str, Dataentregareceita) \
    F(plat::soap::Int, Qtdeimpressao) \
    F(plat::soap::Str, Occliente) \
    F(plat::soap::Str, Prioridadeentrega) \
    F(plat::soap::Str, Espelhodav) \
    F(plat::soap::Str, Coodavimpfiscal) \
    F(plat::soap::Str, Tipointegracaovda) \
    F(plat::soap::Str, Codintegracaovda) \
    F(plat::soap::Str, Observacao) \
    F(plat::soap::Str, Usuarioliberacao) \
    F(plat::soap::Str, Quemcomprou) \
    F(plat::soap::Dbl, Descontoanterior) \
    F(plat::soap::Dbl, Acrescimoanterior) \
    F(plat::soap::Str, Registroemuso) \
    F(plat::soap::Str, Usadopor) \
    F(plat::soap::Str, Sistemaorigem) \
    F(plat::soap::Str, Codempresapedido) \
    F(plat::soap::Str, Acao)

// Quantidade, Precounit, Descontovlr, Acrescimovlr and Totalitem are independent Dbl properties:
// the record does no arithmetic, so code that changes a quantity has to see to the total itself.
// Operacao, Codpromo and Sequencia are the only Int ones. Codgrade is text here while
// TRegistroProduto holds Grade as Int, so comparing the two needs a conversion. Expessura must
// keep its spelling, because the names follow the elements of the XML.
#define WS_FIELDS_TRegistroPedidoi(F) \
    F(plat::soap::Str, Codempresa) \
    F(plat::soap::Str, Tipopedido) \
    F(plat::soap::Str, Codpedido) \
    F(plat::soap::Str, Codcliente) \
    F(plat::soap::Str, Codprod) \
    F(plat::soap::Str, Codgrade) \
    F(plat::soap::Dbl, Aliqipi) \
    F(plat::soap::Dbl, Aliqicm) \
    F(plat::soap::Dbl, Aliqiss) \
    F(plat::soap::Dbl, Baseicm) \
    F(plat::soap::Dbl, Quantidade) \
    F(plat::soap::Dbl, Precounit) \
    F(plat::soap::Dbl, Descontovlr) \
    F(plat::soap::Str, Codtribut) \
    F(plat::soap::Str, Unidadesaida) \
    F(plat::soap::Dbl, Qtdeunidpadrao) \
    F(plat::soap::Dbl, Numpecas) \
    F(plat::soap::Dbl, Comprimento) \
    F(plat::soap::Dbl, Expessura) \
    F(plat::soap::Dbl, Largura) \
    F(plat::soap::Str, Mensagemtrib) \
    F(plat::soap::Str, Cfop) \
    F(plat::soap::Dbl, Precotabela) \
    F(plat::soap::Dbl, Totalitem) \
    F(plat::soap::Dbl, Totalrateado) \
    F(plat::soap::Str, Codprodagrupado) \
    F(plat::soap::Str, Tipopreco) \
    F(plat::soap::Str, Codtvenda) \
    F(plat::soap::Dbl, Volume) \
    F(plat::soap::Dbl, Peso) \
    F(plat::soap::Str, Numserie) \
    F(plat::soap::Str, Fone) \
    F(plat::soap::Str, Contrato) \
    F(plat::soap::Str, Numnf) \
    F(plat::soap::Int, Operacao) \
    F(plat::soap::Dbl, Comissaoperc) \
    F(plat::soap::Str, Descremanuf) \
    F(plat::soap::Str, Autrefidelizacao) \
    F(plat::soap::Str, Claroteste) \
    F(plat::soap::Dbl, Qtauxrecporcfop) \
    F(plat::soap::Str, Tabela) \
    F(plat::soap::Int, Codpromo) \
    F(plat::soap::Str, Flagintegracao) \
    F(plat::soap::Dbl, Vlricmsst) \
    F(plat::soap::Dbl, Vlrbaseicmsst) \
    F(plat::soap::Str, Codcsosn) \
    F(plat::soap::Str, Cancelado) \
    F(plat::soap::Int, Sequencia) \
    F(plat::soap::Str, Datainclusao) \
    F(plat::soap::Dbl, Acrescimovlr) \
    F(plat::soap::Str, Acao)

// No operation of the port returns this record and it has no TCol list, yet it is listed and
// registered like the others. Codproj is its only Int; Quantitens is Dbl, although the name sounds
// like a count. Dt_venda, Dt_emissao and Dt_vencimento are texts, so comparing them compares
// characters, which gives the order of the dates only if their format puts the year first, then
// the month, then the day.
#define WS_FIELDS_TRegistroDocurec(F) \
    F(plat::soap::Str, Codempresa) \
    F(plat::soap::Str, Codcliente) \
    F(plat::soap::Str, Tipodocto) \
    F(plat::soap::Str, Coddocto) \
    F(plat::soap::Str, Dt_venda) \
    F(plat::soap::Str, Dt_emissao) \
    F(plat::soap::Str, Dt_vencimento) \
    F(plat::soap::Str, Codmoeda) \
    F(plat::soap::Dbl, Valorvenda) \
    F(plat::soap::Dbl, Valordocto) \
    F(plat::soap::Dbl, Valordesc) \
    F(plat::soap::Dbl, Valorpago) \
    F(plat::soap::Dbl, Valordevol) \
    F(plat::soap::Str, Nossonumero) \
    F(plat::soap::Str, Numord) \
    F(plat::soap::Str, Numdocorig) \
    F(plat::soap::Str, Codbanco) \
    F(plat::soap::Str, Codvendedor) \
    F(plat::soap::Str, Codcart) \
    F(plat::soap::Dbl, Comissao) \
    F(plat::soap::Str, Contacxa) \
    F(plat::soap::Str, Emitiuboleta) \
    F(plat::soap::Str, Sist_manu) \
    F(plat::soap::Str, Situacao) \
    F(plat::soap::Str, Observacao) \
    F(plat::soap::Str, Codoper) \
    F(plat::soap::Str, Ordem) \
    F(plat::soap::Dbl, Quantitens) \
    F(plat::soap::Dbl, Txantecip) \
    F(plat::soap::Dbl, Despadic) \
    F(plat::soap::Str, Anotacoes) \
    F(plat::soap::Str, Numdocbco) \
    F(plat::soap::Str, Tipovinculo) \
    F(plat::soap::Str, Codvinculo) \
    F(plat::soap::Str, Codplanovinculo) \
    F(plat::soap::Str, Codformavinculo) \
    F(plat::soap::Dbl, Taxaretencao) \
    F(plat::soap::Int, Codproj) \
    F(plat::soap::Dbl, Descfinanc) \
    F(plat::soap::Str, Codcobrador) \
    F(plat::soap::Dbl, Txmanutencao) \
    F(plat::soap::Str, Acao)

namespace uClassWebServiceEstoque {

// Each line makes the class whose properties stand in the WS_FIELDS_ list of the same name. The
// lists are above the namespace because macros know no namespaces; the classes do belong to it. A
// new record takes four steps: its list, its line here, a WS_IMPLEMENT line in the source file and
// a row in TiposWSImportaCadastroPAF, without which RegistraTiposWSImportaCadastroPAF passes it
// by. If an operation returns it in a list, it also needs a TCol alias below.
WS_RECORD(TRegistroProduto, plat::soap::TRemotable, false)
WS_RECORD(TRegistroCliente, plat::soap::TRemotable, false)
WS_RECORD(TRegistroCadoper, plat::soap::TRemotable, false)
WS_RECORD(TRegistroCadusua, plat::soap::TRemotable, false)
WS_RECORD(TRegistroVendend, plat::soap::TRemotable, false)
WS_RECORD(TRegistroCdoperc, plat::soap::TRemotable, false)
WS_RECORD(TRegistroFornece, plat::soap::TRemotable, false)
WS_RECORD(TRegistroPedidoc, plat::soap::TRemotable, false)
WS_RECORD(TRegistroPedidoi, plat::soap::TRemotable, false)
WS_RECORD(TRegistroDocurec, plat::soap::TRemotable, false)

using TColProduto = plat::soap::Arr<TRegistroProduto>;
using TColCliente = plat::soap::Arr<TRegistroCliente>;
using TColCadoper = plat::soap::Arr<TRegistroCadoper>;
using TColCadusua = plat::soap::Arr<TRegistroCadusua>;
using TColVendend = plat::soap::Arr<TRegistroVendend>;
using TColCdoperc = plat::soap::Arr<TRegistroCdoperc>;
using TColFornece = plat::soap::Arr<TRegistroFornece>;
using TColPedidoc = plat::soap::Arr<TRegistroPedidoc>;
using TColPedidoi = plat::soap::Arr<TRegistroPedidoi>;

// A const object at namespace scope is private to its source file unless it was first declared
// extern. This line gives the constant its outside linkage, so the source file that defines it
// must go on including this header; otherwise other users would fail to link.
extern const char* const kNamespaceWSImportaCadastroPAF;  // "urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF"
// A template and not a usable action: the text between the percent signs has to be replaced first.
// For ImportaClientes the finished action is
// "urn:WSImportaCadastroPAFIntf-IWSImportaCadastroPAF#ImportaClientes", which
// SoapActionWSImportaCadastroPAF builds on a copy, leaving the constant as it is.
extern const char* const kSoapActionWSImportaCadastroPAF; // the namespace + "#%operationName%"
// The SOAP action of one operation: the namespace, "#" and its name.
std::string SoapActionWSImportaCadastroPAF(const std::string& operacao);

// A record type as the service knows it: its XML namespace ("urn:UClassProduto" ...) and the
// XML type name of its array (empty for TRegistroDocurec, which has none).
struct TipoWSImportaCadastroPAF {
    // Points to the type's own static description and is not owned by the row, so it must not be
    // deleted. Registration dereferences it without a test, so a row may not hold null.
    const plat::soap::TypeInfo* tipo;
    // Differs from row to row and is not the port's namespace, which is
    // kNamespaceWSImportaCadastroPAF. Registration hands over only `tipo`, so editing this text
    // alone does not change what is registered.
    std::string xmlNamespace;
    // Matches `resultado` in the operation table: "TColCliente" leads from ImportaClientes to the
    // row of TRegistroCliente. A search of that kind must set empty texts aside first, or
    // DeletaIntegECF, which has no result, would be paired with TRegistroDocurec, which has no
    // array.
    std::string tipoArray;
};
// In the order of registration.
const std::vector<TipoWSImportaCadastroPAF>& TiposWSImportaCadastroPAF();
// Registers the ten record types with the SOAP run time (once; later calls do nothing).
void RegistraTiposWSImportaCadastroPAF();

// The operations in order: name, parameter names (all texts) and the XML type of the result
// ("xsd:double", an array type name, or empty for none).
struct OperacaoWSImportaCadastroPAF {
    // Spelled exactly as the port's method, upper and lower case included. The port does not read
    // this table when it makes a call, so a wrong name here would not break the call but would
    // make the description disagree with it.
    std::string nome;
    // In the order in which the port sends them. The company parameter is called PCodEmpresa in
    // ten operations but PCodEmp in BuscaEstoque, so the names cannot be shared blindly. PGrade is
    // text as well, although TRegistroProduto holds Grade as Int; the caller has to convert it.
    std::vector<std::string> parametros;
    // Descriptive only: the conversion of an answer is fixed by the return type of the port's
    // method. "xsd:double" stands beside a method returning double, "TColProduto" beside one
    // returning that list, and the empty text beside a void one.
    std::string resultado;
};
// The same table at each call, by reference, so nothing is copied and the reference may be kept.
// Its eleven rows follow the order of the port's methods; nothing enforces that, so a new method
// needs its row added by hand.
const std::vector<OperacaoWSImportaCadastroPAF>& OperacoesWSImportaCadastroPAF();

// The port. Records returned belong to the caller. A fault raises plat::soap::ESOAPFault with
// the fault text; transport failures raise plat::soap::ETransportError.
class IWSImportaCadastroPAF {
public:
    virtual ~IWSImportaCadastroPAF() = default;
    // The nine Importa methods work alike: both arguments go out as text parts, one request is
    // made, and the children of the answer's `return` become the records. An empty argument is
    // still sent as a part and not left out. An empty list can mean a missing `return` as well as
    // one with no items, so the result alone does not tell which it was.
    virtual TColProduto ImportaProdutos(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // There is no parameter for a page or a limit: the whole answer is turned into records before
    // the method returns, so a long list costs its time and memory in one call.
    virtual TColCliente ImportaClientes(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // The nine methods take the same pair of arguments, so calling the wrong one is noticed only
    // by the type of the list. This one gives TRegistroCadoper, not the similarly named
    // TRegistroCdoperc.
    virtual TColCadoper ImportaOperadores(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // Both parameters are texts, so the compiler does not notice when PCodEmpresa and PEcf are
    // swapped; the order has to be checked at the call.
    virtual TColCadusua ImportaUsuarios(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // The method and the record go by different words, Vendedores and Vendend. The method's word
    // is the one sent to the service.
    virtual TColVendend ImportaVendedores(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    virtual TColCdoperc ImportaTpOperacao(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // The list is returned by value and the port keeps no copy, so the result may be used after
    // the port is gone.
    virtual TColFornece ImportaFornecedores(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // The capital C is part of the operation's name, while the method for the items ends in a
    // small i. XML names are case-sensitive, so making the two look alike would ask for a
    // different operation.
    virtual TColPedidoc ImportaPedidoC(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // Takes no order number: it brings the items for the same pair of arguments as ImportaPedidoC,
    // and the caller matches them. The two lists come from two requests, so if the data changes in
    // between, an item may have no order in the other list, or an order no items.
    virtual TColPedidoi ImportaPedidoi(const std::string& PCodEmpresa, const std::string& PEcf) = 0;
    // The stock quantity of the product and grade.
    virtual double BuscaEstoque(const std::string& PCodEmp, const std::string& PCodProd, const std::string& PGrade) = 0;
    // Returns nothing, so a caller learns of a failure only through the exceptions named above; a
    // normal return means that the call was answered without a fault. PTabela is passed on as
    // given: the port keeps no list of accepted values and does not look at the text.
    virtual void DeletaIntegECF(const std::string& PCodEmpresa, const std::string& PEcf, const std::string& PTabela) = 0;
};

// The port over a SOAP client that the caller keeps alive; the client's settings name the
// service's WSDL (the IMPORTACAO setting BUSCARESTOQUEWS) and keep its finite time-outs.
std::unique_ptr<IWSImportaCadastroPAF> GetIWSImportaCadastroPAF(plat::soap::SoapClient& client);
// Settings of such a client: the WSDL location (the client's finite time-outs kept).
plat::soap::SoapSettings ConfiguracaoWSImportaCadastroPAF(const std::string& wsdl);

} // namespace uClassWebServiceEstoque
