/*
 * Turns a password into a self-describing PBKDF2 string and checks a password against such a
 * string. Both ways go through derive, so they agree on algorithm and length; a check takes salt
 * and iteration count from the string, so hashes made with another count still match.
 */
#include "password_hash.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace kv::gateway {
namespace {

constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

QByteArray derive(const QByteArray& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, kHashBytes);
}

}  // namespace

std::string make_password_hash(const QByteArray& password, int iterations) {
    QByteArray salt(kSaltBytes, '\0');
    // A fresh salt from the system's generator gives the same password a different string each
    // time.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(password, salt, iterations);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + salt.toBase64().toStdString() +
           "$" + hash.toBase64().toStdString();
}

bool password_matches(const std::string& hash, const QByteArray& password) {
    const QList<QByteArray> parts = QByteArray::fromStdString(hash).split('$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") {
        return false;
    }
    bool number = false;
    const int iterations = parts[1].toInt(&number);
    if (!number || iterations < 1) {
        return false;
    }
    const auto salt = QByteArray::fromBase64Encoding(parts[2]);
    const auto want = QByteArray::fromBase64Encoding(parts[3]);
    if (!salt || !want || want.decoded.isEmpty()) {
        return false;
    }
    const QByteArray got = derive(password, salt.decoded, iterations);
    // This also keeps the loop's index inside want, whose length comes from the stored text.
    if (got.size() != want.decoded.size()) {
        return false;
    }
    unsigned char differs = 0;
    for (qsizetype i = 0; i < got.size(); ++i) {
        // A differing bit stays set to the end.
        differs |= static_cast<unsigned char>(got[i] ^ want.decoded[i]);
    }
    return differs == 0;
}

}  // namespace kv::gateway
