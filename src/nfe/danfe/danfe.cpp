// The DANFE's loader and its print and e-mail entry (see danfe.h).
#include "nfe/danfe/danfe.h"

#include <exception>
#include <typeinfo>

#include "core/conexao.h"
#include "bindings/nfe/nfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/sending/assinador.h"
#include "nfe/sending/envionfe.h"
#include "parameters/parametrosbo.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "pos-records/parameters/paradivemp.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/report/reportqt.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"

using G = TClassGerarXmlNfe;

namespace danfe {

namespace {

// Loads a note's settings and invoice rows from the database, joins them with the NF-e XML and
// sends the drawn pages to the preview, the printer or a PDF file. ImprimirDanfe is the outer
// entry: it writes the signed XML to a file, runs TDanfeNFe::CarregarDadosDanfe on it, then
// handles the e-mail and removes the files. The loader fills a TEntradaDanfe, passes it to
// PreparaDanfe, and only then draws, because drawing reads the prepared data. The output object
// and the last layout name are shared by the whole process. InstalaImpressaoDanfe connects the
// sending window to this code.
constexpr const char* kTitulo = "Nota Fiscal Eletrônica";

// The default output. It keeps no state, so a new one can be created each time the default has to
// be put back.
class SaidaQt : public TSaidaDanfe {
public:
    void Visualiza(const plat::report::DisplayList& p, const std::string& titulo) override {
        plat::report::ShowPreview(p, titulo);
    }
    void Imprime(const plat::report::DisplayList& p, const std::string& titulo) override {
        // The count is fixed at 1; more copies come from the loop in CarregarDadosDanfe, which
        // calls this once per copy.
        plat::report::PrintDisplayList(p, "", 1, titulo);
    }
    void GravaPDF(const plat::report::DisplayList& p, const std::string& arquivo, const std::string& titulo) override {
        GravaPDFDanfe(p, arquivo, titulo);
    }
};

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other source files. The reference lets the loader assign to it.
std::string& Ultimo() {
    static std::string ultimo;
    return ultimo;
}

// Created with the Qt output on first use. The loader dereferences it without a null test, so
// whoever changes it must leave an object in it.
std::unique_ptr<TSaidaDanfe>& Saida() {
    static std::unique_ptr<TSaidaDanfe> saida = std::make_unique<SaidaQt>();
    return saida;
}

// Null, blank or non-numeric text gives 0, so a test such as "== 1" on an unset column is simply
// false.
int Inteiro(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0 : plat::StrToIntDef(plat::Trim(f.AsString()), 0);
}

// COMPLNFE keeps the series left-filled to two characters.
std::string SerieGravada(const std::string& serie) {
    // "1" becomes "01" and a blank series "00"; "12" and "123" stay as they are.
    const std::string t = plat::Trim(serie);
    return t.size() >= 2 ? t : plat::PadLeft(t, 2, '0');
}

// This company can differ from the codEmpresa given to the loader, which uses both for different
// queries.
std::string EmpresaLogada() { return TSessao::getInstancia().getFilialLogada().Codempresa; }

// A column name cannot be a bound parameter, so it is joined into the SQL. Pass only names fixed
// in the code, as the callers here do. A company without a row gives an empty text.
std::string Paranfe(plat::db::Connection& cn, const std::string& empresa, const char* coluna) {
    plat::db::Query q(cn);
    q.SetSQL(std::string("SELECT ") + coluna + " FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(empresa);
    q.Open();
    return q.Eof() ? std::string() : TextoAparado(q, coluna);
}

// The first row's column of a one-row parameter table ("" without a row).
std::string PrimeiraLinha(plat::db::Connection& cn, const char* tabela, const char* coluna) {
    plat::db::Query q(cn);
    q.SetSQL(std::string("SELECT ") + coluna + " FROM " + tabela);
    q.Open();
    return q.Eof() ? std::string() : TextoAparado(q, coluna);
}

// Only 2 to 4 places are accepted: "3" gives 3, while "5", "0", blank or unreadable text gives 2.
int Decimais(const std::string& v) {
    const int d = plat::StrToIntDef(v, 2);
    return d >= 2 && d <= 4 ? d : 2;
}

// A zero date is treated like null, otherwise an unset protocol time would print as a real date.
// In the mask "nn" is the minutes, since "mm" is already the month.
std::string DataHora(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    if (f.IsNull() || f.AsDateTime().value == 0) return {};
    return plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", f.AsDateTime());
}

// The comparison is exact: lower case, blank and any other text count as no.
bool Sim(const std::string& v) { return v == "S" || v == "T" || v == "1"; }

} // namespace

// Ownership moves both ways: this module keeps the new output and the caller owns the returned
// one, which it can pass back later to restore it.
std::unique_ptr<TSaidaDanfe> DefineSaida(std::unique_ptr<TSaidaDanfe> saida) {
    // The move leaves the shared pointer null until the next statement refills it.
    std::unique_ptr<TSaidaDanfe> anterior = std::move(Saida());
    Saida() = saida ? std::move(saida) : std::make_unique<SaidaQt>();
    return anterior;
}

std::string UltimoLayout() { return Ultimo(); }

std::string ArquivoPersonalizado() { return plat::BesideExe("DanfePersonalizado.rav"); }

// The loader writes the PDF under this name and ImprimirDanfe deletes it by the same name, so both
// must pass the same trimmed number.
std::string ArquivoPDF(const std::string& pasta, const std::string& numNF) {
    return assinador::NaPasta(pasta, numNF + ".pdf");
}

// The number and series are bound as given, without the trimming the loader does. A note that is
// not found counts as not cancelled.
bool NotaCancelada(plat::db::Connection& cn, const std::string& codEmpresa, const std::string& numNF,
                   const std::string& serie) {
    plat::db::Query q(cn);
    q.SetSQL("SELECT CANCELADO FROM NFSAIDC WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    return !q.Eof() && TextoAparado(q, "CANCELADO") == "S";
}

std::string DescricaoCondicaoPagamento(plat::db::Connection& cn, const std::string& codPrazo) {
    if (plat::Trim(codPrazo).empty()) return {};
    try {
        plat::db::Query q(cn);
        q.SetSQL("SELECT DESCRICAO FROM CONDPAG WHERE CODPRAZO = :PCODPRAZO");
        q.ParamByName("PCODPRAZO").AsString(codPrazo);
        q.Open();
        return q.Eof() ? std::string() : TextoAparado(q, "DESCRICAO");
    } catch (const std::exception& e) {
        // typeid on the caught reference yields the class actually thrown, not std::exception.
        // Inside a load, CarregarDadosDanfe then puts its own prefix before this text.
        throw plat::Exception(std::string(e.what()) + "\r" + typeid(e).name());
    }
}

std::string RetornaTipoAjuste(plat::db::Connection& cn, const std::string& codOper) {
    plat::db::Query q(cn);
    q.SetSQL("SELECT ANTECIPAICMSARROZ, NFAJUSTEICMSST, NFEAJUSTE FROM CDOPERC WHERE CODOPER = :PCODOPER");
    q.ParamByName("PCODOPER").AsString(codOper);
    q.Open();
    if (q.Eof()) return {};
    // The order decides when several flags are set: an operation with this flag and NFEAJUSTE "1"
    // answers "4", so ImprimirDanfe does not ask for the "Ref" layout.
    if (TextoAparado(q, "ANTECIPAICMSARROZ") == "S") return "4";
    if (Inteiro(q, "NFAJUSTEICMSST") > 0) return "5";
    return TextoAparado(q, "NFEAJUSTE");
}

// ---------------------------------------------------------------- the loader

TDanfeNFe::TDanfeNFe(plat::db::Connection& conexao) : cn_(conexao) {}

// Runs in four stages: read the settings and the note, prepare the data from the XML, draw, send
// out. Dados, Paginas, Personalizado and TermoLinhas are overwritten by each load. It returns true
// or throws; there is no false result.
bool TDanfeNFe::CarregarDadosDanfe(const std::string& arquivoXML, const std::string& codEmpresa,
                                   const std::string& numNF, const std::string& serie, bool imprimir, bool ref,
                                   bool impDireto, int copias) {
    try {
        TEntradaDanfe e;
        e.DecimaisPreco = Decimais(PrimeiraLinha(cn_, "PARAFAT", "DECIMAISPRECODIGNF"));
        e.DecimaisQtde = Decimais(PrimeiraLinha(cn_, "PARATLM", "DECIMAISQTDEDIGNF"));
        std::string logotipo;
        {
            plat::db::Query q(cn_);
            q.SetSQL("Select LogoTipo From ParaNfe Where ParaNFe.CodEmpresa = :PCodEmpresa");
            q.ParamByName("PCodEmpresa").AsString(codEmpresa);
            q.Open();
            // The logo is taken as raw bytes and stays empty without a row or value. Only the
            // built-in layouts receive it; DesenhaPersonalizado is not given it.
            if (!q.Eof() && !q.FieldByName("LOGOTIPO").IsNull()) logotipo = q.FieldByName("LOGOTIPO").AsBytes();
        }
        const std::string logada = EmpresaLogada();
        const std::string numero = plat::Trim(numNF);
        const std::string serieNota = plat::Trim(serie);
        e.NumNF = numero;
        std::string codOper, tpOperacao;
        {
            plat::db::Query q(cn_);
            // The LEFT JOIN keeps the note when its operation is missing from CDOPERC; the
            // operation's columns are then null and their tests come out false.
            q.SetSQL("SELECT NFSAIDC.TIPOPEDIDO, NFSAIDC.CODPEDIDO, NFSAIDC.CODCLIENTE, NFSAIDC.HORASAIDA, "
                     "NFSAIDC.DADOSADIC, NFSAIDC.CODOPER, NFSAIDC.CODPRAZO, NFSAIDC.CANCELADO, CDOPERC.TPOPERACAO, "
                     "CDOPERC.NOTAANULACAOFRETE, CDOPERC.VALORCTEANULACAO FROM NFSAIDC LEFT JOIN CDOPERC ON "
                     "CDOPERC.CODOPER = NFSAIDC.CODOPER WHERE NFSAIDC.CODEMPRESA = :PCODEMPRESA AND NFSAIDC.NUMNF = "
                     ":PNUMNF AND NFSAIDC.SERIE = :PSERIE");
            // The note and its items are read under the logged company, while COMPLNFE and part of
            // PARANFE use codEmpresa. ImprimirDanfe passes the logged company, so there the two
            // are the same.
            q.ParamByName("PCODEMPRESA").AsString(logada);
            q.ParamByName("PNUMNF").AsString(numero);
            q.ParamByName("PSERIE").AsString(serieNota);
            q.Open();
            // A missing note is not an error at this point: the fields keep their defaults.
            // ImprimirDanfe has already refused such a note before it calls the loader.
            if (!q.Eof()) {
                e.CodCliente = TextoAparado(q, "CODCLIENTE");
                e.HoraSaida = TextoAparado(q, "HORASAIDA");
                e.CodPrazo = TextoAparado(q, "CODPRAZO");
                e.Cancelada = TextoAparado(q, "CANCELADO") == "S";
                codOper = TextoAparado(q, "CODOPER");
                tpOperacao = TextoAparado(q, "TPOPERACAO");
                const double anulacao = q.FieldByName("VALORCTEANULACAO").IsNull()
                                            ? 0
                                            : q.FieldByName("VALORCTEANULACAO").AsFloat();
                // All three conditions must hold. The flag switches off the product check in
                // CarregaItens.
                e.AnulacaoFrete = anulacao > 0 && tpOperacao == "B" && Inteiro(q, "NOTAANULACAOFRETE") == 1;
            }
            // These codes are what CarregaItens compares the XML items with. The INNER JOIN leaves
            // out an item whose product record does not exist.
            q.SetSQL("SELECT NFSAIDI.CODPROD, PRODUTO.REFERENCIA, PRODUTO.QUANTIDADE_ADICIONAL FROM NFSAIDI INNER "
                     "JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD WHERE NFSAIDI.CODEMPRESA = :PCODEMPRESA AND "
                     "NFSAIDI.NUMNF = :PNUMNF AND NFSAIDI.SERIE = :PSERIE");
            q.ParamByName("PCODEMPRESA").AsString(logada);
            q.ParamByName("PNUMNF").AsString(numero);
            q.ParamByName("PSERIE").AsString(serieNota);
            q.Open();
            for (; !q.Eof(); q.Next()) e.Produtos.push_back({TextoAparado(q, "CODPROD"), TextoAparado(q, "REFERENCIA")});
        }
        if (!codOper.empty()) {
            plat::db::Query q(cn_);
            std::string finalidade;
            G::RetornaFinalidadeNFe(q, codOper, finalidade, "");
            // This flag relaxes the product check in CarregaItens only when the note has no
            // product rows; with rows the check still applies.
            e.AjusteOuTipoC = finalidade == "3" || tpOperacao == "C";
        } else {
            e.AjusteOuTipoC = tpOperacao == "C";
        }
        bool impDanfeDireto = false, envioPDF = false;
        {
            plat::db::Query q(cn_);
            q.SetSQL("SELECT IMPDANFEDIRETO, ENVIOPDF, DANFEPAISAGEM, IMPHORASAIDA, IMPREFERENCIA, "
                     "URLCONSJIXINFORMATICA, CONTINGENCIA, IMPCSTCOMOCSOSNDANFE, CAMPOLIVRE1, CAMPOLIVRE2, "
                     "IMPDESCONTOITEM, DIRETORIOXML FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.Open();
            if (!q.Eof()) {
                impDanfeDireto = TextoAparado(q, "IMPDANFEDIRETO") == "S";
                envioPDF = TextoAparado(q, "ENVIOPDF") == "S";
                e.DanfePaisagem = TextoAparado(q, "DANFEPAISAGEM") == "S";
                e.ImpHoraSaida = TextoAparado(q, "IMPHORASAIDA") == "S";
                e.ImpReferencia = TextoAparado(q, "IMPREFERENCIA") == "S";
                e.URLConsJixInformatica = TextoAparado(q, "URLCONSJIXINFORMATICA");
                e.ImpCstComoCsosn = TextoAparado(q, "IMPCSTCOMOCSOSNDANFE") == "S";
                e.CampoLivre1 = TextoAparado(q, "CAMPOLIVRE1");
                e.CampoLivre2 = TextoAparado(q, "CAMPOLIVRE2");
            }
            // The caller can force direct printing but cannot turn off the setting.
            if (impDireto) impDanfeDireto = true;
            // These options follow the logged company, not codEmpresa as in the query above.
            q.SetSQL("SELECT IMPDESCONTOITEM, IMPRIMETOTALITEMPAISAGEMDESC, MOSTRARCODCLIENTEDANFE, IMDESCCODANP, "
                     "IMREFFABRICANTE, IMPDECIMAISIPI FROM PARANFE WHERE CODEMPRESA = :PCODEMPRESA");
            q.ParamByName("PCODEMPRESA").AsString(logada);
            q.Open();
            if (!q.Eof()) {
                e.DescontoItem = TextoAparado(q, "IMPDESCONTOITEM") == "S";
                e.TotalItemPaisagemDesc = Inteiro(q, "IMPRIMETOTALITEMPAISAGEMDESC") == 1;
                e.MostraCodigoCliente = Inteiro(q, "MOSTRARCODCLIENTEDANFE") == 1;
                e.ImDescCodANP = TextoAparado(q, "IMDESCCODANP") == "S";
                e.ImRefFabricante = TextoAparado(q, "IMREFFABRICANTE") == "S";
                e.ImpDecimaisIPI = TextoAparado(q, "IMPDECIMAISIPI") == "S";
            }
            q.SetSQL("SELECT CONCATENAR_PRODUTO_GRADE, UTILIZA_QUANTIDADE_ADICIONAL FROM PARATLM");
            q.Open();
            if (!q.Eof()) {
                // Only an explicit "0" sets this; null or another value leaves it off. Together
                // with ImpReferencia it selects the "Ref" variant in PreparaDanfe.
                e.ConcatenarProdutoGrade0 = TextoAparado(q, "CONCATENAR_PRODUTO_GRADE") == "0";
                e.QuantidadeAdicional = Inteiro(q, "UTILIZA_QUANTIDADE_ADICIONAL") == 1;
            }
            e.SubsTribSaida = PrimeiraLinha(cn_, "PARACAD", "SUBSTRIBSAIDA") == "S";
            q.SetSQL("SELECT QUEBRALINHADADOSADICIONAIS FROM PARANF WHERE CODEMPRESA = :PCODEMPRESA");
            q.ParamByName("PCODEMPRESA").AsString(logada);
            q.Open();
            e.QuebraLinhaDadosAdicionais = !q.Eof() && Sim(TextoAparado(q, "QUEBRALINHADADOSADICIONAIS"));
            q.SetSQL("SELECT PROTOCOLO, DATAHORAPROTOCOLO, PROTOCOLOCONTING, DATAHORACONTING, MENSAGEMSEFAZ, "
                     "CODMENSAGEMSEFAZ FROM COMPLNFE WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = "
                     ":PSERIE");
            q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
            q.ParamByName("PNUMNF").AsString(numero);
            // The series must be padded here: a note of series "1" is stored as "01", and an
            // unpadded search would leave the protocol blank.
            q.ParamByName("PSERIE").AsString(SerieGravada(serieNota));
            q.Open();
            if (!q.Eof()) {
                e.Protocolo = TextoAparado(q, "PROTOCOLO");
                e.DataHoraProtocolo = DataHora(q, "DATAHORAPROTOCOLO");
                e.ProtocoloConting = TextoAparado(q, "PROTOCOLOCONTING");
                e.DataHoraConting = DataHora(q, "DATAHORACONTING");
                e.MensagemSefaz = TextoAparado(q, "MENSAGEMSEFAZ");
                e.CodMensagemSefaz = TextoAparado(q, "CODMENSAGEMSEFAZ");
            }
        }
        {
            const TDateTime data =
                TParaDivEmp::GetCampoDate(TParametrosBO::getInstancia().getParaDivEmp(logada, "DATA_NT_2024.0107"));
            // An unset date leaves the flag off. The comparison uses today's date, not the note's,
            // so a reprint follows the rule in force today for payment code 21.
            e.CreditoLojaPix21 = data.value != 0 && plat::Date() >= data;
        }
        e.Imprimir = imprimir;
        e.Ref = ref;
        plat::db::Connection* cn = &cn_;
        // The lookup is passed as a function so that the preparation code needs no connection. It
        // runs only when the payment lines call for the term's description.
        e.DescricaoCondicaoPagamento = [cn](const std::string& c) { return DescricaoCondicaoPagamento(*cn, c); };

        auto nfe = NFe::LoadNFe(arquivoXML);
        PreparaDanfe(*nfe, e, Dados);
        const std::string personalizado = ArquivoPersonalizado();
        // The mere presence of the file replaces the built-in layouts.
        Personalizado = plat::FileExists(personalizado);
        Paginas = Personalizado ? DesenhaPersonalizado(personalizado, Dados) : DesenhaDanfe(Dados, logotipo);
        Ultimo() = Personalizado ? std::string("DanfePersonalizado.rav") : Dados.NomeLayout;

        TTermo termo;
        LeTermo(cn_, codEmpresa, numero, serieNota, termo);
        TermoLinhas = static_cast<int>(termo.Linhas.size());
        // Without rows no term is drawn, and each output below repeats the same test, so an empty
        // list is not sent out.
        const plat::report::DisplayList paginasTermo =
            termo.Linhas.empty() ? plat::report::DisplayList{} : DesenhaTermo(termo);
        TSaidaDanfe& saida = *Saida();
        if (imprimir) {
            if (!impDanfeDireto) {
                saida.Visualiza(Paginas, kTitulo);
                if (!termo.Linhas.empty()) saida.Visualiza(paginasTermo, "TERMO DE REMESSA E RESPONSABILIDADE");
            } else {
                // At least one copy is printed: copias 0 gives 1 and copias 3 gives 3. The return
                // term is printed once whatever the number.
                for (int c = 0; c < std::max(1, copias); ++c) saida.Imprime(Paginas, kTitulo);
                if (!termo.Linhas.empty()) saida.Imprime(paginasTermo, "TERMO DE REMESSA E RESPONSABILIDADE");
            }
        }
        // Independent of printing: a load with imprimir false does nothing but write the PDF,
        // which ImprimirDanfe uses for a mail-only run.
        if (envioPDF) {
            const std::string pasta = Paranfe(cn_, codEmpresa, "DIRETORIOXML");
            saida.GravaPDF(Paginas, ArquivoPDF(pasta, numero), kTitulo);
            if (!termo.Linhas.empty())
                saida.GravaPDF(paginasTermo, assinador::NaPasta(pasta, "TERMOREMESSANF" + numero + ".pdf"),
                               "TERMO DE REMESSA E RESPONSABILIDADE");
        }
        return true;
    } catch (const std::exception& ex) {
        // The prefix is added to any failure of the load, from a query to the printer, and only
        // the message of the cause is kept.
        throw plat::Exception(std::string("Ocorreu um erro durante a emissão do DANFE:") + "\r" + ex.what());
    }
}

// ---------------------------------------------------------------- print and e-mail

bool ImprimirDanfe(TEnvioNFe& tela, bool enviarEmail, bool imprimir, bool impDireto, int copias) {
    // Cleared first so that the message of an earlier run is not taken for a failure of this one.
    tela.FMsgErroDanfe.clear();
    bool resultado = false;
    plat::db::Connection& cn = TConexao::getInstancia().getConexao();
    const std::string empresa = EmpresaLogada();
    const std::string numero = plat::Trim(tela.FNumNF);
    std::string pasta;
    try {
        // pasta is declared outside the try because the clean-up after the catch needs it. If this
        // read fails it stays empty and the clean-up is skipped.
        pasta = Paranfe(cn, empresa, "DIRETORIOXML");
        const bool envioPDF = Paranfe(cn, empresa, "ENVIOPDF") == "S";
        std::string codOper;
        {
            plat::db::Query q(cn);
            q.SetSQL("SELECT TIPOPEDIDO, CODPEDIDO, CODCLIENTE, HORASAIDA, DADOSADIC, CODOPER FROM NFSAIDC WHERE "
                     "CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
            q.ParamByName("PCODEMPRESA").AsString(empresa);
            q.ParamByName("PNUMNF").AsString(numero);
            q.ParamByName("PSERIE").AsString(plat::Trim(tela.FSerie));
            q.Open();
            // The exception ends in the catch below, so the caller gets false and this text in
            // FMsgErroDanfe.
            if (q.Eof())
                throw plat::Exception("Nota Fiscal " + numero + " não encontrada na base de dados para geração do DANFE.");
            codOper = TextoAparado(q, "CODOPER");
        }
        const std::string ajuste = RetornaTipoAjuste(cn, codOper);
        // Only kinds "1" and "2" ask for the "Ref" layout; "4" and "5" do not.
        const bool ref = ajuste == "1" || ajuste == "2";
        TDanfeNFe loader(cn);
        auto gera = [&](bool paraImprimir) {
            std::string arquivo;
            G::GerarArquivoNFeAssinada(cn, empresa, arquivo, tela.FSerie, numero);
            // The destructor removes the temporary XML both on a normal return and when the load
            // throws. It holds a reference, so arquivo must be declared before it and thus outlive
            // it.
            struct Apaga {
                const std::string& a;
                ~Apaga() {
                    if (plat::FileExists(a)) plat::DeleteFile(a);
                }
            } apaga{arquivo};
            return loader.CarregarDadosDanfe(arquivo, empresa, numero, tela.FSerie, paraImprimir, ref, impDireto,
                                             copias);
        };
        if (imprimir) {
            tela.MostraMensagem("Gerando DANFE.");
            if (gera(true)) {
                // The note is marked as printed only after the load has returned; a failure throws
                // past this line.
                G::GravaImpressaoDanfe(cn, tela.FSerie, numero, empresa);
                resultado = true;
            }
        }
        if (enviarEmail) {
            // With printing on, the load above has already written the PDF when ENVIOPDF is set. A
            // mail-only run must create it here, before the e-mail is sent.
            if (!imprimir && envioPDF) gera(false);
            std::string distribuicao;
            G::GerarArquivoNfeProc(cn, empresa, distribuicao, tela.FSerie, numero);
            struct Apaga {
                const std::string& a;
                // The guard lives until the end of this block, so the distribution file still
                // exists while FEnviarEmailNFe runs and is removed afterwards, even on an
                // exception.
                ~Apaga() {
                    if (plat::FileExists(a)) plat::DeleteFile(a);
                }
            } apaga{distribuicao};
            tela.MostraMensagem("Enviando e-mail.");
            G::FEnviarEmailNFe(cn, empresa, numero, tela.FSerie, distribuicao);
            resultado = true;
        }
    } catch (const std::exception& e) {
        // The error does not leave this function. If printing worked and the e-mail failed, the
        // result is still true, so a caller has to read this message as well.
        tela.FMsgErroDanfe = e.what();
    }
    // The PDF is named from the note's number itself, whatever the length of that number.
    if (!pasta.empty()) {
        // Reached after success and failure alike, so the PDF lasts only as long as this run.
        const std::string pdf = ArquivoPDF(pasta, numero);
        if (plat::FileExists(pdf)) plat::DeleteFile(pdf);
    }
    return resultado;
}

} // namespace danfe

void InstalaImpressaoDanfe() {
    // E-mail comes before print in this list. Both are bool, so swapping them would still compile
    // and would exchange the two actions.
    TEnvioNFe::DefineImpressaoDanfe([](TEnvioNFe& tela, bool email, bool imprimir, bool direto, int copias) {
        return danfe::ImprimirDanfe(tela, email, imprimir, direto, copias);
    });
}
