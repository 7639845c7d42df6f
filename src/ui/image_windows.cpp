#include "ui/image_windows.h"

#include <map>
#include <memory>

#include <QCoreApplication>

#include "ui/gui_thread.h"
#include "ui/image_window.h"
#include "ui/mat_image.h"

namespace ui {
namespace {

// The open windows by name. Lives on the GUI thread only: every access comes
// from posted work.
class ImageWindowRegistry {
  public:
    ImageWindow& window(const QString& name) {
        auto& slot = windows_[name];
        if (!slot) {
            slot = std::make_unique<ImageWindow>(name);
        }
        return *slot;
    }
    void destroy(const QString& name) { windows_.erase(name); }
    void destroy_all() { windows_.clear(); }

  private:
    std::map<QString, std::unique_ptr<ImageWindow>> windows_;
};

std::unique_ptr<ImageWindowRegistry>& registry_slot() {
    static std::unique_ptr<ImageWindowRegistry> slot;
    return slot;
}

void drop_registry() {
    registry_slot().reset();
}

ImageWindowRegistry& registry() {
    auto& slot = registry_slot();
    if (!slot) {
        slot = std::make_unique<ImageWindowRegistry>();
        // Widgets must go while the application object is still whole; post
        // routines run at the start of its destruction.
        qAddPostRoutine(drop_registry);
    }
    return *slot;
}

}  // namespace

void show_image(const QString& window_name, const cv::Mat& image) {
    QImage copy = to_qimage(image);
    post_to_gui_thread([window_name, copy = std::move(copy)]() mutable {
        registry().window(window_name).show_image(std::move(copy));
    });
}

void show_image(const QString& window_name, QImage image) {
    image.detach();  // the copy crosses to the GUI thread on its own
    post_to_gui_thread([window_name, image = std::move(image)]() mutable {
        registry().window(window_name).show_image(std::move(image));
    });
}

void show_waiting_window(const QString& window_name, const QString& waiting_text) {
    post_to_gui_thread(
        [window_name, waiting_text] { registry().window(window_name).show_waiting(waiting_text); });
}

void resize_window(const QString& window_name, int width_px, int height_px) {
    post_to_gui_thread([window_name, width_px, height_px] {
        registry().window(window_name).set_size(width_px, height_px);
    });
}

void make_window_topmost(const QString& window_name) {
    post_to_gui_thread([window_name] { registry().window(window_name).set_topmost(); });
}

void destroy_window(const QString& window_name) {
    post_to_gui_thread([window_name] { registry().destroy(window_name); });
}

void destroy_all_windows() {
    post_to_gui_thread([] { registry().destroy_all(); });
}

}  // namespace ui
