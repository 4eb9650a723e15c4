/*
 * Prints the DANFSE of a service invoice, and TEF vouchers or free text with the same printer
 * settings. imprimeDanfse looks up the note's order and customer, has the loaders fill the
 * datasets of the shared TdmDANFE, sets the layout's variables and visibility, then previews or
 * prints and, when mail is configured, exports a PDF. The loaders catch their own errors and
 * answer false, which keeps the layout from being printed. Free text takes a shorter path:
 * imprimeTexto builds one string and leaves the printing to imprimeComprovanteTEF.
 */
#include "fiscal-docs/danfe/controlenfsecompleto.h"

#include <exception>

#include "devices-interface/controlepdv.h"
#include "devices/registrodispositivos.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "platform/db/db.h"
#include "mail/configmail.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/logecf.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "pos-records/documents/documentosaux.h"
#include "records/filiais.h"
#include "records/sessao.h"

// Gives a layout its printer and margins; the DANFSE and the TEF voucher both pass through here
// before Prepara.
void TControleNFSeCompleto::configuraRelatorio(TLayoutNFCe& l) {
    // Blanked first, so that without settings the shared layout does not keep the margins of an
    // earlier run.
    l.SetVariavel("MARGEM_ESQ", "");
    l.SetVariavel("MARGEM_DIR", "");
    l.SetVariavel("MARGEM_SUP", "");
    TParamsEcf* p = ParamsEcf();
    if (!p) return;
    // With no NFS-e printer configured, the layout keeps the one it already has.
    if (!p->ImpressoraNFSe.empty()) l.impressora = p->ImpressoraNFSe;
    // Margins go in as quoted text, and a blank one counts as 0: " 5 " becomes a quoted 5, "" a
    // quoted 0.
    auto q = [](const std::string& v) { return plat::QuotedStr(plat::Trim(v).empty() ? "0" : plat::Trim(v)); };
    l.SetVariavel("MARGEM_ESQ", q(p->MargemEsquerda));
    l.SetVariavel("MARGEM_DIR", q(p->MargemDireita));
    l.SetVariavel("MARGEM_SUP", q(p->MargemSuperior));
}

// The configured coupon width, but at least 75, which is also the answer without settings: 60
// gives 75, 80 gives 80.
int TControleNFSeCompleto::larguraPagina() {
    TParamsEcf* p = ParamsEcf();
    return p && p->TamanhoPaginaCupom > 75 ? p->TamanhoPaginaCupom : 75;
}

// Prints a ready-made text through the ComprovanteTEF layout, which takes it from the Comprovante
// field of cdsTef. A copy count of 0 or below still prints once.
bool TControleNFSeCompleto::imprimeComprovanteTEF(const std::string& texto, int copias) {
    TdmDANFE& dm = TdmDANFE::Instancia();
    plat::RowSet& t = dm.cdsTef;
    // The dataset is held at one row: the first voucher appends it and later ones overwrite it, so
    // an old text is not printed along with the new one.
    if (t.IsEmpty()) t.Append();
    else {
        t.First();
        t.Edit();
    }
    t.FieldByName("Comprovante").AsString(texto);
    t.Post();
    TLayoutNFCe& l = dm.ComprovanteTEF;
    configuraRelatorio(l);
    TParamsEcf* p = ParamsEcf();
    l.SetVariavel("LARGURA_PAG", "75");
    // The TEF width is used as configured, without the floor of larguraPagina: 48 stays 48. The 75
    // above remains only when there are no settings.
    if (p) l.SetVariavel("LARGURA_PAG", plat::IntToStr(p->TamanhoPaginaTEF));
    bool ok = false;
    for (int i = 0; i < (copias > 0 ? copias : 1); ++i) {
        // The layout is prepared anew for every copy, with the print dialog off so that the run
        // does not stop to ask.
        l.Prepara();
        l.mostraDialogo = false;
        ok = l.Imprime();
    }
    return ok;
}

