// Loading a note into the DANFE data module: the issuer, the items, the payments and the note's
// header, texts and visibility, for notes read with either binding.
#include <algorithm>
#include <exception>

#include "core/funcoes.h"
#include "devices-interface/controlepdv.h"
#include "devices/eletronicos/configuracaonfce.h"
#include "fiscal-docs/danfe/controlenfcecompleto.h"
#include "fiscal-docs/danfe/danfe_comum.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"

namespace {

using plat::Trim;

// Used by carregaPagamentosRJ and carregaPagamentos. It has no row for codes such as 17, so Rotulo
// prints "17" itself there, while the 400 table below prints "PIX".
const char* const kPagamentosSubset[][2] = {{"01", "Dinheiro"},          {"02", "Cheque"},
                                            {"03", "Cartao de Credito"}, {"04", "Cartao de Debito"},
                                            {"05", "Credito Loja"},      {"99", "Outros"}};
// Used only by carregaPagamentos400. Code 05 reads differently here than in the shorter table, so
// the two cannot be merged without changing printed text.
const char* const kPagamentos400[][2] = {
    {"01", "Dinheiro"},
    {"02", "Cheque"},
    {"03", "Cartao de Credito"},
    {"04", "Cartao de Debito"},
    {"05", "Cartão da Loja"},
    {"10", "Vale Alimentação"},
    {"11", "Vale Refeição"},
    {"12", "Vale Presente"},
    {"13", "Vale Combustível"},
    {"15", "Boleto Bancário"},
    {"16", "Depósito Bancário"},
    {"17", "PIX"},
    {"18", "Transferência/Carteira Digital"},
    {"19", "Programa de fidelidade, Cashback, Crédito Virtual"},
    {"20", "Pix Offline"},
    {"21", "Crédito em Loja"},
    {"99", "Outros"}};

// A code outside the table shows its own code, so the row still says what was paid.
template <std::size_t N>
std::string Rotulo(const char* const (&tabela)[N][2], const std::string& codigo) {
    // The match is exact, so callers trim and upper-case the code first; " 01" would not find its
    // label.
    for (const auto& l : tabela)
        if (codigo == l[0]) return l[1];
    return codigo;
}

// Note amounts arrive with a decimal point and the parser is given a comma: "12.50" becomes
// "12,50" and then 12.5. Blank or unreadable text counts as 0, so a bad amount does not raise an
// error here.
double Numero(const std::string& xml) { return plat::StrToFloatDef(plat::ReplaceAll(Trim(xml), ".", ","), 0); }

// May return null; each caller in these functions tests the pointer before using it.
TParamsEcf* Params() { return ParamsEcf(); }

// The item's discount as the invoice records it (DESCONTOVLR of the NFSAIDI row; every row of
// the product when the item number is empty, for notes that group repeated items).
double DescontoItem(plat::db::Connection& cn, const std::string& empresa, const std::string& numero,
                    const std::string& item, const std::string& produto, const std::string& serie) {
    plat::db::Query q(cn);
    q.SetSQL(std::string("SELECT SUM(DESCONTOVLR) AS D FROM NFSAIDI WHERE CODEMPRESA = :E AND NUMNF = :N AND SERIE = :S "
                         "AND CODPROD = :P") + (item.empty() ? "" : " AND ID_ITEM = :I"));
    q.ParamByName("E").AsString(empresa);
    q.ParamByName("N").AsString(numero);
    // Queries on the note tables convert the series with (true, false), while the series that gets
    // printed uses (false, false). Mixing them up could make the lookup miss the row.
    q.ParamByName("S").AsString(TFuncoes::converteSerie(serie, true, false));
    q.ParamByName("P").AsString(produto);
    if (!item.empty()) q.ParamByName("I").AsInteger(plat::StrToIntDef(item, 0));
    q.Open();
    // A SUM without GROUP BY yields one row even when nothing matches, with a null value. The
    // IsNull test is therefore what turns "no such item" into 0.
    return q.Eof() || q.FieldByName("D").IsNull() ? 0.0 : q.FieldByName("D").AsFloat();
}

using danfenfce::Texto;

// Turns a database null into 0, so amounts from left-joined tables, such as the change from
// ENCEFAT, can be compared and added directly.
double Valor(plat::db::Query& q, const char* campo) {
    auto f = q.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

} // namespace

// ---------------------------------------------------------------- issuer

bool TControleNFCeCompleto::configura(const TNotaDanfe& nota, const std::string& logomarca, TLayoutNFCe& layout) {
    // Rebuilds the single issuer row of cdsFilial from the note itself, not from the branch table,
    // and then sets the logo on the layout. An exception in any of these steps becomes a message
    // and a false result.
    try {
        TdmDANFE& dm = TdmDANFE::Instancia();
        plat::RowSet& f = dm.cdsFilial;
        f.EmptyDataSet();
        f.Append();
        const auto& e = nota.emitente;
        f.FieldByName("RazaoSocial").AsString(e.xNome);
        f.FieldByName("CNPJ").AsString(e.CNPJ);
        f.FieldByName("InscEst").AsString(e.IE);
        // The municipal registration is filled in only for state AM with municipality code
        // 1302603. configuraVisibilidade shows "MunicipioFilial" only when this field has text, so
        // this condition also decides whether that line prints.
        if (e.UF == "AM" && Trim(e.cMun) == "1302603" && !Trim(e.IM).empty()) f.FieldByName("InscMun").AsString(e.IM);
        // The separator belongs to the complement, so an address without one has no stray dash:
        // "Rua A, 10 - Sala 2, Centro" against "Rua A, 10, Centro".
        const std::string complemento = Trim(e.xCpl).empty() ? std::string() : " - " + Trim(e.xCpl);
        f.FieldByName("Endereco").AsString(e.xLgr + ", " + e.nro + complemento + ", " + e.xBairro);
        f.FieldByName("Cidade").AsString(e.xMun + " - " + e.UF);
        f.FieldByName("EnderecoCompleto").AsString(e.xLgr + ", " + e.nro + complemento + ", " + e.xBairro + ", " + e.xMun +
                                                   " - " + e.UF);
        f.FieldByName("Estado").AsString(e.UF);
        f.Post();
        TParamsEcf* p = Params();
        // The image is assigned only if the file exists and economy printing is off. With no
        // parameters loaded, economy printing counts as off and the logo is used.
        if (!logomarca.empty() && plat::FileExists(logomarca) && !(p && p->ImpressaoEconomica))
            if (plat::report::ReportObject* o = layout.FindObject("LogoEmpresa")) o->imageFile = logomarca;
        // Set only once the issuer row is posted and the logo step has passed, so an exception
        // above never turns it on.
        danfeConfigurado = true;
        return true;
    } catch (const std::exception& ex) {
        ExibeMensagem(std::string("Não foi possível configurar o DANFE!\r") + ex.what(), tmErro, btOk);
        return false;
    }
}

// Both entry points do the same work, because the issuer block does not depend on the layout
// version.
bool TControleNFCeCompleto::configuraDanfe(const TNotaDanfe& nota, const std::string& logomarca, TLayoutNFCe& layout) {
    return configura(nota, logomarca, layout);
}

bool TControleNFCeCompleto::configuraDanfe400(const TNotaDanfe& nota, const std::string& logomarca, TLayoutNFCe& layout) {
    return configura(nota, logomarca, layout);
}

// ---------------------------------------------------------------- items

bool TControleNFCeCompleto::carregaItens(const std::vector<TNotaDanfe::Item>* itens, bool layout400) {
    // Checked before the dataset is emptied, so a call without items warns the operator and leaves
    // the rows of cdsItensVenda as they were.
    if (!itens || itens->empty()) {
        ExibeMensagem("Nenhum item da venda foi encontrado para ser impresso!", tmErro, btOk);
        return false;
    }
    TdmDANFE& dm = TdmDANFE::Instancia();
    plat::RowSet& d = dm.cdsItensVenda;
    d.EmptyDataSet();
    TConfiguracaoNFCe* cfg = getConfiguracao();
    // Without a configuration object, quantities print with 3 decimals and unit prices with 2.
    const int casasQtd = cfg ? cfg->CasasDecimaisQuantidade : 3;
    const int casasVlr = cfg ? cfg->CasasDecimaisValor : 2;
    // Both flags stay false for the older layout, without a connection, when the company has no
    // PARANFCE row, or when the query fails. The items then print with zero discount instead of
    // stopping the receipt.
    bool porItem = false, agrupa = false;
    if (layout400 && getConexao()) {
        try {
            plat::db::Query q(*getConexao());
            q.SetSQL("SELECT EXIBEDESCONTOITENS, AGRUPARITENSREPETIDOS FROM PARANFCE WHERE CODEMPRESA = :E");
            // danfeEmpresa, danfeNumero and danfeSerie are only read in this function. They must
            // already identify the note when the 400 items are loaded, or the settings and
            // discounts will not be found.
            q.ParamByName("E").AsString(danfeEmpresa);
            q.Open();
            if (!q.Eof()) {
                porItem = Trim(Texto(q, "EXIBEDESCONTOITENS")) == "1";
                agrupa = Trim(Texto(q, "AGRUPARITENSREPETIDOS")) == "1";
            }
        } catch (const std::exception&) {
        }
    }
    int i = 0;
    for (const auto& it : *itens) {
        ++i;
        d.Append();
        // The printed number is the position in the list, padded to three digits ("001"), and not
        // the note's own nItem. The discount lookup below uses nItem instead.
        d.FieldByName("Item").AsString(plat::PadLeft(plat::IntToStr(i), 3, '0'));
        std::string codigo = it.cProd;
        // Short codes are trimmed and zero-filled to six characters, so "123" prints as "000123".
        // Longer codes keep their text exactly, spaces included.
        if (Trim(codigo).size() <= 6) codigo = plat::PadLeft(Trim(codigo), 6, '0');
        d.FieldByName("Codigo").AsString(codigo);
        d.FieldByName("Descricao").AsString(codigo + "  " + it.xProd);
        d.FieldByName("Quantidade").AsString(formataDecimais(casasQtd, Numero(it.qCom)));
        d.FieldByName("Unidade").AsString(it.uCom);
        d.FieldByName("VlrUnitario").AsString(formataDecimais(casasVlr, Numero(it.vUnCom)));
        // The line total has two decimals whatever the configuration says; only quantity and unit
        // price follow the configured precision.
        d.FieldByName("VlrTotal").AsString(formataDecimais(2, Numero(it.vProd)));
        double desconto = 0, liquido = 0;
        if (porItem && getConexao()) {
            // When repeated items are grouped, the item number is passed empty, so the query sums
            // the discounts of all rows of that product in the invoice. Otherwise only the row
            // with this nItem counts.
            desconto = DescontoItem(*getConexao(), danfeEmpresa, danfeNumero, agrupa ? std::string() : it.nItem,
                                    it.cProd, danfeSerie);
            const double vProd = Numero(it.vProd);
            // A net value is worked out only when there is a discount: 10.00 less 2.50 gives 7.50,
            // and a discount above the item value stops at 0. Without a discount the field holds
            // 0, not the full price.
            liquido = desconto > 0 && vProd > 0 ? std::max(0.0, vProd - desconto) : 0;
        }
        d.FieldByName("VlrDescontoItem").AsString(formataDecimais(2, desconto));
        d.FieldByName("VlrLiquido").AsString(formataDecimais(2, liquido));
        d.Post();
    }
    return true;
}

bool TControleNFCeCompleto::carregaItensDanfe(const std::vector<TNotaDanfe::Item>* itens) { return carregaItens(itens, false); }

bool TControleNFCeCompleto::carregaItensDanfe400(const std::vector<TNotaDanfe::Item>* itens) { return carregaItens(itens, true); }

// ---------------------------------------------------------------- payments

bool TControleNFCeCompleto::carregaPagamentosRJ(const TNotaDanfe& nota) {
    // Lists each payment exactly as the note has it: zero amounts are kept and no change is added,
    // unlike carregaPagamentos.
    plat::RowSet& p = TdmDANFE::Instancia().cdsFormasPagto;
    // carregaDados later appends the total and change rows to this same dataset without clearing
    // it. Payments must therefore be loaded first, since loading them afterwards would wipe those
    // rows.
    p.EmptyDataSet();
    for (const auto& pg : nota.pag) {
        p.Append();
        p.FieldByName("FormaPagamento").AsString(Rotulo(kPagamentosSubset, plat::UpperCase(Trim(pg.tPag))));
        p.FieldByName("ValorPago").AsString(formataDecimais(2, Numero(pg.vPag)));
        p.Post();
    }
    return true;
}

// The change comes in as a parameter because it is not read from the note here; trocoDaVenda looks
// up the value for a sale.
bool TControleNFCeCompleto::carregaPagamentos(const TNotaDanfe& nota, double troco) {
    plat::RowSet& p = TdmDANFE::Instancia().cdsFormasPagto;
    p.EmptyDataSet();
    for (const auto& pg : nota.pag) {
        const double v = Numero(pg.vPag);
        // Zero, negative and unreadable amounts all end up at or below 0 and produce no row.
        if (v <= 0) continue;
        const std::string codigo = plat::UpperCase(Trim(pg.tPag));
        p.Append();
        p.FieldByName("FormaPagamento").AsString(Rotulo(kPagamentosSubset, codigo));
        // Cash shows what the customer handed over, not what was kept: 45.00 in the note with 5.00
        // change prints as 50.00. Other payment kinds print their own value.
        p.FieldByName("ValorPago").AsString(formataDecimais(2, codigo == "01" ? v + troco : v));
        p.Post();
    }
    return true;
}

bool TControleNFCeCompleto::carregaPagamentos400(const TNotaDanfe& nota) {
    plat::RowSet& p = TdmDANFE::Instancia().cdsFormasPagto;
    p.EmptyDataSet();
    for (const auto& pg : nota.pag) {
        std::string codigo = plat::UpperCase(Trim(pg.tPag));
        // Code 90 has no row in the table and would print as a bare number, so it is shown under
        // the label of 99, "Outros".
        if (codigo == "90") codigo = "99";
        p.Append();
        p.FieldByName("FormaPagamento").AsString(Rotulo(kPagamentos400, codigo));
        p.FieldByName("ValorPago").AsString(formataDecimais(2, Numero(pg.vPag)));
        p.Post();
    }
    return true;
}

// Gives 0 when there is no connection, no matching sale or a null amount. Unlike most lookups here
// it does not catch exceptions, so a database error reaches the caller.
double TControleNFCeCompleto::trocoDaVenda(const std::string& codEmpresa, const std::string& documento) {
    if (!getConexao()) return 0;
    plat::db::Query q(*getConexao());
    q.SetSQL("SELECT VLRTROCO FROM ENCEFAT WHERE CODEMPRESA = :E AND TIPOPEDIDO = '56' AND CODPEDIDO = :P");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("P").AsString(documento);
    q.Open();
    return q.Eof() ? 0.0 : Valor(q, "VLRTROCO");
}

// ---------------------------------------------------------------- texts

std::string TControleNFCeCompleto::textoTributosAprox(double f, double e, double m, const std::string& chave) {
    // Joins only the parts above zero, with "e" before the last one. All three give "x Federal, y
    // Estadual e z Municipal"; without the municipal part it becomes "x Federal e y Estadual".
    auto fmt = [](double v) { return plat::FormatFloat("###,###,##0.00", v); };
    std::string texto;
    if (f > 0) texto = fmt(f) + " Federal";
    if (e > 0) {
        // The comma is right only when a municipal part is still to come; otherwise the state part
        // is the last one and takes "e".
        if (!texto.empty() && m > 0) texto += ", " + fmt(e) + " Estadual";
        else if (!texto.empty()) texto += " e " + fmt(e) + " Estadual";
        else texto = fmt(e) + " Estadual";
    }
    if (m > 0) texto = texto.empty() ? fmt(m) + " Municipal" : texto + " e " + fmt(m) + " Municipal";
    // With no tax amounts there is no text at all, and the source lookup below is skipped.
    if (texto.empty()) return std::string();
    std::string fonte;
    if (getConexao()) {
        try {
            plat::db::Query q(*getConexao());
            q.SetSQL("SELECT FONTETRIBUTOAPROX FROM PARAMECF WHERE CODEMPRESA = :E");
            // The company of the note being printed takes priority; the till's company is used
            // only when that is still empty. carregaDados fills danfeEmpresa before calling, so
            // there the fallback is not needed unless its own company argument is empty.
            q.ParamByName("E").AsString(danfeEmpresa.empty() && ControlePDV() ? ControlePDV()->getCodEmpresa() : danfeEmpresa);
            q.Open();
            if (!q.Eof()) fonte = Texto(q, "FONTETRIBUTOAPROX");
        } catch (const std::exception& ex) {
            // A failed read is reported, but the tax text is still returned, only with a blank
            // source.
            ExibeMensagem(std::string("Ocorreu um Erro ao tentar ler a tabela ParamEcf.\r") + ex.what(), tmErro, btOk);
        }
    }
    return "Trib aprox R$: " + texto + " Fonte: " + fonte + " " + chave;
}

// Builds a one-line address, preferring the customer's delivery address and falling back to the
// one kept for invoices. Any failure gives an empty string, which makes configuraVisibilidade hide
// the delivery section.
std::string TControleNFCeCompleto::enderecoEntrega(const std::string& codCliente) {
    if (!getConexao()) return std::string();
    try {
        TParamsEcf* p = Params();
        const bool entrega = p && Trim(p->UsaEndEntregaVendaDomicilio) == "1";
        std::string end, num, comp, bairro, uf, cidade;
        bool achou = false;
        if (entrega) {
            plat::db::Query q(*getConexao());
            q.SetSQL("SELECT C.ENDERECOENT, C.NUMEROENT, C.COMPLEMENTOENT, C.BAIRROENT, C.ESTADOENT, CI.CIDADE "
                     "FROM CLIENTE C LEFT JOIN CIDADES CI ON CI.CODCIDADE = C.CODCIDADEENT WHERE C.CODCLIENTE = :C");
            q.ParamByName("C").AsString(codCliente);
            q.Open();
            // A customer row alone is not enough: with a blank street the whole delivery address
            // is ignored, so parts of the two addresses are never mixed.
            if (!q.Eof() && !Trim(Texto(q, "ENDERECOENT")).empty()) {
                achou = true;
                end = Texto(q, "ENDERECOENT"), num = Texto(q, "NUMEROENT"), comp = Texto(q, "COMPLEMENTOENT"),
                bairro = Texto(q, "BAIRROENT"), uf = Texto(q, "ESTADOENT"), cidade = Texto(q, "CIDADE");
            }
        }
        if (!achou) {
            plat::db::Query q(*getConexao());
            // COMPCLIE is joined strictly, so a customer without a row there returns nothing. The
            // city is a left join, and a missing one only drops that part of the text.
            q.SetSQL("SELECT CC.ENDERECONFE, CC.NUMERONFE, CC.COMPLEMENTONFE, CC.BAIRRONFE, CC.ESTADONFE, CI.CIDADE "
                     "FROM CLIENTE C JOIN COMPCLIE CC ON CC.CODCLIENTE = C.CODCLIENTE "
                     "LEFT JOIN CIDADES CI ON CI.CODCIDADE = C.CODCIDADENFE WHERE C.CODCLIENTE = :C");
            q.ParamByName("C").AsString(codCliente);
            q.Open();
            if (q.Eof()) return std::string();
            end = Texto(q, "ENDERECONFE"), num = Texto(q, "NUMERONFE"), comp = Texto(q, "COMPLEMENTONFE"),
            bairro = Texto(q, "BAIRRONFE"), uf = Texto(q, "ESTADONFE"), cidade = Texto(q, "CIDADE");
        }
        std::string t;
        // Adds the label together with the value, so an empty part leaves no orphan label: "Rua A
        // N°: 10 Bairro: Centro" when there is no complement.
        auto parte = [&t](const std::string& rotulo, const std::string& v) {
            if (!Trim(v).empty()) t += rotulo + v;
        };
        parte("", end);
        parte(" N°: ", num);
        parte(" Compl.: ", comp);
        parte(" Bairro: ", bairro);
        parte(" Cidade: ", cidade);
        parte(" UF: ", uf);
        return t;
    } catch (const std::exception&) {
        return std::string();
    }
}

// Collapses runs of spaces and drops leading ones, so "  a   b" becomes "a b". Line breaks are
// kept, and one trailing space can remain, which is why the caller trims first.
std::string TControleNFCeCompleto::removeEspacosRepetidos(const std::string& texto) {
    std::string r;
    for (char c : texto) {
        if (c == ' ' && (r.empty() || r.back() == ' ')) continue;
        r += c;
    }
    return r;
}

std::string TControleNFCeCompleto::comprovantesCartao() {
    TEncerramento* enc = Encerramento;
    // Receipts come from the sale currently being closed, not from the database, so without that
    // object there is nothing to add.
    if (!enc || !enc->Cartoes) return std::string();
    TParamsEcf* p = Params();
    const int economicaTEF = p ? p->ImpressaoEconomicaTEF : 0;
    std::string t;
    for (int i = 0; i < enc->Cartoes->Count(); ++i) {
        TCartao* c = enc->Cartoes->GetItem(i);
        t += "\r\n";
        // The short copy is preferred when the card has one; otherwise the full first copy is
        // used. The pointer refers to lines held by the card object, so it is valid only while
        // that object lives.
        const std::vector<std::string>* linhas = c->ViaReduzida ? &*c->ViaReduzida : &c->Via1;
        // The receipt lines are joined with spaces into running text to save paper; only the break
        // before each card remains.
        for (const std::string& l : *linhas) t += l + " ";
        const std::string doc = c->Documento;
        // The document holds the series in characters 1 to 2 and the number in 3 to 8: "01000123"
        // gives number 000123 and series 01. This reference is added only when
        // ImpressaoEconomicaTEF is 0.
        if (economicaTEF == 0 && !doc.empty() && !Trim(t).empty())
            t += "        NFCE: " + plat::Copy(doc, 3, 6) + "  Série: " +
                 TFuncoes::converteSerie(plat::Copy(doc, 1, 2), false, false);
    }
    // Trimming removes the break placed before the first card, and the padding before "NFCE:"
    // shrinks to one space.
    return removeEspacosRepetidos(Trim(t));
}

// Finds the seller through the stored note. No connection, no matching seller, a blank code or a
// query error all give an empty text, so the seller line is simply left out.
std::string TControleNFCeCompleto::vendedorDaNota(const std::string& codEmpresa, const std::string& numero,
                                                  const std::string& serie) {
    if (!getConexao()) return std::string();
    try {
        plat::db::Query q(*getConexao());
        q.SetSQL("SELECT N.CODVENDEDOR, V.NOME FROM NFSAIDC N JOIN VENDEND V ON V.CODVENDEDOR = N.CODVENDEDOR "
                 "WHERE N.CODEMPRESA = :E AND N.NUMNF = :N AND N.SERIE = :S");
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(TFuncoes::converteSerie(serie, true, false));
        q.Open();
        if (q.Eof() || Trim(Texto(q, "CODVENDEDOR")).empty()) return std::string();
        return "Vendedor: " + Texto(q, "CODVENDEDOR") + "-" + Texto(q, "NOME");
    } catch (const std::exception&) {
        return std::string();
    }
}

// Returns the configured path without checking that the file exists. configuraVisibilidade uses it
// to decide whether the logo object is shown.
std::string TControleNFCeCompleto::buscaArquivoLogomarca(const std::string& codEmpresa) {
    if (!getConexao()) return std::string();
    try {
        plat::db::Query q(*getConexao());
        q.SetSQL("SELECT ARQUIVOLOGOMARCA FROM PARANFCE WHERE CODEMPRESA = :E");
        q.ParamByName("E").AsString(codEmpresa);
        q.Open();
        return q.Eof() ? std::string() : Trim(Texto(q, "ARQUIVOLOGOMARCA"));
    } catch (const std::exception&) {
        return std::string();
    }
}

// ---------------------------------------------------------------- header

namespace {

// The header query: the note, its NFC-e row, customer, branch, the query-service and QR addresses,
// the CSC and the sale's change.
const char* const kSqlDadosDanfe =
    "SELECT N.TOTALNF, N.VLRTOTALTRIBUTOS, N.VLRAPROXTRIBFEDERAL, N.VLRAPROXTRIBESTADUAL, N.VLRAPROXTRIBMUNICIPAL, "
    "N.CHAVEIBPT, N.CANCELADO, N.DT_EMISSAO AS DATAHORAEMISSAO, N.DADOSADIC, COALESCE(N.CODDAV, '') AS CODDAV, "
    "COALESCE(N.FRETE, 0) AS FRETE, N.ENTREGADOMICILIO, C.CHAVEACESSO, C.PROTOCOLO, C.DATAHORAPROTOCOLO, C.QRCODE, "
    "C.MENSAGEMSEFAZ, C.CODMENSAGEMSEFAZ, CL.CGCCPF, CL.PESSOA_FJ, CL.CODCLIENTE, CL.ESTADO AS ESTADOCLIENTE, "
    "F.ESTADO, WS.URLWS, QR.URLWS AS URLQR, P.IDTOKEN, P.CODIGOTOKEN, E.VLRTROCO "
    "FROM NFSAIDC N "
    "LEFT JOIN ENCEFAT E ON E.CODEMPRESA = N.CODEMPRESA AND E.TIPOPEDIDO = N.TIPOPEDIDO AND E.CODPEDIDO = N.CODPEDIDO "
    "JOIN COMPLNFCE C ON C.CODEMPRESA = N.CODEMPRESA AND C.NUMNFCE = N.NUMNF AND C.SERIE = N.SERIE "
    "JOIN FILIAIS F ON F.CODEMPRESA = N.CODEMPRESA "
    "LEFT JOIN CLIENTE CL ON CL.CODCLIENTE = N.CODCLIENTE "
    "JOIN PARANFCE P ON P.CODEMPRESA = N.CODEMPRESA "
    "JOIN PARANFCEWS WS ON WS.UFWS = F.ESTADO AND WS.TIPOAMB = P.TIPOAMBIENTE AND WS.VERSAOXML = P.VERSAOCONSSITXML "
    "AND WS.TIPOWS = 'C' "
    "JOIN PARANFCEWS QR ON QR.UFWS = F.ESTADO AND QR.TIPOAMB = P.TIPOAMBIENTE AND QR.VERSAOXML = P.VERSAOCONSSITXML "
    "AND QR.TIPOWS = 'Q' "
    "WHERE N.CODEMPRESA = :PCODEMPRESA AND N.NUMNF = :PNUMNF AND N.SERIE = :PSERIE";

// Works by fixed positions and ignores seconds and time zone, so the hour prints as written in the
// note. Text shorter than 16 characters is returned unchanged.
std::string DataXML(const std::string& d) {
    // "yyyy-mm-ddThh:nn..." -> "dd/mm/yyyy hh:nn"
    if (d.size() < 16) return d;
    // For example, "2024-03-05T14:07:33-03:00" becomes "05/03/2024 14:07".
    return d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4) + " " + d.substr(11, 5);
}

} // namespace

