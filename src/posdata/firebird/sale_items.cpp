// Recording of the items of the open coupon as the device sells them: the coupon header ENCERRA
// with the first item, one VENDPDV row per item with its mirror, the cancellation of an item and
// the confirmation that the printer registered it. Rows go through CnTreadMirvano, the recording
// handle on the main attachment, so they commit or roll back with the caller's transaction 1.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "sale/novartis.h"
#include "pos-model/logecf.h"
#include "statutory/davemitidos.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// Stores a coupon's rows while the sale is still going on. GravaItemVenda looks up what the
// database already holds, has GravaEncerra create the header when there is none, and hands the
// item through PAtualizaVendPDV to InsereVendPdv, which saves the mirror before the row.
// Cancelling keeps that order, mirror first, and updates the row instead of removing it. Two
// members link the calls: insercaoDaVenda_ is a note for the very next insertion, and cupomAberto_
// remembers a coupon opened in the running transaction so that its later items need no lookup.
// Errors leave as exceptions, and no method here commits or rolls back.
const char* const kSqlEncerra =
    "Insert Into Encerra (CodEmpresa, Pdv, Cupom, COO, Controle, CodTurno, CodVendedor, Maquina, Dt_Movimento, "
    "CodigoOperador, CodCliente, Flag, Cancelado, CRO, Hora, CCF, GNF, NSU, TRUNCARRED, CodDav, CodEmpresaDAV, "
    "TipoDAV, FLAGEXCLUIUICMSPISCOFINS, IDPROCESSOREFERENCIADO) Values (:PCodEmpresa, :PPdv, :PCupom, :PCOO, "
    ":PControle, :PCodTurno, :PCodVendedor, :PMaquina, :PDt_Movimento, :PCodigoOperador, :PCodCliente, :PFlag, "
    ":PCancelado, :PCRO, :PHora, :PCCF, :PGNF, :PNSU, :PTRUNCARRED, :PCodDav, :PCodEmpresaDAV, :PTipoDAV, "
    ":FLAGEXCLUIUICMSPISCOFINS, :IDPROCESSOREFERENCIADO)";

// The fuel till lists the same columns in its own order.
const char* const kSqlEncerraPosto =
    "Insert Into Encerra (CodEmpresa, Pdv, Cupom, Maquina, Dt_Movimento, CodVendedor, CodTurno, Controle, "
    "CodigoOperador, CodCliente, Flag, Cancelado, CRO, Hora, CCF, GNF, NSU, TRUNCARRED, COO, CodDav, CodEmpresaDAV, "
    "TipoDAV, FLAGEXCLUIUICMSPISCOFINS, IDPROCESSOREFERENCIADO) Values (:PCodEmpresa, :PPdv, :PCupom, :PMaquina, "
    ":PDt_Movimento, :PCodVendedor, :PCodTurno, :PControle, :PCodigoOperador, :PCodCliente, :PFlag, :PCancelado, "
    ":PCRO, :PHora, :PCCF, :PGNF, :PNSU, :PTRUNCARRED, :PCOO, :PCodDav, :PCodEmpresaDAV, :PTipoDAV, "
    ":FLAGEXCLUIUICMSPISCOFINS, :IDPROCESSOREFERENCIADO)";

// Columns and parameters pair by position, so a column added here needs its parameter at the same
// place in kParametrosVendPdv. InsereVendPdv binds by name, and a few names lack the usual P, such
// as :REFERENCIA and :PESO.
const char* const kColunasVendPdv =
    "CodEmpresa, Pdv, Cupom, Item, COO, CodProd, CodGrade, Descricao, Referencia, Maquina, NumSerie, Quantidade, "
    "VlrUnit, VlrDesc, vlrAcres, TotalItem, Flag, CodCliente, CodPrazo, CodSaida, AliqIcms, TipoAliqZero, "
    "CodAliqICMS, BaseICMS, TotalizadorIcms, BaixouEst, Cancelado, UnidadeSaida, IAT, IPPT, CasasDecimaisQtde, "
    "CasasDecimaisVlr, QtdeCancelada, VlrCancelado, VlrCancelamentoAcrescimo, idseqkit, codigooperador, peso, "
    "pesototal";
const char* const kParametrosVendPdv =
    ":PCodEmpresa, :PPdv, :PCupom, :PItem, :PCOO, :PCodProd, :PCodGrade, :PDescricao, :REFERENCIA, :PMaquina, "
    ":PNumSerie, :PQuantidade, :PVlrUnit, :PVlrDesc, :PvlrAcres, :PTotalItem, :PFlag, :PCodCliente, :PCodPrazo, "
    ":PCodSaida, :PAliqIcms, :PTipoAliqZero, :PCodAliqICMS, :PBaseICMS, :PTotalizadorICMS, :PBaixouEst, "
    ":PCancelado, :PUnidadeSaida, :PIAT, :PIPPT, :PCasasDecimaisQtde, :PCasasDecimaisVlr, :PQtdeCancelada, "
    ":PVlrCancelado, :PVlrCancelamentoAcrescimo, :PIDSEQKIT, :Pcodigooperador, :PESO, :PESOTOTAL";

