/*
 * Plays back scripted opens and frames through one mutex-guarded state that the fake, its openers
 * and their sessions share. The test queues outcomes, the code under test opens a session and then
 * acquires, copies and releases, and the test reads back counters and misuses. Each session
 * carries a number that is compared with the current one, which is how calls on a replaced session
 * are noticed. Time spent waiting is added to an offset instead of being slept.
 */
#include "support/fake_platform/fake_duplication.h"

#include <variant>

#include "platform/platform_error.h"

namespace platform::fake {

struct FakeDuplication::State {
    mutable std::mutex mutex;
    SteadyTime::duration waited{};  // what the fake time is ahead of the steady clock
    std::deque<std::optional<DuplicationOpenFailure>> opens_script;
    std::deque<AcquiredFrame> frames;
    DesktopRect region;
    // frames_acquired and frames_released can differ without a misuse: a successful open clears
    // held without counting a release.
    int opens = 0;
    int acquires = 0;
    int frames_acquired = 0;
    int frames_released = 0;
    int copies = 0;
    bool held = false;
    int session_number = 0;  // the open session; older ones are lost
    std::vector<std::chrono::milliseconds> timeouts;
    std::vector<std::string> misuses;
};

namespace {

using State = FakeDuplication::State;

class FakeSession final : public DuplicationSession {
  public:
    FakeSession(std::shared_ptr<State> state, int number)
        : state_(std::move(state)), number_(number) {}

    AcquiredFrame acquire_next_frame(std::chrono::milliseconds timeout) override {
        const std::lock_guard lock(state_->mutex);
        check_current("acquire");
        ++state_->acquires;
        // Recorded ahead of the held check, so a refused acquire counts too and timeouts has one
        // entry per acquire.
        state_->timeouts.push_back(timeout);
        if (state_->held) {
            state_->misuses.push_back("acquire while a frame is held");
            return {AcquireStatus::Failed, {}, {}, {}, "DXGI_ERROR_INVALID_CALL"};
        }
        if (state_->frames.empty()) {
            // No thread sleeps here: a timeout of 500 ms puts now() another 500 ms ahead at once.
            state_->waited += timeout;
            return {AcquireStatus::Timeout, {}, {}, {}, {}};
        }
        AcquiredFrame frame = std::move(state_->frames.front());
        state_->frames.pop_front();
        // Only a Frame status leaves something to release; after a scripted failure or timeout the
        // next acquire is allowed straight away.
        if (frame.status == AcquireStatus::Frame) {
            state_->held = true;
            ++state_->frames_acquired;
        }
        if (frame.status == AcquireStatus::Timeout) state_->waited += timeout;
        return frame;
    }

    const BgraImage& copy_region() override {
        const std::lock_guard lock(state_->mutex);
        check_current("copy");
        if (!state_->held) {
            state_->misuses.push_back("copy without a held frame");
            // The caller expects an image back, so this misuse throws, where release_frame records
            // it and returns.
            throw PlatformError("no frame held");
        }
        ++state_->copies;
        const DesktopRect& r = state_->region;
        // The fill value is the copy count cut to one byte: copy 3 is all 3s, copy 256 all 0s and
        // copy 257 all 1s.
        pixels_.assign(static_cast<std::size_t>(r.width) * r.height * BGRA_BYTES_PER_PIXEL,
                       static_cast<std::uint8_t>(state_->copies));
        // Points into pixels_, so the image holds until this session's next copy_region or its
        // destruction.
        image_ = {pixels_.data(), r.width, r.height,
                  static_cast<std::size_t>(r.width) * BGRA_BYTES_PER_PIXEL};
        return image_;
    }

    void release_frame() override {
        const std::lock_guard lock(state_->mutex);
        check_current("release");
        if (!state_->held) {
            state_->misuses.push_back("release without a held frame");
            return;
        }
        state_->held = false;
        ++state_->frames_released;
    }

