#pragma once
// What the DANFE prints, prepared apart from the painting: the layout and its row counts, the item
// rows (cdsDet) with their continuation and blank rows, and the named text parameters of the
// header, payments, totals, carrier, additional data and contingency. Everything here works on the
// bound NF-e and on the settings and invoice values gathered beforehand (TEntradaDanfe); nothing
// reads the database, so each rule is tested with its table of cases.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/rowset.h"

namespace NFe {
class TXMLTNFe;
class TXMLInfNFe;
class TXMLDet;
} // namespace NFe

namespace danfe {

// ---- formatting

// A value of the NF-e ("." decimal) printed with the mask "#,###,##0." + `decimais` zeros (none:
// rounded, no separator). Empty or blank: "0,00" / "0" with `zero`, else "". A text that is no
// number raises the conversion error.
std::string FormataValor(const std::string& valor, int decimais, bool zero);
// "yyyy-mm-dd..." to "dd/mm/yyyy".
std::string FormataData(const std::string& data);
// 8 digits as "99.999-999".
std::string FormataCEP(const std::string& cep);

// ---- layout and pages

struct TLayoutDanfe {
    std::string Nome = "DanfeReduzido";  // without "Ref"
    int LinhasPrimeiraPagina = 22;
    int LinhasDemaisPaginas = 24;
    bool Paisagem = false;
    bool Desconto = false;  // a discount layout
};

// The payment lines the layout must hold: detPag entries (one less when above one and cobr has dup
// entries) plus the dup entries.
int ContaLinhasPagamento(int detPag, int dup);

// The layout and its row counts (corrections already added).
TLayoutDanfe EscolheLayout(bool paisagem, bool descontoItem, bool totalItemPaisagemDesc, bool impReferencia,
                           const std::string& tpAmb, const std::string& tpEmis, int linhasPagamento);

// Blank rows that fill the pages after `itens` rows: up to F on the first page, then whole pages of P.
int LinhasEmBranco(int itens, int primeira, int demais);

// The width the item description wraps at.
int LarguraDescricao(bool impReferencia, const TLayoutDanfe& layout);

// The description cut into lines of `largura` (lines keep their trailing blank; a first word longer
// than the width leaves the first line empty).
std::vector<std::string> QuebraDescricao(const std::string& descricao, int largura);

// ---- inputs gathered from the database

struct TProdutoNota {
    std::string CodProd, Referencia;
};

struct TEntradaDanfe {
    // PARANFE of the company of the note
    bool ImpReferencia = false;
    bool DanfePaisagem = false;
    bool ImpCstComoCsosn = false;
    bool ImpHoraSaida = false;
    std::string URLConsJixInformatica, CampoLivre1, CampoLivre2;
    // PARANFE of the logged company
    bool DescontoItem = false;             // IMPDESCONTOITEM
    bool TotalItemPaisagemDesc = false;    // IMPRIMETOTALITEMPAISAGEMDESC = 1
    bool MostraCodigoCliente = false;      // MOSTRARCODCLIENTEDANFE = 1
    bool ImDescCodANP = false, ImRefFabricante = false, ImpDecimaisIPI = false;
    // other settings
    bool ConcatenarProdutoGrade0 = false;  // PARATLM.CONCATENAR_PRODUTO_GRADE = "0"
    bool QuantidadeAdicional = false;      // PARATLM.UTILIZA_QUANTIDADE_ADICIONAL = 1
    bool SubsTribSaida = false;            // PARACAD.SUBSTRIBSAIDA = "S"
    bool QuebraLinhaDadosAdicionais = false;
    bool CreditoLojaPix21 = false;         // PARADIVEMP DATA_NT_2024.0107 reached
    int DecimaisPreco = 2, DecimaisQtde = 2;
    // the invoice (NFSAIDC, CDOPERC, NFSAIDI)
    std::string NumNF, CodCliente, HoraSaida, CodPrazo;
    bool Cancelada = false;
    bool AnulacaoFrete = false;           // freight annulment operation
    bool AjusteOuTipoC = false;           // adjustment purpose "3" or TPOPERACAO "C"
    std::vector<TProdutoNota> Produtos;   // NFSAIDI rows
    // COMPLNFE
    std::string Protocolo, DataHoraProtocolo, ProtocoloConting, DataHoraConting, MensagemSefaz, CodMensagemSefaz;
    bool Imprimir = true;                 // the print flag (the ownership check runs without it)
    bool Ref = false;                     // the "Ref" flag of the operation
    // CONDPAG description of a payment term (raises its failure).
    std::function<std::string(const std::string&)> DescricaoCondicaoPagamento;
};

struct TDadosDanfe {
    TLayoutDanfe Layout;
    std::string NomeLayout;  // with "Ref" when it applies
    plat::RowSet cdsDet;
    int LinhasItens = 0;     // item and continuation rows (before the blank ones)
    int LarguraDescricao = 51;  // the width the descriptions were wrapped at
    std::map<std::string, std::string> Parametros;
    double TotalBCST = 0, TotalICMSST = 0;
    std::string Versao;

    TDadosDanfe();
    std::string Parametro(const std::string& nome) const;
};

// Fills `dados` from the bound NF-e: layout, item rows, page padding and every parameter.
// `personalizado`: a personalised layout replaces the built-in ones (the name stays for the rows).
void PreparaDanfe(NFe::TXMLTNFe& nfe, const TEntradaDanfe& entrada, TDadosDanfe& dados);

// The steps of PreparaDanfe, for their tests.
void CriaCamposDet(plat::RowSet& cdsDet);
void CarregaItens(NFe::TXMLInfNFe& inf, const TEntradaDanfe& entrada, TDadosDanfe& dados);
std::string DescricaoItem(NFe::TXMLDet& det, const std::string& versao, const TEntradaDanfe& entrada,
                          const TLayoutDanfe& layout);
void LinhasPagamento(NFe::TXMLInfNFe& inf, const std::string& versao, const TEntradaDanfe& entrada,
                     std::map<std::string, std::string>& p);
// The receipt stub: the text and, in landscape, the part that does not fit.
std::pair<std::string, std::string> TextoRecebemos(NFe::TXMLInfNFe& inf, const TEntradaDanfe& entrada);
void DefineParametros(NFe::TXMLInfNFe& inf, const TEntradaDanfe& entrada, TDadosDanfe& dados);

} // namespace danfe
