// The final report of a return run: the page header and the sections, from the result tables.
#include "backoffice/bank-collection/retorno/relatorioretorno.h"

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/utilretorno.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "search-print/printer/printfast.h"

namespace {
// The rules, the page width and the room left for a reason text come from this one number; the
// fixed columns below do not, so narrowing it means moving them by hand.
constexpr int kLargura = 159;
const std::string kTraco(kLargura, '-');
const std::string kIgual(kLargura, '=');
const char* const kInterrompido = "**** RELATORIO INTERROMPIDO PELO USUARIO ****";
} // namespace

void TSaidaPrintFast::imprime(const std::string& texto, int coluna, bool fimLinha) { pf_.imprime("", texto, coluna, fimLinha); }
void TSaidaPrintFast::finaliza() { pf_.finaliza(); }

// Builds the current line in atual_ and hands it to Linhas only when a call carries fimLinha, so a
// row has to be closed to be kept.
void TSaidaMemoria::imprime(const std::string& texto, int coluna, bool fimLinha) {
    // Pads only when the column lies ahead: "ab" at 0 followed by "x" at 4 gives "ab", two blanks
    // and "x". A column already passed adds no blank and the text is joined on directly.
    if (coluna > coluna_) atual_.append(static_cast<size_t>(coluna - coluna_), ' ');
    atual_ += texto;
    // A text printed past its column moves the line on from where it really ends.
    coluna_ = static_cast<int>(atual_.size());
    if (fimLinha) {
        Linhas.push_back(atual_);
        atual_.clear();
        coluna_ = 0;
    }
}

std::string TituloTipoOcorrencia(int tipo) {
    static const char* const titulos[] = {
        "DOCUMENTOS NAO ENCONTRADOS NA BASE DE DADOS",
        "DOCUMENTOS REJEITADOS",
        "DOCUMENTOS NAO PROCESSADOS",
        "DOCUMENTOS LIQUIDADOS",
        "DOCUMENTOS NAO LIQUIDADOS - TITULOS SEM REGISTRO",
        "DOCUMENTOS ENVIADOS A CARTÓRIO",
        "DOCUMENTOS QUE NÃO GERARAM MOVIMENTAÇÃO BANCÁRIA DE TARIFA",
        "DOCUMENTOS QUE NÃO GERARAM MOVIMENTAÇÃO BANCÁRIA DE TARIFA MAS JÁ EXISTE MOVIMENTAÇÃO NA BASE DE DADOS",
        "DOCUMENTOS QUE NÃO GERARAM MOVIMENTAÇÃO DE CAIXA",
    };
    // Kinds count from 1 and the array from 0, so kind 4 reads titulos[3], "DOCUMENTOS
    // LIQUIDADOS". The range check keeps the index inside the nine entries.
    return tipo >= 1 && tipo <= 9 ? titulos[tipo - 1] : "";
}

// Sections 1 to 9 take the fixed title and ignore the one passed in; any other number keeps the
// caller's title.
std::string TProcessaRetorno::FTituloSecao(int secao, const std::string& titulo) {
    return secao >= 1 && secao <= 9 ? TituloTipoOcorrencia(secao) : titulo;
}

// Pads on the left by what is missing from 11: 1234.5 formats to 8 characters and gets 3 blanks,
// 999999.99 to 10 and gets 1. The size test also keeps the unsigned subtraction from wrapping on
// longer amounts.
std::string ValorRelatorio(double valor) {
    const std::string s = plat::Trim(plat::FormatFloat("###,##0.00", valor));
    // A million or more is 12 characters: printed whole rather than losing its first digit.
    return s.size() >= 11 ? s : std::string(11 - s.size(), ' ') + s;
}

