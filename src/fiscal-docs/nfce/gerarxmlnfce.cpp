// The NFC-e document frame and its header groups: infNFe, ide, emit, dest, autXML and infAdic.
#include "fiscal-docs/nfce/gerarxmlnfce.h"

#include <exception>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <libxml/tree.h>

#include "core/funcoes.h"
#include "core/funcoesnfce.h"
#include "core/validacoes.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/nfce/gerarxmlnfce_contexto.h"
#include "fiscal-docs/nfce/gerarxmlnfce_internos.h"
#include "platform/xml/textodocumento.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe_fechamento.h"
#include "nfe/sending/log.h"
#include "parameters/leituradiv.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/connectivity.h"
#include "platform/os/paths.h"
#include "platform/random/random.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "pos-records/parameters/paradivemp.h"
#include "pos-records/parameters/paranfce.h"
#include "pos-records/parameters/parafat.h"
#include "records/parametros.h"
#include "records/sessao.h"

using plat::db::Query;
using namespace nfceinterno;

using N = TClassGerarXmlNFCe;

namespace {

// Frees the document when FGerarXML leaves its try block, whether at the end, by an early return
// or by an exception. doc is filled after construction, so if CriarDocumento throws,
// LiberarDocumento is called with null. The guard must not be copied, as both copies would free
// the same document.
struct DocumentoGuarda {
    TDocumentoNFe* doc = nullptr;
    ~DocumentoGuarda() { TClassGerarXmlNfe::LiberarDocumento(doc); }
};

// The note's file, as the NF-e builder saves its documents (UTF-8, no indentation), written over
// the note's earlier file in place and cut to its length. The text is our walk's (libxml2's
// saver for a document the walk declines). Truncating to nothing first makes the
// file system push the new content to the disk at close (its guard for files rewritten that
// way), which cost more than building the note.
void SalvaNota(TDocumentoNFe* doc, const std::string& arquivo) {
    // One of two buffers ends up with the text: nota when our walk accepts the document, texto
    // when libxml2 saves it. texto stays null in the first case, and that is how the choice of
    // inicio below tells them apart. tamanho counts bytes, not characters, which is what write
    // needs.
    std::string nota;
    xmlChar* texto = nullptr;
    int tamanho = 0;
    if (plat::xml::TextoComoLibxml(doc, nota)) {
        tamanho = static_cast<int>(nota.size());
    } else {
        xmlDocDumpFormatMemoryEnc(doc, &texto, &tamanho, "UTF-8", 0);
    }
    const char* inicio = texto ? reinterpret_cast<const char*>(texto) : nota.data();
    bool gravou = false;
    // With no text from either saver nothing is opened, gravou stays false and the exception below
    // is thrown, leaving the note's earlier file as it was.
    if ((texto || !nota.empty()) && tamanho >= 0) {
        const int fd = ::open(arquivo.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0) {
            const char* p = inicio;
            std::size_t falta = static_cast<std::size_t>(tamanho);
            while (falta > 0) {
                // write may take fewer bytes than asked, so the loop moves p forward and asks for
                // the rest: of 9000 bytes, a first call that takes 4096 leaves 4904 for the next.
                // An error or a zero result ends the loop with falta above zero, which makes
                // gravou false.
                const ssize_t n = ::write(fd, p, falta);
                if (n <= 0) break;
                p += n;
                falta -= static_cast<std::size_t>(n);
            }
            // Cut only when the earlier file was longer (the common rewrite is the same length).
            gravou = falta == 0;
            // The old file was overwritten from its start, so a longer one still has its tail:
            // 8500 new bytes over 9000 old ones leave 500 bytes after the closing tag, which would
            // spoil the XML. The seek to the end gives the file's present length and ftruncate
            // cuts it to tamanho.
            if (gravou && ::lseek(fd, 0, SEEK_END) > static_cast<off_t>(tamanho))
                gravou = ::ftruncate(fd, static_cast<off_t>(tamanho)) == 0;
            // close can report a write error that the earlier calls did not, so its failure also
            // counts as a file not saved.
            if (::close(fd) != 0) gravou = false;
        }
    }
    // Must come after the writing, since inicio may point into texto, and before the throw, which
    // would skip the release.
    xmlFree(texto);
    if (!gravou) throw plat::Exception("Não foi possível gravar o arquivo " + arquivo);
}

// Carriage returns become blanks, line feeds go, accents go; trimmed.
std::string TextoLimpo(const std::string& texto) {
    // A Windows line break turns into one blank, as the carriage return becomes the blank and the
    // line feed vanishes: "A\r\nB" gives "A B". A line feed on its own joins its neighbours,
    // "A\nB" giving "AB".
    std::string t = TFuncoes::removeAcentos(texto, false);
    t = plat::ReplaceAll(t, "\r", " ");
    t = plat::ReplaceAll(t, "\n", "");
    return plat::Trim(t);
}

// The note's header with the issuer (columns "EMIT_"), the recipient ("DEST_") and the single
// values of other parameter tables one build reads: the NFC-e regime and the accountant of the
// logged branch, the item switches and the logged state's rate. One statement instead of one per
// table; the prefixes keep them from any group reading the header by its own names.
void AbreCabecalhoNFCe(Query& q, const std::string& codEmpresa, const std::string& numero,
                       const std::string& serie, const std::string& filialLogada, const std::string& ufLogada,
                       const std::string& documento) {
    // The logged branch is usually the note's: then its rows are the ones joined already.
    const bool mesmaFilial = plat::TrimRight(filialLogada) == plat::TrimRight(codEmpresa);
    // Fixed alias names spliced into the statement's text. PE and FILIAIS are joined on the note's
    // branch, PL and FL on the logged one, and the joins of PL and FL are added only when the two
    // branches differ, so the aliases chosen here must follow the same test.
    const char* regimeLogada = mesmaFilial ? "PE" : "PL";
    const char* contadorLogada = mesmaFilial ? "FILIAIS" : "FL";
    // The query belongs to FGerarXML's caller and may still be open from an earlier use, so it is
    // closed before its text changes.
    q.Close();
    // The column names are a contract with the readers further down: DestNFCe puts DEST_ before
    // the names it asks for, and FGerarXML checks EMIT_CODEMPRESA and DETALHESLINHA. A missing
    // order or customer gives no row at all, which FGerarXML reports as a note not found, while a
    // missing branch, city or parameter row leaves nulls in its columns.
    q.SetSQL(
        "SELECT NFSAIDC.CODEMPRESA, NFSAIDC.NUMNF, NFSAIDC.SERIE, NFSAIDC.CODCLIENTE, NFSAIDC.DT_EMISSAO, "
        "NFSAIDC.CODOPER, NFSAIDC.CODPRAZO, NFSAIDC.TIPOFRETE, NFSAIDC.CODTRANSPT, NFSAIDC.BASEICM, "
        "NFSAIDC.TOTALICM, NFSAIDC.BASESUBSTRIB, NFSAIDC.TOTALICMSSUBSTRIB AS TOTALICMSST, NFSAIDC.FRETE, "
        "NFSAIDC.SEGURO, NFSAIDC.TOTALIPI, NFSAIDC.OUTRASDESPESAS, NFSAIDC.TOTALNF, NFSAIDC.TOTALISS, "
        "NFSAIDC.BASEISS, NFSAIDC.OBSERVACAO, NFSAIDC.DADOSADIC, NFSAIDC.DATASAIDA, NFSAIDC.NOP, NFSAIDC.NOP2, "
        "NFSAIDC.TIPOPEDIDO, NFSAIDC.CODPEDIDO, NFSAIDC.DESCONTOVLR, NFSAIDC.HORASAIDA, NFSAIDC.FRETEAUTONOMO, "
        "NFSAIDC.PEDIDOCOMPRA, NFSAIDC.DESCONTOPERC, NFSAIDC.ENTREGADOMICILIO, NFSAIDC.VALORISSRETIDO, "
        "NFSAIDC.TOTALFCP, NFSAIDC.TOTALFCPST, NFSAIDC.TOTALBCMONORET, NFSAIDC.TOTALICMSMONORET, "
        "CDOPERC.TPOPERACAO, CDOPERC.NOTACOMPLEMENTOIMPORTACAO, CDOPERC.USAFORMADEPAGAMENTO, "
        // The operation's columns the groups read come with the header: the header joins the
        // operation anyway, and a statement of its own costs more than the columns.
        "CDOPERC.DEVVENDA, CDOPERC.ICMSBASEREDUZIDA, CDOPERC.DESCRICAO AS DESCRICAOOPERACAO, "
        "PEDIDOC.VLRACRESCIMO, PEDIDOC.CODEMPRESAIMPORTADO, PEDIDOC.TIPOPEDIDOIMPORTADO, "
        "PEDIDOC.CODPEDIDOIMPORTADO, PEDIDOC.TIPOPEDIDODEVOLUCAO, PEDIDOC.CODPEDIDODEVOLUCAO, "
        "COMPLNFCE.CHAVEACESSO, CLIENTE.TIPOCLIENTE, CLIENTE.ESTADO, "
        // The recipient: the consumer typed at the till and the customer's register, under names
        // of their own so that no group reading the header finds them by a name it means otherwise.
        "COMPLNFCE.CPFCNPJ AS DEST_CPFCNPJNFCE, COMPLNFCE.NOME AS DEST_NOMENFCE, "
        "COMPLNFCE.IDESTRANGEIRO AS DEST_IDESTRANGEIRO, "
        "CLIENTE.NOME AS DEST_RAZAOSOCIAL, CLIENTE.CGCCPF AS DEST_CGC, CLIENTE.BAIRRO AS DEST_BAIRRO, "
        "CLIENTE.ESTADO AS DEST_ESTADO, CLIENTE.CEP AS DEST_CEP, CLIENTE.FONE AS DEST_TELEFONE, "
        "COMPCLIE.ENDERECONFE AS DEST_ENDERECONFE, COMPCLIE.NUMERONFE AS DEST_NUMERONFE, "
        "COMPCLIE.COMPLEMENTONFE AS DEST_COMPLEMENTONFE, C1.CIDADE AS DEST_CIDADE, "
        "C1.CODMUNICIPIO AS DEST_CODMUNICIPIO, COALESCE(COMPCLIE.BAIRRONFE, '') AS DEST_BAIRRONFE, "
        "COALESCE(COMPCLIE.CODCIDADENFE, '') AS DEST_CODCIDADENFE, COALESCE(C2.CIDADE, '') AS DEST_CIDADENFE, "
        "COALESCE(C2.CODMUNICIPIO, '') AS DEST_CODMUNICIPIONFE, COALESCE(C2.ESTADO, '') AS DEST_ESTADONFE, "
        "COALESCE(COMPCLIE.CEPNFE, '') AS DEST_CEPNFE, "
        // vICMSDeson of the totals, over the rows of the series in its numeric form.
        "(SELECT SUM(I.VLRICMSDESONERADO) FROM NFSAIDI I WHERE I.CODEMPRESA = NFSAIDC.CODEMPRESA AND "
        "I.NUMNF = NFSAIDC.NUMNF AND I.SERIE = :PSERIENUMERICA AND I.ICMSDESONERADO = 1) AS TOTALICMSDESONERADO, "
        // Whether any line of the order has a typed description or serial numbers (the item
        // statement's documento: the till's series and the note's last six): three probes here
        // instead of three lookups for every item of the many notes with none.
        "IIF(EXISTS(SELECT 1 FROM PRDNCAD D WHERE D.CODEMPRESA = NFSAIDC.CODEMPRESA AND "
        "D.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO AND D.CODPEDIDO = NFSAIDC.CODPEDIDO) OR "
        "EXISTS(SELECT 1 FROM CONTSER C WHERE C.CODEMPRESA = NFSAIDC.CODEMPRESA AND C.DOCUMENTO = :PDOCUMENTO) OR "
        "EXISTS(SELECT 1 FROM PEDIDOI I WHERE I.CODEMPRESA = NFSAIDC.CODEMPRESA AND I.TIPOPEDIDO = '56' AND "
        "I.CODPEDIDO = :PDOCUMENTO), 1, 0) AS DETALHESLINHA, "
        "FILIAIS.CODEMPRESA AS EMIT_CODEMPRESA, FILIAIS.NOMEEMPRESA AS EMIT_NOMEEMPRESA, FILIAIS.CGC AS EMIT_CGC, "
        "FILIAIS.INSCEST AS EMIT_INSCEST, FILIAIS.BAIRRO AS EMIT_BAIRRO, FILIAIS.CIDADE AS EMIT_CIDADE, "
        "FILIAIS.ESTADO AS EMIT_ESTADO, FILIAIS.CEP AS EMIT_CEP, FILIAIS.RAZAOSOCIAL AS EMIT_RAZAOSOCIAL, "
        "FILIAIS.TELEFONE AS EMIT_TELEFONE, FILIAIS.INSCMUNICIPAL AS EMIT_INSCMUNICIPAL, "
        "FILIAIS.ENDERECO AS EMIT_ENDERECO, FILIAIS.NUMERO AS EMIT_NUMERO, FILIAIS.COMPLEMENTO AS EMIT_COMPLEMENTO, "
        "FILIAIS.CODCNAE AS EMIT_CODCNAE, CE.CODMUNICIPIO AS EMIT_CODMUNICIPIO, "
        "COALESCE(FILIAIS.REGIMETRIBUTARIO, '') AS EMIT_REGIMETRIBUTARIO, "
        // Null when the logged branch has no PARANFCE row. The keyed tables are joined by their
        // primary keys (one row or none each); the two single-row tables have no key.
        "IIF(" + std::string(regimeLogada) + ".CODEMPRESA IS NULL, NULL, COALESCE(" + regimeLogada +
        ".REGIMETRIBUTARIO, '0')) AS EMIT_REGIMENFCE, " + contadorLogada + ".CNPJCONTADOR AS EMIT_CNPJCONTADOR, " +
        contadorLogada + ".CPFCONTADOR AS EMIT_CPFCONTADOR, "
        "M.IMPRIMEREFERENCIA AS EMIT_IMPRIMEREFERENCIA, PE.GERARGRUPOCOMBUSTIVEL AS EMIT_COMBUSTIVEL, "
        "ES.ALIQICM AS EMIT_ALIQICM, "
        "(SELECT FIRST 1 SUBSTRIBSAIDA FROM PARACAD) AS EMIT_SUBSTRIBSAIDA, "
        "(SELECT FIRST 1 USARMVACADPRODREDUCAOBASE FROM PARAFAT) AS EMIT_USARMVA "
        // The note leads and every other row is found by its key: as inner joins, the order and the
        // customer (which must exist) let the optimizer start from all the branch's orders when the
        // index statistics are unknown. The IS NOT NULL conditions keep them required.
        "FROM NFSAIDC "
        "LEFT JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = NFSAIDC.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = NFSAIDC.TIPOPEDIDO "
        "AND PEDIDOC.CODPEDIDO = NFSAIDC.CODPEDIDO "
        "LEFT JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF "
        "AND COMPLNFCE.SERIE = NFSAIDC.SERIE "
        "LEFT JOIN CDOPERC ON CDOPERC.CODOPER = NFSAIDC.CODOPER "
        "LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = NFSAIDC.CODCLIENTE "
        "LEFT JOIN COMPCLIE ON COMPCLIE.CODCLIENTE = CLIENTE.CODCLIENTE "
        "LEFT JOIN CIDADES C1 ON C1.CODCIDADE = CLIENTE.CODCIDADE "
        "LEFT JOIN CIDADES C2 ON C2.CODCIDADE = COMPCLIE.CODCIDADENFE "
        "LEFT JOIN FILIAIS ON FILIAIS.CODEMPRESA = NFSAIDC.CODEMPRESA "
        "LEFT JOIN CIDADES CE ON CE.CODCIDADE = FILIAIS.CODCIDADE " +
        std::string(mesmaFilial ? "" : "LEFT JOIN PARANFCE PL ON PL.CODEMPRESA = :PLOGADA "
                                      "LEFT JOIN FILIAIS FL ON FL.CODEMPRESA = :PLOGADA ") +
        "LEFT JOIN PARAMECF M ON M.CODEMPRESA = NFSAIDC.CODEMPRESA "
        "LEFT JOIN PARANFCE PE ON PE.CODEMPRESA = NFSAIDC.CODEMPRESA "
        "LEFT JOIN ESTADOS ES ON ES.ESTADO = :PUF "
        "WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = :PNUMNF AND NFSAIDC.SERIE = :PSERIE "
        "AND PEDIDOC.CODEMPRESA IS NOT NULL AND CLIENTE.CODCLIENTE IS NOT NULL");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numero);
    q.ParamByName("PSERIE").AsString(serie);
    // The note's own row is matched by the series as received, while the NFSAIDI rows of the
    // subquery hold it in numeric form, hence the two parameters.
    q.ParamByName("PSERIENUMERICA").AsString(TFuncoes::converteSerie(serie, false, false));
    // PLOGADA is in the statement's text only with the two joins of the logged branch, so it is
    // bound under the same condition that adds them.
    if (!mesmaFilial) q.ParamByName("PLOGADA").AsString(filialLogada);
    q.ParamByName("PUF").AsString(ufLogada);
    q.ParamByName("PDOCUMENTO").AsString(documento);
    q.Open();
}

