// Caixa's CNAB 240 readers (models 8 and 9): segment T and U pairs, the title search with its ten
// tries, the write-off and the liquidation that edit the title row.
#include <optional>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/utilretorno.h"

#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "backoffice/receivables/liquidacoescontroller.h"
#include "backoffice/customers/rotinascadastro.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {
using retornoutil::R2;


// "5" + the document digits + "-" + its check digit.
std::string DocumentoComposto(const std::string& t) { return "5" + Campo(t, 59, 9) + "-" + Campo(t, 68, 1); }
} // namespace

// Both models share one reader. The number picks the our-number columns, the agreement check that
// identifies the account, and the moment DtCreditoRet is cleared.
bool TProcessaRetorno::FRetornoCaixa240Modelo8() { return Caixa240(8); }
bool TProcessaRetorno::FRetornoCaixa240Modelo9() { return Caixa240(9); }

// Only a blank text becomes "0"; any other text is returned exactly as given, its surrounding
// spaces included.
std::string TProcessaRetorno::FTarifaOuZero(const std::string& texto) {
    return plat::Trim(texto).empty() ? "0" : texto;
}

// Runs the tries in order and stops at the first that accepts. On true, TituloAceito points at the
// single element of Candidatos, so that vector must not change while the pointer is in use. On
// false, TituloAceito is null and Candidatos holds what the last try made had found: it may be
// empty, hold several titles, or hold one of another branch. Callers use it to name the client.
bool TProcessaRetorno::FLocalizaTituloCaixa240(const std::string& linhaT, const std::string& nossoNumeroLinha) {
    Candidatos.clear();
    TituloAceito = nullptr;
    TituloOutroBanco.reset();
    // A blank field is an empty one: the engine ignores trailing blanks, so a blank our-number or
    // document would name every title without one. A try that needs it is not made. The our-number
    // is read as every look-up reads it (blanks and leading zeros dropped).
    const std::string nossoNumero = NossoNumeroNormalizado(nossoNumeroLinha);
    // The same number with a dash before its last digit: "12345" gives "1234-5". The empty case is
    // kept apart because size() - 1 would wrap around and the second substr would throw.
    const std::string comTraco = nossoNumero.empty()
                                     ? nossoNumero
                                     : nossoNumero.substr(0, nossoNumero.size() - 1) + "-" + nossoNumero.substr(nossoNumero.size() - 1);
    const std::string docCampo = plat::Trim(Campo(linhaT, 59, 15));
    // The blank test comes first because DocumentoComposto adds "5" and "-" even to blank columns,
    // so its result is never empty and the skip of empty keys below would not catch it.
    const std::string docComposto = plat::Trim(Campo(linhaT, 59, 9)).empty() ? std::string() : DocumentoComposto(linhaT);
    struct Tentativa {
        bool filial;
        const std::string* docto;
        const std::string* nosso;
    };
    const std::string* nada = nullptr;
    // The our-number alone, plain then dashed, is tried first without a branch condition, then
    // within the logged branch. Only after that come the document as written and the composed
    // document, each alone and then with both our-number forms. A null pointer means the column
    // takes no part in the condition.
    const Tentativa tentativas[] = {
        {false, nada, &nossoNumero},      {false, nada, &comTraco},           {true, nada, &nossoNumero},
        {true, nada, &comTraco},          {true, &docCampo, nada},            {true, &docCampo, &nossoNumero},
        {true, &docCampo, &comTraco},     {true, &docComposto, nada},         {true, &docComposto, &nossoNumero},
        {true, &docComposto, &comTraco},
    };
    // Only the titles that compete answer a try: a settled title or another bank's holding the same
    // number or document is not there for it.
    auto concorrentes = [&](plat::db::Query& q) {
        std::vector<TTitulo> linhas;
        for (; !q.Eof(); q.Next()) {
            TTitulo t = LeTituloDocurec(q);
            // Of the titles that do not compete, only the first one of another bank with situation
            // "1" is remembered. It outlives the failing tries, so PListaOutroBanco can still be
            // called for it after the search, and it is dropped once a title is accepted.
            if (TituloConcorre(t)) linhas.push_back(std::move(t));
            else if (TituloDeOutroBanco(t) && t.Situacao == "1" && !TituloOutroBanco) TituloOutroBanco = std::move(t);
        }
        return linhas;
    };
    auto aceita = [&](std::vector<TTitulo> linhas) {
        // A title of another branch is not ours to settle: the try fails.
        if (linhas.size() != 1 || linhas.front().CodEmpresa != CodEmpresaLogada) {
            Candidatos = std::move(linhas);
            return false;
        }
        Candidatos = std::move(linhas);
        const TTitulo& t = Candidatos.front();
        // The address is taken after the list has been moved into Candidatos; taken before, it
        // would point into the parameter, which dies with this call.
        TituloAceito = &t;
        TituloOutroBanco.reset();
        // The charge context gets the accepted title's key here. That is why the reader fills
        // Tarifa before it searches and calls PRegistraTarifa after.
        Tarifa.CodEmpresa = t.CodEmpresa;
        Tarifa.CodCliente = t.CodCliente;
        Tarifa.CodDocto = t.CodDocto;
        Tarifa.TipoDocto = t.TipoDocto;
        return true;
    };
    for (const Tentativa& t : tentativas) {
        if ((t.docto && t.docto->empty()) || (t.nosso && t.nosso->empty())) continue;
        std::string sql = "Select * From Docurec Where ";
        std::string juncao;
        if (t.filial) {
            // As an expression: the search goes by document or our-number, never by an index of
            // the company, which holds every title of the shop.
            sql += "DocuRec.CodEmpresa || '' = :PCodEmpresa";
            // The joining word is set only once a condition has been written, so whichever
            // condition comes first follows "Where" directly. The first two tries have neither
            // branch nor document and start with the our-number.
            juncao = " and ";
        }
        if (t.docto) {
            sql += juncao + "DocuRec.CodDocto = :PCodDocto";
            juncao = " and ";
        }
        if (t.nosso) sql += juncao + retornoutil::EmFormas("DocuRec.NossoNumero", "PNNumero", *t.nosso);
        plat::db::Query q(con_);
        q.SetSQL(sql);
        if (t.filial) q.ParamByName("PCodEmpresa").AsString(CodEmpresaLogada);
        if (t.docto) q.ParamByName("PCodDocto").AsString(*t.docto);
        if (t.nosso) retornoutil::LigaFormas(q, "PNNumero", *t.nosso);
        q.Open();
        std::vector<TTitulo> linhas = concorrentes(q);
        // Several titles found by our-number alone get no tie-break: they go to aceita below,
        // which refuses any count but one.
        if (linhas.size() > 1 && t.docto) {
            // Tie-break on the due date of the record; an unreadable date gives no result.
            const TDateTime venc = DataRetorno(DataComBarras(Campo(linhaT, 74, 8)));
            if (venc.value != 0) {
                plat::db::Query d(con_);
                d.SetSQL("Select * From Docurec Where DocuRec.CodDocto = :PCodDocto and DocuRec.Dt_vencimento = "
                         ":PDt_vencimento");
                d.ParamByName("PCodDocto").AsString(*t.docto);
                d.ParamByName("PDt_vencimento").AsDate(venc);
                d.Open();
                // The due-date query has no branch condition, so its result passes through aceita
                // too, which demands a single title of the logged branch.
                if (aceita(concorrentes(d))) return true;
            }
            // Puts back this try's own list, since a failed tie-break has left its result in
            // Candidatos. The search then goes on with the next, narrower try.
            Candidatos = std::move(linhas);
            continue;
        }
        if (aceita(std::move(linhas))) return true;
    }
    return false;
}

