// Sintegra register 60 as the fiscal printer wrote it to "SINTEGRA.TXT", stored in the till's
// base so the back office can build the state's file, and the product list of the statutory
// files with each product's tax situation code.
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/db.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-model/produto.h"
#include "statutory/sintegra.h"
#include "posdata/firebird/catalogo_fiscal_day.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "posdata/firebird/paf_comum.h"
#include "posdata/firebird/vendas_comum.h"

namespace {

// A savepoint inside the caller's transaction: one run of the file goes back whole.
class TPontoSintegra {
public:
    TPontoSintegra(TDmFireBird& dm, bool ativo) : dm_(dm), ativo_(ativo) {
        if (ativo_) Executa("SAVEPOINT SINTEGRA60");
    }
    ~TPontoSintegra() {
        if (!ativo_) return;
        try {
            Executa("ROLLBACK TO SAVEPOINT SINTEGRA60");
        } catch (...) {
        }
    }
    void Libera() {
        if (ativo_) Executa("RELEASE SAVEPOINT SINTEGRA60");
        ativo_ = false;
    }

private:
    void Executa(const std::string& sql) {
        std::unique_ptr<plat::db::Query> q;
        dm_.CriaQuery(q);
        q->SetSQL(sql);
        q->ExecSQL();
    }
    TDmFireBird& dm_;
    bool ativo_;
};

// One record: the key's count, then the update when it exists, else the insert; the values are
// bound by the column names.
void GravaRegistro(TDmFireBird& dm, const std::string& registro,
                   const std::function<void(plat::db::Query&)>& valores) {
    bool existe = false;
    {
        std::unique_ptr<plat::db::Query> q;
        dm.CriaQuery(q);
        q->SetSQL(catalogo::SqlExisteSintegra60(registro));
        valores(*q);
        q->Open();
        existe = !q->Eof() && consultas::Inteiro(*q, "TOTAL") > 0;
    }
    std::unique_ptr<plat::db::Query> q;
    dm.CriaQuery(q);
    q->SetSQL(existe ? catalogo::SqlAtualizaSintegra60(registro) : catalogo::SqlInsereSintegra60(registro));
    valores(*q);
    q->ExecSQL();
}

// Binds a parameter only when the statement has it (the count has the key columns only).
plat::db::Param* Parametro(plat::db::Query& q, const char* nome) { return q.FindParam(nome); }
void DefineTexto(plat::db::Query& q, const char* nome, const std::string& v) {
    if (plat::db::Param* p = Parametro(q, nome)) p->AsString(v);
}
void DefineNumero(plat::db::Query& q, const char* nome, double v) {
    if (plat::db::Param* p = Parametro(q, nome)) p->AsFloat(v);
}
void DefineData(plat::db::Query& q, const char* nome, plat::TDateTime v) {
    if (plat::db::Param* p = Parametro(q, nome)) p->AsDate(v);
}

} // namespace

namespace {

// The product a printed code (code, bar code or reference, in the till's search order) stands
// for, so that the month's rows name the products of the product list. A code the base does not
// know (a product since removed) keeps the printed code: one product must not cost the month's
// register. A failure of the base itself still undoes the run.
std::string ProdutoSintegra(TDmFireBird& dm, const std::string& impresso) {
    try {
        return dm.VerificaProduto(impresso);
    } catch (const plat::db::EDatabaseError&) {
        throw;
    } catch (const std::exception&) {
        return impresso;
    }
}

// The rows of one register in one reading, in the order their key first appears; a line whose key
// is already there is added to that row.
template <class R>
class TPorChave {
public:
    template <class FSoma>
    void Junta(const std::string& chave, const R& linha, FSoma soma) {
        const auto [onde, nova] = indice_.emplace(chave, linhas_.size());
        if (nova)
            linhas_.push_back(linha);
        else
            soma(linhas_[onde->second], linha);
    }
    const std::vector<R>& Linhas() const { return linhas_; }

private:
    std::map<std::string, std::size_t> indice_;
    std::vector<R> linhas_;
};

// A key as the base compares it: texts without their trailing blanks, dates by the day.
std::string Chave(std::initializer_list<std::string> partes) {
    std::string chave;
    for (const std::string& p : partes) chave += plat::TrimRight(p) + '\x1f';
    return chave;
}
std::string Dia(plat::TDateTime d) { return plat::FormatDateTime("yyyymmdd", d); }

} // namespace

