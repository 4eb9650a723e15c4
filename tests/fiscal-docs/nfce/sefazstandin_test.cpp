// What the tax authority's stand-in refuses in a note and in a message, as the real service does:
// an access key that is not its fields' or has a wrong check digit, a date the clock does not
// allow, totals that are not their items' or parts' sum, payments that do not pay the note, a
// message outside the official schema.
#include <gtest/gtest.h>

#include <string>

#include "sefazstandin.h"

namespace {

// Takes the key's digits without the check digit and gives the modulo 11 one: weights 2 to 9 run
// from the rightmost digit and start again at 2. The characters must all be decimal digits, since
// nothing here checks them.
int Digito(const std::string& d) {
    int soma = 0, peso = 2;
    // Tests before it decrements, so the unsigned index stops at zero instead of wrapping, and an
    // empty string leaves the sum at 0.
    for (auto i = d.size(); i-- > 0;) {
        soma += (d[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not one digit, so both become 0. For the
    // default note's key the weighted sum is 656, the remainder 7 and the digit 4.
    return r < 2 ? 0 : 11 - r;
}

// A note of 42.00 (key of SP, the month of dhEmi, the issuer, series 1, number 123, cNF 12345678), by default
// an NFC-e issued on line at 10:30 of 2026-12-15 with one item taxed on 20.00.
struct Opcoes {
    std::string modelo = "65";
    std::string tpEmis = "1";
    std::string dhEmi = "2026-12-15T10:30:00-03:00";
    // Agrees with the items NotaComPag writes: 18% of 20.00 is 3.60, and the exempt second item
    // adds nothing to the base or the tax.
    std::string totais = "<vBC>20.00</vBC><vICMS>3.60</vICMS><vProd>42.00</vProd><vNF>42.00</vNF>";
    // A whole 44-digit key used in place of the computed one; empty: the key follows from the
    // fields.
    std::string chaveTrocada;
    std::string tpAmb;         // empty: no element
    std::string destinatario;  // the recipient's xNome; empty: no recipient
};

// Builds the note as text, with pag inserted as it stands, so a case can pass any payment group or
// none. The note is unsigned and holds little more than the fields these checks read.
std::string NotaComPag(const std::string& pag, const Opcoes& o = {}) {
    // Year and month are cut from dhEmi by position ("26" and "12" by default), so a case that
    // changes the date or the model still gets a matching key.
    const std::string corpo = "35" + o.dhEmi.substr(2, 2) + o.dhEmi.substr(5, 2) + "12345678000195" + o.modelo +
                              "001000000123" + o.tpEmis + "12345678";
    const std::string chave = o.chaveTrocada.empty() ? corpo + std::to_string(Digito(corpo)) : o.chaveTrocada;
    // cDV is the key's 44th character, so a replaced key and its cDV still agree with each other
    // and the refusal comes from the key itself. A replacement shorter than 43 characters would
    // make substr throw.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" + chave + "\"><ide>"
           "<cUF>35</cUF><cNF>12345678</cNF><mod>" + o.modelo + "</mod><serie>1</serie><nNF>123</nNF><dhEmi>" + o.dhEmi +
           "</dhEmi><tpEmis>" + o.tpEmis + "</tpEmis><cDV>" + chave.substr(43) + "</cDV>" +
           (o.tpAmb.empty() ? std::string() : "<tpAmb>" + o.tpAmb + "</tpAmb>") + "</ide>"
           "<emit><CNPJ>12345678000195</CNPJ></emit>" +
           (o.destinatario.empty() ? std::string() : "<dest><xNome>" + o.destinatario + "</xNome></dest>") +
           "<det nItem=\"1\"><imposto><ICMS><ICMS00><orig>0</orig><CST>00</CST>"
           "<vBC>20.00</vBC><pICMS>18.00</pICMS><vICMS>3.60</vICMS></ICMS00></ICMS></imposto></det><det nItem=\"2\">"
           "<imposto><ICMS><ICMS40><orig>0</orig><CST>40</CST></ICMS40></ICMS></imposto></det><total><ICMSTot>" +
           o.totais + "</ICMSTot></total>" + pag + "</infNFe></NFe>";
}

// Pays the default vNF of 42.00 exactly, so the cases that use it can only be refused for
// something other than payment.
const std::string kDinheiro = "<pag><detPag><tPag>01</tPag><vPag>42.00</vPag></detPag></pag>";

TEST(SefazStandIn, NotesItRefuses) {
    // A fixed clock, one minute after the default dhEmi, keeps the date cases independent of the
    // day the test runs.
    const long long agora = sefazstandin::Instante("2026-12-15T10:31:00-03:00");
    const std::string corpo = "3526121234567800019565001000000123112345678";
    // Adding one modulo 10 differs from the right digit whatever that is, and stays a single digit
    // (9 becomes 0).
    const std::string digitoErrado = corpo + std::to_string((Digito(corpo) + 1) % 10);
    // Series 002 where the note says 1. The case adds the right check digit to it, so only the
    // comparison with the fields can refuse it.
    const std::string outraSerie = "3526121234567800019565002000000123112345678";
    // Gives the default options with one change applied. The function runs at once, so the cases
    // may capture the local keys by reference.
    auto com = [](auto f) {
        Opcoes o;
        f(o);
        return o;
    };
    struct Caso {
        const char* nome;
        std::string nota;
        // The expected refusal code; empty means the note is accepted.
        const char* cStat;
    } casos[] = {
        {"cash with change", NotaComPag("<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag><vTroco>8.00</vTroco></pag>"), ""},
        {"cash and card", NotaComPag("<pag><detPag><tPag>01</tPag><vPag>30.00</vPag></detPag><detPag><tPag>03</tPag><vPag>22.00"
                               "</vPag></detPag><vTroco>10.00</vTroco></pag>"), ""},
        {"NFC-e without payment", NotaComPag("<pag><detPag><tPag>90</tPag><vPag>0.00</vPag></detPag></pag>"), "951"},
        {"NF-e without payment", NotaComPag("<pag><detPag><tPag>90</tPag><vPag>0.00</vPag></detPag></pag>",
                                      com([](Opcoes& o) { o.modelo = "55"; })), ""},
        {"NF-e without payment that pays", NotaComPag("<pag><detPag><tPag>90</tPag><vPag>42.00</vPag></detPag></pag>",
                                                com([](Opcoes& o) { o.modelo = "55"; })), "952"},
        {"payments short of the total", NotaComPag("<pag><detPag><tPag>01</tPag><vPag>40.00</vPag></detPag></pag>"), "865"},
        {"zero and change as the issue found them",
         NotaComPag("<pag><detPag><tPag>99</tPag><vPag>0.00</vPag></detPag><detPag><tPag>99</tPag><vPag>8.00</vPag></detPag>"
              "<vTroco>8.00</vTroco></pag>"), "865"},
        {"payments above the total without change", NotaComPag("<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag></pag>"), "866"},
        {"wrong change", NotaComPag("<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag><vTroco>5.00</vTroco></pag>"), "869"},
        {"wrong check digit", NotaComPag("", com([&](Opcoes& o) { o.chaveTrocada = digitoErrado; })), "502"},
        {"key of another series",
         NotaComPag("", com([&](Opcoes& o) { o.chaveTrocada = outraSerie + std::to_string(Digito(outraSerie)); })), "502"},
        {"issued ahead of the clock", NotaComPag(kDinheiro, com([](Opcoes& o) { o.dhEmi = "2026-12-15T10:37:00-03:00"; })),
         "703"},
        {"issued in another offset, in time",
         NotaComPag(kDinheiro, com([](Opcoes& o) { o.dhEmi = "2026-12-15T09:30:30-04:00"; })), ""},
        {"on-line NFC-e sent late", NotaComPag(kDinheiro, com([](Opcoes& o) { o.dhEmi = "2026-12-15T10:20:00-03:00"; })),
         "704"},
        {"NFC-e in contingency sent an hour later",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  o.tpEmis = "9";
                  // Sixty-one minutes before the clock, accepted because of tpEmis 9; the on-line
                  // note above is refused after only eleven.
                  o.dhEmi = "2026-12-15T09:30:00-03:00";
              })),
         ""},
        {"NF-e of ten days before",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  o.modelo = "55";
                  o.dhEmi = "2026-12-05T10:30:00-03:00";
              })),
         ""},
        {"NF-e of thirty-one days before",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  o.modelo = "55";
                  // Thirty-one days and one minute before the clock. The key's month becomes 11
                  // with it, so the date is the only thing wrong.
                  o.dhEmi = "2026-11-14T10:30:00-03:00";
              })),
         "228"},
        {"ICMS base the items do not carry",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  // The items add up to a base of 20.00, as the exempt one carries no vBC.
                  o.totais = "<vBC>40.00</vBC><vICMS>3.60</vICMS><vProd>42.00</vProd><vNF>42.00</vNF>";
              })),
         "531"},
        {"ICMS value the items do not carry",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  o.totais = "<vBC>20.00</vBC><vICMS>7.20</vICMS><vProd>42.00</vProd><vNF>42.00</vNF>";
              })),
         "532"},
        {"vNF that is not the sum of its parts",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  // No other part makes up the 2.00 between vProd and vNF.
                  o.totais = "<vBC>20.00</vBC><vICMS>3.60</vICMS><vProd>40.00</vProd><vNF>42.00</vNF>";
              })),
         "610"},
        {"homologation NF-e naming its recipient",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  o.modelo = "55";
                  o.tpAmb = "2";
                  o.destinatario = "CLIENTE EXEMPLO SA";
              })),
         "598"},
        {"homologation NF-e with the test recipient",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  o.modelo = "55";
                  o.tpAmb = "2";
                  o.destinatario = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
              })),
         ""},
        {"production NF-e naming its recipient",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  o.modelo = "55";
                  // Same recipient as the refused case above; only the environment differs.
                  o.tpAmb = "1";
                  o.destinatario = "CLIENTE EXEMPLO SA";
              })),
         ""},
        {"homologation NFC-e without recipient", NotaComPag(kDinheiro, com([](Opcoes& o) { o.tpAmb = "2"; })), ""},
        {"vNF of products, discount, freight and other charges",
         NotaComPag(kDinheiro, com([](Opcoes& o) {
                  // 40.00 + 3.00 - 2.50 + 1.50 = 42.00: the discount is subtracted, freight and
                  // other charges are added.
                  o.totais = "<vBC>20.00</vBC><vICMS>3.60</vICMS><vProd>40.00</vProd><vFrete>3.00</vFrete>"
                             "<vDesc>2.50</vDesc><vOutro>1.50</vOutro><vNF>42.00</vNF>";
              })),
         ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(sefazstandin::RecusaNota(c.nota, agora), c.cStat) << c.nome;
}

