// The CNAB 400 readers of Unibanco, Caixa (model 2) and Banco Real, and Caixa's choice of layout.
#include <optional>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/utilretorno.h"

#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "backoffice/customers/rotinascadastro.h"

namespace {
using retornoutil::R2;
} // namespace

// ---- Unibanco -------------------------------------------------------------------------------------

bool TProcessaRetorno::FRetornoUnibanco() {
    // No credit date is read from the lines of this layout, so one left in the member by an
    // earlier run must not stay behind.
    DtCreditoRet.clear();
    Texto.Rewind();
    const std::string l1 = Texto.ReadLn();
    // The three digits of the file are filled to four before they are compared: "409" becomes
    // "0409", the form the check below expects.
    CodBancoRet = StrZero(Campo(l1, 77, 3), 4);
    NomeBancoRet = plat::Trim(Campo(l1, 80, 8));
    DefineDataArquivo(Campo(l1, 95, 6), true);
    // One mark in the header chooses the detail layout for the whole file. It has to be read here,
    // because the loop skips the header line.
    const bool ceret = plat::UpperCase(Campo(l1, 115, 5)) == "CERET";
    const std::string l2 = Texto.ReadLn();
    // Each check runs and reports into falha, and the file is refused once, after the last of
    // them. This happens before any line is posted, so a wrong file leaves no half-done run.
    std::string falha;
    ConfereCampo(falha, CodBancoRet == "0409", 1, l1, "banco", 77, 3, "\"409\"");
    ConfereCampo(falha, Campo(l1, 3, 7) == "RETORNO", 1, l1, "tipo de arquivo", 3, 7, "\"RETORNO\"");
    ConfereCampo(falha, plat::Pos("UNIBANCO", plat::UpperCase(NomeBancoRet)) > 0, 1, l1, "nome do banco", 80, 8,
                 "\"UNIBANCO\"");
    ConfereCampo(falha, Campo(l2, 1, 1) == "1", 2, l2, "tipo de registro", 1, 1, "\"1\"");
    if (!falha.empty()) return ArquivoInvalido("do Unibanco.", falha);
    const std::string conta = Campo(l2, 22, 6);
    if (!IdentificaConta([&](const std::string& c) { return plat::Pos(conta, c) > 0; }, conta, Campo(l2, 18, 4)))
        return false;
    ConfereRegistros(Texto, 400);
    // The checks above have consumed two lines, and the second is already a title. Without going
    // back to the start, the first title of the file would be skipped.
    Texto.Rewind();
    DtMovimentoRun.clear();
    const size_t rodadas = Texto.Linhas.size();
    for (size_t r = 0; r < rodadas; ++r) {
        const std::string l = Texto.ReadLn();
        // Taken right after the read, so that it names the line just read. The field readers below
        // receive it together with the column and field name.
        const size_t n = Texto.NumeroLinha();
        Progresso();
        // Header, trailer and other record types are passed over here, before the length and the
        // fields of a title line are examined.
        if (Campo(l, 1, 1) != "1") continue;
        ConfereTamanho(l, n, 400);
        CodOcorrencia = Campo(l, 109, 2);
        DtOcorrenciaRet = DataLinha(l, n, 111, 6, "data de ocorrência");
        DtVencimentoRet = DataLinha(l, n, 147, 6, "data de vencimento");
        VlrTituloRet = ValorLinha(l, n, 153, 13, "valor do título");
        VlrTarifaRet = ValorOpcional(l, n, 176, 13, "tarifa");
        const double abatimento = ValorOpcional(l, n, 228, 13, "abatimento");
        // This reader folds the abatement into the discount: an abatement of 1.50 and a discount
        // of 2.00 leave 3.50 in VlrDescontoRet. The settlement below therefore sets no separate
        // abatement total, as the Caixa and Real readers do.
        VlrDescontoRet = R2(abatimento + ValorOpcional(l, n, 241, 13, "desconto"));
        // Only the three codes that are posted as settlements below read the paid amount through
        // ValorPagoLiquidacao. A code added to that branch must be added here too, and to the
        // report condition further down.
        VlrPagoRet = CodOcorrencia == "06" || CodOcorrencia == "07" || CodOcorrencia == "08"
                         ? ValorPagoLiquidacao(l, n, 254, 13)
                         : ValorLinha(l, n, 254, 13, "valor pago");
        VlrJurosRet = ValorOpcional(l, n, 267, 13, "juros e multa");
        // In the common layout the line carries the document key: type in columns 38-39, client in
        // 40-47, document in 49-63. Column 48 is passed over.
        if (!ceret) {
            TipoDoctoRet = Campo(l, 38, 2);
            CodClienteRet = Campo(l, 40, 8);
            CodDoctoRet = plat::Trim(Campo(l, 49, 15));
            SeuNumeroRet = Campo(l, 117, 10);
            NossoNumeroRet = Campo(l, 127, 11);
            // Two charges make up the fee in this layout: 1.20 in the first field and 0.30 in the
            // second are registered as 1.50.
            VlrTarifaRet += ValorOpcional(l, n, 189, 13, "tarifa adicional");
            MotivosRet = Campo(l, 380, 6);
        } else {
            // This layout gives no document key. The members still hold the key of the previous
            // line, or of the title found for it, so they are emptied here; otherwise the search
            // would look for that earlier title with this line's money.
            TipoDoctoRet.clear();
            CodClienteRet.clear();
            CodDoctoRet.clear();
            NossoNumeroRet = Campo(l, 63, 15);
            SeuNumeroRet = NossoNumeroRet;
            MotivosRet = Campo(l, 378, 8);
        }
        // Derived from the number just read, so it must come after both layouts have set
        // NossoNumeroRet.
        NossoNumeroDV = NossoNumeroComDV(NossoNumeroRet);
        RegraDataMovimento();
        // With this option the movement date serves as the credit date of the settlement, so it
        // can be taken only after RegraDataMovimento has run for the line.
        if (ParaRec.USARDTCREDLIQ == 1) DtCreditoLiq = DtMovimento;
        // The fee context starts empty for each line, so that nothing of the previous title's fee
        // is carried over. It must be complete before PRegistraTarifa is called.
        Tarifa = TContextoTarifa{};
        Tarifa.CodEmpresa = CodEmpresaLogada;
        Tarifa.CodCliente = CodClienteRet;
        Tarifa.CodDocto = CodDoctoRet;
        Tarifa.TipoDocto = TipoDoctoRet;
        double saldo = 0;
        // When a title is found, its own key replaces the one from the line. In the "CERET" layout
        // this is where the key comes from, since the line has none.
        if (FLocalizaTitulo(CodClienteRet, TipoDoctoRet, CodDoctoRet, NossoNumeroRet)) {
            const TTitulo& t = *TituloAceito;
            // What is still open on the title: 100.00 less a discount of 5.00, 20.00 already paid
            // and nothing returned leaves 75.00. If no title is found, the balance stays 0.
            saldo = R2(t.ValorDocto - t.ValorDesc - t.ValorPago - t.ValorDevol);
            CodClienteRet = t.CodCliente;
            TipoDoctoRet = t.TipoDocto;
            CodDoctoRet = t.CodDocto;
        }
        // Received plus discount, less the open balance: 70.00 + 5.00 - 75.00 gives 0. A negative
        // result means that the line covers less than was open. Interest is not part of it, and
        // without a title the whole amount counts as difference.
        VlrDiferencaRet = R2(VlrPagoRet + VlrDescontoRet - saldo);
        Tarifa.CodOcorrencia = CodOcorrencia;
        Tarifa.Motivos = MotivosRet;
        Tarifa.Valor = VlrTarifaRet;
        Tarifa.DtOcorrencia = DtOcorrenciaRet;
        Tarifa.DtVencimento = DtVencimentoRet;
        Tarifa.NossoNumero = NossoNumeroDV;
        Tarifa.LinhaArquivo = l;
        // Called for each title line whatever its occurrence code, so a fee is handed on even when
        // none of the branches below applies.
        PRegistraTarifa();
        // Every title line ends in one section of the report.
        const TLinhaRelatorio linha(*this, CodOcorrencia == "02" || CodOcorrencia == "03" || CodOcorrencia == "06" ||
                                               CodOcorrencia == "07" || CodOcorrencia == "08");
        if (CodOcorrencia == "02") {
            // The search is repeated with an empty bank number, leaving only the document key to
            // find the title by. Its return value is not used; the branches below look at
            // TituloAceito.
            FLocalizaTitulo(CodClienteRet, TipoDoctoRet, CodDoctoRet, "");
            if (!TituloAceito && !PListaOutroBanco())
                PGravaOcorrencia(CodEmpresaLogada, SeuNumeroRet, "1",
                                 "Registro não encontrado no sistema - " + TipoDoctoRet + CodClienteRet + "*" + CodDoctoRet,
                                 VlrJurosRet, VlrDescontoRet, VlrTituloRet, VlrPagoRet, DtOcorrenciaRet, DtVencimentoRet,
                                 CodClienteRet, NossoNumeroDV);
            else if (TituloAceito)
                GravaNossoNumero(CodClienteRet, TipoDoctoRet, CodDoctoRet, NossoNumeroRet);
        } else if (CodOcorrencia == "03") {
            Rejeicao();
        } else if (CodOcorrencia == "06" || CodOcorrencia == "07" || CodOcorrencia == "08") {
            TEscolhasLiquidacao e;
            // The balance worked out above is handed over with the two switches turned off. The
            // Caixa and Real readers leave these three choices at their defaults.
            e.saldoAberto = saldo;
            e.saldoNaPostagem = false;
            e.descontoAbatimento = false;
            e.nossoNumeroGravado = NossoNumeroRet;
            PostaLiquidacao(e);
        }
    }
    FimDeArquivo();
    return true;
}

