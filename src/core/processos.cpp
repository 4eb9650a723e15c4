/*
 * Counts this user's running copies of a program and ends them on request. The count walks /proc
 * and compares the target of each process's exe link with the wanted name or path. The ending
 * routine counts first, so its failure message needs a copy that was running beforehand.
 */
#include "core/processos.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/funcoes.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

int QuantidadeProcessos(const std::string& executavel) {
    if (executavel.empty()) return 0;
    const bool caminho = executavel.find('/') != std::string::npos;
    const uid_t eu = getuid();
    int quantidade = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    while (dirent* e = readdir(proc)) {
        if (!plat::IsDigits(e->d_name)) continue;
        const std::string base = std::string("/proc/") + e->d_name;
        struct stat st {};
        if (stat(base.c_str(), &st) != 0 || st.st_uid != eu) continue;
        char buf[4096];
        // readlink writes no terminating zero, so the string is built from the returned length; a
        // process that has just ended gives -1 and is skipped.
        const ssize_t n = readlink((base + "/exe").c_str(), buf, sizeof buf - 1);
        if (n <= 0) continue;
        std::string exe(buf, static_cast<std::size_t>(n));
        const std::string apagado = " (deleted)";
        // Linux marks the link when the program file was removed while running: "/opt/x/prog
        // (deleted)" must still match "/opt/x/prog".
        if (plat::EndsStr(apagado, exe)) exe.resize(exe.size() - apagado.size());
        if (caminho ? plat::SameText(exe, executavel) : plat::SameText(plat::ExtractFileName(exe), executavel))
            ++quantidade;
    }
    closedir(proc);
    return quantidade;
}

void EncerrarProcesso(const std::string& executavel) {
    const int antes = QuantidadeProcessos(
        executavel.find('/') == std::string::npos ? plat::BesideExe(executavel) : executavel);
    if (antes > 0 && TFuncoes::encerraProcesso(executavel) == 0)
        plat::ShowMessage(plat::MsgKind::Error, "Falha ao encerrar o processo !");
}
