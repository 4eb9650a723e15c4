// Customers of a sale: lookup (with the web-edition fallback), the customer of a coupon, the
// customer search, the payment terms and conventions the current customer may use, one
// convention, the quick registration with its numbering, and the taxpayer-number checks.
#include <cctype>
#include <memory>

#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/format/format.h"
#include "sale/encerramento.h"
#include "pos-model/logecf.h"
#include "pos-model/registros.h"
#include "posdata-interface/controles.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"
#include "sync-host/services/servicospdv.h"
#include "sync/sincronizacaojava.h"

using consultas::Texto;

namespace {

// The customer of the sale being closed, reached through the fiscal printer device. It is null
// when there is no device, no closing or no customer in the closing. The pointer is borrowed: the
// closing keeps ownership, so callers must not delete it or hold it beyond the closing.
ClassCliente::TCliente* ClienteCorrente() {
    TJixImp* dispositivo = ImpressoraFiscal();
    return dispositivo && dispositivo->Encerramento ? dispositivo->Encerramento->Cliente.get() : nullptr;
}

// The customer model of a row of the lookup statement, by layout.
std::unique_ptr<ClassCliente::TCliente> ClienteDaLinha(plat::db::Query& q, bool usaPosto) {
    auto c = ClassCliente::CriaCliente();
    c->CodCliente = Texto(q, "CODCLIENTE");
    c->Nome = Texto(q, "NOME");
    c->Endereco = Texto(q, "ENDERECO");
    c->Bairro = Texto(q, "BAIRRO");
    c->Numero = Texto(q, "NUMERO");
    c->Complemento = Texto(q, "COMPLEMENTO");
    c->CGCCPF = Texto(q, "CGCCPF");
    c->InscEst = Texto(q, "INSCEST");
    c->CodCidade = Texto(q, "CODCIDADE");
    c->DescCidade = Texto(q, "DESCCIDADE");
    c->Estado = Texto(q, "ESTADO");
    c->Pessoa_FJ = Texto(q, "PESSOA_FJ");
    c->Fone = Texto(q, "FONE");
    c->Cep = Texto(q, "CEP");
    c->Contato = Texto(q, "CONTATO");
    c->CodPrazo = Texto(q, "CODPRAZO");
    c->PrazoPgtoLiberado = Texto(q, "PRAZOPGTOLIBERADO");
    c->Email = Texto(q, "EMAIL");
    c->CodPais = Texto(q, "CODPAIS");
    // The two flags lean opposite ways: only an explicit "S" blocks and only an explicit "N"
    // deactivates, so empty columns give an unblocked, active customer.
    c->Bloqueado = Texto(q, "CLIBLOQUEADO") == "S";
    c->Ativo = Texto(q, "ATIVO") != "N";
    // Each layout reads columns the other one does not, so usaPosto must be the same flag the
    // statement was built with.
    if (!usaPosto) {
        c->PrefixCelular = Texto(q, "PREFIXCELULAR");
        c->Celular = Texto(q, "CELULAR");
        c->NumeroNFe = Texto(q, "NUMERONFE");
        c->LimiteCredito = consultas::Numero(q, "LIMITECREDITO");
        c->Enderecoent = Texto(q, "ENDERECOENT");
        c->Bairroent = Texto(q, "BAIRROENT");
        c->Numeroent = Texto(q, "NUMEROENT");
        c->Complementoent = Texto(q, "COMPLEMENTOENT");
        c->CodCidadeent = Texto(q, "CODCIDADEENT");
        c->DescCidadeent = Texto(q, "DESCCIDADEENT");
        c->Estadoent = Texto(q, "ESTADOENT");
        c->Cepent = Texto(q, "CEPENT");
        c->Enderecocob = Texto(q, "ENDERECOCOB");
        c->Bairrocob = Texto(q, "BAIRROCOB");
        c->Numerocob = Texto(q, "NUMEROCOB");
        c->Complementocob = Texto(q, "COMPLEMENTOCOB");
        c->CodCidadecob = Texto(q, "CODCIDADECOB");
        c->DescCidadecob = Texto(q, "DESCCIDADECOB");
        c->Estadocob = Texto(q, "ESTADOCOB");
        c->Cepcob = Texto(q, "CEPCOB");
        // This layout reads no columns for these two flags, so they are set here.
        // BuscaPrazosCliente later tests UsaNotinhas to choose its statement.
        c->UsaCartaFrete = false;
        c->UsaNotinhas = false;
    } else {
        c->UsaCartaFrete = Texto(q, "USACARTAFRETE") == "S";
        c->UsaNotinhas = Texto(q, "USANOTINHAS") == "S";
        c->ExigeKm = Texto(q, "EXIGEKM") == "S";
        c->PlacaObrigatoria = Texto(q, "PLACAOBRIGATORIA") == "S";
        c->Placa = Texto(q, "PLACA");
        c->Km = Texto(q, "KM");
    }
    return c;
}

} // namespace

