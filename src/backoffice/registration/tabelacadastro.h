#pragma once
// The table cursor of the registration screens: every row of one table in memory (a row set),
// named index orders besides the primary key, exact and nearest-key searches, moving with
// Eof/Bof, and Append/Edit/Post/Delete written at once as statements by the primary key (every
// value bound). A write runs in the connection's open transaction, or in one of its own.
#include <memory>
#include <string>
#include <vector>

#include "platform/data/rowset.h"

namespace plat::db { class Connection; }

class TTabelaCadastro {
public:
    // `chave`: the primary-key columns. `idTransacao`: the transaction a write starts when none is open.
    TTabelaCadastro(plat::db::Connection& conexao, std::string tabela, std::vector<std::string> chave,
                    int idTransacao = 1);
    ~TTabelaCadastro();

    const std::string& Tabela() const { return tabela_; }
    plat::RowSet& Linhas() { return *linhas_; }

    // A named order ("CadSegm2": "DESCRICAO;CODSEGMENTO"); the primary order is named "".
    void AdicionaIndice(const std::string& nome, const std::string& campos);
    void SetIndice(const std::string& nome);
    const std::string& Indice() const { return indice_; }

    // Reads the table again (the current row kept by key when it is still there).
    void Abre();
    bool Ativa() const { return ativa_; }
    void Fecha();

    bool IsEmpty() const { return linhas_->IsEmpty(); }
    void First() { linhas_->First(); }
    void Last() { linhas_->Last(); }
    void Next() { linhas_->Next(); }
    void Prior() { linhas_->Prior(); }
    bool Eof() const { return linhas_->Eof(); }
    bool Bof() const { return linhas_->Bof(); }
    int RecNo() const { return linhas_->RecNo(); }
    plat::RowField FieldByName(const std::string& campo) { return linhas_->FieldByName(campo); }
    std::string Texto(const std::string& campo) { return linhas_->FieldByName(campo).AsString(); }

    // Exact match on the leading columns of the current order; the found row becomes current.
    bool FindKey(const std::vector<std::string>& valores);
    // Exact match on one column whatever the order; the found row becomes current.
    bool Localiza(const std::string& coluna, const std::string& valor);
    // The first row whose leading column is at or after the text in the current order; past the
    // end the first row.
    void FindNearest(const std::string& texto);
    // Rows whose column equals one of the values (joined by "or"); an empty list removes the filter.
    void Filtra(const std::string& coluna, const std::vector<std::string>& valores);

    void Append();
    void Edit();
    void Cancel();
    // Writes the appended or edited row (INSERT or UPDATE by the key it had when edited). An UPDATE
    // that finds no row raises plat::db::RegistroAusente.
    void Post();
    // Deletes the current row; the next row becomes current (the last when it was the last). A row
    // already gone from the table leaves the cursor too, and raises plat::db::RegistroAusente.
    void Delete();

private:
    plat::db::Connection& con_;
    std::string tabela_;
    std::vector<std::string> chave_;
    int idTransacao_;
    std::unique_ptr<plat::RowSet> linhas_;
    std::vector<std::pair<std::string, std::string>> indices_;
    std::string indice_;
    bool ativa_ = false;
    bool anexando_ = false;
    std::vector<plat::Variant> chaveOriginal_;

    template <class F> void Escreve(F&& f);
    void AplicaIndice();
    std::vector<plat::Variant> ChaveAtual();
};
