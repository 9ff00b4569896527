/*
 * Drives the db layer through gtest, each fixture case making its files with create in its own
 * QTemporaryDir and reopening them with open. The cases check, in turn, how passwords and missing,
 * damaged or forbidden files are refused, the mode a new file gets from the umask, reading values
 * by case-blind column name, literal text and LIKE escaping, rollback of uncommitted writes and
 * the kind given to each error, closeAll across threads, cursor stepping, script splitting and one
 * Spanish order shared by compareSpanish and the ESPANOL collation. Cases that change the umask or
 * file modes set them back before ending.
 */
#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace db;

namespace {

// The temporary folder lives exactly as long as one test case, so every file name given to file()
// is fresh per case.
struct DatabaseTest : ::testing::Test {
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
    // Uses EXPECT rather than ASSERT so it can return: on failure the message is recorded and a
    // null pointer comes back, which the caller's ASSERT_TRUE then stops on.
    std::unique_ptr<Database> fresh(const QString& name = QStringLiteral("t.db"),
                                    const QString& password = {}) {
        Error e;
        auto d = Database::create(file(name), password, &e);
        EXPECT_TRUE(d) << e.message.toStdString();
        return d;
    }
};

// The password is compared by case: a file made with "pastizal" refuses "PASTIZAL" and an empty
// password alike, both as WrongPassword with a message.
TEST_F(DatabaseTest, PasswordIsCheckedAndNothingOpensOnRefusal) {
    ASSERT_TRUE(fresh(QStringLiteral("p.db"), QStringLiteral("pastizal")));
    Error e;
    EXPECT_FALSE(Database::open(file("p.db"), QStringLiteral("PASTIZAL"), &e));
    EXPECT_EQ(e.kind, ErrorKind::WrongPassword);
    EXPECT_FALSE(e.message.isEmpty());
    EXPECT_FALSE(Database::open(file("p.db"), QString(), &e));
    EXPECT_EQ(e.kind, ErrorKind::WrongPassword);
    auto d = Database::open(file("p.db"), QStringLiteral("pastizal"), &e);
    ASSERT_TRUE(d) << e.message.toStdString();
    EXPECT_TRUE(d->isOpen());

    // A file without a password opens with none and with any (the callers pass theirs in capitals).
    ASSERT_TRUE(fresh(QStringLiteral("Direccion.db")));
    // Both opens must give a handle: a password is only checked when the file was made with one.
    EXPECT_TRUE(Database::open(file("Direccion.db")));
    EXPECT_TRUE(Database::open(file("Direccion.db"), QStringLiteral("PASTIZAL")));
}

TEST_F(DatabaseTest, MissingExistingAndDamagedFiles) {
    Error e;
    EXPECT_FALSE(Database::open(file("none.db"), QString(), &e));
    EXPECT_EQ(e.kind, ErrorKind::NotFound);
    EXPECT_FALSE(QFile::exists(file("none.db")));  // opening never creates

    // create reports NotFound both when the folder is missing and when the file already exists, so
    // it never writes over an existing file.
    EXPECT_FALSE(Database::create(file("no/such/folder/x.db"), QString(), &e));
    EXPECT_EQ(e.kind, ErrorKind::NotFound);
    ASSERT_TRUE(fresh(QStringLiteral("a.db")));
    EXPECT_FALSE(Database::create(file("a.db"), QString(), &e));
    EXPECT_EQ(e.kind, ErrorKind::NotFound);

    // 4096 bytes of 'x' carry no database header, so the file exists yet open reports Corrupt
    // instead of NotFound.
    QFile junk(file("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_FALSE(Database::open(file("junk.db"), QString(), &e));
    EXPECT_EQ(e.kind, ErrorKind::Corrupt);
}

// A file this account may not use is told in Spanish by name and reason, on open and on a write;
// the system answers for this process, so root (who passes every check) cannot run it.
TEST_F(DatabaseTest, AFileThisAccountMayNotUseIsNamedWithItsReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads and writes every file";
    {
        auto d = fresh();
        ASSERT_TRUE(d && d->exec("CREATE TABLE T(Id INTEGER)"));
    }
    // Every handle on the file is closed first, so the next open has to reach the file system and
    // meet the new mode.
    Database::closeAll(file("t.db"));
    const QByteArray t = QFile::encodeName(file("t.db"));
    const QByteArray carpeta = QFile::encodeName(dir.path());
    Error e;
    // Mode 0 takes away reading and writing; the message must hold the full path followed by " (",
    // where the reason begins.
    ASSERT_EQ(::chmod(t.constData(), 0), 0);
    EXPECT_FALSE(Database::open(file("t.db"), QString(), &e));
    EXPECT_EQ(e.kind, ErrorKind::Denied);
    EXPECT_TRUE(e.message.contains(QStringLiteral("no puede leer ni escribir el archivo %1 (").arg(file("t.db"))))
        << e.message.toStdString();

    // Readable only: it opens, and the first write says why it cannot.
    ASSERT_EQ(::chmod(t.constData(), 0444), 0);
    auto d = Database::open(file("t.db"), QString(), &e);
    ASSERT_TRUE(d) << e.message.toStdString();
    EXPECT_FALSE(d->exec("INSERT INTO T VALUES(1)", {}, &e));
    EXPECT_EQ(e.kind, ErrorKind::Denied);
    EXPECT_TRUE(e.message.contains(QStringLiteral("no puede escribir en el archivo %1 (").arg(file("t.db"))))
        << e.message.toStdString();
    d.reset();
    Database::closeAll(file("t.db"));

    // Writable, in a folder where its journal cannot be made.
    ASSERT_EQ(::chmod(t.constData(), 0644), 0);
    // The file stays writable but the folder becomes 0555, so the journal beside it cannot be
    // created and the write fails on the folder, named by its own path.
    ASSERT_EQ(::chmod(carpeta.constData(), 0555), 0);
    d = Database::open(file("t.db"), QString(), &e);
    ASSERT_TRUE(d) << e.message.toStdString();
    EXPECT_FALSE(d->exec("INSERT INTO T VALUES(1)", {}, &e));
    EXPECT_EQ(e.kind, ErrorKind::Denied);
    EXPECT_TRUE(e.message.contains(QStringLiteral("no puede crear archivos en la carpeta %1 (").arg(dir.path())))
        << e.message.toStdString();
    // Nor can a new file be made there.
    EXPECT_FALSE(Database::create(file("nuevo.db"), QString(), &e));
    EXPECT_EQ(e.kind, ErrorKind::Denied);
    d.reset();
    Database::closeAll(file("t.db"));
    ::chmod(carpeta.constData(), 0755);
}

// Both the created file and its vacuumInto copy must get 0666 & ~mask: mask 002 gives 0664, 022
// gives 0644, 077 gives 0600.
TEST_F(DatabaseTest, ANewFileTakesTheUmasksModeNotTheEnginesRwRR) {
    for (const mode_t mascara : {mode_t(002), mode_t(022), mode_t(077)}) {
        const mode_t antes = ::umask(mascara);
        // The mask is printed in decimal, so mask 022 (octal) names the file "m18.db".
        const QString nombre = QStringLiteral("m%1.db").arg(mascara);
        {
            auto d = fresh(nombre);
            ASSERT_TRUE(d && d->exec("CREATE TABLE T(Id INTEGER)"));
            Error e;
            ASSERT_TRUE(d->vacuumInto(file(QStringLiteral("copia-") + nombre), &e)) << e.message.toStdString();
        }
        ::umask(antes);
        for (const QString& f : {nombre, QStringLiteral("copia-") + nombre}) {
            // st_mode & 07777 keeps only the permission bits, dropping the file-type bits.
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(file(f)).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0666 & ~mascara) << f.toStdString();
        }
    }
}

TEST_F(DatabaseTest, NullStaysApartFromEmptyAndZeroAndNamesAreCaseBlind) {
    auto d = fresh();
    ASSERT_TRUE(d->exec("CREATE TABLE T(Id INTEGER PRIMARY KEY, Nombre TEXT, Monto REAL, Activo INTEGER)"));
    ASSERT_TRUE(d->exec("INSERT INTO T VALUES(1, NULL, NULL, NULL)"));
    ASSERT_TRUE(d->exec("INSERT INTO T VALUES(2, '', 0, 0)"));
    // Positional ? parameters take the QVariantList in order; -1 is stored in Activo and later
    // reads as true, as any nonzero value does.
    ASSERT_TRUE(d->exec("INSERT INTO T VALUES(?, ?, ?, ?)", {3, QStringLiteral("ÁNGEL"), 12.5, -1}));
    auto rows = d->select("SELECT * FROM T ORDER BY Id");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3u);
    const Row& n = (*rows)[0];
    const Row& z = (*rows)[1];
    const Row& v = (*rows)[2];
    // Column names match whatever their case: "nombre", "MONTO" and "ID" all find their columns.
    EXPECT_TRUE(n.isNull("nombre"));
    EXPECT_TRUE(n.isNull("MONTO"));
    EXPECT_FALSE(z.isNull("Nombre"));
    EXPECT_FALSE(z.isNull("Monto"));
    // A Null reads as an empty string, 0.0 and false, so only isNull tells it from row 2's '' and
    // 0.
    EXPECT_EQ(n.text("Nombre"), QString());
    EXPECT_EQ(n.real("Monto"), 0.0);
    EXPECT_FALSE(n.flag("Activo"));
    EXPECT_EQ(v.text("NOMBRE"), QStringLiteral("ÁNGEL"));
    EXPECT_DOUBLE_EQ(v.real("monto"), 12.5);
    EXPECT_TRUE(v.flag("activo"));
    EXPECT_EQ(v.integer("ID"), 3);
    // a field that is not there reads like Null and is told apart by has()
    EXPECT_FALSE(v.has("Otro"));
    EXPECT_FALSE(v.value("Otro").isValid());
    EXPECT_EQ(v.text("Otro"), QString());

    // No row is not a failure: scalar gives an engaged result holding Null, and selectOne gives an
    // empty Row.
    auto none = d->scalar("SELECT Nombre FROM T WHERE Id = 99");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isNull());
    auto one = d->selectOne("SELECT * FROM T WHERE Id = 99");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->empty());

    // A named :id parameter is bound from the map key "id", written without its colon.
    QVariantMap p{{"id", 2}};
    auto byName = d->select("SELECT Nombre FROM T WHERE Id = :id", p);
    ASSERT_TRUE(byName);
    ASSERT_EQ(byName->size(), 1u);
    EXPECT_FALSE(byName->front().isNull("Nombre"));
}