// Reads the customer once, and a second time after an import from the web edition when
// UtilizaDavJava is on and the first read finds nothing. Each path that returns null has already
// shown its message, so callers need not add one. The caller owns the result, which does not
// become the current customer by this call.
std::unique_ptr<ClassCliente::TCliente> TDmFireBird::BuscaCliente(const std::string& codigo) {
    TParamsEcf& p = params_;
    const bool usaPosto = p.UsaPosto == "S";
    // Codes are stored with eight characters: "123" is looked up as "00000123", and of a longer
    // text only the first eight characters count.
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(codigo, 8).substr(0, 8);
    // Both reads share this statement and parameter; only the web filter differs. Each call
    // returns a new open query, positioned on the first row or at the end.
    auto le = [&](bool comFiltroWeb) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlBuscaCliente(usaPosto, comFiltroWeb));
        q->ParamByName("PCODCLIENTE").AsString(parametro);
        q->Open();
        return q;
    };
    std::unique_ptr<plat::db::Query> q = le(p.UtilizaDavJava);
    if (q->Eof()) {
        if (!p.UtilizaDavJava) {
            consultas::Alerta("Cliente não Cadastrado!");
            return nullptr;
        }
        // When the service function is set it takes the place of the member import. Either way the
        // import receives the padded code, the same one the second read uses.
        const bool importou =
            ImportaClienteWebServico ? ImportaClienteWebServico(parametro) : ImportaClienteWeb(parametro);
        if (!importou) {
            consultas::Alerta("Cliente não Cadastrado!");
            return nullptr;
        }
        // The import wrote the customer: it is read again by its code, with the active check.
        q = le(false);
        if (q->Eof()) {
            consultas::Alerta("Cliente não Cadastrado!");
            return nullptr;
        }
    }
    // Checked for both reads, so a customer that was just imported can still be refused here.
    if (Texto(*q, "ATIVO") == "N") {
        consultas::Alerta("Este Cliente não está ativo!");
        return nullptr;
    }
    return ClienteDaLinha(*q, usaPosto);
}

// Answers the default customer ClienteAv unless the coupon has a row of its own. With
// AgruparVendas on, the default is returned without any query.
std::string TDmFireBird::BuscaClienteCupom(const std::string& cupom) {
    if (params_.AgruparVendas == "S") return params_.ClienteAv;
    std::string codigo = params_.ClienteAv;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlClienteCupom());
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PPdv").AsString(TFuncoesMirvano().ZerosEsquerda(params_.Pdv, 4));
    q->ParamByName("PCupom").AsString(cupom);
    q->Open();
    // A row replaces the default even when its CODCLIENTE is empty, so the fallback covers only a
    // missing row.
    if (!q->Eof()) codigo = Texto(*q, "CODCLIENTE");
    return codigo;
}

