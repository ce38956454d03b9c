#pragma once
// Image ids, read in groups from tables (cfg/images/<group>.cfg, one section per id:
// file, columns, rows, colorkey). Each id's file is read once, on first use, and stays;
// members get their own Image over the shared canvas, with their own current frame.

#include "framework/core/Types.h"

#include <string>
#include <vector>

class Canvas;
class Image;

class ImageResources {
public:
    // Reads the group's table; true when it was read (loading a group twice is harmless).
    static bool Load(const std::wstring &group);
    static bool IsLoaded(const std::wstring &group);
    // The folder of the tables, "cfg/images/" unless set (tests).
    static void SetTableFolder(const std::wstring &folder);

    // Adds or replaces one id (code and tests); colorKey may be null.
    static void Define(const std::wstring &id, const std::wstring &file, int columns, int rows,
                       const Color *colorKey = nullptr);
    // Ids compare without regard to ASCII case.
    static bool Has(const std::wstring &id);
    static std::vector<std::wstring> Ids();
    // A new image over the id's canvas with the id's frame grid; the caller owns the image
    // (not the canvas). Null, logged once per id, when the id is unknown or its file unreadable.
    static Image *NewImage(const std::wstring &id);
    // The id's canvas, read now when it was not yet; owned by the resources.
    static Canvas *GetCanvas(const std::wstring &id);
    static bool GetFrameGrid(const std::wstring &id, int &columns, int &rows);
    static std::wstring GetFile(const std::wstring &id);

    // Forgets every id and frees the canvases; images still using them must be gone.
    static void UnloadAll();
};
