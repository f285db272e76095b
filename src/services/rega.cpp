/*
 * Holds at most one open handle to the program's settings key and converts between the store's
 * typed values and the game's text and integers. OpenKey creates the owned handle, and CloseKey or
 * the destructor releases it. Every reader and writer first checks for the handle. When it is
 * missing, the call shows a translated warning box and returns failure or the default. Integer
 * writes always store four little-endian bytes as a DWORD, and reads accept text, little-endian
 * and big-endian types.
 */
#include "services/rega.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/dialogs/message_box.h"
#include "platform/system/registry_store.h"
#include "services/translation.h"

namespace {

constexpr const char* kWarningCaption = "Registory Class";

// TRANSLATORS: warning boxes that ask the player to report a fault of the settings store.
constexpr const char* kAutoCloseText = N_(
    "レジストリを自動クローズしました。\nこのメッセージが表示されたら、現在編集している/していたダイアログの名前を、"
    "メッセージの内容と共に正確に作者まで報告して下さい。");
constexpr const char* kDoubleOpenText = N_(
    "レジストリキーを多重オープンしようとしたので保護しました(REGA::OpenKey())。\nこのメッセージが表示されたら、"
    "現在編集している/していたダイアログの名前を、メッセージの内容と共に正確に作者まで報告して下さい。");
constexpr const char* kDoubleCloseText = N_(
    "レジストリを多重クローズしようとしたので保護しました(REGA::CloseKey)。\nこのメッセージが表示されたら、"
    "現在編集している/していたダイアログの名前を、メッセージの内容と共に正確に作者まで報告して下さい。");

// Every misuse report shows this one box, with the text passed through Tr before display.
void Warn(const std::string& text) {
    platform::MessageBoxRequest request;
    request.caption = kWarningCaption;
    request.text = Tr(text.c_str());
    request.icon = platform::MessageIcon::Exclamation;
    request.buttons = platform::MessageButtons::Ok;
    platform::ShowMessageBox(request);
}

void WarnClosedKey(const char* operation) {
    // TRANSLATORS: %s is the name of a store operation.
    const char* format = Tr("開かれていないキーを対象に %s が行われようとしたので保護します。\nこのメッセージが表示されたら、現在編集している/していたダイアログの名前を、"
                            "メッセージの内容と共に正確に作者まで報告して下さい。");
    // The buffer is sized for the format plus the operation name. Replacing the single %s makes
    // the result two bytes shorter, and snprintf's count then trims it. Example: a 100-byte format
    // with ReadIntegerA (12) gives a 112-byte buffer and a 110-byte text.
    std::string text(std::strlen(format) + std::strlen(operation), '\0');
    text.resize(size_t(std::snprintf(text.data(), text.size() + 1, format, operation)));
    Warn(text);
}

// A null name becomes an empty view.
std::string_view NameOf(const char* name) { return name != nullptr ? std::string_view(name) : std::string_view(); }

// Decimal text as the C library reads it, but only when the whole first string is a number: an
// optional sign, then digits only. A lone sign reads as 0; values beyond 32 bits saturate.
std::optional<int32_t> TextToInteger(std::span<const uint8_t> data) {
    size_t length = 0;
    while (length < data.size() && data[length] != 0) ++length;
    if (length == 0) return std::nullopt;
    size_t i = 0;
    bool negative = false;
    if (data[0] == '+' || data[0] == '-') {
        negative = data[0] == '-';
        i = 1;
    }
    int64_t magnitude = 0;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    for (; i < length; ++i) {
        if (data[i] < '0' || data[i] > '9') return std::nullopt;
        magnitude = magnitude * 10 + (data[i] - '0');
        // Clamping at 2^31 stops the growth yet still leaves room for INT32_MIN.
        if (magnitude > kLimit) magnitude = kLimit;
    }
    // Example: "-99999999999" gives -2147483648, "3000000000" gives 2147483647 and "+" alone gives
    // 0.
    if (negative) return static_cast<int32_t>(-magnitude);
    return static_cast<int32_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
}

uint32_t LittleEndianPrefix(std::span<const uint8_t> data) {
    uint8_t bytes[4] = {};
    // Shorter data leaves the high bytes 0, and a QWORD gives only its low half. Example: bytes 2C
    // 01 give 300.
    if (!data.empty()) std::memcpy(bytes, data.data(), data.size() < 4 ? data.size() : 4);
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// Example: 0x12345678 becomes 0x78563412.
uint32_t ByteSwap(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

}  // namespace

REGA::REGA() = default;

// A REGA destroyed while still open closes the key itself and reports the missing CloseKey.
REGA::~REGA() {
    if (key_) {
        key_->Close();
        key_.reset();
        Warn(kAutoCloseText);
    }
}

bool REGA::OpenKey() {
    // A second open drops the old handle first, so at most one handle is held, and the open still
    // proceeds.
    if (key_) {
        key_->Close();
        key_.reset();
        Warn(kDoubleOpenText);
    }
    // Opening and creating are one step in the store: the key comes into being with its database.
    key_ = platform::RegistryStore::OpenKey(kRegistryKeyPath);
    return key_ != nullptr;
}

bool REGA::CloseKey() {
    if (!key_) {
        Warn(kDoubleCloseText);
        return false;
    }
    // The handle is dropped even when Close fails, so a later CloseKey warns instead of closing
    // twice.
    bool closed = key_->Close();
    key_.reset();
    return closed;
}

int32_t REGA::ValueExistA(const char* name) {
    if (!key_) {
        WarnClosedKey("ValueExistA");
        return -1;
    }
    std::optional<platform::RegistryValue> value = key_->Query(NameOf(name));
    // A size beyond int32_t is reported as absent, since -1 is the only failure value.
    if (!value || value->data.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
    return static_cast<int32_t>(value->data.size());
}

bool REGA::ReadStringA(const char* name, void* buffer, uint32_t size) {
    if (!key_) {
        WarnClosedKey("ReadStringA");
        return false;
    }
    // Unlike the other calls, a null name fails here instead of addressing the unnamed value.
    if (name == nullptr || buffer == nullptr) return false;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Clearing the first byte leaves an empty text after a failed read. No terminator is appended,
    // but WriteStringA stores strlen + 1 bytes, so its strings bring their own.
    if (size > 0) bytes[0] = 0;
    std::optional<platform::RegistryValue> value = key_->Query(name);
    if (!value || value->data.size() > size) return false;
    if (!value->data.empty()) std::memcpy(bytes, value->data.data(), value->data.size());
    return true;
}

int32_t REGA::ReadIntegerA(const char* name, int32_t defaultValue) {
    if (!key_) {
        WarnClosedKey("ReadIntegerA");
        return defaultValue;
    }
    std::optional<platform::RegistryValue> value = key_->Query(NameOf(name));
    if (!value) return defaultValue;
    switch (value->type) {
    case platform::kRegSz:
    case platform::kRegExpandSz:
    // Text that is not a whole decimal number gives the default.
    case platform::kRegMultiSz: return TextToInteger(value->data).value_or(defaultValue);
    case platform::kRegDword:
    case platform::kRegBinary:
    case platform::kRegQword: return static_cast<int32_t>(LittleEndianPrefix(value->data));
    case platform::kRegDwordBigEndian: return static_cast<int32_t>(ByteSwap(LittleEndianPrefix(value->data)));
    default: return defaultValue;
    }
}

bool REGA::WriteStringA(const char* name, const char* text) {
    if (!key_) {
        WarnClosedKey("WriteStringA");
        return false;
    }
    if (text == nullptr) return false;
    // A value the user turned into an expandable string stays one.
    uint32_t type = platform::kRegSz;
    std::optional<platform::RegistryValue> existing = key_->Query(NameOf(name));
    if (existing && existing->type == platform::kRegExpandSz) type = platform::kRegExpandSz;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    return key_->Set(NameOf(name), type, std::span<const uint8_t>(bytes, std::strlen(text) + 1));
}

bool REGA::WriteIntegerA(const char* name, int32_t value) {
    if (!key_) {
        WarnClosedKey("WriteIntegerA");
        return false;
    }
    // Shifting fixes the byte order whatever the host; -1 is stored as FF FF FF FF.
    auto v = static_cast<uint32_t>(value);
    const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 24)};
    return key_->Set(NameOf(name), platform::kRegDword, bytes);
}

bool REGA::WriteBinaryA(const char* name, const void* data, uint32_t size) {
    if (!key_) {
        WarnClosedKey("WriteBinaryA");
        return false;
    }
    // Null data is accepted only with size 0, which stores an empty binary value.
    if (data == nullptr && size > 0) return false;
    return key_->Set(NameOf(name), platform::kRegBinary,
                     std::span<const uint8_t>(static_cast<const uint8_t*>(data), size));
}
