// The receivable a return line means, the settlement of a paid title with its movements, and the
// cost-centre apportionment check that may hold a settlement back.
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/utilretorno.h"
#include "core/funcoes.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "core/rotinasreceber.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "backoffice/receivables/liquidacoescontroller.h"
#include "backoffice/customers/rotinascadastro.h"

namespace {

using retornoutil::Txt;
double Num(plat::db::Query& q, const char* campo) {
    plat::db::Field* f = q.FindField(campo);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}
using retornoutil::R2;
long long Centavos(double v) { return std::llround(v * 100); }


// The text with "-" before its last character.
std::string ComTraco(const std::string& s) { return s.empty() ? s : s.substr(0, s.size() - 1) + "-" + s.back(); }

using retornoutil::DataOuTrabalho;

} // namespace

TTitulo LeTituloDocurec(plat::db::Query& q) {
    TTitulo t;
    t.CodEmpresa = Txt(q, "CODEMPRESA");
    t.CodCliente = Txt(q, "CODCLIENTE");
    t.TipoDocto = Txt(q, "TIPODOCTO");
    t.CodDocto = Txt(q, "CODDOCTO");
    t.NossoNumero = Txt(q, "NOSSONUMERO");
    t.Situacao = Txt(q, "SITUACAO");
    t.CodCart = Txt(q, "CODCART");
    t.ContaCxa = Txt(q, "CONTACXA");
    t.CodBanco = Txt(q, "CODBANCO");
    plat::db::Field* v = q.FindField("DT_VENCIMENTO");
    if (v && !v->IsNull()) t.Dt_Vencimento = plat::FormatDateTime("dd/mm/yyyy", v->AsDateTime());
    t.ValorDocto = Num(q, "VALORDOCTO");
    t.ValorDesc = Num(q, "VALORDESC");
    t.ValorPago = Num(q, "VALORPAGO");
    t.ValorDevol = Num(q, "VALORDEVOL");
    t.StatusBoleto = static_cast<int>(Num(q, "STATUS_BOLETO"));
    return t;
}

// ---- The run's statements ---------------------------------------------------------------------------

TComandoRetorno::TComandoRetorno(plat::db::Query& q, bool* emUso) : q_(&q), emUso_(emUso) {}

TComandoRetorno::TComandoRetorno(std::unique_ptr<plat::db::Query> proprio)
    : proprio_(std::move(proprio)), q_(proprio_.get()) {}

TComandoRetorno::~TComandoRetorno() {
    if (proprio_) return;
    try {
        q_->Close();
    } catch (...) {
    }
    *emUso_ = false;
}

TComandoRetorno TProcessaRetorno::Comando(const std::string& sql) {
    auto it = comandos_.find(sql);
    if (it == comandos_.end()) {
        auto c = std::make_unique<TComandoPreparado>();
        c->q = std::make_unique<plat::db::Query>(con_);
        c->q->SetSQL(sql);
        c->q->Prepare();
        it = comandos_.emplace(sql, std::move(c)).first;
    } else if (it->second->emUso) {
        // Asked again while its rows are still read: a statement of its own this time.
        auto q = std::make_unique<plat::db::Query>(con_);
        q->SetSQL(sql);
        return TComandoRetorno(std::move(q));
    }
    TComandoPreparado& c = *it->second;
    // The previous line's values never reach this one: a parameter left unset is null, as in a new query.
    for (int i = 0; i < c.q->ParamCount(); ++i) c.q->Params(i).Clear();
    c.emUso = true;
    return TComandoRetorno(*c.q, &c.emUso);
}

void TProcessaRetorno::LiberaComandos() { comandos_.clear(); }

// ---- Location -------------------------------------------------------------------------------------

void TProcessaRetorno::PDefineTitulo(const std::string& codDocto, const std::string& tipoDocto,
                                     const std::string& codCliente) {
    Registro.CodDocto = codDocto;
    Registro.TipoDocto = tipoDocto;
    Registro.CodCliente = codCliente;
}

std::string NossoNumeroNormalizado(const std::string& lido) {
    const std::string t = plat::Trim(lido);
    const size_t i = t.find_first_not_of('0');
    return i == std::string::npos ? std::string() : t.substr(i);
}

bool TProcessaRetorno::TituloDeOutroBanco(const TTitulo& t) const {
    const std::string deles = plat::Trim(t.CodBanco);
    return !deles.empty() && StrZero(deles, 4) != StrZero(plat::Trim(CodBanco), 4);
}

bool TProcessaRetorno::PassaOutroBanco(TTitulo& t) {
    if (!TituloDeOutroBanco(t)) return false;
    if (!TituloOutroBanco) TituloOutroBanco = std::move(t);
    return true;
}

bool TProcessaRetorno::TituloConcorre(const TTitulo& t) const {
    static const std::string fechados = "2456";
    const bool fechado = t.Situacao.size() == 1 && fechados.find(t.Situacao) != std::string::npos;
    return !fechado && !TituloDeOutroBanco(t);
}

