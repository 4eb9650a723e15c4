// What the sending screen checks after a transmission, the bulk status of the EPEC route, the lot
// file of stored documents, the outcome of the A3 full send and the SVC group of a state.
#include <exception>
#include <filesystem>
#include <set>

#include "bindings/orders/retconsrecinfe.h"
#include "bindings/nfe/vinculo.h"
#include "core/conexao.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/emissaonfe.h"
#include "nfe/sending/log.h"
#include "nfe/sending/msgerronfe.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "nfe/sending/auxiliarnfe.h"

using G = TClassGerarXmlNfe;

using namespace nfeenvio;

namespace {

// The column name is joined into the SQL because a name cannot be bound as a parameter, so callers
// pass fixed literals. The alias V lets one read serve whichever column is asked. A branch without
// a row and a null column both come back as "", so the caller cannot tell them apart.
std::string ColunaParanfe(plat::db::Connection& conexao, const std::string& codEmpresa, const char* coluna) {
    plat::db::Query q(conexao);
    q.SetSQL(std::string("SELECT ") + coluna + " AS V FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    return q.Eof() || q.FieldByName("V").IsNull() ? std::string() : plat::Trim(q.FieldByName("V").AsString());
}

// Only the integer 1 turns the synchronous mode on. A missing row, a null or a text that is no
// number falls to the default 0 and counts as asynchronous.
bool Sincrono(plat::db::Connection& conexao, const std::string& codEmpresa) {
    return plat::StrToIntDef(ColunaParanfe(conexao, codEmpresa, "USAENVIOSINCRONO"), 0) == 1;
}

struct Linha {
    bool achou = false;
    std::string status, chave, protocolo, retorno;
};

// Reads the invoice's state as it is at this moment; the result is a copy and does not follow
// later updates. The number is trimmed and the series padded as the table keeps it, so series "1"
// finds the row stored as "01". Without a row the texts stay empty, which the callers treat like a
// row with nothing recorded yet.
Linha LeLinha(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& serie,
              const std::string& numNF) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT STATUS, CHAVEACESSO, PROTOCOLO, RETORNOENVIOXML FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA "
             "AND NUMNF = :NUMNF AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(plat::Trim(numNF));
    q.ParamByName("SERIE").AsString(SerieGravada(serie));
    q.Open();
    Linha l;
    if (q.Eof()) return l;
    auto campo = [&q](const char* nome) {
        plat::db::Field& f = q.FieldByName(nome);
        return f.IsNull() ? std::string() : f.AsString();
    };
    l.achou = true;
    l.status = plat::Trim(campo("STATUS"));
    l.chave = plat::Trim(campo("CHAVEACESSO"));
    l.protocolo = plat::Trim(campo("PROTOCOLO"));
    // Left untrimmed, unlike the other columns: ConfereChaveRetorno writes it back to disk as the
    // answer file, byte for byte.
    l.retorno = campo("RETORNOENVIOXML");
    return l;
}

// The status letter alone is not enough: a row with status "A" and a blank protocol still counts
// as not authorised.
bool ContaComoAutorizada(const Linha& l) {
    return (l.status == "A" || l.status == "G" || l.status == "L") && !l.protocolo.empty();
}

} // namespace

// Checks the stored lot result again instead of asking the authority. Synchronous branches pass at
// once, before the invoice is read. Otherwise an empty stored answer, a lot status other than 104
// or a protocol that is not validly this invoice's gives false; only a file that does not appear
// on disk raises.
bool TClassGerarXmlNfe::ConfereChaveRetorno(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            const std::string& serie, const std::string& numNF) {
    if (Sincrono(conexao, codEmpresa)) return true;
    const Linha l = LeLinha(conexao, codEmpresa, serie, numNF);
    if (plat::Trim(l.retorno).empty()) return false;
    const std::string arquivo =
        assinador::NaPasta(ColunaParanfe(conexao, codEmpresa, "DIRETORIOXML"), "ConfNfeEnvio" + numNF + ".xml");
    // The loader and the protocol check both take a path, so the stored text has to become a file
    // first.
    plat::WriteFileBytes(arquivo, l.retorno);
    if (!FAguardaArqRetorno(arquivo, false))
        throw plat::Exception("Arquivo de retorno " + arquivo + " não encontrado no diretório.");
    auto r = retConsReciNFeXsd::LoadretConsReciNFe(arquivo);
    // 104 says only that the lot was processed. Whether the invoice itself passed is decided
    // below, by the cStat inside its own protocol.
    if (r->Get_cStat() != "104") return false;
    // The stored result confirms the invoice only through its one protocol about it.
    const nfeVinculo::Vinculo v =
        nfeVinculo::ProtocoloDoArquivo(arquivo, EnviadoNFe(conexao, codEmpresa, l.chave, numNF, serie));
    return v.valido && StatusAutorizado(v.campos.cStat);
}

