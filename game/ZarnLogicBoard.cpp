// The game board's cast and the question word layout.
#include "game/ZarnLogic.h"

#include "framework/cast/Cast.h"
#include "framework/cast/CastMemberButton.h"
#include "framework/cast/CastMemberImage.h"
#include "framework/cast/CastMemberTextImage.h"
#include "framework/config/ConfigFile.h"
#include "game/AnswerBoxImage.h"
#include "game/CastMemberCountdownTimer.h"
#include "game/LogicSubScript.h"
#include "game/QuestionRecord.h"
#include "shell/ZarnMP.h"
#include "shell/ZarnMPScript.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

const std::wstring DEFINES = L"Defines";
const wchar_t* const WORD_CONFIG = L"cfg/animations/questionword.cfg";
constexpr int SUBMIT_ID = 500;
constexpr int PASS_ID = 501;
// Slot 0 is kept empty in both sets of arrays, so the usable indexes are words 1 to 35 and answer
// rows 1 to 7.
constexpr int MAX_WORDS = ZarnLogic::WORD_SLOTS - 1;
constexpr int BOARD_SLOTS = ZarnLogic::ANSWER_SLOTS - 1;

std::wstring Numbered(const wchar_t* base, int i) {
    return base + std::to_wstring(i);
}

// Clears the member before the object goes to SafeDelete, so code reached from the deletion reads
// null there instead of a dying object.
template <typename T> void Drop(T*& member) {
    CastMember* m = member;
    member = nullptr;
    Cast::SafeDelete(m);
}

} // namespace

// InitQuestionWordLayout has to come first, because the word images are built on _wordConfig and
// would otherwise be given null. Each member is allocated with nothrow and may stay null, which is
// why the code that uses the board tests the pointers first.
void ZarnLogic::InitAnims() {
    DebugVar(0, L"ZarnLogic::InitAnims()");
    CueListener* cues = static_cast<CueListener*>(this);
    ZarnMPScript* mainScript = _app ? _app->GetScript() : nullptr;

    _countdown = new (std::nothrow)
        CastMemberCountdownTimer(mainScript, L"cfg/animations/countdowntimer.cfg", cues, nullptr);
    if (_countdown)
        _countdown->SetName(L"CountdownTimer");

    // Its settings also drive the answer field: BuildAnswerInput reads position, font and colours
    // from this member's AnimConfig, and without the box no field is built.
    _answerBox =
        new (std::nothrow) AnswerBoxImage(L"cfg/animations/answerinput.cfg", nullptr, nullptr, nullptr);
    if (_answerBox)
        _answerBox->SetName(L"AnswerInput");

    auto makeButton = [&](const wchar_t* path, const wchar_t* name, int expectedId) -> CastMemberButton* {
        auto* button = new (std::nothrow) CastMemberButton(path, nullptr, cues, nullptr);
        if (!button)
            return nullptr;
        button->SetName(name);
        const ConfigFile* config = button->AnimConfig();
        // A button without settings gets ID 0. A mismatch is only logged: the button keeps the ID
        // from its own file, not the expected one.
        const int id = config ? config->Value(DEFINES, L"BUTTON_ID", L"NoDefault").AsInt() : 0;
        if (id != expectedId)
            DebugVar(-1, L"ZarnLogic::InitAnims() - %s has BUTTON_ID %d, the game expects %d", name, id,
                     expectedId);
        button->SetID(id);
        button->SetButtonListener(static_cast<ButtonListener*>(this));
        button->UsePerPixelAccuracy(config &&
                                    config->Value(DEFINES, L"PER_PIXEL_ACCURACY", L"NoDefault").AsBool());
        return button;
    };
    _submitButton = makeButton(L"cfg/animations/submitbutton.cfg", L"SubmitButton", SUBMIT_ID);
    _noAnswerButton = makeButton(L"cfg/animations/noanswerbutton.cfg", L"NoAnswerButton", PASS_ID);

    _questionWords[0] = nullptr;
    for (int i = 1; i <= MAX_WORDS; ++i) {
        _questionWords[i] = new (std::nothrow) CastMemberTextImage(L"", _wordConfig, cues, nullptr);
        if (_questionWords[i])
            _questionWords[i]->SetName(Numbered(L"QuestionWord", i));
    }

    _topAnswerBoxes[0] = nullptr;
    _topAnswerTexts[0] = nullptr;
    _topAnswerPoints[0] = nullptr;
    _topAnswerBlanks[0] = _topAnswerBlanks[1] = nullptr;
    // One pass more than there are rows: boxes, texts and points fill 1 to 7, while the blanks
    // fill 2 to 8, which is why that array has one slot more than the others.
    for (int i = 1; i <= BOARD_SLOTS + 1; ++i) {
        if (i <= BOARD_SLOTS) {
            const std::wstring boxFile = L"cfg/animations/topanswerbox" + std::to_wstring(i) + L".cfg";
            _topAnswerBoxes[i] = new (std::nothrow) CastMemberImage(boxFile, nullptr, cues, nullptr);
            if (_topAnswerBoxes[i])
                _topAnswerBoxes[i]->SetName(Numbered(L"TopAnswers", i));
            _topAnswerTexts[i] = new (std::nothrow)
                CastMemberTextImage(L"cfg/animations/topanswertext.cfg", nullptr, cues, nullptr);
            if (_topAnswerTexts[i])
                _topAnswerTexts[i]->SetName(Numbered(L"TopAnswersText", i));
            _topAnswerPoints[i] = new (std::nothrow)
                CastMemberTextImage(L"cfg/animations/topanswerpoints.cfg", nullptr, cues, nullptr);
            if (_topAnswerPoints[i])
                _topAnswerPoints[i]->SetName(Numbered(L"TopAnswersPoints", i));
        }
        if (i >= 2) {
            _topAnswerBlanks[i] = new (std::nothrow)
                CastMemberImage(L"cfg/animations/topanswerboxblank.cfg", nullptr, nullptr, nullptr);
            if (_topAnswerBlanks[i])
                _topAnswerBlanks[i]->SetName(Numbered(L"TopAnswersBlank", i));
        }
    }

    _topAnswerOutline = new (std::nothrow)
        CastMemberImage(L"cfg/animations/topanswerboxoutline.cfg", nullptr, nullptr, nullptr);
    if (_topAnswerOutline)
        _topAnswerOutline->SetName(L"TopAnswerBoxOutline");
}

