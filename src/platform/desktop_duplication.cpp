#include "platform/desktop_duplication.h"

namespace platform {
namespace {

std::string cause_of(DuplicationUnavailable kind) {
    switch (kind) {
        case DuplicationUnavailable::NotImplemented:
            return "系统未实现，如 Wine";
        case DuplicationUnavailable::Unsupported:
            return "当前会话不支持，如远程桌面";
        case DuplicationUnavailable::AccessDenied:
            return "无权访问桌面，如 UAC 提示、锁屏等安全桌面";
        case DuplicationUnavailable::NotCurrentlyAvailable:
            return "暂时无法使用，同时复制桌面的程序太多";
        case DuplicationUnavailable::WrongAdapter:
            return "检测区域所在显示器接在另一块显卡上（双显卡笔记本）";
        case DuplicationUnavailable::AcrossOutputs:
            return "检测区域跨越两个显示器";
        case DuplicationUnavailable::OffOutputs:
            return "检测区域超出了显示器";
        case DuplicationUnavailable::UnsupportedFormat:
            return "显示器画面不是普通 8 位颜色或已旋转（如 HDR）";
        case DuplicationUnavailable::Failed:
            break;
    }
    return "打开失败";
}

}  // namespace

std::string duplication_unavailable_reason(const DuplicationOpenFailure& failure) {
    std::string text = "DXGI 桌面复制不可用：" + cause_of(failure.kind);
    if (failure.kind == DuplicationUnavailable::Failed && !failure.detail.empty()) {
        text += "，" + failure.detail;
    }
    return text;
}

}  // namespace platform
