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
#include "app/control/template_control.h"
#include "app/template_thumbnail.h"
#include "app/threshold_steps.h"
#include "imaging/template_files.h"
#include "imaging/template_paths.h"
#include "ui/message_dialogs.h"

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

void TemplateControl::load_set() {
    set_ = load_template_set(preferences_file_, resolution());
    show_set();
    // A file of the set that is missing or unreadable is skipped; the status says so.
    for (const std::string& failure : set_.failures) {
        record_.set_status(record_.status_text() + QLatin1Char('\n') + to_q(failure));
    }
}

void TemplateControl::show_set() {
    const LoadedTemplateSet& set = set_;
    const bool has_further = !set.further.empty();
    widgets_.first_template_name->setText(to_q(first_template_name(set.preferences)));
    widgets_.first_template_name->setVisible(has_further);
    widgets_.rename_first_template->setVisible(has_further);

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
        connect(rename, &QPushButton::clicked, this, [this, i] { this->rename(i + 1); });
        connect(remove, &QPushButton::clicked, this, [this, i] { remove_further(i); });
        connect(threshold, &QPushButton::clicked, this,
                [this, i] { hooks_.choose_threshold(i + 1); });
        box->layout()->addWidget(row);
    }
    box->setVisible(has_further);
    // A removed template's threshold is no longer chosen: back to the first.
    hooks_.choose_threshold(hooks_.chosen_threshold());
}

void TemplateControl::store_further_threshold(std::size_t index, const std::string& text) {
    auto& preferences = set_.preferences;
    if (index == 0 || index > preferences.further.size()) return;
    // The run takes the value at once; a file that cannot be written costs only
    // its keeping (said in the status), as for the first template's.
    preferences.further[index - 1].threshold = text;
    set_.further[index - 1].entry.threshold = text;
    hooks_.set_changed();
    try {
        settings::save_template_set_preferences(preferences_file_, resolution(), preferences);
    } catch (const std::exception& e) {
        record_.set_status(QStringLiteral("保存模板“%1”的阈值失败: ")
                               .arg(to_q(preferences.further[index - 1].name)) +
                           to_q(e.what()));
    }
}

void TemplateControl::store_set(const settings::TemplateSetPreferences& preferences) {
    settings::save_template_set_preferences(preferences_file_, resolution(), preferences);
    load_set();
    hooks_.set_changed();
}

QString TemplateControl::add_further(const QString& name, const cv::Mat& image,
                                     const QString& threshold) {
    settings::TemplateSetPreferences preferences = set_.preferences;
    const std::string resolution = this->resolution();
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
        is_valid_threshold(to_std(threshold)) ? threshold : hooks_.first_threshold();
    preferences.further.push_back({to_std(given), path, to_std(own)});
    store_set(preferences);
    return QStringLiteral("已添加%1模板“%2”: %3 (%4x%5)，共%6个模板")
        .arg(to_q(resolution), given, to_q(path))
        .arg(image.cols)
        .arg(image.rows)
        .arg(set_.further.size() + 1);
}

void TemplateControl::rename(std::size_t index) {
    settings::TemplateSetPreferences preferences = set_.preferences;
    if (index > preferences.further.size()) return;
    const QString old_name =
        to_q(index == 0 ? first_template_name(preferences) : preferences.further[index - 1].name);
    // Cancelled reads as empty: nothing changes.
    const QString answer =
        dialogs_
            ->ask_text(QStringLiteral("重命名模板"),
                       QStringLiteral("模板“%1”的新名称:").arg(old_name), old_name)
            .value_or(QString())
            .trimmed();
    if (answer.isEmpty() || answer == old_name) return;
    const std::string new_name = to_std(answer);
    (index == 0 ? preferences.first_name : preferences.further[index - 1].name) = new_name;
    try {
        store_set(preferences);
        record_.set_status(QStringLiteral("模板“%1”已改名为“%2”").arg(old_name, to_q(new_name)));
    } catch (const std::exception& e) {
        dialogs_->show_error(QStringLiteral("保存失败"),
                             QStringLiteral("保存模板名称时出错: ") + to_q(e.what()));
    }
}

void TemplateControl::remove_further(std::size_t index) {
    settings::TemplateSetPreferences preferences = set_.preferences;
    if (index >= preferences.further.size()) return;
    const settings::FurtherTemplate removed = preferences.further[index];
    const QString question = QStringLiteral("不再识别模板“%1”？\n文件 %2 会保留在磁盘上。")
                                 .arg(to_q(removed.name), to_q(removed.path));
    if (!dialogs_->ask_yes_no(QStringLiteral("移除模板"), question)) return;
    preferences.further.erase(preferences.further.begin() + static_cast<std::ptrdiff_t>(index));
    try {
        store_set(preferences);
        record_.set_status(QStringLiteral("已移除模板“%1”（文件保留: %2）")
                               .arg(to_q(removed.name), to_q(removed.path)));
    } catch (const std::exception& e) {
        dialogs_->show_error(QStringLiteral("保存失败"),
                             QStringLiteral("移除模板时出错: ") + to_q(e.what()));
    }
}

}  // namespace app
