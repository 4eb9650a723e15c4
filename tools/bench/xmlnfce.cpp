/*
 * Times two ways of turning the same sales rows into XML and prints the cost per document.
 * BenchNFCe creates a temporary database, fills it through Preenche, sets the global parameters
 * and hands two callables to Corre. Both walk the rows of kLinhas: Nossa passes the open query to
 * MontaNFCe, while Direta fetches cards, instalments and items itself and builds a libxml2 tree.
 * They return elapsed seconds and leave a byte count in a variable of BenchNFCe, which is printed
 * but not compared.
 */
#include "xmlnfce.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "direto.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/paramsecf.h"
#include "general/funcoesmirvano.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync/sincronizacaojava.h"
#include "curto.h"

namespace fs = std::filesystem;

namespace {

// Sixty divides evenly by the three payment kinds, so a round covers 20 sales of each. The median
// round time is also divided by this number to give the time per document.
constexpr int kVendas = 60;
// The literals in Preenche assume five items: 5 x 9.5 gives the 47.5 in TOTALNF, and an item's
// share in PERCRATEIOITEM is 20. A change here needs those amounts changed as well.
constexpr int kItensNfce = 5;
const int kRodadasNfce = bench::Rodadas(9);

// Answers the device interface with constants, so TAuxiliarSincronizacao can be built without a
// device. The serial is the same text as the last constructor argument in BenchNFCe, and the
// rounding mode equals TruncaArred there.
class Impressora : public TJixImp {
public:
    std::string getModoArredondamento() override { return "A"; }
    std::string getNumeroSerie() override { return "SERIE01"; }
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override { return nullptr; }
    std::string getGrandeTotal() override { return "0"; }
};

// Agrees with UsaNFCe = true in the parameters that BenchNFCe sets.
class Controle : public TControlePDV {
public:
    bool usaDocumentoEletronico() override { return true; }
};

// Inserts the rows both sides read. It creates no tables, so CriaEsquema has to run first.
void Preenche(plat::db::Connection& c) {
    // ENCEFAT rows name K1 in CONVENIO, and the join in Direta reaches 81 and 3 through it.
    // Without this row that join finds nothing and the card list stays empty.
    c.ExecuteDirect("INSERT INTO CARTCON (CODIGO, TIPO, COD_CONV_JAVA, COD_CONV_PLANO_JAVA) VALUES ('K1', '1', '81', '3')");
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE P VARCHAR(8); BEGIN "
        "WHILE (I <= " + std::to_string(kItensNfce) + ") DO BEGIN "
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, TIPOPROD, UNIDADESAIDA, PRECO, ALIQICMSREG00, BASEICMSREG00, SUBSTRIB, "
        "CODTRIBUT00) VALUES (LPAD(:I, 6, '0'), 'PRODUTO', 'P', 'UN', 10, 18, 100, 'N', '00'); I = I + 1; END "
        "I = 1; WHILE (I <= " + std::to_string(kVendas) + ") DO BEGIN P = LPAD(:I, 8, '0'); "
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO, DT_EMISSAO, HORAEMISSAO, CANCELADO, "
        "TOTALNF, OUTRASDESPESAS, OBSERVACAO) VALUES ('001', :I, '01', :P, '56', '2025-03-05', '10:00:00', 'N', 47.5, 0, "
        "IIF(MOD(:I, 3) = 0, 'D', IIF(MOD(:I, 3) = 1, 'C', 'P'))); "
        "IF (MOD(I, 3) = 1) THEN INSERT INTO ENCEFAT (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, CONVENIO, VLRCARTAO) "
        "VALUES ('001', '56', :P, 'K1', 47.5); "
        "IF (MOD(I, 3) = 2) THEN INSERT INTO PARCPEDC (CODEMPRESA, TIPOPEDIDO, CODPEDIDO, VLRPARC01, VENCPARC01, "
        "VLRPARC02, VENCPARC02) VALUES ('001', '56', :P, 23.75, '2025-04-05', 23.75, '2025-05-05'); "
        "J = 1; WHILE (J <= " + std::to_string(kItensNfce) + ") DO BEGIN "
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, CODPROD, CODGRADE, SEQUENCIA, ALIQICM, BASEICM, QUANTIDADE, "
        "PRECOUNIT, DESCONTOVLR, UNIDADESAIDA, VLRICMS, VLRBASEICMS, BASEPIS, VLRPIS, BASECOFINS, VLRCOFINS, CFOP, "
        "TOTALRATEADO, PERCRATEIOITEM) VALUES ('001', :I, '01', LPAD(:J, 6, '0'), '0000', :J, 18, 100, 1, 10, 0.5, 'UN', "
        "1.71, 9.5, 9.5, 0.16, 9.5, 0.72, '5102', 9.5, 20); J = J + 1; END "
        "I = I + 1; END END");
}

