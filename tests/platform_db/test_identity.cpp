// A file's program objects read as their definition texts: every clause of a table, index,
// trigger or view counts; only what the list kept beside the schema says an earlier version
// lacked may be missing, and a file of each earlier version, brought up to date, reads exactly as
// a fresh one (its tables and indexes read here by the tests' own reading of SQL text).

#include "platform/db/database.h"
#include "platform/db/script.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace db;

namespace {

QString Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString Esquema(ProgramFile tipo) {
    return Lee(QStringLiteral(QUORVEL_SCHEMA_DIR "/%1.sql")
                   .arg(tipo == ProgramFile::Central ? QStringLiteral("bdcodigos") : QStringLiteral("sucursal")));
}

struct IdentityTest : ::testing::Test {
    QTemporaryDir dir;
    // A file made by the layer with the tables and indexes of `ddl`.
    std::unique_ptr<Database> Archivo(const QString& nombre, const QStringList& ddl) {
        auto d = Database::create(dir.filePath(nombre), QString());
        EXPECT_TRUE(d);
        if (!d) return d;
        for (const QString& s : ddl) {
            Error e;
            EXPECT_TRUE(d->execScript(s, &e)) << s.left(80).toStdString() << ": " << e.message.toStdString();
        }
        return d;
    }
    static QStringList Ddl(const QString& script) {
        QStringList out;
        for (const QString& s : parseScript(script).statements)
            if (s.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)) out << s;
        return out;
    }
    // Tables, indexes, triggers and views as their texts read in plain words, the layer's aside.
    static QStringList Textos(const QString& ruta) {
        QStringList out;
        for (const QString& f : testutil::Crudo(ruta, QStringLiteral("SELECT type || ' ' || lower(name) || char(1) || "
                                                                    "ifnull(sql, '') FROM sqlite_master WHERE name NOT LIKE "
                                                                    "'sqlite%' AND name NOT IN ('_dbpassword', '_links', "
                                                                    "'_queries') ORDER BY type, lower(name)")))
            out << f.section(QChar(1), 0, 0) + u' ' + testutil::PalabrasSql(f.section(QChar(1), 1));
        return out;
    }
};