// The fuel till's six extra columns go at the end of both lists, which keeps the pairing intact.
// InsereVendPdv must bind those six under the same condition that is passed here as posto.
std::string SqlVendPdv(bool posto) {
    std::string colunas = kColunasVendPdv;
    std::string parametros = kParametrosVendPdv;
    if (posto) {
        colunas += ", Codbico, EncerranteFinal, EncerranteInicial, LitragemBomba, HoraMov, datamov";
        parametros += ", :PCodbico, :PEncerranteFinal, :pEncerranteInicial, :PLitragemBomba, :PHoraMov, :PDataMov";
    }
    return "Insert Into VendPdv (" + colunas + ") Values (" + parametros + ")";
}

// The six special ECF codes whose rate is always 0.
bool CodigoEspecial(const std::string& codigo) {
    // Without a fiscal printer the codes of a default TPrefixosAliquota are compared, so the
    // answer does not depend on a device being there.
    TJixImp* d = ImpressoraFiscal();
    const TPrefixosAliquota padrao;
    const TPrefixosAliquota& p = d ? d->prefixosAliquota : padrao;
    return codigo == p.SubstituicaoICMS || codigo == p.NaoIncidenciaICMS || codigo == p.IsencaoICMS ||
           codigo == p.SubstituicaoISS || codigo == p.NaoIncidenciaISS || codigo == p.IsencaoISS;
}

// The item's ICMS rate as the row stores it.
double AliquotaItem(const classProduto::TProduto& p) {
    TJixImp* d = ImpressoraFiscal();
    // A device that carries an NF number zeroes the rate of whatever item is sold, and Totalizador
    // then returns the bare code with no rate behind it.
    if (d && !d->getNumeroNF().empty()) return 0;
    if (CodigoEspecial(p.CodAliquota)) return 0;
    return p.Aliquota;
}

// Appends the rate to the normalised code as digits without a separator. A rate of 18 becomes
// "18.00", then "1800", and the result is the code followed by T1800, or S1800 for a product of
// type S; 7 gives T0700. A rate of 0 or less returns the code alone.
std::string Totalizador(const classProduto::TProduto& p, double aliquota) {
    const std::string codigo = paf::Funcoes().NormalizaTotalizador(p.CodAliquota);
    if (!(aliquota > 0)) return codigo;
    std::string taxa = plat::FormatFloat("00.00", aliquota);
    // Comma and point are both removed, so the digits come out the same whichever decimal
    // separator the formatting wrote.
    taxa.erase(std::remove(taxa.begin(), taxa.end(), ','), taxa.end());
    taxa.erase(std::remove(taxa.begin(), taxa.end(), '.'), taxa.end());
    return codigo + (p.TipoProd == "S" ? "S" : "T") + taxa;
}

// A reference that fails the GTIN check is stored as empty. The row and its mirror both take the
// value from here and therefore agree.
std::string ReferenciaGtin(const classProduto::TProduto& p) {
    return TFuncoesMirvano::ValidaDigitoGTIN(p.Referencia) ? p.Referencia : std::string();
}

// The row has a single NumSerie column, so just the first serial is kept; a missing or empty list
// gives an empty text.
std::string PrimeiroSerial(const classProduto::TProduto& p) {
    return p.Seriais && p.Seriais->Count() > 0 ? p.Seriais->GetItem(0)->GetNumero() : std::string();
}

} // namespace

// Builds the tax codes that InsereVendPdv puts before the description. The three # signs are
// written even when a code is empty, so each code keeps its place: CEST 1234567 and NCM 12345678
// give "#1234567#12345678#", and without the CEST it is "##12345678#".
std::string TDmFireBird::PrefixoDescricaoItem(classProduto::TProduto* Produto) {
    const classProduto::TProduto& p = *Produto;
    std::string r = "#";
    if (p.TipoProd != "S") {
        // Goods show the CEST just when SubsTrib is "S" and the product's own rate is 0; that is
        // p.Aliquota, not the rate AliquotaItem may have zeroed. Type S products show it whenever
        // it is filled, with the NBS code in place of the NCM.
        if (p.SubsTrib == "S" && p.Aliquota == 0 && !p.Cest.empty()) r += p.Cest;
        r += "#";
        if (!p.CodigoNcm.empty()) r += p.CodigoNcm;
    } else {
        if (!p.Cest.empty()) r += p.Cest;
        r += "#";
        if (!p.CodigoNBS.empty()) r += p.CodigoNBS;
    }
    return r + "#";
}

// Counts on the recording handle, so a row inserted earlier in the same transaction and not yet
// committed is found too.
bool TDmFireBird::ExisteItemVenda(const std::string& CodEmpresa, const std::string& Pdv, const std::string& Cupom,
                                  const std::string& Item) {
    TConexaoThread thread(*this);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, CnTreadMirvano);
    q->SetSQL("Select Count(*) As Total From VendPdv Where CodEmpresa = :PCodEmpresa And Pdv = :PPdv "
              "And Cupom = :PCupom And Item = :PItem");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PPdv").AsString(Pdv);
    q->ParamByName("PCupom").AsString(Cupom);
    q->ParamByName("PItem").AsString(Item);
    q->Open();
    const bool existe = !q->Eof() && q->FieldByName("Total").AsInteger() > 0;
    LiberaQuery(q);
    return existe;
}

