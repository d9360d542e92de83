/*
 * Builds two client datasets over GER_MENSAGEM, one for the messages a user received and one for
 * those the user sent, both from a start date on. The constructor makes them through the same
 * factory, which chains query, provider and client dataset and differs only in the SQL and the
 * login column. Rows are read through Abre, which sets the period and the user first. Each row
 * gets calculated fields telling whether it was read and in which box it belongs, and each post is
 * offered to the change log.
 */
#include "modules/geral/correio/DadosCorreio.h"

#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "db/DataSetProvider.h"
#include "db/ReconcileError.h"

TDadosCorreio::TDadosCorreio(TdmGeral& geral) : QObject(&geral), geralPv(geral)
{
  setObjectName(QStringLiteral("dadosCorreio"));
  cdsMensagemRec = Cria(QStringLiteral("MensagemRec"),
                        QStringLiteral("select M.*, (select U.LOGIN from GER_USUARIO U where U.USUARIO = "
                                       "M.USUARIO_ORIGEM) ENVIADOPOR from GER_MENSAGEM M where M.DTA_MENSAGEM >= "
                                       ":DataIni and M.USUARIO_DESTINO = :Usuario"),
                        "ENVIADOPOR");
  cdsMensagemEnv = Cria(QStringLiteral("MensagemEnv"),
                        QStringLiteral("select M.*, (select U.LOGIN from GER_USUARIO U where U.USUARIO = "
                                       "M.USUARIO_DESTINO) ENVIADOPARA from GER_MENSAGEM M where M.DTA_MENSAGEM >= "
                                       ":DataIni and M.USUARIO_ORIGEM = :Usuario"),
                        "ENVIADOPARA");
}

TDadosCorreio& TDadosCorreio::Do(TdmGeral& geral)
{
  // The lookup relies on the object name set in the constructor: if the two differed, each call
  // would create another instance. The new object is a child of geral, which frees it.
  if (auto* p = geral.findChild<TDadosCorreio*>(QStringLiteral("dadosCorreio"), Qt::FindDirectChildrenOnly))
    return *p;
  return *new TDadosCorreio(geral);
}

void TDadosCorreio::Abre(TClientDataSet* cds, const QDateTime& dDataIni, int iUsuario)
{
  // Closed first so that Open runs the query again with the new values. The start date is
  // inclusive, as the SQL compares with >=.
  cds->Close();
  cds->Params().ParamByName(QStringLiteral("DataIni")).SetAsDateTime(dDataIni);
  cds->Params().ParamByName(QStringLiteral("Usuario")).SetAsInteger(iUsuario);
  cds->Open();
}

