#pragma once
// The items sold in the open coupon: an in-memory table of eighteen sized text fields, kept in
// the order of its one index ("IndiceItem" on Item). Numbers are held as formatted text. A
// before-post handler sees each row as it is posted (the data module keeps its totals there).
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TItensVendidos {
public:
    static constexpr int NumCampos = 18;
    struct TDefCampo {
        const char* Nome;
        int Tamanho;
    };
    static const std::array<TDefCampo, NumCampos>& Campos();

    using TLinha = std::array<std::string, NumCampos>;

    // Starts a new row in the edit buffer (every field empty).
    void Append();
    // Puts row `indice` (0-based, in index order) into the edit buffer.
    void Edit(int indice);
    // Fields of the edit buffer; a text longer than the field is cut to its size. An unknown
    // name raises "Field 'X' not found".
    void SetCampo(std::string_view nome, const std::string& valor);
    const std::string& Campo(std::string_view nome) const;
    // Runs the before-post handler, then stores the buffer (a new row goes to its place in the
    // index; an edited row is written back and moved when its Item changed).
    void Post();
    void Cancel();
    bool Editando() const { return estado_ != Estado::Consulta; }

    int RecordCount() const { return static_cast<int>(linhas_.size()); }
    const std::string& Valor(int indice, std::string_view nome) const;
    // Index of the first row whose Item is `item`, or -1.
    int Localiza(const std::string& item) const;

    std::function<void(TItensVendidos&)> BeforePost;

private:
    enum class Estado { Consulta, Inserindo, Editando };
    static int IndiceCampo(std::string_view nome);

    // Rows live for the whole day and new ones go into the middle of the index: moving pointers,
    // not rows of eighteen strings, keeps a post cheap.
    std::vector<std::unique_ptr<TLinha>> linhas_;
    TLinha buffer_{};
    Estado estado_ = Estado::Consulta;
    int editado_ = -1;
};
