// The interface's defaults with a body of their own, its constructor and its destructor (the
// key function: the virtual table is emitted here, with the bodies that need the sale model, the
// devices and the general functions).
#include <fstream>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/controlenfce.h"
#include "devices/eletronicos/controlenfse.h"
#include "devices-interface/jiximp.h"
#include "platform/data/dataset.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata-interface/dmpdvfisc.h"
#include "posdata-interface/itensvendidos.h"
#include "posdata/tipos_pendentes.h"
#include "statutory/atocotepe.h"
#include "statutory/pdvfisc.h"
#include "statutory/registrospafecf.h"
#include "statutory/sintegra.h"
#include "statutory/substplaca.h"
#include "pos-model/consultas.h"
#include "pos-model/credito.h"
#include "sale/encerramento.h"
#include "sale/novartis.h"
#include "pos-model/registros.h"
#include "pos-records/tax/cst.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-records/documents/gravalog.h"
#include "records/financeiro.h"
#include "general/cidades.h"
#include "sync/sincronizacaojava.h"
#include "platform/db/db.h"
#include "general/funcoesmirvano.h"

// Supplies the base data module's bodies that do some work of their own, together with those the
// operation lists generate by kind. The constructor calls CriaItensVendidos, and
// ConfirmaImpressaoItem later writes each printed item through KbmItensVendidos, which must be set
// by then. That method also draws the item's second description from DescricaoComplementarItem.
// Without a fiscal printer, the rate methods work with default prefixes.
TDmPdvFisc::~TDmPdvFisc() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Of the kinds defined here, this is the only one that produces a body; the parameters go unused
// in it, hence the suppressed warning.
#define MV_PADRAO_NULO(R, ASSINATURA) \
    R ASSINATURA { return nullptr; }
// This kind and the ones below expand to nothing, so an operation marked with them gets no
// definition from the lists. Generating one here as well would define a hand-written body twice.
#define MV_PADRAO_ZERO(R, ASSINATURA)
#define MV_PADRAO_TRUE(R, ASSINATURA)
#define MV_PADRAO_NADA(R, ASSINATURA)
#define MV_PADRAO_ABSTRATO(R, ASSINATURA)
#define MV_PADRAO_PROPRIO(R, ASSINATURA)
// The kind D is pasted onto the prefix to choose the macro: NULO selects MV_PADRAO_NULO. A new
// kind in the lists needs its own macro here, or the expansion does not compile.
#define MV_DMPDVFISC_DEFINE(R, N, P, D) MV_PADRAO_##D(R, TDmPdvFisc::N P)
MV_DMPDVFISC_OPERACOES(MV_DMPDVFISC_DEFINE)
// PAF-ECF mirrors and statutory registers, cash, payment and day checks.
MV_DMPDVFISC_OPERACOES_PAF(MV_DMPDVFISC_DEFINE)
// Fuel installation and integrity records, exchanges, interest, card payments, operators.
MV_DMPDVFISC_OPERACOES_POSTO(MV_DMPDVFISC_DEFINE)
#undef MV_DMPDVFISC_DEFINE
#undef MV_PADRAO_NULO
#undef MV_PADRAO_ZERO
#undef MV_PADRAO_TRUE
#undef MV_PADRAO_NADA
#undef MV_PADRAO_ABSTRATO
#undef MV_PADRAO_PROPRIO
#pragma GCC diagnostic pop

TDmPdvFisc::TDmPdvFisc() { CriaItensVendidos(); }

// Returns an empty list, not null, so a caller can loop over it without a test.
std::unique_ptr<TColProdutos> TDmPdvFisc::CarregaItensCupom() { return std::make_unique<TColProdutos>(); }
std::unique_ptr<TColProdutos> TDmPdvFisc::CarregaItensPedido() { return std::make_unique<TColProdutos>(); }

// CancelaCupom, CancelaNFCe, CancelaCFe and CancelaNFSe: cancel_document.cpp.

bool TDmPdvFisc::GravaSintegra60() {
    const std::string arquivo = plat::BesideExe("SINTEGRA.TXT");
    if (!plat::FileExists(arquivo)) return false;
    std::ifstream entrada(arquivo, std::ios::binary);
    std::string linha;
    while (std::getline(entrada, linha)) {
        // Binary mode can leave the carriage return of a CRLF ending on the line, so it is removed
        // before the line reaches the reader.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const std::string tipo = linha.substr(0, 3);
        if (tipo == "60A" || tipo == "60D" || tipo == "60I" || tipo == "60M" || tipo == "60R")
            if (LeitorSintegra60) LeitorSintegra60(tipo, linha);
    }
    return true;
}

// The sources replace one another and are not joined: a non-empty lot text wins over the grade,
// and the grade over the serials. Grade "0000" stands for no grade. The result is cut to 50 chars.
std::string TDmPdvFisc::DescricaoComplementarItem(classProduto::TProduto* Produto) {
    std::string texto;
    if (Produto->Seriais) texto = Produto->Seriais->getTexto();
    if (Produto->GetCodGrade() != "0000") {
        TParamsEcf* params = ParamsEcf();
        texto = params && params->MostrarCodGradeNaVenda
                    ? Produto->GetCodGrade() + " - " + Produto->GetDescricaoGrade()
                    : Produto->GetDescricaoGrade();
    }
    if (Produto->Lotes) {
        const std::string lotes = Produto->Lotes->getTexto();
        if (!lotes.empty()) texto = lotes;
    }
    return texto.substr(0, 50);
}

