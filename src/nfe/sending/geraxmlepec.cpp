/*
 * Builds the event XML for a list of invoices, has an external program sign and send it, and
 * stores the answer in COMPLNFE. GerarEPEC comes first and leaves a signed file in the branch's
 * folder; EnviarEPEC derives the same file name from the first invoice, so both need the same
 * invoice at the head of the list. The steps hand data over through files, while
 * BuscarParametrosNFe fills the fields (folder, environment, layout version) that later steps
 * read. TratarRetornoEPEC then pairs events with invoices by access key. Failures reach the caller
 * through mensagem, though GerarEPEC can also throw.
 */
#include "nfe/sending/geraxmlepec.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <map>

#include "fiscal-helpers/fusohorario.h"
#include "bindings/nfe/retenvevento.h"
#include "bindings/nfe/vinculo.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/mensagemnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/atualizarnfe.h"
#include "nfe/sending/contingenciasvc.h"
#include "nfe/sending/executarprocesso.h"
#include "nfe/sending/utilnfe.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "platform/xml/schema.h"
#include "nfe/sending/auxiliarnfe.h"

using G = TClassGerarXmlNfe;

using namespace nfeenvio;

namespace {

constexpr const char* kDeclaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char* kArquivoNaoEncontrado = "Arquivo de retorno %s não encontrado no diretório.";
// The event's own transaction on the caller's attachment: never the caller's transaction 1.
constexpr int kTransacaoEPEC = 11;

// Reads the input once, so the ampersand of a replacement is not escaped again. Text that arrives
// already escaped would be escaped twice, so callers pass raw values. The quote is covered because
// the access key also goes into an attribute.
std::string Escapa(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}

// An empty value still yields the element, with no content; a caller that must leave the element
// out has to test the value first, as GerarEPEC does for IE.
std::string Elemento(const std::string& tag, const std::string& valor) {
    return "<" + tag + ">" + Escapa(valor) + "</" + tag + ">";
}

// A null amount counts as zero, so FormataDecimal prints it as 0.00 and the element stays in the
// event.
double Numero(plat::db::Query& q, const char* nome) {
    plat::db::Field& f = q.FieldByName(nome);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

// Replaces the first %s by plain text substitution, not printf, so a percent sign inside an
// exception's text is copied as it stands.
std::string Formata(const char* padrao, const std::string& valor) {
    std::string r = padrao;
    const auto p = r.find("%s");
    if (p != std::string::npos) r.replace(p, 2, valor);
    return r;
}

// True when the registration is blank or holds one of the two words that mean there is none; the
// words are compared exactly, in upper case, after trimming. GerarEPEC then writes no IE element.
bool IEOmitida(const std::string& ie) {
    const std::string t = plat::Trim(ie);
    return t.empty() || t == "ISENTO" || t == "NAO INSCRITO";
}

} // namespace

TGeraXMLEPEC::TGeraXMLEPEC(plat::db::Connection& conexao) : conexao_(conexao) {}

std::string TGeraXMLEPEC::ArquivoEvento(const std::string& n) { return "XML_EPEC" + n + ".XML"; }
std::string TGeraXMLEPEC::ArquivoEventoAssinado(const std::string& n) { return "NFE_EPECASSINADO" + n + ".XML"; }
std::string TGeraXMLEPEC::ArquivoRetorno(const std::string& n) { return "RetEnvioEPEC" + n + ".xml"; }

std::string TGeraXMLEPEC::NaPasta(const std::string& nome) const { return assinador::NaPasta(pastaXML_, nome); }

// The lookup neither trims nor changes case, so the abbreviation must come trimmed and in upper
// case: "SP" gives 35, while "EX" is not in the table and gives 0.
int TGeraXMLEPEC::RetornaCodigoUF(const std::string& uf) {
    static const std::map<std::string, int> codigos = {
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
        {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
        {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
    const auto it = codigos.find(uf);
    return it == codigos.end() ? 0 : it->second;
}

std::string TGeraXMLEPEC::FormataDecimal(double valor) {
    // Half away from zero on the cents, as the document's other amounts.
    const double centavos = std::round(valor * 100.0);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", centavos / 100.0);
    return buf;
}

TDateTime TGeraXMLEPEC::ConverteDataHora(const std::string& texto) {
    // A part that lies beyond the end of the text, or is not a number, becomes 0 instead of
    // raising an error.
    auto parte = [&texto](std::size_t inicio, std::size_t n) {
        return texto.size() >= inicio + n ? plat::StrToIntDef(texto.substr(inicio, n), 0) : 0;
    };
    // The offsets skip the separators without checking them: in 2024-03-05T14:07:09-03:00 the
    // month is read at 5, the day at 8, the hour at 11 and the second at 17.
    const int ano = parte(0, 4), mes = parte(5, 2), dia = parte(8, 2);
    const int hora = parte(11, 2), minuto = parte(14, 2), segundo = parte(17, 2);
    return plat::EncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0);
}

std::string TGeraXMLEPEC::FormataDataHora(TDateTime dataHora, const std::string& fuso) {
    return plat::FormatDateTime("yyyy-mm-dd", dataHora) + "T" + plat::FormatDateTime("hh:nn:ss", dataHora) + fuso;
}

// The column name is joined into the SQL because a name cannot be a bound parameter, so coluna
// must be a fixed name from the code, never input. A branch without a row gives an empty text, the
// same as an empty column.
std::string TGeraXMLEPEC::BuscarParametro(const std::string& codEmpresa, const std::string& coluna) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT " + coluna + " AS V FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(Campo(q, "V"));
}

// Loads the branch's settings into the fields that the rest of the run uses and returns
// CERTIFICADOA3, which the callers compare with "S". It has to run before RetornaURLWebService and
// before any path is built with NaPasta.
std::string TGeraXMLEPEC::BuscarParametrosNFe(const std::string& codEmpresa) {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT VERSAOLAYOUT, VERSAOAPL, DIRETORIOXML, TIPOAMBIENTE, UFWS, CERTIFICADOA3 FROM PARANFE "
             "WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (q.Eof()) {
        // Clearing these two keeps the values of an earlier branch from passing GerarEPEC's check;
        // the other fields keep what they held.
        versaoLayout_.clear();
        ambiente_.clear();
        return {};
    }
    versaoLayout_ = plat::Trim(Campo(q, "VERSAOLAYOUT"));
    versaoAplicacao_ = plat::Trim(Campo(q, "VERSAOAPL"));
    pastaXML_ = plat::Trim(Campo(q, "DIRETORIOXML"));
    while (!pastaXML_.empty() && (pastaXML_.back() == '\\' || pastaXML_.back() == '/')) pastaXML_.pop_back();
    ambiente_ = plat::Trim(Campo(q, "TIPOAMBIENTE"));
    ufws_ = plat::Trim(Campo(q, "UFWS"));
    return plat::Trim(Campo(q, "CERTIFICADOA3"));
}

// Picks the address by ambiente_ and versaoLayout_, so BuscarParametrosNFe must have run for the
// same branch. No matching row gives an empty text, which EnviarEPEC reports as an address not
// registered.
std::string TGeraXMLEPEC::RetornaURLWebService() {
    plat::db::Query q(conexao_);
    q.SetSQL("SELECT URLWS FROM PARANFEWS WHERE UFWS = 'SN' AND TIPOWS = '8' AND TIPOAMB = :TIPOAMB AND "
             "VERSAOXML = :VERSAOXML");
    q.ParamByName("TIPOAMB").AsString(ambiente_);
    q.ParamByName("VERSAOXML").AsString(versaoLayout_);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(Campo(q, "URLWS"));
}

// Collects the events of all invoices in memory and writes to disk after the loop, so an invoice
// that is missing or refused stops the whole batch before the event file is touched. The signed
// file is then validated, and that result is what mensagem holds at the end.
void TGeraXMLEPEC::GerarEPEC(std::vector<std::string>& notas, std::vector<std::string>& series,
                             const std::string& codEmpresa, std::string& mensagem) {
    TAtualizarNFe(conexao_, FilialLogadaOu(codEmpresa)).AtualizarXSDNFe();
    caminhoAssinador_ = assinador::Programa(assinador::kProgramaNFe);
    mensagem.clear();
    const std::string certificadoA3 = BuscarParametrosNFe(codEmpresa);
    if (versaoLayout_.empty() || ambiente_.empty()) {
        mensagem = "Deverá ser informado os parâmetros de versão e tipo de ambiente da NF-e.";
        return;
    }
    // An empty list ends with an empty message and before a batch number is requested; below this
    // point notas.front() can be relied on.
    if (notas.empty()) return;
    std::string lote;
    // On failure the same variable carries the error text instead of the number, hence its use as
    // the exception's message.
    if (!G::FBuscarNumeroLote(conexao_, lote)) throw plat::Exception(lote);
    const std::string fuso = RetornaFusoHorario(true);

    std::string xml = "<envEvento xmlns=\"" + std::string(kNamespaceNFe) + "\" versao=\"1.00\">" +
                      Elemento("idLote", plat::IntToStr(plat::StrToInt64Def(lote, 0)));
    for (std::size_t i = 0; i < notas.size(); ++i) {
        // A fresh query for each invoice; xml receives the event only once it is complete.
        plat::db::Query q(conexao_);
        try {
            q.SetSQL("SELECT FILIAIS.CGC, FILIAIS.INSCEST, FILIAIS.ESTADO, COMPLNFE.CHAVEACESSO, NFSAIDC.DT_EMISSAO, "
                     "NFSAIDC.HORAEMISSAO, NFSAIDC.TOTALNF, NFSAIDC.TOTALICM, NFSAIDC.TOTALICMSSUBSTRIB AS TOTALST, "
                     "NFSAIDC.TIPOFRETE, NFSAIDC.CODOPER, CDOPERC.NOP, CLIENTE.ESTADO AS DEST_ESTADO, "
                     "CLIENTE.CGCCPF, CLIENTE.DOCUMENTOESTRANGEIRO, CLIENTE.INSCEST AS IEDEST "
                     "FROM NFSAIDC "
                     "INNER JOIN FILIAIS ON FILIAIS.CODEMPRESA = NFSAIDC.CODEMPRESA "
                     "INNER JOIN COMPLNFE ON COMPLNFE.CODEMPRESA = NFSAIDC.CODEMPRESA AND "
                     "COMPLNFE.NUMNF = NFSAIDC.NUMNF AND COMPLNFE.SERIE = :PSERIEGRAVADA "
                     "INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
                     "LEFT JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER "
                     "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE");
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ParamByName("PNUMNF").AsString(notas[i]);
            q.ParamByName("PSERIE").AsString(i < series.size() ? series[i] : std::string());
            // The two tables are searched with different forms of the series: NFSAIDC with the one
            // the caller gave, COMPLNFE with the result of SerieGravada. A series list shorter
            // than notas counts as empty series for the rest.
            q.ParamByName("PSERIEGRAVADA").AsString(SerieGravada(i < series.size() ? series[i] : std::string()));
            q.Open();
        } catch (const std::exception& e) {
            throw plat::Exception(std::string("Erro ao localizar dados da nota fiscal:") + e.what());
        }
        if (q.Eof()) throw plat::Exception("Erro ao localizar dados da nota fiscal:Nota " + notas[i] + " não encontrada.");

        const std::string ufEmit = plat::Trim(Campo(q, "ESTADO"));
        const std::string ufDest = plat::Trim(Campo(q, "DEST_ESTADO"));
        const std::string nop = plat::Trim(Campo(q, "NOP"));
        // A blank or non-numeric freight type becomes 0, which is below 6 and therefore counts as
        // having freight in the test that follows.
        const int tipoFrete = plat::StrToIntDef(plat::Trim(Campo(q, "TIPOFRETE")), 0);
        // NOP may hold two codes, the second starting at position 5: "5102" matches on its first
        // character and "6102/5102" on its sixth. The size test guards the access to that
        // position.
        const bool cfopInterno = (!nop.empty() && nop[0] == '5') || (nop.size() >= 6 && nop[5] == '5');
        // All three conditions are needed to refuse: different states, a freight type below 6 and
        // an operation code starting with 5. The refusal ends the batch, including invoices
        // already built.
        if (ufEmit != ufDest && tipoFrete < 6 && cfopInterno) {
            mensagem = "Para transmissão em EPEC, a NF-e para consumidor final fora do estado deve ser informado o "
                       "tipo de operação com CFOP fora do estado ou deve ser emitida sem frete.";
            return;
        }
        const std::string chave = plat::Trim(Campo(q, "CHAVEACESSO"));
        const std::string cgc = plat::Trim(Campo(q, "CGC"));
        TDateTime emissao = q.FieldByName("DT_EMISSAO").IsNull() ? TDateTime() : q.FieldByName("DT_EMISSAO").AsDateTime();
        // The issue date and time come from separate columns. With 8 or more characters the time
        // is cut to hh:nn:ss; a shorter one is ignored and the time part of DT_EMISSAO is used.
        const std::string hora = plat::Trim(Campo(q, "HORAEMISSAO"));
        // The note's own dhEmi: the issuing state's offset, as the NF-e builder writes it, whatever
        // zone this computer runs in (the authority matches the two).
        const std::string dhEmi = plat::FormatDateTime("yyyy-mm-dd", emissao) + "T" +
                                  (hora.size() >= 8 ? hora.substr(0, 8) : plat::FormatDateTime("hh:nn:ss", emissao)) +
                                  TFusoHorarioBO::getInstancia().RetornaFusoHorario(ufEmit);
        TPerfilOperacaoNFe perfil;
        const std::string tpNF = G::RetornaTipoNF(conexao_, Campo(q, "CODOPER"), perfil);

        // The Id joins the event type, the key and a two-digit sequence, so it must agree with the
        // tpEvento and nSeqEvento written below. With a 44-digit key it has 2 + 6 + 44 + 2 = 54
        // characters.
        std::string ev = "<evento versao=\"1.00\"><infEvento Id=\"ID110140" + Escapa(chave) + "01\">";
        ev += Elemento("cOrgao", "91") + Elemento("tpAmb", ambiente_);
        // The length chooses the tag: 14 characters give CNPJ and an 11-digit number gives CPF.
        // This presumes the number is stored without punctuation.
        ev += Elemento(cgc.size() >= 14 ? "CNPJ" : "CPF", cgc);
        ev += Elemento("chNFe", chave);
        // The moment of the event is this computer's clock, so it takes this computer's offset
        // from fuso, unlike dhEmi, which uses the issuing state's.
        ev += Elemento("dhEvento", FormataDataHora(plat::Now(), fuso));
        ev += Elemento("tpEvento", "110140") + Elemento("nSeqEvento", "1") + Elemento("verEvento", "1.00");
        // The order of the elements from here on matters, since the schema check compares it; a
        // new element has to go in at its place in the schema.
        ev += "<detEvento versao=\"1.00\">" + Elemento("descEvento", "EPEC") +
              Elemento("cOrgaoAutor", plat::IntToStr(RetornaCodigoUF(ufEmit))) + Elemento("tpAutor", "1") +
              Elemento("verAplic", versaoAplicacao_) + Elemento("dhEmi", dhEmi) + Elemento("tpNF", tpNF);
        const std::string ie = plat::Trim(Campo(q, "INSCEST"));
        if (!IEOmitida(ie)) ev += Elemento("IE", ie);
        ev += "<dest>" + Elemento("UF", ufDest);
        // A recipient abroad is identified by the foreign document, written even when blank;
        // others go by CNPJ or CPF with the same length test as the issuer.
        if (ufDest == "EX") {
            ev += Elemento("idEstrangeiro", plat::Trim(Campo(q, "DOCUMENTOESTRANGEIRO")));
        } else {
            const std::string doc = plat::Trim(Campo(q, "CGCCPF"));
            ev += Elemento(doc.size() >= 14 ? "CNPJ" : "CPF", doc);
        }
        const std::string ieDest = plat::Trim(Campo(q, "IEDEST"));
        if (!IEOmitida(ieDest)) ev += Elemento("IE", ieDest);
        // The three totals belong inside dest, after the recipient's IE, which is why dest is
        // closed only after them.
        ev += Elemento("vNF", FormataDecimal(Numero(q, "TOTALNF"))) +
              Elemento("vICMS", FormataDecimal(Numero(q, "TOTALICM"))) +
              Elemento("vST", FormataDecimal(Numero(q, "TOTALST")));
        ev += "</dest></detEvento></infEvento></evento>";
        xml += ev;
    }
    xml += "</envEvento>";

    const std::string n = notas.front();
    const std::string evento = NaPasta(ArquivoEvento(n));
    const std::string assinado = NaPasta(ArquivoEventoAssinado(n));
    // One line: the declaration in front of the whole document.
    plat::WriteFileBytes(evento, std::string(kDeclaracao) + plat::Cp1252ToUtf8(xml));
    // Any change to the content has to happen before signing, because altering signed data
    // invalidates the signature.
    G::RemoverNamespaceVazio(evento);

    // A failed signing must never leave an earlier signed event to be validated and sent.
    plat::DeleteFile(assinado);
    std::string out, err;
    const std::string exibe = BuscarParametro(codEmpresa, "EXIBIRSENHACERTIFICADO");
    // The program's output is not examined here; a failed signing has to show up in the validation
    // of the signed file. A blank EXIBIRSENHACERTIFICADO counts as "S".
    ExecutarProcesso(assinador::LinhaComando(caminhoAssinador_, std::string(assinador::kAssina) + " infEvento",
                                             {evento, assinado}),
                     out, err, assinador::kTimeoutMs, certificadoA3 == "S", exibe.empty() ? "S" : exibe);
    G::FGravaIniCertificado(conexao_, codEmpresa);
    ValidarXML("EPC", ArquivoEventoAssinado(n), mensagem, codEmpresa);
}

// Loads the schemas registered for the kind, then checks the file. mensagem is cleared first and
// stays empty when the file is valid; failing to load the schemas, failing to load the XML and an
// invalid document each give their own text.
void TGeraXMLEPEC::ValidarXML(const std::string& tipo, const std::string& arquivo, std::string& mensagem,
                              const std::string& codEmpresa) {
    plat::db::Query p(conexao_);
    p.SetSQL("SELECT DIRETORIOXSD, DIRETORIOXML, PORTALFISCAL FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA");
    p.ParamByName("CODEMPRESA").AsString(codEmpresa);
    p.Open();
    const std::string xsd = p.Eof() ? std::string() : plat::Trim(Campo(p, "DIRETORIOXSD"));
    std::string portal = p.Eof() ? std::string() : plat::Trim(Campo(p, "PORTALFISCAL"));
    if (portal.empty()) portal = kNamespaceNFe;
    // The folder is read again so that the method also works when called on its own, without
    // BuscarParametrosNFe; with no row the previous folder stays.
    if (!p.Eof()) {
        pastaXML_ = plat::Trim(Campo(p, "DIRETORIOXML"));
        while (!pastaXML_.empty() && (pastaXML_.back() == '\\' || pastaXML_.back() == '/')) pastaXML_.pop_back();
    }
    mensagem.clear();

    std::shared_ptr<const plat::xml::SchemaSet> esquema;
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("SELECT NOMEARQUIVO FROM PARANFEXSD WHERE TIPOARQUIVO = :TIPO ORDER BY ORDEM");
        q.ParamByName("TIPO").AsString(tipo);
        q.Open();
        std::vector<std::string> arquivos;
        // The list keeps the sequence given by ORDEM, and each name is resolved against the
        // branch's schema folder.
        for (; !q.Eof(); q.Next()) arquivos.push_back(assinador::NaPasta(xsd, plat::Trim(Campo(q, "NOMEARQUIVO"))));
        esquema = plat::xml::SchemaSet::Load(portal, arquivos);
    } catch (const std::exception& e) {
        mensagem = Formata("Erro ao carregar os XSD's: %s", e.what());
        return;
    }
    plat::xml::SchemaCheck r;
    try {
        r = esquema->ValidateFile(NaPasta(arquivo));
    } catch (const std::exception& e) {
        mensagem = Formata("Erro ao carregar o XML. %s", e.what());
        return;
    }
    // The validator gives the line; the column and the source text it does not know.
    if (!r.valid)
        mensagem = "Erro na linha " + plat::IntToStr(r.line) + ", coluna 0: " + r.reason + "\r\n";
}

