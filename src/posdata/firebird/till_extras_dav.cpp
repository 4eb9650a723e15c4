// DAVs and coupons of this till looked up against each other, the orders still open for import,
// one column of a company's row, card plans by instalments, and the two conversions between the
// till's base and the documents of a partner's DAV service: registering what a received DAV
// needs (city, customer, products, card plans) and building the coupon document sent back.
#include <cctype>
#include <memory>
#include <string>

#include "platform/base/exception.h"
#include "sale/encerramento.h"
#include "statutory/servicos.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// The first `n` characters of a text.
std::string C(const std::string& texto, std::size_t n) { return posto::Inicio(texto, n); }

// The next code after the highest one of a column, as `largura` digits.
std::string ProximoCodigoMax(TDmFireBird& dm, const std::string& sql, int largura) {
    // The statement passed in must name its result ULTIMO, because that is the only column read
    // here.
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(sql);
    q->Open();
    // Text that is blank or not a number counts as 0, so numbering starts at 1.
    const long long ultimo = plat::StrToInt64Def(plat::Trim(consultas::Texto(*q, "ULTIMO")), 0);
    // With a highest code of 41 and a width of 5 the result is 00042. The padding matters wherever
    // the column holds text: MAX then compares character by character, and only codes of one width
    // sort in the same order as their numbers.
    return paf::Funcoes().IntToStrZero(ultimo + 1, largura);
}

// An identifier as the catalogue holds it: letters, digits, "_" and "$" only, upper case.
bool IdentificadorValido(const std::string& nome) {
    // Case is not tested here. The caller upper-cases the names first, and an empty name or one
    // above 63 characters is refused before any character is looked at.
    if (nome.empty() || nome.size() > 63) return false;
    // The loop variable is unsigned because isalnum is undefined for negative values, which
    // accented bytes would give as plain char.
    for (unsigned char c : nome)
        if (!std::isalnum(c) && c != '_' && c != '$') return false;
    return true;
}

} // namespace

// ---- Routines of the module's second half these operations need ------------------------------

bool TDmFireBird::VerificaReducaoOutrosPdvs(plat::TDateTime Data) {
    // Tells whether the Z reductions on file for Data allow the caller to go on. It compares the
    // tills registered in PDVFISC with the rows of REDUCOESZ, and ListaPedidosPendentes uses it as
    // a gate before it reads any order.
    TControlePDV* controle = ControlePDV();
    const std::string empresa = consultas::CodEmpresaPdv(params_);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT COUNT(*) AS TOTAL, SUM(CASE WHEN CODEMPRESA = :PCODEMPRESA THEN 1 ELSE 0 END) AS DAEMPRESA FROM "
              "PDVFISC");
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->Open();
    // TOTAL counts the tills of the whole base, DAEMPRESA only those of this till's company.
    const int total = consultas::Inteiro(*q, "TOTAL");
    const int daEmpresa = consultas::Inteiro(*q, "DAEMPRESA");
    // A base with one single till, belonging to this company, has no other till to wait for, so
    // REDUCOESZ is not consulted at all.
    if (total == 1 && daEmpresa == 1) return true;
    q->Close();
    q->SetSQL("SELECT COUNT(*) AS REDUCOES, SUM(CASE WHEN NUMSERIE <> :PNUMSERIE THEN 1 ELSE 0 END) AS OUTRAS FROM "
              "REDUCOESZ WHERE CODEMPRESA = :PCODEMPRESA AND DATAMOVIMENTO = :PDATA");
    q->ParamByName("PNUMSERIE").AsString(paf::Dispositivo().getNumeroSerie());
    q->ParamByName("PCODEMPRESA").AsString(empresa);
    q->ParamByName("PDATA").AsDate(Data);
    q->Open();
    // No reduction on that date means false in both modes below. Without this test the first mode
    // would return true on an empty result, since it would find no row of another device.
    if (consultas::Inteiro(*q, "REDUCOES") == 0) return false;
    const int outras = consultas::Inteiro(*q, "OUTRAS");
    // In this mode the answer is true only when no reduction found for the date comes from a
    // serial number other than this device's.
    if (controle && controle->usaDataUltimaReducao) return outras == 0;
    // The minus one leaves out this till itself. With 3 tills in the company, exactly 2 reductions
    // from other serial numbers are needed; a count of 1 gives false.
    return outras == daEmpresa - 1;
}

std::string TDmFireBird::BuscaClasFiscNcm(const std::string& Ncm) {
    // A blank NCM returns an empty code and writes nothing, so products without one do not create
    // a CLASFISC row.
    if (plat::Trim(Ncm).empty()) return "";
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODCLASFIS FROM CLASFISC WHERE CODIGONCM = :PNCM");
    q->ParamByName("PNCM").AsString(Ncm);
    q->Open();
    if (!q->Eof()) return consultas::Texto(*q, "CODCLASFIS");
    // The code is worked out only after the search has failed. The row is stored with the same
    // untrimmed NCM text that was searched for, so a later call with that text finds it instead of
    // adding another.
    const std::string codigo = ProximoCodigoMax(*this, "SELECT MAX(CODCLASFIS) AS ULTIMO FROM CLASFISC", 4);
    q->Close();
    q->SetSQL("INSERT INTO CLASFISC (CODCLASFIS, CODIGONCM) VALUES (:PCODCLASFIS, :PNCM)");
    q->ParamByName("PCODCLASFIS").AsString(codigo);
    q->ParamByName("PNCM").AsString(Ncm);
    q->ExecSQL();
    return codigo;
}

// ---- DAV lookups -----------------------------------------------------------------------------