// Returns 0 when the coupon has no header, 1 when the header's Flag is "N" and 2 for another Flag.
// GravaItemVenda uses the same three codes for its own combined lookup, so the two must change
// together.
int TDmFireBird::BuscaEncerramentoCupom(const std::string& CodEmpresa, const std::string& Pdv,
                                        const std::string& Cupom) {
    TConexaoThread thread(*this);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, CnTreadMirvano);
    q->SetSQL("Select CodEmpresa, Pdv, Cupom, Flag From Encerra Where CodEmpresa = :PCodEmpresa And Pdv = :PPdv "
              "And Cupom = :PCupom");
    q->ParamByName("PCodEmpresa").AsString(CodEmpresa);
    q->ParamByName("PPdv").AsString(Pdv);
    q->ParamByName("PCupom").AsString(Cupom);
    try {
        q->Open();
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao tentar abrir tabela ENCERRA:") + e.what());
    }
    int r = 0;
    if (!q->Eof()) r = consultas::Texto(*q, "Flag") == "N" ? 1 : 2;
    LiberaQuery(q);
    return r;
}

// Compares item numbers as text, so the argument must have the form vendas::NumeroItem produces,
// which is what the list holds.
bool TDmFireBird::TCupomAberto::Tem(const std::string& item) const {
    return std::find(itens.begin(), itens.end(), item) != itens.end();
}

// The remembered list is used as proof that an item is new, so it must name every line of the
// coupon. An item of this coupon that is missing from the list breaks that, and the memory is
// dropped so that the next sale asks the database again.
void TDmFireBird::EsqueceCupomAbertoSeOutroItem(const std::string& Pdv, const std::string& Cupom,
                                                const std::string& Item) {
    if (cupomAberto_.valido && Pdv == cupomAberto_.pdv && Cupom == cupomAberto_.coo && !cupomAberto_.Tem(Item))
        EsqueceCupomAberto();
}

namespace {

// The item's line and the coupon's header; with the mirror's key (kSqlChecagemEspelhos added before
// the FROM), also the item's mirror row and whether the coupon has any line or line mirror at all.
const char* const kSqlChecagemItem =
    "SELECT (SELECT FIRST 1 1 FROM VENDPDV WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND CUPOM = :PCUPOM AND "
    "ITEM = :PITEM) AS ITEM, (SELECT FIRST 1 COALESCE(FLAG, '') FROM ENCERRA WHERE CODEMPRESA = :PCODEMPRESA AND "
    "PDV = :PPDV AND CUPOM = :PCUPOM) AS FLAG";
// Starts with a comma because it is spliced in after the last column of kSqlChecagemItem. The
// mirror has its own set of parameters, since its company code comes from another source than that
// of the row.
const char* const kSqlChecagemEspelhos =
    ", (SELECT FIRST 1 1 FROM ESPELHOVENDPDV WHERE CODEMPRESA = :PEMPRESAESPELHO AND PDV = :PPDVESPELHO AND CUPOM = "
    ":PCUPOMESPELHO AND ITEM = :PITEMESPELHO AND CODPROD = :PCODPROD AND CODGRADE = :PCODGRADE) AS ESPELHO, (SELECT "
    "FIRST 1 1 FROM VENDPDV WHERE CODEMPRESA = :PCODEMPRESA AND PDV = :PPDV AND CUPOM = :PCUPOM) AS LINHAS, (SELECT "
    "FIRST 1 1 FROM ESPELHOVENDPDV WHERE CODEMPRESA = :PEMPRESAESPELHO AND PDV = :PPDVESPELHO AND CUPOM = "
    ":PCUPOMESPELHO) AS ESPELHOS";

// Whether the mirror's key fits its columns: a longer value fails the mirror's own delete, and
// that failure (an alert, the save reported failed) stays the delete's.
bool ChaveEspelhoCabe(const std::string& empresa, const std::string& pdv, const std::string& coo,
                      const std::string& item, const std::string& codProd, const std::string& codGrade) {
    // A false result costs only the shortcut: GravaItemVenda leaves the mirror columns out of its
    // query and the mirror is then saved as if an older one might exist. Item "1000", with four
    // characters, is such a case.
    return empresa.size() <= 3 && pdv.size() <= 4 && coo.size() <= 9 && item.size() <= 3 && codProd.size() <= 20 &&
           codGrade.size() <= 4;
}

} // namespace

