/*
 * Customer rules over the database: looking up a customer or one of its columns, deactivating or
 * unblocking it, and deciding whether its tax number may still be changed. TClienteBO is a shared
 * instance whose methods shown here keep no customer between calls; each builds a short-lived DAO
 * or query on the connection supplied by TConexao. Changes follow a load, edit, write-back path
 * through TClienteDao. The two DAOs defined first bind a table name to a published record class,
 * and bloqueiaAlteracaoCPFCNPJ uses them to find out whether a customer has history.
 */
#include "ui/customers/clientebo.h"

#include <cctype>

#include "core/conexao.h"
#include "core/messageutil.h"
#include "dav/clientedao.h"
#include "dav/pedidocdao.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/vendas.h"

MV_PUBLISHED(TOs_oscabecalho,
    MV_PROP(Idos_oscabecalho),
    MV_PROP(Codempresa),
    MV_PROP(Codcliente),
    MV_PROP(Idos_colaboradorfaturamto),
    MV_PROP(Idos_colaboradorcancelmto),
    MV_PROP(Idos_colaboradorautoriza),
    MV_PROP(Idos_colaboradoraprovacao),
    MV_PROP(Idos_colaboradoriniciou),
    MV_PROP(Idos_colaboradorfechamto),
    MV_PROP(Idos_colaboradorabertura),
    MV_PROP(Idos_colaboradorexecutor),
    MV_PROP(Idos_colaboradorvendedor),
    MV_PROP(Idos_colaboradorlaudo),
    MV_PROP(Idos_oscabecalhooriginal),
    MV_PROP(Idos_setor),
    MV_PROP(Idos_motivocancelmto),
    MV_PROP(Idos_motivosuspensao),
    MV_PROP(Idos_motivorecusa),
    MV_PROP(Idos_tipoatividade),
    MV_PROP(Idos_tipoatendimento),
    MV_PROP(Idos_seguradora),
    MV_PROP(Idos_contrato),
    MV_PROP(Idos_prisma),
    MV_PROP(Codprazo),
    MV_PROP(Usuario),
    MV_PROP(Segmento),
    MV_PROP(Numerocontrole),
    MV_PROP(Numeroformulario),
    MV_PROP(Tipoos),
    MV_PROP(Statusos),
    MV_PROP(Statusatendimento),
    MV_PROP(Numerochamado),
    MV_PROP(Datachamado),
    MV_PROP(Horachamado),
    MV_PROP(Faturarservicospor),
    MV_PROP(Dataterminoorcamento),
    MV_PROP(Horaterminoorcamento),
    MV_PROP(Datavalidadeorcamento),
    MV_PROP(Dataaberturaos),
    MV_PROP(Horaaberturaos),
    MV_PROP(Dataprevisaoentrega),
    MV_PROP(Horaprevisaoentrega),
    MV_PROP(Datainicioservicos),
    MV_PROP(Horainicioservicos),
    MV_PROP(Dataterminoservicos),
    MV_PROP(Horaterminoservicos),
    MV_PROP(Dataaprovacao),
    MV_PROP(Horaaprovacao),
    MV_PROP(Datarecusa),
    MV_PROP(Horarecusa),
    MV_PROP(Dataconclusaolaudo),
    MV_PROP(Horaconclusaolaudo),
    MV_PROP(Dataautorizacao),
    MV_PROP(Horaautorizacao),
    MV_PROP(Dataparalizacao),
    MV_PROP(Horaparalizacao),
    MV_PROP(Datacancelamento),
    MV_PROP(Horacancelamento),
    MV_PROP(Datafechamento),
    MV_PROP(Horafechamento),
    MV_PROP(Datafaturamento),
    MV_PROP(Horafaturamento),
    MV_PROP(Orcamentonegociado),
    MV_PROP(Clienteavulso),
    MV_PROP(Patrimonioavulso),
    MV_PROP(Valornegociado),
    MV_PROP(Valorservicoproprio),
    MV_PROP(Valorservicoterceiro),
    MV_PROP(Valorpecas),
    MV_PROP(Percdescontoitens),
    MV_PROP(Valordescontoitens),
    MV_PROP(Percentualdesconto),
    MV_PROP(Valordesconto),
    MV_PROP(Valordeslocamento),
    MV_PROP(Perccomissao),
    MV_PROP(Percdescontofranquia),
    MV_PROP(Percdescontocomissao),
    MV_PROP(Perccomissaosuperior),
    MV_PROP(Percdesccomissaosuperior),
    MV_PROP(Totaldinheiro),
    MV_PROP(Totalcheque),
    MV_PROP(Totalcontasreceber),
    MV_PROP(Totalconvenio),
    MV_PROP(Observacao),
    MV_PROP(Datasaidaempresa),
    MV_PROP(Horasaidaempresa),
    MV_PROP(Datachegadacliente),
    MV_PROP(Horachegadacliente),
    MV_PROP(Datainicioatendimento),
    MV_PROP(Horainicioatendimento),
    MV_PROP(Dataterminoatendimento),
    MV_PROP(Horaterminoatendimento),
    MV_PROP(Datasaidacliente),
    MV_PROP(Horasaidacliente),
    MV_PROP(Datachegadaempresa),
    MV_PROP(Horachegadaempresa),
    MV_PROP(Meiotransporte),
    MV_PROP(Placaveiculoutilizado),
    MV_PROP(Kminicialveiculo),
    MV_PROP(Kmfinalveiculo),
    MV_PROP(Pontoreferencialocal),
    MV_PROP(Marcagarantia),
    MV_PROP(Nrocontratogarantia),
    MV_PROP(Nrocertificadogarantia),
    MV_PROP(Nronfcompra),
    MV_PROP(Datacompra),
    MV_PROP(Prazogarantiameses),
    MV_PROP(Nomerevenda),
    MV_PROP(Nroapoliceseguro),
    MV_PROP(Nrosinistro),
    MV_PROP(Datasinistro),
    MV_PROP(Tipopedido),
    MV_PROP(Datacadastro),
    MV_PROP(Horacadastro),
    MV_PROP(Dataatualizacao),
    MV_PROP(Horaatualizacao),
    MV_PROP(Entreguepor),
    MV_PROP(Telefoneentreguepor),
    MV_PROP(Textolaudotecnico),
    MV_PROP(Horasexcedentes),
    MV_PROP(Valoracrescimo),
    MV_PROP(Codtvenda))

