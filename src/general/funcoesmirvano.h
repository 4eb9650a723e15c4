/*
 * Gathers the point-of-sale helpers behind one object, whose methods take their input as arguments
 * and hand back the result. The record-digest methods turn their arguments into labelled lines and
 * pass these to MD5Linhas. Signing runs from AssinaEAD through AnexaEAD to LinhaEAD, which has
 * MontaBlocoEAD digest the file and CriptografaRSA transform the block with a key loaded for that
 * call. The name of the key file is shared by the whole process, so it must be set before the
 * signatures it is meant for. CriaFuncoesMirvano has to run before anyone uses the pointer from
 * FuncoesMirvano.
 */
#pragma once
// The point-of-sale general functions: padding and alignment of fixed-width fields, rounding
// and truncation by the point-of-sale settings, fiscal codes and document checks, the code
// pair, the PAF-ECF fiscal files with their digests and EAD signature, and the fiscal
// printer's grand-total check. One process-wide instance.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"
#include "platform/variant/variant.h"

// One range of GS1 prefixes (three-digit numbers, inclusive).
struct TRangePrefixGTIN {
    int Inicio;
    int Fim;
    // A plain pointer that the range does not own: the text must outlive the entry, as a string
    // literal does.
    const char* Nome;
};

// The RSA private key of the EAD signature, read from its PEM file for one signature.
class TChaveRSA;
// Lets a PChaveRSA be destroyed where TChaveRSA is only forward-declared. The operator is defined
// beside the full class, so users of this header need no OpenSSL headers; the default deleter
// would not compile without the complete type.
struct TChaveRSADeleter {
    void operator()(TChaveRSA* chave) const;
};
using PChaveRSA = std::unique_ptr<TChaveRSA, TChaveRSADeleter>;

// The static members work without an instance, so the key file can be named, or a list of lines
// digested, before CriaFuncoesMirvano has run. The other members need the object.
class TFuncoesMirvano : public plat::TObject {
    MV_CLASS(TFuncoesMirvano, plat::TObject)
public:
    // Public, so the class itself does not enforce a single instance; the shared one is the object
    // reached through FuncoesMirvano.
    TFuncoesMirvano() = default;

    // ---- Padding and alignment --------------------------------------------------------------
    std::string ZerosEsquerda(const std::string& texto, int n) const;
    // The digests write int counters with width 6 through this method. Its text goes into the
    // digested bytes, so a change in the padding changes the digest of each record that carries
    // such a counter.
    std::string IntToStrZero(long long valor, int n) const;
    std::string Espacos(int n) const;
    std::string AlinhaDireita(const std::string& texto, int n) const;
    std::string AlinhaEsquerda(const std::string& texto, int n, bool corta) const;
    std::string RepeteTexto(const std::string& texto, int n) const;
    std::string SoNumeros(const std::string& texto) const;
    int CodigoCaractere(const std::string& texto) const;

    // ---- Numbers ----------------------------------------------------------------------------
    std::string MascaraDecimais(int n) const;
    std::string FormataDecimais(int n, double valor) const;
    // The number of decimals comes first and the value second, as in the neighbouring methods.
    // Both convert to each other silently, so a swapped call still compiles.
    double Arredonda(int n, double valor) const;
    double Trunca(int n, double valor) const;
    double AjustaDecimais(int n, double valor) const;
    double AjustaQuantidade(double valor) const;
    double AjustaValorUnitario(double valor) const;
    double AjustaDecimaisImpressora(int n, double valor) const;
    std::string FormataNumeroZeros(int largura, int decimais, double valor) const;
    double TextoParaValor(const std::string& texto) const;
    int TextoParaInteiro(const std::string& texto) const;
    bool Maior(double a, double b) const;
    bool Igual(double a, double b) const;

    // ---- Other routines ---------------------------------------------------------------------
    std::string SubstituiTexto(const std::string& texto, const std::string& procurado,
                               const std::string& substituto) const;
    // The text looked for comes first here, while SubstituiTexto takes the text to search first.
    // Both are strings, so the compiler does not notice a swap.
    bool ContemTexto(const std::string& agulha, const std::string& texto) const;
    // Both values are evaluated before the call, whatever the condition says. Use the ?: operator
    // when one side must not run, for example a division guarded by a test for zero.
    plat::Variant IIf(bool condicao, const plat::Variant& seVerdadeiro, const plat::Variant& seFalso) const;
    std::string CompletaData(const std::string& data) const;
    std::string LetraColuna(int n) const;
    std::string GeraSequenciaAleatoria() const;
    std::string QuebraTexto(const std::string& texto, int largura) const;
    void GravaLog(const std::string& mensagem) const;