// The order of the tests decides: an item with SubsTrib "S" and a rate of 18 gets the substitution
// prefix, not the rate's index. Without a positive rate, ClasseIsencao "0" means exempt and any
// other value non-incidence.
std::string TDmPdvFisc::RetornaAliquotaEcf(classProduto::TProduto* Produto) {
    TJixImp* dispositivo = ImpressoraFiscal();
    const TPrefixosAliquota prefixos = dispositivo ? dispositivo->prefixosAliquota : TPrefixosAliquota{};
    const bool servico = Produto->TipoProd == "S";
    if (Produto->SubsTrib == "S") return servico ? prefixos.SubstituicaoISS : prefixos.SubstituicaoICMS;
    if (Produto->Aliquota > 0) return BuscaIndiceAliquota(Produto->TipoAliquota, Produto->BaseIcms, Produto->Aliquota);
    if (Produto->ClasseIsencao != "0") return servico ? prefixos.NaoIncidenciaISS : prefixos.NaoIncidenciaICMS;
    return servico ? prefixos.IsencaoISS : prefixos.IsencaoICMS;
}

// Indice counts from 0 while the stored item number counts from 1, so index 0 becomes "001". The
// fields must be set between Append and Post, which open and complete the row.
void TDmPdvFisc::ConfirmaImpressaoItem(int Indice) {
    TParamsEcf& params = CriaParamsEcf();
    classProduto::TProduto* produto = ColProdutos().GetItem(Indice);
    TJixImp* dispositivo = ImpressoraFiscal();
    TControlePDV* controle = ControlePDV();
    TFuncoesMirvano f;
    TItensVendidos& t = *KbmItensVendidos;

    t.Append();
    t.SetCampo("PDV", params.Pdv);
    // The electronic devices answer their document number (NFC-e, NFS-e) here.
    t.SetCampo("Cupom", dispositivo ? dispositivo->getNumeroCupom() : std::string());
    t.SetCampo("Item", f.ZerosEsquerda(plat::IntToStr(Indice + 1), 3));
    t.SetCampo("CodProd", produto->GetCodigoImpressao());
    t.SetCampo("Descricao", produto->GetDescricao());
    t.SetCampo("Descricao2", DescricaoComplementarItem(produto));
    t.SetCampo("Quantidade", f.FormataDecimais(params.DecimaisQuant, f.AjustaQuantidade(produto->Quantidade)));
    t.SetCampo("VlrUnit", f.FormataDecimais(params.DecimaisValor, f.AjustaValorUnitario(produto->PrecoUnit)));
    t.SetCampo("ValorDesc", f.FormataDecimais(2, f.AjustaDecimais(2, produto->DescontoVlr)));
    t.SetCampo("ValorAcres", f.FormataDecimais(2, f.AjustaDecimais(2, produto->AcrescimoVlr)));
    t.SetCampo("TipDesc", produto->GetTipoDesconto());
    t.SetCampo("Fundo", "");
    t.SetCampo("UnidadeSai", produto->GetUnidadeSaida());

    const std::string aliquota = f.FormataDecimais(2, produto->Aliquota);
    // Electronic documents store the numeric rate in every case; otherwise an item whose code
    // equals one of the six no-rate prefixes stores that code instead.
    if (controle && controle->usaDocumentoEletronico()) {
        t.SetCampo("AliqIcm", aliquota);
    } else {
        const TPrefixosAliquota prefixos = dispositivo ? dispositivo->prefixosAliquota : TPrefixosAliquota{};
        const std::string codigo = produto->GetCodAliquota();
        const bool semAliquota = codigo == prefixos.SubstituicaoICMS || codigo == prefixos.NaoIncidenciaICMS ||
                                 codigo == prefixos.IsencaoICMS || codigo == prefixos.SubstituicaoISS ||
                                 codigo == prefixos.NaoIncidenciaISS || codigo == prefixos.IsencaoISS;
        t.SetCampo("AliqIcm", semAliquota ? codigo : aliquota);
    }

    // Quantity and price are brought to their configured decimals before multiplying: 2 x 5.25
    // with discount 1.00 and surcharge 0.50 gives 10.00.
    const double d = f.AjustaDecimais(params.DecimaisQuant, produto->Quantidade) *
                         f.Arredonda(params.DecimaisValor, produto->PrecoUnit) -
                     produto->DescontoVlr + produto->AcrescimoVlr;
    double total;
    // The rounding follows the document type, with SAT tested first. Outside the electronic types
    // the controller's own item total is used, and d only when there is no controller.
    if (params.UsaSatCfe) total = TFuncoes::arredondaPar(2, 0.00001, d);
    else if (params.UsaNFCe || params.UsaNFSe) total = TFuncoes::arredonda(d, 2);
    else total = controle ? controle->getTotalItemAtual() : d;
    t.SetCampo("TotalItem", plat::FormatFloat("#0.00", total));
    t.SetCampo("Cancelado", "N");
    t.Post();
}
