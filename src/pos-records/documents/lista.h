#pragma once
// An ordered list that owns its items, for the plain records of the point-of-sale tables
// (records without published properties, which plat::TObjectList cannot hold).
#include <memory>
#include <vector>

#include "platform/base/exception.h"

template <class T>
class TListaRegistros {
public:
    int Count() const { return static_cast<int>(itens_.size()); }
    // Counting from 0; raises out of range.
    T* GetItem(int indice) const {
        if (indice < 0 || indice >= Count()) throw plat::Exception("Índice da lista fora dos limites.");
        return itens_[static_cast<std::size_t>(indice)].get();
    }
    T* Items(int indice) const { return GetItem(indice); }
    // Answers the item added.
    T* Add(std::unique_ptr<T> item) {
        itens_.push_back(std::move(item));
        return itens_.back().get();
    }

private:
    std::vector<std::unique_ptr<T>> itens_;
};
