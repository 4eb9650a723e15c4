/*
 * Prints sales and their optical prescriptions, either as text lines through TPrintFast or as a
 * graphic Report made of bands. The PImprime methods are the entry points: each stores its
 * connection in con_, which the query helpers use, so none of those may run before it is set.
 * Orders, items and installments pass through sdsPedidoC, sdsPedidoI and kbmParcelas, which are
 * refilled for each order, and the graphic prescriptions through KbmReceitas. Code that walks the
 * orders in sdsPedidoC calls helpers that refill the other sets, but must not reopen the orders
 * inside the loop. Text output ends in PfReceitas, graphic output in the function held by
 * SaidaGrafica.
 */
#include "backoffice/prescriptions/imprimereceitas.h"

#include <set>
#include <tuple>

#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/data/dataset.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/report/report.h"
#include "platform/text/text.h"
#include "backoffice/customers/forpgto.h"
#include "search-print/printer/configuraimpressora.h"
#include "backoffice/prescriptions/receita.h"
#include "backoffice/prescriptions/valoresreceita.h"

namespace {

using plat::FieldType;

// Statement A of the orders. The paid value counts the cash of EnceFat as 0 when the order has no
// EnceFat row (a missing row would otherwise make the whole sum null).
const char* const kPedidos =
    " select PedidoC.*, Cliente.Nome as NomeCliente , Filiais.NomeEmpresa, Filiais.Endereco as EnderecoFilial, "
    "Filiais.Telefone as TelefoneFilial, Cliente.CgcCpf as CgcCpfCliente, Cliente.Endereco as EnderecoCliente, "
    "Cliente.Dt_Nascimento as Dt_NascimentoCliente, Cliente.Celular as CelularCliente, Cliente.Cep as CepCliente, "
    "Cliente.Bairro as BairroCliente, Cidades.Cidade as CidadeCliente, Cliente.Estado as EstadoCliente, Vendend.Nome "
    "as NomeVendedor, StatusPedido.Descricao as DescStatusPedido, (select iif(sum(valorpago) > 0,sum(valorpago),0) "
    "from docurec where docurec.numdocorig = PedidoC.TipoPedido||PedidoC.CodPedido and docurec.situacao in ('2','3') "
    "and DocuRec.CodEmpresa = PedidoC.CodEmpresa) + Coalesce(EnceFat.VlrDinheiro - Encefat.VlrTroco, 0) as ValorPago "
    "from PedidoC inner join Cliente on PedidoC.CodCliente = Cliente.CodCliente left join Cidades on "
    "Cidades.CodCidade = Cliente.CodCidade inner join Filiais on Filiais.Codempresa = PedidoC.CodEmpresa left join "
    "Vendend on Vendend.CodVendedor = PedidoC.CodVendedor left join EnceFat on EnceFat.CodPedido = PedidoC.CodPedido "
    "And EnceFat.TipoPedido = PedidoC.TipoPedido And EnceFat.CodEmpresa = PedidoC.CodEmpresa left join StatusPedido "
    "on StatusPedido.Codigo = PedidoC.CodStatusPedido";

// Statement B of the items.
const char* const kItens =
    " select PedidoI.*, Produto.CodFamilia, Case TipoVenda.UsarPreco When 1 then Produto.Preco When 2 then "
    "Produto.Preco2 when 3 then Produto.Preco3 when 4 then Produto.Preco4 else Produto.Preco End PrecoProduto, "
    "Familia.Descricao as DescrFamilia from PedidoI inner join produto on Produto.CodProd = PedidoI.CodProd inner "
    "join PedidoC on PedidoI.CodPedido = PedidoC.CodPedido And PedidoI.TipoPedido = PedidoC.TipoPedido And "
    "PedidoI.CodEmpresa = PedidoC.CodEmpresa And PedidoI.CodCliente = PedidoC.CodCliente left join TipoVenda on "
    "TipoVenda.CodTVenda = PedidoC.CodTVenda left join Familia on Familia.Codigo = Produto.CodFamilia";

// The zeros in the mask force a digit before the decimal separator and two after it, so half a
// unit prints as zero and fifty hundredths.
const char* const kMascaraValor = "###,###,##0.00";

std::string Data(TDateTime d) { return plat::DateToStr(d); }

} // namespace

// Defines the fields of both in-memory sets once, for the life of the object. PCarregaKbmReceitas
// fills the prescription fields by these names and BlocoReceita prints them by the same names, so
// a renamed field has to change in all three places.
TdmImprimeReceitas::TdmImprimeReceitas() {
    struct Campo {
        const char* nome;
        FieldType tipo;
        int tamanho;
    };
    const Campo campos[] = {{"CODIGO", FieldType::String, 5},         {"CODCABRECEITAOFT", FieldType::String, 5},
                            {"CodPedido", FieldType::String, 8},      {"CodEmpresa", FieldType::String, 2},
                            {"NOMEFILIAL", FieldType::String, 50},    {"CodVendedor", FieldType::String, 6},
                            {"NOMEVENDEDOR", FieldType::String, 50},  {"NUMRECEITA", FieldType::String, 20},
                            {"DATARECEITA", FieldType::DateTime, 0},  {"DATAPEDIDO", FieldType::DateTime, 0},
                            {"DataProgramadaLab", FieldType::DateTime, 0}, {"DATAENTRRECEITA", FieldType::String, 20},
                            {"STATUSRECEITA", FieldType::String, 20}, {"RECEITACANC", FieldType::String, 20},
                            {"CODCLIENTEPACIENTE", FieldType::String, 8}, {"NOMECLIENTEPACIENTE", FieldType::String, 60},
                            {"ENDCLIENTE", FieldType::String, 20},    {"CODMEDICO", FieldType::String, 5},
                            {"NOMEMEDICO", FieldType::String, 60},    {"ENDMEDICO", FieldType::String, 20},
                            {"CRM", FieldType::String, 20},           {"LENTES", FieldType::String, 30},
                            {"TRATAMENTO", FieldType::String, 60},    {"COR", FieldType::String, 30},
                            {"OBSERVACAO", FieldType::String, 100},   {"BIFOCAL_MULTIFOCAL", FieldType::String, 4}};
    for (const Campo& c : campos) KbmReceitas.AddField(c.nome, c.tipo, c.tamanho);
    // Each of the four lens slots gets the same 11 fields, 4 texts and 7 numbers, with the slot's
    // prefix in front. That regularity lets the loading and the printing loop over the prefixes.
    for (const char* p : TItensReceita::kPrefixos) {
        const std::string s = p;
        KbmReceitas.AddField(s + "_CODPROD", FieldType::String, 6);
        KbmReceitas.AddField(s + "_CODGRADE", FieldType::String, 4);
        KbmReceitas.AddField(s + "_LENTEEQUILIBRIO", FieldType::String, 3);
        KbmReceitas.AddField(s + "_PRODUTO", FieldType::String, 100);
        for (const char* v : {"_ESFERICO", "_CILINDRICO", "_EIXO", "_DP", "_AP", "_PRISMA", "_BASEPRISMA"})
            KbmReceitas.AddField(s + v, FieldType::Float);
    }
    // Only these two slots have an addition field, which is why the loading tests pos.Adicao and
    // the graphic block stops at i < 2.
    KbmReceitas.AddField("LOD_ADICAO", FieldType::Float);
    KbmReceitas.AddField("LOE_ADICAO", FieldType::Float);

    kbmParcelas.AddField("FormaPagamento", FieldType::String, 40);
    kbmParcelas.AddField("NumeroParcela", FieldType::Integer);
    kbmParcelas.AddField("ValorParcela", FieldType::Float);
    kbmParcelas.AddField("Data", FieldType::DateTime);
    kbmParcelas.AddField("CodDocto", FieldType::String, 20);
    kbmParcelas.AddField("TipoDocto", FieldType::String, 2);
    kbmParcelas.AddField("CodEmpresa", FieldType::String, 2);
    kbmParcelas.AddField("CodPedido", FieldType::String, 8);
    kbmParcelas.AddField("Vencimento", FieldType::DateTime);
    kbmParcelas.AddField("Sacado", FieldType::String, 40);
    // Only defined here; PCarregaParcelas switches it off while it fills the set and on again at
    // the end.
    kbmParcelas.AddIndex({"IndiceNumeroParcela", "NumeroParcela", "", ""});
}

