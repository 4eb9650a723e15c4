/*
 * Turns a report's print calls into printer bytes, page by page, for a port or a work file, and
 * gathers plain lines for the preview or Windows printing. inicializa must come first: it picks
 * and opens the target. imprime then writes pieces and ends lines, printing headers and changing
 * pages as the line counter asks, and finaliza closes the channel and delivers the result.
 * imprimeSelecao sends chosen pages of a saved page file down the same path. The channel, control
 * sequences, open line and page file sit in one state shared by all TPrintFast objects, so one
 * report prints at a time.
 */
#include "search-print/printer/printfast.h"

#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "search-print/printer/portas.h"

namespace {

// Shown for a start or a copy to the port that failed for a reason other than a port without an
// entry, which has its own message.
const char* const kNaoPronta = "Impressora sendo utilizada ou não pronta.";

// A write the print channel could not make, with the system's reason (errno).
class EFalhaCanal : public EInOutError {
public:
    // The number is kept beside the text because MotivoFalha picks the clerk's wording from it,
    // and a postponed failure is stored as the number alone.
    EFalhaCanal(int erro) : EInOutError(std::strerror(erro)), Erro(erro) {}
    int Erro;
};

// The reason of a failed write as the clerk reads it.
std::string MotivoFalha(int erro) {
    // EBADF is also what Escreve throws on a channel that is not open, so that case reads as a
    // destination refusing writes. An errno outside the groups is shown by its number.
    switch (erro) {
    case ENOSPC:
    case EDQUOT: return "não há espaço livre no destino da impressora";
    case EROFS:
    case EACCES:
    case EPERM:
    case EBADF: return "o destino da impressora não aceita gravação";
    case EPIPE:
    case ENXIO:
    case ENODEV: return "a impressora foi desligada ou desconectada";
    case EIO: return "a impressora não respondeu (erro de entrada e saída)";
    case EFBIG: return "o arquivo da impressora atingiu o tamanho máximo";
    default: return "o sistema recusou a gravação (erro " + std::to_string(erro) + ")";
    }
}

// The print channel: a file or a device. Devices get every piece at once; files gather pieces in
// memory and are written in large blocks.
class Canal {
public:
    // A destructor must not let an exception out, so a failed last write is lost here. Code that
    // has to know about it calls Fecha or a forced Descarrega first.
    ~Canal() {
        try {
            Fecha();
        } catch (...) {
        }
    }
    // Closing the previous target first writes its waiting bytes, which can throw. A file is
    // created when missing; one that exists is emptied, or refused when exclusivo is set.
    void Abre(const std::string& caminho, bool dispositivo, bool exclusivo) {
        Fecha();
        int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusivo ? O_EXCL : O_TRUNC);
        // Without O_CREAT a missing device makes the open fail instead of leaving an ordinary file
        // in its place. O_NOCTTY keeps a terminal device from becoming the process's controlling
        // terminal.
        if (dispositivo) flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
        fd_ = ::open(caminho.c_str(), flags, 0644);
        if (fd_ < 0) throw EFalhaCanal(errno);
        dispositivo_ = dispositivo;
        buffer_.clear();
        buffer_.reserve(kBloco);
    }
    bool Aberto() const { return fd_ >= 0; }
    // Bytes wait until there are at least 65536 of them, so a write error can surface in a later
    // call than the one that brought the bytes.
    void Escreve(const char* p, size_t n) {
        if (fd_ < 0) throw EFalhaCanal(EBADF);
        buffer_.append(p, n);
        if (buffer_.size() >= kBloco) Grava();
    }
    // Does nothing for a file unless forced, which lets callers flush after each piece without
    // asking what the target is.
    void Descarrega(bool forca = false) {
        if (dispositivo_ || forca) Grava();
    }
    // After a failed write: what is left is dropped and the channel closed.
    void Descarta() {
        buffer_.clear();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    void Fecha() {
        if (fd_ < 0) return;
        // The descriptor is closed and marked so even when the last block fails; otherwise the
        // destructor would try the same channel again.
        try {
            Grava();
        } catch (...) {
            ::close(fd_);
            fd_ = -1;
            throw;
        }
        ::close(fd_);
        fd_ = -1;
    }

private:
    static constexpr size_t kBloco = 1 << 16;
    int fd_ = -1;
    bool dispositivo_ = false;
    std::string buffer_;
    void Grava() {
        size_t feito = 0;
        // write may take part of the block, so the loop goes on from there: with 65536 bytes
        // waiting and 4096 taken, the next round offers 61440.
        while (feito < buffer_.size()) {
            ssize_t n = ::write(fd_, buffer_.data() + feito, buffer_.size() - feito);
            if (n < 0) {
                // A signal interrupted the call before a byte was taken, so the same piece is
                // offered again.
                if (errno == EINTR) continue;
                // errno is copied before another call can change it, and the buffer is emptied so
                // that closing the channel does not send the failed block a second time.
                const int erro = errno;
                buffer_.clear();
                throw EFalhaCanal(erro);
            }
            feito += static_cast<size_t>(n);
        }
        buffer_.clear();
    }
};

// Output state of the current report, reached through E(). inicializa resets the fields that
// belong to one report, while the installed callbacks and visaoWindows carry over to the next.
struct Estado {
    Canal canal;
    std::string arquivoImpressao;
    std::string portaEmUso;
    // The report's start was refused, or a write failed: nothing more goes out.
    bool semSaida = false;
    // A start sequence that could not be written (errno), told at the report's next write, when
    // the report has its title.
    int falhaPendente = 0;
    // Position reached on the open line, counted in text characters without escape bytes; imprime
    // pads from here.
    int colunaAtual = 0;
    // The open line in the caller's own letters, without escapes or printer translation, as the
    // page file and the preview receive it.
    std::string linhaAtual;
    std::string peca;  // reused for every piece
    // Set while a page has begun but its header is not complete. It keeps imprimeCabecalho from
    // ending a page that novaPagina has just started.
    bool paginaIniciada = false;
    // Sequences are picked by position; novaPagina sends entry 12 at the end of a page.
    std::array<std::string, 14> controles;
    std::unique_ptr<TFilePage> paginas;
    // The report named no page file of its own, so finaliza deletes the one made for it.
    bool paginasTemporarias = false;
    bool visaoWindows = false;
    TPrintFast::TFabricaPreview fabricaPreview;
    TPrintFast::TImpressaoWindows impressaoWindows;
};

Estado& E() {
    // Built at first use, so it is ready even when a static initialiser elsewhere installs a
    // callback.
    static Estado e;
    return e;
}

// The report is named by its first title, else by NomeRelatorio, else not at all. Title "Vendas",
// ENOSPC and port LPT1 give: O relatório "Vendas" não foi impresso: não há espaço livre no destino
// da impressora (porta LPT1).
[[noreturn]] void FalhaDeEscrita(const TPrintFast& p, int erro) {
    std::string titulo = plat::Trim(p.HeaderData.Title1);
    if (titulo.empty()) titulo = plat::Trim(p.NomeRelatorio);
    const std::string porta = plat::Trim(E().portaEmUso);
    throw EInOutError((titulo.empty() ? std::string("O relatório") : "O relatório \"" + titulo + "\"") +
                      " não foi impresso: " + MotivoFalha(erro) +
                      (porta.empty() ? std::string() : " (porta " + porta + ")") +
                      ".\rVerifique a impressora e imprima o relatório novamente.");
}

// A write to the print channel; one that fails ends the report's output and says, in Portuguese,
// which report was not printed and why (a start sequence at the report's next write, once the
// screen has given the report its title).
template <class F>
void NoCanal(const TPrintFast& p, F escreve, bool adia = false) {
    Estado& e = E();
    // This test must stay above the semSaida return: a postponed failure has already set semSaida,
    // and the return would swallow its message. Clearing the number first makes it told once.
    if (const int pendente = e.falhaPendente; pendente && !adia) {
        e.falhaPendente = 0;
        FalhaDeEscrita(p, pendente);
    }
    // Once a failure has been recorded, the report can run to its end without output and without a
    // new error for each line.
    if (e.semSaida) return;
    try {
        escreve(e.canal);
    } catch (const EFalhaCanal& f) {
        e.canal.Descarta();
        e.semSaida = true;
        // The number waits for the next write that does not postpone. If the report prints nothing
        // more, the NoCanal call in finaliza tells it.
        if (adia) e.falhaPendente = f.Erro;
        else FalhaDeEscrita(p, f.Erro);
    }
}

// Takes a list of numbers rather than a C string because some sequences contain a 0x00 byte, which
// would end the string early.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

std::string Esc(const char* t) { return std::string(1, '\x1B') + t; }

// Returns fourteen sequences that callers take by position, so a new model must fill every place,
// with the page end at index 12. A value outside the cases gets back the sequences already loaded.
std::array<std::string, 14> Sequencias(TPrinterName m) {
    switch (m) {
    case pfDeskjet500:
    case pfDeskjet600:
        return {Esc("(s16.67H"), Esc("(s10H"), Esc(m == pfDeskjet500 ? "(s16.67H" : "(s20H"), Esc("(s10H"),
                Esc("(s12H"), Esc("(s10H"), Esc("(s3B"), Esc("(s-3B"), Esc("(s3B"), Esc("(s-3B"),
                Esc("(s1P"), Esc("(s0P"), Bytes({0x0C}), Bytes({0x1B, 0x43})};
    case pfPadraoIBM:
    case pfEmiliaPS:
        return {Bytes({0x0F}), Bytes({0x12}), Bytes({0x1E, 0x35}), Bytes({0x1E, 0x30}), Bytes({0x1E, 0x32}),
                Bytes({0x1E, 0x30}),
                m == pfEmiliaPS ? Bytes({0x1B, 0x67}) : Bytes({0x1B, 0x45}),
                m == pfEmiliaPS ? Bytes({0x1B, 0x68}) : Bytes({0x1B, 0x46}),
                Bytes({0x1B, 0x57, 0x01}), Bytes({0x1B, 0x57, 0x00}), Bytes({0x1B, 0x30}), Bytes({0x1B, 0x32}),
                Bytes({0x0C}), Bytes({0x1B, 0x43})};
    case pfRima:
        return {Bytes({0x0F}), Bytes({0x12}), Bytes({0x1B, 0x5B, 0x05}), Bytes({0x1B, 0x5B, 0x00}),
                Bytes({0x1B, 0x5B, 0x02}), Bytes({0x1B, 0x5B, 0x01}), Bytes({0x1B, 0x45}), Bytes({0x1B, 0x46}),
                Bytes({0x1B, 0x57, 0x01}), Bytes({0x1B, 0x57, 0x00}), Bytes({0x1B, 0x30}), Bytes({0x1B, 0x32}),
                Bytes({0x0C}), Bytes({0x1B, 0x43})};
    case pfEpson9pinos:
    case pfEpsonStylusC2:
    case pfCanonBJC4000:
    case pfEpson24pinos:
    case pfBematech:
        return {m == pfBematech ? Bytes({0x1D, 0xF9, 0x20, 0x00}) : Bytes({0x0F}), Bytes({0x12}),
                Bytes({0x1B, 0x4D, 0x0F}), Bytes({0x1B, 0x50}), Bytes({0x1B, 0x4D}), Bytes({0x1B, 0x50}),
                Bytes({0x1B, 0x45}), Bytes({0x1B, 0x46}), Bytes({0x1B, 0x57, 0x01}), Bytes({0x1B, 0x57, 0x00}),
                Bytes({0x1B, 0x30}), Bytes({0x1B, 0x32}),
                m == pfBematech ? Bytes({0x1B, 0x69}) : Bytes({0x0C}), Bytes({0x1B, 0x43})};
    }
    return E().controles;
}

// The position is the enum's value: PrinterNamePorNome casts the index to TPrinterName. A new
// model needs its name in the same place as in the enum, and the limits of 10 and 9 in this file
// raised.
const char* const kModelos[] = {"pfPadraoIBM", "pfDeskjet500", "pfDeskjet600", "pfRima", "pfEpson9pinos",
                                "pfEmiliaPS", "pfEpsonStylusC2", "pfCanonBJC4000", "pfEpson24pinos", "pfBematech"};

// Pads to two digits, 7 becoming 07, so that the parts of a work file's name keep fixed places.
std::string Dois(int v) { return plat::FormatFloat("00", v); }

// The name is taken: a suffix before the extension keeps the page file (same name, ".txt") apart.
std::string NomeLivre(const std::string& nome, int tentativa) {
    if (tentativa == 0) return nome;
    // Attempt 2 turns 12031405.33 into 12031405-2.33, and the page file derived from it is then
    // 12031405-2.txt.
    std::string ext = plat::ExtractFileExt(nome);
    return nome.substr(0, nome.size() - ext.size()) + "-" + plat::IntToStr(tentativa) + ext;
}

} // namespace

