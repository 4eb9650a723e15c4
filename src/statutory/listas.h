#pragma once
// The two kinds of list the statutory records travel in. A list that owns its records frees
// them with itself; a plain list only points at records that belong to whoever filled it, except
// those it adopted (what a reader creates), so a list read from the database carries its rows.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"

namespace estatutario {

[[noreturn]] void ErroIndice(int indice);

template <class T>
class TListaDona {
public:
    TListaDona() = default;
    virtual ~TListaDona() = default;
    TListaDona(const TListaDona&) = delete;
    TListaDona& operator=(const TListaDona&) = delete;

    // Appends the record and answers its index.
    int Add(std::unique_ptr<T> registro) {
        itens_.push_back(std::move(registro));
        return Count() - 1;
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    // Raises "List index out of bounds (i)" outside the list.
    T* GetItem(int indice) const {
        if (indice < 0 || indice >= Count()) ErroIndice(indice);
        return itens_[static_cast<std::size_t>(indice)].get();
    }
    T* Items(int indice) const { return GetItem(indice); }
    T* operator[](int indice) const { return GetItem(indice); }
    void Clear() { itens_.clear(); }

private:
    std::vector<std::unique_ptr<T>> itens_;
};

template <class T>
class TListaSimples {
public:
    TListaSimples() = default;
    virtual ~TListaSimples() = default;
    TListaSimples(const TListaSimples&) = delete;
    TListaSimples& operator=(const TListaSimples&) = delete;

    // Points at the record; the caller keeps it alive and frees it.
    int Add(T* registro) {
        itens_.push_back(registro);
        return Count() - 1;
    }
    // Takes the record: it lives as long as the list.
    int Adopt(std::unique_ptr<T> registro) {
        itens_.push_back(registro.get());
        proprios_.push_back(std::move(registro));
        return Count() - 1;
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    T* GetItem(int indice) const {
        if (indice < 0 || indice >= Count()) ErroIndice(indice);
        return itens_[static_cast<std::size_t>(indice)];
    }
    T* Items(int indice) const { return GetItem(indice); }
    T* operator[](int indice) const { return GetItem(indice); }

private:
    std::vector<T*> itens_;
    std::vector<std::unique_ptr<T>> proprios_;
};

} // namespace estatutario