// Each text is bound, never spliced into the SQL, so quotes, backslashes and the injected "DROP
// TABLE" stay data and each is found by = exactly once.
TEST_F(DatabaseTest, TypedTextIsStoredAndFoundLiterally) {
    auto d = fresh();
    ASSERT_TRUE(d->exec("CREATE TABLE P(Id INTEGER PRIMARY KEY, Descripcion TEXT)"));
    const QStringList texts = {QStringLiteral("O'Brien \"El Güero\""), QStringLiteral("50% DESC_A"),
                               QStringLiteral("50X DESCXA"), QStringLiteral("TUERCA*3"),
                               QStringLiteral("TUERCA 123"), QStringLiteral("ÑANDÚ ÉLITE"),
                               QStringLiteral("x'); DROP TABLE P; --"), QStringLiteral("back\\slash")};
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(d->exec("INSERT INTO P VALUES(?, ?)", {i + 1, texts[i]}));

    for (const QString& t : texts) {
        auto eq = d->select("SELECT Id FROM P WHERE Descripcion = ?", {t});
        ASSERT_TRUE(eq);
        EXPECT_EQ(eq->size(), 1u) << t.toStdString();
        // escapeLike plus ESCAPE '\\' makes % and _ literal, so "50% DESC_A" matches only itself
        // and not "50X DESCXA".
        auto like = d->select("SELECT Descripcion FROM P WHERE Descripcion LIKE ? ESCAPE '\\'",
                              {QStringLiteral("%") + escapeLike(t) + QStringLiteral("%")});
        ASSERT_TRUE(like);
        ASSERT_EQ(like->size(), 1u) << t.toStdString();
        EXPECT_EQ(like->front().text("Descripcion"), t);
    }
    // '*' is the wildcard typed by people; '%' and '_' stay literal in their pattern
    auto w = d->select("SELECT Id FROM P WHERE Descripcion LIKE ? ESCAPE '\\' ORDER BY Id",
                       {wildcardToLike(QStringLiteral("TUERCA*"))});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), 2u);
    // Only row 2 matches, because the % and _ in "50% DESC_*" stay literal and keep "50X DESCXA"
    // out.
    w = d->select("SELECT Id FROM P WHERE Descripcion LIKE ? ESCAPE '\\'", {wildcardToLike(QStringLiteral("50% DESC_*"))});
    ASSERT_TRUE(w);
    ASSERT_EQ(w->size(), 1u);
    EXPECT_EQ(w->front().integer("Id"), 2);
    EXPECT_TRUE(d->tableExists("P"));
}

