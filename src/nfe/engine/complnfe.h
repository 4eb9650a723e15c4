#pragma once
// The complement row of an outgoing invoice issued as an NF-e (COMPLNFE) and its one whole-row
// reader.
#include <memory>
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

namespace plat::db {
class Connection;
}

class TComplnfe : public plat::TPersistent {
    MV_CLASS(TComplnfe, plat::TPersistent)
public:
    std::string Codempresa;
    std::string Numnf;
    std::string Serie;
    std::string Status;
    std::string Chaveacesso;
    std::string Nfeassinadaxml;
    std::string Recebimentoxml;
    std::string Retornoenvioxml;
    std::string Cancelxml;
    std::string Statusproc;
    std::string Protocolo;
    std::string Motivocanc;
    std::string Envioemail;
    std::string Sitservxml;
    std::string Impdanfe;
    std::string Numnforigcompl;
    TDateTime Datahoraprotocolo;
    std::string Xmlcontingretorno;
    std::string Statusconting;
    std::string Protocoloconting;
    TDateTime Datahoraconting;
    std::string Motivoentrconting;
    std::string Cancelassinadaxml;
    std::string Uflocembarque;
    std::string Nomelocembarque;
    int Sincemissao = 0;
    int Sinccancelamento = 0;
    std::string Sincerro;
    std::string Nrodocimp;
    TDateTime Dtregdi;
    TDateTime Dtdesembaraco;
    std::string Protnfeassinadaxml;
    std::string Tipoambiente;
    std::string Seriearquivoeletronico;
    std::string Viatransp;
    double Afrmm = 0;
    double SISCOMEX = 0;              // newer databases only
    std::string NomeLocDespacho;
    std::string SerieNfOrigem;
    std::string VersaoLayout;
    int NFSubstituidaSVC = 0;         // newer databases only
    std::string CodMensagemSEFAZ;     // newer databases only
    std::string MensagemSEFAZ;        // newer databases only
    std::string CHAVEACESSOORIGINAL;  // newer databases only
};

class TComplnfeDao {
public:
    explicit TComplnfeDao(plat::db::Connection& conexao) : conexao_(conexao) {}

    // The row of the key as passed (nothing trimmed or padded), or nothing. Database errors reach
    // the caller.
    std::unique_ptr<TComplnfe> buscar(const std::string& codEmpresa, const std::string& numNF,
                                      const std::string& serie);
    static std::string SQLBuscar();

private:
    plat::db::Connection& conexao_;
};