namespace {
// The columns the customer search may be asked to filter on: those the configured search
// selects, or any column of CLIENTE (qualified names included).
bool ColunaPermitida(plat::db::Connection& conexao, const std::string& coluna) {
    // Names are split into table and column, with CLIENTE assumed when there is no dot: "
    // cliente.nome " gives CLIENTE and NOME, and "cep" gives CLIENTE and CEP.
    std::string nome = plat::UpperCase(plat::Trim(coluna));
    std::string tabela = "CLIENTE";
    const auto ponto = nome.find('.');
    if (ponto != std::string::npos) {
        tabela = nome.substr(0, ponto);
        nome = nome.substr(ponto + 1);
    }
    // An empty text or a bare "Cliente." ends here with an empty name. CIDADES is accepted only
    // when written as a qualifier.
    if (nome.empty() || (tabela != "CLIENTE" && tabela != "CIDADES")) return false;
    // Only letters, digits and underscores pass, so a second dot, a space or an operator is
    // refused before the dictionary is asked. The cast is needed because isalnum is undefined for
    // negative char values, which accented letters can be.
    for (char c : nome)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    // The database's own dictionary decides whether the column exists. Firebird keeps unquoted
    // names in upper case, which is why the name was upper-cased above.
    plat::db::Query q(conexao);
    q.SetSQL("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C");
    q.ParamByName("T").AsString(tabela);
    q.ParamByName("C").AsString(nome);
    q.Open();
    return q.FieldByName("N").AsInteger() > 0;
}

// A customer's name is compared upper-cased, whatever case another writer stored it in (the
// indexes of the upper-cased names serve the search); any other column (a code, a number, the
// city) as it is stored.
bool ColunaDeNome(const std::string& coluna) {
    std::string nome = plat::UpperCase(plat::Trim(coluna));
    // rfind with position 0 works as a "starts with" test, and the eight characters removed are
    // "CLIENTE.". A name qualified with CIDADES keeps its prefix and so is never taken for a
    // customer's name.
    if (nome.rfind("CLIENTE.", 0) == 0) nome.erase(0, 8);
    return nome == "NOME" || nome == "NOMEFANTASIA";
}
} // namespace

// Adds the conditions and the order to the configured search text, then opens the list and hands
// it over inside the data source. The text from MontaSqlPesquisaCliente must therefore end where a
// Where can follow. A column that ColunaPermitida refuses raises an exception instead of giving an
// empty list.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPesquisaCliente(const std::string& coluna,
                                                                      const std::string& nome) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // A name made of the single character 255 returns a list with no statement and not opened. The
    // column is not checked in that case.
    if (nome == std::string(1, static_cast<char>(255))) return std::make_unique<plat::db::TDataSource>(std::move(lista));
    // The column becomes part of the statement: only a column of the customer (or its city) may.
    if (!ColunaPermitida(*CnMirvano, coluna))
        throw plat::Exception("Coluna de pesquisa de cliente inválida: " + coluna);
    // This flag settles the condition, the case of the pattern and whether PInicio is bound. The
    // three must agree, because only the name condition receives that parameter.
    const bool porNome = ColunaDeNome(coluna);
    std::string sql = MontaSqlPesquisaCliente() + " Where " +
                      (porNome ? plat::db::CondicaoIniciaCom(coluna, ":PNome || '%'", ":PInicio")
                               : coluna + " Like :PNome || '%'") +
                      " And Coalesce(Cliente.Ativo, 'S') <> 'N'";
    // With UtilizaDavJava, customers that have a row in CartCon are left out of the search.
    if (params_.UtilizaDavJava)
        sql += " And Not Exists (Select Distinct CartCon.CodCliente From CartCon Where CartCon.CodCliente = "
               "Cliente.CodCliente)";
    sql += " Order By Nome";
    lista->SetCommandText(sql);
    // Both parameters derive from this one text, so the fixed start always belongs to the pattern
    // being searched. The text is cut to 50 characters and, for names, upper-cased to match the
    // upper-cased comparison: "jo" searches for names that begin with "JO".
    const std::string padrao = porNome ? plat::AnsiUpperCase(nome.substr(0, 50)) : nome.substr(0, 50);
    lista->ParamByName("PNome").AsString(padrao);
    if (porNome) lista->ParamByName("PInicio").AsString(plat::db::InicioFixo(padrao));
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

// Chooses between two statements. A current customer with UsaNotinhas, in the UsaPosto layout,
// gets the terms tied to its own code; otherwise, including when there is no current customer, the
// general list is opened. The caller owns the open list.
std::unique_ptr<plat::db::TDataSet> TDmFireBird::BuscaPrazosCliente() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    ClassCliente::TCliente* cliente = ClienteCorrente();
    if (params_.UsaPosto == "S" && cliente && cliente->UsaNotinhas) {
        lista->SetCommandText(catalogo::SqlPrazosClienteNotinhas());
        lista->ParamByName("PCODCLI").AsString(TFuncoesMirvano().ZerosEsquerda(cliente->CodCliente, 8));
    } else {
        lista->SetCommandText(catalogo::SqlPrazosCliente(params_.UtilizaDavJava));
    }
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsDadosCliente() {
    return std::make_unique<plat::db::TDataSource>(BuscaPrazosCliente());
}

