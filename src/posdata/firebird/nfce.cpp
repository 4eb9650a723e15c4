// NFC-e numbering, contingency flag, the NFC-e, SAT, MF-e and NFS-e settings, and the note
// header with its complement.
#include <cmath>
#include <memory>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "sale/novartis.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/parameters/paranfce.h"
#include "pos-records/tax/cst.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/nfce_comum.h"
#include "records/parametros.h"

using consultas::Inteiro;
using consultas::Numero;
using consultas::Texto;

namespace {

// Both counters, normal and contingency, live in the same row, which is keyed by company and
// normal series.
const char* const kSqlBuscaNumero =
    "SELECT NUMNFCE, NUMNFCECONTINGENCIA, SERIE FROM NUMERNFCE WHERE CODEMPRESA = :PCODEMPRESA AND SERIE = :PSERIE";
// Stores the number it is given and does not add one itself. The limit is tested on the value
// already stored: a row at 999998 can still move to 999999, but a row at 999999 no longer changes.
// IncrementaContador recognises that case by the zero row count.
const char* const kSqlIncrementaNumero =
    "UPDATE NUMERNFCE SET NUMNFCE = :PNUMERO WHERE CODEMPRESA = :PCODEMPRESA AND SERIE = :PSERIE "
    "AND NUMNFCE < 999999";
const char* const kSqlIncrementaContingencia =
    "UPDATE NUMERNFCE SET NUMNFCECONTINGENCIA = :PNUMERO WHERE CODEMPRESA = :PCODEMPRESA AND SERIE = :PSERIE "
    "AND NUMNFCECONTINGENCIA < 999999";

// CarregaParametrosNFCe reads these columns by name, so a setting added there must be added here
// too. The list is explicit, so a database lacking one of the columns fails the whole query and
// none of the settings is loaded.
const char* const kSqlParaNFCe =
    "SELECT DIRETORIOXSD, DIRETORIOXML, TIPOAMBIENTE, UFWS, ARQUIVOLOGOMARCA, DIASALERTA, REGIMETRIBUTARIO, "
    "CODIGOTOKEN, UTILIZACONTINGOFFLINE, UTILIZACERTIFICADOA3, GERARLOG, TEMPOESPERACONTING, CONTINGENCIA, "
    "GERARALERTAS, SOLICITASENHACONTINGOFFLINE, IMPRIMIRDANFE, VERSAOLAYOUT, VERSAOAPL, VERSAOCABECXML, "
    "VERSAODADOSCABECXML, VERSAOCANCXML, VERSAOENVILOTEXML, VERSAOPROCLOTEXML, VERSAOCONSSITXML, VERSAOINUTXML, "
    "VERSAOPROCDISTXML, DESCABATEICMS, PORTALFISCAL, TIPOTRANSMISSAO, MENSAGEMINTERESSECONTRIBUINTE, "
    "SOLICITARCPFCNPJINICIOVENDA, AGRUPARITENSREPETIDOS, TIMEOUTTRANSMISSAO, EXIBEDESCONTOITENS, "
    "USAENDENTREGAVENDADOMICILIO, ACEITAPAGAMENTOPIX, TIPOLANCBANCARIO, IMPRIMECOMPROVANTECARTDIGITAL, "
    "NUMEROVIASCARTDIGITAL FROM PARANFCE WHERE CODEMPRESA = :PCODEMPRESA";

// Opens the file on every call, so an edited value is picked up at the next load. A missing
// section or key gives an empty string. The SAT and MF-e loaders take the equipment's serial
// number from here.
std::string IniPdv(const std::string& secao, const std::string& chave) {
    plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
    return plat::Trim(ini.ReadString(secao, chave, ""));
}

// Exactly "S" counts as true; a lowercase "s", a "1" or anything else reads as false.
bool Flag(plat::db::Query& q, const char* campo) { return Texto(q, campo) == "S"; }
// For columns that hold a number while the parameter holds "S" or "N": 1 becomes "S", and 0, 2 or
// any other number becomes "N".
std::string Int1(plat::db::Query& q, const char* campo) { return Inteiro(q, campo) == 1 ? "S" : "N"; }

} // namespace

