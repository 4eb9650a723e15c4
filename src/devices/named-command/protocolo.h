#pragma once
// The named-command ("FiscNET") protocol of the DataRegis and Elgin printers, through the makers'
// library "DLLG2.DLL": clear the parameter list, add named parameters with a type code, execute
// a command by name, read the error code, then the return values ("Name= value"). Registers
// (counters, dates, indicators) are read by name the same way. Both drivers share this layer;
// they differ in the channel they address (DataRegis its handle, Elgin always 0), in the type
// codes, in whether empty parameters are sent, and in how an error is judged and shown.
#include <string>
#include <vector>

namespace plat { class VendorLibrary; }

// One named parameter; its value always travels as text, the type tells the library how to read it.
struct TParametroG2 {
    std::string nome;
    std::string valor;
    int tipo = 7;
};
using TParametrosG2 = std::vector<TParametroG2>;

// Type codes of the DataRegis form.
enum : int { g2Flag = 0, g2Data = 2, g2Hora = 3, g2Valor = 6, g2Texto = 7, g2Inteiro = 9, g2COO = 10 };
// The Elgin form's integer.
enum : int { g2InteiroElgin = 4 };

class TProtocoloG2 {
public:
    // The library's entries; one the library lacks stays null and is never called.
    struct TFuncoes {
        int (*IniciaDriver)(const char*) = nullptr;
        int (*ConfiguraDriver)(int, int, unsigned char) = nullptr;
        void (*EncerraDriver)(int) = nullptr;
        void (*DefineTimeout)(int, int) = nullptr;
        int (*LeTimeout)(int) = nullptr;
        void (*SetaArquivoLog)(const char*) = nullptr;
        void (*LimpaParams)(int) = nullptr;
        void (*AdicionaParam)(int, const char*, const char*, int) = nullptr;
        const char* (*ListaParams)(int, char*, int) = nullptr;
        int (*ExecutaComando)(int, const char*) = nullptr;
        int (*ObtemCodErro)(int) = nullptr;
        const char* (*ObtemNomeErro)(int, char*, int) = nullptr;
        const char* (*ObtemRetornos)(int, char*, int) = nullptr;
        void (*LeRegistrador)(int, const char*, char*, int) = nullptr;
        void (*Retorno)(int, int, const char*, int, char*, int) = nullptr;
        int (*ImprimeAutenticacao)() = nullptr;
        const char* (*Versao)(char*, int) = nullptr;
        const char* (*ObtemNomeLog)(int, char*, int) = nullptr;
        int (*TotalRetornos)(int) = nullptr;
    };
    TFuncoes f;

    // Binds the entries of the loaded library.
    void liga(const plat::VendorLibrary& biblioteca);

    // ---- DataRegis form ---------------------------------------------------------------------------
    // One command: parameters with an empty value are not sent. Sets ultimoErro and resposta (the
    // return values, or the library's name of the error) and answers the error code.
    int comando(int canal, const std::string& nome, const TParametrosG2& parametros);
    // A register read by its command ("LeInteiro", "LeTexto", "LeMoeda", "LeData", "LeHora",
    // "LeIndicador"; "LeImpressao" without a register): the value cut out of the answer, or the
    // error name when the read failed (ultimoErro tells).
    std::string le(int canal, const std::string& tipo, const std::string& registrador);

    // ---- Elgin form -------------------------------------------------------------------------------
    // One command on channel 0, every parameter sent; answers the error code.
    int comandoElgin(const std::string& nome, const TParametrosG2& parametros);
    // A register through "DLLG2_LeRegistrador" and the named return value; "" when the execution
    // fails. `aceita` judges the error code (the driver's check, which shows its message).
    template <class Juiz>
    std::string leRegistrador(const std::string& registrador, const std::string& retorno, Juiz aceita) {
        std::string comandoLeitura;
        if (!preparaLeitura(registrador, comandoLeitura)) return "";
        if (f.ExecutaComando(0, comandoLeitura.c_str()) <= 0 || !aceita(f.ObtemCodErro(0))) return "";
        return retornoElgin(retorno);
    }
    // A named return value of the last command (up to 4000 characters).
    std::string retornoElgin(const std::string& nome);

    // The message of a protocol error code: the Elgin wording, or DataRegis's where it differs;
    // "" for a code outside the table.
    static std::string mensagemErro(int codigo, bool dataRegis);

    int ultimoErro = 0;
    int resultadoComando = 0;
    std::string resposta;
    std::string listaParametros;

private:
    bool preparaLeitura(const std::string& registrador, std::string& comandoLeitura);
};

// The error code of a command that could not be sent (the library lacks an entry).
constexpr int kErroG2SemFuncao = 2;

// "dd/mm/yy" as "dd/mm/yyyy" (the century of 2000); a date that has its year whole is kept.
std::string DataAnoCompleto(const std::string& data);