std::unique_ptr<TColPedidos> TDmFireBird::ListaPedidosPendentes(const std::string& TipoPedido,
                                                                plat::TDateTime DataPedido) {
    // Two dates are at work: this reference date only feeds the reduction check, while DataPedido
    // limits which orders are listed.
    TControlePDV* controle = ControlePDV();
    const plat::TDateTime referencia = controle && controle->usaDataUltimaReducao
                                           ? plat::StrToDate(paf::Dispositivo().getDataUltimaReducao())
                                           : consultas::DataMovimento();
    // Null stands both for a refused reduction check and for no open order, so the caller must
    // test the pointer. A list that is returned holds at least one order.
    if (!VerificaReducaoOutrosPdvs(referencia)) return nullptr;
    // An order counts as open when its status is not '02', FATURADO is not 'X', it has no coupon
    // number and it has at least one item. The COALESCE calls matter here: comparing a null with
    // <> gives neither true nor false, and orders with those columns unset would drop out of the
    // list. With UtilizaPAFECF only rows of TIPODAV 'P' remain, and a null TIPODAV is treated as
    // 'D'.
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The exchange discount comes back as CREDITOTROCA, capped at the order's total: a discount of
    // 120 on an order of 100 gives 100. DESCONTOTROCA is therefore returned as a fixed zero, so
    // the same amount is not handed over twice. VLRPAGO adds up the payment columns of ENCEFAT,
    // and the LEFT JOIN keeps orders that have no payment row, with 0 as the amount paid.
    q->SetSQL(std::string(
                  "SELECT P.CODEMPRESA, P.TIPOPEDIDO, P.CODPEDIDO, P.CODCLIENTE, C.NOME, P.CODVENDEDOR, P.CODVENDEDOR2, "
                  "P.DATAPEDIDO, P.DATAFATURA, P.CODPRAZO, P.TOTALPEDIDO, P.DESCCREDITO, P.CODIGOMIDIA, CASE WHEN "
                  "COALESCE(P.DESCONTOTROCA, 0) > COALESCE(P.TOTALPEDIDO, 0) THEN COALESCE(P.TOTALPEDIDO, 0) ELSE "
                  "COALESCE(P.DESCONTOTROCA, 0) END AS CREDITOTROCA, P.FATURADO, P.OBSERVACAO1, P.TIPODAV, P.ID_DAVPV, "
                  "P.FRETE, P.VLRACRESCIMO, P.DESCONTOPERC, P.DESCONTOVLR, 0.00 AS DESCONTOTROCA, "
                  "COALESCE(E.VLRDINHEIRO, 0) + COALESCE(E.VLRCARTAO, 0) + COALESCE(E.VLRRECEBER, 0) + "
                  "COALESCE(E.VLRCHEQUE, 0) + COALESCE(E.VLRCHPREDATADO, 0) + COALESCE(E.VLRCONVENIO, 0) + "
                  "COALESCE(E.VLRFINANC, 0) AS VLRPAGO FROM PEDIDOC P INNER JOIN CLIENTE C ON C.CODCLIENTE = "
                  "P.CODCLIENTE LEFT JOIN ENCEFAT E ON E.CODEMPRESA = P.CODEMPRESA AND E.TIPOPEDIDO = P.TIPOPEDIDO AND "
                  "E.CODPEDIDO = P.CODPEDIDO WHERE P.TIPOPEDIDO = :PTipoPedido AND P.DATAPEDIDO <= :PdataPedido AND "
                  "P.CODEMPRESA = :PCodEmpresa AND COALESCE(P.STATUSPEDIDO, '') <> '02' AND COALESCE(P.FATURADO, 'N') "
                  "<> 'X' AND COALESCE(P.NUMCUPOM, '') = '' AND EXISTS (SELECT 1 FROM PEDIDOI I WHERE I.CODEMPRESA = "
                  "P.CODEMPRESA AND I.TIPOPEDIDO = P.TIPOPEDIDO AND I.CODPEDIDO = P.CODPEDIDO)") +
              (params_.UtilizaPAFECF ? " AND COALESCE(P.TIPODAV, 'D') = 'P'" : "") + " ORDER BY P.CODPEDIDO");
    q->ParamByName("PTipoPedido").AsString(TipoPedido);
    q->ParamByName("PdataPedido").AsDate(DataPedido);
    q->ParamByName("PCodEmpresa").AsString(posto::Empresa(params_));
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColPedidos>();
    // A null date becomes empty text instead of a formatted date. The lambda holds q by reference,
    // so it reads whichever row the loop below stands on.
    auto data = [&](const char* campo) {
        return consultas::Nulo(*q, campo) ? std::string() : plat::DateToStr(q->FieldByName(campo).AsDateTime());
    };
    for (; !q->Eof(); q->Next()) {
        auto p = std::make_unique<TPedido>();
        p->CodEmpresa = consultas::Texto(*q, "CODEMPRESA");
        p->TipoPedido = consultas::Texto(*q, "TIPOPEDIDO");
        p->CodPedido = consultas::Texto(*q, "CODPEDIDO");
        p->Codigo = p->CodPedido;
        p->CodCliente = consultas::Texto(*q, "CODCLIENTE");
        p->Nome = consultas::Texto(*q, "NOME");
        p->CodVendedor = consultas::Texto(*q, "CODVENDEDOR");
        p->CodVendedor2 = consultas::Texto(*q, "CODVENDEDOR2");
        p->DataPedido = data("DATAPEDIDO");
        p->DataFatura = data("DATAFATURA");
        p->CodPrazo = consultas::Texto(*q, "CODPRAZO");
        p->TotalPedido = consultas::Numero(*q, "TOTALPEDIDO");
        p->DescCredito = consultas::Numero(*q, "DESCCREDITO");
        p->CodigoMidia = consultas::Texto(*q, "CODIGOMIDIA");
        p->CreditoTroca = consultas::Numero(*q, "CREDITOTROCA");
        p->Faturado = consultas::Texto(*q, "FATURADO");
        p->Observacao = C(consultas::Texto(*q, "OBSERVACAO1"), 50);
        p->TipoDAV = consultas::Texto(*q, "TIPODAV");
        p->ID_DAVPV = consultas::Texto(*q, "ID_DAVPV");
        p->DescontoTroca = consultas::Numero(*q, "DESCONTOTROCA");
        // With ImportaPedVlrLiquido the surcharge and both discounts are not passed on, and the
        // discount fields keep the values TPedido starts with. Otherwise the surcharge travels
        // inside the freight: a freight of 10 and a surcharge of 5 give 15.
        if (params_.ImportaPedVlrLiquido) {
            p->Frete = consultas::Numero(*q, "FRETE");
        } else {
            p->Frete = consultas::Numero(*q, "FRETE") + consultas::Numero(*q, "VLRACRESCIMO");
            p->DescontoPerc = consultas::Numero(*q, "DESCONTOPERC");
            p->DescontoVlr = consultas::Numero(*q, "DESCONTOVLR");
        }
        // The whole amount already paid goes into the cash field, whatever the means of payment:
        // 30 in cash and 70 by card arrive as 100. EnceFat is not created here, so TPedido must
        // bring its own.
        p->EnceFat->VlrDinheiro = consultas::Numero(*q, "VLRPAGO");
        lista->Add(std::move(p));
    }
    return lista;
}

