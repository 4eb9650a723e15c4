// The PAF-ECF registers D2, D3 and D4 of a DAV fetched from the DAV web service: its header, its
// items and the changes logged against it, written together or not at all.
#include <memory>

#include "dav/gravalogdao.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/produto.h"
#include "statutory/servicos.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"

namespace {

// "yyyy-mm-dd" (the web service's form) as a date; zero when it is not one.
plat::TDateTime DataWebAnoMesDia(const std::string& texto) {
    // Starts as the empty date, which is what remains whenever a check below fails. The parts are
    // cut by position and the separators are not checked; text after the tenth character is
    // ignored, so "2024-03-15T10:00:00" gives 15 March 2024.
    plat::TDateTime data;
    if (texto.size() >= 10) {
        const int a = plat::StrToIntDef(texto.substr(0, 4), 0);
        const int m = plat::StrToIntDef(texto.substr(5, 2), 0);
        const int d = plat::StrToIntDef(texto.substr(8, 2), 0);
        // A first check by simple ranges; a part that is not a number became 0 above and is
        // refused here.
        if (a > 0 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
            // The ranges let a day such as 31 February through. EncodeDate rejects it with an
            // exception, which becomes the empty date instead of failing the import.
            try {
                data = plat::EncodeDate(a, m, d);
            } catch (const std::exception&) {
                data = plat::TDateTime();
            }
        }
    }
    return data;
}

// The time of a change: the web service sends date and time ("yyyy-mm-dd hh:nn:ss", or with a
// "T"); the register keeps "hh:nn:ss".
std::string HoraWeb(const std::string& texto) {
    // Trimmed first, so that a leading blank is not taken for the separator between date and time.
    const std::string t = plat::Trim(texto);
    const auto separador = t.find_first_of(" T");
    // "2024-03-15T14:05:09.123" gives "14:05:09": the cut at eight characters drops fractions and
    // zone. Text without a separator is taken to be a time already.
    return (separador == std::string::npos ? t : t.substr(separador + 1)).substr(0, 8);
}

// The item fields D3 and D4 share.
void PreencheItem(TGravaLog& r, const produto& p, const classProduto::TProduto& cadastro) {
    // Code and reference come from the till's product record, while description, quantity and
    // prices are those of the DAV. The total is worked out here: 2 at 10.00 with 1.50 off and 0.50
    // added gives 19.00. Branch, DAV number, date, rate and cancellation flag are left to the
    // caller.
    r.SetNumitem(p.numeroOrdem);
    r.SetCodprod(cadastro.CodProd);
    r.Referencia = cadastro.Referencia;
    r.SetDescricao(p.xProd);
    r.SetQuantidade(p.qCom);
    r.SetUnidade(p.uVen);
    r.SetVlrunit(p.vUnVen);
    r.SetVlrdesc(p.vDesc);
    r.SetVlracresc(p.vAcresc);
    // The item's net total: quantity times unit value, less its discount, plus its surcharge.
    r.SetTotalliquido(p.qCom * p.vUnVen - p.vDesc + p.vAcresc);
    r.SetSittribut(p.situacaoTributaria);
    r.SetCasasdecimaisqtde(p.numeroCasasQuantidade);
    r.SetCasasdecimaisvalor(p.numeroCasasValor);
}

} // namespace

