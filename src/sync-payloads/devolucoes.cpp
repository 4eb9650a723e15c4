// The return documents, the daily-reduction document and the customer document.
#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "records/vendas.h"
#include "general/cidades.h"
#include "sync-payloads/auxiliarsincronizacao.h"
#include "sync-payloads/bindings/cliente.h"
#include "sync-payloads/bindings/cupom.h"
#include "sync-payloads/bindings/reducaoz.h"
#include "sync-payloads/montagem.h"
#include "sync-payloads/textos.h"
#include "pos-model/filial.h"

using montagem::C;
using plat::db::Query;
using textospayload::PontoDecimal;
using textospayload::PontoGeral;
using textospayload::TextoGeral;

namespace {

// The items of a return: no ICMS of their own (a product built from an item row has none).
void EscreveItensDevolucao(TAuxiliarSincronizacao& aux, cupom::TXMLCupomType& doc, TColProdutos* itens) {
    // With a null or empty list the loop body never runs, so Get_itens is not called here.
    for (int i = 0; itens && i < itens->Count(); ++i) {
        const classProduto::TProduto& p = *itens->GetItem(i);
        const bool servico = p.TipoProd == "S";
        cupom::TXMLItemJavaType* item = doc.Get_itens()->Add();
        item->Set_codProd(p.CodProd);
        item->Set_vlrUnit(PontoGeral(p.PrecoUnit));
        // A price written as 0 goes out as one cent. The test reads the text back, so it must
        // follow the setter, and only the unit price changes: the item total below still comes
        // from GetTotalItem.
        if (item->Get_vlrUnit() == "0") item->Set_vlrUnit("0.01");
        item->Set_vlrDesc(PontoGeral(p.DescontoVlr));
        item->Set_vlrAcre(PontoGeral(p.AcrescimoVlr));
        // For a service the product's BaseIcms and Aliquota are written as ISS, so 50 and 5 become
        // baseISS 50 and aliqISS 5; for goods both are 0.
        item->Set_baseISS(servico ? TextoGeral(p.BaseIcms) : "0");
        item->Set_aliqISS(servico ? TextoGeral(p.Aliquota) : "0");
        item->Set_baseICMS("0");
        item->Set_baseValorICMS("0");
        item->Set_valorICMS("0");
        item->Set_aliqICMSECF("0");
        item->Set_aliqICMS("0");
        item->Set_situacaoTrib(aux.SituacaoTributaria(p));
        item->Set_tipoProd(TAuxiliarSincronizacao::CodigoTributacaoItem(p));
        item->Set_qtde(PontoGeral(p.Quantidade));
        item->Set_unVenda(p.UnidadeSaida);
        // Fetched for each item, outside the loop, so numSerie and serie are touched even when the
        // product has no serial list.
        cupom::TXMLSerieType* series = item->Get_numSerie()->Get_serie();
        for (int s = 0; p.Seriais && s < p.Seriais->Count(); ++s) series->Add(p.Seriais->GetItem(s)->GetNumero());
        item->Set_totalItemRateado(PontoGeral(p.TotalRateado));
        item->Set_vlrTotalImpressora(PontoGeral(p.GetTotalItem()));
    }
}

// Writes the part of the header that both kinds of return share. It runs after the fields
// particular to each kind and before the items; since element order follows the first touch,
// moving the call moves these elements. The columns are copied as text, except TOTALVENDA, which
// goes through PontoDecimal.
void EscreveFimCabecalhoDevolucao(cupom::TXMLCupomType& doc, Query& linha) {
    doc.Set_cnpjCpf(C(linha, "CNPJCPF"));
    doc.Set_endereco(C(linha, "ENDERECO"));
    doc.Set_nome(C(linha, "NOME"));
    doc.Set_codigoClie(C(linha, "CODIGOCLIE"));
    doc.Set_dataEncerramento(C(linha, "DATAENCERRAMENTO"));
    doc.Set_geraCredito(C(linha, "GERACREDITO"));
    doc.Set_totalVenda(PontoDecimal(C(linha, "TOTALVENDA")));
    doc.Set_obs(C(linha, "OBS"));
    doc.Set_usuario(C(linha, "USUARIO"));
    doc.Set_operador(C(linha, "OPERADOR"));
}

} // namespace

