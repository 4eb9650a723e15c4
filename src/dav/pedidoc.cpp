/*
 * Gives the order header its published property list, its starting values and the ownership of its
 * related records. The property list drives persistence, since the data access builds its SQL and
 * binds its values from it. Each related record sits beside a plain code column: loading goes from
 * the code to the record, and saving copies the code back from the record. The setters move
 * ownership in and out, and three helpers choose between a record's code and the column's. The
 * complement and its professional are built here too.
 */
#include "dav/pedidoc.h"

#include "dav/pedidoi.h"
#include "pos-records/tax/cdoperc.h"
#include "records/cadastros.h"
#include "records/filiais.h"
#include "records/vendas.h"

// The data access turns each entry into a PEDIDOC column with the same name in upper case, so
// adding, renaming or removing one changes the INSERT and the UPDATE together, and the table must
// have that column. Members left out, such as CodOrcamentoOrigem, are not written by those
// statements. ControleEntrega goes through its getter and setter because the value behind it is
// the integer FControleEntrega. The names given for TipoDesconto follow the order of its enum:
// dValor is 0 and dPercentual is 1.
MV_PUBLISHED(TPedidoc,
    MV_PROP(Codempresa),
    MV_PROP(Codempresaorc),
    MV_PROP(Codcliente),
    MV_PROP(Codcliente2),
    MV_PROP(Codvendedor),
    MV_PROP(Codvendedor2),
    MV_PROP(Codtvenda),
    MV_PROP(Tipopedido),
    MV_PROP(Codpedido),
    MV_PROP(Datapedido),
    MV_PROP(Codprazo),
    MV_PROP(Faturado),
    MV_PROP(Comissao),
    MV_PROP(Descontoperc),
    MV_PROP(Codtranspt),
    MV_PROP(Observacao1),
    MV_PROP(Codoper),
    MV_PROP(Pedidocliente),
    MV_PROP(Turno),
    MV_PROP(Datafatura),
    MV_PROP(Codorc),
    MV_PROP(Frete),
    MV_PROP(Descontovlr),
    MV_PROP(Dataentrega),
    MV_PROP(Horaentrega),
    MV_PROP(Vlrticket),
    MV_PROP(Vlracrescimo),
    MV_PROP(Juros),
    MV_PROP(Codpedidovenda),
    MV_PROP(Codpedidotroca),
    MV_PROP(Codpedidooriginal),
    MV_PROP(Descontotroca),
    MV_PROP(Tipopedidoimportado),
    MV_PROP(Codpedidoimportado),
    MV_PROP(CodEmpresaImportado),
    MV_PROP(FaturadoPelaNF),
    MV_PROP(Codrota),
    MV_PROP(Comissao2),
    MV_PROP(Outrasdespesas),
    MV_PROP(Seguro),
    MV_PROP(Tipofrete),
    MV_PROP(Statuspedido),
    MV_PROP(Codpedidodevolucao),
    MV_PROP(Tipopedidodevolucao),
    MV_PROP(Totalpedido),
    MV_PROP(Descpermuta),
    MV_PROP(Desccredito),
    MV_PROP(Datapospago),
    MV_PROP(Descperctroca),
    MV_PROP(Descfinanceiro),
    MV_PROP(Usuario),
    MV_PROP(Hora),
    MV_PROP(Controle),
    MV_PROP(Tipodocto),
    MV_PROP(Codcontentrega),
    MV_PROP(Observacao2),
    MV_PROP(Observacao3),
    MV_PROP(Vezesimpresso),
    MV_PROP(Tipoencerramento),
    MV_PROP(Codigomidia),
    MV_PROP(Numcupom),
    MV_PROP(Maquina),
    MV_PROP(Codproj),
    MV_PROP(Transito),
    MV_PROP(Qtdfrete),
    MV_PROP(Codlocal),
    MV_PROP(Flagintegracao),
    MV_PROP(Codstatuspedido),
    MV_PROP(Dataprevistaentrega),
    MV_PROP(Dataentregareceita),
    MV_PROP(Qtdeimpressao),
    MV_PROP(Occliente),
    MV_PROP(Prioridadeentrega),
    MV_PROP(Observacao),
    MV_PROP(Usuarioliberacao),
    MV_PROP(Quemcomprou),
    MV_PROP(Descontoanterior),
    MV_PROP(Acrescimoanterior),
    MV_PROP(Registroemuso),
    MV_PROP(Usadopor),
    MV_PROP(UsuarioWindows),
    MV_PROP(NomeMaquina),
    MV_PROP(HashMaquina),
    MV_PROP(AplicativoUsandoRegistro),
    MV_PROP(Sistemaorigem),
    MV_PROP(Pedidocompra),
    MV_PROP(Espelhodav),
    MV_PROP(Coodavimpfiscal),
    MV_PROP(Devolnumordmovirec),
    MV_PROP(Idpedidoecom),
    MV_PROP(Codpedidoecom),
    MV_PROP(Datasincecom),
    MV_PROP(Datafinalizapedidoecom),
    MV_PROP(Statuspedidoecom),
    MV_PROP(Dataenviopedidoecom),
    MV_PROP(Codrastreiaecom),
    MV_PROP(Codretornoenvioecom),
    MV_PROP(Nomedestecom),
    MV_PROP(Impressaocompvenda),
    MV_PROP(Dtvalidadedocto),
    MV_PROP(Tipodav),
    MV_PROP(Id_davpv),
    MV_PROP(CodOrcamentoSelfColor),
    MV_PROP(DataOrcamentoSelfColor),
    MV_PROP(NumNFOrigCompl),
    MV_PROP(Conferido),
    MV_PROP(DescontoAtacado),
    MV_PROP(CodCNAE),
    MV_PROP(CodOrcamentoShotColor),
    MV_PROP(DataOrcamentoShotColor),
    MV_PROP(TruncaValor),
    MV_PROP_ENUM(TipoDocumentoPedido, {"tdNenhum", "tdCupomFiscal", "tdNFCe", "tdSAT", "tdNF", "tdPDV", "tdDAV", "tdOS", "tdDAVNaoFiscal", "tdNFSe"}),
    MV_PROP(DestinoPedido),
    MV_PROP_RW("ControleEntrega", &TPedidoc::GetControleEntrega, &TPedidoc::SetControleEntrega),
    MV_PROP(Valorrestituicaoicmsst),
    MV_PROP(CodTurno),
    MV_PROP(Idprecliente),
    MV_PROP(CodoperImpostosPrevenda),
    MV_PROP(TotalImpostosPrevenda),
    MV_PROP_ENUM(TipoDesconto, {"dValor", "dPercentual"}),
    MV_PROP(PercentualDesconto),
    MV_PROP(NumeroCTEAnulacao),
    MV_PROP(SerieCTEAnulacao),
    MV_PROP(ValorCTEAnulacao),
    MV_PROP(FreteIncideDescAcresDAV),
    MV_PROP(UsuarioQueCancelou),
    MV_PROP(DataCancelamento),
    MV_PROP(HoraCancelamento),
    MV_PROP(CodMotivoNaoVenda),
    MV_PROP(Versao),
    MV_PROP(Doctoexpiradocancelado),
    MV_PROP(Cep_Local_Entrega),
    MV_PROP(Endereco_Local_Entrega),
    MV_PROP(Numero_Local_Entrega),
    MV_PROP(Complemento_Local_Entrega),
    MV_PROP(Bairro_Local_Entrega),
    MV_PROP(Estado_Local_Entrega),
    MV_PROP(CodCidade_Local_Entrega),
    MV_PROP(PedidosSaida),
    MV_PROP(Lancamento_Saida_DavPv),
    MV_PROP(UsuarioLiberouRegistroEmUso),
    MV_PROP(Possui_Item_Financeiro),
    MV_PROP(Status_Pre_Venda1),
    MV_PROP(Status_Pre_Venda2),
    MV_PROP(Senha_Vendedor_Informada))

