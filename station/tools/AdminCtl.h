#pragma once
// The administration commands of queltctl:
//
//   queltctl admin set-password [--data-root DIR]
//
// Reads the new administrator password twice (hidden on a terminal, one line each when piped)
// and stores its hash in the configuration folder of the data root; without --data-root the
// station's own rule applies ($QUELT_DATA_ROOT, else ~/QUELT Data/). The password never reaches
// the output, the log or any file in clear.
// Exit codes: 0 changed, 1 refused or not stored (the reason on the error stream), 2 usage.

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace AdminCtl {
constexpr int kOk = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// Reads one line of secret input after showing `prompt` (where input comes from a person);
// false at the end of the input.
using SecretReader = std::function<bool(const char* prompt, QString& line)>;

// Standard input: echo off and a prompt on the terminal, plain lines when piped. A trailing CR
// of a CR LF line is dropped.
bool ReadSecretFromStdin(const char* prompt, QString& line);

// `args` without the program name, starting with "admin".
int Run(const QStringList& args, QTextStream& out, QTextStream& err,
        const SecretReader& readSecret = ReadSecretFromStdin);
} // namespace AdminCtl
