/*
 * Turns the card-statement records into XML nodes and describes the service's operations to the
 * SOAP layer. Each Escreve adds an element under the parent it is given and fills it in a fixed
 * order, passing unset optionals over through Opcional and taking enumeration texts from NomeWire.
 * RegistraArquivoCartao builds the interface description from the shared settings, so the
 * namespace has to be set before its first call.
 */
#include "backoffice/bank-collection/arquivocartao.h"

#include "platform/format/format.h"
#include "platform/text/text.h"
#include "platform/soap/remotable.h"
#include "platform/soap/xmlnode.h"

namespace {

using plat::soap::XmlNode;

// Swaps the decimal comma for a point: 1234.5 formatted as "1234,5" goes out as "1234.5".
std::string Decimal(double v) { return plat::ReplaceAll(plat::FloatToStr(v), ",", "."); }
// In this mask nn stands for minutes, since mm is the month; 5 March 2024 14:07:09 gives
// "2024-03-05T14:07:09", with no zone offset.
std::string DataHora(TDateTime d) { return plat::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", d); }

// The test is whether a value was assigned, not whether it is zero or blank: an assigned 0 is
// added as "0", while an unset member adds no element.
template <class T, class F>
void Opcional(XmlNode& e, const char* nome, const std::optional<T>& v, F texto) {
    if (v) e.Add(nome, texto(*v));
}
auto Proprio = [](const std::string& s) { return s; };
auto Inteiro = [](int i) { return std::to_string(i); };

} // namespace

std::string NomeWire(tipoProdutoBandeira v) { return v == tipoProdutoBandeira::PRODUTO ? "PRODUTO" : "BANDEIRA"; }
std::string NomeWire(tipoOperadoraCartao v) {
    // Indexed by the enumerator's number, so the texts must stay in the order of the enum: CIELO
    // is 1 and picks the second.
    static const char* n[] = {"REDECARD", "CIELO", "GETNET", "STONE"};
    return n[static_cast<int>(v)];
}
std::string NomeWire(tipoMovimentoCartao v) {
    static const char* n[] = {"PAGAMENTO", "CONFIRMACAO", "ANTECIPACAO"};
    return n[static_cast<int>(v)];
}

// The element name is a parameter because operadoraCartao writes the same type as "tabelas".
void produtoBandeiraCartao::Escreve(XmlNode& pai, const char* nome) const {
    XmlNode& e = pai.Add(nome);
    Opcional(e, "codigo", codigo, Proprio);
    Opcional(e, "descricao", descricao, Proprio);
    Opcional(e, "tipo", tipo, [](tipoProdutoBandeira t) { return NomeWire(t); });
}

void quantidadeProcessadaCartao::Escreve(XmlNode& pai) const {
    XmlNode& e = pai.Add("quantidadeProcessadaCartao");
    Opcional(e, "cnpj", cnpj, Proprio);
    Opcional(e, "quantidade", quantidade, Inteiro);
}

void operadoraCartao::Escreve(XmlNode& pai) const {
    XmlNode& e = pai.Add("operadoraCartao");
    Opcional(e, "descricao", descricao, Proprio);
    e.Add("numero", std::to_string(numero));
    Opcional(e, "operadora", operadora, [](tipoOperadoraCartao t) { return NomeWire(t); });
    // One "tabelas" element per item, with no wrapper around them; an assigned but empty vector
    // therefore writes the same as an unset one.
    if (tabelas)
        for (const auto& t : *tabelas) t.Escreve(e, "tabelas");
    e.Add("tamanhoAutorizacao", std::to_string(tamanhoAutorizacao));
    e.Add("tamanhoDocumento", std::to_string(tamanhoDocumento));
}

void retornoPagamentoCartao::Escreve(XmlNode& pai, const char* nome) const {
    // With a null name no element is opened and the members land directly in the parent, which is
    // how the V2 record takes them in.
    XmlNode& e = nome ? pai.Add(nome) : pai;
    Opcional(e, "dataEnvio", dataEnvio, DataHora);
    Opcional(e, "dataMovimento", dataMovimento, DataHora);
    Opcional(e, "numeroAutorizacao", numeroAutorizacao, Proprio);
    Opcional(e, "numeroContrato", numeroContrato, Proprio);
    Opcional(e, "numeroDocumento", numeroDocumento, Proprio);
    Opcional(e, "numeroParcela", numeroParcela, Inteiro);
    Opcional(e, "numeroRO", numeroRO, Proprio);
    Opcional(e, "operadora", operadora, [](tipoOperadoraCartao t) { return NomeWire(t); });
    Opcional(e, "quantidadeParcelas", quantidadeParcelas, Inteiro);
    Opcional(e, "taxaComissao", taxaComissao, Decimal);
    Opcional(e, "tipoMovimento", tipoMovimento, [](tipoMovimentoCartao t) { return NomeWire(t); });
    Opcional(e, "valorBruto", valorBruto, Decimal);
    Opcional(e, "valorLiquido", valorLiquido, Decimal);
}

void retornoPagamentoCartaoV2::Escreve(XmlNode& pai) const {
    XmlNode& e = pai.Add("retornoPagamentoCartaoV2");
    Opcional(e, "codigoBandeira", codigoBandeira, Proprio);
    Opcional(e, "codigoProdutoOperadora", codigoProdutoOperadora, Proprio);
    // Puts the base members straight into this element, between codigoProdutoOperadora and
    // valorOriginal.
    base.Escreve(e, nullptr);
    Opcional(e, "valorOriginal", valorOriginal, Decimal);
    Opcional(e, "dataVencimento", dataVencimento, DataHora);
}

TArquivoCartaoConfig& ConfiguracaoArquivoCartao() {
    static TArquivoCartaoConfig c;
    return c;
}

void RegistraArquivoCartao() {
    // Built on the first call only: a namespace changed afterwards does not reach this
    // description.
    static const plat::soap::InterfaceInfo info = [] {
        plat::soap::InterfaceInfo i;
        i.name = "ArquivoCartaoWebservice";
        i.xmlNamespace = ConfiguracaoArquivoCartao().Namespace;
        i.encoding = "UTF-8";
        i.soapAction = "";
        // Each entry gives the operation, its parameter names in order and its answer; V3 and V5
        // share the V2 answer.
        i.operations = {
            {"leituraArquivo", {"operadora", "dados", "cnpjsContratos"}, "leituraArquivoResponse"},
            {"leituraArquivoV2", {"operadora", "dados", "cnpjsContratos"}, "leituraArquivoV2Response"},
            {"leituraArquivoV3", {"operadora", "dados", "cnpjsContratos", "ignoraContratosInexistentes"},
             "leituraArquivoV2Response"},
            {"leituraArquivoV5", {"operadora", "dados", "cnpjsContratos", "ignoraContratosInexistentes"},
             "leituraArquivoV2Response"},
            {"listaOperadoras", {}, "listaOperadorasResponse"},
            {"quantidadeProcessada", {"inicioPeriodo", "finalPeriodo"}, "quantidadeProcessadaResponse"},
            {"baixaArquivoConciliacao", {"operadora", "dataReferencia", "tokenAutorizacao"}, "xsd:string"},
        };
        return i;
    }();
    plat::soap::RegisterInterface(info);
}