// Only coupons of this very till count. The same DAV closed on another till of the company gives
// false here, while BuscaMaquinaDav would find it.
bool TDmFireBird::VerificaDavCupomPdv(const std::string& CodDav) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODDAV FROM ENCERRA WHERE CODEMPRESA = :Codemp AND PDV = :pdv AND CODDAV = :PCodDav");
    q->ParamByName("Codemp").AsString(posto::Empresa(params_));
    q->ParamByName("pdv").AsString(posto::Pdv4(params_));
    q->ParamByName("PCodDav").AsString(CodDav);
    q->Open();
    return !q->Eof();
}

std::string TDmFireBird::BuscaMaquinaDav(const std::string& CodDav) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // There is no filter on PDV, so the search covers all tills of the company.
    q->SetSQL("SELECT FIRST 1 MAQUINA FROM ENCERRA WHERE CODEMPRESA = :PCodEmpresa AND CODDAV = :PCodDav");
    q->ParamByName("PCodEmpresa").AsString(posto::Empresa(params_));
    q->ParamByName("PCodDav").AsString(CodDav);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "MAQUINA");
}

// Both arguments are outputs that change only when a coupon row is found. A caller that must tell
// the two outcomes apart has to set them to a known value beforehand.
void TDmFireBird::BuscaDavClienteCupom(std::string& CodDav, std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODDAV, CODCLIENTE FROM ENCERRA WHERE CODEMPRESA = :PCodEmpresa AND PDV = :PPdv AND CCF = :PCCF");
    q->ParamByName("PCodEmpresa").AsString(posto::Empresa(params_));
    q->ParamByName("PPdv").AsString(posto::Pdv4(params_));
    // The key is the fiscal coupon counter as 6 digits, so 123 is searched as 000123.
    // BuscaDavCupomAtual uses the coupon number in CUPOM instead.
    q->ParamByName("PCCF").AsString(paf::Funcoes().IntToStrZero(paf::Dispositivo().getContadorCupomFiscal(), 6));
    q->Open();
    if (q->Eof()) return;
    CodDav = consultas::Texto(*q, "CODDAV");
    CodCliente = consultas::Texto(*q, "CODCLIENTE");
}

std::string TDmFireBird::BuscaDavCupomAtual() {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The coupon rows carry the till with 4 digits.
    q->SetSQL("SELECT CODDAV FROM ENCERRA WHERE CODEMPRESA = :PCodEmpresa AND PDV = :PPdv AND CUPOM = :PCupom");
    q->ParamByName("PCodEmpresa").AsString(posto::Empresa(params_));
    q->ParamByName("PPdv").AsString(posto::Pdv4(params_));
    q->ParamByName("PCupom").AsString(paf::Dispositivo().getNumeroCupom());
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CODDAV");
}

std::string TDmFireBird::RetornaCampoEmpresa(const std::string& Tabela, const std::string& Campo,
                                             const std::string& CodEmpresa) {
    // Only a table and column the catalogue holds reach the statement text.
    const std::string tabela = plat::UpperCase(plat::Trim(Tabela));
    // Firebird stores unquoted names in upper case, so without this step a name given in mixed
    // case would not match its catalogue entry.
    const std::string campo = plat::UpperCase(plat::Trim(Campo));
    bool existe = false;
    if (IdentificadorValido(tabela) && IdentificadorValido(campo)) {
        std::unique_ptr<plat::db::Query> c;
        CriaQuery(c);
        // RDB$RELATION_FIELDS holds one row for each column of a table or view, so a single hit
        // proves that the pair exists together, not just each name alone.
        c->SetSQL("SELECT 1 AS EXISTE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :PTABELA AND RDB$FIELD_NAME = "
                  ":PCAMPO");
        c->ParamByName("PTABELA").AsString(tabela);
        c->ParamByName("PCAMPO").AsString(campo);
        c->Open();
        existe = !c->Eof();
    }
    // The message shows the names as the caller wrote them, not the trimmed upper-case forms.
    // Malformed names and unknown columns end in this same exception.
    if (!existe) throw plat::Exception("Column unknown\r" + Campo + " (" + Tabela + ")");
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Table and column names cannot be bound as parameters in SQL, which is why they are joined
    // into the text and why the check above must come first. The company code is a value and is
    // bound.
    q->SetSQL("SELECT " + campo + " FROM  " + tabela + " WHERE CodEmpresa = :PCodEmpresa");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->Open();
    // A company without a row gives empty text and no exception.
    return q->Eof() ? std::string() : consultas::Texto(*q, campo);
}

std::string TDmFireBird::BuscaPlanoCartao(int NumeroParcelas, const std::string& TipoCartao) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // A plan is identified by instalments and card type together. An empty result is the signal on
    // which CadastraDavImportado creates the plan.
    q->SetSQL("SELECT CODIGO FROM CARTCON WHERE NUMEROPARCELAS = :PNumeroParcelas AND TIPOCARTAO = :PTipoCartao");
    q->ParamByName("PNumeroParcelas").AsInteger(NumeroParcelas);
    q->ParamByName("PTipoCartao").AsString(TipoCartao);
    q->Open();
    return q->Eof() ? std::string() : consultas::Texto(*q, "CODIGO");
}

// ---- Partner DAV documents -------------------------------------------------------------------

std::string TDmFireBird::TipoProdutoImportado(const std::string& Clas) { return Clas == "P" ? "R" : "S"; }

int TDmFireBird::BandeiraCartaoImportado(const std::string& Tipo) {
    // These three types share one number. Whatever is neither in this list nor "T", blank text
    // included, falls through to 3.
    if (Tipo == "V" || Tipo == "R" || Tipo == "A") return 1;
    if (Tipo == "T") return 2;
    return 3;
}

