// SPDX-License-Identifier: Apache-2.0
#include "mfc/CString.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Implements the text class over a std::string, with positions and counts as int. Null pointers
// are turned into the empty text before any C library call sees them, and out-of-range positions
// or counts are clamped or answered with a neutral value instead of raising std::string's
// exceptions. The substring methods all end in the two-argument Mid, and the operators that join
// texts copy the left side and append to it with +=.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

char foldCase(char ch) {
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can have.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
}

bool isBlank(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

CString::CString(const char* text) : m_text(orEmpty(text)) {}

CString::CString(const char* text, int length) {
    if (text != nullptr && length > 0) {
        // Stops at a zero found within `length`, so five chars of "ab\0cd" give "ab"; without one,
        // no char past `length` is read.
        m_text.assign(text, strnlen(text, static_cast<size_t>(length)));
    }
}

CString::CString(char ch, int repeat) {
    if (repeat > 0) {
        m_text.assign(static_cast<size_t>(repeat), ch);
    }
}

CString& CString::operator=(const char* text) {
    m_text = orEmpty(text);
    return *this;
}

CString& CString::operator=(char ch) {
    m_text.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& text) {
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const char* text) {
    m_text += orEmpty(text);
    return *this;
}

CString& CString::operator+=(char ch) {
    m_text += ch;
    return *this;
}

char CString::GetAt(int index) const {
    if (index < 0 || index >= GetLength()) {
        return '\0';
    }
    return m_text[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
    if (index >= 0 && index < GetLength()) {
        m_text[static_cast<size_t>(index)] = ch;
    }
}

int CString::Compare(const char* text) const {
    return sign(std::strcmp(m_text.c_str(), orEmpty(text)));
}

int CString::CompareNoCase(const char* text) const {
    const char* a = m_text.c_str();
    const char* b = orEmpty(text);
    for (;; ++a, ++b) {
        const char ca = foldCase(*a);
        const char cb = foldCase(*b);
        // A shorter text ends the loop through its zero, which differs from the other's char: "ab"
        // against "ABC" compares 0 with 'c' and gives -1.
        if (ca != cb || ca == '\0') {
            return sign(static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb));
        }
    }
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
    va_list probe;
    // Measuring uses up a va_list, so the first pass runs on a copy and leaves `args` intact for
    // the second.
    va_copy(probe, args);
    const int needed = std::vsnprintf(nullptr, 0, orEmpty(format), probe);
    va_end(probe);
    // A formatting error (negative) and an empty result both leave the text empty.
    if (needed <= 0) {
        m_text.clear();
        return;
    }
    // One more char for the terminating zero. Formatting into a separate buffer lets an argument
    // point into this text, which stays unchanged until the assign.
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), orEmpty(format), args);
    m_text.assign(buffer.data(), static_cast<size_t>(needed));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Right(int count) const {
    const int length = GetLength();
    count = std::clamp(count, 0, length);
    return Mid(length - count, count);
}

CString CString::Mid(int first) const {
    // The full length is at least what remains after `first`; Mid cuts it down.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    const int length = GetLength();
    first = std::clamp(first, 0, length);
    // `first` is already within the text, so the upper bound cannot be negative. For "hello",
    // Mid(3, 10) gives "lo" and Mid(-2, 3) gives "hel".
    count = std::clamp(count, 0, length - first);
    return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start > GetLength()) {
        return -1;
    }
    const size_t at = m_text.find(ch, static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char* text, int start) const {
    // A start equal to the length is allowed: an empty search text is found there, any other gives
    // -1.
    if (start < 0 || start > GetLength()) {
        return -1;
    }
    const size_t at = m_text.find(orEmpty(text), static_cast<size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
    const size_t at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString& CString::MakeUpper() {
    for (char& ch : m_text) {
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    return *this;
}

CString& CString::MakeLower() {
    for (char& ch : m_text) {
        ch = foldCase(ch);
    }
    return *this;
}

CString& CString::TrimLeft() {
    m_text.erase(m_text.begin(), std::find_if_not(m_text.begin(), m_text.end(), isBlank));
    return *this;
}

CString& CString::TrimRight() {
    // base() of the reverse iterator points just past the last non-blank char, index 2 for "ab  ";
    // an all-blank text yields begin() and is erased whole.
    m_text.erase(std::find_if_not(m_text.rbegin(), m_text.rend(), isBlank).base(), m_text.end());
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

CString operator+(const CString& left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const CString& left, const char* right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const char* left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const CString& left, char right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(char left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}
