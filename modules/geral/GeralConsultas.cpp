// Database clock, numbering, internal messages and the one-value query helpers.
#include "modules/geral/GeralServer.h"

#include "app/Aplicacao.h"
#include "app/DialetoBanco.h"
#include "db/Campo.h"
#include "db/Conexao.h"
#include "db/MonitorSQL.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Gets small answers from the database: its date and time, the next number of a sequence, whether
// the user has messages or approvals waiting, and the single value of a query. Fixed queries run
// through PrimeiraLinha or the timer's own helper on shared datasets found by name, which are
// closed before a new text is set and again after reading. Clock, numbering and message writing go
// through ChamaGeral01, which hands a TGeral01 to a lambda that stores its result in a local
// variable. SelQueryStr and SelQueryInt take a text written by the caller, so both pass through
// ValorDeSelect, which checks the text and undoes whatever running it did.
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
const QString FormatoDataHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

} // namespace

// Returns copies of the first row's columns, or nullopt when there is no row, so a row holding a
// null can be told from no row at all. The values are copied because sdsConsultaLoc1 is shared and
// is closed before returning.
std::optional<std::vector<QVariant>> TdmGeralServer::PrimeiraLinha(const QString& sComando,
                                                                   const QVariantList& lValores)
{
  TSQLDataSet* sds = Sds(QStringLiteral("sdsConsultaLoc1"));
  sds->Close();
  sds->SetCommandText(sComando);
  // Values are bound by position, counting from 1: the list {7, 12} puts 7 in :P1 and 12 in :P2.
  for (int i = 0; i < lValores.size(); ++i)
    sds->Params().ParamByName(QStringLiteral("P%1").arg(i + 1)).SetValue(lValores[i]);
  std::optional<std::vector<QVariant>> linha;
  try {
    sds->Open();
    if (!sds->Eof()) {
      linha.emplace();
      for (int i = 0; i < int(sds->Campos().size()); ++i)
        linha->push_back(sds->Valor(i));
    }
  } catch (...) {
    // Closed on failure too, so the next user of the shared dataset does not find it half open;
    // the query's own error goes on to the caller.
    sds->Close();
    throw;
  }
  sds->Close();
  return linha;
}

// Gives the database's date as dd/MM/yyyy. When no row comes back dData stays null, and the result
// is an empty text.
QString TdmGeralServer::DataBD()
{
  QDate dData;
  if (pPvAplicacao->BancoDados() == u"ORACLE") {
    // Oracle already returns the date as text here, so it is parsed back with the same day, month
    // and year order.
    const auto linha = PrimeiraLinha(QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL"));
    if (linha)
      dData = QDate::fromString(linha->at(0).toString().trimmed(), FormatoData);
  } else {
    // GER_DBVERSAO only supplies a row to select from; without a row whose VERSAO is filled, no
    // date comes back.
    const auto linha = PrimeiraLinha(
        QStringLiteral("SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO where VERSAO is not null"));
    if (linha)
      dData = linha->at(0).toDateTime().date();
  }
  return dData.toString(FormatoData);
}

QString TdmGeralServer::DataHoraBD(bool DataBanco, bool FusoHorario)
{
  QDateTime dt;
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) { dt = g.DLL_DataHoraBD(DataBanco, FusoHorario, iPvIDSessao); });
  return dt.toString(FormatoDataHora);
}

// The result stays -1 unless the numbering call sets it. cbPfMensagem is optional: when null, an
// empty callback is passed on.
int TdmGeralServer::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                                       TDBXCallback* cbPfMensagem, int PIncremento)
{
  TCallbackGeral01 cb;
  if (cbPfMensagem)
    cb = [cbPfMensagem](const QJsonValue& v) { return cbPfMensagem->Execute(v); };
  int iNumero = -1;
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) {
    iNumero = g.DLL_BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, cb, PIncremento, pPvAplicacao->BancoDados(),
                                       pPvAplicacao->VersaoSQLServer(), iPvIDSessao);
  });
  return iNumero;
}

