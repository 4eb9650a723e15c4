#pragma once
// What the data module's screen services fill, without any widget: a lookup control's binding,
// a grid's columns, a list control's items and an image's bytes. The screens copy them into
// their widgets.
#include <memory>
#include <string>
#include <vector>

namespace plat::db {
class TDataSource;
}

// A lookup combo: the rows it lists, the field it stores and the field it shows.
struct TDBLookupControl {
    std::shared_ptr<plat::db::TDataSource> ListSource;
    std::string KeyField;
    std::string ListField;
};

// The columns of a data grid, in order.
struct TDBGrid {
    struct TColuna {
        std::string FieldName;
        std::string Title;
        int Width = 64;
        bool Visible = true;
    };
    std::vector<TColuna> Columns;
};

// A list or combo box: its texts and the chosen one (-1 none).
struct TCustomListControl {
    std::vector<std::string> Items;
    int ItemIndex = -1;
};

// A picture as stored: BMP, PNG or JPEG bytes.
class TImage {
public:
    std::string Bytes;
    void Clear() { Bytes.clear(); }
    bool Empty() const { return Bytes.empty(); }
    // "BMP", "PNG", "JPEG" by the leading bytes, "" for anything else.
    std::string Formato() const {
        if (Bytes.compare(0, 2, "BM") == 0) return "BMP";
        if (Bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) return "PNG";
        if (Bytes.size() >= 3 && static_cast<unsigned char>(Bytes[0]) == 0xFF &&
            static_cast<unsigned char>(Bytes[1]) == 0xD8 && static_cast<unsigned char>(Bytes[2]) == 0xFF)
            return "JPEG";
        return "";
    }
};
