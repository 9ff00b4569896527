-- The tables and indexes of the sucursal file as the version of 2026-12-10 made them (commit c27d248).

CREATE TABLE Parametros (
  IVA               INTEGER NOT NULL DEFAULT 16,
  Sucursal          INTEGER NOT NULL DEFAULT 1,
  PrefijoFact       TEXT NOT NULL DEFAULT '',
  TFuente           INTEGER NOT NULL DEFAULT 9,
  Ajuste            INTEGER NOT NULL DEFAULT 0,
  EspT              INTEGER NOT NULL DEFAULT 0,
  MaxDescuentoFact  INTEGER DEFAULT 10,
  Driver            TEXT NOT NULL DEFAULT '',
  IncrementoAP      INTEGER NOT NULL DEFAULT 1,
  UsarServidorImp   INTEGER NOT NULL DEFAULT 0,
  MUbicacion        INTEGER DEFAULT 0,
  Printer1          TEXT DEFAULT '',
  Printer2          TEXT DEFAULT '',
  Printer3          TEXT DEFAULT '',
  CodigosPTicket    INTEGER NOT NULL DEFAULT 0 CHECK (CodigosPTicket BETWEEN 0 AND 3),
  BDefault          INTEGER DEFAULT 1,
  EncTicket         TEXT DEFAULT '',
  PieTicket         TEXT DEFAULT '',
  TraspasosDir      INTEGER DEFAULT 0,
  OpenCDrawer       INTEGER DEFAULT 0,
  PagosMultiples    INTEGER DEFAULT 0,
  GenAgregar        INTEGER DEFAULT 0,
  ControlCaja       INTEGER DEFAULT 1,
  VentasaTicket     INTEGER DEFAULT 0,
  CotizacionaTicket INTEGER DEFAULT 0,
  TraspasosaTicket  INTEGER DEFAULT 0,
  FacturaaTicket    INTEGER DEFAULT 0,
  NTimesCajon       INTEGER DEFAULT 1,
  MetodoImpresion   INTEGER DEFAULT 0,
  Formatoticket     INTEGER DEFAULT 0,
  MDescripcion      INTEGER DEFAULT 1,
  MNombre           INTEGER DEFAULT 1,
  ParTickets        INTEGER DEFAULT 0,
  FacturaE          INTEGER DEFAULT 0,
  nTimesTicket      INTEGER DEFAULT 1,
  tecla1ticket      INTEGER DEFAULT 0,
  tecla2ticket      INTEGER DEFAULT 0,
  tecla3ticket      INTEGER DEFAULT 0,
  tecla4ticket      INTEGER DEFAULT 0,
  tecla5ticket      INTEGER DEFAULT 0,
  tecla6ticket      INTEGER DEFAULT 0,
  PreguntaCompVenta INTEGER DEFAULT 0,
  PreguntaCompES    INTEGER DEFAULT 0,
  CantidadAuto      INTEGER DEFAULT 0,
  VerDesctoVenta    INTEGER DEFAULT 1,
  ListaPrecioDef    INTEGER DEFAULT 0
);

CREATE TABLE Folios (
  Numerofolio INTEGER PRIMARY KEY,
  ValorFolio  INTEGER NOT NULL DEFAULT 0,
  Descripcion TEXT
);

CREATE TABLE Venta (
  Numero        INTEGER NOT NULL,
  Tipo          TEXT(1) NOT NULL,
  Empleado      INTEGER,
  Sucursal      INTEGER,
  Terminal      INTEGER,
  Cliente       TEXT,
  Fecha         TEXT,
  Total         REAL NOT NULL DEFAULT 0,
  Vendedor      INTEGER DEFAULT 0,
  CondicionPago INTEGER DEFAULT 0,
  Descuento     REAL DEFAULT 0,
  IVAP          INTEGER,
  Pagacon       REAL DEFAULT 0,
  FormaPago     REAL DEFAULT 0,
  PagaObs1      TEXT DEFAULT '',
  Pagacon2      REAL DEFAULT 0,
  FormaPago2    REAL DEFAULT 0,
  PagaObs2      TEXT DEFAULT '',
  Pagacon3      REAL DEFAULT 0,
  FormaPago3    REAL DEFAULT 0,
  PagaObs3      TEXT DEFAULT '',
  ObsVenta      TEXT,
  Status        INTEGER NOT NULL DEFAULT 1,
  IdCorte       INTEGER NOT NULL DEFAULT 0,
  FE            INTEGER DEFAULT 0
);

