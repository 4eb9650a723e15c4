// Upserts of the commercial registers the web edition sends: customers, payment terms, sellers,
// agreements, card administrators with their plans, digital wallets, finance companies, users
// with their till operator and menu rights. Each writes inside the page transaction of its step.
#include <algorithm>
#include <cctype>

#include "core/conexao.h"
#include "core/funcoes.h"
#include "dav/clientedao.h"
#include "dav/condpag.h"
#include "dav/vendedordao.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "pos-records/finance/cartcondao.h"
#include "pos-records/finance/carteiradigital.h"
#include "pos-records/finance/financeira.h"
#include "pos-records/finance/planosfinanc.h"
#include "pos-records/finance/preterc.h"
#include "pos-records/parameters/parafatdao.h"
#include "records/cadusua.h"
#include "records/financeiro.h"
#include "records/vendas.h"
#include "general/funcoesmirvano.h"
#include "general/cadusuadao.h"
#include "general/cidades.h"
#include "sync/insercaofixa.h"
#include "sync/leiturapagina.h"
#include "sync/logsincronizacaojava.h"
#include "sync/registrosjava.h"
#include "sync/sincronizacaojava.h"
#include "bindings/sync/importapedidojava.h"

using sincconv::IdTexto;

namespace {

// Strips punctuation from a postal code: "01310-100" becomes "01310100". The cast is needed
// because isdigit is undefined for negative char values, which accented letters can have.
std::string Digitos(const std::string& texto) {
    std::string r;
    for (char c : texto)
        if (std::isdigit(static_cast<unsigned char>(c))) r += c;
    return r;
}

// The length counts bytes, and a shorter text comes back whole. Callers use it to keep a value
// within the length they allow for its field.
std::string Inicio(const std::string& texto, std::size_t n) { return texto.substr(0, n); }

// Called after a successful write, so that an error logged earlier for the same record does not
// stay behind.
void ExcluiLogErro(const std::string& contexto, std::int64_t id) {
    TLogSincronizacaoJavaBO::getInstancia().excluirLogErro(contexto, static_cast<int>(id));
}

std::string Senha(const std::string& senha) { return TFuncoesMirvano().CriptografaCodigos(senha, 8); }

} // namespace

// Finds the local city code by IBGE code and creates the city when there is none. The name and
// state passed in are used only for that creation; a city already on file keeps its own.
std::string TSincronizacaoJava::RetornaCodigoCidade(int codIbge, const std::string& cidade, const std::string& uf) {
    // A customer page writes cities only here: one look-up per IBGE code and page.
    TLeituraPagina* pagina = pagina_ && pagina_->Clientes() ? pagina_.get() : nullptr;
    const std::string municipio = std::to_string(codIbge);
    if (pagina) {
        if (auto it = pagina->cidades.find(municipio); it != pagina->cidades.end()) return it->second;
    }
    TCidadesDao dao(*conexao_);
    if (auto c = dao.buscarPorMunicipio(municipio)) {
        if (pagina) pagina->cidades.emplace(municipio, c->Codcidade);
        return c->Codcidade;
    }
    TCidades nova;
    // The new code is the highest one plus one, filled to five places: after 41 comes "00042".
    nova.Codcidade = StrZero(std::to_string(RetornaMaiorCodigo("CAST(CODCIDADE AS INTEGER)", "CIDADES") + 1), 5);
    nova.Cidade = Inicio(cidade, 30);
    nova.Estado = uf;
    nova.Codmunicipio = municipio;
    dao.inserir(nova);
    // A city created here joins the page's map as well, so the next customer from the same place
    // gets its code without a query or a second insert.
    if (pagina) pagina->cidades.emplace(municipio, nova.Codcidade);
    return nova.Codcidade;
}

// GravaCliente fills these properties of a new customer (without its complement).
TInsercaoFixa& TSincronizacaoJava::InsercaoCliente(TLeituraPagina& pagina) {
    // Built for the first new customer of the page and kept there, so later customers reuse the
    // same prepared insertion.
    if (!pagina.insereCliente) {
        if (!pagina.escritorCliente) pagina.escritorCliente = std::make_unique<TClienteDao>(*conexao_);
        // These names go with the assignments in GravaCliente. Whoever makes it fill another
        // property of a new customer has to add the name here too.
        pagina.insereCliente = std::make_unique<TInsercaoFixa>(
            *pagina.escritorCliente, TCliente(),
            std::initializer_list<const char*>{"Codcliente", "Cgccpf", "Pessoa_fj", "IdClienteJava", "Nome",
                                               "Nomefantasia", "Endereco", "Bairro", "Codcidade", "Estado", "Cep",
                                               "Enderecoent", "Bairroent", "Codcidadeent", "Estadoent", "Cepent", "Fone",
                                               "Email", "Dt_valcad", "Ativo", "Version", "Limitecredito",
                                               "Clibloqueado"});
    }
    return *pagina.insereCliente;
}

// GravaCliente fills these properties of a new complement; the columns are its writer's.
TInsercaoFixa& TSincronizacaoJava::InsercaoCompclie(TLeituraPagina& pagina) {
    // For a new complement GravaCliente sets just the code, the street and the number, hence the
    // three property names at the end. A further field set there has to be named here as well.
    if (!pagina.insereCompclie)
        pagina.insereCompclie = std::make_unique<TInsercaoFixa>(
            *conexao_, "Compclie",
            std::vector<std::string>{"Codcliente", "Refcomerciais", "Refbancarias", "Usuario", "Data_lib",
                                     "Endereconfe", "Numeronfe", "Complementonfe", "Importadoportoseguro", "Bairronfe",
                                     "Estadonfe", "Codcidadenfe", "Cepnfe"},
            TCompclie(), std::initializer_list<const char*>{"Codcliente", "Endereconfe", "Numeronfe"}, "TCompclieDao");
    return *pagina.insereCompclie;
}

