#include "db/SQLConnection.h"

#include "app/Datas.h"
#include "app/DialetoBanco.h"
#include "app/FiltrosSql.h"
#include "app/GravacaoArquivo.h"
#include "app/RequisicaoREST.h"
#include "db/MonitorSQL.h"
#include "db/ServidorFirebird.h"
#include "db/SinalFirebird.h"
#include "network/EsperaApartada.h"
#include "network/TransferenciaRede.h"

#include <QPointer>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <memory>

namespace {

// A value of an ODBC connection string, braced when it holds a character with a meaning there.
QString ValorODBC(const QString& s)
{
  if (!s.contains(QRegularExpression(QStringLiteral("[;{}=\\s]"))))
    return s;
  QString sEscapado = s;
  sEscapado.replace(QLatin1Char('}'), QLatin1String("}}"));
  return QLatin1Char('{') + sEscapado + QLatin1Char('}');
}

// Serials of every connection of the process come from one counter.
std::atomic<quint64> iSerieTransacoes{0};

// A name of Qt's connections no other has.
QString NovoNomeQt() { return QStringLiteral("eis-") + QUuid::createUuid().toString(QUuid::Id128); }

// Opens the Qt connection sNome with cfg on the calling thread; raises EDatabaseError with the
// driver's reason.
void AbreBancoQt(const TSQLConnection::TConfiguracaoQt& cfg, const QString& sNome)
{
  QString sErro;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(cfg.sDriver, sNome);
    db.setDatabaseName(cfg.sBanco);
    db.setUserName(cfg.sUsuario);
    db.setPassword(cfg.sSenha);
    db.setConnectOptions(cfg.sOpcoes);
    if (!db.open())
      sErro = TextoErroSQL(db.lastError());
    else
      AnexoAberto(db);
  }
  if (!sErro.isNull()) {
    QSqlDatabase::removeDatabase(sNome);
    throw EDatabaseError(sErro.isEmpty() ? QStringLiteral("Falha ao abrir a conexão.") : sErro);
  }
}

// Closes and forgets the Qt connection sNome, of the calling thread.
void DescartaBancoQt(const QString& sNome)
{
  {
    QSqlDatabase db = QSqlDatabase::database(sNome, false);
    AnexoFechado(db);
    db.close();
  }
  QSqlDatabase::removeDatabase(sNome);
}

// A Firebird server's database, opened by Firebird's client, which waits for the server's
// handshake inside its call (up to its own 180 s): the opening runs on a thread of its own while
// the calling thread's loop runs (the user's input dropped, the wait's window showing what it
// waits for), and the connection passes to the calling thread once open. By Prazo, it is left to
// end alone (closing what it opened) and sPrazo is raised; cancelled (the user's Cancelar, the
// program's end), the same with the cancel's reason; the driver's reason when it fails first.
void AbreBancoQtNoPrazo(const TSQLConnection::TConfiguracaoQt& cfg, const QString& sNome, const QDeadlineTimer& Prazo,
                        const QString& sPrazo)
{
  struct TAbertura
  {
    QString sErro;
    bool bAberta = false;
  };
  const auto pAbertura = std::make_shared<TAbertura>();
  QThread* const pLinha = QThread::currentThread();
  TTarefaApartada Tarefa;
  Tarefa.fExecuta = [pAbertura, cfg, sNome] {
    try {
      AbreBancoQt(cfg, sNome);
      pAbertura->bAberta = true;
    } catch (const EDatabaseError& e) {
      pAbertura->sErro = e.Mensagem();
    }
  };
  // Qt's connection serves the thread its driver belongs to.
  Tarefa.fConclui = [pAbertura, sNome, pLinha](bool bAguardada) {
    if (!pAbertura->bAberta)
      return;
    if (bAguardada)
      QSqlDatabase::database(sNome, false).driver()->moveToThread(pLinha);
    else
      DescartaBancoQt(sNome);
  };
  const TDescricaoEspera Descricao(QStringLiteral("a abertura do banco de dados"));
  switch (EsperaApartada(std::move(Tarefa), Prazo)) {
  case TFimEspera::Terminou: break;
  case TFimEspera::Prazo: throw EDatabaseError(sPrazo);
  case TFimEspera::Interrompida:
  case TFimEspera::Cancelada: AberturaCortada();
  }
  if (!pAbertura->bAberta)
    throw EDatabaseError(pAbertura->sErro);
}

} // namespace