// Fills the single header row, adjusts the layout and then adds the closing payment rows. Amounts
// and customer come from the note; protocol, addresses, taxes and messages come from the database.
bool TControleNFCeCompleto::carregaDados(plat::db::Connection& conexao, const std::string& codEmpresa,
                                         const std::string& numero, const std::string& serie, bool contingencia, int via,
                                         const TNotaDanfe& nota, TLayoutNFCe& layout, bool layout400) {
    try {
        TdmDANFE& dm = TdmDANFE::Instancia();
        TParamsEcf* p = Params();
        // Must come before textoTributosAprox, which reads danfeEmpresa. A value set earlier is
        // kept.
        if (danfeEmpresa.empty()) danfeEmpresa = codEmpresa;
        plat::db::Query q(conexao);
        q.SetSQL(kSqlDadosDanfe);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMNF").AsString(numero);
        q.ParamByName("PSERIE").AsString(TFuncoes::converteSerie(serie, true, false));
        q.Open();
        plat::RowSet& n = dm.cdsInfoNota;
        n.EmptyDataSet();
        // Several tables are joined strictly, so a missing COMPLNFCE, PARANFCE or service address
        // row for the state, environment and version also ends here. The result is false with no
        // message, and the header dataset is left empty.
        if (q.Eof()) return false;
        n.Append();
        // This is the gross total of services plus products, before discount and surcharge; the
        // amount due is vNF, further down.
        n.FieldByName("ValorTotalNota").AsString(formataDecimais(2, Numero(nota.vServ) + Numero(nota.vProd)));
        n.FieldByName("Desconto").AsString(formataDecimais(2, Numero(nota.vDesc)));
        n.FieldByName("Acrescimo").AsString(formataDecimais(2, Numero(nota.vOutro)));
        n.FieldByName("ValorPagar").AsString(formataDecimais(2, Numero(nota.vNF)));
        std::string semZeros = numero;
        while (semZeros.size() > 1 && semZeros.front() == '0') semZeros.erase(0, 1);
        n.FieldByName("NumNota").AsString(semZeros);
        n.FieldByName("Serie").AsString(TFuncoes::converteSerie(serie, false, false));
        n.FieldByName("DataHoraEmissao").AsString(DataXML(nota.dhEmi));
        n.FieldByName("LinkConsultaChaveAcesso").AsString(Texto(q, "URLWS"));
        // The Id carries a three-character prefix before the 44-digit access key, so the key
        // starts at index 3. An Id with nothing after the prefix gives an empty key.
        const std::string chave = nota.Id.size() > 3 ? nota.Id.substr(3, 44) : std::string();
        n.FieldByName("ChaveAcesso").AsString(TClassGerarXmlNfe::FormataChaveAcesso(chave));
        n.FieldByName("ProtocoloAutorizacao").AsString(Texto(q, "PROTOCOLO"));
        // The field is written only when there is a protocol date, as a note not yet authorised
        // has none.
        if (!q.FieldByName("DATAHORAPROTOCOLO").IsNull())
            n.FieldByName("DataHoraProtocolo")
                .AsString(plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", q.FieldByName("DATAHORAPROTOCOLO").AsDateTime()));
        const std::string dadosAdic = Texto(q, "DADOSADIC");
        std::string tributos = textoTributosAprox(Valor(q, "VLRAPROXTRIBFEDERAL"), Valor(q, "VLRAPROXTRIBESTADUAL"),
                                                  Valor(q, "VLRAPROXTRIBMUNICIPAL"), Texto(q, "CHAVEIBPT"));
        // The additional data may already carry its own tax statement. The computed one is dropped
        // then, so the receipt does not show it twice.
        if (dadosAdic.find("Trib. aprox.:") != std::string::npos) tributos.clear();
        n.FieldByName("ValorAproxImpostos").AsString(tributos);
        n.FieldByName("Cancelado").AsString(Texto(q, "CANCELADO"));

        std::string msg;
        const std::string mensagemSefaz = Trim(Texto(q, "MENSAGEMSEFAZ"));
        // Only message code 200 with a text is printed, placed before the additional data. This
        // branch leaves out the MS notice below.
        if (Trim(Texto(q, "CODMENSAGEMSEFAZ")) == "200" && !mensagemSefaz.empty()) {
            msg = mensagemSefaz + " // " + dadosAdic;
        } else {
            msg = dadosAdic;
            // The notice needs all of these together: the 400 layout, contingency, issuer and
            // customer both in MS, and an individual customer with a document number.
            if (layout400 && contingencia && Texto(q, "ESTADO") == "MS" && Texto(q, "PESSOA_FJ") == "F" &&
                Texto(q, "ESTADOCLIENTE") == "MS" && !Trim(Texto(q, "CGCCPF")).empty())
                msg = Trim(msg) + " // " + "Para visualizar os números da Nota MS Premiada, " +
                      "consulte a Nota pela chave de acesso após autorização na SEFAZ.";
        }
        // The separator is added only when there is something before it, so the configured message
        // does not start with slashes.
        if (!Trim(msg).empty()) msg += " // ";
        if (TConfiguracaoNFCe* cfg = getConfiguracao()) msg += cfg->MensagemAdicional;
        const std::string dav = Texto(q, "CODDAV");
        if (!dav.empty()) msg += " // DAV:" + dav + " // ";
        // In either economy mode the card receipts travel inside the note's message, after the DAV
        // reference.
        if (p && (p->ImpressaoEconomica || p->ImpressaoEconomicaTEF == 1)) msg += comprovantesCartao();
        n.FieldByName("MsgInteresseContribuinte").AsString(msg);

        if (Texto(q, "ENTREGADOMICILIO") == "S") {
            const std::string end = enderecoEntrega(Texto(q, "CODCLIENTE"));
            n.FieldByName("EnderecoEntrega").AsString(end);
            // Estimates the lines needed at 60 bytes each; accented letters can count as more than
            // one byte.
            const double quociente = static_cast<double>(end.size()) / 60.0;
            if (layout400 && quociente > 1) {
                // An address of 130 bytes gives 2.17, so vezes is 2 and the heights grow by 4.0.
                // The increase is added to the current height, so passing the same layout object
                // again makes it grow again.
                const int vezes = plat::IntToStr(static_cast<int>(quociente))[0] - '0';
                for (const char* nome : {"DetalhesEntrega", "EnderecoEntrega"}) {
                    if (plat::report::Band* b = layout.FindBand(nome)) b->height += 20 * vezes / 10.0;
                    else if (plat::report::ReportObject* o = layout.FindObject(nome)) o->h += 20 * vezes / 10.0;
                }
            }
        }

        std::string documento;
        // The CPF wins if both documents are present. Foreign or missing documents leave this
        // empty and lead to the "not identified" text.
        if (!nota.destCPF.empty()) documento = "CPF: " + nota.destCPF;
        else if (!nota.destCNPJ.empty()) documento = "CNPJ: " + nota.destCNPJ;
        plat::report::ReportObject* memo = layout.FindObject("InfoNotaCPFCNPJConsumidor");
        std::string consumidor;
        // The layout named "DANFE" puts document and name on two lines and sets the alignment in
        // both cases. The others use one line and change the alignment only for an unidentified
        // customer.
        if (layout.name == "DANFE") {
            if (!documento.empty()) {
                if (memo) memo->align = plat::report::Align::Left;
                consumidor = documento + "\r" + nota.destxNome;
            } else {
                if (memo) memo->align = plat::report::Align::Center;
                consumidor = "CONSUMIDOR \rNAO IDENTIFICADO";
            }
        } else if (!documento.empty()) {
            consumidor = !nota.destxNome.empty() ? documento + " - " + nota.destxNome : (layout400 ? documento + " " : documento);
        } else {
            if (memo) memo->align = plat::report::Align::Center;
            consumidor = "CONSUMIDOR NAO IDENTIFICADO";
        }
        // The cut to 50 bytes comes after the text is built, so a long name is shortened and the
        // document in front of it stays.
        if (p && p->ImpressaoEconomica) consumidor = consumidor.substr(0, 50);
        n.FieldByName("CPFCNPJConsumidor").AsString(consumidor);

        std::string vendedor;
        // The seller of the sale being closed takes priority. The stored note is consulted only
        // for the 400 layout, which covers reprints with no sale open.
        if (Encerramento && Encerramento->Vendedor && !Encerramento->Vendedor->CodVendedor.empty())
            vendedor = "Vendedor: " + Encerramento->Vendedor->CodVendedor + "-" + Encerramento->Vendedor->Nome;
        else if (layout400)
            vendedor = vendedorDaNota(codEmpresa, numero, serie);
        n.FieldByName("Vendedor").AsString(vendedor);
        n.FieldByName("QRCODE").AsString(Texto(q, "QRCODE"));
        n.FieldByName("Frete").AsString(formataDecimais(2, Valor(q, "FRETE")));
        // The row must be posted before configuraVisibilidade runs, because that method reads
        // discount, surcharge, freight, delivery and seller back from this dataset.
        n.Post();

        // The QR code of the note: level L, margin 1.
        if (plat::report::ReportObject* qr = layout.FindObject("QRCode")) {
            qr->qrLevel = plat::barcode::QrLevel::L;
            qr->qrMargin = 1;
        }
        configuraVisibilidade(layout, contingencia, codEmpresa, nota.homologacao());
        if (plat::report::ReportObject* v = layout.FindObject("ViaDanfe")) {
            // Any other value of via leaves the text the layout already has.
            if (via == 0) v->text = "Via Consumidor";
            else if (via == 1) v->text = "Via Estabelecimento";
        }

        plat::RowSet& fp = dm.cdsFormasPagto;
        // Appends to the payments already loaded; Codigo is filled here but not by the payment
        // loaders, so it marks these rows as summary lines.
        auto linha = [&fp](const std::string& codigo, const std::string& forma, const std::string& valor) {
            fp.Append();
            fp.FieldByName("Codigo").AsString(codigo);
            fp.FieldByName("FormaPagamento").AsString(forma);
            fp.FieldByName("ValorPago").AsString(valor);
            fp.Post();
        };
        // The older layout takes the change from the sale record: 45.00 plus 5.00 change gives
        // 50.00 paid. The 400 layout relies on the note's own vTroco. Without change neither adds
        // any rows.
        if (!layout400) {
            const double troco = Valor(q, "VLRTROCO");
            if (troco > 0) {
                linha("100", "TOTAL PAGO R$", formataDecimais(2, Valor(q, "TOTALNF") + troco));
                linha("101", "TROCO R$", formataDecimais(2, troco));
            }
        } else if (Numero(nota.vTroco) > 0) {
            linha("100", "TOTAL PAGO R$", formataDecimais(2, Numero(nota.vNF)));
            linha("101", "TROCO R$", formataDecimais(2, Numero(nota.vTroco)));
        }
        return true;
    } catch (const std::exception& ex) {
        // A failure can come after some datasets and layout objects were already changed, so on
        // false the caller should not print what was loaded.
        ExibeMensagem(ex.what(), tmInformacao, btOk);
        return false;
    }
}

bool TControleNFCeCompleto::carregaDadosDanfe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                              const std::string& numero, const std::string& serie, bool contingencia,
                                              int via, const TNotaDanfe& nota, TLayoutNFCe& layout) {
    return carregaDados(conexao, codEmpresa, numero, serie, contingencia, via, nota, layout, false);
}