// ---- Numbering -------------------------------------------------------------------------------

bool TDmFireBird::EmContingenciaNFCe() {
    plat::db::Query q(TConexao::getInstancia().getConexao());
    // COALESCE makes a NULL flag read as "N", so a company whose flag was never filled in is not
    // in contingency. That is kept apart from a company with no row at all, which is an error
    // below.
    q.SetSQL("SELECT COALESCE(CONTINGENCIA, 'N') AS CONTINGENCIA FROM PARANFCE WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
    q.Open();
    if (q.Eof()) throw plat::Exception("A empresa " + consultas::CodEmpresaPdv(Params()) + " não possui configuração de NFC-e.");
    return plat::Trim(Texto(q, "CONTINGENCIA")) == "S";
}

// Puts the next number and its series on the device without reserving them: the counter moves only
// when IncrementaNumeroNFCe is called. A device that is not a TControleNFCe gives false. The
// contingency check can throw, and nothing here catches it. If no counter row is found, the device
// keeps the number and series it had, and the result is judged on those.
bool TDmFireBird::BuscaNumeroNFCe(TJixImp& Dispositivo) {
    auto* nfce = dynamic_cast<TControleNFCe*>(&Dispositivo);
    if (!nfce) return false;
    const bool contingencia = EmContingenciaNFCe();
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(kSqlBuscaNumero);
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
        q->ParamByName("PSERIE").AsString(plat::Trim(Params().SerieNFCe));
        q->Open();
        if (!q->Eof()) {
            const std::string serie = plat::Trim(Texto(*q, "SERIE"));
            // The separate contingency counter is used when both conditions hold: the company is
            // in contingency and AJUSTESINIEF is 1. The parameter is consulted only in
            // contingency, as && stops at the first false.
            const bool ajusteSinief =
                contingencia && TParaDiv::GetCampoInteger(TParametrosBO::get().getParaDiv("AJUSTESINIEF")) == 1;
            if (ajusteSinief) {
                nfce->setNumeroNota(plat::IntToStr(Inteiro(*q, "NUMNFCECONTINGENCIA")));
                // The contingency series is the normal one plus 900, so series "1" becomes 901. A
                // series that is not a number counts as 0 and becomes 900.
                const long long contingente = plat::StrToInt64Def(serie, 0) + 900;
                nfce->setSerie(TFuncoes::converteSerie(plat::IntToStr(contingente), true, false));
            } else {
                // This branch also serves contingency without the AJUSTESINIEF setting, where
                // notes continue on the normal number and series.
                nfce->setNumeroNota(plat::IntToStr(Inteiro(*q, "NUMNFCE")));
                nfce->setSerie(serie);
            }
            // The access key of an earlier note must not stay attached to the new number.
            nfce->setChaveAcesso("");
        }
    }
    // A counter still at zero starts the numbering at 1. The test relies on getNumeroNota giving
    // the number padded to eight digits; a plain "0" would not match it.
    if (nfce->getNumeroNota() == "00000000") nfce->setNumeroNota("1");
    return !nfce->getNumeroNota().empty() && !nfce->getSerie().empty();
}

namespace {
// A counter that changed no row (unknown series, counter at its end) did not store the number:
// the caller must know, or the number would be issued again.
bool IncrementaContador(TDmFireBird& dm, const char* sql, const std::string& serie, int numero) {
    // No database error leaves this function: each failure shows an alert and returns false, so
    // callers need only test the result.
    try {
        std::unique_ptr<plat::db::Query> q;
        dm.CriaQuery(q);
        q->SetSQL(sql);
        q->ParamByName("PNUMERO").AsInteger(numero);
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(dm.Params()));
        q->ParamByName("PSERIE").AsString(serie);
        if (q->ExecSQL() > 0) return true;
        consultas::Alerta("Não foi possível incrementar no número da nota!\rNenhum contador da série " + serie +
                          " pôde receber o número " + plat::IntToStr(numero) +
                          " (série sem numeração cadastrada ou contador no limite de 999999).");
        return false;
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Não foi possível incrementar no número da nota!\r") + e.what());
        return false;
    }
}
} // namespace

