/*
 * Answers business questions about a customer (a single field, inactive or not, credits, whether
 * CPF/CNPJ may still change) and changes the active and blocked flags. It also reads service order
 * headers and receivable movements, among them the settlements to reprint and a document's open
 * balance. TClienteBO is one shared object that fetches the connection from TConexao whenever it
 * needs it, while the movement and service order readers work on the connection given to them.
 * Records are read, changed in memory and handed back to the customer DAO, so a change exists in
 * the database only after that last step.
 */
#include "backoffice/customers/clientebo.h"

#include <cctype>

#include "core/conexao.h"
#include "core/messageutil.h"
#include "dav/clientedao.h"
#include "dav/pedidocdao.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "backoffice/customers/forpgto.h"
#include "records/vendas.h"

// The published list goes with the class information that TOs_oscabecalhoDAO hands to TGenericDAO;
// TMovirec below is set up the same way.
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

// The condition is SQL text and the values belong in `parametros`. The caller owns the record;
// bloqueiaAlteracaoCPFCNPJ takes a null result to mean that nothing was found.
std::unique_ptr<TOs_oscabecalho> TOs_oscabecalhoDAO::buscar(const std::string& condicao, const TParametrosSql& parametros) {
    return RetornaRegistroDe<TOs_oscabecalho>(condicao, parametros);
}

TMovirecDao::TMovirecDao(plat::db::Connection& conexao) : TGenericDAO(conexao, "MOVIREC", TMovirec::StaticClassInfo()) {}

std::unique_ptr<TMovirec> TMovirecDao::buscar(const std::string& condicao, const TParametrosSql& parametros) {
    return RetornaRegistroDe<TMovirec>(condicao, parametros);
}

// ---- Settlement movements of the reprint ----

namespace {
// Tells a filled date from an empty edit mask: "  /  /    " has no digit and counts as not filled.
// The cast is needed because isdigit is undefined for negative char values.
bool TemDigitos(const std::string& s) {
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) return true;
    return false;
}
} // namespace