// Each row changes a fresh branch file by statements of another tool; the comparison must see it
// (naming `nombre`), or not, and take it as what an earlier version lacked, or not.
TEST_F(IdentityTest, EveryClauseOfADefinitionCountsAndOnlyWhatEarlierVersionsLackedMayBeMissing) {
    const QStringList fresco = Ddl(Esquema(ProgramFile::Branch));
    auto reescribe = [](const char* tabla, const char* de, const char* a) {
        return QStringList{QStringLiteral("PRAGMA writable_schema = ON"),
                           QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '%1', '%2') WHERE name = '%3'")
                               .arg(QString::fromUtf8(de), QString::fromUtf8(a), QString::fromUtf8(tabla))};
    };
    struct Caso {
        const char* que;
        QStringList sql;      // by another tool, on the file's copy
        const char* nombre;   // what the difference names; nullptr: none
        bool anterior;        // every difference is what an earlier version lacked
    };
    const std::vector<Caso> casos = {
        {"lo mismo escrito de otro modo",
         reescribe("Existencia", "Existencia    REAL NOT NULL DEFAULT 0",
                   "\"EXISTENCIA\"   real  not NULL -- la existencia\n default /* cero */ 0"),
         nullptr, true},
        {"clave DESC", reescribe("DetalleVenta", "IdLinea       INTEGER PRIMARY KEY", "IdLinea INTEGER PRIMARY KEY DESC"),
         "IdLinea", false},
        {"AUTOINCREMENT", reescribe("Folios", "Numerofolio INTEGER PRIMARY KEY", "Numerofolio INTEGER PRIMARY KEY AUTOINCREMENT"),
         "Numerofolio", false},
        {"ON CONFLICT", reescribe("TraspasosRecibidos", "Clave   TEXT PRIMARY KEY", "Clave TEXT PRIMARY KEY ON CONFLICT REPLACE"),
         "Clave", false},
        {"STRICT", reescribe("CortesCaja", "ImporteCorte REAL DEFAULT 0\n)", "ImporteCorte REAL DEFAULT 0\n) STRICT"),
         "STRICT", false},
        {"WITHOUT ROWID", reescribe("TraspasosRecibidos", "Fecha   TEXT\n)", "Fecha   TEXT\n) WITHOUT ROWID"),
         "WITHOUT ROWID", false},
        {"orden de los campos",
         reescribe("FacturaDiaTicket", "Numero INTEGER NOT NULL,\n  Tipo   TEXT(1) NOT NULL",
                   "Tipo   TEXT(1) NOT NULL,\n  Numero INTEGER NOT NULL"),
         "orden de los campos", false},
        {"CHECK", reescribe("Existencia", "Existencia    REAL NOT NULL DEFAULT 0", "Existencia REAL NOT NULL DEFAULT 0 CHECK (Existencia >= 0)"),
         "Existencia", false},
        {"regla de tabla", reescribe("Existencia", "Existencia    REAL NOT NULL DEFAULT 0", "Existencia REAL NOT NULL DEFAULT 0, UNIQUE (Existencia)"),
         "reglas de la tabla", false},
        {"referencia", reescribe("DEInventario", "ClaveProducto INTEGER NOT NULL", "ClaveProducto INTEGER NOT NULL REFERENCES Existencia"),
         "ClaveProducto", false},
        {"valor por omisión", reescribe("Venta", "Status        INTEGER NOT NULL DEFAULT 1", "Status        INTEGER NOT NULL DEFAULT 0"),
         "valor por omisión 0 en lugar de 1", false},
        {"orden de texto", reescribe("Venta", "Cliente       TEXT,", "Cliente       TEXT COLLATE NOCASE,"), "Cliente", false},
        {"índice DESC", {QStringLiteral("DROP INDEX VentaCorte"), QStringLiteral("CREATE INDEX VentaCorte ON Venta (IdCorte DESC)")},
         "VentaCorte", false},
        {"disparador con _",
         {QStringLiteral("CREATE TRIGGER _cierre AFTER INSERT ON Venta BEGIN UPDATE Venta SET Status = 0, IdCorte = 3 WHERE "
                         "rowid = new.rowid; END")},
         "_cierre", false},
        {"disparador sobre una tabla de la capa",
         {QStringLiteral("CREATE TRIGGER _q AFTER INSERT ON _queries BEGIN DELETE FROM _links; END")}, "_q", false},
        {"disparador llamado sqlite_",
         {QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("CREATE TRIGGER sqlite_cierre AFTER INSERT ON Venta BEGIN UPDATE Venta SET Status = 0 WHERE rowid = "
                         "new.rowid; END")},
         "sqlite_cierre", false},
        {"índice único llamado sqlite_",
         {QStringLiteral("PRAGMA writable_schema = ON"), QStringLiteral("CREATE UNIQUE INDEX sqlite_u ON DetalleVenta (ClaveProducto)")},
         "sqlite_u", false},
        // The day's growth record is the layer's by its name and its one text.
        {"registro del crecimiento", {QStringLiteral("CREATE TABLE _growth (Day TEXT NOT NULL, Bytes INTEGER NOT NULL)")}, nullptr, true},
        {"registro del crecimiento con otra regla",
         {QStringLiteral("CREATE TABLE _growth (Day TEXT NOT NULL, Bytes INTEGER NOT NULL, CHECK (0))")}, "_growth", false},
        {"vista con el nombre del registro del crecimiento",
         {QStringLiteral("CREATE VIEW _growth AS SELECT 'd' AS Day, 1 AS Bytes")}, "_growth", false},
        {"tabla propia con _ y su índice", {QStringLiteral("CREATE TABLE _mia (a)"), QStringLiteral("CREATE UNIQUE INDEX _mia1 ON _mia (a)")},
         nullptr, true},
        {"índice simple propio", {QStringLiteral("CREATE INDEX mio ON Venta (Cliente COLLATE NOCASE DESC)")}, nullptr, true},
        {"índice propio con condición", {QStringLiteral("CREATE INDEX mio ON Venta (Cliente) WHERE Status = 1")}, "mio", false},
        {"campo de sentido", {QStringLiteral("DROP INDEX VentaCorte"), QStringLiteral("ALTER TABLE Venta DROP COLUMN IdCorte")},
         "IdCorte", false},
        {"tablas de la caja", {QStringLiteral("DROP TABLE MovimientosCaja"), QStringLiteral("DROP TABLE CortesCaja")},
         "CortesCaja", false},
        {"índice del programa", {QStringLiteral("DROP INDEX DevolucionEntregaEntrada")}, "DevolucionEntregaEntrada", false},
        {"lo que la versión anterior no tenía",
         {QStringLiteral("DROP TABLE DevolucionEntrega"), QStringLiteral("ALTER TABLE DEInventario DROP COLUMN LineaVendida")},
         "LineaVendida", true},
    };
    for (const Caso& c : casos) {
        const QString nombre = QStringLiteral("c%1.db").arg(&c - casos.data());
        {
            auto d = Archivo(nombre, fresco);
            ASSERT_TRUE(d);
            ASSERT_EQ(schemaDifferences(*d, QStringLiteral("main"), ProgramFile::Branch).size(),
                      programQueries(ProgramFile::Branch).size())
                << c.que;  // a file with no saved query yet: only they are missing
            ASSERT_TRUE(putProgramQueries(*d, ProgramFile::Branch)) << c.que;
        }
        Database::closeAll(dir.filePath(nombre));
        QString error;
        testutil::Crudo(dir.filePath(nombre), c.sql, &error);
        ASSERT_TRUE(error.isEmpty()) << c.que << ": " << error.toStdString();
        auto d = Database::open(dir.filePath(nombre), QString());
        ASSERT_TRUE(d) << c.que;
        const auto dif = schemaDifferences(*d, QStringLiteral("main"), ProgramFile::Branch);
        QStringList palabras;
        bool anterior = true;
        for (const SchemaDifference& x : dif) {
            palabras << x.words;
            anterior = anterior && olderVersion(x);
        }
        const QString todo = palabras.join(QStringLiteral(" | "));
        EXPECT_EQ(dif.empty(), c.nombre == nullptr && c.anterior) << c.que << ": " << todo.toStdString();
        if (c.nombre) {
            EXPECT_TRUE(todo.contains(QString::fromUtf8(c.nombre))) << c.que << ": " << todo.toStdString();
        }
        EXPECT_EQ(anterior, c.anterior) << c.que << ": " << todo.toStdString();
        EXPECT_EQ(differencesMessage(dif).isEmpty(), c.anterior) << c.que;
        EXPECT_EQ(differencesMessage(dif).endsWith(schemaAdvice()), !c.anterior) << c.que;
        // What an earlier version lacked is made from the program's text, and nothing else is.
        ASSERT_TRUE(addProgramObjects(*d, ProgramFile::Branch, QString())) << c.que;
        const auto despues = schemaDifferences(*d, QStringLiteral("main"), ProgramFile::Branch);
        EXPECT_EQ(despues.size(), c.anterior ? 0u : dif.size()) << c.que;
    }
}