// The CRT from the issuer's regime and the logged branch's PARANFCE regime (null: no row).
std::string CRT(const std::string& regimeFilial, plat::db::Field* regimeNFCe) {
    // A row without a regime arrives as "0" through the COALESCE of the queries, which keeps it
    // apart from no row at all (null). Issuer "S" with a row of "4" gives "4", while "S" with "0",
    // a blank or no row gives "1". "P" and "R" give "3" whatever the row says. With another issuer
    // regime, "0" gives "3", a different value passes through, and no row gives an empty text.
    const bool existe = regimeNFCe && !regimeNFCe->IsNull();
    const std::string valor = existe ? plat::Trim(regimeNFCe->AsString()) : std::string();
    const std::string r = plat::Trim(regimeFilial);
    if (r == "S") return existe && valor != "0" && !valor.empty() ? valor : "1";
    if (r == "P" || r == "R") return "3";
    if (existe && valor == "0") return "3";
    return valor;
}

// Opens the closing of one order of type '56'. codPedido is the key FGerarXML builds from the
// series and the last six digits of the note's number. The order must match the closing in its
// customer too, or no row comes back, so readers have to test Eof. CARTCON is a left join, which
// keeps a closing without a matching convenio.
void AbreFechamento(Query& q, const std::string& codEmpresa, const std::string& codPedido) {
    q.SetSQL(
        "SELECT ENCEFAT.CODCLIENTE, ENCEFAT.VLRRECEBER, ENCEFAT.VLRCHEQUE, ENCEFAT.VLRCHPREDATADO, "
        "ENCEFAT.VLRCONVENIO, ENCEFAT.VLRDINHEIRO, ENCEFAT.VLRCARTAO, ENCEFAT.CONVENIO, ENCEFAT.VLRTROCO, "
        "PEDIDOC.DESCCREDITO, PEDIDOC.CODPEDIDOIMPORTADO, PEDIDOC.TIPOPEDIDOIMPORTADO, "
        "CARTCON.CODCLIENTE AS CLIENTECONV FROM ENCEFAT "
        "INNER JOIN PEDIDOC ON PEDIDOC.CODEMPRESA = ENCEFAT.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = ENCEFAT.TIPOPEDIDO "
        "AND PEDIDOC.CODPEDIDO = ENCEFAT.CODPEDIDO AND PEDIDOC.CODCLIENTE = ENCEFAT.CODCLIENTE "
        "LEFT JOIN CARTCON ON CARTCON.CODIGO = ENCEFAT.CONVENIO "
        "WHERE ENCEFAT.CODEMPRESA = :PCODEMPRESA AND ENCEFAT.TIPOPEDIDO = '56' AND ENCEFAT.CODPEDIDO = :PCODPEDIDO");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.Open();
}

