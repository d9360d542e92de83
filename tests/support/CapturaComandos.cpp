/*
 * Writes each distinct pair of kind and statement text once, as one compact JSON line. Statements
 * arrive through the SQL monitor's observer or through the two functions that take a text; both
 * ways end in one shared capture, whose mutex covers the duplicate check and the write together.
 */
#include "tests/support/CapturaComandos.h"

#include "db/MonitorSQL.h"
#include "db/Parametros.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <memory>
#include <mutex>

namespace {

struct TCaptura
{
  QFile arquivo;
  QSet<QString> vistos;
  std::mutex trava;

  void Escreve(const QString& sTipo, const QString& sComando)
  {
    const std::lock_guard<std::mutex> guarda(trava);
    // The kind is part of the key: one text given for ORACLE and then for DB2 makes two lines.
    const QString sChave = sTipo + u'\n' + sComando;
    if (vistos.contains(sChave))
      return;
    vistos.insert(sChave);
    const QJsonArray linha = sTipo.isEmpty() ? QJsonArray{sComando} : QJsonArray{sTipo, sComando};
    arquivo.write(QJsonDocument(linha).toJson(QJsonDocument::Compact) + '\n');
    arquivo.flush();
  }
};

// The capture of this process; null while none is on. The observer holds it too, so that a
// statement sent while the process ends still finds it.
std::shared_ptr<TCaptura> pCaptura;

} // namespace

void InstalaCapturaComandos()
{
  static std::once_flag flag;
  std::call_once(flag, [] {
    const QString sArquivo = qEnvironmentVariable("EIS_CAPTURA_SQL");
    if (sArquivo.isEmpty())
      return;
    auto pNova = std::make_shared<TCaptura>();
    pNova->arquivo.setFileName(sArquivo);
    if (!pNova->arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
      qFatal("Could not write the statement capture %s", qPrintable(sArquivo));
    pCaptura = pNova;
    TMonitorSQL::DefineObservador(
        [pNova](const QString& sTipo, const QString& sComando) { pNova->Escreve(sTipo, sComando); });
  });
}

void CapturaTextoDoTipo(const QString& sTipo, const QString& sTexto)
{
  // A text may come before any test database is made, so the capture is turned on here too; the
  // once flag makes repeats harmless.
  InstalaCapturaComandos();
  if (pCaptura)
    pCaptura->Escreve(sTipo, sTexto);
}

void CapturaConsultaDoTipo(const QString& sTipo, const QString& sTexto)
{
  CapturaTextoDoTipo(sTipo, AnalisaParametros(sTexto).sTexto);
}