// A WriteTransaction left without commit rolls back when it goes out of scope, so the count stays
// 0.
TEST_F(DatabaseTest, WriteTransactionRollsBackUnlessCommittedAndErrorsAreKinded) {
    auto d = fresh();
    ASSERT_TRUE(d->exec("CREATE TABLE C(RFC TEXT PRIMARY KEY, Nombre TEXT NOT NULL)"));
    {
        WriteTransaction t(*d);
        ASSERT_TRUE(t.begin());
        EXPECT_TRUE(d->inTransaction());
        ASSERT_TRUE(d->exec("INSERT INTO C VALUES('A', 'uno')"));
    }
    EXPECT_FALSE(d->inTransaction());
    EXPECT_EQ(d->scalar("SELECT count(*) FROM C")->toInt(), 0);
    {
        WriteTransaction t(*d);
        ASSERT_TRUE(t.begin());
        ASSERT_TRUE(d->exec("INSERT INTO C VALUES('A', 'uno')"));
        Error e;
        // A repeated primary key is DuplicateKey with a nonzero engine code, a NOT NULL breach is
        // Constraint, an unknown table NoSuchTable; none of these failures stops the transaction
        // from committing its first insert.
        EXPECT_FALSE(d->exec("INSERT INTO C VALUES('A', 'otra')", {}, &e));
        EXPECT_EQ(e.kind, ErrorKind::DuplicateKey);
        EXPECT_NE(e.code, 0);
        EXPECT_FALSE(d->exec("INSERT INTO C VALUES('B', NULL)", {}, &e));
        EXPECT_EQ(e.kind, ErrorKind::Constraint);
        EXPECT_FALSE(d->exec("INSERT INTO NoHay VALUES(1)", {}, &e));
        EXPECT_EQ(e.kind, ErrorKind::NoSuchTable);
        // lastError keeps the latest failure, the same one just written to e.
        EXPECT_EQ(d->lastError().kind, ErrorKind::NoSuchTable);
        ASSERT_TRUE(t.commit());
    }
    // A second handle sees the committed row, showing the commit reached the file.
    auto d2 = Database::open(file("t.db"));
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->scalar("SELECT Nombre FROM C WHERE RFC = 'A'")->toString(), QStringLiteral("uno"));
    Error e;
    // commit with no transaction open fails instead of doing nothing.
    EXPECT_FALSE(d->commit(&e));  // nothing open
}