// Inserts or updates one customer by its code: first the complement, then the customer, and last,
// for avulso, the reference in the parameters. Inside a customer page the sets in pagina say which
// codes exist, which saves look-ups; outside one the tables are asked.
void TSincronizacaoJava::GravaCliente(const dadosClienteJavaImportacaoECF& d, bool avulso) {
    const std::string legenda = "Cliente";
    try {
        TClienteDao dao(*conexao_);
        TLeituraPagina* pagina = pagina_ && pagina_->Clientes() ? pagina_.get() : nullptr;
        const std::string chave = TLeituraPagina::Chave(d.codigo);
        // A code missing from the page's set is taken as new without a query. One that is in the
        // set is still read, because the update must start from the stored record to keep the
        // fields not assigned below.
        auto c = pagina && !pagina->clientes.count(chave) ? nullptr : dao.buscar(d.codigo);
        const bool novo = !c;
        if (novo) {
            c = std::make_unique<TCliente>();
            c->Codcliente = d.codigo;
        }
        // The CPF decides: if it is filled the customer is "F", even when a CNPJ came too. With
        // neither, the customer is "J" with an empty document.
        if (!d.cpf.empty()) {
            c->Cgccpf = Inicio(d.cpf, 18);
            c->Pessoa_fj = "F";
        } else {
            c->Cgccpf = Inicio(d.cnpj, 18);
            c->Pessoa_fj = "J";
        }
        c->IdClienteJava = sincconv::Id32(d.id);
        c->Nome = plat::AnsiUpperCase(Inicio(d.nome, 60));
        // Emptied on updates as well, so a trade name typed locally does not survive the next
        // download of this customer.
        c->Nomefantasia.clear();
        c->Endereco = Inicio(d.logradouro + ", " + d.nro, 60);
        c->Bairro = Inicio(d.bairro, 30);
        // May insert a row in CIDADES, so a failure further down concerns that row too. The
        // delivery city below goes through the same look-up and often finds the code already in
        // the page's map.
        c->Codcidade = RetornaCodigoCidade(d.codIBGE, d.cidade, d.uf);
        c->Estado = Inicio(d.uf, 2);
        c->Cep = Digitos(d.cep);
        c->Enderecoent = Inicio(d.logradouroEnt + ", " + d.nroEnt, 60);
        c->Bairroent = Inicio(d.bairroEnt, 30);
        c->Codcidadeent = RetornaCodigoCidade(d.codIBGEEnt, d.cidadeEnt, d.ufEnt);
        c->Estadoent = Inicio(d.ufEnt, 2);
        c->Cepent = Digitos(d.cepEnt);
        c->Fone = Inicio(d.fone, 15);
        c->Email = Inicio(d.email, 60);
        c->Dt_valcad = plat::EncodeDate(2999, 12, 31);
        c->Ativo = d.ativo;
        // A blank version keeps the stored one. This happens for customers created by
        // GravaCarteiraDigital, which passes none, and by RetornaClienteConvenio when the
        // agreement has no version.
        if (!plat::Trim(d.version).empty()) c->Version = sincconv::VersaoTexto(d.version);
        c->Limitecredito = d.limiteCredito;
        c->Clibloqueado = d.bloqueado;
        // The complement keeps what the back office wrote in it; only the invoice address
        // comes from the web edition. It is written before the customer.
        TCompclieDao complementos(*conexao_);
        // Complements have a set of their own because a customer can exist without one; knowing
        // the customer is not enough to choose between insert and update here.
        auto comp = pagina && !pagina->complementos.count(chave) ? nullptr : complementos.buscar(d.codigo);
        const bool compNovo = !comp;
        if (compNovo) {
            comp = std::make_unique<TCompclie>();
            comp->Codcliente = d.codigo;
        }
        comp->Endereconfe = d.logradouro;
        comp->Numeronfe = d.nro;
        // A new complement goes through the page's prepared insertion first; outside a page, or
        // when that returns false, the ordinary insert writes it.
        if (!compNovo) complementos.alterar(*comp);
        else if (!(pagina && InsercaoCompclie(*pagina).Insere(*comp))) complementos.inserir(*comp);
        // From here on the code counts as present, so the same customer appearing twice in a page
        // is updated the second time instead of inserted again.
        if (pagina) pagina->complementos.insert(chave);
        // Any complement loaded along with the customer is older than the one just written.
        // Dropping it keeps the old copy out of the customer write below.
        c->Compclie.reset();
        // The prepared insertion is tried only for a new customer within a page. If it does not
        // write the row, the next line does so through the DAO, which also handles updates.
        const bool gravado = novo && pagina && InsercaoCliente(*pagina).Insere(*c);
        // A write that returns false ends here without an exception: the code is not added to the
        // page's set, the parameters stay as they are and no success line appears.
        if (!gravado && !(novo ? dao.inserir(*c) : dao.alterar(*c))) return;
        if (pagina) pagina->clientes.insert(chave);
        // Makes this customer the one the parameters refer to in Clienteav. It comes after the
        // customer write, so the parameters do not point to a code that failed to be stored.
        if (avulso) {
            TParafatDao parafat(*conexao_);
            if (auto p = parafat.buscar()) {
                p->Clienteav = d.codigo;
                parafat.gravar(*p);
            }
        }
        LinhaGravado(legenda, "CLIENTE", d.id);
    } catch (const std::exception& e) {
        FalhaGravacao(2, legenda, d.id, e);
    }
}