// infNFe/ide
void IdeNFCe(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* infNFe, Query& cab,
              Query& fech, const std::string& chave, const std::string& tpEmis) {
    TNoNFe* ide = N::CriarElemento(doc, "ide");
    // cUF, cNF and, further down, cDV are cut out of the access key instead of being worked out
    // again, so ide cannot disagree with the key. The offsets are those of the 44 digits assembled
    // in GerarChaveAcesso. The order of the Add calls matters as well, since the NF-e schema fixes
    // the sequence of the elements.
    Add(doc, ide, "cUF", chave.substr(0, 2));
    Add(doc, ide, "cNF", chave.substr(35, 8));
    std::string natOp = Campo(cab, "NOP") + "/" + Campo(cab, "NOP2") + " " + Campo(cab, "DESCRICAOOPERACAO");
    // Runs of four blanks go first, because removing them can bring two slashes together for the
    // next line to drop. With NOP "5102", a NOP2 of four blanks and the description "VENDA", the
    // text "5102/     VENDA" loses four of its five blanks and becomes "5102/ VENDA".
    natOp = plat::ReplaceAll(natOp, "    ", "");
    natOp = plat::ReplaceAll(natOp, "//", "");
    Add(doc, ide, "natOp", plat::Trim(natOp));
    if (ctx.layout == "3.10") {
        // "0" stands for cash alone, "1" for other means without cash, and "2" for the rest,
        // including a note with no closing row. Cash 50 with card 30 fails the first test and
        // gives "2" by the second; cash 0 with card 80 gives "1". FGerarXML opens fech whenever
        // the layout is 3.10, so Eof is asked of an open query.
        std::string indPag = "2";
        if (!fech.Eof()) {
            const double din = Num(fech, "VLRDINHEIRO"), ch = Num(fech, "VLRCHEQUE"), pre = Num(fech, "VLRCHPREDATADO"),
                         conv = Num(fech, "VLRCONVENIO"), cart = Num(fech, "VLRCARTAO");
            if (din > 0 && ch == 0 && pre == 0 && conv == 0 && cart == 0)
                indPag = "0";
            else if (din != 0)
                indPag = "2";
            else if (ch > 0 || pre > 0 || conv > 0 || cart > 0)
                indPag = "1";
        }
        Add(doc, ide, "indPag", indPag);
    }
    Add(doc, ide, "mod", "65");
    // ctx.serie holds the integer form at this point, set by FGerarXML just before the call. The
    // number loses its leading zeros too, "000000123" becoming "123", whereas the key keeps both
    // padded.
    Add(doc, ide, "serie", plat::IntToStr(plat::StrToIntDef(ctx.serie, 0)));
    Add(doc, ide, "nNF", N::RemoveZerosEsquerda(ctx.numero));
    // The date comes from DATASAIDA, or from the emission when that is null, and its time part is
    // dropped. HORASAIDA then supplies the time: a TDateTime counts days, so adding 14:30 adds
    // about 0.604 to the date. A blank or unreadable time leaves midnight.
    TDateTime saida = cab.FieldByName("DATASAIDA").IsNull() ? ctx.emissao : cab.FieldByName("DATASAIDA").AsDateTime();
    const std::string hora = plat::Trim(Campo(cab, "HORASAIDA"));
    TDateTime dataHora = plat::DateOf(saida);
    TDateTime horario{};
    if (!hora.empty() && plat::TryStrToTime(hora, horario)) dataHora = TDateTime(dataHora.value + horario.value);
    const std::string dhEmi = N::FormataDataHoraUTC(ctx.ufFilial, cn, dataHora);
    Add(doc, ide, "dhEmi", dhEmi);
    Add(doc, ide, "tpNF", ctx.tpNF);
    Add(doc, ide, "idDest", "1");
    Add(doc, ide, "cMunFG", ctx.codMunicipio);
    Add(doc, ide, "tpImp", "4");
    Add(doc, ide, "tpEmis", tpEmis);
    Add(doc, ide, "cDV", chave.substr(43, 1));
    Add(doc, ide, "tpAmb", ctx.tpAmb);
    Add(doc, ide, "finNFe", ctx.finNFe);
    Add(doc, ide, "indFinal", "1");
    // Home delivery changes indPres from "1" to "4" and, once the date held by the parameter is
    // reached, adds indIntermed. The parameter is asked for by its NFC-e name whatever the
    // program's mode, which is why FGerarXML adds that key to its list for delivery notes.
    const bool domicilio = Campo(cab, "ENTREGADOMICILIO") == "S";
    Add(doc, ide, "indPres", domicilio ? "4" : "1");
    if (domicilio && DataEmpAtingida(ctx.codEmpresa, "DATA_NT_2020.006_1.0_NFCE")) Add(doc, ide, "indIntermed", "0");
    Add(doc, ide, "procEmi", "0");
    Add(doc, ide, "verProc", ctx.config.VersaoProcesso);
    // The emission types outside normal service need the start of the contingency and its reason;
    // the start given is the note's own emission time. Besides "1" and "9", FGerarXML may pass a
    // digit taken from a stored key, so the other types can reach this test.
    if (tpEmis == "2" || tpEmis == "3" || tpEmis == "4" || tpEmis == "6" || tpEmis == "7" || tpEmis == "9") {
        Add(doc, ide, "dhCont", dhEmi);
        Add(doc, ide, "xJust", "Sem comunicacao com a Sefaz");
    }
    N::AdicionarNo(infNFe, ide);
}

