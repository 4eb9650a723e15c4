/*
 * Writes ini files into the folder PastaExe provides, builds a TParamsEcf and compares its fields.
 * The constructor does the reading, so the files must be written first. The tests cover which file
 * wins when several exist, what a missing or malformed value becomes, and which values are stored
 * in the three-digit code.
 */
#include <gtest/gtest.h>

#include "platform/base/exception.h"
#include "pos-model/codigos.h"
#include "pos-model/paramsecf.h"
#include "pastaexe.h"

namespace {
// The count equals the text length, so no padding blanks are encoded.
std::string Cod(const std::string& s) { return CodificaTresDigitos(s, static_cast<int>(s.size())); }
}

// An empty folder is valid and yields these defaults.
TEST(ParamsEcf, SemArquivosAssumeOsPadroes) {
    PastaExe pasta;
    TParamsEcf p;
    EXPECT_FALSE(p.Checkout);
    EXPECT_EQ(p.DecimaisValor, 3);
    EXPECT_EQ(p.DecimaisQuant, 3);
    EXPECT_EQ(p.TruncaArred, "A");
    EXPECT_EQ(p.TipoBase, "FIREBIRD");
    EXPECT_EQ(p.Pdv, "00");
    EXPECT_FALSE(p.UsaNFCe);
    EXPECT_FALSE(p.UsaSatCfe);
    EXPECT_FALSE(p.UsaMFe);
    EXPECT_FALSE(p.UsaNFSe);
    EXPECT_FALSE(p.Log);
    EXPECT_EQ(p.TipoQuant, "F");
    EXPECT_EQ(p.TipoDesc, "$");
    EXPECT_EQ(p.ImprimeMsgDesconto, "N");
    EXPECT_EQ(p.AbrirGaveta, "N");
    EXPECT_EQ(p.PrincipalServ, "N");
    EXPECT_EQ(p.TamanhoPaginaTEF, 75);
    EXPECT_EQ(p.TamanhoPaginaCupom, 75);
    EXPECT_EQ(p.NumeroVias, 1);
    EXPECT_EQ(p.TipoPagCappta, 2);
    EXPECT_EQ(p.ValidaQtdCartoes, 0);
    EXPECT_EQ(p.TempoSincVRun, 300000);
    EXPECT_EQ(p.EmpresaUrl, "DEFAULT");
    EXPECT_FALSE(p.UsaProxy);
    EXPECT_EQ(p.TempoAtualizaStatus, 7);
    EXPECT_EQ(p.IntervaloSincJava, 3);
    EXPECT_TRUE(p.ImportaSomentePedidoFaturado);
    EXPECT_EQ(p.Aliquotas.Count(), 0);
    EXPECT_EQ(p.MargemEsquerda, "");
    // The default "0" is itself taken as code text: shorter than one group, it decodes to nothing.
    EXPECT_EQ(p.LerSerialGT(), "");
}

// Both files exist, and values from MirvanoECF.Ini must not show through: its 4 decimals and PDV 7
// give way to 2 and a blank.
TEST(ParamsEcf, CheckoutIgnoraMirvanoECF) {
    PastaExe pasta;
    pasta.Grava("MirvanoCheckout.ini",
                "[CONEXAO]\nCAMINHO=/dados/pdv.fdb\nUSUARIO=SYSDBA\nSENHA=" + Cod("segredo") +
                    "\n[NFC-E]\nCODEMPRESA=001\n[IMPORTACAO]\nENDERECOWSDAVPDVWEB=http://web/ws?wsdl\n");
    pasta.Grava("MirvanoECF.Ini", "[LOCALCONFIG]\nNDECIMAISVALOR=4\nPDV=7\nTIPOQUANT=X\n[TEF]\nVALIDAQTDCARTOES=9\n");
    TParamsEcf p;
    EXPECT_TRUE(p.Checkout);
    EXPECT_EQ(p.CaminhoBanco, "/dados/pdv.fdb");
    EXPECT_EQ(p.UsuarioBanco, "SYSDBA");
    // The file holds the password encoded; the field holds it decoded.
    EXPECT_EQ(p.SenhaBanco, "segredo");
    EXPECT_EQ(p.CodEmpresa, "001");
    EXPECT_EQ(p.BuscarDavWSJava, "http://web/ws?wsdl");
    EXPECT_EQ(p.DecimaisValor, 2);
    EXPECT_EQ(p.DecimaisQuant, 2);
    EXPECT_EQ(p.TruncaArred, "A");
    EXPECT_EQ(p.TipoBase, "FIREBIRD");
    // The checkout file has no USANFCE key; its presence alone turns NFC-e on.
    EXPECT_TRUE(p.UsaNFCe);
    // What the checkout file does not carry keeps its initial value.
    EXPECT_EQ(p.Pdv, "");
    EXPECT_EQ(p.TipoQuant, "");
    EXPECT_EQ(p.ImprimeMsgDesconto, "N");
    EXPECT_EQ(p.ValidaQtdCartoes, 2);
    // The default of 75 belongs to reading MirvanoECF.Ini, so here the field stays at zero.
    EXPECT_EQ(p.TamanhoPaginaTEF, 0);
}

