// Occurrences other than payment: a confirmed registration, a rejection, a title sent to the
// notary or protested, an e-mail collection not paid and a write-off by the bank. Every call
// leaves exactly one result row (a line whose number only another bank's title holds, the
// attention list's); the protest and the write-off also change the receivable, inside
// the run's one transaction (the run commits or undoes them with everything else).
#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/utilretorno.h"
#include "core/funcoes.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "backoffice/receivables/liquidacoescontroller.h"
#include "backoffice/customers/rotinascadastro.h"

namespace {
using retornoutil::DataOuTrabalho;
// Binds the four-part key of a receivable. The statement handed in has to use exactly :E, :C, :T
// and :D for it; parameters beyond the key are bound by the caller.
void ChaveTitulo(plat::db::Query& q, const TTitulo& t) {
    q.ParamByName("E").AsString(t.CodEmpresa);
    q.ParamByName("C").AsString(t.CodCliente);
    q.ParamByName("T").AsString(t.TipoDocto);
    q.ParamByName("D").AsString(t.CodDocto);
}
// Situations '2' to '6' count as closed. PRegistraProtesto writes '5' itself, so a protest
// reported a second time meets a closed title and posts no second movement.
bool Fechado(const std::string& situacao) {
    return situacao == "2" || situacao == "3" || situacao == "4" || situacao == "5" || situacao == "6";
}
} // namespace

// Puts "5" in front of the title's number and a dash before its last character: "1234567" becomes
// "5123456-7". A blank number gives just "5", because back() needs at least one character.
std::string TProcessaRetorno::DocumentoNaoLocalizado() const {
    const std::string d = plat::Trim(Registro.SeuNumero);
    return d.empty() ? "5" : "5" + d.substr(0, d.size() - 1) + "-" + d.back();
}

void TProcessaRetorno::ValoresDaLinha(TLinhaValores& l, const std::string& dataOcorrencia) const {
    l.Dt_Ocorrencia = dataOcorrencia;
    l.ValorPago = Registro.ValorPago;
    l.ValorLiquido = Registro.ValorLiquido;
    // The row has one discount column, so discount and rebate are added: 10.00 and 5.00 show as
    // 15.00.
    l.Desconto = Registro.ValorDesconto + Registro.ValorAbatimento;
    l.Acrescimos = Registro.ValorAcrescimos;
}

// A located title goes to PGravaConfirmacao with the bank's number and the portfolio. Otherwise
// the line ends either on the other bank's list or among the titles not processed.
void TProcessaRetorno::PConfirmaEntrada(const std::string& carteira) {
    const TRegistroRetorno& r = Registro;
    if (FLocalizaTitulo()) {
        PGravaConfirmacao(QDocurec, r.NossoNumero, carteira);
        return;
    }
    // Has to be asked before the row below is added; without the return the same line would appear
    // on two lists.
    if (PListaOutroBanco()) return;
    TLinhaValores l;
    l.CodEmpresa = "  ";
    l.Documento = r.SeuNumero;
    l.NossoNumero = r.NossoNumero;
    l.Nome = "NOSSO NÚMERO NÃO FOI GRAVADO NO TÍTULO";
    l.Dt_Vencimento = r.DataVencimento;
    ValoresDaLinha(l, r.DataOcorrencia);
    Tabelas.AddNaoProcessado(std::move(l));
}

// QDocurec supplies the key only after a successful look-up. Without a title the row carries just
// the labelled number, the bank's number and the reason.
void TProcessaRetorno::PRegistraRejeicao() {
    TLinhaRejeitado l;
    if (FLocalizaTitulo()) {
        l.CodEmpresa = CodEmpresaLogada;
        l.CodCliente = QDocurec.CodCliente;
        l.TipoDocto = QDocurec.TipoDocto;
        l.Documento = QDocurec.CodDocto;
    } else {
        l.Documento = DocumentoNaoLocalizado();
    }
    l.NossoNumero = Registro.NossoNumero;
    // The first two characters of the reasons pick the message, so with several codes in the field
    // the row explains the first one.
    l.Motivo = FMsgRejeicao(Registro.Motivos.substr(0, 2), plat::Trim(CodBanco));
    Tabelas.AddRejeitado(std::move(l));
}

