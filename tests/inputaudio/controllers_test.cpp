// Tilt controllers: name sanitising, the built-in accelerometer over a fake driver
// position file, and plug-in loading from the working folder.
#include "inputaudio/controllers.h"
#include "platform/win32/deviceio.h"
#include "platform/win32/plugins.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ControllerName, KeepsPrintableCharactersUpTo16) {
    struct Case {
        const char* name;
        const char* raw;
        const char* stored;
    } const cases[] = {
        {"plain", "ThinkPad", "ThinkPad"},
        {"tab dropped", "Tilt\tPad", "TiltPad"},
        {"cut at 16", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
        {"high characters dropped", "Caf\xE9 Pad", "Caf Pad"},
        {"16 counted after dropping",
         "\x01\x02"
         "ABCDEFGHIJKLMNOPQ",
         "ABCDEFGHIJKLMNOP"},
        {"DEL is kept",
         "A\x7F"
         "B",
         "A\x7F"
         "B"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(Controller_SanitizeName(c.raw), c.stored);
    }
    EXPECT_STREQ(Controller_SanitizeName(nullptr), "");
}

// --- The accelerometer -------------------------------------------------------------------

class AccelerometerFile {
public:
    AccelerometerFile() : dir_("accelerometer"), path_(dir_.File("position")) {
        Platform_SetAccelerometerPath(path_.c_str());
    }
    ~AccelerometerFile() { Platform_SetAccelerometerPath(nullptr); }
    void Write(const std::string& text) { std::ofstream(path_, std::ios::trunc) << text; }
    void Write(int x, int y) { Write("(" + std::to_string(x) + "," + std::to_string(y) + ")\n"); }
    void Remove() { fs::remove(path_); }

private:
    testsupport::ScratchDir dir_;
    std::string path_;
};

float ExpectedTilt(float units) {
    float f = units / 128.0f;
    f = std::fmax(-1.0f, std::fmin(1.0f, f));
    return static_cast<float>(std::asin(f) * 2.0 / 3.14159265358979323846);
}

TEST(Accelerometer, DriverReadingPutsYAtByte4AndXAtByte6) {
    AccelerometerFile file;
    file.Write(" ( -300 , 1234 )\n");
    HANDLE device = CreateFileA(SHOCKMGR_DEVICE_NAME, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    uint8_t reading[SHOCKMGR_READING_SIZE];
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device, SHOCKMGR_IOCTL_READ, nullptr, 0, reading, sizeof(reading),
                                &returned, nullptr));
    EXPECT_EQ(returned, 36u);
    EXPECT_EQ(static_cast<int16_t>(reading[4] | (reading[5] << 8)), 1234);
    EXPECT_EQ(static_cast<int16_t>(reading[6] | (reading[7] << 8)), -300);

    for (const char* broken : {"", "(12)", "12,13", "(a,b)", "(1,2"}) {
        SCOPED_TRACE(broken);
        file.Write(broken);
        EXPECT_FALSE(DeviceIoControl(device, SHOCKMGR_IOCTL_READ, nullptr, 0, reading,
                                     sizeof(reading), &returned, nullptr));
        EXPECT_EQ(returned, 0u);
    }
    EXPECT_FALSE(
        DeviceIoControl(device, 0x1234, nullptr, 0, reading, sizeof(reading), &returned, nullptr));
    EXPECT_FALSE(
        DeviceIoControl(device, SHOCKMGR_IOCTL_READ, nullptr, 0, reading, 8, &returned, nullptr));
    EXPECT_TRUE(CloseHandle(device));
    EXPECT_FALSE(DeviceIoControl(device, SHOCKMGR_IOCTL_READ, nullptr, 0, reading, sizeof(reading),
                                 &returned, nullptr));
    EXPECT_EQ(
        CreateFileA("\\\\.\\NoSuchDevice", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The centre is kept for the whole process, so the whole story runs in one test.
TEST(Accelerometer, CentresOnTheFirstReadingsAndMapsThroughAsin) {
    AccelerometerFile file;
    file.Remove();
    EXPECT_EQ(ThinkPad_IsAvailable(), 0);
    EXPECT_EQ(ThinkPad_Start(), 0);
    float x = 7.0f, y = 7.0f;
    EXPECT_EQ(ThinkPad_Read(&x, &y), 0); // not open: untouched
    EXPECT_EQ(x, 7.0f);

    file.Write(500, 300);
    EXPECT_EQ(ThinkPad_IsAvailable(), 1);
    EXPECT_EQ(ThinkPad_Read(&x, &y), 0); // asking did not leave it open
    ASSERT_EQ(ThinkPad_Start(), 1);
    EXPECT_STREQ(ThinkPad_GetName(), "ThinkPad");

    // Five readings: the centre is their mean, 504.
    const int firstX[5] = {500, 502, 504, 506, 508};
    for (int i = 0; i < 5; ++i) {
        file.Write(firstX[i], 300);
        ASSERT_EQ(ThinkPad_Read(&x, &y), 1);
    }
    EXPECT_FLOAT_EQ(x, ExpectedTilt(4.0f)); // 508 - 504
    EXPECT_EQ(y, 0.0f);

    // Stopping and starting keeps the centre; readings 6 to 11 still count.
    ThinkPad_Stop();
    ASSERT_EQ(ThinkPad_Start(), 1);
    for (int i = 5; i < 11; ++i) {
        file.Write(504, 300);
        ASSERT_EQ(ThinkPad_Read(&x, &y), 1);
    }
    EXPECT_EQ(x, 0.0f);

    // From the 12th reading on the centre no longer moves.
    file.Write(504 + 64, 300 - 64);
    ASSERT_EQ(ThinkPad_Read(&x, &y), 1);
    EXPECT_NEAR(x, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(y, -1.0f / 3.0f, 1e-6f);
    file.Write(504 + 64, 300);
    ASSERT_EQ(ThinkPad_Read(&x, &y), 1);
    EXPECT_NEAR(x, 1.0f / 3.0f, 1e-6f);

    // 128 units and beyond are full tilt.
    file.Write(504 + 200, 300 - 200);
    ASSERT_EQ(ThinkPad_Read(&x, &y), 1);
    EXPECT_NEAR(x, 1.0f, 1e-6f);
    EXPECT_NEAR(y, -1.0f, 1e-6f);
    EXPECT_TRUE(std::isfinite(x));
    file.Write(32767, -32768);
    ASSERT_EQ(ThinkPad_Read(&x, &y), 1);
    EXPECT_NEAR(x, 1.0f, 1e-6f);
    EXPECT_NEAR(y, -1.0f, 1e-6f);

    // A reading of zero bytes: level, and Read still succeeds.
    file.Write("");
    x = y = 0.5f;
    ASSERT_EQ(ThinkPad_Read(&x, &y), 1);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);

    ThinkPad_Stop();
    EXPECT_EQ(ThinkPad_Read(&x, &y), 0);
}

// --- Plug-ins ----------------------------------------------------------------------------

// A scratch working folder for the plug-in search; the process's working folder is put
// back afterwards.
class PluginFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
    }
    void TearDown() override {
        DllControllers_Close();
        fs::current_path(previous_);
    }
    void Place(const char* built, const char* asName) {
        fs::copy_file(built, fs::path(folder_.path()) / asName,
                      fs::copy_options::overwrite_existing);
    }

    testsupport::ScratchDir folder_{"plugins"};
    fs::path previous_;
};

TEST_F(PluginFolder, LoadsCompletePluginsAndRefusesOneWithoutCenter) {
    Place(TILTORA_TEST_PLUGIN_COMPLETE, "TiltoraController_Complete.so");
    Place(TILTORA_TEST_PLUGIN_NOCENTER, "TiltoraController_NoCenter.so");
    // Not a library, and a folder with a matching name: both skipped.
    std::ofstream(fs::path(folder_.path()) / "TiltoraController_Junk.so") << "not a library";
    fs::create_directory(fs::path(folder_.path()) / "TiltoraController_Folder.so");
    // The wrong extension is not looked at.
    Place(TILTORA_TEST_PLUGIN_COMPLETE, "TiltoraController_Other.dll");

    DllControllers_Init("");
    ASSERT_EQ(gControllers.count, 2u);
    EXPECT_EQ(gControllers[0].module, nullptr); // the built-in controller comes first
    EXPECT_STREQ(gControllers[0].GetName(), "ThinkPad");
    const SController& plugin = gControllers[1];
    EXPECT_NE(plugin.module, nullptr);
    EXPECT_STREQ(Controller_SanitizeName(plugin.GetName()), "TestPad  Control");
    EXPECT_NE(plugin.Center, nullptr);
    EXPECT_EQ(gSelectedController, -1); // nothing configured
    EXPECT_EQ(Controllers_Selected(), nullptr);
    EXPECT_EQ(Controllers_AnyAvailable(), 1);
}

TEST_F(PluginFolder, StartsTheFirstControllerWithTheConfiguredName) {
    // Two copies with the same name: only the first in table order is started.
    Place(TILTORA_TEST_PLUGIN_COMPLETE, "TiltoraController_A.so");
    Place(TILTORA_TEST_PLUGIN_COMPLETE, "TiltoraController_B.so");
    DllControllers_Init("TestPad  Control");
    ASSERT_EQ(gControllers.count, 3u);
    ASSERT_EQ(gSelectedController, 1);
    ASSERT_EQ(Controllers_Selected(), &gControllers[1]);
    float x = 0.0f, y = 0.0f;
    gControllers[1].Read(&x, &y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, -0.5f);
    gControllers[2].Read(&x, &y);
    EXPECT_EQ(x, 0.0f); // never started

    DllControllers_Close();
    EXPECT_EQ(gSelectedController, -1);
    EXPECT_EQ(gControllers.count, 0u);

    // A name no controller has leaves the mouse in charge.
    DllControllers_Init("Missing");
    EXPECT_EQ(gSelectedController, -1);
}

// Controller records of the test's own, saying what was asked of them.
std::vector<std::string> gAsked;

template <int kId>
struct SFakeController {
    static const char* Name() {
        return kId == 1 ? "Fake One" : kId == 2 ? "Fake Two" : "Fake Three";
    }
    static int IsAvailable() {
        gAsked.push_back(std::string(Name()) + " IsAvailable");
        return available;
    }
    static int Start() { return 1; }
    static void Stop() { gAsked.push_back(std::string(Name()) + " Stop"); }
    static void Play() {}
    static int Read(float*, float*) { return 1; }
    static void Center() {}
    static SController Record() {
        return {nullptr, Name, IsAvailable, Start, Stop, Play, Read, Center};
    }
    static int available;
};
template <int kId>
int SFakeController<kId>::available = 0;
using FakeOne = SFakeController<1>;
using FakeTwo = SFakeController<2>;
using FakeThree = SFakeController<3>;

// The table with the built-in controller (no accelerometer here) and the fakes given.
void BuildTable(std::initializer_list<SController> fakes) {
    DllControllers_Init("");
    for (const SController& fake : fakes)
        Controllers_Add(fake);
    gAsked.clear();
}

TEST_F(PluginFolder, AnyAvailableAsksInTableOrderUntilOneSaysYes) {
    AccelerometerFile accelerometer;
    accelerometer.Remove(); // no driver: the built-in controller cannot be used
    FakeOne::available = 0;
    FakeTwo::available = 1;
    FakeThree::available = 1;
    BuildTable({FakeOne::Record(), FakeTwo::Record(), FakeThree::Record()});
    EXPECT_EQ(Controllers_AnyAvailable(), 1);
    EXPECT_EQ(gAsked, (std::vector<std::string>{"Fake One IsAvailable", "Fake Two IsAvailable"}));

    FakeTwo::available = 0;
    FakeThree::available = 0;
    gAsked.clear();
    EXPECT_EQ(Controllers_AnyAvailable(), 0);
    EXPECT_EQ(gAsked.size(), 3u);

    // The built-in controller answers for the accelerometer, and asking leaves the device
    // as it found it: closed.
    accelerometer.Write(10, 20);
    BuildTable({FakeOne::Record()});
    EXPECT_EQ(Controllers_AnyAvailable(), 1);
    EXPECT_TRUE(gAsked.empty()); // the first entry said yes
    float x = 0.5f, y = 0.5f;
    EXPECT_EQ(ThinkPad_Read(&x, &y), 0);
    EXPECT_EQ(x, 0.5f);
}

TEST_F(PluginFolder, CloseStopsOnlyTheStartedControllerAndUnloadsThePlugins) {
    Place(TILTORA_TEST_PLUGIN_COMPLETE, "TiltoraController_A.so");
    Place(TILTORA_TEST_PLUGIN_COMPLETE, "TiltoraController_B.so");
    DllControllers_Init("");
    ASSERT_EQ(gControllers.count, 3u);
    const HMODULE first = gControllers[1].module;
    const HMODULE second = gControllers[2].module;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Controllers_Add(FakeOne::Record());
    Controllers_Add(FakeTwo::Record());
    gSelectedController = 4; // as the options page leaves it after a switch
    gAsked.clear();

    DllControllers_Close();
    EXPECT_EQ(gAsked, std::vector<std::string>{"Fake Two Stop"});
    EXPECT_EQ(gSelectedController, -1);
    EXPECT_EQ(gControllers.count, 0u);
    EXPECT_EQ(Controllers_Selected(), nullptr);
    // Both libraries were freed: freeing them again fails.
    EXPECT_FALSE(Platform_FreePlugin(first));
    EXPECT_FALSE(Platform_FreePlugin(second));

    // With nothing started nothing is stopped; closing twice is harmless.
    BuildTable({FakeOne::Record()});
    DllControllers_Close();
    DllControllers_Close();
    EXPECT_TRUE(gAsked.empty());
}

TEST_F(PluginFolder, LoadsOnlyByExplicitPath) {
    Place(TILTORA_TEST_PLUGIN_COMPLETE, "TiltoraController_Complete.so");
    // A bare name would let the library search path choose the file.
    EXPECT_EQ(Platform_LoadPlugin("TiltoraController_Complete.so"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(Platform_LoadPlugin(".\\TiltoraController_Missing.so"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    HMODULE module = Platform_LoadPlugin(".\\TiltoraController_Complete.so");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(Platform_PluginSymbol(module, "Read"), nullptr);
    // Exported by the C library the plug-in depends on, not by the plug-in.
    EXPECT_EQ(Platform_PluginSymbol(module, "malloc"), nullptr);
    EXPECT_EQ(Platform_PluginSymbol(module, "NoSuchExport"), nullptr);
    EXPECT_TRUE(Platform_FreePlugin(module));
    EXPECT_FALSE(Platform_FreePlugin(module));
}

} // namespace
