// Product lookup: whatever the till reads (code, barcode, reference, serial number, scale label,
// code and grade) becomes a sale product with its prices, flags and tax attributes.
#include <functional>
#include <memory>

#include "core/globais.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "sale/encerramento.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-records/products/produniddao.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-records/tax/cst.h"
#include "stock-products/descontoatacado.h"
#include "pos-tax/codigobeneficiocontroller.h"
#include "pos-tax/perfilimpostocontroller.h"
#include "posdata/firebird/catalogo_consultas.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "records/perfilimposto.h"
#include "records/produto.h"
#include "general/funcoesmirvano.h"

using consultas::CabeNaColuna;
using consultas::Inteiro;
using consultas::Nulo;
using consultas::Numero;
using consultas::Texto;

namespace {

const std::size_t kReferencia = 20;  // PRODUTO.REFERENCIA and REFFABRICANTE
const std::size_t kCodBarra = 30;    // PRODGRADE.CODBARRA, PRODUNID.CODBARRA, CONTSER.NUMSERIE

// The prefix of the company's product codes by codempresaprod: the working company code ("S")
// or its second character ("E").
std::string PrefixoEmpresa(const std::string& codEmpresaProd) {
    if (codEmpresaProd == "S") return EmpresaAtual;
    // Company "01" gives the prefix "1"; the length test gives a shorter code an empty prefix.
    if (codEmpresaProd == "E") return EmpresaAtual.size() >= 2 ? EmpresaAtual.substr(1, 1) : std::string();
    return "";
}

// Whether an ICMS relief reason must be recorded; never raises for the product lookup.
bool ExigeMotivo(const std::string& cst, const std::string& tpOperacao, double base, double aliquota) {
    // A blank CST needs no reason and is answered before the controller is asked.
    if (plat::Trim(cst).empty()) return false;
    try {
        return TMotivoDesoneracaoController::get().exigeIcmsDesonerado(cst, plat::StrToIntDef(tpOperacao, 0), nullptr,
                                                                        aliquota, base, 0, false);
    } catch (...) {
        // A failure of the rule counts as not required, which makes MontaProduto record reason 0
        // and lets the product be sold.
        return false;
    }
}

// The device, its closing and the operation type may each be absent, so all three are tested in
// turn. The empty answer is read as operation 0 by ExigeMotivo.
std::string TipoOperacaoFechamento() {
    TJixImp* dispositivo = ImpressoraFiscal();
    if (dispositivo && dispositivo->Encerramento && dispositivo->Encerramento->TipoOperacao)
        return dispositivo->Encerramento->TipoOperacao->TpOperacao;
    return "";
}

// Reads the PIS or COFINS CST of a product row: "01" gives 1, a blank text gives 49, and a text
// that is not a number gives 0.
double CstNumerico(const std::string& texto) {
    const std::string s = plat::Trim(texto);
    return s.empty() ? 49 : plat::StrToFloatDef(s, 0);
}

} // namespace

// ---- Searches of the lookup: an open query on a row, or nothing ---------------------------------

namespace {

// Gathers the product searches so that BuscaProduto can try them one after another. Each returns a
// query open on its first row, or null when there is no match or the reading cannot fit the
// column. It keeps references to the data module and its settings, so it must not outlive them.
class TPesquisa {
public:
    TPesquisa(TDmFireBird& dm, TParamsEcf& params) : dm_(dm), p_(params) {}

    // Common body of the searches: binds the company parameters, lets liga bind the key, then
    // opens.
    std::unique_ptr<plat::db::Query> Abre(const std::string& sql, const std::function<void(plat::db::Query&)>& liga) {
        std::unique_ptr<plat::db::Query> q;
        dm_.CriaQuery(q);
        q->SetSQL(sql);
        // The settings decide which form of the SQL is used, and not every form has these two
        // parameters; FindParam lets them be bound just where they occur.
        if (auto* e = q->FindParam("PEMPRESAPDV")) e->AsString(consultas::CodEmpresaPdv(p_));
        if (auto* e = q->FindParam("PPREFIXOEMPRESA")) e->AsString(PrefixoEmpresa(p_.codempresaprod));
        liga(*q);
        q->Open();
        // An empty result destroys the query here, so a non-null return always stands on a row.
        if (q->Eof()) return nullptr;
        return q;
    }

    // By code: 8-character web codes lose their first two; longer than 6 is never a code.
    std::unique_ptr<plat::db::Query> PorCodigo(std::string codigo) {
        // The prefix is removed before the length test, otherwise each web code would be refused
        // as too long: "01000123" becomes "000123" and passes. Short codes are then padded, so
        // "42" is searched as "000042".
        if (p_.UtilizaDavJava && codigo.size() == 8) codigo = codigo.substr(2);
        if (codigo.empty() || codigo.size() > 6) return nullptr;
        const std::string parametro = TFuncoesMirvano().ZerosEsquerda(codigo, 6);
        return Abre(catalogo::SqlProdutoPorCodigo(p_.UtilizaDavJava, p_.PrecoPorFilial, p_.codempresaprod),
                    [&](plat::db::Query& q) { q.ParamByName("PCodProd").AsString(parametro); });
    }

