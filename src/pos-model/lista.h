#pragma once
// The point-of-sale model's lists: Add appends, GetItem reads by index (EListError out of
// range), and the list frees its items.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/exception.h"

template <class T>
class TListaPdv {
public:
    TListaPdv() = default;
    virtual ~TListaPdv() = default;
    TListaPdv(const TListaPdv&) = delete;
    TListaPdv& operator=(const TListaPdv&) = delete;

    T* Add(std::unique_ptr<T> item) {
        itens_.push_back(std::move(item));
        return itens_.back().get();
    }
    int Count() const { return static_cast<int>(itens_.size()); }
    virtual T* GetItem(int index) const {
        if (index < 0 || index >= Count())
            throw plat::EListError("List index out of bounds (" + std::to_string(index) + ")");
        return itens_[static_cast<std::size_t>(index)].get();
    }
    void Clear() { itens_.clear(); }
    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

protected:
    std::vector<std::unique_ptr<T>> itens_;
};
