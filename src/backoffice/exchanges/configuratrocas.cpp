/*
 * Loads, edits, checks and saves the parameters of merchandise exchanges, along with the users who
 * hold each permission. carregaParametros fills the fields from the database, the muda... methods
 * keep dependent choices consistent while they are edited, and confirma validates everything
 * before gravaParametros writes it in one transaction. The marks in UsuariosMarcados are tied to
 * Usuarios by position, so both must keep the same length and order. carregaParametros has to run
 * before confirma, because it also records the stock setting against which confirma detects a
 * change.
 */
#include "backoffice/exchanges/configuratrocas.h"

#include "core/conexao.h"
#include <typeinfo>

#include "core/funcoes.h"
#include "core/messageutil.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "backoffice/exchanges/motivos.h"
#include "backoffice/exchanges/permissoes.h"
#include "backoffice/exchanges/trocabo.h"
#include "backoffice/exchanges/trocadao.h"

namespace {

// Removes the dots of an account mask and then the outer blanks, so "1.01.002" and "101002"
// compare equal. A field holding only mask dots comes out empty and therefore counts as not filled
// in.
std::string SemPontos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != '.') r += c;
    return plat::Trim(r);
}

} // namespace

// Runs no query: the fields hold their initial values until carregaParametros is called.
TConfiguraTrocas::TConfiguraTrocas(plat::db::Connection& conexao, std::string codEmpresa)
    : conexao_(conexao), codEmpresa_(std::move(codEmpresa)) {}

// Lists the active users that belong to this branch or to none. Each permission's marks are then
// rebuilt with one false per user, so calling this again discards the marks made so far.
void TConfiguraTrocas::carregaUsuarios() {
    Usuarios.clear();
    plat::db::Query q(conexao_);
    q.SetSQL("Select Usuario From Cadusua Where Ativo = 'S' And Coalesce(Codempresa,'') In ('', :Codemp) Order By 1");
    q.ParamByName("Codemp").AsString(codEmpresa_);
    for (q.Open(); !q.Eof(); q.Next()) Usuarios.push_back(plat::Trim(q.Fields(0).AsString()));
    for (auto& marcados : UsuariosMarcados) marcados.assign(Usuarios.size(), false);
}

void TConfiguraTrocas::carregaPermissoes() {
    auto lista = TPermissaousuariotrocaDAO(conexao_).listar(codEmpresa_);
    if (!lista) return;
    // Row i goes to the i-th user of the lists, as far as both reach.
    for (int i = 0; i < lista->Count() && i < static_cast<int>(Usuarios.size()); ++i) {
        const TPermissaousuariotroca& p = *lista->GetItem(i);
        // Same order as the list assigned to Permissoes in carregaParametros: index k must mean
        // the same permission in both, and it has to agree with the Permissao values used as
        // indexes elsewhere.
        const int flags[5] = {p.Semdocumentodeorigem, p.Trocaprecopromocional, p.Alterarcreditodoitem,
                              p.Reimprimircomprovante, p.Alterardatadatroca};
        // A user's flag counts only while the permission itself is on, so a permission that is off
        // starts with nobody marked even if the stored rows still hold a 1.
        for (int k = 0; k < 5; ++k)
            if (Permissoes[static_cast<size_t>(k)] && flags[k] == 1) UsuariosMarcados[static_cast<size_t>(k)][static_cast<size_t>(i)] = true;
    }
}

