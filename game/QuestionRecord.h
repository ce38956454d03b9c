#pragma once
// One question of the live game with its answers. The match keys and display texts stay
// enciphered in the record; readers decipher one answer at a time.

#include "framework/core/Debug.h"

#include <string>
#include <vector>

class QuestionRecord : public Debug {
public:
    static constexpr int MAX_ANSWERS = 7;

    QuestionRecord();
    ~QuestionRecord() override;

    // A whole "q" message; false when it has fewer than 4 fields.
    bool ParseWithAnswers(const std::wstring& message);
    // A whole "sq" message; true for 4 or 5 fields.
    bool Parse(const std::wstring& message);
    // Index of the answer the guess matches, or -1.
    int BestMatch(const std::wstring& guess);
    // Index of the answer with that id, or -1.
    int FindAnswer(const std::wstring& answerId) const;
    std::wstring AnswerKey(int index) const;
    std::wstring AnswerText(int index) const;
    int GetAnswerPoints(int index) const;
    int GetAnswerCount() const { return static_cast<int>(_answerTexts.size()); }
    int GetWordCount() const { return static_cast<int>(_words.size()); }
    int GetAverage() const { return _average; }
    std::wstring GetId() const { return _id; }
    std::wstring GetWord(int index) const;
    std::wstring GetAnswerId(int index) const;
    std::wstring GetAuthor() const { return _author; }

private:
    void ScrubConversions();

    // BestMatch's buffers, kept so that a guess costs no heap allocation: the text form of one
    // key, and the deciphered keys (wiped and emptied before BestMatch returns).
    std::string _keyForm;
    std::vector<std::string> _matchKeys;

public:

    std::wstring _id;
    int _surveyGroup = 0;
    std::wstring _text;
    std::wstring _author;
    std::vector<std::wstring> _words;
    std::vector<std::wstring> _answerTexts;
    std::vector<std::wstring> _answerKeys;
    std::vector<int> _points;
    std::vector<std::wstring> _answerIds;
    int _average = 0;
};
