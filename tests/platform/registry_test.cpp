/*
 * Exercises the registry calls against key files kept under XDG_CONFIG_HOME and against a
 * read-only processor description taken from a cpuinfo text. RegistryTest moves XDG_CONFIG_HOME to
 * a scratch folder, gathers the handles its Open helper makes and closes them before putting the
 * variable back; HardwareKeyTest adds a cpuinfo file with known contents. Several tests write
 * through one handle and read through a second, or look at the file itself, to show that the data
 * went to disk and not just into the handle. The last test uses no fixture and compares with the
 * machine's real /proc/cpuinfo.
 */
#include "platform/win32/registry.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// ctest runs the tests side by side: each gets a scratch folder of its own.
const char* TestName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

const char kGameKey[] = "Software\\Dremvo Interactive\\Tiltora to Win";

// Points XDG_CONFIG_HOME at a scratch folder for the test and back afterwards.
class RegistryTest : public ::testing::Test {
protected:
    // The test framework sets the current test before it constructs the fixture, so TestName
    // already works here.
    RegistryTest() : scratch(std::string("registry_") + TestName()) {}
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Unset and empty are different states of the variable, so the flag is kept beside the
        // text. The text is copied because setenv may invalidate the pointer that getenv returned.
        hadOld = old != nullptr;
        if (old)
            oldValue = old;
        setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
    }
    void TearDown() override {
        // Tests that use Open must not close the handle themselves, as a second RegCloseKey on it
        // would fail.
        for (HKEY key : opened)
            RegCloseKey(key);
        if (hadOld)
            setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // Creates or opens a key and leaves its closing to TearDown. It uses EXPECT because ASSERT
    // works only in functions that return void; after a failure the caller goes on with whatever
    // handle came back, possibly null.
    HKEY Open(HKEY root, const char* path, REGSAM access = KEY_ALL_ACCESS,
              DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                  &key, disposition),
                  ERROR_SUCCESS);
        if (key)
            opened.push_back(key);
        return key;
    }
    // The leading "Software" of the key path does not appear on disk. The remaining parts become
    // folders, and the root gives the file its name, so the same path under two roots shares a
    // folder but not a file.
    std::string GameKeyFile(const char* root) const {
        return scratch.path() + "/Dremvo Interactive/Tiltora to Win/" + root + ".reg";
    }

    testsupport::ScratchDir scratch;
    bool hadOld = false;
    std::string oldValue;
    std::vector<HKEY> opened;
};