// The series alone selects the counter, so callers must pass the one BuscaNumeroNFCe put on the
// device. A contingency series moves NUMNFCECONTINGENCIA, any other moves NUMNFCE, and the other
// counter stays where it was.
bool TDmFireBird::IncrementaNumeroNFCe(const std::string& Serie, int Numero) {
    if (TFuncoes::serieContingencia(Serie)) return IncrementaNumeroNFCeContingencia(Serie, Numero);
    return IncrementaContador(*this, kSqlIncrementaNumero, Serie, Numero);
}

// The counter row is filed under the normal series, not the one raised by 900, so Serie is
// converted first. The two flags are the reverse of those used in BuscaNumeroNFCe. Without the
// conversion the update would look for a series with no row of its own.
bool TDmFireBird::IncrementaNumeroNFCeContingencia(const std::string& Serie, int Numero) {
    return IncrementaContador(*this, kSqlIncrementaContingencia, TFuncoes::converteSerie(Serie, false, true), Numero);
}

std::unique_ptr<TControleNFCe> TDmFireBird::CriaControleNFCe() { return std::make_unique<TControleNFCe>(); }
// The controller is given a plain pointer to the data module's connection and does not share its
// ownership through it, so the connection must outlive the controller.
std::unique_ptr<TControleNFSe> TDmFireBird::CriaControleNFSe() {
    auto nfse = std::make_unique<TControleNFSe>();
    nfse->setConexao(CnMirvano.get());
    return nfse;
}
// Despite the "Get", nothing is cached: each call builds a new controller that belongs to the
// caller, and settings made on one do not appear on the next.
std::unique_ptr<TControleNFCe> TDmFireBird::GetControleNFCe() { return CriaControleNFCe(); }
std::unique_ptr<TControleNFSe> TDmFireBird::GetControleNFSe() { return CriaControleNFSe(); }

// ---- Settings ----------------------------------------------------------------------------------

void TDmFireBird::CarregaParaNFCe(TParamsEcf& params) { CarregaParametrosNFCe(params); }
void TDmFireBird::CarregaParaSat(TParamsEcf& params) { CarregaParametrosSAT(params); }
void TDmFireBird::CarregaParaMfe(TParamsEcf& params) { CarregaParametrosMFe(params); }
void TDmFireBird::CarregaParaNfse(TParamsEcf& params) { CarregaParametrosNFSe(params); }

