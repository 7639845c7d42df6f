#pragma once

#include <QString>

class QWidget;

namespace app {

// The dark orange look of the control window and everything inside it:
// titled groups with orange borders, orange buttons, white labels, dark entry
// fields (the error look is set per entry, see entry_style()).
void setup_basketball_theme(QWidget* root);

enum class EntryLook { Normal, Error };
QString entry_style(EntryLook look);

}  // namespace app
