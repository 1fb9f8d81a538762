// SPDX-License-Identifier: Apache-2.0
#include "text/CaseFolding.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

namespace zrtext {

namespace {

// Canonical composition with full case folding; STABLE keeps to the
// normalization that Unicode promises not to change.
constexpr auto kFoldingOptions =
    static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);

// Takes no account of locale; bytes from 0x80 up pass through unchanged.
char asciiFolded(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

std::string asciiFolded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char ch) { return asciiFolded(ch); });
    return folded;
}

// The two overloads let the one comparator in foldingTo take an entry and a string in either
// order.
const std::string& foldedOf(const TextsFoldingBeyondAscii::Entry& entry) {
    return entry.folded;
}

const std::string& foldedOf(const std::string& folded) {
    return folded;
}

bool isAscii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test without the
    // cast.
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// The text folded by Unicode; nothing when it is not valid UTF-8.
std::optional<std::string> unicodeFolded(std::string_view text) {
    utf8proc_uint8_t* mapped = nullptr;
    // The length is passed explicitly, so the view needs no terminating null. The result comes
    // from malloc, hence the owner that frees it on every way out.
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                     static_cast<utf8proc_ssize_t>(text.size()), &mapped, kFoldingOptions);
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(mapped, &std::free);
    // Lack of memory says nothing about the text; taking it for invalid UTF-8 would fold the same
    // name differently.
    if (length == UTF8PROC_ERROR_NOMEM) {
        throw std::bad_alloc();
    }
    if (length < 0) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(length));
}

}  // namespace

std::string foldedCase(std::string_view text) {
    if (isAscii(text)) {
        return asciiFolded(text);
    }
    std::optional<std::string> folded = unicodeFolded(text);
    return folded ? std::move(*folded) : asciiFolded(text);
}

bool equalFoldingCase(std::string_view a, std::string_view b) {
    // Both must be ASCII for the short way, since other text can fold to ASCII: "ß" equals "SS",
    // as both become "ss".
    if (isAscii(a) && isAscii(b)) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return asciiFolded(x) == asciiFolded(y); });
    }
    return foldedCase(a) == foldedCase(b);
}

bool foldsBeyondAscii(std::string_view text) {
    if (isAscii(text)) {
        return false;
    }
    // "É" folds to "é" where ASCII folding leaves it, so the answer is true; a composed "é" is the
    // same either way, so false.
    const std::optional<std::string> folded = unicodeFolded(text);
    return folded && *folded != asciiFolded(text);
}

void TextsFoldingBeyondAscii::add(std::int64_t key, std::string_view text) {
    if (foldsBeyondAscii(text)) {
        m_entries.push_back({key, std::string(text), foldedCase(text)});
    }
}

void TextsFoldingBeyondAscii::sort() {
    // Ordering by folded text first is what the binary search in foldingTo relies on; the key only
    // orders entries that fold alike.
    std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.key < b.key;
    });
}

TextsFoldingBeyondAscii::Range TextsFoldingBeyondAscii::foldingTo(const std::string& folded) const {
    // The argument must be folded already. Without a match both ends are equal, an empty range.
    // The iterators point into m_entries, so a later add, sort or clear may invalidate them.
    const auto [first, last] =
        std::equal_range(m_entries.begin(), m_entries.end(), folded,
                         [](const auto& a, const auto& b) { return foldedOf(a) < foldedOf(b); });
    return {first, last};
}

}  // namespace zrtext
