/*
 * Forwards the business classes' log messages to the platform's daily log through a single shared
 * instance.
 */
#include "core/logarquivo.h"

#include "platform/log/log.h"

TLogArquivo& TLogArquivo::getInstancia() {
    static TLogArquivo instancia;
    return instancia;
}

void TLogArquivo::debug(const std::string& classe, const std::string& mensagem) {
    // Swallows whatever the log raises, so a failed write cannot interrupt the business operation
    // being logged.
    try {
        plat::DailyLog::Instance().Debug(classe, mensagem);
    } catch (...) {
    }
}

void TLogArquivo::info(const std::string& classe, const std::string& mensagem) {
    try {
        plat::DailyLog::Instance().Info(classe, mensagem);
    } catch (...) {
    }
}

void TLogArquivo::erro(const std::string& classe, const std::string& mensagem) {
    try {
        plat::DailyLog::Instance().Error(classe, mensagem);
    } catch (...) {
    }
}
