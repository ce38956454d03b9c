// Generates the runtime tree's placeholder art and sounds from the image and sound tables:
//   assetgen --data DIR --out RUNDIR --font FONT.ttf [--espeak PATH]
// Images: every section of DIR/cfg/images/*.cfg, drawn from its size, look, label and tint,
// as PNG. Sounds: every recording of DIR/cfg/sounds.cfg; effects are synthesised, voice-overs
// are spoken by espeak-ng when it is there (a tone otherwise).
#include <SDL.h>
#include <SDL_ttf.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- tables
struct Section {
    std::string name;
    std::map<std::string, std::string> keys;
    // The default stands in for a missing key, while a key that is present with an empty value
    // answers the empty string. ReadTable stores keys in lower case, so k must be lower case too.
    std::string Get(const std::string &k, const std::string &def = "") const {
        auto it = keys.find(k);
        return it == keys.end() ? def : it->second;
    }
};

std::string Trim(const std::string &s) {
    // For a blank string both searches give npos, and the test on a alone answers the empty string
    // before b is used.
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Reads sections in file order. Two sections of the same name stay separate entries, a key
// repeated inside one section keeps its last value, and lines before the first section header are
// dropped. A file that cannot be opened gives an empty list.
std::vector<Section> ReadTable(const std::string &path) {
    std::vector<Section> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        // For "[ok]" the bracket is found at 3, so two characters are taken from position 1. With
        // no closing bracket the rest of the line is the name.
        if (line[0] == '[') {
            size_t end = line.find(']');
            out.push_back(
                Section{Trim(line.substr(1, end == std::string::npos ? std::string::npos : end - 1)), {}});
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || out.empty())
            continue;
        // The line was cut at its first '=', so a later '=' belongs to the value.
        std::string value = line.substr(eq + 1);
        // A trailing comment needs a space before its semicolon: "a;b ; note" keeps "a;b".
        size_t comment = value.find(" ;");
        if (comment != std::string::npos)
            value = value.substr(0, comment);
        out.back().keys[Lower(Trim(line.substr(0, eq)))] = Trim(value);
    }
    return out;
}

// Parts come back trimmed. An empty string gives no parts at all, "a,,b" gives three with an empty
// one in the middle, and "a," gives just "a", because getline reports nothing after a final
// separator.
std::vector<std::string> Split(const std::string &s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, sep))
        out.push_back(Trim(part));
    return out;
}

// Makes each folder that a '/' ends, so the last component, the file name, is left alone:
// "run/art/a.png" makes "run" and "run/art". The result of mkdir is not looked at, since the
// folder often exists already; a folder that could not be made shows up when the writer fails to
// open the file.
bool MakeDirs(const std::string &path) {
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') {
            std::string p = path.substr(0, i);
            mkdir(p.c_str(), 0755);
        }
    return true;
}

// Only plain relative paths below the output folder are written.
bool SafeRelative(const std::string &p) {
    // The empty case covers a section without a "file" key. The ".." test looks anywhere in the
    // text, so a name such as "a..b.png" is refused as well.
    return !p.empty() && p[0] != '/' && p.find("..") == std::string::npos;
}

// ---------------------------------------------------------------- drawing
struct Rgba {
    // Channels are plain ints so that mixing can run through negative differences without
    // wrapping. Three values in braces give an opaque colour.
    int r, g, b, a = 255;
};

// The tables choose colours by position here ("tint", "rowtints" and the inks), and the drawing
// code uses entries 0, 8, 10 and 11 directly, so changing the order recolours the art. The length
// 12 is also built into the clamps to 11 and the modulo in DrawFrame.
const Rgba PALETTE[12] = {{224, 171, 41}, {151, 40, 46},   {166, 155, 116}, {184, 217, 228},
                          {69, 156, 189}, {0, 98, 138},    {179, 0, 93},    {218, 209, 179},
                          {143, 89, 24},  {234, 222, 137}, {243, 225, 70},  {236, 241, 237}};

// Linear from a at t = 0 to b at t = 1, alpha included, with fractions cut off: 100 towards 200 at
// 0.25 gives 125. t is not clamped, so callers keep it between 0 and 1.
Rgba Mix(Rgba a, Rgba b, double t) {
    return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
            static_cast<int>(a.b + (b.b - a.b) * t), static_cast<int>(a.a + (b.a - a.a) * t)};
}
// The white it mixes with carries c's own alpha, so a translucent colour stays as translucent as
// it was. Darker does the same with black.
Rgba Lighter(Rgba c, double t) {
    return Mix(c, {255, 255, 255, c.a}, t);
}
Rgba Darker(Rgba c, double t) {
    return Mix(c, {0, 0, 0, c.a}, t);
}
Rgba Grey(Rgba c) {
    // The weights 3, 6 and 1 add up to 10. Palette entry 4, {69, 156, 189}, sums to 1332 and
    // becomes grey 133.
    int v = (c.r * 3 + c.g * 6 + c.b) / 10;
    return {v, v, v, c.a};
}

class Sheet {
public:
    // Zero pixels are fully transparent, so whatever no shape covers stays see-through in the
    // written image.
    Sheet(int w, int h) : w(w), h(h), px(static_cast<size_t>(w * h), 0) {}
    int w, h;
    std::vector<uint32_t> px; // ARGB, straight alpha

