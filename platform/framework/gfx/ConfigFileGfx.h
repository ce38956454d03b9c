#pragma once
// Fonts and images named by configuration files: the registered fonts (by name, for
// every file), fonts and images made from a file's keys, and the font a section of an
// animation file describes. ConfigFile's own NewFont, NewImage, RegisterFont,
// GetRegisteredFont and RegisteredFont are these.

#include <string>

class ConfigFile;
class Font;
class Image;

namespace fw {

// The registry does not own the font; registering a name again replaces it, a null
// font removes it. Names compare without regard to ASCII case.
void RegisterFont(Font *font, const std::wstring &name);
// Null, with one warning per name, for a name nobody registered.
Font *GetRegisteredFont(const std::wstring &name);
void UnregisterFont(Font *font);

// The face from fontKey (default "fonts/arial.ttf"), the size from sizeKey (default 12),
// the style from styleKey (default 0). The caller owns the font.
Font *NewFont(const ConfigFile &file, const std::wstring &section, const std::wstring &fontKey,
              const std::wstring &sizeKey, const std::wstring &styleKey);

// The key's value is an image id, or else an image file; the image gets that frame grid.
// The image belongs to the framework (made once per file, section and key, and freed at
// exit), so callers never delete it. Null, logged, when nothing can be read.
Image *NewImage(const ConfigFile &file, const std::wstring &section, const std::wstring &key, bool flag,
                int columns, int rows);

// The font a section describes: "font" names a registered font, else "fontface",
// "fontsize" and "fontstyle" (face default "fonts/arial.ttf", size 12, style 0). Made
// once per file path and section and kept by the framework. Null when it cannot open.
Font *RegisteredFont(const ConfigFile &file, const std::wstring &section);

// Frees what NewImage and RegisteredFont made (at exit, and between tests).
void FreeConfigGraphics();

} // namespace fw