// Both handles end up closed and a later exec reports Closed, not a crash or a reopen.
TEST_F(DatabaseTest, CloseAllClosesEveryHandleOnTheFile) {
    auto a = fresh();
    auto b = Database::open(file("t.db"));
    ASSERT_TRUE(b);
    ASSERT_TRUE(a->exec("CREATE TABLE T(x)"));
    Database::closeAll(file("t.db"));
    EXPECT_FALSE(a->isOpen());
    EXPECT_FALSE(b->isOpen());
    Error e;
    EXPECT_FALSE(b->exec("INSERT INTO T VALUES(1)", {}, &e));
    EXPECT_EQ(e.kind, ErrorKind::Closed);
    // the file can now be replaced
    EXPECT_TRUE(QFile::remove(file("t.db")));

    // Handles of other threads, each in a read that only a break ends: when closeAll returns, the
    // process holds no descriptor on the file, whatever moment each thread closes at.
    ASSERT_TRUE(fresh() && Database::open(file("t.db"))->exec("CREATE TABLE T(x)"));
    // The canonical path lets readlink targets be compared by prefix, which also counts files
    // whose names extend it.
    const QByteArray ruta = QFile::encodeName(QFileInfo(file("t.db")).canonicalFilePath());
    // Counts this process's descriptors whose /proc/self/fd link starts with the database path.
    auto descriptores = [&] {
        int n = 0;
        for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char destino[4096];
            const ssize_t k = ::readlink(QByteArray("/proc/self/fd/" + fd.toLatin1()).constData(), destino, sizeof destino);
            n += k > 0 && QByteArray(destino, int(k)).startsWith(ruta);
        }
        return n;
    };
    // Eight threads, a hundred rounds: each thread opens its own handle, counts itself, then runs
    // an unbounded recursive count that only closing the handle ends.
    constexpr int kHilos = 8;
    for (int vuelta = 0; vuelta < 100; ++vuelta) {
        std::atomic<int> leyendo{0};
        std::vector<std::unique_ptr<QThread>> hilos;
        for (int i = 0; i < kHilos; ++i) {
            hilos.emplace_back(QThread::create([&] {
                auto h = Database::open(file("t.db"));
                ++leyendo;
                if (h) h->select("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) SELECT count(*) FROM c");
            }));
            hilos.back()->start();
        }
        while (leyendo < kHilos) QThread::msleep(1);
        EXPECT_GE(descriptores(), kHilos);
        EXPECT_TRUE(Database::closeAll(file("t.db")));
        // Zero right after closeAll returns shows it waits until every thread's handle has let go
        // of its descriptors.
        EXPECT_EQ(descriptores(), 0) << vuelta;
        for (auto& h : hilos) h->wait();
    }
}

