/*
 * Small helpers of the data layer: quoting names, the layer's own tables and their CREATE text,
 * sorting table names into layer and meta ones, building an Error, and a light SQL reader. scanSql
 * cuts text into tokens, each with a start offset and an exclusive end offset. plainText joins a
 * range of those tokens back into text, and splitStatements uses both to cut a script at each
 * semicolon found outside strings, quoted names and comments. placeholders works on the raw text
 * instead and collects the :name parameters.
 */
#include "platform/db/internal.h"

#include <QCoreApplication>

namespace db::detail {

// Each double quote is doubled before wrapping, so a"b becomes "a""b".
QString quoteIdent(const QString& name) {
    QString s = name;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Built once on first call; each entry pairs a table name with its column list, which starts with
// the opening parenthesis.
const std::vector<std::pair<QString, QString>>& layerTables() {
    static const std::vector<std::pair<QString, QString>> tables = {
        {QStringLiteral("_dbpassword"), QStringLiteral("(Password TEXT NOT NULL)")},
        {QStringLiteral("_links"), QStringLiteral("(Name TEXT PRIMARY KEY COLLATE NOCASE, Source TEXT NOT NULL)")},
        {QStringLiteral("_queries"),
         QStringLiteral("(Name TEXT PRIMARY KEY COLLATE NOCASE, Kind TEXT NOT NULL, Sql TEXT NOT NULL)")},
        {QString::fromLatin1(kGrowthTable), QStringLiteral("(Day TEXT NOT NULL, Bytes INTEGER NOT NULL)")},
    };
    return tables;
}

// An empty schema gives plain CREATE TABLE name(...); "main" gives CREATE TABLE IF NOT EXISTS
// main.name(...). The name must match exactly, or the result is empty.
QString layerTableSql(const QString& name, const QString& schema) {
    for (const auto& [table, columns] : layerTables())
        if (table == name)
            return QStringLiteral("CREATE TABLE %1%2%3")
                .arg(schema.isEmpty() ? QString() : QStringLiteral("IF NOT EXISTS %1.").arg(schema), table, columns);
    return {};
}

// Unlike layerTableSql, this match ignores case.
bool isLayerTable(const QString& name) {
    for (const auto& [table, columns] : layerTables())
        if (name.compare(table, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool isMetaTable(const QString& name) {
    return name.startsWith(u'_') || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

Error makeError(ErrorKind kind, const QString& message, int code) {
    Error e;
    e.kind = kind;
    e.message = message;
    e.code = code;
    return e;
}

std::vector<SqlToken> scanSql(const QString& sql) {
    std::vector<SqlToken> out;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Whitespace produces no token; the next token's start keeps the gap visible to plainText.
        const int start = i;
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A line comment stops before its newline, or at the end of the text if there is none.
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n') ++i;
            out.push_back({SqlToken::Comment, start, i});
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const int end = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            // An unclosed block comment runs to the end of the text.
            i = end < 0 ? n : end + 2;
            out.push_back({SqlToken::Comment, start, i});
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            // A doubled quote stays inside; brackets close at the first ']'.
            const QChar close = c == u'[' ? QChar(u']') : c;
            ++i;
            while (i < n) {
                if (sql.at(i) == close) {
                    // A doubled quote stays inside the token, so 'it''s' is one String token. An
                    // unclosed quote runs to the end of the text.
                    if (close != u']' && i + 1 < n && sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({c == u'\'' ? SqlToken::String : SqlToken::Quoted, start, i});
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$' || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            // A name, or a number with its decimals and exponent.
            const bool number = c.isDigit() || c == u'.';
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'_' || sql.at(i) == u'$' ||
                             (number && sql.at(i) == u'.')))
                ++i;
            out.push_back({number ? SqlToken::Number : SqlToken::Word, start, i});
        } else {
            static const QStringList pairs = {QStringLiteral("||"), QStringLiteral("<="), QStringLiteral(">="),
                                              QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("=="),
                                              QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("->")};
            // A pair from the list is one Symbol token; any other character is a Symbol token on
            // its own.
            i += pairs.contains(sql.mid(i, 2)) ? 2 : 1;
            out.push_back({SqlToken::Symbol, start, i});
        }
    }
    return out;
}

// Reads tokens from `from` up to, not including, `to`. Each comment becomes one blank, and the
// gaps between tokens are kept as written. An empty range gives an empty string.
QString plainText(const QString& sql, const std::vector<SqlToken>& tokens, size_t from, size_t to) {
    QString out;
    int at = -1;
    for (size_t k = from; k < to; ++k) {
        const SqlToken& t = tokens[k];
        if (at >= 0) out += sql.mid(at, t.start - at);  // the blanks between, as written
        out += t.kind == SqlToken::Comment ? QStringLiteral(" ") : sql.mid(t.start, t.end - t.start);
        at = t.end;
    }
    return out.trimmed();
}

QStringList splitStatements(const QString& script) {
    QStringList out;
    const std::vector<SqlToken> tokens = scanSql(script);
    size_t from = 0;
    // The extra pass at k == tokens.size() flushes a last statement that has no semicolon. Empty
    // pieces, as from ";;", are dropped.
    for (size_t k = 0; k <= tokens.size(); ++k) {
        if (k < tokens.size() && !(tokens[k].kind == SqlToken::Symbol && script.at(tokens[k].start) == u';')) continue;
        const QString s = plainText(script, tokens, from, k);
        if (!s.isEmpty()) out << s;
        from = k + 1;
    }
    return out;
}

// Names come in order of first appearance, each listed once; ":id" gives "id".
QStringList placeholders(const QString& sql) {
    QStringList out;
    const int n = static_cast<int>(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n && sql[i] != close) ++i;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_')) &&
            (i == 0 || sql[i - 1] != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_'))) ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!out.contains(name)) out << name;
            // The loop's ++i then resumes just after the name.
            i = j - 1;
        }
    }
    return out;
}

}  // namespace db::detail