    // Source-over blending on straight alpha, which the shapes and the text go through. Pixels off
    // the sheet are dropped, but there is no clipping to a single frame: a shape that overruns its
    // frame paints into the neighbouring one.
    void Blend(int x, int y, Rgba c, double cover = 1.0) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        double sa = c.a / 255.0 * cover;
        // Leaving here when nothing is added also keeps oa above zero, and the channels below are
        // divided by it.
        if (sa <= 0)
            return;
        uint32_t &d = px[static_cast<size_t>(y * w + x)];
        double da = (d >> 24) / 255.0;
        double oa = sa + da * (1 - sa);
        // Weights both colours by their alpha and divides by the combined alpha. Source 100 at
        // half cover over an opaque 200 gives (50 + 100) / 1 = 150; over an empty pixel the source
        // colour comes out unchanged.
        auto ch = [&](int s, int shift) {
            double dc = (d >> shift) & 0xFF;
            return static_cast<uint32_t>(std::clamp((s * sa + dc * da * (1 - sa)) / oa, 0.0, 255.0));
        };
        d = (static_cast<uint32_t>(oa * 255 + 0.5) << 24) | (ch(c.r, 16) << 16) | (ch(c.g, 8) << 8) |
            ch(c.b, 0);
    }
    // A rounded rectangle, filled with a vertical gradient, anti-aliased at its corners.
    void RoundRect(int x0, int y0, int rw, int rh, int radius, Rgba top, Rgba bottom) {
        // The radius is cut to half the shorter side, so callers may ask for a generous one and
        // get a pill shape. Radius 0 gives a plain rectangle with full cover.
        radius = std::min({radius, rw / 2, rh / 2});
        for (int y = 0; y < rh; ++y) {
            // A single row takes the top colour; the test avoids dividing by zero.
            Rgba c = Mix(top, bottom, rh > 1 ? static_cast<double>(y) / (rh - 1) : 0);
            for (int x = 0; x < rw; ++x) {
                double cover = 1.0;
                // cx and cy are the nearest point of the inner rectangle that the corner arcs are
                // centred on. Inside that rectangle they equal x and y and the cover stays 1.
                int cx = x < radius ? radius : x >= rw - radius ? rw - radius - 1 : x;
                int cy = y < radius ? radius : y >= rh - radius ? rh - radius - 1 : y;
                if (cx != x || cy != y) {
                    // Distance beyond the arc, turned into a one pixel wide fade. With radius 9 in
                    // the top left corner, pixel (2,2) gets cover 0, (2,3) about 0.28 and (3,3)
                    // gets 1.
                    double d = std::hypot(x - cx, y - cy) - radius + 0.5;
                    cover = std::clamp(1.0 - d, 0.0, 1.0);
                }
                Blend(x0 + x, y0 + y, c, cover);
            }
        }
    }
    void Ellipse(int x0, int y0, int ew, int eh, Rgba top, Rgba bottom) {
        // Sizes of zero or less never enter the loops, so the divisions by rx and ry are not
        // reached with zero.
        double rx = ew / 2.0, ry = eh / 2.0;
        for (int y = 0; y < eh; ++y)
            for (int x = 0; x < ew; ++x) {
                double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
                // The normalised distance from the rim is scaled by the shorter half axis to get
                // roughly pixels, negative inside. Cover is 0.5 on the rim itself. In a 10 by 10
                // circle the corner pixel has d about 1.36 and is not drawn.
                double d = (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(rx, ry);
                Blend(x0 + x, y0 + y, Mix(top, bottom, static_cast<double>(y) / std::max(1, eh - 1)),
                      std::clamp(0.5 - d, 0.0, 1.0));
            }
    }
    // Each row is centred and its half width follows t, with no smoothing at the sides. Pointing
    // up, 20 wide and 10 high, the first row is 2 pixels wide and the last one 20.
    void Triangle(int x0, int y0, int tw, int th, bool up, Rgba c) {
        for (int y = 0; y < th; ++y) {
            double t = up ? static_cast<double>(y + 1) / th : static_cast<double>(th - y) / th;
            int half = static_cast<int>(tw * t / 2);
            for (int x = tw / 2 - half; x < tw / 2 + half; ++x)
                Blend(x0 + x, y0 + y, c);
        }
    }
    // Centres the text on (cx, cy). A null font draws nothing, which is how the tool still makes
    // unlabelled images when no font could be opened.
    void Text(TTF_Font *font, const std::string &text, int cx, int cy, Rgba c, bool shadow) {
        if (!font || text.empty())
            return;
        SDL_Color fg{static_cast<Uint8>(c.r), static_cast<Uint8>(c.g), static_cast<Uint8>(c.b), 0};
        SDL_Surface *s = TTF_RenderUTF8_Blended(font, text.c_str(), fg);
        if (!s)
            return;
        SDL_LockSurface(s);
        int x0 = cx - s->w / 2, y0 = cy - s->h / 2;
        // Pass 0 lays the shadow one pixel down and right at half alpha, and pass 1 draws the
        // letters. The shadow has to come first or it would darken the letters; without a shadow
        // the loop starts at pass 1.
        for (int pass = shadow ? 0 : 1; pass < 2; ++pass)
            for (int y = 0; y < s->h; ++y) {
                // Rows are stepped by pitch because a surface row may be longer than its visible
                // pixels.
                auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(s->pixels) + y * s->pitch);
                for (int x = 0; x < s->w; ++x) {
                    uint32_t p = row[x];
                    Uint8 r, g, b, a;
                    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
                    if (pass == 0)
                        Blend(x0 + x + 1, y0 + y + 1, {0, 0, 0, a / 2});
                    else
                        Blend(x0 + x, y0 + y, {r, g, b, a});
                }
            }
        SDL_UnlockSurface(s);
        SDL_FreeSurface(s);
    }
};

uint32_t Crc(const unsigned char *data, size_t n, uint32_t crc = 0) {
    return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(n)));
}

// Writes an 8 bit RGBA PNG with the pixel rows compressed into a single IDAT chunk. The whole
// image is built and compressed before the file is opened, so a compression failure leaves no file
// behind.
bool WritePng(const Sheet &s, const std::string &path) {
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(s.h * (s.w * 4 + 1)));
    for (int y = 0; y < s.h; ++y) {
        // PNG wants a filter type before each row; 0 means the bytes are stored as they are. This
        // is the extra 1 in the reserved size: 100 by 40 pixels need 40 * 401 = 16040 bytes.
        raw.push_back(0);
        for (int x = 0; x < s.w; ++x) {
            uint32_t p = s.px[static_cast<size_t>(y * s.w + x)];
            // The sheet holds ARGB words and PNG wants R, G, B, A in that order, so alpha goes
            // last.
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
            raw.push_back(static_cast<unsigned char>(p >> 24));
        }
    }
    // compressBound gives the worst case for the buffer. compress2 then overwrites zlen with the
    // length really used, and the resize cuts the buffer to it.
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    z.resize(zlen);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // PNG numbers are stored with the high byte first, whatever the machine's own order.
    auto be32 = [](uint32_t v, unsigned char *o) {
        o[0] = static_cast<unsigned char>(v >> 24);
        o[1] = static_cast<unsigned char>(v >> 16);
        o[2] = static_cast<unsigned char>(v >> 8);
        o[3] = static_cast<unsigned char>(v);
    };
    // The length field counts the data alone, not the four letters of the type.
    auto chunk = [&](const char *type, const unsigned char *data, size_t n) {
        unsigned char head[8];
        be32(static_cast<uint32_t>(n), head);
        std::memcpy(head + 4, type, 4);
        std::fwrite(head, 1, 8, f);
        if (n)
            std::fwrite(data, 1, n, f);
        uint32_t crc = Crc(head + 4, 4);
        crc = Crc(data, n, crc);
        unsigned char c[4];
        be32(crc, c);
        std::fwrite(c, 1, 4, f);
    };
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::fwrite(sig, 1, 8, f);
    unsigned char ihdr[13];
    be32(static_cast<uint32_t>(s.w), ihdr);
    be32(static_cast<uint32_t>(s.h), ihdr + 4);
    ihdr[8] = 8; // bits
    ihdr[9] = 6; // RGBA
    ihdr[10] = ihdr[11] = ihdr[12] = 0;
    chunk("IHDR", ihdr, 13);
    chunk("IDAT", z.data(), z.size());
    chunk("IEND", nullptr, 0);
    // fclose writes out what is still buffered, so a disk that fills up at the end can surface
    // here.
    return std::fclose(f) == 0;
}

