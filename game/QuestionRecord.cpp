#include "game/QuestionRecord.h"

QuestionRecord::QuestionRecord() { SetName(L"QuestionRecord"); }
QuestionRecord::~QuestionRecord() = default;

// built with the game flow
bool QuestionRecord::ParseWithAnswers(const std::wstring& /*message*/) { return false; }
bool QuestionRecord::Parse(const std::wstring& /*message*/) { return false; }
int QuestionRecord::BestMatch(const std::wstring& /*guess*/) { return -1; }

int QuestionRecord::FindAnswer(const std::wstring& answerId) const {
    for (size_t i = 0; i < _answerIds.size(); ++i)
        if (_answerIds[i] == answerId)
            return static_cast<int>(i);
    return -1;
}

// built with the game flow
std::wstring QuestionRecord::AnswerKey(int /*index*/) const { return std::wstring(); }
std::wstring QuestionRecord::AnswerText(int /*index*/) const { return std::wstring(); }

int QuestionRecord::GetAnswerPoints(int index) const {
    return index >= 0 && index < static_cast<int>(_points.size()) ? _points[index] : 0;
}
std::wstring QuestionRecord::GetWord(int index) const {
    return index >= 0 && index < static_cast<int>(_words.size()) ? _words[index] : std::wstring();
}
std::wstring QuestionRecord::GetAnswerId(int index) const {
    return index >= 0 && index < static_cast<int>(_answerIds.size()) ? _answerIds[index] : std::wstring();
}
