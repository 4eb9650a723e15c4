// Operation types, coupon existence, managerial report lines, the product and customer search
// statements and grids, search lists, lookup bindings, the branch record and small queries.
#include <cctype>
#include <memory>

#include "core/conexao.h"
#include "core/globais.h"
#include "platform/base/exception.h"
#include "platform/data/dataset.h"
#include "platform/db/nomemaiusculo.h"
#include "platform/format/format.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "parameters/parametrosbo.h"
#include "pos-records/parameters/paradivemp.h"
#include "posdata/consultas_pdv.h"
#include "statutory/anexos.h"
#include "posdata-interface/controles.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "records/parametros.h"
#include "general/funcoesmirvano.h"
#include "sync/sincronizacaojava.h"

using consultas::Texto;

namespace {

// The names of a search configuration ("A#B#"): the parts that end with "#" and are not blank.
std::vector<std::string> PartesCampos(const std::string& campos) {
    std::vector<std::string> partes;
    std::string atual;
    for (char c : campos) {
        if (c == '#') {
            // Blank pieces are dropped, so "A##B#" gives A and B.
            if (!plat::Trim(atual).empty()) partes.push_back(plat::Trim(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    // Text after the last "#" is still in atual and is lost: "A#B" gives only A. Callers that must
    // keep the last name close the text with "#" first.
    return partes;
}

// Asks the Firebird catalogue whether the table has the column. Only the column is upper-cased, so
// the table name must already be written as the catalogue keeps it. COUNT returns a row in every
// case, hence no Eof test.
bool ColunaDe(plat::db::Connection& conexao, const std::string& tabela, const std::string& coluna) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT COUNT(*) AS N FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T AND RDB$FIELD_NAME = :C");
    q.ParamByName("T").AsString(tabela);
    q.ParamByName("C").AsString(plat::UpperCase(coluna));
    q.Open();
    return q.FieldByName("N").AsInteger() > 0;
}

} // namespace

// An empty result means no configuration, and each caller then applies its own default list. In
// that case somenteFilialAtiva is not written, so the caller has to initialise it; nullptr says it
// is not wanted.
std::string LeCamposPesquisa(TDmFireBird& dm, const std::string& tabela, std::string* somenteFilialAtiva) {
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(catalogo::SqlCamposPesquisa());
    q->ParamByName("PTabela").AsString(tabela);
    q->Open();
    if (q->Eof()) return "";
    if (somenteFilialAtiva) *somenteFilialAtiva = Texto(*q, "SOMENTEFILIALATIVA");
    return Texto(*q, "CAMPOS");
}

// ---- Operation types, coupons, report lines -----------------------------------------------------

std::unique_ptr<TTipoOperacao> TDmFireBird::BuscaTipoOperacao(const std::string& CodOper) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlTipoOperacao());
    // substr from position 0 accepts shorter texts and an empty one, so only codes above 100
    // characters are cut.
    q->ParamByName("PCODOPER").AsString(CodOper.substr(0, 100));
    q->Open();
    // An unknown code is both shown to the operator and returned as nullptr, so callers must test
    // the result but need not raise a message again.
    if (q->Eof()) {
        consultas::Alerta("Não foi possível definir o Tipo de Operação");
        return nullptr;
    }
    auto t = std::make_unique<TTipoOperacao>();
    t->CodOper = Texto(*q, "CODOPER");
    // The source columns use two conventions for yes: "S" in some and "2" in others. Each flag is
    // compared with the one its column uses, and any other value, including an empty one, is
    // false.
    t->GeraRec = Texto(*q, "GERAREC") == "S";
    t->AtualEst = Texto(*q, "ATUALEST") == "S";
    t->IntCxa = Texto(*q, "INTCXA") == "2";
    t->Intpredata = Texto(*q, "INTPREDATA") == "2";
    // Stays a text instead of a flag, reduced to "2" or empty so that no other code passes
    // through.
    t->IntBan = Texto(*q, "INTBAN") == "2" ? "2" : "";
    t->NOP = Texto(*q, "NOP");
    t->NOP2 = Texto(*q, "NOP2");
    t->GeraLivros = Texto(*q, "GERALIVROS");
    t->GeraLivroIPI = Texto(*q, "GERALIVROIPI");
    t->PisCofinsIncideDescontos = Texto(*q, "PISCOFINSINCIDEDESCONTOS") == "S";
    t->TpOperacao = Texto(*q, "TPOPERACAO");
    t->IsencaoIss = Texto(*q, "ISENCAOISS");
    t->PISCOFINSINCIDEICMS = plat::IntToStr(consultas::Inteiro(*q, "PISCOFINSINCIDEICMS"));
    t->TRANSITOJULGADO = plat::IntToStr(consultas::Inteiro(*q, "TRANSITOJULGADO"));
    t->OrigemProcessoC111 = plat::IntToStr(consultas::Inteiro(*q, "ORIGEMPROCESSOC111"));
    t->IDENTIFICACAOPROCESSOC111 = Texto(*q, "IDENTIFICACAOPROCESSOC111");
    // Reduced to "1" or "0", while the integer fields above keep whatever number the column holds.
    t->NAOGERAPISCOFINS = consultas::Inteiro(*q, "NAOGERAPISCOFINS") == 1 ? "1" : "0";
    return t;
}

bool TDmFireBird::ExisteCupom(const std::string& Cupom) {
    // A number that does not fit the six positions of the column cannot be there, so the answer is
    // false without a query.
    if (!consultas::CabeNaColuna(Cupom, 6)) return false;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlExisteCupom());
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PPdv").AsString(TFuncoesMirvano().ZerosEsquerda(params_.Pdv, 4));
    q->ParamByName("PCupom").AsString(Cupom);
    q->Open();
    return !q->Eof();
}

// Returns nullptr, not an empty collection, when the day has no lines. Data must be a text
// StrToDate accepts.
std::unique_ptr<TColRelGerencData> TDmFireBird::BuscaRelatorioGerencialData(const std::string& Data) {
    const bool usaPosto = params_.UsaPosto == "S";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlRelatorioGerencial(params_.TipoRelGerencial, usaPosto));
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->ParamByName("PData").AsDate(plat::StrToDate(Data));
    // With no fiscal printer present the machine parameter is bound empty, so the statement still
    // has a value for it.
    TJixImp* dispositivo = ImpressoraFiscal();
    q->ParamByName("PMaquina").AsString(dispositivo ? dispositivo->getNumeroCaixa() : std::string());
    q->Open();
    if (q->Eof()) return nullptr;
    auto linhas = std::make_unique<TColRelGerencData>();
    for (; !q->Eof(); q->Next()) {
        auto linha = std::make_unique<TRelGerencData>();
        linha->Descricao->Texto = Texto(*q, "DESCRICAO");
        linha->Descricao->TamanhoMaximo = 17;
        linha->Quantidade->Valor = consultas::Numero(*q, "QUANTIDADE");
        const double total = consultas::Numero(*q, "TOTAL");
        // At a fuel station the total goes through the two-place truncation; elsewhere the
        // database value is kept as it is.
        linha->Valor->Valor = usaPosto ? TFuncoesMirvano().Trunca(2, total) : total;
        linhas->Add(std::move(linha));
    }
    return linhas;
}

