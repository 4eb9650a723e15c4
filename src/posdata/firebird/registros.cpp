// Small registers and lookups of the till: media types, the cheque reader's configuration,
// credit-bureau services, the branch, ECF payment forms, branch prices, active products and the
// operator plan prices of a promotion.
#include <memory>

#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/format/format.h"
#include "pos-model/consultas.h"
#include "posdata/consultas_pdv.h"
#include "posdata-interface/controles.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"
#include "sync/sincronizacaojava.h"

using consultas::Texto;

// The returned dataset is already open and belongs to the caller. The command text has to be set
// before Open, since Open runs it.
std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaTiposMidia() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlTiposMidia());
    lista->Open();
    return lista;
}

// Moves a freshly opened list into the data source, so each call runs the media query again
// instead of sharing an earlier result.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsListaCatalogo() {
    return std::make_unique<plat::db::TDataSource>(ListaTiposMidia());
}

// A null control is ignored. KeyField and ListField have to name columns that SqlTiposMidia
// returns, so a renamed column there must be changed here too.
void TDmFireBird::ConfiguraLookupTiposMidia(TDBLookupControl* Controle) {
    if (!Controle) return;
    Controle->ListSource = DsListaCatalogo();
    Controle->KeyField = "CodigoMidia";
    Controle->ListField = "DescricaoMidia";
}

// Codigo is emptied first, so when nothing is found the caller sees an empty string next to the
// message and not the value of an earlier call.
void TDmFireBird::BuscaTipoMidia(const std::string& CodMidia, std::string& Codigo) {
    Codigo.clear();
    const std::string parametro = TFuncoesMirvano().ZerosEsquerda(CodMidia, 4);
    bool achou = false;
    // The prepared value, not the raw CodMidia, is checked and bound. If it fails the check, no
    // query is created and the user gets the same message as for a code with no row.
    if (consultas::CabeNaColuna(parametro, 4)) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlTipoMidia());
        q->ParamByName("PCodigoMidia").AsString(parametro);
        q->Open();
        if (!q->Eof()) {
            achou = true;
            Codigo = Texto(*q, "CODIGOMIDIA");
        }
    }
    if (!achou) consultas::Informacao("Tipo de mídia não cadastrado !");
}

// Fills an object the caller already owns. A null Config, a bank code that fails the width check
// or a bank with no row leaves everything as it was, without a message, so the caller should set
// its defaults beforehand.
void TDmFireBird::BuscaConfLeitor(const std::string& CodBanco, TConfiguracaoLeitor*& Config) {
    if (!Config || !consultas::CabeNaColuna(CodBanco, 3)) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlConfLeitor());
    q->ParamByName("PCodBanco").AsString(CodBanco);
    q->Open();
    if (q->Eof()) return;
    Config->Banco = Texto(*q, "BANCO");
    Config->NumDigConta = consultas::Inteiro(*q, "NUMDIGCONTA");
    Config->InicioConta = consultas::Inteiro(*q, "INICIOCONTA");
}

// Inserts without first looking for an existing row. Whether to call this or AlteraConfLeitor is
// left to the caller.
void TDmFireBird::GravaConfLeitor(TConfiguracaoLeitor* Config) {
    if (!Config) return;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlInsereConfLeitor());
        q->ParamByName("PBanco").AsString(Config->Banco);
        q->ParamByName("PNumDigConta").AsInteger(Config->NumDigConta);
        q->ParamByName("PInicioConta").AsInteger(Config->InicioConta);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The cause is appended after the Portuguese heading, so the caller handles one exception
        // type and still shows the database text.
        throw plat::Exception(std::string("Erro ao tentar gravar a configuração do leitor\r") + e.what());
    }
}

// Binds the same three parameters as GravaConfLeitor, so a new field has to be added to both and
// to BuscaConfLeitor. The row count of ExecSQL is not examined: an update that matches no row
// returns normally.
void TDmFireBird::AlteraConfLeitor(TConfiguracaoLeitor* Config) {
    if (!Config) return;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlAlteraConfLeitor());
        q->ParamByName("PBanco").AsString(Config->Banco);
        q->ParamByName("PNumDigConta").AsInteger(Config->NumDigConta);
        q->ParamByName("PInicioConta").AsInteger(Config->InicioConta);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao tentar alterar a configuração do leitor\r") + e.what());
    }
}

