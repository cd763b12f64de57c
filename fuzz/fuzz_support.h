#pragma once
// What the fuzz targets share: a private world made once per process (HOME and
// the configuration folder inside a temporary folder, so no run touches the
// user's files; message boxes answered at once and counted), and the input
// written to a file there for the readers that take a path.

#include <QString>

#include <cstddef>
#include <cstdint>

// The private folder; the world is made on first use and removed at exit.
QString FuzzFolder();

// Writes the input as it is to <folder>/<relative>, making its folder; returns the path.
QString WriteFuzzInput(const QString& relative, const uint8_t* data, size_t size);

// The input as UTF-16LE code units, as the program's text files hold them; an
// odd last byte is dropped.
QString Utf16FromBytes(const uint8_t* data, size_t size);

// The number of message boxes shown since the last call.
int TakeMessageCount();

// A reader broke a promise of its header: stops the run as a crash, so that
// libFuzzer keeps the input.
void FuzzCheck(bool holds, const char* promise);
