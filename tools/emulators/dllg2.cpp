// Stand-in for "DLLG2.DLL", the named-command protocol library, and for "DLLG2_Gerador.DLL"
// (Gera_AtoCotepe1704), over the shared fiscal model. A command is a name and a list of named
// parameters; its outcome is an error code read afterwards and return values "Name= value"
// (dates and times between "#", texts between double quotes). Registers are read by commands
// ("LeInteiro" with "NomeInteiro" ...) or through the command text "DLLG2_LeRegistrador" writes.
// Scripts: "cmd:<command>" with "result" makes that command fail with the code (the model then
// does nothing) and "answer" replaces its answer text; "Gera_AtoCotepe1704" with "result".
#include "dllg2.h"

#include <cstring>
#include <deque>
#include <tuple>

#include "arquivos.h"

namespace emu::g2 {

// The state is built on the first call and lives until the process ends, so every exported
// function and helper that calls this sees the same channels, pending print chunks, coupon message
// lines and report names.
Estado& G() {
    static Estado g;
    return g;
}

// Cuts a "dd/mm/yyyy" text, dropping whatever follows the date: "15/03/2024" gives "15/03/24", or
// "15/03/2024" with anoLongo. A text under 10 characters comes back unchanged, which also keeps
// substr from throwing.
std::string Data(const std::string& d, bool anoLongo) {
    if (d.size() < 10) return d;
    return d.substr(0, 6) + (anoLongo ? d.substr(6, 4) : d.substr(8, 2));
}

// Builds the 470-character record of the last reduction by overwriting fields in a row of zeros,
// so a field not written here reads as zeros. With an empty fiscal memory only the grand total is
// filled, taken from the running model.
std::string RegistroUltimaReducao() {
    auto& m = M();
    std::string r(470, '0');
    // Positions count from 1, hence the minus one. Replacing as many characters as are written
    // keeps the record at 470; a field must end inside it, as the last one does (463 to 468).
    auto poe = [&](std::size_t pos, const std::string& v) { r.replace(pos - 1, v.size(), v); };
    const RegistroMF* z = m.memoriaFiscal.empty() ? nullptr : &m.memoriaFiscal.back();
    poe(3, Digitos(z ? z->grandeTotalCent : m.grandeTotalCent, 18));
    if (z) {
        poe(35, Digitos(z->descontosCent, 14));
        // A totalizer the reduction has no entry for counts as zero instead of failing the record.
        auto total = [&](const char* k) {
            auto i = z->totais.find(k);
            return i == z->totais.end() ? 0LL : i->second;
        };
        poe(395, Digitos(total("F"), 14));
        poe(409, Digitos(total("I"), 14));
        poe(423, Digitos(total("N"), 14));
        poe(451, Digitos(z->coo, 6));
        // The date goes in without separators and with a two-digit year: "15/03/2024" becomes
        // "150324". The stored date must have the full "dd/mm/yyyy" form for these cuts to work.
        poe(463, z->data.substr(0, 2) + z->data.substr(3, 2) + z->data.substr(8, 2));
    }
    return r;
}

} // namespace emu::g2