// Matches the term by its web code. The local Codprazo is given once, at creation, and stays the
// same on updates, so records that refer to it remain valid.
void TSincronizacaoJava::GravaCondicaoPagamento(const dadosCondPagJavaImportacaoECF& d) {
    const std::string legenda = "Condição de pagamento";
    try {
        TCondpagDaoImpl dao(*conexao_);
        auto c = dao.buscarPorIdWeb(d.codCondPag);
        const bool novo = !c;
        if (novo) {
            c = std::make_unique<TCondpag>();
            // Three places, counted on from the highest code in use: after "012" comes "013".
            c->Codprazo = StrZero(std::to_string(RetornaMaiorCodigo("CAST(CODPRAZO AS INTEGER)", "CONDPAG") + 1), 3);
        }
        c->Descricao = Inicio(d.descCondPag, 20);
        c->Numparcelas = d.qtdeParcelas;
        c->Cod_condpag_java = d.codCondPag;
        c->Version = sincconv::VersaoTexto(d.version);
        if (!(novo ? dao.inserir(*c) : dao.alterar(*c))) return;
        AdicionaLinhaGrid(1, legenda, "Registro cond. de pagamento gravado - COD. " + d.codCondPag);
        ExcluiLogErro("CONDICAOPAGAMENTO", IdTexto(d.codCondPag));
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(2, legenda, "Registro cond. de pagamento NÃO gravado - COD. " + d.codCondPag + ": " + e.what());
        // The error is thrown again after the grid line, so that the step that owns the page
        // transaction learns that this record was not written.
        throw plat::Exception(TraduzErroGravacao(e, legenda));
    }
}

// Returns the code of the payment term for a number of instalments, creating the term on first
// use. Further calls with the same number find the row made earlier, so cards with equal
// instalments share one term.
std::string TSincronizacaoJava::GravaPrazoJava(const std::string& parcelas) {
    plat::db::Connection& conexao = TConexao::getInstancia().getConexao();
    const std::string numero = plat::Trim(parcelas);
    // For "3" the description is "PRAZO JAVA 003". The search needs both this text and the number
    // of instalments to match, so a term of another origin with three instalments is not picked up
    // by mistake.
    const std::string descricao = "PRAZO JAVA " + StrZero(numero, 3);
    plat::db::Query q(conexao);
    q.SetSQL("SELECT CODPRAZO FROM CONDPAG WHERE CONDPAG.NUMPARCELAS = :PNUMPARCELAS AND CONDPAG.DESCRICAO = :PDESCRICAO");
    q.ParamByName("PNUMPARCELAS").AsString(numero);
    q.ParamByName("PDESCRICAO").AsString(descricao);
    q.Open();
    if (!q.Eof()) return q.FieldByName("CODPRAZO").AsString();
    q.Close();
    q.SetSQL("SELECT MAX(CODPRAZO) AS CODPRAZO FROM CONDPAG");
    q.Open();
    // MAX returns one row even for an empty table, with a null in it, so the null test is what
    // leads to "001". With "012" as the highest code the result is "013".
    const std::string codigo = q.Eof() || q.FieldByName("CODPRAZO").IsNull()
                                   ? std::string("001")
                                   : StrZero(std::to_string(plat::StrToInt(q.FieldByName("CODPRAZO").AsString()) + 1), 3);
    q.Close();
    q.SetSQL("INSERT INTO CONDPAG (CODPRAZO, DESCRICAO, NUMPARCELAS) VALUES (:PCODPRAZO, :PDESCRICAO, :PNUMPARCELAS)");
    q.ParamByName("PCODPRAZO").AsString(codigo);
    q.ParamByName("PDESCRICAO").AsString(descricao);
    q.ParamByName("PNUMPARCELAS").AsInteger(plat::StrToInt(numero));
    q.ExecSQL();
    return codigo;
}

// Matches the seller by the web code in codVend, while the grid line and the error log go by d.id.
// The local code has four places and is assigned only when the seller is new.
void TSincronizacaoJava::GravaVendedor(const dadosVendedorJavaSincronizacaoECF& d) {
    const std::string legenda = "Vendedor";
    try {
        TVendedorDaoImpl dao(*conexao_);
        auto v = dao.buscarPorIdWeb(d.codVend);
        const bool novo = !v;
        if (novo) {
            v = std::make_unique<TVendedor>();
            v->Codvendedor =
                StrZero(std::to_string(RetornaMaiorCodigo("CAST(CODVENDEDOR AS INTEGER)", "VENDEND") + 1), 4);
        }
        v->Nome = Inicio(d.nome, 40);
        v->Ativo = d.ativo;
        v->Cod_vendedor_java = sincconv::Id32(IdTexto(d.codVend));
        v->Version = sincconv::VersaoTexto(d.version);
        if (!(novo ? dao.inserir(*v) : dao.alterar(*v))) return;
        LinhaGravado(legenda, "VENDEDOR", d.id);
    } catch (const std::exception& e) {
        FalhaGravacao(2, legenda, d.id, e);
    }
}

