// SPDX-License-Identifier: MIT
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The two conditions are nested because a preprocessor without __has_feature cannot parse the
// call, even behind a false &&.
#define TOLVIN_FUZZ_COUNTS_BLOCKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// A compiler may take both routes; repeating a macro definition is allowed only while the two are
// identical.
#define TOLVIN_FUZZ_COUNTS_BLOCKS 1
#endif

#ifdef TOLVIN_FUZZ_COUNTS_BLOCKS
#include <sanitizer/asan_interface.h>
// The sanitizers' allocator calls these on every allocation and release; declared here, since
// GCC's runtime has the function but not clang's header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#endif

using namespace tolvin;

namespace fuzz {

void broken(const char* reader, const std::string& what) {
    std::fprintf(stderr, "\nbroken promise of %s: %s\n", reader, what.c_str());
    std::fflush(stderr);
    std::abort();
}

// The descriptor is made once and stays open, so the name keeps its text while the contents
// change.
const char* asFile(const std::uint8_t* data, std::size_t size) {
    static int fd = -1;
    static char name[64];
    if (fd < 0) {
        fd = memfd_create("tolvin-fuzz-input", 0);
        if (fd < 0) broken("the fuzz set-up", "no in-memory file");
        std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    }
    // Emptied first, or a 10-byte input after a 100-byte one would keep 90 old bytes at its end.
    if (ftruncate(fd, 0) != 0) broken("the fuzz set-up", "the in-memory file cannot be emptied");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t wrote = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        // pwrite may store less than asked, so the loop goes on from what was written; a result of
        // 0 counts as failure, which keeps it from spinning.
        if (wrote <= 0) broken("the fuzz set-up", "the in-memory file cannot be written");
        done += static_cast<std::size_t>(wrote);
    }
    return name;
}

namespace {
// Per thread, so that the fuzzer's own threads do not disturb a reader's count.
thread_local long blocks = 0;

#ifdef TOLVIN_FUZZ_COUNTS_BLOCKS
// Runs inside the allocator, so it must not allocate.
void onMalloc(const volatile void*, std::size_t) { ++blocks; }
void onFree(const volatile void*) { --blocks; }
// Blocks allocated before this initializer runs are missing from the count, though their release
// lowers it. Only differences between two readings mean something.
const bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
#else
const bool hooked = false;
#endif

// Only the address matters: no allocation can return it, so a pixels pointer equal to it was not
// replaced.
std::uint8_t sentinelByte;
}  // namespace

bool allocationsCounted() { return hooked; }

bool wholeBlock(const void* block, std::size_t count) {
#ifdef TOLVIN_FUZZ_COUNTS_BLOCKS
    // The sanitizer returns the first poisoned address or null. For a 100-byte heap block a count
    // of 100 passes and 101 meets the guard bytes behind it.
    return count == 0 || __asan_region_is_poisoned(const_cast<void*>(block), count) == nullptr;
#else
    return block != nullptr || count == 0;
#endif
}
long liveBlocks() { return blocks; }

// The values must stay the same as in isUntouched, and the pixels pointer must never be deleted.
Picture untouchedPicture() {
    Picture picture;
    picture.width = -12345;
    picture.height = -54321;
    picture.pixels = &sentinelByte;
    return picture;
}

bool isUntouched(const Picture& picture) {
    return picture.width == -12345 && picture.height == -54321 && picture.pixels == &sentinelByte;
}

Palette sixBitPalette() {
    Palette palette;
    // Gives 0, 7, 14 up to 63 at i = 9, then 6 at i = 10; the mask keeps each byte within 63.
    for (int i = 0; i < 768; ++i) palette.rgb[i] = static_cast<std::uint8_t>((i * 7) & 63);
    return palette;
}

int firstAbove63(const Palette& palette) {
    for (int i = 0; i < 768; ++i) {
        if (palette.rgb[i] > 63) return i;
    }
    return -1;
}

std::uint32_t fieldLE(const std::uint8_t* data, std::size_t size, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    // Starts at the highest byte, so 34 12 gives 0x1234; if the 12 is missing, the result is
    // 0x0034.
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | (at + i < size ? data[at + i] : 0u);
    }
    return value;
}

std::uint32_t fieldBE(const std::uint8_t* data, std::size_t size, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    // Here a missing byte is the low end: 12 alone, read as two bytes, gives 0x1200.
    for (int i = 0; i < bytes; ++i) value = value << 8 | (at + i < size ? data[at + i] : 0u);
    return value;
}

}  // namespace fuzz
