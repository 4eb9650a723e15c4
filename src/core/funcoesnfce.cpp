/*
 * Refuses guessable random codes for the access key, and passes the CEST rule, the service-list
 * lookup and the taxpayer-number check straight to shared core routines without adding logic to
 * them.
 */
#include "core/funcoesnfce.h"

#include "core/funcoes.h"
#include "core/listaservicosnfse.h"
#include "core/validacoes.h"

bool validaCodigoNumerico(const std::string& codigo, const std::string& numeroDocumento, int tamanho) {
    static const char* const kTriviais[] = {"00000000", "11111111", "22222222", "33333333", "44444444",
                                            "55555555", "66666666", "77777777", "88888888", "99999999",
                                            "12345678", "23456789", "34567890", "45678901", "56789012",
                                            "67890123", "78901234", "89012345", "90123456", "01234567"};
    const std::string c = StrZero(codigo, tamanho);
    for (const char* t : kTriviais)
        if (c == t) return false;
    // The document number is compared as text, exactly as given: with tamanho 8, code 123 becomes
    // 00000123, which is refused against 00000123 but accepted against 123.
    return c != numeroDocumento;
}

bool ValidaCEST(const std::string& csosn, const std::string& cst, bool simples) {
    return TFuncoes::exigeCEST(csosn, cst, simples);
}

bool BuscaListaServico(plat::db::Connection& conexao, const std::string& codProd, const std::string& codEmpresa,
                       TListaServicosNfe& registro) {
    return BuscarListaServicosNFSe(conexao, codProd, codEmpresa, registro);
}

bool ValidaCPFCNPJ(const std::string& numero, const std::string& tipo) { return ValidaCpfCnpj(numero, tipo); }