bool TControleNFCeCompleto::carregaDadosDanfe400(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                 const std::string& numero, const std::string& serie, bool contingencia,
                                                 int via, const TNotaDanfe& nota, TLayoutNFCe& layout) {
    return carregaDados(conexao, codEmpresa, numero, serie, contingencia, via, nota, layout, true);
}

// ---------------------------------------------------------------- layout settings

void TControleNFCeCompleto::configuraVisibilidade(TLayoutNFCe& l, bool contingencia, const std::string& codEmpresa,
                                                  bool homologacao) {
    // Decides what shows from the data already loaded, so cdsFilial and cdsInfoNota must be filled
    // first. carregaDados calls it at the right moment for the header.
    TdmDANFE& dm = TdmDANFE::Instancia();
    // An empty dataset reads as empty text, which hides the related object instead of raising an
    // error.
    auto campo = [&dm](plat::RowSet& ds, const char* nome) {
        return ds.IsEmpty() ? std::string() : Trim(ds.FieldByName(nome).AsString());
    };
    // The amounts were stored as formatted text and are parsed back here; unreadable text counts
    // as 0 and hides the line.
    auto positivo = [&](const char* nome) {
        const std::string v = campo(dm.cdsInfoNota, nome);
        return !v.empty() && plat::StrToFloatDef(v, 0) > 0;
    };
    // Layouts differ in which objects they contain, so names absent from this one are skipped.
    // That lets one list of names serve every layout.
    auto aplica = [&l](const std::string& nome, bool v) {
        if (l.PossuiObjeto(nome) || l.FindBand(nome)) l.Visivel(nome, v);
    };
    const std::string logo = buscaArquivoLogomarca(codEmpresa);
    // Visibility follows the path configured for the company, while the image itself is set in
    // configura from the path it was given.
    aplica("LogoEmpresa", !logo.empty());
    aplica("MunicipioFilial", !campo(dm.cdsFilial, "InscMun").empty());
    for (const char* n : {"ModoContingencia", "Contingencia", "Contingencia2"}) aplica(n, contingencia);
    for (const char* n : {"AmbienteHomologacao", "Homologacao"}) aplica(n, homologacao);
    aplica("TotalDesconto", positivo("Desconto"));
    aplica("TotalAcrescimo", positivo("Acrescimo"));
    aplica("TotalFrete", positivo("Frete"));
    // A contingency note is printed before authorisation, so it has no protocol or date to show.
    for (const char* n : {"lblProtocoloAutorizacao", "InfoNotaProtocoloAutorizacao", "lblDataAutorizacao",
                          "InfoNotaDataHoraProtocolo"})
        aplica(n, !contingencia);
    // The address is loaded only when the note is marked for home delivery, so this also hides the
    // section for ordinary sales.
    aplica("DetalhesEntrega", !campo(dm.cdsInfoNota, "EnderecoEntrega").empty());
    aplica("DetalhesOperador", !campo(dm.cdsInfoNota, "Operador").empty());
    aplica("DetalhesVendedor", !campo(dm.cdsInfoNota, "Vendedor").empty());
}