// Lists movements of types 04 and 05 that are not reversed, narrowed by `tipo` and then by each
// filled field of the filter. The statement has no ORDER BY, so a caller that needs an order must
// sort the result.
std::vector<std::unique_ptr<TMovirec>> TMovirecDao::listar(const TFiltroMovirec& filtro, int tipo) {
    // The left join keeps movements whose payment form is empty or no longer registered. The
    // join's column names come from constants, not from typed text.
    std::string sql =
        "SELECT M.CODEMPRESA, M.TIPODOCTO, M.CODDOCTO, M.CODCLIENTE, M.TIPOMOV, M.NUMORD, M.VALORMOV, M.VALORDESC,"
        " M.JUROSMULTA, M.DT_MOVIMENTO, M.DT_VENCIMENTO, M.ORDEMLIQRECEBER, M.CODLIQVALOR, M.CODLIQINTEGRADA,"
        " M.CODFORMAPGTO, F." + std::string(forpgto::Descricao) + " AS DESCFORMA FROM MOVIREC M LEFT JOIN FORPGTO F ON F." +
        forpgto::Codigo + " = M.CODFORMAPGTO"
        " WHERE M.TIPOMOV IN ('04', '05') AND M.ESTORNADO = 'N'";
    switch (tipo) {
    case 0:
        // Kind 0 wants movements tied to none of the three settlements; COALESCE makes a null link
        // count like 0, where a plain comparison would drop the row.
        sql += " AND COALESCE(M.ORDEMLIQRECEBER, 0) <= 0 AND COALESCE(M.CODLIQVALOR, 0) <= 0"
               " AND COALESCE(M.CODLIQINTEGRADA, 0) <= 0";
        break;
    case 1: sql += " AND M.ORDEMLIQRECEBER IS NOT NULL AND M.ORDEMLIQRECEBER > 0"; break;
    case 2: sql += " AND M.CODLIQVALOR IS NOT NULL AND M.CODLIQVALOR > 0"; break;
    case 3: sql += " AND M.CODLIQINTEGRADA IS NOT NULL AND M.CODLIQINTEGRADA > 0"; break;
    // Any other kind sets no condition on the links, so movements of all origins come back.
    default: break;
    }
    // Text that is not a number becomes 0, and the condition stays in the statement: "12a"
    // searches for link 0 instead of being ignored.
    const auto numero = [](const std::string& s) { return plat::StrToIntDef(plat::Trim(s), 0); };
    // Each test for a filled field is repeated below where the value is bound. The two must stay
    // alike, or the statement would have a marker without a value, or a value without a marker.
    if (!plat::Trim(filtro.OrdemLiqReceber).empty()) sql += " AND M.ORDEMLIQRECEBER = :ORDEM";
    if (!plat::Trim(filtro.CodLiqValor).empty()) sql += " AND M.CODLIQVALOR = :LIQVALOR";
    if (!plat::Trim(filtro.CodLiqIntegrada).empty()) sql += " AND M.CODLIQINTEGRADA = :LIQINTEGRADA";
    // Blanks are removed on both sides, from the column here and from the typed number at the
    // binding.
    if (!plat::Trim(filtro.CodDocto).empty()) sql += " AND TRIM(M.CODDOCTO) = :CODDOCTO";
    if (!plat::Trim(filtro.CodCliente).empty()) sql += " AND M.CODCLIENTE = :CODCLIENTE";
    TDateTime ini, fim;
    // The period counts only when both ends are filled and are valid dates; with just one of them
    // the list is not limited by date. `ini` and `fim` are used only when this is true.
    const bool periodo = TemDigitos(filtro.DataInicial) && TemDigitos(filtro.DataFinal) &&
                         plat::TryStrToDate(plat::Trim(filtro.DataInicial), ini) &&
                         plat::TryStrToDate(plat::Trim(filtro.DataFinal), fim);
    if (periodo) sql += " AND M.DT_MOVIMENTO BETWEEN :DATAINI AND :DATAFIM";
    plat::db::Query q(Conexao());
    q.SetSQL(sql);
    if (!plat::Trim(filtro.OrdemLiqReceber).empty()) q.ParamByName("ORDEM").AsInteger(numero(filtro.OrdemLiqReceber));
    if (!plat::Trim(filtro.CodLiqValor).empty()) q.ParamByName("LIQVALOR").AsInteger(numero(filtro.CodLiqValor));
    if (!plat::Trim(filtro.CodLiqIntegrada).empty())
        q.ParamByName("LIQINTEGRADA").AsInteger(numero(filtro.CodLiqIntegrada));
    if (!plat::Trim(filtro.CodDocto).empty()) q.ParamByName("CODDOCTO").AsString(plat::Trim(filtro.CodDocto));
    if (!plat::Trim(filtro.CodCliente).empty()) q.ParamByName("CODCLIENTE").AsString(filtro.CodCliente);
    if (periodo) {
        q.ParamByName("DATAINI").AsDate(ini);
        q.ParamByName("DATAFIM").AsDate(fim);
    }
    std::vector<std::unique_ptr<TMovirec>> r;
    for (q.Open(); !q.Eof(); q.Next()) {
        // Filled field by field, since the list also needs values outside TMovirec's published
        // properties, such as Numord, Valormov and the three settlement links.
        auto m = std::make_unique<TMovirec>();
        auto t = [&](const char* c) { return q.FieldByName(c).AsString(); };
        // Null becomes 0, the same "no link" that kind 0 of the statement assumes.
        auto n = [&](const char* c) { return q.FieldByName(c).IsNull() ? 0 : q.FieldByName(c).AsInteger(); };
        m->Codempresa = t("CODEMPRESA");
        m->Tipodocto = t("TIPODOCTO");
        m->Coddocto = t("CODDOCTO");
        m->Codcliente = t("CODCLIENTE");
        m->Tipomov = t("TIPOMOV");
        m->Numord = t("NUMORD");
        m->Valormov = q.FieldByName("VALORMOV").AsFloat();
        m->Valordesc = q.FieldByName("VALORDESC").AsFloat();
        m->Jurosmulta = q.FieldByName("JUROSMULTA").AsFloat();
        m->Dt_movimento = q.FieldByName("DT_MOVIMENTO").AsDateTime();
        m->Dt_vencimento = q.FieldByName("DT_VENCIMENTO").AsDateTime();
        m->Ordemliqreceber = n("ORDEMLIQRECEBER");
        m->Codliqvalor = n("CODLIQVALOR");
        m->Codliqintegrada = n("CODLIQINTEGRADA");
        m->Codformapgto = plat::Trim(t("CODFORMAPGTO"));
        // The description is read only for a movement that names a payment form; otherwise the
        // field keeps its initial value.
        if (!m->Codformapgto.empty()) m->Descforma = t("DESCFORMA");
        r.push_back(std::move(m));
    }
    return r;
}