// A blank or unknown web code gives an empty string instead of an error, so GravaUsuario can still
// store a user who has no seller.
std::string TSincronizacaoJava::RetornaCodigoVendedor(const std::string& codVendJava) {
    if (plat::Trim(codVendJava).empty()) return {};
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT VENDEND.CODVENDEDOR FROM VENDEND WHERE VENDEND.COD_VENDEDOR_JAVA = :PCOD_VENDEDOR_JAVA");
    q.ParamByName("PCOD_VENDEDOR_JAVA").AsString(codVendJava);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("CODVENDEDOR").AsString();
}

// Looks for the CNPJ first among the customers, then in the Preterc register, and creates a
// customer only when both lack it. The callers store the returned code in their own record, so
// this has to run before their write.
std::string TSincronizacaoJava::RetornaClienteConvenio(const dadosConvenioJavaImportacaoECF& d) {
    if (auto c = TClienteDao(*conexao_).buscarPorCgccpf(d.cnpj)) return c->Codcliente;
    if (auto ch = TPretercDaoImpl(TConexao::getInstancia().getConexao()).buscarPorCgccpf(d.cnpj)) return ch->Codcliente;
    dadosClienteJavaImportacaoECF cliente;
    cliente.cnpj = d.cnpj;
    cliente.nome = d.nome;
    cliente.codigo = d.codPessoa;
    cliente.version = d.version ? plat::DateTimeToStr(*d.version) : std::string();
    cliente.id = IdTexto(d.idConvenioCartao);
    // GravaCliente searches by code, not by document: if codPessoa already belongs to a customer
    // with another CNPJ, that customer is updated. The false leaves Clienteav in the parameters
    // alone.
    GravaCliente(cliente, false);
    return d.codPessoa;
}

// Matches the agreement by its web id and writes it to CARTCON, the table GravaCartao also fills.
// Its customer is resolved on the way and may be created by it.
void TSincronizacaoJava::GravaConvenio(const dadosConvenioJavaImportacaoECF& d, bool tipoFixo) {
    const std::string legenda = "Convênio";
    try {
        TCartconDao dao(*conexao_);
        auto c = dao.buscarPorCodConvJava(d.idConvenioCartao);
        const bool novo = !c;
        if (novo) {
            c = std::make_unique<TCartcon>();
            c->Codigo = StrZero(std::to_string(RetornaMaiorCodigo("CAST(CODIGO AS INTEGER)", "CARTCON") + 1), 4);
        }
        c->Nome = Inicio(d.nome, 40);
        // With tipoFixo the type sent by the web edition is ignored and "2" is stored.
        c->Tipo = tipoFixo ? "2" : d.tipo;
        c->Cod_conv_java = d.idConvenioCartao;
        c->Codcliente = RetornaClienteConvenio(d);
        c->Diavencimento = d.diaVencimento;
        c->Bandeira = 0;
        // The two flags have opposite meanings: "S" for active becomes "N" for deactivated, and
        // whatever else arrives, an empty text included, deactivates the record.
        c->Desativado = d.ativo == "S" ? "N" : "S";
        // Local time like every other version, so that the next request does not run ahead.
        c->Version = d.version.value_or(TDateTime(0));
        // Agreements get "2" here and GravaCartao writes "1", which tells the two kinds of row
        // apart in the shared table.
        c->Tipo_java = "2";
        c->TipoConvenio = 1;
        if (!(novo ? dao.inserir(*c) : dao.alterar(*c))) return;
        AdicionaLinhaGrid(1, legenda, "Registro gravado - ID " + d.idConvenioCartao);
        ExcluiLogErro("CONVENIO", IdTexto(d.idConvenioCartao));
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(2, legenda, "Registro NÃO gravado - ID " + d.idConvenioCartao + ": " + e.what());
        throw plat::Exception(TraduzErroGravacao(e, legenda));
    }
}

// The name has to match exactly, case included. An unknown one gives 0, the same value
// GravaConvenio stores for agreements; GravaCartao relies on 5 standing for CAPPTA.
int TSincronizacaoJava::RetornaRedeTEF(const std::string& rede) {
    static const std::pair<const char*, int> redes[] = {
        {"GERENCIADOR_DIAL_VISANET_AMEX_REDECARD", 1}, {"GERENCIADOR_DISC_TECBAN_BANRISUL", 2},
        {"HIPERTEF_HIPERCARD", 3}, {"NOVARTIS", 4}, {"CAPPTA", 5}, {"AUTTAR", 6}, {"STONE", 7}};
    for (const auto& [nome, numero] : redes)
        if (rede == nome) return numero;
    return 0;
}

