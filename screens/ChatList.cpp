/*
 * Holds chat lines in a bounded list and draws them through a fixed set of reusable cells. The
 * view connects its scroll bar, rows and chat history, and the cells are then filled from whatever
 * items they are handed. A second source of the same kind is rebuilt from the wrong answers of the
 * running game. Fonts and colours are looked up through the application object, with fallbacks
 * while there is none.
 */
#include "screens/ChatList.h"

#include "game/ZarnLogic.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <vector>

namespace {

// The game logic keeps the wrong answers typed in this round in _roundProgress.
const std::vector<std::wstring>& WrongAnswers(const ZarnLogic& logic) { return logic._roundProgress; }

Font* ChatFont() {
    ZarnMP* app = TheApp();
    return app ? app->GetFont(1) : nullptr;
}

Color LineColour(int index) {
    // Built on first use and then kept, so colours can be looked up without an application.
    static const SeatTable fallback;
    ZarnMP* app = TheApp();
    return app ? app->GetRoster().seats.GetColor(index) : fallback.GetColor(index);
}

} // namespace

ChatLine::ChatLine(const std::wstring& text_, int /*team*/, int colourIndex_)
    : colourIndex(colourIndex_), text(text_) {}

void ChatHistory::Add(ListItem* item) {
    auto* line = dynamic_cast<ChatLine*>(item);
    if (!line)
        return;
    // The line is copied, so the caller may pass a local object. The 161st line pushes out the
    // first.
    _lines.push_back(*line);
    if (static_cast<int>(_lines.size()) > MAX_LINES)
        _lines.erase(_lines.begin());
}

void ChatHistory::Clear() { _lines.clear(); }

ListItem* ChatHistory::Get(int index) {
    // The pointer goes into the vector, so it holds only until the next Add or Clear.
    return index >= 0 && index < Count() ? &_lines[static_cast<size_t>(index)] : nullptr;
}

int ChatHistory::Count() { return static_cast<int>(_lines.size()); }

ChatHistory::~ChatHistory() { Clear(); }

const std::vector<std::wstring>* HistorySource::AnswerHistory() {
    ZarnMP* app = TheApp();
    ZarnMPScript* script = app ? app->GetScript() : nullptr;
    ZarnLogic* logic = script ? script->GetLogic() : nullptr;
    return logic ? &WrongAnswers(*logic) : nullptr;
}

// Rebuilds from nothing, so repeated calls add no duplicates; outside a game the list ends up
// empty.
void HistorySource::Update() {
    Clear();
    const std::vector<std::wstring>* answers = AnswerHistory();
    if (!answers)
        return;
    for (const std::wstring& answer : *answers) {
        ChatLine line(answer, -1, 0);
        Add(&line);
    }
}

void ChatCell::AddLabel(Label* label, const std::wstring& text, Font* font, const Point& position, int layout,
                        int priority) {
    LayoutGroup::AddLabel(label, text, font, position, layout, priority);
    height = (font ? font->Ascent() : 0) + 2;
    if (label)
        label->SetColor(Color(255, 255, 255, 255), true);
}

void ChatCell::SetData(ListItem* item, const std::wstring& /*image*/) {
    auto* line = dynamic_cast<ChatLine*>(item);
    width = WIDTH;
    AddLabel(&_label, line ? line->text : L" ", ChatFont(), Point(10, 6), 160, 100);
    _label.SetDropShadow(0, 0, Color(0, 0, 0, 255), 128);
    // Replaces the white that AddLabel has just set; Refresh later applies the colour of the line.
    _label.SetColor(Color(0, 0, 0, 255), true);
    SetFilled(line != nullptr);
    Show(line != nullptr);
}

// Cells are reused for different lines, so colour, text and visibility are all set again. A null
// item leaves a blank, hidden row.
void ChatCell::Refresh(ListItem* item) {
    auto* line = dynamic_cast<ChatLine*>(item);
    _label.SetColor(LineColour(line ? line->colourIndex : 0), false);
    _label.SetTextIfChanged(line ? line->text : L" ");
    SetFilled(line != nullptr);
    Show(line != nullptr);
}

Cell* ChatRowSet::GetCell(int i) { return i >= 0 && i < ROWS ? &_cells[i] : nullptr; }

void ChatListView::Init() {
    _bar.SetImages(L"img_scrollup", L"img_scrolldown", L"img_scrollbottom", L"img_scrollthumb",
                   L"img_scrollbackchat");
    // The rows show the chat history; the answers are a separate source that is only updated here.
    ListView::Init(&_bar, &_rows, &_history, L"img_chatcell", Point(173, 3), 244);
    _answers.Update();
}

void ChatListView::Refresh() {
    ListView::Refresh();
    if (_history.Count() > _rows.RowCount() || _bar.IsNearBottom())
        _bar.Scroll(2);
}