// Returns true only when this call created the header and the coupon's mirror was saved. For the
// second and later items the normal result is false, so false does not mean that the item failed;
// a failed item throws.
bool TDmFireBird::GravaItemVenda() {
    TFuncoesMirvano& f = paf::Funcoes();
    const int indice = ControlePDV() ? ControlePDV()->getIndiceItemAtual() : 0;
    const std::string empresa = vendas::Empresa(params_);
    const std::string pdv = vendas::Pdv4(params_);
    const std::string coo = vendas::Coo();
    const std::string item = vendas::NumeroItem(indice);
    TColProdutos& lista = ColProdutos();
    // Here the product serves only to build the mirror's key. An index outside the list leaves it
    // null, and the mirror part of the lookup is skipped.
    const classProduto::TProduto* produto = indice >= 0 && indice < lista.Count() ? lista.GetItem(indice) : nullptr;
    // The mirror is keyed by EmpresaRegistro while the row is keyed by vendas::Empresa; the two
    // variables are not interchangeable in the bindings below.
    const std::string empresaEspelho = paf::EmpresaRegistro(params_);
    const std::string grade = produto ? produto->GetCodGrade() : std::string();
    const bool chaveEspelho =
        produto && ChaveEspelhoCabe(empresaEspelho, pdv, coo, item, produto->CodProd, grade);

    try {
        // The line and the coupon's header are looked up by one statement: every item of a coupon
        // asks both. A coupon this transaction opened already knows the answers.
        int encerramento = 0;
        // Stays false unless it is known that no mirror row exists for this item, so in doubt the
        // insertion takes the longer path that allows for an old one.
        bool espelhoAusente = false;
        bool cupomSemLinhas = false;
        f.GravaLog("UDMFIREBIRD - Verifica se já existe VendPdv do item no banco.");
        {
            // The block ends this TConexaoThread before GravaEncerra and InsereVendPdv create
            // their own.
            TConexaoThread thread(*this);
            const TCupomAberto& aberto = cupomAberto_;
            // The memory counts only inside a running transaction and when company, till, coupon
            // and mirror company all match. With any difference the database is asked.
            if (aberto.valido && CnMirvano->InTransaction() && aberto.empresa == empresa && aberto.pdv == pdv &&
                aberto.coo == coo && aberto.empresaEspelho == empresaEspelho) {
                // The coupon had neither lines nor mirrors when it was remembered and each sold
                // item was added since, so an item outside the list is new. Its header was written
                // with Flag "N", hence the fixed 1 below.
                if (aberto.Tem(item)) throw plat::Exception("Item " + item + " já existe no banco de dados");
                encerramento = 1;
                espelhoAusente = chaveEspelho;
            } else {
                std::unique_ptr<plat::db::Query> q;
                CriaQuery(q, CnTreadMirvano);
                // RDB$DATABASE holds exactly one row, so the query always returns one, with null
                // in each column whose subquery found nothing. That is why the fields are read
                // without testing for Eof.
                q->SetSQL(std::string(kSqlChecagemItem) + (chaveEspelho ? kSqlChecagemEspelhos : "") +
                          " FROM RDB$DATABASE");
                q->ParamByName("PCODEMPRESA").AsString(empresa);
                q->ParamByName("PPDV").AsString(pdv);
                q->ParamByName("PCUPOM").AsString(coo);
                q->ParamByName("PITEM").AsString(item);
                if (chaveEspelho) {
                    q->ParamByName("PEMPRESAESPELHO").AsString(empresaEspelho);
                    q->ParamByName("PPDVESPELHO").AsString(pdv);
                    q->ParamByName("PCUPOMESPELHO").AsString(coo);
                    q->ParamByName("PITEMESPELHO").AsString(item);
                    q->ParamByName("PCODPROD").AsString(produto->CodProd);
                    q->ParamByName("PCODGRADE").AsString(grade);
                }
                try {
                    q->Open();
                } catch (const std::exception& e) {
                    throw plat::Exception(std::string("Erro ao tentar abrir tabela ENCERRA:") + e.what());
                }
                const bool existeItem = !q->FieldByName("ITEM").IsNull();
                // Null can only mean that there is no header, because the query turns a stored
                // null Flag into an empty text. "N" gives 1; an empty text or another value gives
                // 2.
                if (!q->FieldByName("FLAG").IsNull()) encerramento = consultas::Texto(*q, "FLAG") == "N" ? 1 : 2;
                if (chaveEspelho) {
                    espelhoAusente = q->FieldByName("ESPELHO").IsNull();
                    // Both tables must be empty for this coupon. A mirror left without its row
                    // would make the later assumption that new items have no mirror false.
                    cupomSemLinhas = q->FieldByName("LINHAS").IsNull() && q->FieldByName("ESPELHOS").IsNull();
                }
                LiberaQuery(q);
                // Thrown after the query is released and before anything is written, so a repeated
                // item leaves header, mirror and row untouched.
                if (existeItem) throw plat::Exception("Item " + item + " já existe no banco de dados");
            }
        }

        f.GravaLog("UDMFIREBIRD - Verifica se já existe encerra. Se não, grava");
        bool resultado = false;
        // The header's state decides only whether one is created or a message is shown; in all
        // three cases the flow goes on to insert the item. State 1 needs nothing, as the header is
        // there and open.
        switch (encerramento) {
        case 0:
            resultado = GravaEncerra();
            break;
        case 2:
            ExibeMensagem("Encerra Já Cadastrado e já finalizado", tmInformacao, btOk);
            break;
        default:
            break;
        }
        f.GravaLog("UDMFIREBIRD - Atualiza dados vendPDV");
        // PAtualizaVendPDV has no parameter for this, so the note travels in a member. It has to
        // be set right before the call, because the next InsereVendPdv consumes it, whoever made
        // that call.
        insercaoDaVenda_ = TInsercaoDaVenda{true, espelhoAusente};
        PAtualizaVendPDV("I", indice);
        // Runs after the insertion, so an item that failed is never listed. A coupon is remembered
        // only if its header and mirror were made by this call, it had no lines before and the
        // transaction is still open. With items 001 and 002, the first starts the list and the
        // second is appended by the branch below.
        if (encerramento == 0 && resultado && cupomSemLinhas && CnMirvano->InTransaction())
            cupomAberto_ = TCupomAberto{true, empresa, pdv, coo, empresaEspelho, {item}};
        else if (cupomAberto_.valido && cupomAberto_.coo == coo && cupomAberto_.pdv == pdv)
            cupomAberto_.itens.push_back(item);
        return resultado;
    } catch (...) {
        // After a failure it is no longer certain which rows exist. Clearing the note keeps it
        // from reaching an unrelated insertion, and forgetting the coupon sends the next item back
        // to the database.
        insercaoDaVenda_ = TInsercaoDaVenda{};
        EsqueceCupomAberto();
        throw;
    }
}