CREATE UNIQUE INDEX VentaNumeroTipo ON Venta (Numero, Tipo);

CREATE INDEX VentaCorte ON Venta (IdCorte);

CREATE TABLE DetalleVenta (
  IdLinea       INTEGER PRIMARY KEY,
  Numero        INTEGER NOT NULL DEFAULT 0,
  TipoDocto     TEXT(1) DEFAULT 'T',
  ClaveProducto INTEGER NOT NULL,
  Cantidad      REAL NOT NULL DEFAULT 1,
  PrecioUnit    REAL NOT NULL DEFAULT 0,
  Descuento     REAL NOT NULL DEFAULT 0,
  Iva           INTEGER NOT NULL DEFAULT 0,
  Moneda        INTEGER DEFAULT 1,
  Terminal      TEXT(15),
  Observacion   TEXT(120),
  Descripcion2  TEXT(44),
  Estatus       INTEGER DEFAULT 1,
  Devolucion    REAL DEFAULT 0
);

CREATE INDEX DetalleVentaDocto ON DetalleVenta (Numero, TipoDocto);

CREATE INDEX DetalleVentaProducto ON DetalleVenta (ClaveProducto);

CREATE TABLE FacturaDiaTicket (
  Numero INTEGER NOT NULL,
  Tipo   TEXT(1) NOT NULL,
  Ticket INTEGER NOT NULL
);

CREATE INDEX FacturaDiaTicketTicket ON FacturaDiaTicket (Ticket);

CREATE TABLE Existencia (
  ClaveProducto INTEGER PRIMARY KEY,
  Existencia    REAL NOT NULL DEFAULT 0
);

CREATE TABLE Solicitafolios (
  FolioSolicita INTEGER NOT NULL,
  valordev      INTEGER NOT NULL DEFAULT 0,
  Terminal      INTEGER
);

CREATE TABLE NotaCredito (
  Numero        INTEGER NOT NULL,
  Descuento     REAL DEFAULT 0,
  Total         REAL NOT NULL DEFAULT 0,
  Cliente       TEXT,
  Empleado      INTEGER,
  Terminal      INTEGER,
  Fecha         TEXT,
  FactRef       INTEGER DEFAULT 0,
  Observaciones TEXT DEFAULT '',
  IVAP          INTEGER,
  Status        INTEGER NOT NULL DEFAULT 1
);

CREATE UNIQUE INDEX NotaCreditoNumero ON NotaCredito (Numero);

CREATE TABLE DNotaCredito (
  Numero        INTEGER NOT NULL,
  ClaveProducto INTEGER,
  Cantidad      REAL DEFAULT 0,
  PrecioUnit    REAL DEFAULT 0,
  IVA           INTEGER DEFAULT 0,
  Descuento     REAL DEFAULT 0
);

CREATE INDEX DNotaCreditoNumero ON DNotaCredito (Numero);

CREATE TABLE VentaCredito (
  Numero    INTEGER NOT NULL,
  Fecha     TEXT,
  Cliente   TEXT,
  Aval      TEXT,
  Empleado  INTEGER,
  Terminal  INTEGER,
  Total     REAL NOT NULL DEFAULT 0,
  Descuento REAL DEFAULT 0,
  IVAP      INTEGER,
  FormaPago INTEGER DEFAULT 0,
  Status    INTEGER NOT NULL DEFAULT 1
);

CREATE UNIQUE INDEX VentaCreditoNumero ON VentaCredito (Numero);

