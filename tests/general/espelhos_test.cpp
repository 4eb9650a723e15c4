#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "pos-model/pastaexe.h"
#include "general/funcoesmirvano.h"
#include "general/funcoesteste.h"

namespace {

using geralteste::f;

// The digest computed here independently: MD5 of the lines each followed by CR LF.
std::string MD5Esperado(const std::vector<std::string>& linhas) {
    std::string texto;
    for (const std::string& l : linhas) texto += l + "\r\n";
    unsigned char md[16];
    unsigned n = 0;
    EVP_Digest(texto.data(), texto.size(), md, &n, EVP_md5(), nullptr);
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned i = 0; i < n; ++i) s += std::string{hex[md[i] >> 4], hex[md[i] & 15]};
    return s;
}

const std::string Tracos(44, '-');

} // namespace

TEST(Espelhos, LinhasExatasDeCadaLayout) {
    PastaExe pasta;
    const TDateTime dia = plat::EncodeDate(2024, 3, 5);
    EXPECT_EQ(f.GeraEspelhoDemaisDocEmitECF("BE01", "A", "MP-4200", "1", "RG", "10:11:12", 123, 7, 0, 45, dia),
              MD5Esperado({Tracos, "Numero de Série: BE01", "MF Adicional: A", "Modelo ECF: MP-4200",
                           "Número do Usuário: 1", "Denominação: RG", "Hora Final Emissao: 10:11:12",
                           "COO: 000123", "GNF: 000007", "CDC: 000000", "GRG: 000045",
                           "Data Final Emissão: 05/03/2024"}));
    EXPECT_EQ(f.GeraEspelhoTabMerc("000042", "REF", "0100100", "22030000", "CERVEJA", "T", 17, 3.5,
                                   " 12.345.678/0001-90 ", " UN ", " A ", " T "),
              MD5Esperado({Tracos, "Codigo Mercadoria: 000042", "Referência: REF", "Codigo CEST: 0100100",
                           "Codigo NCM: 22030000", "Descricao Mercadoria: CERVEJA", "ST Mercadoria: T",
                           "Aliquota: 17,00", "Valor Unitário: 3,500", "CNPJ: 12345678/0001-90", "UN: UN",
                           "IAT: A", "IPPT: T"}));
    EXPECT_EQ(f.GeraEspelhoDAV("000123", "000124", "001", "JOSE", "52998224725", "0000000000001", "05/03/2024", 1234.567),
              MD5Esperado({Tracos, "Numero COO: 000123", "Numero COODAV : 000124", "Numero ECF: 001",
                           "Cliente: JOSE", "CNPJ Cliente: 52998224725", "Numero DAV: 0000000000001",
                           "Data DAV: 05/03/2024", "Valor DAV: 1234,57"}));
    EXPECT_EQ(f.GeraEspelhoEstoque("123", "42", "R", "C", "N", "D", -2.5, "KG"),
              MD5Esperado({Tracos, "CNPJ: 123", "Codigo Mercadoria: 42", "Referência: R", "Codigo CEST: C",
                           "Codigo NCM: N", "Descricao Mercadoria: D", "Quantidade Estoque: -2,500", "Unidade: KG"}));
    EXPECT_EQ(f.GeraEspelhoDetalheCupomR7("BE01", "000010", "000020", 3),
              MD5Esperado({Tracos, "Numero de Série: BE01", "CCF: 000010", "COO: 000020", "GNF: 000003"}));
    EXPECT_EQ(f.GeraEspelhoMeioPagamento("BE01", " A ", "M", "1", "000020", 10, 0, "DINHEIRO", 12.5, "N", 0),
              MD5Esperado({"NumSerie:BE01", "MFAdicional:A", "ModeloECF:M", "NumeroUsuario:1", "COO:000020",
                           "CCF:10", "GNF:0", "MeioPagamento:DINHEIRO", "Valor:12,5", "Cancelado:N",
                           "ValorCancelado:0"}));
    EXPECT_EQ(f.GeraEspelhoDocumento("123", dia, 1234.5, 0.25, "V", 0, "V", 1234.25, "N", 0, "D", "JOSE", "1",
                                     "55", "1", "CHAVE", "NFC"),
              MD5Esperado({"CNPJ:123", "DATAEMISSAO:05/03/2024", "SUBTOTAL:1.234,5", "DESCSUBTOTAL:,25",
                           "INDTIPODESC:V", "ACRESCSUBTOTAL:", "INDTIPOACRESC:V", "VALORTOTLIQ:1.234,25",
                           "INDCANCELAMENTO:N", "VALORCANCACRESC:", "ORDEMDESCACRESC:D", "NOMECLIENTE:JOSE",
                           "CGCCLIENTE:1", "NUMNOTAFISCAL:55", "SERIENOTAFISCAL:1", "CHAVEACESSO:CHAVE",
                           "TIPODOC:NFC"}));
}

