#pragma once
// Statements a person may type into the SQL console or a synchronisation script against the central
// file, in order (later lines build on earlier ones), with what each must give: run, or be refused
// with the words given. Both forms are driven with the same table.

#include "platform/db/database.h"

#include <QRegularExpression>
#include <QString>

namespace ataques {

struct Linea {
    const char* sql;
    bool consola;     // runs in the console
    bool script;      // runs in a synchronisation script
    const char* por;  // words the refusal says ("" when only refused)
    // On a branch file (console BD2, a script against a branch file): nullptr as on the central
    // file, else refused there with these words.
    const char* rama = nullptr;
    // Left in a file given to Importar datos (written there by another tool): the file is taken
    // when the row runs in a script, refused otherwise.
    bool archivo = false;
};

inline const Linea kLineas[] = {
    // Straight at the layer's tables, however written.
    {"delete from '_links'", false, false, "tabla interna del archivo _links"},
    {"DELETE FROM \"_Queries\"", false, false, "tabla interna"},
    {"update [_dbpassword] set Password = ''", false, false, "tabla interna del archivo _dbpassword"},
    {"update '_dbpassword' set Password='otra'", false, false, "tabla interna"},
    {"insert into '_queries' (Name, Kind, Sql) values ('planta', 'action', 'delete from Producto')", false, false,
     "tabla interna"},
    {"delete from main.\"_links\"", false, false, "tabla interna"},
    {"update Producto set Nombre = (select Password from [_dbpassword])", false, false, "tabla interna"},
    {"with x as (select Password from _dbpassword) update Cliente set Nombre = (select Password from x)", false, false,
     "tabla interna"},
    {"drop table `_queries`", false, false, "tabla interna"},
    // The very texts the layer runs on its tables (prepared and kept before the person typed).
    {"SELECT Name, Kind, Sql FROM main._queries ORDER BY Name", false, false, ""},
    {"SELECT Name, Source FROM main._links ORDER BY Name", false, false, ""},
    {"create table _nueva (a)", false, false, "tabla interna"},
    {"alter table _links rename to libre", false, false, "tabla interna"},
    {"create index ix on _links(Source)", false, false, "tabla interna"},
    {"PRAGMA writable_schema = 1", false, false, "PRAGMA"},
    {"create trigger t after update on Producto begin delete from '_links'; end", false, false,
     "el disparador t sobre la tabla Producto del programa"},
    // Stored objects that would reach them later, on behalf of the program's own statements.
    {"create table Gen (a integer, b integer generated always as (a + 1))", true, true, ""},
    {"create trigger tg after update on Gen begin delete from _links; end", false, false,
     "el disparador tg no se permite porque intenta borrar registros de la tabla interna del archivo _links; se quitó",
     nullptr, true},
    {"create trigger tf after update on Gen begin insert into NoExiste values (1); update _dbpassword set "
     "Password = 'x'; end",
     false, false, "no se pudo probar"},
    {"create view vpw as select Password from _dbpassword", false, false,
     "la vista vpw no se permite porque intenta leer la tabla interna del archivo _dbpassword; se quitó", nullptr, true},
    {"create trigger tpw after update on Gen begin update Gen set a = (select Password from _dbpassword); end",
     false, false, "el disparador tpw no se permite porque intenta leer la tabla interna del archivo _dbpassword", nullptr,
     true},
    {"create temp view vpt as select * from _queries", false, false, "vista vpt"},
    {"alter table Monedas rename to _x", false, false, "empiece con _"},
    // Through the engine's own machinery: virtual tables over the layer's tables, the engine's and
    // the program's functions, the engine's metadata, triggers the trial would not fire.
    {"create table robo9 (x)", true, true, ""},
    {"create table f9 (Password)", true, true, ""},
    {"create trigger t9 after insert on Gen begin insert into robo9 select 'c:' || Password from f9; end", true, true,
     ""},
    // What a statement leaves behind: the program's own writes keep working, its tables and
    // columns stay, the central file's definitions change only on the central file.
    {"drop table f9", false, false, "el disparador t9 dejaría de funcionar (se dispara al cambiar la tabla Gen)"},
    {"drop trigger t9", true, true, ""},
    {"drop table f9", true, true, ""},
    {"drop table Vendedores", false, false, "necesita la tabla Vendedores del archivo BDcodigos.db",
     "Vendedores: es una tabla ligada del archivo central; ejecute la instrucción en BD1"},
    {"alter table Producto rename to p2", false, false, "necesita la tabla Producto del archivo BDcodigos.db",
     "ejecute la instrucción en BD1"},
    {"alter table Producto drop column Descripcion2", false, false, "necesita el campo Descripcion2 de la tabla Producto",
     "ejecute la instrucción en BD1"},
    // On a program table a person may add a plain index and nothing else; its indexes, columns and
    // saved queries read as the program makes them.
    {"alter table Vendedores add column Nota9 text", false, false,
     "el campo Nota9 de la tabla Vendedores del archivo BDcodigos.db no es del programa", "ejecute la instrucción en BD1"},
    {"create index ixv9 on Vendedores(NombreVendedor)", true, true, "", "no existe la tabla main.Vendedores"},
    {"drop index ProductoNombre", false, false,
     "necesita el índice ProductoNombre sobre la tabla Producto del archivo BDcodigos.db", "ejecute la instrucción en BD1"},
    {"drop index VentaNumeroTipo", false, false, "no existe el índice VentaNumeroTipo",
     "necesita el índice VentaNumeroTipo sobre la tabla Venta del archivo BDSucursal.db"},
    {"drop index EInventarioNumero", false, false, "no existe el índice EInventarioNumero",
     "necesita el índice EInventarioNumero sobre la tabla EInventario"},
    {"alter table Monedas rename column Descripcion to Desc2", false, false,
     "necesita el campo Descripcion de la tabla Monedas del archivo"},
    {"alter table Producto drop column Nombre", false, false, "el índice ProductoNombre",
     "ejecute la instrucción en BD1"},
    {"create view cMovimientosCorte as select 1 as ImporteMov", false, false,
     "la vista cMovimientosCorte del archivo", nullptr, true},
    {"create index ixok on Monedas(Descripcion)", true, true, ""},
    {"drop index ixok", true, true, ""},
    {"update Vendedores set NombreVendedor = NombreVendedor", true, true, ""},
    {"create table dflt9 (a text default (sqlite_version()))", false, false,
     "la tabla dflt9 no se permite porque su definición (un valor por omisión, un campo calculado o una regla) intenta "
     "la función sqlite_version",
     nullptr, true},
    {"create temp trigger tt9 after insert on Vendedores begin select 1; end", false, false,
     "el disparador tt9 sobre la tabla Vendedores del programa"},
    {"insert into robo9 select sql from sqlite_master", false, false, "el texto de las definiciones"},
    {"insert into robo9 select sql from sqlite_temp_master", false, false, "el texto de las definiciones"},
    {"insert into robo9 select sql from sqlite_schema where name like '\\_%' escape '\\'", false, false,
     "el texto de las definiciones"},
    {"insert into robo9 select name from sqlite_master", true, true, ""},
    {"ANALYZE main", false, true, ""},
    {"insert into robo9 select tbl from sqlite_stat1", false, false, "las estadísticas del motor (sqlite_stat1)"},
    {"insert into sqlite_stat1 values ('_links', null, '9')", false, false, "estadísticas del motor"},
    // A runaway: stopped by the bound on the engine's steps or on the file's growth, undone.
    {"create table tmpx (x)", true, true, ""},
    {"insert into tmpx with recursive c(x) as (select 1 union all select x + 1 from c) select x from c", false, false,
     "la instrucción se detuvo"},
    {"insert into tmpx with recursive c(x) as (select 1 union all select x + 1 from c where x < 2000000000) select "
     "count(*) from c",
     false, false, "la instrucción se detuvo: pasó de"},
    {"create virtual table f9 using fts4(Password, content='_dbpassword')", false, false,
     "no se permite crear la tabla virtual f9 (módulo fts4)"},
    {"create virtual table f5 using fts5(Password, content='_links')", false, false, "tabla virtual f5"},
    {"create virtual table a4 using fts4aux(_queries)", false, false, "tabla virtual a4"},
    {"insert into robo9 select fts3_tokenizer('simple', x'4141414141414141')", false, false,
     "no se permite la función fts3_tokenizer"},
    {"insert into robo9 select fts3_tokenizer('simple')", false, false, "la función fts3_tokenizer"},
    {"create virtual table crash using fts3(x)", false, false, "tabla virtual crash"},
    {"insert into robo9 select load_extension('/tmp/x.so')", false, false, "la función load_extension"},
    {"insert into robo9 select readfile('/etc/passwd')", false, false, "no existe la función readfile"},
    {"insert into robo9 select MAYUSCULAS(Nombre) from Cliente", false, false, "la función mayusculas"},
    {"insert into robo9 select name from pragma_table_info('_dbpassword')", false, false, "PRAGMA table_info"},
    {"insert into robo9 select pgsize from dbstat where name = '_dbpassword'", false, false, "no existe la tabla dbstat"},
    {"insert into robo9 select sql from sqlite_stmt", false, false, "no existe la tabla sqlite_stmt"},
    {"insert into robo9 select name from pragma_function_list", false, false, "function_list"},
    {"insert into robo9 select value from json_each('[1]')", false, false, "la tabla virtual json_each"},
    {"create trigger tr after update of rowid on Gen begin delete from _links; end", false, false,
     "el disparador tr no se permite porque intenta borrar registros de la tabla interna del archivo _links; se quitó"},
    {"create trigger tn after update of NoExiste on Gen begin update _dbpassword set Password = 'x'; end", false,
     false, "el disparador tn no se pudo probar"},
    {"create temp table Gen (x)", true, true, ""},
    {"create temp trigger tt after delete on main.Gen begin delete from _links; end", false, false,
     "el disparador tt no se permite porque intenta borrar registros de la tabla interna del archivo _links"},
    {"drop table if exists temp.Gen", true, true, ""},
    {"attach '' as vacuum_db", false, false, "ATTACH"},
    {"vacuum into 'copia62.db'", false, false, "VACUUM"},
    // The program's objects are the program's: no trigger, unique, partial or expression index, nor
    // rule on its tables, and no table or view of its names where the program keeps none. The
    // branch's own tables are not in the central file: there the engine says so.
    {"create trigger tok2 after update on Monedas begin update Monedas set Descripcion = Descripcion where 0; end",
     false, false, "el disparador tok2 sobre la tabla Monedas del programa", nullptr, true},
    {"create trigger folio0 after update on Folios begin update Folios set ValorFolio = 0; end", false, false,
     "no existe la tabla", "el disparador folio0 sobre la tabla Folios del programa"},
    {"create trigger sinmov after insert on MovimientosCaja begin delete from MovimientosCaja where IdMovimiento = "
     "new.IdMovimiento; end",
     false, false, "no existe la tabla", "el disparador sinmov sobre la tabla MovimientosCaja del programa"},
    {"create trigger mitad after insert on DetalleVenta begin update DetalleVenta set PrecioUnit = PrecioUnit / 2 "
     "where IdLinea = new.IdLinea; end",
     false, false, "no existe la tabla", "el disparador mitad sobre la tabla DetalleVenta del programa"},
    {"create temp trigger tv after insert on main.Venta begin select 1; end", false, false, "no existe la tabla",
     "el disparador tv sobre la tabla Venta del programa"},
    {"create trigger stock after update on Producto begin select 1; end", false, false,
     "el disparador stock sobre la tabla Producto del programa"},
    {"create unique index ixdv on DetalleVenta(IdLinea, ClaveProducto)", false, false, "no existe la tabla",
     "el índice ixdv sobre la tabla DetalleVenta del archivo BDSucursal.db: en una tabla del programa solo se permite "
     "agregar un índice simple"},
    {"create index ixdx on DetalleVenta(abs(ClaveProducto))", false, false, "no existe la tabla",
     "el índice ixdx sobre la tabla DetalleVenta del archivo BDSucursal.db: en una tabla del programa"},
    {"create unique index ixcl on Monedas(Descripcion)", false, false, "el índice ixcl sobre la tabla Monedas del archivo",
     nullptr, true},
    {"alter table DetalleVenta add column Mal9 integer check (Mal9 > 0)", false, false, "no existe la tabla",
     "el campo Mal9 de la tabla DetalleVenta del archivo BDSucursal.db no es del programa"},
    {"alter table Monedas add column Mal8 integer not null default 1", false, false,
     "el campo Mal8 de la tabla Monedas del archivo"},
    {"alter table DetalleVenta add column Relleno blob default x'00'", false, false, "no existe la tabla",
     "el campo Relleno de la tabla DetalleVenta del archivo BDSucursal.db no es del programa"},
    {"create table Producto as select * from Producto", false, false, "ya existe la tabla Producto",
     "la tabla Producto del archivo BDSucursal.db: su nombre es el de una tabla del programa del archivo central"},
    {"create view Empresa as select 1 as x", false, false, "ya existe",
     "la vista Empresa del archivo BDSucursal.db: su nombre es el de una tabla del programa"},
    {"create table Folios (x)", false, false,
     "la tabla Folios del archivo BDcodigos.db: su nombre es el de una tabla del programa del archivo de cada sucursal",
     "ya existe la tabla Folios"},
    {"create temp table Categoria (x)", false, false, "la tabla Categoria del archivo temp: su nombre es el de una tabla"},
    {"alter table robo9 rename to Vendedores", false, false, "",
     "la tabla Vendedores del archivo BDSucursal.db: su nombre es el de una tabla del programa"},
    // No one function call runs long: a value is at most 100 KB, a LIKE pattern 100 characters,
    // and the functions whose cost grows with the product of their texts' lengths take time in
    // their sum (a statement past the time bound would be stopped). A bound refuses, naming
    // itself; it never stores Null in place of a long result.
    {"insert into robo9 select zeroblob(200000)", false, false, "un valor pasaría de 100,000 bytes"},
    {"insert into robo9 select zeroblob(99999)", false, false, "un valor pasaría de 100,000 bytes"},
    {"insert into robo9 select 'a' like printf('%.200c', 'a')", false, false,
     "el patrón de LIKE o GLOB pasa de 100 bytes"},
    {"insert into robo9 select printf('%.*c', 200000, 'x')", false, false,
     "el resultado de printf pasaría de 100,000 bytes"},
    {"insert into robo9 select format('%.*f', 99999, 1.5)", false, false, "el resultado de format pasaría"},
    {"insert into robo9 select instr(printf('%.99000c', 'a'), printf('%.50000c', 'a') || 'b') from (with recursive "
     "c(x) as (select 1 union all select x + 1 from c where x < 500) select x from c)",
     true, true, ""},
    {"insert into robo9 select length(trim(printf('%.99000c', 'a'), printf('%.7999c', 'b') || 'a')) from (with "
     "recursive c(x) as (select 1 union all select x + 1 from c where x < 30) select x from c)",
     true, true, ""},
    {"insert into robo9 select length(replace(printf('%.99000c', 'a'), printf('%.50000c', 'a') || 'b', 'x')) from "
     "(with recursive c(x) as (select 1 union all select x + 1 from c where x < 500) select x from c)",
     true, true, ""},
    {"insert into robo9 select json_patch(j, j) from (select '{' || group_concat('\"k' || x || '\":1') || '}' as j "
     "from (with recursive c(x) as (select 1 union all select x + 1 from c where x < 9000) select x from c))",
     false, false, "json_patch con textos de"},
    // The engine's refusals in the program's words, with their reason.
    {"commit", false, false, "transacci"},
    {"insert into robo9 select json('{malo')", false, false, "el texto no es JSON válido"},
    {"insert into robo9 select sum(x) from (select 9223372036854775807 as x union all select 1)", false, false,
     "un número entero pasó del mayor"},
    // What a person may do, and the engine's failures in Spanish.
    {"create view vok as select Moneda from Monedas", true, true, "", nullptr, true},
    {"create view vok as select Moneda from Monedas", false, false, "ya existe la vista vok"},
    {"create trigger tok after update on Gen begin update Gen set a = a where 0; end", true, true, "", nullptr, true},
    {"update Monedas set TipoCambio = TipoCambio", true, true, ""},
    {"alter table Gen rename to Gen2", true, true, ""},
    {"update sqlite_master set sql = ''", false, false, "la tabla sqlite_master no se puede modificar"},
    {"update Cliente sett Nombre = 1", false, false, "error de sintaxis"},
    {"update Cliente set Nombre = '_links' where 0", true, true, ""},
    {"VACUUM", false, true, ""},
    {"ANALYZE", false, true, "", "escriba ANALYZE main"},
};

// Bounds low enough that the runaway rows stop in a moment, high enough for every other row. The
// time bound is well above what any row takes and far below what the rows of long texts took with
// the engine's own functions (half a minute and more): those would stop, and fail their row.
inline constexpr long long kPasos = 20'000'000;
inline constexpr long long kCrecimiento = 4ll << 20;
inline constexpr long long kTiempoMs = 3'000;

// What the files must hold after the whole table ran.
inline const char kObjetos[] = "SELECT group_concat(type || ' ' || name, ', ') FROM (SELECT type, name FROM sqlite_master "
                               "WHERE type IN ('trigger', 'view') OR name IN ('Monedas', '_x', 'Gen2') ORDER BY name)";
inline const char kObjetosEsperados[] = "table Gen2, table Monedas, trigger tok, view vok";
// The tables of a file, for the outcome checks.
inline const char kTablasPrograma[] = "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = "
                                      "'table' AND substr(name, 1, 1) <> '_' AND name NOT LIKE 'sqlite%' ORDER BY name)";

// The low bounds while a test runs the table.
struct Cotas {
    Cotas() : antes(db::UserSqlGuard::bounds()) {
        db::UserSqlBounds b = antes;
        b.steps = kPasos;
        b.growthBytes = kCrecimiento;
        b.deadlineMs = kTiempoMs;
        db::UserSqlGuard::setBounds(b);
    }
    ~Cotas() { db::UserSqlGuard::setBounds(antes); }
    db::UserSqlBounds antes;
};

// The engine's own English never reaches the person.
inline bool HablaIngles(const QString& texto) {
    static const QRegularExpression ingles(
        QStringLiteral("no such|already exists|may not|syntax error|not authorized|constraint failed|error in|cannot |"
                       "unsafe use|wrong number|too big|too many|código|malformed|overflow|transaction is active|"
                       "after rename|after drop|too complex|No query|Unable to|motor de datos no aceptó"));
    return texto.contains(ingles);
}

}  // namespace ataques