// Joins the lines into one voucher text and turns the answer of imprimeComprovanteTEF into 1 or 0.
// linhas is taken by value, so the blank lines added below do not reach the caller's list.
int TControleNFSeCompleto::imprimeTexto(TListaTextos linhas, bool recibo) {
    TdmDANFE& dm = TdmDANFE::Instancia();
    TParamsEcf* p = ParamsEcf();
    if (p && !p->ImpressoraNFSe.empty()) dm.ComprovanteTEF.impressora = p->ImpressoraNFSe;
    // The extra blank lines all go after the text, not between its lines: 3 lines with a setting
    // of 2 make 5.
    for (int i = 0; p && i < p->EspacoEntreLin; ++i) linhas.push_back(" ");
    std::string texto;
    // Each line takes exactly 50 positions: a line of 60 loses its last 10, and one of 20 gets 30
    // blanks.
    for (const std::string& l : linhas) texto += plat::PadRight(l.substr(0, 50), 50) + "\r\n";
    int copias = 0;
    // The receipt count applies only to a receipt and only above 0; otherwise the general count is
    // used. A receipt with NumeroViasRecibo 0 and NumeroVias 2 prints twice. A result of 0 still
    // gives one copy, because imprimeComprovanteTEF prints at least once.
    if (recibo && p && p->NumeroViasRecibo > 0) copias = p->NumeroViasRecibo;
    else if (p) copias = p->NumeroVias < 0 ? 0 : p->NumeroVias;
    return imprimeComprovanteTEF(texto, copias) ? 1 : 0;
}

// Fills cdsFormasPagto with one row per payment kind that has an amount, summed over the order's
// header and its card entries.
bool TControleNFSeCompleto::carregaFormasPagto(const std::string& empresa, const std::string& tipo,
                                               const std::string& pedido) {
    try {
        plat::RowSet& f = TdmDANFE::Instancia().cdsFormasPagto;
        f.EmptyDataSet();
        // Without a connection the list stays empty and this still counts as success.
        if (!getConexao()) return true;
        double soma[7] = {};
        plat::db::Query q(*getConexao());
        // The first half reads the order's own totals with zeros for cards; the second reads one
        // row per card entry, as debit when CARTAODEBITO is 'S' and as credit otherwise. UNION ALL
        // matters: a plain UNION would merge two equal card payments of 50 into one.
        q.SetSQL("SELECT COALESCE(VLRDINHEIRO, 0) AS D, COALESCE(VLRRECEBER, 0) AS R, COALESCE(VLRCHEQUE, 0) AS C, "
                 "COALESCE(VLRCHPREDATADO, 0) AS P, COALESCE(VLRBANCO, 0) AS B, 0 AS DEB, 0 AS CRE FROM ENCEFAT "
                 "WHERE CODEMPRESA = :E AND TIPOPEDIDO = :T AND CODPEDIDO = :P "
                 "UNION ALL SELECT 0, 0, 0, 0, 0, IIF(K.CARTAODEBITO = 'S', V.VALOR, 0), "
                 "IIF(K.CARTAODEBITO = 'S', 0, V.VALOR) FROM CONVENCEFAT V JOIN CARTCON K ON K.CODIGO = V.CONVENIO "
                 "WHERE V.CODEMPRESA = :E2 AND V.TIPOPEDIDO = :T2 AND V.CODPEDIDO = :P2");
        q.ParamByName("E").AsString(empresa);
        q.ParamByName("T").AsString(tipo);
        q.ParamByName("P").AsString(pedido);
        q.ParamByName("E2").AsString(empresa);
        q.ParamByName("T2").AsString(tipo);
        q.ParamByName("P2").AsString(pedido);
        // campos, soma and nomes share one index, so a new payment kind needs its place in all
        // three, in the array size and in both halves of the query.
        const char* campos[] = {"D", "R", "C", "P", "B", "DEB", "CRE"};
        // Adds up column by column: a header with 20 in cash and credit entries of 30 and 15 end
        // as D = 20 and CRE = 45.
        for (q.Open(); !q.Eof(); q.Next())
            for (int i = 0; i < 7; ++i) soma[i] += q.FieldByName(campos[i]).AsFloat();
        // Cheques and post-dated cheques share a label but stay separate sums, so an order with
        // both shows two "Cheque" rows.
        const char* nomes[] = {"Dinheiro", "Receber", "Cheque", "Cheque", "Depósito", "Cartao de Debito", "Cartao de Credito"};
        for (int i = 0; i < 7; ++i) {
            if (soma[i] == 0) continue;
            f.Append();
            f.FieldByName("FormaPagamento").AsString(nomes[i]);
            f.FieldByName("ValorPago").AsString(plat::FormatFloat("########0.00", soma[i]));
            f.Post();
        }
        return true;
    } catch (const std::exception& e) {
        // This loader only logs its failure, while the others show a message; the false answer
        // still makes imprimeDanfse skip the printing.
        TLogECF::getInstancia().Erro("TControleNFSe", std::string("Erro ao incluir as formas de pagamento no DANFSE: ") + e.what());
        return false;
    }
}