// GIF for files that ask for it (the window icon): a 6x6x6 colour cube, index 255
// transparent, and LZW codes kept at 9 bits by a clear code every 128 pixels, which every
// decoder reads.
bool WriteGif(const Sheet &s, const std::string &path) {
    std::vector<unsigned char> out = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF numbers are stored with the low byte first, the reverse of be32 in WritePng.
    auto u16 = [&out](int v) {
        out.push_back(static_cast<unsigned char>(v & 0xFF));
        out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    };
    u16(s.w);
    u16(s.h);
    out.insert(out.end(), {0xF7, 0, 0}); // global table of 256 colours
    // Index i stands for red * 36 + green * 6 + blue with six levels 51 apart. Index 100 is levels
    // 2, 4, 4 and so {102, 204, 204}. Entries 216 to 255 are black filler that pads the table to
    // 256.
    for (int i = 0; i < 256; ++i) {
        const int c = i < 216 ? i : 0;
        out.push_back(static_cast<unsigned char>(c / 36 * 51));
        out.push_back(static_cast<unsigned char>(c / 6 % 6 * 51));
        out.push_back(static_cast<unsigned char>(c % 6 * 51));
    }
    out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, 255, 0}); // index 255 is transparent
    out.push_back(0x2C);
    u16(0);
    u16(0);
    u16(s.w);
    u16(s.h);
    out.push_back(0);
    out.push_back(8); // minimum code size
    std::vector<unsigned char> bytes;
    uint32_t bits = 0;
    int count = 0;
    // Codes are packed from the low bits up. Fewer than 8 bits remain after each call, so at most
    // 16 are waiting at any time and they fit easily into 32.
    auto code = [&](unsigned c) {
        bits |= c << count;
        count += 9;
        while (count >= 8) {
            bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    // With a minimum code size of 8 the two control codes follow the 256 colours, and free table
    // entries start at 258.
    const unsigned CLEAR = 256, END = 257;
    int run = 0;
    // A decoder adds at most one table entry per pixel code. 128 pixels after a clear reach entry
    // 384 at most, below the 512 at which codes would grow to 10 bits. A longer run would need
    // variable code widths here.
    for (size_t i = 0; i < s.px.size(); ++i) {
        if (run == 0)
            code(CLEAR);
        const uint32_t p = s.px[i];
        const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF),
                  b = static_cast<int>(p & 0xFF);
        // GIF pixels are either there or not, so alpha is cut at half: 127 becomes transparent and
        // 128 opaque.
        const bool clear = (p >> 24) < 128;
        // Adding 25 rounds to the nearest of the six levels: 25 goes to level 0, 26 to level 1 and
        // 255 to level 5. The largest colour index is 215, so a visible pixel can never land on
        // the transparent 255.
        code(clear ? 255u : static_cast<unsigned>((r + 25) / 51 * 36 + (g + 25) / 51 * 6 + (b + 25) / 51));
        run = (run + 1) % 128;
    }
    code(END);
    // The last few bits go out as one byte padded with zeros.
    if (count > 0)
        bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
    // Image data travels in blocks of at most 255 bytes, each led by its length: 600 bytes become
    // 255, 255 and 90. The zero length pushed after the loop ends the data.
    for (size_t i = 0; i < bytes.size(); i += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - i);
        out.push_back(static_cast<unsigned char>(n));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i),
                   bytes.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The write result is kept first so that the file gets closed even when the write fell short.
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

// The ending is compared with case, and a name without ".gif" receives PNG data whatever its
// extension says.
bool WriteImage(const Sheet &s, const std::string &path) {
    const bool gif = path.size() > 4 && path.compare(path.size() - 4, 4, ".gif") == 0;
    return gif ? WriteGif(s, path) : WritePng(s, path);
}

