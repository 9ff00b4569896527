// The engine's functions the layer puts its own in place of (trim, ltrim and rtrim with a set,
// instr, replace, printf, format, json_patch) give what the engine's own give, value for value and
// type for type, on texts, malformed UTF-8, blobs and numbers; on long texts they end in time, and
// the bounds on a person's statement refuse, naming themselves, never storing Null in place of a
// result.

#include "platform/db/database.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace db;

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.left(300).toStdString() << '"'; }

namespace {

// The engine's own functions: a plain connection with nothing of the layer's.
class Motor {
public:
    Motor() { sqlite3_open(":memory:", &h_); }
    ~Motor() { sqlite3_close(h_); }
    // typeof and hex of the result, or "error: " and the engine's text.
    QString Valor(const QString& sql, const QList<QByteArray>& blobs) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h_));
        for (int i = 0; i < blobs.size(); ++i)
            sqlite3_bind_blob(st, i + 1, blobs[i].constData(), int(blobs[i].size()), SQLITE_TRANSIENT);
        QString out;
        if (sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        else
            out = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h_));
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* h_ = nullptr;
};

class FuncionesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        bd = Database::create(dir.filePath("f.db"), "clave");
        ASSERT_TRUE(bd);
        ASSERT_TRUE(bd->exec("CREATE TABLE t (x)"));
    }
    QString Nuestro(const QString& sql, const QList<QByteArray>& blobs) {
        QVariantList v;
        for (const QByteArray& b : blobs)
            if (sql.contains(QStringLiteral("?%1").arg(v.size() + 1))) v << b;
        Error e;
        auto r = bd->scalar(sql, v, &e);
        return r ? r->toString() : QStringLiteral("error: ") + e.message;
    }
    QTemporaryDir dir;
    std::unique_ptr<Database> bd;
    Motor motor;
};

// Bytes that try each rule of the engine's reading of UTF-8: ASCII, two-, three- and four-byte
// characters, a lead byte alone, a continuation byte alone, runs of them, a zero byte.
const QList<QByteArray> kPiezas = {"a",      "b",          " ",          "x",        "\xC3\xB1", "\xC3\xA9", "\xC3",
                                   "\x80",   "\x80\x80",   "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3\x80\x80\x80",
                                   QByteArray("\0", 1), "ab", "\xC3\xB1\xC3"};

QByteArray Azar(QRandomGenerator& r, int piezas) {
    QByteArray out("");  // an empty text, never Null
    for (int i = 0; i < piezas; ++i) out += kPiezas[int(r.bounded(kPiezas.size()))];
    return out;
}

}  // namespace