namespace {

const char* const kFalhaConfiguracao = "Não foi possível configurar o DANFSE!\r";

using plat::db::TextoAparado;

// Reads a NULL amount as 0, so sums such as the withheld total need no checks of their own.
double Real(plat::db::Query& q, const char* campo) {
    auto f = q.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}

std::string Valor(double v) { return plat::FormatFloat("########0.00", v); }

// Runs on a query of its own, so the caller's open customer row stays in place. An unknown code
// gives an empty name.
std::string NomeCidade(plat::db::Connection& c, const std::string& codCidade) {
    plat::db::Query q(c);
    q.SetSQL("SELECT CIDADE FROM CIDADES WHERE CODCIDADE = :C");
    q.ParamByName("C").AsString(codCidade);
    q.Open();
    return q.Eof() ? std::string() : TextoAparado(q, "CIDADE");
}

// The company whose note is printed: the till's own when there is a till and it has a code,
// otherwise the branch logged in to the session.
std::string EmpresaDoPdv() {
    if (ControlePDV()) {
        const std::string e = ControlePDV()->getCodEmpresa();
        if (!e.empty()) return e;
    }
    return TSessao::getInstancia().getFilialLogada().Codempresa;
}

} // namespace

// Adds a backslash only when the folder lacks a closing separator: C:\nfse with note 12, series 1
// gives C:\nfse\DANFE_NFSE12_1.pdf. An empty folder gives the bare file name.
std::string TControleNFSeCompleto::arquivoPDFDanfse(const std::string& numero, const std::string& serie) const {
    TParamsEcf* p = ParamsEcf();
    std::string pasta = p ? p->DIRETORIOXMLNFSE : std::string();
    if (!pasta.empty() && pasta.back() != '\\' && pasta.back() != '/') pasta += "\\";
    return pasta + "DANFE_NFSE" + numero + "_" + serie + ".pdf";
}

// Loads the issuer's heading and the logo. The branch comes from the session, while the note
// itself is looked up under EmpresaDoPdv.
bool TControleNFSeCompleto::carregaFilial(TLayoutNFCe& layout) {
    try {
        plat::RowSet& f = TdmDANFE::Instancia().cdsFilial;
        f.EmptyDataSet();
        plat::db::Query q(*getConexao());
        q.SetSQL("SELECT RAZAOSOCIAL, CGC, INSCEST, INSCMUNICIPAL, ENDERECO, NUMERO, COMPLEMENTO, BAIRRO, CIDADE, ESTADO, "
                 "CEP FROM FILIAIS WHERE CODEMPRESA = :E");
        q.ParamByName("E").AsString(TSessao::getInstancia().getFilialLogada().Codempresa);
        q.Open();
        // The row is added even when the branch is not found, so the heading then prints blank and
        // the answer is still true.
        f.Append();
        if (!q.Eof()) {
            const std::string endereco = TextoAparado(q, "ENDERECO") + ", " + TextoAparado(q, "NUMERO") + " " + TextoAparado(q, "COMPLEMENTO") +
                                         ", " + TextoAparado(q, "BAIRRO");
            f.FieldByName("RazaoSocial").AsString(TextoAparado(q, "RAZAOSOCIAL"));
            f.FieldByName("CNPJ").AsString(TextoAparado(q, "CGC"));
            f.FieldByName("InscEst").AsString(TextoAparado(q, "INSCEST"));
            f.FieldByName("InscMun").AsString(TextoAparado(q, "INSCMUNICIPAL"));
            f.FieldByName("Endereco").AsString(endereco);
            f.FieldByName("Cidade").AsString(TextoAparado(q, "CIDADE"));
            f.FieldByName("Estado").AsString(TextoAparado(q, "ESTADO"));
            f.FieldByName("EnderecoCompleto").AsString(endereco + " - CEP:" + TextoAparado(q, "CEP"));
        }
        f.Post();
        TParamsEcf* p = ParamsEcf();
        const std::string logo = p ? plat::MapWindowsPath(p->ArquivoLogomarcaNFSe) : std::string();
        // The image is replaced only when the configured file exists; configuraVisibilidade later
        // decides from imageFile whether the logo shows.
        if (!logo.empty() && plat::FileExists(logo))
            if (plat::report::ReportObject* o = layout.FindObject("LogoEmpresa")) o->imageFile = logo;
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem(kFalhaConfiguracao + std::string(e.what()), tmErro, btOk);
        return false;
    }
}