// Inserts the header and then saves the coupon's mirror. A failed insert throws, while a mirror
// that could not be saved only turns the result to false.
bool TDmFireBird::GravaEncerra() {
    TJixImp& d = paf::Dispositivo();
    TControlePDV* controle = ControlePDV();
    TFuncoesMirvano& f = paf::Funcoes();
    const std::string pdv = vendas::Pdv4(params_);
    const std::string coo = vendas::Coo();
    bool resultado = false;
    {
        TConexaoThread thread(*this);
        std::unique_ptr<plat::db::Query> q;
        try {
            CriaQuery(q, CnTreadMirvano);
            // Both statements use the same parameter names in a different order, so the bindings
            // below serve either one.
            q->SetSQL(params_.UsaPosto == "S" ? kSqlEncerraPosto : kSqlEncerra);
            const std::string vendedor = vendas::VendedorOperador();
            q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
            q->ParamByName("PPdv").AsString(pdv);
            q->ParamByName("PCupom").AsString(coo);
            // Cupom and COO receive the same number, which is why lookups by Cupom elsewhere in
            // this code bind the COO.
            q->ParamByName("PCOO").AsString(coo);
            GravaLog("Definiu número de Cupom");
            GravaLog("Verifica controle de Turno");
            const std::string turno = BuscaTurnoVendedor(vendedor, false);
            // The shift comes as one text with fields at fixed positions, counted from 1: Controle
            // is the 15 characters from position 63 and the shift code the 2 from position 41. A
            // change in that layout would shift both values without raising an error.
            q->ParamByName("PControle").AsString(plat::Trim(plat::Copy(turno, 63, 15)));
            // When the cash closing is done per ECF, the open cash register's code takes the place
            // of the seller's shift code.
            q->ParamByName("PCodTurno")
                .AsString(params_.UsaFechamentoCaixaporEcf == 1 ? BuscaCaixaAberto() : plat::Copy(turno, 41, 2));
            q->ParamByName("PCodVendedor").AsString(vendedor);
            q->ParamByName("PMaquina").AsString(f.ZerosEsquerda(d.getNumeroCaixa(), 4));
            q->ParamByName("PDt_Movimento").AsDate(consultas::DataMovimento());
            q->ParamByName("PCodigoOperador").AsString(vendas::CodigoOperador());
            q->ParamByName("PCodCliente").AsString(params_.ClienteAv);
            // "N" marks the header as still open; the item lookup reads any other value as a
            // finished coupon.
            q->ParamByName("PFlag").AsString("N");
            q->ParamByName("PCancelado").AsString("N");
            q->ParamByName("PCRO").AsString(d.getNumeroIntervencoes());
            GravaLog("Definiu CRO");
            q->ParamByName("PHora").AsString(d.horaCupom);
            q->ParamByName("PCCF").AsString(f.IntToStrZero(d.getContadorCupomFiscal(), 6));
            GravaLog("Definiu CCF Atual");
            q->ParamByName("PGNF").AsInteger(0);
            q->ParamByName("PNSU").AsString(controle && controle->cartaoNovartis ? controle->cartaoNovartis->NSU
                                                                                  : std::string());
            q->ParamByName("PTRUNCARRED").AsString(d.getModoArredondamento());

            int excluiIcms = 0;
            int processo = 0;
            TEncerramento* enc = d.Encerramento;
            // The exclusion is set only when the operation says "0". The process number also needs
            // TRANSITOJULGADO "1" and an origin other than "9". With "0", "1", origin "1" and
            // process "25" the row gets 1 and 25; with origin "9" it gets 1 and 0. A process that
            // is not a number is stored as 0.
            if (enc && enc->TipoOperacao && enc->TipoOperacao->PISCOFINSINCIDEICMS == "0") {
                excluiIcms = 1;
                const TTipoOperacao& op = *enc->TipoOperacao;
                if (op.TRANSITOJULGADO == "1" && op.OrigemProcessoC111 != "9")
                    processo = plat::StrToIntDef(op.IDENTIFICACAOPROCESSOC111, 0);
            }
            q->ParamByName("FLAGEXCLUIUICMSPISCOFINS").AsInteger(excluiIcms);
            q->ParamByName("IDPROCESSOREFERENCIADO").AsInteger(processo);

            // The three values stay empty when the sale was not imported from another document.
            std::string codDav, empresaDav, tipoDav;
            if (params_.ImportaPedido == "S" && enc) {
                GravaLog("Importou pedido. carrega dados DAV");
                if (enc->Pedido) {
                    codDav = enc->Pedido->CodPedido;
                    empresaDav = enc->Pedido->CodEmpresa;
                }
                // The type is filled only together with a code, so a row never has a type from an
                // order that has no number.
                if (!codDav.empty()) tipoDav = params_.usaPreVenda ? "P" : "D";
            }
            // Runs after the order's block and overwrites its code and company, so the budget wins
            // if both are present. An Inteiro outside 1 to 3 leaves the type as the order's block
            // set it.
            if ((params_.ImportaOrcamento == "S" || params_.ImpDocAuxVenda == "S") && enc) {
                GravaLog("Importou pedido - Carrega dados Orcamento ou AuxVenda");
                if (enc->Orcamento) {
                    codDav = enc->Orcamento->Codigo;
                    empresaDav = enc->Orcamento->CodEmpresa;
                    switch (enc->Orcamento->Inteiro) {
                    case 1: tipoDav = "D"; break;
                    case 2: tipoDav = "P"; break;
                    case 3: tipoDav = "O"; break;
                    default: break;
                    }
                }
            }
            q->ParamByName("PCodDav").AsString(codDav);
            q->ParamByName("PCodEmpresaDAV").AsString(empresaDav);
            q->ParamByName("PTipoDAV").AsString(tipoDav);

            q->ExecSQL();
            resultado = true;
        } catch (const std::exception& e) {
            GravaLog(std::string("Não gravou Encerra: ") + e.what());
            GravaLog("Finally GravaEncerra: ");
            // The throw below skips the release at the end of the block, so this path needs its
            // own.
            LiberaQuery(q);
            throw plat::Exception(std::string("Erro ao tentar gravar Tabela Encerra:") + e.what());
        }
        GravaLog("Finally GravaEncerra: ");
        LiberaQuery(q);
    }
    // Saved only once the header row is in. If this fails, the false result also keeps
    // GravaItemVenda from remembering the coupon, and the next item does the full lookup.
    if (resultado && !SalvaEspelhoCupom(pdv, coo, "", "")) resultado = false;
    return resultado;
}