// Runs the program for sending and keeps a trace: registro receives the command line followed by
// the standard output. It returns no result, so the caller learns the outcome from the answer
// file.
void TGeraXMLEPEC::ExecutarAssinador(const std::string& codEmpresa, const std::string& linhaComando,
                                     const std::string& certificadoA3, const std::string& registro) {
    const std::string exibe = BuscarParametro(codEmpresa, "EXIBIRSENHACERTIFICADO");
    std::string out, err;
    ExecutarProcesso(linhaComando, out, err, assinador::kTimeoutMs, certificadoA3 == "S", exibe.empty() ? "S" : exibe);
    G::FGravaIniCertificado(conexao_, codEmpresa);
    plat::WriteFileBytes(registro, linhaComando + "\r\n" + out);
}

// Sleeps before each look, so the longest wait is 201 times 300 ms, about 60 seconds. The test is
// for existence alone, which is why EnviarEPEC deletes the old answer beforehand.
bool TGeraXMLEPEC::AguardaArquivoRetorno(const std::string& arquivo) {
    for (int i = 0; i < 201; ++i) {
        plat::Sleep(300);
        if (plat::FileExists(arquivo)) return true;
    }
    return false;
}

// Needs the signed file that GerarEPEC left for the same first invoice. Exceptions from any step,
// including the handling of the answer, end up as text in mensagem instead of leaving the method.
void TGeraXMLEPEC::EnviarEPEC(const std::string& codEmpresa, const std::vector<std::string>& notas,
                              const std::vector<std::string>& series, const std::vector<std::string>& chaves,
                              std::string& mensagem) {
    mensagem.clear();
    try {
        caminhoAssinador_ = assinador::Programa(assinador::kProgramaNFe);
        const std::string certificadoA3 = BuscarParametrosNFe(codEmpresa);
        if (notas.empty()) return;
        const std::string retorno = NaPasta(ArquivoRetorno(notas.front()));
        urlEPEC_ = RetornaURLWebService();
        if (urlEPEC_.empty()) {
            mensagem = "A URL para envio do EPEC para SEFAZ não foi cadastrada.";
            return;
        }
        // Without this, an answer from an earlier run would end the wait at once and be recorded
        // as the answer to this one.
        plat::DeleteFile(retorno);
        // The second argument joins the state code of UFWS and a version: with UFWS "SP" it is
        // "35;4.00". The last two are the file to send and the file where the answer is awaited.
        const std::string linha = assinador::LinhaComando(
            caminhoAssinador_, assinador::kEpecRecepcao,
            {urlEPEC_, plat::IntToStr(RetornaCodigoUF(ufws_)) + ";4.00", NaPasta(ArquivoEventoAssinado(notas.front())),
             retorno});
        ExecutarAssinador(codEmpresa, linha, certificadoA3, retorno + ".txt");
        if (!AguardaArquivoRetorno(retorno)) {
            mensagem = Formata(kArquivoNaoEncontrado, retorno);
            return;
        }
        TratarRetornoEPEC(retorno, codEmpresa, notas, series, chaves, mensagem);
    } catch (const std::exception& e) {
        mensagem = e.what();
    }
}