// A company without a row leaves the parameters untouched. An error shows an alert and does not
// propagate, so the caller cannot tell a failed load from a good one; fields copied before the
// error keep their new values.
void TDmFireBird::CarregaParametrosNFCe(TParamsEcf& p) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(kSqlParaNFCe);
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        q->Open();
        if (q->Eof()) return;
        p.DiretorioXSD = Texto(*q, "DIRETORIOXSD");
        p.DiretorioXML = Texto(*q, "DIRETORIOXML");
        p.TipoAmbiente = Texto(*q, "TIPOAMBIENTE");
        p.UFWS = Texto(*q, "UFWS");
        p.ArquivoLogomarca = Texto(*q, "ARQUIVOLOGOMARCA");
        p.DiasAlerta = Inteiro(*q, "DIASALERTA");
        p.RegimeTributario = Texto(*q, "REGIMETRIBUTARIO");
        p.CodigoToken = Texto(*q, "CODIGOTOKEN");
        p.UtilizaContingOffLine = Flag(*q, "UTILIZACONTINGOFFLINE");
        p.UtilizaCertificadoA3 = Flag(*q, "UTILIZACERTIFICADOA3");
        p.GerarLog = Flag(*q, "GERARLOG");
        p.DescAbateICMS = Flag(*q, "DESCABATEICMS");
        // The same setting is kept in two forms, a bool and an "S"/"N" text, which must stay in
        // step. CopiaCfe writes the same pair, so the loader that runs last decides it.
        p.DESCINCIDEICMS = p.DescAbateICMS ? "S" : "N";
        p.TempoEsperaConting = Inteiro(*q, "TEMPOESPERACONTING");
        p.Contingencia = Flag(*q, "CONTINGENCIA");
        p.GerarAlertas = Flag(*q, "GERARALERTAS");
        p.SolicitaSenhaContingOffLine = Flag(*q, "SOLICITASENHACONTINGOFFLINE");
        // The column works the other way round from the flags: "0" is what switches printing on,
        // and any other value switches it off.
        p.ImprimirDanfe = Texto(*q, "IMPRIMIRDANFE") == "0";
        p.TipoTransmissao = Flag(*q, "TIPOTRANSMISSAO");
        p.PortalFiscal = Texto(*q, "PORTALFISCAL");
        p.VersaoLayout = Texto(*q, "VERSAOLAYOUT");
        p.VersaoApl = Texto(*q, "VERSAOAPL");
        p.VersaoCabecXML = Texto(*q, "VERSAOCABECXML");
        p.VersaoDadosCabecXML = Texto(*q, "VERSAODADOSCABECXML");
        p.VersaoCancXML = Texto(*q, "VERSAOCANCXML");
        p.VersaoEnviLoteXML = Texto(*q, "VERSAOENVILOTEXML");
        p.VersaoProcLoteXML = Texto(*q, "VERSAOPROCLOTEXML");
        p.VersaoConsSitXML = Texto(*q, "VERSAOCONSSITXML");
        p.VersaoInutXML = Texto(*q, "VERSAOINUTXML");
        p.VersaoProcDistXML = Texto(*q, "VERSAOPROCDISTXML");
        p.MensagemInteresseContribuinte = Texto(*q, "MENSAGEMINTERESSECONTRIBUINTE");
        // Here the column holds "S" or another text, while the SAT table holds a number under the
        // same name, hence the different test there. Both end up as "S" or "N" in the same
        // parameter.
        p.SolicitarCpfCnpjInicioVenda = Flag(*q, "SOLICITARCPFCNPJINICIOVENDA") ? "S" : "N";
        p.AgruparItensRepetidos = Int1(*q, "AGRUPARITENSREPETIDOS");
        p.TimeoutTransmissao = plat::IntToStr(Inteiro(*q, "TIMEOUTTRANSMISSAO"));
        p.ExibeDescontoItens = Int1(*q, "EXIBEDESCONTOITENS");
        p.UsaEndEntregaVendaDomicilio = Int1(*q, "USAENDENTREGAVENDADOMICILIO");
        // This and the two card receipt settings keep their number as text, so a 1 stays "1" and
        // is not turned into "S" as Int1 would do.
        p.ACEITAPAGAMENTOPIX = plat::IntToStr(Inteiro(*q, "ACEITAPAGAMENTOPIX"));
        p.TIPOLANCBANCARIO = Texto(*q, "TIPOLANCBANCARIO");
        p.IMPRIMECOMPROVANTECARTDIGITAL = plat::IntToStr(Inteiro(*q, "IMPRIMECOMPROVANTECARTDIGITAL"));
        p.NUMEROVIASCARTDIGITAL = plat::IntToStr(Inteiro(*q, "NUMEROVIASCARTDIGITAL"));
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um erro ao tentar ler a Tabela ParaNFCe.\r") + e.what());
    }
}

namespace {
// The SAT and MF-e rows share their columns; the maker is numbered from 0 (none).
void CopiaCfe(plat::db::Query& q, TParamsEcf& p) {
    p.CODATIVACAO = Texto(q, "CODATIVACAO");
    p.NUMEROSERIE = Texto(q, "NUMEROSERIE");
    p.DIRETORIOCFE = Texto(q, "DIRETORIOCFE");
    p.LOGOMARCA = Texto(q, "LOGOMARCA");
    p.ASSINATURACNPJS = Texto(q, "ASSINATURACNPJS");
    p.DescAbateICMS = Texto(q, "DESCINCIDEICMS") == "S";
    p.DESCINCIDEICMS = p.DescAbateICMS ? "S" : "N";
}
} // namespace

