#pragma once
// The outcome of an A3 (smart card, token) run of the signer: its console transcript, read from
// the answer text file, turned into the three failures a user can act on.
#include <string>

namespace plat::db {
class Connection;
}

// Raised by a signing failure of an A3 run; while set, the transmission does not run the signer.
// Read and written on the issuing path only (one thread).
extern bool FalhaAssinaturaA3;

class TTrataRetornoCertificadoA3 {
public:
    // ".txt" is appended to the answer file unless it ends so (case-sensitive).
    TTrataRetornoCertificadoA3(plat::db::Connection& conexao, const std::string& codEmpresa,
                               const std::string& arquivoRetorno);

    // Empty when the branch does not use an A3 certificate, when the calling program is the one
    // that skips these checks, or when the transcript holds none of the three failures; else
    // message 1, 2 or 3. Database errors reach the caller.
    void RetornaMensagemErro(std::string& mensagem);

    // 1 cancelled by the user, 2 certificate not found, 3 signing failed; anything else: empty.
    static std::string RetornaMensagemPadrao(int codigo);
    // 2, 1 or 3 when the text is exactly that message (tested in that order), else 0.
    static int RetornaTipoMensagem(const std::string& mensagem);
    // The transcript line cleaned of the code-page mix-ups of the signer's console (Windows-1252).
    static std::string TratarTexto(const std::string& texto);

    const std::string& ArquivoRetorno() const { return arquivo_; }

private:
    bool CertificadoA3Ativo();
    std::string RetornaLinhaErro();
    bool OperacaoCancelada();
    bool CertificadoNaoEncontrado();
    bool FalhaAssinatura();

    plat::db::Connection& conexao_;
    std::string codEmpresa_;
    std::string arquivo_;
};