bool TProcessaRetorno::PListaOutroBanco() {
    if (!TituloOutroBanco) return false;
    const std::string daLinha = NossoNumeroNormalizado(Registro.NossoNumero);
    const std::string doTitulo = NossoNumeroNormalizado(TituloOutroBanco->NossoNumero);
    if (!daLinha.empty() || !doTitulo.empty()) {
        // The attention list names every title holding the number, the other bank's among them.
        Tabelas.AddNossoNumDupl(!daLinha.empty() ? daLinha : doTitulo);
        return true;
    }
    TLinhaValores l;
    l.CodEmpresa = TituloOutroBanco->CodEmpresa;
    l.Documento = TituloOutroBanco->CodDocto;
    l.Nome = "TÍTULO DE OUTRO BANCO (" + TituloOutroBanco->CodBanco + ")";
    l.Dt_Vencimento = TituloOutroBanco->Dt_Vencimento;
    ValoresDaLinha(l, Registro.DataOcorrencia);
    Tabelas.AddNaoProcessado(std::move(l));
    return true;
}

bool TProcessaRetorno::PGravaConfirmacao(const TTitulo& t, const std::string& nossoNumero, const std::string& carteira) {
    const std::optional<std::string> gravar = NossoNumeroParaGravar(t, nossoNumero);
    const std::string numero = NossoNumeroNormalizado(nossoNumero);
    const bool jaTem = !numero.empty() && NossoNumeroNormalizado(t.NossoNumero) == numero;
    if (!gravar && !jaTem) {
        TLinhaValores l;
        l.CodEmpresa = "  ";
        l.Documento = Registro.SeuNumero.empty() ? t.CodDocto : Registro.SeuNumero;
        l.NossoNumero = nossoNumero;
        l.Nome = "NOSSO NÚMERO NÃO FOI GRAVADO NO TÍTULO";
        l.Dt_Vencimento = Registro.DataVencimento.empty() ? t.Dt_Vencimento : Registro.DataVencimento;
        ValoresDaLinha(l, Registro.DataOcorrencia);
        Tabelas.AddNaoProcessado(std::move(l));
        return false;
    }
    if (gravar || !carteira.empty()) {
        plat::db::Query q(con_);
        q.SetSQL(std::string("UPDATE DOCUREC SET NOSSONUMERO = :PNosso") + (carteira.empty() ? "" : ", CODCART = :PCart") +
                 " WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
        q.ParamByName("PNosso").AsString(gravar.value_or(t.NossoNumero));
        if (!carteira.empty()) q.ParamByName("PCart").AsString(carteira);
        q.ParamByName("E").AsString(t.CodEmpresa);
        q.ParamByName("C").AsString(t.CodCliente);
        q.ParamByName("T").AsString(t.TipoDocto);
        q.ParamByName("D").AsString(t.CodDocto);
        // The count is of titles holding their number: a title gone meanwhile is none.
        if (q.ExecSQL() == 0) return false;
    }
    if (Tabelas.AddConfirmado()) ++QtdeEntradas;
    return true;
}

void TProcessaRetorno::AbreLinhaRelatorio() { Tabelas.AbreLinha(); }

std::string TProcessaRetorno::OcorrenciaNaoTratada() const {
    // The reason fits the name's column: a bank's long state is cut.
    const std::string codigo = plat::Trim(Registro.CodOcorrencia);
    return "OCORRÊNCIA " + (codigo.empty() ? std::string("EM BRANCO") : Corta(codigo, 24)) + " NÃO TRATADA";
}

void TProcessaRetorno::FechaLinhaRelatorio(bool tratada) {
    if (Tabelas.FechaLinha()) return;
    const TRegistroRetorno& r = Registro;
    TLinhaValores l;
    l.CodEmpresa = "  ";
    l.Documento = r.SeuNumero.empty() ? r.CodDocto : r.SeuNumero;
    l.NossoNumero = r.NossoNumero;
    l.Nome = tratada ? FNomeSacado() : OcorrenciaNaoTratada();
    l.Dt_Vencimento = r.DataVencimento;
    ValoresDaLinha(l, ParaRec.USARDTCREDLIQ == 1 && !r.DataCredito.empty() ? r.DataCredito : r.DataOcorrencia);
    Tabelas.AddNaoProcessado(std::move(l));
}

bool TProcessaRetorno::FLocalizaTitulo() {
    QDocurecAberto = false;
    TituloOutroBanco.reset();
    TRegistroRetorno& r = Registro;
    const std::string banco = plat::Trim(CodBanco);
    const bool todasEmpresas = r.EmpresaConta == "ZZ";
    // A condition: its text, its value; `formas`: the value is an our-number, compared in every
    // form a title may hold it (FormasNossoNumero).
    struct TCondicao { std::string sql, valor; bool formas = false; };
    // One search: the open titles under the conditions; `exato` asks for exactly one row. A title of
    // another bank never answers: it is noted, and the search goes on as if it were not there.
    auto busca = [&](const std::vector<TCondicao>& conds, bool exato) {
        std::string sql = "SELECT * FROM DOCUREC WHERE SITUACAO = '1'";
        for (size_t i = 0; i < conds.size(); ++i) sql += " AND " + conds[i].sql;
        TComandoRetorno q = Comando(sql);
        for (size_t i = 0; i < conds.size(); ++i) {
            const std::string nome = "P" + std::to_string(i);
            if (conds[i].formas) retornoutil::LigaFormas(*q, nome + "F", conds[i].valor);
            else if (conds[i].sql.find(":" + nome) != std::string::npos) q->ParamByName(nome).AsString(conds[i].valor);
        }
        q->Open();
        std::optional<TTitulo> achado;
        for (; !q->Eof(); q->Next()) {
            TTitulo t = LeTituloDocurec(*q);
            if (PassaOutroBanco(t)) continue;
            if (achado) {
                if (exato) return false;
                continue;
            }
            achado = std::move(t);
        }
        if (!achado) return false;
        QDocurec = std::move(*achado);
        QDocurecAberto = true;
        return true;
    };
    auto cond = [](size_t i, const std::string& coluna, const std::string& valor) {
        return TCondicao{coluna + " = :P" + std::to_string(i), valor};
    };
    auto formas = [](size_t i, const std::string& numero) {
        return TCondicao{retornoutil::EmFormas("NOSSONUMERO", "P" + std::to_string(i) + "F", numero), numero, true};
    };
    // A column that holds one value for many titles (the company, the bank, the customer) is
    // compared as an expression, so that no index of it takes part: the search goes by the
    // selective column (document, our-number) whatever statistics the indexes hold. An index of
    // the company alone matches every title of the shop.
    auto largo = [](size_t i, const std::string& coluna, const std::string& valor) {
        return TCondicao{coluna + " || '' = :P" + std::to_string(i), valor};
    };
    auto empresa = [&](std::vector<TCondicao>& c) {
        if (!todasEmpresas) c.push_back(largo(c.size(), "CODEMPRESA", CodEmpresaLogada));
    };
    auto casou = [&](bool vencimentoDoTitulo) {
        // What another bank's title was met on the way is no matter: the line's bank has its own.
        TituloOutroBanco.reset();
        r.CodEmpresaTitulo = QDocurec.CodEmpresa;
        r.CodCliente = QDocurec.CodCliente;
        r.CodDocto = QDocurec.CodDocto;
        r.TipoDocto = QDocurec.TipoDocto;
        if (vencimentoDoTitulo) r.DataVencimento = QDocurec.Dt_Vencimento;
        return true;
    };

    // A. The key the reader gave; a field read blank is no key. Every search takes a title only when
    // it is the one its values name: two rows (the same key in two branches of a shared account)
    // name neither.
    const bool chaveDada = !plat::Trim(r.CodDocto).empty();
    if (chaveDada && !plat::Trim(r.TipoDocto).empty() && !plat::Trim(r.CodCliente).empty()) {
        std::vector<TCondicao> c{cond(0, "CODDOCTO", plat::Trim(r.CodDocto)), largo(1, "TIPODOCTO", plat::Trim(r.TipoDocto)),
                                 largo(2, "CODCLIENTE", plat::Trim(r.CodCliente))};
        empresa(c);
        if (busca(c, true)) return casou(true);
    }
    // The our-number, read once for every search below: blanks and leading zeros dropped.
    const std::string lido = plat::Trim(r.NossoNumero);
    const std::string nosso = NossoNumeroNormalizado(r.NossoNumero);
    // B. The company-use field.
    const std::string uso = plat::Trim(r.UsoEmpresa);
    if (!uso.empty()) {
        std::vector<TCondicao> c;
        if (banco == "0237" && uso.size() <= 10) c.push_back(cond(0, "NUMDOCBCO", uso));
        if (banco == "0070") c.push_back(cond(0, "CODDOCTO", uso));
        if (!c.empty()) {
            empresa(c);
            if (busca(c, true)) return casou(true);
        }
    }
    // C. The our-number: the title that holds it as the bank writes it; only when none does, the one
    // title whose stored number begins as the bank's own rule says (Bradesco's first 11 characters,
    // Itaú's first 8, Caixa's model 11 first 17, counted on the field as the bank fills it). A number
    // that two titles hold, or a beginning two titles share, names neither: another customer's title
    // is never settled in its place.
    if (!nosso.empty()) {
        // STARTING WITH says the prefix so that the index answers; an our-number shorter than the
        // prefix is the equality already.
        const size_t prefixo = banco == "0237" && lido.size() >= 11   ? 11
                               : banco == "0341" && lido.size() >= 8  ? 8
                               : banco == "0104" && ParamRem.Modelo == 11 && lido.size() >= 17 ? 17
                                                                                                : 0;
        const std::string filtro = todasEmpresas ? "" : " AND CODEMPRESA || '' = :PEmpresa";
        // 0: no title, 1: one (then the found title), 2: more than one.
        auto quantos = [&](const std::string& condicao, const std::function<void(plat::db::Query&)>& liga) {
            TComandoRetorno q = Comando("SELECT * FROM DOCUREC WHERE SITUACAO = '1' AND CODBANCO || '' = :P0 AND " +
                                        condicao + filtro);
            q->ParamByName("P0").AsString(banco);
            liga(*q);
            if (!todasEmpresas) q->ParamByName("PEmpresa").AsString(CodEmpresaLogada);
            q->Open();
            if (q->Eof()) return 0;
            TTitulo t = LeTituloDocurec(*q);
            q->Next();
            if (!q->Eof()) return 2;
            QDocurec = std::move(t);
            QDocurecAberto = true;
            return 1;
        };
        const int exatos = quantos(retornoutil::EmFormas("NOSSONUMERO", "PF", nosso),
                                   [&](plat::db::Query& q) { retornoutil::LigaFormas(q, "PF", nosso); });
        if (exatos == 1) return casou(true);
        if (exatos == 0 && prefixo != 0 &&
            quantos("NOSSONUMERO STARTING WITH :P1", [&](plat::db::Query& q) {
                q.ParamByName("P1").AsString(lido.substr(0, prefixo));
            }) == 1)
            return casou(true);
    }
    // D. Combinations of company, document and our-number; exactly one row decides. A choice
    // whose value is blank is left out: it would match titles that carry no value at all.
    const std::string doc = plat::Trim(r.SeuNumero);
    static const int combinacoes[][3] = {{0, 0, 1}, {0, 0, 2}, {1, 0, 1}, {1, 0, 2}, {1, 1, 0},
                                         {1, 1, 1}, {1, 1, 2}, {1, 2, 0}, {1, 2, 1}, {1, 2, 2}};
    // A combination that asks what an earlier one asked (with one company the company is in every
    // search) has its answer already: it is not run again.
    std::set<std::string> feitas;
    for (const auto& k : combinacoes) {
        std::vector<TCondicao> c;
        if (k[0] == 1 || !todasEmpresas) c.push_back(largo(c.size(), "CODEMPRESA", CodEmpresaLogada));
        if (k[1] != 0 && doc.empty()) continue;
        if (k[1] == 1) c.push_back(cond(c.size(), "CODDOCTO", doc));
        if (k[1] == 2 && doc.size() < 14) c.push_back(cond(c.size(), "CODDOCTO", "5" + ComTraco(doc)));
        if (k[2] != 0 && nosso.empty()) continue;
        if (k[2] == 1) c.push_back(formas(c.size(), nosso));
        if (k[2] == 2) c.push_back(formas(c.size(), r.NossoNumero.size() < 20 ? ComTraco(nosso) : nosso));
        std::string pergunta;
        for (const TCondicao& x : c) pergunta += x.sql + '\x1f' + x.valor + '\x1e';
        if (!feitas.insert(pergunta).second) continue;
        if (busca(c, true)) return casou(true);
    }
    // E. A key given by the reader that search A did not find.
    if (chaveDada) return false;
    // F. Document, due date and amount, in every company.
    if (doc.empty() || (doc.back() >= 'A' && doc.back() <= 'Z')) return false;
    const TDateTime venc = DataRetorno(r.DataVencimento);
    if (venc.value == 0) return false;
    TComandoRetorno q = Comando("SELECT * FROM DOCUREC WHERE SITUACAO = '1' AND CODDOCTO LIKE :PDoc AND"
                                " DT_VENCIMENTO = :PVenc AND VALORDOCTO = :PValor");
    q->ParamByName("PDoc").AsString("%" + doc + "%");
    q->ParamByName("PVenc").AsDate(venc);
    q->ParamByName("PValor").AsFloat(R2(r.ValorTitulo));
    q->Open();
    std::optional<TTitulo> achado;
    for (; !q->Eof(); q->Next()) {
        TTitulo t = LeTituloDocurec(*q);
        if (PassaOutroBanco(t)) continue;
        if (achado) return false;
        achado = std::move(t);
    }
    if (!achado) return false;
    QDocurec = std::move(*achado);
    QDocurecAberto = true;
    return casou(false);
}

bool TProcessaRetorno::FNossoNumeroDuplicado(const std::string& nossoNumero) {
    const std::string nn = NossoNumeroNormalizado(nossoNumero);
    if (nn.empty()) return false;
    const std::string lido = plat::Trim(nossoNumero);
    const bool bradesco = plat::Trim(CodBanco) == "0237" && lido.size() >= 11;
    const bool todas = Registro.EmpresaConta == "ZZ";
    // The open titles holding the number, of any bank: a number on two of them is listed for
    // attention and settles neither.
    TComandoRetorno q = Comando("SELECT COUNT(*) FROM DOCUREC WHERE " + retornoutil::EmFormas("NOSSONUMERO", "PF", nn) +
                                " AND SITUACAO = '1'" + (todas ? "" : " AND CODEMPRESA || '' = :PEmpresa"));
    retornoutil::LigaFormas(*q, "PF", nn);
    if (!todas) q->ParamByName("PEmpresa").AsString(CodEmpresaLogada);
    q->Open();
    const int exatos = q->Fields(0).AsInteger();
    // The title that holds the number as the bank writes it wins over those that only begin with
    // Bradesco's first 11 characters: those count only when no title holds it whole.
    if (exatos != 0 || !bradesco) return exatos > 1;
    TComandoRetorno p = Comando(std::string("SELECT COUNT(*) FROM DOCUREC WHERE NOSSONUMERO STARTING WITH :PNosso") +
                                " AND SITUACAO = '1'" + (todas ? "" : " AND CODEMPRESA || '' = :PEmpresa"));
    p->ParamByName("PNosso").AsString(lido.substr(0, 11));
    if (!todas) p->ParamByName("PEmpresa").AsString(CodEmpresaLogada);
    p->Open();
    return p->Fields(0).AsInteger() > 1;
}

std::optional<std::string> TProcessaRetorno::NossoNumeroParaGravar(const TTitulo& titulo, const std::string& nossoNumero) {
    const std::string nn = plat::Trim(nossoNumero);
    const std::string numero = NossoNumeroNormalizado(nossoNumero);
    if (numero.empty() || numero == NossoNumeroNormalizado(titulo.NossoNumero)) return std::nullopt;
    // One number, one title of the bank: only a title that competes for it (open, of this bank or
    // of none) keeps it from being written; a settled title or another bank's does not.
    TComandoRetorno q = Comando("SELECT * FROM DOCUREC WHERE " + retornoutil::EmFormas("NOSSONUMERO", "PF", numero) +
                                " AND NOT (CODEMPRESA = :E AND CODDOCTO = :D)");
    retornoutil::LigaFormas(*q, "PF", numero);
    q->ParamByName("E").AsString(titulo.CodEmpresa);
    q->ParamByName("D").AsString(titulo.CodDocto);
    q->Open();
    for (; !q->Eof(); q->Next())
        if (TituloConcorre(LeTituloDocurec(*q))) return std::nullopt;
    return nn;
}

bool TProcessaRetorno::FExisteTitulo(const std::string& codEmpresa, const std::string& codDocto,
                                     const std::string& codCliente, const std::string& tipoDocto) {
    if (plat::Trim(codDocto).empty() || plat::Trim(tipoDocto).empty() || plat::Trim(codCliente).empty()) return false;
    const std::string e = plat::Trim(codEmpresa), d = plat::Trim(codDocto), c = plat::Trim(codCliente),
                      t = plat::Trim(tipoDocto);
    // The title the run has just found is there; any other is asked once per run.
    const TTitulo& achado = QDocurec;
    if (plat::Trim(achado.CodEmpresa) == e && plat::Trim(achado.CodDocto) == d && plat::Trim(achado.CodCliente) == c &&
        plat::Trim(achado.TipoDocto) == t)
        return true;
    const std::string chave = e + '\x01' + d + '\x01' + c + '\x01' + t;
    auto it = titulosExistentes_.find(chave);
    if (it == titulosExistentes_.end()) {
        TComandoRetorno q = Comando(
            "SELECT CODDOCTO FROM DOCUREC WHERE CODEMPRESA = :E AND CODDOCTO = :D AND CODCLIENTE = :C AND TIPODOCTO = :T");
        q->ParamByName("E").AsString(e);
        q->ParamByName("D").AsString(d);
        q->ParamByName("C").AsString(c);
        q->ParamByName("T").AsString(t);
        q->Open();
        it = titulosExistentes_.emplace(chave, !q->Eof()).first;
    }
    return it->second;
}

std::string TProcessaRetorno::FNomeSacado() {
    std::string nome = "CLIENTE NAO IDENTIFICADO";
    const std::string inscricao = plat::Trim(Registro.InscricaoSacado);
    const std::string cliente = plat::Trim(Registro.CodCliente);
    if (inscricao.empty() && cliente.empty()) return nome;
    if (!plat::ReplaceAll(inscricao, "0", "").empty()) {
        TComandoRetorno q = Comando("SELECT NOME FROM CLIENTE WHERE CGCCPF = :PCgcCpf");
        q->ParamByName("PCgcCpf").AsString(inscricao);
        q->Open();
        if (!q->Eof()) nome = q->Fields(0).AsString();
    } else if (!plat::ReplaceAll(cliente, "0", "").empty()) {
        // The run's one read of a customer's name (the same statement, remembered per customer).
        bool achou = false;
        const std::string n = NomeCliente(cliente, achou);
        if (achou) nome = n;
    }
    return nome;
}

// ---- Settlement ------------------------------------------------------------------------------------

void TProcessaRetorno::PLiquidaTitulo() {
    TRegistroRetorno& r = Registro;
    if (FNossoNumeroDuplicado(r.NossoNumero)) {
        Tabelas.AddNossoNumDupl(NossoNumeroNormalizado(r.NossoNumero));
        return;
    }
    const bool dataCredito = ParaRec.USARDTCREDLIQ == 1;
    if (!FLocalizaTitulo()) {
        if (PListaOutroBanco()) return;
        TLinhaValores l;
        l.CodEmpresa = "  ";
        l.Documento = r.SeuNumero;
        l.NossoNumero = r.NossoNumero;
        l.Nome = FNomeSacado();
        l.Dt_Vencimento = r.DataVencimento;
        ValoresDaLinha(l, dataCredito ? r.DataCredito : r.DataOcorrencia);
        Tabelas.AddNaoProcessado(std::move(l));
        return;
    }
    if (r.Motivos.find("08") != std::string::npos && LocalizaFormaPgto(con_, ParaRec.FORMAPGTOCARTORIO))
        r.LiquidadoEmCartorio = true;
    const TTitulo titulo = QDocurec;
    const std::string& empresa = titulo.CodEmpresa;

    auto liquidacaoAtiva = [&] {
        TComandoRetorno q = Comando("SELECT COUNT(*) FROM MOVIREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND"
                                    " TIPODOCTO = :T AND CODDOCTO = :D AND TIPOMOV = '04' AND COALESCE(ESTORNADO, '') <> 'S'");
        q->ParamByName("E").AsString(empresa);
        q->ParamByName("C").AsString(titulo.CodCliente);
        q->ParamByName("T").AsString(titulo.TipoDocto);
        q->ParamByName("D").AsString(titulo.CodDocto);
        q->Open();
        return q->Fields(0).AsInteger() > 0;
    };
    if (liquidacaoAtiva()) return;

    const double aberto = R2(titulo.ValorDocto - titulo.ValorDesc - titulo.ValorPago - titulo.ValorDevol);
    const double juros = aberto < R2(r.ValorPago) ? R2(r.ValorPago - aberto) : 0;
    if (!FVerificaRateio(titulo.CodDocto, empresa, titulo.CodCliente, titulo.TipoDocto, r.ValorPago)) return;
    r.NumOrdLiquidacao = ProximoNumOrd();
    bool achou = false;
    const std::string nomeCliente = NomeCliente(titulo.CodCliente, achou);
    const std::string nome20 = achou ? nomeCliente.substr(0, 20) : "Não Encontrado.";

    const bool parcial = aberto > R2(r.ValorPago);
    {
        TComandoRetorno u = Comando(
            "UPDATE DOCUREC SET SITUACAO = :PSituacao, VALORPAGO = :PValorPago, VALORDESC = :PValorDesc,"
            " NOSSONUMERO = :PNosso, STATUS_BOLETO = CASE WHEN STATUS_BOLETO = 1 THEN 2 ELSE STATUS_BOLETO END WHERE"
            " CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
        u->ParamByName("PSituacao").AsString(parcial ? "3" : "2");
        u->ParamByName("PValorPago").AsFloat(titulo.ValorPago + (parcial ? r.ValorPago : aberto));
        u->ParamByName("PValorDesc").AsFloat(titulo.ValorDesc + (parcial ? 0 : r.ValorDesconto + r.ValorAbatimento));
        // A line without an our-number keeps the title's: the bank's reference is not wiped out.
        u->ParamByName("PNosso").AsString(NossoNumeroParaGravar(titulo, r.NossoNumero).value_or(titulo.NossoNumero));
        u->ParamByName("E").AsString(empresa);
        u->ParamByName("C").AsString(titulo.CodCliente);
        u->ParamByName("T").AsString(titulo.TipoDocto);
        u->ParamByName("D").AsString(titulo.CodDocto);
        u->ExecSQL();
    }
    TLinhaValores l;
    l.CodEmpresa = empresa;
    l.Documento = plat::Trim(titulo.CodDocto.substr(0, 15));
    l.NossoNumero = r.NossoNumero;
    l.Nome = achou ? nomeCliente.substr(0, 47) : "CLIENTE NAO LOCALIZADO";
    l.Dt_Vencimento = titulo.Dt_Vencimento;
    l.Dt_Ocorrencia = dataCredito ? r.DataCredito : r.DataOcorrencia;
    l.ValorPago = r.ValorPago;
    l.ValorLiquido = r.ValorLiquido;
    l.Desconto = r.ValorDesconto + r.ValorAbatimento;
    l.Acrescimos = juros;
    Tabelas.AddLiquidado(std::move(l));
    r.NumOrd2Liquidacao.clear();

    const std::string historico = "Receb. doc. " + titulo.CodDocto + " " + nome20;
    if (ParaRec.GeraCaixadeLiquidacoes == "S")
        PGeraCaixaLiquidacao(r.DataMovimento, titulo.ContaCxa, empresa, r.ValorAcrescimos, r.ValorPago, historico);
    bool impReceber = false;
    if (UsaMvInteg) {
        plat::db::Query p(con_);
        p.SetSQL("SELECT * FROM PARAINT");
        p.Open();
        impReceber = !p.Eof() && Txt(p, "IMPRECEBER") == "S";
    }
    if (impReceber) {
        plat::db::Query d(con_);
        d.SetSQL("SELECT * FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
        d.ParamByName("E").AsString(empresa);
        d.ParamByName("C").AsString(titulo.CodCliente);
        d.ParamByName("T").AsString(titulo.TipoDocto);
        d.ParamByName("D").AsString(titulo.CodDocto);
        d.Open();
        GeraMvIntegQuery(con_, "DocuRec", {empresa, titulo.CodCliente, titulo.CodDocto}, "A", d);
    }
    if (UsarLog == "S")
        GravaMovLogBDE(con_, "DocuRec", empresa + titulo.CodCliente + titulo.TipoDocto + titulo.CodDocto, "L", "");
    r.HistoricoBanco = historico;

    const std::string tipoMov = parcial ? "05" : "04";
    const TDateTime dataMov = DataOuTrabalho(dataCredito ? r.DataCredito : r.DataMovimento);
    // Each settlement carries its own sequence, drawn before its movement is written.
    {
        TComandoRetorno g = Comando("SELECT GEN_ID(G_ENCELIQ, 1) FROM RDB$DATABASE");
        g->Open();
        SequenciaEnceLiq = g->Fields(0).AsInteger();
    }
    if (!liquidacaoAtiva()) {
        TComandoRetorno c = Comando(
            "INSERT INTO MOVIREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, NUMORD, NUMORD2, CONTACXA, TIPOMOV,"
            " DT_MOVIMENTO, DT_VENCIMENTO, VALORMOV, JUROSMULTA, CODOPER, SIST_MANU, CODBANCOPGTO, CODAGENPGTO,"
            " CONTAPGTO, CODFORMAPGTO, USUARIO, DATAHORA, ESTORNADO, SEQUENCIAENCELIQ) VALUES (:E, :D, :C, :T, :N,"
            " :N2, :CX, :TM, :DM, :DV, :VM, :JM, :OP, 'B', :BP, :AP, :CP, :FP, :U, :DH, 'N', :SQ)");
        plat::db::Query& m = *c;
        m.ParamByName("E").AsString(empresa);
        m.ParamByName("D").AsString(titulo.CodDocto);
        m.ParamByName("C").AsString(titulo.CodCliente);
        m.ParamByName("T").AsString(titulo.TipoDocto);
        m.ParamByName("N").AsString(r.NumOrdLiquidacao);
        m.ParamByName("N2").AsString(r.NumOrd2Liquidacao);
        m.ParamByName("CX").AsString(titulo.ContaCxa);
        m.ParamByName("TM").AsString(tipoMov);
        m.ParamByName("DM").AsDate(dataMov);
        const TDateTime venc = DataRetorno(titulo.Dt_Vencimento);
        if (venc.value != 0) m.ParamByName("DV").AsDate(venc);
        m.ParamByName("VM").AsFloat(r.ValorPago);
        m.ParamByName("JM").AsFloat(juros);
        m.ParamByName("OP").AsString(ParaRec.OPLIQDOCREC);
        m.ParamByName("BP").AsString(r.BancoArquivo);
        m.ParamByName("AP").AsString(r.AgenciaConta);
        m.ParamByName("CP").AsString(r.ContaCorrente);
        m.ParamByName("FP").AsString(r.LiquidadoEmCartorio ? ParaRec.FORMAPGTOCARTORIO : ParaRec.FORMAPGTOCOBBAN);
        m.ParamByName("U").AsString(NomeUsuarioLogado.empty() ? UsuarioAtual : NomeUsuarioLogado);
        m.ParamByName("DH").AsString(DataHoraMovimento());
        m.ParamByName("SQ").AsInteger(SequenciaEnceLiq);
        m.ExecSQL();
        NumOrdUltimaLiquidacao = r.NumOrdLiquidacao;
    }
    {
        TComandoRetorno c = Comando(
            "INSERT INTO ENCELIQ (CODEMPRESA, CODPESSOA, TIPODOCTO, DOCUMENTO, ORIGEM, TELALIQ, DATALIQ, VLRDINHEIRO,"
            " VLRCARTAO, VLRCHEQUE, VLRDEPOSITO, VLRCREDITO, NUMORD, NUMORD2, SEQUENCIA) VALUES (:E, :C, :T, :D,"
            " 'Receber', '6', :DL, 0, 0, 0, :VD, 0, :N, :N2, :SQ)");
        plat::db::Query& e = *c;
        e.ParamByName("E").AsString(empresa);
        e.ParamByName("C").AsString(titulo.CodCliente);
        e.ParamByName("T").AsString(titulo.TipoDocto);
        e.ParamByName("D").AsString(titulo.CodDocto);
        e.ParamByName("DL").AsDate(DataOuTrabalho(r.DataMovimento));
        e.ParamByName("VD").AsFloat(r.ValorPago);
        e.ParamByName("N").AsString(r.NumOrdLiquidacao);
        e.ParamByName("N2").AsString(r.NumOrd2Liquidacao);
        e.ParamByName("SQ").AsInteger(SequenciaEnceLiq);
        e.ExecSQL();
    }
    if (impReceber) {
        plat::db::Query q(con_);
        q.SetSQL(kSqlMovimentoEscrito);
        q.ParamByName("E").AsString(empresa);
        q.ParamByName("N").AsString(r.NumOrdLiquidacao);
        q.Open();
        GeraMvIntegQuery(con_, "MoviRec",
                         {empresa, titulo.TipoDocto, titulo.CodDocto, titulo.CodCliente, tipoMov, r.NumOrdLiquidacao}, "I", q);
    }
    if (UsarLog == "S")
        GravaMovLogBDE(con_, "MoviRec", empresa + titulo.TipoDocto + titulo.CodDocto + titulo.CodCliente + tipoMov, "L", "");
    if (IntegraBancos && FConsideraRecebimento(titulo.CodCart)) PGeraMoviBanLiquidacao();
    if (UsaIntegracaoContabil) {
        plat::db::Query c(con_);
        c.SetSQL("SELECT GERACTB FROM CDOPERC WHERE CODOPER = :C");
        c.ParamByName("C").AsString(ParaRec.OPLIQDOCREC);
        c.Open();
        if (!c.Eof() && Txt(c, "GERACTB") == "S") FGerarContabil();
    }
}

// ---- Apportionment ---------------------------------------------------------------------------------

bool TProcessaRetorno::FVerificaRateio(const std::string& documento, const std::string& codEmpresa,
                                       const std::string& codCliente, const std::string& tipoDocto, double valorPago) {
    auto it = rateio_.find(codEmpresa);
    if (it == rateio_.end()) {
        plat::db::Query q(con_);
        q.SetSQL("SELECT USARATEIOCXACENTROCUSTO FROM PARANF WHERE CODEMPRESA = :E");
        q.ParamByName("E").AsString(codEmpresa);
        q.Open();
        it = rateio_.emplace(codEmpresa, !q.Eof() && Txt(q, "USARATEIOCXACENTROCUSTO") == "S").first;
    }
    if (!it->second) return true;
    double soma = 0;
    {
        TComandoRetorno q = Comando("SELECT SUM(VALOR) FROM RATEIOCXACENTROCUSTO WHERE DOCUMENTO = :D AND"
                                    " CODEMPRESA = :E AND TIPODOCTO = :T AND CODAGENTE = :C");
        q->ParamByName("D").AsString(documento);
        q->ParamByName("E").AsString(codEmpresa);
        q->ParamByName("T").AsString(tipoDocto);
        q->ParamByName("C").AsString(codCliente);
        q->Open();
        // Amounts are doubles: compared in cents, so 100.00 stored as 99.999999 still matches.
        soma = q->Fields(0).IsNull() ? 0.0 : q->Fields(0).AsFloat();
    }
    if (Centavos(soma) == Centavos(valorPago)) return true;
    PRegistraSemRateio(documento, codEmpresa, codCliente, tipoDocto);
    return false;
}

void TProcessaRetorno::PRegistraSemRateio(const std::string& documento, const std::string& codEmpresa,
                                          const std::string& codCliente, const std::string& tipoDocto) {
    bool achou = false;
    const std::string nome = NomeCliente(codCliente, achou);
    TLinhaSemRateio s;
    s.Cliente = achou ? nome.substr(0, 47) : "CLIENTE NAO LOCALIZADO";
    s.Documento = documento;
    s.Tipodocto = tipoDocto;
    s.CodEmpresa = codEmpresa;
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM DOCUREC WHERE CODEMPRESA = :E AND CODCLIENTE = :C AND TIPODOCTO = :T AND CODDOCTO = :D");
    q.ParamByName("E").AsString(codEmpresa);
    q.ParamByName("C").AsString(codCliente);
    q.ParamByName("T").AsString(tipoDocto);
    q.ParamByName("D").AsString(documento);
    q.Open();
    if (!q.Eof()) {
        const TTitulo t = LeTituloDocurec(q);
        s.Dt_Vencimento = t.Dt_Vencimento.empty() ? std::string() : CompletaData(t.Dt_Vencimento);
        s.Valor = t.ValorDocto;
    }
    Tabelas.AddSemRateio(std::move(s));
}