// Returns true when the whole DAV was committed. False means that nothing was kept, either because
// the DAV was already printed or because a step failed.
bool TDmFireBird::GravaLogDavImportado(const buscarDAV& Dav, plat::TDateTime Data) {
    TControlePDV* controle = ControlePDV();
    const std::string empresa = controle ? controle->getCodEmpresa() : params_.CodEmpresa;
    TEmpresa* filial = EmpresaPdv();
    TGravaLogDao dao(*CnMirvano);
    // Every way out from here has to confirm or cancel this transaction, including the early
    // return and exceptions.
    IniciaTransacao(1);
    bool resultado = false;
    try {
        TGravaLog chave;
        chave.SetCodempresa(empresa);
        chave.SetNumdav(Dav.DAV);
        // A DAV already printed is not rewritten.
        std::unique_ptr<TGravaLog> existente = dao.buscarRegistroD2(chave.GetCodempresa(), chave.GetNumdav());
        // Either of the two print numbers being filled in is enough to lock the DAV.
        if (existente && (!plat::Trim(existente->GetCooimpressao()).empty() ||
                          !plat::Trim(existente->GetCooecffiscal()).empty())) {
            CancelaTransacao(1);
            return false;
        }
        // Old items and changes are removed first, so that an item dropped from a newer version of
        // the DAV does not linger. The D2 header is updated in place instead.
        dao.excluirRegistrosD3(chave);
        dao.excluirRegistrosD4(chave);

        // A failure here is kept in resultado rather than thrown; the loops below then do nothing
        // and the end of the method cancels the transaction.
        try {
            TGravaLog d2;
            d2.SetCodempresa(empresa);
            d2.SetNumdav(Dav.DAV);
            d2.SetCnpjemitente(filial ? filial->CGC : std::string());
            d2.SetData(Data);
            d2.SetTitulodav("IMPRESSÃO ORÇAMENTO");
            d2.SetValordav(Dav.formpag ? Dav.formpag->totalPed : 0);
            if (Dav.cliente) {
                d2.SetNomecliente(Dav.cliente->xNome);
                // The two numbers are joined, so a customer who brings just one of them, with the
                // other blank, is stored with that one.
                d2.SetCnpjcliente(plat::Trim(Dav.cliente->CNPJ) + plat::Trim(Dav.cliente->CPF));
            }
            if (existente) dao.alterarRegistroD2(d2);
            else dao.inserirRegistroD2(d2);
            resultado = true;
        } catch (const std::exception& e) {
            resultado = false;
        }

        for (const auto& item : Dav.produto) {
            if (!resultado) break;
            if (!item) continue;
            try {
                // An item whose product is not registered at the till fails the whole import, as
                // its D3 record needs the registered code and reference.
                auto cadastro = BuscaProduto(item->cProd, false, true, false, true, "");
                if (!cadastro) {
                    resultado = false;
                    break;
                }
                TGravaLog d3;
                d3.SetCodempresa(empresa);
                d3.SetNumdav(Dav.DAV);
                PreencheItem(d3, *item, *cadastro);
                d3.SetData(DataWebAnoMesDia(item->DataInclusao));
                const std::string st = plat::Trim(item->situacaoTributaria);
                // Situations "F" and "I" carry no rate. For the others the class chooses it: "P"
                // takes the ISS rate, anything else the ICMS rate.
                d3.SetAliquota(st == "F" || st == "I" ? 0 : (item->clas == "P" ? item->ISS : item->pICMS));
                d3.SetCancelado(item->indicadorCancelamento);
                // Although the old items were deleted above, the lookup still matters within one
                // DAV: a second item with the same number updates the first record instead of
                // adding another.
                if (dao.buscarRegistroD3(d3.GetCodempresa(), d3.GetNumdav(), d3.GetNumitem())) dao.alterarRegistroD3(d3);
                else dao.inserirRegistroD3(d3);
            } catch (const std::exception& e) {
                resultado = false;
            }
        }

        // The changes are written once header and items have all gone in.
        if (resultado) {
            try {
                for (const auto& mudanca : Dav.logAlteracoes) {
                    // A change that names no product is passed over and does not fail the import.
                    if (!mudanca || !mudanca->produtoItem) continue;
                    const produto& p = *mudanca->produtoItem;
                    auto cadastro = BuscaProduto(p.cProd, false, true, false, true, "");
                    if (!cadastro) {
                        resultado = false;
                        break;
                    }
                    TGravaLog d4;
                    d4.SetCodempresa(empresa);
                    d4.SetNumdav(Dav.DAV);
                    PreencheItem(d4, p, *cadastro);
                    d4.SetData(DataWebAnoMesDia(mudanca->dataAlteracao));
                    d4.SetHora_alteracao(HoraWeb(mudanca->dataHoraAlteracao));
                    d4.SetAliquota(p.clas == "P" ? p.ISS : p.pICMS);
                    d4.SetTipoalteracao(mudanca->tipoAlteracao);
                    // The flag depends on the kind of change: "I" is stored as "N", "A" as "I",
                    // and any other kind keeps the item's own indicator.
                    if (mudanca->tipoAlteracao == "I") d4.SetCancelado("N");
                    else if (mudanca->tipoAlteracao == "A") d4.SetCancelado("I");
                    else d4.SetCancelado(p.indicadorCancelamento);
                    // The insert can also report failure by its return value, which has to undo
                    // the DAV just as an exception does.
                    if (!dao.inserirRegistroD4(d4)) {
                        resultado = false;
                        break;
                    }
                }
            } catch (const std::exception& e) {
                // A change log written in part would misstate the DAV: nothing of it is kept.
                consultas::Alerta(std::string("Ocorreu o erro: ") + e.what());
                resultado = false;
            }
        }
    } catch (...) {
        // Catches what the inner blocks do not, such as an error while reading D2 or deleting old
        // records. The transaction is closed before the exception goes on to the caller.
        CancelaTransacao(1);
        throw;
    }
    if (resultado) ConfirmaTransacao(1);
    else CancelaTransacao(1);
    return resultado;
}