    std::unique_ptr<plat::db::Query> PorReferencia(const std::string& codigo) {
        // With the card setting on, references are compared as 13 digits, so "789" is searched as
        // "0000000000789". The width is tested after padding because the padded text is what gets
        // bound.
        const std::string parametro = p_.UsaCartaoNovartis ? TFuncoesMirvano().ZerosEsquerda(codigo, 13) : codigo;
        if (!CabeNaColuna(parametro, kReferencia)) return nullptr;
        return Abre(catalogo::SqlProdutoPorReferencia(p_.UtilizaDavJava, p_.PrecoPorFilial, p_.codempresaprod),
                    [&](plat::db::Query& q) { q.ParamByName("PREFERENCIA").AsString(parametro); });
    }

    std::unique_ptr<plat::db::Query> PorRefFabricante(const std::string& codigo) {
        // A long reading is cut here, whereas PorReferencia refuses it: 25 characters are searched
        // by their first 20.
        const std::string parametro = codigo.substr(0, kReferencia);
        return Abre(catalogo::SqlProdutoPorRefFabricante(p_.UtilizaDavJava, p_.PrecoPorFilial, p_.codempresaprod),
                    [&](plat::db::Query& q) { q.ParamByName("PREFFABRICANTE").AsString(parametro); });
    }

    // Finds the full product row through a grade barcode; used when selling by barcode only. A
    // reading over 30 characters ends without a query.
    std::unique_ptr<plat::db::Query> PorCodBarraGrade(const std::string& codigo) {
        if (!CabeNaColuna(codigo, kCodBarra)) return nullptr;
        return Abre(catalogo::SqlProdutoPorCodBarraGrade(p_.UtilizaDavJava, p_.PrecoPorFilial, p_.codempresaprod),
                    [&](plat::db::Query& q) { q.ParamByName("PCODBARRA").AsString(codigo); });
    }

    std::unique_ptr<plat::db::Query> PorCodBarraUnidade(const std::string& codigo) {
        if (!CabeNaColuna(codigo, kCodBarra)) return nullptr;
        // The price-by-branch setting fills two separate arguments of this SQL.
        return Abre(catalogo::SqlProdutoPorCodBarraUnidade(p_.UtilizaDavJava, p_.PrecoPorFilial, p_.PrecoPorFilial,
                                                           p_.codempresaprod),
                    [&](plat::db::Query& q) {
                        q.ParamByName("RefUnidade").AsString(codigo);
                        // The unit's company is the working company, not the till's company that
                        // Abre binds; some forms of the SQL have no such parameter.
                        if (auto* e = q.FindParam("PEMPRESAUNIDADE")) e->AsString(EmpresaAtual);
                    });
    }

    // The plain grade barcode: code and grade of an active grade row.
    std::unique_ptr<plat::db::Query> CodBarraGrade(const std::string& codigo) {
        if (!CabeNaColuna(codigo, kCodBarra)) return nullptr;
        return Abre(catalogo::SqlCodBarraGrade(), [&](plat::db::Query& q) { q.ParamByName("pcodbarra").AsString(codigo); });
    }

    // The caller takes just the product code from this row and then searches the product by it,
    // because the serial alone does not bring what MontaProduto reads.
    std::unique_ptr<plat::db::Query> PorSerie(const std::string& codigo) {
        if (!CabeNaColuna(codigo, kCodBarra)) return nullptr;
        return Abre(catalogo::SqlProdutoPorSerie(p_.codempresaprod), [&](plat::db::Query& q) {
            q.ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(p_));
            q.ParamByName("PNumSerie").AsString(codigo);
        });
    }

private:
    TDmFireBird& dm_;
    TParamsEcf& p_;
};

} // namespace