// The key is the seller's code, while the list shows code and name; the ";" separates the two
// display fields.
void TDmFireBird::ConfiguraLookupVendedores(TDBLookupControl* Controle) {
    if (!Controle) return;
    Controle->ListSource = DsListaDaEmpresa();
    Controle->KeyField = "CodVendedor";
    Controle->ListField = "CodVendedor;Nome";
}

void TDmFireBird::ConfiguraLookupPrazos(TDBLookupControl* Controle) {
    if (!Controle) return;
    Controle->ListSource = DsDadosCliente();
    Controle->KeyField = "CODPRAZO";
    Controle->ListField = "Descricao";
}

// Reads the same COMBOPRODUTO configuration as MontaSqlPesquisaProduto, so the configured names
// become columns in the order they were written. Columns already in the grid are replaced.
void TDmFireBird::ConfiguraColunasPesquisaProduto(TDBGrid* Grade) {
    if (!Grade) return;
    Grade->Columns.clear();
    std::string campos = LeCamposPesquisa(*this, "COMBOPRODUTO", nullptr);
    if (campos.empty()) campos = "CODPROD#";
    for (const std::string& nome : PartesCampos(campos)) Grade->Columns.push_back({nome, nome});
    // These five are not configurable. The search statement always selects them, whatever the
    // configuration says, so the grid can always show them.
    Grade->Columns.push_back({"CODIGONCM", "NCM"});
    Grade->Columns.push_back({"CODCEST", "CEST"});
    Grade->Columns.push_back({"IPPT", "IPPT"});
    Grade->Columns.push_back({"IAT", "IAT"});
    Grade->Columns.push_back({"Situacao", "Situação Tributaria"});
}