// One frame of an image: column c, row r of a grid, drawn by its look.
void DrawFrame(Sheet &s, int ox, int oy, int w, int h, int col, int row, const std::string &look,
               const std::string &label, Rgba tint, TTF_Font *font, TTF_Font *small) {
    // The looks are tried in turn and a branch that matches draws and returns; a name that matches
    // none falls through to the badge at the end. ox and oy are the frame's top left corner on the
    // sheet, w and h the size of one frame.
    const Rgba ink{255, 255, 255};
    const Rgba dark{24, 28, 40};
    if (look == "background") {
        // The stripes laid over this gradient are 40 pixels wide and start anew in each frame,
        // since x and y count from the frame's own corner.
        s.RoundRect(ox, oy, w, h, 0, Darker(tint, 0.55), Darker(tint, 0.85));
        // Soft diagonal stripes in the palette's gold.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (((x + y) / 40) % 2 == 0)
                    s.Blend(ox + x, oy + y, {PALETTE[0].r, PALETTE[0].g, PALETTE[0].b, 14});
        s.RoundRect(ox + 8, oy + 8, w - 16, 6, 3, Lighter(tint, 0.3), tint);
        return;
    }
    if (look == "button") {
        // Columns are the button's states: 0 plain, 1 lighter, 2 darker with the label moved one
        // pixel down and right, 3 grey with a pale label and no shadow. Further columns look like
        // column 0.
        Rgba base = tint;
        int press = 0;
        if (col == 1)
            base = Lighter(tint, 0.25);
        else if (col == 2) {
            base = Darker(tint, 0.25);
            press = 1;
        } else if (col == 3)
            base = Grey(Darker(tint, 0.2));
        s.RoundRect(ox, oy, w, h, h / 3, Darker(base, 0.45), Darker(base, 0.45));
        s.RoundRect(ox + 1, oy + 1, w - 2, h - 2, h / 3, Lighter(base, 0.35), Darker(base, 0.15));
        s.Text(h < 24 ? small : font, label, ox + w / 2 + press, oy + h / 2 + press,
               col == 3 ? Rgba{200, 200, 200} : ink, col != 3);
        return;
    }
    if (look == "panel" || look == "field") {
        Rgba top = look == "field" ? Rgba{250, 250, 245} : Lighter(tint, 0.15);
        Rgba bottom = look == "field" ? Rgba{225, 225, 215} : Darker(tint, 0.15);
        s.RoundRect(ox, oy, w, h, 8, Darker(tint, 0.5), Darker(tint, 0.5));
        s.RoundRect(ox + 2, oy + 2, w - 4, h - 4, 7, top, bottom);
        s.Text(font, label, ox + w / 2, oy + h / 2, dark, false);
        return;
    }
    // The game screen: the board's stripes, and a light column for the room's lists.
    if (look == "gamebackground") {
        DrawFrame(s, ox, oy, w, h, col, row, "background", label, tint, font, small);
        // A frame 800 wide splits at 604, leaving 196 pixels for the light column. It is painted
        // over the finished background, so it must come after the nested call.
        const int split = w * 3 / 4 + 4;
        s.RoundRect(ox + split, oy, w - split, h, 0, {228, 232, 238}, {192, 200, 212});
        s.RoundRect(ox + split, oy, 3, h, 0, PALETTE[0], Darker(PALETTE[0], 0.3));
        return;
    }
    // A row with a clear strip at its foot, where the next row's avatar may reach up.
    if (look == "playercell") {
        // A row 50 high is filled for 40 pixels and keeps 10 transparent at its foot.
        const int body = h - h / 5;
        s.RoundRect(ox, oy, w, body, 5, Lighter(tint, 0.35), Darker(tint, 0.05));
        s.RoundRect(ox + 2, oy + body - 1, w - 4, 1, 0, Darker(tint, 0.35), Darker(tint, 0.35));
        return;
    }
    // See-through, over something that is switched off.
    if (look == "veil") {
        s.RoundRect(ox, oy, w, h, 6, {tint.r, tint.g, tint.b, 150}, {tint.r, tint.g, tint.b, 190});
        return;
    }
    // An oval with its label on the left, the digits drawn over its right part.
    if (look == "scoreoval") {
        s.Ellipse(ox, oy, w, h, Lighter(tint, 0.3), Darker(tint, 0.35));
        s.Ellipse(ox + 3, oy + 3, w - 6, h - 6, Lighter(tint, 0.45), tint);
        s.Text(small, label, ox + w / 4 + 2, oy + h / 2, PALETTE[11], true);
        return;
    }
    if (look == "cell" || look == "roomcell" || look == "bevel") {
        // A room row's number is read as two flags: bit 0 shows the lock, bit 1 the selection. So
        // rows 0 to 3 are plain, locked, selected, and both.
        bool locked = look == "roomcell" && (row & 1);
        bool selected = look == "roomcell" && (row & 2);
        // Row 0 gets a translucent white gloss; other rows stay fully transparent.
        if (look == "bevel") {
            if (row == 0)
                s.RoundRect(ox, oy, w, h, 4, {255, 255, 255, 90}, {255, 255, 255, 30});
            return;
        }
        // Room rows carry yellow names: a dark fill keeps them readable, selected or not.
        Rgba fill = look != "roomcell" ? tint : selected ? Darker(PALETTE[10], 0.6) : Darker(tint, 0.55);
        s.RoundRect(ox, oy, w, h, 3, Lighter(fill, 0.2), Darker(fill, 0.1));
        if (selected)
            s.RoundRect(ox, oy, w, 2, 0, PALETTE[10], PALETTE[10]);
        s.RoundRect(ox + 1, oy + h - 1, w - 2, 1, 0, Darker(fill, 0.4), Darker(fill, 0.4));
        if (locked) {
            // The lock is sized from the row's height and starts one height in from the right
            // edge: in a row 200 by 20 it begins 180 across and 5 down.
            int lx = ox + w - h, ly = oy + h / 4;
            s.RoundRect(lx, ly + h / 5, h / 2, h / 3, 2, PALETTE[8], Darker(PALETTE[8], 0.3));
            s.RoundRect(lx + h / 10, ly, h / 3, h / 3, h / 6, {0, 0, 0, 0}, {0, 0, 0, 0});
        }
        return;
    }
    if (look == "chatbubble") {
        // Column 0: chat limited (a faint grey bubble); column 1: full chat.
        Rgba c = col == 0 ? Rgba{150, 150, 150, 90} : tint;
        s.Ellipse(ox + 1, oy + 2, w - 2, h * 2 / 3, Lighter(c, 0.3), Darker(c, 0.2));
        s.Triangle(ox + w / 4, oy + h * 2 / 3 - 2, w / 4, h / 4, false, Darker(c, 0.2));
        if (col != 0)
            for (int i = 0; i < 3; ++i)
                s.Ellipse(ox + w / 4 + i * w / 5, oy + h / 3 - 1, 3, 3, {40, 40, 60}, {40, 40, 60});
        return;
    }
    if (look == "oval") {
        s.Ellipse(ox, oy, w, h, Lighter(tint, 0.3), Darker(tint, 0.3));
        s.Ellipse(ox + 4, oy + 4, w - 8, h - 8, Lighter(tint, 0.5), tint);
        return;
    }
    if (look == "title") {
        s.RoundRect(ox, oy, w, h, h / 2, Lighter(tint, 0.2), Darker(tint, 0.3));
        s.Text(font, label, ox + w / 2, oy + h / 2, PALETTE[10], true);
        return;
    }
    if (look == "frame") {
        s.RoundRect(ox, oy, w, h, 6, PALETTE[0], Darker(PALETTE[0], 0.4));
        s.RoundRect(ox + 7, oy + 7, w - 14, h - 14, 2, {40, 40, 50}, {70, 70, 80});
        return;
    }
    if (look == "track" || look == "thumb") {
        Rgba c = look == "track" ? Darker(tint, 0.2) : tint;
        s.RoundRect(ox, oy, w, h, w / 2, Lighter(c, 0.2), Darker(c, 0.2));
        return;
    }
    if (look == "arrowup" || look == "arrowdown") {
        Rgba base = col == 1   ? Lighter(tint, 0.25)
                    : col == 2 ? Darker(tint, 0.25)
                    : col == 3 ? Grey(tint)
                               : tint;
        s.RoundRect(ox, oy, w, h, 3, Lighter(base, 0.3), Darker(base, 0.2));
        s.Triangle(ox + w / 4, oy + h / 4, w / 2, h / 2, look == "arrowup", ink);
        return;
    }
    if (look == "cursor") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x <= y * w / h; ++x) {
                // Row y runs from 0 to y * w / h, a right triangle with its tip at the top left.
                // The outline is black and the inside white, so the pointer shows on light and
                // dark backgrounds.
                bool edge = x == 0 || x == y * w / h || y == h - 1;
                s.Blend(ox + x, oy + y, edge ? Rgba{0, 0, 0} : Rgba{255, 255, 255});
            }
        return;
    }
    // icons and anything else: a badge per column, numbered when there are several.
    Rgba c = Mix(tint, PALETTE[static_cast<size_t>((col * 5 + 4) % 12)], col ? 0.5 : 0.0);
    // Column 0 keeps the tint; later ones are mixed half and half with palette entry (col * 5 + 4)
    // % 12, so column 1 takes entry 9 and column 2 takes entry 2. As 5 and 12 share no factor, an
    // entry comes round again only after 12 columns.
    s.Ellipse(ox + 1, oy + 1, w - 2, h - 2, Lighter(c, 0.35), Darker(c, 0.25));
    std::string text = label.empty() ? std::to_string(col) : label;
    s.Text(small, text, ox + w / 2, oy + h / 2, dark, false);
}

// ---------------------------------------------------------------- game board looks
// The game board's digit strips want glyphs of any size: opened from the label font's file.
std::string g_fontPath;
// Fonts by size, owned here until CloseSizedFonts. A size that failed to open is kept as a null
// entry, so it is not tried again.
std::map<int, TTF_Font *> g_sizedFonts;

TTF_Font *SizedFont(int size) {
    if (g_fontPath.empty())
        return nullptr;
    auto it = g_sizedFonts.find(size);
    if (it != g_sizedFonts.end())
        return it->second;
    TTF_Font *f = TTF_OpenFont(g_fontPath.c_str(), size);
    g_sizedFonts[size] = f;
    return f;
}