TClientDataSet* TDadosCorreio::Cria(const QString& sNome, const QString& sComando, const char* sLogin)
{
  auto* sds = new TSQLDataSet(this);
  sds->setObjectName(QStringLiteral("sds") + sNome);
  sds->SetSQLConnection(geralPv.Conexao().SQLConnection());
  sds->SetCommandText(sComando);
  const QString sCampoLogin = QString::fromLatin1(sLogin);
  sds->AfterOpen = [sCampoLogin](TSQLDataSet* ds) {
    // The login comes from a subselect and is no column of GER_MENSAGEM, so it must stay out of
    // the generated updates.
    for (TFieldDef& def : ds->Campos())
      def.ProviderFlags = def.Name == sCampoLogin ? 0u : pfInUpdate;
    // These three columns together identify a message. With upWhereKeyOnly an update finds its row
    // by them alone, so a change made meanwhile to another column does not block it.
    for (const char* sChave : {"DTA_MENSAGEM", "USUARIO_ORIGEM", "USUARIO_DESTINO"})
      if (TFieldDef* def = ds->FindCampo(QString::fromLatin1(sChave)))
        def->ProviderFlags = pfInUpdate | pfInWhere | pfInKey;
  };
  auto* dsp = new TDataSetProvider(QStringLiteral("dsp") + sNome, sds, this);
  dsp->UpdateMode = upWhereKeyOnly;
  dsp->OnGetTableName = [](TDataSetProvider*, TSQLDataSet*, QString& sTabela) {
    sTabela = QStringLiteral("GER_MENSAGEM");
  };

  auto* cds = new TClientDataSet(this);
  cds->SetName(QStringLiteral("cds") + sNome);
  cds->SetProvider(dsp);
  cds->SetCommandText(sComando);
  cds->Params().CreateParam(ftDateTime, QStringLiteral("DataIni"));
  cds->Params().CreateParam(ftInteger, QStringLiteral("Usuario"));
  const std::pair<const char*, TFieldType> Campos[] = {{"USUARIO_ORIGEM", ftInteger}, {"USUARIO_DESTINO", ftInteger},
                                                       {"DTA_MENSAGEM", ftDateTime},  {"ASSUNTO", ftString},
                                                       {"MENSAGEM", ftMemo},          {"SITUACAO", ftString},
                                                       {"SITUACAO_ORIGEM", ftString}};
  for (const auto& [sCampo, eTipo] : Campos)
    cds->CriaCampo(TFieldDef{QString::fromLatin1(sCampo), eTipo, eTipo == ftString ? 40 : 0});
  cds->CriaCampo(TFieldDef{sCampoLogin, ftString, 30});
  cds->FieldByName(QStringLiteral("ASSUNTO"))->SetDisplayLabel(QStringLiteral("Assunto"));
  cds->FieldByName(QStringLiteral("DTA_MENSAGEM"))->SetDisplayLabel(QStringLiteral("Data/Hora"));
  // Calculated on the client and absent from the table, hence without provider flags.
  for (const char* sCalculado : {"LIDA", "CAIXA"}) {
    TFieldDef def{QString::fromLatin1(sCalculado), ftString, 1};
    def.FieldKind = fkCalculated;
    def.ProviderFlags = 0;
    cds->CriaCampo(def);
  }
  cds->FieldByName(QStringLiteral("LIDA"))->SetDisplayLabel(QStringLiteral("Lida"));
  // The login column's name also selects the box rule below; renaming it in the constructor alone
  // would make received messages follow the rule for sent ones.
  const bool bRecebidas = sLogin == QLatin1String("ENVIADOPOR");
  cds->OnCalcFields = [bRecebidas](TClientDataSet* d) {
    const QString sSituacao = d->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    // Any status other than N counts as read, a null one included.
    d->FieldByName(QStringLiteral("LIDA"))->SetAsString(sSituacao == u"N" ? QStringLiteral("N") : QStringLiteral("S"));
    QString sCaixa;
    // A sent message is in box V only while SITUACAO_ORIGEM is null; any value there leaves the
    // box empty.
    if (!bRecebidas)
      sCaixa = d->FieldByName(QStringLiteral("SITUACAO_ORIGEM"))->IsNull() ? QStringLiteral("V") : QString();
    else if (sSituacao == u"N" || sSituacao == u"L")
      sCaixa = QStringLiteral("E");
    else if (sSituacao == u"E")
      sCaixa = QStringLiteral("L");
    d->FieldByName(QStringLiteral("CAIXA"))->SetAsString(sCaixa);
  };
  // Writes are audited in the change log: key of date, origin and destination.
  cds->BeforePost = [this](TClientDataSet* d) {
    // Without a log handler the post goes on unlogged.
    if (!geralPv.GravaLogAlteracao)
      return;
    // For origin 7 and destination 12 the key is the date's text followed by -7-12.
    const QString sChave = QStringList{d->FieldByName(QStringLiteral("DTA_MENSAGEM"))->AsString(),
                                       d->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsString(),
                                       d->FieldByName(QStringLiteral("USUARIO_DESTINO"))->AsString()}
                               .join(u'-');
    const TAplicacao& apl = geralPv.Aplicacao();
    // The state still tells an insert (I) from an edit (A) here, before the post ends it.
    geralPv.GravaLogAlteracao(d, QStringLiteral("GER_MENSAGEM"), sChave,
                              d->State() == dsInsert ? QStringLiteral("I") : QStringLiteral("A"), apl.Empresa(),
                              apl.Revenda());
  };
  cds->OnReconcileError = [](TClientDataSet* d, TUpdateKind k, const EReconcileError& e,
                             std::vector<std::pair<int, QVariant>>* c) { return TrataErroReconciliacao(d, k, e, c); };
  return cds;
}
