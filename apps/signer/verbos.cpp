/*
 * Runs one command of the signer: signing a file, one web service call, or the complete sending of
 * an invoice. Executa picks the command from the first argument and is where exceptions end: they
 * become a fatal message and exit code 1. The commands pass data through files, read with Le and
 * replaced whole with Grava, and each loads settings and certificate anew. The complete sending
 * also leaves its outcome in a file, and there a rejection is a normal end with code 0.
 */
#include "verbos.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "assinatura.h"
#include "certificado.h"
#include "configuracao.h"
#include "nfe/sending/assinador.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "soap.h"

namespace assinatura {

namespace {

namespace fs = std::filesystem;

struct Falha : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Le(const std::string& arquivo, const char* papel) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) throw Falha(std::string("Arquivo ") + papel + " não encontrado: " + arquivo);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Written beside its place and renamed, so that a reader never sees half a file and a failure
// leaves none.
void Grava(const std::string& arquivo, const std::string& texto) {
    // In the same folder as the target, so the rename stays within one file system; the process
    // number keeps two runs from sharing a temporary file.
    const std::string temp = arquivo + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f << texto;
        // Forces buffered text out, so that a full disk shows in the test below and not after the
        // rename. The block closes the file before it is renamed.
        f.flush();
        if (!f) {
            std::error_code ec;
            fs::remove(temp, ec);
            throw Falha("Não foi possível gravar o arquivo " + arquivo);
        }
    }
    std::error_code ec;
    fs::rename(temp, arquivo, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw Falha("Não foi possível gravar o arquivo " + arquivo);
    }
}

// The error code is dropped on purpose: the file is often not there, and that is no failure.
void Apaga(const std::string& arquivo) {
    std::error_code ec;
    fs::remove(arquivo, ec);
}

std::unique_ptr<Certificado> CarregaCertificado(const Configuracao& c) {
    // Without this test the empty name would reach Carrega as an empty path, and the message would
    // not say that the setting is missing.
    if (c.nomeCertificado.empty()) throw FalhaCertificado("Certificado digital não encontrado: nenhum certificado configurado.");
    return Certificado::Carrega(c.ArquivoCertificado(), c.senhaCertificado);
}

Conexao ConexaoDe(const Configuracao& c, const Certificado& cert) {
    Conexao x;
    // Only the address is kept, so cert must outlive the Conexao; the callers hold it in a local
    // for the whole call.
    x.certificado = &cert;
    x.arquivoCA = c.ArquivoCAResolvido();
    return x;
}

// The first element of that name in document order, as Windows-1252 text.
xmlNodePtr Acha(xmlNodePtr n, const char* nome) {
    for (; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        // Compares the local name and ignores the namespace. Siblings after n are searched too,
        // each with its descendants before the next.
        if (std::strcmp(reinterpret_cast<const char*>(n->name), nome) == 0) return n;
        if (xmlNodePtr f = Acha(n->children, nome)) return f;
    }
    return nullptr;
}

// Parses the text again on each call, which suits short answers. A missing element and an empty
// one both give "", so callers can't tell them apart.
std::string Valor(const std::string& xml, const char* nome) {
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(LeXml(xml, "retorno"), xmlFreeDoc);
    xmlNodePtr n = Acha(xmlDocGetRootElement(doc.get()), nome);
    if (!n) return "";
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return plat::Utf8ToCp1252(s);
}

// "/notas" and "/notas/" both give "/notas/x.xml"; an empty folder gives the bare name, relative
// to the current directory.
std::string Pasta(const std::string& pasta, const std::string& nome) {
    return (pasta.empty() || pasta.back() == '/' ? pasta : pasta + "/") + nome;
}

int Assina(const std::vector<std::string>& a) {
    // The count includes the verb itself in a[0], here and in the other commands.
    if (a.size() != 4) throw Falha("Uso: assina <tag> <arquivo de entrada> <arquivo de saída>");
    const std::string& tag = a[1];
    const std::string& saida = a[3];
    // A failure never leaves an earlier output; an event is signed in place (input and output the
    // same file), so that one is read before it is cleared.
    if (a[2] != saida) Apaga(saida);
    const std::string xml = Le(a[2], "de entrada");
    Apaga(saida);
    const Configuracao c = LeConfiguracao();
    const auto cert = CarregaCertificado(c);
    Assinador assinador(*cert);
    // The output is written only once the signature is complete, so a failure in signing leaves no
    // file behind.
    Grava(saida, assinador.AssinaTexto(xml, tag));
    return 0;
}