// Works in two stages: the raw answer is stored for every invoice first, then the events are read
// and each registered invoice is updated again. The first stage is committed separately, so it
// survives when the answer cannot be parsed or is a rejection.
void TGeraXMLEPEC::TratarRetornoEPEC(const std::string& arquivo, const std::string& codEmpresa,
                                     const std::vector<std::string>& notas, const std::vector<std::string>& series,
                                     const std::vector<std::string>& chaves, std::string& mensagem) {
    std::string texto;
    try {
        // The empty exception merely leads to the handler below, so a missing file and an
        // unreadable one give the same message.
        if (!plat::FileExists(arquivo)) throw plat::Exception("");
        texto = plat::ReadFileBytes(arquivo);
    } catch (const std::exception&) {
        mensagem = Formata(kArquivoNaoEncontrado, arquivo);
        return;
    }
    // The lines joined without separators.
    std::string junto;
    for (char c : texto)
        if (c != '\r' && c != '\n') junto += c;
    // A doubled declaration is reduced to one: only a leading declaration followed by another goes.
    const auto fim = junto.find('>');
    // The rfind from position 0 tests whether the text starts with a declaration. Only blanks may
    // stand between the two declarations; one found further inside the document leaves the text
    // unchanged.
    if (fim != std::string::npos && junto.rfind("<?xml", 0) == 0) {
        const std::string resto = junto.substr(fim + 1);
        const auto segunda = resto.find("<?xml");
        if (segunda != std::string::npos && plat::Trim(resto.substr(0, segunda)).empty() &&
            resto.find("UTF-8") != std::string::npos) {
            junto = resto;
            // The file is rewritten too, because the parsing below reads from the path and not
            // from junto.
            plat::WriteFileBytes(arquivo, junto);
        }
    }

    // Runs one update in its own transaction. The SQL must contain PCODEMPRESA, PNUMNF and PSERIE,
    // which are bound here, while parametros binds the rest. A failure is rolled back and left in
    // mensagem without stopping the loop, so the other invoices are still recorded.
    auto atualiza = [&](std::size_t i, const std::string& sql, const auto& parametros) {
        try {
            conexao_.StartTransaction(kTransacaoEPEC);
            plat::db::Query q(conexao_);
            q.SetSQL(sql);
            parametros(q);
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ParamByName("PNUMNF").AsString(notas[i]);
            q.ParamByName("PSERIE").AsString(SerieGravada(i < series.size() ? series[i] : std::string()));
            q.ExecSQL();
            conexao_.Commit(kTransacaoEPEC);
        } catch (const std::exception& e) {
            conexao_.Rollback(kTransacaoEPEC);
            mensagem = e.what();
        }
    };

    mensagem.clear();
    for (std::size_t i = 0; i < notas.size(); ++i)
        atualiza(i,
                 "UPDATE COMPLNFE SET XMLCONTINGRETORNO = :PXMLCONTINGRETORNO, STATUSCONTING = 'R' "
                 "WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE",
                 [&junto](plat::db::Query& q) { q.ParamByName("PXMLCONTINGRETORNO").AsBlob(junto); });

    auto ret = retEnvEvento::LoadretEnvEvento(arquivo);
    TMensagemnfeDao dao(conexao_);
    // A status of the whole batch other than 128 means no event is examined: the invoices stay at
    // "R" and mensagem takes the batch's reason.
    if (ret->Get_cStat() != "128") {
        mensagem = dao.RetornaMensagem(ret->Get_cStat(), ret->Get_xMotivo());
        return;
    }
    auto* lista = ret->Get_retEvento();
    if (lista->Count() == 0) {
        // Nothing to read in the place of the first event.
        mensagem = dao.RetornaMensagem("", "Evento não encontrado no retorno.");
        return;
    }
    // An answer with no event about any of these invoices is another's registration.
    bool algumNosso = false;
    for (int e = 0; e < lista->Count() && !algumNosso; ++e) {
        auto* inf = lista->Items(e)->Get_infEvento();
        for (const std::string& c : chaves) algumNosso = algumNosso || (inf && plat::Trim(inf->Get_chNFe()) == c);
    }
    // With no key in common, the first event decides the message: a status other than 136 is shown
    // with its own reason, otherwise the text names the foreign key. No invoice is updated in
    // either case.
    if (!algumNosso) {
        auto* inf = lista->Items(0)->Get_infEvento();
        const std::string chave = inf ? inf->Get_chNFe() : std::string();
        if (inf && inf->Get_cStat() != "136") {
            mensagem = dao.RetornaMensagem(inf->Get_cStat(), inf->Get_xMotivo());
            return;
        }
        mensagem = "Evento EPEC registrado para a chave " + chave + ", que não pertence às notas enviadas.";
        return;
    }
    // Each invoice takes the one event about it, giving one outcome and a protocol no other
    // invoice holds; an answer that gives it two, or repeats a field, registers nothing for it.
    for (std::size_t i = 0; i < notas.size() && i < chaves.size(); ++i) {
        nfeVinculo::Enviado enviado;
        enviado.chave = chaves[i];
        // Tells whether a protocol is already stored for a different invoice. The invoice's own
        // row is excluded, so handling the same answer again does not count as a conflict.
        enviado.protocoloDeOutro = [&](const std::string& nProt) {
            plat::db::Query q(conexao_);
            q.SetSQL("SELECT COUNT(*) AS N FROM COMPLNFE WHERE PROTOCOLOCONTING = :P AND NOT (CODEMPRESA = :E AND "
                     "NUMNF = :N AND SERIE = :S)");
            q.ParamByName("P").AsString(nProt);
            q.ParamByName("E").AsString(codEmpresa);
            q.ParamByName("N").AsString(notas[i]);
            q.ParamByName("S").AsString(SerieGravada(i < series.size() ? series[i] : std::string()));
            q.Open();
            return q.FieldByName("N").AsInteger() > 0;
        };
        const nfeVinculo::Vinculo v = nfeVinculo::EventoDoArquivo(arquivo, enviado, "110140");
        if (!v.valido) {
            // An invoice with no usable event gets its own message, distinct from the error of an
            // event that was found but not accepted.
            mensagem = v.vazio ? nfeVinculo::SemProtocolo(chaves[i]) : v.erro;
            continue;
        }
        if (v.campos.cStat != "136") {
            mensagem = dao.RetornaMensagem(v.campos.cStat, v.campos.xMotivo);
            continue;
        }
        const std::string protocolo = v.campos.nProt;
        const TDateTime registro = ConverteDataHora(v.campos.dhRegEvento);
        // The second update moves the invoice from "R" to "E" and stores protocol and registration
        // time in one statement, so "E" is not saved without them.
        atualiza(i,
                 "UPDATE COMPLNFE SET STATUSCONTING = :PSTATUSCONTING, PROTOCOLOCONTING = :PPROTOCOLOCONTING, "
                 "DATAHORACONTING = :PDATAHORACONTING WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND "
                 "SERIE = :PSERIE",
                 [&](plat::db::Query& q) {
                     q.ParamByName("PSTATUSCONTING").AsString("E");
                     q.ParamByName("PPROTOCOLOCONTING").AsString(protocolo);
                     q.ParamByName("PDATAHORACONTING").AsDateTime(registro);
                 });
    }
}
