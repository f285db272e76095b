#include "platform/system/text_encoding.h"

#include <iconv.h>

#include <cerrno>

namespace platform {

namespace {

// iconv descriptors are not thread-safe; the log is written from the main thread only, but
// each call owns its descriptor so that tools and tests may call freely.
class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid()) iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

}  // namespace

std::string Utf8ToShiftJis(std::string_view utf8) {
    IconvHandle cd("CP932", "UTF-8");
    if (!cd.valid()) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char buffer[256];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t r = iconv(cd.get(), &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, dst);
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An unconvertible or broken sequence: skip one byte (its whole UTF-8 character
            // when it starts one) and mark it.
            size_t skip = 1;
            unsigned char lead = static_cast<unsigned char>(*in);
            if (lead >= 0xF0) skip = 4;
            else if (lead >= 0xE0) skip = 3;
            else if (lead >= 0xC0) skip = 2;
            if (skip > inLeft) skip = inLeft;
            in += skip;
            inLeft -= skip;
            out.push_back('?');
        }
    }
    return out;
}

}  // namespace platform