const char* const kCartaCorrecao = "cartacorrecao";

bool ServicoDoVerbo(const std::string& verbo, Servico& s) {
    if (verbo == assinador::kEnvia) s = Servico::Autorizacao;
    else if (verbo == assinador::kResultado) s = Servico::RetAutorizacao;
    else if (verbo == assinador::kStatus) s = Servico::Status;
    else if (verbo == assinador::kConsultaNota) s = Servico::ConsultaProtocolo;
    else if (verbo == assinador::kEpecRecepcao) s = Servico::RecepcaoEvento;
    // The NFC-e cancellation event goes by the name its caller gives it.
    else if (verbo == kCartaCorrecao) s = Servico::RecepcaoEvento;
    else return false;
    return true;
}

int WebService(Servico s, const std::vector<std::string>& a) {
    if (a.size() != 5) throw Falha("Uso: " + a[0] + " <url> <cUF;versão> <arquivo do pedido> <arquivo de retorno>");
    const std::string& saida = a[4];
    // Cleared before anything else can fail, so that an answer from an earlier call is not taken
    // for this one's.
    Apaga(saida);
    const auto ponto = a[2].find(';');
    // "35;4.00" gives cUF "35" and version "4.00". Without ';' the whole text is the cUF and the
    // version is empty, which leaves the SOAP header out.
    const std::string cUF = a[2].substr(0, ponto);
    const std::string versao = ponto == std::string::npos ? "" : a[2].substr(ponto + 1);
    const std::string pedido = Le(a[3], "do pedido");
    const Configuracao c = LeConfiguracao();
    const auto cert = CarregaCertificado(c);
    Grava(saida, ChamaServico(ConexaoDe(c, *cert), a[1], s, cUF, versao, pedido));
    return 0;
}

const char* const kPortal = "http://www.portalfiscal.inf.br/nfe";

struct RetornoA3 {
    std::string arquivo;
    // Two lines ending in CR LF, the code and then the text. Going through Grava, the file appears
    // complete or not at all.
    void Escreve(char codigo, const std::string& texto) const {
        Grava(arquivo, std::string(1, codigo) + "\r\n" + texto + "\r\n");
    }
};

std::string Motivo(const std::string& xml) { return Valor(xml, "cStat") + " - " + Valor(xml, "xMotivo"); }

