/*
 * Reads and inserts cities, finds addresses by CEP, and gives the country code of Brazil and the
 * ISS rate of a product. The single-record lookups each run one query and build their record from
 * the first row, null meaning that none matched. The TCidadesBO methods work on the shared
 * connection of TConexao, the others on the one they were given. inserir and the two CEP methods
 * that check for blank text raise failures again with a message of their own, while the other
 * queries let database errors pass.
 */
#include "general/cidades.h"

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/parameters/dbacesso.h"
#include "pos-records/stock/erros.h"

MV_PUBLISHED(TCidades,
    MV_PROP(Codcidade),
    MV_PROP(Cidade),
    MV_PROP(Estado),
    MV_PROP(Codmunicipio),
    MV_PROP(Codsiafi),
    MV_PROP(AliqIRRF),
    MV_PROP(AliqIRRFProd))

MV_PUBLISHED(TCep,
    MV_PROP(Rua),
    MV_PROP(Cidade),
    MV_PROP(Bairro1),
    MV_PROP(Bairro2),
    MV_PROP(Cep),
    MV_PROP(Uf),
    MV_PROP(Tipoloc),
    MV_PROP(Codcidade))

namespace {
// The city of the current row. The withholding rates are read only where the row has them: a
// database without those columns still gives its cities.
std::unique_ptr<TCidades> LeCidade(plat::db::Query& q) {
    // A missing column among the first five raises, whereas an absent rate leaves the member as
    // TCidades initialises it.
    auto c = std::make_unique<TCidades>();
    c->Codcidade = q.FieldByName("CODCIDADE").AsString();
    c->Cidade = q.FieldByName("CIDADE").AsString();
    c->Estado = q.FieldByName("ESTADO").AsString();
    c->Codmunicipio = q.FieldByName("CODMUNICIPIO").AsString();
    c->Codsiafi = q.FieldByName("CODSIAFI").AsString();
    if (plat::db::Field* f = q.FindField("ALIQIRRF")) c->AliqIRRF = f->AsFloat();
    if (plat::db::Field* f = q.FindField("ALIQIRRFPROD")) c->AliqIRRFProd = f->AsFloat();
    return c;
}
} // namespace

TCidadesDao::TCidadesDao(plat::db::Connection& conexao) : conexao_(conexao) {}

std::unique_ptr<TCidades> TCidadesDao::RetornaCidade(const std::string& codCidade) {
    plat::db::Query q(conexao_);
    // Select * lets this query run on a database without the rate columns, which LeCidade then
    // looks for; naming them here would make the statement itself fail.
    q.SetSQL("Select *                         From Cidades                     Where              "
             "               CODCIDADE = :CODCIDADE                                           ");
    q.ParamByName("CODCIDADE").AsString(codCidade);
    q.Open();
    if (q.Eof()) return nullptr;
    return LeCidade(q);
}

std::unique_ptr<TCidades> TCidadesDao::buscarPorMunicipio(const std::string& codMunicipio) {
    plat::db::Query q(conexao_);
    q.SetSQL("Select                           Cidades.Codcidade,               Cidades.Cidade,   "
             "               Cidades.Estado,                  Cidades.Codmunicipio,            "
             "Cidades.Codsiafi,                Cidades.AliqIRRF,                Cidades.AliqIRRFProd"
             "             From Cidades                     Where                              "
             "                                Codmunicipio = :Codmunicipio                     "
             "                ");
    q.ParamByName("Codmunicipio").AsString(codMunicipio);
    // Should several cities share the code, the first row delivered is used; the query asks for no
    // order.
    q.Open();
    if (q.Eof()) return nullptr;
    return LeCidade(q);
}