namespace {

int ModeloCartao(const std::string& tipo) {
    static const std::pair<const char*, int> modelos[] = {{"CREDITO", 1},          {"DEBITO", 0},
                                                          {"VALE_ALIMENTACAO", 2}, {"VALE_REFEICAO", 3},
                                                          {"VALE_PRESENTE", 4},    {"VALE_COMBUSTIVEL", 5},
                                                          {"CARTEIRA_DIGITAL", 7}};
    for (const auto& [nome, numero] : modelos)
        if (tipo == nome) return numero;
    // Unknown types need -1 because 0 already means debit.
    return -1;
}

std::string TipoBandeira(const std::string& tipo) {
    static const std::pair<const char*, const char*> bandeiras[] = {
        {"VISA", "01"},  {"MASTERCARD", "02"}, {"AMERICAN_EXPRESS", "03"}, {"SOROCRED", "04"}, {"DINERS_CLUB", "05"},
        {"ELO", "06"},   {"HIPERCARD", "07"},  {"AURA", "08"},             {"CABAL", "09"},    {"OUTROS", "99"}};
    for (const auto& [nome, codigo] : bandeiras)
        if (tipo == nome) return codigo;
    // An unknown brand gives an empty code, which differs from "99", kept for a brand the web
    // edition itself sends as "OUTROS".
    return {};
}

// The branch entries of a plan that offer it to this till's branch.
std::vector<const dadosFilialJavaImportacaoECF*> FiliaisDaLoja(const dadosPlanoFinancJavaImportacaoECF& plano,
                                                               std::int64_t idFilial) {
    // The pointers refer to entries owned by the plan, so the result is valid only as long as the
    // plan is. A branch listed twice comes back twice, and the callers then go through the plan
    // twice.
    std::vector<const dadosFilialJavaImportacaoECF*> r;
    if (!plano.dadosFiliais) return r;
    for (const auto& f : plano.dadosFiliais->filiais)
        if (f && f->idFilialJava == idFilial) r.push_back(f.get());
    return r;
}

} // namespace

// Writes one CARTCON row for each plan and each matching branch entry, not one per administrator.
// An administrator without plans for this branch writes no such row but still counts as done. The
// ids of plans that had no row are added to ids for the caller.
void TSincronizacaoJava::GravaCartao(const dadosAdmCartaoJavaImportacaoECF& d, std::vector<std::string>& ids) {
    const std::string legenda = "Cartão";
    try {
        const std::string cliente = RetornaClienteConvenio(d);
        const std::int64_t idFilial = filial_ ? filial_->IdFilialJava : 0;
        TCartconDao dao(*conexao_);
        // Asked once, before the plans are written. If the administrator is unknown, its plans are
        // taken as new without a search.
        const bool cartaoExiste = dao.buscarPorCodConvJava(d.idConvenioCartao) != nullptr;
        bool ok = true;
        if (d.planosFinanc) {
            for (const auto& plano : d.planosFinanc->planos) {
                if (!plano) continue;
                for (const auto* f : FiliaisDaLoja(*plano, idFilial)) {
                    // The break leaves only the inner loop, but ok stays false, so the plans that
                    // follow stop at their first entry and nothing more is written after a failed
                    // row.
                    if (!ok) break;
                    std::unique_ptr<TCartcon> c;
                    if (cartaoExiste) {
                        plat::db::Query q(*conexao_);
                        // The same plan can have one row per branch, so the branch takes part in
                        // the search when its id is above zero. The parameter below is filled
                        // under the same condition, because otherwise the statement does not
                        // contain it.
                        q.SetSQL(std::string("SELECT CODIGO FROM CartCon WHERE COD_CONV_PLANO_JAVA = :COD_CONV_PLANO_JAVA") +
                                 (f->idFilialJava > 0 ? " AND ID_FILIAL_JAVA = :ID_FILIAL_JAVA " : ""));
                        q.ParamByName("COD_CONV_PLANO_JAVA").AsString(plano->idPlano);
                        if (f->idFilialJava > 0) q.ParamByName("ID_FILIAL_JAVA").AsInt64(f->idFilialJava);
                        q.Open();
                        if (!q.Eof()) c = dao.buscar(q.FieldByName("CODIGO").AsString());
                    }
                    const bool novo = !c;
                    if (novo) {
                        c = std::make_unique<TCartcon>();
                        // The highest code is read again for each new row, so it takes in the rows
                        // inserted earlier in this loop: after "0007" comes "0008".
                        c->Codigo = StrZero(std::to_string(RetornaMaiorCodigo("CAST(CODIGO AS INTEGER)", "CARTCON") + 1), 4);
                        c->Cod_conv_java = d.idConvenioCartao;
                        c->Cod_conv_plano_java = plano->idPlano;
                        ids.push_back(plano->idPlano);
                    }
                    c->Nome = plano->nome;
                    // With NAO_UTILIZA the type is forced to "2", and the network below becomes 0,
                    // since RetornaRedeTEF does not list that name.
                    c->Tipo = d.bandeira == "NAO_UTILIZA" ? std::string("2") : d.tipo;
                    c->Codcliente = cliente;
                    c->Bandeira = RetornaRedeTEF(d.bandeira);
                    c->ModeloCartao = ModeloCartao(plano->tipoCartao);
                    c->Tipobandeira = TipoBandeira(plano->tipoBandeira);
                    c->Desativado = d.ativo == "S" ? "N" : "S";
                    c->Cod_filial_java = f->codigo;
                    c->Id_filial_java = sincconv::Id32(f->idFilialJava);
                    c->Version = d.version.value_or(TDateTime(0));
                    c->Tipo_java = "1";
                    // 5 is the number RetornaRedeTEF gives CAPPTA. For other networks the debit
                    // mark and the payment term keep the values they had.
                    if (c->Bandeira == 5) {
                        c->Cartaodebito = plano->tipoDebitoCreditoCappta == "DEBITO" ? "S" : "N";
                        // A credit plan needs a payment term with its number of instalments:
                        // nroParc 3 leads to the term "PRAZO JAVA 003", created if it is missing.
                        // For debit the term is left as it was.
                        if (c->Cartaodebito == "N") c->Codprazo = GravaPrazoJava(std::to_string(plano->nroParc));
                    }
                    ok = novo ? dao.inserir(*c) : dao.alterar(*c);
                }
            }
        }
        if (!ok) return;
        AdicionaLinhaGrid(1, legenda, "Registro gravado - ID " + d.idConvenioCartao);
        ExcluiLogErro("CARTAO", IdTexto(d.idConvenioCartao));
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(2, legenda, "Registro NÃO gravado - ID " + d.idConvenioCartao + ": " + e.what());
        throw plat::Exception(TraduzErroGravacao(e, legenda));
    }
}