// Assembles the statement from three texts that grow together: S for the selected columns, G for
// the grouping and T for the joins and conditions. The joins are found by looking for table
// prefixes in S and G, so a new column must carry its table's prefix to bring its join in. The
// parameters are bound later by LigaPesquisaProduto.
void TDmFireBird::MontaSqlPesquisaProduto(int TipoPesquisa, int FiltroEstoque, std::string& Sql) {
    TParamsEcf& p = params_;
    int contEstoqueLocal = 0;
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL(catalogo::SqlContEstoqueLocal());
        q->Open();
        if (!q->Eof()) contEstoqueLocal = consultas::Inteiro(*q, "CONTESTOQUELOCAL");
    }
    std::string somenteFilialAtiva;
    std::string campos = LeCamposPesquisa(*this, "COMBOPRODUTO", &somenteFilialAtiva);
    if (campos.empty()) campos = "CODPROD#DESCRICAO#UNIDADESAIDA#PRECO";
    if (campos.find("CODPROD") == std::string::npos) campos += "CODPROD#";
    // The default list above ends in PRECO without a "#", and PartesCampos would drop that last
    // name if the mark were not added.
    if (!campos.empty() && campos.back() != '#') campos += '#';

    // The IAT setting as a one-character constant: only "A" or "T" reach the text.
    const std::string iat = p.TruncaArred == "T" ? "T" : "A";
    // The first matching WHEN wins: a product with substitution is shown as such even when it also
    // has an ICMS or ISS rate. These columns come before the configured ones and are always
    // present.
    std::string S = "CASE WHEN PRODUTO.SUBSTRIB = 'S' THEN 'Substituição tributária' WHEN PRODUTO.ALIQICMSPDV > 0 OR "
                    "PRODUTO.ALIQISS > 0 THEN 'Tributado' WHEN CST.ISENTOOUTRAS = '0' THEN 'Isento' ELSE "
                    "'Não tributado' END AS SITUACAO, '" + iat + "' AS IAT, "
                    "CASE PRODUTO.TIPOPROD WHEN 'R' THEN 'T' WHEN 'V' THEN 'P' ELSE PRODUTO.TIPOPROD END AS IPPT, "
                    "CASE PRODUTO.TIPOPROD WHEN 'R' THEN 'T' WHEN 'V' THEN 'P' ELSE PRODUTO.TIPOPROD END AS ST, "
                    "PRODUTO.CODCEST, CLASFISC.CODIGONCM, ";
    // Holds the raw columns the CASE expressions above read, because a grouped statement may only
    // select what it groups by or aggregates.
    std::string G = "PRODUTO.TIPOPROD, PRODUTO.SUBSTRIB, PRODUTO.ALIQICMSPDV, PRODUTO.ALIQISS, CST.ISENTOOUTRAS, "
                    "PRODUTO.CODCEST, CLASFISC.CODIGONCM, ";
    // The price column closes the GROUP BY. It changes to PRECOFILIAL.PRECO further down when
    // prices are kept per branch.
    std::string P = "PRODUTO.PRECO";
    for (const std::string& bruto : PartesCampos(campos)) {
        const std::string nome = plat::UpperCase(bruto);
        // Column names cannot be bound as parameters and enter the statement as text, so a name
        // that is not a plain identifier is skipped.
        if (!consultas::Identificador(nome)) continue;
        if (nome == "PR") {
            // Gives '1' while the movement date lies in the promotion period, both ends included,
            // and a blank otherwise. It brings in the parameter PDATAMOVIMENTO, which exists only
            // when this column is configured.
            S += "IIF(CAST(:PDATAMOVIMENTO AS DATE) BETWEEN PRODUTO.DATAINIPROMO AND PRODUTO.DATAFIMPROMO, '1', ' ') AS PR, ";
            G += "PR, ";
        } else if (nome == "CODEMPRESA" || nome == "EMP") {
            S += "COMPPROD.CODEMPRESA EMP, ";
            G += "COMPPROD.CODEMPRESA, ";
        } else if (nome == "PRECOMEDIO" || nome == "PRECOCUSTO" || nome == "QUANTBLOQUEADA" ||
                   nome == "QUANTIDADECOMPRADA") {
            S += "COMPPROD." + nome + ", ";
            G += "COMPPROD." + nome + ", ";
        } else if (nome == "ESTMAXIMO" || nome == "ESTMINIMO") {
            S += "COMPPROD." + nome + " " + nome + ", ";
            G += "COMPPROD." + nome + ", ";
        } else if (nome == "DESCRICAOFAMILIA") {
            S += "FAMILIA.DESCRICAO DESCRICAOFAMILIA, ";
            G += "FAMILIA.DESCRICAO, ";
        } else if (nome == "DISPONIVEL") {
            // Stock plus purchased minus blocked: 10 + 5 - 3 gives 12. G receives the three
            // columns of the sum, not the expression.
            S += "(COMPPROD.ESTOQUE + COMPPROD.QUANTIDADECOMPRADA - COMPPROD.QUANTBLOQUEADA) DISPONIVEL, ";
            G += "COMPPROD.ESTOQUE, COMPPROD.QUANTIDADECOMPRADA, COMPPROD.QUANTBLOQUEADA, ";
        } else if (nome == "ESTOQUE") {
            // An aggregate, so it adds nothing to G. Its COMPPROD prefix in S is what later brings
            // the join and the GROUP BY.
            S += "ROUND(SUM(COMPPROD.ESTOQUE), 5) ESTOQUE, ";
        } else if (nome == "CODGRUPO" || nome == "GRUPO") {
            S += "GRUPROD.CODGRUPO, GRUPROD.DESCRICAO GRUPO, ";
            G += "GRUPROD.DESCRICAO, GRUPROD.CODGRUPO, ";
        } else if (nome == "CODSUBGRUPO" || nome == "SUB_GRUPO") {
            S += "SUBGRUP.CODSUBGRUPO, SUBGRUP.DESCRICAO SUB_GRUPO, ";
            G += "SUBGRUP.DESCRICAO, SUBGRUP.CODSUBGRUPO, ";
        } else if ((nome == "CODLOCAL" || nome == "LOCAL") && contEstoqueLocal != 0) {
            // CODLOCAL has two sources. With stock counted per location (CONTESTOQUELOCAL not
            // zero) it comes from LOCALPROD; with zero the next branch takes it from LOCPROD.
            S += "LOCALPROD.CODLOCAL, LOCALPROD.DESCRICAO LOCAL, ";
            G += "LOCALPROD.DESCRICAO, LOCALPROD.CODLOCAL, ";
        } else if ((nome == "CODLOCAL" || nome == "LOCALIZACAO") && contEstoqueLocal == 0) {
            S += "LOCPROD.CODLOCAL, LOCPROD.DESCRICAO LOCALIZACAO, ";
            G += "LOCPROD.DESCRICAO, LOCPROD.CODLOCAL, ";
        } else if (nome == "CODFABRIC" || nome == "FABRICANTE") {
            S += "CADFABR.DESCRICAO FABRICANTE, CADFABR.CODFABRIC, ";
            G += "CADFABR.DESCRICAO, CADFABR.CODFABRIC, ";
        } else if (nome == "FORNECEDOR" || nome == "PRINCIPALFORNEC") {
            // The supplier's name takes the configured word as its alias, so the grid column of
            // the same name finds its field.
            S += "FORNECE.CODFORNEC, FORNECE.NOME " + nome + ", ";
            G += "FORNECE.NOME, FORNECE.CODFORNEC, ";
        } else if (nome == "OBSERVACAO") {
            // The cut to 250 characters is written the same way in G, since the grouped expression
            // has to match the selected one.
            S += "SUBSTRING(OBSERVACAO FROM 1 FOR 250) AS OBSERVACAO, ";
            G += "SUBSTRING(OBSERVACAO FROM 1 FOR 250), ";
        } else if (nome == "CODGRADE") {
            S += "COMPPROD.CODGRADE, ";
            G += "COMPPROD.CODGRADE, ";
        } else if (nome == "DESCGRADE") {
            S += "GRADE.DESCRICAO DESCGRADE, ";
            G += "GRADE.DESCRICAO, ";
        } else if (nome == "PRECO" && p.PrecoPorFilial) {
            // Adds nothing to G, because the branch price enters the GROUP BY through P.
            S += "PRECOFILIAL.PRECO, ";
        } else if (nome == "CODBARRA") {
            // A product whose grade has no bar code shows its own code instead. PRODUTO.CODPROD is
            // already in the GROUP BY, so G needs only the bar code, and that prefix brings in the
            // PRODGRADE join.
            S += "IIF(PRODGRADE.CODBARRA IS NULL, PRODUTO.CODPROD, PRODGRADE.CODBARRA) AS CODBARRA, ";
            G += "PRODGRADE.CODBARRA, ";
        } else if (nome == "NCM") {
            S += "CLASFISC.CODIGONCM AS NCM, ";
            G += "NCM, ";
        } else if (ColunaDe(*CnMirvano, "PRODUTO", nome)) {
            // Any other configured name must be a column of the product; others are skipped.
            S += "PRODUTO." + nome + ", ";
            G += "PRODUTO." + nome + ", ";
        }
    }
    S = plat::Trim(S);
    // Each fragment ends in a comma. The last one has to go, or it would stand right before FROM
    // in S and be doubled before the price in G.
    if (!S.empty() && S.back() == ',') S.pop_back();
    G = plat::Trim(G);
    if (!G.empty() && G.back() == ',') G.pop_back();

    std::string T;
    bool comCompProd = false;
    const std::string juncaoCompProd =
        " LEFT JOIN COMPPROD ON (PRODUTO.CODPROD = COMPPROD.CODPROD) AND (COMPPROD.CODEMPRESA = :PCODEMPRESA)";
    // Several conditions below need COMPPROD, and the flag keeps it from being joined twice under
    // the same name. It must come before the joins whose conditions read COMPPROD columns, so
    // those call this first.
    auto compProd = [&] {
        if (comCompProd) return;
        T += juncaoCompProd;
        comCompProd = true;
    };
    auto contem = [](const std::string& texto, const char* parte) { return texto.find(parte) != std::string::npos; };
    // The text "GRADE." is also found inside "PRODGRADE.", and both tables are joined through
    // COMPPROD.CODGRADE. A stock filter needs the table too, even when no stock column is shown.
    if (contem(S, "COMPPROD.") || contem(G, "GRADE.") || FiltroEstoque >= 1) compProd();
    // Besides the configured columns, search type 2 compares the group's description, so the join
    // is needed even when no group column was chosen. Types 1 and 3 do the same for CADFABR and
    // FAMILIA below.
    if (contem(G, "GRUPROD.") || TipoPesquisa == 2) T += " LEFT JOIN GRUPROD ON (PRODUTO.CODGRUPO = GRUPROD.CODGRUPO)";
    // A subgroup code is matched together with its group, so equal subgroup codes in different
    // groups stay apart.
    if (contem(G, "SUBGRUP."))
        T += " LEFT JOIN SUBGRUP ON (PRODUTO.CODGRUPO = SUBGRUP.CODGRUPO) AND (PRODUTO.CODSUBGRUPO = "
             "SUBGRUP.CODSUBGRUPO)";
    if (contem(G, "LOCPROD.")) {
        bool porEmpresa = false;
        try {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(catalogo::SqlLocalizaProdutoPorEmpresa());
            q->Open();
            porEmpresa = !q->Eof() && consultas::Inteiro(*q, "LOCALIZAPRODUTOPOREMPRESA") != 0;
        } catch (const plat::db::EDatabaseError&) {
            // A base without the column keeps the product's own location.
        }
        // The location comes either from the company's record of the product or from the product
        // itself. The first case needs COMPPROD in place before LOCPROD.
        if (porEmpresa) {
            compProd();
            T += " LEFT JOIN LOCPROD ON (COMPPROD.CODLOCAL = LOCPROD.CODLOCAL)";
        } else {
            T += " LEFT JOIN LOCPROD ON (PRODUTO.CODLOCAL = LOCPROD.CODLOCAL)";
        }
    }
    if (contem(G, "LOCALPROD.")) T += " LEFT JOIN LOCALPROD ON (PRODUTO.CODLOCAL = LOCALPROD.CODLOCAL)";
    if (contem(G, "CADFABR.") || TipoPesquisa == 1)
        T += " LEFT JOIN CADFABR ON (PRODUTO.CODFABRIC = CADFABR.CODFABRIC)";
    if (contem(G, "FORNECE.")) T += " LEFT JOIN FORNECE ON (PRODUTO.PRINCIPALFORNEC = FORNECE.CODFORNEC)";
    if (TipoPesquisa == 3 || contem(G, "FAMILIA.")) T += " LEFT JOIN FAMILIA ON (PRODUTO.CODFAMILIA = FAMILIA.CODIGO)";
    if (contem(G, "PRODGRADE.")) {
        compProd();
        T += " LEFT JOIN PRODGRADE ON (PRODUTO.CODPROD = PRODGRADE.CODPROD) AND (PRODGRADE.CODGRADE = "
             "COMPPROD.CODGRADE)";
    }
    // Looks for the name after a blank or at the start, so that "PRODGRADE." alone does not bring
    // in GRADE.
    if (contem(G, " GRADE.") || G.rfind("GRADE.", 0) == 0 || contem(G, ", GRADE."))
        T += " LEFT JOIN GRADE ON (COMPPROD.CODGRADE = GRADE.CODGRADE)";
    if (p.PrecoPorFilial) {
        // An inner join, unlike the others: a product without a price for this branch is left out
        // of the search.
        T += " INNER JOIN PRECOFILIAL ON (PRECOFILIAL.CODPROD = PRODUTO.CODPROD) AND (PRECOFILIAL.CODEMPRESA = "
             ":PCODEMPRESA)";
        P = "PRECOFILIAL.PRECO";
    }
    T += " LEFT JOIN CST ON (PRODUTO.CODTRIBUT00 = CST.CODTRIBUT) LEFT JOIN CLASFISC ON (PRODUTO.CODCLASFIS = "
         "CLASFISC.CODCLASFIS)";
    static const char* descricoes[] = {"PRODUTO.DESCRICAO", "CADFABR.DESCRICAO", "GRUPROD.DESCRICAO",
                                       "FAMILIA.DESCRICAO"};
    // A type outside 0 to 3 falls back to the product's description, which also keeps the array
    // index in range.
    const int tipo = TipoPesquisa >= 0 && TipoPesquisa <= 3 ? TipoPesquisa : 0;
    // Descriptions are compared upper-cased, whatever case another writer stored them in; the
    // product's is served by the index of the upper-cased description.
    T += " WHERE (" + plat::db::CondicaoIniciaCom(descricoes[tipo], ":PDESCRICAO || '%'", ":PINICIO") + ")";
    static const char* estoques[] = {"", " > 0", " < 0", " <= 0", " <> 0"};
    // Filter 3, for instance, adds "ROUND(COMPPROD.ESTOQUE, 5) <= 0". Rounding keeps tiny
    // remainders from counting as stock. A product with no COMPPROD row has a null stock and fails
    // each of these comparisons; values above 4 add no condition.
    if (FiltroEstoque >= 1 && FiltroEstoque <= 4) T += std::string(" AND (ROUND(COMPPROD.ESTOQUE, 5)") + estoques[FiltroEstoque] + ")";
    // Leaves out codes starting with P or S, inactive products and those whose reference has
    // exactly 40 characters. The IS NULL tests are needed because a comparison with null is not
    // true: a product with no ATIVO value counts as active.
    T += " AND (NOT PRODUTO.CODPROD LIKE 'P%') AND (NOT PRODUTO.CODPROD LIKE 'S%') AND ((PRODUTO.ATIVO = 'S') OR "
         "(PRODUTO.ATIVO IS NULL)) AND ((CHAR_LENGTH(TRIM(PRODUTO.REFERENCIA)) <> 40) OR (PRODUTO.REFERENCIA IS NULL))";
    // Says how a product code carries its company: with "S" the code starts with the whole current
    // company, with "E" its first character is the second character of the company.
    const std::string empProd = plat::UpperCase(p.codempresaprod);
    if (empProd == "S") T += " AND (PRODUTO.CODPROD LIKE :PEMPRESAATUAL || '%')";
    if (empProd == "E") T += " AND (SUBSTRING(PRODUTO.CODPROD FROM 1 FOR 1) = :PEMPRESAATUAL2)";
    // Restricts the search to the active branch, using the one-character form when codes follow
    // the "E" convention and the first two characters otherwise.
    if (somenteFilialAtiva == "S") {
        if (empProd != "E")
            T += " AND (SUBSTRING(PRODUTO.CODPROD FROM 1 FOR 2) = :PCODEMPRESA)";
        else
            T += " AND (SUBSTRING(PRODUTO.CODPROD FROM 1 FOR 1) = :PEMPRESAATUAL2)";
    }
    // Without COMPPROD columns there is no sum and no grouping is needed. With them, the
    // non-aggregated columns go to the GROUP BY: the two that are always grouped, then G, then the
    // price.
    if (!contem(S, "COMPPROD."))
        Sql = "SELECT " + S + " FROM PRODUTO" + T;
    else
        Sql = "SELECT " + S + " FROM PRODUTO" + T + " GROUP BY PRODUTO.CODPROD, PRODUTO.DESCRICAO, " + G + ", " + P;
    Sql += " ORDER BY PRODUTO.DESCRICAO, PRODUTO.CODPROD";
}

