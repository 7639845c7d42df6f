/*
 * Builds a modal dialog of key buttons from the key catalogue and hands the clicked key to a
 * callback. run() passes its first call on to show_keyboard_layout(), which builds the widgets,
 * has create_keyboard_tabs() fill the tabs and then blocks in exec(). A button click reaches
 * on_key_button_click(), which calls the callback and accepts the dialog; exec() then returns and
 * close_keyboard_layout() schedules the deletion. tabs_ must be set before the tabs are filled,
 * and dialog_ before the event loop starts.
 */
#include "keys/key_selector.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "keys/key_catalogue.h"

namespace keys {
namespace {

constexpr int DIALOG_WIDTH_PX = 700;
constexpr int DIALOG_HEIGHT_PX = 500;
constexpr int EDGE_MARGIN_PX = 15;
constexpr int HEADER_SPACE_PX = 10;
constexpr int BUTTON_WIDTH_CHARS = 10;
// The layouts use this gap and the next two doubled: 10 px between rows, 4 px between the buttons
// of a row and 6 px between grid cells.
constexpr int ROW_SPACE_PX = 5;
constexpr int ROW_BUTTON_GAP_PX = 2;
constexpr int GRID_GAP_PX = 3;
constexpr int GRID_COLUMNS = 4;
constexpr int HEADER_POINT_SIZE = 14;

struct TabLabel {
    std::string_view area;
    const char* label;
};
// Looked up by area name, so the order here has no effect on the tabs; they follow
// KEYBOARD_MAPPINGS.
constexpr std::array<TabLabel, 8> TAB_LABELS = {{
    {"numpad", "小键盘数字键"},
    {"alpha", "字母键"},
    {"number", "数字键"},
    {"special", "特殊键"},
    {"function", "功能键"},
    {"edit", "编辑键"},
    {"arrow", "方向键"},
    {"other", "其他键"},
}};

struct RowLayout {
    std::string_view area;
    std::vector<std::vector<std::string_view>> rows;
    std::vector<int> leading_space_chars;  // per row; the keyboard-like stagger
};

// An area missing here gets the sorted grid instead. In a listed area, a catalogue key that
// appears in no row gets no button, so a key added to such an area has to be added here too. The
// vector is built on the first call and shared afterwards, which is why begin() and end() from two
// separate calls can be used together.
const std::vector<RowLayout>& row_layouts() {
    static const std::vector<RowLayout> layouts = {
        {"alpha",
         {{"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
          {"a", "s", "d", "f", "g", "h", "j", "k", "l"},
          {"z", "x", "c", "v", "b", "n", "m"}},
         {0, 2, 4}},
        {"numpad",
         {{"7", "8", "9", "/"},
          {"4", "5", "6", "*"},
          {"1", "2", "3", "-"},
          {"0", ".", "+", "enter"}},
         {}},
        {"number", {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"}}, {}},
        {"function",
         {{"f1", "f2", "f3", "f4", "f5", "f6"}, {"f7", "f8", "f9", "f10", "f11", "f12"}},
         {}},
        {"arrow", {{"up"}, {"left", "down", "right"}}, {}},
    };
    return layouts;
}

QString tab_label(std::string_view area) {
    for (const TabLabel& tab : TAB_LABELS) {
        if (tab.area == area) return QString::fromUtf8(tab.label);
    }
    // An area without a label shows its own name. The size is passed because a string_view need
    // not end in a null character.
    return QString::fromUtf8(area.data(), static_cast<int>(area.size()));
}

// The result points into area.entries, so it holds only while that container is unchanged.
const CatalogueEntry* find_entry(const KeyArea& area, std::string_view key) {
    const auto it = std::find_if(area.entries.begin(), area.entries.end(),
                                 [&](const CatalogueEntry& e) { return e.key == key; });
    return it == area.entries.end() ? nullptr : &*it;
}

}  // namespace

KeySelector::KeySelector(QWidget* parent, Callback callback, QString title)
    : parent_(parent), callback_(std::move(callback)), title_(std::move(title)) {}

// The button handlers hold this object's pointer, so a dialog still open is hidden and let go
// before the object ends.
KeySelector::~KeySelector() {
    close_keyboard_layout();
}

void KeySelector::run() {
    if (is_listening_) {
        return;
    }
    // Not cleared when the dialog closes, so a second choice through run() needs a new object.
    is_listening_ = true;
    show_keyboard_layout();
}

void KeySelector::show_keyboard_layout() {
    // The nested event loop below lets other code call this while the dialog is open. That call
    // only brings the dialog to the front and returns without waiting for a choice.
    if (dialog_) {
        dialog_->raise();
        return;
    }
    auto* dialog = new QDialog(parent_);
    dialog_ = dialog;
    dialog->setWindowTitle(title_);
    dialog->setModal(true);
    dialog->resize(DIALOG_WIDTH_PX, DIALOG_HEIGHT_PX);
    dialog->setMinimumSize(DIALOG_WIDTH_PX, DIALOG_HEIGHT_PX);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: #f0f0f0; }"));

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(EDGE_MARGIN_PX, HEADER_SPACE_PX, EDGE_MARGIN_PX, EDGE_MARGIN_PX);
    layout->setSpacing(HEADER_SPACE_PX);

    auto* header = new QLabel(QStringLiteral("请选择要使用的按键"), dialog);
    QFont header_font;
    header_font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("微软雅黑"),
                             QStringLiteral("Noto Sans CJK SC")});
    header_font.setPointSize(HEADER_POINT_SIZE);
    header_font.setBold(true);
    header->setFont(header_font);
    header->setStyleSheet(QStringLiteral("color: #4285f4;"));
    layout->addWidget(header, 0, Qt::AlignLeft);

    tabs_ = new QTabWidget(dialog);
    layout->addWidget(tabs_, 1);
    create_keyboard_tabs();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // exec() runs a nested event loop: the rest of the GUI keeps drawing but
    // takes no input until the dialog closes (key click, "取消" or close button).
    dialog->exec();
    // accept() and reject() only hide a QDialog. Without this call it would stay in memory until
    // its parent is destroyed.
    close_keyboard_layout();
}

void KeySelector::on_key_button_click(const QString& key_identifier, const QString& display) {
    // The callback runs while the dialog is still open, before run() returns. dialog_ is tested
    // after it because the callback may have closed the dialog.
    if (callback_) {
        callback_(key_identifier, display);
    }
    if (dialog_) {
        dialog_->accept();
    }
}

void KeySelector::close_keyboard_layout() {
    if (dialog_) {
        QDialog* dialog = dialog_;
        // Cleared before hide(), so that a call arriving while the dialog closes finds nothing
        // left to do. deleteLater() waits for the event loop, since a handler of one of the
        // dialog's own buttons may still be on the stack.
        dialog_ = nullptr;
        tabs_ = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
}

void KeySelector::create_keyboard_tabs() {
    const int button_width = QFontMetrics(tabs_->font()).averageCharWidth() * BUTTON_WIDTH_CHARS;
    const auto make_button = [&](QWidget* page, const KeyArea& area, const CatalogueEntry& entry) {
        const QString display = entry.info.display.empty()
                                    ? QString::fromStdString(entry.key)
                                    : QString::fromStdString(entry.info.display);
        const QString identifier =
            QString::fromStdString(make_key_identifier(area.name, entry.key));
        auto* button = new QPushButton(display, page);
        button->setMinimumWidth(button_width);
        // The handler outlives this function, so it copies both strings. With page as the context
        // object, the connection ends when the page is destroyed.
        QObject::connect(button, &QPushButton::clicked, page,
                         [this, identifier, display] { on_key_button_click(identifier, display); });
        return button;
    };

    for (const KeyArea& area : KEYBOARD_MAPPINGS) {
        auto* page = new QWidget(tabs_);
        const auto layout_it =
            std::find_if(row_layouts().begin(), row_layouts().end(),
                         [&](const RowLayout& r) { return r.area == area.name; });
        if (layout_it != row_layouts().end()) {
            auto* rows = new QVBoxLayout(page);
            rows->setSpacing(2 * ROW_SPACE_PX);
            for (std::size_t r = 0; r < layout_it->rows.size(); ++r) {
                auto* row = new QHBoxLayout;
                row->setSpacing(2 * ROW_BUTTON_GAP_PX);
                row->addStretch(1);
                // The list may be shorter than the rows or empty; such rows get no shift. The
                // equal stretches on both sides centre the space together with the keys, so a
                // space of 4 characters moves the keys right by about 2.
                if (r < layout_it->leading_space_chars.size() &&
                    layout_it->leading_space_chars[r] > 0) {
                    row->addSpacing(QFontMetrics(page->font()).averageCharWidth() *
                                    layout_it->leading_space_chars[r]);
                }
                for (std::string_view key : layout_it->rows[r]) {
                    // A name in the row table that the catalogue lacks is skipped and leaves no
                    // gap.
                    if (const CatalogueEntry* entry = find_entry(area, key)) {
                        row->addWidget(make_button(page, area, *entry));
                    }
                }
                row->addStretch(1);
                rows->addLayout(row);
            }
            rows->addStretch(1);
        } else {
            // Pointers are sorted, which leaves the catalogue's own order untouched. Keys compare
            // as text, not as numbers.
            std::vector<const CatalogueEntry*> sorted;
            for (const CatalogueEntry& entry : area.entries) sorted.push_back(&entry);
            std::sort(
                sorted.begin(), sorted.end(),
                [](const CatalogueEntry* a, const CatalogueEntry* b) { return a->key < b->key; });
            auto* outer = new QVBoxLayout(page);
            outer->setContentsMargins(0, HEADER_SPACE_PX, 0, HEADER_SPACE_PX);
            auto* grid = new QGridLayout;
            grid->setSpacing(2 * GRID_GAP_PX);
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                // Cells fill row by row: index 5 goes to row 5 / 4 = 1, column 5 % 4 = 1.
                grid->addWidget(make_button(page, area, *sorted[i]),
                                static_cast<int>(i) / GRID_COLUMNS,
                                static_cast<int>(i) % GRID_COLUMNS);
            }
            outer->addLayout(grid);
            outer->addStretch(1);
        }
        tabs_->addTab(page, tab_label(area.name));
    }
}

}  // namespace keys
