// The PAF-ECF side of the fiscal day: the electronic file data of each ECF of a period (records
// R01 to R07), the ECFs a company used with their mirror digests, the reduction lookups of the
// drivers, the stored digests of the protected tables, the software-house record and ECFGERAL.
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/demaisdocumentos.h"
#include "statutory/anexos.h"
#include "statutory/davemitidos.h"
#include "posdata/firebird/catalogo_fiscal_day.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// The brand text that sets demonstration machines apart. BuscaDadosAnexoVI compares it directly
// with the MARCA column, while ListaEcfsUtilizados and VerificaOutroPdvEmUso bind it as a
// parameter. The comparison is exact, so accents, capitals and the encoding of this source have to
// match the stored text.
const char* const kDemonstracao = "DEMONSTRAÇÃO";

// A text column read as a whole number; 0 when it holds none.
int InteiroTexto(plat::db::Query& q, std::string_view campo) {
    // Leading zeros are lost: "000123" becomes 123. Because 0 also stands for blank or non-numeric
    // text, a caller cannot tell those from a stored zero; where the original text matters, the
    // records below keep the column as text too.
    return static_cast<int>(plat::StrToInt64Def(plat::Trim(consultas::Texto(q, campo)), 0));
}

// The R02 to R07 reads: company, machine in four digits and the period.
void ParametrosPeriodo(plat::db::Query& q, const TParamsEcf& params, int maquina, plat::TDateTime ini,
                       plat::TDateTime fim) {
    // Machine 7 is bound as "0007" here, while the ECF list in BuscaDadosAnexoVI wants three
    // digits, "007". The statements passed in must use these four parameter names; anything
    // further, such as the serial number of R06, is bound by the caller afterwards.
    q.ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params));
    q.ParamByName("PMAQUINA").AsString(paf::Funcoes().IntToStrZero(maquina, 4));
    q.ParamByName("PDATAINI").AsDate(ini);
    q.ParamByName("PDATAFIM").AsDate(fim);
}

// A digest read: the first row's column, "" when nothing matches.
std::string Digest(TDmFireBird& dm, const std::string& sql,
                   const std::function<void(plat::db::Query&)>& parametros, const char* campo = "MD5") {
    // The callback runs between SetSQL and Open, when the statement is known but not yet executed.
    // It is called only before this function returns, which is why the callers' lambdas may
    // capture their arguments by reference. An empty result can also mean that the row exists and
    // its column is empty.
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(sql);
    parametros(*q);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, campo);
}

// The stored digests of reductions and other documents are searched by a four-digit machine
// number, so a caller may pass a shorter or blank-padded one. Trimming comes first, so that blanks
// are not taken as part of the number.
std::string MaquinaQuatro(const std::string& maquina) { return paf::Zeros(plat::Trim(maquina), 4); }

} // namespace

// ---- PAF-ECF file data ---------------------------------------------------------------------

