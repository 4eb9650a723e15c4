// TUrano and TUrano2EFC.
#include "devices/urano/urano.h"

#include <cmath>
#include <fstream>
#include <map>
#include <type_traits>

#include "dav/cheque.h"
#include "devices/bematech/comprovantes.h"
#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/sleep.h"
#include "platform/os/vendorlib.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"

namespace {

// Drives the Urano printers through a vendor library whose functions are bound by name when the
// device is loaded. Calls go through chama, and analisaRetorno turns the numeric answer into true
// or false and shows the operator the text of a known error. The library must be bound and its
// port opened by liga before other commands are used. A coupon runs from header to items, subtotal
// adjustment, payments, message and closing; receipts and vouchers reuse the same payment and
// closing functions. TUrano2EFC shares all this and adds cheque printing.
TFuncoesMirvano& F() {
    TFuncoesMirvano* f = FuncoesMirvano();
    return f ? *f : CriaFuncoesMirvano();
}

// Creates the settings on first use, as F does for the helper functions, so callers can use the
// reference without testing it.
const TParamsEcf& P() {
    const TParamsEcf* p = ParamsEcf();
    return p ? *p : CriaParamsEcf();
}

// Whole hundredths as text: 12.34 becomes "1234". Rounding instead of truncating matters because
// 0.29 * 100 is slightly below 29 in binary and would otherwise give 28.
std::string Cent(double v) { return std::to_string(std::llround(v * 100)); }

// Code and name of a cash totaliser of [TOTALIZADORES] ("SA-SANGRIA").
std::pair<std::string, std::string> Totalizador(const char* chave) {
    plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
    const std::string v = ini.ReadString("TOTALIZADORES", chave, "");
    // The first two characters are the code and the name starts at the fourth, which skips the
    // dash: "SA-SANGRIA" gives "SA" and "SANGRIA". A code of another length would shift both
    // parts.
    return {plat::Copy(v, 1, 2), plat::Copy(v, 4, static_cast<int>(v.size()))};
}

} // namespace

TUrano::TUrano() {
    // vendeItem recognises these same prefixes and turns them into the printer's own rate indexes,
    // so a change here has to be made there too.
    prefixosAliquota.SubstituicaoICMS = "FF";
    prefixosAliquota.NaoIncidenciaICMS = "NN";
    prefixosAliquota.IsencaoICMS = "II";
}

TUrano::~TUrano() {
    // Gives back the port that liga opened, if the function for it was bound.
    if (funcoes.FinalizaDLL) funcoes.FinalizaDLL();
}

TUrano2EFC::TUrano2EFC() {
    flagModelo1 = true;
    // The width to which imprimeComprovanteLiquidacao wraps its lines.
    colunas = 40;
}

std::string TUrano::portaUrano(const std::string& porta) {
    // Only the number of the setting counts: "COM2" and "2" both give "COM2", and "02" loses its
    // zero. A setting without digits gives "COM0".
    return "COM" + std::to_string(plat::StrToIntDef(F().SoNumeros(porta), 0));
}

void TUrano::liga(const char* biblioteca, const char* nome) {
    plat::VendorLibrary* lib = plat::VendorLibrary::Open(biblioteca);
    if (!lib)
        throw plat::Exception(std::string("Não foi possível carregar a biblioteca ") + nome +
                              "!\rO ECF pode não funcionar corretamente.");
    // The address is cast to the type of the member that receives it, so the signature declared in
    // TFuncoes must agree with the library's function. The compiler cannot check this, and a wrong
    // type shows only when the call is made.
    auto ligaF = [&](auto& f, const char* n) { f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(lib->Address(n)); };
    TFuncoes& b = funcoes;
    ligaF(b.InicializaDLL, "InicializaDLL");
    ligaF(b.FinalizaDLL, "FinalizaDLL");
    ligaF(b.Relatorio_XZ, "Relatorio_XZ");
    ligaF(b.VendaItem, "VendaItem");
    ligaF(b.CancelaItem, "CancelaItem");
    ligaF(b.DescontoItem, "DescontoItem");
    ligaF(b.FechaCupom, "FechaCupom");
    ligaF(b.CancelaCupom, "CancelaCupom");
    ligaF(b.LeituraMF, "LeituraMF");
    ligaF(b.Propaganda, "Propaganda");
    ligaF(b.ProgramaRelogio, "ProgramaRelogio");
    ligaF(b.AbreGaveta, "AbreGaveta");
    ligaF(b.LeRegistrador, "LeRegistrador");
    ligaF(b.ImprimeCabecalho, "ImprimeCabecalho");
    ligaF(b.Pagamento, "Pagamento");
    ligaF(b.CancelaVenda, "CancelaVenda");
    ligaF(b.AcrescimoSubtotal, "AcrescimoSubtotal");
    ligaF(b.DescontoSubtotal, "DescontoSubtotal");
    ligaF(b.EstadoImpressora, "EstadoImpressora");
    ligaF(b.EmiteVinculado, "EmiteVinculado");
    ligaF(b.LinhasLivres, "LinhasLivres");
    ligaF(b.FinalizaRelatorio, "FinalizaRelatorio");
    ligaF(b.Autentica, "Autentica");
    ligaF(b.EmiteNaoVinculado, "EmiteNaoVinculado");
    ligaF(b.VersaoDLL, "VersaoDLL");
    ligaF(b.NomeMoeda, "NomeMoeda");
    ligaF(b.LogSerial, "LogSerial");
    ligaF(b.ImprimeCheque, "ImprimeCheque");
    // Finishing before starting releases what an earlier load in the same process may have left
    // open, so that the port can be opened again.
    if (funcoes.FinalizaDLL) funcoes.FinalizaDLL();
    const std::string porta = portaUrano(P().Porta);
    // The operator may see two messages here: analisaRetorno shows the reason for a known code,
    // and the exception then stops the loading.
    if (!analisaRetorno(chama(funcoes.InicializaDLL, porta.c_str())))
        throw plat::Exception("Não foi possível abrir a porta de Comunicação.");
}