// Tries the routes in a fixed order: barcode-only selling, scale label, grade barcode, serial
// number, then the configured order of code, reference and manufacturer's reference, and finally
// the unit barcode. The first route that settles the reading ends the search. Null means not found
// or refused, with a message only if MostraMensagem is set.
std::unique_ptr<classProduto::TProduto> TDmFireBird::BuscaProduto(const std::string& CodigoLido, bool MostraMensagem,
                                                                  bool AceitaInativo, bool CodigoImportado,
                                                                  bool PriorizaCodigo, const std::string& Descricao) {
    TParamsEcf& p = params_;
    // The searches below use this copy, so at most 50 characters of the reading count.
    const std::string Codigo = CodigoLido.substr(0, 50);
    const std::string nome = Descricao.empty() ? Codigo : Codigo + "-" + Descricao;
    // These two members carry a unit barcode from the last search to MontaProduto. They are
    // cleared first, or the unit scanned for an earlier product would be applied to this one.
    CodBarraUnidade.clear();
    ConsultouCodBarraUnidade = false;
    TPesquisa pesquisa(*this, p);
    TFuncoesMirvano f;

    auto mostra = [&](const std::string& texto) {
        if (MostraMensagem) consultas::Alerta(texto);
    };
    // The row found: refused when missing, inactive or blocked (unless inactive ones are taken).
    auto confereLinha = [&](plat::db::Query* q) -> std::unique_ptr<classProduto::TProduto> {
        if (!q) {
            mostra("Produto " + nome + " não encontrado.");
            return nullptr;
        }
        // AceitaInativo lifts the block as well as the inactive flag. An ATIVO that is empty
        // passes, as just "N" refuses.
        if (!AceitaInativo) {
            if (Texto(*q, "ATIVO") == "N") {
                mostra("Produto " + nome + " desativado.");
                return nullptr;
            }
            if (Texto(*q, "PRODBLOQUEADO") == "S") {
                mostra("Produto " + nome + " bloqueado.");
                return nullptr;
            }
        }
        return MontaProduto(*q);
    };
    // A product already built: active (or inactive ones taken) and not blocked.
    auto confereProduto = [&](std::unique_ptr<classProduto::TProduto> produto)
        -> std::unique_ptr<classProduto::TProduto> {
        // Same rule as for a row, applied to a product that BuscaProdutoGrade has already built.
        // One that is both inactive and blocked is reported as inactive.
        if ((produto->Ativo || AceitaInativo) && (!produto->Bloqueado || AceitaInativo)) return produto;
        mostra("Produto " + produto->CodProd + "-" + produto->Descricao + (produto->Ativo ? " bloqueado." : " desativado."));
        return nullptr;
    };

    // Barcode-only selling: grade barcodes and references only.
    if (p.VenderSomenteCodBarra && !CodigoImportado && (p.ImportandoDocumento || p.ImportaOrcamento != "S")) {
        // This mode answers within its own block, so plain codes, scale labels and serial numbers
        // are not tried. With grade control the grade barcode goes first and the reference is the
        // fallback.
        std::unique_ptr<plat::db::Query> q;
        if (p.ControleGrade == "S") q = pesquisa.PorCodBarraGrade(Codigo);
        if (!q) q = pesquisa.PorReferencia(Codigo);
        if (!q) {
            if (MostraMensagem)
                consultas::Informacao("Código de Barras não cadastrado ou digitado incorretamente.");
            return nullptr;
        }
        return confereLinha(q.get());
    }

    // No product means the reading was not taken as a scale label and the search goes on. A
    // product that is found but refused ends the lookup, so the label is not tried again as a
    // code.
    if (auto produto = BuscaProdutoBalanca(Codigo)) {
        if (AceitaInativo || (produto->Ativo && !produto->Bloqueado)) return produto;
        // Reaching this point means the product is inactive, blocked or both. Not blocked
        // therefore leaves inactive; blocked and active gives the second text, and both together
        // the third.
        const std::string fim = !produto->Bloqueado ? " desativado!"
                                : produto->Ativo    ? " bloqueado!"
                                                    : " bloqueado e desativado!";
        mostra("Produto " + produto->CodProd + " - " + produto->Descricao + fim);
        return nullptr;
    }

    // A caller that gives priority to the code skips the grade barcodes, so a plain code is not
    // mistaken for one.
    if (p.ControleGrade == "S" && !PriorizaCodigo) {
        if (auto q = pesquisa.CodBarraGrade(Codigo)) {
            const std::string codProd = Texto(*q, "CODPROD");
            const std::string codGrade = Texto(*q, "CODGRADE");
            // Both codes are copied out first, since the row goes away with the query, which is
            // closed before BuscaProdutoGrade does its own reading.
            q.reset();
            auto produto = BuscaProdutoGrade(codProd, codGrade);
            if (!produto) return nullptr;
            return confereProduto(std::move(produto));
        }
        // Ten characters may be a product code and grade run together: "0001230002" is product
        // "000123", grade "0002". If that pair does not exist the search continues, because the
        // reading may still be a reference.
        if (Codigo.size() == 10) {
            if (auto produto = BuscaProdutoGrade(Codigo.substr(0, 6), Codigo.substr(6, 4)))
                return confereProduto(std::move(produto));
        }
    }

    // A reading that matches a serial number sells that very piece: the product comes back with
    // the serial already attached. If the serial's product cannot be loaded by its code, the
    // reading goes on to the searches below.
    if (!CodigoImportado && p.ControleSerie == "S") {
        if (auto serie = pesquisa.PorSerie(Codigo)) {
            const std::string codProd = Texto(*serie, "CODPROD");
            serie.reset();
            if (auto q = pesquisa.PorCodigo(codProd)) {
                auto produto = MontaProduto(*q);
                auto serial = std::make_unique<TSerial>();
                serial->SetNumero(Codigo);
                // The list is created just when the product has none, so existing entries are
                // kept.
                if (!produto->Seriais) produto->Seriais = std::make_unique<TColSerial>();
                produto->Seriais->adicionar(std::move(serial));
                return produto;
            }
        }
    }

    // OrdemPesquisa gives one letter per step: C for code, R for reference, F for manufacturer's
    // reference. With the order R, C, F, a reading of "123" is tried as a reference, then as code
    // "000123", then as a manufacturer's reference, and the first hit returns.
    for (int passo = 1; passo <= 3; ++passo) {
        const std::string letra = consultas::OrdemPesquisa(p, passo);
        std::unique_ptr<plat::db::Query> q;
        std::string como;
        // For imported or priority codes the code search comes before the step's letter, which
        // serves as the fallback.
        if (PriorizaCodigo || CodigoImportado) {
            q = pesquisa.PorCodigo(Codigo);
            como = "Consultou pelo código: ";
        }
        if (!q) {
            if (letra == "C") {
                q = pesquisa.PorCodigo(Codigo);
                como = "Consultou pelo código: ";
            } else if (letra == "R") {
                q = pesquisa.PorReferencia(Codigo);
                como = "Consultou pela referência: ";
            } else if (letra == "F") {
                q = pesquisa.PorRefFabricante(Codigo);
                como = "Consultou pela referência do fabricante: ";
            }
        }
        // A replaced reference is translated to the current one and searched in the same kind of
        // column as the step's letter. The code step is left out, as codes have no old form here.
        if (!q && letra != "C") {
            const std::string atual = BuscaReferenciaAtual(Codigo.substr(0, kReferencia), letra);
            if (!atual.empty()) {
                q = letra == "R" ? pesquisa.PorReferencia(atual) : pesquisa.PorRefFabricante(atual);
                como = "Consultou pela referência antiga: ";
            }
        }
        // The unit barcode comes last, after all three steps have failed. Both members must be set
        // before confereLinha runs, because MontaProduto uses them to pick the scanned unit
        // instead of the product's usual one.
        if (!q && passo == 3) {
            q = pesquisa.PorCodBarraUnidade(Codigo);
            if (q) {
                CodBarraUnidade = Codigo;
                ConsultouCodBarraUnidade = true;
                como = "Consultou pelo código de barras da unidade: ";
            }
        }
        if (q) {
            f.GravaLog(como + Codigo);
            // The first row found decides: if it is inactive or blocked the lookup ends with that
            // refusal, and later steps are not tried.
            return confereLinha(q.get());
        }
    }
    // The null row produces the not-found message and a null result.
    return confereLinha(nullptr);
}

