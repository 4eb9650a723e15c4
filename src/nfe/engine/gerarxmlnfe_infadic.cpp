// The additional-information group: the text for the tax authority, the complementary text, one
// field for the taxpayer and the referenced process.
#include <openssl/evp.h>

#include "core/funcoes.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/leiturasnfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/gerarxmlnfe_fechamento.h"
#include "nfe/engine/registroscorrecao.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/text/text.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using G = TClassGerarXmlNfe;

using namespace nfecomum;

namespace {

using plat::db::Query;
using namespace nfefechamento;


// "###,##0.00" with the system's Brazilian separators, whatever the process was given.
std::string Moeda(double valor) { return plat::FormatFloat("###,##0.00", valor, plat::FormatSettings{}); }

// Carriage returns become blanks; line feeds go.
std::string UmaLinha(const std::string& texto) {
    // A CRLF pair leaves a single blank, since only its first half adds one. A line feed standing
    // alone leaves nothing, so "A\nB" becomes "AB" while "A\r\nB" becomes "A B".
    std::string r;
    for (char c : texto) {
        if (c == '\r') r += ' ';
        else if (c != '\n') r += c;
    }
    return r;
}

// Hashes the raw bytes and writes each one as two uppercase hex digits, so MD5's 16 bytes give 32
// characters. Empty input is valid and still yields a full digest.
std::string MD5Hex(const std::string& dados) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // EVP_Digest returns 1 on success and sets n to the number of bytes written; any other result
    // ends in an exception, so a partial digest is never returned.
    if (EVP_Digest(dados.data(), dados.size(), md, &n, EVP_md5(), nullptr) != 1)
        throw plat::Exception("Erro ao gerar MD5.");
    static const char* const kHex = "0123456789ABCDEF";
    std::string r;
    for (unsigned int i = 0; i < n; ++i) {
        // The high half of the byte goes first: 0x3F gives '3', then 'F'. The bytes are unsigned,
        // so both indexes stay within 0 to 15.
        r += kHex[md[i] >> 4];
        r += kHex[md[i] & 15];
    }
    return r;
}

} // namespace

// Writes the table's rows to a text file beside the executable and hashes the bytes read back from
// disk, so the digest describes the file itself. With no rows it returns empty before touching the
// file. Errors are not caught here and reach the caller.
std::string TClassGerarXmlNfe::RetornaLinhaMD5AnexoX(plat::db::Connection& conexao) {
    Query q(conexao);
    q.SetSQL("Select Registro From DadosArqEleAnexoX");
    q.Open();
    if (q.Eof()) return {};
    const std::string arquivo = plat::ExeDir() + "ArqEleAnexoX.txt";
    plat::DeleteFile(arquivo);
    std::string conteudo;
    // Every row ends in CRLF, the last one included. These bytes are part of the hash, so changing
    // the line ending changes the digest.
    for (; !q.Eof(); q.Next()) conteudo += Campo(q, "REGISTRO") + "\r\n";
    plat::WriteFileBytes(arquivo, conteudo);
    plat::Sleep(300);
    return "MD-5: " + MD5Hex(plat::ReadFileBytes(arquivo));
}

// Looks for a process on the branch first and, only if there is none, on the operation code. The
// two output strings are filled only when a row is found. A failure shows a warning and returns
// false, so the caller carries on as if no process existed.
bool TClassGerarXmlNfe::RetornaProcessoReferenciado(plat::db::Connection& conexao, const std::string& codOper,
                                                    const std::string& codEmpresa, std::string& nProc,
                                                    std::string& indProc) {
    try {
        Query q(conexao);
        // The identification may be the ID of a registered process or the number itself. If it is
        // "12" and a row has ID 12, that row's NUM_PROC is returned; if nothing matches, the LEFT
        // JOIN gives null and COALESCE returns the identification as typed.
        q.SetSQL("SELECT FILIAIS.ORIGEMPROCESSOC111 AS INDPROC, COALESCE(PROCESSOREFERENCIADO.NUM_PROC, "
                 "FILIAIS.IDENTIFICACAOPROCESSOC111) AS NPROD FROM FILIAIS LEFT JOIN PROCESSOREFERENCIADO ON "
                 "TRIM(FILIAIS.IDENTIFICACAOPROCESSOC111) = CAST(PROCESSOREFERENCIADO.ID AS VARCHAR(20)) "
                 "WHERE FILIAIS.CODEMPRESA = :PCODEMPRESA AND FILIAIS.ORIGEMPROCESSOC111 > 0");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        if (q.Eof()) {
            q.Close();
            q.SetSQL("SELECT CDOPERC.ORIGEMPROCESSOC111 AS INDPROC, COALESCE(PROCESSOREFERENCIADO.NUM_PROC, "
                     "CDOPERC.IDENTIFICACAOPROCESSOC111) AS NPROD FROM CDOPERC LEFT JOIN PROCESSOREFERENCIADO ON "
                     "TRIM(CDOPERC.IDENTIFICACAOPROCESSOC111) = CAST(PROCESSOREFERENCIADO.ID AS VARCHAR(20)) "
                     "WHERE CDOPERC.CODOPER = :PCODOPER AND CDOPERC.ORIGEMPROCESSOC111 > 0");
            q.ParamByName("PCODOPER").AsString(codOper);
            q.Open();
        }
        if (q.Eof()) return false;
        indProc = Campo(q, "INDPROC");
        nProc = Campo(q, "NPROD");
        return true;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning, std::string("Falha ao validar tipo de operação: ") + e.what());
        return false;
    }
}

