// Runtime options that every test binary of the ASan tree starts with, so that
// a binary run by hand behaves as under CTest. The *_OPTIONS environment
// variables still override them.

// The sanitizer runtimes look these functions up by name.
extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

}  // extern "C"
