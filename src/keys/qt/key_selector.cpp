/*
 * Shows a modal key chooser in which a key is picked by clicking its button or by pressing the key
 * itself. show_keyboard_layout() builds a scrolling dialog, has create_keyboard_tabs() fill it
 * from the catalogue and blocks in exec(). While capturing_key_ is set, an application-wide event
 * filter passes key presses to handle_captured_key(), which looks them up in the catalogue. Both
 * ways end in on_key_button_click(), which calls the callback and accepts the dialog.
 * close_keyboard_layout() then ends a capture still running and schedules the dialog's deletion.
 */
#include "keys/qt/key_selector.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "keys/key_catalogue.h"
#include "keys/qt/key_press_mapping.h"
#include "ui/screen_fit.h"
#include "ui/theme.h"

namespace keys {
namespace {

// The width and height are the minimum size of the scrolled content, not of the dialog, which may
// be smaller.
constexpr int DIALOG_WIDTH_PX = 700;
constexpr int DIALOG_HEIGHT_PX = 500;
constexpr int EDGE_MARGIN_PX = 15;
constexpr int HEADER_SPACE_PX = 10;
constexpr int BUTTON_WIDTH_CHARS = 10;
// This gap and the next two are doubled where they are used, giving 10 px, 4 px and 6 px.
constexpr int ROW_SPACE_PX = 5;
constexpr int ROW_BUTTON_GAP_PX = 2;
constexpr int GRID_GAP_PX = 3;
constexpr int GRID_COLUMNS = 4;
constexpr int HEADER_POINT_SIZE = 14;

struct TabLabel {
    std::string_view area;
    const char* label;
};
// Only the text comes from here. The order of the tabs is that of KEYBOARD_MAPPINGS.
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

// The fixed key arrangement of one area. The rows hold catalogue key names without the area, and
// an empty leading_space_chars shifts no row.
struct RowLayout {
    std::string_view area;
    std::vector<std::vector<std::string_view>> rows;
    std::vector<int> leading_space_chars;  // per row; the keyboard-like stagger
};

// Decides how an area is drawn: the ones listed here get these rows, the others a sorted grid. A
// catalogue key of a listed area that is in none of its rows gets no button, though it can still
// be chosen by pressing it.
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
    return QString::fromUtf8(area.data(), static_cast<int>(area.size()));
}

// Returns null when the area has no such key, which create_keyboard_tabs() takes as a reason to
// leave the button out.
const CatalogueEntry* find_entry(const KeyArea& area, std::string_view key) {
    const auto it = std::find_if(area.entries.begin(), area.entries.end(),
                                 [&](const CatalogueEntry& e) { return e.key == key; });
    return it == area.entries.end() ? nullptr : &*it;
}

}  // namespace

KeySelector::KeySelector(QWidget* parent, Callback callback, QString title)
    : parent_(parent), callback_(std::move(callback)), title_(std::move(title)) {}

// Also ends a running capture, so the application does not go on filtering events through this
// object.
KeySelector::~KeySelector() {
    close_keyboard_layout();
}

void KeySelector::run() {
    // The flag stays set after the dialog has closed, so only the first run() shows it.
    if (is_listening_) {
        return;
    }
    is_listening_ = true;
    show_keyboard_layout();
}

