/*
 * Keeps registry keys as small text files below the user's configuration folder and answers
 * processor queries from the cpuinfo file. A call first resolves its handle to a root and a path.
 * Paths under HARDWARE in HKEY_LOCAL_MACHINE then go to the read-only hardware description, and
 * other paths map to a key file. Values are not cached: a query parses the file again, and setting
 * a value reads the file, changes one entry and writes the whole file back. One mutex covers the
 * open-key set, the cpuinfo path and these read-change-write sequences, so the helpers expect it
 * to be held already.
 */
#include "platform/win32/registry.h"

#include "platform/win32/xdgfolders.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <unordered_set>
#include <vector>

// An open key: which root, the key's path below it (components joined by '\') and the
// access it was opened with. A key of the hardware description has no file.
struct HKEY__ {
    HKEY root;
    std::string path;
    REGSAM access;
    // Set for keys whose values are built from cpuinfo at query time. RegSetValueExA refuses such
    // a key.
    bool hardware = false;
    int processor = -1; // which CentralProcessor key, -1 for the keys above them
};

namespace {

// One value as raw bytes, whatever its type. A REG_DWORD is held as four bytes, lowest first, and
// text carries whatever terminator the caller stored.
struct RegValue {
    std::string name;
    DWORD type;
    std::vector<uint8_t> data;
};

// A key file larger than this is not one the game wrote: reading it is refused.
const size_t kMaxKeyFileBytes = 1u << 20;

// Not recursive: the public calls lock it once, and the helpers in this namespace must not lock it
// again.
std::mutex gRegistryLock;
// Owns the open keys. A handle must be found here before it is dereferenced; RegCloseKey removes
// and deletes it.
std::unordered_set<HKEY__*> gOpenKeys;
std::string gCpuInfoPath = "/proc/cpuinfo";
// Enough for /proc/cpuinfo of a machine with a few thousand processors.
const size_t kMaxCpuInfoBytes = 16u << 20;
// Asking for just one of these rights is enough to have a hardware key refused.
const REGSAM kWriteAccess = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

// Compares handle values only and never dereferences, so it accepts any handle. A null result
// means the handle is not one of the four roots, which is how the other functions tell roots from
// opened keys.
const char* RootName(HKEY root) {
    if (root == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS)
        return "HKEY_USERS";
    return nullptr;
}

// Splits a key path at '\' into components that are safe as folder names. An empty
// path gives no components; an empty, "." or ".." component or one holding '/' or a
// control character makes the path invalid.
bool SplitKeyPath(const std::string& path, std::vector<std::string>* components) {
    components->clear();
    if (path.empty())
        return true;
    size_t start = 0;
    while (true) {
        const size_t end = path.find('\\', start);
        // When no separator is left, end is npos and substr takes the rest. For "A\B" the parts
        // are "A" (0 to 1) and "B" (from 2). A trailing separator, as in "A\", leaves an empty
        // last part and so makes the path invalid.
        const std::string part = path.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (unsigned char c : part) {
            if (c == '/' || c < 0x20 || c == 0x7F)
                return false;
        }
        components->push_back(part);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The file that holds a key's values; empty when the key path is invalid or there is
// no configuration folder.
std::string KeyFilePath(HKEY root, const std::string& path, std::string* folderOut) {
    std::vector<std::string> components;
    const char* rootName = RootName(root);
    if (!rootName || !SplitKeyPath(path, &components))
        return std::string();
    std::string folder = platform::XdgConfigHome();
    if (folder.empty())
        return std::string();
    // A leading "Software" is dropped in any letter case. Under HKEY_CURRENT_USER,
    // "Software\Foo\Bar" maps to Foo/Bar/HKEY_CURRENT_USER.reg in the configuration folder. The
    // root is in the file name, so the same path under two roots shares a folder but not a file.
    size_t first = 0;
    if (!components.empty() && strcasecmp(components[0].c_str(), "Software") == 0)
        first = 1;
    for (size_t i = first; i < components.size(); ++i)
        folder += "/" + components[i];
    if (folderOut)
        *folderOut = folder;
    return folder + "/" + rootName + ".reg";
}

// Existence is tested by opening for reading, so a file that cannot be opened counts as absent.
bool FileExists(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// Gives 0 to 15, or -1 for any other character, including the end of a string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses `"name"=dword:0000002a` or `"name"=hex(3):01,02`. A line that does not have
// this form is skipped.
bool ParseValueLine(const std::string& line, RegValue* value) {
    if (line.empty() || line[0] != '"')
        return false;
    size_t at = 1;
    value->name.clear();
    while (true) {
        if (at >= line.size())
            return false;
        const char c = line[at++];
        if (c == '"')
            break;
        if (c != '\\') {
            value->name += c;
            continue;
        }
        if (at >= line.size())
            return false;
        const char escaped = line[at++];
        // Undoes EscapeName: "\x0a" is one byte given by exactly two hex digits, and any other
        // escaped character stands for itself, as in \" and \\.
        if (escaped == 'x') {
            if (at + 2 > line.size() || HexDigit(line[at]) < 0 || HexDigit(line[at + 1]) < 0)
                return false;
            value->name += static_cast<char>(HexDigit(line[at]) * 16 + HexDigit(line[at + 1]));
            at += 2;
        } else {
            value->name += escaped;
        }
    }
    if (at >= line.size() || line[at++] != '=')
        return false;
    const std::string rest = line.substr(at);
    value->data.clear();
    if (rest.compare(0, 6, "dword:") == 0) {
        // "dword:" is 6 characters and the number must be exactly 8 hex digits, so the length is
        // 14 and the result always fits 32 bits.
        if (rest.size() != 14)
            return false;
        uint32_t number = 0;
        for (size_t i = 6; i < 14; ++i) {
            const int digit = HexDigit(rest[i]);
            if (digit < 0)
                return false;
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        value->type = REG_DWORD;
        // Stored lowest byte first, as the caller will receive it: dword:0000002a becomes 2a 00 00
        // 00.
        for (int i = 0; i < 4; ++i)
            value->data.push_back(static_cast<uint8_t>(number >> (8 * i)));
        return true;
    }
    if (rest.compare(0, 4, "hex(") != 0)
        return false;
    const size_t close = rest.find("):");
    // The type's digits start at index 4, so a close of 4 means no digits and one above 12 means
    // more than eight, which would overflow 32 bits. In "hex(3):01,02" close is 5 and the data
    // starts at 7.
    if (close == std::string::npos || close == 4 || close > 12)
        return false;
    uint32_t type = 0;
    for (size_t i = 4; i < close; ++i) {
        const int digit = HexDigit(rest[i]);
        if (digit < 0)
            return false;
        type = type * 16 + static_cast<uint32_t>(digit);
    }
    value->type = type;
    size_t cursor = close + 2;
    // Takes two digits, then a comma if more follows. Nothing after the colon is valid and gives
    // an empty value; a trailing comma or a single digit rejects the whole line.
    while (cursor < rest.size()) {
        if (cursor + 2 > rest.size() || HexDigit(rest[cursor]) < 0 ||
            HexDigit(rest[cursor + 1]) < 0)
            return false;
        value->data.push_back(
            static_cast<uint8_t>(HexDigit(rest[cursor]) * 16 + HexDigit(rest[cursor + 1])));
        cursor += 2;
        if (cursor < rest.size()) {
            if (rest[cursor] != ',' || cursor + 1 == rest.size())
                return false;
            ++cursor;
        }
    }
    return true;
}

// Reads the key file's values. A missing file is ERROR_FILE_NOT_FOUND; one too large
// to be a key file is ERROR_BADDB.
LSTATUS ReadKeyFile(const std::string& file, std::vector<RegValue>* values) {
    values->clear();
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (!stream)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), stream)) > 0) {
        text.append(chunk, got);
        // Checked after each chunk, so reading stops at most one chunk past the limit however long
        // the file is.
        if (text.size() > kMaxKeyFileBytes) {
            std::fclose(stream);
            return ERROR_BADDB;
        }
    }
    // The error flag must be read before fclose. A partial read is reported as a failure because
    // RegSetValueExA would otherwise write the shortened list back and lose the remaining values.
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed)
        return ERROR_BADDB;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Accepts files whose lines end in CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        RegValue value;
        // Skipped lines, such as the heading comment, are not kept anywhere: the next write of
        // this key contains only the values parsed here.
        if (ParseValueLine(line, &value))
            values->push_back(value);
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// Makes a name fit between quotes on one line, in the form ParseValueLine reads back. A line feed
// must become \x0a, since the file is split at line feeds before parsing. Bytes from 0x80 up pass
// unchanged; the unsigned loop variable keeps them from looking like control characters.
std::string EscapeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

LSTATUS WriteKeyFile(HKEY root, const std::string& path, const std::string& file,
                     const std::vector<RegValue>& values) {
    // This heading starts with a semicolon, so ParseValueLine skips it. The path cannot break the
    // line, because SplitKeyPath has already refused control characters.
    std::string text = std::string("; registry key ") + RootName(root) + "\\" + path + "\n";
    for (const RegValue& value : values) {
        char head[32];
        text += "\"" + EscapeName(value.name) + "\"=";
        // The short form holds exactly four bytes. A REG_DWORD of another length is written as
        // hex(4) instead, so its length survives the round trip.
        if (value.type == REG_DWORD && value.data.size() == 4) {
            // Joins the bytes lowest first, the reverse of the split in ParseValueLine. The last
            // one is widened to unsigned before the shift, since a top byte of 0x80 or more would
            // not fit a signed int.
            const uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                    (uint32_t(value.data[3]) << 24);
            std::snprintf(head, sizeof(head), "dword:%08x", number);
            text += head;
        } else {
            std::snprintf(head, sizeof(head), "hex(%x):", value.type);
            text += head;
            for (size_t i = 0; i < value.data.size(); ++i) {
                std::snprintf(head, sizeof(head), i ? ",%02x" : "%02x", value.data[i]);
                text += head;
            }
        }
        text += "\n";
    }
    // Rewritten whole through a temporary file: a crash never leaves half a key.
    if (!Platform_WriteFileReplacing(file.c_str(), text.data(), text.size()))
        return ERROR_WRITE_FAULT;
    return ERROR_SUCCESS;
}

// --- The hardware description ------------------------------------------------------------

// One processor's block of /proc/cpuinfo: its "name : value" lines.
typedef std::vector<std::pair<std::string, std::string>> CpuFields;

// Strips spaces and tabs at both ends; text made up only of blanks becomes empty.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The blocks that describe a processor (those with a "processor" line), in file order;
// empty when the file cannot be read or is larger than any such file.
std::vector<CpuFields> ReadCpuInfo() {
    std::vector<CpuFields> processors;
    FILE* stream = std::fopen(gCpuInfoPath.c_str(), "rb");
    if (!stream)
        return processors;
    std::string text;
    char chunk[4096];
    size_t got;
    // Reading stops once the text passes the limit. The chunk dropped at that point does not
    // matter, as the oversized text is then discarded entirely.
    while ((got = std::fread(chunk, 1, sizeof(chunk), stream)) > 0 &&
           text.size() <= kMaxCpuInfoBytes)
        text.append(chunk, got);
    std::fclose(stream);
    if (text.size() > kMaxCpuInfoBytes)
        return processors;
    CpuFields block;
    bool isProcessor = false;
    // Closes the current block, keeping it only if it held a "processor" line. It is also called
    // after the loop, for a last block with no blank line behind it.
    const auto endBlock = [&]() {
        if (isProcessor)
            processors.push_back(block);
        block.clear();
        isProcessor = false;
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        if (Trimmed(line).empty()) {
            endBlock();
            continue;
        }
        if (colon == std::string::npos)
            continue;
        const std::string name = Trimmed(line.substr(0, colon));
        if (name == "processor") {
            // Only a block that already has its number is closed here, so fields that came before
            // the first "processor" line stay with that processor.
            if (isProcessor)
                endBlock(); // blocks without a blank line between them
            isProcessor = true;
        }
        // The value as it stands after ": ", blanks it carries at the end included.
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        block.push_back({name, value});
    }
    endBlock();
    return processors;
}

// Returns the first field whose whole name matches, so "model" does not find "model name". The
// pointer refers into the given fields and lives no longer than they do.
const std::string* FindField(const CpuFields& fields, const char* name) {
    for (const auto& field : fields)
        if (field.first == name)
            return &field.second;
    return nullptr;
}

void AddText(std::vector<RegValue>* values, const char* name, const std::string& text) {
    RegValue value{name, REG_SZ, std::vector<uint8_t>(text.begin(), text.end())};
    value.data.push_back(0); // REG_SZ data holds its terminator
    values->push_back(value);
}

// Builds the values of one CentralProcessor key from a fresh read of cpuinfo. The index is a
// position in the list of blocks, not the number on the "processor" line. The keys above the
// processors pass -1 and get no values, and a field missing from cpuinfo leaves its value out.
std::vector<RegValue> ProcessorValues(int processor) {
    std::vector<RegValue> values;
    const std::vector<CpuFields> processors = ReadCpuInfo();
    if (processor < 0 || processor >= static_cast<int>(processors.size()))
        return values;
    const CpuFields& fields = processors[static_cast<size_t>(processor)];
    if (const std::string* name = FindField(fields, "model name"))
        AddText(&values, "ProcessorNameString", *name);
    const std::string* vendor = FindField(fields, "vendor_id");
    if (vendor)
        AddText(&values, "VendorIdentifier", Trimmed(*vendor));
    const std::string* family = FindField(fields, "cpu family");
    const std::string* model = FindField(fields, "model");
    const std::string* stepping = FindField(fields, "stepping");
    // All three numbers are needed. With vendor GenuineIntel, family 6, model 158 and stepping 10
    // the text is "Intel64 Family 6 Model 158 Stepping 10"; any other or missing vendor gives the
    // AMD64 prefix.
    if (family && model && stepping) {
        const char* architecture =
            vendor && Trimmed(*vendor) == "GenuineIntel" ? "Intel64" : "AMD64";
        AddText(&values, "Identifier",
                std::string(architecture) + " Family " + Trimmed(*family) + " Model " +
                    Trimmed(*model) + " Stepping " + Trimmed(*stepping));
    }
    if (const std::string* clock = FindField(fields, "cpu MHz")) {
        char* end = nullptr;
        const double mhz = std::strtod(clock->c_str(), &end);
        // An unchanged end pointer means no number was found. The range also rejects NaN and keeps
        // the rounded result well within 32 bits: 2894.56 is stored as 2895.
        if (end != clock->c_str() && mhz >= 1.0 && mhz < 1.0e6) {
            const uint32_t number = static_cast<uint32_t>(std::lround(mhz));
            RegValue value{"~MHz", REG_DWORD, {}};
            for (int i = 0; i < 4; ++i)
                value.data.push_back(static_cast<uint8_t>(number >> (8 * i)));
            values.push_back(value);
        }
    }
    return values;
}

// The middle result keeps a path below HARDWARE that does not exist from falling through to a key
// file; callers turn it into an error.
enum HardwareKey { kNotHardware, kNoSuchHardwareKey, kHardwareKey };

// Whether a path is one of the hardware description's keys; *processor says which
// CentralProcessor key (-1 for those above them).
HardwareKey FindHardwareKey(HKEY root, const std::string& path, int* processor) {
    *processor = -1;
    std::vector<std::string> components;
    // An invalid path also counts as not hardware; the caller then gets an empty file name from
    // KeyFilePath and reports ERROR_BAD_PATHNAME. The bare root is an ordinary key too.
    if (root != HKEY_LOCAL_MACHINE || !SplitKeyPath(path, &components) || components.empty() ||
        strcasecmp(components[0].c_str(), "HARDWARE") != 0)
        return kNotHardware;
    const char* const chain[] = {"HARDWARE", "DESCRIPTION", "System", "CentralProcessor"};
    const size_t chainLength = sizeof(chain) / sizeof(chain[0]);
    // Compares only as many components as the path has, so each prefix of the chain is a key
    // itself: "HARDWARE\DESCRIPTION" is found, while "HARDWARE\Other" is not.
    for (size_t i = 0; i < components.size() && i < chainLength; ++i)
        if (strcasecmp(components[i].c_str(), chain[i]) != 0)
            return kNoSuchHardwareKey;
    if (components.size() <= chainLength)
        return kHardwareKey;
    if (components.size() > chainLength + 1)
        return kNoSuchHardwareKey;
    // A processor's number, written as the system writes it: decimal, no leading zero.
    const std::string& number = components[chainLength];
    // Five digits at most keep the index within an int. "0" and "12" are accepted, "07" is not.
    if (number.size() > 5 || (number.size() > 1 && number[0] == '0'))
        return kNoSuchHardwareKey;
    int index = 0;
    for (char c : number) {
        if (c < '0' || c > '9')
            return kNoSuchHardwareKey;
        index = index * 10 + (c - '0');
    }
    // Valid indexes run from 0 to one less than the number of processor blocks, so an unreadable
    // cpuinfo leaves no processor keys at all.
    if (index >= static_cast<int>(ReadCpuInfo().size()))
        return kNoSuchHardwareKey;
    *processor = index;
    return kHardwareKey;
}

// Opens a key of the hardware description (read-only); under the lock.
LSTATUS OpenHardwareKey(HKEY root, const std::string& path, int processor, REGSAM access,
                        PHKEY result) {
    // Refused even when read rights are asked for as well, so a caller wanting full access gets no
    // handle.
    if (access & kWriteAccess)
        return ERROR_ACCESS_DENIED;
    HKEY key = new HKEY__{root, path, access};
    key->hardware = true;
    key->processor = processor;
    gOpenKeys.insert(key);
    *result = key;
    return ERROR_SUCCESS;
}

// --- Keys ----------------------------------------------------------------------------------

// Resolves a handle (a root or an open key) under the lock. Roots have full access.
bool ResolveKey(HKEY key, HKEY* root, std::string* path, REGSAM* access) {
    // Roots are tested first because they are never in gOpenKeys and must not be dereferenced.
    if (RootName(key)) {
        *root = key;
        path->clear();
        *access = KEY_ALL_ACCESS;
        return true;
    }
    if (gOpenKeys.count(key) == 0)
        return false;
    *root = key->root;
    *path = key->path;
    *access = key->access;
    return true;
}

// The root and path of a subkey of a handle (the handle's own key for an empty subkey);
// under the lock.
bool ResolveSubKey(HKEY key, LPCSTR subKey, HKEY* root, std::string* path) {
    REGSAM access;
    if (!ResolveKey(key, root, path, &access))
        return false;
    if (subKey && subKey[0]) {
        // The separator is added only between two parts. "Software\Foo" with "Bar" gives
        // "Software\Foo\Bar", while a subkey of a root starts without a separator, which
        // SplitKeyPath would take for an empty component.
        if (!path->empty())
            *path += "\\";
        *path += subKey;
    }
    return true;
}

// Where the values of an open key are kept.
struct SKeyFile {
    HKEY root;
    std::string path;
    std::string file;   // the key's text file
    std::string folder; // the folder that holds it
};

// The key file behind a handle that a value call may use with the access it needs; under
// the lock.
LSTATUS FindKeyFile(HKEY hKey, REGSAM needed, SKeyFile* key) {
    REGSAM access;
    if (!ResolveKey(hKey, &key->root, &key->path, &access))
        return ERROR_INVALID_HANDLE;
    // The rights were fixed when the key was opened, so a key opened only for reading fails here
    // when a value is set.
    if ((access & needed) == 0)
        return ERROR_ACCESS_DENIED;
    key->file = KeyFilePath(key->root, key->path, &key->folder);
    if (key->file.empty())
        return ERROR_BAD_PATHNAME;
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                        PHKEY phkResult, LPDWORD lpdwDisposition) {
    (void)lpClass;
    (void)lpSecurityAttributes;
    // Only lasting keys can be made; other options are refused before anything is touched.
    if (!phkResult || Reserved != 0 || dwOptions != REG_OPTION_NON_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    HKEY root;
    std::string path;
    if (!ResolveSubKey(hKey, lpSubKey, &root, &path))
        return ERROR_INVALID_HANDLE;
    int processor;
    const HardwareKey hardware = FindHardwareKey(root, path, &processor);
    // A missing hardware key is an access error here, where RegOpenKeyExA reports it as not found.
    if (hardware == kNoSuchHardwareKey)
        return ERROR_ACCESS_DENIED; // nobody but the system makes hardware keys
    if (hardware == kHardwareKey) {
        const LSTATUS status = OpenHardwareKey(root, path, processor, samDesired, phkResult);
        if (status == ERROR_SUCCESS && lpdwDisposition)
            *lpdwDisposition = REG_OPENED_EXISTING_KEY;
        return status;
    }
    std::string folder;
    const std::string file = KeyFilePath(root, path, &folder);
    if (file.empty())
        return ERROR_BAD_PATHNAME;
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    // A key exists when its file does, so a new key is written at once with just its heading and
    // no values. The folders must come first, as the file is created inside them. The handle is
    // made last, so no failure on the way leaves an entry in gOpenKeys.
    if (!FileExists(file)) {
        const int error = platform::MakeFolders(folder);
        if (error != 0)
            return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED
                                                                       : ERROR_PATH_NOT_FOUND;
        const LSTATUS status = WriteKeyFile(root, path, file, std::vector<RegValue>());
        if (status != ERROR_SUCCESS)
            return status;
        disposition = REG_CREATED_NEW_KEY;
    }
    HKEY key = new HKEY__{root, path, samDesired};
    gOpenKeys.insert(key);
    *phkResult = key;
    if (lpdwDisposition)
        *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      PHKEY phkResult) {
    // Opening never creates anything: a key without a file is ERROR_FILE_NOT_FOUND, and the result
    // handle stays null on each failure after this check.
    if (!phkResult || ulOptions != 0)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    HKEY root;
    std::string path;
    if (!ResolveSubKey(hKey, lpSubKey, &root, &path))
        return ERROR_INVALID_HANDLE;
    int processor;
    const HardwareKey hardware = FindHardwareKey(root, path, &processor);
    if (hardware == kNoSuchHardwareKey)
        return ERROR_FILE_NOT_FOUND;
    if (hardware == kHardwareKey)
        return OpenHardwareKey(root, path, processor, samDesired, phkResult);
    const std::string file = KeyFilePath(root, path, nullptr);
    if (file.empty())
        return ERROR_BAD_PATHNAME;
    if (!FileExists(file))
        return ERROR_FILE_NOT_FOUND;
    HKEY key = new HKEY__{root, path, samDesired};
    gOpenKeys.insert(key);
    *phkResult = key;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData) {
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    std::vector<RegValue> values;
    // Membership is tested first because hKey may be a root or a closed handle, neither of which
    // may be dereferenced.
    if (gOpenKeys.count(hKey) && hKey->hardware) {
        if ((hKey->access & KEY_QUERY_VALUE) == 0)
            return ERROR_ACCESS_DENIED;
        values = ProcessorValues(hKey->processor);
    } else {
        SKeyFile key;
        LSTATUS status = FindKeyFile(hKey, KEY_QUERY_VALUE, &key);
        if (status != ERROR_SUCCESS)
            return status;
        status = ReadKeyFile(key.file, &values);
        if (status != ERROR_SUCCESS)
            return status;
    }
    // A null name and an empty one both mean the key's unnamed value. Names match without regard
    // to case, and the first match in the file wins.
    const char* name = lpValueName ? lpValueName : "";
    for (const RegValue& value : values) {
        if (strcasecmp(value.name.c_str(), name) != 0)
            continue;
        if (lpType)
            *lpType = value.type;
        const DWORD size = static_cast<DWORD>(value.data.size());
        // Without a size pointer the call only reports that the value exists, and its type. With a
        // size pointer but no buffer it gives the size needed, so a caller can ask first and
        // allocate afterwards.
        if (!lpcbData)
            return ERROR_SUCCESS;
        // Nothing is copied in part: a 4-byte buffer for a 10-byte value is left alone, and the
        // size becomes 10 so that the caller can retry.
        if (lpData && *lpcbData < size) {
            *lpcbData = size;
            return ERROR_MORE_DATA;
        }
        if (lpData && size > 0)
            std::memcpy(lpData, value.data.data(), size);
        *lpcbData = size;
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData) {
    if (Reserved != 0 || (!lpData && cbData > 0))
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    // Needed before FindKeyFile, which would map a hardware path to an ordinary key file.
    if (gOpenKeys.count(hKey) && hKey->hardware)
        return ERROR_ACCESS_DENIED;
    SKeyFile key;
    LSTATUS status = FindKeyFile(hKey, KEY_SET_VALUE, &key);
    if (status != ERROR_SUCCESS)
        return status;
    std::vector<RegValue> values;
    status = ReadKeyFile(key.file, &values);
    // The value list is empty in this case, so the file written below holds just the value being
    // set.
    if (status == ERROR_FILE_NOT_FOUND) {
        // The key file went away while the key was open: write it again.
        if (platform::MakeFolders(key.folder) != 0)
            return ERROR_PATH_NOT_FOUND;
    } else if (status != ERROR_SUCCESS) {
        return status; // never overwrite a key file that could not be read
    }
    const char* name = lpValueName ? lpValueName : "";
    RegValue* target = nullptr;
    for (RegValue& value : values) {
        if (strcasecmp(value.name.c_str(), name) == 0) {
            target = &value;
            break;
        }
    }
    if (!target) {
        values.push_back(RegValue{name, dwType, {}});
        // The pointer into the vector stays valid because nothing more is added before the write.
        target = &values.back();
    }
    // An existing value keeps its place and the spelling of its name; only its type and data are
    // replaced.
    target->type = dwType;
    target->data.assign(lpData, lpData + cbData);
    return WriteKeyFile(key.root, key.path, key.file, values);
}

LSTATUS RegCloseKey(HKEY hKey) {
    // Roots are never allocated, so closing one succeeds and does nothing.
    if (RootName(hKey))
        return ERROR_SUCCESS;
    std::lock_guard<std::mutex> lock(gRegistryLock);
    // Erasing before the delete makes a second close of the same handle fail with
    // ERROR_INVALID_HANDLE instead of freeing it twice.
    if (gOpenKeys.erase(hKey) == 0)
        return ERROR_INVALID_HANDLE;
    delete hKey;
    return ERROR_SUCCESS;
}

// Takes effect at the next hardware lookup or query, since cpuinfo is read each time; null
// restores the system's file. Keys already open keep their index and are answered from the new
// file.
void Platform_SetCpuInfoPath(const char* path) {
    std::lock_guard<std::mutex> lock(gRegistryLock);
    gCpuInfoPath = path ? path : "/proc/cpuinfo";
}