// An empty cursor is at both bof and eof, and first() fails on it.
TEST(Cursor, StepsLikeAFormDataSource) {
    Cursor empty;
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_FALSE(empty.first());
    EXPECT_TRUE(empty.current().empty());

    Rows rows;
    // Each Row is built from a name list and a value list; values 0, 1, 2 are in rows 0, 1, 2.
    for (int i = 0; i < 3; ++i) rows.emplace_back(QStringList{"N"}, QVariantList{i});
    Cursor c(rows);
    EXPECT_EQ(c.position(), 0);
    EXPECT_TRUE(c.next());
    EXPECT_TRUE(c.next());
    EXPECT_EQ(c.current().integer("n"), 2);
    // next past the last row moves to eof, where current() is an empty Row; previous from eof
    // returns to the last row.
    EXPECT_FALSE(c.next());
    EXPECT_TRUE(c.eof());
    EXPECT_TRUE(c.current().empty());
    EXPECT_FALSE(c.next());  // stays at eof
    EXPECT_TRUE(c.previous());
    EXPECT_EQ(c.current().integer("N"), 2);
    EXPECT_TRUE(c.first());
    // previous from the first row moves to bof, and next from bof lands on row 0.
    EXPECT_FALSE(c.previous());
    EXPECT_TRUE(c.bof());
    EXPECT_TRUE(c.next());
    EXPECT_EQ(c.current().integer("N"), 0);
    EXPECT_TRUE(c.last());
    EXPECT_EQ(c.position(), 2);
    // move takes a row index: with three rows 3 is out of range, and from position 2 move(1) lands
    // on row 1.
    EXPECT_FALSE(c.move(3));
    EXPECT_TRUE(c.move(1));
    EXPECT_EQ(c.current().integer("N"), 1);
}

TEST(SqlText, ScriptsRunStatementByStatement) {
    QTemporaryDir dir;
    auto d = Database::create(dir.filePath("s.db"));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->execScript("CREATE TABLE A(t TEXT); -- a; comment\n"
                              "INSERT INTO A VALUES('x;y'); /* ; */ INSERT INTO A VALUES('it''s;');"));
    auto rows = d->select("SELECT t FROM A ORDER BY rowid");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].text("t"), QStringLiteral("x;y"));
    EXPECT_EQ((*rows)[1].text("t"), QStringLiteral("it's;"));
}

}  // namespace