TPedidoc::TPedidoc()
    : filiais_(std::make_unique<TFiliais>()),
      cliente_(std::make_unique<TCliente>()),
      vendedor_(std::make_unique<TVendedor>()),
      vendedor2_(std::make_unique<TVendedor>()),
      tipovenda_(std::make_unique<TTipovenda>()),
      filiaisOrc_(std::make_unique<TFiliais>()),
      cliente2_(std::make_unique<TCliente>()),
      filiaisImportado_(std::make_unique<TFiliais>()),
      cdoperc_(std::make_unique<TCdoperc>()),
      transpt_(std::make_unique<TTranspt>()),
      pedidoi_(std::make_unique<TColPedidoi>()),
      vendaPerdida_(std::make_unique<TColVendaPerdida>()) {
    // These values replace the empty or zero member defaults in the header declaration. With
    // FControleEntrega at 1, GetControleEntrega reads true from the start.
    Codstatuspedido = "01";
    FControleEntrega = 1;
    FreteIncideDescAcresDAV = 1;
}

// Defined here because the header only forward-declares most related classes, and unique_ptr needs
// the complete type to delete what it holds.
TPedidoc::~TPedidoc() = default;

namespace {

// Puts a new record in a member and returns the old one. A null new record is accepted and leaves
// the member empty. A caller that ignores the result destroys the old record at the end of that
// statement, so pointers taken earlier from the matching getter must not be used after the call.
template <class T>
std::unique_ptr<T> Troca(std::unique_ptr<T>& membro, std::unique_ptr<T> novo) {
    // The old record has to be moved out first, because assigning over the member would delete it.
    std::unique_ptr<T> antigo = std::move(membro);
    membro = std::move(novo);
    return antigo;
}

} // namespace