// ---- Caixa ----------------------------------------------------------------------------------------

bool TProcessaRetorno::FRetornoCaixa() {
    // The model in the collection parameters, not the content of the file, selects the reader. A
    // model without a case gives false, and no message is shown here.
    switch (ParamRem.Modelo) {
    case 2: return FRetornoCaixa400();
    case 8: return FRetornoCaixa240Modelo8();
    case 9: return FRetornoCaixa240Modelo9();
    case 11: {
        // Model 11 is looked up in the table of readers by bank and model, and a missing entry
        // gives false. LeitoresRetorno() must return the same container on both calls, because the
        // iterator of one is compared with the end of the other.
        auto it = LeitoresRetorno().find("0104/11");
        return it != LeitoresRetorno().end() && it->second(*this);
    }
    default: return false;
    }
}

// Checks the header and the first title line, identifies the account, then goes through the file
// again from the top, one title per type "1" line. False means that it was refused before any
// title was handled; a finished run gives true even if single lines ended up as rejections or as
// titles not found.
bool TProcessaRetorno::FRetornoCaixa400() {
    if (!FVerificaArquivo(400)) return false;
    Texto.Rewind();
    const std::string l1 = Texto.ReadLn();
    CodBancoRet = StrZero(Campo(l1, 77, 3), 4);
    NomeBancoRet = plat::Trim(Campo(l1, 80, 15));
    DefineDataArquivo(Campo(l1, 95, 6), true);
    const std::string l2 = Texto.ReadLn();
    // A bank's test file ("R.TESTE") would settle real titles: it is refused like any other wrong header.
    std::string falha;
    ConfereCampo(falha, CodBancoRet == "0104", 1, l1, "banco", 77, 3, "\"104\"");
    ConfereCampo(falha, Campo(l1, 3, 7) == "RETORNO", 1, l1, "tipo de arquivo", 3, 7, "\"RETORNO\"");
    // The whole name must match, in capitals. It was trimmed when read, so the blanks that fill
    // the 15 columns do not count.
    ConfereCampo(falha, NomeBancoRet == "C ECON FEDERAL", 1, l1, "nome do banco", 80, 15, "\"C ECON FEDERAL\"");
    ConfereCampo(falha, Campo(l2, 1, 1) == "1", 2, l2, "tipo de registro", 1, 1, "\"1\"");
    if (!falha.empty()) return ArquivoInvalido("da Caixa Econ. Federal.", falha);
    const std::string conta = Campo(l2, 34, 8);
    if (!IdentificaConta([&](const std::string& c) { return plat::Pos(conta, c) > 0; }, conta, Campo(l2, 27, 4)))
        return false;
    ConfereRegistros(Texto, 400);
    Texto.Rewind();
    // Cleared before the loop because it is filled there only when the credit date option is on.
    DtCreditoRet.clear();
    DtMovimentoRun.clear();
    const size_t rodadas = Texto.Linhas.size();
    for (size_t r = 0; r < rodadas; ++r) {
        const std::string l = Texto.ReadLn();
        const size_t n = Texto.NumeroLinha();
        Progresso();
        if (Campo(l, 1, 1) != "1") continue;
        ConfereTamanho(l, n, 400);
        // The key follows another order than in the other two readers: client in columns 38-45,
        // type in 46-47, document in 48-62. Together they are the 25 characters quoted in the "not
        // found" message below.
        CodClienteRet = Campo(l, 38, 8);
        TipoDoctoRet = Campo(l, 46, 2);
        CodDoctoRet = Campo(l, 48, 15);
        NossoNumeroRet = Campo(l, 63, 11);
        NossoNumeroDV = NossoNumeroComDV(NossoNumeroRet);
        MotivosRet = Campo(l, 80, 3);
        CodOcorrencia = Campo(l, 109, 2);
        DtOcorrenciaRet = DataLinha(l, n, 111, 6, "data de ocorrência");
        SeuNumeroRet = Campo(l, 117, 10);
        DtVencimentoRet = DataLinha(l, n, 147, 6, "data de vencimento");
        VlrTituloRet = ValorLinha(l, n, 153, 13, "valor do título");
        VlrTarifaRet = ValorOpcional(l, n, 176, 13, "tarifa");
        // Kept apart from the discount, unlike in the Unibanco reader. The two are added only when
        // the line is a settlement.
        const double abatimento = ValorOpcional(l, n, 228, 13, "abatimento");
        VlrDescontoRet = ValorOpcional(l, n, 241, 13, "desconto");
        // These are the two codes posted as settlements below; the list here, the report condition
        // and that branch must stay in step.
        VlrPagoRet = CodOcorrencia == "21" || CodOcorrencia == "22" ? ValorPagoLiquidacao(l, n, 254, 13)
                                                                    : ValorLinha(l, n, 254, 13, "valor pago");
        VlrJurosRet = ValorOpcional(l, n, 267, 13, "juros e multa");
        // Must precede the credit date block, which falls back on DtMovimento and then overwrites
        // it.
        RegraDataMovimento();
        Tarifa = TContextoTarifa{};
        Tarifa.CodEmpresa = CodEmpresaLogada;
        Tarifa.CodCliente = CodClienteRet;
        Tarifa.CodDocto = CodDoctoRet;
        Tarifa.TipoDocto = TipoDoctoRet;
        if (ParaRec.USARDTCREDLIQ == 1) {
            DtCreditoRet = DataLinha(l, n, 294, 6, "data de crédito");
            // A credit date whose value is 0 counts as not given, and the movement date takes its
            // place. Otherwise the movement date is itself replaced by the credit date, so with
            // the option on all three dates are equal after this block.
            if (DataRetorno(DtCreditoRet).value == 0) DtCreditoRet = DtMovimento;
            DtCreditoLiq = DtCreditoRet;
            DtMovimento = DtCreditoRet;
        }
        // The result is left in TituloAceito, which the confirmation branch below tests instead of
        // the return value.
        FLocalizaTitulo(Tarifa.CodCliente, Tarifa.TipoDocto, Tarifa.CodDocto, NossoNumeroRet);
        Tarifa.CodOcorrencia = CodOcorrencia;
        Tarifa.Motivos = MotivosRet;
        Tarifa.Valor = VlrTarifaRet;
        Tarifa.DtOcorrencia = DtOcorrenciaRet;
        Tarifa.DtVencimento = DtVencimentoRet;
        Tarifa.NossoNumero = NossoNumeroDV;
        Tarifa.LinhaArquivo = l;
        PRegistraTarifa();
        // Every title line ends in one section of the report.
        const TLinhaRelatorio linha(*this, CodOcorrencia == "01" || CodOcorrencia == "99" || CodOcorrencia == "21" ||
                                               CodOcorrencia == "22");
        if (CodOcorrencia == "01") {
            if (TituloAceito) {
                const TTitulo& t = *TituloAceito;
                // The key is that of the title found, not the text of the line, which may differ
                // when the title was found by its bank number.
                GravaNossoNumero(t.CodCliente, t.TipoDocto, t.CodDocto, NossoNumeroRet);
            } else if (!PListaOutroBanco()) {
                PGravaOcorrencia(CodEmpresaLogada, SeuNumeroRet, "1",
                                 "Registro não encontrado no sistema - " + Campo(l, 38, 25), VlrJurosRet, VlrDescontoRet,
                                 VlrTituloRet, VlrPagoRet, DtOcorrenciaRet, DtVencimentoRet, CodClienteRet, NossoNumeroDV);
            }
        } else if (CodOcorrencia == "99") {
            Rejeicao();
        } else if (CodOcorrencia == "21" || CodOcorrencia == "22") {
            // Each part is rounded to cents before the sum: 1.50 and 2.00 give 3.50. It has to be
            // set before PostaLiquidacao, which is not given it as an argument.
            VlrAbatDescRet = R2(abatimento) + R2(VlrDescontoRet);
            TEscolhasLiquidacao e;
            e.nossoNumeroGravado = NossoNumeroDV;
            PostaLiquidacao(e);
        }
    }
    FimDeArquivo();
    return true;
}

