/*
 * Repeats a screen settlement on a second database attachment. PChecaConexoesEspeciais decides
 * whether that attachment exists, and it has to succeed before PLiquidaRemoto, which raises when
 * there is no open attachment. The settlement then runs as one chain: the screen's document code
 * leads to the imported order, the order leads to its NF receivable, the receivable's amounts and
 * status are updated, and a MOVIREC row records the movement. Integration rows and the log entry
 * go through the same connection before the commit, so a failure at any step undoes the remote
 * work as a whole.
 */
#include "backoffice/receivables/liquidacaoremota.h"

#include <cmath>
#include <utility>
#include <vector>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "core/movimentos.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "platform/variant/variant.h"
#include "records/cadusua.h"
#include "records/filiais.h"
#include "records/logbo.h"
#include "records/sessao.h"
#include "backoffice/customers/rotinascadastro.h"

namespace {

// Rounds to four decimals, halves away from zero: 1.23456 becomes 12345.6, then 12346, then
// 1.2346. It keeps binary residue of the sums out of the stored amounts.
double Arredonda4(double v) { return std::round(v * 10000.0) / 10000.0; }
// Rounds to cents and serves only to compare the amount due with the amount paid.
double Arredonda2(double v) { return std::round(v * 100.0) / 100.0; }

// Turns typed text into a date or raises EConvertError naming the text. PLiquidaRemoto calls it
// with the transaction open, and the exception makes it roll back.
TDateTime DataDaTela(const std::string& texto) {
    TDateTime d;
    if (!plat::TryStrToDate(plat::Trim(texto), d)) throw plat::EConvertError("'" + texto + "' is not a valid date");
    return d;
}

// Adds one optional column to an INSERT under construction. The column list, the placeholder list
// and the values to bind grow together, so they cannot get out of step: CODOPER with value 12 adds
// ", CODOPER" to one text and ", :CODOPER" to the other. A blank value adds nothing, which leaves
// the column out of the statement. The name becomes part of the SQL, so it must be a fixed column
// name; the value is kept untrimmed and is bound as a parameter.
void Opcional(std::vector<std::pair<std::string, std::string>>& opcionais, const char* nome,
              const std::string& valor, std::string& colunas, std::string& valores) {
    if (plat::Trim(valor).empty()) return;
    colunas += std::string(", ") + nome;
    valores += std::string(", :") + nome;
    opcionais.emplace_back(nome, valor);
}

} // namespace

// Only a reference to the main connection is kept, so that connection must outlive this object.
TLiquidacaoRemota::TLiquidacaoRemota(plat::db::Connection& principal) : principal_(principal) {}
// Defined here because the header only forward-declares Connection, and unique_ptr needs the
// complete type to destroy it.
TLiquidacaoRemota::~TLiquidacaoRemota() = default;

void TLiquidacaoRemota::PChecaConexoesEspeciais(const std::string& arquivoIni) {
    const std::string arquivo = arquivoIni.empty() ? plat::BesideExe("caminho.ini") : arquivoIni;
    std::string caminho, usuario, senha;
    // Without the file the three settings stay empty, and the method ends at the empty-path test
    // below with no attachment.
    if (plat::FileExists(arquivo)) {
        plat::TIniFile ini(arquivo);
        caminho = plat::Trim(ini.ReadString("DATABASENF", "CAMINHO", ""));
        usuario = plat::Trim(ini.ReadString("DATABASENF", "USUARIO", ""));
        senha = plat::Trim(ini.ReadString("DATABASENF", "SENHA", ""));
    }
    // The previous state is dropped first, so a repeated call closes the earlier attachment even
    // when the new settings lead to none.
    conectado_ = false;
    remoto_.reset();
    if (caminho.empty() || caminho == principal_.Params().database) return;
    try {
        // Starts from a copy of the main connection's parameters, so whatever is not replaced in
        // the next three lines is the same for both databases.
        plat::db::TConnectionParams params = principal_.Params();
        params.database = caminho;
        params.user = usuario;
        params.password = senha;
        remoto_ = std::make_unique<plat::db::Connection>(params);
        // Set only after the connection has been constructed; if the constructor throws, the flag
        // keeps the false assigned above.
        conectado_ = true;
    } catch (const std::exception&) {
        // The screen works without the invoice database; the cause may carry the path, never the password.
        remoto_.reset();
    }
}

