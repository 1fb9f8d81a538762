// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

// Password verifiers of materials databases: salted, slow hashes made with
// libsodium, never the password itself. Internal to the DAO stand-in.
namespace zrdao::detail {

// A new verifier of `password`, with a fresh salt. False with a reason when
// the hash cannot be made (out of memory).
bool makeVerifier(const std::string& password, std::string& verifier, std::string* error);

// The most work a verifier may ask of a check: a crafted database could
// otherwise make each open take gigabytes of memory and minutes. Verifiers
// made here ask for 64 MiB and 2 passes.
constexpr unsigned long long kMostVerifierMemoryKiB = 256ULL * 1024;  // 256 MiB
constexpr unsigned long long kMostVerifierPasses = 4;

// The refusal of a verifier beyond those limits, naming the database at
// `path` and the limits.
std::string verifierBeyondLimits(const std::string& path);

// Whether `verifier` is an Argon2 verifier ("$argon2id$v=19$m=...,t=...,p=1$...")
// whose memory and passes stay within the ceilings above, with one lane.
bool verifierWithinLimits(const std::string& verifier);

// Whether `password` is the one `verifier` was made of; false without any
// hashing for a verifier beyond the limits. A successful check is
// remembered for this process, keyed by the verifier text and a keyed hash of
// the password, so that reconnecting with the same password to the same
// verifier costs no second slow hash. Failures are never remembered.
bool verifyPassword(const std::string& verifier, const std::string& password);

}  // namespace zrdao::detail