    // Sorts the list in place by a published property (a dotted path through object
    // properties); ordem >= 0 ascending, below 0 descending.
    template <class T>
    void OrdenaPorCampo(plat::TObjectList<T>& lista, const std::string& campo, int ordem) const {
        // Reduces the list to two callbacks, read by index and swap by index, so the sorting code
        // exists once for all element types. The int in first place selects the overload without a
        // template. T must derive from plat::TObject, because the item is handed over as a pointer
        // to it.
        OrdenaPorCampo(lista.Count(), [&](int i) -> const plat::TObject* { return lista.Items(i); },
                       [&](int a, int b) { lista.Exchange(a, b); }, campo, ordem);
    }
    template <class T>
    void OrdenaPorCampo(std::vector<T*>& lista, const std::string& campo, int ordem) const {
        // Only the pointers change places: the objects stay where they are and the vector's owner
        // keeps its duties towards them. The count is passed as an int, so the vector's size must
        // fit in one.
        OrdenaPorCampo(static_cast<int>(lista.size()),
                       [&](int i) -> const plat::TObject* { return lista[static_cast<std::size_t>(i)]; },
                       [&](int a, int b) { std::swap(lista[static_cast<std::size_t>(a)], lista[static_cast<std::size_t>(b)]); },
                       campo, ordem);
    }
    // The common core of both templates. The item callback must return the object that stands at
    // the index at that moment, swaps already made included; the two lambdas above do so by
    // reading the list itself on each call.
    void OrdenaPorCampo(int quantidade, const std::function<const plat::TObject*(int)>& item,
                        const std::function<void(int, int)>& troca, const std::string& campo,
                        int ordem) const;

    // ---- Fiscal codes, document checks, code pair -------------------------------------------
    std::string NormalizaTotalizador(const std::string& codigo) const;
    std::string TotalizadorPorCST(const std::string& cst) const;
    // The zero-rate type of an item's tax code against the device's totaliser texts; on a
    // match the rate becomes 0.
    std::string TipoAliquotaZero(const std::string& codigoTributo, double& aliquota) const;
    bool ValidaCPFCNPJ(const std::string& numero, const std::string& tipo) const;
    std::string DigitoCNPJ(const std::string& digitos) const;
    static bool ValidaDigitoGTIN(const std::string& codigo);
    static bool ValidaPrefixoGTIN(const std::string& codigo);
    std::string CriptografaCodigos(const std::string& texto, int n) const;
    std::string DescriptografaCodigos(const std::string& codigo, int n) const;
    // The GS1 prefix ranges the prefix check accepts.
    static const std::vector<TRangePrefixGTIN>& PrefixosGTIN();

    // ---- PAF-ECF fiscal files and record digests --------------------------------------------
    std::string PastaArquivosFiscais() const;
    // Digests the file's bytes as they are and returns hexadecimal text. The EAD block needs the
    // 16 raw digest bytes instead, so this result cannot be passed to BlocoDoDigest.
    std::string MD5Arquivo(const std::string& arquivo) const;
    // The digest (32 upper-case hexadecimal digits) of lines each followed by CR LF.
    static std::string MD5Linhas(const std::vector<std::string>& linhas);