void TUrano::carregaBiblioteca() { liga("Dll1efc3.dll", "Dll1efc3"); }
void TUrano2EFC::carregaBiblioteca() { liga("Dll2efc3.dll", "Dll2efc3"); }

// ---- Answers ---------------------------------------------------------------------------------------

std::string TUrano::textoRetorno(int codigo) {
    static const std::map<int, const char*> textos = {
        {3, "Falha no acesso a porta serial."},
        {4, "Porta serial já está em uso."},
        {5, "Parâmetro inválido."},
        {6, "Comando inválido."},
        {7, "Impressora ocupada."},
        {8, "Impressora fora de linha, desligada ou desconectada."},
        {9, "Erro de paridade na comunicação."},
        {10, "Timeout na recepção da resposta da impressora."},
        {11, "Resposta da impressora inválida."},
        {12, "Comando fora de seqüência."},
        {13, "Cupom fiscal não está aberto."},
        {14, "Cupom fiscal já está aberto."},
        {15, "Item inexistente."},
        {16, "Alíquota não programada."},
        {17, "Valor do item inválido."},
        {18, "Quantidade inválida."},
        {19, "Desconto maior que o valor do item."},
        {20, "Forma de pagamento não programada."},
        {21, "Pagamento não cobre o total do cupom."},
        {22, "Cupom sem itens vendidos."},
        {23, "Impressora sem papel."},
        {24, "Pouco papel na impressora."},
        {25, "Tampa da impressora aberta."},
        {26, "Memória fiscal esgotada."},
        {27, "Memória fiscal desconectada."},
        {28, "Relógio da impressora com data inválida."},
        {29, "Data anterior à da última redução Z."},
        {50, "Redução Z Pendente."},
        {51, "Redução Z do dia já emitida."},
        {52, "Totalizador não fiscal não programado."},
        {53, "Comprovante vinculado não permitido."},
        {54, "Relatório gerencial não permitido."},
        {55, "Horário de verão já está no estado pedido."},
    };
    // Codes that are recognised but have no text of their own get a general message with the
    // number, so 34 ends in "(34)". The specific texts are looked up first, so a code found in
    // both places gets its specific one. A code in neither gives empty text.
    static const int kCodigos[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  12,  13,  14,  15,  16,  17,  18,  19,
                                   20, 21, 22, 23, 24, 25, 26, 27, 28,  29,  34,  35,  36,  37,  38,  39,  40,
                                   41, 42, 43, 44, 45, 47, 49, 50, 51,  52,  53,  54,  55,  56,  57,  59,  61,
                                   63, 65, 66, 67, 69, 70, 71, 72, 73,  74,  75,  76,  77,  78,  80,  81,  82,
                                   83, 84, 85, 86, 87, 88, 89, 90, 91,  92,  93,  94,  95,  96,  97,  98,  99,
                                   100, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 117, 121, 124, 125, 126, 127};
    if (auto t = textos.find(codigo); t != textos.end()) return t->second;
    for (int c : kCodigos)
        if (c == codigo) return "Erro de execução do comando na impressora (" + std::to_string(codigo) + ").";
    return "";
}

bool TUrano::analisaRetorno(int codigo) {
    // Four codes count as success, not just 0. Any other is a failure, and one without text, such
    // as 2, fails without a message.
    if (codigo == 0 || codigo == 33 || codigo == 48 || codigo == 118) return true;
    const std::string texto = textoRetorno(codigo);
    if (!texto.empty()) mostraMensagem(texto, tmErro, btOk);
    return false;
}

// Zero is sent as empty text and not as "0". The closing and cancelling commands take this as
// their argument.
std::string TUrano::valor() const { return valorUrano == 0 ? std::string() : std::to_string(valorUrano); }

