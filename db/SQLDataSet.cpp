/*
 * Runs one command text on a connection and hands its rows out one at a time, moving forward only.
 * Executa turns named parameters into positional values for both Open and ExecSQL. Open keeps the
 * executed query together with a row reader built from it, and the field list, Valor and
 * LeRestante work on that pair until Close drops it. Changing the connection or the text closes
 * the dataset first, so an open query always belongs to the current settings.
 */
#include "db/SQLDataSet.h"

#include <QSqlError>

TSQLDataSet::TSQLDataSet(QObject* pOwner) : QObject(pOwner) {}

TSQLDataSet::~TSQLDataSet() = default;

void TSQLDataSet::SetSQLConnection(TSQLConnection* p)
{
  if (p != pPvConexao)
    Close();
  pPvConexao = p;
}

void TSQLDataSet::SetCommandText(const QString& s)
{
  if (s == sPvComando)
    return;
  Close();
  sPvComando = s;
  if (ParamCheck)
    parPv.DefineNomes(NomesDosParametros(s));
}

void TSQLDataSet::Executa(QSqlQuery& q)
{
  std::vector<QVariant> vValores;
  QString sTexto = sPvComando;
  // Values follow the order of the parsed names, which is the order of the positional markers.
  // Without names the list stays empty and ExecutaComandoQt runs the text without preparing it.
  if (ParamCheck && sPvComando.contains(QLatin1Char(':'))) {
    TComandoPosicional cmd = AnalisaParametros(sPvComando);
    vValores.reserve(size_t(cmd.lNomes.size()));
    for (const QString& sNome : cmd.lNomes) {
      const TParam* p = parPv.FindParam(sNome);
      if (!p || !p->Bound())
        throw EDatabaseError(QStringLiteral("Nenhum valor para o parâmetro '%1'.").arg(sNome));
      vValores.push_back(p->Value());
    }
    sTexto = std::move(cmd.sTexto);
  }
  ExecutaComandoQt(q, sTexto, vValores);
}

void TSQLDataSet::Open()
{
  if (Active())
    return;
  if (!pPvConexao)
    throw EDatabaseError(QStringLiteral("%1: Conexão não informada.").arg(Name()));
  // Runs before the text is read, while the dataset is still inactive, so a text set here is the
  // one executed.
  if (BeforeOpen)
    BeforeOpen(this);
  auto pConsulta = std::make_unique<QSqlQuery>(pPvConexao->Banco());
  pConsulta->setForwardOnly(true);
  Executa(*pConsulta);
  if (!pConsulta->isSelect())
    throw EDatabaseError(QStringLiteral("%1: O comando não retornou um conjunto de registros.").arg(Name()));
  pPvLeitor = std::make_unique<TLeitorLinhas>(*pConsulta);
  bPvEof = !pConsulta->next();
  // A false next() means either no rows or a failed fetch; only the error tells them apart.
  if (bPvEof && pConsulta->lastError().isValid())
    throw EDatabaseError(TextoErroSQL(pConsulta->lastError()));
  bPvNoPrimeiro = true;
  // Kept only now, so an opening that raised leaves Active() false.
  pPvConsulta = std::move(pConsulta);
  if (AfterOpen)
    AfterOpen(this);
}

void TSQLDataSet::Close()
{
  if (pPvConsulta)
    pPvConsulta->finish();
  pPvConsulta.reset();
  pPvLeitor.reset();
  bPvEof = true;
}

TFieldDefs& TSQLDataSet::Campos()
{
  if (!pPvLeitor)
    throw EDatabaseError(QStringLiteral("%1: O dataset está fechado.").arg(Name()));
  return pPvLeitor->Campos();
}

// The pointer lasts until the dataset closes, which First may also do.
TFieldDef* TSQLDataSet::FindCampo(const QString& sNome)
{
  for (TFieldDef& def : Campos())
    if (def.Name.compare(sNome, Qt::CaseInsensitive) == 0)
      return &def;
  return nullptr;
}

void TSQLDataSet::Next()
{
  if (!pPvConsulta || bPvEof)
    return;
  bPvNoPrimeiro = false;
  bPvEof = !pPvConsulta->next();
  if (bPvEof && pPvConsulta->lastError().isValid())
    throw EDatabaseError(TextoErroSQL(pPvConsulta->lastError()));
}

void TSQLDataSet::First()
{
  // An empty result never leaves the first position, so it is not run again.
  if (!pPvConsulta || bPvNoPrimeiro)
    return;
  Close();
  Open();
}

QVariant TSQLDataSet::Valor(int iCampo) const
{
  if (!pPvConsulta || bPvEof)
    return QVariant();
  return pPvLeitor->Valor(*pPvConsulta, iCampo);
}

void TSQLDataSet::LeRestante(std::vector<QVariant>& vDestino)
{
  if (!pPvConsulta)
    return;
  // The current row is already fetched, so it is appended before advancing: with three rows and
  // one Next done, rows two and three are added.
  while (!bPvEof) {
    bPvNoPrimeiro = false;
    pPvLeitor->LeLinha(*pPvConsulta, vDestino);
    bPvEof = !pPvConsulta->next();
  }
  if (pPvConsulta->lastError().isValid())
    throw EDatabaseError(TextoErroSQL(pPvConsulta->lastError()));
}

int TSQLDataSet::ExecSQL(bool bExecDirect)
{
  if (!pPvConexao)
    throw EDatabaseError(QStringLiteral("%1: Conexão não informada.").arg(Name()));
  Close();
  QSqlQuery q(pPvConexao->Banco());
  if (bExecDirect)
    ExecutaComandoQt(q, sPvComando, {});
  else
    Executa(q);
  // Read before finish() ends the query.
  const int iLinhas = q.numRowsAffected();
  q.finish();
  return iLinhas;
}
