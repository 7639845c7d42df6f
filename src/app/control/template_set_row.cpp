// The template set of the current resolution in the control window: the
// further templates the preferences file lists beside the first one, their
// rows (thumbnail, name, size, rename, remove) and the capture's "添加".
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include <stdexcept>
#include <string>

#include "app/control/std_text.h"
#include "app/detection_components.h"
#include "app/screen_matcher_gui.h"
#include "app/template_thumbnail.h"
#include "app/threshold_steps.h"
#include "detection/template_set.h"
#include "imaging/template_files.h"
#include "imaging/template_paths.h"
#include "settings/threshold.h"
#include "ui/message_dialogs.h"
#include "ui/path_text.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

namespace {

QString size_text(const cv::Mat& image) {
    return QStringLiteral("模板尺寸: %1x%2").arg(image.cols).arg(image.rows);
}

// The name a template added without one gets: "模板<n>" by its place, or the
// first such name not yet taken.
QString default_name(const settings::TemplateSetPreferences& set) {
    for (std::size_t n = set.further.size() + 2;; ++n) {
        const std::string name = "模板" + std::to_string(n);
        bool taken = false;
        for (const settings::FurtherTemplate& t : set.further) taken = taken || t.name == name;
        if (!taken) return to_q(name);
    }
}

}  // namespace

std::filesystem::path ScreenMatcherGUI::preferences_file() const {
    return preferences_file_beside(imaging::path_from_utf8(to_std(last_config_file_)));
}

void ScreenMatcherGUI::load_template_set() {
    state_.template_set =
        app::load_template_set(preferences_file(), state_.record.selected_resolution);
    show_template_set();
    // A file of the set that is missing or unreadable is skipped; the status says so.
    for (const std::string& failure : state_.template_set.failures) {
        set_status(widgets_.status_label->text() + QLatin1Char('\n') + to_q(failure));
    }
}

