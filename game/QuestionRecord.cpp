#include "game/QuestionRecord.h"

#include "comm/PC1.h"
#include "framework/core/StringUtils.h"
#include "game/AnswerMatcher.h"
#include "screens/PlayerRecord.h"

#include <climits>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

constexpr std::size_t GUESS_BUFFER = 80; // 79 characters and the terminator

// A number field of a game message: leading blanks, an optional sign, the digits; 0 without any.
int FieldNumber(const std::wstring& field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == L' ' || field[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == L'-' || field[i] == L'+'))
        negative = field[i++] == L'-';
    long long v = 0;
    for (; i < field.size() && field[i] >= L'0' && field[i] <= L'9'; ++i)
        if (v <= INT_MAX)
            v = v * 10 + (field[i] - L'0');
    if (v > INT_MAX)
        v = INT_MAX;
    return static_cast<int>(negative ? -v : v);
}

// The PC1 text form: one signed decimal byte value after another, each closed by ".".
bool IsCipherForm(const std::wstring& form) {
    if (form.empty())
        return false;
    std::size_t i = 0;
    while (i < form.size()) {
        const bool negative = form[i] == L'-';
        if (negative)
            ++i;
        int value = 0;
        std::size_t digits = 0;
        for (; i < form.size() && form[i] >= L'0' && form[i] <= L'9' && digits < 4; ++i, ++digits)
            value = value * 10 + (form[i] - L'0');
        if (digits == 0 || i >= form.size() || form[i] != L'.')
            return false;
        if (negative ? value > 128 : value > 255)
            return false;
        ++i;
    }
    return true;
}

// Overwrites a deciphered text before its storage is given back.
void Wipe(std::string& text) {
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = '\0';
}

std::wstring Decipher(const std::wstring& form) { return Debug::S2WS(PC1::Decrypt(Debug::WS2S(form))); }

// What the board shows for a match key: the first alternative before any "|", upper case,
// without the markers; a "~" word is not part of the answer and goes with its marker.
std::string DisplayText(const std::string& key) {
    std::string text = key.substr(0, key.find('|'));
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '~') {
            while (i + 1 < text.size() && text[i + 1] != ' ')
                ++i;
            continue;
        }
        if (c && std::strchr("!^#=", c))
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out += c;
    }
    return out;
}

} // namespace

QuestionRecord::QuestionRecord() { SetName(L"QuestionRecord"); }
QuestionRecord::~QuestionRecord() = default;

void QuestionRecord::ScrubConversions() {
    // Leave no deciphered text behind in the conversion buffers.
    const std::wstring wide(23, L'x');
    const std::string narrow(23, 'x');
    (void)Debug::WS2S(wide);
    (void)Debug::S2WS(narrow);
    (void)W2C(wide);
}

bool QuestionRecord::ParseWithAnswers(const std::wstring& message) {
    _words.clear();
    _answerTexts.clear();
    _answerKeys.clear();
    _points.clear();
    _answerIds.clear();

    std::vector<std::wstring> fields;
    StringUtils::SplitString(message, L"~", fields, false);
    if (fields.size() < 4)
        return false;

    // A question the cipher cannot read is no question: its creator drops the record.
    std::wstring text;
    if (IsCipherForm(fields[3]))
        text = Decipher(fields[3]);
    if (text.empty() || text.find(L'\0') != std::wstring::npos) {
        DebugVar(-1, L"!! Question text does not decipher: QUID = %s", fields[1].c_str());
        return false;
    }

    _id = fields[1];
    _surveyGroup = FieldNumber(fields[2]);
    _text = text;
    StringUtils::ToUpper(_text);

    if (fields.size() > 4) {
        if (fields[4].empty()) {
            _author.clear();
        } else if (IsCipherForm(fields[4])) {
            _author = Decipher(fields[4]);
            StringUtils::ToUpper(_author);
        } else {
            DebugVar(-1, L"!! Question author does not decipher: QUID = %s", _id.c_str());
        }
    }

    StringUtils::Tokenize(_text, L" ", _words, false);

    if (fields.size() > 5) {
        int count = FieldNumber(fields[5]);
        if (count > MAX_ANSWERS) {
            DebugVar(0, L"!! Question has more than 7 answers: QUID = %s", _id.c_str());
            count = MAX_ANSWERS;
        }
        // The record keeps the answers in the reverse of their order in the message.
        for (int k = count - 1; k >= 0; --k) {
            const std::size_t first = 6 + 3 * static_cast<std::size_t>(k);
            if (first + 2 >= fields.size()) {
                DebugVar(-1, L"!! Question answer %d is missing: QUID = %s", k, _id.c_str());
                continue;
            }
            const std::wstring& key = fields[first + 1];
            if (!IsCipherForm(key)) {
                DebugVar(-1, L"!! Answer key %d does not decipher: QUID = %s", k, _id.c_str());
                continue;
            }
            const std::string display = DisplayText(PC1::Decrypt(Debug::WS2S(key)));
            _answerIds.push_back(fields[first]);
            _answerKeys.push_back(key);
            _answerTexts.push_back(Debug::S2WS(PC1::Encrypt(display)));
            _points.push_back(FieldNumber(fields[first + 2]));
        }
        ScrubConversions();
        long long sum = 0;
        for (std::size_t i = 0; i < _points.size() && i < (_points.size() > 5 ? 3u : 2u); ++i)
            sum += _points[i];
        _average = static_cast<int>(sum * 9 / 10);
    }
    return true;
}