QString TextoErroSQL(const QSqlError& erro)
{
  const QString sBanco = erro.databaseText().trimmed();
  const QString sDriver = erro.driverText().trimmed();
  if (sBanco.isEmpty())
    return sDriver;
  if (sDriver.isEmpty() || sBanco.contains(sDriver))
    return sBanco;
  return sBanco + QLatin1Char(' ') + sDriver;
}

TSQLConnection::TSQLConnection(QObject* pOwner)
    : QObject(pOwner), iTempoLimiteConexao(TempoLimiteConexaoREST()), sPvNomeQt(NovoNomeQt())
{}

TSQLConnection::~TSQLConnection()
{
  try {
    Close();
  } catch (...) {
    // The connection goes away anyway.
    BeforeDisconnect = nullptr;
    Close();
  }
  if (QSqlDatabase::contains(sPvNomeQt))
    QSqlDatabase::removeDatabase(sPvNomeQt);
}

QString TSQLConnection::Param(const QString& sNome) const
{
  const QString sPrefixo = sNome + QLatin1Char('=');
  for (const QString& sLinha : Params)
    if (sLinha.startsWith(sPrefixo, Qt::CaseInsensitive))
      return sLinha.mid(sPrefixo.size());
  return QString();
}

TSQLConnection::TConfiguracaoQt TSQLConnection::ConfiguracaoQt() const
{
  TConfiguracaoQt cfg;
  cfg.sUsuario = Param(QStringLiteral("User_Name"));
  cfg.sSenha = Param(QStringLiteral("Password"));
  const QString sBanco = Param(QStringLiteral("DataBase"));
  auto textoODBC = [&](const QString& sDriverOdbc, const QString& sServidor) {
    QString s = QStringLiteral("DRIVER={%1};").arg(sDriverOdbc);
    if (!sServidor.isEmpty())
      s += QStringLiteral("SERVER=%1;").arg(ValorODBC(sServidor));
    s += QStringLiteral("DATABASE=%1;UID=%2;PWD=%3;")
             .arg(ValorODBC(sBanco), ValorODBC(cfg.sUsuario), ValorODBC(cfg.sSenha));
    return s;
  };
  const QString sTipo = TipoBanco();
  if (sTipo == QLatin1String("INTERBASE")) {
    cfg.sDriver = QStringLiteral("QIBASE");
    cfg.sBanco = sBanco;
    cfg.sOpcoes = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
  } else if (sTipo == QLatin1String("ORACLE")) {
    cfg.sDriver = QStringLiteral("QOCI");
    cfg.sBanco = sBanco;
  } else if (sTipo == QLatin1String("SQLSERVER")) {
    cfg.sDriver = QStringLiteral("QODBC");
    cfg.sBanco = textoODBC(DriverODBC, Param(QStringLiteral("HostName")));
    const QString sCustom = Param(QStringLiteral("Custom String"));
    if (sCustom.startsWith(QLatin1String("FailoverPartner="), Qt::CaseInsensitive))
      cfg.sBanco += QStringLiteral("Failover_Partner=%1;").arg(ValorODBC(sCustom.mid(16)));
  } else if (sTipo == QLatin1String("DB2")) {
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QDB2"))) {
      cfg.sDriver = QStringLiteral("QDB2");
      cfg.sBanco = sBanco;
    } else {
      cfg.sDriver = QStringLiteral("QODBC");
      cfg.sBanco = textoODBC(QStringLiteral("IBM DB2 ODBC DRIVER"), QString());
    }
  }
  return cfg;
}

