#include "app/template_guidance.h"

namespace app {

QString no_template_guidance(const QString& hotkey) {
    return QStringLiteral(
               "1. 点“鼠标选择区域”，框出力度条所在的区域；\n"
               "2. 点“截取模板”，回到游戏正常投篮，出手后立刻按 %1（或再点一次按钮）冻结画面；\n"
               "3. 在弹出的窗口里用滑块或左右方向键找到出手那一帧，拖动鼠标框出力度条；\n"
               "4. 点“保存模板”，模板会存到当前分辨率的模板路径，并立即使用。")
        .arg(hotkey);
}

QString no_template_status_hint() {
    return QStringLiteral("还没有模板：先点“截取模板”，在游戏里截一张出手时刻的力度条");
}

QString no_template_refusal(const QString& template_path, const QString& hotkey) {
    return QStringLiteral("还没有可用的模板（%1），无法开启识别。\n先点“截取模板”做一个：\n%2")
        .arg(template_path, no_template_guidance(hotkey));
}

}  // namespace app
