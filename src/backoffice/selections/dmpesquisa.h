#pragma once
// The label data module of the customer and supplier selections: the layouts of one kind
// (CONFIGETIQUETA), the row of one layout, the print settings of its fields
// (CONFIGETIQUETACAMPOS) and the labels to print. One instance (FDMPesquisa) while a selection
// that prints labels is open; the selection that creates it frees it.
//
// Also the stored command (COMANDO) of customer and supplier layouts: how the layout screen
// builds it, how it is read back, and the check a printing selection runs before it uses a stored
// command (only the exact form the layout screen writes is run).
#include <memory>
#include <string>
#include <vector>

#include "platform/data/rowset.h"

namespace plat::db {
class Connection;
class Query;
}

// ---- the stored command of customer ("C") and supplier ("F") layouts

// The main table of a kind: "CLIENTE" for "C", "FORNECE" for "F" (empty for any other kind).
std::string TabelaPrincipalEtiqueta(const std::string& tabela);
// The tables whose fields a layout of the kind may print: CIDADES, the main table and, for
// customers, CLIENTECONTATOS.
std::vector<std::string> TabelasEtiquetaCliFor(const std::string& tabela);
// " SELECT " + fields joined by "," + " FROM " + main table + the joins the fields need.
std::string MontaComandoCliFor(const std::vector<std::string>& campos, const std::string& tabela);
// The fields of a stored command as the layout screen reads them back: the text from the 9th
// character up to "FROM", commas taken as blanks, split at blanks.
std::vector<std::string> CamposDoComandoCliFor(const std::string& comando);
// The field names as the printing selections use them: the upper-cased text between "SELECT" and
// "FROM", split at ",", each trimmed and taken after its ".".
std::vector<std::string> NomesCamposComando(const std::string& comando);
// True when `comando` is exactly what MontaComandoCliFor writes for the kind from fields that are
// columns of its tables (read from the catalogue). Anything else counts as not configured.
bool ComandoEtiquetaValido(plat::db::Connection& con, const std::string& comando, const std::string& tabela);
// A valid command narrowed to one record: " WHERE <main table>.<code column> = :PCODIGO"
// (CODCLIENTE or CODFORNEC) is appended; bind PCODIGO to the record's code.
std::string ComandoEtiquetaDoRegistro(const std::string& comando, const std::string& tabela);
// Opens a stored command narrowed to the record `codigo` in `q`, in a read-only transaction of its
// own that FechaComandoEtiquetaDoRegistro ends. False, with nothing run, when the command is not
// valid for the kind (the layout then counts as not configured).
bool AbreComandoEtiquetaDoRegistro(plat::db::Query& q, plat::db::Connection& con, const std::string& comando,
                                   const std::string& tabela, const std::string& codigo);
void FechaComandoEtiquetaDoRegistro(plat::db::Query& q, plat::db::Connection& con);

// ---- the data module

class TFDMPesquisa {
public:
    // Sets FDMPesquisa; the destructor clears it.
    explicit TFDMPesquisa(plat::db::Connection* con = nullptr);
    ~TFDMPesquisa();
    TFDMPesquisa(const TFDMPesquisa&) = delete;
    TFDMPesquisa& operator=(const TFDMPesquisa&) = delete;

    plat::db::Connection& Conexao() const { return *con_; }

    // The layouts of one kind by name (CODETIQ, NOME): cdsConfigEtiqueta with PTABELA.
    plat::RowSet cdsConfigEtiqueta;
    void AbreConfigEtiqueta(const std::string& tabela);
    void FechaConfigEtiqueta();
    // The row of one layout (every column of CONFIGETIQUETA), as contaCamposEtiqueta leaves it.
    plat::RowSet ConfigEtiquetaPesq;
    void AbreConfigEtiquetaPesq(const std::string& codigo, const std::string& tabela);
    // The field settings of one layout (every column of CONFIGETIQUETACAMPOS).
    plat::RowSet ConfigEtiquetaCamposPesq;
    void AbreConfigEtiquetaCamposPesq(const std::string& codigo);
    // NOME, MASCARA, ALINHAMENTO, ROTULO, TAMANHOFONTE, ESPSUPERIOR, NAOQUEBRALINHA.
    plat::RowSet cdsCamposEtiqueta;
    // The labels to print; its fields are defined and filled by the printing selections.
    plat::RowSet cdsImprimirEtiqueta;

    // The layout exists for the code (padded to three digits) and the kind.
    bool existeEtiqueta(const std::string& codigo, const std::string& tabela);
    // The number of fields of the layout's command; leaves ConfigEtiquetaPesq on the layout row
    // (0 and an empty ConfigEtiquetaPesq when there is none).
    int contaCamposEtiqueta(const std::string& codigo, const std::string& tabela);
    // Fills cdsCamposEtiqueta from the layout's CONFIGETIQUETACAMPOS rows.
    void carregaCamposEtiqueta(const std::string& codigo);

    // By field name (the part after the "."), from cdsCamposEtiqueta; the first row of the name.
    std::string getRotulo(const std::string& campo);
    std::string formataCampo(const std::string& campo, const std::string& valor);
    bool getNaoQuebraLinha(const std::string& campo);
    int getTamanhoFonte(const std::string& campo);
    std::string getAlinhamento(const std::string& campo);
    int getEspSuperior(const std::string& campo);

    // A value through a field mask: without "," an edit mask (missing characters as "*"), with ","
    // a number mask; an empty mask gives the value unchanged.
    static std::string AplicaMascara(const std::string& mascara, const std::string& valor);

private:
    plat::db::Connection* con_;
    bool LocalizaCampo(const std::string& campo);
};

extern TFDMPesquisa* FDMPesquisa;