namespace {

using emu::Erro;
using nlohmann::json;
using namespace emu::g2;

struct Parametro {
    std::string nome, valor;
    int tipo = 0;
};

// The command in progress and its outcome, one for all channels. Parameters stay until they are
// cleared, while the answers are reset at each execution. The strings live here because exported
// functions hand out pointers into them, which hold only until the string is next changed.
struct Comando {
    std::vector<Parametro> params;
    int erro = 0;
    std::vector<std::pair<std::string, std::string>> retornos;   // name, value as written
    std::string texto;        // the answer text of the last command
    std::string textoErro;
    std::string lista;
    std::string versao = "DLLG2 emulada 1.0";
};

Comando& C() {
    static Comando c;
    return c;
}

// The codes the model's refusals become (the protocol's table).
int Codigo(Erro e) {
    switch (e) {
    case Erro::Nenhum: return 0;
    case Erro::SemPapel: return 7003;
    case Erro::ValorInvalido: return 8003;
    case Erro::ZPendente: return 15009;
    case Erro::DiaEncerrado: return 15010;
    case Erro::JaFezReducao: return 15011;
    case Erro::AliquotaInvalida: return 8010;
    case Erro::ItemInexistente: return 8011;
    case Erro::TotalizadorInvalido: return 8012;
    case Erro::CupomNaoTotalizado: return 8013;
    case Erro::SemItens: return 8014;
    case Erro::HorarioVeraoIgual: return 8015;
    // Any refusal of the model without a code of its own ends up here, so a new Erro value is
    // reported as 8000 until it gets a case.
    default: return 8000;
    }
}
const int kComandoDesconhecido = 1;
// Also the answer for the date or time of a reduction that the fiscal memory does not hold.
const int kRegistradorDesconhecido = 2;
// Set before the command is looked at, so the model stays untouched when the channel is not open.
const int kCanalFechado = 11002;
const int kSemParametro = 8001;

// The first parameter with the name wins, and names must match exactly. A missing parameter and an
// empty one both give "", so use Tem where the difference matters.
std::string Param(const std::string& nome) {
    for (const auto& p : C().params)
        if (p.nome == nome) return p.valor;
    return "";
}
bool Tem(const std::string& nome) {
    for (const auto& p : C().params)
        if (p.nome == nome) return true;
    return false;
}

// A decimal text ("1,5", "1.234,56", "-2.99") in units of 10^-casas.
long long Escala(const std::string& texto, int casas) {
    std::string t;
    for (char c : texto)
        if (c != ' ') t += c;
    // One comma anywhere makes the comma the decimal mark, and dots are then skipped as thousands
    // marks. Without a comma the dot is the decimal mark, so "1.234" with 2 places is 123, not
    // 123400.
    const bool virgula = t.find(',') != std::string::npos;
    bool negativo = false, fracao = false;
    long long inteiro = 0, frac = 0;
    int digitos = 0;
    for (char c : t) {
        if (c == '-') negativo = true;
        else if ((virgula && c == ',') || (!virgula && c == '.')) fracao = true;
        else if (c >= '0' && c <= '9') {
            // Fraction digits past casas are dropped, not rounded: "0,129" with 2 places is 12.
            if (!fracao) inteiro = inteiro * 10 + (c - '0');
            else if (digitos < casas) {
                frac = frac * 10 + (c - '0');
                ++digitos;
            }
        }
    }
    // Pads a short fraction to full width: "1,5" with 3 places has read 5 and must count 500.
    while (digitos < casas) {
        frac *= 10;
        ++digitos;
    }
    long long p = 1;
    for (int i = 0; i < casas; ++i) p *= 10;
    // The sign is applied last because the integer part alone cannot carry it: "-0,50" has an
    // integer part of zero and must still give -50.
    const long long v = inteiro * p + frac;
    return negativo ? -v : v;
}

// Amounts "1.234,56" (ValorMoeda) and "1234,56" (ValorMonetario).
std::string Moeda(long long cent, bool milhar) {
    std::string i = std::to_string((cent < 0 ? -cent : cent) / 100);
    if (milhar)
        for (int k = static_cast<int>(i.size()) - 3; k > 0; k -= 3) i.insert(static_cast<std::size_t>(k), ".");
    return std::string(cent < 0 ? "-" : "") + i + "," + emu::Digitos((cent < 0 ? -cent : cent) % 100, 2);
}

// The model's tax code of the protocol's rate code: an index or a situation code.
std::string Aliquota(const std::string& codigo) {
    static const std::map<std::string, std::string> situacoes = {{"-2", "F"}, {"-3", "I"}, {"-4", "N"},
                                                                 {"-11", "FS"}, {"-12", "IS"}, {"-13", "NS"}};
    auto s = situacoes.find(codigo);
    if (s != situacoes.end()) return s->second;
    const long long n = emu::ParaInteiro(codigo);
    if (n <= 0) return "";
    return "T" + emu::Digitos(n, 2);
}

// Stores each answer twice: bare in the list that DLLG2_Retorno searches, and formatted in the
// text that DLLG2_ObtemRetornos returns. With the quote as delimiter, the value ABC reads "ABC" in
// the text only. CRLF separates entries and does not follow the last.
void Retorno(const std::string& nome, const std::string& valor, char delimitador = 0) {
    C().retornos.emplace_back(nome, valor);
    if (!C().texto.empty()) C().texto += "\r\n";
    C().texto += nome + "= ";
    if (delimitador) C().texto += delimitador;
    C().texto += valor;
    if (delimitador) C().texto += delimitador;
}

// A flag is answered under two names, so a caller may ask for the numeric or the text one.
void Indicador(bool ligado) {
    Retorno("ValorNumericoIndicador", ligado ? "1" : "0");
    Retorno("ValorTextoIndicador", ligado ? "1" : "0", '"');
}

// Registers ------------------------------------------------------------------------------------

int Indexado(const std::string& nome, const std::string& prefixo, std::string& resto) {
    if (nome.rfind(prefixo, 0) != 0) return -1;
    resto = nome.substr(prefixo.size());
    return 0;
}

// "...Reducao[n]": the reduction n of the fiscal memory (nullptr when absent).
const emu::RegistroMF* Reducao(const std::string& nome) {
    const auto a = nome.find('['), b = nome.find(']');
    if (a == std::string::npos || b == std::string::npos) return nullptr;
    const int n = static_cast<int>(emu::ParaInteiro(nome.substr(a + 1, b - a - 1)));
    for (const auto& r : M().memoriaFiscal)
        if (r.crz == n) return &r;
    return nullptr;
}

// Adds up independent bits: 1024 for an open document, 256 for no paper and 128 for a movement day
// left open past its date. An open document with no paper gives 1280.
int Indicadores() {
    auto& m = M();
    int v = 0;
    if (m.documento != emu::Documento::Nenhum) v |= 1024;
    if (m.papel == emu::Papel::SemPapel) v |= 256;
    const std::string hoje = m.DataHora("%d/%m/%Y");
    // Turns "dd/mm/yyyy" into "yyyymmdd" so that comparing text compares dates: "02/01/2024" sorts
    // before "31/12/2023" as written, but "20240102" comes after "20231231".
    auto dia = [](const std::string& d) { return d.substr(6, 4) + d.substr(3, 2) + d.substr(0, 2); };
    // The empty test must come first, since cutting up an empty date would throw.
    if (!m.dataMovimento.empty() && !m.diaEncerrado && dia(hoje) > dia(m.dataMovimento)) v |= 128;
    return v;
}

// The value of a register by kind; false when the printer has no such register.
bool LeRegistrador(const std::string& tipo, const std::string& nome) {
    auto& m = M();
    if (tipo == "LeInteiro") {
        // Maps names to members of the model rather than to values, so the static table is built
        // once and still reads the current counter at each call.
        static const std::map<std::string, int emu::ModeloFiscal::*> contadores = {
            {"CRO", &emu::ModeloFiscal::cro}, {"COO", &emu::ModeloFiscal::coo}, {"ECF", &emu::ModeloFiscal::numeroEcf},
            {"CRZ", &emu::ModeloFiscal::crz}, {"GNF", &emu::ModeloFiscal::gnf}};
        long long v = 0;
        if (auto c = contadores.find(nome); c != contadores.end()) v = m.*(c->second);
        else if (nome == "EstadoFiscal") v = m.documento == emu::Documento::Nenhum ? 1 : 2;
        else if (nome == "Indicadores") v = Indicadores();
        else return false;
        Retorno("ValorInteiro", std::to_string(v));
        return true;
    }
    if (tipo == "LeTexto") {
        std::string v;
        if (nome == "NumeroSerieECF") v = m.serie;
        else if (nome == "VersaoSW") v = m.firmware;
        else if (nome == "DadosUltimaReducaoZ") v = RegistroUltimaReducao();
        else return false;
        Retorno("ValorTexto", v, '"');
        return true;
    }
    if (tipo == "LeMoeda") {
        long long v = 0;
        std::string resto;
        // Looked up before the name is examined; names without brackets simply get nullptr.
        // Through total and the checks below, a missing reduction then reads as zero here, whereas
        // LeData and LeHora refuse it.
        const emu::RegistroMF* z = Reducao(nome);
        auto total = [&](const char* k) {
            if (!z) return 0LL;
            auto i = z->totais.find(k);
            return i == z->totais.end() ? 0LL : i->second;
        };
        if (nome == "GT") v = m.grandeTotalCent;
        else if (nome == "TotalDiaVendaLiquida") {
            // The day's net sales are not stored as such; they are the sum of all the day's
            // totalizers.
            for (const auto& [k, t] : m.totaisDia) v += t;
        } else if (nome.rfind("CancelamentosICMSReducao[", 0) == 0) v = z ? z->cancelamentosCent : 0;
        else if (nome.rfind("CancelamentosISSQNReducao[", 0) == 0) v = 0;
        else if (nome.rfind("TotalAliquotaFS1Reducao[", 0) == 0) v = total("FS");
        else if (nome.rfind("TotalAliquotaIS1Reducao[", 0) == 0) v = total("IS");
        else if (nome.rfind("TotalAliquotaNS1Reducao[", 0) == 0) v = total("NS");
        else if (Indexado(nome, "TotalAliquota", resto) == 0 && resto.size() > 2) {
            // The FS, IS and NS names must be tested before this general prefix, which they share,
            // or their letters would be taken for an index. In "TotalAliquota03Reducao[12]" the
            // rest starts with "03", so the code of m.aliquotas[3] is looked up in the totals of
            // reduction 12.
            const std::size_t i = static_cast<std::size_t>(emu::ParaInteiro(resto.substr(0, 2)));
            v = i < m.aliquotas.size() ? total(m.aliquotas[i].codigo.c_str()) : 0;
        } else if (Indexado(nome, "Aliquota", resto) == 0 && resto.size() > 2) {
            const std::size_t i = static_cast<std::size_t>(emu::ParaInteiro(resto.substr(0, 2)));
            // An index past the end of the table answers zero and still counts as a known
            // register.
            v = i < m.aliquotas.size() ? m.aliquotas[i].centesimos : 0;
        } else return false;
        Retorno("ValorMoeda", Moeda(v, true));
        Retorno("ValorMonetario", Moeda(v, false));
        return true;
    }
    if (tipo == "LeIndicador") {
        std::string resto;
        if (nome == "DiaAberto") Indicador(!m.dataMovimento.empty() && !m.diaEncerrado);
        else if (nome == "HorarioVerao") Indicador(m.horarioVerao);
        else if (nome == "DocumentoAberto") Indicador(m.documento != emu::Documento::Nenhum);
        else if (nome == "SensorGaveta") Indicador(m.gavetaAberta);
        else if (nome == "SensorPoucoPapel") Indicador(m.papel == emu::Papel::PoucoPapel);
        else if (nome == "SemPapel") Indicador(m.papel == emu::Papel::SemPapel);
        else if (Indexado(nome, "Aliquota", resto) == 0 && resto.size() > 2) {
            const std::size_t i = static_cast<std::size_t>(emu::ParaInteiro(resto.substr(0, 2)));
            // Only table entries whose code starts with "T" count as rates; other entries, and
            // indexes past the end, answer 0. The bounds test must stay first.
            Indicador(i < m.aliquotas.size() && m.aliquotas[i].codigo[0] == 'T');
        } else return false;
        return true;
    }
    if (tipo == "LeData" || tipo == "LeHora") {
        // Dates and times share one branch: the same names serve both kinds, and tipo decides
        // which half is returned and under which name.
        const bool data = tipo == "LeData";
        std::string v;
        if (nome == "Data") v = data ? m.DataHora("%d/%m/%y") : m.DataHora("%H:%M:%S");
        else if (nome == "DataAbertura") v = Data(m.DataMovimento(), false);
        else if (nome == "DataUltimaVersaoInstalada") v = "15/01/20";
        else if (nome == "HoraUltimaVersaoInstalada" || nome == "Hora") v = nome == "Hora" ? m.DataHora("%H:%M:%S") : "10:30:00";
        else if (nome == "DataUltimoDoc" || nome == "HoraUltimoDoc") {
            // With no document stored yet, the current date and time stand in for the last one. In
            // "dd/mm/yyyy hh:mm:ss" the date is the first 10 characters and the time starts at 11,
            // after the space.
            const std::string dh = m.mfd.empty() ? m.DataHora("%d/%m/%Y %H:%M:%S") : m.mfd.back().dataHora;
            v = data ? Data(dh.substr(0, 10), false) : dh.substr(11);
        } else if (nome.rfind("DataReducao[", 0) == 0 || nome.rfind("HoraReducao[", 0) == 0) {
            const emu::RegistroMF* z = Reducao(nome);
            // An absent reduction is an unknown register, not an empty date.
            if (!z) return false;
            v = data ? Data(z->data, false) : "23:59:00";
        } else return false;
        Retorno(data ? "ValorData" : "ValorHora", v, '#');
        return true;
    }
    return false;
}

// Commands -------------------------------------------------------------------------------------

int Pagamento() {
    auto& m = M();
    const std::string codigo = Param("CodMeioPagamento");
    std::string nome = codigo == "-2" ? "Dinheiro" : Param("NomeMeioPagamento");
    if (nome.empty()) nome = codigo;
    if (nome.empty()) return kSemParametro;
    const long long valor = Escala(Param("Valor"), 2);
    // The same command pays both kinds of document; the one that is open decides which total the
    // payment goes to.
    if (m.documento == emu::Documento::NaoFiscal) return Codigo(m.PagaNaoFiscal(nome, valor));
    return Codigo(m.Paga(nome, valor));
}

// Tells whether a non-fiscal totalizer is passed to the model as an outflow. The option list
// replaces the default instead of adding to it: once present, "SA" counts only if listed. Its
// entries must be strings, or the JSON conversion throws.
bool Saida(const std::string& totalizador) {
    const auto& o = E().opcoes;
    if (!o.contains("bleed_totalizers")) return totalizador == "SA";
    for (const auto& t : o["bleed_totalizers"])
        if (t.get<std::string>() == totalizador) return true;
    return false;
}

// Splits at LF and drops every CR, so both line-end styles work. Empty lines in the middle are
// kept, while a final line end adds no extra line: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::string l;
    for (char c : texto) {
        if (c == '\n') {
            r.push_back(l);
            l.clear();
        } else if (c != '\r') {
            l += c;
        }
    }
    if (!l.empty()) r.push_back(l);
    return r;
}