TEST(ParamsEcf, LeMirvanoECFComValoresCodificados) {
    PastaExe pasta;
    pasta.Grava("MirvanoECF.Ini",
                "[LOCALCONFIG]\nCODEMPRESA=002\nPDV=3\nLOG=SIM\nTERMINALSERVICE=sim\nNDECIMAISVALOR=2\n"
                "NDECIMAISQUANT=x\nTRUNCARRED=T\n"
                "[CONEXAO]\nDATABASE=firebird\nPASSWORD=" + Cod("masterkey") + "\n"
                "[IMPRESSORA]\nMARGEMESQUERDA=0\nMARGEMDIREITA=abc\nMARGEMSUPERIOR=1,5\nMARCA=BEMATECH\n"
                "[TEF]\nTIPOPAGCAPPTA=0\nUSAAPICAPPTA=3\nTEF=2\n"
                "[TOTALIZADORES]\nSANGRIA=01SANGRIA\n"
                "[PROJETO_TIM]\nPROXY=proxy:8080\n"
                "[DADOSAPLICATIVO]\nMD5PAF=" + Cod("ABCDEF0123") + "\nNOMECOMERCIAL=" + std::string(45, 'N') + "\n"
                "[NFC-E]\nUSANFCE=2\n"
                "[SAT-CF-E]\nUSASATCFE=1\nIMPRESSORA=EPSON\n"
                "[ALIQUOTAECF]\nALIQ01=T1700-17,00-T-ABCD\nALIQ02=S0500-5,5-S-X\nALIQ04=T1200-12,00-T-ABC\n"
                "[GERENCIAL]\nCodGerencialIdentPAF=02\nDescGerencialIdentPAF=IDENT PAF\n");
    TParamsEcf p;
    EXPECT_EQ(p.CodEmpresa, "002");
    // A single digit is padded to two.
    EXPECT_EQ(p.Pdv, "03");
    EXPECT_TRUE(p.Log);
    EXPECT_FALSE(p.TerminalService);  // only the exact upper-case text counts
    EXPECT_EQ(p.DecimaisValor, 2);
    EXPECT_EQ(p.DecimaisQuant, 3);    // not a number: the default
    EXPECT_EQ(p.TruncaArred, "T");
    EXPECT_EQ(p.TipoBase, "firebird");
    EXPECT_EQ(p.SenhaBanco, "masterkey");
    // A margin of "0" and one that is not a number both become blank, while "1,5" is kept as text
    // with its comma.
    EXPECT_EQ(p.MargemEsquerda, "");
    EXPECT_EQ(p.MargemDireita, "");
    EXPECT_EQ(p.MargemSuperior, "1,5");
    EXPECT_EQ(p.Marca, "BEMATECH");
    // A zero is raised to 1, whereas a missing key gives 2.
    EXPECT_EQ(p.TipoPagCappta, 1);
    EXPECT_TRUE(p.UsaApiCappta);
    EXPECT_EQ(p.Tef, 2);
    // Just the two leading digits of "01SANGRIA" are kept.
    EXPECT_EQ(p.TotalizadorSangria, "01");
    // No separate switch exists in the file; a filled PROXY entry turns it on.
    EXPECT_TRUE(p.UsaProxy);
    EXPECT_EQ(p.MD5PAF, "ABCDEF0123");
    // 45 characters are cut to 40.
    EXPECT_EQ(p.NomeComercial, std::string(40, 'N'));
    // The value 2 selects the Bematech variant and leaves plain NFC-e off.
    EXPECT_FALSE(p.UsaNFCe);
    EXPECT_TRUE(p.UsaBematechVariante);
    EXPECT_TRUE(p.UsaSatCfe);
    EXPECT_EQ(p.ImpressoraSat, "EPSON");
    ASSERT_EQ(p.Aliquotas.Count(), 2);  // ALIQ03 missing ends the list
    const TAliquota* a = p.Aliquotas.GetItem(0);
    EXPECT_EQ(a->Codigo, "T1700");
    // Rates use a decimal comma: "17,00" is read as 17.0.
    EXPECT_DOUBLE_EQ(a->Valor, 17.0);
    EXPECT_EQ(a->Tipo, "T");
    // The last field is cut to three characters, so "ABCD" loses its D.
    EXPECT_EQ(a->Complemento, "ABC");
    // Indice counts from 1, unlike GetItem.
    EXPECT_EQ(a->Indice, 1);
    EXPECT_DOUBLE_EQ(p.Aliquotas.GetItem(1)->Valor, 5.5);
    EXPECT_EQ(p.Aliquotas.GetItem(1)->Complemento, "X");
    EXPECT_EQ(p.CodGerencialIdentPAF, "02");
    EXPECT_EQ(p.DescGerencialIdentPAF, "IDENT PAF");
}