// Nossa and Direta share this text, so they start from the same rows in the same order. The letter
// in OBSERVACAO decides which of VLRCARTAO, VLRDINHEIRO and VLRRECEBER receives TOTALNF, and the
// other two are NULL. Columns are looked up by these aliases, so renaming one breaks its readers.
const char* kLinhas =
    "SELECT C.CODEMPRESA, C.CODPEDIDO, C.NUMNF, C.SERIE, C.DT_EMISSAO, C.HORAEMISSAO, C.DATASAIDA, C.HORASAIDA, "
    "C.CANCELADO, C.TOTALNF, C.OUTRASDESPESAS, C.OBSERVACAO, C.CODCLIENTE, C.CODVENDEDOR, '7' AS CODIGOOPERADOR, "
    "C.CODPRAZO, '' AS CODDAV, '0003' AS PDV, C.TIPOPEDIDO, '' AS CODPEDIDOIMPORTADO, '' AS CHAVEACESSO, "
    "'1' AS TIPOAMBIENTE, '' AS MOTIVOCANC, '<NFe/>' AS XMLLOTE, 'S' AS IMPDANFE, '' AS QRCODE, '' AS STATUS, "
    "CAST(NULL AS DOUBLE PRECISION) AS VLRACRESCIMO, IIF(C.OBSERVACAO = 'C', C.TOTALNF, NULL) AS VLRCARTAO, "
    "CAST(NULL AS DOUBLE PRECISION) AS VLRCHEQUE, CAST(NULL AS DOUBLE PRECISION) AS VLRCHPREDATADO, "
    "CAST(NULL AS DOUBLE PRECISION) AS VLRCONVENIO, CAST(NULL AS DOUBLE PRECISION) AS VLRDESCONTO, "
    "IIF(C.OBSERVACAO = 'D', C.TOTALNF, NULL) AS VLRDINHEIRO, CAST(NULL AS DOUBLE PRECISION) AS VLRFINANC, "
    "CAST(NULL AS DOUBLE PRECISION) AS VLRFINLIQ, IIF(C.OBSERVACAO = 'P', C.TOTALNF, NULL) AS VLRRECEBER, "
    "CAST(NULL AS DOUBLE PRECISION) AS VLRTICKET, CAST(NULL AS DOUBLE PRECISION) AS VLRTROCO, 0 AS TROCA, "
    "'' AS CLIENTEPROSPECCAOWEB, '' AS TOTALRATEADO, CAST(NULL AS DOUBLE PRECISION) AS VLRCARTEIRADIGITAL "
    "FROM NFSAIDC C ORDER BY C.NUMNF";

