// Looks at and edits the game's settings key from the command line:
//   kestovar-reg [--registry FILE] query | get NAME | set NAME TYPE DATA | delete NAME
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/rega.h"
#include "platform/system/registry_store.h"

namespace {

using platform::RegistryValue;

// Printed to stderr on a wrong argument count and to stdout for --help.
constexpr const char* kUsage =
    "usage: kestovar-reg [--registry FILE] query | get NAME | set NAME TYPE DATA | delete NAME\n"
    "  TYPE: REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ (strings separated by \\0), REG_DWORD,\n"
    "        REG_DWORD_BIG_ENDIAN, REG_QWORD (decimal or 0x hex), REG_BINARY (hex bytes)\n";

struct TypeName {
    uint32_t type;
    const char* name;
};
// One table serves both directions, TypeToText and TextToType; a new type also needs cases in
// DataToText and ParseData.
constexpr TypeName kTypeNames[] = {
    {platform::kRegSz, "REG_SZ"},       {platform::kRegExpandSz, "REG_EXPAND_SZ"},
    {platform::kRegMultiSz, "REG_MULTI_SZ"}, {platform::kRegDword, "REG_DWORD"},
    {platform::kRegDwordBigEndian, "REG_DWORD_BIG_ENDIAN"}, {platform::kRegQword, "REG_QWORD"},
    {platform::kRegBinary, "REG_BINARY"},
};

// Returns 1 so callers can write "return Fail(...)".
int Fail(const std::string& message) {
    std::fprintf(stderr, "kestovar-reg: %s\n", message.c_str());
    return 1;
}

// Unknown type codes show as "type N", so query still lists every value.
std::string TypeToText(uint32_t type) {
    for (const TypeName& entry : kTypeNames)
        if (entry.type == type) return entry.name;
    return "type " + std::to_string(type);
}

// Exact, case-sensitive match, so "reg_sz" is rejected.
std::optional<uint32_t> TextToType(std::string_view text) {
    for (const TypeName& entry : kTypeNames)
        if (text == entry.name) return entry.type;
    return std::nullopt;
}

// Two lowercase digits per byte, separated by spaces: {0x0a, 0xff} gives "0a ff", and no bytes
// give an empty string. ParseHex accepts this form back.
std::string HexBytes(const std::vector<uint8_t>& data) {
    std::string text;
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", data[i]);
        text += byte;
    }
    return text;
}

// Walks from the last byte to the first, so {0x78, 0x56, 0x34, 0x12} gives 0x12345678.
uint64_t LittleEndian(const std::vector<uint8_t>& data) {
    uint64_t v = 0;
    for (size_t i = data.size(); i-- > 0;) v = v << 8 | data[i];
    return v;
}

// One value per line: control characters inside a text are shown as \xNN.
std::string Printable(const std::string& text) {
    std::string shown;
    char escaped[8];
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string DataToText(const RegistryValue& value) {
    const std::vector<uint8_t>& d = value.data;
    char number[64];
    switch (value.type) {
    case platform::kRegSz:
    case platform::kRegExpandSz: {
        std::string text(d.begin(), d.end());
        // The text ends at the first NUL; with none, find returns npos and substr keeps all of it.
        return Printable(text.substr(0, text.find('\0')));
    }
    case platform::kRegMultiSz: {
        // Strings up to the empty one that ends the list, shown the way `set` takes them.
        std::string text, current;
        bool first = true;
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] != 0) {
                current += static_cast<char>(d[i]);
                continue;
            }
            if (current.empty()) break;
            text += (first ? "" : "\\0") + Printable(current);
            first = false;
            current.clear();
        }
        if (!current.empty()) text += (first ? "" : "\\0") + Printable(current);
        return text;
    }
    case platform::kRegDword:
    case platform::kRegDwordBigEndian:
        // A DWORD or QWORD of the wrong size falls through to the hex dump.
        if (d.size() == 4) {
            // Always read little-endian first, then byte-swapped for the big-endian type. Both hex
            // and signed decimal are shown.
            auto v = static_cast<uint32_t>(LittleEndian(d));
            if (value.type == platform::kRegDwordBigEndian)
                v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
            std::snprintf(number, sizeof number, "0x%08" PRIx32 " (%" PRId32 ")", v, static_cast<int32_t>(v));
            return number;
        }
        break;
    case platform::kRegQword:
        if (d.size() == 8) {
            uint64_t v = LittleEndian(d);
            std::snprintf(number, sizeof number, "0x%016" PRIx64 " (%" PRId64 ")", v, static_cast<int64_t>(v));
            return number;
        }
        break;
    default: break;
    }
    return HexBytes(d);
}

// Decimal or 0x hex, negative allowed; the result must fit `bits` either signed or unsigned.
std::optional<uint64_t> ParseNumber(const std::string& text, int bits) {
    if (text.empty()) return std::nullopt;
    // Cleared so that an ERANGE set by strtoll or strtoull can be detected below.
    errno = 0;
    char* end = nullptr;
    bool negative = text[0] == '-';
    uint64_t v;
    // Negative text goes through strtoll so that, with 32 bits, values down to INT32_MIN are kept
    // as two's complement.
    if (negative) {
        long long s = std::strtoll(text.c_str(), &end, 0);
        if (bits == 32 && s < INT32_MIN) return std::nullopt;
        v = static_cast<uint64_t>(s);
    } else {
        // Base 0 accepts 0x hex, and also reads a leading 0 as octal, so "010" is 8.
        v = std::strtoull(text.c_str(), &end, 0);
        if (bits == 32 && v > UINT32_MAX) return std::nullopt;
    }
    // Rejects text with no digits and trailing characters such as "12abc".
    if (errno != 0 || end == text.c_str() || *end != '\0') return std::nullopt;
    // Masking keeps the 32-bit pattern: -1 becomes 0xFFFFFFFF.
    return bits == 32 ? (v & 0xFFFFFFFFu) : v;
}