CREATE TABLE DVentaCredito (
  Numero        INTEGER NOT NULL,
  Observacion   TEXT(120),
  ClaveProducto INTEGER,
  Cantidad      REAL DEFAULT 0,
  PrecioUnit    REAL DEFAULT 0,
  IVA           INTEGER DEFAULT 0,
  Descuento     REAL DEFAULT 0
);

CREATE INDEX DVentaCreditoNumero ON DVentaCredito (Numero);

CREATE TABLE doctoscredito (
  Numeroventa      INTEGER NOT NULL,
  ClaveProducto    INTEGER NOT NULL,
  Numerodocto      INTEGER NOT NULL,
  Importe          REAL NOT NULL DEFAULT 0,
  FechaVencimiento TEXT,
  FechaPago        TEXT,
  TipoDocto        INTEGER NOT NULL DEFAULT 2
);

CREATE INDEX doctoscreditoVenta ON doctoscredito (Numeroventa);

CREATE TABLE EInventario (
  Numero        INTEGER NOT NULL,
  Fecha         TEXT,
  Aplicado      INTEGER DEFAULT 0,
  Usuario       INTEGER,
  Descripcion   TEXT(150),
  Traspaso      INTEGER DEFAULT 0,
  sucDestino    INTEGER DEFAULT 0,
  sucOrigen     INTEGER DEFAULT 0,
  DescribeMovto INTEGER DEFAULT 0,
  Docto         TEXT
);

CREATE UNIQUE INDEX EInventarioNumero ON EInventario (Numero);

CREATE INDEX EInventarioDocto ON EInventario (Docto);

CREATE TABLE DEInventario (
  Numero        INTEGER NOT NULL DEFAULT 0,
  Comentario    TEXT,
  ClaveProducto INTEGER NOT NULL,
  Cantidad      REAL NOT NULL DEFAULT 0,
  OrdenCap      INTEGER DEFAULT 1,
  PUnitario     REAL DEFAULT 0
);

CREATE INDEX DEInventarioNumero ON DEInventario (Numero);

CREATE TABLE TraspasosRecibidos (
  Clave   TEXT PRIMARY KEY,
  Docto   TEXT,
  Entrada INTEGER,
  Fecha   TEXT
);

CREATE TABLE MovimientosCaja (
  IdMovimiento   INTEGER PRIMARY KEY,
  FechaMov       TEXT,
  ImporteMov     REAL NOT NULL DEFAULT 0,
  TipoMov        INTEGER NOT NULL DEFAULT 0,
  DescripcionMov TEXT,
  EstatusMov     INTEGER NOT NULL DEFAULT 1,
  IdCorte        INTEGER NOT NULL DEFAULT 0,
  IdUsuario      INTEGER
);

CREATE TABLE CortesCaja (
  IdCorte      INTEGER PRIMARY KEY,
  ObsCorte     TEXT NOT NULL,
  FechaCorte   TEXT,
  IdUsuario    INTEGER,
  ImporteCorte REAL DEFAULT 0
);

CREATE TABLE Cuentas (
  IdCuenta      INTEGER PRIMARY KEY,
  NomCuenta     TEXT,
  FechaGen      TEXT,
  FechaMod      TEXT,
  EstatusCuenta INTEGER DEFAULT 0,
  SaldoCuenta   REAL NOT NULL DEFAULT 0
);

CREATE TABLE CuentasMovto (
  IdCuenta       INTEGER NOT NULL,
  IdMovto        INTEGER PRIMARY KEY,
  FechaMovto     TEXT,
  TipoMovimiento INTEGER DEFAULT 0,
  ImporteMovto   REAL NOT NULL DEFAULT 0,
  Referencia01   TEXT,
  Referencia02   TEXT,
  Comentarios    TEXT,
  EstatusMovto   INTEGER DEFAULT 0
);

CREATE INDEX CuentasMovtoCuenta ON CuentasMovto (IdCuenta);
