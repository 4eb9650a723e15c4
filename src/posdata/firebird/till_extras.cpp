// Mobile-operator promotions and plan prices, popular-pharmacy prescriptions of a sale, and small
// registers: states, the request-code generator, the coupon-validity check, the registration
// import and the switch of the main connection.
#include <memory>
#include <string>

#include "core/conexao.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"
#include "sync-host/import/importacadastros.h"

// Lists the operator promotions as an opened data source. For CLARO the list is limited to
// promotions running on the movement date and to the branch's area code; for other operators only
// the end date is checked, so promotions that have not started yet are listed too.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPromocoesOperadora() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    if (params_.GetNomeOperadora() == "CLARO") {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT TELEFONE FROM FILIAIS WHERE CODEMPRESA = :PEMPRESA");
        q->ParamByName("PEMPRESA").AsString(params_.CodEmpresa);
        q->Open();
        // A missing branch row is not an error here: ddd stays empty, and promotions with a NULL
        // DDDPROMOCAO are still listed.
        const std::string ddd = q->Eof() ? std::string() : posto::Inicio(consultas::Texto(*q, "TELEFONE"), 2);
        lista->SetCommandText("SELECT CODPROMO, DESCPROMO, PROMOCAOPOC, CODPROMO || ' - ' || DESCPROMO AS DESCRICAO, "
                              "SEGUNDOPRODUTOCUSTOZERO FROM PROMOCAOCLARO WHERE DATAINICIAL <= :PDATA AND DATAFINAL "
                              ">= :PDATA AND (DDDPROMOCAO = :PDDD OR DDDPROMOCAO IS NULL OR DDDPROMOCAO = '') ORDER BY "
                              "DESCPROMO");
        lista->ParamByName("PDDD").AsString(ddd);
    } else {
        lista->SetCommandText("SELECT CODPROMO, CODPROMO || ' - ' || DESCPROMO AS DESCRICAO, DATAINICIAL, DATAFINAL "
                              "FROM PROMOCAOCLARO WHERE DATAFINAL >= :PDATA");
    }
    lista->ParamByName("PDATA").AsDate(consultas::DataMovimento());
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPrecosOperadoraVigencia(const std::string& Referencia,
                                                                             const std::string& Tabela,
                                                                             const std::string& CodServ, int CodPromo,
                                                                             int TipoPreco,
                                                                             plat::TDateTime InicioVigencia) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // A CodPromo of 0 asks for prices outside any promotion, which may be held as NULL or as 0,
    // hence the two tests; a plain P.CODPROMO = 0 would drop the NULL rows. Another value, such as
    // 15, selects that promotion's prices alone.
    lista->SetCommandText(catalogo::SqlPrecosOperadora() +
                          (CodPromo != 0 ? " AND P.CODPROMO = :PCodPromo" : " AND (P.CODPROMO IS NULL OR P.CODPROMO = 0)") +
                          " ORDER BY P.REFERENCIA");
    lista->ParamByName("PREFERENCIA").AsString(Referencia);
    lista->ParamByName("PTABELA").AsString(Tabela);
    lista->ParamByName("PINICIOVIGENCIA").AsDateTime(InicioVigencia);
    lista->ParamByName("PTIPOPRECO").AsInteger(TipoPreco);
    lista->ParamByName("PCODSERV").AsString(CodServ);
    // Must follow the same test as the SQL above: with CodPromo 0 the added condition has no
    // PCodPromo parameter to bind.
    if (CodPromo != 0) lista->ParamByName("PCodPromo").AsInteger(CodPromo);
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

namespace {

// Reads one S/N column of a promotion. The column name is joined into the SQL because a parameter
// cannot stand for an identifier, so coluna must stay a fixed name from the code, as in both
// callers below. An unknown promotion gives false, like a flag other than S.
bool FlagPromocao(TDmFireBird& dm, const char* coluna, int codPromo) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(std::string("SELECT ") + coluna + " FROM PROMOCAOCLARO WHERE CODPROMO = :PCODPROMO");
    q->ParamByName("PCODPROMO").AsInteger(codPromo);
    q->Open();
    return !q->Eof() && consultas::Texto(*q, coluna) == "S";
}

} // namespace

bool TDmFireBird::VerificaPromocaoPoc(int CodPromo) { return FlagPromocao(*this, "PROMOCAOPOC", CodPromo); }

bool TDmFireBird::VerificaSegundoProdutoCustoZero(int CodPromo) {
    return FlagPromocao(*this, "SEGUNDOPRODUTOCUSTOZERO", CodPromo);
}

