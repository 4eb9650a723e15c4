/*
 * Loads prescriptions with their order, patient, doctor and optical line, and hands out new
 * prescription numbers. Both public loaders build a filter and pass it to one routine, which runs
 * it against three statements (headers, order products, optical lines) and joins the results in
 * memory by header code and branch. The lists hold shared records, so a filtered list and its
 * source can refer to the same prescription. Grade texts come from lookups that depend on the
 * product's kind of grade. Numbering uses one database generator per branch, created the first
 * time it is needed.
 */
#include "backoffice/prescriptions/receita.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace {

// The header statement of every loader. A cancelled order (FATURADO "X") counts as no order.
const char* const kCabecalho =
    "select Cab_ReceitaOftalmologica.*, PedidoC.CodVendedor, PedidoC.DataPrevistaEntrega, PedidoC.DataPedido, "
    "PedidoC.CodCliente as CodClientePedido, PedidoC.DataPrevistaEntrega, Cliente.Nome as NomeClientePedido, "
    "Cli.Nome as NomeClientePaciente, Vendend.Nome as NomeVendedor, Medico.Nome as NomeMedico, Medico.CRM, "
    "StatusReceita.Descricao as StatusReceita, Filiais.NomeEmpresa From Cab_ReceitaOftalmologica "
    "left join PedidoC on PedidoC.CodPedido = Cab_ReceitaOftalmologica.CodPedido and PedidoC.CodEmpresa = "
    "Cab_ReceitaOftalmologica.CodEmpresa and PedidoC.TipoPedido = Cab_ReceitaOftalmologica.TipoPedido and "
    "Coalesce(PedidoC.Faturado,\"N\") <> \"X\" left join Vendend on Vendend.CodVendedor = PedidoC.CodVendedor "
    "left join Cliente on Cliente.CodCliente = PedidoC.CodCliente inner join Cliente Cli on Cli.CodCliente = "
    "Cab_ReceitaOftalmologica.CodCliente left join Medico on Medico.Codigo = Cab_ReceitaOftalmologica.CodMedico "
    "inner join StatusReceita on StatusReceita.Codigo = Cab_ReceitaOftalmologica.CodStatusReceita left join "
    "Filiais on Filiais.CodEmpresa = Cab_ReceitaOftalmologica.CodEmpresa";

// The joins that decide which headers load (patient and status are inner joins): the batched
// reads of order items and lines go through them too, so they see exactly the loaded headers.
const char* const kJuncoesCabecalho =
    " inner join Cliente Cli on Cli.CodCliente = Cab_ReceitaOftalmologica.CodCliente"
    " inner join StatusReceita on StatusReceita.Codigo = Cab_ReceitaOftalmologica.CodStatusReceita";

// The conditions of one load, with their bound values.
struct Filtro {
    // Appended as it stands to three different statements, so it starts with " Where" and may only
    // name columns of Cab_ReceitaOftalmologica, the table they all have under that name. Each
    // entry in valores needs its parameter in this text.
    std::string where;
    struct Valor {
        std::string nome, texto;
        bool data = false;
    };
    std::vector<Valor> valores;
    void Aplica(plat::db::Query& q) const {
        for (const Valor& v : valores) {
            if (v.data) q.ParamByName(v.nome).AsDate(plat::StrToDate(v.texto));
            else q.ParamByName(v.nome).AsString(v.texto);
        }
    }
};

// The separator keeps different pairs apart: without it ("1", "23") and ("12", "3") would both
// become "123".
std::string Chave(const std::string& a, const std::string& b) { return a + '\x1f' + b; }

// descProd runs parallel to Posicao: index 0 is LOD, 1 LOE, 2 POD and 3 POE. The descriptions are
// kept raw here and become display text only when the line is attached to its header.
struct Linha {
    TItensReceita itens;
    std::string descProd[4];
};

