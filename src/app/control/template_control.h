#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include <opencv2/core.hpp>

#include "app/control/control_layout.h"
#include "app/control/record_access.h"
#include "app/control/template_set_loading.h"

class QLabel;
class QPushButton;
class QWidget;

namespace ui {
class MessageDialogs;
}

namespace app {

// The widgets of the template row and the set's rows, and nothing else of
// the control window.
struct TemplateWidgets {
    QLabel* template_label = nullptr;
    QLabel* template_size_label = nullptr;
    QLabel* template_thumbnail = nullptr;
    // The first steps' guidance makes the next one of these stand out.
    QPushButton* capture_template = nullptr;
    QPushButton* select_region = nullptr;
    QLabel* first_template_name = nullptr;
    QPushButton* rename_first_template = nullptr;
    QWidget* further_templates_box = nullptr;

    static TemplateWidgets of(const ControlLayout& layout);
};

// The templates of the current resolution: the first one (its path, image and
// why it cannot be used), the further ones of the preferences file with their
// rows, and the first steps' guidance while there is no template. It owns
// this state; the run gets it through the window's publication.
// Template index 0 is the first. GUI thread only.
class TemplateControl : public QObject {
    Q_OBJECT
  public:
    struct Hooks {
        // Why a capture cannot use the region; nothing when it can.
        std::function<std::optional<QString>()> region_problem;
        // The capture's freeze key ("F8").
        std::function<QString()> capture_hotkey;
        // The set changed (added, renamed, removed, a threshold): publish it.
        std::function<void()> set_changed;
        // The threshold feature: the set's rows choose a template's threshold.
        std::function<void(std::size_t index)> choose_threshold;
        std::function<std::size_t()> chosen_threshold;
        std::function<QString()> first_threshold;
    };

    TemplateControl(TemplateWidgets widgets, RecordAccess& record,
                    std::shared_ptr<ui::MessageDialogs> dialogs,
                    std::filesystem::path preferences_file, Hooks hooks, QObject* parent);

    // The first template (template_row.cpp).
    const QString& path() const { return path_; }
    void set_path(const QString& path) { path_ = path; }
    std::shared_ptr<const cv::Mat> image() const { return image_; }
    // Why the template file that is there could not be used (empty when it
    // loaded or is missing): the row, the status and the start refusal say it.
    const QString& problem() const { return problem_; }
    // A template file was read: the image, or nothing when it is missing or
    // did not decode.
    void set_template(std::optional<cv::Mat> image, const QString& file_name);
    void set_problem(const QString& reason);
    // The capture button stands out, with the steps as its tooltip, while no
    // template is loaded (the region's button while the region is unusable).
    void show_guidance();

    // The further templates (template_set_row.cpp).
    const LoadedTemplateSet& set() const { return set_; }
    // Loads the set of the record's resolution and shows its rows.
    void load_set();
    // `threshold` empty: the new template starts at the first's threshold.
    // Returns the status text; throws when the set is full or a file cannot
    // be written.
    QString add_further(const QString& name, const cv::Mat& image, const QString& threshold);
    void rename(std::size_t index);
    void remove_further(std::size_t index);
    // Gives further template `index` (1..) the valid threshold `text`: kept,
    // published and saved to the preferences file.
    void store_further_threshold(std::size_t index, const std::string& text);

  private:
    void show_set();
    // Writes the set to the preferences file, loads it again and publishes it.
    void store_set(const settings::TemplateSetPreferences& preferences);
    const std::string& resolution() const { return record_.record().selected_resolution; }

    TemplateWidgets widgets_;
    RecordAccess& record_;
    std::shared_ptr<ui::MessageDialogs> dialogs_;
    std::filesystem::path preferences_file_;
    Hooks hooks_;
    QString path_;
    std::shared_ptr<const cv::Mat> image_;
    QString problem_;
    LoadedTemplateSet set_;
};

}  // namespace app