MV_PUBLISHED(TMovirec,
    MV_PROP(Codempresa),
    MV_PROP(Tipodocto),
    MV_PROP(Coddocto),
    MV_PROP(Codcliente),
    MV_PROP(Tipomov),
    MV_PROP(Dt_movimento),
    MV_PROP(Valor))

TOs_oscabecalhoDAO::TOs_oscabecalhoDAO(plat::db::Connection& conexao)
    : TGenericDAO(conexao, "OS_OSCABECALHO", TOs_oscabecalho::StaticClassInfo()) {}

// The record type given to the template has to be the class whose info the constructor passed to
// the base. The caller owns the returned record, and bloqueiaAlteracaoCPFCNPJ treats null as no
// match.
std::unique_ptr<TOs_oscabecalho> TOs_oscabecalhoDAO::buscar(const std::string& condicao, const TParametrosSql& parametros) {
    return RetornaRegistroDe<TOs_oscabecalho>(condicao, parametros);
}

TMovirecDao::TMovirecDao(plat::db::Connection& conexao) : TGenericDAO(conexao, "MOVIREC", TMovirec::StaticClassInfo()) {}

std::unique_ptr<TMovirec> TMovirecDao::buscar(const std::string& condicao, const TParametrosSql& parametros) {
    return RetornaRegistroDe<TMovirec>(condicao, parametros);
}

namespace {
// Asks the singleton on each call and returns a reference, so callers use the connection without
// owning it.
plat::db::Connection& Conexao() { return TConexao::getInstancia().getConexao(); }

// A column name that can go into a statement as it is.
bool NomeDeColuna(const std::string& campo) {
    // Rejecting an empty name here also makes the campo[0] access at the end valid.
    if (campo.empty() || campo.size() > 63) return false;
    // Letters, digits and underscore pass, so "NOME_2" is accepted while "CLIENTE.NOME" fails on
    // the dot and "2NOME" on its leading digit. The casts matter because passing a negative char
    // to the cctype functions is undefined behaviour.
    for (char c : campo)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return !std::isdigit(static_cast<unsigned char>(campo[0]));
}

// Gives getValorCampoCondicao the generic value and existence lookups of TGenericDAO, bound to the
// CLIENTE table.
class TClienteValorDao : public TGenericDAO {
public:
    explicit TClienteValorDao(plat::db::Connection& c) : TGenericDAO(c, "CLIENTE", TCliente::StaticClassInfo()) {}
};
} // namespace

TClienteBO& TClienteBO::getInstancia() {
    // Built on the first call and kept until the program ends; C++ guarantees a single
    // initialisation even with concurrent first calls.
    static TClienteBO instancia;
    return instancia;
}

std::unique_ptr<TCliente> TClienteBO::getCliente(const std::string& codigo) {
    TClienteDao dao(Conexao());
    return dao.buscar(codigo);
}

// The result says whether a row matches the condition, which an empty value alone could not tell.
// The value is fetched first, so valor is overwritten even when the result is false. The condition
// goes in as text, so callers should pass values through parametros.
bool TClienteBO::getValorCampoCondicao(const std::string& condicao, const TParametrosSql& parametros,
                                       const std::string& campo, plat::Variant& valor) {
    // A column name cannot be bound as a parameter, so it is checked before any database work; on
    // this exception valor is left untouched.
    if (!NomeDeColuna(campo)) throw plat::Exception("Campo inválido: " + campo);
    TClienteValorDao dao(Conexao());
    const plat::Variant nada("");
    valor = dao.RetornaValor(condicao, campo, nada, parametros);
    return dao.Existe(condicao, parametros);
}

