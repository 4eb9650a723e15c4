// The surcharge total of an operator's shift, the fuelling behind a note item and the release
// of a cancelled note's fuellings, the managers list, the supervisor-authorised operation log
// and the audit record of an abandoned purchase.
#include <memory>
#include <string>

#include "core/funcoes.h"
#include "core/globais.h"
#include "dav/auditoria.h"
#include "platform/data/dataset.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"
#include "records/movlog.h"

// Adds two sums for one operator, shift and date: the surcharge stored on the closings and the
// surcharge stored on their items that were not cancelled. Both go through the same lambda and the
// same condition text, so a change to the filter reaches both halves of the result.
double TDmFireBird::RetornaAcrescimoTurno(const std::string& CodTurno, const std::string& CodOperador,
                                          plat::TDateTime DataMovimento) {
    // The electronic documents keep no surcharge of the shift in these tables.
    if (consultas::UsaDocumentoEletronico()) return 0;
    // The checkout narrows the total only when the option is on and the id is positive; otherwise
    // the shift is summed over its checkouts. The same flag later guards the binding of IDCAIXA,
    // because that parameter exists only when the condition text contains it.
    const bool porCaixa = params_.UsaIdentificadorCheckout && params_.CheckoutId > 0;
    const std::string caixa = porCaixa ? " AND ENCERRA.IDCAIXA = :IDCAIXA" : "";
    const std::string condicao = " WHERE ENCERRA.DT_MOVIMENTO = :dt_movimento AND ENCERRA.CODIGOOPERADOR = "
                                 ":codigooperador AND ENCERRA.CODTURNO = :codturno" + caixa;
    // Each call creates its own query, so the two sums share nothing but the bound values. A SUM
    // without GROUP BY yields one row even when nothing matched, so an empty shift normally
    // reaches Numero as a NULL field and not the Eof branch.
    auto soma = [&](const std::string& sql) {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(sql);
        q->ParamByName("dt_movimento").AsDate(DataMovimento);
        q->ParamByName("codigooperador").AsString(CodOperador);
        q->ParamByName("codturno").AsString(CodTurno);
        if (porCaixa) q->ParamByName("IDCAIXA").AsInteger(params_.CheckoutId);
        q->Open();
        return q->Eof() ? 0.0 : consultas::Numero(*q, "ACRESCIMO");
    };
    // The inner grouping does not change the total: closings with 5.00, 5.00 and 2.00 give groups
    // of 10.00 and 2.00, and the outer SUM returns 12.00.
    const double fechamentos = soma("SELECT SUM(ACRESCIMO) AS ACRESCIMO FROM (SELECT SUM(ENCERRA.VLRACRESCIMO) AS "
                                    "ACRESCIMO FROM ENCERRA" + condicao + " GROUP BY ENCERRA.VLRACRESCIMO)");
    // An item is tied to its closing by till, coupon, company and machine together, since the
    // coupon number alone does not identify one closing.
    const double itens =
        soma("SELECT SUM(ACRESCIMO) AS ACRESCIMO FROM (SELECT SUM(VENDPDV.VLRACRES) AS ACRESCIMO FROM VENDPDV INNER "
             "JOIN ENCERRA ON ENCERRA.PDV = VENDPDV.PDV AND ENCERRA.CUPOM = VENDPDV.CUPOM AND ENCERRA.CODEMPRESA = "
             "VENDPDV.CODEMPRESA AND ENCERRA.MAQUINA = VENDPDV.MAQUINA" + condicao +
             " AND VENDPDV.CANCELADO = 'N' GROUP BY VENDPDV.TOTALITEMIMPRESSORA, VENDPDV.VLRACRES, ENCERRA.VLRACRESCIMO)");
    return itens + fechamentos;
}

// Reads only the first matching fuelling. When none matches, both output arguments keep what the
// caller put in them, so they need a known value before the call.
void TDmFireBird::BuscaDataHoraAbastecimento(plat::TDateTime& DataHora, std::string& Hora, const std::string& NumNF,
                                             const std::string& Serie, const std::string& CodBico,
                                             const std::string& CodProd, const std::string& CodGrade, int IdItem) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT DATA, HORA FROM MVABAST WHERE NUMNF = :PNumNF AND SERIE = :PSerie AND CODBICO = :PCodBico AND "
              "CODPROD = :PCodProd AND CODGRADE = :PCodGrade AND ID_ITEM = :PIdItem");
    q->ParamByName("PNumNF").AsString(NumNF);
    q->ParamByName("PSerie").AsString(Serie);
    q->ParamByName("PCodBico").AsString(CodBico);
    q->ParamByName("PCodProd").AsString(CodProd);
    q->ParamByName("PCodGrade").AsString(CodGrade);
    q->ParamByName("PIdItem").AsInteger(IdItem);
    q->Open();
    if (q->Eof()) return;
    DataHora = q->FieldByName("DATA").AsDateTime();
    Hora = consultas::Texto(*q, "HORA");
}