std::unique_ptr<TColecaoAnexoVI> TDmFireBird::BuscaDadosAnexoVI(int NumeroMaquina, plat::TDateTime DataIni,
                                                                plat::TDateTime DataFim) {
    // Collects one entry per ECF, each with its R01 data filled here and its R02 to R07 lists
    // built by the methods that follow. A machine number of zero or less means all machines. The
    // result is null, after a message, when no ECF qualifies.
    auto colecao = std::make_unique<TColecaoAnexoVI>();
    {
        std::unique_ptr<plat::db::Query> q;
        // The ECF list is read through CriaQueryServidor, whereas the builders of R02 to R07 use
        // CriaQuery.
        CriaQueryServidor(q, true);
        // The flag asks for the statement with the machine filter. It must follow the same
        // condition as the PMAQUINA binding below, or the statement and its parameters would not
        // agree.
        q->SetSQL(catalogo::SqlPdvFiscAnexoVI(NumeroMaquina > 0));
        q->ParamByName("PCODEMPRESA").AsString(vendas::Empresa(params_));
        // Three digits here, so machine 7 is "007"; the record queries take the same machine as
        // "0007".
        if (NumeroMaquina > 0) q->ParamByName("PMAQUINA").AsString(paf::Funcoes().IntToStrZero(NumeroMaquina, 3));
        q->Open();
        for (; !q->Eof(); q->Next()) {
            const std::string numeroMaquina = plat::Trim(consultas::Texto(*q, "NUMEROMAQUINA"));
            // Demonstration machines and rows without a machine number are passed over, so rows
            // can come back and the collection can still end up empty.
            if (consultas::Texto(*q, "MARCA") == kDemonstracao || numeroMaquina.empty()) continue;
            auto anexo = std::make_unique<TAnexoVI>();
            const int maquina = static_cast<int>(plat::StrToInt64Def(numeroMaquina, 0));
            // The serial number is read once and used three times: for the entry, for R01 and as
            // the search key of R06.
            const std::string serie = consultas::Texto(*q, "NUMSERIEDESCRIPTOGRAFADO");
            anexo->NumeroMaquina = maquina;
            anexo->DataFinal = DataFim;
            anexo->NumeroSerie = serie;
            anexo->CodigoNacional = consultas::Texto(*q, "CODIGONACIONAL");
            TR01& r01 = *anexo->R01;
            // Takes three characters from the second position, counted from 1, so a stored "0012"
            // gives "012".
            r01.NumeroOrdemECF = plat::Copy(consultas::Texto(*q, "NUMEROORDEMECF"), 2, 3);
            r01.NumOrdemECF = plat::Copy(consultas::Texto(*q, "NUMORDEMECF"), 2, 3);
            r01.NumeroSerie = serie;
            r01.Marca = consultas::Texto(*q, "MARCA");
            r01.Modelo = consultas::Texto(*q, "MODELO");
            r01.MFAdicional = consultas::Texto(*q, "MFADICIONAL");
            r01.TipoECF = consultas::Texto(*q, "TIPOECF");
            r01.VersaoSB = consultas::Texto(*q, "VERSAOSB");
            plat::TDateTime instalacao;
            const std::string dataInstalacao = plat::Trim(consultas::Texto(*q, "DATAINSTALACAOSB"));
            // The installation date is text and is accepted only if it is filled in, can be parsed
            // and lies after the zero date. The time is read in the same branch, so a time is not
            // reported without a usable date.
            if (!dataInstalacao.empty() && plat::TryStrToDateTime(dataInstalacao, instalacao) &&
                instalacao.value > 0) {
                r01.DataInstalacaoSB = instalacao;
                r01.HoraInstalacaoSB = consultas::Texto(*q, "HORAINSTALACAOSB");
            } else {
                // Both fields are reset together, which keeps the pair consistent.
                r01.DataInstalacaoSB = plat::TDateTime();
                r01.HoraInstalacaoSB.clear();
            }
            r01.DataInicial = DataIni;
            r01.DataFinal = DataFim;
            // The integer machine number goes to the builders, which pad it themselves. Each
            // builder returns null when the period has no rows, so code that reads the entry must
            // test every one of R02 to R07 before walking it.
            anexo->R02 = MontaRegistrosR02(maquina, serie, DataIni, DataFim);
            anexo->R03 = MontaRegistrosR03(maquina, serie, DataIni, DataFim);
            anexo->R04 = MontaRegistrosR04(maquina, DataIni, DataFim);
            anexo->R05 = MontaRegistrosR05(maquina, DataIni, DataFim);
            anexo->R06 = MontaRegistrosR06(maquina, serie, DataIni, DataFim);
            anexo->R07 = MontaRegistrosR07(maquina, DataIni, DataFim);
            colecao->Add(std::move(anexo));
        }
    }
    // Tested after the loop rather than on the first read, because rows may have been skipped. An
    // ECF without movement in the period still counts as an entry.
    if (colecao->Count() == 0) {
        consultas::Informacao("Nenhum registro encontrado.");
        return nullptr;
    }
    return colecao;
}

// The serial number is accepted but unnamed, so it plays no part in the search; company, machine
// and period decide. The records keep the order of the statement, and no rows gives null instead
// of an empty list.
std::unique_ptr<TR02> TDmFireBird::MontaRegistrosR02(int NumeroMaquina, const std::string&, plat::TDateTime DataIni,
                                                     plat::TDateTime DataFim) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosR02());
    ParametrosPeriodo(*q, params_, NumeroMaquina, DataIni, DataFim);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TR02>();
    for (; !q->Eof(); q->Next()) {
        auto r = std::make_unique<TRelacaoReducaoZ>();
        // The operator is kept twice, in fields whose names differ only in one capital:
        // CodigoOperador is the number, Codigooperador further down is the text as stored. An
        // operator "007" gives 7 in the first and "007" in the second.
        r->CodigoOperador = InteiroTexto(*q, "CODIGOOPERADOR");
        r->CRZ = InteiroTexto(*q, "CRZ");
        r->COO = InteiroTexto(*q, "COO");
        r->CRO = InteiroTexto(*q, "CRO");
        r->DataMovimento = consultas::Data(*q, "DATAMOVIMENTO");
        r->DataEmissao = consultas::Data(*q, "DATAEMISSAO");
        r->HoraEmissao = consultas::Texto(*q, "HORAEMISSAO");
        r->VendaBrutaDiaria = consultas::Numero(*q, "VENDABRUTADIARIA");
        // Only the value 1 sets the flag; 0 or any other number leaves it false.
        r->DescontoISSQN = consultas::Inteiro(*q, "DESCONTOISSQN") == 1;
        r->Codigooperador = consultas::Texto(*q, "CODIGOOPERADOR");
        lista->Add(std::move(r));
    }
    return lista;
}