// Printed text comes back in chunks of at most 480 characters, lines ending in LF.
void Imprime(const std::vector<std::string>& linhas) {
    // A new report discards chunks of the previous one that were not read.
    G().impressao.clear();
    std::string peca;
    for (const auto& l : linhas) {
        // The added 1 is the LF. With lines of 48 characters each takes 49, so nine make 441; the
        // tenth would reach 490, so the chunk is closed and the line starts the next one.
        if (peca.size() + l.size() + 1 > 480) {
            G().impressao.push_back(peca);
            peca.clear();
        }
        peca += l + "\n";
    }
    if (!peca.empty()) G().impressao.push_back(peca);
}

// Runs one command on the model, taking its input from the shared parameters and leaving answers
// through Retorno. The result is 0 or a protocol code, with the model's own refusals translated by
// Codigo.
int Executa(const std::string& comando) {
    auto& m = M();
    auto& g = G();
    if (comando == "LeInteiro" || comando == "LeTexto" || comando == "LeMoeda" || comando == "LeData" ||
        comando == "LeHora" || comando == "LeIndicador") {
        static const std::map<std::string, std::string> nomes = {
            {"LeInteiro", "NomeInteiro"}, {"LeTexto", "NomeTexto"}, {"LeMoeda", "NomeDadoMonetario"},
            {"LeData", "NomeData"},       {"LeHora", "NomeHora"},   {"LeIndicador", "NomeIndicador"}};
        // The lookup cannot throw, because the table has the same six commands as the test above;
        // a new reading command must be added to both.
        return LeRegistrador(comando, Param(nomes.at(comando))) ? 0 : kRegistradorDesconhecido;
    }
    if (comando == "LeImpressao") {
        // Each call hands out the oldest chunk and removes it. When none is left the answer is an
        // empty text with success, so a caller reads until it gets an empty one.
        std::string peca;
        if (!g.impressao.empty()) {
            peca = g.impressao.front();
            g.impressao.erase(g.impressao.begin());
        }
        Retorno("TextoImpressao", peca, '"');
        return 0;
    }
    if (comando == "AbreCupomFiscal") {
        // Lines gathered for an earlier coupon, perhaps a cancelled one, must not be printed at
        // the foot of the new one.
        g.mensagemCupom.clear();
        return Codigo(m.AbreCupom());
    }
    if (comando == "VendaDeItem" || comando == "VendeItem") {
        // The rate is checked before the model is called, so a bad code sells nothing. Quantity
        // goes in thousandths and price in cents: "1,5" at "2,99" is passed as 1500 and 299.
        const std::string aliquota = Aliquota(Param("CodAliquota"));
        if (aliquota.empty()) return Codigo(Erro::AliquotaInvalida);
        return Codigo(m.VendeItem(Param("CodProduto"), Param("NomeProduto"), aliquota, Escala(Param("Quantidade"), 3),
                                  Escala(Param("PrecoUnitario"), 2), 0));
    }
    if (comando == "AcresceItemFiscal") {
        // A negative surcharge is how the protocol sends a discount: "-2,99" becomes a discount of
        // 299 cents.
        const long long v = Escala(Param("ValorAcrescimo"), 2);
        // The model keeps discounts only; a surcharge of an item is accepted and not totalled.
        return v < 0 ? Codigo(m.DescontoItem(-v)) : (m.itens.empty() ? Codigo(Erro::SemItens) : 0);
    }
    if (comando == "AcresceSubtotal") return Codigo(m.AjustaSubtotal(Escala(Param("ValorAcrescimo"), 2)));
    if (comando == "CancelaItemFiscal") return Codigo(m.CancelaItem(static_cast<int>(emu::ParaInteiro(Param("NumItem")))));
    if (comando == "PagaCupom") return Pagamento();
    if (comando == "EncerraDocumento") {
        if (m.documento == emu::Documento::Cupom) {
            // Works on a copy, so that if the model refuses to close, a second attempt does not
            // print the promotional text twice. The lines kept by ImprimeTexto come first.
            std::vector<std::string> mensagem = g.mensagemCupom;
            for (const auto& l : Linhas(Param("TextoPromocional"))) mensagem.push_back(l);
            return Codigo(m.FechaCupom(mensagem));
        }
        if (m.documento == emu::Documento::Nenhum) return 8000;
        return Codigo(m.FechaNaoFiscal());
    }
    if (comando == "CancelaCupom") return Codigo(m.CancelaCupom());
    if (comando == "AbreCreditoDebito" || comando == "EstornaCreditoDebito") return Codigo(m.AbreNaoFiscal(true));
    if (comando == "ReimprimeViaCreditoDebito") return m.ultimoDocumento == "CV" ? 0 : 8000;
    if (comando == "AbreCupomNaoFiscal") return Codigo(m.AbreNaoFiscal(false));
    if (comando == "EmiteItemNaoFiscal") {
        // An item may be sent without opening a document first; one is then opened here, and if
        // that is refused the item is not recorded.
        if (m.documento == emu::Documento::Nenhum)
            if (Erro e = m.AbreNaoFiscal(false); e != Erro::Nenhum) return Codigo(e);
        const std::string codigo = Param("CodNaoFiscal");
        return Codigo(m.RegistraNaoFiscal(codigo, Escala(Param("Valor"), 2), Saida(codigo)));
    }
    if (comando == "AbreGerencial") {
        const std::string codigo = Param("CodGerencial");
        // The code must be present, but it is not handed to the model, which opens the same kind
        // of report for any code.
        if (codigo.empty()) return kSemParametro;
        return Codigo(m.AbreGerencial());
    }
    if (comando == "DefineGerencial") {
        // The key is brought to two digits, here and in LeGerencial, so that "3" and "03" name the
        // same report.
        g.gerenciais[emu::Digitos(emu::ParaInteiro(Param("CodGerencial")), 2)] = Param("NomeGerencial");
        return 0;
    }
    if (comando == "LeGerencial") {
        auto i = g.gerenciais.find(emu::Digitos(emu::ParaInteiro(Param("CodGerencial")), 2));
        // A report that was never named answers an empty text and still succeeds.
        Retorno("NomeGerencial", i == g.gerenciais.end() ? "" : i->second, '"');
        return 0;
    }
    if (comando == "ImprimeTexto") {
        // Inside a coupon free text is not printed at once but kept for the closing message;
        // elsewhere it goes straight to the model, which may refuse it.
        if (m.documento == emu::Documento::Cupom) {
            for (const auto& l : Linhas(Param("TextoLivre"))) g.mensagemCupom.push_back(l);
            return 0;
        }
        return Codigo(m.LinhaNaoFiscal(Param("TextoLivre")));
    }
    if (comando == "AvancaPapel") return 0;
    if (comando == "AbreGaveta") {
        m.AbreGaveta();
        return 0;
    }
    // With EntradaHV, "1" turns summer time on and any other value turns it off; without it, the
    // command flips the current state.
    if (comando == "AcertaHorarioVerao")
        return Codigo(m.HorarioVerao(Tem("EntradaHV") ? Param("EntradaHV") == "1" : !m.horarioVerao));
    if (comando == "EmiteLeituraX") return Codigo(m.LeituraX());
    if (comando == "EmiteReducaoZ") return Codigo(m.ReducaoZ());
    if (comando == "EmiteLeituraMF") {
        // Without a range the whole fiscal memory is read, the upper limit being far above any
        // real reduction number. ReducaoFinal is looked at only when ReducaoInicial is present.
        int ini = 1, fim = 1 << 30;
        if (Tem("ReducaoInicial")) {
            ini = static_cast<int>(emu::ParaInteiro(Param("ReducaoInicial")));
            fim = static_cast<int>(emu::ParaInteiro(Param("ReducaoFinal")));
        }
        // With "S" the lines are queued for LeImpressao instead of being printed, hence the
        // negated flag given to the model.
        const bool arquivo = Param("Destino") == "S";
        const auto linhas = m.LeituraMemoriaFiscal(ini, fim, !arquivo);
        if (arquivo) Imprime(linhas);
        return 0;
    }
    if (comando == "EmiteLeituraFitaDetalhe") {
        std::vector<std::string> linhas;
        // Without COOInicial the whole tape is taken and the limits below are not used. With it,
        // both ends of the range are included.
        const bool porCoo = Tem("COOInicial");
        const long long a = emu::ParaInteiro(Param("COOInicial")), b = emu::ParaInteiro(Param("COOFinal"));
        for (const auto& d : m.mfd) {
            if (porCoo && (d.coo < a || d.coo > b)) continue;
            linhas.push_back("COO:" + emu::Digitos(d.coo, 6) + " " + d.tipo + " " + d.dataHora);
            for (const auto& l : d.linhas) linhas.push_back(l);
        }
        if (Param("Destino") == "S") Imprime(linhas);
        return 0;
    }
    return kComandoDesconhecido;
}