// ---- Banco Real -----------------------------------------------------------------------------------

bool TProcessaRetorno::FRetornoReal() {
    DtCreditoRet.clear();
    Texto.Rewind();
    const std::string l1 = Texto.ReadLn();
    // Both lines are read before any check, since the last check and the account identification
    // need the first title line.
    const std::string l2 = Texto.ReadLn();
    CodBancoRet = StrZero(Campo(l1, 77, 3), 4);
    NomeBancoRet = plat::Trim(Campo(l1, 80, 10));
    DefineDataArquivo(Campo(l1, 95, 6), true);
    std::string falha;
    ConfereCampo(falha, CodBancoRet == "0356", 1, l1, "banco", 77, 3, "\"356\"");
    ConfereCampo(falha, Campo(l1, 3, 7) == "RETORNO", 1, l1, "tipo de arquivo", 3, 7, "\"RETORNO\"");
    ConfereCampo(falha, plat::Pos("BANCO REAL", plat::UpperCase(NomeBancoRet)) > 0, 1, l1, "nome do banco", 80, 10,
                 "\"BANCO REAL\"");
    ConfereCampo(falha, Campo(l2, 1, 1) == "1", 2, l2, "tipo de registro", 1, 1, "\"1\"");
    if (!falha.empty()) return ArquivoInvalido("do Bco. Real", falha);
    const std::string conta = Campo(l2, 24, 7);
    if (!IdentificaConta([&](const std::string& c) { return plat::Pos(conta, c) > 0; }, conta, Campo(l2, 19, 4)))
        return false;
    ConfereRegistros(Texto, 400);
    Texto.Rewind();
    DtMovimentoRun.clear();
    for (size_t r = 0; r < Texto.Linhas.size(); ++r) {
        const std::string l = Texto.Linhas[r];
        const size_t n = r + 1;
        Progresso();
        if (Campo(l, 1, 1) != "1") continue;
        ConfereTamanho(l, n, 400);
        // A local copy of the document as the file gives it. The report rows below use it, so they
        // show the file's text even if CodDoctoRet is changed while the title is searched or
        // posted.
        const std::string documento = Campo(l, 49, 14);
        TipoDoctoRet = Campo(l, 38, 2);
        CodClienteRet = Campo(l, 40, 8);
        CodDoctoRet = documento;
        NossoNumeroRet = Campo(l, 65, 7);
        NossoNumeroDV = NossoNumeroComDV(NossoNumeroRet);
        CodOcorrencia = Campo(l, 109, 2);
        DtOcorrenciaRet = DataLinha(l, n, 111, 6, "data de ocorrência");
        SeuNumeroRet = Campo(l, 117, 10);
        DtVencimentoRet = DataLinha(l, n, 147, 6, "data de vencimento");
        VlrTituloRet = ValorLinha(l, n, 153, 13, "valor do título");
        VlrTarifaRet = ValorOpcional(l, n, 176, 13, "tarifa");
        const double abatimento = ValorOpcional(l, n, 228, 13, "abatimento");
        VlrDescontoRet = ValorOpcional(l, n, 241, 13, "desconto");
        // Code "06" is the only one this reader posts as a settlement, so it alone reads the paid
        // amount through ValorPagoLiquidacao.
        VlrPagoRet = CodOcorrencia == "06" ? ValorPagoLiquidacao(l, n, 254, 13) : ValorLinha(l, n, 254, 13, "valor pago");
        VlrJurosRet = ValorOpcional(l, n, 267, 13, "juros e multa");
        MotivosRet = plat::Trim(Campo(l, 342, 50));
        RegraDataMovimento();
        if (ParaRec.USARDTCREDLIQ == 1) {
            DtCreditoRet = DataLinha(l, n, 296, 6, "data de crédito");
            // The fallback differs from Caixa's: a missing credit date becomes the working date of
            // the return, and DtMovimento is left as RegraDataMovimento set it.
            if (DataRetorno(DtCreditoRet).value == 0) DtCreditoRet = DataTrabalhoRetorno();
            DtCreditoLiq = DtCreditoRet;
        }
        Tarifa = TContextoTarifa{};
        Tarifa.CodEmpresa = CodEmpresaLogada;
        Tarifa.CodCliente = CodClienteRet;
        Tarifa.CodDocto = documento;
        Tarifa.TipoDocto = TipoDoctoRet;
        FLocalizaTitulo(Tarifa.CodCliente, Tarifa.TipoDocto, Tarifa.CodDocto, NossoNumeroRet);
        Tarifa.CodOcorrencia = CodOcorrencia;
        Tarifa.Motivos = MotivosRet;
        Tarifa.Valor = VlrTarifaRet;
        Tarifa.DtOcorrencia = DtOcorrenciaRet;
        Tarifa.DtVencimento = DtVencimentoRet;
        Tarifa.NossoNumero = NossoNumeroDV;
        Tarifa.LinhaArquivo = l;
        PRegistraTarifa();
        // Builds a row of the "not processed" list from the values of the current line, read at
        // the moment of the call. The company is left as two blanks, and the ValorLiquido column
        // receives the title's face value.
        auto naoProcessado = [&](const std::string& nome) {
            TLinhaValores v;
            v.CodEmpresa = "  ";
            v.Documento = documento;
            v.NossoNumero = NossoNumeroDV;
            v.Nome = nome;
            v.Dt_Vencimento = DtVencimentoRet;
            v.Dt_Ocorrencia = DtOcorrenciaRet;
            v.ValorPago = R2(VlrPagoRet);
            v.ValorLiquido = R2(VlrTituloRet);
            v.Desconto = R2(VlrDescontoRet);
            v.Acrescimos = R2(VlrJurosRet);
            Tabelas.AddNaoProcessado(std::move(v));
        };
        // The fallback text is used both when no title was accepted and when the title's client
        // has no record. A name that is found is cut to 47 characters.
        auto nomeDoTitulo = [&](const char* semNome) {
            if (!TituloAceito) return std::string(semNome);
            bool achou = false;
            const std::string nome = NomeCliente(TituloAceito->CodCliente, achou);
            return achou ? nome.substr(0, 47) : std::string(semNome);
        };
        // Every title line ends in one section of the report: Banco Real's own lists, or its titles not
        // processed.
        const TLinhaRelatorio linha(*this, CodOcorrencia == "02" || CodOcorrencia == "03" || CodOcorrencia == "05" ||
                                               CodOcorrencia == "06" || CodOcorrencia == "25");
        if (CodOcorrencia == "02") {
            // As for Unibanco, the title to be given the bank's number is searched by document key
            // alone, and the key used for writing is the one of the title found.
            FLocalizaTitulo(Tarifa.CodCliente, Tarifa.TipoDocto, Tarifa.CodDocto, "");
            if (TituloAceito) {
                const TTitulo& t = *TituloAceito;
                GravaNossoNumero(t.CodCliente, t.TipoDocto, t.CodDocto, NossoNumeroRet);
            } else if (!PListaOutroBanco()) {
                // One section per line: Banco Real's own list of titles not processed tells it.
                naoProcessado("NOSSO NÚMERO NÃO FOI GRAVADO NO TÍTULO");
            }
        } else if (CodOcorrencia == "03") {
            // Banco Real's own list of rejections is the line's one section.
            Tabelas.AddRejeitado({"  ", "", "", documento, NossoNumeroDV, FMsgRejeicao(MotivosRet, CodBanco)});
        } else if (CodOcorrencia == "05") {
            // This code is only listed, under the client's name if there is one; no settlement is
            // posted from this branch.
            naoProcessado(nomeDoTitulo("CLIENTE NAO LOCALIZADO"));
        } else if (CodOcorrencia == "06") {
            VlrAbatDescRet = R2(abatimento) + R2(VlrDescontoRet);
            TEscolhasLiquidacao e;
            e.nossoNumeroGravado = NossoNumeroRet;
            // Takes the place of a title that cannot be found: the payment goes to this bank's own
            // list. The callback refers to locals of this loop pass, so it must not be kept after
            // PostaLiquidacao returns.
            e.semTitulo = [&] { naoProcessado("CLIENTE NAO LOCALIZADO"); };
            PostaLiquidacao(e);
        } else if (CodOcorrencia == "25") {
            // Only a row in the registry-office list; this branch changes nothing on the title.
            Tabelas.AddCartorio({CodEmpresaLogada, documento, NossoNumeroDV, nomeDoTitulo("CLIENTE NAO IDENTIFICADO")});
        }
    }
    // Reached only after the last line has been handled; a file refused by the checks above
    // returns before it.
    FimDeArquivo();
    return true;
}