void ScreenMatcherGUI::show_template_set() {
    const LoadedTemplateSet& set = state_.template_set;
    const bool has_further = !set.further.empty();
    widgets_.first_template_name_label->setText(to_q(first_template_name(set.preferences)));
    widgets_.first_template_name_label->setVisible(has_further);
    widgets_.rename_first_template_btn->setVisible(has_further);

    QWidget* box = widgets_.further_templates_box;
    // The old rows leave the box at once (a button of one may be the caller)
    // and are deleted with the next event loop turn.
    for (QWidget* old : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    for (std::size_t i = 0; i < set.further.size(); ++i) {
        const LoadedFurtherTemplate& templ = set.further[i];
        const QString index = QString::number(i);
        auto* row = new QWidget(box);
        row->setObjectName(QStringLiteral("further_template_") + index);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* thumbnail = new QLabel(row);
        thumbnail->setAlignment(Qt::AlignCenter);
        thumbnail->setMinimumWidth(TEMPLATE_THUMBNAIL_MAX_PX);
        auto* name = new QLabel(to_q(templ.entry.name), row);
        name->setObjectName(QStringLiteral("further_name_") + index);
        auto* file = new QLabel(
            to_q(imaging::utf8_file_name(imaging::path_from_utf8(templ.entry.path))), row);
        auto* size = new QLabel(row);
        size->setObjectName(QStringLiteral("further_size_") + index);
        if (templ.image) {
            show_template_thumbnail(*templ.image, thumbnail);
            size->setText(size_text(*templ.image));
        } else {
            size->setText(QStringLiteral("未加载，已跳过"));
        }
        auto* rename = new QPushButton(QStringLiteral("重命名"), row);
        rename->setObjectName(QStringLiteral("rename_further_") + index);
        auto* remove = new QPushButton(QStringLiteral("移除"), row);
        remove->setObjectName(QStringLiteral("remove_further_") + index);
        remove->setToolTip(QStringLiteral("不再识别这个模板（文件保留在磁盘上）"));
        layout->addWidget(thumbnail);
        layout->addWidget(name);
        layout->addWidget(file);
        layout->addWidget(size);
        auto* threshold = new QPushButton(row);
        threshold->setObjectName(QStringLiteral("further_threshold_") + index);
        threshold->setCheckable(true);
        layout->addStretch(1);
        layout->addWidget(threshold);
        layout->addWidget(rename);
        layout->addWidget(remove);
        connect(rename, &QPushButton::clicked, this, [this, i] { rename_template(i + 1); });
        connect(remove, &QPushButton::clicked, this, [this, i] { remove_further_template(i); });
        connect(threshold, &QPushButton::clicked, this, [this, i] { threshold_->choose(i + 1); });
        box->layout()->addWidget(row);
    }
    box->setVisible(has_further);
    // A removed template's threshold is no longer chosen: back to the first.
    threshold_->choose(threshold_->chosen_index());
}

void ScreenMatcherGUI::publish_template_set() {
    std::vector<detection::NamedTemplate> further;
    for (const LoadedFurtherTemplate& templ : state_.template_set.further) {
        if (!templ.image) continue;
        // Without a usable threshold of its own, the template reacts at the first's.
        const std::optional<settings::Threshold> own =
            settings::Threshold::of_text(templ.entry.threshold);
        further.push_back({templ.entry.name, templ.image,
                           own ? std::optional<double>(own->value()) : std::nullopt});
    }
    detection_->state.set_further_templates(first_template_name(state_.template_set.preferences),
                                            std::move(further));
}

void ScreenMatcherGUI::store_further_threshold(std::size_t index, const std::string& text) {
    auto& preferences = state_.template_set.preferences;
    // The run takes the value at once; a file that cannot be written costs only
    // its keeping (said in the status), as for the first template's.
    preferences.further[index - 1].threshold = text;
    state_.template_set.further[index - 1].entry.threshold = text;
    publish_template_set();
    try {
        settings::save_template_set_preferences(preferences_file(),
                                                state_.record.selected_resolution, preferences);
    } catch (const std::exception& e) {
        set_status(QStringLiteral("保存模板“%1”的阈值失败: ").arg(threshold_->name_of(index)) +
                   to_q(e.what()));
    }
}

void ScreenMatcherGUI::store_template_set(const settings::TemplateSetPreferences& preferences) {
    settings::save_template_set_preferences(preferences_file(), state_.record.selected_resolution,
                                            preferences);
    load_template_set();
    publish_template_set();
}

QString ScreenMatcherGUI::add_further_template(const QString& name, const cv::Mat& image,
                                               const QString& threshold) {
    settings::TemplateSetPreferences preferences = state_.template_set.preferences;
    const std::string resolution = state_.record.selected_resolution;
    if (preferences.further.size() + 1 >= settings::MAX_TEMPLATES_PER_RESOLUTION) {
        // Every template costs the run its share of each frame.
        throw std::runtime_error("每个分辨率最多 " +
                                 std::to_string(settings::MAX_TEMPLATES_PER_RESOLUTION) +
                                 " 个模板，已满。请先删除一个模板，或改为替换当前模板");
    }
    const std::string path = settings::free_further_template_path(std::filesystem::current_path(),
                                                                  resolution, preferences);
    imaging::save_template_file(imaging::path_from_utf8(path), image);
    const QString given = name.isEmpty() ? default_name(preferences) : name;
    // A new template starts at the threshold suggested for it in the capture,
    // else at the first template's.
    const QString own =
        is_valid_threshold(to_std(threshold)) ? threshold : threshold_->first_text();
    preferences.further.push_back({to_std(given), path, to_std(own)});
    store_template_set(preferences);
    return QStringLiteral("已添加%1模板“%2”: %3 (%4x%5)，共%6个模板")
        .arg(to_q(resolution), given, to_q(path))
        .arg(image.cols)
        .arg(image.rows)
        .arg(state_.template_set.further.size() + 1);
}

void ScreenMatcherGUI::rename_template(std::size_t index) {
    settings::TemplateSetPreferences preferences = state_.template_set.preferences;
    if (index > preferences.further.size()) return;
    const QString old_name =
        to_q(index == 0 ? first_template_name(preferences) : preferences.further[index - 1].name);
    // Cancelled reads as empty: nothing changes.
    const QString answer =
        services_.dialogs
            ->ask_text(QStringLiteral("重命名模板"),
                       QStringLiteral("模板“%1”的新名称:").arg(old_name), old_name)
            .value_or(QString())
            .trimmed();
    if (answer.isEmpty() || answer == old_name) return;
    const std::string new_name = to_std(answer);
    (index == 0 ? preferences.first_name : preferences.further[index - 1].name) = new_name;
    try {
        store_template_set(preferences);
        set_status(QStringLiteral("模板“%1”已改名为“%2”").arg(old_name, to_q(new_name)));
    } catch (const std::exception& e) {
        services_.dialogs->show_error(QStringLiteral("保存失败"),
                                      QStringLiteral("保存模板名称时出错: ") + to_q(e.what()));
    }
}

void ScreenMatcherGUI::remove_further_template(std::size_t index) {
    settings::TemplateSetPreferences preferences = state_.template_set.preferences;
    if (index >= preferences.further.size()) return;
    const settings::FurtherTemplate removed = preferences.further[index];
    const QString question = QStringLiteral("不再识别模板“%1”？\n文件 %2 会保留在磁盘上。")
                                 .arg(to_q(removed.name), to_q(removed.path));
    if (!services_.dialogs->ask_yes_no(QStringLiteral("移除模板"), question)) return;
    preferences.further.erase(preferences.further.begin() + static_cast<std::ptrdiff_t>(index));
    try {
        store_template_set(preferences);
        set_status(QStringLiteral("已移除模板“%1”（文件保留: %2）")
                       .arg(to_q(removed.name), to_q(removed.path)));
    } catch (const std::exception& e) {
        services_.dialogs->show_error(QStringLiteral("保存失败"),
                                      QStringLiteral("移除模板时出错: ") + to_q(e.what()));
    }
}

}  // namespace app