// Callers may pass null for any text; building a std::string from a null pointer would be
// undefined.
std::string Texto(const char* s) { return s ? s : ""; }

// Copies at most tamanho - 1 characters and always adds the terminator, so a buffer of 10 holds 9
// characters and a longer text is cut without notice. A null buffer or a size of zero is skipped.
void Copia(char* destino, const std::string& texto, int tamanho) {
    if (!destino || tamanho <= 0) return;
    const std::size_t n = std::min(texto.size(), static_cast<std::size_t>(tamanho - 1));
    std::memcpy(destino, texto.data(), n);
    destino[n] = '\0';
}

// Channel 0 is not looked up among the opened ones; it stands or falls with PortaComDllG2. Any
// other number must come from DLLG2_IniciaDriver and not have been closed since.
bool CanalValido(int canal) { return canal == 0 ? PortaComDllG2() : G().canais.count(canal) != 0; }

} // namespace

// ---- Channel ----------------------------------------------------------------------------------

EMU_EXPORT int DLLG2_IniciaDriver(const char* porta) {
    auto& g = G();
    // Every opening takes a fresh number, even for the same port, so a closed channel's number is
    // not handed out again and stays refused.
    const int canal = g.proximoCanal++;
    g.canais[canal] = Texto(porta);
    E().Chamada("DLLG2_IniciaDriver");
    E().Registra("DLLG2_IniciaDriver", {emu::Utf8(Texto(porta))}, canal);
    C().erro = 0;
    return canal;
}