// Counterpart of InitAnims, which also drops the practice and wait texts created elsewhere. Drop
// leaves null in every member, so a second call finds null pointers only.
void ZarnLogic::DeleteAnims() {
    // The digits are deleted through the countdown, so this has to happen while it still exists.
    if (_countdown)
        _countdown->DeleteDigits();
    Drop(_countdown);
    Drop(_answerBox);
    Drop(_submitButton);
    Drop(_noAnswerButton);

    for (int i = 1; i <= MAX_WORDS; ++i)
        Drop(_questionWords[i]);
    _questionWords[0] = nullptr;

    // All rows lose their remove listeners before the first one is deleted, so no deletion in the
    // next loop can report to a listener set on these members.
    for (int i = 1; i <= BOARD_SLOTS; ++i) {
        if (_topAnswerBoxes[i])
            _topAnswerBoxes[i]->SetRemoveListener(nullptr);
        if (_topAnswerTexts[i])
            _topAnswerTexts[i]->SetRemoveListener(nullptr);
        if (_topAnswerPoints[i])
            _topAnswerPoints[i]->SetRemoveListener(nullptr);
    }
    for (int i = 1; i <= BOARD_SLOTS + 1; ++i) {
        if (i <= BOARD_SLOTS) {
            Drop(_topAnswerBoxes[i]);
            Drop(_topAnswerTexts[i]);
            Drop(_topAnswerPoints[i]);
        }
        if (i >= 2)
            Drop(_topAnswerBlanks[i]);
    }
    Drop(_topAnswerOutline);

    Drop(_practiceText);
    Drop(_waitText);
}