// The document's amount plus, for each movement of type 04 or 05 not reversed, interest less
// discount less amount moved. A document of 100 with one movement of 60, discount 5 and interest 2
// leaves 100 + (2 - 5 - 60) = 37. COALESCE works on each term, because one null would make the
// whole movement drop out of the sum.
double TMovirecDao::saldoEmAberto(const TMovirec& m) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT D.VALORDOCTO, (SELECT SUM(COALESCE(M.JUROSMULTA, 0) - COALESCE(M.VALORDESC, 0) -"
             " COALESCE(M.VALORMOV, 0)) FROM MOVIREC M WHERE M.CODEMPRESA = D.CODEMPRESA AND M.CODCLIENTE ="
             " D.CODCLIENTE AND M.TIPODOCTO = D.TIPODOCTO AND M.CODDOCTO = D.CODDOCTO AND M.TIPOMOV IN ('04', '05')"
             " AND M.ESTORNADO = 'N') FROM DOCUREC D WHERE D.CODEMPRESA = :E AND D.CODCLIENTE = :C AND"
             " D.TIPODOCTO = :T AND D.CODDOCTO = :D");
    // These four values together identify the document, so `m` must carry all of them; its amounts
    // are not used.
    q.ParamByName("E").AsString(m.Codempresa);
    q.ParamByName("C").AsString(m.Codcliente);
    q.ParamByName("T").AsString(m.Tipodocto);
    q.ParamByName("D").AsString(m.Coddocto);
    q.Open();
    // A document that is not found also gives 0, so the result alone does not tell it from a
    // settled one.
    if (q.Eof()) return 0;
    // SUM over no rows is null, and the balance is then the full amount. The fields are read by
    // position because the inner select has no name.
    return q.Fields(0).AsFloat() + (q.Fields(1).IsNull() ? 0 : q.Fields(1).AsFloat());
}

namespace {
// For the methods of TClienteBO. Inside the DAO classes the same name means their own member, so
// these two do not mix.
plat::db::Connection& Conexao() { return TConexao::getInstancia().getConexao(); }

// A column name that can go into a statement as it is.
bool NomeDeColuna(const std::string& campo) {
    // The empty test must come first, since the last line reads the first character.
    if (campo.empty() || campo.size() > 63) return false;
    for (char c : campo)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return !std::isdigit(static_cast<unsigned char>(campo[0]));
}

// Gives access to the generic value and existence queries on CLIENTE with a free condition, where
// TClienteDao is used here to fetch and save whole records.
class TClienteValorDao : public TGenericDAO {
public:
    explicit TClienteValorDao(plat::db::Connection& c) : TGenericDAO(c, "CLIENTE", TCliente::StaticClassInfo()) {}
};
} // namespace

// Created on the first call and kept until the program ends; the language guarantees a single
// initialisation even with several threads.
TClienteBO& TClienteBO::getInstancia() {
    static TClienteBO instancia;
    return instancia;
}

// The record belongs to the caller and is a separate object in memory. The methods below test it
// for null before using it.
std::unique_ptr<TCliente> TClienteBO::getCliente(const std::string& codigo) {
    TClienteDao dao(Conexao());
    return dao.buscar(codigo);
}

// Puts the value in `valor` and answers whether a row matches. The second query is what separates
// an empty field from a missing customer, because the value alone may be "" in both cases.
bool TClienteBO::getValorCampoCondicao(const std::string& condicao, const TParametrosSql& parametros,
                                       const std::string& campo, plat::Variant& valor) {
    // A column name cannot be a bound parameter, so it is checked before it goes near a statement;
    // anything but letters, digits and underscore raises an exception and leaves `valor`
    // unchanged.
    if (!NomeDeColuna(campo)) throw plat::Exception("Campo inválido: " + campo);
    TClienteValorDao dao(Conexao());
    const plat::Variant nada("");
    valor = dao.RetornaValor(condicao, campo, nada, parametros);
    return dao.Existe(condicao, parametros);
}

bool TClienteBO::getValorCampo(const std::string& codigo, const std::string& campo, plat::Variant& valor) {
    return getValorCampoCondicao("CODCLIENTE = :PCODCLIENTE", {{"PCODCLIENTE", codigo}}, campo, valor);
}