// Works in three steps that build on each other: the customer behind the wallet, the wallet, and
// its configuration, which needs the wallet's local Id. A wallet without a person is stored with
// an empty customer code.
void TSincronizacaoJava::GravaCarteiraDigital(const dadoCarteiraDigital& d, std::vector<std::string>& ids) {
    const std::string legenda = "Carteira Digital";
    try {
        std::string cliente;
        if (d.pessoa) {
            const dadoPessoa& p = *d.pessoa;
            // A customer already on file under this CNPJ is used as it stands; the person's data
            // is written only when no customer has that document.
            if (auto c = TClienteDao(*conexao_).buscarPorCgccpf(p.cnpj)) {
                cliente = c->Codcliente;
            } else {
                dadosClienteJavaImportacaoECF novo;
                novo.codigo = p.codigo;
                novo.cnpj = p.cnpj;
                novo.cpf = p.cpf;
                novo.nome = p.nome;
                novo.ie = p.ie;
                novo.im = p.im;
                novo.email = p.email;
                novo.fone = p.fone;
                novo.celular = p.celular;
                novo.cep = p.cep;
                novo.logradouro = p.logradouro;
                novo.nro = p.nro;
                novo.bairro = p.bairro;
                novo.complemento = p.complemento;
                novo.cidade = p.cidade;
                novo.uf = p.uf;
                novo.codIBGE = p.codIBGE;
                GravaCliente(novo, false);
                cliente = p.codigo;
            }
        }
        const int idWeb = sincconv::Id32(d.idCarteiraDigitalMirvanoWeb);
        // One condition and one parameter list serve both tables, since the wallet and its
        // configuration carry the same web id.
        const std::string condicao = "IdCarteiraDigitalMirvanoWeb = :PIDWEB";
        const TParametrosSql parametros = {{"PIDWEB", plat::Variant(idWeb)}};
        TCarteiradigitalDAO carteiras(*conexao_);
        auto c = carteiras.buscar(condicao, parametros);
        bool ok;
        if (c) {
            c->CodCliente = cliente;
            c->Descricao = d.nome;
            c->Web = d.origem == origemCarteiraDigital::MIRVANO_WEB;
            ok = carteiras.alterar(*c, condicao, parametros);
        } else {
            c = std::make_unique<TCarteiradigital>();
            c->IdCarteiraDigitalMirvanoWeb = idWeb;
            c->CodCliente = cliente;
            c->Descricao = d.nome;
            c->Web = d.origem == origemCarteiraDigital::MIRVANO_WEB;
            // Set only at creation; the update branch above does not assign it, so a later change
            // to it is kept.
            c->Sitef = true;
            c->Version = d.version.value_or(TDateTime(0));
            ok = carteiras.inserir(*c);
        }
        // Read back because the configuration needs the Id of the row, which the object just
        // inserted was not given here.
        c = carteiras.buscar(condicao, parametros);
        TConfigcarteiradigitalDAO configuracoes(*conexao_);
        auto cfg = configuracoes.buscar(condicao, parametros);
        const bool cfgNova = !cfg;
        if (cfgNova) {
            cfg = std::make_unique<TConfigcarteiradigital>();
            cfg->IdCarteiraDigitalMirvanoWeb = idWeb;
            ids.push_back(std::to_string(d.idCarteiraDigitalMirvanoWeb));
        }
        cfg->DescricaoCarteira = d.nome;
        cfg->Codempresa = dados_.codEmpresa;
        cfg->Banco = d.codigoBanco;
        cfg->Agencia = d.codigoAgenciaBancaria;
        cfg->Conta = d.numeroContaBancaria;
        cfg->Idcarteiradigital = c ? c->Id : 0;
        cfg->Prevenda = 0;
        cfg->Checkout = 1;
        // The result of the wallet write is checked only now, before the configuration is stored,
        // so a failed wallet does not leave a configuration behind.
        if (!ok) return;
        if (!(cfgNova ? configuracoes.inserir(*cfg) : configuracoes.alterar(*cfg, condicao, parametros))) return;
        LinhaGravado(legenda, "CARTEIRADIGITAL", d.idCarteiraDigitalMirvanoWeb);
    } catch (const std::exception& e) {
        FalhaGravacao(2, legenda, d.idCarteiraDigitalMirvanoWeb, e);
    }
}