// Builds a printer return from the row linha stands on; moving between rows is left to the caller.
// The fingerprint, port, serial number and grand total come from params_, numeroSerie_ and
// grandeTotal_, so these must be set before the call.
std::shared_ptr<cupom::TXMLCupomType> TAuxiliarSincronizacao::MontaDevolucaoECF(Query& linha, const TFilial* filial) {
    auto doc = cupom::Newcupom("devolucao");
    doc->Set_cooDevolvido(C(linha, "COODEVOLVIDO"));
    doc->Set_coo(C(linha, "COO"));
    doc->Set_md5(params_.MD5);
    doc->Set_dataHoraCupom(C(linha, "DATAHORACUPOM"));
    doc->Set_filialEcf(C(linha, "FILIALECF"));
    doc->Set_pdv(C(linha, "PDV"));
    doc->Set_cancelado(C(linha, "CANCELADO"));
    doc->Set_finalizado(C(linha, "FINALIZADO"));
    doc->Set_mfAdicional(C(linha, "MFADICIONAL"));
    doc->Set_tipoECF(C(linha, "TIPOECF"));
    doc->Set_marcaECF(C(linha, "MARCAECF"));
    doc->Set_modeloECF(C(linha, "MODELOECF"));
    doc->Set_portaECF(params_.Porta);
    doc->Set_versaoSB(C(linha, "VERSAOSB"));
    doc->Set_dataHoraInstalacaoSB(C(linha, "DATAHORAINSTALACAOSB"));
    doc->Set_numeroMaquina(C(linha, "NUMEROMAQUINA"));
    doc->Set_numeroOrdem(C(linha, "NUMEROORDEM"));
    doc->Set_codigoNacional(C(linha, "CODIGONACIONAL"));
    doc->Set_filial(filial ? filial->CodFilialJava : std::string());
    doc->Set_serialImpressoraEncriptado(numeroSerie_);
    doc->Set_grandeTotal(grandeTotal_);
    EscreveFimCabecalhoDevolucao(*doc, linha);
    // The item lookup takes the branch from the document, so Set_filialEcf must have run before
    // it.
    auto itens = RetornaItensDevolucao(doc->Get_filialEcf(), C(linha, "CODPEDIDO"));
    EscreveItensDevolucao(*this, *doc, itens.get());
    return doc;
}

// Follows the path of MontaDevolucaoECF with another root name and item query, and without the
// printer fields. The till comes from params_ here and not from the row.
std::shared_ptr<cupom::TXMLCupomType> TAuxiliarSincronizacao::MontaDevolucaoNFCe(Query& linha, const TFilial* filial) {
    auto doc = cupom::Newcupom("devolucaoNFCe");
    const std::string serie = TFuncoes::converteSerie(C(linha, "SERIE"), false, false);
    doc->Set_serie(serie);
    doc->Set_nota(C(linha, "NUMNF"));
    doc->Set_serieDevolucao(serie);
    doc->Set_notaDevolucao(C(linha, "NUMNF"));
    doc->Set_md5(params_.MD5);
    doc->Set_dataHoraCupom(C(linha, "DATAHORACUPOM"));
    doc->Set_filialEcf(C(linha, "FILIALECF"));
    doc->Set_filial(filial ? filial->CodFilialJava : std::string());
    doc->Set_pdv(params_.Pdv);
    doc->Set_cancelado(C(linha, "CANCELADO"));
    doc->Set_finalizado(C(linha, "FINALIZADO"));
    EscreveFimCabecalhoDevolucao(*doc, linha);
    auto itens = RetornaItensNFCe(doc->Get_filialEcf(), C(linha, "CODPEDIDO"));
    EscreveItensDevolucao(*this, *doc, itens.get());
    return doc;
}

// Returns an open query on the totalisers of one printer and one day, at Eof when there are none.
// The caller steps through it with Eof and Next.
TAuxiliarSincronizacao::PQuery TAuxiliarSincronizacao::RetornaTotalizadoresReducaoZ(const std::string& numSerie,
                                                                                   const std::string& dataReducao) {
    PQuery q = CriaDataSet();
    q->SetSQL("SELECT REDUCAOZ_I.* FROM REDUCAOZ_I WHERE REDUCAOZ_I.DATAREDUCAO = :pDataReducao "
              "AND REDUCAOZ_I.NUMSERIE = :pNumSerie");
    q->ParamByName("pNumSerie").AsString(numSerie);
    // The date arrives as text and is bound as a date, so it must be in a form that
    // plat::StrToDate reads.
    q->ParamByName("pDataReducao").AsDate(plat::StrToDate(dataReducao));
    q->Open();
    return q;
}