// Fills only the page header and width; the rows are printed later by PImprimeSecoes, whose
// columns must agree with the headings set here.
void TProcessaRetorno::PreparaRelatorio(TPrintFast& pf) {
    THeaderData& h = pf.HeaderData;
    h.Title1 = "RELATORIO FINAL DO ARQUIVO";
    h.Left2 = NomeEmpresaRelatorio;
    h.Left3 = NomeSistemaRelatorio;
    // The bank code kept for the return wins; CodBanco is the fallback when that one is empty.
    std::string codigo = plat::Trim(CodBancoRet.empty() ? CodBanco : CodBancoRet);
    std::string nome = plat::Trim(NomeBancoRet);
    // The bank table is asked only when the return gave no name. A bank that is not found leaves
    // the name blank instead of stopping the report.
    if (nome.empty())
        if (const TBanco* b = LocalizaBanco(CodBanco)) nome = b->NomeBanco;
    h.Title2 = "Banco: " + codigo + " - " + nome;
    h.Title3 = "Data do arquivo processado: " + (AbaAPI ? DataTrabalhoRetorno() : DataArquivoRet);
    h.Right2 = "Usuário:" + NomeUsuarioLogado;
    // Each heading carries its own start column after the comma. Emp, No. Documento and Nosso
    // Numero sit at 0, 4 and 19, the same starts Valores uses, so a column moved in one place must
    // move in the other.
    h.ColHeader1 = "Emp,000;No. Documento,004;Nosso Numero,019;Cliente,39;Dt.Venc,87;Dt.Ocorr,98;Valor Pago,109;"
                   "Vlr Liquido,121;Desconto,137;Acrescimos,148";
    pf.PageWidth = kLargura;
}

// One warning broken by hand over three lines; the text does not wrap itself, so each piece closes
// its own line.
void TProcessaRetorno::PImprimeAvisos(TSaidaRelatorio& s) {
    s.imprime("DEVIDO A LIMITAÇÕES EXISTENTES NOS LAYOUTS BANCÁRIOS, OS DOCUMENTOS RELACIONADOS NAS SEÇÕES: NÃO "
              "PROCESSADOS, NÃO ENCONTRADOS NA BASE DE DADOS, NÃO LIQUIDADOS,",
              0, true);
    s.imprime("PODERÃO SER LISTADOS APENAS PELO SEU FINAL (10 CARACTERES). PARA ENCONTRÁ-LOS NA BASE DE DADOS, "
              "UTILIZAR A PESQUISA (LUPA) EXISTENTE APÓS EMITIR O RELATÓRIO ",
              0, true);
    s.imprime("ANALÍTICO DE VENCIMENTOS.", 0, true);
}

// Decides whether PImprimeSecoes prints at all, so a new section needs its table added here too,
// or a run holding only that section would print nothing. KbTarifa is not looked at: a run that
// only recorded charges counts as empty. QtdeEntradas is a counter without rows and is tested
// apart.
bool TProcessaRetorno::TabelasVazias() const {
    const TTabelasRetorno& t = Tabelas;
    return t.Liquidados.empty() && t.NaoProcessados.empty() && t.RetEmail.empty() && t.Rejeitados.empty() &&
           t.Cartorios.empty() && t.Protestos.empty() && t.kbmTransfProc.empty() && t.kbmTransfNaoProc.empty() &&
           t.GravaOcorrencias.empty() && t.kbmSemRateio.empty() && t.kbmTransferidos.empty() &&
           t.kbmNossoNumDupl.empty() && QtdeEntradas == 0;
}

namespace {

// Row and heading helpers shared by the sections. It refers to the process and the output but
// holds its own copy of the interruption flag, so a function that received the flag by reference
// must write it back after Para says stop.
struct Secao {
    TProcessaRetorno& p;
    TSaidaRelatorio& s;
    bool interrompido = false;

