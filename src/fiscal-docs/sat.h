#pragma once
// The CF-e SAT device: a fiscal device over the SAT maker's library ("BemaSAT32.dll", "SAT.dll"
// or "dllsat.dll", loaded through plat::VendorLibrary), whose fifteen functions take a session
// number first and answer a UTF-8 text of "|"-separated fields, the second being a five-digit
// result code. The device checks the equipment with ConsultarSAT, checks and logs every answer
// and keeps the till's CF-e number.
#include <functional>
#include <string>
#include <vector>

#include "devices-interface/jiximp.h"

namespace plat {
class VendorLibrary;
namespace report {
struct Report;
}
namespace db {
class Connection;
}
} // namespace plat

// The "Resposta S@T" window (a modal screen of the screens' library, installed by the program);
// none installed shows nothing.
std::function<void(const std::string& funcao, const std::string& resposta)>& JanelaRespostaSAT();

class TSAT : public TJixImp {
public:
    // The fifteen entry points in their order of binding.
    static const char* const kFuncoes[15];

    // Maker index 0 warns "Fabricante do SAT não configurado!" and binds nothing; otherwise the
    // library is loaded and the equipment checked.
    TSAT(int fabricante, const std::string& pdv, const std::string& codigoAtivacao, plat::db::Connection* conexao);
    TSAT() = default;

    // The fields of a SAT or MF-e answer ("sessão|código|mensagem|..."): line feeds removed,
    // split at every "|", empty fields kept, nothing after a final "|", "*" dropped. The list is
    // cleared first and answered.
    static std::vector<std::string>& separaCamposRetorno(const std::string& retorno, std::vector<std::string>& lista);
    static std::vector<std::string> separaCamposRetorno(const std::string& retorno);
    static void separaRetorno(const std::string& retorno, std::vector<std::string>& lista) {
        separaCamposRetorno(retorno, lista);
    }

    static std::string getNomeBiblioteca(int fabricante);
    std::string getNomeBiblioteca() const { return getNomeBiblioteca(fabricante_); }
    void carregaDllSat();
    // The entry point of that name; nullptr when the library lacks it or none is loaded.
    void* EntryPoint(const std::string& nome) const;

    bool consultarSAT(bool mostraJanela);
    bool trataRetorno(const std::string& retorno, bool mostraJanela);
    // The function of a result code by its range; "" outside every range (0 included).
    static std::string getNomeFuncao(int codigo);
    static bool isCodigoSucesso(const std::string& funcao, const std::string& codigo);

    int getNumeroSessao();
    int getSessaoGerador();
    // From the platform's random source: 0 to 999998.
    static int geraSessaoAleatoria();
    // "G_SAT_COD_SESSAO_PDV" + the PDV in 4 digits; "" when the PDV is not 1 to 4 digits.
    static std::string NomeGeradorSessao(const std::string& pdv);

    std::string getNumeroCupom() override;
    std::string buscaNumeroCFe();
    void setNumeroCFe(const std::string& numero);
    std::string getNumeroDocumento();
    std::string getData();
    std::string getHora();

    void gravaLogFuncao(const std::string& funcao, const std::string& retorno);

    // Printouts on the receipt module (cash report, receivable receipt, card voucher).
    bool sangria(const std::string& descricao, double valor) override;
    bool suprimento(const std::string& descricao, const std::string& turno, double valor) override;
    bool aberturaDia(const std::string& turno, double valor) override;
    bool imprimeComprovanteRecebimento(const std::string& vendedor, const std::string& texto, double valorDocumento,
                                       double juros) override;
    bool imprimeTextoNaoFiscal(const TListaTextos& linhas) override;
    bool imprimeLinhasTEF(TListaTextos linhas);
    bool imprimeComprovanteTEF(const std::string& texto);
    // MARGEM_ESQ and MARGEM_DIR (quoted, "0" when empty) and the SAT printer.
    virtual void configuraRelatorio(plat::report::Report& relatorio);
    // The card voucher's printer: [SAT-CF-E] IMPRESSORA ("" the default one).
    virtual std::string impressoraComprovante() const;

    const std::string& pdv() const { return pdv_; }
    const std::string& codigoAtivacao() const { return codigoAtivacao_; }

protected:
    bool RelatorioCaixa(const std::string& movimento, const std::string& motivo, const std::string& turno, double valor);
    int fabricante_ = 0;
    std::string pdv_;
    std::string numeroCFe_;
    std::string codigoAtivacao_;
    plat::db::Connection* conexao_ = nullptr;
    plat::VendorLibrary* biblioteca_ = nullptr;
};

// Registers "TSAT" with the device factory (maker index from the arguments' maker text).
void RegistraSAT();
