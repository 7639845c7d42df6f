#include "support/fake_platform/fake_screen.h"

#include "platform/platform_error.h"

namespace platform::fake {

struct FakeScreen::State {
    mutable std::mutex mutex;
    std::array<std::uint8_t, BGRA_BYTES_PER_PIXEL> fill{0, 0, 0, 255};
    std::deque<std::variant<ScriptedImage, ScriptedFailure>> script;
    std::optional<std::string> open_failure;
    std::vector<GrabRequest> requests;
    int opened = 0;
};

namespace {

class FakeGrabber final : public ScreenGrabber {
  public:
    explicit FakeGrabber(std::shared_ptr<FakeScreen::State> state) : state_(std::move(state)) {}

    const BgraImage& grab(int x, int y, int width, int height) override {
        std::lock_guard lock(state_->mutex);
        state_->requests.push_back({x, y, width, height});
        if (width <= 0 || height <= 0) throw PlatformError("empty grab rectangle");
        if (!state_->script.empty()) {
            auto next = std::move(state_->script.front());
            state_->script.pop_front();
            if (auto* failure = std::get_if<ScriptedFailure>(&next)) {
                throw PlatformError(failure->message);
            }
            auto& image = std::get<ScriptedImage>(next);
            pixels_ = std::move(image.bgra);
            return publish(image.width, image.height);
        }
        pixels_.resize(static_cast<std::size_t>(width) * height * BGRA_BYTES_PER_PIXEL);
        for (std::size_t i = 0; i < pixels_.size(); i += BGRA_BYTES_PER_PIXEL) {
            std::copy(state_->fill.begin(), state_->fill.end(), pixels_.begin() + i);
        }
        return publish(width, height);
    }

  private:
    const BgraImage& publish(int width, int height) {
        image_ = {pixels_.data(), width, height,
                  static_cast<std::size_t>(width) * BGRA_BYTES_PER_PIXEL};
        return image_;
    }

    std::shared_ptr<FakeScreen::State> state_;
    std::vector<std::uint8_t> pixels_;
    BgraImage image_;
};

}  // namespace

FakeScreen::FakeScreen() : state_(std::make_shared<State>()) {}

std::unique_ptr<ScreenGrabber> FakeScreen::open_grabber() {
    std::lock_guard lock(state_->mutex);
    if (state_->open_failure) throw PlatformError(*state_->open_failure);
    ++state_->opened;
    return std::make_unique<FakeGrabber>(state_);
}

void FakeScreen::set_fill(std::array<std::uint8_t, BGRA_BYTES_PER_PIXEL> bgra) {
    std::lock_guard lock(state_->mutex);
    state_->fill = bgra;
}

void FakeScreen::push_image(ScriptedImage image) {
    std::lock_guard lock(state_->mutex);
    state_->script.emplace_back(std::move(image));
}

void FakeScreen::push_failure(std::string message) {
    std::lock_guard lock(state_->mutex);
    state_->script.emplace_back(ScriptedFailure{std::move(message)});
}

void FakeScreen::set_open_failure(std::optional<std::string> message) {
    std::lock_guard lock(state_->mutex);
    state_->open_failure = std::move(message);
}

std::vector<GrabRequest> FakeScreen::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

int FakeScreen::grabbers_opened() const {
    std::lock_guard lock(state_->mutex);
    return state_->opened;
}

}  // namespace platform::fake
