#pragma once
// The NFC-e device (model 65): the fiscal device of a till that issues electronic consumer notes
// instead of printing coupons. This holds its identification and numbering (the note number and
// series the data module loads and stores, the document number of the sale); the emission road,
// the DANFE and the cash printouts build on it.
#include <string>

#include "devices-interface/jiximp.h"

struct TConfiguracaoNFCe;
namespace plat::db {
class Connection;
}

// The SHA-1 digest (FIPS 180-1) of the text's bytes as 40 lower-case hexadecimal digits.
std::string SHA1Texto(const std::string& texto);

class TControleNFCe : public TJixImp {
public:
    TControleNFCe() = default;
    ~TControleNFCe() override;

    // The note number as 6 digits (never cut).
    std::string getNumeroCupom() override;
    // Today as "dd/mm/yy".
    std::string getDataMovimento() override;
    int getContadorCupomFiscal() override;
    // Advances the note number and stores it through the data module (the contingency counter
    // for a contingency series); 1 when stored, 0 when the data module refused it. The number in
    // memory is advanced in either case.
    int incrementaNumeroNota() override;
    // False after the limit warning (above 999999) or the voided-range warning; both checks
    // always run, so both boxes can appear for one call.
    bool validaNumeroNota() override;

    using TJixImp::setConexaoNFCe;
    // The connection every query of the device runs on and the emission settings (neither owned).
    void setConexaoNFCe(plat::db::Connection* conexao, TConfiguracaoNFCe* configuracao) {
        conexao_ = conexao;
        configuracao_ = configuracao;
    }
    plat::db::Connection* getConexao() const { return conexao_; }
    TConfiguracaoNFCe* getConfiguracao() const { return configuracao_; }

    // The note number as 8 digits (never cut).
    std::string getNumeroNota() const;
    std::string getSerie() const;
    // The text as an integer, 0 when it is not one.
    void setNumeroNota(const std::string& numero);
    void setSerie(const std::string& serie);
    // The sale's document number: a 3-character series in its letter form (any other series
    // trimmed) followed by the last 6 digits of the note number.
    std::string getNumeroDocumento() const;
    std::string getHora() const;
    // The access key of the note being issued; the data module empties it when it loads a new
    // number and series.
    std::string getChaveAcesso() const { return chaveAcesso_; }
    void setChaveAcesso(const std::string& chave) { chaveAcesso_ = chave; }

    // ---- values of the printouts
    // The value with the mask "########0." and n zeros (local decimal separator).
    static std::string formataDecimais(int casas, double valor);
    // "T" in the settings cuts the value's shortest text to CasasDecimaisValor decimals; any
    // other rule rounds with that many.
    std::string formataValor(double valor) const;
    // An XML number ("12.3456"): integer part and at most the configured decimals of the fraction.
    std::string formataValorXML(const std::string& numero) const;
    std::string formataQuantidadeXML(const std::string& numero) const;

    // ---- QR code of the note
    // The QR-code text of the signed note (version from PARADIV "VERSAOQRCODE": "2", or the
    // first published form for any other text).
    std::string geraQRCode(const std::string& xml, const std::string& codEmpresa, const std::string& chave,
                           const std::string& idToken, const std::string& codigoToken, const std::string& urlQR);
    // The same with the version given (what geraQRCode reads).
    static std::string geraQRCodeVersao(const std::string& xml, const std::string& chave,
                                        const std::string& idToken, const std::string& codigoToken,
                                        const std::string& urlQR, const std::string& versao);
    struct TDadosQRCode {
        std::string dhEmi, tpAmb, cDest, vICMS, vNF, digVal;
    };
    // The values from the signed note; an empty note shows "Erro ao processar emissão de DANFE!"
    // with the reason and leaves them empty.
    static TDadosQRCode lerDadosQRCode(const std::string& xml);
    // Each character as two upper-case hexadecimal digits.
    static std::string textoParaHex(const std::string& texto);

private:
    std::string formataXML(const std::string& numero, int casas) const;
    plat::db::Connection* conexao_ = nullptr;
    TConfiguracaoNFCe* configuracao_ = nullptr;
    int numeroNota_ = 0;
    std::string serie_;
    std::string chaveAcesso_;
};

// Registers "TControleNFCe" with the device factory (the factory's connection becomes the
// device's connection).
void RegistraControleNFCe();
