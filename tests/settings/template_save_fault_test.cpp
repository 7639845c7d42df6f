// Template and preferences saves killed at random moments: the template and
// every backup are whole pictures, the preferences parse, and the start's
// clean-up leaves nothing but whole files.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "common/atomic_file.h"
#include "imaging/template_files.h"
#include "settings/preferences.h"
#include "settings/template_sets.h"
#include "support/forked_call.h"
#include "support/settings_test_support.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using test_support::ForkedCall;
using testing::TempDir;

constexpr int KILL_ROUNDS = 60;
constexpr std::chrono::microseconds MAX_KILL_DELAY{30'000};

cv::Mat solid(const cv::Scalar& colour) {
    return cv::Mat(24, 64, CV_8UC3, colour);
}

// Kills `body`, which saves for ever, after a random delay; the child must
// have been killed, never ended by itself.
void kill_during(const std::function<void()>& body, std::mt19937& random) {
    std::uniform_int_distribution<std::int64_t> delay_us(0, MAX_KILL_DELAY.count());
    ForkedCall writer([&](const ForkedCall::Report&) {
        for (;;) body();
        return 1;
    });
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    writer.kill();
    const int status = writer.wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
}

TEST(TemplateSaveFaults, KilledSavesLeaveWholePicturesAndTheStartCleansTheRest) {
    TempDir dir;
    const fs::path model = dir.file("model");
    const fs::path templ = model / "1k.png";
    const cv::Mat red = solid({0, 0, 255});
    const cv::Mat blue = solid({255, 0, 0});
    imaging::save_template_file(templ, red);
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);

    for (int round = 0; round < KILL_ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        kill_during([&] { imaging::save_template_file(templ, round % 2 ? red : blue); }, random);
        imaging::remove_template_leftovers(model);
        for (const auto& entry : fs::directory_iterator(model)) {
            // Only the template and its backups are left, each a whole picture.
            const cv::Mat read = cv::imread(entry.path().string(), cv::IMREAD_COLOR);
            ASSERT_FALSE(read.empty()) << entry.path();
            ASSERT_TRUE(cv::norm(read, red, cv::NORM_INF) == 0 ||
                        cv::norm(read, blue, cv::NORM_INF) == 0)
                << entry.path();
        }
        // Many backups pile up by design; keep the folder small between rounds.
        for (const auto& entry : fs::directory_iterator(model)) {
            if (entry.path() != templ) fs::remove(entry.path());
        }
    }
}

TEST(TemplateSaveFaults, KilledPreferencesSavesLeaveAFileThatParses) {
    TempDir dir;
    const fs::path file = dir.file(PREFERENCES_FILE);
    const TemplateSetPreferences one{"扣篮", {{"罚球", "model/1k_extra_1.png"}}};
    const TemplateSetPreferences two{"扣篮", {}};
    save_template_set_preferences(file, "1k", one);
    const std::uint32_t seed = std::random_device{}();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);

    for (int round = 0; round < KILL_ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        kill_during([&] { save_template_set_preferences(file, "1k", round % 2 ? one : two); },
                    random);
        const TemplateSetPreferences read = template_set_preferences(file, "1k");
        ASSERT_TRUE(read == one || read == two);
        ASSERT_TRUE(check_preferences_file(file).clean());
        common::remove_stale_temporaries(file);
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            ASSERT_EQ(entry.path(), file) << "left after the clean-up";
        }
    }
}

}  // namespace
}  // namespace settings
