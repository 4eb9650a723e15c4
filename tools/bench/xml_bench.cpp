// A "cupom" upload document of 500 items built and serialised through the bindings, against the
// same document built with libxml2's tree calls directly. Prints both times (the median of several
// rounds) and "xml-cupom ratio X.XX" (bindings over direct); then the NFC-e documents of
// xmlnfce.h and "xml-nfce ratio X.XX"; then the NF-e view of xmlnfe.h and "xml-nfe ratio X.XX".
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "sync-payloads/bindings/cupom.h"
#include "xmlnfce.h"
#include "xmlnfe.h"
#include "curto.h"

namespace bench_xml {

namespace {

// Must stay above zero for the optional parts to appear: with 500 items, 100 carry a grade (i % 5)
// and 50 a serial number (i % 10).
constexpr int kItems = 500;
const int kRounds = bench::Rodadas(15);

using cupom::TXMLCupomType;
using cupom::TXMLItemJavaType;
using cupom::TXMLRelacionamentoGradeType;

// Ties an element name to the setter that writes it, so one table drives both builders:
// WithBindings calls the setter and Direct uses the name. It only fits setters that take a string.
template <class T>
struct Field {
    const char* name;
    void (T::*set)(const std::string&);
};

// What a builder writes, in its order.
#define F(T, n) Field<T>{#n, &T::Set_##n}
// The macro F makes the name and the setter from one word: F(TXMLCupomType, pdv) gives "pdv" and
// Set_pdv, so the two can't drift apart. Direct writes the elements in the order of the table, and
// the position also decides the value, so moving an entry changes both documents.
const std::vector<Field<TXMLCupomType>> kRoot = {
    F(TXMLCupomType, emContingencia), F(TXMLCupomType, codDav), F(TXMLCupomType, filialEcf),
    F(TXMLCupomType, cancelado), F(TXMLCupomType, finalizado), F(TXMLCupomType, dataHoraCupom),
    F(TXMLCupomType, pdv), F(TXMLCupomType, filial), F(TXMLCupomType, CodiTotDinheiro),
    F(TXMLCupomType, DescTotDinheiro), F(TXMLCupomType, CodiTotCheque), F(TXMLCupomType, DescTotCheque),
    F(TXMLCupomType, CodiTotCartao), F(TXMLCupomType, DescTotCartao), F(TXMLCupomType, CodiTotReceber),
    F(TXMLCupomType, DescTotReceber), F(TXMLCupomType, cnpjCpf), F(TXMLCupomType, endereco),
    F(TXMLCupomType, nome), F(TXMLCupomType, codigoClie), F(TXMLCupomType, dataEncerramento),
    F(TXMLCupomType, geraCredito), F(TXMLCupomType, faturaTroca), F(TXMLCupomType, totalVenda),
    F(TXMLCupomType, vlrAcrescimo), F(TXMLCupomType, vlrCartao), F(TXMLCupomType, vlrCheque),
    F(TXMLCupomType, vlrDesconto), F(TXMLCupomType, vlrDinheiro), F(TXMLCupomType, vlrReceber),
    F(TXMLCupomType, vlrTroco), F(TXMLCupomType, obs), F(TXMLCupomType, chaveAcesso),
    F(TXMLCupomType, dataEmissao), F(TXMLCupomType, numeroNFCe), F(TXMLCupomType, serie),
    F(TXMLCupomType, codigoStatus), F(TXMLCupomType, status), F(TXMLCupomType, tipoAmbiente),
    F(TXMLCupomType, valorTotalNF), F(TXMLCupomType, totalBaseICMS), F(TXMLCupomType, totalICMS),
    F(TXMLCupomType, usuario), F(TXMLCupomType, operador)};
// These tables must stay below 99 entries: Value gives each item a block of 100 numbers, and 99 is
// taken by the serial number.
const std::vector<Field<TXMLItemJavaType>> kItem = {
    F(TXMLItemJavaType, codProd), F(TXMLItemJavaType, descProd), F(TXMLItemJavaType, referencia),
    F(TXMLItemJavaType, cst), F(TXMLItemJavaType, codNCM), F(TXMLItemJavaType, cnae),
    F(TXMLItemJavaType, ctiss), F(TXMLItemJavaType, baseISS), F(TXMLItemJavaType, aliqISS),
    F(TXMLItemJavaType, unCompra), F(TXMLItemJavaType, unVenda), F(TXMLItemJavaType, csosn),
    F(TXMLItemJavaType, qtde), F(TXMLItemJavaType, vlrUnit), F(TXMLItemJavaType, cancelado),
    F(TXMLItemJavaType, totalItemRateado), F(TXMLItemJavaType, vlrTotalImpressora),
    F(TXMLItemJavaType, vlrDesc), F(TXMLItemJavaType, vlrAcre), F(TXMLItemJavaType, tipoProd),
    F(TXMLItemJavaType, aliqICMSECF), F(TXMLItemJavaType, baseICMS), F(TXMLItemJavaType, baseValorICMS),
    F(TXMLItemJavaType, aliqICMS), F(TXMLItemJavaType, valorICMS), F(TXMLItemJavaType, situacaoTrib),
    F(TXMLItemJavaType, cfop), F(TXMLItemJavaType, cstPIS), F(TXMLItemJavaType, valorBasePIS),
    F(TXMLItemJavaType, basePercPIS), F(TXMLItemJavaType, aliquotaPIS), F(TXMLItemJavaType, valorPIS),
    F(TXMLItemJavaType, cstCOFINS), F(TXMLItemJavaType, valorBaseCOFINS),
    F(TXMLItemJavaType, basePercCOFINS), F(TXMLItemJavaType, aliquotaCOFINS),
    F(TXMLItemJavaType, valorCOFINS), F(TXMLItemJavaType, totalItemNFCe),
    F(TXMLItemJavaType, totalRateadoNFCe), F(TXMLItemJavaType, valorAproxTributoFederal),
    F(TXMLItemJavaType, valorAproxTributoEstadual), F(TXMLItemJavaType, valorAproxTributoMunicipal)};
// idRelacionamentoGrade is absent because its setter takes a number; both builders write it by
// hand before going through this table.
const std::vector<Field<TXMLRelacionamentoGradeType>> kGrade = {
    F(TXMLRelacionamentoGradeType, ativo), F(TXMLRelacionamentoGradeType, estoqueMaximo),
    F(TXMLRelacionamentoGradeType, estoqueMinimo), F(TXMLRelacionamentoGradeType, preco),
    F(TXMLRelacionamentoGradeType, referencia), F(TXMLRelacionamentoGradeType, descricao),
    F(TXMLRelacionamentoGradeType, descricaoCompleta)};
#undef F

// Gives both sides the same text for the same place: item 3, field 7 is "307.50". Nothing in it
// needs escaping in XML.
std::string Value(int item, int field) {
    return std::to_string(item * 100 + field) + ".50";
}

// Builds and serialises the document through the bindings and returns the size of the text. The
// pointers to items and grades belong to the document, so nothing is freed here.
size_t WithBindings() {
    auto doc = cupom::Newcupom();
    for (size_t f = 0; f < kRoot.size(); ++f) ((*doc).*kRoot[f].set)(Value(0, static_cast<int>(f)));
    cupom::TXMLItensType* itens = doc->Get_itens();
    for (int i = 0; i < kItems; ++i) {
        TXMLItemJavaType* item = itens->Add();
        for (size_t f = 0; f < kItem.size(); ++f) ((*item).*kItem[f].set)(Value(i, static_cast<int>(f)));
        // The grade is only asked for on these items, the same ones for which Direct adds the
        // element. The two conditions must stay equal, or the sizes will differ.
        if (i % 5 == 0) {
            TXMLRelacionamentoGradeType* grade = item->Get_relacionamentoGrade();
            grade->Set_idRelacionamentoGrade(-999);
            for (size_t f = 0; f < kGrade.size(); ++f) ((*grade).*kGrade[f].set)(Value(i, static_cast<int>(f)));
        }
        if (i % 10 == 0) item->Get_numSerie()->Get_serie()->Add(Value(i, 99));
    }
    return doc->XML().size();
}

// xmlNewTextChild escapes characters such as "&" in the value, which xmlNewChild doesn't do for
// its content. The library copies the text, so a temporary string may be passed.
xmlNodePtr Text(xmlNodePtr parent, const char* name, const std::string& value) {
    return xmlNewTextChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name),
                           reinterpret_cast<const xmlChar*>(value.c_str()));
}

