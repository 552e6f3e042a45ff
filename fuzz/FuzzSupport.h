#pragma once
// What the harnesses share: the readers take paths, so a harness hands them the fuzzer's bytes as a
// file; the readers that talk over sockets need an application object for their event loop.

#include <QString>
#include <cstddef>
#include <cstdint>

// Writes the bytes to `fileName` in this process's own temporary folder (in memory where the
// system has one) and returns its path; the file is replaced on every call.
QString FuzzInputFile(const uint8_t* data, size_t size, const QString& fileName = QStringLiteral("input"));

// A path in the same folder for files a harness writes itself.
QString FuzzScratchPath(const QString& fileName);

// Stops the run with a message when a reader breaks a promise of its header (libFuzzer keeps the
// input that did it).
void FuzzRequire(bool condition, const char* what);