// Brings the stored parameters and the users' permissions into the fields. When there is no
// parameter row the fields keep the values they had, and only the user list and the stock baseline
// are refreshed.
void TConfiguraTrocas::carregaParametros() {
    try {
        // Comes first because carregaPermissoes writes into marks by user position, and those
        // vectors get their size here.
        carregaUsuarios();
        auto p = TParamtrocasDao(conexao_).buscar();
        if (p) {
            Movimentacaodeestoque = p->Movimentacaodeestoque;
            Codoperdoctoident = p->Codoperdoctoident;
            Codoperdoctonaoident = p->Codoperdoctonaoident;
            Emitecomprovantedetroca = p->Emitecomprovantedetroca;
            // The options tested with > 0 take any positive number as on, whereas Informarvendedor
            // is on only for exactly 1: a stored 2 would switch this one on and that one off.
            Consideraacrescimo = p->Consideraacrescimo > 0;
            Visualizapedidosfaturados = p->Visualizapedidosfaturados > 0;
            Qtdepadraodiasconsulta = p->Qtdepadraodiasconsulta;
            Qtdepadraodocumentos = p->Qtdepadraodocumentos;
            Geracreditofinaltroca = p->Geracreditofinaltroca;
            Mascaraquant = p->Mascaraquant;
            Mascaravalor = p->Mascaravalor;
            Informarvendedor = p->Informarvendedor == 1;
            // Narrows the stored number to 0, 1 or 2; anything else, such as 3 or -1, becomes 0,
            // which means no abatement to the checks in confirma.
            Abaterfinanceiro = p->Abaterfinanceiro == 2 ? 2 : p->Abaterfinanceiro == 1 ? 1 : 0;
            Contacxdev = p->Abaterfinanceirocontacxdev;
            Contacxexc = p->Abaterfinanceirocontacxexc;
            Permissoes = {p->Permiteitemsemdoctoorigem > 0, p->Trocaitemprecopromocional > 0,
                          p->Alteracreditoitem > 0, p->Permitereimpressao > 0, p->Alteradatadatroca > 0};
            // Accounts are dropped when the choices just loaded do not enable them, the same rule
            // that mudaGeraCredito and mudaAbatimento apply after each edit.
            if (!ContasHabilitadas()) Contacxdev.clear(), Contacxexc.clear();
            carregaPermissoes();
        }
        // Baseline for confirma: its questions about pending exchanges are asked only when the
        // field differs from this value.
        movimentacaoCarregada_ = Movimentacaodeestoque;
        for (int k = 0; k < 5; ++k)
            if (!Permissoes[static_cast<size_t>(k)]) mudaPermissao(static_cast<Permissao>(k), false);
    } catch (const std::exception& e) {
        // Adds the concrete exception type to the message, since rethrowing as plat::Exception
        // would otherwise lose it. The type name's spelling depends on the compiler.
        throw plat::Exception(std::string(e.what()) + "\r" + typeid(e).name());
    }
}

// Returns code and description of the active operations allowed for exchanges, with or without an
// identified origin document. The result depends on the current Movimentacaodeestoque: 0 asks for
// operations that update stock ('S'), any other value for those that do not ('N'). A change of
// that field therefore gives a different list on the next call.
std::vector<std::pair<std::string, std::string>> TConfiguraTrocas::tiposOperacao(bool identificado) const {
    std::vector<std::pair<std::string, std::string>> lista;
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("Select Cdoperc.Codoper, Cdoperc.Descricao From Cdoperc Where Cdoperc.Tpoperacao = 'A'"
                         " And Cdoperc.Devvenda = ") +
             (identificado ? "'S'" : "'N'") +
             " And ((Cdoperc.Gravacusto = 'N') Or (Coalesce(Cdoperc.Gravacusto,'') = '')) And Cdoperc.Ativo = 'S'"
             " And Cdoperc.Atualest = :Estoque AND CDOPERC.COMISSAO = 'N'");
    q.ParamByName("Estoque").AsString(Movimentacaodeestoque == 0 ? "S" : "N");
    for (q.Open(); !q.Eof(); q.Next())
        lista.emplace_back(plat::Trim(q.Fields(0).AsString()), plat::Trim(q.Fields(1).AsString()));
    return lista;
}

