/*
 * Downloads an image through its HTTP base class and turns it into a small SDL surface. The size
 * is read from the raw header bytes of the body, so an oversized picture of a known format is
 * refused before any decoding. What passes is decoded, measured again and cropped to its top-left
 * corner. The body buffer stays with the object until FreeBody releases it, while the finished
 * surface belongs to the caller.
 */
#include "screens/AvatarReader.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int Big16(const unsigned char* p) { return (p[0] << 8) | p[1]; }
int Little16(const unsigned char* p) { return p[0] | (p[1] << 8); }
long Big32(const unsigned char* p) {
    return (static_cast<long>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}
long Little32(const unsigned char* p) {
    // The bytes are joined unsigned and then read as 32 signed bits, so FF FF FF FF gives -1 even
    // where long has 64 bits.
    return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                                  (static_cast<uint32_t>(p[2]) << 16) |
                                                  (static_cast<uint32_t>(p[3]) << 24)));
}

// Drops the sign and caps the value at 2 to the power 30, so it fits an int. A BMP stored top-down
// has a negative height: -48 becomes 48.
int Clamp(long value) { return static_cast<int>(std::min<long>(std::labs(value), 1L << 30)); }

// The frame size of a JPEG: the first start-of-frame segment.
bool JpegSize(const unsigned char* b, std::size_t n, int& width, int& height) {
    std::size_t at = 2;
    while (at + 9 <= n) {
        if (b[at] != 0xFF)
            return false;
        const unsigned char marker = b[at + 1];
        if (marker == 0xFF) {
            // FF may be repeated as padding before a marker, so only one byte is skipped.
            ++at;
            continue;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            height = Big16(b + at + 5);
            width = Big16(b + at + 7);
            return true;
        }
        const int length = Big16(b + at + 2);
        if (length < 2)
            return false;
        // The length counts its own two bytes but not the two of the marker. A segment at 2 with
        // length 16 ends at 20, where the next marker must stand.
        at += 2 + static_cast<std::size_t>(length);
    }
    return false;
}

} // namespace

AvatarReader::AvatarReader() { SetName(L"AvatarReader"); }
AvatarReader::~AvatarReader() { FreeBody(); }

void AvatarReader::FreeBody() {
    std::free(_byteBuffer);
    // Nulling the pointer keeps a later call, such as the destructor's, from freeing the buffer
    // twice.
    _byteBuffer = nullptr;
}

bool AvatarReader::HeaderSize(const unsigned char* b, std::size_t n, int& width, int& height) {
    if (!b)
        return false;
    if (n >= 24 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(b + 12, "IHDR", 4) == 0) {
        width = Clamp(Big32(b + 16));
        height = Clamp(Big32(b + 20));
        return true;
    }
    if (n >= 10 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) {
        width = Little16(b + 6);
        height = Little16(b + 8);
        return true;
    }
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8)
        return JpegSize(b, n, width, height);
    if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        width = Clamp(Little32(b + 18));
        height = Clamp(Little32(b + 22));
        return true;
    }
    return false;
}

SDL_Surface* AvatarReader::KeepShownPart(SDL_Surface* surface, int side) {
    if (!surface || (surface->w <= side && surface->h <= side))
        return surface;
    const int w = std::min(surface->w, side);
    const int h = std::min(surface->h, side);
    const SDL_PixelFormat* f = surface->format;
    SDL_Surface* part =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (part) {
        // The pixels are copied as raw bytes, so they keep their meaning only with the same
        // palette and colour key.
        if (f->palette && part->format->palette)
            SDL_SetColors(part, f->palette->colors, 0, f->palette->ncolors);
        if (surface->flags & SDL_SRCCOLORKEY)
            SDL_SetColorKey(part, SDL_SRCCOLORKEY, f->colorkey);
        SDL_LockSurface(surface);
        SDL_LockSurface(part);
        // Rows go one by one because the two surfaces can differ in pitch.
        for (int y = 0; y < h; ++y)
            std::memcpy(static_cast<Uint8*>(part->pixels) + y * part->pitch,
                        static_cast<const Uint8*>(surface->pixels) + y * surface->pitch,
                        static_cast<std::size_t>(w) * f->BytesPerPixel);
        SDL_UnlockSurface(part);
        SDL_UnlockSurface(surface);
    }
    // The source is freed even when no new surface could be made; the caller then gets null.
    SDL_FreeSurface(surface);
    return part;
}

SDL_Surface* AvatarReader::GetAvatar() {
    const int status = Get(true);
    if (status > 399) {
        // An error page may still have brought a body along.
        DebugVar(0, L"Could not load avatar");
        FreeBody();
        return nullptr;
    }
    if (!_byteBuffer || _contentLength <= 0) {
        DebugVar(0, L"Could not load avatar");
        return nullptr;
    }
    int width = 0, height = 0;
    // A small compressed file can unpack to a huge picture, so the limit is checked before the
    // decoder allocates pixels. A side of 512 passes, 513 does not.
    if (HeaderSize(_byteBuffer, static_cast<std::size_t>(_contentLength), width, height) &&
        (width > MAX_SIDE || height > MAX_SIDE)) {
        DebugVar(0, L"Could not load avatar: %d x %d is larger than %d x %d", width, height, MAX_SIDE, MAX_SIDE);
        FreeBody();
        return nullptr;
    }
    // The 1 has SDL_image close the stream, which leaves the memory behind it allocated; FreeBody
    // releases that once the pixels are decoded.
    SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromMem(_byteBuffer, _contentLength), 1);
    FreeBody();
    if (!decoded) {
        DebugVar(0, L"Could not load avatar");
        return nullptr;
    }
    // A format whose header we do not read is measured once decoded.
    if (decoded->w > MAX_SIDE || decoded->h > MAX_SIDE) {
        DebugVar(0, L"Could not load avatar: %d x %d is larger than %d x %d", decoded->w, decoded->h, MAX_SIDE,
                 MAX_SIDE);
        SDL_FreeSurface(decoded);
        return nullptr;
    }
    return KeepShownPart(decoded, KEPT_SIDE);
}