QString TSQLConnection::TipoBanco() const
{
  if (DriverName == QLatin1String("Firebird"))
    return QStringLiteral("INTERBASE");
  if (DriverName == QLatin1String("ORACLE") || DriverName == QLatin1String("DevartOracle"))
    return QStringLiteral("ORACLE");
  if (DriverName == QLatin1String("MSSQL") || DriverName == QLatin1String("DevartSQLServer"))
    return QStringLiteral("SQLSERVER");
  if (DriverName == QLatin1String("DB2"))
    return QStringLiteral("DB2");
  return QString();
}

int TSQLConnection::TamanhoTexto(const QString& sTabela, const QString& sColuna) const
{
  if (!Connected() || TipoBanco().isEmpty())
    return 0;
  try {
    QSqlQuery q(Banco());
    q.setForwardOnly(true);
    ExecutaComandoQt(q, TDialetoBanco::DoTipo(TipoBanco()).ComandoTamanhoTexto(), {sTabela, sColuna});
    return q.next() ? q.value(0).toInt() : 0;
  } catch (const EDatabaseError&) {
    return 0;
  }
}

bool TSQLConnection::Connected() const
{
  return QSqlDatabase::contains(sPvNomeQt) && QSqlDatabase::database(sPvNomeQt, false).isOpen();
}

void TSQLConnection::Open()
{
  if (Connected())
    return;
  const TConfiguracaoQt cfg = ConfiguracaoQt();
  if (cfg.sDriver.isEmpty())
    throw EDatabaseError(QStringLiteral("Nenhum driver de banco de dados configurado."));
  if (!QSqlDatabase::isDriverAvailable(cfg.sDriver))
    throw EDatabaseError(QStringLiteral("O driver %1 não está instalado.").arg(cfg.sDriver));
  // Each opening under a name of its own: one left to end alone keeps its own.
  const QString sNome = NovoNomeQt();
  const std::optional<TServidorFirebird> Servidor =
      cfg.sDriver == QLatin1String("QIBASE") ? ServidorFirebird(cfg.sBanco) : std::nullopt;
  if (Servidor) {
    // A Firebird server: reached, then opened, within the connection's limit, the thread's loop
    // running meanwhile; whatever it runs may end this object, of which nothing is touched then
    // (ended while its server is reached, it is not opened).
    const QPointer<TSQLConnection> pVivo(this);
    const int iLimite = iTempoLimiteConexao;
    const QDeadlineTimer Prazo(iLimite, Qt::PreciseTimer);
    if (Servidor->iPorta > 0)
      AlcancaServidorFirebird(*Servidor, iLimite);
    if (pVivo)
      AbreBancoQtNoPrazo(
          cfg, sNome, Prazo,
          Servidor->iPorta > 0
              ? QStringLiteral("O servidor do banco de dados %1 aceitou a conexão, mas não a completou em %2.")
                    .arg(EnderecoServidorFirebird(*Servidor), DuracaoDoLimite(iLimite))
              : QStringLiteral("O banco de dados %1 não foi aberto em %2.").arg(cfg.sBanco, DuracaoDoLimite(iLimite)));
    if (!pVivo) {
      DescartaBancoQt(sNome);
      throw EDatabaseError(QStringLiteral("A conexão com o banco de dados foi encerrada enquanto era aberta."));
    }
    // What the loop ran meanwhile may have opened this connection.
    if (Connected()) {
      DescartaBancoQt(sNome);
      return;
    }
  } else
    AbreBancoQt(cfg, sNome);
  if (QSqlDatabase::contains(sPvNomeQt))
    QSqlDatabase::removeDatabase(sPvNomeQt);
  sPvNomeQt = sNome;
  iPvTransacao = 0;
  pPvNaThread.reset();
  NovaSerie();
  iPvSerieAbertura = iPvSerie;
  if (AfterConnect)
    AfterConnect(this);
}

void TSQLConnection::Close()
{
  if (!QSqlDatabase::contains(sPvNomeQt))
    return;
  if (BeforeDisconnect && Connected())
    BeforeDisconnect(this);
  {
    QSqlDatabase db = QSqlDatabase::database(sPvNomeQt, false);
    if (db.isOpen() && iPvTransacao != 0)
      db.rollback();
    AnexoFechado(db);
    db.close();
  }
  EncerraTransacao(false);
  iPvSerieAbertura = 0;
  NovaSerie();
}