// Goes to Abre directly, so the reference is searched exactly as given, without the 13-digit
// padding of PorReferencia. It shows no message; an absent or too long reference returns null.
std::unique_ptr<classProduto::TProduto> TDmFireBird::BuscaProdutoAtivoPorReferencia(const std::string& referencia) {
    if (!CabeNaColuna(referencia, kReferencia)) return nullptr;
    auto q = TPesquisa(*this, params_)
                 .Abre(catalogo::SqlProdutoPorReferencia(params_.UtilizaDavJava, params_.PrecoPorFilial, ""),
                       [&](plat::db::Query& qq) { qq.ParamByName("PREFERENCIA").AsString(referencia); });
    if (!q) return nullptr;
    return MontaProduto(*q);
}

// Uses the same search as BuscaProdutoAtivoPorReferencia but reads just the code, sparing the tax
// loading and the errors MontaProduto can raise.
std::string TDmFireBird::BuscaCodigoPorReferencia(const std::string& Referencia) {
    if (!CabeNaColuna(Referencia, kReferencia)) return {};
    auto q = TPesquisa(*this, params_)
                 .Abre(catalogo::SqlProdutoPorReferencia(params_.UtilizaDavJava, params_.PrecoPorFilial, ""),
                       [&](plat::db::Query& qq) { qq.ParamByName("PREFERENCIA").AsString(Referencia); });
    return q ? Texto(*q, "CODPROD") : std::string();
}

// ---- Tax profile -------------------------------------------------------------------------------