bool TDmFireBird::GravaSintegra60() {
    Sintegra = std::make_shared<TSintegra>();
    struct TLiberaSintegra {
        std::shared_ptr<TSintegra>& s;
        ~TLiberaSintegra() { s.reset(); }
    } libera{Sintegra};
    try {
        if (!Sintegra->carregar()) return false;
        const std::string empresa = vendas::Empresa(params_);
        const bool doChamador = CnMirvano->InTransaction();
        TTransacaoPropria transacao(*this);
        TPontoSintegra ponto(*this, doChamador);
        TSintegra& s = *Sintegra;
        // The printer files a product's day and month once per printed code; the look-up can bring
        // two codes of one product to one key, so the lines of a key are added before the key's
        // row is written. The other registers' keys are the printer's own (a rate of a day, an item
        // of a coupon, a reduction): two lines on one key are one line repeated, stored once.
        TPorChave<TRegistro60D> l60D;
        for (int i = 0; i < s.Lista60D.Count(); ++i) {
            TRegistro60D r = *s.Lista60D.GetItem(i);
            r.CodProd = ProdutoSintegra(*this, r.CodProd);
            l60D.Junta(Chave({Dia(r.DataEmissao), r.NumSerie, r.CodProd, r.AliqIcm}), r,
                       [](TRegistro60D& a, const TRegistro60D& b) {
                           a.Quantidade += b.Quantidade;
                           a.ValorTotal += b.ValorTotal;
                           a.BaseCalc += b.BaseCalc;
                           a.ValorIcm += b.ValorIcm;
                       });
        }
        TPorChave<TRegistro60R> l60R;
        for (int i = 0; i < s.Lista60R.Count(); ++i) {
            TRegistro60R r = *s.Lista60R.GetItem(i);
            r.CodProd = ProdutoSintegra(*this, r.CodProd);
            l60R.Junta(Chave({r.Mes_Ano, r.NumSerie, r.CodProd, r.AliqIcm}), r,
                       [](TRegistro60R& a, const TRegistro60R& b) {
                           a.Quantidade += b.Quantidade;
                           a.ValorProd += b.ValorProd;
                           a.BaseCalc += b.BaseCalc;
                       });
        }
        for (int i = 0; i < s.Lista60A.Count(); ++i) {
            const TRegistro60A& r = *s.Lista60A.GetItem(i);
            GravaRegistro(*this, "60A", [&](plat::db::Query& q) {
                DefineTexto(q, "PCODEMPRESA", empresa);
                DefineData(q, "PDATAEMISSAO", r.DataEmissao);
                DefineTexto(q, "PNUMSERIE", r.NumSerie);
                DefineTexto(q, "PALIQICM", r.AliqIcm);
                DefineNumero(q, "PVALORTOTAL", r.ValorTotal);
            });
        }
        for (const TRegistro60D& r : l60D.Linhas()) {
            GravaRegistro(*this, "60D", [&](plat::db::Query& q) {
                DefineTexto(q, "PCODEMPRESA", empresa);
                DefineData(q, "PDATAEMISSAO", r.DataEmissao);
                DefineTexto(q, "PNUMSERIE", r.NumSerie);
                DefineTexto(q, "PCODPROD", r.CodProd);
                DefineNumero(q, "PQUANTIDADE", r.Quantidade);
                DefineNumero(q, "PVALORTOTAL", r.ValorTotal);
                DefineNumero(q, "PBASECALC", r.BaseCalc);
                DefineTexto(q, "PALIQICM", r.AliqIcm);
                DefineNumero(q, "PVALORICM", r.ValorIcm);
            });
        }
        for (int i = 0; i < s.Lista60I.Count(); ++i) {
            const TRegistro60I& r = *s.Lista60I.GetItem(i);
            const std::string produto = ProdutoSintegra(*this, r.CodProd);
            GravaRegistro(*this, "60I", [&](plat::db::Query& q) {
                DefineTexto(q, "PCODEMPRESA", empresa);
                DefineData(q, "PDATAEMISSAO", r.DataEmissao);
                DefineTexto(q, "PNUMSERIE", r.NumSerie);
                DefineTexto(q, "PCODPROD", produto);
                DefineTexto(q, "PMODELO", r.Modelo);
                DefineNumero(q, "PQUANTIDADE", r.Quantidade);
                DefineNumero(q, "PVALORTOTAL", r.ValorTotal);
                DefineNumero(q, "PBASECALC", r.BaseCalc);
                DefineTexto(q, "PALIQICM", r.AliqIcm);
                DefineNumero(q, "PVALORICM", r.ValorIcm);
                DefineTexto(q, "PCUPOM", r.Cupom);
                DefineTexto(q, "PITEM", r.Item);
            });
        }
        for (int i = 0; i < s.Lista60M.Count(); ++i) {
            const TRegistro60M& r = *s.Lista60M.GetItem(i);
            GravaRegistro(*this, "60M", [&](plat::db::Query& q) {
                DefineTexto(q, "PCODEMPRESA", empresa);
                DefineData(q, "PDATAEMISSAO", r.DataEmissao);
                DefineTexto(q, "PNUMSERIE", r.NumSerie);
                DefineTexto(q, "PCUPOMINICIAL", r.CupomInicial);
                DefineTexto(q, "PCUPOMFINAL", r.CupomFinal);
                DefineTexto(q, "PREDUCAOZ", r.Reducaoz);
                DefineTexto(q, "PREINICIOOPERACAO", r.ReinicioOperacao);
                DefineNumero(q, "PVENDABRUTA", r.VendaBruta);
                DefineNumero(q, "PTOTALIZADORGERAL", r.TotalizadorGeral);
            });
        }
        for (const TRegistro60R& r : l60R.Linhas()) {
            GravaRegistro(*this, "60R", [&](plat::db::Query& q) {
                DefineTexto(q, "PCODEMPRESA", empresa);
                DefineTexto(q, "PMES_ANO", r.Mes_Ano);
                DefineTexto(q, "PNUMSERIE", r.NumSerie);
                DefineTexto(q, "PCODPROD", r.CodProd);
                DefineNumero(q, "PQUANTIDADE", r.Quantidade);
                DefineNumero(q, "PVALORPROD", r.ValorProd);
                DefineNumero(q, "PBASECALC", r.BaseCalc);
                DefineTexto(q, "PALIQICM", r.AliqIcm);
            });
        }
        ponto.Libera();
        transacao.Confirma();
        return true;
    } catch (const std::exception& e) {
        consultas::Informacao(std::string("Erro na gravação do banco de dados\rMotivo: ") + e.what());
        return false;
    }
}