bool QuestionRecord::Parse(const std::wstring& message) {
    std::vector<std::wstring> fields;
    StringUtils::SplitString(message, L"~", fields, false);
    if (fields.size() < 4 || fields.size() > 5)
        return false;
    _id = fields[1];
    _text = fields[2];
    StringUtils::ToUpper(_text);
    if (fields[3] != L"-") {
        _author = NameBeforeAt(fields[3]);
        StringUtils::ToUpper(_author);
    }
    _words.clear();
    StringUtils::Tokenize(_text, L" ", _words, false);
    _answerTexts.clear();
    _answerKeys.clear();
    _points.clear();
    _answerIds.clear();
    return true;
}

int QuestionRecord::BestMatch(const std::wstring& guess) {
    // The guess gets a buffer of its own, as long as the longest guess a record matches.
    char guessText[GUESS_BUFFER];
    std::strncpy(guessText, W2C(guess), GUESS_BUFFER - 1);
    guessText[GUESS_BUFFER - 1] = '\0';

    int index = -1;
    try {
        // The guess is prepared once for every answer and both passes; each key is deciphered
        // when first needed and kept for the second pass.
        AnswerMatch::PreparedGuess prepared(guessText);
        const std::size_t count = static_cast<std::size_t>(GetAnswerCount());
        if (_matchKeys.size() < count)
            _matchKeys.resize(count);
        std::size_t ready = 0; // keys below this index are deciphered
        for (int pass = 0; pass < 2 && index == -1; ++pass) {
            int best = 0;
            // No score is above 100, so nothing after a 100 can take its place.
            for (std::size_t i = 0; i < count && best < 100; ++i) {
                if (i == ready) {
                    ++ready;
                    _matchKeys[i].clear();
                    if (i < _answerKeys.size()) {
                        Debug::WS2S(_answerKeys[i], _keyForm);
                        PC1::DecryptInto(_keyForm, _matchKeys[i]);
                    }
                }
                const int score = prepared.Match(_matchKeys[i].c_str(), pass == 1);
                if (score > best) {
                    best = score;
                    index = static_cast<int>(i);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        index = -1;
    }
    for (std::string& key : _matchKeys) {
        Wipe(key);
        key.clear();
    }
    return index;
}

int QuestionRecord::FindAnswer(const std::wstring& answerId) const {
    for (size_t i = 0; i < _answerIds.size(); ++i)
        if (_answerIds[i] == answerId)
            return static_cast<int>(i);
    return -1;
}

std::wstring QuestionRecord::AnswerKey(int index) const {
    if (index < 0 || index >= static_cast<int>(_answerKeys.size()))
        return std::wstring();
    return Decipher(_answerKeys[static_cast<size_t>(index)]);
}

std::wstring QuestionRecord::AnswerText(int index) const {
    if (index < 0 || index >= static_cast<int>(_answerTexts.size()))
        return std::wstring();
    return Decipher(_answerTexts[static_cast<size_t>(index)]);
}

int QuestionRecord::GetAnswerPoints(int index) const {
    return index >= 0 && index < static_cast<int>(_points.size()) ? _points[index] : 0;
}
std::wstring QuestionRecord::GetWord(int index) const {
    return index >= 0 && index < static_cast<int>(_words.size()) ? _words[index] : std::wstring();
}
std::wstring QuestionRecord::GetAnswerId(int index) const {
    return index >= 0 && index < static_cast<int>(_answerIds.size()) ? _answerIds[index] : std::wstring();
}
