#include "nfe/ui/imprimenfse.h"

#include <algorithm>
#include <exception>

#include "core/conexao.h"
#include "core/vlrextenso.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/qt/formulario.h"
#include "platform/report/reportqt.h"
#include "platform/report/saida.h"
#include "platform/text/text.h"
#include "platform/messages/falhas.h"

TDmImprimeNFSe* DmImprimeNFSe = nullptr;

namespace {

constexpr const char* kMascara = "##,###,##0.00";

std::string CampoOpcional(plat::db::Query& q, const char* nome) {
    plat::db::Field* f = q.FindField(nome);
    return !f || f->IsNull() ? std::string() : f->AsString();
}

std::string Texto(plat::RowSet& r, const char* nome) {
    if (!r.FindField(nome)) return {};
    plat::RowField f = r.FieldByName(nome);
    return f.IsNull() ? std::string() : f.AsString();
}

double Numero(plat::RowSet& r, const char* nome) {
    if (!r.FindField(nome)) return 0;
    plat::RowField f = r.FieldByName(nome);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

using plat::qt::formulario::Informa;

// The phone as the printout shows it: the rightmost 11 characters, formatted.
std::string Telefone(const std::string& t) {
    const std::string d = t.size() > 11 ? t.substr(t.size() - 11) : t;
    return TClassGerarXmlNfe::FormataTelefone(d);
}

void FormataTelefones(plat::RowSet& r, std::initializer_list<const char*> campos) {
    for (r.First(); !r.Eof(); r.Next()) {
        r.Edit();
        for (const char* c : campos)
            if (r.FindField(c) && !r.FieldByName(c).IsNull()) r.FieldByName(c).AsString(Telefone(Texto(r, c)));
        r.Post();
    }
    r.First();
}

// The text's number in its shortest form ("1", "2.5").
std::string Quantidade(double q) {
    std::string s = plat::FormatFloat("0.######", q);
    return s;
}

} // namespace

std::map<std::string, std::string> FormatarCamposValor(plat::RowSet& dados) {
    std::map<std::string, std::string> m;
    for (int i = 0; i < dados.FieldCount(); ++i) {
        const plat::FieldDef& d = dados.FieldDefs(i);
        if (d.type == plat::FieldType::Float || d.type == plat::FieldType::Currency) m[d.name] = kMascara;
    }
    return m;
}

TDmImprimeNFSe::TDmImprimeNFSe(plat::db::Connection* conexao) : conexao_(conexao) {}

TDmImprimeNFSe::~TDmImprimeNFSe() {
    if (DmImprimeNFSe == this) DmImprimeNFSe = nullptr;
}

plat::db::Connection& TDmImprimeNFSe::Conexao() {
    return conexao_ ? *conexao_ : TConexao::getInstancia().getConexao();
}

std::string TDmImprimeNFSe::Filtros(bool nfse, bool faixaNumeros) const {
    std::string s;
    if (!DataCriacaoInicial.empty() && !DataCriacaoFinal.empty())
        s += "  AND COMPLNFSE.DT_CRIACAO BETWEEN :PDTINICIAL AND :PDTFINAL";
    if (nfse && Status != 0) s += " AND LOTENFSE.STATUS = :PSTATUS";
    if (!CodCliente.empty()) s += " AND LOTENFSE.CODCLIENTE = :PCODCLIENTE";
    if (!NumeroNFSe.empty()) s += " AND LOTENFSE.NUMERONFSE = :PNUMERONFSE";
    if (faixaNumeros && !NumNFInicial.empty() && !NumNFFinal.empty())
        s += " AND LOTENFSE.NUMNF BETWEEN :PNUMNFINICIAL AND :PNUMNFFINAL";
    if (!SerieNF.empty()) s += " AND LOTENFSE.SERIENF = :PSERIENF";
    if (!Lote.empty()) s += " AND LOTENFSE.LOTE = :PLOTE";
    return s;
}

void TDmImprimeNFSe::VinculaFiltros(plat::db::Query& q, bool nfse, bool faixaNumeros) const {
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    if (!DataCriacaoInicial.empty() && !DataCriacaoFinal.empty()) {
        q.ParamByName("PDTINICIAL").AsDateTime(plat::StrToDate(DataCriacaoInicial));
        q.ParamByName("PDTFINAL").AsDateTime(plat::StrToDate(DataCriacaoFinal));
    }
    if (nfse && Status != 0) q.ParamByName("PSTATUS").AsString(plat::IntToStr(Status));
    if (!CodCliente.empty()) q.ParamByName("PCODCLIENTE").AsString(CodCliente);
    if (!NumeroNFSe.empty()) q.ParamByName("PNUMERONFSE").AsString(NumeroNFSe);
    if (faixaNumeros && !NumNFInicial.empty() && !NumNFFinal.empty()) {
        q.ParamByName("PNUMNFINICIAL").AsString(NumNFInicial);
        q.ParamByName("PNUMNFFINAL").AsString(NumNFFinal);
    }
    if (!SerieNF.empty()) q.ParamByName("PSERIENF").AsString(SerieNF);
    if (!Lote.empty()) q.ParamByName("PLOTE").AsInteger(plat::StrToIntDef(Lote, -1));
}

void TDmImprimeNFSe::ImprimirNFSeNota(const std::string& codEmpresa, const std::string& lote,
                                      const std::string& serie, const std::string& numNF,
                                      const std::string& numeroNFSe) {
    CodEmpresa = codEmpresa;
    Lote = lote;
    NumeroNFSe = numeroNFSe;
    NumNFInicial = NumNFFinal = numNF;
    SerieNF = serie;
    ImprimirNFSe();
}

void TDmImprimeNFSe::Carregar() {
    CarregarNFSe();
    CarregarFilial();
    CarregarCliente();
    CarregarParametros();
    CarregarAtividades();
}

int TDmImprimeNFSe::Prefeitura() {
    plat::db::Query q(Conexao());
    q.SetSQL("Select Prefeitura                 From ParaNFSe                  Where CodEmpresa = :PCodEmpresa");
    q.ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q.Open();
    return q.Eof() ? 0 : plat::StrToIntDef(plat::Trim(CampoOpcional(q, "PREFEITURA")), 0);
}

std::string TDmImprimeNFSe::ExibirListaServico() {
    const int p = Prefeitura();
    return p == 1 || p == 3 ? "N" : "S";
}

void TDmImprimeNFSe::ImprimirNFSe() {
    if (CodEmpresa.empty()) {
        Informa("Código da Filial não informado!");
        return;
    }
    Carregar();
    if (sdsNFSE.IsEmpty()) return;
    const bool saoPaulo = Prefeitura() == 1;
    Parametros["ExibirListaServico"] = ExibirListaServico();
    if (!saoPaulo) Parametros["ClienteTelefonia"] = "N";
    const plat::report::DisplayList lista = Desenhar(saoPaulo);
    plat::report::PrintWithOutputDialog(lista, "Nota Fiscal de Serviço Eletrônica");
}

void TDmImprimeNFSe::GerarPDFNFSe(const std::string& codEmpresa, const std::string& numeroNFSe,
                                  const std::string& arquivoPDF, const std::string& serie, const std::string& numNF) {
    if (codEmpresa.empty()) return Informa("Código da Filial não informado!");
    if (numeroNFSe.empty()) return Informa("Número da NFS-e não informado!");
    if (numNF.empty()) return Informa("Número da NF não informado!");
    CodEmpresa = codEmpresa;
    NumeroNFSe = numeroNFSe;
    NumNFInicial = NumNFFinal = numNF;
    SerieNF = serie;
    Carregar();
    Parametros["ExibirListaServico"] = ExibirListaServico();
    plat::report::SaveToPdf(Desenhar(false), arquivoPDF, "Nota Fiscal de Serviço Eletrônica");
}

bool TDmImprimeNFSe::DestacaISS(const std::string& codCliente) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT DESTACAISSSOMENTERETIDO    FROM PARANF                   ");
    q.Open();
    if (q.Eof() || plat::Trim(CampoOpcional(q, "DESTACAISSSOMENTERETIDO")) != "S") return true;
    q.SetSQL("SELECT COALESCE(CLIENTE.RETEMISS,'N') AS RETEMISS FROM CLIENTE WHERE CODCLIENTE = :PCODCLIENTE");
    q.ParamByName("PCODCLIENTE").AsString(codCliente);
    q.Open();
    if (q.Eof()) return true;
    return plat::Trim(CampoOpcional(q, "RETEMISS")) == "S";
}