// Works like the R02 builder, with the serial number again unused, but collects the rows in a
// vector first. Part of the sort key is worked out in this code, so the final order cannot be left
// to the statement.
std::unique_ptr<TR03> TDmFireBird::MontaRegistrosR03(int NumeroMaquina, const std::string&, plat::TDateTime DataIni,
                                                     plat::TDateTime DataFim) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosR03());
    ParametrosPeriodo(*q, params_, NumeroMaquina, DataIni, DataFim);
    q->Open();
    if (q->Eof()) return nullptr;
    std::vector<std::unique_ptr<TDetalheReducaoZ>> linhas;
    for (; !q->Eof(); q->Next()) {
        auto r = std::make_unique<TDetalheReducaoZ>();
        r->NumeroUsuario = InteiroTexto(*q, "CODOPERADOR");
        r->CRZ = InteiroTexto(*q, "CRZ");
        r->Sequencia = consultas::Inteiro(*q, "SEQUENCIA");
        // Sequencia has to be filled before this line, because NomeTotalizador needs it together
        // with the rate code to form the name.
        r->TotalizadorParcial = NomeTotalizador(consultas::Texto(*q, "CODIGOALIQUOTA"), r->Sequencia);
        r->ValorAcumulado = consultas::Numero(*q, "VALORACUMULADO");
        r->DataMovimento = consultas::Data(*q, "DATAMOVIMENTO");
        r->Codigooperador = consultas::Texto(*q, "CODOPERADOR");
        linhas.push_back(std::move(r));
    }
    // One stable sort on the whole key: by reduction, then by totaliser.
    std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) {
        // CRZ is compared as a number, so 9 comes before 10. The totaliser is compared as text,
        // character by character. Rows equal in both keep the order of the query.
        if (a->CRZ != b->CRZ) return a->CRZ < b->CRZ;
        return a->TotalizadorParcial < b->TotalizadorParcial;
    });
    auto lista = std::make_unique<TR03>();
    // The pointers are moved, so the vector holds only nulls afterwards and the list is the sole
    // owner.
    for (auto& r : linhas) lista->Add(std::move(r));
    return lista;
}

// One record per receipt in the order of the statement, or null when the period has none. No
// serial number is taken here, so the receipts are found by company, machine and period alone.
std::unique_ptr<TR04> TDmFireBird::MontaRegistrosR04(int NumeroMaquina, plat::TDateTime DataIni,
                                                     plat::TDateTime DataFim) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosR04());
    ParametrosPeriodo(*q, params_, NumeroMaquina, DataIni, DataFim);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TR04>();
    for (; !q->Eof(); q->Next()) {
        auto r = std::make_unique<TDadosCupomFiscal>();
        r->CodigoOperador = InteiroTexto(*q, "CODIGOOPERADOR");
        r->CCF = InteiroTexto(*q, "CCF");
        r->COO = InteiroTexto(*q, "COO");
        r->DataMovimento = consultas::Data(*q, "DT_MOVIMENTO");
        r->Subtotal = consultas::Numero(*q, "SUBTOTAL");
        r->VlrDesconto = consultas::Numero(*q, "VLRDESCONTO");
        r->IndicadorDesconto = consultas::Texto(*q, "INDICADORDESCONTO");
        r->VlrAcrescimo = consultas::Numero(*q, "VLRACRESCIMO");
        r->IndicadorAcrescimo = consultas::Texto(*q, "INDICADORACRESCIMO");
        r->TotalLiquido = consultas::Numero(*q, "TOTALLIQUIDO");
        // Kept as the stored text and not turned into a bool, unlike the cancelled flag of the
        // outbound invoices.
        r->Cancelado = consultas::Texto(*q, "CANCELADO");
        r->VlrCancAcrescimo = consultas::Numero(*q, "VLRCANCACRESCIMO");
        r->OrdemAplicDescAcresc = consultas::Texto(*q, "ORDEMAPLICDESCACRESC");
        r->NomeCliente = consultas::Texto(*q, "NOMECLIENTE");
        r->CpfCnpj = consultas::Texto(*q, "CPFCNPJ");
        r->Pdv = consultas::Texto(*q, "PDV");
        r->Codigooperador = consultas::Texto(*q, "CODIGOOPERADOR");
        lista->Add(std::move(r));
    }
    return lista;
}