// Fills the layout numbers that ShowQuestionWords works with. A repeated call reads the values
// again from the same ConfigFile object, since replacing it would leave the word images with the
// old one.
void ZarnLogic::InitQuestionWordLayout() {
    // The word images keep the file they were built with: it is opened once and kept.
    if (!_wordConfig)
        _wordConfig = new ConfigFile(WORD_CONFIG, false, false, false, false);
    auto read = [&](const wchar_t* key) { return _wordConfig->Value(DEFINES, key, L"NoDefault").AsInt(); };
    _questionX = read(L"QUESTION_X");
    _questionY = read(L"QUESTION_Y");
    _questionRushPotY = read(L"QUESTION_RUSH_POT_Y");
    _questionLineWidth = read(L"QUESTION_LINE_WIDTH");
    _wordSpaceWidth = read(L"WORD_SPACE_WIDTH");
    _questionWordRate = read(L"QUESTION_WORD_RATE");
    _questionWordRateTeam = read(L"QUESTION_WORD_RATE_TEAM");
    _questionRpWordRate = read(L"QUESTION_RP_WORD_RATE");
    _questionRemoveWordRate = read(L"QUESTION_REMOVE_WORD_RATE");
    _questionRpRemoveWordRate = read(L"QUESTION_RP_REMOVE_WORD_RATE");
    _maxLines = read(L"MAX_LINES");
    _wordLayoutLoaded = true;
}

// Lays out the current question but moves no word; PlaceQuestionWords does that later from the
// stored numbers. Words are first packed greedily into lines, then AdjustWordLines evens the lines
// out, and last the lines are centred. Without a current question the previous layout stays as it
// was.
void ZarnLogic::ShowQuestionWords() {
    QuestionRecord* question = _currentQuestion;
    if (!question) {
        DebugVar(-1, L"ZarnLogic::ShowQuestionWords() - no current question");
        return;
    }
    _questionPos.y = _rushpotRound ? _questionRushPotY : _questionY;
    const int words = std::min(question->GetWordCount(), MAX_WORDS);
    if (question->GetWordCount() > MAX_WORDS)
        DebugVar(-1, L"ZarnLogic::ShowQuestionWords() - %d words, only %d are shown",
                 question->GetWordCount(), MAX_WORDS);
    ZarnMPScript* script = _app ? _app->GetScript() : nullptr;
    const bool team = script && script->IsTeamMode();

    // A shorter question must not inherit lines or word places from the one before.
    std::fill(std::begin(_lineTable), std::end(_lineTable), 0);
    for (int i = 0; i < WORD_SLOTS; ++i) {
        _wordLayout[i] = WordPlacement();
        _wordFit[i] = WordFit();
    }
    int x = 0;
    int line = 1;
    for (int i = 1; i <= words; ++i) {
        int width = _wordSpaceWidth;
        if (CastMemberTextImage* word = _questionWords[i]) {
            word->StartAnimation(team ? 1 : 0, false);
            // The text has to be set before the width is read. Slots count from 1, the question's
            // words from 0.
            word->SetText(question->GetWord(i - 1), true);
            width += word->GetW();
        }
        _wordFit[i].width = width;
        if (x + width > _questionLineWidth) {
            _lineTable[line] = x;
            x = 0;
            ++line;
        }
        _wordLayout[i].x = x;
        _wordLayout[i].line = line;
        x += width;
    }
    _lineTable[line] = x;
    _lineCount = line;

    AdjustWordLines(words);

    // From here on the table holds left offsets instead of widths, so AdjustWordLines must have
    // run already. A line of 150 in a width of 400 starts at 125.
    for (int j = 1; j <= _lineCount; ++j)
        _lineTable[j] = (_questionLineWidth - _lineTable[j]) / 2;
    const int wordHeight = _questionWords[1] ? _questionWords[1]->GetH() : 0;
    const int spaceHeight =
        _wordConfig ? _wordConfig->Value(DEFINES, L"WORD_SPACE_HEIGHT", L"NoDefault").AsInt() : 0;
    const bool fiveLines = _lineCount == 5;
    // Five lines are set 3 closer together and the block starts 3 lower.
    _lineHeight = wordHeight + spaceHeight - (fiveLines ? 3 : 0);
    // Centres the block vertically by half the height of the unused lines: with _maxLines 5, three
    // lines and a line height of 34, the offset is 2 * 34 / 2 = 34.
    _topOffset = (_maxLines - _lineCount) * _lineHeight / 2 + (fiveLines ? 3 : 0);
    _counter = 0;
    _questionPos.x = _questionX;
    // Must come last, as GetWordPosition needs the final offsets and line height. The stored y is
    // a board position, while x stays relative to the start of the word's line.
    for (int i = 1; i <= words; ++i)
        _wordLayout[i].y = GetWordPosition(i).y;
}