// Opens the list in one of the variants of SqlClienteCorrente, picked by two independent filters:
// the CTF filter, considered only with UsaPosto, and the web branch filter, considered only with
// UtilizaDavJava.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsClienteCorrente() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    bool filtroCtf = false;
    if (params_.UsaPosto == "S") {
        // Stays empty when there is no current customer or no row for it, and empty counts as not
        // "S". The filter is therefore on by default and only an explicit "S" turns it off.
        std::string usaCtf;
        if (ClassCliente::TCliente* cliente = ClienteCorrente()) {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(catalogo::SqlUsaCtfCliente());
            q->ParamByName("PCodCliente").AsString(cliente->CodCliente);
            q->Open();
            if (!q->Eof()) usaCtf = Texto(*q, "USACTF");
        }
        filtroCtf = usaCtf != "S";
    }
    // Remains empty when the branch is not found or has no web code. The same test selects the
    // variant and binds PCODFILIALJAVA, so the parameter is set only when the filter was asked
    // for.
    std::string filialWeb;
    if (params_.UtilizaDavJava)
        if (auto filial = BuscaFilial()) filialWeb = filial->CodFilialJava;
    lista->SetCommandText(catalogo::SqlClienteCorrente(filtroCtf, !filialWeb.empty()));
    if (!filialWeb.empty()) lista->ParamByName("PCODFILIALJAVA").AsString(filialWeb);
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

// Does not return null: a code that is too long or has no row gives a TConvenio with just its
// default values, so callers must look at the fields to know whether it was found.
std::unique_ptr<TConvenio> TDmFireBird::BuscaConveniado(const std::string& codigo) {
    auto convenio = std::make_unique<TConvenio>();
    // Codes are padded to four characters but may have up to six: "12" is searched as "0012",
    // while "123456" goes through unchanged.
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(codigo, 4);
    if (!consultas::CabeNaColuna(parametro, 6)) return convenio;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlConveniado(params_.UsaSistemaWeb, params_.UtilizaDavJava));
    q->ParamByName("pcodigo").AsString(parametro);
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->Open();
    if (q->Eof()) return convenio;
    convenio->Codigo = Texto(*q, "CODIGO");
    convenio->Nome = Texto(*q, "NOME");
    convenio->CodCliente = Texto(*q, "CODCLIENTE");
    convenio->DiaVencimento = consultas::Inteiro(*q, "DIAVENCIMENTO");
    convenio->PercDesc = consultas::Numero(*q, "PERCDESC");
    convenio->ContaCxa = Texto(*q, "CONTACXA");
    convenio->CartaoDebito = Texto(*q, "CARTAODEBITO") == "S";
    convenio->TipoConvenio = consultas::Inteiro(*q, "TIPOCONVENIO") != 0;
    // Read under the same flag that was passed to the statement, as are the web codes below. A
    // change to one of these conditions must be made in the catalogue statement too.
    if (params_.UsaSistemaWeb) convenio->ConvPromoOper = Texto(*q, "CONVPROMOOPER") == "S";
    // Copied while the row can still be read, because the query is released before BuscaPrazo runs
    // its own lookup. Without a term code CondPag keeps its default.
    const std::string prazo = Texto(*q, "CODPRAZO");
    if (params_.UtilizaDavJava) {
        convenio->CodConvJava = Texto(*q, "COD_CONV_JAVA");
        convenio->CodConvPlanoJava = Texto(*q, "COD_CONV_PLANO_JAVA");
        convenio->TipoJava = Texto(*q, "TIPO_JAVA");
    }
    LiberaQuery(q);
    if (!prazo.empty()) convenio->CondPag = BuscaPrazo(prazo);
    return convenio;
}

// ---- Quick registration --------------------------------------------------------------------------

void TDmFireBird::TipoPessoa(const std::string& CgcCpf, std::string& Tipo) {
    // Dashes, slashes and dots are dropped before counting: "111.222.333-44" leaves 11 characters
    // and gives "F", while "11.222.333/0001-44" leaves 14 and gives "J". Nothing else is
    // validated, and an empty number also gives "F".
    std::string limpo;
    for (char c : CgcCpf)
        if (c != '-' && c != '/' && c != '.') limpo += c;
    Tipo = limpo.size() < 12 ? "F" : "J";
}