bool TCidadesDao::inserir(const TCidades& cidade) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Cidades         (                           Cidades.Codcidade,      "
                 "    Cidades.Cidade,             Cidades.Estado,             Cidades.Codmunicipio,"
                 "       Cidades.Codsiafi,           Cidades.AliqIRRF,           Cidades.AliqIRRFProd"
                 "        )                           VALUES                      (               "
                 "            :Codcidade,                 :Cidade,                    :Estado,    "
                 "                :Codmunicipio,              :Codsiafi,                  :AliqIRRF,"
                 "                  :AliqIRRFProd               )                           ");
        q.ParamByName("Codcidade").AsString(cidade.Codcidade);
        q.ParamByName("Cidade").AsString(cidade.Cidade);
        q.ParamByName("Estado").AsString(cidade.Estado);
        q.ParamByName("Codmunicipio").AsString(cidade.Codmunicipio);
        // Taken from the getter, unlike the other values, so what it returns is what is stored,
        // not the bare member.
        q.ParamByName("Codsiafi").AsString(cidade.GetCodsiafi());
        q.ParamByName("AliqIRRF").AsFloat(cidade.AliqIRRF);
        q.ParamByName("AliqIRRFProd").AsFloat(cidade.AliqIRRFProd);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(dbacesso::MensagemErroGravacao("inserir", "TCidadesDao", e));
    }
    return true;
}

TCidadesBO& TCidadesBO::getInstancia() {
    static TCidadesBO instancia;
    return instancia;
}

std::unique_ptr<TCidades> TCidadesBO::buscar(const std::string& codCidade) {
    // The connection is fetched on each call and not kept between calls.
    TCidadesDao dao(TConexao::getInstancia().getConexao());
    return dao.RetornaCidade(codCidade);
}

TPaisesDao::TPaisesDao(plat::db::Connection& conexao) : conexao_(conexao) {}

std::string TPaisesDao::codigoBrasil() {
    plat::db::Query q(conexao_);
    // Matches any country whose name contains BRASIL in whatever case, and the first row wins.
    // Coalesce turns a NULL code into '', so an empty result stands both for no such country and
    // for one without a code.
    q.SetSQL("Select Coalesce(Paises.Codpais,'') Pais From Paises  "
             "Where Upper(Paises.Nomepais) Like '%BRASIL%'       ");
    q.Open();
    if (q.Eof()) return {};
    return q.FieldByName("PAIS").AsString();
}

TCepDAO::TCepDAO(plat::db::Connection& conexao) : conexao_(conexao) {}

std::unique_ptr<TCep> TCepDAO::buscar(const std::string& cep) {
    plat::db::Query q(conexao_);
    // CODCIDADE is not selected, so the record's Codcidade keeps its initial value;
    // buscaCepComCidade is the one that fills it.
    q.SetSQL("SELECT                \r    CEP.RUA,          \r    CEP.CIDADE,       \r"
             "    CEP.BAIRRO1,      \r    CEP.BAIRRO2,      \r    CEP.CEP,          \r"
             "    CEP.UF,           \r    CEP.TIPOLOC       \rFROM                  \r"
             "    CEP               \rWHERE CEP = :CEP      \r                      ");
    q.ParamByName("CEP").AsString(cep);
    q.Open();
    if (q.Eof()) return nullptr;
    auto c = std::make_unique<TCep>();
    c->Rua = q.FieldByName("RUA").AsString();
    c->Cidade = q.FieldByName("CIDADE").AsString();
    c->Bairro1 = q.FieldByName("BAIRRO1").AsString();
    c->Bairro2 = q.FieldByName("BAIRRO2").AsString();
    c->Cep = q.FieldByName("CEP").AsString();
    c->Uf = q.FieldByName("UF").AsString();
    c->Tipoloc = q.FieldByName("TIPOLOC").AsString();
    return c;
}

double AliquotaIssProduto(plat::db::Connection& conexao, const std::string& codProd,
                          const std::string& codEmpresa) {
    plat::db::Query q(conexao);
    // Inner joins run from the branch to its city, to the municipality's service list and to the
    // product's activity; a missing link gives no row and so -1.
    q.SetSQL("Select listaservicosnfse.aliquotaiss\r\n"
             "  From Filiais\r\n"
             "  Join Cidades On Cidades.codcidade = Filiais.codcidade\r\n"
             "  Join Listaservicosnfse On Listaservicosnfse.codmunicipio = Cidades.codmunicipio\r\n"
             "  Join Servico_codatividade\r\n"
             "    On Servico_codatividade.codatividade = Listaservicosnfse.codatividade\r\n"
             "   And Servico_codatividade.codmunicipio = Listaservicosnfse.codmunicipio\r\n"
             " Where servico_codatividade.codprod = :PCodProd\r\n"
             "   And Filiais.codempresa = :PCodEmpresa");
    q.ParamByName("PCodProd").AsString(codProd);
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) return -1;
    // Reading the rate as text separates an empty value from a real zero: "" gives -1, "0" gives
    // 0.
    const std::string aliquota = q.FieldByName("ALIQUOTAISS").AsString();
    if (aliquota.empty()) return -1;
    return plat::StrToFloat(aliquota);
}

