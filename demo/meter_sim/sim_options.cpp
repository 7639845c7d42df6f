/*
 * Turns the command-line words into SimOptions in one pass, then checks the combinations that no
 * single option can judge. A word is compared with the known names, and a helper takes the
 * following word where a value is needed. Bad input ends in std::invalid_argument with a message
 * for the user, so a caller gets either a complete set of options or an exception. The run's
 * timing code relies on the limits enforced here.
 */
#include "meter_sim/sim_options.h"

#include <charconv>
#include <stdexcept>

namespace meter_sim {
namespace {

enum class Sign { NonNegative, Positive, Any };

// from_chars takes no leading space or plus sign and stops at the first character that does not
// fit, so `end` must be the end of the text: 20ms stops after 20 and is refused. Empty text and
// numbers too large for an int come back as errors and get the same message.
int parse_int(const std::string& option, const std::string& text, Sign sign) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) {
        throw std::invalid_argument(option + ": not an integer: '" + text + "'");
    }
    if ((sign == Sign::NonNegative && value < 0) || (sign == Sign::Positive && value <= 0)) {
        throw std::invalid_argument(option + ": out of range: " + text);
    }
    return value;
}

bool is_key_name(const std::string& text) {
    return text.size() == 1 && text[0] >= 'a' && text[0] <= 'z';
}

}  // namespace

// The defaults are written out by hand, so a changed default must be changed here too; the names
// must agree with the comparisons in parse_sim_options.
const char* const SIM_USAGE =
    "usage: meter-sim [options]\n"
    "  --write-template PATH  write the release template PNG and exit\n"
    "  --hold-ms N            release picture shown for N ms (default 20)\n"
    "  --count N              appearances, then a summary and exit (default 0: until a signal)\n"
    "  --interval-ms N        time between appearances (default 700)\n"
    "  --start-delay-ms N     time before the first appearance (default 1000)\n"
    "  --x X --y Y            window position, desktop pixels (default 690, 252)\n"
    "  --back-key K           key expected after each appearance (default w)\n"
    "  --hold-key K           hold key K through XTest from start to end\n"
    "  --repress-ms N         press the held key again once it has been up N ms (default off)\n"
    "  --scene demo|court     still demo court (default) or a panning court with players\n"
    "  --meter dunk|free-throw|either  which release picture (default dunk; either:\n"
    "                         dunk and free throw in turn); also the one --write-template writes\n"
    "  --no-meter             court scene without the meter (runs until a signal)\n"
    "  --key-log              print every key event received\n";

// Expects the words without the program name. A repeated option overwrites its earlier value.
SimOptions parse_sim_options(const std::vector<std::string>& args) {
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Moves i onto the value, so the loop goes on behind it. The next word is taken as it
        // stands: --write-template --help sets the path to --help. `option` was bound before i
        // moved, so messages still name the right option.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(option + ": missing value");
            return args[++i];
        };
        const auto key_value = [&]() {
            const std::string& key = value();
            if (!is_key_name(key))
                throw std::invalid_argument(option + ": not a letter key: '" + key + "'");
            return key;
        };
        if (option == "--write-template") {
            options.template_path = value();
        } else if (option == "--hold-ms") {
            options.hold_ms = parse_int(option, value(), Sign::Positive);
        } else if (option == "--count") {
            options.count = parse_int(option, value(), Sign::NonNegative);
        } else if (option == "--interval-ms") {
            // Must not be 0, because the run divides by it to find the fill.
            options.interval_ms = parse_int(option, value(), Sign::Positive);
        } else if (option == "--start-delay-ms") {
            options.start_delay_ms = parse_int(option, value(), Sign::NonNegative);
        } else if (option == "--x") {
            options.x = parse_int(option, value(), Sign::Any);
        } else if (option == "--y") {
            options.y = parse_int(option, value(), Sign::Any);
        } else if (option == "--back-key") {
            options.back_key = key_value();
        } else if (option == "--hold-key") {
            options.hold_key = key_value();
        } else if (option == "--repress-ms") {
            // 0 leaves pressing again switched off; without --hold-key the value has no effect.
            options.repress_ms = parse_int(option, value(), Sign::NonNegative);
        } else if (option == "--scene") {
            const std::string& scene = value();
            if (scene == "demo") {
                options.scene = Scene::Demo;
            } else if (scene == "court") {
                options.scene = Scene::Court;
            } else {
                throw std::invalid_argument(option + ": not demo or court: '" + scene + "'");
            }
        } else if (option == "--meter") {
            const std::string& meter = value();
            if (meter == "dunk") {
                options.meter = MeterChoice::Dunk;
            } else if (meter == "free-throw") {
                options.meter = MeterChoice::FreeThrow;
            } else if (meter == "either") {
                options.meter = MeterChoice::Either;
            } else {
                throw std::invalid_argument(option + ": not dunk, free-throw or either: '" + meter +
                                            "'");
            }
        } else if (option == "--no-meter") {
            options.no_meter = true;
        } else if (option == "--key-log") {
            options.key_log = true;
        } else if (option == "--help" || option == "-h") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option '" + option + "'");
        }
    }
    // Checked after the loop, so the order of the options does not matter. A picture has to be
    // hidden before the next can be shown, so the hold must end within the interval. With the
    // default hold of 20 ms, --interval-ms 20 alone is refused.
    if (options.hold_ms >= options.interval_ms) {
        throw std::invalid_argument("--hold-ms must be shorter than --interval-ms");
    }
    // Leaving the meter out is a choice passed to the court's renderer; the demo scene draws it
    // regardless.
    if (options.no_meter && options.scene != Scene::Court) {
        throw std::invalid_argument("--no-meter needs --scene court");
    }
    // No picture would be counted, so a run with a count would not reach its end.
    if (options.no_meter && options.count != 0) {
        throw std::invalid_argument("--no-meter shows no appearances: leave --count out");
    }
    // Keys are recorded by name, so events of one key used for both purposes could not be told
    // apart. With the default back key w, --hold-key w is refused.
    if (options.hold_key && *options.hold_key == options.back_key) {
        throw std::invalid_argument("--hold-key must differ from the back key");
    }
    return options;
}

}  // namespace meter_sim
