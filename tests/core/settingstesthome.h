// A scratch home for the tests of the settings, the registry value and the data folders:
// XDG_DATA_HOME and XDG_CONFIG_HOME point into a folder under the test's working folder,
// so that nothing touches the real home. The per-user folder is computed once per
// process, so the variables are set during static initialisation, before any test can
// ask for it, and stay for the whole process.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace settingstest {

class CTestHome {
public:
    CTestHome() {
        namespace fs = std::filesystem;
        // ctest runs test processes side by side in one working folder: one home each.
        std::random_device entropy;
        const std::string suffix = std::to_string(entropy()) + "_" + std::to_string(entropy());
        root_ = (fs::current_path() / ("scratch_settings_home_" + suffix)).string();
        fs::remove_all(root_);
        fs::create_directories(root_);
        dataHome_ = root_ + "/data";
        configHome_ = root_ + "/config";
        setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    }
    ~CTestHome() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::string& Root() const { return root_; }
    const std::string& DataHome() const { return dataHome_; }
    const std::string& ConfigHome() const { return configHome_; }
    // Where the game's per-user folder lands on disk.
    std::string UserFolder() const { return dataHome_ + "/Dremvo Interactive/Tiltora to Win"; }
    std::string SettingsFile() const { return UserFolder() + "/Tiltora.cfg"; }
    std::string RegistryFile(const char* root) const {
        return configHome_ + "/Dremvo Interactive/Tiltora to Win/" + root + ".reg";
    }

private:
    std::string root_;
    std::string dataHome_;
    std::string configHome_;
};

inline CTestHome& TestHome() {
    static CTestHome home;
    return home;
}

// Makes sure the variables are set before main, whichever test runs first.
static const bool kTestHomeReady = (TestHome(), true);

} // namespace settingstest