// Builds the deferred ICMS sentence, or returns empty when no item is deferred. Three items adding
// up to 1234.5 give "Total ICMS Diferido referente a 3 item(s): R$1.234,50".
std::string TClassGerarXmlNfe::RetornaTextoICMSDiferido(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                        const std::string& tipoPedido, const std::string& codPedido,
                                                        const std::string& serie, const std::string& numNF) {
    // Sums already held by an active reading are used only if they exist for this note and belong
    // to the same order; otherwise the query below does the counting.
    if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao))
        if (const auto* s = l->Somas(codEmpresa, numNF, serie); s && l->MesmoPedido(codPedido, tipoPedido)) {
            // A zero count here is a final answer and does not fall through to the query.
            if (s->itensDiferidosPedido < 1) return {};
            return "Total ICMS Diferido referente a " + std::to_string(s->itensDiferidosPedido) + " item(s): R$" +
                   Moeda(s->valorDiferidoPedido);
        }
    Query q(conexao);
    q.SetSQL("SELECT COUNT(*) AS ITENS, SUM(VALORICMSDIFERIM) AS VALOR FROM NFSAIDI WHERE CODEMPRESA = :PCODEMPRESA "
             "AND NUMNF = :PNUMNF AND SERIE = :PSERIE AND CODPEDIDO = :PCODPEDIDO AND TIPOPEDIDO = :PTIPOPEDIDO "
             "AND PERCDIFERIM > 0.0001");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.Open();
    // COUNT without GROUP BY returns a row even when nothing matches, with a null SUM. Testing the
    // count first means VALOR is read only when there are items behind it.
    const int itens = q.Eof() ? 0 : q.FieldByName("ITENS").AsInteger();
    if (itens < 1) return {};
    return "Total ICMS Diferido referente a " + std::to_string(itens) + " item(s): R$" + Moeda(Numero(q, "VALOR"));
}