// Speed and configuration are only recorded; the result tells whether the channel is open, 0 or
// -1.
EMU_EXPORT int DLLG2_ConfiguraDriver(int canal, int velocidade, unsigned char configuracao) {
    const int r = CanalValido(canal) ? 0 : -1;
    E().Chamada("DLLG2_ConfiguraDriver");
    E().Registra("DLLG2_ConfiguraDriver", {canal, velocidade, configuracao}, r);
    return r;
}

EMU_EXPORT void DLLG2_EncerraDriver(int canal) {
    auto& g = G();
    // Channel 0 closes all channels at once.
    if (canal == 0) g.canais.clear();
    else g.canais.erase(canal);
    E().Chamada("DLLG2_EncerraDriver");
    E().Registra("DLLG2_EncerraDriver", {canal}, nullptr);
}

EMU_EXPORT void DLLG2_DefineTimeout(int canal, int tempo) {
    E().Chamada("DLLG2_DefineTimeout");
    E().Registra("DLLG2_DefineTimeout", {canal, tempo}, nullptr);
    // Kept as one option for all channels, so DLLG2_LeTimeout returns the last value set on any of
    // them, or 30 before that.
    E().opcoes["timeout"] = tempo;
}

EMU_EXPORT int DLLG2_LeTimeout(int canal) {
    const int t = E().opcoes.value("timeout", 30);
    E().Registra("DLLG2_LeTimeout", {canal}, t);
    return t;
}

