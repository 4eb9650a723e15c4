#pragma once
// The NFC-e (model 65) builder and issuing engine. Like the NF-e builder it derives from, it is
// used only through class operations; each receives the connection it must use and answers its
// failure as a text (empty = success), never as an exception. The values of one build travel in
// a build context (gerarxmlnfce_contexto.h), so nothing of one note reaches the next.
#include <string>
#include <vector>

#include "nfe/engine/gerarxmlnfe.h"
#include "platform/base/exception.h"

struct TConfiguracaoNFCe;
struct TContextoNFCe;

// What the item loop sums for the totals.
struct TAcumuladoresNFCe {
    double ValorProdutos = 0;
    double TotalDesconto = 0;
    double TotalAcrescimo = 0;
    double ValorServicos = 0;
    double PISProdutos = 0, COFINSProdutos = 0;
    double PISServicos = 0, COFINSServicos = 0;
};

class TClassGerarXmlNFCe : public TClassGerarXmlNfe {
public:
    // ---- document builder

    // Builds and saves "XML_NFCE<numero>_<serie>.XML" in the XML folder. The header query is
    // left open on the header row; `chave` receives the key of the Id.
    static void FGerarXML(plat::db::Connection& conexao, plat::db::Query& cabecalho, std::string& erro,
                          std::string& chave, const std::string& serie, const std::string& numero,
                          const TConfiguracaoNFCe& config);
    // A new key: the random code from the cryptographic source, accepted by validaCodigoNumerico.
    static std::string GerarChaveAcesso(int codigoUF, const std::string& cnpj, const std::string& tpEmis,
                                        const std::string& numero, const std::string& serie, TDateTime emissao);
    // tpNF of the operation row ("0" for TpOperacao 9, A, D or DevVenda "S"; else "1").
    static std::string RetornaTipoNF(const std::string& tpOperacao, const std::string& devVenda);
    static std::string RetornaCRT(plat::db::Connection& conexao, const std::string& regimeFilial);
    // dhEmi form: the state's offset, or the computer's with PARADIV FUSOHORARIOWINDOWS = 1.
    // Raises "Erro ao converter data :" + the date-time + the cause.
    static std::string FormataDataHoraUTC(const std::string& uf, plat::db::Connection& conexao, TDateTime dataHora);

    // The 3.10 payments.
    static void GerarPag310(plat::db::Connection& conexao, TContextoNFCe& ctx, TDocumentoNFe* documento,
                            plat::db::Query& cabecalho, plat::db::Query& fechamento, TNoNFe* infNFe);
    static double TotalICMSDesonerado(plat::db::Connection& conexao, const std::string& codEmpresa,
                                      const std::string& numero, const std::string& serie);

    // After signing: builds the QR code of the company and puts it (and the consult URL) in the
    // placeholders, saving the result to `arquivo`. False without a QR URL row or on any failure.
    static bool MontaQRCode(plat::db::Connection& conexao, const TConfiguracaoNFCe& config,
                            const std::string& xmlAssinado, const std::string& chave, const std::string& arquivo,
                            std::string& qrCode, std::string& xmlFinal);
    // Replaces the placeholders and saves the text to the file; false when the save failed
    // (after showing "Erro ao gravar XML Assinado: " + the cause). The text comes back either way.
    static bool InserirQRCode(const std::string& xmlAssinado, const std::string& urlConsulta,
                              const std::string& arquivo, const std::string& versaoLayout,
                              const std::string& qrCode, std::string& xmlFinal);

    // ---- issuing run