// Blanks around the name do not matter. When no model matches, modelo is left as it was, so the
// caller can set a default beforehand.
bool PrinterNamePorNome(const std::string& nome, TPrinterName& modelo) {
    for (int i = 0; i < 10; ++i)
        if (plat::SameText(plat::Trim(nome), kModelos[i])) {
            modelo = static_cast<TPrinterName>(i);
            return true;
        }
    return false;
}

std::string NomePrinterName(TPrinterName modelo) {
    int i = static_cast<int>(modelo);
    return i >= 0 && i < 10 ? kModelos[i] : "";
}

// Bit i of the set stands for nomes[i]: bits 0 and 2 give "[fsBold,fsUnderline]", and an empty set
// gives "[]".
std::string EstiloFonteTexto(TFontStyles estilo) {
    static const char* nomes[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
    std::string s;
    for (int i = 0; i < 4; ++i)
        if (estilo & (1u << i)) {
            if (!s.empty()) s += ',';
            s += nomes[i];
        }
    return "[" + s + "]";
}

// Searches for each style name anywhere in the text, so brackets, order and separators do not
// matter and unknown words are ignored.
TFontStyles EstiloFonteDeTexto(const std::string& texto) {
    TFontStyles e = 0;
    if (texto.find("fsBold") != std::string::npos) e |= fsBold;
    if (texto.find("fsItalic") != std::string::npos) e |= fsItalic;
    if (texto.find("fsUnderline") != std::string::npos) e |= fsUnderline;
    if (texto.find("fsStrikeOut") != std::string::npos) e |= fsStrikeOut;
    return e;
}

// ---------------------------------------------------------------- component

TPrintFast::TPrintFast()
    : ArquivoPaginas(plat::IncludeTrailingPathDelimiter(plat::GetCurrentDir()) + "filepage1.txt") {
    // imprime passes each character through this table, so it has to be filled before the first
    // line.
    carregaTabelaAcentos();
}

// Removes the work file of a previewed or Windows report that was abandoned before finaliza could
// delete it.
TPrintFast::~TPrintFast() {
    if (preview_ || Windows.PrintForWindows) {
        if (!E().arquivoImpressao.empty()) plat::DeleteFile(E().arquivoImpressao);
    }
}

// Hands back the factory that was installed before, so a caller can restore it later;
// InstalaImpressaoWindows works the same way.
TPrintFast::TFabricaPreview TPrintFast::InstalaFabricaPreview(TFabricaPreview f) {
    std::swap(E().fabricaPreview, f);
    return f;
}

TPrintFast::TImpressaoWindows TPrintFast::InstalaImpressaoWindows(TImpressaoWindows f) {
    std::swap(E().impressaoWindows, f);
    return f;
}

const std::array<std::string, 14>& TPrintFast::Controles() { return E().controles; }
bool TPrintFast::VisaoWindows() { return E().visaoWindows; }
void TPrintFast::SetVisaoWindows(bool v) { E().visaoWindows = v; }
std::string TPrintFast::ArquivoImpressao() { return E().arquivoImpressao; }
std::string TPrintFast::PortaEmUso() { return E().portaEmUso; }
TFilePage* TPrintFast::PaginaAtual() { return E().paginas.get(); }

namespace {
// Windows-1252 letters and the text printer's code page (850) for them.
const unsigned char kParesAcentos[43][2] = {
        {0xE1, 0xA0}, {0xC1, 0xB5}, {0xE3, 0xC6}, {0xC3, 0xC7}, {0xE2, 0x83}, {0xC2, 0xB6}, {0xE4, 0x84},
        {0xC4, 0x8E}, {0xE0, 0x85}, {0xC0, 0xB7}, {0xE9, 0x82}, {0xC9, 0x90}, {0xEA, 0x88}, {0xCA, 0xD2},
        {0xEB, 0x89}, {0xCB, 0xD3}, {0xED, 0xA1}, {0xCD, 0xD6}, {0xEE, 0x8C}, {0xCE, 0xD7}, {0xEF, 0x8B},
        {0xCF, 0xD8}, {0xF3, 0xA2}, {0xD3, 0xE0}, {0xF5, 0xE4}, {0xD5, 0xE5}, {0xF4, 0x93}, {0xD4, 0xE2},
        {0xF6, 0x94}, {0xD6, 0x99}, {0xFA, 0xA3}, {0xDA, 0xE9}, {0xFB, 0x96}, {0xDB, 0xEA}, {0xFC, 0x81},
        {0xDC, 0x9A}, {0xE7, 0x87}, {0xC7, 0x80}, {0xB0, 0xF8}, {0xF1, 0xA4}, {0xD1, 0xA5}, {0xAA, 0xA6},
        {0xBA, 0xA7}};
} // namespace

// Undoes converteAcentos byte by byte. The table starts with each byte standing for itself, so
// unpaired bytes such as plain ASCII pass unchanged, while 0x87 becomes 0xE7.
std::string TPrintFast::TextoDaImpressora(const std::string& bytes) {
    std::array<unsigned char, 256> volta{};
    for (int i = 0; i < 256; ++i) volta[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    // The first pair naming a printer byte is the letter it was written for.
    for (auto it = std::rbegin(kParesAcentos); it != std::rend(kParesAcentos); ++it) volta[(*it)[1]] = (*it)[0];
    std::string r = bytes;
    for (char& c : r) c = static_cast<char>(volta[static_cast<unsigned char>(c)]);
    return r;
}

// Fills traducao_ with each byte standing for itself and then lays the pairs over it, 0xE1
// becoming 0xA0. The backward walk lets the first pair win if a letter is ever listed twice.
void TPrintFast::carregaTabelaAcentos() {
    tabelaAcentos_.clear();
    for (auto& p : kParesAcentos) tabelaAcentos_.emplace_back(static_cast<char>(p[0]), static_cast<char>(p[1]));
    for (int i = 0; i < 256; ++i) traducao_[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    for (auto it = tabelaAcentos_.rbegin(); it != tabelaAcentos_.rend(); ++it)
        traducao_[static_cast<unsigned char>(it->first)] = static_cast<unsigned char>(it->second);
}

// Letters then go to the printer untranslated until carregaTabelaAcentos runs again; the list of
// pairs itself stays filled.
void TPrintFast::descarregaTabelaAcentos() {
    for (int i = 0; i < 256; ++i) traducao_[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
}

std::string TPrintFast::converteAcentos(const std::string& texto) const {
    std::string r = texto;
    for (char& c : r) c = static_cast<char>(traducao_[static_cast<unsigned char>(c)]);
    return r;
}

// A model number outside 0 to 9 leaves the sequences loaded earlier in force.
void TPrintFast::carregaControles() {
    int m = static_cast<int>(PrinterName);
    if (m < 0 || m > 9) return;
    E().controles = Sequencias(PrinterName);
}

// The sequence goes straight to the channel: it does not move the column, enter the page file or
// depend on the page selection. A failure is postponed, because its message names the report and
// the title may not be set yet.
void TPrintFast::enviaControle(const std::string& sequencia) {
    if (Windows.PrintForWindows || GerarRelatorioMemoria || !E().canal.Aberto()) return;
    NoCanal(
        *this,
        [&](Canal& c) {
            c.Escreve(sequencia.data(), sequencia.size());
            c.Descarrega();
        },
        true);
}

// A count of zero or less gives an empty string; formataNumero relies on this when the number is
// wider than its mask.
std::string ReplicaCaractere(char c, int n) { return n > 0 ? std::string(static_cast<size_t>(n), c) : ""; }
std::string TPrintFast::ReplicaCaractere(char c, int n) const { return ::ReplicaCaractere(c, n); }

// Right-aligns the number in the mask's length: a six-character mask and a four-character result
// give two leading blanks. A longer result is not cut.
std::string TPrintFast::formataNumero(const std::string& mascara, double valor) const {
    std::string s = plat::FormatFloat(mascara, valor);
    return ReplicaCaractere(' ', static_cast<int>(mascara.size()) - static_cast<int>(s.size())) + s;
}

void TPrintFast::impressoraPadrao() { E().portaEmUso = TMapaPortas::PortaPadrao(); }

// A name in a folder that does not exist is dropped, and the empty ArquivoPaginas makes inicializa
// use a temporary page file. A bare file name is accepted as it is.
void TPrintFast::setArquivoPaginas(const std::string& nome) {
    std::string pasta = plat::ExtractFileDir(nome);
    ArquivoPaginas = (!nome.empty() && (pasta.empty() || plat::DirectoryExists(pasta))) ? nome : "";
}

// Turns the clerk's selection into numbers that each end in a semicolon, the form paginaNaLista
// searches: "2;5-7" becomes "2;5;6;7;". Text that is refused leaves the list empty, which
// paginaSelecionada takes as all pages.
void TPrintFast::setPaginas(const std::string& texto) {
    Paginas.clear();
    std::string s = plat::Trim(texto);
    if (s.empty()) return;
    if (s.find_first_not_of("0123456789-;") != std::string::npos) return;
    for (const char* proibido : {";;", "--", "-;", ";-"})
        if (s.find(proibido) != std::string::npos) return;
    // Separators before the first digit are dropped, so "-3" selects page 3.
    size_t d = s.find_first_of("0123456789");
    if (d == std::string::npos) return;
    s.erase(0, d);
    std::string r;
    if (s.find('-') == std::string::npos) {
        r = s;
    } else {
        size_t ini = 0;
        while (ini <= s.size()) {
            size_t fim = s.find(';', ini);
            std::string item = s.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
            if (!item.empty()) {
                size_t h = item.find('-');
                if (h == std::string::npos) {
                    r += item + ";";
                } else {
                    std::string a = item.substr(0, h), b = item.substr(h + 1);
                    // A range with a missing end stops the reading but keeps what came before it:
                    // "1;2;5-" gives "1;2;".
                    if (a.empty() || b.empty() || b.find('-') != std::string::npos) break;  // ends the selection
                    int va = plat::StrToIntDef(a, -1), vb = plat::StrToIntDef(b, -1);
                    if (va < 0 || vb < 0) break;
                    // A reversed range such as "7-5" discards the whole selection, including the
                    // items already read.
                    if (vb < va) return;
                    for (int n = va; n <= vb; ++n) r += plat::IntToStr(n) + ";";
                }
            }
            if (fim == std::string::npos) break;
            ini = fim + 1;
        }
    }
    if (r.empty()) return;
    // A plain list such as "2;5" arrives without its last semicolon and gets it here.
    if (r.back() != ';') r += ';';
    Paginas = r;
}

// Compares whole items as numbers, so page 1 is not found inside 10. An item that is not a number
// ends the search with false.
bool TPrintFast::paginaNaLista(int pagina) const {
    size_t ini = 0;
    while (ini < Paginas.size()) {
        size_t fim = Paginas.find(';', ini);
        std::string item = Paginas.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
        if (fim == std::string::npos && item.empty()) break;
        int v = plat::StrToIntDef(item, -1);
        if (v < 0 && !item.empty() && item != "-1") return false;
        if (v == pagina) return true;
        if (fim == std::string::npos) break;
        ini = fim + 1;
    }
    return false;
}

// Pages left out of the selection are still laid out and counted, so page numbers stay the same
// whatever is selected.
bool TPrintFast::paginaSelecionada(int pagina) const { return TodasPaginas || Paginas.empty() || paginaNaLista(pagina); }

// ---------------------------------------------------------------- beginning a report

std::string TPrintFast::MensagemSemImpressora(const std::string& porta) {
    const std::string arquivo = plat::BesideExe("Mirvano.ini");
    if (plat::Trim(porta).empty())
        return "Nenhuma impressora configurada: o relatório não tem porta e não há porta padrão.\rConfigure-a em " +
               arquivo + ", seção [PORTAS]: PADRAO=LPT1 e LPT1= o dispositivo da impressora (/dev/usb/lp0) ou um "
               "arquivo.";
    return "Nenhuma impressora configurada para a porta " + porta + ".\rConfigure-a em " + arquivo +
           ", seção [PORTAS]: " + porta + "= o dispositivo da impressora (/dev/usb/lp0) ou um arquivo.";
}

// Prepares the port, the preview, the work file's name, the channel, the counters and the page
// file, in that order. False means the report cannot start: the clerk has been told, and semSaida
// keeps later writes silent.
bool TPrintFast::inicializa() {
    Estado& e = E();
    semImpressora_ = false;
    e.semSaida = false;
    e.falhaPendente = 0;
    e.portaEmUso = PrinterPort;
    if (e.portaEmUso.empty()) impressoraPadrao();
    // With a page length of zero or less each line would lie past the end of its page.
    if (QtLines <= 0) QtLines = 60;
    previewForm_.reset();
    // Windows printing without a preview builds the form too: it gathers the text for the print
    // job and is not shown.
    if (preview_ || Windows.PrintForWindows) {
        previewForm_ = e.fabricaPreview ? e.fabricaPreview(*this) : std::make_unique<TPreviewImpressao>();
        previewForm_->SetUtilizarFastReport(UtilizarFastReport);
        previewForm_->SetPortaImpressora(e.portaEmUso);
    }
    const TDateTime agora = plat::Now();
    e.paginasTemporarias = ArquivoPaginas.empty() && !ImprimeArquivo;
    // These three kinds of report write a work file that is delivered at the end; the others write
    // straight to the port.
    const bool paraArquivo = preview_ || Windows.PrintForWindows || PrinterTermic;

    int ano, mes, dia, hora, minuto, segundo, ms;
    plat::DecodeDate(agora, ano, mes, dia);
    plat::DecodeTime(agora, hora, minuto, segundo, ms);
    std::string pasta, base;
    if (ArquivoPaginas.empty() || ImprimeArquivo) {
        // The work file for printing a saved page file goes beside that file; a report without a
        // page file uses MirWinCs/Tmp under the current folder.
        if (ImprimeArquivo) pasta = plat::ExtractFilePath(ArquivoPaginas);
        if (pasta.empty()) pasta = plat::IncludeTrailingPathDelimiter(plat::GetCurrentDir()) + "MirWinCs/Tmp/";
        // Day, month, hour and minute make the name and the seconds the extension: 12 March at
        // 14:05:33 gives 12031405.33.
        base = pasta + Dois(dia) + Dois(mes) + Dois(hora) + Dois(minuto) + "." + Dois(segundo);
    } else {
        pasta = plat::ExtractFilePath(ArquivoPaginas);
        // The print file takes the page file's name with the seconds as its extension, so
        // vendas.txt at second 7 goes with vendas.07.
        std::string ext(1, '.');
        ext += Dois(segundo);
        base = plat::ChangeFileExt(ArquivoPaginas, ext);
    }
    e.arquivoImpressao = base;

    bool pastaOk = true;
    if (!pasta.empty() && !plat::ForceDirectories(pasta)) {
        pastaOk = false;
        plat::ShowMessage(plat::MsgKind::Information,
                          "Atenção!!! O sistema está tentando criar os arquivos utilizados pela impressora em um "
                          "Diretório Inválido !\rVerifique se a pasta \"" + pasta + "\" existe em sua unidade local.");
    }
    try {
        // The previous report's channel may still hold bytes; if writing them fails, the handler
        // below treats it as a refused start.
        e.canal.Fecha();
        if (!GerarRelatorioMemoria) {
            // A bad folder refuses just the reports that need a work file. One that goes straight
            // to the port can print without it.
            if (!pastaOk && paraArquivo) throw EInOutError("pasta inválida");
            if (paraArquivo) {
                // Two reports in one second must not share a print file.
                for (int i = 0;; ++i) {
                    std::string nome = NomeLivre(base, i);
                    try {
                        e.canal.Abre(nome, false, true);
                        e.arquivoImpressao = nome;
                        break;
                    } catch (const EInOutError&) {
                        // An exclusive open tests and claims the name in one step. Where the name
                        // exists the next suffix is tried, up to 999; a failure for another reason
                        // goes on to the handler at once.
                        if (!plat::FileExists(nome) || i >= 999) throw;
                    }
                }
            } else {
                std::string destino = TMapaPortas::Destino(e.portaEmUso);
                if (destino.empty()) {
                    semImpressora_ = true;
                    throw EInOutError("porta não configurada");
                }
                e.canal.Abre(destino, TMapaPortas::Dispositivo(destino), false);
            }
        }
        e.linhaAtual.clear();
        Conteudo.clear();
        e.colunaAtual = 0;
        pcol_ = 0;
        PageNumber = HeaderData.FirstPage;
        LineNumber = 0;
        // The first page counts as already begun, so its header is not preceded by a page end.
        e.paginaIniciada = true;
        carregaControles();

        e.paginas = std::make_unique<TFilePage>();
        // When a saved page file is to be printed, none is created here; imprimeSelecao names and
        // opens it later.
        if (!GerarRelatorioMemoria && !ImprimeArquivo) {
            e.paginas->setNomeArquivo(!ArquivoPaginas.empty() ? ArquivoPaginas
                                                              : plat::ChangeFileExt(e.arquivoImpressao, ".txt"));
            // Failing to create the page file is told but does not stop the report, whose channel
            // is already open.
            if (!e.paginas->cria())
                plat::ShowMessage(plat::MsgKind::Information,
                                  "Atenção !!! Não conseguiu criar o arquivo que permite a seleção das páginas a "
                                  "serem impressas. ");
        }
    } catch (const EInOutError&) {
        e.canal.Descarta();
        // A refused start writes nothing more: not to the port, not to a page file of an earlier
        // report.
        e.semSaida = true;
        e.paginas.reset();
        // No printer at all is not a busy one: the box says so and where to set it.
        plat::ShowMessage(plat::MsgKind::Warning, semImpressora_ ? MensagemSemImpressora(e.portaEmUso) : kNaoPronta);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

void TPrintFast::Escreve(const std::string& bytes, bool fimLinha) {
    // The bytes go out as given, so the caller has already translated the letters. The flush sends
    // each piece to a device at once and leaves a file gathering its block.
    NoCanal(*this, [&](Canal& c) {
        c.Escreve(bytes.data(), bytes.size());
        if (fimLinha) c.Escreve("\r\n", 2);
        c.Descarrega();
    });
}

// Prints a piece at a zero-based column and, with fimLinha, ends the line. peca is what the
// printer gets, escape and translated letters included, while linhaAtual gathers the plain line.
// After "Total" at column 0, a piece for column 10 gets five blanks; a column already passed gets
// none.
void TPrintFast::imprime(const std::string& escape, const std::string& texto, int coluna, bool fimLinha) {
    Estado& e = E();
    // The new-page event comes before the header and the first line. dentroEvento_ keeps lines
    // printed by the event's own handler from raising it again.
    if (!dentroEvento_) antesNovaPagina();
    // Without header the first line of a page is line 1 too, so that a saved page file holds it.
    if (!pageHeader_ && LineNumber == 0) LineNumber = 1;
    // imprimeCabecalho raises LineNumber before it prints, so its own calls to imprime do not come
    // back in here.
    if (pageHeader_ && LineNumber == 0) imprimeCabecalho();
    const int nEspacos = coluna > e.colunaAtual ? coluna - e.colunaAtual : 0;
    // The shared buffer is taken after the event and the header, because both print through
    // imprime and would overwrite a piece already begun.
    std::string& peca = e.peca;
    peca.clear();
    if (!escape.empty() && !Windows.PrintForWindows) peca = escape;
    peca.append(static_cast<size_t>(nEspacos), ' ');
    for (char c : texto) peca.push_back(static_cast<char>(traducao_[static_cast<unsigned char>(c)]));
    e.linhaAtual.append(static_cast<size_t>(nEspacos), ' ');
    e.linhaAtual += texto;
    if (!fimLinha) {
        if (paginaSelecionada(PageNumber) && !GerarRelatorioMemoria) Escreve(peca, false);
        e.colunaAtual = coluna + static_cast<int>(texto.size());
        // pcol_ is the size of the piece just built, escape and padding included, whereas
        // colunaAtual is a position on the line.
        pcol_ = static_cast<int>(peca.size());
        return;
    }
    if (paginaSelecionada(PageNumber)) {
        if (!GerarRelatorioMemoria) {
            Escreve(peca, true);
            // The page file gets the line once, when it ends, in untranslated letters, so a line
            // made of several pieces is stored whole.
            if (e.paginas && !e.semSaida) e.paginas->gravaLinha(PageNumber, LineNumber, e.linhaAtual);
        }
        const bool previewLinha = (preview_ || Windows.PrintForWindows) && previewForm_;
        if (previewLinha || ForcarGuardarConteudo || UtilizarFastReport) {
            // A line holding nothing but blanks, tabs or line ends is passed on as a single blank,
            // not as an empty string.
            const bool branca = e.linhaAtual.find_first_not_of(" \t\r\n") == std::string::npos;
            const std::string& linha = branca ? std::string(" ") : e.linhaAtual;
            if (previewLinha) previewForm_->AdicionaLinha(branca ? " " : e.linhaAtual);
            if (ForcarGuardarConteudo || UtilizarFastReport) Conteudo.push_back(linha);
        }
    }
    ++LineNumber;
    e.linhaAtual.clear();
    e.colunaAtual = 0;
    pcol_ = 0;
    if (pageHeader_) imprimeCabecalho();
}

// Ends the current page and moves the counters to the next. A page outside the selection sends
// nothing and gets no filling, but its number is still used up.
void TPrintFast::novaPagina() {
    Estado& e = E();
    if (paginaSelecionada(PageNumber)) {
        // A report set to print a saved page file sends page ends just while imprimeSelecao is at
        // work.
        if ((!ImprimeArquivo || imprimindoArquivo_) && !GerarRelatorioMemoria) Escreve(e.controles[12], false);
        if (!ImprimeArquivo) {
            // The preview and Conteudo have no page end, so blank lines fill the page: with
            // QtLines at 60 and LineNumber at 45, sixteen are added after the 44 printed. Pages
            // read from a file are added whole and are not filled.
            while (LineNumber <= QtLines) {
                if (preview_ || Windows.PrintForWindows) {
                    if (previewForm_) previewForm_->AdicionaLinha(" ");
                } else if (ForcarGuardarConteudo || UtilizarFastReport) {
                    Conteudo.push_back(" ");
                }
                ++LineNumber;
            }
        }
    }
    ++PageNumber;
    // Zero marks a page with nothing on it yet; the next imprime sees it and starts with the event
    // and the header.
    LineNumber = 0;
    e.paginaIniciada = true;
}

// Raises the event just on a page that has no line yet. Without a header the counter goes to 1
// first, so the same page does not raise it again.
void TPrintFast::antesNovaPagina() {
    if (LineNumber != 0 || !OnBeforeNewPage) return;
    const int antes = PageNumber;
    dentroEvento_ = true;
    if (!pageHeader_) LineNumber = 1;
    try {
        OnBeforeNewPage(*this, PageNumber);
    } catch (...) {
        // The flag has to fall even when the handler throws, or imprime would not raise the event
        // for later pages.
        dentroEvento_ = false;
        throw;
    }
    dentroEvento_ = false;
    // While a saved file is printed, PageNumber is the loop counter of imprimePaginasArquivo, so a
    // change made by the handler is undone.
    if (imprimindoArquivo_) PageNumber = antes;
}

void TPrintFast::ImprimeLinhaCabecalho(const std::string& esquerda, const std::string& titulo,
                                       const std::string& direita) {
    const int w = PageWidth;
    imprime("", esquerda, 0, false);
    // Centres by whole halves: with a width of 80, a title of 11 characters starts at 40 - 5 = 35,
    // and a right-hand text of 10 starts at column 70.
    imprime("", titulo, w / 2 - static_cast<int>(titulo.size()) / 2, false);
    imprime("", direita, w - static_cast<int>(direita.size()), true);
    ++LinesHeader;
}

void TPrintFast::imprimeCabecalho() {
    Estado& e = E();
    // In the middle of a page there is nothing to do. This is what lets imprime call here after
    // each line, and what stops the header's own lines from starting another header, as long as
    // the header is shorter than QtLines.
    if (LineNumber > 0 && LineNumber <= QtLines) return;
    if (LineNumber > QtLines) {
        novaPagina();
        if (!dentroEvento_) antesNovaPagina();
    } else if (LineNumber == 0 && !e.paginaIniciada) {
        novaPagina();
    }
    LinesHeader = 0;
    ++LineNumber;
    const int w = PageWidth;
    const THeaderData& h = HeaderData;
    if (h.PrintDateTime) imprime("", plat::FormatDateTime("dd/mm/yyyy hh:nn:ss", plat::Now()), 0, false);
    if (h.PrintPageNumber) {
        imprime("", h.Title1, w / 2 - static_cast<int>(h.Title1.size()) / 2, false);
        // With a width of 80 the label starts at column 68 and the four-digit number at 76, page 7
        // being shown as 0007.
        imprime("", "Página:", w - 12, false);
        imprime("", plat::FormatFloat("0000", PageNumber), w - 4, true);
    } else {
        imprime("", h.Title1, w / 2 - static_cast<int>(h.Title1.size()) / 2, true);
    }
    ++LinesHeader;
    // The second header line is printed even when empty; the third and fourth appear just when one
    // of their parts has text.
    ImprimeLinhaCabecalho(h.Left2, h.Title2, h.Right2);
    if (!h.Left3.empty() || !h.Title3.empty() || !h.Right3.empty()) ImprimeLinhaCabecalho(h.Left3, h.Title3, h.Right3);
    if (!h.Left4.empty() || !h.Title4.empty() || !h.Right4.empty()) ImprimeLinhaCabecalho(h.Left4, h.Title4, h.Right4);
    const std::string* colunas[] = {&h.ColHeader1, &h.ColHeader2, &h.ColHeader3};
    bool algum = false;
    for (auto* c : colunas) algum = algum || !c->empty();
    // One blank line separates the titles from the column headings, and just when there is a
    // heading to print.
    if (algum) {
        imprime("", "", 0, true);
        ++LinesHeader;
    }
    for (auto* c : colunas) {
        if (c->empty()) continue;
        const std::string& t = *c;
        size_t ini = 0;
        // A heading is a list of "text,column" items: "Cliente,0;Valor,40" prints Cliente at
        // column 0 and Valor at 40. A missing or unreadable column counts as 0. The line ends with
        // the item that has no semicolon after it, so the list must not finish with one.
        while (ini < t.size()) {
            size_t fim = t.find(';', ini);
            std::string item = t.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
            size_t v = item.find(',');
            std::string titulo = item.substr(0, v);
            int coluna = v == std::string::npos ? 0 : plat::StrToIntDef(plat::Trim(item.substr(v + 1)), 0);
            imprime("", titulo, coluna, fim == std::string::npos);
            if (fim == std::string::npos) {
                ++LinesHeader;
                break;
            }
            ini = fim + 1;
        }
    }
    imprime("", ReplicaCaractere('-', w), 0, true);
    ++LinesHeader;
    e.paginaIniciada = false;
}

// ---------------------------------------------------------------- delivering

void TPrintFast::finaliza() {
    Estado& e = E();
    // The failure is held back so that the page file is still closed and the work files deleted
    // before it reaches the caller.
    std::exception_ptr falha;
    try {
        if (!GerarRelatorioMemoria) NoCanal(*this, [](Canal& c) { c.Fecha(); });
    } catch (const EInOutError&) {
        falha = std::current_exception();
    }
    if (e.semSaida) e.canal.Descarta();
    if (!GerarRelatorioMemoria && !ImprimeArquivo && e.paginas) e.paginas->fecha();
    const std::string arquivo = e.arquivoImpressao;
    // The preview's own printer may begin a report of its own while the form is up.
    const std::string paginas = e.paginas && !GerarRelatorioMemoria && !ImprimeArquivo ? e.paginas->NomeArquivo() : "";
    const bool temporarias = e.paginasTemporarias;
    if (falha) {
        // The last block never reached the printer: nothing is delivered, the work files go, and
        // the failure is told.
        previewForm_.reset();
        if (preview_ || Windows.PrintForWindows || PrinterTermic) plat::DeleteFile(arquivo);
        if (temporarias && !paginas.empty()) plat::DeleteFile(paginas);
        std::rethrow_exception(falha);
    }
    if (preview_ || Windows.PrintForWindows) {
        if (ImprimeArquivo) {
            if (previewForm_) previewForm_->ConcluiStatus();
            return;  // imprimeSelecao frees the preview
        }
        if (previewForm_) {
            TEntregaPreview h;
            h.arquivoImpressao = arquivo;
            h.fonte = Windows.Font;
            h.qtLinhasImpressora = QtLines;
            h.visaoWindows = e.visaoWindows;
            h.espacoLinhas = Windows.LineSpace;
            h.orientacao = Windows.Orientation;
            h.linhasPorPagina = QtLines;
            h.larguraPagina = PageWidth;
            if (preview_) {
                if (UtilizarFastReport) {
                    h.paisagem = Paisagem;
                    h.tamFonte = TamFonteWin;
                    h.nomeFonte = NomeFonte;
                    h.estiloFonte = EstiloFonte;
                    std::string dados;
                    for (const auto& l : Conteudo) dados += l + "\r\n";
                    // A report made of blank lines alone counts as having no data, and dados then
                    // carries two quote characters in place of the line ends.
                    h.semDados = plat::Trim(dados).empty();
                    h.dados = h.semDados ? "''" : dados;
                    h.totalLinhas = static_cast<int>(Conteudo.size());
                    h.margemSuperior = MargemSuperior;
                }
                previewForm_->Entrega(h);
                previewForm_->ExecutaModal();
            } else {
                previewForm_->Entrega(h);
                TTrabalhoWindows t;
                t.texto = previewForm_->Texto();
                t.linhasPorPagina = QtLines;
                t.larguraPagina = PageWidth;
                t.tamFonte = TamFonteWin;
                t.nomeFonte = NomeFonte;
                t.estiloFonte = EstiloFonte;
                t.paisagem = Paisagem;
                if (e.impressaoWindows) e.impressaoWindows(t);
            }
            previewForm_.reset();
        }
        plat::DeleteFile(arquivo);
    } else if (PrinterTermic) {
        imprimePorta(arquivo);
    }
    // A page file that the report named itself stays on disk, so that imprimeSelecao can print
    // pages from it later.
    if (temporarias && !paginas.empty()) plat::DeleteFile(paginas);
}

// Copies the finished print file to the port in one go. Once the copy has been tried, the clerk is
// told how it went and both work files are deleted, whether it succeeded or not.
void TPrintFast::imprimePorta(const std::string& arquivo) {
    const std::string bat = arquivo + ".bat";
    {
        // Written for whoever looks at the folder; never run.
        Canal c;
        c.Abre(bat, false, false);
        std::string linha = "Type " + arquivo + " > " + PrinterPort + "\r\n";
        c.Escreve(linha.data(), linha.size());
        c.Descarrega(true);
    }
    bool copiado = false;
    const std::string destino = TMapaPortas::Destino(PrinterPort);
    if (!destino.empty()) {
        try {
            const std::string bytes = plat::ReadFileBytes(arquivo);
            Canal c;
            c.Abre(destino, TMapaPortas::Dispositivo(destino), false);
            c.Escreve(bytes.data(), bytes.size());
            // Forcing the write makes a failure show here, inside the try. Left to the destructor
            // it would be lost and the copy reported as done.
            c.Descarrega(true);
            copiado = true;
        } catch (const std::exception&) {
        }
    }
    if (copiado)
        plat::ShowMessage(plat::MsgKind::Information, "Printed Termic", "Information");
    else if (destino.empty())
        // A port without a printer is not a busy printer: say so, and where to set one.
        plat::ShowMessage(plat::MsgKind::Warning, MensagemSemImpressora(PrinterPort));
    else
        plat::ShowMessage(plat::MsgKind::Warning, kNaoPronta);
    plat::DeleteFile(arquivo);
    plat::DeleteFile(bat);
}

// Prints the selected pages of the file named in ArquivoPaginas. It relies on inicializa having
// run with ImprimeArquivo set, since the channel, the work file and the preview come from there.
void TPrintFast::imprimeSelecao() {
    Estado& e = E();
    imprimindoArquivo_ = true;
    // Clears the three flags on each way out, the early return and exceptions included, so that
    // the object's next report is an ordinary one.
    struct Fim {
        TPrintFast& p;
        ~Fim() {
            p.imprimindoArquivo_ = false;
            p.ImprimeArquivo = false;
            p.carregadorAtivo_ = false;
        }
    } fim{*this};
    if (!e.paginas) e.paginas = std::make_unique<TFilePage>();
    e.paginas->setNomeArquivo(ArquivoPaginas);
    if (!e.paginas->abre()) {
        plat::ShowMessage(plat::MsgKind::Information,
                          "Atenção !!! Não conseguiu abrir o arquivo que permite a seleção das páginas a serem "
                          "impressas. ");
        return;
    }
    if (preview_ && previewForm_) {
        carregadorAtivo_ = true;
        TEntregaPreview h;
        h.arquivoImpressao = e.arquivoImpressao;
        h.fonte = Windows.Font;
        h.qtLinhasImpressora = QtLines;
        h.visaoWindows = Windows.PrintForWindows;
        h.espacoLinhas = Windows.LineSpace;
        h.orientacao = Windows.Orientation;
        h.linhasPorPagina = QtLines;
        h.larguraPagina = PageWidth;
        previewForm_->Entrega(h);
        // The loader keeps a pointer to this object, so the form that holds it must go first; it
        // is released below.
        previewForm_->SetCarregador([this] { imprimePaginasArquivo(); });
        previewForm_->SetCarregando(true);
        previewForm_->ExecutaModal();
        previewForm_->SetCarregando(false);
        const std::string arquivo = e.arquivoImpressao;
        previewForm_.reset();
        plat::DeleteFile(arquivo);
    } else {
        imprimePaginasArquivo();
        // Printed through Windows without preview: the pages go through the page report and the
        // print file goes, instead of leaving a hidden preview behind.
        if (Windows.PrintForWindows && previewForm_) {
            TTrabalhoWindows t;
            t.texto = previewForm_->Texto();
            t.linhasPorPagina = QtLines;
            t.larguraPagina = PageWidth;
            t.tamFonte = TamFonteWin;
            t.nomeFonte = NomeFonte;
            t.estiloFonte = EstiloFonte;
            t.paisagem = Paisagem;
            if (e.impressaoWindows) e.impressaoWindows(t);
            const std::string arquivo = e.arquivoImpressao;
            previewForm_.reset();
            plat::DeleteFile(arquivo);
        }
    }
}

void TPrintFast::imprimePaginasArquivo() {
    Estado& e = E();
    // finaliza runs however the function ends. Its own failure must reach the caller, hence
    // noexcept(false); but when another exception is already on its way, a second one leaving the
    // destructor would end the program, so it is dropped.
    struct Sempre {
        TPrintFast& p;
        ~Sempre() noexcept(false) {
            if (!std::uncaught_exceptions()) p.finaliza();
            else try { p.finaliza(); } catch (...) {}
        }
    } sempre{*this};
    if (preview_ && previewForm_) {
        // However often the form calls the loader, just the first call prints the pages; a later
        // one returns here, and finaliza finds the channel already closed.
        if (!carregadorAtivo_) return;
        carregadorAtivo_ = false;
    }
    PageNumber = 1;
    const int total = e.paginas ? e.paginas->contaPaginas() : 0;
    const bool comPreview = preview_ && previewForm_;
    // Without preview but through Windows, the hidden preview gathers the pages for the page report.
    if (previewForm_) previewForm_->LimpaTexto();
    // PageNumber is the loop counter: novaPagina raises it after a printed page and the else
    // branch after one that is left out or cannot be read, so each turn moves on by one page.
    while (PageNumber <= total) {
        if (comPreview) previewForm_->PaginaStatus(PageNumber, total);
        std::string texto;
        if (paginaSelecionada(PageNumber) && e.paginas->lePagina(PageNumber, texto)) {
            // The page file holds untranslated letters, so each page is translated on its way to
            // the printer while the preview gets the text as it was read.
            if (!GerarRelatorioMemoria) Escreve(converteAcentos(texto), false);
            if (previewForm_) previewForm_->AdicionaTexto(texto);
            novaPagina();
            if (!dentroEvento_) antesNovaPagina();
        } else {
            ++PageNumber;
        }
    }
}