// Fills the single row of cdsInfoNota in two passes over the same query object: first the note's
// header and taxes, then its items joined into one service description.
bool TControleNFSeCompleto::carregaInfoNota(const std::string& codEmpresa, const std::string& numero,
                                            const std::string& serie) {
    try {
        plat::RowSet& n = TdmDANFE::Instancia().cdsInfoNota;
        n.EmptyDataSet();
        plat::db::Connection& c = *getConexao();
        plat::db::Query q(c);
        q.SetSQL("SELECT N.TOTALNF, N.NUMNF, N.SERIE, N.DT_EMISSAO, N.HORAEMISSAO, N.DESCONTOVLR, N.CANCELADO, "
                 "N.ALIQUOTASISS, N.BASEISS, N.TOTALISS, N.IRRF, N.INSSRETIDO, N.VALORPISRETIDO, N.VALORCOFINSRETIDO, "
                 "N.VALORCSLL, N.VALORCREDITOISS, N.VALORISSRETIDO, N.VLRRETPISCOFINS, L.NUMERONFSE, "
                 "L.CODIGOVERIFICACAO FROM NFSAIDC N JOIN LOTENFSE L ON L.CODEMPRESA = N.CODEMPRESA AND "
                 "L.NUMNF = N.NUMNF AND L.SERIENF = N.SERIE WHERE N.CODEMPRESA = :E AND N.NUMNF = :N AND N.SERIE = :S");
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(serie);
        q.Open();
        // Without its batch row the invoice part stays empty.
        if (q.Eof()) return true;
        n.Append();
        auto campo = [&](const char* nome, const std::string& v) { n.FieldByName(nome).AsString(v); };
        campo("ValorTotalNota", Valor(Real(q, "TOTALNF")));
        campo("NumNota", TextoAparado(q, "NUMNF"));
        campo("Serie", TextoAparado(q, "SERIE"));
        const auto data = q.FieldByName("DT_EMISSAO");
        // A missing issue date leaves only the blank and the hour.
        campo("DataHoraEmissao", (data.IsNull() ? std::string() : plat::FormatDateTime("dd/mm/yyyy", data.AsDateTime())) +
                                     " " + TextoAparado(q, "HORAEMISSAO"));
        campo("Desconto", Valor(Real(q, "DESCONTOVLR")));
        campo("Cancelado", TextoAparado(q, "CANCELADO"));
        campo("NumeroNfse", TextoAparado(q, "NUMERONFSE"));
        campo("CodigoVerificacao", TextoAparado(q, "CODIGOVERIFICACAO"));
        campo("AliquotaISS", Valor(Real(q, "ALIQUOTASISS")));
        campo("BaseISS", Valor(Real(q, "BASEISS")));
        campo("TotalISS", Valor(Real(q, "TOTALISS")));
        campo("ValorIRRF", Valor(Real(q, "IRRF")));
        campo("ValorINSS", Valor(Real(q, "INSSRETIDO")));
        campo("ValorPIS", Valor(Real(q, "VALORPISRETIDO")));
        campo("ValorCofins", Valor(Real(q, "VALORCOFINSRETIDO")));
        campo("ValorCSLL", Valor(Real(q, "VALORCSLL")));
        campo("ValorCreditoISS", Valor(Real(q, "VALORCREDITOISS")));
        campo("ValorISSRetido", Valor(Real(q, "VALORISSRETIDO")));
        // The withheld total is IRRF + VLRRETPISCOFINS + INSSRETIDO: 10, 5 and 3 give 18. CSLL and
        // the withheld ISS have fields of their own and are not in this sum.
        campo("Retencoes", Valor(Real(q, "IRRF") + Real(q, "VLRRETPISCOFINS") + Real(q, "INSSRETIDO")));
        // The query brings no values for these four, so they are written as zero amounts and not
        // left blank.
        for (const char* zero : {"ValorAproxImpostos", "Acrescimo", "ValorPagar", "Frete"}) campo(zero, Valor(0));
        // The header fields must all be read before this point, since the query is now reused for
        // the items.
        q.Close();
        // The services: quantity, description and apportioned total of every item.
        q.SetSQL("SELECT I.CODPROD, I.QUANTIDADE, I.TOTALRATEADO, P.DESCRICAO FROM NFSAIDI I LEFT JOIN PRODUTO P ON "
                 "P.CODPROD = I.CODPROD WHERE I.CODEMPRESA = :E AND I.NUMNF = :N AND I.SERIE = :S ORDER BY I.ID_ITEM");
        q.ParamByName("E").AsString(codEmpresa);
        q.ParamByName("N").AsString(numero);
        q.ParamByName("S").AsString(serie);
        std::string servicos, primeiro;
        for (q.Open(); !q.Eof(); q.Next()) {
            // Keeps the first product code met; it alone decides the service code and activity
            // looked up below, even when the note has several services.
            if (primeiro.empty()) primeiro = TextoAparado(q, "CODPROD");
            // Puts the separator between items only, giving a text like "1 - Wash - R$ .../ 2 -
            // Wax - R$ ...".
            if (!servicos.empty()) servicos += "/ ";
            servicos += plat::FloatToStr(Real(q, "QUANTIDADE")) + " - " + TextoAparado(q, "DESCRICAO") + " - R$ " +
                        Valor(Real(q, "TOTALRATEADO"));
        }
        if (!primeiro.empty()) {
            campo("DescricaoServico", servicos);
            if (auto l = TListaservicosnfseDao(c).buscar(primeiro, codEmpresa)) {
                campo("CodigoListaServico", l->Codigolistaservico);
                campo("DescricaoAtividade", l->Descricaoatividade);
            }
        }
        n.Post();
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem(kFalhaConfiguracao + std::string(e.what()), tmErro, btOk);
        return false;
    }
}

