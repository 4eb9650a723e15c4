/*
 * Shows a RowSet in Qt widgets and carries the user's choice back to it. RowSetModel reads cells
 * straight from the rows and turns their notifications into model resets and onCurrentChanged
 * calls. GridHelper joins that callback to the view's selection, and syncing_ stops a move made on
 * one side from echoing back from the other. LookupCombo keeps its keys in the same order as its
 * items, while WheelFilter works apart from the rest, on the application's events. RecNo counts
 * from 1 and model rows from 0, so the two are converted wherever they meet.
 */
#include "platform/qt/rowsetview.h"

#include "platform/qt/filtrotela.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QApplication>
#include <QTabBar>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QItemSelectionModel>
#include <QTableView>

#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/qt/qttext.h"

namespace plat::qt {

namespace {
// Decides both which cells take a FormatFloat mask and which are right-aligned by default, so a
// new numeric field type has to be added here.
bool IsNumber(FieldType t) {
    return t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float || t == FieldType::Currency ||
           t == FieldType::AutoInc;
}
} // namespace

RowSetModel::RowSetModel(RowSet& rows, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), columns_(std::move(columns)) {
    // The field's name is enough for a default column: headerData shows it as the title when the
    // caption is empty.
    if (columns_.empty())
        for (int i = 0; i < rows_.FieldCount(); ++i) columns_.push_back({rows_.FieldDefs(i).name});
    for (const auto& c : columns_) {
        // Positions are looked up once, so painting a cell needs no search by name; fieldIndex_
        // stays parallel to columns_. An unknown field throws here, before the subscription below,
        // so no listener is left behind by a model that was never built.
        int f = rows_.FieldIndex(c.field);
        if (f < 0) throw EDataSetError("Field '" + c.field + "' not found");
        fieldIndex_.push_back(f);
    }
    listener_ = rows_.Subscribe([this](RowSet::Change change, int row) {
        if (change == RowSet::Change::Current) {
            if (onCurrentChanged) onCurrentChanged(row);
            return;
        }
        // Whatever is not a plain move of the current row resets the whole model. A reset makes
        // the view forget its current cell, so the callback must come after it to put the view
        // back on the row set's record.
        beginResetModel();
        endResetModel();
        if (onCurrentChanged) onCurrentChanged(rows_.RecNo() - 1);
    });
}

// The listener captures this model, so it has to go with it; the row set must still be alive at
// this point.
RowSetModel::~RowSetModel() { rows_.Unsubscribe(listener_); }

// Cells have no children, hence 0 under a valid parent.
int RowSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.RecordCount(); }
int RowSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(columns_.size()); }

