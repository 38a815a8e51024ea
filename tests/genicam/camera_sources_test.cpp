// The --cameras list: its words, and that only what it names is listed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/command_line.h"
#include "fake_camera.h"
#include "nimbrel/camera_model.h"
#include "nimbrel/camera_sources.h"

namespace genicam_test {
namespace {

using nimbrel::CameraSources;

struct SourcesCase {
    const char* name;
    const char* text;
    std::optional<CameraSources> expected;
};

class SourcesList : public ::testing::TestWithParam<SourcesCase> {};

TEST_P(SourcesList, ReadsEachWordOrRefusesTheList) {
    EXPECT_EQ(nimbrel::ParseCameraSources(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, SourcesList,
    ::testing::Values(SourcesCase{"Sim", "sim", CameraSources{true, false, false}},
                      SourcesCase{"Genicam", "genicam", CameraSources{false, true, false}},
                      SourcesCase{"Fake", "genicam-fake", CameraSources{false, false, true}},
                      SourcesCase{"SimAndFake", "sim,genicam-fake", CameraSources{true, false, true}},
                      SourcesCase{"All", "genicam,sim,genicam-fake", CameraSources{true, true, true}},
                      SourcesCase{"Empty", "", std::nullopt},
                      SourcesCase{"EmptyWord", "sim,", std::nullopt},
                      SourcesCase{"Unknown", "gige", std::nullopt},
                      SourcesCase{"WrongCase", "SIM", std::nullopt},
                      SourcesCase{"Spaces", "sim, genicam", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, DefaultIsTheSimulatedBench) {
    const CommandLine line = ParseCommandLine({"quorvane"});
    EXPECT_EQ(line.cameras, (CameraSources{true, false, false}));
}

TEST(CommandLine, CamerasOptionChoosesTheSources) {
    const CommandLine line = ParseCommandLine({"quorvane", "--cameras", "sim,genicam-fake"});
    EXPECT_EQ(line.cameras, (CameraSources{true, false, true}));
}

TEST(CommandLine, HelpDescribesTheOptionAndEndsTheProgram) {
    const CommandLine line = ParseCommandLine({"/opt/q/quorvane", "--help"});
    EXPECT_FALSE(line.cameras);
    EXPECT_EQ(line.exitCode, 0);
    EXPECT_TRUE(line.text.contains("--cameras <sources>")) << line.text.toStdString();
    EXPECT_TRUE(line.text.contains("genicam-fake"));
    EXPECT_TRUE(line.text.startsWith("Usage: quorvane ")) << line.text.toStdString();
}

TEST(CommandLine, UnknownSourceEndsTheProgramWithAnError) {
    const CommandLine line = ParseCommandLine({"quorvane", "--cameras=usb"});
    EXPECT_FALSE(line.cameras);
    EXPECT_EQ(line.exitCode, 2);
    EXPECT_TRUE(line.text.contains("usb"));
}

class SourcesListed : public GenicamTest {};

TEST_F(SourcesListed, FakeOnlyListsTheFakeCameraWithItsNameAndId) {
    CameraEntry entries[NIMBREL_MAX] = {};
    ASSERT_EQ(Nimbrel_EnumV2(entries), 1u);
    EXPECT_EQ(std::u16string(entries[0].displayname), kFakeName);
    EXPECT_EQ(std::u16string(entries[0].id), kFakeId);
}

TEST_F(SourcesListed, SimulatedCamerasComeFirst) {
    nimbrel::UseCameraSources({true, false, true});
    CameraEntry entries[NIMBREL_MAX] = {};
    ASSERT_EQ(Nimbrel_EnumV2(entries), 3u);
    EXPECT_EQ(std::u16string(entries[0].id), nimbrel::ColourFiveMegapixelModel().id);
    EXPECT_EQ(std::u16string(entries[1].id), nimbrel::FullHdModel().id);
    EXPECT_EQ(std::u16string(entries[2].id), kFakeId);
}

TEST_F(SourcesListed, ChangingTheSourcesClosesOpenHandles) {
    OpenFake();
    nimbrel::UseCameraSources({true, false, false});
    int w = 0, ht = 0;
    EXPECT_EQ(Nimbrel_get_Size(h, &w, &ht), static_cast<HRESULT>(0x80070006u));
    EXPECT_EQ(Nimbrel_Open(kFakeId.c_str()), nullptr) << "the fake camera is not listed";
    h = nullptr;
}

}  // namespace
}  // namespace genicam_test