// A finance company is written only when it is new; for one already on file just its plans are
// processed. Plans go in after the company because they carry its Codfinanceira. Ids of new plans
// are added to ids for the caller.
void TSincronizacaoJava::GravaFinanceira(const dadosAdmCartaoJavaImportacaoECF& d, std::vector<std::string>& ids) {
    const std::string legenda = "Financeira";
    try {
        const std::string cliente = RetornaClienteConvenio(d);
        const std::int64_t idFilial = filial_ ? filial_->IdFilialJava : 0;
        TFinanceiraDaoImpl financeiras(*conexao_);
        TPlanosfinancDaoImpl planos(*conexao_);
        auto fin = financeiras.buscarPorCodConvJava(d.idConvenioCartao);
        // The highest plan code is read once and counted up in memory: if it is 6, the new plans
        // get "0007", "0008" and so on. The number moves on only for a new plan.
        int proximoPlano = RetornaMaiorCodigo("CAST(CODPLANO AS INTEGER)", "PLANOSFINANC") + 1;
        bool ok = true;
        const bool existe = fin != nullptr;
        if (!existe) {
            fin = std::make_unique<TFinanceira>();
            fin->Codfinanceira =
                StrZero(std::to_string(RetornaMaiorCodigo("CAST(CODFINANCEIRA AS INTEGER)", "FINANCEIRA") + 1), 2);
            fin->Descricao = d.nome;
            fin->Cod_conv_java = d.idConvenioCartao;
            fin->Codcliente = cliente;
            fin->Diascompensacao = d.diaVencimento;
            // The company's branch is taken from the first entry of its first plan, not matched
            // against this till's branch. Without such an entry the two branch fields keep their
            // defaults.
            if (d.planosFinanc && !d.planosFinanc->planos.empty() && d.planosFinanc->planos[0] &&
                d.planosFinanc->planos[0]->dadosFiliais && !d.planosFinanc->planos[0]->dadosFiliais->filiais.empty()) {
                const auto& f = *d.planosFinanc->planos[0]->dadosFiliais->filiais[0];
                fin->Cod_filial_java = f.codigo;
                fin->Id_filial_java = sincconv::Id32(f.idFilialJava);
            }
            fin->Version = d.version.value_or(TDateTime(0));
            ok = financeiras.inserir(*fin);
        }
        if (d.planosFinanc) {
            for (const auto& plano : d.planosFinanc->planos) {
                if (!plano) continue;
                // Only the number of matching entries matters here, since a plan row holds no
                // branch. With two entries, the second pass finds the plan the first one inserted:
                // it is skipped for a new company and updated for an existing one.
                for (std::size_t n = FiliaisDaLoja(*plano, idFilial).size(); n > 0 && ok; --n) {
                    auto p = planos.buscarPorCodPlanoJava(plano->idPlano);
                    const bool novo = !p;
                    // A new company gets only the plans it lacks; an existing one also updates.
                    if (!novo && !existe) continue;
                    if (novo) {
                        p = std::make_unique<TPlanosfinanc>();
                        p->Codplano = StrZero(std::to_string(proximoPlano++), 4);
                        p->Codfinanceira = fin->Codfinanceira;
                        p->Cod_plano_java = plano->idPlano;
                        ids.push_back(plano->idPlano);
                    }
                    // Translates the plan type into the local payment form. A type outside these
                    // three leaves both fields untouched, so an existing plan keeps its form.
                    if (plano->tipoPlano == "BOLETA") {
                        p->Codformapgto = "01";
                        p->Descformapgto = "Carnet";
                    } else if (plano->tipoPlano == "CHEQUE") {
                        p->Codformapgto = "02";
                        p->Descformapgto = "Cheque_Pre_Datado";
                    } else if (plano->tipoPlano == "CARTAO") {
                        p->Codformapgto = "03";
                        p->Descformapgto = "Cartao";
                    }
                    p->Ativo = plano->ativo;
                    ok = novo ? planos.inserir(*p) : planos.alterar(*p);
                }
            }
        }
        if (!ok) return;
        AdicionaLinhaGrid(1, legenda, "Registro gravado - ID " + d.idConvenioCartao);
        ExcluiLogErro("FINANCEIRA", IdTexto(d.idConvenioCartao));
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(2, legenda, "Registro NÃO gravado - ID " + d.idConvenioCartao + ": " + e.what());
        throw plat::Exception(TraduzErroGravacao(e, legenda));
    }
}

namespace {

struct TOpcaoMenu {
    const char* opcao;
    const char* extenso;
};

// The menu entries of the till that GravaAcessos grants to each user it is called for. A row added
// here reaches existing users the next time they are written.
const TOpcaoMenu kOpcoesUsuario[] = {
    {"CADPAR", "Cadastros ->Parâmetros do ECF"},         {"USUARIO", "Cadastros ->Usuários"},
    {"CADOPER", "Cadastros ->Operadores"},                {"CDFILI", "Cadastros ->Filiais"},
    {"ATUALIZA", "Utilitários ->Atualiza Base de Dados"}, {"SAIR", "Utilitários ->Sair"},
};

// Gives the user level "1" on each option of the table, inserting the missing rows and updating
// the rest. A level changed locally for one of these options is therefore set back whenever the
// user is downloaded again.
void GravaAcessos(plat::db::Connection& conexao, const std::string& usuario) {
    for (const auto& o : kOpcoesUsuario) {
        plat::db::Query q(conexao);
        q.SetSQL("Select 1 As Achou From Acessos Where (Usuario = :PUsuario) And (SistemaC = :PSistemaC) And "
                 "(OpcaoMenu = :POpcaoMenu)");
        q.ParamByName("PUsuario").AsString(usuario);
        q.ParamByName("PSistemaC").AsString("ECF");
        q.ParamByName("POpcaoMenu").AsString(o.opcao);
        q.Open();
        const bool achou = !q.Eof() && q.FieldByName("ACHOU").AsString() == "1";
        // The query is closed here because the same object takes the text of the update or insert
        // next.
        q.Close();
        q.SetSQL(achou ? "Update Acessos Set NivelAcess = :PNivelAcess, Extenso = :PExtenso Where (Usuario = :PUsuario) "
                         "And (SistemaC = :PSistemaC) And (OpcaoMenu = :POpcaoMenu)"
                       : "Insert Into Acessos (Usuario, SistemaC, OpcaoMenu, NivelAcess, Extenso) Values (:PUsuario, "
                         ":PSistemaC, :POpcaoMenu, :PNivelAcess, :PExtenso)");
        // Both statements use the same five parameter names, so one block of values fits whichever
        // was chosen.
        q.ParamByName("PUsuario").AsString(usuario);
        q.ParamByName("PSistemaC").AsString("ECF");
        q.ParamByName("POpcaoMenu").AsString(o.opcao);
        q.ParamByName("PNivelAcess").AsString("1");
        q.ParamByName("PExtenso").AsString(o.extenso);
        q.ExecSQL();
    }
}

} // namespace