double TDmImprimeNFSe::RetornaQuantidadeServico(const std::string& codEmpresa, const std::string& numNF,
                                                const std::string& codProd, const std::string& serie) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT SUM(NFSAIDI.QUANTIDADE) AS QTD, COUNT(PRDNCAD.DESCLIVRE) AS LIVRES FROM NFSAIDI "
             "LEFT JOIN PRDNCAD ON PRDNCAD.CODEMPRESA = NFSAIDI.CODEMPRESA AND PRDNCAD.TIPOPEDIDO = "
             "NFSAIDI.TIPOPEDIDO AND PRDNCAD.CODPEDIDO = NFSAIDI.CODPEDIDO AND PRDNCAD.CODPROD = NFSAIDI.CODPROD AND "
             "PRDNCAD.ID_ITEM = NFSAIDI.ID_ITEM "
             "WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE AND "
             "NFSAIDI.CODPROD = :PCODPROD");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.ParamByName("PCODPROD").AsString(codProd);
    q.Open();
    if (q.Eof() || q.FieldByName("QTD").IsNull()) return 0;
    if (q.FieldByName("LIVRES").AsInteger() >= 2) return 1;
    return q.FieldByName("QTD").AsFloat();
}

std::string TDmImprimeNFSe::MontarDescricaoServico(const std::string& numNF, const std::string& serie,
                                                   bool semPreco) {
    plat::db::Connection& cn = Conexao();
    plat::db::Query q(cn);
    q.SetSQL("SELECT NFEPEDI.CODPEDIDO AS VARIOSPEDIDOS, NFSAIDC.CODPEDIDO AS DIGITACAO FROM NFSAIDC LEFT JOIN NFEPEDI "
             "ON NFEPEDI.CODEMPRESA = NFSAIDC.CODEMPRESA AND NFEPEDI.NUMNF = NFSAIDC.NUMNF AND NFEPEDI.SERIE = "
             "NFSAIDC.SERIE WHERE NFSAIDC.CODEMPRESA = :pCodEmpresa AND NFSAIDC.NUMNF = :pNumNf AND NFSAIDC.SERIE = "
             ":pSerie");
    q.ParamByName("pCodEmpresa").AsString(CodEmpresa);
    q.ParamByName("pNumNf").AsString(numNF);
    q.ParamByName("pSerie").AsString(serie);
    q.Open();
    const bool variosPedidos = !q.Eof() && !plat::Trim(CampoOpcional(q, "VARIOSPEDIDOS")).empty() &&
                               plat::Trim(CampoOpcional(q, "DIGITACAO")).empty();
    q.Close();
    if (variosPedidos)
        q.SetSQL("SELECT NFSAIDI.CODPROD, NFSAIDI.QUANTIDADE, PRODUTO.DESCRICAO, "
                 "CAST(PRDNCAD.DESCLIVRE AS VARCHAR(2000)) AS DESCLIVRE, "
                 "NFSAIDI.TOTALRATEADO FROM NFSAIDI INNER JOIN NFEPEDI ON NFEPEDI.CODEMPRESA = NFSAIDI.CODEMPRESA AND "
                 "NFEPEDI.NUMNF = NFSAIDI.NUMNF AND NFEPEDI.SERIE = NFSAIDI.SERIE "
                 "INNER JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
                 "LEFT JOIN PRDNCAD ON PRDNCAD.CODEMPRESA = NFEPEDI.CODEMPRESA AND PRDNCAD.TIPOPEDIDO = "
                 "NFEPEDI.TIPOPEDIDO AND PRDNCAD.CODPEDIDO = NFEPEDI.CODPEDIDO AND PRDNCAD.CODPROD = NFSAIDI.CODPROD "
                 "AND PRDNCAD.ID_ITEM = NFSAIDI.ID_ITEM "
                 "WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIENF "
                 "GROUP BY NFSAIDI.CODPROD, NFSAIDI.QUANTIDADE, PRODUTO.DESCRICAO, CAST(PRDNCAD.DESCLIVRE AS VARCHAR(2000)), "
                 "NFSAIDI.TOTALRATEADO ORDER BY NFSAIDI.CODPROD");
    else
        q.SetSQL("SELECT NFSAIDI.CODPROD, NFSAIDI.QUANTIDADE, PRODUTO.DESCRICAO, "
                 "CAST(PRDNCAD.DESCLIVRE AS VARCHAR(2000)) AS DESCLIVRE, "
                 "NFSAIDI.TOTALRATEADO FROM NFSAIDI INNER JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
                 "LEFT JOIN PRDNCAD ON PRDNCAD.CODEMPRESA = NFSAIDI.CODEMPRESA AND PRDNCAD.TIPOPEDIDO = "
                 "NFSAIDI.TIPOPEDIDO AND PRDNCAD.CODPEDIDO = NFSAIDI.CODPEDIDO AND PRDNCAD.CODPROD = NFSAIDI.CODPROD "
                 "AND PRDNCAD.ID_ITEM = NFSAIDI.ID_ITEM "
                 "WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIENF "
                 "ORDER BY NFSAIDI.CODPROD");
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIENF").AsString(serie);
    q.Open();

    std::string texto, preco;
    for (; !q.Eof(); q.Next()) {
        const std::string produto = CampoOpcional(q, "CODPROD");
        const std::string livre = CampoOpcional(q, "DESCLIVRE");
        const double qtd = RetornaQuantidadeServico(CodEmpresa, numNF, produto, serie);
        if (produto != ultimoProduto_) {
            texto += " " + Quantidade(qtd) + " - ";
            ultimoProduto_ = produto;
            texto += (!livre.empty() ? livre : CampoOpcional(q, "DESCRICAO")) + " ";
        } else if (!livre.empty()) {
            texto += "/ " + Quantidade(qtd) + " - " + livre + " ";
        }
        const double rateado = q.FieldByName("TOTALRATEADO").IsNull() ? 0.0 : q.FieldByName("TOTALRATEADO").AsFloat();
        if (!semPreco && rateado > 0) {
            preco += "  - R$ " + plat::FormatFloat(kMascara, rateado);
            texto += preco + " ";
            preco.clear();
        }
    }
    texto = plat::ReplaceAll(texto, "\r\n", " /// ");
    texto = plat::ReplaceAll(texto, "\r", " /// ");
    texto = plat::ReplaceAll(texto, "\n", " ");
    return texto;
}

