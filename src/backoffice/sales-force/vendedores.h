#pragma once
// The salespeople registry without a window: the row of VENDEND and how the screen's fields become
// it, the next code, the switches the screen reads, the identity and contact rules, the network
// (supervisor chain, agents' links and deactivation, commission levels), the usage probes of a
// deletion, the search statement and the text-mode listing. Every outside value is bound.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plat::db { class Connection; }
class TPrintFast;

namespace vendedores {

// The types of the type group, by index: "Vendedor" V, "Atendente" A, "Colaboradores" C,
// "Supervisor" S, "Preposto" P, "Rede" R (network marketing only).
extern const std::vector<std::string> kTipos;
std::string LetraDoTipo(int indice);
// A letter outside the table is shown as "Vendedor".
int IndiceDoTipo(const std::string& letra);

// The price combo's items ("Preço 1", "Preço 2", "Preço 3", "Preço 4", "Preço Médio", "Preço
// Custo") and what each stores: 1, 2, 3, 5, 7, 6. No item (-1) stores nothing (0 here).
extern const std::vector<std::string> kPrecos;
int PrecoDoItem(int item);
// The item of a stored value; -1 for a value outside 1, 2, 3, 5, 6, 7.
int ItemDoPreco(int valor);

// Lunch hours: every blank becomes "0"; true when the text is a time of day "HH:MM:SS".
bool CorrigeHora(std::string& texto);
// The stored form: the trimmed text without ":" left-padded with "0" to 6.
std::string HoraGravada(const std::string& texto);
// The masked form of a stored "HHMMSS".
std::string HoraMostrada(const std::string& gravada);

// VENDEND as last row in code order, plus one, four digits ("0001" on an empty table; "9999" is
// followed by "0000"). A last code that is no number raises the conversion error.
std::string ProximoCod(plat::db::Connection& con);

// The switches the screen reads.
struct TParametros {
    bool temParamdav = false;           // the logged branch has a PARAMDAV row
    std::string usaVendedor2;           // PARAMDAV.USAVENDEDOR2
    int controlaVendedorVenda = 0;      // PARAMDAV.CONTROLAVENDEDORVENDA
    bool networkMarketing = false;      // PARAPDV.NETWORKMARKETING "S"
    bool usaPrecoDoVendedor = false;    // PARAPDV.USAPRECODOVENDEDOR "S"
    bool farmaciaPopular = false;       // PARACAD.CONTROLAFARMACIAPOPULAR "S"
    std::string bloqIeInvCli;           // PARACAD.BLOQIEINVCLI
    int buscaCepBrasilApi = 0;          // PARACAD.BUSCACEPBRASILAPI
    std::string bloqueiaCpfCgc;         // PARAFAT.BLOQUEIACPFCGC
};
TParametros LeParametros(plat::db::Connection& con, const std::string& codEmpresa);

// One VENDEND row as stored.
struct TVendedor {
    std::string CodVendedor, Nome, Endereco, Bairro, Estado, CodCidade, Cep, Telefone, EMail;
    double Comissao = 0;
    std::string HoraIni, HoraFim, CGCCPF, InscEst, RG, TipoVendedor, CodSupervisor, CodVendedorResponsavel,
        LinksForcaVendaPrepostos, CodFornec, CodPraca;
    std::string CodRota[10];
    std::string MudaPrecoPDV = "N", Ativo = "S", CodEmpresa, CodBarrasVend, SenhaTransf, SenhaFarmPop;
    int PrecoVendedor = 0;  // 0: not written
};

// The screen's fields as typed, before the save writes them.
struct TCamposVendedor {
    std::string Nome, Endereco, Bairro, Estado, CodCidade, Cep, Telefone, EMail;
    double Comissao = 0;
    std::string HoraIni, HoraFim, CGCCPF, InscEst, RG;
    int TipoIndice = 0;
    std::string CodSupervisor, CodVendedorResponsavel, LinksForcaVendaPrepostos, CodFornec, CodPraca;
    std::string CodRota[10];
    bool MudaPreco = false, Desativado = false;
    std::string CodEmpresa, CodBarras, Senha, SenhaFarmPop;
    int PrecoItem = -1;
    bool operator==(const TCamposVendedor&) const = default;
};
// The row the save writes from the fields: lunch "HHMMSS", digits only for CGCCPF and the phone,
// the password only for "Vendedor" and "Colaboradores", the popular-pharmacy password only with
// its switch, the price level only when one is chosen.
TVendedor DoFormulario(const TCamposVendedor& c, const std::string& codigo, const TParametros& p);

// Reads one salesperson (nothing when the code is not there).
std::optional<TVendedor> Le(plat::db::Connection& con, const std::string& codigo);
// INSERT or UPDATE by the code, in the connection's open transaction. An update leaves
// SENHAFARMPOP and PRECOVENDEDOR alone when the row does not carry them.
void Grava(plat::db::Connection& con, const TVendedor& v, bool insercao, const TParametros& p);

// --- Identity and contact rules -------------------------------------------------------------
// What a check shows and whether it passes.
struct TResultado {
    bool passa = true;
    std::string mensagem;  // empty: nothing shown
    std::string titulo;    // "Atenção", "Alerta" or empty (a plain warning box)
    bool limpa = false;    // the field is emptied
};

// The CPF/CNPJ check. `letra` is the person-type letter and is switched by the number's length
// (11 "F", 14 "J"). Mode "I" probes duplicates always, mode "A" only when the number differs
// from the one shown (`carregado`); a duplicate is refused unless BloqueiaCpfCgc is "1".
TResultado ChecaCgcCpf(plat::db::Connection& con, const std::string& texto, std::string& letra,
                       const std::string& modo, const std::string& carregado, const std::string& bloqueiaCpfCgc);
// The state: required and in ESTADOS.
TResultado ChecaEstado(plat::db::Connection& con, const std::string& estado);
// The state registration ("ISENT..." and persons pass; a state outside the 27 units passes).
TResultado ChecaInscEst(plat::db::Connection& con, const std::string& inscricao, const std::string& letra,
                        const std::string& estado, const std::string& bloqIeInvCli);
// The city, left-padded to 5, among the cities of the state; an empty code passes.
TResultado ChecaCidade(plat::db::Connection& con, std::string& codigo, const std::string& estado);
// The branch, left-padded to 2, in FILIAIS; an empty code passes.
TResultado ChecaFilial(plat::db::Connection& con, std::string& codigo);
// The badge barcode: held by another salesperson is refused.
TResultado ChecaCodBarras(plat::db::Connection& con, const std::string& barras, const std::string& codigo);
// A route code left-padded to 5 in ROTAS (empty passes).
bool RotaExiste(plat::db::Connection& con, std::string& codigo);
// Address of a postcode from the local CEP table (two rows: the second row's state and city).
struct TEnderecoCep {
    bool achou = false;
    std::string endereco, bairro, estado, codCidade;
};
TEnderecoCep BuscaCepLocal(plat::db::Connection& con, const std::string& cep);

// --- Network ---------------------------------------------------------------------------------
// The supervisor chain from `supervisor` upwards: false when it reaches `codigo` or loops.
bool FSupervisorForaDaRede(plat::db::Connection& con, const std::string& codigo, const std::string& supervisor);
// The agent-link check of an agent (type letter "P") for his responsible salesperson: the
// refusal's text, or empty.
std::string FValidaLinksPrepostos(plat::db::Connection& con, const std::string& codigo, const std::string& letra,
                                  const std::string& responsavel, const std::string& nomeResponsavel);
bool FPossuiPrepostos(plat::db::Connection& con, const std::string& codigo);
void PDesativaPrepostos(plat::db::Connection& con, const std::string& codigo);

// Commission levels of the network (COMISSAONIVEL).
struct TNivel {
    int nivel = 0;
    double valor = 0, percentual = 0;
};
std::vector<TNivel> LeNiveis(plat::db::Connection& con, const std::string& codigo);
// The level count shown for a salesperson: the rows of an agent within 1 to 10, else 1.
int ContaNiveis(plat::db::Connection& con, const std::string& codigo, const std::string& letra);
void PExcluiNiveis(plat::db::Connection& con, const std::string& codigo);
// Replaces the salesperson's levels by the given ones, in the connection's open transaction.
void GravaNiveis(plat::db::Connection& con, const std::string& codigo, const std::vector<TNivel>& niveis);

// The telephony tables exist (the goals button is hidden then).
bool FExisteTelefonia(plat::db::Connection& con);

// --- Deletion --------------------------------------------------------------------------------
// The refusal of the technicians' and the customers' probes (technicians first, and only when
// TECNICO exists): at most 10 "code-name" lines in code order, or empty.
std::string MensagemVinculos(plat::db::Connection& con, const std::string& codigo);
// The movement found: "pedido", "orçamento", "Nota fiscal" joined by commas; empty for none.
// An order counts when the salesperson is its first salesperson, or its second one while the
// order is not billed ("X").
std::string FSemMovimento(plat::db::Connection& con, const std::string& codigo);
std::string PerguntaDesativacao(const std::string& movimento);
void Desativa(plat::db::Connection& con, const std::string& codigo);
void Exclui(plat::db::Connection& con, const std::string& codigo);

// --- Search and listing ----------------------------------------------------------------------
// The search statement for the type filter (0 "Todos" ... 5 "Preposto") and the typed name, with
// the name's parameters; the work area is the parameter :CodPraca (only when `comPraca`), bound by
// the caller.
struct TSqlPesquisa {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> parametros;
};
TSqlPesquisa SqlPesquisa(int tipoFiltro, bool comPraca, bool semPrepostos, const std::string& nome);
// The route filter of the listing as a condition on the ten slots (bound :Rota).
std::string FiltroRota();
// The listing's header and its lines (three a salesperson, 160 columns). `rota` empty: every
// salesperson; `mostraDesativados` "N" skips the inactive ones.
void PreparaCabecalho(TPrintFast& impressora);
void ImprimeVendedores(TPrintFast& impressora, plat::db::Connection& con, const std::string& rota,
                       const std::string& mostraDesativados);

} // namespace vendedores
