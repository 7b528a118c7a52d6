#pragma once

#include <QByteArray>
#include <string>

namespace kv::gateway {

// PBKDF2-SHA256 with a random salt, written as
// "pbkdf2-sha256$ITERATIONS$SALT_BASE64$HASH_BASE64": the configuration holds
// only this, never the password.
inline constexpr int kPasswordIterations = 100000;

std::string make_password_hash(const QByteArray& password, int iterations = kPasswordIterations);
// Whether `password` is the one `hash` was made from; false for a hash of
// another shape. The comparison takes the same time wherever they differ.
bool password_matches(const std::string& hash, const QByteArray& password);

}  // namespace kv::gateway