bool TClienteBO::getValorCampo(const std::string& codigo, const std::string& campo, plat::Variant& valor) {
    return getValorCampoCondicao("CODCLIENTE = :PCODCLIENTE", {{"PCODCLIENTE", codigo}}, campo, valor);
}

// An unknown customer gives false, so false does not prove that the customer exists or is active.
bool TClienteBO::clienteDesativado(const std::string& codigo) {
    auto cliente = getCliente(codigo);
    return cliente && plat::Trim(cliente->Ativo) == "N";
}

// Acts only on an existing customer marked "S" and only when the parameter is above zero. The
// messages say that overdue documents were settled; that is the caller's knowledge, as nothing
// here queries it.
bool TClienteBO::desbloqueiaCliente(const std::string& codigo, const std::string& nomeFilial, bool silencioso) {
    auto cliente = getCliente(codigo);
    if (!cliente || plat::Trim(cliente->Codcliente).empty() || plat::Trim(cliente->Clibloqueado) != "S") return false;
    const int libera = TParametrosBO::get().getPararec()->LiberaClienteLiquidacao;
    if (libera <= 0) return false;
    // Changes only the loaded copy. Nothing reaches the table until grava runs, so declining the
    // question below simply drops the edit.
    cliente->Clibloqueado = "N";
    auto grava = [&] { TClienteDao(Conexao()).alterar(*cliente); };
    // Silent mode writes without a dialog, even for setting 1, which would otherwise ask first.
    if (silencioso) {
        grava();
        return false;
    }
    // The trailing space joins this piece to "foram liquidados"; with no branch name the piece is
    // empty and the sentence still reads correctly.
    const std::string filial =
        nomeFilial.empty() ? std::string() : "que tiveram sua origem na filial \"" + nomeFilial + "\" ";
    const std::string quem = "\"" + cliente->Codcliente + " - " + cliente->Nome + "\"";
    if (libera == 1) {
        if (!TMessageUtil::confirmacaoFoco("Todos os documentos em atraso do cliente " + quem + ",\r" + filial +
                                           "foram liquidados. Deseja desbloquear o cliente?"))
            return false;
        grava();
        return true;
    }
    // Setting 2 does not ask. The write precedes the message, so an exception from it prevents the
    // success notice.
    if (libera == 2) {
        grava();
        TMessageUtil::informacao("O cliente " + quem + " foi desbloqueado, \rpois todos os documentos em atraso " +
                                 filial + "foram liquidados.");
        return true;
    }
    return true;
}

// The row stays in the table with Ativo set to "N", the value clienteDesativado tests for. An
// unknown code is ignored.
void TClienteBO::desativaCliente(const std::string& codigo) {
    auto cliente = getCliente(codigo);
    if (!cliente) return;
    cliente->Ativo = "N";
    TClienteDao(Conexao()).alterar(*cliente);
}

// Any CREDITOS row for the customer counts, whatever its contents; only the presence of a first
// row is tested.
bool TClienteBO::possuiCreditos(const std::string& codigo) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT CREDITOS.DOCUMENTO FROM CREDITOS WHERE CREDITOS.CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codigo);
    q.Open();
    return !q.Eof();
}

// Returns true at the first sign of history: credits, then receivable movements, orders and
// service orders. A blank code or a parameter other than 1 ends the check before those lookups.
bool TClienteBO::bloqueiaAlteracaoCPFCNPJ(const std::string& codigo) {
    const std::string cod = plat::Trim(codigo);
    if (cod.empty()) return false;
    {
        // The inner scope destroys this query before the history lookups start.
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT * FROM PARACAD");
        q.Open();
        // A missing row or column counts as the lock being off, and both are tested before the
        // value is read.
        plat::db::Field* f = q.FindField("BLOQUEIAALTERACAOCNPJCPFCLIENTE");
        if (q.Eof() || !f || f->AsInteger() != 1) return false;
    }
    if (possuiCreditos(codigo)) return true;
    plat::db::Connection& con = Conexao();
    if (TMovirecDao(con).buscar("CODCLIENTE = :PCODCLIENTE", {{"PCODCLIENTE", cod}})) return true;
    // COALESCE makes a null FATURADO count as 'N', so the order is included; a bare comparison
    // with null would leave it out. Only 'X' is excluded.
    if (TPedidocDaoImpl(con).Existe("PEDIDOC.CODCLIENTE = :PCODCLIENTE AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'",
                                    {{"PCODCLIENTE", codigo}}))
        return true;
    // A null STATUSOS becomes 0 and therefore counts, while 11 is left out. The explicit nullptr
    // comparison is needed because unique_ptr does not convert implicitly to bool in a return.
    return TOs_oscabecalhoDAO(con)
               .buscar("OS_OSCABECALHO.CODCLIENTE = :PCODCLIENTE AND COALESCE(OS_OSCABECALHO.STATUSOS, 0) <> 11",
                       {{"PCODCLIENTE", codigo}}) != nullptr;
}