// Column names are built from the position's prefix, so position 2 reads POD_CODPROD, POD_ESFERICO
// and so on. The values are written through the pointers that Posicao returns, straight into
// l.itens.
void LeLinha(plat::db::Query& q, Linha& l) {
    TItensReceita& it = l.itens;
    it.Codigo = q.FieldByName("CODIGO").AsString();
    it.CodCabReceitaOft = q.FieldByName("CODCABRECEITAOFT").AsString();
    it.Bifocal_Multifocal = q.FieldByName("BIFOCAL_MULTIFOCAL").AsString();
    for (int i = 0; i < 4; ++i) {
        TPosicaoReceita p = it.Posicao(i);
        const std::string pre = p.prefixo;
        *p.CodProd = q.FieldByName(pre + "_CODPROD").AsString();
        *p.CodGrade = q.FieldByName(pre + "_CODGRADE").AsString();
        *p.LenteEquilibrio = q.FieldByName(pre + "_LENTEEQUILIBRIO").AsInteger();
        *p.Esferico = q.FieldByName(pre + "_ESFERICO").AsFloat();
        *p.Cilindrico = q.FieldByName(pre + "_CILINDRICO").AsFloat();
        *p.Eixo = q.FieldByName(pre + "_EIXO").AsFloat();
        *p.Dp = q.FieldByName(pre + "_DP").AsFloat();
        *p.Ap = q.FieldByName(pre + "_AP").AsFloat();
        *p.Prisma = q.FieldByName(pre + "_PRISMA").AsFloat();
        *p.BasePrisma = q.FieldByName(pre + "_BASEPRISMA").AsFloat();
        // Only LOD and LOE have an addition; for POD and POE the pointer is null and no such
        // column is read.
        if (p.Adicao) *p.Adicao = q.FieldByName(pre + "_ADICAO").AsFloat();
        l.descProd[i] = q.FieldByName(pre + "_DESCPROD").AsString();
    }
}