namespace {
// The values the product search binds, by the parameters its statement holds.
void LigaPesquisaProduto(plat::db::TSimpleDataSet& lista, const std::string& codEmpresa, const std::string& descricao) {
    // The statement compares upper-cased descriptions, so the typed text has to be upper-cased as
    // well. PINICIO is derived from this same text.
    const std::string padrao = plat::AnsiUpperCase(descricao);
    lista.ParamByName("PDESCRICAO").AsString(padrao);
    lista.ParamByName("PINICIO").AsString(plat::db::InicioFixo(padrao));
    // FindParam gives nullptr for a parameter the built statement does not hold. These four depend
    // on the settings and the configured columns, so each is bound only when present.
    if (auto* e = lista.FindParam("PCODEMPRESA")) e->AsString(codEmpresa);
    if (auto* e = lista.FindParam("PEMPRESAATUAL")) e->AsString(EmpresaAtual);
    // For the current company "02" this binds "2". A company code shorter than two characters
    // binds an empty text, since substr(1, 1) on an empty string would throw.
    if (auto* e = lista.FindParam("PEMPRESAATUAL2"))
        e->AsString(EmpresaAtual.size() >= 2 ? EmpresaAtual.substr(1, 1) : std::string());
    if (auto* e = lista.FindParam("PDATAMOVIMENTO")) e->AsDate(consultas::DataMovimento());
}
} // namespace

