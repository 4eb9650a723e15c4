// The PAF-ECF register set of a period: establishment (U1), payments (A2), goods table (P2),
// stock, DAV and their changes (D2-D4, with the integrity mark of a row whose mirror differs),
// board substitutions (B2), invoices (J), Anexo VI and, at a fuel station, the tank movements.
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "dav/gravalogdao.h"
#include "pos-model/produto.h"
#include "statutory/registrospafecf.h"
#include "pos-records/documents/gravalog.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/fuel_comum.h"

namespace {

// Both wrappers hand the work to the shared paf::Funcoes() object, so padding in the helpers below
// and in the registers follows one rule; the width is the second argument in each.
std::string Esquerda(const std::string& texto, int n) { return paf::Funcoes().AlinhaEsquerda(texto, n, true); }
std::string ZerosN(const std::string& texto, int n) { return paf::Funcoes().ZerosEsquerda(texto, n); }

// The DAV number of the registers: the last 10 characters zero-filled to 10 when service orders
// are imported, else zero-filled to 13; left-aligned to 13 either way.
std::string NumeroDav(const TParamsEcf& p, const std::string& numero) {
    // Trimming comes first so that stray blanks neither count towards the ten characters nor end
    // up behind the zeros.
    const std::string n = plat::Trim(numero);
    // With service orders imported, "123" gives "0000000123" plus three blanks, and the
    // 13-character "0001234567890" keeps its tail "1234567890"; without them "123" gives
    // "0000000000123".
    if (p.ImportaOSQuelmoSeguro) return Esquerda(ZerosN(n.size() > 10 ? n.substr(n.size() - 10) : n, 10), 13);
    return Esquerda(ZerosN(n, 13), 13);
}

// A field of a row whose mirror differs: emptied when it fills the width exactly, cut and padded
// to the width without trimming, and every blank turned into "?".
std::string Marca(const std::string& texto, int largura) {
    // The cast expects a width of zero or more; a negative one would turn into a huge size and
    // make the resize below throw.
    const auto n = static_cast<std::size_t>(largura);
    std::string t = plat::Trim(texto).size() == n ? std::string() : texto;
    if (t.size() > n) t.resize(n);
    // The result has exactly the requested width, so a marked field still fits its fixed column.
    t.resize(n, ' ');
    for (char& c : t)
        if (c == ' ') c = '?';
    return t;
}

// Cents of a value as digits ("#####0.00" without separators), zero-filled to 8.
std::string Centavos(double valor) {
    // Formatting with two decimals before dropping the separator keeps the cents in place: 12.5
    // becomes "12.50", then "1250", then "00001250". Both comma and point are dropped, so the
    // result does not depend on which decimal sign the formatting uses.
    std::string t = plat::FormatFloat("#####0.00", valor);
    std::string digitos;
    for (char c : t)
        if (c != ',' && c != '.') digitos += c;
    return ZerosN(digitos, 8);
}

// The production indicator of the goods table from the list's product kind: the kind "P" (own
// production) and a service are the establishment's own, "9" stays, anything else is a third
// party's.
std::string IndicadorProducao(const std::string& tipo) {
    // The test for "9" must stay apart from the fallback, which turns every other kind, an empty
    // one included, into "T".
    if (tipo == "9") return "9";
    if (tipo == "S" || tipo == "P") return "P";
    return "T";
}

} // namespace

// A thin front for ListaProdutosTributacao with 0 as its first argument; the caller owns the
// returned list. BuscaRegistrosPAFECF calls it with true when no other source of the goods table
// is set.
std::unique_ptr<TColProdutos> TDmFireBird::BuscaProdutosSubstTrib(bool Completa) {
    return ListaProdutosTributacao(0, Completa);
}