// The steps follow their dependencies: the city code goes into the customer row, and the product
// code into the detail and company rows. Each record is looked up first and updated when found, so
// receiving the same DAV again renews rows instead of doubling them. No transaction is started or
// committed here, so whether a failure halfway leaves rows behind is decided by the caller.
void TDmFireBird::CadastraDavImportado(buscarDAV* Dav) {
    if (!Dav) return;
    TFuncoesMirvano& f = paf::Funcoes();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Despite its name this lambda runs nothing. It closes the shared query and sets the new text;
    // the code after it must bind the parameters and then call Open or ExecSQL. Values read from
    // the previous result have to be copied before it is called.
    auto executa = [&](const std::string& sql) {
        q->Close();
        q->SetSQL(sql);
    };

    // 1. The customer's city.
    std::string codCidade;
    // A borrowed pointer; the DAV keeps ownership. Without a customer the city and customer steps
    // are skipped and the products are still registered.
    const cliente* cli = Dav->cliente.get();
    if (cli) {
        executa("SELECT CODCIDADE FROM CIDADES WHERE CODMUNICIPIO = :PCodMunicipio");
        // The document carries the municipality as a number, while the column is searched and
        // filled as text.
        q->ParamByName("PCodMunicipio").AsString(plat::IntToStr(cli->cMun));
        q->Open();
        if (!q->Eof()) {
            codCidade = consultas::Texto(*q, "CODCIDADE");
        } else {
            // Reached only when no city has this municipality code. The name is cut to 30
            // characters and the state to 2 when the row is written.
            codCidade = ProximoCodigoMax(*this, "SELECT MAX(CODCIDADE) AS ULTIMO FROM CIDADES", 5);
            executa("INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, CODMUNICIPIO) VALUES (:PCODCIDADE, :PCIDADE, "
                    ":PESTADO, :PCODMUNICIPIO)");
            q->ParamByName("PCODCIDADE").AsString(codCidade);
            q->ParamByName("PCIDADE").AsString(C(cli->xMun, 30));
            q->ParamByName("PESTADO").AsString(C(cli->UF, 2));
            q->ParamByName("PCODMUNICIPIO").AsString(plat::IntToStr(cli->cMun));
            q->ExecSQL();
        }

        // 2. The customer, found by its taxpayer number, else created.
        std::string codigo = BuscaClientePorCpfCnpj(cli->CNPJ + cli->CPF);
        // The search joins CNPJ and CPF, which works because the document is expected to fill just
        // one of them. An empty code, eight zeros and the ClienteAv code all count as not found.
        // Without the last test, the update below would overwrite the shared ClienteAv record with
        // this customer's data.
        const bool existe = !codigo.empty() && codigo != "00000000" && codigo != params_.ClienteAv;
        // These bindings serve both the UPDATE and the INSERT on CLIENTE. The lambda captures
        // codigo by reference, so in the insert branch it binds the code drawn there, not the
        // search result. It must be called after the statement text is set.
        auto dadosCliente = [&]() {
            q->ParamByName("PNOME").AsString(C(cli->xNome, 60));
            q->ParamByName("PNOMEFANTASIA").AsString(C(cli->xFant, 60));
            // CLIENTE holds street and number in one text, such as "Rua A, 10", whereas COMPCLIE
            // keeps them apart. The outgoing coupon takes them from COMPCLIE.
            q->ParamByName("PENDERECO").AsString(C(cli->xLgr + ", " + cli->nro, 60));
            q->ParamByName("PBAIRRO").AsString(C(cli->xBairro, 30));
            q->ParamByName("PCODCIDADE").AsString(codCidade);
            q->ParamByName("PESTADO").AsString(C(cli->UF, 2));
            q->ParamByName("PCEP").AsString(f.SoNumeros(cli->CEP));
            q->ParamByName("PFONE").AsString(C(cli->fone, 15));
            q->ParamByName("PEMAIL").AsString(C(cli->email, 60));
            q->ParamByName("PCODCLIENTE").AsString(codigo);
        };
        if (existe) {
            executa("UPDATE COMPCLIE SET ENDERECONFE = :PENDERECONFE, NUMERONFE = :PNUMERONFE WHERE CODCLIENTE = "
                    ":PCODCLIENTE");
            q->ParamByName("PENDERECONFE").AsString(C(cli->xLgr, 60));
            q->ParamByName("PNUMERONFE").AsString(C(cli->nro, 5));
            q->ParamByName("PCODCLIENTE").AsString(codigo);
            q->ExecSQL();
            // Each address column and its ENT counterpart receive the same value, so the parameter
            // appears twice in the text but is bound once. CGCCPF and PESSOA_FJ are left as they
            // are, because the customer was found by that number.
            executa("UPDATE CLIENTE SET NOME = :PNOME, NOMEFANTASIA = :PNOMEFANTASIA, ENDERECO = :PENDERECO, "
                    "ENDERECOENT = :PENDERECO, BAIRRO = :PBAIRRO, BAIRROENT = :PBAIRRO, CODCIDADE = :PCODCIDADE, "
                    "CODCIDADEENT = :PCODCIDADE, ESTADO = :PESTADO, ESTADOENT = :PESTADO, CEP = :PCEP, CEPENT = :PCEP, "
                    "FONE = :PFONE, EMAIL = :PEMAIL WHERE CODCLIENTE = :PCODCLIENTE");
            dadosCliente();
            q->ExecSQL();
        } else {
            // At this point codigo still holds the rejected search result, so a new code must be
            // drawn at least once before it is tested. The loop goes on until the code is not in
            // use.
            do ProximoCodigoCliente(codigo);
            while (ExisteCodigoCliente(codigo));
            executa("INSERT INTO COMPCLIE (CODCLIENTE, ENDERECONFE, NUMERONFE, IMPORTADOPORTOSEGURO) VALUES "
                    "(:PCODCLIENTE, :PENDERECONFE, :PNUMERONFE, 'S')");
            q->ParamByName("PENDERECONFE").AsString(C(cli->xLgr, 60));
            q->ParamByName("PNUMERONFE").AsString(C(cli->nro, 5));
            q->ParamByName("PCODCLIENTE").AsString(codigo);
            q->ExecSQL();
            executa("INSERT INTO CLIENTE (CODCLIENTE, CGCCPF, PESSOA_FJ, NOME, NOMEFANTASIA, ENDERECO, ENDERECOENT, "
                    "BAIRRO, BAIRROENT, CODCIDADE, CODCIDADEENT, ESTADO, ESTADOENT, CEP, CEPENT, FONE, EMAIL) VALUES "
                    "(:PCODCLIENTE, :PCGCCPF, :PPESSOA_FJ, :PNOME, :PNOMEFANTASIA, :PENDERECO, :PENDERECO, :PBAIRRO, "
                    ":PBAIRRO, :PCODCIDADE, :PCODCIDADE, :PESTADO, :PESTADO, :PCEP, :PCEP, :PFONE, :PEMAIL)");
            // A filled CPF decides for "F"; everything else is stored as "J" with the CNPJ.
            // MontaCupomFiscalImportacao reads PESSOA_FJ to put the number back into the matching
            // field.
            const bool fisica = !cli->CPF.empty();
            q->ParamByName("PCGCCPF").AsString(C(fisica ? cli->CPF : cli->CNPJ, 18));
            q->ParamByName("PPESSOA_FJ").AsString(fisica ? "F" : "J");
            dadosCliente();
            q->ExecSQL();
        }
    }

    // 3. The products.
    TEmpresa* empresa = EmpresaPdv();
    const std::string cnpj = empresa ? empresa->CGC : std::string();
    // A blank rounding setting is replaced by "A", so the mirror is never built with an empty
    // mode.
    const std::string arredondamento = plat::Trim(params_.TruncaArred).empty() ? std::string("A") : params_.TruncaArred;
    for (const auto& item : Dav->produto) {
        if (!item) continue;
        const produto& p = *item;
        executa("SELECT CODPROD FROM PRODUTO WHERE REFERENCIA = :PReferencia");
        // The partner's product code is matched against REFERENCIA, not against the till's own
        // CODPROD. The two are separate numbers, and REFERENCIA is what links later documents to
        // the same product.
        q->ParamByName("PReferencia").AsString(p.cProd);
        q->Open();
        // This flag steers the rest of the pass: which statements are used, which parameters exist
        // in them and which values go into the mirror.
        const bool existe = !q->Eof();
        std::string codProd = existe ? consultas::Texto(*q, "CODPROD") : std::string();

        const std::string tipo = TipoProdutoImportado(p.clas);
        const bool servico = tipo == "S";
        // Services get "S" whatever their CST is, because that test comes first. Among goods only
        // "060" gives "F".
        const std::string situacao = servico ? "S" : (p.CST == "060" ? "F" : "T");
        // The first of the three characters is dropped, so "040" becomes "40" and is treated as
        // having no rate. A CST shorter than three characters gives empty text here, and its rates
        // are kept.
        const std::string cst23 = p.CST.size() >= 3 ? p.CST.substr(1, 2) : std::string();
        const bool semAliquota = cst23 == "60" || cst23 == "40" || cst23 == "41";
        const double aliqIcms = semAliquota ? 0 : p.pICMS;
        // The till's rate is the nominal rate reduced by the tax base, which is a percentage: 18
        // on a base of 50 gives 18 * 50 / 100 = 9. ALIQICMSREG00 keeps the full 18 beside the
        // base.
        const double aliqPdv = semAliquota ? 0 : p.pICMS * p.VBC / 100;
        const double aliqIss = semAliquota ? 0 : p.ISS;
        const std::string substituicao = cst23 == "60" ? "S" : "N";
        // This call can insert a CLASFISC row. It uses its own query, so the shared q is not
        // disturbed.
        const std::string classificacao = BuscaClasFiscNcm(C(p.NCM, 8));

        // An existing product keeps its CODPROD. Only a new one gets a code, either cut from the
        // partner's code or drawn as the next free number of 6 digits.
        if (!existe) {
            // With UtilizaDavJava the code is six characters of cProd after the first two:
            // "01000123" gives "000123". The size test is needed because substr throws when it
            // starts beyond the end. In the other branch codes beginning with P or S are left out,
            // as letters sort above digits: such a code would be the maximum, would not read as a
            // number, and numbering would restart at 1.
            codProd = params_.UtilizaDavJava
                          ? (p.cProd.size() > 2 ? p.cProd.substr(2, 6) : std::string())
                          : ProximoCodigoMax(*this,
                                          "SELECT MAX(CODPROD) AS ULTIMO FROM PRODUTO WHERE CODPROD NOT STARTING WITH "
                                          "'P' AND CODPROD NOT STARTING WITH 'S'",
                                          6);
        }
        executa(existe ? "UPDATE PRODUTO SET DESCRICAO = :PDESCRICAO, TIPOPROD = :PTIPOPROD, CODTRIBUT00 = :PCODTRIBUT00, "
                         "BASEICMSREG00 = :PBASEICMSREG00, ALIQICMSREG00 = :PALIQICMSREG00, ALIQICMSPDV = :PALIQICMSPDV, "
                         "SUBSTRIB = :PSUBSTRIB, ALIQISS = :PALIQISS, UNIDADEENT = :PUNIDADEENT, UNIDADESAIDA = "
                         ":PUNIDADESAIDA, FATORCONVERSAO = :PFATORCONVERSAO, MULTDIVIDE = :PMULTDIVIDE, PRECO = :PPRECO, "
                         "PRECO2 = :PPRECO2, CODCEST = :PCODCEST, CODCLASFIS = :PCODCLASFIS WHERE CODPROD = :PCODPROD"
                       : "INSERT INTO PRODUTO (CODPROD, REFERENCIA, DESCRICAO, TIPOPROD, CODTRIBUT00, BASEICMSREG00, "
                         "ALIQICMSREG00, ALIQICMSPDV, SUBSTRIB, ALIQISS, UNIDADEENT, UNIDADESAIDA, FATORCONVERSAO, "
                         "MULTDIVIDE, PRECO, PRECO2, CODCEST, CODCLASFIS, ATIVO) VALUES (:PCODPROD, :PREFERENCIA, "
                         ":PDESCRICAO, :PTIPOPROD, :PCODTRIBUT00, :PBASEICMSREG00, :PALIQICMSREG00, :PALIQICMSPDV, "
                         ":PSUBSTRIB, :PALIQISS, :PUNIDADEENT, :PUNIDADESAIDA, :PFATORCONVERSAO, :PMULTDIVIDE, :PPRECO, "
                         ":PPRECO2, :PCODCEST, :PCODCLASFIS, 'S')");
        q->ParamByName("PCODPROD").AsString(codProd);
        // Only the INSERT names this parameter. The UPDATE leaves REFERENCIA alone, since the
        // product was just found by it.
        if (!existe) q->ParamByName("PREFERENCIA").AsString(p.cProd);
        q->ParamByName("PDESCRICAO").AsString(C(p.xProd, 50));
        q->ParamByName("PTIPOPROD").AsString(tipo);
        q->ParamByName("PCODTRIBUT00").AsString(p.CST);
        q->ParamByName("PBASEICMSREG00").AsFloat(p.VBC);
        q->ParamByName("PALIQICMSREG00").AsFloat(aliqIcms);
        q->ParamByName("PALIQICMSPDV").AsFloat(aliqPdv);
        q->ParamByName("PSUBSTRIB").AsString(substituicao);
        q->ParamByName("PALIQISS").AsFloat(aliqIss);
        q->ParamByName("PUNIDADEENT").AsString(C(p.uCom, 6));
        q->ParamByName("PUNIDADESAIDA").AsString(C(p.uVen, 6));
        q->ParamByName("PFATORCONVERSAO").AsFloat(p.vFator);
        q->ParamByName("PMULTDIVIDE").AsString(C(p.tFator, 1));
        q->ParamByName("PPRECO").AsFloat(existe ? p.valorUnitario : p.valorRegional);
        q->ParamByName("PPRECO2").AsFloat(existe ? p.valorRegional : p.valorUnitario);
        q->ParamByName("PCODCEST").AsString(p.codCest);
        q->ParamByName("PCODCLASFIS").AsString(classificacao);
        q->ExecSQL();

        // The merchandise mirror of the product as registered.
        const double aliquota = semAliquota ? 0 : (servico ? p.ISS : aliqPdv);
        const std::string ncm = existe ? C(p.NCM, 8) : plat::Trim(C(p.NCM, 8));
        const std::string cest = existe ? p.codCest : plat::Trim(p.codCest);
        // The mirror is built from the values just written to PRODUTO and is stored below in
        // PRODUTODETALHE, so a change to one of these columns above has to be made here as well.
        // The rate goes in multiplied by 100: 18 is passed as 1800. For a service it is the ISS
        // rate, for goods the reduced ICMS rate.
        const std::string espelho =
            f.GeraEspelhoTabMerc(codProd, p.cProd, cest, ncm, C(p.xProd, 50), situacao, aliquota * 100,
                                 existe ? p.vUnVen : p.valorRegional, cnpj, p.uVen, arredondamento, servico ? "P" : "T");

        // The fixed code is a fallback that reaches the base only when a new service arrives
        // without an NBS. An update without one leaves the stored code untouched.
        const std::string nbs = p.NBS != 0 ? plat::IntToStr(p.NBS) : std::string("120013100");
        if (existe) {
            executa(std::string("UPDATE PRODUTODETALHE SET CODIGOATIVIDADE = :PCODIGOATIVIDADE, ESPELHOMERCSERV = "
                                ":PESPELHOMERCSERV, CODIGOLISTASERVICO = :PCODIGOLISTASERVICO, CODCSOSN = :PCODCSOSN") +
                    (servico && p.NBS != 0 ? ", CODIGONBS = :PCODIGONBS" : "") + " WHERE CODPROD = :PCODPROD");
            // The condition must stay the same as the one that adds the column to the text above.
            // If they differ, a parameter is either bound without being in the statement or left
            // without a value.
            if (servico && p.NBS != 0) q->ParamByName("PCODIGONBS").AsString(nbs);
        } else {
            executa("INSERT INTO PRODUTODETALHE (CODPROD, CODIGOATIVIDADE, ESPELHOMERCSERV, CODIGOLISTASERVICO, "
                    "CODCSOSN, CODIGONBS, IMPORTADOPORTOSEGURO) VALUES (:PCODPROD, :PCODIGOATIVIDADE, "
                    ":PESPELHOMERCSERV, :PCODIGOLISTASERVICO, :PCODCSOSN, :PCODIGONBS, :PIMPORTADO)");
            // Goods get a null NBS, not the fallback code. The parameter is part of the INSERT in
            // both cases, so it has to be cleared explicitly.
            if (servico)
                q->ParamByName("PCODIGONBS").AsString(nbs);
            else
                q->ParamByName("PCODIGONBS").Clear();
            q->ParamByName("PIMPORTADO").AsString(params_.UtilizaDavJava ? "N" : "S");
        }
        // From here on the parameters exist in both the UPDATE and the INSERT, so they are bound
        // once for the two.
        q->ParamByName("PCODPROD").AsString(codProd);
        q->ParamByName("PCODIGOATIVIDADE").AsString(C(p.CNAE, 15));
        q->ParamByName("PESPELHOMERCSERV").AsString(espelho);
        q->ParamByName("PCODIGOLISTASERVICO").AsString(p.listaServ);
        q->ParamByName("PCODCSOSN").AsString(f.ZerosEsquerda(p.CSOSN, 4));
        q->ExecSQL();

        // MATCHING makes this repeatable: the first import adds the company's row for grade
        // '0000', and later ones find it instead of failing or adding a second.
        executa("UPDATE OR INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES (:PCODEMPRESA, :PCODPROD, "
                "'0000') MATCHING (CODEMPRESA, CODPROD, CODGRADE)");
        q->ParamByName("PCODEMPRESA").AsString(consultas::CodEmpresaPdv(params_));
        q->ParamByName("PCODPROD").AsString(codProd);
        q->ExecSQL();
    }

    // 4. The card plans of the payment.
    if (Dav->formpag) {
        for (const auto& c : Dav->formpag->cartao) {
            // Card entries that are null, zero or negative register no plan.
            if (!c || c->valor <= 0) continue;
            // The name is not part of the key. When the document brings another xAdmin for the
            // same instalments and type, the existing plan is renamed and its other columns stay
            // as they are.
            const std::string plano = BuscaPlanoCartao(c->parc, c->tipo);
            if (!plano.empty()) {
                executa("UPDATE CARTCON SET NOME = :PNOME WHERE CODIGO = :PCODIGO");
                q->ParamByName("PNOME").AsString(C(c->xAdmin, 40));
                q->ParamByName("PCODIGO").AsString(plano);
                q->ExecSQL();
                continue;
            }
            const std::string codigo = ProximoCodigoMax(*this, "SELECT MAX(CODIGO) AS ULTIMO FROM CARTCON", 4);
            executa("INSERT INTO CARTCON (CODIGO, TIPO, NOME, BANDEIRA, NUMEROPARCELAS, TIPOCARTAO, CARTAODEBITO, "
                    "IMPORTADOPORTOSEGURO) VALUES (:PCODIGO, '1', :PNOME, :PBANDEIRA, :PNUMEROPARCELAS, :PTIPOCARTAO, "
                    ":PCARTAODEBITO, 'S')");
            q->ParamByName("PCODIGO").AsString(codigo);
            q->ParamByName("PNOME").AsString(C(c->xAdmin, 40));
            q->ParamByName("PBANDEIRA").AsInteger(BandeiraCartaoImportado(c->tipo));
            q->ParamByName("PNUMEROPARCELAS").AsInteger(c->parc);
            q->ParamByName("PTIPOCARTAO").AsString(c->tipo);
            // Zero instalments mark the plan as debit. A purchase in 1 instalment is already
            // stored as "N".
            q->ParamByName("PCARTAODEBITO").AsString(c->parc == 0 ? "S" : "N");
            q->ExecSQL();
        }
    }
}