// The steady clock cannot be moved by a change of system time, so a round's duration stays
// meaningful.
double Agora(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Nossa(plat::db::Connection& c, TAuxiliarSincronizacao& aux, const TFilial& filial, size_t& bytes) {
    // The clock starts before the query is set up, so the round pays for the select as well as for
    // the documents.
    auto t0 = std::chrono::steady_clock::now();
    plat::db::Query linhas(c);
    linhas.SetSQL(kLinhas);
    bytes = 0;
    // bytes was reset above, so after several rounds it holds the size of the last one, not a sum.
    // MontaNFCe receives the query standing on the current row.
    for (linhas.Open(); !linhas.Eof(); linhas.Next()) bytes += aux.MontaNFCe(linhas, &filial)->XML().size();
    return Agora(t0);
}

// xmlNewTextChild escapes characters such as & and <, which xmlNewChild would leave for the caller
// to escape. libxml2 expects UTF-8 and copies the text, so the converted temporary may die when
// the call returns.
xmlNodePtr T(xmlNodePtr pai, const char* nome, const std::string& valor) {
    return xmlNewTextChild(pai, nullptr, reinterpret_cast<const xmlChar*>(nome),
                           reinterpret_cast<const xmlChar*>(plat::Cp1252ToUtf8(valor).c_str()));
}
// Null content leaves the element without children, ready to be filled by T or by further calls to
// N.
xmlNodePtr N(xmlNodePtr pai, const char* nome) {
    return xmlNewChild(pai, nullptr, reinterpret_cast<const xmlChar*>(nome), nullptr);
}
// Turns a decimal comma into the dot that the XML needs: "47,5" becomes "47.5", and text without a
// comma passes unchanged.
std::string P(const std::string& s) { return plat::ReplaceAll(s, ",", "."); }

// The same document with one select for the items and their taxes and one per payment kind.
double Direta(plat::db::Connection& c, size_t& bytes) {
    auto t0 = std::chrono::steady_clock::now();
    // linhas stays open for the whole round, while the other three are bound, opened and closed
    // again inside its loop. Their SQL is set once, and just the parameters change from sale to
    // sale.
    plat::db::Query linhas(c), itens(c), cartoes(c), parcelas(c);
    linhas.SetSQL(kLinhas);
    // The join brings CODTRIBUT00 along with the item, which spares a product lookup per item.
    // Sorting by SEQUENCIA fixes the order of the itemJava elements.
    itens.SetSQL("SELECT I.CODPROD, I.PRECOUNIT, I.DESCONTOVLR, I.QUANTIDADE, I.UNIDADESAIDA, I.VLRICMS, I.VLRBASEICMS, "
                 "I.BASEPIS, I.VLRPIS, I.BASECOFINS, I.VLRCOFINS, I.CFOP, I.TOTALRATEADO, I.ALIQICM, P.CODTRIBUT00 "
                 "FROM NFSAIDI I JOIN PRODUTO P ON P.CODPROD = I.CODPROD WHERE I.CODEMPRESA = :E AND I.NUMNF = :N "
                 "AND I.SERIE = :S ORDER BY I.SEQUENCIA");
    cartoes.SetSQL("SELECT E.VLRCARTAO, K.COD_CONV_JAVA, K.COD_CONV_PLANO_JAVA FROM ENCEFAT E JOIN CARTCON K "
                   "ON K.CODIGO = E.CONVENIO WHERE E.CODEMPRESA = :E AND E.TIPOPEDIDO = '56' AND E.CODPEDIDO = :P");
    parcelas.SetSQL("SELECT VLRPARC01, VENCPARC01, VLRPARC02, VENCPARC02 FROM PARCPEDC WHERE CODEMPRESA = :E "
                    "AND TIPOPEDIDO = '56' AND CODPEDIDO = :P");
    bytes = 0;
    for (linhas.Open(); !linhas.Eof(); linhas.Next()) {
        // Reads from whatever row linhas stands on, so the same call gives another sale's value
        // after Next.
        auto v = [&](const char* n) { return linhas.FieldByName(n).AsString(); };
        xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        xmlNodePtr r = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("cupom"), nullptr);
        // Attaching the root makes the document own the tree, so the single xmlFreeDoc below
        // releases every node added under it.
        xmlDocSetRootElement(doc, r);
        T(r, "emContingencia", "N");
        T(r, "codDav", v("CODPEDIDOIMPORTADO"));
        T(r, "filialEcf", v("CODEMPRESA"));
        T(r, "pdv", "0003");
        T(r, "cancelado", v("CANCELADO"));
        T(r, "finalizado", "S");
        T(r, "filial", "F7");
        const std::string dh = v("DT_EMISSAO") + " " + v("HORAEMISSAO");
        T(r, "dataHoraCupom", dh);
        // Appends 26 empty siblings of the same name; xmlNewTextChild adds a new element even when
        // one with that name exists.
        for (int i = 0; i < 26; ++i) T(r, "CodiTotDinheiro", "");
        T(r, "endereco", "");
        T(r, "nome", "");
        T(r, "codigoClie", v("CODCLIENTE"));
        T(r, "dataEncerramento", dh);
        T(r, "geraCredito", "");
        T(r, "faturaTroca", "N");
        // Amounts go through P for the decimal dot. The next loop holds text and dates, which are
        // written unchanged. In both loops the column name doubles as the element name.
        for (const char* n : {"TOTALNF", "VLRACRESCIMO", "VLRCARTAO", "VLRCARTEIRADIGITAL", "VLRCHEQUE", "VLRCHPREDATADO",
                              "VLRCONVENIO", "VLRDESCONTO", "VLRDINHEIRO", "VLRFINANC", "VLRFINLIQ", "VLRRECEBER",
                              "VLRTICKET", "VLRTROCO"})
            T(r, n, P(v(n)));
        for (const char* n : {"OBSERVACAO", "CHAVEACESSO", "QRCODE", "DT_EMISSAO", "DATASAIDA", "HORASAIDA", "MOTIVOCANC",
                              "NUMNF", "CODPEDIDO", "SERIE"})
            T(r, n, v(n));
        T(r, "codigoStatus", "100");
        T(r, "status", "AUTORIZADO O USO DA NF-E");
        T(r, "tipoAmbiente", "PRODUCAO");
        T(r, "xmlNFCe", v("XMLLOTE"));
        T(r, "imprimiuDanfe", v("IMPDANFE"));
        T(r, "valorTotalNFSemRetencao", P(v("TOTALNF")));
        T(r, "valorTotalNF", P(v("TOTALNF")));
        // Filled just for sales whose letter is 'C'. Sale 1 yields one cartaoJava with 47.5, card
        // 81 and plan 3; cash and instalment sales get no cartoes element.
        if (!v("VLRCARTAO").empty()) {
            cartoes.ParamByName("E").AsString(v("CODEMPRESA"));
            cartoes.ParamByName("P").AsString(v("CODPEDIDO"));
            xmlNodePtr l = N(r, "cartoes");
            for (cartoes.Open(); !cartoes.Eof(); cartoes.Next()) {
                xmlNodePtr k = N(l, "cartaoJava");
                T(k, "valor", P(cartoes.FieldByName("VLRCARTAO").AsString()));
                T(k, "idCartao", cartoes.FieldByName("COD_CONV_JAVA").AsString());
                T(k, "idPlano", cartoes.FieldByName("COD_CONV_PLANO_JAVA").AsString());
            }
            // Closed here so that the next card sale can bind new parameters and open it again.
            cartoes.Close();
        }
        if (!v("VLRRECEBER").empty()) {
            parcelas.ParamByName("E").AsString(v("CODEMPRESA"));
            parcelas.ParamByName("P").AsString(v("CODPEDIDO"));
            parcelas.Open();
            xmlNodePtr l = N(r, "parcelasAvulsas");
            // Both instalments sit in columns of a single row, so k selects the column and the
            // cursor is not advanced. The Eof test skips the loop when the sale has no PARCPEDC
            // row, leaving parcelasAvulsas empty.
            for (int k = 1; k <= 2 && !parcelas.Eof(); ++k) {
                xmlNodePtr p = N(l, "parcAvulsaJava");
                T(p, "dataVenc", parcelas.FieldByName(k == 1 ? "VENCPARC01" : "VENCPARC02").AsString() + " 00:00:00");
                T(p, "valor", P(parcelas.FieldByName(k == 1 ? "VLRPARC01" : "VLRPARC02").AsString()));
            }
            parcelas.Close();
        }
        T(r, "vlrCredito", "0");
        itens.ParamByName("E").AsString(v("CODEMPRESA"));
        itens.ParamByName("N").AsString(v("NUMNF"));
        itens.ParamByName("S").AsString(v("SERIE"));
        // Created before the rows are read, so the element is present even for a sale without
        // items.
        xmlNodePtr l = N(r, "itens");
        double total = 0;
        for (itens.Open(); !itens.Eof(); itens.Next()) {
            auto f = [&](const char* n) { return itens.FieldByName(n).AsString(); };
            xmlNodePtr it = N(l, "itemJava");
            T(it, "codProd", f("CODPROD"));
            T(it, "vlrUnit", P(f("PRECOUNIT")));
            T(it, "vlrDesc", P(f("DESCONTOVLR")));
            T(it, "vlrAcre", "0");
            T(it, "baseISS", "0");
            T(it, "aliqISS", "0");
            T(it, "baseICMS", "100");
            // The tax values are formatted to two decimals first, and P then normalises the
            // separator.
            T(it, "baseValorICMS", P(plat::FormatFloat("0.00", itens.FieldByName("VLRBASEICMS").AsFloat())));
            T(it, "valorICMS", P(plat::FormatFloat("0.00", itens.FieldByName("VLRICMS").AsFloat())));
            T(it, "aliqICMSECF", P(plat::FormatFloat("0.00", itens.FieldByName("ALIQICM").AsFloat())));
            T(it, "aliqICMS", P(plat::FormatFloat("0.00", itens.FieldByName("ALIQICM").AsFloat())));
            T(it, "situacaoTrib", "TRIBUTADO");
            T(it, "tipoProd", "T1800");
            T(it, "cfop", f("CFOP"));
            T(it, "cst", f("CODTRIBUT00"));
            T(it, "csosn", "");
            T(it, "cstPIS", "49");
            T(it, "valorBasePIS", P(plat::FormatFloat("0.00", itens.FieldByName("BASEPIS").AsFloat())));
            T(it, "basePercPIS", "100");
            T(it, "aliquotaPIS", "0");
            T(it, "valorPIS", P(plat::FormatFloat("0.00", itens.FieldByName("VLRPIS").AsFloat())));
            T(it, "cstCOFINS", "49");
            T(it, "valorBaseCOFINS", P(plat::FormatFloat("0.00", itens.FieldByName("BASECOFINS").AsFloat())));
            T(it, "basePercCOFINS", "100");
            T(it, "aliquotaCOFINS", "0");
            T(it, "valorCOFINS", P(plat::FormatFloat("0.00", itens.FieldByName("VLRCOFINS").AsFloat())));
            T(it, "qtde", P(f("QUANTIDADE")));
            T(it, "unVenda", f("UNIDADESAIDA"));
            // Price times quantity less discount: 10 x 1 - 0.5 = 9.5. Five such items bring total
            // to 47.5, written after the loop.
            const double t = itens.FieldByName("PRECOUNIT").AsFloat() * itens.FieldByName("QUANTIDADE").AsFloat() -
                             itens.FieldByName("DESCONTOVLR").AsFloat();
            total += t;
            T(it, "totalItemNFCe", P(plat::FloatToStr(t)));
            T(it, "totalRateadoNFCe", P(f("TOTALRATEADO")));
            T(N(N(it, "numSerie"), "serie"), "string", "");
        }
        itens.Close();
        for (const char* n : {"valorTotalItens", "valorTotalProdutos"}) T(r, n, P(plat::FloatToStr(total)));
        for (const char* n : {"valorTotalServicos", "valorOutro", "totalBaseICMS", "totalICMS", "totalPIS",
                              "totalBasePIS", "totalCOFINS", "totalBaseCOFINS"})
            T(r, n, "0");
        xmlBufferPtr buf = xmlBufferCreate();
        // The flags drop the XML declaration and write empty elements as a start and end tag pair,
        // which affects the byte count.
        xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
        xmlSaveTree(save, r);
        // Closing flushes pending output into buf, so the length is read after it. The save
        // context does not own buf, hence the separate xmlBufferFree.
        xmlSaveClose(save);
        bytes += static_cast<size_t>(xmlBufferLength(buf));
        xmlBufferFree(buf);
        xmlFreeDoc(doc);
    }
    return Agora(t0);
}

} // namespace

