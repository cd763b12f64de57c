#pragma once
// A row of CSV as RFC 4180 writes it: fields holding a comma, a double quote
// or a line end in quotes, with their quotes doubled; UTF-8, CRLF.

#include <QByteArray>
#include <QStringList>

QByteArray CsvRow(const QStringList& fields);