void TControleNFCeCompleto::configuraMargens(TLayoutNFCe& l) {
    // The margins are reset before the parameters are checked, so values from an earlier setup do
    // not survive when none are loaded.
    l.SetVariavel("MARGEM_ESQ", "");
    l.SetVariavel("MARGEM_DIR", "");
    l.SetVariavel("MARGEM_SUP", "");
    TParamsEcf* p = Params();
    if (!p) return;
    // The layout's own printer is kept unless one is configured for the NFC-e.
    if (!p->ImpressoraNFCe.empty()) l.impressora = p->ImpressoraNFCe;
    // The variables receive quoted text: " 5 " becomes '5' and a blank margin becomes '0'.
    auto q = [](const std::string& v) { return plat::QuotedStr(Trim(v).empty() ? "0" : Trim(v)); };
    l.SetVariavel("MARGEM_ESQ", q(p->MargemEsquerda));
    l.SetVariavel("MARGEM_DIR", q(p->MargemDireita));
    l.SetVariavel("MARGEM_SUP", q(p->MargemSuperior));
}

// Takes one point off every text object and one more off the product headings and protocol fields
// listed, so a listed text object at size 8 ends at 6. Sizes are lowered from their current value,
// so a second call on the same layout shrinks them again.
void TControleNFCeCompleto::reduzFontes(TLayoutNFCe& l) {
    for (plat::report::ReportObject* o : l.TextObjects()) o->font.size -= 1;
    for (const char* n : {"lblCodProd", "lblDescProd", "lblQtdeProd", "lblUndProd", "lblVlrUnitProd", "lblVlrTotalProd",
                          "lblItemProd", "lblItem", "lblProtocoloAutorizacao", "lblDataAutorizacao",
                          "InfoNotaProtocoloAutorizacao", "InfoNotaDataHoraProtocolo"})
        if (plat::report::ReportObject* o = l.FindObject(n)) o->font.size -= 1;
}