// ---- Search lists and product views ---------------------------------------------------------------

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPesquisaProduto(const std::string& descricao) {
    // Type 0 searches by the product's description and filter 0 ignores the stock.
    return DsPesquisaProdutoOpcoes(descricao, 0, 0);
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPesquisaProdutoOpcoes(const std::string& descricao,
                                                                           int campoPesquisa, int filtroEstoque) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    // A description made of the single character 255 asks for no search: the caller gets a source
    // over a list that was never opened.
    if (descricao == std::string(1, static_cast<char>(255))) return consultas::Fonte(std::move(lista));
    std::string sql;
    MontaSqlPesquisaProduto(campoPesquisa, filtroEstoque, sql);
    // The text is set before binding because LigaPesquisaProduto finds out from the list which
    // parameters exist. The search text is cut to 50 characters.
    lista->SetCommandText(sql);
    LigaPesquisaProduto(*lista, consultas::CodEmpresaPdv(params_), descricao.substr(0, 50));
    lista->Open();
    return consultas::Fonte(std::move(lista));
}

// Lists budgets of a period. A date left as the empty mask takes its default from the movement
// date, an empty company means the PDV's own, and an empty customer removes that condition.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsOrcamentosImportacao(const std::string& dataInicial,
                                                                          const std::string& dataFinal,
                                                                          const std::string& codCliente,
                                                                          const std::string& codEmpresa) {
    const std::string mascaraVazia = "  /  /    ";
    const plat::TDateTime movimento = consultas::DataMovimento();
    // With a movement date of the 10th and both dates blank, the period runs from the 8th to the
    // 10th.
    const plat::TDateTime inicio = dataInicial == mascaraVazia ? plat::IncDay(movimento, -2) : plat::StrToDate(dataInicial);
    const plat::TDateTime fim = dataFinal == mascaraVazia ? movimento : plat::StrToDate(dataFinal);
    const std::string empresa = codEmpresa.empty() ? consultas::CodEmpresaPdv(params_) : codEmpresa;
    const bool impOrcFechado = params_.ImpOrcFechado == "S";
    const bool porCliente = !codCliente.empty();
    int utilizaDav = 0;
    try {
        // A failure to read this setting does not stop the import: the value stays 0 and the
        // budgets come from the ORCCABE statement.
        utilizaDav = TParaDivEmp::GetCampoInteger(TParametrosBO::get().getParaDivEmp(consultas::CodEmpresaPdv(params_), "UTILIZADAV"));
    } catch (const std::exception&) {
        utilizaDav = 0;
    }
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    if (utilizaDav == 1) {
        lista->SetCommandText(catalogo::SqlOrcamentosDav(impOrcFechado, porCliente));
    } else {
        // The ECF feed code has priority (1). Without it, the general feed applies only when
        // ImpOrcFechado is not "S" (2); otherwise there is no feed condition (0). Each form has
        // its own parameter, bound below under the same number.
        const int feed = !params_.CodigoFeedEcf.empty() ? 1 : (!impOrcFechado ? 2 : 0);
        lista->SetCommandText(catalogo::SqlOrcamentosOrcCabe(feed, porCliente));
        if (feed == 1) lista->ParamByName("PCODIGOFEEDECF").AsString(params_.CodigoFeedEcf);
        if (feed == 2) lista->ParamByName("PCODIGOFEED").AsString(params_.CodigoFeed1);
    }
    lista->ParamByName("PDATAINI").AsDate(inicio);
    lista->ParamByName("PDATAFIM").AsDate(fim);
    lista->ParamByName("PCODEMPRESA").AsString(empresa);
    // Uses the same flag that was given to the statement builder, so the parameter is bound
    // exactly when the customer condition was asked for.
    if (porCliente) lista->ParamByName("PCODCLIENTE").AsString(codCliente);
    lista->Open();
    return consultas::Fonte(std::move(lista));
}

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsPrecosOperadora(const std::string& referencia,
                                                                     const std::string& tabela,
                                                                     const std::string& codServ, int tipoPreco,
                                                                     plat::TDateTime inicioVigencia) {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlPrecosOperadora());
    lista->ParamByName("PREFERENCIA").AsString(referencia);
    lista->ParamByName("PTABELA").AsString(tabela);
    lista->ParamByName("PCODSERV").AsString(codServ);
    lista->ParamByName("PTIPOPRECO").AsInteger(tipoPreco);
    // Bound with its time part, so the start of validity is compared as a moment and not only as a
    // day.
    lista->ParamByName("PINICIOVIGENCIA").AsDateTime(inicioVigencia);
    lista->Open();
    return consultas::Fonte(std::move(lista));
}

// The image is cleared before the query, so a product without a photo does not keep showing the
// previous one. True means that a picture in a known format was loaded.
bool TDmFireBird::BuscaFotoProduto(TImage* imagem, const std::string& codProd) {
    if (!imagem) return false;
    imagem->Clear();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlFotoProduto());
    q->ParamByName("PCodProd").AsString(codProd);
    q->Open();
    if (q->Eof()) return false;
    imagem->Bytes = q->FieldByName("FOTO").AsBytes();
    // Bytes whose format is not recognised are thrown away, and the method then returns false just
    // as it does for an empty photo.
    if (!imagem->Empty() && imagem->Formato().empty()) {
        imagem->Clear();
        consultas::Alerta("A Foto não pode ser Carregada!!");
    }
    return !imagem->Empty();
}