// Works in two passes: it collects the nozzles of the note's items, then releases the note's
// fuellings nozzle by nozzle. The result is 1 in every case that returns; a failed update is
// reported on the way and does not change it.
int TDmFireBird::CancelaAbastecimentoNota(const std::string& CodEmpresa, const std::string& NumNF, int Serie) {
    // One converted series text serves both the search and the updates, so they address the same
    // note.
    const std::string serie = TFuncoes::converteSerie(plat::IntToStr(Serie), true, false);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT I.CODBICO FROM NFSAIDI I INNER JOIN BOMBAS B ON B.CODBICO = I.CODBICO AND B.CODEMPRESA = "
              "I.CODEMPRESA INNER JOIN PRODUTO P ON P.CODPROD = I.CODPROD INNER JOIN NFSAIDC C ON C.CODEMPRESA = "
              "I.CODEMPRESA AND C.NUMNF = I.NUMNF AND C.SERIE = I.SERIE WHERE I.CODEMPRESA = :PCodEmpresa AND "
              "I.NUMNF = :PNumNF AND I.SERIE = :PSerie");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PNumNF").AsString(NumNF);
    q->ParamByName("PSerie").AsString(serie);
    q->Open();
    // The nozzles are copied out so that the reading query can be released before the updates
    // start. A nozzle used by two items appears twice, which does no harm: the first update clears
    // NUMNF, and the second then matches no row.
    std::vector<std::string> bicos;
    for (; !q->Eof(); q->Next())
        if (!consultas::Texto(*q, "CODBICO").empty()) bicos.push_back(consultas::Texto(*q, "CODBICO"));
    LiberaQuery(q);
    for (const std::string& bico : bicos) {
        // The try sits inside the loop, so an error on one nozzle is shown and the next nozzles
        // are still handled.
        try {
            std::unique_ptr<plat::db::Query> u;
            CriaQuery(u);
            // Clearing NUMNF and SERIE also takes the row out of reach of
            // BuscaDataHoraAbastecimento, which searches by both.
            u->SetSQL("UPDATE MVABAST SET EMITIDO = 'N', NUMNF = NULL, SERIE = NULL WHERE CODBICO = :PCodBico AND "
                      "NUMNF = :PNumNF AND SERIE = :PSerie");
            u->ParamByName("PCodBico").AsString(bico);
            u->ParamByName("PNumNF").AsString(NumNF);
            u->ParamByName("PSerie").AsString(serie);
            u->ExecSQL();
        } catch (const std::exception& e) {
            consultas::Informacao(std::string("Erro ao cancelar o abastecimento vendido. ") + e.what());
        }
    }
    return 1;
}

// Returns an open list whose dataset is moved into the data source, so whoever holds the result
// keeps the dataset alive as well.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsUsuarios() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // A NULL in GERENTE counts as 'N', so such a user stays out of the list.
    lista->SetCommandText("SELECT USUARIO, NOME FROM CADUSUA WHERE ATIVO = 'S' AND COALESCE(GERENTE, 'N') = 'S' AND "
                          "USUARIO <> :PUsuarioInterno ORDER BY NOME");
    lista->ParamByName("PUsuarioInterno").AsString("QUBEX");
    lista->Open();
    return std::make_unique<plat::db::TDataSource>(std::move(lista));
}

// Runs the query anew at each call and hands the data source to the control. Key and displayed
// field are both the login, although the rows come ordered by NOME.
void TDmFireBird::ConfiguraListaUsuarios(TDBLookupControl* Controle) {
    if (!Controle) return;
    Controle->ListSource = DsUsuarios();
    Controle->KeyField = "USUARIO";
    Controle->ListField = "USUARIO";
}