// Clears each chosen operation that the current list no longer offers, as can happen after
// Movimentacaodeestoque changes. Blank codes are left alone, and no message is shown.
void TConfiguraTrocas::filtraTiposOperacao() {
    auto limpa = [&](std::string& codigo, bool identificado) {
        if (plat::Trim(codigo).empty()) return;
        for (const auto& [c, d] : tiposOperacao(identificado))
            if (c == plat::Trim(codigo)) return;
        codigo.clear();
    };
    limpa(Codoperdoctoident, true);
    limpa(Codoperdoctonaoident, false);
}

// Returns code and description of the cash accounts, debit ones ('D') for returns and credit ones
// ('C') for exclusions, sorted by description.
std::vector<std::pair<std::string, std::string>> TConfiguraTrocas::contasCaixa(bool devolucao) const {
    std::vector<std::pair<std::string, std::string>> lista;
    plat::db::Query q(conexao_);
    q.SetSQL(std::string("SELECT CONTACX, DESCRICAO, DC FROM PCONTAS WHERE DC = ") + (devolucao ? "'D'" : "'C'") +
             " ORDER BY DESCRICAO");
    for (q.Open(); !q.Eof(); q.Next())
        lista.emplace_back(plat::Trim(q.Fields(0).AsString()), plat::Trim(q.Fields(1).AsString()));
    return lista;
}

// Keeps credit generation and financial abatement from conflicting: 1 in one field forces the
// other to 0, and 2 turns a 1 in the other into 2. With Abaterfinanceiro at 1, choosing 2 here
// leaves both at 2; with it at 0, it stays 0.
void TConfiguraTrocas::mudaGeraCredito(int escolha) {
    Geracreditofinaltroca = escolha;
    if (escolha == 1) Abaterfinanceiro = 0;
    else if (escolha == 2 && Abaterfinanceiro == 1) Abaterfinanceiro = 2;
    if (!ContasHabilitadas()) Contacxdev.clear(), Contacxexc.clear();
}

// Mirror of mudaGeraCredito with the two fields swapped; a change to the rule has to be made in
// both.
void TConfiguraTrocas::mudaAbatimento(int escolha) {
    Abaterfinanceiro = escolha;
    if (escolha == 1) Geracreditofinaltroca = 0;
    else if (escolha == 2 && Geracreditofinaltroca == 1) Geracreditofinaltroca = 2;
    if (!ContasHabilitadas()) Contacxdev.clear(), Contacxexc.clear();
}

// Switching a permission off also forgets its users, so switching it on again starts with nobody
// marked. The assign gives the marks the length of Usuarios, which gravaParametros relies on when
// it indexes them.
void TConfiguraTrocas::mudaPermissao(Permissao p, bool marcado) {
    Permissoes[p] = marcado;
    if (!marcado) UsuariosMarcados[p].assign(Usuarios.size(), false);
}

// Looks the code up in the form StrZero gives it at width 3 and, when found, writes that form back
// to the field. Otherwise it alerts, empties the field and refuses, pointing to the Geral tab.
bool TConfiguraTrocas::validaTpo(std::string& codigo, bool identificado, const char* mensagem) {
    const std::string preenchido = StrZero(plat::Trim(codigo), 3);
    for (const auto& [c, d] : tiposOperacao(identificado))
        if (c == preenchido) {
            codigo = preenchido;
            return true;
        }
    // The sentence alone does not say which of the two fields is wrong, nor that it was left blank.
    const std::string campo = identificado ? "Documento de Origem Identificado" : "Documento de Origem Não Identificado";
    // Copied before the field is cleared below, because the message has to tell a blank field from
    // a code that is not in the list.
    const std::string digitado = plat::Trim(codigo);
    TMessageUtil::alerta(std::string(mensagem) + "\r" +
                         (digitado.empty() ? "O campo \"" + campo + "\" está vazio: informe a operação."
                                           : "A operação \"" + preenchido + "\" do campo \"" + campo +
                                                 "\" não está na lista das operações permitidas."));
    codigo.clear();
    return recusa(TAbaConfiguracao::Geral);
}

