#pragma once
// The administrator password of the installation. Only its Argon2id hash is kept, in one file of
// the configuration folder; while that file does not exist the password shipped with the station
// applies (through its hash, never as text). Typed passwords are compared by the hashing
// library's verify call, which takes the same time for every wrong password.
//
// No password passes through here into a log or a message; texts given back name files only.

#include <QString>

class AdminPassword {
public:
    static constexpr const char* kFileName = "QUELT Admin Password.pwhash";

    enum class Check {
        Match,
        Mismatch,
        Unusable // the hash file exists but cannot be read or holds no valid hash: nobody gets in
    };

    // `configFolder` is the station's configuration folder (with or without a trailing '/').
    explicit AdminPassword(const QString& configFolder);

    QString FilePath() const { return filePath; }
    bool UsesShippedPassword() const; // no hash file yet

    // Exact and case-sensitive: the typed text must hash to the stored hash.
    Check Verify(const QString& typed) const;

    // Hashes `newPassword` with a fresh salt and replaces the hash file whole or not at all
    // (the configuration folder is created when missing). False with `reason` on failure.
    bool Change(const QString& newPassword, QString* reason = nullptr) const;

    // Why two typed entries of a new password cannot be taken; empty when they can.
    static QString CheckNewPassword(const QString& first, const QString& second);

    // Overwrites the characters of `text` before releasing it (best effort: copies the caller
    // made elsewhere are not reached).
    static void Wipe(QString& text);

private:
    bool ReadStoredHash(QByteArray& hash, QString* reason) const;

    QString filePath;
};