// One record per receipt item, in the order of the statement; null when there is none. COO, CCF
// and the item number are stored as text and read as integers, so blanks become 0.
std::unique_ptr<TR05> TDmFireBird::MontaRegistrosR05(int NumeroMaquina, plat::TDateTime DataIni,
                                                     plat::TDateTime DataFim) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosR05());
    ParametrosPeriodo(*q, params_, NumeroMaquina, DataIni, DataFim);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TR05>();
    for (; !q->Eof(); q->Next()) {
        auto r = std::make_unique<TDetalheCupomFiscal>();
        r->CodigoOperador = InteiroTexto(*q, "CODOPERADOR");
        r->COO = InteiroTexto(*q, "COO");
        r->CodGrade = consultas::Texto(*q, "CODGRADE");
        r->CCF = InteiroTexto(*q, "CCF");
        r->Item = InteiroTexto(*q, "ITEM");
        r->CodProd = consultas::Texto(*q, "CODPROD");
        r->Descricao = consultas::Texto(*q, "DESCRICAO");
        r->Quantidade = consultas::Numero(*q, "QUANTIDADE");
        r->UnidadeSaida = consultas::Texto(*q, "UNIDADESAIDA");
        r->VlrUnit = consultas::Numero(*q, "VLRUNIT");
        r->VlrDesc = consultas::Numero(*q, "VLRDESC");
        r->VlrAcres = consultas::Numero(*q, "VLRACRES");
        r->TotalItem = consultas::Numero(*q, "TOTALITEM");
        r->TotalizadorICMS = consultas::Texto(*q, "TOTALIZADORICMS");
        r->Referencia = consultas::Texto(*q, "REFERENCIA");
        // The rate is written as digits without a separator. With a decimal comma, 18 is formatted
        // as "18,00" and becomes "1800", and 7 becomes "0700". The two leading places of the mask
        // keep the length at four for rates below 100.
        r->AliqICMS = plat::ReplaceAll(plat::FormatFloat("00.00", consultas::Numero(*q, "ALIQICMS")), ",", "");
        r->Cancelado = consultas::Texto(*q, "CANCELADO");
        r->Flag = consultas::Texto(*q, "FLAG");
        r->QtdeCancelada = consultas::Numero(*q, "QTDECANCELADA");
        r->VlrCancelado = consultas::Numero(*q, "VLRCANCELADO");
        r->VlrCancelamentoAcrescimo = consultas::Numero(*q, "VLRCANCELAMENTOACRESCIMO");
        r->IAT = consultas::Texto(*q, "IAT");
        r->IPPT = consultas::Texto(*q, "IPPT");
        // The decimal places travel with the item, so the consumer can write quantity and unit
        // value with the precision recorded for that sale.
        r->CasasDecimaisQtde = consultas::Inteiro(*q, "CASASDECIMAISQTDE");
        r->CasasDecimaisVlr = consultas::Inteiro(*q, "CASASDECIMAISVLR");
        r->Pdv = consultas::Texto(*q, "PDV");
        r->Codigooperador = consultas::Texto(*q, "CODOPERADOR");
        // Only product type "S" is marked "S"; every other type, an empty one included, falls to
        // "T".
        r->IcmsIssqn = consultas::Texto(*q, "TIPOPROD") == "S" ? "S" : "T";
        lista->Add(std::move(r));
    }
    return lista;
}

// The one record builder that uses the serial number, as a search key on top of company, machine
// and period. It has to be the same text as the decrypted serial read in BuscaDadosAnexoVI.
std::unique_ptr<TR06> TDmFireBird::MontaRegistrosR06(int NumeroMaquina, const std::string& NumSerie,
                                                     plat::TDateTime DataIni, plat::TDateTime DataFim) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRegistrosR06());
    ParametrosPeriodo(*q, params_, NumeroMaquina, DataIni, DataFim);
    q->ParamByName("PNUMSERIE").AsString(NumSerie);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TR06>();
    for (; !q->Eof(); q->Next()) {
        auto r = std::make_unique<TDemaisDocumentos>();
        r->CodigoOperador = InteiroTexto(*q, "CODIGOOPERADOR");
        r->COO = InteiroTexto(*q, "COO");
        // GNF, GRG and CDC are read as integers directly, while COO above goes through
        // InteiroTexto because it is treated as a text column.
        r->GNF = consultas::Inteiro(*q, "GNF");
        r->GRG = consultas::Inteiro(*q, "GRG");
        r->CDC = consultas::Inteiro(*q, "CDC");
        r->Denominacao = consultas::Texto(*q, "DENOMINACAO");
        r->DataFinalEmissao = consultas::Data(*q, "DATAFINALEMISSAO");
        r->HoraFinalEmissao = consultas::Texto(*q, "HORAFINALEMISSAO");
        r->DataMovimento = consultas::Data(*q, "DATAMOVIMENTO");
        r->Codigooperador = consultas::Texto(*q, "CODIGOOPERADOR");
        lista->Add(std::move(r));
    }
    return lista;
}

