/*
 * Verifies and changes the administrator password against an Argon2id hash, using libsodium.
 * Verify takes the hash from ReadStoredHash on each call, so a password written by Change applies
 * from the next Verify without a restart. The built-in hash is used only while the hash file does
 * not exist; a damaged or unreadable file gives Unusable instead of falling back to it. UTF-8
 * copies of typed text live in Utf8Secret, which overwrites them when its scope ends.
 */
#include "admin/AdminPassword.h"

#include "zel/ZelText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>

namespace {
// Argon2id hash of the password the station is shipped with; it stays in force until the
// administrator sets an own password.
constexpr const char kShippedHash[] =
    "$argon2id$v=19$m=65536,t=2,p=1$SoLrIsbBB+NEVP1pQNu3SA$6iCoXf+mYYUN54dBP8H77h/Cq3ENmUQHAXD4NEZqqDM";

// sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, hence the
// test for >= 0. The static keeps the first result, so a failure lasts until the program ends.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A hash the library can verify: NUL-free, short enough, with parameters it understands.
bool IsUsableHash(const QByteArray& hash) {
    // crypto_pwhash_STRBYTES counts the closing NUL, so a hash of exactly that many characters is
    // already too long.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES || hash.contains('\0'))
        return false;
    if (!hash.startsWith(crypto_pwhash_argon2id_STRPREFIX))
        return false;
    // Used only as a parser: -1 means the string is malformed, while 1 (valid, but made with other
    // limits) is still accepted.
    return crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

class Utf8Secret {
public:
    explicit Utf8Secret(const QString& text) : bytes(text.toUtf8()) {}
    ~Utf8Secret() {
        if (!bytes.isEmpty())
            sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
    // A copy would share the QByteArray's buffer; data() in the destructor would then detach and
    // wipe a fresh duplicate while the original characters stayed.
    Utf8Secret(const Utf8Secret&) = delete;
    Utf8Secret& operator=(const Utf8Secret&) = delete;
    const char* data() const { return bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(bytes.size()); }

private:
    QByteArray bytes;
};
} // namespace

AdminPassword::AdminPassword(const QString& configFolder)
    : filePath(QDir(configFolder).filePath(QLatin1String(kFileName))) {}

bool AdminPassword::UsesShippedPassword() const {
    return !QFile::exists(filePath);
}

bool AdminPassword::ReadStoredHash(QByteArray& hash, QString* reason) const {
    if (UsesShippedPassword()) {
        hash = kShippedHash;
        return true;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    // A hash line is about 100 characters; anything much longer is not ours.
    hash = file.read(4 * crypto_pwhash_STRBYTES).trimmed();
    if (!IsUsableHash(hash)) {
        if (reason)
            *reason = QStringLiteral("no valid password hash in the file");
        return false;
    }
    return true;
}

AdminPassword::Check AdminPassword::Verify(const QString& typed) const {
    QByteArray hash;
    if (!SodiumReady() || !ReadStoredHash(hash, nullptr))
        return Check::Unusable;
    const Utf8Secret secret(typed);
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0 ? Check::Match
                                                                                         : Check::Mismatch;
}

bool AdminPassword::Change(const QString& newPassword, QString* reason) const {
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // The text is passed as both entries, so only the rule against an empty password can apply
    // here.
    if (const QString problem = CheckNewPassword(newPassword, newPassword); !problem.isEmpty())
        return fail(problem);
    if (!SodiumReady())
        return fail(QStringLiteral("the hashing library could not be initialised"));
    char hash[crypto_pwhash_STRBYTES];
    {
        // The inner scope ends before the file work, so the UTF-8 copy is wiped by then.
        const Utf8Secret secret(newPassword);
        if (crypto_pwhash_str(hash, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
            return fail(QStringLiteral("not enough memory to hash the password"));
    }
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!EnsureDirectoryExists(folder))
        return fail(QStringLiteral("cannot create the folder %1").arg(folder));
    // QByteArray(hash) stops at the first NUL, so the unused rest of the buffer stays out of the
    // file. ReadStoredHash trims the added newline again.
    if (!SaveFileAtomically(filePath, QByteArray(hash) + "\n"))
        return fail(QStringLiteral("cannot write %1").arg(filePath));
    return true;
}

QString AdminPassword::CheckNewPassword(const QString& first, const QString& second) {
    if (first.isEmpty())
        return QStringLiteral("The new password must not be empty.");
    if (first != second)
        return QStringLiteral("The two passwords do not match.");
    return QString();
}

void AdminPassword::Wipe(QString& text) {
    if (!text.isEmpty() && !text.isDetached())
        text = QString(); // shared: the other owner still holds the characters; drop our reference
    // Reached with sole ownership or an empty string; filling a shared string would detach it and
    // overwrite only the new copy.
    text.fill(QChar(0));
    text.clear();
}