// Status, signature, lot, sending and the lot result of invoice n, leaving the answers in the
// invoice folder and the outcome in retorno_a3.txt: "0" processed (protocols in the answers),
// "2" rejected, "3" could not be done, "5" still in processing; line 2 says why.
int EnvioCompleto(const std::vector<std::string>& a, const RetornoA3& retorno) {
    if (a.size() != 3) throw Falha("Uso: enviocompleto <cUF> <número da nota>");
    const std::string& cUF = a[1];
    const std::string& n = a[2];
    const Configuracao c = LeConfiguracao();
    const std::string pasta = c.PastaNotas();
    const auto cert = CarregaCertificado(c);
    const Conexao conexao = ConexaoDe(c, *cert);

    const std::string consStat = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><consStatServ xmlns=\"") + kPortal +
                                 "\" versao=\"" + c.StatusVersaoXML + "\"><tpAmb>" + c.TipoAmbiente + "</tpAmb><cUF>" +
                                 cUF + "</cUF><xServ>STATUS</xServ></consStatServ>";
    // Each request is saved before it is sent and each answer before it is judged, so after a
    // failure the folder shows how far the run got.
    Grava(Pasta(pasta, "ConsSitWs" + n + ".xml"), consStat);
    const std::string retStatus = ChamaServico(conexao, c.StatusURL, Servico::Status, cUF, c.StatusVersaoXML, consStat);
    Grava(Pasta(pasta, "RetSitWs" + n + ".xml"), retStatus);
    const std::string cStatServico = Valor(retStatus, "cStat");
    // Only these two codes let the sending go on; any other ends it before the invoice is signed
    // or sent.
    if (cStatServico != "107" && cStatServico != "113") {
        retorno.Escreve('3', Motivo(retStatus));
        return 0;
    }

    Assinador assinador(*cert);
    const std::string assinada = assinador.AssinaTexto(Le(Pasta(pasta, "XML_NFE" + n + ".XML"), "da nota"), "infNFe");
    Grava(Pasta(pasta, "NFE_ASSINADA" + n + ".XML"), assinada);

    const bool sincrono = c.EnvioSincrono == "1";
    // The signed invoice is put in as text, without being parsed and written again, so the
    // characters the signature was made over stay as they were.
    const std::string lote = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><enviNFe xmlns=\"") + kPortal +
                             "\" versao=\"" + c.EnviaVersaoXML + "\"><idLote>" + c.NumeroLote + "</idLote><indSinc>" +
                             (sincrono ? "1" : "0") + "</indSinc>" + SemDeclaracao(assinada) + "</enviNFe>";
    Grava(Pasta(pasta, "XML_LOTE" + n + ".XML"), lote);
    const std::string retEnvio = ChamaServico(conexao, c.EnviaURL, Servico::Autorizacao, cUF, c.EnviaVersaoXML, lote);
    Grava(Pasta(pasta, "RetEnvio" + n + ".xml"), retEnvio);
    const std::string cStatEnvio = Valor(retEnvio, "cStat");
    if (cStatEnvio == "104") {
        retorno.Escreve('0', Valor(retEnvio, "xMotivo"));
        return 0;
    }
    // From here only "103" goes on, to ask for the result by receipt number; "104" already ended
    // above with the lot's answer in hand.
    if (cStatEnvio != "103") {
        retorno.Escreve('2', Motivo(retEnvio));
        return 0;
    }

    const std::string recibo = Valor(retEnvio, "nRec");
    const std::string consRec = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><consReciNFe xmlns=\"") + kPortal +
                                "\" versao=\"" + c.ResultadoVersaoXML + "\"><tpAmb>" + c.TipoAmbiente + "</tpAmb><nRec>" +
                                recibo + "</nRec></consReciNFe>";
    Grava(Pasta(pasta, "ConsLote" + n + ".xml"), consRec);
    constexpr int kConsultas = 30;
    // Waits before each query, the first included. With the default of 2000 ms, 30 rounds wait 60
    // seconds in all, plus the time of the calls.
    for (int i = 0; i < kConsultas; ++i) {
        plat::Sleeper::Instance().Sleep(c.intervaloResultado);
        const std::string ret = ChamaServico(conexao, c.ResultadoURL, Servico::RetAutorizacao, cUF, c.ResultadoVersaoXML, consRec);
        // The same file in each round, so the last answer is the one that stays.
        Grava(Pasta(pasta, "RetStatus" + n + ".xml"), ret);
        const std::string cStat = Valor(ret, "cStat");
        // "105" is the only code that asks again; "104" and anything else settle the outcome at
        // once.
        if (cStat == "105") continue;
        if (cStat == "104") retorno.Escreve('0', Valor(ret, "xMotivo"));
        else retorno.Escreve('2', Motivo(ret));
        return 0;
    }
    // Reached when all the rounds answered "105". A call that throws leaves the loop instead, and
    // Executa records it as '3'.
    retorno.Escreve('5', "Lote em processamento");
    return 0;
}

} // namespace

int Executa(const std::vector<std::string>& a, std::ostream& saida) {
    // Declared outside the try so that the handler can see it: it is set only for the complete
    // sending, the one command with an outcome file.
    std::unique_ptr<RetornoA3> retornoA3;
    try {
        if (a.empty()) throw Falha("Nenhum comando informado.");
        const std::string& verbo = a[0];
        if (verbo == assinador::kAssina) return Assina(a);
        Servico s;
        if (ServicoDoVerbo(verbo, s)) return WebService(s, a);
        if (verbo == assinador::kEnvioCompleto) {
            retornoA3 = std::make_unique<RetornoA3>();
            retornoA3->arquivo = Pasta(LeConfiguracao().PastaNotas(), assinador::kRetornoA3);
            // An outcome of an earlier run must not be read as this one's if the run dies halfway.
            Apaga(retornoA3->arquivo);
            return EnvioCompleto(a, *retornoA3);
        }
        throw Falha("Comando desconhecido: " + verbo);
    } catch (const std::exception& e) {
        std::string motivo = e.what();
        // The reason takes one line in both reports, so a line break within it would shift what
        // the reader expects on the second line.
        for (char& ch : motivo)
            if (ch == '\r' || ch == '\n') ch = ' ';
        if (retornoA3) {
            try {
                retornoA3->Escreve('3', motivo);
            } catch (const std::exception&) {
            }
        }
        saida << assinador::kErroFatal << "\r\n" << motivo << "\r\n";
        saida.flush();
        return 1;
    }
}

} // namespace assinatura