// Whether the note has a line whose product is of type 'S'. ctx.serie must already be in the
// numeric form that NFSAIDI uses, so FGerarXML sets it after IdeNFCe and before EmitNFCe. COUNT
// returns one row even when nothing matches, so no Eof test is needed.
bool PossuiServico(plat::db::Connection& cn, const TContextoNFCe& ctx) {
    Query q(cn);
    q.SetSQL("SELECT COUNT(*) AS QTD FROM NFSAIDI I INNER JOIN PRODUTO P ON P.CODPROD = I.CODPROD WHERE "
             "I.CODEMPRESA = :E AND I.NUMNF = :N AND I.SERIE = :S AND P.TIPOPROD = 'S'");
    q.ParamByName("E").AsString(ctx.codEmpresa);
    q.ParamByName("N").AsString(ctx.numero);
    q.ParamByName("S").AsString(ctx.serie);
    q.Open();
    return q.FieldByName("QTD").AsInteger() > 0;
}

void EmitNFCe(plat::db::Connection& cn, TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* infNFe, Query& emi) {
    TNoNFe* emit = N::CriarElemento(doc, "emit");
    Add(doc, emit, "CNPJ", N::RetornaNumeros(Emit(emi, "CGC")));
    Add(doc, emit, "xNome", plat::Trim(Emit(emi, "RAZAOSOCIAL")));
    TNoNFe* ender = N::CriarElemento(doc, "enderEmit");
    Add(doc, ender, "xLgr", plat::Trim(Emit(emi, "ENDERECO")));
    Add(doc, ender, "nro", plat::Trim(Emit(emi, "NUMERO")));
    Add(doc, ender, "xCpl", plat::Trim(Emit(emi, "COMPLEMENTO")));
    Add(doc, ender, "xBairro", plat::Trim(Emit(emi, "BAIRRO")));
    Add(doc, ender, "cMun", plat::Trim(Emit(emi, "CODMUNICIPIO")));
    Add(doc, ender, "xMun", plat::Trim(Emit(emi, "CIDADE")));
    Add(doc, ender, "UF", plat::Trim(Emit(emi, "ESTADO")));
    // Padding restores a leading zero lost in the register: "1310-100" becomes "1310100" and then
    // "01310100".
    Add(doc, ender, "CEP", StrZero(N::RetornaNumeros(Emit(emi, "CEP")), 8));
    Add(doc, ender, "cPais", "1058");
    Add(doc, ender, "xPais", "BRASIL");
    // The area code's leading zero goes: "(092) 3333-4444" becomes "09233334444" and then
    // "9233334444".
    Add(doc, ender, "fone", N::RemoveZerosEsquerda(N::RetornaNumeros(Emit(emi, "TELEFONE"))));
    // Attached at this point so that enderEmit falls between xNome and IE.
    N::AdicionarNo(emit, ender);
    Add(doc, emit, "IE", N::RetornaNumeros(Emit(emi, "INSCEST")));
    const std::string im = plat::Trim(Emit(emi, "INSCMUNICIPAL"));
    bool imEscrito = false;
    // For this municipality of AM the municipal registration is written even when the note has no
    // service line. imEscrito remembers it, so that a note with services does not get a second IM
    // below.
    if (plat::Trim(Emit(emi, "ESTADO")) == "AM" && plat::Trim(Emit(emi, "CODMUNICIPIO")) == "1302603" && !im.empty()) {
        Add(doc, emit, "IM", im);
        imEscrito = true;
    }
    // A blank registration skips the query of PossuiServico. CNAE is written with services only,
    // so the AM case above can produce an IM without a CNAE.
    if (!im.empty() && PossuiServico(cn, ctx)) {
        if (!imEscrito) Add(doc, emit, "IM", im);
        Add(doc, emit, "CNAE", plat::Trim(Emit(emi, "CODCNAE")));
    }
    Add(doc, emit, "CRT", ctx.crt);
    N::AdicionarNo(infNFe, emit);
}