    // Like the other GeraEspelho methods, returns the digest of the record's lines and does not
    // write the record to disk. The parameters are mostly neighbouring strings, so two swapped
    // arguments compile and simply give another digest. The date arrives as text and is digested
    // as given.
    std::string GeraEspelhoDAV(const std::string& numeroCoo, const std::string& numeroCooDav,
                               const std::string& numeroEcf, const std::string& cliente,
                               const std::string& cnpjCliente, const std::string& numeroDav,
                               const std::string& dataDav, double valorDav) const;
    std::string GeraEspelhoEstoque(const std::string& cnpj, const std::string& codigoMercadoria,
                                   const std::string& referencia, const std::string& codigoCest,
                                   const std::string& codigoNcm, const std::string& descricao,
                                   double quantidadeEstoque, const std::string& unidade) const;
    std::string GeraEspelhoTabMerc(const std::string& codigoMercadoria, const std::string& referencia,
                                   const std::string& codigoCest, const std::string& codigoNcm,
                                   const std::string& descricao, const std::string& stMercadoria,
                                   double aliquota, double valorUnitario, const std::string& cnpj,
                                   const std::string& un, const std::string& iat,
                                   const std::string& ippt) const;
    std::string GeraEspelhoRedZ(const std::string& numeroSerie, const std::string& mfAdicional,
                                const std::string& modeloEcf, const std::string& numeroUsuario,
                                const std::string& crz, const std::string& coo, const std::string& cro,
                                TDateTime dataMovimento, TDateTime dataEmissao,
                                const std::string& horaEmissao, double vendaBrutaDiaria,
                                const std::string& descontoIssqn) const;
    // Digests one totaliser of the reduction, so a reduction with several totalisers needs one
    // call for each.
    std::string GeraEspelhoDetalheRedZ(const std::string& numeroSerie, const std::string& mfAdicional,
                                       const std::string& modeloEcf, const std::string& numeroUsuario,
                                       const std::string& crz, const std::string& codigoTotalizador,
                                       double valorTotalizador) const;
    std::string GeraEspelhoCupomFiscal(const std::string& numeroSerie, const std::string& mfAdicional,
                                       const std::string& modeloEcf, const std::string& numeroUsuario,
                                       const std::string& ccf, const std::string& coo,
                                       TDateTime dataEmissao, const std::string& cancelado,
                                       const std::string& indicadorTipoDesc,
                                       const std::string& indicadorTipoAcres, double cancelamentoAcres,
                                       const std::string& nomeCliente, const std::string& cpfCnpj,
                                       const std::string& ordemAplicDescAcresc, double subtotal,
                                       double desconto, double acrescimo, double valorTotalLiquido) const;
    // Takes coo before ccf, the reverse of GeraEspelhoCupomFiscal. Both are strings, so arguments
    // copied from one call to the other must be reordered by hand.
    std::string GeraEspelhoDetalhesCupom(const std::string& numeroSerie, const std::string& mfAdicional,
                                         const std::string& modeloEcf, const std::string& numeroUsuario,
                                         const std::string& coo, const std::string& ccf,
                                         const std::string& codigoProduto, const std::string& referencia,
                                         const std::string& descricao, const std::string& unidade,
                                         const std::string& codigoTotalizador, const std::string& cancelado,
                                         const std::string& iat, const std::string& ippt,
                                         double quantidade, double valorUnitario, double totalItem,
                                         double valorDesconto, double valorAcrescimo,
                                         double qtdeCancelada, double valorCancelado,
                                         double cancelamentoAcrescimo, int numeroItem,
                                         int casasDecimaisQtde, int casasDecimaisValor) const;
    std::string GeraEspelhoDemaisDocEmitECF(const std::string& numeroSerie, const std::string& mfAdicional,
                                            const std::string& modeloEcf, const std::string& numeroUsuario,
                                            const std::string& denominacao,
                                            const std::string& horaFinalEmissao, int coo, int gnf,
                                            int cdc, int grg, TDateTime dataFinalEmissao) const;
    // Here gnf is a number that gets padded to six digits, while ccf and coo are text used as
    // given; the caller must already have them in their final form.
    std::string GeraEspelhoDetalheCupomR7(const std::string& numeroSerie, const std::string& ccf,
                                          const std::string& coo, int gnf) const;
    std::string GeraEspelhoECF(const std::string& numeroSerie, const std::string& mfAdicional,
                               const std::string& tipoEcf, const std::string& marca,
                               const std::string& modelo, TDateTime data, const std::string& hora) const;
    std::string GeraEspelhoSubstPlacaEletronica(const std::string& codigoBomba, const std::string& codigoBico,
                                                TDateTime dataSubstituicao, const std::string& horaSubstituicao,
                                                const std::string& motivoSubstituicao, int lacresRemovidos,
                                                int lacresAplicados, double encerranteAntes,
                                                double encerranteApos, const std::string& cgcEmpresaManutencao,
                                                const std::string& cpfTecnico) const;
    std::string GeraEspelhoAbastecimento(const std::string& dataAbastecimento,
                                         const std::string& horaAbastecimento, const std::string& codigoBico,
                                         const std::string& combustivel, double litragem, double valor,
                                         const std::string& codigoProduto, const std::string& codigoGrade,
                                         double precoUnitario, int id, int sequencia, double encerranteFinal,
                                         const std::string& codFid, double encerranteInicial,
                                         const std::string& remanescente) const;
    // The numbers ccf and gnf enter without leading zeros, unlike gnf in
    // GeraEspelhoDetalheCupomR7: 42 is digested as "42" here and as "000042" there.
    std::string GeraEspelhoMeioPagamento(const std::string& numSerie, const std::string& mfAdicional,
                                         const std::string& modeloEcf, const std::string& numeroUsuario,
                                         const std::string& coo, int ccf, int gnf,
                                         const std::string& meioPagamento, double valor,
                                         const std::string& cancelado, double valorCancelado) const;
    std::string GeraEspelhoDocumento(const std::string& cnpj, TDateTime dataEmissao, double subtotal,
                                     double descSubtotal, const std::string& indTipoDesc,
                                     double acrescSubtotal, const std::string& indTipoAcresc,
                                     double valorTotLiq, const std::string& indCancelamento,
                                     double valorCancAcresc, const std::string& ordemDescAcresc,
                                     const std::string& nomeCliente, const std::string& cgcCliente,
                                     const std::string& numNotaFiscal, const std::string& serieNotaFiscal,
                                     const std::string& chaveAcesso, const std::string& tipoDoc) const;
    std::string GeraEspelhoItemDocumento(const std::string& cnpj, TDateTime dataEmissao,
                                         const std::string& item, const std::string& codProd,
                                         const std::string& descricao, double quantidade,
                                         const std::string& unidade, double valorUnit, double descItem,
                                         double acrescItem, double valorTotLiq,
                                         const std::string& totalizadorParc, int casasDecQuant,
                                         int casasDecValor, const std::string& numNotaFiscal,
                                         const std::string& serieNotaFiscal,
                                         const std::string& chaveAcesso, const std::string& tipoDoc) const;

