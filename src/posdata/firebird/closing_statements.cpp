// Statements and small routines the coupon closing shares: the billing header ENCEFAT in its two
// forms, the order PEDIDOC of the sale, the removal of the coupon's convention rows, payment
// terms without instalments, the slash join of document numbers, the sale product of an operator
// service and the description of a product's grade.
#include <memory>
#include <sstream>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// Builds an INSERT whose parameters are the column names with a P in front, in the same order:
// {"TURNO", "CONTROLE"} gives "(TURNO, CONTROLE) VALUES (:PTURNO, :PCONTROLE)". Whoever binds the
// statement has to use those names.
std::string Insercao(const std::string& tabela, const std::vector<std::string>& colunas) {
    std::string c, p;
    for (const auto& coluna : colunas) {
        c += (c.empty() ? "" : ", ") + coluna;
        p += (p.empty() ? ":P" : ", :P") + coluna;
    }
    return "INSERT INTO " + tabela + " (" + c + ") VALUES (" + p + ")";
}

// A missing closing, a missing list and an empty list give the same answer, so callers need no
// null checks of their own.
bool TemConvenios(const TEncerramento* e) { return e && e->Convenios && e->Convenios->Count() > 0; }
bool TemCartoes(const TEncerramento* e) { return e && e->Cartoes && e->Cartoes->Count() > 0; }

} // namespace

// The form for a sale closed without agreements or cards. The optional columns depend on the
// settings, so the code that binds the statement must test the same settings, or it will look for
// parameters that are not there.
std::string TDmFireBird::SqlGravaEncefatSimples() {
    std::vector<std::string> c = {"CODEMPRESA", "TIPOPEDIDO", "CODPEDIDO", "DT_MOVIMENTO", "CODVENDEDOR",
                                  "VLRDESCONTO", "VLRACRESCIMO", "VLRCHEQUE", "VLRCHPREDATADO", "VLRCONVENIO",
                                  "VLRDINHEIRO", "VLRTROCO", "VLRRECEBER", "VLRCARTAO", "OBSERVACAO", "CODCLIENTE",
                                  "CODPRAZO", "VLRFINANC", "VLRFINLIQ", "VLRTICKET", "VLRCARTAFRETE", "TROCA"};
    if (params_.UsaFechamentoCaixaporEcf == 1) c.push_back("TURNO");
    if (params_.UsaPosto == "S" || params_.ControlarTurno) c.push_back("CONTROLE");
    c.push_back("CODIGOOPERADOR");
    return Insercao("ENCEFAT", c);
}

// Picks the form from the closing in progress. With neither agreements nor cards it hands over to
// the simple form; otherwise it adds CONVENIO, and the operator column comes earlier in the list.
std::string TDmFireBird::SqlGravaEncefat() {
    TEncerramento* enc = vendas::Encerramento();
    if (!TemConvenios(enc) && !TemCartoes(enc)) return SqlGravaEncefatSimples();
    std::vector<std::string> c = {"CODEMPRESA", "TIPOPEDIDO", "CODPEDIDO", "DT_MOVIMENTO", "CODVENDEDOR",
                                  "VLRDESCONTO", "VLRACRESCIMO", "VLRCHEQUE", "VLRCHPREDATADO", "VLRCONVENIO",
                                  "VLRDINHEIRO", "VLRTROCO", "VLRRECEBER", "VLRCARTAO", "OBSERVACAO", "CODCLIENTE",
                                  "CODPRAZO", "CONVENIO", "VLRFINANC", "CODIGOOPERADOR"};
    if (params_.UsaFechamentoCaixaporEcf == 1) c.push_back("TURNO");
    if (params_.UsaPosto == "S" || params_.ControlarTurno) c.push_back("CONTROLE");
    // These two columns exist only when the sale has agreements. A sale with cards alone gets
    // CONVENIO but neither MATRICULA nor CONVENIADO.
    if (TemConvenios(enc)) {
        c.push_back("MATRICULA");
        c.push_back("CONVENIADO");
    }
    for (const char* x : {"VLRFINLIQ", "VLRTICKET", "VLRCARTAFRETE", "TROCA"}) c.push_back(x);
    return Insercao("ENCEFAT", c);
}

