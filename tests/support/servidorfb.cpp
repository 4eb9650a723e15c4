/*
 * Runs a private Firebird server on loopback for tests, with a temporary folder as its root.
 * Inicia fills that folder with links, copies and configuration, makes a security database holding
 * one user with a random password, then starts the server and waits until it accepts connections.
 * CopiaModelo puts a template database in the folder and grants the user its objects; Nome and
 * Params turn the path it returns into a connection through the server. The object owns process
 * and folder, so connections should be closed before it is destroyed.
 */
#include "support/servidorfb.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/os/process.h"

namespace fs = std::filesystem;

namespace mvtest {

namespace {

// The distribution's server program and the folder of its plugins, character sets and messages.
const char* const kServidor = "/usr/sbin/firebird";
const char* const kIsql = "/usr/bin/isql-fb";

// The first candidate holding both plugins and intl wins; an empty result makes Inicia give up
// with a reason.
std::string RaizFirebird() {
    for (const char* r : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                          "/usr/lib/firebird/3.0"})
        if (fs::exists(fs::path(r) / "plugins") && fs::exists(fs::path(r) / "intl")) return r;
    return {};
}

// A port nobody listens on now (the server is started on it at once; a clash is retried).
int PortaLivre() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then reads the choice back. The socket is closed
    // before returning so that the server can bind the port, and 0 means failure.
    a.sin_port = 0;
    socklen_t n = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

// Only probes: the connection is closed at once, and a refusal means nothing listens there yet.
bool Aceita(int porta) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// The 32 characters match the modulus and leave out l, o, 0 and 1, which are easily confused. None
// is a quote, so the password fits unescaped in the CREATE USER statement.
std::string SenhaAleatoria() {
    std::random_device r;
    const char* const letras = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string s;
    for (int i = 0; i < 12; ++i) s += letras[r() % 32];
    return s;
}

// MV_BINARY_DIR counts only when set and not empty; otherwise the folder compiled in is used.
fs::path ModeloDoBuild(bool legado) {
    const char* bin = std::getenv("MV_BINARY_DIR");
    if (!bin || !*bin) bin = MV_DEFAULT_BINARY_DIR;
    return fs::path(bin) / "db" / (legado ? "template-legacy.fdb" : "template.fdb");
}

} // namespace

std::unique_ptr<ServidorFirebird> ServidorFirebird::Inicia(std::string& motivo) {
    const std::string raiz = RaizFirebird();
    // A missing installation gives null and a reason in motivo, whereas the file operations
    // further down throw when they fail.
    if (!fs::exists(kServidor) || raiz.empty()) {
        motivo = std::string("no Firebird server program (") + kServidor + "): install firebird3.0-server (scripts/setup)";
        return nullptr;
    }
    if (!fs::exists(kIsql)) {
        motivo = std::string("no ") + kIsql + " to make the server's users: install firebird3.0-utils";
        return nullptr;
    }
    // From here an early return or an exception runs the destructor, which removes whatever was
    // put in the folder.
    std::unique_ptr<ServidorFirebird> s(new ServidorFirebird());
    s->senha_ = SenhaAleatoria();
    s->pasta_ = (fs::temp_directory_path() / "mvtest" /
                 ("fbserver-" + std::to_string(::getpid()) + "-" + SenhaAleatoria().substr(0, 6)))
                    .string();
    const fs::path p(s->pasta_);
    fs::create_directories(p / "lock");
    fs::create_directories(p / "tmp");
    for (const char* n : {"plugins", "lib", "firebird.msg"})
        if (fs::exists(fs::path(raiz) / n)) fs::create_symlink(fs::path(raiz) / n, p / n);
    // The character sets' module is loaded only from inside the root folder (a link to it is
    // followed, and refused as outside): a copy.
    fs::create_directories(p / "intl");
    for (const auto& e : fs::directory_iterator(fs::path(raiz) / "intl"))
        if (e.path().extension() == ".so") fs::copy_file(e.path(), p / "intl" / e.path().filename());
    {
        std::ofstream f(p / "plugins.conf");
        f << "Plugin = UDR {\n\tModule = $(dir_plugins)/udr_engine\n\tConfig = UDR_config\n}\n"
             "Config = UDR_config {\n\tpath = $(dir_plugins)/udr\n}\n";
    }
    const std::string seguranca = (p / "security3.fdb").string();
    { std::ofstream(p / "databases.conf") << "security.db = " << seguranca << "\n"; }
    // Given to both isql and the server, so that the two read the same configuration and security
    // database.
    const std::vector<std::pair<std::string, std::string>> ambiente = {
        {"FIREBIRD", s->pasta_}, {"FIREBIRD_LOCK", (p / "lock").string()}, {"FIREBIRD_TMP", (p / "tmp").string()}};

    // The security database and the users, through the server's own configuration.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        // Each attempt takes a new port and rewrites firebird.conf with it; the inner block closes
        // the file before another program reads it.
        s->porta_ = PortaLivre();
        if (s->porta_ == 0) break;
        {
            std::ofstream f(p / "firebird.conf");
            f << "RemoteServicePort = " << s->porta_ << "\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = "
              << seguranca << "\nAuthServer = Srp\nUserManager = Srp\nServerMode = Super\n"
              << "DefaultDbCachePages = 256\nTempCacheLimit = 8M\n";
        }
        // Made once: an attempt after a port clash finds the file and keeps its user and password.
        if (!fs::exists(seguranca)) {
            // Made here without forced writes (a throw-away file: seconds less); its user through the
            // server's configuration, in which it is its own security database.
            plat::db::TConnectionParams criacao;
            criacao.database = seguranca;
            criacao.user = "SYSDBA";
            criacao.charset = "NONE";
            plat::db::Connection::CreateDatabase(criacao, 4096, false);
            plat::ProcessOptions o;
            o.env = ambiente;
            o.captureOutput = o.captureError = true;
            o.withStdin = true;
            o.stdinText = "CREATE USER " + s->usuario_ + " PASSWORD '" + s->senha_ + "';\nCOMMIT;\n";
            auto isql = plat::StartProcess(kIsql, {"-q", "-user", "SYSDBA", seguranca}, o);
            isql->WaitFor(-1);
            if (isql->ExitCode() != 0 || !fs::exists(seguranca)) {
                motivo = "the server's security database could not be made: " + isql->Output() + isql->ErrorOutput();
                return nullptr;
            }
        }
        plat::ProcessOptions o;
        o.env = ambiente;
        o.workingDir = s->pasta_;
        o.captureOutput = o.captureError = true;
        o.stdinFromNull = true;
        s->processo_ = plat::StartProcess(kServidor, {}, o);
        // Ready once it accepts on its port; a server that ended gave up (a clash on the port).
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Ends at whichever comes first: the server exits, the port accepts, or 20 seconds pass.
        while (s->processo_->Running() && !Aceita(s->porta_) && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Running is asked as well as Aceita because, on a clash, another program may be the one
        // answering on the port. After a success on a later attempt motivo still holds the earlier
        // failure, so callers must go by the returned pointer.
        if (s->processo_->Running() && Aceita(s->porta_)) return s;
        motivo = "the Firebird server did not start: " + s->processo_->Output() + s->processo_->ErrorOutput();
        s->processo_->Terminate(0);
        s->processo_.reset();
    }
    // Still empty when PortaLivre gave 0 before any server was tried.
    if (motivo.empty()) motivo = "no free loopback port for the Firebird server";
    return nullptr;
}

