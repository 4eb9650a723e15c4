// The parties of the NF-e (emit, dest, entrega, autXML) and the closing groups exporta, compra
// and infRespTec.
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/leiturasnfe.h"

#include "core/funcoes.h"
#include "core/sistemas.h"
#include "nfe/engine/contextonfe.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using G = TClassGerarXmlNfe;

using namespace nfecomum;

namespace {

using plat::db::Query;

// Text made of nothing but spaces counts as blank here, which the plain empty() tests further down
// do not cover.
bool Branco(const std::string& s) { return plat::Trim(s).empty(); }

// The recipient as the three sources give it, under one set of names.
struct Destinatario {
    // Two addresses sit side by side: Bairro, Estado, CEP, CodMunicipio and Cidade from the base
    // record, and the ones ending in Nfe from the invoice address. GerarDest chooses between the
    // two sets. Street, number and complement have a single field each, so that choice does not
    // touch them.
    std::string RazaoSocial, CGC, Bairro, Estado, CEP, InscEst, Telefone, EnderecoNfe, NumeroNfe,
        ComplementoNfe, CodPais, DocumentoEstrangeiro, InscMunicipal, Email, CodMunicipio, Cidade,
        InscricaoSuframa, BairroNfe, CodCidadeNfe, CidadeNfe, CodMunicipioNfe, EstadoNfe, CepNfe;
    // True when the row came from COMPLNF or CLIENTE. It stays false for a branch, whose query has
    // no SUFRAMA registration to give, and GerarDest then leaves ISUF out.
    bool temSuframa = false;
};

// Copies the current row by column name, so a query passed here must yield each of these names.
// That is why the queries in GerarDest select '' under the alias when their table has no such
// column. The caller opens the query, checks Eof and sets temSuframa itself.
void Preenche(Query& q, Destinatario& d) {
    d.RazaoSocial = Campo(q, "RAZAOSOCIAL");
    d.CGC = Campo(q, "CGC");
    d.Bairro = Campo(q, "BAIRRO");
    d.Estado = Campo(q, "ESTADO");
    d.CEP = Campo(q, "CEP");
    d.InscEst = Campo(q, "INSCEST");
    d.Telefone = Campo(q, "TELEFONE");
    d.EnderecoNfe = Campo(q, "ENDERECONFE");
    d.NumeroNfe = Campo(q, "NUMERONFE");
    d.ComplementoNfe = Campo(q, "COMPLEMENTONFE");
    d.CodPais = Campo(q, "CODPAIS");
    d.DocumentoEstrangeiro = Campo(q, "DOCUMENTOESTRANGEIRO");
    d.InscMunicipal = Campo(q, "INSCMUNICIPAL");
    d.Email = Campo(q, "EMAIL");
    d.CodMunicipio = Campo(q, "CODMUNICIPIO");
    d.Cidade = Campo(q, "CIDADE");
    d.InscricaoSuframa = Campo(q, "INSCRICAOSUFRAMA");
    d.BairroNfe = Campo(q, "BAIRRONFE");
    d.CodCidadeNfe = Campo(q, "CODCIDADENFE");
    d.CidadeNfe = Campo(q, "CIDADENFE");
    d.CodMunicipioNfe = Campo(q, "CODMUNICIPIONFE");
    d.EstadoNfe = Campo(q, "ESTADONFE");
    d.CepNfe = Campo(q, "CEPNFE");
}

// Tail of the select list shared by the client and the one-off recipient queries. The statement
// that takes it must join CLIENTE, COMPCLIE and CIDADES under the alias CN. The space at the end
// keeps it apart from the FROM that follows.
const char* const kDoCliente =
    "CLIENTE.INSCRICAOSUFRAMA, COMPCLIE.BAIRRONFE, COMPCLIE.CODCIDADENFE, CN.CIDADE AS CIDADENFE, "
    "CN.CODMUNICIPIO AS CODMUNICIPIONFE, COMPCLIE.ESTADONFE, COMPCLIE.CEPNFE ";

// The free-trade area of SUFRAMA: the states of the Western Amazon and the free-trade
// municipalities elsewhere.
bool AreaLivreComercio(const std::string& uf, const std::string& codMunicipio) {
    // These states match on the UF alone, whatever the municipality. Macapá and Santana lie in AP,
    // which is not in this list, so they pass through the seven-digit municipality code instead:
    // "AP" with "1600303" gives true, "AP" with another code gives false.
    static const char* const kEstados[] = {"AM", "AC", "RO", "RR"};
    static const char* const kMunicipios[] = {"1600303", "1600600"};  // Macapá, Santana
    for (const char* e : kEstados)
        if (uf == e) return true;
    for (const char* m : kMunicipios)
        if (codMunicipio == m) return true;
    return false;
}

std::string Limpa(const std::string& s) { return G::RemoverCaracteresEspeciais(plat::Trim(s)); }

} // namespace