bool TUrano::verificaEstado() { return analisaRetorno(chama(funcoes.EstadoImpressora)); }
bool TUrano::cancelaVenda() { return analisaRetorno(chama(funcoes.CancelaVenda, valor().c_str())); }

bool TUrano::leRegistrador(const std::string& numero, std::string& v) {
    // The library writes its answer straight into this buffer, so it has to be writable and ready
    // at full size: 31 blanks and a terminator. Reading it back stops at the first terminator, and
    // the blanks around the answer are trimmed.
    std::string buffer(31, ' ');
    buffer.push_back('\0');
    const bool ok = analisaRetorno(chama(funcoes.LeRegistrador, numero.c_str(), buffer.data()));
    // A failed reading empties v, so callers can tell it from a real answer by testing for empty
    // text.
    v = ok ? plat::Trim(buffer.c_str()) : std::string();
    return ok;
}

// ---- Identification ----------------------------------------------------------------------------------

std::string TUrano::getNumeroIntervencoes() {
    // Read once and then kept. A failed reading leaves it empty, so the next call asks the printer
    // again.
    if (numeroCRO.empty()) {
        std::string v;
        if (leRegistrador("23", v)) numeroCRO = plat::Copy(v, 1, 4);
    }
    return numeroCRO;
}

std::string TUrano::getNumeroCupom() {
    // The number is cached, so whatever starts or cancels a coupon has to clear it, as abreCupom
    // and cancelaCupom do; otherwise the previous number would be returned.
    if (numeroCupom.empty()) leRegistrador("18", numeroCupom);
    return numeroCupom;
}

std::string TUrano::getNumeroCaixa() {
    std::string v;
    leRegistrador("26", v);
    return v;
}

std::string TUrano::getNumeroSerie() {
    std::string v;
    // Not cached, unlike the coupon number, so verificaImpressora compares the printer connected
    // at that moment.
    leRegistrador("25", v);
    return v;
}

std::string TUrano::getDataMovimento() {
    // The date comes from the computer's clock, not from a printer register.
    dataMovimento = plat::FormatDateTime("dd/mm/yy", plat::Date());
    return dataMovimento;
}

bool TUrano::verificaDataHora() {
    std::string data, hora;
    if (!leRegistrador("27", data) || !leRegistrador("28", hora)) return false;
    TDateTime t;
    // Only the first five characters of the time are used, so "14:35:20" is read as 14:35. The
    // conversion depends on the regional settings, which is why the message mentions them.
    if (!plat::TryStrToDateTime(data + " " + plat::Copy(hora, 1, 5), t)) {
        mostraMensagem("O sistema não conseguiu pegar a data e a hora da Impressora!\rVerifique se as configurações "
                       "regionais do Windows estão corretas ou contate o suporte técnico.",
                       tmErro, btOk);
        return false;
    }
    const TDateTime agora = plat::Now();
    // The limit is a fraction of a day: 0.0104166... * 24 * 60 is 15 minutes, in either direction.
    // With the printer at 10:00, a system time of 10:14 passes and 10:16 does not. The printer's
    // time is kept for display only when it passes.
    if (std::fabs(t - agora) <= 0.010416666666666666667) {
        textoDataHora = plat::FormatDateTime("hh:nn", t);
        return true;
    }
    mostraMensagem("Data/Hora da impressora difere da Data/Hora do sistema!\rImpressora: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", t) + "\r" + "Sistema: " +
                       plat::FormatDateTime("dd/mm/yyyy hh:nn", agora) + "\r" +
                       "Você deve acertar a Data/Hora do sistema e/ou da impressora.\r",
                   tmErro, btOk);
    return false;
}

bool TUrano::verificaImpressora() {
    const std::string serie = plat::Trim(getNumeroSerie());
    // An empty serial means the printer did not answer, and is told apart from a serial that
    // differs from the configured one so that the operator gets the right message.
    if (serie.empty()) {
        mostraMensagem("Houve uma falha na comunicação com a Impressora.", tmInformacao, btOk);
        return false;
    }
    if (serie == plat::Trim(P().LerSerialGT())) return true;
    mostraMensagem("A Impressora foi trocada ou não está configurada.", tmInformacao, btOk);
    return false;
}

// There is no separate paper query: the general state decides, so the codes for no paper and for
// low paper both give false here.
bool TUrano::verificaPapel() { return verificaEstado(); }
bool TUrano::abrePortaSerial() { return verificaAntesDeImprimir(); }
bool TUrano::verificaGaveta() { return false; }

// A pure query: the sale in progress is the controller's (asking never cancels it).
bool TUrano::isCupomAberto() {
    TControlePDV* c = ControlePDV();
    return c && c->isCupomAberto();
}