// Answers the error text ("" when dest was written or not needed).
std::string DestNFCe(TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* infNFe, Query& cab) {
    // The till's consumer (COMPLNFCE) and the customer's register come with the header row.
    std::string documento = plat::Trim(N::RetornaNumeros(Campo(cab, "DEST_CPFCNPJNFCE")));
    std::string nome = plat::Trim(Campo(cab, "DEST_NOMENFCE"));
    const std::string estrangeiro = plat::Trim(Campo(cab, "DEST_IDESTRANGEIRO"));
    // Reads the header's recipient columns by their plain names, so "ESTADO" here is DEST_ESTADO
    // and not the ESTADO column that the header also has.
    auto cliente = [&](const char* coluna) { return Campo(cab, (std::string("DEST_") + coluna).c_str()); };

    std::string clienteAV;
    if (TParafat* pf = TParametrosBO::getInstancia().getParafat()) clienteAV = pf->Clienteav;
    const bool homologacao = ctx.tpAmb == "2";
    const std::string xNomeHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

    // For the customer set as Clienteav in the parameters the recipient is optional: with neither
    // a document nor a foreign id typed at the till, no dest is written and that is not an error.
    // Other customers must be identified, in the part after this block.
    if (plat::Trim(Campo(cab, "CODCLIENTE")) == plat::Trim(clienteAV)) {
        if (!documento.empty() || !estrangeiro.empty()) {
            // More than 11 digits are checked as a CNPJ, fewer as a CPF. When that fails, a
            // foreign id of at least six characters still serves: "AB123" is refused and "AB1234"
            // accepted. The refusal comes before dest is created, so no unattached element is left
            // behind.
            const bool documentoValido = !documento.empty() && ValidaCPFCNPJ(documento, documento.size() > 11 ? "J" : "F");
            if (!documentoValido && estrangeiro.size() <= 5)
                return "CPF/CNPJ/Documento estrangeiro do consumidor inválido.";
            TNoNFe* dest = N::CriarElemento(doc, "dest");
            if (documentoValido && documento.size() <= 11) {
                // Zeros lost on the left come back, ten digits such as "1234567890" becoming
                // "01234567890". The padded form is kept in ctx because AutXMLNFCe compares the
                // accountant's document with it.
                ctx.documentoDest = StrZero(documento, 11);
                Add(doc, dest, "CPF", ctx.documentoDest);
            } else if (documentoValido) {
                ctx.documentoDest = StrZero(documento, 14);
                Add(doc, dest, "CNPJ", ctx.documentoDest);
            } else {
                // Cut to 20 characters, the most the layout takes for this element.
                ctx.documentoDest = estrangeiro.substr(0, 20);
                Add(doc, dest, "idEstrangeiro", ctx.documentoDest);
            }
            Add(doc, dest, "xNome", homologacao ? xNomeHomologacao : nome);
            Add(doc, dest, "indIEDest", "9");
            N::AdicionarNo(infNFe, dest);
        }
        // Without a recipient address the note counts as one within the issuer's state; FGerarXML
        // hands ufDest to the transport group.
        if (ctx.ufDest.empty()) ctx.ufDest = ctx.ufFilial;
        return "";
    }

    // Document and name are replaced together even if one of them was typed, so that the two
    // belong to the same person: a CPF typed without a name gives way to both values of the
    // customer's register.
    if (documento.empty() || nome.empty()) {
        documento = N::RetornaNumeros(cliente("CGC"));
        nome = plat::Trim(cliente("RAZAOSOCIAL"));
    }
    // Here a recipient is required, so an invalid document stops the note. As above, the test
    // comes before dest is created.
    if (!ValidaCPFCNPJ(documento, documento.size() > 11 ? "J" : "F"))
        return "CPF/CNPJ do consumidor não informado ou inválido.";
    TNoNFe* dest = N::CriarElemento(doc, "dest");
    if (documento.size() > 11) {
        ctx.documentoDest = StrZero(documento, 14);
        Add(doc, dest, "CNPJ", ctx.documentoDest);
    } else {
        ctx.documentoDest = StrZero(documento, 11);
        Add(doc, dest, "CPF", ctx.documentoDest);
    }
    Add(doc, dest, "xNome", homologacao ? xNomeHomologacao : nome);
    // The state of the register, replaced below when the customer has a complete address of the
    // NFE columns.
    ctx.ufDest = plat::Trim(cliente("ESTADO"));
    auto cheio = [&](const char* c) { return !plat::Trim(cliente(c)).empty(); };
    // The address group is written whole or not at all. If one of these six columns is blank, dest
    // goes out without enderDest, and that is not an error. The register's district, state and
    // city are required even when the NFE ones end up being used.
    if (cheio("ENDERECONFE") && cheio("NUMERONFE") && cheio("BAIRRO") && cheio("ESTADO") && cheio("CODMUNICIPIO") &&
        cheio("CIDADE")) {
        TNoNFe* ender = N::CriarElemento(doc, "enderDest");
        Add(doc, ender, "xLgr", plat::Trim(TFuncoes::removeAcentos(cliente("ENDERECONFE"), false)));
        Add(doc, ender, "nro", plat::Trim(cliente("NUMERONFE")));
        Add(doc, ender, "xCpl", plat::Trim(TFuncoes::removeAcentos(cliente("COMPLEMENTONFE"), false)));
        // District, city, state and CEP are taken from the NFE columns only when all four are
        // filled; otherwise all come from the register. With BAIRRONFE filled but CEPNFE blank,
        // the register's district is used, so that parts of two addresses are not mixed. Street,
        // number and complement come from the NFE columns in both cases.
        const bool completo = cheio("BAIRRONFE") && cheio("ESTADONFE") && cheio("CODCIDADENFE") && cheio("CEPNFE");
        if (completo) {
            Add(doc, ender, "xBairro", plat::Trim(TFuncoes::removeAcentos(cliente("BAIRRONFE"), false)));
            Add(doc, ender, "cMun", plat::Trim(cliente("CODMUNICIPIONFE")));
            Add(doc, ender, "xMun", plat::Trim(cliente("CIDADENFE")));
            Add(doc, ender, "UF", plat::Trim(cliente("ESTADONFE")));
            ctx.ufDest = plat::Trim(cliente("ESTADONFE"));
            const std::string cep = N::RetornaNumeros(cliente("CEPNFE"));
            // A CEP with no digits is left out, as padding it would write "00000000".
            if (!cep.empty()) Add(doc, ender, "CEP", StrZero(cep, 8));
        } else {
            Add(doc, ender, "xBairro", plat::Trim(TFuncoes::removeAcentos(cliente("BAIRRO"), false)));
            Add(doc, ender, "cMun", plat::Trim(cliente("CODMUNICIPIO")));
            Add(doc, ender, "xMun", plat::Trim(cliente("CIDADE")));
            Add(doc, ender, "UF", plat::Trim(cliente("ESTADO")));
            const std::string cep = N::RetornaNumeros(cliente("CEP"));
            // The same rule as for the NFE address: no digits, no CEP element.
            if (!cep.empty()) Add(doc, ender, "CEP", StrZero(cep, 8));
        }
        Add(doc, ender, "cPais", "1058");
        Add(doc, ender, "xPais", "BRASIL");
        Add(doc, ender, "fone", N::RemoveZerosEsquerda(N::RetornaNumeros(cliente("TELEFONE"))));
        N::AdicionarNo(dest, ender);
    }
    Add(doc, dest, "indIEDest", "9");
    N::AdicionarNo(infNFe, dest);
    return "";
}