// Builds the records of the headers the filter selects and appends them to the list. The order items
// and the lines of the whole load are read in one statement each (the same headers through the same
// joins), and grade descriptions once per product and grade: the records are those a statement per
// header would give.
void CarregaReceitas(plat::db::Connection& con, const Filtro& filtro, TColReceitas& lista) {
    // The header query stays open while the two batched reads run, and is walked only in the last
    // loop. When it finds nothing the list is left as it came in.
    plat::db::Query cab(con);
    cab.SetSQL(std::string(kCabecalho) + filtro.where +
               " order by Cab_ReceitaOftalmologica.CodEmpresa, Cab_ReceitaOftalmologica.CodPedido ");
    filtro.Aplica(cab);
    cab.Open();
    if (cab.Eof()) return;

    // Products of the sale orders of the load: a line is read only when one of its products is there.
    std::set<std::string> produtos;
    {
        // Unlike the header statement, this join does not test FATURADO, so the items of a
        // cancelled order still count here even though its headers show no order data.
        plat::db::Query q(con);
        q.SetSQL(std::string("select distinct PedidoI.CodProd from Cab_ReceitaOftalmologica") + kJuncoesCabecalho +
                 " inner join PedidoC on PEDIDOC.CODPEDIDO = Cab_ReceitaOftalmologica.CodPedido and "
                 "PEDIDOC.CODEMPRESA = Cab_ReceitaOftalmologica.CodEmpresa and PEDIDOC.TIPOPEDIDO = "
                 "Cab_ReceitaOftalmologica.TipoPedido inner join PedidoI on PEDIDOC.CODPEDIDO = PEDIDOI.CODPEDIDO AND "
                 "PEDIDOC.CODEMPRESA = PEDIDOI.CODEMPRESA AND PEDIDOC.TIPOPEDIDO = PEDIDOI.TIPOPEDIDO" +
                 filtro.where);
        filtro.Aplica(q);
        for (q.Open(); !q.Eof(); q.Next()) produtos.insert(q.Fields(0).AsString());
    }

    std::map<std::string, Linha> linhas;
    // Without any order product no line could pass the test below, so the read is skipped. The
    // headers still load, each with an empty optical line.
    if (!produtos.empty()) {
        plat::db::Query q(con);
        q.SetSQL(std::string("select receitaoftalmologica.*, LOD_PROD.Descricao as LOD_DESCPROD, LOE_PROD.Descricao as "
                             "LOE_DESCPROD, POE_PROD.Descricao as POE_DESCPROD, POD_PROD.Descricao as POD_DESCPROD "
                             "from receitaoftalmologica inner join cab_receitaoftalmologica on "
                             "cab_receitaoftalmologica.codigo = receitaoftalmologica.codCabReceitaoft and "
                             "cab_receitaoftalmologica.codempresa = receitaoftalmologica.codempresa") +
                 kJuncoesCabecalho +
                 " left join Produto LOD_PROD on LOD_PROD.CodProd = ReceitaOftalmologica.LOD_CODPROD"
                 " left join Produto LOE_PROD on LOE_PROD.CodProd = receitaOftalmologica.LOE_CODPROD"
                 " left join Produto POE_PROD on POE_PROD.CodProd = ReceitaOftalmologica.POE_CODPROD"
                 " left join Produto POD_PROD on POD_PROD.CodProd = ReceitaOftalmologica.POD_CODPROD" +
                 filtro.where);
        filtro.Aplica(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            // The key takes CODEMPRESA untrimmed. The lookup in the header loop does the same;
            // using the trimmed r->CodEmpresa there would miss every branch code stored with
            // padding.
            const std::string chave =
                Chave(q.FieldByName("CODCABRECEITAOFT").AsString(), q.FieldByName("CODEMPRESA").AsString());
            // The first qualifying line of a header wins. A line rejected below leaves no entry,
            // because linhas[chave] is created only once the product test has passed, so a later
            // line of the same header can still be taken.
            if (linhas.count(chave)) continue;
            bool temProduto = false;
            // One match among the four positions is enough to keep the whole line, including
            // positions whose product is not in any order.
            for (const char* campo : {"LOD_CODPROD", "LOE_CODPROD", "POE_CODPROD", "POD_CODPROD"})
                if (!q.FieldByName(campo).IsNull() && produtos.count(q.FieldByName(campo).AsString())) temProduto = true;
            if (!temProduto) continue;
            LeLinha(q, linhas[chave]);
        }
    }

    std::map<std::string, std::string> grades;
    // Caches by product and grade, empty results included: ten prescriptions with the same lens
    // and grade cost one call to descricaoGrade. Returning a reference is sound because std::map
    // does not move its elements when it grows.
    auto descricao = [&](const std::string& prod, const std::string& grade) -> const std::string& {
        const std::string chave = Chave(prod, grade);
        auto it = grades.find(chave);
        if (it == grades.end()) it = grades.emplace(chave, TReceita::descricaoGrade(con, prod, grade)).first;
        return it->second;
    };

    for (; !cab.Eof(); cab.Next()) {
        auto r = std::make_shared<TReceita>();
        auto S = [&cab](const char* c) { return cab.FieldByName(c).AsString(); };
        auto D = [&cab](const char* c) { return cab.FieldByName(c).AsDateTime(); };
        r->SetCodigo(S("CODIGO"));
        r->NumReceita = cab.FieldByName("NUMRECEITA").AsInteger();
        // Branch and order type are stored trimmed, and the searches further down compare them
        // exactly, so callers must pass them without padding.
        r->CodEmpresa = plat::Trim(S("CODEMPRESA"));
        r->TipoPedido = plat::Trim(S("TIPOPEDIDO"));
        r->CodPedido = S("CODPEDIDO");
        r->DataPedido = D("DATAPEDIDO");
        r->DataReceita = D("DATARECEITA");
        r->DataProgLaboratorio = D("DATAPROGLABORATORIO");
        r->DataSaidaLaboratorio = D("DATASAIDALABORATORIO");
        r->DataEntregaReceita = D("DATAENTREGARECEITA");
        r->DataPrevistaEntrega = D("DATAPREVISTAENTREGA");
        r->SetCodStatusReceita(S("CODSTATUSRECEITA"));
        // The joined table's description replaces the fixed text that SetCodStatusReceita has just
        // written, so this line must stay after that call.
        r->StatusReceita = S("STATUSRECEITA");
        r->Cancelada = cab.FieldByName("CANCELADA").AsInteger() == 1;
        r->AguardandoReceita = cab.FieldByName("AGUARDANDORECEITA").AsInteger();
        r->CodCliente = S("CODCLIENTE");
        r->NomeClientePaciente = S("NOMECLIENTEPACIENTE");
        r->CodClientePedido = S("CODCLIENTEPEDIDO");
        r->NomeClientePedido = S("NOMECLIENTEPEDIDO");
        r->CodMedico = S("CODMEDICO");
        r->NomeMedico = S("NOMEMEDICO");
        r->CRM = S("CRM");
        r->CodVendedor = S("CODVENDEDOR");
        r->NomeVendedor = S("NOMEVENDEDOR");
        // The printouts show the patient beside the order's customer name.
        r->CodClientePedido = S("CODCLIENTE");
        r->NomeClientePedido = S("NOMECLIENTEPEDIDO");
        r->NomeEmpresa = S("NOMEEMPRESA");
        r->Tratamento = S("TRATAMENTO");
        r->Cor = S("COR");
        r->Observacao = S("OBSERVACAO");
        r->Lentes.clear();

        // A header without a qualifying line keeps the empty TItensReceita made by its
        // constructor, so Itens is set in either case.
        auto it = linhas.find(Chave(r->Codigo, cab.FieldByName("CODEMPRESA").AsString()));
        if (it != linhas.end()) {
            *r->Itens = it->second.itens;
            r->Itens->CodEmpresa.clear();
            for (int i = 0; i < 4; ++i) {
                TPosicaoReceita p = r->Itens->Posicao(i);
                // An unused position keeps an empty Produto text rather than a lone " - ".
                if (p.CodProd->empty()) continue;
                // Product "123" described as "LENTE" with grade "0000" becomes "123 - LENTE --
                // 0000 | GRADE PADRÃO". With grade "0102" the end is " -- 0102 | " and the
                // looked-up description. Testing "0000" first spares the grade queries for
                // standard products.
                std::string texto = *p.CodProd + " - " + plat::Trim(it->second.descProd[i]);
                if (*p.CodGrade != "0000")
                    texto += " -- " + *p.CodGrade + " | " + descricao(*p.CodProd, *p.CodGrade);
                else
                    texto += " -- 0000 | GRADE PADRÃO";
                *p.Produto = texto;
            }
        }
        lista.Add(std::move(r));
    }
}

} // namespace