// Unlike the other record builders, this one handles its own exceptions: the user sees the message
// and the method returns null. The remaining records and the next ECFs are therefore still built,
// and a null R07 can mean either no payments or a failed read.
std::unique_ptr<TR07> TDmFireBird::MontaRegistrosR07(int NumeroMaquina, plat::TDateTime DataIni,
                                                     plat::TDateTime DataFim) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlRegistrosR07());
        ParametrosPeriodo(*q, params_, NumeroMaquina, DataIni, DataFim);
        q->Open();
        if (q->Eof()) return nullptr;
        std::vector<std::unique_ptr<TDetalheMeioPagamento>> linhas;
        // Formatted once outside the loop, since all rows belong to the machine that was asked
        // for; it is the same four-digit text that ParametrosPeriodo binds.
        const std::string maquina = paf::Funcoes().IntToStrZero(NumeroMaquina, 4);
        for (; !q->Eof(); q->Next()) {
            auto r = std::make_unique<TDetalheMeioPagamento>();
            r->NumeroUsuario = InteiroTexto(*q, "CODIGOOPERADOR");
            r->Maquina = maquina;
            r->CodigoOperador = consultas::Texto(*q, "CODIGOOPERADOR");
            r->COO = InteiroTexto(*q, "COO");
            r->CCF = consultas::Inteiro(*q, "CCF");
            r->GNF = consultas::Inteiro(*q, "GNF");
            r->MeioPagamento = consultas::Texto(*q, "MEIOPAGTO");
            r->Valor = consultas::Numero(*q, "VALOR");
            r->Cancelado = consultas::Texto(*q, "CANCELADO");
            r->ValorCancelado = consultas::Numero(*q, "VALORCANCELADO");
            r->TipoPagamento = consultas::Inteiro(*q, "TIPOPAGAMENTO");
            linhas.push_back(std::move(r));
        }
        // One stable sort on the whole key: COO, then CCF, then operator.
        std::stable_sort(linhas.begin(), linhas.end(), [](const auto& a, const auto& b) {
            // The three keys are integers, so 99 comes before 100. Several payments of one receipt
            // share all three and stay in the order in which the query delivered them, thanks to
            // the stable sort.
            if (a->COO != b->COO) return a->COO < b->COO;
            if (a->CCF != b->CCF) return a->CCF < b->CCF;
            return a->NumeroUsuario < b->NumeroUsuario;
        });
        auto lista = std::make_unique<TR07>();
        for (auto& r : linhas) lista->Add(std::move(r));
        return lista;
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Houve um erro ao consultar o registro dos valores \rutilizados nos documentos "
                                      "emitidos.") +
                          e.what());
        return nullptr;
    }
}

// Lists the ECFs of the company given by the caller, not the one in params_. Null means that the
// statement returned no row.
std::unique_ptr<TColECFUtilizados> TDmFireBird::ListaEcfsUtilizados(const std::string& CodEmpresa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlEcfsUtilizados());
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->ParamByName("PMARCA").AsString(kDemonstracao);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColECFUtilizados>();
    for (; !q->Eof(); q->Next()) {
        auto ecf = std::make_unique<TECFUtilizado>();
        ecf->Maquina = consultas::Texto(*q, "MAQUINA");
        ecf->NumSerie = consultas::Texto(*q, "NUMSERIE");
        ecf->CodEmpresa = consultas::Texto(*q, "CODEMPRESA");
        ecf->GeraIntegracao = consultas::Texto(*q, "GERAINTEGRACAO");
        ecf->NumeroOrdemECF = consultas::Texto(*q, "NUMEROORDEMECF");
        ecf->Marca = consultas::Texto(*q, "MARCA");
        ecf->Modelo = consultas::Texto(*q, "MODELO");
        ecf->CodigoNacional = consultas::Texto(*q, "CODIGONACIONAL");
        ecf->TipoECF = consultas::Texto(*q, "TIPOECF");
        ecf->VersaoSB = consultas::Texto(*q, "VERSAOSB");
        ecf->DataInstalacaoSB = consultas::Texto(*q, "DATAINSTALACAOSB");
        ecf->HoraInstalacaoSB = consultas::Texto(*q, "HORAINSTALACAOSB");
        ecf->MFAdicional = consultas::Texto(*q, "MFADICIONAL");
        ecf->NumeroMaquina = consultas::Texto(*q, "NUMEROMAQUINA");
        // Runs one more query for each ECF while the outer one is still open. It relies on Maquina
        // having been filled above, and it uses the company of the call rather than the CODEMPRESA
        // column of the row.
        ecf->Md5 = BuscaMd5EspelhoPdvFisc(ecf->Maquina, CodEmpresa);
        lista->Add(std::move(ecf));
    }
    return lista;
}

