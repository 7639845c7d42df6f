/*
 * Builds the Chinese texts that lead a player without a template from selecting a region to saving
 * a capture, and decides whether a region counts as chosen. The functions keep no state: each
 * builds its result from its arguments, and the refusal for a missing template embeds the numbered
 * steps.
 */
#include "app/template_guidance.h"

#include "settings/settings_state.h"

namespace app {

QString no_template_guidance(const QString& hotkey) {
    return QStringLiteral(
               "1. 点“鼠标选择区域”，框出力度条所在的区域；\n"
               "2. 点“截取模板”，回到游戏正常投篮，出手后立刻按 %1（或再点一次按钮）冻结画面；\n"
               "3. 在弹出的窗口里用滑块或左右方向键找到出手那一帧，拖动鼠标框出力度条；\n"
               "4. 点“保存模板”，模板会存到当前分辨率的模板路径，并立即使用。")
        .arg(hotkey);
}

RegionChoice region_choice(const QString& x, const QString& y, const QString& width,
                           const QString& height) {
    const settings::RegionTexts fresh;
    // Compares trimmed text, not numbers: spaces around a default still match it, while the same
    // number with a leading zero counts as Chosen. One differing field out of the four is enough
    // for Chosen.
    const bool whole_screen = x.trimmed() == QString::fromStdString(fresh.x) &&
                              y.trimmed() == QString::fromStdString(fresh.y) &&
                              width.trimmed() == QString::fromStdString(fresh.width) &&
                              height.trimmed() == QString::fromStdString(fresh.height);
    return whole_screen ? RegionChoice::Unset : RegionChoice::Chosen;
}

QString no_template_status_hint(RegionChoice region) {
    if (region == RegionChoice::Unset) {
        return QStringLiteral("还没有选择检测区域：先点“鼠标选择区域”框出力度条，再点“截取模板”");
    }
    return QStringLiteral("还没有模板：先点“截取模板”，在游戏里截一张出手时刻的力度条");
}

QString unset_region_capture_refusal() {
    return QStringLiteral(
        "还没有选择检测区域。\n请先点“鼠标选择区域”，框出力度条所在的一小块区域，再截取模板"
        "（整个屏幕截下的模板又慢又容易误触发）。");
}

QString region_chosen_status(int x, int y, int width, int height, bool has_template) {
    const QString chosen = QStringLiteral("已选择检测区域: X=%1, Y=%2, 宽=%3, 高=%4")
                               .arg(x)
                               .arg(y)
                               .arg(width)
                               .arg(height);
    if (has_template) return chosen;
    return chosen + QStringLiteral("\n下一步：点“截取模板”，回到游戏投一次篮，出手后立刻冻结画面");
}

QString no_template_refusal(const QString& template_path, const QString& hotkey) {
    // Both values go in through one arg() call, so a "%1" inside the path is left as it stands;
    // chained calls would replace it.
    return QStringLiteral("还没有可用的模板（%1），无法开启识别。\n先点“截取模板”做一个：\n%2")
        .arg(template_path, no_template_guidance(hotkey));
}

}  // namespace app