void TSQLConnection::FalhaComando(const QString& sErro, const QString& sComando,
                                  const std::vector<QVariant>& vValores) const
{
  if (!AoFalharComando)
    return;
  // The statement as the error trail shows it: its text, then the values bound to its markers.
  QString sTexto = sComando;
  if (!vValores.empty()) {
    QStringList lValores;
    for (const QVariant& v : vValores) {
      if (v.isNull())
        lValores.append(QStringLiteral("null"));
      else if (v.typeId() == QMetaType::QString)
        lValores.append(QuotedStr(v.toString()));
      else
        lValores.append(v.toString());
    }
    sTexto += QStringLiteral(" -- valores: ") + lValores.join(QStringLiteral(", "));
  }
  AoFalharComando(sErro, sTexto);
}

void TSQLConnection::NovaSerie() { iPvSerie = ++iSerieTransacoes; }

QSqlDatabase TSQLConnection::Banco() const
{
  if (!Connected())
    throw EDatabaseError(QStringLiteral("A conexão com o banco de dados não está aberta."));
  return QSqlDatabase::database(sPvNomeQt, false);
}

int TSQLConnection::BeginTransaction()
{
  QSqlDatabase db = Banco();
  if (iPvTransacao != 0)
    throw EDatabaseError(QStringLiteral("A transaction is already active"));
  if (!db.transaction())
    throw EDatabaseError(TextoErroSQL(db.lastError()));
  iPvTransacao = ++iPvProximaTransacao;
  pPvNaThread = std::make_unique<TTransacaoNaThread>();
  NovaSerie();
  return iPvTransacao;
}

void TSQLConnection::SoReserva() { pPvNaThread.reset(); }

void TSQLConnection::Commit(int iTransacao)
{
  if (iPvTransacao == 0 || (iTransacao != 0 && iTransacao != iPvTransacao))
    throw EDatabaseError(QStringLiteral("Invalid transaction Object"));
  QSqlDatabase db = Banco();
  // Whether or not the driver commits, statements prepared before are not to be trusted.
  NovaSerie();
  if (!db.commit())
    throw EDatabaseError(TextoErroSQL(db.lastError()));
  EncerraTransacao(true);
}

void TSQLConnection::Rollback(int iTransacao)
{
  if (iPvTransacao == 0 || (iTransacao != 0 && iTransacao != iPvTransacao))
    throw EDatabaseError(QStringLiteral("Invalid transaction Object"));
  QSqlDatabase db = Banco();
  const bool bOk = db.rollback();
  NovaSerie();
  // Whatever the driver answers, the transaction is over for this connection.
  EncerraTransacao(false);
  if (!bOk)
    throw EDatabaseError(TextoErroSQL(db.lastError()));
}

void TSQLConnection::AoFimDaTransacao(std::function<void(bool bConfirmada)> fAviso)
{
  if (iPvTransacao != 0)
    vPvAoFimDaTransacao.push_back(std::move(fAviso));
}

void TSQLConnection::EncerraTransacao(bool bConfirmada)
{
  iPvTransacao = 0;
  pPvNaThread.reset();
  for (const auto& fAviso : std::exchange(vPvAoFimDaTransacao, {}))
    fAviso(bConfirmada);
}

void TSQLConnection::ExecuteDirect(const QString& sComando)
{
  QSqlQuery q(Banco());
  TMonitorSQL::Registra(q.driver(), sComando);
  if (!q.exec(sComando))
    throw EDatabaseError(TextoErroSQL(q.lastError()));
}

std::unique_ptr<TSQLConnection> TSQLConnection::CloneConnection() const
{
  auto pClone = std::make_unique<TSQLConnection>();
  pClone->DriverName = DriverName;
  pClone->ConnectionName = ConnectionName;
  pClone->GetDriverFunc = GetDriverFunc;
  pClone->LibraryName = LibraryName;
  pClone->VendorLib = VendorLib;
  pClone->Params = Params;
  pClone->DriverODBC = DriverODBC;
  pClone->iTempoLimiteConexao = iTempoLimiteConexao;
  return pClone;
}