namespace {
// Whether the quick registration writes the three phone fields. The insert, the update and the
// binding in GravaClienteRapido all depend on this answer, so they must keep using the same one.
// It is false only with UsaPosto "S" when the web registration does not apply.
bool GravaFones(const TParamsEcf& p) {
    return p.UsaPosto != "S" || (p.UtilizaDavJava && p.GravaCliente != "N");
}
// Whether new codes are also checked against the web edition's numbering. Any GravaCliente other
// than "N", an empty one included, counts as yes.
bool UsaClienteWeb(const TParamsEcf& p) { return p.UtilizaDavJava && p.GravaCliente != "N"; }
} // namespace

// The output parameter hides the Texto helper inside this method, so the helper would need its
// full name here.
void TDmFireBird::SqlAlteraClienteRapido(std::string& Texto) const {
    Texto = catalogo::SqlAlteraClienteRapido(GravaFones(params_));
}

// The second write of the quick registration. The code comes as its own argument because a new
// customer's model still has an empty CodCliente until the registration is confirmed.
void TDmFireBird::GravaEnderecoNfeCliente(const std::string& CodCliente, ClassCliente::TCliente* Cliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlGravaEnderecoNfeCliente());
    q->ParamByName("PCODCLIENTE").AsString(CodCliente);
    q->ParamByName("PENDERECONFE").AsString(Cliente->Endereco);
    q->ParamByName("PNUMERONFE").AsString(Cliente->Numero);
    q->ExecSQL();
}

// An error from the service leaves as a plat::Exception with one common text in front, and Codigo
// is not assigned in that case.
void TDmFireBird::BuscaProximoCodigoClienteWeb(std::string& Codigo) {
    try {
        if (!ProximoCodigoClienteWebServico)
            throw plat::Exception("Falha ao buscar proximo codigo cliente do Mirvano Web. Motivo: serviço indisponível.");
        Codigo = ProximoCodigoClienteWebServico(consultas::CodEmpresaPdv(params_));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao buscar o proximo código de cliente no Mirvano Web. Motivo: ") +
                              e.what());
    }
}

// Reads the counter, adds one, compares the result with the web numbering when that applies, and
// stores it before giving the code out. Each call uses up a number, even if the caller then
// rejects the code.
void TDmFireBird::ProximoCodigoCliente(std::string& Codigo) {
    TFuncoesMirvano f;
    TLogECF::getInstancia().Debug("TDmFireBird", "Grava novo cliente.");
    // The prefix does two jobs: it is the key of the counter row and, in local numbering, the
    // start of the code. Each company has its own sequence when CodClienteEmp is "S"; otherwise
    // all share "00".
    const std::string prefixo = params_.CodClienteEmp == "S" ? consultas::CodEmpresaPdv(params_) : std::string("00");
    // Without a counter row numbering starts at 1, and existe later decides between updating the
    // row and creating it.
    long long proximo = 1;
    bool existe = false;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlNumeroClientes());
        q->ParamByName("PCodEmpresa").AsString(prefixo);
        q->Open();
        if (!q->Eof()) {
            existe = true;
            proximo = static_cast<long long>(consultas::Numero(*q, "NUMEROCLIENTES")) + 1;
        }
    }
    const bool web = UsaClienteWeb(params_);
    // The higher number wins, so neither side falls behind. If the local counter gives 42 and the
    // web gives 50, the web text becomes the code and 50 is stored; if the web gives 30 or a text
    // that is not a number, the code is "00000042". This path pads to eight digits and adds no
    // prefix.
    if (web) {
        std::string codigoWeb;
        BuscaProximoCodigoClienteWeb(codigoWeb);
        const long long numeroWeb = plat::StrToInt64Def(plat::Trim(codigoWeb), 0);
        if (numeroWeb > proximo) {
            Codigo = codigoWeb;
            proximo = numeroWeb;
        } else {
            Codigo = f.ZerosEsquerda(plat::IntToStr(proximo), 8);
        }
    }
    // A failed write of the counter is logged and raised again, which stops the registration
    // instead of letting it go on with a number that was not stored.
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        // A prefix without a counter row gets one, so the next call goes on from here.
        q->SetSQL(existe ? catalogo::SqlAtualizaNumeroClientes() : catalogo::SqlCriaNumeroClientes());
        q->ParamByName("PNumero").AsFloat(static_cast<double>(proximo));
        q->ParamByName("PCodEmpresa").AsString(prefixo);
        q->ExecSQL();
    } catch (const std::exception& e) {
        TLogECF::getInstancia().Erro("TDmFireBird", std::string("Falha ao gravar novo cliente. ") + e.what());
        throw plat::Exception(std::string("Ocorreu um erro durante a alteração do código máximo do cliente:") +
                              e.what());
    }
    // Local numbering only: with prefix "00" and number 42 the code is "00000042". The web path
    // has already set its code.
    if (!web) Codigo = prefixo + f.ZerosEsquerda(plat::IntToStr(proximo), 6);
}