// Builds the log row in memory and inserts it through CnMirvano. Nothing is caught here, so a
// failed insert reaches the caller.
int TDmFireBird::GravaLogOperacaoSupervisor(const std::string& Tabela, const std::string& Chave,
                                            const std::string& Sistema, const std::string& Quem,
                                            const std::string& Acao, const std::string& Detalhe, TOperador* Operador) {
    TMovlog log;
    log.Nometab = Tabela;
    log.Chave = Chave;
    log.Sistema = Sistema;
    log.Data = plat::Date();
    log.Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
    std::string nome, rotulo;
    if (Operador) {
        // The login wins over the name, and the label follows the choice. Without an operator both
        // stay empty and the row is still written.
        if (!Operador->Usuario.empty()) {
            nome = Operador->Usuario;
            rotulo = "Usuário";
        } else {
            nome = Operador->Nome;
            rotulo = "Operador";
        }
    }
    log.Usuario = nome;
    // Quem replaces the name only inside the observation; the Usuario column keeps the operator.
    // With login "ana", empty Quem, action "Abriu" and detail "caixa", the text is "Usuário ana
    // Abriu caixa".
    const std::string quem = Quem.empty() ? nome : Quem;
    log.Acao = Acao;
    log.Observacao = rotulo + " " + quem + " " + Acao + " " + Detalhe;
    TMovlogDao(*CnMirvano).insere(log);
    return 1;
}

// Completes the caller's record in place and then saves it. The order of steps matters: the
// closing's data come first, an imported order overrides them, and the items' total is the last
// resort for the value.
void TDmFireBird::GravaDesistenciaCompra(TAuditoria* Auditoria) {
    if (!Auditoria) return;
    {
        // The inner block frees the query before the rest runs. Without a PARACAD row, or with a
        // setting other than "S", the method leaves before touching the caller's record.
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT FIRST 1 AUDITORIACANCELAMENTO FROM PARACAD");
        q->Open();
        if (q->Eof() || consultas::Texto(*q, "AUDITORIACANCELAMENTO") != "S") return;
    }
    const std::string empresa = posto::Empresa(params_);
    Auditoria->Codempresa = empresa;
    Auditoria->Tipopedido = "56";
    // There may be no device; the coupon is then blank and Codpedido keeps what the caller
    // supplied.
    TJixImp* dispositivo = ImpressoraFiscal();
    const std::string cupom = dispositivo ? dispositivo->getNumeroCupom() : std::string();
    if (!plat::Trim(cupom).empty()) {
        TControlePDV* c = ControlePDV();
        Auditoria->Codpedido = TFuncoes::converteSerie(c ? c->getNumeroPdv() : params_.Pdv, true, false) + cupom;
    }
    // Has to follow the block above, because it discards the code just built when the sale in
    // progress is being cancelled.
    if (Auditoria->Acao == taCancelamentoVendaAtual) Auditoria->Codpedido.clear();
    if (plat::Trim(Auditoria->Usuariosolicitante).empty()) Auditoria->Usuariosolicitante = posto::UsuarioOperador();
    // For this action the value, customer and seller stay as the caller set them, and only a blank
    // reason gets a default.
    if (Auditoria->Acao == taCancelamentoNFCe) {
        if (plat::Trim(Auditoria->Motivo).empty()) Auditoria->Motivo = "Desistiu da compra";
    } else {
        TEncerramento* fechamento = dispositivo ? dispositivo->Encerramento : nullptr;
        if (fechamento) {
            if (fechamento->Cliente) Auditoria->Codcliente = fechamento->Cliente->CodCliente;
            if (fechamento->Vendedor) Auditoria->Codvendedor = fechamento->Vendedor->CodVendedor;
        }
        Auditoria->Valor = fechamento && fechamento->SubTotal > 0 ? fechamento->SubTotal : TotalItensVendidos();
        // An imported order with a code replaces customer, seller and value, and its own key is
        // stored in the separate imported fields.
        if (fechamento && fechamento->Pedido && !plat::Trim(fechamento->Pedido->CodPedido).empty()) {
            TPedido* p = fechamento->Pedido.get();
            Auditoria->Codcliente = p->CodCliente;
            Auditoria->Codvendedor = p->CodVendedor;
            Auditoria->Codempresaimportado = p->CodEmpresa;
            Auditoria->Tipopedidoimportado = p->TipoPedido;
            Auditoria->Codpedidoimportado = p->CodPedido;
            Auditoria->Valor = p->TotalPedido;
        }
        // Catches an imported order without a total: order 0.00 and items sold 35.00 record 35.00.
        if (Auditoria->Valor <= 0 && TotalItensVendidos() > 0) Auditoria->Valor = TotalItensVendidos();
    }
    Auditoria->Codempresapedido = empresa;
    Auditoria->Tipo = taPedido;
    Auditoria->Usuario = posto::UsuarioOperador();
    Auditoria->Data = plat::Date();
    Auditoria->Hora = plat::FormatDateTime("hh:nn:ss", plat::Now());
    Auditoria->Sistema = SistemaAtual;
    Auditoria->Observacao.clear();
    // A failure is thrown again with a prefix, so the caller must expect an exception from the
    // save.
    try {
        TAuditoriaBO::getInstancia().Grava(Auditoria);
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Falha ao registrar Log da movimentação.\r") + e.what());
    }
}
