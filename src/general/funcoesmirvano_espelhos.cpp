// The PAF-ECF fiscal files folder and the record digests. Every layout is digested in memory:
// the bytes are those the file layouts would have written (each line and CR LF), so the digest
// is the same and no shared temporary file is needed.
#include <openssl/evp.h>

#include "core/funcoes.h"
#include "core/manipulamd5.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "general/funcoesmirvano.h"

namespace {

// Writes two digits for each byte, the high half first, and keeps leading zeros: byte 10 gives
// "0A" and byte 255 gives "FF". The length is therefore always twice n.
std::string Hex(const unsigned char* bytes, unsigned n) {
    static const char digitos[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(n * 2);
    for (unsigned i = 0; i < n; ++i) {
        // The bytes are unsigned, so the shift yields 0 to 15 and stays inside the table; a signed
        // byte above 127 would give a negative index.
        s += digitos[bytes[i] >> 4];
        s += digitos[bytes[i] & 15];
    }
    return s;
}

// Digests the whole view in one call. Empty data is valid input and also gives 32 digits.
std::string MD5Hex(std::string_view dados) {
    // The buffer has room for the largest digest the library knows; n receives the length actually
    // written, 16 for MD5.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    // A zero return means failure, for instance when the library's configuration does not offer
    // MD5. Raising here keeps an empty text from passing for a digest.
    if (!EVP_Digest(dados.data(), dados.size(), md, &n, EVP_md5(), nullptr))
        throw plat::Exception("Erro ao gerar MD5.\rFalha da biblioteca de criptografia.");
    return Hex(md, n);
}

// First line of the layouts whose labels have a space after the colon. Its length is part of the
// digested bytes, so it must stay at 44. The parentheses matter as well: with braces the string
// would hold two characters, the one with code 44 and a hyphen.
const std::string Tracos(44, '-');

// Amounts rounded as the money routines round (half away from zero on the decimal text), so that a
// value stored as 100.005 reads 100,01 and not the binary value's 100,00.
std::string F2(double v) { return plat::FormatFloat("0.00", Arredonda(2, v)); }
// Three decimals, for quantities, unit prices and meter readings: 1.0005 reads 1,001. Arredonda is
// called outside the class here, so it is the free function and not the method of the same name.
std::string F3(double v) { return plat::FormatFloat("0.000", Arredonda(3, v)); }
// Writes the date alone, day first and with a four-digit year. Records that also need the time
// receive it as a separate text.
std::string Data(TDateTime d) { return plat::FormatDateTime("dd/mm/yyyy", d); }
// Neither rounds nor fills up decimals: 10.5 keeps one decimal where F2 would write two. Only the
// payment record uses it.
std::string Curto(double v) { return plat::FloatToStr(v); }
// Used by the two document records for amounts and quantities, without the Arredonda step of F2
// and F3. The pattern decides the digested text, so replacing it with theirs would change those
// digests.
std::string Grupo(double v) { return plat::FormatFloat("#.###,##", v); }
// No leading zeros: 7 gives "7", whereas IntToStrZero with width 6 is used where a counter must
// have six digits.
std::string Inteiro(long long v) { return plat::IntToStr(v); }

} // namespace

// Returns the path with its final separator, so a file name can be added directly. The folder lies
// beside the executable and is created when it does not exist; several digest methods call this
// for that effect alone and drop the result.
std::string TFuncoesMirvano::PastaArquivosFiscais() const {
    const std::string pasta = plat::IncludeTrailingPathDelimiter(plat::ExeDir()) + "Arquivos Fiscais/";
    if (!plat::DirectoryExists(pasta)) plat::ForceDirectories(pasta);
    return pasta;
}

// Takes the raw bytes, line ends included. A file whose lines each end in CR LF thus has the same
// digest as MD5Linhas gives for those lines.
std::string TFuncoesMirvano::MD5Arquivo(const std::string& arquivo) const {
    return MD5Hex(plat::ReadFileBytes(arquivo));
}

// All the GeraEspelho methods end here. Since each line is closed by CR LF, the division into
// lines counts as well as the text: "ab" and "c" give another digest than "a" and "bc".
std::string TFuncoesMirvano::MD5Linhas(const std::vector<std::string>& linhas) {
    return TManipulaMD5::GeraMD5(linhas);
}

// Digests nine lines, the rule of hyphens first. Just the value is formatted here; numbers,
// document and date are taken as the caller wrote them.
std::string TFuncoesMirvano::GeraEspelhoDAV(const std::string& numeroCoo, const std::string& numeroCooDav,
                                            const std::string& numeroEcf, const std::string& cliente,
                                            const std::string& cnpjCliente, const std::string& numeroDav,
                                            const std::string& dataDav, double valorDav) const {
    // The result is dropped: the call is there so that the fiscal folder exists after the method,
    // although the digest itself needs no file.
    PastaArquivosFiscais();
    // The labels are digested along with the values, down to the space before the colon in "Numero
    // COODAV : ". Tidying a label changes the digest of every record of this kind.
    return MD5Linhas({Tracos, "Numero COO: " + numeroCoo, "Numero COODAV : " + numeroCooDav,
                      "Numero ECF: " + numeroEcf, "Cliente: " + cliente, "CNPJ Cliente: " + cnpjCliente,
                      "Numero DAV: " + numeroDav, "Data DAV: " + dataDav, "Valor DAV: " + F2(valorDav)});
}

// Leaves the fiscal folder alone, unlike most of its neighbours, and takes the CNPJ with whatever
// punctuation it arrives in.
std::string TFuncoesMirvano::GeraEspelhoEstoque(const std::string& cnpj, const std::string& codigoMercadoria,
                                                const std::string& referencia, const std::string& codigoCest,
                                                const std::string& codigoNcm, const std::string& descricao,
                                                double quantidadeEstoque, const std::string& unidade) const {
    // Accented labels such as "Referência" enter as the bytes the compiler stores for them, so
    // saving this source in another encoding would change the digests. The quantity has three
    // decimals: 12.5 is digested as 12,500.
    return MD5Linhas({Tracos, "CNPJ: " + cnpj, "Codigo Mercadoria: " + codigoMercadoria,
                      "Referência: " + referencia, "Codigo CEST: " + codigoCest,
                      "Codigo NCM: " + codigoNcm, "Descricao Mercadoria: " + descricao,
                      "Quantidade Estoque: " + F3(quantidadeEstoque), "Unidade: " + unidade});
}

// Cleans some of its arguments before the digest, so callers may pass unit, IAT and IPPT with the
// padding of fixed-width fields. Codes, description and tax situation are not trimmed, and a
// trailing space there changes the result.
std::string TFuncoesMirvano::GeraEspelhoTabMerc(const std::string& codigoMercadoria, const std::string& referencia,
                                                const std::string& codigoCest, const std::string& codigoNcm,
                                                const std::string& descricao, const std::string& stMercadoria,
                                                double aliquota, double valorUnitario, const std::string& cnpj,
                                                const std::string& un, const std::string& iat,
                                                const std::string& ippt) const {
    PastaArquivosFiscais();
    // The CNPJ loses its dots and outer spaces but keeps slash and hyphen: "12.345.678/0001-90"
    // becomes "12345678/0001-90". The rate has two decimals and the unit price three, so 17 reads
    // 17,00 and 5.4 reads 5,400.
    return MD5Linhas({Tracos, "Codigo Mercadoria: " + codigoMercadoria, "Referência: " + referencia,
                      "Codigo CEST: " + codigoCest, "Codigo NCM: " + codigoNcm,
                      "Descricao Mercadoria: " + descricao, "ST Mercadoria: " + stMercadoria,
                      "Aliquota: " + F2(aliquota), "Valor Unitário: " + F3(valorUnitario),
                      "CNPJ: " + plat::Trim(plat::ReplaceAll(cnpj, ".", "")), "UN: " + plat::Trim(un),
                      "IAT: " + plat::Trim(iat), "IPPT: " + plat::Trim(ippt)});
}

// The counters arrive as text and are not padded: "12" and "0012" give different digests, so the
// caller must use the same form each time a record is digested.
std::string TFuncoesMirvano::GeraEspelhoRedZ(const std::string& numeroSerie, const std::string& mfAdicional,
                                             const std::string& modeloEcf, const std::string& numeroUsuario,
                                             const std::string& crz, const std::string& coo,
                                             const std::string& cro, TDateTime dataMovimento,
                                             TDateTime dataEmissao, const std::string& horaEmissao,
                                             double vendaBrutaDiaria, const std::string& descontoIssqn) const {
    PastaArquivosFiscais();
    // The gross sale is rounded to two decimals here, while the ISSQN discount is text and must
    // come already formatted.
    return MD5Linhas({Tracos, "Numero de Série: " + numeroSerie, "MF Adicional: " + mfAdicional,
                      "Modelo ECF: " + modeloEcf, "Número do Usuário: " + numeroUsuario, "CRZ: " + crz,
                      "COO: " + coo, "CRO: " + cro, "Data de Movimento: " + Data(dataMovimento),
                      "Data de Emissão: " + Data(dataEmissao), "Hora da Emissão: " + horaEmissao,
                      "Venda Bruta Diaria: " + F2(vendaBrutaDiaria), "Desconto ISSQN: " + descontoIssqn});
}

// Shares its first six lines, from the hyphens to CRZ, with the record of GeraEspelhoRedZ and then
// names a single totaliser with its value. Keep the shared labels and the form of the arguments
// alike in both.
std::string TFuncoesMirvano::GeraEspelhoDetalheRedZ(const std::string& numeroSerie, const std::string& mfAdicional,
                                                    const std::string& modeloEcf, const std::string& numeroUsuario,
                                                    const std::string& crz, const std::string& codigoTotalizador,
                                                    double valorTotalizador) const {
    PastaArquivosFiscais();
    return MD5Linhas({Tracos, "Numero de Série: " + numeroSerie, "MF Adicional: " + mfAdicional,
                      "Modelo ECF: " + modeloEcf, "Número do Usuário: " + numeroUsuario, "CRZ: " + crz,
                      "Codigo do Totalizador: " + codigoTotalizador,
                      "Valor Totalizador: " + F2(valorTotalizador)});
}

// Both ccf and coo are strings, with ccf first here. The cancelled surcharge is an amount,
// although it stands among the text indicators in the parameter list.
std::string TFuncoesMirvano::GeraEspelhoCupomFiscal(
    const std::string& numeroSerie, const std::string& mfAdicional, const std::string& modeloEcf,
    const std::string& numeroUsuario, const std::string& ccf, const std::string& coo, TDateTime dataEmissao,
    const std::string& cancelado, const std::string& indicadorTipoDesc, const std::string& indicadorTipoAcres,
    double cancelamentoAcres, const std::string& nomeCliente, const std::string& cpfCnpj,
    const std::string& ordemAplicDescAcresc, double subtotal, double desconto, double acrescimo,
    double valorTotalLiquido) const {
    PastaArquivosFiscais();
    // The five amounts go through F2, so a binary remainder does not reach the digest: 0.1 + 0.2
    // reads 0,30. The indicators and the cancellation mark are used exactly as given.
    return MD5Linhas({Tracos, "Numero de Série: " + numeroSerie, "MF Adicional: " + mfAdicional,
                      "Modelo ECF: " + modeloEcf, "Número do Usuário: " + numeroUsuario, "CCF: " + ccf,
                      "COO: " + coo, "Data de Emissão: " + Data(dataEmissao), "Cancelado: " + cancelado,
                      "Indicador Tipo Desc: " + indicadorTipoDesc, "Indicador Tipo Acres: " + indicadorTipoAcres,
                      "Cancelamento Acres: " + F2(cancelamentoAcres), "Nome Cliente: " + nomeCliente,
                      "CPF CNPJ: " + cpfCnpj, "Ordem Aplic Desc Acresc: " + ordemAplicDescAcresc,
                      "Subtotal: " + F2(subtotal), "Desconto: " + F2(desconto), "Acrescimo: " + F2(acrescimo),
                      "Valor Total Líquido: " + F2(valorTotalLiquido)});
}

// The two decimal-place counts are only recorded as lines of their own. They do not govern the
// formatting: the quantity has three decimals even when casasDecimaisQtde is 2.
std::string TFuncoesMirvano::GeraEspelhoDetalhesCupom(
    const std::string& numeroSerie, const std::string& mfAdicional, const std::string& modeloEcf,
    const std::string& numeroUsuario, const std::string& coo, const std::string& ccf,
    const std::string& codigoProduto, const std::string& referencia, const std::string& descricao,
    const std::string& unidade, const std::string& codigoTotalizador, const std::string& cancelado,
    const std::string& iat, const std::string& ippt, double quantidade, double valorUnitario,
    double totalItem, double valorDesconto, double valorAcrescimo, double qtdeCancelada,
    double valorCancelado, double cancelamentoAcrescimo, int numeroItem, int casasDecimaisQtde,
    int casasDecimaisValor) const {
    PastaArquivosFiscais();
    // Sold quantity and cancelled quantity differ in form: 1.5 is digested as 1,500 in the first
    // and as 1,50 in the second. The labels count letter by letter, "Codido do Totalizador"
    // included, and must stay as they are.
    return MD5Linhas({Tracos, "Numero de Série: " + numeroSerie, "MF Adicional: " + mfAdicional,
                      "Modelo ECF: " + modeloEcf, "Número do Usuário: " + numeroUsuario, "COO: " + coo,
                      "CCF: " + ccf, "Codigo do produto: " + codigoProduto, "Referencia: " + referencia,
                      "Descricao: " + descricao, "Unidade: " + unidade,
                      "Codido do Totalizador: " + codigoTotalizador, "Cancelado: " + cancelado,
                      "IAT: " + iat, "IPPT: " + ippt, "Quantidade: " + F3(quantidade),
                      "Valor Unitário: " + F3(valorUnitario), "Total do Item: " + F2(totalItem),
                      "Valor Desconto: " + F2(valorDesconto), "Valor Acrescimo: " + F2(valorAcrescimo),
                      "Qtde Cancelada: " + F2(qtdeCancelada), "Valor Cancelado: " + F2(valorCancelado),
                      "Cancelamento Acrescimo: " + F2(cancelamentoAcrescimo),
                      "Numero Item: " + Inteiro(numeroItem), "Casas decimais qtde: " + Inteiro(casasDecimaisQtde),
                      "Casas decimais valor: " + Inteiro(casasDecimaisValor)});
}

// Takes the four counters as numbers and fixes their width itself, so the caller's formatting
// plays no part: 42 is digested as "000042". The closing time is text and enters unchanged.
std::string TFuncoesMirvano::GeraEspelhoDemaisDocEmitECF(
    const std::string& numeroSerie, const std::string& mfAdicional, const std::string& modeloEcf,
    const std::string& numeroUsuario, const std::string& denominacao, const std::string& horaFinalEmissao,
    int coo, int gnf, int cdc, int grg, TDateTime dataFinalEmissao) const {
    PastaArquivosFiscais();
    return MD5Linhas({Tracos, "Numero de Série: " + numeroSerie, "MF Adicional: " + mfAdicional,
                      "Modelo ECF: " + modeloEcf, "Número do Usuário: " + numeroUsuario,
                      "Denominação: " + denominacao, "Hora Final Emissao: " + horaFinalEmissao,
                      "COO: " + IntToStrZero(coo, 6), "GNF: " + IntToStrZero(gnf, 6),
                      "CDC: " + IntToStrZero(cdc, 6), "GRG: " + IntToStrZero(grg, 6),
                      "Data Final Emissão: " + Data(dataFinalEmissao)});
}

// Only gnf is padded here. For ccf and coo the caller must supply the text with the leading zeros
// it wants digested.
std::string TFuncoesMirvano::GeraEspelhoDetalheCupomR7(const std::string& numeroSerie, const std::string& ccf,
                                                       const std::string& coo, int gnf) const {
    PastaArquivosFiscais();
    return MD5Linhas({Tracos, "Numero de Série: " + numeroSerie, "CCF: " + ccf, "COO: " + coo,
                      "GNF: " + IntToStrZero(gnf, 6)});
}

// Identifies the device by serial number, type, make and model, without the user number that the
// coupon and reduction records carry.
std::string TFuncoesMirvano::GeraEspelhoECF(const std::string& numeroSerie, const std::string& mfAdicional,
                                            const std::string& tipoEcf, const std::string& marca,
                                            const std::string& modelo, TDateTime data,
                                            const std::string& hora) const {
    PastaArquivosFiscais();
    // The date is formatted here, but the time is digested as received, so "8:05" and "08:05" give
    // different results.
    return MD5Linhas({Tracos, "Numero de Série: " + numeroSerie, "MF Adicional: " + mfAdicional,
                      "Tipo ECF: " + tipoEcf, "Marca: " + marca, "Modelo: " + modelo, "Data: " + Data(data),
                      "Hora: " + hora});
}

// Records the meter readings before and after the replacement of the board. They have three
// decimals, while the two seal counts are plain numbers: 3 stays "3".
std::string TFuncoesMirvano::GeraEspelhoSubstPlacaEletronica(
    const std::string& codigoBomba, const std::string& codigoBico, TDateTime dataSubstituicao,
    const std::string& horaSubstituicao, const std::string& motivoSubstituicao, int lacresRemovidos,
    int lacresAplicados, double encerranteAntes, double encerranteApos,
    const std::string& cgcEmpresaManutencao, const std::string& cpfTecnico) const {
    PastaArquivosFiscais();
    return MD5Linhas({Tracos, "Codigo Bomba: " + codigoBomba, "Codigo Bico: " + codigoBico,
                      "Data Substituicao: " + Data(dataSubstituicao), "Hora Substituicao: " + horaSubstituicao,
                      "Motivo Substituicao: " + motivoSubstituicao, "Lacres Removidos: " + Inteiro(lacresRemovidos),
                      "Lacres Aplicados: " + Inteiro(lacresAplicados),
                      "Encerrante Antes Subst: " + F3(encerranteAntes),
                      "Encerrante Apos Subst: " + F3(encerranteApos),
                      "Cgc Empresa Manutencao: " + cgcEmpresaManutencao, "Cpf Tecnico: " + cpfTecnico});
}

// Unlike the other records that go with a separate time, the date is already text here and is not
// passed through Data, so its form is the caller's duty.
std::string TFuncoesMirvano::GeraEspelhoAbastecimento(
    const std::string& dataAbastecimento, const std::string& horaAbastecimento, const std::string& codigoBico,
    const std::string& combustivel, double litragem, double valor, const std::string& codigoProduto,
    const std::string& codigoGrade, double precoUnitario, int id, int sequencia, double encerranteFinal,
    const std::string& codFid, double encerranteInicial, const std::string& remanescente) const {
    PastaArquivosFiscais();
    // The fuelling value has three decimals, as the volume and the unit price do: 50 is digested
    // as 50,000, where the coupon totals would read 50,00. Using F2 for it would change each
    // digest of this record.
    return MD5Linhas({Tracos, "Data abastecimento: " + dataAbastecimento,
                      "Hora abastecimento: " + horaAbastecimento, "Codigo Bico: " + codigoBico,
                      "Combustivel: " + combustivel, "Litragem: " + F3(litragem), "Valor: " + F3(valor),
                      "Codigo Produto: " + codigoProduto, "Codigo Grade: " + codigoGrade,
                      "Preco Unitario: " + F3(precoUnitario), "ID: " + Inteiro(id),
                      "Sequencia: " + Inteiro(sequencia), "Encerrante Final: " + F3(encerranteFinal),
                      "Cod Fid: " + codFid, "Encerrante Inicial: " + F3(encerranteInicial),
                      "Remanescente: " + remanescente});
}

// Belongs to a second family of layouts, together with the two document records below: no line of
// hyphens, no space after the colon and no call that creates the fiscal folder.
std::string TFuncoesMirvano::GeraEspelhoMeioPagamento(const std::string& numSerie, const std::string& mfAdicional,
                                                      const std::string& modeloEcf,
                                                      const std::string& numeroUsuario, const std::string& coo,
                                                      int ccf, int gnf, const std::string& meioPagamento,
                                                      double valor, const std::string& cancelado,
                                                      double valorCancelado) const {
    // Just the additional MF letter is trimmed, so a blank and an empty one give the same digest.
    // The amounts go through Curto and are not rounded first, so two values that look equal with
    // two decimals may still differ here.
    return MD5Linhas({"NumSerie:" + numSerie, "MFAdicional:" + plat::Trim(mfAdicional), "ModeloECF:" + modeloEcf,
                      "NumeroUsuario:" + numeroUsuario, "COO:" + coo, "CCF:" + Inteiro(ccf), "GNF:" + Inteiro(gnf),
                      "MeioPagamento:" + meioPagamento, "Valor:" + Curto(valor), "Cancelado:" + cancelado,
                      "ValorCancelado:" + Curto(valorCancelado)});
}

// The customer, note number, series and access key are digested as given. An empty argument does
// not drop its line: the label remains with nothing after it, so the number of lines is fixed.
std::string TFuncoesMirvano::GeraEspelhoDocumento(
    const std::string& cnpj, TDateTime dataEmissao, double subtotal, double descSubtotal,
    const std::string& indTipoDesc, double acrescSubtotal, const std::string& indTipoAcresc,
    double valorTotLiq, const std::string& indCancelamento, double valorCancAcresc,
    const std::string& ordemDescAcresc, const std::string& nomeCliente, const std::string& cgcCliente,
    const std::string& numNotaFiscal, const std::string& serieNotaFiscal, const std::string& chaveAcesso,
    const std::string& tipoDoc) const {
    // All five amounts go through Grupo. The order of the lines is part of the layout: moving one
    // changes the digest even when no value changes.
    return MD5Linhas({"CNPJ:" + cnpj, "DATAEMISSAO:" + Data(dataEmissao), "SUBTOTAL:" + Grupo(subtotal),
                      "DESCSUBTOTAL:" + Grupo(descSubtotal), "INDTIPODESC:" + indTipoDesc,
                      "ACRESCSUBTOTAL:" + Grupo(acrescSubtotal), "INDTIPOACRESC:" + indTipoAcresc,
                      "VALORTOTLIQ:" + Grupo(valorTotLiq), "INDCANCELAMENTO:" + indCancelamento,
                      "VALORCANCACRESC:" + Grupo(valorCancAcresc), "ORDEMDESCACRESC:" + ordemDescAcresc,
                      "NOMECLIENTE:" + nomeCliente, "CGCCLIENTE:" + cgcCliente,
                      "NUMNOTAFISCAL:" + numNotaFiscal, "SERIENOTAFISCAL:" + serieNotaFiscal,
                      "CHAVEACESSO:" + chaveAcesso, "TIPODOC:" + tipoDoc});
}

// One call covers one item. The CNPJ, issue date, note number, series, access key and document
// type use the same labels as in GeraEspelhoDocumento, so pass both methods the same texts for one
// document.
std::string TFuncoesMirvano::GeraEspelhoItemDocumento(
    const std::string& cnpj, TDateTime dataEmissao, const std::string& item, const std::string& codProd,
    const std::string& descricao, double quantidade, const std::string& unidade, double valorUnit,
    double descItem, double acrescItem, double valorTotLiq, const std::string& totalizadorParc,
    int casasDecQuant, int casasDecValor, const std::string& numNotaFiscal,
    const std::string& serieNotaFiscal, const std::string& chaveAcesso, const std::string& tipoDoc) const {
    // The quantity uses the same pattern as the amounts, and casasDecQuant and casasDecValor do
    // not influence it; they are written as plain numbers in lines of their own.
    return MD5Linhas({"CNPJ:" + cnpj, "DATAEMISSAO:" + Data(dataEmissao), "ITEM:" + item, "CODPROD:" + codProd,
                      "DESCRICAO:" + descricao, "QUANTIDADE:" + Grupo(quantidade), "UNIDADE:" + unidade,
                      "VALORUNIT:" + Grupo(valorUnit), "DESCITEM:" + Grupo(descItem),
                      "ACRESCITEM:" + Grupo(acrescItem), "VALORTOTLIQ:" + Grupo(valorTotLiq),
                      "TOTALIZADORPARC:" + totalizadorParc, "CASASDECQUANT:" + Inteiro(casasDecQuant),
                      "CASASDECVALOR:" + Inteiro(casasDecValor), "NUMNOTAFISCAL:" + numNotaFiscal,
                      "SERIENOTAFISCAL:" + serieNotaFiscal, "CHAVEACESSO:" + chaveAcesso,
                      "TIPODOC:" + tipoDoc});
}
