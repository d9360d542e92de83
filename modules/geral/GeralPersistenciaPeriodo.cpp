// Export periods and screen snapshots of the general module. Every value reaches the database
// bound; each save is one transaction, its identifiers read inside it.
#include "modules/geral/Geral.h"
#include "modules/geral/GeralPersistencia.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"
#include "db/Conexao.h"
#include "db/Marshal.h"
#include "db/ObjetosPrograma.h"
#include "ui/DatePicker.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

#include <set>

using namespace GeralPersistencia;

namespace {

// The stored file name reduced to a plain name: no folder, nothing that climbs out of one.
QString NomeSimples(const QString& sNome)
{
  // Backslashes are turned first because QFileInfo treats them as separators only on Windows.
  // "C:\temp\a.txt" becomes "C:/temp/a.txt" and then "a.txt"; a name ending in a separator gives
  // an empty string.
  const QString s = QFileInfo(QString(sNome).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName().trimmed();
  // An empty result tells EscreveArquivo that there is no usable name, and it writes nothing.
  return s == QLatin1String(".") || s == QLatin1String("..") ? QString() : s;
}

// The folder with its final separator ("\" or "/" kept as given).
QString PastaComSeparador(const QString& sPasta)
{
  // A blank folder would come out as "/", the root, so both BaixaArquivoPeriodo methods return
  // before calling this with one.
  const QString s = sPasta.trimmed();
  return s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/')) ? s : s + QLatin1Char('/');
}

// Writes the file stored for a movement and returns its full path. An empty string means no row or
// no usable name; a file that cannot be written raises EDatabaseError. sPasta must already end in
// a separator, since the name is simply appended.
QString EscreveArquivo(TdmConexao& con, qint64 iMovimentacao, const QString& sPasta)
{
  const TPacoteDados p = Consulta(
      con, QStringLiteral("select ARQUIVO, NOME_ARQUIVO from GER_PERIODO_MOV_ARQ where ID_PERIODO_MOVIMENTACAO = :P1"),
      {iMovimentacao});
  if (p.Linhas() == 0)
    return QString();
  // vValores is one flat list, row after row in the order of the select: index 0 is ARQUIVO and
  // index 1 NOME_ARQUIVO of the first row. Only that row is used.
  const QString sNome = NomeSimples(p.vValores[1].toString());
  if (sNome.isEmpty())
    return QString();
  const QString sArquivo = sPasta + sNome;
  if (QString sErro; !SubstituiArquivo(sArquivo, p.vValores[0].toByteArray(), &sErro))
    throw EDatabaseError(sErro);
  return sArquivo;
}

// Needs the alias GP in the statement and takes P1 to P5, so the value list must begin with
// company, branch, menu, start and end; further values continue at P6.
const QString sFaixa = QStringLiteral("GP.EMPRESA = :P1 and GP.REVENDA = :P2 and GP.MENU = :P3 and "
                                      "GP.DATA_INICIO = :P4 and GP.DATA_FIM = :P5");

} // namespace

qint64 GeralPersistencia::UltimaMovimentacao(TdmConexao& con, int iEmpresa, int iRevenda, int iMenu,
                                             const QDate& dInicio, const QDate& dFim, const QString& sStatusPeriodo,
                                             const QString& sStatusMovimentacao)
{
  // Without a period status, any period not in 'C' will do and six values are bound. With one, P7
  // joins as a seventh value. P7 comes before P6 in the text, which does no harm because Prepara
  // binds by name.
  const TPacoteDados p =
      Consulta(con,
               QStringLiteral("select GPV.ID from GER_PERIODO GP, GER_PERIODO_MOVIMENTACAO GPV where ") + sFaixa +
                   (sStatusPeriodo.isEmpty() ? QStringLiteral(" and GP.STATUS <> 'C'")
                                             : QStringLiteral(" and GP.STATUS = :P7")) +
                   QStringLiteral(" and GP.ID = GPV.ID_PERIODO and GPV.STATUS = :P6 order by GPV.ID desc"),
               sStatusPeriodo.isEmpty()
                   ? QVariantList{iEmpresa, iRevenda, iMenu, dInicio, dFim, sStatusMovimentacao}
                   : QVariantList{iEmpresa, iRevenda, iMenu, dInicio, dFim, sStatusMovimentacao, sStatusPeriodo});
  // Rows come with the highest ID first, so the first value is the latest movement; 0 tells the
  // callers that there is none.
  return p.Linhas() > 0 ? p.vValores[0].toLongLong() : 0;
}

// ---------------------------------------------------------------- saving

void TGeralPersistenciaUsuario::SalvaPeriodo(int piEmpresa, int piRevenda, int piMenu, const QDate& pdDataInicio,
                                             const QDate& pdDataFim, const QString& psStatus, QObject* PForm,
                                             const QString& pArquivo, bool pExibeTela)
{
  // The wait window goes away on every path, a failed save included.
  TJanelaAguarde aguarde(pExibeTela, QStringLiteral("Aguarde, salvando os dados para exportação..."),
                         QRect(50, 80, 400, 100), 14);
  // Any other status ends the call silently with nothing written. "F" may attach a file and "G" a
  // screen snapshot; "A" and "C" only change the status of a period that exists, and record the
  // movement.
  static const QStringList lStatus{QStringLiteral("F"), QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("G")};
  if (!lStatus.contains(psStatus))
    return;
  TdmConexao& con = *pPvConexao;
  ExigeObjetos(con, TRecursoBanco::PeriodosExportacao);
  const QVariantList lFaixa{piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim};
  // Declared after the wait window and therefore destroyed before it, so an unfinished transaction
  // of its own is rolled back before the window's destructor processes pending events.
  TTransacao transacao(con);
  // "G" is kept only on the movement, where CarregaConfTelaPeriodo looks for it; the period itself
  // goes to "A". A snapshot saved on a period in "F" therefore takes it out of "F", the status the
  // download by date range asks for.
  const QString sStatusPeriodo = psStatus == QLatin1String("G") ? QStringLiteral("A") : psStatus;
  // Periods in 'C' are not reused: after one, an "F" or "G" save for the same range starts a new
  // period. If several others match, the one with the lowest ID is taken.
  const TPacoteDados atual = Consulta(con,
                                      QStringLiteral("select GP.ID from GER_PERIODO GP where ") + sFaixa +
                                          QStringLiteral(" and GP.STATUS <> 'C' order by GP.ID"),
                                      lFaixa);
  int iPeriodo = 0;
  if (atual.Linhas() > 0) {
    iPeriodo = atual.vValores[0].toInt();
    Executa(con, QStringLiteral("update GER_PERIODO set STATUS = :P1 where ID = :P2"), {sStatusPeriodo, iPeriodo});
  } else {
    // There is no period to reopen or cancel. Leaving without Confirma is harmless, as nothing has
    // been written yet.
    if (psStatus == QLatin1String("A") || psStatus == QLatin1String("C"))
      return;
    iPeriodo = ProximoId(con, QStringLiteral("GER_PERIODO"));
    Executa(con,
            QStringLiteral("insert into GER_PERIODO (ID, EMPRESA, REVENDA, MENU, DATA_INICIO, DATA_FIM, STATUS, "
                           "DATA_INCLUSAO) values (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8)"),
            {iPeriodo, piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim, sStatusPeriodo,
             QDateTime::currentDateTime()});
  }
  // Each save that gets this far adds a movement of its own, with the status as it was passed;
  // files, snapshots and change logs hang on this ID.
  const int iMovimentacao = ProximoId(con, QStringLiteral("GER_PERIODO_MOVIMENTACAO"));
  Executa(con,
          QStringLiteral("insert into GER_PERIODO_MOVIMENTACAO (ID, ID_PERIODO, STATUS, USUARIO, DATA_INCLUSAO) "
                         "values (:P1, :P2, :P3, :P4, :P5)"),
          {iMovimentacao, iPeriodo, psStatus, pPvAplicacao->Usuario(), QDateTime::currentDateTime()});
  // A blank path or a file that does not exist is no error: the movement is saved without a file,
  // and a later download returns an empty string.
  if (psStatus == QLatin1String("F") && !pArquivo.trimmed().isEmpty() && QFileInfo::exists(pArquivo)) {
    // The export file is stored whatever its size (BaixaArquivoPeriodo writes it back whole): a
    // regular file, read a block at a time, and held whole here once. The save is one transaction
    // of the connection, and the database's Qt drivers take a blob's value whole (Firebird's writes
    // it to the engine a segment at a time, but from that one array); Firebird's client API, which
    // could take it a block at a time, writes a blob only into a transaction of its own, and Qt's
    // driver does not hand over the connection's.
    QByteArray baConteudo;
    // The buffer writes straight into baConteudo, so the array is complete once the copy returns
    // and needs no flush before it is bound.
    QBuffer Conteudo(&baConteudo);
    Conteudo.open(QIODevice::WriteOnly);
    // A file that cannot be read whole aborts the save; the throw also undoes the period and
    // movement rows when the transaction was opened here.
    if (QString sMotivo; !CopiaConteudo(pArquivo, Conteudo, sMotivo))
      throw EDatabaseError(sMotivo);
    Executa(con,
            QStringLiteral("insert into GER_PERIODO_MOV_ARQ (ID, ID_PERIODO_MOVIMENTACAO, NOME_ARQUIVO, ARQUIVO) "
                           "values (:P1, :P2, :P3, :P4)"),
            {ProximoId(con, QStringLiteral("GER_PERIODO_MOV_ARQ")), iMovimentacao, QFileInfo(pArquivo).fileName(),
             baConteudo});
  }
  if (psStatus == QLatin1String("G") && PForm) {
    // Must run before the new snapshot is inserted: the first row is then the latest earlier one,
    // whose text SalvaTela compares with the screen.
    const TPacoteDados anterior = Consulta(
        con,
        QStringLiteral("select GPMC.CONFIGURACAO, GPMC.ID, GPMC.ID_PERIODO_MOVIMENTACAO from GER_PERIODO_MOVIMENTACAO "
                       "GPM, GER_PERIODO_MOV_CONFTELA GPMC where GPM.ID_PERIODO = :P1 and GPM.ID = "
                       "GPMC.ID_PERIODO_MOVIMENTACAO and GPMC.TIPO = 'T' order by GPM.ID desc"),
        {iPeriodo});
    const QString sAnterior = anterior.Linhas() > 0 ? anterior.vValores[0].toString() : QString();
    // The delete further down goes by movement, so the old snapshot's 'T' row and its 'C' rows
    // leave together, while its rows in GER_PERIODO_MOV_LOG stay. 0 means there was no earlier
    // snapshot and skips the delete.
    const int iMovAnterior = anterior.Linhas() > 0 ? anterior.vValores[2].toInt() : 0;
    // SalvaTela itself writes the dataset rows and the change log under the new movement; only the
    // text of the plain controls comes back, to be stored as the 'T' row.
    const QString sTexto = SalvaTela(PForm, iMovimentacao, sAnterior);
    Executa(con,
            QStringLiteral("insert into GER_PERIODO_MOV_CONFTELA (ID, ID_PERIODO_MOVIMENTACAO, TIPO, CAMPO, "
                           "CONFIGURACAO) values (:P1, :P2, 'T', '', :P3)"),
            {ProximoId(con, QStringLiteral("GER_PERIODO_MOV_CONFTELA")), iMovimentacao, sTexto});
    // A period keeps only its latest snapshot.
    if (iMovAnterior != 0)
      Executa(con, QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO = :P1"),
              {iMovAnterior});
  }
  transacao.Confirma();
}

QString TGeralPersistenciaUsuario::SalvaTela(QObject* PForm, int iMovimentacao, const QString& sAnterior)
{
  TdmConexao& con = *pPvConexao;
  QString sTexto;
  // Logs one control whose value differs from the earlier snapshot. On a first snapshot, or for a
  // control the earlier one lacks, there is nothing to compare and nothing is logged.
  auto registraMudanca = [&](QObject* o, TClasse c, const QString& sChave, const QString& sRotulo,
                             const QString& sNovo) {
    QString sVelho;
    if (sAnterior.trimmed().isEmpty() || !LeEntrada(sAnterior, sChave, sVelho) || sVelho == sNovo)
      return;
    QString sMostraVelho = sVelho, sMostraNovo = sNovo;
    // Radio groups and combo boxes are stored as an index, so "0" to "2" is logged as the texts of
    // items 0 and 2. Both texts come from the items present now; -1, no selection, is logged as an
    // empty text.
    if (c == cGrupoRadio || c == cCombo) {
      bool bOk = false;
      const int iVelho = sVelho.toInt(&bOk);
      sMostraVelho = bOk && iVelho >= 0 ? TextoItem(o, c, iVelho) : QString();
      const int iNovo = sNovo.toInt();
      sMostraNovo = iNovo >= 0 ? TextoItem(o, c, iNovo) : QString();
    } else if (c == cCheckBox || c == cListaMarcavel) {
      auto mostra = [](const QString& s) {
        return s == QLatin1String("True") ? QStringLiteral("Marcado") : QStringLiteral("Desmarcado");
      };
      sMostraVelho = mostra(sVelho);
      sMostraNovo = mostra(sNovo);
    }
    Executa(con,
            QStringLiteral("insert into GER_PERIODO_MOV_LOG (ID, ID_PERIODO_MOVIMENTACAO, TIPO, CAMPO, "
                           "VALOR_ANTERIOR, VALOR_ATUAL) values (:P1, :P2, 'A', :P3, :P4, :P5)"),
            {ProximoId(con, QStringLiteral("GER_PERIODO_MOV_LOG")), iMovimentacao, sRotulo, sMostraVelho, sMostraNovo});
  };
  // Two grids over one dataset must not store its rows twice, so each dataset is remembered once
  // it has been written.
  std::set<const TClientDataSet*> lGravados;
  for (QObject* o : Componentes(PForm)) {
    if (TClientDataSet* cds = DataSetDaGrade(o)) {
      // One row per grid dataset, with its rows as JSON.
      if (lGravados.insert(cds).second)
        Executa(con,
                QStringLiteral("insert into GER_PERIODO_MOV_CONFTELA (ID, ID_PERIODO_MOVIMENTACAO, TIPO, CAMPO, "
                               "CONFIGURACAO) values (:P1, :P2, 'C', :P3, :P4)"),
                {ProximoId(con, QStringLiteral("GER_PERIODO_MOV_CONFTELA")), iMovimentacao, cds->Name(),
                 TSuperRttiContext().ToJson(cds).toString()});
      // Grids get no entry in the text; the restore finds their rows by the dataset's name kept in
      // CAMPO.
      continue;
    }
    const TClasse c = Classe(o);
    // A dataset component is skipped on its own account: its rows are stored only through a grid
    // that shows it.
    if (c == cNenhuma || c == cDataSet)
      continue;
    if (c == cListaMarcavel) {
      auto* l = static_cast<QListWidget*>(o);
      for (int i = 0; i < l->count(); ++i) {
        // A checkable list has one entry per item and none under its bare name: the second item of
        // lstX has the key lstX[1]. The restore builds the same keys, so an item is recognised by
        // its place, not by its text.
        const QString sChave = o->objectName() + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        const QString sValor =
            l->item(i)->checkState() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
        AcrescentaEntrada(sTexto, sChave, sValor);
        registraMudanca(o, c, sChave, Rotulo(o) + QStringLiteral(" Item: ") + l->item(i)->text(), sValor);
      }
      continue;
    }
    // The same string goes into the text and into the comparison, so a change of format in
    // ValorControle would show up as a change in the log.
    const QString sValor = ValorControle(o, c);
    AcrescentaEntrada(sTexto, o->objectName(), sValor);
    registraMudanca(o, c, o->objectName(), Rotulo(o), sValor);
  }
  return sTexto;
}

// ---------------------------------------------------------------- files and status

QString TGeralPersistenciaUsuario::BaixaArquivoPeriodo(int piEmpresa, int piRevenda, int piMenu,
                                                       const QDate& pdDataInicio, const QDate& pdDataFim,
                                                       const QString& pCaminhoArquivo)
{
  if (pCaminhoArquivo.trimmed().isEmpty())
    return QString();
  // Both the period and the movement must be in "F", so a period that has since moved to another
  // status yields no file here.
  const qint64 iMovimentacao = UltimaMovimentacao(*pPvConexao, piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim,
                                                  QStringLiteral("F"), QStringLiteral("F"));
  if (iMovimentacao == 0)
    return QString();
  return EscreveArquivo(*pPvConexao, iMovimentacao, PastaComSeparador(pCaminhoArquivo));
}

QString TGeralPersistenciaUsuario::BaixaArquivoPeriodo(double pdID_PERIODO_MOVIMENTACAO, const QString& pCaminhoArquivo)
{
  if (pCaminhoArquivo.trimmed().isEmpty())
    return QString();
  // Here the caller names the movement directly, so no status is checked. The ID arrives as a
  // double and any fraction is cut off.
  return EscreveArquivo(*pPvConexao, qint64(pdID_PERIODO_MOVIMENTACAO), PastaComSeparador(pCaminhoArquivo));
}

QString TGeralPersistenciaUsuario::BuscaSituacaoPeriodo(int piEmpresa, int piRevenda, int piMenu,
                                                        const QDate& pdDataInicio, const QDate& pdDataFim)
{
  const TPacoteDados p = Consulta(*pPvConexao,
                                  QStringLiteral("select GP.STATUS from GER_PERIODO GP where ") + sFaixa +
                                      QStringLiteral(" order by GP.ID desc"),
                                  {piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim});
  // The newest period of the range decides, one in 'C' included; an empty string means that the
  // range has no period.
  return p.Linhas() > 0 ? p.vValores[0].toString() : QString();
}

// ---------------------------------------------------------------- restoring

QString TGeralPersistenciaUsuario::CarregaConfTelaPeriodo(int piEmpresa, int piRevenda, int piMenu,
                                                          const QDate& pdDataInicio, const QDate& pdDataFim,
                                                          QObject* PForm)
{
  QString sResultado;
  // The empty period status accepts any period not in 'C'; the movement must be a "G", the kind
  // that carries a snapshot.
  const qint64 iMovimentacao = UltimaMovimentacao(*pPvConexao, piEmpresa, piRevenda, piMenu, pdDataInicio, pdDataFim,
                                                  QString(), QStringLiteral("G"));
  if (iMovimentacao == 0)
    return sResultado;
  TClientDataSet linhas;
  linhas.SetData(Consulta(*pPvConexao,
                          QStringLiteral("select TIPO, CAMPO, CONFIGURACAO from GER_PERIODO_MOV_CONFTELA "
                                         "where ID_PERIODO_MOVIMENTACAO = :P1"),
                          {iMovimentacao}));
  QString sTexto;
  QMap<QString, QString> lDataSets;
  // Sorts the rows by TIPO: the 'T' row gives the text of the plain controls, and the 'C' rows
  // give the JSON of each dataset under its name.
  for (int r = 0; r < linhas.RecordCount(); ++r) {
    if (linhas.Valor(r, 0).toString() == QLatin1String("T"))
      sTexto = linhas.Valor(r, 2).toString();
    else if (linhas.Valor(r, 0).toString() == QLatin1String("C"))
      lDataSets.insert(linhas.Valor(r, 1).toString(), linhas.Valor(r, 2).toString());
  }
  // Without the control text nothing is restored, not even datasets whose rows were found.
  if (sTexto.isEmpty())
    return sResultado;
  for (QObject* o : Componentes(PForm)) {
    const TClasse c = Classe(o);
    if (c == cNenhuma)
      continue;
    if (c == cDataSet) {
      if (!lDataSets.contains(o->objectName()))
        continue;
      sResultado = o->objectName();
      CarregaDataSet(static_cast<TClientDataSet*>(o), lDataSets.value(o->objectName()));
      continue;
    }
    // The list is emptied before its entry is looked up, so it ends up empty when the snapshot has
    // none.
    if (c == cLista)
      static_cast<QListWidget*>(o)->clear();
    // Overwritten on each turn, so the method returns the name of the last component it dealt
    // with, even if that one has no entry in the snapshot. An empty result means that nothing was
    // dealt with.
    sResultado = o->objectName();
    QString sValor;
    // A checkable list is let through because its entries are stored per item, and a search for
    // its bare name would always fail.
    if (c != cListaMarcavel && !LeEntrada(sTexto, o->objectName(), sValor))
      continue;
    if (c == cCombo || c == cData) {
      // A combo box index or a date that does not read is left alone.
      try {
        AplicaValor(o, c, sValor, sTexto);
      } catch (const std::exception&) {
      }
      continue;
    }
    if (c == cListaMarcavel) {
      // Item by item; items the snapshot lacks keep their state.
      auto* l = static_cast<QListWidget*>(o);
      for (int i = 0; i < l->count(); ++i)
        if (QString sItem;
            LeEntrada(sTexto, o->objectName() + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), sItem))
          l->item(i)->setCheckState(sItem == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
      continue;
    }
    // Such an exception leaves the method at once: controls already restored keep their new values
    // and the remaining ones are not reached.
    AplicaValor(o, c, sValor, sTexto); // a radio group or spin edit value that is no integer raises
  }
  return sResultado;
}

bool TGeralPersistenciaUsuario::PeriodoOK(TDatePicker* DatePicker)
{
  const QString sTexto = DatePicker->EditText();
  // This is the text of an empty date mask; it is refused without a message or a change of focus.
  if (sTexto == QLatin1String("  /  /    "))
    return false;
  if (IsDate(sTexto))
    return true;
  // The Tag property carries the state between calls and reads as 0 when it was never set. The
  // first invalid text shows the message and sets 1; the next only takes the focus back and sets
  // 0, so the message comes on every second refusal.
  const int iTag = DatePicker->property("Tag").toInt();
  if (iTag == 0) {
    MensagemDlg(QString::fromUtf8("Data da geração inválida."), mtInformation, mbOK);
    DatePicker->setFocus();
    DatePicker->setProperty("Tag", 1);
    return false;
  }
  if (iTag == 1) {
    DatePicker->setFocus();
    DatePicker->setProperty("Tag", 0);
    return false;
  }
  return true;
}