void TLiquidacaoRemota::PLiquidaRemoto(TLiquidacaoTela& tela) {
    if (!conectado_ || !remoto_) throw plat::Exception("Documento não localizado na base de notas fiscais.");
    plat::db::Connection& r = *remoto_;
    const std::string empresa = tela.CodEmpresa.empty() ? TSessao::get().getFilialLogada().Codempresa : tela.CodEmpresa;
    // The document code is cut by fixed positions counted from 1: AB0000012301 gives type AB,
    // order 00000123 and instalment 01.
    const std::string tipoPedido = plat::Copy(tela.CodDocto, 1, 2);
    const std::string codPedido = plat::Copy(tela.CodDocto, 3, 8);
    const std::string parcela = plat::Copy(tela.CodDocto, 11, 2);

    // The lookups run inside the transaction too, so each exception from here on has to pass
    // through one of the handlers at the end, which roll back.
    r.StartTransaction(1);
    try {
        std::string tipoPedidoNf, codPedidoNf;
        {
            plat::db::Query q(r);
            q.SetSQL("SELECT TIPOPEDIDO, CODPEDIDO FROM PEDIDOC WHERE CODEMPRESA = :CODEMPRESA AND CODCLIENTE = :CODCLIENTE"
                     " AND TIPOPEDIDOIMPORTADO = :TIPO AND CODPEDIDOIMPORTADO = :CODIGO");
            q.ParamByName("CODEMPRESA").AsString(empresa);
            q.ParamByName("CODCLIENTE").AsString(tela.CodCliente);
            q.ParamByName("TIPO").AsString(tipoPedido);
            q.ParamByName("CODIGO").AsString(codPedido);
            int n = 0;
            // Walks through all the rows just to count them. The values kept are those of the last
            // row, which is the right one because any count other than 1 is refused below.
            for (q.Open(); !q.Eof(); q.Next(), ++n) {
                tipoPedidoNf = plat::Trim(q.Fields(0).AsString());
                codPedidoNf = plat::Trim(q.Fields(1).AsString());
            }
            if (n != 1) throw plat::Exception("Documento não localizado na base de notas fiscais.");
        }
        std::string numOrd, codDoctoNf;
        bool temVencimento = false;
        double descRemoto = 0, pagoRemoto = 0;
        {
            plat::db::Query q(r);
            q.SetSQL("SELECT NUMORD, CODDOCTO, DT_VENCIMENTO, VALORDESC, VALORPAGO FROM DOCUREC"
                     " WHERE CODEMPRESA = :CODEMPRESA AND CODCLIENTE = :CODCLIENTE AND TIPODOCTO = 'NF'"
                     " AND CODDOCTO LIKE :PARCELA AND NUMDOCORIG = :NUMDOCORIG");
            q.ParamByName("CODEMPRESA").AsString(empresa);
            q.ParamByName("CODCLIENTE").AsString(tela.CodCliente);
            // Instalment 01 gives the pattern %01%, which matches those digits anywhere in
            // CODDOCTO, so the count after the loop has to confirm a single hit.
            q.ParamByName("PARCELA").AsString("%" + parcela + "%");
            q.ParamByName("NUMDOCORIG").AsString(tipoPedidoNf + codPedidoNf);
            int n = 0;
            for (q.Open(); !q.Eof(); q.Next(), ++n) {
                numOrd = q.Fields(0).AsString();
                codDoctoNf = plat::Trim(q.Fields(1).AsString());
                // Only the presence of a due date is taken from the remote receivable; the date
                // written to the movement comes from the screen.
                temVencimento = !q.Fields(2).IsNull();
                // A null amount counts as 0 so that it can enter the sums below.
                descRemoto = q.Fields(3).IsNull() ? 0 : q.Fields(3).AsFloat();
                pagoRemoto = q.Fields(4).IsNull() ? 0 : q.Fields(4).AsFloat();
            }
            // An instalment that is not there would match every document of the order.
            if (n != 1 || plat::Trim(parcela).empty())
                throw plat::Exception("Documento não localizado na base de notas fiscais.");
        }

        const double novoDesc = Arredonda4(tela.ValorDesc + descRemoto);
        // Adds this payment to what the receivable already had, without interest and fines, which
        // the movement stores in JUROSMULTA. With 50 already paid, 110 paid now and 10 of
        // interest, VALORPAGO becomes 150.
        const double novoPago = Arredonda4(tela.ValorPago + pagoRemoto - tela.JurosMulta);
        // Decides both the receivable's SITUACAO and the movement's TIPOMOV: 100 due and 80 paid
        // gives 3 and 05, 100 due and 100 paid gives 2 and 04. Comparing in cents keeps a residue
        // such as 100.004 against 100.00 from counting as partial.
        const bool parcial = Arredonda2(tela.TotalDevido) > Arredonda2(tela.ValorPago);
        {
            plat::db::Query u(r);
            u.SetSQL("UPDATE DOCUREC SET SITUACAO = :SITUACAO, VALORDESC = :VALORDESC, VALORPAGO = :VALORPAGO"
                     " WHERE CODEMPRESA = :CODEMPRESA AND CODCLIENTE = :CODCLIENTE AND TIPODOCTO = 'NF'"
                     " AND CODDOCTO = :CODDOCTO");
            u.ParamByName("SITUACAO").AsString(parcial ? "3" : "2");
            u.ParamByName("VALORDESC").AsFloat(novoDesc);
            u.ParamByName("VALORPAGO").AsFloat(novoPago);
            u.ParamByName("CODEMPRESA").AsString(empresa);
            u.ParamByName("CODCLIENTE").AsString(tela.CodCliente);
            u.ParamByName("CODDOCTO").AsString(codDoctoNf);
            u.ExecSQL();
        }
        bool integra = false;
        // Integration needs both the program's switch and an S in the remote PARAINT; an empty
        // table leaves it off. The inner try keeps a database error in this query from reaching
        // the outer handler and ending the settlement.
        if (UsaMvInteg) {
            try {
                plat::db::Query p(r);
                p.SetSQL("SELECT IMPRECEBER FROM PARAINT");
                p.Open();
                integra = !p.Eof() && plat::Trim(p.Fields(0).AsString()) == "S";
            } catch (const plat::db::EDatabaseError&) {
                integra = false;  // a database without the integration settings integrates nothing
            }
        }
        // Runs a query and copies the fields of its first row, by name, into a TLinhaTabela. The
        // liga argument binds the parameters between SetSQL and Open; when no row is found the
        // result has no fields defined.
        auto linhaDe = [&](const std::string& sql, auto&& liga) {
            TLinhaTabela linha;
            plat::db::Query q(r);
            q.SetSQL(sql);
            liga(q);
            q.Open();
            if (!q.Eof())
                for (int i = 0; i < q.FieldCount(); ++i) linha.Define(q.Fields(i).Name(), q.Fields(i).AsVariant());
            return linha;
        };
        if (integra) {
            // Read after the UPDATE and on the same connection, so the integration row carries the
            // new amounts and status.
            TLinhaTabela linha = linhaDe(
                "SELECT * FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = 'NF' AND CODDOCTO = :D",
                [&](plat::db::Query& q) {
                    q.ParamByName("E").AsString(empresa);
                    q.ParamByName("C").AsString(tela.CodCliente);
                    q.ParamByName("D").AsString(codDoctoNf);
                });
            GeraMvIntegDataSet("DocuRec", empresa + ";" + tela.CodCliente + ";NF;" + codDoctoNf + ";", "A", linha,
                               "QDocuRecRemoto", r);
        }

        std::string nome;
        {
            plat::db::Query c(r);
            c.SetSQL("SELECT NOME FROM CLIENTE WHERE CODCLIENTE = :CODCLIENTE");
            c.ParamByName("CODCLIENTE").AsString(tela.CodCliente);
            c.Open();
            if (!c.Eof()) nome = plat::Copy(c.Fields(0).AsString(), 1, 20);
        }
        // The screen structure is outside the transaction: this text stays in tela even if a later
        // step fails and the database work is rolled back.
        tela.Historico = "Receb. Doc. " + codDoctoNf + " " + nome;
        const std::string data = plat::FormatDateTime("dd/mm/yyyy", TSessao::get().getDataMovimento());
        // Twelve characters: day, month and two-digit year of the session's movement date, then
        // the clock time. Day 05, month 03 and a year ending in 24 at 14:07:09 give 050324140709.
        const std::string dataHora =
            (data.substr(0, 2) + data.substr(3, 2) + data.substr(8, 2) + plat::FormatDateTime("hhnnss", plat::Now()))
                .substr(0, 12);
        const std::string tipoMov = parcial ? "05" : "04";
        {
            plat::db::Query m(r);
            std::string colunas = "CODEMPRESA, TIPODOCTO, CODDOCTO, CODCLIENTE, NUMORD, TIPOMOV, JUROSMULTA, DT_MOVIMENTO,"
                                  " VALORMOV, VALORDESC, SIST_MANU, ESTORNADO, USUARIO, DATAHORA";
            std::string valores = ":CODEMPRESA, 'NF', :CODDOCTO, :CODCLIENTE, :NUMORD, :TIPOMOV, :JUROSMULTA,"
                                  " :DT_MOVIMENTO, :VALORMOV, :VALORDESC, 'M', 'N', :USUARIO, :DATAHORA";
            // The same flag governs the binding further down, because the parameter exists only
            // when the column was added here.
            if (temVencimento) {
                colunas += ", DT_VENCIMENTO";
                valores += ", :DT_VENCIMENTO";
            }
            std::vector<std::pair<std::string, std::string>> opcionais;
            Opcional(opcionais, "CODOPER", tela.CodOper, colunas, valores);
            Opcional(opcionais, "CODBANCOPGTO", tela.CodBancoPgto, colunas, valores);
            Opcional(opcionais, "CODAGENPGTO", tela.CodAgenPgto, colunas, valores);
            Opcional(opcionais, "CONTAPGTO", tela.ContaPgto, colunas, valores);
            Opcional(opcionais, "NUMDOCPGTO", tela.NumDocPgto, colunas, valores);
            Opcional(opcionais, "CONTACXA", tela.ContaCxa, colunas, valores);
            Opcional(opcionais, "CODFORMAPGTO", tela.CodFormaPgto, colunas, valores);
            m.SetSQL("INSERT INTO MOVIREC (" + colunas + ") VALUES (" + valores + ")");
            if (temVencimento) m.ParamByName("DT_VENCIMENTO").AsDate(DataDaTela(tela.Dt_Vencimento));
            for (const auto& [nome, valor] : opcionais) m.ParamByName(nome).AsString(valor);
            m.ParamByName("CODEMPRESA").AsString(empresa);
            m.ParamByName("CODDOCTO").AsString(codDoctoNf);
            m.ParamByName("CODCLIENTE").AsString(tela.CodCliente);
            m.ParamByName("NUMORD").AsString(numOrd);
            m.ParamByName("TIPOMOV").AsString(tipoMov);
            m.ParamByName("JUROSMULTA").AsFloat(tela.JurosMulta);
            m.ParamByName("DT_MOVIMENTO").AsDate(DataDaTela(tela.Dt_Pagto));
            // The movement holds this payment in full, interest included, and only this
            // settlement's discount, whereas DOCUREC received running totals net of interest.
            m.ParamByName("VALORMOV").AsFloat(tela.ValorPago);
            m.ParamByName("VALORDESC").AsFloat(tela.ValorDesc);
            m.ParamByName("USUARIO").AsString(TSessao::get().getUsuarioLogado().Usuario);
            m.ParamByName("DATAHORA").AsString(dataHora);
            m.ExecSQL();
        }
        if (integra) {
            TLinhaTabela linha = linhaDe(
                "SELECT * FROM MOVIREC WHERE CODEMPRESA = :E AND CODDOCTO = :D AND CODCLIENTE = :C AND NUMORD = :N",
                [&](plat::db::Query& q) {
                    q.ParamByName("E").AsString(empresa);
                    q.ParamByName("D").AsString(codDoctoNf);
                    q.ParamByName("C").AsString(tela.CodCliente);
                    q.ParamByName("N").AsString(numOrd);
                });
            GeraMvIntegDataSet("MoviRec", empresa + ";NF;" + codDoctoNf + ";" + tela.CodCliente + ";" + tipoMov + ";" +
                                              numOrd + ";",
                               "I", linha, "QMoviRecRemoto", r);
        }
        // Logged before the commit and on the remote connection, so an exception raised here still
        // undoes the settlement. This key has no separators, unlike the integration keys.
        GravaMovLog("MoviRec", empresa + "NF" + codDoctoNf + tela.CodCliente + tipoMov, "L", "", r);
        r.Commit(1);
    } catch (const plat::db::EDatabaseError& e) {
        // Rolls back before showing the message, so the transaction is not held open while the
        // user reads it. The error is not rethrown: the caller gets a normal return.
        r.Rollback(1);
        const std::string mensagem = e.what();
        // The uppercase copy is only for searching; the user is shown a text built from the
        // original message.
        const std::string m = plat::UpperCase(mensagem);
        plat::ShowMessage(plat::MsgKind::Warning,
                          m.find("NOT FOUND") != std::string::npos && m.find("FIELD") != std::string::npos
                              ? MensagemCampoInexistente(mensagem)
                              : mensagem);
    } catch (...) {
        // Other failures, including the document-not-found exceptions raised above, are undone and
        // passed on to the caller.
        r.Rollback(1);
        throw;
    }
}
