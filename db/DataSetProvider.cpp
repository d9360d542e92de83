/*
 * Reads rows from a SQL dataset into packets and writes a delta back as one insert, update or
 * delete per change. GetRecords and Execute pass through PreparaDataSet, which leaves the client's
 * command and parameters in the shared SQL dataset; Tabela later reads the table from that same
 * text. ApplyUpdates builds each statement with MontaComando and Condicao, runs it, and collects
 * refusals together with the current row from LeAtuais. It ends a transaction only when it began
 * it itself; in a caller's transaction it goes back to a savepoint at most.
 */
#include "db/DataSetProvider.h"

#include "app/DialetoBanco.h"

#include <QRegularExpression>

namespace {

QString Aspas(const QString& sNome)
{
  // Inner quotes are doubled so they cannot end the identifier early: a"b becomes "a""b".
  QString s = sNome;
  s.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

QString IdentificadorSQL(const QString& sNome)
{
  // At most one dot is accepted: OWNER.CLIENTE stays plain, while a name with a space or two dots
  // is quoted as a single identifier.
  static const QRegularExpression reSimples(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
  static const QRegularExpression reCitado(QStringLiteral("^\"([^\"]|\"\")+\"$"));
  if (reSimples.match(sNome).hasMatch() || reCitado.match(sNome).hasMatch())
    return sNome;
  return Aspas(sNome);
}

QString IdentificadorExatoSQL(const QString& sNome)
{
  // Databases such as Firebird and Oracle fold unquoted names to upper case, so CLIENTE may go
  // plain but Cliente needs quotes to be found. A dot is not accepted here, since the name is a
  // single column or table.
  static const QRegularExpression reMaiusculo(QStringLiteral("^[A-Z_][A-Z0-9_$]*$"));
  return reMaiusculo.match(sNome).hasMatch() ? sNome : Aspas(sNome);
}

TDataSetProvider::TDataSetProvider(const QString& sNome, TSQLDataSet* pDataSet, QObject* pOwner)
    : QObject(pOwner), pPvDataSet(pDataSet)
{
  setObjectName(sNome);
}

void TDataSetProvider::PreparaDataSet(const QString& sComando, const TParams& params)
{
  // An empty command keeps the text already in the SQL dataset. Parameters the client does not
  // send keep their values too.
  if (AllowCommandText && !sComando.isEmpty())
    pPvDataSet->SetCommandText(sComando);
  // The client's parameters, when it sends any, decide the values (an unassigned one included).
  if (params.Count() > 0)
    for (TParam& p : pPvDataSet->Params())
      if (const TParam* pCliente = params.FindParam(p.Name))
        p = *pCliente;
}

TPacoteDados TDataSetProvider::GetRecords(const QString& sComando, const TParams& params)
{
  // The SQL dataset is shared by successive calls, so a result left open is closed before its
  // command changes.
  pPvDataSet->Close();
  PreparaDataSet(sComando, params);
  TPacoteDados pacote;
  try {
    pPvDataSet->Open();
    pacote.lCampos = pPvDataSet->Campos();
    pPvDataSet->LeRestante(pacote.vValores);
  } catch (...) {
    // A failed open or read must not leave the dataset open for the next call; the error itself
    // goes on to the caller.
    pPvDataSet->Close();
    throw;
  }
  pPvDataSet->Close();
  return pacote;
}

void TDataSetProvider::Execute(const QString& sComando, const TParams& params)
{
  PreparaDataSet(sComando, params);
  pPvDataSet->ExecSQL();
  // Not reached when ExecSQL raises, so the handler runs only after a successful command.
  if (AfterExecute)
    AfterExecute(this);
}

QString TDataSetProvider::Tabela()
{
  QString sTabela;
  if (OnGetTableName)
    OnGetTableName(this, pPvDataSet, sTabela);
  if (sTabela.isEmpty()) {
    // The first match counts: "select * from CLIENTE c" gives CLIENTE. A quoted name is captured
    // with its quotes, which IdentificadorSQL later lets through unchanged.
    static const QRegularExpression reFrom(QStringLiteral("\\bfrom\\s+(\"(?:[^\"]|\"\")+\"|[A-Za-z0-9_$.]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = reFrom.match(pPvDataSet->CommandText());
    if (m.hasMatch())
      sTabela = m.captured(1);
  }
  if (sTabela.isEmpty())
    throw EDatabaseError(QStringLiteral("%1: Não foi possível determinar a tabela de gravação.").arg(Name()));
  return sTabela;
}

namespace {

struct TComandoGravacao
{
  // Left empty when the change has nothing to write; ApplyUpdates then skips it.
  QString sTexto;
  // In the order of the "?" markers in the text.
  std::vector<QVariant> vValores;
};

bool CampoGravavel(const TFieldDef& def) { return def.FieldKind == fkData && (def.ProviderFlags & pfInUpdate); }

// The WHERE clause that locates the row of a change; empty when no field qualifies.
QString Condicao(const TDelta& delta, const TAlteracao& alt, TUpdateMode eModo, bool bSoChave,
                 std::vector<QVariant>& vValores)
{
  QString sCondicao;
  // Values are appended to vValores, never replacing what is there, so the caller must have added
  // those of earlier markers first. With ID 5 and a null NOME both in use, the result is "ID = ?
  // and NOME is null" and just the 5 is appended.
  for (size_t i = 0; i < delta.lCampos.size(); ++i) {
    const TFieldDef& def = delta.lCampos[i];
    if (def.FieldKind != fkData)
      continue;
    // bSoChave overrides the mode. Under upWhereChanged the size test lets a change without
    // assignment flags be located by its key fields alone.
    bool bUsa;
    if (bSoChave || eModo == upWhereKeyOnly)
      bUsa = def.ProviderFlags & pfInKey;
    else if (eModo == upWhereChanged)
      bUsa =
          (def.ProviderFlags & pfInKey) || (!TipoBlob(def.DataType) && i < alt.vAtribuido.size() && alt.vAtribuido[i]);
    else
      bUsa = (def.ProviderFlags & pfInWhere) && !TipoBlob(def.DataType);
    if (!bUsa)
      continue;
    if (!sCondicao.isEmpty())
      sCondicao += QLatin1String(" and ");
    const QVariant& v = alt.vAntigos[i];
    // In SQL a comparison "= NULL" is never true, so a null old value needs its own form and binds
    // nothing.
    if (v.isValid()) {
      sCondicao += IdentificadorExatoSQL(def.Name) + QLatin1String(" = ?");
      vValores.push_back(v);
    } else {
      sCondicao += IdentificadorExatoSQL(def.Name) + QLatin1String(" is null");
    }
  }
  return sCondicao;
}

TComandoGravacao MontaComando(const TDelta& delta, const TAlteracao& alt, const QString& sTabela, TUpdateMode eModo)
{
  TComandoGravacao cmd;
  const QString sAlvo = IdentificadorSQL(sTabela);
  switch (alt.eTipo) {
  case ukInsert: {
    QString sCampos, sMarcas;
    for (size_t i = 0; i < delta.lCampos.size(); ++i) {
      // Null fields are left out of the statement, which lets the column defaults of the database
      // apply.
      if (!CampoGravavel(delta.lCampos[i]) || !alt.vNovos[i].isValid())
        continue;
      if (!sCampos.isEmpty()) {
        sCampos += QLatin1String(", ");
        sMarcas += QLatin1String(", ");
      }
      sCampos += IdentificadorExatoSQL(delta.lCampos[i].Name);
      sMarcas += QLatin1Char('?');
      cmd.vValores.push_back(alt.vNovos[i]);
    }
    if (!sCampos.isEmpty())
      cmd.sTexto = QStringLiteral("insert into %1 (%2) values (%3)").arg(sAlvo, sCampos, sMarcas);
    break;
  }
  case ukModify: {
    QString sAtribuicoes;
    for (size_t i = 0; i < delta.lCampos.size(); ++i) {
      // An edit needs one assignment flag per field. Unlike in an insert, a null new value is
      // written here, since the user may have cleared the field.
      if (!CampoGravavel(delta.lCampos[i]) || !alt.vAtribuido[i])
        continue;
      if (!sAtribuicoes.isEmpty())
        sAtribuicoes += QLatin1String(", ");
      sAtribuicoes += IdentificadorExatoSQL(delta.lCampos[i].Name) + QLatin1String(" = ?");
      cmd.vValores.push_back(alt.vNovos[i]);
    }
    if (sAtribuicoes.isEmpty())
      break;
    // Called after the assignments so the values match the markers: setting NOME to B where ID is
    // 7, by key, gives "set NOME = ? where ID = ?" with B, 7.
    const QString sCondicao = Condicao(delta, alt, eModo, false, cmd.vValores);
    // Without a condition the update would reach the whole table, so the change is refused
    // instead.
    if (sCondicao.isEmpty())
      throw EDatabaseError(QStringLiteral("Não foi possível localizar o registro: nenhuma chave definida."));
    cmd.sTexto = QStringLiteral("update %1 set %2 where %3").arg(sAlvo, sAtribuicoes, sCondicao);
    break;
  }
  case ukDelete: {
    const QString sCondicao = Condicao(delta, alt, eModo, false, cmd.vValores);
    if (sCondicao.isEmpty())
      throw EDatabaseError(QStringLiteral("Não foi possível localizar o registro: nenhuma chave definida."));
    cmd.sTexto = QStringLiteral("delete from %1 where %2").arg(sAlvo, sCondicao);
    break;
  }
  }
  return cmd;
}

const QString sSavepointAplicacao = QStringLiteral("APLICA_ALTERACOES");

// The dialect of the connection's kind.
const TDialetoBanco& DialetoDaConexao(const TSQLConnection& con)
{
  // An unknown kind is turned into EDatabaseError, the type the callers of the provider already
  // handle.
  try {
    return TDialetoBanco::DoTipo(con.TipoBanco());
  } catch (const std::invalid_argument& e) {
    throw EDatabaseError(QString::fromUtf8(e.what()));
  }
}

// The row as the database holds it now, located by key; nothing when there is no key or no row.
std::optional<std::vector<QVariant>> LeAtuais(TSQLConnection* pCon, const TDelta& delta, const TAlteracao& alt,
                                              const QString& sTabela)
{
  if (alt.eTipo == ukInsert)
    return std::nullopt;
  std::vector<QVariant> vValores;
  // The key alone is used whatever the UpdateMode, because the other fields may be the very ones
  // another user changed.
  const QString sCondicao = Condicao(delta, alt, upWhereKeyOnly, true, vValores);
  if (sCondicao.isEmpty())
    return std::nullopt;
  QString sCampos;
  for (const TFieldDef& def : delta.lCampos) {
    if (!sCampos.isEmpty())
      sCampos += QLatin1String(", ");
    // Fields that are not table columns are selected as null, so value i of the row still belongs
    // to field i of the delta.
    sCampos += def.FieldKind == fkData ? IdentificadorExatoSQL(def.Name) : QStringLiteral("null");
  }
  try {
    QSqlQuery q(pCon->Banco());
    q.setForwardOnly(true);
    ExecutaComandoQt(q, QStringLiteral("select %1 from %2 where %3").arg(sCampos, IdentificadorSQL(sTabela), sCondicao),
                     vValores);
    if (!q.next())
      return std::nullopt;
    const TLeitorLinhas leitor(q);
    std::vector<QVariant> vAtuais;
    vAtuais.reserve(delta.lCampos.size());
    leitor.LeLinha(q, vAtuais);
    return vAtuais;
  } catch (const EDatabaseError&) {
    // The current row only adds to an error already caught; failing to read it must not replace
    // that error.
    return std::nullopt;
  }
}

} // namespace

TResultadoAplicacao TDataSetProvider::ApplyUpdates(const TDelta& delta, int iMaxErros)
{
  TResultadoAplicacao res;
  if (delta.Vazio())
    return res;
  TSQLConnection* pCon = pPvDataSet->SQLConnection();
  if (!pCon)
    throw EDatabaseError(QStringLiteral("%1: Conexão não informada.").arg(Name()));
  const QString sTabela = Tabela();
  const bool bPropria = !pCon->InTransaction();
  const int iTransacao = bPropria ? pCon->BeginTransaction() : 0;
  // Inside the caller's transaction, changes undone above the maximum go back to a savepoint
  // set before the first of them; the caller's transaction goes on. It is set only where the
  // apply can write a change and still pass its maximum, which takes maximum + 1 refused changes
  // besides the written one (a refused statement writes nothing). With no maximum nothing is
  // ever undone.
  const TDialetoBanco* pDialeto = nullptr;
  // With a maximum of 0 two changes are needed, with 1 three. A single change under maximum 0 is
  // either written without error or refused with nothing to undo.
  if (!bPropria && iMaxErros >= 0 && delta.vAlteracoes.size() > size_t(iMaxErros) + 1) {
    pDialeto = &DialetoDaConexao(*pCon);
    pCon->ExecuteDirect(pDialeto->AbreSavepoint(sSavepointAplicacao));
  }
  // With 0 the loop stops at the first refusal, with 2 at the third, and with -1 it runs to the
  // end.
  auto excedeu = [&] { return iMaxErros != -1 && res.iErros > iMaxErros; };
  {
    // The block destroys the query before the transaction is committed or rolled back below.
    QSqlQuery q(pCon->Banco());
    for (size_t i = 0; i < delta.vAlteracoes.size() && !excedeu(); ++i) {
      const TAlteracao& alt = delta.vAlteracoes[i];
      try {
        const TComandoGravacao cmd = MontaComando(delta, alt, sTabela, UpdateMode);
        if (cmd.sTexto.isEmpty())
          continue;
        ExecutaComandoQt(q, cmd.sTexto, cmd.vValores);
        // Read before finish, which ends the statement. Qt answers -1 when the count is unknown,
        // and that passes as a success.
        const int iLinhas = q.numRowsAffected();
        q.finish();
        // Raised inside the try so that a missing row takes the same path as a statement the
        // database refused.
        if (iLinhas == 0 && alt.eTipo != ukInsert)
          throw EDatabaseError(QStringLiteral("Registro não encontrado ou alterado por outro usuário."));
      } catch (const EDatabaseError& e) {
        q.finish();
        TErroAplicacao erro;
        erro.iAlteracao = int(i);
        erro.sMensagem = e.Mensagem();
        erro.vAtuais = LeAtuais(pCon, delta, alt, sTabela);
        res.vErros.push_back(std::move(erro));
        ++res.iErros;
      }
    }
  }
  res.bDesfeito = excedeu();
  // Without a savepoint, passing the maximum in a caller's transaction means that all changes were
  // refused, so nothing is left to undo.
  if (pDialeto && res.bDesfeito) {
    try {
      pCon->ExecuteDirect(pDialeto->DesfazSavepoint(sSavepointAplicacao));
    } catch (const EDatabaseError& e) {
      // The changes written stay in the caller's transaction: the apply cannot answer.
      throw EDatabaseError(
          QStringLiteral("%1: Não foi possível desfazer as alterações gravadas: %2").arg(Name(), e.Mensagem()));
    }
  }
  if (bPropria) {
    if (res.bDesfeito) {
      pCon->Rollback(iTransacao);
    } else {
      try {
        pCon->Commit(iTransacao);
      } catch (const EDatabaseError& e) {
        // A failed commit may leave the transaction open, and it must not stay so for the next
        // user of the connection.
        if (pCon->InTransaction())
          pCon->Rollback(iTransacao);
        // Nothing was kept, so each change is reported once with the commit's message. With three
        // changes and one earlier refusal, the list goes from one entry to three, even when no
        // maximum was set.
        res.vErros.clear();
        for (size_t i = 0; i < delta.vAlteracoes.size(); ++i)
          res.vErros.push_back(TErroAplicacao{int(i), e.Mensagem(), QString(), std::nullopt});
        res.iErros = int(res.vErros.size());
        res.bDesfeito = true;
      }
    }
  }
  return res;
}