// Has to run before TTF_Quit, as closing a font needs the library still running. Clearing the map
// leaves no pointer to a closed font behind.
void CloseSizedFonts() {
    for (auto &kv : g_sizedFonts)
        if (kv.second)
            TTF_CloseFont(kv.second);
    g_sizedFonts.clear();
}

// "r, g, b" or a palette index.
Rgba ParseInk(const std::string &v, Rgba def) {
    // Three parts are read as red, green and blue, each clamped: "300, 20, -5" becomes {255, 20,
    // 0}. One part is a palette index, and a word that is no number counts as index 0. Any other
    // number of parts, or an empty text, gives def.
    auto f = Split(v, ',');
    if (f.size() == 3)
        return {std::clamp(std::atoi(f[0].c_str()), 0, 255), std::clamp(std::atoi(f[1].c_str()), 0, 255),
                std::clamp(std::atoi(f[2].c_str()), 0, 255)};
    if (f.size() == 1 && !f[0].empty())
        return PALETTE[static_cast<size_t>(std::clamp(std::atoi(f[0].c_str()), 0, 11))];
    return def;
}

// Text with a dark rim, so digits read on any background.
void RimmedText(Sheet &s, TTF_Font *font, const std::string &text, int cx, int cy, Rgba ink, Rgba rim) {
    // The rim is 24 copies of the text set around the centre and one pixel lower, so it is heavier
    // below than above. The ink goes on last, over the copies.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (dx || dy)
                s.Text(font, text, cx + dx, cy + dy + 1, {rim.r, rim.g, rim.b, 110}, false);
    s.Text(font, text, cx, cy, ink, false);
}

// The looks of the game board; false for any other look.
//   digits:    column c shows digit c; "places" gives the glyph's x centre per row (a score's
//              digit places), "glyph" the font size, "ink" and "rim" its colours.
//   answerbox: row 0 closed with the box number (column + 1), row 1 open with a points well,
//              row 2 open and highlighted.
//   blank, outline ("underlay" fills its corners), clock (label at the bottom), badge (label
//   left of "split").
bool DrawBoardFrame(Sheet &s, const Section &sec, int ox, int oy, int w, int h, int col, int row, Rgba tint,
                    TTF_Font *font, TTF_Font *small) {
    // Answering false is how GenerateImages learns to call DrawFrame instead, so a look named here
    // takes precedence over one of the same name there.
    const std::string look = sec.Get("look");
    const Rgba gold = PALETTE[0], cream{250, 244, 222}, navy{18, 34, 74};
    if (look == "digits") {
        // With "places = 20, 60" row 0 is centred at x = 20 and row 1 at 60; a row past the end of
        // the list uses the middle of the frame.
        auto places = Split(sec.Get("places"), ',');
        int cx = w / 2;
        if (static_cast<size_t>(row) < places.size())
            cx = std::atoi(places[static_cast<size_t>(row)].c_str());
        // Without "glyph" the size is three quarters of the height, 30 for a frame 40 high. The
        // clamp keeps a bad number from asking for a font of size zero or an enormous one.
        int size = std::atoi(sec.Get("glyph", std::to_string(h * 3 / 4)).c_str());
        RimmedText(s, SizedFont(std::clamp(size, 6, 400)), std::to_string(col % 10), ox + cx, oy + h / 2,
                   ParseInk(sec.Get("ink"), {255, 255, 255}), ParseInk(sec.Get("rim"), {0, 0, 0}));
        return true;
    }
    if (look == "answerbox") {
        if (row == 0) {
            s.RoundRect(ox, oy, w, h, 9, Darker(gold, 0.35), Darker(gold, 0.55));
            s.RoundRect(ox + 3, oy + 3, w - 6, h - 6, 7, Lighter(navy, 0.25), navy);
            s.RoundRect(ox + 8, oy + 5, w - 16, (h - 10) / 2, 5, {255, 255, 255, 34}, {255, 255, 255, 6});
            // The oval is sized from the height and centred across the box: 200 by 40 gives one of
            // 54 by 28, starting 73 across and 6 down.
            int ew = h + 14, eh = h - 12;
            s.Ellipse(ox + (w - ew) / 2, oy + 6, ew, eh, Lighter(gold, 0.35), Darker(gold, 0.2));
            RimmedText(s, SizedFont(h * 3 / 5), std::to_string(col + 1), ox + w / 2, oy + h / 2, {255, 255, 255},
                       {60, 30, 0});
        } else {
            Rgba face = row == 2 ? PALETTE[10] : cream;
            s.RoundRect(ox, oy, w, h, 9, Darker(gold, 0.35), Darker(gold, 0.55));
            s.RoundRect(ox + 3, oy + 3, w - 6, h - 6, 7, Lighter(face, 0.3), Darker(face, 0.12));
            // The well is h - 4 wide and ends 4 pixels before the right edge, so it keeps its size
            // in boxes of different widths.
            int well = h - 4;
            s.RoundRect(ox + w - well - 4, oy + 5, well, h - 10, 5, Lighter(tint, 0.15), Darker(tint, 0.3));
        }
        return true;
    }
    if (look == "blank") {
        s.RoundRect(ox, oy, w, h, 9, {255, 255, 255, 46}, {255, 255, 255, 30});
        s.RoundRect(ox + 2, oy + 2, w - 4, h - 4, 7, {8, 14, 34, 150}, {8, 14, 34, 110});
        return true;
    }
    if (look == "outline") {
        // "underlay": the corners' ink, for frames drawn without transparency.
        if (!sec.Get("underlay").empty()) {
            // Painted first with square corners, so the ink still shows where the rounded shapes
            // above leave the corners open.
            Rgba under = ParseInk(sec.Get("underlay"), navy);
            s.RoundRect(ox, oy, w, h, 0, under, under);
        }
        s.RoundRect(ox, oy, w, h, 14, Lighter(gold, 0.2), Darker(gold, 0.45));
        s.RoundRect(ox + 5, oy + 5, w - 10, h - 10, 10, Darker(gold, 0.6), Darker(gold, 0.6));
        s.RoundRect(ox + 6, oy + 6, w - 12, h - 12, 9, {6, 14, 40, 255}, {14, 30, 70, 255});
        return true;
    }
    if (look == "clock") {
        s.Ellipse(ox, oy, w, h, Lighter(gold, 0.3), Darker(gold, 0.5));
        s.Ellipse(ox + 4, oy + 4, w - 8, h - 8, Lighter(tint, 0.1), Darker(tint, 0.6));
        s.Text(small, sec.Get("label"), ox + w / 2, oy + h - 11, gold, true);
        return true;
    }
    if (look == "banner") {
        // A title plate with its label in a large face ("glyph", default half the height).
        s.RoundRect(ox, oy, w, h, h / 2, Lighter(tint, 0.2), Darker(tint, 0.3));
        s.RoundRect(ox + 4, oy + 4, w - 8, h / 3, h / 6, {255, 255, 255, 40}, {255, 255, 255, 6});
        int size = std::atoi(sec.Get("glyph", std::to_string(h / 2)).c_str());
        RimmedText(s, SizedFont(std::clamp(size, 6, 400)), sec.Get("label"), ox + w / 2, oy + h / 2,
                   ParseInk(sec.Get("ink"), PALETTE[10]), ParseInk(sec.Get("rim"), {0, 0, 0}));
        return true;
    }
    if (look == "strike") {
        // Column c: c + 1 big crosses on a dark plate.
        s.RoundRect(ox, oy, w, h, h / 3, {20, 10, 10, 170}, {40, 10, 10, 190});
        // Each cross has a third of the width and the group is centred. At 300 wide, column 1 puts
        // two crosses at 100 and 200, column 2 puts three at 50, 150 and 250. A fourth column
        // would run over the frame's sides.
        const int marks = col + 1, step = w / 3;
        const int left = ox + (w - marks * step) / 2 + step / 2;
        for (int i = 0; i < marks; ++i)
            RimmedText(s, SizedFont(h * 4 / 5), "X", left + i * step, oy + h / 2, {255, 84, 64}, {60, 0, 0});
        return true;
    }
    if (look == "badge") {
        s.RoundRect(ox, oy, w, h, h / 3, Darker(tint, 0.45), Darker(tint, 0.6));
        s.RoundRect(ox + 2, oy + 2, w - 4, h - 4, h / 3 - 2, Lighter(tint, 0.35), Darker(tint, 0.1));
        s.RoundRect(ox + 6, oy + 4, w - 12, h / 3, h / 6, {255, 255, 255, 50}, {255, 255, 255, 8});
        // Without a positive "split" the badge has neither the dark well nor a label. With 60 the
        // label is centred at 32 and the well runs from 60 to 6 pixels before the right edge.
        int split = std::atoi(sec.Get("split", "0").c_str());
        if (split > 0) {
            s.RoundRect(ox + split, oy + 6, w - split - 6, h - 12, 6, {0, 0, 0, 70}, {0, 0, 0, 40});
            s.Text(small, sec.Get("label"), ox + split / 2 + 2, oy + h / 2, navy, false);
        }
        return true;
    }
    (void)font;
    return false;
}