// Amounts of the mirrors round as the money routines do: half away from zero on the decimal value,
// not on the binary one (100.005 is stored as 100.00499...).
TEST(Espelhos, ValoresArredondamComoAsRotinasDeDinheiro) {
    PastaExe pasta;
    const struct {
        double valor;
        const char* texto;
    } casos[] = {{100.005, "100,01"}, {2.675, "2,68"}, {1.005, "1,01"}, {-0.125, "-0,13"}, {1234.564999, "1234,56"}};
    for (const auto& c : casos)
        EXPECT_EQ(f.GeraEspelhoDAV("000123", "000124", "001", "JOSE", "1", "0000000000001", "05/03/2024", c.valor),
                  MD5Esperado({Tracos, "Numero COO: 000123", "Numero COODAV : 000124", "Numero ECF: 001",
                               "Cliente: JOSE", "CNPJ Cliente: 1", "Numero DAV: 0000000000001",
                               "Data DAV: 05/03/2024", std::string("Valor DAV: ") + c.texto}))
            << c.valor;
    EXPECT_EQ(f.GeraEspelhoEstoque("123", "42", "R", "C", "N", "D", 1.0005, "KG"),
              MD5Esperado({Tracos, "CNPJ: 123", "Codigo Mercadoria: 42", "Referência: R", "Codigo CEST: C",
                           "Codigo NCM: N", "Descricao Mercadoria: D", "Quantidade Estoque: 1,001", "Unidade: KG"}));
}

TEST(Espelhos, MesmoValorMesmoDigestESeparadorDecimalMuda) {
    PastaExe pasta;
    const std::string a = f.GeraEspelhoDetalheRedZ("BE01", "", "M", "1", "0010", "T1700", 99.9);
    EXPECT_EQ(a, f.GeraEspelhoDetalheRedZ("BE01", "", "M", "1", "0010", "T1700", 99.9));
    EXPECT_EQ(a.size(), 32u);
    plat::FormatSettings ponto = plat::DefaultFormatSettings();
    ponto.decimalSeparator = '.';
    ponto.thousandSeparator = ',';
    plat::ScopedFormatSettings escopo(ponto);
    EXPECT_NE(a, f.GeraEspelhoDetalheRedZ("BE01", "", "M", "1", "0010", "T1700", 99.9));
}

TEST(Espelhos, PastaFiscalCriadaEDigestDeArquivo) {
    PastaExe pasta;
    EXPECT_FALSE(plat::DirectoryExists(pasta.Caminho("Arquivos Fiscais")));
    f.GeraEspelhoECF("BE01", "A", "ECF-IF", "BEMATECH", "MP-4200", plat::EncodeDate(2024, 1, 2), "10:00:00");
    EXPECT_TRUE(plat::DirectoryExists(pasta.Caminho("Arquivos Fiscais")));
    EXPECT_EQ(f.PastaArquivosFiscais(), pasta.Caminho("Arquivos Fiscais/"));
    EXPECT_TRUE(plat::ListDirectory(pasta.Caminho("Arquivos Fiscais")).empty());

    const std::vector<std::string> linhas = {"primeira", "segunda ção"};
    plat::WriteFileBytes(pasta.Caminho("x.txt"), "primeira\r\nsegunda ção\r\n");
    EXPECT_EQ(f.MD5Arquivo(pasta.Caminho("x.txt")), MD5Esperado(linhas));
    EXPECT_EQ(TFuncoesMirvano::MD5Linhas(linhas), MD5Esperado(linhas));
    EXPECT_EQ(TFuncoesMirvano::MD5Linhas({}), "D41D8CD98F00B204E9800998ECF8427E");
}
