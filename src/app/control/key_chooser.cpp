// The back key: chosen in the key selector, shown and saved at once.
#include <QLabel>

#include "app/control/control_window.h"
#include "app/control/std_text.h"
#include "app/screen_matcher_gui.h"
#include "keys/qt/key_selector.h"

namespace app {

using std_text::to_q;
using std_text::to_std;

void ScreenMatcherGUI::select_w_key() {
    key_selector_ = std::make_unique<keys::KeySelector>(
        root_, [this](const QString& id, const QString& display) { on_key_selected(id, display); },
        QStringLiteral("选择背身键"));
    key_selector_->set_current_key(to_q(state_.key_slots[0].key));
    key_selector_->run();
}

void ScreenMatcherGUI::on_key_selected(const QString& key_identifier, const QString& display) {
    if (key_identifier.isEmpty()) {
        return;
    }
    state_.key_slots[0].key = to_std(key_identifier);
    state_.key_slots[0].display = to_std(display);
    widgets_.w_key_display_label->setText(display);
    publish_state();
    set_status(QStringLiteral("已选择背身键: ") + display);
    auto_save_config();
}

}  // namespace app
