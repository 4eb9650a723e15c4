#pragma once
// The NFC-e device with everything above its numbering: the DANFE NFC-e (loading the note into
// the DANFE data module, the print run, direct printing, the PDF), the cash movements and vouchers,
// the e-mail of the note and the emission road from the recorded sale to the printed, mailed note.
// The numbering (TControleNFCe, devices/eletronicos) sits below the data module; this class sits
// above the emission window, so the program registers it as "TControleNFCe"
// (RegistraControleNFCeCompleto) in place of the plain device.
#include <functional>
#include <string>
#include <vector>

#include "devices/eletronicos/controlenfce.h"
#include "fiscal-docs/danfe/notadanfe.h"

class TLayoutNFCe;
class TdmDANFE;
namespace plat::db {
class Connection;
}

class TControleNFCeCompleto : public TControleNFCe {
public:
    TControleNFCeCompleto() = default;
    ~TControleNFCeCompleto() override;

    // ---- emission road
    // Emits the device's current note: window, contingency and denial answers, the DANFE and the
    // e-mail; the device's series is back in its stored form afterwards, whatever happened.
    bool emiteNFCe(bool& paradaContingencia, bool& denegada);
    // The emission window's run (its answer: empty when authorised); the window by default,
    // tests install their own.
    using TJanelaEmissao = std::function<std::string(TConfiguracaoNFCe& config, plat::db::Connection& conexao,
                                                     const std::string& serie, const std::string& numero)>;
    static TJanelaEmissao& JanelaEmissao();
    // The print step of the road (imprimeDanfe by default).
    using TImpressaoRoad = std::function<bool(TControleNFCeCompleto& d, bool contingencia, bool imprimir)>;
    static TImpressaoRoad& ImpressaoEmissao();

    // ---- DANFE print run
    bool imprimeDanfe(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numero,
                      const std::string& serie, const std::string& documento, bool contingencia, bool visualizar,
                      bool imprimir, bool reduzirFontes, bool reimpressao);
    // Writes the stored signed note to "DANF" + number + "_" + series + ".xml" in the company's
    // XML folder and answers that path (also when writing failed).
    std::string salvaXMLDanfe(const std::string& codEmpresa, const std::string& numero, const std::string& serie);
    // The DANFE PDF of a note: the settings' XML folder + "DANFE_NFCE" + number + "_" + series + ".pdf".
    std::string arquivoPDFDanfe(const std::string& numero, const std::string& serie) const;
    // The layout of the report-choice table.
    static std::string nomeLayoutDanfe();

    // ---- DANFE data loading (subset binding and layout 4.00)
    bool configuraDanfe(const TNotaDanfe& nota, const std::string& logomarca, TLayoutNFCe& layout);
    bool configuraDanfe400(const TNotaDanfe& nota, const std::string& logomarca, TLayoutNFCe& layout);
    bool carregaItensDanfe(const std::vector<TNotaDanfe::Item>* itens);
    bool carregaItensDanfe400(const std::vector<TNotaDanfe::Item>* itens);
    bool carregaPagamentosRJ(const TNotaDanfe& nota);
    bool carregaPagamentos(const TNotaDanfe& nota, double troco);
    bool carregaPagamentos400(const TNotaDanfe& nota);
    bool carregaDadosDanfe(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numero,
                           const std::string& serie, bool contingencia, int via, const TNotaDanfe& nota,
                           TLayoutNFCe& layout);
    bool carregaDadosDanfe400(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numero,
                              const std::string& serie, bool contingencia, int via, const TNotaDanfe& nota,
                              TLayoutNFCe& layout);
    void configuraVisibilidade(TLayoutNFCe& layout, bool contingencia, const std::string& codEmpresa, bool homologacao);
    void configuraMargens(TLayoutNFCe& layout);
    static void reduzFontes(TLayoutNFCe& layout);
    std::string buscaArquivoLogomarca(const std::string& codEmpresa);
    // "Trib aprox R$: ... Fonte: <source> <key>", empty when no amount is above 0.
    std::string textoTributosAprox(double federal, double estadual, double municipal, const std::string& chave);
    std::string enderecoEntrega(const std::string& codCliente);
    std::string comprovantesCartao();
    std::string vendedorDaNota(const std::string& codEmpresa, const std::string& numero, const std::string& serie);
    static std::string removeEspacosRepetidos(const std::string& texto);
    // The change of the sale (ENCEFAT.VLRTROCO of order 56 / the document number), 0 when none.
    double trocoDaVenda(const std::string& codEmpresa, const std::string& documento);
    // Company, number and series of the DANFE being printed.
    std::string danfeEmpresa, danfeNumero, danfeSerie;
    bool danfeConfigurado = false;

    // ---- cash movements and vouchers
    bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) override;
    bool sangria(const std::string& motivo, double valor) override;
    bool suprimento(const std::string& motivo, const std::string& turno, double valor) override;
    bool aberturaDia(const std::string& turno, double valor) override;
    bool imprimeTexto(const TListaTextos& linhas) override;
    bool imprimeTexto(TListaTextos linhas, bool segundaVia);
    bool imprimeComprovanteTEF(const std::string& texto, bool segundaVia);
    bool imprimeCupomTroca(const std::string& documento, const std::string& serie, const std::vector<std::string>* texto);
    bool imprimeComprovanteTroca(const std::string& documento, const std::string& serie, bool visualizar);
    bool imprimeItensTroca(const std::vector<std::string>& texto);
    TDateTime dataValidadeTroca();
    bool liberaDanfe() override;
    void inicializaImpressoraNaoFiscal() override;

    // ---- e-mail of the note
    // Writes the note's nfeProc to "XML_NFCE_" + number + "_" + series + ".XML"; empty when none.
    std::string extraiXMLEmail(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numero,
                               const std::string& serie);
    bool enviaEmailNFCe(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numero,
                        const std::string& serie, const std::string& anexo, bool cancelamento, bool paraEmpresa);
    static bool emailValido(const std::string& email);
    static bool configMailExiste();
    std::string montaCorpoEmail(const std::string& nomeDestinatario, const std::string& numero, const std::string& serie,
                                const std::string& tipoAmbiente, const std::string& link, const std::string& chave,
                                const std::string& empresa) const;

private:
    bool relatorioCaixa(const std::string& movimento, const std::string& motivo, const std::string& turno, double valor);
    bool carregaDados(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& numero,
                      const std::string& serie, bool contingencia, int via, const TNotaDanfe& nota, TLayoutNFCe& layout,
                      bool layout400);
    bool carregaItens(const std::vector<TNotaDanfe::Item>* itens, bool layout400);
    bool configura(const TNotaDanfe& nota, const std::string& logomarca, TLayoutNFCe& layout);
};

// Registers "TControleNFCe" as this device (replacing the plain one).
void RegistraControleNFCeCompleto();