// Unlike BuscaProximoNumero, this works on a connection given by the caller: PConexao goes to
// ChamaGeral01, and the connection that the lambda receives is handed to the numbering call. It
// takes no callback.
int TdmGeralServer::BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                                           const QString& PCampo, int PIncremento)
{
  int iNumero = -1;
  ChamaGeral01(
      [&](TGeral01& g, TConexaoGeral01& conexao) {
        iNumero =
            g.DLL_BuscaProximoNumeroTran(conexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento,
                                         pPvAplicacao->BancoDados(), pPvAplicacao->VersaoSQLServer(), iPvIDSessao);
      },
      PConexao);
  return iNumero;
}

void TdmGeralServer::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto,
                                   const QString& Mensagem)
{
  ChamaGeral01([&](TGeral01& g, TConexaoGeral01&) {
    g.DLL_GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem, iPvIDSessao);
  });
}

// The three flags are both input and output: finding a row sets one to true, but finding none
// leaves it as it came, so the caller must give them starting values. The user is the
// application's current one, not the first argument.
void TdmGeralServer::IntervaloMsgTimer(int /*pUsuario*/, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita)
{
  const QString sUsuario = QString::number(pPvAplicacao->Usuario());
  auto temLinha = [this](const char* sSds, const QString& sComando, QVariant* pPrimeiro = nullptr) {
    TSQLDataSet* sds = Sds(QString::fromLatin1(sSds));
    sds->Close();
    sds->SetCommandText(sComando);
    sds->Open();
    const bool bTem = !sds->Eof();
    // The first column has to be copied now, because the dataset is closed before the lambda
    // returns.
    if (bTem && pPrimeiro)
      *pPrimeiro = sds->Valor(0);
    sds->Close();
    return bTem;
  };
  if (temLinha("sdsMensagemRec",
               QStringLiteral("select distinct SITUACAO from GER_MENSAGEM  where USUARIO_DESTINO = ") + sUsuario +
                   QStringLiteral("   and SITUACAO = 'N' ")))
    pAbreMensagem = true;
  // With an automatic login process the approval query is skipped and its flag is forced off; the
  // check of the user's own requests below still runs.
  if (!pPvAplicacao->ProcessoLoginAutomatico().isEmpty()) {
    pAbreAutoriza = false;
  } else {
    QVariant vAprovador;
    const QString sComando =
        QStringLiteral("select USUARIO_APROV, APROVADO from GER_APROVACAO  where USUARIO_APROV = ") + sUsuario +
        QStringLiteral("   and APROVADO is null  and ( ITEM_PARTNET IS NULL "
                       "   and ITEM_CUMPAS IS NULL )                        "
                       " union "
                       "select OA.USUARIO_APROV, OA.APROVADO "
                       "  from OFI_APROVACAO OA "
                       " inner join OFI_DEPARTAMENTO_USUARIO_APROV OAD ON (OAD.EMPRESA = OA.EMPRESA "
                       "                                              and  OAD.REVENDA = OA.REVENDA "
                       "                                              and  OAD.DEPARTAMENTO = OA.DEPARTAMENTO "
                       "                                              and  OAD.USUARIO = ") +
        sUsuario + QStringLiteral(") where OA.APROVADO is null ");
    // A row alone is not enough: the first column of the first row, USUARIO_APROV, must also hold
    // something other than blanks.
    if (temLinha("sdsVerAprovacoes", sComando, &vAprovador) && !vAprovador.toString().trimmed().isEmpty())
      pAbreAutoriza = true;
  }
  if (temLinha("sdsVerAprovacoes",
               QStringLiteral("select APROVADO from GER_APROVACAO                   where USUARIO_SOLIC = ") +
                   sUsuario +
                   QStringLiteral("   and APROVADO in ('B','C')                    "
                                  "   and ( ITEM_PARTNET IS NULL "
                                  "   and ITEM_CUMPAS IS NULL )                        "
                                  "   and FUNCAO in (select FUNCAO                     "
                                  "                    from GER_FUNCAO                 "
                                  "                   where TRATAMENTO = 'A')")))
    pAbreSolicita = true;
  // The user's screen type matters only to the two approval flags, so the last query is spared
  // when both are off.
  if (!pAbreAutoriza && !pAbreSolicita)
    return;
  const auto linha = PrimeiraLinha(QStringLiteral("Select TIPO_TELA_AUTORIZACAO from GER_USUARIO where USUARIO = :P1"),
                                   {pPvAplicacao->Usuario()});
  // The value M turns off both approval flags; pAbreMensagem keeps what was found above.
  if (linha && linha->at(0).toString().trimmed() == u"M") {
    pAbreAutoriza = false;
    pAbreSolicita = false;
  }
}

