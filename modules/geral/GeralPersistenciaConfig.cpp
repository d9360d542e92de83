// Screen configuration of the general module: a form put back from its period's latest snapshot
// or from a configuration file, and the file written from the snapshot.
#include "modules/geral/Geral.h"
#include "modules/geral/GeralPersistencia.h"

#include "app/GravacaoArquivo.h"
#include "app/LeituraArquivo.h"
#include "db/Conexao.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

using namespace GeralPersistencia;

namespace {

// Stands for a line break in the configuration file, where each entry must fit on one line. In
// escaped screen texts a "|" inside a value is stored as "\p", so a typed value cannot produce
// this mark.
const QString sCrLfArquivo = QStringLiteral("$|#");

// The latest snapshot movement of a range whose period is not closed; 0 when there is none.
qint64 UltimaFoto(TdmConexao& con, int e, int r, int m, const QDate& di, const QDate& df)
{
  // The empty period status asks for any period that is not closed; "G" selects the snapshot
  // movements.
  return UltimaMovimentacao(con, e, r, m, di, df, QString(), QStringLiteral("G"));
}

// The rows of a snapshot: CAMPO and CONFIGURACAO, in the order the database returns them.
TPacoteDados LinhasFoto(TdmConexao& con, qint64 iMovimentacao)
{
  return Consulta(con,
                  QStringLiteral("select TIPO, CAMPO, CONFIGURACAO from GER_PERIODO_MOV_CONFTELA "
                                 "where ID_PERIODO_MOVIMENTACAO = :P1"),
                  {iMovimentacao});
}

} // namespace

// A missing key and an empty value both give an empty text here. That is why the whole text is
// handed on next to the value in ConfiguraComponente.
QString TGeralPersistenciaUsuario::LeValor(const QString& ComponentName, const QString& Config)
{
  QString sValor;
  return LeEntrada(Config, ComponentName, sValor) ? sValor : QString();
}

// Catches errors per component, so one bad value, such as letters stored for a spin box, does not
// stop the callers' loops from restoring the other controls.
void TGeralPersistenciaUsuario::ConfiguraComponente(QObject* Component, const QString& ValorComp, const QString& Config)
{
  try {
    AplicaValor(Component, Classe(Component), ValorComp, Config);
  } catch (const std::exception&) {
    // A value of the wrong form leaves the component as it was.
  }
}

// Finds the latest snapshot, sorts its rows into the screen text and the dataset contents, then
// walks the form's components and applies to each its own part. A missing snapshot leaves the form
// untouched.
void TGeralPersistenciaUsuario::CarregaConfTelaPeriodoExt(int piEmpresa, int piRevenda, int piMenu,
                                                          const QDate& pdDataIni, const QDate& pdDataFim,
                                                          QObject* PForm)
{
  try {
    const qint64 iMovimentacao = UltimaFoto(*pPvConexao, piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim);
    if (iMovimentacao == 0)
      return;
    const TPacoteDados p = LinhasFoto(*pPvConexao, iMovimentacao);
    if (p.Linhas() == 0)
      return;
    QString sTexto;
    QMap<QString, QString> lDataSets;
    // The packet is one flat list with three values per row, in the order of the select: row 2 has
    // TIPO at 6, CAMPO at 7 and CONFIGURACAO at 8. A change to the columns in LinhasFoto must be
    // matched here and in GravaConfig. If a type "T" row or a dataset name repeats, the last one
    // read wins.
    for (int r = 0; r < p.Linhas(); ++r) {
      const QString sTipo = p.vValores[size_t(r) * 3].toString();
      if (sTipo == QLatin1String("T"))
        sTexto = p.vValores[size_t(r) * 3 + 2].toString();
      else if (sTipo == QLatin1String("C"))
        lDataSets.insert(p.vValores[size_t(r) * 3 + 1].toString(), p.vValores[size_t(r) * 3 + 2].toString());
    }
    for (QObject* o : Componentes(PForm)) {
      // A dataset has a row of its own, so its content is passed both as value and as text. The
      // other controls share the single screen text and are found in it by name.
      if (Classe(o) == cDataSet) {
        const QString sDados = lDataSets.value(o->objectName());
        ConfiguraComponente(o, sDados, sDados);
      } else {
        ConfiguraComponente(o, LeValor(o->objectName(), sTexto), sTexto);
      }
    }
  } catch (const std::exception&) {
    // Nothing is reported: the controls not yet restored keep their values.
  }
}