// ---- Popular pharmacy ------------------------------------------------------------------------

void TDmFireBird::GravaDadosReceita(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                                    const std::string& CpfPaciente, const std::string& CrmMedico,
                                    const std::string& UF, const std::string& NumeroAutorizacao,
                                    const std::string& NomePaciente, const std::string& Cancelado,
                                    plat::TDateTime DataPrescricao) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO FARMACIAPOPULARC (CODEMPRESA, PDV, CUPOM, DATAPRESCRICAO, CPFPACIENTE, CRMMEDICO, UF, "
                  "NUMEROAUTORIZACAO, NOMEPACIENTE, CANCELADO) VALUES (:PCODEMPRESA, :PPDV, :PCUPOM, :PDATAPRESCRICAO, "
                  ":PCPFPACIENTE, :PCRMMEDICO, :PUF, :PNUMEROAUTORIZACAO, :PNOMEPACIENTE, :PCANCELADO)");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PPDV").AsString(Pdv);
        q->ParamByName("PCUPOM").AsString(Cupom);
        q->ParamByName("PDATAPRESCRICAO").AsDate(DataPrescricao);
        q->ParamByName("PCPFPACIENTE").AsString(CpfPaciente);
        q->ParamByName("PCRMMEDICO").AsString(CrmMedico);
        q->ParamByName("PUF").AsString(UF);
        q->ParamByName("PNUMEROAUTORIZACAO").AsString(NumeroAutorizacao);
        q->ParamByName("PNOMEPACIENTE").AsString(NomePaciente);
        q->ParamByName("PCANCELADO").AsString(Cancelado);
        q->ExecSQL();
    } catch (const std::exception& e) {
        // Errors come out as plat::Exception with the original text appended, so the message tells
        // a header failure from an item failure, but callers can no longer catch the original
        // exception type.
        throw plat::Exception(std::string("Ocorreu um erro ao gravar cabeçalho da Farmácia Popular: \r") + e.what());
    }
}

void TDmFireBird::GravaItemReceita(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                                   const std::string& Item, const std::string& CodProd, const std::string& CodGrade,
                                   int QuantidadeAutorizada, int Posologia, double ParcelaMS, double ParcelaPaciente) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("INSERT INTO FARMACIAPOPULARI (CODEMPRESA, PDV, CUPOM, ITEM, CODPROD, CODGRADE, QUANTIDADEAUTORIZADA, "
                  "POSOLOGIA, PARCELAMS, PARCELAPACIENTE) VALUES (:PCODEMPRESA, :PPDV, :PCUPOM, :PITEM, :PCODPROD, "
                  ":PCODGRADE, :PQUANTIDADEAUTORIZADA, :PPOSOLOGIA, :PPARCELAMS, :PPARCELAPACIENTE)");
        q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q->ParamByName("PPDV").AsString(Pdv);
        q->ParamByName("PCUPOM").AsString(Cupom);
        q->ParamByName("PITEM").AsString(Item);
        q->ParamByName("PCODPROD").AsString(CodProd);
        q->ParamByName("PCODGRADE").AsString(CodGrade);
        q->ParamByName("PQUANTIDADEAUTORIZADA").AsInteger(QuantidadeAutorizada);
        q->ParamByName("PPOSOLOGIA").AsInteger(Posologia);
        q->ParamByName("PPARCELAMS").AsFloat(ParcelaMS);
        q->ParamByName("PPARCELAPACIENTE").AsFloat(ParcelaPaciente);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro ao gravar itens da Farmácia Popular: \r") + e.what());
    }
}

// Marks the prescription header as cancelled and keeps the row; the FARMACIAPOPULARI items are not
// touched. When no row matches, nothing is updated and no error is raised. A database error passes
// through without the wrapping the inserts add.
void TDmFireBird::CancelaDadosReceita(const std::string& CodEmpresa, const std::string& Pdv,
                                      const std::string& Cupom) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE FARMACIAPOPULARC SET CANCELADO = 'S' WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND CUPOM "
              "= :PCUPOM");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PPDV").AsString(Pdv);
    q->ParamByName("PCUPOM").AsString(Cupom);
    q->ExecSQL();
}