// Looks at the row first and touches the answer file only when the row does not yet show an
// authorisation. FTratarMensagemStatusLote then handles that file, and its text goes to
// RetornoStatusLote in the shared configuration. The result rests on the row read afterwards, not
// on that text.
bool TClassGerarXmlNfe::FConfereProtocolo(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          const std::string& serie, const std::string& numNF,
                                          const std::string& identificador) {
    if (Sincrono(conexao, codEmpresa)) return true;
    Linha l = LeLinha(conexao, codEmpresa, serie, numNF);
    if (ContaComoAutorizada(l)) return true;
    const std::string arquivo =
        assinador::NaPasta(ColunaParanfe(conexao, codEmpresa, "DIRETORIOXML"), assinador::RetStatus(identificador));
    FTratarMensagemStatusLote(conexao, codEmpresa, Configuracao().RetornoStatusLote, {l.chave}, {plat::Trim(serie)},
                              {numNF}, arquivo);
    // The first read is a copy taken before the answer was handled, so the row must be fetched
    // again to see what was recorded.
    l = LeLinha(conexao, codEmpresa, serie, numNF);
    return ContaComoAutorizada(l);
}

// Sets one status on a group of invoices within a single transaction. Nothing is raised from the
// work inside the try: the error's text goes to mensagem, and an empty mensagem means that the
// commit went through.
void TClassGerarXmlNfe::FGravaStatusNotas(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          std::string& mensagem, const std::vector<std::string>& /*chaves*/,
                                          const std::vector<std::string>& series,
                                          const std::vector<std::string>& numeros, const std::string& status) {
    try {
        IniciaTransacao(conexao, 1);
        plat::db::Query w(conexao);
        w.SetSQL("UPDATE COMPLNFE SET STATUS = :STATUS WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND "
                 "SERIE = :SERIE");
        // Number and series are paired by position and the shorter list ends the loop: three
        // numbers with two series update two invoices.
        for (size_t i = 0; i < numeros.size() && i < series.size(); ++i) {
            w.ParamByName("STATUS").AsString(status);
            w.ParamByName("CODEMPRESA").AsString(codEmpresa);
            w.ParamByName("NUMNF").AsString(plat::Trim(numeros[i]));
            w.ParamByName("SERIE").AsString(SerieGravada(series[i]));
            w.ExecSQL();
        }
        ConfirmaTransacao(conexao, 1);
        mensagem.clear();
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        mensagem = e.what();
    }
}

