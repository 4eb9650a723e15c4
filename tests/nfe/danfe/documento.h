/*
 * Builds the XML of an invoice from defaults and loads it through the NF-e binding, so a test sets
 * only the fields it cares about. Each Item becomes one det element, and Documento supplies
 * everything around them. Texto joins the pieces into XML, and Carrega passes that text through a
 * temporary file to the loader. The fields are read anew at each Carrega, so changes must come
 * before the call and do not reach a document loaded earlier.
 */
#pragma once
// A small NF-e written for the DANFE tests: every group the DANFE reads, with the parts each test
// changes given as element texts.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/nfe/nfe.h"

namespace danfetest {

// The value is inserted as it is, without escaping, so text with an ampersand or a less-than sign
// must come already escaped.
inline std::string E(const std::string& tag, const std::string& v) { return "<" + tag + ">" + v + "</" + tag + ">"; }

struct Item {
    std::string cProd = "P1", xProd = "PARAFUSO INOX", infAdProd, vDesc = "0.50";
    // Must be a complete group such as ICMS00, because Texto only wraps it in the outer ICMS
    // element.
    std::string icms = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>19.50</vBC><pICMS>18.00</pICMS>"
                       "<vICMS>3.51</vICMS></ICMS00>";
    std::string pIPI = "5.0000";
    std::string extraProd;  // med, rastro, comb
    std::string extraImposto;
};

// The access key and the totals other than vNF are fixed text. Changing tpEmis or the items does
// not alter them, so a test must not expect them to follow.
struct Documento {
    std::string versao = "4.00";
    // indPag and dEmi are left out of the XML while empty.
    std::string tpAmb = "2", tpEmis = "1", indPag, dEmi;
    std::string xNomeEmit = "LOJA MODELO LTDA";
    std::string xNomeDest = "CLIENTE EXEMPLO SA";
    std::string destDoc = "<CNPJ>98765432000110</CNPJ>";
    std::string vNF = "100.00";
    // One default item is present from the start, so tests may change itens[0] directly.
    std::vector<Item> itens{Item{}};
    std::vector<std::pair<std::string, std::string>> detPag{{"01", "100.00"}};  // tPag, vPag
    int dups = 0;
    std::string infCpl = "PEDIDO 77";
    std::string extraTotal;

    std::string Texto() const {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                        "<infNFe versao=\"" + versao + "\" Id=\"NFe35241212345678000195550010000012341123456781\"><ide>" +
                        E("natOp", "VENDA") + (indPag.empty() ? "" : E("indPag", indPag)) + E("mod", "55") +
                        E("serie", "1") + E("nNF", "1234") + (dEmi.empty() ? "" : E("dEmi", dEmi)) +
                        E("dhEmi", "2024-12-10T10:30:00-03:00") + E("tpNF", "1") + E("idDest", "1") +
                        E("tpEmis", tpEmis) + E("tpAmb", tpAmb) + E("finNFe", "1") + "</ide><emit>" +
                        E("CNPJ", "12345678000195") + E("xNome", xNomeEmit) + "<enderEmit>" + E("xLgr", "RUA DAS FLORES") +
                        E("nro", "100") + E("xBairro", "CENTRO") + E("xMun", "SAO PAULO") + E("UF", "SP") +
                        E("CEP", "01001000") + E("fone", "1133334444") + "</enderEmit>" + E("IE", "111222333444") +
                        "</emit><dest>" + destDoc + E("xNome", xNomeDest) + "<enderDest>" + E("xLgr", "AV ATLANTICA") +
                        E("nro", "500") + E("xBairro", "COPACABANA") + E("xMun", "RIO DE JANEIRO") + E("UF", "RJ") +
                        E("CEP", "22010000") + E("fone", "2122223333") + "</enderDest>" + E("indIEDest", "1") +
                        E("IE", "12345678") + "</dest>";
        // nItem follows the order of the vector, from 1.
        int n = 1;
        for (const Item& i : itens) {
            s += "<det nItem=\"" + std::to_string(n++) + "\"><prod>" + E("cProd", i.cProd) + E("xProd", i.xProd) +
                 E("NCM", "73181500") + E("CFOP", "6102") + E("uCom", "UN") + E("qCom", "2.0000") +
                 E("vUnCom", "10.0000000000") + E("vProd", "20.00") + E("vUnTrib", "10.0000000000") +
                 (i.vDesc.empty() ? "" : E("vDesc", i.vDesc)) + i.extraProd + "</prod><imposto><ICMS>" + i.icms +
                 "</ICMS><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>20.00</vBC>" + E("pIPI", i.pIPI) +
                 "<vIPI>1.00</vIPI></IPITrib></IPI>" + i.extraImposto + "</imposto>" +
                 (i.infAdProd.empty() ? "" : E("infAdProd", i.infAdProd)) + "</det>";
        }
        s += "<total><ICMSTot>" + E("vBC", "19.50") + E("vICMS", "3.51") + E("vBCST", "0.00") + E("vST", "0.00") +
             E("vProd", "20.00") + E("vFrete", "0.00") + E("vSeg", "0.00") + E("vDesc", "0.50") + E("vII", "0.00") +
             E("vIPI", "1.00") + E("vPIS", "0.32") + E("vCOFINS", "1.48") + E("vOutro", "0.00") + E("vNF", vNF) +
             "</ICMSTot>" + extraTotal + "</total><transp>" + E("modFrete", "1") + "</transp>";
        if (dups > 0) {
            s += "<cobr>";
            // The number gets a fixed "00" in front, so it has three digits only up to 9 (15 gives
            // 0015). The due date is that day of January 2025, which limits dups to 31.
            for (int d = 1; d <= dups; ++d)
                s += "<dup>" + E("nDup", "00" + std::to_string(d)) + E("dVenc", "2025-01-" + std::string(d < 10 ? "0" : "") + std::to_string(d)) +
                     E("vDup", "10.00") + "</dup>";
            s += "</cobr>";
        }
        // An empty list drops the whole pag group, as tests of older versions need.
        if (!detPag.empty()) {
            s += "<pag>";
            for (const auto& [t, v] : detPag) s += "<detPag>" + E("tPag", t) + E("vPag", v) + "</detPag>";
            s += "</pag>";
        }
        s += "<infAdic>" + (infCpl.empty() ? std::string() : E("infCpl", infCpl)) + "</infAdic></infNFe></NFe>";
        return s;
    }

    // Bound from a file, as the DANFE reads it.
    std::shared_ptr<NFe::TXMLTNFe> Carrega() const {
        // The process id and test name keep test processes running side by side from sharing a
        // file. current_test_info is null outside a running test, so this can be called only from
        // within one.
        const auto arquivo = std::filesystem::temp_directory_path() /
                             ("danfe_" + std::to_string(::getpid()) + "_" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".xml");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadNFe opens it.
        std::ofstream(arquivo) << Texto();
        auto nfe = NFe::LoadNFe(arquivo.string());
        std::filesystem::remove(arquivo);
        return nfe;
    }
};

} // namespace danfetest
