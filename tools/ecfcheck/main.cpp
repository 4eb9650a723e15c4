// The point-of-sale start of the synchroniser without windows: runs Orvalen's start-up routine on
// the database of "MirvanoECF.Ini" beside the executable (MV_EXE_DIR) and prints the device it
// created with its coupon number and business date.
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "devices-interface/jiximp.h"
#include "inicioecf.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"
#include "posdata-interface/dmpdvfisc.h"

namespace {

std::string NomeClasse(const TJixImp& dispositivo) {
    const char* mangled = typeid(dispositivo).name();
    int estado = 0;
    char* nome = abi::__cxa_demangle(mangled, nullptr, nullptr, &estado);
    std::string resultado = estado == 0 && nome ? nome : mangled;
    std::free(nome);
    return resultado;
}

void Imprime(const std::string& linha) {
    std::printf("%s\n", plat::Cp1252ToUtf8(linha).c_str());
    std::fflush(stdout);
}

// The device and the data module go before the connection and the database client do.
struct Encerra {
    ~Encerra() {
        DefineImpressoraFiscal(nullptr);
        DefineDmPdvFisc(nullptr);
    }
};

} // namespace

int main() {
    // Messages go to the terminal: nobody is there to press OK.
    plat::ScopedRecordingMessages mensagens;
    try {
        std::unique_ptr<plat::db::Connection> conexao;
        Encerra encerra;
        const bool iniciado = CarregaConfiguracaoPdv(conexao);
        for (const auto& m : mensagens->shown) Imprime("Mensagem: " + m.text);
        if (!iniciado) {
            Imprime("Início do PDV falhou: sem conexão ou sem módulo de dados.");
            return 1;
        }
        TJixImp* dispositivo = ImpressoraFiscal();
        if (!dispositivo) {
            Imprime("Dispositivo fiscal: nenhum");
            return 1;
        }
        Imprime("Dispositivo fiscal: " + NomeClasse(*dispositivo));
        Imprime("Número de série: " + plat::Trim(dispositivo->getNumeroSerie()));
        Imprime("COO: " + dispositivo->getNumeroCupom());
        Imprime("Data do movimento: " + dispositivo->getDataMovimento());
        Imprime("Grande total: " + dispositivo->getGrandeTotal());
        return 0;
    } catch (const std::exception& e) {
        Imprime(std::string("Erro: ") + e.what());
        return 1;
    }
}
