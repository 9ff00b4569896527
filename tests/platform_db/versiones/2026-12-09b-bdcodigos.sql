-- The tables and indexes of the bdcodigos file as the version of 2026-12-09 made them (commit 5cac8ff).

CREATE TABLE Empresa (
  NombreEmp       TEXT NOT NULL DEFAULT '',
  RazonSocial     TEXT,
  RFC             TEXT NOT NULL DEFAULT '',
  Direccion       TEXT NOT NULL DEFAULT '',
  NumSucursales   INTEGER NOT NULL DEFAULT 1,
  SucursalDefault INTEGER NOT NULL DEFAULT 1,
  EmailFacturas   TEXT(60),
  RegxFactura     INTEGER NOT NULL DEFAULT 0,
  Credito         INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE Sucursales (
  IdSucursal     INTEGER PRIMARY KEY,
  DescripcionSuc TEXT(50),
  DescripcionC   TEXT(20) NOT NULL,
  Direccion      TEXT,
  Telefono       TEXT(20),
  NumTerminales  TEXT(20),
  UbicacionBD    TEXT(60)
);

CREATE TABLE Vendedores (
  IdVendedor     INTEGER PRIMARY KEY,
  NombreVendedor TEXT(50) NOT NULL DEFAULT ''
);

CREATE TABLE Monedas (
  Moneda      INTEGER PRIMARY KEY,
  Descripcion TEXT,
  TipoCambio  REAL NOT NULL DEFAULT 1
);

CREATE TABLE Personal (
  ClavePersonal  INTEGER PRIMARY KEY,
  PApellidoPat   TEXT,
  PApellidoMat   TEXT,
  PNombres       TEXT,
  Domicilio      TEXT,
  NombreUsuario  TEXT NOT NULL COLLATE NOCASE UNIQUE,
  ClaveAcceso    TEXT,
  PermisosIguala TEXT,
  Derechos       TEXT(50),
  Niveles        TEXT DEFAULT '1'
);

CREATE TABLE Permisos (
  IdPermiso          INTEGER PRIMARY KEY CHECK (IdPermiso BETWEEN 0 AND 255),
  NombrePermiso      TEXT NOT NULL UNIQUE,
  DescripcionPermiso TEXT,
  PermisoPadre       TEXT DEFAULT ''
);

CREATE TABLE UsuarioPermiso (
  IdUsuario INTEGER NOT NULL,
  IdPermiso INTEGER NOT NULL CHECK (IdPermiso BETWEEN 0 AND 255),
  PRIMARY KEY (IdUsuario, IdPermiso)
);

CREATE TABLE CatalogoDerechos (
  PosDerecho  INTEGER PRIMARY KEY CHECK (PosDerecho BETWEEN 1 AND 50),
  Descripcion TEXT NOT NULL
);

CREATE TABLE Cliente (
  RFC            TEXT(15) NOT NULL PRIMARY KEY,
  CURP           TEXT(21),
  Nombre         TEXT(150),
  Direccion      TEXT(150),
  NumExterior    TEXT(20),
  NumInterior    TEXT(20),
  Colonia        TEXT(45),
  Localidad      TEXT(45),
  Municipio      TEXT(20),
  Ciudad         TEXT(45),
  Estado         TEXT(40),
  Pais           INTEGER DEFAULT 0,
  CP             TEXT(9),
  Telefono       TEXT(15),
  TipoCompra     INTEGER NOT NULL DEFAULT 0,
  RutaZona       TEXT(61),
  LimiteCredito  REAL DEFAULT 0,
  Emails         TEXT(80),
  cltereferencia TEXT(100)
);

CREATE TABLE Estados (
  IdEstado INTEGER PRIMARY KEY,
  Nombre   TEXT NOT NULL
);

CREATE TABLE Paises (
  IdPais     INTEGER PRIMARY KEY,
  NombrePais TEXT NOT NULL
);

CREATE TABLE Proveedores (
  RFC               TEXT(13) NOT NULL PRIMARY KEY,
  NombreCompania    TEXT(50),
  Direccion         TEXT(60),
  Ciudad            TEXT(20),
  Colonia           TEXT(25),
  Estado            TEXT(20),
  Telefono          TEXT(24),
  NombreContacto    TEXT,
  CargoContacto     TEXT(15),
  Fax               TEXT(24),
  CorreoElectronico TEXT(30),
  CodPostal         TEXT(10),
  Pais              TEXT(15)
);

CREATE TABLE ProductoProveedor (
  ClaveProducto INTEGER NOT NULL,
  RFC           TEXT(13) NOT NULL,
  PRIMARY KEY (ClaveProducto, RFC)
);

CREATE TABLE Categoria (
  ClaveCategoria INTEGER PRIMARY KEY,
  Descripcion    TEXT NOT NULL DEFAULT ''
);

CREATE TABLE Formasdepago (
  TPago       INTEGER PRIMARY KEY CHECK (TPago BETWEEN 0 AND 15),
  Descripcion TEXT NOT NULL DEFAULT ''
);

CREATE TABLE TiposCompraCliente (
  TCompra     INTEGER PRIMARY KEY,
  Descripcion TEXT NOT NULL DEFAULT ''
);

CREATE TABLE TipoProducto (
  NTipo       INTEGER PRIMARY KEY,
  Descripcion TEXT NOT NULL DEFAULT ''
);

CREATE TABLE DescribeMov (
  DescribeMovto INTEGER PRIMARY KEY,
  Descripcion   TEXT NOT NULL
);

CREATE TABLE Producto (
  ClaveProducto  INTEGER PRIMARY KEY,
  CodigodeBarras TEXT(20) NOT NULL UNIQUE,
  Nombre         TEXT(45) DEFAULT '',
  Descripcion    TEXT(199) DEFAULT '',
  Descripcion2   TEXT(141) DEFAULT '',
  Ubicacion      TEXT(15) DEFAULT '',
  Unidad         TEXT(20) DEFAULT 'Pza',
  Marca          TEXT(20) DEFAULT 'GEN',
  Empaque        REAL DEFAULT 1,
  IVA            INTEGER NOT NULL DEFAULT 16,
  PrecioUnit     REAL NOT NULL DEFAULT 0,
  Precio1        REAL,
  Precio2        REAL,
  Precio3        REAL,
  PrecioCosto    REAL DEFAULT 0,
  Descuento      REAL DEFAULT 0,
  DescuentoCosto REAL DEFAULT 0,
  LDesc          REAL DEFAULT 0,
  Reorden        REAL DEFAULT 0,
  StockMax       REAL,
  Moneda         INTEGER DEFAULT 1,
  Suspendido     INTEGER NOT NULL DEFAULT 0,
  Categoria      INTEGER DEFAULT 0,
  TipoProducto   INTEGER DEFAULT 0,
  Fechap         TEXT DEFAULT (date('now','localtime')),
  TipoSustituto  TEXT
);

CREATE INDEX ProductoNombre ON Producto (Nombre);

CREATE INDEX ProductoDescripcion ON Producto (Descripcion);

CREATE INDEX ProductoMarca ON Producto (Marca);

CREATE TABLE RProducto AS SELECT * FROM Producto WHERE 0;

CREATE TABLE ImagenProducto (
  ClaveProducto INTEGER NOT NULL,
  Imagen        TEXT NOT NULL
);

CREATE INDEX ImagenProductoClave ON ImagenProducto (ClaveProducto);

CREATE TABLE ParDescDetalles (
  Orden       INTEGER NOT NULL,
  Tabla       TEXT,
  NCampoTabla TEXT NOT NULL,
  Describe    TEXT NOT NULL
);

CREATE TABLE PreciosCredito (
  Producto      INTEGER PRIMARY KEY,
  PrecioCredito REAL NOT NULL DEFAULT 0,
  Anticipo      REAL NOT NULL DEFAULT 0,
  ImportePago   REAL NOT NULL DEFAULT 0,
  Periododepago INTEGER NOT NULL DEFAULT 15
);