void TDmImprimeNFSe::CarregarNFSe() {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT LOTENFSE.CODEMPRESA, LOTENFSE.NUMERONFSE, LOTENFSE.CODIGOVERIFICACAO, LOTENFSE.TIPOPEDIDO, "
             "LOTENFSE.CODPEDIDO, LOTENFSE.TIPODOCTO, LOTENFSE.CODDOCTO, NFSAIDC.NUMNF, NFSAIDC.SERIE, "
             "NFSAIDC.DT_EMISSAO, NFSAIDC.HORAEMISSAO, NFSAIDC.CODCLIENTE, NFSAIDC.ALIQUOTASISS, NFSAIDC.BASEISS, "
             "NFSAIDC.TOTALISS, NFSAIDC.TOTALNF, NFSAIDC.CANCELADO, NFSAIDC.IRRF, NFSAIDC.INSSRETIDO, "
             "NFSAIDC.VALORPISRETIDO, NFSAIDC.VALORCOFINSRETIDO, NFSAIDC.VALORCSLL, NFSAIDC.VALORCREDITOISS, "
             "NFSAIDC.OBSERVACAO, NFSAIDC.DADOSADIC, NFSAIDC.NUMERO_ART, NFSAIDC.MATRICULA_CEI, NFSAIDC.CODCNAE, "
             "(COALESCE(NFSAIDC.TOTALNF, 0) + COALESCE(NFSAIDC.IRRF, 0) + COALESCE(NFSAIDC.VALORISSRETIDO, 0) + "
             "COALESCE(NFSAIDC.VLRRETPISCOFINS, 0) + COALESCE(NFSAIDC.INSSRETIDO, 0)) AS TOTALBRUTO, "
             "(COALESCE(NFSAIDC.IRRF, 0) + COALESCE(NFSAIDC.VLRRETPISCOFINS, 0) + COALESCE(NFSAIDC.INSSRETIDO, 0)) "
             "AS RETENCOES, COALESCE(NFSAIDC.VALORISSRETIDO, 0) AS VALORISSRETIDO, "
             "CAST('' AS VARCHAR(2000)) AS DESCRICAOSERVICO, CAST('' AS VARCHAR(500)) AS VALOREXTENSO, "
             "CAST('' AS VARCHAR(600)) AS VENCIMENTOS_RECEBER "
             "FROM LOTENFSE INNER JOIN COMPLNFSE ON COMPLNFSE.CODEMPRESA = LOTENFSE.CODEMPRESA AND COMPLNFSE.LOTE = "
             "LOTENFSE.LOTE INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = LOTENFSE.CODEMPRESA AND NFSAIDC.NUMNF = "
             "LOTENFSE.NUMNF AND NFSAIDC.SERIE = LOTENFSE.SERIENF AND NFSAIDC.CODCLIENTE = LOTENFSE.CODCLIENTE "
             "WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA" + Filtros(true) +
             " ORDER BY NFSAIDC.NUMNF                 ");
    VinculaFiltros(q, true);
    q.Open();
    sdsNFSE.LoadFromQuery(q);
    q.Close();

    for (sdsNFSE.First(); !sdsNFSE.Eof(); sdsNFSE.Next()) {
        if (DestacaISS(Texto(sdsNFSE, "CODCLIENTE"))) continue;
        sdsNFSE.Edit();
        for (const char* c : {"TOTALISS", "ALIQUOTASISS", "BASEISS"}) sdsNFSE.FieldByName(c).AsFloat(0);
        sdsNFSE.Post();
    }
    for (sdsNFSE.First(); !sdsNFSE.Eof(); sdsNFSE.Next()) {
        const bool documento = !plat::Trim(Texto(sdsNFSE, "TIPODOCTO")).empty() &&
                               !plat::Trim(Texto(sdsNFSE, "CODDOCTO")).empty();
        const std::string d = MontarDescricaoServico(Texto(sdsNFSE, "NUMNF"), Texto(sdsNFSE, "SERIE"), documento);
        sdsNFSE.Edit();
        sdsNFSE.FieldByName("DESCRICAOSERVICO").AsString(d.substr(0, 2000));
        sdsNFSE.Post();
    }
    mascarasNFSe_ = FormatarCamposValor(sdsNFSE);
    TVlrExtenso extenso("Real", "Reais", true);
    for (sdsNFSE.First(); !sdsNFSE.Eof(); sdsNFSE.Next()) {
        extenso.setValor(std::max(0.0, Numero(sdsNFSE, "TOTALNF")));
        sdsNFSE.Edit();
        sdsNFSE.FieldByName("VALOREXTENSO").AsString(extenso.Texto().substr(0, 500));
        sdsNFSE.Post();
    }
    MontarVencimentos();
    sdsNFSE.First();
    PassarRetencoes();
}

