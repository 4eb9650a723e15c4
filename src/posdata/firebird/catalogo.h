#pragma once
// The statement catalogue of the point-of-sale data module: one function per statement, every
// value bound. Statements chosen by settings take them as arguments. CatalogoInstrucoes lists
// every statement in each of its variants so that a test can prepare them all against the
// schema; each area adds its statements there.
#include <string>
#include <vector>

namespace catalogo {

std::string SqlParamEcf();          // :PCodEmpresa
std::string SqlFiliaisParamEcf();   // :PCodEmpresa
std::string SqlParaWeb();
std::string SqlParaFat();
std::string SqlParaCad();
std::string SqlParaPesq();
std::string SqlParaPosto();
std::string SqlParaLiv();
std::string SqlParaRec();
std::string SqlParaTlm();
std::string SqlServicosTim();
// Overdue documents of a customer; with todasFiliais the company is not a filter.
std::string SqlAtrasoCliente(bool todasFiliais);
std::string SqlValidaCheque();
std::string SqlBuscaBanco();
// The synchroniser's look-ups.
std::string SqlIdUsuarioJavaOperador();

struct TInstrucao {
    std::string Nome;
    std::string Sql;
};
std::vector<TInstrucao> CatalogoInstrucoes();

} // namespace catalogo