// Fills cdsCliente from the customer register or from the data stored with the note. codCliente_
// must already hold the note's customer, which imprimeDanfse sees to.
bool TControleNFSeCompleto::carregaCliente(const std::string& codEmpresa, const std::string& numero,
                                           const std::string& serie) {
    try {
        plat::db::Connection& c = *getConexao();
        // The series goes before the number here, the reverse of this method's own parameters.
        // With no such record the method leaves before touching cdsCliente, which imprimeDanfse
        // has already emptied, so the customer block is hidden.
        auto compl_ = TComplnfDao(c).buscar(codEmpresa, serie, numero);
        if (!compl_) return true;
        plat::RowSet& k = TdmDANFE::Instancia().cdsCliente;
        k.EmptyDataSet();
        k.Append();
        auto campo = [&](const char* nome, const std::string& v) { k.FieldByName(nome).AsString(v); };
        TParamsEcf* p = ParamsEcf();
        const std::string avulso = p ? plat::Trim(p->ClienteAv) : std::string();
        plat::db::Query q(c);
        q.SetSQL("SELECT CODCLIENTE, NOME, NOMEFANTASIA, CGCCPF, INSCEST, INSCMUNICIPAL, ENDERECO, NUMERO, COMPLEMENTO, "
                 "BAIRRO, CEP, CODCIDADE, ESTADO, FONE, EMAIL FROM CLIENTE WHERE CODCLIENTE = :C");
        q.ParamByName("C").AsString(codCliente_);
        q.Open();
        // The register is used only for a customer that exists and differs from the configured
        // ClienteAv. With ClienteAv "1", customer "25" comes from CLIENTE, while "1" takes the
        // note's own data; so does every customer when the setting is blank.
        if (!q.Eof() && !avulso.empty() && codCliente_ != avulso) {
            campo("Codigo", TextoAparado(q, "CODCLIENTE"));
            campo("RazaoSocial", TextoAparado(q, "NOME"));
            campo("NomeFantasia", TextoAparado(q, "NOMEFANTASIA"));
            campo("CpfCnpj", TextoAparado(q, "CGCCPF"));
            campo("InscEstadual", TextoAparado(q, "INSCEST"));
            campo("InscMunicipal", TextoAparado(q, "INSCMUNICIPAL"));
            campo("Endereco", TextoAparado(q, "ENDERECO"));
            campo("Numero", TextoAparado(q, "NUMERO"));
            campo("Complemento", TextoAparado(q, "COMPLEMENTO"));
            campo("Bairro", TextoAparado(q, "BAIRRO"));
            campo("Cep", TextoAparado(q, "CEP"));
            campo("Cidade", NomeCidade(c, TextoAparado(q, "CODCIDADE")));
            campo("Estado", TextoAparado(q, "ESTADO"));
            campo("Telefone", TextoAparado(q, "FONE"));
            campo("Email", TextoAparado(q, "EMAIL"));
        } else {
            // This source sets no Codigo or NomeFantasia, so those two stay unfilled.
            const TComplnf& d = *compl_;
            campo("RazaoSocial", d.Nome);
            campo("CpfCnpj", d.Cgccpf);
            campo("InscEstadual", d.Inscest);
            campo("InscMunicipal", d.Inscmunicipal);
            campo("Endereco", d.Endereco);
            campo("Numero", d.Numeronfe);
            campo("Complemento", d.Complementonfe);
            campo("Bairro", d.Bairro);
            campo("Cep", d.Cep);
            campo("Cidade", NomeCidade(c, d.Codcidade));
            campo("Estado", d.Estado);
            campo("Telefone", d.Fone);
            campo("Email", d.Email);
        }
        k.Post();
        return true;
    } catch (const std::exception& e) {
        ExibeMensagem(kFalhaConfiguracao + std::string(e.what()), tmErro, btOk);
        return false;
    }
}

