#pragma once
// The description of one CNAB return reader: where its header and detail values stand, how the
// company's reference to the title comes back, where the credit date comes from and which routine
// each occurrence code calls, in the order the codes are tested. TProcessaRetorno::LeCnab is the
// one reading frame that every description drives.
#include <functional>
#include <string>
#include <vector>

#include "backoffice/bank-collection/retorno/processaretorno.h"

namespace cnab {

// A column range, 1-based; width 0: not read.
struct TColuna {
    int pos = 0, tam = 0;
    bool Lida() const { return pos > 0 && tam > 0; }
};

enum class TRotina { Confirma, Rejeita, Liquida, Cartorio, Protesto, Baixa, CobrancaEmail };

// How the company-use field is taken.
enum class TModoUso {
    NaoLido,
    Dividido,              // as read, and split into the title key
    Inteiro,               // as read, no key
    SemEspacos,            // spaces removed, no key
    Itau,                  // type 38-39, customer 40-47, document 49-62 joined; the key from the three
    DivididoSePreenchido,  // empty when the test columns are all "0" or all blank
    Localiza,              // the title located at once; what it finds is the key
};
enum class TModoConta { Texto, SemZeros, Safra, Caixa };
enum class TFonteCredito { Nenhuma, Coluna, DataMovimento };

struct TClasse {
    std::string codigos;  // a code matches when its text occurs in this list
    TRotina rotina;
    bool chave = false;   // the title key is set right before the routine
    std::vector<std::string> exatos{};  // instead of the list: codes that must be equal
    bool acimaDe50 = false;           // instead of the list: the code read as a number above 50
    std::function<bool(const TProcessaRetorno::TRegistroRetorno&)> condicao{};
    bool Casa(const std::string& codigo, const TProcessaRetorno::TRegistroRetorno& r) const;
};

struct TDescritor {
    std::string nome, banco;
    int layout = 400;
    bool verifica = false;  // FVerificaArquivo with the layout's length before the header
    // Header.
    TColuna bancoCab, nomeCab, agenciaCab, contaCab, dataCab;
    bool nomeSemEspacos = false, agenciaVazia = false, agenciaNumero = false, contaNumero = false;
    TModoConta modoConta = TModoConta::Texto;
    // Detail: the record type ("1", "7"; "T" in column 14 for CNAB 240, then segment U).
    std::string tipo = "1";
    // Records the bank's layout defines beside the detail, passed over where the layout puts them.
    std::vector<TRegistroOpcional> opcionais;
    TColuna ocorrencia, motivos, nossoNumero, seuNumero, uso, usoPreenchido, vencimento, valorTitulo, dataOcorrencia;
    TColuna desconto, pago, liquido, tarifa, acrescimos, abatimento, iof, inscricao, carteira, credito;
    std::string motivosFixos;
    bool motivosBNB = false;  // the first "1" of columns 280-356, its number in two digits
    TModoUso modoUso = TModoUso::NaoLido;
    TFonteCredito fonteCredito = TFonteCredito::Nenhuma;
    bool pagoComTarifa = false;            // paid = paid column + charge
    std::vector<std::string> semTarifaEm;  // occurrences whose charge is not collected
    bool chaveNaTarifa = false;            // the title key is set before the charge's search
    bool localizacaoAntesDaTarifa = false; // the location emptied before the charge step, not after
    bool carteiraNaConfirmacao = false;
    // CNAB 240.
    bool empresaLogadaNoTitulo = false;    // the location's company preset to the logged one
    bool usoNaLocalizacao = false;         // the split field straight into the location, as it stands
    bool tarifaSempre = false;             // the charge step for every title
    std::vector<TClasse> classes;
};

struct TChave {
    std::string CodCliente, TipoDocto, CodDocto;
};

const std::vector<TDescritor>& Descritores();
const TDescritor& Descritor(const std::string& nome);
// The header values of line 1 but the file's date (TProcessaRetorno::DefineDataArquivo); a column
// read as a number that is not one raises.
void LeCabecalho(const TDescritor& d, const std::string& linha, TProcessaRetorno::TRegistroRetorno& r);
const char* NomeRotina(TRotina r);
// Customer 1-8, document type 9-10, document code 11-25 trimmed.
TChave Divide(const std::string& usoEmpresa);

} // namespace cnab