// The order must match the cases in Posicao, since both are addressed by the same index.
const char* const TItensReceita::kPrefixos[4] = {"LOD", "LOE", "POD", "POE"};

// Returns pointers into this object, so one loop can read or write all four positions. They are
// valid only while the object lives, and a copy of the object needs its own call. Any index other
// than 0, 1 or 2 gives POE.
TPosicaoReceita TItensReceita::Posicao(int i) {
// The argument serves both as text and as member prefix: MV_POS(LOD, ...) yields "LOD" and
// &LOD_CodProd, so the members must keep the exact prefix_name pattern.
#define MV_POS(P, AD)                                                                                     \
    TPosicaoReceita{#P, &P##_CodProd, &P##_CodGrade, &P##_Produto, &P##_LenteEquilibrio, &P##_Esferico, \
                    &P##_Cilindrico, &P##_Eixo, &P##_Dp, &P##_Ap, &P##_Prisma, &P##_BasePrisma, AD}
    switch (i) {
    case 0: return MV_POS(LOD, &LOD_Adicao);
    case 1: return MV_POS(LOE, &LOE_Adicao);
    // POD and POE have no addition member; code that goes through the positions must test Adicao
    // before using it.
    case 2: return MV_POS(POD, nullptr);
    default: return MV_POS(POE, nullptr);
    }
#undef MV_POS
}

// The inner join means that an unknown product, or one whose family is not registered, returns no
// row and counts as not requiring a prescription.
bool TItensReceita::receitaObrigatoria(plat::db::Connection& con, const std::string& codProd) {
    plat::db::Query q(con);
    q.SetSQL(" select familia.receitasobrigatorias from familia inner join produto on produto.codfamilia = "
             "familia.codigo and produto.codprod = :PCODPROD");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.Open();
    return !q.Eof() && q.Fields(0).AsInteger() == 1;
}

// An unknown code gives an empty string, which SetCodStatusReceita relies on to tell that it has
// no text.
std::string TextoStatusReceita(const std::string& codigo) {
    static const std::map<std::string, std::string> textos = {{"01", "STAND BY"},
                                                              {"02", "NO LABORATORIO"},
                                                              {"03", "SERVICO PRONTO"},
                                                              {"04", "ENTREGUE"},
                                                              {"05", "CANCELADO"}};
    auto it = textos.find(codigo);
    return it == textos.end() ? std::string() : it->second;
}

TReceita::TReceita() : Itens(std::make_unique<TItensReceita>()) {}

// An unknown code changes the code but not the text: after "02" and then "99" the record holds
// "99" with "NO LABORATORIO" until StatusReceita is set separately.
void TReceita::SetCodStatusReceita(const std::string& codigo) {
    CodStatusReceita = codigo;
    const std::string texto = TextoStatusReceita(codigo);
    if (!texto.empty()) StatusReceita = texto;
}

// PRODUTO.GRADE decides where the text comes from: 0 or an unknown product gives the standard
// grade, 1 and 2 read GRADE, 3 joins two SUBGRADE descriptions, and other values give an empty
// string. The same query object serves each step and is closed before its next statement.
std::string TReceita::descricaoGrade(plat::db::Connection& con, const std::string& codProd, const std::string& codGrade) {
    plat::db::Query q(con);
    q.SetSQL("SELECT GRADE FROM PRODUTO  WHERE PRODUTO.CODPROD = :PCODPROD");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.Open();
    const int tipo = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    if (tipo == 0 || codGrade == "0000") return "GRADE PADRÃO";
    q.SetSQL("SELECT CODGRADE FROM PRODGRADE WHERE (CODPROD = :PCODPROD) AND (CODGRADE = :PCODGRADE)");
    q.ParamByName("PCODPROD").AsString(codProd);
    q.ParamByName("PCODGRADE").AsString(codGrade);
    q.Open();
    // The grade must be registered for this very product; one that exists only in GRADE or
    // SUBGRADE gives an empty text.
    if (q.Eof()) return {};
    const std::string grade = q.Fields(0).AsString();
    q.Close();
    if (tipo == 1 || tipo == 2) {
        q.SetSQL("SELECT DESCRICAO FROM GRADE WHERE CODGRADE = :CODGRADE");
        q.ParamByName("CODGRADE").AsString(grade);
        q.Open();
        return q.Eof() ? std::string() : q.Fields(0).AsString();
    }
    if (tipo == 3) {
        q.SetSQL("SELECT TIPODIVISAO, CODSUBGRADE, DESCSUBGRADE DESCRICAO FROM SUBGRADE WHERE (CODSUBGRADE = :SUB1) AND "
                 "(TIPODIVISAO = 1) UNION SELECT TIPODIVISAO, CODSUBGRADE, DESCSUBGRADE DESCRICAO FROM SUBGRADE WHERE "
                 "(CODSUBGRADE = :SUB2) AND (TIPODIVISAO = 2)");
        // The code is cut into two halves: "0512" looks up "05" in division 1 and "12" in division
        // 2.
        q.ParamByName("SUB1").AsString(plat::Copy(grade, 1, 2));
        q.ParamByName("SUB2").AsString(plat::Copy(grade, 3, 2));
        q.Open();
        if (q.Eof()) return {};
        const std::string primeira = q.FieldByName("DESCRICAO").AsString();
        q.Next();
        // When only one row comes back, its description fills both halves, so a single "AZUL"
        // gives "AZUL AZUL".
        return primeira + " " + (q.Eof() ? primeira : q.FieldByName("DESCRICAO").AsString());
    }
    return {};
}

// Matches by address, not by code, so a copy of a record removes nothing. The erase drops the
// list's share of the record; if no one else holds it, the caller's pointer dangles afterwards.
void TColReceitas::Remove(const TReceita* receita) {
    auto it = std::find_if(itens_.begin(), itens_.end(), [receita](const auto& r) { return r.get() == receita; });
    if (it != itens_.end()) itens_.erase(it);
}

// Searches from the end, so when a code and branch appear twice the record added last is returned.
std::shared_ptr<TReceita> TColReceitas::buscarReceitaPtr(const std::string& codigo, const std::string& codEmpresa) const {
    for (auto it = itens_.rbegin(); it != itens_.rend(); ++it)
        if ((*it)->Codigo == codigo && (*it)->CodEmpresa == codEmpresa) return *it;
    return nullptr;
}

// The pointer does not own the record: it holds only while this list or another holder keeps it,
// and is null when nothing matches. Use buscarReceitaPtr to keep the record beyond that.
TReceita* TColReceitas::buscarReceita(const std::string& codigo, const std::string& codEmpresa) const {
    return buscarReceitaPtr(codigo, codEmpresa).get();
}

// campos is a list separated by ";" and valores runs parallel to it. "CODCLIENTE;CODPEDIDO" with
// the values "0001" and "" gives a single condition, CODCLIENTE = :PCAMPO0. The records are added
// to whatever the list already holds, whereas the loaders by order clear it first.
void TColReceitas::carregarPorCampos(plat::db::Connection& con, TColReceitas& lista, const std::vector<std::string>& valores,
                                     const std::string& campos) {
    try {
        // The header's own columns: conditions name them qualified (the joined tables share names).
        // Their widths: a longer value can equal no row (bound, it would only be refused as too long).
        std::map<std::string, int> colunas;
        {
            plat::db::Query q(con);
            q.SetSQL("select trim(rf.rdb$field_name), coalesce(f.rdb$character_length, 0) from rdb$relation_fields rf "
                     "inner join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = "
                     "'CAB_RECEITAOFTALMOLOGICA'");
            for (q.Open(); !q.Eof(); q.Next()) colunas[q.Fields(0).AsString()] = q.Fields(1).AsInteger();
        }
        // Returns no rows by design; it is opened only so that its fields can be looked up. The
        // column name written into the SQL is then the one of the field found, not the caller's
        // text.
        plat::db::Query descr(con);
        descr.SetSQL(std::string(kCabecalho) + " Where 1 = 1 and 1 = 2 ");
        descr.Open();
        const std::vector<std::string> nomes = plat::SplitString(campos, ";");
        Filtro filtro;
        // The neutral condition lets each later one start with " And". If every value turns out
        // blank, it stands alone and all headers load.
        filtro.where = " Where 1 = 1";
        for (size_t i = 0; i < nomes.size(); ++i) {
            const plat::db::Field& campo = descr.FieldByName(plat::Trim(nomes[i]));
            const std::string nome = plat::UpperCase(campo.Name());
            // Each field needs a value at its own position, even a blank one. Surplus values are
            // never read.
            if (valores.size() <= i && !(nomes.size() == 1 && valores.size() == 1))
                throw plat::Exception("Valor não informado para o campo " + nome + ".");
            const std::string valor = plat::Trim(valores.size() == 1 && nomes.size() == 1 ? valores[0] : valores[i]);
            // Blank means no condition. An unfilled date mask "  /  /  " trims down to "/  /" and
            // is treated the same way.
            if (valor.empty() || valor == "/  /") continue;
            // The header statement also returns joined columns such as NOMEMEDICO. They pass the
            // lookup above but do not belong to the header table, so filtering by one with a value
            // raises here.
            if (!colunas.count(nome)) throw plat::Exception("Field '" + nome + "' not found");
            // The name alone decides: a column with DATA in its name is bound as a date and skips
            // the width test.
            const bool data = nome.find("DATA") != std::string::npos;
            const int largura = colunas[nome];
            // A width of 0 marks a column without a character length, which has no limit to test.
            // With a width of 6, a value of 7 makes the whole load empty, but the loop goes on so
            // that later fields are still checked.
            if (!data && largura > 0 && static_cast<int>(valor.size()) > largura) {
                filtro.where += " And 1 = 0";
                continue;
            }
            // Numbered by field position, so skipped fields leave gaps (PCAMPO0, PCAMPO2) and a
            // field named twice gets two separate parameters.
            const std::string param = "PCAMPO" + std::to_string(i);
            filtro.where += " And Cab_ReceitaOftalmologica." + nome + " = :" + param;
            filtro.valores.push_back({param, valor, data});
        }
        CarregaReceitas(con, filtro, lista);
    } catch (const std::exception& e) {
        // Keeps the message but not the type: whatever failed inside, callers receive a
        // plat::Exception.
        throw plat::Exception(e.what());
    }
}

// The list is cleared before the query runs, so a failed load leaves it without its former
// records. An empty codCliente drops the patient condition and loads every prescription of the
// order, which is how carregarPorPedido uses it. Errors are passed on unwrapped.
void TColReceitas::carregarPorPedidoCliente(plat::db::Connection& con, TColReceitas& lista, const std::string& codCliente,
                                            const std::string& codEmpresa, const std::string& tipoPedido,
                                            const std::string& codPedido) {
    lista.limpar();
    Filtro filtro;
    filtro.where = " Where cab_receitaoftalmologica.codpedido = :PCODPEDIDO And cab_receitaoftalmologica.tipopedido = "
                   ":PTIPOPEDIDO And cab_receitaoftalmologica.codempresa = :PCODEMPRESA";
    filtro.valores = {{"PCODPEDIDO", codPedido}, {"PTIPOPEDIDO", tipoPedido}, {"PCODEMPRESA", codEmpresa}};
    if (!codCliente.empty()) {
        filtro.where += " And cab_receitaoftalmologica.codcliente = :PCODCLIENTE";
        filtro.valores.push_back({"PCODCLIENTE", codCliente});
    }
    CarregaReceitas(con, filtro, lista);
}

void TColReceitas::carregarPorPedido(plat::db::Connection& con, TColReceitas& lista, const std::string& codEmpresa,
                                     const std::string& tipoPedido, const std::string& codPedido) {
    carregarPorPedidoCliente(con, lista, "", codEmpresa, tipoPedido, codPedido);
}

// Walks backwards, so the result is in reverse order: matches A, B, C come out as C, B, A. The
// records are shared with the source, so a change made through one list shows in the other.
// Without a match the result is an empty list, never nullptr.
std::unique_ptr<TColReceitas> TColReceitas::filtrarPorPedido(const TColReceitas& lista, const std::string& codPedido,
                                                             const std::string& tipoPedido, const std::string& codEmpresa) {
    auto r = std::make_unique<TColReceitas>();
    for (int i = lista.Count() - 1; i >= 0; --i) {
        const TReceita* x = lista.GetItem(i);
        if (x->CodPedido == codPedido && x->TipoPedido == tipoPedido && x->CodEmpresa == codEmpresa) r->Add(lista.Item(i));
    }
    return r;
}

// The name goes into the SQL as text, because an identifier cannot be a bound parameter; that is
// why only one to three digits or capital letters are accepted. "01" gives GEN_RECEITA01, while "1
// " or "a1" raises.
std::string TColReceitas::NomeGerador(const std::string& codEmpresa) {
    const bool valido = !codEmpresa.empty() && codEmpresa.size() <= 3 &&
                        std::all_of(codEmpresa.begin(), codEmpresa.end(),
                                    [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
    if (!valido) throw plat::Exception("Código de filial inválido para a numeração de receitas: " + codEmpresa);
    return "GEN_RECEITA" + codEmpresa;
}

// Each call uses up a number. Generators work outside transactions, so a number taken for a
// prescription that is later rolled back does not return and leaves a gap.
int TColReceitas::proximoNumeroReceita(plat::db::Connection& con) {
    const std::string gerador = NomeGerador(CodEmpresaLogada);
    auto le = [&]() {
        plat::db::Query q(con);
        q.SetSQL("Select Gen_ID(" + gerador + ",1) as CodReceita from RDB$DATABASE");
        q.Open();
        return q.FieldByName("CODRECEITA").AsInteger();
    };
    // Any database error here is taken to mean a missing generator. If the cause was something
    // else and the creation fails too, the last call to le() lets its error reach the caller.
    try {
        return le();
    } catch (const plat::db::DbError&) {
    }
    // The generator does not exist: made and set in a transaction of its own, committed at once, so
    // the caller's transaction neither carries nor loses it.
    constexpr int kTransacaoGerador = 83;
    try {
        con.StartTransaction(kTransacaoGerador);
        con.ExecuteDirect("CREATE GENERATOR " + gerador);
        // Setting it to 1 matches the number returned below, so the next Gen_ID gives 2. Leaving
        // the generator at its initial 0 would hand out 1 twice.
        con.ExecuteDirect("SET GENERATOR " + gerador + " TO 1");
        con.Commit(kTransacaoGerador);
        return 1;
    } catch (const plat::db::DbError&) {
        // The failed transaction must be closed before the number is read again. If the other
        // station has just set the generator to 1, this read gives 2.
        con.Rollback(kTransacaoGerador);
        // Another station made it meanwhile.
        return le();
    }
}