bool TConfiguraTrocas::validaTpoIdentificado() {
    return validaTpo(Codoperdoctoident, true, "Tipo de operação não é válido para troca de mercadorias");
}

bool TConfiguraTrocas::validaTpoNaoIdentificado() {
    return validaTpo(Codoperdoctonaoident, false, "Tipo de operação não é válido para troca de mercadorias.");
}

// Accepts a blank account, and anything at all while the accounts are disabled; requiring them to
// be filled in is left to confirma. Both sides are compared without dots, so the typed mask need
// not match the stored one.
bool TConfiguraTrocas::validaContaCaixa(bool devolucao) {
    // A reference, so that clearing it after a failed lookup empties the field itself.
    std::string& conta = devolucao ? Contacxdev : Contacxexc;
    if (!ContasHabilitadas() || SemPontos(conta).empty()) return true;
    for (const auto& [c, d] : contasCaixa(devolucao))
        if (SemPontos(c) == SemPontos(conta)) return true;
    TMessageUtil::alerta("Conta caixa não cadastrada.");
    conta.clear();
    return recusa(TAbaConfiguracao::Geral);
}

// Runs the checks in order and stops at the first refusal, so at most one blocking problem is
// reported per attempt. Nothing is written until all of them pass, but the fields may already have
// changed: operation codes are normalized or cleared, and a refused stock change is undone.
bool TConfiguraTrocas::confirma() {
    if (!validaTpoIdentificado()) return false;
    if (!validaTpoNaoIdentificado()) return false;
    if (Qtdepadraodocumentos <= 0) {
        TMessageUtil::alerta("Quantidade de documentos não pode ser menor ou igual a zero.");
        return recusa(TAbaConfiguracao::Geral);
    }
    if (Qtdepadraodiasconsulta <= 0) {
        TMessageUtil::alerta("Número de dias para consulta não pode ser menor ou igual a zero.");
        return recusa(TAbaConfiguracao::Geral);
    }
    if (Movimentacaodeestoque != movimentacaoCarregada_) {
        // Exchanges whose stock is still to be processed block the change outright. The field goes
        // back to the loaded value, so the next attempt does not meet the same refusal.
        if (TTrocaBO::get().existeEstoqueNaoProcessado()) {
            TMessageUtil::informacao("Existem trocas com processamento de estoque pendente.\r"
                                     "Não é permitido alterar esse parâmetro nessa situação.");
            Movimentacaodeestoque = movimentacaoCarregada_;
            return recusa(TAbaConfiguracao::Geral);
        }
        // Here the user decides. The question appears only if such items exist, and declining
        // restores the loaded value just as above.
        if (TTrocaBO::get().existeItemSemPedido() &&
            !TMessageUtil::confirmacao(
                "Existem trocas que ainda não foram importadas para a nota fiscal.                     \r"
                "Ao alterar esse parâmetro as trocas já feitas não poderão ser importadas para a nota. \r"
                "Faça a importação dessas notas antes de mudar o parâmetro. \r"
                "Deseja continuar com essa alteração?")) {
            Movimentacaodeestoque = movimentacaoCarregada_;
            return recusa(TAbaConfiguracao::Geral);
        }
    }
    // A notice only: the answer is not used, and the save goes on even with no motive registered.
    if (!TTroca_motivosDao(conexao_).listar())
        TMessageUtil::confirmacao("Todo item de troca exige a informação de um motivo cadastrado, porém não existe"
                                  " nenhum cadastrado.\rCadastre os motivos em: Movimentos -> Trocas -> Motivos de"
                                  " trocas.");
    struct Exigencia {
        Permissao p;
        const char* texto;
    };
    // Only these three permissions demand at least one marked user; SemDocumento and
    // PrecoPromocional may be on with nobody marked.
    for (const Exigencia& e : {Exigencia{AlterarCredito, "Informe um ou mais usuários que possam fazer alteração no"
                                                         " crédito gerado."},
                               Exigencia{Reimprimir, "Informe um ou mais usuários que possam fazer reimpressão do"
                                                     " comprovante da troca."},
                               Exigencia{AlterarData, "Informe um ou mais usuários que possam alterar a data de"
                                                      " troca."}}) {
        if (!Permissoes[e.p]) continue;
        bool algum = false;
        for (bool m : UsuariosMarcados[e.p]) algum = algum || m;
        if (!algum) {
            TMessageUtil::informacao(e.texto);
            return recusa(TAbaConfiguracao::Permissoes);
        }
    }
    // Any form of abatement needs both accounts, and the text names which one is missing. With a
    // return account of "1.01" and an exclusion account of ".", the second counts as blank and the
    // exclusion message is shown.
    if (Abaterfinanceiro != 0) {
        const bool semDev = SemPontos(Contacxdev).empty(), semExc = SemPontos(Contacxexc).empty();
        const char* texto = semDev && semExc
                                ? "Contas caixa para abatimento financeiro ao final da troca não podem ficar em branco."
                            : semDev ? "Conta caixa de devolução para abatimento financeiro ao final da troca não pode"
                                       " ficar em branco."
                            : semExc ? "Conta caixa de exclusão para abatimento financeiro ao final da troca não pode"
                                       " ficar em branco."
                                     : nullptr;
        if (texto) {
            TMessageUtil::alerta(texto);
            return recusa(TAbaConfiguracao::Geral);
        }
    }
    if (gravaParametros()) {
        TMessageUtil::informacao("Parâmetros de troca gravados com sucesso.");
        return true;
    }
    TMessageUtil::informacao("Houve um problema ao gravar os parâmetros de troca.");
    return recusa(TAbaConfiguracao::Permissoes);
}

