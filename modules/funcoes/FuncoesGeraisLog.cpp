// Change log of master records (GER_LOG_CADASTROS with its items) and the error log rows that
// callers report themselves (GER_LOG_ERRO).
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/FiltrosSql.h"
#include "db/Conexao.h"
#include "db/DataModulo.h"
#include "db/SQLConnection.h"
#include "modules/geral/Geral.h"

namespace {

constexpr qsizetype iTamanhoMaximoLogado = 400;

// A text as a literal of the statement; an empty text stays an empty literal.
QString TextoCitado(const QString& s) { return QuotedStr(s); }

// A text of GER_LOG_ERRO: null when blank, else the untrimmed text.
QString TextoOuNuloSeEmBranco(const QString& s)
{
  return s.trimmed().isEmpty() ? QStringLiteral("null") : QuotedStr(s);
}

} // namespace

void TFuncoesGeraisLog::GravaLogAlteracao(TClientDataSet* DataSet, const QString& sPfTabela, const QString& sPfChave,
                                          const QString& sPfTipo, int pEmpresa, int pRevenda)
{
  if (pEmpresa == -1)
    pEmpresa = pPvAplicacao->Empresa();
  if (pRevenda == -1)
    pRevenda = pPvAplicacao->Revenda();
  const bool bInclusao = sPfTipo == u"I";
  const bool bExclusao = sPfTipo == u"E";
  const bool bAtendimento = sPfTabela == u"OFI_ATENDIMENTO";

  // The logged fields: name, value before, value after.
  struct TItemLog
  {
    QString sCampo, sAnterior, sAtual;
  };
  std::vector<TItemLog> vItens;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* campo = DataSet->Fields(i);
    if (campo->FieldKind() != fkData)
      continue;
    QString sAnterior = ValorComoTexto(campo->OldValue());
    QString sAtual = campo->AsString();
    if (bExclusao)
      sAtual.clear();
    if (bInclusao) {
      sAnterior.clear();
      // An insertion logs its first non-empty field only (OFI_ATENDIMENTO: its department).
      if (bAtendimento ? campo->FieldName().compare(u"DEPARTAMENTO", Qt::CaseInsensitive) != 0 : !vItens.empty())
        sAtual.clear();
    }
    if (sAnterior.size() > iTamanhoMaximoLogado || sAtual.size() > iTamanhoMaximoLogado || sAnterior == sAtual)
      continue;
    vItens.push_back({campo->FieldName(), sAnterior, sAtual});
  }
  if (vItens.empty())
    return;

  QDateTime dtAlteracao;
  try {
    dtAlteracao = pPvGeral->DataHoraBD(false, true);
  } catch (const std::exception&) {
    // The clock reports its own failure.
    return;
  }
  // The header, its number and its items go together on a connection of their own: a rollback
  // of the caller's transaction keeps the trail, and a failure leaves neither half (its error
  // is kept and logged by the connection).
  pPvConexao->GravaEmConexaoPropria(
      [&](TSQLConnection& con) {
        const int iLog = pPvGeral->BuscaProximoNumeroTran(&con, 1, 1, QStringLiteral("GER_LOG_CADASTROS"),
                                                          QStringLiteral("LOG_CADASTROS"), 1);
        if (iLog <= 0)
          throw EDatabaseError(QStringLiteral("Não foi possível numerar o log de alterações [%1].").arg(sPfTabela));
        con.ExecuteDirect(
            QStringLiteral("insert into GER_LOG_CADASTROS (LOG_CADASTROS, EMPRESA, REVENDA, USUARIO, DTA_ALTERACAO, "
                           "TIPO_ALTERACAO, TABELA) values (%1, %2, %3, %4, %5, %6, %7)")
                .arg(iLog)
                .arg(pEmpresa)
                .arg(pRevenda)
                .arg(pPvAplicacao->Usuario())
                .arg(DataHoraPSql(pPvAplicacao->BancoDados(), dtAlteracao), TextoCitado(sPfTipo),
                     TextoCitado(sPfTabela)));
        for (const TItemLog& item : vItens)
          con.ExecuteDirect(QStringLiteral("insert into GER_LOG_CADASTROS_ITENS (LOG_CADASTROS, CAMPO, VALOR_ANTERIOR, "
                                           "VALOR_ATUAL, CONTEUDO_CHAVE) values (%1, %2, %3, %4, %5)")
                                .arg(iLog)
                                .arg(TextoCitado(item.sCampo), TextoCitado(item.sAnterior), TextoCitado(item.sAtual),
                                     TextoCitado(sPfChave)));
      },
      "GravaLogAlteracao");
}