    // Build, sign, store ("I"), validate and batch one note. The lists gain number, trimmed series
    // and key. `config.EmContingencia` is refreshed from PARANFCE.Contingencia.
    static void GerarXMLNFe(plat::db::Connection& conexao, const std::string& numero, std::string& erro, bool opcao1,
                            bool opcao2, std::vector<std::string>& numeros, std::vector<std::string>& series,
                            std::vector<std::string>& chaves, TConfiguracaoNFCe& config, const std::string& serie);
    // modo false: signs XML_NFCE into NFE_ASSINADA; modo true: validates NFE_ASSINADA.
    static void FAssinaNFCe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                            bool modo, bool log, bool certificadoA3, const std::string& numero,
                            const std::string& serie, const std::string& pasta, const std::string& assinador);
    static void FGravarNFCEAssinada(plat::db::Connection& conexao, const TConfiguracaoNFCe& config, std::string& erro,
                                    bool gravaStatus, const std::string& arquivo,
                                    const std::vector<std::string>& linhas, const std::string& chave,
                                    const std::string& serie, const std::string& numero);
    // Validates the file (relative to the PARANFCE XML folder) against the PARANFCEXSD rows of
    // the kind and the branch's layout version.
    static void FValidarXML(plat::db::Connection& conexao, const std::string& tipo, std::string& erro, bool log,
                            const std::string& codEmpresa, const std::string& arquivo);
    static void FGravarXMLLote(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                               const std::string& lote, const std::string& serie, const std::string& numero);
    // The batch rebuilt from the stored notes (A3 transmission without a batch file).
    static void FGerarXMLLote(plat::db::Connection& conexao, const std::string& codEmpresa, const std::string& versao,
                              const std::string& pasta, const std::vector<std::string>& series,
                              const std::vector<std::string>& numeros);
    // [NFe] of "Jix_NFe.ini" beside the executable, owner-only, never logged.
    static void FGravaIniAssinador(plat::db::Connection& conexao, const std::string& numeroLote,
                                   const TConfiguracaoNFCe& config, const std::string& codEmpresa);
    static std::string ExtrairValorIni(const std::string& inicio, const std::string& fim, const std::string& texto);
    // Runs the signer with the argument vector; the capture file (answer + ".txt") records the
    // command line as composed and the output.
    static void PExecutarWs(const std::string& programa, const std::vector<std::string>& argumentos,
                            const std::string& arquivoRetorno, bool log, bool foraDaTela);
    static std::string LinhaComando(const std::string& programa, const std::vector<std::string>& argumentos);
    static void FRetornaURLWebService(plat::db::Connection& conexao, const std::string& uf, std::string& url,
                                      const std::string& versao, const std::string& ambiente,
                                      const std::string& tipoWs);
    // The column of the company's PARANFCE row; "1" when it cannot be read.
    static std::string RetornaParametroNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            const std::string& coluna);
    static std::string RetornaCampoParaNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            const std::string& coluna);
    // Only identifier names (letters, digits, "_") are accepted for the table and columns; the
    // key value is bound.
    static std::string RetornaCampoTabela(plat::db::Connection& conexao, const std::string& coluna,
                                          const std::string& tabela, const std::string& colunaChave,
                                          const std::string& valorChave);

    // File names of a note ("XML_NFCE" + number + "_" + series + ".XML" and its kin).
    static std::string NomeArquivo(const std::string& prefixo, const std::string& numero, const std::string& serie,
                                   const std::string& extensao);

    // ---- transmission (transmissaonfce.cpp)

    // Sends the batch of the listed note through the signer and records the answer. "CONTINGENCIA"
    // tells the device the authority's service was unavailable.
    static void FTransmitirXML(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                               TConfiguracaoNFCe& config, std::vector<std::string>& chaves,
                               std::vector<std::string>& series, std::vector<std::string>& numeros);
    // kind 2: the sending answer (rows to "E", receipt of an asynchronous batch); kind 1: a
    // status-service answer.
    static void FAtualizaStatusRetorno(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                                       const std::vector<std::string>& chaves, const std::vector<std::string>& series,
                                       const std::vector<std::string>& numeros, std::string& recibo,
                                       const std::string& arquivo, int tipo, const std::string& uf);
    // Waits (300 ms steps through the platform's sleeper) for the file up to `segundos`.
    static bool AguardaArquivo(const std::string& arquivo, int segundos);
    // UltimaTransmissao = now, UltimoRetornoSefaz = the first 100 characters of the text.
    static void FGravaUltimaTransmissao(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        const std::string& texto, const std::string& serie, const std::string& numero);
    // cProd + " - " + xProd of item `item` (from 1) of the stored signed note; raises
    // "Não foi possivel localizar o item rejeitado.\r\n" + the cause.
    static void RetornaItemRejeitado(const std::string& numero, const std::string& serie, std::string& texto,
                                     plat::db::Connection& conexao, const std::string& codEmpresa, int item);
    // Up to 101 checks 300 ms apart; with `contagem` the countdown goes to the waiting window.
    // False at once when the capture file holds the signer's fatal error.
    static bool FAguardaArqRetorno(const std::string& arquivo, bool contagem);
    static bool ArquivoContemTexto(const std::string& texto, const std::string& arquivo);
    // The line after "Erro Fatal" in the answer's capture file (answer + ".txt"); "" when none.
    static std::string ErroAssinadorNFCe(const std::string& arquivoRetorno);

    // ---- batch result and protocols (retornonfce.cpp)

    // What LerRetornoLote finds in an answer.
    struct TCamposRetorno {
        std::string cStatLote, xMotivoLote;
        std::string tpAmb, verAplic, chNFe, dhRecbto, nProt, digVal, cStat, xMotivo, cMsg, xMsg;
    };
    static void FRetornoStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                                   const TConfiguracaoNFCe& config, const std::vector<std::string>& chaves,
                                   const std::vector<std::string>& series, const std::vector<std::string>& numeros,
                                   const std::string& recibo);
    static void FTratarMensagemStatusLote(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          std::string& status, const std::vector<std::string>& chaves,
                                          const std::vector<std::string>& series,
                                          const std::vector<std::string>& numeros, const std::string& arquivo);
    static void FGravaProtocolo(plat::db::Connection& conexao, const std::string& arquivo, std::string& status,
                                const std::string& codEmpresa, const std::vector<std::string>& chaves,
                                const std::vector<std::string>& series, const std::vector<std::string>& numeros);
    // The three lines of the distribution document: declaration and nfeProc opening; the signed
    // note followed by the protocol (or "---"); "</nfeProc>".
    static std::string MontaNfeProcNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        const std::string& numero, const std::string& serie,
                                        const std::string& protNFe);
    static void FTrataRetornoSincronoNFCe(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          std::string& erro, const std::string& arquivoConsulta,
                                          const std::vector<std::string>& chaves,
                                          const std::vector<std::string>& series,
                                          const std::vector<std::string>& numeros, const std::string& arquivoEnvio);
    static void FTratarMensagemRetornoSincrono(plat::db::Connection& conexao, const std::string& codEmpresa,
                                               std::string& status, const std::vector<std::string>& chaves,
                                               const std::vector<std::string>& series,
                                               const std::vector<std::string>& numeros, const std::string& arquivo);
    static void LerRetornoLote(const std::string& arquivo, const std::vector<std::string>& chaves,
                               const std::vector<std::string>& series, plat::db::Connection& conexao,
                               TCamposRetorno& campos);
    static void FGravaProtocoloSincNFCE(plat::db::Connection& conexao, const TCamposRetorno& campos,
                                        std::string& status, const std::string& codEmpresa,
                                        const std::vector<std::string>& chaves,
                                        const std::vector<std::string>& series,
                                        const std::vector<std::string>& numeros);
    static std::string MontaProtNFeSinc(plat::db::Connection& conexao, const std::string& codEmpresa,
                                        const std::string& chaveLinha, const TCamposRetorno& campos);
    // "YYYY-MM-DDTHH:MM:SS..." as the record of the last authorisation.
    static void AtualizaFusoHorario(const std::string& dataHora, plat::db::Connection& conexao);

    // ---- query by key (consultanfce.cpp)

    static void PConsultarChaveAcesso(plat::db::Connection& conexao, const std::string& chave, std::string& status,
                                      const TConfiguracaoNFCe& config, const std::string& codEmpresa,
                                      std::string& protocolo, std::string& dataHora, std::string& mensagem,
                                      std::string& cStat);
    static void FConsultaNota(plat::db::Connection& conexao, const std::string& chave, std::string& status,
                              const TConfiguracaoNFCe& config, const std::string& codEmpresa, std::string& protocolo,
                              std::string& dataHora, std::string& mensagem, std::string& cStat);
    // The protocol shown is the one about `chave`; an answer whose protocols give none for it, or
    // two outcomes, is not taken (cStat empty, `mensagem` says what differs).
    static void FLerRetornoConsulta(plat::db::Connection& conexao, const std::string& arquivo,
                                    const std::string& chave, std::string& protocolo, std::string& dataHora,
                                    std::string& mensagem, std::string& cStat);
    // `recusa`, when given, receives why an answer that authorises the note was not recorded (a
    // protocol another note holds, named...), so that the clerk reads it and not the log alone.
    static bool FConsultaAutorizacao(plat::db::Connection& conexao, const std::string& codEmpresa,
                                     const TConfiguracaoNFCe& config, const std::string& chave,
                                     const std::string& serie, const std::string& numero,
                                     std::string* recusa = nullptr);
    // Raises ESefaz when the answer does not confirm the authorisation.
    static void FAtualizaStatusConsulta(const std::string& codEmpresa, const std::string& numero,
                                        plat::db::Connection& conexao, const std::string& chave,
                                        const std::string& serie);
    static std::string MontaNfeProcConsulta(plat::db::Connection& conexao, const std::string& codEmpresa,
                                            const std::string& numero, const std::string& serie,
                                            const std::string& protocolo);
    static void FHabilitaContingencia(plat::db::Connection& conexao, const std::string& codEmpresa,
                                      std::string& status, const TConfiguracaoNFCe& config,
                                      const std::vector<std::string>& series, const std::vector<std::string>& numeros);
    // Ends the NFC-e signer runs this program started (never another program's).
    static void FinalizaAssinador();
    // The answer files of the query ("RetConsulta" + key + ".xml" in the folder).
    static std::string ArquivoRetConsulta(plat::db::Connection& conexao, const std::string& codEmpresa,
                                          const std::string& chave);

    // ---- cancellation (cancelamentonfce.cpp)

    static void CancelarNFCe(plat::db::Connection& conexao, const std::string& codEmpresa, std::string& erro,
                             const TConfiguracaoNFCe& config, const std::string& justificativa,
                             const std::string& serie, const std::string& numero);
    static std::string ValidaOrgao(const std::string& v);
    static std::string ValidaAmbiente(const std::string& v);
    static std::string ValidaChaveAcesso(const std::string& v);
    static std::string ValidaSequencial(const std::string& v);
    static std::string ValidaJustificativa(const std::string& v);
    static std::string VerificaAssinador();
    static void FGravaCancelamento(plat::db::Connection& conexao, const std::string& codEmpresa,
                                   const std::string& versao, const std::string& arquivoEvento,
                                   const std::string& arquivoRetorno, const std::string& justificativa,
                                   const std::string& serie, const std::string& numero);
};

// An answer of the authority that does not confirm the authorisation.
struct ESefaz : plat::Exception {
    using plat::Exception::Exception;
};

// Set by an A3 signing failure; while set no NFC-e is transmitted in this run of the program.
bool FalhaAssinaturaA3NFCe();