// "I" inserts and "E" cancels; another action is logged and otherwise ignored. Indice is the
// position in ColProdutos, starting at 0.
void TDmFireBird::PAtualizaVendPDV(const std::string& Acao, int Indice) {
    paf::Funcoes().GravaLog("PAtualizaVendPDV - Processando Item: " + Acao);
    if (Acao == "I") InsereVendPdv(Indice);
    else if (Acao == "E") CancelaVendPdv(Indice);
}

// Computes the mirror value from the product, the device and the settings. It must see the same
// values as the row, so a change to how InsereVendPdv fills a shared column, such as IPPT or the
// totaliser, has to be repeated here. Cancelado is part of the input, which is why a cancellation
// computes a new value.
std::string TDmFireBird::EspelhoItem(classProduto::TProduto& p, int Indice, const std::string& Cancelado,
                                     const std::string& TotalizadorIcms) {
    TJixImp& d = paf::Dispositivo();
    TFuncoesMirvano& f = paf::Funcoes();
    const std::string caixa = d.getNumeroCaixa();
    // Takes the second to fourth characters, so "0012" becomes "012", the form used to look up the
    // ECF.
    const std::string maquina = plat::Copy(caixa, 2, 3);
    // The ECF record is kept for the length of a transaction to save a query per item. It is read
    // again when the machine changes, and on each call made outside a transaction, because lido
    // becomes true only inside one.
    if (!ecfEspelho_.lido || ecfEspelho_.maquina != maquina || !CnMirvano->InTransaction()) {
        ecfEspelho_.ecf = BuscaEcfUtilizado(maquina);
        ecfEspelho_.maquina = maquina;
        ecfEspelho_.lido = CnMirvano->InTransaction();
    }
    const TECFUtilizado* ecf = ecfEspelho_.ecf.get();
    // Only characters 4 and 5 of the operator's code enter the mirror: "00012" contributes "12".
    const std::string operador = vendas::CodigoOperador();
    // Cuts the total to two decimals without rounding: 10.999 becomes 10.99. The small addition
    // makes up for binary fractions, since 1.15 * 100 is stored slightly below 115 and would
    // otherwise be cut to 1.14. The row itself stores the uncut total.
    const double total = std::trunc(p.GetTotalItem() * 100 + 1e-7) / 100;
    // Without an ECF record its two fields go in empty. The item number is Indice + 1, as the list
    // starts at 0.
    return f.GeraEspelhoDetalhesCupom(d.getNumeroSerie(), ecf ? ecf->MFAdicional : std::string(),
                                      ecf ? ecf->Modelo : std::string(), plat::Copy(operador, 4, 2), vendas::Coo(),
                                      f.IntToStrZero(d.getContadorCupomFiscal(), 6), p.CodProd, ReferenciaGtin(p),
                                      p.Descricao, p.GetUnidadeSaida(), TotalizadorIcms, Cancelado,
                                      params_.TruncaArred, p.TipoProd == "S" ? "P" : "T", p.Quantidade, p.PrecoUnit,
                                      total, p.DescontoVlr, p.AcrescimoVlr, 0, 0, 0, Indice + 1,
                                      params_.DecimaisQuant, params_.DecimaisValor);
}

