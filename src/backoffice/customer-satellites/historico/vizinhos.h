#pragma once
// What the customer history asks of screens of other areas: the memo dialog, the colour
// settings, the NF-e sending screen, the NFS-e sender and printer, and the single-document
// settlement screen. The program installs the real ones (InstalaHistoricoCli); until then, and
// in tests, these hooks stand in, so the history never depends on the areas built above it.
#include <functional>
#include <memory>
#include <string>

// The NF-e sending screen as the history uses it: the invoice to work on, then the DANFE
// (e-mail, print, and the two further switches the history passes as on and off).
class TEnviarNFEHistorico {
public:
    virtual ~TEnviarNFEHistorico() = default;
    virtual void SetNumNF(const std::string& numero) = 0;
    virtual void SetSerie(const std::string& serie) = 0;
    virtual void ImprimirDanfe(bool email, bool imprime, bool terceiro, bool quarto) = 0;
};

// The single-document settlement screen "Liquidação Simples", one per process.
class TFLiqInd {
public:
    virtual ~TFLiqInd() = default;
    // The document the history hands in; with LiquidacaoPeloHistorico on, the screen fills and
    // validates them when it is activated and closes itself after a successful settlement.
    static std::string CodClienteHistorico, TipoDoctoHistorico, CodDoctoHistorico;
    virtual void ShowModal() = 0;
};
// The open settlement screen, or none.
extern TFLiqInd* FLiqInd;
// On while the settlement screen is shown from the history.
extern bool LiquidacaoPeloHistorico;

struct TVizinhosHistorico {
    // TFDlgMemo.mostraTexto: the text read-only under the caption, modally.
    std::function<void(const std::string& caption, const std::string& texto)> MostraMemo;
    // TFConfigCorPedidos shown modally.
    std::function<void()> ConfiguraCores;
    // The process-wide sending screen, made when missing; nullptr when there is none to make.
    std::function<TEnviarNFEHistorico*()> EnviarNFE;
    // Frees the process-wide sending screen.
    std::function<void()> LiberaEnviarNFE;
    // TClassTransmiteNFSe.enviarEmail and TDmImprimeNFSe.imprimirNFSe of a branch's NFS-e.
    std::function<void(const std::string& codEmpresa, const std::string& numeroNFSe, const std::string& serie,
                       const std::string& numNF)>
        EnviaEmailNFSe;
    std::function<void(const std::string& codEmpresa, const std::string& serie, const std::string& numNF,
                       const std::string& numeroNFSe)>
        ImprimeNFSe;
    // A new settlement screen (without owner); nullptr when the program has none.
    std::function<TFLiqInd*()> CriaLiqInd;
};

TVizinhosHistorico& VizinhosHistorico();
