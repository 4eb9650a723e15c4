#pragma once
// The device classes the controller's factory can create, by class name. The base library knows
// only the demonstration device ("TJixImp"); each driver and electronic-document library
// registers its constructors when its program starts (explicitly: a static library's
// self-registration would be dropped by the linker). A class nobody registered gives no device,
// exactly like a brand the factory does not know.
#include <functional>
#include <memory>
#include <string>

class TJixImp;
class TDmPdvFisc;
namespace plat::db { class Connection; }

// What the factory hands a constructor; the printers read nothing of it, the MF-e, CF-e SAT and
// NFC-e devices take their settings and the data module's main connection from it.
struct TArgumentosDispositivo {
    std::string fabricante;
    std::string numeroCaixa;
    std::string codigoAtivacao;
    std::string diretorioEntrada;
    std::string diretorioSaida;
    std::string chaveValidador;
    int tipoAmbiente = 0;
    plat::db::Connection* conexao = nullptr;
    // The data module's restart of the SAT session (ReiniciaSessaoSat).
    std::function<void(int)> reiniciaSessaoSat;
};

using TConstrutorDispositivo = std::function<std::unique_ptr<TJixImp>(const TArgumentosDispositivo&)>;

// Registers (or replaces) the constructor of a class; an empty constructor removes it.
void RegistraClasseDispositivo(const std::string& classe, TConstrutorDispositivo construtor);
bool ClasseDispositivoRegistrada(const std::string& classe);
// A new device of the class, or nullptr when the class is not registered.
std::unique_ptr<TJixImp> CriaDispositivoDaClasse(const std::string& classe, const TArgumentosDispositivo& argumentos = {});

// The data module of a base type ("FIREBIRD"): the program registers the module it links.
using TConstrutorDmBaseDados = std::function<std::unique_ptr<TDmPdvFisc>()>;
void RegistraDmBaseDados(const std::string& tipoBase, TConstrutorDmBaseDados construtor);
std::unique_ptr<TDmPdvFisc> CriaDmDoTipo(const std::string& tipoBase);
