// The guards of an NFC-e emission under the interface's other names for them.
#include "posdata/firebird/dmfirebird.h"

bool TDmFireBird::VerificaNumeracaoNFCe() { return VerificaConsistenciaNFCe(); }

bool TDmFireBird::ValidaCadastroProdutos(TColProdutos* ColProdutos, const std::string& CodClasFis) {
    return ValidaNcmProdutos(ColProdutos, CodClasFis);
}

bool TDmFireBird::ValidaDataEmissao(const std::string& CodEmpresa, bool Pergunta) {
    return VerificaPeriodoFiscal(CodEmpresa, Pergunta);
}

bool TDmFireBird::ValidaDataHora() { return ValidaDataHoraSefaz(); }