namespace {
// The row of the notary and protest lists: the located title with its customer's name.
TLinhaCartorio LinhaCartorio(TProcessaRetorno& p, bool localizado) {
    TLinhaCartorio l;
    l.NossoNumero = p.Registro.NossoNumero;
    // This text stays in two cases: the title was not located, or it was located but its customer
    // has no row in CLIENTE.
    l.Motivo = "CLIENTE NAO IDENTIFICADO";
    if (localizado) {
        l.CodEmpresa = p.QDocurec.CodEmpresa;
        l.Documento = p.QDocurec.CodDocto;
        bool achou = false;
        const std::string nome = p.NomeCliente(p.QDocurec.CodCliente, achou);
        if (achou) l.Motivo = nome.substr(0, 47);
    } else {
        l.Documento = p.DocumentoNaoLocalizado();
    }
    return l;
}
} // namespace

void TProcessaRetorno::PRegistraCartorio() {
    const bool localizado = FLocalizaTitulo();
    Tabelas.AddCartorio(LinhaCartorio(*this, localizado));
}

// Lists the protest first, then marks an open title as protested, writes a movement for it and
// passes both changes to the integration and the log where those are switched on.
void TProcessaRetorno::PRegistraProtesto() {
    const bool localizado = FLocalizaTitulo();
    Tabelas.AddProtesto(LinhaCartorio(*this, localizado));
    // The list row is already added here, so a title that is missing or closed is still reported
    // but its receivable is left alone.
    if (!FLocalizaTitulo() || Fechado(QDocurec.Situacao)) return;
    // A copy, so that key and due date stay fixed for the steps below even if QDocurec changes
    // meanwhile.
    const TTitulo t = QDocurec;
    {
        plat::db::Query u(con_);
        u.SetSQL("UPDATE DOCUREC SET SITUACAO = '5' WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T"
                 " AND CODDOCTO = :D");
        ChaveTitulo(u, t);
        u.ExecSQL();
    }
    bool impReceber = false;
    // Both a database without the IMPRECEBER column and an empty PARAINT leave the integration
    // off.
    if (UsaMvInteg) {
        plat::db::Query p(con_);
        p.SetSQL("SELECT * FROM PARAINT");
        p.Open();
        plat::db::Field* f = p.FindField("IMPRECEBER");
        impReceber = !p.Eof() && f && plat::Trim(f->AsString()) == "S";
    }
    // Read again after the UPDATE, so that the integration receives the row with SITUACAO '5'.
    if (impReceber) {
        plat::db::Query d(con_);
        d.SetSQL("SELECT * FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
        ChaveTitulo(d, t);
        d.Open();
        GeraMvIntegQuery(con_, "DocuRec", {t.CodEmpresa, t.CodCliente, t.CodDocto}, "A", d);
    }
    if (UsarLog == "S") GravaMovLogBDE(con_, "DocuRec", t.CodEmpresa + t.CodCliente + t.TipoDocto + t.CodDocto, "R", "");
    // The same order number goes into MOVIREC, is used to read that movement back and stays in
    // Registro for whoever handles the record afterwards.
    const std::string numOrd = ProximoNumOrd();
    Registro.NumOrdLiquidacao = numOrd;
    {
        plat::db::Query m(con_);
        // Type '03' with zero amount, discount and interest: the movement records the protest and
        // leaves the title's values as they are.
        m.SetSQL("INSERT INTO MOVIREC (CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, NUMORD, TIPOMOV, VALORMOV, VALORDESC,"
                 " JUROSMULTA, DT_MOVIMENTO, DT_VENCIMENTO, DATAHORA, USUARIO, SIST_MANU) VALUES (:E, :T, :D, :C, :N,"
                 " '03', 0, 0, 0, :DM, :DV, :DH, :U, 'B')");
        ChaveTitulo(m, t);
        m.ParamByName("N").AsString(numOrd);
        m.ParamByName("DM").AsDate(DataOuTrabalho(Registro.DataMovimento));
        const TDateTime venc = DataRetorno(t.Dt_Vencimento);
        // The due date is bound only when it can be read as a date; DataRetorno returns 0 for
        // anything else.
        if (venc.value != 0) m.ParamByName("DV").AsDate(venc);
        m.ParamByName("DH").AsString(DataHoraMovimento());
        m.ParamByName("U").AsString(NomeUsuarioLogado.empty() ? UsuarioAtual : NomeUsuarioLogado);
        m.ExecSQL();
    }
    // Needs the INSERT above to have run, since the movement is fetched by company and order
    // number.
    if (impReceber) {
        plat::db::Query q(con_);
        q.SetSQL(kSqlMovimentoEscrito);
        q.ParamByName("E").AsString(t.CodEmpresa);
        q.ParamByName("N").AsString(numOrd);
        q.Open();
        GeraMvIntegQuery(con_, "MoviRec", {t.CodEmpresa, t.TipoDocto, t.CodDocto, t.CodCliente, "03", numOrd}, "I", q);
    }
    if (UsarLog == "S")
        GravaMovLogBDE(con_, "MoviRec", t.CodEmpresa + t.TipoDocto + t.CodDocto + t.CodCliente + "03", "R", "");
}

void TProcessaRetorno::PRegistraCobrancaEmail() {
    TLinhaRejeitado l;
    if (FLocalizaTitulo()) {
        l.CodEmpresa = CodEmpresaLogada;
        l.CodCliente = QDocurec.CodCliente;
        l.TipoDocto = QDocurec.TipoDocto;
        l.Documento = QDocurec.CodDocto;
    } else {
        l.Documento = DocumentoNaoLocalizado();
    }
    l.NossoNumero = Registro.NossoNumero;
    l.Motivo = "Título em cobrança por email não baixado pelo cliente em até 5 dias";
    Tabelas.AddRetEmail(std::move(l));
}

// An open title is detached from the bank and listed as type 1. A closed or unknown one is listed
// as type 0, unless the other bank's list takes the line.
void TProcessaRetorno::PRegistraBaixaBanco() {
    const bool localizado = FLocalizaTitulo();
    TLinhaTransferido l;
    l.NossoNumero = Registro.NossoNumero;
    if (localizado) {
        l.CodEmpresa = Registro.CodEmpresaTitulo;
        l.Documento = Registro.CodDocto;
    }
    l.Nome = FNomeSacado();
    if (localizado && !Fechado(QDocurec.Situacao)) {
        l.Tipo = 1;
        l.Motivo = "Títulos transferido de carteira, documento baixado pelo banco.";
        Tabelas.AddTransferido(std::move(l));
        plat::db::Query u(con_);
        // STATUS_BOLETO goes back to 0 only from 1; other values stay. Bank '9999', portfolio
        // '999' and an empty number replace the title's link to the bank that wrote it off.
        u.SetSQL("UPDATE DOCUREC SET STATUS_BOLETO = CASE WHEN STATUS_BOLETO = 1 THEN 0 ELSE STATUS_BOLETO END,"
                 " CODBANCO = '9999', CODCART = '999', NOSSONUMERO = '' WHERE CODEMPRESA = :E AND CODCLIENTE = :C"
                 " AND TIPODOCTO = :T AND CODDOCTO = :D");
        ChaveTitulo(u, QDocurec);
        u.ExecSQL();
        return;
    }
    // Asked only for a title not located: one that was found but is already closed goes straight
    // to the type 0 row.
    if (!localizado && PListaOutroBanco()) return;
    l.Tipo = 0;
    l.Motivo = "Título não localizado ou já baixado na base";
    Tabelas.AddTransferido(std::move(l));
}