    // Before every row: the user's interruption ends the report here.
    bool Para() {
        // Once stopped it keeps answering true without printing again, so the notice appears once
        // and finaliza is called once.
        if (interrompido) return true;
        if (p.Tag != 1) return false;
        // Ends whatever line is still open, so the notice starts on a line of its own.
        s.imprime("", 150, true);
        s.imprime(kInterrompido, 0, true);
        s.finaliza();
        interrompido = true;
        return true;
    }
    void Linha(const std::string& t) { s.imprime(t, 0, true); }
    void Cabeca(const std::string& titulo) {
        Linha(kTraco);
        Linha(titulo);
        Linha(kIgual);
    }
    // Closes a row whose last text was left open. Column 0 is already behind the row, so the blank
    // lands after the last text rather than at the start.
    void FimDaLinha() { s.imprime(" ", 0, true); }
    // Prints the ten columns and leaves the line open: the caller must close it, which lets
    // TabelaValores and PImprimeOcorrencias share it. An 11 wide amount at 102 ends before 113 and
    // the next starts at 115, so even a 12 character one keeps a gap.
    void Valores(const TLinhaValores& v) {
        s.imprime(plat::Trim(v.CodEmpresa), 0, false);
        s.imprime(CompletaEspacos(v.Documento, 15), 4, false);
        s.imprime(CompletaEspacos(v.NossoNumero, 20), 19, false);
        s.imprime(CompletaEspacos(v.Nome, 47), 37, false);
        s.imprime(plat::Trim(v.Dt_Vencimento), 85, false);
        s.imprime(plat::Trim(v.Dt_Ocorrencia), 96, false);
        s.imprime(ValorRelatorio(v.ValorPago), 102, false);
        s.imprime(ValorRelatorio(v.ValorLiquido), 115, false);
        s.imprime(ValorRelatorio(v.Desconto), 128, false);
        s.imprime(ValorRelatorio(v.Acrescimos), 142, false);
    }
    // The label fills columns 96 to 105, so the amounts cannot start at 102 as in the rows and sit
    // six further right: 108, 121, 134 and 148. The last, 11 wide, ends exactly at the page width:
    // 148 + 11 = 159.
    void Totais(double pago, double liquido, double desconto, double acrescimos) {
        Linha(kTraco);
        s.imprime(" TOTAIS : ", 96, false);
        s.imprime(ValorRelatorio(pago), 108, false);
        s.imprime(ValorRelatorio(liquido), 121, false);
        s.imprime(ValorRelatorio(desconto), 134, false);
        s.imprime(ValorRelatorio(acrescimos), 148, false);
        FimDaLinha();
    }
    // Prints rows and totals but no title, which the caller must print first.
    void TabelaValores(const std::vector<TLinhaValores>& linhas) {
        double a = 0, b = 0, c = 0, d = 0;
        for (const auto& v : linhas) {
            // Leaving here skips Totais as well, so an interrupted table never shows the sum of
            // only part of its rows.
            if (Para()) return;
            Valores(v);
            FimDaLinha();
            a += v.ValorPago;
            b += v.ValorLiquido;
            c += v.Desconto;
            d += v.Acrescimos;
        }
        Totais(a, b, c, d);
    }
    // The fields vary in length, so they run on from column 4 with two blanks between them instead
    // of standing in columns. There are no amounts and so no totals.
    void Textos(const std::string& titulo, const std::vector<TLinhaRejeitado>& linhas) {
        Cabeca(titulo);
        for (const auto& r : linhas) {
            if (Para()) return;
            s.imprime(plat::Trim(r.CodEmpresa), 0, false);
            s.imprime(r.CodCliente + "  " + r.TipoDocto + "  " + plat::Trim(r.Documento) + "  " + plat::Trim(r.NossoNumero) +
                          "  " + plat::Trim(r.Motivo),
                      4, false);
            FimDaLinha();
        }
    }
    void Cartorios(const std::string& titulo, const std::vector<TLinhaCartorio>& linhas) {
        Cabeca(titulo);
        for (const auto& r : linhas) {
            if (Para()) return;
            s.imprime(r.CodEmpresa, 0, false);
            s.imprime(CompletaEspacos(r.Documento, 15), 4, false);
            s.imprime(CompletaEspacos(r.NossoNumero, 20), 19, false);
            // The reason gets what is left of the line after column 37: 159 - 37 = 122.
            s.imprime(CompletaEspacos(r.Motivo, kLargura - 37), 37, false);
            FimDaLinha();
        }
    }
    // Follows the columns of Valores and Totais but leaves the discount place empty, at 128 in the
    // rows and 134 in the totals, so the additions stay in their usual column.
    void Transferencias(const std::string& titulo, const std::vector<TLinhaTransf>& linhas) {
        Cabeca(titulo);
        double debitado = 0, titulos = 0, acrescimos = 0;
        for (const auto& r : linhas) {
            if (Para()) return;
            s.imprime(r.CodEmpresa, 0, false);
            s.imprime(CompletaEspacos(r.Documento, 15), 4, false);
            s.imprime(CompletaEspacos(r.NossoNumero, 20), 19, false);
            s.imprime(CompletaEspacos(r.Cliente, 47), 37, false);
            s.imprime(r.Dt_Vencimento, 85, false);
            s.imprime(r.Dt_Ocorrencia, 96, false);
            s.imprime(ValorRelatorio(r.ValorDebitado), 102, false);
            s.imprime(ValorRelatorio(r.ValorDoTitulo), 115, false);
            s.imprime(ValorRelatorio(r.Acrescimos), 142, false);
            FimDaLinha();
            debitado += r.ValorDebitado;
            titulos += r.ValorDoTitulo;
            acrescimos += r.Acrescimos;
        }
        Linha(kTraco);
        s.imprime(" TOTAIS : ", 96, false);
        s.imprime(ValorRelatorio(debitado), 108, false);
        s.imprime(ValorRelatorio(titulos), 121, false);
        s.imprime(ValorRelatorio(acrescimos), 148, false);
        FimDaLinha();
    }
};

} // namespace

