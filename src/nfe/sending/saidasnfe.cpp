// What the sending screen uses once an NF-e is authorised: text forms of the key, the
// contingency code and the tax numbers, the ICMS figures of a DANFE item, the two XML files written
// from COMPLNFE and the DANFE-printed mark.
#include <exception>
#include <string>
#include <vector>

#include "core/funcoes.h"
#include "bindings/nfe/nfe_taxes.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/utilnfe.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "nfe/sending/auxiliarnfe.h"

using G = TClassGerarXmlNfe;

using namespace nfeenvio;

namespace {

// StartTransaction, Commit and Rollback in GravaImpressaoDanfe must all name the same transaction,
// so the number is held here once.
constexpr int kTransacaoSaidas = 1;

// Cuts the text into blocks of four characters with a space between them. The min keeps the start
// inside the text, because substr throws when it begins past the end. A short text therefore gives
// empty blocks and trailing spaces: "12345678" with 3 groups gives "1234 5678 ". Anything beyond
// grupos * 4 characters is dropped.
std::string Grupos(const std::string& texto, std::size_t grupos) {
    std::string r;
    for (std::size_t i = 0; i < grupos; ++i) {
        if (i) r += ' ';
        r += texto.substr(std::min(texto.size(), i * 4), 4);
    }
    return r;
}

struct ParanfeSaidas {
    std::string DiretorioXML, VersaoProcDistXML, PortalFiscal;
};

// A company without a PARANFE row gives three empty strings, not an error, so callers cannot tell
// a missing row from blank settings.
ParanfeSaidas LeParanfeSaidas(plat::db::Connection& conexao, const std::string& codEmpresa) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT DIRETORIOXML, VERSAOPROCDISTXML, PORTALFISCAL FROM PARANFE WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.Open();
    ParanfeSaidas p;
    if (q.Eof()) return p;
    p.DiretorioXML = plat::Trim(Campo(q, "DIRETORIOXML"));
    p.VersaoProcDistXML = plat::Trim(Campo(q, "VERSAOPROCDISTXML"));
    p.PortalFiscal = plat::Trim(Campo(q, "PORTALFISCAL"));
    return p;
}

struct LinhaComplnfe {
    std::string chave, assinada, retorno, proc;
};

// The number is trimmed and the series goes through SerieGravada, because the row is found by the
// form in which COMPLNFE stores them. Without a row all four texts come back empty.
LinhaComplnfe LeComplnfe(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& serie,
                         const std::string& numNF) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CHAVEACESSO, NFEASSINADAXML, RETORNOENVIOXML, PROTNFEASSINADAXML FROM COMPLNFE WHERE "
             "CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(plat::Trim(numNF));
    q.ParamByName("SERIE").AsString(SerieGravada(serie));
    q.Open();
    LinhaComplnfe l;
    if (q.Eof()) return l;
    l.chave = plat::Trim(Campo(q, "CHAVEACESSO"));
    // Unlike the key, the XML texts are not trimmed: GerarArquivoNfeProc and
    // GerarArquivoNFeAssinada write them out as they were stored.
    l.assinada = Campo(q, "NFEASSINADAXML");
    l.retorno = Campo(q, "RETORNOENVIOXML");
    l.proc = Campo(q, "PROTNFEASSINADAXML");
    return l;
}

} // namespace

// An access key has 44 digits, hence 11 blocks of four.
std::string TClassGerarXmlNfe::FormataChaveAcesso(const std::string& chave) { return Grupos(chave, 11); }

// Nine blocks of four show 36 characters; a longer code is cut there.
std::string TClassGerarXmlNfe::FormataChaveContingencia(const std::string& codigo) { return Grupos(codigo, 9); }

// The cuts go by position, so the text must hold bare digits: "12345678000195" becomes
// "12.345.678/0001-95". Fewer than 14 characters come back unchanged, which also keeps substr
// within range.
std::string TClassGerarXmlNfe::FormataCNPJ(const std::string& cnpj) {
    if (cnpj.empty()) return {};
    if (cnpj.size() < 14) return cnpj;
    return cnpj.substr(0, 2) + "." + cnpj.substr(2, 3) + "." + cnpj.substr(5, 3) + "/" + cnpj.substr(8, 4) + "-" +
           cnpj.substr(12, 2);
}