// The tests run from the most special case to the plainest: null, unset date, mask, then the row
// set's own text.
std::string RowSetModel::CellText(int row, int column) const {
    const GridColumn& c = columns_[static_cast<size_t>(column)];
    int f = fieldIndex_[static_cast<size_t>(column)];
    Variant v = rows_.ValueAt(row, f);
    if (v.IsNull()) return std::string();
    FieldType t = rows_.FieldDefs(f).type;
    // A date never set (the date type's zero, 30/12/1899) is an empty date: shown empty.
    if (t == FieldType::DateTime && v.AsDateTime().value == 0) return std::string();
    // A mask on a field that is neither a date nor a number has no effect: the cell falls through
    // to TextAt.
    if (!c.mask.empty()) {
        if (t == FieldType::DateTime) return FormatDateTime(c.mask, v.AsDateTime());
        if (IsNumber(t)) return FormatFloat(c.mask, v.AsDouble());
    }
    return rows_.TextAt(row, f);
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const {
    // An index kept from before the row set shrank may point past its end; it gets an empty answer
    // instead of a read beyond the rows.
    if (!index.isValid() || index.row() >= rows_.RecordCount() || index.column() >= columnCount()) return {};
    if (cellHook) {
        QVariant v = cellHook(index.row(), index.column(), role);
        if (v.isValid()) return v;
    }
    const GridColumn& c = columns_[static_cast<size_t>(index.column())];
    if (role == Qt::DisplayRole) return ToQString(CellText(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) {
        Qt::Alignment a = c.alignment;
        // No flag set means the column asked for nothing, so the field's type decides. Vertical
        // centring is added below in either case.
        if (!a) a = IsNumber(rows_.FieldDefs(fieldIndex_[static_cast<size_t>(index.column())]).type) ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(a | Qt::AlignVCenter);
    }
    return {};
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header gets no text, so a view that shows it has no row numbers.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const GridColumn& c = columns_[static_cast<size_t>(section)];
    return ToQString(c.caption.empty() ? c.field : c.caption);
}

void RowSetModel::SetCaption(int column, const std::string& caption) {
    if (column < 0 || column >= columnCount()) return;
    columns_[static_cast<size_t>(column)].caption = caption;
    // Views redraw the title only on this signal. The width GridHelper gave the column is not
    // measured again for a longer caption.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// ---------------------------------------------------------------- column widths

int LarguraDoTitulo(const QTableView& view, const QString& titulo) {
    // In the bold the header draws it in while a row is chosen (every column of a whole-row
    // selection is marked).
    const QHeaderView* cabecalho = view.horizontalHeader();
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    // A header margin of 4 gives max(10, 10) = 10 spare pixels, a margin of 6 gives 14; the floor
    // of 10 covers styles with thin margins.
    const int folga = std::max(10, 2 * cabecalho->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecalho) + 2);
    return QFontMetrics(negrito).horizontalAdvance(titulo) + folga;
}

int LarguraDoTexto(const QTableView& view, const QString& texto) {
    // The cell's own margins on both sides, and the focus frame's.
    const int margem = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    // With a focus frame margin of 2, margem is 3 and the column gets the text's width plus 12
    // pixels.
    return view.fontMetrics().horizontalAdvance(texto) + 2 * margem + 6;
}

void ColunasCabemOTexto(QTableView& view) {
    const QAbstractItemModel* m = view.model();
    if (!m) return;
    // isHidden is true only for a header hidden on purpose, so the titles count even before the
    // window is on screen.
    const bool comTitulo = view.horizontalHeader() && !view.horizontalHeader()->isHidden();
    // Reads every row of each visible column, so the cost grows with the size of the grid.
    for (int c = 0; c < m->columnCount(); ++c) {
        if (view.isColumnHidden(c)) continue;
        int largura = comTitulo ? LarguraDoTitulo(view, m->headerData(c, Qt::Horizontal).toString()) : 0;
        for (int r = 0; r < m->rowCount(); ++r)
            largura = std::max(largura, LarguraDoTexto(view, m->index(r, c).data().toString()));
        // Widths only grow: a column of 80 whose text needs 95 becomes 95, one of 120 stays.
        if (view.columnWidth(c) < largura) view.setColumnWidth(c, largura);
    }
}

// ---------------------------------------------------------------- grid helper

GridHelper::GridHelper(QTableView& view, RowSetModel& model, bool sortable) : view_(view), model_(model) {
    // setModel gives the view a new selection model, so it must come before the connect to
    // selectionModel() below.
    view_.setModel(&model_);
    view_.setSelectionBehavior(QAbstractItemView::SelectRows);
    view_.setSelectionMode(QAbstractItemView::SingleSelection);
    view_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line a row: a text wider than its column is cut short at its end, never wrapped onto a
    // second line that the row's height hides half of.
    view_.setWordWrap(false);
    // A designed width never cuts the column's title.
    for (size_t i = 0; i < model_.Columns().size(); ++i)
    {
        // A designed width of 60 under a title needing 85 becomes 85; a width of 0 keeps Qt's own
        // unless the title needs more.
        const int titulo = LarguraDoTitulo(view_, model_.headerData(static_cast<int>(i), Qt::Horizontal).toString());
        if (model_.Columns()[i].width > 0)
            view_.setColumnWidth(static_cast<int>(i), std::max(model_.Columns()[i].width, titulo));
        else if (view_.columnWidth(static_cast<int>(i)) < titulo)
            view_.setColumnWidth(static_cast<int>(i), titulo);
        view_.setColumnHidden(static_cast<int>(i), model_.Columns()[i].hidden);
    }
    QObject::connect(view_.selectionModel(), &QItemSelectionModel::currentRowChanged, &view_,
                     [this](const QModelIndex& current, const QModelIndex&) {
                         // An invalid index means the view has no current row; the row set then
                         // keeps its record.
                         if (syncing_ || !current.isValid()) return;
                         // SetRecNo may announce the move back through onCurrentChanged; the flag
                         // makes SyncViewToRows ignore it.
                         syncing_ = true;
                         model_.Rows().SetRecNo(current.row() + 1);
                         syncing_ = false;
                     });
    // The model has room for one callback, so a second helper on the same model would take this
    // one's place.
    model_.onCurrentChanged = [this](int) { SyncViewToRows(); };
    if (sortable) {
        view_.horizontalHeader()->setSectionsClickable(true);
        QObject::connect(view_.horizontalHeader(), &QHeaderView::sectionClicked, &view_, [this](int column) {
            // The first click on a title sorts ascending, the next on the same title descending;
            // another title starts again ascending.
            SortBy(column, column == sortColumn_ ? !sortDescending_ : false);
        });
    }
    SyncViewToRows();
}

// The model may outlive the helper, and its callback would then call into a destroyed object.
GridHelper::~GridHelper() { model_.onCurrentChanged = nullptr; }

void GridHelper::SortBy(int column, bool descending) {
    const std::string& field = model_.Columns().at(static_cast<size_t>(column)).field;
    // A field CODIGO gives the index CODIGO when ascending and CODIGO_INV when descending, so the
    // two orders never share a name.
    std::string name = descending ? field + "_INV" : field;
    model_.Rows().AddIndex({name, field, descending ? field : "", field});
    model_.Rows().SetIndexName(name);
    sortColumn_ = column;
    sortDescending_ = descending;
    // The arrow is only a picture: the order comes from the row set's index, not from Qt's
    // sorting.
    view_.horizontalHeader()->setSortIndicatorShown(true);
    view_.horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void GridHelper::SyncViewToRows() {
    if (syncing_) return;
    int row = model_.Rows().RecNo() - 1;
    // RecNo 0 gives row -1: there is no record to show, and the view is left as it is.
    if (row < 0) return;
    syncing_ = true;
    QModelIndex current = view_.currentIndex();
    // The column the user was in is kept; after a reset there is none, and column 0 is taken.
    view_.setCurrentIndex(model_.index(row, current.isValid() ? current.column() : 0));
    syncing_ = false;
}

// ---------------------------------------------------------------- lookup combo

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) { setEditable(false); }

LookupCombo::~LookupCombo() {
    if (binding_.listSource) binding_.listSource->Unsubscribe(listener_);
}

void LookupCombo::SetBinding(const LookupBinding& binding) {
    // Must happen before binding_ is replaced, since listener_ is a number given by the old
    // source.
    if (binding_.listSource) binding_.listSource->Unsubscribe(listener_);
    binding_ = binding;
    if (binding_.listSource)
        listener_ = binding_.listSource->Subscribe([this](RowSet::Change c, int) {
            // Other changes, such as a move of the source's current row, leave the list alone.
            if (c == RowSet::Change::Reset) Refill();
        });
    Refill();
}

void LookupCombo::Refill() {
    // Taken before the lists are cleared, because KeyValue reads them.
    Variant keep = KeyValue();
    blockSignals(true);
    clear();
    keys_.clear();
    for (auto& [key, text] : binding_.Items()) {
        keys_.push_back(key);
        addItem(ToQString(text));
    }
    // Qt selects the first item added to an empty combo, which would pass for a choice. Signals
    // are still blocked, so a key that is gone from the new list leaves the combo blank without a
    // signal.
    setCurrentIndex(-1);
    blockSignals(false);
    if (!keep.IsNull()) SetKeyValue(keep);
}

Variant LookupCombo::KeyValue() const {
    int i = currentIndex();
    return i >= 0 && i < static_cast<int>(keys_.size()) ? keys_[static_cast<size_t>(i)] : Variant();
}

void LookupCombo::SetKeyValue(const Variant& key) {
    if (key.IsNull() || key.AsString().empty() || key.AsString() == "-1") {
        setCurrentIndex(-1);
        return;
    }
    // The first equal key wins. A key that is not in the list blanks the combo rather than leaving
    // the previous choice on show.
    for (size_t i = 0; i < keys_.size(); ++i)
        if (!key.IsNull() && keys_[i].Compare(key) == 0) {
            setCurrentIndex(static_cast<int>(i));
            return;
        }
    setCurrentIndex(-1);
}

// ---------------------------------------------------------------- wheel filter

WheelFilter::WheelFilter(Mode mode, QObject* parent) : QObject(parent), mode_(mode) {
    // Installed on the application, the filter sees events before their receivers do, and the
    // filter installed last is asked first.
    if (qApp) qApp->installEventFilter(this);
}

WheelFilter::~WheelFilter() {
    if (qApp) qApp->removeEventFilter(this);
}

bool WheelFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    // Over the tabs the wheel changes the page, whatever has the focus; the window's own event
    // reaches the control under the pointer next.
    if (!watched->isWidgetType() || qobject_cast<QTabBar*>(watched)) return QObject::eventFilter(watched, event);
    // A window dropping down (a list, a menu) has the wheel to itself: it scrolls over it and closes
    // it outside (TeclaDaSuspensaSoNela), never the grid beneath.
    if (EmJanelaSuspensa(static_cast<QWidget*>(watched))) return QObject::eventFilter(watched, event);
    // Comes after the exceptions above, so tabs and dropped-down windows keep their wheel even in
    // Swallow mode.
    if (mode_ == Mode::Swallow) return true;
    // The view is the one with the focus, not the one under the pointer; when something else has
    // the focus the wheel works as usual.
    auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    if (!view) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Only the direction counts: a delta of 120 and one of 240 both send a single Up.
    int key = wheel->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    return true;
}

} // namespace plat::qt
