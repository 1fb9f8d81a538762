#pragma once

#include <string>

// Password verifiers of materials databases: salted, slow hashes made with
// libsodium, never the password itself. Internal to the DAO stand-in.
namespace zrdao::detail {

// A new verifier of `password`, with a fresh salt. False with a reason when
// the hash cannot be made (out of memory).
bool makeVerifier(const std::string& password, std::string& verifier, std::string* error);

// Whether `password` is the one `verifier` was made of. A successful check is
// remembered for this process, keyed by the verifier text and a keyed hash of
// the password, so that reconnecting with the same password to the same
// verifier costs no second slow hash. Failures are never remembered.
bool verifyPassword(const std::string& verifier, const std::string& password);

}  // namespace zrdao::detail