std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaCartoesConvenio() {
    const TParamsEcf& p = params_;
    // Starts with 9, so the list is never empty and each further code can bring its own comma.
    // With UsaGerencDial on and Tef equal to 2 it becomes "(9,1,7)". It is made only of constants
    // and enters the statement as text.
    std::string bandeiras = "(9";
    if (p.UsaGerencDial) bandeiras += ",1";
    if (p.UsaGerencDisc) bandeiras += ",2";
    if (p.HiperTef) bandeiras += ",3";
    if (p.UsaCartaoNovartis) bandeiras += ",4";
    if (p.UsaApiCappta) bandeiras += ",5";
    if (p.Tef == 1) bandeiras += ",6";
    if (p.Tef == 2) bandeiras += ",7";
    bandeiras += ")";
    // Stays empty when the web budget is off, when no branch is found or when the branch has no
    // web code. In these cases the statement is built without the branch condition and its
    // parameter is not bound.
    std::string filialWeb;
    if (p.UtilizaDavJava)
        if (auto filial = BuscaFilial()) filialWeb = filial->CodFilialJava;
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlCartoesConvenio(p.Tef, p.TipoTef, bandeiras, !filialWeb.empty()));
    if (!filialWeb.empty()) lista->ParamByName("PCODFILIALJAVA").AsString(filialWeb);
    lista->Open();
    return lista;
}

// ---- Lookups, screen services and small queries ----------------------------------------------------

std::unique_ptr<plat::db::TSimpleDataSet> TDmFireBird::ListaFiliais() {
    std::unique_ptr<plat::db::TSimpleDataSet> lista;
    CriaListaSimples(lista);
    lista->SetCommandText(catalogo::SqlFiliais());
    lista->Open();
    return lista;
}

// Passes ownership of the opened list on to the data source, so the list lives as long as its
// source.
std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsFiliais() { return consultas::Fonte(ListaFiliais()); }

std::unique_ptr<plat::db::TDataSource> TDmFireBird::DsCartoesConvenio() { return consultas::Fonte(ListaCartoesConvenio()); }

void TDmFireBird::ConfiguraLookupFiliais(TDBLookupControl* Controle) {
    // The base step runs first and also for a null control; only the binding after it needs one.
    // The three lookups below follow the same order.
    TDmPdvFisc::ConfiguraLookupFiliais(Controle);
    if (!Controle) return;
    Controle->ListSource = DsFiliais();
    Controle->KeyField = "CodEmpresa";
    Controle->ListField = "NomeEmpresa";
}

void TDmFireBird::ConfiguraLookupCartoes(TDBLookupControl* Controle) {
    TDmPdvFisc::ConfiguraLookupCartoes(Controle);
    if (!Controle) return;
    Controle->ListSource = DsCartoesConvenio();
    Controle->KeyField = "Codigo";
    Controle->ListField = "Nome";
}

void TDmFireBird::ConfiguraLookupConveniosCliente(TDBLookupControl* Controle) {
    TDmPdvFisc::ConfiguraLookupConveniosCliente(Controle);
    if (!Controle) return;
    // The agreements are read from the current customer's source, so this lookup depends on which
    // customer is loaded.
    Controle->ListSource = DsClienteCorrente();
    Controle->KeyField = "Codigo";
    Controle->ListField = "Nome";
}

void TDmFireBird::ConfiguraLookupPromocoes(TDBLookupControl* Controle) {
    TDmPdvFisc::ConfiguraLookupPromocoes(Controle);
    if (!Controle) return;
    Controle->ListSource = DsPromocoesOperadora();
    Controle->KeyField = "CodPromo";
    Controle->ListField = "Descricao";
}

// Copies the company's wallets into a dataset supplied by the caller, who keeps ownership. It can
// be called again on the same dataset.
void TDmFireBird::CarregaCarteirasDigitais(plat::db::TSimpleDataSet* Destino) {
    if (!Destino) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlCarteirasDigitais());
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->Open();
    // With no wallets the method ends here, and Destino keeps the structure and rows it had.
    if (q->Eof()) return;
    // The fields are created only on a dataset that has none. On later calls the existing
    // structure is reused, since adding the same names again would duplicate them.
    if (Destino->FieldCount() == 0) {
        Destino->AddField("ID", plat::FieldType::Integer);
        Destino->AddField("DESCRICAOCARTEIRA", plat::FieldType::String, 120);
        Destino->AddField("IDCARTEIRADIGITAL", plat::FieldType::Integer);
        Destino->AddField("CHAVEPIX", plat::FieldType::String, 100);
        Destino->AddField("IMAGEMQRCODEPIX", plat::FieldType::Blob);
        Destino->AddField("TIPOCHAVEPIX", plat::FieldType::Integer);
    }
    // Naming TDataSet calls the base class's Open directly. The rows come from the loop below, so
    // no command of the dataset itself has to run.
    if (!Destino->Active()) Destino->TDataSet::Open();
    // Removes the rows of an earlier call, which would otherwise be listed twice. It comes after
    // the opening because it works on an open dataset.
    Destino->EmptyDataSet();
    for (; !q->Eof(); q->Next()) {
        Destino->Append();
        Destino->FieldByName("ID").AsInteger(consultas::Inteiro(*q, "ID"));
        // The account is joined to the text so that wallets with equal descriptions can be told
        // apart in the list.
        Destino->FieldByName("DESCRICAOCARTEIRA").AsString(Texto(*q, "DESCRICAOCARTEIRA") + " - Conta: " + Texto(*q, "CONTA"));
        Destino->FieldByName("IDCARTEIRADIGITAL").AsInteger(consultas::Inteiro(*q, "IDCARTEIRADIGITAL"));
        Destino->FieldByName("CHAVEPIX").AsString(Texto(*q, "CHAVEPIX"));
        Destino->FieldByName("IMAGEMQRCODEPIX").AsString(q->FieldByName("IMAGEMQRCODEPIX").AsBytes());
        Destino->FieldByName("TIPOCHAVEPIX").AsInteger(consultas::Inteiro(*q, "TIPOCHAVEPIX"));
        Destino->Post();
    }
}

// Uses the same CLIENTE configuration and the same default list as MontaSqlPesquisaCliente, which
// keeps the grid in line with the statement. Existing columns are replaced.
void TDmFireBird::ConfiguraColunasPesquisaCliente(TDBGrid* Grade) {
    if (!Grade) return;
    Grade->Columns.clear();
    std::string campos = LeCamposPesquisa(*this, "CLIENTE", nullptr);
    if (campos.empty()) campos = "CODCLIENTE#NOME#CIDADE#NOMEFANTASIA#FONE#CGCCPF#";
    for (const std::string& nome : PartesCampos(campos)) Grade->Columns.push_back({nome, nome});
}

