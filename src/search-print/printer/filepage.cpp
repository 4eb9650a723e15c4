/*
 * Writes a report's lines to a page file and finds them again by page and line. One file handle
 * serves either writing (cria, gravaLinha, fecha) or reading (abre, then contaPaginas or
 * lePagina). The last page and line fields hold the last record written in the first case and the
 * search position in the second. After a failed open the object is disabled, and writing and
 * reading do nothing until cria or abre succeeds.
 */
#include "search-print/printer/filepage.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

enum class Tipo { Nenhum, Inicio, Linha, Fim };

struct Registro {
    Tipo tipo = Tipo::Nenhum;
    int pagina = 0;
    int linha = 0;
    size_t prefixo = 0;  // characters before the text of a text line
};

// Reads at most nine digits, so the value fits an int. A tenth digit stays unread and makes the
// caller's next comparison fail; no digit at all gives false.
bool LeNumero(const std::string& s, size_t& pos, int& valor) {
    size_t ini = pos;
    long long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && pos - ini < 9) v = v * 10 + (s[pos++] - '0');
    if (pos == ini) return false;
    valor = static_cast<int>(v);
    return true;
}

// Only the record prefix is read: a text holding "]=", "Lin" or "FIM" comes back unchanged.
Registro Analisa(const std::string& s) {
    Registro r;
    if (s.compare(0, 4, "[Pag") != 0) return r;
    size_t pos = 4;
    if (!LeNumero(s, pos, r.pagina)) return r;
    if (s.compare(pos, 4, ",Lin") == 0) {
        pos += 4;
        if (!LeNumero(s, pos, r.linha) || s.compare(pos, 2, "]=") != 0) return r;
        r.tipo = Tipo::Linha;
        r.prefixo = pos + 2;
    } else if (s.compare(pos, 8, " INICIO]") == 0) {
        r.tipo = Tipo::Inicio;
    } else if (s.compare(pos, 5, " FIM]") == 0) {
        r.tipo = Tipo::Fim;
    }
    return r;
}

std::string Inicio(int p) { return "[Pag" + plat::IntToStr(p) + " INICIO]"; }
std::string Fim(int p) { return "[Pag" + plat::IntToStr(p) + " FIM]"; }
std::string PrefixoLinha(int p, int l) { return "[Pag" + plat::IntToStr(p) + ",Lin" + plat::IntToStr(l) + "]="; }

void Escreve(std::FILE* f, const std::string& s) {
    // The unlocked calls skip the stream's lock, so a page file must be written by one thread at a
    // time.
    if (::fwrite_unlocked(s.data(), 1, s.size(), f) != s.size() || ::fwrite_unlocked("\r\n", 1, 2, f) != 2)
        throw EInOutError("Erro de escrita no arquivo de páginas: " + std::string(std::strerror(errno)));
}

} // namespace

TFilePage::TFilePage() : nome_(plat::IncludeTrailingPathDelimiter(plat::GetCurrentDir()) + "filepage1.txt") {}

TFilePage::~TFilePage() {
    // Only releases the handle. The last page's end record is written by fecha, which has to be
    // called before.
    if (!desabilitado_) Fecha();
}

void TFilePage::Fecha() {
    if (arquivo_) std::fclose(arquivo_);
    arquivo_ = nullptr;
}

bool TFilePage::cria() {
    desabilitado_ = false;
    Fecha();
    plat::DeleteFile(nome_);
    arquivo_ = std::fopen(nome_.c_str(), "wb");
    if (!arquivo_) {
        // Later calls to gravaLinha then return silently, so a report can go on without its page
        // file.
        desabilitado_ = true;
        return false;
    }
    // The buffer has to be set before the first write to the stream.
    std::setvbuf(arquivo_, nullptr, _IOFBF, 1 << 16);
    escrita_ = true;
    ultPagina_ = ultLinha_ = 0;
    return true;
}

bool TFilePage::abre() {
    desabilitado_ = false;
    Fecha();
    arquivo_ = std::fopen(nome_.c_str(), "rb");
    if (!arquivo_) {
        desabilitado_ = true;
        return false;
    }
    escrita_ = false;
    ultPagina_ = ultLinha_ = 0;
    return true;
}

void TFilePage::gravaLinha(int p, int l, const std::string& texto) {
    if (desabilitado_ || !arquivo_ || !escrita_) return;
    if (p <= 1 && l <= 1) ultPagina_ = ultLinha_ = 0;
    // After a gap left by a page selection the end still names the page before this one.
    if (p != ultPagina_ && ultPagina_ > 0) Escreve(arquivo_, Fim(p - 1));
    if (l == 1) Escreve(arquivo_, Inicio(p));
    // Builds the same prefix as PrefixoLinha without creating strings for each line. The two must
    // stay alike, since busca compares against that function's text.
    char prefixo[48] = "[Pag";
    char* fim = std::to_chars(prefixo + 4, prefixo + 20, p).ptr;
    std::memcpy(fim, ",Lin", 4);
    fim = std::to_chars(fim + 4, fim + 20, l).ptr;
    *fim++ = ']';
    *fim++ = '=';
    const size_t n = static_cast<size_t>(fim - prefixo);
    if (::fwrite_unlocked(prefixo, 1, n, arquivo_) != n)
        throw EInOutError("Erro de escrita no arquivo de páginas: " + std::string(std::strerror(errno)));
    Escreve(arquivo_, texto);
    ultPagina_ = p;
    ultLinha_ = l;
}

