#include "app/screen_matcher_gui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

#include "app/basketball_theme.h"
#include "app/control_root.h"
#include "app/detection_components.h"
#include "app/elevation_watch.h"
#include "app/icon_file.h"
#include "app/run_start_checks.h"
#include "app/scaled_template_offer.h"
#include "app/score_plot_widget.h"
#include "app/template_capture.h"
#include "app/template_thumbnail.h"
#include "app/threshold_debug_window.h"
#include "app/threshold_steps.h"
#include "common/console.h"
#include "detection/number_text.h"
#include "keys/qt/key_selector.h"
#include "region/qt/region_tools.h"
#include "region/region_geometry.h"
#include "settings/settings_file.h"
#include "settings/settings_operations.h"
#include "settings/template_paths.h"
#include "ui/window_placement.h"

namespace app {
namespace {

constexpr int SAVE_DELAY_MS = 1000;
constexpr int BORDER_REFRESH_DELAY_MS = 100;
constexpr int SELECTOR_DELAY_MS = 200;
constexpr int PREVIEW_DELAY_MS = 500;
constexpr const char* WINDOW_CLASS = "QZ2KOL";
constexpr const char* WINDOW_TITLE = "CorvelNBA2KOL Ai锁扣篮条工具";
constexpr const char* TRAINING_THRESHOLD = "0.90";
constexpr const char* MATCH_THRESHOLD = "0.85";
constexpr std::array<const char*, 4> REGION_KEYS = {"x", "y", "width", "height"};

std::string to_std(const QString& text) {
    return text.toStdString();
}
QString to_q(const std::string& text) {
    return QString::fromStdString(text);
}

std::optional<std::size_t> slot_index(char letter) {
    for (std::size_t i = 0; i < settings::KEY_SLOT_COUNT; ++i) {
        if (settings::KEY_SLOT_LETTERS[i] == letter) return i;
    }
    return std::nullopt;
}

// "w_key" / "w_key_display" / "use_w_key" → slot index, or nothing.
std::optional<std::size_t> slot_of_key(std::string_view key) {
    if (key.size() >= 5 && key.substr(1, 4) == "_key") return slot_index(key[0]);
    if (key.size() == 9 && key.substr(0, 4) == "use_" && key.substr(5) == "_key") {
        return slot_index(key[4]);
    }
    return std::nullopt;
}

}  // namespace

// Hands restored values to the window, one field write at a time.
class ScreenMatcherGUI::SettingsBinding : public settings::SettingsTarget {
  public:
    explicit SettingsBinding(ScreenMatcherGUI& gui) : gui_(gui) {}

    void restore_text(std::string_view key, const std::string& value) override {
        gui_.restore_text(key, to_q(value));
    }
    void restore_flag(std::string_view key, bool value) override { gui_.restore_flag(key, value); }
    std::string selected_resolution() const override { return to_std(gui_.resolution_option_); }
    void set_template_path(const std::string& path) override { gui_.template_path_ = to_q(path); }
    void set_template(std::optional<cv::Mat> image, const std::string& file_name) override {
        gui_.set_template(std::move(image), to_q(file_name));
    }
    void write_region_text(std::string_view key, const std::string& value) override {
        for (std::size_t i = 0; i < REGION_KEYS.size(); ++i) {
            if (key == REGION_KEYS[i]) gui_.region_[i].set_text(to_q(value));
        }
    }
    void set_status(const std::string& text) override { gui_.set_status(to_q(text)); }

