/*
 * Answers questions about the till from the settings and the active fiscal device, and owns the
 * process's single controller and company record. Document and till numbers are built from the
 * settings plus the device's counters, so they follow whichever device is active. The management
 * report joins both worlds: it prints on the device, reads the counters back and records them
 * through the data module, inside a transaction when asked. The controller must be installed
 * through its setter, because that step also connects the hook through which the model layer
 * learns the current item.
 */
#include "devices-interface/controlepdv.h"

#include "pos-model/ganchos.h"

#include <stdexcept>

#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/demaisdocumentos.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"

namespace {
// A function-local static is built on first use, so start-up order between source files does not
// matter. It holds nullptr until DefineControlePDV fills it.
std::unique_ptr<TControlePDV>& Global() {
    static std::unique_ptr<TControlePDV> controle;
    return controle;
}

std::unique_ptr<TEmpresa>& EmpresaGlobal() {
    static std::unique_ptr<TEmpresa> empresa;
    return empresa;
}

// Only pads, never cuts: "7" at width 4 gives "0007", while "12345" comes back whole.
std::string Zeros(const std::string& texto, int largura) {
    return static_cast<int>(texto.size()) >= largura ? texto : std::string(largura - texto.size(), '0') + texto;
}

// Keeps the last n characters, so "1234567" with n = 6 gives "234567"; a shorter text is returned
// as it is, without padding.
std::string Direita(const std::string& texto, int n) {
    return static_cast<int>(texto.size()) <= n ? texto : texto.substr(texto.size() - n);
}

// Missing settings or a blank till number give "00"; a number longer than two characters is kept
// whole.
std::string NumeroPdvSettings() {
    const TParamsEcf* p = ParamsEcf();
    return Zeros(p ? plat::Trim(p->Pdv) : std::string(), 2);
}

std::string SerieNFCe() {
    const TParamsEcf* p = ParamsEcf();
    return p ? plat::Trim(p->SerieNFCe) : std::string();
}

// Checkout alone is enough to select the NFC-e numbering, just as it selects the NFC-e device in
// criaImpressora.
bool UsaNFCe() {
    const TParamsEcf* p = ParamsEcf();
    return p && (p->UsaNFCe || p->Checkout);
}

// The NFC-e device answers its note number as its coupon-fiscal counter.
std::string DocumentoNFCe() {
    // Padding and then cutting fixes the counter at six digits: series "1" and counter 42 give
    // "1000042", and counter 1234567 contributes "234567".
    return SerieNFCe() + Direita(Zeros(plat::IntToStr(DispositivoFiscal().getContadorCupomFiscal()), 6), 6);
}
} // namespace

TControlePDV::~TControlePDV() = default;

std::string TControlePDV::getCodEmpresa() {
    TParamsEcf* params = ParamsEcf();
    return params ? params->CodEmpresa : std::string();
}

double TControlePDV::getTotalItemAtual() {
    TColProdutos& lista = ColProdutos();
    // An index outside the list is a normal state between items, so it answers 0 instead of
    // failing.
    if (indiceItemAtual < 0 || indiceItemAtual >= lista.Count()) return 0;
    const classProduto::TProduto* p = lista.GetItem(indiceItemAtual);
    const double bruto = p->Quantidade * p->PrecoUnit;
    TJixImp* dispositivo = ImpressoraFiscal();
    const bool trunca = dispositivo && dispositivo->getModoArredondamento() == "T";
    // Only the gross value is cut or rounded; discount and surcharge are applied afterwards as
    // they stand. 3 x 1.999 = 5.997 becomes 5.99 in mode "T" and 6.00 otherwise, and also 6.00
    // when no printer exists.
    return (trunca ? TruncaValorEcf(2, bruto) : ArredondaValorEcf(2, bruto)) - p->DescontoVlr + p->AcrescimoVlr;
}

double TControlePDV::getTotalItemImpressora() {
    TColProdutos& lista = ColProdutos();
    if (indiceItemAtual < 0 || indiceItemAtual >= lista.Count()) return 0;
    const classProduto::TProduto* p = lista.GetItem(indiceItemAtual);
    // Zero means that calculaTotalItem has not stored a total yet, so the value is worked out here
    // without being written to the item.
    return p->TotalItemImpressora != 0 ? p->TotalItemImpressora : getTotalItemAtual();
}

bool TControlePDV::usaDocumentoEletronico() {
    const TParamsEcf* p = ParamsEcf();
    return p && (p->UsaNFCe || p->UsaSatCfe || p->UsaMFe || p->UsaNFSe);
}