// Delivery places
std::vector<std::unique_ptr<TCidades>> TCidadesBO::listaCidades() {
    std::vector<std::unique_ptr<TCidades>> r;
    plat::db::Query q(TConexao::getInstancia().getConexao());
    // Only Codcidade, Cidade and Estado are filled. These records must not be handed to inserir as
    // complete cities, because their municipality code and rates hold initial values.
    q.SetSQL("SELECT CODCIDADE, CIDADE, ESTADO FROM CIDADES ORDER BY CIDADE");
    for (q.Open(); !q.Eof(); q.Next()) {
        auto c = std::make_unique<TCidades>();
        c->Codcidade = q.FieldByName("CODCIDADE").AsString();
        c->Cidade = q.FieldByName("CIDADE").AsString();
        c->Estado = q.FieldByName("ESTADO").AsString();
        r.push_back(std::move(c));
    }
    return r;
}

bool TCepDAO::existeCep(const std::string& cep) {
    // Blank text is answered without a query. Trim serves this test alone; the search uses the
    // text as given.
    if (plat::Trim(cep).empty()) return false;
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("Select Count(*) As Qtde From CEP Where CEP.CEP = :CEP");
        q.ParamByName("CEP").AsString(cep);
        q.Open();
        // Count(*) without grouping yields exactly one row, even for a count of 0, so Eof needs no
        // check.
        return q.FieldByName("QTDE").AsInteger() > 0;
    } catch (const std::exception& e) {
        // Raised rather than answered with false, so that a failed query is not taken for an
        // unregistered CEP. The parts, separated by \r, are the text, the cause and what
        // NomeClasseErro gives for the error.
        throw plat::Exception(std::string("Houve um erro ao verificar se o CEP está cadastrado.\r") + e.what() +
                              "\r" + estoque::NomeClasseErro(e));
    }
}

std::unique_ptr<TCep> TCepDAO::buscaCepComCidade(const std::string& cep) {
    if (plat::Trim(cep).empty()) return nullptr;
    try {
        plat::db::Query q(conexao_);
        // The join goes by city name, so several cities of the same name would give several rows;
        // First 1 keeps one. Left Join still returns the address when no city matches, with a NULL
        // CodCidadeLocal.
        q.SetSQL("Select First 1 Cep.Rua, Cep.Cidade, Cep.Bairro1, Cep.Bairro2, Cep.Cep, Cep.Uf, Cep.Tipoloc, "
                 "Cidades.Codcidade As CodCidadeLocal From Cep Left Join Cidades On Cep.Cidade = Cidades.Cidade "
                 "Where Cep.Cep = :CEP");
        q.ParamByName("CEP").AsString(cep);
        q.Open();
        if (q.Eof()) return nullptr;
        auto c = std::make_unique<TCep>();
        c->Rua = q.FieldByName("RUA").AsString();
        c->Cidade = q.FieldByName("CIDADE").AsString();
        c->Bairro1 = q.FieldByName("BAIRRO1").AsString();
        c->Bairro2 = q.FieldByName("BAIRRO2").AsString();
        c->Cep = q.FieldByName("CEP").AsString();
        // Trimmed here, while buscar returns Uf as the field gives it.
        c->Uf = plat::Trim(q.FieldByName("UF").AsString());
        c->Tipoloc = q.FieldByName("TIPOLOC").AsString();
        // The alias names the code that comes from Cidades, the only value here not taken from
        // Cep.
        c->Codcidade = q.FieldByName("CODCIDADELOCAL").AsString();
        return c;
    } catch (const std::exception& e) {
        // A null result therefore means a blank or unknown CEP, never a failed query.
        throw plat::Exception(std::string("Houve um erro ao consultar CEP com CODCIDADE.\r") + e.what() + "\r" +
                              estoque::NomeClasseErro(e));
    }
}
