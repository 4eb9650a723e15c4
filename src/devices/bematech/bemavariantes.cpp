// TBemaMP25, TBemaTH2000 and TBemaTH6000: the Bematech models that read through the MFD
// functions, sell through the complete sale and print cheques.
#include "devices/bematech/bemavariantes.h"
#include "devices/bematech/bematech_util.h"

#include <cmath>
#include <cstring>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "general/funcoesmirvano.h"

using bematech::Ajusta;
using bematech::Arg;
using bematech::Data;
using bematech::F;
using bematech::LeLinhas;

namespace {

// Cut and blank-padded to exactly n.
std::string AE(const std::string& s, std::size_t n) {
    std::string r = s.substr(0, std::min(n, s.size()));
    r.resize(n, ' ');
    return r;
}

// Blank-padded to at least n, never cut.
std::string AEMin(std::string s, std::size_t n) {
    if (s.size() < n) s.resize(n, ' ');
    return s;
}

// x formatted with "####0." and d zeros.
std::string Fmt(double v, int d) {
    // With d = 3 the pattern becomes "####0.000"; with d = 0 the point is dropped as well, so that
    // no bare decimal separator is left at the end.
    return plat::FormatFloat(d > 0 ? "####0." + std::string(static_cast<std::size_t>(d), '0') : "####0", v);
}

} // namespace

// ---- TBemaMP25 ---------------------------------------------------------------------------------------

std::string TBemaMP25::getNumeroSerie() {
    // The number is read from the printer once and then kept in the field. A blank field counts as
    // not yet read.
    if (!plat::Trim(numeroSerie).empty()) return numeroSerie;
    // The library writes straight into this string, so it must have its full 20 characters before
    // data() is handed over. On failure the field is emptied, otherwise the blanks or a partial
    // answer would stay behind.
    numeroSerie.assign(20, ' ');
    if (!analisaRetorno(chama(funcoes.NumeroSerieMFD, numeroSerie.data()))) {
        numeroSerie.clear();
        return "";
    }
    Ajusta(numeroSerie);
    leArquivoRetorno(numeroSerie);
    return numeroSerie;
}

std::string TBemaMP25::getVersaoFirmware() {
    if (!versaoFirmware.empty()) return versaoFirmware;
    versaoFirmware.assign(6, ' ');
    if (!analisaRetorno(chama(funcoes.VersaoFirmwareMFD, versaoFirmware.data()))) {
        // Cleared, so that a later call asks the printer again.
        versaoFirmware.clear();
        return "";
    }
    Ajusta(versaoFirmware);
    leArquivoRetorno(versaoFirmware);
    return versaoFirmware;
}

bool TBemaMP25::autenticacao(const std::string&) {
    // The line count is read from the INI file on every call, so a changed setting works without a
    // restart. A missing key gives an empty text.
    const plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
    Arg linhas(plat::Copy(ini.ReadString("TOTALIZADORES", "AUTENTICACAO", ""), 1, 2)), texto("Teste");
    return analisaRetorno(chama(funcoes.AutenticacaoMFD, static_cast<char*>(linhas), static_cast<char*>(texto))) &&
           verificaStatus();
}

bool TBemaMP25::geraSintegra(int mes, int ano) {
    const std::string arquivo = plat::BesideExe("SINTEGRA.TXT");
    // An existing file is deleted first, so that an older report is not taken for the result of
    // this call.
    if (plat::FileExists(arquivo)) plat::DeleteFile(arquivo);
    TEmpresa* e = EmpresaPdv();
    // Cuts without padding, unlike AE, so short company data keeps its own length.
    auto corta = [](const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); };
    // The month goes as two digits, so March is "03", and the postal code is reduced to its
    // digits. Without a company record its fields go out empty instead of stopping the report.
    Arg a(arquivo), m(F().IntToStrZero(mes, 2)), y(std::to_string(ano)), razao(corta(e ? e->NomeEmpresa : "", 35)),
        endereco(corta(e ? e->Endereco : "", 34)), numero("0"), complemento(" "), bairro(corta(e ? e->Bairro : "", 15)),
        cidade(corta(e ? e->Cidade : "", 30)), cep(F().SoNumeros(e ? e->Cep : "")), telefone("0000000000"),
        fax("0000000000"), contato(" ");
    return analisaRetorno(chama(funcoes.RelatorioSintegraMFD, 63, static_cast<char*>(a), static_cast<char*>(m),
                                static_cast<char*>(y), static_cast<char*>(razao), static_cast<char*>(endereco),
                                static_cast<char*>(numero), static_cast<char*>(complemento),
                                static_cast<char*>(bairro), static_cast<char*>(cidade), static_cast<char*>(cep),
                                static_cast<char*>(telefone), static_cast<char*>(fax), static_cast<char*>(contato)));
}