  private:
    // Expects the caller to hold the mutex. It records the misuse without stopping the call, which
    // goes on to act on the shared state.
    void check_current(const char* call) {
        if (number_ != state_->session_number) {
            state_->misuses.push_back(std::string(call) + " on a lost session");
        }
    }

    std::shared_ptr<State> state_;
    int number_;
    std::vector<std::uint8_t> pixels_;
    BgraImage image_;
};

class FakeOpener final : public DesktopDuplication {
  public:
    explicit FakeOpener(std::shared_ptr<State> state) : state_(std::move(state)) {}

    DuplicationOpening open(const DesktopRect& region) override {
        const std::lock_guard lock(state_->mutex);
        // The attempt and its region are recorded even when the script makes the open fail.
        ++state_->opens;
        state_->region = region;
        if (!state_->opens_script.empty()) {
            std::optional<DuplicationOpenFailure> outcome = std::move(state_->opens_script.front());
            state_->opens_script.pop_front();
            // A failure leaves held and session_number alone, so the session before it stays
            // current. A scripted nullopt falls through to a new session.
            if (outcome) return std::move(*outcome);
        }
        // A new duplication: a frame held by the one before is gone with it.
        state_->held = false;
        // Raising the number makes this session the current one and the older ones lost; the first
        // session gets 1.
        return std::make_unique<FakeSession>(state_, ++state_->session_number);
    }

  private:
    std::shared_ptr<State> state_;
};

}  // namespace

FakeDuplication::FakeDuplication() : state_(std::make_shared<State>()) {}

std::unique_ptr<DesktopDuplication> FakeDuplication::duplication() {
    // Scripts, counters and session numbers carry on from one opener to the next, and shared
    // ownership lets an opener outlive this object.
    return std::make_unique<FakeOpener>(state_);
}

SteadyTime FakeDuplication::now() const {
    const std::lock_guard lock(state_->mutex);
    // The real clock keeps running underneath, so two calls differ by the real time between them
    // plus what was added to waited.
    return std::chrono::steady_clock::now() + state_->waited;
}

void FakeDuplication::advance(std::chrono::milliseconds duration) {
    const std::lock_guard lock(state_->mutex);
    state_->waited += duration;
}

void FakeDuplication::push_open(std::optional<DuplicationOpenFailure> outcome) {
    const std::lock_guard lock(state_->mutex);
    state_->opens_script.push_back(std::move(outcome));
}

void FakeDuplication::push_frame(AcquiredFrame frame) {
    const std::lock_guard lock(state_->mutex);
    state_->frames.push_back(std::move(frame));
}

int FakeDuplication::opens() const {
    const std::lock_guard lock(state_->mutex);
    return state_->opens;
}

int FakeDuplication::acquires() const {
    const std::lock_guard lock(state_->mutex);
    return state_->acquires;
}

int FakeDuplication::frames_acquired() const {
    const std::lock_guard lock(state_->mutex);
    return state_->frames_acquired;
}

int FakeDuplication::frames_released() const {
    const std::lock_guard lock(state_->mutex);
    return state_->frames_released;
}

int FakeDuplication::copies() const {
    const std::lock_guard lock(state_->mutex);
    return state_->copies;
}

// Returns a copy made under the lock, so sessions on another thread can go on recording while the
// test looks at it.
std::vector<std::string> FakeDuplication::misuses() const {
    const std::lock_guard lock(state_->mutex);
    return state_->misuses;
}

DesktopRect FakeDuplication::region() const {
    const std::lock_guard lock(state_->mutex);
    return state_->region;
}

bool FakeDuplication::frame_held() const {
    const std::lock_guard lock(state_->mutex);
    return state_->held;
}

std::vector<std::chrono::milliseconds> FakeDuplication::acquire_timeouts() const {
    const std::lock_guard lock(state_->mutex);
    return state_->timeouts;
}

}  // namespace platform::fake
