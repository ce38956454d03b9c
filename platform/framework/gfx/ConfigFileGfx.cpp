/*
 * Looks up or makes the fonts and images that configuration keys name, with one process-wide Store
 * behind the lookups. The registry holds plain pointers to fonts that belong to others, while
 * section fonts and images are owned by the Store until FreeConfigGraphics. RegisteredFont tries
 * its own cache, then the registry, then builds a font from the section's keys; NewFont bypasses
 * the Store. A registered font has to be taken out before it is deleted, because Font's destructor
 * does not do it.
 */
#include "framework/gfx/ConfigFileGfx.h"

#include "framework/config/ConfigFile.h"
#include "framework/core/Debug.h"
#include "framework/core/StringUtils.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Font.h"
#include "framework/gfx/Image.h"
#include "framework/gfx/ImageResources.h"

#include <map>
#include <memory>
#include <set>

namespace {

const wchar_t *const DEFAULT_FACE = L"fonts/arial.ttf";

// Keys in all four containers go through Lower first, so a new lookup must lower its key the same
// way or it will miss.
struct Store {
    std::map<std::wstring, Font *> registered; // by lower-case name
    std::set<std::wstring> warned;
    std::map<std::wstring, std::unique_ptr<Font>> sectionFonts;
    std::map<std::wstring, std::unique_ptr<Image>> images;
};

Store &S() {
    // Built on first use, so a registration made during another file's static initialisation still
    // finds a constructed Store.
    static Store s;
    return s;
}

std::wstring Lower(std::wstring s) {
    StringUtils::ToLower(s);
    return s;
}

} // namespace

namespace fw {

void RegisterFont(Font *font, const std::wstring &name) {
    if (!font) {
        S().registered.erase(Lower(name));
        return;
    }
    S().registered[Lower(name)] = font;
    // Forgetting the warning lets the name be logged once more if it is removed and then asked for
    // again.
    S().warned.erase(Lower(name));
}

Font *GetRegisteredFont(const std::wstring &name) {
    auto it = S().registered.find(Lower(name));
    if (it != S().registered.end())
        return it->second;
    // insert reports true only when the name was not yet in the set, which limits the log to one
    // line per name.
    if (S().warned.insert(Lower(name)).second)
        Debug::DebugVar(-1, L"No font is registered as %s", name.c_str());
    return nullptr;
}

void UnregisterFont(Font *font) {
    // One font may stand under several names, so the whole map is walked; erase returns the next
    // valid iterator.
    for (auto it = S().registered.begin(); it != S().registered.end();)
        it = it->second == font ? S().registered.erase(it) : std::next(it);
}

Font *NewFont(const ConfigFile &file, const std::wstring &section, const std::wstring &fontKey,
              const std::wstring &sizeKey, const std::wstring &styleKey) {
    std::wstring face = file.Value(section, fontKey, DEFAULT_FACE);
    int size = file.Value(section, sizeKey, 12).AsInt();
    int style = file.Value(section, styleKey, 0).AsInt();
    // The result is never null: a font that cannot open is still returned, and the caller has to
    // ask IsValid.
    return new Font(face.empty() ? std::wstring(DEFAULT_FACE) : face, size, style);
}

Image *NewImage(const ConfigFile &file, const std::wstring &section, const std::wstring &key, bool /*flag*/,
                int columns, int rows) {
    // For example "ui.ini", "Menu" and "Back" give "ui.ini|menu|back". The grid is not part of the
    // key, so the first successful call decides it.
    std::wstring where = Lower(file.GetPath() + L"|" + section + L"|" + key);
    auto it = S().images.find(where);
    if (it != S().images.end())
        return it->second.get();
    std::wstring value = file.Value(section, key, L"");
    if (value.empty()) {
        Debug::DebugVar(-1, L"%s: [%s] %s names no image", file.GetPath().c_str(), section.c_str(),
                        key.c_str());
        return nullptr;
    }
    Image *image = nullptr;
    // An image id wins over a file of the same name.
    if (ImageResources::Has(value)) {
        image = ImageResources::NewImage(value);
        if (image)
            image->SetFrameGrid(columns, rows);
    } else if (Canvas *canvas = Canvas::Load(value)) {
        // The empty rectangle selects the whole canvas, and the image takes over the canvas.
        image = new Image(canvas, Rectangle(), columns, rows);
        image->SetName(value);
    }
    if (!image)
        return nullptr;
    S().images[where].reset(image);
    return image;
}

Font *RegisteredFont(const ConfigFile &file, const std::wstring &section) {
    std::wstring where = Lower(file.GetPath() + L"|" + section);
    auto it = S().sectionFonts.find(where);
    if (it != S().sectionFonts.end())
        return it->second.get();
    std::wstring name = file.Value(section, L"font", L"");
    if (!name.empty()) {
        // A registered font is returned without being cached, so a replacement under that name is
        // seen on the next call. Once the section has a font of its own, the cache answers first.
        if (Font *font = GetRegisteredFont(name))
            return font;
    }
    std::wstring face = file.Value(section, L"fontface", L"");
    // Without "fontface", a "font" value with a dot, such as "title.ttf", is taken as a file; a
    // plain "title" gets the default face.
    if (face.empty())
        face = name.find(L'.') != std::wstring::npos ? name : std::wstring(DEFAULT_FACE);
    auto font = std::make_unique<Font>(face, file.Value(section, L"fontsize", 12).AsInt(),
                                       file.Value(section, L"fontstyle", 0).AsInt());
    // A font that failed to open is not stored, so the next call tries again.
    if (!font->IsValid())
        return nullptr;
    Font *result = font.get();
    S().sectionFonts[where] = std::move(font);
    return result;
}

// Pointers handed out by NewImage and RegisteredFont dangle after this. The registry stays, since
// its fonts are not owned here.
void FreeConfigGraphics() {
    S().images.clear();
    S().sectionFonts.clear();
}

} // namespace fw

// ConfigFile's own names for the operations above.
void ConfigFile::RegisterFont(Font* font, const std::wstring& name) { fw::RegisterFont(font, name); }
Font* ConfigFile::GetRegisteredFont(const std::wstring& name) { return fw::GetRegisteredFont(name); }
Font* ConfigFile::NewFont(const std::wstring& section, const std::wstring& fontKey, const std::wstring& sizeKey,
                          const std::wstring& styleKey) const {
    return fw::NewFont(*this, section, fontKey, sizeKey, styleKey);
}
Image* ConfigFile::NewImage(const std::wstring& section, const std::wstring& key, bool flag, int columns,
                            int rows) const {
    return fw::NewImage(*this, section, key, flag, columns, rows);
}
Font* ConfigFile::RegisteredFont(const std::wstring& section) const { return fw::RegisteredFont(*this, section); }