std::unique_ptr<TListaTextos> TBemaMP25::leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) {
    Arg i(Data(inicial, "dd/mm/yy")), f(Data(final_, "dd/mm/yy")), s("s");
    // Null means that the printer call failed, while a returned list belongs to the caller and may
    // be empty. The return file is read only after success, so text left there by an earlier
    // reading is not passed off as this one.
    if (!analisaRetorno(chama(funcoes.LeituraMemoriaFiscalSerialDataMFD, static_cast<char*>(i), static_cast<char*>(f),
                              static_cast<char*>(s))))
        return nullptr;
    return std::make_unique<TListaTextos>(LeLinhas(plat::MapWindowsPath("C:\\Retorno.txt")));
}

// Takes the same dates as the file variant but hands back no text; a failure goes no further than
// analisaRetorno.
void TBemaMP25::leituraMFSimplificadaData(TDateTime inicial, TDateTime final_) {
    Arg i(Data(inicial, "dd/mm/yy")), f(Data(final_, "dd/mm/yy")), s("s");
    analisaRetorno(chama(funcoes.LeituraMemoriaFiscalDataMFD, static_cast<char*>(i), static_cast<char*>(f),
                         static_cast<char*>(s)));
}

std::unique_ptr<TListaTextos> TBemaMP25::leituraMFSimplificadaReducaoArquivo(const std::string& inicial,
                                                                             const std::string& final_) {
    Arg i(inicial), f(final_), s("s");
    // The reduction numbers are passed on exactly as received, so the caller must supply them in
    // the form the library accepts.
    if (!analisaRetorno(chama(funcoes.LeituraMemoriaFiscalSerialReducaoMFD, static_cast<char*>(i),
                              static_cast<char*>(f), static_cast<char*>(s))))
        return nullptr;
    return std::make_unique<TListaTextos>(LeLinhas(plat::MapWindowsPath("C:\\Retorno.txt")));
}

void TBemaMP25::leituraMFSimplificadaReducao(const std::string& inicial, const std::string& final_) {
    Arg i(inicial), f(final_), s("s");
    analisaRetorno(chama(funcoes.LeituraMemoriaFiscalReducaoMFD, static_cast<char*>(i), static_cast<char*>(f),
                         static_cast<char*>(s)));
}

// Works in two steps: the memory is first downloaded to Download.MFD beside the program, then
// FormatoDadosMFD converts that file into destino. The second step runs only if the first
// succeeded, and both must get the same type and range. The intermediate file is left in place.
bool TBemaMP25::downloadMFD(const std::string& destino, const std::string& tipo, const std::string& inicial,
                            const std::string& final_) {
    const std::string intermediario = plat::BesideExe("Download.MFD");
    Arg a(intermediario), t(tipo), i(inicial), f(final_), u("1");
    if (!analisaRetorno(chama(funcoes.DownloadMFD, static_cast<char*>(a), static_cast<char*>(t), static_cast<char*>(i),
                              static_cast<char*>(f), static_cast<char*>(u))))
        return false;
    // Fresh arguments are built for the second call because the library received writable pointers
    // in the first one; this way the conversion does not depend on what it left in them.
    Arg o(intermediario), d(destino), formato("0"), t2(tipo), i2(inicial), f2(final_), u2("1");
    return analisaRetorno(chama(funcoes.FormatoDadosMFD, static_cast<char*>(o), static_cast<char*>(d),
                                static_cast<char*>(formato), static_cast<char*>(t2), static_cast<char*>(i2),
                                static_cast<char*>(f2), static_cast<char*>(u2)));
}

// Type "1" selects a range of dates, written without separators: 5 March 2024 becomes "050324".
bool TBemaMP25::downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) {
    return downloadMFD(arquivo, "1", Data(inicial, "ddmmyy"), Data(final_, "ddmmyy"));
}

// Type "2" selects a range of coupon numbers. Only the first six characters are used, and shorter
// numbers are not filled up.
bool TBemaMP25::downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) {
    return downloadMFD(arquivo, "2", plat::Copy(inicial, 1, 6), plat::Copy(final_, 1, 6));
}