EMU_EXPORT void DLLG2_SetaArquivoLog(const char* arquivo) {
    E().Registra("DLLG2_SetaArquivoLog", {emu::Utf8(Texto(arquivo))}, nullptr);
}

// ---- Commands ---------------------------------------------------------------------------------

EMU_EXPORT void DLLG2_LimpaParams(int canal) {
    // Needed between commands: executing one does not clear its parameters, and since Param takes
    // the first match, a value left over would win over a new one of the same name.
    C().params.clear();
    E().Registra("DLLG2_LimpaParams", {canal}, nullptr);
}

EMU_EXPORT void DLLG2_AdicionaParam(int canal, const char* nome, const char* valor, int tipo) {
    C().params.push_back({Texto(nome), Texto(valor), tipo});
    E().Registra("DLLG2_AdicionaParam", {canal, emu::Utf8(Texto(nome)), emu::Utf8(Texto(valor)), tipo}, nullptr);
}

EMU_EXPORT const char* DLLG2_ListaParams(int canal, char* buffer, int tamanho) {
    (void)canal;
    // Lists the parameters in the order added, as "a=1;b=2;". The returned pointer holds until the
    // next listing, and the text there is complete even when the buffer cuts it.
    auto& c = C();
    c.lista.clear();
    for (const auto& p : c.params) c.lista += p.nome + "=" + p.valor + ";";
    Copia(buffer, c.lista, tamanho);
    return c.lista.c_str();
}