bool TUrano::verificaCupomAberto() {
    // A state that is not accepted is treated as an open coupon, whatever its cause. The operator
    // is told that it will be cancelled, and the controller is marked as having one open, which is
    // what cancelaCupom consults to choose its command.
    if (verificaEstado()) return true;
    TJixImp* global = ImpressoraFiscal();
    mostraMensagem("Cupom Fiscal Aberto! \rO cupom " + (global ? global->getNumeroCupom() : std::string()) +
                       " será cancelado.",
                   tmInformacao, btOk);
    if (TControlePDV* c = ControlePDV()) c->setCupomAberto(true);
    return false;
}

// ---- Coupon ------------------------------------------------------------------------------------------------

bool TUrano::abreCupom(const std::string&, const std::string&, const std::string&) {
    // The common preparation runs first and can refuse the opening. The customer data is not
    // passed on, and the header command takes none.
    if (!TJixImp::abreCupom("", "", "")) return false;
    TControlePDV* c = ControlePDV();
    if (c && c->isCupomAberto()) return true;
    // Cleared before the header so that getNumeroCupom reads the register again and returns the
    // new coupon's number, not the cached one.
    numeroCupom.clear();
    if (!analisaRetorno(chama(funcoes.ImprimeCabecalho))) return false;
    const std::string coo = getNumeroCupom();
    // An accepted header is not enough: the opening fails if the coupon number or the intervention
    // count cannot be read.
    return !coo.empty() && !getNumeroIntervencoes().empty();
}

bool TUrano::vendeItem() {
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    classProduto::TProduto* item = ColProdutos().GetItem(c ? c->getIndiceItemAtual() : 0);
    const std::string d = item->GetDescricao();
    std::string descricao;
    // Only one detail follows the name: the grade, else the serials, else the lots. The name makes
    // room for it: up to 40 characters, a blank and 26 for a grade or lot, 67 in all. With serials
    // the name stops at 37 and the serials go uncut. A name alone may have 66.
    if (!item->GetDescricaoGrade().empty())
        descricao = plat::Trim(plat::Copy(d, 1, 40)) + " " + plat::Copy(item->GetDescricaoGrade(), 1, 26);
    else if (item->Seriais && !item->Seriais->getTexto().empty())
        descricao = plat::Trim(plat::Copy(d, 1, 37)) + " " + item->Seriais->getTexto();
    else if (item->Lotes && !item->Lotes->getTexto().empty())
        descricao = plat::Trim(plat::Copy(d, 1, 40)) + " " + plat::Copy(item->Lotes->getTexto(), 1, 26);
    else
        descricao = plat::Trim(plat::Copy(d, 1, 66));
    const int casas = P().DecimaisValor;
    const std::string aliquota = item->GetCodAliquota();
    std::string indice = plat::Copy(aliquota, 1, 2);
    // The three special prefixes become indexes 16, 17 and 18. Any other rate is sent as its first
    // two characters.
    if (plat::Copy(aliquota, 1, 2) == "FF") indice = "16";
    else if (plat::Copy(aliquota, 1, 2) == "II") indice = "17";
    else if (plat::Copy(aliquota, 1, 2) == "NN") indice = "18";
    // The scaled price goes as a whole number (a price with more decimals than the setting used to
    // carry a decimal separator the printer cannot read).
    const std::string preco = std::to_string(std::llround(item->GetPrecoUnit() * std::pow(10.0, casas)));
    const std::string codigo = plat::Trim(plat::Copy(item->CodProd, 1, 13));
    const std::string quantidade = plat::FloatToStr(item->GetQuantidade());
    const bool ok = analisaRetorno(chama(funcoes.VendaItem, codigo.c_str(), descricao.c_str(), quantidade.c_str(),
                                         preco.c_str(), indice.c_str(), item->GetUnidadeSaida().c_str(),
                                         casas == 2 ? "0" : "2"));
    // The discount is a separate command that needs the item already on the coupon. If it is
    // refused the result is false, although the item itself was registered.
    if (ok && item->DescontoVlr > 0)
        return analisaRetorno(chama(funcoes.DescontoItem, "0", " ", Cent(item->DescontoVlr).c_str()));
    return ok;
}

bool TUrano::ajustaSubtotal() {
    // No adjustment means no command, and that counts as success.
    if (!Encerramento || Encerramento->VlrDescAcresc == 0) return true;
    const std::string v = Cent(Encerramento->VlrDescAcresc);
    // Only "A" is a surcharge; any other indicator is taken as a discount. The amount goes in
    // hundredths, so 5.00 is "500".
    if (Encerramento->IndicadorDescAcresc == "A")
        return analisaRetorno(chama(funcoes.AcrescimoSubtotal, "2", " ", v.c_str()));
    return analisaRetorno(chama(funcoes.DescontoSubtotal, "0", " ", v.c_str()));
}

