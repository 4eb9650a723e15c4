#pragma once
// The process-wide product business object.

class TProdutoBO {
public:
    // Created on first use and kept until the program ends.
    static TProdutoBO& getInstancia();
    static TProdutoBO& get() { return getInstancia(); }

    TProdutoBO(const TProdutoBO&) = delete;
    TProdutoBO& operator=(const TProdutoBO&) = delete;

private:
    TProdutoBO() = default;
};