void TControlePDV::setCupomAberto(bool aberto) {
    cupomAberto = aberto;
    // The flag is stored first, so an observer that asks isCupomAberto already sees the new state.
    // It is called on each set, even when the value has not changed.
    if (ObservadorCupomAberto) ObservadorCupomAberto(aberto);
}

int TControlePDV::getIndiceItemAtual() { return indiceItemAtual; }

std::string TControlePDV::getOrdemPesquisa(int posicao) {
    TParamsEcf* params = ParamsEcf();
    // The range test keeps substr inside the text: with the order "CRF", position 2 gives "R",
    // while 0 and 4 give an empty string.
    if (!params || posicao < 1 || posicao > static_cast<int>(params->OrdemPesquisa.size())) return "";
    return params->OrdemPesquisa.substr(static_cast<std::size_t>(posicao - 1), 1);
}

std::string TControlePDV::getNumeroDocumento() {
    const TParamsEcf* p = ParamsEcf();
    // Without grouping each document takes the device's own number. With grouping the number is
    // the prefix plus the movement date, so all sales of one day share it: till "1" on 5 March
    // 2024 gives "01050324".
    const bool agrupa = p && p->AgruparVendas == "S";
    if (!agrupa) {
        if (UsaNFCe()) return DocumentoNFCe();
        // NFS-e keeps only the last two characters of the till number, so "123" becomes "23"; the
        // line below leaves it whole.
        if (p && p->UsaNFSe) return Direita(NumeroPdvSettings(), 2) + DispositivoFiscal().getNumeroCupom();
        return NumeroPdvSettings() + DispositivoFiscal().getNumeroCupom();
    }
    const TDateTime data = plat::StrToDate(DispositivoFiscal().getDataMovimento());
    return (UsaNFCe() ? SerieNFCe() : NumeroPdvSettings()) + plat::FormatDateTime("ddmmyy", data);
}

std::string TControlePDV::getNumeroDocumentoVenda() {
    // Under NFC-e the sale keeps its own note number even when grouping is on; with other devices
    // the grouped number applies here too.
    if (UsaNFCe()) return DocumentoNFCe();
    return getNumeroDocumento();
}

std::string TControlePDV::getNumeroPdv() { return UsaNFCe() ? SerieNFCe() : NumeroPdvSettings(); }

std::string TControlePDV::getNomeTotalizador(int tipo) {
    const TRegTotalizadores& t = DispositivoFiscal().totalizadores;
    // Codes 2 and 4 share one totaliser. A code without a case, such as 8, gives an empty name,
    // which callers must expect.
    switch (tipo) {
        case 0: return t.nomeDinheiro;
        case 1: return t.nomeCheque;
        case 2:
        case 4: return t.nomeConvenio;
        case 3: return t.nomeCartao;
        case 5: return t.nomeReceber;
        case 6: return t.nomeTicket;
        case 7: return t.nomeCredito;
        case 9: return t.nomeFinanceira;
        default: return "";
    }
}

bool TControlePDV::imprimeGerencial(const std::vector<std::string>& linhas, bool transacao, bool abre, bool fecha,
                                    const std::string& tipo) {
    // Exceptions do not leave this method: a refused print, a missing database and a failed insert
    // all come back as false. False therefore means that the report was not recorded; it may
    // already be on paper if the failure came after printing.
    TDmPdvFisc* dm = DmPdvFisc();
    bool iniciada = false;
    try {
        TJixImp& dispositivo = DispositivoFiscal();
        if (transacao) {
            if (!dm) throw std::runtime_error("Nenhum banco de dados foi configurado para este PDV.");
            dm->IniciaTransacao(1);
            // Set only after the start has succeeded, so the handler below does not roll back a
            // transaction that never began.
            iniciada = true;
        }
        if (!dispositivo.relatorioGerencial(linhas, tipo, abre, fecha)) {
            if (iniciada) dm->CancelaTransacao(1);
            return false;
        }
        // The counters and the date are read after the print succeeded, so that the record carries
        // the device's state after this report and not before it.
        TDemaisDocumentos documento;
        documento.COO = dispositivo.getContadorCOO();
        documento.GRG = dispositivo.getContadorRelatoriosGerenciais();
        documento.GNF = dispositivo.getNumeroOperacoesNaoFiscais();
        documento.CDC = 0;
        documento.Denominacao = "RG";
        documento.DataFinalEmissao = dispositivo.getDataUltimoDocumento();
        documento.HoraFinalEmissao = dispositivo.getHoraUltimoDocumento();
        documento.Codigooperador = operador ? operador->CodOper : std::string();
        if (!dm) throw std::runtime_error("Nenhum banco de dados foi configurado para este PDV.");
        dm->GravaDemaisDocumentos(&documento);
        if (iniciada) dm->ConfirmaTransacao(1);
        return true;
    } catch (...) {
        if (iniciada) {
            try {
                dm->CancelaTransacao(1);
            } catch (...) {
                // The report already failed; a failing rollback adds nothing the caller can use.
            }
        }
        return false;
    }
}