// Machine and serial number come from this object, counters and amounts from the row, so the
// members must belong to the printer that produced the row.
std::shared_ptr<reducaoZ::TXMLReducaoZType> TAuxiliarSincronizacao::MontaReducaoZ(Query& linha, const TFilial* filial) {
    auto doc = reducaoZ::NewreducaoZ();
    doc->Set_filial(filial ? filial->CodFilialJava : std::string());
    doc->Set_numeroMaquina(numeroMaquina_);
    doc->Set_numeroSerie(numeroSerie_);
    doc->Set_dataMovimento(C(linha, "DATAMOVIMENTO"));
    doc->Set_crz(C(linha, "CRZ"));
    doc->Set_coo(C(linha, "COO"));
    doc->Set_cro(C(linha, "CRO"));
    doc->Set_dataEmissao(C(linha, "DATAEMISSAO"));
    doc->Set_horaEmissao(C(linha, "HORAEMISSAO"));
    doc->Set_vendaBrutaDiaria(C(linha, "VENDABRUTADIARIA"));
    doc->Set_espelhoRedZ(C(linha, "ESPELHOREDZ"));
    doc->Set_cooInicial(C(linha, "COOINICIAL"));
    doc->Set_cooFinal(C(linha, "COOFINAL"));
    // The column name is singular where the element name is plural, so neither can be derived from
    // the other.
    doc->Set_contadoresReducoes(C(linha, "CONTADORREDUCOES"));
    doc->Set_reinicioOperacao(C(linha, "REINICIOOPERACAO"));
    doc->Set_vendaBruta(C(linha, "VENDABRUTA"));
    doc->Set_totalizadorGeral(C(linha, "TOTALIZADORGERAL"));
    doc->Set_cancelamentos(C(linha, "CANCELAMENTOS"));
    doc->Set_descontos(C(linha, "DESCONTOS"));
    doc->Set_mapaResumo(C(linha, "MAPARESUMO"));
    doc->Set_dataReducao(C(linha, "DATAMOVIMENTO"));
    // Both keys are read back from the document, so numeroSerie and dataReducao must be set before
    // this call.
    PQuery t = RetornaTotalizadoresReducaoZ(doc->Get_numeroSerie(), doc->Get_dataReducao());
    for (; !t->Eof(); t->Next()) {
        reducaoZ::TXMLTotalizadorType* item = doc->Get_totalizador()->Add();
        item->Set_totalizador(C(*t, "ICMS"));
        item->Set_valor(C(*t, "VALORICMS"));
    }
    // The total goes out as digits without a decimal mark, the last two being cents: 1234.5 is
    // formatted as 1234.50 and ends as 123450, and 0 ends as 000. Comma and point are both
    // removed, so the result does not depend on which of them is the decimal mark.
    std::string total = plat::FormatFloat("0.00", linha.FieldByName("GRADTOTAL").AsFloat());
    total = plat::ReplaceAll(plat::ReplaceAll(total, ",", ""), ".", "");
    doc->Set_grandeTotal(total);
    return doc;
}

std::shared_ptr<cliente::TXMLClienteType> TAuxiliarSincronizacao::MontaClienteECF(const TCliente* c) {
    // No customer gives a null document and not an error, so the caller must test the result.
    // Failures further down arrive as one plat::Exception with the text of the cause appended.
    if (!c) return nullptr;
    try {
        auto doc = cliente::Newcliente();
        doc->Set_idCliente(c->IdClienteJava);
        doc->Set_codigo(c->Codcliente);
        doc->Set_nome(c->Nome);
        doc->Set_cpfCnpj(c->Cgccpf);
        // The customer's own address wins; Endereconfe is taken only when that is empty, and with
        // neither of them logradouro is not set.
        if (!c->Endereco.empty()) doc->Set_logradouro(c->Endereco);
        else if (c->Compclie) doc->Set_logradouro(c->Compclie->Endereconfe);
        // Set before the test so that the number element is touched even without Compclie, and
        // stands before bairro.
        doc->Set_numero("");
        if (c->Compclie) doc->Set_numero(c->Compclie->Numeronfe);
        doc->Set_bairro(c->Bairro);
        doc->Set_uf(c->Estado);
        doc->Set_cep(c->Cep);
        // 0 stands for a city that is absent or not a TCidades, since the cast gives null in both
        // cases. A city that is present must have a numeric code after trimming, or the whole
        // customer fails through the catch below.
        doc->Set_codigoIbge(0);
        if (const auto* cidade = dynamic_cast<const TCidades*>(c->CidadeObj.get()))
            doc->Set_codigoIbge(plat::StrToInt(plat::Trim(cidade->Codmunicipio)));
        doc->Set_inscricaoEstadual(c->Inscest);
        doc->Set_email(c->Email);
        doc->Set_dataNascimento("");
        // A date value of 0 or less counts as no date of birth and leaves the text set just above.
        if (c->Dt_nascimento.value > 0) doc->Set_dataNascimento(plat::DateTimeToStr(c->Dt_nascimento));
        doc->Set_telefone(c->Fone);
        // Prefix and number are joined without a separator.
        doc->Set_celular(c->Prefixcelular + c->Celular);
        return doc;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao montar o dados de cliente do ECF. Motivo: ") + e.what());
    }
}
