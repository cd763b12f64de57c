/*
 * Turns a list of fields into the bytes of one line, quoting only the fields that need it.
 */
#include "platform/csv_row.h"

namespace {

QString CsvField(const QString& field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    QString quoted = field;
    // Doubled before the outer quotes go on, which must stay single: a"b becomes "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QByteArray CsvRow(const QStringList& fields) {
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString& field : fields)
        quoted += CsvField(field);
    return quoted.join(u',').toUtf8() + "\r\n";
}