// Hides the parts of the layout that have nothing to show. It reads the logo and the customer row,
// so it must follow carregaFilial and carregaCliente and precede Prepara.
void TControleNFSeCompleto::configuraVisibilidade(TLayoutNFCe& layout, bool reimpressao) {
    plat::report::ReportObject* logo = layout.FindObject("LogoEmpresa");
    if (logo) layout.Visivel("LogoEmpresa", !logo->imageFile.empty() && plat::FileExists(logo->imageFile));
    plat::RowSet& k = TdmDANFE::Instancia().cdsCliente;
    // The CPF/CNPJ decides on the whole customer block: a row with a name but no document number
    // is not shown.
    const bool comCliente = !k.IsEmpty() && !plat::Trim(k.FieldByName("CpfCnpj").AsString()).empty();
    layout.Visivel("Tomador", comCliente);
    if (comCliente) {
        const std::pair<const char*, const char*> memos[] = {
            {"ClienteRazaoSocial", "RazaoSocial"}, {"ClienteCpfCnpj", "CpfCnpj"}, {"ClienteEndereco", "Endereco"},
            {"ClienteCidade", "Cidade"}, {"ClienteEstado", "Estado"}, {"ClienteEmail", "Email"}};
        for (const auto& [memo, campo] : memos)
            layout.Visivel(memo, !plat::Trim(k.FieldByName(campo).AsString()).empty());
    }
    layout.Visivel("Reimpressao", reimpressao);
}