// Builds the lot as text: header, the stored signed documents in the order of the lists, closing
// tag. The documents are inserted exactly as stored, since changing signed content would
// invalidate its signature. The file takes its name from the first invoice number.
void TClassGerarXmlNfe::FMontaArquivoLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          const std::string& versao, const std::string& pasta,
                                          const std::vector<std::string>& series,
                                          const std::vector<std::string>& numeros) {
    std::string lote;
    long long numero = 0;
    // The same string carries the lot number on success and the error text on failure, which is
    // why it can be raised directly.
    if (!FBuscarNumeroLote(conexao, lote)) throw plat::Exception(lote);
    try {
        // Going through an integer normalises the number: "000123" enters the header as 123. Text
        // that does not begin with a number, or one too large for the type, ends in the exception
        // below.
        numero = std::stoll(plat::Trim(lote));
    } catch (const std::exception&) {
        throw plat::Exception("'" + lote + "' is not a valid integer value");
    }
    // The synchronous flag needs both the setting and a single invoice; with two numbers it is
    // false even when the setting is on.
    std::string texto = MontaCabecalhoLote(versao, std::to_string(numero),
                                           Configuracao().EnvioSincronoAtivo && numeros.size() == 1);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT NFEASSINADAXML FROM COMPLNFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND "
             "SERIE = :SERIE");
    for (size_t i = 0; i < numeros.size() && i < series.size(); ++i) {
        // The one query serves every invoice, so the previous result is closed before new
        // parameters are bound.
        q.Close();
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("NUMNF").AsString(plat::Trim(numeros[i]));
        q.ParamByName("SERIE").AsString(SerieGravada(series[i]));
        q.Open();
        if (!q.Eof() && !q.FieldByName("NFEASSINADAXML").IsNull())
            texto += q.FieldByName("NFEASSINADAXML").AsString();
        texto += "\r\n";
    }
    texto += "</enviNFe>\r\n";
    plat::WriteFileBytes(assinador::NaPasta(pasta, assinador::XmlLote(Primeiro(numeros))), texto);
}

