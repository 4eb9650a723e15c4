// What the tax authority's stand-in refuses in a note and in a message, as the real service does:
// an access key that is not its fields' or has a wrong check digit, payments that do not pay the
// note, a message outside the official schema.
#include <gtest/gtest.h>

#include <string>

#include "sefazstandin.h"

namespace {

int Digito(const std::string& d) {
    int soma = 0, peso = 2;
    for (auto i = d.size(); i-- > 0;) {
        soma += (d[i] - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// An NFC-e of 42.00 (key of SP, 2026-12, the issuer, model 65, series 1, number 123, cNF 12345678)
// with the payment group given.
std::string Nota(const std::string& pag, const std::string& chaveTrocada = "") {
    const std::string corpo = "3526121234567800019565001000000123112345678";
    const std::string chave = chaveTrocada.empty() ? corpo + std::to_string(Digito(corpo)) : chaveTrocada;
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe" + chave + "\"><ide>"
           "<cUF>35</cUF><cNF>12345678</cNF><mod>65</mod><serie>1</serie><nNF>123</nNF>"
           "<dhEmi>2026-12-15T10:30:00-03:00</dhEmi><tpEmis>1</tpEmis><cDV>" + chave.substr(43) + "</cDV></ide>"
           "<emit><CNPJ>12345678000195</CNPJ></emit><total><ICMSTot><vNF>42.00</vNF></ICMSTot></total>" + pag +
           "</infNFe></NFe>";
}

TEST(SefazStandIn, NotesItRefuses) {
    const std::string corpo = "3526121234567800019565001000000123112345678";
    const std::string digitoErrado = corpo + std::to_string((Digito(corpo) + 1) % 10);
    const std::string outraSerie = "3526121234567800019565002000000123112345678";
    struct Caso {
        const char* nome;
        std::string nota;
        const char* cStat;
    } casos[] = {
        {"cash with change", Nota("<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag><vTroco>8.00</vTroco></pag>"), ""},
        {"cash and card", Nota("<pag><detPag><tPag>01</tPag><vPag>30.00</vPag></detPag><detPag><tPag>03</tPag><vPag>22.00"
                               "</vPag></detPag><vTroco>10.00</vTroco></pag>"), ""},
        {"no payment", Nota("<pag><detPag><tPag>90</tPag><vPag>0.00</vPag></detPag></pag>"), ""},
        {"payments short of the total", Nota("<pag><detPag><tPag>01</tPag><vPag>40.00</vPag></detPag></pag>"), "865"},
        {"zero and change as the issue found them",
         Nota("<pag><detPag><tPag>99</tPag><vPag>0.00</vPag></detPag><detPag><tPag>99</tPag><vPag>8.00</vPag></detPag>"
              "<vTroco>8.00</vTroco></pag>"), "865"},
        {"payments above the total without change", Nota("<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag></pag>"), "866"},
        {"wrong change", Nota("<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag><vTroco>5.00</vTroco></pag>"), "869"},
        {"wrong check digit", Nota("", digitoErrado), "502"},
        {"key of another series", Nota("", outraSerie + std::to_string(Digito(outraSerie))), "502"},
    };
    for (const Caso& c : casos) EXPECT_EQ(sefazstandin::RecusaNota(c.nota), c.cStat) << c.nome;
}

TEST(SefazStandIn, MessagesOutsideTheOfficialSchema) {
    const std::string consulta = "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
                                 "<xServ>CONSULTAR</xServ><chNFe>35261212345678000195650010000001231123456780</chNFe>"
                                 "</consSitNFe>";
    EXPECT_EQ(sefazstandin::ValidaMensagem(consulta), "");
    std::string semServico = consulta;
    semServico.erase(semServico.find("<xServ>"), std::string("<xServ>CONSULTAR</xServ>").size());
    EXPECT_NE(sefazstandin::ValidaMensagem(semServico).find("chNFe"), std::string::npos)
        << sefazstandin::ValidaMensagem(semServico);
    // A lot whose note lacks nearly everything.
    const std::string lote = "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>1</idLote>"
                             "<indSinc>1</indSinc>" + Nota("") + "</enviNFe>";
    EXPECT_NE(sefazstandin::ValidaMensagem(lote), "");
}

} // namespace