void TControlePDV::geraArquivoExportacao() {
    const TParamsEcf* p = ParamsEcf();
    if (!p) return;
    std::string pasta = plat::Trim(p->PathCupomEmit);
    // The file is written only when a folder is configured and the generation type is 0; otherwise
    // the call does nothing.
    if (pasta.empty() || p->TipoGerCupomEmit != 0) return;
    if (pasta.back() != '\\') pasta += "\\";
    TJixImp& dispositivo = DispositivoFiscal();
    // Till and COO have fixed widths of 4 and 6, so till "1" with COO 123 is written to
    // "0001000123.TXT".
    const std::string nome = pasta + Zeros(plat::Trim(p->Pdv), 4) +
                             Zeros(plat::IntToStr(dispositivo.getContadorCOO()), 6) + ".TXT";
    const std::string linha1 = "0JIX INFORMATICAARQUIVO DE EXPORTACAO DE VENDAS DO PDV FISCAL (MIRVANO)" +
                               plat::ReplaceAll(plat::DateToStr(plat::Date()), "/", "");
    const std::string linha2 = "4" + Zeros(dispositivo.getNumeroCaixa(), 4) +
                               Zeros(plat::IntToStr(dispositivo.getContadorCupomFiscal()), 6);
    // The path is put together in Windows form, backslash included, and translated for the running
    // platform only here. Both lines end in CR LF, the last one too.
    plat::WriteFileBytes(plat::MapWindowsPath(nome), linha1 + "\r\n" + linha2 + "\r\n");
}

bool TControlePDV::validaDocumentoCliente() {
    try {
        TJixImp& dispositivo = DispositivoFiscal();
        TEncerramento* enc = dispositivo.Encerramento;
        // The order of the tests matters: the later ones use the customer and the document only
        // after these pointers were found to be set.
        if (!enc || !enc->Cliente || enc->Cliente->CodCliente.empty()) {
            ExibeMensagem("Cliente não identificado!\rPor favor, tente novamente.", tmAlerta, btOk);
            return false;
        }
        TDmPdvFisc* dm = DmPdvFisc();
        // A customer that is not found ends the check without a message from this method, unlike
        // the other refusals.
        if (!dm || !dm->BuscaCliente(enc->Cliente->CodCliente)) return false;
        // Either a non-zero Inteiro1 or a non-blank TipoDocto is enough as the type; below, either
        // Texto or CodDocto is enough as the code.
        if (!enc->DocuRec || (enc->DocuRec->Inteiro1 == 0 && plat::Trim(enc->DocuRec->TipoDocto).empty())) {
            ExibeMensagem("Tipo de documento inválido!", tmAlerta, btOk);
            return false;
        }
        if (plat::Trim(enc->DocuRec->Texto).empty() && plat::Trim(enc->DocuRec->CodDocto).empty()) {
            ExibeMensagem("Código do documento inválido!", tmAlerta, btOk);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro na validação de documentos!\r") + e.what(), tmErro, btOk);
        return false;
    }
}

bool TControlePDV::liberaSupervisor(double valor1, double valor2) {
    // Without an installed hook the release is refused, so a program with no supervisor screen
    // cannot grant one.
    return LiberacaoSupervisor ? LiberacaoSupervisor(valor1, valor2) : false;
}

TEmpresa* EmpresaPdv() { return EmpresaGlobal().get(); }
// Replacing the company destroys the previous one, so a pointer taken from EmpresaPdv must not be
// kept across this call.
void DefineEmpresaPdv(std::unique_ptr<TEmpresa> empresa) { EmpresaGlobal() = std::move(empresa); }

TControlePDV* ControlePDV() { return Global().get(); }
void DefineControlePDV(std::unique_ptr<TControlePDV> controle) {
    Global() = std::move(controle);
    // The hook looks the controller up at each call instead of capturing a pointer, so it cannot
    // keep the replaced object. When the controller is removed the hook is emptied as well, since
    // its body dereferences ControlePDV() without a test.
    GanchosPdv().IndiceItemAtual = Global() ? std::function<int()>([] { return ControlePDV()->getIndiceItemAtual(); })
                                            : std::function<int()>();
}