// Works in two stages. First the files the signer left are stored in the row with status 'E' and
// committed; then the answer is interpreted. Because of that order the stored texts remain even
// when no answer file exists. The first stage uses the first number and series only, while the
// second passes the whole lists on.
void TClassGerarXmlNfe::FGravaRetornoCertA3(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            std::string& mensagem, const std::vector<std::string>& chaves,
                                            const std::vector<std::string>& series,
                                            const std::vector<std::string>& numeros) {
    TConfiguracaoEmissaoNFe& cfg = Configuracao();
    const std::string pasta = ColunaParanfe(conexao, codEmpresa, "DIRETORIOXML");
    const std::string numero = Primeiro(numeros);
    auto texto = [&](const std::string& nome) {
        std::string t;
        LerArquivoTexto(assinador::NaPasta(pasta, nome), t);
        return t;
    };
    // Without a signed file of this run the stored document stays: its place never takes the
    // not-found text, which the distribution document would then carry.
    const std::string assinada = assinador::NaPasta(pasta, assinador::NFeAssinada(numero));
    // Tested once and kept, because the SQL text and the binding of ASSINADA must agree: a file
    // appearing between two separate tests would leave a parameter without its placeholder, or the
    // reverse.
    const bool temAssinada = plat::FileExists(assinada);
    mensagem.clear();
    try {
        IniciaTransacao(conexao, 1);
        plat::db::Query w(conexao);
        w.SetSQL(std::string("UPDATE COMPLNFE SET STATUS = 'E', SITSERVXML = :SITSERV, ") +
                 (temAssinada ? "NFEASSINADAXML = :ASSINADA, " : "") +
                 "RECEBIMENTOXML = :RECEBIMENTO WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
        w.ParamByName("SITSERV").AsString(texto(assinador::RetSitWs(numero)));
        if (temAssinada) w.ParamByName("ASSINADA").AsString(texto(assinador::NFeAssinada(numero)));
        w.ParamByName("RECEBIMENTO").AsString(texto(assinador::RetEnvio(numero)));
        w.ParamByName("CODEMPRESA").AsString(codEmpresa);
        w.ParamByName("NUMNF").AsString(numero);
        w.ParamByName("SERIE").AsString(SerieGravada(Primeiro(series)));
        w.ExecSQL();
        ConfirmaTransacao(conexao, 1);
    } catch (const std::exception& e) {
        CancelaTransacao(conexao, 1);
        mensagem = e.what();
        return;
    }
    // In synchronous mode the answer to the send already carries the outcome; otherwise it is in
    // the status file of the lot.
    const std::string resposta = assinador::NaPasta(
        pasta, cfg.EnvioSincronoAtivo ? assinador::RetEnvio(numero) : assinador::RetStatus(numero));
    if (!plat::FileExists(resposta)) {
        mensagem = "Foi esperado o arquivo de retorno pela SEFAZ, mas não houve resposta.\r\n"
                   "Consulte a NF-e, pela rotina de NF-e -> Pesquisa Status NF-e.";
        return;
    }
    std::string r;
    if (cfg.EnvioSincronoAtivo) {
        std::string recibo;
        FAtualizaStatusRetorno(conexao, codEmpresa, r, chaves, series, numeros, recibo, resposta, 2);
    } else {
        FTratarMensagemStatusLote(conexao, codEmpresa, r, chaves, series, numeros, resposta);
    }
    // Kept in the shared configuration as well, the same field FConfereProtocolo fills. The raw
    // text stays there, while mensagem gets the translated form. FAvaliaRetornoCertA3 compares
    // "Lote em processamento" literally, so both places must change together.
    cfg.RetornoStatusLote = r;
    if (r.empty() || r == "Processado")
        mensagem.clear();
    else if (r == "EmProcessamento")
        mensagem = "Lote em processamento";
    else if (nfeVinculo::Recusa(r))
        // The program's own refusal of the answer is no rejection of the authority's.
        mensagem = r;
    else
        mensagem = "-Rejeicao-" + r;
}

// Reads the signer's result file from the folder of arquivoRetStatus: a code on the first line, a
// text on the second. Code 2 ends before anything is stored; the other codes go through
// FGravaRetornoCertA3 first, and the code then decides whether its message or the signer's text is
// shown.
void TClassGerarXmlNfe::FAvaliaRetornoCertA3(plat::db::Connection& conexao, const std::string& codEmpresa,
                                             std::string& mensagem, const std::string& arquivoRetStatus,
                                             const std::vector<std::string>& chaves,
                                             const std::vector<std::string>& series,
                                             const std::vector<std::string>& numeros) {
    const std::string resultado =
        (std::filesystem::path(arquivoRetStatus).parent_path() / assinador::kRetornoA3).string();
    if (!plat::FileExists(resultado)) {
        mensagem = "Arquivo de retorno do processamento da NF-e para certificado A3 não encontrado.";
        return;
    }
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(resultado));
    // Only the first character counts, so a line "3 - x" gives "3". An empty file gives an empty
    // code, which matches no case and ends in the last branch.
    const std::string codigo = !linhas.empty() && !linhas[0].empty() ? linhas[0].substr(0, 1) : std::string();
    const std::string texto = linhas.size() > 1 ? linhas[1] : std::string();
    auto rejeicao = [&texto]() {
        std::string r;
        TClassMsgErroNFe().TrataMensagem("-Rejeicao-" + texto, true, r);
        return r;
    };
    if (codigo == "2") {
        mensagem = rejeicao();
        return;
    }
    FGravaRetornoCertA3(conexao, codEmpresa, mensagem, chaves, series, numeros);
    // Compares the beginning only, since the full message has a second line. This text must stay
    // equal to the one FGravaRetornoCertA3 sets; otherwise the missing answer would be replaced by
    // the signer's text.
    if (mensagem.rfind("Foi esperado o arquivo de retorno pela SEFAZ, mas não houve resposta.", 0) == 0) return;
    // Code 3 shows the signer's text unchanged. Code 0 keeps whatever the storing step reported,
    // be it empty or a rejection. Code 5 keeps the message only while the lot is still in process;
    // with another message it is treated as a rejection, like the remaining codes.
    if (codigo == "3")
        mensagem = texto;
    else if (codigo == "0")
        ;
    else if (codigo == "5" && mensagem == "Lote em processamento")
        ;
    else
        mensagem = rejeicao();
}

// The two sets share no state and together hold the 27 federative units. The state is trimmed and
// put in upper case first, so " sp " gives "VA". A blank or unknown state gives "". FConsultaNota
// uses the result in place of the state when it looks up the service address.
void TClassGerarXmlNfe::RetornaGrupoEstado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                           std::string& grupo) {
    static const std::set<std::string> va = {"AC", "AL", "AP", "DF", "ES", "MG", "PB", "RJ",
                                              "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    static const std::set<std::string> vr = {"AM", "BA", "CE", "GO", "MA", "MS", "MT", "PA", "PE", "PI", "PR"};
    std::string uf;
    RetornaEstadoFilial(conexao, codEmpresa, uf);
    uf = plat::UpperCase(plat::Trim(uf));
    grupo = va.count(uf) ? "VA" : vr.count(uf) ? "VR" : "";
}
