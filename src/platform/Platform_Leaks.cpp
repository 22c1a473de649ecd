#include "platform/Platform_Leaks.h"

// - Fontconfig loses a block while it parses its configuration, once per process.
// - libsndfile 1.2.0 leaks the Vorbis set-up of an Ogg file it refuses as
//   malformed (about 6 KB each).
// Only leaks inside these libraries are passed over.
#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_LSAN 1
#endif
#endif
#ifdef PLATFORM_LSAN
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:vorbis_info_init\n";
}
#endif

namespace platform {

void KeepLeakSuppressions() {}

}  // namespace platform