// Writes the prescription of the current sale: one header, then a row per qualifying product. The
// coupon number is asked of the device once, before the inserts, so header and items share it. An
// exception from either insert leaves the method at once, and the remaining items are not written.
void TDmFireBird::GravaReceitaFarmaciaPopular() {
    if (!params_.ControlaFarmaciaPopular) return;
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    const std::string pdv = posto::Pdv4(params_);
    TJixImp& dispositivo = paf::Dispositivo();
    const std::string cupom = dispositivo.getNumeroCupom();
    TDadosReceita receita;
    if (dispositivo.Encerramento) receita = dispositivo.Encerramento->Receita;
    GravaDadosReceita(empresa, pdv, cupom, receita.CpfPaciente, receita.CrmMedico, receita.UF,
                      receita.NumeroAutorizacao, receita.NomePaciente, "N", plat::StrToDate(receita.DataPrescricao));
    TColProdutos& itens = ColProdutos();
    for (int i = 0; i < itens.Count(); ++i) {
        classProduto::TProduto* p = itens.GetItem(i);
        if (!p->FarmaciaPopular || p->Cancelado) continue;
        // The item number is the product's position in the whole list, counted from 0, and skipped
        // products use up their number: of three products with the second cancelled, the rows get
        // 000 and 002.
        GravaItemReceita(empresa, pdv, cupom, paf::Funcoes().IntToStrZero(i, 3), p->CodProd, p->GetCodGrade(),
                         static_cast<int>(p->QuantidadeAutorizada), p->Posologia, p->ParcelaMS, p->ParcelaPaciente);
    }
}

// ---- Small registers -------------------------------------------------------------------------

bool TDmFireBird::VerificaEstado(const std::string& Estado) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT ESTADO FROM ESTADOS WHERE ESTADO = :PESTADO");
    q->ParamByName("PESTADO").AsString(Estado);
    q->Open();
    return !q->Eof();
}

// Advances the generator by one and returns the new value; RDB$DATABASE has exactly one row, so
// GEN_ID runs once. Generators stand outside transactions: a rollback does not give the number
// back, so gaps can appear.
int TDmFireBird::ProximoCodigoSolicitacao() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT GEN_ID(GEN_CODSOLICITACAO,1) AS CODIGO FROM RDB$DATABASE  ");
    q->Open();
    return consultas::Inteiro(*q, "CODIGO");
}

// A step of 0 reads the generator without moving it. Another connection may advance it right
// after, so a new code has to come from ProximoCodigoSolicitacao, not from this value plus one.
int TDmFireBird::CodigoSolicitacaoAtual() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT GEN_ID(GEN_CODSOLICITACAO,0) AS CODIGO FROM RDB$DATABASE  ");
    q->Open();
    return consultas::Inteiro(*q, "CODIGO");
}

// False covers two cases, a cancelled coupon and one with no row in ENCERRA, and the caller cannot
// tell them apart.
bool TDmFireBird::VerificaCupomNaoCancelado(const std::string& Cupom, const std::string& Pdv,
                                            const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // A NULL CANCELADO counts as not cancelled; without COALESCE the comparison NULL <> 'S' would
    // be unknown and the row would drop out.
    q->SetSQL("SELECT CUPOM FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND CUPOM = :PCUPOM AND PDV = :PPDV AND "
              "COALESCE(CANCELADO, 'N') <> 'S'");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PCUPOM").AsString(Cupom);
    q->ParamByName("PPDV").AsString(Pdv);
    q->Open();
    return !q->Eof();
}

void TDmFireBird::ImportaCadastros(const std::string& Arquivo) {
    // The connection is dereferenced below; without one the import is skipped silently.
    if (!CnMirvano) return;
    // The import shows its own message on failure and removes the file when it succeeds.
    TImportaCadastros::ImportaArquivo(consultas::CodEmpresaPdv(params_), *CnMirvano, nullptr, Arquivo);
}

// Switches the main connection and takes ownership of Conexao when it is a different object, so
// the caller must not delete it afterwards. A null pointer changes nothing, not even the stored
// path.
void TDmFireBird::AlteraConexao(plat::db::Connection* Conexao, const std::string& Caminho) {
    if (!Conexao) return;
    Desconecta();
    // Resetting to the pointer already held would destroy the connection still in use, so the same
    // object skips this block. For a new one the reset destroys the old connection, and TConexao
    // is given the new pointer straight after.
    if (Conexao != CnMirvano.get()) {
        CnMirvano.reset(Conexao);
        TConexao::getInstancia().setConexao(CnMirvano.get());
    }
    if (!CnMirvano->Connected()) CnMirvano->Open();
    // Set last, so if Open throws the old path stays in params_.
    params_.CaminhoBanco = Caminho;
}
