// Rows, the cursor, LIKE helpers and the mapping of SQLite errors.
#include "platform/db/database.h"
#include "platform/db/internal.h"


namespace db {

Row::Row(QStringList names, QVariantList values) : names_(std::move(names)), values_(std::move(values)) {}

int Row::indexOf(const QString& field) const {
    // Names of another length never match: only those are folded and compared.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].size() == field.size() && names_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Row::value(const QString& field) const {
    const int i = indexOf(field);
    // QVariantList::value gives an invalid QVariant for an index out of range, so an unknown field
    // and a missing value read alike.
    return i < 0 ? QVariant() : values_.value(i);
}

bool Row::isNull(const QString& field) const {
    const QVariant v = value(field);
    // An unknown field counts as null.
    return !v.isValid() || v.isNull();
}

QString Row::text(const QString& field) const {
    const QVariant v = value(field);
    return (!v.isValid() || v.isNull()) ? QString() : v.toString();
}

double Row::real(const QString& field) const {
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// Returns 0 for null, unknown or non-numeric values.
qint64 Row::integer(const QString& field) const {
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    // Text such as "12.7" fails the integer reading and is truncated toward zero as a double,
    // giving 12.
    const double d = v.toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

bool Row::flag(const QString& field) const {
    const QVariant v = value(field);
    if (!v.isValid() || v.isNull()) return false;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Any number is true unless it is zero, so "0" and "0.0" are false.
    if (ok) return d != 0.0;
    // Otherwise only the words true, verdadero, si and sí count as true, after trimming and in any
    // case.
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("verdadero") || s == QLatin1String("si") ||
           s == QLatin1String("sí");
}

bool Cursor::first() {
    if (rows_.empty()) return false;
    pos_ = 0;
    return true;
}

bool Cursor::last() {
    if (rows_.empty()) return false;
    pos_ = count() - 1;
    return true;
}

// pos_ ranges from -1 to count(). From the last row, next moves one past the end and returns
// false; further calls stay there. For example, with 3 rows and pos_ 2, next sets pos_ to 3 and
// returns false.
bool Cursor::next() {
    if (rows_.empty()) return false;
    if (pos_ < count()) ++pos_;
    return pos_ < count();
}

bool Cursor::previous() {
    if (rows_.empty()) return false;
    // Mirrors next: stepping back from row 0 leaves pos_ at -1 and returns false.
    if (pos_ >= 0) --pos_;
    return pos_ >= 0;
}

bool Cursor::move(int index) {
    if (index < 0 || index >= count()) return false;
    pos_ = index;
    return true;
}

const Row& Cursor::current() const {
    // A static empty Row, so the reference stays valid when the cursor is before the first row or
    // past the last.
    static const Row none;
    if (pos_ < 0 || pos_ >= count()) return none;
    return rows_[static_cast<size_t>(pos_)];
}

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // A backslash goes before \, % and _; the text then matches literally only in a LIKE with
        // ESCAPE '\'.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString wildcardToLike(const QString& pattern) {
    QString out;
    out.reserve(pattern.size() + 4);
    for (const QChar c : pattern) {
        // Only * is translated, to %; every other character is escaped as in escapeLike. For
        // example, "a_b*" becomes "a\_b%".
        if (c == QLatin1Char('*')) {
            out += QLatin1Char('%');
            continue;
        }
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

Error detail::engineError(int code, const QString& message) {
    Error out;
    out.code = code;
    out.message = message;
    const QString msg = out.message.toLower();
    // The primary code is the low byte of the extended code. For example, 2067 & 0xff is 19, which
    // reaches the constraint branch and gives DuplicateKey.
    const int primary = out.code & 0xff;
    const int extended = out.code;
    // The order of checks decides the kind: busy first, then constraints, then damaged files, then
    // an unopenable file, and last the matches on the engine's text.
    if (primary == 5 || primary == 6 || msg.contains(QLatin1String("database is locked")) ||
        msg.contains(QLatin1String("database table is locked"))) {
        out.kind = ErrorKind::Busy;
        // What a person reads when a wait gives up: the file is busy, in the program's language.
        out.message = QStringLiteral("La base de datos está ocupada por otro usuario; intente de nuevo.");
    } else if (primary == 19) {
        // SQLITE_CONSTRAINT_PRIMARYKEY (1555), SQLITE_CONSTRAINT_UNIQUE (2067)
        if (extended == 1555 || extended == 2067 || msg.contains(QLatin1String("unique constraint")))
            out.kind = ErrorKind::DuplicateKey;
        else
            out.kind = ErrorKind::Constraint;
    } else if (primary == 11 || primary == 26 || msg.contains(QLatin1String("not a database")) ||
               msg.contains(QLatin1String("malformed"))) {
        out.kind = ErrorKind::Corrupt;
    } else if (primary == 14) {  // SQLITE_CANTOPEN: the file or its folder is not there
        out.kind = ErrorKind::NotFound;
    } else if (msg.contains(QLatin1String("no such table")) ||
               msg.contains(QLatin1String("no such view"))) {
        out.kind = ErrorKind::NoSuchTable;
    } else if (msg.contains(QLatin1String("unique constraint"))) {
        out.kind = ErrorKind::DuplicateKey;
    } else {
        out.kind = ErrorKind::Other;
    }
    // An empty message gets a generic one; the busy branch always sets its own.
    if (out.message.isEmpty()) out.message = QStringLiteral("Error de la base de datos.");
    return out;
}

}  // namespace db
