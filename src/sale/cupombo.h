#pragma once
// Apportions a closed coupon's final discount or surcharge over its sale lines by ICMS rate
// group, so that each group's total matches what the fiscal printer registered, and writes the
// lines' shares. Used by the closing of printers that do not give the shares themselves.
#include <memory>

namespace plat::db { class Connection; }
class TColProdutos;
class TControlePDV;
class TEncerra;
class TFuncoesMirvano;
class TJixImp;
class TParamsEcf;

class TCupomBO {
public:
    // Created on first call, kept until the program ends.
    static TCupomBO& getInstancia();

    TCupomBO();
    ~TCupomBO();
    TCupomBO(const TCupomBO&) = delete;
    TCupomBO& operator=(const TCupomBO&) = delete;

    // Builds the closing record and its lines from the device's current closing and the product
    // list, then apportions and updates only the lines' shares. Without a connection, the
    // process's.
    void GravaRateioCupom(TJixImp& dispositivo, TColProdutos& produtos, const TParamsEcf& parametros,
                          TControlePDV& controle, plat::db::Connection* conexao = nullptr);
    // Apportions the adjustment over the record's lines and writes each line: only its share
    // and ICMS value with `somenteAtualiza`, the whole row without. A line that reaches no row
    // raises: the closing must not report success over unwritten shares.
    void RateiaDescontoAcrescimo(TEncerra& encerra, bool somenteAtualiza, plat::db::Connection* conexao = nullptr);

private:
    int contador_ = 0;
    std::unique_ptr<TFuncoesMirvano> funcoes_;
};