// When the printer file exists, the main file's printer section is ignored as a whole: ST-100 does
// not fill the missing model. Values are decoded and then trimmed of outer blanks.
TEST(ParamsEcf, ArquivoDaImpressoraTemPrecedenciaEDecodifica) {
    PastaExe pasta;
    pasta.Grava("MirvanoECF.Ini", "[IMPRESSORA]\nMARCA=SWEDA\nMODELO=ST-100\n");
    pasta.Grava("MirvanoECFImp.Ini", "[IMPRESSORA]\nMARCA=" + Cod("DEMONSTRAÇÃO ") + "\nMAQUINA=" + Cod(" 001") + "\n");
    TParamsEcf p;
    EXPECT_EQ(p.Marca, "DEMONSTRAÇÃO");
    EXPECT_EQ(p.Modelo, "");
    EXPECT_EQ(p.Maquina, "001");
}

TEST(ParamsEcf, NFCeLeCertificadoEMargensProprias) {
    PastaExe pasta;
    pasta.Grava("MirvanoECF.Ini",
                "[IMPRESSORA]\nMARGEMESQUERDA=3\n[NFC-E]\nUSANFCE=1\nSERIE=1\nIMPRESSAOREDUZIDA=S\n"
                "MARGEMESQUERDA=2,5\nTAMANHOPAGINACUPOM=80\n"
                "[CERTIF_NFC-E]\nCERTIFICADO=ABC\n\nDEF\n[OUTRA]\nX=1\n");
    TParamsEcf p;
    EXPECT_TRUE(p.UsaNFCe);
    EXPECT_EQ(p.SerieNFCe, "1");
    EXPECT_TRUE(p.ImpressaoReduzida());
    EXPECT_FALSE(p.ImpressaoCentralizada());
    // With NFC-e on, its own margin replaces the printer section's 3.
    EXPECT_EQ(p.MargemEsquerda, "2,5");
    EXPECT_EQ(p.TamanhoPaginaCupom, 80);
    // The certificate runs over several lines: they are joined, the blank one is dropped, and the
    // next section header ends it.
    EXPECT_EQ(p.CertificadoNFCe, "ABCDEF");
}

TEST(ParamsEcf, AliquotaQueNaoENumeroLevantaErro) {
    PastaExe pasta;
    pasta.Grava("MirvanoECF.Ini", "[ALIQUOTAECF]\nALIQ01=T1700-dezessete-T-ABC\n");
    // A bad rate makes the constructor throw, unlike a bad decimal count, which falls back to its
    // default.
    EXPECT_THROW(TParamsEcf p, plat::EConvertError);
}

TEST(ParamsEcf, SerialDoGTSerialDecodificadoEAparado) {
    PastaExe pasta;
    pasta.Grava("GTSerial.Ini", "[GTSERIAL]\nSERIAL=" + Cod(" BE0123456789 ") + "\n");
    TParamsEcf p;
    // The blanks around the serial are part of the encoded text, so trimming has to follow
    // decoding.
    EXPECT_EQ(p.LerSerialGT(), "BE0123456789");
}

TEST(ParamsEcf, OperacoesSimples) {
    PastaExe pasta;
    TParamsEcf p;
    p.SetClienteAv("");
    // A blank client becomes eight zeros, but "123" is stored without padding.
    EXPECT_EQ(p.ClienteAv, "00000000");
    p.SetClienteAv("123");
    EXPECT_EQ(p.ClienteAv, "123");
    EXPECT_FALSE(p.ImportaAlgumDocumento());
    // One import option set to "S" is enough.
    p.ImportaComanda = "S";
    EXPECT_TRUE(p.ImportaAlgumDocumento());
    p.NomeOperadora = "operação";
    // Upper-casing has to handle the accented letters as well.
    EXPECT_EQ(p.GetNomeOperadora(), "OPERAÇÃO");
}