// Works on the second set of places in _wordFit and copies it over only if it needs no more lines
// than the greedy pass. A question on one line is left alone.
void ZarnLogic::AdjustWordLines(int wordCount) {
    if (wordCount <= 0 || _wordLayout[wordCount].line == 1)
        return;
    const int lines = _wordLayout[wordCount].line;
    int total = 0;
    for (int i = 1; i <= wordCount; ++i)
        total += _wordFit[i].width;
    int used = 0;
    for (int j = 1; j <= lines; ++j)
        used += _lineTable[j];
    if (total != used)
        return;
    const int target = total / lines;

    int line = 1;
    int x = 0;
    for (int i = 1; i <= wordCount; ++i) {
        const int width = _wordFit[i].width;
        // A word moves down once its middle passes the average line width, or when it would not
        // fit. Widths 150, 150 and 120 on two lines give a target of 210: the second word's middle
        // is at 225, so it wraps, and the third's is at exactly 210, so it stays. The lines become
        // 150 and 270 instead of 300 and 120.
        if (x + width / 2 > target || x + width > _questionLineWidth) {
            ++line;
            x = 0;
        }
        _wordFit[i].x2 = x;
        _wordFit[i].line2 = line;
        x += width;
    }
    // Nothing has been written to _wordLayout or _lineTable yet, so returning here keeps the
    // greedy layout whole.
    if (line > lines)
        return;
    for (int j = 1; j <= lines; ++j)
        _lineTable[j] = 0;
    for (int i = 1; i <= wordCount; ++i) {
        _wordLayout[i].x = _wordFit[i].x2;
        _wordLayout[i].line = _wordFit[i].line2;
        _lineTable[_wordLayout[i].line] += _wordFit[i].width;
    }
}

Point ZarnLogic::GetWordPosition(int index) const {
    if (index < 1 || index > MAX_WORDS)
        return Point(_questionX, _questionPos.y);
    const WordPlacement& w = _wordLayout[index];
    const int line = std::clamp(w.line, 1, LINE_SLOTS - 1);
    return Point(_questionX + _lineTable[line] + w.x, _questionPos.y + _topOffset + (line - 1) * _lineHeight);
}

void ZarnLogic::PlaceQuestionWords(int index) {
    CastMemberTextImage* word = GetWordMember(index);
    if (!word || index == 0)
        return;
    word->ChangeState(1);
    const Point p = GetWordPosition(index);
    word->Move(p.x, p.y, true);
}

// Sends the words still below state 100 to that state; words already there are not restarted.
void ZarnLogic::RemoveQuestionWordsFast() {
    DebugVar(0, L"ZarnLogic::RemoveQuestionWordsFast()");
    int removed = 0;
    for (int i = 1; i <= MAX_WORDS; ++i) {
        CastMemberTextImage* word = _questionWords[i];
        if (word && word->GetState() < 100) {
            word->ChangeState(100);
            ++removed;
        }
    }
    // With no word left to take off, cue 13 is raised by hand, so the script's flow does not
    // depend on a word being on the board.
    if (removed == 0) {
        DebugVar(0, L"   No question, manually cuing");
        CuePoint(_subScript ? _subScript->GetValue() : nullptr, 13, 1);
    }
}

int ZarnLogic::GetQuestionWordRate() {
    return _questionWordRate;
}
int ZarnLogic::GetRemoveWordRate() {
    return _questionRemoveWordRate;
}

// Returns null for an index out of range and for the empty slot 0, so callers need only one test.
CastMemberTextImage* ZarnLogic::GetWordMember(int index) {
    return index >= 0 && index < WORD_SLOTS ? _questionWords[index] : nullptr;
}