// Returns 1 on success and 0 on failure, the reverse of the stored error code, where 0 is success.
// Registers, answers and the code are then fetched with the other functions.
EMU_EXPORT int DLLG2_ExecutaComando(int canal, const char* comandoTexto) {
    auto& c = C();
    std::string comando = Texto(comandoTexto);
    // A register-reading text of DLLG2_LeRegistrador: "<command> <parameter>=<register>".
    if (const auto espaco = comando.find(' '); espaco != std::string::npos) {
        // The text is cut before anything else uses it, so scripts and the call record see the
        // bare command name. Its one parameter replaces those added earlier.
        const std::string resto = comando.substr(espaco + 1);
        comando = comando.substr(0, espaco);
        c.params.clear();
        const auto igual = resto.find('=');
        if (igual != std::string::npos) c.params.push_back({resto.substr(0, igual), resto.substr(igual + 1), 7});
    }
    // Cleared before the run, so a command that fails does not leave the previous command's answer
    // to be read as its own.
    c.retornos.clear();
    c.texto.clear();
    json parametros = json::object();
    for (const auto& p : c.params) parametros[emu::Utf8(p.nome)] = emu::Utf8(p.valor);
    const int n = E().Chamada("cmd:" + comando);
    const emu::Roteiro* s = E().Roteirizado("cmd:" + comando, n);
    if (!CanalValido(canal)) {
        // The order sets the priority: a closed channel beats a scripted result, and a scripted
        // result keeps the command from reaching the model.
        c.erro = kCanalFechado;
    } else if (s && s->resultado) {
        c.erro = static_cast<int>(*s->resultado);
    } else {
        c.erro = Executa(comando);
    }
    // Applied after the run, even when it failed, or Retorno would append to the scripted text.
    // Only the text changes: DLLG2_Retorno and DLLG2_TotalRetornos still go by the answers
    // actually produced.
    if (s && s->resposta) c.texto = *s->resposta;
    const int r = c.erro == 0 ? 1 : 0;
    E().Registra("DLLG2_ExecutaComando", {canal, emu::Utf8(comando), parametros}, c.erro);
    return r;
}

EMU_EXPORT int DLLG2_ObtemCodErro(int canal) {
    (void)canal;
    return C().erro;
}

EMU_EXPORT const char* DLLG2_ObtemNomeErro(int canal, char* buffer, int tamanho) {
    (void)canal;
    // Gives "" for no error and otherwise a name made from the number, such as "ERRO_8003".
    C().textoErro = C().erro == 0 ? "" : "ERRO_" + std::to_string(C().erro);
    Copia(buffer, C().textoErro, tamanho);
    return C().textoErro.c_str();
}

EMU_EXPORT const char* DLLG2_ObtemRetornos(int canal, char* buffer, int tamanho) {
    (void)canal;
    Copia(buffer, C().texto, tamanho);
    return C().texto.c_str();
}

EMU_EXPORT int DLLG2_TotalRetornos(int canal) {
    (void)canal;
    return static_cast<int>(C().retornos.size());
}