// Each earlier version's tables and indexes, as its schema text made them (kept in versiones/),
// brought up to date: what it lacked is all on the list, and then the file reads exactly as a
// fresh one. Every object on the list is lacked by some earlier version.
TEST_F(IdentityTest, AFileOfEachEarlierVersionBroughtUpToDateReadsAsAFreshOne) {
    std::map<ProgramFile, QString> frescos;
    for (ProgramFile tipo : {ProgramFile::Central, ProgramFile::Branch}) {
        const QString n = tipo == ProgramFile::Central ? QStringLiteral("fresco-central.db") : QStringLiteral("fresco-sucursal.db");
        auto d = Archivo(n, Ddl(Esquema(tipo)));
        ASSERT_TRUE(d && putProgramQueries(*d, tipo));
        EXPECT_TRUE(schemaDifferences(*d, QStringLiteral("main"), tipo).empty());
        frescos[tipo] = dir.filePath(n);
    }
    QSet<QString> faltaron;
    const QStringList versiones = QDir(QStringLiteral(QUORVEL_TEST_DIR "/versiones")).entryList({QStringLiteral("*.sql")});
    ASSERT_GE(versiones.size(), 5);
    for (const QString& v : versiones) {
        const ProgramFile tipo = v.contains(QLatin1String("bdcodigos")) ? ProgramFile::Central : ProgramFile::Branch;
        auto d = Archivo(v + QStringLiteral(".db"), Ddl(Lee(QStringLiteral(QUORVEL_TEST_DIR "/versiones/") + v)));
        ASSERT_TRUE(d && putProgramQueries(*d, tipo)) << v.toStdString();
        const auto dif = schemaDifferences(*d, QStringLiteral("main"), tipo);
        EXPECT_FALSE(dif.empty()) << v.toStdString();
        for (const SchemaDifference& x : dif) {
            EXPECT_TRUE(olderVersion(x)) << v.toStdString() << ": " << x.words.toStdString();
            EXPECT_TRUE(x.words.contains(QStringLiteral("es de la versión del"))) << x.words.toStdString();
            faltaron << QStringLiteral("%1 %2.%3").arg(int(tipo)).arg(x.table, x.name.toLower());
        }
        ASSERT_TRUE(addProgramObjects(*d, tipo, QString())) << v.toStdString();
        EXPECT_TRUE(schemaDifferences(*d, QStringLiteral("main"), tipo).empty()) << v.toStdString();
        d.reset();
        Database::closeAll(dir.filePath(v + QStringLiteral(".db")));
        EXPECT_EQ(Textos(dir.filePath(v + QStringLiteral(".db"))), Textos(frescos[tipo])) << v.toStdString();
    }
    for (const AddedObject& a : addedByLaterVersions())
        EXPECT_TRUE(faltaron.contains(QStringLiteral("%1 %2.%3").arg(int(a.kind)).arg(a.table, a.name)))
            << a.table.toStdString() << "." << a.name.toStdString();
}

}  // namespace