// The accountant of the logged branch comes with the issuer's row (null without that branch).
void AutXMLNFCe(TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* infNFe, Query& emi) {
    // Reads ctx.documentoDest, so DestNFCe must have run before; it stays empty when the note has
    // no recipient.
    const std::string cnpj = N::RetornaNumeros(Emit(emi, "CNPJCONTADOR")),
                      cpf = N::RetornaNumeros(Emit(emi, "CPFCONTADOR"));
    // One autXML at most, with the CNPJ first. An accountant who is also the recipient is not
    // listed again under the same document: if the CNPJ is the recipient's, the CPF is tried under
    // the same rule.
    if (!cnpj.empty() && cnpj != ctx.documentoDest) {
        TNoNFe* a = N::CriarElemento(doc, "autXML");
        Add(doc, a, "CNPJ", cnpj);
        N::AdicionarNo(infNFe, a);
    } else if (!cpf.empty() && cpf != ctx.documentoDest) {
        TNoNFe* a = N::CriarElemento(doc, "autXML");
        Add(doc, a, "CPF", cpf);
        N::AdicionarNo(infNFe, a);
    }
}

void InfAdicNFCe(TContextoNFCe& ctx, TDocumentoNFe* doc, TNoNFe* infNFe, Query& cab) {
    // Both texts are cleaned before they are joined. With DADOSADIC empty the join leaves a
    // leading blank, which the second trim removes. When nothing remains, the group is not
    // created.
    std::string texto = TextoLimpo(Campo(cab, "DADOSADIC"));
    const std::string complemento = TextoLimpo(ctx.config.InformacaoComplementar);
    if (!complemento.empty()) texto += " " + complemento;
    texto = plat::Trim(texto);
    if (texto.empty()) return;
    TNoNFe* inf = N::CriarElemento(doc, "infAdic");
    Add(doc, inf, "infCpl", texto);
    N::AdicionarNo(infNFe, inf);
}

} // namespace

// Joins the parts as given, without padding: "XML_NFCE", "123", "1" and ".XML" make
// "XML_NFCE123_1.XML". Code that looks for the file must pass number and series in the same form.
std::string TClassGerarXmlNFCe::NomeArquivo(const std::string& prefixo, const std::string& numero,
                                            const std::string& serie, const std::string& extensao) {
    return prefixo + numero + "_" + serie + extensao;
}

// Answers tpNF: "0" is an entry and "1" an exit. The three operation types, or DEVVENDA "S" on its
// own, are enough for an entry. A note without an operation row arrives with both texts empty and
// counts as an exit.
std::string TClassGerarXmlNFCe::RetornaTipoNF(const std::string& tpOperacao, const std::string& devVenda) {
    const std::string t = plat::Trim(tpOperacao);
    return (t == "9" || t == "A" || t == "D" || plat::Trim(devVenda) == "S") ? "0" : "1";
}

// The same rule as in FGerarXML for callers that have no header row: it reads the logged branch's
// regime by itself and passes no field when the row is missing. The COALESCE to '0' must match the
// one in the header's statement, or the two ways would give different codes.
std::string TClassGerarXmlNFCe::RetornaCRT(plat::db::Connection& conexao, const std::string& regimeFilial) {
    Query q(conexao);
    q.SetSQL("SELECT COALESCE(REGIMETRIBUTARIO, '0') AS R FROM PARANFCE WHERE CODEMPRESA = :E");
    q.ParamByName("E").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
    q.Open();
    return CRT(regimeFilial, q.Eof() ? nullptr : &q.FieldByName("R"));
}

std::string TClassGerarXmlNFCe::FormataDataHoraUTC(const std::string& uf, plat::db::Connection&, TDateTime dataHora) {
    TParaDiv* p = TParametrosBO::getInstancia().getParaDiv("FUSOHORARIOWINDOWS");
    // Unless the parameter exists and is 1, the NF-e builder works out the offset from the state.
    // With 1, it comes from the system's time zone for that date and uf is not used.
    if (!p || p->GetCampoInteger() != 1) return TClassGerarXmlNfe::FormataDataHoraUTC(uf, dataHora);
    try {
        const int minutos = plat::LocalUtcOffsetMinutes(dataHora);
        // Hours and minutes are split from the absolute value, and the sign is written separately,
        // because C++ division would leave both parts negative. An offset of -210 minutes gives
        // 210, then 3 and 30, written "-03:30".
        const int a = minutos < 0 ? -minutos : minutos;
        return plat::FormatDateTime("yyyy-mm-dd", dataHora) + "T" + plat::FormatDateTime("hh:nn:ss", dataHora) +
               (minutos < 0 ? "-" : "+") + StrZero(std::to_string(a / 60), 2) + ":" + StrZero(std::to_string(a % 60), 2);
    } catch (const std::exception& e) {
        throw plat::Exception("Erro ao converter data :" + plat::DateTimeToStr(dataHora) + e.what());
    }
}

std::string TClassGerarXmlNFCe::GerarChaveAcesso(int codigoUF, const std::string& cnpj, const std::string& tpEmis,
                                                 const std::string& numero, const std::string& serie,
                                                 TDateTime emissao) {
    std::string cNF;
    // The code is drawn from the cryptographic source: two notes of the same second must not
    // share it, and it must not be guessable from the clock.
    do {
        // The range keeps the code within eight digits. A draw that validaCodigoNumerico refuses
        // for this number is replaced by a new one, so the number of rounds is not fixed. The code
        // is padded later: a draw of 42 enters the key as "00000042".
        cNF = std::to_string(plat::RandomInt(0, 99999998));
    } while (!validaCodigoNumerico(cNF, numero, 8));
    // 43 digits: state 2, year and month 4, CNPJ 14, model 2, series 3, number 9, emission type 1,
    // code 8. Series 1 and number 123 enter as "001" and "000000123", and May 2024 as "2405". The
    // emission type is thus at offset 34 and the code at 35, where IdeNFCe and FGerarXML read
    // them. The CNPJ is not padded, so it must bring its 14 digits or everything after it shifts.
    const std::string corpo = StrZero(std::to_string(codigoUF), 2) + plat::FormatDateTime("yymm", emissao) +
                              RetornaNumeros(cnpj) + "65" + StrZero(serie, 3) + StrZero(numero, 9) + tpEmis +
                              StrZero(cNF, 8);
    // The check digit is worked out over the 43 digits and becomes the last one, at offset 43.
    return corpo + GerarDigitoVerificador(corpo);
}