std::string TDmFireBird::BuscaMd5EspelhoPdvFisc(const std::string& Maquina, const std::string& CodEmpresa) {
    // Shared by ListaEcfsUtilizados and BuscaMd5PdvFisc, so a change in the expected form of the
    // machine number affects both. Nothing is padded here; the machine is bound as it comes.
    return Digest(*this, catalogo::SqlMd5EspelhoPdvFisc(), [&](plat::db::Query& q) {
        q.ParamByName("PMAQUINA").AsString(Maquina);
        q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    });
}

// ---- Reduction lookups ---------------------------------------------------------------------

std::string TDmFireBird::BuscaCrz(const std::string& DataMovimento) {
    // Till number and serial number are asked of the connected device, so the answer concerns that
    // ECF only; the caller supplies nothing but the movement date, as text.
    TJixImp& ecf = paf::Dispositivo();
    return Digest(
        *this, catalogo::SqlBuscaCrz(),
        [&](plat::db::Query& q) {
            q.ParamByName("CodEmp").AsString(paf::EmpresaRegistro(params_));
            q.ParamByName("Maq").AsString(ecf.getNumeroCaixa());
            q.ParamByName("Serie").AsString(ecf.getNumeroSerie());
            q.ParamByName("dtmov").AsString(DataMovimento);
        },
        "CRZ");
}

// The inverse of BuscaCrz: from the reduction counter to its movement date, again for the device
// in use. A default TDateTime means that the reduction was not found, so callers have to check for
// it before showing the date.
plat::TDateTime TDmFireBird::BuscaDataReducaoCrz(const std::string& Crz) {
    TJixImp& ecf = paf::Dispositivo();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDataReducaoCrz());
    q->ParamByName("PCrz").AsString(Crz);
    q->ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PMaquina").AsString(ecf.getNumeroCaixa());
    q->ParamByName("PNumSerie").AsString(ecf.getNumeroSerie());
    q->Open();
    return q->Eof() ? plat::TDateTime() : consultas::Data(*q, "DATAMOVIMENTO");
}

bool TDmFireBird::VerificaOutroPdvEmUso() {
    // The machine numbers are copied out first, so the list query is closed before the status of
    // each machine is read.
    std::vector<std::string> maquinas;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlOutrosPdvs());
        // The number of the current till is passed along with the demonstration brand so that the
        // statement can set them apart from the other machines.
        q->ParamByName("PNumeroMaquina").AsString(paf::Dispositivo().getNumeroCaixa());
        q->ParamByName("PMarca").AsString(kDemonstracao);
        q->Open();
        for (; !q->Eof(); q->Next()) maquinas.push_back(consultas::Texto(*q, "NUMEROMAQUINA"));
    }
    for (const std::string& maquina : maquinas) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlPdvEmUso());
        // The status is asked for today's date by the computer's clock. Only that day is checked.
        q->ParamByName("PDataMov").AsDate(plat::Date());
        q->ParamByName("PMaquina").AsString(maquina);
        q->ParamByName("PCodEmp").AsString(paf::EmpresaRegistro(params_));
        q->Open();
        // The first machine marked "S" settles the answer and the rest are not read. A machine
        // without a row for today counts as not in use, and with no other machines the loop does
        // not run and the result is false.
        if (!q->Eof() && consultas::Texto(*q, "EMUSO") == "S") return true;
    }
    return false;
}

plat::TDateTime TDmFireBird::BuscaDataUltimoMovimento(const std::string& CodProd, const std::string& CodGrade) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDataUltimoMovimento());
    q->ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PCodGrade").AsString(CodGrade);
    q->Open();
    // A product and grid without movement gives a default TDateTime instead of an error, the same
    // convention as in BuscaDataReducaoCrz.
    return q->Eof() ? plat::TDateTime() : consultas::Data(*q, "DT_MOVIMENTO");
}

// ---- Stored PAF-ECF digests ----------------------------------------------------------------

std::string TDmFireBird::BuscaMd5Pedido(const std::string& CodPedido, const std::string& TipoPedido,
                                        const std::string&) {
    // The third argument is unnamed and does not affect the search. The order type is part of the
    // key, so the same number under another type is a different record.
    return Digest(*this, catalogo::SqlMd5Pedido(), [&](plat::db::Query& q) {
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
        q.ParamByName("PTipopedido").AsString(TipoPedido);
        q.ParamByName("PCodPedido").AsString(CodPedido);
    });
}

std::string TDmFireBird::BuscaMd5DavTxt(const std::string& CodDav) {
    // Searches by company and DAV code only and reads the default MD5 column.
    return Digest(*this, catalogo::SqlMd5DavTxt(), [&](plat::db::Query& q) {
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
        q.ParamByName("PCodDav").AsString(CodDav);
    });
}