void TDmFireBird::InsereVendPdv(int Indice) {
    // The note is taken and cleared before anything can throw, so it applies to one insertion
    // only. A call that did not come from GravaItemVenda finds it empty and makes no assumption
    // about the mirror.
    const TInsercaoDaVenda daVenda = std::exchange(insercaoDaVenda_, TInsercaoDaVenda{});
    TFuncoesMirvano& f = paf::Funcoes();
    TJixImp& d = paf::Dispositivo();
    classProduto::TProduto& p = *ColProdutos().GetItem(Indice);
    const std::string pdv = vendas::Pdv4(params_);
    const std::string coo = vendas::Coo();
    const std::string item = vendas::NumeroItem(Indice);
    const double aliquota = AliquotaItem(p);
    const std::string totalizador = Totalizador(p, aliquota);

    TConexaoThread thread(*this);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, CnTreadMirvano);
    q->SetSQL(SqlVendPdv(params_.UsaPosto == "S"));
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PPdv").AsString(pdv);
    q->ParamByName("PCupom").AsString(coo);
    q->ParamByName("PItem").AsString(item);
    q->ParamByName("PCOO").AsString(coo);
    q->ParamByName("PCodProd").AsString(p.CodProd);
    q->ParamByName("PCodGrade").AsString(p.GetCodGrade());
    // The prefix counts towards the 50 characters and comes first, so the cut falls on the
    // description: a prefix of 18 leaves 32 for the text.
    q->ParamByName("PDescricao").AsString(plat::Copy(PrefixoDescricaoItem(&p) + p.Descricao, 1, 50));
    q->ParamByName("REFERENCIA").AsString(ReferenciaGtin(p));
    q->ParamByName("PMaquina").AsString(f.ZerosEsquerda(d.getNumeroCaixa(), 4));
    q->ParamByName("PNumSerie").AsString(PrimeiroSerial(p));
    q->ParamByName("PQuantidade").AsFloat(p.Quantidade);
    q->ParamByName("PVlrUnit").AsFloat(p.PrecoUnit);
    q->ParamByName("PVlrDesc").AsFloat(p.DescontoVlr);
    q->ParamByName("PvlrAcres").AsFloat(p.AcrescimoVlr);
    q->ParamByName("PTotalItem").AsFloat(p.GetTotalItem());
    // The row waits with "N" until ConfirmaImpressaoItem changes it to "S".
    q->ParamByName("PFlag").AsString("N");
    q->ParamByName("PCodCliente").AsString(params_.ClienteAv);
    q->ParamByName("PCodPrazo").AsString("");
    q->ParamByName("PCodSaida").AsString("");
    q->ParamByName("PAliqIcms").AsFloat(aliquota);
    // The call works on a copy, so the rate already used for the totaliser and needed by the
    // mirror cannot be changed by it; what remains in the copy is ignored.
    double semUso = aliquota;
    q->ParamByName("PTipoAliqZero").AsString(f.TipoAliquotaZero(p.CodAliquota, semUso));
    q->ParamByName("PCodAliqICMS").AsString(p.CodAliquota);
    q->ParamByName("PBaseICMS").AsFloat(p.BaseIcms);
    q->ParamByName("PTotalizadorICMS").AsString(totalizador);
    q->ParamByName("PBaixouEst").AsString("S");
    q->ParamByName("PCancelado").AsString("N");
    q->ParamByName("PUnidadeSaida").AsString(p.GetUnidadeSaida());
    q->ParamByName("PIAT").AsString(params_.TruncaArred);
    q->ParamByName("PIPPT").AsString(p.TipoProd == "S" ? "P" : "T");
    q->ParamByName("PCasasDecimaisQtde").AsInteger(params_.DecimaisQuant);
    q->ParamByName("PCasasDecimaisVlr").AsInteger(params_.DecimaisValor);
    q->ParamByName("PQtdeCancelada").AsFloat(0);
    q->ParamByName("PVlrCancelado").AsFloat(0);
    q->ParamByName("PVlrCancelamentoAcrescimo").AsFloat(0);
    q->ParamByName("PIDSEQKIT").AsInteger(p.IdSeqKit);
    q->ParamByName("Pcodigooperador").AsString(vendas::CodigoOperador());
    q->ParamByName("PESO").AsFloat(p.PesoUnitario);
    q->ParamByName("PESOTOTAL").AsFloat(p.GetPesoTotal());
    // Must match the condition passed to SqlVendPdv above, since these parameters exist only in
    // the fuel till's statement.
    if (params_.UsaPosto == "S") {
        q->ParamByName("PCodbico").AsString(p.CodBico);
        q->ParamByName("PEncerranteFinal").AsFloat(p.EncerranteFinal);
        q->ParamByName("pEncerranteInicial").AsFloat(p.EncerranteInicial);
        // The test for an empty setting matters: without it, products with no group would count as
        // fuel whenever no fuel group is configured. Fuel stores the pump's litres, everything
        // else the quantity sold.
        const bool combustivel = !params_.GrupoCombustivel.empty() && p.CodGrupo == params_.GrupoCombustivel;
        q->ParamByName("PLitragemBomba").AsFloat(combustivel ? p.LitragemBomba : p.Quantidade);
        // One reading of the clock serves both columns, so time and date cannot fall on different
        // sides of midnight.
        const plat::TDateTime agora = plat::Now();
        q->ParamByName("PHoraMov").AsString(plat::FormatDateTime("hh:nn:ss", agora));
        q->ParamByName("PDataMov").AsDate(agora);
    }

    f.GravaLog("PAtualizaVendPDV - Preencheu dados VendPDV - Carregando espelho");
    const std::string md5 = EspelhoItem(p, Indice, "N", totalizador);
    f.GravaLog("PAtualizaVendPDV - Gravando MD5 VendPDV");
    // An insertion from outside the sale may add a line the remembered coupon does not know.
    // GravaItemVenda keeps the list itself, so its own insertions skip this.
    if (!daVenda.ativa) EsqueceCupomAbertoSeOutroItem(pdv, coo, item);
    // The last argument is false only when the sale's lookup proved that there is no older mirror.
    // The mirror goes in before the row, so a failed insert below leaves it to the caller's
    // transaction to undo.
    GravaEspelhoItemCupom(pdv, coo, item, p.CodProd, p.GetCodGrade(), md5, !daVenda.espelhoAusente);

    f.GravaLog("PAtualizaVendPDV - Gravando VendPDV");
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        f.GravaLog(std::string("PAtualizaVendPDV - Erro na gravação de VendPDV: ") + e.what());
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante gravação da VendPdv:\r") + e.what());
    }
    LiberaQuery(q);
}