bool TUrano::efetuaPagamentos() {
    if (!Encerramento) return true;
    TEncerramento& e = *Encerramento;
    const TRegTotalizadores& t = totalizadores;
    const bool rapido = P().EncerramentoRapido == "S";
    // The single path for payments in this method, so the amount is converted to hundredths in the
    // same way for each form. The first refusal makes the method return, and the payments before
    // it stay registered.
    auto paga = [&](const std::string& codigo, const std::string& descricao, double v, const char* flag) {
        return analisaRetorno(chama(funcoes.Pagamento, codigo.c_str(), descricao.c_str(), Cent(v).c_str(), flag));
    };
    if (e.VlrDinheiro != 0 && !paga(t.codDinheiro, " ", e.VlrDinheiro, "0")) return false;
    if (e.VlrCheque != 0 && !paga(t.codCheque, " ", e.VlrCheque, "1")) return false;
    if (e.VlrReceber != 0 && !paga(t.codReceber, " ", e.VlrReceber, "1")) return false;
    if (e.VlrConvenio != 0) {
        // The normal closing sends one payment per agreement, with its name cut to 16 characters
        // if the setting asks for it. The quick closing, or a missing list, sends only the total.
        if (!rapido && e.Convenios) {
            for (int i = 0; i < e.Convenios->Count(); ++i) {
                const TConvenio* c = e.Convenios->GetItem(i);
                const std::string d = P().UsarNomeAdmNaFormaPagto ? plat::Copy(c->Nome, 1, 16) : " ";
                if (!paga(t.codConvenio, d, c->ValorConvenio, "1")) return false;
            }
        } else if (!paga(t.codConvenio, " ", e.VlrConvenio, "1")) {
            return false;
        }
    }
    if (e.VlrTicket != 0 && !paga(t.codTicket, " ", e.VlrTicket, "0")) return false;
    if (e.VlrChPreDatado != 0 && !paga(t.codPreDatado, " ", e.VlrChPreDatado, "1")) return false;
    if (e.VlrCredito != 0 && !paga(t.codCredito, " ", e.VlrCredito, "0")) return false;
    if (e.VlrFinanc != 0 && !paga(t.codFinanceira, " ", e.VlrFinanc, "1")) return false;
    if (e.VlrCartao != 0) {
        // The cards are split in the same way, but they share one totaliser code and only the
        // amount changes from one to the next.
        if (!rapido && e.Cartoes) {
            for (int i = 0; i < e.Cartoes->Count(); ++i)
                if (!paga(t.codCartao, " ", e.Cartoes->GetItem(i)->Valor, "1")) return false;
        } else if (!paga(t.codCartao, " ", e.VlrCartao, "1")) {
            return false;
        }
    }
    return true;
}

bool TUrano::imprimePropaganda(const std::string& texto) {
    // Without text no command is sent and the closing goes on. Longer text is cut at 192
    // characters.
    if (texto.empty()) return true;
    return analisaRetorno(chama(funcoes.Propaganda, "0", plat::Copy(texto, 1, 192).c_str()));
}

bool TUrano::fechaCupom() {
    // The adjustment comes before the payments because it changes the total they have to cover.
    if (!verificaAntesDeImprimir() || !ajustaSubtotal() || !efetuaPagamentos()) return false;
    montaMensagemCupom();
    std::string mensagem;
    const std::size_t n = linhasMensagem ? linhasMensagem->size() : 0;
    // At most four lines are joined, with nothing between them, so any spacing has to be in the
    // lines themselves.
    for (std::size_t i = 0; i < n && i < 4; ++i) mensagem += (*linhasMensagem)[i];
    const TDmPdvFisc* dm = DmPdvFisc();
    const double atacado = dm ? dm->GetTotalDescontoAtacado() : 0;
    // The wholesale discount is added only when the message has fewer than four lines, so that it
    // takes a free place: with three lines it becomes the fourth, and with four it is left out.
    if (atacado > 0 && n < 4) mensagem += "Total de descontos por atacado R$ " + plat::FloatToStr(atacado);
    if (!imprimePropaganda(mensagem)) return false;
    return analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
}

bool TUrano::cancelaCupom() {
    numeroCupom.clear();
    if (!verificaAntesDeImprimir()) return false;
    TControlePDV* c = ControlePDV();
    // With no sale in progress the command cancels a coupon already issued. Otherwise the sale
    // itself is cancelled, and if the printer refuses that, the coupon is closed so that it does
    // not stay open, and the result is still false.
    if (!(c && c->isCupomAberto())) return analisaRetorno(chama(funcoes.CancelaCupom, "0", valor().c_str()));
    if (cancelaVenda()) return true;
    chama(funcoes.FechaCupom, valor().c_str());
    return false;
}