// The row is chosen by company and by the serial number in the local ini file, so registers of one
// company can each use their own equipment. If no row matches, the parameters stay as they were.
void TDmFireBird::CarregaParametrosSAT(TParamsEcf& p) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT * FROM PARASAT WHERE CODEMPRESA = :PCODEMPRESA AND NUMEROSERIE = :NUMEROSERIE");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        q->ParamByName("NUMEROSERIE").AsString(IniPdv("SAT-CF-E", "NUMEROSERIE"));
        q->Open();
        if (q->Eof()) return;
        // Stored -1, 0, 1, 2 are no maker and the three makers 1 to 3; any other value has no
        // library to bind, so it reads as no maker as well.
        const int fabricante = Inteiro(*q, "FABRICANTE");
        // With the shift by one, a stored -1 gives "0", 0 gives "1" and 2 gives "3"; a stored 5
        // falls outside the range and gives "0".
        p.FABRICANTE = plat::IntToStr(fabricante >= -1 && fabricante <= 2 ? fabricante + 1 : 0);
        CopiaCfe(*q, p);
        // SELECT * returns whatever columns the table has, so this one is looked up before it is
        // read. Where it is absent, the parameter keeps its earlier value, which may come from the
        // NFC-e settings.
        if (q->FindField("SOLICITARCPFCNPJINICIOVENDA"))
            p.SolicitarCpfCnpjInicioVenda = Inteiro(*q, "SOLICITARCPFCNPJINICIOVENDA") == 1 ? "S" : "N";
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um erro ao tentar ler a Tabela ParaSAT.\r") + e.what());
    }
}

void TDmFireBird::CarregaParametrosMFe(TParamsEcf& p) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT * FROM PARAMFE WHERE CODEMPRESA = :PCODEMPRESA AND NUMEROSERIE = :NUMEROSERIE");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        q->ParamByName("NUMEROSERIE").AsString(IniPdv("MF-E", "NUMEROSERIE"));
        q->Open();
        if (q->Eof()) return;
        const int fabricante = Inteiro(*q, "FABRICANTE");
        // The maker is coded differently from SAT: a stored 0 is the one maker known here and
        // becomes "1", while every other value, -1 included, becomes "0".
        p.FABRICANTE = plat::IntToStr(fabricante == 0 ? 1 : 0);
        // These are the same fields the SAT loader fills, FABRICANTE included, so one parameter
        // object holds either SAT or MF-e settings. Loading both leaves the shared fields with the
        // values of the later one.
        CopiaCfe(*q, p);
        p.DIRETORIOINPUT = Texto(*q, "DIRETORIOINPUT");
        p.DIRETORIOOUTPUT = Texto(*q, "DIRETORIOOUTPUT");
        p.CHAVEACESSOVALID = Texto(*q, "CHAVEACESSOVALID");
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um erro ao tentar ler a Tabela ParaMFE.\r") + e.what());
    }
}

// The environment and XML directory go to fields of their own, TIPOAMBIENTENFSE and
// DIRETORIOXMLNFSE, because the NFC-e loader fills TipoAmbiente and DiretorioXML from columns of
// the same name. Both sets can therefore be loaded into one object in either order.
void TDmFireBird::CarregaParametrosNFSe(TParamsEcf& p) {
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT TIPOAMBIENTE, SERIERPS, TIPORPS, DIRETORIOXML FROM PARANFSE WHERE CODEMPRESA = :PCODEMPRESA");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
        q->Open();
        if (q->Eof()) return;
        p.TIPOAMBIENTENFSE = Texto(*q, "TIPOAMBIENTE");
        p.SERIERPS = Texto(*q, "SERIERPS");
        p.TIPORPS = Texto(*q, "TIPORPS");
        p.DIRETORIOXMLNFSE = Texto(*q, "DIRETORIOXML");
    } catch (const std::exception& e) {
        consultas::Alerta(std::string("Ocorreu um erro ao tentar ler a Tabela PARANFSE.\rMotivo: ") + e.what());
    }
}