// The one order of names, in C++ and in SQL alike: each row is a run of names already in order.
TEST_F(DatabaseTest, NamesSortAsSpanishInCppAndInSql) {
    // Each row gives names already in the Spanish order: Ñ between N and O, accents and case
    // weighing less than the letters, empty text first, a space before digits, and digits compared
    // as text, so "10" before "9".
    const QStringList tramos[] = {
        {"NANDO", "ÑANDÚ", "OSO"},
        {"CAÑÓN", "CARPETA"},
        {"nandu", "ñandu", "ÑANDÚ", "ñu", "o"},
        {"ÁRBOL", "ARCO", "ÉPOCA", "ESCUELA"},
        {"cafe", "CAFE", "café", "CAFÉ", "CAFETERA"},
        {"", " A", "1", "10", "9", "A", "Z"},
        {"PEÑA NÚÑEZ JOSÉ", "PEREZ ANA"},
    };
    auto d = fresh();
    ASSERT_TRUE(d->exec(QStringLiteral("CREATE TABLE N (Tramo INTEGER, Nombre TEXT)")));
    for (int t = 0; t < int(std::size(tramos)); ++t) {
        const QStringList& orden = tramos[t];
        SCOPED_TRACE(orden.join(QLatin1Char('|')).toStdString());
        for (qsizetype i = 0; i < orden.size(); ++i) {
            // Every name compares equal to itself, and each pair compares with opposite signs both
            // ways round.
            EXPECT_EQ(compareSpanish(orden[i], orden[i]), 0);
            for (qsizetype j = i + 1; j < orden.size(); ++j) {
                EXPECT_LT(compareSpanish(orden[i], orden[j]), 0) << orden[i].toStdString() << " " << orden[j].toStdString();
                EXPECT_GT(compareSpanish(orden[j], orden[i]), 0);
            }
        }
        // Stored backwards, read back in order.
        for (qsizetype i = orden.size() - 1; i >= 0; --i)
            ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO N VALUES (?, ?)"), {t, orden[i]}));
        // Rows went in reversed, so only the collation can give the expected order back.
        auto filas = d->select(QStringLiteral("SELECT Nombre FROM N WHERE Tramo = ? ORDER BY Nombre COLLATE ESPANOL"), {t});
        ASSERT_TRUE(filas);
        QStringList leidos;
        for (const Row& r : *filas) leidos << r.text(QStringLiteral("Nombre"));
        EXPECT_EQ(leidos, orden);
    }
    // A search compares the letters the order weighs first: accents and case never keep a name out,
    // and Ñ is a letter of its own.
    auto busca = [&](const QString& texto) {
        QStringList l;
        // LETRAS on both sides drops accents and case but keeps Ñ, so "ñ" finds only Ñ names and
        // "NAND" only N names; ÑANDÚ appears twice because two rows hold it.
        auto r = d->select(QStringLiteral("SELECT Nombre FROM N WHERE LETRAS(Nombre) LIKE LETRAS(?) "
                                          "ORDER BY Nombre COLLATE ESPANOL"),
                           {texto + QLatin1Char('%')});
        for (const Row& f : r.value_or(Rows{})) l << f.text(QStringLiteral("Nombre"));
        return l;
    };
    EXPECT_EQ(busca(QStringLiteral("a")), (QStringList{"A", "ÁRBOL", "ARCO"}));
    EXPECT_EQ(busca(QStringLiteral("ñ")), (QStringList{"ñandu", "ÑANDÚ", "ÑANDÚ", "ñu"}));
    EXPECT_EQ(busca(QStringLiteral("NAND")), (QStringList{"NANDO", "nandu"}));
    EXPECT_EQ(busca(QStringLiteral("cafe")), (QStringList{"cafe", "CAFE", "café", "CAFÉ", "CAFETERA"}));
    // Accents leave the letters, except Ñ, and the text becomes capitals.
    EXPECT_EQ(spanishLetters(QStringLiteral("Peña Núñez")), QStringLiteral("PEÑA NUÑEZ"));
    // Plain ASCII names (the engine's quick way) sort in SQL exactly as compareSpanish sorts them.
    std::mt19937 azar(20261209);
    // Names of 0 to 5 characters from these letters, digits and marks, so empty names are among
    // them.
    const QString letras = QStringLiteral("aAbBnNoOzZ09 -.,_");
    QStringList nombres;
    for (int i = 0; i < 400; ++i) {
        QString n;
        for (int k = int(azar() % 6); k > 0; --k) n += letras[int(azar() % letras.size())];
        nombres << n;
    }
    ASSERT_TRUE(d->exec(QStringLiteral("CREATE TABLE A (Nombre TEXT)")));
    for (const QString& n : nombres) ASSERT_TRUE(d->exec(QStringLiteral("INSERT INTO A VALUES (?)"), {n}));
    // Sorting the same names with compareSpanish must give the order the engine returns under
    // ESPANOL.
    std::sort(nombres.begin(), nombres.end(), [](const QString& a, const QString& b) { return compareSpanish(a, b) < 0; });
    auto ascii = d->select(QStringLiteral("SELECT Nombre FROM A ORDER BY Nombre COLLATE ESPANOL"));
    ASSERT_TRUE(ascii);
    QStringList leidos;
    for (const Row& r : *ascii) leidos << r.text(QStringLiteral("Nombre"));
    EXPECT_EQ(leidos, nombres);
    // Numbers keep their own order under the collation.
    auto numeros = d->select(QStringLiteral("SELECT x FROM (SELECT 10 AS x UNION ALL SELECT 9) ORDER BY x COLLATE ESPANOL"));
    ASSERT_TRUE(numeros && numeros->size() == 2);
    EXPECT_EQ((*numeros)[0].integer(QStringLiteral("x")), 9);
}
