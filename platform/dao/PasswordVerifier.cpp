#include "dao/PasswordVerifier.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <deque>

namespace zrdao::detail {

namespace {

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
    VerificationMemo() { randombytes_buf(m_key.data(), m_key.size()); }
    ~VerificationMemo() { sodium_memzero(m_key.data(), m_key.size()); }

    bool contains(const std::string& verifier, const std::string& password) const {
        const PasswordTag tag = tagOf(password);
        for (const Entry& entry : m_entries) {
            if (entry.verifier == verifier &&
                sodium_memcmp(entry.tag.data(), tag.data(), tag.size()) == 0) {
                return true;
            }
        }
        return false;
    }

    void remember(const std::string& verifier, const std::string& password) {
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

}  // namespace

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
    verifier = hashed;
    return true;
}

bool verifyPassword(const std::string& verifier, const std::string& password) {
    if (!sodiumReady()) {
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

}  // namespace zrdao::detail
