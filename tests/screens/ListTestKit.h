#pragma once
// Small pieces for list and scroll bar tests: numbered items and their source, a cell that
// remembers its item, a row set of such cells, test images of fixed sizes and a tree root
// whose cast takes real mouse events through its own animation manager.

#include "framework/cast/AnimationManager.h"
#include "framework/cast/Cast.h"
#include "framework/core/Debug.h"
#include "framework/gfx/ImageResources.h"
#include "screens/ListView.h"
#include "screens/ScrollBar.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace listkit {

struct NumItem : ListItem {
    explicit NumItem(int v) : n(v) {}
    int n;
};

class NumSource : public DataSource {
public:
    explicit NumSource(int count = 0) {
        for (int i = 0; i < count; ++i)
            items.emplace_back(i);
    }
    void Add(ListItem* item) override { items.push_back(*static_cast<NumItem*>(item)); }
    void Clear() override { items.clear(); }
    ListItem* Get(int index) override { return index < static_cast<int>(items.size()) ? &items[index] : nullptr; }
    int Count() override { return static_cast<int>(items.size()); }
    void Update() override { ++updates; }
    std::vector<NumItem> items;
    int updates = 0;
};

class NumCell : public Cell {
public:
    void SetData(ListItem* item, const std::wstring& image) override {
        height = 20;
        width = 100;
        AddSprite(&back, image, Point(0, 0), 50);
        Refresh(item);
    }
    void Refresh(ListItem* item) override {
        shown = item ? static_cast<NumItem*>(item)->n : -1;
        SetFilled(item != nullptr);
        Show(item != nullptr);
    }
    int shown = -2;
    Sprite back;
};

class NumRows : public RowSet {
public:
    explicit NumRows(int rows) {
        for (int i = 0; i < rows; ++i)
            cells.push_back(std::make_unique<NumCell>());
    }
    Cell* GetCell(int i) override { return cells[i].get(); }
    int RowCount() override { return static_cast<int>(cells.size()); }
    NumCell& At(int i) { return *cells[i]; }
    std::vector<int> Shown() {
        std::vector<int> out;
        for (auto& c : cells)
            out.push_back(c->shown);
        return out;
    }
    std::vector<std::unique_ptr<NumCell>> cells;
};

// Plain images of the given sizes under the given ids.
inline void DefineImage(const std::wstring& id, int w, int h) {
    // The test's own home: suites run side by side, and a shared folder would mix their images.
    const std::string file = std::string(std::getenv("ZARNIVAL_HOME")) + "/" + Debug::WS2S(id) + ".bmp";
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 90, 90, 200));
    ASSERT_EQ(SDL_SaveBMP(s, file.c_str()), 0);
    SDL_FreeSurface(s);
    ImageResources::Define(id, Debug::S2WS(file), 1, 1);
}

// Buttons 15 high and 12 wide, a track as long as the bar.
inline void DefineBarImages(int trackLength) {
    DefineImage(L"t_up", 12, 15);
    DefineImage(L"t_down", 12, 15);
    DefineImage(L"t_thumb", 12, 15);
    DefineImage(L"t_bottom", 12, 10);
    DefineImage(L"t_back", 12, trackLength);
    DefineImage(L"t_row", 100, 20);
}

class Root : public LayoutGroup {
public:
    Root() : cast(&manager) { manager.SetCast(&cast); }
    Cast* GetCast() override { return &cast; }

    void Press(int x, int y) { SendButton(SDL_MOUSEBUTTONDOWN, x, y); }
    void Release(int x, int y) { SendButton(SDL_MOUSEBUTTONUP, x, y); }
    void Drag(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
        e.motion.state = SDL_BUTTON(1);
        manager.HandleEvent(e);
        manager.DeliverQueued();
    }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }

    AnimationManager manager;
    Cast cast;

private:
    void SendButton(Uint8 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
        manager.HandleEvent(e);
        manager.DeliverQueued();
    }
};

} // namespace listkit