// Leaves the statement in the member SqlPedidoC instead of returning it, replacing the earlier
// text, so it has to run again after a setting used here changes.
void TDmFireBird::SqlGravaPedidoC() {
    std::vector<std::string> c = {"DATAENTREGA", "HORAENTREGA", "CODEMPRESA", "TIPOPEDIDO", "CODPEDIDO",
                                  "CODCLIENTE", "DATAPEDIDO", "DATAFATURA", "CODTVENDA", "CODPRAZO", "FATURADO",
                                  "TIPODOCTO", "CODVENDEDOR", "CODOPER", "DESCONTOPERC", "DESCONTOVLR",
                                  "DESCCREDITO", "OBSERVACAO1", "OBSERVACAO2", "OBSERVACAO3"};
    // The two budget columns are left out, together with their parameters, when ImpOrcFechado is
    // "S".
    if (params_.ImpOrcFechado != "S") {
        c.push_back("CODORC");
        c.push_back("CODEMPRESAORC");
    }
    for (const char* x : {"CODPEDIDOIMPORTADO", "TIPOPEDIDOIMPORTADO", "VLRACRESCIMO", "TOTALPEDIDO", "USUARIO", "HORA",
                          "COMISSAO", "CODVENDEDOR2", "COMISSAO2", "CODIGOMIDIA"})
        c.push_back(x);
    // Here the two columns enter as a pair when one of the three settings is on. In ENCEFAT they
    // are decided separately: TURNO by the closing per ECF, CONTROLE by the station or shift
    // control.
    if (params_.UsaPosto == "S" || params_.ControlarTurno || params_.UsaFechamentoCaixaporEcf == 1) {
        c.push_back("TURNO");
        c.push_back("CONTROLE");
    }
    std::string colunas, parametros;
    // Adds to both lists in one step, so that the nth column always meets the nth parameter even
    // when a parameter does not follow the P rule.
    auto junta = [&](const std::string& coluna, const std::string& parametro) {
        colunas += (colunas.empty() ? "" : ", ") + coluna;
        parametros += (parametros.empty() ? "" : ", ") + parametro;
    };
    for (const auto& x : c) junta(x, ":P" + x);
    // From here on the parameter names are given one by one: CODTURNO, TIPODOCUMENTOPEDIDO, FRETE
    // and TIPOFRETE are bound without the P prefix, the others with it.
    junta("CODTURNO", ":CODTURNO");
    if (params_.UtilizaPAFECF) junta("DTVALIDADEDOCTO", ":PDTVALIDADEDOCTO");
    if (params_.UtilizaDavJava && params_.GravaCliente != "N") junta("CLIENTEPROSPECCAOWEB", ":PCLIENTEPROSPECCAOWEB");
    junta("CODEMPRESAIMPORTADO", ":PCODEMPRESAIMPORTADO");
    junta("DESCONTOATACADO", ":PDESCONTOATACADO");
    junta("TIPODOCUMENTOPEDIDO", ":TIPODOCUMENTOPEDIDO");
    junta("FRETE", ":FRETE");
    junta("TIPOFRETE", ":TIPOFRETE");
    SqlPedidoC = "INSERT INTO PEDIDOC (" + colunas + ") VALUES (" + parametros + ")";
}

// Deletes by company, type '56' and document. Finding no rows is not an error; a failure inside
// the try is thrown again with a prefix that names the step.
void TDmFireBird::ExcluiConvEnceFatCupom() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    try {
        q->SetSQL("Delete From ConvEnceFat Where CodEmpresa = :PCodEmpresa And TipoPedido = '56' And CodPedido = "
                  ":PCodPedido");
        // The key the agreement writer used: the settings' company and the sale's document.
        TControlePDV* controle = ControlePDV();
        q->ParamByName("PCodEmpresa").AsString(params_.CodEmpresa);
        // Without a PDV control the document is put together from the converted PDV series
        // followed by the coupon number. It must equal the key used when the rows were written, or
        // the delete matches nothing.
        q->ParamByName("PCodPedido")
            .AsString(controle ? controle->getNumeroDocumentoVenda()
                               : TFuncoes::converteSerie(vendas::NumeroPdv(params_), true, false) + vendas::Coo());
        q->ExecSQL();
    } catch (const std::exception& e) {
        // The throw below skips the release at the end of the method, so the failing path does its
        // own.
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro ao excluir a ConvEnceFat: ") + e.what());
    }
    LiberaQuery(q);
}

