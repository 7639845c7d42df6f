/*
 * Checks parse_sim_options with an empty argument list, with one that sets options to chosen
 * values, and with a table of lists it must refuse by throwing std::invalid_argument. The lists
 * hold the bare arguments with no program name in front. The tests share no state, so their order
 * doesn't matter.
 */
#include "meter_sim/sim_options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using meter_sim::parse_sim_options;

TEST(SimOptions, DefaultsWithoutArguments) {
    // The refusal table below leans on two of these defaults: its --hold-ms 700 row collides with
    // the 700 ms interval, and its --hold-key w row with the back key.
    const auto options = parse_sim_options({});
    EXPECT_FALSE(options.template_path.has_value());
    EXPECT_EQ(options.hold_ms, 20);
    EXPECT_EQ(options.count, 0);
    EXPECT_EQ(options.interval_ms, 700);
    EXPECT_EQ(options.back_key, "w");
    EXPECT_FALSE(options.hold_key.has_value());
    EXPECT_EQ(options.repress_ms, 0);
    EXPECT_FALSE(options.key_log);
}

TEST(SimOptions, EveryOptionIsRead) {
    // Values differ from the defaults checked above (10 against 20, 800 against 700), so an option
    // that was accepted but not stored would fail. -300 shows that a leading minus can belong to a
    // value; --key-log takes none.
    const auto options = parse_sim_options({"--write-template",
                                            "out/t.png",
                                            "--hold-ms",
                                            "10",
                                            "--count",
                                            "200",
                                            "--interval-ms",
                                            "800",
                                            "--start-delay-ms",
                                            "0",
                                            "--x",
                                            "-300",
                                            "--y",
                                            "40",
                                            "--back-key",
                                            "s",
                                            "--hold-key",
                                            "d",
                                            "--repress-ms",
                                            "150",
                                            "--meter",
                                            "either",
                                            "--key-log"});
    EXPECT_EQ(options.template_path, "out/t.png");
    EXPECT_EQ(options.hold_ms, 10);
    EXPECT_EQ(options.count, 200);
    EXPECT_EQ(options.interval_ms, 800);
    EXPECT_EQ(options.start_delay_ms, 0);
    EXPECT_EQ(options.x, -300);
    EXPECT_EQ(options.y, 40);
    EXPECT_EQ(options.back_key, "s");
    EXPECT_EQ(options.hold_key, "d");
    EXPECT_EQ(options.repress_ms, 150);
    EXPECT_EQ(options.meter, meter_sim::MeterChoice::Either);
    EXPECT_TRUE(options.key_log);
}

TEST(SimOptions, BadCommandLinesAreRefused) {
    // Each row breaks one rule and leaves the other options at their defaults. 12ms must fail
    // although it starts with a valid number, so trailing text counts as an error.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--count"},
        {"--count", "x"},
        {"--count", "-1"},
        {"--hold-ms", "0"},
        {"--hold-ms", "12ms"},
        {"--interval-ms", "0"},
        {"--hold-ms", "700"},  // not shorter than the interval
        {"--hold-key", "dd"},
        {"--hold-key", "w"},  // the back key
        {"--back-key", "1"},
        {"--meter", "layup"},
    };
    for (const auto& args : cases) {
        // The message prints the first argument, so a row must never be empty.
        EXPECT_THROW(parse_sim_options(args), std::invalid_argument) << args.front();
    }
}

}  // namespace
