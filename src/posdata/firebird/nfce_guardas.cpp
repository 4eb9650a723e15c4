// Checks before and around the issue of an NFC-e or NFS-e: denied notes and the emission switch,
// the unlinking of the note from its order, the open period of the fiscal book, the clock against
// the tax authority's last answer, the consumer-identification threshold, and the items of a
// note that carry a benefit code.
#include <cmath>
#include <memory>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "fiscal-helpers/fusohorario.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/nfce_comum.h"
#include "posdata/firebird/recebiveis_comum.h"
#include "records/filiais.h"
#include "records/movlog.h"
#include "pos-records/parameters/paradivemp.h"
#include "records/parametros.h"
#include "records/sessao.h"

using consultas::Texto;

namespace {
// Used for both reasons of refusal in VerificaNFCeDenegada. Callers tell clearance from refusal by
// an empty string, so this text must never be empty.
const char* const kNFCeDenegada =
    "NFC-E DENEGADA, FAVOR ENTRAR EM CONTATO COM O CONTADOR PARA VERIFICAR A SITUAÇÃO FISCAL DA SUA EMPRESA JUNTO "
    "À SEFAZ ANTES DA EMISSÃO DA PRÓXIMA NFC-E.";

} // namespace

// Clears only the note's side of the link, CODPEDIDO in NFSAIDC; the row in PEDIDOC stays as it
// is. MantemVinculo true turns the call into a no-op.
void TDmFireBird::DesvinculaPedidoNota(bool MantemVinculo) {
    const TParamsEcf& p = Params();
    if (MantemVinculo || (!nfce::UsaNFCe(p) && !nfce::UsaNFSe(p))) return;
    const TNotaAtual nota = NotaAtual();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE NFSAIDC SET CODPEDIDO = '' WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(p));
    q->ParamByName("PNUMNF").AsString(nota.Numero);
    q->ParamByName("PSERIE").AsString(nota.Serie);
    q->ExecSQL();
}

// Stores the switch as 1 or 0, and VerificaNFCeDenegada refuses the emission while it reads 0.
// Being a plain UPDATE, it stores nothing for a company without a row in PARANFCE.
void TDmFireBird::GravaPermiteContingencia(bool Permite) {
    if (!nfce::UsaNFCe(Params())) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE PARANFCE SET PERMITECONTINGENCIA = :PPERMITE WHERE CODEMPRESA = :PCODEMPRESA");
    q->ParamByName("PPERMITE").AsInteger(Permite ? 1 : 0);
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
    q->ExecSQL();
}

// Judges by the newest model 65 note alone, so an older denied note has no effect once a later one
// exists. The switch is read as a column of that same row; a company without notes therefore gets
// the empty answer before the switch is looked at.
std::string TDmFireBird::VerificaNFCeDenegada(const std::string& CodEmpresa) {
    if (!nfce::UsaNFCe(Params())) return "";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT FIRST 1 NFSAIDC.NUMNF, "
              "(SELECT PERMITECONTINGENCIA FROM PARANFCE WHERE PARANFCE.CODEMPRESA = NFSAIDC.CODEMPRESA) AS PERMITECONTINGENCIA, "
              "COALESCE(COMPLNFCE.STATUS, '') AS STATUS FROM NFSAIDC "
              "LEFT JOIN COMPLNFCE ON COMPLNFCE.CODEMPRESA = NFSAIDC.CODEMPRESA AND COMPLNFCE.NUMNFCE = NFSAIDC.NUMNF "
              "AND COMPLNFCE.SERIE = NFSAIDC.SERIE WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.MODELO = '65' "
              "ORDER BY NFSAIDC.DT_EMISSAO DESC, NFSAIDC.HORAEMISSAO DESC, NFSAIDC.NUMNF DESC");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->Open();
    if (q->Eof()) return "";
    // Trimmed first, so a value padded with blanks such as "D " still counts as denied.
    if (plat::Trim(Texto(*q, "STATUS")) == "D") return kNFCeDenegada;
    if (consultas::Inteiro(*q, "PERMITECONTINGENCIA") == 0) return kNFCeDenegada;
    return "";
}

