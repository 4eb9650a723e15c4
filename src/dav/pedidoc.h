#pragma once
// The header of one document of the DAV family and of the order behind a point-of-sale receipt
// (PEDIDOC): one published property per column, the records its codes point to and its lines.
// Its complement (COMPPEDIDOC) and the professional the complement credits.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "dav/tipodocumentopedido.h"
#include "records/vendaperdida.h"

class TFiliais;
class TCliente;
class TVendedor;
class TCdoperc;
class TTipovenda;
class TTranspt;
class TColPedidoi;

enum TTipoDesconto { dValor, dPercentual };

class TPedidoc : public plat::TPersistent {
    MV_CLASS(TPedidoc, plat::TPersistent)
public:
    // A header built in code: status "01", delivery control on, freight in the DAV discount,
    // and an empty record for each related object.
    TPedidoc();
    ~TPedidoc() override;

    std::string Codempresa;
    std::string Codempresaorc;
    std::string Codcliente;
    std::string Codcliente2;
    std::string Codvendedor;
    std::string Codvendedor2;
    std::string Codtvenda;
    std::string Tipopedido;
    std::string Codpedido;
    TDateTime Datapedido;
    std::string Codprazo;
    std::string Faturado;
    double Comissao = 0;
    double Descontoperc = 0;
    std::string Codtranspt;
    std::string Observacao1;
    std::string Codoper;
    std::string Pedidocliente;
    std::string Turno;
    TDateTime Datafatura;
    std::string Codorc;
    double Frete = 0;
    double Descontovlr = 0;
    TDateTime Dataentrega;
    std::string Horaentrega;
    double Vlrticket = 0;
    double Vlracrescimo = 0;
    double Juros = 0;
    std::string Codpedidovenda;
    std::string Codpedidotroca;
    std::string Codpedidooriginal;
    double Descontotroca = 0;
    std::string Tipopedidoimportado;
    std::string Codpedidoimportado;
    std::string CodEmpresaImportado;
    int FaturadoPelaNF = 0;
    std::string Codrota;
    double Comissao2 = 0;
    double Outrasdespesas = 0;
    double Seguro = 0;
    std::string Tipofrete;
    std::string Statuspedido;
    std::string Codpedidodevolucao;
    std::string Tipopedidodevolucao;
    double Totalpedido = 0;
    double Descpermuta = 0;
    double Desccredito = 0;
    TDateTime Datapospago;
    double Descperctroca = 0;
    double Descfinanceiro = 0;
    std::string Usuario;
    std::string Hora;
    std::string Controle;
    std::string Tipodocto;
    std::string Codcontentrega;
    std::string Observacao2;
    std::string Observacao3;
    int Vezesimpresso = 0;
    int Tipoencerramento = 0;
    std::string Codigomidia;
    std::string Numcupom;
    std::string Maquina;
    int Codproj = 0;
    std::string Transito;
    double Qtdfrete = 0;
    std::string Codlocal;
    std::string Flagintegracao;
    std::string Codstatuspedido;
    TDateTime Dataprevistaentrega;
    TDateTime Dataentregareceita;
    int Qtdeimpressao = 0;
    std::string Occliente;
    std::string Prioridadeentrega;
    std::string Observacao;
    std::string Usuarioliberacao;
    std::string Quemcomprou;
    double Descontoanterior = 0;
    double Acrescimoanterior = 0;
    std::string Registroemuso;
    std::string Usadopor;
    std::string UsuarioWindows;
    std::string NomeMaquina;
    std::string HashMaquina;
    std::string AplicativoUsandoRegistro;
    std::string Sistemaorigem;
    std::string Pedidocompra;
    std::string Espelhodav;
    std::string Coodavimpfiscal;
    std::string Devolnumordmovirec;
    int Idpedidoecom = 0;
    std::string Codpedidoecom;
    TDateTime Datasincecom;
    TDateTime Datafinalizapedidoecom;
    std::string Statuspedidoecom;
    TDateTime Dataenviopedidoecom;
    std::string Codrastreiaecom;
    std::string Codretornoenvioecom;
    std::string Nomedestecom;
    int Impressaocompvenda = 0;
    TDateTime Dtvalidadedocto;
    std::string Tipodav;
    std::string Id_davpv;
    std::string CodOrcamentoSelfColor;
    TDateTime DataOrcamentoSelfColor;
    std::string NumNFOrigCompl;
    std::string Conferido;
    double DescontoAtacado = 0;
    std::string CodCNAE;
    std::string CodOrcamentoShotColor;
    TDateTime DataOrcamentoShotColor;
    int TruncaValor = 0;
    TTipoDocumentoPedido TipoDocumentoPedido = tdNenhum;
    int DestinoPedido = 0;
    // Kept as 1 (True) or 0 (False); reads True only for 1.
    bool GetControleEntrega() const { return FControleEntrega == 1; }
    void SetControleEntrega(bool valor) { FControleEntrega = valor ? 1 : 0; }
    int FControleEntrega = 0;
    double Valorrestituicaoicmsst = 0;
    std::string CodTurno;
    std::string Idprecliente;
    std::string CodoperImpostosPrevenda;
    double TotalImpostosPrevenda = 0;
    TTipoDesconto TipoDesconto = dValor;
    double PercentualDesconto = 0;
    std::string NumeroCTEAnulacao;
    std::string SerieCTEAnulacao;
    double ValorCTEAnulacao = 0;
    int FreteIncideDescAcresDAV = 0;
    std::string UsuarioQueCancelou;
    TDateTime DataCancelamento;
    std::string HoraCancelamento;
    std::string CodMotivoNaoVenda;
    std::string Versao;
    int Doctoexpiradocancelado = 0;
    std::string Cep_Local_Entrega;
    std::string Endereco_Local_Entrega;
    std::string Numero_Local_Entrega;
    std::string Complemento_Local_Entrega;
    std::string Bairro_Local_Entrega;
    std::string Estado_Local_Entrega;
    std::string CodCidade_Local_Entrega;
    std::string PedidosSaida;
    int Lancamento_Saida_DavPv = 0;
    std::string UsuarioLiberouRegistroEmUso;
    int Possui_Item_Financeiro = 0;
    int Status_Pre_Venda1 = 0;
    int Status_Pre_Venda2 = 0;
    int Senha_Vendedor_Informada = 0;