bool TUrano::cancelaItem(int item) {
    if (!verificaImpressora() || !verificaDataHora()) return false;
    std::string descricao;
    // Items are numbered from 1 and the collection from 0, so item 3 is read at index 2 and sent
    // as "003". A number outside the collection is still sent, with an empty description.
    if (item >= 1 && item <= ColProdutos().Count()) descricao = ColProdutos().GetItem(item - 1)->GetDescricao();
    return analisaRetorno(chama(funcoes.CancelaItem, descricao.c_str(), F().IntToStrZero(item, 3).c_str()));
}

// The X reading, the Z reduction and the management report share one command and differ only in
// its argument: "0", "1" and "2".
bool TUrano::leituraX() { return analisaRetorno(chama(funcoes.Relatorio_XZ, "0")); }
bool TUrano::reducaoZ() { return analisaRetorno(chama(funcoes.Relatorio_XZ, "1")); }
bool TUrano::autenticacao(const std::string&) { return analisaRetorno(chama(funcoes.Autentica)); }

bool TUrano::recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double v) {
    // efetuaPagamentos takes its amounts from the closing record, so the receipt's value has to be
    // placed there as cash before it is called.
    if (Encerramento) Encerramento->SetVlrDinheiro(v);
    // Scaled by the configured decimals and not fixed at hundredths: with two, 10.50 goes as
    // "1050".
    const std::string quantia = std::to_string(std::llround(v * std::pow(10.0, P().DecimaisValor)));
    if (!analisaRetorno(chama(funcoes.EmiteNaoVinculado, pagamento.texto1.c_str(), pagamento.texto4.c_str(),
                              quantia.c_str())))
        return false;
    if (!efetuaPagamentos()) return false;
    return analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
}

bool TUrano::abreGaveta() {
    TControlePDV* c = ControlePDV();
    // The current index starts at 0, so with three items the drawer stays shut at indexes 0 and 1
    // and opens at 2. Skipping it counts as success.
    if (c && c->getIndiceItemAtual() + 1 < ColProdutos().Count()) return true;
    return analisaRetorno(chama(funcoes.AbreGaveta));
}

// The clock's daylight-saving mode follows the setting that stands for the workstation's
// "DisableAutoDaylightTimeSet" ([URANO] of the point-of-sale settings).
bool TUrano::programaHorarioVerao() {
    plat::TIniFile ini(plat::BesideExe("MirvanoECF.Ini"));
    // Only "S" selects mode "2"; a missing key reads as "N" and gives "1". The command also sets
    // the printer's date and time from the computer's clock.
    const std::string modo = ini.ReadString("URANO", "DISABLEAUTODAYLIGHTTIMESET", "N") == "S" ? "2" : "1";
    const TDateTime agora = plat::Now();
    return analisaRetorno(chama(funcoes.ProgramaRelogio, modo.c_str(), plat::FormatDateTime("ddmmyy", agora).c_str(),
                                plat::FormatDateTime("hhnnss", agora).c_str()));
}


bool TUrano::sangria(const std::string&, double v) {
    const auto [codigo, nome] = Totalizador("SANGRIA");
    const std::string quantia = plat::FormatFloat("########0", v * 100);
    // Three commands in a row: open the receipt, pay the same amount in cash, close it. Each runs
    // only if the one before it was accepted, and the payment has to match the receipt's value,
    // which is why both use quantia.
    return analisaRetorno(chama(funcoes.EmiteNaoVinculado, codigo.c_str(), nome.c_str(), quantia.c_str())) &&
           analisaRetorno(chama(funcoes.Pagamento, totalizadores.codDinheiro.c_str(),
                                totalizadores.nomeDinheiro.c_str(), quantia.c_str(), "0")) &&
           analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
}

bool TUrano::suprimento(const std::string&, const std::string&, double v) {
    // The same sequence as in sangria; only the totaliser read from the settings differs.
    const auto [codigo, nome] = Totalizador("SUPRIMENTO");
    const std::string quantia = plat::FormatFloat("########0", v * 100);
    return analisaRetorno(chama(funcoes.EmiteNaoVinculado, codigo.c_str(), nome.c_str(), quantia.c_str())) &&
           analisaRetorno(chama(funcoes.Pagamento, totalizadores.codDinheiro.c_str(),
                                totalizadores.nomeDinheiro.c_str(), quantia.c_str(), "0")) &&
           analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
}

// The opening amount is recorded as a cash supply, so it shows under that totaliser. The text is
// not printed.
bool TUrano::aberturaDia(const std::string& texto, double v) { return suprimento(texto, "", v); }

// ---- Reports and vouchers ---------------------------------------------------------------------------------

bool TUrano::linhas(const TListaTextos& l) {
    for (const std::string& linha : l)
        if (!analisaRetorno(chama(funcoes.LinhasLivres, linha.empty() ? " " : linha.c_str()))) return false;
    return true;
}

// The arguments are fixed, so neither the amount nor the totaliser of the payment reaches the
// printer; the voucher's text has to carry them.
bool TUrano::abreVinculado() { return analisaRetorno(chama(funcoes.EmiteVinculado, "000000", "01")); }