    // ---- EAD signature ----------------------------------------------------------------------
    // The key file: "Mirvano.ini" [EAD] ARQUIVOCHAVE ("priv_key.pem" by default), beside the
    // executable unless a full path; DefineArquivoChavePrivada names it in place of the setting
    // (empty: the setting again).
    static void DefineArquivoChavePrivada(const std::string& arquivo);
    // Copies the name under the lock and releases it before reading the settings. Without a name
    // set in the program the INI file is read on each call, so a changed setting counts from the
    // next signature. A blank setting falls back to the default name.
    static std::string ArquivoChavePrivada();

    // Never returns an empty pointer: a file open to other users, a missing or unreadable file,
    // text that is no key and a key of another type than RSA all raise an exception. The
    // permission check comes before the file is read. The caller owns the key, which is freed with
    // the pointer.
    PChaveRSA CarregaChavePrivada() const;
    // Reads the whole file and places its raw digest in a 128-byte block: 1 leading byte, 16 of
    // digest and 111 zeros. The file is not changed.
    std::string MontaBlocoEAD(const std::string& arquivo) const;
    // Returns two hexadecimal digits for each byte of the key's modulus, with leading zero bytes
    // kept, so the length depends on the key alone: a 1024-bit key has 128 bytes and gives 256
    // digits.
    std::string CriptografaRSA(const std::string& bloco) const;
    // The line comes without CR LF; the methods that write it to a file add the line end.
    std::string LinhaEAD(const std::string& arquivo) const;
    // Cuts the file at an end-of-file character near its end before the digest is taken. The order
    // matters: the digest must cover exactly the bytes that remain ahead of the EAD line.
    void AssinaEAD(const std::string& arquivo) const;
    // Computes the line before appending it, so the signature covers the file without its own EAD
    // line. A second call would digest the first EAD line too and append another.
    void AnexaEAD(const std::string& arquivo) const;
    // Leaves the signed file as it is; the destination receives just the EAD line and CR LF.
    void GravaArquivoEAD(const std::string& arquivoAssinado, const std::string& arquivoDestino) const;
    // Digests the elements as if each ended in CR LF, which matches a file made of the same lines,
    // then adds the EAD line as a new last element without a line end. That push comes last, so a
    // failed signature leaves the list unchanged.
    void AssinaEADLista(std::vector<std::string>& lista) const;

    // ---- Grand-total and serial check -------------------------------------------------------
    bool FVerificaGrandeTotal() const;

private:
    // Expects a pointer to at least 16 raw digest bytes, not to hexadecimal text. File and list
    // signatures both build their block here, so the two share one layout.
    static std::string BlocoDoDigest(const unsigned char* md5);
};

// The process's general functions: nullptr until the start-up creates them.
TFuncoesMirvano* FuncoesMirvano();
// Creates them when they do not exist yet.
TFuncoesMirvano& CriaFuncoesMirvano();