// Gives the CRT code of the NF-e layout: 1 for Simples Nacional, 2 for Simples Nacional above the
// revenue sublimit, 3 for the normal regime. A "2" in the branch parameters wins over the branch
// row. Otherwise "S" in REGIMETRIBUTARIO gives 1, and anything else, a branch not found included,
// gives 3.
std::string TClassGerarXmlNfe::RetornaCRT(plat::db::Connection& conexao, const std::string& codEmpresa) {
    TParanfe* p = TParametrosBO::getInstancia(&conexao).getParanfe(codEmpresa);
    if (p && p->Codregtribut == "2") return "2";
    // A non-null result settles the answer, even when it records that the branch does not exist.
    // The query below runs just when there is no such row to consult.
    if (const auto* l = nfeleituras::FilialLida(conexao, codEmpresa))
        return (l->existe && plat::Trim(l->Texto("REGIMETRIBUTARIO")) == "S") ? "1" : "3";
    Query q(conexao);
    q.SetSQL("SELECT REGIMETRIBUTARIO FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.Open();
    return (!q.Eof() && CampoT(q, "REGIMETRIBUTARIO") == "S") ? "1" : "3";
}

// An unknown country code yields an empty string rather than an exception; GerarDest writes the
// result straight into xPais.
std::string TClassGerarXmlNfe::RetornaNomePais(plat::db::Connection& conexao, const std::string& codPais) {
    Query q(conexao);
    q.SetSQL("SELECT NOMEPAIS FROM PAISES WHERE CODPAIS = :PCODPAIS");
    q.ParamByName("PCODPAIS").AsString(codPais);
    q.Open();
    return q.Eof() ? std::string() : Campo(q, "NOMEPAIS");
}

std::string TClassGerarXmlNfe::RetornaCodigoMunicipio(plat::db::Connection& conexao, const std::string& codCidade) {
    std::string codigo;
    // The active build's own readings are asked first. If none is active, or CodigoMunicipio
    // reports false, the query decides, and a city not found there gives an empty code.
    if (auto* l = nfeleituras::TLeiturasNFe::Ativa(conexao); l && l->CodigoMunicipio(codCidade, codigo)) return codigo;
    Query q(conexao);
    q.SetSQL("SELECT CODMUNICIPIO FROM CIDADES WHERE CODCIDADE = :PCODCIDADE");
    q.ParamByName("PCODCIDADE").AsString(codCidade);
    q.Open();
    return q.Eof() ? std::string() : Campo(q, "CODMUNICIPIO");
}

// The branch comes from the session, while codMunicipio comes from the caller and the city name
// from the branch row, so the caller must pass the code of that same branch's city. The NF-e
// schema defines emit as a sequence: enderEmit has to be attached after xNome and before IE, and
// new fields must go in at their schema position.
void TClassGerarXmlNfe::GerarEmit(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* infNFe,
                                  const std::string& codMunicipio) {
    const std::string codEmpresa = TSessao::getInstancia().getFilialLogada().Codempresa;
    // In a build, the branch row the build read once; otherwise the row read here.
    const nfeleituras::TLinhaLida* lida = nfeleituras::FilialLida(conexao, codEmpresa);
    Query q(conexao);
    // The query is opened just in this case. With lida set, q stays closed and must not be read.
    if (!lida) {
        q.SetSQL("SELECT FILIAIS.*, CIDADES.CIDADE AS NOMECIDADE FROM FILIAIS "
                 "LEFT JOIN CIDADES ON CIDADES.CODCIDADE = FILIAIS.CODCIDADE WHERE FILIAIS.CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
    }
    // Both sources end in the same exception, before any node is created. The emitter is
    // mandatory, so a missing branch stops the generation instead of leaving the group out.
    if (lida ? !lida->existe : q.Eof()) throw plat::Exception("Filial " + codEmpresa + " não encontrada.");
    // These lambdas hide the two-argument Campo and CampoT used in the other methods. They take
    // the column name alone and read from whichever source is in use, so the code below need not
    // know which one it was.
    auto Campo = [&](const char* nome) { return lida ? lida->Texto(nome) : q.FieldByName(nome).AsString(); };
    auto CampoT = [&](const char* nome) { return plat::Trim(Campo(nome)); };
    TNoNFe* emit = CriarElemento(doc, "emit");
    AdicionarElemento(doc, emit, "CNPJ", Campo("CGC"));
    AdicionarElemento(doc, emit, "xNome", CampoT("RAZAOSOCIAL"));
    TNoNFe* ender = CriarElemento(doc, "enderEmit");
    AdicionarElemento(doc, ender, "xLgr", CampoT("ENDERECO"));
    AdicionarElemento(doc, ender, "nro", CampoT("NUMERO"));
    AdicionarElemento(doc, ender, "xCpl", CampoT("COMPLEMENTO"));
    AdicionarElemento(doc, ender, "xBairro", CampoT("BAIRRO"));
    AdicionarElemento(doc, ender, "cMun", codMunicipio);
    AdicionarElemento(doc, ender, "xMun", Campo("NOMECIDADE"));
    AdicionarElemento(doc, ender, "UF", Campo("ESTADO"));
    // The layout wants eight digits. Punctuation goes first and zeros are then put back on the
    // left: "1310-100" becomes "1310100" and then "01310100".
    AdicionarElemento(doc, ender, "CEP", StrZero(RetornaNumeros(Campo("CEP")), 8));
    AdicionarElemento(doc, ender, "cPais", "1058");
    AdicionarElemento(doc, ender, "xPais", "BRASIL");
    AdicionarElemento(doc, ender, "fone", FormataTelefone(RemoveZerosEsquerda(RetornaNumeros(Campo("TELEFONE")))));
    AdicionarNo(emit, ender);
    AdicionarElemento(doc, emit, "IE", Campo("INSCEST"));
    const std::string im = CampoT("INSCMUNICIPAL");
    AdicionarElemento(doc, emit, "IM", im);
    // The layout accepts CNAE just alongside IM, so a branch without a municipal registration
    // sends no CNAE even if the column is filled.
    if (!im.empty()) AdicionarElemento(doc, emit, "CNAE", Campo("CODCNAE"));
    AdicionarElemento(doc, emit, "CRT", RetornaCRT(conexao, codEmpresa));
    AdicionarNo(infNFe, emit);
}

// Resolves the recipient from up to three sources, writes dest and leaves results for later steps.
// The nome and documentoDest outputs feed GerarEntrega and GerarAutXML, and ctx receives
// UFDestinatario and IndIEDestinatario, so this must run before anything that reads them.
void TClassGerarXmlNfe::GerarDest(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* doc,
                                  TNoNFe* infNFe, const std::string& numNF, const std::string& serie,
                                  const std::string& codEmpresa, const std::string& codCliente,
                                  bool naoContribuinte, bool ajustePropria, bool exportacao, bool importacao,
                                  std::string& nome, std::string& documentoDest) {
    Destinatario d;
    bool avulso = false;
    {
        Query q(conexao);
        // A one-off recipient typed on the note itself has priority over the client record.
        // CLIENTE is joined through the parameter, not through a COMPLNF column, and as a left
        // join, so the row still comes back when the client code matches nothing.
        q.SetSQL(std::string("SELECT COMPLNF.NOME AS RAZAOSOCIAL, COMPLNF.CGCCPF AS CGC, COMPLNF.BAIRRO, "
                             "COMPLNF.ESTADO, COMPLNF.CEP, COMPLNF.INSCEST, COMPLNF.FONE AS TELEFONE, "
                             "COMPLNF.ENDERECO AS ENDERECONFE, COMPLNF.NUMERONFE, COMPLNF.COMPLEMENTONFE, "
                             "COMPLNF.CODPAIS, '' AS DOCUMENTOESTRANGEIRO, COMPLNF.INSCMUNICIPAL, COMPLNF.EMAIL, "
                             "CI.CODMUNICIPIO, CI.CIDADE, ") +
                 kDoCliente +
                 "FROM COMPLNF LEFT JOIN CIDADES CI ON CI.CODCIDADE = COMPLNF.CODCIDADE "
                 "LEFT JOIN CLIENTE ON CLIENTE.CODCLIENTE = :PCODCLIENTE "
                 "LEFT JOIN COMPCLIE ON COMPCLIE.CODCLIENTE = CLIENTE.CODCLIENTE "
                 "LEFT JOIN CIDADES CN ON CN.CODCIDADE = COMPCLIE.CODCIDADENFE "
                 "WHERE COMPLNF.CODEMPRESA = :PCODEMPRESA AND COMPLNF.NUMNF = :PNUMNF AND COMPLNF.SERIE = :PSERIE "
                 "AND COMPLNF.CLIENTEAVULSO = 'S'");
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.ParamByName("PNUMNF").AsString(numNF);
        q.ParamByName("PSERIE").AsString(serie);
        q.Open();
        if (!q.Eof()) {
            // Remembered beyond this block: it skips the client query and later forces the base
            // address, since the Nfe columns of this row belong to the registered client and not
            // to the person on the note.
            avulso = true;
            Preenche(q, d);
            d.temSuframa = true;
        }
    }
    if (!avulso) {
        Query q(conexao);
        q.SetSQL(std::string("SELECT CLIENTE.NOME AS RAZAOSOCIAL, CLIENTE.CGCCPF AS CGC, CLIENTE.BAIRRO, "
                             "CLIENTE.ESTADO, CLIENTE.CEP, CLIENTE.INSCEST, CLIENTE.FONE AS TELEFONE, "
                             "COMPCLIE.ENDERECONFE, COMPCLIE.NUMERONFE, COMPCLIE.COMPLEMENTONFE, CLIENTE.CODPAIS, "
                             "CLIENTE.DOCUMENTOESTRANGEIRO, CLIENTE.INSCMUNICIPAL, CLIENTE.EMAIL, "
                             "CI.CODMUNICIPIO, CI.CIDADE, ") +
                 kDoCliente +
                 "FROM CLIENTE LEFT JOIN COMPCLIE ON COMPCLIE.CODCLIENTE = CLIENTE.CODCLIENTE "
                 "LEFT JOIN CIDADES CI ON CI.CODCIDADE = CLIENTE.CODCIDADE "
                 "LEFT JOIN CIDADES CN ON CN.CODCIDADE = COMPCLIE.CODCIDADENFE "
                 "WHERE CLIENTE.CODCLIENTE = :PCODCLIENTE");
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.Open();
        if (!q.Eof()) {
            Preenche(q, d);
            d.temSuframa = true;
        }
    }
    // An own adjustment note is addressed to the issuing branch, which replaces whatever was read
    // above. Credit reversal, ST reimbursement and ST refund notes are the exceptions and keep the
    // recipient already found.
    if (ajustePropria && !ctx.NotaEstornoCredito && !ctx.Operacao.NotaRessarcimentoST &&
        !ctx.Operacao.NotaRestituicaoST) {
        Query q(conexao);
        // The branch has one address, so it is selected under both sets of names. Whichever set is
        // chosen below, even with avulso still true from the first query, the same address comes
        // out.
        q.SetSQL("SELECT FILIAIS.RAZAOSOCIAL, FILIAIS.CGC, FILIAIS.BAIRRO, FILIAIS.ESTADO, FILIAIS.CEP, "
                 "FILIAIS.INSCEST, FILIAIS.TELEFONE, FILIAIS.ENDERECO AS ENDERECONFE, FILIAIS.NUMERO AS NUMERONFE, "
                 "FILIAIS.COMPLEMENTO AS COMPLEMENTONFE, '' AS CODPAIS, '' AS DOCUMENTOESTRANGEIRO, "
                 "FILIAIS.INSCMUNICIPAL, '' AS EMAIL, CI.CODMUNICIPIO, CI.CIDADE, '' AS INSCRICAOSUFRAMA, "
                 "FILIAIS.BAIRRO AS BAIRRONFE, FILIAIS.CODCIDADE AS CODCIDADENFE, CI.CIDADE AS CIDADENFE, "
                 "CI.CODMUNICIPIO AS CODMUNICIPIONFE, FILIAIS.ESTADO AS ESTADONFE, FILIAIS.CEP AS CEPNFE "
                 "FROM FILIAIS LEFT JOIN CIDADES CI ON CI.CODCIDADE = FILIAIS.CODCIDADE "
                 "WHERE FILIAIS.CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        if (!q.Eof()) {
            d = Destinatario();
            Preenche(q, d);
            d.temSuframa = false;
        }
    }

    const bool estrangeiro = exportacao || importacao;
    TNoNFe* dest = CriarElemento(doc, "dest");
    // It stays empty for a foreign recipient, and GerarAutXML then finds no match with the
    // accountant's document.
    documentoDest.clear();
    if (!estrangeiro) {
        // The length of the stored text decides, so CGC is expected to hold digits without
        // punctuation. Fourteen digits go out as CNPJ; "1234567890", which lost its leading zero,
        // is padded to "01234567890" and goes out as CPF.
        if (d.CGC.size() > 11) {
            documentoDest = StrZero(d.CGC, 14);
            AdicionarElemento(doc, dest, "CNPJ", documentoDest);
        } else {
            documentoDest = StrZero(d.CGC, 11);
            AdicionarElemento(doc, dest, "CPF", documentoDest);
        }
    } else {
        // The schema takes exactly one of CNPJ, CPF and idEstrangeiro. Just the CLIENTE query
        // reads a real foreign document; the other two select an empty one.
        AdicionarElemento(doc, dest, "idEstrangeiro", plat::Trim(d.DocumentoEstrangeiro));
    }
    nome = plat::Trim(d.RazaoSocial);
    // In homologation the authority takes only this recipient name (a test note carries no one's
    // name); the real one still goes to the delivery group.
    AdicionarElemento(doc, dest, "xNome",
                      ctx.Configuracao.TipoAmbiente == "2"
                          ? std::string("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
                          : nome);

    TNoNFe* ender = CriarElemento(doc, "enderDest");
    AdicionarElemento(doc, ender, "xLgr", Limpa(d.EnderecoNfe));
    AdicionarElemento(doc, ender, "nro", plat::Trim(d.NumeroNfe));
    AdicionarElemento(doc, ender, "xCpl", Limpa(d.ComplementoNfe));
    // The invoice address counts when district, state, city and CEP are all filled. One blank
    // among them, say the CEP, sends all four back to the base record, so that parts of two
    // different addresses are not mixed.
    const bool completo = !Branco(d.BairroNfe) && !Branco(d.EstadoNfe) && !Branco(d.CodCidadeNfe) && !Branco(d.CepNfe);
    AdicionarElemento(doc, ender, "xBairro", Limpa(avulso ? d.Bairro : completo ? d.BairroNfe : d.Bairro));
    std::string cMun, xMun, uf;
    if (estrangeiro) {
        // Fixed values the NF-e layout prescribes for an address abroad; they replace whatever
        // city and state the record holds.
        cMun = "9999999";
        xMun = "EXTERIOR";
        uf = "EX";
    } else if (avulso || !completo) {
        cMun = d.CodMunicipio;
        xMun = d.Cidade;
        uf = d.Estado;
    } else {
        cMun = d.CodMunicipioNfe;
        xMun = d.CidadeNfe;
        uf = d.EstadoNfe;
    }
    AdicionarElemento(doc, ender, "cMun", cMun);
    AdicionarElemento(doc, ender, "xMun", xMun);
    AdicionarElemento(doc, ender, "UF", uf);
    // Keeps the state as written in the XML, so a foreign recipient is "EX" here and not the state
    // on record.
    ctx.UFDestinatario = uf;
    // Follows the same choice as the district above, for foreign recipients too. The base CEP is
    // left out when empty, because padding it would produce a CEP of zeros.
    if (!avulso && completo) AdicionarElemento(doc, ender, "CEP", StrZero(RetornaNumeros(d.CepNfe), 8));
    else if (!d.CEP.empty()) AdicionarElemento(doc, ender, "CEP", StrZero(RetornaNumeros(d.CEP), 8));
    if (!estrangeiro) {
        AdicionarElemento(doc, ender, "cPais", "1058");
        AdicionarElemento(doc, ender, "xPais", "BRASIL");
    } else if (!d.CodPais.empty()) {
        AdicionarElemento(doc, ender, "cPais", d.CodPais);
        AdicionarElemento(doc, ender, "xPais", RetornaNomePais(conexao, d.CodPais));
    }
    AdicionarElemento(doc, ender, "fone", RemoveZerosEsquerda(FormataTelefone(RetornaNumeros(d.Telefone))));
    AdicionarNo(dest, ender);

    // Filled again just for "1" and "2". In each case that writes "9" to the XML it stays empty,
    // so code reading it must take empty to mean a foreign recipient or a non-contributor.
    ctx.IndIEDestinatario.clear();
    if (estrangeiro) {
        AdicionarElemento(doc, dest, "indIEDest", "9");
    } else {
        const std::string ie = plat::Trim(d.InscEst);
        // The order of these tests matters. An exempt recipient gets 2 without an IE tag even when
        // naoContribuinte is set, since that flag is consulted just for an actual registration
        // number. The match is exact after trimming, upper case included.
        if (ie == "ISENTO" || ie == "NAO INSCRITO") {
            AdicionarElemento(doc, dest, "indIEDest", "2");
            ctx.IndIEDestinatario = "2";
        } else if (ie.empty()) {
            AdicionarElemento(doc, dest, "indIEDest", "9");
        } else if (naoContribuinte) {
            // A non-contributor may still hold a state registration. The layout allows IE together
            // with indicator 9, so the number is sent while the indicator keeps the recipient out
            // of the contributors.
            AdicionarElemento(doc, dest, "indIEDest", "9");
            AdicionarElemento(doc, dest, "IE", RetornaNumeros(ie));
        } else {
            AdicionarElemento(doc, dest, "indIEDest", "1");
            AdicionarElemento(doc, dest, "IE", RetornaNumeros(ie));
            ctx.IndIEDestinatario = "1";
        }
    }
    // Tests the uf and cMun that were written to the address, not the raw record. "EX" with
    // "9999999" matches neither list, so a foreign recipient gets no ISUF.
    if (d.temSuframa && !Branco(d.InscricaoSuframa) && AreaLivreComercio(uf, cMun))
        AdicionarElemento(doc, dest, "ISUF", plat::Trim(d.InscricaoSuframa));
    if (!Branco(d.InscMunicipal)) AdicionarElemento(doc, dest, "IM", RetornaNumeros(d.InscMunicipal));
    AdicionarElemento(doc, dest, "email", plat::Trim(d.Email));
    AdicionarNo(infNFe, dest);
}

// Name and document are the ones GerarDest returned, so the real name appears here in homologation
// too. The delivery address comes from cab, which the caller must have open on the note's row.
void TClassGerarXmlNfe::GerarEntrega(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* infNFe,
                                     const std::string& nome, const std::string& documentoDest, Query& cab) {
    TNoNFe* e = CriarElemento(doc, "entrega");
    // GerarDest pads the document to 11 or 14 digits, so the length alone tells CPF from CNPJ.
    AdicionarElemento(doc, e, documentoDest.size() > 11 ? "CNPJ" : "CPF", documentoDest);
    AdicionarElemento(doc, e, "xNome", nome);
    AdicionarElemento(doc, e, "xLgr", Limpa(Campo(cab, "ENDERECO_LOCAL_ENTREGA")));
    AdicionarElemento(doc, e, "nro", Campo(cab, "NUMERO_LOCAL_ENTREGA"));
    AdicionarElemento(doc, e, "xCpl", Limpa(Campo(cab, "COMPLEMENTO_LOCAL_ENTREGA")));
    AdicionarElemento(doc, e, "xBairro", Limpa(Campo(cab, "BAIRRO_LOCAL_ENTREGA")));
    const std::string codCidade = Campo(cab, "CODCIDADE_LOCAL_ENTREGA");
    AdicionarElemento(doc, e, "cMun", RetornaCodigoMunicipio(conexao, codCidade));
    Query c(conexao);
    // RetornaCodigoMunicipio yields just the code, so the name needs its own read. A city not
    // found leaves the name empty instead of raising an error.
    c.SetSQL("SELECT CIDADE FROM CIDADES WHERE CODCIDADE = :PCODCIDADE");
    c.ParamByName("PCODCIDADE").AsString(codCidade);
    c.Open();
    AdicionarElemento(doc, e, "xMun", c.Eof() ? std::string() : Campo(c, "CIDADE"));
    AdicionarElemento(doc, e, "UF", Campo(cab, "ESTADO_LOCAL_ENTREGA"));
    AdicionarElemento(doc, e, "CEP", StrZero(RetornaNumeros(Campo(cab, "CEP_LOCAL_ENTREGA")), 8));
    AdicionarElemento(doc, e, "cPais", "1058");
    AdicionarElemento(doc, e, "xPais", "BRASIL");
    AdicionarNo(infNFe, e);
}

// Writes at most one autXML, for the branch's accountant. The comparison with the recipient is on
// plain text, so the branch columns must be in the form GerarDest produces: digits, with leading
// zeros kept.
void TClassGerarXmlNfe::GerarAutXML(plat::db::Connection& conexao, TDocumentoNFe* doc, TNoNFe* infNFe,
                                    const std::string& documentoDest) {
    // The accountant's documents are branch columns the session's record does not carry.
    const std::string filial = TSessao::getInstancia().getFilialLogada().Codempresa;
    std::string cnpj, cpf;
    if (const auto* l = nfeleituras::FilialLida(conexao, filial)) {
        // A missing branch just leaves this optional group out, on either reading path, unlike
        // GerarEmit, which throws.
        if (!l->existe) return;
        cnpj = l->Texto("CNPJCONTADOR");
        cpf = l->Texto("CPFCONTADOR");
    } else {
        Query f(conexao);
        f.SetSQL("SELECT CNPJCONTADOR, CPFCONTADOR FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
        f.ParamByName("PCODEMPRESA").AsString(filial);
        f.Open();
        if (f.Eof()) return;
        cnpj = Campo(f, "CNPJCONTADOR");
        cpf = Campo(f, "CPFCONTADOR");
    }
    const char* tag = nullptr;
    std::string valor;
    // The CNPJ has preference. The CPF is used when the CNPJ is empty or equals the recipient's
    // document: an accountant who is also the recipient by CNPJ, but has a CPF on file, is written
    // under the CPF.
    if (!cnpj.empty() && cnpj != documentoDest) {
        tag = "CNPJ";
        valor = cnpj;
    } else if (!cpf.empty() && cpf != documentoDest) {
        tag = "CPF";
        valor = cpf;
    }
    // Leaving before the node is created avoids an empty autXML in the note.
    if (!tag) return;
    TNoNFe* a = CriarElemento(doc, "autXML");
    AdicionarElemento(doc, a, tag, valor);
    AdicionarNo(infNFe, a);
}

// Reads the boarding data saved for this note, keyed by branch, number and series. With no row the
// group is left out without an error.
void TClassGerarXmlNfe::GerarExporta(plat::db::Connection& conexao, TDocumentoNFe* doc, const std::string& serie,
                                     const std::string& numNF, const std::string& codEmpresa, TNoNFe* infNFe) {
    Query q(conexao);
    q.SetSQL("SELECT UFLOCEMBARQUE, NOMELOCEMBARQUE, NOMELOCDESPACHO FROM COMPLNFE WHERE CODEMPRESA = :PCODEMPRESA "
             "AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    q.ParamByName("PNUMNF").AsString(numNF);
    q.ParamByName("PSERIE").AsString(serie);
    q.Open();
    if (q.Eof()) return;
    const std::string uf = CampoT(q, "UFLOCEMBARQUE"), local = CampoT(q, "NOMELOCEMBARQUE"),
                      despacho = CampoT(q, "NOMELOCDESPACHO");
    // All or nothing: one blank value among the three drops the whole group, so a partly filled
    // exporta is not written.
    if (uf.empty() || local.empty() || despacho.empty()) return;
    TNoNFe* e = CriarElemento(doc, "exporta");
    AdicionarElemento(doc, e, "UFSaidaPais", uf);
    AdicionarElemento(doc, e, "xLocExporta", local);
    AdicionarElemento(doc, e, "xLocDespacho", despacho);
    AdicionarNo(infNFe, e);
}

// Writes whichever of the three references are filled, in the schema's order. The node is attached
// to infNFe as the last step, so a failure while filling it leaves no partial compra in the note.
void TClassGerarXmlNfe::GerarCompra(const std::string& notaEmpenho, const std::string& numeroPedido,
                                    TDocumentoNFe* doc, TNoNFe* infNFe, const std::string& numeroContrato) {
    try {
        // With all three blank there would be an empty compra element, so nothing is created.
        if (Branco(notaEmpenho) && Branco(numeroPedido) && Branco(numeroContrato)) return;
        TNoNFe* c = CriarElemento(doc, "compra");
        if (!Branco(notaEmpenho)) AdicionarElemento(doc, c, "xNEmp", plat::Trim(notaEmpenho));
        if (!Branco(numeroPedido)) AdicionarElemento(doc, c, "xPed", plat::Trim(numeroPedido));
        if (!Branco(numeroContrato)) AdicionarElemento(doc, c, "xCont", plat::Trim(numeroContrato));
        AdicionarNo(infNFe, c);
    } catch (const std::exception& e) {
        // Adds which group failed and keeps the original message after it, since the inner text
        // alone would not say where it came from.
        throw plat::Exception(std::string("Houve um problema ao gerar a tag de compra.\r") + e.what());
    }
}

// Tells whether the technical-contact group is in force today. The session's system code, not the
// note, picks the parameters. Outside NFC-e either date is enough, so the earlier one decides:
// with 10 May and 1 June, the answer is true from 10 May on.
bool TClassGerarXmlNfe::DataRespTecVigente(plat::db::Connection& conexao) {
    TParametrosBO& p = TParametrosBO::getInstancia(&conexao);
    const TDateTime hoje = plat::Date();
    auto apartir = [&](const char* chave) {
        // DateOf drops the time of day and the comparison includes the day itself, so the rule
        // holds from the start of the configured date.
        return hoje >= plat::DateOf(TParaDiv::GetCampoDate(nfeleituras::ParaDiv(p, chave)));
    };
    if (TSessao::getInstancia().getCodigoSistema() != kSistemaNFCe)
        return apartir("DATA_NT_2018.005_1.0") || apartir("NOTATECNICA_2018.005_1.10");
    return apartir("NOTATECNICA_2018.005_1.10_NFCE");
}

// Three gates come before the group: the date, the branch's state being in the configured list,
// and a contact row for that state. Failing one of them leaves the group out without an error.
// chave goes into the CSRT hash, so it must already be the note's final access key.
void TClassGerarXmlNfe::GerarInfRespTec(plat::db::Connection& conexao, TDocumentoNFe* doc, const std::string& chave,
                                        const std::string& codEmpresa, TNoNFe* infNFe) {
    if (!DataRespTecVigente(conexao)) return;
    std::string uf;
    if (const auto* l = nfeleituras::FilialLida(conexao, codEmpresa)) {
        // A missing branch leaves uf empty, and the test below then ends the method.
        if (l->existe) uf = plat::Trim(l->Texto("ESTADO"));
    } else {
        Query f(conexao);
        f.SetSQL("SELECT ESTADO FROM FILIAIS WHERE CODEMPRESA = :PCODEMPRESA");
        f.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        f.Open();
        uf = f.Eof() ? std::string() : CampoT(f, "ESTADO");
    }
    const std::string estados =
        TParaDiv::GetCampoString(nfeleituras::ParaDiv(TParametrosBO::getInstancia(&conexao), "UF_GERARESPONSAVELTECNICO"));
    // The empty test has to come first, since find with an empty string succeeds at position 0.
    // The list is searched as plain text, so its codes need a separator: "SP,RJ" does not contain
    // "PR", but "SPRJ" does.
    if (uf.empty() || estados.find(uf) == std::string::npos) return;
    Query q(conexao);
    q.SetSQL("SELECT CNPJ, NOMECONTATO, EMAIL, TELEFONE, ENVIARDADOSCSRT, IDCSRT, CSRT FROM DADOSRESPONSAVELTECNICO "
             "WHERE UF = :PUF");
    q.ParamByName("PUF").AsString(uf);
    q.Open();
    if (q.Eof()) return;
    // Cuts the column to the field's size first, then trims and cleans it. Line breaks must not
    // reach the XML: a carriage return still present becomes a space and a line feed is dropped,
    // so a Windows line break between two words leaves one space, not two.
    auto texto = [&](const char* campo, int tamanho) {
        std::string t = RemoverCaracteresEspeciais(plat::Trim(plat::Copy(Campo(q, campo), 1, tamanho)));
        std::string out;
        for (char c : t) {
            if (c == '\r') out += ' ';
            else if (c != '\n') out += c;
        }
        return out;
    };
    TNoNFe* r = CriarElemento(doc, "infRespTec");
    AdicionarElemento(doc, r, "CNPJ", Campo(q, "CNPJ"));
    AdicionarElemento(doc, r, "xContato", texto("NOMECONTATO", 60));
    AdicionarElemento(doc, r, "email", texto("EMAIL", 60));
    AdicionarElemento(doc, r, "fone", texto("TELEFONE", 14));
    // The identifier and the hash go together or not at all, as the hash can be checked just by
    // knowing which CSRT it was made from.
    if (q.FieldByName("ENVIARDADOSCSRT").AsInteger() == 1) {
        // The layout wants two digits, so identifier 1 is sent as "01".
        AdicionarElemento(doc, r, "idCSRT", StrZero(std::to_string(q.FieldByName("IDCSRT").AsInteger()), 2));
        // The CSRT is a secret shared with the tax authority: just the hash made from it and the
        // access key is written, not the code itself.
        AdicionarElemento(doc, r, "hashCSRT", GerarHashCSRT(chave, Campo(q, "CSRT")));
    }
    AdicionarNo(infNFe, r);
}