void TDmImprimeNFSe::PassarRetencoes() {
    static const std::pair<const char*, const char*> campos[] = {
        {"VALORPISRETIDO", "VlrRetPis"}, {"VALORCOFINSRETIDO", "VlrRetCofins"}, {"VALORCSLL", "VlrRetCsll"},
        {"IRRF", "VlrRetIrrf"},          {"INSSRETIDO", "VlrRetInss"},          {"VALORISSRETIDO", "VlrRetIss"}};
    try {
        for (const auto& [campo, parametro] : campos) {
            if (!sdsNFSE.FindField(campo)) continue;
            double v = 0;
            if (!sdsNFSE.IsEmpty()) {
                const std::string t = plat::ReplaceAll(Texto(sdsNFSE, campo), ",", ".");
                try {
                    v = t.empty() ? 0.0 : std::stod(t);
                } catch (const std::exception&) {
                    v = 0;
                }
            }
            Parametros[parametro] = plat::FormatFloat("#,###,##0.00", v);
        }
    } catch (const std::exception& e) {
        throw plat::Exception(plat::TextoDaFalha(e));
    }
}

bool TDmImprimeNFSe::NotaPossuiNFe(const std::string& numNF, const std::string& serie) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT COUNT(*) AS N FROM COMPLNFE INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = COMPLNFE.CODEMPRESA AND "
             "NFSAIDC.NUMNF = COMPLNFE.NUMNF WHERE COMPLNFE.CODEMPRESA = :PCODEMPRESA AND COMPLNFE.NUMNF = :PNUMNF "
             "AND (NFSAIDC.SERIE = :PSERIE) AND COALESCE(NFSAIDC.CANCELADO, 'N') <> 'S'");
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    return q.FieldByName("N").AsInteger() > 0;
}