std::unique_ptr<TColProdutos> TDmFireBird::ListaProdutosTributacao(int, bool Completa) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL(catalogo::SqlProdutosTributacao(Completa));
    q->ParamByName("PCODEMPRESA").AsString(paf::EmpresaRegistro(params_));
    if (!Completa)
        q->ParamByName("PDataMovimento")
            .AsString(plat::FormatDateTime("dd.mm.yyyy", plat::StrToDate(paf::Dispositivo().getDataUltimaReducao())));
    q->Open();
    if (q->Eof()) return nullptr;
    auto lista = std::make_unique<TColProdutos>();
    for (; !q->Eof(); q->Next()) {
        auto p = std::make_unique<classProduto::TProduto>();
        const std::string tipo = consultas::Texto(*q, "TIPOPROD");
        const std::string substrib = consultas::Texto(*q, "SUBSTRIB");
        p->CodProd = consultas::Texto(*q, "CODPROD");
        p->Descricao = consultas::Texto(*q, "DESCRICAO");
        p->UnidadeSaida = consultas::Texto(*q, "UNIDADESAIDA");
        p->PrecoUnit = consultas::Numero(*q, "PRECO");
        p->Preco2 = consultas::Numero(*q, "PRECO2");
        p->Preco3 = consultas::Numero(*q, "PRECO3");
        p->Referencia = consultas::Texto(*q, "REFERENCIA");
        p->CodGrade = consultas::Texto(*q, "CODGRADE");
        p->TipoProd = tipo == "V" ? "P" : tipo == "R" ? "T" : tipo;
        p->SubsTrib = substrib;
        p->IAT = consultas::Texto(*q, "IAT");
        p->CodCest = consultas::Texto(*q, "CODCEST");
        p->CodigoNcm = consultas::Texto(*q, "CODIGONCM");
        double aliquota = 0;
        if (tipo == "S")
            aliquota = consultas::Numero(*q, "ALIQISS");
        else if (substrib == "S")
            aliquota = 0;
        else if (consultas::Numero(*q, "ALIQICMSPDV") > 0)
            aliquota = consultas::Numero(*q, "ALIQICMSPDV");
        else
            aliquota = consultas::Numero(*q, "ALIQICMSREG00");
        const std::string texto = paf::Funcoes().FormataNumeroZeros(4, 0, aliquota * 100);
        p->CodAliquota = texto;
        p->Aliquota = plat::StrToFloatDef(texto, 0);
        const std::string isentoOutras = plat::Trim(consultas::Texto(*q, "ISENTOOUTRAS"));
        if (substrib == "9")
            p->TipoAliquota = "9";
        else if (tipo == "S")
            p->TipoAliquota = "S";
        else if (substrib == "S")
            p->TipoAliquota = "F";
        else if (texto != "0000")
            p->TipoAliquota = "T";
        else if (!isentoOutras.empty())
            p->TipoAliquota = isentoOutras == "0" ? "I" : "N";
        else
            p->TipoAliquota = consultas::Numero(*q, "BASEICMSREG00") > 0 ? "I" : "N";
        lista->Add(std::move(p));
    }
    return lista;
}
