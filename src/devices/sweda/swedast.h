#pragma once
// The Sweda ST-100 printer (and the ST-120 and ST-200 through TSwedaST200): the maker's converter
// library "CONVECF.DLL" (functions named "ECF_..."), on top of the IFS driver TSweda, whose
// library "SWECF.DLL" is bound and its port opened as well. Every return code passes through
// analisaRetorno; 1 is success. A function the library lacks answers 0 (a communication error)
// without being called.
#include <string>
#include <unordered_map>

#include "devices/sweda/sweda.h"

class TSwedaST100 : public TSweda {
public:
    TSwedaST100();
    ~TSwedaST100() override;

    // ---- Identification, counters, clock, status ---------------------------------------------
    std::string getNumeroIntervencoes() override;
    std::string getNumeroCupom() override;
    std::string getNumeroCaixa() override;
    std::string getModoArredondamento() override;
    std::string getNumeroSubstituicoesProprietario() override;
    std::string getVersaoFirmware() override;
    std::string getDataGravacaoSB() override;
    std::string getHoraGravacaoSB() override;
    std::string getMFAdicional() override;
    std::string getNumeroSerie() override;
    std::string getDataReducao() override;
    std::string getHoraReducao() override;
    std::string getDataUltimaReducao() override;
    std::string getDataMovimento() override;
    bool verificaDataHora() override;
    bool verificaPapel() override;
    std::string getNumeroReducoes() override;
    void carregaBiblioteca() override;
    bool isCupomAberto() override;
    bool verificaCupomAberto() override;
    std::unique_ptr<TDadosReducaoZ> getDadosReducaoZ() override;
    bool geraSintegra(int mes, int ano) override;
    bool geraArquivoMFPorData(std::string& arquivo, int tipo, TDateTime inicial, TDateTime final_) override;
    bool verificaTotalizadoresParciais(double valor) override;
    std::unique_ptr<TListaTextos> leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) override;
    void leituraMFSimplificadaData(TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> leituraMFSimplificadaReducaoArquivo(const std::string& inicial,
                                                                      const std::string& final_) override;
    void leituraMFSimplificadaReducao(const std::string& inicial, const std::string& final_) override;
    std::unique_ptr<TListaTextos> leituraMFCompletaDataArquivo(TDateTime inicial, TDateTime final_) override;
    void leituraMFCompletaData(TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> leituraMFCompletaReducaoArquivo(const std::string& inicial,
                                                                  const std::string& final_) override;
    void leituraMFCompletaReducao(const std::string& inicial, const std::string& final_) override;
    std::string getGrandeTotal() override;
    int getContadorRelatoriosGerenciais() override;
    int getContadorComprovantesCredito() override;
    int getContadorCOO() override;
    int getContadorCupomFiscal() override;
    int getNumeroOperacoesNaoFiscais() override;
    TDateTime getDataUltimoDocumento() override;
    std::string getHoraUltimoDocumento() override;
    bool geraRegistrosCAT52(TDateTime inicial, TDateTime final_) override;
    bool verificaZPendente() override;
    bool geraArquivoBinarioMFDPorCOO(const std::string& inicial, const std::string& final_) override;
    bool geraArquivoBinarioMFDPorData(TDateTime inicial, TDateTime final_) override;
    bool geraArquivoBinarioMF() override;
    void getTotalizadoresParciais(TDadosReducaoZ& dados, const std::string& valor, const std::string& codigo,
                                  int& ordem) override;
    void getTotalizadoresNaoFiscais(TDadosReducaoZ& dados, const std::string& valor, int& ordem) override;

    // ---- Coupon, cash, vouchers, reports ----------------------------------------------------
    bool vendeItem() override;
    bool abreCupom(const std::string& cpfCnpj, const std::string& nome, const std::string& endereco) override;
    bool fechaCupom() override;
    bool iniciaFechamento() override;
    bool cancelaCupom() override;
    bool cancelaItem(int item) override;
    bool leituraX() override;
    bool reducaoZ() override;
    bool autenticacao(const std::string& texto) override;
    bool recebimentoNaoFiscal(const TRegFormaPagtoLiq& pagamento, double valor) override;
    bool recebimentoNaoFiscalMFD(double valor) override;
    bool abreGaveta() override;
    bool programaHorarioVerao() override;
    bool imprimeComprovantesTEF(TColCartoes* cartoes) override;
    bool imprimeComprovantesConsultaCheque(plat::TObject* consultas) override;
    bool sangria(const std::string& descricao, double valor) override;
    bool suprimento(const std::string& texto1, const std::string& texto2, double valor) override;
    bool aberturaDia(const std::string& texto, double valor) override;
    bool verificaGaveta() override;
    bool relatorioGerencial(const TListaTextos& linhas, const std::string& tipo, bool abre, bool fecha,
                            const TListaTextos* texto1 = nullptr, const TListaTextos* texto2 = nullptr,
                            const TListaTextos* texto3 = nullptr) override;
    bool imprimeTexto(const TListaTextos& texto) override;
    void imprimeComprovanteCrediario(const TListaTextos& linhas) override;
    void imprimeComprovanteCheque(const TListaTextos& linhas) override;
    bool fechaVinculadoEImprimeGerencial(const TListaTextos* texto1, const TListaTextos* texto2,
                                         const TListaTextos* texto3) override;
    bool imprimeComprovanteLiquidacao(const TRegFormaPagtoLiq& pagamento, const TListaTextos& linhas) override;
    // The payments are a TComprovantesPagamentos (devices/bematech/comprovantes.h).
    bool imprimeComprovantesPagamentos(plat::TObject* pagamentos) override;
    bool nomeiaRelatorioGerencial(const std::string& indice, const std::string& nome) override;
    bool estornoComprovanteVinculado(const std::string& cpfCnpj, const std::string& nome,
                                     const std::string& endereco, TColCartoes* cartoes) override;

    // ---- Own operations ------------------------------------------------------------------------
    bool analisaRetorno(int codigo);
    bool verificaStatus();
    // In terminal-service mode the value of the last query re-read from the library's answer file.
    int leArquivoRetorno(std::string& texto);
    TDateTime getDataHoraECF();
    std::string getAliquotasIss();
    static std::string tipoAliquota(std::string& listaIss, int numero);
    static double somaValores(const std::string& texto, int inicio, int tamanho);
    bool efetuaPagamentos();
    bool imprimeTextoVinculado(const TListaTextos& linhas, const TListaTextos* primeira = nullptr,
                               const TListaTextos* segunda = nullptr, const TListaTextos* reduzida = nullptr);
    bool cortaEntreVias(const TListaTextos* reduzida);

    // The names bound, in the library's order (ECF_ContadorCupomFiscalMFD twice).
    static const char* const kNomesFuncoes[85];
    // Pause before each voucher or report line (ms).
    static constexpr int kPausaLinha = 200;

    // Calls a bound function; one the library lacks answers 0 unsent.
    template <class R, class... A>
    int chama(const char* nome, A... argumentos) {
        auto it = funcoes_.find(nome);
        if (it == funcoes_.end() || !it->second) return 0;
        return reinterpret_cast<R (*)(A...)>(it->second)(argumentos...);
    }

protected:
    bool terminalService = false;
    // A text out-parameter of `tamanho` blanks read through the check; false when it fails.
    bool leTexto(const char* nome, int tamanho, std::string& valor, bool arquivo);
    int contador(const char* nome, int tamanho);
    bool leDataHoraGravacao(std::string& basico, std::string& letra);
    std::unique_ptr<TListaTextos> leituraArquivo(bool ok);
    bool abreVinculado(const std::string& totalizador, const std::string& valor, const std::string& coo);
    bool vinculado(const std::string& totalizador, double valor, const TListaTextos& linhas, int vezes,
                   int intervalo = 0);
    bool linhasComPausa(const char* funcao, const TListaTextos& linhas);
    bool binario(int tipo, const std::string& inicial, const std::string& final_);
    bool maisItens();

private:
    std::unordered_map<std::string, void*> funcoes_;
    // Set while a -27 is being explained: the questions asked then do not explain their own -27.
    bool explicando_ = false;
};

// The ST-120 and ST-200: the ST-100 with the detail-tape downloads and the Ato Cotepe files.
class TSwedaST200 : public TSwedaST100 {
public:
    TSwedaST200() = default;
    bool downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) override;
    bool geraAtoCotepeMFDPorCOO(const std::string& inicial, const std::string& final_, std::string& arquivo) override;
    bool geraAtoCotepeMFDPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool geraAtoCotepeTDMPorData(std::string& arquivo, TDateTime inicial, TDateTime final_) override;

protected:
    bool downloadMFD(const std::string& destino, const char* tipo, const std::string& inicial,
                     const std::string& final_);
    // The Ato Cotepe file name: fiscal-files folder, prefix, serial, "_", today, "_", now, ".TXT".
    std::string nomeAtoCotepe(const std::string& prefixo);
};

// Lets the controller's factory create "TSwedaST100" and "TSwedaST200".
void RegistraSwedaST();