// ---------------------------------------------------------------- reading rows

namespace {

// Native type numbers of the Firebird client (XSQLVAR sqltype without the null bit).
constexpr int kSqlText = 452;
constexpr int kSqlBlob = 520;

TFieldType TipoDoCampo(const QSqlField& f, bool bFirebird, bool* pTextoFixo, bool* pBlobTexto)
{
  *pTextoFixo = false;
  *pBlobTexto = false;
  const int iNativo = bFirebird ? (f.typeID() & ~1) : 0;
  switch (f.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::UInt: return iNativo == 500 ? ftSmallint : ftInteger;
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Char:
  case QMetaType::UChar: return ftSmallint;
  case QMetaType::LongLong:
  case QMetaType::ULongLong: return ftLargeint;
  case QMetaType::Double:
  case QMetaType::Float: return ftFloat;
  case QMetaType::Bool: return ftBoolean;
  case QMetaType::QDate: return ftDate;
  case QMetaType::QTime: return ftTime;
  case QMetaType::QDateTime: return ftTimeStamp;
  case QMetaType::QString:
    if (iNativo == kSqlText) {
      *pTextoFixo = true;
      return ftFixedChar;
    }
    return ftString;
  case QMetaType::QByteArray:
    // Firebird reports the character set of a text blob where the scale would be.
    if (iNativo == kSqlBlob && f.precision() > 0) {
      *pBlobTexto = true;
      return ftMemo;
    }
    return ftBlob;
  default: return ftString;
  }
}

} // namespace

TLeitorLinhas::TLeitorLinhas(const QSqlQuery& q)
{
  const QSqlRecord r = q.record();
  const bool bFirebird = q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase;
  lPvCampos.reserve(size_t(r.count()));
  vPvLeitura.reserve(size_t(r.count()));
  for (int i = 0; i < r.count(); ++i) {
    const QSqlField f = r.field(i);
    bool bFixo = false, bBlobTexto = false;
    TFieldDef def;
    def.Name = f.name();
    def.DataType = TipoDoCampo(f, bFirebird, &bFixo, &bBlobTexto);
    def.Size = def.DataType == ftString || def.DataType == ftFixedChar ? int(f.length()) : 0;
    def.Required = f.requiredStatus() == QSqlField::Required;
    lPvCampos.push_back(def);
    vPvLeitura.push_back(bFixo                         ? lTextoFixo
                         : bBlobTexto                  ? lBlobTexto
                         : def.DataType == ftTimeStamp ? lDataHora
                                                       : lNormal);
  }
}

QVariant TLeitorLinhas::Valor(const QSqlQuery& q, int iCampo) const
{
  QVariant v = q.value(iCampo);
  if (v.isNull())
    return QVariant();
  switch (vPvLeitura[size_t(iCampo)]) {
  case lTextoFixo: {
    QString s = v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
      --n;
    if (n != s.size())
      s.truncate(n);
    return s;
  }
  case lBlobTexto: return QString::fromUtf8(v.toByteArray());
  case lDataHora: {
    // The driver's local date-time is invalid for an hour that the machine's zone skips.
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? v : QVariant(DataHoraLocal(dt.date(), dt.time()));
  }
  case lNormal: break;
  }
  return v;
}

void TLeitorLinhas::LeLinha(const QSqlQuery& q, std::vector<QVariant>& vDestino) const
{
  const int n = int(vPvLeitura.size());
  for (int i = 0; i < n; ++i)
    vDestino.push_back(Valor(q, i));
}

void ExecutaComandoQt(QSqlQuery& q, const QString& sComando, const std::vector<QVariant>& vValores)
{
  TMonitorSQL::Registra(q.driver(), sComando);
  bool bOk;
  if (vValores.empty()) {
    bOk = q.exec(sComando);
  } else {
    if (!q.prepare(sComando))
      throw EDatabaseError(TextoErroSQL(q.lastError()));
    for (const QVariant& v : vValores)
      q.addBindValue(v);
    bOk = q.exec();
  }
  if (!bOk)
    throw EDatabaseError(TextoErroSQL(q.lastError()));
}