// Thousands of random texts (and the same as blobs and numbers) through each function: the layer's
// and the engine's give the same type and the same bytes.
TEST_F(FuncionesTest, EachFunctionGivesTheEnginesOwnResult) {
    QRandomGenerator r(20261213);
    const char* const formas[] = {
        "trim(CAST(?1 AS TEXT), CAST(?2 AS TEXT))",
        "ltrim(CAST(?1 AS TEXT), CAST(?2 AS TEXT))",
        "rtrim(CAST(?1 AS TEXT), CAST(?2 AS TEXT))",
        "instr(CAST(?1 AS TEXT), CAST(?2 AS TEXT))",
        "instr(?1, ?2)",
        "instr(?1, CAST(?2 AS TEXT))",
        "replace(CAST(?1 AS TEXT), CAST(?2 AS TEXT), CAST(?3 AS TEXT))",
        "replace(?1, ?2, ?3)",
        "printf(CAST(?2 AS TEXT) || '%s|%5.5s|%-3c|%q|%Q|%w', CAST(?1 AS TEXT), CAST(?1 AS TEXT), CAST(?3 AS TEXT), "
        "CAST(?1 AS TEXT), CAST(?2 AS TEXT), CAST(?3 AS TEXT))",
        "format('%d %.3f %x %,d %!.2f %c %*s', length(?1), length(?2) / 7.0, length(?3), length(?1) * 12345, "
        "length(?2) / 3.0, CAST(?3 AS TEXT), length(?2), CAST(?1 AS TEXT))",
    };
    for (const char* forma : formas) {
        const QString sql = QStringLiteral("SELECT typeof(v) || ':' || hex(v) FROM (SELECT %1 AS v)").arg(QLatin1String(forma));
        for (int i = 0; i < 1500; ++i) {
            const QByteArray texto = Azar(r, int(r.bounded(12)));
            // Often a piece of the text itself, so that it is found.
            const qsizetype desde = texto.isEmpty() ? 0 : r.bounded(int(texto.size()));
            QByteArray pieza = r.bounded(2) ? texto.mid(desde, r.bounded(4)) : Azar(r, int(r.bounded(3)));
            if (pieza.isNull()) pieza = QByteArray("");
            const QByteArray otra = Azar(r, int(r.bounded(3)));
            const QList<QByteArray> valores = {texto, pieza, otra};
            ASSERT_EQ(Nuestro(sql, valores), motor.Valor(sql, valores))
                << forma << " of " << texto.toHex().constData() << ", " << pieza.toHex().constData() << ", "
                << otra.toHex().constData();
        }
    }
    // Numbers, Null, empty texts and JSON, where types and the engine's special cases show.
    const char* const casos[] = {
        "replace(5, '', 'x')", "replace(12345, 3, 'x')", "replace(NULL, 'a', 'b')", "replace('a', NULL, 'b')",
        "replace('a', 'a', NULL)", "replace(1.5, '.', ',')", "replace(x'00', x'00', 'a')", "replace('abc', x'00', 'z')",
        "trim(12300, 0)", "rtrim(1.500, '0')", "ltrim(NULL, 'a')", "trim('a', NULL)", "trim('  a  ', '')",
        "trim('abcba', 'ab')", "instr(12345, 34)", "instr(NULL, 'a')", "instr('a', NULL)", "instr('', '')",
        "instr('abc', '')", "instr(x'0102', x'02')", "instr(x'C3B1C3B1', 'ñ')", "instr('añb', 'b')",
        "printf()", "printf(NULL)", "printf('%s', NULL)", "printf('')", "printf('%y')", "printf('a%y')", "printf('%')", "printf(5)", "printf('%d%%', 1)", "format('%.*c', 3, 'x')",
        "json_patch('{\"a\":1,\"b\":{\"c\":2}}', '{\"b\":{\"c\":null,\"d\":3},\"e\":[1]}')",
        "json_array(json_patch('{}', '{\"a\":1}'))", "json_patch('[1]', '2')", "json_patch(NULL, '{}')",
        "json_patch('{', '{}')",
    };
    for (const char* c : casos) {
        const QString sql = QStringLiteral("SELECT typeof(v) || ':' || hex(v) FROM (SELECT %1 AS v)").arg(QLatin1String(c));
        const QString suyo = motor.Valor(sql, {});
        const QString nuestro = Nuestro(sql, {});
        if (suyo.startsWith(QLatin1String("error: ")))
            EXPECT_TRUE(nuestro.startsWith(QLatin1String("error: "))) << c << ": " << nuestro.toStdString();
        else
            EXPECT_EQ(nuestro, suyo) << c;
    }
}

