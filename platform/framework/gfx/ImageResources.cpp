/*
 * Keeps one process-wide table of image ids, each with its file, frame grid and optional colour
 * key, and reads a picture only when its canvas is first asked for. Load turns the sections of a
 * group's table into Define calls; GetCanvas reads the file and keeps the result; NewImage puts a
 * borrowed view over that canvas. Ids and group names are lower-cased before they serve as keys.
 * Canvases stay here until UnloadAll, so the images made from them have to go first.
 */
#include "framework/gfx/ImageResources.h"

#include "framework/config/ConfigFile.h"
#include "framework/core/Debug.h"
#include "framework/core/StringUtils.h"
#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"

#include <map>
#include <memory>
#include <set>

namespace {

struct Entry {
    std::wstring id; // as spelt in its table
    std::wstring file;
    int columns = 1, rows = 1;
    bool hasKey = false;
    Color key;
    std::unique_ptr<Canvas> canvas;
    // Set when a read gave no canvas, so the file is not tried again at each request; only a new
    // Define clears it.
    bool failed = false;
};

struct Store {
    std::map<std::wstring, Entry> entries; // by lower-case id
    std::set<std::wstring> groups;
    std::set<std::wstring> warned;
    // Canvases of redefined ids: images made from them may still be alive.
    std::vector<std::unique_ptr<Canvas>> retired;
    std::wstring folder = L"cfg/images/";
};

Store &S() {
    static Store *s = new Store; // canvases may still be drawn while statics go away
    return *s;
}

std::wstring Lower(std::wstring s) {
    StringUtils::ToLower(s);
    return s;
}

// The pointer stays good while other ids are added, because map nodes do not move; UnloadAll ends
// it.
Entry *Find(const std::wstring &id) {
    auto it = S().entries.find(Lower(id));
    return it == S().entries.end() ? nullptr : &it->second;
}

// The key is the id alone, so an id gets one line even when a second problem has another text.
// Define forgets the id here, and a new definition can warn again.
void WarnOnce(const std::wstring &id, const std::wstring &what) {
    if (S().warned.insert(Lower(id)).second)
        Debug::DebugVar(-1, L"ImageResources: %s %s", id.c_str(), what.c_str());
}

// "r, g, b"
bool ParseColor(const std::wstring &text, Color &out) {
    std::vector<std::wstring> parts;
    StringUtils::SplitString(text, L",", parts, true);
    if (parts.size() < 3)
        return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        wchar_t *end = nullptr;
        long n = wcstol(parts[static_cast<size_t>(i)].c_str(), &end, 10);
        // No digits at all leaves end at the start of the part. "255, 0, 128" passes, "256, 0, 0"
        // fails, and out is written only when all three parts are good.
        if (end == parts[static_cast<size_t>(i)].c_str() || n < 0 || n > 255)
            return false;
        v[i] = static_cast<int>(n);
    }
    out = Color(v[0], v[1], v[2]);
    return true;
}

} // namespace

void ImageResources::SetTableFolder(const std::wstring &folder) {
    S().folder = folder;
    if (!S().folder.empty() && S().folder.back() != L'/')
        S().folder += L'/';
}