// Prints the sections in a fixed order, skipping the empty ones. The flag in s is tested before
// each section, so an interruption inside one silences those that follow.
void TProcessaRetorno::PImprimeSecoes(TSaidaRelatorio& saida) {
    // With nothing to show it returns before any line and before finaliza.
    if (TabelasVazias()) return;
    Secao s{*this, saida};
    const TTabelasRetorno& t = Tabelas;
    // This section has no rows to check the interruption for it, so Para is called here directly.
    if (QtdeEntradas > 0 && !s.Para()) {
        s.Linha(kTraco);
        s.Linha("CONFIRMAÇÃO DE TITULOS REGISTRADOS NO BANCO: " + plat::IntToStr(QtdeEntradas));
    }
    if (!s.interrompido && !t.Liquidados.empty()) {
        s.Linha("TITULOS LIQUIDADOS");
        s.Linha(kIgual);
        s.TabelaValores(t.Liquidados);
    }
    if (!s.interrompido && !t.NaoProcessados.empty()) {
        // Through the API the same table also covers titles settled earlier, and the title says
        // so.
        s.Cabeca(AbaAPI ? "TITULOS NAO PROCESSADOS/LIQUIDADOS ANTERIOMENTE" : "TITULOS NAO PROCESSADOS");
        s.TabelaValores(t.NaoProcessados);
    }
    if (!s.interrompido && !t.RetEmail.empty()) s.Textos("TITULOS COBRANÇA EMAIL NÃO BAIXADOS PELO CLIENTE", t.RetEmail);
    if (!s.interrompido && !t.Rejeitados.empty()) s.Textos("TITULOS REJEITADOS", t.Rejeitados);
    if (!s.interrompido && !t.Cartorios.empty()) s.Cartorios("TITULOS ENVIADOS A CARTORIO", t.Cartorios);
    if (!s.interrompido && !t.Protestos.empty()) s.Cartorios("TITULOS PROTESTADOS", t.Protestos);
    if (!s.interrompido && !t.kbmTransfProc.empty()) s.Transferencias("TRANSFERENCIAS COM DEBITO EFETIVADAS", t.kbmTransfProc);
    if (!s.interrompido && !t.kbmTransfNaoProc.empty()) s.Transferencias("TRANSFERENCIAS COM DEBITO NAO EFETIVADAS", t.kbmTransfNaoProc);
    // From here on the sections are methods of their own and receive the flag by reference; what
    // they write into it decides whether the next one runs.
    if (!s.interrompido && !t.GravaOcorrencias.empty()) PImprimeOcorrencias(saida, s.interrompido);
    if (!s.interrompido && !t.kbmSemRateio.empty()) PImprimeSemRateio(saida, s.interrompido);
    if (!s.interrompido && !t.kbmTransferidos.empty()) PImprimeTransferidos(saida, s.interrompido);
    if (!s.interrompido && !t.kbmNossoNumDupl.empty()) PImprimeNossoNumDupl(saida, s.interrompido);
    if (!s.interrompido && Tag != 1) saida.finaliza();
}

