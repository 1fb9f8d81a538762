// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdarg>
#include <string>
#include <utility>

#include "mfc/PlatformExport.h"

// A narrow, growable text of chars, the string of every interface of the
// library. It always holds a terminating zero, so it converts to a C string
// at any time; a null pointer given as text counts as the empty text.
// Comparisons without regard to case fold ASCII letters only.
class ZRPLATFORM_API CString {
  public:
    CString() = default;
    CString(const char* text);  // NOLINT(google-explicit-constructor): as the platform's
    CString(const char* text, int length);
    explicit CString(char ch, int repeat = 1);
    CString(const std::string& text) : m_text(text) {}  // NOLINT(google-explicit-constructor)
    // Takes the text over without copying it.
    CString(std::string&& text) noexcept
        : m_text(std::move(text)) {}  // NOLINT(google-explicit-constructor)
    CString(const CString& other) = default;
    CString(CString&& other) noexcept = default;
    ~CString() = default;

    CString& operator=(const CString& other) = default;
    CString& operator=(CString&& other) noexcept = default;
    CString& operator=(const char* text);
    CString& operator=(char ch);

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

    // Number of chars, not counting the terminating zero.
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }

    // The char at a position; 0 for a position outside the text.
    char GetAt(int index) const;
    char operator[](int index) const { return GetAt(index); }
    // Replaces the char at a position; a position outside the text is ignored.
    void SetAt(int index, char ch);

    // Three-way comparisons: negative, zero or positive as this text sorts
    // before, equal to or after the other.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;

    // Replaces the text with printf-style formatted output.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    // Position of the first occurrence at or after `start`, -1 when none.
    int Find(char ch, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    // Position of the last occurrence, -1 when none.
    int ReverseFind(char ch) const;

    CString& MakeUpper();
    CString& MakeLower();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();

    const char* GetString() const { return m_text.c_str(); }
    operator const char*() const { return m_text.c_str(); }  // NOLINT(google-explicit-constructor)
    const std::string& str() const { return m_text; }

  private:
    std::string m_text;
};

ZRPLATFORM_API CString operator+(const CString& left, const CString& right);
ZRPLATFORM_API CString operator+(const CString& left, const char* right);
ZRPLATFORM_API CString operator+(const char* left, const CString& right);
ZRPLATFORM_API CString operator+(const CString& left, char right);
ZRPLATFORM_API CString operator+(char left, const CString& right);

inline bool operator==(const CString& a, const CString& b) {
    return a.str() == b.str();
}
inline bool operator==(const CString& a, const char* b) {
    return a.Compare(b) == 0;
}
inline bool operator==(const char* a, const CString& b) {
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
inline bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
inline bool operator!=(const char* a, const CString& b) {
    return !(a == b);
}
inline bool operator<(const CString& a, const CString& b) {
    return a.str() < b.str();
}
inline bool operator>(const CString& a, const CString& b) {
    return b < a;
}
inline bool operator<=(const CString& a, const CString& b) {
    return !(b < a);
}
inline bool operator>=(const CString& a, const CString& b) {
    return !(a < b);
}
