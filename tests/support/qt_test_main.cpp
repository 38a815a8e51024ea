// Test entry point: every test runs with a QApplication on the main thread,
// which is the program's user-interface thread, on Qt's offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>

#include <filesystem>

// The sanitizers read their options before main; the suppression files live in
// the source tree, so every way of starting a test finds them.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_options() {
    return "suppressions=" QUORVANE_TSAN_SUPPRESSIONS;
}
#endif
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_options() {
    return "suppressions=" QUORVANE_LSAN_SUPPRESSIONS;
}
#endif

namespace {

void SetIfUnset(const char* name, const QByteArray& value) {
    if (!qEnvironmentVariableIsSet(name)) qputenv(name, value);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // listing needs no display
    SetIfUnset("QT_QPA_PLATFORM", "offscreen");
    SetIfUnset("QT_SCALE_FACTOR", "1");
    // Qt wants a runtime folder only its user can enter (0700).
    std::filesystem::create_directories(QUORVANE_TEST_RUNTIME_DIR);
    std::filesystem::permissions(QUORVANE_TEST_RUNTIME_DIR, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    SetIfUnset("XDG_RUNTIME_DIR", QUORVANE_TEST_RUNTIME_DIR);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