// Shared by the three counters below. tamanho must cover everything the library function f writes,
// because it writes directly into the string. A failed call also returns 0, so the caller cannot
// tell it from a count of zero.
int TBemaMP25::contadorMFD(int (*f)(Txt), std::size_t tamanho) {
    std::string t(tamanho, ' ');
    if (!analisaRetorno(chama(f, t.data()))) return 0;
    Ajusta(t);
    leArquivoRetorno(t);
    // A buffer the library left without a number counts nothing.
    return plat::StrToIntDef(plat::Trim(t), 0);
}

int TBemaMP25::getContadorRelatoriosGerenciais() { return contadorMFD(funcoes.ContadorRelatoriosGerenciaisMFD, 6); }
int TBemaMP25::getContadorComprovantesCredito() { return contadorMFD(funcoes.ContadorComprovantesCreditoMFD, 4); }
int TBemaMP25::getContadorCupomFiscal() { return contadorMFD(funcoes.ContadorCupomFiscalMFD, 6); }

// Returns twelve digits that the two methods below slice as day, month, year, hour, minute and
// second, two each. The printer is asked every time, so date and time fetched separately can
// belong to different documents if one is issued in between.
std::string TBemaMP25::dataHoraUltimoDocumento() {
    std::string t(12, ' ');
    if (!analisaRetorno(chama(funcoes.DataHoraUltimoDocumentoMFD, t.data()))) return "";
    Ajusta(t);
    leArquivoRetorno(t);
    return t;
}

TDateTime TBemaMP25::getDataUltimoDocumento() {
    const std::string t = dataHoraUltimoDocumento();
    TDateTime d;
    // "050324143000" is read as "05/03/24". A failed reading and digits that form no date both
    // give the default TDateTime.
    if (t.empty() || !plat::TryStrToDate(plat::Copy(t, 1, 2) + "/" + plat::Copy(t, 3, 2) + "/" + plat::Copy(t, 5, 2), d))
        return TDateTime();
    return d;
}

std::string TBemaMP25::getHoraUltimoDocumento() {
    const std::string t = dataHoraUltimoDocumento();
    if (t.empty()) return "";
    // For "050324143000" this gives "14:30:00". The digits are only rearranged, not checked as a
    // valid time.
    return plat::Copy(t, 7, 2) + ":" + plat::Copy(t, 9, 2) + ":" + plat::Copy(t, 11, 2);
}

// ---- TBemaTH2000 ---------------------------------------------------------------------------------------

std::string TBemaTH2000::aumentaDescricao(const classProduto::TProduto& item) {
    std::string texto = item.GetDescricao();
    const std::string serial = item.Seriais ? item.Seriais->getTexto() : "";
    const std::string lote = item.Lotes ? item.Lotes->getTexto() : "";
    // Only one addition is used, with the grid before the serial and the serial before the lot.
    // The description is fixed at 37 characters so that the addition starts in the same column:
    // "CAMISA" with a grid text of 6 characters gives 37 + 1 + 6 = 44.
    if (!item.GetDescricaoGrade().empty())
        texto = AEMin(AE(texto, 37) + " " + item.GetDescricaoGrade(), 29);
    else if (!serial.empty())
        texto = AEMin(AE(texto, 37) + " " + serial, 29);
    else if (!lote.empty())
        texto = AEMin(AE(texto, 37) + " " + lote + " " + item.Lotes->getTextoFabricacao() + " " +
                          item.Lotes->getTextoValidade(),
                      29);
    const std::string dePor = item.GetMensagemDesconto();
    // The discount message is added after whatever is there. A text shorter than 37 is padded
    // first, a longer one is kept whole.
    if (!dePor.empty()) texto = AEMin(AEMin(texto, 37) + " " + dePor, 29);
    return AEMin(prefixoDescricaoItem(item) + texto, 29);
}

std::string TBemaTH2000::getAliquotaItem(const classProduto::TProduto& item) const {
    // A numeric rate code gets a "T" in front, so "07" becomes "T07". Codes that are not a
    // positive number, such as "FF", go unchanged.
    const std::string a = plat::Copy(item.GetCodAliquota(), 1, 2);
    return plat::StrToIntDef(a, 0) > 0 ? "T" + a : a;
}

