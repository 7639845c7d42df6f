#include "platform/duplication_watch.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform {
namespace {

constexpr std::chrono::milliseconds SHORTEST_ACQUIRE{1};

bool meets(const DesktopRect& a, const DesktopRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// Holds an acquired frame and gives it back however the wait goes on (a copy
// may throw): the duplication takes no new frame while one is held.
class HeldFrame {
  public:
    explicit HeldFrame(DuplicationSession& session) : session_(session) {}
    ~HeldFrame() { session_.release_frame(); }
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;
    HeldFrame(HeldFrame&&) = delete;
    HeldFrame& operator=(HeldFrame&&) = delete;

  private:
    DuplicationSession& session_;
};

class DuplicationWatch final : public ScreenChangeWatch {
  public:
    DuplicationWatch(std::unique_ptr<DesktopDuplication> duplication,
                     std::unique_ptr<DuplicationSession> session, const DesktopRect& region,
                     SteadyNow now)
        : duplication_(std::move(duplication)),
          session_(std::move(session)),
          region_(region),
          now_(std::move(now)) {}

    ChangeWait wait_for_change(SteadyTime deadline, const WakeEvent* wake) override {
        picture_.reset();
        if (wake != nullptr && wake->is_set()) return ChangeWait::Woken;
        if (first_wait_) {
            first_wait_ = false;
            return ChangeWait::Changed;  // nothing grabbed yet: the caller grabs
        }
        if (!session_) return reopen();
        for (;;) {
            const auto left = deadline - now_();
            if (left <= SteadyTime::duration::zero()) return ChangeWait::Elapsed;
            const auto timeout = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(left),
                                            SHORTEST_ACQUIRE, DUPLICATION_ACQUIRE_SLICE);
            const AcquiredFrame frame = session_->acquire_next_frame(timeout);
            switch (frame.status) {
                case AcquireStatus::Timeout:
                    break;
                case AcquireStatus::AccessLost:
                    lose("DXGI 桌面复制中断：显示模式切换、UAC 提示或全屏切换，正在重新打开");
                    return ChangeWait::Unwatched;
                case AcquireStatus::Failed:
                    lose("DXGI 桌面复制出错：" + frame.failure + "，正在重新打开");
                    return ChangeWait::Unwatched;
                case AcquireStatus::Frame: {
                    const HeldFrame held(*session_);
                    if (frame.presented && redraws_region(frame)) {
                        picture_ = WatchedPicture{session_->copy_region(), frame.presented};
                        return ChangeWait::Changed;
                    }
                    break;
                }
            }
            if (wake != nullptr && wake->is_set()) return ChangeWait::Woken;
        }
    }

    const WatchedPicture* copied_picture() const override {
        return picture_ ? &*picture_ : nullptr;
    }

    std::optional<WatchNotice> take_notice() override { return std::exchange(notice_, {}); }

  private:
    bool redraws_region(const AcquiredFrame& frame) const {
        const auto hit = [this](const DesktopRect& rect) { return meets(rect, region_); };
        return std::any_of(frame.dirty.begin(), frame.dirty.end(), hit) ||
               std::any_of(frame.moved_to.begin(), frame.moved_to.end(), hit);
    }

    // A lost duplication cannot be used again: it goes, and a new one is
    // opened after the delay.
    void lose(std::string reason) {
        session_.reset();
        reopen_delay_ = DUPLICATION_FIRST_REOPEN_DELAY;
        next_reopen_ = now_() + reopen_delay_;
        notice_ = WatchNotice{WatchState::Unwatched, std::move(reason)};
    }

    // Back: the caller grabs at once, since the region may have changed
    // meanwhile; the frames of the new duplication are watched from the next
    // wait on.
    ChangeWait reopen() {
        const SteadyTime now = now_();
        if (now < next_reopen_) return ChangeWait::Unwatched;
        DuplicationOpening opening = duplication_->open(region_);
        if (auto* session = std::get_if<std::unique_ptr<DuplicationSession>>(&opening)) {
            session_ = std::move(*session);
            notice_ =
                WatchNotice{WatchState::Watching, std::string(DUPLICATION_SOURCE) + "，已重新打开"};
            return ChangeWait::Changed;
        }
        reopen_delay_ = std::min(reopen_delay_ * 2, DUPLICATION_LONGEST_REOPEN_DELAY);
        next_reopen_ = now + reopen_delay_;
        return ChangeWait::Unwatched;
    }

    std::unique_ptr<DesktopDuplication> duplication_;
    std::unique_ptr<DuplicationSession> session_;  // null while lost
    DesktopRect region_;
    SteadyNow now_;
    bool first_wait_ = true;
    std::optional<WatchedPicture> picture_;
    std::optional<WatchNotice> notice_;
    std::chrono::milliseconds reopen_delay_ = DUPLICATION_FIRST_REOPEN_DELAY;
    SteadyTime next_reopen_{};
};

}  // namespace

ScreenChangeSupport open_duplication_watch(std::unique_ptr<DesktopDuplication> duplication,
                                           const DesktopRect& region, SteadyNow now) {
    DuplicationOpening opening = duplication->open(region);
    if (auto* failure = std::get_if<DuplicationOpenFailure>(&opening)) {
        return {nullptr, duplication_unavailable_reason(*failure), {}};
    }
    auto session = std::move(std::get<std::unique_ptr<DuplicationSession>>(opening));
    return {std::make_unique<DuplicationWatch>(std::move(duplication), std::move(session), region,
                                               std::move(now)),
            {},
            DUPLICATION_SOURCE};
}

}  // namespace platform