// Returns the statement up to its joins, with no WHERE and no ORDER BY; whoever uses it adds the
// condition.
std::string TDmFireBird::MontaSqlPesquisaCliente() {
    std::string campos = LeCamposPesquisa(*this, "CLIENTE", nullptr);
    if (campos.empty()) campos = "CODCLIENTE#NOME#CIDADE#NOMEFANTASIA#FONE#CGCCPF#";
    if (campos.back() != '#') campos += '#';
    std::vector<std::string> partes;
    bool temCodigo = false, temCidade = false;
    for (const std::string& bruto : PartesCampos(campos)) {
        const std::string nome = plat::UpperCase(bruto);
        // CIDADE is the one configured name taken from another table, so it bypasses the check
        // against CLIENTE's columns and asks for the join instead.
        if (nome == "CIDADE") {
            temCidade = true;
            partes.push_back("CIDADES.CIDADE");
            continue;
        }
        // A configured name reaches the statement only when it is a column of CLIENTE.
        if (!consultas::Identificador(nome) || !ColunaDe(*CnMirvano, "CLIENTE", nome)) continue;
        if (nome == "CODCLIENTE") temCodigo = true;
        partes.push_back("CLIENTE." + nome);
    }
    // The customer's code is selected even when the configuration leaves it out, so a chosen row
    // can be identified.
    if (!temCodigo) partes.push_back("CLIENTE.CODCLIENTE");
    std::string sql = "Select ";
    for (std::size_t i = 0; i < partes.size(); ++i) sql += (i ? ",\r\n" : "") + partes[i];
    sql += "\r\nFROM CLIENTE";
    // An inner join: once CIDADE is configured, customers whose city code has no match in CIDADES
    // do not appear.
    if (temCidade) sql += "\r\nINNER JOIN CIDADES ON CLIENTE.CODCIDADE = CIDADES.CODCIDADE";
    return sql;
}

// Fills the bar code settings of the structure it receives, using that structure's company and not
// params_.
void TDmFireBird::CarregaParamPdv(TParamsEcf& Parametros) {
    std::unique_ptr<plat::db::Query> qryParamPDV;
    try {
        CriaQuery(qryParamPDV);
        qryParamPDV->SetSQL(catalogo::SqlParamPdv());
        qryParamPDV->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(Parametros));
        qryParamPDV->Open();
        if (qryParamPDV->Eof()) {
            // With no row only this field is written, with "?" as its marker; the other bar code
            // settings keep their values.
            Parametros.IdenBalancaCodBarra = "?";
        } else {
            // The columns are cut to the one or two characters each setting uses. substr from 0
            // accepts an empty column.
            Parametros.IdenBalancaCodBarra = Texto(*qryParamPDV, "IDENBALANCACODBARRA").substr(0, 1);
            Parametros.DigsRefCodBarra = Texto(*qryParamPDV, "DIGSREFCODBARRA").substr(0, 2);
            Parametros.TipoCodBarra = Texto(*qryParamPDV, "TIPOCODBARRA").substr(0, 1);
            Parametros.DigsValorCodBarra = Texto(*qryParamPDV, "DIGSVALORCODBARRA").substr(0, 2);
            Parametros.DecimaisCodBarra = Texto(*qryParamPDV, "DECIMAISCODBARRA").substr(0, 2);
        }
    } catch (const std::exception& e) {
        // The error is not thrown again: the operator sees it, the application is asked to end,
        // and the method returns normally. The caller therefore goes on running until that request
        // is met.
        consultas::Alerta(e.what());
        SolicitaTerminoAplicacao();
    }
    LiberaQuery(qryParamPDV);
}

void TDmFireBird::CarregaImagemFundo(TImage* Imagem) {
    if (!Imagem) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlImagemFundo());
    q->Open();
    // No row, a null image or empty bytes leave the current background untouched; it is cleared
    // only once there is something to replace it.
    if (q->Eof() || q->FieldByName("IMAGEM").IsNull()) return;
    const std::string bytes = q->FieldByName("IMAGEM").AsBytes();
    if (bytes.empty()) return;
    Imagem->Clear();
    Imagem->Bytes = bytes;
    if (Imagem->Formato().empty()) {
        Imagem->Clear();
        consultas::Alerta("A Foto não pode ser Carregada!!");
    }
}

// The result is never null. Without a matching row it is a TEmpresa with its initial values, so
// callers have to look at a field such as CodEmpresa to know whether the company was found.
std::unique_ptr<TEmpresa> TDmFireBird::BuscaDadosEmpresa() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlDadosEmpresa(params_.UsaSistemaWeb));
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
    q->Open();
    auto e = std::make_unique<TEmpresa>();
    if (q->Eof()) return e;
    e->CodEmpresa = Texto(*q, "CODEMPRESA");
    e->NomeEmpresa = Texto(*q, "NOMEEMPRESA");
    e->CGC = Texto(*q, "CGC");
    e->CGCU1 = Texto(*q, "CGCU1");
    e->InscEst = Texto(*q, "INSCEST");
    e->Endereco = Texto(*q, "ENDERECO");
    e->Numero = Texto(*q, "NUMERO");
    e->Bairro = Texto(*q, "BAIRRO");
    e->Cidade = Texto(*q, "CIDADE");
    e->Estado = Texto(*q, "ESTADO");
    e->Cep = Texto(*q, "CEP");
    e->inscmunicipal = Texto(*q, "INSCMUNICIPAL");
    e->CodMunicipio = Texto(*q, "CODMUNICIPIO");
    e->Razaosocial = Texto(*q, "RAZAOSOCIAL");
    e->Email = Texto(*q, "EMAIL");
    e->telefone = Texto(*q, "TELEFONE");
    e->Contador = Texto(*q, "CONTADOR");
    e->CRC = Texto(*q, "CRC");
    e->CPFContador = Texto(*q, "CPFCONTADOR");
    e->CEPContador = Texto(*q, "CEPCONTADOR");
    e->CNPJContador = Texto(*q, "CNPJCONTADOR");
    e->EnderecoContador = Texto(*q, "ENDERECOCONTADOR");
    e->numendcontador = Texto(*q, "NUMENDCONTADOR");
    e->complendcontador = Texto(*q, "COMPLENDCONTADOR");
    e->bairrocontador = Texto(*q, "BAIRROCONTADOR");
    e->fonecontador = Texto(*q, "FONECONTADOR");
    e->faxcontador = Texto(*q, "FAXCONTADOR");
    e->emailcontador = Texto(*q, "EMAILCONTADOR");
    e->CodCaps = consultas::Inteiro(*q, "CODCAPS");
    // The column is read under the same setting that was given to the statement builder; reading
    // it in the other case could ask for a field the result does not have.
    if (params_.UsaSistemaWeb) e->NomeGrupoEconomico = Texto(*q, "NOMEGRUPOECONOMICO");
    e->RegimeTributario = Texto(*q, "REGIMETRIBUTARIO");
    e->Fax = Texto(*q, "FAX");
    e->SerieSintegra = Texto(*q, "SERIESINTEGRA");
    e->SerieSintegraD = Texto(*q, "SERIESINTEGRAD");
    e->ClientIdCaps = Texto(*q, "CLIENT_ID_CAPS");
    e->EmpresaEmissaoFiscalCaps = consultas::Inteiro(*q, "EMPRESA_EMISSAO_FISCAL_CAPS");
    // A side effect on the shared settings: reading a company from SP turns EmpresaSP on. Nothing
    // here turns it off for another state.
    if (plat::Trim(e->Estado) == "SP") params_.EmpresaSP = true;
    return e;
}