bool TUrano::relatorioGerencial(const TListaTextos& l, const std::string&, bool, bool, const TListaTextos*,
                                const TListaTextos*, const TListaTextos*) {
    if (!analisaRetorno(chama(funcoes.Relatorio_XZ, "2"))) return false;
    // The report is closed on both paths, so that a refused line does not leave the printer inside
    // it.
    if (!linhas(l)) {
        analisaRetorno(chama(funcoes.FinalizaRelatorio, valor().c_str()));
        return false;
    }
    return analisaRetorno(chama(funcoes.FinalizaRelatorio, valor().c_str()));
}

// A till whose printer check fails prints nothing and says so (it answered true before).
bool TUrano::imprimeTexto(const TListaTextos& texto) {
    TListaTextos l = texto;
    const int vias = P().NumeroVias;
    // The copies are joined into one report with a feed between them: NumeroVias 2 gives text,
    // feed, text, and 0 or 1 gives the text once.
    for (int via = 1; via < vias; ++via) {
        l.push_back(getAvancoLinhas());
        l.insert(l.end(), texto.begin(), texto.end());
    }
    if (!verificaAntesDeImprimir()) return false;
    // Closes a coupon or voucher that may still be open, since the report has to start outside
    // one. The answer is not examined, so having nothing open does not stop the printing.
    chama(funcoes.FechaCupom, valor().c_str());
    return relatorioGerencial(l, "", true, true);
}

bool TUrano::imprimeComprovantesTEF(TColCartoes* cartoes) {
    const TParamsEcf& p = P();
    for (int i = 0; cartoes && i < cartoes->Count(); ++i) {
        if (!abreVinculado()) return false;
        // A copy of the card's text, so the blank lines added below do not build up in the card
        // itself.
        TListaTextos l = cartoes->GetItem(i)->Via1;
        for (int k = 0; k < p.EspacoEntreLin; ++k) l.push_back(" ");
        if (!linhas(l)) {
            analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
            return false;
        }
        // The pause follows each card, the last included, and is skipped when NumeroVias is 0.
        if (p.NumeroVias > 0) plat::Sleep(p.Intervalo);
    }
    return true;
}

bool TUrano::imprimeComprovantesConsultaCheque(plat::TObject* consultas) {
    auto* lista = dynamic_cast<TConsultasCheque*>(consultas);
    // An object of another type, or one without cheques, leaves nothing to print and counts as
    // success.
    if (!lista || !lista->cheques) return true;
    const TParamsEcf& p = P();
    for (int i = 0; i < lista->cheques->Count(); ++i) {
        if (!abreVinculado()) return false;
        TListaTextos l = lista->cheques->GetItem(i)->Linhas;
        for (int k = 0; k < p.EspacoEntreLin; ++k) l.push_back(" ");
        // The copies go one after another inside the same voucher, with a pause between them but
        // none after the last. The blank lines are part of the text, so each copy ends with them.
        for (int via = 1; via <= p.NumeroVias; ++via) {
            if (!linhas(l)) {
                analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
                return false;
            }
            if (via < p.NumeroVias) plat::Sleep(p.Intervalo);
        }
    }
    return true;
}

void TUrano::imprimeComprovanteCrediario(const TListaTextos& l) {
    // The caller gets no result; a failure shows only through the message that analisaRetorno
    // displays.
    if (!abreVinculado()) return;
    if (!linhas(l)) {
        analisaRetorno(chama(funcoes.FinalizaRelatorio, valor().c_str()));
        return;
    }
    analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
}

bool TUrano::imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq&, const TListaTextos& l) {
    TListaTextos quebradas;
    // Each line is wrapped on its own, so the original line breaks remain and only lines wider
    // than colunas are split.
    for (const std::string& linha : l)
        for (const std::string& q : plat::SplitLines(F().QuebraTexto(linha, colunas))) quebradas.push_back(q);
    if (!abreVinculado()) return false;
    const int vias = P().NumeroViasRecibo;
    // With more than one copy, four blank lines join the text itself, so they follow each copy,
    // the last included.
    if (vias > 1)
        for (int k = 0; k < 4; ++k) quebradas.push_back(" ");
    for (int via = 0; via < vias; ++via)
        if (!linhas(quebradas)) {
            analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
            return false;
        }
    return analisaRetorno(chama(funcoes.FechaCupom, valor().c_str()));
}

// ---- Fiscal-memory readings -----------------------------------------------------------------------------------