std::string TDmFireBird::BuscaMd5Estoque(const std::string& CodProd, const std::string& CodGrade,
                                         const std::string&) {
    // Product and grid together form the key. The last argument is accepted but takes no part in
    // the search.
    return Digest(*this, catalogo::SqlMd5Estoque(), [&](plat::db::Query& q) {
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
        q.ParamByName("PCodProd").AsString(CodProd);
        q.ParamByName("PCodGrade").AsString(CodGrade);
    });
}

std::string TDmFireBird::BuscaMd5Produto(const std::string& CodProd) {
    // The one digest search of this group that binds no company; the product code alone is the
    // key.
    return Digest(*this, catalogo::SqlMd5Produto(),
                  [&](plat::db::Query& q) { q.ParamByName("PCodProd").AsString(CodProd); });
}

std::string TDmFireBird::BuscaMd5PdvFisc(const std::string& Maquina) {
    // Keeps the last three characters, so "0007" becomes "007", and then uses the search by
    // company and machine. The reduction digests below go the other way and widen the number to
    // four digits.
    return BuscaMd5EspelhoPdvFisc(plat::RightStr(Maquina, 3), paf::EmpresaRegistro(params_));
}

std::string TDmFireBird::BuscaMd5ReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                          plat::TDateTime DataMov) {
    // Machine, serial number and movement date are all needed, because one till number may have
    // been served by different ECFs over time.
    return Digest(*this, catalogo::SqlMd5ReducaoZ(), [&](plat::db::Query& q) {
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
        q.ParamByName("PMaquina").AsString(MaquinaQuatro(Maquina));
        q.ParamByName("PNumSerie").AsString(NumSerie);
        q.ParamByName("PDataMov").AsDate(DataMov);
    });
}

std::string TDmFireBird::BuscaMd5DetalheReducaoZ(const std::string& Maquina, const std::string& NumSerie,
                                                 const std::string& Sequencia, plat::TDateTime DataMovimento) {
    // Adds the sequence to the key of the reduction itself, so each totaliser line has a digest of
    // its own. The sequence is bound as text, exactly as passed.
    return Digest(*this, catalogo::SqlMd5DetalheReducaoZ(), [&](plat::db::Query& q) {
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
        q.ParamByName("PMaquina").AsString(MaquinaQuatro(Maquina));
        q.ParamByName("PNumSerie").AsString(NumSerie);
        q.ParamByName("PDataMovimento").AsDate(DataMovimento);
        q.ParamByName("PSequencia").AsString(Sequencia);
    });
}

std::string TDmFireBird::BuscaMd5Cupom(const std::string& Pdv, const std::string& Cupom) {
    // Till and receipt numbers are bound as they come, with no padding, so the caller has to pass
    // them in the form in which they are stored.
    return Digest(*this, catalogo::SqlMd5Cupom(), [&](plat::db::Query& q) {
        q.ParamByName("PPdv").AsString(Pdv);
        q.ParamByName("PCupom").AsString(Cupom);
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
    });
}

std::string TDmFireBird::BuscaMd5R7Cupom(const std::string& Pdv, const std::string& Cupom) {
    // Uses the same statement and key as BuscaMd5Cupom but reads the MD5R7 column. The statement
    // must therefore go on returning both columns.
    return Digest(
        *this, catalogo::SqlMd5Cupom(),
        [&](plat::db::Query& q) {
            q.ParamByName("PPdv").AsString(Pdv);
            q.ParamByName("PCupom").AsString(Cupom);
            q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
        },
        "MD5R7");
}

std::string TDmFireBird::BuscaMd5ItemCupom(const std::string& Pdv, const std::string& Cupom, const std::string& Item,
                                           const std::string& CodProd, const std::string& CodGrade) {
    // The item number alone is not the whole key: product and grid are bound too, so a caller
    // holding the wrong product for an item gets an empty text.
    return Digest(*this, catalogo::SqlMd5ItemCupom(), [&](plat::db::Query& q) {
        q.ParamByName("PPdv").AsString(Pdv);
        q.ParamByName("PCupom").AsString(Cupom);
        q.ParamByName("PItem").AsString(Item);
        q.ParamByName("PCodprod").AsString(CodProd);
        q.ParamByName("PCodGrade").AsString(CodGrade);
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
    });
}

std::string TDmFireBird::BuscaMd5DemaisDocumentos(const std::string& Maquina, const std::string& NumSerie,
                                                  const std::string& COO, plat::TDateTime DataMovimento) {
    // Machine is widened to four digits as for the reductions, while COO is bound as text without
    // any padding.
    return Digest(*this, catalogo::SqlMd5DemaisDocumentos(), [&](plat::db::Query& q) {
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
        q.ParamByName("PMaquina").AsString(MaquinaQuatro(Maquina));
        q.ParamByName("PNumSerie").AsString(NumSerie);
        q.ParamByName("PDataMovimento").AsDate(DataMovimento);
        q.ParamByName("PCOO").AsString(COO);
    });
}