// Writes the user, then the till operator with the same login, then the menu rights. The login is
// the link: the operator has no web id of its own, and RetornaCodigoOperador later joins the two
// tables by it.
void TSincronizacaoJava::GravaUsuario(const dadosUsuarioJavaSincronizacaoECF& d) {
    const std::string legenda = "Usuário";
    const std::string id = std::to_string(d.idUsuarioJava);
    try {
        // Encrypted once and stored in both the user and the operator, so the two records hold the
        // same password.
        const std::string senha = Senha(d.senha);
        TCadusuaDao dao(*conexao_);
        auto u = dao.RetornaUsuario(d.usuario);
        const bool novo = !u;
        if (novo) {
            u = std::make_unique<TCadusua>();
            u->Usuario = d.usuario;
        }
        u->Senha = senha;
        u->Nome = d.nome;
        u->Ativo = d.bloqueado == "S" ? "N" : "S";
        u->Percdescmax = d.percentualMaxDesconto;
        u->Gerente = d.gerente;
        u->Version = sincconv::VersaoTexto(d.version);
        // Depends on the seller being on file already, which is why SincronizaCadastros downloads
        // the sellers before the users. If the seller is missing, the field becomes empty.
        u->Codvendedor = RetornaCodigoVendedor(d.codVend);
        u->IdUsuarioJava = sincconv::Id32(d.idUsuarioJava);
        // When the user is not written, neither the operator nor the rights are touched.
        if (!(novo ? dao.inserir(*u) : dao.alterar(*u))) return;

        TCadoperDao operadores(*conexao_);
        std::unique_ptr<TCadoper> novoOperador;
        TCadoper* o = nullptr;
        // Compares against the first 30 bytes of the login and stops at the first match. The list
        // must stay alive to the end of the method, because o points into it when an operator is
        // found.
        auto todos = operadores.buscarTodos();
        for (int i = 0; todos && i < todos->Count() && !o; ++i)
            if (todos->Get(i)->Usuario == Inicio(d.usuario, 30)) o = todos->Get(i);
        if (!o) {
            novoOperador = std::make_unique<TCadoper>();
            novoOperador->Codoper =
                StrZero(std::to_string(RetornaMaiorCodigo("CAST(CODOPER AS INTEGER)", "CADOPER") + 1), 5);
            novoOperador->Usuario = d.usuario;
            // Either way o now points to the record to fill, owned by the list or by novoOperador,
            // so the assignments below serve both cases.
            o = novoOperador.get();
        }
        o->Nome = Inicio(d.nome, 30);
        o->Senha = senha;
        o->Sangria = d.sangriaSuprimento;
        o->Cancelaitem = d.cancelaItem;
        o->Cancelavenda = d.cancelaVenda;
        o->Leiturax = "S";
        o->Leituraz = d.reducaoZ;
        o->Leituramemoria = "S";
        o->Aberturagaveta = d.aberturaGaveta;
        o->Cancelaatual = d.cancelaCupomAtual;
        o->Historicocliente = d.acessoHistoriocoCliente;
        o->Liquidadocurec = d.liquidacaoDoc;
        // The operator's flag is a number, the user's a letter: blocked "S" gives 0 here and "N"
        // there, and other values leave both active.
        o->Ativo = d.bloqueado == "S" ? 0 : 1;
        // A filled novoOperador means the search found none, so it also decides between insert and
        // update.
        if (novoOperador) operadores.inserir(*o);
        else operadores.alterar(*o);
        GravaAcessos(*conexao_, d.usuario);
        AdicionaLinhaGrid(1, legenda, "Registro gravado - COD " + id);
        ExcluiLogErro("USUARIO", d.idUsuarioJava);
    } catch (const std::exception& e) {
        AdicionaLinhaGrid(2, legenda, "Registro NÃO gravado - COD " + id + ": " + e.what());
        throw plat::Exception(TraduzErroGravacao(e, legenda));
    }
}

// The web id is stored only with the user, so the operator is reached through the login both
// share, as GravaUsuario writes it. An id of zero or less returns empty without a query, as does
// one with no operator.
std::string TSincronizacaoJava::RetornaCodigoOperador(int idUsuarioWeb) {
    if (idUsuarioWeb <= 0) return {};
    plat::db::Query q(*conexao_);
    q.SetSQL("SELECT CADOPER.CODOPER FROM CADOPER INNER JOIN CADUSUA ON CADUSUA.USUARIO = CADOPER.USUARIO AND "
             "CADUSUA.IDUSUARIOJAVA = :IDUSUARIO");
    q.ParamByName("IDUSUARIO").AsInteger(idUsuarioWeb);
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("CODOPER").AsString();
}