// A code too long for the column answers false, the same as a code nobody uses.
bool TDmFireBird::ExisteCodigoCliente(const std::string& Codigo) {
    if (!consultas::CabeNaColuna(Codigo, 8)) return false;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlExisteCodigoCliente());
    q->ParamByName("PCodCliente").AsString(Codigo);
    q->Open();
    // Read without an Eof test, so the statement has to return a row even when the count is zero.
    return consultas::Inteiro(*q, "TOTAL") > 0;
}

// An empty CodCliente means a new customer and any other value an update. The customer row, the
// NF-e address and the counter are written under one transaction object, so leaving before
// Confirma undoes them together.
void TDmFireBird::GravaClienteRapido(ClassCliente::TCliente* Cliente) {
    const bool fones = GravaFones(params_);
    TTransacaoPropria transacao(*this);
    try {
        std::string codigo = Cliente->CodCliente;
        std::string sql;
        if (!codigo.empty()) {
            SqlAlteraClienteRapido(sql);
        } else {
            // The counter may point at a code already in the table, so numbers are drawn until a
            // free one appears: if 43 and 44 are taken, the third turn yields 45. Each turn moves
            // the counter forward, which is what lets the loop end.
            do ProximoCodigoCliente(codigo);
            while (ExisteCodigoCliente(codigo));
            sql = catalogo::SqlInsereClienteRapido(fones);
        }
        std::string tipo;
        TipoPessoa(Cliente->CGCCPF, tipo);
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(sql);
        // The helper holds q by reference, so it may be used only until LiberaQuery below.
        auto texto = [&](const char* nome, const std::string& valor) { q->ParamByName(nome).AsString(valor); };
        texto("PCODCLIENTE", codigo);
        texto("PNOME", Cliente->Nome);
        // One address fills three groups of parameters: PCEP, PCEPCOB and PCEPENT all receive Cep,
        // for example. The model's separate billing and delivery fields are not read here.
        for (const char* sufixo : {"", "COB", "ENT"}) {
            const std::string s = sufixo;
            texto(("PENDERECO" + s).c_str(), Cliente->Endereco);
            texto(("PNUMERO" + s).c_str(), Cliente->Numero);
            texto(("PBAIRRO" + s).c_str(), Cliente->Bairro);
            texto(("PESTADO" + s).c_str(), Cliente->Estado);
            texto(("PCODCIDADE" + s).c_str(), Cliente->CodCidade);
            texto(("PCEP" + s).c_str(), Cliente->Cep);
        }
        texto("PPESSOA_FJ", tipo);
        texto("PCGCCPF", Cliente->CGCCPF);
        texto("PINSCEST", Cliente->InscEst);
        texto("PATIVO", Cliente->Ativo ? "S" : "N");
        texto("PCLIBLOQUEADO", Cliente->Bloqueado ? "S" : "N");
        // A date of zero stands for "not informed" and is bound as null, so that it is not stored
        // as a real day.
        if (Cliente->DtNascimento.value > 0)
            q->ParamByName("PDT_NASCIMENTO").AsDate(Cliente->DtNascimento);
        else
            q->ParamByName("PDT_NASCIMENTO").Clear();
        texto("PEMAIL", Cliente->Email);
        // These parameters exist only in the statements built with the phone fields, hence the
        // same flag.
        if (fones) {
            texto("PFONE", Cliente->Fone);
            texto("PCELULAR", Cliente->Celular);
            texto("PPREFIXCELULAR", Cliente->PrefixCelular);
        }
        q->ExecSQL();
        LiberaQuery(q);
        GravaEnderecoNfeCliente(codigo, Cliente);
        transacao.Confirma();
        // The model gets its code only after the commit. After a failure a new customer still has
        // an empty code, and a new attempt is again treated as an insert.
        Cliente->CodCliente = codigo;
    } catch (const std::exception& e) {
        // The transaction object rolls back what this registration did.
        throw plat::Exception(e.what());
    }
}

