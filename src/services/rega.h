#pragma once
#include <cstdint>
#include <memory>

namespace platform {
class RegistryStore;
}

// The program's key in the current user's settings store.
inline constexpr const char* kRegistryKeyPath = "Software\\TalbrenWorks\\kestovarTrial\\CurrentVersion";

// Short-lived accessor of the program's registry key: construct, OpenKey, read or write, CloseKey,
// destroy. Misuse (opening twice, closing twice, using a closed key, forgetting to close) is caught
// and reported to the developer in a warning box. A null value name addresses the key's unnamed
// value.
class REGA {
public:
    REGA();
    ~REGA();
    REGA(const REGA&) = delete;
    REGA& operator=(const REGA&) = delete;

    bool OpenKey();
    bool CloseKey();

    // Size in bytes of the value's data, or -1 when it does not exist or cannot be queried.
    int32_t ValueExistA(const char* name);
    // Raw data of any type, at most size bytes; a larger value is not read and the call fails.
    // The buffer's first byte is cleared before the read.
    bool ReadStringA(const char* name, void* buffer, uint32_t size);
    int32_t ReadIntegerA(const char* name, int32_t defaultValue);

    bool WriteStringA(const char* name, const char* text);
    bool WriteIntegerA(const char* name, int32_t value);
    bool WriteBinaryA(const char* name, const void* data, uint32_t size);

private:
    std::unique_ptr<platform::RegistryStore> key_;
};
