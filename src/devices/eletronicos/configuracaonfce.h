#pragma once
// The NFC-e emission settings: a plain record the till program fills from the point-of-sale
// settings and the branch's PARANFCE row and hands to the NFC-e device. The device keeps a
// reference (never owns it) and passes it to the issuing engine; the engine writes only
// EmContingencia.
#include <string>

#include "platform/datetime/datetime.h"

struct TConfiguracaoNFCe {
    std::string CodEmpresa;
    std::string DiretorioXML;        // folder of the note's files
    bool UtilizaCertificadoA3 = false;
    std::string TextoCertificado;    // "name=value" lines (certificate and proxy)
    std::string TipoAmbiente;        // tpAmb: "1" production, "2" homologation
    std::string UFWS;
    bool EnvioSincrono = false;
    bool ContingenciaOffline = false;
    bool GerarLog = false;
    int TempoEsperaEnvio = 0;        // seconds
    bool EmContingencia = false;     // set by the issuing run from PARANFCE.Contingencia
    std::string VersaoLayout;        // versao of infNFe ("3.10", "4.00")
    std::string VersaoProcesso;      // verProc
    std::string VersaoCabecalho;
    std::string VersaoEnviLote;      // versao of enviNFe
    std::string VersaoConsRecibo;
    std::string VersaoEvento;
    int TempoLimite = 0;             // seconds
    TDateTime BloqueadoAte{};
    std::string InformacaoComplementar;
    int CasasDecimaisValor = 2;
    int CasasDecimaisQuantidade = 3;
    std::string TipoArredondamento;  // "T" truncates
    std::string MensagemAdicional;
};