TEST(SefazStandIn, DatesOfTheDocuments) {
    EXPECT_EQ(sefazstandin::Instante("2026-12-15T10:30:00-03:00"), sefazstandin::Instante("2026-12-15T13:30:00+00:00"));
    EXPECT_EQ(sefazstandin::Instante("1970-01-01T00:00:00+00:00"), 0);
    // The last text is as long as a valid one, so the length alone does not decide: the offset
    // needs its sign.
    for (const char* errada : {"", "2026-12-15", "2026-12-15T10:30:00", "2026-12-15T10:30:00Z00:00"})
        EXPECT_EQ(sefazstandin::Instante(errada), -1) << errada;
}

TEST(SefazStandIn, MessagesOutsideTheOfficialSchema) {
    const std::string consulta = "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                 "<xServ>CONSULTAR</xServ><chNFe>35261212345678000195650010000001231123456780</chNFe>"
                                 "</consSitNFe>";
    EXPECT_EQ(sefazstandin::ValidaMensagem(consulta), "");
    std::string semServico = consulta;
    // With xServ gone, chNFe stands where the schema's sequence wants xServ, so the error must
    // name chNFe.
    semServico.erase(semServico.find("<xServ>"), std::string("<xServ>CONSULTAR</xServ>").size());
    EXPECT_NE(sefazstandin::ValidaMensagem(semServico).find("chNFe"), std::string::npos)
        << sefazstandin::ValidaMensagem(semServico);
    // A lot whose note lacks nearly everything.
    const std::string lote = "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                             "<indSinc>1</indSinc>" + NotaComPag("") + "</enviNFe>";
    EXPECT_NE(sefazstandin::ValidaMensagem(lote), "");
}

} // namespace