void KeySelector::show_keyboard_layout() {
    if (dialog_) {
        dialog_->raise();
        return;
    }
    auto* dialog = new QDialog(parent_);
    // Set before exec(), because the handlers that run inside its event loop close the dialog
    // through this pointer.
    dialog_ = dialog;
    dialog->setWindowTitle(title_);
    dialog->setModal(true);
    // The look comes from the application's theme (ui::apply_application_theme),
    // like every other dialog of the program.

    // The keyboard wants DIALOG_WIDTH_PX x DIALOG_HEIGHT_PX; on a smaller
    // screen (640x480) the dialog shrinks to the work area and its content
    // scrolls, every key and button still reachable.
    auto* frame = new QVBoxLayout(dialog);
    // No margins here, so that the scroll area fills the dialog; the content's own layout sets the
    // visible ones.
    frame->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content grows with the viewport but not below its minimum size, and that is when the
    // scroll bars appear.
    scroll->setWidgetResizable(true);
    frame->addWidget(scroll);
    auto* content = new QWidget;
    content->setMinimumSize(DIALOG_WIDTH_PX, DIALOG_HEIGHT_PX);
    // The scroll area's viewport is no dialog: the theme's background by name.
    content->setObjectName(QString::fromLatin1(ui::THEMED_WINDOW_NAME));
    // Makes this plain widget paint the background that the style sheet gives it.
    content->setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(EDGE_MARGIN_PX, HEADER_SPACE_PX, EDGE_MARGIN_PX, EDGE_MARGIN_PX);
    layout->setSpacing(HEADER_SPACE_PX);

    // The dialog is only the first parent. Adding the label to the layout moves it under content,
    // so that it scrolls with the rest; the same happens to the tabs and the bottom buttons.
    auto* header = new QLabel(QStringLiteral("请选择要使用的按键"), dialog);
    header_ = header;
    header->setFont(ui::theme_font(HEADER_POINT_SIZE, ui::FontWeight::Bold));
    // In the sheet as well: the control window's sheet sizes every label below it.
    header->setStyleSheet(QStringLiteral("color: %1; font-size: %2pt; font-weight: bold;")
                              .arg(QString::fromLatin1(ui::THEME_ORANGE))
                              .arg(HEADER_POINT_SIZE));
    layout->addWidget(header, 0, Qt::AlignLeft);

    tabs_ = new QTabWidget(dialog);
    layout->addWidget(tabs_, 1);
    create_keyboard_tabs();

    auto* bottom = new QHBoxLayout;
    auto* press_key = new QPushButton(QStringLiteral("按下要使用的键"), dialog);
    press_key_button_ = press_key;
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then start
    // a capture by triggering this one.
    press_key->setAutoDefault(false);
    bottom->addWidget(press_key);
    QObject::connect(press_key, &QPushButton::clicked, this, [this] { start_key_capture(); });
    bottom->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), dialog);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Hands content, which had no parent until now, to the scroll area. Its layout has to be in
    // place before this call for the content to show properly.
    scroll->setWidget(content);
    screen_fit_ = new ui::ScreenFit(*dialog, *scroll, *content);
    screen_fit_->setParent(dialog);  // goes with the dialog

    // exec() runs a nested event loop: the rest of the GUI keeps drawing but
    // takes no input until the dialog closes (key click, "取消" or close button).
    dialog->exec();
    // exec() returns with the dialog hidden but not deleted. This also ends a capture that was
    // still waiting when "取消" was clicked.
    close_keyboard_layout();
}

// Serves the buttons and the key capture alike. The callback runs first, with the dialog still
// open, and dialog_ is tested afterwards because the callback may have closed it. accept() then
// lets exec() return.
void KeySelector::on_key_button_click(const QString& key_identifier, const QString& display) {
    if (callback_) {
        callback_(key_identifier, display);
    }
    if (dialog_) {
        dialog_->accept();
    }
}

void KeySelector::start_key_capture() {
    // Without a dialog there is no header to write to, and a second click during a capture must
    // not start another.
    if (!dialog_ || capturing_key_) return;
    capturing_key_ = true;
    // Application-wide: the key goes to whichever button has the focus.
    qApp->installEventFilter(this);
    header_->setText(QStringLiteral("请按下要使用的键（Esc 取消）"));
}

// Does nothing when no capture runs, so close_keyboard_layout() can call it each time without
// touching the header.
void KeySelector::stop_key_capture(const QString& header_text) {
    if (!capturing_key_) return;
    capturing_key_ = false;
    qApp->removeEventFilter(this);
    if (header_) header_->setText(header_text);
}

// Returns true when the key was used up, which makes eventFilter() keep it from the focused
// widget. During a capture that holds for keys of all kinds, so Space does not press a button and
// Escape ends the capture without closing the dialog.
bool KeySelector::handle_captured_key(int qt_key, Qt::KeyboardModifiers modifiers) {
    if (!capturing_key_) return false;
    if (qt_key == Qt::Key_Escape) {
        stop_key_capture(QStringLiteral("请选择要使用的按键"));
        return true;
    }
    const std::optional<std::string> identifier = catalogue_key_for(qt_key, modifiers);
    const auto parts = identifier ? split_key_identifier(*identifier) : std::nullopt;
    // info can be non-null only when identifier and parts both hold a value, and the code after
    // the null check relies on this when it reads them.
    const KeyInfo* info = parts ? find_catalogue_key(parts->area, parts->key) : nullptr;
    if (info == nullptr) {
        // The capture goes on after a key the catalogue lacks, so the user can try another at
        // once.
        header_->setText(QStringLiteral("此键不在按键列表中，请换一个键（Esc 取消）"));
        return true;
    }
    // Ends the capture before the callback runs, so that key presses in whatever the callback
    // opens are not taken as a choice.
    stop_key_capture(QStringLiteral("请选择要使用的按键"));
    // The same fallback as for the buttons: a key without a display text is shown by its catalogue
    // name, so both ways hand the callback the same label.
    const QString display =
        QString::fromStdString(info->display.empty() ? parts->key : info->display);
    on_key_button_click(QString::fromStdString(*identifier), display);
    return true;
}