// The statement is the same for both modes; SomenteMarcados filters while reading. The result is a
// list object even when no service qualifies, so callers can count it without a null test.
std::unique_ptr<TColServicosCDL> TDmFireBird::BuscaServicosCDL(bool SomenteMarcados) {
    auto lista = std::make_unique<TColServicosCDL>();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlServicosCDL());
    q->Open();
    for (; !q->Eof(); q->Next()) {
        // Only the exact text "S" counts as marked; an empty value or a lower-case "s" is
        // unmarked.
        const bool marcado = Texto(*q, "CHECKED") == "S";
        if (SomenteMarcados && !marcado) continue;
        auto s = std::make_unique<TServicosCDL>();
        s->Codigo = Texto(*q, "CODIGO");
        s->Descricao = Texto(*q, "DESCRICAO");
        s->Checked = marcado;
        lista->Add(std::move(s));
    }
    return lista;
}

// Returns nullptr when the company of the till has no row, so callers must test the result before
// using it.
std::unique_ptr<TFilial> TDmFireBird::BuscaFilial() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlFilial(params_.UsaSistemaWeb));
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    auto f = std::make_unique<TFilial>();
    f->Cnpj = Texto(*q, "CGC");
    f->RazaoSocial = Texto(*q, "RAZAOSOCIAL");
    f->InscEstadual = Texto(*q, "INSCEST");
    f->InscMunicipal = Texto(*q, "INSCMUNICIPAL");
    f->CodFilialJava = Texto(*q, "COD_FILIAL_JAVA");
    // The column is read as text and trimmed before conversion; a blank or non-numeric value
    // becomes 0.
    f->IdFilialJava = plat::StrToInt64Def(plat::Trim(Texto(*q, "IDFILIALJAVA")), 0);
    return f;
}

bool TDmFireBird::VerificaCadastroFiliais(const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlCadastroFiliais());
    // Only the first three characters identify the company here: "00112" is looked up as "001".
    // Shorter codes pass unchanged.
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa.substr(0, 3));
    q->Open();
    if (consultas::Inteiro(*q, "TOTAL") > 0) return true;
    consultas::Informacao("O cadastro de filiais não foi corretamente preenchido,\rpois alguns campos essenciais não "
                          "contêm dados !\rVide cadastro de filiais antes de iniciar o ECF");
    return false;
}

bool TDmFireBird::ExistemFormasPagtoEcf() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlExistemFormasPagtoEcf());
    q->Open();
    return consultas::Inteiro(*q, "TOTAL") > 0;
}

std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaFormasPagtoEcf() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlFormasPagtoEcf());
    lista->Open();
    return lista;
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsFormasPagtoEcf() {
    return std::make_unique<plat::db::TDataSource>(ListaFormasPagtoEcf());
}

// A result of 0 stands for three cases alike: no row, a null column or a stored price of zero.
// Campo picks a column of the result and does not enter the SQL text.
double TDmFireBird::BuscaPrecoFilial(const std::string& Campo, const std::string& CodProd) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlPrecoFilial(params_.PrecoPorFilial));
    // CODEMPRESA is bound only when the statement was built for prices per branch, so this test
    // must stay in step with the flag given to SqlPrecoFilial.
    if (params_.PrecoPorFilial) q->ParamByName("CODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("CODPROD").AsString(CodProd.substr(0, 6));
    q->Open();
    if (q->Eof()) return 0;
    plat::db::Field* f = q->FindField(Campo);
    // An unknown column is an error of the caller and throws, but only once a row was found;
    // without a row the method has already returned 0.
    if (!f) throw plat::Exception("Field '" + Campo + "' not found");
    return f->IsNull() ? 0 : f->AsFloat();
}

// The integer argument is unnamed and has no effect on the count.
int TDmFireBird::ContaProdutosAtivos(int) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlContaProdutosAtivos());
    q->Open();
    return consultas::Inteiro(*q, "TOTAL");
}

std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaPrecosOperadoraPromocao(const std::string& Referencia,
                                                                                   const std::string& Tabela,
                                                                                   int CodPromo) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlPrecosOperadoraPromocao());
    // All three parameters must be bound before Open, because the list is returned already loaded
    // with the prices for that reference, table and promotion.
    lista->ParamByName("PReferencia").AsString(Referencia);
    lista->ParamByName("PTabela").AsString(Tabela);
    lista->ParamByName("PCodPromo").AsInteger(CodPromo);
    lista->Open();
    return lista;
}

// The data source receives the opened list, so changed arguments need a new data source; the
// existing one keeps the values it was opened with.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPrecosOperadoraPromocao(const std::string& Referencia,
                                                                             const std::string& Tabela, int CodPromo) {
    return std::make_unique<plat::db::TDataSource>(ListaPrecosOperadoraPromocao(Referencia, Tabela, CodPromo));
}
