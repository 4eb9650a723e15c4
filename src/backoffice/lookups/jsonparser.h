#pragma once
// Reading of JSON answers: the text is parsed, its text values cleaned (accents and a few symbols
// dropped, as every answer of the web lookups is shown that way; members' names stay as given), and
// then asked for members as text, members as JSON, elements by position and the number of elements.
// Nothing here raises: a text that does not parse answers "" and 0, and one that gives a member
// twice says so in `Motivo`. Texts are Windows-1252 in and out.
#include <memory>
#include <string>

class TJSONParserBase {
public:
    explicit TJSONParserBase(const std::string& json);
    ~TJSONParserBase();
    TJSONParserBase(const TJSONParserBase&) = delete;
    TJSONParserBase& operator=(const TJSONParserBase&) = delete;

    // A member of the top-level object as text: strings as they are, numbers as JSON writes
    // them, booleans "true"/"false", null "".
    std::string getValor(const std::string& nome) const;
    // A member written back as JSON text.
    std::string getJSONValor(const std::string& nome) const;
    std::string getJSON() const;
    // The element at a position (from 0) of the top-level list (or object) as JSON text.
    std::string getItemJSON(int posicao) const;
    int getQuantidade() const;
    bool Valido() const;
    // Why an answer that is JSON was not taken (an object that gives a member twice, named with
    // both values), in Portuguese; empty otherwise.
    std::string Motivo() const;

    struct Arvore;

private:
    std::unique_ptr<Arvore> raiz_;
    std::string motivo_;
};

class TJSONParser {
public:
    explicit TJSONParser(const std::string& json);
    ~TJSONParser();

    std::string getValor(const std::string& nome) const { return base_->getValor(nome); }
    std::string getJSONValor(const std::string& nome) const { return base_->getJSONValor(nome); }
    std::string getJSON() const { return base_->getJSON(); }
    // A new parser over the element's JSON text (an empty text past the end).
    std::unique_ptr<TJSONParser> getItem(int posicao) const;
    int getQuantidade() const { return base_->getQuantidade(); }

private:
    std::unique_ptr<TJSONParserBase> base_;
};