namespace {

// One read-only SELECT: the text starts with SELECT and holds no second statement (no ";"
// outside literals, quoted names and comments).
bool EhUmSelect(const QString& sComando)
{
  static const QRegularExpression reInicio(QStringLiteral("^\\s*(/\\*.*?\\*/\\s*|--[^\\n]*\\n\\s*)*select\\b"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
  if (!reInicio.match(sComando).hasMatch())
    return false;
  // Holds the quote that opened the current literal or quoted name, and is null outside one. A
  // doubled quote, as in 'D''AGUA', closes and reopens at once, so the state stays right.
  QChar cAspa;
  for (qsizetype i = 0; i < sComando.size(); ++i) {
    const QChar c = sComando.at(i);
    if (!cAspa.isNull()) {
      if (c == cAspa)
        cAspa = QChar();
    } else if (c == u'\'' || c == u'"') {
      cAspa = c;
    } else if (c == u'-' && sComando.mid(i, 2) == u"--") {
      i = sComando.indexOf(u'\n', i);
      if (i < 0)
        break;
    } else if (c == u'/' && sComando.mid(i, 2) == u"/*") {
      i = sComando.indexOf(QStringLiteral("*/"), i + 2);
      if (i < 0)
        break;
      ++i;
    } else if (c == u';' && !sComando.mid(i + 1).trimmed().isEmpty()) {
      // A semicolon with only blanks after it is accepted: "select 1;" passes, while "select 1;
      // select 2" is refused.
      return false;
    }
  }
  return true;
}

void ExecutaSemLinhas(const QSqlDatabase& db, const QString& sComando)
{
  QSqlQuery q(db);
  ExecutaComandoQt(q, sComando, {});
}

} // namespace

// A value of the first column of the first row, as the text it reads as; nothing when the
// command is not a single SELECT. Whatever the query does is undone: it runs in a transaction
// of its own that is rolled back, or, inside the caller's transaction, under a savepoint that
// is rolled back, so even a selectable procedure leaves nothing behind.
static std::optional<QString> ValorDeSelect(TdmConexao& con, const QString& sTipo, const QString& pCmd)
{
  // Returning nullopt means the text was refused before the database was touched; an accepted
  // query without a row, or with a null, gives an empty text instead.
  if (!pCmd.toUpper().contains(QLatin1String("SELECT")) || !EhUmSelect(pCmd))
    return std::nullopt;
  TSQLConnection* pConexao = con.SQLConnection();
  // Decided once and kept, because after BeginTransaction the connection would report a
  // transaction in both cases and desfaz could no longer tell which kind of undo is due.
  const bool bPropria = !pConexao->InTransaction();
  const TDialetoBanco& dialeto = TDialetoBanco::DoTipo(sTipo);
  const QString sSavepoint = QStringLiteral("SEL_QUERY");
  if (bPropria)
    pConexao->BeginTransaction();
  else
    ExecutaSemLinhas(pConexao->Banco(), dialeto.AbreSavepoint(sSavepoint));
  // Undoes the query's work; a failure here must not hide the query's own error.
  const auto desfaz = [&](bool bSilencioso) {
    try {
      if (bPropria)
        pConexao->Rollback(0);
      else
        ExecutaSemLinhas(pConexao->Banco(), dialeto.DesfazSavepoint(sSavepoint));
    } catch (const EDatabaseError&) {
      if (!bSilencioso)
        throw;
    }
  };
  QString sValor;
  try {
    QSqlQuery q(pConexao->Banco());
    q.setForwardOnly(true);
    // Registered before it runs, so a statement that fails is recorded too.
    TMonitorSQL::Registra(q.driver(), pCmd);
    // A failed prepare has an error text of its own; a statement that prepares but is not a query
    // has none and gets the fixed message.
    if (!q.prepare(pCmd) || !q.isSelect())
      throw EDatabaseError(q.lastError().isValid() ? TextoErroSQL(q.lastError())
                                                   : QStringLiteral("O comando não é uma consulta."));
    if (!q.exec())
      throw EDatabaseError(TextoErroSQL(q.lastError()));
    // Read as the data layer reads columns: fixed-width texts without their padding.
    const TLeitorLinhas leitor(q);
    if (q.next()) {
      const QVariant v = leitor.Valor(q, 0);
      if (!v.isNull())
        sValor = ValorComoTexto(v);
    }
    // Releases the result set before the rollback, so no cursor is open while the work is undone.
    q.finish();
  } catch (...) {
    desfaz(true);
    throw;
  }
  desfaz(false);
  return sValor;
}

// A refused command, no row, a null and a blank value all come back as an empty text. Any other
// value is returned with its blanks untouched.
QString TdmGeralServer::SelQueryStr(const QString& pCmd)
{
  const std::optional<QString> sValor = ValorDeSelect(*pPvConexao, pPvAplicacao->BancoDados(), pCmd);
  return sValor && !sValor->trimmed().isEmpty() ? *sValor : QString();
}

// Returns -1 for a refused command, no row, a null or a blank, which cannot be told from a stored
// -1. Text that is not a number throws.
int TdmGeralServer::SelQueryInt(const QString& pCmd)
{
  const std::optional<QString> sValor = ValorDeSelect(*pPvConexao, pPvAplicacao->BancoDados(), pCmd);
  if (!sValor || sValor->trimmed().isEmpty())
    return -1;
  bool bOk = false;
  const int i = sValor->trimmed().toInt(&bOk);
  if (bOk)
    return i;
  // Reached by numbers that do not read as an int, such as "12.90"; the cast drops the decimals,
  // so that gives 12 and "-3.7" gives -3.
  const double d = sValor->trimmed().toDouble(&bOk);
  if (!bOk)
    throw EDatabaseError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(*sValor));
  return int(d);
}

// Builds one text: a heading with the folder, then a line "name|date" per library, with the file's
// modification time in UTC. The order is whatever the folder listing gives.
QString TdmGeralServer::ListaDLL()
{
  QString sPasta = sPbPastaExecutavel.isEmpty() ? QCoreApplication::applicationDirPath() : sPbPastaExecutavel;
  if (!sPasta.endsWith(u'/'))
    sPasta += u'/';
  QString sLista = QStringLiteral("DLL pasta Client ") + sPasta + u'\n';
  const QFileInfoList lEntradas =
      QDir(sPasta).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QFileInfo& fi : lEntradas) {
    if (fi.fileName().startsWith(u'.'))
      continue;
    // Only the part after the last dot counts, in any case: libx.so is listed, while libx.so.1 has
    // the suffix 1 and is not.
    const QString sExtensao = fi.suffix().toUpper();
    // The program's own libraries: the suite's kinds and the shared objects of this platform.
    if (sExtensao != u"DLL" && sExtensao != u"BPL" && sExtensao != u"SO")
      continue;
    sLista += fi.fileName() + u'|' + fi.lastModified().toUTC().toString(FormatoDataHora) + u'\n';
  }
  return sLista;
}

// Other makes get false without a query. For SCA the parameter must read exactly S, and a standard
// exception during the query counts as not enabled.
bool TdmGeralServer::EncerrarOSPorSolicitacaoScania()
{
  if (pPvAplicacao->Marca() != u"SCA")
    return false;
  try {
    return pPvConexao
               ->Consulta(u"select ENCERRAR_OS_POR_SOLICITACAO from OFI_PARAMETRO where EMPRESA = :E and REVENDA = :R"_qs,
                          {{u"E"_qs, pPvAplicacao->Empresa()}, {u"R"_qs, pPvAplicacao->Revenda()}})
               .Texto(0, u"ENCERRAR_OS_POR_SOLICITACAO"_qs) == u"S";
  } catch (const std::exception&) {
    return false;
  }
}