// Answers whether the movement date may be used. Inside the period, or with no branch row, it is
// true without a message. Outside it, Pergunta decides: false shows an alert and refuses, true
// leaves the choice to the operator.
bool TDmFireBird::VerificaPeriodoFiscal(const std::string& CodEmpresa, bool Pergunta) {
    const plat::TDateTime data = consultas::DataMovimento();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT ABERTOINIFISC, ABERTOFIMFISC FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
    q->ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q->Open();
    if (q->Eof()) return true;
    // A stored limit loses its time of day through floor, so 45000.75 becomes 45000 and the limit
    // stands at the start of its day. A null limit becomes a default-built date.
    auto dataDe = [&](const char* campo) {
        plat::db::Field& f = q->FieldByName(campo);
        return f.IsNull() ? plat::TDateTime() : plat::TDateTime(std::floor(f.AsDateTime().value));
    };
    const plat::TDateTime inicio = dataDe("ABERTOINIFISC"), fim = dataDe("ABERTOFIMFISC");
    // Both limits belong to the period: the first and the last day are accepted.
    if (data >= inicio && data <= fim) return true;
    std::string texto = std::string("Não será possível emitir ") + (nfce::UsaNFSe(Params()) ? "NFS-e" : "NFC-e") +
                        " com esta data, " + "pois a mesma está fora do período de lançamentos." + "\r" +
                        "Período de lançamentos do livro fiscal atual: " + Texto(*q, "ABERTOINIFISC") + " a " +
                        Texto(*q, "ABERTOFIMFISC") + ".";
    if (!Pergunta) {
        consultas::Alerta(texto);
        return false;
    }
    texto += "\r\rDeseja continuar?";
    if (ExibeMensagem(texto, tmConfirmacao, btSimNao) == mrSim) {
        // Going on outside the period is allowed but leaves the operator's name in the log; a
        // refusal leaves no entry.
        TLogECF::getInstancia().Info("TDmFireBird", recebiveis::UsuarioOperador() +
                                                        ", logou fora do período de lançamentos do livro fiscal.");
        return true;
    }
    return false;
}

// The clock check reports failure by throwing, and its text becomes the message shown. What
// follows depends on the company's parameter: 2 blocks, 1 asks and wants a supervisor, other
// values let the sale go on without a word.
bool TDmFireBird::ValidaDataHoraSefaz() {
    std::string mensagem;
    try {
        TFusoHorarioBO::getInstancia(CnMirvano.get()).ValidaDataHoraComputador(DispositivoFiscal().getDataMovimento());
        return true;
    } catch (const std::exception& e) {
        // Copied out because the exception object is gone once the catch block ends, while the
        // text is needed by every branch below.
        mensagem = e.what();
    }
    TEmpresa* empresa = EmpresaPdv();
    const std::string codEmpresa = empresa && !empresa->CodEmpresa.empty() ? empresa->CodEmpresa
                                                                          : consultas::CodEmpresaPdv(Params());
    // Read only after a failed check. This call stands outside the try, so an error in reading the
    // parameter reaches the caller instead of being taken for a clock problem.
    const int modo = TParaDivEmp::GetCampoInteger(
        TParametrosBO::get().getParaDivEmp(codEmpresa, "VALIDABLOQUEIAULTIMADATAHORASEFAZ"));
    // Writes the audit record for a block or for a release by supervisor. The operator's "no" and
    // a denied supervisor return earlier and are not recorded. The note is cut to the first 250
    // bytes of the message.
    auto audita = [&] {
        TMovlog registro;
        registro.Nometab = "FUSOHORARIO";
        registro.Chave = "";
        registro.Acao = "Inclusão";
        registro.Usuario = recebiveis::UsuarioOperador();
        registro.Data = plat::Now();
        registro.Hora = "";
        registro.Sistema = "ECF";
        registro.Observacao = mensagem.substr(0, 250);
        TMovlogDao(*CnMirvano).insere(registro);
    };
    if (modo == 2) {
        consultas::Alerta(mensagem + "\r\r");
        TLogECF::getInstancia().Erro("TDmFireBird", "Erro ao validar data hora: \r" + mensagem + "\r Bloqueio.");
        audita();
        return false;
    }
    if (modo == 1) {
        // The question comes before the supervisor's release, so nobody is asked for it when the
        // operator gives up. A missing till control counts as a denied release.
        if (ExibeMensagem(mensagem + "\r\rDeseja continuar?", tmConfirmacao, btSimNao) != mrSim) return false;
        TControlePDV* controle = ControlePDV();
        if (!controle || !controle->liberaSupervisor(0, 0)) return false;
        TLogECF::getInstancia().Info("TDmFireBird", "Validação data hora: \r" + mensagem + "\rLiberado com senha.");
        audita();
        return true;
    }
    return true;
}

