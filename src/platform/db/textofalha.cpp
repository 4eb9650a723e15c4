#include "platform/db/textofalha.h"

#include <vector>

#include "platform/db/db.h"
#include "platform/messages/falhas.h"

namespace plat::db {

namespace {

constexpr std::int64_t kErroAritmetico = 335544321, kValorInvalido = 335544347, kDuplicado = 335544349,
                       kChaveEstrangeira = 335544466, kExcecao = 335544517, kRegraCheck = 335544558,
                       kChaveUnica = 335544665, kReferenciaAusente = 335544838, kReferenciasPresentes = 335544839,
                       kExcecao2 = 335544848, kValorInvalidoPara = 335544880, kTextoCortado = 335544914,
                       kNumeroForaDaFaixa = 335544916, kSemPermissao = 335544352,
                       kSemColuna = 335544578, kSemTabela = 335544580, kSemProcedimento = 335544581,
                       kEsperaEsgotada = 335544510,
                       // The engine's free-text status: it carries, among others, the row another
                       // station deleted while this one waited for it or had read it.
                       kTextoDoMotor = 335544382;
constexpr const char* kRegistroApagado = "erased record";

std::vector<std::string> LinhasDoMotor(const std::string& texto) {
    std::vector<std::string> r;
    std::string l;
    // A layer above may have added its own lines ("\r" and a type name): each is a line of its own.
    for (char c : texto) {
        if (c == '\r' || c == '\n') {
            r.push_back(l);
            l.clear();
        } else {
            l += c;
        }
    }
    r.push_back(l);
    for (auto& x : r)
        if (!x.empty() && x.front() == '-') x.erase(0, 1);
    return r;
}

// The n-th text between double quotes of the first line holding `marca`.
std::string EntreAspasDoMotor(const std::string& mensagem, const std::string& marca, int n) {
    for (const std::string& l : LinhasDoMotor(mensagem)) {
        if (l.find(marca) == std::string::npos) continue;
        std::size_t p = 0;
        for (int i = 0;; ++i) {
            const std::size_t a = l.find('"', p);
            if (a == std::string::npos) return {};
            const std::size_t b = l.find('"', a + 1);
            if (b == std::string::npos) return {};
            if (i == n) return l.substr(a + 1, b - a - 1);
            p = b + 1;
        }
    }
    return {};
}

// What follows `marca` on its line.
std::string DepoisNoMotor(const std::string& mensagem, const std::string& marca) {
    for (const std::string& l : LinhasDoMotor(mensagem))
        if (const std::size_t p = l.find(marca); p != std::string::npos) return l.substr(p + marca.size());
    return {};
}

std::string TiraAspasDoMotor(std::string s) {
    std::string r;
    for (char c : s)
        if (c != '"') r += c;
    return r;
}

std::string NaTabelaDoMotor(const std::string& tabela) { return tabela.empty() ? std::string() : " em " + tabela; }

// The kinds of refusal the clerk is told in words of their own. Without the statement that met it,
// a row another station changed or deleted while this one waited is told as either: only a read of
// the row after the failure (conflito.cpp) tells a deletion.
enum class TipoDeRecusa { Nenhum, Chave, Referencia, ReferenciaPresente, Vazio, Regra, Tamanho, Trava, Mudou };

TipoDeRecusa TipoDeRecusaPorCodigos(const DbError& e) {
    if (e.HasCode(kChaveUnica) || e.HasCode(kDuplicado)) return TipoDeRecusa::Chave;
    if (e.HasCode(kReferenciasPresentes)) return TipoDeRecusa::ReferenciaPresente;
    if (e.HasCode(kChaveEstrangeira) || e.HasCode(kReferenciaAusente)) return TipoDeRecusa::Referencia;
    if (e.HasCode(kValorInvalidoPara) || e.HasCode(kValorInvalido)) return TipoDeRecusa::Vazio;
    if (e.HasCode(kRegraCheck)) return TipoDeRecusa::Regra;
    if (e.HasCode(kTextoCortado) || e.HasCode(kNumeroForaDaFaixa) || e.HasCode(kErroAritmetico)) return TipoDeRecusa::Tamanho;
    // The engine adds "update conflicts" to a hold it met: a hold is one still on.
    if (e.IsLockConflict() || e.HasCode(kEsperaEsgotada)) return TipoDeRecusa::Trava;
    if ((e.HasCode(kTextoDoMotor) && std::string(e.what()).find(kRegistroApagado) != std::string::npos) ||
        e.IsUpdateConflict())
        return TipoDeRecusa::Mudou;
    if (e.IsDeadlock()) return TipoDeRecusa::Trava;
    return TipoDeRecusa::Nenhum;
}

// The engine's first line of each kind, as its message file words it.
struct FraseDoMotor {
    const char* texto;
    TipoDeRecusa tipo;
};
constexpr FraseDoMotor kFrasesDoMotor[] = {
    {"violation of PRIMARY or UNIQUE KEY constraint", TipoDeRecusa::Chave},
    {"attempt to store duplicate value", TipoDeRecusa::Chave},
    {"violation of FOREIGN KEY constraint", TipoDeRecusa::Referencia},
    {"validation error for column", TipoDeRecusa::Vazio},
    {"Operation violates CHECK constraint", TipoDeRecusa::Regra},
    {"arithmetic exception, numeric overflow, or string truncation", TipoDeRecusa::Tamanho},
    {"deadlock", TipoDeRecusa::Trava},
    {"lock conflict on no wait transaction", TipoDeRecusa::Trava},
    {"update conflicts with concurrent update", TipoDeRecusa::Mudou},
    {"lock time-out on wait transaction", TipoDeRecusa::Trava},
    {"cannot update erased record", TipoDeRecusa::Mudou},
};

// Every text of TextoDoConflito names the other station so.
constexpr const char* kMarcaDoConflito = "outra estação";

bool TemFraseDoMotor(const std::string& texto) {
    for (const FraseDoMotor& f : kFrasesDoMotor)
        if (texto.find(f.texto) != std::string::npos) return true;
    return false;
}

// The lines the engine adds under its first one.
bool ContinuaFraseDoMotor(const std::string& l) {
    if (!l.empty() && l.front() == '-') return true;
    for (const char* c : {"Problematic key value", "Foreign key reference", "string right truncation",
                          "numeric value is out of range", "expected length", "At trigger", "At procedure",
                          "At block", "concurrent transaction number", "SQL error code", "Dynamic SQL Error",
                          "lock conflict", "lock time-out", "update conflicts", "deadlock", "violation of ",
                          "validation error"})
        if (l.rfind(c, 0) == 0) return true;
    return false;
}

// What the clerk reads of one refusal, the engine's message `m` giving the names.
std::string LeRecusa(TipoDeRecusa tipo, const std::string& m) {
    switch (tipo) {
    case TipoDeRecusa::Chave: {
        const std::string restricao = EntreAspasDoMotor(m, "constraint", 0), tabela = EntreAspasDoMotor(m, "constraint", 1);
        const std::string valor = TiraAspasDoMotor(DepoisNoMotor(m, "key value is "));
        std::string t = "Não foi possível gravar o registro" + NaTabelaDoMotor(tabela) + ": chave repetida, já existe um registro";
        t += valor.empty() ? std::string(" com a mesma chave") : " com a chave " + valor;
        t += " (violação de chave primária ou única";
        t += restricao.empty() ? std::string(")") : " " + restricao + ")";
        return t + ".";
    }
    case TipoDeRecusa::Referencia:
    case TipoDeRecusa::ReferenciaPresente: {
        const std::string restricao = EntreAspasDoMotor(m, "constraint", 0), tabela = EntreAspasDoMotor(m, "constraint", 1);
        const std::string nome = restricao.empty() ? std::string() : " " + restricao;
        if (tipo == TipoDeRecusa::ReferenciaPresente || m.find("references are present") != std::string::npos)
            return "Não foi possível apagar ou alterar o registro: há registros" + NaTabelaDoMotor(tabela) +
                   " ligados a ele (violação de chave estrangeira" + nome + ").";
        return "Não foi possível gravar o registro" + NaTabelaDoMotor(tabela) +
               ": ele se refere a um registro que não existe (violação de chave estrangeira" + nome + ").";
    }
    case TipoDeRecusa::Vazio: {
        const std::string coluna = TiraAspasDoMotor(DepoisNoMotor(m, "validation error for column "));
        const std::size_t virgula = coluna.rfind(", value ");
        const std::string nome = virgula == std::string::npos ? coluna : coluna.substr(0, virgula);
        const std::string valor = virgula == std::string::npos ? std::string() : coluna.substr(virgula + 8);
        const std::string qual = nome.empty() ? std::string("uma coluna") : "a coluna " + nome;
        if (valor.empty() || valor.find("null") != std::string::npos)
            return "Não foi possível gravar o registro: " + qual + " não pode ficar em branco.";
        return "Não foi possível gravar o registro: o valor " + valor + " não é aceito n" + qual.substr(1) + ".";
    }
    case TipoDeRecusa::Regra: {
        const std::string regra = TiraAspasDoMotor(DepoisNoMotor(m, "CHECK constraint "));
        return "Não foi possível gravar o registro: um valor não atende a uma regra do banco de dados" +
               (regra.empty() ? std::string() : " (" + regra + ")") + ".";
    }
    case TipoDeRecusa::Tamanho:
        return "Não foi possível gravar o registro: um texto ou número é maior do que a coluna do banco de dados "
               "comporta.";
    case TipoDeRecusa::Trava: {
        // The engine's block of a wait that ran out says so; a save that may not wait did not.
        const bool esperou = m.find("lock time-out") != std::string::npos;
        return TextoDoConflito(Conflito::Ocupado, "o registro", esperou ? -1 : 0);
    }
    case TipoDeRecusa::Mudou: return TextoDoConflito(Conflito::OcupadoOuExcluido, "o registro", -1);
    case TipoDeRecusa::Nenhum: break;
    }
    return {};
}

} // namespace

std::string TextoDoConflito(Conflito c, const std::string& registro, int espera) {
    if (c == Conflito::Excluido)
        return "Não foi possível alterar ou excluir " + registro + ": ele não existe mais, outra estação o excluiu.";
    std::string t = "Não foi possível gravar: outra estação está alterando " + registro + " neste momento, ou acabou de " +
                    (c == Conflito::Ocupado ? "alterá-lo." : "alterá-lo ou excluí-lo.");
    if (espera > 0)
        t += " Esta estação esperou por ele até " + std::to_string(espera) + (espera == 1 ? " segundo" : " segundos") +
             " e nada foi gravado;";
    else
        t += " Nada foi gravado;";
    return t + " leia o registro de novo e tente outra vez em instantes.";
}

std::string TextoParaOUsuario(const DbError& e) {
    const std::string m = e.what();
    // Told already, naming the row, by the statement that met the other station (and perhaps raised
    // again by a layer above with the engine's codes and a type name after it).
    if (dynamic_cast<const ConflitoEntreEstacoes*>(&e)) return m;
    if (const std::size_t marca = m.find(kMarcaDoConflito); marca != std::string::npos && !TemFraseDoMotor(m)) {
        // Its own sentence, without the words of the layers that wrapped it.
        const std::size_t quebra = m.find_last_of("\r\n", marca);
        const std::size_t linha = quebra == std::string::npos ? 0 : quebra + 1;
        const std::size_t frase = m.find("Não foi possível", linha);
        const std::size_t inicio = frase != std::string::npos && frase < marca ? frase : linha;
        const std::size_t fim = m.find_first_of("\r\n", marca);
        return m.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    }
    if (const TipoDeRecusa tipo = TipoDeRecusaPorCodigos(e); tipo != TipoDeRecusa::Nenhum) {
        // A conflict told already (the statement named the row) and raised again by a layer above
        // with the engine's codes: its text, not the general one, without a type name a layer added.
        if ((tipo == TipoDeRecusa::Trava || tipo == TipoDeRecusa::Mudou) && !TemFraseDoMotor(m))
            return plat::TextoParaOUsuario(m);
        // A write's text past its column is told by the statement already, naming the field.
        if (tipo == TipoDeRecusa::Tamanho && m.rfind("O texto d", 0) == 0)
            return "Não foi possível gravar o registro: o" + m.substr(1);
        return LeRecusa(tipo, m);
    }
    if (e.HasCode(kExcecao) || e.HasCode(kExcecao2)) {
        // A rule of the database's own: its text, the last line the engine gave of it (not where it
        // was raised, nor a type name a layer above added).
        std::string regra;
        for (const std::string& l : LinhasDoMotor(plat::TextoParaOUsuario(m)))
            if (!l.empty() && l.rfind("At ", 0) != 0) regra = l;
        return "O banco de dados recusou a operação: " + regra;
    }
    if (e.HasCode(kSemTabela) || e.HasCode(kSemColuna) || e.HasCode(kSemProcedimento) || e.HasCode(kSemPermissao)) {
        // Told already in Portuguese with the command, the engine's words after it as the detail.
        if (m.rfind("O ", 0) == 0) return plat::TextoParaOUsuario(m);
        if (e.HasCode(kSemPermissao)) return "O usuário do banco de dados não tem permissão para esta operação.";
    }
    return "O banco de dados recusou a operação (código de erro " + std::to_string(e.SqlCode()) +
           (e.Codes().empty() ? std::string() : ", " + std::to_string(e.Codes().front())) + ").";
}

namespace {

bool LeFalhaDoBanco(const std::exception& e, std::string& texto) {
    const auto* erro = dynamic_cast<const DbError*>(&e);
    if (!erro) return false;
    texto = TextoParaOUsuario(*erro);
    return true;
}

// The engine's words that a layer above put into a text of its own ("...\rMotivo: violation of ..."):
// the refusal told in Portuguese in their place, the text around them kept.
bool LeTextoDoBanco(std::string& texto) {
    for (const FraseDoMotor& f : kFrasesDoMotor) {
        const std::size_t inicio = texto.find(f.texto);
        if (inicio == std::string::npos) continue;
        // The engine's block: the rest of that line and the lines under it that are its own.
        std::size_t fim = texto.find_first_of("\r\n", inicio);
        while (fim != std::string::npos) {
            std::size_t seguinte = fim + ((texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n') ? 2 : 1);
            const std::size_t depois = texto.find_first_of("\r\n", seguinte);
            const std::string linha = texto.substr(seguinte, depois == std::string::npos ? std::string::npos : depois - seguinte);
            if (!ContinuaFraseDoMotor(linha)) break;
            fim = depois;
        }
        const std::string bloco = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
        // "deadlock" heads the engine's block of a row changed or deleted while this station waited.
        const bool segura = bloco.find("lock conflict") != std::string::npos || bloco.find("lock time-out") != std::string::npos;
        const TipoDeRecusa tipo = f.tipo == TipoDeRecusa::Trava && !segura &&
                                          (bloco.find("update conflicts") != std::string::npos ||
                                           bloco.find(kRegistroApagado) != std::string::npos)
                                      ? TipoDeRecusa::Mudou
                                      : f.tipo;
        texto = texto.substr(0, inicio) + LeRecusa(tipo, bloco) + (fim == std::string::npos ? std::string() : texto.substr(fim));
        return true;
    }
    return false;
}

} // namespace

// Wherever the data layer is linked in, a box that shows one of its failures reads it in Portuguese.
void InstalaTextoDasFalhasDoBanco() { plat::InstalaLeituraDeFalha(&LeFalhaDoBanco, &LeTextoDoBanco); }

} // namespace plat::db