size_t Direct() {
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    // With a dictionary the tree keeps one shared copy of each element name instead of allocating
    // it for each node. It is set before the first node so that all names come from it, and
    // xmlFreeDoc releases it with the document.
    doc->dict = xmlDictCreate();
    xmlNodePtr root = xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>("cupom"), nullptr);
    xmlDocSetRootElement(doc, root);
    for (size_t f = 0; f < kRoot.size(); ++f) Text(root, kRoot[f].name, Value(0, static_cast<int>(f)));
    xmlNodePtr itens = xmlNewChild(root, nullptr, reinterpret_cast<const xmlChar*>("itens"), nullptr);
    for (int i = 0; i < kItems; ++i) {
        xmlNodePtr item = xmlNewChild(itens, nullptr, reinterpret_cast<const xmlChar*>("itemJava"), nullptr);
        for (size_t f = 0; f < kItem.size(); ++f) Text(item, kItem[f].name, Value(i, static_cast<int>(f)));
        if (i % 5 == 0) {
            xmlNodePtr grade = xmlNewChild(item, nullptr, reinterpret_cast<const xmlChar*>("relacionamentoGrade"), nullptr);
            Text(grade, "idRelacionamentoGrade", "-999");
            for (size_t f = 0; f < kGrade.size(); ++f) Text(grade, kGrade[f].name, Value(i, static_cast<int>(f)));
        }
        if (i % 10 == 0) {
            xmlNodePtr num = xmlNewChild(item, nullptr, reinterpret_cast<const xmlChar*>("numSerie"), nullptr);
            // Three levels deep, as the bindings reach it through Get_numSerie, Get_serie and Add:
            // numSerie, serie, then one "string" element with the value.
            xmlNodePtr serie = xmlNewChild(num, nullptr, reinterpret_cast<const xmlChar*>("serie"), nullptr);
            Text(serie, "string", Value(i, 99));
        }
    }
    xmlBufferPtr buf = xmlBufferCreate();
    // The options leave out the XML declaration and write an empty element as a pair of tags. They
    // decide the length of the text, so they must match what the bindings write for the sizes to
    // agree.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_EMPTY | XML_SAVE_NO_DECL | XML_SAVE_AS_XML);
    xmlSaveTree(save, root);
    // Closing flushes what is still pending into the buffer, so it has to come before the text is
    // read.
    xmlSaveClose(save);
    // Copies the text by its length while the buffer still exists; the buffer and the document are
    // freed next, within the timed part.
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buf)), xmlBufferLength(buf));
    xmlBufferFree(buf);
    xmlFreeDoc(doc);
    return text.size();
}

// One round of `run`, its size kept in `size`: its seconds.
template <class F>
auto Timed(F run, size_t& size) {
    return [run, &size] {
        const auto start = std::chrono::steady_clock::now();
        size = run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
}

} // namespace

}  // namespace bench_xml

int bench_main_xml(int, char**) {
    using namespace bench_xml;
    size_t bindingSize = 0, directSize = 0;
    const bench::Corrida race = bench::Corre(kRounds, Timed(WithBindings, bindingSize), Timed(Direct, directSize));
    std::printf("cupom of %d items: %zu bytes through the bindings, %zu bytes direct\n", kItems, bindingSize,
                directSize);
    bench::ImprimeTempos("xml-cupom", race);
    bench::ImprimeRazao("xml-cupom", race);
    // Both results are stored first so that both benchmarks run and print. Called inside the &&
    // below, the second would be skipped when the first fails.
    const bool nfce = bench::BenchNFCe();
    const bool nfe = bench::BenchNFe();
    // Only the length of the two cupom texts is compared, not their content. The exit code is 0
    // when the lengths agree and both other benchmarks return true.
    return bindingSize == directSize && nfce && nfe ? 0 : 1;
}