// On texts at the bound on a value's length, the calls the engine's own functions spent seconds on
// (its trim compares every character with every one of the set, its instr and replace every
// place with the whole pattern): a hundred of them in one statement end well inside a short time
// bound; json_patch on two long texts is refused, naming why.
TEST_F(FuncionesTest, LongTextsEndWithinTheTimeBound) {
    const UserSqlBounds antes = UserSqlGuard::bounds();
    UserSqlBounds b = antes;
    b.deadlineMs = 1'500;
    UserSqlGuard::setBounds(b);
    const QString cien = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 100) ";
    const char* const lineas[] = {
        "INSERT INTO t SELECT length(trim(printf('%.99000c', 'a'), printf('%.7999c', 'b') || 'a')) FROM c",
        "INSERT INTO t SELECT length(ltrim(printf('%.99000c', 'a'), printf('%.7999c', 'b') || 'a')) FROM c",
        "INSERT INTO t SELECT length(rtrim(printf('%.99000c', 'a'), printf('%.7999c', 'b') || 'a')) FROM c",
        "INSERT INTO t SELECT instr(printf('%.99000c', 'a'), printf('%.50000c', 'a') || 'b') FROM c",
        "INSERT INTO t SELECT length(replace(printf('%.99000c', 'a'), printf('%.50000c', 'a') || 'b', 'x')) FROM c",
    };
    for (const char* l : lineas) {
        UserSqlGuard g(*bd, UserSql::Script);
        Error e;
        EXPECT_TRUE(bd->exec(cien + QString::fromLatin1(l), {}, &e)) << l << ": " << e.message.toStdString();
        EXPECT_FALSE(g.stopped()) << l;
    }
    EXPECT_EQ(bd->scalar("SELECT count(*) || '/' || sum(x) FROM t")->toString(), "500/9900000");
    {
        UserSqlGuard g(*bd, UserSql::Script);
        Error e;
        EXPECT_FALSE(bd->exec("INSERT INTO t SELECT json_patch(j, j) FROM (SELECT '{' || group_concat('\"k' || n || "
                              "'\":1') || '}' AS j FROM (" + cien + "SELECT n * 100 + m AS n FROM c, (SELECT n AS m FROM c "
                              "LIMIT 80)))", {}, &e));
        EXPECT_TRUE(g.explain(&e));
        EXPECT_TRUE(e.message.startsWith("json_patch con textos de ")) << e.message.toStdString();
        EXPECT_TRUE(e.message.endsWith("el producto de sus tamaños pasa de 400,000,000; use textos más cortos"))
            << e.message.toStdString();
    }
    UserSqlGuard::setBounds(antes);
}