void TDmFireBird::MontaCupomFiscalImportacao(const std::string& SCF, ArrayOfcupomFiscal& Cupons) {
    // The list is emptied first and the coupon is added as the very last step. If an exception
    // interrupts the work, the caller is left with an empty list and not with a half-filled
    // coupon.
    Cupons.clear();
    auto cupom = std::make_shared<cupomFiscal>();
    TJixImp& dispositivo = paf::Dispositivo();
    // Borrowed from the device and possibly null, as are the customer and the order inside it,
    // which is why each use below tests the pointers first.
    TEncerramento* enc = dispositivo.Encerramento;
    TEmpresa* empresa = EmpresaPdv();
    const std::string codEmpresa = posto::Empresa(params_);
    const std::string coo = dispositivo.getNumeroCupom();

    cupom->nCF = dispositivo.getContadorCOO();
    // The day is the one of the till's movement, written as eight digits without separators, so
    // the 5th of March starts with 0503.
    cupom->dEmissao = plat::FormatDateTime("ddmmyyyy", consultas::DataMovimento());
    cupom->sCF = SCF;
    cupom->nDAV = BuscaDavCupomAtual();
    // The stored coupon row has priority. The order held in memory supplies the number only when
    // that row is missing or has no DAV.
    if (cupom->nDAV.empty() && enc && enc->Orcamento) cupom->nDAV = enc->Orcamento->Codigo;
    cupom->nEmp = empresa ? empresa->CodCaps : 0;

    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // Payment.
    cupom->formPag = std::make_unique<formPag>();
    q->SetSQL("SELECT VLRCHEQUE, VLRDINHEIRO, VLRDESCONTO, VLRACRESCIMO, VLRCARTAO FROM ENCERRA WHERE CODEMPRESA = "
              ":PCodEmpresa AND PDV = :PPDV AND CUPOM = :PCupom");
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PPDV").AsString(posto::Pdv4(params_));
    q->ParamByName("PCupom").AsString(coo);
    q->Open();
    // Stays 0 when the coupon has no ENCERRA row, and then the query for the card plans is not
    // run.
    double cartao = 0;
    if (!q->Eof()) {
        const double desconto = consultas::Numero(*q, "VLRDESCONTO");
        const double acrescimo = consultas::Numero(*q, "VLRACRESCIMO");
        const double cheque = consultas::Numero(*q, "VLRCHEQUE");
        const double dinheiroValor = consultas::Numero(*q, "VLRDINHEIRO");
        cartao = consultas::Numero(*q, "VLRCARTAO");
        // Only positive amounts are written. A means of payment that was not used leaves its
        // object null, so it is absent from the document rather than present with a zero value.
        if (desconto > 0) cupom->formPag->vDesc = desconto;
        if (acrescimo > 0) cupom->formPag->vAcresc = acrescimo;
        if (cheque > 0) {
            // The leading :: is needed because the local amount called cheque hides the type of
            // the same name. The cash amount is called dinheiroValor, so its type can be named
            // directly below.
            cupom->formPag->cheque = std::make_unique<::cheque>();
            cupom->formPag->cheque->valor = cheque;
        }
        if (dinheiroValor > 0) {
            cupom->formPag->dinheiro = std::make_unique<dinheiro>();
            cupom->formPag->dinheiro->valor = dinheiroValor;
        }
    }
    // The coupon's sale is stored under the till followed by the coupon number: till "001" and
    // coupon "000123" give "001000123". The till is taken as the parameters hold it, not in the
    // 4-digit form used for ENCERRA. Both the card and the item queries depend on this key,
    // together with TIPOPEDIDO '56'.
    const std::string codPedido = params_.Pdv + coo;
    if (cartao > 0) {
        q->Close();
        // ENCERRA knows only the card total; the split by plan comes from CONVENCEFAT. The inner
        // join drops entries whose CONVENIADO has no plan in CARTCON, since name, instalments and
        // type could not be filled.
        q->SetSQL("SELECT F.VALOR, C.NOME, C.NUMEROPARCELAS, C.TIPOCARTAO FROM CONVENCEFAT F INNER JOIN CARTCON C ON "
                  "C.CODIGO = F.CONVENIADO WHERE F.CODEMPRESA = :PCodEmpresa AND F.TIPOPEDIDO = '56' AND F.CODPEDIDO = "
                  ":PCodPedido");
        q->ParamByName("PCodEmpresa").AsString(codEmpresa);
        q->ParamByName("PCodPedido").AsString(codPedido);
        q->Open();
        for (; !q->Eof(); q->Next()) {
            auto c = std::make_unique<::cartao>();
            c->valor = consultas::Numero(*q, "VALOR");
            c->xAdmin = consultas::Texto(*q, "NOME");
            c->parc = consultas::Inteiro(*q, "NUMEROPARCELAS");
            c->tipo = consultas::Texto(*q, "TIPOCARTAO");
            cupom->formPag->cartao.push_back(std::move(c));
        }
    }

    // The sale: customer and items.
    cupom->venda = std::make_unique<venda>();
    const std::string codCliente = enc && enc->Cliente ? enc->Cliente->CodCliente : std::string();
    q->Close();
    // The outer joins keep a customer who has no COMPCLIE row or no known city.
    q->SetSQL("SELECT C.NOME, C.NOMEFANTASIA, C.CGCCPF, C.PESSOA_FJ, CC.ENDERECONFE, CC.NUMERONFE, C.BAIRRO, "
              "CI.CODMUNICIPIO, CI.CIDADE, C.ESTADO, C.CEP, C.FONE, C.EMAIL FROM CLIENTE C LEFT JOIN COMPCLIE CC ON "
              "CC.CODCLIENTE = C.CODCLIENTE LEFT JOIN CIDADES CI ON CI.CODCIDADE = C.CODCIDADE WHERE C.CODCLIENTE = "
              ":PCodCliente");
    q->ParamByName("PCodCliente").AsString(codCliente);
    q->Open();
    // When no customer row is found, venda->cliente stays null and the items are still sent.
    if (!q->Eof()) {
        auto c = std::make_unique<ECFPrImportarDocumentosFiscais::cliente_importacao>();
        c->xNome = consultas::Texto(*q, "NOME");
        c->xFant = consultas::Texto(*q, "NOMEFANTASIA");
        if (consultas::Texto(*q, "PESSOA_FJ") == "F")
            c->CPF = consultas::Texto(*q, "CGCCPF");
        else
            c->CNPJ = consultas::Texto(*q, "CGCCPF");
        c->xLgr = consultas::Texto(*q, "ENDERECONFE");
        c->nro = consultas::Texto(*q, "NUMERONFE");
        c->xBairro = consultas::Texto(*q, "BAIRRO");
        // The column is text, and a blank or non-numeric value becomes 0.
        c->cMun = plat::StrToIntDef(plat::Trim(consultas::Texto(*q, "CODMUNICIPIO")), 0);
        c->xMun = consultas::Texto(*q, "CIDADE");
        c->UF = consultas::Texto(*q, "ESTADO");
        c->CEP = consultas::Texto(*q, "CEP");
        c->fone = consultas::Texto(*q, "FONE");
        c->email = consultas::Texto(*q, "EMAIL");
        cupom->venda->cliente = std::move(c);
    }

    q->Close();
    // Tax code, base, rates, quantity, price and discount come from the item as it was sold.
    // Description, units and conversion factor come from the product as it is registered now. A
    // null CANCELADO counts as not cancelled.
    q->SetSQL("SELECT PR.REFERENCIA, PR.DESCRICAO, I.CODPROD, PR.TIPOPROD, I.CODTRIBUT, I.BASEICM, I.ALIQICM, "
              "I.ALIQISS, D.CODIGOATIVIDADE, D.CODIGOLISTASERVICO, PR.UNIDADEENT, PR.UNIDADESAIDA, PR.FATORCONVERSAO, "
              "PR.MULTDIVIDE, I.QUANTIDADE, I.PRECOUNIT, PR.PRECO, I.DESCONTOVLR FROM PEDIDOI I INNER JOIN PRODUTO PR "
              "ON PR.CODPROD = I.CODPROD LEFT JOIN PRODUTODETALHE D ON D.CODPROD = I.CODPROD WHERE I.CODEMPRESA = "
              ":PCodEmpresa AND I.TIPOPEDIDO = '56' AND I.CODPEDIDO = :PCodPedido AND I.CODCLIENTE = :PCodCliente AND "
              "COALESCE(I.CANCELADO, 'N') = 'N'");
    q->ParamByName("PCodEmpresa").AsString(codEmpresa);
    q->ParamByName("PCodPedido").AsString(codPedido);
    // The items are matched with the customer of the order in memory, not with enc->Cliente, which
    // is used for the customer data above.
    q->ParamByName("PCodCliente").AsString(enc && enc->Orcamento ? enc->Orcamento->CodCliente : std::string());
    q->Open();
    for (; !q->Eof(); q->Next()) {
        auto p = std::make_unique<ECFPrImportarDocumentosFiscais::produto_importacao>();
        // The partner gets back its own code, which CadastraDavImportado stored in REFERENCIA. The
        // till's code travels separately in cProdECF.
        p->cProd = consultas::Texto(*q, "REFERENCIA");
        p->xProd = consultas::Texto(*q, "DESCRICAO");
        p->cProdECF = consultas::Texto(*q, "CODPROD");
        // This reverses TipoProdutoImportado, which stores "P" as "R" and the rest as "S". Any
        // type other than "S" goes out as "P".
        p->clas = consultas::Texto(*q, "TIPOPROD") == "S" ? "S" : "P";
        p->CST = consultas::Texto(*q, "CODTRIBUT");
        p->VBC = consultas::Numero(*q, "BASEICM");
        p->pICMS = consultas::Numero(*q, "ALIQICM");
        p->ISS = consultas::Numero(*q, "ALIQISS");
        p->CNAE = consultas::Texto(*q, "CODIGOATIVIDADE");
        p->listaServ = consultas::Texto(*q, "CODIGOLISTASERVICO");
        p->uCom = consultas::Texto(*q, "UNIDADEENT");
        p->uVen = consultas::Texto(*q, "UNIDADESAIDA");
        p->vFator = consultas::Numero(*q, "FATORCONVERSAO");
        p->tFator = consultas::Texto(*q, "MULTDIVIDE");
        p->qCom = consultas::Numero(*q, "QUANTIDADE");
        // The first price is the one charged on the coupon, the second the one registered for the
        // product, so the two can differ.
        p->vUnCom = consultas::Numero(*q, "PRECOUNIT");
        p->vUnVen = consultas::Numero(*q, "PRECO");
        p->vDesc = consultas::Numero(*q, "DESCONTOVLR");
        // Surcharges are not split by item; the coupon's surcharge is sent once, in
        // formPag->vAcresc.
        p->vAcresc = 0;
        cupom->venda->produto.push_back(std::move(p));
    }
    Cupons.push_back(std::move(cupom));
}