// "captions": "Y TEXT | Y TEXT ...", each text left-aligned at "captionx" with its middle at
// Y, over every frame (a page's line captions, for instance).
void DrawCaptions(Sheet &s, const Section &sec, int ox, int oy, TTF_Font *small) {
    // Runs after the frame is drawn, whichever function drew it, so captions lie on top of the
    // picture.
    const std::string list = sec.Get("captions");
    if (list.empty() || !small)
        return;
    const int x = std::atoi(sec.Get("captionx", "6").c_str());
    const Rgba ink = ParseInk(sec.Get("captionink"), {40, 46, 70});
    for (const std::string &entry : Split(list, '|')) {
        // Split has trimmed the entry, so the first space is the one between the number and the
        // text: "12 Round one" gives 12 and "Round one".
        const size_t space = entry.find(' ');
        if (space == std::string::npos) {
            std::fprintf(stderr, "assetgen: [%s]: caption \"%s\" has no text, skipped\n", sec.name.c_str(),
                         entry.c_str());
            continue;
        }
        const std::string text = Trim(entry.substr(space + 1));
        int w = 0, h = 0;
        if (TTF_SizeUTF8(small, text.c_str(), &w, &h) != 0)
            continue;
        // Text centres on the x it is given, so half the measured width is added to put the left
        // edge at "captionx". atoi stops at the space and yields the entry's Y.
        s.Text(small, text, ox + x + w / 2, oy + std::atoi(entry.c_str()), ink, false);
    }
}

// Answers the number of images written, 0 when the image folder cannot be opened, or -1 at the
// first file that cannot be written. A section without a usable file name is reported and skipped.
int GenerateImages(const std::string &data, const std::string &out, TTF_Font *font, TTF_Font *small) {
    int made = 0;
    std::string dir = data + "/cfg/images";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    std::vector<std::string> tables;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 4 && n.substr(n.size() - 4) == ".cfg")
            tables.push_back(dir + "/" + n);
    }
    closedir(d);
    // readdir promises no order. Sorting makes the outcome the same on each machine when two
    // tables name the same file and the later one overwrites the earlier.
    std::sort(tables.begin(), tables.end());
    for (const std::string &table : tables)
        for (const Section &sec : ReadTable(table)) {
            std::string file = sec.Get("file");
            if (!SafeRelative(file)) {
                std::fprintf(stderr, "assetgen: %s: [%s] has no usable file, skipped\n", table.c_str(),
                             sec.name.c_str());
                continue;
            }
            // Text that is no number reads as 0 and is raised to 1, so a sheet has at least one
            // frame.
            int cols = std::max(1, std::atoi(sec.Get("columns", "1").c_str()));
            int rows = std::max(1, std::atoi(sec.Get("rows", "1").c_str()));
            auto size = Split(sec.Get("size", "100, 40"), ',');
            // "size" is the size of one frame and needs exactly two parts, else 100 by 40 is used.
            // "5000, 0" becomes 2048 by 1.
            int w = size.size() == 2 ? std::clamp(std::atoi(size[0].c_str()), 1, 2048) : 100;
            int h = size.size() == 2 ? std::clamp(std::atoi(size[1].c_str()), 1, 2048) : 40;
            Rgba tint =
                PALETTE[static_cast<size_t>(std::clamp(std::atoi(sec.Get("tint", "4").c_str()), 0, 11))];
            // One sheet holds the whole grid: 4 columns and 2 rows of 120 by 32 make an image of
            // 480 by 64.
            Sheet sheet(w * cols, h * rows);
            // "rowtints": a palette index per row (a team's colour, for instance).
            auto rowTints = Split(sec.Get("rowtints"), ',');
            // "labels": a label per column (a strike count, for instance), else "label" for all.
            auto labels = Split(sec.Get("labels"), ',');
            for (int r = 0; r < rows; ++r) {
                // Rows past the end of the list, and empty entries within it, fall back to the
                // section's tint.
                Rgba rowTint = static_cast<size_t>(r) < rowTints.size() ? ParseInk(rowTints[static_cast<size_t>(r)], tint)
                                                                         : tint;
                for (int c = 0; c < cols; ++c) {
                    const std::string label =
                        static_cast<size_t>(c) < labels.size() ? Trim(labels[static_cast<size_t>(c)]) : sec.Get("label");
                    // The per-column label goes to DrawFrame alone; the board looks read "label"
                    // from the section themselves. A section without a look is turned down by the
                    // first call and drawn as a panel by the second.
                    if (!DrawBoardFrame(sheet, sec, c * w, r * h, w, h, c, r, rowTint, font, small))
                        DrawFrame(sheet, c * w, r * h, w, h, c, r, sec.Get("look", "panel"), label, rowTint, font,
                                  small);
                    DrawCaptions(sheet, sec, c * w, r * h, small);
                }
            }
            std::string path = out + "/" + file;
            MakeDirs(path);
            if (!WriteImage(sheet, path)) {
                std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
                return -1;
            }
            ++made;
        }
    return made;
}

// ---------------------------------------------------------------- sounds
constexpr int RATE = 22050;

