#pragma once
// A cheque given as payment, as the sale and the point-of-sale coupon hold it. Declared here with
// the fields the data module reads; the DAV payments issue completes it (dates as texts in the
// short date format, the printed lines, the kind derived from the dates).
#include <string>

class TCheque {
public:
    std::string Dt_emissao;
    std::string Dt_entrada;
    std::string Codcliente;
    std::string Sacado;
    std::string PessoaFJ;
    std::string CgcCpf;
    std::string Telefone;
    std::string Codbanco;
    std::string Nomebanco;
    std::string Codagencia;
    std::string Conta;
    std::string Numcheque;
    double Valor = 0;
    std::string Tipo;
    std::string Digagen;
    std::string Digconta;
    std::string Digcheque;
    std::string TipoServicoCDL;
    std::string ProtocoloCDL;
    std::string NumAutorizacao;
    std::string Lancado;
    std::string NumDocOrig;
    std::string Historico;
    std::string Codadmcartao;
};