  private:
    ScreenMatcherGUI& gui_;
};

ScreenMatcherGUI::ScreenMatcherGUI(ControlRoot* root, GuiServices services)
    : QObject(root), root_(root), services_(std::move(services)) {
    region_tools_ =
        new region::RegionTools(root_, services_.dialogs, services_.open_screen_grabber, [this] {
            std::vector<region::DesktopRect> monitors;
            for (const platform::Monitor& m : services_.enumerate_monitors()) {
                monitors.push_back({m.x, m.y, m.width, m.height});
            }
            return monitors;
        });
    set_window_icon();
    ui::set_anchor_window(root_);  // later windows open beside this one
    root_->setWindowTitle(QString::fromUtf8(WINDOW_TITLE));
    last_config_file_ = QString::fromLatin1(settings::LAST_CONFIG_FILE);
    init_variables();
    create_widgets();
    root_->set_close_request_handler([this] { on_closing(); });
    new ElevationWatch(
        services_.foreground_access, [this] { return is_running(); },
        [this](const QString& warning) { detection_->view.set_status_warning(warning); }, this);
    load_last_config();
}

ScreenMatcherGUI::~ScreenMatcherGUI() {
    // Its grabbing thread reads the detection state: it goes first.
    delete template_capture_;
    template_capture_ = nullptr;
}

void ScreenMatcherGUI::set_window_icon() {
    try {
        const QString icon_file = find_icon_file();
        if (icon_file.isEmpty()) {
            common::stdout_console().print_line(
                "图标加载失败: 请确保favicon.ico文件存在于程序目录中");
            return;
        }
        const QIcon icon(icon_file);
        if (icon.isNull()) {
            throw std::runtime_error("无法读取 favicon.ico");
        }
        root_->setWindowIcon(icon);
        QApplication::setWindowIcon(icon);  // the default of every later window
        QCoreApplication::setApplicationName(QString::fromLatin1(WINDOW_CLASS));
    } catch (const std::exception& e) {
        common::stdout_console().print_line(std::string("图标加载错误: ") + e.what());
    }
}

void ScreenMatcherGUI::init_variables() {
    const settings::SettingsState defaults;
    threshold_.set_text(to_q(defaults.threshold));
    const std::array<std::string, 4> region = {defaults.region.x, defaults.region.y,
                                               defaults.region.width, defaults.region.height};
    for (std::size_t i = 0; i < region.size(); ++i) region_[i].set_text(to_q(region[i]));
    key_interval_ = to_q(defaults.key_interval);
    resolution_option_ = to_q(defaults.selected_resolution);
    template_path_.clear();
    template_.reset();
    use_multithread_ = defaults.use_multithread;
    thread_count_ = to_q(settings::default_thread_count(QThread::idealThreadCount()));
    match_method_ = to_q(defaults.match_method);
    auto_update_region_ = defaults.auto_update_region;
    key_slots_ = settings::SettingsState::default_key_slots();
}

void ScreenMatcherGUI::setup_basketball_theme() {
    app::setup_basketball_theme(root_);
}

void ScreenMatcherGUI::create_widgets() {
    setup_basketball_theme();
    widgets_ = create_control_widgets(root_);
    update_cpu_info();
    // The match banner comes with the detection components, hidden.
    detection_ = std::make_unique<DetectionComponents>(widgets_, services_, *this, root_);
    widgets_.score_plot->set_sources([this] { return detection_->view.take_score_samples(); },
                                     [this] { return detection_->clock.now_s(); },
                                     [this] { return is_running(); });
    // The run's figures once more on the console, as the window shows them.
    widgets_.score_plot->set_run_end_handler([this] {
        const ControlWidgets& w = widgets_;
        common::stdout_console().print_line(
            to_std(QStringLiteral("[统计] %1 | %2 | %3 | %4")
                       .arg(w.match_value_label->text(), w.shot_peak_label->text(),
                            w.reaction_count_label->text(), w.reaction_latency_label->text())));
    });
    bind_widgets();
    create_template_capture();
    publish_state();
}

void ScreenMatcherGUI::create_template_capture() {
    TemplateCapture::Hooks hooks;
    hooks.set_status = [this](const QString& text) { set_status(text); };
    hooks.resolution = [this] { return to_std(resolution_option_); };
    hooks.target_path = [this]() -> std::optional<std::string> {
        try {
            return settings::template_path_for(to_std(last_config_file_),
                                               to_std(resolution_option_));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    hooks.use_template = [this](const std::string& path, const cv::Mat& image) {
        template_path_ = to_q(path);
        set_template(image.clone(), to_q(settings::utf8_file_name(settings::path_from_utf8(path))));
        publish_state();
    };
    template_capture_ = new TemplateCapture(
        detection_->state, services_.open_screen_grabber, detection_->clock,
        [this] { return is_running(); }, detection_->key_hook(), services_.dialogs,
        std::move(hooks), this);
    const ControlWidgets& w = widgets_;
    connect(w.capture_template_btn, &QPushButton::clicked, this,
            [this] { template_capture_->toggle(); });
    connect(w.cancel_capture_btn, &QPushButton::clicked, this,
            [this] { template_capture_->disarm(); });
    connect(template_capture_, &TemplateCapture::state_changed, this, [this] {
        const bool armed = template_capture_->armed();
        widgets_.capture_template_btn->setText(
            armed ? QStringLiteral("冻结画面 (%1)").arg(template_capture_->hotkey_text())
                  : QStringLiteral("截取模板"));
        widgets_.cancel_capture_btn->setVisible(armed);
    });
}

void ScreenMatcherGUI::publish_state() {
    detection::DetectionState& state = detection_->state;
    state.set_threshold(to_std(threshold_.text()));
    state.set_region(settings::RegionTexts{to_std(region_[0].text()), to_std(region_[1].text()),
                                           to_std(region_[2].text()), to_std(region_[3].text())});
    state.set_key_interval(to_std(key_interval_));
    state.set_thread_count(to_std(thread_count_));
    state.set_template_path(to_std(template_path_));
    state.set_template(template_);
    state.set_key_slots(key_slots_);
    state.use_multithread = use_multithread_;
    state.show_preview = widgets_.show_preview_check->isChecked();
    state.show_match_notification = widgets_.show_match_notification_check->isChecked();
}

void ScreenMatcherGUI::toggle_matching() {
    publish_state();
    if (!is_running() &&
        refuse_region_off_desktop(region_texts(), services_,
                                  [this](const QString& text) { set_status(text); })) {
        return;
    }
    const bool was_running = is_running();
    detection_->run_control.toggle_matching();
    if (!was_running && is_running()) {
        detection_->view.clear_run_failure();
        widgets_.score_plot->begin_run();
    }
}

bool ScreenMatcherGUI::is_running() const {
    return detection_->run_control.is_running();
}

void ScreenMatcherGUI::bind_widgets() {
    const ControlWidgets& w = widgets_;
    const settings::SettingsState defaults;

    // Resolution: the radio buttons reflect resolution_option; a click switches.
    w.resolution_1k->setChecked(true);
    const std::array<std::pair<QRadioButton*, const char*>, 3> radios = {
        {{w.resolution_1k, "1k"}, {w.resolution_2k, "2k"}, {w.resolution_4k, "4k"}}};
    for (const auto& [radio, value] : radios) {
        const QString resolution = QString::fromLatin1(value);
        connect(radio, &QRadioButton::clicked, this, [this, resolution] {
            resolution_option_ = resolution;
            update_resolution();
            offer_scaled_template();
        });
    }

    // Threshold entry edits the shared text; every write runs the watcher.
    w.threshold_entry->setText(threshold_.text());
    w.threshold_entry->setStyleSheet(entry_style(EntryLook::Normal));
    plot_threshold();
    connect(w.threshold_entry, &QLineEdit::textEdited, this,
            [this](const QString& text) { threshold_.set_text(text); });
    connect(&threshold_, &ui::TextVariable::written, this, [this](const QString& text) {
        if (widgets_.threshold_entry->text() != text) widgets_.threshold_entry->setText(text);
        detection_->state.set_threshold(to_std(text));  // workers read it every frame
        validate_threshold();
        plot_threshold();
    });
    connect(w.training_preset_btn, &QPushButton::clicked, this,
            [this] { threshold_.set_text(QString::fromLatin1(TRAINING_THRESHOLD)); });
    connect(w.match_preset_btn, &QPushButton::clicked, this,
            [this] { threshold_.set_text(QString::fromLatin1(MATCH_THRESHOLD)); });
    connect(w.threshold_debug_btn, &QPushButton::clicked, this, [this] { open_threshold_debug(); });

    for (ui::TextVariable& text : region_) {
        connect(&text, &ui::TextVariable::written, this, [this] {
            publish_state();
            validate_and_update();
        });
    }
    connect(w.start_btn, &QPushButton::clicked, this, [this] { toggle_matching(); });

    w.use_w_key_check->setChecked(key_slots_[0].enabled);
    connect(w.use_w_key_check, &QCheckBox::toggled, this, [this](bool checked) {
        key_slots_[0].enabled = checked;
        publish_state();
    });
    w.w_key_display_label->setText(to_q(key_slots_[0].display));
    connect(w.select_w_key_btn, &QPushButton::clicked, this, [this] { select_w_key(); });

    connect(w.select_region_btn, &QPushButton::clicked, this, [this] { select_region(); });
    // clicked, not toggled: restoring the box from the settings opens nothing.
    connect(w.show_region_preview_check, &QCheckBox::clicked, this,
            [this] { toggle_region_preview(); });

    w.show_preview_check->setChecked(defaults.show_preview);
    w.show_match_notification_check->setChecked(defaults.show_match_notification);
    connect(w.show_preview_check, &QCheckBox::toggled, this,
            [this](bool checked) { detection_->state.show_preview = checked; });
    connect(w.show_match_notification_check, &QCheckBox::toggled, this,
            [this](bool checked) { detection_->state.show_match_notification = checked; });
    w.show_region_preview_check->setChecked(defaults.show_region_preview);
}

void ScreenMatcherGUI::set_status(const QString& text) {
    widgets_.status_label->setText(text);
}

void ScreenMatcherGUI::plot_threshold() {
    const std::string text = to_std(threshold_.text());
    if (is_valid_threshold(text)) {
        widgets_.score_plot->set_threshold(detection::parse_decimal(text));
    }
}

void ScreenMatcherGUI::validate_threshold() {
    if (is_valid_threshold(to_std(threshold_.text()))) {
        widgets_.threshold_entry->setStyleSheet(entry_style(EntryLook::Normal));
        QTimer::singleShot(SAVE_DELAY_MS, this, [this] { auto_save_config(); });
    } else {
        widgets_.threshold_entry->setStyleSheet(entry_style(EntryLook::Error));
    }
}

void ScreenMatcherGUI::validate_and_update() {
    if (is_running() && auto_update_region_) {
        apply_region();
    }
    if (widgets_.show_region_preview_check->isChecked()) {
        QTimer::singleShot(BORDER_REFRESH_DELAY_MS, this, [this] { update_region_preview(); });
    }
    // Each write schedules its own save; saves are cheap and never merged.
    QTimer::singleShot(SAVE_DELAY_MS, this, [this] { auto_save_config(); });
}

region::RegionTexts ScreenMatcherGUI::region_texts() const {
    return {to_std(region_[0].text()), to_std(region_[1].text()), to_std(region_[2].text()),
            to_std(region_[3].text())};
}

void ScreenMatcherGUI::select_region() {
    root_->showMinimized();
    QTimer::singleShot(SELECTOR_DELAY_MS, this, [this] {
        region_tools_->open_selector(
            [this](int x, int y, int width, int height) { update_region(x, y, width, height); });
    });
}

void ScreenMatcherGUI::update_region(int x, int y, int width, int height) {
    const std::array<int, 4> values = {x, y, width, height};
    for (std::size_t i = 0; i < values.size(); ++i) {
        region_[i].set_text(QString::number(values[i]));
    }
    common::stdout_console().print_line(
        "更新区域: X=" + to_std(region_[0].text()) + ", Y=" + to_std(region_[1].text()) +
        ", 宽=" + to_std(region_[2].text()) + ", 高=" + to_std(region_[3].text()));
    root_->showNormal();
    root_->raise();
    QTimer::singleShot(PREVIEW_DELAY_MS, this, [this] { preview_region(); });
    auto_save_config();
}

void ScreenMatcherGUI::toggle_region_preview() {
    if (widgets_.show_region_preview_check->isChecked()) {
        show_region_border();
    } else {
        hide_region_border();
    }
}

void ScreenMatcherGUI::show_region_border() {
    if (!region_tools_->show_region_border(region_texts(), [this] { on_preview_close(); })) {
        widgets_.show_region_preview_check->setChecked(false);
    }
}

void ScreenMatcherGUI::hide_region_border() {
    region_tools_->hide_region_border();
}

void ScreenMatcherGUI::update_region_preview() {
    if (widgets_.show_region_preview_check->isChecked() && region_tools_->border_shown()) {
        show_region_border();
    }
}

void ScreenMatcherGUI::on_preview_close() {
    widgets_.show_region_preview_check->setChecked(false);
    region_tools_->hide_region_border();
}

void ScreenMatcherGUI::preview_region() {
    region_tools_->preview_region(region_texts());
}

bool ScreenMatcherGUI::apply_region() {
    const auto rect = region_tools_->apply_region(region_texts());
    if (!rect) {
        return false;
    }
    if (is_running()) {
        set_status(QStringLiteral("已更新检测区域: X=%1, Y=%2, 宽=%3, 高=%4")
                       .arg(rect->x)
                       .arg(rect->y)
                       .arg(rect->width)
                       .arg(rect->height));
    }
    return true;
}

void ScreenMatcherGUI::update_cpu_info() {
    try {
        const auto info = services_.open_system_info();
        std::optional<std::string> name;
        try {
            name = info->processor_description();
            constexpr std::size_t MIN_NAME_CHARS = 3;
            if (!name || name->size() < MIN_NAME_CHARS) {
                name = info->registry_processor_name();  // nothing outside Windows
            }
        } catch (const std::exception&) {
            name.reset();
        }
        const std::string line = region::cpu_info_line(name, info->logical_processor_count());
        widgets_.cpu_info_label->setText(to_q(line));
        common::stdout_console().print_line(line);
    } catch (const std::exception& e) {
        const std::string line = std::string("获取CPU信息错误: ") + e.what();
        widgets_.cpu_info_label->setText(to_q(line));
        common::stdout_console().print_line(line);
    }
}

void ScreenMatcherGUI::select_w_key() {
    key_selector_ = std::make_unique<keys::KeySelector>(
        root_, [this](const QString& id, const QString& display) { on_key_selected(id, display); },
        QStringLiteral("选择背身键"));
    key_selector_->set_current_key(to_q(key_slots_[0].key));
    key_selector_->run();
}

void ScreenMatcherGUI::on_key_selected(const QString& key_identifier, const QString& display) {
    if (key_identifier.isEmpty()) {
        return;
    }
    key_slots_[0].key = to_std(key_identifier);
    key_slots_[0].display = to_std(display);
    widgets_.w_key_display_label->setText(display);
    publish_state();
    set_status(QStringLiteral("已选择背身键: ") + display);
    auto_save_config();
}

void ScreenMatcherGUI::open_threshold_debug() {
    app::open_threshold_debug(threshold_debug_window_, threshold_, root_);
}

settings::SettingsState ScreenMatcherGUI::settings_state() const {
    settings::SettingsState state;
    state.threshold = to_std(threshold_.text());
    state.key_interval = to_std(key_interval_);
    state.region = {to_std(region_[0].text()), to_std(region_[1].text()), to_std(region_[2].text()),
                    to_std(region_[3].text())};
    state.selected_resolution = to_std(resolution_option_);
    state.use_multithread = use_multithread_;
    state.thread_count = to_std(thread_count_);
    state.match_method = to_std(match_method_);
    state.auto_update_region = auto_update_region_;
    state.show_preview = widgets_.show_preview_check->isChecked();
    state.key_slots = key_slots_;
    state.show_region_preview = widgets_.show_region_preview_check->isChecked();
    state.show_match_notification = widgets_.show_match_notification_check->isChecked();
    return state;
}

void ScreenMatcherGUI::auto_save_config() {
    const settings::SaveResult result =
        settings::save_config(settings_state(), to_std(last_config_file_),
                              settings::SaveReason::Automatic, common::stdout_console());
    if (result.backup_message) set_status(to_q(*result.backup_message));
}

void ScreenMatcherGUI::save_last_config() {
    const settings::SaveResult result =
        settings::save_config(settings_state(), to_std(last_config_file_),
                              settings::SaveReason::Closing, common::stdout_console());
    if (result.backup_message) set_status(to_q(*result.backup_message));
}

void ScreenMatcherGUI::load_last_config() {
    SettingsBinding binding(*this);
    settings::load_last_config(to_std(last_config_file_), binding, common::stdout_console());
    publish_state();
    // A restored tick means the border is wanted: show it around the restored
    // region (the region is written last by the resolution switch).
    if (widgets_.show_region_preview_check->isChecked()) {
        show_region_border();
    }
}

void ScreenMatcherGUI::update_resolution() {
    SettingsBinding binding(*this);
    settings::update_resolution(to_std(last_config_file_), binding);
    publish_state();
}

void ScreenMatcherGUI::offer_scaled_template() {
    if (template_) return;
    const auto made = offer_template_from_1k(to_std(last_config_file_), to_std(resolution_option_),
                                             *services_.dialogs);
    if (!made) return;
    update_resolution();  // loads the new file as the template
    set_status(*made);
}

void ScreenMatcherGUI::restore_text(std::string_view key, const QString& value) {
    if (key == "threshold") {
        threshold_.set_text(value);
    } else if (key == "key_interval") {
        key_interval_ = value;
    } else if (key == "thread_count") {
        thread_count_ = value;
    } else if (key == "match_method") {
        match_method_ = value;
    } else if (key == "selected_resolution") {
        resolution_option_ = value;
        for (QAbstractButton* radio : widgets_.resolution_group->buttons()) {
            radio->setChecked(radio->text().toLower() == value);
        }
    } else if (const auto slot = slot_of_key(key)) {
        const bool display = key.size() > 5 && key.substr(5) == "_display";
        if (display) {
            key_slots_[*slot].display = to_std(value);
            if (*slot == 0) widgets_.w_key_display_label->setText(value);
        } else {
            key_slots_[*slot].key = to_std(value);
        }
    }
}

void ScreenMatcherGUI::restore_flag(std::string_view key, bool value) {
    if (key == "use_multithread") {
        use_multithread_ = value;
    } else if (key == "auto_update_region") {
        auto_update_region_ = value;
    } else if (key == "show_preview") {
        widgets_.show_preview_check->setChecked(value);
    } else if (key == "show_match_notification") {
        widgets_.show_match_notification_check->setChecked(value);
    } else if (key == "show_region_preview") {
        // The border itself opens once the region is restored (load_last_config).
        widgets_.show_region_preview_check->setChecked(value);
    } else if (const auto slot = slot_of_key(key)) {
        key_slots_[*slot].enabled = value;
        if (*slot == 0) widgets_.use_w_key_check->setChecked(value);
    }
}

void ScreenMatcherGUI::set_template(std::optional<cv::Mat> image, const QString& file_name) {
    if (!image) {
        template_.reset();
        // Missing or undecodable: the resolution switch says which in the
        // status text, last.
        widgets_.template_label->setText(QStringLiteral("模板未加载: ") + file_name);
        widgets_.template_size_label->clear();
        widgets_.template_thumbnail->clear();
        widgets_.template_thumbnail->hide();
        return;
    }
    template_ = std::make_shared<const cv::Mat>(std::move(*image));
    widgets_.template_label->setText(file_name);
    widgets_.template_size_label->setText(
        QStringLiteral("模板尺寸: %1x%2").arg(template_->cols).arg(template_->rows));
    show_template_thumbnail(*template_, widgets_.template_thumbnail);
}

void ScreenMatcherGUI::on_closing() {
    if (closing_) {
        return;
    }
    closing_ = true;
    template_capture_->disarm();
    detection_->run_control.shutdown();  // stops an active run and joins its threads
    hide_region_border();
    save_last_config();
    root_->hide();
    QCoreApplication::quit();
}

}  // namespace app
