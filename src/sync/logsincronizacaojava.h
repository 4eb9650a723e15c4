#pragma once
// The synchronisation log store: download errors (LOGERROSINCJAVA), upload errors
// (LOGERROSINCECFJAVA) and step failures (LOGPROCESSOSINCJAVA), per branch.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
}

class TLogerrosincjava : public plat::TPersistent {
    MV_CLASS(TLogerrosincjava, plat::TPersistent)
public:
    int Id = 0;
    std::string Contexto;
    std::string Codempresa;
    int Idtabelajava = 0;
    TDateTime Versiontabelajava;
    std::string Erros;
    TDateTime DataSinc;
};

class TLogprocessosincjava : public plat::TPersistent {
    MV_CLASS(TLogprocessosincjava, plat::TPersistent)
public:
    int Id = 0;
    std::string Contexto;
    std::string Codempresa;
    std::string Erros;
    TDateTime DataSinc;
};

class TLogerrosincecfjava : public plat::TPersistent {
    MV_CLASS(TLogerrosincecfjava, plat::TPersistent)
public:
    int Id = 0;
    std::string Contexto;
    std::string Codempresa;
    std::string Chave;
    std::string Erros;
    TDateTime DataSinc;
};

// Lists own their rows.
class TColLogerrosincjava : public plat::TObjectList<TLogerrosincjava> {};
class TColLogprocessosincjava : public plat::TObjectList<TLogprocessosincjava> {};
class TColLogerrosincecfjava : public plat::TObjectList<TLogerrosincecfjava> {
public:
    // The first row of that context and key (exact comparison), or nullptr.
    TLogerrosincecfjava* buscar(const std::string& contexto, const std::string& chave) const;
};

// Data access on the shared connection of TConexao; a fresh query per operation, no
// transaction of their own. Failing writes raise "Ocorreu um erro ao tentar inserir (atualizar,
// apagar) os dados da <class>." + CR + "Motivo: " + the cause.
class TLogerrosincjavaDAO {
public:
    TLogerrosincjavaDAO();
    std::unique_ptr<TColLogerrosincjava> listar(const std::string& filtro);
    bool inserir(const TLogerrosincjava& log);
    bool alterar(const TLogerrosincjava& log);
    int excluir(int id);
    std::unique_ptr<TLogerrosincjava> buscarPorChave(const std::string& contexto, const std::string& codEmpresa,
                                                     int idTabelaJava);
private:
    plat::db::Connection& conexao_;
};

class TLogprocessosincjavaDAO {
public:
    TLogprocessosincjavaDAO();
    std::unique_ptr<TColLogprocessosincjava> listar(const std::string& filtro);
    bool inserir(const TLogprocessosincjava& log);
    int excluir(int id);
    // At most 20 rows of the branch, newest first, with ids below ultimoId when it is above 0.
    std::unique_ptr<TColLogprocessosincjava> listarPagina(const std::string& codEmpresa, int ultimoId);
    bool existeLog(const std::string& codEmpresa);
private:
    plat::db::Connection& conexao_;
};

class TLogerrosincecfjavaDAO {
public:
    TLogerrosincecfjavaDAO();
    std::unique_ptr<TColLogerrosincecfjava> listar(const std::string& filtro);
    bool inserir(const TLogerrosincecfjava& log);
    bool alterar(const TLogerrosincecfjava& log);
    int excluir(int id);
    std::unique_ptr<TLogerrosincecfjava> buscarPorChave(const std::string& contexto, const std::string& codEmpresa,
                                                        const std::string& chave);
private:
    plat::db::Connection& conexao_;
};

// The one entry to the three tables; rows are stamped with the session's logged branch.
class TLogSincronizacaoJavaBO {
public:
    static TLogSincronizacaoJavaBO& getInstancia();

    bool gravarLogErro(TLogerrosincjava& log);
    bool gravarLogErroECF(TLogerrosincecfjava& log);
    bool gravarLogProcesso(TLogprocessosincjava& log);
    bool excluirLogErro(const std::string& contexto, int idTabelaJava);
    bool excluirLogErroECF(const std::string& contexto, const std::string& chave);
    std::unique_ptr<TColLogerrosincjava> buscarErrosSincronizacao(const std::string& codEmpresa);
    std::unique_ptr<TColLogerrosincecfjava> buscarErrosSincronizacaoECF(const std::string& codEmpresa);
    std::unique_ptr<TColLogprocessosincjava> buscarLogsProcesso(const std::string& codEmpresa, int ultimoId);
    bool existeLogProcesso(const std::string& codEmpresa);
    // Deletes the process rows of every branch older than seven days.
    bool excluirLogsProcessoAntigos();

private:
    TLogSincronizacaoJavaBO() = default;
};