// Writes the parameter row and the users' permissions together: if either fails, both are rolled
// back and the result is false. The fields are left as they are, so the user can try again.
bool TConfiguraTrocas::gravaParametros() {
    TConexao::get().iniciaTransacao(1, &conexao_);
    try {
        TParamtrocasDao dao(conexao_);
        auto atual = dao.buscar();
        // Starts from the stored row, so columns that are not assigned below keep their values;
        // with no row yet, a default one is used.
        TParamtrocas p = atual ? *atual : TParamtrocas();
        p.Movimentacaodeestoque = Movimentacaodeestoque;
        p.Qtdepadraodocumentos = Qtdepadraodocumentos;
        p.Qtdepadraodiasconsulta = Qtdepadraodiasconsulta;
        p.Consideraacrescimo = Consideraacrescimo ? 1 : 0;
        p.Emitecomprovantedetroca = Emitecomprovantedetroca;
        // A blank code is stored blank instead of being passed through StrZero.
        p.Codoperdoctoident = plat::Trim(Codoperdoctoident).empty() ? "" : StrZero(Codoperdoctoident, 3);
        p.Codoperdoctonaoident = plat::Trim(Codoperdoctonaoident).empty() ? "" : StrZero(Codoperdoctonaoident, 3);
        p.Mascaraquant = Mascaraquant;
        p.Mascaravalor = Mascaravalor;
        p.Permiteitemsemdoctoorigem = Permissoes[SemDocumento] ? 1 : 0;
        p.Trocaitemprecopromocional = Permissoes[PrecoPromocional] ? 1 : 0;
        p.Alteracreditoitem = Permissoes[AlterarCredito] ? 1 : 0;
        p.Permitereimpressao = Permissoes[Reimprimir] ? 1 : 0;
        p.Visualizapedidosfaturados = Visualizapedidosfaturados ? 1 : 0;
        p.Geracreditofinaltroca = Geracreditofinaltroca;
        p.Alteradatadatroca = Permissoes[AlterarData] ? 1 : 0;
        p.Informarvendedor = Informarvendedor ? 1 : 0;
        p.Abaterfinanceiro = Abaterfinanceiro;
        // Accounts are stored without dots, which is why the comparisons elsewhere also strip
        // them.
        p.Abaterfinanceirocontacxdev = SemPontos(Contacxdev);
        p.Abaterfinanceirocontacxexc = SemPontos(Contacxexc);
        // This text never reaches the user: the catch below discards it, and the throw serves only
        // to reach the rollback.
        if (!dao.atualizar(p)) throw plat::Exception("PARAMTROCAS");
        TColPermissoesProprias lista;
        // Every listed user gets an entry, in list order, even with no permission marked; such a
        // user is written with all flags at 0.
        for (size_t i = 0; i < Usuarios.size(); ++i) {
            auto u = std::make_unique<TPermissaousuariotroca>();
            u->Usuario = Usuarios[i];
            u->Semdocumentodeorigem = UsuariosMarcados[SemDocumento][i] ? 1 : 0;
            u->Trocaprecopromocional = UsuariosMarcados[PrecoPromocional][i] ? 1 : 0;
            u->Alterarcreditodoitem = UsuariosMarcados[AlterarCredito][i] ? 1 : 0;
            u->Reimprimircomprovante = UsuariosMarcados[Reimprimir][i] ? 1 : 0;
            u->Alterardatadatroca = UsuariosMarcados[AlterarData][i] ? 1 : 0;
            lista.Adiciona(std::move(u));
        }
        if (!TPermissaousuariotrocaDAO(conexao_).gravarLista(lista)) throw plat::Exception("PERMISSAOUSUARIOTROCA");
        TConexao::get().confirmaTransacao(1, &conexao_);
        // Moves the baseline only after the commit, so a failed save still counts the stock
        // setting as changed on the next confirma.
        movimentacaoCarregada_ = Movimentacaodeestoque;
        return true;
    } catch (const std::exception&) {
        TConexao::get().cancelaTransacao(1, &conexao_);
        return false;
    }
}