// The output parameter Texto hides the function of the same name inside this method, which is why
// the reading below is written as consultas::Texto.
void TDmFireBird::BuscaGruposProdutos(TColProdutos* Produtos, std::string& Texto) {
    Texto.clear();
    if (!Produtos || Produtos->Count() == 0) return;
    std::vector<std::string> grupos;
    // One entry per product, repeated groups included, so the number of entries equals the number
    // of parameters PGRUPO1, PGRUPO2 and so on that are bound below.
    for (int i = 0; i < Produtos->Count(); ++i) grupos.push_back(Produtos->GetItem(i)->CodGrupo);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlGruposProdutos(static_cast<int>(grupos.size())));
    for (std::size_t i = 0; i < grupos.size(); ++i)
        q->ParamByName("PGRUPO" + std::to_string(i + 1)).AsString(grupos[i].substr(0, 3));
    q->Open();
    // Each name is followed by the separator, the last one too: two groups give "A; B; ".
    for (; !q->Eof(); q->Next()) Texto += consultas::Texto(*q, "DESCRICAO") + "; ";
}

// CodCliente is cleared first, so an empty result means not found whichever path is taken.
void TDmFireBird::BuscaClientePorCpf(const std::string& CgcCpf, std::string& CodCliente) {
    CodCliente.clear();
    // 18 characters is the length of a CNPJ with its punctuation; a longer text is answered as not
    // found without a query.
    if (!consultas::CabeNaColuna(CgcCpf, 18)) return;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlClientePorCpf());
    q->ParamByName("PCgcCpf").AsString(CgcCpf);
    q->Open();
    if (q->Eof()) {
        // The second search runs only when the first finds nothing, and reuses the query object.
        // The final reading therefore takes the code from whichever search ran last.
        q->SetSQL(catalogo::SqlPretercPorCpf());
        q->ParamByName("PCGCCPF").AsString(CgcCpf);
        q->Open();
    }
    if (!q->Eof()) CodCliente = Texto(*q, "CODCLIENTE");
}

bool TDmFireBird::ExisteMovimentoEncerra() {
    std::unique_ptr<plat::db::Query> qryEncerra;
    CriaQuery(qryEncerra);
    qryEncerra->SetSQL(catalogo::SqlExisteMovimentoEncerra());
    qryEncerra->Open();
    return !qryEncerra->Eof();
}

bool TDmFireBird::ExisteIntegracaoPendente() {
    std::unique_ptr<plat::db::Query> qryMvIntegGeral;
    CriaQuery(qryMvIntegGeral);
    qryMvIntegGeral->SetSQL(catalogo::SqlExisteIntegracaoPendente());
    qryMvIntegGeral->Open();
    return !qryMvIntegGeral->Eof();
}

bool TDmFireBird::ExistePrecoOperadora(const std::string& Referencia) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlExistePrecoOperadora());
    q->ParamByName("PReferencia").AsString(Referencia);
    q->Open();
    return !q->Eof();
}

// Tells whether the logged operator has a cash opening. When neither the closing per ECF nor the
// use of openings is configured, none is required and the answer is true.
bool TDmFireBird::ExisteAberturaCaixa() {
    const TParamsEcf& p = params_;
    if (p.UsaFechamentoCaixaporEcf != 1 && p.UsaAberturaCaixa != "S") return true;
    // The operator comes from an optional callback; if it is not installed the user is bound
    // empty.
    const std::string usuario = UsuarioOperadorLogado ? UsuarioOperadorLogado() : std::string();
    plat::TDateTime data = consultas::DataMovimento();
    // Under the closing per ECF the day searched is that of the open cash opening, not the
    // movement date, since an opening may have been made on an earlier day. Without the callback
    // that supplies it the answer is false.
    if (p.UsaFechamentoCaixaporEcf == 1) {
        // The date of the open cash opening comes from the cash-opening operations.
        if (!DataAberturaCaixaAberta) return false;
        data = DataAberturaCaixaAberta();
    }
    // The checkout restricts the search only when its use is on and its number is positive. The
    // same flag picks the statement and decides whether PIdCaixa is bound.
    const bool porCheckout = p.UsaIdentificadorCheckout && p.CheckoutId > 0;
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlAberturaCaixa(porCheckout));
    q->ParamByName("PUsuario").AsString(usuario);
    q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(p));
    q->ParamByName("PData").AsDate(data);
    if (porCheckout) q->ParamByName("PIdCaixa").AsInteger(p.CheckoutId);
    q->Open();
    return consultas::Inteiro(*q, "TOTAL") > 0;
}

// Makes the server database the main one. It does nothing without a server connection object, or
// when the main connection already uses the server's path, so a repeated call has no effect.
void TDmFireBird::AlternaParaBaseServidor() {
    if (!CnMirvanoServ) return;
    if (CnMirvano && params_.CaminhoBanco == params_.CaminhoBancoServ) return;
    Desconecta();
    plat::db::TConnectionParams cp;
    cp.database = params_.CaminhoBancoServ;
    // The user is replaced only when one is configured; otherwise the initial value of the
    // connection parameters stays.
    if (!params_.UsuarioBancoServ.empty()) cp.user = params_.UsuarioBancoServ;
    cp.password = params_.SenhaBancoServ;
    cp.lockTimeout = params_.EsperaBloqueio;
    // Opened before the exchange: if opening throws, CnMirvano and the paths below have not been
    // changed yet, although Desconecta has already run.
    if (!CnMirvanoServ->Connected()) CnMirvanoServ->Open(cp);
    // The server connection becomes the main one, and the shared holder follows it.
    CnMirvano = std::move(CnMirvanoServ);
    // The move left this pointer empty, so a new object takes its place. The shared holder is
    // updated next because the connection it pointed to has been replaced.
    CnMirvanoServ = CriaConexaoServidor();
    TConexao::getInstancia().setConexao(CnMirvano.get());
    // With the paths made equal, the test at the top recognises that the switch has been made.
    params_.CaminhoBanco = params_.CaminhoBancoServ;
    params_.CaminhoBancoAtual = params_.CaminhoBancoServ;
}