// Does not read the register: it writes the command text that the caller then passes to
// DLLG2_ExecutaComando. "GT" gives "LeMoeda NomeDadoMonetario=GT".
EMU_EXPORT void DLLG2_LeRegistrador(int canal, const char* registrador, char* buffer, int tamanho) {
    (void)canal;
    const std::string nome = Texto(registrador);
    // The kind of a register follows its name, as the printer's register table has it.
    std::string comando = "LeInteiro NomeInteiro=";
    static const std::map<std::string, std::string> kinds = {
        {"NumeroSerieECF", "LeTexto NomeTexto="}, {"VersaoSW", "LeTexto NomeTexto="},
        {"DadosUltimaReducaoZ", "LeTexto NomeTexto="}, {"GT", "LeMoeda NomeDadoMonetario="},
        {"TotalDiaVendaLiquida", "LeMoeda NomeDadoMonetario="}, {"Data", "LeData NomeData="},
        {"DataAbertura", "LeData NomeData="}, {"Hora", "LeHora NomeHora="},
        {"DocumentoAberto", "LeIndicador NomeIndicador="}, {"SensorGaveta", "LeIndicador NomeIndicador="},
        {"SensorPoucoPapel", "LeIndicador NomeIndicador="}, {"SemPapel", "LeIndicador NomeIndicador="},
        {"DiaAberto", "LeIndicador NomeIndicador="}, {"HorarioVerao", "LeIndicador NomeIndicador="}};
    // Names not in the table are taken for integers, so "COO" gives "LeInteiro NomeInteiro=COO"
    // and an unknown name is refused only on execution.
    if (auto k = kinds.find(nome); k != kinds.end()) comando = k->second;
    comando += nome;
    Copia(buffer, comando, tamanho);
    E().Registra("DLLG2_LeRegistrador", {canal, emu::Utf8(nome), tamanho}, nullptr);
}

EMU_EXPORT void DLLG2_Retorno(int canal, int indice, const char* nome, int tamanhoNome, char* buffer, int tamanho) {
    (void)canal;
    (void)indice;
    (void)tamanhoNome;
    const std::string n = Texto(nome);
    std::string valor;
    // Searches by name only, ignoring the index. If a name was answered twice the last value wins,
    // and a missing name gives an empty text.
    for (const auto& [k, v] : C().retornos)
        if (k == n) valor = v;
    Copia(buffer, valor, tamanho);
}

EMU_EXPORT const char* DLLG2_ObtemNomeLog(int canal, char* buffer, int tamanho) {
    (void)canal;
    Copia(buffer, "LOG.TXT", tamanho);
    return "LOG.TXT";
}

EMU_EXPORT int DLLG2_ImprimeAutenticacao() {
    // The code is returned directly and not stored, so DLLG2_ObtemCodErro still speaks of the last
    // command.
    const int r = Codigo(M().Autentica());
    E().Registra("DLLG2_ImprimeAutenticacao", json::array(), r);
    return r;
}

EMU_EXPORT const char* DLLG2_Versao(char* buffer, int tamanho) {
    Copia(buffer, C().versao, tamanho);
    return C().versao.c_str();
}

// ---- "DLLG2_Gerador.DLL" ------------------------------------------------------------------------

// The Ato Cotepe 17/04 file of one day ("dd/mm/yyyy") or one COO; -8 when the printer has nothing
// for it (a COO above its counter, a day without documents), 0 when written.
EMU_EXPORT int Gera_AtoCotepe1704(const char* porta, const char* modelo, const char* arquivo, const char* chave) {
    auto& m = M();
    const std::string k = Texto(chave);
    const int n = E().Chamada("Gera_AtoCotepe1704");
    const emu::Roteiro* s = E().Roteirizado("Gera_AtoCotepe1704", n);
    std::vector<std::string> linhas;
    int r = 0;
    // A scripted result skips the search, so with any code but -8 the file is still written,
    // holding the header line alone.
    if (s && s->resultado) {
        r = static_cast<int>(*s->resultado);
    } else if (k.find('/') != std::string::npos) {
        for (const auto& d : m.mfd)
            if (d.dataHora.substr(0, 10) == k) linhas.push_back("E14" + emu::Digitos(d.coo, 6) + d.tipo);
        if (linhas.empty()) r = -8;
    } else {
        const long long coo = emu::ParaInteiro(k);
        // Only the counter is checked, not the stored documents, so any COO from 1 up to the
        // current one gives a line with its number alone.
        if (coo <= 0 || coo > m.coo) r = -8;
        else linhas.push_back("E14" + emu::Digitos(coo, 6));
    }
    if (r != -8) {
        // The header goes in last but at the front, because only after the search is it known
        // whether there will be a file; on -8 nothing is written. A failed write replaces the
        // result with -1.
        linhas.insert(linhas.begin(), "E01" + m.serie + Texto(modelo));
        if (!emu::GravaLinhas(Texto(arquivo), linhas)) r = -1;
    }
    E().Registra("Gera_AtoCotepe1704", {emu::Utf8(Texto(porta)), emu::Utf8(Texto(modelo)), emu::Utf8(Texto(arquivo)),
                                        emu::Utf8(k)},
                 r);
    return r;
}