namespace bench {

bool BenchNFCe() {
    // The process id in the name keeps simultaneous runs from sharing a database file.
    const std::string path =
        (fs::temp_directory_path() / ("mvbench-nfce-" + std::to_string(::getpid()) + ".fdb")).string();
    plat::db::TConnectionParams params;
    params.database = path;
    plat::db::Connection::CreateDatabase(params, 8192, false);
    bool ok = true;
    try {
        // Declared inside the try block so the connection is gone, on success or exception, before
        // the file is removed below.
        plat::db::Connection c(params);
        CriaEsquema(c);
        Preenche(c);
        // The parameters are installed globally first and then filled through p, and aux receives
        // the same object.
        DefineParamsEcf(std::make_unique<TParamsEcf>());
        TParamsEcf& p = *ParamsEcf();
        p.CodEmpresa = "001";
        p.Pdv = "03";
        p.UsaNFCe = true;
        p.DecimaisValor = 2;
        p.DecimaisQuant = 3;
        p.TruncaArred = "A";
        // The 18 here equals ALIQICMSREG00 in PRODUTO and ALIQICM in NFSAIDI, and T1800 is the
        // code Direta writes as tipoProd.
        TAliquota* a = p.Aliquotas.Add();
        a->Codigo = "T1800";
        a->Valor = 18;
        a->Tipo = "N";
        a->Complemento = "Nao";
        CriaFuncoesMirvano();
        Impressora impressora;
        Controle controle;
        TAuxiliarSincronizacao aux(c, p, impressora, controle, "0", "1", "SERIE01");
        TFilial filial;
        filial.CodFilialJava = "F7";
        size_t bytesNossa = 0, bytesDireta = 0;
        // The byte counters are captured by reference, so after Corre they hold the figures of the
        // last round on each side.
        const bench::Corrida corrida = bench::Corre(
            kRodadasNfce, [&] { return Nossa(c, aux, filial, bytesNossa); }, [&] { return Direta(c, bytesDireta); });
        std::printf("NFC-e of %d items (cash, card, instalments), %d documents: %zu bytes through MontaNFCe, "
                    "%zu bytes direct\n", kItensNfce, kVendas, bytesNossa, bytesDireta);
        // Seconds per round become milliseconds per document: a median of 0.12 s gives 0.12 x 1000
        // / 60 = 2 ms.
        std::printf("MontaNFCe %.3f ms/document\ndirect    %.3f ms/document\n",
                    corrida.nossa.Mediana() * 1000 / kVendas, corrida.direta.Mediana() * 1000 / kVendas);
        bench::ImprimeTempos("xml-nfce", corrida);
        bench::ImprimeRazao("xml-nfce", corrida);
        DefineParamsEcf(nullptr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_xml: %s\n", e.what());
        ok = false;
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing, so a file that cannot be removed
    // does not change the result.
    fs::remove(path, ec);
    return ok;
}

} // namespace bench