// Only a stored "N" counts as inactive: an empty flag, or a code without a customer, answers
// false.
bool TClienteBO::clienteDesativado(const std::string& codigo) {
    auto cliente = getCliente(codigo);
    return cliente && plat::Trim(cliente->Ativo) == "N";
}

// Acts only on a customer whose blocked flag is "S" and only when the parameter is above zero.
// Value 1 asks the user first; value 2 unblocks and then tells the user.
bool TClienteBO::desbloqueiaCliente(const std::string& codigo, const std::string& nomeFilial, bool silencioso) {
    auto cliente = getCliente(codigo);
    if (!cliente || plat::Trim(cliente->Codcliente).empty() || plat::Trim(cliente->Clibloqueado) != "S") return false;
    const int libera = TParametrosBO::get().getPararec()->LiberaClienteLiquidacao;
    if (libera <= 0) return false;
    // Changed in memory only. If the user refuses below, the record is discarded and the stored
    // flag stays "S".
    cliente->Clibloqueado = "N";
    auto grava = [&] { TClienteDao(Conexao()).alterar(*cliente); };
    // Writes without a question or a message, whichever positive value the parameter has. The
    // answer is false here too, so a silent caller cannot learn from it that the flag was changed.
    if (silencioso) {
        grava();
        return false;
    }
    // Carries its own closing blank, so the sentences below read correctly with or without a
    // branch name.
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
    if (libera == 2) {
        // Written before the message, so the user is told of the unblocking only once the update
        // has returned without an error.
        grava();
        TMessageUtil::informacao("O cliente " + quem + " foi desbloqueado, \rpois todos os documentos em atraso " +
                                 filial + "foram liquidados.");
        return true;
    }
    return true;
}

// Hands the whole record, as just read, to the update with only this flag changed. An unknown code
// is ignored without an error.
void TClienteBO::desativaCliente(const std::string& codigo) {
    auto cliente = getCliente(codigo);
    if (!cliente) return;
    cliente->Ativo = "N";
    TClienteDao(Conexao()).alterar(*cliente);
}

// Any row for the customer counts; neither its amount nor its state is looked at.
bool TClienteBO::possuiCreditos(const std::string& codigo) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT CREDITOS.DOCUMENTO FROM CREDITOS WHERE CREDITOS.CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codigo);
    q.Open();
    return !q.Eof();
}

// True means the document number may no longer change. The parameter is read first, so with the
// lock turned off none of the usage tables is queried. After that the first trace found decides:
// credits, receivable movements, orders, then service orders.
bool TClienteBO::bloqueiaAlteracaoCPFCNPJ(const std::string& codigo) {
    const std::string cod = plat::Trim(codigo);
    if (cod.empty()) return false;
    {
        // The block ends the parameter query before the others start.
        plat::db::Query q(Conexao());
        q.SetSQL("SELECT * FROM PARACAD");
        q.Open();
        // Looked up without assuming that the column exists: a table without it, or without any
        // row, leaves the change allowed, as does any value other than 1.
        plat::db::Field* f = q.FindField("BLOQUEIAALTERACAOCNPJCPFCLIENTE");
        if (q.Eof() || !f || f->AsInteger() != 1) return false;
    }
    if (possuiCreditos(codigo)) return true;
    plat::db::Connection& con = Conexao();
    // Any movement blocks the change, whatever its type and even if it was reversed, unlike the
    // narrower choice in `listar`.
    if (TMovirecDao(con).buscar("CODCLIENTE = :PCODCLIENTE", {{"PCODCLIENTE", cod}})) return true;
    // An order with a null FATURADO is treated as "N" and therefore blocks; only "X" is left out.
    if (TPedidocDaoImpl(con).Existe("PEDIDOC.CODCLIENTE = :PCODCLIENTE AND COALESCE(PEDIDOC.FATURADO, 'N') <> 'X'",
                                    {{"PCODCLIENTE", codigo}}))
        return true;
    // A null status counts as 0 and so blocks as well; service orders with status 11 are the only
    // ones passed over. The record found is released at once, as just its existence matters.
    return TOs_oscabecalhoDAO(con)
               .buscar("OS_OSCABECALHO.CODCLIENTE = :PCODCLIENTE AND COALESCE(OS_OSCABECALHO.STATUSOS, 0) <> 11",
                       {{"PCODCLIENTE", codigo}}) != nullptr;
}