std::string TBemaTH2000::getCfopItem(const classProduto::TProduto& item) const {
    // NOP can hold two codes around a slash. With "5102/5405" an item whose SubsTrib is "S" takes
    // "5405" and other items "5102". Without a slash the first kind takes the whole text and the
    // others get an empty one, which montaCamposItemCompleto refuses.
    const std::string nop = Encerramento && Encerramento->TipoOperacao ? Encerramento->TipoOperacao->NOP : "";
    const std::size_t barra = nop.find('/');
    if (item.SubsTrib == "S") return barra == std::string::npos ? nop : nop.substr(barra + 1);
    return barra == std::string::npos ? "" : nop.substr(0, barra);
}

std::string TBemaTH2000::getLoteSerieItem(const classProduto::TProduto& item) const {
    // The lot comes before the serial here, the reverse of the order in aumentaDescricao.
    const std::string lote = item.Lotes ? item.Lotes->getTexto() : "";
    if (!lote.empty()) return lote;
    return item.Seriais ? item.Seriais->getTexto() : "";
}

// Fills c in the argument order of VendeItemCompleto, so each index is a parameter position and
// must not be shifted. The refusals come before c is touched; they show a message and return
// false.
bool TBemaTH2000::montaCamposItemCompleto(const classProduto::TProduto& item, std::vector<std::string>& c) {
    const std::string cfop = getCfopItem(item);
    if (cfop.empty()) {
        ExibeMensagem("Codigo do CFOP vazio!", tmAlerta, btOk);
        return false;
    }
    const std::string situacao = item.CodTribut00;
    // The first character of the situation goes to c[19] and the next two to c[18]: "060" splits
    // into "0" and "60", while "110" gives "10" and is refused below.
    const std::string cst = plat::Copy(situacao, 2, 2);
    if (cst == "10" || cst == "30" || cst == "70") {
        ExibeMensagem("Venda não permitida para CST " + situacao, tmAlerta, btOk);
        return false;
    }
    // Skips the first character, so "0102" gives "102"; when nothing remains, "500" is sent.
    std::string csosn = plat::Copy(item.CstCsosn, 2, 3);
    if (csosn.empty()) csosn = "500";
    const TParamsEcf* p = ParamsEcf();
    const int dq = p ? p->DecimaisQuant : 3;
    const int dv = p ? p->DecimaisValor : 2;
    TEmpresa* e = EmpresaPdv();
    // All 64 entries must exist, because vendeItem takes a pointer to each one; those not set
    // below go out as empty strings.
    c.assign(64, "");
    c[0] = item.GetCodigoImpressao();
    c[1] = item.Referencia;
    c[2] = AE(item.GetDescricao(), 29);
    c[3] = "01";
    c[4] = getAliquotaItem(item);
    c[5] = plat::Copy(item.GetUnidadeSaida(), 1, 2);
    c[6] = plat::Copy(item.TipoQuant, 1, 1);
    // The number of decimals is sent beside the value formatted with it, so both must come from
    // dq. In the same way dv governs the price, the surcharge and the discount.
    c[7] = std::to_string(dq);
    c[8] = Fmt(item.GetQuantidade(), dq);
    c[9] = std::to_string(dv);
    c[10] = Fmt(item.GetPrecoUnit(), dv);
    c[11] = item.GetTipoDesconto();
    c[12] = Fmt(item.AcrescimoVlr, dv);
    c[13] = Fmt(item.DescontoVlr, dv);
    c[14] = p ? p->TruncaArred : "";
    c[15] = item.CodigoNcm;
    c[16] = cfop;
    c[17] = getLoteSerieItem(item);
    c[18] = cst;
    c[19] = plat::Copy(situacao, 1, 1);
    // The company's state registration, which the library takes along unread by the rest.
    c[24] = e ? e->InscEst : "";
    c[25] = csosn;
    c[26] = "000";
    c[27] = "000";
    return true;
}