// Writes mono 16 bit PCM at RATE. The numbers and samples go out in the machine's own byte order,
// which is the one WAV uses on a little-endian machine.
bool WriteWav(const std::string &path, const std::vector<int16_t> &samples) {
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. A sound of 600 ms has 13230 samples, 26460 bytes, and so the
    // size 26496.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(RATE);
    u32(RATE * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    std::fwrite(samples.data(), 2, samples.size(), f);
    return std::fclose(f) == 0;
}

// Builds the sound in doubles, where tones may overlap and add up, and converts to 16 bits at the
// end. The same effect, length and seed give the same samples, so a rerun reproduces the noise
// effects.
std::vector<int16_t> Synth(const std::string &effect, int ms, unsigned seed) {
    size_t n = static_cast<size_t>(RATE) * static_cast<size_t>(std::max(ms, 20)) / 1000;
    std::vector<double> v(n, 0.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const double pi = 3.14159265358979;
    // Adds one note; start and len are in seconds. A note that would run past the end is cut at n,
    // and one that starts beyond it adds nothing, so the effects below can be generous with
    // lengths.
    auto tone = [&](double freq, double start, double len, double amp, double decay) {
        size_t a = static_cast<size_t>(start * RATE),
               b = std::min(n, static_cast<size_t>((start + len) * RATE));
        for (size_t i = a; i < b; ++i) {
            double t = static_cast<double>(i - a) / RATE;
            // The second factor rises from 0 to 1 in 1/400 second, about 55 samples, which avoids
            // a click at the start of the note.
            double env = std::exp(-t * decay) * std::min(1.0, t * 400);
            v[i] += amp * env * (std::sin(2 * pi * freq * t) + 0.3 * std::sin(4 * pi * freq * t));
        }
    };
    double secs = static_cast<double>(n) / RATE;
    if (effect == "click") {
        for (size_t i = 0; i < n; ++i)
            v[i] = noise(rng) * std::exp(-static_cast<double>(i) / (RATE * 0.004));
    } else if (effect == "ding") {
        tone(1318.5, 0, secs, 0.5, 5);
        tone(1975.5, 0, secs, 0.25, 7);
    } else if (effect == "chime") {
        double notes[] = {880, 1108.7, 1318.5};
        for (int k = 0; k < 3; ++k)
            tone(notes[k], k * secs / 4, secs, 0.35, 4);
    } else if (effect == "buzz") {
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / RATE;
            // A square wave at 110 Hz, half of each period at +0.35 and half at -0.35, faded out
            // over the last tenth of a second.
            v[i] = 0.35 * (std::fmod(t * 110, 1.0) < 0.5 ? 1 : -1) * std::min(1.0, (secs - t) * 10);
        }
    } else if (effect == "sad") {
        double notes[] = {392, 370, 349, 330};
        for (int k = 0; k < 4; ++k)
            tone(notes[k], k * secs / 4, secs / 3, 0.4, 2);
    } else if (effect == "tick") {
        for (double t = 0; t < secs; t += 0.25)
            tone(2000, t, 0.03, 0.5, 80);
    } else if (effect == "whoosh") {
        double lp = 0;
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / n;
            // A simple low-pass filter over the noise. Its factor climbs from 0.05 to 0.45,
            // letting more of the high frequencies through as the sound goes on, while the sine
            // below fades it in and out.
            lp += (noise(rng) - lp) * (0.05 + 0.4 * t);
            v[i] = lp * std::sin(pi * t) * 1.5;
        }
    } else if (effect == "applause") {
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / n;
            // The sine swells and dies away by five sixths of the length and stays at zero after
            // that. The last factor ripples the loudness so that the noise is less even.
            v[i] =
                noise(rng) * 0.25 * std::sin(pi * std::min(1.0, t * 1.2)) * (0.6 + 0.4 * std::sin(i * 0.013));
        }
    } else if (effect == "fanfare") {
        double notes[] = {523.3, 659.3, 784, 1046.5};
        // Short sounds shrink the step so that the tune still fits: at 600 ms the notes start 0.1
        // s apart and the last one holds from 0.3 s to the end.
        double step = std::min(0.2, secs / 6);
        for (int k = 0; k < 4; ++k)
            tone(notes[k], k * step, k == 3 ? secs - 3 * step : step * 1.5, 0.35, k == 3 ? 1.5 : 3);
    } else if (effect == "music") {
        // A gentle arpeggio loop.
        double chords[4][3] = {
            {261.6, 329.6, 392}, {220, 261.6, 329.6}, {174.6, 220, 261.6}, {196, 246.9, 293.7}};
        // Eight beats of 0.25 s go to each chord, so the four chords fill 8 seconds, the length
        // GenerateSounds asks for; another length would stop partway through the round. Each chord
        // also gets a bass note an octave below its first tone.
        double beat = 0.25;
        int i = 0;
        for (double t = 0; t + beat <= secs; t += beat, ++i) {
            const double *c = chords[(i / 8) % 4];
            tone(c[i % 3], t, beat * 2, 0.22, 3);
            if (i % 8 == 0)
                tone(c[0] / 2, t, beat * 8, 0.18, 0.8);
        }
    } else {
        // Two rising notes, for "tone" and for any effect name not known above. GenerateSounds
        // relies on this for voice lines that could not be spoken.
        tone(660, 0, secs / 2, 0.4, 3);
        tone(880, secs / 2, secs / 2, 0.4, 3);
    }
    // Overlapping notes can add up past 1, so values are clamped before scaling; a 16 bit sample
    // would overflow otherwise.
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<int16_t>(std::clamp(v[i], -1.0, 1.0) * 30000);
    return out;
}

// Walks the chunks until it meets "data". A file that is missing, has no RIFF header or holds no
// data gives an empty list, which Speak takes as a failed job.
std::vector<int16_t> ReadWavSamples(const std::string &path) {
    std::vector<int16_t> out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    unsigned char head[12], chunk[8];
    if (std::fread(head, 1, 12, f) == 12 && !std::memcmp(head, "RIFF", 4))
        while (std::fread(chunk, 1, 8, f) == 8) {
            // Sizes are stored low byte first. The top byte is cast to unsigned before its shift
            // so that a large value does not run into an int's sign bit.
            uint32_t size =
                chunk[4] | (chunk[5] << 8) | (chunk[6] << 16) | (static_cast<uint32_t>(chunk[7]) << 24);
            if (!std::memcmp(chunk, "data", 4)) {
                // espeak-ng may leave the size open while streaming: read to the end.
                std::vector<int16_t> buf(65536);
                size_t got;
                while ((got = std::fread(buf.data(), 2, buf.size(), f)) > 0)
                    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<long>(got));
                // Reading to the end may have picked up chunks that follow the data, so a
                // believable size trims them off. A size larger than what was read is ignored.
                if (size != 0xFFFFFFFFu && size / 2 < out.size())
                    out.resize(size / 2);
                break;
            }
            // Chunks are padded to an even length: a size of 5 means skipping 6 bytes.
            std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR);
        }
    std::fclose(f);
    return out;
}

