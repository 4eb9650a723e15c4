#pragma once
// The Bematech MP-25 printer and the thermal TH2000 and TH6000 families below it: the MP-25
// reads its identity, counters and fiscal memory through the library's detail-memory (MFD)
// functions; the TH2000 sells an item through the complete sale when the till issues NFC-e
// through the printer; the TH6000 prints cheques.
#include <string>

#include "devices/bematech/bematech.h"

class TBemaMP25 : public TBematech {
public:
    std::string getNumeroSerie() override;
    std::string getVersaoFirmware() override;
    bool autenticacao(const std::string& texto) override;
    bool geraSintegra(int mes, int ano) override;
    std::unique_ptr<TListaTextos> leituraMFSimplificadaDataArquivo(TDateTime inicial, TDateTime final_) override;
    void leituraMFSimplificadaData(TDateTime inicial, TDateTime final_) override;
    std::unique_ptr<TListaTextos> leituraMFSimplificadaReducaoArquivo(const std::string& inicial,
                                                                      const std::string& final_) override;
    void leituraMFSimplificadaReducao(const std::string& inicial, const std::string& final_) override;
    bool downloadMFDPorData(const std::string& arquivo, TDateTime inicial, TDateTime final_) override;
    bool downloadMFDPorCOO(const std::string& arquivo, const std::string& inicial, const std::string& final_) override;
    int getContadorRelatoriosGerenciais() override;
    int getContadorComprovantesCredito() override;
    int getContadorCupomFiscal() override;
    TDateTime getDataUltimoDocumento() override;
    std::string getHoraUltimoDocumento() override;

protected:
    // The MFD download into the program's folder, then its conversion into the destination.
    bool downloadMFD(const std::string& destino, const std::string& tipo, const std::string& inicial,
                     const std::string& final_);
    int contadorMFD(int (*f)(Txt), std::size_t tamanho);
    // The 12-character date and time of the last document; "" when the call failed.
    std::string dataHoraUltimoDocumento();
};

class TBemaTH2000 : public TBemaMP25 {
public:
    bool vendeItem() override;

    // The long description the item's extension carries.
    std::string aumentaDescricao(const classProduto::TProduto& item);
    // The 64 texts of the complete sale; false (after the message) when the item is refused.
    bool montaCamposItemCompleto(const classProduto::TProduto& item, std::vector<std::string>& campos);
    std::string getAliquotaItem(const classProduto::TProduto& item) const;
    std::string getCfopItem(const classProduto::TProduto& item) const;
    std::string getLoteSerieItem(const classProduto::TProduto& item) const;
};

class TBemaTH6000 : public TBemaTH2000 {
public:
    bool imprimeCheque(const std::string& banco, const std::string& favorecido, double valor, const std::string& cidade,
                       TDateTime data, const std::string& mensagem) override;
};

// Lets the controller's factory create "TBemaMP25", "TBemaTH2000" and "TBemaTH6000".
void RegistraBematechVariantes();
