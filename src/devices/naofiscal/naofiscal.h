#pragma once
// Receipt printers (non-fiscal) that the NFC-e printouts drive directly, one family per vendor
// library: Bematech "MP2032.DLL", CIS "miniImpressorasCIS.DLL", Daruma "DarumaFrameWork.DLL".
// A binding class loads its library and binds every listed entry point by name (a name the
// library lacks stays unbound and answers 0 when called); a port singleton per family opens the
// printer port with the point-of-sale settings and offers what the printouts use. Vendor answers
// are integers, 1 meaning success.
#include <map>
#include <string>
#include <vector>

namespace plat {
class VendorLibrary;
}

// What the three bindings share: the library and its entry points by name.
class TBibliotecaNaoFiscal {
public:
    // Loads `biblioteca` and binds `nomes`; raises "Não foi possível carregar a biblioteca <nome>!".
    TBibliotecaNaoFiscal(const std::string& biblioteca, const std::vector<std::string>& nomes);
    bool Vinculada(const std::string& nome) const;
    template <class F>
    F* Funcao(const std::string& nome) const {
        auto it = funcoes_.find(nome);
        return it == funcoes_.end() ? nullptr : reinterpret_cast<F*>(it->second);
    }

private:
    std::map<std::string, void*> funcoes_;
};

class TBematechNaoFiscal : public TBibliotecaNaoFiscal {
public:
    static const std::vector<std::string>& Nomes();  // the 47 names
    TBematechNaoFiscal();
    int IniciaPorta(const std::string& porta);
    int FechaPorta();
    int ComandoTX(const std::string& bytes, int tamanho);
    int Le_Status_Gaveta();
    int EsperaImpressao();
    int ConfiguraModeloImpressora(int modelo);
    int AcionaGuilhotina(int modo);
    int FormataTX(const std::string& texto, int tipoLetra, int italico, int sublinhado, int expandido, int enfatizado);
    int ConfiguraCodigoBarras(int altura, int largura, int posicao, int fonte, int margem);
    int ImprimeCodigoQRCODE(int correcao, int modulo, int tipo, int versao, int modo, const std::string& texto);
    int ImprimeBmpEspecial(const std::string& arquivo, int x, int y, int angulo);
};

class TCISNaoFiscal : public TBibliotecaNaoFiscal {
public:
    static const std::vector<std::string>& Nomes();  // the 32 names
    TCISNaoFiscal();
    int CIS_ConfiguraTaxaSerial(int taxa);
    int CIS_IniciaPorta(const std::string& porta);
    int CIS_FechaPorta();
    int CIS_ImprimeTexto(const std::string& texto);
    int CIS_AcionaGuilhotina(int modo);
    int CIS_FormataTX(const std::string& texto, int tipoLetra, int italico, int sublinhado, int expandido, int enfatizado);
    int CIS_ComandoTX(const std::string& bytes, int tamanho);
    int CIS_ConfiguraCodigoBarras(int a, int b, int c, int d, int e);
    int CIS_ImprimeCodigoBarrasQRCODE(int a, int b, int c, int d, int e, const std::string& texto);
    int CIS_ImprimeBitmap(const std::string& arquivo);
    int CIS_AcionaGaveta();
    int CIS_ConfigurarGuilhotina(int modo, int linhas);
};

class TDarumaNaoFiscal : public TBibliotecaNaoFiscal {
public:
    static const std::vector<std::string>& Nomes();  // the 9 names
    TDarumaNaoFiscal();
    int regAlterarValor_Daruma(const std::string& chave, const std::string& valor);
    int regVelocidade_DUAL_DarumaFramework(const std::string& velocidade);
    int regPortaComunicacao_DUAL_DarumaFramework(const std::string& porta);
    int iImprimirTexto_DUAL_DarumaFramework(const std::string& texto, int tamanho);
    int iImprimirBMP_DUAL_DarumaFramework(const std::string& arquivo);
    int iAcionarGaveta_DUAL_DarumaFramework();
};

// The fixed command strings.
namespace comandosnaofiscal {
extern const std::string EspacamentoLinhas;  // 1B 33 0B
extern const std::string CaracteresBematech;  // 1D F9 20 00 1B 74 08
extern const std::string PulsoGavetaBematech;  // 1B 76 8C
}

// The Bematech model code of a model text; -1 for a text outside the table (nothing is sent then).
int CodigoModeloBematech(const std::string& modelo);

class TBematechNaoFiscalUtil {
public:
    // The singleton (binding created on first use); opens the port whenever it is closed.
    static TBematechNaoFiscalUtil& getInstancia();
    bool portaAberta = false;
    TBematechNaoFiscal* bematech = nullptr;

    bool inicializa();
    int fechaPorta();
    // Reads the drawer sensor and fires the pulse only when it reads 2 (1 counts as 2 with
    // GAVETAACOPLADA "S"); closes the port in every case.
    int abreGaveta();
    void configuraCaracteres();
    // Drops the singleton (tests: the next getInstancia binds the library again).
    static void Reinicia();
};

class TCISNaoFiscalUtil {
public:
    static TCISNaoFiscalUtil& getInstancia();
    bool portaAberta = false;
    TCISNaoFiscal* cis = nullptr;

    bool inicializa();
    void fechaPorta();
    bool acionaGuilhotina(int modo, int linhas);
    bool imprimeTextoFormatado(const std::string& texto, int tipoLetra, int italico, int sublinhado, int expandido,
                               int enfatizado);
    bool enviaComando(const std::string& texto, int tamanho);
    void avancaLinhas(int n);
    bool configuraCodigoBarras(int a, int b, int c, int d, int e);
    bool imprimeQRCode(int a, int b, int c, int d, int e, const std::string& texto);
    bool imprimeBitmap(const std::string& arquivo);
    bool acionaGaveta();
    static void Reinicia();
};

class TDarumaNaoFiscalUtil {
public:
    static TDarumaNaoFiscalUtil& getInstancia();
    bool portaAberta = false;
    TDarumaNaoFiscal* daruma = nullptr;

    bool inicializa();
    bool imprimeTexto(const std::string& texto);
    bool acionaGuilhotina();
    bool imprimeQRCode(int modulo, const std::string& texto);
    bool imprimeBitmap(const std::string& arquivo);
    bool acionaGaveta();
    static void Reinicia();
};