// The server goes first, since it works on files in the folder. The error code keeps remove_all
// from throwing out of the destructor.
ServidorFirebird::~ServidorFirebird() {
    if (processo_) processo_->Terminate(0);
    std::error_code ec;
    fs::remove_all(pasta_, ec);
}

std::string ServidorFirebird::Nome(const std::string& arquivo) const {
    return "127.0.0.1/" + std::to_string(porta_) + ":" + arquivo;
}

plat::db::TConnectionParams ServidorFirebird::Params(const std::string& arquivo) const {
    plat::db::TConnectionParams p;
    p.database = Nome(arquivo);
    p.user = usuario_;
    p.password = senha_;
    return p;
}

// A second call with the same nome overwrites the earlier copy, so nothing may be attached to it
// then.
std::string ServidorFirebird::CopiaModelo(const std::string& nome, bool legado) const {
    const fs::path destino = fs::path(pasta_) / nome;
    fs::copy_file(ModeloDoBuild(legado), destino, fs::copy_options::overwrite_existing);
    // The server's user works on what the database's owner gives it, as a shop's user does.
    plat::db::TConnectionParams p;
    // A bare path, without host or port, so the owner's connection does not pass through the
    // server.
    p.database = destino.string();
    p.user = "SYSDBA";
    plat::db::Connection c(p);
    // A zero system flag picks the user-made objects. Each name is joined unquoted into its
    // statement, as in GRANT ALL ON DOCUREC, so names that need quotes would fail.
    c.ExecuteDirect(
        "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN "
        "FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO "
        "EXECUTE STATEMENT 'GRANT ALL ON ' || N || ' TO " + usuario_ + "'; "
        "FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO "
        "EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ' || N || ' TO " + usuario_ + "'; "
        "FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO "
        "EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR ' || N || ' TO " + usuario_ + "'; "
        "FOR SELECT TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO "
        "EXECUTE STATEMENT 'GRANT USAGE ON EXCEPTION ' || N || ' TO " + usuario_ + "'; END");
    // Closed before the path is handed out, because a server in Super mode needs the file to
    // itself.
    c.Close();
    return destino.string();
}

// Inserts the half-open range from de up to, not including, ate, in one transaction; an empty
// range adds nothing. Clients repeat every ten rows: i = 12 gives D12, C2 and N12.
void InsereTitulosReceber(plat::db::Connection& c, int de, int ate) {
    c.StartTransaction(1);
    plat::db::Query q(c);
    q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, NOSSONUMERO) VALUES ('01', :D, :C, :N)");
    for (int i = de; i < ate; ++i) {
        q.ParamByName("D").AsString("D" + std::to_string(i));
        q.ParamByName("C").AsString("C" + std::to_string(i % 10));
        q.ParamByName("N").AsString("N" + std::to_string(i));
        q.ExecSQL();
    }
    c.Commit(1);
}

} // namespace mvtest