std::optional<TDmImprimeNFSe::TFaixaPedidos> TDmImprimeNFSe::PedidosDaNota(const std::string& numNF,
                                                                           const std::string& serie) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT NFEPEDI.TIPOPEDIDO, MIN(NFEPEDI.CODPEDIDO) AS PEDIDOINICIAL, MAX(NFEPEDI.CODPEDIDO) AS "
             "PEDIDOFINAL FROM NFEPEDI WHERE NFEPEDI.CODEMPRESA = :PCODEMPRESA AND NFEPEDI.NUMNF = :PNUMNF AND "
             "NFEPEDI.SERIE = :PSERIE GROUP BY NFEPEDI.TIPOPEDIDO");
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    if (q.Eof()) return std::nullopt;
    return TFaixaPedidos{plat::Trim(CampoOpcional(q, "TIPOPEDIDO")), plat::Trim(CampoOpcional(q, "PEDIDOINICIAL")),
                         plat::Trim(CampoOpcional(q, "PEDIDOFINAL"))};
}

std::string TDmImprimeNFSe::NotasDosPedidosFaixa(const std::string& tipoPedido, const std::string& pedidoInicial,
                                                 const std::string& pedidoFinal) {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT DISTINCT NFEPEDI.NUMNF FROM NFEPEDI INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = NFEPEDI.CODEMPRESA "
             "AND NFSAIDC.NUMNF = NFEPEDI.NUMNF AND NFSAIDC.SERIE = NFEPEDI.SERIE WHERE NFEPEDI.CODEMPRESA = "
             ":PCODEMPRESA AND NFEPEDI.TIPOPEDIDO = :PTIPOPEDIDO AND NFEPEDI.CODPEDIDO BETWEEN :PPEDIDOINICIAL AND "
             ":PPEDIDOFINAL AND COALESCE(NFSAIDC.CANCELADO, 'N') <> 'S' ORDER BY NFEPEDI.NUMNF");
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("PPEDIDOINICIAL").AsString(pedidoInicial);
    q.ParamByName("PPEDIDOFINAL").AsString(pedidoFinal);
    q.Open();
    std::string lista;
    for (; !q.Eof(); q.Next()) lista += (lista.empty() ? "'VP" : ",'VP") + plat::Trim(CampoOpcional(q, "NUMNF")) + "'";
    return lista;
}