// One line to speak and the WAV file it ends up in.
struct Job {
    std::string text, path;
};

// Speaks the texts with espeak-ng, several at once; the text goes as an argument, never
// through a shell. Answers the jobs that failed.
std::vector<Job> Speak(const std::string &espeak, const std::vector<Job> &jobs) {
    std::vector<Job> failed;
    std::map<pid_t, Job> running;
    size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        // Keeps up to 8 children going: fill the free places, then wait for one child to finish
        // before looking again.
        while (next < jobs.size() && running.size() < 8) {
            const Job &j = jobs[next++];
            pid_t pid = fork();
            if (pid == 0) {
                int devnull = open("/dev/null", O_WRONLY);
                if (devnull >= 0) {
                    dup2(devnull, 1);
                    dup2(devnull, 2);
                }
                // The speech goes to a ".tmp" file beside the target, which the parent reads,
                // lengthens and writes out under the real name. "--" ends the options, so a text
                // that starts with a dash is still taken as text.
                execl(espeak.c_str(), espeak.c_str(), "-v", "en-us", "-s", "160", "-w",
                      (j.path + ".tmp").c_str(), "--", j.text.c_str(), static_cast<char *>(nullptr));
                // Reached only when execl failed. _exit leaves the buffers and exit handlers
                // copied from the parent untouched, and 127 makes the parent count the job as
                // failed.
                _exit(127);
            }
            if (pid < 0)
                failed.push_back(j);
            else
                running[pid] = j;
        }
        int status = 0;
        pid_t done = wait(&status);
        // wait fails when there are no children left, as when no fork succeeded; the loop above
        // has then already moved those jobs to failed.
        if (done < 0)
            break;
        auto it = running.find(done);
        if (it == running.end())
            continue;
        Job j = it->second;
        running.erase(it);
        std::string tmp = j.path + ".tmp";
        std::vector<int16_t> samples =
            WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ReadWavSamples(tmp) : std::vector<int16_t>();
        // The temporary file goes whether or not the speech succeeded.
        std::remove(tmp.c_str());
        if (samples.empty()) {
            failed.push_back(j);
            continue;
        }
        // A short breath after every line, and at least 1.2 s in all.
        size_t minimum = static_cast<size_t>(RATE) * 12 / 10;
        // Adds 4410 zero samples, 0.2 s, and fills up to 26460 if that is still too short: half a
        // second of speech, 11025 samples, comes to 15435 and is raised to 26460.
        samples.resize(std::max(samples.size() + RATE / 5, minimum), 0);
        if (!WriteWav(j.path, samples))
            failed.push_back(j);
    }
    return failed;
}

// Effects are written on the spot, while lines with a text are gathered and spoken together
// afterwards so that Speak can run several at once. Answers the number of sounds, or -1 when a
// file cannot be written.
int GenerateSounds(const std::string &data, const std::string &out, const std::string &espeak) {
    int made = 0;
    std::vector<Job> voices;
    unsigned seed = 1;
    for (const Section &sec : ReadTable(data + "/cfg/sounds.cfg")) {
        std::vector<std::string> files;
        // In the music section the keys are free names and each value is a file; other sections
        // list theirs under "files".
        bool music = Lower(sec.name) == "music";
        if (music) {
            for (auto &kv : sec.keys)
                files.push_back(kv.second);
        } else {
            files = Split(sec.Get("files"), ',');
        }
        std::vector<std::string> texts = Split(sec.Get("text"), '|');
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string &file = files[i];
            if (!SafeRelative(file)) {
                std::fprintf(stderr, "assetgen: [%s] names an unusable file, skipped\n", sec.name.c_str());
                continue;
            }
            std::string path = out + "/" + file;
            MakeDirs(path);
            if (!texts.empty() && !texts[0].empty()) {
                // Texts pair up with files by position, and the last one serves the files left
                // over: three files with "Hi|Bye" get Hi, Bye and Bye.
                voices.push_back(Job{texts[std::min(i, texts.size() - 1)], path});
                continue;
            }
            std::string effect = music ? "music" : sec.Get("effect", "tone");
            int ms = music ? 8000 : std::atoi(sec.Get("length", "600").c_str());
            // The seed moves on with each file, so two files with the same noise effect differ
            // from one another but not from run to run.
            if (!WriteWav(path, Synth(effect, std::clamp(ms, 20, 60000), seed++))) {
                std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
                return -1;
            }
            ++made;
        }
    }
    // Starts from the full list, so without a speech program each line is replaced by a tone
    // below; after Speak just the failed ones are.
    std::vector<Job> unspoken = voices;
    if (!espeak.empty() && access(espeak.c_str(), X_OK) == 0)
        unspoken = Speak(espeak, voices);
    else
        std::fprintf(stderr, "assetgen: espeak-ng not found, voice-overs are tones\n");
    for (const Job &j : unspoken)
        if (!WriteWav(j.path, Synth("tone", 1400, seed++))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", j.path.c_str());
            return -1;
        }
    // Each voice line has its file by now, spoken or as a tone, because a failed write has already
    // returned.
    return made + static_cast<int>(voices.size());
}

} // namespace

int main(int argc, char **argv) {
    std::string data, out, fontPath, espeak;
    // Arguments are taken in pairs. An unknown name is skipped together with its value, and a last
    // name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        if (k == "--data")
            data = argv[i + 1];
        else if (k == "--out")
            out = argv[i + 1];
        else if (k == "--font")
            fontPath = argv[i + 1];
        else if (k == "--espeak")
            espeak = argv[i + 1];
    }
    if (data.empty() || out.empty()) {
        std::fprintf(stderr, "usage: assetgen --data DIR --out DIR [--font FILE] [--espeak PATH]\n");
        return 2;
    }
    // CMake's find commands leave a value ending in NOTFOUND when the program is missing; clearing
    // it makes the voice lines tones.
    if (espeak.find("NOTFOUND") != std::string::npos)
        espeak.clear();
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "assetgen: SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    // Has to be set before GenerateImages, since SizedFont opens the larger digits from this path.
    g_fontPath = fontPath;
    TTF_Font *font = fontPath.empty() ? nullptr : TTF_OpenFont(fontPath.c_str(), 15);
    TTF_Font *small = fontPath.empty() ? nullptr : TTF_OpenFont(fontPath.c_str(), 11);
    if (!font || !small)
        std::fprintf(stderr, "assetgen: no label font (%s); images get no labels\n", fontPath.c_str());
    int images = GenerateImages(data, out, font, small);
    // A failed image run skips the sounds but still reaches the clean-up below, and main then
    // answers 1.
    int sounds = images < 0 ? -1 : GenerateSounds(data, out, espeak);
    if (font)
        TTF_CloseFont(font);
    if (small)
        TTF_CloseFont(small);
    // Closes the fonts opened on demand, after the two label fonts and before TTF_Quit.
    CloseSizedFonts();
    TTF_Quit();
    if (images < 0 || sounds < 0)
        return 1;
    std::printf("assetgen: %d images, %d sounds\n", images, sounds);
    return 0;
}