// A bound refuses, naming itself: nothing is stored in place of a value past the bound, a Null
// least of all. A statement's text has a bound of its own, ten times a value's.
TEST_F(FuncionesTest, EveryBoundRefusesWithItsReasonAndNeverStoresAValueInPlace) {
    const struct {
        const char* sql;
        const char* razon;
    } casos[] = {
        {"INSERT INTO t SELECT printf('%.*c', 200000, 'x')", "el resultado de printf pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT printf('%.*f', 99999, 1.5)", "el resultado de printf pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT format('%s%s', printf('%.60000c', 'a'), printf('%.60000c', 'b'))",
         "el resultado de format pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT printf('%.*c', 99999, 'x') || 'yy'", "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT replace(printf('%.60000c', 'a'), 'a', 'aa')", "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT hex(printf('%.60000c', 'a'))", "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT quote(printf('%.60000c', ''''))", "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT zeroblob(200000)", "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT zeroblob(99999)", "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT randomblob(100001)", "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT group_concat(printf('%.40000c', 'a')) FROM (SELECT 1 UNION ALL SELECT 2 UNION ALL "
         "SELECT 3)",
         "un valor pasaría de 100,000 bytes"},
        {"INSERT INTO t SELECT 'a' LIKE printf('%.101c', 'a')", "el patrón de LIKE o GLOB pasa de 100 bytes"},
        {"INSERT INTO t SELECT 'a' GLOB printf('%.101c', 'a')", "el patrón de LIKE o GLOB pasa de 100 bytes"},
    };
    for (const auto& c : casos) {
        UserSqlGuard g(*bd, UserSql::Console);
        Error e;
        EXPECT_FALSE(bd->exec(QString::fromLatin1(c.sql), {}, &e)) << c.sql;
        EXPECT_TRUE(g.explain(&e)) << c.sql << ": " << e.message.toStdString();
        EXPECT_FALSE(g.stopped());
        EXPECT_TRUE(e.message.startsWith(QString::fromUtf8(c.razon))) << c.sql << ": " << e.message.toStdString();
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(bd->scalar("SELECT count(*) FROM t")->toInt(), 0);
    // Just inside each bound, the value is stored whole.
    {
        UserSqlGuard g(*bd, UserSql::Console);
        EXPECT_TRUE(bd->exec("INSERT INTO t SELECT printf('%.*c', 99990, 'x')"));
        EXPECT_TRUE(bd->exec("INSERT INTO t SELECT 'a' LIKE printf('%.100c', 'a')"));
    }
    EXPECT_EQ(bd->scalar("SELECT group_concat(length(x)) FROM t")->toString(), "99990,1");

    // A statement of 60,000 characters (an administrator's pasted price list) runs; one past the
    // bound on a text is told by its length and the bound, not repeated.
    QStringList claves;
    for (int i = 0; i < 8'000; ++i) claves << QString::number(100000 + i);
    const QString larga = "DELETE FROM t WHERE x IN (" + claves.join(u',') + ")";
    ASSERT_GT(larga.size(), 50'000);
    {
        UserSqlGuard g(*bd, UserSql::Console);
        Error e;
        EXPECT_TRUE(bd->exec(larga, {}, &e)) << e.message.left(200).toStdString();
    }
    EXPECT_EQ(UserSqlGuard::textTooLong(larga), QString());
    const QString enorme = larga + QString(1'100'000 - larga.size(), u' ');
    EXPECT_EQ(UserSqlGuard::textTooLong(enorme), "la instrucción mide 1,100,000 bytes y el máximo es de 1,000,000: divídala "
                                                 "en varias");
    // The bound counts the text's bytes as the engine reads them (UTF-8): an ñ takes two.
    EXPECT_EQ(UserSqlGuard::textTooLong(QString(400'000, QChar(0x00F1))), QString());
    EXPECT_EQ(UserSqlGuard::textTooLong(QString(600'000, QChar(0x00F1))),
              "la instrucción mide 1,200,000 bytes y el máximo es de 1,000,000: divídala en varias");
    {
        // The engine's own bound on the text stands behind it, in the same words.
        UserSqlGuard g(*bd, UserSql::Console);
        Error e;
        EXPECT_FALSE(bd->exec(enorme, {}, &e));
        EXPECT_EQ(e.message, "la instrucción mide 1,100,000 bytes y el máximo es de 1,000,000: divídala en varias");
    }
}

// However few its steps, a statement ends at the time bound; here one whose steps alone would take
// many seconds more.
TEST_F(FuncionesTest, AStatementEndsAtTheTimeBound) {
    const UserSqlBounds antes = UserSqlGuard::bounds();
    UserSqlBounds b = antes;
    b.steps = 1'000'000'000;
    b.deadlineMs = 300;
    UserSqlGuard::setBounds(b);
    {
        UserSqlGuard g(*bd, UserSql::Script);
        Error e;
        EXPECT_FALSE(bd->exec("INSERT INTO t SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x "
                              "+ 1 FROM c) SELECT x FROM c)",
                              {}, &e));
        EXPECT_TRUE(g.explain(&e));
        EXPECT_TRUE(g.stopped());
        EXPECT_EQ(e.message, "la instrucción se detuvo: pasó de 0.3 segundos sin terminar, el tiempo máximo de una "
                             "instrucción (las demás terminales esperan mientras corre)");
        EXPECT_LT(g.steps(), b.steps);
    }
    UserSqlGuard::setBounds(antes);
    EXPECT_EQ(bd->scalar("SELECT count(*) FROM t")->toInt(), 0);
}

// Every bound on what a statement handles holds at exactly the figure it states: one below and at
// the figure the result is whole, one past it the statement is refused naming the figure; never
// a Null or a shorter value in place of the result.
TEST_F(FuncionesTest, EveryBoundHoldsAtExactlyItsFigure) {
    const qint64 B = UserSqlGuard::bounds().valueBytes;
    ASSERT_EQ(B, 100'000);
    const QString valor = QStringLiteral("un valor pasaría de 100,000 bytes");
    struct Caso {
        QString expr;      // the function at the edge; %1 is N
        qint64 figura;     // the figure the bound states
        QString razon;     // the refusal one past it
        qint64 delta = 0;  // the result's length is N + delta
    };
    // A text of N bytes made by printf, and json texts of exact sizes for json_patch.
    const std::vector<Caso> casos = {
        {"printf('%.*c', %1, 'x')", B, "el resultado de printf pasaría de 100,000 bytes"},
        {"format('%.*c', %1, 'x')", B, "el resultado de format pasaría de 100,000 bytes"},
        {"printf('%s%.*c', 'ab', %1 - 2, 'x')", B, "el resultado de printf pasaría de 100,000 bytes"},
        {"format('%-*d', %1, 7)", B, "el resultado de format pasaría de 100,000 bytes"},
        {"replace(printf('%.*c', 49999, 'a') || substr('bbb', 1, %1 - 99998), 'a', 'aa')", B, valor},
        {"trim(printf('%.*c', %1, 'a'), 'b')", B, "el resultado de printf pasaría de 100,000 bytes"},
        {"ltrim('b' || printf('%.*c', %1 - 1, 'a'), 'b') || 'b'", B, valor},
        {"rtrim(printf('%.*c', %1 - 1, 'a') || 'b', 'b') || 'b'", B, valor},
        {"printf('%.*c', instr(printf('%.*c', %1 - 1, 'a') || 'b', 'b'), 'c')", B, valor},
        {"zeroblob(%1)", B, valor},
        {"randomblob(%1)", B, valor},
        {"printf('%.*c', %1 - 1, 'a') || 'b'", B, valor},
    };
    for (const Caso& c : casos) {
        for (qint64 n = c.figura - 1; n <= c.figura + 1; ++n) {
            const QString sql = QStringLiteral("SELECT length(%1)").arg(QString(c.expr).replace("%1", QString::number(n)));
            UserSqlGuard g(*bd, UserSql::Console);
            Error e;
            const auto r = bd->scalar(sql, {}, &e);
            if (n <= c.figura) {
                ASSERT_TRUE(r) << sql.toStdString() << ": " << e.message.toStdString();
                EXPECT_EQ(r->toLongLong(), n + c.delta) << sql.toStdString();
                EXPECT_FALSE(r->isNull()) << sql.toStdString();
            } else {
                EXPECT_FALSE(r) << sql.toStdString();
                EXPECT_TRUE(g.explain(&e)) << sql.toStdString();
                EXPECT_TRUE(e.message.startsWith(c.razon)) << sql.toStdString() << ": " << e.message.toStdString();
            }
        }
    }
    // printf and format from the figure to a few bytes past it, the engine's own Null among them,
    // written over a stored value: stored whole or refused, the value in place never changed.
    ASSERT_TRUE(bd->exec("INSERT INTO t VALUES ('descripción')"));
    for (const char* f : {"printf", "format"})
        for (qint64 n = B - 8; n <= B + 8; ++n) {
            UserSqlGuard g(*bd, UserSql::Console);
            Error e;
            const bool ok =
                bd->exec(QStringLiteral("UPDATE t SET x = %1('%.*c', %2, 'x')").arg(QLatin1String(f)).arg(n), {}, &e);
            const auto guardado = bd->scalar("SELECT x FROM t");
            ASSERT_TRUE(guardado);
            EXPECT_FALSE(guardado->isNull()) << f << " " << n;
            if (ok) {
                EXPECT_EQ(guardado->toString().size(), n) << f << " " << n;
                ASSERT_TRUE(bd->exec("UPDATE t SET x = 'descripción'"));
            } else {
                EXPECT_TRUE(g.explain(&e));
                EXPECT_EQ(guardado->toString(), "descripción") << f << " " << n;
                EXPECT_TRUE(e.message.startsWith(n > B ? QStringLiteral("el resultado de %1 pasaría de 100,000 bytes").arg(f)
                                                       : valor))
                    << f << " " << n << ": " << e.message.toStdString();
            }
        }
    // json_patch: the product of its texts' sizes up to 400,000,000, that figure included.
    const auto json = [](qint64 bytes) {
        return QStringLiteral("('{\"a\":\"' || printf('%.*c', %1, 'x') || '\"}')").arg(bytes - 8);
    };
    const struct {
        qint64 a, b;
    } tamanos[] = {{19'999, 20'001}, {20'000, 20'000}, {19'801, 20'201}};
    for (const auto& [a, b] : tamanos) {
        UserSqlGuard g(*bd, UserSql::Console);
        Error e;
        const auto r = bd->scalar(QStringLiteral("SELECT length(json_patch(%1, %2))").arg(json(a), json(b)), {}, &e);
        if (a * b <= 400'000'000) {
            ASSERT_TRUE(r) << a << "x" << b << ": " << e.message.toStdString();
            EXPECT_EQ(r->toLongLong(), b) << a << "x" << b;
        } else {
            EXPECT_FALSE(r);
            EXPECT_TRUE(g.explain(&e));
            EXPECT_EQ(e.message, "json_patch con textos de 19,801 y 20,201 bytes tomaría demasiado tiempo: el producto "
                                 "de sus tamaños pasa de 400,000,000; use textos más cortos");
        }
    }
    // A LIKE or GLOB pattern up to 100 bytes, and a statement's text up to 1,000,000 bytes.
    for (const char* op : {"LIKE", "GLOB"})
        for (int n = 99; n <= 101; ++n) {
            UserSqlGuard g(*bd, UserSql::Console);
            Error e;
            const auto r = bd->scalar(
                QStringLiteral("SELECT printf('%.*c', %1, 'a') %2 printf('%.*c', %1, 'a')").arg(n).arg(QLatin1String(op)),
                {}, &e);
            if (n <= 100) {
                ASSERT_TRUE(r) << op << n;
                EXPECT_EQ(r->toInt(), 1);
            } else {
                EXPECT_FALSE(r);
                EXPECT_TRUE(g.explain(&e));
                EXPECT_TRUE(e.message.startsWith("el patrón de LIKE o GLOB pasa de 100")) << e.message.toStdString();
            }
        }
    // The pattern's figure is in bytes, as the engine counts: 50 ñ are 100 of them, 51 are past it.
    for (int n = 49; n <= 51; ++n) {
        UserSqlGuard g(*bd, UserSql::Console);
        Error e;
        const auto r = bd->scalar(QStringLiteral("SELECT 'x' LIKE '%1'").arg(QString(n, QChar(0x00F1))), {}, &e);
        EXPECT_EQ(bool(r), n <= 50) << n;
        if (!r) {
            EXPECT_TRUE(g.explain(&e) && e.message.startsWith("el patrón de LIKE o GLOB pasa de 100 bytes"));
        }
    }
    for (qint64 n = 999'999; n <= 1'000'001; ++n) {
        const QString sql = "SELECT 1" + QString(n - 8, u' ');
        ASSERT_EQ(sql.toUtf8().size(), n);
        EXPECT_EQ(UserSqlGuard::textTooLong(sql).isEmpty(), n <= 1'000'000) << n;
        UserSqlGuard g(*bd, UserSql::Console);
        Error e;
        EXPECT_EQ(bool(bd->scalar(sql, {}, &e)), n <= 1'000'000) << n << ": " << e.message.left(100).toStdString();
    }
}
