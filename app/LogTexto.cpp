/*
 * Builds time-stamped log lines and hands them, as UTF-8, to one append routine. One log reports a
 * refusal by an exception, the other by its returned text, and that one also renames its file when
 * it grows.
 */
#include "app/LogTexto.h"

#include "app/GravacaoArquivo.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

bool AcrescentaLinha(const QString& sArquivo, const QString& sLinha, QString* psErro)
{
  return AcrescentaArquivo(sArquivo, sLinha.toUtf8() + '\n', psErro, TLeituraArquivo::Todos, TAcrescimo::Linha);
}

QString LinhaLogTexto(const QString& sTexto)
{
  // Date and time come from one clock reading, so midnight cannot fall between them.
  const QDateTime dtAgora = QDateTime::currentDateTime();
  return QLatin1Char('[') + dtAgora.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("] [") +
         dtAgora.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] : ") + sTexto;
}

QString GravaLogTexto(const QString& sArquivo, const QString& sTexto)
{
  if (QString sErro; !AcrescentaLinha(sArquivo, LinhaLogTexto(sTexto), &sErro))
    throw std::runtime_error(sErro.toStdString());
  return QStringLiteral("NULL");
}

QString GravaLogArquivo(const QString& sArquivo, const QString& sTexto, const QString& sTextoExtra)
{
  const QDateTime dtAgora = QDateTime::currentDateTime();
  if (QString sErro; !AcrescentaLinha(sArquivo,
                                      dtAgora.toString(QStringLiteral("yyyy/MM/dd - HH:mm:ss:zzz")) +
                                          QStringLiteral(" : ") + sTexto + sTextoExtra,
                                      &sErro))
    return sErro;
  // Whole blocks only: 500,095 bytes count as 499,968 and stay, 500,096 are 3,907 full blocks and
  // pass the limit.
  const qint64 iBlocos = QFileInfo(sArquivo).size() / 128;
  if (iBlocos * 128 > 500000) {
    const QString sGuardado = QFileInfo(sArquivo).path() + QStringLiteral("/Log") +
                              dtAgora.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".txt");
    // The line is already written, so a failed rename is not reported; the next call tries again.
    QFile::rename(sArquivo, sGuardado);
  }
  return {};
}