// Checks the header, identifies the account and checks all the records before the loop posts
// anything. The loop holds one line in `atual` with its number in `numAtual`, and a title's
// segment U is read on demand by the branch that needs it. False means the file or account was not
// accepted; an unreadable field raises instead.
bool TProcessaRetorno::Caixa240(int modelo) {
    if (modelo == 9) DtCreditoRet.clear();
    if (!FVerificaArquivo(240)) return false;
    Texto.Rewind();
    const std::string l1 = Texto.ReadLn();
    // The three columns are padded to four digits, "104" becoming "0104", which is the form the
    // bank check below compares.
    CodBancoRet = StrZero(Campo(l1, 1, 3), 4);
    NomeBancoRet = plat::Trim(Campo(l1, 103, 30));
    DataArquivo240 = DefineDataArquivo(Campo(l1, 144, 8));
    std::string falha;
    ConfereCampo(falha, CodBancoRet == "0104", 1, l1, "banco", 1, 3, "\"104\"");
    ConfereCampo(falha, Campo(l1, 4, 4) == "0000", 1, l1, "lote", 4, 4, "\"0000\"");
    ConfereCampo(falha, Campo(l1, 8, 1) == "0", 1, l1, "tipo de registro", 8, 1, "\"0\"");
    ConfereCampo(falha, NomeBancoRet == "C ECON FEDERAL" || NomeBancoRet == "CAIXA ECONOMICA FEDERAL", 1, l1,
                 "nome do banco", 103, 30, "\"C ECON FEDERAL\" ou \"CAIXA ECONOMICA FEDERAL\"");
    if (!falha.empty()) return ArquivoInvalido("da Cxa Economica Federal.", falha);
    const std::string contaParam = plat::Trim(ParamRem.Conta);
    bool conta = false;
    if (modelo == 9) {
        const std::string convenio = Campo(l1, 59, 6);
        conta = IdentificaConta(
            [&](const std::string& c) { return ParamRem.NoConvenio == convenio && plat::Pos(contaParam, c) > 0; },
            convenio, Campo(l1, 53, 6));
    } else {
        const std::string campo = Campo(l1, 63, 8);
        std::int64_t numero = 0;
        // The size test refuses a field cut short by the end of the line, and the digit test
        // refuses the blanks and signs a number conversion might let through.
        if (campo.size() != 8 || campo.find_first_not_of("0123456789") != std::string::npos ||
            !plat::TryStrToInt64(campo, numero))
            throw plat::Exception(RecusaCampo(1, "convênio", 63, 8, "esperado um número", campo));
        // The number without its leading zeros is what gets searched for inside the account's
        // text: "00012345" is looked up as "12345". The alternative below compares the full eight
        // columns with the agreement padded to eight.
        const std::string semZeros = plat::IntToStr(numero);
        conta = IdentificaConta(
            [&](const std::string& c) {
                return plat::Pos(semZeros, c) > 0 ||
                       (StrZero(ParamRem.NoConvenio, 8) == campo && plat::Pos(contaParam, c) > 0);
            },
            campo, Campo(l1, 54, 4));
    }
    if (!conta) return false;
    ConfereRegistros(Texto, 240, {"1"}, OpcionaisCnab240());
    if (modelo == 8) DtCreditoRet.clear();
    Texto.ReadLn();
    std::string atual = Texto.ReadLn();
    size_t numAtual = Texto.NumeroLinha();
    const size_t rodadas = Texto.Linhas.size();
    const std::string trabalho = DataTrabalhoRetorno();
    // The movement date is the work date when the settings say so, otherwise the occurrence date,
    // and the work date again when that one does not read as a date, such as a field of zeros.
    auto dataMovimento = [&](const std::string& ocorrencia) {
        std::string d = ParaRec.UsarDtMov == "S" ? trabalho : ocorrencia;
        if (DataRetorno(d).value == 0) d = trabalho;
        DtMovimento = d;
        DtMovimentoRun = d;
    };
    // With the setting off, both credit date fields keep whatever they held. With it on, a credit
    // date that reads as none falls back to the work date.
    auto dataCredito = [&](const std::string& u, size_t numero) {
        if (ParaRec.USARDTCREDLIQ != 1) return;
        DtCreditoRet = DataLinha(u, numero, 146, 8, "data de crédito");
        if (DataRetorno(DtCreditoRet).value == 0) DtCreditoRet = trabalho;
        DtCreditoLiq = DtCreditoRet;
    };
    // Both fields end at column 57: model 9 takes columns 39 to 57 and model 8 only the last
    // eleven of them, 47 to 57.
    auto nossoCampo = [&](const std::string& l) { return modelo == 9 ? Campo(l, 39, 19) : Campo(l, 47, 11); };
    // The segment U of the segment T at line numT: the next line, whole and of that segment; a
    // title cut before it, or followed by another record, would take the wrong line's amounts.
    size_t numU = 0;
    // Every amount and the occurrence date of a segment U are checked whether or not the title is
    // posted: a file holding one unreadable line is not the bank's file.
    auto confereU = [&](const std::string& u, size_t numero) {
        // The results are dropped on purpose: these calls are made for the exception they raise.
        // Blanks pass in the first two amounts, but not in the paid and net ones.
        ValorOpcional(u, numero, 18, 15, "juros e multa");
        ValorOpcional(u, numero, 33, 15, "desconto");
        ValorLinha(u, numero, 78, 15, "valor pago");
        ValorLinha(u, numero, 93, 15, "valor líquido");
        DataLinha(u, numero, 138, 8, "data de ocorrência");
    };
    // Moves the file's cursor past the U and leaves its number in numU, so it is called once per
    // title. The settlement branch below does not ask for a segment T, so each of its paths must
    // consume the U; one left over would come back as `atual` with code "06" or "17" and be
    // handled as a title.
    auto segmentoU = [&](size_t numT) {
        std::string u = LeSegmentoU(Texto, numT, numU);
        confereU(u, numU);
        return u;
    };
    auto naoProcessado = [&](const std::string& t, size_t numT, const std::string& nome) {
        // Reads the segment U itself, so a caller must not call segmentoU as well: the second call
        // would expect a U where the next title starts.
        const std::string u = segmentoU(numT);
        TLinhaValores v;
        v.CodEmpresa = "  ";
        v.Documento = plat::Trim(Campo(t, 59, 15));
        v.NossoNumero = nossoCampo(t);
        v.Nome = nome;
        v.Dt_Vencimento = DataLinha(t, numT, 74, 8, "data de vencimento");
        v.Dt_Ocorrencia = DataLinha(u, numU, 138, 8, "data de ocorrência");
        v.ValorPago = R2(ValorLinha(u, numU, 78, 15, "valor pago"));
        v.ValorLiquido = R2(ValorLinha(u, numU, 93, 15, "valor líquido"));
        v.Desconto = R2(ValorOpcional(u, numU, 33, 15, "desconto"));
        v.Acrescimos = R2(ValorOpcional(u, numU, 18, 15, "juros e multa"));
        Tabelas.AddNaoProcessado(std::move(v));
    };
    auto nomeCliente47 = [&](const std::string& codCliente, const char* semNome) {
        bool achou = false;
        const std::string nome = NomeCliente(codCliente, achou);
        return achou ? nome.substr(0, 47) : std::string(semNome);
    };
    for (size_t r = 0; r < rodadas; ++r) {
        Progresso();
        bool cartorio = false;
        const std::string l = atual;
        const size_t n = numAtual;
        // An optional segment of a title (after its U) repeats the title's movement code: it is no
        // record of this reader's and settles nothing.
        if (Campo(l, 8, 1) == "3" && Campo(l, 14, 1) != "T" && Campo(l, 14, 1) != "U") {
            atual = Texto.ReadLn();
            numAtual = Texto.NumeroLinha();
            continue;
        }
        const bool segT = Campo(l, 14, 1) == "T";
        if (segT || Campo(l, 14, 1) == "U") ConfereTamanho(l, n, 240);
        if (segT) DataLinha(l, n, 74, 8, "data de vencimento");
        if (Campo(l, 14, 1) == "U") confereU(l, n);
        CodOcorrencia = Campo(l, 16, 2);
        MotivosRet = Campo(l, 214, 10);
        NossoNumeroRet = nossoCampo(l);
        // Taken from the current line whichever segment it is. The protest and settlement branches
        // replace it with the date of the U and call dataMovimento again, so their movements carry
        // that date.
        DtOcorrenciaRet = DataComBarras(Campo(l, 138, 8));
        dataMovimento(DtOcorrenciaRet);
        if (Campo(l, 14, 1) == "U") dataCredito(l, n);
        VlrTarifaRet = 0;
        if (segT && !plat::Trim(Campo(l, 199, 15)).empty()) {
            // A blank charge is none (the test above); anything else must be the layout's digits.
            VlrTarifaRet = ValorLinha(l, n, 199, 15, "tarifa");
            // A fresh context keeps the previous title's key off this charge. The logged branch
            // stands as the default, and the search below overwrites it only when it accepts a
            // title.
            Tarifa = TContextoTarifa{};
            Tarifa.CodOcorrencia = CodOcorrencia;
            Tarifa.Motivos = MotivosRet;
            Tarifa.Valor = VlrTarifaRet;
            Tarifa.CodEmpresa = CodEmpresaLogada;
            Tarifa.DtOcorrencia = DtOcorrenciaRet;
            Tarifa.DtVencimento = DataComBarras(Campo(l, 74, 8));
            Tarifa.NossoNumero = NossoNumeroRet;
            // The title is its segments T and U (the check of the records holds every T to its U).
            Tarifa.LinhaArquivo = l + (n < Texto.Linhas.size() ? Texto.Linhas[n] : std::string());
            if (VlrTarifaRet > 0) FLocalizaTituloCaixa240(l, NossoNumeroRet);
            PRegistraTarifa();
        }
        // Every title (its segment T) ends in one section of the report.
        std::optional<TLinhaRelatorio> linha;
        // Built before the branches and destroyed at the end of the round, also when a branch
        // leaves by `continue`. The flag tells whether the occurrence is one of those handled
        // below.
        if (segT)
            linha.emplace(*this, CodOcorrencia == "02" || CodOcorrencia == "03" || CodOcorrencia == "23" ||
                                     CodOcorrencia == "25" || CodOcorrencia == "06" || CodOcorrencia == "17");
        if (segT && CodOcorrencia == "02") {
            if (!FLocalizaTituloCaixa240(l, NossoNumeroRet)) {
                // Either way the U is read exactly once: here when the other bank's title was
                // listed, or inside naoProcessado.
                if (PListaOutroBanco()) segmentoU(n);
                else naoProcessado(l, n, "NOSSO NÚMERO NÃO FOI GRAVADO NO TÍTULO");
                atual = Texto.ReadLn();
                numAtual = Texto.NumeroLinha();
                continue;
            }
            const TTitulo t = Candidatos.front();
            PGravaConfirmacao(t, plat::Trim(NossoNumeroRet));
        } else if (segT && CodOcorrencia == "03") {
            Tabelas.AddRejeitado({CodEmpresaLogada, "", "", DocumentoComposto(l), NossoNumeroRet,
                                  FMsgRejeicao(MotivosRet, CodBanco)});
            segmentoU(n);
        } else if (segT && CodOcorrencia == "23") {
            std::string motivo = "CLIENTE NAO IDENTIFICADO";
            if (FLocalizaTituloCaixa240(l, NossoNumeroRet))
                motivo = nomeCliente47(Candidatos.front().CodCliente, "CLIENTE NAO IDENTIFICADO");
            Tabelas.AddCartorio({CodEmpresaLogada, DocumentoComposto(l), NossoNumeroRet, motivo});
            segmentoU(n);
        } else if (segT && CodOcorrencia == "25") {
            // Situations that stop the write-off: a title in "1" goes on, one in "3" is left as it
            // is, and so is one whose situation is not a single character.
            static const std::string encerrados = "23456";
            if (!FLocalizaTituloCaixa240(l, NossoNumeroRet) || Candidatos.front().Situacao.size() != 1 ||
                encerrados.find(Candidatos.front().Situacao) != std::string::npos) {
                // A null TituloAceito tells a title that was not found from one found but already
                // closed; only the first may belong to another bank. The U is not read here: it
                // becomes the next `atual`, and with code "25" no branch acts on it.
                if (!TituloAceito) PListaOutroBanco();
                atual = Texto.ReadLn();
                numAtual = Texto.NumeroLinha();
                continue;
            }
            // A copy, not a reference, so the title stays whole whatever later happens to
            // Candidatos.
            const TTitulo titulo = Candidatos.front();
            // The title leaves collection as a protested one does (situation 5, movement "03"): it is
            // listed among the protested, its one section.
            Tabelas.AddProtesto({CodEmpresaLogada, titulo.CodDocto, NossoNumeroRet,
                                 nomeCliente47(titulo.CodCliente, "CLIENTE NAO IDENTIFICADO")});
            const std::string u = segmentoU(n);
            DtOcorrenciaRet = DataLinha(u, numU, 138, 8, "data de ocorrência");
            dataMovimento(DtOcorrenciaRet);
            plat::db::Query q(con_);
            q.SetSQL("UPDATE DOCUREC SET SITUACAO = '5' WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
                     " AND CODDOCTO = :D");
            // The logged branch can stand for the title's own, because the search accepts no title
            // of another branch.
            q.ParamByName("E").AsString(CodEmpresaLogada);
            q.ParamByName("C").AsString(titulo.CodCliente);
            q.ParamByName("T").AsString(titulo.TipoDocto);
            q.ParamByName("D").AsString(titulo.CodDocto);
            q.ExecSQL();
            bool impReceber = false;
            if (UsaMvInteg) {
                plat::db::Query pi(con_);
                pi.SetSQL("SELECT * FROM PARAINT");
                pi.Open();
                plat::db::Field* f = pi.FindField("IMPRECEBER");
                // Stays false when PARAINT has no row or no such column, so integration rows are
                // written only on an explicit "S".
                impReceber = !pi.Eof() && f && plat::Trim(f->AsString()) == "S";
            }
            if (impReceber) {
                // Read after the update, so the integration record is built from the title with
                // its new situation.
                plat::db::Query d(con_);
                d.SetSQL("SELECT * FROM DOCUREC WHERE CODEMPRESA = :E AND CODDOCTO = :D");
                d.ParamByName("E").AsString(CodEmpresaLogada);
                d.ParamByName("D").AsString(titulo.CodDocto);
                d.Open();
                GeraMvIntegQuery(con_, "DocuRec", {CodEmpresaLogada, titulo.CodCliente, titulo.CodDocto}, "A", d);
            }
            if (UsarLog == "S")
                GravaMovLogBDE(con_, "DocuRec", CodEmpresaLogada + titulo.CodCliente + titulo.TipoDocto + titulo.CodDocto,
                               "R", "");
            NumOrdLiq = ProximoNumOrd();
            q.SetSQL("INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, NUMORD, TIPOMOV, VALORMOV, VALORDESC,"
                     " JUROSMULTA, DT_MOVIMENTO, DT_VENCIMENTO, DATAHORA, USUARIO, SIST_MANU, ESTORNADO) VALUES (:E, :T, :D,"
                     " :C, :N, '03', 0, 0, 0, :DM, :DV, :DH, :U, 'B', 'N')");
            q.ParamByName("E").AsString(CodEmpresaLogada);
            q.ParamByName("T").AsString(titulo.TipoDocto);
            q.ParamByName("D").AsString(titulo.CodDocto);
            q.ParamByName("C").AsString(titulo.CodCliente);
            q.ParamByName("N").AsString(NumOrdLiq);
            const TDateTime dm = DataRetorno(DtMovimento);
            q.ParamByName("DM").AsDate(dm);
            const TDateTime dv = DataRetorno(titulo.Dt_Vencimento);
            if (dv.value != 0) q.ParamByName("DV").AsDate(dv);
            // The date half is the movement's and the time half the clock's: a movement of
            // 05/03/2024 written at 14:07:09 gives "050324140709".
            q.ParamByName("DH").AsString(plat::FormatDateTime("ddmmyy", dm) + plat::FormatDateTime("hhnnss", plat::Now()));
            q.ParamByName("U").AsString(NomeUsuarioLogado);
            q.ExecSQL();
            if (impReceber) {
                plat::db::Query r(con_);
                r.SetSQL(kSqlMovimentoEscrito);
                r.ParamByName("E").AsString(CodEmpresaLogada);
                r.ParamByName("N").AsString(NumOrdLiq);
                r.Open();
                GeraMvIntegQuery(con_, "MoviRec",
                                 {CodEmpresaLogada, titulo.TipoDocto, titulo.CodDocto, titulo.CodCliente, "03", NumOrdLiq},
                                 "I", r);
            }
            if (UsarLog == "S")
                GravaMovLogBDE(con_, "MoviRec",
                               CodEmpresaLogada + titulo.TipoDocto + titulo.CodDocto + titulo.CodCliente + "03", "R", "");
        } else if (CodOcorrencia == "06" || CodOcorrencia == "17") {
            // A settlement whose segment U pays nothing refuses the file, found or not.
            if (segT && n < Texto.Linhas.size() && Campo(Texto.Linhas[n], 14, 1) == "U")
                ValorPagoLiquidacao(Texto.Linhas[n], n + 1, 78, 15);
            CodDoctoRet = DocumentoComposto(l);
            NossoNumeroDV = NossoNumeroRet;
            if (!FLocalizaTituloCaixa240(l, NossoNumeroRet)) {
                if (PListaOutroBanco()) {
                    segmentoU(n);
                    atual = Texto.ReadLn();
                    numAtual = Texto.NumeroLinha();
                    continue;
                }
                // Candidatos is not empty here when the search found several titles or one of
                // another branch; the first one's client then names the row.
                naoProcessado(l, n, Candidatos.empty()
                                        ? std::string("CLIENTE NAO LOCALIZADO")
                                        : nomeCliente47(Candidatos.front().CodCliente, "CLIENTE NAO LOCALIZADO"));
                atual = Texto.ReadLn();
                numAtual = Texto.NumeroLinha();
                continue;
            }
            // Reason "08" switches the payment form handed to PosLiquidacao to the registry's,
            // provided that form can be located; otherwise the bank collection form is used.
            if (segT && plat::Pos("08", MotivosRet) > 0) {
                cartorio = LocalizaFormaPgto(con_, ParaRec.FORMAPGTOCARTORIO);
            }
            const TTitulo titulo = Candidatos.front();
            CodClienteRet = titulo.CodCliente;
            TipoDoctoRet = titulo.TipoDocto;
            plat::db::Query q(con_);
            q.SetSQL("SELECT ESTORNADO FROM MOVIREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
                     " AND CODDOCTO = :D AND TIPOMOV = '04'");
            q.ParamByName("E").AsString(CodEmpresaLogada);
            q.ParamByName("C").AsString(titulo.CodCliente);
            q.ParamByName("T").AsString(titulo.TipoDocto);
            q.ParamByName("D").AsString(titulo.CodDocto);
            q.Open();
            bool liquidado = false;
            // One "04" movement that was not reversed means the title is already settled, so
            // reading the same file again does not pay it twice. Reversed rows do not count, and a
            // partial payment, posted below with "05", does not block a later one.
            for (; !q.Eof(); q.Next())
                if (plat::Trim(q.Fields(0).AsString()) != "S") liquidado = true;
            if (liquidado) {
                segmentoU(n);
                atual = Texto.ReadLn();
                numAtual = Texto.NumeroLinha();
                continue;
            }
            const std::string u = segmentoU(n);
            dataCredito(u, numU);
            VlrPagoRet = ValorPagoLiquidacao(u, numU, 78, 15);
            VlrDiferencaRet = R2(ValorOpcional(u, numU, 18, 15, "juros e multa"));
            VlrAbatDescRet = R2(ValorOpcional(u, numU, 33, 15, "desconto"));
            const double pago = R2(VlrPagoRet);
            DtOcorrenciaRet = DataLinha(u, numU, 138, 8, "data de ocorrência");
            dataMovimento(DtOcorrenciaRet);
            const double saldo = R2(titulo.ValorDocto - titulo.ValorDesc - titulo.ValorPago - titulo.ValorDevol);
            // A payment above the open balance makes the excess the surcharge, replacing the
            // interest the U stated: with a balance of 100.00 and 103.50 paid, the difference is
            // 3.50.
            if (R2(saldo) < pago) VlrDiferencaRet = pago - saldo;
            // Asked before the title is changed, so a refusal here leaves the title row as it was.
            // The U has already been read, and the next line is the next record.
            if (!FVerificaRateio(titulo.CodDocto, CodEmpresaLogada, titulo.CodCliente, titulo.TipoDocto, pago)) {
                atual = Texto.ReadLn();
                numAtual = Texto.NumeroLinha();
                continue;
            }
            NumOrdLiq = ProximoNumOrd();
            bool achou = false;
            const std::string nome = NomeCliente(titulo.CodCliente, achou);
            NomeCliente20 = achou ? nome.substr(0, 20) : "Não Encontrado.";
            const bool parcial = saldo > pago;
            q.SetSQL(std::string("UPDATE DOCUREC SET SITUACAO = '") + (parcial ? "3" : "2") +
                     "', VALORPAGO = COALESCE(VALORPAGO, 0) + :P" + (parcial ? "" : ", VALORDESC = COALESCE(VALORDESC, 0) + :DESC") +
                     ", NOSSONUMERO = :N WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
            // A full settlement adds only the open balance, the excess having gone to the
            // difference: 103.50 paid on 100.00 adds 100.00 and sets situation "2". A payment of
            // 60.00 on 100.00 adds 60.00 and sets "3". The :DESC parameter exists only in the full
            // form of the statement, so it is bound under the same condition.
            q.ParamByName("P").AsFloat(parcial ? pago : saldo);
            if (!parcial) q.ParamByName("DESC").AsFloat(VlrAbatDescRet);
            // When there is no our-number to record, the title's present one is written back, so
            // the column is not lost.
            q.ParamByName("N").AsString(NossoNumeroParaGravar(titulo, NossoNumeroRet).value_or(titulo.NossoNumero));
            q.ParamByName("E").AsString(CodEmpresaLogada);
            q.ParamByName("C").AsString(titulo.CodCliente);
            q.ParamByName("T").AsString(titulo.TipoDocto);
            q.ParamByName("D").AsString(titulo.CodDocto);
            if (q.ExecSQL() == 0) {
                // Nothing changed: the title is reported and nothing more is written for it.
                PGravaOcorrencia(CodEmpresaLogada, CodDoctoRet, "3",
                                 "Liquidação não realizada. Documento não localizado no banco de dados", VlrDiferencaRet,
                                 VlrAbatDescRet, saldo, pago, DtOcorrenciaRet, titulo.Dt_Vencimento, titulo.CodCliente,
                                 NossoNumeroRet);
                atual = Texto.ReadLn();
                numAtual = Texto.NumeroLinha();
                continue;
            }
            TLinhaValores v;
            v.CodEmpresa = titulo.CodEmpresa;
            v.Documento = plat::Trim(titulo.CodDocto.substr(0, 15));
            v.NossoNumero = NossoNumeroRet;
            v.Nome = achou ? nome.substr(0, 47) : "CLIENTE NAO LOCALIZADO";
            v.Dt_Vencimento = titulo.Dt_Vencimento;
            v.Dt_Ocorrencia = DtOcorrenciaRet;
            v.ValorPago = pago;
            // The net value listed is the title's open balance before this payment, not the net
            // amount stated in the segment U.
            v.ValorLiquido = saldo;
            v.Desconto = VlrAbatDescRet;
            v.Acrescimos = VlrDiferencaRet;
            Tabelas.AddLiquidado(std::move(v));
            NumOrd2Liq.clear();
            PosLiquidacao(titulo, pago, VlrDiferencaRet, 0, false,
                          cartorio ? ParaRec.FORMAPGTOCARTORIO : ParaRec.FORMAPGTOCOBBAN, parcial ? "05" : "04");
        }
        // The ordinary step to the next record. Each `continue` above repeats this pair, because
        // the line and its number must move together: refusals quote the number, and it also
        // locates the U.
        atual = Texto.ReadLn();
        numAtual = Texto.NumeroLinha();
    }
    FimDeArquivo();
    return true;
}