// Prints the occurrences grouped by kind, each group with its title, rows and, except for kind 8,
// totals. The grouping relies on OcorrenciasPorIndice putting equal kinds side by side.
void TProcessaRetorno::PImprimeOcorrencias(TSaidaRelatorio& saida, bool& interrompido) {
    // A report already interrupted prints nothing more.
    if (interrompido) return;
    Secao s{*this, saida, interrompido};
    // These are pointers into GravaOcorrencias, so nothing may be added to or cleared from that
    // table while the loop runs.
    const auto linhas = Tabelas.OcorrenciasPorIndice();
    size_t i = 0;
    // Both loops share i: the inner one advances it to the first row of another kind. The kind is
    // read from row i itself, so each pass takes at least one row and the loop ends.
    while (i < linhas.size()) {
        // Checked once per kind: a group already started prints to its end, totals included.
        if (s.Para()) {
            interrompido = true;
            return;
        }
        const std::string tipo = linhas[i]->TipoOcorre;
        // A kind that is not a number becomes 0 and so gets a blank title instead of an error.
        const std::string titulo = CompletaEspacos(TituloTipoOcorrencia(plat::StrToIntDef(tipo, 0)), kLargura);
        s.Cabeca(titulo);
        // The page begun before (or by) the title already shows it: only a page begun among the rows
        // needs it again. The printer raises the mark at the report's first line too.
        NovaPagina = false;
        double a = 0, b = 0, c = 0, d = 0;
        for (; i < linhas.size() && linhas[i]->TipoOcorre == tipo; ++i) {
            if (NovaPagina) {
                NovaPagina = false;
                s.Cabeca(titulo);
            }
            const TLinhaOcorrencia& o = *linhas[i];
            // Kind 8 shows only the reasons of its rows: no amounts are printed or added, and the
            // totals below are left out to match.
            if (tipo != "8") {
                s.Valores(o);
                saida.imprime("", 0, true);
                a += o.ValorPago;
                b += o.ValorLiquido;
                c += o.Desconto;
                d += o.Acrescimos;
            }
            if (!plat::Trim(o.Motivo).empty()) s.Linha("  Motivo: " + o.Motivo);
        }
        s.Linha(kTraco);
        if (tipo != "8") {
            // Here the label starts at 90 and the amounts stand two columns right of the rows:
            // 104, 117, 130 and 144 against 102, 115, 128 and 142.
            saida.imprime(" TOTAIS : ", 90, false);
            saida.imprime(ValorRelatorio(a), 104, false);
            saida.imprime(ValorRelatorio(b), 117, false);
            saida.imprime(ValorRelatorio(c), 130, false);
            saida.imprime(ValorRelatorio(d), 144, true);
            s.Linha(kTraco);
        }
    }
}