QString TFuncoesGeraisLog::ChaveDosAgregados(TClientDataSet* DataSet) const
{
  QStringList lValores;
  for (const TAggregate& agregado : DataSet->Aggregates()) {
    const QString& sAgregado = agregado.AggregateName;
    if (!sAgregado.contains(u"CHAVE:"))
      continue;
    const QStringList lCampos = sAgregado.section(u':', 1, 1).split(u';');
    for (const QString& sItem : lCampos) {
      const QString sCampo = sItem.trimmed();
      if (sCampo.isEmpty())
        break;
      lValores.append(DataSet->FieldByName(sCampo)->AsString());
    }
  }
  return lValores.join(u'-');
}

void TFuncoesGeraisLog::GravaLogAlteracaoBeforePost(TClientDataSet* DataSet)
{
  if (DataSet->State() != dsEdit && DataSet->State() != dsInsert)
    return;
  const QString sTabela = DataSet->Aggregates().Nome(0);
  if (sTabela.isEmpty())
    return;
  // Logged once the database took the change, at the apply of the dataset's owner.
  LogAposAplicar(
      DataSet, [this](TClientDataSet* d) { return ChaveDosAgregados(d); },
      [this, sTabela](TClientDataSet* alteracao, const QString& sChave, const QString& sTipo) {
        GravaLogAlteracao(alteracao, sTabela, sChave, sTipo, -1, -1);
      });
}

void TFuncoesGeraisLog::GravaLogAlteracaoAfterDelete(TClientDataSet* DataSet)
{
  if (DataSet->State() != dsBrowse)
    return;
  const QString sTabela = DataSet->Aggregates().Nome(0);
  if (sTabela.isEmpty())
    return;
  // Logged once the database took the deletion, at the apply of the dataset's owner, with the
  // deleted record's values.
  LogExclusaoAposAplicar(
      DataSet, [this](TClientDataSet* d) { return ChaveDosAgregados(d); },
      [this, sTabela](TClientDataSet* excluido, const QString& sChave, const QString& sTipo) {
        GravaLogAlteracao(excluido, sTabela, sChave, sTipo, -1, -1);
      });
}

bool TFuncoesGeraisLog::GravaLogErro(int PUsuario, const QString& PFormulario, const QString& PEMessage,
                                     const QString& PSQL, const QString& PMensagem, int PEmpresa, int PRevenda,
                                     const QString& pTrovDMS)
{
  QString sDataHora;
  try {
    sDataHora = DataHoraPSql(pPvAplicacao->BancoDados(), pPvConexao->DataHora(false, true));
  } catch (const EDatabaseError& e) {
    pPvConexao->SetMensagemErro(e.Mensagem());
    return false;
  }
  const bool bSemEmpresa = PEmpresa < 1 || PRevenda < 1;
  return pPvConexao->ExecutaDML(
      QStringLiteral("insert into GER_LOG_ERRO (USUARIO, DTA_ERRO, FORMULARIO, EMESSAGE, SQL, MENSAGEM, EMPRESA, "
                     "REVENDA, TROV_DMS) values (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
          .arg(QString::number(PUsuario), sDataHora, TextoOuNuloSeEmBranco(PFormulario),
               TextoOuNuloSeEmBranco(PEMessage), TextoOuNuloSeEmBranco(PSQL), TextoOuNuloSeEmBranco(PMensagem),
               bSemEmpresa ? QStringLiteral("null") : QString::number(PEmpresa),
               bSemEmpresa ? QStringLiteral("null") : QString::number(PRevenda), QuotedStr(pTrovDMS)));
}
