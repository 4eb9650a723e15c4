/*
 * Reads the transcript of an A3 signing run and chooses the message to show the user.
 * RetornaMensagemErro leads: it leaves early for a branch without A3 or for the exempt program,
 * then tests for cancellation, missing certificate and failed signature, stopping at the first
 * match. Each test reads the file anew through RetornaLinhaErro, so the file must stay in place
 * until the last one. The third test also raises the global FalhaAssinaturaA3, which nothing here
 * lowers.
 */
#include "nfe/sending/retornoa3.h"

#include <utility>

#include "core/globais.h"
#include "core/sistemas.h"
#include "nfe/sending/assinador.h"
#include "platform/db/db.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

bool FalhaAssinaturaA3 = false;

namespace {

// The index is the message code, with 0 for none. RetornaTipoMensagem recognises a message by its
// exact text, and a new entry needs the bounds and the code list of the two lookups extended.
const char* const kMensagens[] = {
    "",
    "A operação foi cancelada pelo usuário.",
    "Certificado digital não encontrado!\rVerifique se o certificado digital A3 está conectado.",
    "Erro ao assinar XML.\rVerifique se o certificado digital A3 está conectado.",
};

// In order: the console's OEM (850) letters and UTF-8 read as Windows-1252 become plain or
// Windows-1252 letters; a few symbols become blanks.
const std::pair<const char*, const char*> kTrocas[] = {
    {"\xE7", "c"},  {"\xE0", "a"},  {"\xE1", "a"},  {"\xF3", "o"},  {"\xE3", "a"},  {"\xEA", "e"},
    {"\xF4", "o"},  {"\xA7", " "},  {"$", " "},     {"@", " "},     {"\xA3", " "},  {"\xFC", "u"},
    {"#", " "},     {"1\xAA", "1"}, {"1\xBA", "1"}, {"  ", " "},    {"\xC3\xA1", "a"}, {"\xC3\x20", "a"},
    {"\xC3\xA3", "a"}, {"\xC3\xA2", "a"}, {"\xC3\xA9", "\xE9"}, {"\xC3\xAA", "e"}, {"\xC3\xAD", "i"},
    {"\xC3\xB3", "o"}, {"\xC3\xB4", "o"}, {"\xC3\xB5", "o"}, {"\xC3\xBA", "\xFA"}, {"\xC3\xA7", "c"},
    {"\xC3\x81", "A"}, {"\xC3\x3F", "A"}, {"\xC3\x8D", "I"}, {"\xC6", "\xE3"}, {"\x93", "\xF4"},
    {"\x87", "\xE7"},  {"\xC3\xBC", "\xFC"}, {"usu\xA0rio", "usu\xE1rio"},
};
static_assert(sizeof kTrocas / sizeof kTrocas[0] == 36);

} // namespace

TTrataRetornoCertificadoA3::TTrataRetornoCertificadoA3(plat::db::Connection& conexao, const std::string& codEmpresa,
                                                       const std::string& arquivoRetorno)
    : conexao_(conexao), codEmpresa_(codEmpresa), arquivo_(arquivoRetorno) {
    // The length test must come first: with fewer than four characters the subtraction would wrap
    // around. "ret" becomes "ret.txt", and "ret.TXT" becomes "ret.TXT.txt".
    if (arquivo_.size() < 4 || arquivo_.compare(arquivo_.size() - 4, 4, ".txt") != 0) arquivo_ += ".txt";
}

std::string TTrataRetornoCertificadoA3::RetornaMensagemPadrao(int codigo) {
    return codigo >= 1 && codigo <= 3 ? kMensagens[codigo] : "";
}

int TTrataRetornoCertificadoA3::RetornaTipoMensagem(const std::string& mensagem) {
    for (int codigo : {2, 1, 3})
        if (mensagem == kMensagens[codigo]) return codigo;
    return 0;
}

std::string TTrataRetornoCertificadoA3::TratarTexto(const std::string& texto) {
    std::string t = plat::Trim(texto);
    if (t.empty()) return t;
    // Each pair works on what the earlier ones left, so their order matters. In UTF-8 "ã" (C3 A3)
    // the single-byte pair first turns A3 into a blank, and the later pair for C3 20 makes the
    // rest "a".
    for (const auto& [de, para] : kTrocas) t = plat::ReplaceAll(t, de, para);
    const auto p = t.find("ion: ");
    // Drops everything up to the marker, five characters long: "Exception: not found" becomes "not
    // found". A line without it is kept whole.
    if (p != std::string::npos) t = plat::Trim(t.substr(p + 5));
    t = plat::ReplaceAll(t, "Rejeicao", "Rejeição");
    // This sentence is shorter than message 1, so RetornaTipoMensagem returns 0 for it.
    if (t.find("cancel") != std::string::npos) t = "A operação foi cancelada.";
    return t;
}

bool TTrataRetornoCertificadoA3::CertificadoA3Ativo() {
    plat::db::Query q(conexao_);
    q.SetSQL("Select CertificadoA3 From PARANFE Where CodEmpresa = :CodEmpresa");
    q.ParamByName("CodEmpresa").AsString(codEmpresa_);
    q.Open();
    // A branch without a row in PARANFE counts as not using A3. This switch is separate from the
    // CertificadoA3 column of NFECERT.
    return !q.Eof() && q.Fields(0).AsString() == "S";
}

std::string TTrataRetornoCertificadoA3::RetornaLinhaErro() {
    const std::string caminho = plat::MapWindowsPath(arquivo_);
    if (!plat::FileExists(caminho)) return {};
    const std::vector<std::string> linhas = plat::SplitLines(plat::ReadFileBytes(caminho));
    // The useful text is on the line after the first fatal marker. The leading "-" tells a marker
    // on the last line, which gives "-", from no marker at all, which gives an empty text.
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].find(assinador::kErroFatal) != std::string::npos)
            return "-" + (i + 1 < linhas.size() ? linhas[i + 1] : std::string());
    return {};
}

// Searches the raw line, as the fragment is plain ASCII and needs no cleaning; the match is
// case-sensitive.
bool TTrataRetornoCertificadoA3::OperacaoCancelada() { return RetornaLinhaErro().find("cancel") != std::string::npos; }

bool TTrataRetornoCertificadoA3::CertificadoNaoEncontrado() {
    const std::string t = plat::LowerCase(TratarTexto(RetornaLinhaErro()));
    return t.find("certificado digital não encontrado") != std::string::npos || t.find("not found") != std::string::npos;
}

bool TTrataRetornoCertificadoA3::FalhaAssinatura() {
    const std::string t = plat::LowerCase(TratarTexto(RetornaLinhaErro()));
    const bool falhou = t.find("falha na etapa de assinatura") != std::string::npos || t.find("ssl") != std::string::npos;
    // Reached only when the two earlier tests found nothing, so a cancelled run or a missing
    // certificate does not raise the flag.
    if (falhou) FalhaAssinaturaA3 = true;
    return falhou;
}

void TTrataRetornoCertificadoA3::RetornaMensagemErro(std::string& mensagem) {
    // Cleared before anything can return or throw, so the caller never sees a message from an
    // earlier run.
    mensagem.clear();
    if (!CertificadoA3Ativo()) return;
    if (SistemaAtual == kSistemaSemChecagemA3) return;
    int codigo = 0;
    if (OperacaoCancelada()) codigo = 1;
    else if (CertificadoNaoEncontrado()) codigo = 2;
    else if (FalhaAssinatura()) codigo = 3;
    mensagem = RetornaMensagemPadrao(codigo);
}