// Reads the file written by GravaConfig: one "key=value" per line, with the screen text under
// "Components" and each dataset under its component name. The wait window lasts until the method
// returns.
void TGeralPersistenciaUsuario::CarregaConfig(const QString& Arquivo, QObject* PForm, bool pExibeTela)
{
  TJanelaAguarde aguarde(pExibeTela, QStringLiteral("Aguarde, carregando o arquivo..."), QRect(80, 80, 340, 100), 16);
  QByteArray baConteudo;
  // A file that cannot be read or exceeds the limit is skipped without a message, before any
  // control is changed.
  if (QString sMotivo; !LeArquivo(Arquivo, LimiteConfiguracaoTela, baConteudo, sMotivo))
    return;
  QMap<QString, QString> lValores;
  QTextStream in(&baConteudo, QIODevice::ReadOnly | QIODevice::Text);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString sLinha = in.readLine();
    const qsizetype i = sLinha.indexOf(QLatin1Char('='));
    // Splits at the first "=", so further ones stay in the value: "a=b=c" gives key "a" and value
    // "b=c". The "[form]" heading has no "=" and falls out here, so the form's name is not
    // checked. For a repeated key the first line wins.
    if (i > 0 && !lValores.contains(sLinha.left(i)))
      lValores.insert(sLinha.left(i), sLinha.mid(i + 1));
  }
  // Line breaks must be back before the text is applied, since memo and list values are stored
  // with CR LF between their lines.
  const QString sTexto =
      QString(lValores.value(QStringLiteral("Components"))).replace(sCrLfArquivo, QStringLiteral("\r\n"));
  for (QObject* o : Componentes(PForm)) {
    if (Classe(o) == cDataSet) {
      const QString sDados = lValores.value(o->objectName());
      ConfiguraComponente(o, sDados, sDados);
    } else {
      ConfiguraComponente(o, LeValor(o->objectName(), sTexto), sTexto);
    }
  }
}

// Exports the stored snapshot, not what the form shows now: PForm only supplies the name in the
// heading. Without a snapshot no file is written and nothing is deleted.
void TGeralPersistenciaUsuario::GravaConfig(const QString& Arquivo, int piEmpresa, int piRevenda, int piMenu,
                                            const QDate& pdDataIni, const QDate& pdDataFim, QObject* PForm,
                                            bool pExibeTela, bool pLimpaTabelas)
{
  TJanelaAguarde aguarde(pExibeTela, QStringLiteral("Aguarde, gerando o arquivo..."), QRect(100, 80, 300, 100), 14);
  try {
    const qint64 iMovimentacao = UltimaFoto(*pPvConexao, piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim);
    if (iMovimentacao == 0)
      return;
    const TPacoteDados p = LinhasFoto(*pPvConexao, iMovimentacao);
    QString sArquivo = QLatin1Char('[') + (PForm ? PForm->objectName() : QString()) + QStringLiteral("]\r\n");
    for (int r = 0; r < p.Linhas(); ++r) {
      QString sCampo = p.vValores[size_t(r) * 3 + 1].toString();
      // The screen text's row has no field name, so it gets the key that CarregaConfig looks for.
      if (sCampo.isEmpty())
        sCampo = QStringLiteral("Components");
      // Key and value both lose their line breaks, or the rest of the value would be read back as
      // separate lines.
      sArquivo += QString(sCampo).replace(QStringLiteral("\r\n"), sCrLfArquivo) + QLatin1Char('=') +
                  p.vValores[size_t(r) * 3 + 2].toString().replace(QStringLiteral("\r\n"), sCrLfArquivo) +
                  QStringLiteral("\r\n");
      QApplication::processEvents();
    }
    // CarregaConfig reads no more than a form's saved state may hold: a larger file is not
    // written, nor are the snapshot's rows deleted.
    const QByteArray baArquivo = sArquivo.toUtf8();
    // Measured on the UTF-8 bytes, as accented letters take more than one. The message shows sizes
    // with Brazilian grouping, so 1048576 reads 1.048.576.
    if (baArquivo.size() > LimiteConfiguracaoTela.iBytes) {
      const QLocale Brasil(QLocale::Portuguese, QLocale::Brazil);
      throw std::runtime_error(
          MensagemGravacao(Arquivo, QStringLiteral("o arquivo teria %1 bytes, mais que os %2 que %3 pode ter")
                                        .arg(Brasil.toString(baArquivo.size()),
                                             Brasil.toString(LimiteConfiguracaoTela.iBytes),
                                             QString::fromUtf8(LimiteConfiguracaoTela.sOQue)))
              .toStdString());
    }
    // Throwing here skips the delete below, so the snapshot leaves the database only after the
    // file has been written.
    if (QString sErro; !SubstituiArquivo(Arquivo, baArquivo, &sErro))
      throw std::runtime_error(sErro.toStdString());
    if (pLimpaTabelas) {
      // Rolled back if the delete raises before Confirma. If the caller already has a transaction
      // open, the delete joins it. The filter takes the movements of every period with these exact
      // keys and dates, not just the one exported.
      TTransacao transacao(*pPvConexao);
      Executa(*pPvConexao,
              QStringLiteral("delete from GER_PERIODO_MOV_CONFTELA where ID_PERIODO_MOVIMENTACAO in (select GPV.ID "
                             "from GER_PERIODO GP, GER_PERIODO_MOVIMENTACAO GPV where GP.ID = GPV.ID_PERIODO and "
                             "GP.EMPRESA = :P1 and GP.REVENDA = :P2 and GP.MENU = :P3 and GP.DATA_INICIO = :P4 "
                             "and GP.DATA_FIM = :P5)"),
              {piEmpresa, piRevenda, piMenu, pdDataIni, pdDataFim});
      transacao.Confirma();
    }
  } catch (const std::exception& e) {
    // Size, file and database errors all end here as a message; the method returns nothing, so the
    // caller cannot tell that it failed.
    MensagemDlg(QString::fromUtf8(e.what()), mtCustom, mbOK);
  }
}