// Pairs of hex digits with optional separators between bytes: "0a:ff" and "0aff" both give {0x0a,
// 0xff}, while "a ff" is rejected. Empty text gives no bytes.
std::optional<std::vector<uint8_t>> ParseHex(const std::string& text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == ':' || c == '\t') {
            if (high >= 0) return std::nullopt;  // a lone digit between separators
            continue;
        }
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // An odd number of digits leaves half a byte, which is rejected.
    if (high >= 0) return std::nullopt;
    return bytes;
}

// Lowest byte first: 0x12345678 with count 4 gives 78 56 34 12.
std::vector<uint8_t> LittleEndianBytes(uint64_t v, int count) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return bytes;
}

// The inverse of DataToText for each type; nullopt means the text does not fit the type.
std::optional<std::vector<uint8_t>> ParseData(uint32_t type, const std::string& text) {
    switch (type) {
    case platform::kRegSz:
    case platform::kRegExpandSz: {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        // Strings are stored with a closing NUL.
        bytes.push_back(0);
        return bytes;
    }
    // "a\0b" becomes "a", NUL, "b", NUL and a final NUL ending the list. Empty text skips the loop
    // and stores that single NUL.
    case platform::kRegMultiSz: {
        std::vector<uint8_t> bytes;
        size_t start = 0;
        while (!text.empty()) {
            size_t at = text.find("\\0", start);
            std::string part = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
            if (part.empty()) return std::nullopt;  // an empty string would end the list early
            bytes.insert(bytes.end(), part.begin(), part.end());
            bytes.push_back(0);
            if (at == std::string::npos) break;
            start = at + 2;
        }
        bytes.push_back(0);
        return bytes;
    }
    case platform::kRegDword:
    case platform::kRegDwordBigEndian: {
        std::optional<uint64_t> v = ParseNumber(text, 32);
        if (!v) return std::nullopt;
        std::vector<uint8_t> bytes = LittleEndianBytes(*v, 4);
        if (type == platform::kRegDwordBigEndian) std::reverse(bytes.begin(), bytes.end());
        return bytes;
    }
    case platform::kRegQword: {
        std::optional<uint64_t> v = ParseNumber(text, 64);
        if (!v) return std::nullopt;
        return LittleEndianBytes(*v, 8);
    }
    case platform::kRegBinary: return ParseHex(text);
    // Reached only by a type outside kTypeNames, which TextToType never returns.
    default: return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --registry is accepted only as the first argument, as "--registry=FILE" or as "--registry
    // FILE".
    if (!args.empty() && args[0].rfind("--registry=", 0) == 0) {
        platform::SetRegistryDatabasePath(args[0].substr(std::strlen("--registry=")));
        args.erase(args.begin());
    } else if (!args.empty() && args[0] == "--registry") {
        if (args.size() < 2 || args[1].empty()) return Fail("--registry needs a file name");
        platform::SetRegistryDatabasePath(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    // No command gives the usage on stderr with exit 1; help goes to stdout with exit 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    const std::string& command = args[0];
    // Argument counts including the command: query 1, get and delete 2, set 4; 0 marks an unknown
    // command.
    const size_t expected = command == "query" ? 1 : command == "get" || command == "delete" ? 2 : command == "set" ? 4 : 0;
    if (expected == 0) return Fail("unknown command '" + command + "' (query, get, set or delete)");
    if (args.size() != expected) {
        std::fputs(kUsage, stderr);
        return 1;
    }

    // Check the input before the key is opened, so a typo never creates a database.
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (command == "set") {
        std::optional<uint32_t> parsedType = TextToType(args[2]);
        if (!parsedType) return Fail("unknown type '" + args[2] + "'");
        type = *parsedType;
        std::optional<std::vector<uint8_t>> parsed = ParseData(type, args[3]);
        if (!parsed) return Fail("'" + args[3] + "' is not valid " + args[2] + " data");
        data = std::move(*parsed);
    }

    // Opened only after every argument has been checked.
    std::unique_ptr<platform::RegistryStore> key = platform::RegistryStore::OpenKey(kRegistryKeyPath);
    if (!key) return Fail(platform::RegistryLastError());

    if (command == "query") {
        auto values = key->Enumerate();
        if (!values) return Fail(platform::RegistryLastError());
        // One line per value: name, type and data separated by tabs.
        for (const platform::NamedRegistryValue& v : *values)
            std::printf("%s\t%s\t%s\n", v.name.c_str(), TypeToText(v.value.type).c_str(), DataToText(v.value).c_str());
    } else if (command == "get") {
        std::optional<RegistryValue> value = key->Query(args[1]);
        if (!value) return Fail(platform::RegistryLastError());
        std::printf("%s\t%s\n", TypeToText(value->type).c_str(), DataToText(*value).c_str());
    } else if (command == "set") {
        if (!key->Set(args[1], type, data)) return Fail(platform::RegistryLastError());
    } else if (!key->Delete(args[1])) {
        return Fail(platform::RegistryLastError());
    }
    // Checked even after a successful command, so a failed close still exits with 1.
    if (!key->Close()) return Fail("the registry database did not close cleanly");
    return 0;
}