TdmImprimeReceitas::~TdmImprimeReceitas() = default;

// Returns a reference to a static function, so the question can be replaced by assignment. The
// default opens the print choice screen and hands back its `acao`, which PreparaTexto compares
// with "V" and "I".
std::function<std::string(const std::string&)>& TdmImprimeReceitas::PerguntaImpressao() {
    static std::function<std::string(const std::string&)> f = [](const std::string&) { return EscolhaTelaImp().acao; };
    return f;
}

// The default takes the rendered pages and does nothing, so a graphic report shows only after an
// output function has been assigned here.
std::function<void(const plat::report::DisplayList&, const std::string&)>& TdmImprimeReceitas::SaidaGrafica() {
    static std::function<void(const plat::report::DisplayList&, const std::string&)> f =
        [](const plat::report::DisplayList&, const std::string&) {};
    return f;
}

// Reads one column of the first row whose key equals `valor`. The column and table names are
// joined into the statement, so they must be fixed names from the code, as in all the calls here;
// only the value is bound. No row gives an empty text.
std::string TdmImprimeReceitas::FBuscaCampo(const std::string& coluna, const std::string& tabela, const std::string& valor,
                                            const std::string& colunaChave) {
    plat::db::Query q(*con_);
    q.SetSQL("select " + coluna + " from " + tabela + " Where " + tabela + "." + colunaChave + " = :PVALOR");
    q.ParamByName("PVALOR").AsString(valor);
    try {
        q.Open();
    } catch (const plat::db::DbError& e) {
        // A value longer than the key column can equal no row.
        if (e.SqlCode() == -303 || e.SqlCode() == -802) return {};
        // Any other database error goes on to the caller, so a failed lookup is not mistaken for a
        // missing row.
        throw;
    }
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

std::string TdmImprimeReceitas::FNomeFilial(const std::string& codEmpresa) {
    return FBuscaCampo("NomeEmpresa", "Filiais", codEmpresa, "CodEmpresa");
}

// Adds one row for each prescription of the list, in the list's order. It does not empty the set,
// so callers do that first or the rows of an earlier printout would stay. Each row costs four
// lookups, two for the customer and two for the doctor, and therefore needs con_.
void TdmImprimeReceitas::PCarregaKbmReceitas(plat::RowSet& t, const TColReceitas& lista) {
    for (int i = 0; i < lista.Count(); ++i) {
        TReceita& r = *lista.GetItem(i);
        TItensReceita& it = *r.Itens;
        t.Append();
        auto S = [&t](const char* f, const std::string& v) { t.FieldByName(f).AsString(v); };
        S("CODIGO", it.Codigo);
        S("CODCABRECEITAOFT", it.CodCabReceitaOft);
        S("CodPedido", r.CodPedido);
        S("CodEmpresa", r.CodEmpresa);
        S("NOMEFILIAL", r.NomeEmpresa);
        S("CodVendedor", r.CodVendedor);
        S("NOMEVENDEDOR", r.NomeVendedor);
        // Zero stands for a prescription without a number and is stored as an empty text, so no
        // "0" is printed.
        S("NUMRECEITA", r.NumReceita == 0 ? std::string() : plat::IntToStr(r.NumReceita));
        t.FieldByName("DATARECEITA").AsDateTime(r.DataReceita);
        t.FieldByName("DATAPEDIDO").AsDateTime(r.DataPedido);
        t.FieldByName("DataProgramadaLab").AsDateTime(r.DataProgLaboratorio);
        // Unlike the other dates, this field is defined as text, so the date is formatted here and
        // not by a report mask.
        S("DATAENTRRECEITA", Data(r.DataEntregaReceita));
        S("STATUSRECEITA", r.CodStatusReceita + " - " + r.StatusReceita);
        S("RECEITACANC", r.Cancelada ? "Sim" : "Não");
        S("CODCLIENTEPACIENTE", r.CodCliente);
        S("NOMECLIENTEPACIENTE", FBuscaCampo("Nome", "Cliente", r.CodCliente, "CodCliente"));
        S("ENDCLIENTE", FBuscaCampo("ENDERECO", "CLIENTE", r.CodCliente, "CODCLIENTE"));
        S("CODMEDICO", r.CRM);
        S("NOMEMEDICO", FBuscaCampo("Nome", "Medico", r.CodMedico, "Codigo"));
        S("ENDMEDICO", FBuscaCampo("ENDERECO", "MEDICO", r.CodMedico, "CODIGO"));
        S("LENTES", r.Lentes);
        S("TRATAMENTO", r.Tratamento);
        S("COR", r.Cor);
        S("OBSERVACAO", r.Observacao);
        S("BIFOCAL_MULTIFOCAL", it.Bifocal_Multifocal == "S" ? "Sim" : "Não");
        // kValorVazioReceita marks a value that was not given. Skipping it leaves the field unset,
        // so the marker never appears as a measurement, while a real 0 is stored.
        auto F = [&t](const std::string& f, double v) {
            if (v != kValorVazioReceita) t.FieldByName(f).AsFloat(v);
        };
        for (int p = 0; p < 4; ++p) {
            // Posicao gives pointers to the members of one slot, so the same lines serve all four.
            // The order of p is that of kPrefixos.
            TPosicaoReceita pos = it.Posicao(p);
            const std::string s = pos.prefixo;
            t.FieldByName(s + "_CODPROD").AsString(*pos.CodProd);
            t.FieldByName(s + "_CODGRADE").AsString(*pos.CodGrade);
            t.FieldByName(s + "_LENTEEQUILIBRIO").AsString(*pos.LenteEquilibrio == 1 ? "SIM" : "NÃO");
            t.FieldByName(s + "_PRODUTO").AsString(*pos.Produto);
            F(s + "_ESFERICO", *pos.Esferico);
            F(s + "_CILINDRICO", *pos.Cilindrico);
            F(s + "_EIXO", *pos.Eixo);
            F(s + "_DP", *pos.Dp);
            F(s + "_AP", *pos.Ap);
            F(s + "_PRISMA", *pos.Prisma);
            F(s + "_BASEPRISMA", *pos.BasePrisma);
            // The pointer is null in a slot without an addition, and KbmReceitas has no such field
            // for it.
            if (pos.Adicao) F(s + "_ADICAO", *pos.Adicao);
        }
        // Posted only after all four slots are filled, so each prescription makes a single row.
        t.Post();
    }
}

// ---------------------------------------------------------------- text reports

bool TdmImprimeReceitas::PreparaTexto(plat::db::Connection& con, const std::string& relatorio) {
    // "V" shows a preview and "I" prints directly. Any other answer means cancelled, and the false
    // returned tells the caller to stop before writing a line.
    const std::string resposta = PerguntaImpressao()(relatorio);
    if (resposta != "V" && resposta != "I") return false;
    PfReceitas.SetPreview(resposta == "V");
    // Neither printout has a title line: a failure names it by its name.
    PfReceitas.NomeRelatorio = relatorio == "ReceitaTotal" ? "Vendas com receitas" : "Receitas";
    // These two sets serve only the ConfiguraImpressora call and end with this method.
    plat::db::TSimpleDataSet relatorP(con), rlPadrao(con);
    ConfiguraImpressora(PfReceitas, relatorio, relatorP, rlPadrao, "", 0);
    return true;
}

// With `sozinho` the method makes a whole printout: it refuses an empty list, asks where to print
// and finishes the job. Without it, the lines just go to PfReceitas, and the caller has to prepare
// the printer beforehand and finish it afterwards.
void TdmImprimeReceitas::PImprimeParcialMatricial(plat::db::Connection& con, const TColReceitas& lista, bool sozinho) {
    con_ = &con;
    if (sozinho) {
        if (lista.Count() == 0) {
            plat::ShowMessage(plat::MsgKind::Warning, "Nenhuma receita para imprimir.");
            return;
        }
        if (!PreparaTexto(con, "dmReceit")) return;
        PfReceitas.LineNumber = PfReceitas.LinesHeader;
        PfReceitas.SetPageHeader(true);
    }
    PEscreveReceitas(PfReceitas, lista);
    if (sozinho) {
        // The last page is ended before the job is closed. Neither happens for a caller that goes
        // on writing to the same printer.
        PfReceitas.novaPagina();
        PfReceitas.finaliza();
    }
}

// Sets the page width itself, because PEscreveReceita takes the length of its separator lines from
// it. An empty list still prints the heading.
void TdmImprimeReceitas::PEscreveReceitas(TPrintFast& p, const TColReceitas& lista) {
    p.PageWidth = 120;
    p.imprime("", "Receitas: ", 0, true);
    p.imprime("", "", 0, true);
    for (int i = 0; i < lista.Count(); ++i) PEscreveReceita(p, *lista.GetItem(i));
}

void TdmImprimeReceitas::PEscreveReceita(TPrintFast& p, TReceita& r) {
    // Puts one piece of text at a column; `fim` ends the line. All pieces of a line but the last
    // need false, so adding or removing a piece must leave exactly one true at the end.
    auto I = [&p](const std::string& texto, int coluna, bool fim) { p.imprime("", texto, coluna, fim); };
    const std::string separador = p.ReplicaCaractere('-', p.PageWidth);
    I("N. Venda: ", 0, false);
    I(r.CodPedido, 10, false);
    // Without a number both pieces are skipped. The line stays open either way, because the
    // branch's name further on is what ends it.
    if (r.NumReceita != 0) {
        I("N. Receita: ", 22, false);
        I(plat::IntToStr(r.NumReceita), 35, false);
    }
    I("Filial: ", 60, false);
    I(r.CodEmpresa + " - " + FBuscaCampo("NomeEmpresa", "Filiais", r.CodEmpresa, "CodEmpresa"), 69, true);
    I("Vendedor: ", 0, false);
    I(r.CodVendedor + " - " + r.NomeVendedor, 10, true);
    I("Data Programada: " + Data(r.DataProgLaboratorio), 0, true);
    I("Status da Receita: " + r.CodStatusReceita + " - " + r.StatusReceita, 0, false);
    I("Receita Cancelada: ", 60, false);
    I(r.Cancelada ? "Sim" : "Nao", 79, true);
    I("Cliente (Paciente): " + r.CodCliente + " - " + FBuscaCampo("Nome", "Cliente", r.CodCliente, "CodCliente"), 0, true);
    // The name is cut to 21 characters because the prescription date starts at column 60 of the
    // same line. Label, " - " and name take at most 8 + 3 + 21 = 32, which leaves 28 for the CRM.
    I("Medico: " + r.CRM + " - " + plat::Copy(FBuscaCampo("Nome", "Medico", r.CodMedico, "Codigo"), 1, 21), 0, false);
    I("Data Receita: " + Data(r.DataReceita), 60, true);
    I(r.Itens->Bifocal_Multifocal == "S" ? "Bifocal/Multifocal: Sim" : "Bifocal/Multifocal: Não", 0, true);
    I(separador, 0, true);

    I(separador, 0, true);
    // The bars of this heading line up with the widths the Celula functions return below; a cell
    // made wider or narrower must be changed in both places.
    I("|           | Esf. |  Cil.   |  Eixo  |  Dp     |  Ap     |  Prisma  |  Ad     | Equil.  |", 0, true);
    I(separador, 0, true);
    static const char* const rotulos[4] = {"| Longe  |OD|", "| Longe  |OE|", "| Perto  |OD|", "| Perto  |OE|"};
    // The labels follow the slot order of Posicao, so rotulos[i] belongs to slot i. Each slot
    // takes two lines, the product and then its values, closed by a separator.
    for (int i = 0; i < 4; ++i) {
        TPosicaoReceita pos = r.Itens->Posicao(i);
        I("|Produto    |" + CelulaProduto(*pos.Produto), 0, true);
        // A slot without an addition prints six blanks, so the bars after it keep their columns.
        // The balance cell is also told whether the slot has a product, since the flag alone does
        // not show that.
        I(std::string(rotulos[i]) + CelulaEsfericoCilindrico(*pos.Esferico) + "| " + CelulaEsfericoCilindrico(*pos.Cilindrico) +
              "  |" + CelulaEixo(*pos.Eixo) + "  | " + CelulaSemSinal(*pos.Dp) + "  | " + CelulaSemSinal(*pos.Ap) +
              "  |  " + CelulaSemSinal(*pos.Prisma) + "  | " + (pos.Adicao ? CelulaAdicao(*pos.Adicao) : std::string(6, ' ')) +
              "  |  " + CelulaEquilibrio(*pos.LenteEquilibrio, !pos.CodProd->empty()) + "    |",
          0, true);
        I(separador, 0, true);
    }
    I("", 0, true);
    I("Tratamento: " + r.Tratamento, 0, false);
    I("Cor: " + r.Cor, 40, true);
    I("Observacao: " + r.Observacao, 0, true);
    I("", 0, true);
    I(separador, 0, true);
    I("", 0, true);
}

// Loads the matching orders into sdsPedidoC and leaves it on the first one. An empty argument adds
// no condition: with only an order code given, orders of that code in every type and company are
// loaded.
void TdmImprimeReceitas::PAbrePedidos(const std::string& codPedido, const std::string& tipoPedido,
                                      const std::string& codCliente, const std::string& codEmpresa) {
    // The condition that is always true lets each later one start with "And", whichever of them is
    // present.
    std::string sql = std::string(kPedidos) + " Where 1 = 1 ";
    std::vector<std::pair<std::string, std::string>> valores;
    // Adds the condition to the text and keeps the value for later, because the parameters can be
    // bound only once the whole statement has been set.
    auto cond = [&](const std::string& valor, const char* coluna, const char* param) {
        if (valor.empty()) return;
        sql += std::string(" And PedidoC.") + coluna + " = :" + param;
        valores.emplace_back(param, valor);
    };
    cond(codPedido, "CodPedido", "PCODPEDIDO");
    cond(tipoPedido, "TipoPedido", "PTIPOPEDIDO");
    cond(codEmpresa, "CodEmpresa", "PCODEMPRESA");
    cond(codCliente, "CodCliente", "PCODCLIENTE");
    // A null Faturado counts as "N", so the order stays. Compared directly, null <> "X" is not
    // true and the order would disappear.
    sql += " And Coalesce(PedidoC.Faturado,\"N\") <> \"X\" ";
    plat::db::Query q(*con_);
    q.SetSQL(sql);
    for (const auto& [n, v] : valores) q.ParamByName(n).AsString(v);
    // Emptied first, so when nothing matches no order of the previous call is left to be printed.
    sdsPedidoC.Clear();
    sdsPedidoC.LoadFromQuery(q);
    sdsPedidoC.First();
}

// Loads the items of one order into sdsPedidoI, replacing those of the order before. Cancelled
// items are left out, and a null Cancelado counts as not cancelled.
void TdmImprimeReceitas::PAbreItensPedido(const std::string& codPedido, const std::string& tipoPedido,
                                          const std::string& codEmpresa) {
    plat::db::Query q(*con_);
    q.SetSQL(std::string(kItens) +
             " Where PedidoI.CodPedido = :PCODPEDIDO   And PedidoI.TipoPedido = :PTIPOPEDIDO   And PedidoI.CodEmpresa = "
             ":PCODEMPRESA   And Coalesce(PedidoI.Cancelado,\"N\") = \"N\"   And Coalesce(PedidoC.Faturado,\"N\") <> \"X\"");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    sdsPedidoI.Clear();
    sdsPedidoI.LoadFromQuery(q);
    sdsPedidoI.First();
}

// Gives the coupon number of the order, or an empty text when the order is missing or marked "X".
// PCarregaParcelas then looks for cheques by the order alone.
std::string TdmImprimeReceitas::FNumCupom(const std::string& codPedido, const std::string& tipoPedido,
                                          const std::string& codEmpresa) {
    plat::db::Query q(*con_);
    q.SetSQL(" select PedidoC.NumCupom From PedidoC Where  PedidoC.CodPedido  = :PCODPEDIDO    And PedidoC.TipoPedido = "
             ":PTIPOPEDIDO    And PedidoC.CodEmpresa = :PCODEMPRESA    And Coalesce(PedidoC.Faturado,\"N\") <> \"X\"");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

// Rebuilds kbmParcelas for one order from six sources in turn: cash, receivables, agreements,
// cheques, bank payments and settlements. `numero` runs on through the first five, so cash, two
// receivables and one cheque get 1, 2, 3 and 4. Settlements come last because they look up the
// receivable rows already loaded.
void TdmImprimeReceitas::PCarregaParcelas(const std::string& codPedido, const std::string& tipoPedido,
                                          const std::string& codEmpresa) {
    // The rows are added without the sort order, which is switched on only when all of them are
    // in.
    kbmParcelas.SetIndexName("");
    kbmParcelas.EmptyDataSet();
    int numero = 0;
    // Receivables, order cheques and bank payments refer to the sale by type and code joined: type
    // "01" and code "000123" give "01000123".
    const std::string origem = tipoPedido + codPedido;
    plat::db::Query q(*con_);
    // Appends a row and fills the common fields, but does not post it. The caller may still add
    // fields such as Sacado, and then has to call Post().
    auto linha = [&](const std::string& forma, double valor, int n, TDateTime data, const std::string& pedido) {
        kbmParcelas.Append();
        kbmParcelas.FieldByName("FormaPagamento").AsString(forma);
        kbmParcelas.FieldByName("ValorParcela").AsFloat(valor);
        kbmParcelas.FieldByName("NumeroParcela").AsInteger(n);
        kbmParcelas.FieldByName("Data").AsDateTime(data);
        kbmParcelas.FieldByName("Vencimento").AsDateTime(data);
        kbmParcelas.FieldByName("CodPedido").AsString(pedido);
    };
    // Takes the type off a joined origin again: "01000123" from the third character on is
    // "000123". This relies on types of two characters.
    auto depois2 = [](const std::string& s) { return plat::Copy(s, 3, 100000); };

    // Cash.
    q.SetSQL(" select EnceFat.CodPedido, Encefat.vlrChPredatado, Encefat.VlrCheque, EnceFat.VlrDinheiro, EnceFat.VlrTroco, "
             "EnceFat.Dt_Movimento from EnceFat Where EnceFat.CodPedido = :PCODPEDIDO   And EnceFat.TipoPedido = "
             ":PTIPOPEDIDO   And EnceFat.CodEmpresa = :PCODEMPRESA");
    q.ParamByName("PCODPEDIDO").AsString(codPedido);
    q.ParamByName("PTIPOPEDIDO").AsString(tipoPedido);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    if (!q.Eof()) {
        const double dinheiro = q.FieldByName("VLRDINHEIRO").AsFloat() - q.FieldByName("VLRTROCO").AsFloat();
        // Cash counts less the change: 100 received with 30 given back makes a row of 70. With
        // nothing left there is no row and `numero` stays 0, so the next source starts at 1.
        if (dinheiro > 0) {
            linha("Dinheiro", dinheiro, 1, q.FieldByName("DT_MOVIMENTO").AsDateTime(), q.FieldByName("CODPEDIDO").AsString());
            kbmParcelas.Post();
            numero = 1;
        }
    }
    q.Close();

    // Open receivables, then those of agreements.
    const std::string selReceber =
        " select (DocuRec.ValorDocto - DocuRec.ValorPago - DocuRec.ValorDevol - DocuRec.ValorDesc) as ValorDocto, "
        "DocuRec.CodVinculo, DocuRec.ValorPago, DocuRec.Dt_Vencimento, DocuRec.NumDocOrig, DocuRec.CodDocto, "
        "DocuRec.TipoDocto, DocuRec.CodEmpresa, DocuRec.Dt_Vencimento, CartCon.Nome From DocuRec left join CartCon on "
        "CartCon.Codigo = DocuRec.CodVinculo Where DocuRec.NumDocOrig = :PORIGEM ";
    // The amount is what is still open: a document of 100 with 40 paid and 10 of discount shows
    // 50. An empty CodVinculo is tested as well as null, because both mean there is no agreement.
    q.SetSQL(selReceber + "  And DocuRec.Situacao <> '2' and (DocuRec.CodVinculo is null or DocuRec.CodVinculo = '') "
                          "And DocuRec.CodEmpresa = :PCODEMPRESA order by DocuRec.Dt_Vencimento ");
    q.ParamByName("PORIGEM").AsString(origem);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    for (q.Open(); !q.Eof(); q.Next()) {
        linha("Contas a Receber", q.FieldByName("VALORDOCTO").AsFloat(), ++numero, q.FieldByName("DT_VENCIMENTO").AsDateTime(),
              depois2(q.FieldByName("NUMDOCORIG").AsString()));
        // The document's three key fields are stored on these rows only, since they are what the
        // settlements below search by.
        kbmParcelas.FieldByName("CodDocto").AsString(q.FieldByName("CODDOCTO").AsString());
        kbmParcelas.FieldByName("TipoDocto").AsString(q.FieldByName("TIPODOCTO").AsString());
        kbmParcelas.FieldByName("CodEmpresa").AsString(q.FieldByName("CODEMPRESA").AsString());
        kbmParcelas.Post();
    }
    q.Close();
    // The opposite test on CodVinculo keeps a receivable from appearing in both lists. Agreement
    // receivables are taken whatever their Situacao.
    q.SetSQL(selReceber + "  And (DocuRec.CodVinculo is not null And DocuRec.CodVinculo <> '')   And DocuRec.CodEmpresa = "
                          ":PCODEMPRESA order by DocuRec.Dt_Vencimento ");
    q.ParamByName("PORIGEM").AsString(origem);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    for (q.Open(); !q.Eof(); q.Next()) {
        linha(plat::Copy("Convênio - " + q.FieldByName("NOME").AsString(), 1, 50), q.FieldByName("VALORDOCTO").AsFloat(),
              ++numero, q.FieldByName("DT_VENCIMENTO").AsDateTime(), depois2(q.FieldByName("NUMDOCORIG").AsString()));
        kbmParcelas.Post();
    }
    q.Close();

    // Cheques: those of the order's coupon, else those of the order.
    bool cheques = false;
    const std::string cupom = FNumCupom(codPedido, tipoPedido, codEmpresa);
    // Reads a query that is already open and serves both cheque statements, as each gives
    // VLRCHEQUE, DT_ENTRADA and SACADO. The order code comes from the argument, because the origin
    // of a coupon's cheque is built from the coupon. `cheques` records whether any row came.
    auto cheque = [&](plat::db::Query& c) {
        for (; !c.Eof(); c.Next()) {
            cheques = true;
            linha("Cheque", c.FieldByName("VLRCHEQUE").AsFloat(), ++numero, c.FieldByName("DT_ENTRADA").AsDateTime(), codPedido);
            kbmParcelas.FieldByName("Sacado").AsString(c.FieldByName("SACADO").AsString());
            kbmParcelas.Post();
        }
    };
    if (!cupom.empty()) {
        // The origin is put together as '56', the third and fourth characters of the pdv, and the
        // coupon: pdv "0012" with coupon "004567" gives "5612004567". When the inner select finds
        // no row the whole origin is null, no cheque matches, and the search by order below takes
        // over.
        q.SetSQL(" select c.* from preterc c where c.codempresa = :Codempresa and c.numdocorig = '56'|| substring((select "
                 "first 1 e.pdv from encerra e inner join pedidoc p on p.codempresa = e.codempresa and p.codpedido = "
                 ":codPedido and p.numcupom = e.Cupom and p.maquina = e.maquina and coalesce(p.faturado,\"N\") <> \"X\" "
                 "where e.cupom = :Cupom and e.codempresa = :Codempresa) from 3 for 2) || :Cupom");
        q.ParamByName("Codempresa").AsString(codEmpresa);
        q.ParamByName("codPedido").AsString(codPedido);
        q.ParamByName("Cupom").AsString(cupom);
        q.Open();
        cheque(q);
        q.Close();
    }
    // Tests the rows found and not the coupon, so an order whose coupon has no cheques is still
    // searched by its own number. Running both without this test could list a cheque twice.
    if (!cheques) {
        q.SetSQL(" select VlrCheque, Dt_Entrada, Preterc.Sacado, PreTerc.NumDocOrig from Preterc  Where Preterc.NumDocOrig = "
                 ":PORIGEM   And Preterc.CodEmpresa = :PCODEMPRESA Order By Preterc.Dt_Entrada ");
        q.ParamByName("PORIGEM").AsString(origem);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        cheque(q);
        q.Close();
    }

    // Bank payments.
    q.SetSQL(" select moviban.valormov, moviban.DataMov,MoviBan.NumDocOrig from moviban where moviban.estornado <> 'S' And "
             "MoviBan.NumDocOrig  = :PORIGEM   And MoviBan.CodEmpresa = :PCODEMPRESA  Order by MoviBan.DataMov ");
    q.ParamByName("PORIGEM").AsString(origem);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    for (q.Open(); !q.Eof(); q.Next()) {
        // Each bank movement gets a number of its own, and its date serves as the due date in the
        // printout.
        linha("Pagamento bancário", q.FieldByName("VALORMOV").AsFloat(), ++numero, q.FieldByName("DATAMOV").AsDateTime(),
              depois2(q.FieldByName("NUMDOCORIG").AsString()));
        kbmParcelas.Post();
    }
    q.Close();

    // Settlements: a settled receivable keeps its installment number.
    const std::string descForma = std::string("forpgto.") + forpgto::Descricao + " as descforma";
    const std::string codForma = std::string("forpgto.") + forpgto::Codigo;
    // Only movements of the types '04' and '05' count, and only on receivables without an
    // agreement. The column names of forpgto come from its constants, so this statement follows
    // them when they change.
    q.SetSQL(" select movirec.valormov, MoviRec.CodDocto, MoviRec.TipoDocto, MoviRec.CodEmpresa, " + descForma + ", "
             "DocuRec.NumDocOrig, DocuRec.Dt_Vencimento from movirec inner join docurec on docurec.coddocto = "
             "movirec.coddocto and docurec.tipodocto = movirec.tipodocto and docurec.codempresa = movirec.codempresa and "
             "docurec.codcliente = movirec.codcliente inner join forpgto on movirec.codformapgto = " + codForma + " where "
             "movirec.tipomov in ('04','05') And (DocuRec.CodVinculo is null or DocuRec.CodVinculo = '') And "
             "DocuRec.NumDocOrig = :PORIGEM   And MoviRec.CodEmpresa = :PCODEMPRESA order by DocuRec.Dt_Vencimento");
    q.ParamByName("PORIGEM").AsString(origem);
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string codDocto = q.FieldByName("CODDOCTO").AsString();
        const std::string tipoDocto = q.FieldByName("TIPODOCTO").AsString();
        const std::string empresa = q.FieldByName("CODEMPRESA").AsString();
        // Finds the open row of the same document: if installment 2 was partly paid, its
        // settlement is listed as 2 as well. The number must be read at once, because linha()
        // appends a row and moves the set off the one found.
        if (kbmParcelas.Locate("CodDocto;TipoDocto;CodEmpresa", {plat::Variant(codDocto), plat::Variant(tipoDocto),
                                                                  plat::Variant(empresa)}))
            numero = kbmParcelas.FieldByName("NumeroParcela").AsInteger();
        else
            ++numero;
        linha(q.FieldByName("DESCFORMA").AsString(), q.FieldByName("VALORMOV").AsFloat(), numero,
              q.FieldByName("DT_VENCIMENTO").AsDateTime(), depois2(q.FieldByName("NUMDOCORIG").AsString()));
        kbmParcelas.Post();
    }
    // Switching the index on puts a settlement beside the installment whose number it shares,
    // after which the set is ready to be read from the start.
    kbmParcelas.SetIndexName("IndiceNumeroParcela");
    kbmParcelas.First();
}

// Prints the whole sale as text. The connection is stored before anything else, since the orders,
// lookups and installments are all read through it. When the user cancels the printer choice,
// nothing is read or written.
void TdmImprimeReceitas::PImprimeTotalMatricial(plat::db::Connection& con, const std::string& codPedido,
                                                const TColReceitas& lista, const std::string& codCliente,
                                                const std::string& codEmpresa, const std::string& tipoPedido) {
    con_ = &con;
    if (!PreparaTexto(con, "ReceitaTotal")) return;
    PfReceitas.PageWidth = 120;
    PfReceitas.SetPageHeader(true);
    PEscreveTotal(PfReceitas, codPedido, lista, codCliente, codEmpresa, tipoPedido);
    PfReceitas.novaPagina();
    PfReceitas.finaliza();
}

// Writes the sale on whichever printer is given and leaves starting and finishing the job to the
// caller. It sets no connection, so con_ must be set already.
void TdmImprimeReceitas::PEscreveTotal(TPrintFast& p, const std::string& codPedido, const TColReceitas& lista,
                                       const std::string& codCliente, const std::string& codEmpresa,
                                       const std::string& tipoPedido) {
    p.PageWidth = 120;
    p.imprime("", "Venda", 0, true);
    p.imprime("", p.ReplicaCaractere('-', p.PageWidth), 0, true);
    p.imprime("", "", 0, true);
    // Without prescriptions the caller's own order is printed, and the null list tells
    // PEscrevePedido to leave out the prescription parts.
    if (lista.Count() == 0) {
        PAbrePedidos(codPedido, tipoPedido, codCliente, codEmpresa);
        for (sdsPedidoC.First(); !sdsPedidoC.Eof(); sdsPedidoC.Next()) PEscrevePedido(p, nullptr);
        return;
    }
    // Every order of the list once, in the list's order; the caller's customer narrows only the
    // caller's own sale.
    std::set<std::tuple<std::string, std::string, std::string>> vistos;
    for (int i = 0; i < lista.Count(); ++i) {
        const TReceita& r = *lista.GetItem(i);
        // insert() reports false for an order already written. Two prescriptions of one sale
        // therefore print the sale once, and PEscrevePedido puts both under it.
        if (!vistos.insert({r.CodPedido, r.TipoPedido, r.CodEmpresa}).second) continue;
        PAbrePedidos(r.CodPedido, r.TipoPedido, r.CodPedido == codPedido ? codCliente : std::string(), r.CodEmpresa);
        // The loop depends on PEscrevePedido leaving sdsPedidoC on the same row; it only reads
        // that set and refills the item and installment sets.
        for (sdsPedidoC.First(); !sdsPedidoC.Eof(); sdsPedidoC.Next()) PEscrevePedido(p, &lista);
    }
}

// Writes the order on the current row of sdsPedidoC: heading, payments, items, its prescriptions
// and a closing summary. `receitas` may hold prescriptions of other orders, as they are filtered
// here; null means a sale printed without any.
void TdmImprimeReceitas::PEscrevePedido(TPrintFast& p, const TColReceitas* receitas) {
    auto I = [&p](const std::string& texto, int coluna, bool fim) { p.imprime("", texto, coluna, fim); };
    // C and D read the current order as text and as a formatted date, so they are valid only while
    // sdsPedidoC stays on this row.
    auto C = [this](const char* campo) { return sdsPedidoC.FieldByName(campo).AsString(); };
    auto D = [this](const char* campo) { return Data(sdsPedidoC.FieldByName(campo).AsDateTime()); };
    const std::string separador = p.ReplicaCaractere('-', p.PageWidth);
    const std::string codPedido = C("CODPEDIDO"), tipoPedido = C("TIPOPEDIDO"), codEmpresa = C("CODEMPRESA");
    const std::string nomeFilial = FNomeFilial(codEmpresa);
    // The prescriptions' delivery date is the latest of the order's prescriptions shown.
    std::unique_ptr<TColReceitas> doPedido;
    std::string dataEntrega;
    if (receitas) {
        // Order code, type and company together identify a sale, so a prescription whose order has
        // the same code in another company is not mixed in.
        doPedido = TColReceitas::filtrarPorPedido(*receitas, codPedido, tipoPedido, codEmpresa);
        // With no prescription for this order the date stays an empty text and prints blank, here
        // and in the closing summary.
        if (doPedido->Count() > 0) dataEntrega = Data(doPedido->GetItem(0)->DataEntregaReceita);
    }

    I("Nro.Venda: ", 0, false);
    I(codPedido, 13, false);
    I("Filial: ", 62, false);
    I(codEmpresa + " - " + nomeFilial, 80, true);
    I("Vendedor:  ", 0, false);
    I(plat::Copy(C("CODVENDEDOR"), 1, 45) + " - " + C("NOMEVENDEDOR"), 13, true);
    I("Status do Pedido:", 0, false);
    I(plat::Copy(C("CODSTATUSPEDIDO"), 1, 45) + " - " + C("DESCSTATUSPEDIDO"), 19, true);
    I("Cliente:   ", 0, false);
    I(plat::Copy(C("CODCLIENTE"), 1, 37) + " - " + C("NOMECLIENTE"), 13, false);
    I("Dt. Nascimento: ", 62, false);
    I(D("DT_NASCIMENTOCLIENTE"), 80, true);
    I("CPF/CNPJ: ", 0, false);
    I(C("CGCCPFCLIENTE"), 13, false);
    I("Celular: ", 62, false);
    I(C("CELULARCLIENTE"), 80, true);
    I("Endereco: ", 0, false);
    I(C("ENDERECOCLIENTE"), 13, true);
    I("CEP:      ", 0, false);
    I(C("CEPCLIENTE"), 13, false);
    I("Bairro: ", 62, false);
    I(C("BAIRROCLIENTE"), 80, true);
    I("Cidade:   ", 0, false);
    I(C("CIDADECLIENTE"), 13, false);
    I("Estado: ", 62, false);
    I(C("ESTADOCLIENTE"), 80, true);
    I("Data Compra: ", 0, false);
    I(D("DATAPEDIDO"), 13, false);
    I("Data Prev Entrega: ", 26, false);
    I(D("DATAPREVISTAENTREGA"), 45, false);
    I("Data Entrega: ", 62, false);
    I(dataEntrega, 80, true);

    // Both sets are filled before their tables are written and hold this order only. The
    // installments are sorted by number when PCarregaParcelas returns.
    PAbreItensPedido(codPedido, tipoPedido, codEmpresa);
    PCarregaParcelas(codPedido, tipoPedido, codEmpresa);
    const bool comReceitas = receitas != nullptr;
    I("", 0, true);
    // The lines around the payments table are drawn only in the printout with prescriptions.
    if (comReceitas) I(separador, 0, true);
    I("Forma de Pagamento              N. Parcela        Valor Parcela  Vencimento  Emitente ", 0, true);
    for (kbmParcelas.First(); !kbmParcelas.Eof(); kbmParcelas.Next()) {
        // Cut to 30 characters so that it ends before the installment number at column 37.
        I(plat::Copy(kbmParcelas.FieldByName("FormaPagamento").AsString(), 1, 30), 0, false);
        I(plat::IntToStr(kbmParcelas.FieldByName("NumeroParcela").AsInteger()), 37, false);
        I(p.formataNumero(kMascaraValor, kbmParcelas.FieldByName("ValorParcela").AsFloat()), 49, false);
        I(Data(kbmParcelas.FieldByName("Vencimento").AsDateTime()), 65, false);
        // Only cheque rows fill Sacado, so this column is blank for the other payments. At most 40
        // characters from column 77 end at 117, inside the page width of 120.
        I(plat::Copy(kbmParcelas.FieldByName("Sacado").AsString(), 1, 40), 77, true);
    }
    if (comReceitas) I(separador, 0, true);
    I("", 0, true);
    // Kept in variables because both amounts are printed twice, here and in the closing summary.
    const double total = sdsPedidoC.FieldByName("TOTALPEDIDO").AsFloat();
    // kPedidos works this out as the paid amounts of receivables in situation '2' or '3' plus the
    // cash less the change: 80 received on documents, and 50 in cash with 20 of change, make 110.
    const double pago = sdsPedidoC.FieldByName("VALORPAGO").AsFloat();
    I("Total Pedido: " + plat::FormatFloat(kMascaraValor, total), 0, true);
    I("Valor Pago:   " + plat::FormatFloat(kMascaraValor, pago), 0, true);
    I(separador, 0, true);
    I(" | Qtd. ", 0, false);
    I(" | Familia.                                  |", 8, false);
    I(" Cod. Produto |", 52, false);
    I(" Preco Produto |", 68, false);
    I("  Preco Vendido  |", 81, true);
    I(separador, 0, true);
    // One line for each item loaded. The pieces are written from left to right at columns that
    // match the heading above, so the two must be moved together.
    for (sdsPedidoI.First(); !sdsPedidoI.Eof(); sdsPedidoI.Next()) {
        auto Ci = [this](const char* campo) { return sdsPedidoI.FieldByName(campo).AsString(); };
        I(" | " + plat::FormatFloat("##,##0.00", sdsPedidoI.FieldByName("QUANTIDADE").AsFloat()), 0, false);
        I("| " + Ci("CODFAMILIA") + " - " + Ci("DESCRFAMILIA"), 9, false);
        I(" | " + Ci("CODPROD"), 52, false);
        // The product's own price comes from kItens: UsarPreco 1 to 4 of the sale type picks
        // Preco, Preco2, Preco3 or Preco4, and any other value or no sale type falls back to
        // Preco. The next column is the price stored on the item.
        I("  | " + p.formataNumero(kMascaraValor, sdsPedidoI.FieldByName("PRECOPRODUTO").AsFloat()), 66, false);
        I(" | " + p.formataNumero(kMascaraValor, sdsPedidoI.FieldByName("PRECOUNIT").AsFloat()) + "  |", 82, true);
    }
    I(separador, 0, true);
    I("", 0, true);
    I("Observacao: " + C("OBSERVACAO1"), 0, true);
    I("", 0, true);
    // Tests the pointer before the count, because doPedido is null when the sale is printed
    // without prescriptions. PEscreveReceitas sets the width to 120 again, the width the separator
    // was made with by both callers.
    if (doPedido && doPedido->Count() > 0) PEscreveReceitas(p, *doPedido);
    I(separador, 0, true);
    // The closing summary repeats the key data from the values already read, so it agrees with the
    // heading of the same order.
    I("N.Venda: ", 0, false);
    I(codPedido, 14, false);
    I("Data Entrega: ", 40, false);
    I(dataEntrega, 50, true);
    I("Cliente: ", 0, false);
    I(C("CODCLIENTE") + " - " + C("NOMECLIENTE"), 14, true);
    I("Filial: ", 0, false);
    I(plat::Copy(codEmpresa, 1, 30) + " - " + nomeFilial, 14, false);
    I("Vendedor: ", 40, false);
    I(plat::Copy(C("CODVENDEDOR"), 1, 30) + " - " + C("NOMEVENDEDOR"), 50, true);
    I("Total Pedido: ", 0, false);
    I(plat::FormatFloat(kMascaraValor, total), 14, false);
    I("Valor Pago: ", 40, false);
    I(plat::FormatFloat(kMascaraValor, pago), 14, true);
    I("", 0, true);
    I("Filial: ", 0, false);
    I(codEmpresa + " - " + nomeFilial, 14, true);
    I("Endereco: ", 0, false);
    I(codEmpresa + " - " + C("ENDERECOFILIAL"), 14, true);
    I("Fone: ", 0, false);
    I(C("TELEFONEFILIAL"), 14, true);
    // A line of '=' ends the order, which sets it apart from the '-' lines inside it when several
    // orders follow one another.
    I(p.ReplicaCaractere('=', p.PageWidth), 0, true);
}

// ---------------------------------------------------------------- graphic reports

namespace {

using namespace plat::report;

// The base of every text on the graphic pages: Campo and Variavel start from it, so a change of
// font size or height here alters all of them and the row spacing that counts on a height of 4.
ReportObject Texto(double x, double y, double w, const std::string& texto, bool negrito = false) {
    ReportObject o;
    o.x = x;
    o.y = y;
    o.w = w;
    o.h = 4;
    o.text = texto;
    o.font.size = 8;
    o.font.bold = negrito;
    return o;
}

// Prints a field of the report's data set with `prefixo` before it. The field must exist in the
// set assigned to the report's `data`. An empty mask, the default, is used for the text fields.
ReportObject Campo(double x, double y, double w, const std::string& campo, const std::string& prefixo = {},
                   const std::string& mascara = {}) {
    ReportObject o = Texto(x, y, w, prefixo);
    o.source = Source::Field;
    o.field = campo;
    o.mask = mascara;
    o.name = campo;
    return o;
}

// Like Campo, but the value comes from the report's variables, so `nome` has to match a key set
// there or a name the report engine supplies.
ReportObject Variavel(double x, double y, double w, const std::string& nome, const std::string& prefixo) {
    ReportObject o = Texto(x, y, w, prefixo);
    o.source = Source::Variable;
    o.field = nome;
    o.name = nome;
    return o;
}

// The prescription block of the graphic reports: header fields, then the optical table of the slots.
void BlocoReceita(Band& b) {
    // The fields named here are those of KbmReceitas, so the report's data must point at it. Each
    // row of the heading fills the width of 190, as with 60 + 60 + 70 here.
    b.objects.push_back(Campo(0, 0, 60, "NUMRECEITA", "N. Receita: "));
    b.objects.push_back(Campo(60, 0, 60, "DATARECEITA", "Data Receita: ", "dd/mm/yyyy"));
    b.objects.push_back(Campo(120, 0, 70, "STATUSRECEITA", "Status: "));
    b.objects.push_back(Campo(0, 5, 100, "NOMECLIENTEPACIENTE", "Paciente: "));
    b.objects.push_back(Campo(100, 5, 90, "NOMEMEDICO", "Médico: "));
    b.objects.push_back(Campo(0, 10, 60, "DataProgramadaLab", "Data Programada: ", "dd/mm/yyyy"));
    b.objects.push_back(Campo(60, 10, 60, "RECEITACANC", "Cancelada: "));
    b.objects.push_back(Campo(120, 10, 70, "BIFOCAL_MULTIFOCAL", "Bifocal/Multifocal: "));
    // Nine headings for nine positions: the first is blank, above the slot labels, and the rest
    // stand 20 apart. The last starts at 165 and ends at 185, within the 190 of the page.
    const char* titulos[] = {"", "Esf.", "Cil.", "Eixo", "DP", "AP", "Prisma", "Ad", "Equil."};
    const double xs[] = {0, 25, 45, 65, 85, 105, 125, 145, 165};
    for (int i = 0; i < 9; ++i) b.objects.push_back(Texto(xs[i], 16, 20, titulos[i], true));
    static const char* const rotulos[4] = {"Longe OD", "Longe OE", "Perto OD", "Perto OE"};
    for (int i = 0; i < 4; ++i) {
        const std::string p = TItensReceita::kPrefixos[i];
        // Each slot takes 9 units, the product at y and the values 4 lower. The slots start at 21,
        // 30, 39 and 48; the last one's values end at 56, just above the treatment line at 58.
        const double y = 21 + i * 9;
        b.objects.push_back(Campo(0, y, 190, p + "_PRODUTO", "Produto: "));
        b.objects.push_back(Texto(0, y + 4, 25, rotulos[i], true));
        // The six values go to xs[1] to xs[6], past the label column. The axis, at v == 2, has the
        // mask "000", so 5 prints as 005, while the others get two decimals.
        const char* valores[] = {"_ESFERICO", "_CILINDRICO", "_EIXO", "_DP", "_AP", "_PRISMA"};
        for (int v = 0; v < 6; ++v)
            b.objects.push_back(Campo(xs[v + 1], y + 4, 20, p + valores[v], "", v == 2 ? "000" : "##,##0.00"));
        // The test matches the fields defined in the constructor; asking for an addition in the
        // last two slots would name a field that KbmReceitas does not have.
        if (i < 2) b.objects.push_back(Campo(xs[7], y + 4, 20, p + "_ADICAO", "", "##,##0.00"));
        b.objects.push_back(Campo(xs[8], y + 4, 20, p + "_LENTEEQUILIBRIO"));
    }
    b.objects.push_back(Campo(0, 58, 95, "TRATAMENTO", "Tratamento: "));
    b.objects.push_back(Campo(95, 58, 95, "COR", "Cor: "));
    b.objects.push_back(Campo(0, 63, 190, "OBSERVACAO", "Observação: "));
    ReportObject linha;
    linha.kind = ObjectKind::Line;
    linha.y = 69;
    linha.w = 190;
    b.objects.push_back(linha);
    // The closing line is at 69 and the height of 71 leaves a gap of 2 before the next
    // prescription. Both callers add the band with the same 71, so a taller block needs those
    // changed too.
    b.height = 71;
}

} // namespace

// Prints a list of prescriptions with one detail block each. The sale, branch, seller and customer
// in the page header are taken from the first prescription alone, so the list should belong to a
// single sale.
void TdmImprimeReceitas::PImprimeParcialGrafica(plat::db::Connection& con, const TColReceitas& lista) {
    if (lista.Count() == 0) {
        plat::ShowMessage(plat::MsgKind::Warning, "Nenhuma receita para imprimir.");
        return;
    }
    con_ = &con;
    // KbmReceitas is kept between printouts and the loading only appends, so the earlier rows have
    // to go first.
    KbmReceitas.EmptyDataSet();
    PCarregaKbmReceitas(KbmReceitas, lista);
    const TReceita& r = *lista.GetItem(0);
    Report rel;
    rel.title = "Impressão de receitas";
    // The report holds a pointer to the set, which must keep its rows until RenderReport has run.
    rel.data = &KbmReceitas;
    // These keys are what the Variavel calls below look up; a name changed on one side has to
    // change on the other.
    rel.variables["NroVenda"] = plat::Variant(r.CodPedido);
    rel.variables["Filial"] = plat::Variant(r.CodEmpresa + " - " + FNomeFilial(r.CodEmpresa));
    rel.variables["Vendedor"] = plat::Variant(r.CodVendedor + " - " + r.NomeVendedor);
    rel.variables["Lentes"] = plat::Variant(r.Lentes);
    rel.variables["Tratamento"] = plat::Variant(r.Tratamento);
    rel.variables["Cor"] = plat::Variant(r.Cor);
    rel.variables["Observacao"] = plat::Variant(r.Observacao);
    rel.variables["ClientePaciente"] = plat::Variant(r.CodClientePedido + " - " + r.NomeClientePedido);
    rel.variables["Vigilancia"] = plat::Variant(std::string("N"));
    Band& cab = rel.AddBand(BandKind::PageHeader, 22);
    ReportObject titulo = Texto(0, 0, 190, "Receitas");
    titulo.font.size = 12;
    titulo.font.bold = true;
    titulo.align = Align::Center;
    cab.objects.push_back(titulo);
    cab.objects.push_back(Variavel(0, 7, 60, "NroVenda", "N. Venda: "));
    cab.objects.push_back(Variavel(60, 7, 130, "Filial", "Filial: "));
    cab.objects.push_back(Variavel(0, 12, 90, "Vendedor", "Vendedor: "));
    cab.objects.push_back(Variavel(90, 12, 100, "ClientePaciente", "Cliente: "));
    BlocoReceita(rel.AddBand(BandKind::Detail, 71));
    Band& rodape = rel.AddBand(BandKind::PageFooter, 6);
    // No "Page" variable is set here; the number is left to the report engine.
    rodape.objects.push_back(Variavel(150, 1, 40, "Page", "Página "));
    // The pages are rendered in full before they are handed over, so the output function receives
    // finished pages and not the data set.
    SaidaGrafica()(RenderReport(rel), "Impressão de receitas");
}

// Makes one report of the whole sale: a title band with the logo, a summary band that carries
// orders, payments and items as ready-made texts, and a detail band with a block for each
// prescription. Orders are looked up by code, type and company, so the customer argument plays no
// part.
void TdmImprimeReceitas::PImprimeTotalGrafica(plat::db::Connection& con, const std::string& codPedido,
                                              const TColReceitas& lista, const std::string& codCliente,
                                              const std::string& codEmpresa, const std::string& tipoPedido) {
    (void)codCliente;
    con_ = &con;
    // The orders: those of the list's prescriptions, or the caller's sale without any.
    std::set<std::tuple<std::string, std::string, std::string>> vistos;
    std::vector<std::tuple<std::string, std::string, std::string>> pedidos;
    for (int i = 0; i < lista.Count(); ++i) {
        const TReceita& r = *lista.GetItem(i);
        // The set only detects repeats; the vector keeps the order in which the list names the
        // sales, which a sorted set would lose.
        if (vistos.insert({r.CodPedido, r.TipoPedido, r.CodEmpresa}).second)
            pedidos.emplace_back(r.CodPedido, r.TipoPedido, r.CodEmpresa);
    }
    // A list without prescriptions still prints the caller's own sale.
    if (pedidos.empty()) pedidos.emplace_back(codPedido, tipoPedido, codEmpresa);
    Report rel;
    rel.title = "Impressão de receitas";
    Band& cab = rel.AddBand(BandKind::Title, 8);
    ReportObject titulo = Texto(0, 0, 190, "Venda");
    titulo.font.size = 12;
    titulo.font.bold = true;
    cab.objects.push_back(titulo);
    // The logo of the point-of-sale parameters ("logo"), when the first row has one.
    std::string arquivoLogo;
    {
        plat::db::Query q(*con_);
        q.SetSQL("select parapdv.logomarca from parapdv");
        q.Open();
        // Read as bytes because it is image data. No row or an empty column gives an empty string,
        // and the title then stays without an image.
        const std::string logo = q.Eof() ? std::string() : q.Fields(0).AsBytes();
        if (!logo.empty()) {
            // The image object takes a file name and not bytes, so the logo is written to a
            // temporary file. The file must exist while the report is rendered and is deleted
            // right after.
            arquivoLogo = plat::UniqueTempFile("logo", "");
            plat::WriteFileBytes(arquivoLogo, logo);
            ReportObject imagem;
            imagem.kind = ObjectKind::Image;
            imagem.name = "logo";
            imagem.imageFile = arquivoLogo;
            imagem.x = 150;
            imagem.w = 40;
            imagem.h = 20;
            cab.objects.push_back(imagem);
            // The image is 20 high, so the title band grows from 8 to 22 to hold it.
            cab.height = 22;
        }
    }
    // `y` is the next free position in the summary band. linha() draws at it without moving it,
    // which lets several texts share a row; the code after each row has to add the height itself.
    double y = 0;
    Band& corpo = rel.AddBand(BandKind::Summary, 10);
    auto linha = [&](const std::string& texto, double x = 0, bool negrito = false) {
        corpo.objects.push_back(Texto(x, y, 190 - x, texto, negrito));
    };
    // Collects the orders that the database returned, which later decides which prescriptions are
    // printed.
    std::set<std::tuple<std::string, std::string, std::string>> achados;
    for (const auto& [pedido, tipo, empresa] : pedidos) {
        // The empty customer adds no condition, and the call replaces the orders of the previous
        // turn.
        PAbrePedidos(pedido, tipo, "", empresa);
        if (sdsPedidoC.RecordCount() > 0) achados.insert({pedido, tipo, empresa});
        for (sdsPedidoC.First(); !sdsPedidoC.Eof(); sdsPedidoC.Next()) {
            auto C = [this](const char* c) { return sdsPedidoC.FieldByName(c).AsString(); };
            linha("Nro.Venda: " + C("CODPEDIDO"), 0, true);
            linha("Filial: " + C("CODEMPRESA") + " - " + C("NOMEEMPRESA"), 95);
            y += 5;
            linha("Cliente: " + C("CODCLIENTE") + " - " + C("NOMECLIENTE"));
            linha("Vendedor: " + C("CODVENDEDOR") + " - " + C("NOMEVENDEDOR"), 95);
            y += 5;
            linha("Total Pedido: " + plat::FormatFloat(kMascaraValor, sdsPedidoC.FieldByName("TOTALPEDIDO").AsFloat()));
            linha("Valor Pago: " + plat::FormatFloat(kMascaraValor, sdsPedidoC.FieldByName("VALORPAGO").AsFloat()), 95);
            y += 7;
            // Refills kbmParcelas for this order; the rows below are copied into texts at once, so
            // the next order can reuse the set.
            PCarregaParcelas(C("CODPEDIDO"), C("TIPOPEDIDO"), C("CODEMPRESA"));
            linha("Forma de Pagamento", 0, true);
            linha("N. Parcela", 70, true);
            linha("Valor", 100, true);
            linha("Vencimento", 130, true);
            y += 5;
            for (kbmParcelas.First(); !kbmParcelas.Eof(); kbmParcelas.Next()) {
                linha(kbmParcelas.FieldByName("FormaPagamento").AsString());
                linha(plat::IntToStr(kbmParcelas.FieldByName("NumeroParcela").AsInteger()), 70);
                linha(plat::FormatFloat(kMascaraValor, kbmParcelas.FieldByName("ValorParcela").AsFloat()), 100);
                linha(Data(kbmParcelas.FieldByName("Vencimento").AsDateTime()), 130);
                y += 5;
            }
            y += 3;
            // The graphic report lists every item, cancelled ones too.
            plat::db::Query q(*con_);
            q.SetSQL(std::string(kItens) + " Where PedidoI.CodPedido = :PCODPEDIDO And PedidoI.TipoPedido = :PTIPOPEDIDO "
                                           "And PedidoI.CodEmpresa = :PCODEMPRESA");
            // The keys come from the order row just read, so the items belong to the order whose
            // heading was drawn above.
            q.ParamByName("PCODPEDIDO").AsString(C("CODPEDIDO"));
            q.ParamByName("PTIPOPEDIDO").AsString(C("TIPOPEDIDO"));
            q.ParamByName("PCODEMPRESA").AsString(C("CODEMPRESA"));
            linha("Qtd.", 0, true);
            linha("Família", 20, true);
            linha("Produto", 100, true);
            linha("Preço Vendido", 140, true);
            y += 5;
            for (q.Open(); !q.Eof(); q.Next()) {
                linha(plat::FormatFloat("##,##0.00", q.FieldByName("QUANTIDADE").AsFloat()));
                linha(q.FieldByName("CODFAMILIA").AsString() + " - " + q.FieldByName("DESCRFAMILIA").AsString(), 20);
                linha(q.FieldByName("CODPROD").AsString(), 100);
                linha(plat::FormatFloat(kMascaraValor, q.FieldByName("PRECOUNIT").AsFloat()), 140);
                y += 5;
            }
            y += 5;
        }
    }
    // Known only once every row is placed. One order with 2 installments and 3 items moves y by 17
    // for its heading, 5 + 10 + 3 for the payments and 5 + 15 + 5 for the items: 60 in all, so the
    // band is 62 high.
    corpo.height = y + 2;
    // The prescriptions follow, one block each: those of the orders found (a prescription whose order
    // is missing or cancelled is left out, as the report's joined statement leaves it out).
    TColReceitas comPedido;
    for (int i = 0; i < lista.Count(); ++i) {
        const TReceita& r = *lista.GetItem(i);
        // Keeps the list's order and compares the same three keys that were stored in `achados`.
        if (achados.count({r.CodPedido, r.TipoPedido, r.CodEmpresa})) comPedido.Add(lista.Item(i));
    }
    KbmReceitas.EmptyDataSet();
    PCarregaKbmReceitas(KbmReceitas, comPedido);
    // Only the detail band reads this set; the orders above are already fixed texts, so they do
    // not depend on its rows.
    rel.data = &KbmReceitas;
    BlocoReceita(rel.AddBand(BandKind::Detail, 71));
    // Rendered before the logo file is deleted on the next line, because the image object knows it
    // only by its path.
    const plat::report::DisplayList lista2 = RenderReport(rel);
    if (!arquivoLogo.empty()) plat::DeleteFile(arquivoLogo);
    SaidaGrafica()(lista2, "Impressão de receitas");
}