void TDmImprimeNFSe::MontarVencimentos() {
    plat::db::Connection& cn = Conexao();
    // The orders of the invoice.
    plat::db::Query p(cn);
    std::string sqlPedidos = "Select * From NfePedI Where CodEmpresa = :PCODEMPRESA";
    if (!NumNFInicial.empty() && !NumNFFinal.empty()) sqlPedidos += " And NumNF Between :PNUMNFINICIAL And :PNUMNFFINAL";
    if (!SerieNF.empty()) sqlPedidos += " And Serie = :PSERIENF";
    p.SetSQL(sqlPedidos + " Order By CodPedido");
    p.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    if (!NumNFInicial.empty() && !NumNFFinal.empty()) {
        p.ParamByName("PNUMNFINICIAL").AsString(NumNFInicial);
        p.ParamByName("PNUMNFFINAL").AsString(NumNFFinal);
    }
    if (!SerieNF.empty()) p.ParamByName("PSERIENF").AsString(SerieNF);
    p.Open();
    std::vector<std::string> pedidos;
    std::string tipoPedido;
    for (; !p.Eof(); p.Next()) {
        pedidos.push_back(plat::Trim(CampoOpcional(p, "CODPEDIDO")));
        tipoPedido = plat::Trim(CampoOpcional(p, "TIPOPEDIDO"));
    }
    p.Close();
    const bool comPedidos = !pedidos.empty();

    // The invoices (as "VP" + number) of those orders, not cancelled.
    std::vector<std::string> notasVP;
    if (comPedidos) {
        std::string marcas;
        for (std::size_t i = 0; i < pedidos.size(); ++i) marcas += (i ? ", :PPED" : ":PPED") + std::to_string(i);
        plat::db::Query n(cn);
        n.SetSQL("SELECT DISTINCT NFEPEDI.NUMNF FROM NFEPEDI INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = "
                 "NFEPEDI.CODEMPRESA AND NFSAIDC.NUMNF = NFEPEDI.NUMNF AND NFSAIDC.SERIE = NFEPEDI.SERIE WHERE "
                 "NFEPEDI.CODEMPRESA = :PCODEMPRESA AND NFEPEDI.TIPOPEDIDO = :PTIPOPEDIDO AND NFEPEDI.CODPEDIDO IN (" +
                 marcas + ") AND COALESCE(NFSAIDC.CANCELADO, 'N') <> 'S'");
        n.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        n.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
        for (std::size_t i = 0; i < pedidos.size(); ++i) n.ParamByName("PPED" + std::to_string(i)).AsString(pedidos[i]);
        n.Open();
        for (; !n.Eof(); n.Next()) notasVP.push_back("VP" + plat::Trim(CampoOpcional(n, "NUMNF")));
    }

    // The receivables.
    std::string condicao;
    if (comPedidos) {
        std::string marcas;
        for (std::size_t i = 0; i < notasVP.size(); ++i) marcas += (i ? ", :PVP" : ":PVP") + std::to_string(i);
        condicao = notasVP.empty() ? " AND 1 = 2" : " AND DOCUREC.NUMDOCORIG IN (" + marcas + ")";
    } else {
        condicao = " AND ((DOCUREC.NUMDOCORIG = 'VP' || LOTENFSE.NUMNF) OR (DOCUREC.NUMDOCORIG = LOTENFSE.TIPOPEDIDO || "
                   "LOTENFSE.CODPEDIDO)) AND DOCUREC.NUMDOCORIG <> ''";
    }
    std::string faixa;
    if (comPedidos && !notasVP.empty()) {
        std::string marcas;
        for (std::size_t i = 0; i < notasVP.size(); ++i) marcas += (i ? ", :PNF" : ":PNF") + std::to_string(i);
        faixa = " AND LOTENFSE.NUMNF IN (" + marcas + ") ";
    }
    plat::db::Query r(cn);
    r.SetSQL("SELECT DOCUREC.NUMDOCORIG, DOCUREC.DT_VENCIMENTO, DOCUREC.VALORDOCTO FROM LOTENFSE INNER JOIN COMPLNFSE ON "
             "COMPLNFSE.CODEMPRESA = LOTENFSE.CODEMPRESA AND COMPLNFSE.LOTE = LOTENFSE.LOTE INNER JOIN NFSAIDC ON "
             "NFSAIDC.CODEMPRESA = LOTENFSE.CODEMPRESA AND NFSAIDC.NUMNF = LOTENFSE.NUMNF AND NFSAIDC.SERIE = "
             "LOTENFSE.SERIENF INNER JOIN DOCUREC ON DOCUREC.CODEMPRESA = LOTENFSE.CODEMPRESA AND "
             "DOCUREC.CODCLIENTE = LOTENFSE.CODCLIENTE" + condicao +
             " WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA" + Filtros(false, !comPedidos) + faixa +
             " ORDER BY DOCUREC.DT_VENCIMENTO");
    VinculaFiltros(r, false, !comPedidos);
    for (std::size_t i = 0; comPedidos && i < notasVP.size(); ++i) {
        r.ParamByName("PVP" + std::to_string(i)).AsString(notasVP[i]);
        r.ParamByName("PNF" + std::to_string(i)).AsString(notasVP[i].substr(2));
    }
    r.Open();
    struct Receber {
        std::string doc;
        TDateTime vencimento;
        double valor;
    };
    std::vector<Receber> receber;
    for (; !r.Eof(); r.Next())
        receber.push_back({plat::Trim(CampoOpcional(r, "NUMDOCORIG")), r.FieldByName("DT_VENCIMENTO").AsDateTime(),
                           r.FieldByName("VALORDOCTO").IsNull() ? 0.0 : r.FieldByName("VALORDOCTO").AsFloat()});
    r.Close();
    if (receber.empty() || sdsNFSE.IsEmpty()) return;

    auto textoVencimentos = [&receber](const std::string& tipo, const std::string& chave) {
        std::string t;
        for (const Receber& x : receber) {
            const bool casa = x.doc == tipo + chave || (tipo == "VP" && chave.find(x.doc) != std::string::npos);
            if (!casa) continue;
            if (!t.empty()) t += ";  ";
            t += plat::FormatDateTime("dd/mm/yyyy", x.vencimento) + " - R$" + plat::FormatFloat("###,###,##0.00", x.valor);
        }
        return t;
    };
    std::string listaVP;
    for (std::size_t i = 0; i < notasVP.size(); ++i) listaVP += (i ? "," : "") + ("'" + notasVP[i] + "'");

    plat::db::Query par(cn);
    par.SetSQL("SELECT IMPRIMEVENCIMENTOSDANFE FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
    par.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    par.Open();
    const int imprime = par.Eof() ? 0 : plat::StrToIntDef(plat::Trim(CampoOpcional(par, "IMPRIMEVENCIMENTOSDANFE")), 0);
    par.Close();

    for (sdsNFSE.First(); !sdsNFSE.Eof(); sdsNFSE.Next()) {
        const std::string numNF = Texto(sdsNFSE, "NUMNF");
        if (NotaPossuiNFe(numNF, Texto(sdsNFSE, "SERIE")) && imprime != 1 && imprime != 2) continue;
        std::string tipo = plat::Trim(Texto(sdsNFSE, "TIPOPEDIDO"));
        std::string chave = plat::Trim(Texto(sdsNFSE, "CODPEDIDO"));
        std::string texto;
        if (comPedidos) {
            texto = textoVencimentos("VP", listaVP);
        } else if (!chave.empty()) {
            texto = textoVencimentos(tipo, chave);
        } else {
            // The invoices of the orders around this one's; an invoice without orders still shows
            // its own receivables.
            std::string lista;
            if (const auto faixa = PedidosDaNota(numNF, Texto(sdsNFSE, "SERIE")))
                lista = NotasDosPedidosFaixa(faixa->tipoPedido, faixa->pedidoInicial, faixa->pedidoFinal);
            if (lista.empty()) lista = "'VP" + numNF + "'";
            texto = textoVencimentos("VP", lista);
        }
        if (texto.empty()) continue;
        sdsNFSE.Edit();
        sdsNFSE.FieldByName("VENCIMENTOS_RECEBER").AsString(texto.substr(0, 600));
        sdsNFSE.Post();
    }
    sdsNFSE.First();
}

void TDmImprimeNFSe::CarregarFilial() {
    plat::db::Connection& cn = Conexao();
    auto abre = [&] {
        plat::db::Query q(cn);
        q.SetSQL(" SELECT * FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA ");
        q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
        q.Open();
        sdsFILIAL.LoadFromQuery(q);
    };
    abre();
    if (!sdsFILIAL.IsEmpty() && plat::Trim(Texto(sdsFILIAL, "CIDADE")).empty()) {
        // The branch's city name, filled in from its city code for this and later printouts.
        constexpr int kTransacao = 13;
        try {
            cn.StartTransaction(kTransacao);
            plat::db::Query c(cn);
            c.SetSQL("Select Cidades.Cidade From Cidades     Where  Cidades.CodCidade = :PCodCidade ");
            c.ParamByName("PCodCidade").AsString(Texto(sdsFILIAL, "CODCIDADE"));
            c.Open();
            const std::string cidade = c.Eof() ? std::string() : CampoOpcional(c, "CIDADE");
            c.Close();
            plat::db::Query u(cn);
            u.SetSQL("UPDATE FILIAIS SET CIDADE = :PCIDADE WHERE CODEMPRESA = :PCODEMPRESA");
            u.ParamByName("PCIDADE").AsString(cidade);
            u.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
            u.ExecSQL();
            cn.Commit(kTransacao);
            abre();
        } catch (const std::exception& e) {
            cn.Rollback(kTransacao);
            plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao buscar dados da filial.\rMovito: ") + e.what());
            return;
        }
    }
    FormataTelefones(sdsFILIAL, {"FAX", "TELEFONE"});
}

void TDmImprimeNFSe::CarregarCliente() {
    plat::db::Query q(Conexao());
    q.SetSQL("SELECT DISTINCT LOTENFSE.NUMERONFSE, CLIENTE.CODCLIENTE, "
             "COALESCE(NULLIF(COMPLNF.NOME, ''), CLIENTE.NOME) AS NOME, "
             "COALESCE(NULLIF(COMPLNF.ENDERECO, ''), CLIENTE.ENDERECO) AS ENDERECO, "
             "COALESCE(NULLIF(COMPLNF.BAIRRO, ''), CLIENTE.BAIRRO) AS BAIRRO, "
             "COALESCE(NULLIF(COMPLNF.CODCIDADE, ''), CLIENTE.CODCIDADE) AS CODCIDADE, "
             "COALESCE(NULLIF(COMPLNF.ESTADO, ''), CLIENTE.ESTADO) AS ESTADO, "
             "COALESCE(NULLIF(COMPLNF.CEP, ''), CLIENTE.CEP) AS CEP, "
             "COALESCE(NULLIF(COMPLNF.CGCCPF, ''), CLIENTE.CGCCPF) AS CGCCPF, "
             "COALESCE(NULLIF(COMPLNF.INSCEST, ''), CLIENTE.INSCEST) AS INSCEST, "
             "COALESCE(NULLIF(COMPLNF.PESSOA_FJ, ''), CLIENTE.PESSOA_FJ) AS PESSOA_FJ, "
             "COALESCE(NULLIF(COMPLNF.FONE, ''), CLIENTE.FONE) AS FONE, "
             "COALESCE(NULLIF(COMPLNF.EMAIL, ''), CLIENTE.EMAIL) AS EMAIL, "
             "COALESCE(NULLIF(COMPLNF.ENDERECO, ''), COMPCLIE.ENDERECONFE) AS ENDERECONFE, "
             "COALESCE(NULLIF(COMPLNF.NUMERONFE, ''), COMPCLIE.NUMERONFE) AS NUMERONFE, "
             "COALESCE(NULLIF(COMPLNF.COMPLEMENTONFE, ''), COMPCLIE.COMPLEMENTONFE) AS COMPLEMENTONFE, "
             "COMPLNF.INSCMUNICIPAL, CIDADES.CIDADE "
             "FROM LOTENFSE INNER JOIN COMPLNFSE ON COMPLNFSE.CODEMPRESA = LOTENFSE.CODEMPRESA AND COMPLNFSE.LOTE = "
             "LOTENFSE.LOTE INNER JOIN CLIENTE ON CLIENTE.CODCLIENTE = LOTENFSE.CODCLIENTE "
             "LEFT JOIN COMPCLIE ON COMPCLIE.CODCLIENTE = CLIENTE.CODCLIENTE "
             "LEFT JOIN COMPLNF ON COMPLNF.CODEMPRESA = LOTENFSE.CODEMPRESA AND COMPLNF.NUMNF = LOTENFSE.NUMNF AND "
             "COMPLNF.SERIE = LOTENFSE.SERIENF "
             "LEFT JOIN CIDADES ON CIDADES.CODCIDADE = COALESCE(NULLIF(COMPLNF.CODCIDADE, ''), CLIENTE.CODCIDADE) "
             "WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA" + Filtros(true));
    VinculaFiltros(q, true);
    q.Open();
    sdsCLIENTE.LoadFromQuery(q);
    FormataTelefones(sdsCLIENTE, {"FONE", "FAX", "CELULAR"});
}

void TDmImprimeNFSe::CarregarParametros() {
    plat::db::Query q(Conexao());
    q.SetSQL(" SELECT LOGOTIPO, PREFEITURA, PORTALFISCAL        FROM PARANFSE WHERE CODEMPRESA = :PCODEMPRESA ");
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q.Open();
    sdsPARANFSE.LoadFromQuery(q);
    q.SetSQL(" SELECT URLCONSJIXINFORMATICA FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA ");
    q.ParamByName("PCODEMPRESA").AsString(CodEmpresa);
    q.Open();
    sdsPARANFE.LoadFromQuery(q);
}

void TDmImprimeNFSe::CarregarAtividades() {
    plat::db::Query q(Conexao());
    const bool documento = !sdsNFSE.IsEmpty() && !plat::Trim(Texto(sdsNFSE, "TIPODOCTO")).empty() &&
                           !plat::Trim(Texto(sdsNFSE, "CODDOCTO")).empty();
    if (documento) {
        // An NFS-e of a receivable document: the fixed software-licensing activity.
        q.SetSQL("SELECT DISTINCT LOTENFSE.NUMERONFSE, CAST(:PCODIGOATIVIDADEJIX AS VARCHAR(20)) AS CODIGOATIVIDADE, "
                 "CAST(:PDESCRICAOATIVIDADEJIX AS VARCHAR(200)) AS DESCRICAOATIVIDADE, "
                 "CAST(:PCODIGOLISTASERVICOJIX AS VARCHAR(10)) AS CODIGOLISTASERVICO, "
                 "CAST(:PDESCRICAOLISTASERVICOJIX AS VARCHAR(500)) AS DESCRICAOLISTASERVICO "
                 "FROM LOTENFSE INNER JOIN COMPLNFSE ON COMPLNFSE.CODEMPRESA = LOTENFSE.CODEMPRESA AND "
                 "COMPLNFSE.LOTE = LOTENFSE.LOTE WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA" + Filtros(true));
        q.ParamByName("PCODIGOATIVIDADEJIX").AsString("6202300");
        q.ParamByName("PDESCRICAOATIVIDADEJIX")
            .AsString("Licenciamento ou cessão de direito de uso de programas de computação");
        q.ParamByName("PDESCRICAOLISTASERVICOJIX")
            .AsString("Licenciamento ou cessão de direito de uso de programas de computação");
        q.ParamByName("PCODIGOLISTASERVICOJIX").AsString("105");
    } else {
        q.SetSQL("SELECT DISTINCT LOTENFSE.NUMERONFSE, LISTASERVICOSNFSE.CODIGOATIVIDADE, "
                 "LISTASERVICOSNFSE.DESCRICAOATIVIDADE, LISTASERVICOSNFSE.CODIGOLISTASERVICO, "
                 "LISTASERVICOSNFSE.DESCRICAOLISTASERVICO FROM LOTENFSE INNER JOIN COMPLNFSE ON "
                 "COMPLNFSE.CODEMPRESA = LOTENFSE.CODEMPRESA AND COMPLNFSE.LOTE = LOTENFSE.LOTE "
                 "INNER JOIN NFSAIDI ON NFSAIDI.CODEMPRESA = LOTENFSE.CODEMPRESA AND NFSAIDI.NUMNF = LOTENFSE.NUMNF "
                 "AND NFSAIDI.SERIE = LOTENFSE.SERIENF INNER JOIN FILIAIS ON FILIAIS.CODEMPRESA = LOTENFSE.CODEMPRESA "
                 "INNER JOIN CIDADES ON CIDADES.CODCIDADE = FILIAIS.CODCIDADE "
                 "INNER JOIN SERVICO_CODATIVIDADE ON SERVICO_CODATIVIDADE.CODPROD = NFSAIDI.CODPROD AND "
                 "SERVICO_CODATIVIDADE.CODMUNICIPIO = CIDADES.CODMUNICIPIO "
                 "INNER JOIN LISTASERVICOSNFSE ON LISTASERVICOSNFSE.CODMUNICIPIO = CIDADES.CODMUNICIPIO AND "
                 "LISTASERVICOSNFSE.CODATIVIDADE = SERVICO_CODATIVIDADE.CODATIVIDADE "
                 "WHERE LOTENFSE.CODEMPRESA = :PCODEMPRESA" + Filtros(true));
    }
    VinculaFiltros(q, true);
    q.Open();
    sdsPRODUTODETALHE.LoadFromQuery(q);
}
