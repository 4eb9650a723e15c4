#pragma once
// The key and payment fields of the settlement screen without its window: each check answers its
// verdict (message, whether the field is emptied) and completes the value it was given; the
// screen shows the message and moves the focus. Also the open-documents list, the nosso-número
// search, the earlier-documents check, the QR text and the small look-ups of the screen.
#include <functional>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "backoffice/receivables/liquidacaoindividual.h"

namespace plat::db { class Connection; }

// An operation type's integrations: "2" mandatory, "3" optional, anything else none.
struct TOperacaoLiquidacao {
    bool Achou = false;
    std::string CodOper, Descricao, TpOperacao, IntBan, IntCxa, IntPreData, CodBanco, CodAgen, Conta;
    static TOperacaoLiquidacao Le(plat::db::Connection& conexao, const std::string& codOper);
};

// How an integration box shows for the operation's value.
struct TEstadoCaixa {
    bool Visivel = false, Marcado = false, Habilitado = true;
};
TEstadoCaixa EstadoIntegracao(const std::string& valor);

// Operation: zero-padded to 3, of kind "7".
TVeredito CodOperExit2(plat::db::Connection& conexao, std::string& codOper);
// Customer: zero-padded to 8; its name, CPF/CNPJ and active flag.
TVeredito CodClienteExit2(plat::db::Connection& conexao, std::string& codCliente, std::string& nome,
                          std::string& cgcCpf, std::string& ativo);
TVeredito TipoDoctoExit2(plat::db::Connection& conexao, const std::string& tipoDocto);
// The document's state: settled and cancelled refused; batch order "2" refused under the
// movement compatibility "1".
TVeredito SituacaoDocumento(const std::string& situacao, int ordem);

// Open documents (states 1, 3, 5 with something still to pay) of the filled criteria; the
// branch is the logged one when `empresa` is not empty.
int FVerificaCountDocuRec(plat::db::Connection& conexao, const std::string& empresa, const std::string& codCliente,
                          const std::string& tipoDocto, const std::string& codDocto, const std::string& nossoNumero);

// PARAREC.VALIDARDOCANTERIORLIQUIDACAO against earlier open documents of the customer; 3 asks
// the supervisor through `senhaSupervisor`.
bool FValidaDocAnterior(plat::db::Connection& conexao, int modo, const std::string& empresa,
                        const std::string& cliente, const std::string& dtVencimento,
                        const std::function<bool()>& senhaSupervisor);

// One row of the due-documents list.
struct TLinhaVencimento {
    std::string TipoDocto, CodDocto;
    double Valor = 0, ValorComJuros = 0;
    std::string Vencimento, CodCliente, NossoNumero, Emissao, NumDocOrig, Observacao;
};
// The open documents of the branch for the filled fields, oldest due date first; the interest
// column adds the proposed interest when `comJuros`.
std::vector<TLinhaVencimento> PProcessaDados(plat::db::Connection& conexao, const std::string& codCliente,
                                             const std::string& tipoDocto, const std::string& codDocto,
                                             const std::string& nossoNumero, bool comJuros,
                                             const std::string& dtPagto, const std::string& usarDtMov);
std::string FObservacaoPedido(plat::db::Connection& conexao, const std::string& codPedido, const std::string& prefixo);
// The LIKE pattern of a typed nosso número: whole (20), prefix (19), anywhere (others).
std::string PadraoNossoNumero(const std::string& texto);
// Open documents of every branch whose nosso número matches the pattern.
std::vector<TLinhaVencimento> FPesquisaNossoNumero(plat::db::Connection& conexao, const std::string& texto);

// Payment fields.
TVeredito CodBancoExit2(plat::db::Connection& conexao, std::string& codBanco, bool obrigatorio);
TVeredito CodAgenExit2(plat::db::Connection& conexao, const std::string& codBanco, std::string& codAgen,
                       bool obrigatorio);
// The account's company (for the posting) when accepted.
TVeredito ContaExit2(plat::db::Connection& conexao, const std::string& codBanco, const std::string& codAgen,
                     const std::string& conta, bool obrigatorio, std::string& codEmpresaConta);
// `origDest` is the filter of the boxes ("B", "C" or empty).
TVeredito CodFormaExit2(plat::db::Connection& conexao, std::string& codForma, const std::string& origDest,
                        bool usaIntegracaoBancaria);
// OrigDest of the forms offered: "B" with only the bank box, "C" with only the cash box.
std::string PFiltraForma(bool chkBancos, bool chkCaixa);
TVeredito NumDocPgtoExit2(plat::db::Connection& conexao, std::string& numDoc, const std::string& codForma,
                          const std::string& codBanco, const std::string& codAgen, const std::string& conta);
TVeredito ContaCxaExit2(plat::db::Connection& conexao, const std::string& contaCxa, bool obrigatoria);
bool FSolicitaContaCaixa(plat::db::Connection& conexao);
TVeredito DtEntradaExit2(const std::string& dtEntrada, TDateTime emissao, const std::string& permiteLiqDataInfEmissao);

// The cash-period warning of the shared routines: the optional text, a line break, the sentence.
void AvisoPeriodoCaixa(const std::string& texto = "");
// With the cash-integration switch on, an operation that posts to the cash book ("2", or "3" with
// the cash box checked) needs the payment date within the branch's PERICXA period; otherwise the
// warning and false.
bool FVerificaPeriodoCaixa(plat::db::Connection& conexao, const std::string& intCxa, bool chkCaixa, TDateTime data);

// Posting aids.
std::string FUltimaOcorrencia(plat::db::Connection& conexao, const std::string& codCliente);
bool FCarteiraLiberada(plat::db::Connection& conexao, const std::string& codCart);

// The QR text of a receivable: {"codcliente":..., "tipodocto":..., "coddocto":...}. False with
// "Não foi possível realizar a pesquisa, os dados são inválidos." when a value is missing, the
// customer equals the type, or a type already typed differs.
struct TDocumentoQR {
    std::string CodCliente, TipoDocto, CodDocto;
};
bool LeQRCode(const std::string& texto, const std::string& tipoDigitado, TDocumentoQR& doc, std::string& mensagem);

// Annotations of one document (its type in the key).
std::string LeAnotacoes(plat::db::Connection& conexao, const std::string& codCliente, const std::string& tipoDocto,
                        const std::string& codDocto, bool& achou);
void GravaAnotacoes(plat::db::Connection& conexao, const std::string& codCliente, const std::string& tipoDocto,
                    const std::string& codDocto, const std::string& texto);

// "dd de <mês> de yyyy" of a dd/mm/yyyy text, for the graphic receipt.
std::string DataPorExtenso(const std::string& data);