void TProcessaRetorno::PImprimeSemRateio(TSaidaRelatorio& saida, bool& interrompido) {
    // A report already interrupted prints nothing more.
    if (interrompido) return;
    Secao s{*this, saida, interrompido};
    s.Cabeca("TITULOS SEM RATEIO OU COM VALOR DE RATEIO DIVERGENTE");
    double total = 0;
    for (const auto& r : Tabelas.kbmSemRateio) {
        if (s.Para()) {
            // s works on a copy of the flag, so without this line the caller would go on to the
            // next section.
            interrompido = true;
            return;
        }
        saida.imprime(plat::Trim(r.CodEmpresa), 0, false);
        saida.imprime(CompletaEspacos(r.Documento, 15), 4, false);
        saida.imprime(CompletaEspacos(r.Tipodocto, 20), 19, false);
        saida.imprime(CompletaEspacos(r.Cliente, 47), 23, false);
        saida.imprime(r.Dt_Vencimento, 70, false);
        saida.imprime(ValorRelatorio(r.Valor), 92, true);
        total += r.Valor;
    }
    s.Linha(kTraco);
    saida.imprime(" TOTAIS : " + ValorRelatorio(total), 98, true);
}

// Titles not transferred come first, then the transferred ones. An interruption in the first pass
// makes the second return at once through the shared flag.
void TProcessaRetorno::PImprimeTransferencias(TSaidaRelatorio& saida, bool& interrompido) {
    for (int tipo : {0, 1}) PImprimeTransferenciasTipo(saida, interrompido, tipo);
}

void TProcessaRetorno::PImprimeTransferenciasTipo(TSaidaRelatorio& saida, bool& interrompido, int tipo) {
    // A report already interrupted prints nothing more.
    if (interrompido) return;
    bool tem = false;
    // Both kinds share one table, so its being filled does not mean this kind has rows. Looking
    // first avoids a title with nothing under it.
    for (const auto& r : Tabelas.kbmTransferidos) tem = tem || r.Tipo == tipo;
    if (!tem) return;
    Secao s{*this, saida, interrompido};
    s.Linha(" ");
    s.Linha(" ");
    s.Linha(tipo == 0 ? "TITULOS NÃO TRANSFERIDOS" : "TITULOS TRANSFERIDOS");
    s.Linha(kIgual);
    for (const auto& r : Tabelas.kbmTransferidos) {
        if (r.Tipo != tipo) continue;
        if (s.Para()) {
            interrompido = true;
            return;
        }
        saida.imprime(plat::Trim(r.CodEmpresa), 0, false);
        saida.imprime(CompletaEspacos(r.Documento, 15), 4, false);
        saida.imprime(CompletaEspacos(r.NossoNumero, 20), 19, false);
        saida.imprime(CompletaEspacos(r.Nome, 47), 37, false);
        saida.imprime(plat::Trim(r.Motivo), 85, true);
    }
    s.Linha(kTraco);
}

// Reads the titles that hold one number, in company order. The inner join leaves out a title whose
// client is not in CLIENTE.
std::vector<TProcessaRetorno::TTituloNossoNumero> TProcessaRetorno::PAbreTitulosNossoNumero(const std::string& nossoNumero) {
    plat::db::Query q(con_);
    // The condition and the binding below must use the same parameter prefix and the same
    // normalized number, since one names the parameters the other fills.
    q.SetSQL("SELECT D.CODEMPRESA, D.CODDOCTO, D.NOSSONUMERO, D.CODCLIENTE, C.NOME, D.DT_EMISSAO, D.DT_VENCIMENTO,"
             " D.VALORVENDA, D.VALORDOCTO, D.VALORDESC, D.VALORPAGO, D.VALORDEVOL FROM DOCUREC D"
             " JOIN CLIENTE C ON C.CODCLIENTE = D.CODCLIENTE WHERE " + retornoutil::EmFormas("D.NOSSONUMERO", "PNossoNumero", NossoNumeroNormalizado(nossoNumero)) +
             " ORDER BY D.CODEMPRESA");
    // The number as the guard read it, in every form a title may hold it.
    retornoutil::LigaFormas(q, "PNossoNumero", NossoNumeroNormalizado(nossoNumero));
    q.Open();
    // A null date becomes an empty text, which leaves its column blank.
    auto data = [&](const char* c) {
        const auto& f = q.FieldByName(c);
        return f.IsNull() ? std::string() : plat::FormatDateTime("dd/mm/yyyy", f.AsDateTime());
    };
    // A null amount counts as zero, so a title with no payment or return yet still gets an open
    // value.
    auto valor = [&](const char* c) {
        const auto& f = q.FieldByName(c);
        return f.IsNull() ? 0.0 : f.AsFloat();
    };
    std::vector<TTituloNossoNumero> titulos;
    for (; !q.Eof(); q.Next()) {
        TTituloNossoNumero t;
        t.CodEmpresa = plat::Trim(q.FieldByName("CODEMPRESA").AsString());
        t.CodDocto = q.FieldByName("CODDOCTO").AsString();
        t.NossoNumero = q.FieldByName("NOSSONUMERO").AsString();
        t.Nome = q.FieldByName("NOME").AsString();
        t.Dt_Emissao = data("DT_EMISSAO");
        t.Dt_Vencimento = data("DT_VENCIMENTO");
        // What is still owed: 500.00 less 20.00 discount, 100.00 paid and 30.00 returned leaves
        // 350.00.
        t.Aberto = valor("VALORDOCTO") - valor("VALORDESC") - valor("VALORPAGO") - valor("VALORDEVOL");
        titulos.push_back(std::move(t));
    }
    return titulos;
}