namespace {

std::unique_ptr<TListaTextos> LeRetorno(bool ok, const std::string& arquivo) {
    auto lista = std::make_unique<TListaTextos>();
    // The list is never null: a failed reading gives an empty one, and the file is not touched.
    if (!ok) return lista;
    for (const std::string& l : plat::SplitLines(plat::ReadFileBytes(arquivo))) lista->push_back(l);
    ExibeMensagem("Arquivo gerado com sucesso.", tmInformacao, btOk);
    // Deleted once its lines are in memory, because both readings use the same file name and a
    // later one must not find old content.
    plat::DeleteFile(arquivo);
    ProcessaMensagens();
    return lista;
}

} // namespace

std::unique_ptr<TListaTextos> TUrano::leituraMemoriaFiscalReducao(const std::string& inicial,
                                                                  const std::string& final_, bool arquivo) {
    // The first argument of LeituraMF combines range and destination: "0" and "1" print by date
    // and by reduction, "2" and "3" write those same ranges to a file. A printed reading returns
    // an empty list whether it worked or not, so a caller cannot judge success by it.
    if (!arquivo) {
        analisaRetorno(chama(funcoes.LeituraMF, "1", inicial.c_str(), final_.c_str(), ""));
        return std::make_unique<TListaTextos>();
    }
    const std::string retorno = plat::BesideExe("RETORNO.TXT");
    // The command runs while the arguments are being evaluated, so the file has been written by
    // the time LeRetorno opens it.
    return LeRetorno(analisaRetorno(chama(funcoes.LeituraMF, "3", inicial.c_str(), final_.c_str(), retorno.c_str())),
                     retorno);
}

std::unique_ptr<TListaTextos> TUrano::leituraMemoriaFiscalData(bool arquivo, TDateTime inicial, TDateTime final_) {
    const std::string i = plat::FormatDateTime("ddmmyy", inicial), f = plat::FormatDateTime("ddmmyy", final_);
    if (!arquivo) {
        analisaRetorno(chama(funcoes.LeituraMF, "0", i.c_str(), f.c_str(), ""));
        return std::make_unique<TListaTextos>();
    }
    const std::string retorno = plat::BesideExe("RETORNO.TXT");
    // Same exchange as by reduction: the outcome of the command decides whether the file is read.
    return LeRetorno(analisaRetorno(chama(funcoes.LeituraMF, "2", i.c_str(), f.c_str(), retorno.c_str())), retorno);
}

// ---- Cheque ----------------------------------------------------------------------------------------------------

std::string TUrano2EFC::gravaLayoutCheque(const std::string& banco) {
    // The name carries the whole bank code, while the content and the cheque command use three
    // characters from the second on: "0123" becomes "123".
    const std::string arquivo = plat::BesideExe("LAYOUTCHEQUEBANCO" + banco + ".TXT");
    // An older layout of the same bank is replaced. Binary mode keeps the line ends exactly as
    // written, since text mode on Windows would add another carriage return. The stream closes
    // when the method returns, so the file is complete before the library is given its name.
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    for (const std::string& l : {"Banco[" + plat::Copy(banco, 2, 3) + "]", std::string("Valor=60,03"),
                                std::string("Extenso=11,06,05,09"), std::string("Favorecido=05,10"),
                                std::string("Cidade=37,12"), std::string("Data=50,60,78"), std::string("Mensagem=19,19"),
                                std::string("eSpacamento=20")})
        f << l << "\r\n";
    return arquivo;
}

bool TUrano2EFC::imprimeCheque(const std::string& banco, const std::string& favorecido, double v,
                               const std::string& cidade, TDateTime data, const std::string& mensagem) {
    chama(funcoes.NomeMoeda, "REAL", "REAIS");
    const std::string layout = gravaLayoutCheque(banco);
    // The amount goes without its decimal comma: 1234.5 is formatted as "1234,50" and sent as
    // "123450". The two fixed decimals are what make the last two digits the cents.
    const std::string quantia = plat::ReplaceAll(plat::FormatFloat("########0.00", v), ",", "");
    const std::string texto = mensagem.empty() ? " " : mensagem;
    if (!analisaRetorno(chama(funcoes.ImprimeCheque, layout.c_str(), plat::Copy(banco, 2, 3).c_str(), quantia.c_str(),
                              favorecido.c_str(), cidade.c_str(), texto.c_str(),
                              plat::FormatDateTime("ddmmyy", data).c_str())))
        return false;
    // The library received the path of the layout and not its contents, so the file is kept
    // through this wait before it is deleted. A refused cheque returns earlier and leaves the
    // file, which the next cheque of the same bank overwrites.
    plat::Sleep(12000);
    plat::DeleteFile(layout);
    return true;
}

void RegistraUrano() {
    // The text is the key by which the device is created, so it must stay equal to the name used
    // by whoever asks for it. The arguments are ignored, and the library is not loaded at this
    // point.
    RegistraClasseDispositivo("TUrano", [](const TArgumentosDispositivo&) { return std::make_unique<TUrano>(); });
    RegistraClasseDispositivo("TUrano2EFC", [](const TArgumentosDispositivo&) { return std::make_unique<TUrano2EFC>(); });
}
