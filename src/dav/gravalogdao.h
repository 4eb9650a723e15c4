#pragma once
// The PAF-ECF DAV registers D2 (the document), D3 (its items) and D4 (changes to an item after
// issue), each row with an MD5 mirror row that proves it was not edited outside the program.
// Every register write is followed by its mirror write, inside the caller's transaction.
#include <memory>
#include <string>
#include <vector>

#include "platform/datetime/datetime.h"
#include "pos-records/documents/gravalog.h"

namespace plat::db { class Connection; }

class TGravaLogDao {
public:
    enum TRegistro { rD2 = 0, rD3 = 1, rD4 = 2 };

    explicit TGravaLogDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    bool inserirRegistroD2(const TGravaLog& registro);
    // Raises "Ocorreu um erro ao alterar o registro D2: " + the cause.
    bool alterarRegistroD2(const TGravaLog& registro);
    bool existeRegistroD2(const TGravaLog& registro);
    std::unique_ptr<TGravaLog> buscarRegistroD2(const std::string& codEmpresa, const std::string& numDav);
    // By DATADAV in the period, in DAV order; nothing when none.
    std::unique_ptr<TColecaoGravaLog> listarRegistrosD2(const std::string& codEmpresa, TDateTime dataIni,
                                                        TDateTime dataFim);
    // Empty when the DAV has no mirror.
    std::string buscarMD5RegistroD2(const std::string& codEmpresa, const std::string& numDav);

    bool inserirRegistroD3(const TGravaLog& registro);
    bool alterarRegistroD3(const TGravaLog& registro);
    bool excluirRegistroD3(const TGravaLog& registro);
    // Every D3 row of the record's DAV and every D3 mirror of that DAV.
    bool excluirRegistrosD3(const TGravaLog& registro);
    std::unique_ptr<TGravaLog> buscarRegistroD3(const std::string& codEmpresa, const std::string& numDav, int numItem);
    // The D3 rows of each DAV of the list, in DAV and item order; nothing when none at all.
    std::unique_ptr<TColecaoGravaLog> listarRegistrosD3(const TColecaoGravaLog& registrosD2);
    std::string buscarMD5RegistroD3(const std::string& codEmpresa, const std::string& numDav, int numItem);

    // The mirror takes the id the insert itself returned.
    bool inserirRegistroD4(const TGravaLog& registro);
    bool excluirRegistrosD4(const TGravaLog& registro);
    std::unique_ptr<TColecaoGravaLog> listarRegistrosD4(const TColecaoGravaLog& registros);
    std::string buscarMD5RegistroD4(int id);
    int ultimoIdRegistroD4();

    // The MD5 of the register row's fixed lines.
    static std::string gerarMD5(TRegistro tipo, const TGravaLog& registro);
    static std::string gerarMD5(int tipo, const TGravaLog& registro) {
        return gerarMD5(static_cast<TRegistro>(tipo), registro);
    }
    // The lines hashed for the row, each without its CR LF.
    static std::vector<std::string> linhasMD5(TRegistro tipo, const TGravaLog& registro);
    // True when the stored mirror equals the MD5 recomputed from the record; never without mirror.
    bool validarMD5(const TGravaLog& registro, TRegistro tipo);
    bool validarMD5(const TGravaLog& registro, int tipo) { return validarMD5(registro, static_cast<TRegistro>(tipo)); }
    // The same check under the name the point-of-sale data module knows.
    bool confereMd5(const TGravaLog& registro, int tipo) { return validarMD5(registro, tipo); }

private:
    plat::db::Connection& conexao_;
};