// Bare digits are expected here too: "12345678901" becomes "123.456.789-01". Anything shorter than
// 11 characters, the empty text included, is returned as it came.
std::string TClassGerarXmlNfe::FormataCPF(const std::string& cpf) {
    if (cpf.size() < 11) return cpf;
    return cpf.substr(0, 3) + "." + cpf.substr(3, 3) + "." + cpf.substr(6, 3) + "-" + cpf.substr(9, 2);
}

// Looks for the one tax group the item carries and copies its figures as text. The groups are
// tried in the order of the macro lines below and the first match returns at once. The code shown
// is the origin followed by the CST or CSOSN: origin "0" with CST "10" gives "010", and with CSOSN
// "102" gives "0102".
void TClassGerarXmlNfe::RetornaValoresICMSDanfe(NFe::TXMLICMS* icms, std::string& cst, std::string& pMVAST,
                                                std::string& vICMSST, std::string& vBCST, std::string& pICMS,
                                                std::string& vICMS, std::string& vBC) {
    // The zeros stay wherever the matched group has no such figure. An ICMS00 item, for instance,
    // fills its own base, rate and value and leaves the three substitution outputs at "0". A null
    // icms returns with all seven at "0".
    cst = pMVAST = vICMSST = vBCST = pICMS = vICMS = vBC = "0";
    if (!icms) return;
    // The auto* parameter lets one lambda serve different group classes, which need only have
    // getters with these names.
    auto proprio = [&](auto* g) {
        vBC = g->Get_vBC();
        vICMS = g->Get_vICMS();
        pICMS = g->Get_pICMS();
    };
    auto st = [&](auto* g) {
        vBCST = g->Get_vBCST();
        vICMSST = g->Get_vICMSST();
        pMVAST = g->Get_pMVAST();
    };
    // Tax withheld earlier comes with a base and a value only; pMVAST keeps its "0".
    auto retido = [&](auto* g) {
        vBCST = g->Get_vBCSTRet();
        vICMSST = g->Get_vICMSSTRet();
    };
    // Each group is looked at only when it is present, so reading never adds one.
    auto tem = [icms](const char* tag) { return icms->FindChild(tag) != nullptr; };
// One macro line tests a group and reads it: #tag gives the name for FindChild and ## builds the
// getter's name. The presence test must stay left of the &&, so that the getter runs only for a
// group that exists. A group whose CSOSN is blank is passed over and the search goes on. The
// return leaves the whole method, not just the macro.
#define MV_CSOSN(tag, corpo)                                                              \
    if (tem(#tag) && !icms->Get_##tag()->Get_CSOSN().empty()) {                           \
        auto* g = icms->Get_##tag();                                                      \
        cst = g->Get_orig() + g->Get_CSOSN();                                             \
        corpo;                                                                            \
        return;                                                                           \
    }
// The same test for groups that carry a CST in place of a CSOSN. corpo may hold two calls joined
// by a semicolon, as in "proprio(g); st(g)"; a comma at that level would split the macro's
// arguments.
#define MV_CST(tag, corpo)                                                                \
    if (tem(#tag) && !icms->Get_##tag()->Get_CST().empty()) {                             \
        auto* g = icms->Get_##tag();                                                      \
        cst = g->Get_orig() + g->Get_CST();                                               \
        corpo;                                                                            \
        return;                                                                           \
    }
    MV_CSOSN(ICMSSN201, st(g))
    MV_CSOSN(ICMSSN202, st(g))
    MV_CSOSN(ICMSSN900, proprio(g); st(g))
    MV_CST(ICMS00, proprio(g))
    MV_CST(ICMS10, proprio(g); st(g))
    MV_CST(ICMS20, proprio(g))
    MV_CST(ICMS30, st(g))
    MV_CST(ICMS40, (void)g)
    MV_CST(ICMS51, proprio(g))
    MV_CST(ICMS60, retido(g))
    MV_CST(ICMS61, (void)g)
    MV_CST(ICMS70, proprio(g); st(g))
    MV_CST(ICMSST, retido(g))
    // Simples items without a credit and the shared-operation group are read too, so that their
    // DANFE line is not left empty.
    MV_CSOSN(ICMSSN101, (void)g)
    MV_CSOSN(ICMSSN102, (void)g)
    MV_CSOSN(ICMSSN500, retido(g))
    MV_CST(ICMSPart, proprio(g); st(g))
#undef MV_CSOSN
#undef MV_CST
    // What no group above names reads as ICMS90; without one the outputs are empty.
    if (!tem("ICMS90")) {
        // Blank, not "0", sets an item whose group was not recognised apart from one that has no
        // figure.
        cst = pMVAST = vICMSST = vBCST = pICMS = vICMS = vBC = "";
        return;
    }
    auto* g = icms->Get_ICMS90();
    cst = g->Get_orig() + g->Get_CST();
    proprio(g);
    st(g);
}

// Gets the protocol group out of a stored answer. MontaProtNFe reads from a file, so the text is
// first put into a temporary one in the folder of arquivo; the random part of its name keeps two
// runs apart. When the answer has no usable protocol, MontaProtNFe's "---" comes back.
std::string TClassGerarXmlNfe::ExtrairProtNFe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                              const std::string& arquivo, const std::string& chave,
                                              const std::string& xmlRetorno, const std::string& /*namespaceNFe*/) {
    const std::string temporario = plat::ExtractFilePath(arquivo) + "RetProt" + plat::RandomString(8) + ".xml";
    std::string texto = "---";
    plat::WriteFileBytes(temporario, xmlRetorno);
    try {
        // The kind of the stored answer is not known here. It is first read as a lot result or a
        // query answer (true); if that throws, it is read as the direct answer to a sending
        // (false). A failure of the second reading goes on to the outer catch.
        try {
            texto = MontaProtNFe(conexao, true, temporario, codEmpresa, chave);
        } catch (const std::exception&) {
            texto = MontaProtNFe(conexao, false, temporario, codEmpresa, chave);
        }
    } catch (...) {
        // The temporary file goes on the failing road as well, before the same exception travels
        // on to the caller.
        plat::DeleteFile(temporario);
        throw;
    }
    plat::DeleteFile(temporario);
    return texto;
}

// Writes the distribution file by the first road that works: the processed document already
// stored, or else the signed note joined to the protocol found in the stored answer. With neither
// it throws and writes no distribution file.
void TClassGerarXmlNfe::GerarArquivoNfeProc(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            std::string& arquivo, const std::string& serie,
                                            const std::string& numNF) {
    const ParanfeSaidas p = LeParanfeSaidas(conexao, codEmpresa);
    const LinhaComplnfe l = LeComplnfe(conexao, codEmpresa, serie, numNF);
    // Set before anything can fail: the caller learns the path through this parameter, and
    // ExtrairProtNFe takes the folder for its temporary file from it.
    arquivo = assinador::NaPasta(p.DiretorioXML, "NFE_" + numNF + ".xml");
    if (!l.proc.empty()) {
        plat::WriteFileBytes(arquivo, l.proc);
        return;
    }
    // A processed document is the note with its authorisation (or denial) protocol; a note that was
    // refused or never answered has none, and a file without one is no distribution document.
    // A stored answer counts as the live one would have: its one protocol about this note, for the
    // signed document stored, with a number no other note holds (answers stored before that rule
    // may fail it).
    std::string motivo;
    if (!plat::Trim(l.retorno).empty()) {
        // Only a clear refusal fills motivo. If the check itself throws, or finds no protocol to
        // judge, motivo stays empty and ExtrairProtNFe still gets to read the answer.
        try {
            const nfeVinculo::Vinculo v =
                nfeVinculo::ProtocoloDoTexto(l.retorno, EnviadoNFe(conexao, codEmpresa, l.chave, numNF, serie));
            if (!v.vazio && !v.valido) motivo = v.erro;
        } catch (const std::exception&) {
        }
    }
    // With no stored answer, or with one just refused, the extraction is skipped and the empty
    // text goes to EGrupoDeProtocolo, which decides whether the file may be written.
    const std::string protocolo = plat::Trim(l.retorno).empty() || !motivo.empty()
                                      ? std::string()
                                      : ExtrairProtNFe(conexao, codEmpresa, arquivo, l.chave, l.retorno, p.PortalFiscal);
    if (!EGrupoDeProtocolo(protocolo))
        throw plat::Exception("A NF-e " + plat::Trim(numNF) + " não tem protocolo de autorização da SEFAZ: o arquivo "
                              "de distribuição (nfeProc) não foi gerado." + (motivo.empty() ? "" : "\r" + motivo));
    plat::WriteFileBytes(arquivo, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" + p.PortalFiscal +
                                      "\" versao=\"" + VersaoNfeProc(p.VersaoProcDistXML, l.assinada) + "\">\r\n" +
                                      l.assinada + "\r\n" + protocolo + "\r\n</nfeProc>\r\n");
}

// Writes the signed note alone, without looking at any protocol; arquivo returns the path.
void TClassGerarXmlNfe::GerarArquivoNFeAssinada(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                std::string& arquivo, const std::string& serie,
                                                const std::string& numNF) {
    const ParanfeSaidas p = LeParanfeSaidas(conexao, codEmpresa);
    const LinhaComplnfe l = LeComplnfe(conexao, codEmpresa, serie, numNF);
    arquivo = assinador::NaPasta(p.DiretorioXML, "DANF" + numNF + ".xml");
    // A stored document that carries its own declaration is written as it is: a second one would
    // make the file unreadable.
    const bool declarada = l.assinada.compare(0, 5, "<?xml") == 0;
    // compare clips its range to the text's length, so a text of fewer than five characters counts
    // as undeclared and does not throw.
    plat::WriteFileBytes(arquivo, (declarada ? std::string() : std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) +
                                      l.assinada + "\r\n");
}

// Marks the DANFE as printed in a transaction of its own. Any failure, that of StartTransaction
// included, is rolled back and thrown again with a prefix for the screen. An UPDATE that matches
// no row is not treated as a failure.
void TClassGerarXmlNfe::GravaImpressaoDanfe(plat::db::Connection& conexao, const std::string& serie,
                                            const std::string& numNF, const std::string& codEmpresa) {
    try {
        conexao.StartTransaction(kTransacaoSaidas);
        plat::db::Query q(conexao);
        q.SetSQL("UPDATE COMPLNFE SET IMPDANFE = :PIMPDANFE WHERE CODEMPRESA = :CODEMPRESA AND NUMNF = :NUMNF AND "
                 "SERIE = :SERIE");
        q.ParamByName("PIMPDANFE").AsString("S");
        q.ParamByName("CODEMPRESA").AsString(codEmpresa);
        q.ParamByName("NUMNF").AsString(numNF);
        q.ParamByName("SERIE").AsString(SerieGravada(serie));
        q.ExecSQL();
        conexao.Commit(kTransacaoSaidas);
    } catch (const std::exception& e) {
        conexao.Rollback(kTransacaoSaidas);
        throw plat::Exception(std::string("Erro ao gravar status. Motivo: ") + e.what());
    }
}

// Each element is one line of the message, and the empty strings are its blank lines.
std::vector<std::string> TClassGerarXmlNfe::MontaTextoEmail(const std::string& contato, const std::string& empresa,
                                                            const std::string& url, const std::string& chave,
                                                            const std::string& ambiente, const std::string& numNF) {
    std::vector<std::string> l;
    l.push_back("Sr(a) " + contato);
    l.push_back("");
    l.push_back("");
    l.push_back("Atendendo a solicitação da Secretaria da Fazenda, estamos lhe enviando este e-mail referente a nota "
                "fiscal eletrônica de número " + numNF + ".");
    l.push_back("");
    // In the NF-e layout environment "2" is homologation, so the reader is told that the note is a
    // test.
    if (ambiente == "2") l.push_back("Nota Fiscal Eletrônica em fase de homologação.");
    l.push_back("");
    // Without a query address the whole sentence is left out, the access key with it.
    if (!url.empty())
        l.push_back("Para consultar a Nota Fiscal Eletrônica, copie a chave de acesso " + chave +
                    ", e clique no link ao lado " + url);
    l.push_back("");
    l.push_back("");
    l.push_back("Atenciosamente, ");
    l.push_back("");
    l.push_back(empresa);
    return l;
}
