#pragma once
// The levelled text log of the fiscal layers: one file per run and day of start under "log\"
// beside the executable, safe to call from several threads.
#include <mutex>
#include <string>

namespace plat { class TObject; }

class TLogECF {
public:
    // name: empty for the executable's name; excecoes: "S" switches exception tracking on.
    TLogECF(const std::string& nome, const std::string& excecoes);
    ~TLogECF();
    TLogECF(const TLogECF&) = delete;
    TLogECF& operator=(const TLogECF&) = delete;

    // The global logger, created on first call with an empty name and tracking "N".
    static TLogECF& getInstancia();

    // origin: the reporting object (its class name is written) or nullptr ("*").
    void Debug(const plat::TObject* origem, const std::string& mensagem);
    void Info(const plat::TObject* origem, const std::string& mensagem);
    void Erro(const plat::TObject* origem, const std::string& mensagem);
    // The same with the reporting class named directly, for classes without type information.
    void Debug(const std::string& classeOrigem, const std::string& mensagem);
    void Info(const std::string& classeOrigem, const std::string& mensagem);
    void Erro(const std::string& classeOrigem, const std::string& mensagem);

    void SetTrace(bool trace);
    bool GetTrace() const { return Trace; }
    const std::string& GetFileName() const { return FileName; }
    bool GetExceptionTracking() const { return ExceptionTracking; }

    // The tag of a level: 0 "DEBUG ", 1 "INFO  ", 2 "ALERTA", 3 "ERRO  ", other "ERRO".
    static std::string Tag(int nivel);

private:
    void Escreve(int nivel, const std::string& origem, const std::string& mensagem);

    std::string FileName;
    std::mutex secao_;
    int arquivo_ = -1;  // kept open for appending; reopened when the file was removed
    bool ExceptionTracking = false;
    bool Trace = false;
};
