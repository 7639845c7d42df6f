#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

class QPushButton;
class QWidget;

namespace ui {

// Colours of the dark orange theme.
inline constexpr const char* THEME_BACKGROUND = "#1a1a1a";
inline constexpr const char* THEME_ORANGE = "#FF8C00";
inline constexpr const char* THEME_LIGHT_ORANGE = "#FFA500";
inline constexpr const char* THEME_BUTTON = "#FF7F00";
inline constexpr const char* THEME_BUTTON_PRESSED = "#FF6500";
inline constexpr const char* THEME_TEXT = "#FFFFFF";
inline constexpr const char* THEME_FIELD = "#3d3d3d";
inline constexpr const char* THEME_ERROR_FIELD = "#FF4444";
inline constexpr const char* THEME_DISABLED_TEXT = "#8C8C8C";
// The point size of ordinary window text.
inline constexpr int BASE_POINT_SIZE = 9;

enum class FontWeight { Normal, Bold };

// 微软雅黑 where it is installed, otherwise a Simplified Chinese font, so that
// Chinese never renders in Japanese glyph forms or as boxes.
// The faces of every text the windows draw, in order: the CJK face, then the
// emoji faces (on Windows also the bundled monochrome one).
QStringList text_font_families();

QFont theme_font(int point_size, FontWeight weight = FontWeight::Normal);

// Object name that gives a plain top-level window (the template scaler) the
// theme's background under the application style sheet.
inline constexpr const char* THEMED_WINDOW_NAME = "themed_window";

// The one look of every window besides the control window's own sheet:
// dialogs, message boxes, file dialogs, the key chooser and windows named
// THEMED_WINDOW_NAME get the dark background, white text, orange buttons,
// dark fields and orange tabs. Plain custom-painted windows (banner, image
// windows, overlay, border) are not touched.
QString application_style_sheet();

// Sets the theme's font and application_style_sheet() on the application.
void apply_application_theme();

// Style sheet of the themed push buttons (orange, white bold text, raised
// border, lighter while hovered, darker and sunken while pressed).
QString themed_button_style(int point_size);

// A push button in that style, its bold theme font of `point_size`.
QPushButton* themed_button(const QString& text, int point_size, QWidget* parent);

}  // namespace ui