// Runs the whole DANFSE: load, configure, preview or print, PDF. Answers whether the preview or
// print went through; an error outside those steps is logged and thrown on to the caller.
bool TControleNFSeCompleto::imprimeDanfse(const std::string& numero, const std::string& serie, int visualizar,
                                          bool reimpressao) {
    bool resultado = false;
    try {
        TdmDANFE& dm = TdmDANFE::Instancia();
        TLayoutNFCe& layout = dm.DANFSE;
        // The layout and datasets are shared, so the last note's values are cleared before
        // loading; otherwise a loader that returns early would leave them on this one.
        layout.LimpaVariaveis();
        dm.cdsInfoNota.EmptyDataSet();
        dm.cdsCliente.EmptyDataSet();
        dm.cdsFormasPagto.EmptyDataSet();
        bool ok = carregaFilial(layout);
        if (ok) {
            const std::string empresa = EmpresaDoPdv();
            plat::db::Query q(*getConexao());
            q.SetSQL("SELECT TIPOPEDIDO, CODPEDIDO, CODCLIENTE FROM NFSAIDC WHERE CODEMPRESA = :E AND NUMNF = :N AND "
                     "SERIE = :S");
            q.ParamByName("E").AsString(empresa);
            q.ParamByName("N").AsString(numero);
            q.ParamByName("S").AsString(serie);
            q.Open();
            if (!q.Eof()) {
                // These members must be set before the loaders run: carregaCliente reads
                // codCliente_, and the payment lookup gets the order type and number.
                tipoPedido_ = TextoAparado(q, "TIPOPEDIDO");
                codPedido_ = TextoAparado(q, "CODPEDIDO");
                codCliente_ = TextoAparado(q, "CODCLIENTE");
                q.Close();
                // The chain stops at the first loader that fails, and neither the print nor the
                // PDF is then attempted.
                ok = carregaInfoNota(empresa, numero, serie) && carregaCliente(empresa, numero, serie) &&
                     carregaFormasPagto(empresa, tipoPedido_, codPedido_);
            }
        }
        if (ok) {
            layout.SetVariavel("LARGURA_PAG", "75");
            configuraRelatorio(layout);
            if (TParamsEcf* p = ParamsEcf()) {
                auto aspas = [](const std::string& v) { return plat::QuotedStr(plat::Trim(v).empty() ? "0" : plat::Trim(v)); };
                layout.SetVariavel("MARGEM_ESQ", aspas(p->MargemEsquerda));
                layout.SetVariavel("MARGEM_DIR", aspas(p->MargemDireita));
                layout.SetVariavel("MARGEM_SUP", aspas(p->MargemSuperior));
                // Same rule as larguraPagina: the width of 75 set above gives way only to a larger
                // one.
                if (p->TamanhoPaginaCupom > 75) layout.SetVariavel("LARGURA_PAG", plat::IntToStr(p->TamanhoPaginaCupom));
            }
            configuraVisibilidade(layout, reimpressao);
            try {
                layout.Prepara();
                if (visualizar) {
                    auto& saida = SaidaRelatoriosNFCe();
                    if (saida.visualiza) saida.visualiza(layout.Preparado(), layout.name);
                    // A preview counts as done even when no viewer is installed.
                    resultado = true;
                } else {
                    layout.mostraDialogo = false;
                    resultado = layout.Imprime();
                }
            } catch (const std::exception&) {
            }
            // The PDF is made only when mail is configured, and a failed export does not change
            // the answer.
            if (configmail::Existe()) {
                try {
                    const std::string pdf = arquivoPDFDanfse(numero, serie);
                    // Splits the path into name and folder. Swapping the separators keeps the
                    // length, so cutting the name's length off the original leaves the folder with
                    // its closing separator: C:\nfse\DANFE_NFSE12_1.pdf has 26 characters, the
                    // name 18, and the first 8 are C:\nfse\.
                    dm.frxExportadorPDF.FileName = plat::ExtractFileName(plat::ReplaceAll(pdf, "\\", "/"));
                    dm.frxExportadorPDF.DefaultPath = pdf.substr(0, pdf.size() - dm.frxExportadorPDF.FileName.size());
                    dm.frxExportadorPDF.ShowDialog = false;
                    dm.frxExportadorPDF.ShowProgress = false;
                    dm.frxExportadorPDF.OverwritePrompt = false;
                    dm.frxExportadorPDF.Exporta(layout);
                } catch (const std::exception&) {
                }
            }
        }
    } catch (const std::exception& e) {
        // The data module is released on this path as well as on the normal one. dm and layout
        // live inside the try block, so neither can be used after the release.
        TdmDANFE::Libera();
        TLogECF::getInstancia().Erro("TControleNFSe", std::string("Exception ao imprimir DANFSE: ") + e.what());
        throw plat::Exception(e.what());
    }
    TdmDANFE::Libera();
    return resultado;
}

// Ties the name "TControleNFSe" to this class. The connection is set only when the arguments carry
// one; carregaFormasPagto allows for a device without it.
void RegistraControleNFSeCompleto() {
    RegistraClasseDispositivo("TControleNFSe", [](const TArgumentosDispositivo& a) -> std::unique_ptr<TJixImp> {
        auto d = std::make_unique<TControleNFSeCompleto>();
        if (a.conexao) d->setConexao(a.conexao);
        return d;
    });
}