// Describes in words the filter of tiposOperacao, so the two must change together. For an
// unidentified document with movimentacao 1 it says "Não atualiza estoque" and "desmarcado" for
// sales returns, matching Atualest 'N' and Devvenda 'N'.
std::string TConfiguraTrocas::textoAjudaTipoOperacao(bool identificado, int movimentacao) {
    return std::string("O tipo de operação (documento de origem") + (identificado ? " " : " não ") +
           "identificado) \ra ser informado deverá possuir pelo menos as seguintes configurações: \r"
           "- Entrada via docto próprio.\r- " +
           (movimentacao == 1 ? "Não a" : "A") + "tualiza estoque.\r- Devolução de vendas (" +
           (identificado ? "" : "des") + "marcado).\r- Gravar custo (desmarcado).\r- Considerar em Comissão (desmarcado).";
}

std::string TConfiguraTrocas::textoAjudaAbatimento() {
    return "O abatimento do contas a receber em aberto ocorrerá somente quando a troca estiver vinculada a vendas a"
           " prazo, com documento de origem, que estão com o contas a receber gerado em aberto.\r\r"
           "Vendas à vista e vendas a prazo quitadas ou parcialmente quitadas sempre gerarão uma sangria (débito) na"
           " conta caixa de \"Devolução\".\r\r"
           "A conta caixa de \"Exclusão\" será utilizada quando a troca for excluída.";
}

std::string TConfiguraTrocas::textoAjudaDecimais() {
    return "Com a opção \"Desconsidera desconto do cabeçalho da venda\" desmarcada, os campos \"Valor Unitário\" e"
           " \"Valor Crédito Unitário\" da tela \"Detalhe da Troca\" serão apresentados com 4 casas decimais,"
           " para evitar diferenças de arredondamento dos descontos rateados entre os itens.";
}

std::string TConfiguraTrocas::textoAjudaVendedor() {
    return "Com esta opção marcada, ao salvar o lançamento de troca\r"
           "será solicitado obrigatoriamente o vendedor responsável.\r"
           "Caso a troca tenha sido feita com apenas um documento de\r"
           "origem, a informação do vendedor já virá preenchida.";
}