// Gathers two texts, infAdFisco and infCpl, and decides only at the end whether the group is
// written and with which children. The order of the steps sets the order of the phrases inside
// each text.
void TClassGerarXmlNfe::GerarInfAdic(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* doc,
                                     const std::string& textoParcelas, Query& cab, TNoNFe* infNFe) {
    const std::string codEmpresa = Campo(cab, "CODEMPRESA");
    const std::string tipoPedido = Campo(cab, "TIPOPEDIDO"), codPedido = Campo(cab, "CODPEDIDO");
    // 1
    std::string infCpl;
    const std::string md5 = RetornaLinhaMD5AnexoX(conexao);
    if (!md5.empty()) infCpl += " " + plat::Trim(md5);
    infCpl += " " + RemoverCaracteresEspeciais(Campo(cab, "DADOSADIC"));
    if (!textoParcelas.empty()) infCpl += " PARCELAS: " + textoParcelas;
    // Each piece above brings its own leading blank, so the trim removes the one left at the
    // start. Line breaks are flattened here, before the later phrases are appended.
    infCpl = plat::Trim(UmaLinha(infCpl));
    // 2
    std::string infAdFisco;
    {
        TPedidoestornoDAO dao(conexao);
        auto estorno = dao.buscar(FilialAtual(), tipoPedido, codPedido);
        // A reversal record counts only if it carries a note number; its justification then opens
        // the text for the tax authority.
        if (estorno && !plat::Trim(estorno->Numnf).empty()) infAdFisco = estorno->Justificativa;
    }
    infAdFisco = UmaLinha(RemoverCaracteresEspeciais(infAdFisco));
    // 3
    const double totalFCP = Numero(cab, "TOTALFCP"), totalFCPST = Numero(cab, "TOTALFCPST");
    // The FCP phrases and the ICMS OP total belong to layout 4.00 alone; the deferred and
    // single-phase phrases further down apply to any layout.
    if (VersaoLayout(FilialAtual()) == "4.00") {
        if (ctx.Operacao.NotaComplementoFCP) {
            // A complement note gets one label at most: FCP wins, and FCP ST appears only when FCP
            // is zero.
            if (totalFCP > 0) infAdFisco += "Valor FCP: " + Moeda(totalFCP);
            else if (totalFCPST > 0) infAdFisco += "Valor FCP ST: " + Moeda(totalFCPST);
        } else {
            bool fcpProduzido = false;
            if (totalFCP > 0) {
                double valor = totalFCP;
                // Only the part not already carried by the items is reported. A total of 50 with
                // 30 in the items reports 20; with 50 in the items nothing is left and
                // fcpProduzido stays false.
                if (ctx.TotalFCPItens > 0) valor = totalFCP - ctx.TotalFCPItens;
                // No label without a value: an FCP the items already hold adds nothing.
                if (valor > 0) {
                    infAdFisco += "; Tot.FECP: R$" + FormataDecimal(2, valor);
                    fcpProduzido = true;
                }
            }
            if (totalFCPST > 0) {
                infAdFisco += "; Tot.FECP-ST: R$" + FormataDecimal(2, totalFCPST);
            } else if (!fcpProduzido) {
                // Reached only when neither FCP label was written. The order's own text is
                // preferred, then the branch's fixed text, and both go to infCpl rather than
                // infAdFisco.
                const std::string texto = RetornaTextoFCPPedido(conexao, codEmpresa, true, 0, Campo(cab, "CODOPER"), {},
                                                                tipoPedido, codPedido);
                if (!texto.empty()) {
                    infCpl += texto;
                } else {
                    const std::string fixo = TextoEmp(FilialAtual(), "TEXTODENAOCOBRANCAFCP");
                    if (!plat::Trim(fixo).empty()) infCpl += plat::Trim(fixo);
                }
            }
            if (ctx.TotalICMSOPItens > 0)
                infCpl += "; Total do ICMS OP relativo aos itens tributados anteriormente: R$ " +
                          FormataDecimal(2, ctx.TotalICMSOPItens);
        }
    }
    const std::string diferido = RetornaTextoICMSDiferido(conexao, codEmpresa, tipoPedido, codPedido,
                                                          Campo(cab, "SERIE"), Campo(cab, "NUMNF"));
    if (!diferido.empty()) infCpl += (infCpl.empty() ? "" : "; ") + diferido;
    if (Numero(cab, "TOTALBCMONORET") > 0.001)
        infCpl += std::string(infCpl.empty() ? "" : "; ") +
                  "ICMS monofásico sobre combustíveis cobrado anteriormente nos termos da Lei Complementar nº "
                  "192/2022 e Convênio ICMS 199/2022";
    // Trimming comes before the emptiness tests, so a text made only of blanks counts as empty and
    // produces no element.
    infAdFisco = plat::Trim(infAdFisco);
    infCpl = plat::Trim(infCpl);

    // 4
    std::string nProc, indProc;
    if (infCpl.empty() && infAdFisco.empty()) {
        // Without either text, the process alone justifies the group; if there is none, the note
        // is left without infAdic.
        if (!RetornaProcessoReferenciado(conexao, Campo(cab, "CODOPER"), FilialAtual(), nProc, indProc)) return;
        TNoNFe* infAdic = CriarElemento(doc, "infAdic");
        TNoNFe* procRef = CriarElemento(doc, "procRef");
        AdicionarElemento(doc, procRef, "nProc", plat::Trim(nProc));
        AdicionarElemento(doc, procRef, "indProc", plat::Trim(indProc));
        AdicionarNo(infAdic, procRef);
        AdicionarNo(infNFe, infAdic);
        return;
    }
    TNoNFe* infAdic = CriarElemento(doc, "infAdic");
    // The NF-e schema fixes the sequence of children: infAdFisco, infCpl, obsCont, procRef. Keep
    // these blocks in this order or the XML fails validation.
    if (!infAdFisco.empty()) AdicionarElemento(doc, infAdic, "infAdFisco", infAdFisco);
    if (!infCpl.empty()) AdicionarElemento(doc, infAdic, "infCpl", infCpl);
    const std::string obsCampo = plat::Trim(Campo(cab, "OBSCAMPO")), obsTexto = plat::Trim(Campo(cab, "OBSTEXTO"));
    // The taxpayer's field needs both its name and its text; if either is blank, obsCont is left
    // out. The name goes in as an attribute, the text as a child element.
    if (!obsCampo.empty() && !obsTexto.empty()) {
        TNoNFe* obs = CriarElemento(doc, "obsCont");
        AdicionarAtributo(doc, obs, "xCampo", obsCampo);
        AdicionarElemento(doc, obs, "xTexto", obsTexto);
        AdicionarNo(infAdic, obs);
    }
    if (RetornaProcessoReferenciado(conexao, Campo(cab, "CODOPER"), FilialAtual(), nProc, indProc)) {
        TNoNFe* procRef = CriarElemento(doc, "procRef");
        AdicionarElemento(doc, procRef, "nProc", plat::Trim(nProc));
        AdicionarElemento(doc, procRef, "indProc", plat::Trim(indProc));
        AdicionarNo(infAdic, procRef);
    }
    AdicionarNo(infNFe, infAdic);
}
