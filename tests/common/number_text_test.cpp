/*
 * Pins down which texts the number parsers accept, from the plain parsers that return an empty
 * optional to the detection wrappers that throw. One table drives the whole-number parser in both
 * digit forms, so each row shows where the two agree and where they part. The decimal parser has
 * its own table, and the last test checks the wrappers' messages and the narrower range of int.
 */
#include "common/number_text.h"

#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "detection/required_number.h"

namespace common {
namespace {

// Both limits are accepted and the next value beyond each is refused. MIN has no positive
// counterpart in long long, so a parser that reads the digits first and negates afterwards would
// fail on it.
constexpr long long MAX = std::numeric_limits<long long>::max();
constexpr long long MIN = std::numeric_limits<long long>::min();

// An empty optional means the text is refused. "1_920" is refused in the first form and gives 1920
// in the second, while "1__0" is refused in both.
struct WholeNumberCase {
    const char* text;
    std::optional<long long> ascii_only;
    std::optional<long long> also_full_width;
};

// What the settings and the control window's fields read (AsciiOnly) and what
// the template scaler's size fields read (AlsoFullWidth).
const WholeNumberCase WHOLE_NUMBER_CASES[] = {
    {"1920", 1920, 1920},
    {" 1920\t", 1920, 1920},
    {"+5", 5, 5},
    {"-3", -3, -3},
    {" -3 ", -3, -3},
    {"0", 0, 0},
    {"007", 7, 7},
    {"1_920", std::nullopt, 1920},
    {"１９２０", std::nullopt, 1920},  // full-width digits
    {"１2", std::nullopt, 12},
    {"\u30001080\u3000", std::nullopt, 1080},  // ideographic spaces
    {"\u00a01080", std::nullopt, 1080},        // no-break space
    {"9223372036854775807", MAX, MAX},
    {"-9223372036854775808", MIN, MIN},
    {"9223372036854775808", std::nullopt, std::nullopt},
    {"-9223372036854775809", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"   ", std::nullopt, std::nullopt},
    {"+", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {"+-1", std::nullopt, std::nullopt},
    {"--1", std::nullopt, std::nullopt},
    {"- 1", std::nullopt, std::nullopt},
    {"12.0", std::nullopt, std::nullopt},
    {"1.0", std::nullopt, std::nullopt},
    {"1e3", std::nullopt, std::nullopt},
    {"0x10", std::nullopt, std::nullopt},
    {"abc", std::nullopt, std::nullopt},
    {"12abc", std::nullopt, std::nullopt},
    {"1 2", std::nullopt, std::nullopt},
    {"1__0", std::nullopt, std::nullopt},
    {"_1", std::nullopt, std::nullopt},
    {"1_", std::nullopt, std::nullopt},
    {"\xef\xbc", std::nullopt, std::nullopt},  // cut-off full-width character
};

TEST(ParseWholeNumber, AcceptsTypedWholeNumbersOnly) {
    for (const auto& c : WHOLE_NUMBER_CASES) {
        // The call without a digit form must act like AsciiOnly, so both are held against the same
        // column.
        EXPECT_EQ(parse_whole_number(c.text), c.ascii_only) << '"' << c.text << '"';
        EXPECT_EQ(parse_whole_number(c.text, DigitForms::AsciiOnly), c.ascii_only)
            << '"' << c.text << '"';
        EXPECT_EQ(parse_whole_number(c.text, DigitForms::AlsoFullWidth), c.also_full_width)
            << '"' << c.text << '"';
    }
}

TEST(ParseDecimal, AcceptsFiniteDecimalsOnly) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"0.9", 0.9},
        {" 0.8 ", 0.8},
        {"1", 1.0},
        {"-0.5", -0.5},
        {"+0.5", 0.5},
        {"1e-1", 0.1},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"0.9x", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
        {"０.9", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // Compares exactly, without a tolerance: "1e-1" has to give the same double as the literal
        // 0.1. "1e999" is well formed but too large for a double, and must come back empty rather
        // than as infinity.
        EXPECT_EQ(parse_decimal(text), expected) << '"' << text << '"';
    }
}

TEST(NumberTextError, NamesTheTextThatCouldNotBeRead) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case whole[] = {{"1.0", "'1.0' 不是整数"}, {"", "'' 不是整数"}};
    for (const Case& c : whole) {
        try {
            detection::required_whole_number(c.text);
            // Reached only when nothing was thrown; without it a call that accepts the text would
            // pass unnoticed.
            ADD_FAILURE() << c.text;
        } catch (const detection::NumberTextError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_EQ(detection::required_int(" 42 "), 42);
    // One more than the largest 32-bit int. It still fits long long, so the refusal has to come
    // from the narrowing to int and not from reading the digits.
    EXPECT_THROW(detection::required_int("2147483648"), detection::NumberTextError);
    EXPECT_DOUBLE_EQ(detection::required_decimal("0.8"), 0.8);
    EXPECT_THROW(detection::required_decimal("0,8"), detection::NumberTextError);
}

}  // namespace
}  // namespace common