// Builds the note in the order of the numbered steps and saves it as the last one. Failures come
// back in erro, as exceptions derived from std::exception are turned into text, so the caller must
// test it. chave is set midway and may hold a key even when erro is filled. cabecalho is the
// caller's query and stays open on the note's row.
void TClassGerarXmlNFCe::FGerarXML(plat::db::Connection& conexao, Query& cabecalho, std::string& erro,
                                   std::string& chave, const std::string& serieEntrada, const std::string& numero,
                                   const TConfiguracaoNFCe& config) {
    erro.clear();
    TLog& log = RetornaLog();
    TContextoNFCe ctx(config);
    ctx.codEmpresa = config.CodEmpresa;
    ctx.numero = numero;
    ctx.layout = config.VersaoLayout;
    ctx.tpAmb = config.TipoAmbiente;
    try {
        // 1
        ctx.ufLogada = plat::Trim(TSessao::getInstancia().getFilialLogada().Estado);
        const std::string serieLetra = TFuncoes::converteSerie(serieEntrada, true, false);
        // The till's document of the note's lines (serial numbers).
        const std::string documento = plat::Trim(serieLetra + plat::RightStr(numero, 6));
        // documento is the series followed by the last six digits of the number: series "X" and
        // number "1234567" give "X234567". The header uses it to probe for line details, and
        // AbreItensNFCe receives the same value, so the two must not be built differently.
        AbreCabecalhoNFCe(cabecalho, ctx.codEmpresa, numero, serieLetra,
                          TSessao::getInstancia().getFilialLogada().Codempresa, ctx.ufLogada, documento);
        if (cabecalho.Eof()) throw plat::Exception("Nota fiscal " + numero + " não encontrada.");
        // The switches this note's build and the NF-e groups it calls will read, in one statement
        // per table (each key of the program's mode, as the groups pick them). A key read that
        // is not listed is read on its own.
        const bool modoNFCe = nfefechamento::ModoNFCe();
        std::vector<std::string> chavesEmpresa = {
            modoNFCe ? "DATA_NT_2020.006_1.0_NFCE" : "DATA_NT_2020.006_1.0",
            modoNFCe ? "DATA_NT_2020.006_1.20_NFCE" : "DATA_NT_2020.006_1.20",
            "DATA_NT_2024.0107", "TAG_CARD_PIX_NT_2023.004_NFE", "RECEBERAVISTACOMODINHEIRO_NFE", "UTILIZADAV",
            TSessao::getInstancia().getCodigoSistema() == "NFC" ? "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFCE"
                                                                : "ENVIARDADOS_STRET_ICMSSUBSTITUTO_NFE",
            "ENVIAR_ICMSEFETIVO", "ENVIARSEMGTIN"};
        // IdeNFCe asks for this key on delivery notes whatever the mode, and outside the NFC-e
        // mode the list above has the other name.
        if (Campo(cabecalho, "ENTREGADOMICILIO") == "S") chavesEmpresa.push_back("DATA_NT_2020.006_1.0_NFCE");
        // Not used by name again: the constructor receives the lists, and the object lives until
        // the end of the try block, which covers the groups built below. Both the note's branch
        // and the logged one are included.
        const TLeituraParametrosDiv chaves(
            conexao, {ctx.codEmpresa, TSessao::getInstancia().getFilialLogada().Codempresa}, chavesEmpresa,
            {modoNFCe ? "DATA_NT_1.5_NFCE" : "DATA_NT_1.5", "DATA_NT_2018.005_1.0", "FUSOHORARIOWINDOWS",
             "HORARIO_VERAO_ATIVO", "NOTATECNICA_2018.005_1.10", "UF_ENVIACNPJADMCARTAO", "UF_GERARESPONSAVELTECNICO",
             "UF_GERAVEICULOTRANSPORTE"});
        ctx.codOper = Campo(cabecalho, "CODOPER");
        ctx.emissao = cabecalho.FieldByName("DT_EMISSAO").AsDateTime();
        ctx.ufCliente = plat::Trim(Campo(cabecalho, "ESTADO"));
        // The operation's columns (TPOPERACAO, DEVVENDA, NOTACOMPLEMENTOIMPORTACAO,
        // ICMSBASEREDUZIDA) are the header's: null without an operation row, read as empty.
        Query& operacao = cabecalho;
        // The issuer's columns are the header's ("EMIT_").
        Query& emitente = cabecalho;
        // The branch is a left join, so a note whose branch is missing still has a header row; the
        // null key is what tells this case from a note not found.
        if (emitente.FieldByName("EMIT_CODEMPRESA").IsNull())
            throw plat::Exception("Filial " + ctx.codEmpresa + " não encontrada.");
        ctx.crt = CRT(Emit(emitente, "REGIMETRIBUTARIO"), emitente.FindField("EMIT_REGIMENFCE"));
        ctx.ufFilial = plat::Trim(Emit(emitente, "ESTADO"));
        ctx.codMunicipio = plat::Trim(Emit(emitente, "CODMUNICIPIO"));

        // 3: the series of the file and the later queries
        const std::string serie = TFuncoes::converteSerie(Campo(cabecalho, "SERIE"), false, false);
        int serieNumero = 0;
        // The series must be a whole number, because the key and ide need it as one. This return
        // leaves erro without the prefix that the catch block adds to exceptions.
        if (plat::Trim(serie).empty() || !plat::TryStrToInt(plat::Trim(serie), serieNumero)) {
            erro = "Série da NFC-e inválida.";
            return;
        }
        // ctx.serie changes form during the build: the header's own text for opening the items,
        // the integer form for ide, and the numeric text of converteSerie for the groups after it.
        // Moving a call across one of these assignments changes the series it looks up.
        ctx.serie = Campo(cabecalho, "SERIE");
        ctx.serieLetra = serieLetra;
        const std::string serieChave = std::to_string(serieNumero);

        Query itens(conexao);
        AbreItensNFCe(itens, ctx.codEmpresa, numero, ctx.serie, Campo(cabecalho, "TIPOPEDIDO"),
                      Campo(cabecalho, "CODPEDIDO"), documento, plat::Trim(Emit(cabecalho, "COMBUSTIVEL")) == "1",
                      Num(cabecalho, "DETALHESLINHA") != 0);
        // The till's closing is read by the 3.10 groups only (indPag and payments).
        std::string layoutFilial;
        if (TParanfce* p = TParametrosBO::getInstancia().getParanfce(ctx.codEmpresa)) layoutFilial = p->Versaolayout;
        // The payment group follows the layout in the branch's PARANFCE, not the one in config. A
        // missing row or a blank layout counts as 3.10.
        const bool pag310 = plat::Trim(layoutFilial) != "4.00";
        Query fechamento(conexao);
        // The two layouts may differ: with "4.00" in config and a blank one in PARANFCE, ide needs
        // no indPag but GerarPag310 still needs the closing. When neither is 3.10 the query stays
        // unopened and is not read. Series "1" and number "000000045" look for order "1000045".
        if (ctx.layout == "3.10" || pag310)
            AbreFechamento(fechamento, ctx.codEmpresa, plat::Trim(serieEntrada) + plat::RightStr(numero, 6));

        // 2
        DocumentoGuarda guarda;
        guarda.doc = CriarDocumento();
        // Element names interned in a dictionary of the document: a note has some three hundred
        // elements of a few dozen names, each otherwise copied and freed on its own.
        if (!guarda.doc->dict) guarda.doc->dict = xmlDictCreate();
        TNoNFe* raiz = CriarRaiz(guarda.doc);

        // 4
        std::string tpEmis = (!OnLineServidor.load() || config.EmContingencia) ? "9" : "1";
        std::string chaveGravada = plat::Trim(Campo(cabecalho, "CHAVEACESSO"));
        // While the server is offline, a note that already has a key keeps the emission type
        // recorded there instead of being forced to "9". The digit is the 35th, hence the length
        // test; a shorter key leaves the type chosen above.
        if (!OnLineServidor.load() && chaveGravada.size() >= 35) tpEmis = chaveGravada.substr(34, 1);

        // 5
        log.Info("FBuscarChaveAcesso: " + chaveGravada);
        const std::string cnpj = RetornaNumeros(Emit(emitente, "CGC"));
        if (!chaveGravada.empty()) {
            log.Info("FAlteraChaveAcesso Antes:" + chaveGravada);
            // A stored key is adapted to the emission type instead of being generated again, since
            // GerarChaveAcesso draws a random code and would give the same note another key at
            // each build.
            chave = FAlteraChaveAcesso(chaveGravada, tpEmis);
            log.Info("FAlteraChaveAcesso NovaChaveAcesso:" + chave);
        } else {
            chave = GerarChaveAcesso(RetornaCodigoUF(ctx.ufFilial), cnpj, tpEmis, numero, serieChave, ctx.emissao);
        }
        log.Info("ChaveAcesso : " + chave);
        // The check may answer a different key, so its result replaces chave before infNFe and ide
        // are built from it; both must carry the same one.
        chave = VerificaChaveAcesso(chave, cnpj, ctx.emissao);
        log.Info("VerificaChaveAcesso : " + chave);

        // 6
        TNoNFe* infNFe = CriarInfNFe(guarda.doc, raiz, chave, config.VersaoLayout);
        ctx.serie = serieChave;  // ide's serie: the integer form

        // 7
        ctx.tpNF = RetornaTipoNF(Campo(operacao, "TPOPERACAO"), Campo(operacao, "DEVVENDA"));
        IdeNFCe(conexao, ctx, guarda.doc, infNFe, cabecalho, fechamento, chave, tpEmis);
        // PossuiServico, called by EmitNFCe, filters the item rows by this form, and the transport
        // and payment groups receive it too.
        ctx.serie = serie;
        EmitNFCe(conexao, ctx, guarda.doc, infNFe, emitente);
        // Has to run before AutXMLNFCe, which compares with the recipient's document, and before
        // the transport group, which takes ufDest. On an error the return below frees the document
        // and writes no file, so an earlier one stays as it was.
        erro = DestNFCe(ctx, guarda.doc, infNFe, cabecalho);
        if (!erro.empty()) return;

        // 8
        AutXMLNFCe(ctx, guarda.doc, infNFe, emitente);
        LeParametrosDocumento(ctx, emitente, operacao);
        GerarDet(conexao, ctx, guarda.doc, erro, operacao, itens, cabecalho, infNFe);
        if (!erro.empty()) return;
        // Comes after the items and before the payments, which take ctx.valorTotalNF. The calls
        // also follow the order of the groups in the layout: det, total, transp, pag, infAdic.
        GerarTotalNFCe(conexao, ctx, guarda.doc, infNFe, cabecalho, operacao);
        if (Campo(cabecalho, "ENTREGADOMICILIO") == "S") {
            GerarTranspEntrega(conexao, ctx, guarda.doc, emitente, cabecalho, infNFe);
        } else {
            // The NF-e builder works with its own context type, so a new one is filled with the
            // environment, the layout and the recipient's state. What is not copied here keeps its
            // default, so a value that the transport group comes to need must be added.
            TConfiguracaoNFe cfgNFe;
            cfgNFe.TipoAmbiente = ctx.tpAmb;
            cfgNFe.VersaoLayout = ctx.layout;
            TContextoNFe ctxNFe(cfgNFe);
            ctxNFe.UFDestinatario = ctx.ufDest;
            TClassGerarXmlNfe::GerarTransp(conexao, ctxNFe, guarda.doc, "", ctx.serie, numero, ctx.codEmpresa,
                                           cabecalho, infNFe);
        }
        if (pag310) {
            GerarPag310(conexao, ctx, guarda.doc, cabecalho, fechamento, infNFe);
        } else {
            TConfiguracaoNFe cfgNFe;
            cfgNFe.TipoAmbiente = ctx.tpAmb;
            cfgNFe.VersaoLayout = ctx.layout;
            TContextoNFe ctxNFe(cfgNFe);
            // The payments are reconciled with the note's vNF: without it every payment
            // exceeds a zero total and the whole group collapses into "Receber" rows.
            ctxNFe.ValorTotalNFe = ctx.valorTotalNF;
            ctxNFe.NotaConsumidor = true;
            TClassGerarXmlNfe::GerarPag(conexao, ctxNFe, guarda.doc, infNFe, false, ctx.serie, numero, ctx.emissao,
                                        Campo(cabecalho, "CODCLIENTE"), Campo(cabecalho, "CODPEDIDO"),
                                        Campo(cabecalho, "TIPOPEDIDO"), ctx.codEmpresa);
        }
        // Placed after the payments because infAdic follows pag in the layout.
        InfAdicNFCe(ctx, guarda.doc, infNFe, cabecalho);

        // 9
        if (plat::Date().value > plat::EncodeDate(2015, 11, 30).value || ctx.tpAmb == "2") {
            // Written when the computer's date is past 30 November 2015 or tpAmb is "2". The date
            // tested is that of the build, not of the note's emission.
            TNoNFe* supl = CriarElemento(guarda.doc, "infNFeSupl");
            TNoNFe* qr = CriarElemento(guarda.doc, "qrCode");
            // A marker text, not a QR code, as is the urlChave text below. In a CDATA section the
            // ampersands stay as typed; as plain text they would be saved as "&amp;QR-CODE&amp;"
            // and a search for the marker would miss it.
            AdicionaCDATA(guarda.doc, qr, "&QR-CODE&");
            AdicionarNo(supl, qr);
            if (ctx.layout == "4.00") Add(guarda.doc, supl, "urlChave", "*URL-QR*");
            // infNFeSupl goes under the root, beside infNFe and not inside it. The technical
            // contact below is handed infNFe instead, so it does not matter that it comes later.
            AdicionarNo(raiz, supl);
        }
        // 10
        if (DataDivAtingida("DATA_NT_2018.005_1.0")) GerarInfRespTec(conexao, guarda.doc, chave, ctx.codEmpresa, infNFe);

        // 11
        const std::string pasta = plat::MapWindowsPath(config.DiretorioXML);
        // With an error code, is_directory answers false for a folder that cannot be reached
        // instead of throwing, so an empty setting, a missing folder and an unreachable one all
        // give the same message.
        std::error_code ec;
        if (config.DiretorioXML.empty() || !std::filesystem::is_directory(pasta, ec))
            throw plat::Exception("Diretório para armazenamento dos XMLs informado é inválido ou não está acessível."
                                  "\rAcesse as configurações e informe um diretório válido na guia \"NFC-E\".");
        // The file is written once the whole document is ready, so a failure in an earlier step
        // does not touch the note's previous file.
        SalvaNota(guarda.doc, (std::filesystem::path(pasta) / NomeArquivo("XML_NFCE", numero, serie, ".XML")).string());
    } catch (const std::exception& e) {
        // Replaces whatever erro held. The messages that DestNFCe and GerarDet return directly do
        // not pass through here and reach the caller without this prefix.
        erro = std::string("Erro ao gerar xml. Motivo: ") + e.what();
    }
}
