// SPDX-License-Identifier: Apache-2.0
#include "dao/PasswordVerifier.h"

#include <sodium.h>

#include <array>
#include <charconv>
#include <cstring>
#include <deque>

namespace zrdao::detail {

namespace {

// Makes password verifiers with libsodium's Argon2 string hash and checks passwords against them.
// A check first needs libsodium initialised, then parses the cost parameters out of the verifier
// text and refuses excessive ones before any hashing. Next it consults a process-wide memo of
// earlier successes; a miss pays for the slow hash, and a success there is added to the memo. The
// initialisation result is held in a static, so a failure lasts for the whole process and fails
// both making and checking.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

using PasswordTag = std::array<unsigned char, crypto_generichash_BYTES>;

// The successful checks of this process. The password is kept only as a
// hash keyed with a secret of this process, so the memo holds nothing that
// could be checked offline faster than the verifier itself.
class VerificationMemo {
  public:
    // The key is random, so tags from one process mean nothing in another. libsodium must be
    // initialised by now, which holds because verifyPassword calls sodiumReady before it first
    // reaches memo().
    VerificationMemo() { randombytes_buf(m_key.data(), m_key.size()); }
    ~VerificationMemo() { sodium_memzero(m_key.data(), m_key.size()); }

    bool contains(const std::string& verifier, const std::string& password) const {
        const PasswordTag tag = tagOf(password);
        for (const Entry& entry : m_entries) {
            // Both parts must match: a new verifier has a fresh salt and so a different text, and
            // an entry for the old one no longer answers.
            if (entry.verifier == verifier &&
                sodium_memcmp(entry.tag.data(), tag.data(), tag.size()) == 0) {
                return true;
            }
        }
        return false;
    }

    void remember(const std::string& verifier, const std::string& password) {
        // The oldest entry makes room: a 17th success drops the first, whose next check costs a
        // slow hash again.
        if (m_entries.size() == kCapacity) {
            m_entries.pop_front();
        }
        m_entries.push_back(Entry{verifier, tagOf(password)});
    }

  private:
    struct Entry {
        std::string verifier;
        PasswordTag tag;
    };
    static constexpr std::size_t kCapacity = 16;

    PasswordTag tagOf(const std::string& password) const {
        PasswordTag tag{};
        crypto_generichash(tag.data(), tag.size(),
                           reinterpret_cast<const unsigned char*>(password.data()), password.size(),
                           m_key.data(), m_key.size());
        return tag;
    }

    std::array<unsigned char, crypto_generichash_KEYBYTES> m_key{};
    std::deque<Entry> m_entries;
};

VerificationMemo& memo() {
    static VerificationMemo instance;
    return instance;
}

// Reads "NAME=NUMBER" at `at` followed by `end`; moves `at` past both.
bool readParameter(const std::string& text, std::size_t& at, const char* name, char end,
                   unsigned long long& value) {
    const std::size_t nameLength = std::strlen(name);
    if (text.compare(at, nameLength, name) != 0 || at + nameLength >= text.size() ||
        text[at + nameLength] != '=') {
        return false;
    }
    const char* first = text.data() + at + nameLength + 1;
    const char* last = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(first, last, value);
    // For "m=65536,t=2" with end ',', reading stops at the comma and `at` moves on to the t.
    // Overflow sets ec, a missing number leaves stop at first, and stop is compared with last
    // before it is dereferenced.
    if (ec != std::errc() || stop == first || stop == last || *stop != end) {
        return false;
    }
    at = static_cast<std::size_t>(stop - text.data()) + 1;
    return true;
}

}  // namespace

bool verifierWithinLimits(const std::string& verifier) {
    std::size_t at = 0;
    // At most one prefix can match, as they differ at the ninth character ('d' against '$'); `at`
    // stays 0 when neither does.
    for (const char* prefix : {"$argon2id$", "$argon2i$"}) {
        if (verifier.compare(0, std::strlen(prefix), prefix) == 0) {
            at = std::strlen(prefix);
        }
    }
    unsigned long long version = 0;
    unsigned long long memory = 0;
    unsigned long long passes = 0;
    unsigned long long lanes = 0;
    // The reads must keep this order, since each starts where the one before ended. The ceilings
    // are inclusive: m=262144 passes, m=262145 does not.
    return at != 0 && readParameter(verifier, at, "v", '$', version) &&
           readParameter(verifier, at, "m", ',', memory) &&
           readParameter(verifier, at, "t", ',', passes) &&
           readParameter(verifier, at, "p", '$', lanes) && memory <= kMostVerifierMemoryKiB &&
           passes <= kMostVerifierPasses && lanes == 1;
}

bool makeVerifier(const std::string& password, std::string& verifier, std::string* error) {
    char hashed[crypto_pwhash_STRBYTES];
    if (!sodiumReady() || crypto_pwhash_str(hashed, password.data(), password.size(),
                                            crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                            crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        if (error != nullptr) {
            *error = "not enough memory to hash the password";
        }
        return false;
    }
    // Assigned only on success, so a failure leaves the caller's string as it was.
    verifier = hashed;
    return true;
}

bool verifyPassword(const std::string& verifier, const std::string& password) {
    if (!sodiumReady() || !verifierWithinLimits(verifier)) {
        return false;
    }
    if (memo().contains(verifier, password)) {
        return true;
    }
    if (crypto_pwhash_str_verify(verifier.c_str(), password.data(), password.size()) != 0) {
        return false;
    }
    memo().remember(verifier, password);
    return true;
}

std::string verifierBeyondLimits(const std::string& path) {
    return "The password verifier of '" + path +
           "' is damaged or asks for more work than allowed (at most " +
           std::to_string(kMostVerifierMemoryKiB / 1024) + " MiB and " +
           std::to_string(kMostVerifierPasses) + " passes).";
}

}  // namespace zrdao::detail
