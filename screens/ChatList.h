#pragma once
// The chat panel of the chat and game screens: 17 one-line rows over the last 160 lines of
// chat, each line drawn in the seat colour it was added with.

#include "screens/DataSource.h"
#include "screens/Layout.h"
#include "screens/ListView.h"
#include "screens/ScrollBar.h"

#include <memory>
#include <string>
#include <vector>

// One line as shown; the screen has already wrapped it.
class ChatLine : public ListItem {
public:
    // The team is accepted for the callers' sake and not kept.
    ChatLine(const std::wstring& text, int team, int colourIndex);

    // Into the seat table's colours: a sender's seat, or a colour given for system text.
    int colourIndex = 0;
    std::wstring text;
};

// The lines in order of arrival, oldest first; the oldest go once there are more than 160.
class ChatHistory : public DataSource {
public:
    static constexpr int MAX_LINES = 160;

    void Add(ListItem* item) override;
    void Clear() override;
    ListItem* Get(int index) override;
    int Count() override;
    virtual ~ChatHistory();

protected:
    std::vector<ChatLine> _lines;
};

// The local player's wrong answers of the round, rebuilt from the running game logic.
class HistorySource : public ChatHistory {
public:
    void Update() override;

protected:
    // The running game logic's wrong answers; null outside a game.
    virtual const std::vector<std::wstring>* AnswerHistory();
};

class ChatCell : public Cell {
public:
    static constexpr int WIDTH = 170;

    void SetData(ListItem* item, const std::wstring& image) override;
    void Refresh(ListItem* item) override;
    // The row is as high as the font's ascent plus 2, and starts white.
    void AddLabel(Label* label, const std::wstring& text, Font* font, const Point& position, int layout,
                  int priority) override;

    Label _label;
};

class ChatRowSet : public RowSet {
public:
    static constexpr int ROWS = 17;

    ChatRowSet() = default;
    Cell* GetCell(int i) override;
    int RowCount() override { return ROWS; }

    ChatCell& At(int i) { return _cells[i]; }

private:
    ChatCell _cells[ROWS];
};

class ChatListView : public ListView {
public:
    // Lays the panel out; called once the view hangs in its screen.
    virtual void Init();
    // Refills the rows and keeps the newest line in view.
    void Refresh() override;
    using ListView::Init;

    ChatHistory& History() { return _history; }
    HistorySource& Answers() { return _answers; }
    ScrollBar& Bar() { return _bar; }
    ChatRowSet& Rows() { return _rows; }

protected:
    ChatHistory _history;
    HistorySource _answers;
    ScrollBar _bar;
    ChatRowSet _rows;
};