bool TBemaTH2000::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* controle = ControlePDV();
    // Without a control object the first item of the collection is sold.
    classProduto::TProduto* item = ColProdutos().GetItem(controle ? controle->getIndiceItemAtual() : 0);
    const std::string longa = aumentaDescricao(*item);
    // aumentaDescricao returns at least 29 characters, so a description of 10 always meets the
    // first test. One of exactly 29 with nothing added meets neither and is not sent separately.
    // The result of the call is ignored, so the sale goes on without the longer text.
    if (item->GetDescricao().size() < longa.size() || longa.size() > 29) {
        Arg t(longa);
        chama(funcoes.AumentaDescricaoItem, static_cast<char*>(t));
    }
    const TParamsEcf* p = ParamsEcf();
    int r;
    // Missing parameters lead to the departmental sale; only UsaBematechVariante selects the
    // complete one.
    if (!(p && p->UsaBematechVariante)) {
        // This call takes whole numbers: quantity and price times 1000, surcharge and discount
        // times 100. So 1.5 units become 1500 and a discount of 0.50 becomes 50. Rounding keeps a
        // product such as 2989.9999 from being cut to 2989.
        std::string quantidade = plat::FloatToStr(static_cast<double>(std::llround(item->GetQuantidade() * 1000)));
        if (p && p->Modelo == "MP4200-THFI") quantidade = F().ZerosEsquerda(quantidade, p->DecimaisQuant);
        Arg codigo(item->GetCodigoImpressao()), desc(AE(item->GetDescricao(), 29)),
            aliquota(plat::Copy(item->GetCodAliquota(), 1, 2)),
            unitario(plat::FloatToStr(static_cast<double>(std::llround(item->GetPrecoUnit() * 1000)))), q(quantidade),
            acrescimo(plat::FloatToStr(static_cast<double>(std::llround(item->AcrescimoVlr * 100)))),
            desconto(plat::FloatToStr(static_cast<double>(std::llround(item->DescontoVlr * 100)))), departamento("01"),
            unidade(plat::Copy(item->GetUnidadeSaida(), 1, 2));
        r = chama(funcoes.VendeItemDepartamento, static_cast<char*>(codigo), static_cast<char*>(desc),
                  static_cast<char*>(aliquota), static_cast<char*>(unitario), static_cast<char*>(q),
                  static_cast<char*>(acrescimo), static_cast<char*>(desconto), static_cast<char*>(departamento),
                  static_cast<char*>(unidade));
    } else {
        std::vector<std::string> campos;
        if (!montaCamposItemCompleto(*item, campos)) return false;
        char* a[64];
        // The pointers refer to the strings inside campos, which must not be resized or changed
        // before the sale call returns.
        for (std::size_t i = 0; i < 64; ++i) a[i] = campos[i].data();
        // This function is called directly and not through chama, so its pointer is tested here; a
        // library without it gives 0, which analisaRetorno then judges like any other return code.
        if (!funcoes.VendeItemCompleto) {
            r = 0;
        } else {
            r = funcoes.VendeItemCompleto(
                a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15],
                a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28], a[29], a[30],
                a[31], a[32], a[33], a[34], a[35], a[36], a[37], a[38], a[39], a[40], a[41], a[42], a[43], a[44], a[45],
                a[46], a[47], a[48], a[49], a[50], a[51], a[52], a[53], a[54], a[55], a[56], a[57], a[58], a[59], a[60],
                a[61], a[62], a[63]);
        }
    }
    const bool ok = analisaRetorno(r);
    // The printer status is asked only after the return code was accepted, and both must be good
    // for the item to count as sold.
    return ok && verificaStatus();
}

// ---- TBemaTH6000 -----------------------------------------------------------------------------------------

bool TBemaTH6000::imprimeCheque(const std::string& banco, const std::string& favorecido, double valor,
                                const std::string& cidade, TDateTime data, const std::string& mensagem) {
    // Only the last three characters of the trimmed bank code are used, so "0341" becomes "341".
    // Payee, city and message are cut or padded to exactly 45, 27 and 120 characters.
    Arg b(F().ZerosEsquerda(plat::RightStr(plat::Trim(banco), 3), 3)), v(plat::FloatToStr(valor)),
        f(AE(favorecido, 45)), c(AE(cidade, 27)), d(plat::DateToStr(data)), m(AE(mensagem, 120)), verso("0"),
        linhas("0");
    return analisaRetorno(chama(funcoes.ImprimeChequeMFD, static_cast<char*>(b), static_cast<char*>(v),
                                static_cast<char*>(f), static_cast<char*>(c), static_cast<char*>(d),
                                static_cast<char*>(m), static_cast<char*>(verso), static_cast<char*>(linhas)));
}

// Links each class name to a function that builds a new object on every call and ignores the
// device arguments. It must run before a device is requested by one of these names.
void RegistraBematechVariantes() {
    RegistraClasseDispositivo("TBemaMP25", [](const TArgumentosDispositivo&) { return std::make_unique<TBemaMP25>(); });
    RegistraClasseDispositivo("TBemaTH2000",
                              [](const TArgumentosDispositivo&) { return std::make_unique<TBemaTH2000>(); });
    RegistraClasseDispositivo("TBemaTH6000",
                              [](const TArgumentosDispositivo&) { return std::make_unique<TBemaTH6000>(); });
}