// A missing table leaves the group unmarked, so a later call can try again. Bad sections are
// logged and skipped without failing the group.
bool ImageResources::Load(const std::wstring &group) {
    std::wstring path = S().folder + group + L".cfg";
    ConfigFile table(path);
    if (!table.IsLoaded()) {
        Debug::DebugVar(-1, L"ImageResources: no table for the group %s (%s)", group.c_str(), path.c_str());
        return false;
    }
    int count = 0;
    for (const std::wstring &id : table.Sections()) {
        if (id.empty())
            continue;
        std::wstring file = table.Value(id, L"file", L"");
        if (file.empty()) {
            Debug::DebugVar(-1, L"ImageResources: %s in %s names no file, skipped", id.c_str(), path.c_str());
            continue;
        }
        int columns = table.Value(id, L"columns", 1).AsInt();
        int rows = table.Value(id, L"rows", 1).AsInt();
        Color key;
        bool hasKey = false;
        std::wstring keyText = table.Value(id, L"colorkey", L"");
        if (!keyText.empty()) {
            hasKey = ParseColor(keyText, key);
            if (!hasKey)
                Debug::DebugVar(-1, L"ImageResources: %s has an unreadable colorkey \"%s\"", id.c_str(),
                                keyText.c_str());
        }
        // A colour key that cannot be parsed counts as none; the image is still defined.
        Define(id, file, columns, rows, hasKey ? &key : nullptr);
        ++count;
    }
    S().groups.insert(Lower(group));
    Debug::DebugVar(0, L"ImageResources: group %s, %d images", group.c_str(), count);
    return true;
}

bool ImageResources::IsLoaded(const std::wstring &group) {
    return S().groups.count(Lower(group)) != 0;
}

void ImageResources::Define(const std::wstring &id, const std::wstring &file, int columns, int rows,
                            const Color *colorKey) {
    Entry &e = S().entries[Lower(id)];
    // The whole entry stays as it was, grid and colour key included.
    if (e.canvas && e.file == file)
        return; // already read; images may be using it
    // Images hold a bare pointer to the canvas, so the old one is set aside instead of freed. The
    // entry is then empty and the new file is read on the next request.
    if (e.canvas)
        S().retired.push_back(std::move(e.canvas));
    e.id = id;
    e.file = file;
    e.columns = columns < 1 ? 1 : columns;
    e.rows = rows < 1 ? 1 : rows;
    e.hasKey = colorKey != nullptr;
    if (colorKey)
        e.key = *colorKey;
    e.failed = false;
    S().warned.erase(Lower(id));
}

bool ImageResources::Has(const std::wstring &id) {
    return Find(id) != nullptr;
}

std::vector<std::wstring> ImageResources::Ids() {
    std::vector<std::wstring> ids;
    for (auto &e : S().entries)
        ids.push_back(e.second.id);
    return ids;
}

Canvas *ImageResources::GetCanvas(const std::wstring &id) {
    Entry *e = Find(id);
    if (!e) {
        WarnOnce(id, L"is not a known image");
        return nullptr;
    }
    // At most one read per definition: afterwards either canvas or failed is set.
    if (!e->canvas && !e->failed) {
        e->canvas.reset(Canvas::Load(e->file, e->hasKey ? &e->key : nullptr));
        if (e->canvas)
            e->canvas->SetName(e->id);
        else
            e->failed = true;
    }
    if (!e->canvas)
        WarnOnce(id, L"has no readable file (" + e->file + L")");
    return e->canvas.get();
}

Image *ImageResources::NewImage(const std::wstring &id) {
    Canvas *canvas = GetCanvas(id);
    if (!canvas)
        return nullptr;
    Entry *e = Find(id);
    // The last argument false leaves the canvas with the store. Find cannot fail here, since
    // GetCanvas has just found the same id.
    auto *image =
        new Image(canvas, Rectangle(0, 0, canvas->GetW(), canvas->GetH()), e->columns, e->rows, false);
    image->SetName(e->id);
    return image;
}

bool ImageResources::GetFrameGrid(const std::wstring &id, int &columns, int &rows) {
    Entry *e = Find(id);
    if (!e)
        return false;
    columns = e->columns;
    rows = e->rows;
    return true;
}

std::wstring ImageResources::GetFile(const std::wstring &id) {
    Entry *e = Find(id);
    return e ? e->file : std::wstring();
}

// The table folder is kept; everything else starts empty, including the list of ids already warned
// about.
void ImageResources::UnloadAll() {
    S().entries.clear();
    S().retired.clear();
    S().groups.clear();
    S().warned.clear();
}