TEST_F(RegistryTest, KeyIsCreatedOnceAsAFileOfItsRoot) {
    DWORD disposition = 0;
    Open(HKEY_CURRENT_USER, kGameKey, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The file must exist as soon as the key is created, before any value is set.
    EXPECT_TRUE(fs::exists(GameKeyFile("HKEY_CURRENT_USER")));
    EXPECT_FALSE(fs::exists(GameKeyFile("HKEY_LOCAL_MACHINE")));
    // disposition still holds REG_CREATED_NEW_KEY from the first call, so the check below also
    // proves that the second call writes it.
    Open(HKEY_CURRENT_USER, kGameKey, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    Open(HKEY_LOCAL_MACHINE, kGameKey, KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY) << "the roots are separate";
}

TEST_F(RegistryTest, DwordRoundTripAndReadableFile) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    const DWORD written = 42;
    ASSERT_EQ(RegSetValueExA(key, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), 4),
              ERROR_SUCCESS);

    // A fresh handle reads what the file holds.
    HKEY again = Open(HKEY_CURRENT_USER, kGameKey);
    DWORD type = 0, value = 0, size = sizeof(value);
    ASSERT_EQ(
        RegQueryValueExA(again, "GID", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS)
        << "value names compare without case";
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, 42u);

    const std::vector<uint8_t> bytes = testsupport::ReadFileBytes(GameKeyFile("HKEY_CURRENT_USER"));
    const std::string text(bytes.begin(), bytes.end());
    // 42 is 0x2A, stored as eight lower-case hex digits. The file keeps the spelling "gid" used
    // when the value was set, although the query above asked for "GID".
    EXPECT_NE(text.find("\"gid\"=dword:0000002a\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, QueryFollowsTheBufferRules) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    const char text[] = "hello";
    // sizeof(text) is 6, the five letters and the terminator. String values are stored with their
    // terminator, and all sizes here are in bytes.
    ASSERT_EQ(RegSetValueExA(key, "greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             sizeof(text)),
              ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // A null buffer with a size pointer asks only for the type and the length, and counts as
    // success.
    EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof(text)) << "size only";

    BYTE small[2];
    size = sizeof(small);
    // Two bytes cannot hold the six of the value, so the call fails, yet it sets size to 6. A
    // caller can allocate that much and ask again.
    EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof(text));

    char buffer[16] = {};
    // size is both input and output, so it has to be set to the buffer's capacity before each
    // query; the failed call above left the value's length in it.
    size = sizeof(buffer);
    EXPECT_EQ(
        RegQueryValueExA(key, "greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "hello");

    EXPECT_EQ(RegQueryValueExA(key, "missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // A buffer without a size pointer is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "greeting", nullptr, nullptr, small, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, AwkwardNamesAndBinaryDataSurviveTheFile) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    // Quotes, backslashes and line breaks all have a meaning in a file made of "name"=value lines,
    // so these names survive only if they are escaped on writing and unescaped on reading.
    const std::string names[] = {"with \"quotes\"", "back\\slash", "line\nbreak", ""};
    // The zero byte would end a C string and 0x0A would end a line, so these bytes come back whole
    // only if they are stored in an encoded form.
    const BYTE data[] = {0x00, 0xFF, 0x10, 0x0A};
    for (const std::string& name : names)
        ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_BINARY, data, sizeof(data)),
                  ERROR_SUCCESS);
    // A null pointer with length 0 is a legal value. It must be stored as an empty value, which a
    // query can tell from a missing one.
    ASSERT_EQ(RegSetValueExA(key, "empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);

    HKEY again = Open(HKEY_CURRENT_USER, kGameKey);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // The buffer is twice as long as the data, so a returned size of 4 shows that the call
        // reports the stored length and not the capacity.
        BYTE got[8] = {};
        DWORD type = 0, size = sizeof(got);
        ASSERT_EQ(RegQueryValueExA(again, name.c_str(), nullptr, &type, got, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_BINARY);
        ASSERT_EQ(size, sizeof(data));
        EXPECT_EQ(std::memcmp(got, data, sizeof(data)), 0);
    }
    // Starting from 99 makes sure that the 0 below was written by the call.
    DWORD size = 99;
    EXPECT_EQ(RegQueryValueExA(again, "empty", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
}

TEST_F(RegistryTest, AccessRightsAndHandlesAreChecked) {
    // Rights belong to the handle and not to the key: the mask passed on opening decides what each
    // handle may do later.
    HKEY reader = Open(HKEY_CURRENT_USER, kGameKey, KEY_READ);
    const DWORD value = 1;
    EXPECT_EQ(RegSetValueExA(reader, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_ACCESS_DENIED);
    HKEY writer = Open(HKEY_CURRENT_USER, kGameKey, KEY_WRITE);
    DWORD size = 4;
    // No "gid" was ever stored, because the write above was refused. Getting ERROR_ACCESS_DENIED
    // and not ERROR_FILE_NOT_FOUND shows that the rights are checked before the value is looked
    // up.
    EXPECT_EQ(RegQueryValueExA(writer, "gid", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);

    // This key is created directly and not through Open, which would list the handle for a second
    // close in TearDown.
    HKEY closed = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kGameKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &closed, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    // A closed handle has to be recognised as such: closing it again or querying it gives an error
    // code.
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(closed, "gid", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, SubkeysNestAndBadPathsAreRefused) {
    HKEY parent = Open(HKEY_CURRENT_USER, kGameKey);
    // The path is taken relative to the parent handle. The child gets a folder of its own, and its
    // file is still named after the root that the parent came from.
    Open(parent, "Child");
    EXPECT_TRUE(fs::exists(scratch.path() +
                           "/Dremvo Interactive/Tiltora to Win/Child/HKEY_CURRENT_USER.reg"));

    // Path parts become folder names, so those that could leave the tree or name one key in two
    // ways are refused: dot-dot, an empty part, a forward slash, a leading backslash and a single
    // dot.
    const char* badPaths[] = {"Software\\..\\..\\escape", "Software\\a\\\\b", "Software\\a/b",
                              "\\Software\\x", "Software\\.\\x"};
    for (const char* path : badPaths) {
        SCOPED_TRACE(path);
        // The handle starts as a non-null dummy, so the null check below proves that a failed
        // create clears it.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_BAD_PATHNAME);
        EXPECT_EQ(key, nullptr);
    }
    // Followed literally from the scratch folder, the first bad path goes down one level and up
    // two, which would put "escape" beside the scratch folder.
    EXPECT_FALSE(fs::exists(fs::path(scratch.path()).parent_path() / "escape"));
}

TEST_F(RegistryTest, DamagedKeyFilesAreReadAroundAndNeverOverwrittenBlindly) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    // Only the "gid" line is well formed. The others are a comment, plain text, a dword with bad
    // digits, a hex value with a single digit and a name without its closing quote; the reader
    // must pass over them and still find 7.
    const std::string junk = "; header\n\"gid\"=dword:00000007\nnot a value\n\"x\"=dword:zz\n"
                             "\"y\"=hex(3):0\n\"half\n";
    // The file is replaced while the key is open, so the query below succeeds only if values are
    // read from the file again and not from a copy held since opening.
    testsupport::WriteFileBytes(GameKeyFile("HKEY_CURRENT_USER"),
                                std::vector<uint8_t>(junk.begin(), junk.end()));
    DWORD value = 0, size = 4;
    EXPECT_EQ(
        RegQueryValueExA(key, "gid", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(value, 7u);
    // A value whose number cannot be parsed counts as missing; it is not returned as 0.
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);

    // Far too large to be a key file: refused, and left as it is.
    std::vector<uint8_t> huge((1u << 20) + 16, ';');
    // The size is 1,048,576 + 16 = 1,048,592 bytes. A write has to read the old values first, so
    // when the file is refused the write must fail too, or it would replace contents it never
    // understood.
    testsupport::WriteFileBytes(GameKeyFile("HKEY_CURRENT_USER"), huge);
    EXPECT_EQ(RegQueryValueExA(key, "gid", nullptr, nullptr, nullptr, &size), ERROR_BADDB);
    value = 9;
    EXPECT_EQ(RegSetValueExA(key, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
              ERROR_BADDB);
    EXPECT_EQ(testsupport::ReadFileBytes(GameKeyFile("HKEY_CURRENT_USER")).size(), huge.size());
}

TEST_F(RegistryTest, RewritesLeaveOnlyTheKeyFile) {
    HKEY key = Open(HKEY_CURRENT_USER, kGameKey);
    // Each pass rewrites a file that already exists from the first one, which is where leftover
    // temporary files would show up.
    for (DWORD value = 0; value < 5; ++value)
        ASSERT_EQ(
            RegSetValueExA(key, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
            ERROR_SUCCESS);
    std::vector<std::string> names;
    for (const auto& entry :
         fs::directory_iterator(scratch.path() + "/Dremvo Interactive/Tiltora to Win"))
        names.push_back(entry.path().filename().string());
    // The whole folder listing is compared, so a temporary or backup file of any name fails the
    // test.
    EXPECT_EQ(names, std::vector<std::string>{"HKEY_CURRENT_USER.reg"});
}

TEST_F(RegistryTest, UnwritableConfigFolderFailsTheCreate) {
    // An ordinary file stands where the config folder should be. No folder can be created below a
    // file, even by root, whereas removed permission bits would not stop root.
    testsupport::WriteFileBytes(scratch.File("blocker"), {1});
    setenv("XDG_CONFIG_HOME", scratch.File("blocker").c_str(), 1);
    HKEY key = nullptr;
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, kGameKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
}

// --- The hardware description -------------------------------------------------------------

const char kProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// Two processors as an x86 machine lists them, the second of another maker and without a
// clock; then a block that describes no processor.
const char kCpuInfo[] = "processor\t: 0\n"
                        "vendor_id\t: GenuineIntel\n"
                        "cpu family\t: 6\n"
                        "model\t\t: 158\n"
                        "model name\t:   Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz  \n"
                        "stepping\t: 10\n"
                        "cpu MHz\t\t: 3191.998\n"
                        "\n"
                        "processor\t: 1\n"
                        "vendor_id\t: AuthenticAMD\n"
                        "cpu family\t: 23\n"
                        "model\t\t: 113\n"
                        "model name\t: AMD Ryzen 5 3600 6-Core Processor\n"
                        "stepping\t: 0\n"
                        "\n"
                        "Hardware\t: something else\n";

// Reads a string value and hands the call's result back through status. On failure it returns an
// empty string and skips the type and length checks, so a caller that expects some text still sees
// the mismatch.
std::string TextValue(HKEY key, const char* name, LSTATUS* status) {
    char text[256] = {};
    DWORD type = REG_NONE, size = sizeof(text);
    *status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text), &size);
    if (*status != ERROR_SUCCESS)
        return std::string();
    EXPECT_EQ(REG_SZ, type);
    EXPECT_EQ(std::strlen(text) + 1, size); // the terminator is part of the value
    return text;
}

// Builds on RegistryTest because the tests also need the scratch folder, both for the cpuinfo file
// and to check that hardware keys leave no files in it.
class HardwareKeyTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        const std::string file = scratch.File("cpuinfo");
        // The 1 taken off drops the literal's terminating zero, which a real cpuinfo does not
        // contain.
        testsupport::WriteFileBytes(
            file, std::vector<uint8_t>(kCpuInfo, kCpuInfo + sizeof(kCpuInfo) - 1));
        Platform_SetCpuInfoPath(file.c_str());
    }
    void TearDown() override {
        // The path is a setting of the registry layer and outlives the fixture, so it is cleared
        // here, before the scratch folder it points into goes away with the fixture.
        Platform_SetCpuInfoPath(nullptr);
        RegistryTest::TearDown();
    }
};

TEST_F(HardwareKeyTest, ProcessorKeysHoldWhatCpuInfoSays) {
    struct Row {
        const char* key;
        const char* name;
        const char* vendor;
        const char* identifier;
        DWORD mhz; // 0: no clock value
    };
    // One blank after the colon is dropped and the rest is kept, so the first name still has two
    // blanks on each side. 3191.998 gives 3192, which is rounded, not cut. The vendor decides
    // whether the identifier begins with Intel64 or AMD64. The second key is written in lower case
    // to show that key names compare without case.
    const Row rows[] = {
        {"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
         "  Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz  ", "GenuineIntel",
         "Intel64 Family 6 Model 158 Stepping 10", 3192},
        {"hardware\\description\\system\\centralprocessor\\1", "AMD Ryzen 5 3600 6-Core Processor",
         "AuthenticAMD", "AMD64 Family 23 Model 113 Stepping 0", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, row.key, 0, KEY_READ, &key));
        // The status of the three text reads needs no check of its own: a failed read returns an
        // empty string, which matches no row.
        LSTATUS status;
        EXPECT_EQ(row.name, TextValue(key, "ProcessorNameString", &status));
        EXPECT_EQ(row.vendor, TextValue(key, "VendorIdentifier", &status));
        EXPECT_EQ(row.identifier, TextValue(key, "Identifier", &status));
        DWORD mhz = 0, type = REG_NONE, size = sizeof(mhz);
        status = RegQueryValueExA(key, "~Mhz", nullptr, &type, reinterpret_cast<LPBYTE>(&mhz),
                                  &size); // names compare without case
        // The second processor's block has no "cpu MHz" line, so its value must be absent and not
        // reported as 0.
        if (row.mhz) {
            ASSERT_EQ(ERROR_SUCCESS, status);
            EXPECT_EQ(REG_DWORD, type);
            EXPECT_EQ(row.mhz, mhz);
        } else {
            EXPECT_EQ(ERROR_FILE_NOT_FOUND, status);
        }
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    }
}

TEST_F(HardwareKeyTest, TheDescriptionIsReadOnlyAndHoldsOnlyItsKeys) {
    struct Row {
        const char* name;
        const char* key;
        REGSAM access;
        LSTATUS open;   // RegOpenKeyExA
        LSTATUS create; // RegCreateKeyExA
    };
    // Opening and creating differ for a key that is not there: open answers ERROR_FILE_NOT_FOUND,
    // while create would have to add to a read-only tree and answers ERROR_ACCESS_DENIED. For a
    // key that exists, create behaves as open. "01" must not pass for processor 1, or one key
    // would have two names.
    const Row rows[] = {
        {"a processor, to read", kProcessorKey, KEY_READ, ERROR_SUCCESS, ERROR_SUCCESS},
        {"a processor, to write", kProcessorKey, KEY_ALL_ACCESS, ERROR_ACCESS_DENIED,
         ERROR_ACCESS_DENIED},
        {"the keys above it", "HARDWARE\\DESCRIPTION\\System", KEY_READ, ERROR_SUCCESS,
         ERROR_SUCCESS},
        {"no third processor", "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\2", KEY_READ,
         ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED},
        {"a number with a leading zero", "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\01",
         KEY_READ, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED},
        {"another hardware key", "HARDWARE\\DEVICEMAP", KEY_READ, ERROR_FILE_NOT_FOUND,
         ERROR_ACCESS_DENIED},
        {"below a processor", "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\x", KEY_READ,
         ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HKEY key = nullptr;
        EXPECT_EQ(row.open, RegOpenKeyExA(HKEY_LOCAL_MACHINE, row.key, 0, row.access, &key));
        if (key)
            RegCloseKey(key);
        // Without this reset, a refused create that left key alone would lead to the handle
        // already closed above being used again.
        key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(row.create,
                  RegCreateKeyExA(HKEY_LOCAL_MACHINE, row.key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  row.access, nullptr, &key, &disposition));
        if (key) {
            // Only the rows where create succeeds get here. The key was already part of the
            // description, so it must never be reported as new.
            EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
            const DWORD value = 1;
            EXPECT_EQ(ERROR_ACCESS_DENIED,
                      RegSetValueExA(key, "x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                     sizeof(value)));
            RegCloseKey(key);
        }
    }
    // The same path under another root is an ordinary key, and no file was made for any of
    // the above.
    EXPECT_FALSE(fs::exists(scratch.path() + "/HARDWARE"));
    // The hardware description belongs to HKEY_LOCAL_MACHINE alone; under HKEY_CURRENT_USER the
    // same path was never created and so is not found.
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_CURRENT_USER, kProcessorKey, 0, KEY_READ, &key));
}

TEST_F(RegistryTest, OpenFindsOnlyKeysThatExist) {
    HKEY key = nullptr;
    // Unlike a create, an open must not bring the key into being, so the missing file is checked
    // as well as the error.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, kGameKey, 0, KEY_READ, &key));
    EXPECT_EQ(nullptr, key);
    EXPECT_FALSE(fs::exists(GameKeyFile("HKEY_CURRENT_USER")));
    HKEY created = Open(HKEY_CURRENT_USER, kGameKey);
    const DWORD written = 7;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(created, "gid", 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&written), 4));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, kGameKey, 0, KEY_READ, &key));
    DWORD read = 0, size = sizeof(read);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "gid", nullptr, nullptr,
                                              reinterpret_cast<LPBYTE>(&read), &size));
    EXPECT_EQ(written, read);
    // The value was just written through the other handle to this same key, so the refusal comes
    // from this handle's KEY_READ mask.
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegSetValueExA(key, "gid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&written), 4));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    // The key exists by now, so the non-zero options argument is the only thing left to refuse.
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegOpenKeyExA(HKEY_CURRENT_USER, kGameKey, 1, KEY_READ, &key));
}

TEST(HardwareKey, ProcessorNameIsTheMachinesOwn) {
    // What this machine's /proc/cpuinfo calls its first processor.
    FILE* cpuinfo = std::fopen("/proc/cpuinfo", "r");
    if (!cpuinfo)
        GTEST_SKIP() << "no /proc/cpuinfo";
    std::string modelName;
    char line[1024];
    // Stops at the first name that is not empty, which belongs to the first processor, the one
    // kProcessorKey asks for.
    while (modelName.empty() && std::fgets(line, sizeof(line), cpuinfo)) {
        const std::string text = line;
        if (text.compare(0, 10, "model name") == 0 && text.find(':') != std::string::npos) {
            // Only one blank after the colon and the line end are removed. Other blanks must stay,
            // because the registry value keeps them too, as the first row of the processor table
            // shows.
            modelName = text.substr(text.find(':') + 1);
            if (!modelName.empty() && modelName[0] == ' ')
                modelName.erase(0, 1);
            while (!modelName.empty() && modelName.back() == '\n')
                modelName.pop_back();
        }
    }
    std::fclose(cpuinfo);
    if (modelName.empty())
        GTEST_SKIP() << "/proc/cpuinfo names no model";
    HKEY key = nullptr;
    // No cpuinfo path is set in this test, so the key is filled from the machine's own file.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProcessorKey, 0, KEY_READ, &key));
    LSTATUS status;
    EXPECT_EQ(modelName, TextValue(key, "ProcessorNameString", &status));
    EXPECT_EQ(ERROR_SUCCESS, status);
    RegCloseKey(key);
}

} // namespace