bool KeySelector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && capturing_key_) {
        const auto* key_event = static_cast<QKeyEvent*>(event);
        // Repeats of a held key are swallowed, so a key that was already down when the capture
        // began does not count; a fresh press is needed.
        if (key_event->isAutoRepeat()) return true;
        return handle_captured_key(key_event->key(), key_event->modifiers());
    }
    return QObject::eventFilter(watched, event);
}

void KeySelector::close_keyboard_layout() {
    // Comes before the dialog is let go, as the filter sits on the application and would outlast
    // it.
    stop_key_capture(QString());
    if (dialog_) {
        QDialog* dialog = dialog_;
        // Clearing the pointer first makes a repeated call harmless. The deletion is left to the
        // event loop because this may run from within a handler of the dialog's own buttons.
        dialog_ = nullptr;
        tabs_ = nullptr;
        dialog->hide();
        dialog->deleteLater();
    }
}

void KeySelector::create_keyboard_tabs() {
    // Ten digits wide, as a character-sized button measures; the theme's narrow
    // padding lets the ten keys of the widest row fit the dialog's width.
    const int button_width =
        QFontMetrics(tabs_->font()).horizontalAdvance(QLatin1Char('0')) * BUTTON_WIDTH_CHARS;
    // Set on the tab widget, this applies to the buttons on its pages. The marked button's own
    // sheet sets no padding, so it keeps this one.
    tabs_->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 1px; }"));
    int current_tab = 0;  // the first tab unless the current key is elsewhere
    const auto make_button = [&](QWidget* page, const KeyArea& area, const CatalogueEntry& entry) {
        const QString display = entry.info.display.empty()
                                    ? QString::fromStdString(entry.key)
                                    : QString::fromStdString(entry.info.display);
        const QString identifier =
            QString::fromStdString(make_key_identifier(area.name, entry.key));
        auto* button = new QPushButton(display, page);
        button->setMinimumWidth(button_width);
        // The comparison is exact and covers area and key, so with "numpad.7" as the current key
        // the button of "number.7" stays unmarked.
        if (!current_key_.isEmpty() && identifier == current_key_) {
            // The slot's key: marked, and its tab is the one that opens.
            button->setObjectName(QStringLiteral("current_key"));
            button->setCheckable(true);
            button->setChecked(true);
            button->setToolTip(QStringLiteral("当前按键"));
            button->setStyleSheet(
                QStringLiteral(
                    "QPushButton#current_key { border: 3px solid white; background: %1; }")
                    .arg(QString::fromLatin1(ui::THEME_BUTTON_PRESSED)));
            // A page is added only after its buttons are made, so the count is the index this page
            // will get: with two tabs in place, the third page gets index 2.
            current_tab = tabs_->count();
        }
        // Copies the strings, since the click comes after this function has returned.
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
                // Tested against the list's own length, as areas without a stagger leave it empty.
                // In "alpha" the second row gets a space of 2 average characters and the third one
                // of 4.
                if (r < layout_it->leading_space_chars.size() &&
                    layout_it->leading_space_chars[r] > 0) {
                    row->addSpacing(QFontMetrics(page->font()).averageCharWidth() *
                                    layout_it->leading_space_chars[r]);
                }
                for (std::string_view key : layout_it->rows[r]) {
                    if (const CatalogueEntry* entry = find_entry(area, key)) {
                        row->addWidget(make_button(page, area, *entry));
                    }
                }
                row->addStretch(1);
                rows->addLayout(row);
            }
            rows->addStretch(1);
        } else {
            std::vector<const CatalogueEntry*> sorted;
            // The pointers refer to the catalogue's own entries, so sorting them copies no entry
            // and leaves the catalogue's order alone.
            for (const CatalogueEntry& entry : area.entries) sorted.push_back(&entry);
            std::sort(
                sorted.begin(), sorted.end(),
                [](const CatalogueEntry* a, const CatalogueEntry* b) { return a->key < b->key; });
            auto* outer = new QVBoxLayout(page);
            outer->setContentsMargins(0, HEADER_SPACE_PX, 0, HEADER_SPACE_PX);
            auto* grid = new QGridLayout;
            grid->setSpacing(2 * GRID_GAP_PX);
            for (std::size_t i = 0; i < sorted.size(); ++i) {
                // With four columns, index 6 lands in row 1, column 2.
                grid->addWidget(make_button(page, area, *sorted[i]),
                                static_cast<int>(i) / GRID_COLUMNS,
                                static_cast<int>(i) % GRID_COLUMNS);
            }
            outer->addLayout(grid);
            outer->addStretch(1);
        }
        tabs_->addTab(page, tab_label(area.name));
    }
    // Has to wait until the pages exist, because QTabWidget ignores an index it does not have yet.
    // When the current key has no button, this selects the first tab.
    tabs_->setCurrentIndex(current_tab);
}

}  // namespace keys