void TFilePage::fecha() {
    if (desabilitado_ || !arquivo_) return;
    if (escrita_) {
        // If no line was written, this is "[Pag0 FIM]", and contaPaginas then answers 0.
        Escreve(arquivo_, Fim(ultPagina_));
        ++ultLinha_;
        std::fflush(arquivo_);
    }
    Fecha();
}

void TFilePage::apaga() {
    Fecha();
    plat::DeleteFile(nome_);
}

bool TFilePage::LeLinhaArquivo(std::string& linha) {
    linha.clear();
    if (!arquivo_) return false;
    int c;
    bool algo = false;
    while ((c = std::fgetc(arquivo_)) != EOF) {
        // Set even by a lone line break, so that an empty line returns true and only the end of
        // the file returns false. A last line without a break is still delivered.
        algo = true;
        if (c == '\n') break;
        linha.push_back(static_cast<char>(c));
    }
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    if (!algo && std::ferror(arquivo_)) throw EInOutError("Erro de leitura no arquivo de páginas.");
    return algo;
}

void TFilePage::Volta() {
    if (arquivo_) std::rewind(arquivo_);
}

TFilePage::Busca TFilePage::busca(int p, int& l, std::string& texto) {
    // Reading runs forward only; a target before the current position needs a restart from the
    // top.
    if (p < ultPagina_ || (p == ultPagina_ && l < ultLinha_)) Volta();
    const std::string alvo = l >= 1 ? PrefixoLinha(p, l) : Inicio(p);
    std::string s;
    while (true) {
        if (!LeLinhaArquivo(s)) {
            Volta();
            ultPagina_ = ultLinha_ = 0;
            l = 0;
            return Busca::FimArquivo;
        }
        if (s.compare(0, alvo.size(), alvo) == 0) {
            texto = s.substr(alvo.size());
            ultPagina_ = p;
            ultLinha_ = l;
            return Busca::Achou;
        }
        Registro r = Analisa(s);
        if (r.tipo == Tipo::Nenhum) continue;
        // Pages are expected in ascending order, so a higher one means the wanted page is absent.
        // The record is already consumed, hence the rewind.
        if (r.pagina > p) {
            Volta();
            ultPagina_ = r.pagina;
            ultLinha_ = 0;
            l = 0;
            return Busca::Passou;
        }
        if (r.tipo == Tipo::Fim && r.pagina == p) {
            // The position moves to the next page without a rewind, so reading pages 1, 2, 3 in
            // order takes a single pass.
            ultPagina_ = p + 1;
            ultLinha_ = 0;
            l = 0;
            return Busca::FimPagina;
        }
        // When the wanted line is missing, the next one of the page stands in and l takes its
        // number: asked for 3 with 5 next, the caller gets 5 and goes on at 6. This also finds a
        // page that lacks its start record.
        if (r.tipo == Tipo::Linha && r.pagina == p && r.linha > l) {
            texto = s.substr(r.prefixo);
            l = r.linha;
            ultPagina_ = p;
            ultLinha_ = r.linha;
            return Busca::Achou;
        }
        ultPagina_ = r.pagina;
        ultLinha_ = r.linha;
    }
}

bool TFilePage::lePagina(int p, std::string& texto) {
    texto.clear();
    if (desabilitado_ || !arquivo_) return false;
    int l = 0;
    std::string t;
    if (busca(p, l, t) != Busca::Achou) return false;
    for (l = 1;; ++l) {
        if (busca(p, l, t) != Busca::Achou) break;
        texto += t;
        texto += "\r\n";
    }
    return true;
}

int TFilePage::contaPaginas() {
    if (desabilitado_ || !arquivo_) return 0;
    int total = 0;
    try {
        Volta();
        std::string s, ultima;
        int lidas = 0;
        while (LeLinhaArquivo(s)) {
            ++lidas;
            // Lines of nothing but spaces are passed over, so blank lines at the end do not hide
            // the last record.
            if (!s.empty() && s.find_first_not_of(' ') != std::string::npos) ultima = s;
        }
        Registro r = Analisa(ultima);
        // If the last line is no record, the answer is the number of lines read plus one; an empty
        // file gives 1.
        total = r.tipo != Tipo::Nenhum ? r.pagina : lidas + 1;
    } catch (...) {
        Volta();
        // The position is reset before rethrowing, so a later search starts from the top.
        ultPagina_ = ultLinha_ = 0;
        throw;
    }
    Volta();
    ultPagina_ = ultLinha_ = 0;
    return total;
}