std::string TDmFireBird::BuscaMd5Sangria(const std::string& CodSangria, const std::string& Usuario) {
    // The user belongs to the key next to the withdrawal code and the company, so the digest is
    // found only for the user who is passed in.
    return Digest(*this, catalogo::SqlMd5Sangria(), [&](plat::db::Query& q) {
        q.ParamByName("PCodSangria").AsString(CodSangria);
        q.ParamByName("PUsuario").AsString(Usuario);
        q.ParamByName("PCodEmpresa").AsString(paf::EmpresaRegistro(params_));
    });
}

void TDmFireBird::BuscaDadosSoftwareHouse(std::string& NumeroSerie, std::string& CnpjUsuario, std::string& CnpjDesenv,
                                          std::string& NomeAplicativo, std::string& Md5Paf) {
    // The outputs are cleared before the query, so after an empty table, or an exception in the
    // read, the caller holds five empty texts and not values left from an earlier call.
    NumeroSerie.clear();
    CnpjUsuario.clear();
    CnpjDesenv.clear();
    NomeAplicativo.clear();
    Md5Paf.clear();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlSoftwareHouse());
    q->Open();
    // The method reports nothing itself; five empty texts are the only sign that there is no
    // record. When there are several rows, the first one counts.
    if (q->Eof()) return;
    NumeroSerie = consultas::Texto(*q, "NUMEROSERIE");
    CnpjUsuario = consultas::Texto(*q, "CNPJUSUARIO");
    CnpjDesenv = consultas::Texto(*q, "CNPJDESENV");
    NomeAplicativo = consultas::Texto(*q, "NOMEAPLICATIVO");
    Md5Paf = consultas::Texto(*q, "MD5PAF");
}

// ---- ECFGERAL ------------------------------------------------------------------------------

bool TDmFireBird::ExisteEcfGeral(const std::string& Pdv, plat::TDateTime DataReducao, const std::string& CodEmpresa) {
    // Tells whether a row exists for till, reduction date and company, without reading any column.
    // GravaEcfGeral depends on this key being the one its own statements write.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlExisteEcfGeral());
    q->ParamByName("PPdv").AsString(Pdv);
    q->ParamByName("PDtUltRed").AsDate(DataReducao);
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->Open();
    return !q->Eof();
}

bool TDmFireBird::GravaEcfGeral(TDadosReducaoZ* Dados) {
    // Till and company are taken once and used both for the existence test and for the binding, so
    // the row that was looked for is the row that is written.
    const std::string pdv = paf::Dispositivo().getNumeroCaixa();
    const std::string empresa = paf::EmpresaRegistro(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The test runs a complete query of its own before this statement is set. Insert and update
    // then share the bindings below, so both must know the same parameter names. Saving the same
    // reduction again updates its row instead of adding a second one.
    q->SetSQL(ExisteEcfGeral(pdv, Dados->DataMovimento, empresa) ? catalogo::SqlAtualizaEcfGeral()
                                                                 : catalogo::SqlInsereEcfGeral());
    q->ParamByName("PPDV").AsString(pdv);
    q->ParamByName("PDTULTRED").AsDate(Dados->DataMovimento);
    // The reduction counter is stored in ten places: "123" becomes "0000000123".
    q->ParamByName("PNUMULTRED").AsString(paf::Zeros(Dados->Crz, 10));
    // The net sales are not a field of the reduction data; they are the taxed total worked out
    // from its rates.
    q->ParamByName("PTOTVENDLIQ").AsFloat(Dados->Aliquotas.GetTotalTributado());
    q->ParamByName("PCANCELAMENTO").AsFloat(Dados->Cancelamentos);
    q->ParamByName("PDESCONTOS").AsFloat(Dados->Descontos);
    double grandeTotal = 0;
    // The grand total arrives as text. It is tried as it stands first, then with the point turned
    // into a comma, so "1234.56" can be read where the decimal separator is a comma. The order
    // matters: a text that is already valid is never altered.
    if (!plat::TryStrToFloat(plat::Trim(Dados->GrandeTotal), grandeTotal))
        plat::TryStrToFloat(plat::ReplaceAll(plat::Trim(Dados->GrandeTotal), ".", ","), grandeTotal);
    q->ParamByName("PGRADTOTAL").AsFloat(grandeTotal);
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    // Only the execution is wrapped. A failure there is thrown again with the context of the
    // operation in front of the original message, so the caller must be ready for an exception.
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Ocorreu um erro durante a gravação da ECFGeral !\rMotivo: ") + e.what());
    }
    // The method returns true or throws; false does not occur, so failure has to be handled
    // through the exception.
    return true;
}