bool TDmFireBird::CarregaPerfilImposto(const std::string& CodProd, const std::string& CodEmpresa,
                                       const std::string& CodClasFis, const std::string& CodOper) {
    // The earlier profile is dropped first, so a failed load cannot leave another product's taxes
    // in the member.
    PerfilImposto.reset();
    try {
        // The controller takes the operation before the fiscal classification, the reverse of this
        // method's own parameters; both are text, so swapping them would still compile.
        std::unique_ptr<TPerfilimposto> perfil =
            TPerfilImpostoController::getInstancia().retornaPerfilImposto(CodProd, CodEmpresa, CodOper, CodClasFis, "");
        PerfilImposto = std::shared_ptr<TPerfilimposto>(std::move(perfil));
    } catch (const std::exception& e) {
        throw plat::Exception(std::string(e.what()) + "\nException");
    }
    return PerfilImposto != nullptr;
}

// ---- The sale product of a row -------------------------------------------------------------------

std::unique_ptr<classProduto::TProduto> TDmFireBird::MontaProduto(plat::db::Query& q) {
    // Copies the row, settles the taxes from the profile or, without one, from the row's columns,
    // then derives the till's rate code, validates, and adds kit, unit and wholesale discount. The
    // later parts read fields set by the earlier ones, so their order matters.
    TParamsEcf& p = params_;
    TFuncoesMirvano f;
    // The profile lives only while this product is built.
    struct TLiberaPerfil {
        std::shared_ptr<TPerfilimposto>& perfil;
        // Runs on return and on an exception alike, so no way out of the method leaves the profile
        // behind.
        ~TLiberaPerfil() { perfil.reset(); }
    } liberaPerfil{PerfilImposto};
    try {
        auto prod = std::make_unique<classProduto::TProduto>();
        const std::string codProd = Texto(q, "CODPROD");
        const bool comPerfil = CarregaPerfilImposto(codProd, p.CodEmpresa, Texto(q, "CODCLASFIS"), p.CdOPerEcf);

        prod->CodProd = codProd;
        prod->Referencia = Texto(q, "REFERENCIA");
        prod->RefFabricante = Texto(q, "REFFABRICANTE");
        prod->Descricao = Texto(q, "DESCRICAO");
        prod->Descricao2 = Texto(q, "DESCRICAO2");
        // The price is adjusted once and given to all three fields, so unit, registered and
        // original price start equal.
        const double preco = f.AjustaValorUnitario(Numero(q, "PRECO"));
        prod->SetPrecoUnit(preco);
        prod->PrecoCadastro = preco;
        prod->PrecoOriginal = preco;
        prod->Preco2 = f.AjustaValorUnitario(Numero(q, "PRECO2"));
        prod->Preco3 = f.AjustaValorUnitario(Numero(q, "PRECO3"));
        prod->Preco4 = f.AjustaValorUnitario(Numero(q, "PRECO4"));
        // A blank label falls back to "Descrição"; a filled one is kept with its own spaces.
        auto rotulo = [&](const char* campo) {
            const std::string t = Texto(q, campo);
            return plat::Trim(t).empty() ? std::string("Descrição") : t;
        };
        prod->Rotulo1 = rotulo("DESCRICAOPRECO");
        prod->Rotulo2 = rotulo("DESCRICAOPRECO2");
        prod->Rotulo3 = rotulo("DESCRICAOPRECO3");
        prod->Rotulo4 = rotulo("DESCRICAOPRECO4");
        prod->PrecoPromocao = f.AjustaValorUnitario(Numero(q, "PRECOPROMO"));
        if (!Nulo(q, "DATAINIPROMO")) prod->InicioPromocao = q.FieldByName("DATAINIPROMO").AsDateTime();
        if (!Nulo(q, "DATAFIMPROMO")) prod->FimPromocao = q.FieldByName("DATAFIMPROMO").AsDateTime();
        prod->TipoGrade = Inteiro(q, "GRADE");
        // A product without the flag counts as active, as in every search of the lookup.
        prod->Ativo = Texto(q, "ATIVO") != "N";
        prod->Bloqueado = Texto(q, "PRODBLOQUEADO") == "S";
        // With serial control off in the settings the product is marked "N" whatever its record
        // says.
        prod->ControleSerie = p.ControleSerie == "S" ? Texto(q, "CONTROLESERIE") : std::string("N");
        prod->ControleLote = Texto(q, "CONTROLELOTE");
        prod->UnidadeSaida = Texto(q, "UNIDADESAIDA");
        prod->CodProdBaixa = Texto(q, "CODPRODBAIXA");
        prod->FatorConvBaixa = Numero(q, "FATORCONVBAIXA");
        prod->MultDivBaixa = Texto(q, "MULTDIVBAIXA");
        prod->TipoProd = Texto(q, "TIPOPROD");
        prod->CodGrupo = Texto(q, "CODGRUPO");
        prod->CodProdANP = Texto(q, "CODPRODANP");
        // Needs CodProdANP from the line above.
        prod->AliqAdRem = BuscaAliquotaAdRemIcms(plat::Trim(prod->CodProdANP));

        const bool servico = prod->TipoProd == "S";
        // A company value replaces the product's own whenever it is not null.
        const std::string substTrib = Nulo(q, "SUBSTRIBEMPRESA") ? Texto(q, "SUBSTRIB") : Texto(q, "SUBSTRIBEMPRESA");
        // Tax kind: service, or goods by the PIS/COFINS withholding of the fiscal classification.
        std::string tipoAliquota;
        if (servico) {
            tipoAliquota = "S";
        } else if (!plat::Trim(Texto(q, "CODCLASFISEMPRESA")).empty()) {
            IndicadorPisCofinsRetido(Texto(q, "CODCLASFISEMPRESA"), tipoAliquota);
        } else {
            tipoAliquota = Texto(q, "PISCONFRETIDO") != "0" ? "N" : "R";
        }
        prod->TipoAliquota = tipoAliquota;
        prod->SubsTrib = substTrib;

        std::string estado;
        {
            // The branch's state selects the profile line and the FCP rate below. With no branch
            // row it stays empty.
            std::unique_ptr<plat::db::Query> e;
            CriaQuery(e);
            e->SetSQL(catalogo::SqlEstadoFilial());
            e->ParamByName("PCodEmpresa").AsString(consultas::CodEmpresaPdv(p));
            e->Open();
            if (!e->Eof()) estado = plat::Trim(e->FieldByName("ESTADO").AsString());
        }

        if (comPerfil) {
            const TPerfilimposto& perfil = *PerfilImposto;
            // A profile may come without this part; the PIS and COFINS fields then keep the
            // product's initial values.
            if (perfil.Tributacao) {
                prod->AliqPis = perfil.Tributacao->Aliqpis;
                // A blank or unreadable CST becomes 0 here, unlike CstNumerico on the other path,
                // where blank gives 49.
                prod->PisCst = plat::StrToFloatDef(plat::Trim(perfil.Tributacao->Cstpis), 0);
                prod->AliqCofins = perfil.Tributacao->Aliqcofins;
                prod->CofinsCst = plat::StrToFloatDef(plat::Trim(perfil.Tributacao->Cstcofins), 0);
            }
            for (int i = 0; i < perfil.TributacaoUf.Count(); ++i) {
                const TPerfilimposto_tributacao_uf& linha = *perfil.TributacaoUf.Items(i);
                // Just the line of the branch's state fills the product's ICMS fields; should two
                // lines match, the later one overwrites the earlier.
                if (plat::Trim(linha.Uf) == estado) {
                    std::string cst = linha.CST;
                    // A CST filled in the profile is kept. A blank one becomes "061" when the tax
                    // regime is "1" and ProdutoAnpMonofasico accepts the product's ANP code.
                    if (plat::Trim(cst).empty() && p.RegimeTributario == "1" &&
                        ProdutoAnpMonofasico(plat::Trim(prod->CodProdANP)))
                        cst = "061";
                    prod->CodTribut00 = cst;
                    // The profile's CSOSN is used whenever it is filled, trimmed if the controller
                    // says to consider it and as stored otherwise. When it is blank, the product's
                    // default is tried and then the CODCSOSN of the row.
                    if (TPerfilImpostoController::getInstancia().considerarCSOSNPerfil() &&
                        !plat::Trim(linha.CSOSN).empty())
                        prod->CstCsosn = plat::Trim(linha.CSOSN);
                    else if (!plat::Trim(linha.CSOSN).empty())
                        prod->CstCsosn = linha.CSOSN;
                    else {
                        prod->CstCsosn = BuscaCsosnPadraoProduto(codProd);
                        if (prod->CstCsosn.empty()) prod->CstCsosn = Texto(q, "CODCSOSN");
                    }
                    prod->Cfop = linha.CFOP;
                    prod->Aliquota = linha.Aliqicms;
                    prod->BaseIcms = linha.Baseicms;
                    prod->AliqFcp = linha.Aliqfcp;
                    // When a reason is required, a line holding 7 gives 7 and a line holding 0
                    // gives 9; when none is required the result is 0.
                    prod->MotivoDesoneracao =
                        ExigeMotivo(cst, TipoOperacaoFechamento(), linha.Baseicms, linha.Aliqicms)
                            ? (linha.MotivoDesoneracao > 0 ? linha.MotivoDesoneracao : 9)
                            : 0;
                }
                // Every line decides the kind; the last one stays.
                prod->SituacaoIcms = RetornaClasseIcms(prod.get(), substTrib, BuscaIsentoOutrasCst(linha.CST),
                                                       linha.Baseicms, linha.Aliqicms);
            }
        } else {
            // Without a profile the company's columns win where they are not null, so a company
            // value of 0 is a real value and does not fall back to the general column.
            const double base = Nulo(q, "BASEICMSEMPRESA") ? Numero(q, "BASEICMSREG00") : Numero(q, "BASEICMSEMPRESA");
            const double aliqEcf = Nulo(q, "ALIQICMSECFEMPRESA") ? Numero(q, "ALIQICMSPDV") : Numero(q, "ALIQICMSECFEMPRESA");
            const double aliqIcms = Nulo(q, "ALIQICMSEMPRESA") ? Numero(q, "ALIQICMSREG00") : Numero(q, "ALIQICMSEMPRESA");
            prod->BaseIcms = base;
            // Goods with a zero base but a registered rate are set to situation "1" with no rates.
            // Without this test the rate alone could classify them as "3" further down.
            if (base == 0 && !servico && (Numero(q, "ALIQICMSPDV") > 0 || Numero(q, "ALIQICMSREG00") > 0)) {
                prod->SituacaoIcms = "1";
                prod->Aliquota = 0;
                prod->AliqFcp = 0;
            } else {
                // Tax kind "S" takes the ISS rate. Otherwise a positive ECF rate wins over the
                // ICMS one: 0 and 18 give 18, 12 and 18 give 12.
                const double aliquota = tipoAliquota == "S" ? Numero(q, "ALIQISS") : (aliqEcf > 0 ? aliqEcf : aliqIcms);
                std::string kind;
                if (p.ImportaOSQuelmoSeguro) {
                    // Takes two characters from the second on, leaving out the first: "060" gives
                    // "60" and so kind "2".
                    const std::string cst = plat::Copy(Texto(q, "CODTRIBUT00"), 2, 2);
                    kind = cst == "40" ? "0" : cst == "41" ? "1" : cst == "60" ? "2" : "3";
                } else if (p.UtilizaDavJava) {
                    // The four tests exclude one another, so their order does not matter. A
                    // combination outside them, such as ECF rate 0 with base 50, leaves the kind
                    // empty.
                    if (aliqEcf == 0 && base == 100 && substTrib == "N") kind = "0";
                    if (aliqEcf == 0 && base == 0 && substTrib == "N") kind = "1";
                    if (aliqEcf == 0 && base == 0 && substTrib == "S") kind = "2";
                    if (aliqEcf > 0 && base > 0 && substTrib == "N") kind = "3";
                } else if (substTrib == "S") {
                    // Tax substitution is decided before the rate, so a substituted product is "2"
                    // even if it has one. After that come the rate, the ISENTOOUTRAS text, and
                    // last the base: above zero gives "0", otherwise "1".
                    kind = "2";
                } else if (aliquota > 0 || aliqEcf > 0) {
                    kind = "3";
                } else if (!Texto(q, "ISENTOOUTRAS").empty()) {
                    kind = Texto(q, "ISENTOOUTRAS");
                } else {
                    kind = base > 0 ? "0" : "1";
                }
                prod->SituacaoIcms = kind;
                prod->Aliquota = aliquota;
                prod->AliqFcp = 0;
                // Services get no FCP rate. For goods a missing row leaves the 0 set above, while
                // a failing query stops the whole product.
                if (!servico) {
                    try {
                        std::unique_ptr<plat::db::Query> fcp;
                        CriaQuery(fcp);
                        fcp->SetSQL(catalogo::SqlAliqFcpPorUf());
                        fcp->ParamByName("PCODPROD").AsString(codProd);
                        fcp->ParamByName("PUF").AsString(estado);
                        fcp->Open();
                        if (!fcp->Eof()) prod->AliqFcp = fcp->FieldByName("ALIQUOTA").AsFloat();
                    } catch (const std::exception& e) {
                        throw plat::Exception(std::string("Falha ao carregar as alíquotas: \r") + e.what());
                    }
                }
            }
            prod->CodTribut00 = Texto(q, "CODTRIBUT00");
            // Not every search selects this column, so its presence is checked before reading.
            if (q.FindField("MENSAGEM00")) prod->MensagemTributaria = Texto(q, "MENSAGEM00");
            // The blank test matters: without it an unset fuel group would equal a product's empty
            // group. The CFOP is taken from characters 6 to 9 of the operation's NOP2.
            if (!plat::Trim(p.GrupoCombustivel).empty() && p.GrupoCombustivel == prod->CodGrupo) {
                if (auto operacao = BuscaTipoOperacao(p.CdOPerEcf)) prod->Cfop = plat::Copy(operacao->NOP2, 6, 4);
            }
            // Same fallback as on the profile path: the product's default CSOSN first, the row's
            // own second.
            prod->CstCsosn = BuscaCsosnPadraoProduto(codProd);
            if (prod->CstCsosn.empty()) prod->CstCsosn = Texto(q, "CODCSOSN");
            prod->AliqPis = Numero(q, "ALIQPIS");
            prod->PisCst = CstNumerico(Texto(q, "PISCST"));
            prod->AliqCofins = Numero(q, "ALIQCOFINS");
            prod->CofinsCst = CstNumerico(Texto(q, "COFINSCST"));
            TJixImp* dispositivo = ImpressoraFiscal();
            const int motivo = Inteiro(q, "MOTIVODESONERACAO00");
            // Here a reason needs a device with a closing in progress; without them it is 0. When
            // required, a stored reason above 0 is used and otherwise 9.
            prod->MotivoDesoneracao = dispositivo && dispositivo->Encerramento &&
                                              ExigeMotivo(prod->CodTribut00, TipoOperacaoFechamento(), base,
                                                          prod->Aliquota)
                                          ? (motivo > 0 ? motivo : 9)
                                          : 0;
        }
        // Copied once both paths have settled the situation, so the two fields agree.
        prod->ClasseIsencao = prod->SituacaoIcms;

        const bool documentoEletronico = consultas::UsaDocumentoEletronico();
        // Under regime "2" an electronic document needs the CSOSN, so the lookup stops here
        // instead of letting the item into the sale without it.
        if (documentoEletronico && p.RegimeTributario == "2" && plat::Trim(prod->CstCsosn).empty())
            throw plat::Exception("O produto \"" + prod->CodProd + "-" + prod->Descricao + "\" está sem o CSOSN.");

        // Receives the product itself, so the tax fields must be filled by now. A result of "xx"
        // is judged further down.
        prod->CodAliquota = RetornaAliquotaEcf(prod.get());
        prod->TipoQuant = p.TipoQuant;
        prod->DecimaisValor = p.DecimaisValor;
        prod->TipoDesconto = p.TipoDesc;
        prod->Fracionado = Texto(q, "FRACIONADO") == "S";
        prod->FarmaciaPopular = Texto(q, "FARMACIAPOPULAR") == "S";
        prod->CodigoNcm = Texto(q, "CODIGONCM");
        prod->CodigoNBS = Texto(q, "CODIGONBS");
        prod->PesoUnitario = Numero(q, "PESO");
        prod->IAT = Texto(q, "IAT");
        prod->CodCest = Texto(q, "CODCEST");
        // Services are looked up by NBS and goods by NCM. Going through a number drops leading
        // zeros, so "01012100" is searched as "1012100", and a code that is not numeric is
        // searched as "0".
        const std::string codigoCarga = plat::Trim(servico ? prod->CodigoNBS : prod->CodigoNcm);
        if (!codigoCarga.empty())
            prod->CargaTributaria =
                BuscaRegistroCargaTributaria(prod->TipoProd, plat::IntToStr(plat::StrToIntDef(codigoCarga, 0)));
        if (prod->CodigoContemMarca2()) {
            prod->Operacao = 6;
            prod->CodTVenda = p.TipoVendaServTim;
        }

        // The code "xx" means no till rate was found. It stops the product when the sale has no
        // electronic document; services are let through unless the settings send them to the
        // coupon.
        if ((!servico || p.ImportaServicoParaCupom) && prod->CodAliquota == "xx" && !documentoEletronico)
            throw plat::Exception("O produto " + prod->CodProd + " está com a alíquota inválida\ralíquota " +
                                  plat::FloatToStr(prod->Aliquota) + "-" + prod->TipoAliquota + " não cadastrada!");

        if (VerificaKit(codProd)) prod->Kit = BuscaComponentesKit(codProd);

        TProdunidDao unidades(*CnMirvano);
        // After a unit barcode search the unit is the scanned one, found again by its barcode. In
        // other cases it is the product's output unit, looked up for the till's company.
        std::unique_ptr<TProdunid> unidade =
            ConsultouCodBarraUnidade
                ? unidades.buscarPorCodBarra(CodBarraUnidade, EmpresaAtual)
                : unidades.buscar(codProd, prod->GetUnidadeSaida(), consultas::CodEmpresaPdv(p), p.DescontoAtacado == 2);
        prod->Produnid = std::shared_ptr<TProdunid>(std::move(unidade));

        prod->DescontoAtacado = BuscaProdutoDescontoAtacado(codProd, prod->GetCodGrade(), consultas::CodEmpresaPdv(p));
        // An empty or unreadable web identifier becomes 0.
        if (p.UtilizaDavJava) prod->IdProdutoJava = plat::StrToInt64Def(Texto(q, "IDPRODUTOJAVA"), 0);
        prod->AliqIcmsPdv = Numero(q, "ALIQICMSPDV");
        return prod;
    } catch (const std::exception& e) {
        // The checks above raise inside this block too, so their messages, such as the missing
        // CSOSN, reach the user after this sentence.
        throw plat::Exception(std::string("Não foi possível carregar os dados tributários do produto.\r") + e.what() +
                              "\r");
    }
}