// True means the number is already registered; a blank number or one longer than 18 characters
// answers false without a query. The number is bound as received, punctuation included. Avisa only
// controls the message, not the result.
bool TDmFireBird::VerificaClienteCadastrado(const std::string& CgcCpf, bool Avisa) {
    if (plat::Trim(CgcCpf).empty()) return false;
    if (!consultas::CabeNaColuna(CgcCpf, 18)) return false;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlClienteCadastrado());
    q->ParamByName("PCgcCpf").AsString(CgcCpf);
    q->Open();
    if (q->Eof()) return false;
    if (Avisa)
        consultas::Alerta("Cliente já cadastrado!\rCódigo: " + Texto(*q, "CODCLIENTE") + "\r" + "Nome: " +
                          Texto(*q, "NOME"));
    return true;
}

// True means that no returned cheque was counted, the opposite sense to VerificaClienteCadastrado.
// A number that does not fit 20 characters also answers true.
bool TDmFireBird::VerificaChequesDevolvidos(const std::string& CgcCpf) {
    if (!consultas::CabeNaColuna(CgcCpf, 20)) return true;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlChequesDevolvidos());
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PCgcCpf").AsString(CgcCpf);
    q->Open();
    return consultas::Inteiro(*q, "TOTAL") == 0;
}

// True means no overdue debt was counted. The company's ATUALIZAEST is read first because it
// decides which database is asked: "N" goes to the server connection, while any other value, or no
// row, stays on the local one.
bool TDmFireBird::VerificaDebitosCliente(const std::string& CgcCpf) {
    std::string atualizaEst;
    {
        std::unique_ptr<plat::db::Query> qryParamEcf;
        CriaQuery(qryParamEcf);
        qryParamEcf->SetSQL(catalogo::SqlAtualizaEstParamEcf());
        qryParamEcf->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
        qryParamEcf->Open();
        if (!qryParamEcf->Eof()) atualizaEst = Texto(*qryParamEcf, "ATUALIZAEST");
    }
    std::unique_ptr<plat::db::Query> q;
    if (atualizaEst == "N") {
        CriaQueryServidor(q, true);
        // The message only warns. The check goes on with the query already created, and its result
        // is still returned.
        if (!CnMirvanoServ || !CnMirvanoServ->Connected())
            consultas::Informacao("Não foi possivel conectar ao servidor. \rA validação do sacado será feita no banco "
                                  "de dados local!");
    } else {
        CriaQuery(q);
    }
    if (!consultas::CabeNaColuna(CgcCpf, 18)) return true;
    q->SetSQL(catalogo::SqlDebitosCliente(params_.FinancClienteTodasFiliais));
    q->ParamByName("PCgcCpf").AsString(CgcCpf);
    // Bound only when the search is limited to one company, matching the variant of the statement
    // chosen above.
    if (!params_.FinancClienteTodasFiliais) q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    // The grace period moves the limit back from the movement date: with the movement on the 20th
    // and a Carencia of 5, the date bound is the 15th.
    q->ParamByName("PData").AsDate(plat::IncDay(consultas::DataMovimento(), -params_.Carencia));
    q->Open();
    return consultas::Inteiro(*q, "NUMDIVIDAS") == 0;
}

// Only the first two characters of the state are used; a shorter or empty text is bound as it is.
// The list is returned open and belongs to the caller.
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaCidadesEstado(const std::string& Estado) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlCidadesEstado());
    lista->ParamByName("PEstado").AsString(Estado.substr(0, 2));
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsCidadesEstado(const std::string& Estado) {
    return std::make_unique<plat::db::TDataSource>(ListaCidadesEstado(Estado));
}

// Binds the control to the cities of one state, so it has to be called again when the state
// changes. The two field names must match columns returned by SqlCidadesEstado. A null control is
// ignored.
void TDmFireBird::ConfiguraLookupCidades(TDBLookupControl* Controle, const std::string& Estado) {
    if (!Controle) return;
    Controle->ListSource = DsCidadesEstado(Estado);
    Controle->KeyField = "CodCidade";
    Controle->ListField = "Cidade";
}