// Takes the list from the first ParaFat row. No row or a blank list means that no term is exempt,
// and the answer is false.
bool TDmFireBird::PrazoSemParcelas(const std::string& CodPrazo) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("Select PrazosSemParcelas From ParaFat");
    q->Open();
    const std::string lista = q->Eof() ? std::string() : plat::Trim(consultas::Texto(*q, "PrazosSemParcelas"));
    LiberaQuery(q);
    if (lista.empty()) return false;
    // Whole codes of the ";" list: a plain substring test took "01" for a term of "010;020".
    std::stringstream ss(lista);
    std::string codigo;
    // Both sides are trimmed before comparing, so "010; 020" holds the term "020" in spite of the
    // blank after the separator.
    while (std::getline(ss, codigo, ';'))
        if (plat::Trim(codigo) == plat::Trim(CodPrazo)) return true;
    return false;
}

// Ignorar is the prefix value that counts as no prefix. With Ignorar "0", prefix "12" and part
// "13" give "12/13", while prefix "0" gives "13". The right side is complete before the
// assignment, so Resultado may be the same string as Prefixo.
void TDmFireBird::ConcatenaComBarra(const std::string& Parte, const std::string& Prefixo, std::string& Resultado,
                                    const std::string& Ignorar) {
    Resultado = Prefixo != Ignorar ? Prefixo + "/" + Parte : Parte;
}

// Needs a closing in progress with its service list, and throws without them. Indice must name an
// existing item, since the item is dereferenced directly. The caller owns the new product.
std::unique_ptr<classProduto::TProduto> TDmFireBird::CriaProdutoServicoTim(int Indice) {
    TEncerramento* enc = vendas::Encerramento();
    if (!enc || !enc->ServicosTim) throw plat::Exception("Nenhum encerramento de cupom está em andamento.");
    auto p = std::make_unique<classProduto::TProduto>();
    p->CodProd = enc->ServicosTim->GetItem(Indice)->CodProd;
    p->CodGrade = "0000";
    p->Quantidade = 1;
    p->Aliquota = 0;
    p->PrecoCadastro = 0;
    p->UnidadeSaida = "";
    p->CodTVenda = "0999";
    p->Operacao = 6;
    return p;
}

// Descricao comes back empty when the product has no grade (type 0) or when the query finds no
// row, so an empty text is a normal result.
void TDmFireBird::DescricaoGradeProduto(classProduto::TProduto* Produto, std::string& Descricao) {
    Descricao.clear();
    const int tipo = Produto->GetTipoGrade();
    if (tipo == 0) return;
    const std::string grade = Produto->GetCodGrade();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    if (tipo == 3) {
        // The two aliases of SubGrade have no join between them; each is pinned by its own code.
        // If either code is missing the product of the two is empty, and so is the description.
        q->SetSQL("Select SubGrade1.DescSubGrade As DescSubGrade1, SubGrade2.DescSubGrade As DescSubGrade2 From "
                  "SubGrade SubGrade1, SubGrade SubGrade2 Where SubGrade1.CodSubGrade = :PCodSubGrade1 And "
                  "SubGrade2.CodSubGrade = :PCodSubGrade2");
        // Copy counts from 1, so a type 3 grade "0102" splits into the subgrades "01" and "02".
        q->ParamByName("PCodSubGrade1").AsString(plat::Copy(grade, 1, 2));
        q->ParamByName("PCodSubGrade2").AsString(plat::Copy(grade, 3, 2));
        q->Open();
        if (!q->Eof())
            Descricao = consultas::Texto(*q, "DescSubGrade1") + "-" + consultas::Texto(*q, "DescSubGrade2");
    } else {
        q->SetSQL("Select Grade.Descricao From Grade Where Grade.CodGrade = :PCodGrade");
        q->ParamByName("PCodGrade").AsString(grade);
        q->Open();
        if (!q->Eof()) Descricao = consultas::Texto(*q, "Descricao");
    }
    LiberaQuery(q);
}