void TProcessaRetorno::PImprimeNossoNumeroDuplicado(TSaidaRelatorio& saida, bool& interrompido) {
    // A report already interrupted prints nothing more.
    if (interrompido) return;
    Secao s{*this, saida, interrompido};
    s.Linha(" ");
    s.Linha(" ");
    s.Linha(kIgual);
    s.Linha("ATENÇÃO:");
    s.Linha(" ");
    s.Linha("PARA ALGUNS REGISTROS CONTIDOS NO ARQUIVO DE RETORNO PROCESSADO FORAM ENCONTRADOS EM SUA BASE DE DADOS MAIS "
            "DE UM  TÍTULO  COM O MESMO \"NOSSO NÚMERO\". A ROTINA");
    s.Linha("DE  PROCESSAMENTO DE  ARQUIVO  DE RETORNO NÃO  FARÁ A  LIQUIDAÇÃO DE TÍTULOS CUJO \"NOSSO NÚMERO\" EXISTE EM "
            "MAIS DE UM DOCUMENTO. SEGUE  ABAIXO A  LISTAGEM  DAS");
    s.Linha("OCORRÊNCIAS ENCONTRADAS:");
    s.Linha(kIgual);
    // This section shows two dates and one open value, which the page header does not describe, so
    // it prints its own column headings.
    saida.imprime("Emp", 0, false);
    saida.imprime("No. Documento", 4, false);
    saida.imprime("Nosso Numero", 19, false);
    saida.imprime("Cliente", 39, false);
    saida.imprime("Dt.Emissão", 87, false);
    saida.imprime("Dt.Vencimento", 99, false);
    saida.imprime("Valor", 118, true);
    s.Linha(kTraco);
    for (const std::string& nn : Tabelas.kbmNossoNumDupl) {
        // Checked once per number, so the titles sharing a number are listed together or not at
        // all.
        if (s.Para()) {
            interrompido = true;
            return;
        }
        for (const TTituloNossoNumero& t : PAbreTitulosNossoNumero(nn)) {
            saida.imprime(t.CodEmpresa, 0, false);
            saida.imprime(CompletaEspacos(t.CodDocto, 15), 4, false);
            saida.imprime(CompletaEspacos(t.NossoNumero, 20), 19, false);
            saida.imprime(CompletaEspacos(t.Nome, 47), 39, false);
            saida.imprime(t.Dt_Emissao, 87, false);
            saida.imprime(t.Dt_Vencimento, 99, false);
            // Starts at 112 so that its 11 characters end in column 122, right under the last
            // letter of "Valor", which starts at 118.
            saida.imprime(ValorRelatorio(t.Aberto), 112, true);
        }
        s.Linha(" ");
    }
    s.Linha(kTraco);
}