// The rule applies only when AJUSTESINIEF is 1; otherwise the answer is false and the branch's
// state is not even read.
bool TDmFireBird::ExigeIdentificacaoCliente(double ValorVenda) {
    std::string estado;
    try {
        if (TParaDiv::GetCampoInteger(TParametrosBO::get().getParaDiv("AJUSTESINIEF")) != 1) return false;
        estado = TSessao::getInstancia().getFilialLogada().GetEstado();
    } catch (const std::exception& e) {
        throw plat::Exception(
            std::string("Não foi possível verificar o valor minimo para requisição de identificação do cliente.\rMotivo: ") +
            e.what());
    }
    // Outside the try on purpose of wording: the called method adds the same prefix to its own
    // errors, and catching them here would repeat it.
    return VerificaIdentificacaoObrigatoria(estado, ValorVenda);
}

// Without a row for the state, without the column, or with a limit of zero or less, identification
// is not required.
bool TDmFireBird::VerificaIdentificacaoObrigatoria(const std::string& Uf, double Valor) {
    try {
        plat::db::Query q(TConexao::getInstancia().getConexao());
        // Selecting all columns lets FindField test for VALORSINIEF. Naming the column in the
        // statement would make the query fail on a database that lacks it.
        q.SetSQL("SELECT * FROM ESTADOS WHERE ESTADO = :PESTADO");
        q.ParamByName("PESTADO").AsString(Uf);
        q.Open();
        if (q.Eof() || !q.FindField("VALORSINIEF")) return false;
        const double limite = consultas::Numero(q, "VALORSINIEF");
        if (limite <= 0) return false;
        // The limit itself already requires identification: with 1000.00, a sale of 1000.00 gives
        // true and one of 999.99 gives false.
        return Valor >= limite;
    } catch (const std::exception& e) {
        throw plat::Exception(
            std::string("Não foi possível verificar o valor minimo para requisição de identificação do cliente.\rMotivo: ") +
            e.what());
    }
}

// Gives null, not an empty list, when no line carries a benefit code. The products are only partly
// filled, with code, description, tax situation and benefit code. The inner join leaves out lines
// whose product is not in PRODUTO.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaItensNota(const std::string& Numero, const std::string& Serie) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT NFSAIDI.CODPROD, PRODUTO.DESCRICAO, NFSAIDI.CODTRIBUT, NFSAIDI.CODIGOBENEFICIO FROM NFSAIDI "
              "INNER JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA "
              "AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE AND NFSAIDI.CODIGOBENEFICIO IS NOT NULL "
              "AND NFSAIDI.CODIGOBENEFICIO <> ''");
    q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(Params()));
    q->ParamByName("PNUMNF").AsString(Numero);
    // The series is used exactly as given, with no converteSerie as in BuscaNotaNFCe, so callers
    // must pass it in its stored form.
    q->ParamByName("PSERIE").AsString(Serie);
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColProdutos>();
    for (; !q->Eof(); q->Next()) {
        auto p = std::make_unique<classProduto::TProduto>();
        p->CodProd = Texto(*q, "CODPROD");
        p->Descricao = Texto(*q, "DESCRICAO");
        p->CstCsosn = Texto(*q, "CODTRIBUT");
        p->CodigoBeneficio = Texto(*q, "CODIGOBENEFICIO");
        lista->Add(std::move(p));
    }
    return lista;
}
