#pragma once
// The NFC-e device (model 65): the fiscal device of a till that issues electronic consumer notes
// instead of printing coupons. This holds its identification and numbering (the note number and
// series the data module loads and stores, the document number of the sale); the emission road,
// the DANFE and the cash printouts build on it.
#include <string>

#include "devices/jiximp.h"

class TControleNFCe : public TJixImp {
public:
    TControleNFCe() = default;
    ~TControleNFCe() override;

    // The note number as 6 digits (never cut).
    std::string getNumeroCupom() override;
    // Today as "dd/mm/yy".
    std::string getDataMovimento() override;
    int getContadorCupomFiscal() override;
    // Advances the note number and stores it through the data module (the contingency counter
    // for a contingency series); 1 when stored, 0 when the data module refused it. The number in
    // memory is advanced in either case.
    int incrementaNumeroNota() override;

    // The note number as 8 digits (never cut).
    std::string getNumeroNota() const;
    std::string getSerie() const;
    // The text as an integer, 0 when it is not one.
    void setNumeroNota(const std::string& numero);
    void setSerie(const std::string& serie);
    // The sale's document number: a 3-character series in its letter form (any other series
    // trimmed) followed by the last 6 digits of the note number.
    std::string getNumeroDocumento() const;
    std::string getHora() const;
    // The access key of the note being issued; the data module empties it when it loads a new
    // number and series.
    std::string getChaveAcesso() const { return chaveAcesso_; }
    void setChaveAcesso(const std::string& chave) { chaveAcesso_ = chave; }

private:
    int numeroNota_ = 0;
    std::string serie_;
    std::string chaveAcesso_;
};