// Marks the row as cancelled and keeps it, so the item number stays taken and selling it again
// would be refused as a repeat.
void TDmFireBird::CancelaVendPdv(int Indice) {
    classProduto::TProduto& p = *ColProdutos().GetItem(Indice);
    const std::string pdv = vendas::Pdv4(params_);
    const std::string coo = vendas::Coo();
    const std::string item = vendas::NumeroItem(Indice);

    // The value is computed again with "S" from the product as it is now in the list, so the
    // product must still be at Indice when this runs.
    const std::string md5 = EspelhoItem(p, Indice, "S", Totalizador(p, AliquotaItem(p)));
    SalvaEspelhoItemCupom(pdv, coo, item, p.CodProd, p.GetCodGrade(), md5);

    TConexaoThread thread(*this);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q, CnTreadMirvano);
    // Product and grade are part of the condition, so the row changes only if that item number
    // still holds this product; when nothing matches, no error is raised. Flag returns to "N",
    // which undoes an earlier print confirmation.
    q->SetSQL("Update VendPdv Set Cancelado = 'S', Flag = 'N', QtdeCancelada = 0, VlrCancelado = 0 "
              "Where CodEmpresa = :PCodEmpresa And Pdv = :PPdv And Cupom = :PCupom And Item = :PItem "
              "And CodProd = :PCodProd And CodGrade = :PCodGrade");
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PPdv").AsString(pdv);
    q->ParamByName("PCupom").AsString(coo);
    q->ParamByName("PItem").AsString(item);
    q->ParamByName("PCodProd").AsString(p.CodProd);
    q->ParamByName("PCodGrade").AsString(p.GetCodGrade());
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        LiberaQuery(q);
        throw plat::Exception(std::string("Ocorreu um erro durante a abertura da configuração de pesquisa:") +
                              e.what());
    }
    LiberaQuery(q);
}

// The base class's step runs in every case. The row is updated only for the fiscal printer; with
// electronic documents the method ends there.
void TDmFireBird::ConfirmaImpressaoItem(int Indice) {
    TDmPdvFisc::ConfirmaImpressaoItem(Indice);
    if (consultas::UsaDocumentoEletronico()) return;
    const std::string coo = vendas::Coo();
    const std::string item = vendas::NumeroItem(Indice);
    TConexaoThread thread(*this);
    std::unique_ptr<plat::db::Query> q;
    // The destructor writes the closing log line on each way out from here on, exceptions
    // included. As fim is declared last, it runs before the query and the TConexaoThread are
    // destroyed.
    struct Fim {
        ~Fim() { TLogECF::getInstancia().Debug(std::string("TDmFireBird"), "Finalizou ImpressaoItem"); }
    } fim;
    TLogECF::getInstancia().Debug(std::string("TDmFireBird"),
                                  "Irá Confirmar ImpressaoItem PCupom: " + coo + " PItem: " + item);
    CriaQuery(q, CnTreadMirvano);
    q->SetSQL("Update VendPdv Set Flag = 'S', TotalItemImpressora = :PTotItemImp Where CodEmpresa = :PCodEmpresa "
              "And Pdv = :PPdv And Cupom = :PCupom And Item = :PItem");
    TControlePDV* controle = ControlePDV();
    // Stores the total the printer reported next to the one calculated by the sale; without a
    // controller it is 0.
    q->ParamByName("PTotItemImp").AsFloat(controle ? controle->getTotalItemImpressora() : 0.0);
    q->ParamByName("PCodEmpresa").AsString(vendas::Empresa(params_));
    q->ParamByName("PPdv").AsString(vendas::Pdv4(params_));
    q->ParamByName("PCupom").AsString(coo);
    q->ParamByName("PItem").AsString(item);
    try {
        q->ExecSQL();
    } catch (...) {
        // The query is released first and the original exception goes on unchanged, unlike the
        // other writes here, which wrap it in a message of their own.
        LiberaQuery(q);
        throw;
    }
    LiberaQuery(q);
}