// Fills one result object block by block and hands it to the caller. U1, D2, D3, D4 and B2 are
// always created, though the collections may be empty. A2, P2, stock, Anexo VI and J are filled
// only when the state is not "MG", and P2 needs a further condition, so readers must allow for
// them being unset. Produtos serves the stock block alone; the goods table gets its own list.
std::unique_ptr<TRegistrosPAFECF> TDmFireBird::BuscaRegistrosPAFECF(TColProdutos* Produtos, const std::string& Maquina,
                                                                    plat::TDateTime DataInicial,
                                                                    plat::TDateTime DataFinal, bool VerificaReducoes) {
    auto r = std::make_unique<TRegistrosPAFECF>();
    // Stands in when no establishment is loaded, so the code below can read through the pointer
    // without testing it. It must live as long as the function, because the B2 loop near the end
    // still reads from it.
    TEmpresa vazia;
    TEmpresa* empresa = EmpresaPdv() ? EmpresaPdv() : &vazia;
    TFuncoesMirvano& f = paf::Funcoes();

    r->U1 = std::make_unique<TU1>();
    r->U1->TipoRegistro = "U1";
    r->U1->CNPJ = empresa->CGCU1;
    r->U1->InscricaoEstadual = empresa->InscEst;
    r->U1->InscricaoMunicipal = empresa->inscmunicipal;
    r->U1->RazaoSocial = posto::Inicio(empresa->Razaosocial, 50);

    // An empty state also passes this test, so with no establishment loaded these blocks are still
    // built.
    if (empresa->Estado != "MG") {
        r->A2 = std::make_unique<TColA2>();
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            // BETWEEN includes both ends, so payments of the first and the last day are in.
            q->SetSQL("SELECT ID, DATA, CODTIPODOCTO, DESCRICAO, VALOR FROM ECF_REGISTROA2 WHERE CODEMPRESA = "
                      ":PCodEmpresa AND DATA BETWEEN :PDataIni AND :PDataFim ORDER BY DATA, CODTIPODOCTO, "
                      "TIPOPAGAMENTO");
            q->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(params_));
            q->ParamByName("PDataIni").AsDate(DataInicial);
            q->ParamByName("PDataFim").AsDate(DataFinal);
            q->Open();
            for (; !q->Eof(); q->Next()) {
                auto a = std::make_unique<TA2>();
                a->Data = q->FieldByName("DATA").AsDateTime();
                a->MeioPagamento = consultas::Texto(*q, "DESCRICAO");
                a->CodigoTipoDocumento = consultas::Texto(*q, "CODTIPODOCTO");
                a->Valor = consultas::Numero(*q, "VALOR");
                a->ID = consultas::Inteiro(*q, "ID");
                r->A2->Add(std::move(a));
            }
        }
        // Sorted again after loading, so the collection ends up ordered by means of payment rather
        // than by the date order of the query.
        f.OrdenaPorCampo(*r->A2, "MeioPagamento", 0);

        TControlePDV* controle = ControlePDV();
        TJixImp& dispositivo = paf::Dispositivo();
        // The reference date is that of the last reduction only when the control record exists and
        // asks for it; without a control record the device's movement date is used.
        const plat::TDateTime referencia = plat::StrToDate(controle && controle->usaDataUltimaReducao
                                                               ? dispositivo.getDataUltimaReducao()
                                                               : dispositivo.getDataMovimento());
        // When this check fails P2 is left unset, which differs from a P2 that is present but has
        // no rows.
        if (ReducaoZDataSomenteDesteEcf(VerificaReducoes, referencia)) {
            r->P2 = std::make_unique<TColP2>();
            // ProdutosTabelaMercadorias is a replaceable source: if set, it supplies the list,
            // otherwise the full query does. Either may return null, which the loop condition
            // catches, leaving P2 empty.
            auto produtos = ProdutosTabelaMercadorias ? ProdutosTabelaMercadorias() : BuscaProdutosSubstTrib(true);
            const std::string cnpj = ZerosN(f.SubstituiTexto(empresa->CGC, ".", ""), 14);
            for (int i = 0; produtos && i < produtos->Count(); ++i) {
                classProduto::TProduto* p = produtos->GetItem(i);
                auto p2 = std::make_unique<TP2>();
                p2->CNPJ = cnpj;
                // The product's CodCest wins, and Cest is used only when that is empty.
                p2->CEST = p->CodCest.empty() ? p->Cest : p->CodCest;
                p2->NCMSH = p->CodigoNcm;
                // The reference replaces the product code only if the setting is "R" and the
                // product has one, so a single table can hold both kinds of code.
                p2->Codigo = Esquerda(params_.ImprimeReferencia == "R" && !p->Referencia.empty() ? p->Referencia
                                                                                                 : p->CodProd,
                                      14);
                p2->Descricao = Esquerda(p->Descricao, 50);
                p2->Unidade = Esquerda(p->UnidadeSaida, 6);
                p2->IAT = posto::Inicio(p->IAT, 1);
                p2->IPPT = IndicadorProducao(p->TipoProd);
                p2->SituacaoTributaria = p->TipoAliquota;
                p2->Aliquota = plat::FormatFloat("0000", p->Aliquota);
                // The price goes out in cents without a separator: 3.49 becomes 349 and then
                // "000000000349". Formatting with "0" rounds away the small binary remainder the
                // multiplication can leave.
                p2->ValorUnitario = ZerosN(plat::FormatFloat("0", p->PrecoUnit * 100), 12);
                r->P2->Add(std::move(p2));
            }
            // The sort has to wait until the rows are filled, because whether Codigo holds the
            // reference or the product code is decided row by row above.
            f.OrdenaPorCampo(*r->P2, "Codigo", 0);
        }
        r->Estoque = BuscaArquivoEstoque(VerificaReducoes, Produtos, DataInicial);
        // The machine number is needed here as an integer; text that is not a number counts as 0.
        r->AnexoVI = BuscaDadosAnexoVI(plat::StrToIntDef(plat::Trim(Maquina), 0), DataInicial, DataFinal);
        r->RegistroJ = std::make_unique<TRegistroJ>();
        // J1 and J2 are replaced only when a list comes back, so a null result leaves the member
        // as TRegistroJ created it.
        if (auto j1 = BuscaRegistrosJ1(DataInicial, DataFinal)) r->RegistroJ->J1 = std::move(j1);
        if (auto j2 = BuscaRegistrosJ2(DataInicial, DataFinal)) r->RegistroJ->J2 = std::move(j2);
    }

    // D2, D3 and D4 with the integrity rule.
    r->D2 = std::make_unique<TColD2>();
    r->D3 = std::make_unique<TColItemDavEmitido>();
    r->D4 = std::make_unique<TColD4>();
    TGravaLogDao dao(*CnMirvano);
    const std::string codEmpresa = consultas::CodEmpresaPdv(params_);
    auto d2 = dao.listarRegistrosD2(codEmpresa, DataInicial, DataFinal);
    // The D3 and D4 rows belong to the DAVs found here, so with no D2 rows both reads are skipped
    // and their collections stay empty.
    if (d2 && d2->Count() > 0) {
        // The period's D2 mirrors read at once; a row passes, as with confereMd5, when its
        // stored digest is there and equals the one recomputed from the row.
        std::map<std::string, std::string> espelhos;
        // The statement passed in must take the company and both dates as parameters and return
        // the columns CHAVE and MD5. If a key comes twice, the last row read wins.
        auto leEspelhos = [&](const std::string& sql) {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            q->SetSQL(sql);
            q->ParamByName("PCodEmpresa").AsString(codEmpresa);
            q->ParamByName("PDataIni").AsDate(DataInicial);
            q->ParamByName("PDataFim").AsDate(DataFinal);
            q->Open();
            for (; !q->Eof(); q->Next()) espelhos[consultas::Texto(*q, "CHAVE")] = consultas::Texto(*q, "MD5");
        };
        // The period is tested on the register's date through the join, so the mirrors read belong
        // to the same company and dates as the listed DAVs. The "D2" prefix must match the key
        // built in confere.
        leEspelhos("SELECT 'D2' || E.NUMDAV AS CHAVE, E.MD5 FROM ESPELHOECF_REGISTROD2 E INNER JOIN ECF_REGISTROD2 D ON "
                   "D.CODEMPRESA = E.CODEMPRESA AND D.NUMDAV = E.NUMDAV WHERE D.CODEMPRESA = :PCodEmpresa AND "
                   "D.DATADAV BETWEEN :PDataIni AND :PDataFim");
        // Looks up the DAV number as stored, not the padded form from NumeroDav, since that is how
        // the query builds the key. A missing mirror, an empty digest and a different digest all
        // give false.
        auto confere = [&](const TGravaLog& g, TGravaLogDao::TRegistro tipo) {
            const std::string chave = "D2" + g.GetNumdav();
            auto it = espelhos.find(chave);
            return it != espelhos.end() && !it->second.empty() && it->second == TGravaLogDao::gerarMD5(tipo, g);
        };
        for (int i = 0; i < d2->Count(); ++i) {
            TGravaLog* g = d2->GetItem(i);
            auto d = std::make_unique<TD2>();
            d->CNPJ = ZerosN(f.SubstituiTexto(g->GetCnpjemitente(), ".", ""), 14);
            d->NumeroFabricacao = Esquerda(g->GetNrofabricacaoecf(), 20);
            d->MFAdicional = Esquerda(g->GetMfadicional(), 1);
            d->TipoECF = Esquerda(g->GetTipoecf(), 7);
            d->Marca = Esquerda(g->GetMarcaecf(), 20);
            d->Modelo = Esquerda(g->GetModeloecf(), 20);
            d->COO = ZerosN(g->GetCooimpressao(), 9);
            d->NumeroDAV = NumeroDav(params_, g->GetNumdav());
            d->DataDAV = plat::FormatDateTime("yyyymmdd", g->GetData());
            d->Titulo = Esquerda(g->GetTitulodav(), 30);
            d->ValorTotal = Centavos(g->GetValordav());
            d->COOVinculado = ZerosN(g->GetCooecffiscal(), 9);
            d->NumeroSequencialECF = f.IntToStrZero(g->GetSequencialecffiscal(), 3);
            d->NomeCliente = Esquerda(g->GetNomecliente(), 40);
            // Punctuation is removed before filling, so an 11-digit CPF gets three leading zeros
            // to reach the 14 places of a CNPJ.
            d->CPFCNPJCliente = ZerosN(f.SoNumeros(g->GetCnpjcliente()), 14);
            // The mark for a D2 row goes in the model and replaces the value set above; the other
            // fields keep their contents. A model "ECF 10" becomes "ECF?10" followed by fourteen
            // "?".
            if (!confere(*g, TGravaLogDao::rD2)) d->Modelo = Marca(g->GetModeloecf(), 20);
            r->D2->Add(std::move(d));
        }
        // The D3 rows of the period's DAVs in one read, in DAV and item order, as the DAV log keeps them.
        {
            std::unique_ptr<plat::db::Query> q;
            CriaQuery(q);
            // The left join keeps items that have no mirror; their MD5 comes back null and they
            // count as differing. An inner join there would drop them from the register instead of
            // marking them. The period is tested on the DAV's date, not on the item's inclusion
            // date.
            q->SetSQL("SELECT I.CODEMPRESA, I.NUMDAV, I.NUMITEM, I.DT_INCLUSAO, I.CODPROD, I.DESCRICAO, I.QUANTIDADE, "
                      "I.UNIDADE, I.VLRUNIT, I.VLRDESC, I.VLRACRESC, I.TOTALLIQUIDO, I.SITTRIBUT, I.ALIQUOTA, "
                      "I.CANCELADO, I.CASASDECIMAISQTDE, I.CASASDECIMAISVALOR, I.REFERENCIA, E.MD5 FROM ECF_REGISTROD3 I "
                      "INNER JOIN ECF_REGISTROD2 D ON D.CODEMPRESA = I.CODEMPRESA AND D.NUMDAV = I.NUMDAV LEFT JOIN "
                      "ESPELHOECF_REGISTROD3 E ON E.CODEMPRESA = I.CODEMPRESA AND E.NUMDAV = I.NUMDAV AND E.NUMITEM = "
                      "I.NUMITEM WHERE D.CODEMPRESA = :PCodEmpresa AND D.DATADAV BETWEEN :PDataIni AND :PDataFim "
                      "ORDER BY I.NUMDAV, I.NUMITEM");
            q->ParamByName("PCodEmpresa").AsString(codEmpresa);
            q->ParamByName("PDataIni").AsDate(DataInicial);
            q->ParamByName("PDataFim").AsDate(DataFinal);
            q->Open();
            // One object serves every row, so each pass must set all its fields: a skipped one
            // would carry over the previous item's value, into the output and possibly into the
            // digest too.
            TGravaLog g;
            for (; !q->Eof(); q->Next()) {
                g.SetCodempresa(consultas::Texto(*q, "CODEMPRESA"));
                g.SetNumdav(consultas::Texto(*q, "NUMDAV"));
                g.SetNumitem(consultas::Inteiro(*q, "NUMITEM"));
                // A null inclusion date becomes a default date, which also clears the one left by
                // the previous row.
                g.SetData(consultas::Nulo(*q, "DT_INCLUSAO") ? plat::TDateTime() : q->FieldByName("DT_INCLUSAO").AsDateTime());
                g.SetCodprod(consultas::Texto(*q, "CODPROD"));
                g.SetDescricao(consultas::Texto(*q, "DESCRICAO"));
                g.SetQuantidade(consultas::Numero(*q, "QUANTIDADE"));
                g.SetUnidade(consultas::Texto(*q, "UNIDADE"));
                g.SetVlrunit(consultas::Numero(*q, "VLRUNIT"));
                g.SetVlrdesc(consultas::Numero(*q, "VLRDESC"));
                g.SetVlracresc(consultas::Numero(*q, "VLRACRESC"));
                g.SetTotalliquido(consultas::Numero(*q, "TOTALLIQUIDO"));
                g.SetSittribut(consultas::Texto(*q, "SITTRIBUT"));
                g.SetAliquota(consultas::Numero(*q, "ALIQUOTA"));
                g.SetCancelado(consultas::Texto(*q, "CANCELADO"));
                g.SetCasasdecimaisqtde(consultas::Inteiro(*q, "CASASDECIMAISQTDE"));
                g.SetCasasdecimaisvalor(consultas::Inteiro(*q, "CASASDECIMAISVALOR"));
                g.Referencia = consultas::Texto(*q, "REFERENCIA");
                const std::string md5 = consultas::Texto(*q, "MD5");
                // The digest is computed from the object, so this must come after all the setters.
                // The mirror's digest arrives in the same row, which is why D3 needs no map as D2
                // does.
                const bool confere = !md5.empty() && md5 == TGravaLogDao::gerarMD5(TGravaLogDao::rD3, g);
                auto item = std::make_unique<TItemDAVEmitido>();
                item->TipoRegistro = "D3";
                item->NumeroDAV = NumeroDav(params_, g.GetNumdav());
                item->DataInclusao = g.GetData();
                item->NumeroItem = plat::IntToStr(g.GetNumitem());
                item->CodProd = g.GetCodprod();
                item->Referencia = g.Referencia;
                // For items the mark goes in the description, at a width of 100; a row that passes
                // keeps its description unpadded.
                item->Descricao = confere ? g.GetDescricao() : Marca(g.GetDescricao(), 100);
                item->Quantidade = g.GetQuantidade();
                item->Unidade = g.GetUnidade();
                item->ValorUnitario = g.GetVlrunit();
                item->Desconto = g.GetVlrdesc();
                item->Acrescimo = g.GetVlracresc();
                item->ValorTotal = g.GetTotalliquido();
                item->SituacaoTributaria = g.GetSittribut();
                // The rate is written in hundredths with at least four digits: 18.5 gives "1850"
                // and 7 gives "0700".
                item->Aliquota = plat::FormatFloat("0000", g.GetAliquota() * 100);
                item->Cancelado = g.GetCancelado() == "S";
                item->CasasDecimaisQuantidade = g.GetCasasdecimaisqtde();
                item->CasasDecimaisValor = g.GetCasasdecimaisvalor();
                r->D3->Add(std::move(item));
            }
        }
        // The change log is read for the DAVs already listed in d2, so it follows the same company
        // and period; a null list leaves D4 empty.
        if (auto d4 = dao.listarRegistrosD4(*d2)) {
            for (int i = 0; i < d4->Count(); ++i) {
                TGravaLog* g = d4->GetItem(i);
                auto d = std::make_unique<TD4>();
                d->NumeroDAV = NumeroDav(params_, g->GetNumdav());
                d->DataAlteracao = g->GetData();
                d->HoraAlteracao = g->GetHora_alteracao();
                d->CodigoProduto = g->GetCodprod();
                d->Referencia = g->Referencia;
                // D4 asks the DAO to check each row, where D2 and D3 compare against mirrors read
                // in bulk; the mark is the same as for D3.
                d->Descricao = dao.confereMd5(*g, TGravaLogDao::rD4) ? g->GetDescricao() : Marca(g->GetDescricao(), 100);
                d->Quantidade = g->GetQuantidade();
                d->Unidade = g->GetUnidade();
                d->ValorUnitario = g->GetVlrunit();
                d->Desconto = g->GetVlrdesc();
                d->Acrescimo = g->GetVlracresc();
                d->ValorTotal = g->GetTotalliquido();
                d->SituacaoTributaria = g->GetSittribut();
                d->Aliquota = g->GetAliquota();
                d->Cancelado = g->GetCancelado() == "S";
                // The raw indicator is kept next to the flag, because the flag only tells "S" from
                // everything else.
                d->IndicadorCancelamento = g->GetCancelado();
                d->CasasDecimaisQuantidade = g->GetCasasdecimaisqtde();
                d->CasasDecimaisValor = g->GetCasasdecimaisvalor();
                d->TipoAlteracao = g->GetTipoalteracao();
                r->D4->Add(std::move(d));
            }
        }
    }

    // Built outside the state test, so this register is present for "MG" too.
    r->B2 = std::make_unique<TColB2>();
    {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CODSUBSTITUICAO, CODBOMBA, CODBICO, DATASUBSTITUICAO, HORASUBSTITUICAO, MOTIVOSUBSTITUICAO, "
                  "CGCEMPRESAMANUTENCAO, CPFTECNICO, LACRESREMOVIDOS, LACRESAPLICADOS, ENCERRANTEANTESSUBST, "
                  "ENCERRANTEAPOSSUBST FROM SUBST_PLACA_ELETRONICA ORDER BY DATASUBSTITUICAO, CODBOMBA, CODBICO");
        q->Open();
        for (; !q->Eof(); q->Next()) {
            auto b = std::make_unique<TB2>();
            b->CodSubstituicao = consultas::Inteiro(*q, "CODSUBSTITUICAO");
            b->CNPJ = empresa->CGC;
            b->Bomba = consultas::Texto(*q, "CODBOMBA");
            b->Bico = consultas::Texto(*q, "CODBICO");
            // A substitution without a date is still listed; its date stays as TB2 initialises it.
            if (!consultas::Nulo(*q, "DATASUBSTITUICAO")) b->DataSubstituicao = q->FieldByName("DATASUBSTITUICAO").AsDateTime();
            b->HoraSubstituicao = consultas::Texto(*q, "HORASUBSTITUICAO");
            b->Motivo = consultas::Texto(*q, "MOTIVOSUBSTITUICAO");
            b->CnpjEmpresaManutencao = consultas::Texto(*q, "CGCEMPRESAMANUTENCAO");
            b->CpfTecnico = consultas::Texto(*q, "CPFTECNICO");
            b->LacresRemovidos = consultas::Inteiro(*q, "LACRESREMOVIDOS");
            b->LacresAplicados = consultas::Inteiro(*q, "LACRESAPLICADOS");
            b->EncerranteAntes = consultas::Numero(*q, "ENCERRANTEANTESSUBST");
            b->EncerranteApos = consultas::Numero(*q, "ENCERRANTEAPOSSUBST");
            r->B2->Add(std::move(b));
        }
    }

    // Also independent of the state; for any setting other than "S" the tank movements stay unset.
    if (params_.UsaPosto == "S") r->AnexoIX = BuscaMovimentoTanques(DataInicial, DataFinal);
    r->DataFinal = DataFinal;
    // The machine is kept here as the text received, while Anexo VI above used its numeric value.
    r->NumeroECF = Maquina;
    return r;
}
