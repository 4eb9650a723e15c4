#pragma once
// What the DAV-family writers share: keys, audit rows, the transaction of their connection and
// the reservation flag of an imported document.
#include <string>

namespace plat::db { class Connection; }
class TItem;
class TVenda;

namespace escritores {

enum Acao { Inclusao = 0, Exclusao = 1, Alteracao = 2, Desativou = 3 };

// The branch of the sale's header.
std::string Filial(const TVenda& venda);
// The audit key: the session's branch, "55" and the sale's order code.
std::string ChaveLog(const TVenda& venda);
void Log(const std::string& tabela, const std::string& chave, const std::string& texto, int acao);
std::string CodProd(const TItem& item);
bool Servico(const TItem& item);
// The user name the shared routines hold (the delivery check records it).
std::string UsuarioRotinas();
std::string UsuarioSessao();

void Inicia(plat::db::Connection& conexao);
void Confirma(plat::db::Connection& conexao);
void Cancela(plat::db::Connection& conexao) noexcept;

// Whether the item's quantity row is reserved: always, unless the document was imported as "92"
// and the lots or serials free in the session's branch, less the grid's free stock, cover it.
// A product with neither lots nor serials starts from 0.
bool ReservaQuantidade(const TItem& item, const TVenda& venda);

// The wholesale values of the sale, when it has them, under its order code and branch.
void GravaDescontoAtacado(TVenda& venda, plat::db::Connection& conexao);

} // namespace escritores