std::unique_ptr<TFiliais> TPedidoc::SetFiliais(std::unique_ptr<TFiliais> v) { return Troca(filiais_, std::move(v)); }
std::unique_ptr<TCliente> TPedidoc::SetCliente(std::unique_ptr<TCliente> v) { return Troca(cliente_, std::move(v)); }
std::unique_ptr<TVendedor> TPedidoc::SetVendedor(std::unique_ptr<TVendedor> v) { return Troca(vendedor_, std::move(v)); }
std::unique_ptr<TVendedor> TPedidoc::SetVendedor2(std::unique_ptr<TVendedor> v) {
    return Troca(vendedor2_, std::move(v));
}
std::unique_ptr<TTipovenda> TPedidoc::SetTipovenda(std::unique_ptr<TTipovenda> v) {
    return Troca(tipovenda_, std::move(v));
}
std::unique_ptr<TFiliais> TPedidoc::SetFiliaisOrc(std::unique_ptr<TFiliais> v) {
    return Troca(filiaisOrc_, std::move(v));
}
std::unique_ptr<TCliente> TPedidoc::SetCliente2(std::unique_ptr<TCliente> v) { return Troca(cliente2_, std::move(v)); }
std::unique_ptr<TFiliais> TPedidoc::SetFiliaisImportado(std::unique_ptr<TFiliais> v) {
    return Troca(filiaisImportado_, std::move(v));
}
// Assignment frees the operation held before, so a pointer from an earlier GetCdoperc call dies
// here.
void TPedidoc::SetCdoperc(std::unique_ptr<TCdoperc> v) { cdoperc_ = std::move(v); }
std::unique_ptr<TTranspt> TPedidoc::SetTranspt(std::unique_ptr<TTranspt> v) { return Troca(transpt_, std::move(v)); }
std::unique_ptr<TColPedidoi> TPedidoc::SetPedidoi(std::unique_ptr<TColPedidoi> v) {
    return Troca(pedidoi_, std::move(v));
}
std::unique_ptr<TColVendaPerdida> TPedidoc::SetVendaPerdida(std::unique_ptr<TColVendaPerdida> v) {
    return Troca(vendaPerdida_, std::move(v));
}

// After this the related getters return null while the code columns keep their values. That
// difference matters when saving: an absent record leaves its column alone, whereas a present one
// supplies the code.
void TPedidoc::LiberarRelacionados() {
    filiais_.reset();
    cliente_.reset();
    vendedor_.reset();
    vendedor2_.reset();
    tipovenda_.reset();
    filiaisOrc_.reset();
    cliente2_.reset();
    filiaisImportado_.reset();
    cdoperc_.reset();
    transpt_.reset();
    pedidoi_.reset();
    vendaPerdida_.reset();
}

// Falls back to the column both when there is no record and when the record's code is empty, as in
// a newly built header. With "02" in the record and "01" in the column the result is "02"; with an
// empty record it is "01". The next two methods follow the same rule for the customer and the
// seller.
std::string TPedidoc::CodEmpresaFilial() const {
    return filiais_ && !filiais_->Codempresa.empty() ? filiais_->Codempresa : Codempresa;
}
std::string TPedidoc::CodClienteCliente() const {
    return cliente_ && !cliente_->Codcliente.empty() ? cliente_->Codcliente : Codcliente;
}
std::string TPedidoc::CodVendedorVendedor() const {
    return vendedor_ && !vendedor_->Codvendedor.empty() ? vendedor_->Codvendedor : Codvendedor;
}

TProfissional::TProfissional() = default;
TProfissional::~TProfissional() = default;

// A new complement always has a professional, though with an empty code. Its branch and customer
// pointers start null and are not deleted with it, so their owners must keep those objects alive
// while the complement is in use.
TComppedidoc::TComppedidoc() : Profissional(std::make_unique<TProfissional>()) {}
TComppedidoc::~TComppedidoc() = default;
