/*
 * Opens the sound device for CDirectSound and maps buffer creation failure codes to the names
 * shown in the logs and warning boxes.
 */
#include "sslib2/direct_sound.h"

namespace sslib2 {

bool CDirectSound::Create(platform::Window&) {
    std::unique_ptr<platform::AudioMixer> mixer = platform::OpenAudio();
    // On failure, any device opened earlier stays in place.
    if (!mixer) return false;
    device_ = std::move(mixer);
    return true;
}

const char* DirectSoundErrorName(int32_t result) {
    struct Named {
        uint32_t code;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {0x8878000A, "DSERR_ALLOCATED"},      {0x88780064, "DSERR_BADFORMAT"},
        {0x887800B4, "DSERR_BUFFERTOOSMALL"}, {0x8878001E, "DSERR_CONTROLUNAVAIL"},
        {0x887800BE, "DSERR_DS8_REQUIRED"},   {0x88780032, "DSERR_INVALIDCALL"},
        {0x80070057, "DSERR_INVALIDPARAM"},   {0x80040110, "DSERR_NOAGGREGATION"},
        {0x8007000E, "DSERR_OUTOFMEMORY"},    {0x887800AA, "DSERR_UNINITIALIZED"},
        {0x80004001, "DSERR_UNSUPPORTED"},
    };
    // Looks through the table in order. The result is compared as an unsigned bit pattern, so
    // negative codes still match their entries.
    for (const Named& n : kNames)
        if (n.code == static_cast<uint32_t>(result)) return n.name;
    return nullptr;
}

}  // namespace sslib2
