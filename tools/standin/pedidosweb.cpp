/*
 * Builds the XML documents of an order, its agreements, its financings and its items from tables
 * of default texts. Each builder walks its tables in order and hands every name to Elemento, which
 * takes the test's text when there is one and the default otherwise. Lookup is by element name
 * alone, whatever the nesting, so one entry can reach several elements of the same name. There is
 * no shared state; the defaults agree across documents, for instance in order 00000123 and
 * customer 00000042.
 */
#include "standin/pedidosweb.h"

namespace standin {

namespace {

// The text goes in as it stands, so a caller's value must already be escaped for XML. An entry
// with an empty text still replaces the default, and an entry whose name no table has is ignored.
std::string Elemento(const std::string& nome, const std::string& padrao, const Valores& valores) {
    auto it = valores.find(nome);
    return "<" + nome + ">" + (it == valores.end() ? padrao : it->second) + "</" + nome + ">";
}

} // namespace

std::string PedidoXml(const Valores& v) {
    // The vectors fix the order of the elements; the order of the map does not matter.
    const std::vector<std::pair<const char*, const char*>> cabecalho = {
        {"CodEmpresa", "001"},     {"CodPedido", "00000123"}, {"TipoPedido", "P"},     {"CodCliente", "00000042"},
        {"NomeCliente", "MARIA"},  {"CPFCNPJCli", "12345678909"}, {"CodVendedor", "0001"}, {"CodVendedor2", ""},
        {"DescontoValor", "0"},    {"DescontoPerc", "0"},     {"Acrescimo", "0"},      {"TotalPedido", "100"},
        {"DataPedido", "04/03/2026"}, {"CodPrazo", "001"},   {"Observacao", ""},      {"CodigoMidia", ""},
        {"DescCredito", "0"},      {"CreditoTroca", "0"},     {"Faturado", "S"}};
    // The default Vlrdinheiro of 100 matches TotalPedido above. Nothing recalculates one from the
    // other, so a test that changes the total and needs them to agree must set both.
    const std::vector<std::pair<const char*, const char*>> encefat = {
        {"Vlrcartao", "0"}, {"Vlrreceber", "0"}, {"Vlrcheques", "0"},
        {"Vlrconvenio", "0"}, {"Vlrdinheiro", "100"}, {"Vlrfinanc", "0"}};
    // `final` is a keyword only in certain places, so it is a valid variable name here.
    const std::vector<std::pair<const char*, const char*>> final = {
        {"COO", ""}, {"COOImpFiscal", ""}, {"NumECF", ""}, {"CodPedidoVenda", ""}, {"StatusPedido", "01"},
        {"Conferido", "S"}, {"TipoFrete", "0"}, {"Frete", "0"}};
    std::string s = "<?xml version=\"1.0\"?><Pedido>";
    for (const auto& [n, p] : cabecalho) s += Elemento(n, p, v);
    s += "<EnceFat>";
    for (const auto& [n, p] : encefat) s += Elemento(n, p, v);
    s += "</EnceFat>";
    for (const auto& [n, p] : final) s += Elemento(n, p, v);
    return s + "</Pedido>";
}

// An empty list gives the root element with nothing inside.
std::string ConveniosXml(const std::vector<Valores>& convenios) {
    std::string s = "<?xml version=\"1.0\"?><convenios>";
    // Counted from 1 to tell the entries apart by default: the second one gets codConvenio 0002,
    // matricula M2 and CONVENIO 2.
    int n = 0;
    for (const Valores& v : convenios) {
        ++n;
        // Rebuilt for each entry because the defaults carry `n`, and held as std::string because
        // pointers into the temporary concatenations would dangle.
        const std::vector<std::pair<std::string, std::string>> dados = {
            {"codConvenio", "000" + std::to_string(n)}, {"matricula", "M" + std::to_string(n)},
            {"conveniado", "FULANO"}, {"valor", "10"}, {"DescConvenio", "CONVENIO " + std::to_string(n)},
            {"codCliente", "00000042"}, {"DiaVencCon", "10"}, {"PercDesc", "0"}, {"CodDocto", ""},
            {"ContaCxaCartCon", ""}, {"ConvPromoOper", "N"}, {"ConvenioDebito", "N"}, {"Protocolo", ""},
            {"CodigoAutorizacao", ""}, {"DoctoAutorizacao", ""}, {"DescTotalizCon", ""}, {"CodiTotalizCon", ""}};
        s += "<convenio>";
        for (const auto& [nome, padrao] : dados) s += Elemento(nome, padrao, v);
        s += "<condPag>" + Elemento("CodPrazo", "001", v) + Elemento("Descricao", "30 DIAS", v);
        // The default term is a single instalment: PRAZO1 is 30, PERCENT1 is 100, the other twelve
        // of each are 0 and NumParcs is 1. For two instalments a test sets PRAZO2, PERCENT1,
        // PERCENT2 and NumParcs together.
        for (int k = 1; k <= 13; ++k) s += Elemento("PRAZO" + std::to_string(k), k == 1 ? "30" : "0", v);
        for (int k = 1; k <= 13; ++k) s += Elemento("PERCENT" + std::to_string(k), k == 1 ? "100" : "0", v);
        s += Elemento("AumentoPreco1", "0", v) + Elemento("GeraLancCh", "N", v) + Elemento("VencerNoDia", "0", v) +
             Elemento("Carencia", "0", v) + Elemento("NumParcs", "1", v) + "</condPag></convenio>";
    }
    return s + "</convenios>";
}

std::string FinanciamentosXml(const std::vector<Valores>& financiamentos) {
    // Shared by the two offered plans and the chosen one. They all read the same `v`, so an
    // override of Codplano or Numparc changes the three alike.
    auto plano = [](const std::string& tag, const std::string& codigo, const Valores& v) {
        std::string s = "<" + tag + ">" + Elemento("Codformapgto", "01", v) + Elemento("Codplano", codigo, v) +
                        Elemento("Descformapgto", "PLANO " + codigo, v) + Elemento("Numparc", "10", v);
        for (const char* c : {"menos15", "menos10", "menos5"}) s += Elemento(std::string("Coeficiente") + c, "0,1", v);
        s += Elemento("Coeficiente00", "0,1", v);
        // Steps of 5 from 5 to 120 give 24 elements, besides the three "menos" ones and
        // Coeficiente00.
        for (int k = 5; k <= 120; k += 5) s += Elemento("Coeficientemais" + std::to_string(k), "0,1", v);
        for (const char* c : {"Segurofinanc", "Taxacobrada", "Taxaam", "TaxaRetencao", "Tac", "RetencaoValor",
                              "IndiceInversao", "SeguroFinanciamento", "Taxaa", "TacLoja"})
            s += Elemento(c, "0", v);
        s += Elemento("Ativo", "S", v) + Elemento("Entrada", "N", v);
        return s + "</" + tag + ">";
    };
    std::string s = "<?xml version=\"1.0\"?><financimentos>";
    int n = 0;
    for (const Valores& v : financiamentos) {
        ++n;
        s += "<financimento>";
        const std::vector<std::pair<std::string, std::string>> dados = {
            {"CodFinanceira", "00" + std::to_string(n)}, {"Descricao", "FINANCEIRA " + std::to_string(n)},
            {"Endereco", "RUA"}, {"Telefone", ""}, {"VendeSemEntrada", "S"}, {"Contato", ""}, {"GeraCxa", "N"},
            {"CodempresaCxa", "01"}, {"GeraRec", "S"}, {"CodempresaRec", "01"}, {"Codcliente", "00000042"},
            {"LimiteAjusteParcela", "0,5"}};
        for (const auto& [nome, padrao] : dados) s += Elemento(nome, padrao, v);
        s += "<Planos>" + plano("Plano", "001", v) + plano("Plano", "002", v) + "</Planos>";
        // The chosen plan defaults to 002, so it matches the second of the offered ones.
        s += Elemento("Carencia", "30", v) + plano("Plano", "002", v) + Elemento("VlrFinanc", "1000", v) +
             Elemento("Mensalidade", "110", v) + Elemento("CompCodDocto", "A1", v) + "</financimento>";
    }
    return s + "</financimentos>";
}

std::string ListaItemXml(const std::vector<Valores>& itens) {
    // Every item starts from the same defaults, so entries meant to be different products must
    // each set CodProd. PrecoUnit 10 times Quantidade 1 gives the TotalRateado of 10; overriding
    // one does not adjust the others.
    const std::vector<std::pair<const char*, const char*>> campos = {
        {"CodPedido", "00000123"}, {"CodProd", "000001"}, {"CodGrade", "0000"}, {"AliqIcm", "18"},
        {"BaseIcm", "100"},        {"AliqIss", "0"},      {"DescontoVlr", "0"}, {"AcrescimoVlr", "0"},
        {"PrecoUnit", "10"},       {"PrecoTabela", "0"},  {"Quantidade", "1"},  {"UnidadeSaida", "UN"},
        {"CodTVenda", ""},         {"Operacao", "0"},     {"Serie", ""},        {"Contrato", ""},
        {"Fone", ""},              {"CodPromo", "0"},     {"Tabela", ""},       {"ControleSerie", "N"},
        {"AutRefidelizacao", ""},  {"TotalRateado", "10"}, {"ClaroTeste", "N"}, {"Cancelado", "N"},
        {"Estoque", "0"}};
    std::string s = "<?xml version=\"1.0\"?><ListaItem>";
    for (const Valores& v : itens) {
        s += "<Item>";
        for (const auto& [n, p] : campos) s += Elemento(n, p, v);
        s += "</Item>";
    }
    return s + "</ListaItem>";
}

} // namespace standin
