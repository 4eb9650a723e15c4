// The signer's scripted twin (see README.md).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

// Read by the program that deploys the signer: its file version.
extern "C" __attribute__((used)) const char kMvVersaoArquivo[] = "MVFILEVERSION=" MV_FILE_VERSION;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string Ler(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void Gravar(const fs::path& p, const std::string& texto) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << texto;
}

// Keeps empty parts: "a||b" gives "a", "" and "b", and an empty text gives one empty part, so an
// empty "saida" still prints one line end.
std::vector<std::string> Partes(const std::string& s, char sep) {
    std::vector<std::string> r;
    std::string atual;
    for (char c : s) {
        if (c == sep) {
            r.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    r.push_back(atual);
    return r;
}

// The search resumes after the inserted value, so a value holding its own mark cannot loop
// forever. Keys go in map order: if {1} stands for "{dir}", that mark is expanded too, since "1"
// sorts before "dir". Marks without a field stay as written.
std::string Trocar(std::string texto, const std::map<std::string, std::string>& campos) {
    for (const auto& [k, v] : campos) {
        const std::string marca = "{" + k + "}";
        for (std::size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p + v.size()))
            texto.replace(p, marca.size(), v);
    }
    return texto;
}

using Passo = std::vector<std::pair<std::string, std::string>>;

// Each [verb] header opens a new step, so repeating a header scripts that verb's successive runs.
// A step is a list of pairs, not a map, because its lines run in file order and a key may recur.
std::map<std::string, std::vector<Passo>> LerCenario(const fs::path& arquivo) {
    std::map<std::string, std::vector<Passo>> verbos;
    std::ifstream f(arquivo);
    std::string linha;
    Passo* atual = nullptr;
    while (std::getline(f, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.empty() || linha[0] == '#' || linha[0] == ';') continue;
        if (linha.front() == '[' && linha.back() == ']') {
            auto& lista = verbos[linha.substr(1, linha.size() - 2)];
            lista.emplace_back();
            // Taken again after each emplace_back, which may move the steps already in the list.
            atual = &lista.back();
            continue;
        }
        // Only the first '=' splits, so a value may contain others; nothing is trimmed.
        const auto igual = linha.find('=');
        if (atual && igual != std::string::npos) atual->emplace_back(linha.substr(0, igual), linha.substr(igual + 1));
    }
    return verbos;
}

// Each run is a new process, so the count per verb lives in a file. Returns the count before this
// run: 0 the first time, also when the file does not exist yet.
int ProximoPasso(const fs::path& estado, const std::string& verbo) {
    std::map<std::string, int> contagem;
    {
        std::ifstream f(estado);
        std::string v;
        int n;
        while (f >> v >> n) contagem[v] = n;
    }
    const int passo = contagem[verbo]++;
    std::ofstream f(estado, std::ios::trunc);
    for (const auto& [v, n] : contagem) f << v << ' ' << n << '\n';
    return passo;
}

} // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    fs::path eu = fs::read_symlink("/proc/self/exe", ec);
    if (ec) eu = fs::absolute(argv[0]);
    const fs::path pasta = eu.parent_path();
    std::vector<std::string> args(argv + 1, argv + argc);

    // The call is recorded before the scenario is looked at, so refused calls appear in the
    // journal too.
    const char* envJornal = std::getenv("MV_SIGNER_JOURNAL");
    const fs::path jornal = envJornal && *envJornal ? fs::path(envJornal) : pasta / "signer-journal.jsonl";
    nlohmann::json entrada;
    entrada["args"] = args;
    const fs::path ini = pasta / "Jix_NFe.ini";
    // Null means no ini file, as distinct from an empty one.
    entrada["ini"] = fs::exists(ini) ? nlohmann::json(Ler(ini)) : nlohmann::json(nullptr);
    {
        std::ofstream j(jornal, std::ios::app | std::ios::binary);
        // One line per call. Bytes that are not UTF-8 are replaced, as dump would otherwise throw
        // on them.
        j << entrada.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }

    const char* envCenario = std::getenv("MV_SIGNER_SCENARIO");
    const fs::path cenario = envCenario && *envCenario ? fs::path(envCenario) : pasta / "signer-scenario.ini";
    if (args.empty() || !fs::exists(cenario)) {
        std::cout << "Erro Fatal\nAssinador nao configurado nesta instalacao." << std::endl;
        return 1;
    }
    auto verbos = LerCenario(cenario);
    auto it = verbos.find(args[0]);
    if (it == verbos.end() || it->second.empty()) {
        std::cout << "Erro Fatal\nVerbo desconhecido: " << args[0] << std::endl;
        return 1;
    }
    // The counts sit beside the journal, so another journal path starts the scenario from its
    // first step.
    const int n = ProximoPasso(fs::path(jornal.string() + ".state"), args[0]);
    // The last step repeats once the steps run out: with two, runs 0, 1, 2 take steps 0, 1, 1.
    const Passo& passo = it->second[std::min<std::size_t>(static_cast<std::size_t>(n), it->second.size() - 1)];

    std::map<std::string, std::string> campos{{"dir", pasta.string()}, {"pasta", pasta.string()}};
    for (std::size_t i = 1; i < args.size() && i <= 9; ++i) campos[std::to_string(i)] = args[i];
    int codigo = 0;
    for (const auto& [chave, bruto] : passo) {
        // Expanded just before use, so a line sees the fields set by the lines above it.
        const std::string valor = Trocar(bruto, campos);
        if (chave == "chave" || chave == "recibo" || chave == "protocolo" || chave == "pasta") {
            campos[chave] = valor;
        } else if (chave == "copia") {
            const auto p = valor.find('>');
            fs::copy_file(valor.substr(0, p), valor.substr(p + 1), fs::copy_options::overwrite_existing, ec);
        } else if (chave == "escreve") {
            const auto p = valor.find('<');
            fs::path modelo = valor.substr(p + 1);
            // A relative template is sought beside the scenario, not in the working directory; its
            // text gets the fields as well.
            if (modelo.is_relative()) modelo = cenario.parent_path() / modelo;
            Gravar(valor.substr(0, p), Trocar(Ler(modelo), campos));
        } else if (chave == "retorno_a3") {
            std::string texto;
            for (const auto& l : Partes(valor, '|')) texto += l + "\r\n";
            Gravar(fs::path(campos["pasta"]) / "retorno_a3.txt", texto);
        } else if (chave == "saida" || chave == "erro") {
            std::ostream& o = chave == "saida" ? std::cout : std::cerr;
            for (const auto& l : Partes(valor, '|')) o << l << '\n';
            // Flushed so that the caller has the text before a following "pausa" or "trava".
            o.flush();
        } else if (chave == "pausa") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(valor.c_str())));
        } else if (chave == "trava") {
            // pause returns after a handled signal, hence the loop: the process stays until it is
            // killed.
            for (;;) ::pause();
        } else if (chave == "codigo") {
            // Does not end the step: later lines still run, and the last "codigo" wins.
            codigo = std::atoi(valor.c_str());
        }
    }
    return codigo;
}