    // Related records; each may be absent (a header read from the table has none until its
    // data access loads them). The header owns what it holds; a setter hands the record it
    // held back to the caller, except the operation's, which is freed.
    TFiliais* GetFiliais() const { return filiais_.get(); }
    std::unique_ptr<TFiliais> SetFiliais(std::unique_ptr<TFiliais> v);
    TCliente* GetCliente() const { return cliente_.get(); }
    std::unique_ptr<TCliente> SetCliente(std::unique_ptr<TCliente> v);
    TVendedor* GetVendedor() const { return vendedor_.get(); }
    std::unique_ptr<TVendedor> SetVendedor(std::unique_ptr<TVendedor> v);
    TVendedor* GetVendedor2() const { return vendedor2_.get(); }
    std::unique_ptr<TVendedor> SetVendedor2(std::unique_ptr<TVendedor> v);
    TTipovenda* GetTipovenda() const { return tipovenda_.get(); }
    std::unique_ptr<TTipovenda> SetTipovenda(std::unique_ptr<TTipovenda> v);
    TFiliais* GetFiliaisOrc() const { return filiaisOrc_.get(); }
    std::unique_ptr<TFiliais> SetFiliaisOrc(std::unique_ptr<TFiliais> v);
    TCliente* GetCliente2() const { return cliente2_.get(); }
    std::unique_ptr<TCliente> SetCliente2(std::unique_ptr<TCliente> v);
    TFiliais* GetFiliaisImportado() const { return filiaisImportado_.get(); }
    std::unique_ptr<TFiliais> SetFiliaisImportado(std::unique_ptr<TFiliais> v);
    TCdoperc* GetCdoperc() const { return cdoperc_.get(); }
    void SetCdoperc(std::unique_ptr<TCdoperc> v);
    TTranspt* GetTranspt() const { return transpt_.get(); }
    std::unique_ptr<TTranspt> SetTranspt(std::unique_ptr<TTranspt> v);
    TColPedidoi* GetPedidoi() const { return pedidoi_.get(); }
    std::unique_ptr<TColPedidoi> SetPedidoi(std::unique_ptr<TColPedidoi> v);
    TColVendaPerdida* GetVendaPerdida() const { return vendaPerdida_.get(); }
    std::unique_ptr<TColVendaPerdida> SetVendaPerdida(std::unique_ptr<TColVendaPerdida> v);

    // The code of the old-format quote (ORCCABE) the document came from; not stored here.
    std::string CodOrcamentoOrigem;

    // Drops every related record and list (what a header read from a row starts with).
    void LiberarRelacionados();

    // The code of the branch record when it names one, else the column's (the stock rules use
    // these on headers built in code).
    std::string CodEmpresaFilial() const;
    std::string CodClienteCliente() const;
    std::string CodVendedorVendedor() const;

private:
    std::unique_ptr<TFiliais> filiais_;
    std::unique_ptr<TCliente> cliente_;
    std::unique_ptr<TVendedor> vendedor_;
    std::unique_ptr<TVendedor> vendedor2_;
    std::unique_ptr<TTipovenda> tipovenda_;
    std::unique_ptr<TFiliais> filiaisOrc_;
    std::unique_ptr<TCliente> cliente2_;
    std::unique_ptr<TFiliais> filiaisImportado_;
    std::unique_ptr<TCdoperc> cdoperc_;
    std::unique_ptr<TTranspt> transpt_;
    std::unique_ptr<TColPedidoi> pedidoi_;
    std::unique_ptr<TColVendaPerdida> vendaPerdida_;
};

// The professional a document credits (PROFISSIONAL).
class TProfissional : public plat::TObject {
public:
    TProfissional();
    ~TProfissional() override;
    std::string Codprof;
    double Comissao = 0;
    // Refers to a branch owned elsewhere; may be none.
    TFiliais* Filiais = nullptr;
};

// The complement of a header (COMPPEDIDOC). It refers to the header's branch and customer and
// to the professional's branch without owning them; it owns its professional.
class TComppedidoc : public plat::TObject {
public:
    TComppedidoc();
    ~TComppedidoc() override;
    TDateTime Datavalidade;
    TFiliais* Filiais = nullptr;
    std::string Tipopedido;
    std::string Codpedido;
    TCliente* Cliente = nullptr;
    std::unique_ptr<TProfissional> Profissional;
    double Comissaoprof = 0;
    int Pontobonus = 0;
    std::string Flag;
    double Valorbonus = 0;
    TFiliais* FiliaisProf = nullptr;
    int ParamEfetuarReserva = 0;
};
